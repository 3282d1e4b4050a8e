// Picture processor: registers, memories, renderer bookkeeping.
#pragma once

#include <cstdint>
#include <cstdio>

struct PpuRegisters {
    uint8_t ctrl;
    uint8_t mask;
    uint8_t status;
    uint8_t oam_addr;
    uint8_t scroll_x, scroll_y;
    uint16_t vram_addr;
    uint8_t split_scroll_x, split_scroll_y, split_ctrl;
    int32_t status_polls;
    int32_t split_seen;
    uint16_t t, v;
    uint8_t fine_x;
    uint8_t write_toggle;
    int32_t second_scroll_write;
    uint8_t read_buffer;
};

struct PpuMemory {
    uint8_t name_tables[4096];
    uint8_t palette[32];
    uint8_t oam[256];
    int32_t chr_is_rom;
    uint8_t pattern[8192];
};

struct ScrollSnapshot {
    uint64_t frame;
    uint16_t t;
    uint8_t scroll_y;
    uint8_t scroll_x;
};

struct ScrollWrite {
    uint64_t frame;
    uint8_t value;
    uint8_t toggle;
};

struct PpuFrameState {
    int32_t sprite0_hit_line;  // initial 240
    int32_t sprite0_method;    // initial 1 (poll rule)
    int32_t split_line;        // initial 240
    int32_t split_hold;
    ScrollSnapshot render_start;
    ScrollSnapshot frame_end;
    ScrollWrite scroll_writes[64];
    int32_t scroll_write_count;
    int32_t scroll_write_index;
    int32_t frame_marks[8];
    uint64_t frame_marks_frame;
    int32_t frame_marks_count;
};

constexpr uint32_t PPU_TRACE_LIMIT = 50000;

// Lines in one picture.
constexpr int FRAME_HEIGHT = 240;

struct PpuTrace {
    FILE* file;
    uint32_t rows;
    int32_t port_2006_lines;
    int32_t chr_trap_done;
    int32_t failure_reported;  // a failed write of the file was reported
};

struct WideScreen {
    int32_t enabled;
    int32_t margin_left, margin_right;
    int32_t requested_left, requested_right;  // initial -1
    uint8_t x_adjust;
    uint8_t x_adjust_base;
    int16_t x_adjust_offset;
    int16_t sprite_x_capture[64];
    int16_t sprite_x[64];
};

extern PpuRegisters ppu_regs;
extern PpuMemory ppu_mem;
extern PpuFrameState ppu_frame;
extern PpuTrace ppu_trace;
extern WideScreen wide_screen;

// Opens "C:/temp/ppu_trace.csv" (truncating) and writes its header; silent
// when the directory is missing. Called by runtime_init.
void ppu_trace_open();

void ppu_write_register(uint16_t reg, uint8_t value);
uint8_t ppu_read_register(uint16_t reg);

void ppu_get_write_toggle(uint8_t* out1, uint8_t* out2);
void ppu_set_write_toggle(uint8_t toggle);
void ppu_scroll_from_t();
void ppu_scroll_from_v();
void ppu_snapshot_render_start();

uint8_t ppu_get_read_buffer();
void ppu_set_read_buffer(uint8_t value);
uint16_t ppu_get_vram_addr();
void ppu_set_vram_addr(uint16_t addr);
uint16_t ppu_get_t();
uint8_t ppu_get_fine_x();
int32_t ppu_get_second_scroll_write();
void ppu_get_render_start_snapshot(uint8_t* scroll_x, uint8_t* scroll_y, uint16_t* t,
                                   uint64_t* frame);
void ppu_get_frame_end_snapshot(uint8_t* scroll_x, uint8_t* scroll_y, uint16_t* t,
                                uint64_t* frame);
// Nine values: t, fine_x, second_scroll_write, then t, scroll_x, scroll_y of
// the frame-end snapshot and of the render-start snapshot (null outputs skipped).
void ppu_get_scroll_state(uint16_t* t, uint8_t* fine_x, int32_t* second_scroll_write,
                          uint16_t* end_t, uint8_t* end_scroll_x, uint8_t* end_scroll_y,
                          uint16_t* start_t, uint8_t* start_scroll_x, uint8_t* start_scroll_y);
void ppu_set_scroll_state(uint16_t t, uint8_t fine_x, int32_t second_scroll_write, uint16_t end_t,
                          uint8_t end_scroll_x, uint8_t end_scroll_y, uint16_t start_t,
                          uint8_t start_scroll_x, uint8_t start_scroll_y);
void ppu_scroll_ring_stats(int32_t* count, int32_t* index);
const ScrollWrite* ppu_scroll_ring();
int ppu_frame_mark_add(int32_t value);
int ppu_frame_marks_get(int32_t* out, uint64_t* frame);
void frame_timing_get(uint32_t* cycles, int32_t* depth);
void frame_timing_set(uint32_t cycles, int32_t depth);

// Renderer.
void ppu_render_frame(uint32_t* framebuffer);
// The same for a frame whose pixels nobody looks at (a headless frame that is
// not hashed): everything the game can observe happens exactly as in
// ppu_render_frame (split, scanline counter and interrupts, the sprite-0
// hit), but only the lines of sprite 0 are drawn. What the picture is drawn
// from is kept, so that a later frame that shows it (rendering switched off
// keeps the last picture) draws it exactly.
void ppu_render_frame_unseen(uint32_t* framebuffer);
// Test support: drops a kept picture.
void ppu_render_forget_deferred();
int ppu_sprite0_hit_line();
void ppu_render_oam_view(uint32_t* out256x256);

// Test support: all picture-processor state (including WideScreen) back to
// process start; an open trace file is closed.
void ppu_reset_for_tests();
