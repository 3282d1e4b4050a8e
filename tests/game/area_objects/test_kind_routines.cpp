// Kind routines of single banks: followers placed around the leader (each
// slot once, by its status rules), the timed wake-ups on their acting
// counter values with retry, the creation next to the leader, and the three
// bank-only kinds. The point step, the set-up and the slot ends are
// stand-ins given their effects here.
#include <gtest/gtest.h>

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

int step_result = 1;  // carry of the point step and of the move by speed
std::vector<uint8_t> setups;
std::vector<std::pair<std::string, uint8_t>> ends;

void kind_effects(const char* name) {
    standin_effects(name);
    const std::string n = name;
    if (n == "func_FD8F") {
        if (step_result) {
            cpu.ram[game::PointRow] = static_cast<uint8_t>(cpu.ram[game::PointRow] + cpu.ram[game::DeltaRow]);
            cpu.ram[game::PointColumn] = static_cast<uint8_t>(cpu.ram[game::PointColumn] + cpu.ram[game::DeltaColumn]);
        }
        cpu.c = static_cast<uint8_t>(step_result);
    } else if (n == "func_FA1E") {
        cpu.c = static_cast<uint8_t>(step_result);
    } else if (n == "func_FB7B") {  // the flags' bit 7 back from the area table (0 here)
        uint8_t& flags = cpu.ram[0x405 + cpu.x];
        cpu.c = flags & 1;
        flags = static_cast<uint8_t>(flags >> 1);
    } else if (n == "func_F85A") {  // the end of the kind's set-up
        setups.push_back(cpu.x);
    } else if (n == "func_F410" || n == "func_F438" || n == "func_F416" || n == "func_E094") {
        ends.emplace_back(n, cpu.a);
    }
}

void start_kinds(const testsupport::InesBuilder& img, int bank) {
    start(img, bank);
    standin_action = kind_effects;
    step_result = 1;
    setups.clear();
    ends.clear();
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
            {0x30, 1, 0x0A, 0x02, 0, true},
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
        EXPECT_EQ(setups, std::vector<uint8_t>{0x50});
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
        // A failed point step leaves the follower where it was.
        start_kinds(img, c.bank);
        eext(0x30, STATUS) = 1;
        eext(0x30, KIND) = 0x0A;
        erec(0x30, FLAGS) = 0x02;
        erec(0x30, ROW) = 0xEE;
        step_result = 0;
        cpu.x = 0x30;
        EXPECT_FALSE(call(c.bank == 1 ? func_9C2A_b1 : func_9B3C_b4));
        EXPECT_EQ(erec(0x30, ROW), 0xEE);
        EXPECT_EQ(eext(0x30, KIND), 0x09);  // rewritten all the same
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
        // No slot in status 1 on an acting value: the value is tried again.
        const uint8_t value = static_cast<uint8_t>(*c.acting.begin());
        eext(c.first + 0x10, STATUS) = 2;
        cpu.ram[c.counter] = static_cast<uint8_t>(value + 1);
        cpu.ram[game::FrameCounter] = 0;
        EXPECT_FALSE(call(c.fn));
        EXPECT_EQ(cpu.ram[c.counter], value + 1);
        // The first slot in status 1 wins.
        eext(c.first, STATUS) = 1;
        eext(c.first + 0x10, STATUS) = 1;
        erec(c.first, TIMER) = 0;
        erec(c.first + 0x10, TIMER) = 0;
        EXPECT_FALSE(call(c.fn));
        EXPECT_EQ(erec(c.first, TIMER), 8);
        EXPECT_EQ(erec(c.first + 0x10, TIMER), 0);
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
    EXPECT_FALSE(call(func_9A79_b5));
    EXPECT_EQ(cpu.ram[0x80], 0x06);  // every slot busy: tried again
    EXPECT_TRUE(setups.empty());
    erec(0x30, FLAGS) = 0x00;  // inactive: taken
    erec(0x30, 0xF) = 0x80;
    EXPECT_FALSE(call(func_9A79_b5));
    EXPECT_EQ(cpu.ram[0x80], 0x05);
    EXPECT_EQ(setups, std::vector<uint8_t>{0x30});
    EXPECT_EQ(eext(0x30, STATUS), 1);
    EXPECT_EQ(eext(0x30, KIND), 0x0A);
    EXPECT_EQ(erec(0x30, 0xF), 0x00);
    EXPECT_EQ(erec(0x30, FLAGS), 0x03);
    EXPECT_EQ(erec(0x30, ROW), 0x48);
    EXPECT_EQ(erec(0x30, COLUMN), 0x50);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(AreaKinds, BurstingKindOfBankOne) {
    start_kinds(image(), 1);
    cpu.ram[game::SlotStatusCopy] = 2;
    rec(FRAC_ROW) = 0x10;
    cpu.x = SLOT;
    EXPECT_FALSE(call(func_99FA_b1));
    EXPECT_EQ(ext(STEP_COUNT), 0x3A);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (std::pair<std::string, uint8_t>{"func_F410", 0x02}));
    rec(FRAC_ROW) = 0x11;
    ext(STEP_COUNT) = 2;
    ext(STATUS) = 2;
    rec(ROW) = 0x44;
    rec(COLUMN) = 0x55;
    ext(NAME_TABLE) = 1;
    EXPECT_FALSE(call(func_99FA_b1));
    EXPECT_EQ(ext(STEP_COUNT), 1);
    EXPECT_EQ(ext(STATUS), 2);
    EXPECT_FALSE(call(func_99FA_b1));
    EXPECT_EQ(ext(STATUS), 0);
    for (int k = 0; k < 16; k += 4) {
        EXPECT_EQ(cpu.ram[0xA0 + k], 0x0A);
        EXPECT_EQ(cpu.ram[0xA1 + k], 0x44);
        EXPECT_EQ(cpu.ram[0xA2 + k], 0x55);
        EXPECT_EQ(cpu.ram[0xA3 + k], 0x01);
    }
    // Entry 1 with A below $0F only ends; statuses 1 and 3 as the delay entries.
    ends.clear();
    cpu.a = 0x05;
    ext(STEP_COUNT) = 7;
    EXPECT_FALSE(call(func_9A07_b1));
    EXPECT_EQ(ext(STEP_COUNT), 7);
    cpu.ram[game::SlotStatusCopy] = 1;
    EXPECT_FALSE(call(func_99FA_b1));
    cpu.ram[game::SlotStatusCopy] = 3;
    EXPECT_FALSE(call(func_99FA_b1));
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[1], (std::pair<std::string, uint8_t>{"func_F438", 0x08}));
    EXPECT_EQ(ends[2].first, "func_F416");
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(AreaKinds, MovingKindOfBankFourStopsWhenRefused) {
    auto img = image();
    img.put(4, game::KindMotionTable + 2, {0x40});  // a velocity kind
    start_kinds(img, 4);
    ext(KIND) = 2;
    rec(FLAGS) = 0x02;
    ext(STATUS) = 1;
    cpu.x = SLOT;
    EXPECT_FALSE(call(func_9AE4_b4));
    EXPECT_EQ(count_calls("func_FA1E"), 0);
    EXPECT_EQ(ends, (std::vector<std::pair<std::string, uint8_t>>{{"func_E094", 1}, {"func_F416", 1}}));
    ext(STATUS) = 2;
    rec(SPEED_ROW) = 0x02;
    rec(SPEED_COLUMN) = 0xFD;
    step_result = 0;
    EXPECT_FALSE(call(func_9AE4_b4));
    EXPECT_EQ(rec(SPEED_ROW), 0x02);  // the frame amounts
    EXPECT_EQ(rec(SPEED_COLUMN), 0xFD);
    EXPECT_EQ(ext(STATUS), 3);
    EXPECT_FALSE(call(func_9AE4_b4));
    EXPECT_EQ(ext(STATUS), 0);
}

TEST_F(AreaKinds, RisingKindOfBankFive) {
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
    EXPECT_FALSE(call(func_988A_b5));
    EXPECT_EQ(rec(SPEED_ROW), 0xFE);  // still rising
    EXPECT_EQ(ext(ACCEL_ROW), 0x40);
    EXPECT_EQ(rec(ROW), 0x7E);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (std::pair<std::string, uint8_t>{"func_F438", 0x03}));
    rec(SPEED_ROW) = 0x00;
    EXPECT_FALSE(call(func_988A_b5));
    EXPECT_EQ(ext(ACCEL_ROW), 0x00);
    EXPECT_EQ(rec(SPEED_COLUMN), 0xFE);  // level speed of direction bit 1
    EXPECT_EQ(rec(COLUMN), 0x7E);
    step_result = 0;
    ends.clear();
    EXPECT_FALSE(call(func_988A_b5));
    EXPECT_EQ(ext(STATUS), 0);
    EXPECT_TRUE(ends.empty());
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
