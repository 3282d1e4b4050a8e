// The game-state dispatch of every main-loop pass and the handler of state 7.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/core/boot_harness.h"
#include "tests/support/support.h"

extern const DispatchList game_state_dispatch_dispatch;

namespace test_state_dispatch {
namespace {

int title_step_calls[8];

void title_step() {
    ROUTINE();
    title_step_calls[mapper_state.current_bank & 7] += 1;
    return rts();
}

void sound_entry() {
    ROUTINE();
    return rts();
}

// The sound entry of the table test: reports which routine the NMI
// interrupted (the one below func_C114 on the name stack) and ends the child.
void report_interrupted_routine() {
    std::fprintf(stderr, "interrupted: %s state=%d\n", name_stack.depth > 1 ? name_stack.names[1] : "(none)",
                 cpu.ram[game::GameState]);
    std::fflush(stderr);
    std::_Exit(0);
}

std::vector<DispatchEntry> test_rows(RoutineFn sound) {
    std::vector<DispatchEntry> rows;
    for (int8_t bank = 0; bank <= 5; ++bank) {
        rows.push_back({0x8000, bank, title_step, "title_step"});
        rows.push_back({0xB3E4, bank, sound, "sound_entry"});
    }
    return rows;
}

// The cycles of func_C114 from its first instruction to the first
// instruction of the state's handler, without Start: LDA, BEQ, LDA, AND,
// BEQ, LDA, then the jump-table call (6 + 57).
constexpr uint32_t DISPATCH_CYCLES = 3 + 2 + 3 + 2 + 2 + 3 + 6 + JUMP_TABLE_CYCLES;

class StateDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // A processor-time cap: a handler that waits for an NMI that never comes.
        testsupport::cpu_alarm(20);
        testsupport::load_image(testsupport::InesBuilder{});
        rows_ = testsupport::program_rows_with(test_rows(sound_entry));
        testsupport::use_dispatch_entries(rows_);
        smoke_state.frames = INT_MAX;  // headless frames
        cpu.ram[game::Mmc1ControlShadow] = 0x0E;
        cpu.ram[game::PpuCtrlShadow] = 0x80;
        bus_write(0x2000, 0x80);
        cpu.s = 0xF0;
        for (int& c : title_step_calls) c = 0;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }

    static void map_bank(int bank) {
        for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((bank >> k) & 1));
    }

    testsupport::TempDir dir_;
    std::vector<DispatchEntry> rows_;
};

// Each state runs its own handler: the NMI is made to come inside the first
// instruction after the jump-table call, and the sound entry names the
// routine it interrupted.
TEST_F(StateDispatch, EachStateRunsItsHandler) {
    const char* const handlers[10] = {"func_C801", "func_C81D", "func_C8D1", "func_C92B", "func_C9A6",
                                      "func_C9B1", "func_C9C4", "func_C155", "func_C9D7", "func_C494"};
    for (int state = 0; state < 10; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EXIT(
            {
                rows_ = testsupport::program_rows_with(test_rows(report_interrupted_routine));
                testsupport::use_dispatch_entries(rows_);
                cpu.ram[game::GameState] = static_cast<uint8_t>(state);
                cpu.ram[game::NmiDoneFlag] = 1;  // the NMI does only DMA, sound and play time
                frame_timing.frame_cycles = FRAME_BUDGET_CYCLES - DISPATCH_CYCLES;
                func_C114();
                std::fprintf(stderr, "no NMI\n");
                std::_Exit(1);
            },
            testing::ExitedWithCode(0), std::string("interrupted: ") + handlers[state] + " state=" + std::to_string(state));
    }
}

TEST_F(StateDispatch, DispatchCostsTheJumpTableCallAndTheHandler) {
    cpu.ram[game::GameState] = 7;
    const uint32_t before = frame_timing.total_cycles;
    func_C114();
    EXPECT_EQ(frame_timing.total_cycles - before, DISPATCH_CYCLES + 5 + 6) << "INC $1E, RTS of func_C155";
}

// Title mode: a jump to $8000 of the mapped bank, whose return ends the
// dispatch; Start and the state are not looked at.
TEST_F(StateDispatch, TitleModeJumpsToTheTitleProgramOfTheMappedBank) {
    for (int bank : {0, 2}) {
        SetUp();
        map_bank(bank);
        cpu.ram[game::TitleMode] = 1;
        cpu.ram[game::GameState] = 3;
        cpu.ram[game::PadPressed] = 0x10;
        cpu.ram[game::PauseFlag] = 0;
        const int depth = name_stack.depth;
        func_C114();
        EXPECT_EQ(title_step_calls[bank], 1) << bank;
        EXPECT_EQ(cpu.ram[game::GameState], 3);
        EXPECT_EQ(cpu.ram[game::PauseFlag], 0);
        EXPECT_EQ(cpu.s, 0xF2) << "the title step's RTS is the dispatch's return";
        EXPECT_EQ(name_stack.depth, depth);
    }
}

// Start switches play (3) and pause (5) both ways, toggles PauseFlag and
// asks for the switch sound; in other states it changes nothing. The new
// state's handler runs in the same pass (with the pads of pad 2 clear, the
// pause handler keeps state 5; the play handler keeps state 3 with the
// player's status 0).
TEST_F(StateDispatch, StartSwitchesBetweenPlayAndPause) {
    struct Case {
        uint8_t state, pressed, pause;
        uint8_t want_state, want_pause;
        bool sound;
    };
    const Case cases[] = {
        {3, 0x10, 0, 5, 1, true},  {5, 0x10, 1, 3, 0, true},  {3, 0x90, 0, 5, 1, true},
        {3, 0x00, 0, 3, 0, false}, {5, 0xEF, 1, 5, 1, false}, {7, 0x10, 0, 8, 0, false},
        {9, 0x10, 0, 9, 0, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.state) + " pressed " + std::to_string(t.pressed));
        SetUp();
        cpu.ram[game::GameState] = t.state;
        cpu.ram[game::PadPressed] = t.pressed;
        cpu.ram[game::PauseFlag] = t.pause;
        cpu.ram[game::SlowTimer] = 1;  // state 9 keeps waiting
        cpu.ram[game::SoundRequests] = 0x20;
        func_C114();
        EXPECT_EQ(cpu.ram[game::GameState], t.want_state);
        EXPECT_EQ(cpu.ram[game::PauseFlag], t.want_pause);
        EXPECT_EQ(cpu.ram[game::SoundRequests], t.sound ? 0x22 : 0x20);
    }
}

// $C121 enters at the state test: Start is taken as pressed.
TEST_F(StateDispatch, EntryAtTheStateTestSwitchesWithoutStart) {
    cpu.ram[game::GameState] = 3;
    cpu.ram[game::PadPressed] = 0;
    cpu.ram[game::PauseFlag] = 0;
    cpu.ram[game::SoundRequests] = 0x20;
    func_C121();
    EXPECT_EQ(cpu.ram[game::GameState], 5);
    EXPECT_EQ(cpu.ram[game::PauseFlag], 1);
    EXPECT_EQ(cpu.ram[game::SoundRequests], 0x22);
}

TEST_F(StateDispatch, JumpTableSavesXAndY) {
    cpu.ram[game::GameState] = 7;
    cpu.x = 0x12;
    cpu.y = 0x34;
    func_C114();
    EXPECT_EQ(cpu.ram[game::JumpSaveX], 0x12);
    EXPECT_EQ(cpu.ram[game::JumpSaveY], 0x34);
    EXPECT_EQ(cpu.ram[game::GameState], 8);
    EXPECT_EQ(cpu.s, 0xF2) << "the handler's RTS is the dispatch's return";
}

// A state without a handler reports an inline miss for $C13E and runs
// nothing; the dispatch leaves without a return of its own, so its caller's
// stack check unwinds.
TEST_F(StateDispatch, StateWithoutHandlerIsAnInlineMiss) {
    for (uint8_t state : {10, 0x80, 0xFF}) {
        SetUp();
        cpu.ram[game::GameState] = state;
        const uint32_t misses = dispatch_miss_info().miss_count;
        testsupport::capture_stdout();
        func_C114();
        const std::string out = testsupport::captured_stdout();
        char want[64];
        std::snprintf(want, sizeof want, "[Dispatch] INLINE MISS @$C13E A=%d (0x%02X)", state, state);
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_EQ(dispatch_miss_info().miss_count, misses + 1);
        EXPECT_EQ(cpu.ram[game::GameState], state);
        EXPECT_EQ(cpu.s, 0xF0);
    }
}

TEST_F(StateDispatch, StateSevenStepsToEight) {
    cpu.ram[game::GameState] = 7;
    cpu.a = 0x44;
    const testsupport::RamSnapshot before;
    func_C155();
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{game::GameState, 8}}));
    EXPECT_EQ(cpu.a, 0x44);
    EXPECT_EQ(cpu.s, 0xF2);
}

TEST(StateDispatchList, ListsEveryEntryPointOnce) {
    const std::set<std::tuple<uint16_t, int, std::string>> want = {
        {0xC114, -1, "func_C114"}, {0xC121, -1, "func_C121"}, {0xC155, -1, "func_C155"}};
    std::set<std::tuple<uint16_t, int, std::string>> got;
    for (size_t k = 0; k < game_state_dispatch_dispatch.count; ++k) {
        const DispatchEntry& e = game_state_dispatch_dispatch.entries[k];
        got.insert({e.addr, e.bank, e.name});
    }
    EXPECT_EQ(got.size(), game_state_dispatch_dispatch.count);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace test_state_dispatch
