// The play-state frame driver: its 19 updaters in their order, each called
// by a JSR from its own address; the hiding of the sprite entries that the
// frame left unfilled (row $F4 only); a missing area routine skipped and a
// callee that moves S ending the frame; the inner entries of the hiding
// loop. The palette string choice with its entries and per-bank copies; and
// the dispatch rows of both routines.
//
// The updaters of other subsystems run as they are; the three area routines
// are test routines answered by the dispatcher in the mapped bank, and they
// record their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "tests/game/states/routine_checks.h"
#include "tests/support/support.h"

extern const DispatchList game_states_frame_driver_dispatch;

namespace test_frame_driver {
namespace {

using statestest::call;
using statestest::call_dispatch;

// The updaters in their order, with the address of the JSR that calls each.
const std::pair<const char*, uint16_t> kUpdaters[] = {
    {"func_F345", 0xCB2D}, {"func_D4BF", 0xCB30}, {"func_CC0D", 0xCB33}, {"area_95C3", 0xCB36},
    {"func_D7B3", 0xCB39}, {"func_D9D4", 0xCB3C}, {"func_FA9D", 0xCB3F}, {"func_FC65", 0xCB42},
    {"func_F93B", 0xCB45}, {"func_FBDD", 0xCB48}, {"area_8B13", 0xCB4B}, {"area_8B79", 0xCB4E},
    {"func_FE1B", 0xCB51}, {"func_F034", 0xCB54}, {"func_E0C1", 0xCB57}, {"func_FAF2", 0xCB5A},
    {"func_DB17", 0xCB5D}, {"func_DB37", 0xCB60}, {"func_FDE3", 0xCB63},
};

bool is_updater(const std::string& name) {
    for (const auto& u : kUpdaters)
        if (name == u.first) return true;
    return false;
}

// Calls seen by the area routines: name and return address.
std::vector<std::pair<std::string, uint16_t>> seen;
// What the area routine at $8B79 leaves in OamIndex (-1: nothing).
int fill_to;
// The area routine at $8B13 pulls its return address (ends its caller).
bool area_8b13_pulls;

void record(const char* name) { seen.emplace_back(name, statestest::pushed_return()); }

void area_95C3() {
    ROUTINE();
    record("area_95C3");
    return rts();
}
void area_8B13() {
    ROUTINE();
    record("area_8B13");
    if (area_8b13_pulls) {
        pla();
        pla();
    }
    return rts();
}
void area_8B79() {
    ROUTINE();
    record("area_8B79");
    if (fill_to >= 0) cpu.ram[game::OamIndex] = static_cast<uint8_t>(fill_to);
    return rts();
}

constexpr int kAreaBank = 3;

class FrameDriver : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::load_image(testsupport::InesBuilder{});
        mapper_set_current_bank(kAreaBank);
        statestest::use_program_rows({
            {0x95C3, kAreaBank, area_95C3, "area_95C3"},
            {0x8B13, kAreaBank, area_8B13, "area_8B13"},
            {0x8B79, kAreaBank, area_8B79, "area_8B79"},
        });
        cpu.s = 0xFD;
        seen.clear();
        fill_to = -1;
        area_8b13_pulls = false;
        // Sprites of earlier frames: every byte distinct from $F4.
        for (int k = 0; k < 256; ++k) cpu.ram[game::OamBuffer + k] = static_cast<uint8_t>(k ^ 0x5A);
        cpu.ram[0x02AE] = 0x11;  // k ^ $5A would be $F4 there
        cart_ram.data[game::EnergyTanks - 0x6000] = 0;  // the status display: ten entries, no tank row
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // The expected calls of the area routines among the first `count`
    // updaters (the translated updaters record nothing).
    static std::vector<std::pair<std::string, uint16_t>> expected_calls(size_t count) {
        std::vector<std::pair<std::string, uint16_t>> out;
        for (size_t k = 0; k < count; ++k) {
            const std::string name = kUpdaters[k].first;
            if (name.rfind("area_", 0) == 0) out.emplace_back(name, static_cast<uint16_t>(kUpdaters[k].second + 2));
        }
        return out;
    }
    static std::vector<std::pair<std::string, uint16_t>> updater_calls() {
        std::vector<std::pair<std::string, uint16_t>> out;
        for (const auto& c : seen)
            if (is_updater(c.first)) out.push_back(c);
        return out;
    }
    // Entries from `first` on have row $F4; all other bytes as before.
    static void expect_hidden_from(int first) {
        for (int k = 0; k < 256; ++k) {
            const uint8_t before = k == 0xAE ? 0x11 : static_cast<uint8_t>(k ^ 0x5A);
            const bool hidden = k >= first && k % 4 == 0;
            EXPECT_EQ(cpu.ram[game::OamBuffer + k], hidden ? 0xF4 : before) << "byte $" << std::hex << k;
        }
    }
    // The status display's ten entries from `display` on (wrapping in the
    // page), then entries hidden from the end of the display on; all other
    // bytes as before.
    static void expect_display_then_hidden(int display) {
        const int end = (display + 40) & 0xFF;
        EXPECT_EQ(cpu.ram[game::OamIndex], end);
        for (int k = 0; k < 256; ++k) {
            const uint8_t before = k == 0xAE ? 0x11 : static_cast<uint8_t>(k ^ 0x5A);
            const bool hidden = k >= end && k % 4 == 0;
            const bool drawn = ((k - display) & 0xFF) < 40;
            if (hidden) {
                EXPECT_EQ(cpu.ram[game::OamBuffer + k], 0xF4) << "byte $" << std::hex << k;
            } else if (!drawn) {
                EXPECT_EQ(cpu.ram[game::OamBuffer + k], before) << "byte $" << std::hex << k;
            }
        }
    }
};

TEST_F(FrameDriver, CallsTheUpdatersInOrderThenHidesEverything) {
    cpu.ram[game::OamIndex] = 0x40;  // restarted at 0 by the driver
    ASSERT_FALSE(call(func_CB29));

    EXPECT_EQ(updater_calls(), expected_calls(19));
    expect_display_then_hidden(0);
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.a, 0xF4);
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
}

TEST_F(FrameDriver, HidesOnlyTheEntriesLeftUnfilled) {
    for (const int fill : {0x04, 0x80, 0xF8, 0xFC}) {
        SetUp();
        fill_to = fill;
        ASSERT_FALSE(call(func_CB29));
        SCOPED_TRACE(fill);
        expect_display_then_hidden(fill);
        EXPECT_EQ(cpu.x, 0);
    }
}

TEST_F(FrameDriver, MissingAreaRoutineIsSkipped) {
    testsupport::TempDir dir;
    statestest::use_program_rows(
        {
            {0x8B13, kAreaBank, area_8B13, "area_8B13"},
            {0x8B79, kAreaBank, area_8B79, "area_8B79"},
        },
        {0x95C3});  // the frame hook missing
    testsupport::capture_stdout();
    ASSERT_FALSE(call(func_CB29));
    testsupport::captured_stdout();

    auto expected = expected_calls(19);
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const auto& c) { return c.first == "area_95C3"; }),
                   expected.end());
    EXPECT_EQ(updater_calls(), expected);
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    expect_display_then_hidden(0);
    EXPECT_EQ(cpu.s, 0xFD);
}

TEST_F(FrameDriver, CalleeThatMovesTheStackEndsTheFrame) {
    testsupport::TempDir dir;
    area_8b13_pulls = true;
    EXPECT_FALSE(call(func_CB29));  // the area routine returned for the driver

    EXPECT_EQ(updater_calls(), expected_calls(11));  // up to $8B13, nothing after
    expect_hidden_from(0x100);  // nothing hidden
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_EQ(std::count(bail.begin(), bail.end(), '\n'), 2) << bail;  // header + one record
}

TEST_F(FrameDriver, HidingLoopEntries) {
    struct Case {
        uint16_t addr;
        uint8_t x;
        int first;  // first entry written
    };
    for (const Case c : {Case{0xCB6A, 0xF8, 0xF8}, Case{0xCB6D, 0xF8, 0xFC}, Case{0xCB6A, 0x00, 0x00}}) {
        SetUp();
        SCOPED_TRACE(c.addr);
        cpu.x = c.x;
        cpu.a = 0xF4;
        ASSERT_FALSE(call_dispatch(c.addr));
        expect_hidden_from(c.first);
        EXPECT_TRUE(updater_calls().empty());
        EXPECT_EQ(cpu.x, 0);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The palette string: 2 + (MissileMode << 1 | ItemBits bit 5) + MissileMode
// bit 7, plus $17 with the second palette set.
TEST_F(FrameDriver, PaletteStringChoice) {
    struct Case {
        uint8_t missile_mode, item_bits, palette_set, request;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x00, 0x02}, {0x00, 0x20, 0x00, 0x03}, {0x01, 0x00, 0x00, 0x04},
        {0x01, 0xDF, 0x00, 0x04}, {0x01, 0x20, 0x00, 0x05}, {0x00, 0x00, 0x01, 0x19},
        {0x00, 0xFF, 0x80, 0x1A}, {0x01, 0x00, 0x01, 0x1B}, {0x01, 0x20, 0x01, 0x1C},
        {0x80, 0x00, 0x00, 0x03}, {0x80, 0x20, 0x00, 0x04}, {0x80, 0x20, 0x01, 0x1B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.missile_mode) << " " << int(c.item_bits) << " "
                                        << int(c.palette_set));
        cpu.ram[game::MissileMode] = c.missile_mode;
        cart_ram.data[game::ItemBits - 0x6000] = c.item_bits;
        cart_ram.data[game::PaletteSetFlag - 0x6000] = c.palette_set;
        cpu.y = 0x37;
        cpu.a = 0x99;
        cpu.x = 0x42;
        ASSERT_FALSE(call(func_CB73));
        EXPECT_EQ(cpu.ram[game::PpuStringRequest], c.request);
        EXPECT_EQ(cpu.y, 0x37);
        EXPECT_EQ(cpu.a, 0x37);
        EXPECT_EQ(cpu.x, 0x42);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

TEST_F(FrameDriver, PaletteStringInnerEntries) {
    cart_ram.data[game::ItemBits - 0x6000] = 0x20;
    cart_ram.data[game::PaletteSetFlag - 0x6000] = 0x00;
    cpu.ram[game::MissileMode] = 1;

    // $CB74 keeps the caller's A instead of Y.
    cpu.a = 0x5E;
    cpu.y = 0x01;
    ASSERT_FALSE(call_dispatch(0xCB74));
    EXPECT_EQ(cpu.ram[game::PpuStringRequest], 0x05);
    EXPECT_EQ(cpu.a, 0x5E);
    EXPECT_EQ(cpu.y, 0x5E);

    // $CB84 and $CB87 work on the caller's A, Z and carry, and pull a byte
    // they never pushed: called directly here, so S simply moves.
    struct Case {
        RoutineFn fn;
        uint8_t a, z, c, request;
    };
    for (const Case k : {Case{func_CB84, 0x10, 1, 1, 0x10}, Case{func_CB84, 0x10, 0, 1, 0x27},
                         Case{func_CB87, 0x10, 0, 1, 0x28}, Case{func_CB87, 0x10, 1, 0, 0x27}}) {
        cpu.s = 0xF0;
        cpu.ram[0x1F1] = 0x66;
        cpu.a = k.a;
        cpu.z = k.z;
        cpu.c = k.c;
        k.fn();
        EXPECT_EQ(cpu.ram[game::PpuStringRequest], k.request);
        EXPECT_EQ(cpu.y, 0x66);
        EXPECT_EQ(cpu.s, 0xF3);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The copies in banks 1-5 and the bank-7 views answer the dispatcher under
// their own names; the name on top at the read of ItemBits shows which ran.
std::vector<std::string> item_bits_readers;
void observe_item_bits(char kind, uint16_t addr, uint8_t) {
    if (kind == 'R' && addr == game::ItemBits) item_bits_readers.push_back(name_stack.current);
}

TEST_F(FrameDriver, PaletteCopiesRunUnderTheirOwnNames) {
    cart_ram.data[game::ItemBits - 0x6000] = 0x20;
    cart_ram.data[game::PaletteSetFlag - 0x6000] = 0x01;
    cpu.ram[game::MissileMode] = 1;
    struct Case {
        uint16_t addr;
        int bank;
        const char* name;
    };
    const Case cases[] = {
        {0xCB73, 0, "func_CB73"},    {0xCB73, 1, "func_CB73_b1"}, {0xCB73, 2, "func_CB73_b2"},
        {0xCB73, 3, "func_CB73_b3"}, {0xCB73, 4, "func_CB73_b4"}, {0xCB73, 5, "func_CB73_b5"},
        {0xCB73, 6, "func_CB73"},    {0xCB73, 7, "func_CB73"},    {0x8B74, 7, "func_CB74"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_set_current_bank(c.bank);
        cpu.ram[game::PpuStringRequest] = 0;
        cpu.y = 0x09;
        cpu.a = 0x09;
        item_bits_readers.clear();
        bus_observer = observe_item_bits;
        ASSERT_FALSE(call_dispatch(c.addr));
        bus_observer = nullptr;
        EXPECT_EQ(item_bits_readers, std::vector<std::string>{c.name});
        EXPECT_EQ(cpu.ram[game::PpuStringRequest], 0x1C);
        EXPECT_EQ(cpu.y, 0x09);
    }
    // $8B87 with bank 7: the addition of $17 on the caller's A and carry.
    mapper_set_current_bank(7);
    cpu.s = 0xF0;
    cpu.a = 0x01;
    cpu.c = 0;
    ASSERT_EQ(dispatch_address(0x8B87), 1);
    EXPECT_EQ(cpu.ram[game::PpuStringRequest], 0x18);
    EXPECT_STREQ(name_stack.names[0], "func_CB87");
}

TEST(FrameDriverRows, EveryListedEntryHasExactlyOneRow) {
    testsupport::reset_runtime();
    const std::vector<statestest::ExpectedRow> expected = {
        {0xCB29, DISPATCH_FIXED, func_CB29, "func_CB29"},
        {0xCB6A, DISPATCH_FIXED, func_CB6A, "func_CB6A"},
        {0xCB6D, DISPATCH_FIXED, func_CB6D, "func_CB6D"},
        {0xCB73, DISPATCH_FIXED, func_CB73, "func_CB73"},
        {0xCB73, 1, func_CB73_b1, "func_CB73_b1"},
        {0xCB73, 2, func_CB73_b2, "func_CB73_b2"},
        {0xCB73, 3, func_CB73_b3, "func_CB73_b3"},
        {0xCB73, 4, func_CB73_b4, "func_CB73_b4"},
        {0xCB73, 5, func_CB73_b5, "func_CB73_b5"},
        {0xCB74, DISPATCH_FIXED, func_CB74, "func_CB74"},
        {0xCB84, DISPATCH_FIXED, func_CB84, "func_CB84"},
        {0xCB87, DISPATCH_FIXED, func_CB87, "func_CB87"},
        {0x8B74, 7, func_CB74, "func_CB74 at $8B74"},
        {0x8B87, 7, func_CB87, "func_CB87 at $8B87"},
    };
    EXPECT_EQ(statestest::check_rows(expected), "");
    EXPECT_EQ(game_states_frame_driver_dispatch.count, expected.size());
}

}  // namespace
}  // namespace test_frame_driver
