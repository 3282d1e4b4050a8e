// The scroll steps on a synthetic world map: reversals, the lookup of a new
// cell, the name-table swaps, refusals (other axis, no room, door bits).
#include <gtest/gtest.h>

#include <map>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

class ScrollSteps : public ::testing::Test {
protected:
    // Cell (row, column) holds room cell_room(row, column); room n's data is
    // its palette n XOR $80, a pause marker and the end, so a step that
    // looks a cell up leaves the builder paused ($FE) with the cell's
    // palette; else it stays idle ($FF). Cell (4, 5) is empty.
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        put_cell_rooms(image, {0xFE, 0xFF});
        load(image);
        fill_world_map();
        cart(game::WorldMap + 4 * 32 + 5) = 0xFF;
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    testsupport::TempDir dir;
};

TEST_F(ScrollSteps, StepsThroughTheWorldMap) {
    const struct {
        const char* name;
        RoutineFn step;
        uint8_t direction, row, column, scroll_y, scroll_x, door0, door1;
        bool refused;
        uint8_t direction_after, row_after, column_after, scroll_y_after, scroll_x_after, ctrl_after, room_after;
        uint8_t palette;  // the palette of the room taken; 0: no room looked up
        uint8_t buffer;   // the buffer count after a strip; 0: no strip
    } cases[] = {
        {"up at 0: cell above, swap, $EF", func_E4F1, 0, 6, 9, 0, 0, 0, 0, false, 0, 5, 9, 0xEF, 0, 0x93, 0xFE, 0xC6, 0},
        {"down at $EF: swap, 0, no lookup", func_E519, 1, 6, 9, 0xEF, 0, 0, 0, false, 1, 6, 9, 0, 0, 0x93, 0xFF, 0, 0x23},
        {"down at 0: cell below, 1", func_E519, 1, 6, 9, 0, 0, 0, 0, false, 1, 7, 9, 1, 0, 0x90, 0xFE, 0x98, 0},
        {"right at $FF: 0, swap", func_E6D2, 3, 6, 9, 0, 0xFF, 0, 0, false, 3, 6, 9, 0, 0, 0x93, 0xFF, 0, 0x21},
        {"right at 0: cell right", func_E6D2, 3, 6, 9, 0, 0, 0, 0, false, 3, 6, 10, 0, 1, 0x90, 0xFE, 0x90, 0},
        {"left at 0: cell left, swap, $FF", func_E6A7, 2, 6, 9, 0, 0, 0, 0, false, 2, 6, 8, 0, 0xFF, 0x93, 0xFE, 0xCE, 0},
        {"down mid-screen, then up: reversal", func_E4F1, 1, 6, 9, 100, 0, 0, 0, false, 0, 5, 9, 99, 0, 0x90, 0xFF, 0, 0},
        {"right mid-screen, then left", func_E6A7, 3, 6, 9, 0, 0x40, 0, 0, false, 2, 6, 8, 0, 0x3F, 0x90, 0xFF, 0, 0},
        {"left mid-screen, then right", func_E6D2, 2, 6, 9, 0, 0x40, 0, 0, false, 3, 6, 10, 0, 0x41, 0x90, 0xFF, 0, 0},
        {"up, then down mid-screen", func_E519, 0, 6, 9, 100, 0, 0, 0, false, 1, 7, 9, 101, 0, 0x90, 0xFF, 0, 0},
        {"up at 0 into an empty cell", func_E4F1, 1, 5, 5, 0, 0, 0, 0, true, 0, 5, 5, 0, 0, 0x90, 0xFF, 0, 0},
        {"down at 0 into an empty cell", func_E519, 1, 3, 5, 0, 0, 0, 0, true, 1, 3, 5, 0, 0, 0x90, 0xFF, 0, 0},
        {"up on the horizontal axis", func_E4F1, 2, 6, 9, 0, 0, 0, 0, true, 2, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"down on the horizontal axis", func_E519, 3, 6, 9, 0, 0, 0, 0, true, 3, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"left on the vertical axis", func_E6A7, 0, 6, 9, 0, 0, 0, 0, true, 0, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"right on the vertical axis", func_E6D2, 1, 6, 9, 0, 0, 0, 0, true, 1, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"left at 0, door bit 0 closed", func_E6A7, 2, 6, 9, 0, 0, 0, 0x01, true, 2, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"right at 0, door bit 1 closed", func_E6D2, 3, 6, 9, 0, 0, 0, 0x02, true, 3, 6, 9, 0, 0, 0x90, 0xFF, 0, 0},
        {"right at 0, the other byte's bit", func_E6D2, 3, 6, 9, 0, 0, 0x02, 0, false, 3, 6, 10, 0, 1, 0x90, 0xFE, 0x90, 0},
        {"the up step's end: swap, $EF", func_E50C, 0, 6, 9, 0x10, 0, 0, 0, false, 0, 6, 9, 0xEF, 0, 0x93, 0xFF, 0, 0x23},
        {"the left step's strip step only", func_E6C9, 2, 6, 9, 0, 0x47, 0, 0, false, 2, 6, 9, 0, 0x47, 0x90, 0xFF, 0, 0x21},
        {"the right move at $FF: 0, swap", func_E6EF, 3, 6, 9, 0, 0xFF, 0, 0, false, 3, 6, 9, 0, 0, 0x93, 0xFF, 0, 0x21},
        {"the right move mid-screen", func_E6EF, 2, 6, 9, 0, 0x46, 0, 0, false, 2, 6, 9, 0, 0x47, 0x90, 0xFF, 0, 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ram(game::ScrollDirection) = c.direction;
        ram(game::LastScrollDirection) = c.direction;
        ram(game::MapRow) = c.row;
        ram(game::MapColumn) = c.column;
        ram(game::ScrollY) = c.scroll_y;
        ram(game::ScrollX) = c.scroll_x;
        ram(game::DoorBits) = c.door0;
        ram(game::DoorBits + 1) = c.door1;
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::RoomNumber) = 0xFF;
        ram(0x07A0) = 0;
        ram(0x07A1) = 0;
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.step));
        std::map<uint16_t, uint8_t> expected = {
            {game::ScrollDirection, c.direction_after}, {game::MapRow, c.row_after},
            {game::MapColumn, c.column_after},          {game::ScrollY, c.scroll_y_after},
            {game::ScrollX, c.scroll_x_after},          {game::PpuCtrlShadow, c.ctrl_after},
            {game::RoomNumber, c.room_after},           {game::SpecialRoomState, 0},
        };
        if (c.palette) expected[game::RoomPalette] = c.palette;
        if (c.buffer) {
            expected[0x07A0] = c.buffer;
            expected[game::PpuBufferReady] = 1;
        }
        // Left out: the scratch bytes $00-$06; after a lookup, what the room
        // builder leaves (its pointers, the new room's door bits, freed slots
        // and cleared RoomRam); after a strip, the buffer's records. Their own
        // tests read those. The room taken shows in RoomPalette, a strip in
        // the buffer count; a step that takes no room or writes no strip
        // leaves those bytes as they were.
        const bool built = c.palette != 0, strip = c.buffer != 0;
        auto left_out = [built, strip](uint16_t a) {
            const bool builder = a == game::RoomDataPointer || a == game::RoomDataPointer + 1 ||
                                 a == game::RoomRamBase || a == game::RoomRamBase + 1 || a == game::DoorBits ||
                                 a == game::DoorBits + 1 || (a >= 0x0700 && a < 0x0720) || a >= 0x6000;
            return a <= 0x06 || (built && builder) || (strip && a > 0x07A0 && a < 0x0800);
        };
        std::map<uint16_t, uint8_t> changed;
        for (const auto& [a, v] : before.changes())
            if (!left_out(a)) changed[a] = v;
        EXPECT_EQ(changed, before.differing(expected));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.c, c.refused);
    }
}

}  // namespace
