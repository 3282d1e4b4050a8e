// Pad reading (pressed, held, repeat, the B rule) and the countdown timers.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace {

using namespace game;

// Drives the pad reading and the timer step one call at a time and checks the RAM bytes each call
// leaves. Buttons go in through input_state, the routine runs through jsr, and the helpers check
// after every call that the stack pointer and the name stack are back where they began. The held
// byte and the repeat countdown left in cpu.ram by one read decide the result of the next, so the
// tests are ordered sequences of reads, and each table scenario begins with a new SetUp.
class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::reset_runtime();
        // The helpers compare S with this same value after each call, so a change here must be
        // made in read and timers_step too.
        cpu.s = 0xFD;
    }

    // One call of the pad reading with the given buttons down.
    void read(uint8_t pad1, uint8_t pad2 = 0) {
        input_state.pad1 = pad1;
        input_state.pad2 = pad2;
        EXPECT_FALSE(jsr(0xD000, func_C215));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }

    void timers_step() {
        EXPECT_FALSE(jsr(0xD000, func_C266));
        // X must end at $FF whatever the timers held; checking it here covers each call of a long
        // run.
        EXPECT_EQ(cpu.x, 0xFF);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
};

// Pad 1 read by read: what is held, and the pressed, repeat and countdown
// bytes that each read leaves.
TEST_F(Pads, PressedRepeatAndTheBRule) {
    struct Read {
        uint8_t held, pressed, repeat, timer;
    };
    struct Scenario {
        const char* name;
        std::vector<Read> reads;
    };
    // B is reported again whenever another button changes while B is down. In the first scenario A
    // going down gives $C0, A going up gives $40 again with the countdown back at 32, and only the
    // unchanged fourth read gives 0 and 31. Releasing B alone does not count as a change, but
    // releasing Right does restart the countdown.
    const Scenario scenarios[] = {
        {"B held while A goes down and up",
         {{PAD_B, 0x40, 0x40, 32}, {PAD_B | PAD_A, 0xC0, 0xC0, 32}, {PAD_B, 0x40, 0x40, 32}, {PAD_B, 0, 0, 31}}},
        {"B released while Right stays held: the countdown goes on",
         {{PAD_RIGHT | PAD_B, 0x41, 0x41, 32}, {PAD_RIGHT, 0, 0, 31}, {PAD_RIGHT, 0, 0, 30}}},
        {"B alone after nothing: an idle read wraps the countdown",
         {{0, 0, 0, 0xFF}, {PAD_B, 0x40, 0x40, 32}, {PAD_B, 0, 0, 31}}},
        {"Right released: no press, the countdown restarts",
         {{PAD_RIGHT, 0x01, 0x01, 32}, {0, 0, 0, 32}, {0, 0, 0, 31}}},
        {"B held while Right goes down: B reported again",
         {{PAD_B, 0x40, 0x40, 32}, {PAD_B, 0, 0, 31}, {PAD_B | PAD_RIGHT, 0x41, 0x41, 32}}},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // The framework calls SetUp once for the whole test, so each scenario calls it again to
        // start with no button held and a countdown of 0.
        SetUp();
        // A start value well above 0 keeps pad 2 from repeating: its countdown goes from $40 after
        // the first read to $3D after the fourth.
        cpu.ram[PadRepeatTimer + 1] = 0x41;
        for (size_t k = 0; k < sc.reads.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const Read& r = sc.reads[k];
            // Taken anew before each read, so stray writes elsewhere in RAM show too. A byte that
            // keeps its value is no change, such as PadHeld while B stays down, so the expected
            // list goes through differing.
            const testsupport::RamSnapshot before;
            read(r.held);
            // Pad 2 stays idle: its countdown runs; the work bytes end on
            // pad 2 (index 1, its old held byte 0).
            EXPECT_EQ(before.changes(),
                      before.differing({{PadHeld, r.held}, {PadPressed, r.pressed}, {PadRepeat, r.repeat},
                                        {PadRepeatTimer, r.timer},
                                        {PadRepeatTimer + 1, static_cast<uint8_t>(0x40 - k)},
                                        {0x00, 0x00}, {0x01, 0x01}}));
        }
    }
}

// Read 1 is the press and sets the countdown to 32. Read 33 brings it to 0, which repeats the
// button and starts a countdown of 8, hence 41, 49 and 57; the next repeat would be read 65, past
// the loop's end.
TEST_F(Pads, HeldButtonsRepeatAfter32ReadsThenEvery8) {
    std::set<int> pressed_at, repeat_at;
    for (int k = 1; k <= 60; ++k) {
        read(PAD_RIGHT);
        if (cpu.ram[PadPressed]) pressed_at.insert(k);
        if (cpu.ram[PadRepeat]) {
            EXPECT_EQ(cpu.ram[PadRepeat], PAD_RIGHT);
            repeat_at.insert(k);
        }
    }
    EXPECT_EQ(pressed_at, (std::set<int>{1}));
    EXPECT_EQ(repeat_at, (std::set<int>{1, 33, 41, 49, 57}));
}

TEST_F(Pads, CountdownAtZeroWrapsTo255) {
    // With Up already held, the first read sees no press that would set the countdown to 32. It
    // steps from 0 to 255 instead, reaches 0 at read 256, and repeats 8 reads later.
    cpu.ram[PadHeld] = PAD_UP;
    cpu.ram[PadRepeatTimer] = 0;
    std::set<int> repeat_at;
    for (int k = 1; k <= 270; ++k) {
        read(PAD_UP);
        if (cpu.ram[PadRepeat]) repeat_at.insert(k);
    }
    EXPECT_EQ(repeat_at, (std::set<int>{256, 264}));
}

TEST_F(Pads, BothPadsStrobedAndReadInTurn) {
    // Start is down before and after, so only Left counts as pressed on pad 2.
    cpu.ram[PadHeld + 1] = PAD_START | PAD_B;
    cpu.ram[PadRepeatTimer] = 0x11;
    const testsupport::RamSnapshot before;
    testsupport::bus_record_start();
    read(PAD_A, PAD_LEFT | PAD_START);
    const std::vector<testsupport::BusAccess> accesses = testsupport::bus_record_stop();

    // $00 ends as pad 2's old held byte without B.
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x00, PAD_START},
                                                             {0x01, 0x01},
                                                             {PadPressed, PAD_A},
                                                             {PadPressed + 1, PAD_LEFT},
                                                             {PadHeld, PAD_A},
                                                             {PadHeld + 1, PAD_LEFT | PAD_START},
                                                             {PadRepeat, PAD_A},
                                                             {PadRepeat + 1, PAD_LEFT},
                                                             {PadRepeatTimer, 32},
                                                             {PadRepeatTimer + 1, 32}}));
    EXPECT_EQ(cpu.a, PAD_LEFT | PAD_START);  // pad 2's held byte
    EXPECT_EQ(cpu.x, 1);

    std::string trace;
    for (const auto& a : accesses) {
        char item[16];
        if (a.kind == 'W')
            std::snprintf(item, sizeof item, "W%04X=%d ", a.addr, a.value);
        else
            std::snprintf(item, sizeof item, "R%04X ", a.addr);
        trace += item;
    }
    std::string expected;
    // Each pad gets its own strobe, 1 then 0, before its eight reads. Both strobes go to $4016,
    // since $4017 has no strobe of its own.
    for (const char* port : {"R4016 ", "R4017 "}) {
        expected += "W4016=1 W4016=0 ";
        for (int k = 0; k < 8; ++k) expected += port;
    }
    EXPECT_EQ(trace, expected);
}

TEST_F(Pads, TimersCountDownAndSlowTimerStepsOnceInTen) {
    struct Case {
        const char* name;
        uint8_t divider, timer_a, timer_b, slow;
        int calls;
        uint8_t divider_after, timer_a_after, timer_b_after, slow_after;
    };
    // The slow timer steps when the divider drops below 0 and is set back to 9. From 9, calls 10,
    // 20 and 30 do this, so a slow timer of 3 is still 1 after 29 calls. A divider of $85 becomes
    // $84, which has bit 7 set and so counts as below 0.
    const Case cases[] = {
        {"power-on: the divider runs out at once", 0, 0, 0, 0, 1, 9, 0, 0, 0},
        {"slow timer 3 after a reload: 29 calls", 9, 0, 0, 3, 29, 0, 0, 0, 1},
        {"slow timer 3 after a reload: 30 calls", 9, 0, 0, 3, 30, 9, 0, 0, 0},
        {"frame timers reach 0 and stay", 5, 3, 1, 0, 3, 2, 0, 0, 0},
        {"frame timers stay at 0", 9, 3, 2, 0, 6, 3, 0, 0, 0},
        {"divider $85 counts as run out", 0x85, 0, 0, 5, 1, 9, 0, 0, 4},
        {"divider 1: no slow step yet", 1, 7, 7, 5, 1, 0, 6, 6, 5},
        {"divider 1: slow step on the second call", 1, 7, 7, 5, 2, 9, 5, 5, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        cpu.ram[TimerDivider] = k.divider;
        cpu.ram[FrameTimerA] = k.timer_a;
        cpu.ram[FrameTimerB] = k.timer_b;
        cpu.ram[SlowTimer] = k.slow;
        const testsupport::RamSnapshot before;
        for (int n = 0; n < k.calls; ++n) timers_step();
        EXPECT_EQ(before.changes(), before.differing({{TimerDivider, k.divider_after},
                                                      {FrameTimerA, k.timer_a_after},
                                                      {FrameTimerB, k.timer_b_after},
                                                      {SlowTimer, k.slow_after}}));
    }
}

}  // namespace
