// Graphics overrides: tile data the game writes into pattern memory is
// gathered into runs; runs can be dumped as grey PNG assets with a manifest,
// and a manifest of edited pictures replaces matching runs in pattern memory.
#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/hooks.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/chr.h"
#include "tools/files.h"

// Collects the tile bytes a game writes to pattern memory, saves them as assets and puts edited
// versions in their place. Bytes arrive one at a time through the runtime hooks and build up in
// the pending run, or as a whole block through the mapper hook; both ways lead to a dump followed
// by a search of the override table. That table is filled from a manifest, and is rebuilt when a
// polled file time changes. Everything shares this one state object, so chr_override_init must run
// before capture works, and chr_override_flush must close the last run.
ChrOverrideState chr_state;

namespace {

// Equal to four 16-byte tiles. Shorter runs are still counted and can still be overridden; they
// just do not become assets.
constexpr int MIN_DUMP_BYTES = 64;
// First address past pattern memory. It bounds the copy in apply_to and is also the size limit for
// raw override files.
constexpr uint16_t PATTERN_END = 0x2000;
// Counted in calls to chr_override_reload, not in units of time.
constexpr int RELOAD_EVERY = 60;
constexpr const char* DUMP_DIR = "tiles";

// A missing file gives 0, which could also be a real time, so callers that must tell the two apart
// pass found.
long long file_mtime(const std::string& path, bool* found = nullptr) {
    struct stat st;
    const bool ok = stat(path.c_str(), &st) == 0;
    if (found) *found = ok;
    return ok ? static_cast<long long>(st.st_mtime) : 0;
}

// Has to run before file_name_allowed, which splits on '/' alone: "..\x" is caught because it has
// become "../x".
std::string forward_slashes(std::string s) {
    for (char& ch : s)
        if (ch == '\\') ch = '/';
    return s;
}

// Splits a run at 16-byte tile boundaries. Address 0x0014 with 40 bytes gives lead 12 (up to
// 0x0020), then 28 bytes remain: 16 in whole tiles and 12 in trail.
void lead_trail(uint16_t addr, int length, int* lead, int* tiles, int* trail) {
    *lead = (16 - addr % 16) % 16;
    // A run that ends before the first boundary has no tiles and no trail; lead may then be larger
    // than the run itself.
    const int rest = length > *lead ? length - *lead : 0;
    *tiles = rest / 16 * 16;
    *trail = rest % 16;
}

// Each entry owns its data buffer. Resetting the slot after the free keeps a stale pointer from
// being used or freed again.
void free_table(ChrOverrideEntry* table, int count) {
    for (int k = 0; k < count; ++k) {
        std::free(table[k].data);
        table[k] = ChrOverrideEntry{};
    }
}

// ---- manifest writing -------------------------------------------------

void write_manifest() {
    // The whole file is rebuilt from the asset table on each call, so it lists every asset so far.
    // The keys are those read_object understands, which lets a dumped manifest be loaded back as
    // overrides.
    std::string text = "{\n  \"overrides\": [\n";
    // snprintf cuts text that does not fit. The first piece below takes 132 characters with a
    // four-digit length and two-digit lead and trail, so check this size before adding a field.
    char line[160];
    for (int k = 0; k < chr_state.asset_count; ++k) {
        const ChrAsset& a = chr_state.assets[k];
        std::snprintf(line, sizeof line,
                      "    {\n      \"ppu_addr\": \"0x%04X\",\n      \"length\": %d,\n      \"crc\": \"0x%08X\",\n"
                      "      \"lead_bytes\": %d,\n      \"trail_bytes\": %d,\n",
                      a.ppu_addr, a.length, a.crc, a.lead_bytes, a.trail_bytes);
        text += line;
        // The name must stay the same as the one chr_override_dump gives the picture, or the
        // manifest would point at nothing.
        std::snprintf(line, sizeof line, "      \"file\": \"asset_%04d_addr%04X.png\"\n    }%s\n", a.index,
                      a.ppu_addr, k + 1 < chr_state.asset_count ? "," : "");
        text += line;
    }
    text += "  ]\n}\n";
    write_file_atomically(std::string(DUMP_DIR) + "/manifest.json", text.data(), text.size(), "ChrOverride");
}

// ---- applying ---------------------------------------------------------

void apply_to(uint8_t* pattern, uint16_t addr, const uint8_t* data, int length) {
    // The first entry that matches in manifest order wins. A length or crc of 0 in an entry
    // matches any run at its address.
    if (chr_state.override_count == 0 || length <= 0) return;
    // Computed before anything is copied, because on a mapper load data and pattern are the same
    // buffer.
    const uint32_t crc = crc32(data, static_cast<size_t>(length));
    for (int k = 0; k < chr_state.override_count; ++k) {
        const ChrOverrideEntry& e = chr_state.overrides[k];
        if (!e.data || e.ppu_addr != addr) continue;
        if (e.length > 0 && e.length != length) continue;
        if (e.crc != 0 && e.crc != crc) continue;
        // data_offset is nonzero when just the tiles are available: a run at 0x0014 with 12 lead
        // bytes gets its tiles at 0x0020.
        const int at = addr + e.data_offset;
        if (at >= PATTERN_END) return;
        // A replacement is cut at the end of pattern memory: at 0x1FF0 there is room for 16 bytes,
        // whatever the file holds. The replacement's own size decides the copy, not the length of
        // the run.
        const int room = PATTERN_END - at;
        std::memcpy(pattern + at, e.data, static_cast<size_t>(e.data_size < room ? e.data_size : room));
        return;
    }
}

// Ends the pending run: dump, then apply.
void close_run() {
    ChrRun& r = chr_state.run;
    if (r.active && r.length > 0) {
        chr_override_dump(r.start, r.data, r.length);
        apply_to(ppu_mem.pattern, r.start, r.data, r.length);
    }
    // With the length at 0 a second close does nothing. The active flag is left alone, so callers
    // either start a new run or clear it themselves.
    r.length = 0;
}

// Discards whatever the run held, so close_run has to come first when bytes are pending. The step
// is fixed here and kept for the life of the run.
void start_run(uint16_t addr, int step) {
    ChrRun& r = chr_state.run;
    r.active = 1;
    r.start = addr;
    r.next = addr;
    r.length = 0;
    r.step = step;
}

// Bit 2 of the PPU control register sets how far the address moves after each data access: 32 when
// set, 1 when clear.
int ctrl_step() { return (ppu_regs.ctrl & 0x04) ? 32 : 1; }

// ---- JSON reading -----------------------------------------------------

struct Cursor {
    const char* p;
    const char* end;
    bool at_end() const { return p >= end; }
    // The NUL at the end lets callers compare without a bounds check. Loops still test at_end,
    // since a NUL may also occur in the text.
    char peek() const { return p < end ? *p : '\0'; }
};

bool is_ws(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

void skip_ws(Cursor& c) {
    while (!c.at_end() && is_ws(*c.p)) ++c.p;
}

// A string of any length.
bool read_string(Cursor& c, std::string* out) {
    // On false the cursor has not moved. Once the opening quote is seen the result is true, even
    // if the text ends before a closing quote.
    if (c.peek() != '"') return false;
    ++c.p;
    out->clear();
    while (!c.at_end() && *c.p != '"') {
        char ch = *c.p++;
        if (ch == '\\' && !c.at_end()) {
            // The escaped character is taken here, out of reach of the loop's quote test, so \"
            // does not end the string.
            ch = *c.p++;
            if (ch == 'n') ch = '\n';
        }
        out->push_back(ch);
    }
    if (!c.at_end()) ++c.p;
    return true;
}

// A bare number: optional sign, hexadecimal after 0x, octal after a leading
// 0 when auto_base, else decimal. Stops at the first character that does not fit.
long long read_bare_number(Cursor& c, bool auto_base) {
    bool negative = false;
    if (c.peek() == '-' || c.peek() == '+') negative = *c.p++ == '-';
    int base = 10;
    if (c.peek() == '0' && c.p + 1 < c.end && (c.p[1] == 'x' || c.p[1] == 'X')) {
        base = 16;
        c.p += 2;
    } else if (auto_base && c.peek() == '0') {
        // The leading 0 is left in place and read as a digit. "010" gives 8 with auto_base and 10
        // without.
        base = 8;
    }
    long long value = 0;
    while (!c.at_end()) {
        const char ch = *c.p;
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : 99;
        // Characters that are no digit count as 99 and so end the number in every base; in octal
        // an 8 or 9 ends it too.
        if (d >= base) break;
        // Stops the value growing at 2^40 so it cannot overflow, while the remaining digits are
        // still consumed and the cursor ends up after the number.
        if (value < (1ll << 40)) value = value * base + d;
        ++c.p;
    }
    return negative ? -value : value;
}

// Base 0 accepts decimal, 0x and leading-0 octal. Text with no number gives 0, which as a crc
// means any contents.
long long number_of_string(const std::string& s, bool is_unsigned) {
    if (is_unsigned) return static_cast<long long>(std::strtoul(s.c_str(), nullptr, 0) & 0xFFFFFFFFul);
    return std::strtol(s.c_str(), nullptr, 0);
}

// Skips one value of a member the reader does not use.
void skip_value(Cursor& c) {
    // Stops at the comma or closing bracket that follows the value and leaves it for the caller.
    // For [1, {"a": 2}], the level goes 1, 2, 1, 0 and the last comma ends the skip.
    int level = 0;
    std::string ignored;
    while (!c.at_end()) {
        const char ch = *c.p;
        // Strings are consumed whole, so brackets and commas inside them do not affect the level.
        if (ch == '"') {
            read_string(c, &ignored);
            continue;
        }
        if (ch == '[' || ch == '{') ++level;
        if (ch == ']' || ch == '}') {
            if (level == 0) return;
            --level;
        }
        if (ch == ',' && level == 0) return;
        ++c.p;
    }
}

// Judges the text alone; links are followed later by inside_folder. Absolute paths, drive letters
// and any ".." segment are refused, while a name such as "a..b" passes.
bool file_name_allowed(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // The last segment has no slash after it, so it is taken up to the end of the name; start then
    // becomes size + 1 and ends the loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

std::string extension_of(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(dot);
}

// Up to capacity bytes from the start of a file; -1 when it cannot be opened.
long read_head(const std::string& path, uint8_t* buffer, size_t capacity) {
    // A longer file is cut at capacity without notice. An empty file gives 0, not -1.
    FILE* f = fopen_regular(path.c_str());
    if (!f) return -1;
    const size_t n = std::fread(buffer, 1, capacity, f);
    std::fclose(f);
    return static_cast<long>(n);
}

// The size of a companion file with its first lead and last trail bytes
// (when it holds that many); -1 when it cannot be read or is empty.
long read_companion(const std::string& path, uint8_t* head, int lead, uint8_t* tail, int trail) {
    FILE* f = fopen_regular(path.c_str());
    if (!f) return -1;
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    // A file shorter than lead plus trail still returns its size, with head and tail left
    // unfilled. The caller must compare the size before using either buffer.
    if (size > 0 && size >= lead + trail) {
        const bool ok = std::fseek(f, 0, SEEK_SET) == 0 &&
                        std::fread(head, 1, static_cast<size_t>(lead), f) == static_cast<size_t>(lead) &&
                        std::fseek(f, size - trail, SEEK_SET) == 0 &&
                        std::fread(tail, 1, static_cast<size_t>(trail), f) == static_cast<size_t>(trail);
        if (!ok) size = -1;
    }
    std::fclose(f);
    return size > 0 ? size : -1;
}

// The real path of a file, or of its directory followed by its name when the
// file does not exist; "" when neither can be resolved.
std::string real_path_of(const std::string& path) {
    // realpath allocates its result when given no buffer, so it is freed here after the copy.
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string r = real;
        std::free(real);
        return r;
    }
    // Reached for a file that does not exist yet, such as a companion that was never written:
    // "tiles/a.bin" becomes the real path of "tiles" plus "/a.bin".
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* real = realpath(dir.c_str(), nullptr);
    if (!real) return "";
    std::string r = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(real);
    return r;
}

// A file the entry reads, through links followed, stays inside the folder;
// one that cannot be resolved is left to the reader to fail on.
bool inside_folder(const std::string& path, const std::string& base_dir) {
    const std::string file = real_path_of(path);
    if (file.empty()) return true;
    const std::string folder = real_path_of(base_dir.empty() ? "." : base_dir);
    // The slash test stops a mere prefix from matching: /data/tiles2/a.png is not inside
    // /data/tiles. The root folder already ends in a slash and needs no such test.
    return !folder.empty() && file.size() > folder.size() &&
           file.compare(0, folder.size(), folder) == 0 && (folder == "/" || file[folder.size()] == '/');
}

// Numbers stay wide here so build_entry can check lead and trail before narrowing them. Members
// absent from the manifest stay 0.
struct Parsed {
    long long ppu_addr, length, crc, lead, trail;
    bool has_file;
    std::string file;
};

// Builds the entry's data from its file; false when it is dropped.
bool build_entry(const Parsed& p, const std::string& base_dir, ChrOverrideEntry* e) {
    // On true the entry owns a heap buffer, later freed by free_table. On false its data is unset
    // and the slot can be reused.
    const std::string file = forward_slashes(p.file);
    if (!file_name_allowed(file)) {
        std::fprintf(stderr, "[ChrOverride] Refusing a file outside the manifest's directory: %s\n",
                     printable(p.file).c_str());
        return false;
    }
    // The limit keeps the bytes within the 16-byte head and tail buffers below; 16 or more would
    // be a whole tile.
    if (p.lead < 0 || p.lead > 15 || p.trail < 0 || p.trail > 15) {
        std::fprintf(stderr, "[ChrOverride] lead_bytes and trail_bytes must be 0-15: %s\n", printable(p.file).c_str());
        return false;
    }
    *e = ChrOverrideEntry{};
    e->ppu_addr = static_cast<uint16_t>(p.ppu_addr);
    e->length = static_cast<int32_t>(p.length);
    e->crc = static_cast<uint32_t>(p.crc);
    e->lead_bytes = static_cast<int32_t>(p.lead);
    e->trail_bytes = static_cast<int32_t>(p.trail);
    e->file = p.file;
    e->path = base_dir.empty() ? file : forward_slashes(base_dir) + "/" + file;
    const std::string ext = extension_of(e->path);
    const bool picture = ext == ".png" || ext == ".PNG";
    // Swaps the extension, so a.png looks for a.bin, the pair that chr_override_dump writes for
    // unaligned runs.
    const std::string companion = e->path.substr(0, e->path.size() - ext.size()) + ".bin";
    // Every file the entry reads, followed through links, must be inside.
    std::vector<std::string> reads{e->path};
    // Checked before chr_png_cached is called, so no file is opened until every path has passed.
    if (picture) reads.insert(reads.end(), {chr_cache_path(e->path.c_str()), companion});
    for (const std::string& read : reads) {
        if (inside_folder(read, base_dir)) continue;
        std::fprintf(stderr, "[ChrOverride] Refusing a file outside the manifest's directory: %s\n",
                     printable(read == e->path ? p.file : read).c_str());
        return false;
    }
    if (picture) {
        uint8_t* tiles = nullptr;
        int tile_size = 0;
        if (chr_png_cached(e->path.c_str(), &tiles, &tile_size) != 0) return false;
        if (e->lead_bytes == 0 && e->trail_bytes == 0) {
            e->data = tiles;
            e->data_size = tile_size;
        } else {
            // The full run is needed to rebuild it: 12 lead bytes, 16 tile bytes and 12 trail
            // bytes make 40, so the companion must hold at least 40.
            const long whole = e->lead_bytes + tile_size + e->trail_bytes;
            uint8_t head[16], tail[16];
            const long bin_size = read_companion(companion, head, e->lead_bytes, tail, e->trail_bytes);
            if (bin_size >= whole) {
                auto* data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(whole), 1));
                if (!data) {
                    std::free(tiles);
                    return false;
                }
                // The edges come from the companion and the middle from the edited picture, which
                // holds whole tiles only.
                std::memcpy(data, head, static_cast<size_t>(e->lead_bytes));
                std::memcpy(data + e->lead_bytes, tiles, static_cast<size_t>(tile_size));
                std::memcpy(data + e->lead_bytes + tile_size, tail, static_cast<size_t>(e->trail_bytes));
                std::free(tiles);
                e->data = data;
                e->data_size = static_cast<int32_t>(whole);
            } else {
                if (bin_size < 0)
                    std::fprintf(stderr,
                                 "[ChrOverride] Need companion .bin for non-tile-aligned asset but not found: %s\n",
                                 printable(companion).c_str());
                else
                    std::fprintf(stderr, "[ChrOverride] Companion .bin too short, using the tiles alone: %s\n",
                                 printable(companion).c_str());
                // The tiles alone, at their own place; lead and trail stay as written.
                e->data = tiles;
                e->data_size = tile_size;
                // Moves the copy past the lead, so the tiles land on their own boundary in pattern
                // memory.
                e->data_offset = e->lead_bytes;
            }
        }
    } else {
        // Only what pattern memory can take is read.
        auto* data = static_cast<uint8_t*>(std::malloc(PATTERN_END));
        const long size = data ? read_head(e->path, data, PATTERN_END) : -1;
        // Covers a failed allocation, a file that cannot be opened and an empty one; freeing a
        // null pointer is harmless.
        if (size <= 0) {
            std::free(data);
            std::fprintf(stderr, "[ChrOverride] Cannot open: %s\n", printable(e->path).c_str());
            return false;
        }
        e->data = data;
        e->data_size = static_cast<int32_t>(size);
    }
    // The reload check watches this one file and the manifest. Changing only the companion does
    // not trigger a reload.
    e->mtime = file_mtime(e->path);
    std::printf("[ChrOverride] Override: %s -> ppu_addr=$%04X", printable(e->file).c_str(), e->ppu_addr);
    if (e->length != 0) std::printf(", len=%d", e->length);
    if (e->crc != 0) std::printf(", crc=0x%08X", e->crc);
    std::printf(" (%d bytes)\n", e->data_size);
    return true;
}

// Reads one override object (the cursor is just past its '{').
void read_object(Cursor& c, Parsed* p) {
    *p = Parsed{};
    // Must be 32 bytes, the capacity json_read_key passes on.
    char key[32];
    std::string text;
    while (!c.at_end()) {
        skip_ws(c);
        if (c.peek() == '}') {
            ++c.p;
            return;
        }
        if (c.peek() == ',') {
            ++c.p;
            continue;
        }
        const char* after = json_read_key(c.p, c.end, key);
        // Whatever was read before a malformed key is kept, so an object that already had its file
        // can still become an entry.
        if (!after) return;
        c.p = after;
        if (c.peek() == ':') ++c.p;
        skip_ws(c);
        const std::string k = key;
        if (k == "ppu_addr") {
            p->ppu_addr = c.peek() == '"' ? (read_string(c, &text), number_of_string(text, false))
                                          : read_bare_number(c, false);
            // Keeps the address to 16 bits, so narrowing it in build_entry loses nothing.
            p->ppu_addr &= 0xFFFF;
        } else if (k == "length" || k == "lead_bytes" || k == "trail_bytes") {
            const long long v = read_bare_number(c, false);
            (k == "length" ? p->length : k == "lead_bytes" ? p->lead : p->trail) = v;
        } else if (k == "crc") {
            // Both forms end up as 32 unsigned bits, to compare directly with the result of crc32.
            p->crc = c.peek() == '"' ? (read_string(c, &text), number_of_string(text, true))
                                     : read_bare_number(c, true) & 0xFFFFFFFFll;
        } else if (k == "file") {
            // Without has_file the object is dropped by read_overrides.
            if (!read_string(c, &p->file)) return;
            p->has_file = true;
        } else if (c.peek() == '"') {
            read_string(c, &text);
        } else {
            while (!c.at_end() && *c.p != ',' && *c.p != '}') ++c.p;
        }
    }
}

// Reads the "overrides" array into the table (the cursor is just past '[').
void read_overrides(Cursor& c, const std::string& base_dir, ChrOverrideEntry* table, int* count) {
    while (!c.at_end()) {
        skip_ws(c);
        const char ch = c.peek();
        if (ch == ',') {
            ++c.p;
            continue;
        }
        // The closing bracket ends the array here, and so does anything else that is not an
        // object.
        if (ch != '{') return;
        if (*count == CHR_MAX_OVERRIDES) {
            std::fprintf(stderr, "[ChrOverride] Warning: more than %d overrides; the rest are ignored\n",
                         CHR_MAX_OVERRIDES);
            return;
        }
        ++c.p;
        Parsed p;
        read_object(c, &p);
        // A refused object leaves count alone, so the next one reuses its slot and the table has
        // no gaps.
        if (p.has_file && build_entry(p, base_dir, &table[*count])) *count += 1;
    }
}

// New entries are built here while the live table stays untouched. It is shared by all parses, so
// parse_manifest must not run twice at once.
ChrOverrideEntry parse_table[CHR_MAX_OVERRIDES];

// Replaces the table with the manifest's overrides; -1 (table kept) when
// the text is not an object.
int parse_manifest(const char* text, size_t length, const std::string& base_dir) {
    Cursor c{text, text + length};
    skip_ws(c);
    if (c.peek() != '{') return -1;
    ++c.p;
    int count = 0;
    ChrOverrideEntry* table = parse_table;
    char key[64];
    while (!c.at_end()) {
        skip_ws(c);
        if (c.peek() == ',') {
            ++c.p;
            continue;
        }
        if (c.peek() == '}') break;
        const char* after = json_read_string(c.p, c.end, key, sizeof key);
        if (!after) break;
        c.p = after;
        skip_ws(c);
        if (c.peek() == ':') ++c.p;
        skip_ws(c);
        // Reading ends with the first "overrides" member; anything after it is ignored.
        if (std::strcmp(key, "overrides") == 0) {
            if (c.peek() == '[') {
                ++c.p;
                read_overrides(c, base_dir, table, &count);
            }
            break;
        }
        skip_value(c);
    }
    // Runs only after the text has proved to be an object. An object without overrides therefore
    // empties the table and returns 0.
    free_table(chr_state.overrides, chr_state.override_count);
    for (int k = 0; k < count; ++k) {
        chr_state.overrides[k] = std::move(table[k]);
        // The move copies the raw data pointer, so the staging slot is cleared to leave the live
        // entry as sole owner.
        table[k] = ChrOverrideEntry{};
    }
    chr_state.override_count = count;
    return count;
}

// Reads and parses the manifest of the loaded directory; -1 when it cannot
// be read (with a message unless quiet) or is not an object (with a message).
int load_manifest(bool quiet) {
    uint8_t* text = nullptr;
    const long size = read_whole_file(chr_state.manifest_path.c_str(), &text);
    // read_whole_file also returns -1 for an empty file, which is then reported as unreadable.
    if (size < 0) {
        if (!quiet)
            std::fprintf(stderr, "[ChrOverride] Cannot read %s; overrides unchanged\n",
                         printable(chr_state.manifest_path).c_str());
        return -1;
    }
    const int n = parse_manifest(reinterpret_cast<const char*>(text), static_cast<size_t>(size), chr_state.base_dir);
    // Can be freed at once, since the entries hold their own copies of the strings.
    std::free(text);
    if (n < 0) {
        std::fprintf(stderr, "[ChrOverride] %s is not a JSON object; overrides unchanged\n",
                     printable(chr_state.manifest_path).c_str());
        return -1;
    }
    return n;
}

}  // namespace

int chr_override_active() { return chr_state.initialised; }

void chr_override_init() {
    chr_state.initialised = 1;
    mapper_set_chr_hook(chr_override_on_chr_load, nullptr);
    // The hooks test the initialised flag on each call because chr_override_reset_for_tests leaves
    // them installed; after a reset they do nothing.
    runtime_hooks.chr_address = [](uint16_t ppu_addr) {
        if (chr_override_active()) chr_capture_address(ppu_addr);
    };
    runtime_hooks.chr_data = [](uint16_t ppu_addr, uint8_t value) {
        if (chr_override_active()) chr_capture_data(ppu_addr, value);
    };
    std::printf("[ChrOverride] Initialized\n");
}

void chr_override_set_dump_mode(int flag) {
    // Controls asset writing alone. Runs are counted and overrides applied whatever the flag says.
    chr_state.dump_mode = flag;
    if (flag) std::printf("[ChrOverride] Dump mode enabled \xE2\x80\x94 writing to %s/\n", DUMP_DIR);
}

void chr_capture_address(uint16_t ppu_addr) {
    // Setting an address ends the run even if the new one would have continued it. It must come
    // before start_run, which clears the length.
    close_run();
    if (ppu_addr >= PATTERN_END)
        chr_state.run.active = 0;
    else
        start_run(ppu_addr, ctrl_step());
}

// Extends the run while addresses follow the step. With step 1, bytes at 0, 1 and 2 followed by
// one at 0x0100 close a 3-byte run and start another.
void chr_capture_data(uint16_t ppu_addr, uint8_t value) {
    ChrRun& r = chr_state.run;
    if (!r.active) {
        start_run(ppu_addr, ctrl_step());
    } else if (ppu_addr != r.next) {
        if (r.length > 0) {
            close_run();
            start_run(ppu_addr, ctrl_step());
        } else {
            // Nothing has been gathered yet, so the run just moves to the new address and keeps
            // its step.
            r.start = ppu_addr;
        }
    }
    // Bytes past CHR_RUN_MAX are dropped, but next still advances, so a long sequence stays one
    // run holding its first part.
    if (r.length < CHR_RUN_MAX) r.data[r.length++] = value;
    r.next = static_cast<uint16_t>(ppu_addr + r.step);
}

void chr_override_on_chr_load(uint8_t* pattern, int size, void*, const ChrSwitchRecord*) {
    // The dump must come first: apply_to writes into this same buffer, and the asset would
    // otherwise hold the edited tiles. The block counts as a run at address 0, so only entries
    // with that address match.
    chr_override_dump(0, pattern, size);
    apply_to(pattern, 0, pattern, size);
}

void chr_override_flush() {
    // A run otherwise closes only when a new address or a jump arrives, so without this call the
    // last one would be neither dumped nor applied.
    close_run();
    chr_state.run.active = 0;
}

void chr_override_dump(uint16_t addr, const uint8_t* data, int length) {
    // Counts every call, including runs that are short, repeated or not written.
    chr_state.runs_seen += 1;
    if (length < MIN_DUMP_BYTES) return;
    const uint32_t crc = crc32(data, static_cast<size_t>(length));
    for (int k = 0; k < chr_state.asset_count; ++k) {
        const ChrAsset& a = chr_state.assets[k];
        // The address is part of the identity, so the same tiles written elsewhere become a
        // separate asset.
        if (a.ppu_addr == addr && a.length == length && a.crc == crc) return;
    }
    if (!chr_state.dump_mode) return;
    if (!chr_state.dump_dir_made) {
        // The result is not checked, so a directory that already exists is fine.
        mkdir(DUMP_DIR, 0755);
        chr_state.dump_dir_made = 1;
    }
    if (chr_state.asset_count >= CHR_MAX_ASSETS) {
        std::printf("[ChrOverride] Warning: max assets (%d) reached\n", CHR_MAX_ASSETS);
        return;
    }
    ChrAsset& a = chr_state.assets[chr_state.asset_count];
    int lead = 0, tiles = 0, trail = 0;
    lead_trail(addr, length, &lead, &tiles, &trail);
    // The index is the position in the table and the number in the file names, so it is taken
    // before the count goes up.
    a = ChrAsset{addr, length, crc, chr_state.asset_count, lead, trail};
    chr_state.asset_count += 1;
    char name[64];
    // The .bin holds the entire run, not just its edges; read_companion later takes lead and trail
    // from its two ends.
    if (lead || trail) {
        std::snprintf(name, sizeof name, "%s/asset_%04d_addr%04X.bin", DUMP_DIR, a.index, addr);
        write_file_atomically(name, data, static_cast<size_t>(length), "ChrOverride");
    }
    std::snprintf(name, sizeof name, "%s/asset_%04d_addr%04X.png", DUMP_DIR, a.index, addr);
    // With at least 64 bytes and a lead of at most 15, at least 49 remain, so the picture has
    // three or more tiles.
    chr_tiles_to_png(name, data + lead, tiles);
    // Comes after the count is raised, so the new asset is included.
    write_manifest();
    std::printf("[ChrOverride] Asset #%d: $%04X +%d bytes (CRC=0x%08X, frame=%llu)\n", a.index, addr, length, crc,
                static_cast<unsigned long long>(frame_timing.frame_counter));
}

void chr_override_apply(uint16_t addr, const uint8_t* data, int length) {
    apply_to(ppu_mem.pattern, addr, data, length);
}

int chr_override_load_dir(const char* directory) {
    // load_manifest reads its paths from chr_state, so they are set before loading. The old ones
    // are put back on failure, and reloading goes on with the previous directory.
    const std::string old_base = chr_state.base_dir, old_manifest = chr_state.manifest_path;
    chr_state.base_dir = forward_slashes(directory);
    chr_state.manifest_path = chr_state.base_dir + "/manifest.json";
    bool found = false;
    // Taken before the manifest is read, so an edit made during the load can still show up later
    // as a changed time.
    const long long mtime = file_mtime(chr_state.manifest_path, &found);
    if (!found) {
        std::printf("[ChrOverride] No manifest at %s\n", printable(chr_state.manifest_path).c_str());
        chr_state.base_dir = old_base;
        chr_state.manifest_path = old_manifest;
        // A missing manifest is not an error: it returns 0 and keeps the current overrides, as
        // opposed to -1 for one that cannot be used.
        return 0;
    }
    const int n = load_manifest(false);
    if (n < 0) {
        chr_state.base_dir = old_base;
        chr_state.manifest_path = old_manifest;
        return -1;
    }
    chr_state.manifest_mtime = mtime;
    std::printf("[ChrOverride] Loaded %d override(s) from %s\n", n, printable(chr_state.manifest_path).c_str());
    return n;
}

int chr_manifest_parse(const char* text, size_t length) { return parse_manifest(text, length, chr_state.base_dir); }

// Meant to be called repeatedly. File times are looked up on every 60th call, and not at all until
// a directory has been loaded.
void chr_override_reload() {
    if (chr_state.manifest_path.empty()) return;
    chr_state.reload_tick += 1;
    if (chr_state.reload_tick < RELOAD_EVERY) return;
    chr_state.reload_tick = 0;
    bool found = false;
    const long long mtime = file_mtime(chr_state.manifest_path, &found);
    bool changed = found && mtime != chr_state.manifest_mtime;
    // Every time seen now is remembered, so a change is reported once even
    // when the manifest cannot be read again.
    for (int k = 0; k < chr_state.override_count; ++k) {
        ChrOverrideEntry& e = chr_state.overrides[k];
        bool entry_found = false;
        const long long t = file_mtime(e.path, &entry_found);
        // A file that is missing right now does not count as changed, and its remembered time
        // stays for the next check.
        if (!entry_found || t == e.mtime) continue;
        changed = true;
        e.mtime = t;
    }
    if (!changed) return;
    std::printf("[ChrOverride] Change detected, reloading...\n");
    if (found) chr_state.manifest_mtime = mtime;
    // One changed picture rebuilds the whole table. If the manifest cannot be used, the old
    // overrides stay active.
    const int n = load_manifest(true);
    if (n >= 0) std::printf("[ChrOverride] Reloaded %d override(s)\n", n);
}

int chr_override_preconvert(const char* directory) {
    DIR* dir = opendir(directory);
    if (!dir) {
        std::fprintf(stderr, "[ChrOverride] Cannot open %s\n", printable(directory).c_str());
        return -1;
    }
    int converted = 0;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        // Takes lower-case .png names directly in the directory and does not descend into
        // subfolders.
        if (extension_of(name) != ".png") continue;
        uint8_t* tiles = nullptr;
        int size = 0;
        if (chr_png_cached((std::string(directory) + "/" + name).c_str(), &tiles, &size) == 0) {
            // The decoded tiles are not needed here; success alone is counted.
            std::free(tiles);
            converted += 1;
        }
    }
    closedir(dir);
    return converted;
}

void chr_override_stats(int* assets, int* runs) {
    if (assets) *assets = chr_state.asset_count;
    if (runs) *runs = chr_state.runs_seen;
}

// Returns the position after the closing quote, or end when that quote is absent; null means there
// was no string at pos.
const char* json_read_string(const char* pos, const char* end, char* buffer, size_t capacity) {
    if (!pos || pos >= end || *pos != '"') return nullptr;
    ++pos;
    size_t n = 0;
    while (pos < end && *pos != '"') {
        char ch = *pos++;
        if (ch == '\\' && pos < end) {
            ch = *pos++;
            if (ch == 'n') ch = '\n';
        }
        // Leaves room for the terminator. With capacity 4, "hello" is stored as "hel", yet the
        // position still moves past the whole string.
        if (n + 1 < capacity) buffer[n++] = ch;
    }
    if (capacity > 0) buffer[n] = 0;
    return pos < end ? pos + 1 : pos;
}

const char* json_read_key(const char* pos, const char* end, char* buffer) {
    // The buffer must hold at least 32 bytes; longer keys are cut to 31 characters.
    return json_read_string(pos, end, buffer, 32);
}

// On success the caller owns the buffer and must free it. An empty file counts as a failure, and
// out is then null.
long read_whole_file(const char* path, uint8_t** out) {
    *out = nullptr;
    FILE* f = fopen_regular(path);
    if (!f) return -1;
    uint8_t* data = nullptr;
    size_t size = 0, capacity = 0;
    uint8_t chunk[8192];
    size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (size + n > capacity) {
            // Doubling limits the number of reallocations: full chunks give 16384, then 49152 at
            // the third. The extra byte allocated leaves room for the terminator.
            capacity = (size + n) * 2;
            auto* grown = static_cast<uint8_t*>(std::realloc(data, capacity + 1));
            // A failed realloc leaves the old block valid, so data is kept and freed below.
            if (!grown) {
                ok = false;
                break;
            }
            data = grown;
        }
        std::memcpy(data + size, chunk, n);
        size += n;
        // Tested after the chunk is added, so a file of exactly the maximum size is accepted.
        if (size > static_cast<size_t>(READ_WHOLE_FILE_MAX)) {
            ok = false;
            break;
        }
    }
    std::fclose(f);
    if (!ok || size == 0) {
        std::free(data);
        return -1;
    }
    // The terminator is not part of the returned size.
    data[size] = 0;
    *out = data;
    return static_cast<long>(size);
}

void chr_override_reset_for_tests() {
    // Has to precede clearing override_count, which tells it how many buffers to free.
    free_table(chr_state.overrides, chr_state.override_count);
    chr_state.initialised = 0;
    chr_state.dump_mode = 0;
    chr_state.dump_dir_made = 0;
    chr_state.base_dir.clear();
    chr_state.manifest_path.clear();
    chr_state.manifest_mtime = 0;
    chr_state.reload_tick = 0;
    chr_state.override_count = 0;
    chr_state.asset_count = 0;
    chr_state.runs_seen = 0;
    chr_state.run.length = 0;
    chr_state.run.active = 0;
    chr_state.run.step = 1;
    mapper_set_chr_hook(nullptr, nullptr);
}
