// The direction-following family in banks 1, 2, 4, 5 (and 6): next
// direction with its wrap, turn back or reverse, turn forward, the direction
// test entering the DirectionTestTable word + 1 with the registers it sets
// up (a missing routine counts as returned), and bank 1's driver with its
// phase skip and row-$E4 rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

struct Family {
    int bank;
    RoutineFn animation, turn_back, reverse, forward, next, test;
    uint16_t table;
};
const Family kFamilies[] = {
    {1, func_9A8F_b1, func_9AA8_b1, func_9ABD_b1, func_9AC6_b1, func_9ADA_b1, func_9AE2_b1, 0x9AA0},
    {2, func_99DC_b2, func_99F5_b2, func_9A0A_b2, func_9A13_b2, func_9A27_b2, func_9A2F_b2, 0x99ED},
    {4, func_99DE_b4, func_99F7_b4, func_9A0C_b4, func_9A15_b4, func_9A29_b4, func_9A31_b4, 0x99EF},
    {5, func_99AD_b5, func_99C6_b5, func_99DB_b5, func_99E4_b5, func_99F8_b5, func_9A00_b5, 0x99BE},
};

// EnemyExtRecord fields the animation start writes: anim_start, anim_index.
constexpr int ANIM_START = 5, ANIM_INDEX = 6;
constexpr uint8_t NO_ANIMATION = 0xFF;  // anim_start before a call: no animation started
int test_carry = 1;  // the carry the direction's test routine returns
struct TestEntry {
    uint8_t a, x, y, c, zp00;
};
std::vector<TestEntry> test_entries;

void way_test() {
    ROUTINE();
    test_entries.push_back({cpu.a, cpu.x, cpu.y, cpu.c, cpu.ram[0]});
    cpu.c = static_cast<uint8_t>(test_carry);
    return rts();
}

// Tables in the bank: direction animations $10 + index; DirectionTestTable
// words $9BFF + 16 x index (each routine at $9C00 + 16 x index).
testsupport::InesBuilder family_image(const Family& f) {
    auto img = image();
    std::vector<uint8_t> words;
    for (int k = 0; k < 8; ++k) {
        const uint16_t w = static_cast<uint16_t>(0x9BFF + 16 * k);
        words.push_back(static_cast<uint8_t>(w));
        words.push_back(static_cast<uint8_t>(w >> 8));
    }
    img.put(f.bank, 0x8048, words);
    img.put(f.bank, f.table, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    return img;
}

void start_family(const Family& f, bool with_tests = true) {
    start(family_image(f), f.bank);
    ext(ANIM_START) = NO_ANIMATION;
    cpu.ram[game::EnemyFrameListPointer + 1] = 0x03;  // the animation step reads frames from $0300
    test_entries.clear();
    test_carry = 1;
    std::vector<DispatchEntry> rows;
    if (with_tests)
        for (int k = 0; k < 8; ++k)
            rows.push_back({static_cast<uint16_t>(0x9C00 + 16 * k), static_cast<int8_t>(f.bank), way_test, "way_test"});
    testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
    cpu.a = 0xA5, cpu.y = 0x0D;  // not an index any routine here takes: a read through them shows
    cpu.x = SLOT;
}

using AreaDirections = AreaTest;

// Bytes of the test slot by 6502 address.
constexpr uint16_t DIRECTION_AT = 0x040A + SLOT, FLAGS_AT = 0x0405 + SLOT, EXT_AT = 0x6AF4 + SLOT;
// What an animation start writes: anim_start, anim_index and frame_delay 0.
std::map<uint16_t, uint8_t> animation_start(uint8_t animation) {
    return {{EXT_AT + ANIM_START, animation}, {EXT_AT + ANIM_INDEX, animation}, {EXT_AT + 4, 0}};
}

TEST_F(AreaDirections, NextDirectionTurnBackAndReverse) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.bank);
        start_family(f);
        ext(4) = 5;  // frame_delay
        rec(0xA) = 3;
        const testsupport::RamSnapshot at_next;
        EXPECT_FALSE(call(f.next));
        EXPECT_EQ(at_next.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.y, 4);
        rec(FLAGS) = 0x81;
        rec(0xA) = 0;
        struct Step {
            const char* what;
            RoutineFn fn;
            uint8_t c, zp00;
            std::map<uint16_t, uint8_t> want;
        };
        auto back_one = animation_start(0x17);  // direction 3, sense 1
        back_one[DIRECTION_AT] = 3;
        const Step steps[] = {
            {"carry set: nothing", f.turn_back, 1, 0, {}},
            {"$00 = 0: back one, with its animation", f.turn_back, 0, 0, back_one},
            {"$00 not 0: only the sense is reversed", f.turn_back, 0, 1, {{FLAGS_AT, 0x80}}},
            {"reverse", f.reverse, 0, 1, {{FLAGS_AT, 0x81}}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            cpu.c = step.c;
            cpu.ram[0] = step.zp00;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(step.fn));
            EXPECT_EQ(before.changes(), step.want);
        }
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.s, 0xFF);
    }
    // Bank 6's copy of the next direction; Y and A enter holding other values.
    Family six = kFamilies[3];
    six.bank = 6;
    start_family(six);
    rec(0xA) = 2;
    cpu.a = 0x5A;
    cpu.y = 0x77;
    const testsupport::RamSnapshot at_six;
    EXPECT_FALSE(call(func_99F8_b6));
    EXPECT_EQ(at_six.changes(), (std::map<uint16_t, uint8_t>{}));
    EXPECT_EQ(cpu.a, 3);
    EXPECT_EQ(cpu.y, 3);
    // Bank 2's $9A07, the turn-back's closing JMP: the direction's animation
    // (direction 3, sense 1).
    start_family(kFamilies[1]);
    rec(FLAGS) = 0x81;
    rec(0xA) = 3;
    cpu.a = 0x5A;
    cpu.y = 0x77;
    const testsupport::RamSnapshot at_jmp;
    EXPECT_FALSE(call(func_9A07_b2));
    EXPECT_EQ(at_jmp.changes(), animation_start(0x17));
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(cpu.s, 0xFF);
}

TEST_F(AreaDirections, DirectionTestEntersTheWordPlusOne) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.bank);
        start_family(f);
        rec(FLAGS) = 0x83;  // sense 1
        cpu.a = 2;
        test_carry = 1;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(f.test));
        EXPECT_EQ(before.changes(), before.differing({{0x00, 0x41}}));
        ASSERT_EQ(test_entries.size(), 1u);  // direction 2, sense 1: word 5, $9C50
        EXPECT_EQ(test_entries[0].y, 10);
        EXPECT_EQ(test_entries[0].a, 0x4F);
        EXPECT_EQ(test_entries[0].x, SLOT);
        EXPECT_EQ(test_entries[0].c, 0);
        EXPECT_EQ(test_entries[0].zp00, 0x41);
        EXPECT_EQ(cpu.c, 1);  // as the routine left it
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // Without a routine there: one miss, and the caller goes on with the carry clear.
    start_family(kFamilies[0], false);
    cpu.a = 1;
    rec(FLAGS) = 0;
    testsupport::capture_stdout();
    EXPECT_FALSE(call(func_9AE2_b1));
    testsupport::captured_stdout();
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    EXPECT_EQ(dispatch_miss_info().logged[0], 0x9C20);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.s, 0xFF);
    // Bank 6's copy from its first instruction.
    {
        Family f = kFamilies[3];
        f.bank = 6;
        start_family(f);
        rec(FLAGS) = 0x83;
        cpu.a = 2;
        cpu.y = 0x77;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9A00_b6));
        EXPECT_EQ(before.changes(), before.differing({{0x00, 0x41}}));
        ASSERT_EQ(test_entries.size(), 1u);
        EXPECT_EQ(test_entries[0].y, 10);
        EXPECT_EQ(test_entries[0].x, SLOT);
        EXPECT_EQ(test_entries[0].c, 0);
    }
    // Banks 5 and 6 also enter after the first three instructions.
    for (auto [bank, fn] : {std::pair<int, RoutineFn>{5, func_9A07_b5}, {6, func_9A07_b6}}) {
        Family f = kFamilies[3];
        f.bank = bank;
        start_family(f);
        cpu.a = 3;
        cpu.c = 0;
        cpu.ram[0] = 0x99;
        EXPECT_FALSE(call(fn));
        ASSERT_EQ(test_entries.size(), 1u);
        EXPECT_EQ(test_entries[0].y, 12);
        EXPECT_EQ(test_entries[0].zp00, 0x99);
    }
}

TEST_F(AreaDirections, TurnForwardTakesAFreeNextDirection) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.bank);
        start_family(f);
        rec(FLAGS) = 0x04;  // sense 0
        rec(0xA) = 3;
        ext(4) = 5;  // frame_delay
        cpu.ram[0] = 0x77;
        test_carry = 0;
        const testsupport::RamSnapshot blocked;
        EXPECT_FALSE(call(f.forward));
        EXPECT_EQ(blocked.changes(), blocked.differing({{0x00, 0x02}}));  // the test's flags >> 1
        ASSERT_EQ(test_entries.size(), 1u);
        EXPECT_EQ(test_entries[0].y, 0);  // direction 0 tested
        test_carry = 1;
        const testsupport::RamSnapshot open_way;
        EXPECT_FALSE(call(f.forward));
        auto want = animation_start(0x10);
        want[DIRECTION_AT] = 0;
        EXPECT_EQ(open_way.changes(), want);
        EXPECT_EQ(cpu.x, SLOT);
    }
}

TEST_F(AreaDirections, BankOneDriver) {
    const Family& f = kFamilies[0];
    struct Case {
        const char* what;
        uint8_t phase, status_copy, status, direction, row;
        size_t tests;
        uint8_t out_direction, out_flags;
        bool animates_and_ends;  // with delay 8 before the common end
    };
    const Case cases[] = {
        {"phase 0: only the animation", 4, 2, 2, 1, 0xE4, 0, 1, 0x00, false},
        {"phase 0 with status copy 1", 0, 1, 1, 1, 0x10, 0, 1, 0x00, false},
        {"status copy 1", 1, 1, 1, 1, 0x10, 0, 1, 0x00, true},
        {"status copy 3", 1, 3, 3, 1, 0x10, 0, 1, 0x00, false},
        {"status 3", 1, 2, 3, 1, 0x10, 0, 1, 0x00, false},
        {"row $E4 in direction 1", 1, 2, 2, 1, 0xE4, 1, 0, 0x01, false},
        {"other row: current direction first", 1, 2, 2, 1, 0x40, 2, 2, 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_family(f);
        followed = {"func_F438"};
        // The frame phase of slot X is ((X >> 3) + FrameCounter) / 2.
        cpu.ram[game::FrameCounter] = static_cast<uint8_t>(2 * c.phase - (SLOT >> 3));
        cpu.ram[game::SlotStatusCopy] = c.status_copy;
        ext(STATUS) = c.status;
        rec(0xA) = c.direction;
        rec(ROW) = c.row;
        rec(FLAGS) = 0x00;
        test_carry = 1;  // every way free
        cpu.ram[0] = 0;
        rec(4) = 0x55;  // hit_bits
        ext(4) = 0;     // frame_delay
        EXPECT_FALSE(call(func_9A4C_b1));
        EXPECT_EQ(test_entries.size(), c.tests);
        EXPECT_EQ(rec(0xA), c.out_direction);
        EXPECT_EQ(rec(FLAGS) & ~0x02, c.out_flags);  // bit 1: the drawer's on-screen mark
        EXPECT_EQ(count_calls("func_F438"), c.animates_and_ends ? 1 : 0);
        if (c.animates_and_ends) {
            EXPECT_EQ(ext(4), 8);
        }
        EXPECT_EQ(rec(4), 0x00);  // the common end cleared the hit bits
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

TEST(AreaDirectionRows, EveryFamilyMemberIsListedOnce) {
    testsupport::reset_runtime();
    const std::pair<uint16_t, int> rows[] = {
        {0x9A8F, 1}, {0x99DC, 2}, {0x99DE, 4}, {0x99AD, 5}, {0x9AA8, 1}, {0x99F5, 2}, {0x99F7, 4}, {0x99C6, 5},
        {0x9A07, 2}, {0x9ABD, 1}, {0x9A0A, 2}, {0x9A0C, 4}, {0x99DB, 5}, {0x9AC6, 1}, {0x9A13, 2}, {0x9A15, 4},
        {0x99E4, 5}, {0x9ADA, 1}, {0x9A27, 2}, {0x9A29, 4}, {0x99F8, 5}, {0x99F8, 6}, {0x9AE2, 1}, {0x9A2F, 2},
        {0x9A31, 4}, {0x9A00, 5}, {0x9A00, 6}, {0x9A07, 5}, {0x9A07, 6}, {0x9A4C, 1}};
    EXPECT_EQ(std::size(rows), 30u);
    for (auto [addr, bank] : rows) {
        EXPECT_EQ(testsupport::program_rows_for(addr, bank), 1) << std::hex << addr << " " << bank;
        EXPECT_NE(dispatch_lookup(addr, bank), nullptr);
    }
}

}  // namespace
