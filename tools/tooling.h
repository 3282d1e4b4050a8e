// Tester tooling used by the runtime and the host: save states, recorder,
// scripts, screenshots, RAM watch, debug options, graphics overrides.
#pragma once

#include <cstddef>
#include <cstdint>

// Save states.
int savestate_write(const char* path);
int savestate_load(const char* path);

// Debug options.
struct DebugState {
    int32_t mode;  // 0 native, 1 verify, 2 emulated
    const char* rom_path;
    int32_t hooks_enabled;
    int32_t tcp_port;
    const char* screenshot_prefix;
};
extern DebugState debug_state;

int debug_parse_option(const char* option, const char* value);
void debug_init();
void debug_frame_begin(uint64_t frame);
void debug_frame_end(uint64_t frame);
void debug_hook_pre_nmi();
void debug_hook_post_nmi();
void debug_hook_frame_rendered(const uint32_t* framebuffer);
int debug_input_override();
void debug_send_event(const char* text);
int debug_dispatch_miss_hook(uint16_t addr);

// Input recorder.
void recorder_start(const char* path);
void recorder_close();
void recorder_frame(uint64_t frame, uint8_t pad1, int turbo);
void recorder_note_load_state(uint64_t frame, const char* path);
void recorder_set_frame(uint64_t frame);

// Scripts.
int script_load(const char* path);
void script_step(uint64_t frame, uint8_t* ram);
int script_held_buttons();
int script_exit_status();

// Screenshots.
int screenshot_take_request(char* buffer, size_t size);
// Returns 1 when the file was written, 0 when it could not be.
int png_write_screen(const char* path, int width, const uint8_t* rgb_rows, int stride);

// RAM watch log.
void watch_log(const char* name, uint32_t value);

// Graphics overrides.
int chr_override_active();
void chr_capture_address(uint16_t ppu_addr);
void chr_capture_data(uint16_t ppu_addr, uint8_t value);
struct ChrSwitchRecord;
void chr_override_on_chr_load(uint8_t* pattern, int size, void* user, const ChrSwitchRecord* record);
