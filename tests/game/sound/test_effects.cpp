// Noise, pulse and triangle effects, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "runtime/ops.h"
#include "tests/game/sound/sound_harness.h"

namespace {

using namespace soundtest;

using Writes = std::vector<BusAccess>;

class Effects : public ::testing::Test {
protected:
    void TearDown() override { testsupport::reset_runtime(); }
    static Writes frame(RoutineFn fn) { return apu_writes(call(fn)); }
    static uint16_t word(uint16_t addr) { return static_cast<uint16_t>(ram(addr) | ram(addr + 1) << 8); }
    // The triangle effect's period, step, quotient, divisor and remainder
    // left by an earlier effect, each byte its own: a start sets what its
    // frames read.
    static void mark_triangle_state() {
        for (uint16_t a = game::TriangleEffectPeriod; a <= game::TriangleEffectRemainder; ++a)
            set_ram(a, static_cast<uint8_t>(0xE1 + 3 * (a - game::TriangleEffectPeriod)));
    }
};

Writes period_write(uint16_t period, uint8_t high_or = 0x08) {
    return {{'W', 0x400A, static_cast<uint8_t>(period)},
            {'W', 0x400B, static_cast<uint8_t>((period >> 8) | high_or)}};
}

const Writes kTriangleEnd = {{'W', 0x4008, 0x00}, {'W', 0x400B, 0x18}};

// Effect $B7DC from period $0300 (and $0100, which passes below 0): the
// period falls by 15 per frame for 30 frames, frame 31 ends the effect.
TEST_F(Effects, TriangleFallingPeriod) {
    for (uint16_t start : {0x0300, 0x0100}) {
        InesBuilder image = driver_image();
        image.put(0, 0xB2B7, {static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8 | 0xF8)});
        load(image, 0);
        mark_triangle_state();
        serve(3, 0x02);
        EXPECT_EQ(frame(func_B7DC_b0).size(), 4u);
        for (int n = 1; n <= 30; ++n)
            ASSERT_EQ(frame(func_B7FB_b0), period_write(static_cast<uint16_t>(start - 15 * n))) << n;
        EXPECT_EQ(frame(func_B7FB_b0), kTriangleEnd);
        EXPECT_EQ(ram(game::EffectBusy + 3), 0);
        EXPECT_EQ(ram(game::SoundCurrent + 3), 0);
    }
}

// Effect $B809: a start unless the triangle plays a bit-7 effect, then
// $B817 each frame counts the step and only the frame that reaches the
// step length (a counter that wraps to a length of 0 too) ends the effect.
// Each frame's whole diff and registers: X the channel, Y as it came.
TEST_F(Effects, TriangleHoldCountsItsStep) {
    using Changes = std::map<uint16_t, uint8_t>;
    load(driver_image(), 1);
    set_ram(game::SoundCurrent + 3, 0x81);
    serve(3, 0x02);
    testsupport::RamSnapshot before;
    EXPECT_TRUE(frame(func_B809_b1).empty());
    EXPECT_EQ(before.changes(), Changes{}) << "a bit-7 effect keeps the triangle";
    set_ram(game::SoundCurrent + 3, 0x01);
    EXPECT_EQ(frame(func_B809_b1).size(), 4u);
    EXPECT_EQ(ram(game::EffectStepLength + 3), 3);
    EXPECT_EQ(ram(game::EffectStepCounter + 3), 0);
    EXPECT_EQ(ram(game::SoundCurrent + 3), 0x02);

    struct Case {
        uint8_t length, counter;  // before the first frame
        int frames;               // the frame that ends it
    };
    for (const Case& c : {Case{3, 0, 3}, Case{0, 0xFE, 2}}) {
        SCOPED_TRACE(int(c.length));
        set_ram(game::EffectStepLength + 3, c.length);
        set_ram(game::EffectStepCounter + 3, c.counter);
        set_ram(game::EffectBusy + 3, 3);
        set_ram(game::SoundCurrent + 3, 0x02);
        set_ram(game::CurrentRequest, 0x02);
        for (int n = 1; n <= c.frames; ++n) {
            SCOPED_TRACE(n);
            before.retake();
            cpu.a = 0x5A;
            cpu.x = 0x01;
            cpu.y = 0x02;
            const Writes w = frame(func_B817_b1);
            const uint8_t counter = static_cast<uint8_t>(c.counter + n);
            if (n < c.frames) {
                EXPECT_TRUE(w.empty());
                EXPECT_EQ(before.changes(), (Changes{{game::EffectStepCounter + 3, counter}}));
                EXPECT_EQ(cpu.a, counter);
            } else {
                EXPECT_EQ(w, kTriangleEnd);
                EXPECT_EQ(before.changes(), before.differing({{game::EffectStepCounter + 3, 0x00},
                                                              {game::EffectBusy + 3, 0x00},
                                                              {game::CurrentRequest, 0x00},
                                                              {game::SoundCurrent + 3, 0x00}}));
                EXPECT_EQ(cpu.a, 0x00);
            }
            EXPECT_EQ(cpu.x, 3);
            EXPECT_EQ(cpu.y, 0x02);
        }
    }
}

// The frames of the triangle's other starts, each frame entered with A, X
// and Y holding bytes a routine must not keep: its whole diff, its writes,
// X the channel and Y as it came.
class TriangleFrames : public Effects {
protected:
    using Changes = std::map<uint16_t, uint8_t>;
    Writes step(RoutineFn fn, const Changes& want) {
        before.retake();
        cpu.a = 0x5A;
        cpu.x = 0x01;
        cpu.y = 0x02;
        const Writes w = frame(fn);
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(cpu.x, 3);
        return w;
    }
    static Changes ended() {
        return {{game::EffectStepCounter + 3, 0}, {game::EffectBusy + 3, 0}, {game::CurrentRequest, 0},
                {game::SoundCurrent + 3, 0}};
    }
    testsupport::RamSnapshot before;
};

// $B83E after $B81F: the period rises by $12 each frame (the carry into
// the high byte included) and sounds with bits 2-5 of the seed; the tenth
// frame ends the effect.
TEST_F(TriangleFrames, RandomRise) {
    InesBuilder image = driver_image();
    image.put(2, 0xB2AF, {0xF0, 0xFD});
    load(image, 2);
    mark_triangle_state();
    serve(3, 0x02);
    frame(func_B81F_b2);
    uint16_t period = 0x05F0;
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const uint8_t seed = static_cast<uint8_t>(0x11 * n + 0x83);
        set_ram(game::RandomSeed, seed);
        period = static_cast<uint16_t>(period + 0x12);
        const Writes w = step(func_B83E_b2, {{game::EffectStepCounter + 3, n},
                                             {game::TriangleEffectPeriod, static_cast<uint8_t>(period)},
                                             {game::TriangleEffectPeriod + 1, static_cast<uint8_t>(period >> 8)},
                                             {game::EffectVarA + 3, seed & 0x3C}});
        EXPECT_EQ(w, (Writes{{'W', 0x400A, static_cast<uint8_t>((period & 0xC3) | (seed & 0x3C))},
                             {'W', 0x400B, static_cast<uint8_t>(period >> 8 | 0x40)}}));
        EXPECT_EQ(cpu.a, static_cast<uint8_t>(period >> 8 | 0x40));
        EXPECT_EQ(cpu.y, 0x02);
    }
    EXPECT_EQ(step(func_B83E_b2, ended()), kTriangleEnd);
    EXPECT_EQ(cpu.y, 0x02);
}

// $B8AF after $B8A8 (four frames a step): nothing within a step; the first
// step's end plays the set $B299 again, the second ends the effect.
TEST_F(TriangleFrames, TwoStepsAndARestart) {
    load(driver_image(), 4);
    mark_triangle_state();
    serve(3, 0x02);
    frame(func_B8A8_b4);
    set_ram(game::EffectVarA + 3, 0);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const int in_step = (n - 1) % 4 + 1;
        if (n == 8) {
            EXPECT_EQ(step(func_B8AF_b4, {{game::EffectStepCounter + 3, 0}, {game::EffectBusy + 3, 0},
                                          {game::CurrentRequest, 0}, {game::SoundCurrent + 3, 0},
                                          {game::EffectVarA + 3, 2}}),
                      kTriangleEnd);
        } else if (in_step < 4) {
            EXPECT_TRUE(step(func_B8AF_b4, {{game::EffectStepCounter + 3, in_step},
                                            {game::EffectVarA + 3, n < 4 ? 0 : 1}})
                            .empty());
            EXPECT_EQ(cpu.y, 0x02);
        } else {
            Writes set;
            for (int k = 0; k < 4; ++k)
                set.push_back({'W', static_cast<uint16_t>(0x4008 + k), set_byte(4, 0x99 + k)});
            EXPECT_EQ(step(func_B8AF_b4, {{game::EffectStepCounter + 3, 0}, {game::EffectVarA + 3, 1},
                                          {0xE0, 0x08}, {0xE1, 0x40}, {0xE2, 0x99}, {0xE3, 0xB2}}),
                      set);
            EXPECT_EQ(cpu.y, 4);
        }
    }
}

// $B8E1 after $B8D7 (three frames a step): a new period from the seed at
// each step's end; the frames between count up, and the ninth of them ends
// the effect (frame 13).
TEST_F(TriangleFrames, RandomPeriodPerStep) {
    load(driver_image(), 5);
    mark_triangle_state();
    serve(3, 0x02);
    set_ram(game::RandomSeed, 0x91);
    const Writes start = frame(func_B8D7_b5);
    ASSERT_EQ(start.size(), 6u);
    EXPECT_EQ(Writes(start.begin() + 4, start.end()), (Writes{{'W', 0x400A, 0xFD}, {'W', 0x400B, 0xF9}}));
    set_ram(game::EffectVarA + 3, 0);
    int between = 0;
    for (int n = 1; n <= 13; ++n) {
        SCOPED_TRACE(n);
        const uint8_t seed = static_cast<uint8_t>(0x10 * n + 0x02);
        set_ram(game::RandomSeed, seed);
        if (n == 13) {
            Changes want = ended();
            want[game::EffectVarA + 3] = 9;
            want[game::EffectStepCounter + 3] = 1;  // a frame between steps
            EXPECT_EQ(step(func_B8E1_b5, want), kTriangleEnd);
        } else if (n % 3 == 0) {
            const uint8_t low = seed | 0x6C;
            EXPECT_EQ(step(func_B8E1_b5, {{game::EffectStepCounter + 3, 0}, {game::EffectVarA + 3, between}}),
                      (Writes{{'W', 0x400A, low}, {'W', 0x400B, static_cast<uint8_t>((low & 1) | 0xF8)}}));
        } else {
            between += 1;
            EXPECT_TRUE(step(func_B8E1_b5, {{game::EffectStepCounter + 3, n % 3}, {game::EffectVarA + 3, between}})
                            .empty());
            EXPECT_EQ(cpu.a, between);
        }
        EXPECT_EQ(cpu.y, 0x02);
    }
}

// The falling-period starts take the period from their two bytes of the
// bank (the high byte's low three bits) and set their own step.
TEST_F(Effects, TriangleStartsTakeTheirPeriodAndStep) {
    struct Case {
        RoutineFn fn;
        int bank;
        uint16_t bytes;  // the period's low byte; the high byte follows
        uint16_t step;
    };
    for (const Case& c : {Case{func_B7DC_b0, 0, 0xB2B7, 0x000F}, Case{func_B81F_b2, 2, 0xB2AF, 0x0012}}) {
        InesBuilder image = driver_image();
        image.put(c.bank, c.bytes, {0x9C, 0xFD});
        load(image, c.bank);
        mark_triangle_state();
        serve(3, 0x02);
        frame(c.fn);
        EXPECT_EQ(word(game::TriangleEffectPeriod), 0x059C) << std::hex << c.bytes;
        EXPECT_EQ(word(game::TriangleEffectStep), c.step) << std::hex << c.bytes;
    }
}

// Effect $B864: a fifth of the period off each frame for seven frames. From
// $07FF (the highest period) the fifth is over $FF in the first three
// frames, so the step's high byte takes part.
TEST_F(Effects, TriangleFifthOffEachFrame) {
    const struct {
        uint16_t start, first, last;
    } cases[] = {{0x0100, 0x00CD, 0x0037}, {0x07FF, 0x0666, 0x01AF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        InesBuilder image = driver_image();
        image.put(1, 0xB29F, {static_cast<uint8_t>(c.start), static_cast<uint8_t>(c.start >> 8 | 0xF8)});
        load(image, 1);
        mark_triangle_state();
        serve(3, 0x04);
        frame(func_B864_b1);
        uint16_t period = c.start;
        for (int n = 1; n <= 7; ++n) {
            const uint16_t fifth = static_cast<uint16_t>(period / 5);
            period = static_cast<uint16_t>(period - fifth);
            ASSERT_EQ(frame(func_B87F_b1), period_write(period)) << n;
            EXPECT_EQ(word(game::TriangleEffectStep), fifth) << n;
            if (n == 1) {
                EXPECT_EQ(period, c.first);
            }
        }
        EXPECT_EQ(period, c.last);
        EXPECT_EQ(frame(func_B87F_b1), kTriangleEnd);
    }
}

// Effect $B902: a full reset first; the period grows by a 21st each frame,
// drops by $20 without a write at each of six steps of 14 frames. From
// $FF the period passes $1500 in the last step, where the 21st is over $FF.
TEST_F(Effects, TriangleGrowingPeriodAfterAReset) {
    const struct {
        uint8_t start;
        uint16_t first, last;
    } cases[] = {{0x40, 0x0043, 0x028C}, {0xFF, 0x010B, 0x1E8A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.start));
        InesBuilder image = driver_image();
        image.put(3, 0xB2A7, {c.start});
        load(image, 3);
        set_ram(game::SoundCurrent + 5, 0x01);  // a song
        set_ram(game::SoundCurrent + 1, 0x02);  // a pulse effect
        mark_triangle_state();
        serve(3, 0x08);
        frame(func_B902_b3);
        EXPECT_EQ(ram(game::SoundCurrent + 5), 0);
        EXPECT_EQ(ram(game::SoundCurrent + 1), 0);
        EXPECT_EQ(ram(game::SoundCurrent + 3), 0x08);
        uint16_t period = c.start;
        for (int n = 1; n <= 84; ++n) {
            const Writes w = frame(func_B91D_b3);
            if (n % 14 == 0) {
                period = static_cast<uint16_t>(period - 0x20);
                ASSERT_EQ(w, n == 84 ? kTriangleEnd : Writes{}) << n;
            } else {
                period = static_cast<uint16_t>(period + period / 21);
                ASSERT_EQ(w, period_write(period)) << n;
                if (n == 1) {
                    EXPECT_EQ(period, c.first);
                }
            }
            EXPECT_EQ(word(game::TriangleEffectPeriod), period) << n;
        }
        EXPECT_EQ(period, c.last);
        EXPECT_EQ(ram(game::SoundCurrent + 3), 0);
    }
}

TEST_F(Effects, TriangleRiseAndDrop) {
    InesBuilder image = driver_image();
    image.put(5, 0xB2B3, {0x00, 0x02});
    load(image, 5);
    mark_triangle_state();
    serve(3, 0x10);
    frame(func_B951_b5);
    uint16_t period = 0x200;
    for (int n = 1; n <= 54; ++n) {
        const Writes w = frame(func_B970_b5);
        if (n == 54) {
            EXPECT_EQ(w, kTriangleEnd);
            break;
        }
        period = static_cast<uint16_t>(n % 6 == 0 ? period + 0x25 : period - 11);
        ASSERT_EQ(w, period_write(period)) << n;
        EXPECT_EQ(word(game::TriangleEffectStep), 0x000B) << n;
    }
}

// The divider against exact division for every divisor 1-128, both carries.
TEST_F(Effects, DividerIsExactUpTo128) {
    load(driver_image(), 0);
    for (int divisor = 1; divisor <= 128; ++divisor) {
        for (uint16_t period : {0x0000, 0x0001, 0x07FF, 0x1234, 0x8000, 0xFFFF}) {
            for (uint8_t carry : {0, 1}) {
                set_ram(game::TriangleEffectPeriod, static_cast<uint8_t>(period));
                set_ram(game::TriangleEffectPeriod + 1, static_cast<uint8_t>(period >> 8));
                set_ram(game::TriangleEffectDivisor, static_cast<uint8_t>(divisor));
                cpu.c = carry;
                call(func_B9D0_b0);
                ASSERT_EQ(word(game::TriangleEffectQuotient), period / divisor) << divisor << " " << period;
                ASSERT_EQ(ram(game::TriangleEffectRemainder), period % divisor) << divisor << " " << period;
                ASSERT_EQ(word(game::TriangleEffectPeriod), period);
                ASSERT_EQ(cpu.x, 0);
            }
        }
    }
}

// Two-pulse effect $B626: period lows 2, 4, ... then random pairs from frame
// 6; frame 20 ends it.
TEST_F(Effects, TwoPulseTwentyFrames) {
    InesBuilder image = driver_image();
    for (int n = 1; n <= 20; ++n) image.put(2, static_cast<uint16_t>(0xB66C + n), {static_cast<uint8_t>(0x80 + n)});
    for (uint8_t seed : {0x00, 0xFF}) {
        load(image, 2);
        serve(4, 0x40);
        set_ram(game::MusicRegisterRestore, 3);
        frame(func_B61C_b2);
        EXPECT_EQ(ram(game::MusicRegisterRestore), 0);
        EXPECT_EQ(ram(game::EffectStepLength + 4), 4);
        EXPECT_EQ(ram(game::SoundCurrent + 4), 0x40);
        set_ram(game::RandomSeed, seed);
        for (int n = 1; n <= 19; ++n) {
            const Writes w = frame(func_B626_b2);
            ASSERT_EQ(w.size(), 4u);
            const uint8_t volume = static_cast<uint8_t>(0x80 + n);
            EXPECT_EQ(w[0], (BusAccess{'W', 0x4000, volume}));
            EXPECT_EQ(w[1], (BusAccess{'W', 0x4004, volume}));
            const uint8_t low1 = n < 6 ? 2 * n : seed == 0 ? 0x10 : 0x7F;
            const uint8_t low2 = n < 6 ? 2 * n : seed == 0 ? 0x21 : 0xFF;
            EXPECT_EQ(w[2], (BusAccess{'W', 0x4006, low2})) << n;
            EXPECT_EQ(w[3], (BusAccess{'W', 0x4002, low1})) << n;
        }
        set_ram(game::MusicRegisterRestore, 1);
        const Writes end = frame(func_B626_b2);
        const uint8_t last = 0x80 + 20;
        const Writes want = {{'W', 0x4000, last}, {'W', 0x4004, last}, {'W', 0x4000, 0x10},
                             {'W', 0x4004, 0x10}, {'W', 0x4001, 0x7F}, {'W', 0x4005, 0x7F}};
        EXPECT_EQ(end, want);
        EXPECT_EQ(ram(game::SoundCurrent + 4), 0);
        EXPECT_EQ(ram(game::EffectBusy + 1), 0);
        EXPECT_EQ(ram(game::EffectBusy + 2), 0);
        EXPECT_EQ(ram(game::MusicRegisterRestore), 2);
    }
}

TEST_F(Effects, TwoPulseRandomStart) {
    struct Case {
        uint8_t seed, low1, length, low2;
    };
    for (const Case& c : {Case{0xFF, 0x0F, 4, 0x0F}, Case{0x00, 0x00, 1, 0x00}, Case{0x36, 0x06, 3, 0x0D}}) {
        load(driver_image(), 4);
        set_ram(game::RandomSeed, c.seed);
        set_ram(game::SoundCurrent + 1, 0x80);
        serve(4, 0x02);
        cpu.y = 0x37;
        const Writes w = frame(func_B6A3_b4);
        ASSERT_EQ(w.size(), 10u);
        for (int k = 0; k < 4; ++k) {  // the set at $B255 on both pulse channels
            EXPECT_EQ(w[k], (BusAccess{'W', static_cast<uint16_t>(0x4000 + k), set_byte(4, 0x55 + k)})) << k;
            EXPECT_EQ(w[5 + k], (BusAccess{'W', static_cast<uint16_t>(0x4004 + k), set_byte(4, 0x55 + k)})) << k;
        }
        EXPECT_EQ(w[4], (BusAccess{'W', 0x4002, c.low1}));
        EXPECT_EQ(w[9], (BusAccess{'W', 0x4006, c.low2}));
        EXPECT_EQ(ram(game::EffectStepLength + 4), c.length);
        EXPECT_EQ(ram(game::SoundCurrent + 1), 0) << "a pulse-1 effect is dropped";
        EXPECT_EQ(ram(game::EffectBusy + 1), 1);
        EXPECT_EQ(ram(game::EffectBusy + 2), 2);
        // Each frame before the last plays both sets again with the same
        // period lows from the seed: the start's writes, whatever Y the
        // frame is entered with.
        int frames = 0;
        while (ram(game::SoundCurrent + 4) != 0 && frames < 10) {
            cpu.y = 0x37;
            const Writes again = frame(func_B680_b4);
            ++frames;
            if (frames == c.length) break;
            EXPECT_EQ(again, w) << frames;
            ASSERT_EQ(again.size(), 10u) << frames;
            EXPECT_EQ(again[4], (BusAccess{'W', 0x4002, c.low1})) << frames;
            EXPECT_EQ(again[9], (BusAccess{'W', 0x4006, c.low2})) << frames;
        }
        EXPECT_EQ(ram(game::SoundCurrent + 4), 0);
        EXPECT_EQ(frames, c.length) << int(c.seed);
    }
}

// $B5C8 keeps a playing noise effect with mask bits 2, 4 or 5.
TEST_F(Effects, NoisePriorityStart) {
    for (int bit = 0; bit < 8; ++bit) {
        load(driver_image(), 1);
        const uint8_t playing = static_cast<uint8_t>(1 << bit);
        set_ram(game::SoundCurrent, playing);
        set_ram(game::EffectVarA, 9);
        serve(0, 0x01);
        const Writes w = frame(func_B5C8_b1);
        const bool kept = (playing & 0x34) != 0;
        EXPECT_EQ(w.empty(), kept) << bit;
        EXPECT_EQ(ram(game::SoundCurrent), kept ? playing : 0x01) << bit;
        EXPECT_EQ(ram(game::EffectVarA), kept ? 9 : 0) << bit;
    }
}

// A bank-1 translation served for every bank reads the mapped bank's
// tables: the same data gives the same trace in banks 0-5, and a byte that
// differs shows up as the mapped bank's.
TEST_F(Effects, SharedTranslationsReadTheMappedBank) {
    Writes first;
    for (int bank = 0; bank <= 5; ++bank) {
        InesBuilder image = driver_image();
        for (int b = 0; b <= 5; ++b) {
            image.put(b, 0xB251, {0x3F, 0x00, 0x05, 0x08});
            for (int k = 0; k < 19; ++k) image.put(b, static_cast<uint16_t>(0xB52B + k), {static_cast<uint8_t>(0x30 + k)});
            image.put(b, 0xB52E, {static_cast<uint8_t>(0x10 * b + 3)});
        }
        load(image, bank);
        serve(0, 0x08);
        Writes trace = frame(func_B53F_b1);
        for (int n = 0; n < 20; ++n) {
            const Writes w = frame(func_B546_b1);
            trace.insert(trace.end(), w.begin(), w.end());
        }
        ASSERT_EQ(trace.size(), 4u + 19u + 1u);
        EXPECT_EQ(trace[4 + 3], (BusAccess{'W', 0x400C, static_cast<uint8_t>(0x10 * bank + 3)}));
        EXPECT_EQ(trace.back(), (BusAccess{'W', 0x400C, 0x10}));
        EXPECT_EQ(ram(game::SoundCurrent), 0);
        trace[4 + 3].value = 0;
        if (bank == 0) first = trace;
        EXPECT_EQ(trace, first) << bank;
    }
}

// $B77F with bit 0 of ShotSoundFlags: period lows alternate from $B7A8; a 0
// there restarts the effect, so with one in every two frames it never ends.
TEST_F(Effects, ShotSoundRestarts) {
    InesBuilder image = driver_image();
    image.put(3, 0xB7A8, {0x55, 0x00});
    load(image, 3);
    set_ram(game::ShotSoundFlags, 0x01);
    serve(1, 0x04);
    cpu.a = 8;
    cpu.y = 0x8D;
    frame(func_B482_b3);
    for (int n = 1; n <= 40; ++n) {
        const Writes w = frame(func_B77F_b3);
        if (n % 2 == 1) {
            ASSERT_EQ(w, (Writes{{'W', 0x4002, 0x55}})) << n;
        } else {
            ASSERT_EQ(w.size(), 4u) << "the restart writes the set $B28D";
            EXPECT_EQ(ram(game::EffectStepLength + 1), 8);
        }
    }
    EXPECT_EQ(ram(game::SoundCurrent + 1), 0x04);
    set_ram(game::ShotSoundFlags, 0x00);
    for (int n = 1; n <= 8; ++n) frame(func_B77F_b3);
    EXPECT_EQ(ram(game::SoundCurrent + 1), 0) << "bit 0 clear: one step";
}

// Every start through $B482: the channel's four registers get the set at
// $B200 + Y in register order, and A becomes the channel's frames per step.
TEST_F(Effects, StartsWriteTheirSetAndStepLength) {
    struct Case {
        RoutineFn fn;
        int bank;
        uint8_t channel, shot_flags, song, length, set;
    };
    const Case cases[] = {
        {func_B53F_b1, 4, 0, 0, 0, 0x14, 0x51}, {func_B55B_b1, 1, 0, 0, 0, 0x05, 0x41},
        {func_B59E_b1, 2, 0, 0, 0, 0x18, 0x45}, {func_B5B3_b1, 1, 0, 0, 0, 0x30, 0x49},
        {func_B5C8_b1, 3, 0, 0, 0, 0x03, 0x4D}, {func_B6FD_b1, 1, 1, 0, 0, 0x05, 0x71},
        {func_B717_b1, 0, 1, 0, 0, 0x06, 0x6D}, {func_B740_b1, 1, 1, 0, 0, 0x08, 0x85},
        {func_B765_b1, 5, 1, 0, 0, 0x0B, 0x75}, {func_B7AA_b1, 1, 1, 0, 0, 0x08, 0x8D},
        {func_B733_b1, 1, 1, 0, 0, 0x0C, 0x81}, {func_B746_b1, 2, 1, 0x01, 0, 0x07, 0x91},
        {func_B746_b1, 1, 1, 0x80, 0, 0x07, 0x79}, {func_B746_b1, 1, 1, 0x00, 0, 0x03, 0x7D},
        {func_B76C_b1, 1, 1, 0, 0x04, 0x07, 0x69}, {func_B76C_b1, 4, 1, 0, 0, 0x16, 0x89},
        {func_B7DC_b0, 0, 3, 0, 0, 0x1F, 0xB5}, {func_B809_b1, 1, 3, 0, 0, 0x03, 0xA9},
        {func_B81F_b2, 2, 3, 0, 0, 0x0A, 0xAD}, {func_B864_b3, 3, 3, 0, 0, 0x08, 0x9D},
        {func_B8A8_b4, 4, 3, 0, 0, 0x04, 0x95}, {func_B8D7_b5, 5, 3, 0, 0, 0x03, 0xA1},
        {func_B902_b0, 0, 3, 0, 0, 0x0E, 0xA5}, {func_B951_b1, 1, 3, 0, 0, 0x06, 0xB1},
    };
    const uint16_t base[] = {0x400C, 0x4000, 0, 0x4008};
    InesBuilder image = driver_image();
    for (int b = 0; b <= 5; ++b)
        for (int k = 0x40; k <= 0xB8; ++k) image.put(b, static_cast<uint16_t>(0xB200 + k), {static_cast<uint8_t>(k)});
    for (const Case& c : cases) {
        load(image, c.bank);
        set_ram(game::ShotSoundFlags, c.shot_flags);
        set_ram(game::SoundCurrent + 5, c.song);
        serve(c.channel, 0x02);
        const Writes w = frame(c.fn);
        Writes set;
        for (int k = 0; k < 4; ++k)
            set.push_back({'W', static_cast<uint16_t>(base[c.channel] + k), static_cast<uint8_t>(c.set + k)});
        EXPECT_NE(std::search(w.begin(), w.end(), set.begin(), set.end()), w.end())
            << std::hex << int(c.set) << " " << int(c.shot_flags);
        EXPECT_EQ(ram(game::EffectStepLength + c.channel), c.length) << std::hex << int(c.set);
        EXPECT_EQ(ram(game::SoundCurrent + c.channel), 0x02) << std::hex << int(c.set);
    }
}

// The pulse-1 starts that give way: $B733 to the song of mask $04, the shot
// sound without bit 0 of ShotSoundFlags to a pulse-1 effect of mask bits
// $CC. Giving way writes nothing and changes no byte; another song, an
// effect of another mask, or bit 0, and the start goes on.
TEST_F(Effects, PulseStartsGiveWay) {
    const struct {
        RoutineFn fn;
        uint8_t shot_flags, song, pulse_current;
        bool starts;
    } cases[] = {
        {func_B733_b1, 0, 0x04, 0, false}, {func_B733_b1, 0, 0x08, 0, true},
        {func_B746_b1, 0x00, 0, 0x04, false}, {func_B746_b1, 0x80, 0, 0x80, false},
        {func_B746_b1, 0x00, 0, 0x10, true}, {func_B746_b1, 0x01, 0, 0x40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shot_flags) << " " << int(c.song) << " " << int(c.pulse_current));
        load(driver_image(), 1);
        set_ram(game::ShotSoundFlags, c.shot_flags);
        set_ram(game::SoundCurrent + 5, c.song);
        set_ram(game::SoundCurrent + 1, c.pulse_current);
        serve(1, 0x02);
        // As the $0681 stanza's dispatch leaves them: the mask, the header's
        // low byte and the decoder's index past the word of mask bit 1.
        cpu.a = 0x02;
        cpu.x = 0xC3;
        cpu.y = 0x0D;
        const testsupport::RamSnapshot before;
        const Writes w = frame(c.fn);
        if (c.starts) {
            EXPECT_EQ(w.size(), 4u);
            EXPECT_EQ(ram(game::SoundCurrent + 1), 0x02);
        } else {
            EXPECT_TRUE(w.empty());
            EXPECT_TRUE(before.changes().empty());
        }
    }
}

// $B7B1 after the shared start tail $B769: the two period lows at $B7D7
// alternate in every frame without a step; each step writes the next
// volume byte of $B7D9, and a 0 there ends the effect.
TEST_F(Effects, PulseVolumeListPerStep) {
    InesBuilder image = driver_image();
    image.put(2, 0xB7D7, {0x31, 0x32, 0x9A, 0x9B, 0x00});
    load(image, 2);
    serve(1, 0x20);
    cpu.a = 3;
    cpu.y = 0x70;
    EXPECT_EQ(frame(func_B769_b1).size(), 4u);
    const Writes want = {{'W', 0x4002, 0x31}, {'W', 0x4002, 0x32}, {'W', 0x4000, 0x9A}, {'W', 0x4002, 0x31},
                         {'W', 0x4002, 0x32}, {'W', 0x4000, 0x9B}, {'W', 0x4002, 0x31}, {'W', 0x4002, 0x32},
                         {'W', 0x4000, 0x00}, {'W', 0x4000, 0x10}};
    Writes all;
    for (int n = 1; n <= 9; ++n) {
        const Writes w = frame(func_B7B1_b1);
        all.insert(all.end(), w.begin(), w.end());
    }
    EXPECT_EQ(all, want);
    EXPECT_EQ(ram(game::SoundCurrent + 1), 0);
    EXPECT_EQ(ram(game::EffectBusy + 1), 0);
}

// Two effect ends in one frame: MusicRegisterRestore counts both.
TEST_F(Effects, TwoEndsInOneFrame) {
    load(driver_image(), 0);
    serve(1, 0x01);
    cpu.a = 1;
    cpu.y = 0x6D;
    frame(func_B482_b0);
    serve(4, 0x02);
    frame(func_B6C5_b0);
    set_ram(game::EffectStepLength + 4, 1);
    serve(1, 0);
    const Writes p1 = frame(func_B71D_b0);
    serve(4, 0);
    const Writes p2 = frame(func_B6D1_b0);
    EXPECT_EQ(p1, (Writes{{'W', 0x4000, 0x10}}));
    EXPECT_EQ(p2.size(), 4u);
    EXPECT_EQ(ram(game::MusicRegisterRestore), 2);
    EXPECT_EQ(ram(game::EffectBusy + 1), 0);
    EXPECT_EQ(ram(game::SoundCurrent + 1), 0);
    EXPECT_EQ(ram(game::SoundCurrent + 4), 0);
}

// The noise channel's rising period ($B59E, then $B5AB: one higher each
// frame until the step of 24 frames) and plain wait ($B5B3, then $B5BA:
// nothing until the step of 48 frames); the step's frame ends the effect.
// Each frame entered with A, X and Y holding bytes it must not keep.
TEST_F(Effects, NoiseRisingPeriodAndPlainWait) {
    using Changes = std::map<uint16_t, uint8_t>;
    struct Case {
        RoutineFn start, frame;
        int length;
        bool rises;
    };
    for (const Case& c : {Case{func_B59E_b1, func_B5AB_b1, 24, true}, Case{func_B5B3_b1, func_B5BA_b1, 48, false}}) {
        SCOPED_TRACE(c.length);
        load(driver_image(), 1);
        set_ram(game::EffectVarA, 0x77);
        serve(0, 0x20);
        frame(c.start);
        ASSERT_EQ(ram(game::EffectStepLength), c.length);
        EXPECT_EQ(ram(game::EffectVarA), c.rises ? 0x0A : 0x00);
        testsupport::RamSnapshot before;
        for (int n = 1; n <= c.length; ++n) {
            SCOPED_TRACE(n);
            before.retake();
            cpu.a = 0x5A;
            cpu.x = 0x02;
            cpu.y = 0x03;
            const Writes w = frame(c.frame);
            if (n < c.length) {
                Changes want = {{game::EffectStepCounter, n}};
                if (c.rises) want[game::EffectVarA] = static_cast<uint8_t>(0x0A + n);
                EXPECT_EQ(before.changes(), want);
                EXPECT_EQ(w, (c.rises ? Writes{{'W', 0x400E, static_cast<uint8_t>(0x0A + n)}} : Writes{}));
            } else {
                EXPECT_EQ(before.changes(), (Changes{{game::EffectStepCounter, 0},
                                                     {game::CurrentRequest, 0},
                                                     {game::SoundCurrent, 0}}));
                EXPECT_EQ(w, (Writes{{'W', 0x400C, 0x10}}));
            }
            EXPECT_EQ(cpu.x, 0);
            EXPECT_EQ(cpu.y, 0x03);
        }
    }
}

// Pulse 1's list effect ($B6FD, then $B6E0, five frames a step): each
// step's end plays the next period low of $B6D9 with the high byte at
// $B274; a 0 ends the effect.
TEST_F(Effects, PulseListPerStep) {
    using Changes = std::map<uint16_t, uint8_t>;
    InesBuilder image = driver_image();
    image.put(1, 0xB6D9, {0x31, 0x47, 0x00});
    load(image, 1);
    serve(1, 0x02);
    frame(func_B6FD_b1);
    ASSERT_EQ(ram(game::EffectStepLength + 1), 5);
    set_ram(game::MusicRegisterRestore, 4);
    testsupport::RamSnapshot before;
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE(n);
        before.retake();
        cpu.a = 0x5A;
        cpu.x = 0x02;
        cpu.y = 0x03;
        const Writes w = frame(func_B6E0_b1);
        const int listed = (n - 1) / 5;  // the list bytes played before
        if (n % 5 != 0) {
            EXPECT_EQ(before.changes(), (Changes{{game::EffectStepCounter + 1, n % 5}}));
            EXPECT_TRUE(w.empty());
            EXPECT_EQ(cpu.y, 0x03);
        } else if (n < 15) {
            EXPECT_EQ(before.changes(),
                      (Changes{{game::EffectStepCounter + 1, 0}, {game::EffectVarA + 1, listed + 1}}));
            EXPECT_EQ(w, (Writes{{'W', 0x4002, n == 5 ? uint8_t{0x31} : uint8_t{0x47}},
                                 {'W', 0x4003, set_byte(1, 0x74)}}));
            EXPECT_EQ(cpu.y, listed);
        } else {
            EXPECT_EQ(before.changes(), before.differing({{game::EffectStepCounter + 1, 0},
                                                          {game::EffectBusy + 1, 0},
                                                          {game::CurrentRequest, 0},
                                                          {game::SoundCurrent + 1, 0},
                                                          {game::MusicRegisterRestore, 5}}));
            EXPECT_EQ(w, (Writes{{'W', 0x4000, 0x10}}));
        }
        EXPECT_EQ(cpu.x, 1);
    }
}

// Pulse 1's repeated set ($B717, then $B703, six frames a step): the ends
// of steps 1 and 2 play the set $B26D again, step 3 ends the effect.
TEST_F(Effects, PulseSetTwiceAgainThenEnd) {
    using Changes = std::map<uint16_t, uint8_t>;
    load(driver_image(), 3);
    serve(1, 0x02);
    frame(func_B717_b1);  // one translation for every bank
    ASSERT_EQ(ram(game::EffectStepLength + 1), 6);
    set_ram(game::MusicRegisterRestore, 4);
    Writes set;
    for (int k = 0; k < 4; ++k) set.push_back({'W', static_cast<uint16_t>(0x4000 + k), set_byte(3, 0x6D + k)});
    testsupport::RamSnapshot before;
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        before.retake();
        cpu.a = 0x5A;
        cpu.x = 0x02;
        cpu.y = 0x03;
        const Writes w = frame(func_B703_b3);
        const int steps = n / 6;
        if (n % 6 != 0) {
            EXPECT_EQ(before.changes(), (Changes{{game::EffectStepCounter + 1, n % 6}}));
            EXPECT_TRUE(w.empty());
            EXPECT_EQ(cpu.y, 0x03);
        } else if (steps < 3) {
            EXPECT_EQ(before.changes(), before.differing({{game::EffectStepCounter + 1, 0},
                                                          {game::EffectVarA + 1, steps}}));
            EXPECT_EQ(w, set);
            EXPECT_EQ(cpu.y, 4);
        } else {
            EXPECT_EQ(before.changes(), before.differing({{game::EffectStepCounter + 1, 0},
                                                          {game::EffectVarA + 1, 3},
                                                          {game::EffectBusy + 1, 0},
                                                          {game::CurrentRequest, 0},
                                                          {game::SoundCurrent + 1, 0},
                                                          {game::MusicRegisterRestore, 5}}));
            EXPECT_EQ(w, (Writes{{'W', 0x4000, 0x10}}));
        }
        EXPECT_EQ(cpu.x, 1);
    }
}

// Noise saw-tooth: two waiting steps, then fifteen steps in which the
// period byte rises each frame and drops by three at the step; 85 frames.
TEST_F(Effects, NoiseSawTooth) {
    InesBuilder image = driver_image();
    image.put(2, 0xB243, {0x20});
    load(image, 2);
    serve(0, 0x10);
    frame(func_B55B_b1);
    EXPECT_EQ(ram(game::EffectVarA), 0x20);
    Writes all;
    int frames = 0;
    while (ram(game::SoundCurrent) != 0 && frames < 200) {
        const Writes w = frame(func_B569_b1);
        all.insert(all.end(), w.begin(), w.end());
        ++frames;
    }
    EXPECT_EQ(frames, 85);
    ASSERT_EQ(all.size(), 15u * 4 + 1);
    EXPECT_EQ(all[0], (BusAccess{'W', 0x400E, 0x21}));
    EXPECT_EQ(all[3], (BusAccess{'W', 0x400E, 0x24}));
    EXPECT_EQ(all[4], (BusAccess{'W', 0x400E, 0x22})) << "step 2 starts one higher";
    EXPECT_EQ(all.back(), (BusAccess{'W', 0x400C, 0x10}));
}

}  // namespace
