// The game-state handlers of states 0-6 and 8, called one at a time with RAM
// set up: the start-of-game set-up, entering play, the play frame with its
// holds and end of play, the pause, the hand-overs to the title program and
// the start sequence; and every entry point they list in the dispatcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/game/states/routine_checks.h"
#include "tests/game/states/states_harness.h"

namespace test_handlers {
namespace {

using stateshelp::call;
using stateshelp::hook_calls;

uint8_t& ram(uint16_t addr) { return cpu.ram[addr]; }
uint8_t& cart(uint16_t addr) { return cart_ram.data[addr - 0x6000]; }

// Maps area 0's bank in game mode, as the mode switch that ends the title
// program leaves it.
void enter_game_mode() {
    ram(game::BankRequest) = stateshelp::AREA0_BANK + 1;
    ASSERT_FALSE(call(func_C4DE));
    ASSERT_EQ(mapper_current_bank(), stateshelp::AREA0_BANK);
    hook_calls().clear();
}

// Calls a state handler as the jump table after $C13E enters it: A the high
// byte of its address, the carry clear (bit 7 of the state), and X and Y
// holding bytes that show a handler reading them.
bool handler(RoutineFn fn, uint16_t addr) {
    cpu.a = static_cast<uint8_t>(addr >> 8);
    cpu.c = 0;
    cpu.x = 0x5B;
    cpu.y = 0x6C;
    return call(fn);
}

// The play state's inputs of the cases below, cleared.
void clear_play_inputs() {
    cart(game::SpecialPasswordFlag) = 0;
    cart(game::PaletteSetFlag) = 0;
    cart(game::ItemBits) = 0;
    ram(game::MissileMode) = 0;
}

class StateHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // A processor-time cap: a loop inside a routine that never ends fails the test.
        testsupport::cpu_alarm(20);
        stateshelp::load_machine();
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    testsupport::TempDir dir;
};

// The set-up of states 0 and 1 waits for NMIs, so these run on a started
// machine whose frame callback delivers them.
class StartOfGame : public ::testing::Test {
protected:
    void SetUp() override { testsupport::cpu_alarm(20); }  // processor-time cap, as above
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }

    // A started machine in game mode with marked memory: room image at
    // $6000, every byte the set-up may or may not clear set to $AA.
    void prepare(uint8_t state) {
        stateshelp::start_machine();
        enter_game_mode();
        for (int a = 0x56; a < 0x100; ++a) ram(static_cast<uint16_t>(a)) = 0xAA;
        for (int a = 0x300; a < 0x400; ++a) ram(static_cast<uint16_t>(a)) = 0xAA;
        for (int a = 0x6AF0; a < 0x6C00; ++a) cart(static_cast<uint16_t>(a)) = 0xAA;
        for (int i = 0; i < 0x400; ++i) cart(static_cast<uint16_t>(0x6000 + i)) = static_cast<uint8_t>(i * 7 + 3);
        ram(game::RoomRamBase) = 0x00;
        ram(game::RoomRamBase + 1) = 0x60;
        ram(game::Mmc1ControlShadow) = 0x0E;
        ram(game::MirroringShadow) = 0x47;
        ram(game::PpuCtrlShadow) = 0x97;  // NMI on, name table 3, increment 32
        ram(game::PpuMaskShadow) = 0x06;
        ram(game::TitleMode) = 0x00;
        ram(game::AreaNumber) = 0x00;
        ram(game::BankRequest) = 0x00;
        ram(game::CurrentBank) = stateshelp::AREA0_BANK;
        ram(game::GameState) = state;
        ram(game::ScrollX) = 0x12;
        ram(game::ScrollY) = 0x34;
        ram(game::PadHeld) = 0xC1;
        cart(0x6883) = 0xAA;
    }

    testsupport::TempDir dir;
};

// The NMIs served string request 1 (its list pointer read at $9560) once
// before the room image and once after it.
void expect_two_string_requests(const std::vector<testsupport::BusAccess>& accesses) {
    int reads = 0;
    for (const testsupport::BusAccess& a : accesses) reads += a.kind == 'R' && a.addr == 0x9560;
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(ram(game::PpuStringRequest), 0x00);
}

// What both set-ups leave, whichever state ran them.
void expect_set_up_results() {
    EXPECT_EQ(ram(game::GameState), 2);
    EXPECT_EQ(ram(0x75), 0xFF);
    EXPECT_EQ(cart(0x6883), 0x00);
    for (uint16_t a : {0x56, 0x58, 0x71, 0x6C, 0x6D, 0x91}) EXPECT_EQ(ram(a), 0x00) << std::hex << a;
    for (uint16_t a : {0x57, 0x59}) EXPECT_EQ(ram(a), 0xAA) << std::hex << a;
    EXPECT_EQ(ram(0x30), 0x01);
    EXPECT_EQ(ram(game::ScrollDirection), 0x02);
    EXPECT_EQ(ram(game::MapColumn), stateshelp::START_COLUMN);
    EXPECT_EQ(ram(game::MapRow), stateshelp::START_ROW);
    EXPECT_EQ(ram(0x76), stateshelp::START_76);
    EXPECT_EQ(ram(game::RoomNumber), 0xFF);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(ram(static_cast<uint16_t>(game::AreaPointers + i)), stateshelp::header_byte(1, i)) << i;

    // Cleared: $7A-$DE and $0300-$03FE; kept: $79, $DF and $03FF.
    EXPECT_EQ(ram(0x79), 0xAA);
    for (int a = 0x7A; a <= 0xDE; ++a) EXPECT_EQ(ram(static_cast<uint16_t>(a)), 0x00) << std::hex << a;
    EXPECT_EQ(ram(0xDF), 0xAA);
    for (int a = 0x300; a <= 0x3FE; ++a) EXPECT_EQ(ram(static_cast<uint16_t>(a)), 0x00) << std::hex << a;
    EXPECT_EQ(ram(0x3FF), 0xAA);
    for (int a = 0x6AF4; a <= 0x6BF3; ++a) EXPECT_EQ(cart(static_cast<uint16_t>(a)), 0x00) << std::hex << a;
    EXPECT_EQ(cart(0x6BF4), 0xAA);

    // The room image in name table 0, the address increment back to 1, the
    // screen on again.
    int wrong = 0;
    for (int i = 0; i < 0x400; ++i) wrong += ppu_mem.name_tables[i] != static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ram(game::PpuCtrlShadow) & 0x04, 0);
    EXPECT_EQ(ram(game::PpuMaskShadow) & 0x1E, 0x1E);

    // The start cell of the world map is empty, so RoomNumber stays $FF and
    // the one builder step is idle; one room-start hook; the area and its
    // bank stay as they were.
    EXPECT_EQ(hook_calls(), (std::vector<std::string>{"room_start_hook"}));
    EXPECT_EQ(ram(game::AreaNumber), 0x00);
    EXPECT_EQ(ram(game::BankRequest), 0x00);
    EXPECT_EQ(mapper_current_bank(), stateshelp::AREA0_BANK);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(StartOfGame, NewGameResetsTheViewAndBuildsTheFirstRoom) {
    prepare(0);
    testsupport::bus_record_start();
    ASSERT_FALSE(handler(func_C801, 0xC801));
    expect_two_string_requests(testsupport::bus_record_stop());
    expect_set_up_results();
    EXPECT_EQ(ram(game::ScrollX), 0x00);
    EXPECT_EQ(ram(game::ScrollY), 0x00);
    EXPECT_EQ(ram(game::PpuCtrlShadow), 0x90);  // name table 0, increment 1
    EXPECT_EQ(ram(0xF0), 0xC0);
}

TEST_F(StartOfGame, ResumedGameKeepsTheViewAndButtons) {
    prepare(1);
    testsupport::bus_record_start();
    ASSERT_FALSE(handler(func_C81D, 0xC81D));
    expect_two_string_requests(testsupport::bus_record_stop());
    expect_set_up_results();
    EXPECT_EQ(ram(game::ScrollX), 0x12);
    EXPECT_EQ(ram(game::ScrollY), 0x34);
    EXPECT_EQ(ram(game::PpuCtrlShadow), 0x93);  // name table 3 kept, increment 1
    EXPECT_EQ(ram(0xF0), 0xAA);
}

// The room image from $C877 on, entered with Y = 7 as a built room leaves
// it and the picture processor at increment 32 with its address in the
// palette: the control write at $C885 goes to $2000 whatever Y holds, so the
// image lands row by row in name table 0 and the palette keeps its bytes.
TEST_F(StartOfGame, RoomImageSetsTheControlWhateverY) {
    prepare(0);
    bus_write(0x2000, 0x97);
    bus_write(0x2006, 0x3F);
    bus_write(0x2006, 0x01);
    uint8_t palette[32];
    std::copy(std::begin(ppu_mem.palette), std::end(ppu_mem.palette), palette);
    cpu.x = 0x5B;
    cpu.y = 0x07;
    ASSERT_FALSE(call(dispatch_lookup(0xC877, stateshelp::AREA0_BANK)));
    int wrong = 0;
    for (int i = 0; i < 0x400; ++i) wrong += ppu_mem.name_tables[i] != static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::equal(std::begin(palette), std::end(palette), std::begin(ppu_mem.palette)));
    EXPECT_EQ(ram(game::PpuCtrlShadow), 0x93);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(StartOfGame, NewGameCapturesAAndBHeldAtTheStart) {
    const struct {
        uint8_t held, f0;
    } cases[] = {{0xC0, 0xC0}, {0x40, 0x40}, {0x80, 0x80}, {0x00, 0x00}, {0x3F, 0x00}, {0xFF, 0xC0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        prepare(0);
        ram(game::PadHeld) = c.held;
        ASSERT_FALSE(handler(func_C801, 0xC801));
        EXPECT_EQ(ram(0xF0), c.f0);
        EXPECT_EQ(ram(game::GameState), 2);
        testsupport::reset_runtime();
    }
}

// The area's start cell of the world map holds a room of k pause markers;
// the lookup takes it and the builder decodes it in k + 1 steps (each reads
// one record of the data) and runs the five post-build steps.

TEST_F(StartOfGame, RoomBuilderRunsUntilTheRoomIsDone) {
    for (int k : {0, 1, 6}) {
        SCOPED_TRACE(k);
        prepare(0);
        cart(static_cast<uint16_t>(game::WorldMap + stateshelp::START_ROW * 32 + stateshelp::START_COLUMN)) =
            static_cast<uint8_t>(k);
        testsupport::bus_record_start();
        ASSERT_FALSE(handler(func_C801, 0xC801));
        const std::vector<testsupport::BusAccess> accesses = testsupport::bus_record_stop();
        std::vector<int> record_reads(static_cast<size_t>(k) + 2, 0);
        for (const testsupport::BusAccess& a : accesses)
            if (a.kind == 'R' && a.addr >= stateshelp::room_data(k) && a.addr < stateshelp::room_data(k) + k + 2)
                record_reads[a.addr - stateshelp::room_data(k)] += 1;
        EXPECT_EQ(record_reads, std::vector<int>(static_cast<size_t>(k) + 2, 1));
        // The five post-build steps bring RoomNumber from $F0 to $FF.
        EXPECT_EQ(ram(game::RoomNumber), 0xFF);
        EXPECT_EQ(ram(game::LastScrollDirection), 0x02);
        EXPECT_EQ(ram(game::GameState), 2);
        testsupport::reset_runtime();
    }
}

TEST_F(StateHandlers, EnterPlaySetsThePlayerAndTheAreasMirroring) {
    const struct {
        uint8_t area, direction, mirroring;
    } cases[] = {{0x00, 2, 0x27}, {0x10, 2, 0x27}, {0x12, 1, 0x2F}, {0x04, 1, 0x2F}, {0x1F, 1, 0x2F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        stateshelp::load_machine();
        enter_game_mode();
        for (uint16_t a : {0x0728, 0x0730, 0x0732, 0x0738, 0x010A, 0x010B, 0x8B, 0x8E, 0x0106, 0x0107})
            ram(a) = 0x11;
        ram(0x0729) = 0x11;
        ram(game::GameState) = 2;
        ram(game::AreaNumber) = c.area;
        ram(game::ScrollDirection) = 2;
        ram(game::CollisionGate) = 0x55;
        ram(game::PpuCtrlShadow) = 0x91;
        ram(game::SoundRequests + 4) = 0x01;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(handler(func_C8D1, 0xC8D1));
        std::map<uint16_t, uint8_t> want = {
            {game::GameState, 8}, {game::SlowTimer, 38}, {game::SoundRequests + 4, 0x81},
            {game::PlayerObject, 20}, {game::CollisionGate, 0}, {game::MirroringShadow, c.mirroring},
            {0x93, c.mirroring}, {0x94, c.mirroring}, {game::PlayerObject + 0x0C, 0x01},
            {game::PlayerObject + 0x0D, stateshelp::START_PLAYER_ROW}, {game::PlayerObject + 0x0E, 0x80},
        };
        // Page 1 too: the energy and the two bytes the set-up marks.
        for (uint16_t a : {0x0728, 0x0730, 0x0732, 0x0738, 0x8B, 0x8E, 0x010A, 0x010B}) want[a] = 0xFF;
        want[game::PlayerEnergy] = 0x00;
        want[game::PlayerEnergy + 1] = 0x03;
        if (c.direction != 2) want[game::ScrollDirection] = c.direction;
        EXPECT_EQ(before.changes(), want);
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

// One play frame: holds, the end of play after the player's death, and the
// frame in which both meet.
// The play frame makes two scroll-request calls: request 1 from ScrollX 0
// (every world-map cell holding room 0) closes on the 128th frame, and a
// vertical close in the first call is followed by a horizontal step in the
// second.
TEST_F(StateHandlers, PlayFrameScrollsTwoStepsOfADoorPassage) {
    enter_game_mode();
    clear_play_inputs();
    for (int i = 0; i < 0x400; ++i) cart(static_cast<uint16_t>(game::WorldMap + i)) = 0x00;
    ram(game::GameState) = 3;
    ram(game::RoomNumber) = 0xFF;
    ram(game::PpuCtrlShadow) = 0x90;
    ram(game::MapRow) = 4;
    ram(game::MapColumn) = 4;
    ram(game::ScrollDirection) = 3;
    ram(game::ScrollX) = 0;
    ram(game::ScrollRequest) = 1;
    ram(game::DoorTouch) = 0x20;
    int frames = 0;
    while (ram(game::ScrollRequest) == 1 && frames < 200) {
        ram(game::PpuWriteBuffer) = 0;
        ASSERT_FALSE(handler(func_C92B, 0xC92B));
        frames += 1;
    }
    EXPECT_EQ(frames, 128);
    EXPECT_EQ(ram(game::ScrollRequest), 5);
    EXPECT_EQ(ram(game::ScrollX), 0);
    EXPECT_EQ(ram(game::MapColumn), 5);

    ram(game::GameState) = 3;
    ram(game::ScrollDirection) = 1;
    ram(game::ScrollY) = 0xEF;
    ram(game::ScrollX) = 0x10;
    ram(game::ScrollRequest) = 3;
    ram(game::PlayerObject + 0x0E) = 0x90;  // right half: request 1
    ram(game::PpuWriteBuffer) = 0;
    ASSERT_FALSE(handler(func_C92B, 0xC92B));
    // The close swapped down (1) to left (2); the right step of the second
    // call reverses it to 3 and moves.
    EXPECT_EQ(ram(game::ScrollY), 0);
    EXPECT_EQ(ram(game::ScrollDirection), 3);
    EXPECT_EQ(ram(game::ScrollRequest), 1);
    EXPECT_EQ(ram(game::ScrollX), 0x11);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(StateHandlers, PlayFrameHoldsAndEndsPlay) {
    const struct {
        const char* name;
        uint8_t status, delay, stage, enemy_hold, item_hold;  // status 8 counts delay down first
        uint8_t state, slow_timer, next_state, sound;
    } cases[] = {
        {"nothing", 0x00, 0x00, 0, 0, 0, 3, 0x77, 0x77, 0x00},
        {"status 8, delay running", 0x08, 0x05, 0, 0, 0, 3, 0x77, 0x77, 0x00},
        {"status 8, delay running, stage 10", 0x08, 0x02, 10, 0, 0, 3, 0x77, 0x77, 0x00},
        {"delay ran out", 0x08, 0x01, 0, 0, 0, 9, 4, 4, 0x01},
        {"delay ran out, stage 10", 0x08, 0x01, 10, 0, 0, 4, 0x77, 0x77, 0x01},
        {"status 9, delay 0", 0x09, 0x00, 10, 0, 0, 3, 0x77, 0x77, 0x00},
        {"enemy hold", 0x00, 0x00, 0, 0x03, 0, 9, 21, 3, 0x00},
        {"item hold", 0x00, 0x00, 0, 0, 0xFF, 9, 21, 3, 0x00},
        {"both holds: one hold", 0x00, 0x00, 0, 0x03, 0xFF, 9, 21, 3, 0x00},
        {"hold and end of play: the end wins", 0x08, 0x01, 0, 0x01, 0, 9, 4, 4, 0x01},
        {"hold and end of play, stage 10: state 4", 0x08, 0x01, 10, 0x01, 0xFF, 4, 21, 3, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stateshelp::load_machine();
        enter_game_mode();
        clear_play_inputs();
        ram(game::GameState) = 3;
        ram(game::SlowTimer) = 0x77;
        ram(game::NextGameState) = 0x77;
        ram(game::PlayerObject) = c.status;
        ram(game::PlayerObject + 4) = c.delay;
        ram(game::AreaEventStage) = c.stage;
        ram(game::EnemyHoldRequest) = c.enemy_hold;
        ram(game::ItemHoldRequest) = c.item_hold;
        ram(game::ScrollRequest) = 0x01;  // a door passage scrolling right,
        ram(game::ScrollX) = 0x05;        // mid-screen: never closes here
        ram(game::ScrollDirection) = 0x03;
        ram(game::RoomNumber) = 0xFF;
        ASSERT_FALSE(handler(func_C92B, 0xC92B));
        EXPECT_EQ(ram(game::GameState), c.state);
        EXPECT_EQ(ram(game::SlowTimer), c.slow_timer);
        EXPECT_EQ(ram(game::NextGameState), c.next_state);
        EXPECT_EQ(ram(game::SoundRequests), c.sound);
        EXPECT_EQ(ram(game::EnemyHoldRequest), 0);
        EXPECT_EQ(ram(game::ItemHoldRequest), 0);
        EXPECT_EQ(ram(game::PlayerObject), c.status);
        // Two scroll-request calls, each one right step, then the play
        // frame's updaters.
        EXPECT_EQ(ram(game::ScrollX), 0x07);
        EXPECT_EQ(ram(game::ScrollRequest), 0x01);
        EXPECT_EQ(ram(game::ObjectSlot), 0x40);  // the frame's object updaters ran (the last leaves $40)
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(StateHandlers, SpecialPasswordGivesFullItemsEveryPlayFrame) {
    for (uint8_t flag : {0x00, 0x01, 0x80}) {
        SCOPED_TRACE(flag);
        stateshelp::load_machine();
        enter_game_mode();
        clear_play_inputs();
        ram(game::GameState) = 3;
        ram(game::PlayerEnergy + 1) = 0x01;
        cart(game::ItemBits) = 0x04;
        cart(game::MissileCount) = 0x00;
        cart(game::SpecialPasswordFlag) = flag;
        ASSERT_FALSE(handler(func_C92B, 0xC92B));
        EXPECT_EQ(ram(game::PlayerEnergy + 1), flag ? 0x03 : 0x01);
        EXPECT_EQ(cart(game::ItemBits), flag ? 0xFF : 0x04);
        EXPECT_EQ(cart(game::MissileCount), flag ? 0x05 : 0x00);
        EXPECT_EQ(ram(game::GameState), 3);
    }
}

TEST_F(StateHandlers, PauseLeadsToThePasswordOnlyWithAAndUpOnPad2AndNoCountdown) {
    const struct {
        uint8_t pad2, countdown_high, state, pause_flag;
    } cases[] = {
        {0x88, 0xFF, 6, 0x00}, {0xCF, 0xFF, 6, 0x00}, {0xFF, 0xFF, 6, 0x00}, {0x80, 0xFF, 5, 0x01},
        {0x08, 0xFF, 5, 0x01}, {0x00, 0xFF, 5, 0x01}, {0x88, 0x05, 5, 0x01}, {0x88, 0x00, 5, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.pad2) << " " << int(c.countdown_high));
        stateshelp::load_machine();
        ram(game::GameState) = 5;
        ram(game::PauseFlag) = 0x01;
        ram(game::PadHeld + 1) = c.pad2;
        ram(game::PadHeld) = 0x88;  // pad 1 does not count
        ram(game::CountdownTimer + 1) = c.countdown_high;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(handler(func_C9B1, 0xC9B1));
        std::map<uint16_t, uint8_t> want;
        if (c.state == 6) want = {{game::GameState, 6}, {game::PauseFlag, 0x00}};
        EXPECT_EQ(before.changes(), want);
    }
}

// States 4 and 6 hand the game to the title program: a title state, a request
// for bank 0, and the screen off after the next NMI.
TEST(StateHandOvers, DeathAndPasswordRequestTheTitleBank) {
    const struct {
        const char* name;
        void (*handler)();
        uint8_t state, title_state, sound;
    } cases[] = {
        {"state 4", func_C9A6, 4, 28, 0x20},
        {"state 6", func_C9C4, 6, 25, 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        stateshelp::start_machine();
        enter_game_mode();
        ram(game::GameState) = c.state;
        ram(game::PpuMaskShadow) = 0x1E;
        ram(game::SoundRequests) = 0x20;
        const uint32_t nmis = frame_timing.nmi_count;
        ram(game::TitleState) = 0x77;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.handler));
        // The handler's own bytes, the screen-off mask, and what the NMI it
        // waits for leaves: the done flag, the pad-repeat timers and the
        // pointer $00/$01 of its picture-processor work.
        std::map<uint16_t, uint8_t> want = {
            {game::TitleState, c.title_state}, {game::BankRequest, 0x01}, {game::PpuMaskShadow, 0x06},
            {game::NmiDoneFlag, 0x01}, {game::PadRepeatTimer, 0xFF}, {game::PadRepeatTimer + 1, 0xFF},
            {0x00, 0x00}, {0x01, 0x01},
        };
        if (c.sound != 0x20) want[game::SoundRequests] = c.sound;
        EXPECT_EQ(before.changes(), want);
        EXPECT_GT(frame_timing.nmi_count, nmis);
        EXPECT_EQ(ppu_regs.mask & 0x18, 0);  // the NMI turned rendering off
        EXPECT_EQ(mapper_current_bank(), stateshelp::AREA0_BANK);  // the switch waits for the next pass
        EXPECT_EQ(cpu.s, 0xFF);
        testsupport::reset_runtime();
    }
}

// The start sequence, one frame per case.
TEST_F(StateHandlers, StartSequenceStepsTheStatusAndBlinksThePlayer) {
    const struct {
        const char* name;
        uint8_t slow_timer, status, frame;
        uint8_t status_after, request, state;
        bool drawn, music;
    } cases[] = {
        {"step 20 -> 21 at 30", 30, 20, 0x10, 21, 20, 8, true, false},
        {"step 21 -> 22 at 20, odd frame", 20, 21, 0x11, 22, 21, 8, false, false},
        {"no step at 29", 29, 21, 0x10, 21, 0x00, 8, true, false},
        {"no step at 30 for status 21", 30, 21, 0x10, 21, 0x00, 8, true, false},
        {"status 31: nothing", 30, 31, 0x10, 31, 0x00, 8, false, false},
        {"status 30: drawn", 29, 30, 0x10, 30, 0x00, 8, true, false},
        {"last frame, even", 0, 22, 0x10, 0xFF, 0x02, 3, true, true},
        {"last frame, odd", 0, 22, 0x11, 0xFF, 0x02, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stateshelp::load_machine();
        enter_game_mode();
        clear_play_inputs();
        ram(game::GameState) = 8;
        ram(game::SlowTimer) = c.slow_timer;
        ram(game::PlayerObject) = c.status;
        ram(game::FrameCounter) = c.frame;
        ram(game::PpuStringRequest) = 0x00;
        ram(game::SpecialRoomState) = 0x81;
        ram(game::OamIndex) = 0x40;
        ram(game::ObjectSlot) = 0x30;
        ram(game::OamBuffer + 0x10) = 0x55;
        ram(game::SoundRequests + 5) = 0x00;
        ram(game::PlayerObject + 5) = 0x77;  // the player's animation start
        testsupport::RamSnapshot before;
        ASSERT_FALSE(handler(func_C9D7, 0xC9D7));
        EXPECT_EQ(ram(game::OamBuffer + 0x10), 0xF0);  // all sprites hidden first
        std::map<uint16_t, uint8_t> want;
        if (c.status_after != c.status) want[game::PlayerObject] = c.status_after;
        if (c.request) want[game::PpuStringRequest] = c.request;
        if (c.state != 8) want[game::GameState] = c.state;
        if (c.music) {
            // The area's music bits requested, the special room's state cleared.
            want[game::SpecialRoomState] = 0x00;
            want[game::SoundRequests + 5] = stateshelp::AREA_MUSIC;
        }
        if (c.drawn) {
            // The player's animation restarted at 4 (start and index), the
            // drawing's step moving the index on to 5; the drawing starts
            // at the first sprite.
            want[game::PlayerObject + 5] = 0x04;
            want[game::PlayerObject + 6] = 0x05;
            want[game::OamIndex] = 0x00;
            want[game::ObjectSlot] = 0x00;
        }
        std::map<uint16_t, uint8_t> changes = before.changes();
        // Left out: the sprite page (hidden, then drawn into) and the work
        // bytes of the hiding ($00/$01) and of the player's drawing.
        for (uint16_t a : {0x00, 0x01, 0x05, 0x0A, 0x0B, 0x11}) changes.erase(a);
        for (uint16_t a = game::OamBuffer; a < game::OamBuffer + 0x100; ++a) changes.erase(a);
        EXPECT_EQ(changes, want);
        if (c.drawn) {
            EXPECT_EQ(cpu.a, 0x00);  // the drawing starts with animation delay 0
        }
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

// Entries inside the handlers run the body from their own instruction.
TEST_F(StateHandlers, InnerEntriesRunFromTheirInstruction) {
    ram(game::GameState) = 5;
    ram(game::PauseFlag) = 1;
    ASSERT_FALSE(call(func_C9C1));  // INC $1E; RTS
    EXPECT_EQ(ram(game::GameState), 6);
    EXPECT_EQ(ram(game::PauseFlag), 1);

    ram(game::PlayerEnergy) = 0x99;
    ram(game::PlayerEnergy + 1) = 0x99;
    ram(game::PlayerObject + 0x0C) = 0x77;
    ASSERT_FALSE(call(func_C920));  // the energy only
    EXPECT_EQ(ram(game::PlayerEnergy), 0x00);
    EXPECT_EQ(ram(game::PlayerEnergy + 1), 0x03);
    EXPECT_EQ(ram(game::PlayerObject + 0x0C), 0x77);

    ram(game::GameState) = 3;
    ASSERT_FALSE(call(func_C92A));  // a lone RTS
    ASSERT_FALSE(call(func_C9C3));  // a lone RTS
    EXPECT_EQ(ram(game::GameState), 3);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// Every entry point of the handlers has exactly one row, named after its
// address, that the dispatcher runs whatever bank is mapped; $8801 with bank
// 7 mapped runs state 0.
TEST(StateHandlerRows, EveryEntryPointHasOneRow) {
    const uint16_t addresses[] = {
        0xC800,
        0xC801, 0xC803, 0xC805, 0xC807, 0xC809, 0xC80D, 0xC80F, 0xC811, 0xC81D, 0xC81F, 0xC821,
        0xC82F, 0xC830, 0xC832, 0xC834, 0xC836, 0xC838, 0xC84C, 0xC85B, 0xC869, 0xC877, 0xC885,
        0xC88D, 0xC892, 0xC895, 0xC897, 0xC8A2, 0xC8A9, 0xC8AB,
        0xC8D1, 0xC8D7, 0xC8DE, 0xC8E9, 0xC8EC, 0xC8F5, 0xC8FA, 0xC900, 0xC902, 0xC904, 0xC906,
        0xC908, 0xC90A, 0xC90C, 0xC90E, 0xC911, 0xC914, 0xC916, 0xC919, 0xC91B, 0xC91D, 0xC920,
        0xC925, 0xC92A,
        0xC92B, 0xC92E, 0xC934, 0xC936, 0xC93B, 0xC942, 0xC948, 0xC94B, 0xC952, 0xC958, 0xC95A,
        0xC969, 0xC96B, 0xC96E, 0xC970, 0xC974,
        0xC9A6, 0xC9A8, 0xC9AA,
        0xC9B1, 0xC9B5, 0xC9B9, 0xC9C1, 0xC9C3,
        0xC9C4, 0xC9D1,
        0xC9D7, 0xC9DF, 0xC9E1, 0xC9E8, 0xC9EB, 0xC9F0, 0xC9F2, 0xC9F9, 0xCA00, 0xCA02, 0xCA03,
        0xCA07, 0xCA0A, 0xCA0C, 0xCA10,
    };
    statestest::expect_single_rows(std::vector<uint16_t>(std::begin(addresses), std::end(addresses)));
    EXPECT_EQ(dispatch_lookup(0xC801, 3), func_C801);
    EXPECT_EQ(dispatch_lookup(0xC81D, 3), func_C81D);
    EXPECT_EQ(dispatch_lookup(0x8801, 7), func_C801);
    EXPECT_EQ(testsupport::program_rows_for(0x8801, 7), 1);
}

}  // namespace
}  // namespace test_handlers
