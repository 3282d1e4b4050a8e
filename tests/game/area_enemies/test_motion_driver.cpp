// The motion driver, one frame per case, in every area bank: pattern and
// velocity amounts become pixel steps (vertical first), a refused step ends
// its axis only, a slot that holds still or is not in status 2 does not
// move, code $FB abandons the driver with one stack-check record, and a
// frame entered through slot $8000 leaves S and the name stack balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

constexpr uint16_t LIST = 0x9800;

// Kind 0 moves by pattern, kind 1 by velocity; pattern 0 is the list at LIST.
testsupport::InesBuilder driver_image(int bank, std::initializer_list<uint8_t> list) {
    auto img = image();
    img.put(bank, game::KindMotionTable, {0x00, 0x40});
    img.put(bank, game::PatternTable, {LIST & 0xFF, LIST >> 8, LIST & 0xFF, LIST >> 8});
    img.put(bank, LIST, list);
    return img;
}

// A slot in status 2 in mid-screen, boxes 3 pixels each way.
void moving_slot(uint8_t kind) {
    ext(STATUS) = 2;
    ext(KIND) = kind;
    ext(HALF_HEIGHT) = 3;
    ext(HALF_WIDTH) = 3;
    ext(STEP_COUNT) = 0;
    ext(NAME_TABLE) = 0;
    ext(FRAC_SUM_ROW) = 0;
    ext(FRAC_SUM_COLUMN) = 0;
    ext(ACCEL_ROW) = 0;
    ext(ACCEL_COLUMN) = 0;
    ext(STICK_SIDE) = 0;
    rec(ROW) = 0x80;
    rec(COLUMN) = 0x80;
    rec(FLAGS) = 0;
    rec(FRAC_ROW) = 0;
    rec(TIMER) = 0;
    rec(PATTERN) = 0;
    rec(SPEED_ROW) = 0;
    rec(SPEED_COLUMN) = 0;
    rec(FRAC_COLUMN) = 0;
}

bool frame(int bank) { return call(AREA_BANKED(8058)[bank]); }

using AreaDriver = AreaTest;

TEST_F(AreaDriver, PatternEntryMovesRowsThenColumns) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {3, 0x25, 0xFA}), bank);
        moving_slot(0);
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x82);
        EXPECT_EQ(rec(COLUMN), 0x85);
        EXPECT_EQ(ext(STEP_COUNT), 0xFE);  // two counted steps down
        EXPECT_EQ(rec(TIMER), 1);
        EXPECT_EQ(cpu.ram[game::StepCounter], 0);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(AreaDriver, VelocityOfMinusOneAndAHalfMovesTwoThenOne) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {}), bank);
        moving_slot(1);
        rec(SPEED_ROW) = 0xFE;
        rec(FRAC_ROW) = 0x80;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x7E);
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x7D);
        EXPECT_EQ(rec(COLUMN), 0x80);
        EXPECT_EQ(ext(STEP_COUNT), 3);
    }
}

TEST_F(AreaDriver, ZeroVerticalAmountMovesOnlyColumns) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {1, 0x0D, 0xFA}), bank);  // rows 0, columns -5
        moving_slot(0);
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x80);
        EXPECT_EQ(rec(COLUMN), 0x7B);
        EXPECT_EQ(ext(STEP_COUNT), 0);
    }
}

// The vertical amount routines give at most 14 pixels, so the 128-pixel
// loop is shown through the rightward loop's entry with StepCounter $80.
TEST_F(AreaDriver, ACountOf128Takes128Steps) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {}), bank);
        moving_slot(0);
        rec(COLUMN) = 0x10;
        cpu.ram[game::StepCounter] = 0x80;
        EXPECT_FALSE(call(AREA_BANKED(80A5)[bank]));
        EXPECT_EQ(rec(COLUMN), 0x90);
        EXPECT_EQ(cpu.ram[game::StepCounter], 0);
    }
}

TEST_F(AreaDriver, HoldingStillOrNotInStatusTwoMovesNothing) {
    struct Case {
        uint8_t flags, status;
    };
    for (const Case c : {Case{0x40, 2}, Case{0x00, 1}, Case{0x00, 3}}) {
        for (int bank : BANKS) {
            SCOPED_TRACE(bank);
            start(driver_image(bank, {3, 0x25, 0xFA}), bank);
            moving_slot(0);
            rec(FLAGS) = c.flags;
            ext(STATUS) = c.status;
            cpu.ram[0] = 0x55;
            cpu.ram[game::StepCounter] = 0x66;
            EXPECT_FALSE(frame(bank));
            EXPECT_EQ(rec(ROW), 0x80);
            EXPECT_EQ(rec(COLUMN), 0x80);
            EXPECT_EQ(rec(TIMER), 0);
            EXPECT_EQ(cpu.ram[0], 0x55);
            EXPECT_EQ(cpu.ram[game::StepCounter], 0x66);
        }
    }
}

TEST_F(AreaDriver, RefusedFirstUpStepEndsTheVerticalAxisOnly) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {3, 0xB5, 0xFA}), bank);  // rows -3, columns +5
        moving_slot(0);
        rec(ROW) = 0x84;
        ext(HALF_HEIGHT) = 4;  // top edge $80: the row above is tested
        verdicts = {0};
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x84);
        EXPECT_EQ(rec(COLUMN), 0x85);
        EXPECT_EQ(count_calls("func_E770"), 1);
        EXPECT_EQ(ext(STEP_COUNT), 0);
    }
}

TEST_F(AreaDriver, CodeFBAbandonsTheDriverWithOneRecord) {
    testsupport::TempDir dir;
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {0xFB}), bank);
        moving_slot(0);
        cpu.ram[0] = 0x55;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x80);
        EXPECT_EQ(rec(COLUMN), 0x80);
        EXPECT_EQ(cpu.ram[0], 0x55);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
        EXPECT_EQ(std::count(bail.begin(), bail.end(), '\n'), 2) << bail;  // header + one record
        EXPECT_NE(bail.find(",$8067,"), std::string::npos) << bail;
    }
}

// A test func_F410: the fixed bank's JSR $8058 through the dispatcher.
void f410_runs_the_driver() { (void)jsr_dispatch(0xF413, 0x8058); }

TEST_F(AreaDriver, AFrameThroughSlot8000IsBalanced) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {3, 0x25, 0xFA}), bank);
        moving_slot(0);
        hook_name = "func_F410";
        hook = f410_runs_the_driver;
        EXPECT_FALSE(call(AREA_BANKED(8000)[bank]));
        EXPECT_EQ(rec(ROW), 0x82);
        EXPECT_EQ(rec(COLUMN), 0x85);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
