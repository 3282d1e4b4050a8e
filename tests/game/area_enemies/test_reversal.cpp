// Direction reversal and stops in every area bank: the negations of speed
// (whole for velocity kinds, integer byte for pattern kinds) and
// acceleration, the closed gate, the acceleration entries that ignore it, a
// double reversal restoring everything, and the stops.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

// Puts a kind with a chosen kind byte and property byte into each bank's image, gives the test
// slot that kind, and runs the reversal and stop entries on it. The Axis table pairs the routines
// with the fields they work on, so one set of number rows serves both axes. Later calls in a test
// build on the state left by earlier ones, which makes their order part of the expected values.
constexpr uint8_t KIND_INDEX = 5;

// The image has to be patched before start receives it. X is set last because the entries under
// test are called with the slot already in X.
void set_up(int bank, uint8_t kind_byte, uint8_t property) {
    auto img = image();
    put_kind(img, bank, KIND_INDEX, kind_byte, property);
    start(img, bank);
    ext(KIND) = KIND_INDEX;
    cpu.x = SLOT;
}

struct Axis {
    const char* name;
    // full obeys the gate and changes direction, speed and acceleration together. speed_only obeys
    // the gate too but touches neither flags nor acceleration. accel_then_speed negates the
    // acceleration in any case and the speed only while the gate is open.
    Banked full, speed_only, accel_then_speed;
    // The bit of the record's flags that a full reversal flips for this axis.
    uint8_t dir_bit;
    Field speed, frac;
    ExtField accel;
};

const Axis kAxes[] = {
    {"horizontal", AREA_BANKED(81C7), AREA_BANKED(81DA), AREA_BANKED(81D1), 0x01, SPEED_COLUMN, FRAC_COLUMN,
     ACCEL_COLUMN},
    {"vertical", AREA_BANKED(81FC), AREA_BANKED(820F), AREA_BANKED(8206), 0x04, SPEED_ROW, FRAC_ROW, ACCEL_ROW},
};

struct Negation {
    uint8_t kind_byte, speed, frac, accel;
    uint8_t out_speed, out_frac, out_accel;
};

// In the first row $0180 negates to $FE80 as one 16-bit number; the last row negates only the $01,
// giving $FF with the fraction still $80. An acceleration of $80 has no positive counterpart in a
// signed byte and stays $80.
const Negation kNegations[] = {
    {0x40, 0x01, 0x80, 0x04, 0xFE, 0x80, 0xFC},  // velocity kind: 16 bits
    {0x40, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80},
    {0x40, 0xFF, 0x01, 0x00, 0x00, 0xFF, 0x00},
    {0x00, 0x01, 0x80, 0x04, 0xFF, 0x80, 0xFC},  // pattern kind: integer byte only
};

using AreaReversal = AreaTest;

TEST_F(AreaReversal, ReversalsNegateSpeedAndAccelerationAndFlipTheDirection) {
    for (const Axis& ax : kAxes) {
        for (const Negation& n : kNegations) {
            // The gate is bit 5 of the property byte alone.
            for (int bank : BANKS)
              for (uint8_t property : {0x00, 0xDF}) {
                SCOPED_TRACE(std::string(ax.name) + " bank " + std::to_string(bank) + " property " +
                             std::to_string(property));
                set_up(bank, n.kind_byte, property);
                // The direction bit starts clear on both axes, so one reversal sets it and the
                // second clears it again.
                rec(FLAGS) = 0x80;
                rec(ax.speed) = n.speed;
                rec(ax.frac) = n.frac;
                ext(ax.accel) = n.accel;
                const testsupport::RamSnapshot before;
                EXPECT_FALSE(call(ax.full[bank]));
                EXPECT_EQ(before.changes(), before.differing({{rec_addr(FLAGS), 0x80 | ax.dir_bit},
                                                              {rec_addr(ax.speed), n.out_speed},
                                                              {rec_addr(ax.frac), n.out_frac},
                                                              {ext_addr(ax.accel), n.out_accel}}));
                // A second reversal restores everything.
                EXPECT_FALSE(call(ax.full[bank]));
                EXPECT_EQ(rec(FLAGS), 0x80);
                EXPECT_EQ(rec(ax.speed), n.speed);
                EXPECT_EQ(rec(ax.frac), n.frac);
                EXPECT_EQ(ext(ax.accel), n.accel);
                // The fixed bank's entries: speed alone, acceleration then speed.
                EXPECT_FALSE(call(ax.speed_only[bank]));
                EXPECT_EQ(rec(FLAGS), 0x80);
                EXPECT_EQ(rec(ax.speed), n.out_speed);
                EXPECT_EQ(ext(ax.accel), n.accel);
                EXPECT_FALSE(call(ax.accel_then_speed[bank]));
                // The speed is back at its input because this is the second negation since the
                // pair was restored, while the acceleration has been negated just once.
                EXPECT_EQ(rec(ax.speed), n.speed);
                EXPECT_EQ(rec(ax.frac), n.frac);
                EXPECT_EQ(ext(ax.accel), n.out_accel);
                EXPECT_EQ(cpu.s, 0xFF);
                EXPECT_EQ(name_stack.depth, 0);
            }
        }
    }
}

// Property $20 has the gate bit alone and $FF has it among all the others; both must close the
// gate.
TEST_F(AreaReversal, AClosedGateLeavesTheSpeedButNotTheAccelerationEntries) {
    for (const Axis& ax : kAxes) {
        for (int bank : BANKS)
          for (uint8_t property : {0x20, 0xFF}) {
            SCOPED_TRACE(std::string(ax.name) + " bank " + std::to_string(bank) + " property " +
                         std::to_string(property));
            set_up(bank, 0x40, property);
            rec(FLAGS) = 0x00;
            rec(ax.speed) = 0x01;
            rec(ax.frac) = 0x80;
            ext(ax.accel) = 0x04;
            EXPECT_FALSE(call(ax.full[bank]));
            EXPECT_FALSE(call(ax.speed_only[bank]));
            EXPECT_EQ(rec(FLAGS), 0x00);
            EXPECT_EQ(rec(ax.speed), 0x01);
            EXPECT_EQ(rec(ax.frac), 0x80);
            EXPECT_EQ(ext(ax.accel), 0x04);
            EXPECT_FALSE(call(ax.accel_then_speed[bank]));
            EXPECT_EQ(rec(ax.speed), 0x01);
            EXPECT_EQ(rec(ax.frac), 0x80);
            // Only the acceleration moves, from $04 to $FC, since the speed half of this entry
            // still obeys the gate.
            EXPECT_EQ(ext(ax.accel), 0xFC);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

// Each stop clears the acceleration of one axis and must spare the other axis's, as well as both
// speeds.
TEST_F(AreaReversal, StopsSetBitFiveAndClearTheirAcceleration) {
    struct Stop {
        Banked fn;
        ExtField cleared, kept;
    };
    for (const Stop& s : {Stop{AREA_BANKED(81B1), ACCEL_ROW, ACCEL_COLUMN}, Stop{AREA_BANKED(81C0), ACCEL_COLUMN, ACCEL_ROW}}) {
        // $01 becomes $21, while $25 already has bit 5 and must stay $25, which tells setting the
        // bit from flipping it.
        for (uint8_t flags : {0x01, 0x25}) {
            for (int bank : BANKS) {
                set_up(bank, 0x40, 0x00);
                rec(FLAGS) = flags;
                rec(SPEED_ROW) = 0x03;
                rec(SPEED_COLUMN) = 0x04;
                ext(s.cleared) = 0x10;
                ext(s.kept) = 0x20;
                // A nonzero A going in shows that the zero coming out, and the Z and N that go
                // with it, are the routine's doing.
                cpu.a = 0x55;
                EXPECT_FALSE(call(s.fn[bank]));
                EXPECT_EQ(rec(FLAGS), flags | 0x20);
                EXPECT_EQ(ext(s.cleared), 0x00);
                EXPECT_EQ(ext(s.kept), 0x20);
                EXPECT_EQ(rec(SPEED_ROW), 0x03);
                EXPECT_EQ(rec(SPEED_COLUMN), 0x04);
                EXPECT_EQ(cpu.a, 0x00);
                EXPECT_EQ(cpu.z, 1);
                EXPECT_EQ(cpu.n, 0);
            }
        }
    }
}

}  // namespace
