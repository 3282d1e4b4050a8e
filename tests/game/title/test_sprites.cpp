// The title sprites: phase-1 scripts, the sign-magnitude steps, the speed
// to pixels, the phase-2 flight and its set-up, the burst and the sprite
// block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/names.h"
#include "tests/game/title/title_harness.h"

namespace {

using namespace titlehelp;

constexpr uint16_t REC = 0x6EA0;

uint8_t& rec(int r, int field) { return cart(static_cast<uint16_t>(REC + 16 * r + field)); }

class TitleSprites : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(20);
        start_machine();
        bus_write(0x2000, 0x00);  // NMI off: direct calls only
        ram(game::PpuCtrlShadow) = 0x00;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    void run(RoutineFn routine, uint8_t x = 0) {
        cpu.x = x;
        const uint8_t s = cpu.s;
        const int depth = name_stack.depth;
        ASSERT_FALSE(call(routine));
        ASSERT_EQ(cpu.s, s);
        ASSERT_EQ(name_stack.depth, depth);
    }
};

// Script 0 is (3, $21), ($81, $F0), ($82, $19), then the end; script 1 ends
// at once. Each call of $87D9 makes one move of record X.
TEST_F(TitleSprites, ScriptSteps) {
    run(func_87AB_b0);
    EXPECT_EQ(rec(1, 0), 0x6B);
    EXPECT_EQ(rec(1, 3), 0xDC);
    // Each move: the record's row (0) and column (3), its script offset (4),
    // moves left (5), row and column steps (6, 7) and the flip count (8);
    // the sprite drawn a row above at $0210; the script pointer $00/$01.
    using Changes = std::map<uint16_t, uint8_t>;
    const Changes moves[] = {
        // three times +2 rows, +1 column
        {{0x0001, 0x89}, {0x0210, 0x51}, {0x0211, 0x10}, {0x0213, 0x21}, {REC + 0, 0x52}, {REC + 3, 0x21},
         {REC + 4, 0x02}, {REC + 5, 0x02}, {REC + 6, 0x02}, {REC + 7, 0x01}, {REC + 8, 0x1F}},
        {{0x0210, 0x53}, {0x0213, 0x22}, {REC + 0, 0x54}, {REC + 3, 0x22}, {REC + 5, 0x01}, {REC + 8, 0x1E}},
        {{0x0210, 0x55}, {0x0213, 0x23}, {REC + 0, 0x56}, {REC + 3, 0x23}, {REC + 5, 0x00}, {REC + 8, 0x1D}},
        // once 0 rows, -16 columns
        {{0x0213, 0x13}, {REC + 3, 0x13}, {REC + 4, 0x04}, {REC + 6, 0x00}, {REC + 7, 0xF0}, {REC + 8, 0x1C}},
        // once +1 row, -1 column
        {{0x0210, 0x56}, {0x0213, 0x12}, {REC + 0, 0x57}, {REC + 3, 0x12}, {REC + 4, 0x06}, {REC + 6, 0x01},
         {REC + 7, 0xFF}, {REC + 8, 0x1B}},
    };
    for (const Changes& m : moves) {
        testsupport::RamSnapshot before;
        run(func_87D9_b0, 0x00);
        EXPECT_EQ(before.changes(), m);
    }
    run(func_87D9_b0, 0x00);  // the end of the script: done, not moved
    EXPECT_EQ(rec(0, 0x0A), 1);
    EXPECT_EQ(rec(0, 0), 0x57);

    // A script whose first step has count 0: done at once, never moved or drawn.
    ram(0x0220) = 0xEE;
    run(func_87D9_b0, 0x10);
    run(func_87D9_b0, 0x10);
    EXPECT_EQ(rec(1, 0x0A), 1);
    EXPECT_EQ(rec(1, 0), 0x6B);
    EXPECT_EQ(ram(0x0220), 0xEE);
}

TEST_F(TitleSprites, FlipAfterThirtyTwoSteps) {
    run(func_87AB_b0);
    rec(0, 5) = 0x7F;  // a long current step: +2 rows, +1 column
    rec(0, 6) = 0x00;
    rec(0, 7) = 0x01;
    for (int k = 1; k <= 33; ++k) {
        run(func_87D9_b0, 0x00);
        const bool flipped = k >= 32;
        EXPECT_EQ(rec(0, 1), flipped ? 0x13 : 0x10) << k;
        EXPECT_EQ(rec(0, 2), flipped ? 0x40 : 0x00) << k;
    }
    EXPECT_EQ(rec(0, 8), 0x1F);
}

TEST_F(TitleSprites, SignMagnitudeSteps) {
    const uint8_t want[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9};
    for (int v = 0; v < 16; ++v) {
        cpu.a = static_cast<uint8_t>(v);
        run(func_8871_b0);
        EXPECT_EQ(cpu.a, want[v]) << v;
    }
}

TEST_F(TitleSprites, SpeedToPixels) {
    struct Case {
        uint8_t speed, frame, pixels;
    };
    const Case cases[] = {{0x08, 0, 1}, {0x08, 1, 0}, {0x10, 0, 1}, {0x10, 1, 1},
                          {0x18, 0, 2}, {0x18, 1, 1}, {0x20, 7, 2}, {0x0F, 0, 1}};
    for (const Case& c : cases) {
        ram(game::FrameCounter) = c.frame;
        cpu.a = c.speed;
        run(func_9871_b0);
        EXPECT_EQ(cpu.a, c.pixels) << int(c.speed) << " frame " << int(c.frame);
    }
}

// Column 100 towards 103 at speed $20: 102 and still flying, then 104,
// snapped to the target point and done.
TEST_F(TitleSprites, FlightSnapsToTheTarget) {
    for (int f = 0; f < 16; ++f) rec(2, f) = 0;
    rec(2, 3) = 100;
    rec(2, 6) = 103;
    rec(2, 0) = 0x20;
    rec(2, 7) = 0xC8;
    rec(2, 0x0C) = 0x20;
    rec(2, 0x0D) = 0x10;
    rec(2, 0x0E) = 0x01;
    rec(2, 0x0F) = 0x01;
    // Each frame: the record's row (0) and column (3), the sprite at $0230
    // a row above, and the work byte $04 of the speed to pixels; at the
    // target the record is done (field $0A).
    using Changes = std::map<uint16_t, uint8_t>;
    const uint16_t r2 = REC + 0x20;
    testsupport::RamSnapshot before;
    run(func_8963_b0, 0x20);
    EXPECT_EQ(before.changes(), (Changes{{0x0004, 0x01}, {0x0230, 0x20}, {0x0233, 102}, {r2, 0x21}, {r2 + 3, 102}}));
    before.retake();
    run(func_8963_b0, 0x20);
    EXPECT_EQ(before.changes(), (Changes{{0x0004, 0x02}, {0x0230, 0xC7}, {0x0233, 103}, {r2, 0xC8}, {r2 + 3, 103},
                                         {r2 + 0x0A, 0x01}}))
        << "drawn in the frame of its arrival";
    ram(0x0230) = 0;
    run(func_8963_b0, 0x20);
    EXPECT_EQ(ram(0x0230), 0) << "not drawn once done";
}

// The template goes into both groups except bytes equal to PpuCtrlShadow;
// records 6 and 7 start lower and faster.
TEST_F(TitleSprites, FlightSetUp) {
    for (int i = 0; i < 0x80; ++i) cart(static_cast<uint16_t>(REC + i)) = 0x99;
    ram(game::PpuCtrlShadow) = 0x10;  // equals the column of every template record
    run(func_8897_b0);
    EXPECT_EQ(ram(0xBD), 0x20);
    for (int r = 0; r < 8; ++r) {
        const std::vector<uint8_t> t = flight_record(r & 3);
        for (int f = 0; f < 16; ++f) {
            uint8_t want = t[f] == 0x10 ? 0x99 : t[f];
            if (r >= 6 && f == 0) want = 0xB8;
            if (r >= 6 && f == 0x0D) want = 0x16;
            EXPECT_EQ(rec(r, f), want) << r << "," << f;
        }
    }
}

// The speeds double when $BC runs out; records 4-7 wait until $BD has
// counted 32 frames down.
TEST_F(TitleSprites, SpeedDoublingAndTheSecondGroupWaits) {
    ram(game::PpuCtrlShadow) = 0x90;
    run(func_8897_b0);
    for (int r = 0; r < 8; ++r) rec(r, 7) = 0xFF, rec(r, 6) = 0xF0;  // far targets
    ram(0xBC) = 2;
    run(func_88FE_b0);
    EXPECT_EQ(rec(0, 0x0C), 0x10);
    run(func_88FE_b0);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rec(r, 0x0C), 0x20) << r;
    EXPECT_EQ(rec(6, 0x0D), 0x2C);
    int first_move = -1;
    for (int frame = 3; frame <= 40 && first_move < 0; ++frame) {
        const uint8_t before = rec(4, 3);
        run(func_88FE_b0);
        if (rec(4, 3) != before) first_move = frame;
    }
    EXPECT_EQ(first_move, 32);
    EXPECT_GT(rec(3, 3), rec(4, 3));
}

// Burst steps 0-3, two frames each, each drawing the entries up to its end;
// step 4 is drawn once and ends the burst; nothing at step 5.
TEST_F(TitleSprites, BurstSteps) {
    ram(0xC6) = 0;
    ram(0xC7) = 1;
    for (int frame = 0; frame < 12; ++frame) {
        for (int k = 0; k < 20; ++k) ram(static_cast<uint16_t>(0x0200 + k)) = 0;
        ram(game::FrameCounter) = static_cast<uint8_t>(frame);
        const int step = frame / 2;
        run(func_8976_b0);
        for (int k = 0; k < 5; ++k) {
            // Entry k: row $30 + k, tile $40 + k, attributes $50 + k, column $60 + k.
            const bool drawn = (step < 4 || frame == 8) && k <= step;
            for (int f = 0; f < 4; ++f)
                EXPECT_EQ(ram(static_cast<uint16_t>(0x0200 + 4 * k + f)), drawn ? 0x30 + 0x10 * f + k : 0)
                    << frame << "," << k << "," << f;
        }
        EXPECT_EQ(ram(0xC7), frame < 8 ? 1 : 0) << frame;
    }
    EXPECT_EQ(ram(0xC6), 4);
    ram(0xC6) = 5;
    ram(0xC7) = 1;
    run(func_8976_b0);
    EXPECT_EQ(ram(0x0200), 0);
    EXPECT_EQ(ram(0xC7), 1);
}

// The block copy, and the one-time shift: only below state $1D, with $C8
// left non-zero, on an even frame.
TEST_F(TitleSprites, SpriteBlockAndItsShift) {
    for (int i = 0; i < 0xA0; ++i) cart(static_cast<uint16_t>(0x6E00 + i)) = static_cast<uint8_t>(i + 0x10);
    ram(0xC8) = 5;
    testsupport::RamSnapshot before;
    run(func_98AE_b0);
    std::map<uint16_t, uint8_t> copied = {{0xC8, 0x00}};
    for (uint16_t i = 0; i < 0xA0; ++i) copied[static_cast<uint16_t>(0x0260 + i)] = static_cast<uint8_t>(i + 0x10);
    EXPECT_EQ(before.changes(), copied);
    struct Case {
        uint8_t state, c8, frame;
        bool shifts;
    };
    for (const Case c : {Case{29, 1, 0, false}, Case{5, 0, 0, false}, Case{5, 1, 1, false}, Case{5, 1, 2, true}}) {
        run(func_98AE_b0);
        ram(game::TitleState) = c.state;
        ram(0xC8) = c.c8;
        ram(game::FrameCounter) = c.frame;
        before.retake();
        run(func_988A_b0);
        // The shift moves the column (byte 3) of every entry one left, in the
        // block and its copy.
        std::map<uint16_t, uint8_t> want;
        if (c.shifts) {
            want[0xC8] = 0x00;
            for (uint16_t i = 3; i < 0xA0; i += 4) {
                want[static_cast<uint16_t>(0x0260 + i)] = static_cast<uint8_t>(i + 0x10 - 1);
                want[static_cast<uint16_t>(0x6E00 + i)] = static_cast<uint8_t>(i + 0x10 - 1);
            }
        }
        EXPECT_EQ(before.changes(), want) << int(c.state) << " " << int(c.frame);
        if (c.shifts)
            for (int i = 0; i < 0xA0; ++i) cart(static_cast<uint16_t>(0x6E00 + i)) = static_cast<uint8_t>(i + 0x10);
    }
}

}  // namespace
