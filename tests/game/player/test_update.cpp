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

class Update : public PlayerTest {};

// Statuses 0-9 reach their handlers with ObjectSlot 0 and the flag 1;
// $80-$FF run the standing code; the flag is 0 afterwards.
TEST_F(Update, StatusDispatch) {
    const struct {
        uint8_t status;
        const char* first;  // what the handler runs first (null: nothing drawn)
        uint8_t a;          // the animation delay it gives the step (DC8F)
    } cases[] = {
        {0, "func_DC8F", 4},    {1, "func_DC8F", 3},    {2, "func_DC8F", 3},    {3, "func_DC8F", 2},
        {4, "func_DC8F", 4},    {5, "func_DE4A", 0},    {6, "func_DC8F", 3},    {7, "func_DC8F", 1},
        {8, nullptr, 0},        {9, nullptr, 0},        {0x80, "func_DC8F", 4}, {0xFF, "func_DC8F", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        load_machine();
        mem(pf::Status) = c.status;
        mem(pf::Acceleration) = c.status == 1 ? 0x00 : 0x18;  // running: on the ground
        mem(pf::AnimStart) = RUN_ANIMATION[0];
        mem(game::ObjectSlot) = 0x50;
        cpu.ram[game::PadHeld] = 0x01;  // running keeps its direction
        if (c.status != 1) cpu.ram[game::PadHeld] = 0;
        // A run-out delay: the animation step loads the handler's delay into
        // the player's slot (slot 0).
        mem(pf::FrameDelay) = c.first ? 0x00 : 0x10;
        ASSERT_FALSE(call(func_CC0D));
        if (!c.first) {  // waiting, or riding on an even frame: nothing drawn
            EXPECT_EQ(sprites_drawn(), 0);
            EXPECT_EQ(mem(pf::FrameDelay), c.status == 8 ? 0x0F : 0x10);
            EXPECT_EQ(mem(game::PlayerUpdateFlag), 0);
            continue;
        }
        EXPECT_EQ(sprites_drawn(), 1);
        if (std::string(c.first) == "func_DC8F" && c.status != 4) {  // 4 falls back to standing, delay 0
            EXPECT_EQ(mem(pf::FrameDelay), c.a);
        }
        EXPECT_EQ(mem(game::PlayerUpdateFlag), 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Update, StatusWithoutACaseIsAnInlineMiss) {
    testsupport::TempDir dir;
    mem(pf::Status) = 12;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(call(func_CC0D));  // the failure passes up to the caller
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("INLINE MISS @$CC1F A=12 (0x0C)"), std::string::npos) << out;
    EXPECT_EQ(mem(game::PlayerUpdateFlag), 1);
    EXPECT_EQ(sprites_drawn(), 0);
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_NE(bail.find(",$CC14,"), std::string::npos) << bail;
}

// The frame tail: animation step with the delay, movement, drawing; the
// attribute byte at the draw (in the comments), as the OAM entry of the
// frame record shows it.
TEST_F(Update, FrameTailOrderAndAttributes) {
    const struct {
        const char* what;
        bool special;
        uint8_t facing, frame_counter, hit_flag, attributes;
    } cases[] = {
        {"facing left", false, 1, 6, 0, 0x60},               // $10
        {"special state", true, 0, 6, 0, 0x23},              // $A3
        {"special state, odd pair", true, 1, 2, 0, 0x71},    // $B1
        {"special hit", true, 0, 6, 1, 0x21},                // $A1
        {"special hit, facing left", false, 1, 6, 1, 0x71},  // $B1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = c.special ? 1 : 0;
        mem(game::ItemBits) = 0x08;
        mem(pf::AnimStart) = 0x0E;
        mem(pf::AnimIndex) = 0x0F;
        mem(pf::ContactBits) = 0x04;
        mem(game::PlayerFacing) = c.facing;
        mem(game::FrameCounter) = c.frame_counter;
        mem(game::SpecialHitFlag) = c.hit_flag;
        mem(pf::FrameDelay) = 0;
        cpu.a = 2;
        ASSERT_FALSE(call(func_CD6D));
        EXPECT_EQ(mem(pf::FrameDelay), 2);
        EXPECT_EQ(sprites_drawn(), 1);
        EXPECT_EQ(first_sprite_attributes(), c.attributes);
        EXPECT_EQ(mem(pf::ContactBits), 0);  // the contact reaction ran
        EXPECT_EQ(cpu.s, 0xFD);
    }
    load_machine();
    mem(pf::FrameDelay) = 0;
    cpu.a = 9;
    ASSERT_FALSE(call(func_CD6B));
    EXPECT_EQ(mem(pf::FrameDelay), 3);
}

struct Frame {
    const char* what;
    uint8_t status, held, pressed, facing, anim_start;
    uint8_t status_after, facing_after, anim_start_after;
    int drive_after;  // -1: not checked
    uint8_t jump;     // speed_row after ($FC: a jump started)
};

void run_frames(const std::vector<Frame>& frames, uint8_t acceleration) {
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        load_machine();
        mem(pf::Status) = f.status;
        mem(pf::Acceleration) = acceleration;
        mem(pf::AnimStart) = f.anim_start;
        mem(pf::Drive) = 0x11;
        mem(game::PlayerFacing) = f.facing;
        mem(game::StepSoundTimer) = 5;
        cpu.ram[game::PadHeld] = f.held;
        cpu.ram[game::PadPressed] = f.pressed;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(mem(pf::Status), f.status_after);
        EXPECT_EQ(mem(game::PlayerFacing), f.facing_after);
        EXPECT_EQ(mem(pf::AnimStart), f.anim_start_after);
        if (f.drive_after >= 0) {
            EXPECT_EQ(mem(pf::Drive), f.drive_after);
        }
        EXPECT_EQ(mem(pf::SpeedRow), f.jump);
        EXPECT_EQ(sprites_drawn(), 1);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(mem(game::PlayerUpdateFlag), 0);
    }
}

// Standing: the new status by direction and its set-up in the same frame.
TEST_F(Update, Standing) {
    run_frames(
        {
            {"nothing", 0, 0x00, 0x00, 1, 0x44, 0, 1, 0x44, 0x11, 0},
            {"Right: running, set up", 0, 0x01, 0x00, 1, 0x44, 1, 0, RUN_ANIMATION[0], DRIVE[0], 0},
            {"Left and Right: Right", 0, 0x03, 0x00, 1, 0x44, 1, 0, RUN_ANIMATION[0], DRIVE[0], 0},
            {"Down without the item: back to 0", 0, 0x04, 0x00, 1, 0x44, 0, 1, 0x07, 0, 0},
            {"Up held: status 4", 0, 0x08, 0x00, 0, 0x44, 4, 0, 0x27, 0, 0},
            {"A with Right: jump", 0, 0x81, 0x80, 1, 0x44, 2, 0, 0x0C, -1, 0xFC},
            {"$FF, nothing", 0xFF, 0x00, 0x00, 0, 0x44, 0xFF, 0, 0x44, 0x11, 0},
            {"$FF, Right", 0xFF, 0x01, 0x00, 1, 0x44, 1, 0, RUN_ANIMATION[0], DRIVE[0], 0},
        },
        0);
    // B fires.
    load_machine();
    cpu.ram[game::PadPressed] = 0x40;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(0x03D0), 1);  // a plain shot in the first slot
    EXPECT_EQ(mem(pf::AnimIndex), 10);  // the firing pose 9, then the frame's animation step
}

// Running on the ground.
TEST_F(Update, RunningOnTheGround) {
    run_frames(
        {
            {"Right, facing right", 1, 0x01, 0x00, 0, RUN_ANIMATION[0], 1, 0, RUN_ANIMATION[0], DRIVE[0], 0},
            {"Left while facing right: turn, set up again", 1, 0x02, 0x00, 0, RUN_ANIMATION[0], 1, 1, RUN_ANIMATION[1], DRIVE[1], 0},
            {"no direction: stop", 1, 0x00, 0x00, 0, RUN_ANIMATION[0], 0, 0, 0x07, 0, 0},
            {"A: jump", 1, 0x81, 0x80, 0, RUN_ANIMATION[0], 1, 0, 0x0C, DRIVE[0], 0xFC},
        },
        0);
    // The jump from running sets the speed limits and the acceleration:
    // $18, or $12 with ItemBits bit 1 (the missile count beside it aside).
    const struct {
        uint8_t items, missiles, acceleration;
    } jumps[] = {{0x00, 0x00, 0x18}, {0x02, 0x00, 0x12}, {0x00, 0x02, 0x18}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(int(j.items));
        load_machine();
        mem(pf::Status) = 1;
        mem(game::ItemBits) = j.items;
        mem(game::MissileCount) = j.missiles;
        cpu.ram[game::PadHeld] = 0x81;
        cpu.ram[game::PadPressed] = 0x80;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(mem(pf::SpeedRow), 0xFC);
        EXPECT_EQ(mem(pf::Acceleration), j.acceleration);
        EXPECT_EQ(mem(pf::SpeedLimits), 0x12);
        EXPECT_EQ(mem(0x03D0), 0);  // no shot
    }

    load_machine();
    mem(pf::Status) = 1;
    mem(pf::Variant) = 1;
    mem(pf::Drive) = 0x11;
    cpu.ram[game::PadHeld] = 0x01;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::Drive), 0x11);
}

// A step sound every ninth grounded frame; the timer reloads with 9.
TEST_F(Update, StepSoundEveryNinthFrame) {
    mem(pf::Status) = 1;
    mem(game::StepSoundTimer) = 1;
    cpu.ram[game::PadHeld] = 0x01;
    std::string sounds;
    for (int frame = 0; frame < 19; ++frame) {
        mem(game::SoundRequests) = 0;
        mem(pf::Acceleration) = 0;  // on the ground, as a landing leaves it
        mem(pf::SpeedRow) = 0;
        mem(pf::Status) = 1;
        ASSERT_FALSE(call(func_CC0D));
        sounds += (mem(game::SoundRequests) & 0x08) ? '1' : '.';
        if (frame == 0) {
            EXPECT_EQ(mem(game::StepSoundTimer), 9);
        }
    }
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
    EXPECT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::AnimStart), RUN_ANIMATION[1]);
    EXPECT_EQ(mem(pf::AnimIndex), RUN_ANIMATION[1] + 1);  // one animation step from the new start,
    EXPECT_EQ(mem(pf::FrameDelay), 3);                     // delay 3
    EXPECT_EQ(sprites_drawn(), 1);
    EXPECT_EQ(mem(game::StepSoundTimer), 5);  // the rest of the frame did not run
    EXPECT_EQ(mem(game::PlayerUpdateFlag), 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_EQ(std::count(bail.begin(), bail.end(), '\n'), 2) << bail;
    EXPECT_NE(bail.find(",$CD2B,"), std::string::npos) << bail;
}

// Running in the air: the jump animations by param and the rise cut.
TEST_F(Update, RunningInTheAir) {
    const struct {
        const char* what;
        uint8_t param, speed_row, anim_start, held;
        uint8_t anim_after, speed_after;
    } cases[] = {
        {"rising at $1F, A released", 0x1F, 0xFE, 0x00, 0x00, 0x0E, 0xFE},
        {"rising at $20, A released: cut", 0x20, 0xFE, 0x00, 0x00, 0x0E, 0x00},
        {"rising at $20, A held", 0x20, 0xFE, 0x00, 0x80, 0x0E, 0xFE},
        {"rising at $20 with $20 shown, Up", 0x20, 0xFE, 0x20, 0x88, 0x35, 0xFE},
        {"falling at $17", 0x17, 0x02, 0x00, 0x00, 0x0C, 0x02},
        {"falling at $18, run animation", 0x18, 0x02, 0x00, 0x00, 0x0C, 0x02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = 1;
        mem(pf::Acceleration) = 0x18;
        mem(pf::Param) = c.param;
        mem(pf::SpeedRow) = c.speed_row;
        mem(pf::AnimStart) = c.anim_start;
        cpu.ram[game::PadHeld] = c.held;
        mem(pf::FrameDelay) = 0;
        ASSERT_FALSE(call(func_CC0D));
        EXPECT_EQ(mem(pf::AnimStart), c.anim_after);
        EXPECT_EQ(mem(pf::SpeedRow), c.speed_after);
        EXPECT_EQ(mem(pf::FrameDelay), 2);  // frame tail, delay 2
    }
    // JumpReady and a new A press: a new jump.
    load_machine();
    mem(pf::Status) = 1;
    mem(pf::Acceleration) = 0x18;
    mem(pf::Param) = 0x30;
    mem(pf::SpeedRow) = 0x02;
    mem(game::JumpReady) = 1;
    cpu.ram[game::PadPressed] = 0x80;
    ASSERT_FALSE(call(func_CC0D));
    EXPECT_EQ(mem(pf::SpeedRow), 0xFC);
    EXPECT_EQ(mem(pf::Param), 4);  // cleared by the jump, then four pixels up in the same frame
    EXPECT_EQ(mem(pf::SpeedLimits), 0x12);
}

}  // namespace
