// The jump-table routine of banked code (directly and through the area jump
// slot), the shift runs, the negation, the packed-BCD helpers and the
// dispatch rows of the per-bank copies and bank-7 views.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/area_enemies/jump_slots.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace {

using testsupport::InesBuilder;

// The tests call the helper routines through jsr() from $D000 and compare registers, flags,
// scratch RAM, S, the name stack and often the cycle count. For the jump table, the fixture writes
// small callers and their tables into the image, and the targets append what they see to a shared
// list. A second shared flag tells whether the caller went on after its JSR. Both are reset by
// fresh(), which has to run before the dispatch rows are installed. The BCD tests instead run
// through all operand pairs and compute the expected scratch bytes separately.
std::string names_now() {
    std::string s;
    for (int k = 0; k < name_stack.depth; ++k) s += (k ? ">" : "") + std::string(name_stack.names[k]);
    return s;
}

// Returns the records of the bail trace without its header line. A newline at the end of the file
// does not produce an empty last record.
std::vector<std::string> bail_lines() {
    std::vector<std::string> lines;
    const std::string text = testsupport::read_file("bail_trace.log");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still taken. The next start then lies beyond the end of
        // the text, which ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!lines.empty()) lines.erase(lines.begin());  // the header
    return lines;
}

// The result includes the 6 cycles of the JSR itself. The caller's registers have to be set
// beforehand, since only the return address is chosen here.
uint32_t cycles_of(RoutineFn caller) {
    const uint32_t before = frame_timing.total_cycles;
    EXPECT_FALSE(jsr(0xD000, caller));
    return frame_timing.total_cycles - before;
}

// Maps PRG bank n at $8000 with the five serial writes of the MMC1 PRG register.
void map_bank(int n) {
    // Bank 5 is sent as 1, 0, 1, 0, 0. The mapper takes over the bank at the fifth write, so a
    // shorter run would leave the old bank mapped.
    for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((n >> k) & 1));
}

// --- jump-table targets and callers --------------------------------------

struct Seen {
    // A snapshot of the machine on entry to a target, taken before its RTS changes S.
    std::string target;
    std::string names;
    uint8_t a, x, y, c, s;
};
std::vector<Seen> seen;
// Stays false as long as the jump-table routine ends its caller. It turns true only if execution
// goes on behind the JSR, where the table bytes lie.
bool caller_resumed;

void record(const char* target) {
    seen.push_back({target, names_now(), cpu.a, cpu.x, cpu.y, cpu.c, cpu.s});
}

// The targets exist only as dispatch rows. No code bytes are placed at $9110 in the image, and the
// address matters only as a table word and as the source of A.
void target_9110() {
    ROUTINE();
    record(__func__);
    return rts();
}
void target_9220() {
    ROUTINE();
    record(__func__);
    return rts();
}
void target_9330() {
    ROUTINE();
    record(__func__);
    return rts();
}

// Fixed-bank code: C600 JSR $C27C, then its table at $C603.
void table_caller() {
    // The JSR pushes $C602, the address of its last byte, and the table starts one byte later.
    // func_C27C takes that address off the stack, so the target's RTS returns to the caller's
    // caller. The JSR then reports true, and the caller must leave without an rts() of its own,
    // because its return address is already used up.
    ROUTINE();
    if (jsr(0xC600, func_C27C)) return;
    caller_resumed = true;
    return rts();
}

// Area code of bank 1: 9000 JSR $8024, then its table at $9003.
void slot_caller() {
    // The slot goes on to func_C27C by a jump, which pushes nothing, so the return address on the
    // stack is still $9002 and the table is found at $9003.
    ROUTINE();
    if (jsr(0x9000, func_8024_b1)) return;
    caller_resumed = true;
    return rts();
}

// Three words, low byte first: $9110, $9220 and $9330.
const std::vector<uint8_t> table_bytes = {0x10, 0x91, 0x20, 0x92, 0x30, 0x93};

class Helpers : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new runtime with the image: the callers' tables in the fixed bank and bank 1.
    void fresh() {
        InesBuilder image;
        // The bytes are JSR $C27C, matching the call that table_caller makes from $C600.
        image.put(image.fixed_bank(), 0xC600, {0x20, 0x7C, 0xC2});
        image.put(image.fixed_bank(), 0xC603, table_bytes);
        image.put(1, 0x9000, {0x20, 0x24, 0x80});
        image.put(1, 0x9003, table_bytes);
        testsupport::load_image(image);
        std::remove("bail_trace.log");  // a record of the previous case
        cpu.s = 0xFD;
        seen.clear();
        caller_resumed = false;
    }

    void use_targets() {
        // The rows are not tied to a bank, so they serve both the direct calls and the slot test,
        // which runs with bank 1 mapped.
        testsupport::use_dispatch_entries({
            {0x9110, DISPATCH_FIXED, target_9110, "target_9110"},
            {0x9220, DISPATCH_FIXED, target_9220, "target_9220"},
            {0x9330, DISPATCH_FIXED, target_9330, "target_9330"},
        });
    }

    testsupport::TempDir dir;
};

// --- the jump-table routine ---------------------------------------------------

TEST_F(Helpers, JumpTableRunsTheEntryOfAWithTheCallersRegistersAndEndsTheCaller) {
    struct Case {
        uint8_t a;
        const char* target;
        uint8_t target_high, carry;
    };
    // The index in A is doubled to reach a word. For 130 that is 260, of which 8 bits keep 4, so
    // it picks the same word as index 2 but leaves the carry set.
    const Case cases[] = {
        {0, "target_9110", 0x91, 0},
        {2, "target_9330", 0x93, 0},
        {130, "target_9330", 0x93, 1},  // bit 7 of the index is lost into the carry
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a);
        fresh();
        use_targets();
        cpu.a = k.a;
        cpu.x = 0x11;
        cpu.y = 0x22;
        // False shows that the early end stops at table_caller: S is back at $FD, just as if
        // table_caller had returned by itself.
        EXPECT_FALSE(jsr(0xD000, table_caller));  // the caller's caller goes on

        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].target, k.target);
        EXPECT_EQ(seen[0].names, "table_caller>func_C27C>" + std::string(k.target));
        EXPECT_EQ(seen[0].x, 0x11);
        EXPECT_EQ(seen[0].y, 0x22);
        // The high byte of the target is loaded last, so A no longer holds the index when the
        // target starts. X and Y are restored from their save bytes.
        EXPECT_EQ(seen[0].a, k.target_high);
        EXPECT_EQ(seen[0].c, k.carry);
        EXPECT_EQ(seen[0].s, 0xFB);  // the caller's return address is gone
        EXPECT_FALSE(caller_resumed);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.ram[game::AltJumpSaveX], 0x11);
        EXPECT_EQ(cpu.ram[game::AltJumpSaveY], 0x22);
        // The expected address is built from the high byte alone, which works because of the
        // pattern in the table: $91 gives $9100 | $10 = $9110.
        EXPECT_EQ(cpu.ram[game::JumpPointer] | cpu.ram[game::JumpPointer + 1] << 8,
                  k.target_high << 8 | (k.target_high & 0x0F) << 4);
        // S was $FB before the JSR at $C600 and $FD after it, two higher than an ordinary return
        // leaves it. This skip is logged even though it is the normal way for a jump table to end.
        EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$C600,$FB,$FD,1,table_caller,(none)"});
    }
}

TEST_F(Helpers, JumpTableThroughTheAreaSlotReadsTheTableAfterTheSlotCall) {
    use_targets();
    // The table at $9003 lies in bank 1, so the bank has to be mapped before the slot is called.
    map_bank(1);
    ASSERT_EQ(mapper_current_bank(), 1);
    cpu.a = 1;
    cpu.x = 0x44;
    cpu.y = 0x55;
    const uint32_t via_slot = cycles_of(slot_caller);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "target_9220");
    // The slot stays on the name stack below func_C27C, because it jumps there and does not return
    // first.
    EXPECT_EQ(seen[0].names, "slot_caller>func_8024_b1>func_C27C>target_9220");
    EXPECT_EQ(seen[0].x, 0x44);
    EXPECT_EQ(seen[0].y, 0x55);
    EXPECT_FALSE(caller_resumed);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$9000,$FB,$FD,1,slot_caller,(none)"});

    // The slot's JMP adds 5 cycles to the direct call.
    cpu.a = 1;
    // A needed its index again, since the first run left the target's high byte in it. The
    // caller's table is in the fixed bank, so bank 1 can stay mapped.
    const uint32_t direct = cycles_of(table_caller);
    EXPECT_EQ(via_slot, direct + 5);
}

// A target without translation is reported and counts as returned at once:
// the caller's JSR finds S two higher and ends the caller, as a target's RTS
// would.
TEST_F(Helpers, JumpTableTargetWithoutTranslationIsReportedAndEndsTheCaller) {
    // With an empty dispatch table even the valid word $9110 has no routine, which is the address
    // the miss information must hold.
    testsupport::use_dispatch_entries({});
    cpu.a = 0;
    EXPECT_FALSE(jsr(0xD000, table_caller));
    EXPECT_FALSE(caller_resumed);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$C600,$FB,$FD,1,table_caller,(none)"});
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    EXPECT_EQ(dispatch_miss_info().logged[0], 0x9110);
}

// --- shift runs and negation --------------------------------------------------

TEST_F(Helpers, ShiftRunsShiftAsOftenAsTheirEntryIsBeforeTheRts) {
    struct Case {
        const char* name;
        RoutineFn fn;
        int shifts;
        uint8_t in, out, c, z, n;
    };
    // Entries one byte apart differ by one shift: C2BE to C2C1 shift right, C2C4 to C2C7 shift
    // left. The carry is the last bit shifted out. For $B7, four right shifts give $0B with bit 3,
    // a 0, in the carry, and four left shifts give $70 with bit 4, a 1.
    const Case cases[] = {
        {"C2BE", func_C2BE, 5, 0xFF, 0x07, 1, 0, 0},
        {"C2BF", func_C2BF, 4, 0xB7, 0x0B, 0, 0, 0},
        {"C2BF", func_C2BF, 4, 0x08, 0x00, 1, 1, 0},
        {"C2C0", func_C2C0, 3, 0xB7, 0x16, 1, 0, 0},
        {"C2C1", func_C2C1, 2, 0xB7, 0x2D, 1, 0, 0},
        {"C2C4", func_C2C4, 5, 0xFF, 0xE0, 1, 0, 1},
        {"C2C5", func_C2C5, 4, 0xB7, 0x70, 1, 0, 0},
        {"C2C5", func_C2C5, 4, 0x10, 0x00, 1, 1, 0},
        {"C2C6", func_C2C6, 3, 0xB7, 0xB8, 1, 0, 1},
        {"C2C7", func_C2C7, 2, 0xB7, 0xDC, 0, 0, 1},
        {"C2BF_b1", func_C2BF_b1, 4, 0xB7, 0x0B, 0, 0, 0},
        {"C2BF_b5", func_C2BF_b5, 4, 0xB7, 0x0B, 0, 0, 0},
        {"C2C0_b3", func_C2C0_b3, 3, 0xB7, 0x16, 1, 0, 0},
        {"C2C5_b2", func_C2C5_b2, 4, 0xB7, 0x70, 1, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cpu.a = k.in;
        cpu.x = 0x5A;
        cpu.y = 0xA5;
        // The carry starts as the opposite of the expected value, so a routine that left it alone
        // would fail.
        cpu.c = 1 - k.c;
        const uint32_t cycles = cycles_of(k.fn);
        EXPECT_EQ(cpu.a, k.out);
        EXPECT_EQ(cpu.c, k.c);
        EXPECT_EQ(cpu.z, k.z);
        EXPECT_EQ(cpu.n, k.n);
        EXPECT_EQ(cpu.x, 0x5A);
        EXPECT_EQ(cpu.y, 0xA5);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        // 6 cycles for the JSR, 2 for each shift and 6 for the RTS, so five shifts cost 22.
        EXPECT_EQ(cycles, static_cast<uint32_t>(6 + 2 * k.shifts + 6));
    }
}

TEST_F(Helpers, NegationAndItsCopies) {
    struct Case {
        RoutineFn fn;
        uint8_t in, out, c, v, z, n;
    };
    // The routine inverts A and adds 1. $00 becomes $FF + 1, which wraps to $00 with the carry
    // set. $80 becomes $7F + 1 = $80, its own negation, and sets the overflow flag.
    const Case cases[] = {
        {func_C3D4, 0x01, 0xFF, 0, 0, 0, 1},
        {func_C3D4, 0x00, 0x00, 1, 0, 1, 0},
        {func_C3D4, 0x80, 0x80, 0, 1, 0, 1},
        {func_C3D4, 0x7F, 0x81, 0, 0, 0, 1},
        {func_C3D4_b1, 0x01, 0xFF, 0, 0, 0, 1},
        {func_C3D4_b5, 0x00, 0x00, 1, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.in);
        cpu.a = k.in;
        // A set carry on entry must not get into the addition, or $01 would give $00 instead of
        // $FF.
        cpu.c = 1;
        cpu.v = 0;
        EXPECT_EQ(cycles_of(k.fn), 6u + 2 + 2 + 2 + 6);
        EXPECT_EQ(cpu.a, k.out);
        EXPECT_EQ(cpu.c, k.c);
        EXPECT_EQ(cpu.v, k.v);
        EXPECT_EQ(cpu.z, k.z);
        EXPECT_EQ(cpu.n, k.n);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// --- packed BCD -----------------------------------------------------------------

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

TEST_F(Helpers, BcdAdditionOfEveryOperandPair) {
    // Failures are collected as text and compared once at the end, which keeps 20000 combinations
    // from needing an assertion apiece and lists all the wrong ones together.
    std::vector<std::string> wrong;
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 100; ++b)
            for (int carry = 0; carry < 2; ++carry) {
                cpu.a = bcd(a);
                cpu.ram[3] = bcd(b);
                cpu.c = static_cast<uint8_t>(carry);
                cpu.x = 0x33;
                cpu.y = 0x44;
                const bool failed = jsr(0xD000, func_C3DA);
                const int sum = a + b + carry;
                // $02: the units sum, decimal-adjusted, plus the tens of A.
                const int units = a % 10 + b % 10 + carry;
                // For 47 + 38 the units give 15, adjusted to 21 = $15, and with the $40 of A this
                // makes $55. Adding the tens of $03, $30, then gives the result $85.
                const uint8_t partial = static_cast<uint8_t>((units >= 10 ? units + 6 : units) + (bcd(a) & 0xF0));
                if (failed || cpu.a != bcd(sum % 100) || cpu.c != (sum >= 100) || cpu.ram[3] != bcd(b) ||
                    cpu.ram[1] != (bcd(a) & 0x0F) || cpu.ram[2] != partial || cpu.x != 0x33 || cpu.y != 0x44 || cpu.s != 0xFD ||
                    name_stack.depth != 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%02X + %02X + %d gave %02X carry %d", bcd(b), bcd(a),
                                  carry, cpu.a, cpu.c);
                    wrong.push_back(line);
                    // S is put back so that one failing pair does not make the following ones fail
                    // as well.
                    cpu.s = 0xFD;
                }
            }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(Helpers, BcdSubtractionOfEveryOperandPair) {
    std::vector<std::string> wrong;
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 100; ++b)
            for (int carry = 0; carry < 2; ++carry) {
                // The operands are the other way round than one might expect: A is taken away from
                // $03.
                cpu.a = bcd(b);  // subtrahend
                cpu.ram[3] = bcd(a);
                cpu.c = static_cast<uint8_t>(carry);
                cpu.x = 0x33;
                cpu.y = 0x44;
                const bool failed = jsr(0xD000, func_C3FB);
                // As with the 6502's SBC, a clear carry on entry means one more is subtracted, and
                // a clear carry on return means the result went below zero. 0 - 0 with the carry
                // clear gives 99 and a clear carry.
                const int diff = a - b - (1 - carry);
                const bool borrow = diff < 0;
                // $01: the units difference (+ 10 after a borrow); $02: the
                // tens of the subtrahend, one more after a units borrow.
                const int units = a % 10 - b % 10 - (1 - carry);
                const uint8_t units_left = static_cast<uint8_t>(units < 0 ? units + 10 : units);
                // For 52 - 38 the units are 2 - 8 = -6, so $01 holds 4 and the tens to subtract
                // grow from $30 to $40, leaving $14. With a subtrahend of 99 and a units borrow
                // this byte reaches $A0, which is no longer a BCD digit pair.
                const uint8_t tens = static_cast<uint8_t>((bcd(b) & 0xF0) + (units < 0 ? 0x10 : 0));
                if (failed || cpu.a != bcd(borrow ? diff + 100 : diff) || cpu.c != !borrow ||
                    cpu.ram[3] != bcd(a) || cpu.ram[1] != units_left || cpu.ram[2] != tens || cpu.x != 0x33 || cpu.y != 0x44 || cpu.s != 0xFD ||
                    name_stack.depth != 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%02X - %02X carry %d gave %02X carry %d", bcd(a), bcd(b),
                                  carry, cpu.a, cpu.c);
                    wrong.push_back(line);
                    cpu.s = 0xFD;
                }
            }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(Helpers, BcdSubtractionThroughTheAreaSlotsCostsTheJmp) {
    const RoutineFn slots[] = {func_8045_b1, func_8045_b2, func_8045_b3, func_8045_b4, func_8045_b5};
    cpu.a = 0x38;
    cpu.ram[3] = 0x52;
    cpu.c = 1;
    const uint32_t direct = cycles_of(func_C3FB);
    for (RoutineFn slot : slots) {
        // The operands are set before each call because A and the carry hold results afterwards.
        // 52 - 38 = 14 needs no borrow from outside, so the carry is set before and after.
        cpu.a = 0x38;
        cpu.ram[3] = 0x52;
        cpu.c = 1;
        EXPECT_EQ(cycles_of(slot), direct + 5);
        EXPECT_EQ(cpu.a, 0x14);
        EXPECT_EQ(cpu.c, 1);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Helpers, NibbleSplitKeepsTheCarry) {
    for (uint8_t carry : {0, 1}) {
        cpu.a = 0x47;
        // The high nibble $A is no decimal digit. It must be masked off, so that A returns with
        // only the low digit 9 of $03.
        cpu.ram[3] = 0xA9;
        cpu.c = carry;
        EXPECT_FALSE(jsr(0xD000, func_C41D));
        EXPECT_EQ(cpu.ram[1], 0x07);
        EXPECT_EQ(cpu.ram[2], 0x40);
        EXPECT_EQ(cpu.a, 0x09);
        // Code that adds or subtracts after the split can therefore still use the carry its caller
        // passed in.
        EXPECT_EQ(cpu.c, carry);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// --- dispatch rows ----------------------------------------------------------------

TEST_F(Helpers, DispatcherPicksTheCopyOfTheMappedBank) {
    struct Case {
        uint16_t addr;
        int bank;
        RoutineFn fn;
    };
    // Where a bank has its own copy, as banks 1 and 5 have for $C2BF, the lookup must prefer it,
    // and the other banks get the fixed routine. Bank 7 is the fixed bank seen at $8000, so $8420
    // there is func_C420. A slot address in a bank without that slot gives null, not the slot of
    // another bank.
    const Case cases[] = {
        {0xC2BF, 0, func_C2BF},    {0xC2BF, 1, func_C2BF_b1}, {0xC2BF, 5, func_C2BF_b5},
        {0xC2BF, 6, func_C2BF},    {0xC2BF, 7, func_C2BF},    {0xC2C0, 3, func_C2C0_b3},
        {0xC2C0, 0, func_C2C0},    {0xC2C5, 2, func_C2C5_b2}, {0xC2C5, 7, func_C2C5},
        {0xC3D4, 4, func_C3D4_b4}, {0xC3D4, 6, func_C3D4},    {0xC2BE, 3, func_C2BE},
        {0xC27C, 2, func_C27C},    {0xC284, 0, func_C284},    {0xC3E6, 1, func_C3E6},
        {0xC404, 5, func_C404},    {0xC427, 0, func_C427},    {0x8420, 7, func_C420},
        {0x8024, 1, func_8024_b1}, {0x8024, 5, func_8024_b5}, {0x8045, 3, func_8045_b3},
        {0x8045, 4, func_8045_b4}, {0x8024, 0, nullptr},      {0x8045, 6, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.addr << " bank " << k.bank);
        // The bank is passed as an argument, so nothing has to be mapped for these lookups.
        EXPECT_EQ(dispatch_lookup(k.addr, k.bank), k.fn);
    }
}

}  // namespace
