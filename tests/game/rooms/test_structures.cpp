// The structure writer called on its own against hand-drawn RoomRam images:
// row headers, the right edge, the bottom limit, the block table's index and
// the attribute fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

constexpr uint16_t STRUCTURE = 0x9D00;

// Block b's tiles are 4b .. 4b + 3 (mod 256) in this image's block table.
std::vector<uint8_t> block_table() {
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return t;
}

class StructureWriter : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // Draws the structure at `cursor` with the given palettes; RoomRam
    // starts as `expected` does: tiles $11, attributes $00.
    void draw(const std::vector<uint8_t>& structure, uint16_t cursor, uint8_t palette = 0, uint8_t room_palette = 0) {
        testsupport::InesBuilder image = base_image();
        image.put(AREA_BANK, BLOCK_TABLE, block_table());
        image.put(AREA_BANK, STRUCTURE, structure);
        load_entering(image);
        std::memset(cart_ram.data, 0x11, 0x800);
        for (int h : {0x3C0, 0x7C0}) std::memset(cart_ram.data + h, 0x00, 0x40);
        expected.assign(cart_ram.data, cart_ram.data + 0x800);
        ram(game::StructurePointer) = static_cast<uint8_t>(STRUCTURE);
        ram(game::StructurePointer + 1) = STRUCTURE >> 8;
        ram(game::RoomRamCursor) = static_cast<uint8_t>(cursor);
        ram(game::RoomRamCursor + 1) = static_cast<uint8_t>(cursor >> 8);
        ram(game::StructurePalette) = palette;
        ram(game::RoomPalette) = room_palette;
        ASSERT_FALSE(call(func_EF8C));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }

    // Block b drawn with its top-left tile at RoomRam offset `at` ($000-$7FF).
    void block(int at, int b) {
        const uint8_t t = static_cast<uint8_t>(4 * b);
        expected[static_cast<size_t>(at)] = t;
        expected[static_cast<size_t>(at + 1)] = static_cast<uint8_t>(t + 1);
        expected[static_cast<size_t>(at + 0x20)] = static_cast<uint8_t>(t + 2);
        expected[static_cast<size_t>(at + 0x21)] = static_cast<uint8_t>(t + 3);
    }

    // Offsets where RoomRam differs from `expected`.
    std::vector<int> differences() const {
        std::vector<int> d;
        for (int i = 0; i < 0x800; ++i)
            if (cart_ram.data[i] != expected[static_cast<size_t>(i)]) d.push_back(i);
        return d;
    }

    std::vector<uint8_t> expected;
};

TEST_F(StructureWriter, HeaderZeroDrawsSixteenBlocks) {
    std::vector<uint8_t> s = {0x00};
    for (int b = 0; b < 16; ++b) s.push_back(static_cast<uint8_t>(b + 1));
    s.push_back(0xFF);
    draw(s, 0x6000);
    for (int b = 0; b < 16; ++b) block(2 * b, b + 1);
    EXPECT_EQ(differences(), std::vector<int>{});
}

// $F3 starts 30 tiles right: one block in columns 30-31, the right edge ends
// the row, and the next header is the byte after its three block numbers.
// The same holds for a 4-block row at block column 14.
TEST_F(StructureWriter, RightEdgeEndsTheRowAndTheNextRowIsReadAfterIt) {
    draw({0xF3, 0x05, 0x06, 0x07, 0x01, 0x08, 0xFF}, 0x6000);
    block(30, 5);
    block(0x40, 8);
    EXPECT_EQ(differences(), std::vector<int>{});

    testsupport::reset_runtime();
    draw({0x04, 0x01, 0x02, 0x03, 0x04, 0x11, 0x05, 0xFF}, 0x6400 + 28);
    block(0x400 + 28, 1);
    block(0x400 + 30, 2);
    block(0x400 + 0x40 + 30, 5);  // offset 1 block from column 28
    EXPECT_EQ(differences(), std::vector<int>{});
}

// The bottom limit: blocks at tile rows 26-27 and 28-29 are drawn, the first
// block whose top-left is at offset $3A0 or beyond ends the structure (in
// either half), the attribute bytes are never reached.
TEST_F(StructureWriter, BlocksAtOrBelowOffset3A0EndTheStructure) {
    draw({0x01, 0x07, 0x01, 0x08, 0x01, 0x09, 0xFF}, 0x6340);
    block(0x340, 7);
    block(0x380, 8);
    EXPECT_EQ(differences(), std::vector<int>{});

    for (uint16_t cursor : {0x639E, 0x679E}) {  // row 28, column 30, plus one block: $3A0
        testsupport::reset_runtime();
        draw({0x11, 0x07, 0x00, 0x02, 0xFF}, cursor);
        EXPECT_EQ(differences(), std::vector<int>{});
    }
}

TEST_F(StructureWriter, BlocksOneAndSixtyFiveReadTheSameTiles) {
    draw({0x02, 0x01, 0x41, 0xFF}, 0x6000);
    block(0, 1);
    block(2, 1);
    EXPECT_EQ(differences(), std::vector<int>{});
}

// A block of palette 2 in a room of palette 0: tile row 2, column 2 is
// quadrant 3 of $63C0; row 0, column 2 quadrant 1; row 4, column 4 byte
// $63C9; the other half uses $67C0. Equal palettes leave the byte alone.
TEST_F(StructureWriter, AttributeFieldOfEachBlock) {
    const struct {
        uint16_t cursor;
        uint8_t palette, room_palette;
        int attribute;
        uint8_t value;
    } cases[] = {
        {0x6042, 2, 0, 0x3C0, 0x80}, {0x6002, 2, 0, 0x3C0, 0x08}, {0x6084, 2, 0, 0x3C9, 0x02},
        {0x6000, 3, 0, 0x3C0, 0x03}, {0x6442, 1, 0, 0x7C0, 0x40}, {0x6042, 2, 2, 0x3C0, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        draw({0x01, 0x03, 0xFF}, c.cursor, c.palette, c.room_palette);
        block(c.cursor - 0x6000, 3);
        expected[static_cast<size_t>(c.attribute)] = c.value;
        EXPECT_EQ(differences(), std::vector<int>{});
        testsupport::reset_runtime();
    }
}

// A block in the last two columns of tile row 7 ends at RoomRam offset
// $100: the core's Pointer0 step ($C2A8, Y = 2) carries into the high byte
// and its low byte 0 ends the row. Pointer0 is left past the block; a block
// of the row after it starts 64 bytes on from the row's start.
TEST_F(StructureWriter, BlockAtTheEndOfRowSevenCarriesIntoTheHighByte) {
    draw({0xF1, 0x05, 0xFF}, 0x60E0);
    block(0xFE, 5);
    EXPECT_EQ(differences(), std::vector<int>{});
    EXPECT_EQ(ram(game::Pointer0), 0x00);
    EXPECT_EQ(ram(game::Pointer0 + 1), 0x61);

    testsupport::reset_runtime();
    draw({0xF1, 0x05, 0x01, 0x06, 0xFF}, 0x60E0);
    block(0xFE, 5);
    block(0x120, 6);
    EXPECT_EQ(differences(), std::vector<int>{});
}

// Other fields of an attribute byte keep their bits.
TEST_F(StructureWriter, AttributeKeepsTheOtherQuadrants) {
    testsupport::InesBuilder image = base_image();
    image.put(AREA_BANK, BLOCK_TABLE, block_table());
    image.put(AREA_BANK, STRUCTURE, {0x01, 0x03, 0xFF});
    load_entering(image);
    cart(0x63C0) = 0xFF;
    ram(game::StructurePointer) = static_cast<uint8_t>(STRUCTURE);
    ram(game::StructurePointer + 1) = STRUCTURE >> 8;
    ram(game::RoomRamCursor) = 0x42;
    ram(game::RoomRamCursor + 1) = 0x60;
    ram(game::StructurePalette) = 1;
    ram(game::RoomPalette) = 3;
    ASSERT_FALSE(call(func_EF8C));
    EXPECT_EQ(cart(0x63C0), 0x7F);
}

}  // namespace
