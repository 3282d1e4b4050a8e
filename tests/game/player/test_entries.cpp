// The player's routines that other parts of the game call directly, each
// entered with the registers its callers leave: the stop of vertical motion
// (the lift and the scroll), the landing (the lift and the scroll), the
// animation start (the lift and the state handlers), the animation start of
// another slot (the doors), the name-table flip (the lift) and the tile
// address of the object in hand (the items).
#include <gtest/gtest.h>

#include <string>

#include "tests/game/player/actions_fixture.h"

namespace player_entries_test {

using namespace actionstest;
namespace pf = player;

class Entries : public ActionsTest {};

// $D147 clears speed_row and its fraction and returns Y = 0 with Z set;
// $D14C stores the caller's Y into the fraction alone.
TEST_F(Entries, StopOfVerticalMotion) {
    mem(pf::SpeedRow) = 0xFD;
    mem(pf::SpeedRowFraction) = 0x44;
    testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_D147));
    EXPECT_EQ(changes(before), "0308:00 0312:00");
    EXPECT_EQ(cpu.y, 0);
    EXPECT_TRUE(cpu.z);
    EXPECT_EQ(cpu.a, ENTRY_A);
    EXPECT_EQ(cpu.x, ENTRY_X);

    load_actions();
    mem(pf::SpeedRow) = 0xFD;
    mem(pf::SpeedRowFraction) = 0x44;
    before.retake();
    ASSERT_FALSE(call(func_D14C));
    EXPECT_EQ(changes(before), "0312:5B");
    EXPECT_EQ(cpu.y, ENTRY_Y);
    EXPECT_EQ(cpu.a, ENTRY_A);
    EXPECT_EQ(cpu.x, ENTRY_X);
    EXPECT_EQ(cpu.s, 0xFD);
}

// $CF55: the step sound only without a drive; the horizontal motion and
// the drive stopped, frame_delay 0, status 0 with the standing animation 7,
// or status 4 with $27 while Up is held. Returns A = 0, Y = 0.
TEST_F(Entries, Landing) {
    const struct {
        const char* what;
        uint8_t drive, held;
        const char* changes;
    } cases[] = {
        {"no drive: step sound", 0x00, 0x00, "0300:00 0304:00 0305:07 0306:07 0309:00 0313:00 0680:08"},
        {"drive", 0x30, 0x00, "0300:00 0304:00 0305:07 0306:07 0309:00 0313:00 0315:00"},
        {"Up held", 0xD0, 0x08, "0300:04 0304:00 0305:27 0306:27 0309:00 0313:00 0315:00"},
        {"Up among others", 0x30, 0xF7, "0300:00 0304:00 0305:07 0306:07 0309:00 0313:00 0315:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_actions();
        mem(pf::Status) = 2;
        mem(pf::FrameDelay) = 5;
        mem(pf::AnimStart) = 0x0C;
        mem(pf::AnimIndex) = 0x0D;
        mem(pf::SpeedColumn) = 0x02;
        mem(pf::SpeedColumnFraction) = 0x33;
        mem(pf::Drive) = c.drive;
        mem(game::PadHeld) = c.held;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CF55));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.y, 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Side contact ($CF2E, which the statuses call with X and Y in use): with
// contact bit 2 a drive pointing the way of bit 0 (clear: 0 or right, set:
// 0 or left) is negated, and the horizontal speed and its fraction cleared
// (Y = 0); otherwise nothing changes. $CF4E clears them to the caller's Y.
TEST_F(Entries, SideContact) {
    const struct {
        RoutineFn entry;
        uint8_t contact, drive;
        const char* changes;
        uint8_t y;
    } cases[] = {
        {func_CF2E, 0x04, 0x30, "0309:00 0313:00 0315:D0", 0x00},
        {func_CF2E, 0x04, 0x00, "0309:00 0313:00", 0x00},
        {func_CF2E, 0x04, 0xD0, "", ENTRY_Y},
        {func_CF2E, 0x05, 0xD0, "0309:00 0313:00 0315:30", 0x00},
        {func_CF2E, 0x05, 0x00, "0309:00 0313:00", 0x00},
        {func_CF2E, 0x05, 0x30, "", ENTRY_Y},
        {func_CF2E, 0xFB, 0x30, "", ENTRY_Y},
        {func_CF2E, 0x00, 0x30, "", ENTRY_Y},
        {func_CF4C, 0x00, 0x30, "0309:00 0313:00", 0x00},
        {func_CF4E, 0x00, 0x30, "0309:5B 0313:5B", ENTRY_Y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "contact " << int(c.contact) << " drive " << int(c.drive));
        load_actions();
        mem(pf::ContactBits) = c.contact;
        mem(pf::Drive) = c.drive;
        mem(pf::SpeedColumn) = 0x02;
        mem(pf::SpeedColumnFraction) = 0x33;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.entry));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.y, c.y);
        EXPECT_EQ(cpu.x, ENTRY_X);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Steering of the running status in the air ($CF88), entered with X = the
// facing as the running status leaves it: Left or Right sets the drive,
// and the facing with the turn animation unless the acceleration is
// negative or the animation is $0E; with neither, a player falling with
// animation $0C stops moving sideways.
TEST_F(Entries, SteeringInTheAir) {
    const struct {
        const char* what;
        uint8_t held, acceleration, anim_start, facing;
        const char* changes;
    } cases[] = {
        {"nothing, falling, $0C: stop", 0x00, 0x18, 0x0C, 1, "0309:00 0313:00 0315:00"},
        {"nothing, falling, $0E", 0x00, 0x18, 0x0E, 1, ""},
        {"nothing, on the ground", 0x00, 0x00, 0x0C, 1, ""},
        {"nothing, acceleration negative", 0x00, 0xF0, 0x0C, 1, ""},
        {"Left, facing right: turn", 0x02, 0x18, 0x0C, 0, "004D:01 0304:00 0305:0E 0306:0E 0315:D0"},
        {"Right, facing left: turn", 0x01, 0x18, 0x0C, 1, "004D:00 0304:00 0305:0D 0306:0D"},
        {"Right, acceleration negative: the drive", 0x01, 0xF0, 0x0C, 1, ""},
        {"Left, $0E: the drive", 0x02, 0x18, 0x0E, 0, "0315:D0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_actions();
        mem(pf::Acceleration) = c.acceleration;
        mem(pf::AnimStart) = c.anim_start;
        mem(pf::AnimIndex) = 0x41;
        mem(pf::FrameDelay) = 5;
        mem(pf::Drive) = 0x30;
        mem(pf::SpeedColumn) = 0x02;
        mem(pf::SpeedColumnFraction) = 0x33;
        mem(game::PlayerFacing) = c.facing;
        mem(game::PadHeld) = c.held;
        cpu.x = c.facing;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CF88));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Steering of the jump statuses ($D055): speed_column 1 for Right (which
// wins), $FF for Left, 0 for neither; a turn restarts the animation (the
// entry after the turn table's match, status 6 its own table) with
// frame_delay 8 and sets the facing.
TEST_F(Entries, SteeringOfTheJump) {
    const struct {
        const char* what;
        uint8_t status, held, facing, anim_start;
        const char* changes;
    } cases[] = {
        {"nothing", 2, 0x00, 1, TURN[0], "0309:00"},
        {"Right, facing right", 2, 0x01, 0, TURN[0], "0309:01"},
        {"Left, facing left", 2, 0x02, 1, TURN[0], "0309:FF"},
        {"Left and Right, facing right", 2, 0x03, 0, TURN[0], "0309:01"},
        {"Right, facing left: turn", 2, 0x01, 1, TURN[0], "004D:00 0304:08 0305:0D 0306:0D 0309:01"},
        {"Left, facing right, another animation: restarted", 2, 0x02, 0, 0x44, "004D:01 0304:08 0306:44 0309:FF"},
        {"6, Left, facing right: turn", 6, 0x02, 0, TURN_UP[1], "004D:01 0304:08 0305:37 0306:37 0309:FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_actions();
        mem(pf::Status) = c.status;
        mem(pf::AnimStart) = c.anim_start;
        mem(pf::AnimIndex) = 0x41;
        mem(pf::FrameDelay) = 5;
        mem(pf::SpeedColumn) = 0x02;
        mem(game::PlayerFacing) = c.facing;
        mem(game::PadHeld) = c.held;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D055));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// $CF6B starts the player's animation A ($CF6E its index alone):
// frame_delay 0, A = 0, X and Y kept.
TEST_F(Entries, AnimationStart) {
    const struct {
        RoutineFn entry;
        uint8_t a;
        const char* changes;
    } cases[] = {
        {func_CF6B, 0x04, "0304:00 0305:04 0306:04"},  // the lift's ride
        {func_CF6B, 0x27, "0304:00 0305:27 0306:27"},
        {func_CF6E, 0x27, "0304:00 0306:27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.a));
        load_actions();
        mem(pf::FrameDelay) = 5;
        mem(pf::AnimStart) = 0x0C;
        mem(pf::AnimIndex) = 0x0D;
        cpu.a = c.a;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.entry));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.x, ENTRY_X);
        EXPECT_EQ(cpu.y, ENTRY_Y);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// The doors start their animation through $D2FA (anim_start too) and
// $D2FD (the index alone) with X = the door's slot; Y is not read.
TEST_F(Entries, AnimationStartOfSlotX) {
    const struct {
        const char* what;
        RoutineFn entry;
        const char* changes;
    } cases[] = {
        {"$D2FA", func_D2FA, "0384:00 0385:2E 0386:2E"},
        {"$D2FD", func_D2FD, "0384:00 0386:2E"},
        {"$D2FD bank 1", func_D2FD_b1, "0384:00 0386:2E"},
        {"$D2FD bank 2", func_D2FD_b2, "0384:00 0386:2E"},
        {"$D2FD bank 3", func_D2FD_b3, "0384:00 0386:2E"},
        {"$D2FD bank 4", func_D2FD_b4, "0384:00 0386:2E"},
        {"$D2FD bank 5", func_D2FD_b5, "0384:00 0386:2E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_actions();
        for (uint8_t slot : {uint8_t{0x80}, uint8_t{0x5B}}) {
            obj(slot, 4) = 5;
            obj(slot, 5) = 0x30;
            obj(slot, 6) = 0x31;
        }
        cpu.x = 0x80;
        cpu.a = 0x2E;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.entry));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.x, 0x80);
        EXPECT_EQ(cpu.y, ENTRY_Y);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// The lift flips its name table through $D648 with X = its slot.
TEST_F(Entries, NameTableFlip) {
    for (const uint8_t table : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(table));
        load_actions();
        obj(0x20, 0x0C) = table;
        obj(0x5B, 0x0C) = 0x10;
        obj(0x00, 0x0C) = 0x10;
        cpu.x = 0x20;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D648));
        EXPECT_EQ(changes(before), table ? "032C:00" : "032C:01");
        EXPECT_EQ(cpu.a, table ^ 1);
        EXPECT_EQ(cpu.x, 0x20);
        EXPECT_EQ(cpu.y, ENTRY_Y);
    }
}

// $D79F: the room-RAM address of the object in ObjectSlot (X is its own)
// in TilePointer, with the row, column and name table it was taken from.
TEST_F(Entries, TileAddressOfTheObjectInHand) {
    const struct {
        uint8_t slot, table, row, column;
        uint16_t address;
    } cases[] = {
        {0x40, 1, 0x88, 0x48, 0x6629},
        {0x50, 0, 0x10, 0xF8, 0x605F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.slot));
        load_actions();
        mem(game::ScrollDirection) = 0;
        mem(game::ObjectSlot) = c.slot;
        obj(c.slot, 0x0C) = c.table;
        obj(c.slot, 0x0D) = c.row;
        obj(c.slot, 0x0E) = c.column;
        // The slots the wrong register would pick.
        for (uint8_t other : {uint8_t{ENTRY_X}, uint8_t{ENTRY_Y}, uint8_t{0x00}}) {
            obj(other, 0x0C) = 0x01;
            obj(other, 0x0D) = 0x33;
            obj(other, 0x0E) = 0x77;
        }
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D79F));
        EXPECT_EQ(mem(game::TilePointer) | mem(game::TilePointer + 1) << 8, c.address);
        EXPECT_EQ(mem(game::EdgeRow), c.row);
        EXPECT_EQ(mem(game::EdgeColumn), c.column);
        EXPECT_EQ(mem(game::PointNameTable), c.table);
        EXPECT_EQ(changes(before), "");  // nothing but the work bytes
        EXPECT_EQ(cpu.x, c.slot);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace player_entries_test
