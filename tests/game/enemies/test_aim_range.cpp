// The slot step (interval, facing bits, equal-axis count, the screens in a
// horizontal area, the speed reversals) and the player range test (range
// byte 0, off screen, the threshold, the 160-pixel case, rows for a vertical
// kind).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/standins.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace {

constexpr int AREA_BANK = 5;
constexpr uint8_t SLOT = 0x10;
constexpr uint8_t EQUAL_AXES = 0x82;

uint8_t ram(uint16_t a) { return bus_read(a); }
void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(int off) { return static_cast<uint16_t>(game::EnemyTable + SLOT + off); }
uint16_t ext(int off) { return static_cast<uint16_t>(game::EnemyExtTable + SLOT + off); }

std::vector<std::string> reversals;

void reverse_columns() {
    ROUTINE();
    reversals.push_back("columns");
    return rts();
}
void reverse_rows() {
    ROUTINE();
    reversals.push_back("rows");
    return rts();
}

class AimRange : public ::testing::Test {
protected:
    // Kind 1: properties, interval and range byte as given.
    void start(uint8_t properties, uint8_t interval, uint8_t range) {
        testsupport::InesBuilder image;
        image.put(AREA_BANK, game::KindProperties + 1, {properties});
        image.put(AREA_BANK, 0x969B + 1, {interval});
        image.put(AREA_BANK, 0x96AB + 1, {range});
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        testsupport::use_dispatch_entries(testsupport::program_rows_with(
            {{0x81DA, AREA_BANK, reverse_columns, "reverse_columns"}, {0x820F, AREA_BANK, reverse_rows, "reverse_rows"}}));
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        cpu.s = 0xFD;
        reversals.clear();
        poke(game::ObjectSlot, SLOT);
        poke(ext(0x0E), 1);
        poke(ext(0), 1);
    }
    void TearDown() override { testsupport::reset_runtime(); }
    static void run(RoutineFn routine) {
        cpu.x = SLOT;
        EXPECT_FALSE(jsr(0xD000, routine));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    static void place(uint8_t row, uint8_t column, uint8_t screen, uint8_t player_row, uint8_t player_column,
                      uint8_t player_screen) {
        poke(rec(0), row);
        poke(rec(1), column);
        poke(ext(7), screen);
        poke(game::PlayerObject + 0x0D, player_row);
        poke(game::PlayerObject + 0x0E, player_column);
        poke(game::PlayerObject + 0x0C, player_screen);
    }
};

TEST_F(AimRange, FacingAndReversals) {
    struct Case {
        const char* what;
        uint8_t properties, scroll, row, column, screen, player_row, player_column, player_screen, ppu;
        uint8_t speed_row, speed_column, flags_before, flags_after, equal;
        std::vector<std::string> reversals;
    };
    const Case cases[] = {
        {"player up-left, speeds positive", 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x01, 0x01, 0x00, 0x05, 0,
         {"columns", "rows"}},
        {"player down-right, speeds positive", 0x80, 0, 100, 100, 0, 150, 150, 0, 0, 0x01, 0x01, 0x05, 0x00, 0, {}},
        {"speeds already toward the player", 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0xFF, 0xFF, 0x00, 0x05, 0, {}},
        {"speed 0 with facing 1 reverses", 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x00, 0x00, 0x00, 0x05, 0,
         {"columns", "rows"}},
        {"equal columns and rows", 0x80, 0, 100, 100, 0, 100, 100, 0, 0, 0xFF, 0xFF, 0x00, 0x05, 3, {}},
        {"equal rows only", 0x80, 0, 100, 100, 0, 100, 150, 0, 0, 0x01, 0x01, 0x00, 0x04, 2, {"rows"}},
        {"property bit 7 clear keeps bit 0", 0x00, 0, 100, 100, 0, 100, 50, 0, 0, 0xFF, 0x01, 0x01, 0x05, 2, {}},
        {"horizontal area, other screen: bit 0 from the screens", 0x80, 2, 100, 10, 1, 100, 200, 0, 0, 0xFF, 0x01,
         0x00, 0x05, 2, {"columns"}},
        {"horizontal area, other screen, slot on the view's screen", 0x80, 2, 100, 250, 1, 100, 10, 0, 1, 0xFF, 0x01,
         0x00, 0x04, 2, {}},
        {"vertical area, other screen: bit 2 from the screens", 0x80, 0, 10, 100, 0, 200, 100, 1, 1, 0x01, 0xFF,
         0x00, 0x05, 1, {"rows"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start(k.properties, 0x20, 0);
        place(k.row, k.column, k.screen, k.player_row, k.player_column, k.player_screen);
        poke(game::ScrollDirection, k.scroll);
        poke(game::PpuCtrlShadow, k.ppu);
        poke(rec(2), k.speed_row);
        poke(rec(3), k.speed_column);
        poke(rec(5), k.flags_before);
        poke(rec(0x0D), 1);  // the interval runs out now
        run(func_F6B9);
        EXPECT_EQ(ram(rec(5)), k.flags_after);
        EXPECT_EQ(ram(EQUAL_AXES), k.equal);
        EXPECT_EQ(reversals, k.reversals);
        EXPECT_EQ(ram(rec(0x0D)), 0x20);
    }
}

// The interval: a slot in status 2 of a kind without property bit 1 only
// clears $82; a countdown of 0 wraps to $FF (a reload of 0 is 256 calls).
TEST_F(AimRange, Interval) {
    start(0x80, 0x00, 0);
    place(100, 100, 0, 50, 50, 0);
    poke(ext(0), 2);
    poke(rec(0x0D), 7);
    poke(EQUAL_AXES, 9);
    run(func_F6B9);
    EXPECT_EQ(ram(rec(0x0D)), 7);
    EXPECT_EQ(ram(EQUAL_AXES), 0);
    EXPECT_EQ(ram(rec(5)), 0);

    poke(ext(0), 1);
    poke(rec(0x0D), 1);
    int calls = 0;
    do {
        run(func_F6B9);
        ++calls;
    } while (ram(rec(5)) == 0 && calls < 1000);
    EXPECT_EQ(calls, 1);  // re-aimed: countdown reloaded with 0
    poke(rec(5), 0);
    calls = 0;
    do {
        run(func_F6B9);
        ++calls;
    } while (ram(rec(5)) == 0 && calls < 1000);
    EXPECT_EQ(calls, 256);
}

TEST_F(AimRange, RangeFlags) {
    struct Case {
        const char* what;
        uint8_t range, flags, column, player_column, row, player_row, flags_after;
    };
    const Case cases[] = {
        {"no range byte", 0x00, 0x00, 200, 40, 0, 0, 0x18},
        {"off screen at the last drawing", 0x0A, 0x00, 100, 100, 0, 0, 0x00},
        {"160 pixels, threshold 10: bit 4 cleared", 0x0A, 0x02, 200, 40, 0, 0, 0x0A},
        {"160 pixels, range byte $8A: bit 3 cleared", 0x8A, 0x02, 200, 40, 0, 0, 0x12},
        {"160 pixels, threshold 11: in range", 0x0B, 0x02, 200, 40, 0, 0, 0x1A},
        {"player to the right", 0x0B, 0x02, 40, 200, 0, 0, 0x1A},
        {"vertical kind measures rows", 0x02, 0x82, 100, 100, 10, 100, 0x8A},
        {"vertical kind, rows close", 0x02, 0x82, 10, 200, 100, 110, 0x9A},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start(0x00, 0x20, k.range);
        place(k.row, k.column, 0, k.player_row, k.player_column, 0);
        poke(rec(5), k.flags);
        run(func_F75B);
        EXPECT_EQ(ram(rec(5)), k.flags_after);
    }
}

}  // namespace
