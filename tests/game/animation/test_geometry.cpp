// Edge geometry against reference models written from the formulas: the
// room-RAM tile address over every row, column and name table; the tile
// count over every phase and half-size; the start point and the step over
// rows, columns, offsets and both scrolling axes; the lowest-bit index, the
// decimal split and the tile-class rule over every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "game/animation/routines.h"
#include "game/player/routines.h"
#include "tests/game/animation/animation_fixture.h"

namespace {

using animtest::call;
using animtest::mem;

class Geometry : public animtest::AnimationTest {};

// $6000 | (n & 1) << 10 | (r >> 3) << 5 | c >> 3.
TEST_F(Geometry, TileAddressOfEveryPoint) {
    int bad = 0;
    for (int n = 0; n < 4; ++n)
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                mem(game::EdgeRow) = static_cast<uint8_t>(r);
                mem(game::EdgeColumn) = static_cast<uint8_t>(c);
                mem(game::PointNameTable) = static_cast<uint8_t>(n);
                ASSERT_FALSE(call(func_E96A));
                const int want = 0x6000 | (n & 1) << 10 | (r >> 3) << 5 | c >> 3;
                const int got = mem(game::TilePointer) | mem(game::TilePointer + 1) << 8;
                if (got != want || cpu.a != want >> 8 || cpu.s != 0xFD) {
                    if (++bad < 5) ADD_FAILURE() << n << " " << r << " " << c << ": $" << std::hex << got;
                }
            }
    EXPECT_EQ(bad, 0);
    // Only TilePointer is written.
    mem(game::EdgeRow) = 100;
    mem(game::EdgeColumn) = 100;
    mem(game::PointNameTable) = 1;
    testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_E96A));
    EXPECT_EQ(before.changes(), before.differing({{game::TilePointer, 0x8C}, {game::TilePointer + 1, 0x65}}));
    // The worked values.
    const struct {
        int r, c, n, addr;
    } cases[] = {{0, 0, 0, 0x6000}, {0, 0, 1, 0x6400}, {239, 255, 0, 0x63BF}, {7, 7, 0, 0x6000}};
    for (const auto& k : cases) EXPECT_EQ(animtest::tile_address(k.r, k.c, k.n), k.addr);
}

// The tiles an edge of half-size h starting at phase t touches.
TEST_F(Geometry, TileCountOfEveryPhaseAndHalfSize) {
    for (int t = 0; t < 8; ++t)
        for (int h = 0; h < 256; ++h) {
            SCOPED_TRACE(testing::Message() << "t " << t << " h " << h);
            cpu.a = static_cast<uint8_t>(t);
            cpu.y = static_cast<uint8_t>(h);
            cpu.x = t != 0;
            ASSERT_FALSE(call(func_E8CE));
            const int first = (8 - t) & 7;
            const int span = (2 * h) & 0xFF;
            const int rest = span >= first ? span - first : span - first + 8;
            const int want = ((t != 0) + (rest >> 3) + ((rest & 7) != 0)) & 0xFF;
            ASSERT_EQ(cpu.a, want);
            EXPECT_EQ(cpu.y, rest & 0xFF);
            EXPECT_EQ(mem(game::EdgeTileCount), rest >> 3);
            // Read as tiles: a span that leaves its first tile counts the
            // tiles of the pixels [t, t + 2h) it touches.
            if (h > 0 && h < 128 && span >= first) {
                const int touched = (t + 2 * h - 1) / 8 + 1;
                EXPECT_EQ(cpu.a, touched);
            }
        }
    // The worked values: (t, h) -> tiles.
    const int cases[][3] = {{0, 8, 2}, {3, 8, 3}, {6, 1, 1}, {5, 1, 2}};
    for (const auto& k : cases) {
        cpu.a = static_cast<uint8_t>(k[0]);
        cpu.y = static_cast<uint8_t>(k[1]);
        cpu.x = k[0] != 0;
        ASSERT_FALSE(call(func_E8CE));
        EXPECT_EQ(cpu.a, k[2]) << k[0] << " " << k[1];
    }
}

struct Point {
    int row, column, name_table;
};

// The start point: row - row offset with the 240-line wrap, column - column
// offset with the 256-column crossing; the name table moves (+1) on a row
// wrap only while ScrollDirection bit 1 is clear, on a column crossing only
// while it is set.
Point start_point(Point p, int row_offset, int column_offset, bool side_by_side) {
    Point out = p;
    bool row_wrap = false;
    if (row_offset < 0x80) {
        out.row = p.row - row_offset;
        if (out.row < 0) out.row += 240, row_wrap = true;
    } else {
        out.row = p.row + (256 - row_offset);
        if (out.row >= 240) out.row -= 240, row_wrap = true;
    }
    out.row &= 0xFF;
    const int column = p.column - (column_offset < 0x80 ? column_offset : column_offset - 256);
    const bool crossing = column < 0 || column > 255;
    out.column = column & 0xFF;
    if (row_wrap && !side_by_side) out.name_table++;
    if (crossing && side_by_side) out.name_table++;
    out.name_table &= 0xFF;
    return out;
}

TEST_F(Geometry, StartPointOverRowsColumnsAndOffsets) {
    for (const bool side : {false, true}) {
        mem(game::ScrollDirection) = side ? 2 : 1;
        int bad = 0;
        for (int v = 0; v < 256; ++v)
            for (int off = 0; off < 256; ++off)
                for (const bool rows : {true, false}) {
                    const Point p{rows ? v : 100, rows ? 100 : v, 6};
                    const int ro = rows ? off : 0, co = rows ? 0 : off;
                    mem(game::PointRow) = static_cast<uint8_t>(p.row);
                    mem(game::PointColumn) = static_cast<uint8_t>(p.column);
                    mem(game::PointNameTable) = static_cast<uint8_t>(p.name_table);
                    mem(game::EdgeRow) = static_cast<uint8_t>(ro);
                    mem(game::EdgeColumn) = static_cast<uint8_t>(co);
                    ASSERT_FALSE(call(func_E90F));
                    const Point want = start_point(p, ro, co, side);
                    const bool ok = mem(game::EdgeRow) == want.row && mem(game::EdgeColumn) == want.column &&
                                    mem(game::PointNameTable) == want.name_table &&
                                    mem(game::EdgeRowPhase) == (want.row & 7) &&
                                    mem(game::EdgeColumnPhase) == (want.column & 7) && cpu.s == 0xFD;
                    if (!ok && ++bad < 5)
                        ADD_FAILURE() << "side " << side << (rows ? " row " : " column ") << v << " offset " << off
                                      << ": " << int(mem(game::EdgeRow)) << "," << int(mem(game::EdgeColumn))
                                      << "," << int(mem(game::PointNameTable)) << " want " << want.row << ","
                                      << want.column << "," << want.name_table;
                }
        EXPECT_EQ(bad, 0);
    }
}

// The worked start points: (row, row offset, row out, table moves on the
// stacked axis) and (column, column offset, column out, moves side by side).
TEST_F(Geometry, StartPointWorkedCases) {
    const struct {
        int row, offset, out;
        bool moves;
    } rows[] = {{100, 0, 100, false}, {8, 0x10, 232, true}, {232, 0xF0, 8, true},
                {239, 0x80, 127, true}, {10, 0x08, 2, false}};
    const struct {
        int column, offset, out;
        bool moves;
    } columns[] = {{4, 0x08, 252, true}, {250, 0xF8, 2, true}, {100, 0, 100, false}};
    for (const bool side : {false, true}) {
        mem(game::ScrollDirection) = side ? 2 : 0;
        for (const auto& k : rows) {
            mem(game::PointRow) = static_cast<uint8_t>(k.row);
            mem(game::PointColumn) = 100;
            mem(game::PointNameTable) = 1;
            mem(game::EdgeRow) = static_cast<uint8_t>(k.offset);
            mem(game::EdgeColumn) = 0;
            cpu.y = 0x73;  // kept for the caller
            ASSERT_FALSE(call(func_E90F));
            EXPECT_EQ(mem(game::EdgeRow), k.out) << k.row;
            EXPECT_EQ(cpu.y, 0x73) << k.row;
            EXPECT_EQ(mem(game::PointNameTable), k.moves && !side ? 2 : 1) << k.row;
        }
        for (const auto& k : columns) {
            mem(game::PointRow) = 100;
            mem(game::PointColumn) = static_cast<uint8_t>(k.column);
            mem(game::PointNameTable) = 1;
            mem(game::EdgeRow) = 0;
            mem(game::EdgeColumn) = static_cast<uint8_t>(k.offset);
            ASSERT_FALSE(call(func_E90F));
            EXPECT_EQ(mem(game::EdgeColumn), k.out) << k.column;
            EXPECT_EQ(mem(game::PointNameTable), k.moves && side ? 2 : 1) << k.column;
        }
    }
    // A crossing from name table 1 gives 2, whose image is 0.
    mem(game::PointNameTable) = 2;
    mem(game::EdgeRow) = 0;
    ASSERT_FALSE(call(func_E96A));
    EXPECT_EQ(mem(game::TilePointer + 1) & 0x04, 0);
}

// The step: row + step, 240-255 moved by +16; column + step, a carry past
// 255 is a crossing; the same name-table rule (bit 1 of the scroll
// direction alone: every direction is tried).
TEST_F(Geometry, StepOverRowsColumnsAndBothAxes) {
    for (int direction = 0; direction < 4; ++direction) {
        const bool side = direction & 2;
        mem(game::ScrollDirection) = static_cast<uint8_t>(direction);
        for (int v = 0; v < 256; ++v)
            for (const int step : {0, 8}) {
                for (const bool rows : {true, false}) {
                    SCOPED_TRACE(testing::Message() << direction << (rows ? " row " : " column ") << v << " step " << step);
                    const int r = rows ? v : 40, c = rows ? 40 : v;
                    mem(game::EdgeRow) = static_cast<uint8_t>(r);
                    mem(game::EdgeColumn) = static_cast<uint8_t>(c);
                    mem(game::EdgeStepRow) = static_cast<uint8_t>(rows ? step : 0);
                    mem(game::EdgeStepColumn) = static_cast<uint8_t>(rows ? 0 : step);
                    mem(game::PointNameTable) = 0;
                    ASSERT_FALSE(call(func_E98E));
                    int row = (r + (rows ? step : 0)) & 0xFF;
                    const bool row_wrap = row >= 240;
                    if (row_wrap) row = (row + 16) & 0xFF;
                    const int column_sum = c + (rows ? 0 : step);
                    const int moves = (row_wrap && !side) + (column_sum > 255 && side);
                    ASSERT_EQ(mem(game::EdgeRow), row);
                    ASSERT_EQ(mem(game::EdgeColumn), column_sum & 0xFF);
                    ASSERT_EQ(mem(game::PointNameTable), moves);
                }
            }
    }
}

TEST_F(Geometry, NameTableSelectSwap) {
    for (int v = 0; v < 4; ++v) {
        mem(game::PpuCtrlShadow) = static_cast<uint8_t>(0x90 | v);
        ASSERT_FALSE(call(func_E9B7));
        EXPECT_EQ(mem(game::PpuCtrlShadow), 0x90 | (v ^ 3));
        ASSERT_FALSE(call(func_E9B7));
        EXPECT_EQ(mem(game::PpuCtrlShadow), 0x90 | v);
    }
}

TEST_F(Geometry, ObjectPoint) {
    mem(0x0330 + 0xC) = 0x01;
    mem(0x0330 + 0xD) = 0x64;
    mem(0x0330 + 0xE) = 0xC8;
    cpu.x = 0x30;
    testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_E8BE));
    EXPECT_EQ(before.changes(),
              before.differing({{game::PointNameTable, 0x01}, {game::PointRow, 0x64}, {game::PointColumn, 0xC8}}));
    EXPECT_EQ(cpu.a, 0xC8);
    EXPECT_EQ(cpu.x, 0x30);
}

// The point of enemy slot X (the callers enter with the slot in X):
// column, row and name table from the slot's own bytes, A = the name table;
// X and Y kept.
TEST_F(Geometry, EnemyPoint) {
    for (uint8_t slot : {0x20, 0x50}) {
        SCOPED_TRACE(int(slot));
        for (int k = 0; k < 0x60; ++k) {
            mem(static_cast<uint16_t>(game::EnemyTable + k)) = static_cast<uint8_t>(0x80 + k);
            mem(static_cast<uint16_t>(game::EnemyExtTable + k)) = static_cast<uint8_t>(0x10 + k);
        }
        cpu.a = 0x5C;
        cpu.x = slot;
        cpu.y = 0x73;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E792));
        const auto name_table = static_cast<uint8_t>(0x10 + slot + 7);
        EXPECT_EQ(before.changes(), before.differing({{game::PointColumn, static_cast<uint8_t>(0x80 + slot + 1)},
                                                      {game::PointRow, static_cast<uint8_t>(0x80 + slot)},
                                                      {game::PointNameTable, name_table}}));
        EXPECT_EQ((std::vector<int>{cpu.a, cpu.x, cpu.y}), (std::vector<int>{name_table, slot, 0x73}));
    }
}

// The step to the next sprite entry ($E193: X + 4; $E194: its last three
// increments), Z set when X wrapped to 0; the digit tile ($E173) stores
// A OR $A0 in the entry's tile byte first. Memory, A and Y kept otherwise.
TEST_F(Geometry, SpriteEntrySteps) {
    const struct {
        RoutineFn entry;
        uint8_t x, x_after;
    } cases[] = {{func_E193, 0x10, 0x14}, {func_E193, 0xFC, 0x00}, {func_E193, 0x7D, 0x81},
                 {func_E194, 0x10, 0x13}, {func_E194, 0xFD, 0x00}, {func_E173, 0x24, 0x28},
                 {func_E173, 0xFC, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.x) << " " << int(c.x_after));
        for (int k = 0; k < 0x100; ++k) mem(static_cast<uint16_t>(game::OamBuffer + k)) = static_cast<uint8_t>(k ^ 0x55);
        const bool digit = c.entry == static_cast<RoutineFn>(func_E173);
        cpu.a = 0x07;
        cpu.x = c.x;
        cpu.y = 0x73;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.entry));
        std::map<uint16_t, uint8_t> want;
        if (digit) want[static_cast<uint16_t>(game::OamBuffer + ((c.x + 1) & 0xFF))] = 0xA7;
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ((std::vector<int>{cpu.a, cpu.x, cpu.y, cpu.z}),
                  (std::vector<int>{digit ? 0xA7 : 0x07, c.x_after, 0x73, c.x_after == 0}));
    }
}

// Index of the lowest set bit, 8 for 0; X kept and saved in $0E.
TEST_F(Geometry, LowestBitIndexOfEveryByte) {
    for (int v = 0; v < 256; ++v) {
        cpu.a = static_cast<uint8_t>(v);
        cpu.x = static_cast<uint8_t>(0xFF - v);
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E1E1));
        ASSERT_EQ(before.changes(), before.differing({{0x0E, 0xFF - v}})) << v;
        int want = 8;
        for (int b = 7; b >= 0; --b)
            if (v >> b & 1) want = b;
        ASSERT_EQ(cpu.a, want) << v;
        ASSERT_EQ(cpu.x, 0xFF - v);
        ASSERT_EQ(mem(0x0E), 0xFF - v);
    }
}

TEST_F(Geometry, DecimalDigitsOfEveryByte) {
    for (int v = 0; v < 256; ++v) {
        cpu.a = static_cast<uint8_t>(v);
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E198));
        const std::map<uint16_t, uint8_t> digits = {{0x02, static_cast<uint8_t>(v / 100)},
                                                    {0x01, static_cast<uint8_t>(v / 10 % 10)},
                                                    {0x00, static_cast<uint8_t>(v % 10)},
                                                    {0x0A, 10}};
        ASSERT_EQ(before.changes(), before.differing(digits)) << v;
        ASSERT_EQ(cpu.y, v / 10 % 10);
        ASSERT_EQ(cpu.a, v % 10);
        ASSERT_EQ(mem(0x0A), 10);
    }
}

TEST_F(Geometry, DivisionAndDivisorZero) {
    for (int d = 1; d < 256; d += 7)
        for (int v = 0; v < 256; ++v) {
            cpu.a = static_cast<uint8_t>(v);
            mem(0x0A) = static_cast<uint8_t>(d);
            testsupport::RamSnapshot before;
            ASSERT_FALSE(call(func_E1AD));
            ASSERT_TRUE(before.changes().empty());
            ASSERT_EQ(cpu.y, v / d);
            ASSERT_EQ(cpu.a, v % d);
            ASSERT_EQ(cpu.c, 1);
        }
    testsupport::capture_stderr();
    for (int k = 0; k < 2; ++k) {
        cpu.a = 0x37;
        cpu.y = 0x99;
        cpu.c = 0;
        mem(0x0A) = 0;
        ASSERT_FALSE(call(func_E1AD));
        EXPECT_EQ(cpu.y, 0);
        EXPECT_EQ(cpu.a, 0x37);
        EXPECT_EQ(cpu.c, 1);
    }
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Not a wall from $70 on, from $80 on in area $10; A kept, Y = the area.
TEST_F(Geometry, TileClassOfEveryTileInBothAreaRules) {
    for (const int area : {0x00, 0x10, 0x11}) {
        mem(game::AreaNumber) = static_cast<uint8_t>(area);
        for (int tile = 0; tile < 256; ++tile) {
            cpu.a = static_cast<uint8_t>(tile);
            testsupport::RamSnapshot before;
            ASSERT_FALSE(call(func_D651));
            ASSERT_TRUE(before.changes().empty());
            const bool free = tile >= (area == 0x10 ? 0x80 : 0x70);
            ASSERT_EQ(cpu.c, free) << area << " " << tile;
            ASSERT_EQ(cpu.a, tile);
            ASSERT_EQ(cpu.y, area);
        }
    }
}

}  // namespace
