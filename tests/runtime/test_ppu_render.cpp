// Frame renderer: small scenes built from pattern, name-table, attribute,
// palette and OAM bytes, checked row by row where a fault would show.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace test_ppu_render {
namespace {

// Framebuffers are filled with this value before drawing, so a pixel the renderer left alone can
// be told from a painted one. row() prints it as '.', and the bounds tests look for it past the
// end of the picture. It must differ from every scene colour.
constexpr uint32_t SENTINEL = 0x12345678u;

// Scene palette: every entry a distinct canonical colour, so each pixel can
// be named by one letter. Background palettes 0-3 are "123", "abc", "def",
// "ghi"; sprite palettes 0-3 are "pqr", "stu", "vwx", "yzZ"; B is the backdrop.
const uint8_t SCENE_PALETTE[32] = {
    0x22, 0x01, 0x02, 0x03, 0x22, 0x04, 0x05, 0x06, 0x22, 0x07, 0x08, 0x09, 0x22, 0x0A, 0x0B, 0x0C,
    0x22, 0x11, 0x12, 0x13, 0x22, 0x14, 0x15, 0x16, 0x22, 0x17, 0x18, 0x19, 0x22, 0x1A, 0x1B, 0x1C,
};
// Indexed in step with SCENE_PALETTE: entry 21 is 16 + 1 * 4 + 1, sprite palette 1 colour 1, and
// its letter is 's'. A change to one of the two tables needs the same change in the other.
const char* const SCENE_LETTERS = "B123BabcBdefBghiBpqrBstuBvwxByzZ";

// Tile art, one character '0'-'3' per pixel.
using TileArt = const char* const[8];

TileArt SOLID1 = {"11111111", "11111111", "11111111", "11111111",
                  "11111111", "11111111", "11111111", "11111111"};
TileArt SOLID2 = {"22222222", "22222222", "22222222", "22222222",
                  "22222222", "22222222", "22222222", "22222222"};
TileArt SOLID3 = {"33333333", "33333333", "33333333", "33333333",
                  "33333333", "33333333", "33333333", "33333333"};
// Left, right and bottom edges have different colours, so a shift by one pixel, a swapped bit
// plane or a wrong row changes the letters a test reads.
TileArt FRAME = {"11111111", "10000002", "10000002", "10000002",
                 "10000002", "10000002", "10000002", "33333333"};
// No two of the four flip combinations give the same picture, which lets the flip tests tell them
// apart.
TileArt ARROW = {"12300000", "01000000", "00100000", "00010000",
                 "00001000", "00000100", "00000010", "00000003"};

// Splits each pixel value into the two planes of a tile: bit 0 goes to bytes 0-7, bit 1 to bytes
// 8-15, with the leftmost pixel in bit 7. ARROW's first row "12300000" becomes lo = 0xA0 and hi =
// 0x60. The table argument is a byte offset, 0x0000 or 0x1000.
void put_tile(int table, int tile, TileArt art) {
    const int addr = table + tile * 16;
    for (int r = 0; r < 8; ++r) {
        uint8_t lo = 0, hi = 0;
        for (int k = 0; k < 8; ++k) {
            const int v = art[r][k] - '0';
            lo = static_cast<uint8_t>(lo | (v & 1) << (7 - k));
            hi = static_cast<uint8_t>(hi | ((v >> 1) & 1) << (7 - k));
        }
        ppu_mem.pattern[addr + r] = lo;
        ppu_mem.pattern[addr + r + 8] = hi;
    }
}

void put_sprite(int n, int y, int tile, int attr, int x) {
    ppu_mem.oam[4 * n] = static_cast<uint8_t>(y);
    ppu_mem.oam[4 * n + 1] = static_cast<uint8_t>(tile);
    ppu_mem.oam[4 * n + 2] = static_cast<uint8_t>(attr);
    ppu_mem.oam[4 * n + 3] = static_cast<uint8_t>(x);
}

// Fills the 32 x 30 = 0x3C0 tile bytes and leaves the 64 attribute bytes behind them as they are,
// so palettes set earlier stay in force. Offset 0 is table A, 0x400 table B.
void fill_table(int offset, uint8_t tile) {
    std::fill(ppu_mem.name_tables + offset, ppu_mem.name_tables + offset + 0x3C0, tile);
}

// Each test changes the global PPU memory and registers, calls render(), and reads pixels back
// through row(). Since that state is global, SetUp has to put all of it back to a known scene
// before each test; within one test, registers and memory carry over from one render() to the
// next.
class PpuRender : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::reset_runtime();
        palette_reset_for_tests();
        // With this mode the table at 0x400 lies to the right of the one at 0, as the horizontal
        // scroll tests need. Tests that scroll down into table B switch to mode 3 themselves.
        mapper_state.mirroring = 2;
        std::copy(std::begin(SCENE_PALETTE), std::end(SCENE_PALETTE), ppu_mem.palette);
        for (int i = 0; i < 64; ++i) put_sprite(i, 0xF8, 0, 0, 0);  // all hidden
        // Larger than the 256 x 240 picture, so there is room for the wider rows of the margin
        // tests and a tail that shows any write past the last line.
        fb.assign(512 * 240, SENTINEL);
        std::set<uint32_t> seen;
        for (int i = 0; i < 32; ++i) {
            // Every fourth entry holds the backdrop colour again, so it is entered once below as
            // 'B'.
            if (i % 4 == 0) continue;
            letters[palette_colour(SCENE_PALETTE[i])] = SCENE_LETTERS[i];
            seen.insert(palette_colour(SCENE_PALETTE[i]));
        }
        letters[palette_colour(SCENE_PALETTE[0])] = 'B';
        seen.insert(palette_colour(SCENE_PALETTE[0]));
        // 8 palettes of 3 colours plus the backdrop make 25. If two entries mapped to one colour,
        // a letter would no longer name one entry; the fatal assertion then keeps the test body
        // from running.
        ASSERT_EQ(seen.size(), 25u);
    }

    // Draws over whatever fb holds. A test that must know what this frame painted refills fb with
    // SENTINEL first.
    void render() { ppu_render_frame(fb.data()); }

    // The pixels x0..x1 of line y as letters ('.' for an untouched pixel).
    std::string row(int y, int x0 = 0, int x1 = 31, int width = 256) const {
        // Both ends are included, and width is the row pitch in pixels, which differs from 256
        // once margins are on. A colour outside the scene palette gives '?', so a wrong colour
        // shows up in the compared string.
        std::string s;
        for (int x = x0; x <= x1; ++x) {
            const uint32_t p = fb[y * width + x];
            auto it = letters.find(p);
            s += p == SENTINEL ? '.' : it != letters.end() ? it->second : '?';
        }
        return s;
    }

    std::vector<uint32_t> fb;
    std::map<uint32_t, char> letters;
};

// ---------------------------------------------------------------------------
// Background.

TEST_F(PpuRender, TileEdgesAndAttributeQuadrants) {
    put_tile(0x0000, 1, FRAME);
    ppu_mem.name_tables[1] = 1;              // row 0, column 1
    ppu_mem.name_tables[2] = 1;              // row 0, column 2
    ppu_mem.name_tables[2 * 32 + 1] = 1;     // row 2, column 1
    // 0x39 is 00 11 10 01 in binary, read from the low pair up: top left 1, top right 2, bottom
    // left 3, bottom right 0. The tile in column 1 therefore shows as "abc", the one in column 2
    // as "def", and the one in row 2 as "ghi".
    ppu_mem.name_tables[0x3C0] = 0x39;       // quadrants: TL 1, TR 2, BL 3, BR 0
    // Bits 3 and 4 switch background and sprites on, bits 1 and 2 show each of them in the
    // leftmost eight columns.
    ppu_regs.mask = 0x1E;
    render();
    EXPECT_EQ(row(0, 0, 31), "BBBBBBBBaaaaaaaaddddddddBBBBBBBB");
    EXPECT_EQ(row(1, 0, 31), "BBBBBBBBaBBBBBBbdBBBBBBeBBBBBBBB");
    EXPECT_EQ(row(7, 0, 31), "BBBBBBBBccccccccffffffffBBBBBBBB");
    EXPECT_EQ(row(8, 0, 31), std::string(32, 'B'));
    EXPECT_EQ(row(16, 0, 23), "BBBBBBBBggggggggBBBBBBBB");
    EXPECT_EQ(row(239, 0, 255), std::string(256, 'B'));
}

TEST_F(PpuRender, FineAndCoarseScrollAcrossTheTableEdge) {
    put_tile(0x0000, 1, FRAME);
    put_tile(0x0000, 2, SOLID2);
    ppu_mem.name_tables[1] = 1;
    ppu_mem.name_tables[0x400] = 2;  // table B, column 0
    ppu_regs.mask = 0x1E;
    // The tile in column 1 covers pixels 8-15, so a scroll of 3 moves it to screen columns 5-12.
    ppu_regs.scroll_x = 3;
    render();
    EXPECT_EQ(row(0, 0, 15), "BBBBB11111111BBB");
    EXPECT_EQ(row(1, 0, 15), "BBBBB1BBBBBB2BBB");

    ppu_regs.scroll_x = 250;  // columns 6-13 show table B column 0
    render();
    EXPECT_EQ(row(0, 0, 15), "BBBBBB22222222BB");

    ppu_regs.scroll_x = 250;
    // Columns 0-5 are the end of table B. Column 6 begins table A, whose column 0 is blank, so the
    // tile of column 1 appears at 6 + 8 = 14.
    ppu_regs.ctrl = 0x01;  // starting in table B wraps to table A
    render();
    EXPECT_EQ(row(0, 0, 23), "BBBBBBBBBBBBBB11111111BB");
}

// The same tile number has different art in the two pattern tables, so only the table choice can
// change the letters.
TEST_F(PpuRender, PatternTableSelectedByCtrlBit4) {
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x1000, 1, SOLID3);
    fill_table(0, 1);
    ppu_regs.mask = 0x0A;
    render();
    EXPECT_EQ(row(0, 0, 3), "1111");
    ppu_regs.ctrl = 0x10;
    render();
    EXPECT_EQ(row(0, 0, 3), "3333");
}

TEST_F(PpuRender, HorizontalMirroringWithCtrl02StartsInTableB) {
    mapper_state.mirroring = 3;
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x0000, 2, SOLID2);
    fill_table(0x000, 1);
    fill_table(0x400, 2);
    ppu_regs.mask = 0x0A;
    // Bit 1 of ctrl starts the picture one table lower, which in this mirroring mode is table B
    // for the whole 240 lines.
    ppu_regs.ctrl = 0x02;
    render();
    EXPECT_EQ(row(0, 0, 7), "22222222");
    EXPECT_EQ(row(239, 0, 7), "22222222");

    // Without ctrl bit 1 a vertical scroll of 16 reaches table B at line 224.
    ppu_regs.ctrl = 0x00;
    ppu_regs.scroll_y = 16;
    render();
    EXPECT_EQ(row(223, 0, 7), "11111111");
    EXPECT_EQ(row(224, 0, 7), "22222222");
}

TEST_F(PpuRender, RawScrollReadsRows31Then0OfTheSameTable) {
    mapper_state.mirroring = 3;
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x0000, 2, SOLID2);
    put_tile(0x0000, 3, SOLID3);
    std::fill(ppu_mem.name_tables + 0x3E0, ppu_mem.name_tables + 0x400, 1);  // row 31
    std::fill(ppu_mem.name_tables + 0x000, ppu_mem.name_tables + 0x020, 2);  // row 0
    fill_table(0x400, 3);
    // Together with the fill above, this gives table B tile 3 in its rows and in row 31, so a wrap
    // that wrongly changed tables would show as '3'.
    std::fill(ppu_mem.name_tables + 0x7E0, ppu_mem.name_tables + 0x800, 3);
    ppu_regs.mask = 0x0A;
    // 248 / 8 = 31, so the first eight lines come from row 31 and the count then wraps to row 0
    // without a change of table.
    ppu_regs.scroll_y = 248;
    render();
    for (int y = 0; y < 8; ++y) EXPECT_EQ(row(y, 0, 7), "11111111") << y;
    for (int y = 8; y < 16; ++y) EXPECT_EQ(row(y, 0, 7), "22222222") << y;
    EXPECT_EQ(row(16, 0, 7), "BBBBBBBB");  // row 1 of table A

    // 240 is already raw: row 30 (the attribute bytes) comes first.
    std::fill(ppu_mem.name_tables + 0x3C0, ppu_mem.name_tables + 0x3E0, 1);
    ppu_regs.scroll_y = 240;
    render();
    // Row 30 lies in the lower half of its attribute square, and the bytes there are 1, whose
    // upper bit pairs are 0. The palette stays 0 and the tile shows as '1'. Row 0 uses the lowest
    // pair of its byte, hence palette 1 below.
    EXPECT_EQ(row(0, 0, 7), "11111111");
    EXPECT_EQ(row(15, 0, 7), "11111111");
    EXPECT_EQ(row(16, 0, 7), "bbbbbbbb");  // row 0, its attribute byte now 1
}

TEST_F(PpuRender, LeftColumnMaskShowsBackdrop) {
    put_tile(0x0000, 1, SOLID1);
    fill_table(0, 1);
    ppu_regs.mask = 0x08;
    render();
    EXPECT_EQ(row(0, 0, 11), "BBBBBBBB1111");
    ppu_regs.mask = 0x0A;
    render();
    EXPECT_EQ(row(0, 0, 11), "111111111111");
}

TEST_F(PpuRender, NothingEnabledLeavesTheFramebuffer) {
    // Only the two left-column bits are set. Without bit 3 or 4 no layer is on, and neither the
    // pixels nor the start-of-frame record may change.
    ppu_regs.mask = 0x06;
    render();
    EXPECT_EQ(row(0, 0, 3), "....");
    EXPECT_EQ(row(239, 252, 255), "....");
    EXPECT_EQ(ppu_frame.render_start.frame, 0u);
}

// Mask 0x16 leaves the background off although its tiles are opaque. They must neither be drawn
// nor count for the sprite-0 hit.
TEST_F(PpuRender, SpritesOnlyGiveBackdropAndSpritesWithoutHit) {
    put_tile(0x0000, 1, SOLID1);
    fill_table(0, 1);
    put_sprite(0, 9, 1, 0, 20);
    ppu_regs.mask = 0x16;
    render();
    EXPECT_EQ(row(5, 16, 31), std::string(16, 'B'));
    EXPECT_EQ(row(10, 16, 31), "BBBBppppppppBBBB");
    EXPECT_EQ(ppu_regs.status & 0x40, 0);
}

TEST_F(PpuRender, ScrollRecomputedFromTAfterAScrollPair) {
    put_tile(0x0000, 1, SOLID1);
    ppu_mem.name_tables[1] = 1;
    ppu_regs.mask = 0x0A;
    // The first write of a $2005 pair is the horizontal scroll, the second the vertical one.
    ppu_write_register(0x2005, 4);
    ppu_write_register(0x2005, 0);
    ppu_regs.scroll_x = 0;  // a stale value; t holds the truth
    // A value unrelated to the scroll, so the check after the frame proves that the address was
    // reloaded from t.
    ppu_regs.vram_addr = 0x3F00;
    render();
    EXPECT_EQ(row(0, 0, 15), "BBBB11111111BBBB");
    EXPECT_EQ(ppu_regs.vram_addr, ppu_regs.t & 0x3FFF);
    uint8_t sx = 0;
    ppu_get_render_start_snapshot(&sx, nullptr, nullptr, nullptr);
    EXPECT_EQ(sx, 4);

    // After an address pair the scroll registers are used as they are.
    ppu_write_register(0x2006, 0x20);
    ppu_write_register(0x2006, 0x00);
    // Now scroll_x decides: the tile is back at columns 8-15, where a scroll still taken from the
    // first pair would put it at 4-11.
    ppu_regs.scroll_x = 0;
    render();
    EXPECT_EQ(row(0, 0, 15), "BBBBBBBB11111111");
}

// ---------------------------------------------------------------------------
// Sprite-0 split.

class PpuSplit : public PpuRender {
protected:
    // The base SetUp must run first, since it resets the PPU state that the lines after it fill
    // in. The two tables hold different solid tiles, so '1' means a line used the split registers
    // and '2' that it used the main ones.
    void SetUp() override {
        PpuRender::SetUp();
        put_tile(0x0000, 1, SOLID1);
        put_tile(0x0000, 2, SOLID2);
        fill_table(0x000, 1);  // the split region shows table A
        fill_table(0x400, 2);  // the rest shows table B
        ppu_regs.mask = 0x0A;
        ppu_regs.ctrl = 0x01;
        ppu_regs.split_ctrl = 0x00;
    }
};

TEST_F(PpuSplit, BoundaryLineFromSpriteZero) {
    put_sprite(0, 100, 0, 0, 200);
    // Stands for the split having been noticed in this frame. Rendering then takes the boundary
    // from sprite 0 and sets the hold count to 6.
    ppu_regs.split_seen = 1;
    render();
    EXPECT_EQ(ppu_frame.split_line, 112);
    EXPECT_EQ(ppu_frame.split_hold, 6);
    EXPECT_EQ(row(0, 0, 7), "11111111");
    EXPECT_EQ(row(111, 0, 7), "11111111");
    EXPECT_EQ(row(112, 0, 7), "22222222");
    EXPECT_EQ(row(239, 0, 7), "22222222");
}

TEST_F(PpuSplit, RegionChangeAloneKeepsTheVerticalCount) {
    put_tile(0x0000, 3, SOLID3);
    std::fill(ppu_mem.name_tables + 0x400 + 14 * 32, ppu_mem.name_tables + 0x400 + 15 * 32, 3);
    put_sprite(0, 100, 0, 0, 200);
    ppu_regs.split_seen = 1;
    render();
    // Line 112 continues with row 14 of table B, not row 0.
    EXPECT_EQ(row(112, 0, 3), "3333");
    EXPECT_EQ(row(119, 0, 3), "3333");
    EXPECT_EQ(row(120, 0, 3), "2222");

    // A different vertical scroll below the line restarts the count there.
    ppu_regs.split_seen = 1;
    ppu_regs.scroll_y = 8;
    render();
    EXPECT_EQ(row(112, 0, 3), "2222");
    EXPECT_EQ(row(160, 0, 3), "2222");
    EXPECT_EQ(row(112 + 13 * 8, 0, 3), "3333");  // row 14 at line 216
}

TEST_F(PpuSplit, SplitScrollAppliesAboveTheLine) {
    put_tile(0x0000, 3, SOLID3);
    ppu_mem.name_tables[0] = 3;  // row 0, column 0 of table A
    put_sprite(0, 20, 0, 0, 200);
    ppu_regs.split_seen = 1;
    // Tile 3 covers pixels 0-7 of table A, so with a scroll of 4 only its right half stays in
    // view, at columns 0-3.
    ppu_regs.split_scroll_x = 4;
    render();
    EXPECT_EQ(row(0, 0, 7), "33331111");
    EXPECT_EQ(row(40, 0, 7), "22222222");  // line 40: main scroll, table B
}

// A split line of 240 lies past the last line, so the whole picture uses the main registers. The
// hold count is set all the same.
TEST_F(PpuSplit, LowSpriteZeroSetsHoldButDrawsNoSplit) {
    put_sprite(0, 225, 0, 0, 200);
    ppu_regs.split_seen = 1;
    render();
    EXPECT_EQ(ppu_frame.split_line, 240);
    EXPECT_EQ(ppu_frame.split_hold, 6);
    EXPECT_EQ(row(0, 0, 7), "22222222");
}

TEST_F(PpuSplit, SplitHeldForSixFrames) {
    put_sprite(0, 100, 0, 0, 200);
    ppu_regs.split_seen = 1;
    render();
    ppu_regs.split_seen = 0;
    put_sprite(0, 20, 0, 0, 200);  // moving sprite 0 alone changes nothing while held
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        render();
        EXPECT_EQ(ppu_frame.split_hold, 6 - frame);
        EXPECT_EQ(row(111, 0, 3), "1111");
        EXPECT_EQ(row(112, 0, 3), "2222");
    }
    render();
    EXPECT_EQ(row(0, 0, 3), "2222");
}

// ---------------------------------------------------------------------------
// Sprites.

TEST_F(PpuRender, FlippedSpriteRows) {
    put_tile(0x0000, 5, ARROW);
    put_sprite(0, 9, 5, 0x00, 16);   // no flip, palette 0
    put_sprite(1, 9, 5, 0x41, 32);   // horizontal, palette 1
    put_sprite(2, 9, 5, 0x82, 48);   // vertical, palette 2
    put_sprite(3, 9, 5, 0xC3, 64);   // both, palette 3
    ppu_regs.mask = 0x10;
    render();
    // Line 10 is sprite row 0, line 17 sprite row 7.
    EXPECT_EQ(row(10, 16, 23), "pqrBBBBB");
    EXPECT_EQ(row(10, 32, 39), "BBBBButs");
    EXPECT_EQ(row(10, 48, 55), "BBBBBBBx");
    EXPECT_EQ(row(10, 64, 71), "ZBBBBBBB");
    EXPECT_EQ(row(11, 16, 23), "BpBBBBBB");
    EXPECT_EQ(row(11, 32, 39), "BBBBBBsB");
    EXPECT_EQ(row(11, 48, 55), "BBBBBBvB");
    EXPECT_EQ(row(11, 64, 71), "ByBBBBBB");
    EXPECT_EQ(row(17, 16, 23), "BBBBBBBr");
    EXPECT_EQ(row(17, 32, 39), "uBBBBBBB");
    EXPECT_EQ(row(17, 48, 55), "vwxBBBBB");
    EXPECT_EQ(row(17, 64, 71), "BBBBBZzy");
    EXPECT_EQ(row(9, 16, 71), std::string(56, 'B'));
    EXPECT_EQ(row(18, 16, 71), std::string(56, 'B'));
}

TEST_F(PpuRender, SpritesAtTheBottomEdge) {
    put_tile(0x0000, 1, SOLID1);
    put_sprite(0, 0xEE, 1, 0, 8);
    put_sprite(1, 0xEF, 1, 0, 40);
    put_sprite(2, 0xFF, 1, 0, 72);
    ppu_regs.mask = 0x10;
    render();
    EXPECT_EQ(row(239, 0, 23), "BBBBBBBBppppppppBBBBBBBB");
    EXPECT_EQ(row(238, 0, 23), std::string(24, 'B'));
    EXPECT_EQ(row(239, 32, 87), std::string(56, 'B'));
    EXPECT_EQ(row(0, 32, 87), std::string(56, 'B'));  // no wrap to the top
    // Nothing is written below the last line.
    for (size_t i = 256 * 240; i < fb.size(); ++i) ASSERT_EQ(fb[i], SENTINEL) << i;
}

// Tile byte 0x03 has bit 0 set, which selects the table at 0x1000; the pair is then tile 2 above
// tile 3. The tiles at 0x0000 hold colour 3, so a wrong table would show 'r'.
TEST_F(PpuRender, TallSpritesUseTheTileTableFromBit0) {
    put_tile(0x1000, 2, SOLID1);
    put_tile(0x1000, 3, SOLID2);
    put_tile(0x0000, 2, SOLID3);
    put_tile(0x0000, 3, SOLID3);
    put_sprite(0, 50, 0x03, 0x00, 40);
    put_sprite(1, 50, 0x03, 0x80, 80);  // vertical flip swaps the halves
    ppu_regs.mask = 0x10;
    ppu_regs.ctrl = 0x20;
    render();
    EXPECT_EQ(row(51, 40, 47), "pppppppp");
    EXPECT_EQ(row(58, 40, 47), "pppppppp");
    EXPECT_EQ(row(59, 40, 47), "qqqqqqqq");
    EXPECT_EQ(row(66, 40, 47), "qqqqqqqq");
    EXPECT_EQ(row(67, 40, 47), "BBBBBBBB");
    EXPECT_EQ(row(51, 80, 87), "qqqqqqqq");
    EXPECT_EQ(row(66, 80, 87), "pppppppp");
}

TEST_F(PpuRender, EightBySpritesUseCtrlBit3Table) {
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x1000, 1, SOLID2);
    put_sprite(0, 9, 1, 0, 8);
    ppu_regs.mask = 0x10;
    render();
    EXPECT_EQ(row(10, 8, 15), "pppppppp");
    ppu_regs.ctrl = 0x08;
    render();
    EXPECT_EQ(row(10, 8, 15), "qqqqqqqq");
}

TEST_F(PpuRender, SpritePriority) {
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x0000, 2, SOLID2);
    // Sprite 1 covers columns 12-19, so half of it lies over this tile and must vanish there,
    // while columns 12-15 show it over the backdrop.
    ppu_mem.name_tables[2] = 1;  // opaque background at columns 16-23, rows 0-7
    ppu_regs.mask = 0x1E;
    put_sprite(1, 0, 2, 0x20, 12);   // behind: only over the backdrop
    put_sprite(5, 0, 2, 0x01, 52);   // in front, palette 1
    put_sprite(4, 0, 2, 0x00, 48);   // lower number drawn over sprite 5
    put_sprite(9, 0, 1, 0x02, 84);   // palette 2, colour 1 set to the backdrop below
    put_sprite(8, 0, 2, 0x20, 80);   // behind, shows through sprite 9's backdrop pixels
    // Index 25 is colour 1 of sprite palette 2. Sprite 9's pixels now look like the backdrop, and
    // sprite 8 must be seen in the shared columns 84-87.
    ppu_mem.palette[16 + 2 * 4 + 1] = SCENE_PALETTE[0];
    render();
    EXPECT_EQ(row(1, 8, 27), "BBBBqqqq11111111BBBB");
    EXPECT_EQ(row(1, 44, 63), "BBBBqqqqqqqqttttBBBB");
    EXPECT_EQ(row(1, 76, 95), "BBBBqqqqqqqqBBBBBBBB");
}

TEST_F(PpuRender, SpriteLeftColumnMask) {
    put_tile(0x0000, 1, SOLID1);
    // The sprite covers columns 4-11, so with bit 2 of the mask clear only columns 8-11 remain.
    put_sprite(3, 9, 1, 0, 4);
    ppu_regs.mask = 0x18;
    render();
    EXPECT_EQ(row(10, 0, 15), "BBBBBBBBppppBBBB");
    ppu_regs.mask = 0x1C;
    render();
    EXPECT_EQ(row(10, 0, 15), "BBBBppppppppBBBB");
}

// Each case checks both the flag and the pixels, because they are decided separately: a sprite
// hidden behind the background still hits, and one drawn over the backdrop does not. Column 255
// never hits, and neither do the left eight columns when either layer is masked there.
TEST_F(PpuRender, SpriteZeroHit) {
    put_tile(0x0000, 1, SOLID1);
    struct Case {
        const char* name;
        uint8_t mask;
        int x;
        int attr;
        bool opaque_background;
        bool hit;
        const char* line;  // columns x .. x+7 of the sprite's first line
    };
    const Case cases[] = {
        {"over opaque background", 0x1E, 100, 0x00, true, true, "pppppppp"},
        {"behind, over opaque background", 0x1E, 100, 0x20, true, true, "11111111"},
        {"over the backdrop", 0x1E, 100, 0x00, false, false, "pppppppp"},
        {"behind, over the backdrop", 0x1E, 100, 0x20, false, false, "pppppppp"},
        {"sprites only", 0x16, 100, 0x00, true, false, "pppppppp"},
        {"column 255 only", 0x1E, 255, 0x00, true, false, "p"},
        {"column 254 reached", 0x1E, 254, 0x00, true, true, "pp"},
        {"left columns shown", 0x1E, 0, 0x00, true, true, "pppppppp"},
        {"left background hidden", 0x1C, 0, 0x00, true, false, "pppppppp"},
        {"left sprites hidden", 0x1A, 0, 0x00, true, false, "11111111"},
        {"left sprites hidden, right half", 0x1A, 4, 0x00, true, true, "1111pppp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_table(0, c.opaque_background ? 1 : 0);
        put_sprite(0, 49, 1, c.attr, c.x);
        ppu_regs.mask = c.mask;
        // Cleared by hand so that a hit from the previous case cannot carry over into this one.
        ppu_regs.status = 0x00;
        fb.assign(fb.size(), SENTINEL);
        render();
        EXPECT_EQ((ppu_regs.status & 0x40) != 0, c.hit);
        // At x = 255 and 254 the sprite is cut by the right edge. The length of the expected
        // string limits the read to pixels of that line.
        const int width = static_cast<int>(std::string(c.line).size());
        EXPECT_EQ(row(50, c.x, c.x + width - 1), c.line);
        // A frame nobody looks at decides the hit the same way.
        ppu_regs.status = 0x00;
        ppu_render_frame_unseen(fb.data());
        EXPECT_EQ((ppu_regs.status & 0x40) != 0, c.hit) << "unseen frame";
    }
}

TEST_F(PpuRender, SpriteZeroHitAgainstAHigherSprite) {
    put_tile(0x0000, 1, SOLID1);
    // Sprite 0 is behind and sprite 1 in front at the same place. The background has no opaque
    // pixel, so the expected flag can only come from the two sprites meeting.
    put_sprite(0, 49, 1, 0x20, 100);
    put_sprite(1, 49, 1, 0x01, 100);
    ppu_regs.mask = 0x1E;  // background on but all backdrop
    render();
    EXPECT_NE(ppu_regs.status & 0x40, 0);
    EXPECT_EQ(row(50, 100, 107), "ssssssss");
    ppu_regs.status = 0x00;
    ppu_render_frame_unseen(fb.data());
    EXPECT_NE(ppu_regs.status & 0x40, 0) << "unseen frame";
}

// A frame nobody looks at is not drawn, but a later frame that shows it
// (rendering switched off keeps the last picture) gets it exactly, and a
// later drawn frame shows nothing of it.
TEST_F(PpuRender, UnseenFrameKeepsItsPictureForALaterFrame) {
    put_tile(0x0000, 1, FRAME);
    put_tile(0x0000, 2, ARROW);
    put_tile(0x0000, 3, SOLID3);
    // Fills tiles, attributes and all 64 sprites with varied values, so a picture kept only in
    // part would differ somewhere. The & 0xE3 keeps the flip, priority and palette bits; the
    // remainders 224 and 248 keep each sprite wholly on screen.
    auto scene_a = [] {
        for (int i = 0; i < 0x3C0; ++i) ppu_mem.name_tables[i] = static_cast<uint8_t>(i % 3 + 1);
        for (int i = 0; i < 64; ++i) ppu_mem.name_tables[0x3C0 + i] = static_cast<uint8_t>(i * 37);
        for (int n = 0; n < 64; ++n) put_sprite(n, (n * 29) % 224, n % 4, (n * 0x45) & 0xE3, (n * 53) % 248);
        ppu_regs.scroll_x = 13;
        ppu_regs.scroll_y = 5;
        ppu_regs.mask = 0x1E;
    };
    // Leaves the attribute bytes of scene A in place. The reference picture and the cases below
    // both run scene_a() before scene_b(), and that order must stay the same for them to be
    // comparable.
    auto scene_b = [] {
        fill_table(0, 3);
        for (int n = 0; n < 64; ++n) put_sprite(n, 0xF8, 0, 0, 0);
        put_sprite(5, 100, 2, 0x41, 60);
        ppu_regs.scroll_x = 0;
        ppu_regs.scroll_y = 0;
        ppu_regs.mask = 0x1E;
    };
    scene_a();
    render();
    const std::vector<uint32_t> picture_a = fb;
    scene_b();
    render();
    const std::vector<uint32_t> picture_b = fb;
    // If the two scenes looked alike, the cases below could not tell which one was shown.
    ASSERT_NE(picture_a, picture_b);

    struct Case {
        const char* name;
        bool second_frame_on;  // scene B with rendering on, else switched off
        const std::vector<uint32_t>* shown;
    };
    const Case cases[] = {
        {"switched off: the unseen picture", false, &picture_a},
        {"drawn: nothing of the unseen one", true, &picture_b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fb.assign(fb.size(), SENTINEL);
        scene_a();
        ppu_render_frame_unseen(fb.data());
        scene_b();
        if (!c.second_frame_on) {
            // With rendering off, the stored picture of scene A must survive this unseen frame as
            // well, and the final render() has to bring it out although memory already holds scene
            // B.
            ppu_regs.mask = 0x00;
            ppu_render_frame_unseen(fb.data());  // another unseen frame, switched off
        }
        render();
        // The vectors are compared inside EXPECT_TRUE, so a mismatch is reported without listing
        // pixel values.
        EXPECT_TRUE(fb == *c.shown);
    }
}

// ---------------------------------------------------------------------------
// The mapper's scanline counter and the wide-screen mode.

TEST_F(PpuRender, ScanlineCounterClockedOncePerLineWithBackgroundOn) {
    mapper_state.mapper = 4;
    mapper_state.irq_latch = 255;
    mapper_state.irq_reload = 1;
    mapper_state.irq_enabled = 0;
    ppu_regs.mask = 0x10;
    render();
    EXPECT_EQ(mapper_state.irq_counter, 0);  // sprites only: no clock
    ppu_regs.mask = 0x08;
    render();
    // 240 lines give 240 clocks: the first reloads the counter with 255, the other 239 count it
    // down to 16.
    EXPECT_EQ(mapper_state.irq_counter, 255 - 239);
    // Asks for a reload again, so the unseen frame starts from the same state and has to end at
    // the same count.
    mapper_state.irq_reload = 1;
    ppu_render_frame_unseen(fb.data());
    EXPECT_EQ(mapper_state.irq_counter, 255 - 239) << "unseen frame";
}

TEST_F(PpuRender, WideScreenMargins) {
    put_tile(0x0000, 1, SOLID1);
    fill_table(0x000, 1);
    // The margins reach past the edges of table A, so table B needs the same tile for them to show
    // '1'.
    fill_table(0x400, 1);
    wide_screen.margin_left = 8;
    wide_screen.margin_right = 8;
    wide_screen.requested_left = 4;
    wide_screen.enabled = 1;
    // The wide position replaces the OAM column: the sprite starts at -4, left of what the OAM
    // byte 0 can express. With a margin of 8 that is buffer column 4, so it covers 4-11.
    wide_screen.sprite_x[0] = -4;
    put_sprite(0, 9, 1, 0x01, 0);
    ppu_regs.mask = 0x1E;
    render();
    // 8 + 256 + 8 pixels per row. Screen column x is at buffer column x + 8.
    const int width = 272;
    // Columns -8..-5 are outside the requested extent: opaque black.
    EXPECT_EQ(fb[0], 0xFF000000u);
    EXPECT_EQ(fb[3], 0xFF000000u);
    EXPECT_EQ(row(0, 4, 12, width), "111111111");
    EXPECT_EQ(row(10, 4, 12, width), "ssssssss1");
    EXPECT_EQ(row(239, 264, 271, width), "11111111");
    EXPECT_EQ(ppu_regs.status & 0x40, 0x40);
}

TEST_F(PpuRender, WideScreenMarginsAreBoundedByTheFramebuffer) {
    // Far more than a buffer of 512 x 240 pixels can hold. The renderer has to limit the margins
    // itself, and the 16 extra pixels at the end show whether it wrote too far.
    wide_screen.margin_left = 100000;
    wide_screen.margin_right = 100000;
    ppu_regs.mask = 0x0A;
    std::vector<uint32_t> big(512 * 240 + 16, SENTINEL);
    ppu_render_frame(big.data());
    for (size_t i = 512 * 240; i < big.size(); ++i) EXPECT_EQ(big[i], SENTINEL) << i;
}

// ---------------------------------------------------------------------------
// Output palette independence.

TEST_F(PpuRender, FrameHoldsCanonicalColoursWhateverThePalette) {
    put_tile(0x0000, 1, FRAME);
    fill_table(0, 1);
    put_sprite(0, 30, 1, 0x03, 30);
    ppu_regs.mask = 0x1E;
    render();
    const std::vector<uint32_t> canonical = fb;
    // Only the output palette changes between these frames; the scene stays as it was, so every
    // pixel must match the first picture.
    for (int kind : {1, 2}) {
        palette_build(kind);
        fb.assign(fb.size(), SENTINEL);
        render();
        EXPECT_EQ(fb, canonical) << kind;
    }
    // The output palette is shared by the whole test program, and the fixture resets it only
    // before its own tests, so it is put back here for others.
    palette_reset_for_tests();
}

TEST_F(PpuRender, PaletteWritesShowInTheNextFrame) {
    put_tile(0x0000, 1, FRAME);
    fill_table(0, 1);
    put_sprite(5, 30, 1, 0x01, 30);
    ppu_regs.mask = 0x1E;
    render();
    EXPECT_EQ(row(0, 0, 7), "11111111");
    EXPECT_EQ(row(31, 30, 37), "ssssssss");
    // Changes palette memory without touching tiles or OAM, so a renderer that kept converted
    // colours from the last frame would fail here. The letters name the colour, so the sprite
    // reads '2' although its entry is 's'.
    ppu_mem.palette[1] = SCENE_PALETTE[3];   // background colour 1 now shows as 3
    ppu_mem.palette[21] = SCENE_PALETTE[2];  // sprite palette 1, colour 1 now shows as 2
    render();
    EXPECT_EQ(row(0, 0, 7), "33333333");
    EXPECT_EQ(row(31, 30, 37), "22222222");
}

// ---------------------------------------------------------------------------
// Sprite-0 hit line.

TEST_F(PpuRender, SpriteZeroHitLine) {
    // Opaque in its bottom row only, so a hit needs the exact line, not just overlapping tiles.
    TileArt LOW = {"00000000", "00000000", "00000000", "00000000",
                   "00000000", "00000000", "00000000", "11111111"};
    put_tile(0x0000, 1, SOLID1);
    put_tile(0x0000, 3, LOW);
    struct Case {
        const char* name;
        uint8_t mask;
        int y, x, tile;
        uint8_t scroll_x, scroll_y;
        int expected;
    };
    // Background: tile 3 at row 6 (lines 48-55), opaque only on line 55.
    const Case cases[] = {
        {"first overlapping line", 0x1E, 49, 100, 1, 0, 0, 55},
        {"scroll moves the background", 0x1E, 49, 100, 1, 0, 4, 51},
        {"transparent sprite", 0x1E, 49, 100, 0, 0, 0, 240},
        {"backdrop only", 0x1E, 100, 100, 1, 0, 0, 240},
        {"background off", 0x16, 49, 100, 1, 0, 0, 240},
        {"sprite hidden", 0x1E, 239, 100, 1, 0, 0, 240},
        {"column 255 never counts", 0x1E, 49, 255, 1, 1, 0, 240},
        {"left columns masked", 0x1C, 49, 0, 1, 0, 0, 240},
        {"left columns shown", 0x1E, 49, 0, 1, 0, 0, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_table(0, 0);
        std::fill(ppu_mem.name_tables + 6 * 32, ppu_mem.name_tables + 7 * 32, 3);
        put_sprite(0, c.y, c.tile, 0, c.x);
        ppu_regs.mask = c.mask;
        ppu_regs.scroll_x = c.scroll_x;
        ppu_regs.scroll_y = c.scroll_y;
        // Asked without rendering a frame, so the answer must come from the registers and memory
        // alone.
        EXPECT_EQ(ppu_sprite0_hit_line(), c.expected);
    }
}

// ---------------------------------------------------------------------------
// OAM debug picture.

TEST_F(PpuRender, OamViewCellsFramesAndTiles) {
    put_tile(0x0000, 5, ARROW);
    put_sprite(0, 10, 5, 0x01, 0);   // visible, palette 1
    put_sprite(1, 10, 5, 0x20, 0);   // visible, behind
    put_sprite(9, 0xF0, 5, 0x40, 0); // hidden, horizontally flipped
    // 64 cells of 32 x 32 pixels, eight to a row: entry n is at column n % 8 and row n / 8. A tile
    // at 4x fills its cell, and the one-pixel frame covers its edge.
    std::vector<uint32_t> view(256 * 256, SENTINEL);
    ppu_render_oam_view(view.data());
    auto at = [&](int x, int y) { return view[y * 256 + x]; };
    // Cell 0 (palette 1): frame, then the arrow's first row at 4x scale.
    EXPECT_EQ(at(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(at(31, 17), 0xFF00FFFFu);
    EXPECT_EQ(at(1, 1), palette_colour(SCENE_PALETTE[21]));
    // (4, 3) lies in art pixel 4 / 4 = 1 of row 0, which is colour 2 of sprite palette 1: entry
    // 22.
    EXPECT_EQ(at(4, 3), palette_colour(SCENE_PALETTE[22]));
    EXPECT_EQ(at(8, 1), palette_colour(SCENE_PALETTE[23]));
    // Art pixel 3 of row 0 is transparent and shows the fill colour of a visible cell; hidden
    // cells use a darker one.
    EXPECT_EQ(at(12, 1), 0xFF200020u);
    EXPECT_EQ(at(30, 30), palette_colour(SCENE_PALETTE[23]));
    // Cell 1: behind priority frame.
    EXPECT_EQ(at(32, 5), 0xFFFFFF00u);
    // Cell 9 (row 1, column 1): hidden, dimmed, flipped.
    EXPECT_EQ(at(32, 32), 0xFF303030u);
    const uint32_t c = palette_colour(SCENE_PALETTE[17]);
    // A hidden entry's colours are cut to a quarter per channel, while the alpha byte stays 0xFF.
    const uint32_t dim = 0xFF000000u | (((c >> 16) & 0xFF) / 4) << 16 |
                         (((c >> 8) & 0xFF) / 4) << 8 | (c & 0xFF) / 4;
    // x = 30 within the cell is art pixel 7, which the horizontal flip turns into pixel 0, colour
    // 1 of palette 0. x = 10 is pixel 2, flipped to the transparent pixel 5.
    EXPECT_EQ(at(32 + 30, 33), dim);
    EXPECT_EQ(at(32 + 10, 33), 0xFF181818u);
    // Hidden entries elsewhere are dark frames with the empty tile.
    EXPECT_EQ(at(64, 64), 0xFF303030u);
    // Column 80 / 32 = 2 and row 2 give cell 18, an entry hidden by SetUp whose tile 0 has no art.
    EXPECT_EQ(at(80, 80), 0xFF181818u);
}

}  // namespace
}  // namespace test_ppu_render
