// The player's speed steps: the standing test, gravity and the vertical
// limits, the horizontal limit, and the 16-bit negation (with its bank
// copies in the dispatcher).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace test_speed {
namespace {

using namespace roomshelp;

constexpr uint16_t P = game::PlayerObject;
constexpr uint16_t LIFT = game::PlayerObject + 0x20;

class SpeedSteps : public ::testing::Test {
protected:
    void SetUp() override {
        load(base_image());
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
};

TEST_F(SpeedSteps, VerticalStandingGravityAndLimits) {
    const struct {
        const char* name;
        uint8_t accel, speed, fraction, row, half_height;
        bool blocked, lift, enemy;  // enemy: one in status 4 under the feet
        uint8_t accel_after, speed_after, fraction_after, pixels;
    } cases[] = {
        {"standing on a wall tile at a boundary", 0, 0, 0, 0x70, 0x10, true, false, false, 0, 0, 0, 0},
        {"standing on the lift", 0, 0, 0, 0x73, 0x10, false, true, false, 0, 0, 0, 0},
        {"standing on an enemy", 0, 0, 0, 0x73, 0x10, false, false, true, 0, 0, 0, 0},
        {"nothing below: falls at once", 0, 0, 0, 0x73, 0x10, false, false, false, 0x1A, 0, 0x1A, 0},
        {"down limit", 0x1A, 0x04, 0xF0, 0x70, 0x10, false, false, false, 0x1A, 0x05, 0x00, 5},
        {"-5.5 not limited", 0x1A, 0xFA, 0x80, 0x70, 0x10, false, false, false, 0x1A, 0xFA, 0x9A, 0xFA},
        {"-6.0 set to -6.0", 0x10, 0xF9, 0xF0, 0x70, 0x10, false, false, false, 0x10, 0xFA, 0x00, 0xFA},
        {"faster than -6", 0x10, 0xF0, 0x20, 0x70, 0x10, false, false, false, 0x10, 0xFA, 0x00, 0xFA},
        {"below the down limit", 0x1A, 0x02, 0x10, 0x70, 0x10, false, false, false, 0x1A, 0x02, 0x2A, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ram(P + 0x14) = c.accel;
        ram(P + 0x08) = c.speed;
        ram(P + 0x12) = c.fraction;
        ram(P + 0x0D) = c.row;
        ram(P + 0x01) = c.half_height;
        ram(P + 0x02) = 0x0C;  // half_width, off the tile grid unlike the feet
        ram(P + 0x0C) = 0x00;  // name table 0
        ram(P + 0x0E) = 0x80;  // column
        // The tiles under the feet: walls ($00) or open ($FF) everywhere.
        std::memset(cart_ram.data, c.blocked ? 0x00 : 0xFF, 0x800);
        ram(P + 0x10) = 0x00;
        ram(P + 0x16) = 0x33;
        // The lift (page-3 slot $20) right under the feet, or none.
        for (int k = 0; k < 0x10; ++k) ram(static_cast<uint16_t>(LIFT + k)) = 0;
        if (c.lift) {
            ram(LIFT) = 0x01;
            ram(LIFT + 0x01) = 0x04;  // half-height
            ram(LIFT + 0x02) = 0x10;  // half-width
            ram(LIFT + 0x0D) = static_cast<uint8_t>(c.row + c.half_height + 0x04 - 1);  // touching
            ram(LIFT + 0x0E) = 0x80;
        }
        // An enemy in status 4 right under the feet (slot $10), or none.
        for (int x = 0; x < 0x60; x += 0x10) cart(static_cast<uint16_t>(game::EnemyExtTable + x)) = 0;
        if (c.enemy) {
            cart(game::EnemyExtTable + 0x10) = 4;
            cart(game::EnemyExtTable + 0x11) = 8;  // half-height
            cart(game::EnemyExtTable + 0x12) = 8;  // half-width
            cart(game::EnemyExtTable + 0x17) = 0;  // name table
            ram(game::EnemyTable + 0x10) = static_cast<uint8_t>(c.row + c.half_height + 8 - 1);
            ram(game::EnemyTable + 0x11) = 0x80;
        }
        ram(game::EnemyStandCount) = 0;
        ram(game::EnemyStandCount + 1) = 0;  // the byte after the count: no stand
        ram(0x00) = 0x5A;
        ram(P + 0x07) = 0x55;
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E37A));
        EXPECT_EQ(cpu.s, 0xFF);
        // $01-$0F are work bytes of the tile test and the stand-on test,
        // $0F-$11 the overlap test's distances and contact side
        // (ColumnDistance, ContactDirection, RowDistance): their own tests
        // read them. $0307 is the stand-on test's answer (asked only when
        // standing and not on a blocking tile).
        std::map<uint16_t, uint8_t> changes = before.changes();
        changes.erase(changes.upper_bound(0x00), changes.lower_bound(game::RowDistance + 1));
        EXPECT_EQ(changes, before.differing({{P + 0x07, c.accel || c.blocked ? 0x55 : c.lift ? 0x01 : 0x00},
                                             {game::EnemyStandCount, c.enemy ? 0x01 : 0x00},
                                             {P + 0x14, c.accel_after},
                                             {P + 0x08, c.speed_after},
                                             {P + 0x12, c.fraction_after},
                                             {P + 0x10, c.fraction_after},
                                             {0x00, c.pixels},
                                             {P + 0x16, c.accel ? 0x33 : 0x18}}));
    }
}

TEST_F(SpeedSteps, HorizontalLimit) {
    const struct {
        uint8_t limit, speed, fraction, accel, speed_after, fraction_after;
        bool negative;  // the speed before the limit
    } cases[] = {
        {0x18, 0x01, 0x70, 0x20, 0x01, 0x80, false}, {0x18, 0xFE, 0x80, 0x00, 0xFE, 0x80, true},
        {0x18, 0x01, 0x00, 0x20, 0x01, 0x20, false}, {0x18, 0xFE, 0x90, 0xE0, 0xFE, 0x80, true},
        {0x00, 0x00, 0x40, 0x00, 0x00, 0x00, false}, {0x00, 0xFF, 0xC0, 0x00, 0x00, 0x00, true},
        {0x2C, 0x03, 0x00, 0x00, 0x02, 0xC0, false}, {0x18, 0xFE, 0x90, 0x00, 0xFE, 0x90, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.speed) << "." << int(c.fraction) << " + " << int(c.accel));
        ram(P + 0x16) = c.limit;
        ram(P + 0x09) = c.speed;
        ram(P + 0x13) = c.fraction;
        ram(P + 0x15) = c.accel;
        ram(P + 0x11) = 0xC0;
        for (uint16_t k = 0; k < 4; ++k) ram(k) = static_cast<uint8_t>(0x71 + 3 * k);
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E3E5));
        const unsigned sum = 0xC0u + c.fraction_after;
        // $02/$03 hold the limit; $01 too, negated with $00 for a leftward speed.
        const uint8_t whole = c.limit >> 4, fraction = static_cast<uint8_t>(c.limit << 4);
        const unsigned negated = (0x10000u - (whole << 8 | fraction)) & 0xFFFF;
        EXPECT_EQ(before.changes(),
                  before.differing({{P + 0x09, c.speed_after},
                                    {P + 0x13, c.fraction_after},
                                    {P + 0x11, static_cast<uint8_t>(sum)},
                                    {0x00, static_cast<uint8_t>(c.speed_after + (sum > 0xFF))},
                                    {0x01, c.negative ? static_cast<uint8_t>(negated >> 8) : whole},
                                    {0x02, fraction},
                                    {0x03, whole}}));
    }
}

TEST_F(SpeedSteps, NegationAndItsBankCopies) {
    const struct {
        uint8_t lo, hi, lo_after, hi_after;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0xFF, 0xFF}, {0, 1, 0, 0xFF}, {0x80, 0x01, 0x80, 0xFE}};
    for (const auto& c : cases) {
        ram(0x00) = c.lo;
        ram(0x01) = c.hi;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E449));
        EXPECT_EQ(before.changes(), before.differing({{0x00, c.lo_after}, {0x01, c.hi_after}}));
    }
    const RoutineFn copies[] = {func_E449, func_E449_b1, func_E449_b2, func_E449_b3, func_E449_b4, func_E449_b5,
                                func_E449, func_E449};
    for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(dispatch_lookup(0xE449, bank), copies[bank]) << bank;
}

}  // namespace
}  // namespace test_speed
