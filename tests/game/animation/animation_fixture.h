// Shared pieces of the animation and background-collision tests: a machine
// with the status-sprite template in the fixed bank, a room of passable
// tiles, bank 1 mapped, and the area hooks $95C0/$95BD answered by test
// routines of banks 1 and 3 that record their calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace animtest {

constexpr uint16_t CALL_SITE = 0xF000;
constexpr int AREA_BANK = 1;
constexpr int BLOCK_HOOK_BANK = 3;  // its $95BD drops its return address
constexpr uint8_t FREE_TILE = 0xA5;

inline bool call(RoutineFn routine) { return jsr(CALL_SITE, routine); }
inline bool call_dispatch(uint16_t addr) { return jsr_dispatch(CALL_SITE, addr); }

// A byte of work RAM or cartridge RAM.
inline uint8_t& mem(uint16_t addr) { return addr >= 0x6000 ? cart_ram.data[addr - 0x6000] : cpu.ram[addr & 0x7FF]; }

// The status-sprite template: byte k of it is 3k + 1.
inline uint8_t template_byte(int k) { return static_cast<uint8_t>(3 * k + 1); }

// One call of an area hook.
struct HookCall {
    uint16_t addr;
    uint8_t a, x, y;
    bool operator==(const HookCall&) const = default;
};
inline std::vector<HookCall> hook_calls;

// Lone RTS hooks of banks 1-5 (recording), and the bank-3 block hook that
// pulls its return address, clears C and returns to its caller's caller.
inline void tile_hook() {
    ROUTINE();
    hook_calls.push_back({0x95C0, cpu.a, cpu.x, cpu.y});
    return rts();
}
inline void block_hook() {
    ROUTINE();
    hook_calls.push_back({0x95BD, cpu.a, cpu.x, cpu.y});
    return rts();
}
inline void block_hook_pulls() {
    ROUTINE();
    hook_calls.push_back({0x95BD, cpu.a, cpu.x, cpu.y});
    pla();
    pla();
    clc();
    return rts();
}

inline testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    std::vector<uint8_t> tmpl(40);
    for (int k = 0; k < 40; ++k) tmpl[k] = template_byte(k);
    b.put(b.fixed_bank(), game::StatusSpriteTemplate, tmpl);
    return b;
}

// Loads the machine: hooks in banks 1 and 3 (the tile hook of bank 3 is a
// lone RTS too), bank 1 mapped, S = $FD, the room all FREE_TILE.
inline void load_machine(const std::vector<DispatchEntry>& extra_rows = {}) {
    testsupport::load_image(image());
    std::vector<DispatchEntry> rows = {
        {0x95C0, AREA_BANK, tile_hook, "tile_hook"},
        {0x95BD, AREA_BANK, block_hook, "block_hook"},
        {0x95C0, BLOCK_HOOK_BANK, tile_hook, "tile_hook"},
        {0x95BD, BLOCK_HOOK_BANK, block_hook_pulls, "block_hook_pulls"},
    };
    rows.insert(rows.end(), extra_rows.begin(), extra_rows.end());
    testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
    mapper_set_current_bank(AREA_BANK);
    cpu.s = 0xFD;
    for (int k = 0; k < 0x800; ++k) cart_ram.data[k] = FREE_TILE;
    hook_calls.clear();
}

// The tile of room RAM at a point (row, column, name table).
inline uint16_t tile_address(int row, int column, int name_table) {
    return static_cast<uint16_t>(0x6000 | (name_table & 1) << 10 | (row >> 3) << 5 | column >> 3);
}

// Room-RAM addresses read by the last recorded run, in order.
inline std::vector<uint16_t> room_reads(const std::vector<testsupport::BusAccess>& accesses) {
    std::vector<uint16_t> out;
    for (const auto& a : accesses)
        if (a.kind == 'R' && a.addr >= 0x6000 && a.addr < 0x6800) out.push_back(a.addr);
    return out;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { load_machine(); }
    void TearDown() override { testsupport::reset_runtime(); }
};

}  // namespace animtest
