// Debug options, the RAM snapshot and its diff.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/held_lines.h"

// Debug options. The TCP server and the outside emulator of the verify and
// emulated modes are not part of this build: their operations are empty.
constexpr int32_t DEBUG_DEFAULT_PORT = 5370;
struct DebugState {
    int32_t mode;  // 0 native, 1 verify, 2 emulated
    int32_t tcp_port;
    int32_t port_from_command_line;
    int32_t hooks_enabled;
    const char* rom_path;
};
extern DebugState debug_state;

// "--tcp-port" (with its value), "--verify" or "--emulated"; 1 when it took
// the option. Its line (a port refused, a mode this build lacks) is held in
// *held when held is given, else written.
int debug_parse_option(const char* option, const char* value, HeldLines* held = nullptr);
void debug_init();
// Reads "debug.ini" in the working directory; 1 when it could be opened.
int debug_ini_load();
// The "debug.ini" reader on text already in memory.
int debug_ini_parse(const char* text, size_t size);
void verify_fallback();
void debug_frame_begin(uint64_t frame);
void debug_frame_end(uint64_t frame);
void debug_server_start(int32_t port);
void debug_hook_pre_nmi();
void debug_hook_post_nmi();
void debug_hook_poll();
void debug_hook_frame_rendered(const uint32_t* framebuffer);
int debug_input_override();
void debug_send_event(const char* text);
int debug_dispatch_miss_hook(uint16_t addr);
void debug_send_reply(const char* format, int number, const char* text);
int debug_handle_command(const char* name, int id);

struct DebugStatus {
    uint8_t title_mode, game_state, title_state, bank_request, scroll_request, slow_timer;
    uint8_t first_object, sound_request0, sound_request5, nmi_done, sprite0_y, sprite1_y;
    uint8_t ram_c8, stack_108, stack_109, bank;
};
void debug_status_summary(DebugStatus* out);

struct DebugSnapshot {
    uint8_t a, x, y, s, reserved, n, v, d, i, z, c;
    uint8_t ram[2048];
    uint8_t cartridge_ram[8192];
    uint8_t pattern[8192];
    uint8_t oam[256];
    uint8_t palette[32];
    uint8_t name_tables[4096];
    uint8_t ctrl, mask, status, scroll_x, scroll_y;
    int32_t bank;
    uint64_t frame;
};
struct DebugDiffEntry {
    uint16_t address;
    uint8_t before;
    uint8_t after;
    const char* region;  // "ram", "sram", "oam", "pal" or "nt"
};
void debug_snapshot_take(DebugSnapshot* snapshot);
void debug_snapshot_restore(const DebugSnapshot* snapshot);
// Counts every differing byte; fills at most capacity entries.
int debug_snapshot_diff(const DebugSnapshot* first, const DebugSnapshot* second, DebugDiffEntry* entries,
                        int capacity);
// Test support: back to the start-up values.
void debug_reset_for_tests();
