// SDL side of the host: window, renderer and texture, queued audio, events
// and hotkeys, pads, the OAM debug window, presenting and pacing.
#include "host/video.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/sdl_text.h"
#include "runtime/apu.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/debug.h"
#include "tools/png.h"
#include "tools/recorder.h"
#include "tools/script.h"
#include "tools/state_wait.h"

const char* const QUICKSAVE_PATH = "C:/temp/quicksave.sav";

namespace {

constexpr int OAM_VIEW_SIZE = 256;
constexpr int OAM_WINDOW_SIZE = 512;
constexpr int WATCH_WINDOW_W = 560;
constexpr int WATCH_WINDOW_H = 152;
constexpr uint8_t OAM_HIDDEN_Y = 0xEF;

uint32_t converted_frame[FRAMEBUFFER_PIXELS];
uint32_t oam_view[OAM_VIEW_SIZE * OAM_VIEW_SIZE];

// SDL's own log lines as its default output writes them, the outside text
// they may hold shown as every message shows it.
void sdl_log_line(void*, int, SDL_LogPriority priority, const char* message) {
    static const char* const names[SDL_NUM_LOG_PRIORITIES] = {"", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR",
                                                                "CRITICAL"};
    const char* name = priority > 0 && priority < SDL_NUM_LOG_PRIORITIES ? names[priority] : "";
    std::fprintf(stderr, "%s: %s\n", name, printable(message ? message : "").c_str());
}

// SDL's video drivers that show no window: offscreen, which SDL goes on to
// when no other driver comes up (no display set, or one that cannot be
// reached), and dummy with its evdev variant, which come up only when asked.
bool shows_no_window(const char* driver) {
    if (!driver) return true;
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// libwayland, asked to connect with no display named (no WAYLAND_DISPLAY, or
// an empty one, and no WAYLAND_SOCKET), looks in XDG_RUNTIME_DIR, and writes
// an error line of its own on stderr when that is not an absolute path: the
// connection cannot be made there, and its line would stand before the
// run's own one, naming the wrong cause.
bool wayland_has_nowhere_to_look() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    return !std::getenv("WAYLAND_SOCKET") && !(display && *display) && !(runtime_dir && runtime_dir[0] == '/');
}

// SDL's video subsystem, on the driver SDL itself would choose. Where a
// Wayland connection has nowhere to look, SDL would still try one (with no
// display at all, say): the drivers are then named one at a time in SDL's
// order without Wayland (X, KMS/DRM on a console, then the ones that show
// no window), and the hint is left empty, as when nothing asked.
int init_video(bool driver_asked) {
    if (driver_asked || !wayland_has_nowhere_to_look()) return SDL_InitSubSystem(SDL_INIT_VIDEO);
    int status = -1;
    for (int k = 0, count = SDL_GetNumVideoDrivers(); k < count && status != 0; ++k) {
        const char* name = SDL_GetVideoDriver(k);
        if (!name || SDL_strcasecmp(name, "wayland") == 0) continue;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
        status = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "", SDL_HINT_OVERRIDE);
    // As SDL says it when none of its drivers comes up.
    if (status != 0) SDL_SetError("No available video device");
    return status;
}

// A window run on a driver that shows no window would play unseen until it
// is killed. Unless SDL_VIDEODRIVER asked for that driver, the run ends on
// one line that says what to do instead (false after it). A driver that
// shows its window without X or Wayland (kmsdrm on a console) plays.
bool require_a_shown_window(bool driver_asked) {
    if (driver_asked) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!shows_no_window(driver)) return true;
    const std::string shown_driver = printable(driver ? driver : "none");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = x11 && *x11 ? x11 : wayland && *wayland ? wayland : nullptr;
    if (display)
        std::fprintf(stderr,
                     "SDL_Init: no window can be shown on the display %s (SDL's video driver: %s): check that "
                     "the display can be reached, run under xvfb-run, or use --smoke for a run without a window\n",
                     printable(display).c_str(), shown_driver.c_str());
    else
        std::fprintf(stderr,
                     "SDL_Init: no window can be shown: no display is set (DISPLAY, WAYLAND_DISPLAY; SDL's video "
                     "driver: %s): set a display, run under xvfb-run, or use --smoke for a run without a window\n",
                     shown_driver.c_str());
    return false;
}

// ALSA writes lines of its own on stderr when the device it is asked for
// cannot be opened (with no sound card, a line for each step of its
// configuration that failed), before the run's own line, which says that
// there is no audio and why. They are dropped while SDL opens the device.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Sets ALSA's error handler (null: its own, which writes on stderr) when
// SDL plays through ALSA, which SDL has loaded by then.
void set_alsa_error_handler(AlsaErrorHandler handler) {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(handler);
    dlclose(alsa);
}

// An audio back end that cannot even start counts as a missing device.
void open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "[APU] SDL_OpenAudioDevice: %s (continuing without audio)\n", sdl_error().c_str());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = AUDIO_SAMPLE_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = AUDIO_BUFFER_SAMPLES;
    want.callback = nullptr;
    SDL_AudioSpec have{};
    set_alsa_error_handler(drop_alsa_error);
    host_video.audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    set_alsa_error_handler(nullptr);
    if (host_video.audio_device == 0) {
        std::fprintf(stderr, "[APU] SDL_OpenAudioDevice: %s (continuing without audio)\n", sdl_error().c_str());
        return;
    }
    SDL_PauseAudioDevice(host_video.audio_device, 0);
    std::printf("[APU] Audio device opened: %d Hz, %d ch\n", have.freq, have.channels);
}

// An accelerated renderer, else SDL's software one (the dummy video driver
// has only that), said once a run; null when neither can be made (SDL's
// error then says why the software one could not).
SDL_Renderer* create_renderer(SDL_Window* window, uint32_t accelerated_flags) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, accelerated_flags)) return r;
    const std::string why = sdl_error();
    SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    static bool said = false;
    if (software && !said)
        std::fprintf(stderr, "SDL_CreateRenderer: %s (using SDL's software renderer)\n", why.c_str());
    said = said || software;
    return software;
}

void open_debug_windows() {
    HostVideo& v = host_video;
    v.oam_window = SDL_CreateWindow("OAM Debug", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, OAM_WINDOW_SIZE,
                                    OAM_WINDOW_SIZE, SDL_WINDOW_SHOWN);
    if (!v.oam_window) {
        std::fprintf(stderr, "[Debug] SDL_CreateWindow: %s\n", sdl_error().c_str());
    } else if (!(v.oam_renderer = create_renderer(v.oam_window, SDL_RENDERER_ACCELERATED))) {
        std::fprintf(stderr, "[Debug] SDL_CreateRenderer: %s\n", sdl_error().c_str());
    } else if (!(v.oam_texture = SDL_CreateTexture(v.oam_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, OAM_VIEW_SIZE, OAM_VIEW_SIZE))) {
        std::fprintf(stderr, "[Debug] SDL_CreateTexture: %s\n", sdl_error().c_str());
    } else {
        std::printf("[Debug] OAM window created (256x256 content, 512x512 display)\n");
    }
    v.watch_window = SDL_CreateWindow("RAM Watch", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WATCH_WINDOW_W,
                                      WATCH_WINDOW_H, SDL_WINDOW_SHOWN);
    if (v.watch_window) v.watch_renderer = create_renderer(v.watch_window, SDL_RENDERER_ACCELERATED);
    if (v.watch_window && v.watch_renderer) std::printf("[Debug] Watch window created (%d entries)\n", 0);
}

// Destroys a window with its renderer and texture (those that are there)
// and clears them.
void destroy_window(SDL_Window** window, SDL_Renderer** renderer, SDL_Texture** texture = nullptr) {
    if (texture && *texture) SDL_DestroyTexture(*texture);
    if (*renderer) SDL_DestroyRenderer(*renderer);
    if (*window) SDL_DestroyWindow(*window);
    if (texture) *texture = nullptr;
    *renderer = nullptr;
    *window = nullptr;
}

// A close request: the game's window ends the run; a debug window goes away
// alone (the game plays on and draws into it no more). A request for a
// window that is gone (a second click on a debug window's close button
// arrives after it) does nothing.
void handle_close(uint32_t window_id) {
    HostVideo& v = host_video;
    if (v.window && window_id == SDL_GetWindowID(v.window))
        host_stop_run();
    else if (v.oam_window && window_id == SDL_GetWindowID(v.oam_window))
        destroy_window(&v.oam_window, &v.oam_renderer, &v.oam_texture);
    else if (v.watch_window && window_id == SDL_GetWindowID(v.watch_window))
        destroy_window(&v.watch_window, &v.watch_renderer);
}

void toggle_fullscreen() {
    if (!host_video.window) return;
    const uint32_t flags = SDL_GetWindowFlags(host_video.window);
    const bool full = flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(host_video.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Keys pressed with Alt as a window command, while they stay held: they
// reach no pad (nor the recording) until released.
uint8_t command_keys[SDL_NUM_SCANCODES];

void handle_key(const SDL_KeyboardEvent& key) {
    // A held key acts once: its auto-repeats do nothing.
    if (key.repeat) return;
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            host_stop_run();
        case SDLK_F5:
            input_state.turbo ^= 1;
            break;
        case SDLK_F6:
            if (host_make_temp_dir("SaveState")) state_request_save(QUICKSAVE_PATH);
            break;
        case SDLK_F7:
            host_quick_load();
            break;
        case SDLK_F11:
            toggle_fullscreen();
            break;
        case SDLK_RETURN:
            if (!(key.keysym.mod & KMOD_ALT)) break;
            toggle_fullscreen();
            if (key.keysym.scancode > 0 && key.keysym.scancode < SDL_NUM_SCANCODES)
                command_keys[key.keysym.scancode] = 1;
            break;
        default:
            break;
    }
}

void present_texture(const uint32_t* pixels) {
    SDL_UpdateTexture(host_video.texture, nullptr, pixels, host_video.width * 4);
    SDL_RenderClear(host_video.renderer);
    SDL_RenderCopy(host_video.renderer, host_video.texture, nullptr, nullptr);
    SDL_RenderPresent(host_video.renderer);
}

// The game's window with its renderer and texture, hidden until the game
// starts (a run may still end at once); false after one line naming what
// could not be made.
bool make_window() {
    HostVideo& v = host_video;
    char title[64];
    std::snprintf(title, sizeof title, "Tovrik - %s", game_title());
    const char* failed = nullptr;
    v.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_SCALE * v.width,
                                WINDOW_SCALE * FRAME_HEIGHT, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!v.window) failed = "SDL_CreateWindow";
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!failed && !(v.renderer = create_renderer(v.window, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)))
        failed = "SDL_CreateRenderer";
    if (!failed) {
        SDL_RenderSetLogicalSize(v.renderer, v.width, FRAME_HEIGHT);
        SDL_RenderSetIntegerScale(v.renderer, SDL_TRUE);
        v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, v.width,
                                      FRAME_HEIGHT);
        if (!v.texture) failed = "SDL_CreateTexture";
    }
    if (!failed) return true;
    std::fprintf(stderr, "%s: %s\n", failed, sdl_error().c_str());
    return false;
}

}  // namespace

void host_input_init(const char* program_path) { keybinds_init(program_path); }

void host_light_gun_init() { zapper_startup(); }

bool host_video_start() {
    SDL_LogSetOutputFunction(sdl_log_line, nullptr);
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driver_asked = asked && *asked;
    // A driver that shows no window says its own line.
    const bool up = init_video(driver_asked) == 0;
    const bool shown = up && require_a_shown_window(driver_asked);
    const bool started = shown && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!up || (shown && !started)) std::fprintf(stderr, "SDL_Init: %s\n", sdl_error().c_str());
    if (started && make_window()) return true;
    host_video_close();
    return false;
}

void host_video_open() {
    HostVideo& v = host_video;
    controllers_init();
    open_audio();
    SDL_ShowWindow(v.window);
    std::memset(v.framebuffer, 0, sizeof v.framebuffer);
    palette_init();
    if (light_gun.enabled && zapper_mouse_enabled() && zapper_crosshair_enabled()) SDL_ShowCursor(SDL_DISABLE);
    if (runner_options.debug) open_debug_windows();
}

void host_video_close() {
    HostVideo& v = host_video;
    destroy_window(&v.window, &v.renderer, &v.texture);
    SDL_Quit();
}

void host_video_reset_for_tests() {
    HostVideo& v = host_video;
    destroy_window(&v.oam_window, &v.oam_renderer, &v.oam_texture);
    destroy_window(&v.watch_window, &v.watch_renderer);
    if (v.audio_device) SDL_CloseAudioDevice(v.audio_device);
    v.audio_device = 0;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) controllers_close_all();
    controller_slots = ControllerSlots{};
    std::memset(command_keys, 0, sizeof command_keys);
    host_video_close();
    v.last_tick = 0;
}

void host_poll_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        controllers_handle_event(&event);
        switch (event.type) {
            case SDL_QUIT:
                host_stop_run();
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) handle_close(event.window.windowID);
                break;
            case SDL_KEYDOWN:
                handle_key(event.key);
                break;
            case SDL_KEYUP:
                if (event.key.keysym.scancode > 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
                    command_keys[event.key.keysym.scancode] = 0;
                break;
            default:
                break;
        }
    }
}

void host_update_light_gun() { zapper_update_from_mouse(host_video.window, host_video.renderer, host_video.width); }

void host_read_pads() {
    // The keyboard as the pads see it: a window command's key is up until it
    // is released (a key seen up ends its command, whatever came of its
    // release event).
    uint8_t state[SDL_NUM_SCANCODES];
    int count = 0;
    const uint8_t* keyboard = SDL_GetKeyboardState(&count);
    std::memset(state, 0, sizeof state);
    std::memcpy(state, keyboard, static_cast<size_t>(std::min(count, static_cast<int>(SDL_NUM_SCANCODES))));
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        if (!command_keys[code]) continue;
        if (!state[code]) command_keys[code] = 0;
        state[code] = 0;
    }
    const uint8_t kb1 = keyboard_pad_bits(state, 1);
    const uint8_t gp1 = gamepad_pad_bits(1);
    const uint8_t player = static_cast<uint8_t>(kb1 | gp1);
    recorder_frame(frame_timing.frame_counter, player, input_state.turbo);
    const int override_pad = debug_input_override();
    const int script_pad = script_held_buttons();
    if (override_pad >= 0)
        input_state.pad1 = static_cast<uint8_t>(override_pad);
    else if (script_pad >= 0)
        input_state.pad1 = static_cast<uint8_t>(script_pad);
    else
        input_state.pad1 = player;
    input_state.pad2 = static_cast<uint8_t>(keyboard_pad_bits(state, 2) | gamepad_pad_bits(2));
}

void host_queue_audio() {
    const uint32_t device = host_video.audio_device;
    if (device == 0 || input_state.turbo) return;
    if (SDL_GetQueuedAudioSize(device) > AUDIO_QUEUE_LIMIT) return;
    apu_generate(host_video.samples, SAMPLES_PER_FRAME);
    SDL_QueueAudio(device, host_video.samples, sizeof host_video.samples);
}

void host_debug_oam_window() {
    HostVideo& v = host_video;
    if (!runner_options.debug || !v.oam_texture) return;
    const uint64_t frame = frame_timing.frame_counter;
    if (frame % OAM_WINDOW_EVERY != 0) return;
    ppu_render_oam_view(oam_view);
    SDL_UpdateTexture(v.oam_texture, nullptr, oam_view, OAM_VIEW_SIZE * 4);
    SDL_RenderClear(v.oam_renderer);
    SDL_RenderCopy(v.oam_renderer, v.oam_texture, nullptr, nullptr);
    SDL_RenderPresent(v.oam_renderer);
    int visible = 0;
    for (int k = 0; k < 64; ++k)
        if (ppu_mem.oam[4 * k] < OAM_HIDDEN_Y) visible += 1;
    char title[80];
    std::snprintf(title, sizeof title, "OAM Debug  frame=%llu  visible=%d  sprCHR=$%04X",
                  static_cast<unsigned long long>(frame), visible, (ppu_regs.ctrl & 0x08) ? 0x1000 : 0);
    SDL_SetWindowTitle(v.oam_window, title);
}

bool host_make_temp_dir(const char* tag) {
    for (const char* folder : {"C:", "C:/temp"}) {
        // Something already there is left to the writer, which names it.
        if (mkdir(folder, 0777) == 0 || errno == EEXIST) continue;
        // exFAT refuses a name holding ':' with ENOENT (as it would in a working folder removed), NTFS with
        // windows_names with EINVAL.
        const int error = errno;
        struct stat here;
        const bool refused = folder[2] == 0 && (error == EINVAL || (error == ENOENT && stat(".", &here) == 0 &&
                                                                      here.st_nlink > 0));
        std::fprintf(stderr, "[%s] Cannot make the folder (%s): %s\n", tag,
                     refused ? "The file system refuses the name" : std::strerror(error), folder);
        run_failures += 1;
        return false;
    }
    return true;
}

int host_write_screenshot(const char* path) {
    // The directory first: the writer then looks at the path where the file
    // goes (a name with ".." resolves through it).
    if (std::strncmp(path, "C:/temp/", 8) == 0 && !host_make_temp_dir("Shot")) return 0;
    if (!framebuffer_to_png(path, "Shot")) return 0;
    std::printf("[Shot] %s\n", printable(path).c_str());
    return 1;
}

void host_screenshot() {
    char path[256];
    // The script asked for them: a screenshot that was not written fails its step.
    while (screenshot_take_request(path, sizeof path))
        if (!host_write_screenshot(path)) script_note_failure();
}

void host_draw_crosshair() { zapper_draw_crosshair(host_video.framebuffer, host_video.width); }

void host_present() {
    HostVideo& v = host_video;
    if (!v.texture || !v.renderer) return;
    if (palette_is_identity()) {
        present_texture(v.framebuffer);
    } else {
        palette_convert_frame(v.framebuffer, converted_frame, v.width, FRAME_HEIGHT);
        present_texture(converted_frame);
    }
}

uint32_t host_pace_wait(uint32_t last_tick, uint32_t now) {
    if (last_tick == 0) return PACE_MS;
    if (now - last_tick <= PACE_MS - 1) return last_tick + PACE_MS - now;
    return 0;
}

void host_pace() {
    HostVideo& v = host_video;
    const uint32_t wait = host_pace_wait(v.last_tick, SDL_GetTicks());
    if (wait) SDL_Delay(wait);
    v.last_tick = SDL_GetTicks();
}

void host_present_frame(const uint32_t* frame) {
    HostVideo& v = host_video;
    if (!v.texture || !v.renderer || !frame) return;
    std::memcpy(v.framebuffer, frame, static_cast<size_t>(v.width) * FRAME_HEIGHT * 4);
    present_texture(v.framebuffer);
}
