// Firing: the forward and upward shots over the matrix of collected items,
// missile mode, facing, free slots and the special-hit flag; the last
// missile; the missile-mode toggle; the aiming-up status; the bomb spawn.
#include <gtest/gtest.h>

#include "game/states/routines.h"
#include "tests/game/player/actions_fixture.h"

namespace {

using namespace actionstest;
namespace pf = player;

class Firing : public ActionsTest {};

constexpr uint8_t SLOTS[3] = {0xD0, 0xE0, 0xF0};

TEST_F(Firing, Matrix) {
    int cases = 0;
    for (int up = 0; up < 2; ++up)
    for (int items = 0; items < 8; ++items)
    for (int missile = 0; missile < 2; ++missile)
    for (int facing = 0; facing < 2; ++facing)
    for (int busy = 0; busy < 3; ++busy)  // 0 all free, 1 $D0 busy, 2 all busy
    for (int special = 0; special < 2; ++special) {
        SCOPED_TRACE(testing::Message() << "up " << up << " items " << items << " missile " << missile
                                        << " facing " << facing << " busy " << busy << " special " << special);
        load_actions();
        const uint8_t item_bits = static_cast<uint8_t>((items & 1 ? 0x04 : 0) | (items & 2 ? 0x40 : 0) | (items & 4 ? 0x80 : 0));
        mem(game::ItemBits) = item_bits;
        mem(game::MissileMode) = static_cast<uint8_t>(missile);
        mem(game::MissileCount) = 5;
        mem(game::PlayerFacing) = static_cast<uint8_t>(facing);
        mem(game::SpecialHitFlag) = static_cast<uint8_t>(special);
        mem(game::PadHeld) = up ? 0x08 : 0x00;
        for (uint8_t s : SLOTS) {
            obj(s, 0x0A) = 0x55;  // contact_bits
            obj(s, 0x09) = 0x77;  // speed_column of an earlier shot
            mem(static_cast<uint16_t>(0x0500 + s)) = 0x66;  // an earlier beam's sequence place
            mem(static_cast<uint16_t>(0x0501 + s)) = 0x67;
        }
        mem(pf::ContactBits) = 0x3C;
        // Sound bits of earlier shots, kept: bit 1, which no shot sets, or
        // facing left bit 7, as a shot with ItemBits bit 2 leaves it.
        const uint8_t earlier_sound = facing ? 0x80 : 0x02;
        mem(game::ShotSoundFlags) = earlier_sound;
        if (busy >= 1) obj(0xD0, 0) = 4;
        if (busy == 2) obj(0xE0, 0) = obj(0xF0, 0) = 4;
        mem(pf::Status) = 0;
        mem(0x030C) = 0; mem(0x030D) = 0x80; mem(0x030E) = 0x80;
        // X is not set by the forward refusals: it leaves as it came, not
        // as any byte the slot search reads.
        cpu.x = 0x5A;
        cpu.y = 0xA5;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D1EE));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.y, up ? UP_POSE[facing] : 9);
        // The player's pose is set in every case; its contact bits stay.
        std::map<uint16_t, uint8_t> model = {{pf::AnimIndex, up ? UP_POSE[facing] : 9}, {pf::FrameDelay, 0}};

        int slot = -1;
        if (!special) {
            if (busy == 0) slot = 0xD0;
            else if (busy == 1) slot = missile ? -1 : 0xE0;
            // The slot search clears the free slot's contact bits even when
            // missile mode refuses it.
            if (busy == 1) model[0x03EA] = 0;
        }
        if (slot < 0) {
            EXPECT_EQ(cpu.x, up ? 0xFF : 0x5A);  // the upward one: the player's status 0 less 1
            EXPECT_EQ(changed_bytes(before), before.differing(model));
            continue;
        }
        ++cases;
        const auto y = static_cast<uint8_t>(slot);
        const bool beam = (item_bits & 0x40) && !missile;
        uint8_t status = 1;
        if (beam) status = 2;
        if ((item_bits & 0x80) && !missile) status = 3;
        if (missile) status = 0x0B;
        const auto field = [y](int f) { return static_cast<uint16_t>(0x0300 + y + f); };
        const uint8_t anim = missile ? (up ? 0x8F : MISSILE_ANIM[facing]) : beam ? 0x7D : 0x1B;
        // Start points.
        const uint8_t column = up ? static_cast<uint8_t>(0x80 + UP_COLUMN[facing])
                                  : static_cast<uint8_t>(0x80 + FORWARD_COLUMN[((status << 1) | facing) & 3]);
        const uint8_t row = up ? static_cast<uint8_t>(0x80 + UP_ROW[status & 1]) : 0x7A;
        const std::map<uint16_t, uint8_t> shot = {
            {field(0), status}, {field(1), 2}, {field(2), 2}, {field(4), 0}, {field(5), anim}, {field(6), anim},
            {field(8), up ? 0xFC : 0x00}, {field(9), up ? 0x00 : FORWARD_SPEED[facing]}, {field(0x0A), 0},
            {field(0x0B), 1}, {field(0x0C), 0}, {field(0x0D), row}, {field(0x0E), column},
            {field(0x0F), missile ? 0xFF : 0x0C},
            // ShotExtra.
            {static_cast<uint16_t>(0x0502 + y), up ? 2 : facing},
            {game::ShotSoundFlags, earlier_sound | ((item_bits & 0x04) ? 0x80 : 0) | (status == 3 ? 0x01 : 0)},
            {game::SoundRequests + 1, (status == 1 || status == 3 ? 0x10 : 0) | (beam ? 0x01 : 0)},
            {game::SoundRequests, missile ? 0x20 : 0x00},
            {game::MissileCount, missile ? 4 : 5},
            {game::MissileMode, missile},
        };
        model.insert(shot.begin(), shot.end());
        // Forward: the shot's status less 1, or the sound request's index 1.
        EXPECT_EQ(cpu.x, up ? 0xFF : status == 1 ? 1 : status - 1);
        if (beam) {
            model[static_cast<uint16_t>(0x0500 + y)] = y == 0xE0 ? 0x0C : 0x00;
            model[static_cast<uint16_t>(0x0501 + y)] = 0;
        }
        EXPECT_EQ(changed_bytes(before), before.differing(model));
    }
    EXPECT_EQ(cases, 2 * 8 * 2 * 3);  // shots fired: all free, or $D0 busy without missiles
}

// The upward shot leaves a running player's pose alone and takes the air
// pose while the player has a vertical acceleration.
TEST_F(Firing, UpwardPose) {
    const struct { uint8_t status, accel, facing, pose; const char* changes; } cases[] = {
        {0, 0x00, 1, UP_POSE[1],
             "0306:21 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D "
             "03DF:0C 05D2:02 0681:10"},
        {4, 0x18, 0, UP_POSE[2],
             "0306:22 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:83 "
             "03DF:0C 05D2:02 0681:10"},
        {4, 0x18, 1, UP_POSE[3],
             "0306:23 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D "
             "03DF:0C 05D2:02 0681:10"},
        {1, 0x00, 0, 0x44,
             "03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:83 03DF:0C "
             "05D2:02 0681:10"},
    };
    for (const auto& c : cases) {
        load_actions();
        mem(pf::Status) = c.status;
        mem(pf::Acceleration) = c.accel;
        mem(game::PlayerFacing) = c.facing;
        mem(pf::AnimIndex) = 0x44;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D275));
        EXPECT_EQ(mem(pf::AnimIndex), c.pose);
        EXPECT_EQ(changes(before), c.changes);  // a plain shot in $D0
    }
}

// The last missile leaves missile mode and asks for the palette again.
TEST_F(Firing, LastMissile) {
    const struct { uint8_t count; const char* changes; } cases[] = {
        {1,
             "001C:19 010E:00 0306:09 03D0:0B 03D1:02 03D2:02 03D5:8D 03D6:8D 03D9:04 03DB:01 "
             "03DD:7A 03DE:88 03DF:FF 0680:20 6879:00"},
        {2,
             "0306:09 03D0:0B 03D1:02 03D2:02 03D5:8D 03D6:8D 03D9:04 03DB:01 03DD:7A 03DE:88 "
             "03DF:FF 0680:20 6879:01"},
    };
    for (const auto& c : cases) {
        load_actions();
        mem(game::MissileMode) = 1;
        mem(game::MissileCount) = c.count;
        mem(game::PpuStringRequest) = 0;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D210));
        EXPECT_EQ(mem(game::MissileCount), c.count - 1);
        EXPECT_EQ(mem(game::MissileMode), c.count == 1 ? 0 : 1);
        EXPECT_EQ(changes(before), c.changes);  // a missile in $D0; the palette asked for again
    }
}

TEST_F(Firing, MissileToggle) {
    // A flip also asks for the palette of its mode.
    const struct { uint8_t count, pressed, repeat, mode, mode_after; const char* changes; } cases[] = {
        {0, 0x20, 0x00, 0x01, 0x01, ""},  // no missiles: nothing
        {3, 0x00, 0x00, 0x00, 0x00, ""},  // no Select
        {3, 0x20, 0x00, 0x00, 0x01, "001C:1B 010E:01"},
        {3, 0x20, 0x20, 0x00, 0x01, "001C:1B 010E:01"},  // pressed, in the repeat byte too as the pad read leaves it
        {3, 0x00, 0x20, 0x01, 0x00, "001C:19 010E:00"},  // auto-repeat
        {3, 0x20, 0x00, 0x02, 0x03, "001C:1F 010E:03"},  // only bit 0 flips
        {3, 0xDF, 0x00, 0x00, 0x00, ""},  // every other button: nothing
        {3, 0x88, 0x20, 0x01, 0x00, "001C:19 010E:00"},  // Select repeating with other buttons pressed
    };
    for (const auto& c : cases) {
        load_actions();
        mem(game::MissileCount) = c.count;
        mem(game::MissileMode) = c.mode;
        mem(game::PadPressed) = c.pressed;
        mem(game::PadRepeat) = c.repeat;
        mem(game::PadPressed + 1) = 0x20;  // pad 2 is never read
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DB17));
        EXPECT_EQ(mem(game::MissileMode), c.mode_after);
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Status 4: the next status in the order Up released, direction, A; the
// set-up of the status found after the frame tail.
TEST_F(Firing, AimingUp) {
    const struct {
        const char* name;
        uint8_t held, pressed, facing, status, facing_after, anim_start;
        const char* changes;
        uint8_t repeat = 0, anim_before = 0x55;  // PadRepeat, anim_start before the frame
    } cases[] = {
        {"Up held: stays", 0x08, 0x00, 1, 4, 1, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:04 0306:01 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},
        {"Up released: stop", 0x00, 0x00, 0, 0, 0, 0x07,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0300:00 "
             "0301:10 0302:08 0303:01 0305:07 0306:07 030B:01 0310:1A 0312:1A 0314:1A 0316:18 "
             "0680:08"},
        {"Up released, Right held: running", 0x01, 0x00, 0, 1, 0, RUN_ANIMATION[1],
             "0027:24 0028:04 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0300:01 0301:10 0302:08 0303:01 0305:29 0306:04 030B:01 0310:1A 0312:1A 0314:1A "
             "0315:30 0316:18"},
        {"Down held: table byte 3, its set-up refuses", 0x0C, 0x00, 1, 0, 1, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0300:00 "
             "0301:10 0302:08 0303:01 0304:04 0306:01 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},
        {"Up held, B pressed: an upward shot", 0x08, 0x40, 1, 4, 1, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:24 0304:04 0306:22 030B:01 0310:1A 0312:1A 0314:1A 0316:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10"},
        {"Up held, B pressed, in the repeat byte too: an upward shot", 0x08, 0x40, 1, 4, 1, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:24 0304:04 0306:22 030B:01 0310:1A 0312:1A 0314:1A 0316:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10", 0x40},
        {"Up held, B pressed, facing right: an upward shot", 0x08, 0x40, 0, 4, 0, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:21 0304:04 0306:21 030B:01 0310:1A 0312:1A 0314:1A 0316:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:83 03DF:0C 05D2:02 "
             "0681:10"},
        {"Up held, B repeating: an upward shot", 0x08, 0x00, 1, 4, 1, 0x55,
             "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:24 0304:04 0306:22 030B:01 0310:1A 0312:1A 0314:1A 0316:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10", 0x40},
        {"Up released, Right held, animation $27: the run animation with Up", 0x01, 0x00, 0, 1, 0, RUN_ANIMATION[1],
             "0027:24 0028:04 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0300:01 0301:10 0302:08 0303:01 0304:04 0305:29 0306:01 030B:01 0310:1A 0312:1A "
             "0314:1A 0315:30 0316:18", 0x00, 0x27},
        {"Up released, Right held, animation 7: the run animation", 0x01, 0x00, 0, 1, 0, RUN_ANIMATION[0],
             "0027:24 0028:04 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0300:01 0301:10 0302:08 0303:01 0304:04 0305:00 0306:01 030B:01 0310:1A 0312:1A "
             "0314:1A 0315:30 0316:18", 0x00, 0x07},
        {"A with Left: jump", 0x0A, 0x80, 0, 6, 1, 0x35,
             "0027:24 0028:04 004D:01 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 "
             "0300:06 0301:10 0302:08 0303:01 0304:04 0305:35 0306:34 0308:FC 030B:01 0310:1A "
             "0312:1A 0314:18 0316:18 0681:02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        mem(pf::Status) = 4;
        mem(pf::AnimStart) = c.anim_before;
        mem(game::PlayerFacing) = c.facing;
        mem(game::PadHeld) = c.held;
        mem(game::PadPressed) = c.pressed;
        mem(game::PadRepeat) = c.repeat;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(mem(pf::Status), c.status);
        EXPECT_EQ(mem(game::PlayerFacing), c.facing_after);
        EXPECT_EQ(mem(pf::AnimStart), c.anim_start);
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Firing, BombSpawn) {
    const struct { const char* name; uint8_t items, pressed, repeat, speed_row, variant; int busy; int slot; const char* changes; } cases[] = {
        {"B pressed", 0x01, 0x40, 0x00, 0, 0, 0, 0xD0, "03D0:08 03DC:01 03DD:F2 03DE:42 0683:01"},
        {"B pressed, in the repeat byte too", 0x01, 0x40, 0x40, 0, 0, 0, 0xD0, "03D0:08 03DC:01 03DD:F2 03DE:42 0683:01"},
        {"B repeating, $D0 busy", 0x01, 0x00, 0x40, 0, 0, 1, 0xE0, "03E0:08 03EC:01 03ED:F2 03EE:42 0683:01"},
        {"two busy", 0x01, 0x40, 0x00, 0, 0, 2, 0xF0, "03F0:08 03FC:01 03FD:F2 03FE:42 0683:01"},
        {"all busy", 0x01, 0x40, 0x00, 0, 0, 3, -1, ""},
        {"no bombs", 0x00, 0x40, 0x00, 0, 0, 0, -1, ""},
        {"no B", 0x01, 0x80, 0x00, 0, 0, 0, -1, ""},
        {"moving", 0x01, 0x40, 0x00, 0xFE, 0, 0, -1, ""},
        {"on the lift", 0x01, 0x40, 0x00, 0, 1, 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        mem(game::ItemBits) = c.items;
        mem(game::MissileMode) = 1;  // ignored
        mem(game::SpecialHitFlag) = 1;
        mem(game::PadPressed) = c.pressed;
        mem(game::PadRepeat) = c.repeat;
        mem(pf::SpeedRow) = c.speed_row;
        mem(pf::Variant) = c.variant;
        mem(0x030C) = 1; mem(0x030D) = 0xEE; mem(0x030E) = 0x42;
        for (int i = 0; i < c.busy; ++i) obj(SLOTS[i], 0) = 9;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D150));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(mem(game::SoundRequests + 3), c.slot < 0 ? 0 : 0x01);
        for (int i = c.busy; i < 3; ++i) {
            const uint8_t s = SLOTS[i];
            if (s == c.slot) {
                EXPECT_EQ(obj(s, 0), 8);
                EXPECT_EQ(obj(s, 0x0C), 1);
                EXPECT_EQ(obj(s, 0x0D), 0xF2);  // row + 4, no wrap
                EXPECT_EQ(obj(s, 0x0E), 0x42);
            } else {
                EXPECT_EQ(obj(s, 0), 0);
            }
        }
    }
    // The view through bank 7 at $9160 runs the same code from the variant
    // test: the caller's A is ORed with the variant, X and Y are its own.
    const struct { uint8_t a, variant; const char* changes; } views[] = {
        {0x00, 0x00, "03D0:08 03DD:84 03DE:80 0683:01"},
        {0x00, 0x01, ""},
        {0x10, 0x00, ""},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "A " << int(v.a) << " variant " << int(v.variant));
        load_actions();
        mem(game::ItemBits) = 0;  // the bomb and button tests are before $9160
        mem(pf::Variant) = v.variant;
        cpu.a = v.a;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_9160_b7));
        EXPECT_EQ(changes(before), v.changes);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

}  // namespace
