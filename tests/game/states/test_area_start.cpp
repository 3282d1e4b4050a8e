// Area start and play time: the area header copy, the per-area object clear
// with its room-start hook, the play-time count of every NMI, and their
// entry points in the dispatcher.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/states/routine_checks.h"
#include "tests/game/states/states_harness.h"

namespace test_area_start {
namespace {

using stateshelp::call;

uint8_t& ram(uint16_t addr) { return cpu.ram[addr]; }
uint8_t& cart(uint16_t addr) { return cart_ram.data[addr - 0x6000]; }

void map_bank(int bank) {
    ram(game::BankRequest) = static_cast<uint8_t>(bank + 1);
    ASSERT_FALSE(call(func_C4DE));
}

class AreaStart : public ::testing::Test {
protected:
    void SetUp() override { stateshelp::load_machine(); }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    testsupport::TempDir dir;
};

TEST_F(AreaStart, HeaderOfTheMappedBankFillsAreaPointers) {
    for (int bank : {1, 4}) {
        SCOPED_TRACE(bank);
        map_bank(bank);
        std::map<uint16_t, uint8_t> want;
        for (int i = 0; i < 14; ++i) {
            const uint16_t a = static_cast<uint16_t>(game::AreaPointers + i);
            ram(a) = static_cast<uint8_t>(0xE0 + i);
            want[a] = stateshelp::header_byte(bank, i);
        }
        ram(0x3A) = 0x77;
        ram(0x49) = 0x77;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_C8B0));
        EXPECT_EQ(before.changes(), want);
        EXPECT_EQ(cpu.x, 0xFF);
    }
}

TEST_F(AreaStart, ObjectClearEndsInTheRoomStartHookWithXZero) {
    map_bank(stateshelp::AREA0_BANK);
    stateshelp::hook_calls().clear();
    for (int a = 0x90; a < 0x100; ++a) ram(static_cast<uint16_t>(a)) = 0xAA;
    for (int a = 0x6AF0; a < 0x6C00; ++a) cart(static_cast<uint16_t>(a)) = 0xAA;
    ram(0x01FF) = 0x5A;
    cpu.x = 0x33;
    testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_C8BB));
    // Cleared: $97-$DE, $92 and $6AF4-$6BF3; $96, $DF, $6AF3 and $6BF4 kept.
    std::map<uint16_t, uint8_t> want;
    for (uint16_t a = 0x97; a <= 0xDE; ++a) want[a] = 0x00;
    want[0x92] = 0x00;
    for (uint16_t a = 0x6AF4; a <= 0x6BF3; ++a) want[a] = 0x00;
    EXPECT_EQ(before.changes(), want);
    EXPECT_EQ(cpu.x, 0x00);
    EXPECT_EQ(cpu.a, 0x00);
    EXPECT_EQ(stateshelp::hook_calls(), (std::vector<std::string>{"room_start_hook"}));
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// Without a translated hook for the mapped bank the JMP misses and the
// routine leaves with its return address still on the stack: the caller's
// check sees it.
TEST_F(AreaStart, ObjectClearWithoutAHookIsCaughtByTheCallersCheck) {
    map_bank(0);  // the title bank has no room-start hook
    EXPECT_TRUE(call(func_C8BB));
    EXPECT_EQ(ram(0x92), 0x00);
}

// The play-time count, one NMI per case.
TEST_F(AreaStart, PlayTimeCountsInThePlayStateWhenFrameCounterIsZero) {
    using Bytes = std::array<uint8_t, 4>;
    const struct {
        const char* name;
        uint8_t title_mode, state, frame;
        Bytes before, after;
        uint8_t a, x;  // left in A and X (entered with $A5 and $77)
    } cases[] = {
        {"counts", 0, 3, 0, {0x00, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00}, 0x01, 0x00},
        {"$CE to $CF, no carry", 0, 3, 0, {0xCE, 0x05, 0x00, 0x00}, {0xCF, 0x05, 0x00, 0x00}, 0xCF, 0x00},
        {"$CF wraps into $687E", 0, 3, 0, {0xCF, 0x05, 0x00, 0x00}, {0x00, 0x06, 0x00, 0x00}, 0x00, 0x01},
        {"$687E wraps into $687F", 0, 3, 0, {0xCF, 0xFF, 0x07, 0x00}, {0x00, 0x00, 0x08, 0x00}, 0x00, 0x02},
        {"into $6880", 0, 3, 0, {0xCF, 0xFF, 0xFF, 0x02}, {0x00, 0x00, 0x00, 0x03}, 0x00, 0x03},
        {"the top wrap is lost", 0, 3, 0, {0xCF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00}, 0x00, 0x03},
        {"above $CF still wraps", 0, 3, 0, {0xE0, 0x01, 0x00, 0x00}, {0x00, 0x02, 0x00, 0x00}, 0x00, 0x01},
        {"frame not 0", 0, 3, 1, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x03, 0x01},
        {"title mode", 2, 3, 0, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x02, 0x77},
        {"pause", 0, 5, 0, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x05, 0x77},
        {"start sequence", 0, 8, 0, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x08, 0x77},
        {"hold", 0, 9, 0, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x09, 0x77},
        {"state 2", 0, 2, 0, {0x10, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, 0x02, 0x77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ram(game::TitleMode) = c.title_mode;
        ram(game::GameState) = c.state;
        ram(game::FrameCounter) = c.frame;
        for (int i = 0; i < 4; ++i) cart(static_cast<uint16_t>(game::PlayTime + i)) = c.before[i];
        cart(game::PlayTime + 4) = 0x5A;
        cpu.a = 0xA5;
        cpu.x = 0x77;
        cpu.y = 0x66;
        ASSERT_FALSE(call(func_C97E));
        EXPECT_EQ(cpu.a, c.a);
        EXPECT_EQ(cpu.x, c.x);
        EXPECT_EQ(cpu.y, 0x66);
        Bytes after;
        for (int i = 0; i < 4; ++i) after[i] = cart(static_cast<uint16_t>(game::PlayTime + i));
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(cart(game::PlayTime + 4), 0x5A);
    }
}

// The NMI routine counts: every NMI of one long main-loop pass that finds
// FrameCounter at 0 in the play state adds one.
TEST(PlayTimeInNmi, EachNmiOfALongPassCounts) {
    testsupport::TempDir dir;
    stateshelp::start_machine();
    ram(game::BankRequest) = stateshelp::AREA0_BANK + 1;
    ASSERT_FALSE(call(func_C4DE));
    ram(game::GameState) = 3;
    ram(game::FrameCounter) = 0;
    ram(game::NmiDoneFlag) = 1;  // a pass is running
    cart(game::PlayTime) = 0x10;
    const uint32_t nmis = frame_timing.nmi_count;
    for (int k = 0; k < 3 * 29780 / 2 && frame_timing.nmi_count - nmis < 2; ++k) nop();
    ASSERT_EQ(frame_timing.nmi_count - nmis, 2u);
    EXPECT_EQ(cart(game::PlayTime), 0x12);
    testsupport::reset_runtime();
}

TEST(AreaStartRows, EveryEntryPointHasOneRow) {
    const uint16_t addresses[] = {
        0xC8B0,
        0xC8BB, 0xC8BD, 0xC8BE, 0xC8C4, 0xC8C8, 0xC8C9, 0xC8CA, 0xC8CE,
        0xC97E, 0xC980, 0xC982, 0xC984, 0xC986, 0xC988, 0xC98A, 0xC996, 0xC998, 0xC99B, 0xC9A0,
    };
    statestest::expect_single_rows(std::vector<uint16_t>(std::begin(addresses), std::end(addresses)));
    EXPECT_EQ(dispatch_lookup(0xC97E, 2), func_C97E);
    EXPECT_EQ(dispatch_lookup(0xC8BB, 2), func_C8BB);
}

// Entries of the play-time count run from their own instruction.
TEST_F(AreaStart, PlayTimeCarryEntriesUseTheCallersX) {
    cart(game::PlayTime) = 0x44;
    cart(game::PlayTime + 1) = 0xFF;
    cart(game::PlayTime + 2) = 0x01;
    cpu.x = 0;
    ASSERT_FALSE(call(func_C996));  // $687D = 0, then the carry from X = 0
    EXPECT_EQ(cart(game::PlayTime), 0x00);
    EXPECT_EQ(cart(game::PlayTime + 1), 0x00);
    EXPECT_EQ(cart(game::PlayTime + 2), 0x02);

    cpu.x = 2;
    ASSERT_FALSE(call(func_C9A0));  // INC $687D,X with X = 2
    EXPECT_EQ(cart(game::PlayTime + 2), 0x03);
}

}  // namespace
}  // namespace test_area_start
