// Shared pieces of the object-routine tests: a machine with area bank 1
// mapped, helpers for RAM and cartridge RAM, a call from a test site, and the
// failed stack checks counted from the bail log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/objects/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace objtest {

constexpr uint16_t SITE = 0xF000;
constexpr int AREA_BANK = 1;

inline uint8_t& mem(uint16_t addr) {
    return addr >= 0x6000 ? cart_ram.data[addr - 0x6000] : cpu.ram[addr & 0x7FF];
}
inline bool call(RoutineFn routine) { return jsr(SITE, routine); }

// Loads the image, maps the area bank, clears both RAMs, S = $FD.
inline void boot(const testsupport::InesBuilder& img) {
    testsupport::load_image(img);
    mapper_set_current_bank(AREA_BANK);
    std::fill(std::begin(cpu.ram), std::end(cpu.ram), 0);
    std::fill(std::begin(cart_ram.data), std::end(cart_ram.data), 0);
    cpu.s = 0xFD;
    name_stack.depth = 0;
    // Registers a routine does not set hold values no routine here takes as
    // its index, so that a read through the wrong register or mode shows.
    cpu.a = 0xA5, cpu.x = 0x0B, cpu.y = 0x0D;
}

// Failed stack checks recorded at a JSR site since the last diag reset.
inline int bails_at(uint16_t site) {
    bail_log_flush();
    const std::string text = testsupport::read_file("bail_trace.log");
    char key[8];
    std::snprintf(key, sizeof key, ",$%04X,", site);
    int n = 0;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
    return n;
}

class ObjectsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void TearDown() override {
        testsupport::reset_runtime();
    }
};

}  // namespace objtest
