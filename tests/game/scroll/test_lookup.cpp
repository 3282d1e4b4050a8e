// The world-map lookup: the cell address from MapRow and MapColumn, empty
// cells, the special-room state and the door test of horizontal moves.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

// Seven numbers apart from $20, $21 and $22, which the tests use as ordinary rooms, so an ordinary
// room cannot match the table by accident.
constexpr uint8_t SPECIAL[7] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36};

class WorldMapLookup : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        // The state test tries the first, fourth and last of these bytes, so a search that starts
        // late or stops short shows.
        image.put(AREA_BANK, 0x95D0, {SPECIAL[0], SPECIAL[1], SPECIAL[2], SPECIAL[3], SPECIAL[4], SPECIAL[5], SPECIAL[6]});
        load(image);
        // Direction 1 is vertical, which keeps the door test out of the tests that set no
        // direction of their own.
        ram(game::ScrollDirection) = 0x01;
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::RoomNumber) = 0xFF;
        ram(game::Pointer0) = 0x11;
        ram(game::Pointer0 + 1) = 0x22;
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    // Returns the carry: set for a refused move, clear for one taken. The stack pointer must be
    // back at $FF and the name stack empty.
    bool look_up() {
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        EXPECT_FALSE(call(func_E720));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        return cpu.c;
    }
};

// The cell is $7000 + 32 * (row mod 32) + column. Row 3, column 5 gives $60 + $05, so $7065, and
// row 35 wraps to the same cell. The column is not cut to 32: row 0, column $FF gives $70FF.
TEST_F(WorldMapLookup, CellAddressFromRowAndColumn) {
    const struct {
        uint8_t row, column;
        uint16_t cell;
    } cases[] = {{3, 5, 0x7065}, {35, 5, 0x7065}, {0, 0xFF, 0x70FF}, {31, 31, 0x73FF}, {8, 0x40, 0x7140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        // With one filled cell in an empty map, a wrong address reads $FF and the move is refused.
        std::memset(cart_ram.data + 0x1000, 0xFF, 0x400);
        cart(c.cell) = 0x21;
        ram(game::MapRow) = c.row;
        ram(game::MapColumn) = c.column;
        ram(game::RoomNumber) = 0xFF;
        ram(game::SpecialRoomState) = 0;
        const std::map<uint16_t, uint8_t> pointer = {{game::Pointer0, static_cast<uint8_t>(c.cell)},
                                                     {game::Pointer0 + 1, static_cast<uint8_t>(c.cell >> 8)}};
        testsupport::RamSnapshot before;
        EXPECT_FALSE(look_up());
        std::map<uint16_t, uint8_t> taken = pointer;
        taken[game::RoomNumber] = 0x21;
        EXPECT_EQ(before.changes(), before.differing(taken));
        // An empty cell refuses and leaves the room; Pointer0 holds the cell.
        cart(c.cell) = 0xFF;
        // $44 is neither the room just taken nor the empty mark, so a refusal that stored either
        // would show.
        ram(game::RoomNumber) = 0x44;
        // Only the low byte is put back; the high byte still holds the cell's page from the first
        // call.
        ram(game::Pointer0) = 0x11;
        before.retake();
        EXPECT_TRUE(look_up());
        EXPECT_EQ(before.changes(), before.differing(pointer));
    }
}

// A special room sets the state to 1 from 0 or $80. An ordinary room turns 1 into $80 and leaves 0
// and $80 as they are.
TEST_F(WorldMapLookup, SpecialRoomState) {
    const struct {
        uint8_t before, room, after;
    } cases[] = {{0x00, SPECIAL[6], 0x01}, {0x01, 0x20, 0x80}, {0x80, 0x21, 0x80},
                 {0x00, 0x22, 0x00}, {0x80, SPECIAL[0], 0x01}, {0x80, SPECIAL[3], 0x01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " " << int(c.room));
        cart(0x7000) = c.room;
        ram(game::MapRow) = 0;
        ram(game::MapColumn) = 0;
        ram(game::SpecialRoomState) = c.before;
        ram(game::RoomNumber) = 0xFF;
        ram(game::Pointer0) = 0x11;
        ram(game::Pointer0 + 1) = 0x22;
        testsupport::RamSnapshot before;
        EXPECT_FALSE(look_up());
        EXPECT_EQ(before.changes(), before.differing({{game::SpecialRoomState, c.after},
                                                      {game::RoomNumber, c.room},
                                                      {game::Pointer0, 0x00},
                                                      {game::Pointer0 + 1, 0x70}}));
        EXPECT_EQ(cpu.a, c.after);
    }
    cart(0x7000) = 0xFF;
    // State 1 would become $80 on entering an ordinary room; a refused move must not advance it.
    ram(game::SpecialRoomState) = 0x01;
    EXPECT_TRUE(look_up());
    EXPECT_EQ(ram(game::SpecialRoomState), 0x01);
}

// Horizontal moves test the side's bit (1 left, 2 right) in DoorBits of the
// name table the view does not show; vertical moves never do.
TEST_F(WorldMapLookup, DoorBitsRefuseHorizontalMoves) {
    const struct {
        uint8_t direction, ctrl, bits0, bits1;
        bool refused;
    } cases[] = {
        {3, 0x90, 0x00, 0x02, true}, {2, 0x90, 0x00, 0x02, false}, {2, 0x90, 0x00, 0x01, true},
        {3, 0x91, 0x02, 0x00, true}, {3, 0x91, 0x00, 0x02, false}, {0, 0x90, 0xFF, 0xFF, false},
        {1, 0x91, 0xFF, 0xFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.direction) << " " << int(c.ctrl));
        cart(0x7000) = 0x21;
        ram(game::MapRow) = 0;
        ram(game::MapColumn) = 0;
        ram(game::RoomNumber) = 0xFF;
        // An accepted pass leaves $7000 here, so without new filler the next pass could write the
        // pointer unseen.
        ram(game::Pointer0) = 0x11;
        ram(game::Pointer0 + 1) = 0x22;
        ram(game::ScrollDirection) = c.direction;
        ram(game::PpuCtrlShadow) = c.ctrl;
        ram(game::DoorBits) = c.bits0;
        ram(game::DoorBits + 1) = c.bits1;
        ram(game::SpecialRoomState) = 0;
        testsupport::RamSnapshot before;
        EXPECT_EQ(look_up(), c.refused);
        // A door refusal leaves even Pointer0 alone, unlike an empty cell, so the door test has to
        // come before the cell address is stored.
        if (c.refused)
            EXPECT_EQ(before.changes(), before.differing({}));
        else
            EXPECT_EQ(before.changes(), before.differing({{game::RoomNumber, 0x21},
                                                          {game::Pointer0, 0x00},
                                                          {game::Pointer0 + 1, 0x70}}));
    }
}

}  // namespace
