// The title program's per-frame step, the world-map copy and the entry
// points; scripted main-loop runs with the real game core: the start menu
// from the attract states, a password typed on the entry screen, and the
// password shown after a game over and confirmed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/names.h"
#include "tests/game/title/password_model.h"

namespace test_program {
namespace {

using namespace titlehelp;

constexpr int PASS_CAP = 1500;  // passes of a whole scripted run

struct Pads {
    uint8_t pressed = 0, repeat = 0, held = 0, pressed2 = 0;
};

class TitleProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(60);
        start_machine();
        cart(game::SpecialStartFlag) = 0;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    // One main-loop pass with these pad bytes seen by the title program.
    void pass(Pads pads = {}) {
        ASSERT_LT(passes_, PASS_CAP);
        passes_ += 1;
        const bool ok = run_pass([&] {
            ram(game::PadPressed) = pads.pressed;
            ram(game::PadPressed + 1) = pads.pressed2;
            ram(game::PadRepeat) = pads.repeat;
            ram(game::PadHeld) = pads.held;
        });
        ASSERT_TRUE(ok) << "pass " << passes_;
    }
    int passes_ = 0;
};

TEST_F(TitleProgram, EveryEntryPointHasOneRow) {
    struct Row {
        uint16_t addr;
        RoutineFn fn;
    };
    const Row rows[] = {
        {0x8000, func_8000_b0}, {0xA93E, func_A93E_b0}, {0x8B79, func_8B79_b0}, {0x8B9C, func_8B9C_b0},
        {0x8C7A, func_8C7A_b0}, {0x8DDE, func_8DDE_b0}, {0x8E17, func_8E17_b0}, {0x8E21, func_8E21_b0},
        {0x8E2D, func_8E2D_b0}, {0x8E4E, func_8E4E_b0}, {0x8E6C, func_8E6C_b0}, {0x8F2D, func_8F2D_b0},
        {0x8F33, func_8F33_b0}, {0x8F46, func_8F46_b0}, {0x8F5A, func_8F5A_b0}, {0x8F60, func_8F60_b0},
        {0x8FF1, func_8FF1_b0}, {0x9001, func_9001_b0}, {0x9011, func_9011_b0}, {0x909F, func_909F_b0},
        {0x90BA, func_90BA_b0}, {0x90D1, func_90D1_b0}, {0x90D7, func_90D7_b0}, {0x911A, func_911A_b0},
        {0x9147, func_9147_b0}, {0x9180, func_9180_b0}, {0x91BF, func_91BF_b0}, {0x91FB, func_91FB_b0},
        {0x932B, func_932B_b0}, {0x940B, func_940B_b0}, {0x9449, func_9449_b0}, {0x9450, func_9450_b0},
        {0x9324, func_9324_b0}, {0x9359, func_9359_b0}, {0x9394, func_9394_b0}, {0x939E, func_939E_b0},
        {0x93C6, func_93C6_b0}, {0x93F9, func_93F9_b0}, {0x8BD4, func_8BD4_b0}, {0x8BF5, func_8BF5_b0},
        {0x8C03, func_8C03_b0}, {0x8C0A, func_8C0A_b0}, {0x8C39, func_8C39_b0}, {0x8C5E, func_8C5E_b0},
        {0x8D12, func_8D12_b0}, {0x8D3D, func_8D3D_b0}, {0x8D95, func_8D95_b0}, {0x8DA9, func_8DA9_b0},
        {0x92D4, func_92D4_b0}, {0x9A39, func_9A39_b0},
        // Attract sequence, title sprites, closing sequence.
        {0x8068, func_8068_b0}, {0x806E, func_806E_b0}, {0x8071, func_8071_b0}, {0x809E, func_809E_b0},
        {0x80AC, func_80AC_b0}, {0x80D0, func_80D0_b0}, {0x80F9, func_80F9_b0}, {0x8109, func_8109_b0},
        {0x812C, func_812C_b0}, {0x8141, func_8141_b0}, {0x8142, func_8142_b0}, {0x814D, func_814D_b0},
        {0x8163, func_8163_b0}, {0x8182, func_8182_b0}, {0x81D1, func_81D1_b0}, {0x822E, func_822E_b0},
        {0x8243, func_8243_b0}, {0x8263, func_8263_b0}, {0x8283, func_8283_b0}, {0x82A3, func_82A3_b0},
        {0x82ED, func_82ED_b0}, {0x82F3, func_82F3_b0}, {0x8A8C, func_8A8C_b0}, {0x8AA7, func_8AA7_b0},
        {0x8AC7, func_8AC7_b0}, {0x8B5F, func_8B5F_b0}, {0x87AB, func_87AB_b0}, {0x87CF, func_87CF_b0},
        {0x87D6, func_87D6_b0}, {0x87D9, func_87D9_b0}, {0x881A, func_881A_b0}, {0x8871, func_8871_b0},
        {0x887B, func_887B_b0}, {0x8897, func_8897_b0}, {0x88FE, func_88FE_b0}, {0x8963, func_8963_b0},
        {0x8976, func_8976_b0}, {0x981E, func_981E_b0}, {0x9871, func_9871_b0}, {0x988A, func_988A_b0},
        {0x98AE, func_98AE_b0}, {0x9A07, func_9A07_b0}, {0x9A38, func_9A38_b0}, {0x9AA7, func_9AA7_b0},
        {0x9AD5, func_9AD5_b0}, {0x9B1C, func_9B1C_b0}, {0x9B34, func_9B34_b0}, {0x9B93, func_9B93_b0},
        {0x9BCD, func_9BCD_b0}, {0x9BFC, func_9BFC_b0}, {0x9C45, func_9C45_b0}, {0x9C7F, func_9C7F_b0},
        {0x9C9A, func_9C9A_b0}, {0x9EAA, func_9EAA_b0}, {0x9F54, func_9F54_b0},
    };
    testsupport::reset_runtime();
    EXPECT_EQ(std::size(rows), 50u + 55u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.addr);
        EXPECT_EQ(testsupport::program_rows_for(r.addr, 0), 1);
        EXPECT_EQ(dispatch_lookup(r.addr, 0), r.fn);
    }
}

TEST_F(TitleProgram, WorldMapCopy) {
    bus_write(0x2000, 0x00);  // NMI off
    ASSERT_FALSE(call(func_A93E_b0));
    EXPECT_EQ(cart(0x7065), world_map_byte(0xA5A3 - 0xA53E));
    EXPECT_EQ(cart(0x73FF), world_map_byte(1023));
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(cart(static_cast<uint16_t>(0x7000 + i)), world_map_byte(i)) << i;
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(ram(0x00) | ram(0x01) << 8, 0xA93E);
    EXPECT_EQ(ram(0x02) | ram(0x03) << 8, 0x7400);
}

// State 30 hands A = 30 and the caller's X to the delayed state change;
// states past the table miss at $8027 and run nothing, whatever the pads.
TEST_F(TitleProgram, StatesPastTheMenus) {
    bus_write(0x2000, 0x00);
    ram(game::TitleState) = 30;
    cpu.x = 0x07;
    ASSERT_FALSE(call(func_8000_b0));
    EXPECT_EQ(ram(game::SlowTimer), 30);
    EXPECT_EQ(ram(game::NextGameState), 0x07);
    EXPECT_EQ(ram(game::GameState), 9);
    EXPECT_EQ(ram(game::JumpSaveX), 0x07);

    for (uint8_t state : {31, 255}) {
        ram(game::TitleState) = state;
        ram(game::PadPressed) = 0x10;
        const uint32_t misses = dispatch_miss_info().miss_count;
        const uint8_t s = cpu.s;
        testsupport::capture_stdout();
        const bool unwound = call(func_8000_b0);
        const std::string out = testsupport::captured_stdout();
        // No handler and no return: the JSR that reached the step sees S two
        // lower and unwinds, as after a miss in any inlined jump table.
        EXPECT_TRUE(unwound);
        EXPECT_EQ(cpu.s, static_cast<uint8_t>(s - 2));
        cpu.s = s;
        EXPECT_EQ(dispatch_miss_info().miss_count, misses + 1);
        EXPECT_NE(out.find("INLINE MISS @$8027 A=" + std::to_string(state)), std::string::npos) << out;
        EXPECT_EQ(ram(game::TitleState), state);
    }
}

// Start in an attract state opens the start menu in the same frame, without
// the attract sprite refresh of func_C1BC; without Start the attract handler
// runs after that refresh.
TEST_F(TitleProgram, StartLeavesTheAttractStatesAtOnce) {
    ram(game::TitleState) = 5;
    pass();
    EXPECT_EQ(sprite_step_callers(), std::vector<std::string>{"func_C1BC"});
    EXPECT_EQ(ram(game::TitleState), 5);

    sprite_step_callers().clear();
    ram(game::PpuCtrlShadow) |= 0x03;
    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::TitleState), 22);
    EXPECT_EQ(ram(game::PpuCtrlShadow) & 0x03, 0);
    EXPECT_EQ(sprite_step_callers(), std::vector<std::string>{"func_C1A3"}) << "only the blank's sprite hiding";
    EXPECT_EQ(vram(0x2040), 0xE1) << "start-menu screen";
    EXPECT_EQ(ram(game::StartMenuChoice), 0);
}

// The start menu reads only pad 1, and Start with Select does nothing but
// the cursor.
TEST_F(TitleProgram, StartMenuChoices) {
    ram(game::TitleState) = 22;
    ram(game::StartMenuChoice) = 0;
    struct Step {
        Pads pads;
        uint8_t state, choice, cursor_y;
    };
    const Step steps[] = {
        {{.pressed2 = 0x10}, 22, 0, 0x78},     // Start on pad 2
        {{.pressed = 0x30}, 22, 0, 0x78},      // Start with Select
        {{.pressed = 0x20}, 22, 1, 0x88},      // Select
        {{.pressed = 0x20}, 22, 0, 0x78},      // Select again
    };
    for (const Step& s : steps) {
        ram(game::SoundRequests + 3) = 0x40;  // a request of another part, kept
        pass(s.pads);
        EXPECT_EQ(ram(game::TitleState), s.state);
        EXPECT_EQ(ram(game::StartMenuChoice), s.choice);
        EXPECT_EQ(ram(0x0200), s.cursor_y);
        EXPECT_EQ(ram(0x0201), 0x6E);
        EXPECT_EQ(ram(0x0203), 0x50);
        EXPECT_EQ(ram(game::SoundRequests + 3), s.pads.pressed == 0x20 ? 0x48 : 0x40);
    }
    // Start with choice 0: a new game in bank 1.
    cart(0x6876) = cart(game::ItemBits) = cart(0x6880) = cart(0x6883) = cart(game::PaletteSetFlag) = 0x5A;
    cart(game::CollectedList) = 4;
    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::BankRequest), 2);
    EXPECT_EQ((std::vector<uint8_t>{cart(0x6876), cart(game::ItemBits), cart(0x6880), cart(0x6883),
                                    cart(game::PaletteSetFlag)}),
              std::vector<uint8_t>(5, 0x00));
    EXPECT_EQ(cart(game::CollectedList), 4);
}

// Select, then Start opens the entry screen; the password is typed with the
// pad and confirmed.
TEST_F(TitleProgram, PasswordTypedOnTheEntryScreenStartsTheGame) {
    // The password to type: the encoder's, for this progress.
    Progress p{{key(2), key(12), key(30)}, 0x02, 0, 0x15, 0x09, 0x80, 0x00, {0x11, 0x22, 0x00, 0x00}};
    bus_write(0x2000, 0x00);
    store_progress(p);
    ram(game::RandomSeed) = 0x44;
    ASSERT_FALSE(call(func_8C7A_b0));
    const Chars typed = password_chars();
    store_progress(Progress{});
    for (int k = 0; k < 24; ++k) cart(static_cast<uint16_t>(0x699A + k)) = 0x3F;
    bus_write(0x2000, 0x90);

    ram(game::TitleState) = 5;
    pass({.pressed = 0x10});
    pass({.pressed = 0x20});
    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::TitleState), 23);
    pass();
    ASSERT_EQ(ram(game::TitleState), 24);
    EXPECT_EQ(vram(0x2041), 0xE2) << "entry screen";
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2204 + 0x40 * r)), grid_char(r, 0));
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2205 + 0x40 * r)), 0xFF);
        EXPECT_EQ(vram(static_cast<uint16_t>(0x221C + 0x40 * r)), grid_char(r, 12));
    }

    // The grid cursor wraps through the corners, each move with its sound.
    ram(game::SoundRequests + 3) = 0x40;
    pass({.repeat = 0x02});
    EXPECT_EQ(ram(game::GridCursorRow), 4);
    EXPECT_EQ(ram(game::GridCursorColumn), 12);
    pass({.repeat = 0x01});
    EXPECT_EQ(ram(game::GridCursorRow), 0);
    EXPECT_EQ(ram(game::GridCursorColumn), 0);
    EXPECT_EQ(ram(game::SoundRequests + 3), 0x48);

    // Down: rows 1-4, then back to 0, the column kept.
    for (int row : {1, 2, 3, 4, 0}) {
        pass({.repeat = 0x04});
        EXPECT_EQ(ram(game::GridCursorRow), row);
        EXPECT_EQ(ram(game::GridCursorColumn), 0);
    }

    // Each move takes the shortest way within a lap of the grid.
    auto type = [&](uint8_t c) {
        const int row = c / 13, column = c % 13;
        for (int n = 0; n < 5 && ram(game::GridCursorRow) != row; ++n)
            pass({.repeat = uint8_t(ram(game::GridCursorRow) < row ? 0x04 : 0x08)});
        for (int n = 0; n < 13 && ram(game::GridCursorColumn) != column; ++n)
            pass({.repeat = uint8_t(ram(game::GridCursorColumn) < column ? 0x01 : 0x02)});
        ASSERT_EQ(ram(game::GridCursorRow), row);
        ASSERT_EQ(ram(game::GridCursorColumn), column);
        ram(game::SoundRequests + 3) = 0x20;
        pass({.pressed = 0x80});
        EXPECT_EQ(ram(game::SoundRequests + 3), 0x21) << "the typing sound, other requests kept";
    };
    // B at position 0 goes to 23; the character typed there wraps the
    // cursor to 0; then 0-22; a 25th character wraps and is stepped back.
    pass({.pressed = 0x40});
    EXPECT_EQ(ram(game::PasswordCursor), 23);
    type(typed[23]);
    EXPECT_EQ(ram(game::PasswordCursor), 0);
    for (int k = 0; k < 23; ++k) type(typed[k]);
    EXPECT_EQ(ram(game::PasswordCursor), 23);
    type(0x05);
    EXPECT_EQ(ram(game::PasswordCursor), 0);
    EXPECT_EQ(cart(0x699A + 23), 0x05);
    pass({.pressed = 0x40});
    type(typed[23]);
    EXPECT_EQ(password_chars(), typed);
    const uint16_t cells[4] = {0x2109, 0x2110, 0x2149, 0x2150};
    for (int k = 0; k < 24; ++k) EXPECT_EQ(vram(static_cast<uint16_t>(cells[k / 6] + k % 6)), typed[k]) << k;

    // The cursors blink with FrameCounter bit 3.
    int shown = 0;
    for (int k = 0; k < 16; ++k) {
        ram(0x0204) = 0xF0;
        pass();
        if (ram(0x0204) != 0xF0) {
            shown += 1;
            EXPECT_EQ(ram(0x0204), 0x3F);
            EXPECT_EQ(ram(0x0207), 0x48);  // position 0
            EXPECT_EQ(ram(0x0208), 0x90 + 0x10 * ram(game::GridCursorRow));
            EXPECT_EQ(ram(0x020B), 0x20 + 0x10 * ram(game::GridCursorColumn));
        }
    }
    EXPECT_EQ(shown, 8);

    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::GameState), 1);
    EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[2]);
    EXPECT_EQ(ram(game::AreaNumber), 0x02);
    EXPECT_EQ(cart(game::ItemBits), 0x15);
    EXPECT_EQ(cart(game::MissileCount), 0x09);
    EXPECT_EQ(cart(game::CollectedList), 6);
}

// The entry screen set-up over leftover values: SlowTimer, the grid cursor
// and PasswordCursor start at 0, and string $13 is written.
TEST_F(TitleProgram, EntryScreenSetUpStartsFromZero) {
    ram(game::TitleState) = 23;
    std::vector<uint8_t> after;
    ASSERT_TRUE(run_pass(
        [] {
            ram(game::SlowTimer) = 7;
            ram(game::GridCursorRow) = 3;
            ram(game::GridCursorColumn) = 9;
            ram(game::PasswordCursor) = 17;
            ram(0x0324) = 5;
        },
        [&] {
            for (uint16_t a : {uint16_t(game::SlowTimer), game::GridCursorRow, game::GridCursorColumn,
                               game::PasswordCursor, uint16_t(0x0324), uint16_t(game::TitleState)})
                after.push_back(ram(a));
        }));
    EXPECT_EQ(after, (std::vector<uint8_t>{0, 0, 0, 0, 0, 24}));
    EXPECT_EQ(vram(0x2046), 0xE7);
}

// The entry screen's row (address $21A8, 15 characters) goes into the write
// queue after what an earlier part of the frame queued, which stays as it
// was; the flush writes the queue up to its zero byte, the row with it.
TEST_F(TitleProgram, EntryScreenRowFollowsWhatIsQueued) {
    const std::vector<uint8_t> earlier = {0x23, 0xC9, 0x01, 0x55};
    constexpr size_t ROW = 3 + 15;
    auto queue_after = [&](bool queued) {
        start_machine();
        bus_write(0x2000, 0x90);
        ram(game::PadPressed) = 0x00;
        ram(game::SlowTimer) = 0x00;
        for (uint16_t a = game::PpuWriteBuffer; a < game::PpuWriteBuffer + 0x30; ++a) ram(a) = 0;
        if (queued) {
            for (size_t k = 0; k < earlier.size(); ++k) ram(static_cast<uint16_t>(game::PpuWriteBuffer + 1 + k)) = earlier[k];
            ram(game::PpuWriteBuffer) = static_cast<uint8_t>(earlier.size());
        }
        EXPECT_FALSE(call(func_9147_b0));
        EXPECT_EQ(ram(game::PpuWriteBuffer), queued ? earlier.size() : 0u);
        return std::vector<uint8_t>(cpu.ram + game::PpuWriteBuffer + 1, cpu.ram + game::PpuWriteBuffer + 0x30);
    };
    const std::vector<uint8_t> alone = queue_after(false);
    EXPECT_EQ(std::vector<uint8_t>(alone.begin(), alone.begin() + 3), (std::vector<uint8_t>{0x21, 0xA8, 0x0F}));
    std::vector<uint8_t> want = earlier;
    want.insert(want.end(), alone.begin(), alone.begin() + ROW);
    want.resize(alone.size(), 0);
    EXPECT_EQ(queue_after(true), want);
}

// A wrong password: back to entry with the notice row, which then gives way
// to the plain row after 12 slow-timer counts.
TEST_F(TitleProgram, InvalidPasswordShowsTheNotice) {
    ram(game::TitleState) = 23;
    pass();
    for (int k = 0; k < 24; ++k) cart(static_cast<uint16_t>(0x699A + k)) = static_cast<uint8_t>(k);
    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::TitleState), 24);
    EXPECT_EQ(ram(game::SlowTimer), 12);
    EXPECT_EQ(ram(game::SoundRequests + 4), 0x01);
    pass();
    EXPECT_EQ(vram(0x21A8), 0xA0);
    EXPECT_EQ(vram(0x21B6), 0xAE);
    int n = 0;
    while (ram(game::SlowTimer) != 0 && n++ < 200) pass();
    pass();
    EXPECT_EQ(vram(0x21A8), 0xC0);
}

// After a game over the encoder's password shows in four groups; Start
// brings the progress back, less what the password cannot carry.
TEST_F(TitleProgram, GameOverPasswordShownAndConfirmed) {
    Progress p{{key(59), key(7), {0x77, 0x20}, key(25), key(11)}, 0x13, 1, 0xC3, 0x21, 0x81, 0x83, {1, 2, 3, 4}};
    store_progress(p);
    cart(0x6876) = 0x44;
    cart(game::EnergyTanks) = 5;
    cart(game::MissileCapacity) = 200;
    ram(game::RandomSeed) = 0x80;
    ram(game::TitleState) = 28;
    pass();
    EXPECT_EQ(ram(game::TitleState), 25);
    EXPECT_EQ(vram(0x2043), 0xE4) << "game-over screen";
    int waited = 0;
    while (ram(game::TitleState) == 25 && waited++ < 400) pass();
    ASSERT_EQ(ram(game::TitleState), 26);
    EXPECT_EQ(vram(0x2042), 0xE3) << "password screen";
    const Chars shown = password_chars();
    const uint16_t groups[4] = {0x21A9, 0x21B0, 0x21E9, 0x21F0};
    for (int k = 0; k < 24; ++k) EXPECT_EQ(vram(static_cast<uint16_t>(groups[k / 6] + k % 6)), shown[k]) << k;

    for (int k = 0; k < 5; ++k) pass();
    EXPECT_EQ(ram(game::TitleState), 26) << "waits for Start";
    pass({.pressed = 0x10});
    EXPECT_EQ(ram(game::GameState), 1);
    EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[3]);
    // Keys 7, 11 and 25 in table order; key 59 and the unknown key are lost.
    const std::vector<uint8_t> want_list = {key_first(7), key_second(7), key_first(11), key_second(11),
                                            key_first(25), key_second(25)};
    std::vector<uint8_t> list;
    for (int k = 0; k < cart(game::CollectedList); ++k) list.push_back(cart(static_cast<uint16_t>(0x6887 + k)));
    EXPECT_EQ(list, want_list);
    EXPECT_EQ(cart(game::ItemBits), 0xC3);
    EXPECT_EQ(cart(game::MissileCount), 0x21);
    EXPECT_EQ(ram(game::AreaNumber), 0x13);
    EXPECT_EQ(cart(game::PaletteSetFlag), 1);
    EXPECT_EQ(cart(game::PairFlags), 0x81);
    EXPECT_EQ(cart(game::PairFlags + 1), 0x82) << "only bits 7 and 1 travel";
    EXPECT_EQ(cart(0x687D) | cart(0x687E) << 8 | cart(0x687F) << 16 | cart(0x6880) << 24, 0x04030201);
    EXPECT_EQ(cart(game::EnergyTanks), 1) << "derived anew";
    EXPECT_EQ(cart(game::MissileCapacity), 5 + 150);
    EXPECT_EQ(cart(0x6876), 0x44) << "not carried, not written";
}

}  // namespace
}  // namespace test_program
