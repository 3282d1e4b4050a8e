// The program's entry: finds the ROM path (argument or "rom.cfg") and hands
// an argument vector to the runner.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "runtime/crc32.h"

namespace {

constexpr int PATH_CAPACITY = 512;
constexpr int MAX_RUNNER_ENTRIES = 63;
const char* const PROGRAM_NAME = "TovrikGame";

char launcher_path[PATH_CAPACITY];

void copy_path(const char* src) {
    std::strncpy(launcher_path, src, PATH_CAPACITY - 1);
    launcher_path[PATH_CAPACITY - 1] = 0;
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
    FILE* f = std::fopen(launcher_path, "rb");
    if (!f) {
        std::fprintf(stderr, "[Launcher] Cannot open '%s'\n", launcher_path);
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
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const uint32_t expected = expected_rom_crc();
    int first_option;
    if (argc >= 2 && argv[1][0] != '-') {
        copy_path(argv[1]);
        if (expected != 0 && !rom_check_crc(expected))
            std::fprintf(stderr, "[Launcher] Warning: CRC mismatch for '%s' \xE2\x80\x94 continuing anyway\n",
                         launcher_path);
        first_option = 2;
    } else {
        char cfg[16];
        rom_cfg_name(cfg);
        FILE* f = std::fopen(cfg, "r");
        if (!f) return no_rom();
        launcher_path[0] = 0;
        if (!std::fgets(launcher_path, PATH_CAPACITY, f)) launcher_path[0] = 0;
        std::fclose(f);
        size_t len = std::strlen(launcher_path);
        while (len > 0 && (launcher_path[len - 1] == '\n' || launcher_path[len - 1] == '\r'))
            launcher_path[--len] = 0;
        if (len == 0 || !rom_check_crc(expected)) return no_rom();
        if (FILE* w = std::fopen(cfg, "w")) {
            std::fprintf(w, "%s\n", launcher_path);
            std::fclose(w);
        }
        std::printf("[Launcher] ROM: %s\n", launcher_path);
        first_option = 1;
    }
    static char* entries[MAX_RUNNER_ENTRIES + 1];
    int count = 0;
    entries[count++] = argv[0];
    entries[count++] = launcher_path;
    for (int k = first_option; k < argc && count < MAX_RUNNER_ENTRIES; ++k) entries[count++] = argv[k];
    entries[count] = nullptr;
    runner_main(count, entries);
    return 0;
}
