// Shared set-up of the special-object tests: a synthetic image with the
// area bank mapped, the program's dispatch rows plus the area routine at
// $80B0, RAM helpers, and a counter of stack-check records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/standins.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace special {

constexpr int AREA_BANK = 3;

inline uint8_t ram(uint16_t a) { return bus_read(a); }
inline void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
inline uint16_t rec(int x, int off) { return static_cast<uint16_t>(game::EnemyTable + x + off); }
inline uint16_t ext(int x, int off) { return static_cast<uint16_t>(game::EnemyExtTable + x + off); }

// The area routine at $80B0: Y = kind, A = the kind's motion byte << 1.
inline void area_80B0() {
    ROUTINE();
    ldy_absx(game::EnemyExtTable + 0x0E);
    lda_absy(game::KindMotionTable);
    asl_a();
    return rts();
}

inline int count_calls(const std::string& name) {
    int n = 0;
    for (const std::string& c : standin_calls()) n += c == name;
    return n;
}

class Fixture : public ::testing::Test {
protected:
    void TearDown() override {
        standin_action = nullptr;
        testsupport::reset_runtime();
    }

    // Loads the image with the fixed-bank and area-bank bytes the test put,
    // clears EnemyExtTable and the calls of stand-ins; S = $FD.
    void start(const testsupport::InesBuilder& image) {
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        testsupport::use_dispatch_entries(
            testsupport::program_rows_with({{0x80B0, AREA_BANK, area_80B0, "area_80B0"}}));
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        standin_calls().clear();
        cpu.s = 0xFD;
    }

    // A JSR from $D000; true when the callee left S changed.
    static bool call(RoutineFn routine) {
        const bool failed = jsr(0xD000, routine);
        EXPECT_EQ(name_stack.depth, 0);
        return failed;
    }
    // A call that must come back with S balanced.
    static void run(RoutineFn routine) {
        EXPECT_FALSE(call(routine));
        EXPECT_EQ(cpu.s, 0xFD);
    }

    static int bail_records() {
        bail_log_flush();
        const std::string text = testsupport::read_file("bail_trace.log");
        int lines = 0;
        for (char c : text) lines += c == '\n';
        return lines > 0 ? lines - 1 : 0;  // less the header
    }

    testsupport::TempDir dir;
};

}  // namespace special
