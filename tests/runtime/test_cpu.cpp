// Power-on state, the cycle budget, vertical blanks and the NMI step.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

using testsupport::InesBuilder;

class CycleBudget : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::load_image(InesBuilder{});
        // Headless frames: the callback runs the NMI and counts the frame
        // without touching any window or input device.
        smoke_state.frames = INT_MAX;
    }
    void TearDown() override { testsupport::reset_runtime(); }

    static void set_cycles(uint32_t cycles) { frame_timing.frame_cycles = cycles; }
};

TEST_F(CycleBudget, CountsBelowOneAsOne) {
    for (int n : {0, -5}) {
        uint32_t total = frame_timing.total_cycles, calls = frame_timing.cycle_calls;
        uint32_t frame = frame_timing.frame_cycles;
        cpu_add_cycles(n);
        EXPECT_EQ(frame_timing.total_cycles, total + 1) << n;
        EXPECT_EQ(frame_timing.cycle_calls, calls + 1) << n;
        EXPECT_EQ(frame_timing.frame_cycles, frame + 1) << n;
    }
}

TEST_F(CycleBudget, RaisesOnlyAfterTheBudgetAndDropsTheExcess) {
    set_cycles(29778);
    cpu_add_cycles(2);  // exactly 29780
    EXPECT_EQ(frame_timing.frame_cycles, 29780u);
    EXPECT_EQ(ppu_regs.status & 0x80, 0);

    cpu_add_cycles(7);  // 29787: raise, count restarts at 0 (not 7)
    EXPECT_EQ(frame_timing.frame_cycles, 0u);
    EXPECT_EQ(ppu_regs.status & 0x80, 0x80);
}

TEST_F(CycleBudget, RaiseWithNmiOnRunsTheFrameCallback) {
    ppu_regs.ctrl = 0x80;
    set_cycles(29780);
    cpu_add_cycles(1);
    EXPECT_EQ(frame_timing.callback_count, 1u);
    EXPECT_EQ(frame_timing.nmi_count, 1u);
    EXPECT_EQ(frame_timing.frame_counter, 1u);
    EXPECT_EQ(frame_timing.vblank_depth, 0);
    EXPECT_EQ(cpu.ram[0x1A], 1) << "the test game's NMI routine ran";
}

TEST_F(CycleBudget, NmiOffRaisesWithoutCallback) {
    ppu_regs.status = 0x40;
    set_cycles(29780);
    cpu_add_cycles(1);
    EXPECT_EQ(ppu_regs.status, 0x80) << "VBlank set, sprite-0 cleared";
    EXPECT_EQ(frame_timing.callback_count, 0u);
    EXPECT_EQ(frame_timing.vblank_depth, 0);
    EXPECT_EQ(cpu.ram[0x1A], 0);
    EXPECT_EQ(frame_timing.frame_counter, 0u);
}

TEST_F(CycleBudget, VblankRaiseResetsScrollAndSplitState) {
    ppu_regs.ctrl = 0x3B;  // NMI off, bits 3-5 set, name table 3
    ppu_regs.scroll_x = 5;
    ppu_regs.scroll_y = 6;
    ppu_regs.split_scroll_x = 7;
    ppu_regs.status_polls = 2;
    ppu_regs.split_seen = 1;
    ppu_regs.status = 0x07;
    set_cycles(29781);
    cpu_add_cycles(1);
    EXPECT_EQ(ppu_regs.status, 0x87);
    EXPECT_EQ(ppu_regs.scroll_x, 0);
    EXPECT_EQ(ppu_regs.scroll_y, 0);
    EXPECT_EQ(ppu_regs.split_scroll_x, 0);
    EXPECT_EQ(ppu_regs.split_ctrl, 0x38);
    EXPECT_EQ(ppu_regs.status_polls, 0);
    EXPECT_EQ(ppu_regs.split_seen, 0);
}

// A VBlank that comes at depth 1 or 2 waits; at 44672 it is forced.
struct ForcedCase {
    int depth;
    bool nmi_on;
    uint32_t start;
    bool pending_after;
    bool forced;
    uint8_t ram_1a, ram_20;
};

TEST_F(CycleBudget, PendingAndForcedRaises) {
    const ForcedCase cases[] = {
        {1, true, 29780, true, false, 0, 0},   // first passing: pending
        {2, true, 44670, true, false, 0, 0},   // 44671: still pending
        {2, true, 44671, false, true, 1, 1},   // 44672: nested callback at depth 3, no NMI
        {1, true, 44671, false, true, 1, 1},   // nested callback at depth 2 skips the NMI too
        {2, false, 44671, false, true, 1, 0},  // NMI off: only $1A
    };
    for (const ForcedCase& fc : cases) {
        SetUp();
        ppu_regs.ctrl = fc.nmi_on ? 0x80 : 0x00;
        frame_timing.vblank_depth = fc.depth;
        set_cycles(fc.start);
        cpu_add_cycles(1);
        SCOPED_TRACE(testing::Message() << "depth " << fc.depth << " start " << fc.start);
        EXPECT_EQ(frame_timing.vblank_pending, fc.pending_after ? 1 : 0);
        EXPECT_EQ(frame_timing.forced_count, fc.forced ? 1u : 0u);
        EXPECT_EQ(frame_timing.forced_nmi_off_count, fc.forced && !fc.nmi_on ? 1u : 0u);
        EXPECT_EQ(cpu.ram[0x1A], fc.ram_1a);
        EXPECT_EQ(cpu.ram[0x20], fc.ram_20);
        EXPECT_EQ(frame_timing.vblank_depth, fc.depth) << "depth restored";
        EXPECT_EQ(frame_timing.frame_counter, 0u) << "a nested callback counts no frame";
        EXPECT_EQ(frame_timing.frame_cycles, fc.forced ? 0u : fc.start + 1);
        EXPECT_EQ(frame_timing.callback_count, fc.forced && fc.nmi_on ? 1u : 0u);
    }
}

TEST_F(CycleBudget, DepthThreeOnlyCountsOverruns) {
    ppu_regs.ctrl = 0x80;
    frame_timing.vblank_depth = 3;
    set_cycles(50000);
    cpu_add_cycles(1);
    EXPECT_EQ(frame_timing.overrun_count, 1u);
    EXPECT_EQ(frame_timing.vblank_pending, 0);
    EXPECT_EQ(frame_timing.frame_cycles, 50001u);
    EXPECT_EQ(frame_timing.callback_count, 0u);
}

TEST_F(CycleBudget, PendingDelivery) {
    struct Case {
        int depth;
        bool nmi_on;
        uint8_t ram_1a;
        uint64_t frames;
    };
    const Case cases[] = {{0, false, 0, 0}, {1, false, 1, 0}, {0, true, 1, 1}};
    for (const Case& c : cases) {
        SetUp();
        ppu_regs.ctrl = c.nmi_on ? 0x80 : 0;
        frame_timing.vblank_depth = c.depth;
        frame_timing.vblank_pending = 1;
        set_cycles(123);
        vblank_deliver_pending();
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(frame_timing.vblank_pending, 0);
        EXPECT_EQ(ppu_regs.status & 0x80, 0x80);
        if (!c.nmi_on) {
            EXPECT_EQ(frame_timing.frame_cycles, 0u);
        }
        EXPECT_EQ(cpu.ram[0x1A], c.ram_1a);
        EXPECT_EQ(frame_timing.frame_counter, c.frames);
        EXPECT_EQ(frame_timing.vblank_depth, c.depth);
    }
    // Nothing pending: nothing happens.
    SetUp();
    set_cycles(123);
    vblank_deliver_pending();
    EXPECT_EQ(frame_timing.frame_cycles, 123u);
}

TEST_F(CycleBudget, RaiseAtDepthZeroKeepsAnEarlierPendingVblank) {
    frame_timing.vblank_pending = 1;
    set_cycles(29780);
    cpu_add_cycles(1);
    EXPECT_EQ(frame_timing.vblank_pending, 1);
}

TEST_F(CycleBudget, DepthStepNeverGoesBelowZero) {
    vblank_depth_step(0);
    EXPECT_EQ(vblank_depth(), 0);
    vblank_depth_step(1);
    vblank_depth_step(1);
    EXPECT_EQ(vblank_depth(), 2);
    vblank_suppress();
    EXPECT_EQ(vblank_depth(), 3);
    vblank_restore();
    EXPECT_EQ(vblank_depth(), 2);
    vblank_reset();
    EXPECT_EQ(vblank_depth(), 0);
}

TEST_F(CycleBudget, TakeAccessorsReadAndClear) {
    frame_timing.nmi_count = 4;
    frame_timing.forced_nmi_off_count = 300;
    frame_timing.overrun_count = 2;
    frame_timing.forced_count = 70000;
    EXPECT_EQ(frame_counters_take_nmi_count(), 4u);
    EXPECT_EQ(frame_counters_take_nmi_count(), 0u);
    EXPECT_EQ(frame_counters_take_forced_word(), 255u << 24 | 2u << 16 | 65535u);
    EXPECT_EQ(frame_counters_take_forced_word(), 0u);
    cpu_add_cycles(3);
    EXPECT_EQ(frame_counters_take_total_cycles(), 3u);
    EXPECT_EQ(frame_counters_take_call_count(), 1u);
}

TEST_F(CycleBudget, NmiStepRestoresTheInterruptedRegisters) {
    ppu_regs.ctrl = 0x80;
    cpu.a = 0x11;
    cpu.x = 0x22;
    cpu.y = 0x33;
    cpu.s = 0xF0;
    cpu.n = 1;
    cpu.v = 1;
    cpu.d = 1;
    cpu.i = 0;
    cpu.z = 0;
    cpu.c = 1;
    frame_timing.vblank_depth = 1;
    cpu_nmi_step();
    EXPECT_EQ(cpu.ram[0x1A], 1) << "the NMI routine ran";
    EXPECT_EQ(cpu.a, 0x11);
    EXPECT_EQ(cpu.x, 0x22);
    EXPECT_EQ(cpu.y, 0x33);
    EXPECT_EQ(cpu.s, 0xF0);
    EXPECT_EQ((std::array<uint8_t, 6>{cpu.n, cpu.v, cpu.d, cpu.i, cpu.z, cpu.c}),
              (std::array<uint8_t, 6>{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(frame_timing.vblank_depth, 1);
    // Outer frame at $1F0..$1EE: return $0000 and P = $E9 (N V 1 D C).
    EXPECT_EQ(cpu.ram[0x1F0], 0x00);
    EXPECT_EQ(cpu.ram[0x1EF], 0x00);
    EXPECT_EQ(cpu.ram[0x1EE], 0xE9);
    EXPECT_EQ(name_stack.depth, 0);
}

// The test game's NMI routine with $07F0 set leaves A, X, Y, every flag and
// S changed and ends with an RTS: only the runtime puts them back.
TEST_F(CycleBudget, NmiStepRestoresWhatAnUntidyRoutineLeaves) {
    ppu_regs.ctrl = 0x80;
    cpu.ram[0x07F0] = 0x5A;
    cpu.a = 0x11;
    cpu.x = 0x22;
    cpu.y = 0x33;
    cpu.s = 0xF0;
    cpu_split_p(0xE9);  // N V D C set, I Z clear
    frame_timing.vblank_depth = 1;
    cpu_nmi_step();
    EXPECT_EQ(cpu.ram[0x07F1], 0xEA - 3) << "outer frame, the entry's frame and three pushes";
    EXPECT_EQ(cpu.ram[0x1A], 0) << "the untidy path";
    EXPECT_EQ((std::array<uint8_t, 4>{cpu.a, cpu.x, cpu.y, cpu.s}), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0xF0}));
    EXPECT_EQ((std::array<uint8_t, 6>{cpu.n, cpu.v, cpu.d, cpu.i, cpu.z, cpu.c}),
              (std::array<uint8_t, 6>{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(cpu.ram[0x1EE], 0xE9) << "the outer frame's P";
    EXPECT_EQ(cpu.ram[0x1EB], 0xE9) << "the entry's frame below it";
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(CycleBudget, NestedNmiStepOnlyMarksTheFrame) {
    ppu_regs.ctrl = 0x80;
    frame_timing.vblank_depth = 2;
    cpu.s = 0xF0;
    cpu_nmi_step();
    EXPECT_EQ(cpu.ram[0x1A], 1);
    EXPECT_EQ(cpu.ram[0x20], 1);
    EXPECT_EQ(cpu.ram[0x1F0], 0) << "no interrupt frame";
    EXPECT_EQ(cpu.s, 0xF0);
}

TEST_F(CycleBudget, NmiStepWithNmiDisabledRunsNothing) {
    ppu_regs.ctrl = 0x00;
    frame_timing.vblank_depth = 1;
    cpu.s = 0xF0;
    cpu_nmi_step();
    EXPECT_EQ(cpu.ram[0x1A], 0);
    EXPECT_EQ(cpu.ram[0x20], 0);
    EXPECT_EQ(cpu.s, 0xF0);
}

TEST_F(CycleBudget, NmiEntryPushesItsFrameWithStackWrap) {
    cpu.s = 0x01;
    cpu.n = 1;
    nmi_entry();
    EXPECT_EQ(cpu.ram[0x101], 0x00);
    EXPECT_EQ(cpu.ram[0x100], 0x00);
    EXPECT_EQ(cpu.ram[0x1FF], 0xA4) << "P with bit 5 set, bit 4 clear (N and I)";
    // The routine's RTI removes the frame again and pulls the $0000 return.
    EXPECT_EQ(cpu.s, 0x01);
    EXPECT_EQ(return_target, 0);
    EXPECT_EQ(name_stack.depth, 0);
}

constexpr uint32_t kSmallBound = 1000000;

// A loop that never ends, in func_B8AF called from func_C0D9: it charges
// cycles until the work bound stops it. Past 64 times the small bound of
// these tests it gives up: the bound did not stop it.
void loop_in_b8af() {
    name_push("func_C0D9");
    name_push("func_B8AF");
    for (uint64_t ran = 0; ran < 64ull * kSmallBound; ran += 7) cpu_add_cycles(7);
    throw std::runtime_error("the work bound did not stop the loop");
}

// In a test, a call past the work bound is ended by RunawayRoutine, which
// names the routines; forced frames of an NMI routine that does not return
// do not move the mark.
TEST_F(CycleBudget, LoopPastTheWorkBoundIsStoppedWithItsRoutinesNamed) {
    const struct {
        const char* what;
        int depth;
        bool nmi_on;
    } cases[] = {{"game code with NMI off", 0, false}, {"the NMI routine, frames forced meanwhile", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        work_bound.limit = kSmallBound;
        ppu_regs.ctrl = c.nmi_on ? 0x80 : 0x00;
        frame_timing.vblank_depth = c.depth;
        const uint32_t start = frame_timing.total_cycles;
        std::string text;
        try {
            loop_in_b8af();
        } catch (const testsupport::RunawayRoutine& stopped) {
            text = stopped.what();
        }
        const uint32_t ran = frame_timing.total_cycles - start;
        EXPECT_GT(ran, kSmallBound);
        EXPECT_LE(ran, kSmallBound + FORCED_VBLANK_CYCLES + 7) << "checked at least once per forced frame";
        EXPECT_EQ(text, "func_B8AF runs away: " + std::to_string(ran) +
                            " cycles without returning (running func_C0D9 > func_B8AF)");
        if (c.nmi_on) { EXPECT_GE(frame_timing.forced_count, 20u); }
    }
}

// A return of the NMI routine moves the mark when the main code took the
// last frame (it cleared the flag at $1A that the NMI routine sets): a game
// that waits for its frames never reaches the bound, and taking the total
// cycles keeps the distance; a main code that never gets back to its wait
// passes the bound while the NMIs go on.
TEST_F(CycleBudget, TheNmisReturnMovesTheMarkOnlyWhenTheMainCodeTookTheFrame) {
    work_bound.limit = kSmallBound;
    ppu_regs.ctrl = 0x80;
    for (uint32_t ran = 0; ran < 20 * kSmallBound; ran += 7) {
        cpu_add_cycles(7);
        cpu.ram[0x1A] = 0;
    }
    EXPECT_GE(frame_timing.frame_counter, 20 * kSmallBound / 29787);
    const uint32_t since = frame_timing.total_cycles - work_bound.mark;
    EXPECT_LE(since, FRAME_BUDGET_CYCLES + 7);
    frame_counters_take_total_cycles();
    EXPECT_EQ(frame_timing.total_cycles - work_bound.mark, since);

    const uint64_t frames = frame_timing.frame_counter;
    const uint32_t start = frame_timing.total_cycles;
    std::string text;
    try {
        name_push("func_82A3_b0");
        for (uint64_t k = 0; k < 64ull * kSmallBound; k += 7) cpu_add_cycles(7);
    } catch (const testsupport::RunawayRoutine& stopped) {
        text = stopped.what();
    }
    const uint32_t ran = frame_timing.total_cycles - start;
    EXPECT_GE(frame_timing.frame_counter - frames, kSmallBound / 29787) << "the NMIs went on";
    EXPECT_GT(ran, kSmallBound);
    EXPECT_LE(ran, kSmallBound + 2 * (FRAME_BUDGET_CYCLES + 7)) << "marked at most once more, by the first NMI";
    EXPECT_EQ(text.substr(0, text.find(':')), "func_82A3_b0 runs away");
    EXPECT_NE(text.find("(running func_82A3_b0)"), std::string::npos) << text;
}

// In a run (the hook returns), the process ends with 1 after one line on
// stderr that names the routines.
TEST_F(CycleBudget, PastTheWorkBoundARunEndsNamingTheRoutines) {
    const struct {
        int depth;
        const char* line;
        bool nmi_on = false;  // at depth 0: the NMIs go on, the frames are never taken
    } cases[] = {
        {0, "\\[runtime\\] FATAL: the game ran [0-9]+ cycles with no NMI \\(frame 7\\), in func_C0D9 > func_B8AF: "
            "a loop that never ends\\. Stopping\\."},
        {2, "\\[runtime\\] FATAL: the NMI routine ran [0-9]+ cycles without returning \\(frame 7\\), in "
            "func_C0D9 > func_B8AF: a loop that never ends\\. Stopping\\."},
        {0, "\\[runtime\\] FATAL: the game ran [0-9]+ cycles without getting back to its wait for a frame "
            "\\(frame [0-9]+\\), in func_C0D9 > func_B8AF: a loop that never ends\\. Stopping\\.", true},
    };
    for (const auto& c : cases) {
        SetUp();
        work_bound.limit = kSmallBound;
        ppu_regs.ctrl = c.depth > 0 || c.nmi_on ? 0x80 : 0x00;
        frame_timing.vblank_depth = c.depth;
        frame_timing.frame_counter = 7;
        EXPECT_EXIT(
            {
                runtime_hooks.work_bound_passed = [](const char*, uint32_t) {};
                loop_in_b8af();
            },
            testing::ExitedWithCode(1), c.line);
    }
}

TEST(RuntimeInit, PowerOnState) {
    testsupport::reset_runtime();
    std::memset(cpu.ram, 0x55, sizeof cpu.ram);
    std::memset(cart_ram.data, 0, sizeof cart_ram.data);
    cpu.a = cpu.x = cpu.y = 9;
    cpu.c = cpu.z = cpu.n = cpu.v = cpu.d = 1;
    ppu_mem.chr_is_rom = 0;
    ppu_mem.pattern[5] = 7;
    ppu_mem.oam[3] = ppu_mem.palette[4] = ppu_mem.name_tables[100] = 1;
    runtime_init();
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(cpu.i, 1);
    for (uint8_t r : {cpu.a, cpu.x, cpu.y, cpu.reserved, cpu.n, cpu.v, cpu.d, cpu.z, cpu.c}) EXPECT_EQ(r, 0);
    for (uint8_t b : cpu.ram) ASSERT_EQ(b, 0);
    for (uint8_t b : cart_ram.data) ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(ppu_mem.pattern[5], 0);
    EXPECT_EQ(ppu_mem.oam[3] | ppu_mem.palette[4] | ppu_mem.name_tables[100], 0);

    ppu_mem.chr_is_rom = 1;
    ppu_mem.pattern[5] = 7;
    runtime_init();
    EXPECT_EQ(ppu_mem.pattern[5], 7) << "CHR ROM contents stay";
    testsupport::reset_runtime();
}

}  // namespace
