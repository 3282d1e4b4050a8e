// Script runner: a plain-text script drives pad 1 frame by frame, waits for
// and checks RAM, writes RAM, dumps RAM, takes screenshots, saves and loads
// states, aims the light gun and ends the run with an exit status.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/script.h"
#include "tools/state_wait.h"

ScriptState script_state = [] {
    ScriptState s{};
    s.exit_status = -1;
    s.screenshot_index = 1;
    return s;
}();

const ScriptButton SCRIPT_BUTTONS[8] = {{"A", 0x80},    {"B", 0x40},    {"SELECT", 0x20}, {"START", 0x10},
                                        {"UP", 0x08},   {"DOWN", 0x04}, {"LEFT", 0x02},   {"RIGHT", 0x01}};

namespace {

constexpr int LINE_MAX_CHARS = 255;
constexpr size_t COMMAND_WORD_MAX = 63;
constexpr size_t ARG_WORD_MAX = 127;
constexpr size_t TEXT_MAX = 127;
constexpr uint64_t WAIT_RAM_TIMEOUT = 1800;
constexpr int32_t TRIGGER_DEFAULT_X = 128;
constexpr int32_t TRIGGER_DEFAULT_Y = 120;
constexpr int64_t TRIGGER_MAX = 255;

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f'; }

void to_upper(char* s) {
    for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// A whole word as a number: optional sign, for hexadecimal an optional '$'
// or 0x prefix, at least one digit and nothing after the digits.
bool parse_number(const char* word, int base, int64_t* out) {
    const char* p = word;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (base == 16) {
        if (*p == '$')
            ++p;
        else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
            p += 2;
    }
    int64_t value = 0;
    int digits = 0;
    for (; *p; ++p) {
        const int d = hex_digit(*p);
        if (d < 0 || d >= base) return false;
        value = value * base + d;
        if (value > 0xFFFFFFFFll) return false;
        ++digits;
    }
    if (digits == 0) return false;
    *out = negative ? -value : value;
    return true;
}

int button_mask(const char* word) {
    for (const ScriptButton& b : SCRIPT_BUTTONS)
        if (std::strcmp(word, b.name) == 0) return b.mask;
    return -1;
}

// Words a line may hold: every one is split off, the first three kept.
constexpr int LINE_WORDS_MAX = LINE_MAX_CHARS / 2 + 1;

struct ParsedLine {
    char cmd[LINE_MAX_CHARS + 1];
    char arg[2][LINE_MAX_CHARS + 1];
    int words;
    // What is wrong with the quotes of each of the first three words (null
    // when nothing is).
    const char* quote_error[3];
    // Where each word stands in the line, as written (quotes included).
    const char* word_start[LINE_WORDS_MAX];
    const char* word_stop[LINE_WORDS_MAX];
    const char* after_first_space;  // the LOG text
    const char* after_third_word;   // the ASSERT_RAM8 label
};

// The end of the quoted word at p: a double quote, characters up to the
// next double quote, and that quote before white space or the line's end.
// Null when p starts no such word (a word that merely begins with a quote
// is read as it stands).
const char* quoted_end(const char* p) {
    if (*p != '"') return nullptr;
    const char* close = std::strchr(p + 1, '"');
    return close && (!close[1] || is_space(close[1])) ? close + 1 : nullptr;
}

// Quotes must enclose a whole word: one that opens and is not closed at the
// word's end, or one inside a word, is an error of that word.
const char* quote_error(const char* start, const char* stop) {
    const void* quote = std::memchr(start, '"', static_cast<size_t>(stop - start));
    if (!quote) return nullptr;
    if (quote == start && !std::memchr(start + 1, '"', static_cast<size_t>(stop - start - 1)))
        return "unclosed quote";
    return "quote inside a word";
}

// Splits the cleaned line into words; of the first three, a quoted word
// loses its quotes, any other keeps them (and its quote error).
void split(const char* line, ParsedLine* out) {
    out->words = 0;
    out->cmd[0] = out->arg[0][0] = out->arg[1][0] = 0;
    const char* space = line;
    while (*space && !is_space(*space)) ++space;
    out->after_first_space = *space ? space + 1 : space;
    const char* p = line;
    out->after_third_word = p + std::strlen(p);
    for (int w = 0; w < LINE_WORDS_MAX; ++w) {
        while (*p && is_space(*p)) ++p;
        if (!*p) break;
        out->word_start[w] = p;
        const char* start = p;
        const char* stop;
        const char* error = nullptr;
        if (const char* end = quoted_end(p)) {
            start = p + 1;
            stop = end - 1;
            p = end;
        } else {
            while (*p && !is_space(*p)) ++p;
            stop = p;
            error = quote_error(start, stop);
        }
        out->word_stop[w] = p;
        out->words = w + 1;
        if (w > 2) continue;
        out->quote_error[w] = error;
        char* dest = w == 0 ? out->cmd : out->arg[w - 1];
        std::memcpy(dest, start, static_cast<size_t>(stop - start));
        dest[stop - start] = 0;
        if (w == 2) {
            const char* rest = p;
            while (*rest && is_space(*rest)) ++rest;
            out->after_third_word = rest;
        }
    }
}

struct Loader {
    const char* path;
    int line_number;
    int errors;
};

void reject(Loader& ld, const char* what, const char* word) {
    std::fprintf(stderr, "[Script] Line %d: %s: %s\n", ld.line_number, what, printable(word).c_str());
    ld.errors += 1;
}

// The argument words a command reads, of the args its line holds: the
// length and quote rules look at these; any word after them is named and
// dropped. The text of LOG and the label of ASSERT_RAM8 take the rest of the
// line as written. A command not known reads as many as the longest.
int words_read(const char* cmd, int args) {
    const auto is = [cmd](const char* name) { return std::strcmp(cmd, name) == 0; };
    if (is("LOG") || is("TRIGGER_OFF")) return 0;
    if (is("WAIT") || is("HOLD") || is("RELEASE") || is("TURBO") || is("SCREENSHOT") || is("EXIT") ||
        is("SAVE_STATE") || is("LOAD_STATE"))
        return std::min(args, 1);
    return std::min(args, 2);
}

// The words of a line past those its command reads: each is named on stderr
// and dropped; the line stands and no error is counted.
void name_dropped_words(const Loader& ld, const ParsedLine& w) {
    const char* cmd = w.cmd;
    if (std::strcmp(cmd, "LOG") == 0 || std::strcmp(cmd, "ASSERT_RAM8") == 0) return;
    for (int k = 1 + words_read(cmd, w.words - 1); k < w.words; ++k) {
        const std::string word(w.word_start[k], w.word_stop[k]);
        std::fprintf(stderr, "[Script] Line %d: word ignored: %s\n", ld.line_number, printable(word).c_str());
    }
}

void copy_text(char* dest, const char* src) { std::snprintf(dest, TEXT_MAX + 1, "%.*s", static_cast<int>(TEXT_MAX), src); }

// Free text (LOG's text, an ASSERT_RAM8 label): its first 127 bytes, fewer
// when the cut would split a UTF-8 character. What is cut off is named on
// stderr; the line stands and no error is counted.
void copy_free_text(const Loader& ld, char* dest, const char* src, const char* what) {
    size_t keep = std::strlen(src);
    if (keep > TEXT_MAX) {
        keep = TEXT_MAX;
        for (int k = 0; k < 3 && keep > 0 && (static_cast<unsigned char>(src[keep]) & 0xC0) == 0x80; ++k) --keep;
        std::fprintf(stderr, "[Script] Line %d: %s over %zu characters, dropped: %s\n", ld.line_number, what, TEXT_MAX,
                     printable(src + keep).c_str());
    }
    std::memcpy(dest, src, keep);
    dest[keep] = 0;
}

// Builds one command from the line's words; false when the line is
// rejected (message printed).
bool build_from_words(Loader& ld, ParsedLine& w, ScriptCommand* c) {
    if (std::strlen(w.cmd) > COMMAND_WORD_MAX) {
        reject(ld, "command word over 63 characters", w.cmd);
        return false;
    }
    to_upper(w.cmd);
    std::memset(c, 0, sizeof *c);
    const char* cmd = w.cmd;
    // The text of LOG is free: its quotes are its own.
    const bool is_log = std::strcmp(cmd, "LOG") == 0;
    const int reads = words_read(cmd, w.words - 1);
    for (int k = 0; k < reads; ++k)
        if (std::strlen(w.arg[k]) > ARG_WORD_MAX) {
            reject(ld, "word over 127 characters", w.arg[k]);
            return false;
        }
    for (int k = 0; k <= reads && !is_log; ++k)
        if (w.quote_error[k]) {
            reject(ld, w.quote_error[k], k == 0 ? w.cmd : w.arg[k - 1]);
            return false;
        }
    // A command short of the words it needs: the line is rejected.
    auto needs = [&](const char* words) {
        std::fprintf(stderr, "[Script] Line %d: %s needs %s\n", ld.line_number, printable(cmd).c_str(), words);
        ld.errors += 1;
        return false;
    };
    auto number = [&](int k, int base, int64_t* out) {
        if (parse_number(w.arg[k], base, out)) return true;
        reject(ld, "bad argument", w.arg[k]);
        return false;
    };
    auto button = [&](ScriptKind kind) {
        if (w.words < 2) return needs("a button");
        to_upper(w.arg[0]);
        const int mask = button_mask(w.arg[0]);
        if (mask < 0) {
            reject(ld, "unknown button", w.arg[0]);
            return false;
        }
        c->kind = kind;
        c->data = static_cast<uint8_t>(mask);
        return true;
    };
    // Address and value commands: hexadecimal, the address masked. Work RAM
    // by an address of it or of its mirrors (0-1FFF), cartridge RAM by its
    // bus address or by its offset; a value is a byte, a dump's count 0-100
    // (0 for 256) with every byte it names below 2000.
    auto address_value = [&](ScriptKind kind, int32_t mask) {
        int64_t addr = 0, value = 0;
        if (w.words < 3) return needs(kind == SCRIPT_DUMP_RAM ? "an address and a count" : "an address and a value");
        if (!number(0, 16, &addr) || !number(1, 16, &value)) return false;
        if (kind == SCRIPT_WRITE_SRAM8 && !(addr >= 0x6000 && addr <= 0x7FFF) && !(addr >= 0 && addr <= 0x1FFF)) {
            reject(ld, "address outside 6000-7FFF and 0-1FFF", w.arg[0]);
            return false;
        }
        if (kind != SCRIPT_WRITE_SRAM8 && !(addr >= 0 && addr <= 0x1FFF)) {
            reject(ld, "address outside 0-1FFF", w.arg[0]);
            return false;
        }
        if (kind == SCRIPT_DUMP_RAM && !(value >= 0 && value <= 0x100)) {
            reject(ld, "count outside 0-100", w.arg[1]);
            return false;
        }
        if (kind == SCRIPT_DUMP_RAM && addr + (value ? value : 0x100) > 0x2000) {
            reject(ld, "count runs past 1FFF", w.arg[1]);
            return false;
        }
        if (kind != SCRIPT_DUMP_RAM && !(value >= 0 && value <= 0xFF)) {
            reject(ld, "value outside 0-FF", w.arg[1]);
            return false;
        }
        c->kind = kind;
        c->param = static_cast<int32_t>(addr & mask);
        c->data = static_cast<uint8_t>(value);
        return true;
    };

    if (std::strcmp(cmd, "WAIT") == 0) {
        int64_t count = 0;
        if (w.words < 2) return needs("a count");
        if (!number(0, 10, &count)) return false;
        if (count < 0 || count > INT32_MAX) {
            reject(ld, "count outside 0-2147483647", w.arg[0]);
            return false;
        }
        c->kind = SCRIPT_WAIT;
        c->param = static_cast<int32_t>(count);
        return true;
    }
    if (std::strcmp(cmd, "HOLD") == 0 || std::strcmp(cmd, "RELEASE") == 0)
        return button(cmd[0] == 'H' ? SCRIPT_HOLD : SCRIPT_RELEASE);
    if (std::strcmp(cmd, "TURBO") == 0) {
        if (w.words < 2) return needs("ON or OFF");
        to_upper(w.arg[0]);
        c->kind = std::strcmp(w.arg[0], "ON") == 0 ? SCRIPT_TURBO_ON : SCRIPT_TURBO_OFF;
        return true;
    }
    // A file name the line gives is never empty ("").
    auto file_name = [&] {
        if (w.arg[0][0]) return true;
        reject(ld, "empty file name", "\"\"");
        return false;
    };
    if (std::strcmp(cmd, "SCREENSHOT") == 0) {
        if (w.words >= 2 && !file_name()) return false;
        c->kind = SCRIPT_SCREENSHOT;
        if (w.words >= 2) copy_text(c->text, w.arg[0]);
        return true;
    }
    if (is_log) {
        c->kind = SCRIPT_LOG;
        copy_free_text(ld, c->text, w.after_first_space, "text");
        return true;
    }
    if (std::strcmp(cmd, "EXIT") == 0) {
        int64_t code = 0;
        if (w.words >= 2 && !number(0, 10, &code)) return false;
        if (code < 0 || code > 255) {
            reject(ld, "exit code outside 0-255", w.arg[0]);
            return false;
        }
        c->kind = SCRIPT_EXIT;
        c->param = static_cast<int32_t>(code);
        return true;
    }
    if (std::strcmp(cmd, "WAIT_RAM8") == 0) return address_value(SCRIPT_WAIT_RAM8, 0x7FF);
    if (std::strcmp(cmd, "ASSERT_RAM8") == 0) {
        if (!address_value(SCRIPT_ASSERT_RAM8, 0x7FF)) return false;
        copy_free_text(ld, c->text, w.after_third_word, "label");
        return true;
    }
    if (std::strcmp(cmd, "WRITE_RAM8") == 0) return address_value(SCRIPT_WRITE_RAM8, 0x7FF);
    if (std::strcmp(cmd, "WRITE_SRAM8") == 0) return address_value(SCRIPT_WRITE_SRAM8, 0x1FFF);
    if (std::strcmp(cmd, "DUMP_RAM") == 0) return address_value(SCRIPT_DUMP_RAM, 0x7FF);
    if (std::strcmp(cmd, "SAVE_STATE") == 0 || std::strcmp(cmd, "LOAD_STATE") == 0) {
        if (w.words < 2) return needs("a file name");
        if (!file_name()) return false;
        c->kind = cmd[0] == 'S' ? SCRIPT_SAVE_STATE : SCRIPT_LOAD_STATE;
        copy_text(c->text, w.arg[0]);
        return true;
    }
    if (std::strcmp(cmd, "TRIGGER") == 0) {
        c->kind = SCRIPT_TRIGGER;
        c->param = TRIGGER_DEFAULT_X;
        c->data = TRIGGER_DEFAULT_Y;
        if (w.words == 2) return needs("x and y, or neither");
        if (w.words >= 3) {
            int64_t x = 0, y = 0;
            if (!number(0, 10, &x) || !number(1, 10, &y)) return false;
            const int64_t aim[2] = {x, y};
            for (int k = 0; k < 2; ++k)
                if (aim[k] < 0 || aim[k] > TRIGGER_MAX) {
                    reject(ld, "coordinate outside 0-255", w.arg[k]);
                    return false;
                }
            c->param = static_cast<int32_t>(x);
            c->data = static_cast<uint8_t>(y);
        }
        return true;
    }
    if (std::strcmp(cmd, "TRIGGER_OFF") == 0) {
        c->kind = SCRIPT_TRIGGER_OFF;
        return true;
    }
    reject(ld, "unknown command", cmd);
    return false;
}

// Builds one command; false when the line is rejected (message printed).
// The words past those it reads are named once it stands.
bool build_command(Loader& ld, const char* line, ScriptCommand* c) {
    ParsedLine w;
    split(line, &w);
    if (!build_from_words(ld, w, c)) return false;
    name_dropped_words(ld, w);
    return true;
}

// Cuts the comment (from a '#' outside a quoted word), then trailing and
// leading white space.
char* clean_line(char* line) {
    char* p = line;
    while (*p && *p != '#') {
        const char* end = p == line || is_space(p[-1]) ? quoted_end(p) : nullptr;
        p += end ? end - p : 1;
    }
    *p = 0;
    size_t n = std::strlen(line);
    while (n > 0 && is_space(line[n - 1])) line[--n] = 0;
    while (*line && is_space(*line)) ++line;
    return line;
}

bool append(ScriptCommand** table, int32_t* capacity, int32_t count, const ScriptCommand& c) {
    if (count == *capacity) {
        const int32_t grown = *capacity ? std::min(*capacity * 2, SCRIPT_MAX_COMMANDS) : 256;
        void* p = std::realloc(*table, static_cast<size_t>(grown) * sizeof(ScriptCommand));
        if (!p) return false;
        *table = static_cast<ScriptCommand*>(p);
        *capacity = grown;
    }
    (*table)[count] = c;
    return true;
}

// The path of a screenshot name: literal when absolute or with a drive
// letter, else under "C:/temp/". False when it does not fit.
bool screenshot_path(const char* name, char* buffer, size_t size) {
    const bool literal = name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
    const int n = std::snprintf(buffer, size, "%s%s", literal ? "" : "C:/temp/", name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

}  // namespace

std::string script_file_word(const std::string& name) {
    if (name.empty() || name.size() > ARG_WORD_MAX) return "";
    bool plain = true;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || ch == '"') return "";
        if (ch == ' ' || ch == '#') plain = false;
    }
    return plain ? name : '"' + name + '"';
}

int script_load(const char* path) {
    if (empty_name_refused(path, "Script")) return 0;
    FILE* f = open_input(path, "Script");
    if (!f) return 0;
    const int result = script_load_stream(f, path);
    std::fclose(f);
    return result;
}

int script_load_stream(FILE* f, const char* path) {
    Loader ld{path, 0, 0};
    ScriptCommand* table = nullptr;
    int32_t capacity = 0, count = 0;
    char buffer[LINE_MAX_CHARS + 2];
    bool ok = true, overflow = false;
    TextLine got;
    skip_utf8_bom(f);
    while ((got = read_text_line(f, buffer, LINE_MAX_CHARS)) != TextLine::End) {
        ld.line_number += 1;
        if (got == TextLine::TooLong || got == TextLine::HasNul) {
            reject(ld, got == TextLine::TooLong ? "line over 255 characters" : "NUL byte in the line", "dropped");
            continue;
        }
        char* line = clean_line(buffer);
        if (!*line) continue;
        if (count == SCRIPT_MAX_COMMANDS) {
            // Rejected lines, as those with errors.
            std::fprintf(stderr,
                         "[Script] %s holds more than %d commands: line %d and the rest are ignored; the run "
                         "will end with status 1, or with the script's non-zero EXIT status\n",
                         printable(path).c_str(), SCRIPT_MAX_COMMANDS, ld.line_number);
            overflow = true;
            break;
        }
        ScriptCommand c;
        if (!build_command(ld, line, &c)) continue;
        c.line = ld.line_number;
        if (!append(&table, &capacity, count, c)) {
            std::fprintf(stderr, "[Script] Out of memory at line %d of %s\n", ld.line_number, printable(path).c_str());
            ok = false;
            break;
        }
        count += 1;
    }
    // A directory, or a file that could not be read to its end, is no script.
    if (ok && std::ferror(f)) {
        std::fprintf(stderr, "[Script] Cannot open: %s\n", printable(path).c_str());
        ok = false;
    }
    if (!ok) {
        std::free(table);
        return 0;
    }
    ScriptState& s = script_state;
    std::free(s.commands);
    s.commands = table;
    s.capacity = capacity;
    s.count = count;
    std::printf("[Script] Loaded %d commands from %s\n", count, printable(path).c_str());
    if (ld.errors)
        std::fprintf(stderr,
                     "[Script] %d line(s) of %s had errors: the run will end with status 1, "
                     "or with the script's non-zero EXIT status\n",
                     ld.errors, printable(path).c_str());
    s.failed = ld.errors != 0 || overflow;
    s.held = 0;
    s.active = 1;
    s.pc = 0;
    s.wait_left = 0;
    s.wait_ram_active = 0;
    s.exit_status = -1;
    return 1;
}

void script_step(uint64_t frame, uint8_t* ram) {
    ScriptState& s = script_state;
    if (!s.active || s.exit_status >= 0) return;
    const auto fr = static_cast<unsigned long long>(frame);
    while (s.pc < s.count) {
        const ScriptCommand& c = s.commands[s.pc];
        switch (c.kind) {
            case SCRIPT_WAIT: {
                const int32_t left = s.wait_left ? s.wait_left : c.param;
                if (left > 0) {
                    if (left - 1 > 0) {
                        s.wait_left = left - 1;
                        return;
                    }
                    s.wait_left = 0;
                }
                break;
            }
            case SCRIPT_HOLD:
                s.held = static_cast<uint8_t>(s.held | c.data);
                std::printf("[Script] HOLD %02X (held=%02X)\n", c.data, s.held);
                break;
            case SCRIPT_RELEASE:
                s.held = static_cast<uint8_t>(s.held & ~c.data);
                std::printf("[Script] RELEASE %02X (held=%02X)\n", c.data, s.held);
                break;
            case SCRIPT_TURBO_ON:
            case SCRIPT_TURBO_OFF:
                input_state.turbo = c.kind == SCRIPT_TURBO_ON ? 1 : 0;
                std::printf("[Script] TURBO %s\n", input_state.turbo ? "ON" : "OFF");
                break;
            case SCRIPT_SCREENSHOT: {
                // Written after this frame is drawn (the writer refuses a
                // file the run keeps, and the step then fails).
                char name[sizeof c.text + sizeof s.prefix + 16];
                if (c.text[0])
                    std::snprintf(name, sizeof name, "%s", c.text);
                else
                    std::snprintf(name, sizeof name, "%snes_script_%03d.png", s.prefix, s.screenshot_index++);
                std::printf("[Script] SCREENSHOT -> %s\n", printable(name).c_str());
                s.pending_screenshots.emplace_back(name);
                break;
            }
            case SCRIPT_LOG:
                std::printf("[Script] %s\n", printable(c.text).c_str());
                break;
            case SCRIPT_EXIT:
                std::printf("[Script] EXIT %d at frame %llu\n", c.param, fr);
                s.exit_status = c.param;
                return;
            case SCRIPT_WAIT_RAM8: {
                // Frames are counted as they come: a state loaded meanwhile
                // may set the frame number back.
                if (!s.wait_ram_active) {
                    s.wait_ram_active = 1;
                    s.wait_ram_frames = 0;
                } else if (frame != s.wait_ram_frame) {
                    s.wait_ram_frames += 1;
                }
                s.wait_ram_frame = frame;
                const uint8_t got = ram[c.param & 0x7FF];
                if (got == c.data) {
                    std::printf("[Script] WAIT_RAM8 $%03X==%02X satisfied at frame %llu\n", c.param, c.data, fr);
                    s.wait_ram_active = 0;
                    break;
                }
                if (s.wait_ram_frames <= WAIT_RAM_TIMEOUT) return;
                std::fprintf(stderr, "[Script] WAIT_RAM8 $%03X==%02X TIMEOUT (got %02X)\n", c.param, c.data, got);
                s.failed = 1;
                s.pc += 1;
                s.wait_ram_active = 0;
                return;
            }
            case SCRIPT_ASSERT_RAM8: {
                const uint8_t got = ram[c.param & 0x7FF];
                if (got == c.data) {
                    std::printf("[Script] ASSERT OK: $%03X==%02X %s\n", c.param, c.data, printable(c.text).c_str());
                } else {
                    std::fprintf(stderr, "[Script] ASSERT FAIL: $%03X expected %02X got %02X %s\n", c.param, c.data,
                                 got, printable(c.text).c_str());
                    s.failed = 1;
                }
                break;
            }
            case SCRIPT_WRITE_RAM8:
                ram[c.param & 0x7FF] = c.data;
                std::printf("[Script] WRITE_RAM8 $%03X=%02X\n", c.param, c.data);
                break;
            case SCRIPT_WRITE_SRAM8:
                cart_ram.data[c.param & 0x1FFF] = c.data;
                std::printf("[Script] WRITE_SRAM8 $%04X=%02X\n", 0x6000 + c.param, c.data);
                break;
            case SCRIPT_DUMP_RAM: {
                // stdout is unbuffered: the dump is made whole and written at
                // once, not a write a byte.
                const int n = c.data ? c.data : 256;
                char piece[32];
                std::snprintf(piece, sizeof piece, "[Script] DUMP_RAM $%03X-%03X:", c.param, c.param + n - 1);
                std::string dump = piece;
                for (int i = 0; i < n && c.param + i <= 0x7FF; ++i) {
                    if (i % 16 == 0) {
                        std::snprintf(piece, sizeof piece, "\n  $%03X:", c.param + i);
                        dump += piece;
                    }
                    std::snprintf(piece, sizeof piece, " %02X", ram[c.param + i]);
                    dump += piece;
                }
                dump += '\n';
                std::fwrite(dump.data(), 1, dump.size(), stdout);
                break;
            }
            case SCRIPT_SAVE_STATE:
                // Written now or at the next main-loop wait; a failure is the run's.
                std::printf("[Script] SAVE_STATE %s at frame %llu\n", printable(c.text).c_str(), fr);
                state_request_save(c.text);
                break;
            case SCRIPT_LOAD_STATE:
                // The next command runs in the frame callback that loads it.
                std::printf("[Script] LOAD_STATE %s at frame %llu\n", printable(c.text).c_str(), fr);
                if (!state_request_load(c.text)) {
                    s.failed = 1;
                    break;
                }
                s.pc += 1;
                return;
            case SCRIPT_TRIGGER:
                light_gun.trigger = 1;
                light_gun.aim_x = c.param;
                light_gun.aim_y = c.data;
                s.trigger = 1;
                std::printf("[Script] TRIGGER at (%d,%d)\n", c.param, c.data);
                break;
            case SCRIPT_TRIGGER_OFF:
                light_gun.trigger = 0;
                s.trigger = 0;
                std::printf("[Script] TRIGGER_OFF\n");
                break;
            default:
                break;
        }
        s.pc += 1;
    }
    std::printf("[Script] Script complete at frame %llu\n", fr);
    s.exit_status = 0;
}

int script_held_buttons() { return script_state.active ? script_state.held : -1; }

int script_exit_status() {
    const ScriptState& s = script_state;
    return s.exit_status == 0 && s.failed ? 1 : s.exit_status;
}

void script_note_failure() { script_state.failed = 1; }

int script_trigger_active() { return script_state.trigger; }

int screenshot_take_request(char* buffer, size_t size) {
    std::vector<std::string>& pending = script_state.pending_screenshots;
    // A name whose path does not fit is dropped.
    while (!pending.empty()) {
        const bool fits = screenshot_path(pending.front().c_str(), buffer, size);
        pending.erase(pending.begin());
        if (fits) return 1;
    }
    return 0;
}

void screenshot_set_prefix(const char* name) {
    std::snprintf(script_state.prefix, sizeof script_state.prefix, "%s", name ? name : "");
}

void script_reset_for_tests() {
    std::free(script_state.commands);
    script_state = ScriptState{};
    script_state.exit_status = -1;
    script_state.screenshot_index = 1;
}
