// The SDL side of the host: window, renderer, audio device, input devices.
// Nothing here runs in a smoke run.
#pragma once

#include <cstdint>

constexpr int AUDIO_SAMPLE_RATE = 44100;
constexpr int AUDIO_BUFFER_SAMPLES = 512;
// Audio is generated only while the device's queue holds at most this many bytes.
constexpr uint32_t AUDIO_QUEUE_LIMIT = 8819;
constexpr uint32_t PACE_MS = 16;
constexpr uint64_t TURBO_PRESENT_EVERY = 16;
constexpr uint64_t OAM_WINDOW_EVERY = 6;
constexpr int WINDOW_SCALE = 3;
extern const char* const QUICKSAVE_PATH;  // "C:/temp/quicksave.sav"

void host_input_init(const char* program_path);  // "keybinds.ini" beside the program
void host_light_gun_init();
// SDL's video, up on a driver that shows a window (unless SDL_VIDEODRIVER
// asked for one that does not), and the game's window, renderer and
// texture, the window hidden: false after one line on stderr, with SDL quit,
// when any of them cannot be made or no window can be shown. The one start
// of SDL's video; nothing is written.
bool host_video_start();
// Once host_video_start has passed: pads, the audio device (without one the
// run goes on silent), the window shown, the debug windows. Ends no run.
void host_video_open();
void host_video_close();  // teardown should the game's reset routine return

// Frame-callback steps that talk to SDL.
void host_poll_events();
void host_update_light_gun();
void host_read_pads();
void host_queue_audio();
void host_debug_oam_window();
void host_screenshot();  // serves a pending screenshot request
void host_draw_crosshair();
void host_present();
void host_pace();
// How long host_pace sleeps when the last paced frame ended at last_tick
// (0: none yet) and the clock reads now: a full frame for the first one, the
// rest of the 16 ms otherwise, nothing for a frame that already took them.
uint32_t host_pace_wait(uint32_t last_tick, uint32_t now);

// Makes the relative directory "C:/temp" (and "C:") when missing; false
// after "[tag] Cannot make the folder (<cause>): <folder>" on stderr, the
// first that cannot be made, and a failure of the run counted. The cause is
// "The file system refuses the name" where "C:" is refused for its ':'.
bool host_make_temp_dir(const char* tag);
// Writes the framebuffer as a PNG; "[Shot] %s" on success, an error on
// stderr when the file could not be written. Returns 1 on success.
int host_write_screenshot(const char* path);

// Test support: destroys every SDL object, closes the audio device and the
// controllers, quits SDL and clears the objects in HostVideo.
void host_video_reset_for_tests();
