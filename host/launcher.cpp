// The program's entry and the start of every run, in one pass: finds the ROM
// path (argument or "rom.cfg"), reads the runner's options, and writes its
// first line only once stdout and stderr are known to be open on no file the
// run keeps; then hands an argument vector to the runner.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/crc32.h"
#include "runtime/printable.h"
#include "tools/caller_descriptors.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/waiting_stream.h"

namespace {

const char* const PROGRAM_NAME = "TovrikGame";

// The ROM path: as long as the system allows when given as an argument, up
// to ROM_CFG_PATH_MAX bytes from rom.cfg.
std::string launcher_path;

// The longest first line of rom.cfg taken for a path, far longer than any
// the system opens: a longer one is no path.
constexpr size_t ROM_CFG_PATH_MAX = 1 << 20;

// What rom.cfg gives: a path, nothing (no rom.cfg there), or a file that is
// there and gives no path.
enum class RomCfg { Path, Absent, GivesNoPath };

// Why name, which is there (a link at least) but cannot be opened with
// error, gives nothing to read.
std::string unopened_why(const char* name, int error) {
    if (error == 0) return "not a regular file";
    if (!error_means_no_file(error)) return std::strerror(error);
    char target[PATH_MAX];
    const ssize_t n = readlink(name, target, sizeof target - 1);
    if (n <= 0) return std::strerror(error);
    target[n] = 0;
    return "it is a link to " + printable(target) + " (" + std::strerror(error) + ")";
}

// The path the first line of rom.cfg (name) holds, after a UTF-8 byte-order
// mark, into *path: the line without its end ("\n" and a "\r" before it), at
// most ROM_CFG_PATH_MAX bytes, and without any other "\r" at its end. *bare is
// set when the file holds that path and "\n" and nothing else. A rom.cfg
// that is there and gives no path leaves why in *why: one that cannot be
// read (no regular file, a link that leads to no file, no permission, too
// many open files, a failed read) and one whose first line is no path
// (empty, longer, holding a NUL byte). No more is read than a path may take.
RomCfg read_rom_cfg(const char* name, std::string* path, bool* bare, std::string* why) {
    path->clear();
    // An open that fails leaves why in errno; one of no regular file is
    // refused with errno untouched.
    errno = 0;
    FILE* f = fopen_regular(name);
    if (!f) {
        const int error = errno;
        struct stat st;
        if (error != 0 && error_means_no_file(error) && lstat(name, &st) != 0) return RomCfg::Absent;
        *why = unopened_why(name, error);
        return RomCfg::GivesNoPath;
    }
    skip_utf8_bom(f);
    const bool marked = std::ftell(f) != 0;
    int ch;
    while ((ch = std::fgetc(f)) != EOF && ch != '\n' && ch != '\0' && path->size() <= ROM_CFG_PATH_MAX)
        path->push_back(static_cast<char>(ch));
    const bool ended = ch == '\n' || ch == EOF;
    const size_t read = path->size();
    if (ended && read != 0 && path->back() == '\r') path->pop_back();
    const size_t line = path->size();
    while (!path->empty() && path->back() == '\r') path->pop_back();
    *bare = !marked && ch == '\n' && path->size() == read && std::fgetc(f) == EOF;
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed)
        *why = std::strerror(error);
    else if (ch == '\0')
        *why = "its first line holds a NUL byte";
    else if (!ended || line > ROM_CFG_PATH_MAX)
        *why = "its first line is longer than " + std::to_string(ROM_CFG_PATH_MAX) + " bytes";
    else if (path->empty())
        *why = "its first line holds no path";
    return why->empty() ? RomCfg::Path : RomCfg::GivesNoPath;
}

int no_rom() {
    std::fprintf(stderr, "[Launcher] No ROM specified and no file picker available on this platform.\n");
    std::fprintf(stderr, "Usage: %s <rom.nes>\n", PROGRAM_NAME);
    std::fprintf(stderr, "[Launcher] No ROM selected \xE2\x80\x94 exiting.\n");
    return 1;
}

// The process made ready for the run, with nothing read or written yet.
void prepare_process() {
    // The descriptors an output may name are the caller's: those open now.
    note_caller_descriptors();
    // A standard descriptor closed by the caller is /dev/null, so no file the
    // run opens takes its number (and its lines); a reader of stdout that
    // goes away fails the writes instead of ending the program.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) == -1)
            break;
    std::signal(SIGPIPE, SIG_IGN);
    // A caller may hand over stdout or stderr non-blocking: their writes
    // wait for a slow reader.
    standard_streams_wait();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A write past the file-size limit fails (and is reported) instead of
    // ending the program with half a file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before the first write, which a reader may hold: a stop ends the run
    // within its second from here on. The counter's line, if any, is held.
    host_catch_stop_signals();
}

// The path rom.cfg names, into launcher_path, read once and only read;
// false when there is none: no rom.cfg (*why empty) or one that gives no
// path (why in *why). *rewrite is set when the file holds more than the bare
// path and a line end.
bool image_from_rom_cfg(bool* rewrite, std::string* why) {
    char cfg[16];
    rom_cfg_name(cfg);
    bool bare = false;
    if (read_rom_cfg(cfg, &launcher_path, &bare, why) != RomCfg::Path) {
        launcher_path.clear();
        return false;
    }
    *rewrite = !bare;
    return true;
}

}  // namespace

uint32_t expected_rom_crc() { return 0; }

void rom_cfg_name(char* buffer) { std::strcpy(buffer, "rom.cfg"); }

int rom_check_crc(uint32_t expected) {
    if (expected == 0) return 1;
    FILE* f = fopen_regular(launcher_path.c_str());
    if (!f) {
        std::fprintf(stderr, "[Launcher] Cannot open '%s'\n", printable(launcher_path).c_str());
        return 0;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size <= 16) {
        std::fclose(f);
        return 0;
    }
    auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!data) {
        std::fclose(f);
        return 0;
    }
    size_t got = std::fread(data, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    uint32_t crc = got > 16 ? crc32(data + 16, got - 16) : 0;
    std::free(data);
    if (crc == expected) return 1;
    char message[256];
    std::snprintf(message, sizeof message,
                  "ROM CRC32 mismatch!\n\nExpected: %08X\nGot:      %08X\n\nPlease select the correct ROM file.",
                  expected, crc);
    std::fprintf(stderr, "[Launcher] %s\n", message);
    return 0;
}

// The start, top to bottom. Nothing is written until every file the run
// keeps is known and stdout and stderr are open on none of them, and no file
// until every ending at once is decided: a run that ends at once changes no
// file.
int launcher_main(int argc, char** argv) {
    // 1. The process made ready (the stop counter's line, if any, held).
    prepare_process();
    // 2. The image: the first argument, or the path rom.cfg names (read,
    //    not yet rewritten).
    const bool named = argc >= 2 && argv[1][0] != '-';
    bool found = true, rewrite_cfg = false;
    std::string cfg_refused;
    if (named)
        launcher_path = argv[1];
    else
        found = image_from_rom_cfg(&rewrite_cfg, &cfg_refused);
    // 3. The options, read once, however many there are; the lines they
    //    would print are held.
    static std::vector<char*> entries;
    entries = {argv[0], launcher_path.data()};
    for (int k = named ? 2 : 1; k < argc; ++k) entries.push_back(argv[k]);
    const int count = static_cast<int>(entries.size());
    entries.push_back(nullptr);
    HeldLines option_lines;
    const bool options_taken = runner_parse_options(count, entries.data(), &option_lines) != 0;
    // 4. Every file the run keeps, and stdout and stderr checked against
    //    them: one open on such a file ends the run with 1, after one line on
    //    the other stream and nothing else. A run that cannot learn every
    //    file it keeps (rom.cfg there but giving no path, a kept file or the
    //    recording's folder that cannot be looked up) ends with 1 too, its
    //    one line only on a stream that is no regular file.
    runner_keep_files(argv[0], found ? launcher_path.c_str() : nullptr);
    std::string untold;
    if (!cfg_refused.empty())
        untold = "[Launcher] Cannot read rom.cfg: " + cfg_refused;
    else if (const std::string why = kept_files_lookup_failure(); !why.empty())
        untold = "[Runner] " + why;
    if (!untold.empty()) {
        write_line_to_callers_non_file_stream(untold);
        return 1;
    }
    if (!standard_streams_clear("Runner")) return 1;
    host_standard_streams_checked();
    // 5. The first lines: the launcher's, the options', a report's refusal,
    //    the stop counter's.
    const uint32_t expected = expected_rom_crc();
    if (named) {
        if (expected != 0 && !rom_check_crc(expected))
            std::fprintf(stderr, "[Launcher] Warning: CRC mismatch for '%s' \xE2\x80\x94 continuing anyway\n",
                         printable(launcher_path).c_str());
    } else {
        if (!found || !rom_check_crc(expected)) return no_rom();
        std::printf("[Launcher] ROM: %s\n", printable(launcher_path).c_str());
    }
    write_held_lines(option_lines);
    if (!options_taken) return 1;
    // A report with no name, or one that would replace a file the run keeps,
    // ends the run: each name "--smoke-output" was given, in order.
    if (smoke_state.frames != 0 && smoke_state.output) {
        std::vector<const char*> outputs = runner_options.earlier_smoke_outputs;
        outputs.push_back(smoke_state.output);
        for (const char* output : outputs)
            if (empty_name_refused(output, "Smoke") || output_guarded(output, "Smoke", GUARD_ALL & ~GUARD_REPORT))
                return 1;
    }
    host_write_held_counter_line();
    // 6. The rest of the endings at once, each before any file is written:
    //    the image loaded and read whole, a state to load read and
    //    checked, a window that can be shown and made, and last the
    //    recording made (see runner_begin).
    if (!runner_begin(count, entries.data())) return 1;
    // 7. rom.cfg rewritten (through the one writer) only to leave the bare
    //    path and a line end: the path itself is never changed.
    if (rewrite_cfg) {
        char cfg[16];
        rom_cfg_name(cfg);
        write_file_replacing(
            cfg, "Launcher", [](FILE* w) { return std::fprintf(w, "%s\n", launcher_path.c_str()) > 0; },
            GUARD_ALL & ~GUARD_ROM_CFG, Failure::NotCounted);
    }
    // 8. The runner: the set-up (keybinds.ini made on the first run), the
    //    game.
    runner_main(count, entries.data());
    return 0;
}
