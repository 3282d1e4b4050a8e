// The SDL side of the host: window, renderer, audio device, input devices.
// Nothing here runs in a smoke run.
#pragma once

void host_input_init(const char* program_path);  // "keybinds.ini" beside the program
void host_light_gun_init();
void host_video_open();   // SDL, audio device, window, renderer, texture, debug windows
void host_video_close();  // teardown should the game's reset routine return

// Frame-callback steps that talk to SDL.
void host_poll_events();
void host_update_light_gun();
void host_read_pads();
void host_queue_audio();
void host_debug_oam_window();
void host_draw_crosshair();
void host_present();  // returns without presenting in turbo frames not shown
void host_pace();
