// Host shell: launcher, runner, frame callback and their records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/run_end.h"
#include "runtime/ppu.h"
#include "tools/held_lines.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct Cartridge {
    uint8_t* prg;
    int prg_banks;
    uint8_t* chr;
    int chr_banks;
    int mapper;
    int vertical_mirroring;
};

struct RunnerOptions {
    const char* script_path;
    const char* record_path;
    const char* loadstate_path;
    int debug;
    // The values "--record" and "--smoke-output" were given before their
    // last one, in order: each is checked as the last one is, before any
    // file is made, and none is written.
    std::vector<const char*> earlier_record_paths;
    std::vector<const char*> earlier_smoke_outputs;
};

constexpr int SMOKE_MAX_HASHES = 10000;
// The largest "--smoke" frame count and "--smoke-interval".
constexpr int SMOKE_COUNT_MAX = 2147483647;

struct SmokeState {
    int frames;
    int interval;
    const char* output;
    uint64_t hash_frames[SMOKE_MAX_HASHES];
    uint32_t hashes[SMOKE_MAX_HASHES];
    int count;
    int dropped;           // hashes due after the first SMOKE_MAX_HASHES
    uint64_t start_frame;  // the run ends `frames` frames after it (a loaded state's frame)
};

constexpr int FRAMEBUFFER_PIXELS = 512 * FRAME_HEIGHT;  // room for the wide-screen frame
constexpr int SAMPLES_PER_FRAME = 735;

struct HostVideo {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    uint32_t framebuffer[FRAMEBUFFER_PIXELS];
    int width;
    uint32_t audio_device;
    int16_t samples[SAMPLES_PER_FRAME];
    SDL_Window* oam_window;
    SDL_Renderer* oam_renderer;
    SDL_Texture* oam_texture;
    SDL_Window* watch_window;
    SDL_Renderer* watch_renderer;
    uint32_t last_tick;
};

extern Cartridge cartridge;
extern RunnerOptions runner_options;
extern SmokeState smoke_state;
// A headless smoke run ("--smoke").
inline bool smoke_active() { return smoke_state.frames != 0; }
extern HostVideo host_video;

// The program's start, in one pass: the image, the options and every file
// the run keeps are known, and stdout and stderr checked against those files,
// before the first line is written (see launcher.cpp); then the runner.
int launcher_main(int argc, char** argv);
// The endings at once that the start decides after its checks, each
// before any file is written: loads the image (entry 1 of the argument
// vector), reads and checks a state to load (a bad one ends a smoke run),
// starts SDL's video and makes the game's window for a window run (no window
// that can be shown or made ends it), then makes the recording, the run's
// first write. 0 after the line of the ending, else 1.
int runner_begin(int argc, char** argv);
// The rest of the run, once runner_begin has passed: sets up and starts the
// game.
int runner_main(int argc, char** argv);
// The runner's option parsing, from entry 2 of its argument vector on; 0
// when an option's value is refused or missing, else 1. Every entry is read,
// also past a refused value, so that every file the options name is known.
// An unknown option, or a word no option takes, is named on stderr and
// ignored. The lines go out up to the refusal, which ends them: held in
// *held, in order, when held is given, else written.
int runner_parse_options(int argc, char** argv, HeldLines* held = nullptr);
// Takes note of every file the run keeps, once the options are read: the
// image (null for none), rom.cfg, keybinds.ini beside the program, the quick
// save and the files of the options. Nothing is written.
void runner_keep_files(const char* program, const char* image);
// Reads an iNES image from f into `cartridge` (path names it in messages);
// prints the problem and returns 1 when the image cannot be used, else 0.
int runner_read_image(FILE* f, const char* path);
uint32_t expected_rom_crc();
int rom_check_crc(uint32_t expected);
void rom_cfg_name(char* buffer);
const char* game_title();
const uint8_t* cartridge_prg_bank(int bank);

// "--loadstate": the file is read and checked now (0 after its message,
// counted as a failure of the run) and loaded in the first frame callback in
// which the game stands where the state was saved, waiting in its main loop.
int loadstate_at_main_loop(const char* path);
// F7, at its key event: the quick save is queued for a load at the next
// main-loop wait, in the order of the keys and before the frame's script
// lines (see state_request_load).
void host_quick_load();

uint32_t* host_framebuffer();
void host_present_frame(const uint32_t* frame);
