// The scroll requests of a door passage: one step per call, the closes of
// both axes, the values that do nothing, and the axis swap and name-table
// flip. The four scroll steps are given their effect on the fine scroll
// (or none: a refused step).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/standins.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

bool steps_move = true;
int steps;

// The scroll steps: ScrollX or ScrollY by one (ScrollY 0-239), or refused.
void scroll_steps(const char* name) {
    const std::string s = name;
    uint8_t* r = cpu.ram;
    if (s != "func_E6D2" && s != "func_E6A7" && s != "func_E519" && s != "func_E4F1") return;
    steps += 1;
    if (!steps_move) return;
    if (s == "func_E6D2") r[game::ScrollX] += 1;
    if (s == "func_E6A7") r[game::ScrollX] -= 1;
    if (s == "func_E519") r[game::ScrollY] = r[game::ScrollY] == 0xEF ? 0 : r[game::ScrollY] + 1;
    if (s == "func_E4F1") r[game::ScrollY] = r[game::ScrollY] == 0 ? 0xEF : r[game::ScrollY] - 1;
}

class ScrollRequests : public ::testing::Test {
protected:
    void SetUp() override {
        load(base_image());
        standin_action = scroll_steps;
        steps_move = true;
        steps = 0;
        ram(game::MirroringShadow) = 0x47;
    }
    void TearDown() override {
        standin_action = nullptr;
        testsupport::reset_runtime();
    }
    void request_step() {
        ASSERT_FALSE(call(func_E1F1));
        ASSERT_EQ(cpu.s, 0xFF);
        ASSERT_EQ(name_stack.depth, 0);
    }
};

TEST_F(ScrollRequests, OtherValuesDoNothing) {
    for (uint8_t request : {0x00, 0x05, 0x06, 0x80, 0x81, 0x84, 0xFF}) {
        SCOPED_TRACE(int(request));
        ram(game::ScrollRequest) = request;
        uint8_t before[0x800];
        std::memcpy(before, cpu.ram, sizeof before);
        request_step();
        EXPECT_EQ(std::memcmp(before, cpu.ram, 0x100), 0);
        EXPECT_EQ(std::memcmp(before + 0x200, cpu.ram + 0x200, 0x600), 0);
        EXPECT_EQ(steps, 0);
    }
}

// Request 1 from ScrollX 0 closes in the 256th call, whose step brings ScrollX
// back to 0; request 2 the same way to the left.
TEST_F(ScrollRequests, HorizontalRequestClosesAtScrollXZero) {
    for (uint8_t request : {1, 2}) {
        SCOPED_TRACE(int(request));
        ram(game::ScrollRequest) = request;
        ram(game::ScrollX) = 0;
        ram(game::ScrollDirection) = 3;
        ram(game::DoorTouch) = 0x21;  // door tile $A1: no swap
        int calls = 0;
        while (ram(game::ScrollRequest) == request && calls < 300) {
            request_step();
            calls += 1;
        }
        EXPECT_EQ(calls, 256);
        EXPECT_EQ(steps, 256);
        EXPECT_EQ(ram(game::ScrollRequest), 5);
        EXPECT_EQ(ram(game::DoorWalkTimer), 0x20);
        steps = 0;
    }
}

TEST_F(ScrollRequests, HorizontalCloseSwapsTheAxisOnlyAfterAHorizontalStartThroughTileA0) {
    const struct {
        uint8_t touch, door_request, direction, direction_after, mirroring_after;
    } cases[] = {
        {0x10, 1, 3, 0, 0x4F}, {0x10, 2, 2, 1, 0x4F}, {0x05, 2, 3, 0, 0x4F},
        {0x20, 1, 3, 3, 0x47}, {0x10, 3, 3, 3, 0x47}, {0x15, 4, 2, 2, 0x47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.touch) << " " << int(c.door_request));
        ram(game::ScrollRequest) = 1;
        ram(game::ScrollX) = 0xFF;
        ram(game::DoorTouch) = c.touch;
        ram(game::DoorScrollRequest) = c.door_request;
        ram(game::ScrollDirection) = c.direction;
        ram(game::MirroringShadow) = 0x47;
        request_step();
        EXPECT_EQ(ram(game::ScrollDirection), c.direction_after);
        EXPECT_EQ(ram(game::MirroringShadow), c.mirroring_after);
        EXPECT_EQ(ram(game::ScrollRequest), 5);
        EXPECT_EQ(ram(game::DoorWalkTimer), 0x20);
    }
    // A refused step at ScrollX 0 closes at once.
    steps_move = false;
    steps = 0;
    ram(game::ScrollRequest) = 2;
    ram(game::ScrollX) = 0;
    request_step();
    EXPECT_EQ(steps, 1);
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
        request_step();
        EXPECT_EQ(ram(game::ScrollY), 0);
        EXPECT_EQ(ram(game::DoorBits), 0);
        EXPECT_EQ(ram(game::DoorBits + 1), 0);
        EXPECT_EQ(ram(game::ScrollDirection), c.direction_after);
        EXPECT_EQ(ram(game::MirroringShadow), 0x47);
        EXPECT_EQ(ram(game::ScrollRequest), c.request_after);
        EXPECT_EQ(cpu.x, c.request_after);
    }
    // Not yet at 0: one step, no close.
    ram(game::ScrollRequest) = 3;
    ram(game::ScrollY) = 0x10;
    ram(game::DoorBits) = 0x03;
    request_step();
    EXPECT_EQ(ram(game::ScrollY), 0x11);
    EXPECT_EQ(ram(game::ScrollRequest), 3);
    EXPECT_EQ(ram(game::DoorBits), 0x03);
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
