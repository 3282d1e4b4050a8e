// Tester tooling used by the runtime and the host: save states, recorder,
// scripts, screenshots, RAM watch, debug options, graphics overrides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Save states: a 5-byte header ("KVTX", version 1) and a 14,696-byte record.
constexpr char SAVESTATE_MAGIC[5] = "KVTX";
constexpr size_t SAVESTATE_HEADER_BYTES = 5;
constexpr size_t SAVESTATE_RECORD_BYTES = 14696;
constexpr size_t SAVESTATE_FILE_BYTES = SAVESTATE_HEADER_BYTES + SAVESTATE_RECORD_BYTES;
// 1 when the file was written and has replaced the path, 0 otherwise.
int savestate_write(const char* path);
// 1 when the state was loaded; 0 with nothing live changed otherwise.
int savestate_load(const char* path);
// The loader on file bytes already in memory; name is used in messages.
int savestate_load_bytes(const uint8_t* data, size_t size, const char* name);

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

// PNG writer: 8-bit RGB, one IDAT of stored deflate blocks. The writers
// return 1 when the file was written, 0 otherwise (nothing is left behind).
constexpr int PNG_MAX_PIXELS = 512 * 240;
// A newly allocated zlib stream of stored blocks (free() it), or null.
uint8_t* zlib_store(const uint8_t* data, size_t length, size_t* out_length);
int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length);
int png_write_ihdr(FILE* file, const uint8_t* ihdr);
int png_write_iend(FILE* file);
int png_write_rgb(const char* path, int width, int height, const uint8_t* rgb_rows, int stride);
int png_write_screen(const char* path, int width, const uint8_t* rgb_rows, int stride);
// Pixels are 32-bit alpha, red, green, blue from the top byte down.
int argb_to_png(const char* path, const uint32_t* pixels, int width, int height);
int framebuffer_to_png(const char* path);

// RAM watch log.
void watch_log(const char* name, uint32_t value);
// Test support: forgets every name seen.
void watch_log_reset_for_tests();

// Graphics overrides.
int chr_override_active();
void chr_capture_address(uint16_t ppu_addr);
void chr_capture_data(uint16_t ppu_addr, uint8_t value);
struct ChrSwitchRecord;
void chr_override_on_chr_load(uint8_t* pattern, int size, void* user, const ChrSwitchRecord* record);
