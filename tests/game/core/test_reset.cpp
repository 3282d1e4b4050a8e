// Reset, the power-on set-up, the main loop and the random step.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"
#include "tests/game/core/boot_harness.h"
#include "tests/support/support.h"

extern const DispatchList game_reset_dispatch;

namespace {

using boothelp::BootConfig;
using boothelp::BootObservations;
using boothelp::Write;

class ResetBoot : public ::testing::Test {
protected:
    void SetUp() override { testsupport::reset_runtime(); }
    void TearDown() override { testsupport::reset_runtime(); }
};

std::string describe(const std::vector<Write>& writes) {
    std::string out;
    char text[24];
    for (const Write& w : writes) {
        std::snprintf(text, sizeof text, "$%04X=$%02X ", w.addr, w.value);
        out += text;
    }
    return out;
}

TEST_F(ResetBoot, WritesTheConsoleRegistersInOrder) {
    testsupport::TempDir dir;
    auto obs = std::make_unique<BootObservations>();
    BootConfig config;
    config.record_writes = true;
    config.frames = 10;
    ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));
    const std::vector<Write> seen(obs->write, obs->write + obs->writes);

    // Reset, the MMC1 resets, both CHR registers, the PRG register and the
    // scroll, with nothing between them.
    std::vector<Write> head = {{0x2000, 0x00}, {0x2001, 0x00}, {0x8000, 0xFF},
                               {0xA000, 0xFF}, {0xC000, 0xFF}, {0xE000, 0xFF}};
    for (uint16_t reg : {0xA000, 0xC000, 0xE000})
        for (int k = 0; k < 5; ++k) head.push_back({reg, 0x00});
    head.push_back({0x2005, 0x00});
    head.push_back({0x2005, 0x00});
    ASSERT_GE(seen.size(), head.size()) << describe(seen);
    // Between the register resets and the mapper's, the reset waits for two
    // vertical blanks: the status register is read until its bit 7 is set,
    // twice.
    EXPECT_EQ(obs->vblank_reads, 2);
    EXPECT_GT(obs->other_status_reads, 2);
    EXPECT_EQ(describe(std::vector<Write>(seen.begin(), seen.begin() + head.size())), describe(head));

    // Then, after the name-table fills (which write PPUCTRL with bit 2
    // cleared): NMI on, the MMC1 control value $0E bit 0 first, DMC level,
    // channel enable.
    std::vector<Write> tail;
    for (size_t k = head.size(); k < seen.size(); ++k) {
        if (seen[k].addr == 0x2000 && seen[k].value != 0x90) continue;
        tail.push_back(seen[k]);
        if (seen[k].addr == 0x4015) break;
    }
    const std::vector<Write> want_tail = {{0x2000, 0x90}, {0x8000, 0x0E}, {0x8000, 0x07}, {0x8000, 0x03},
                                          {0x8000, 0x01}, {0x8000, 0x00}, {0x4011, 0x00}, {0x4015, 0x0F}};
    EXPECT_EQ(describe(tail), describe(want_tail));
}

TEST_F(ResetBoot, SetUpClearsItsPagesAndGivesTheStartValues) {
    testsupport::TempDir dir;
    auto obs = std::make_unique<BootObservations>();
    BootConfig config;
    config.prefill = true;
    config.frames = 10;
    ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));
    ASSERT_GE(obs->passes, 1);
    const uint8_t* ram = obs->first_pass_ram;
    const uint8_t* cart = obs->first_pass_cart;

    // Left alone: page 1 below the stack and zero page $E0-$F9.
    for (int a = 0x100; a < 0x1C0; ++a) ASSERT_EQ(ram[a], 0xAA) << std::hex << a;
    for (int a = 0xE0; a < 0xFA; ++a) ASSERT_EQ(ram[a], 0xAA) << std::hex << a;
    // Cleared: pages 3-7 (page 2 is the sprite buffer, hidden with $F0 since).
    for (int a = 0x200; a < 0x300; ++a) ASSERT_EQ(ram[a], 0xF0) << std::hex << a;
    for (int a = 0x300; a < 0x800; ++a) ASSERT_EQ(ram[a], 0x00) << std::hex << a;
    // Cleared: all cartridge RAM but the title data copied from $98C0.
    for (int a = 0; a < 0x2000; ++a) {
        if (a >= 0x0E00 && a < 0x0EA0) {
            ASSERT_EQ(cart[a], static_cast<uint8_t>((a - 0x0E00) * 3 + 1)) << std::hex << a;
        } else {
            ASSERT_EQ(cart[a], 0x00) << std::hex << (0x6000 + a);
        }
    }

    EXPECT_EQ(obs->pass[0].s, 0xFD) << "S = $FF after reset, less the JSR to the dispatch";
    EXPECT_EQ(ram[game::Mmc1ControlShadow], 0x0E);
    EXPECT_EQ(ram[game::JumpSaveY], 0x00);
    EXPECT_EQ(ram[game::ScrollX], 0x00);
    EXPECT_EQ(ram[game::ScrollY], 0x00);
    EXPECT_EQ(ram[game::TitleMode], 0x01);
    // The set-up's own store, before the title mode switch stores it again.
    EXPECT_EQ(obs->first_sprite_step_title_mode, 0x01);
    EXPECT_EQ(ram[game::PpuCtrlShadow], 0x90);
    EXPECT_EQ(ram[game::PpuMaskShadow], 0x02);
    EXPECT_EQ(ram[game::MirroringShadow], 0x47);
    EXPECT_EQ(ram[game::TitleState], 0x00);
    EXPECT_EQ(ram[game::GameState], 0x00);
    EXPECT_EQ(ram[game::BankRequest], 0x00) << "served before the loop started";
    EXPECT_EQ(ram[game::CurrentBank], 0x00);
}

// The reset masks interrupts and clears decimal mode whatever the flags held
// when it started, and nothing after it changes them: every pass of the main
// loop runs with I set and D clear. (The flags show in a saved state and in
// every status pushed below S.)
TEST_F(ResetBoot, LeavesInterruptsMaskedAndDecimalModeOff) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "I clear, D set at the reset" : "power-on flags");
        testsupport::TempDir dir;
        auto obs = std::make_unique<BootObservations>();
        BootConfig config;
        config.frames = 8;
        config.flags_flipped = flipped;
        ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));
        ASSERT_GE(obs->passes, 3);
        for (int k = 0; k < obs->passes; ++k) {
            EXPECT_EQ(obs->pass[k].flag_i, 1) << "pass " << k;
            EXPECT_EQ(obs->pass[k].flag_d, 0) << "pass " << k;
        }
    }
}

// The random step runs once before every pass: pass k sees the start bytes
// advanced k + 1 times.
TEST_F(ResetBoot, RandomStepRunsOncePerPass) {
    testsupport::TempDir dir;
    auto obs = std::make_unique<BootObservations>();
    BootConfig config;
    config.frames = 12;
    ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));
    ASSERT_GE(obs->passes, 3);
    for (int k = 0; k < obs->passes; ++k) {
        EXPECT_EQ(obs->pass[k].seed_low, static_cast<uint8_t>(game::RandomSeedStartLow + 25 * (k + 1))) << k;
        EXPECT_EQ(obs->pass[k].seed_high,
                  static_cast<uint8_t>(game::RandomSeedStartHigh + 5 * game::RandomAddendHigh * (k + 1)))
            << k;
    }
}

// A pass that overruns its frame: the NMI in between leaves the screen work
// (the title hook) alone and the flag at 1; the next pass starts only after
// the NMI that follows the overrunning pass's end.
TEST_F(ResetBoot, OverrunningPassLosesOneFrameOfScreenWork) {
    testsupport::TempDir dir;
    auto obs = std::make_unique<BootObservations>();
    BootConfig config;
    config.frames = 20;
    config.overrun_pass = 4;
    ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));
    ASSERT_GE(obs->passes, 8);

    int busy_nmis = 0;
    for (int k = 0; k < obs->nmis; ++k) {
        const boothelp::NmiRecord& n = obs->nmi[k];
        if (n.passes_before == 0) continue;
        if (n.nmi_done_at_entry) {
            busy_nmis += 1;
            EXPECT_EQ(n.passes_before, 4) << "only during the overrunning pass";
            EXPECT_EQ(n.title_hook_ran, 0) << "no screen work while the pass runs";
        } else {
            EXPECT_EQ(n.title_hook_ran, 1);
        }
    }
    EXPECT_GE(busy_nmis, 1);
    for (int k = 1; k < obs->passes; ++k)
        EXPECT_EQ(obs->pass[k].clean_nmis, obs->pass[k - 1].clean_nmis + 1) << "pass " << k;
    EXPECT_GE(obs->pass[4].frame, obs->pass[3].frame + 2) << "the overrunning pass cost a frame";
    EXPECT_FALSE(std::filesystem::exists(dir.file("bail_trace.log")));
}

// ---------------------------------------------------------------------------
// The random step, called directly.

class RandomStep : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::load_image(testsupport::InesBuilder{});
        cpu.s = 0xF0;
        cpu.ram[0x1F1] = 0x5A;  // the byte a PLA finds when nothing was pushed
    }
    void TearDown() override { testsupport::reset_runtime(); }
};

struct RandomCase {
    const char* entry;
    void (*fn)();
    uint8_t a, x, z, c;
    uint8_t low, high;
    uint8_t want_low, want_high, want_a, want_x;
    int s_delta;
};

// Each entry runs the routine from its own instruction: the whole step
// (rounds of 5 and $13 with X kept), or the rest of a round with the
// registers as found, then PLA/TAX of whatever is stacked.
TEST_F(RandomStep, EveryEntryRunsFromItsInstruction) {
    const RandomCase cases[] = {
        {"C000", func_C000, 0x33, 0x44, 0, 0, 0x10, 0x20, 0x29, 0x7F, 0x29, 0x44, 2},
        {"C000_b0", func_C000_b0, 0x33, 0x44, 0, 0, 0x10, 0x20, 0x29, 0x7F, 0x29, 0x44, 2},
        {"8000_b7", func_8000_b7, 0x33, 0x44, 0, 0, 0x10, 0x20, 0x29, 0x7F, 0x29, 0x44, 2},
        {"C001 pushes A", func_C001, 0x33, 0x44, 0, 0, 0x10, 0x20, 0x29, 0x7F, 0x29, 0x33, 2},
        {"C002", func_C002, 0x33, 0x44, 0, 0, 0x10, 0x20, 0x29, 0x7F, 0x29, 0x5A, 3},
        {"C004 X rounds", func_C004, 0x33, 0x02, 0, 0, 0x10, 0x20, 0x1A, 0x46, 0x1A, 0x5A, 3},
        {"C006 A as found", func_C006, 0x40, 0x01, 0, 1, 0x10, 0x20, 0x45, 0x33, 0x45, 0x5A, 3},
        {"C007 carry as found", func_C007, 0x40, 0x01, 0, 1, 0x10, 0x20, 0x46, 0x33, 0x46, 0x5A, 3},
        {"C009", func_C009, 0x77, 0x01, 0, 0, 0x10, 0x20, 0x77, 0x33, 0x77, 0x5A, 3},
        {"C00B", func_C00B, 0x77, 0x01, 0, 0, 0x10, 0x20, 0x10, 0x33, 0x10, 0x5A, 3},
        {"C00D", func_C00D, 0x01, 0x01, 0, 1, 0x10, 0x20, 0x10, 0x14, 0x10, 0x5A, 3},
        {"C00E", func_C00E, 0x01, 0x01, 0, 1, 0x10, 0x20, 0x10, 0x15, 0x10, 0x5A, 3},
        {"C010", func_C010, 0x66, 0x01, 0, 0, 0x10, 0x20, 0x10, 0x66, 0x10, 0x5A, 3},
        {"C013 Z set", func_C013, 0x66, 0x01, 1, 0, 0x10, 0x20, 0x10, 0x20, 0x10, 0x5A, 3},
        {"C013 Z clear", func_C013, 0x66, 0x01, 0, 0, 0x10, 0x20, 0x15, 0x33, 0x15, 0x5A, 3},
    };
    for (const RandomCase& t : cases) {
        SCOPED_TRACE(t.entry);
        SetUp();
        cpu.a = t.a;
        cpu.x = t.x;
        cpu.y = 0x99;
        cpu.z = t.z;
        cpu.c = t.c;
        cpu.ram[game::RandomSeed] = t.low;
        cpu.ram[game::RandomSeed + 1] = t.high;
        const int depth = name_stack.depth;
        t.fn();
        EXPECT_EQ(cpu.ram[game::RandomSeed], t.want_low);
        EXPECT_EQ(cpu.ram[game::RandomSeed + 1], t.want_high);
        EXPECT_EQ(cpu.a, t.want_a);
        EXPECT_EQ(cpu.x, t.want_x);
        EXPECT_EQ(cpu.y, 0x99) << "Y untouched";
        EXPECT_EQ(cpu.s, 0xF0 + t.s_delta);
        EXPECT_EQ(name_stack.depth, depth);
    }
}

// A = the new $2E with N and Z from it; C and V as the last addition (of
// $2F) left them.
TEST_F(RandomStep, FlagsComeFromTheResultAndTheLastAddition) {
    struct Case {
        uint8_t low, high;
        uint8_t n, z, c, v;
    };
    const Case cases[] = {
        {0xE7, 0x00, 0, 1, 0, 0},  // $2E reaches 0
        {0x70, 0x33, 1, 0, 0, 1},  // $2E becomes $89; $2F: $7F + $13 overflows
        {0x00, 0xB0, 0, 0, 1, 0},  // $2F: $FC + $13 carries
    };
    for (const Case& t : cases) {
        cpu.ram[game::RandomSeed] = t.low;
        cpu.ram[game::RandomSeed + 1] = t.high;
        cpu.s = 0xF0;
        func_C000();
        EXPECT_EQ(cpu.n, t.n) << int(t.low);
        EXPECT_EQ(cpu.z, t.z) << int(t.low);
        EXPECT_EQ(cpu.c, t.c) << int(t.high);
        EXPECT_EQ(cpu.v, t.v) << int(t.high);
    }
}

TEST_F(RandomStep, BothBytesMoveByFiveAddendsAndCycleIn256Calls) {
    cpu.ram[game::RandomSeed] = game::RandomSeedStartLow;
    cpu.ram[game::RandomSeed + 1] = game::RandomSeedStartHigh;
    for (int k = 1; k <= 256; ++k) {
        const uint8_t low = cpu.ram[game::RandomSeed], high = cpu.ram[game::RandomSeed + 1];
        cpu.s = 0xF0;
        func_C000();
        ASSERT_EQ(cpu.ram[game::RandomSeed], static_cast<uint8_t>(low + 5 * game::RandomAddendLow)) << k;
        ASSERT_EQ(cpu.ram[game::RandomSeed + 1], static_cast<uint8_t>(high + 5 * game::RandomAddendHigh)) << k;
        ASSERT_EQ(cpu.a, cpu.ram[game::RandomSeed]);
        const bool back = cpu.ram[game::RandomSeed] == game::RandomSeedStartLow &&
                          cpu.ram[game::RandomSeed + 1] == game::RandomSeedStartHigh;
        EXPECT_EQ(back, k == 256) << k;
    }
}

// ---------------------------------------------------------------------------

TEST(ResetDispatch, ListsEveryEntryPointOnce) {
    const std::set<std::tuple<uint16_t, int, std::string>> want = {
        {0xFFB0, -1, "func_FFB0"}, {0xFFB1, -1, "func_FFB1"}, {0xFFBA, -1, "func_FFBA"},
        {0xFFBD, -1, "func_FFBD"}, {0xFFC9, -1, "func_FFC9"},
        {0xC01A, -1, "func_C01A"}, {0xC01C, -1, "func_C01C"}, {0xC01F, -1, "func_C01F"},
        {0xC037, -1, "func_C037"}, {0xC03E, -1, "func_C03E"}, {0xC03F, -1, "func_C03F"},
        {0xC048, -1, "func_C048"}, {0xC04D, -1, "func_C04D"}, {0xC057, -1, "func_C057"},
        {0xC060, -1, "func_C060"}, {0xC06B, -1, "func_C06B"}, {0xC075, -1, "func_C075"},
        {0xC081, -1, "func_C081"}, {0xC08A, -1, "func_C08A"}, {0xC095, -1, "func_C095"},
        {0xC099, -1, "func_C099"}, {0xC0A1, -1, "func_C0A1"}, {0xC0A3, -1, "func_C0A3"},
        {0xC0A8, -1, "func_C0A8"}, {0xC0AA, -1, "func_C0AA"}, {0x80B0, 7, "func_80B0_b7"},
        {0xC0BC, -1, "func_C0BC"}, {0xC0C9, -1, "func_C0C9"}, {0xC0CB, -1, "func_C0CB"},
        {0xC0CC, -1, "func_C0CC"}, {0xC0D0, -1, "func_C0D0"},
        {0xC000, -1, "func_C000"}, {0xC000, 0, "func_C000_b0"}, {0x8000, 7, "func_8000_b7"},
        {0xC001, -1, "func_C001"}, {0xC002, -1, "func_C002"}, {0xC004, -1, "func_C004"},
        {0xC006, -1, "func_C006"}, {0xC007, -1, "func_C007"}, {0xC009, -1, "func_C009"},
        {0xC00B, -1, "func_C00B"}, {0xC00D, -1, "func_C00D"}, {0xC00E, -1, "func_C00E"},
        {0xC010, -1, "func_C010"}, {0xC013, -1, "func_C013"},
    };
    std::set<std::tuple<uint16_t, int, std::string>> got;
    for (size_t k = 0; k < game_reset_dispatch.count; ++k) {
        const DispatchEntry& e = game_reset_dispatch.entries[k];
        got.insert({e.addr, e.bank, e.name});
    }
    EXPECT_EQ(got.size(), game_reset_dispatch.count) << "no row twice";
    EXPECT_EQ(got, want);
}

// $C000 has a bank-0 copy: the copy while bank 0 is mapped, the fixed-bank
// routine with any other bank.
TEST(ResetDispatch, RandomCopiesAreChosenByBank) {
    testsupport::load_image(testsupport::InesBuilder{});
    EXPECT_EQ(dispatch_lookup(0xC000, 0), &func_C000_b0);
    for (int bank : {1, 5, 6, 7, 9}) EXPECT_EQ(dispatch_lookup(0xC000, bank), static_cast<RoutineFn>(func_C000));
    EXPECT_EQ(dispatch_lookup(0x8000, 7), &func_8000_b7);
    EXPECT_EQ(dispatch_lookup(0x80B0, 7), &func_80B0_b7);
    testsupport::reset_runtime();
}

}  // namespace
