// In-process runs of the frame callback on SDL's dummy video driver: the
// driver environment, the window opened with NMI and rendering on, key and
// window events pushed into it, and one frame at a time.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "host/video.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "tests/support/support.h"

namespace hosttest {

// Headless: the dummy video driver with the software renderer, no sound card.
inline void use_dummy_drivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline void unset_dummy_drivers() {
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_AUDIODRIVER"}) unsetenv(name);
}

// Opens the window and the audio device, then switches NMI and rendering on;
// what the opening printed.
inline std::string open_window() {
    testsupport::capture_stdout();
    EXPECT_TRUE(host_video_start());
    host_video_open();
    std::string out = testsupport::captured_stdout();
    bus_write(0x2001, 0x1E);
    bus_write(0x2000, 0x80);
    return out;
}

// One frame: the cycle budget passes and raises the vertical blank.
inline void frame() { cpu_add_cycles(static_cast<int>(FRAME_BUDGET_CYCLES) + 1); }

// A key pressed (or released) in the main window; repeat marks an auto-repeat.
inline void push_key(SDL_Keycode key, uint16_t mod = KMOD_NONE, uint8_t repeat = 0, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(host_video.window);
    SDL_PushEvent(&e);
}

// A window event, such as SDL_WINDOWEVENT_CLOSE, of the window with the id
// (the main window's by default).
inline void push_window_event(uint8_t event, uint32_t window_id = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = window_id ? window_id : SDL_GetWindowID(host_video.window);
    SDL_PushEvent(&e);
}

inline void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace hosttest
