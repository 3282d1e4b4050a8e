// Shared set-up of the special-object tests: a synthetic image with the
// area bank (and its own kind routines) mapped, RAM helpers, and a counter
// of stack-check records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/follow.h"
#include "tests/support/support.h"

namespace special {

constexpr int AREA_BANK = 3;

inline uint8_t ram(uint16_t a) { return bus_read(a); }
inline void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
inline uint16_t rec(int x, int off) { return static_cast<uint16_t>(game::EnemyTable + x + off); }
inline uint16_t ext(int x, int off) { return static_cast<uint16_t>(game::EnemyExtTable + x + off); }

// Puts into the area bank a frame of the page-3 object table (its pointer in
// ObjectFramePointers $860B) with the given half sizes and no pieces, at
// `at`; its placement pointer is the frame's own bytes.
inline void put_object_frame(testsupport::InesBuilder& image, uint8_t frame, uint16_t at, uint8_t half_height,
                             uint8_t half_width) {
    image.put(AREA_BANK, static_cast<uint16_t>(0x860B + 2 * frame),
              {static_cast<uint8_t>(at & 0xFF), static_cast<uint8_t>(at >> 8)});
    image.put(AREA_BANK, 0x86DF, {static_cast<uint8_t>(at & 0xFF), static_cast<uint8_t>(at >> 8)});
    image.put(AREA_BANK, at, {0x00, half_height, half_width, 0xFF});
}

class Fixture : public ::testing::Test {
protected:
    void TearDown() override {
        follow::stop();
        testsupport::reset_runtime();
    }

    // Loads the image with the fixed-bank and area-bank bytes the test put,
    // clears EnemyExtTable; S = $FD. A, X and Y hold values that no routine
    // reads as an index or a result of its own, so that a register a routine
    // should have set (or read) shows.
    void start(const testsupport::InesBuilder& image) {
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        cpu.s = 0xFD;
        cpu.a = 0xA7;
        cpu.x = 0x6D;
        cpu.y = 0x3B;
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
