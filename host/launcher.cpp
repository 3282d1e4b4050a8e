// The program's entry: finds the ROM path (argument or "rom.cfg") and hands
// an argument vector to the runner.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

// The ROM path, of any length the system allows.
std::string launcher_path;

// Far longer than any path the system opens; a longer first line is no path.
constexpr size_t ROM_CFG_LINE_MAX = 1 << 20;

// The first line of a regular file, after a UTF-8 byte-order mark and
// without its line end; false when the file cannot be read or the line is
// longer than ROM_CFG_LINE_MAX. *whole is set when the file holds that line
// and "\n" and nothing else (no mark).
bool read_first_line(const char* name, std::string* line, bool* whole) {
    FILE* f = fopen_regular(name);
    if (!f) return false;
    skip_utf8_bom(f);
    const bool marked = std::ftell(f) != 0;
    line->clear();
    int ch;
    while ((ch = std::fgetc(f)) != EOF && ch != '\n' && line->size() <= ROM_CFG_LINE_MAX)
        line->push_back(static_cast<char>(ch));
    *whole = !marked && ch == '\n' && std::fgetc(f) == EOF;
    const bool ok = !std::ferror(f) && line->size() <= ROM_CFG_LINE_MAX;
    std::fclose(f);
    return ok;
}

int no_rom() {
    std::fprintf(stderr, "[Launcher] No ROM specified and no file picker available on this platform.\n");
    std::fprintf(stderr, "Usage: %s <rom.nes>\n", PROGRAM_NAME);
    std::fprintf(stderr, "[Launcher] No ROM selected \xE2\x80\x94 exiting.\n");
    return 1;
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

int launcher_main(int argc, char** argv) {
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
    // within its second from here on.
    host_catch_stop_signals();
    const bool named = argc >= 2 && argv[1][0] != '-';
    if (!runner_keep_files(argv[0], named ? argv[1] : nullptr)) return 1;
    const uint32_t expected = expected_rom_crc();
    int first_option;
    if (named) {
        launcher_path = argv[1];
        if (expected != 0 && !rom_check_crc(expected))
            std::fprintf(stderr, "[Launcher] Warning: CRC mismatch for '%s' \xE2\x80\x94 continuing anyway\n",
                         printable(launcher_path).c_str());
        first_option = 2;
    } else {
        char cfg[16];
        rom_cfg_name(cfg);
        bool whole = false;
        if (!read_first_line(cfg, &launcher_path, &whole)) return no_rom();
        const size_t read = launcher_path.size();
        while (!launcher_path.empty() && (launcher_path.back() == '\n' || launcher_path.back() == '\r'))
            launcher_path.pop_back();
        if (launcher_path.empty() || launcher_path.find('\0') != std::string::npos || !rom_check_crc(expected))
            return no_rom();
        if (!runner_keep_files(argv[0], launcher_path.c_str())) return 1;
        // Rewritten (through the one writer) only to leave the bare path and
        // a line end: the path itself is never changed.
        if (!whole || launcher_path.size() != read)
            write_file_replacing(
                cfg, "Launcher", [](FILE* w) { return std::fprintf(w, "%s\n", launcher_path.c_str()) > 0; },
                GUARD_ALL & ~GUARD_ROM_CFG, Failure::NotCounted);
        std::printf("[Launcher] ROM: %s\n", printable(launcher_path).c_str());
        first_option = 1;
    }
    // Every option is passed on, however many there are.
    static std::vector<char*> entries;
    entries = {argv[0], launcher_path.data()};
    for (int k = first_option; k < argc; ++k) entries.push_back(argv[k]);
    const int count = static_cast<int>(entries.size());
    entries.push_back(nullptr);
    runner_main(count, entries.data());
    return 0;
}
