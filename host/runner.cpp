// The runner: options, the iNES loader, start-up in order, then the game.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/debug.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/png.h"
#include "tools/recorder.h"
#include "tools/script.h"

Cartridge cartridge;
RunnerOptions runner_options;
SmokeState smoke_state = {0, 100, nullptr, {}, {}, 0, 0, 0};
HostVideo host_video = [] {
    HostVideo v{};
    v.width = 256;
    return v;
}();
// Screenshots taken by the tooling read the framebuffer at its current width.
const int framebuffer_handed_over = (screenshot_set_framebuffer(host_video.framebuffer, &host_video.width), 0);

namespace {

constexpr int PRG_BANK_BYTES = 16384;
constexpr int CHR_BANK_BYTES = 8192;

// "--smoke" and "--smoke-interval": decimal digits only, 1 to SMOKE_COUNT_MAX.
// False after its line for stderr, held in *held, for any other value.
bool parse_count(const char* option, const char* value, int* out, HeldLines* held) {
    int64_t n = 0;
    const char* p = value;
    for (; *p >= '0' && *p <= '9' && n <= SMOKE_COUNT_MAX; ++p) n = n * 10 + (*p - '0');
    if (p != value && *p == 0 && n >= 1 && n <= SMOKE_COUNT_MAX) {
        *out = static_cast<int>(n);
        return true;
    }
    say_or_hold(held, stderr, "[Runner] %s takes a whole number from 1 to %d, not '%s'\n", option, SMOKE_COUNT_MAX,
                printable(value).c_str());
    return false;
}

// What an option takes and what it sets.
enum class Takes {
    Nothing,  // sets *number to 1
    Path,     // the next entry, whatever it is, into *path
    Count,    // the next entry, read by parse_count, into *number
    // The debug options, which debug_parse_option stores: "--tcp-port" with
    // the next entry when it is no option ('-' first), the modes alone.
    DebugWord,
    DebugFlag,
};

struct Option {
    const char* name;
    Takes takes;
    const char** path;
    int* number;
    // For a path that is an output: where the values given before the last
    // are kept, to be checked too.
    std::vector<const char*>* earlier = nullptr;
};

// Every option the program knows; any other entry is named and ignored.
// Given twice, the last one counts; every number given is checked, and
// every output's name (see RunnerOptions).
const Option OPTIONS[] = {
    {"--script", Takes::Path, &runner_options.script_path, nullptr},
    {"--record", Takes::Path, &runner_options.record_path, nullptr, &runner_options.earlier_record_paths},
    {"--loadstate", Takes::Path, &runner_options.loadstate_path, nullptr},
    {"--smoke", Takes::Count, nullptr, &smoke_state.frames},
    {"--smoke-interval", Takes::Count, nullptr, &smoke_state.interval},
    {"--smoke-output", Takes::Path, &smoke_state.output, nullptr, &runner_options.earlier_smoke_outputs},
    {"--debug", Takes::Nothing, nullptr, &runner_options.debug},
    {"--tcp-port", Takes::DebugWord, nullptr, nullptr},
    {"--verify", Takes::DebugFlag, nullptr, nullptr},
    {"--emulated", Takes::DebugFlag, nullptr, nullptr},
};

const Option* find_option(const char* name) {
    for (const Option& o : OPTIONS)
        if (std::strcmp(name, o.name) == 0) return &o;
    return nullptr;
}

}  // namespace

int runner_parse_options(int argc, char** argv, HeldLines* held) {
    HeldLines lines;
    bool given[std::size(OPTIONS)] = {};
    // Every entry is read, also past a refused value, so that every file the
    // options name is known; the lines that go out end with the first
    // refusal's.
    bool refused = false;
    size_t lines_to_refusal = 0;
    const auto refuse = [&] {
        if (!refused) lines_to_refusal = lines.size();
        refused = true;
    };
    int k = 2;
    while (k < argc) {
        const char* opt = argv[k];
        const char* next = k + 1 < argc ? argv[k + 1] : nullptr;
        const Option* o = find_option(opt);
        if (!o) {
            // A word that no option took is ignored as an unknown option is.
            say_or_hold(&lines, stderr, "[Runner] %s ignored: %s\n", opt[0] == '-' ? "Unknown option" : "Argument",
                        printable(opt).c_str());
            k += 1;
            continue;
        }
        const bool again = given[o - OPTIONS];
        given[o - OPTIONS] = true;
        if (o->takes == Takes::DebugFlag) {
            debug_parse_option(opt, nullptr, &lines);
            k += 1;
            continue;
        }
        if (o->takes == Takes::DebugWord) {
            const char* word = next && next[0] != '-' ? next : nullptr;
            const bool taken = debug_parse_option(opt, word, &lines) != 0;
            if (!taken) say_or_hold(&lines, stderr, "[Runner] %s without a value ignored\n", opt);
            k += taken ? 2 : 1;
            continue;
        }
        if (o->takes == Takes::Nothing) {
            *o->number = 1;
            k += 1;
            continue;
        }
        // An option with no value left would be dropped unseen.
        if (!next) {
            say_or_hold(&lines, stderr, "[Runner] %s needs a value\n", opt);
            refuse();
            break;
        }
        if (o->takes == Takes::Path) {
            if (again && o->earlier) o->earlier->push_back(*o->path);
            *o->path = next;
        } else if (!parse_count(opt, next, o->number, &lines))
            refuse();
        k += 2;
    }
    if (refused) {
        lines.resize(lines_to_refusal);
    } else {
        // The report's options only shape a smoke run; elsewhere the run goes
        // on without them.
        if (smoke_state.frames == 0)
            for (const char* name : {"--smoke-interval", "--smoke-output"})
                if (given[find_option(name) - OPTIONS])
                    say_or_hold(&lines, stderr, "[Runner] %s has no effect without --smoke\n", name);
        if (runner_options.debug) say_or_hold(&lines, stdout, "[Debug] OAM debug window enabled\n");
    }
    if (held)
        held->insert(held->end(), lines.begin(), lines.end());
    else
        write_held_lines(lines);
    return refused ? 0 : 1;
}

namespace {

// Reads up to size bytes of the image; false after its line when the read
// failed (an end of file that comes first is no failure: what is left stays
// as it was).
bool read_image_part(FILE* f, const char* path, void* into, size_t size, size_t* got) {
    errno = 0;
    *got = std::fread(into, 1, size, f);
    const int error = errno;
    if (*got == size || (std::feof(f) && !std::ferror(f))) return true;
    std::fprintf(stderr, "[Runner] Cannot read the ROM image (%s): %s\n", printable(path).c_str(),
                 error != 0 ? std::strerror(error) : "the read stopped before the end of the file");
    return false;
}

}  // namespace

int runner_read_image(FILE* f, const char* path) {
    uint8_t header[16];
    size_t got = 0;
    if (!read_image_part(f, path, header, 16, &got)) return 1;
    if (got != 16 || std::memcmp(header, "NES\x1A", 4) != 0) {
        std::fprintf(stderr, "Not an iNES ROM\n");
        return 1;
    }
    cartridge.prg_banks = header[4];
    cartridge.chr_banks = header[5];
    cartridge.mapper = (header[7] & 0xF0) | (header[6] >> 4);
    cartridge.vertical_mirroring = header[6] & 1;
    std::printf("[Runner] ROM: %d PRG banks x 16KB, %d CHR banks x 8KB, Mapper %d\n", cartridge.prg_banks,
                cartridge.chr_banks, cartridge.mapper);
    if (cartridge.prg_banks == 0) {
        std::fprintf(stderr, "[Runner] %s: the ROM image has no PRG banks\n", printable(path).c_str());
        return 1;
    }
    if (header[6] & 0x04) std::fseek(f, 512, SEEK_CUR);
    // Zero-filled, so a file shorter than its header promises leaves zeros.
    cartridge.prg = static_cast<uint8_t*>(std::calloc(cartridge.prg_banks, PRG_BANK_BYTES));
    if (!cartridge.prg) return 1;
    if (!read_image_part(f, path, cartridge.prg, static_cast<size_t>(cartridge.prg_banks) * PRG_BANK_BYTES, &got))
        return 1;
    if (cartridge.chr_banks != 0) {
        cartridge.chr = static_cast<uint8_t*>(std::calloc(cartridge.chr_banks, CHR_BANK_BYTES));
        if (cartridge.chr) {
            if (!read_image_part(f, path, cartridge.chr, static_cast<size_t>(cartridge.chr_banks) * CHR_BANK_BYTES,
                                 &got))
                return 1;
            std::printf("[Runner] CHR ROM: loaded %zu bytes (%d banks)\n", got, cartridge.chr_banks);
            std::memcpy(ppu_mem.pattern, cartridge.chr, CHR_BANK_BYTES);
        }
        ppu_mem.chr_is_rom = 1;
    }
    const uint8_t* last = cartridge.prg + static_cast<size_t>(cartridge.prg_banks - 1) * PRG_BANK_BYTES;
    auto word = [last](int offset) { return last[offset] | last[offset + 1] << 8; };
    std::printf("[Runner] Vectors: NMI=$%04X RESET=$%04X IRQ=$%04X\n", word(0x3FFA), word(0x3FFC), word(0x3FFE));
    return 0;
}

namespace {

// False after its line when the image cannot be used.
bool load_image(const char* path) {
    // Only a regular file: a pipe or a device would never end.
    FILE* f = fopen_regular(path);
    if (!f) {
        std::fprintf(stderr, "Cannot open %s\n", printable(path).c_str());
        return false;
    }
    const int status = runner_read_image(f, path);
    std::fclose(f);
    return status == 0;
}

[[noreturn]] void reset_returned() {
    std::fprintf(stderr, "[Runner] The game's reset routine returned; stopping\n");
    std::exit(1);
}

}  // namespace

const char* game_title() { return "Zerrath"; }

const uint8_t* cartridge_prg_bank(int bank) {
    if (!cartridge.prg || bank < 0 || bank >= cartridge.prg_banks) return nullptr;
    return cartridge.prg + static_cast<size_t>(bank) * PRG_BANK_BYTES;
}

void runner_keep_files(const char* program, const char* image) {
    debug_state.rom_path = image;
    static char rom_cfg[16];
    rom_cfg_name(rom_cfg);
    keybinds_locate(program);
    guarded_paths = {runner_options.script_path,
                     runner_options.loadstate_path,
                     runner_options.record_path,
                     smoke_state.frames != 0 ? smoke_state.output : nullptr,
                     rom_cfg,
                     keybinds.path,
                     QUICKSAVE_PATH};
}

int runner_begin(int argc, char** argv) {
    if (!load_image(argv[1])) return 0;
    // A state is checked against the image the mapper serves, before the
    // mapper's set-up (which starts its trace).
    const bool chr = cartridge.chr && cartridge.chr_banks != 0;
    mapper_set_image(cartridge.prg, cartridge.prg_banks, cartridge.mapper, chr ? cartridge.chr : nullptr,
                     chr ? cartridge.chr_banks : 0);
    // The game's reset would clear the RAM and reprogram the mapper and video
    // memory: the state is loaded once the game waits in its main loop, and
    // the recording and the script start from there. Its file is read and
    // checked now. A file that is no state the runtime can take ends a smoke
    // run at once; any other run goes on from power-on and ends with 1.
    if (runner_options.loadstate_path && !loadstate_at_main_loop(runner_options.loadstate_path) &&
        smoke_state.frames != 0)
        return 0;
    // A window run on no display, or whose window, renderer or texture
    // cannot be made, ends at once.
    if (smoke_state.frames == 0 && !host_video_start()) return 0;
    // A run that was to be recorded and cannot be ends at once. Making the
    // recording is the first write of the run, so it comes last here; the
    // names given before the last one are checked first, as the last one is
    // before it is opened, and over the files the run keeps.
    for (const char* earlier : runner_options.earlier_record_paths)
        if (!recorder_name_checked(earlier) || output_guarded(earlier, "Record", GUARD_ALL & ~GUARD_RECORDING))
            return 0;
    if (runner_options.record_path && !recorder_start(runner_options.record_path)) return 0;
    // From here on a run that ends at once (a fatal miss, the reset routine
    // returned) still writes the recording's last lines and the smoke
    // report.
    std::atexit(host_write_final_outputs);
    return 1;
}

int runner_main(int argc, char** argv) {
    // The logs and traces the runtime writes keep clear of these files too.
    runtime_hooks.output_guarded = [](const char* path) { return guarded_file(path, GUARD_ALL & ~GUARD_LOGS); };

    mapper_init(cartridge.prg, cartridge.prg_banks, cartridge.mapper, cartridge.vertical_mirroring);
    if (cartridge.chr && cartridge.chr_banks != 0) mapper_init_chr(cartridge.chr, cartridge.chr_banks);
    runtime_init();
    host_input_init(argv[0]);
    debug_init();
    host_light_gun_init();
    // A script that cannot be read fails the run (after its message); the
    // run goes on without it and ends with 1.
    if (runner_options.script_path && !script_load(runner_options.script_path)) run_failures += 1;
    // The smoke run feeds no input: a script there is loaded (and checked)
    // but never run.
    if (runner_options.script_path && smoke_state.frames != 0)
        std::fprintf(stderr, "[Smoke] Scripts do not run in a smoke run: %s is not run\n",
                     printable(runner_options.script_path).c_str());

    if (smoke_state.frames != 0) {
        std::printf("[Smoke] Headless mode: running %d frames, hashing every %d\n", smoke_state.frames,
                    smoke_state.interval);
        std::memset(host_video.framebuffer, 0, sizeof host_video.framebuffer);
        run_reset();
        reset_returned();
    }

    host_video_open();
    std::printf("[Runner] Starting main game loop...\n");
    run_reset();
    host_video_close();
    std::free(cartridge.prg);
    cartridge.prg = nullptr;
    reset_returned();
}
