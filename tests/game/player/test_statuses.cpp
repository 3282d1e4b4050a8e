// The reduced-height status 3 staying and leaving, the screen passage as a
// table of its edge cases in both walking directions, the room-change
// clean-up, and the lift status with its scroll thresholds and row wraps.
#include <gtest/gtest.h>

#include "game/scroll/routines.h"
#include "tests/game/player/actions_fixture.h"

namespace {

using namespace actionstest;
namespace pf = player;

// Adds nothing to ActionsTest but the suite name. The table tests share one procedure:
// load_actions(), write the inputs, take a snapshot, run func_CC0D once, then compare the changed
// bytes and the named fields. WholePassage runs the same update frame after frame instead.
class Statuses : public ActionsTest {};

// Leaving needs the row - h - 16 free; the player then moves 11 rows up.
TEST_F(Statuses, ReducedHeightStaysOrLeaves) {
    // The two walls stand on either side of the tested row, which with h = 8 is $80 - 8 - 16 =
    // $68. A wall at $68 keeps the player in status 3; one at $60 lets him rise to $80 - 11 = $75.
    // The changes string lists address:value pairs in rising address order, for the bytes that
    // differ after the update.
    const struct {
        const char* name;
        uint8_t pressed, held;
        int wall_row;  // pixel row of a wall tile above the player, -1 none
        uint8_t status, row, facing, anim_index;
        const char* changes;
    } cases[] = {
        {"Up, row above free", 0x08, 0x00, 0x60, 0, 0x75, 1, 0x06,
             "0027:01 0028:5B 0051:80 0052:75 005B:24 0220:74 0221:01 0222:60 0223:78 0300:00 "
             "0301:10 0302:08 0303:13 0304:04 0305:07 0306:07 030B:01 030D:75 0310:1A 0312:1A "
             "0314:1A 0316:18 0680:08"},
        {"A alone", 0x80, 0x00, -1, 0, 0x75, 1, 0x06,
             "0027:01 0028:5B 0051:80 0052:75 005B:24 0220:74 0221:01 0222:60 0223:78 0300:00 "
             "0301:10 0302:08 0303:13 0304:04 0305:07 0306:07 030B:01 030D:75 0310:1A 0312:1A "
             "0314:1A 0316:18 0680:08"},
        {"Up with Up held: status 4", 0x08, 0x08, -1, 4, 0x75, 1, 0x26,
             "0027:01 0028:5B 0051:80 0052:75 005B:24 0220:74 0221:01 0222:60 0223:78 0300:04 "
             "0301:10 0302:08 0303:33 0304:04 0305:27 0306:27 030B:01 030D:75 0310:1A 0312:1A "
             "0314:1A 0316:18 0680:08"},
        {"Up, the tested row blocked", 0x08, 0x00, 0x68, 3, 0x80, 1, 0x33,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:1A 0304:02 0306:34 030B:01 0310:5A 0312:5A 0314:1A 0316:18"},
        {"Up and A with Down held: stays", 0x88, 0x04, -1, 3, 0x80, 1, 0x33,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:1A 0304:02 0306:34 030B:01 0310:5A 0312:5A 0314:1A 0316:18"},
        {"Right and Left: faces right", 0x03, 0x00, -1, 3, 0x80, 0, 0x16,
             "0027:01 0028:5B 004D:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:03 0304:02 0305:16 0306:17 030B:01 0310:5A 0312:5A 0314:1A "
             "0316:18"},
        {"Down alone: nothing", 0x04, 0x04, -1, 3, 0x80, 1, 0x33,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:1A 0304:02 0306:34 030B:01 0310:5A 0312:5A 0314:1A 0316:18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        mem(pf::Status) = 3;
        // This is the h of the tested row. Drawing leaves $10 here (0301:10 in the expected
        // lists), so the test must come before the drawing: with $10 the tested row would be $60
        // and the wall of the first case would block it.
        mem(0x0301) = 8;
        mem(0x0302) = 4;
        mem(0x030C) = 0;
        mem(0x030D) = 0x80;
        mem(0x030E) = 0x80;
        mem(pf::AnimIndex) = 0x33;
        mem(pf::SpeedRow) = 0x00;
        // A nonzero start makes the clearing visible: a player who stays ends with $40 + $1A =
        // $5A, one who leaves with 0 + $1A = $1A.
        mem(pf::SpeedRowFraction) = 0x40;
        mem(game::PlayerFacing) = 1;
        mem(game::PadPressed) = c.pressed;
        mem(game::PadHeld) = c.held;
        // The wall goes into the player's own column, $80; -1 places none.
        if (c.wall_row >= 0) tile(0, c.wall_row, 0x80) = WALL;
        // With delay 0 the animation step falls in this very update, which the checks of AnimIndex
        // and FrameDelay below need.
        mem(pf::FrameDelay) = 0;
        // Taken after the last input is written, so that the comparison holds what the update
        // changed and nothing of the set-up.
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(mem(pf::Status), c.status);
        EXPECT_EQ(mem(0x030D), c.row);
        EXPECT_EQ(mem(game::PlayerFacing), c.facing);
        // The table gives the index before the step: a player who stays facing left keeps $33 and
        // ends at $34, one turned to the right gets $16 and ends at $17.
        EXPECT_EQ(mem(pf::AnimIndex), c.anim_index + 1);  // then one animation step
        // Leaving the reduced form clears the fraction; the frame's movement
        // then adds one step of gravity to it.
        if (c.row != 0x80) {
            EXPECT_EQ(mem(pf::SpeedRowFraction), 0x1A);
        }
        EXPECT_EQ(mem(pf::FrameDelay), c.status == 3 ? 2 : 4);  // the animation step's delay
        // The stack pointer and the name stack must be back at rest. A routine that left without
        // its rts() or name_pop() shows up here even when its memory changes are right.
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Statuses, ScreenPassage) {
    // Each row is one update in status 5. Bit 7 of the request marks the walk out: when its count
    // reaches 0 the bit is dropped, $85 becoming $05, without a step in that frame. Request 5 is
    // the walk in, whose last count does take its step and ends the passage. Request $80 leaves 0,
    // so the same frame also steps, restores the status and cleans up.
    const struct {
        const char* name;
        // The low four bits of passage hold the status to return to: $23 gives status 3, $21 gives
        // status 1.
        uint8_t request, counter, direction, column, passage, special, enemy_flag;
        uint8_t request_after, counter_after, column_after, name_table_after, status_after, special_after;
        // True for the rows in which the passage ends; there the request and the counter are both
        // 0 afterwards and the status is no longer 5.
        bool cleaned;
        const char* changes;
    } cases[] = {
        {"walk out ends: no step", 0x85, 1, 0, 0x10, 0x23, 0, 0, 0x05, 0, 0x10, 0, 5, 0, false,
             "0027:01 0028:5B 0056:05 0059:00 005B:24 0220:7F 0221:01 0222:20 0223:10 0301:10 "
             "0302:08 030B:01"},
        {"request $80: all in one frame", 0x80, 1, 0, 0x10, 0x23, 0, 0, 0x00, 0, 0x11, 0, 3, 0, true,
             "0027:01 0028:5B 0056:00 0058:00 0059:00 005B:24 0220:7F 0221:01 0222:20 0223:11 "
             "0300:03 0301:10 0302:08 0308:00 030B:01 030E:11 0728:FF 0738:FF 6AF4:00 6B14:00 "
             "6B54:00"},
        {"walking right", 0x05, 2, 0, 0x10, 0x21, 0, 0, 0x05, 1, 0x11, 0, 5, 0, false,
             "0027:01 0028:5B 0059:01 005B:24 0220:7F 0221:01 0222:20 0223:11 0301:10 0302:08 "
             "030B:01 030E:11"},
        {"walking left", 0x81, 9, 1, 0x10, 0x21, 0, 0, 0x81, 8, 0x0F, 0, 5, 0, false,
             "0027:01 0028:5B 0059:08 005B:24 0220:7F 0221:01 0222:20 0223:0F 0301:10 0302:08 "
             "030B:01 030E:0F"},
        {"right from $FF: wrap, then the other name table", 0x05, 2, 0, 0xFF, 0x21, 0, 0, 0x05, 1, 0x00, 1, 5, 0, false, "0027:01 0028:5B 0059:01 0301:10 0302:08 030C:01 030E:00"},
        {"left from 0: the other name table, then wrap", 0x05, 2, 1, 0x00, 0x21, 0, 0, 0x05, 1, 0xFF, 1, 5, 0, false, "0027:01 0028:5B 0059:01 0301:10 0302:08 030C:01 030E:FF"},
        {"walk in ends leftwards", 0x05, 1, 1, 0x10, 0x21, 0, 0, 0x00, 0, 0x0F, 0, 1, 0, true,
             "0027:01 0028:5B 0056:00 0058:00 0059:00 005B:24 0220:7F 0221:01 0222:20 0223:0F "
             "0300:01 0301:10 0302:08 0308:00 030B:01 030E:0F 0728:FF 0738:FF 6AF4:00 6B14:00 "
             "6B54:00"},
        {"no request: contacts and drawing", 0x03, 5, 0, 0x10, 0x21, 0, 0, 0x03, 5, 0x10, 0, 5, 0, false,
             "0027:01 0028:5B 005B:24 0220:7F 0221:01 0222:20 0223:10 0301:10 0302:08 030B:01"},
        {"special room $81", 0x05, 1, 0, 0x10, 0x21, 0x81, 0, 0x00, 0, 0x11, 0, 1, 0x00, true,
             "0027:01 0028:5B 0056:00 0058:00 0059:00 005B:24 0079:00 0220:7F 0221:01 0222:20 "
             "0223:11 0300:01 0301:10 0302:08 0308:00 030B:01 030E:11 0685:01 0728:FF 0738:FF "
             "6AF4:00 6B14:00 6B54:00"},
        {"special enemy", 0x05, 1, 0, 0x10, 0x21, 0x00, 1, 0x00, 0, 0x11, 0, 1, 0x80, true,
             "0027:01 0028:5B 0056:00 0058:00 0059:00 005B:24 0079:80 0220:7F 0221:01 0222:20 "
             "0223:11 0300:01 0301:10 0302:08 0308:00 030B:01 030E:11 0685:40 0728:FF 0738:FF "
             "6987:00 6AF4:00 6B14:00 6B54:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        mem(pf::Status) = 5;
        mem(0x030C) = 0;
        mem(0x030E) = c.column;
        // Nonzero, so that the clean-up's reset to 0 can be seen.
        mem(pf::SpeedRow) = 0x02;
        mem(game::ScrollRequest) = c.request;
        mem(game::PassageCounter) = c.counter;
        mem(game::HorizontalMoveDirection) = c.direction;
        mem(game::PassageState) = c.passage;
        mem(game::SpecialRoomState) = c.special;
        mem(game::SpecialEnemyFlag) = c.enemy_flag;
        // Respawn entries on name tables 0, 1, 0, 1; enemy slots with flags.
        for (int e = 0; e < 4; ++e) {
            // $11 is a marker that differs from the $FF of an emptied entry. The byte four places
            // further on holds the entry's name table, which puts $0728 and $0738 on name table 0,
            // $0730 and $0740 on 1.
            mem(static_cast<uint16_t>(0x0728 + 8 * e)) = 0x11;
            mem(static_cast<uint16_t>(0x072C + 8 * e)) = static_cast<uint8_t>(e & 1);
        }
        for (int x = 0; x < 0x80; x += 0x10) {
            mem(static_cast<uint16_t>(0x6AF4 + x)) = 0x07;
            // The $05 of slot $20 sets the bits on both sides of bit 1 and the slot must still be
            // freed, so a test for any nonzero flag would fail here.
            mem(static_cast<uint16_t>(0x0405 + x)) = x == 0x40 ? 0x02 : x == 0x20 ? 0x05 : 0x00;  // only bit 1 keeps a slot
        }
        // With the control shadow 0 the screen shows name table 0. A player whose column wraps
        // onto name table 1 therefore gets no sprite, which the sprites_drawn() check below relies
        // on.
        mem(game::PpuCtrlShadow) = 0;
        mem(game::ScrollDirection) = 0;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(mem(game::ScrollRequest), c.request_after);
        EXPECT_EQ(mem(game::PassageCounter), c.counter_after);
        EXPECT_EQ(mem(0x030E), c.column_after);
        EXPECT_EQ(mem(0x030C), c.name_table_after);
        EXPECT_EQ(mem(pf::Status), c.status_after);
        EXPECT_EQ(mem(game::SpecialRoomState), c.special_after);
        // The music request ORs in the area's music bits (AREA_MUSIC).
        EXPECT_EQ(mem(game::SoundRequests + 5) & AREA_MUSIC, c.special == 0x81 ? AREA_MUSIC : 0);
        // The product is 0, so the expected value is 0 after the clean-up and the case's own flag
        // otherwise.
        EXPECT_EQ(mem(game::SpecialEnemyFlag), 0 * c.enemy_flag + (c.cleaned ? 0 : c.enemy_flag));
        // Bit $40 of this request byte belongs to the special enemy: its row ends with $40 in
        // $0685 and $80 in SpecialRoomState, while special room $81 ends with the area's music and
        // state 0.
        EXPECT_EQ((mem(game::SoundRequests + 5) & 0x40) != 0, c.enemy_flag && c.cleaned);
        EXPECT_EQ(sprites_drawn(), c.name_table_after == 0 ? 1 : 0);  // drawn, shown on this screen
        // The clean-up: respawn entries of name table 0 emptied, enemy
        // slots $00, $20, $60 freed, the others kept.
        EXPECT_EQ(mem(0x0728), c.cleaned ? 0xFF : 0x11);
        EXPECT_EQ(mem(0x0730), 0x11);
        EXPECT_EQ(mem(0x0738), c.cleaned ? 0xFF : 0x11);
        EXPECT_EQ(mem(0x0740), 0x11);
        for (int x = 0; x < 0x80; x += 0x10) {
            // Slots $10, $30, $50 and $70 have flag 0 too and yet keep their 7: the clean-up goes
            // in steps of $20, and of the slots on its way $40 is held by its bit 1.
            const bool freed = c.cleaned && (x == 0x00 || x == 0x20 || x == 0x60);
            EXPECT_EQ(mem(static_cast<uint16_t>(0x6AF4 + x)), freed ? 0 : 0x07) << x;
        }
        if (c.cleaned) {
            // This must be cleared together with the request: door code like door_code() below
            // starts a new passage as soon as it finds no request and a nonzero state.
            EXPECT_EQ(mem(game::PassageState), 0);
            EXPECT_EQ(mem(pf::SpeedRow), 0);
            // One hook call for one clean-up, also in the $80 row, where the walk out and the
            // whole passage end in the same frame.
            EXPECT_EQ(hook_calls, 1);
        }
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// One frame of status 9 per row. The scroll threshold uses the screen row before the move, row -
// ScrollY in eight bits: downwards $90 - $0C = $84 scrolls and $83 does not, upwards $64 - $01 =
// $63 scrolls and $64 does not. $05 - $F0 wraps to $15 and so scrolls upwards. An image has 240
// rows, hence the step between 0 and $EF with a change of name table.
TEST_F(Statuses, LiftAndWaiting) {
    const struct {
        const char* name;
        // Lift statuses 3 and 8 move the player by one row, upwards for lift_param $80 and
        // downwards for 0. Statuses 2, 5 and 7 leave the row alone and clear the speed.
        uint8_t lift_status, lift_param, row, scroll_y, frame_counter;
        uint8_t row_after, name_table_after;
        // Lift statuses 2, 3 and 8 draw on the odd frame and skip the even one; 5 and 7 draw on an
        // even frame as well.
        bool scrolls, drawn, speed_cleared;
        const char* changes;
    } cases[] = {
        {"up from row 0", 3, 0x80, 0x00, 0xA0, 1, 0xEF, 1, true, true, false,
             "001B:01 0027:01 0028:5B 0033:01 0034:A0 003A:60 005A:F0 0068:FF 00FC:9F 0301:10 "
             "0302:08 0303:01 0304:01 0306:01 030C:01 030D:EF 0320:00 0700:FF 0706:FF 070C:FF "
             "0712:FF 0718:FF 071E:FF 0728:FF 0730:FF 0738:FF 0740:FF 0748:FF 0750:FF 07A2:60 "
             "63C0:00 63C1:00 63C2:00 63C3:00 63C4:00 63C5:00 63C6:00 63C7:00 63C8:00 63C9:00 "
             "63CA:00 63CB:00 63CC:00 63CD:00 63CE:00 63CF:00 63D0:00 63D1:00 63D2:00 63D3:00 "
             "63D4:00 63D5:00 63D6:00 63D7:00 63D8:00 63D9:00 63DA:00 63DB:00 63DC:00 63DD:00 "
             "63DE:00 63DF:00 63E0:00 63E1:00 63E2:00 63E3:00 63E4:00 63E5:00 63E6:00 63E7:00 "
             "63E8:00 63E9:00 63EA:00 63EB:00 63EC:00 63ED:00 63EE:00 63EF:00 63F0:00 63F1:00 "
             "63F2:00 63F3:00 63F4:00 63F5:00 63F6:00 63F7:00 63F8:00 63F9:00 63FA:00 63FB:00 "
             "63FC:00 63FD:00 63FE:00 63FF:00"},
        {"down from row $EF", 8, 0x00, 0xEF, 0x10, 1, 0x00, 1, true, true, false,
             "001B:01 0027:01 0028:5B 0033:01 0034:A0 003A:64 0049:01 004A:01 004F:01 005A:F0 "
             "005B:24 0068:FF 00FC:11 0220:DE 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
             "0304:01 0306:01 030B:01 030C:01 030D:00 0700:FF 0706:FF 070C:FF 0712:FF 0718:FF "
             "071E:FF 07A2:40 07AD:01 07AE:01 07B3:01 07B9:01 07BE:F0 07BF:20 07CC:FF 67C0:00 "
             "67C1:00 67C2:00 67C3:00 67C4:00 67C5:00 67C6:00 67C7:00 67C8:00 67C9:00 67CA:00 "
             "67CB:00 67CC:00 67CD:00 67CE:00 67CF:00 67D0:00 67D1:00 67D2:00 67D3:00 67D4:00 "
             "67D5:00 67D6:00 67D7:00 67D8:00 67D9:00 67DA:00 67DB:00 67DC:00 67DD:00 67DE:00 "
             "67DF:00 67E0:00 67E1:00 67E2:00 67E3:00 67E4:00 67E5:00 67E6:00 67E7:00 67E8:00 "
             "67E9:00 67EA:00 67EB:00 67EC:00 67ED:00 67EE:00 67EF:00 67F0:00 67F1:00 67F2:00 "
             "67F3:00 67F4:00 67F5:00 67F6:00 67F7:00 67F8:00 67F9:00 67FA:00 67FB:00 67FC:00 "
             "67FD:00 67FE:00 67FF:00 6AF4:00 6B04:00 6B14:00 6B24:00 6B34:00 6B44:00"},
        {"down, screen row $84: scrolls", 3, 0x00, 0x90, 0x0C, 0, 0x91, 0, true, false, false,
             "001B:01 0027:01 0028:5B 0033:01 0034:A0 003A:64 0049:01 004A:01 004F:01 005A:F0 "
             "0068:FF 00FC:0D 030D:91 0700:FF 0706:FF 070C:FF 0712:FF 0718:FF 071E:FF 07A2:20 "
             "07AB:01 07AC:5B 07B7:01 07B8:A0 07BE:64 07CD:01 07CE:01 07D3:01 07D9:01 07DE:F0 "
             "07DF:20 07EC:FF 67C0:00 67C1:00 67C2:00 67C3:00 67C4:00 67C5:00 67C6:00 67C7:00 "
             "67C8:00 67C9:00 67CA:00 67CB:00 67CC:00 67CD:00 67CE:00 67CF:00 67D0:00 67D1:00 "
             "67D2:00 67D3:00 67D4:00 67D5:00 67D6:00 67D7:00 67D8:00 67D9:00 67DA:00 67DB:00 "
             "67DC:00 67DD:00 67DE:00 67DF:00 67E0:00 67E1:00 67E2:00 67E3:00 67E4:00 67E5:00 "
             "67E6:00 67E7:00 67E8:00 67E9:00 67EA:00 67EB:00 67EC:00 67ED:00 67EE:00 67EF:00 "
             "67F0:00 67F1:00 67F2:00 67F3:00 67F4:00 67F5:00 67F6:00 67F7:00 67F8:00 67F9:00 "
             "67FA:00 67FB:00 67FC:00 67FD:00 67FE:00 67FF:00 6AF4:00 6B04:00 6B14:00 6B24:00 "
             "6B34:00 6B44:00"},
        {"down, screen row $83", 3, 0x00, 0x8F, 0x0C, 0, 0x90, 0, false, false, false, "0027:01 0028:5B 030D:90"},
        {"up, screen row $15 (wrapped): scrolls", 8, 0x80, 0x05, 0xF0, 0, 0x04, 0, true, false, false,
             "001B:01 0027:01 0028:5B 0033:01 0034:A0 003A:60 005A:F0 0068:FF 00FC:EF 030D:04 "
             "0320:00 0700:FF 0706:FF 070C:FF 0712:FF 0718:FF 071E:FF 0728:FF 0730:FF 0738:FF "
             "0740:FF 0748:FF 0750:FF 07A2:A0 63C0:00 63C1:00 63C2:00 63C3:00 63C4:00 63C5:00 "
             "63C6:00 63C7:00 63C8:00 63C9:00 63CA:00 63CB:00 63CC:00 63CD:00 63CE:00 63CF:00 "
             "63D0:00 63D1:00 63D2:00 63D3:00 63D4:00 63D5:00 63D6:00 63D7:00 63D8:00 63D9:00 "
             "63DA:00 63DB:00 63DC:00 63DD:00 63DE:00 63DF:00 63E0:00 63E1:00 63E2:00 63E3:00 "
             "63E4:00 63E5:00 63E6:00 63E7:00 63E8:00 63E9:00 63EA:00 63EB:00 63EC:00 63ED:00 "
             "63EE:00 63EF:00 63F0:00 63F1:00 63F2:00 63F3:00 63F4:00 63F5:00 63F6:00 63F7:00 "
             "63F8:00 63F9:00 63FA:00 63FB:00 63FC:00 63FD:00 63FE:00 63FF:00"},
        {"up, screen row $63: scrolls", 8, 0x80, 0x64, 0x01, 0, 0x63, 0, true, false, false,
             "001B:01 0027:01 0028:5B 0033:01 0034:A0 003A:60 005A:F0 0068:FF 00FC:00 030D:63 "
             "0320:00 0700:FF 0706:FF 070C:FF 0712:FF 0718:FF 071E:FF 0728:FF 0730:FF 0738:FF "
             "0740:FF 0748:FF 0750:FF 07A9:FB 07BF:01 07CB:01 07CC:5B 07D7:01 07D8:A0 07DE:60 "
             "63C0:00 63C1:00 63C2:00 63C3:00 63C4:00 63C5:00 63C6:00 63C7:00 63C8:00 63C9:00 "
             "63CA:00 63CB:00 63CC:00 63CD:00 63CE:00 63CF:00 63D0:00 63D1:00 63D2:00 63D3:00 "
             "63D4:00 63D5:00 63D6:00 63D7:00 63D8:00 63D9:00 63DA:00 63DB:00 63DC:00 63DD:00 "
             "63DE:00 63DF:00 63E0:00 63E1:00 63E2:00 63E3:00 63E4:00 63E5:00 63E6:00 63E7:00 "
             "63E8:00 63E9:00 63EA:00 63EB:00 63EC:00 63ED:00 63EE:00 63EF:00 63F0:00 63F1:00 "
             "63F2:00 63F3:00 63F4:00 63F5:00 63F6:00 63F7:00 63F8:00 63F9:00 63FA:00 63FB:00 "
             "63FC:00 63FD:00 63FE:00 63FF:00"},
        {"up, screen row $64", 8, 0x80, 0x65, 0x01, 0, 0x64, 0, false, false, false, "0027:01 0028:5B 030D:64"},
        {"lift status 5: drawn every frame", 5, 0x00, 0x50, 0x00, 0, 0x50, 0, false, true, true,
             "0027:01 0028:5B 005B:24 0220:4F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
             "0304:01 0306:01 0308:00 030B:01"},
        {"lift status 7", 7, 0x00, 0x50, 0x00, 0, 0x50, 0, false, true, true,
             "0027:01 0028:5B 005B:24 0220:4F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
             "0304:01 0306:01 0308:00 030B:01"},
        {"lift status 2, even frame", 2, 0x00, 0x50, 0x00, 0, 0x50, 0, false, false, true, "0027:01 0028:5B 0308:00"},
        {"lift status 2, odd frame", 2, 0x00, 0x50, 0x00, 1, 0x50, 0, false, true, true,
             "0027:01 0028:5B 005B:24 0220:4F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
             "0304:01 0306:01 0308:00 030B:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        // With bit 1 clear the images lie above each other, so a row that leaves one image
        // continues on the other name table.
        mem(game::ScrollDirection) = 0;
        mem(pf::Status) = 9;
        mem(0x0320) = c.lift_status;
        mem(0x032F) = c.lift_param;
        mem(0x030C) = 0;
        mem(0x030D) = c.row;
        // A speed of 3 tells two things apart: lift statuses 2, 5 and 7 must clear it, and under 3
        // and 8 the row must still move by one, not by three.
        mem(pf::SpeedRow) = 0x03;
        mem(game::ScrollY) = c.scroll_y;
        mem(game::FrameCounter) = c.frame_counter;
        mem(pf::FrameDelay) = 0;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(mem(0x030D), c.row_after);
        EXPECT_EQ(mem(0x030C), c.name_table_after);
        // The picture follows the lift by one row, $A0 to $9F or $10 to $11. Here it only counts
        // whether it moved; the new value is part of the changes string.
        EXPECT_EQ(mem(game::ScrollY) != c.scroll_y, c.scrolls);
        // Drawn: one entry, unless the row left the screen ("up from row 0").
        const bool shown = c.drawn && c.row_after != 0xEF;
        EXPECT_EQ(sprites_drawn(), shown ? 1 : 0);
        // A frame without drawing leaves the delay at 0, so the animation waits as well.
        EXPECT_EQ(mem(pf::FrameDelay), c.drawn ? 1 : 0);  // stepped with delay 1 when drawn
        EXPECT_EQ(mem(pf::SpeedRow), c.speed_cleared ? 0 : 3);
        EXPECT_EQ(mem(pf::Status), 9);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // Status 8 counts down through 0 to $FF; status 7 animates with delay 1.
    load_actions();
    mem(pf::Status) = 8;
    // Starting at 0 tests the wrap itself: one count down gives $FF, and the update does not leave
    // status 8 at that point.
    mem(pf::FrameDelay) = 0;
    const testsupport::RamSnapshot waiting;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::FrameDelay), 0xFF);
    EXPECT_EQ(changes(waiting), "0027:01 0028:5B 0304:FF");  // nothing drawn
    load_actions();
    mem(pf::Status) = 7;
    // Delay 0 again, but here the animation steps at once and loads delay 1, and the player is
    // drawn.
    mem(pf::FrameDelay) = 0;
    const testsupport::RamSnapshot dying;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::FrameDelay), 1);
    EXPECT_EQ(changes(dying),
         "0027:01 0028:5B 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
         "0304:01 0306:01 030B:01");
}

}  // namespace

namespace {

using namespace actionstest;
namespace pf = player;

// The area door code: a passage request once the edge tests met a
// passage tile.
void door_code() {
    // The push pairs with name_pop(), and rts() with the call made by jsr_dispatch(); WholePassage
    // checks at its end that both stacks are level.
    name_push("test_8B13");
    // The loop calls this in every frame, and the request test keeps a passage that is under way
    // from being started again.
    if (mem(game::ScrollRequest) == 0 && mem(game::PassageState) != 0) {
        // Bit 7 marks the walk out. The low bits, 1 for right and 2 for left, remain when it ends
        // and are the request during the screen change.
        mem(game::ScrollRequest) = mem(game::HorizontalMoveDirection) == game::HorizontalMoveRight ? 0x81 : 0x82;
        // $12 is 18 counts; the last one ends the walk out without a step, which makes 17 steps.
        mem(game::PassageCounter) = 0x12;
        // State 1 and status 1 pack into $11. The status has to be saved before the next line
        // overwrites it with 5, or the passage would restore 5 and not come to an end.
        mem(game::PassageState) = static_cast<uint8_t>(mem(game::PassageState) << 4 | mem(pf::Status));
        mem(pf::Status) = 5;
    }
    rts();
    name_pop();
}

// A whole passage to the right and its mirror: the door code starts it, the scroll
// request runs twice per play frame, then the player update. 17 column
// steps, the screen change, 32 steps, the old status back on the other
// name table.
TEST_F(Statuses, WholePassage) {
    for (int left = 0; left < 2; ++left) {
        SCOPED_TRACE(left);
        load_actions();
        // The loop reaches door_code() through address $8B13, so the entry must be in place before
        // the first frame.
        testsupport::use_dispatch_entries(testsupport::program_rows_with(
            {{0x95C0, 1, area_hook, "test_hook"}, {0x95AB, 1, area_hook, "test_hook"},
             {0x95BD, 1, area_hook, "test_hook"}, {0x8B13, 1, door_code, "test_8B13"}}));
        // Bit 1 puts the images side by side, so that walking over the left or right edge leads to
        // the other name table.
        mem(game::ScrollDirection) = 0x02;
        mem(game::ScrollX) = 0x00;
        mem(game::PpuCtrlShadow) = 0x00;
        mem(pf::Status) = 1;
        mem(0x030C) = 0;
        mem(0x030D) = 0x80;
        // Close enough to the edge for the walk out to cross it: 17 steps lead from $F8 to $09 on
        // the right and from $08 to $F7 on the left.
        mem(0x030E) = left ? 0x08 : 0xF8;
        mem(game::HorizontalMoveDirection) = left ? 1 : game::HorizontalMoveRight;
        mem(game::PassageState) = 1;  // the edge tests met tile $A0
        int steps_out = 0, steps_in = 0, frames = 0;
        bool changed = false;
        // The cap turns a passage that does not end into a failed status check instead of an
        // endless loop.
        while (frames < 400) {
            ++frames;
            ASSERT_FALSE(call(func_E1F1));
            ASSERT_FALSE(call(func_E1F1));
            ASSERT_FALSE(jsr_dispatch(CALL_SITE, 0x8B13));
            // Read after the scroll and the door code, so that the difference below is the step of
            // the player update alone.
            const uint8_t before = mem(0x030E);
            // Must be read before the update: the last step of the walk in also clears the
            // request, and read afterwards that step would count as one of the walk out.
            const bool walking_in = mem(game::ScrollRequest) == 5;
            ASSERT_FALSE(call(func_CC0D));
            if (mem(0x030E) != before) {
                // The cast keeps the difference in eight bits, so the step from $FF to $00 still
                // counts as 1 and the one from $00 to $FF as $FF.
                EXPECT_EQ(static_cast<uint8_t>(mem(0x030E) - before), left ? 0xFF : 1);
                (walking_in ? steps_in : steps_out) += 1;
            }
            // Seen between the two walks: once bit 7 is dropped, $81 leaves 1 and $82 leaves 2,
            // which is 1 + left.
            if (!walking_in && steps_out && mem(game::ScrollRequest) == 1 + left) changed = true;
            // Does not end the loop in its first frame, because the door code has already set
            // status 5 before the update runs.
            if (mem(pf::Status) != 5) break;
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(steps_out, 17);
        EXPECT_EQ(steps_in, 32);
        EXPECT_EQ(mem(pf::Status), 1);
        EXPECT_EQ(mem(game::PassageState), 0);
        EXPECT_EQ(mem(game::ScrollRequest), 0);
        // The mirrored passage ends on 1 too, since name table 0 has the same neighbour at both
        // edges.
        EXPECT_EQ(mem(0x030C), 1);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
