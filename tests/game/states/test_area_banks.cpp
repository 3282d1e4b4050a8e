// Area selection and the record slots: the area's bank served at once in the
// play state and nothing in any other state; the record pointers, the slot
// clear and the record swap on synthetic slot bases; the play-time grade
// against synthetic thresholds; the screen clear; and the dispatch rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/states/area_banks.h"
#include "game/states/routines.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "tests/game/states/routine_checks.h"
#include "tests/support/support.h"

extern const DispatchList game_states_area_banks_dispatch;

namespace {

using statestest::call;
using statestest::call_dispatch;

// Banks + 1 of areas 0-4.
const uint8_t kAreaBanks[5] = {0x02, 0x04, 0x06, 0x03, 0x05};
// Slot bases in cartridge RAM.
const uint16_t kSlotBase[3] = {0x7400, 0x7540, 0x7680};
// Play-time thresholds, highest first.
const uint8_t kThresholds[4] = {0x40, 0x30, 0x20, 0x10};
// Where the per-bank jump of the bank switch goes in every bank.
constexpr uint16_t kModeSwitch = 0x9000;

struct ModeSwitchRun {
    int mapped_bank;
    uint8_t current_bank, bank_request;
};
std::vector<ModeSwitchRun> mode_switch_runs;

// Stands for the mode switch of the bank just mapped.
void mode_switch_probe() {
    ROUTINE();
    mode_switch_runs.push_back({mapper_current_bank(), cpu.ram[game::CurrentBank], cpu.ram[game::BankRequest]});
    return rts();
}

uint8_t& cart(uint16_t addr) { return cart_ram.data[addr - 0x6000]; }

class AreaBanks : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        const int fixed = image.fixed_bank();
        image.put(fixed, game::AreaToBankTable, {kAreaBanks[0], kAreaBanks[1], kAreaBanks[2], kAreaBanks[3], kAreaBanks[4]});
        image.put(fixed, game::RecordSlotBases,
                  {0x00, 0x74, 0x40, 0x75, 0x80, 0x76});
        image.put(fixed, game::RankThresholds, {kThresholds[0], kThresholds[1], kThresholds[2], kThresholds[3]});
        // The per-bank jump table of the bank switch: $9000 in every bank.
        for (int bank = 0; bank < 8; ++bank) image.put(fixed, static_cast<uint16_t>(0xC51F + 2 * bank), {0x00, 0x90});
        // The name-table high bytes of the fill.
        image.put(fixed, 0xC19F, {0x20, 0x24, 0x28, 0x2C});
        testsupport::load_image(image);
        std::vector<DispatchEntry> probes;
        for (int bank = 0; bank < 8; ++bank) probes.push_back({kModeSwitch, static_cast<int8_t>(bank), mode_switch_probe, "mode_switch_probe"});
        statestest::use_program_rows(probes, {kModeSwitch});
        mode_switch_runs.clear();
        cpu.s = 0xFD;
    }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(AreaBanks, PlayStateServesEachAreasBankAtOnce) {
    for (int area = 0; area < 5; ++area) {
        SCOPED_TRACE(area);
        mode_switch_runs.clear();
        cpu.ram[game::GameState] = 3;
        cpu.a = static_cast<uint8_t>(0x10 + area);
        ASSERT_FALSE(call(func_CA18));

        const int bank = kAreaBanks[area] - 1;
        EXPECT_EQ(cpu.ram[game::AreaNumber], 0x10 + area);
        EXPECT_EQ(cpu.ram[game::BankRequest], 0);
        EXPECT_EQ(cpu.ram[game::CurrentBank], bank);
        EXPECT_EQ(mapper_current_bank(), bank);
        // The new bank's routine ran inside the call, with the bank mapped.
        ASSERT_EQ(mode_switch_runs.size(), 1u);
        EXPECT_EQ(mode_switch_runs[0].mapped_bank, bank);
        EXPECT_EQ(mode_switch_runs[0].current_bank, bank);
        EXPECT_EQ(mode_switch_runs[0].bank_request, 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(AreaBanks, OtherStatesChangeNothing) {
    for (const uint8_t state : {0, 1, 2, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(int(state));
        mapper_set_current_bank(1);
        cpu.ram[game::GameState] = state;
        cpu.ram[game::AreaNumber] = 0x12;
        cpu.ram[game::BankRequest] = 0;
        cpu.ram[game::CurrentBank] = 1;
        cpu.a = 0x10;
        ASSERT_FALSE(call(func_CA18));
        EXPECT_EQ(cpu.ram[game::AreaNumber], 0x12);
        EXPECT_EQ(cpu.ram[game::BankRequest], 0);
        EXPECT_EQ(cpu.ram[game::CurrentBank], 1);
        EXPECT_EQ(mapper_current_bank(), 1);
        EXPECT_EQ(cpu.y, state);
        EXPECT_EQ(cpu.a, 0x10);
        EXPECT_TRUE(mode_switch_runs.empty());
    }
}

TEST_F(AreaBanks, BankRequestEntries) {
    // $CA20: the state test on the caller's Z flag.
    cpu.a = 0x12;
    cpu.z = 1;
    ASSERT_FALSE(call_dispatch(0xCA20));
    EXPECT_EQ(cpu.ram[game::AreaNumber], 0x12);
    EXPECT_EQ(mapper_current_bank(), kAreaBanks[2] - 1);

    cpu.ram[game::AreaNumber] = 0;
    cpu.a = 0x13;
    cpu.z = 0;
    ASSERT_FALSE(call_dispatch(0xCA20));
    EXPECT_EQ(cpu.ram[game::AreaNumber], 0);
    EXPECT_EQ(mapper_current_bank(), kAreaBanks[2] - 1);

    // $CA2B: BankRequest = A and served; $CA2D: the request as it stands.
    cpu.a = 0x05;
    ASSERT_FALSE(call(func_CA2B));
    EXPECT_EQ(mapper_current_bank(), 4);
    cpu.ram[game::BankRequest] = 0x02;
    ASSERT_FALSE(call(func_CA2D));
    EXPECT_EQ(mapper_current_bank(), 1);
    EXPECT_EQ(cpu.ram[game::CurrentBank], 1);
    EXPECT_EQ(cpu.ram[game::BankRequest], 0);
    EXPECT_EQ(mode_switch_runs.size(), 3u);
}

TEST_F(AreaBanks, PlayTimeGrade) {
    struct Case {
        uint8_t high, low;  // $687F, $687E
        uint8_t grade, flag;
    };
    const Case cases[] = {
        {0x01, 0x00, 1, 0}, {0xFF, 0xFF, 1, 0}, {0x00, 0x40, 1, 0}, {0x00, 0xFF, 1, 0},
        {0x00, 0x3F, 2, 0}, {0x00, 0x30, 2, 0}, {0x00, 0x2F, 3, 0}, {0x00, 0x20, 3, 0},
        {0x00, 0x1F, 4, 1}, {0x00, 0x10, 4, 1}, {0x00, 0x0F, 5, 1}, {0x00, 0x00, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.high) << " " << int(c.low));
        cart(game::PlayTime + 2) = c.high;
        cart(game::PlayTime + 1) = c.low;
        cart(game::PaletteSetFlag) = 0x77;
        cart(game::PlayTimeRank) = 0x77;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CAF5));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{game::PlayTimeRank, c.grade},
                                                                 {game::PaletteSetFlag, c.flag}}));
        EXPECT_EQ(cpu.y, c.grade);
        EXPECT_EQ(cpu.a, c.flag);
    }
}

TEST_F(AreaBanks, RecordPointers) {
    struct Case {
        uint8_t slot, area;
        uint16_t record;  // Pointer0 - base
    };
    for (const Case c : {Case{0, 0x10, 0x000}, Case{0, 0x14, 0x100}, Case{1, 0x12, 0x080}, Case{2, 0x13, 0x0C0},
                         Case{2, 0x00, 0x000}}) {
        SCOPED_TRACE(testing::Message() << int(c.slot) << " " << int(c.area));
        cart(game::RecordSlotIndex) = c.slot;
        for (uint16_t a = 0; a < 4; ++a) cpu.ram[a] = 0xEE;
        cpu.a = c.area;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CAC6));
        const uint16_t p0 = static_cast<uint16_t>(kSlotBase[c.slot] + c.record);
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x00, static_cast<uint8_t>(p0)},
                                                                 {0x01, static_cast<uint8_t>(p0 >> 8)},
                                                                 {0x02, static_cast<uint8_t>(kSlotBase[c.slot])},
                                                                 {0x03, static_cast<uint8_t>(kSlotBase[c.slot] >> 8)}}));
        EXPECT_EQ(cpu.a, (c.area & 0x0F) ? static_cast<uint8_t>(p0) : 0x00);  // the last sum, or the area
        EXPECT_EQ(cpu.x, 0);
        EXPECT_EQ(cpu.s, 0xFD);
    }
    // The addition loop alone ($CAE0): Pointer0 += $40, X times.
    cpu.ram[0] = 0xE0;
    cpu.ram[1] = 0x74;
    cpu.x = 2;
    ASSERT_FALSE(call_dispatch(0xCAE0));
    EXPECT_EQ(cpu.ram[0], 0x60);
    EXPECT_EQ(cpu.ram[1], 0x75);
}

TEST_F(AreaBanks, ClearSlotTouchesOnlyItsRecordsAndProgress) {
    for (uint8_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(int(slot));
        std::fill(std::begin(cart_ram.data), std::end(cart_ram.data), 0xA5);
        cart(game::RecordSlotIndex) = slot;
        cart(game::RecordSlotOffset) = static_cast<uint8_t>(slot * 16);
        ASSERT_FALSE(call(func_CAA1));
        const uint16_t base = kSlotBase[slot];
        const uint16_t block = static_cast<uint16_t>(game::RecordSlotProgress + slot * 16);
        for (uint32_t addr = 0x7300; addr < 0x8000; ++addr) {
            const bool cleared = (addr >= base && addr < base + 0x140u) || (addr >= block && addr < block + 12u);
            if (addr == game::RecordSlotIndex || addr == game::RecordSlotOffset) continue;
            ASSERT_EQ(cart(static_cast<uint16_t>(addr)), cleared ? 0x00 : 0xA5) << std::hex << addr;
        }
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.x, 12);
        EXPECT_EQ(cpu.y, slot * 16 + 12);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// The record swap, run from $CA35 (nothing in the game starts it there).
class RecordSwap : public AreaBanks {
protected:
    static constexpr uint8_t kLeft = 0x11, kEntered = 0x13;

    void fill(uint8_t slot) {
        cart(game::RecordSlotIndex) = slot;
        cart(game::RecordSlotOffset) = 0xEE;  // recomputed by the swap
        cart(game::RecordSlotFlags) = 0x00;
        for (int k = 0; k < 64; ++k) {
            cart(static_cast<uint16_t>(game::CollectedList + k)) = static_cast<uint8_t>(0x10 + k);
            for (int area = 0; area < 5; ++area)
                cart(static_cast<uint16_t>(kSlotBase[slot] + 0x40 * area + k)) = static_cast<uint8_t>(0x80 + area * 8 + k);
        }
        for (int k = 0; k < 12; ++k) {
            cart(static_cast<uint16_t>(game::ProgressRecord + k)) = static_cast<uint8_t>(0xC0 + k);
            cart(static_cast<uint16_t>(game::RecordSlotProgress + slot * 16 + k)) = static_cast<uint8_t>(0x50 + k);
        }
        for (int k = 12; k < 16; ++k) cart(static_cast<uint16_t>(game::RecordSlotProgress + slot * 16 + k)) = 0x99;
        cpu.ram[game::AreaNumber] = kLeft;
    }
    void swap() {
        cpu.a = kEntered;
        cpu.s = 0xFD;
        ASSERT_FALSE(jsr_entry(statestest::TEST_CALL_SITE, func_CA35, 0, "record_swap"));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(cpu.a, kEntered);
        EXPECT_EQ(cpu.x, 12);
        EXPECT_EQ(name_stack.depth, 0);
    }
    static std::vector<uint8_t> bytes(uint16_t addr, int count) {
        std::vector<uint8_t> out;
        for (int k = 0; k < count; ++k) out.push_back(cart(static_cast<uint16_t>(addr + k)));
        return out;
    }
    static std::vector<uint8_t> series(uint8_t first, int count) {
        std::vector<uint8_t> out;
        for (int k = 0; k < count; ++k) out.push_back(static_cast<uint8_t>(first + k));
        return out;
    }
};

TEST_F(RecordSwap, DuringPlaySavesTheLeftAreaAndLoadsTheEnteredOne) {
    for (uint8_t slot : {0, 2}) {
        SCOPED_TRACE(int(slot));
        fill(slot);
        cpu.ram[game::GameState] = 3;
        swap();
        const uint16_t base = kSlotBase[slot];
        const uint16_t block = static_cast<uint16_t>(game::RecordSlotProgress + slot * 16);
        EXPECT_EQ(cart(game::RecordSlotOffset), slot * 16);
        EXPECT_EQ(cpu.y, slot * 16 + 12);
        EXPECT_EQ(bytes(base + 0x40, 64), series(0x10, 64));  // the left area's record
        EXPECT_EQ(bytes(game::CollectedList, 64), series(0x80 + 3 * 8, 64));
        EXPECT_EQ(bytes(block, 12), series(0xC0, 12));  // saved, then loaded back
        EXPECT_EQ(bytes(game::ProgressRecord, 12), series(0xC0, 12));
        EXPECT_EQ(bytes(block + 12, 4), std::vector<uint8_t>(4, 0x99));
        EXPECT_EQ(bytes(base, 64), series(0x80, 64));  // other areas untouched
        EXPECT_EQ(bytes(base + 0x100, 64), series(0x80 + 4 * 8, 64));
    }
}

TEST_F(RecordSwap, AfterAPasswordLoadsWithoutSaving) {
    fill(0);
    cpu.ram[game::GameState] = 1;
    swap();
    EXPECT_EQ(bytes(kSlotBase[0] + 0x40, 64), series(0x88, 64));  // the left area's record kept
    EXPECT_EQ(bytes(game::CollectedList, 64), series(0x98, 64));
    EXPECT_EQ(bytes(game::RecordSlotProgress, 12), series(0x50, 12));
    EXPECT_EQ(bytes(game::ProgressRecord, 12), series(0x50, 12));
}

TEST_F(RecordSwap, FlagBit7ClearsTheSlotFirst) {
    fill(0);
    cart(game::RecordSlotFlags) = 0x81;
    cpu.ram[game::GameState] = 1;
    swap();
    EXPECT_EQ(cart(game::RecordSlotFlags), 0x01);
    EXPECT_EQ(bytes(kSlotBase[0], 0x140), std::vector<uint8_t>(0x140, 0));
    EXPECT_EQ(bytes(game::CollectedList, 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(bytes(game::ProgressRecord, 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(bytes(game::RecordSlotProgress + 12, 4), (std::vector<uint8_t>{0x99, 0x99, 0x01, 0x99}));

    // With bit 7 clear the next swap clears nothing.
    fill(0);
    cart(game::RecordSlotFlags) = 0x01;
    cpu.ram[game::GameState] = 1;
    swap();
    EXPECT_EQ(bytes(game::CollectedList, 64), series(0x98, 64));
    EXPECT_EQ(cart(game::RecordSlotFlags), 0x01);
}

TEST_F(AreaBanks, ScreenClearFillsOneNameTableAndHidesSprites) {
    for (int k = 0; k < 256; ++k) cpu.ram[game::OamBuffer + k] = static_cast<uint8_t>(k);
    cpu.ram[game::TitleMode] = 0;
    cpu.ram[0x01] = 2;
    cpu.a = 0x24;
    testsupport::bus_record_start();
    ASSERT_FALSE(call(func_CB21));
    const std::vector<testsupport::BusAccess> log = testsupport::bus_record_stop();
    std::vector<uint8_t> address, data;
    for (const auto& a : log) {
        if (a.kind == 'W' && a.addr == 0x2006) address.push_back(a.value);
        if (a.kind == 'W' && a.addr == 0x2007) data.push_back(a.value);
    }
    EXPECT_EQ(address, (std::vector<uint8_t>{0x24, 0x00}));
    EXPECT_EQ(data, std::vector<uint8_t>(1024, 0x24));
    EXPECT_EQ(cpu.ram[0x00], 0);  // the sprite fill's pointer
    for (int k = 0; k < 256; ++k) ASSERT_EQ(cpu.ram[game::OamBuffer + k], 0xF0) << k;
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST(AreaBankRows, EveryListedEntryHasExactlyOneRow) {
    testsupport::reset_runtime();
#define ROW(HHHH) {0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}
    const std::vector<statestest::ExpectedRow> expected = {
        ROW(CA18), ROW(CA20), ROW(CA2B), ROW(CA2D), ROW(CA49), ROW(CA4C), ROW(CA59), ROW(CA66),
        ROW(CA69), ROW(CA6E), ROW(CA70), ROW(CA88), ROW(CA90), ROW(CA96), ROW(CAA1), ROW(CAAB),
        ROW(CAB1), ROW(CAC5), ROW(CAC6), ROW(CAC7), ROW(CACA), ROW(CACB), ROW(CACF), ROW(CAE0),
        ROW(CAE2), ROW(CAE3), ROW(CAF5), ROW(CAF7), ROW(CAFA), ROW(CAFC), ROW(CB17), ROW(CB21),
    };
#undef ROW
    EXPECT_EQ(statestest::check_rows(expected), "");
    EXPECT_EQ(game_states_area_banks_dispatch.count, expected.size());
    // Nothing starts the record swap or its shared tail.
    EXPECT_EQ(dispatch_lookup(0xCA35, 0), nullptr);
    EXPECT_EQ(dispatch_lookup(0xCA82, 0), nullptr);
}

}  // namespace
