// The room builder step on a synthetic area bank: starting a room (clear,
// palette, RoomRamBase, first strip), pauses, the object-list marker, the
// room table's index, the post-build steps and the idle state; the
// name-table selectors; and every entry point of the builder in the
// dispatcher.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/enemies/special_routines.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/rooms/rooms_harness.h"
#include "tests/game/states/routine_checks.h"

namespace {

using namespace roomshelp;

constexpr uint16_t DATA = 0x9C00;

class RoomBuilder : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // Loads an image with room `room` of the given data, RoomNumber = room,
    // both RoomRam halves marked $11.
    void start(int room, const std::vector<uint8_t>& data, uint8_t ctrl = 0x90, uint8_t direction = 3) {
        testsupport::InesBuilder image = base_image();
        put_room(image, room & 0x7F, DATA, data);
        load_entering(image);
        std::memset(cart_ram.data, 0x11, 0x800);
        ram(game::PpuCtrlShadow) = ctrl;
        ram(game::ScrollDirection) = direction;
        ram(game::RoomNumber) = static_cast<uint8_t>(room);
    }

    static int half_count(uint16_t base, int from, int to, uint8_t value) {
        int n = 0;
        for (int i = from; i < to; ++i) n += cart(static_cast<uint16_t>(base + i)) == value;
        return n;
    }

    void step() {
        ASSERT_FALSE(call(func_EA2B));
        ASSERT_EQ(cpu.s, 0xFF);
        ASSERT_EQ(name_stack.depth, 0);
    }
};

// Palette, then the end: one step clears the half the selector names, ends
// the room and starts its first strip; the clean-up hook runs with Y = N.
TEST_F(RoomBuilder, RoomWithoutRecordsEndsInItsFirstStep) {
    const uint8_t fills[4] = {0x00, 0x55, 0xAA, 0xFF};
    const struct {
        uint8_t ctrl, direction, palette;
    } cases[] = {{0x90, 0, 0}, {0x90, 1, 1}, {0x91, 1, 2}, {0x90, 2, 3}, {0x90, 3, 1}, {0x91, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ctrl) << " " << int(c.direction));
        start(3, {c.palette, 0xFF}, c.ctrl, c.direction);
        step();
        const int n = (c.ctrl ^ c.direction) & 1;
        const uint16_t base = n ? 0x6400 : 0x6000, other = n ? 0x6000 : 0x6400;
        EXPECT_EQ(ram(game::RoomRamBase), 0x00);
        EXPECT_EQ(ram(game::RoomRamBase + 1), base >> 8);
        EXPECT_EQ(half_count(base, 0, 0x3C0, 0xFF), 0x3C0);
        EXPECT_EQ(half_count(base, 0x3C0, 0x400, fills[c.palette]), 0x40);
        EXPECT_EQ(half_count(other, 0, 0x400, 0x11), 0x400);
        EXPECT_EQ(ram(game::RoomPalette), c.palette);
        EXPECT_EQ(ram(game::RoomNumber), 0xF0);
        EXPECT_EQ(ram(game::LastScrollDirection), c.direction);
        // The first strip at once: row 0 or column 0 of the half, to name
        // table n ($2000 or $2C00), all tiles $FF.
        const bool columns = c.direction & 2;
        EXPECT_EQ(ram(0x07A0), columns ? 33 : 35);
        EXPECT_EQ(ram(0x07A1), n ? 0x2C : 0x20);
        EXPECT_EQ(ram(0x07A2), 0x00);
        EXPECT_EQ(ram(0x07A3), columns ? 0x9E : 0x20);
        EXPECT_EQ(ram(0x07A4), 0xFF);
        EXPECT_EQ(ram(0x07A1 + ram(0x07A0)), 0x00);
        EXPECT_EQ(ram(game::PpuBufferReady), 1);
        EXPECT_EQ(hook_calls(), (std::vector<HookCall>{{0x95AE, hook_calls()[0].pointer0, 8, uint8_t(n)}}));
        testsupport::reset_runtime();
    }
}

// The five post-build steps: the upper attribute half goes out in the step
// that finds $F1, the lower in the one that finds $F3, and $F4 leaves the
// builder idle; an idle step changes nothing.
TEST_F(RoomBuilder, PostBuildStepsSendBothAttributeHalvesThenIdle) {
    start(3, {0x00, 0xFF});
    step();
    // Each step with an empty write buffer: what it appends (name table 1).
    const struct {
        uint8_t after, count, high, low;
    } steps[] = {{0xF1, 0, 0, 0}, {0xF2, 35, 0x2F, 0xC0}, {0xF3, 0, 0, 0}, {0xF4, 35, 0x2F, 0xE0}, {0xFF, 0, 0, 0}};
    cart(0x67C5) = 0x5C;
    cart(0x67E7) = 0x7E;
    for (const auto& e : steps) {
        SCOPED_TRACE(int(e.after));
        ram(0x07A0) = 0;
        ram(0x07A1) = 0;
        step();
        EXPECT_EQ(ram(game::RoomNumber), e.after);
        EXPECT_EQ(ram(0x07A0), e.count);
        if (!e.count) continue;
        EXPECT_EQ(ram(0x07A1), e.high);
        EXPECT_EQ(ram(0x07A2), e.low);
        EXPECT_EQ(ram(0x07A3), 0x20);
        EXPECT_EQ(ram(e.low == 0xC0 ? 0x07A4 + 5 : 0x07A4 + 7), e.low == 0xC0 ? 0x5C : 0x7E);
        EXPECT_EQ(ram(0x07A1 + 35), 0x00);
    }

    std::array<uint8_t, 2048> ram_before;
    std::memcpy(ram_before.data(), cpu.ram, 2048);
    std::array<uint8_t, 8192> cart_before;
    std::memcpy(cart_before.data(), cart_ram.data, 8192);
    reached_log().clear();
    step();
    EXPECT_EQ(std::memcmp(ram_before.data(), cpu.ram, 2048), 0);
    EXPECT_EQ(std::memcmp(cart_before.data(), cart_ram.data, 8192), 0);
    EXPECT_TRUE(reached_log().empty());
    EXPECT_EQ(cpu.a, 0xFF);
}

// A pause marker ends the step with the half cleared; the next step resumes
// after it without a second clear. A room of k markers takes k + 6 steps.
TEST_F(RoomBuilder, PauseMarkersSpreadTheRoomOverSteps) {
    start(3, {0x02, 0xFE, 0xFF});
    step();
    EXPECT_EQ(ram(game::RoomNumber), 0xFE);
    EXPECT_EQ(ram(game::RoomDataPointer) | ram(game::RoomDataPointer + 1) << 8, DATA + 2);
    EXPECT_EQ(cart(0x6405), 0xFF);
    cart(0x6405) = 0x12;
    step();
    EXPECT_EQ(ram(game::RoomNumber), 0xF0);
    EXPECT_EQ(cart(0x6405), 0x12);
    EXPECT_EQ(hook_calls().size(), 1u);  // the room was started once
    testsupport::reset_runtime();

    for (int k : {0, 1, 4}) {
        SCOPED_TRACE(k);
        std::vector<uint8_t> data(static_cast<size_t>(k) + 2, 0xFE);
        data.front() = 0x00;
        data.back() = 0xFF;
        start(7, data);
        int steps = 0;
        while (ram(game::RoomNumber) != 0xFF && steps < 50) {
            step();
            steps += 1;
        }
        EXPECT_EQ(steps, k + 6);
        testsupport::reset_runtime();
    }
}

// $FD with an empty object list ends the room in the same step; rooms $05
// and $85 read the same entry of the room table.
TEST_F(RoomBuilder, EmptyObjectListAndRoomTableIndex) {
    start(3, {0x01, 0xFD, 0xFF});
    step();
    EXPECT_EQ(ram(game::RoomNumber), 0xF0);
    EXPECT_EQ(half_count(0x6400, 0x3C0, 0x400, 0x55), 0x40);
    EXPECT_EQ(ram(game::RoomDataPointer) | ram(game::RoomDataPointer + 1) << 8, DATA + 1);
    testsupport::reset_runtime();

    for (int room : {0x05, 0x85}) {
        SCOPED_TRACE(room);
        start(room, {0x02, 0xFE, 0xFF});
        step();
        EXPECT_EQ(ram(game::RoomNumber), 0xFE);
        EXPECT_EQ(ram(game::RoomPalette), 0x02);
        EXPECT_EQ(ram(game::RoomDataPointer) | ram(game::RoomDataPointer + 1) << 8, DATA + 2);
        testsupport::reset_runtime();
    }
}

TEST(NameTableSelectors, BuiltAndHiddenNameTables) {
    const struct {
        uint8_t ctrl, direction, built, hidden;
    } cases[] = {{0x90, 3, 1, 1}, {0x90, 2, 0, 1}, {0x91, 1, 0, 0}, {0x91, 0, 1, 0},
                 {0xFE, 1, 1, 1}, {0x01, 2, 1, 0}, {0x93, 0x83, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ctrl) << " " << int(c.direction));
        load_entering(base_image());
        ram(game::PpuCtrlShadow) = c.ctrl;
        ram(game::ScrollDirection) = c.direction;
        cpu.x = 0x5A;
        cpu.y = 0xA5;
        ASSERT_FALSE(call(func_EB85));
        EXPECT_EQ(cpu.a, c.built);
        EXPECT_EQ(cpu.z, c.built == 0);
        EXPECT_EQ(cpu.n, 0);
        EXPECT_EQ(cpu.x, 0x5A);
        EXPECT_EQ(cpu.y, 0xA5);
        ASSERT_FALSE(call(func_EC93));
        EXPECT_EQ(cpu.a, c.hidden);
        EXPECT_EQ(cpu.y, c.hidden);
        EXPECT_EQ(cpu.z, c.hidden == 0);
        EXPECT_EQ(cpu.x, 0x5A);
        testsupport::reset_runtime();
    }
}

// Entries 1-6 of the data loop's body run the projectile update from their
// addresses as its own entries do, with the carry either way; any other
// index is reported on stderr (once while it repeats) and runs nothing.
TEST_F(RoomBuilder, DataLoopBodyEntriesRunTheProjectileUpdate) {
    auto run = [&](bool carry, const std::function<bool()>& enter) {
        load_entering(base_image());
        for (int k = 0; k < 0x100; ++k) ram(static_cast<uint16_t>(k)) = static_cast<uint8_t>(k * 13 + 5);
        ram(game::RoomNumber) = 0xFF;
        cpu.a = 0x6B;
        cpu.x = 0x04;
        cpu.y = 0x01;
        cpu.c = carry;
        return record_call(enter);
    };
    struct Case {
        int index;
        RoutineFn own;
        const char* name;
    };
    const Case cases[] = {{1, func_FC29, "func_FC29"}, {2, func_FC05, "func_FC05"}, {3, func_FC20, "func_FC20"},
                          {4, func_FC10, "func_FC10"}, {5, func_FBFF, "func_FBFF"}, {6, func_FC0E, "func_FC0E"}};
    for (const Case& c : cases) {
        for (bool carry : {false, true}) {
            const Outcome own = run(carry, [&] { return call(c.own); });
            const Outcome body = run(carry, [&] { return jsr_entry(0xF000, func_EAAA, c.index, c.name); });
            EXPECT_GT(own.cycles, 12u) << c.name;
            EXPECT_TRUE(own == body) << c.name << " carry " << carry;
        }
    }

    for (int index : {7, -1}) {
        testsupport::capture_stderr();
        const Outcome o = run(true, [&] {
            call_entry("func_EAAA", func_EAAA, index);
            call_entry("func_EAAA", func_EAAA, index);
            return false;
        });
        EXPECT_EQ(testsupport::captured_stderr(),
                  "[runtime] func_EAAA has no entry " + std::to_string(index) + " (entered as func_EAAA); nothing run\n");
        EXPECT_TRUE(o.bus.empty());
        EXPECT_EQ(o.cycles, 0u) << "nothing run";
        EXPECT_EQ(o.s, 0xFF);
        EXPECT_EQ(o.a, 0x6B);
    }
}

#define ROW(HHHH) {0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}

TEST(RoomBuilderRows, EveryEntryPointHasOneRow) {
    const std::vector<statestest::ExpectedRow> rows = {
        ROW(EA05), ROW(EA10), ROW(EA13), ROW(EA26), ROW(EA2A), ROW(EA2B), ROW(EA2D), ROW(EAC0), ROW(EAF4),
        ROW(EAAA), ROW(EF11), ROW(EF78), ROW(EF13), ROW(EF8C), ROW(EF20), ROW(EF21), ROW(EF4D), ROW(EF29),
        ROW(EF79), ROW(EF4B), ROW(EF2B), ROW(EF9E), ROW(EFF8), ROW(EF09), ROW(EF00),
        ROW(ED98), ROW(EDA0), ROW(EDC3), ROW(EDD6), ROW(EDFB), ROW(EE83), ROW(EEAB), ROW(EDF8), ROW(EDFE),
        ROW(EE63), ROW(EEA1), ROW(EEA6), ROW(EEAE), ROW(EECA), ROW(EEEE), ROW(EEF4), ROW(EEFA), ROW(EEC6),
        ROW(EE86), ROW(EE3D), ROW(EE41), ROW(EE4A),
        ROW(EAD4), ROW(EB06), ROW(EB0C), ROW(EB24), ROW(EB28), ROW(EB4D), ROW(EB7A), ROW(EB8C), ROW(EB8F),
        ROW(EB92), ROW(EC04), ROW(EC09), ROW(EC2F), ROW(EC54), ROW(EC57),
        {0xAB20, 7, func_AB20_b7, "func_AB20_b7"}, {0xAB4C, 7, func_AB4C_b7, "func_AB4C_b7"},
        ROW(EC9B), ROW(ED51), ROW(ED57), ROW(ED5B), ROW(ED65), ROW(ED7A), ROW(ED8C),
        ROW(EB85), ROW(EC93),
    };
    EXPECT_EQ(rows.size(), 73u);
    testsupport::reset_runtime();
    EXPECT_EQ(statestest::check_rows(rows), "");
    // The two bank-7 views run whatever bank is mapped.
    for (int bank = 0; bank < 8; ++bank) {
        EXPECT_EQ(dispatch_lookup(0xAB20, bank), func_AB20_b7);
        EXPECT_EQ(dispatch_lookup(0xAB4C, bank), func_AB4C_b7);
    }
}

}  // namespace
