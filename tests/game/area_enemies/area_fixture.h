// Shared pieces of the area enemy framework tests: an image whose area
// tables sit in one chosen bank only, that bank mapped, an enemy slot's
// fields, the five banks' copies of a routine, and the stand-ins of the
// fixed-bank routines given the effects these routines rely on (background
// tests answering from a queue of verdicts, the flags OR, the kind property
// read).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/area_enemies/routines.h"
#include "game/ram.h"
#include "game/standins.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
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

enum Field { ROW = 0, COLUMN = 1, SPEED_ROW = 2, SPEED_COLUMN = 3, FLAGS = 5, FRAC_ROW = 6, FRAC_COLUMN = 7,
             PATTERN = 8, TIMER = 9 };
enum ExtField { STATUS = 0, HALF_HEIGHT = 1, HALF_WIDTH = 2, NAME_TABLE = 7, FRAC_SUM_ROW = 8, FRAC_SUM_COLUMN = 9,
                ACCEL_ROW = 0xA, ACCEL_COLUMN = 0xB, STEP_COUNT = 0xD, KIND = 0xE, STICK_SIDE = 0xF };

// Calls made to the stand-ins since start(), in order.
inline std::vector<std::string> calls;
// Verdicts (carry) of the background tests, taken in order; when empty they
// answer `default_verdict`.
inline std::deque<int> verdicts;
inline int default_verdict = 1;
// Runs when a stand-in of that name is called (after the effects below).
inline std::string hook_name;
inline void (*hook)() = nullptr;

inline bool is_background_test(const std::string& n) {
    return n == "func_E770" || n == "func_E77B" || n == "func_E8F1" || n == "func_E8FC";
}

inline void standin_effects(const char* name) {
    const std::string n = name;
    calls.push_back(n);
    if (is_background_test(n)) {
        cpu.c = static_cast<uint8_t>(verdicts.empty() ? default_verdict : verdicts.front());
        if (!verdicts.empty()) verdicts.pop_front();
        cpu.x = 0x77;  // the real tests use X; callers reload it
    } else if (n == "func_F744") {  // flags |= A
        const uint16_t at = static_cast<uint16_t>(0x0405 + cpu.x);
        cpu.ram[at] = static_cast<uint8_t>(cpu.ram[at] | cpu.a);
        cpu.a = cpu.ram[at];
        cpu.n = cpu.a >> 7;
        cpu.z = cpu.a == 0;
    } else if (n == "func_F74B") {  // Y = kind, A = KindPropertyTable[kind]
        cpu.y = cart_ram.data[0x6B02 - 0x6000 + cpu.x];
        cpu.a = bus_read(static_cast<uint16_t>(game::KindPropertyTable + cpu.y));
        cpu.n = cpu.a >> 7;
        cpu.z = cpu.a == 0;
    }
    if (hook && n == hook_name) hook();
}

// An image of 8 PRG banks; tables are put into the bank under test only.
inline testsupport::InesBuilder image() {
    testsupport::InesBuilder img;
    img.prg_banks = 8;
    img.put(7, 0xFFF0, {0});
    return img;
}

// Loads the image with `bank` mapped at $8000 and the test slot in
// ObjectSlot; S = $FF, empty name stack, the stand-in effects installed.
inline void start(const testsupport::InesBuilder& img, int bank) {
    testsupport::load_image(img);
    mapper_set_current_bank(bank);
    cpu.s = 0xFF;
    name_stack.depth = 0;
    cpu.ram[game::ObjectSlot] = SLOT;
    calls.clear();
    verdicts.clear();
    default_verdict = 1;
    hook = nullptr;
    hook_name.clear();
    standin_action = standin_effects;
}

// Calls a routine as a JSR at SITE; true when S came back changed.
inline bool call(RoutineFn fn) { return jsr(SITE, fn); }

// Clears the stand-in effects after each test.
struct AreaTest : testing::Test {
    void TearDown() override {
        standin_action = nullptr;
        standin_drawing_doubles = false;
    }
};

inline int count_calls(const std::string& name) {
    int k = 0;
    for (const std::string& c : calls) k += c == name;
    return k;
}

}  // namespace areatest
