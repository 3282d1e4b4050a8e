// The lift: the start of a ride, the scroll-axis switch, the row moves of
// 240 frames, the one-frame statuses, the end of play, the release, the
// drawing on odd frames, the status without a handler and the music request.
#include <map>
#include <string>

#include "tests/game/objects/objects_fixture.h"

namespace test_lift {
namespace {

using namespace objtest;

constexpr uint16_t STATUS = 0x0320;
constexpr uint16_t ROW = 0x032D;
constexpr uint16_t NT = 0x032C;
constexpr uint16_t CODE = 0x032F;

void boot_lift(uint8_t status, uint8_t code) {
    boot(testsupport::InesBuilder{});
    mem(STATUS) = status;
    mem(CODE) = code;
    mem(ROW) = 0x83;
    mem(0x032E) = 0x80;
    mem(0x0323) = 0xF7;  // not drawn: the tests look at the steps
    mem(game::FrameCounter) = 1;
}

testsupport::RamSnapshot before;  // taken by frame() before the lift's step

bool frame() {
    before.retake();
    return call(func_D7B3);
}

// What a frame must change: `bytes` and, in every frame, ObjectSlot and the
// jump-table call's copies of X (the lift's slot) and of Y (as the frame
// entered it, unless `bytes` says otherwise).
std::map<uint16_t, uint8_t> frame_changes(std::map<uint16_t, uint8_t> bytes) {
    bytes[game::ObjectSlot] = 0x20;
    bytes[0x0027] = 0x20;
    bytes.try_emplace(0x0028, 0x0D);
    return before.differing(bytes);
}

// The changes of a frame that draws the lift, less the drawing's own bytes
// (OAM, OamIndex, its work bytes $00-$11): the drawing tests read those.
std::map<uint16_t, uint8_t> changes_besides_drawing() {
    std::map<uint16_t, uint8_t> c = before.changes();
    std::erase_if(c, [](const auto& e) { return e.first <= 0x11 || e.first == game::OamIndex || (e.first >> 8) == 2; });
    return c;
}

using Lift = ObjectsTest;

TEST_F(Lift, RideStart) {
    struct Case {
        const char* what;
        uint8_t on_lift, pad, code;
        bool starts;
    } cases[] = {
        {"not on the lift", 0, 0x04, 0x02, false},
        {"down on a downward lift", 1, 0x04, 0x02, true},
        {"up on a downward lift", 1, 0x08, 0x02, false},
        {"up on an upward lift", 1, 0x08 | 0x80, 0x84, true},
        {"down on an upward lift", 1, 0x04, 0x84, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_lift(1, c.code);
        mem(0x0307) = c.on_lift;
        mem(game::PadHeld) = c.pad;
        mem(0x0328) = 0x55, mem(0x0304) = 0x55;
        ASSERT_FALSE(frame());
        // The ride: status 2, the player rides (status 9, frame delay and
        // lift speed 0, animation 4 started, placed at $70, $80).
        const std::map<uint16_t, uint8_t> ride = {{STATUS, 2},    {0x0300, 9},    {0x0304, 0},    {0x0328, 0},
                                                  {0x0305, 4},    {0x0306, 4},    {0x030D, 0x70}, {0x030E, 0x80}};
        EXPECT_EQ(before.changes(), frame_changes(c.starts ? ride : std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Lift, AxisSwitchAtScrollStart) {
    boot_lift(2, 0x02);
    mem(game::ScrollDirection) = 3;
    mem(0x00FA) = 0x01;
    ASSERT_FALSE(frame());
    EXPECT_EQ(before.changes(), frame_changes({{STATUS, 3}, {game::ScrollDirection, 1}, {0x00FA, 0x09}}));
}

// Status 2 while ScrollX is not 0: the player is kept at column $80 and the
// view scrolls one step toward the lift's column ($80), left while the lift
// is right of ScrollX, right once past it, without the axis switch of
// ScrollX 0. The scroll step builds the new column (the scroll tests read
// what it writes); here its direction shows in ScrollX.
TEST_F(Lift, ColumnScrollTowardTheLift) {
    struct Case {
        const char* what;
        uint8_t scroll_x, scroll_x_after;
    } cases[] = {
        {"lift right of ScrollX: one column left", 0x40, 0x3F},
        {"lift left of ScrollX: one column right", 0xC1, 0xC2},
        {"lift at ScrollX: one column left", 0x80, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_lift(2, 0x02);
        mem(game::ScrollX) = c.scroll_x;
        mem(game::ScrollDirection) = 3;
        mem(0x00FA) = 0x01;
        mem(0x030E) = 0x37;
        ASSERT_FALSE(frame());
        EXPECT_EQ(mem(game::ScrollX), c.scroll_x_after);
        EXPECT_EQ(mem(0x030E), 0x80);
        EXPECT_EQ(mem(0x00FA), 0x01);
        EXPECT_NE(mem(STATUS), 3);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The dispatch entries inside the status steps, each run from its own
// instruction with the registers it is entered with (X the lift's slot).
TEST_F(Lift, EntriesInsideTheStatusSteps) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, y;
        std::map<uint16_t, uint8_t> want;  // besides the drawing
    } cases[] = {
        {"$D821: the draw step alone, even frame", func_D821, 0x5A, 0x0B, {}},
        {"$D84C: Y is the row to step down from", func_D84C, 0x5A, 0x90, {{ROW, 0x8F}}},
        {"$D84C: down to the rest row", func_D84C, 0x5A, 0x84, {{ROW, 0x83}, {STATUS, 5}}},
        {"$D879: without the player's animation start", func_D879, 0x5A, 0x0B,
         {{0x0306, 0x41}, {0x0325, 0x5D}, {0x0326, 0x50}, {STATUS, 5}, {0x002A, 0x40}}},
        {"$D885: A for +6 of the slot", func_D885, 0x5A, 0x0B, {{0x0326, 0x5A}, {STATUS, 5}, {0x002A, 0x40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_lift(4, 0x02);
        mem(game::FrameCounter) = 0;
        cpu.x = 0x20, cpu.a = c.a, cpu.y = c.y;
        before.retake();
        ASSERT_FALSE(call(c.fn));
        EXPECT_EQ(before.changes(), before.differing(c.want));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // $D8AD: the lift's animation stepped with delay A = 1 and drawn,
    // whatever the status.
    boot_lift(2, 0x02);
    mem(0x0323) = 0x00;
    mem(0x032B) = 0x77;
    mem(game::ObjectSlot) = 0x20;  // as the status walk leaves it
    cpu.x = 0x20, cpu.a = 0x5A, cpu.y = 0x0B;
    before.retake();
    ASSERT_FALSE(call(func_D8AD));
    EXPECT_EQ(changes_besides_drawing(), before.differing({{0x0324, 0x01}, {0x0326, 0x01}, {0x032B, 0x01}}));
    EXPECT_EQ(mem(STATUS), 2);
}

// 240 frames a move, back at $83 on the other name table, one toggle.
TEST_F(Lift, RowMoves) {
    for (uint8_t code : {0x02, 0x84}) {
        for (uint8_t status : {3, 8}) {
            SCOPED_TRACE(int(code) * 16 + status);
            boot_lift(status, code);
            int frames = 0;
            bool seen_f0 = false;
            while (mem(STATUS) == status && frames < 300) {
                ASSERT_FALSE(frame());
                seen_f0 |= mem(ROW) == 0xF0;
                ++frames;
                if (frames == 1) {
                    EXPECT_EQ(before.changes(), frame_changes({{ROW, code & 0x80 ? 0x82 : 0x84}}));
                }
            }
            // The last frame: back at the row it started from, on the other
            // name table, the next status (and, riding up, the jump-table
            // call's copy of Y).
            std::map<uint16_t, uint8_t> last = {{ROW, 0x83}, {NT, 1}, {STATUS, status + 1}};
            if (code & 0x80) last[0x0028] = 0x84;
            EXPECT_EQ(before.changes(), before.differing(last));
            EXPECT_EQ(frames, 240);
            EXPECT_EQ(mem(ROW), 0x83);
            EXPECT_EQ(mem(NT), 1);
            EXPECT_FALSE(seen_f0);
            EXPECT_EQ(mem(STATUS), status + 1);
        }
    }
}

TEST_F(Lift, OneFrameSteps) {
    boot_lift(0, 0x02);  // no lift: the slot walk's bytes only, not drawn
    mem(0x0323) = 0x00;
    ASSERT_FALSE(frame());
    EXPECT_EQ(before.changes(), frame_changes({}));

    boot_lift(4, 0x02);
    ASSERT_FALSE(frame());
    EXPECT_EQ(before.changes(), frame_changes({{STATUS, 5}, {0x0305, 0x4E}, {0x0306, 0x41}, {0x0325, 0x5D},
                                               {0x0326, 0x50}, {0x002A, 0x40}}));

    mem(0x0324) = 0;
    ASSERT_FALSE(frame());  // 5: the animation steps with delay 1, the lift is drawn
    EXPECT_EQ(changes_besides_drawing(),
              before.differing({{STATUS, 6}, {0x0324, 1}, {0x0326, 0x51}, {0x0323, 0x00}, {0x032B, 0x01}}));

    boot_lift(7, 0x02);
    ASSERT_FALSE(frame());
    EXPECT_EQ(changes_besides_drawing(), frame_changes({{STATUS, 8}, {0x0323, 0x23}, {0x0305, 4}, {0x0306, 4},
                                                        {0x032B, 0x01}}));
}

// Statuses 4 and 9 scroll one line a frame in the ride's direction while
// ScrollY is not 0, and go on once it is.
TEST_F(Lift, ScrollsOneLineAFrameTowardScrollYZero) {
    struct Case {
        const char* what;
        uint8_t status, code, direction, scroll_y;
        uint8_t name_table;  // not the one the scroll builds into, which is cleaned up
        uint8_t scroll_after[2];
        uint8_t status_after;
    } cases[] = {
        {"status 4, upward", 4, 0x84, 0, 0x02, 1, {0x01, 0x00}, 5},
        {"status 9, downward", 9, 0x02, 1, 0xEE, 0, {0xEF, 0x00}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_lift(c.status, c.code);
        mem(NT) = c.name_table;
        mem(0x0300) = 9;
        mem(game::ScrollDirection) = c.direction;
        mem(game::ScrollY) = c.scroll_y;
        for (uint8_t scroll : c.scroll_after) {
            ASSERT_FALSE(frame());
            EXPECT_EQ(mem(game::ScrollY), scroll);
            EXPECT_EQ(mem(STATUS), c.status);
        }
        ASSERT_FALSE(frame());
        EXPECT_EQ(mem(STATUS), c.status_after);
        EXPECT_EQ(mem(game::ScrollY), 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Lift, EndOfPlay) {
    boot_lift(6, 0x8F);
    mem(0x6883) = 2;
    mem(0x0033) = 0x44;
    ASSERT_FALSE(frame());
    EXPECT_EQ(before.changes(), frame_changes({{game::GameState, 7}, {0x6883, 3}, {0x0033, 0},
                                               {game::BankRequest, 1}, {game::TitleState, 0x1D}}));
    EXPECT_EQ(cpu.s, 0xFD);
}

// The release flips the ride code; only after an upward ride (new code with
// bit 7 clear) does the scroll axis turn back.
TEST_F(Lift, Release) {
    struct Case {
        uint8_t code, new_code;
        bool axis_back;
    } cases[] = {{0x02, 0x82, false}, {0x84, 0x04, true}, {0x81, 0x01, true}, {0x80, 0x00, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        boot_lift(9, c.code);
        mem(0x0300) = 9;
        mem(game::ScrollDirection) = 1;
        mem(0x00FA) = 0x08;
        ASSERT_FALSE(frame());
        // Status 1, the new code, the player standing (status 0, animation
        // 7) and the sound request $08.
        std::map<uint16_t, uint8_t> expected = {{STATUS, 1},      {CODE, c.new_code}, {0x0300, 0},
                                                {0x0305, 0x07},   {0x0306, 0x07},     {0x0680, 0x08}};
        if (c.axis_back) expected.insert({{game::ScrollDirection, 2}, {0x00FA, 0x00}});
        EXPECT_EQ(before.changes(), frame_changes(expected));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Lift, DrawnOnOddFramesOnly) {
    for (uint8_t counter : {0, 1}) {
        boot_lift(1, 0x02);
        mem(0x0323) = 0x00;
        mem(0x032B) = 0x77;
        mem(game::FrameCounter) = counter;
        ASSERT_FALSE(frame());
        EXPECT_EQ(mem(0x032B) != 0x77, counter == 1);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Lift, StatusWithoutHandler) {
    boot_lift(10, 0x02);
    ::testsupport::capture_stdout();
    ::testsupport::capture_stderr();
    const bool failed = frame();
    ::testsupport::captured_stdout();
    ::testsupport::captured_stderr();
    EXPECT_TRUE(failed);  // the miss passes up to the caller, as every inline miss does
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    EXPECT_EQ(mem(STATUS), 10);
    EXPECT_EQ(mem(ROW), 0x83);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Lift, MusicRequest) {
    struct Case {
        const char* what;
        uint8_t status, code, special, before;
        uint8_t request, special_after;
    } cases[] = {
        {"special room announced", 0, 0, 0x80, 0x01, 0x01 | 0x06, 0x80},
        {"special room entered", 0, 0, 0x01, 0x00, 0x20, 0x81},
        {"no special room", 1, 0x84, 0x00, 0x00, 0x06, 0x00},
        {"upward lift switching", 6, 0x84, 0x00, 0x00, 0x20, 0x81},
        {"downward lift switching", 6, 0x02, 0x00, 0x00, 0x06, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::InesBuilder img;
        img.put(AREA_BANK, 0x95CD, {0x06});
        boot(img);
        mem(STATUS) = c.status, mem(CODE) = c.code;
        mem(game::SpecialRoomState) = c.special;
        mem(0x0685) = c.before;
        const testsupport::RamSnapshot snapshot;
        ASSERT_FALSE(call(func_D92C));
        EXPECT_EQ(snapshot.changes(),
                  snapshot.differing({{0x0685, c.request}, {game::SpecialRoomState, c.special_after}}));
    }
}

}  // namespace
}  // namespace test_lift

#include <climits>
#include <unistd.h>

#include "host/host.h"
#include "runtime/ppu.h"

namespace test_lift {
namespace {

using namespace objtest;

void sound_entry() {
    ROUTINE();
    return rts();
}

// The area switch of status 6 waits for two NMIs (NMIs on, headless frames,
// a hang cap) and sets up the second screen; bank 7's copy of its tail at
// $9900 waits for one and sets up the same.
TEST_F(Lift, AreaSwitchWaitsForTwoNmis) {
    struct Case {
        const char* what;
        RoutineFn run;
        uint64_t nmis;
        uint8_t area, area_string;
    } cases[] = {
        {"status 6", func_D7B3, 2, 0x12, 5},
        {"bank 7 at $9900", func_9900_b7, 1, 0x00, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::cpu_alarm(20);
        boot_lift(6, 0x02);
        std::vector<DispatchEntry> rows;
        for (int8_t bank = 0; bank <= 5; ++bank) rows.push_back({0xB3E4, bank, sound_entry, "sound_entry"});
        rows.push_back({0x95AB, 0, sound_entry, "room_start"});  // the area's room-start hook
        testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
        smoke_state.frames = INT_MAX;
        mem(game::PpuCtrlShadow) = 0x80;
        bus_write(0x2000, 0x80);
        mem(game::GameState) = 3;
        mem(game::AreaNumber) = 0x00;
        mem(game::ObjectSlot) = 0x00;
        mem(0x0076) = 2;
        const uint64_t frames = frame_timing.callback_count;
        ::testsupport::capture_stdout();
        const bool failed = call(c.run);
        ::testsupport::captured_stdout();
        testsupport::cpu_alarm(0);
        EXPECT_FALSE(failed);
        EXPECT_EQ(frame_timing.callback_count, frames + c.nmis);
        EXPECT_EQ(mem(game::AreaNumber), c.area);
        EXPECT_EQ(mem(0x0076), c.area_string);
        EXPECT_EQ(mem(game::ObjectSlot), 0x20);
        EXPECT_EQ(mem(STATUS), 7);
        EXPECT_EQ(mem(0x0305), 0x6B);
        EXPECT_EQ(mem(0x0306), 0x5F);
        EXPECT_EQ(mem(0x0325), 0x7A);
        EXPECT_EQ(mem(0x0326), 0x6E);
        EXPECT_EQ(mem(0x002A), 0x40);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
}  // namespace test_lift
