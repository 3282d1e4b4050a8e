// Kind routines of single banks: followers placed around the leader (each
// slot once, by its status rules), the timed wake-ups on their acting
// counter values with retry, the creation next to the leader, and the three
// bank-only kinds. The set-up and the animate-and-end routine are followed
// by the name stack; the ends of a kind's frame are seen by their effects.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

uint8_t& erec(uint8_t slot, int f) { return cpu.ram[0x400 + slot + f]; }
uint8_t& eext(uint8_t slot, int f) { return cart_ram.data[0x6AF4 - 0x6000 + slot + f]; }

std::vector<uint8_t> setups;
int animate_and_end_a;  // A given to the animate-and-end routine, -1: not called
int motion_runs;        // runs of the area bank's pixel-step motion

// The set-up and the animate-and-end routine, followed: the slot and the A
// each starts with.
void kind_effects(const char* name) {
    note_call(name);
    const std::string n = name;
    if (n == "func_EB6E") setups.push_back(cpu.x);
    if (n == "func_F438") animate_and_end_a = cpu.a;
}

void motion_step() {
    ROUTINE();
    ++motion_runs;
    return rts();
}

void start_kinds(const testsupport::InesBuilder& img, int bank) {
    start(img, bank);
    follow_action = kind_effects;
    followed = {"func_EB6E", "func_F438"};
    setups.clear();
    std::vector<DispatchEntry> rows;
    for (int b : BANKS) rows.push_back({0x8058, static_cast<int8_t>(b), motion_step, "motion_step"});
    testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
    cpu.ram[game::EnemyFrameListPointer + 1] = 0x03;  // the animation step reads frames from $0300
    cpu.a = 0xA5, cpu.x = 0x0B, cpu.y = 0x0D;  // not a slot: a read through them shows
}

// How a frame of the test slot ended: the delay the animation step reloaded
// (0: not stepped), whether the pixel-step motion ran, whether the common
// end cleared the hit bits, the A of the animate-and-end routine (-1: not
// called).
struct End {
    int delay;
    bool moved, ended;
    int animate_and_end;
    bool operator==(const End&) const = default;
};
std::ostream& operator<<(std::ostream& os, const End& e) {
    return os << "{delay " << e.delay << ", moved " << e.moved << ", ended " << e.ended << ", animate and end "
              << e.animate_and_end << "}";
}

End run(RoutineFn fn) {
    ext(4) = 0;     // frame_delay
    rec(4) = 0x55;  // hit_bits
    motion_runs = 0;
    animate_and_end_a = -1;
    EXPECT_FALSE(call(fn));
    return {ext(4), motion_runs > 0, rec(4) == 0, animate_and_end_a};
}

using AreaKinds = AreaTest;

TEST_F(AreaKinds, FollowersArePlacedAroundTheLeaderByTheirStatus) {
    struct Copy {
        int bank;
        RoutineFn loop;
        uint16_t rows, columns, kinds;
    };
    for (const Copy c : {Copy{1, func_9C1D_b1, 0x9CB7, 0x9CBB, 0x9CC6}, Copy{4, func_9B2F_b4, 0x9BCB, 0x9BCF, 0x9BDA}}) {
        SCOPED_TRACE(c.bank);
        auto img = image();
        img.put(c.bank, c.rows, {0, 0x10, 0x20, 0x30, 0x40, 0x50});
        img.put(c.bank, c.columns + 2, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A});  // after the rows
        img.put(c.bank, c.kinds + 1, {0x09, 0x0A, 0x09, 0x0A, 0x09});  // after the columns
        start_kinds(img, c.bank);
        erec(0x00, FLAGS) = 0x03;
        erec(0x00, ROW) = 0x50;
        erec(0x00, COLUMN) = 0x60;
        eext(0x00, NAME_TABLE) = 0x01;
        struct Slot {
            uint8_t slot, status, kind, flags, saved;
            bool placed;
        };
        const Slot slots[] = {
            {0x50, 0, 0x00, 0x00, 0, true},   // free: renewed and placed, status 1
            {0x40, 2, 0x09, 0x02, 0, false},  // status 2: left alone
            {0x30, 1, 0x0A, 0x01, 0, true},   // flags bit 1 clear: renewed as a free slot is
            {0x20, 4, 0x09, 0x02, 1, true},   // status 4 with saved status 1
            {0x10, 4, 0x09, 0x02, 2, false},
        };
        for (const Slot& s : slots) {
            eext(s.slot, STATUS) = s.status;
            eext(s.slot, KIND) = s.kind;
            erec(s.slot, FLAGS) = s.flags;
            erec(s.slot, 0xC) = s.saved;
            erec(s.slot, ROW) = 0xEE;
        }
        cpu.x = 0x00;
        EXPECT_FALSE(call(c.loop));
        EXPECT_EQ(cpu.x, 0x00);
        EXPECT_EQ(setups, (std::vector<uint8_t>{0x50, 0x30}));
        for (const Slot& s : slots) {
            SCOPED_TRACE(s.slot);
            const int n = s.slot >> 4;
            if (!s.placed) {
                EXPECT_EQ(erec(s.slot, ROW), 0xEE);
                EXPECT_EQ(eext(s.slot, STATUS), s.status);
                continue;
            }
            EXPECT_EQ(erec(s.slot, ROW), 0x50 + 0x10 * n);
            EXPECT_EQ(erec(s.slot, COLUMN), 0x60 + 2 * n);  // the column offset of direction bit 1
            EXPECT_EQ(eext(s.slot, NAME_TABLE), 1);
            EXPECT_EQ(erec(s.slot, FLAGS), 0x03);
            EXPECT_EQ(eext(s.slot, KIND), n % 2 ? 0x09 : 0x0A);
            EXPECT_EQ(eext(s.slot, STATUS), s.status == 0 ? 1 : s.status);
        }
        // A refused point step leaves the follower where it was: a row
        // crossing the screen while the area scrolls by columns.
        start_kinds(img, c.bank);
        cpu.ram[game::ScrollDirection] = 0x02;
        erec(0x00, ROW) = 0xE0;
        eext(0x30, STATUS) = 1;
        eext(0x30, KIND) = 0x0A;
        erec(0x30, FLAGS) = 0x02;
        erec(0x30, ROW) = 0xEE;
        cpu.x = 0x30;
        EXPECT_FALSE(call(c.bank == 1 ? func_9C2A_b1 : func_9B3C_b4));
        EXPECT_EQ(erec(0x30, ROW), 0xEE);
        EXPECT_EQ(eext(0x30, KIND), 0x09);  // rewritten all the same
        // Kinds just outside 9-$0A are no followers: with flags bit 1 clear
        // (which renews a follower) nothing changes.
        for (const uint8_t kind : {0x08, 0x0B}) {
            SCOPED_TRACE(kind);
            start_kinds(img, c.bank);
            eext(0x30, STATUS) = 1;
            eext(0x30, KIND) = kind;
            erec(0x30, FLAGS) = 0x01;
            cpu.x = 0x30;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(c.bank == 1 ? func_9C2A_b1 : func_9B3C_b4));
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
            EXPECT_EQ(cpu.x, 0x30);
        }
    }
}

TEST_F(AreaKinds, WakeUpsActOnTheirCounterValuesAndRetry) {
    struct Copy {
        RoutineFn fn;
        int bank;
        uint16_t counter;
        uint8_t reload, first;
        std::set<int> acting;
    };
    const Copy copies[] = {
        {func_9CCC_b1, 1, 0x7E, 0x80, 0x10, {0x3D, 0x35, 0x2D, 0x25, 0x1D, 0x15, 0x0D, 0x05}},
        {func_9BE0_b4, 4, 0x7E, 0x80, 0x10, {0x3D, 0x35, 0x2D, 0x25, 0x1D, 0x15, 0x0D, 0x05}},
        {func_9D05_b1, 1, 0x7F, 0x60, 0x40, {0x38, 0x30, 0x28, 0x20, 0x18, 0x10, 0x08, 0x00}},
        {func_9C19_b4, 4, 0x7F, 0x60, 0x40, {0x38, 0x30, 0x28, 0x20, 0x18, 0x10, 0x08, 0x00}},
    };
    for (const Copy& c : copies) {
        start_kinds(image(), c.bank);
        // From 0: reloaded, then every value once; a slot in status 1 waits.
        std::set<int> acted;
        cpu.ram[c.counter] = 0;
        for (int k = 0; k < c.reload; ++k) {
            eext(c.first + 0x10, STATUS) = 1;
            erec(c.first + 0x10, TIMER) = 0;
            cpu.ram[game::FrameCounter] = 0;
            EXPECT_FALSE(call(c.fn));
            if (erec(c.first + 0x10, TIMER) == 8) acted.insert(cpu.ram[c.counter]);
        }
        EXPECT_EQ(acted, c.acting);
        EXPECT_EQ(cpu.ram[c.counter], 0);
        // Odd pairs of frames: nothing.
        cpu.ram[c.counter] = 0x20;
        cpu.ram[game::FrameCounter] = 0x02;
        EXPECT_FALSE(call(c.fn));
        EXPECT_EQ(cpu.ram[c.counter], 0x20);
        // No slot in status 1 on an acting value: the value is tried again
        // (slot $F0, past the searched slots, is in status 1 and not looked at).
        const uint8_t value = static_cast<uint8_t>(*c.acting.begin());
        eext(c.first + 0x10, STATUS) = 2;
        eext(0xF0, STATUS) = 1;
        cpu.ram[c.counter] = static_cast<uint8_t>(value + 1);
        cpu.ram[game::FrameCounter] = 0;
        EXPECT_FALSE(call(c.fn));
        EXPECT_EQ(cpu.ram[c.counter], value + 1);
        // The first slot in status 1 wins.
        eext(c.first, STATUS) = 1;
        eext(c.first + 0x10, STATUS) = 1;
        erec(c.first, TIMER) = 0;
        erec(c.first + 0x10, TIMER) = 0;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(c.fn));
        EXPECT_EQ(before.changes(),
                  before.differing({{c.counter, value}, {static_cast<uint16_t>(0x0400 + c.first + TIMER), 8}}));
        EXPECT_EQ(cpu.x, c.first);
    }
}

TEST_F(AreaKinds, CreationNextToTheLeader) {
    auto img = image();
    img.put(5, 0x9ADF, {0x10, 0xF0});
    start_kinds(img, 5);
    erec(0x00, FLAGS) = 0x03;
    erec(0x00, ROW) = 0x50;
    erec(0x00, COLUMN) = 0x60;
    for (uint8_t s = 0x10; s <= 0x50; s += 0x10) {
        eext(s, STATUS) = 2;
        erec(s, FLAGS) = 0x02;
    }
    cpu.ram[0x80] = 0x06;
    const testsupport::RamSnapshot busy;
    EXPECT_FALSE(call(func_9A79_b5));
    EXPECT_EQ(busy.changes(), busy.differing({}));  // every slot busy: tried again
    EXPECT_TRUE(setups.empty());
    erec(0x30, FLAGS) = 0x00;  // inactive: taken
    erec(0x30, 0xF) = 0x80;
    cpu.ram[game::FrameCounter] = 0x02;  // frames with bit 1 set create nothing
    const testsupport::RamSnapshot resting;
    EXPECT_FALSE(call(func_9A79_b5));
    EXPECT_EQ(resting.changes(), resting.differing({}));
    EXPECT_TRUE(setups.empty());
    cpu.ram[game::FrameCounter] = 0x00;
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(call(func_9A79_b5));
    EXPECT_EQ(setups, std::vector<uint8_t>{0x30});
    EXPECT_EQ(before.changes(), before.differing({
                                    {0x04, 0xF8}, {0x05, 0xF0}, {0x08, 0x48}, {0x09, 0x50},  // point step
                                    {0x0B, 0xFF},                                            // scratch
                                    {0x80, 0x05},                                  // one fewer to create
                                    {0x0430, 0x48}, {0x0431, 0x50},                // row and column
                                    {0x0435, 0x03}, {0x043F, 0x00},                // flags, byte $F
                                    {0x6B24, 1}, {0x6B2B, 1}, {0x6B32, 0x0A},      // status, name table, kind
                                }));
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(AreaKinds, BurstingKindOfBankOne) {
    const End moved{2, true, true, -1};  // animated with delay 2, moved, ended
    start_kinds(image(), 1);
    cpu.ram[game::SlotStatusCopy] = 2;
    rec(FRAC_ROW) = 0x10;
    cpu.x = SLOT;
    EXPECT_EQ(run(func_99FA_b1), moved);
    EXPECT_EQ(ext(STEP_COUNT), 0x3A);
    rec(FRAC_ROW) = 0x11;
    ext(STEP_COUNT) = 2;
    ext(STATUS) = 2;
    rec(ROW) = 0x44;
    rec(COLUMN) = 0x55;
    ext(NAME_TABLE) = 1;
    EXPECT_EQ(run(func_99FA_b1), moved);
    EXPECT_EQ(ext(STEP_COUNT), 1);
    EXPECT_EQ(ext(STATUS), 2);
    const testsupport::RamSnapshot before;
    EXPECT_EQ(run(func_99FA_b1), moved);
    // Freed, and the four projectiles start where it was.
    std::map<uint16_t, uint8_t> want = {{ext_addr(STATUS), 0}, {ext_addr(STEP_COUNT), 0},
                                        {ext_addr(6), 2}};  // the animation step's index
    for (uint16_t k = 0; k < 16; k += 4) {
        want.insert({{0xA0 + k, 0x0A}, {0xA1 + k, 0x44}, {0xA2 + k, 0x55}, {0xA3 + k, 1}});
    }
    EXPECT_EQ(before.changes(), before.differing(want));
    // Entry 1 with A below $0F only ends; statuses 1 and 3 as the delay entries.
    cpu.a = 0x05;
    ext(STEP_COUNT) = 7;
    EXPECT_EQ(run(func_9A07_b1), moved);
    EXPECT_EQ(ext(STEP_COUNT), 7);
    cpu.ram[game::SlotStatusCopy] = 1;
    EXPECT_EQ(run(func_99FA_b1), (End{8, false, true, 0x08}));
    cpu.ram[game::SlotStatusCopy] = 3;
    EXPECT_EQ(run(func_99FA_b1), (End{0, false, true, -1}));
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(AreaKinds, MovingKindOfBankFourStopsWhenRefused) {
    const End animated{1, false, true, -1};  // animated with delay 1, ended, never by the motion driver
    auto img = image();
    img.put(4, game::KindMotionTable + 2, {0x40});  // a velocity kind
    start_kinds(img, 4);
    cpu.ram[game::AreaNumber] = 0x11;  // the area without background tests in even statuses
    ext(KIND) = 2;
    rec(FLAGS) = 0x02;
    ext(STATUS) = 1;
    rec(ROW) = 0x80;
    rec(COLUMN) = 0x80;
    rec(SPEED_ROW) = 0x02;
    rec(SPEED_COLUMN) = 0xFD;
    cpu.x = SLOT;
    EXPECT_EQ(run(func_9AE4_b4), animated);
    EXPECT_EQ(rec(ROW), 0x80);  // status 1 does not move
    EXPECT_EQ(rec(COLUMN), 0x80);
    ext(STATUS) = 2;
    const testsupport::RamSnapshot before;
    EXPECT_EQ(run(func_9AE4_b4), animated);
    // Moved by the frame amounts, speeds kept; the fractions and the animation index.
    EXPECT_EQ(changes_past_drawing(before),
              before.differing({{rec_addr(ROW), 0x82}, {rec_addr(COLUMN), 0x7D}, {rec_addr(FRAC_ROW), 0xFF},
                                {rec_addr(FRAC_COLUMN), 0xFF}, {ext_addr(FRAC_SUM_ROW), 0xFE},
                                {ext_addr(FRAC_SUM_COLUMN), 0xFE}, {ext_addr(6), 1}, {ext_addr(4), 1}}));
    // A column crossing the screen's edge while the area scrolls by rows is
    // refused: stopped, then freed.
    rec(COLUMN) = 0x01;
    EXPECT_EQ(run(func_9AE4_b4), animated);
    EXPECT_EQ(rec(COLUMN), 0x01);
    EXPECT_EQ(ext(STATUS), 3);
    EXPECT_EQ(run(func_9AE4_b4), animated);
    EXPECT_EQ(ext(STATUS), 0);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(AreaKinds, RisingKindOfBankFive) {
    const End animated{3, false, true, 0x03};  // animate with delay 3 and end
    auto img = image();
    img.put(5, 0x98D5, {0x02, 0xFE});
    start_kinds(img, 5);
    ext(STATUS) = 2;
    rec(FLAGS) = 0x01;
    rec(SPEED_ROW) = 0xFE;
    ext(ACCEL_ROW) = 0x40;
    rec(SPEED_COLUMN) = 0x00;
    ext(ACCEL_COLUMN) = 0x00;
    ext(FRAC_SUM_ROW) = 0x00;
    ext(FRAC_SUM_COLUMN) = 0x00;
    rec(ROW) = 0x80;
    rec(COLUMN) = 0x80;
    cpu.x = SLOT;
    const testsupport::RamSnapshot before;
    EXPECT_EQ(run(func_988A_b5), animated);
    // Still rising: risen by its speed; the animate-and-end routine's flags, sizes and animation.
    EXPECT_EQ(changes_past_drawing(before),
              before.differing({{rec_addr(ROW), 0x7E}, {rec_addr(FLAGS), 0x03}, {rec_addr(FRAC_ROW), 0x40},
                                {ext_addr(HALF_HEIGHT), 0}, {ext_addr(HALF_WIDTH), 0}, {ext_addr(3), 0},
                                {ext_addr(4), 3}, {ext_addr(6), 0}, {ext_addr(FRAC_SUM_ROW), 0x40}}));
    rec(SPEED_ROW) = 0x00;
    EXPECT_EQ(run(func_988A_b5), animated);
    EXPECT_EQ(ext(ACCEL_ROW), 0x00);
    EXPECT_EQ(rec(SPEED_COLUMN), 0xFE);  // level speed of direction bit 1
    EXPECT_EQ(rec(COLUMN), 0x7E);
    // Leaving the screen by a column while the area scrolls by rows frees it.
    rec(COLUMN) = 0x01;
    EXPECT_EQ(run(func_988A_b5), (End{0, false, false, -1}));
    EXPECT_EQ(ext(STATUS), 0);
    EXPECT_EQ(rec(COLUMN), 0x01);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST(AreaKindRows, EveryKindRoutineIsListedOnce) {
    testsupport::reset_runtime();
    const std::pair<uint16_t, int> rows[] = {{0x9C1D, 1}, {0x9B2F, 4}, {0x9C2A, 1}, {0x9C96, 1}, {0x9B3C, 4},
                                             {0x9BAA, 4}, {0x9CCC, 1}, {0x9BE0, 4}, {0x9D05, 1}, {0x9C19, 4},
                                             {0x9A79, 5}, {0x99FA, 1}, {0x9A07, 1}, {0x9AE4, 4}, {0x988A, 5}};
    for (auto [addr, bank] : rows) {
        EXPECT_EQ(testsupport::program_rows_for(addr, bank), 1) << std::hex << addr << " " << bank;
        EXPECT_NE(dispatch_lookup(addr, bank), nullptr);
    }
}

}  // namespace
