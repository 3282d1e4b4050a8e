// The scroll steps on a synthetic world map: reversals, the lookup of a new
// cell, the name-table swaps, refusals (other axis, no room, door bits).
#include <gtest/gtest.h>

#include <cstring>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

class ScrollSteps : public ::testing::Test {
protected:
    // Every cell holds room 2 (palette, a pause marker, the end), so a step
    // that looks a cell up leaves the builder paused ($FE); else it stays
    // idle ($FF). Cell (4, 5) is empty.
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        put_room(image, 2, 0x9C00, {0x00, 0xFE, 0xFF});
        load(image);
        std::memset(cart_ram.data + (game::WorldMap - 0x6000), 0x02, 0x400);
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
    } cases[] = {
        {"up at 0: cell above, swap, $EF", func_E4F1, 0, 6, 6, 0, 0, 0, 0, false, 0, 5, 6, 0xEF, 0, 0x93, 0xFE},
        {"down at $EF: swap, 0, no lookup", func_E519, 1, 6, 6, 0xEF, 0, 0, 0, false, 1, 6, 6, 0, 0, 0x93, 0xFF},
        {"down at 0: cell below, 1", func_E519, 1, 6, 6, 0, 0, 0, 0, false, 1, 7, 6, 1, 0, 0x90, 0xFE},
        {"right at $FF: 0, swap", func_E6D2, 3, 6, 6, 0, 0xFF, 0, 0, false, 3, 6, 6, 0, 0, 0x93, 0xFF},
        {"right at 0: cell right", func_E6D2, 3, 6, 6, 0, 0, 0, 0, false, 3, 6, 7, 0, 1, 0x90, 0xFE},
        {"left at 0: cell left, swap, $FF", func_E6A7, 2, 6, 6, 0, 0, 0, 0, false, 2, 6, 5, 0, 0xFF, 0x93, 0xFE},
        {"down mid-screen, then up: reversal", func_E4F1, 1, 6, 6, 100, 0, 0, 0, false, 0, 5, 6, 99, 0, 0x90, 0xFF},
        {"right mid-screen, then left", func_E6A7, 3, 6, 6, 0, 0x40, 0, 0, false, 2, 6, 5, 0, 0x3F, 0x90, 0xFF},
        {"left mid-screen, then right", func_E6D2, 2, 6, 6, 0, 0x40, 0, 0, false, 3, 6, 7, 0, 0x41, 0x90, 0xFF},
        {"up, then down mid-screen", func_E519, 0, 6, 6, 100, 0, 0, 0, false, 1, 7, 6, 101, 0, 0x90, 0xFF},
        {"up at 0 into an empty cell", func_E4F1, 1, 5, 5, 0, 0, 0, 0, true, 0, 5, 5, 0, 0, 0x90, 0xFF},
        {"down at 0 into an empty cell", func_E519, 1, 3, 5, 0, 0, 0, 0, true, 1, 3, 5, 0, 0, 0x90, 0xFF},
        {"up on the horizontal axis", func_E4F1, 2, 6, 6, 0, 0, 0, 0, true, 2, 6, 6, 0, 0, 0x90, 0xFF},
        {"down on the horizontal axis", func_E519, 3, 6, 6, 0, 0, 0, 0, true, 3, 6, 6, 0, 0, 0x90, 0xFF},
        {"left on the vertical axis", func_E6A7, 0, 6, 6, 0, 0, 0, 0, true, 0, 6, 6, 0, 0, 0x90, 0xFF},
        {"right on the vertical axis", func_E6D2, 1, 6, 6, 0, 0, 0, 0, true, 1, 6, 6, 0, 0, 0x90, 0xFF},
        {"left at 0, door bit 0 closed", func_E6A7, 2, 6, 6, 0, 0, 0, 0x01, true, 2, 6, 6, 0, 0, 0x90, 0xFF},
        {"right at 0, door bit 1 closed", func_E6D2, 3, 6, 6, 0, 0, 0, 0x02, true, 3, 6, 6, 0, 0, 0x90, 0xFF},
        {"right at 0, the other byte's bit", func_E6D2, 3, 6, 6, 0, 0, 0x02, 0, false, 3, 6, 7, 0, 1, 0x90, 0xFE},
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
        ASSERT_FALSE(call(c.step));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.c, c.refused);
        EXPECT_EQ(ram(game::ScrollDirection), c.direction_after);
        EXPECT_EQ(ram(game::MapRow), c.row_after);
        EXPECT_EQ(ram(game::MapColumn), c.column_after);
        EXPECT_EQ(ram(game::ScrollY), c.scroll_y_after);
        EXPECT_EQ(ram(game::ScrollX), c.scroll_x_after);
        EXPECT_EQ(ram(game::PpuCtrlShadow), c.ctrl_after);
        EXPECT_EQ(ram(game::RoomNumber), c.room_after);
    }
}

}  // namespace
