// The slot step (interval, facing bits, equal-axis count, the screens in a
// horizontal area, the speed reversals), the player range test (range byte
// 0, off screen, the threshold, the 160-pixel case, rows for a vertical
// kind) and the start of a movement (timer, range gate, kind 7's sound, the
// pattern draw, pattern speeds and the one axis turned).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace test_aim_range {
namespace {

// The tables go into this bank, it is mapped before each run, and the stubbed dispatch rows name
// it. The three uses must agree, or the routines would read other bytes or miss the stubs.
constexpr int AREA_BANK = 5;
// Byte offset of the slot under test within both object tables. Routines expect it in X, and
// game::ObjectSlot holds a copy from which X is reloaded after a call that may change it.
constexpr uint8_t SLOT = 0x10;
// Zero-page result of the slot step: bit 0 is set for equal columns, bit 1 for equal rows, so 3
// means both.
constexpr uint8_t EQUAL_AXES = 0x82;

uint8_t ram(uint16_t a) { return bus_read(a); }
void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(int off) { return static_cast<uint16_t>(game::EnemyTable + SLOT + off); }
uint16_t ext(int off) { return static_cast<uint16_t>(game::EnemyExtTable + SLOT + off); }

// Log of the stub calls in the order they happen. start() empties it, so a result must be copied
// out before the next start().
std::vector<std::string> reversals;

// The four stubs stand in for area-bank routines reached through the dispatch table. They only
// log: the speeds stay as poked, so a test sees the decision to reverse and not its effect.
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
void turn_columns() {
    ROUTINE();
    reversals.push_back("turn columns");
    return rts();
}
void turn_rows() {
    ROUTINE();
    reversals.push_back("turn rows");
    return rts();
}

// Each test calls start() for a fresh machine, pokes its scenario over the defaults, then calls
// run(). Because start() sets slot fields itself, pokes made before it do not count.
class AimRange : public ::testing::Test {
protected:
    // Kind 1: properties, interval and range byte as given.
    void start(uint8_t properties, uint8_t interval, uint8_t range, uint8_t motion = 0x40) {
        testsupport::InesBuilder image;
        // Byte per kind that decides whether a movement takes the pattern's speeds: $40 does, 0
        // leaves speeds and accelerations alone. It is filled in for the two kinds the tests use.
        image.put(AREA_BANK, 0x977B + 1, {motion});
        image.put(AREA_BANK, 0x977B + 7, {motion});
        // The byte is an offset from $97D1, so $10 leads to $97E1. The zeros between belong to
        // kinds 2 to 6.
        image.put(AREA_BANK, 0x96CB + 1, {0x10, 0, 0, 0, 0, 0, 0x10});  // kinds 1 and 7: the list at $97E1
        // The first byte is the mask, the patterns follow. Mask 3 reaches 4, 5, 6 and 7; the 8 and
        // 9 behind them would turn up only if the mask were not applied.
        image.put(AREA_BANK, 0x97E1, {0x03, 4, 5, 6, 7, 8, 9});
        // Four adjoining tables of 20 bytes, indexed by pattern. Each has its own base value, so a
        // byte found in RAM tells both table and pattern: $54 is the entry of pattern 4 in the
        // table at $9753.
        for (int p = 0; p < 20; ++p) {
            image.put(AREA_BANK, static_cast<uint16_t>(0x972B + p), {static_cast<uint8_t>(0x10 + p)});
            image.put(AREA_BANK, static_cast<uint16_t>(0x973F + p), {static_cast<uint8_t>(0x30 + p)});
            image.put(AREA_BANK, static_cast<uint16_t>(0x9753 + p), {static_cast<uint8_t>(0x50 + p)});
            image.put(AREA_BANK, static_cast<uint16_t>(0x9767 + p), {static_cast<uint8_t>(0x70 + p)});
        }
        image.put(AREA_BANK, game::KindProperties + 1, {properties});
        image.put(AREA_BANK, 0x969B + 1, {interval});
        image.put(AREA_BANK, 0x96AB + 1, {range});
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        // Replaces the four routines at these addresses with the logging stubs; the rest of the
        // dispatch rows come from program_rows_with.
        testsupport::use_dispatch_entries(testsupport::program_rows_with(
            {{0x81DA, AREA_BANK, reverse_columns, "reverse_columns"},
             {0x820F, AREA_BANK, reverse_rows, "reverse_rows"},
             {0x81D1, AREA_BANK, turn_columns, "turn_columns"},
             {0x8206, AREA_BANK, turn_rows, "turn_rows"}}));
        // Cartridge RAM begins at $6000, hence the subtraction to turn the CPU address into an
        // array offset. This has to come before the pokes of kind and status below, which it would
        // wipe.
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        cpu.s = 0xFD;
        // Arbitrary register contents, so that a routine relying on an A or Y it never loaded
        // gives a visibly wrong result. run() replaces X with the slot.
        cpu.a = 0xA7;
        cpu.x = 0x6D;
        cpu.y = 0x3B;
        reversals.clear();
        poke(game::ObjectSlot, SLOT);
        // Kind 1 in status 1, the state from which a movement can start; the start raises the
        // status to 2.
        poke(ext(0x0E), 1);
        poke(ext(0), 1);
    }
    void TearDown() override { testsupport::reset_runtime(); }
    // Calls a routine as the game would, with X on the slot, and checks that both the stack
    // pointer and the name stack come back balanced.
    static void run(RoutineFn routine) {
        cpu.x = SLOT;
        EXPECT_FALSE(jsr(0xD000, routine));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // Sets the positions of slot and player. The screen numbers act as a ninth position bit, so
    // equal columns on different screens are 256 pixels apart.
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

// Facing bit 0 is set when the player's column is not greater than the slot's, bit 2 likewise for
// rows; equality therefore gives 1. An axis is reversed when its facing bit differs from the sign
// bit of its speed: facing 1 with speed $01 or $00 reverses, with $FF it does not.
TEST_F(AimRange, FacingAndReversals) {
    struct Case {
        const char* what;
        uint8_t properties, scroll, row, column, screen, player_row, player_column, player_screen, ppu;
        uint8_t speed_row, speed_column, flags_before, flags_after, equal;
        std::vector<std::string> reversals;
    };
    // In the case with property bit 7 clear, the new facing bit would be 1 as well, so the flags
    // alone prove nothing. The empty reversal list does: column speed $01 against facing 1 would
    // have been reversed had the column part run.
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
        // The step counts down first and re-aims on reaching 0, so 1 makes this very call re-aim
        // and reload the countdown with $20.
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
    // Property $80 has bit 1 clear, so in status 2 the countdown must stay at 7 and the flags at
    // 0, while the 9 poked into $82 still goes.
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
    // The player is up and to the left, so a re-aim makes the flags $05; nonzero flags thus mark
    // the call that re-aimed. The limit of 1000 turns a re-aim that never comes into a failed
    // check instead of an endless loop.
    do {
        run(func_F6B9);
        ++calls;
    } while (ram(rec(5)) == 0 && calls < 1000);
    EXPECT_EQ(calls, 1);  // re-aimed: countdown reloaded with 0
    // Clearing the flags arms the detection again. The countdown now stands at 0: the first call
    // makes it $FF and the 256th brings it back to 0.
    poke(rec(5), 0);
    calls = 0;
    do {
        run(func_F6B9);
        ++calls;
    } while (ram(rec(5)) == 0 && calls < 1000);
    EXPECT_EQ(calls, 256);
}

// Bits 3 and 4 are the two in-range flags. Distance counts in units of 16 pixels and must be below
// the low seven bits of the range byte: 160 pixels are 10 units, out of range for 10 and in range
// for 11. Bit 7 of the range byte picks which flag an out-of-range player clears.
TEST_F(AimRange, RangeFlags) {
    struct Case {
        const char* what;
        uint8_t range, flags, column, player_column, row, player_row, flags_after;
        uint8_t screen = 0, player_screen = 0;
    };
    // Flag bit 1 means drawn on screen and bit 7 a vertical kind. Off screen both range flags go
    // even at distance 0, but range byte 0 sets both without that test. With equal columns on
    // different screens the distance is 256 / 16 = 16 units, beyond threshold 11.
    const Case cases[] = {
        {"no range byte", 0x00, 0x00, 200, 40, 0, 0, 0x18},
        {"off screen at the last drawing", 0x0A, 0x00, 100, 100, 0, 0, 0x00},
        {"160 pixels, threshold 10: bit 4 cleared", 0x0A, 0x02, 200, 40, 0, 0, 0x0A},
        {"160 pixels, range byte $8A: bit 3 cleared", 0x8A, 0x02, 200, 40, 0, 0, 0x12},
        {"160 pixels, threshold 11: in range", 0x0B, 0x02, 200, 40, 0, 0, 0x1A},
        {"player to the right", 0x0B, 0x02, 40, 200, 0, 0, 0x1A},
        {"vertical kind measures rows", 0x02, 0x82, 100, 100, 10, 100, 0x8A},
        {"vertical kind, rows close", 0x02, 0x82, 10, 200, 100, 110, 0x9A},
        {"same column, player on the other screen", 0x0B, 0x02, 100, 100, 0, 0, 0x0A, 0, 1},
        {"both on screen 1, 160 pixels apart", 0x0B, 0x02, 200, 40, 0, 0, 0x1A, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start(0x00, 0x20, k.range);
        place(k.row, k.column, k.screen, k.player_row, k.player_column, k.player_screen);
        poke(rec(5), k.flags);
        run(func_F75B);
        EXPECT_EQ(ram(rec(5)), k.flags_after);
    }
}

// The timer counts the passes; the start waits for the player in range.
TEST_F(AimRange, MovementStartTimer) {
    start(0x00, 0x20, 0);
    // Bit 3 is the in-range flag that the start waits for.
    poke(rec(5), 0x08);
    poke(rec(9), 3);
    for (int pass = 1; pass <= 3; ++pass) {
        run(func_F7BA);
        EXPECT_EQ(ram(ext(0)), pass == 3 ? 2 : 1);
    }
    EXPECT_EQ(ram(rec(9)), 0);

    start(0x00, 0x20, 0);
    poke(rec(5), 0x00);
    // The timer runs out on this pass but the player is out of range. The timer must stand at 1
    // again afterwards, so that the next pass tries anew; at 0 it would wrap and delay the start
    // by 256 passes.
    poke(rec(9), 1);
    poke(rec(2), 0x77);
    run(func_F7BA);
    EXPECT_EQ(ram(rec(9)), 1);
    EXPECT_EQ(ram(ext(0)), 1);
    EXPECT_EQ(ram(rec(2)), 0x77);
}

// The pattern: list byte 1 + ((FrameCounter EOR RandomSeed) AND mask); the
// pattern's speeds and accelerations; kind 7 posts its sound; only the
// axis of the slot is turned; without pattern speeds only the pattern, the
// status and the animation change.
TEST_F(AimRange, MovementStartPattern) {
    struct Case {
        const char* what;
        uint8_t kind, flags, counter, seed, motion, pattern;
        std::vector<std::string> turned;
        bool speeds, sound;
    };
    // Index and pattern by example: $F0 EOR $0E is $FE, AND 3 is 2, and the list entry after the
    // mask with index 2 is 6. Flags $0D and $8D differ only in the vertical bit, so both facing
    // bits are set and the log shows which axis was chosen.
    const Case cases[] = {
        {"index 0", 1, 0x08, 0x00, 0x00, 0x40, 4, {}, true, false},
        {"index 3", 1, 0x08, 0x0F, 0x0C, 0x40, 7, {}, true, false},
        {"mask keeps the low bits", 1, 0x08, 0xF0, 0x0E, 0x40, 6, {}, true, false},
        {"kind 7 sound", 7, 0x08, 0x01, 0x00, 0x40, 5, {}, true, true},
        {"facing left: columns turned", 1, 0x0D, 0x00, 0x00, 0x40, 4, {"turn columns"}, true, false},
        {"vertical kind facing up: rows turned", 1, 0x8D, 0x00, 0x00, 0x40, 4, {"turn rows"}, true, false},
        {"no pattern speeds", 1, 0x0D, 0x00, 0x00, 0x00, 4, {}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start(0x00, 0x20, 0, k.motion);
        poke(ext(0x0E), k.kind);
        poke(rec(5), k.flags);
        poke(rec(9), 1);
        poke(game::FrameCounter, k.counter);
        poke(game::RandomSeed, k.seed);
        // $EE matches neither the table values nor the 0 written to fields 6 and 7, so a field
        // left alone can be told from one that was written.
        for (int off : {2, 3, 6, 7}) poke(rec(off), 0xEE);
        for (int off : {0x0A, 0x0B}) poke(ext(off), 0xEE);
        poke(game::SoundRequests + 1, 0);
        run(func_F7BA);
        // The sound call of kind 7 may change X, so the slot must be back in it at the end.
        EXPECT_EQ(cpu.x, SLOT);
        EXPECT_EQ(ram(ext(0)), 2);
        EXPECT_EQ(ram(rec(8)), k.pattern);
        EXPECT_EQ(reversals, k.turned);
        EXPECT_EQ(ram(game::SoundRequests + 1) & 0x08, k.sound ? 0x08 : 0);
        // For pattern 4 the four fields become $54, $74, $14 and $34, each from its own table.
        EXPECT_EQ(ram(rec(2)), k.speeds ? 0x50 + k.pattern : 0xEE);
        EXPECT_EQ(ram(rec(3)), k.speeds ? 0x70 + k.pattern : 0xEE);
        EXPECT_EQ(ram(ext(0x0A)), k.speeds ? 0x10 + k.pattern : 0xEE);
        EXPECT_EQ(ram(ext(0x0B)), k.speeds ? 0x30 + k.pattern : 0xEE);
        EXPECT_EQ(ram(rec(6)), k.speeds ? 0 : 0xEE);
        EXPECT_EQ(ram(rec(5)) & 0x20, 0);  // the flag clear at the end
    }
}

// The movement start's later entries, each entered with what the
// instructions before it leave on one path, end as the start entered at
// $F7BA: the same RAM outside the stack page, A/X/Y and the turns made.
struct StartEntry {
    // One later entry point: the address where it begins, the routine that starts there, and the
    // scenario whose path leads through that address.
    uint16_t label;
    RoutineFn entry;
    uint8_t kind, flags, timer;
};
// Routines take no arguments, so the scenario reaches enter_start() through this pointer. It must
// be set before the run and points into the test's own array.
const StartEntry* start_entry;

// Replays the start's instructions one by one and returns at the wanted address, leaving
// registers, processor flags and RAM as they stand there. Order matters even where RAM would not
// change, since an entry may begin with a branch on the flags of the instruction just before it.
void start_before() {
    const uint16_t stop = start_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    dec_absx(game::EnemyTable + 0x09);
    UNTIL(0xF7BD)
    if (start_entry->timer != 1) {
        UNTIL(0xF7C9)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    lda_absx(game::EnemyTable + 0x05);
    and_imm(0x08);
    UNTIL(0xF7CA)
    lda_absx(game::EnemyExtTable + 0x0E);
    cmp_imm(0x07);
    if (start_entry->kind == 7) {
        UNTIL(0xF7D1)
        EXPECT_FALSE(jsr(0xF7D1, func_CBA4));
        // Reloads the slot, because the indexed accesses below need X and the sound call need not
        // keep it.
        ldx_zp(game::ObjectSlot);
    }
    inc_absx(game::EnemyExtTable + 0x00);
    EXPECT_FALSE(jsr(0xF7D9, func_F699));
    ldy_absx(game::EnemyExtTable + 0x0E);
    lda_absy(0x96CB);
    // For kind 1 the low byte is $D1 + $10 = $E1 without carry. The load of $97 keeps the carry,
    // so an entry at $F7E9 can still add it to the high byte.
    clc();
    adc_imm(0xD1);
    sta_zp(game::Pointer0);
    lda_imm(0x97);
    UNTIL(0xF7E9)
    adc_imm(0x00);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::FrameCounter);
    // With the test's values, $0F EOR $0D is 2, the mask 3 keeps it, and INY steps over the mask
    // byte: entry 3 of the list, pattern 6.
    eor_zp(game::RandomSeed);
    ldy_imm(0x00);
    and_indy(game::Pointer0);
    tay();
    iny();
    lda_indy(game::Pointer0);
    sta_absx(game::EnemyTable + 0x08);
    EXPECT_FALSE(jsr_dispatch(0xF7FC, 0x80B0));
    lda_imm(0x00);
    sta_absx(game::EnemyTable + 0x06);
    sta_absx(game::EnemyTable + 0x07);
    UNTIL(0xF809)
    ldy_absx(game::EnemyTable + 0x08);
    lda_absy(0x972B);
    sta_absx(game::EnemyExtTable + 0x0A);
    lda_absy(0x973F);
    sta_absx(game::EnemyExtTable + 0x0B);
    lda_absy(0x9753);
    sta_absx(game::EnemyTable + 0x02);
    // Stopping after this load leaves the column speed in A and not yet in RAM; the entry at $F821
    // has to store it.
    lda_absy(0x9767);
    UNTIL(0xF821)
    sta_absx(game::EnemyTable + 0x03);
    lda_absx(game::EnemyTable + 0x05);
    UNTIL(0xF829)
    lsr_a();
    UNTIL(0xF82A)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

// Ends in a jump, not a call, so the entry's RTS returns straight to run() and the stack stays
// balanced.
void enter_start() {
    ROUTINE();
    start_before();
    return jmp_to(start_entry->entry);
}

TEST_F(AimRange, MovementStartLaterEntriesEndAsTheStart) {
    const StartEntry entries[] = {
        {0xF7BD, func_F7BD, 1, 0x0D, 1}, {0xF7BD, func_F7BD, 1, 0x08, 3}, {0xF7C9, func_F7C9, 1, 0x08, 3},
        {0xF7CA, func_F7CA, 1, 0x0D, 1}, {0xF7D1, func_F7D1, 7, 0x0C, 1}, {0xF7E9, func_F7E9, 1, 0x0D, 1},
        {0xF809, func_F809, 1, 0x0D, 1}, {0xF821, func_F821, 1, 0x0D, 1}, {0xF829, func_F829, 1, 0x0D, 1},
        {0xF82A, func_F82A, 1, 0x0D, 1}, {0xF82A, func_F82A, 7, 0x0C, 1},
    };
    for (const StartEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label << " kind " << int(e.kind) << " flags "
                                        << int(e.flags) << " timer " << int(e.timer));
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
            std::vector<std::string> turns;
        };
        // Builds the same scenario from nothing for either routine. The explicit TearDown() is
        // needed because the framework calls it only once, after the whole test.
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            start(0x00, 0x20, 0);
            poke(ext(0x0E), e.kind);
            poke(rec(5), e.flags);
            poke(rec(9), e.timer);
            poke(game::FrameCounter, 0x0F);
            poke(game::RandomSeed, 0x0D);
            for (int off : {2, 3, 6, 7, 8}) poke(rec(off), 0xEE);
            for (int off : {0x0A, 0x0B}) poke(ext(off), 0xEE);
            start_entry = &e;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y, reversals};
            // Compares work RAM and cartridge RAM. The gap from $0800 to $5FFF holds mirrors and
            // hardware registers, where a read can itself change state; the stack page may hold
            // different leftovers of finished calls.
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(func_F7BA);
        const End got = end_from(enter_start);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.turns, want.turns);
    }
}

// The re-aim's and the range test's later entries in the same way: each
// with what the instructions before it leave on one scenario's path.
struct AimEntry {
    const char* what;
    uint16_t label;
    RoutineFn entry, start;
    uint8_t properties, scroll, row, column, screen, player_row, player_column, player_screen, ppu;
    uint8_t speed_row, speed_column, flags, countdown, range;
};
const AimEntry* aim_entry;

void call(uint16_t at, RoutineFn f) { EXPECT_FALSE(jsr(at, f)); }

// Unlike start_before(), this mostly lets the emulated flags choose the path, so the scenario's
// positions and scroll direction decide whether a label is reached. A label off that path ends in
// the failure at the bottom.
void aim_before() {
    const uint16_t stop = aim_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    lda_imm(0x00);
    sta_zp(EQUAL_AXES);
    UNTIL(0xF6BD)
    call(0xF6BD, func_F74B);
    tay();
    lda_absx(game::EnemyExtTable + 0x00);
    cmp_imm(0x02);
    tya();
    // Last before $F6D1 because its zero flag is what that entry goes by: countdown 1 gives 0 and
    // re-aims, countdown 3 gives 2 and does not.
    dec_absx(game::EnemyTable + 0x0D);
    UNTIL(0xF6D1)
    pha();
    ldy_absx(game::EnemyExtTable + 0x0E);
    lda_absy(0x969B);
    sta_absx(game::EnemyTable + 0x0D);
    pla();
    lda_imm(0xFE);
    call(0xF6E2, func_F7B3);
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    bool screens = false;
    if (!bcc()) {
        call(0xF6EB, func_F752);
        screens = !bcc();
    }
    if (screens) {
        UNTIL(0xF6F0)
        tya();
        UNTIL(0xF6F1)
        eor_zp(game::PpuCtrlShadow);
    } else {
        lda_absx(game::EnemyTable + 0x01);
        cmp_abs(0x030E);
        if (!bne()) {
            UNTIL(0xF6FD)
            inc_zp(EQUAL_AXES);
        }
        // Brings the carry of the comparison into bit 0: slot column 100 against player column 50
        // sets it, giving 1. The increment for equal columns in between leaves the carry alone.
        rol_a();
    }
    and_imm(0x01);
    call(0xF702, func_F744);
    // Two rotates take bit 0 through the carry into bit 7, where the exclusive-or with the speed
    // compares it with the speed's sign. Facing 1 and speed $01 give a negative result, hence a
    // reversal.
    ror_a();
    ror_a();
    eor_absx(game::EnemyTable + 0x03);
    if (!bpl()) {
        EXPECT_FALSE(jsr_dispatch(0xF70C, 0x81DA));
    }
    lda_imm(0xFB);
    UNTIL(0xF711)
    call(0xF711, func_F7B3);
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (!bcs()) {
        call(0xF71A, func_F752);
        if (!bcc()) {
            tya();
            UNTIL(0xF720)
        }
    }
    ADD_FAILURE() << "no label " << stop;
}

// Replays the range test for scenarios with a nonzero range byte. $06 holds the mask that will
// clear range flags: $E7 for both until the slot proves to be on screen, then $EF or $F7 for one
// of them.
void range_before() {
    const uint16_t stop = aim_entry->label;
    lda_imm(0xE7);
    sta_zp(0x06);
    lda_imm(0x18);
    call(0xF761, func_F744);
    ldy_absx(game::EnemyExtTable + 0x0E);
    lda_absy(0x96AB);
    sta_zp(0x02);
    lda_absx(game::EnemyTable + 0x05);
    // One shift serves two tests: bit 1 lands in bit 2 for the on-screen check, and bit 7 goes to
    // the carry. Nothing between here and the choice of axis touches the carry, which there picks
    // rows or columns.
    asl_a();
    and_imm(0x04);
    if (beq()) {
        UNTIL(0xF7B1)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    lda_imm(0xEF);
    bit_zp(0x02);
    if (!bpl()) lda_imm(0xF7);
    sta_zp(0x06);
    lda_zp(0x02);
    and_imm(0x7F);
    sta_zp(0x02);
    ldy_absx(game::EnemyTable + 0x00);
    lda_abs(0x030D);
    if (!bcs()) {
        ldy_absx(game::EnemyTable + 0x01);
        lda_abs(0x030E);
    }
    sta_zp(0x00);
    lda_abs(0x030C);
    lsr_a();
    // Halves the player's position with the screen's low bit as its ninth bit: column 40 gives 20
    // on screen 0 and 148 on screen 1.
    ror_zp(0x00);
    lda_absx(0x6AFB);
    // Leaves the bit for the slot's own halving in the carry. TYA does not disturb it, so the
    // entries at $F7A0 and $F7A1 both find it there.
    lsr_a();
    UNTIL(0xF7A0)
    tya();
    UNTIL(0xF7A1)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

// Chooses the replay by the routine the scenario is compared with, then jumps to the entry as
// enter_start() does.
void enter_aim() {
    ROUTINE();
    if (aim_entry->start == static_cast<RoutineFn>(func_F6B9))
        aim_before();
    else
        range_before();
    return jmp_to(aim_entry->entry);
}

TEST_F(AimRange, ReAimAndRangeLaterEntriesEndAsTheirStart) {
    const AimEntry entries[] = {
        {"$F6BD", 0xF6BD, func_F6BD, func_F6B9, 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x01, 0x01, 0x00, 1, 0},
        {"$F6D1", 0xF6D1, func_F6D1, func_F6B9, 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x01, 0x01, 0x00, 1, 0},
        {"$F6D1, not yet", 0xF6D1, func_F6D1, func_F6B9, 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x01, 0x01, 0x00, 3,
         0},
        {"$F6F0", 0xF6F0, func_F6F0, func_F6B9, 0x80, 2, 100, 10, 1, 100, 200, 0, 0, 0xFF, 0x01, 0x00, 1, 0},
        {"$F6F1", 0xF6F1, func_F6F1, func_F6B9, 0x80, 2, 100, 250, 1, 100, 10, 0, 1, 0xFF, 0x01, 0x00, 1, 0},
        {"$F6FD", 0xF6FD, func_F6FD, func_F6B9, 0x80, 0, 100, 100, 0, 100, 100, 0, 0, 0xFF, 0xFF, 0x00, 1, 0},
        {"$F711", 0xF711, func_F711, func_F6B9, 0x80, 0, 100, 100, 0, 50, 50, 0, 0, 0x01, 0x01, 0x00, 1, 0},
        {"$F711, rows equal", 0xF711, func_F711, func_F6B9, 0x80, 0, 100, 100, 0, 100, 150, 0, 0, 0x01, 0x01,
         0x00, 1, 0},
        {"$F720", 0xF720, func_F720, func_F6B9, 0x80, 0, 10, 100, 0, 200, 100, 1, 1, 0x01, 0xFF, 0x00, 1, 0},
        {"$F7A0", 0xF7A0, func_F7A0, func_F75B, 0x00, 0, 0, 200, 0, 0, 40, 0, 0, 0x00, 0x00, 0x02, 1, 0x0A},
        {"$F7A1", 0xF7A1, func_F7A1, func_F75B, 0x00, 0, 0, 200, 0, 0, 40, 0, 0, 0x00, 0x00, 0x02, 1, 0x8A},
        {"$F7A1, rows", 0xF7A1, func_F7A1, func_F75B, 0x00, 0, 10, 100, 0, 100, 100, 0, 0, 0x00, 0x00, 0x82, 1,
         0x02},
        {"$F7B1", 0xF7B1, func_F7B1, func_F75B, 0x00, 0, 0, 100, 0, 0, 100, 0, 0, 0x00, 0x00, 0x00, 1, 0x0A},
    };
    for (const AimEntry& e : entries) {
        SCOPED_TRACE(e.what);
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
            std::vector<std::string> turns;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            start(e.properties, 0x20, e.range);
            place(e.row, e.column, e.screen, e.player_row, e.player_column, e.player_screen);
            poke(game::ScrollDirection, e.scroll);
            poke(game::PpuCtrlShadow, e.ppu);
            poke(rec(2), e.speed_row);
            poke(rec(3), e.speed_column);
            poke(rec(5), e.flags);
            poke(rec(0x0D), e.countdown);
            // A value the step itself cannot produce, so a missing clear of $82 shows in the RAM
            // comparison; the range test should leave it at 9 on both sides.
            poke(EQUAL_AXES, 9);
            aim_entry = &e;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y, reversals};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(e.start);
        const End got = end_from(enter_aim);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.turns, want.turns);
    }
}

}  // namespace
}  // namespace test_aim_range
