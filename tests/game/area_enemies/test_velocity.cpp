// Velocity steps in every area bank against an independent 16-bit
// fixed-point model over random inputs, plus the cases where the two axes
// differ (the vertical limit looks at the integer byte only) and the wrap
// of $7F.F0 + $20 into a negative velocity.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

struct Velocity {
    uint8_t speed, frac, accel, sum;
};

struct Result {
    uint8_t speed, frac, sum, amount;
    bool operator==(const Result&) const = default;
};

void PrintTo(const Result& r, std::ostream* os) {
    *os << std::hex << "speed " << int(r.speed) << " frac " << int(r.frac) << " sum " << int(r.sum) << " amount "
        << int(r.amount);
}

// One frame of an axis: velocity += acceleration; then the limit of 14.00
// (vertical: by the integer byte; horizontal: by the 16-bit magnitude);
// then the amount, the integer part plus the accumulator's carry.
Result model(const Velocity& in, bool vertical) {
    uint16_t v = static_cast<uint16_t>((in.speed << 8 | in.frac) + static_cast<int8_t>(in.accel));
    const bool negative = v & 0x8000;
    const uint16_t limit = negative ? 0xF200 : 0x0E00;
    if (vertical) {
        const uint8_t hi = static_cast<uint8_t>(v >> 8);
        const uint8_t magnitude = negative ? static_cast<uint8_t>(-hi) : hi;
        if (magnitude >= 0x0E) v = limit;
    } else {
        const uint16_t magnitude = negative ? static_cast<uint16_t>(-v) : v;
        if (magnitude >= 0x0E00) v = limit;
    }
    const unsigned sum = in.sum + (v & 0xFF);
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), static_cast<uint8_t>(sum),
            static_cast<uint8_t>((v >> 8) + (sum > 0xFF))};
}

Result run(int bank, const Velocity& in, bool vertical) {
    Field speed = vertical ? SPEED_ROW : SPEED_COLUMN, frac = vertical ? FRAC_ROW : FRAC_COLUMN;
    ExtField accel = vertical ? ACCEL_ROW : ACCEL_COLUMN, sum = vertical ? FRAC_SUM_ROW : FRAC_SUM_COLUMN;
    rec(speed) = in.speed;
    rec(frac) = in.frac;
    ext(accel) = in.accel;
    ext(sum) = in.sum;
    cpu.x = SLOT;
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(call(vertical ? AREA_BANKED(833F)[bank] : AREA_BANKED(8395)[bank]));
    EXPECT_EQ(cpu.a, cpu.ram[0]);
    EXPECT_EQ(cpu.n, cpu.a >> 7);
    EXPECT_EQ(cpu.z, cpu.a == 0);
    EXPECT_EQ(cpu.x, SLOT);
    // Nothing but the axis's velocity, its accumulator and the amount, and
    // the horizontal limit's scratch $01-$04 (whose values the last test
    // checks).
    std::map<uint16_t, uint8_t> writes = {
        {rec_addr(speed), rec(speed)}, {rec_addr(frac), rec(frac)}, {ext_addr(sum), ext(sum)}, {0x0000, cpu.ram[0]}};
    if (!vertical)
        for (uint16_t a = 1; a <= 4; ++a) writes[a] = cpu.ram[a];
    EXPECT_EQ(before.changes(), before.differing(writes));
    return {rec(speed), rec(frac), ext(sum), cpu.ram[0]};
}

using AreaVelocity = AreaTest;

TEST_F(AreaVelocity, BothAxesFollowTheFixedPointModel) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int bank : BANKS) {
        start(image(), bank);
        for (int k = 0; k < 400; ++k) {
            Velocity in{next(), next(), next(), next()};
            if (k % 2) in.speed = static_cast<uint8_t>(in.speed % 16 - 8);  // mostly inside the limit
            for (bool vertical : {true, false}) {
                SCOPED_TRACE(std::to_string(bank) + (vertical ? " vertical " : " horizontal ") + std::to_string(k));
                EXPECT_EQ(run(bank, in, vertical), model(in, vertical));
            }
        }
    }
}

TEST_F(AreaVelocity, LimitCases) {
    struct Case {
        const char* what;
        bool vertical;
        Velocity in;
        Result out;
    };
    const Case cases[] = {
        {"$0D.F0 + $20 held at +14.00", true, {0x0D, 0xF0, 0x20, 0x00}, {0x0E, 0x00, 0x00, 0x0E}},
        {"-12.5 - 0.5 is -13: no clamp", true, {0xF3, 0x80, 0x80, 0x00}, {0xF3, 0x00, 0x00, 0xF3}},
        {"-13.5 vertical becomes -14.00", true, {0xF2, 0x80, 0x00, 0x00}, {0xF2, 0x00, 0x00, 0xF2}},
        {"-13.5 horizontal stays", false, {0xF2, 0x80, 0x00, 0x00}, {0xF2, 0x80, 0x80, 0xF2}},
        {"-14.0 horizontal rewritten", false, {0xF2, 0x00, 0x00, 0x00}, {0xF2, 0x00, 0x00, 0xF2}},
        {"$7F.F0 + $20 wraps negative: -14", false, {0x7F, 0xF0, 0x20, 0x00}, {0xF2, 0x00, 0x00, 0xF2}},
        {"$7F.F0 + $20 wraps negative, vertical", true, {0x7F, 0xF0, 0x20, 0x00}, {0xF2, 0x00, 0x00, 0xF2}},
        {"accumulator carry adds a pixel", false, {0x02, 0x20, 0x00, 0xF0}, {0x02, 0x20, 0x10, 0x03}},
    };
    for (const Case& c : cases) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(c.what) + " bank " + std::to_string(bank));
            start(image(), bank);
            EXPECT_EQ(run(bank, c.in, c.vertical), c.out);
            EXPECT_EQ(model(c.in, c.vertical), c.out);
        }
    }
}

TEST_F(AreaVelocity, ScratchBytesAndYAfterTheSteps) {
    for (int bank : BANKS) {
        start(image(), bank);
        run(bank, {0xFE, 0x40, 0x00, 0x00}, true);
        EXPECT_EQ(cpu.y, 0xF2);
        run(bank, {0x02, 0x40, 0x00, 0x00}, true);
        EXPECT_EQ(cpu.y, 0x0E);
        run(bank, {0xFE, 0x40, 0x00, 0x00}, false);  // magnitude $01.C0
        EXPECT_EQ(cpu.ram[1], 0xF2);
        EXPECT_EQ(cpu.ram[2], 0x00);
        EXPECT_EQ(cpu.ram[3], 0x0E);
        EXPECT_EQ(cpu.ram[4], 0xC0);
        EXPECT_EQ(cpu.y, 0x01);
    }
}

}  // namespace
