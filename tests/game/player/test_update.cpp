// The player update: the status dispatch with PlayerUpdateFlag raised only
// during the handler, the inline miss of a status without a case, the frame
// tail's order and attribute byte, the standing status and the running
// status as tables of frames, the aim switch that ends the frame itself,
// and the step sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/player/player_fixture.h"

namespace {

using namespace playertest;
namespace pf = player;

// The class adds nothing to PlayerTest; it only gives the suite its name. Most of its tests
// prepare the player record and the pad bytes, run one whole frame through func_CC0D and compare
// memory afterwards. The frame tail test enters further in, at func_CD6D and func_CD6B.
class Update : public PlayerTest {};

// Statuses 0-9 reach their handlers with ObjectSlot 0 and the flag 1;
// $80-$FF run the standing code; the flag is 0 afterwards. Each handler's
// frame shows in every byte it changes: the animation step's delay ($0304)
// and frame, the drawing's OAM entry ($0220-) or none (waiting, or riding
// on an even frame), the slot ($4B) and the flag ($55, back to 0).
TEST_F(Update, StatusDispatch) {
    // A changes string lists address:value pairs in hex by rising address, with the value the byte
    // has after the call. The whole string is compared, so one unexpected byte fails the row as
    // surely as a wrong value. It is a difference between two states: a byte written with the
    // value it already had, or changed and put back within the frame, is not listed.
    const struct {
        uint8_t status;
        const char* changes;
    } cases[] = {
        {0,
             "0027:24 0028:04 004B:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:01 0304:04 0306:01 030B:01 0310:18 0312:18"},
        {1,
             "0027:01 0028:5B 004B:00 0051:80 0052:80 0053:FF 005B:24 0220:7F 0221:01 0222:20 "
             "0223:80 0301:10 0302:08 0303:01 0304:03 0306:01 030B:01 0310:1A 0311:30 0312:1A "
             "0313:30 0314:1A 0315:30 0316:18"},
        {2,
             "0027:01 0028:5B 004B:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:01 0304:03 0306:01 030B:01 0310:18 0312:18"},
        {3,
             "0027:01 0028:5B 004B:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:01 0304:02 0306:01 030B:01 0310:18 0312:18"},
        {4,
             "0027:24 0028:04 004B:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0300:00 0301:10 0302:08 0303:01 0305:07 0306:07 030B:01 0310:18 0312:18 0680:08"},
        {5,
             "0027:01 0028:5B 004B:00 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 030B:01"},
        {6,
             "0027:01 0028:5B 004B:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:01 0304:03 0306:01 030B:01 0310:18 0312:18"},
        {7,
             "0027:01 0028:5B 004B:00 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 "
             "0303:01 0304:01 0306:01 030B:01"},
        {8, "0027:01 0028:5B 004B:00 0304:0F"},
        {9, "0027:01 0028:5B 004B:00"},
        {0x80,
             "004B:00 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 0304:04 "
             "0306:01 030B:01"},
        {0xFF,
             "004B:00 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 0304:04 "
             "0306:01 030B:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        load_machine();
        mem(pf::Status) = c.status;
        // An acceleration of $18 puts the jump statuses in the air. With 0 here, status 2 would
        // land within the frame and its row would also list 0300:00, as the landing test below
        // expects.
        mem(pf::Acceleration) = c.status == 1 ? 0x00 : 0x18;  // running: on the ground
        mem(pf::AnimStart) = RUN_ANIMATION[0];
        // A slot other than 0 is stored on purpose, so that the dispatcher's clearing shows as
        // 004B:00 in each row. Starting from 0, the write would leave no trace in the string.
        mem(game::ObjectSlot) = 0x50;
        // Without a held direction, status 1 stops and changes to 0 in the same frame, so its row
        // would test the stop and not the running handler.
        cpu.ram[game::PadHeld] = c.status == 1 ? 0x01 : 0x00;  // running keeps its direction
        // A run-out delay for the handlers that draw; a running one for the
        // waiting and riding statuses, which only count it down.
        mem(pf::FrameDelay) = c.status == 8 || c.status == 9 ? 0x10 : 0x00;
        // The snapshot has to come after the last set-up write and right before the call. Taken
        // earlier, it would report the test's own writes to the record and the pad as changes made
        // by the frame.
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        // The 6502 pushes two bytes for a return address, so a handler that leaves one behind or
        // drops one too many ends with S away from $FD. The name stack is checked beside it,
        // because it is kept apart from the emulated stack and can go wrong on its own.
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Update, StatusWithoutACaseIsAnInlineMiss) {
    // The directory is set up before the call because the trace written during the call is read
    // back from it at the end of the test.
    testsupport::TempDir dir;
    mem(pf::Status) = 12;
    testsupport::capture_stdout();
    // A true result means that the call did not finish normally, the opposite of the ASSERT_FALSE
    // in the other tests. Code that calls func_CC0D has to look at this result, or it would go on
    // after a dispatch that ran no handler.
    EXPECT_TRUE(call(func_CC0D));  // the failure passes up to the caller
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("INLINE MISS @$CC1F A=12 (0x0C)"), std::string::npos) << out;
    // The flag is raised before the dispatch and lowered only after a handler returns. The miss
    // leaves in between, so the 1 stays, where the rows of StatusDispatch end with 0.
    EXPECT_EQ(mem(game::PlayerUpdateFlag), 1);
    // No sprite is drawn, since the miss leaves before a frame tail is reached.
    EXPECT_EQ(sprites_drawn(), 0);
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_NE(bail.find(",$CC14,"), std::string::npos) << bail;
}

// The frame tail: animation step with the delay, movement, drawing; the
// attribute byte at the draw (in the comments), as the OAM entry of the
// frame record shows it.
TEST_F(Update, FrameTailOrderAndAttributes) {
    // In the rows, bit 4 of the byte named in the trailing comment goes with a mirrored sprite:
    // $10 and $B1 give OAM attributes with $40 set and an X of $78, while $A3 and $A1 give none
    // and an X of $80. The low two bits, the palette in OAM, pass through: $A3 ends as $23 and $A1
    // as $21.
    const struct {
        const char* what;
        bool special;
        uint8_t facing, frame_counter, hit_flag, attributes;
        const char* changes;
    } cases[] = {
        {"facing left", false, 1, 6, 0, 0x60,
             "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 0302:08 0303:2E "
             "0304:02 0306:10 030A:00 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},               // $10
        {"special state", true, 0, 6, 0, 0x23,
             "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:23 0223:80 0301:10 0302:08 0303:2E "
             "0304:02 0306:10 030A:00 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},              // $A3
        {"special state, odd pair", true, 1, 2, 0, 0x71,
             "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:71 0223:78 0301:10 0302:08 0303:2E "
             "0304:02 0306:10 030A:00 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},    // $B1
        {"special hit", true, 0, 6, 1, 0x21,
             "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:21 0223:80 0301:10 0302:08 0303:2E "
             "0304:02 0306:10 030A:00 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},                // $A1
        {"special hit, facing left", false, 1, 6, 1, 0x71,
             "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:71 0223:78 0301:10 0302:08 0303:2E "
             "0304:02 0306:10 030A:00 030B:01 0310:1A 0312:1A 0314:1A 0316:18"},  // $B1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        // The special state needs Status 1 here, beside the ItemBits value that all rows share.
        // The hit flag does not depend on it: the last row has Status 0 and still gets palette 1,
        // giving $71 where the first row has $60. With Status 1, facing 0 and FrameCounter 6, the
        // flag turns palette 3 into 1.
        mem(pf::Status) = c.special ? 1 : 0;
        mem(game::ItemBits) = 0x08;
        mem(pf::AnimStart) = 0x0E;
        // The index is one past the start, so that the animation step can be followed: it shows
        // the frame for $0F, stores $2E in 0303 and moves the index on to $10, which is the
        // 0306:10 in each row.
        mem(pf::AnimIndex) = 0x0F;
        // A contact bit is set beforehand because the tail has to clear it: 030A:00 can be listed
        // only if the byte was not 0 at the snapshot.
        mem(pf::ContactBits) = 0x04;
        mem(game::PlayerFacing) = c.facing;
        mem(game::FrameCounter) = c.frame_counter;
        mem(game::SpecialHitFlag) = c.hit_flag;
        mem(pf::FrameDelay) = 0;
        // func_CD6D takes the new frame delay from A. FrameDelay has run out, so the step reloads
        // it and the rows list 0304:02.
        cpu.a = 2;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CD6D));
        EXPECT_EQ(first_sprite_attributes(), c.attributes);
        EXPECT_EQ(changes(before), c.changes);  // delay 2; the contact bits cleared
        EXPECT_EQ(cpu.s, 0xFD);
    }
    load_machine();
    mem(pf::FrameDelay) = 0;
    // func_CD6B brings its own delay of 3 and then runs the same tail. The 9 in A is there to be
    // ignored: if the function used A, the string would hold 0304:09 and not 0304:03.
    cpu.a = 9;
    const testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_CD6B));
    EXPECT_EQ(changes(before),
         "0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 "
         "0304:03 0306:01 030B:01 0310:1A 0312:1A 0314:1A 0316:18");  // delay 3
}

// One frame of a status from a held and a newly pressed pad, with every
// byte it changes: the record ($0300-), the facing ($4D), the step sound
// timer ($53), the drawing's OAM entry ($0220-$0223), the frame's scroll
// and the jump's sound request ($0681). The pad read puts a new press in
// the repeat byte too, and a held button alone when it repeats.
struct Frame {
    // Used as the SCOPED_TRACE text, so a failing row is reported by its situation and not by an
    // index.
    const char* what;
    // The pad bytes use the bits $01 Right, $02 Left, $04 Down, $08 Up, $40 B and $80 A. A fresh
    // press normally stands in both held and pressed, as in the jump rows with $81 and $80. Facing
    // is 0 for right and 1 for left, and left gives the mirrored sprite ($40 in 0222).
    uint8_t status, held, pressed, facing, anim_start;
    const char* changes;
    // This field comes last and has a default so that the many rows without a repeating button can
    // leave it out. A new field placed before it would shift the values of the rows that do give
    // it.
    uint8_t repeat = 0;
};

// Runs each row as one separate frame on a newly loaded machine. The acceleration applies to the
// whole list and decides the branch: 0 means standing on the ground and $18 means in the air, so
// ground and air rows need separate calls. The items, missiles and jump sound are also shared by
// the list and default to 0.
void run_frames(const std::vector<Frame>& frames, uint8_t acceleration, uint8_t items = 0, uint8_t missiles = 0,
                uint8_t jump_sound = 0) {
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        load_machine();
        mem(pf::Status) = f.status;
        mem(pf::Acceleration) = acceleration;
        mem(pf::AnimStart) = f.anim_start;
        // The drive starts at a value that differs from the $30, $D0 and 0 the handlers store, so
        // a store shows up as 0315. Where the drive is kept it can be seen working: standing with
        // nothing held adds $11 to the speed fraction (0313:11) and that to the position fraction
        // (0311:11).
        mem(pf::Drive) = 0x11;
        mem(game::PlayerFacing) = f.facing;
        // From 5, three outcomes can be told apart: 0053:04 is a grounded running frame counting
        // down, 0053:09 is the running set-up reloading the timer, and no 0053 means that the
        // timer was not touched.
        mem(game::StepSoundTimer) = 5;
        mem(game::ItemBits) = items;
        mem(game::MissileCount) = missiles;
        mem(game::PlayerJumpSound) = jump_sound;
        cpu.ram[game::PadHeld] = f.held;
        cpu.ram[game::PadPressed] = f.pressed;
        cpu.ram[game::PadRepeat] = f.repeat;
        const testsupport::RamSnapshot before;
        // ASSERT_FALSE returns only from this helper. A failing call skips the rest of the list,
        // but a test with several lists still goes on to the next one.
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), f.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Standing: the new status by direction and its set-up in the same frame.
TEST_F(Update, Standing) {
    // A change of status takes effect in the record before the player moves by it. The jump row
    // stores a vertical speed of $FC (0308) while 0052 is still $80, and the rows that start
    // running store drive $30 while 0311 and 0313 are not listed. Down without the item lists no
    // 0300 because the status ends at 0, where it began; the stopped drive (0315:00) and the
    // standing animation show that a set-up ran.
    run_frames(
        {
            {"nothing", 0, 0x00, 0x00, 1, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
                 "0302:08 0303:01 0304:04 0306:01 030B:01 0310:1A 0311:11 0312:1A 0313:11 0314:1A "
                 "0316:18"},
            {"Right: running, set up", 0, 0x01, 0x00, 1, 0x44,
                 "0027:24 0028:04 004D:00 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 "
                 "0223:80 0300:01 0301:10 0302:08 0303:16 0304:04 0305:00 0306:08 030B:01 0310:1A "
                 "0312:1A 0314:1A 0315:30 0316:18"},
            {"Left and Right: Right", 0, 0x03, 0x00, 1, 0x44,
                 "0027:24 0028:04 004D:00 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 "
                 "0223:80 0300:01 0301:10 0302:08 0303:16 0304:04 0305:00 0306:08 030B:01 0310:1A "
                 "0312:1A 0314:1A 0315:30 0316:18"},
            {"Down without the item: back to 0", 0, 0x04, 0x00, 1, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
                 "0302:08 0303:16 0304:04 0305:07 0306:08 030B:01 0310:1A 0312:1A 0314:1A 0315:00 "
                 "0316:18"},
            {"Up held: status 4", 0, 0x08, 0x00, 0, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0300:04 "
                 "0301:10 0302:08 0303:36 0305:27 0306:27 030B:01 0310:1A 0312:1A 0314:1A 0315:00 "
                 "0316:18"},
            {"A with Right: jump", 0, 0x81, 0x80, 1, 0x44,
                 "0027:24 0028:04 004D:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0300:02 0301:10 0302:08 0303:16 0304:04 0305:0C 0306:0B 0308:FC 030B:01 0310:1A "
                 "0312:1A 0314:18 0315:00 0316:18 0681:02"},
            {"$FF, nothing", 0xFF, 0x00, 0x00, 0, 0x44,
                 "005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 0302:08 0303:01 0304:04 0306:01 "
                 "030B:01"},
            {"$FF, Right", 0xFF, 0x01, 0x00, 1, 0x44,
                 "0027:24 0028:04 004D:00 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 "
                 "0223:80 0300:01 0301:10 0302:08 0303:16 0304:04 0305:00 0306:08 030B:01 0310:1A "
                 "0312:1A 0314:1A 0315:30 0316:18"},
            {"B: a plain shot in the first slot, the firing pose", 0, 0x00, 0x40, 1, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
                 "0302:08 0303:1C 0304:04 0306:0A 030B:01 0310:1A 0311:11 0312:1A 0313:11 0314:1A "
                 "0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 "
                 "03DF:0C 05D2:01 0681:10"},
            {"B, in the repeat byte too: the same shot", 0, 0x00, 0x40, 1, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
                 "0302:08 0303:1C 0304:04 0306:0A 030B:01 0310:1A 0311:11 0312:1A 0313:11 0314:1A "
                 "0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 "
                 "03DF:0C 05D2:01 0681:10", 0x40},
            {"B held and repeating: the same shot, the standing set-up for a held button", 0, 0x40, 0x00, 1, 0x44,
                 "0027:24 0028:04 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
                 "0302:08 0303:1C 0304:04 0305:07 0306:0A 030B:01 0310:1A 0312:1A 0314:1A 0315:00 "
                 "0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 "
                 "03DF:0C 05D2:01 0681:10", 0x40},
        },
        0);
}

// Running on the ground; the jump from running sets the speed limits and
// the acceleration: $18, or $12 with ItemBits bit 1 (the missile count
// beside it aside).
TEST_F(Update, RunningOnTheGround) {
    // Turning left shows the signed 16-bit sum of speed and fraction. Drive $D0 is -$30, which
    // gives the speed $FF.D0; added to column $80.00 it gives $7F.D0, hence 0309:FF, 030E:7F and
    // 0311:D0. The jump keeps status 1 and moves at once, unlike the one from standing: speed $FC
    // takes row $80 to $7C and the rise in 030F to 4.
    run_frames(
        {
            {"Right, facing right", 1, 0x01, 0x00, 0, RUN_ANIMATION[0],
                 "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0301:10 0302:08 0303:01 0304:03 0306:01 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
                 "0314:1A 0315:30 0316:18"},
            {"Left while facing right: turn, set up again", 1, 0x02, 0x00, 0, RUN_ANIMATION[0],
                 "0027:01 0028:5B 004D:01 0051:7F 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:60 "
                 "0223:77 0301:10 0302:08 0303:0D 0304:03 0305:29 0306:05 0309:FF 030B:01 030E:7F "
                 "0310:1A 0311:D0 0312:1A 0313:D0 0314:1A 0315:D0 0316:18"},
            {"Left, facing left", 1, 0x02, 0x00, 1, RUN_ANIMATION[0],
                 "0027:01 0028:5B 0051:7F 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:60 0223:77 "
                 "0301:10 0302:08 0303:01 0304:03 0306:01 0309:FF 030B:01 030E:7F 0310:1A 0311:D0 "
                 "0312:1A 0313:D0 0314:1A 0315:D0 0316:18"},
            {"Right while facing left: turn, set up again", 1, 0x01, 0x00, 1, RUN_ANIMATION[0],
                 "0027:01 0028:5B 004D:00 0051:80 0052:80 0053:09 005B:24 0220:7F 0221:01 0222:20 "
                 "0223:80 0301:10 0302:08 0303:0D 0304:03 0305:29 0306:05 030B:01 0310:1A 0311:30 "
                 "0312:1A 0313:30 0314:1A 0315:30 0316:18"},
            {"no direction: stop", 1, 0x00, 0x00, 0, RUN_ANIMATION[0],
                 "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0300:00 0301:10 0302:08 0303:16 0304:03 0305:07 0306:08 030B:01 0310:1A 0312:1A "
                 "0314:1A 0315:00 0316:18"},
            {"A: jump", 1, 0x81, 0x80, 0, RUN_ANIMATION[0],
                 "0027:01 0028:5B 0051:80 0052:7C 0053:04 005B:24 0220:7B 0221:01 0222:20 0223:80 "
                 "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:18 "
                 "0311:30 0312:18 0313:30 0314:18 0315:30 0316:12 0681:02"},
        },
        0);
    // ItemBits bit 1 gives the lower acceleration. It is added to the speed fraction in the same
    // frame, so $12 appears three times: in 0314, in 0312 and in the position fraction 0310.
    run_frames({{"A with the item: jump, acceleration $12", 1, 0x81, 0x80, 0, RUN_ANIMATION[0],
         "0027:01 0028:5B 0051:80 0052:7C 0053:04 005B:24 0220:7B 0221:01 0222:20 0223:80 "
         "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:12 "
         "0311:30 0312:12 0313:30 0314:12 0315:30 0316:12 0681:02"}}, 0, 0x02);
    // The jump sound byte has to start at 1 here. The jump clears it, and 0686:00 can be listed
    // only if it was not 0 before. Beside the usual 0681:02 this jump also requests 0680:40.
    run_frames({{"A with ItemBits bit 3: the second jump sound, $0686 = 0", 1, 0x81, 0x80, 0, RUN_ANIMATION[0],
         "0027:01 0028:5B 0051:80 0052:7C 0053:04 005B:24 0220:7B 0221:01 0222:20 0223:80 "
         "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:18 "
         "0311:30 0312:18 0313:30 0314:18 0315:30 0316:12 0680:40 0681:02 0686:00"}}, 0, 0x08, 0, 0x01);
    // The value 2 that selects the lower acceleration in ItemBits is placed in MissileCount
    // instead, with ItemBits 0. A jump that read the wrong one of the two would give 0314:12 and
    // fail this row.
    run_frames({{"A with missiles: jump, acceleration $18", 1, 0x81, 0x80, 0, RUN_ANIMATION[0],
         "0027:01 0028:5B 0051:80 0052:7C 0053:04 005B:24 0220:7B 0221:01 0222:20 0223:80 "
         "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:18 "
         "0311:30 0312:18 0313:30 0314:18 0315:30 0316:12 0681:02"}}, 0, 0x00, 0x02);

    load_machine();
    mem(pf::Status) = 1;
    // With Variant 1 the running status leaves the drive alone. Right is held, which in the first
    // row of this test stores $30, yet the $11 set here has to survive the frame.
    mem(pf::Variant) = 1;
    mem(pf::Drive) = 0x11;
    cpu.ram[game::PadHeld] = 0x01;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::Drive), 0x11);
}

// The jump statuses in the air: steering with Right (which wins) or Left,
// a turn restarting the animation from the turn tables (the entry after
// the one the shown animation matches; status 6 its own table) with delay
// 8, Up giving status 6; on the ground, status 2 lands and status 6 gives
// status 4.
TEST_F(Update, JumpSteeringAndLanding) {
    // A turn in the air stores delay 8 and the frame tail counts it down in the same frame, hence
    // 0304:07. As the delay has not run out, no animation step is taken: 0303 is not listed, and
    // index and start are equal, for example 0305:0D with 0306:0D. In a restarted row the start
    // does not change, so only 0306 is listed. The rows without a turn take the normal step and
    // reload delay 3.
    run_frames(
        {
            {"2, Right, facing right: no turn", 2, 0x01, 0x00, 0, 0x44,
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
                 "0302:08 0303:01 0304:03 0306:01 030B:01 0310:18 0312:18"},
            {"2, nothing held", 2, 0x00, 0x00, 0, 0x44,
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
                 "0302:08 0303:01 0304:03 0306:01 030B:01 0310:18 0312:18"},
            {"2, Right, facing left: turn from the first entry", 2, 0x01, 0x00, 1, TURN[0],
                 "0027:01 0028:5B 004D:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0301:10 0302:08 0304:07 0305:0D 0306:0D 030B:01 0310:18 0312:18"},
            {"2, Left and Right, facing left: Right wins", 2, 0x03, 0x00, 1, TURN[0],
                 "0027:01 0028:5B 004D:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0301:10 0302:08 0304:07 0305:0D 0306:0D 030B:01 0310:18 0312:18"},
            {"2, Left, facing right: turn from the second entry", 2, 0x02, 0x00, 0, TURN[1],
                 "0027:01 0028:5B 004D:01 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 "
                 "0301:10 0302:08 0304:07 0305:0E 0306:0E 030B:01 0310:18 0312:18"},
            {"2, Left, facing right, another animation: restarted", 2, 0x02, 0x00, 0, TURN[0],
                 "0027:01 0028:5B 004D:01 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 "
                 "0301:10 0302:08 0304:07 0306:0C 030B:01 0310:18 0312:18"},
            {"6, Right, facing left", 6, 0x01, 0x00, 1, TURN_UP[0],
                 "0027:01 0028:5B 004D:00 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 "
                 "0301:10 0302:08 0304:07 0305:36 0306:36 030B:01 0310:18 0312:18"},
            {"6, Left, facing right", 6, 0x02, 0x00, 0, TURN_UP[1],
                 "0027:01 0028:5B 004D:01 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 "
                 "0301:10 0302:08 0304:07 0305:37 0306:37 030B:01 0310:18 0312:18"},
            {"6, Left, facing right, another animation: restarted", 6, 0x02, 0x00, 0, TURN_UP[0],
                 "0027:01 0028:5B 004D:01 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 "
                 "0301:10 0302:08 0304:07 0306:35 030B:01 0310:18 0312:18"},
            {"2, Up: status 6", 2, 0x08, 0x00, 0, 0x44,
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0300:06 "
                 "0301:10 0302:08 0303:01 0304:03 0305:35 0306:01 030B:01 0310:18 0312:18"},
            {"2, Up and Left, facing left: status 6", 2, 0x0A, 0x00, 1, 0x44,
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0300:06 "
                 "0301:10 0302:08 0303:01 0304:03 0305:35 0306:01 030B:01 0310:18 0312:18"},
        },
        0x18);
    // Both rows end in status 0, so the path of status 6 shows only in its side effect: 0680:08,
    // which status 4 also requests in StatusDispatch, is listed for status 6 and not for status 2.
    run_frames(
        {
            {"2 on the ground: lands", 2, 0x00, 0x00, 0, 0x44,
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0300:00 "
                 "0301:10 0302:08 0303:16 0304:03 0305:07 0306:08 030B:01 0310:1A 0312:1A 0314:1A "
                 "0315:00 0316:18"},
            {"6 on the ground: status 4, then the landing stands", 6, 0x00, 0x00, 0, TURN_UP[0],
                 "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0300:00 "
                 "0301:10 0302:08 0303:16 0304:03 0305:07 0306:08 030B:01 0310:1A 0312:1A 0314:1A "
                 "0315:00 0316:18 0680:08"},
        },
        0);
}

// The jump statuses while rising: the rise cut (speed_row and its fraction
// cleared) from $20 pixels up with A let go; a new A press while
// JumpReady starts a new jump and ends the frame with the running delay.
// Falling, or below $20, or A held, nothing is cut.
TEST_F(Update, JumpRiseCutAndNewJump) {
    // The cut is decided on the rise before this frame's movement. At $1F the player still moves
    // two pixels to $21 without a cut, while at $20 the speed becomes 0 and row $80 is kept. The
    // fraction tells the same story: uncut, $40 plus the acceleration $18 gives 0312:58; cut, it
    // starts again from 0 and gives 0312:18. Falling lowers the count instead, from $20 to $1E.
    const struct {
        const char* what;
        uint8_t status, speed_row, param, held, pressed, jump_ready;
        const char* changes;
    } cases[] = {
        {"2 rising at $1F, A released", 2, 0xFE, 0x1F, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 030B:01 030D:7E 030F:21 0310:58 0312:58"},
        {"2 rising at $20, A released: cut", 2, 0xFE, 0x20, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0308:00 030B:01 0310:18 0312:18"},
        {"6 rising at $21, A released: cut", 6, 0xFE, 0x21, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0308:00 030B:01 0310:18 0312:18"},
        {"2 rising at $20, A held", 2, 0xFE, 0x20, 0x80, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 030B:01 030D:7E 030F:22 0310:58 0312:58"},
        {"2 falling at $20, A released", 2, 0x02, 0x20, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 030B:01 030D:82 030F:1E 0310:58 0312:58"},
        {"2 JumpReady, A pressed: a new jump", 2, 0x02, 0x30, 0x80, 0x80, 1,
             "0027:01 0028:5B 0051:80 0052:7C 005B:24 0064:00 0220:7B 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:58 "
             "0312:58 0681:02"},
        {"6 JumpReady, A pressed: a new jump", 6, 0x02, 0x30, 0x80, 0x80, 1,
             "0027:01 0028:5B 0051:80 0052:7C 005B:24 0064:00 0220:7B 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:58 "
             "0312:58 0681:02"},
        {"2 JumpReady, B pressed", 2, 0x02, 0x30, 0x00, 0x40, 1,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0064:00 0220:81 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:21 0304:03 0305:20 0306:21 030B:01 030D:82 030F:2E 0310:58 "
             "0312:58 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:04 03DB:01 03DD:7A 03DE:88 "
             "03DF:0C 0681:10"},
        {"2 A pressed without JumpReady", 2, 0x02, 0x30, 0x80, 0x80, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 030B:01 030D:82 030F:2E 0310:58 0312:58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = c.status;
        mem(pf::Acceleration) = 0x18;
        mem(pf::AnimStart) = 0x44;
        mem(pf::SpeedRow) = c.speed_row;
        // The fraction is not 0 at the start, so that its clearing by the cut can be seen. It also
        // shows that a new jump does not clear it: those rows store speed $FC and still end with
        // 0312:58.
        mem(pf::SpeedRowFraction) = 0x40;
        mem(pf::Param) = c.param;
        // JumpReady is the byte at $64. The rows that set it list 0064:00, the one with B
        // included, so the chance of a new jump is gone after that frame even though B only fired
        // a shot.
        mem(game::JumpReady) = c.jump_ready;
        mem(game::PlayerFacing) = 0;
        cpu.ram[game::PadHeld] = c.held;
        cpu.ram[game::PadPressed] = c.pressed;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The fire check of the jump statuses: B shoots up while the animation
// is $35 (aiming up in the air), forward with the firing animation $20
// otherwise.
TEST_F(Update, FireCheckInTheAir) {
    // The shot's own record tells the direction. A shot up has its vertical speed set (03D8:FC)
    // and starts at row $6E, a shot forward to the left has the horizontal speed (03D9:FC) and
    // starts at row $7A. 05D2 is 2 for up and 1 for left. Upward shots keep the start $35 and only
    // move the index, while forward ones replace both by $20, which the step then takes to $21.
    const struct {
        const char* what;
        uint8_t status, anim_start, held;
        const char* changes;
        // The defaults describe the common case, B newly pressed and not yet repeating. Only the
        // last two rows give these fields, so that a shot from the repeat byte alone is covered
        // and one present in both bytes is seen to fire a single shot.
        uint8_t pressed = 0x40, repeat = 0;
    } cases[] = {
        {"6, animation $35: up", 6, 0x35, 0x00,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:2A 0304:03 0306:24 030B:01 030D:82 030F:FE 0310:18 0312:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10"},
        {"2, animation $35: up", 2, 0x35, 0x00,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:2A 0304:03 0306:24 030B:01 030D:82 030F:FE 0310:18 0312:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10"},
        {"6, animation $35, Left held: up", 6, 0x35, 0x02,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:2A 0304:03 0306:24 030B:01 030D:82 030F:FE 0310:18 0312:18 03D0:01 "
             "03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 03DD:6E 03DE:7D 03DF:0C 05D2:02 "
             "0681:10"},
        {"6, animation $36: forward", 6, 0x36, 0x00,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:21 0304:03 0305:20 0306:21 030B:01 030D:82 030F:FE 0310:18 0312:18 "
             "03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 03DF:0C "
             "05D2:01 0681:10"},
        {"6, animation $36, B in the repeat byte too: forward", 6, 0x36, 0x00,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:21 0304:03 0305:20 0306:21 030B:01 030D:82 030F:FE 0310:18 0312:18 "
             "03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 03DF:0C "
             "05D2:01 0681:10", 0x40, 0x40},
        {"6, animation $36, B held and repeating: forward", 6, 0x36, 0x40,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:21 0304:03 0305:20 0306:21 030B:01 030D:82 030F:FE 0310:18 0312:18 "
             "03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:FC 03DB:01 03DD:7A 03DE:78 03DF:0C "
             "05D2:01 0681:10", 0x00, 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = c.status;
        mem(pf::Acceleration) = 0x18;
        mem(pf::AnimStart) = c.anim_start;
        mem(pf::AnimIndex) = 0x44;
        // A delay still running shows that firing forces an animation step. If it were only
        // counted down, the frame would end with 0304:04 and the old picture; the rows expect the
        // new frame in 0303 and a reloaded delay of 3.
        mem(pf::FrameDelay) = 5;
        // The player falls by two pixels, which lowers Param by two as well. From 0 that wraps to
        // $FE, the 030F:FE in each row, so a value this high need not mean a long rise.
        mem(pf::SpeedRow) = 0x02;
        mem(game::PlayerFacing) = 1;
        cpu.ram[game::PadHeld] = c.held;
        cpu.ram[game::PadPressed] = c.pressed;
        cpu.ram[game::PadRepeat] = c.repeat;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Side contact (contact bit 2) in a jump: a drive pointing the way of
// contact bit 0 (clear: 0 or right, set: 0 or left) is negated and the
// horizontal speed cleared; a drive the other way is kept.
TEST_F(Update, JumpSideContact) {
    // Only 0315 tells a negated drive from a kept one. The speed bytes end at 0 in each row, the
    // one with bit 0 alone included. Negating is two's complement, so $30 becomes $D0 and back,
    // and a drive of 0 stays 0 and is not listed. The last row's $DE sets bits 1 to 4, 6 and 7,
    // which shows that the further bits do not prevent the negation.
    const struct {
        const char* what;
        uint8_t contact, drive;
        const char* changes;
    } cases[] = {
        {"bit 2, bit 0 clear, drive right: negated", 0x04, 0x30,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00 "
             "0315:D0"},
        {"bit 2, bit 0 clear, drive 0", 0x04, 0x00,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00"},
        {"bit 2, bit 0 clear, drive left: kept", 0x04, 0xD0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00"},
        {"bit 2, bit 0 set, drive left: negated", 0x05, 0xD0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00 "
             "0315:30"},
        {"bit 2, bit 0 set, drive 0", 0x05, 0x00,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00"},
        {"bit 2, bit 0 set, drive right: kept", 0x05, 0x30,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00"},
        {"bit 0 alone", 0x01, 0xD0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00"},
        {"bit 2 with the others but bits 0 and 5, drive right: negated", 0xDE, 0x30,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:03 0306:01 0309:00 030A:00 030B:01 0310:18 0312:18 0313:00 "
             "0315:D0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 2;
        mem(pf::Acceleration) = 0x18;
        mem(pf::AnimStart) = 0x44;
        mem(pf::ContactBits) = c.contact;
        mem(pf::Drive) = c.drive;
        // The horizontal speed and its fraction start above 0 so that the clearing is visible as
        // 0309:00 and 0313:00.
        mem(pf::SpeedColumn) = 0x02;
        mem(pf::SpeedColumnFraction) = 0x33;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// Running in the air: Left or Right sets the drive, and the facing with
// the turn animation while the acceleration is not negative and the
// animation is not $0E; with neither, a player falling with animation $0C
// stops moving sideways.
TEST_F(Update, RunningSteeringInTheAir) {
    // Falling below $18 first changes the animation to $0C, which explains two rows that start
    // from $0E. With nothing held, 0305:0C is listed and the drive is stopped as for $0C. With
    // Left held, the facing changes as in the first row, but 0305 is not listed because the
    // animation ends at $0E, where it began. A negative acceleration leaves the facing alone, and
    // with nothing held the drive of $11 is kept too.
    const struct {
        const char* what;
        uint8_t held, acceleration, anim_start, facing;
        const char* changes;
    } cases[] = {
        {"Left, facing right: turn", 0x02, 0x18, 0x0C, 0,
             "0027:01 0028:5B 004D:01 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 "
             "0301:10 0302:08 0303:2B 0304:02 0305:0E 0306:0F 0309:00 030B:01 030D:82 030F:0E "
             "0310:18 0312:18 0313:00 0315:D0"},
        {"Right, facing left: turn", 0x01, 0x18, 0x0C, 1,
             "0027:01 0028:5B 004D:00 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:28 0304:02 0305:0D 0306:0E 0309:00 030B:01 030D:82 030F:0E "
             "0310:18 0312:18 0313:00 0315:30"},
        {"Left, animation $0E: drive only", 0x02, 0x18, 0x0E, 0,
             "0027:01 0028:5B 004D:01 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 "
             "0301:10 0302:08 0303:2B 0304:02 0306:0F 0309:00 030B:01 030D:82 030F:0E 0310:18 "
             "0312:18 0313:00 0315:D0"},
        {"Left, acceleration negative: drive only", 0x02, 0xF0, 0x0C, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:02 0306:01 0309:00 030B:01 030D:82 030F:0E 0310:F0 0312:F0 "
             "0313:00 0315:D0"},
        {"nothing, animation $0C: sideways stop", 0x00, 0x18, 0x0C, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:02 0306:01 0309:00 030B:01 030D:82 030F:0E 0310:18 0312:18 "
             "0313:00 0315:00"},
        {"nothing, animation $0E", 0x00, 0x18, 0x0E, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:02 0305:0C 0306:01 0309:00 030B:01 030D:82 030F:0E 0310:18 "
             "0312:18 0313:00 0315:00"},
        {"nothing, acceleration negative", 0x00, 0xF0, 0x0C, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:20 0223:80 0301:10 "
             "0302:08 0303:01 0304:02 0306:01 0309:00 030B:01 030D:82 030F:0E 0310:F0 0312:F0 "
             "0313:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 1;
        mem(pf::Acceleration) = c.acceleration;
        mem(pf::AnimStart) = c.anim_start;
        // A rise of $10 lies below the $18 at which a falling player gets animation $0C whatever
        // was shown before. A higher value would change which animation the steering check sees.
        mem(pf::Param) = 0x10;
        mem(pf::SpeedRow) = 0x02;
        mem(pf::Drive) = 0x11;
        mem(pf::SpeedColumn) = 0x02;
        mem(pf::SpeedColumnFraction) = 0x33;
        mem(game::PlayerFacing) = c.facing;
        cpu.ram[game::PadHeld] = c.held;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// B while running on the ground fires; the pose: anim_index $22, or with
// Up the entry of $CDF6 for the run phase (anim_index - anim_start).
TEST_F(Update, FiringWhileRunning) {
    // The step in the frame tail moves the index on by one, so 0306 is one above the chosen pose:
    // pose $22 is listed as 23. With Up the start is $29, so index $2A is phase 1 and gives pose
    // $2B, listed as 2C. Index $2D would be phase 4; it wraps to phase 0 and gives pose $2A,
    // listed as 2B.
    const struct {
        const char* what;
        uint8_t held, pressed, repeat, anim_index;
        const char* changes;
    } cases[] = {
        {"B pressed", 0x01, 0x40, 0x00, 0x02,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:27 0304:03 0306:23 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:04 03DB:01 "
             "03DD:7A 03DE:88 03DF:0C 0681:10"},
        {"B pressed, in the repeat byte too", 0x01, 0x40, 0x40, 0x02,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:27 0304:03 0306:23 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:04 03DB:01 "
             "03DD:7A 03DE:88 03DF:0C 0681:10"},
        {"B repeating", 0x01, 0x00, 0x40, 0x02,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:27 0304:03 0306:23 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D9:04 03DB:01 "
             "03DD:7A 03DE:88 03DF:0C 0681:10"},
        {"B with Up, phase 1", 0x09, 0x40, 0x00, 0x2A,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:02 0304:03 0306:2C 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 "
             "03DD:6E 03DE:83 03DF:0C 05D2:02 0681:10"},
        {"B with Up, phase 2", 0x09, 0x40, 0x00, 0x2B,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:05 0304:03 0306:2D 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 "
             "03DD:6E 03DE:83 03DF:0C 05D2:02 0681:10"},
        {"B with Up, phase 3", 0x09, 0x40, 0x00, 0x2C,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:08 0304:03 0306:2E 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 "
             "03DD:6E 03DE:83 03DF:0C 05D2:02 0681:10"},
        {"B with Up, phase 0 (wrapped)", 0x09, 0x40, 0x00, 0x2D,
             "0027:01 0028:5B 0051:80 0052:80 0053:04 005B:24 0220:7F 0221:01 0222:20 0223:80 "
             "0301:10 0302:08 0303:3F 0304:03 0306:2B 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
             "0314:1A 0315:30 0316:18 03D0:01 03D1:02 03D2:02 03D5:1B 03D6:1B 03D8:FC 03DB:01 "
             "03DD:6E 03DE:83 03DF:0C 05D2:02 0681:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 1;
        mem(pf::Acceleration) = 0;
        // The start has to match the Up button beforehand. If Up were held with the plain run
        // animation still shown, the aim switch would end the frame before the fire check and no
        // shot would appear.
        mem(pf::AnimStart) = (c.held & 0x08) ? RUN_ANIMATION[1] : RUN_ANIMATION[0];
        mem(pf::AnimIndex) = c.anim_index;
        // With 5 frames of delay left, the pose can show in this frame only if the shot cuts the
        // delay short, so the rows expect 0304:03 and not 04.
        mem(pf::FrameDelay) = 5;
        mem(game::StepSoundTimer) = 5;
        cpu.ram[game::PadHeld] = c.held;
        cpu.ram[game::PadPressed] = c.pressed;
        cpu.ram[game::PadRepeat] = c.repeat;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// A step sound every ninth grounded frame; the timer reloads with 9.
TEST_F(Update, StepSoundEveryNinthFrame) {
    // The machine is not loaded again inside the loop, because the timer has to carry over from
    // frame to frame. Starting at 1, it runs out in the first frame.
    mem(pf::Status) = 1;
    mem(game::StepSoundTimer) = 1;
    cpu.ram[game::PadHeld] = 0x01;
    std::string sounds;
    for (int frame = 0; frame < 19; ++frame) {
        // The requests are cleared before each frame, since otherwise the bit from one step would
        // still be set in the following frames and be counted again.
        mem(game::SoundRequests) = 0;
        // A grounded frame leaves $1A in Acceleration, as the 0314:1A of the running rows shows.
        // Without this reset the next frame would take the branch for the air, where the step
        // timer is not counted.
        mem(pf::Acceleration) = 0;  // on the ground, as a landing leaves it
        mem(pf::SpeedRow) = 0;
        mem(pf::Status) = 1;
        ASSERT_FALSE(call(func_CC0D));
        sounds += (mem(game::SoundRequests) & 0x08) ? '1' : '.';
        if (frame == 0) {
            EXPECT_EQ(mem(game::StepSoundTimer), 9);
        }
    }
    // Nineteen frames hold three steps: the sound comes in frame 0, and the reload with 9 puts the
    // next ones in frames 9 and 18. A reload with 8 or 10 would shift the second mark.
    EXPECT_EQ(sounds, "1........1........1");
}

// The aim switch with Up held: the run animation changes, the frame ends
// inside the switch: one bail record at $CD2B, one frame tail, S balanced.
TEST_F(Update, AimSwitchEndsTheFrame) {
    testsupport::TempDir dir;
    mem(pf::Status) = 1;
    mem(pf::AnimStart) = RUN_ANIMATION[0];
    cpu.ram[game::PadHeld] = 0x09;
    mem(game::StepSoundTimer) = 5;
    mem(pf::FrameDelay) = 0;
    const testsupport::RamSnapshot before;
    // The frame is left early, but this counts as a normal end: the result is false, unlike for
    // the status without a case, so the caller goes on as after any other frame.
    EXPECT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::AnimStart), RUN_ANIMATION[1]);
    EXPECT_EQ(mem(pf::AnimIndex), RUN_ANIMATION[1] + 1);  // one animation step from the new start
    // Delay 3, one drawing, the step sound timer ($53) as it was: the rest
    // of the frame did not run.
    EXPECT_EQ(changes(before),
         "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:20 0223:80 0301:10 "
         "0302:08 0303:3C 0304:03 0305:29 0306:2A 030B:01 0310:1A 0311:30 0312:1A 0313:30 "
         "0314:1A 0315:30 0316:18");
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    // The log holds one line beside the single record. A second bail in the same frame would add a
    // line and make the count 3, which a search for the address alone would not notice.
    EXPECT_EQ(std::count(bail.begin(), bail.end(), '\n'), 2) << bail;
    EXPECT_NE(bail.find(",$CD2B,"), std::string::npos) << bail;
}

// Running in the air: the jump animations by param and the rise cut, each
// frame with every byte it changes (the frame tail's delay 2 among them).
TEST_F(Update, RunningInTheAir) {
    // The rows on both sides of a bound show what depends on it. Falling at $17 gives start $0C
    // even when $44 was shown; at $18 the run animation still changes to $0C but $44 is kept.
    // Rising from the run animation gives $0E, and with Up held at $20 it gives $35. The new jump
    // ends the frame by another way, which shows in its delay: 0304:03, where the other rows have
    // 02.
    const struct {
        const char* what;
        uint8_t param, speed_row, anim_start, held, pressed, jump_ready;
        const char* changes;
    } cases[] = {
        {"rising at $1F, A released", 0x1F, 0xFE, 0x00, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0E 0306:01 030B:01 030D:7E 030F:21 0310:18 0312:18"},
        {"rising at $20, A released: cut", 0x20, 0xFE, 0x00, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:80 005B:24 0220:7F 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0E 0306:01 0308:00 030B:01 0310:18 0312:18"},
        {"rising at $20, A held", 0x20, 0xFE, 0x00, 0x80, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0E 0306:01 030B:01 030D:7E 030F:22 0310:18 0312:18"},
        {"rising at $20 with $20 shown, Up", 0x20, 0xFE, 0x20, 0x88, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:35 0306:01 030B:01 030D:7E 030F:22 0310:18 0312:18"},
        {"rising at $1C with $20 shown: kept", 0x1C, 0xFE, 0x20, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:7E 005B:24 0220:7D 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0306:01 030B:01 030D:7E 030F:1E 0310:18 0312:18"},
        {"falling at $17", 0x17, 0x02, 0x00, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0C 0306:01 030B:01 030D:82 030F:15 0310:18 0312:18"},
        {"falling at $18, run animation", 0x18, 0x02, 0x00, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0C 0306:01 030B:01 030D:82 030F:16 0310:18 0312:18"},
        {"falling at $17, another animation shown", 0x17, 0x02, 0x44, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0305:0C 0306:01 030B:01 030D:82 030F:15 0310:18 0312:18"},
        {"falling at $18, another animation shown", 0x18, 0x02, 0x44, 0x00, 0x00, 0,
             "0027:01 0028:5B 0051:80 0052:82 005B:24 0220:81 0221:01 0222:60 0223:78 0301:10 "
             "0302:08 0303:01 0304:02 0306:01 030B:01 030D:82 030F:16 0310:18 0312:18"},
        // The param cleared by the jump, then four pixels up in the same frame.
        {"JumpReady and a new A press: a new jump", 0x30, 0x02, 0x00, 0x80, 0x80, 1,
             "0027:01 0028:5B 0051:80 0052:7C 005B:24 0064:00 0220:7B 0221:01 0222:60 0223:78 "
             "0301:10 0302:08 0304:03 0305:0C 0306:0B 0308:FC 030B:01 030D:7C 030F:04 0310:18 "
             "0312:18 0316:12 0681:02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 1;
        mem(pf::Acceleration) = 0x18;
        mem(pf::Param) = c.param;
        mem(pf::SpeedRow) = c.speed_row;
        mem(pf::AnimStart) = c.anim_start;
        mem(game::JumpReady) = c.jump_ready;
        cpu.ram[game::PadHeld] = c.held;
        cpu.ram[game::PadPressed] = c.pressed;
        mem(game::PlayerFacing) = 1;  // X holds the facing: a read through X shows
        mem(pf::FrameDelay) = 0;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(changes(before), c.changes);
    }
}

// A suite of its own because it calls a set-up function directly, without the dispatcher or the
// frame tail. The strings therefore hold only what the set-up writes, with no movement, drawing or
// animation step.
class SetUps : public PlayerTest {};

// Status 3's set-up: kept with ItemBits bit 4 on the ground (animation from
// index $13 looping at $16, the drive for the facing, $0686 = 1 and its
// sound request); without the item or in the air, status 0.
TEST_F(SetUps, ReducedStatus) {
    // The item value $EF in the last row is each bit except bit 4, so no other item can stand in
    // for it. A refused set-up lists only 0300:00: it changes the status and leaves animation,
    // drive and sound bytes as they were. The accepted rows differ in the drive alone, $30 for
    // facing right and $D0 for left.
    const struct {
        const char* what;
        uint8_t items, acceleration, facing;
        const char* changes;
    } cases[] = {
        {"item, on the ground, facing right", 0x10, 0x00, 0, "0305:16 0306:13 0315:30 0683:02 0686:01"},
        {"item, on the ground, facing left", 0x10, 0x00, 1, "0305:16 0306:13 0315:D0 0683:02 0686:01"},
        {"item, in the air", 0x10, 0x18, 0, "0300:00"},
        {"no item", 0xEF, 0x00, 0, "0300:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 3;
        mem(game::ItemBits) = c.items;
        mem(pf::Acceleration) = c.acceleration;
        mem(game::PlayerFacing) = c.facing;
        // Start and index are set to values that the set-up does not use, so that its $16 and $13
        // show as changes and a refused set-up can be seen to keep both.
        mem(pf::AnimStart) = 0x44;
        mem(pf::AnimIndex) = 0x45;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D0B5));
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The tile class: a wall below $70, below $80 in area $10; A kept, Y the
// area number.
TEST(TileClass, WallBoundByArea) {
    // The answer comes back in the carry, as a 6502 compare leaves it: set when the tile is at or
    // above the bound. Tile $70 is therefore not a wall in area 0 but is one in area $10, where
    // the bound is $80. Area $11 has the lower bound again, so the higher one belongs to $10 and
    // not to the areas from there on.
    const struct {
        uint8_t area, tile, not_wall;
    } cases[] = {
        {0x00, 0x6F, 0}, {0x00, 0x70, 1}, {0x00, 0x7F, 1}, {0x00, 0x80, 1}, {0x11, 0x70, 1},
        {0x10, 0x6F, 0}, {0x10, 0x70, 0}, {0x10, 0x7F, 0}, {0x10, 0x80, 1}, {0x10, 0xFF, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << int(c.area) << " tile " << int(c.tile));
        load_machine();
        mem(game::AreaNumber) = c.area;
        cpu.a = c.tile;
        // X and Y get marker values before the call. X has to come back as $5A, while the $A5 in Y
        // has to be replaced by the area number; callers may rely on A and X but must not keep
        // anything in Y.
        cpu.x = 0x5A;
        cpu.y = 0xA5;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D651));
        EXPECT_EQ(cpu.c, c.not_wall);
        EXPECT_EQ(cpu.a, c.tile);
        EXPECT_EQ(cpu.x, 0x5A);
        EXPECT_EQ(cpu.y, c.area);
        // The check writes no memory at all, so it can be asked about a tile in the middle of
        // other work on the record.
        EXPECT_EQ(changes(before), "");
        // This test uses plain TEST with no fixture, so the loop itself loads the machine at the
        // start of a row and resets the runtime at its end.
        testsupport::reset_runtime();
    }
}

}  // namespace
