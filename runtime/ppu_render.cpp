// Whole-frame renderer: background with the sprite-0 split and the mapper's
// per-line interrupt, sprites, the sprite-0 hit, and the OAM debug picture.
// One pass per frame from the registers and memories as the NMI left them;
// nothing is allocated.
#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The four colours of each background attribute: value 0 shows palette
// entry 0 whatever the attribute.
using Quads = uint32_t[4][4];

void make_quads(Quads& q, const uint32_t* colours) {
    for (int a = 0; a < 4; ++a) {
        q[a][0] = colours[0];
        q[a][1] = colours[a * 4 + 1];
        q[a][2] = colours[a * 4 + 2];
        q[a][3] = colours[a * 4 + 3];
    }
}

// Half a tile row (four pixels) is named by the matching nibbles of its two
// pattern bytes: bits 0-3 the low byte's, bits 4-7 the high byte's, the
// leftmost pixel in bit 3 of each.
inline int left_half(uint8_t lo, uint8_t hi) { return (lo >> 4) | (hi & 0xF0); }
inline int right_half(uint8_t lo, uint8_t hi) { return (lo & 0x0F) | ((hi << 4) & 0xF0); }

// The four pixels' colours of every half row, per attribute or palette
// (entry 256 * attribute + half row), for the colours last asked for.
struct HalfTable {
    uint32_t source[4][4];
    bool made;
    alignas(16) uint32_t px[4 * 256][4];
};
HalfTable background_halves, sprite_halves;

const HalfTable& halves_for(HalfTable& t, const Quads& quads) {
    if (t.made && std::equal(&quads[0][0], &quads[0][0] + 16, &t.source[0][0])) [[likely]]
        return t;
    t.made = true;
    std::copy(&quads[0][0], &quads[0][0] + 16, &t.source[0][0]);
    for (int a = 0; a < 4; ++a) {
        // Two pixels from two bits of each byte (index: low byte's bits
        // 0-1, high byte's bits 2-3; the first pixel from the upper bits).
        uint32_t pairs[16][2];
        for (int i = 0; i < 16; ++i) {
            pairs[i][0] = quads[a][((i >> 1) & 1) | ((i >> 2) & 2)];
            pairs[i][1] = quads[a][(i & 1) | ((i >> 1) & 2)];
        }
        for (int hi = 0; hi < 16; ++hi)
            for (int lo = 0; lo < 16; ++lo) {
                uint32_t* px = t.px[a * 256 + (hi << 4 | lo)];
                std::memcpy(px, pairs[(lo >> 2) | (hi >> 2) << 2], 8);
                std::memcpy(px + 2, pairs[(lo & 3) | (hi & 3) << 2], 8);
            }
    }
    return t;
}

// All ones in the lanes of a half row whose pixels are not transparent.
struct OpaqueTable {
    alignas(16) uint32_t m[256][4];
};
constexpr OpaqueTable make_opaque() {
    OpaqueTable t{};
    for (int h = 0; h < 256; ++h)
        for (int k = 0; k < 4; ++k) t.m[h][k] = ((h >> (3 - k)) & 0x11) ? 0xFFFFFFFFu : 0u;
    return t;
}
constexpr OpaqueTable OPAQUE = make_opaque();

// Each byte with its bits in reverse order.
struct ReverseTable {
    uint8_t b[256];
};
constexpr ReverseTable make_reverse() {
    ReverseTable t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k) t.b[v] = static_cast<uint8_t>(t.b[v] | ((v >> k) & 1) << (7 - k));
    return t;
}
constexpr ReverseTable REVERSE = make_reverse();

// What one background line is drawn from.
struct LineParams {
    int32_t x_origin;
    int16_t row;
    int16_t fine_y;
    int16_t table_y;
    int16_t pattern_base;
    int16_t colour_set;
    uint8_t hide_left;
};

// The tiles of one name-table row across both tables of the line's
// mirroring, as drawn: per column (bit 5: the second table) the tile's
// pattern offset in bits 0-15 and its attribute's first half-table entry
// in bits 16-31. Rows repeat over eight lines, so a row is looked up once
// for all of them; a cache is only kept while the name tables cannot change.
struct TileRow {
    bool valid;
    const uint8_t* name_tables;
    int mode;
    int table_y;
    int row;
    uint32_t columns[64];
};

const uint32_t* tile_row(TileRow& t, const uint8_t* name_tables, int mode, int table_y, int row) {
    if (t.valid && t.name_tables == name_tables && t.mode == mode && t.table_y == table_y && t.row == row)
        return t.columns;
    t.valid = true;
    t.name_tables = name_tables;
    t.mode = mode;
    t.table_y = table_y;
    t.row = row;
    // No sum below wraps the name tables: row is at most 31.
    const int attr_row = 0x3C0 + (row / 4) * 8;
    const int attr_shift_row = row & 2;
    for (int half = 0; half < 2; ++half) {
        const uint8_t* table = name_tables + table_base(mode, table_y, half * 256);
        for (int column = 0; column < 32; ++column) {
            const int tile = table[row * 32 + column];
            const int attribute = (table[attr_row + column / 4] >> ((attr_shift_row + ((column >> 1) & 1)) * 2)) & 3;
            t.columns[half * 32 + column] = static_cast<uint32_t>(tile * 16 | (attribute * 256) << 16);
        }
    }
    return t.columns;
}

// Copies count (0-7) pixels.
inline void copy_pixels(uint32_t* dst, const uint32_t* src, int count) {
    if (count & 4) {
        std::memcpy(dst, src, 16);
        dst += 4;
        src += 4;
    }
    if (count & 2) {
        std::memcpy(dst, src, 8);
        dst += 2;
        src += 2;
    }
    if (count & 1) *dst = *src;
}

// One background line from its parameters, the name tables and the pattern
// table. A whole tile is written as two 4-pixel spans from the half-row
// table.
void draw_background_line(uint32_t* framebuffer, int y, const Extents& ext, int mode, const LineParams& p,
                          const Quads& quads, const uint8_t* name_tables, const uint8_t* pattern,
                          uint32_t backdrop, TileRow& cache) {
    uint32_t* out = framebuffer + ext.margin_left + y * ext.width;
    const int x_end = 255 + ext.right;
    const uint32_t(*const halves)[4] = halves_for(background_halves, quads).px;
    const uint32_t* columns = tile_row(cache, name_tables, mode, p.table_y, p.row);
    // The pattern rows of this line (no sum below wraps the pattern table).
    const uint8_t* tile_rows = pattern + p.pattern_base + p.fine_y;
    const auto tile_pixels = [&](int column, uint32_t* eight) {
        const uint32_t c = columns[column & 63];
        const uint8_t* bytes = tile_rows + (c & 0xFFFF);
        const uint8_t lo = bytes[0];
        const uint8_t hi = bytes[8];
        std::memcpy(eight, halves[(c >> 16) + left_half(lo, hi)], 16);
        std::memcpy(eight + 4, halves[(c >> 16) + right_half(lo, hi)], 16);
    };
    const int origin = p.x_origin;
    int x = -ext.left;
    // A first tile cut by the scroll or the left edge: its last pixels.
    if (const int skip = (origin + x) & 7; skip != 0) {
        uint32_t eight[8];
        tile_pixels((origin + x) >> 3, eight);
        const int span = std::min(8 - skip, x_end - x + 1);
        copy_pixels(out + x, eight + skip, span);
        x += span;
    }
    int column = (origin + x) >> 3;
    for (; x + 7 <= x_end; x += 8) tile_pixels(column++, out + x);
    // A last tile cut by the right edge: its first pixels.
    if (x <= x_end) {
        uint32_t eight[8];
        tile_pixels(column, eight);
        copy_pixels(out + x, eight, x_end - x + 1);
    }
    if (p.hide_left) std::fill(out, out + 8, backdrop);
}

// The frame's fill: backdrop over the picture, black margins beyond the
// drawn columns of a wide frame. Lines first..last only. A frame of 256
// columns whose background is drawn needs none: every background line
// writes all its pixels.
void fill_lines(uint32_t* framebuffer, const Extents& ext, uint32_t backdrop, int first, int last,
                bool background) {
    if (first > last) return;
    if (ext.width == SCREEN_WIDTH) {
        if (background) return;
        std::fill(framebuffer + first * SCREEN_WIDTH, framebuffer + (last + 1) * SCREEN_WIDTH, backdrop);
        return;
    }
    std::fill(framebuffer + first * ext.width, framebuffer + (last + 1) * ext.width, 0xFF000000u);
    for (int y = first; y <= last; ++y) {
        uint32_t* out = framebuffer + ext.margin_left + y * ext.width;
        std::fill(out - ext.left, out + 256 + ext.right, backdrop);
    }
}

// Sprites drawn from the end-of-frame state, on lines first..last only.
struct SpriteSource {
    const uint8_t* oam;
    const uint8_t* pattern;
    const int16_t* wide_x;  // column of each sprite in wide-screen mode, else null
    const uint32_t* colours;
    uint8_t ctrl;
    uint8_t mask;
};

// Sprite pixels over eight framebuffer pixels: colours where opaque; a
// sprite behind the background only where the pixel shows the backdrop.
inline void blend_half(uint32_t* out, const uint32_t* colours, const uint32_t* opaque, bool behind,
                       uint32_t backdrop) {
#if defined(__SSE2__)
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(opaque));
    if (behind) m = _mm_and_si128(m, _mm_cmpeq_epi32(old, _mm_set1_epi32(static_cast<int>(backdrop))));
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(colours));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(m, c), _mm_andnot_si128(m, old)));
#else
    for (int k = 0; k < 4; ++k)
        if (opaque[k] && (!behind || out[k] == backdrop)) out[k] = colours[k];
#endif
}

void draw_sprites(uint32_t* framebuffer, const Extents& ext, uint32_t backdrop, const SpriteSource& src,
                  int first, int last, bool record_hit) {
    const uint8_t mask = src.mask;
    const bool left_sprites = (mask & 0x04) != 0;
    const bool hit_enabled = record_hit && (mask & 0x18) == 0x18;
    const bool hit_left = (mask & 0x06) == 0x06;
    const int col_min = -ext.left;
    const int col_max = 255 + ext.right;
    // A row whose eight columns lie in these bounds is drawn whole.
    const int whole_min = left_sprites ? col_min : std::max(col_min, 8);
    const int whole_max = col_max - 7;
    const int height = (src.ctrl & 0x20) ? 16 : 8;
    Quads sprite_quads;
    std::copy(src.colours, src.colours + 16, &sprite_quads[0][0]);
    const HalfTable& halves = halves_for(sprite_halves, sprite_quads);

    for (int n = 63; n >= 0; --n) {
        const int y = src.oam[4 * n];
        if (y > 238) continue;
        if (y + height < first || y + 1 > last) continue;
        const uint8_t tile = src.oam[4 * n + 1];
        const uint8_t attr = src.oam[4 * n + 2];
        const int x0 = src.wide_x ? src.wide_x[n] : src.oam[4 * n + 3];
        const SpriteShape shape = sprite_shape(src.ctrl, tile);
        const uint32_t* sprite_colours = src.colours + (attr & 3) * 4;
        const uint32_t(*const sprite_px)[4] = halves.px + (attr & 3) * 256;
        const bool behind = (attr & 0x20) != 0;
        const bool flip_x = (attr & 0x40) != 0;
        const bool whole = x0 >= whole_min && x0 <= whole_max && !(n == 0 && hit_enabled);

        for (int r = std::max(0, first - y - 1); r < shape.height; ++r) {
            const int line = y + 1 + r;
            if (line > 239 || line > last) break;
            int row = (attr & 0x80) ? shape.height - 1 - r : r;
            int row_tile = shape.top_tile;
            if (row >= 8) {
                row_tile += 1;
                row -= 8;
            }
            const int addr = (shape.base + row_tile * 16 + row) & 0x1FFF;
            const uint8_t lo = src.pattern[addr];
            const uint8_t hi = src.pattern[(addr + 8) & 0x1FFF];
            if ((lo | hi) == 0) continue;
            uint32_t* out = framebuffer + ext.margin_left + line * ext.width;
            if (whole) {
                const uint8_t l = flip_x ? REVERSE.b[lo] : lo;
                const uint8_t h = flip_x ? REVERSE.b[hi] : hi;
                const int left = left_half(l, h);
                const int right = right_half(l, h);
                blend_half(out + x0, sprite_px[left], OPAQUE.m[left], behind, backdrop);
                blend_half(out + x0 + 4, sprite_px[right], OPAQUE.m[right], behind, backdrop);
                continue;
            }
            for (int k = 0; k < 8; ++k) {
                const int bit = flip_x ? k : 7 - k;
                const int value = ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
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

// A frame whose pixels nobody looked at: everything its picture is drawn
// from, so that a later frame that shows it (rendering switched off keeps
// the last picture) can still draw it exactly.
struct DeferredPicture {
    bool pending;
    Extents ext;
    uint32_t backdrop;
    int mode;
    bool background;
    bool sprites;
    LineParams lines[SCREEN_LINES];
    Quads quads[SCREEN_LINES + 1];
    uint32_t sprite_colours[16];
    uint8_t ctrl, mask;
    bool wide;
    int16_t wide_x[64];
    uint8_t oam[256];
    uint8_t name_tables[4096];
    uint8_t pattern[8192];
};
DeferredPicture deferred;

// The state of one frame's rendering.
struct FrameRender {
    uint32_t* framebuffer;
    Extents ext;
    uint32_t backdrop;
    int mode;
    bool lazy;       // lines are only computed, not drawn (yet)
    int colour_sets;
    LineParams lines[SCREEN_LINES];
    Quads quads[SCREEN_LINES + 1];
};
FrameRender frame_render;

// Draws the lines computed so far and draws every further line at once.
void materialise(FrameRender& f, int lines_done) {
    if (!f.lazy) return;
    f.lazy = false;
    fill_lines(f.framebuffer, f.ext, f.backdrop, 0, SCREEN_LINES - 1, true);
    TileRow tiles{};
    for (int y = 0; y < lines_done; ++y)
        draw_background_line(f.framebuffer, y, f.ext, f.mode, f.lines[y], f.quads[f.lines[y].colour_set],
                             ppu_mem.name_tables, ppu_mem.pattern, f.backdrop, tiles);
}

void render_background(FrameRender& f) {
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

    uint32_t colours[16];
    load_colours(colours, 0);
    f.colour_sets = 1;
    make_quads(f.quads[0], colours);

    TileRow tiles{};
    int counter = -1;
    int raw_fine = 0, raw_coarse = 0, raw_table = 0;
    bool raw = false;
    bool prev_region = false;
    int prev_sy = 0, prev_ysel = 0;

    for (int y = 0; y < SCREEN_LINES; ++y) {
        if (mapper_clock_scanline()) {
            // The interrupt routine may write picture memory: the lines
            // above are drawn from the memory as it is now.
            materialise(f, y);
            run_line_interrupt();
            tiles.valid = false;
            load_colours(colours, 0);
            make_quads(f.quads[f.colour_sets], colours);
            f.colour_sets += 1;
        }

        const bool region = split && y < split_line;
        const int sx = region ? ppu_regs.split_scroll_x : ppu_regs.scroll_x;
        const int sy = region ? ppu_regs.split_scroll_y : ppu_regs.scroll_y;
        const uint8_t ctl = region ? ppu_regs.split_ctrl : ppu_regs.ctrl;
        const int ysel = (ctl >> 1) & 1;
        const int xsel = ctl & 1;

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

        LineParams& p = f.lines[y];
        if (raw) {
            p.row = static_cast<int16_t>(raw_coarse);
            p.fine_y = static_cast<int16_t>(raw_fine);
            p.table_y = static_cast<int16_t>(raw_table);
        } else {
            const int e = counter >= 480 ? counter - 480 : counter;
            p.row = static_cast<int16_t>((e % 240) / 8);
            p.fine_y = static_cast<int16_t>(e % 8);
            p.table_y = static_cast<int16_t>(e >= 240 ? 1 : 0);
        }
        p.x_origin = xsel * 256 + sx;
        p.pattern_base = static_cast<int16_t>((ctl & 0x10) ? 0x1000 : 0);
        p.colour_set = static_cast<int16_t>(f.colour_sets - 1);
        p.hide_left = !(ppu_regs.mask & 0x02);
        if (!f.lazy)
            draw_background_line(f.framebuffer, y, f.ext, f.mode, p, f.quads[p.colour_set], ppu_mem.name_tables,
                                 ppu_mem.pattern, f.backdrop, tiles);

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

SpriteSource live_sprites(uint32_t* colours, uint8_t mask) {
    load_colours(colours, 16);
    return SpriteSource{ppu_mem.oam, ppu_mem.pattern, wide_screen.enabled ? wide_screen.sprite_x : nullptr,
                        colours, ppu_regs.ctrl, mask};
}

// Keeps what the frame's picture is drawn from.
void defer_picture(const FrameRender& f, bool background, bool sprites, const SpriteSource& src) {
    DeferredPicture& d = deferred;
    d.pending = true;
    d.ext = f.ext;
    d.backdrop = f.backdrop;
    d.mode = f.mode;
    d.background = background;
    d.sprites = sprites;
    if (background) {
        std::copy(f.lines, f.lines + SCREEN_LINES, d.lines);
        std::copy(&f.quads[0][0][0], &f.quads[0][0][0] + f.colour_sets * 16, &d.quads[0][0][0]);
        std::copy(ppu_mem.name_tables, ppu_mem.name_tables + sizeof ppu_mem.name_tables, d.name_tables);
    }
    std::copy(ppu_mem.pattern, ppu_mem.pattern + sizeof ppu_mem.pattern, d.pattern);
    if (sprites) {
        std::copy(src.colours, src.colours + 16, d.sprite_colours);
        std::copy(src.oam, src.oam + 256, d.oam);
        d.wide = src.wide_x != nullptr;
        if (src.wide_x) std::copy(src.wide_x, src.wide_x + 64, d.wide_x);
        d.ctrl = src.ctrl;
        d.mask = src.mask;
    }
}

void draw_deferred(uint32_t* framebuffer) {
    const DeferredPicture& d = deferred;
    fill_lines(framebuffer, d.ext, d.backdrop, 0, SCREEN_LINES - 1, d.background);
    if (d.background) {
        TileRow tiles{};
        for (int y = 0; y < SCREEN_LINES; ++y)
            draw_background_line(framebuffer, y, d.ext, d.mode, d.lines[y], d.quads[d.lines[y].colour_set],
                                 d.name_tables, d.pattern, d.backdrop, tiles);
    }
    if (d.sprites) {
        const SpriteSource src{d.oam, d.pattern, d.wide ? d.wide_x : nullptr, d.sprite_colours, d.ctrl, d.mask};
        draw_sprites(framebuffer, d.ext, d.backdrop, src, 0, SCREEN_LINES - 1, false);
    }
}

void render(uint32_t* framebuffer, bool unseen) {
    if (framebuffer == nullptr) return;
    const uint8_t mask = ppu_regs.mask;
    if ((mask & 0x18) == 0) {
        // The picture stays the last one drawn; draw it now if it was kept
        // for later.
        if (!unseen && deferred.pending) {
            draw_deferred(framebuffer);
            deferred.pending = false;
        }
        return;
    }
    deferred.pending = false;

    FrameRender& f = frame_render;
    f.framebuffer = framebuffer;
    f.backdrop = palette_colour(ppu_mem.palette[0]);
    f.ext = frame_extents();
    f.mode = mapper_mirroring();
    f.lazy = unseen;
    f.colour_sets = 0;
    const bool background = (mask & 0x08) != 0;
    if (!f.lazy) fill_lines(framebuffer, f.ext, f.backdrop, 0, SCREEN_LINES - 1, background);

    if (background) render_background(f);

    // An interrupt routine may have changed the mask during the lines.
    const uint8_t sprite_mask = ppu_regs.mask;
    const bool sprites = (sprite_mask & 0x10) != 0;
    uint32_t colours[16];
    const SpriteSource src = live_sprites(colours, sprite_mask);
    if (!f.lazy) {
        if (sprites) draw_sprites(framebuffer, f.ext, f.backdrop, src, 0, SCREEN_LINES - 1, true);
        return;
    }

    // Nobody looks at this frame: only the lines of sprite 0, where its hit
    // is decided, are drawn.
    const int y0 = ppu_mem.oam[0];
    if (sprites && (sprite_mask & 0x18) == 0x18 && y0 <= 238) {
        const int first = y0 + 1;
        const int last = std::min(y0 + ((src.ctrl & 0x20) ? 16 : 8), SCREEN_LINES - 1);
        fill_lines(framebuffer, f.ext, f.backdrop, first, last, background);
        if (background) {
            TileRow tiles{};
            for (int y = first; y <= last; ++y)
                draw_background_line(framebuffer, y, f.ext, f.mode, f.lines[y], f.quads[f.lines[y].colour_set],
                                     ppu_mem.name_tables, ppu_mem.pattern, f.backdrop, tiles);
        }
        draw_sprites(framebuffer, f.ext, f.backdrop, src, first, last, true);
    }
    defer_picture(f, background, sprites, src);
}

}  // namespace

void ppu_render_frame(uint32_t* framebuffer) { render(framebuffer, false); }

void ppu_render_frame_unseen(uint32_t* framebuffer) { render(framebuffer, true); }

void ppu_render_forget_deferred() { deferred.pending = false; }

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
