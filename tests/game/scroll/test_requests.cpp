// The scroll requests of a door passage: one scroll step per call, the
// closes of both axes, the values that do nothing, and the axis swap and
// name-table flip.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

class ScrollRequests : public ::testing::Test {
protected:
    // Cell (row, column) holds room cell_room(row, column), whose data is
    // only its palette (the room number XOR $80) and the end, so the steps'
    // builder and strip steps finish it at once.
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        put_cell_rooms(image, {0xFF});
        load(image);
        fill_world_map();
        ram(game::MirroringShadow) = 0x47;
        ram(game::MapRow) = 7;
        ram(game::MapColumn) = 5;
        ram(game::RoomNumber) = 0xFF;
        ram(game::PpuCtrlShadow) = 0x90;
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    void request_step() {
        ASSERT_FALSE(call(func_E1F1));
        ASSERT_EQ(cpu.s, 0xFF);
        ASSERT_EQ(name_stack.depth, 0);
    }
    testsupport::TempDir dir;
};

TEST_F(ScrollRequests, OtherValuesDoNothing) {
    for (uint8_t request : {0x00, 0x05, 0x06, 0x80, 0x81, 0x84, 0xFF}) {
        SCOPED_TRACE(int(request));
        ram(game::ScrollRequest) = request;
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        testsupport::RamSnapshot before;
        request_step();
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    }
}

// Request 1 from ScrollX 0 closes in the 256th call, whose step brings ScrollX
// back to 0 (one step per call); request 2 the same way to the left.
TEST_F(ScrollRequests, HorizontalRequestClosesAtScrollXZero) {
    for (uint8_t request : {1, 2}) {
        SCOPED_TRACE(int(request));
        ram(game::ScrollRequest) = request;
        ram(game::ScrollX) = 0;
        ram(game::ScrollDirection) = 3;
        ram(game::DoorTouch) = 0x21;  // door tile $A1: no swap
        int calls = 0, moves = 0;
        while (ram(game::ScrollRequest) == request && calls < 300) {
            const uint8_t x = ram(game::ScrollX);
            request_step();
            calls += 1;
            moves += ram(game::ScrollX) != x;
        }
        EXPECT_EQ(calls, 256);
        EXPECT_EQ(moves, 256);
        EXPECT_EQ(ram(game::ScrollX), 0);
        EXPECT_EQ(ram(game::MapColumn), request == 1 ? 6 : 4);  // one cell on
        EXPECT_EQ(ram(game::RoomPalette), cell_room(7, request == 1 ? 6 : 4) ^ 0x80);  // its room built
        EXPECT_EQ(ram(game::ScrollRequest), 5);
        EXPECT_EQ(ram(game::DoorWalkTimer), 0x20);
        ram(game::MapColumn) = 5;
    }
}

// The last step of a horizontal request (right from ScrollX $FF, left from
// 1) closes it.
TEST_F(ScrollRequests, HorizontalCloseSwapsTheAxisOnlyAfterAHorizontalStartThroughTileA0) {
    const struct {
        uint8_t touch, door_request, direction, direction_after, mirroring_after;
    } cases[] = {
        {0x10, 1, 3, 0, 0x4F}, {0x10, 2, 2, 1, 0x4F}, {0x05, 2, 3, 0, 0x4F},
        {0x20, 1, 3, 3, 0x47}, {0x10, 3, 3, 3, 0x47}, {0x15, 4, 2, 2, 0x47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.touch) << " " << int(c.door_request));
        const bool right = c.direction == 3;
        ram(game::ScrollRequest) = right ? 1 : 2;
        ram(game::ScrollX) = right ? 0xFF : 0x01;
        ram(game::DoorTouch) = c.touch;
        ram(game::DoorScrollRequest) = c.door_request;
        ram(game::ScrollDirection) = c.direction;
        ram(game::MirroringShadow) = 0x47;
        const uint8_t ctrl = ram(game::PpuCtrlShadow);
        testsupport::RamSnapshot before;
        request_step();
        // Right from $FF wraps to 0 with the name-table swap.
        EXPECT_EQ(before.changes(), before.differing({
                                        {game::ScrollX, 0},
                                        {game::ScrollDirection, c.direction_after},
                                        {game::MirroringShadow, c.mirroring_after},
                                        {game::ScrollRequest, 5},
                                        {game::DoorWalkTimer, 0x20},
                                        {game::PpuCtrlShadow, static_cast<uint8_t>(right ? ctrl ^ 0x03 : ctrl)},
                                    }));
    }
    // A refused step (the vertical axis) at ScrollX 0 closes at once.
    ram(game::ScrollRequest) = 2;
    ram(game::ScrollX) = 0;
    ram(game::ScrollDirection) = 1;
    ram(game::MapColumn) = 5;
    request_step();
    EXPECT_EQ(ram(game::ScrollX), 0);
    EXPECT_EQ(ram(game::MapColumn), 5);
    EXPECT_EQ(ram(game::ScrollRequest), 5);
}

// A vertical step that reaches ScrollY 0 closes in the same call: DoorBits
// cleared, the axis swapped, the mirroring bit flipped and a horizontal
// request by the player's half of the screen, active at once.
TEST_F(ScrollRequests, VerticalCloseStartsAHorizontalRequest) {
    const struct {
        uint8_t request, scroll_y, direction, column, direction_after, request_after;
    } cases[] = {{3, 0xEF, 1, 0x80, 2, 1}, {3, 0xEF, 1, 0x7F, 2, 2}, {4, 0x01, 0, 0x90, 3, 1}, {4, 0x01, 0, 0x10, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.request) << " " << int(c.column));
        ram(game::ScrollRequest) = c.request;
        ram(game::ScrollY) = c.scroll_y;
        ram(game::ScrollDirection) = c.direction;
        ram(game::PlayerObject + 0x0E) = c.column;
        ram(game::DoorBits) = 0x03;
        ram(game::DoorBits + 1) = 0x02;
        ram(game::MirroringShadow) = 0x4F;
        const uint8_t ctrl = ram(game::PpuCtrlShadow);
        testsupport::RamSnapshot before;
        request_step();
        // Down from $EF wraps to 0 with the name-table swap.
        EXPECT_EQ(before.changes(), before.differing({
                                        {game::ScrollY, 0},
                                        {game::DoorBits, 0},
                                        {game::DoorBits + 1, 0},
                                        {game::ScrollDirection, c.direction_after},
                                        {game::MirroringShadow, 0x47},
                                        {game::ScrollRequest, c.request_after},
                                        {game::PpuCtrlShadow, static_cast<uint8_t>(c.request == 3 ? ctrl ^ 0x03 : ctrl)},
                                    }));
        EXPECT_EQ(cpu.x, c.request_after);
    }
    // Not yet at 0: one step, no close (the down step from $10, mid-screen,
    // writes no strip).
    for (const auto& [request, direction, scroll_y, after] :
         {std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>{3, 1, 0x10, 0x11}, {4, 0, 0x02, 0x01}}) {
        SCOPED_TRACE(int(request));
        ram(game::ScrollRequest) = request;
        ram(game::ScrollDirection) = direction;
        ram(game::ScrollY) = scroll_y;
        ram(game::DoorBits) = 0x03;
        ram(game::DoorBits + 1) = 0x02;
        testsupport::RamSnapshot before;
        request_step();
        EXPECT_EQ(before.changes(), before.differing({{game::ScrollY, after}}));
    }
}

// The door code's way into the vertical close ($E21B): at ScrollY 0 the
// close (X loaded here, the caller's registers do not count); elsewhere
// nothing.
TEST_F(ScrollRequests, VerticalCloseEnteredByTheDoorCode) {
    const struct {
        uint8_t scroll_y, direction, column;
        bool closes;
        uint8_t direction_after, request_after;
    } cases[] = {{0x00, 0, 0x90, true, 3, 1}, {0x00, 1, 0x10, true, 2, 2}, {0x20, 0, 0x90, false, 0, 0x20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.scroll_y) << " " << int(c.column));
        ram(game::ScrollRequest) = 0x04;
        ram(game::ScrollY) = c.scroll_y;
        ram(game::ScrollDirection) = c.direction;
        ram(game::PlayerObject + 0x0E) = c.column;
        ram(game::DoorBits) = 0x03;
        ram(game::DoorBits + 1) = 0x02;
        ram(game::MirroringShadow) = 0x4F;
        cpu.a = 0x5C;
        cpu.x = 0x37;
        cpu.y = 0x73;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E21B));
        ASSERT_EQ(cpu.s, 0xFF);
        ASSERT_EQ(name_stack.depth, 0);
        if (c.closes)
            EXPECT_EQ(before.changes(), before.differing({{game::DoorBits, 0},
                                                          {game::DoorBits + 1, 0},
                                                          {game::ScrollDirection, c.direction_after},
                                                          {game::MirroringShadow, 0x47},
                                                          {game::ScrollRequest, c.request_after}}));
        else
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.x, c.request_after);
        EXPECT_EQ(cpu.y, 0x73);
    }
}

TEST_F(ScrollRequests, AxisSwapAndNameTableFlip) {
    for (uint8_t direction = 0; direction < 4; ++direction) {
        ram(game::ScrollDirection) = direction;
        ram(game::MirroringShadow) = 0x47;
        ASSERT_FALSE(call(func_E252));
        EXPECT_EQ(ram(game::ScrollDirection), direction ^ 3);
        EXPECT_EQ(cpu.a, 0x4F);
        EXPECT_EQ(ram(game::MirroringShadow), 0x47);  // the caller stores it
        ASSERT_FALSE(call(func_E252));
        EXPECT_EQ(ram(game::ScrollDirection), direction);
    }
    ram(game::PlayerObject + 0x0C) = 0x02;
    ASSERT_FALSE(call(func_E249));
    EXPECT_EQ(ram(game::PlayerObject + 0x0C), 0x03);
    EXPECT_EQ(cpu.a, 0x03);
}

}  // namespace
