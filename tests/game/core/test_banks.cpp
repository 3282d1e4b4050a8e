// MMC1 bank switching: the serial write order of the control and PRG
// writers, their tail entries, the bank request with the per-bank jump, the
// temporary switch that keeps CurrentBank, and the delayed state change.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "tests/game/core/banks_modes_fixture.h"

namespace {

using coretest::Access;
using coretest::CoreRoutineTest;

// The tests drive the translated bank routines through the fixture's call() and judge them by what
// reaches the mapper and what is left in RAM and registers. Most follow one path: load() gives a
// fresh machine, registers and RAM are set, a snapshot and the access recorder start, the routine
// runs, and the recorded writes are compared bit by bit. The bank-request tests also place a jump
// table in the image and add dispatch rows, so that the routine reached reports where, and with
// which bank, it ran. A false result from call() means a normal return, and S is compared with its
// value before the call.
class GameBanks : public CoreRoutineTest {};

// Each row gives the machine before the call and the control value that must result. Bits 1-4 come
// from the shadow and only bit 0 is replaced, so shadow $1E with a set mirroring bit gives $1F.
struct ControlCase {
    const char* name;  // the routine on top of the name stack at the writes
    RoutineFn fn;
    uint8_t a;          // A at the call
    uint8_t scratch0;   // $00 at the call (the mirroring bit for $C4BD)
    uint8_t mirroring;  // MirroringShadow
    uint8_t shadow;     // Mmc1ControlShadow before
    // The other four writes are this value shifted right by one to four places.
    uint8_t written;    // the control value: first of the five writes
    // In each row this equals the low two bits of the written value: 2 for $0E and 3 for $0F or
    // $1F.
    int mapper_mirroring;
};

TEST_F(GameBanks, ControlWriteSendsFiveBitsLowestFirst) {
    // The later an entry lies, the less it still does to find the mirroring bit. func_C4B6 takes
    // bit 3 of A ($08 sets it, $F7 does not), func_C4B7 takes bit 2 because one shift is already
    // behind it, and func_C4BD finds the finished bit in $00. func_C4B2 and func_C4B3 ignore A, so
    // $FF still clears the bit. func_C4D9 uses bit 3 of MirroringShadow, set in $4F and clear in
    // $47.
    const ControlCase cases[] = {
        {"func_C4B6", func_C4B6, 0x08, 0x00, 0x00, 0x0E, 0x0F, 3},
        {"func_C4B6", func_C4B6, 0xF7, 0x00, 0x00, 0x0F, 0x0E, 2},
        {"func_C4B2", func_C4B2, 0xFF, 0x00, 0x4F, 0x0F, 0x0E, 2},
        {"func_C4B3", func_C4B3, 0xFF, 0x00, 0x4F, 0x0F, 0x0E, 2},
        {"func_C4B7", func_C4B7, 0x04, 0x00, 0x00, 0x0E, 0x0F, 3},
        {"func_C4BD", func_C4BD, 0x00, 0x01, 0x00, 0x0E, 0x0F, 3},
        // func_C4D9 jumps to func_C4B6, whose name is on top at the writes
        {"func_C4B6", func_C4D9, 0x00, 0x00, 0x47, 0x0E, 0x0E, 2},
        {"func_C4B6", func_C4D9, 0x00, 0x00, 0x4F, 0x0E, 0x0F, 3},
        {"func_C4B6", func_C4D9, 0x00, 0x00, 0x08, 0x1E, 0x1F, 3},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " A=" + std::to_string(c.a) + " mirroring=" + std::to_string(c.mirroring));
        load();
        cpu.a = c.a;
        set_ram(0x00, c.scratch0);
        set_ram(game::MirroringShadow, c.mirroring);
        set_ram(game::Mmc1ControlShadow, c.shadow);
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();

        // MMC1 takes bit 0 of each write, so five writes deliver the value lowest bit first. The
        // test fixes the whole bytes too: $0F goes out as $0F, $07, $03, $01, $00.
        const std::vector<uint8_t> expected = {c.written, static_cast<uint8_t>(c.written >> 1),
                                               static_cast<uint8_t>(c.written >> 2),
                                               static_cast<uint8_t>(c.written >> 3),
                                               static_cast<uint8_t>(c.written >> 4)};
        EXPECT_EQ(coretest::writes_to(rec, 0x8000, 0x8000), expected);
        EXPECT_EQ(coretest::writes_to(rec, 0x8001, 0xFFFF), std::vector<uint8_t>{});
        // In the row where the shadow already holds $0E and $0E is written, the store leaves RAM
        // as it was, so the expected entries are filtered against the snapshot.
        EXPECT_EQ(before.changes(), before.differing({{game::Mmc1ControlShadow, c.written},
                                                      {0x00, static_cast<uint8_t>(c.written & 1)}}));
        // A keeps the last byte sent, which is 1 for $1F and 0 for $0E or $0F.
        EXPECT_EQ(cpu.a, c.written >> 4);
        EXPECT_EQ(mapper_state.mirroring, c.mapper_mirroring);
        EXPECT_EQ(mapper_state.mmc1_control, c.written & 0x1F);
        for (const Access& a : rec)
            if (a.addr == 0x8000) {
                EXPECT_EQ(a.routine, c.name);
            }
        expect_clean_return(s);
    }
}

// Only the difference between the two entries is checked. Entering at $C4B3 instead of $C4B2 skips
// a single one-byte NOP, hence the 2 cycles. The counter is cleared before both calls so that the
// totals can be compared directly.
TEST_F(GameBanks, TwoNopsBeforeTheConstantCostTwoCyclesEach) {
    load();
    set_ram(game::Mmc1ControlShadow, 0x0E);
    frame_timing.total_cycles = 0;
    EXPECT_FALSE(call(func_C4B2));
    const uint32_t from_c4b2 = frame_timing.total_cycles;
    frame_timing.total_cycles = 0;
    EXPECT_FALSE(call(func_C4B3));
    EXPECT_EQ(from_c4b2, frame_timing.total_cycles + 2);
}

// a_after tells the two writers apart: the control entries end with the last byte sent, while the
// PRG entries reload A from $00, which the test fills with $55.
struct TailCase {
    const char* name;
    RoutineFn fn;
    uint8_t a;
    uint16_t reg;
    std::vector<uint8_t> writes;
    uint8_t a_after;
};

// Entries inside the writers send fewer than five bits; the bank-7 views
// behave as their fixed-bank twins under their own names.
TEST_F(GameBanks, TailEntriesSendTheRemainingWrites) {
    // Neighbouring addresses differ in whether a shift or a store comes first. func_C4C8 shifts
    // first, so $1E goes out as $0F, while func_C4C9 stores first and sends $1E itself. The same
    // holds for func_C501, whose first byte is $1B >> 1 = $0D, and func_C502, which begins with
    // $1B.
    const TailCase cases[] = {
        {"func_C4C8", func_C4C8, 0x1E, 0x8000, {0x0F, 0x07, 0x03, 0x01}, 0x01},
        {"func_84C8_b7", func_84C8_b7, 0x1E, 0x8000, {0x0F, 0x07, 0x03, 0x01}, 0x01},
        {"func_C4C9", func_C4C9, 0x1E, 0x8000, {0x1E, 0x0F, 0x07, 0x03}, 0x03},
        {"func_C4D0", func_C4D0, 0x1E, 0x8000, {0x0F, 0x07}, 0x07},
        {"func_C4D1", func_C4D1, 0x1E, 0x8000, {0x1E, 0x0F}, 0x0F},
        {"func_C501", func_C501, 0x1B, 0xE000, {0x0D, 0x06, 0x03}, 0x55},
        {"func_8501_b7", func_8501_b7, 0x1B, 0xE000, {0x0D, 0x06, 0x03}, 0x55},
        {"func_C502", func_C502, 0x1B, 0xE000, {0x1B, 0x0D, 0x06}, 0x55},
        {"func_C509", func_C509, 0x1B, 0xE000, {0x0D}, 0x55},
        {"func_C50A", func_C50A, 0x1B, 0xE000, {0x1B}, 0x55},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can leave the mapper's serial register partly filled, because fewer than five
        // bits were sent, so every case begins with a new load.
        load();
        cpu.a = c.a;
        set_ram(0x00, 0x55);
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();
        // The tails touch no RAM: the shadow, JumpSaveY and $00 are the business of the code
        // before these entries.
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(coretest::writes_to(rec, 0x8000, 0xFFFF), c.writes);
        for (const Access& a : rec) {
            EXPECT_EQ(a.addr, c.reg);
            EXPECT_EQ(a.routine, c.name);
        }
        EXPECT_EQ(cpu.a, c.a_after);
        expect_clean_return(s);
    }
}

TEST_F(GameBanks, PrgWriteCarriesJumpSaveYBitsAndKeepsCurrentBank) {
    struct Case {
        uint8_t bank, jump_save_y, value;
    };
    // The value sent is the bank in Y combined with bits 3-4 of JumpSaveY. Bank 3 with $1F gives
    // $03 | $18 = $1B, and bank 7 with $E7 gives plain $07, because both of those bits are clear
    // in $E7.
    const Case cases[] = {{3, 0x00, 0x03}, {3, 0x1F, 0x1B}, {5, 0x08, 0x0D}, {7, 0xE7, 0x07}, {0, 0x10, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bank " + std::to_string(c.bank) + " JumpSaveY " + std::to_string(c.jump_save_y));
        load();
        // None of the cases asks for bank 2, so a store of the new bank into CurrentBank would
        // show up among the RAM changes.
        set_ram(game::CurrentBank, 2);
        set_ram(game::JumpSaveY, c.jump_save_y);
        cpu.y = c.bank;
        cpu.x = 0x6C;
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(func_C4EF));
        const std::vector<Access> rec = coretest::record_stop();
        const std::vector<uint8_t> expected = {c.value, static_cast<uint8_t>(c.value >> 1),
                                               static_cast<uint8_t>(c.value >> 2),
                                               static_cast<uint8_t>(c.value >> 3),
                                               static_cast<uint8_t>(c.value >> 4)};
        EXPECT_EQ(coretest::writes_to(rec, 0xE000, 0xE000), expected);
        EXPECT_EQ(coretest::writes_to(rec, 0x8000, 0xDFFF), std::vector<uint8_t>{});
        // JumpSaveY receives the combined value, so bits 3-4 survive into the next switch while
        // its other bits are replaced. The plain bank is kept in $00, from which A is restored at
        // the end.
        EXPECT_EQ(before.changes(), before.differing({{game::JumpSaveY, c.value}, {0x00, c.bank}}));
        EXPECT_EQ(mapper_current_bank(), c.bank);  // bits 3-4 do not change the bank
        EXPECT_EQ(cpu.a, c.bank);
        EXPECT_EQ(cpu.y, c.bank);
        expect_clean_return(s);
    }
}

TEST_F(GameBanks, PrgWriteRestoresTheGamesBankAfterATemporarySwitch) {
    load();
    set_ram(game::CurrentBank, 2);
    cpu.y = 5;
    EXPECT_FALSE(call(func_C4EF));
    EXPECT_EQ(mapper_current_bank(), 5);
    // Since the writer leaves CurrentBank alone, it still names the bank to go back to after the
    // temporary switch to bank 5. The caller only has to pass it in Y.
    cpu.y = ram(game::CurrentBank);
    const uint8_t s = cpu.s;
    EXPECT_FALSE(call(func_C4EF));
    EXPECT_EQ(mapper_current_bank(), 2);
    EXPECT_EQ(ram(game::CurrentBank), 2);
    EXPECT_EQ(cpu.a, 2);
    expect_clean_return(s);
}

TEST_F(GameBanks, PrgValueWriterSendsAAloneAndReturnsScratch) {
    load();
    cpu.a = 0x05;
    set_ram(0x00, 0x77);
    // These bits would turn $05 into $1D if this entry merged them as func_C4EF does. The expected
    // writes show that it sends A unchanged.
    set_ram(game::JumpSaveY, 0x18);
    const uint8_t s = cpu.s;
    const testsupport::RamSnapshot before;
    coretest::record_start();
    EXPECT_FALSE(call(func_C4FA));
    const std::vector<Access> rec = coretest::record_stop();
    EXPECT_EQ(coretest::writes_to(rec, 0x8000, 0xFFFF), (std::vector<uint8_t>{0x05, 0x02, 0x01, 0x00, 0x00}));
    // A comes back from $00, not from the value sent, so a caller entering here must have put what
    // it wants returned into $00.
    EXPECT_EQ(cpu.a, 0x77);
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    EXPECT_EQ(mapper_current_bank(), 5);
    expect_clean_return(s);
}

TEST_F(GameBanks, NoBankRequestWritesNothing) {
    load();
    set_ram(game::BankRequest, 0);
    set_ram(game::CurrentBank, 4);
    // Y and Z start with values that differ from the expected ones, so the test sees that the zero
    // request was really loaded into Y and set the zero flag.
    cpu.y = 0x33;
    cpu.z = 0;
    const uint8_t s = cpu.s;
    const testsupport::RamSnapshot before;
    coretest::record_start();
    EXPECT_FALSE(call(func_C4DE));
    const std::vector<Access> rec = coretest::record_stop();
    // The range starts above the 2 KB of internal RAM, and the snapshot below covers the RAM
    // itself.
    EXPECT_EQ(coretest::writes_to(rec, 0x0800, 0xFFFF), std::vector<uint8_t>{});
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    expect_clean_return(s);
}

// Each request n + 1 maps bank n and ends in the routine that the word n of
// the table at $C51F names, run with bank n mapped.
TEST_F(GameBanks, BankRequestMapsTheBankAndRunsItsRoutine) {
    // The address is a template argument, so each table slot leads to a function of its own and a
    // visit shows which slot was used.
    const RoutineFn probes[8] = {
        coretest::visit_probe<0xBF00>, coretest::visit_probe<0xBF10>, coretest::visit_probe<0xBF20>,
        coretest::visit_probe<0xBF30>, coretest::visit_probe<0xBF40>, coretest::visit_probe<0xBF50>,
        coretest::visit_probe<0xBF60>, coretest::visit_probe<0xBF70>,
    };
    std::vector<DispatchEntry> rows;
    for (int bank = 0; bank < 8; ++bank) {
        const uint16_t addr = static_cast<uint16_t>(0xBF00 + 0x10 * bank);
        // The words are stored low byte first: bank 3 gets $30, $BF at $C525, which is $BF30.
        image.put(FIXED, static_cast<uint16_t>(0xC51F + 2 * bank),
                  {static_cast<uint8_t>(addr), static_cast<uint8_t>(addr >> 8)});
        // The row is tied to its bank, so the jump finds the probe only if the bank switch comes
        // before it.
        rows.push_back({addr, static_cast<int8_t>(bank), probes[bank], "visit_probe"});
    }
    for (int bank = 0; bank < 8; ++bank) {
        SCOPED_TRACE("bank " + std::to_string(bank));
        load();
        coretest::add_dispatch_rows(rows);
        set_ram(game::BankRequest, static_cast<uint8_t>(bank + 1));
        // $44 is no bank number used here, so the store to CurrentBank is visible for all eight
        // banks, bank 0 included.
        set_ram(game::CurrentBank, 0x44);
        set_ram(game::JumpSaveY, 0x1F);
        cpu.x = 0x6C;
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(func_C4DE));
        const std::vector<Access> rec = coretest::record_stop();

        const uint8_t value = static_cast<uint8_t>(bank | 0x18);
        EXPECT_EQ(coretest::writes_to(rec, 0xE000, 0xE000),
                  (std::vector<uint8_t>{value, static_cast<uint8_t>(value >> 1), static_cast<uint8_t>(value >> 2),
                                        static_cast<uint8_t>(value >> 3), static_cast<uint8_t>(value >> 4)}));
        // $0A/$0B: the per-bank routine's address, read from the table.
        EXPECT_EQ(before.changes(),
                  before.differing({{game::BankRequest, 0},
                                    {game::CurrentBank, static_cast<uint8_t>(bank)},
                                    {game::JumpSaveY, value},
                                    {0x00, static_cast<uint8_t>(bank)},
                                    {0x0A, static_cast<uint8_t>(0x10 * bank)},
                                    {0x0B, 0xBF}}));
        EXPECT_EQ(mapper_current_bank(), bank);
        ASSERT_EQ(coretest::visits().size(), 1u);
        EXPECT_EQ(coretest::visits()[0].addr, 0xBF00 + 0x10 * bank);
        EXPECT_EQ(coretest::visits()[0].bank, bank);
        // Y still holds the byte offset into the table of two-byte words, for example 6 for bank
        // 3.
        EXPECT_EQ(coretest::visits()[0].y, 2 * bank);
        // Only the return address of the call to func_C4DE is on the stack. The routine is reached
        // by a jump, so its RTS returns straight to the caller of func_C4DE.
        EXPECT_EQ(coretest::visits()[0].s, s - 2);  // at the depth of func_C4DE
        expect_clean_return(s);
    }
}

TEST_F(GameBanks, PerBankJumpEntriesTakeTheirOperandsFromTheCaller) {
    image.put(FIXED, 0xC51F, {0x00, 0xBF, 0x10, 0xBF, 0x20, 0xBF});
    struct Case {
        const char* name;
        RoutineFn fn;
        uint8_t a, y;
        uint16_t reached;
    };
    // The four entries join the jump at successive steps. func_C510 doubles A into the table
    // offset (1 becomes 2), func_C511 takes A as an offset already doubled (4 is word 2), and
    // func_C512 takes the offset from Y. func_C515 takes A as the low byte and reads only the high
    // byte from the table, so $20 with Y = 0 reaches $BF20.
    const Case cases[] = {
        {"func_C510", func_C510, 1, 0, 0xBF10},
        {"func_C511", func_C511, 4, 0, 0xBF20},
        {"func_C512", func_C512, 0, 2, 0xBF10},
        {"func_C515", func_C515, 0x20, 0, 0xBF20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        coretest::add_dispatch_rows({
            {0xBF00, DISPATCH_FIXED, coretest::visit_probe<0xBF00>, "visit_probe"},
            {0xBF10, DISPATCH_FIXED, coretest::visit_probe<0xBF10>, "visit_probe"},
            {0xBF20, DISPATCH_FIXED, coretest::visit_probe<0xBF20>, "visit_probe"},
        });
        cpu.a = c.a;
        cpu.y = c.y;
        const uint8_t s = cpu.s;
        EXPECT_FALSE(call(c.fn));
        ASSERT_EQ(coretest::visits().size(), 1u);
        EXPECT_EQ(coretest::visits()[0].addr, c.reached);
        expect_clean_return(s);
    }
}

// A per-bank routine without a translation: the miss ends the jump, and the
// JSR that called func_C4DE finds its return address still on the stack.
TEST_F(GameBanks, MissingPerBankRoutineUnwindsThroughTheCallersCheck) {
    image.put(FIXED, 0xC51F, {0x00, 0xBF});
    load();
    // Request 1 selects bank 0 and so word 0 of the table, $BF00, for which no dispatch row was
    // added.
    set_ram(game::BankRequest, 1);
    const uint8_t s = cpu.s;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    // True tells the calling code to stop instead of going on after its JSR, because S does not
    // have the value a completed return would give.
    EXPECT_TRUE(call(func_C4DE));
    testsupport::captured_stdout();
    testsupport::captured_stderr();
    // The two bytes of the return address were never pulled. The name stack is empty all the same.
    EXPECT_EQ(cpu.s, static_cast<uint8_t>(s - 2));
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    ASSERT_TRUE(bail_log_written());
    const std::string log = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_NE(log.find("$F000"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // header and one record
}

TEST_F(GameBanks, DelayedStateChangeEntersStateNine) {
    load();
    cpu.a = 0x10;
    cpu.x = 3;
    cpu.y = 0x5E;
    set_ram(game::GameState, 4);
    const uint8_t s = cpu.s;
    const testsupport::RamSnapshot before;
    coretest::record_start();
    EXPECT_FALSE(call(func_C4AA));
    const std::vector<Access> rec = coretest::record_stop();
    // A goes to SlowTimer and X to NextGameState, while GameState becomes 9 at once. The $5E in Y
    // must not appear anywhere.
    EXPECT_EQ(before.changes(), before.differing({{game::SlowTimer, 0x10}, {game::NextGameState, 3}, {game::GameState, 9}}));
    EXPECT_EQ(cpu.a, 9);
    EXPECT_EQ(coretest::writes_to(rec, 0x0800, 0xFFFF), std::vector<uint8_t>{});
    expect_clean_return(s);
}

}  // namespace
