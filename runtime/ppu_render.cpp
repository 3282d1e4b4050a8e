// Whole-frame renderer: background with the sprite-0 split and the mapper's
// per-line interrupt, sprites, the sprite-0 hit, and the OAM debug picture.
// One pass per frame from the registers and memories as the NMI left them;
// nothing is allocated.
#include <algorithm>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"

namespace {

constexpr int SCREEN_WIDTH = 256;
constexpr int SCREEN_LINES = 240;
// The host framebuffer holds at most 512 x 240 pixels, so each side margin
// is limited to half of the spare 256 columns.
constexpr int MARGIN_LIMIT = 128;
constexpr int SPLIT_HOLD_FRAMES = 6;

// Columns drawn left of 0 and right of 255, and the framebuffer row width.
struct Extents {
    int margin_left;
    int width;
    int left;
    int right;
};

int clamp_margin(int margin) { return std::clamp(margin, 0, MARGIN_LIMIT); }

Extents frame_extents() {
    Extents e{};
    const int margin_left = clamp_margin(wide_screen.margin_left);
    const int margin_right = clamp_margin(wide_screen.margin_right);
    e.margin_left = margin_left;
    e.width = SCREEN_WIDTH + margin_left + margin_right;
    e.left = margin_left;
    if (wide_screen.requested_left >= 0 && wide_screen.requested_left <= margin_left)
        e.left = wide_screen.requested_left;
    e.right = margin_right;
    if (wide_screen.requested_right >= 0 && wide_screen.requested_right <= margin_right)
        e.right = wide_screen.requested_right;
    return e;
}

// Name-table base of a background fetch for mirroring mode, table row
// select (horizontal mirroring) and the absolute column X (vertical).
int table_base(int mode, int table_y, int x) {
    switch (mode) {
    case 0: return 0;
    case 1: return 0x400;
    case 3: return table_y * 0x400;
    default: return ((x >> 8) & 1) * 0x400;
    }
}

int sprite_column(int n) {
    if (wide_screen.enabled) return wide_screen.sprite_x[n];
    return ppu_mem.oam[4 * n + 3];
}

// Pattern row of one sprite row, following size, flip and table rules.
struct SpriteShape {
    int height;
    int base;
    int top_tile;
};

SpriteShape sprite_shape(uint8_t ctrl, uint8_t tile) {
    if (ctrl & 0x20) return SpriteShape{16, (tile & 1) * 0x1000, tile & 0xFE};
    return SpriteShape{8, (ctrl & 0x08) ? 0x1000 : 0, tile};
}

void sprite_row_bytes(const SpriteShape& shape, uint8_t attr, int r, uint8_t* lo, uint8_t* hi) {
    int row = (attr & 0x80) ? shape.height - 1 - r : r;
    int tile = shape.top_tile;
    if (row >= 8) {
        tile += 1;
        row -= 8;
    }
    const int addr = (shape.base + tile * 16 + row) & 0x1FFF;
    *lo = ppu_mem.pattern[addr];
    *hi = ppu_mem.pattern[(addr + 8) & 0x1FFF];
}

int sprite_pixel(uint8_t lo, uint8_t hi, uint8_t attr, int k) {
    const int bit = (attr & 0x40) ? k : 7 - k;
    return ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
}

// Background pixel value (0-3) at a position given the way the hit-line
// search sees it: line position e (0-479) and absolute column X.
int background_value(int mode, int pattern_base, int e, int x) {
    const int row = (e % 240) / 8;
    const int fine_y = e % 8;
    const int table_y = e >= 240 ? 1 : 0;
    const int base = table_base(mode, table_y, x);
    const uint8_t tile = ppu_mem.name_tables[(base + row * 32 + ((x >> 3) & 31)) & 0xFFF];
    const int addr = (tile * 16 + pattern_base + fine_y) & 0x1FFF;
    const int bit = 7 - (x & 7);
    const uint8_t lo = ppu_mem.pattern[addr];
    const uint8_t hi = ppu_mem.pattern[(addr + 8) & 0x1FFF];
    return ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
}

void load_colours(uint32_t* colours, int first) {
    for (int i = 0; i < 16; ++i) colours[i] = palette_colour(ppu_mem.palette[first + i]);
}

// The mapper's scanline counter asked for an interrupt: push an interrupt
// frame and run the game's IRQ routine, which may move the scroll.
void run_line_interrupt() {
    cpu.ram[0x100 + cpu.s] = 0x00;
    cpu.s = static_cast<uint8_t>(cpu.s - 1);
    cpu.ram[0x100 + cpu.s] = 0x00;
    cpu.s = static_cast<uint8_t>(cpu.s - 1);
    cpu.ram[0x100 + cpu.s] = cpu_compose_p();
    cpu.s = static_cast<uint8_t>(cpu.s - 1);
    const uint16_t before = ppu_regs.vram_addr;
    irq_entry();
    if (ppu_regs.vram_addr != before) ppu_scroll_from_v();
}

void render_background(uint32_t* framebuffer, const Extents& ext, uint32_t backdrop) {
    ppu_set_vram_addr(ppu_get_t() & 0x3FFF);
    if (ppu_get_second_scroll_write()) ppu_scroll_from_t();
    ppu_snapshot_render_start();

    // Sprite-0 split: the scroll latched by the status poll rule is used
    // above a line derived from sprite 0, and kept for a few frames after
    // the game last polled for it.
    const int y0 = ppu_mem.oam[0];
    bool split = false;
    if (ppu_regs.split_seen) {
        ppu_frame.split_hold = SPLIT_HOLD_FRAMES;
        ppu_frame.split_line = std::min((y0 + 15) & ~7, SCREEN_LINES);
        split = y0 <= 224;
    } else if (ppu_frame.split_hold >= 1) {
        ppu_frame.split_hold -= 1;
        split = ppu_frame.split_line < SCREEN_LINES;
    }
    const int split_line = ppu_frame.split_line;

    const int mode = mapper_mirroring();
    uint32_t colours[16];
    load_colours(colours, 0);

    int counter = -1;
    int raw_fine = 0, raw_coarse = 0, raw_table = 0;
    bool raw = false;
    bool prev_region = false;
    int prev_sy = 0, prev_ysel = 0;

    for (int y = 0; y < SCREEN_LINES; ++y) {
        if (mapper_clock_scanline()) {
            run_line_interrupt();
            load_colours(colours, 0);
        }

        const bool region = split && y < split_line;
        const int sx = region ? ppu_regs.split_scroll_x : ppu_regs.scroll_x;
        const int sy = region ? ppu_regs.split_scroll_y : ppu_regs.scroll_y;
        const uint8_t ctl = region ? ppu_regs.split_ctrl : ppu_regs.ctrl;
        const int ysel = (ctl >> 1) & 1;
        const int xsel = ctl & 1;
        const int pattern_base = (ctl & 0x10) ? 0x1000 : 0;

        const bool scroll_changed = y == 0 || sy != prev_sy || ysel != prev_ysel;
        if (scroll_changed || region != prev_region) {
            raw = sy >= 240;
            if (raw) {
                raw_fine = sy & 7;
                raw_coarse = sy >> 3;
                raw_table = ysel;
            }
            if (scroll_changed) counter = sy + 240 * ysel;
        }
        prev_region = region;
        prev_sy = sy;
        prev_ysel = ysel;

        int row, fine_y, table_y;
        if (raw) {
            row = raw_coarse;
            fine_y = raw_fine;
            table_y = raw_table;
        } else {
            const int e = counter >= 480 ? counter - 480 : counter;
            row = (e % 240) / 8;
            fine_y = e % 8;
            table_y = e >= 240 ? 1 : 0;
        }

        // One tile at a time: name-table, attribute and pattern bytes are
        // fetched once per 8-pixel span.
        uint32_t* out = framebuffer + ext.margin_left + y * ext.width;
        const int x_origin = xsel * 256 + sx;
        const int x_end = 255 + ext.right;
        const int attr_row = 0x3C0 + (row / 4) * 8;
        const int attr_shift_row = row & 2;
        for (int x = -ext.left; x <= x_end;) {
            const int big_x = x_origin + x;
            const int column = (big_x >> 3) & 31;
            const int base = table_base(mode, table_y, big_x);
            const uint8_t tile = ppu_mem.name_tables[(base + row * 32 + column) & 0xFFF];
            const int addr = (tile * 16 + pattern_base + fine_y) & 0x1FFF;
            const uint8_t lo = ppu_mem.pattern[addr];
            const uint8_t hi = ppu_mem.pattern[(addr + 8) & 0x1FFF];
            const uint8_t attr_byte = ppu_mem.name_tables[(base + attr_row + column / 4) & 0xFFF];
            const int attribute =
                (attr_byte >> ((attr_shift_row + ((big_x >> 4) & 1)) * 2)) & 3;
            // Value 0 shows palette entry 0 whatever the attribute.
            const uint32_t quad[4] = {colours[0], colours[attribute * 4 + 1],
                                      colours[attribute * 4 + 2], colours[attribute * 4 + 3]};
            const int first_bit = 7 - (big_x & 7);
            const int span = std::min(first_bit + 1, x_end - x + 1);
            for (int i = 0; i < span; ++i) {
                const int bit = first_bit - i;
                out[x + i] = quad[((lo >> bit) & 1) | (((hi >> bit) & 1) << 1)];
            }
            x += span;
        }
        if (!(ppu_regs.mask & 0x02)) std::fill(out, out + 8, backdrop);

        if (raw) {
            raw_fine += 1;
            if (raw_fine > 7) {
                raw_fine = 0;
                if (raw_coarse == 29) {
                    raw_coarse = 0;
                    raw_table ^= 1;
                } else {
                    raw_coarse = (raw_coarse + 1) & 31;
                }
            }
        } else {
            counter += 1;
        }
    }
}

void render_sprites(uint32_t* framebuffer, const Extents& ext, uint32_t backdrop, uint8_t mask) {
    uint32_t colours[16];
    load_colours(colours, 16);
    const uint8_t ctrl = ppu_regs.ctrl;
    const bool left_sprites = (mask & 0x04) != 0;
    const bool hit_enabled = (mask & 0x18) == 0x18;
    const bool hit_left = (mask & 0x06) == 0x06;
    const int col_min = -ext.left;
    const int col_max = 255 + ext.right;

    for (int n = 63; n >= 0; --n) {
        const int y = ppu_mem.oam[4 * n];
        if (y > 238) continue;
        const uint8_t tile = ppu_mem.oam[4 * n + 1];
        const uint8_t attr = ppu_mem.oam[4 * n + 2];
        const int x0 = sprite_column(n);
        const SpriteShape shape = sprite_shape(ctrl, tile);
        const uint32_t* sprite_colours = colours + (attr & 3) * 4;
        const bool behind = (attr & 0x20) != 0;

        for (int r = 0; r < shape.height; ++r) {
            const int line = y + 1 + r;
            if (line > 239) break;
            uint8_t lo, hi;
            sprite_row_bytes(shape, attr, r, &lo, &hi);
            if ((lo | hi) == 0) continue;
            uint32_t* out = framebuffer + ext.margin_left + line * ext.width;
            for (int k = 0; k < 8; ++k) {
                const int value = sprite_pixel(lo, hi, attr, k);
                if (value == 0) continue;
                const int col = x0 + k;
                if (col < col_min || col > col_max) continue;
                if (col < 8 && !left_sprites) continue;
                uint32_t& pixel = out[col];
                const uint32_t colour = sprite_colours[value];
                if (n == 0 && hit_enabled && col >= 0 && col <= 254 && (col >= 8 || hit_left)) {
                    if (pixel == backdrop) {
                        pixel = colour;
                    } else {
                        ppu_regs.status |= 0x40;
                        if (!behind) pixel = colour;
                    }
                    continue;
                }
                if (!behind || pixel == backdrop) pixel = colour;
            }
        }
    }
}

}  // namespace

void ppu_render_frame(uint32_t* framebuffer) {
    if (framebuffer == nullptr) return;
    const uint8_t mask = ppu_regs.mask;
    if ((mask & 0x18) == 0) return;

    const uint32_t backdrop = palette_colour(ppu_mem.palette[0]);
    const Extents ext = frame_extents();
    if (ext.width == SCREEN_WIDTH) {
        std::fill(framebuffer, framebuffer + SCREEN_WIDTH * SCREEN_LINES, backdrop);
    } else {
        std::fill(framebuffer, framebuffer + ext.width * SCREEN_LINES, 0xFF000000u);
        for (int y = 0; y < SCREEN_LINES; ++y) {
            uint32_t* out = framebuffer + ext.margin_left + y * ext.width;
            std::fill(out - ext.left, out + 256 + ext.right, backdrop);
        }
    }

    if (mask & 0x08) render_background(framebuffer, ext, backdrop);

    // An interrupt routine may have changed the mask during the lines.
    const uint8_t sprite_mask = ppu_regs.mask;
    if (sprite_mask & 0x10) render_sprites(framebuffer, ext, backdrop, sprite_mask);
}

int ppu_sprite0_hit_line() {
    const uint8_t mask = ppu_regs.mask;
    const int y = ppu_mem.oam[0];
    if ((mask & 0x18) != 0x18 || y > 238) return SCREEN_LINES;

    const uint8_t ctrl = ppu_regs.ctrl;
    const uint8_t attr = ppu_mem.oam[2];
    const int x0 = sprite_column(0);
    const SpriteShape shape = sprite_shape(ctrl, ppu_mem.oam[1]);
    const bool hit_left = (mask & 0x06) == 0x06;
    const int mode = mapper_mirroring();
    const int pattern_base = (ctrl & 0x10) ? 0x1000 : 0;

    for (int r = 0; r < shape.height; ++r) {
        const int line = y + 1 + r;
        if (line > 239) break;
        uint8_t lo, hi;
        sprite_row_bytes(shape, attr, r, &lo, &hi);
        int e = ppu_regs.scroll_y + 240 * ((ctrl >> 1) & 1) + line;
        if (e > 479) e -= 480;
        for (int k = 0; k < 8; ++k) {
            const int col = x0 + k;
            if (col > 254) continue;
            if (sprite_pixel(lo, hi, attr, k) == 0) continue;
            if (col <= 7 && !hit_left) continue;
            const int big_x = ppu_regs.scroll_x + 256 * (ctrl & 1) + col;
            if (background_value(mode, pattern_base, e, big_x) != 0) return line;
        }
    }
    return SCREEN_LINES;
}

void ppu_render_oam_view(uint32_t* out) {
    if (out == nullptr) return;
    constexpr int SIZE = 256;
    constexpr int CELL = 32;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            out[y * SIZE + x] = (x % CELL == 0 || y % CELL == 0) ? 0xFF282828u : 0xFF101010u;
        }
    }

    static const uint32_t FRAME_BY_PALETTE[4] = {0xFFFFFFFFu, 0xFF00FFFFu, 0xFF00FF00u,
                                                 0xFFFF00FFu};
    const int base = (ppu_regs.ctrl & 0x08) ? 0x1000 : 0;
    for (int n = 0; n < 64; ++n) {
        const uint8_t y = ppu_mem.oam[4 * n];
        const uint8_t tile = ppu_mem.oam[4 * n + 1];
        const uint8_t attr = ppu_mem.oam[4 * n + 2];
        const bool visible = y < 239;
        uint32_t frame = 0xFF303030u;
        if (visible) frame = (attr & 0x20) ? 0xFFFFFF00u : FRAME_BY_PALETTE[attr & 3];
        const uint32_t transparent = visible ? 0xFF200020u : 0xFF181818u;
        const int cell_x = (n % 8) * CELL;
        const int cell_y = (n / 8) * CELL;

        for (int row = 0; row < 8; ++row) {
            const int pattern_row = (attr & 0x80) ? 7 - row : row;
            const int addr = (base + tile * 16 + pattern_row) & 0x1FFF;
            const uint8_t lo = ppu_mem.pattern[addr];
            const uint8_t hi = ppu_mem.pattern[(addr + 8) & 0x1FFF];
            for (int k = 0; k < 8; ++k) {
                const int value = sprite_pixel(lo, hi, attr, k);
                uint32_t colour = transparent;
                if (value != 0) {
                    colour = palette_colour(ppu_mem.palette[16 + (attr & 3) * 4 + value]);
                    if (!visible) {
                        const uint32_t r = ((colour >> 16) & 0xFF) / 4;
                        const uint32_t g = ((colour >> 8) & 0xFF) / 4;
                        const uint32_t b = (colour & 0xFF) / 4;
                        colour = 0xFF000000u | r << 16 | g << 8 | b;
                    }
                }
                for (int dy = 0; dy < 4; ++dy) {
                    uint32_t* dst = out + (cell_y + row * 4 + dy) * SIZE + cell_x + k * 4;
                    dst[0] = dst[1] = dst[2] = dst[3] = colour;
                }
            }
        }
        // The cell's frame, drawn over the tile's edge pixels.
        for (int i = 0; i < CELL; ++i) {
            out[cell_y * SIZE + cell_x + i] = frame;
            out[(cell_y + CELL - 1) * SIZE + cell_x + i] = frame;
            out[(cell_y + i) * SIZE + cell_x] = frame;
            out[(cell_y + i) * SIZE + cell_x + CELL - 1] = frame;
        }
    }
}
