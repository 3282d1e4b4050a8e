// SDL side of the host. The window, audio and input devices are not part of
// this build yet: only the headless smoke run is available.
#include <cstdio>
#include <cstdlib>

#include "host/video.h"

void host_input_init(const char*) {}
void host_light_gun_init() {}

void host_video_open() {
    std::fprintf(stderr, "[Runner] The window is not available in this build; run with --smoke <frames>\n");
    std::exit(1);
}

void host_video_close() {}
void host_poll_events() {}
void host_update_light_gun() {}
void host_read_pads() {}
void host_queue_audio() {}
void host_debug_oam_window() {}
void host_draw_crosshair() {}
void host_present() {}
void host_pace() {}
