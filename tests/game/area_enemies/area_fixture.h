// Shared pieces of the area enemy framework tests: an image whose area
// tables sit in one chosen bank only, that bank mapped, an enemy slot's
// fields, the five banks' copies of a routine, the background tests (the
// enemy row and column tests) answering from a queue of verdicts through the
// tile hook of the mapped bank, and the calls of the background tests and
// the followed routines recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/area_enemies/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/follow.h"
#include "tests/support/support.h"

namespace areatest {

// The JSR address of every call the tests make.
constexpr uint16_t SITE = 0xF000;
// The slot the tests move.
constexpr uint8_t SLOT = 0x20;
constexpr int BANKS[] = {1, 2, 3, 4, 5};

// The five banks' copies of one routine, indexed by bank.
struct Banked {
    RoutineFn fn[6];
    RoutineFn operator[](int bank) const { return fn[bank]; }
};
#define AREA_BANKED(HHHH) \
    areatest::Banked { {nullptr, func_##HHHH##_b1, func_##HHHH##_b2, func_##HHHH##_b3, func_##HHHH##_b4, func_##HHHH##_b5} }

// Work RAM or cartridge RAM by 6502 address.
inline uint8_t& mem(uint16_t addr) { return addr >= 0x6000 ? cart_ram.data[addr - 0x6000] : cpu.ram[addr & 0x7FF]; }
// EnemyRecord field of the test slot ($0400 + SLOT + offset).
inline uint8_t& rec(int offset) { return cpu.ram[0x400 + SLOT + offset]; }
// EnemyExtRecord field of the test slot ($6AF4 + SLOT + offset).
inline uint8_t& ext(int offset) { return cart_ram.data[0x6AF4 - 0x6000 + SLOT + offset]; }
// Their 6502 addresses.
inline uint16_t rec_addr(int offset) { return static_cast<uint16_t>(0x400 + SLOT + offset); }
inline uint16_t ext_addr(int offset) { return static_cast<uint16_t>(0x6AF4 + SLOT + offset); }

enum Field { ROW = 0, COLUMN = 1, SPEED_ROW = 2, SPEED_COLUMN = 3, FLAGS = 5, FRAC_ROW = 6, FRAC_COLUMN = 7,
             PATTERN = 8, TIMER = 9 };
enum ExtField { STATUS = 0, HALF_HEIGHT = 1, HALF_WIDTH = 2, NAME_TABLE = 7, FRAC_SUM_ROW = 8, FRAC_SUM_COLUMN = 9,
                ACCEL_ROW = 0xA, ACCEL_COLUMN = 0xB, STEP_COUNT = 0xD, KIND = 0xE, STICK_SIDE = 0xF };

// Calls of the followed routines and the background tests since start(), in order.
inline std::vector<std::string> calls;
// Verdicts (carry) of the background tests, taken in order; when empty they
// answer `default_verdict`.
inline std::deque<int> verdicts;
inline int default_verdict = 1;
// Runs when a followed routine of that name is called (after the effects below).
inline std::string hook_name;
inline void (*hook)() = nullptr;

inline bool is_background_test(const std::string& n) {
    return n == "func_E770" || n == "func_E77B" || n == "func_E8F1" || n == "func_E8FC";
}

// Notes a call of a followed routine (and runs the hook).
inline void note_call(const char* name) {
    const std::string n = name;
    calls.push_back(n);
    if (hook && n == hook_name) hook();
}

// Translated routines a test follows by name (set after start()), seen as
// tests/game/follow.h tells: each run counts as a call, `follow_action` runs
// for it with the registers of that access (by default it goes into `calls`).
inline std::vector<std::string>& followed = follow::names;
inline void (*follow_action)(const char* name) = nullptr;

inline void follow_note(const char* name) {
    if (follow_action)
        follow_action(name);
    else
        note_call(name);
}

// The tile hook $95C0 of the mapped bank, which the background tests' tile
// walk calls with each tile: it notes the background test on the name stack
// and answers its verdict by the tile it hands on: a wall (C clear, blocked)
// or a passable tile as the walk's last (C set, free).
inline void verdict_hook() {
    ROUTINE();
    for (int k = 0; k < name_stack.depth; ++k) {
        const std::string n = name_stack.names[k];
        if (!is_background_test(n)) continue;
        calls.push_back(n);
        if (hook && n == hook_name) hook();
        break;
    }
    const int free = verdicts.empty() ? default_verdict : verdicts.front();
    if (!verdicts.empty()) verdicts.pop_front();
    cpu.a = free ? 0xFF : 0x00;
    if (free) cpu.x = 0x01;
    return rts();
}

// An image of 8 PRG banks; tables are put into the bank under test only.
inline testsupport::InesBuilder image() {
    testsupport::InesBuilder img;
    img.prg_banks = 8;
    img.put(7, 0xFFF0, {0});
    return img;
}

// Puts the kind's motion and property bytes into the bank's tables; the
// other kinds' bytes differ by kind and have the opposite velocity bit (6)
// and reversal gate bit (5), so that another kind's entry shows.
inline void put_kind(testsupport::InesBuilder& img, int bank, uint8_t kind, uint8_t motion, uint8_t property) {
    std::vector<uint8_t> motions, properties;
    for (int k = 0; k < 16; ++k) {
        motions.push_back(static_cast<uint8_t>(((motion ^ 0x40) & 0x40) | k));
        properties.push_back(static_cast<uint8_t>(((property ^ 0x20) & 0x20) | k << 1));
    }
    motions[kind] = motion;
    properties[kind] = property;
    img.put(bank, game::KindMotionTable, motions);
    img.put(bank, game::KindPropertyTable, properties);
}

// Loads the image with `bank` mapped at $8000 and the test slot in
// ObjectSlot; S = $FF, empty name stack, nothing followed yet and,
// unless the banks' own tile hooks are under test, the verdict hook as $95C0.
inline void start(const testsupport::InesBuilder& img, int bank, bool verdicts_by_tile_hook = true) {
    testsupport::load_image(img);
    mapper_set_current_bank(bank);
    cpu.s = 0xFF;
    name_stack.depth = 0;
    cpu.ram[game::ObjectSlot] = SLOT;
    // X as the callers leave it (the slot); A and Y as no routine uses them,
    // so that one a routine should have set (or read) shows.
    cpu.a = 0xA7;
    cpu.x = SLOT;
    cpu.y = 0x3B;
    calls.clear();
    verdicts.clear();
    default_verdict = 1;
    hook = nullptr;
    hook_name.clear();
    follow_action = nullptr;
    follow::start({}, follow_note);
    if (!verdicts_by_tile_hook) return;
    // On whole tiles (row, column and half-sizes multiples of 8), so that
    // the background tests walk tiles and ask the hook.
    rec(ROW) = 0x80;
    rec(COLUMN) = 0x80;
    ext(HALF_HEIGHT) = 0x08;
    ext(HALF_WIDTH) = 0x08;
    ext(NAME_TABLE) = 0x00;
    std::vector<DispatchEntry> hooks;
    for (int b : BANKS) hooks.push_back({0x95C0, static_cast<int8_t>(b), verdict_hook, "verdict_hook"});
    testsupport::use_dispatch_entries(testsupport::program_rows_with(hooks));
}

// Calls a routine as a JSR at SITE; true when S came back changed.
inline bool call(RoutineFn fn) { return jsr(SITE, fn); }

// Clears the followed routines after each test.
struct AreaTest : testing::Test {
    void TearDown() override {
        follow_action = nullptr;
        follow::stop();
        testsupport::reset_runtime();
    }
};

// A call's changes less the zero-page bytes from `first` to $09: the work
// bytes of the pixel steps and the background tests' tile walk, which
// their own tests read.
inline std::map<uint16_t, uint8_t> without_scratch(std::map<uint16_t, uint8_t> changes, uint16_t first = 0x00) {
    for (uint16_t addr = first; addr <= 0x09; ++addr) changes.erase(addr);
    return changes;
}

inline int count_calls(const std::string& name) {
    int k = 0;
    for (const std::string& c : calls) k += c == name;
    return k;
}

// What a call changed, past the drawing's own bytes: its work bytes
// $00-$11, the sprite index and the sprite page, which the drawing's tests
// read. The pads, the NMI bytes and the game state from $12 on are compared.
inline std::map<uint16_t, uint8_t> changes_past_drawing(const testsupport::RamSnapshot& before) {
    std::map<uint16_t, uint8_t> changes = before.changes();
    std::erase_if(changes, [](const auto& c) {
        return c.first < 0x12 || c.first == game::OamIndex || (c.first >= 0x0200 && c.first < 0x0300);
    });
    return changes;
}

}  // namespace areatest
