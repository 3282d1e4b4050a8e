// A scripted run of the game states through real main-loop passes (bank
// request, timers, state dispatch, the wait for the NMI) with the real NMI
// routine, the translated subsystems and a scripted title
// program: title hand-off, new game, room build, enter play, start sequence,
// play, a hold, pause, password display, resumed game, the player's death and
// the hand-over back to the title program. Each step takes exactly the number
// of passes that the handlers and the slow timer imply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "tests/game/states/states_harness.h"

namespace test_state_sequence {
namespace {

constexpr int TITLE = -1;     // the title program's pass
constexpr int PASS_CAP = 3000;  // the whole run

uint8_t& ram(uint16_t addr) { return cpu.ram[addr]; }

using Runs = std::vector<std::pair<int, int>>;  // handler, passes in a row

void add_run(Runs& runs, int handler, int passes) {
    if (passes <= 0) return;
    if (!runs.empty() && runs.back().first == handler)
        runs.back().second += passes;
    else
        runs.push_back({handler, passes});
}

class StateSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // A processor-time cap: a loop inside a routine that never ends fails the test.
        testsupport::cpu_alarm(20);
        stateshelp::start_machine();
        cart_ram.data[game::SpecialPasswordFlag - 0x6000] = 0;
        cart_ram.data[game::PaletteSetFlag - 0x6000] = 0;
        stateshelp::title_step = [this] {
            if (title_action) title_action();
        };
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        stateshelp::title_step = nullptr;
        testsupport::reset_runtime();
    }

    // One main-loop pass; `before` runs just before the state dispatch.
    // Records the handler that the dispatch runs.
    void pass(const std::function<void()>& before = {}) {
        ASSERT_LT(passes, PASS_CAP);
        passes += 1;
        const bool ok = stateshelp::run_pass([&] {
            if (before) before();
            add_run(seen, stateshelp::coming_handler(), 1);
        });
        ASSERT_TRUE(ok) << "pass " << passes;
    }

    // Passes until `done` holds after a pass; returns how many ran.
    int pass_until(const std::function<bool()>& done, const std::function<void()>& before = {}) {
        int n = 0;
        while (!done() && !HasFatalFailure()) {
            pass(before);
            n += 1;
            if (n > 1000) {
                ADD_FAILURE() << "no end after 1000 passes";
                break;
            }
        }
        return n;
    }

    int divider() const { return cpu.ram[game::TimerDivider]; }

    testsupport::TempDir dir;  // the bail log of the strip writers' returns
    std::function<void()> title_action;
    Runs seen, expected;
    int passes = 0;
};

TEST_F(StateSequence, TitleToPlayToPasswordAndBackToDeath) {
    // Title hand-off: the title program starts a new game in area 0.
    title_action = [this] {
        ram(game::GameState) = 0;
        ram(game::AreaNumber) = 0;
        ram(game::BankRequest) = stateshelp::AREA0_BANK + 1;
        title_action = nullptr;
    };
    pass();
    add_run(expected, TITLE, 1);
    ASSERT_EQ(ram(game::TitleMode), 1);

    // New game: the bank is switched at the start of the pass, and one pass
    // of state 0 builds the whole room and ends in state 2.
    // The start cell holds a room of two pause markers, which the room
    // builder finishes in eight steps.
    cart_ram.data[game::WorldMap - 0x6000 + stateshelp::START_ROW * 32 + stateshelp::START_COLUMN] = 0x02;
    stateshelp::hook_calls().clear();
    pass();
    add_run(expected, 0, 1);
    EXPECT_EQ(ram(game::TitleMode), 0);
    EXPECT_EQ(mapper_current_bank(), stateshelp::AREA0_BANK);
    EXPECT_EQ(ram(game::GameState), 2);
    EXPECT_EQ(ram(game::RoomNumber), 0xFF);

    EXPECT_EQ(stateshelp::hook_calls(),
              (std::vector<std::string>{"game_mode_switch", "room_start_hook"}));

    // Enter play: one pass to state 8 with SlowTimer 38.
    pass();
    add_run(expected, 2, 1);
    ASSERT_EQ(ram(game::GameState), 8);
    ASSERT_EQ(ram(game::SlowTimer), 38);

    // Start sequence: 38 slow ticks; the status steps at 30 and 20, and the
    // last pass of state 8 finds SlowTimer 0 and starts play.
    {
        const int expected_passes = stateshelp::slow_timer_passes(divider(), 38);
        std::vector<std::pair<int, int>> steps;  // status, SlowTimer when it changed
        int status = ram(game::PlayerObject);
        const int n = pass_until([&] {
            if (ram(game::PlayerObject) != status) {
                status = ram(game::PlayerObject);
                steps.push_back({status, ram(game::SlowTimer)});
            }
            return ram(game::GameState) != 8;
        });
        add_run(expected, 8, expected_passes);
        EXPECT_EQ(n, expected_passes);
        EXPECT_EQ(ram(game::GameState), 3);
        EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{21, 30}, {22, 20}, {0xFF, 0}}));
    }

    // Play for five passes, then a hold requested by an enemy.
    for (int k = 0; k < 5; ++k) pass();
    pass([] { ram(game::EnemyHoldRequest) = 0x01; });
    add_run(expected, 3, 6);
    ASSERT_EQ(ram(game::GameState), 9);
    ASSERT_EQ(ram(game::NextGameState), 3);
    EXPECT_EQ(ram(game::EnemyHoldRequest), 0);
    {
        const int expected_passes = stateshelp::slow_timer_passes(divider(), 21);
        ram(game::SoundRequests + 5) = 0x00;  // the music request (no sound driver runs)
        const int n = pass_until([] { return ram(game::GameState) != 9; });
        add_run(expected, 9, expected_passes);
        EXPECT_EQ(n, expected_passes);
        EXPECT_EQ(ram(game::GameState), 3);
        EXPECT_EQ(ram(game::SoundRequests + 5), stateshelp::AREA_MUSIC);  // the area's music again
    }

    // Pause: Start on pad 1, read by the NMI at the end of a play pass,
    // switches to state 5 in the next pass; held on, it switches once.
    pass();
    pass([] { input_state.pad1 = 0x10; });
    add_run(expected, 3, 2);
    pass();
    pass();
    EXPECT_EQ(ram(game::GameState), 5);
    EXPECT_EQ(ram(game::PauseFlag), 1);

    // Password display: A and Up on pad 2 (no countdown runs) lead to state 6
    // in the pass after the NMI that reads them; state 6 requests bank 0, and
    // the next pass is the title program's.
    pass([] {
        input_state.pad1 = 0x00;
        input_state.pad2 = 0x88;
    });
    EXPECT_EQ(ram(game::GameState), 5);
    pass();
    add_run(expected, 5, 4);
    EXPECT_EQ(ram(game::GameState), 6);
    EXPECT_EQ(ram(game::PauseFlag), 0);
    input_state.pad2 = 0x00;
    pass();
    add_run(expected, 6, 1);
    EXPECT_EQ(ram(game::TitleState), 25);
    EXPECT_EQ(ram(game::BankRequest), 0x01);
    EXPECT_EQ(ram(game::SoundRequests) & 0x01, 0x01);
    int title_passes = 0;
    title_action = [&] {
        // The password screen shows for three passes, then the game resumes
        // as after an accepted password.
        if (++title_passes < 3) return;
        ram(game::GameState) = 1;
        ram(game::BankRequest) = stateshelp::AREA0_BANK + 1;
        title_action = nullptr;
    };
    for (int k = 0; k < 3; ++k) pass();
    add_run(expected, TITLE, 3);
    EXPECT_EQ(mapper_current_bank(), 0);
    EXPECT_EQ(ram(game::GameState), 1);

    // Resumed game: state 1, state 2, the start sequence again.
    pass();
    add_run(expected, 1, 1);
    EXPECT_EQ(ram(game::GameState), 2);
    pass();
    add_run(expected, 2, 1);
    {
        const int expected_passes = stateshelp::slow_timer_passes(divider(), 38);
        const int n = pass_until([] { return ram(game::GameState) != 8; });
        add_run(expected, 8, expected_passes);
        EXPECT_EQ(n, expected_passes);
    }

    // Death: the object drawing gives the player status 8 with a delay that
    // the player's update counts down in each play frame; the frame that
    // finds it at 0 ends play: state 9, then state 4.
    ram(game::PlayerObject) = 0x08;
    ram(game::PlayerObject + 4) = 3;
    for (int k = 0; k < 3; ++k) pass();
    add_run(expected, 3, 3);
    ASSERT_EQ(ram(game::GameState), 9);
    ASSERT_EQ(ram(game::NextGameState), 4);
    ASSERT_EQ(ram(game::SlowTimer), 4);
    {
        const int expected_passes = stateshelp::slow_timer_passes(divider(), 4);
        ram(game::SoundRequests + 5) = 0x00;
        const int n = pass_until([] { return ram(game::GameState) != 9; });
        add_run(expected, 9, expected_passes);
        EXPECT_EQ(n, expected_passes);
        EXPECT_EQ(ram(game::GameState), 4);
        EXPECT_EQ(ram(game::SoundRequests + 5), 0x00);  // no music for state 4
    }
    pass();
    add_run(expected, 4, 1);
    EXPECT_EQ(ram(game::TitleState), 28);
    EXPECT_EQ(ram(game::BankRequest), 0x01);
    pass();
    add_run(expected, TITLE, 1);
    EXPECT_EQ(mapper_current_bank(), 0);
    EXPECT_EQ(ram(game::GameState), 4);  // stays 4 while the title program runs

    EXPECT_EQ(seen, expected);
    EXPECT_EQ(cpu.s, 0xFF);
}

}  // namespace
}  // namespace test_state_sequence
