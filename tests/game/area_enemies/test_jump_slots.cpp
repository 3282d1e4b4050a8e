// The framework's dispatch rows (every routine of banks 1-5 listed once,
// the empty slot positions missing) and the jump slots: 5 cycles before the
// target runs, registers and flags passed both ways, the name stack and S
// balanced, the own-bank targets of $802D, $8030, $8036 and $8039.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/objects/routines.h"
#include "game/player/routines.h"
#include "game/title/routines.h"
#include "game/rooms/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

struct Row {
    uint16_t addr;
    Banked fn;
};

#define ROW(HHHH) Row{0x##HHHH, AREA_BANKED(HHHH)}

const Row kRows[] = {
    ROW(8000), ROW(8003), ROW(8006), ROW(8009), ROW(800C), ROW(800F), ROW(801B), ROW(801E), ROW(8021),
    ROW(8024), ROW(8027), ROW(802A), ROW(802D), ROW(8030), ROW(8033), ROW(8036), ROW(8039), ROW(803C),
    ROW(803F), ROW(8042), ROW(8045), ROW(8058), ROW(80A5), ROW(80AD), ROW(80B0), ROW(80B8), ROW(80F6),
    ROW(80FB), ROW(812F), ROW(8134), ROW(8169), ROW(816E), ROW(81AC), ROW(81B1), ROW(81B8), ROW(81C0),
    ROW(81C7), ROW(81D1), ROW(81DA), ROW(81F5), ROW(81F6), ROW(81FC), ROW(8206), ROW(820F), ROW(822B),
    ROW(8244), ROW(8258), ROW(825B), ROW(8296), ROW(82A2), ROW(82C3), ROW(82F4), ROW(8312), ROW(8318),
    ROW(832F), ROW(833F), ROW(8395), ROW(83AD), ROW(83F5), ROW(8400), ROW(844B), ROW(84A7), ROW(84FD),
    ROW(84FE), ROW(8500), ROW(855A), ROW(8563), ROW(856B),
};

TEST(AreaFrameworkRows, EveryRoutineOfBanks1To5IsListedOnce) {
    testsupport::reset_runtime();
    EXPECT_EQ(std::size(kRows) * 5, 340u);
    std::string problems;
    for (const Row& r : kRows) {
        for (int bank : BANKS) {
            char name[24];
            std::snprintf(name, sizeof name, "func_%04X_b%d", r.addr, bank);
            const int n = testsupport::program_rows_for(r.addr, bank);
            if (n != 1) problems += std::string(name) + ": " + std::to_string(n) + " rows\n";
            if (dispatch_lookup(r.addr, bank) != r.fn[bank]) problems += std::string(name) + ": another routine\n";
        }
    }
    EXPECT_EQ(problems, "");
}

TEST(AreaFrameworkRows, EmptySlotPositionsAndBankZeroMiss) {
    testsupport::reset_runtime();
    for (uint16_t addr : {0x8012, 0x8015, 0x8018})
        for (int bank : BANKS) EXPECT_EQ(dispatch_lookup(addr, bank), nullptr) << std::hex << addr << " " << bank;
    // Keyed rows at $8000 and $80B0: the title bank keeps its own routine at
    // $8000 and nothing at $80B0; the fixed bank's views stay with bank 7.
    EXPECT_EQ(dispatch_lookup(0x8000, 0), func_8000_b0);
    EXPECT_EQ(dispatch_lookup(0x80B0, 0), nullptr);
    EXPECT_EQ(dispatch_lookup(0x8000, 7), func_8000_b7);
    EXPECT_EQ(dispatch_lookup(0x80B0, 7), func_80B0_b7);
}

// --- slots to fixed-bank routines -----------------------------------------

struct FixedSlot {
    Banked slot;
    const char* target;
    RoutineFn fn;
};

const FixedSlot kFixedSlots[] = {
    {AREA_BANKED(8000), "func_F410", func_F410}, {AREA_BANKED(8003), "func_F438", func_F438},
    {AREA_BANKED(8006), "func_F416", func_F416}, {AREA_BANKED(8009), "func_F852", func_F852},
    {AREA_BANKED(800C), "func_E094", func_E094}, {AREA_BANKED(800F), "func_F68D", func_F68D},
    {AREA_BANKED(801B), "func_FB88", func_FB88}, {AREA_BANKED(801E), "func_FBCA", func_FBCA},
    {AREA_BANKED(8021), "func_F870", func_F870}, {AREA_BANKED(8027), "func_FD8F", func_FD8F},
    {AREA_BANKED(802A), "func_EB6E", func_EB6E}, {AREA_BANKED(8033), "func_FA1E", func_FA1E},
    {AREA_BANKED(803C), "func_DD8B", func_DD8B}, {AREA_BANKED(803F), "func_FEDC", func_FEDC},
    {AREA_BANKED(8042), "func_CE92", func_CE92}, {AREA_BANKED(8045), "func_C3FB", func_C3FB},
};

// What a run from the same registers leaves: registers, flags, S, work and
// cartridge RAM, the name stack and the cycles.
struct Outcome {
    bool ended_caller;
    uint8_t a, x, y, c, n, z, v, s;
    std::vector<uint8_t> ram, cart;
    int depth;
    uint32_t cycles;
};

Outcome run_from_registers(RoutineFn fn, int bank, const testsupport::InesBuilder& img = image(),
                           void (*set_up)() = nullptr) {
    start(img, bank);
    cpu.a = 0x12;
    cpu.x = 0x34;
    cpu.y = 0x56;
    cpu.c = 1;
    cpu.n = 1;
    cpu.z = 0;
    cpu.v = 1;
    if (set_up) set_up();
    const uint32_t before = frame_timing.total_cycles;
    const bool ended_caller = call(fn);
    return {ended_caller,
            cpu.a,
            cpu.x,
            cpu.y,
            cpu.c,
            cpu.n,
            cpu.z,
            cpu.v,
            cpu.s,
            std::vector<uint8_t>(cpu.ram, cpu.ram + 0x800),
            std::vector<uint8_t>(cart_ram.data, cart_ram.data + sizeof cart_ram.data),
            name_stack.depth,
            frame_timing.total_cycles - before};
}

using AreaSlots = AreaTest;

// A run through a slot against a run of its target from the same state.
void expect_same_but_five_cycles(const Outcome& slot, const Outcome& direct) {
    EXPECT_EQ(slot.cycles, direct.cycles + 5u);  // the slot's JMP
    EXPECT_EQ(slot.ended_caller, direct.ended_caller);
    EXPECT_EQ(slot.a, direct.a);
    EXPECT_EQ(slot.x, direct.x);
    EXPECT_EQ(slot.y, direct.y);
    EXPECT_EQ(slot.c + slot.n * 2 + slot.z * 4 + slot.v * 8, direct.c + direct.n * 2 + direct.z * 4 + direct.v * 8);
    EXPECT_EQ(slot.s, direct.s);
    EXPECT_TRUE(slot.ram == direct.ram);
    EXPECT_TRUE(slot.cart == direct.cart);
    EXPECT_EQ(slot.depth, 0);
}

// Each slot is its target entered 5 cycles later: a run through the slot
// ends exactly as a run of the target from the same registers.
TEST_F(AreaSlots, SlotsReachTheirTargetAfterFiveCyclesPassingRegistersBothWays) {
    for (const FixedSlot& fs : kFixedSlots) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(fs.target) + " bank " + std::to_string(bank));
            const Outcome direct = run_from_registers(fs.fn, bank);
            EXPECT_FALSE(direct.ended_caller);
            EXPECT_EQ(direct.s, 0xFF);
            expect_same_but_five_cycles(run_from_registers(fs.slot[bank], bank), direct);
        }
    }
}

// The jump-table slot: the targets follow the JSR at SITE (A = $12 picks
// the packed-BCD subtraction, the others a negation); the table routine
// pulls the return address, so the call ends its caller.
TEST_F(AreaSlots, JumpTableSlotReachesTheTableRoutine) {
    auto img = image();
    std::vector<uint8_t> table;
    for (int k = 0; k < 0x20; ++k) {
        const uint16_t target = k == 0x12 ? 0xC3FB : 0xC3D4;
        table.push_back(target & 0xFF);
        table.push_back(target >> 8);
    }
    img.put(7, SITE + 3, table);
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        const Outcome direct = run_from_registers(func_C27C, bank, img);
        EXPECT_TRUE(direct.ended_caller);
        EXPECT_EQ(direct.s, 0x01);
        expect_same_but_five_cycles(run_from_registers(AREA_BANKED(8024)[bank], bank, img), direct);
    }
}

// --- slots to the own bank's routines -------------------------------------

// A pattern-kind slot on the list at $9800 whose velocity fields are set
// too, so that each of the four targets leaves something of its own.
testsupport::InesBuilder own_bank_image(int bank) {
    auto img = image();
    put_kind(img, bank, 0, 0x00, 0x00);
    img.put(bank, game::PatternTable, {0x00, 0x98, 0x00, 0x98});
    img.put(bank, 0x9800, {2, 0x9B, 0xFA});
    return img;
}

void own_bank_slot() {
    ext(KIND) = 0;
    rec(SPEED_ROW) = 0xFE;
    rec(FRAC_ROW) = 0x00;
    ext(ACCEL_ROW) = 0x90;
    rec(SPEED_COLUMN) = 0x01;
    rec(FRAC_COLUMN) = 0xC0;
    ext(ACCEL_COLUMN) = 0xF0;
    ext(FRAC_SUM_ROW) = 0x90;
    ext(FRAC_SUM_COLUMN) = 0x50;
    cpu.x = SLOT;
}

TEST_F(AreaSlots, OwnBankSlotsEndAsTheirTargetFiveCyclesLater) {
    const struct {
        Banked slot, target;
        const char* name;
    } slots[] = {{AREA_BANKED(802D), AREA_BANKED(8244), "8244"},
                 {AREA_BANKED(8030), AREA_BANKED(8318), "8318"},
                 {AREA_BANKED(8036), AREA_BANKED(833F), "833F"},
                 {AREA_BANKED(8039), AREA_BANKED(8395), "8395"}};
    for (const auto& os : slots) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(os.name) + " bank " + std::to_string(bank));
            const Outcome direct = run_from_registers(os.target[bank], bank, own_bank_image(bank), own_bank_slot);
            EXPECT_FALSE(direct.ended_caller);
            EXPECT_EQ(direct.s, 0xFF);
            expect_same_but_five_cycles(run_from_registers(os.slot[bank], bank, own_bank_image(bank), own_bank_slot),
                                        direct);
        }
    }
}

std::string names_at_call;
// The names on the stack up to the hooked routine (a background test is seen
// from inside its tile walk).
void snapshot_names() {
    names_at_call.clear();
    for (int k = 0; k < name_stack.depth; ++k) {
        names_at_call += (k ? ">" : "") + std::string(name_stack.names[k]);
        if (name_stack.names[k] == hook_name) break;
    }
}

std::string expected_chain(std::initializer_list<const char*> addrs, int bank, const char* last) {
    std::string s;
    for (const char* a : addrs) s += "func_" + std::string(a) + "_b" + std::to_string(bank) + ">";
    return s + last;
}

TEST_F(AreaSlots, OwnBankSlotsRunTheirOwnBanksRoutine) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        auto img = image();
        img.put(bank, game::KindMotionTable, {0x00, 0x40});         // kind 0 pattern, kind 1 velocity
        img.put(bank, game::PatternTable, {0x00, 0x98, 0x00, 0x98});  // pattern 0: list at $9800
        img.put(bank, 0x9800, {0xFC, 0x01, 0x11});

        // $802D: the vertical amount; its $FC code with stick_side $80 tests the row above.
        start(img, bank);
        ext(KIND) = 0;
        ext(STICK_SIDE) = 0x80;
        hook_name = "func_E770";
        hook = snapshot_names;
        cpu.x = SLOT;
        default_verdict = 0;
        EXPECT_FALSE(call(AREA_BANKED(802D)[bank]));
        EXPECT_EQ(names_at_call, expected_chain({"802D", "8244"}, bank, "func_E770"));
        EXPECT_EQ(name_stack.depth, 0);

        // $8030 and $8039: a negative horizontal velocity turns its clamp value.
        for (const char* slot : {"8030", "8039"}) {
            start(img, bank);
            ext(KIND) = 1;
            rec(SPEED_COLUMN) = 0xFE;
            cpu.x = SLOT;
            const bool is_8030 = std::string(slot) == "8030";
            // The clamp value comes back turned by the negation routine.
            EXPECT_FALSE(call(is_8030 ? AREA_BANKED(8030)[bank] : AREA_BANKED(8039)[bank]));
            EXPECT_EQ(cpu.ram[0], 0xFE);
            EXPECT_EQ(name_stack.depth, 0);
        }

        // $8036: the vertical velocity step.
        start(img, bank);
        ext(KIND) = 1;
        rec(SPEED_ROW) = 0x03;
        ext(ACCEL_ROW) = 0x00;
        cpu.x = SLOT;
        EXPECT_FALSE(call(AREA_BANKED(8036)[bank]));
        EXPECT_EQ(cpu.ram[0], 0x03);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
