// The attract sequence: one full pass of states 0-17 with the real game
// core, checked state by state against the step rules; the sound request
// over three passes; the end cases of single states; the colour cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/names.h"
#include "tests/game/title/title_harness.h"

namespace {

using namespace titlehelp;

constexpr int PASS_CAP = 8000;

struct Frame {
    uint8_t state_before, state_after, request, frame_counter, slow_timer;
};

class Attract : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(120);
        start_machine();
        for (int i = 0; i < 0xA0; ++i) cart(static_cast<uint16_t>(0x6E00 + i)) = static_cast<uint8_t>(0x80 + i);
        cart(game::SpecialStartFlag) = 1;
        ram(game::TitleState) = 0;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    bool pass(const std::function<void()>& before = {}) {
        Frame f{ram(game::TitleState), 0, 0, 0, 0};
        if (frames_.size() >= PASS_CAP) return false;
        const bool ok = run_pass(before, [&] {
            f.request = ram(game::PpuStringRequest);
            f.frame_counter = ram(game::FrameCounter);
            f.slow_timer = ram(game::SlowTimer);
        });
        f.state_after = ram(game::TitleState);
        frames_.push_back(f);
        return ok;
    }
    // The frames of one visit of a state, from the frames recorded since `from`.
    std::vector<Frame> visit(size_t& from, uint8_t state) {
        std::vector<Frame> v;
        while (from < frames_.size() && frames_[from].state_before != state) ++from;
        while (from < frames_.size() && frames_[from].state_before == state) v.push_back(frames_[from++]);
        return v;
    }
    static std::vector<uint8_t> requests(const std::vector<Frame>& v) {
        std::vector<uint8_t> r;
        for (const Frame& f : v)
            if (f.request) r.push_back(f.request);
        return r;
    }
    std::vector<Frame> frames_;
};

TEST_F(Attract, OnePassOfTheLoop) {
    // Up to the first return to state 2.
    bool seen_17 = false;
    uint8_t demo_row = 0, demo_column = 0;
    while (!(seen_17 && ram(game::TitleState) == 2)) {
        ASSERT_TRUE(pass()) << frames_.size();
        seen_17 = seen_17 || ram(game::TitleState) == 17;
        if (frames_.back().state_before == 9 && frames_.back().state_after == 10)
            demo_row = ram(0x030D), demo_column = ram(0x030E);
        if (frames_.size() == 1) {
            // State 0: the fill, the flags, the sprite block.
            EXPECT_EQ(cart(0x6041), 0xA2);
            EXPECT_EQ(cart(0x6140), 0xA4);
            EXPECT_EQ(cart(0x6700), 0xA7);
            EXPECT_EQ(cart(0x6400), 0xA1);
            EXPECT_EQ(cart(game::SpecialStartFlag), 0);
            EXPECT_EQ(ram(0xD8), 2);
            EXPECT_EQ(ram(0x0260), 0x80);
        }
    }
    size_t at = 0;
    std::map<int, std::vector<Frame>> v;
    for (int s = 0; s <= 17; ++s) v[s] = visit(at, static_cast<uint8_t>(s));
    for (int s : {0, 1, 2, 10, 11, 12, 15, 16}) EXPECT_EQ(v[s].size(), 1u) << "state " << s;
    EXPECT_EQ(vram(0x2044), 0xE5) << "title screen";
    EXPECT_EQ(ram(0xF0), 0x10);

    // Each timed state ends in a frame that obeys its rule.
    auto last = [&](int s) { return v[s].back(); };
    auto every = [&](int s, uint8_t mask) {
        for (const Frame& f : v[s])
            if (f.request) {
                EXPECT_EQ(f.frame_counter & mask, 0) << "state " << s;
            }
    };
    // 3: sequence 1 from index 4, one per 16 frames; the end marker ends it.
    EXPECT_EQ(requests(v[3]), (std::vector<uint8_t>{14, 15}));
    every(3, 0x0F);
    EXPECT_EQ(last(3).request, 0);
    EXPECT_EQ(last(3).frame_counter & 0x0F, 0);
    EXPECT_EQ(last(3).slow_timer, 0x20);
    // 4: SlowTimer runs out.
    EXPECT_EQ(last(4).slow_timer, 8);
    // 5: entries 0-3 of sequence 1 one per 4 frames, from $C1 AND 3 (6 after
    // state 3: entry 2), ending after entry 3.
    const std::vector<uint8_t> r5 = requests(v[5]);
    ASSERT_GE(r5.size(), 4u);
    for (size_t k = 0; k < r5.size(); ++k) EXPECT_EQ(r5[k], 10 + (2 + k) % 4) << k;
    EXPECT_EQ(r5.back(), 13);
    every(5, 0x03);
    EXPECT_EQ(last(5).slow_timer, 0x18);
    // 6: records 0 and 1 done.
    EXPECT_EQ(cart(0x6EAA), 1);
    EXPECT_EQ(cart(0x6EBA), 1);
    // 7: sequence 3 entries 0-3 one per 8 frames, then entry 4 with the set-up.
    EXPECT_EQ(requests(v[7]), (std::vector<uint8_t>{30, 31, 32, 33, 34}));
    every(7, 0x07);
    EXPECT_EQ(last(7).request, 34);
    // 8 and 9: sequence 2 once the first four records have arrived.
    std::vector<uint8_t> r89 = requests(v[8]);
    for (uint8_t r : requests(v[9])) r89.push_back(r);
    // Sequence 2 runs one string per frame; it starts again when the second
    // group completes, so it plays whole once or more.
    ASSERT_FALSE(r89.empty());
    EXPECT_EQ(r89.size() % 3, 0u);
    for (size_t k = 0; k < r89.size(); ++k) EXPECT_EQ(r89[k], 20 + k % 3) << k;
    for (int r = 0; r < 8; ++r) EXPECT_EQ(cart(static_cast<uint16_t>(0x6EAA + 16 * r)), 1) << r;
    EXPECT_EQ(ram(0xBF), 1);
    EXPECT_EQ(demo_row, 0x60);
    EXPECT_EQ(demo_column, 0x7C);
    // 13: sequence 3 entries 6-10; 14: entries 0-4; each one per 8 frames
    // after SlowTimer, the ending frame requests nothing.
    EXPECT_EQ(requests(v[13]), (std::vector<uint8_t>{36, 37, 38, 39, 40}));
    EXPECT_EQ(requests(v[14]), (std::vector<uint8_t>{30, 31, 32, 33, 34}));
    every(13, 0x07);
    every(14, 0x07);
    EXPECT_EQ(last(13).request, 0);
    EXPECT_EQ(last(13).slow_timer, 0x30);
    EXPECT_EQ(last(14).request, 0);
    // 17: back to 2 with the demo objects and pads cleared, name table 0.
    EXPECT_EQ(last(17).state_after, 2);
    EXPECT_EQ(ram(0x030D), 0);
    EXPECT_EQ(ram(game::PpuCtrlShadow) & 3, 0);
    EXPECT_EQ(ram(0xD8), 1);
}

// The sound request $0684 = $10 in state 1 and in state 17 of every third
// pass. The test shortens every SlowTimer wait to one count.
TEST_F(Attract, SoundRequestOverThreePasses) {
    const auto shorten = [] {
        if (ram(game::SlowTimer) > 1) ram(game::SlowTimer) = 1;
    };
    std::vector<int> requests_at_17;
    int passes_done = 0;
    bool in_17 = false;
    while (passes_done < 3) {
        ASSERT_TRUE(pass(shorten)) << frames_.size();
        if (frames_.size() == 2) {
            EXPECT_EQ(ram(game::SoundRequests + 4), 0x10) << "state 1";
            ram(game::SoundRequests + 4) = 0;
        }
        if (ram(game::TitleState) == 17) in_17 = true;
        if (in_17 && ram(game::TitleState) == 2) {
            in_17 = false;
            passes_done += 1;
            requests_at_17.push_back(ram(game::SoundRequests + 4));
            ram(game::SoundRequests + 4) = 0;
        }
    }
    EXPECT_EQ(requests_at_17, (std::vector<int>{0, 0, 0x10}));
    EXPECT_EQ(ram(0xD8), 2);
}

class AttractState : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(20);
        start_machine();
        bus_write(0x2000, 0x00);
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    // One step of the title program in a state; gives what it changed in RAM.
    std::map<uint16_t, uint8_t> step(uint8_t state, uint8_t frame, uint8_t pressed = 0) {
        ram(game::TitleState) = state;
        ram(game::FrameCounter) = frame;
        ram(game::PadPressed) = pressed;
        testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_8000_b0));
        return before.changes();
    }
    using Changes = std::map<uint16_t, uint8_t>;
};

TEST_F(AttractState, EndCases) {
    // 3 with the end marker next: SlowTimer $20, state 4, nothing requested.
    ram(0xC1) = 6;
    ram(game::SlowTimer) = 0;
    ram(game::PpuStringRequest) = 0;
    step(3, 0x10);
    EXPECT_EQ(ram(game::TitleState), 4);
    EXPECT_EQ(ram(game::SlowTimer), 0x20);
    EXPECT_EQ(ram(game::PpuStringRequest), 0);

    // 5 entered with $C1 = 4 and SlowTimer 8: index 0 first, no end.
    ram(0xC1) = 4;
    ram(game::SlowTimer) = 8;
    EXPECT_EQ(step(5, 0x04), (Changes{{game::PpuStringRequest, 10}, {0xC1, 1}}));
    ram(game::SlowTimer) = 0;
    EXPECT_EQ(step(5, 0x08), (Changes{{game::PpuStringRequest, 11}, {0xC1, 2}}));
    EXPECT_EQ(step(5, 0x0C), (Changes{{game::PpuStringRequest, 12}, {0xC1, 3}})) << "$C1 is 3";
    step(5, 0x10);
    EXPECT_EQ(ram(game::TitleState), 6);
    EXPECT_EQ(ram(game::SlowTimer), 0x18);

    // 8 with one record not yet done: the first group (0-3) waits unseen;
    // with it done the group is seen and the burst starts, the second (4-7)
    // still waits.
    for (int waiting = 0; waiting < 8; ++waiting) {
        SCOPED_TRACE(waiting);
        for (int r = 0; r < 8; ++r) cart(static_cast<uint16_t>(0x6EAA + 16 * r)) = r == waiting ? 0 : 1;
        ram(0xBF) = 0;
        ram(0xC0) = 0;
        ram(0xC7) = 0;
        ram(game::SlowTimer) = 0;
        step(8, 0x01);
        EXPECT_EQ(ram(game::TitleState), 8);
        EXPECT_EQ(ram(0xBF), waiting < 4 ? 0 : 1);
        EXPECT_EQ(ram(0xC0), waiting < 4 ? 0 : 1);
        EXPECT_EQ(ram(0xC7), waiting < 4 ? 0 : 1);
    }

    // 8 with all eight records done the first time while $BF is 0.
    for (int r = 0; r < 8; ++r) cart(static_cast<uint16_t>(0x6EAA + 16 * r)) = 1;
    ram(0xBF) = 0;
    ram(0xC0) = 0;
    ram(game::SlowTimer) = 0;
    step(8, 0x01);
    EXPECT_EQ(ram(0xBF), 1);
    EXPECT_EQ(ram(game::TitleState), 8);
    EXPECT_EQ(ram(0xC7), 1);
    // The frame that ends it runs the burst only: the records' waits $BC
    // and $BD are not stepped.
    ram(0xBC) = 5;
    ram(0xBD) = 5;
    step(8, 0x02);
    EXPECT_EQ(ram(game::TitleState), 9);
    EXPECT_EQ(ram(0xBC), 5);
    EXPECT_EQ(ram(0xBD), 5);

    // 13 reaching $C4 = $0B.
    ram(0xC4) = 0x0B;
    ram(game::PpuStringRequest) = 0;
    ram(0x00) = 0x77;
    for (uint16_t a = 0x0200; a < 0x0204; ++a) ram(a) = 0x77;
    // The first sprite hidden ($F4), with the pointer $00 of the hiding.
    EXPECT_EQ(step(13, 0x08), (Changes{{0x00, 0x00},
                                       {game::TitleState, 14},
                                       {game::SlowTimer, 0x30},
                                       {0xC4, 0x00},
                                       {0x0200, 0xF4},
                                       {0x0201, 0xF4},
                                       {0x0202, 0xF4},
                                       {0x0203, 0xF4}}));

    // 14 with $C4 = 5: on a step frame (every eighth, SlowTimer out) $C4
    // becomes 6 and the state 15; off the frame or with the timer running
    // nothing changes.
    ram(0xC4) = 0x05;
    ram(game::SlowTimer) = 2;
    EXPECT_EQ(step(14, 0x08), Changes{});
    ram(game::SlowTimer) = 0;
    EXPECT_EQ(step(14, 0x09), Changes{});
    EXPECT_EQ(step(14, 0x10), (Changes{{0xC4, 0x06}, {game::TitleState, 15}}));

    // 6: nothing while SlowTimer runs; then records 0 and 1 both done end
    // it, else the records not done move (two moves a frame: two rows down).
    // The bytes beside each done byte hold 1.
    struct Six {
        uint8_t slow, done0, done1, state_after, row0, row1;
    };
    for (const Six c : {Six{1, 1, 0, 6, 0x40, 0x40}, Six{1, 1, 1, 6, 0x40, 0x40}, Six{0, 1, 0, 6, 0x40, 0x42},
                        Six{0, 0, 1, 6, 0x42, 0x40}, Six{0, 1, 1, 7, 0x40, 0x40}}) {
        SCOPED_TRACE(testing::Message() << int(c.slow) << int(c.done0) << int(c.done1));
        for (uint16_t r : {0x6EA0, 0x6EB0}) {
            cart(r) = 0x40;
            cart(static_cast<uint16_t>(r + 5)) = 5;  // step count
            cart(static_cast<uint16_t>(r + 6)) = 1;  // row step
            cart(static_cast<uint16_t>(r + 8)) = 10;
            cart(static_cast<uint16_t>(r + 9)) = 1;
            cart(static_cast<uint16_t>(r + 0x0B)) = 1;
        }
        cart(0x6EAA) = c.done0;
        cart(0x6EBA) = c.done1;
        ram(game::SlowTimer) = c.slow;
        step(6, 0x01);
        EXPECT_EQ(ram(game::TitleState), c.state_after);
        EXPECT_EQ(cart(0x6EA0), c.row0);
        EXPECT_EQ(cart(0x6EB0), c.row1);
    }

    // 9 with sequence 2 run out: the demo's player in slot 0 at row $60,
    // column $7C, its animation index at its animation's start.
    ram(0xC0) = 0;
    ram(game::PlayerObject + 0x05) = 0x07;
    ram(game::PlayerObject + 0x06) = 0x0B;
    EXPECT_EQ(step(9, 0x03), (Changes{{game::TitleState, 10},
                                      {game::PlayerObject + 0x06, 0x07},
                                      {game::PlayerObject + 0x0D, 0x60},
                                      {game::PlayerObject + 0x0E, 0x7C}}));

    // 10 only becomes 11.
    ram(game::SlowTimer) = 3;
    EXPECT_EQ(step(10, 0x05), (Changes{{game::TitleState, 11}}));

    // Both clear the demo's object slots 0 and 1, the sequence indices, the
    // pad bytes and the name-table bits, and go back to state 2; $D8 counts
    // the passes down, and at 0 the request is stored whole.
    for (const uint8_t d8 : {1, 0}) {
        SCOPED_TRACE(int(d8));
        Changes want = {{game::TitleState, 2}, {game::PlayerUpdateFlag, 0x00}, {game::PadHeld, 0x00},
                        {game::PadRepeat, 0x00}, {game::PpuCtrlShadow, 0x90}};
        for (uint16_t a = 0; a <= 0x20; ++a) ram(game::ObjectTable + a) = static_cast<uint8_t>(0x40 + a);
        for (uint16_t a = 0; a < 0x20; ++a) want[game::ObjectTable + a] = 0x00;
        for (uint16_t a = 0xC1; a <= 0xC4; ++a) ram(a) = static_cast<uint8_t>(a), want[a] = 0x00;
        ram(game::PlayerUpdateFlag) = 0x01;
        ram(game::PadHeld) = 0x81;
        ram(game::PadRepeat) = 0x08;
        ram(game::PpuCtrlShadow) = 0x93;
        ram(0xD8) = d8;
        ram(game::SoundRequests + 4) = 0x01;
        ram(game::SlowTimer) = 0;
        ram(JUMP_SAVE_X) = 0x00;  // where the dispatch's jump-table call keeps X
        cpu.x = 0x00;
        if (d8) {
            want[0xD8] = 0x00;
        } else {
            want[0xD8] = 0x02;
            want[game::SoundRequests + 4] = 0x10;
        }
        want[game::PadPressed] = 0x00;
        EXPECT_EQ(step(17, 0x00, 0x40), want);  // B pressed: cleared with the others
    }
}

// The colour cycle queues nothing with a non-empty buffer or off its frame;
// phase $C3 = 9 uses the word at $8B01 (phase 1).
TEST_F(AttractState, ColourCycle) {
    struct Case {
        uint8_t frame, count, phase;
        bool queued;
    };
    for (const Case c : {Case{0x10, 4, 2, false}, Case{0x11, 0, 2, false}, Case{0x20, 0, 9, true}}) {
        ram(game::PpuWriteBuffer) = c.count;
        ram(game::PpuWriteBuffer + 1) = 0;
        ram(game::FrameCounter) = c.frame;
        ram(0xC3) = c.phase;
        ASSERT_FALSE(call(func_8AC7_b0));
        if (!c.queued) {
            EXPECT_EQ(ram(0xC3), c.phase);
            EXPECT_EQ(ram(game::PpuWriteBuffer + 1), 0);
            continue;
        }
        EXPECT_EQ(ram(0xC3), 10);
        const std::vector<uint8_t> want = {0x3F, 0x19, 0x01, 0x11, 0x3F, 0x1D, 0x01, 0x21, 0x00};
        for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(ram(static_cast<uint16_t>(0x07A1 + k)), want[k]) << k;
        EXPECT_EQ(ram(game::PpuBufferReady), 1);
    }
}

}  // namespace
