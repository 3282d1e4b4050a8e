// The closing sequence: a scripted run from title state 29 through the
// seven states of $33 to the restart, and the NMI side (rows, blocks,
// closing strings) case by case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/title/password_model.h"

namespace test_closing {
namespace {

using namespace titlehelp;

constexpr int PASS_CAP = 9000;

class Closing : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(120);
        start_machine();
        ram(game::TitleState) = 29;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    bool pass(uint8_t held = 0, const std::function<void()>& after = {}) {
        passes_ += 1;
        if (passes_ > PASS_CAP) return false;
        return run_pass([&] { ram(game::PadHeld) = held; }, after);
    }
    static void clear_cells(uint16_t from, int count) {
        bus_read(0x2002);
        bus_write(0x2006, static_cast<uint8_t>(from >> 8));
        bus_write(0x2006, static_cast<uint8_t>(from));
        for (int k = 0; k < count; ++k) bus_write(0x2007, 0);
    }
    int passes_ = 0;
};

// Rows written by the NMI as the view scrolls: lines $80-$83 of screen s
// give lists 8(s - 1) + L, lines 0-3 lists 8(s - 2) + 4 + L.
TEST_F(Closing, RowListsByScreenAndLine) {
    bus_write(0x2000, 0x00);
    struct Case {
        uint8_t screens, scroll_y;
        int list;  // -1: none
    };
    const Case cases[] = {{3, 0x82, 18}, {3, 0x01, 13}, {1, 0x02, -1}, {1, 0x81, 1}, {6, 0x83, 43},
                          {2, 0x03, 7},  {2, 0x04, -1}, {7, 0x80, -1}, {0, 0x80, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.screens) << ", $" << std::hex << int(c.scroll_y));
        clear_cells(row_cell(0), 44);
        ram(0x80) = c.screens;
        ram(game::ScrollY) = c.scroll_y;
        ASSERT_FALSE(call(func_9C45_b0));
        for (int n = 0; n < 44; ++n)
            EXPECT_EQ(vram(row_cell(n)), n == c.list ? n + 1 : 0) << n;
    }
}

// The closing strings of the NMI: request 0 and $0C write nothing (and no
// address reset); $0D is written once; others stay requested.
TEST_F(Closing, ClosingStrings) {
    bus_write(0x2000, 0x00);
    struct Case {
        uint8_t request, after;
        bool written;
    };
    for (const Case c : {Case{5, 5, true}, Case{0x0D, 0, true}, Case{0x0C, 0x0C, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(int(c.request));
        clear_cells(closing_string_cell(0), 14);
        ram(game::PpuStringRequest) = c.request;
        testsupport::bus_record_start();
        ASSERT_FALSE(call(func_9F54_b0));
        std::vector<uint8_t> address_writes;
        for (const testsupport::BusAccess& a : testsupport::bus_record_stop())
            if (a.kind == 'W' && a.addr == 0x2006) address_writes.push_back(a.value);
        EXPECT_EQ(ram(game::PpuStringRequest), c.after);
        EXPECT_EQ(vram(closing_string_cell(c.request)), c.written ? c.request : 0);
        // The string's cell, then the address reset: $3F00, then $0000.
        const uint16_t cell = closing_string_cell(c.request);
        EXPECT_EQ(address_writes, c.written ? (std::vector<uint8_t>{static_cast<uint8_t>(cell >> 8),
                                                                    static_cast<uint8_t>(cell), 0x3F, 0x00, 0x00, 0x00})
                                            : std::vector<uint8_t>{});
    }
}

// $33 = 7 runs only the sprite copy and the palette step; 8 misses at $9AC2.
TEST_F(Closing, StatesPastSix) {
    bus_write(0x2000, 0x00);
    ram(0x33) = 7;
    ram(0x7B) = 0;
    ram(game::FrameCounter) = 0x20;
    ram(game::PpuStringRequest) = 8;
    ram(game::SlowTimer) = 0;
    ASSERT_FALSE(call(func_8000_b0));
    EXPECT_EQ(ram(0x0270), 0x5A);
    EXPECT_EQ(ram(0x030B), static_cast<uint8_t>(0x9B ^ 0x5A)) << "156 bytes, into $0300-$030B";
    EXPECT_EQ(ram(game::PpuStringRequest), 1);
    EXPECT_EQ(ram(0x33), 7);

    ram(0x33) = 8;
    testsupport::capture_stdout();
    const bool unwound = call(func_8000_b0);
    const std::string out = testsupport::captured_stdout();
    EXPECT_TRUE(unwound);
    EXPECT_NE(out.find("INLINE MISS @$9AC2 A=8"), std::string::npos) << out;
}

// The NMI hook writes the text blocks when called directly, and through the
// frame callback only while NmiDoneFlag is 0.
TEST_F(Closing, NmiHookDirectAndThroughTheFrameCallback) {
    ram(0x7A) = 2;
    ram(0x81) = 0;
    ram(0x80) = 0;
    ram(game::PpuStringRequest) = 0;
    bus_write(0x2000, 0x00);
    clear_cells(block_cell(0, 0), 8);
    ASSERT_FALSE(call(func_9A07_b0));
    EXPECT_EQ(vram(block_cell(0, 2)), 2);
    ram(game::TitleState) = 28;
    clear_cells(block_cell(0, 0), 8);
    ASSERT_FALSE(call(func_9A07_b0));
    EXPECT_EQ(vram(block_cell(0, 2)), 0) << "only in the closing sequence";

    ram(game::TitleState) = 29;
    ram(0x33) = 6;
    bus_write(0x2000, 0x90);
    for (uint8_t done : {1, 0}) {
        SCOPED_TRACE(int(done));
        clear_cells(block_cell(0, 0), 8);
        ram(game::NmiDoneFlag) = done;
        const uint64_t frame = frame_timing.frame_counter;
        // One frame is 29780 cycles, 14890 NOPs: two frames' worth is the bound.
        for (int n = 0; frame_timing.frame_counter == frame; ++n) {
            ASSERT_LT(n, 29780) << "no NMI";
            nop();
        }
        EXPECT_EQ(vram(block_cell(0, 2)), done ? 0 : 2);
    }
}

// Rank 4 and up draws the extra sprites; rank 5 alternates the lists 4 and
// 6 every 8 frames.
TEST_F(Closing, ExtraSpritesOfRankFive) {
    bus_write(0x2000, 0x00);
    cart(game::ClosingRank) = 5;
    ram(0x7D) = 2 * 5;  // rank 5's figure layout, as step 8 of state 2 chose it
    ram(0x33) = 3;
    ram(game::SlowTimer) = 5;
    ram(0x7E) = 0x02;  // the figure's attribute
    for (uint8_t frame : {0x00, 0x08, 0x10, 0x18}) {
        ram(game::FrameCounter) = frame;
        ram(0x026C) = 0x5A;  // the first sprite past the figure
        ASSERT_FALSE(call(func_9B93_b0));
        const uint8_t offset = (frame & 8) ? 6 : 4;
        EXPECT_EQ(ram(0x83), offset);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(ram(static_cast<uint16_t>(0x0220 + i)), extra_sprite_byte(offset / 2, i)) << i;
        EXPECT_EQ(ram(0x7C), 0x2D);
        // The figure after them: $2D bytes, fifteen entries of row, tile
        // (bit 7 dropped; the LSR after the ASL leaves the carry clear, so
        // the attribute is never flipped) and column.
        for (int e = 0; e < 15; ++e) {
            const uint16_t oam = static_cast<uint16_t>(0x0230 + 4 * e);
            EXPECT_EQ(ram(oam), figure_row(5, e)) << e;
            EXPECT_EQ(ram(oam + 1), static_cast<uint8_t>(0x05 + (e == 1 ? 0 : e))) << e;
            EXPECT_EQ(ram(oam + 2), 0x02) << e;
            EXPECT_EQ(ram(oam + 3), 0x90 + e) << e;
        }
        EXPECT_EQ(ram(0x026C), 0x5A);
    }
}

// State 2 between steps: the figure's attribute moves on (2 wraps to 0)
// when its frames run out, which reloads them from the table entry of the
// step (entry n is 2 + n in the test image), whatever Y held before.
TEST_F(Closing, AttributeFramesReloadByStep) {
    const struct {
        uint8_t step, frames, attribute;
        uint8_t frames_after, attribute_after;
    } cases[] = {{5, 1, 2, 7, 0}, {9, 1, 0, 11, 1}, {5, 3, 1, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.step) << ", " << int(c.frames));
        ram(0x33) = 2;
        ram(game::FrameCounter) = 0x01;  // not a step frame
        ram(0x7F) = c.step;
        ram(0x82) = c.frames;
        ram(0x7E) = c.attribute;
        cpu.y = 0x0C;
        ASSERT_FALSE(call(func_9B34_b0));
        EXPECT_EQ(ram(0x82), c.frames_after);
        EXPECT_EQ(ram(0x7E), c.attribute_after);
        EXPECT_EQ(ram(0x7F), c.step);
    }
}

// State 2's sixteenth step ends the figure: SlowTimer $10, the attribute 1
// from rank 4 on, state 3, every sprite hidden.
TEST_F(Closing, LastFigureStepSetsTheRankAttribute) {
    for (uint8_t rank : {0, 3, 4, 5}) {
        SCOPED_TRACE(int(rank));
        for (int k = 0; k < 0x100; ++k) ram(static_cast<uint16_t>(game::OamBuffer + k)) = 0xF0;
        ram(0x00) = 0x00;  // the hiding loop's pointer, as it leaves it
        ram(0x01) = 0x02;
        ram(0x33) = 2;
        ram(game::FrameCounter) = 0x20;
        ram(game::SlowTimer) = 0x00;
        ram(0x7F) = 15;
        ram(0x7E) = 0x77;
        cart(game::ClosingRank) = rank;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_9B34_b0));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{
                                        {0x33, 3}, {game::SlowTimer, 0x10}, {0x7E, rank >= 4}, {0x7F, 16}}));
    }
}

TEST_F(Closing, FromTheEndOfTheGameToTheRestart) {
    // Progress of the finished game: rank 3 from the play time.
    cart(game::PaletteSetFlag) = 1;
    cart(0x687E) = 0x25;
    cart(0x687F) = 0x00;
    cart(game::ItemBits) = 0x11;
    for (int k = 0; k < 24; ++k) cart(static_cast<uint16_t>(0x699A + k)) = 0xFF;
    ram(0x33) = 0;
    ram(game::FrameCounter) = 0;

    std::vector<int> state_passes(7, 0);
    std::vector<uint8_t> block_a, block_b, requests_in_4;
    int password_changes = 0, rank_changes = 0, rank3_sprites_seen = 0, rank3_figure_seen = 0;
    uint8_t last_char = 0xFF, last_rank = 0xFF;
    bool cleared_for_scroll = false;
    int scroll_lines = 0;
    while (ram(0x33) < 6) {
        const uint8_t state = ram(0x33);
        state_passes[state] += 1;
        uint8_t request_after_dispatch = 0;
        const uint8_t timer_before = ram(game::SlowTimer);
        ASSERT_TRUE(pass(0, [&] { request_after_dispatch = ram(game::PpuStringRequest); })) << passes_;
        if (cart(0x699A) != last_char) password_changes += 1, last_char = cart(0x699A);
        if (cart(game::ClosingRank) != last_rank) rank_changes += 1, last_rank = cart(game::ClosingRank);
        if (state == 1) {
            block_a.push_back(ram(0x7A));
            block_b.push_back(ram(0x81));
        }
        if (state == 4 && ram(0x33) == 4 && ram(0x7B)) requests_in_4.push_back(request_after_dispatch);
        if ((state == 3 || state == 4) && ram(0x0200) == 0xD0 && ram(0x0217) == 0xE7) rank3_sprites_seen += 1;
        if (state == 3 && ram(0x0230) == figure_row(3, 0) && ram(0x0233) == 0x90) rank3_figure_seen += 1;
        if (state == 5 && (timer_before == 2 || ram(game::SlowTimer) == 2)) {
            // The handler cleared the screen, requested $0D and waited: the
            // NMI wrote the list and cleared the request.
            EXPECT_EQ(ram(game::PpuStringRequest), 0) << "written and cleared in the NMI";
            EXPECT_EQ(vram(closing_string_cell(0x0D)), 0x0D);
            cleared_for_scroll = true;
        }
        if (state == 5 && ram(game::SlowTimer) == 0) scroll_lines += 1;
        if (state == 1 && ram(0x7A) == 4) {
            for (int n = 1; n <= 4; ++n) EXPECT_EQ(vram(block_cell(0, n)), n);
        }
    }
    // State 0 one frame; state 1 until SlowTimer $38 has run out; state 2
    // sixteen steps of 32 frames.
    EXPECT_EQ(state_passes[0], 1);
    EXPECT_GE(state_passes[1], 0x37 * 10);
    EXPECT_LE(state_passes[1], 0x38 * 10);
    EXPECT_GE(state_passes[2], 15 * 32);
    EXPECT_LE(state_passes[2], 16 * 32);
    EXPECT_GE(state_passes[3], 15 * 10);
    EXPECT_LE(state_passes[3], 16 * 10 + 1);
    // State 4: 8 tenths, then four string steps one per 8 frames; state 5:
    // 8 tenths, then one scroll line per 4 frames up to line $88 of screen 6.
    EXPECT_GE(state_passes[4], 7 * 10 + 3 * 8);
    EXPECT_LE(state_passes[4], 8 * 10 + 4 * 8);
    EXPECT_GE(state_passes[5], 7 * 10 + (5 * 0xF0 + 0x88) * 4 - 4);
    EXPECT_LE(state_passes[5], 8 * 10 + (5 * 0xF0 + 0x88) * 4 + 4);
    // Blocks: $7A runs 1-10 while SlowTimer is $30 (lists 1-4 in one NMI
    // each), $81 likewise while it is 1.
    std::vector<uint8_t> a_values, b_values;
    for (uint8_t v : block_a)
        if (v && (a_values.empty() || a_values.back() != v)) a_values.push_back(v);
    for (uint8_t v : block_b)
        if (v && (b_values.empty() || b_values.back() != v)) b_values.push_back(v);
    EXPECT_EQ(a_values, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(b_values, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    int a_frames_per_list = 0;
    for (uint8_t v : block_a) a_frames_per_list += v == 2;
    EXPECT_EQ(a_frames_per_list, 1);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(vram(block_cell(1, n)), 0xFF) << "cleared with the screen in state 5";
    // Rank and password: once, at step 8 of state 2 (rank 4 from the palette
    // flag first, then 3 from the play time).
    EXPECT_EQ(password_changes, 1);
    EXPECT_EQ(rank_changes, 2);
    EXPECT_EQ(cart(game::ClosingRank), 3);
    EXPECT_EQ(cart(game::PaletteSetFlag), 0);
    EXPECT_GT(rank3_sprites_seen, 0);
    EXPECT_GT(rank3_figure_seen, 0) << "rank 3's own figure layout";
    // State 4: strings 8 to $0B one per 8 frames, then $0C.
    std::vector<uint8_t> changes;
    for (uint8_t v : requests_in_4)
        if (changes.empty() || changes.back() != v) changes.push_back(v);
    EXPECT_EQ(changes, (std::vector<uint8_t>{8, 9, 10, 11}));
    EXPECT_TRUE(cleared_for_scroll);
    // The scroll: five screens and line $88 of the sixth, one line per 4 frames.
    EXPECT_EQ(ram(0x80), 6);
    EXPECT_EQ(ram(game::ScrollY), 0x88);
    EXPECT_GE(scroll_lines, (5 * 0xF0 + 0x88) * 4 - 4);
    for (int n = 0; n < 44; ++n) EXPECT_EQ(vram(row_cell(n)), n + 1) << "row list " << n;

    // State 6 waits for Start held, then restarts with the finished game's items.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(pass());
    EXPECT_EQ(ram(0x33), 6);
    EXPECT_EQ(ram(game::GameState), 0);
    ASSERT_TRUE(pass(0x10));
    EXPECT_EQ(ram(game::GameState), 1);
    EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[0]);
    EXPECT_EQ(cart(game::ItemBits), 0x11);
}

}  // namespace
}  // namespace test_closing
