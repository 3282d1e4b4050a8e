// The four step checks over their answer tables in every area bank (kind
// byte and property byte placed in that bank): reversal, halving, the two
// kinds of stop, the pattern kinds' direction flip, and nothing at all when
// the step was taken. Also the kind-flags read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/game/area_enemies/area_fixture.h"

namespace test_step_checks {
namespace {

using namespace areatest;

// Checks how an enemy reacts after a one-pixel step, with the step's outcome handed in through the
// carry: 0 for refused, 1 for taken. A refused step on the axis named by flags bit 7 reverses the
// enemy if the gate allows. Off that axis, pattern kinds may flip their direction bit, and
// velocity kinds answer by stick_side. The same rows run twice, once per carry value, and the
// second run expects RAM to stay as it was.
constexpr uint8_t KIND_INDEX = 3;

struct CheckCase {
    const char* what;
    char check;  // U $80B8, D $80FB, R $8134, L $816E
    // Bit 7 of flags set means the vertical axis, so it selects reversal for U and D, and the
    // other answers for R and L. Bit 1 of kind_byte allows the vertical direction flip and bit 0
    // the horizontal one.
    uint8_t kind_byte, property, flags, stick;
    // These belong to the axis of the check: the row fields for U and D, the column fields for R
    // and L.
    uint8_t speed, frac, accel;
    // A halved speed is shifted as one signed 16-bit number, keeping its sign and dropping the
    // lowest bit: FD:01 becomes FE:80 and 00:01 becomes 00:00. Halving keeps the acceleration,
    // whereas a stop clears it and sets flags bit 5. Stops clear the speed for U and L but keep it
    // for D and R.
    uint8_t out_flags, out_speed, out_frac, out_accel;
};

// Velocity kind $40, pattern kinds $00-$03; property $20 closes the reversal gate.
const CheckCase kCases[] = {
    // up
    {"up, vertical axis: pattern kind reversed", 'U', 0x00, 0, 0x80, 0x40, 0x02, 0x00, 0x04, 0x84, 0xFE, 0x00, 0xFC},
    {"up, vertical axis beats stick_side", 'U', 0x40, 0, 0x80, 0x40, 0x01, 0x80, 0x04, 0x84, 0xFE, 0x80, 0xFC},
    {"up, stick 0: reversed", 'U', 0x40, 0, 0x00, 0x00, 0x01, 0x80, 0x04, 0x04, 0xFE, 0x80, 0xFC},
    {"up, stick $40: halved FE:00", 'U', 0x40, 0, 0x00, 0x40, 0xFE, 0x00, 0x04, 0x00, 0xFF, 0x00, 0x04},
    {"up, stick $40: halved FF:80", 'U', 0x40, 0, 0x00, 0x40, 0xFF, 0x80, 0x04, 0x00, 0xFF, 0xC0, 0x04},
    {"up, stick $40: halved FD:01", 'U', 0x40, 0, 0x00, 0x40, 0xFD, 0x01, 0x04, 0x00, 0xFE, 0x80, 0x04},
    {"up, stick $80: stopped, speed cleared", 'U', 0x40, 0, 0x00, 0x80, 0xFE, 0x80, 0x10, 0x20, 0x00, 0x00, 0x00},
    {"up, stick $C0: stopped, speed cleared", 'U', 0x40, 0, 0x01, 0xC0, 0xFE, 0x80, 0x10, 0x21, 0x00, 0x00, 0x00},
    {"up, pattern kind, bit 1 clear", 'U', 0x01, 0, 0x00, 0x40, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00, 0x04},
    {"up, pattern kind, bit 1 set", 'U', 0x02, 0, 0x00, 0x40, 0x02, 0x00, 0x04, 0x04, 0x02, 0x00, 0x04},
    {"up, pattern kind, bit 1 set, flips back", 'U', 0x02, 0, 0x04, 0x00, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00, 0x04},
    // down
    {"down, vertical axis: reversed", 'D', 0x40, 0, 0x84, 0x40, 0x01, 0x80, 0x04, 0x80, 0xFE, 0x80, 0xFC},
    {"down, stick 0: reversed", 'D', 0x40, 0, 0x00, 0x00, 0xFF, 0x01, 0x80, 0x04, 0x00, 0xFF, 0x80},
    {"down, stick 0, gate closed", 'D', 0x40, 0x20, 0x00, 0x00, 0xFF, 0x01, 0x80, 0x00, 0xFF, 0x01, 0x80},
    {"down, stick $C0: halved 02:00", 'D', 0x40, 0, 0x00, 0xC0, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x04},
    {"down, stick $C0: halved 00:01", 'D', 0x40, 0, 0x00, 0xC0, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x04},
    {"down, stick $40: stopped, speed kept", 'D', 0x40, 0, 0x00, 0x40, 0x02, 0x40, 0x04, 0x20, 0x02, 0x40, 0x00},
    {"down, stick $40, bit 1: stopped and flipped", 'D', 0x42, 0, 0x00, 0x40, 0x02, 0x40, 0x04, 0x24, 0x02, 0x40, 0x00},
    {"down, pattern kind, bit 1 clear", 'D', 0x00, 0, 0x01, 0x40, 0x02, 0x00, 0x04, 0x01, 0x02, 0x00, 0x04},
    {"down, pattern kind, bit 1 set", 'D', 0x02, 0, 0x01, 0x40, 0x02, 0x00, 0x04, 0x05, 0x02, 0x00, 0x04},
    // right
    {"right, pattern kind, bit 0 set", 'R', 0x01, 0, 0x80, 0x40, 0x02, 0x00, 0x04, 0x81, 0x02, 0x00, 0x04},
    {"right, pattern kind, bit 0 clear", 'R', 0x02, 0, 0x80, 0x40, 0x02, 0x00, 0x04, 0x80, 0x02, 0x00, 0x04},
    {"right, horizontal axis: reversed", 'R', 0x40, 0, 0x00, 0x40, 0x01, 0x80, 0x04, 0x01, 0xFE, 0x80, 0xFC},
    {"right, horizontal axis, gate closed", 'R', 0x40, 0x20, 0x00, 0x40, 0x01, 0x80, 0x04, 0x00, 0x01, 0x80, 0x04},
    {"right, stick 0: reversed", 'R', 0x40, 0, 0x80, 0x00, 0x01, 0x80, 0x04, 0x81, 0xFE, 0x80, 0xFC},
    {"right, stick $40: stopped, speed kept", 'R', 0x40, 0, 0x80, 0x40, 0x02, 0x40, 0x04, 0xA0, 0x02, 0x40, 0x00},
    {"right, stick $C0: halved 03:81", 'R', 0x40, 0, 0x80, 0xC0, 0x03, 0x81, 0x04, 0x80, 0x01, 0xC0, 0x04},
    // left
    {"left, pattern kind, bit 0 set", 'L', 0x01, 0, 0x01, 0x40, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00, 0x04},
    {"left, pattern kind, bit 0 clear", 'L', 0x00, 0, 0x01, 0x40, 0x02, 0x00, 0x04, 0x01, 0x02, 0x00, 0x04},
    {"left, horizontal axis: reversed", 'L', 0x40, 0, 0x01, 0x40, 0xFE, 0x80, 0xFC, 0x00, 0x01, 0x80, 0x04},
    {"left, stick 0: reversed", 'L', 0x40, 0, 0x80, 0x00, 0x00, 0x00, 0x80, 0x81, 0x00, 0x00, 0x80},
    {"left, stick $40: halved FE:40", 'L', 0x40, 0, 0x80, 0x40, 0xFE, 0x40, 0x04, 0x80, 0xFF, 0x20, 0x04},
    {"left, stick $40: halved FF:00", 'L', 0x40, 0, 0x80, 0x40, 0xFF, 0x00, 0x04, 0x80, 0xFF, 0x80, 0x04},
    {"left, stick $C0: stopped, speed cleared", 'L', 0x40, 0, 0x80, 0xC0, 0xFE, 0x40, 0x04, 0xA0, 0x00, 0x00, 0x00},
};

// Here R has its own case and the default is the left check, so L is the letter that falls
// through.
RoutineFn check_of(char c, int bank) {
    switch (c) {
        case 'U': return AREA_BANKED(80B8)[bank];
        case 'D': return AREA_BANKED(80FB)[bank];
        case 'R': return AREA_BANKED(8134)[bank];
        default: return AREA_BANKED(816E)[bank];
    }
}

// Holds references, not values, so that assigning through it in set_up writes the enemy's own
// fields.
struct AxisFields {
    uint8_t &speed, &frac, &accel;
};

AxisFields axis_of(char c) {
    if (c == 'U' || c == 'D') return {rec(SPEED_ROW), rec(FRAC_ROW), ext(ACCEL_ROW)};
    return {rec(SPEED_COLUMN), rec(FRAC_COLUMN), ext(ACCEL_COLUMN)};
}

// carry plays the part of the step routine's answer; no step is run here.
void set_up(const CheckCase& c, int bank, int carry) {
    auto img = image();
    put_kind(img, bank, KIND_INDEX, c.kind_byte, c.property);
    start(img, bank);
    ext(KIND) = KIND_INDEX;
    ext(STICK_SIDE) = c.stick;
    rec(FLAGS) = c.flags;
    AxisFields f = axis_of(c.check);
    f.speed = c.speed;
    f.frac = c.frac;
    f.accel = c.accel;
    // A refused step must set this to 1 and a taken one must leave it alone, so the start value is
    // neither 0 nor 1.
    cpu.ram[game::StepCounter] = 0x05;
    cpu.c = static_cast<uint8_t>(carry);
    // X goes in as 0, and after a refused step it is expected to hold SLOT.
    cpu.x = 0;
}

using AreaChecks = AreaTest;

// Carry 0 sends each row down its refusal path, and the whole-RAM comparison catches writes
// outside the checked axis.
TEST_F(AreaChecks, RefusedStepsAnswerByKindFlagsAndStickSide) {
    for (const CheckCase& c : kCases) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(c.what) + ", bank " + std::to_string(bank));
            set_up(c, bank, 0);
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(check_of(c.check, bank)));
            const bool vertical = c.check == 'U' || c.check == 'D';
            // StepCounter appears in each expected list, even for rows whose flags, speed and
            // acceleration stay the same, such as the closed gate with stick 0.
            EXPECT_EQ(before.changes(),
                      before.differing({{rec_addr(FLAGS), c.out_flags},
                                        {rec_addr(vertical ? SPEED_ROW : SPEED_COLUMN), c.out_speed},
                                        {rec_addr(vertical ? FRAC_ROW : FRAC_COLUMN), c.out_frac},
                                        {ext_addr(vertical ? ACCEL_ROW : ACCEL_COLUMN), c.out_accel},
                                        {game::StepCounter, 1}}));
            EXPECT_EQ(cpu.x, SLOT);
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

// Reuses only the input columns of the rows. With carry 1 the kind, gate and stick_side must make
// no difference.
TEST_F(AreaChecks, ATakenStepChangesNothing) {
    for (const CheckCase& c : kCases) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(c.what) + ", bank " + std::to_string(bank));
            set_up(c, bank, 1);
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(check_of(c.check, bank)));
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
            // No logged routine may have been called either, so the check has to leave before
            // reaching any of them.
            EXPECT_TRUE(calls.empty());
        }
    }
}

// The read returns the kind byte shifted left once, which puts its bit 7 in the carry and its bit
// 6 in N, where a caller can branch on them.
TEST_F(AreaChecks, KindFlagsReadShiftsTheKindsByte) {
    struct Case {
        uint8_t byte, a, c, n, z;
    };
    // $C0 gives $80 with carry and N set; $80 gives 0 with carry and Z set; $41 gives $82 with
    // only N set.
    for (const Case k : {Case{0xC0, 0x80, 1, 1, 0}, Case{0x80, 0x00, 1, 0, 1}, Case{0x41, 0x82, 0, 1, 0}}) {
        for (int bank : BANKS) {
            auto img = image();
            put_kind(img, bank, KIND_INDEX, k.byte, 0x00);
            start(img, bank);
            ext(KIND) = KIND_INDEX;
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(80B0)[bank]));
            EXPECT_EQ(cpu.a, k.a) << bank;
            EXPECT_EQ(cpu.y, KIND_INDEX);
            EXPECT_EQ(cpu.x, SLOT);
            // The weights 4, 2 and 1 keep the three flags apart in one number, so equal sums mean
            // that each flag matches.
            EXPECT_EQ(cpu.c * 4 + cpu.n * 2 + cpu.z, k.c * 4 + k.n * 2 + k.z) << bank;
        }
    }
}

}  // namespace
}  // namespace test_step_checks
