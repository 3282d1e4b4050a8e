// The motion driver, one frame per case, in every area bank: pattern and
// velocity amounts become pixel steps (vertical first), a refused step ends
// its axis only, a slot that holds still or is not in status 2 does not
// move, code $FB abandons the driver with one stack-check record, and a
// frame entered through slot $8000 leaves S and the name stack balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace test_motion_driver {
namespace {

using namespace areatest;

constexpr uint16_t LIST = 0x9800;

// Kind 0 moves by pattern, kind 1 (and the others) by velocity; pattern 0
// is the list at LIST.
testsupport::InesBuilder driver_image(int bank, std::initializer_list<uint8_t> list) {
    auto img = image();
    put_kind(img, bank, 0, 0x00, 0x00);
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
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(without_scratch(before.changes()),
                  before.differing({{rec_addr(ROW), 0x82},
                                    {rec_addr(COLUMN), 0x85},
                                    {ext_addr(STEP_COUNT), 0xFE},  // two counted steps down
                                    {rec_addr(TIMER), 1},
                                    {game::StepCounter, 0},
                                    {game::PatternPointer, LIST & 0xFF},
                                    {game::PatternPointer + 1, LIST >> 8}}));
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
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(rec(ROW), 0x7E);
        EXPECT_FALSE(frame(bank));
        // The horizontal velocity step's limits stay in $00-$04 ($00: no
        // columns); the vertical steps' work bytes are left out.
        EXPECT_EQ(without_scratch(before.changes(), 0x05),
                  before.differing({{rec_addr(ROW), 0x7D},
                                    {ext_addr(STEP_COUNT), 3},
                                    {ext_addr(FRAC_SUM_ROW), 0x00},
                                    {game::StepCounter, 0},
                                    {0x0000, 0x00},
                                    {0x0001, 0x0E},
                                    {0x0002, 0x00},
                                    {0x0003, 0x0E},
                                    {0x0004, 0x00}}));
    }
}

TEST_F(AreaDriver, ZeroVerticalAmountMovesOnlyColumns) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {1, 0x0D, 0xFA}), bank);  // rows 0, columns -5
        moving_slot(0);
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(without_scratch(before.changes()),
                  before.differing({{rec_addr(COLUMN), 0x7B},
                                    {rec_addr(TIMER), 1},
                                    {game::StepCounter, 0},
                                    {game::PatternPointer, LIST & 0xFF},
                                    {game::PatternPointer + 1, LIST >> 8}}));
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
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(AREA_BANKED(80A5)[bank]));
        EXPECT_EQ(without_scratch(before.changes()),
                  before.differing({{rec_addr(COLUMN), 0x90}, {game::StepCounter, 0}}));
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
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(frame(bank));
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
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
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(without_scratch(before.changes()),
                  before.differing({{rec_addr(COLUMN), 0x85},
                                    {rec_addr(TIMER), 1},
                                    {game::StepCounter, 0},
                                    {game::PatternPointer, LIST & 0xFF},
                                    {game::PatternPointer + 1, LIST >> 8}}));
        EXPECT_EQ(count_calls("func_E770"), 1);
    }
}

TEST_F(AreaDriver, CodeFBAbandonsTheDriverWithOneRecord) {
    testsupport::TempDir dir;
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(driver_image(bank, {0xFB}), bank);
        moving_slot(0);
        cpu.ram[0] = 0x55;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(frame(bank));
        EXPECT_EQ(before.changes(), before.differing({{game::PatternPointer, LIST & 0xFF},
                                                      {game::PatternPointer + 1, LIST >> 8}}));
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

// $80AD, the rightward loop's branch: with Z clear it steps on while
// StepCounter lasts (as the loop entered at $80A5 does), with Z set it ends.
TEST_F(AreaDriver, RightwardLoopFromItsBranch) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        auto set = [&] {
            start(driver_image(bank, {}), bank);
            moving_slot(1);
            cpu.ram[game::StepCounter] = 2;
        };
        set();
        EXPECT_FALSE(call(AREA_BANKED(80A5)[bank]));
        const testsupport::RamSnapshot by_the_loop;
        EXPECT_EQ(rec(COLUMN), 0x82);
        EXPECT_EQ(cpu.ram[game::StepCounter], 0);
        set();
        cpu.z = 0;
        EXPECT_FALSE(call(AREA_BANKED(80AD)[bank]));
        EXPECT_EQ(by_the_loop.changes(), (std::map<uint16_t, uint8_t>{}));
        set();
        cpu.z = 1;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(AREA_BANKED(80AD)[bank]));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
}  // namespace test_motion_driver
