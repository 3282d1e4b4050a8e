// The player's movement of one frame: the status gate, the bottom band of a
// horizontally scrolling screen (damage on two frames of eight, halved and
// quartered pixel counts), the ceiling and the floor (halving, the status-3
// bounce, the stop), a wall, and the direction kept for a door walk. The
// real speed and pixel steps run against walls ($00) or open tiles ($FF).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

constexpr uint16_t P = game::PlayerObject;
constexpr uint8_t SCROLL_X = 0x00, SCROLL_Y = 0x05;  // ScrollX above 0: a left step here scrolls

// The player's place on the screen for a place in the room.
uint8_t on_screen_column(int column) { return static_cast<uint8_t>(column - SCROLL_X); }
uint8_t on_screen_row(int row) { return static_cast<uint8_t>(row - SCROLL_Y); }

class Movement : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::RamSnapshot before;
    void SetUp() override {
        load(base_image());
    }
    void TearDown() override { testsupport::reset_runtime(); }

    // The player at `row`, column $40, 16 x 16, with the given speeds
    // (whole parts; fractions 0) on a screen of walls or open tiles.
    void player(uint8_t status, uint8_t direction, uint8_t row, uint8_t speed_row, uint8_t accel_row,
                uint8_t speed_column, bool walls) {
        std::memset(cart_ram.data, walls ? 0x00 : 0xFF, 0x800);
        ram(game::ScrollDirection) = direction;
        ram(game::LastScrollDirection) = direction;
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::RoomNumber) = 0xFF;
        ram(game::ScrollX) = SCROLL_X;
        ram(game::ScrollY) = SCROLL_Y;
        ram(game::ObjectSlot) = 0;
        ram(game::DoorTouch) = 0;
        ram(game::EnemyStandCount) = 0;
        ram(game::FrameCounter) = 2;
        ram(P + 0x00) = status;
        ram(P + 0x01) = 8;
        ram(P + 0x02) = 8;
        ram(P + 0x07) = 0;
        ram(P + 0x08) = speed_row;
        ram(P + 0x09) = speed_column;
        ram(P + 0x0C) = 0;
        ram(P + 0x0D) = row;
        ram(P + 0x0E) = 0x40;
        for (int f = 0x0F; f <= 0x13; ++f) ram(static_cast<uint16_t>(P + f)) = 0;
        ram(P + 0x14) = accel_row;
        ram(P + 0x15) = 0;
        ram(P + 0x16) = 0x50;  // horizontal limit 5.0
        ram(game::PlayerEnergy) = 0x00;
        ram(game::PlayerEnergy + 1) = 0x30;
        ram(game::CountdownTimer + 1) = 0xFF;
        // Bytes of this routine's own, set apart from what it writes.
        ram(game::PlayerScreenColumn) = 0xA1;
        ram(game::PlayerScreenRow) = 0xA2;
        ram(game::BottomBandFlag) = 0xA3;
        ram(game::PixelStepsLeft) = 0xA4;
        ram(game::CollisionGate) = 0xA5;
        ram(game::KnockbackSide) = 0xA6;
        std::memset(cpu.ram + game::SoundRequests, 0, 6);
    }

    // What the call wrote, less the scratch bytes $00-$0F (the work bytes
    // of the speed steps, the pixel steps and the wall check) and $0F-$11
    // (the overlap test's distances and contact side, ColumnDistance,
    // ContactDirection, RowDistance): their own tests read them.
    std::map<uint16_t, uint8_t> written() const {
        auto changes = before.changes();
        changes.erase(changes.begin(), changes.lower_bound(game::RowDistance + 1));
        return changes;
    }

    // A standing player's frame at `row` in the band: the speed steps'
    // fall start, the band's bytes, no pixel loop.
    std::map<uint16_t, uint8_t> band(uint8_t row) const {
        return {{P + 0x10, 0x1A},
                {P + 0x12, 0x1A},
                {P + 0x14, 0x1A},
                {P + 0x16, 0x18},
                {game::PlayerScreenColumn, on_screen_column(0x40)},
                {game::PlayerScreenRow, on_screen_row(row)},
                {game::BottomBandFlag, 0x01},
                {game::PendingDamage, 0x00},
                {game::CollisionGate, 0x32},
                {game::KnockbackSide, 0xFF}};
    }

    void move() {
        // Registers the routine loads before use hold bytes a wrong index
        // or operand would show.
        cpu.a = 0x5C;
        cpu.x = 0x37;
        cpu.y = 0x73;
        before.retake();
        ASSERT_FALSE(call(func_E269));
        ASSERT_EQ(cpu.s, 0xFF);
        ASSERT_EQ(name_stack.depth, 0);
    }
};

TEST_F(Movement, StatusGate) {
    for (uint8_t status : {0x07, 0x08, 0x0A, 0x80, 0xFF}) {
        SCOPED_TRACE(int(status));
        player(status, 2, 0xE0, 0x02, 0x1A, 0x02, false);
        uint8_t ram_before[0x800], cart_before[0x2000];
        std::memcpy(ram_before, cpu.ram, sizeof ram_before);
        std::memcpy(cart_before, cart_ram.data, sizeof cart_before);
        move();
        ram_before[0x1FE] = cpu.ram[0x1FE];  // the JSR's return address
        ram_before[0x1FF] = cpu.ram[0x1FF];
        EXPECT_EQ(std::memcmp(ram_before, cpu.ram, sizeof ram_before), 0);
        EXPECT_EQ(std::memcmp(cart_before, cart_ram.data, sizeof cart_before), 0);
    }
    for (uint8_t status : {0x00, 0x06, 0x09}) {
        SCOPED_TRACE(int(status));
        player(status, 0, 0x40, 0x02, 0x1A, 0x01, false);
        move();
        EXPECT_EQ(written(), before.differing({{P + 0x0D, 0x42},
                                               {P + 0x0E, 0x41},
                                               {P + 0x0F, 0xFE},
                                               {P + 0x10, 0x1A},
                                               {P + 0x12, 0x1A},
                                               {game::PlayerScreenColumn, on_screen_column(0x41)},
                                               {game::PlayerScreenRow, on_screen_row(0x42)},
                                               {game::BottomBandFlag, 0x00},
                                               {game::PixelStepsLeft, 0x00}}));
    }
}

// Rows $D9 and below on the horizontal axis: no knock-back, queued damage
// dropped, the hurt countdown restarted, damage 7 on frames 0 and 1 of
// eight (frame 1 only with ItemBits bit 5).
TEST_F(Movement, BottomBandOverEightFrames) {
    for (uint8_t items : {0x00, 0x20}) {
        std::string hurt;
        for (uint8_t frame = 0x10; frame < 0x18; ++frame) {
            player(0, 2, 0xD9, 0x00, 0x00, 0x00, false);
            cart(game::ItemBits) = items;
            ram(game::FrameCounter) = frame;
            ram(game::PendingDamage) = 0x55;
            move();
            hurt += ram(game::PlayerEnergy + 1) != 0x30 || ram(game::PlayerEnergy) != 0x00 ? 'D' : '.';
            // The band's sound on every fourth frame; the damage as the
            // energy routine leaves it (lessened with ItemBits bit 5).
            std::map<uint16_t, uint8_t> want = band(0xD9);
            if ((frame & 3) == 0) want[game::SoundRequests + 1] = 0x02;
            if (hurt.back() == 'D') {
                want[game::PlayerEnergy] = items ? 0x97 : 0x93;
                want[game::PlayerEnergy + 1] = 0x29;
            }
            EXPECT_EQ(written(), before.differing(want)) << int(frame);
        }
        EXPECT_EQ(hurt, items ? ".D......" : "DD......") << int(items);
    }
    const struct {
        uint8_t direction, row, flag;
    } outside[] = {{2, 0xD8, 0}, {3, 0xD9, 1}, {0, 0xF0, 0}, {1, 0xD9, 0}};
    for (const auto& c : outside) {
        player(0, c.direction, c.row, 0x00, 0x00, 0x00, false);
        ram(game::PendingDamage) = 0x55;
        move();
        std::map<uint16_t, uint8_t> want = band(c.row);
        if (!c.flag) {
            for (uint16_t a : {game::PendingDamage, game::CollisionGate, game::KnockbackSide}) want.erase(a);
            want[game::BottomBandFlag] = 0x00;
        }
        EXPECT_EQ(written(), before.differing(want)) << int(c.direction) << " " << int(c.row);
    }
}

// Pixels of the frame in the band: up and sideways halved, down quartered;
// outside it the full count.
TEST_F(Movement, BandHalvesAndQuartersTheCounts) {
    const struct {
        uint8_t speed_row, speed_column;
        int band_row, band_column, row, column;
    } cases[] = {
        {0x04, 0x00, 1, 0, 4, 0},  {0x03, 0x00, 0, 0, 3, 0},  {0xFE, 0x00, -1, 0, -2, 0},
        {0xFF, 0x00, 0, 0, -1, 0}, {0x00, 0x02, 0, 1, 0, 2},  {0x00, 0x01, 0, 0, 0, 1},
        {0x00, 0xFE, 0, -1, 0, -2}, {0x00, 0xFF, 0, 0, 0, -1}, {0x05, 0x03, 1, 1, 5, 3},
    };
    for (const auto& c : cases) {
        for (uint8_t row : {0xD9, 0xD0}) {
            SCOPED_TRACE(testing::Message() << int(c.speed_row) << " " << int(c.speed_column) << " " << int(row));
            player(0, 2, row, c.speed_row, 0x01, c.speed_column, false);
            move();
            const bool band = row == 0xD9;
            const auto row_after = static_cast<uint8_t>(row + (band ? c.band_row : c.row));
            const auto column_after = static_cast<uint8_t>(0x40 + (band ? c.band_column : c.column));
            EXPECT_EQ(ram(P + 0x0D), row_after);
            EXPECT_EQ(ram(P + 0x0E), column_after);
            EXPECT_EQ(ram(game::PlayerScreenRow), on_screen_row(row_after));
            EXPECT_EQ(ram(game::PlayerScreenColumn), on_screen_column(column_after));
            EXPECT_EQ(ram(game::BottomBandFlag), band ? 0x01 : 0x00);
            const bool loop = band ? c.band_row || c.band_column : c.row || c.column;
            EXPECT_EQ(ram(game::PixelStepsLeft), loop ? 0x00 : 0xA4);
        }
    }
}

// The ceiling halves the rise and keeps it upward; the floor stops the fall
// with the landing sound, or in status 3 bounces at half the speed, or stops
// it without the sound when the halved speed is 0.
TEST_F(Movement, CeilingAndFloor) {
    const struct {
        const char* what;
        uint8_t status, row, speed_row, fraction, accel;
        uint8_t speed_after, fraction_after, accel_after, steps_left;
        bool sound;
    } cases[] = {
        {"ceiling at -4.00", 2, 0x48, 0xFC, 0x00, 0x00, 0xFE, 0x00, 0x00, 4, false},
        {"ceiling at -2.C0", 2, 0x48, 0xFD, 0x40, 0x00, 0xFE, 0xA0, 0x00, 3, false},
        {"floor, status 3 at 2.80", 3, 0x48, 0x02, 0x80, 0x1A, 0xFE, 0xB3, 0x1A, 2, false},
        {"floor, status 3 at 3.80", 3, 0x48, 0x03, 0x80, 0x1A, 0xFE, 0x33, 0x1A, 3, false},
        {"floor, status 3 at 1.80", 3, 0x48, 0x01, 0x80, 0x1A, 0x00, 0x00, 0x00, 1, false},
        {"floor, status 2 at 2.80", 2, 0x48, 0x02, 0x80, 0x1A, 0x00, 0x00, 0x00, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player(c.status, 0, c.row, c.speed_row, c.accel, 0x00, true);
        ram(P + 0x12) = c.fraction;
        move();
        // The row stays; the count stops on the blocked first pixel.
        std::map<uint16_t, uint8_t> want = {{P + 0x08, c.speed_after},
                                            {P + 0x12, c.fraction_after},
                                            {P + 0x14, c.accel_after},
                                            {P + 0x10, static_cast<uint8_t>(c.fraction + c.accel)},
                                            {P + 0x16, c.accel ? 0x50 : 0x18},
                                            {game::PlayerScreenColumn, on_screen_column(0x40)},
                                            {game::PlayerScreenRow, on_screen_row(c.row)},
                                            {game::BottomBandFlag, 0x00},
                                            {game::PixelStepsLeft, c.steps_left}};
        if (c.sound) want[game::SoundRequests] = 0x08;
        EXPECT_EQ(written(), before.differing(want));
    }
}

// Against a wall a horizontal count ends after its first, blocked pass; a
// standing player stops (status 0), one in status 3 keeps going.
TEST_F(Movement, WallEndsTheHorizontalLoop) {
    for (uint8_t status : {0x01, 0x03}) {
        player(status, 0, 0x48, 0x00, 0x00, 0x03, true);
        move();
        std::map<uint16_t, uint8_t> want = {{P + 0x09, 0x01},
                                            {P + 0x11, 0x80},
                                            {P + 0x13, 0x80},
                                            {P + 0x16, 0x18},
                                            {game::PlayerScreenColumn, on_screen_column(0x40)},
                                            {game::PlayerScreenRow, on_screen_row(0x48)},
                                            {game::BottomBandFlag, 0x00},
                                            {game::PixelStepsLeft, 0x00}};
        if (status == 1) {  // stopped: status 0, its frame, speed 0, a sound
            want.erase(P + 0x13);
            want[P + 0x00] = 0x00;
            want[P + 0x05] = 0x07;
            want[P + 0x06] = 0x07;
            want[P + 0x09] = 0x00;
            want[game::SoundRequests] = 0x08;
        }
        EXPECT_EQ(written(), before.differing(want)) << int(status);
    }
}

// After one horizontal pixel step: a step taken (carry set) changes nothing;
// a blocked one leaves one pass to go, and stops the player only when it
// stands (accel_row 0) and is not in status 3.
TEST_F(Movement, AfterABlockedPixelStep) {
    const struct {
        bool moved;
        uint8_t accel_row, status;
        bool stops;
    } cases[] = {{true, 0x00, 0x01, false}, {false, 0x00, 0x01, true}, {false, 0x1A, 0x01, false},
                 {false, 0x00, 0x03, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved << " " << int(c.accel_row) << " " << int(c.status));
        player(c.status, 0, 0x48, 0x00, c.accel_row, 0x03, true);
        cpu.c = c.moved;
        before.retake();
        ASSERT_FALSE(call(func_E365));
        ASSERT_EQ(cpu.s, 0xFF);
        std::map<uint16_t, uint8_t> want;
        if (!c.moved) want[game::PixelStepsLeft] = 0x01;
        if (c.stops) {  // status 0, its frame, speed 0, a sound
            want[P + 0x00] = 0x00;
            want[P + 0x05] = 0x07;
            want[P + 0x06] = 0x07;
            want[P + 0x09] = 0x00;
            want[game::SoundRequests] = 0x08;
        }
        EXPECT_EQ(written(), before.differing(want));
    }
}

// DoorWalkDirection: 0 after a loop to the right, 1 to the left, only with
// DoorTouch set and only when a loop ran.
TEST_F(Movement, DoorWalkDirectionAfterAHorizontalLoop) {
    const struct {
        uint8_t row, speed_column, door_touch, want;
        int moved;
    } cases[] = {
        {0x40, 0x01, 1, 0x00, 1}, {0x40, 0xFF, 2, 0x01, -1}, {0x40, 0x01, 0, 0x77, 1},
        {0x40, 0x00, 1, 0x77, 0}, {0xD9, 0x01, 1, 0x77, 0},  // halved to 0 in the band: no loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.speed_column) << " " << int(c.door_touch));
        player(0, 2, c.row, 0x00, 0x01, c.speed_column, false);
        ram(game::DoorTouch) = c.door_touch;
        ram(game::DoorWalkDirection) = 0x77;
        move();
        const bool in_band = c.row == 0xD9;
        const auto column = static_cast<uint8_t>(0x40 + c.moved);
        std::map<uint16_t, uint8_t> want = {{game::DoorWalkDirection, c.want},
                                            {P + 0x0E, column},
                                            {P + 0x10, 0x01},
                                            {P + 0x12, 0x01},
                                            {game::PlayerScreenColumn, on_screen_column(0x40)},
                                            {game::PlayerScreenRow, on_screen_row(c.row)},
                                            {game::BottomBandFlag, in_band ? 0x01 : 0x00}};
        if (c.moved) {
            want[game::PixelStepsLeft] = 0x00;
            want[game::PlayerScreenColumn] = on_screen_column(column);
        }
        if (in_band) {
            want[game::CollisionGate] = 0x32;
            want[game::KnockbackSide] = 0xFF;
        }
        EXPECT_EQ(written(), before.differing(want));
    }
}

}  // namespace
