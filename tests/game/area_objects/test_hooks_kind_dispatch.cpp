// The hook positions of banks 1-5 (lone RTS, the frame hook's jump to an
// RTS, bank 3's jumps to its handlers), the kind dispatch (the kind's
// routine runs with the slot's registers and returns past the dispatch; an
// untranslated table word is one miss and the slot loop goes on), the
// negate routine, and their dispatch rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

// Checks fixed-address entry points of the area banks through the runtime's dispatch table, first
// that the rows exist and then how the routines behave when called. Each behaviour test calls
// start() before it sets registers or memory, and takes its cycle count or RAM snapshot after
// that, so only the routine's own effects are measured. The hook tests go by address with
// jsr_dispatch. The kind test goes through slot_loop, whose test routine appends to the shared
// kind_runs; that list must be cleared for each bank before the loop runs.
const uint16_t kHooks[] = {0x95A8, 0x95AB, 0x95AE, 0x95B1, 0x95B4, 0x95B7, 0x95BA, 0x95BD, 0x95C0, 0x95C3};

TEST(AreaObjectRows, HooksKindDispatchAndNegateAreListedOnce) {
    testsupport::reset_runtime();
    std::vector<std::pair<uint16_t, int>> rows;
    for (uint16_t h : kHooks)
        for (int b : BANKS) rows.emplace_back(h, b);
    for (int b : BANKS) rows.emplace_back(0x95E5, b);
    // Bank 4 is left out on purpose: it has no row at $95C6, which the last expectation of this
    // test confirms.
    for (int b : {1, 2, 3, 5}) rows.emplace_back(0x95C6, b);
    rows.insert(rows.end(), {{0x9D35, 1}, {0x9B9D, 2}, {0x9C49, 4}, {0x9B48, 5}});
    EXPECT_EQ(rows.size(), 54u + 9u);  // 50 hooks and 4 RTS targets; 5 + 4 dispatch and negate
    std::string problems;
    // Faults are gathered into one string, so a single failure names every bad row instead of
    // stopping at the first.
    for (auto [addr, bank] : rows) {
        char name[24];
        std::snprintf(name, sizeof name, "func_%04X_b%d", addr, bank);
        // Anything but exactly 1 is a fault, so a row listed twice is caught as well as an absent
        // one, which the lookup below could not tell apart.
        if (testsupport::program_rows_for(addr, bank) != 1) problems += std::string(name) + " rows\n";
        if (!dispatch_lookup(addr, bank)) problems += std::string(name) + " missing\n";
    }
    EXPECT_EQ(problems, "");
    EXPECT_EQ(dispatch_lookup(0x95C6, 4), nullptr);
}

using AreaHooks = AreaTest;

TEST_F(AreaHooks, EmptyHooksLeaveEverythingAsItWas) {
    for (int bank : {1, 2, 4, 5}) {
        for (uint16_t h : kHooks) {
            SCOPED_TRACE(std::to_string(bank) + " " + std::to_string(h));
            start(image(), bank, false);
            // RAM, registers and flags get distinct nonzero patterns, so a hook that clears or
            // swaps one of them shows up.
            cpu.ram[0x0040] = 0x99;
            cpu.a = 0x12;
            cpu.x = 0x34;
            cpu.y = 0x56;
            cpu.c = 1;
            cpu.z = 0;
            cpu.n = 1;
            cpu.v = 1;
            const uint32_t before = frame_timing.total_cycles;
            const testsupport::RamSnapshot ram_before;
            EXPECT_FALSE(jsr_dispatch(SITE, h));
            EXPECT_EQ(ram_before.changes(), (std::map<uint16_t, uint8_t>{}));
            // The JSR costs 6 and the RTS 6, so a plain hook takes 12 cycles. $95C3 spends 5 on
            // its jump before the RTS, 6 + 5 + 6 = 17.
            EXPECT_EQ(frame_timing.total_cycles - before, 6u + (h == 0x95C3 ? 5u + 6u : 6u));
            EXPECT_EQ(cpu.a, 0x12);
            EXPECT_EQ(cpu.x, 0x34);
            EXPECT_EQ(cpu.y, 0x56);
            // Each flag has its own bit weight, so one comparison checks all four: C 1, Z 0, N 4
            // and V 8 give 13.
            EXPECT_EQ(cpu.c + cpu.z * 2 + cpu.n * 4 + cpu.v * 8, 1 + 4 + 8);
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
            EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
        }
    }
}

// Each bank-3 hook runs its handler: the same end state as a direct call of
// the handler, five cycles later.
TEST_F(AreaHooks, BankThreeHooksReachTheirHandlersAfterFiveCycles) {
    // Paired with kHooks by index: entry k must be the handler that hook k jumps to, so both lists
    // have to change together.
    const RoutineFn handlers[] = {func_A320_b3, func_A315_b3, func_9C6F_b3, func_9CE6_b3, func_9D21_b3,
                                  func_9D3D_b3, func_9D6C_b3, func_A0C6_b3, func_A142_b3, func_9B25_b3};
    struct Run {
        uint32_t cycles;
        bool failed;
        std::vector<uint8_t> ram;
        uint8_t a, x, y, s;
    };
    // Both variants start from the same image, scene state and registers, so any difference in the
    // result comes from the hook. The cycles include the JSR in either case, which cancels out in
    // the comparison.
    auto run = [](bool through_hook, uint16_t hook, RoutineFn handler) {
        start(image(), 3, false);
        cpu.ram[game::SceneState] = 5;
        cpu.ram[0x8B] = 0xFF;
        cpu.ram[0x8E] = 0xFF;
        cpu.x = 0x10;
        cpu.y = 0x02;
        cpu.a = 0x5E;
        const uint32_t before = frame_timing.total_cycles;
        const bool failed = through_hook ? jsr_dispatch(SITE, hook) : jsr(SITE, handler);
        // Keeps the whole 2 KB of CPU RAM, stack page included, followed by cartridge RAM, so one
        // vector comparison covers both.
        std::vector<uint8_t> ram(cpu.ram, cpu.ram + 0x800);
        ram.insert(ram.end(), std::begin(cart_ram.data), std::end(cart_ram.data));
        return Run{frame_timing.total_cycles - before, failed, ram, cpu.a, cpu.x, cpu.y, cpu.s};
    };
    for (size_t k = 0; k < std::size(kHooks); ++k) {
        SCOPED_TRACE(kHooks[k]);
        const Run direct = run(false, kHooks[k], handlers[k]);
        const Run hooked = run(true, kHooks[k], handlers[k]);
        EXPECT_EQ(hooked.cycles, direct.cycles + 5u);
        EXPECT_EQ(hooked.failed, direct.failed);
        // Compared as a bool, so a failure reports only that the memory differs, not which byte.
        EXPECT_EQ(hooked.ram == direct.ram, true);
        EXPECT_EQ(hooked.a, direct.a);
        EXPECT_EQ(hooked.x, direct.x);
        EXPECT_EQ(hooked.y, direct.y);
        EXPECT_EQ(hooked.s, direct.s);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// --- kind dispatch --------------------------------------------------------

struct KindRun {
    uint8_t a, x, y;
    uint16_t jump_pointer;
    int bank;
};
std::vector<KindRun> kind_runs;

// Records what the dispatch hands over at entry, before anything else can alter it. The pointer is
// stored low byte first: $10 and $9A read back as $9A10.
void kind_routine_9A10() {
    ROUTINE();
    kind_runs.push_back({cpu.a, cpu.x, cpu.y,
                         static_cast<uint16_t>(cpu.ram[game::JumpPointer] | cpu.ram[game::JumpPointer + 1] << 8),
                         mapper_current_bank()});
    return rts();
}

// The bank's $95E5 with its table: kind 0 names an untranslated address,
// kinds 1 and 15 the test routine at $9A10.
testsupport::InesBuilder dispatch_image(int bank) {
    auto img = image();
    img.put(bank, 0x95E5, {0xBD, 0x02, 0x6B, 0x20, 0x24, 0x80});
    // Sixteen two-byte words, low byte first, with kind k at offset 2k: kind 15 sits at bytes 30
    // and 31. The table starts at $95EB, directly after the six bytes put at $95E5.
    std::vector<uint8_t> table(32, 0);
    table[0] = 0x00;
    table[1] = 0x9B;
    table[2] = 0x10;
    table[3] = 0x9A;
    table[30] = 0x10;
    table[31] = 0x9A;
    img.put(bank, 0x95EB, table);
    return img;
}

// The slot loop: one JSR per slot into the dispatch, as the slot update's
// chain reaches it; counts the slots whose JSR came back.
int slot_loop(int bank, std::initializer_list<uint8_t> kinds) {
    int handled = 0;
    uint8_t slot = 0;
    for (uint8_t kind : kinds) {
        // The kind is stored at $6B02 plus the slot offset, and slots are $10 apart, so the third
        // kind of a list lands at $6B22 with X = $20.
        cart_ram.data[0x6B02 - 0x6000 + slot] = kind;
        cpu.x = slot;
        cpu.y = 0x5A;
        // jsr() yields false when the routine returned normally; only those slots are counted.
        if (!jsr(0xF40D, AREA_BANKED(95E5)[bank])) ++handled;
        slot = static_cast<uint8_t>(slot + 0x10);
    }
    return handled;
}

TEST_F(AreaHooks, KindDispatchRunsTheKindsRoutineAndEndsWithOneRecord) {
    testsupport::TempDir dir;
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start(dispatch_image(bank), bank, false);
        testsupport::use_dispatch_entries(
            testsupport::program_rows_with({{0x9A10, static_cast<int8_t>(bank), kind_routine_9A10, "kind_9A10"}}));
        kind_runs.clear();
        // All three slots must come back, the one with the untranslated kind included, though only
        // kinds 1 and 15 leave an entry in kind_runs.
        EXPECT_EQ(slot_loop(bank, {1, 0, 15}), 3);
        ASSERT_EQ(kind_runs.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            // A holds the high byte of the routine's address on entry, while X and Y still carry
            // the values set by the slot loop.
            EXPECT_EQ(kind_runs[k].a, 0x9A);
            EXPECT_EQ(kind_runs[k].x, k == 0 ? 0x00 : 0x20);
            EXPECT_EQ(kind_runs[k].y, 0x5A);
            EXPECT_EQ(kind_runs[k].jump_pointer, 0x9A10);
        }
        EXPECT_EQ(dispatch_miss_info().miss_count, 1u);  // kind 0's word $9B00
        EXPECT_EQ(dispatch_miss_info().logged[0], 0x9B00);
        // The directory outlives the bank loop, yet every bank expects exactly three records, so
        // the count depends on the log starting afresh in each round.
        const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
        size_t records = 0;
        // Counts the records naming $95E8, three bytes into the dispatch routine; one is expected
        // per slot, missed kind or not.
        for (size_t at = bail.find(",$95E8,"); at != std::string::npos; at = bail.find(",$95E8,", at + 1)) ++records;
        EXPECT_EQ(records, 3u) << bail;
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(AreaHooks, NegateRoutine) {
    struct Case {
        uint8_t in, out, n, z, c, v;
    };
    for (int bank : {1, 2, 3, 5}) {
        const RoutineFn fn = dispatch_lookup(0x95C6, bank);
        // Must stop the test here, since the calls below would go through a null pointer.
        ASSERT_NE(fn, nullptr);
        // The flags are those of adding 1 to the complement: $00 gives $FF + 1, which wraps to 0
        // with carry; $80 gives $7F + 1 = $80, a signed overflow; $05 gives $FA + 1 = $FB,
        // negative without carry.
        for (const Case k : {Case{0x00, 0x00, 0, 1, 1, 0}, Case{0x80, 0x80, 1, 0, 0, 1}, Case{0x05, 0xFB, 1, 0, 0, 0}}) {
            start(image(), bank, false);
            cpu.a = k.in;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(fn));
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
            EXPECT_EQ(cpu.a, k.out);
            EXPECT_EQ(cpu.n * 8 + cpu.z * 4 + cpu.c * 2 + cpu.v, k.n * 8 + k.z * 4 + k.c * 2 + k.v) << int(k.in);
        }
    }
}

}  // namespace
