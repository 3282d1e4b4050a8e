// Shared set-up of the bank-switching, mode-switch and screen set-up tests:
// a synthetic MMC1 image, a recorder of bus accesses outside work RAM with
// the routine name and mapped bank of each access, recording routines that
// answer chosen addresses through the dispatcher, and a call made as a JSR
// from a test call site.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace coretest {

// The JSR address of every call the tests make.
constexpr uint16_t TEST_CALL_SITE = 0xF000;

struct Access {
    char kind;
    uint16_t addr;
    uint8_t value;
    std::string routine;  // name on top of the name stack at the access
    int bank;             // PRG bank mapped at $8000 at the access
};

inline std::vector<Access>& accesses() {
    static std::vector<Access> list;
    return list;
}

inline void observe(char kind, uint16_t addr, uint8_t value) {
    accesses().push_back({kind, addr, value, name_stack.depth ? name_stack.current : "", mapper_current_bank()});
}

inline void record_start() {
    accesses().clear();
    bus_observer = observe;
}

inline std::vector<Access> record_stop() {
    bus_observer = nullptr;
    return std::move(accesses());
}

// Writes of one kind to one address range, in order.
inline std::vector<uint8_t> writes_to(const std::vector<Access>& list, uint16_t lo, uint16_t hi) {
    std::vector<uint8_t> out;
    for (const Access& a : list)
        if (a.kind == 'W' && a.addr >= lo && a.addr <= hi) out.push_back(a.value);
    return out;
}

inline size_t count_writes(const std::vector<Access>& list, uint16_t addr) {
    size_t n = 0;
    for (const Access& a : list) n += a.kind == 'W' && a.addr == addr;
    return n;
}

// A routine reached through the dispatcher: what it found when it ran.
struct Visit {
    uint16_t addr;
    int bank;
    uint8_t a, x, y, s;
};

inline std::vector<Visit>& visits() {
    static std::vector<Visit> list;
    return list;
}

// Stands at ADDR for a routine of another part of the game: records the
// visit and returns by RTS.
template <uint16_t ADDR>
void visit_probe() {
    name_push("visit_probe");
    visits().push_back({ADDR, mapper_current_bank(), cpu.a, cpu.x, cpu.y, cpu.s});
    rts();
    name_pop();
}

// The program's dispatch lists plus the given rows (for addresses the game
// does not list). reset_runtime() goes back to the program's lists.
inline void add_dispatch_rows(const std::vector<DispatchEntry>& rows) {
    ASSERT_EQ(testsupport::use_dispatch_entries(testsupport::program_rows_with(rows)), 0);
}

class CoreRoutineTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;  // bail_trace.log is written here
    testsupport::InesBuilder image;

    static constexpr int FIXED = 7;

    CoreRoutineTest() { image.put(FIXED, 0xC000, {0x00}); }

    ~CoreRoutineTest() override {
        bus_observer = nullptr;
        testsupport::reset_runtime();
    }

    // Loads the image with the MMC1 in its power-on state (bank 0 at $8000).
    void load() {
        testsupport::load_image(image);
        visits().clear();
        smoke_state.frames = INT_MAX;  // a frame callback never touches SDL or ends the run
    }

    // From here on the frame callback counts as running, so every vertical
    // blank is absorbed by the runtime and only sets NmiDoneFlag: the screen
    // routines' waits for the next NMI end without the NMI routine.
    void absorb_vertical_blanks() { frame_timing.vblank_depth = 1; }

    // JSR from the test call site; true when the callee left S changed.
    bool call(RoutineFn fn) { return jsr(TEST_CALL_SITE, fn); }

    bool bail_log_written() const { return std::filesystem::exists(dir.file("bail_trace.log")); }

    // The routine returned as the 6502 would: S as before the call, no
    // name left on the name stack, no stack-check record, no dispatch miss.
    void expect_clean_return(uint8_t s_before) {
        EXPECT_EQ(cpu.s, s_before);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_FALSE(bail_log_written());
        EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
    }

    static uint8_t ram(uint16_t addr) { return cpu.ram[addr & 0x7FF]; }
    static void set_ram(uint16_t addr, uint8_t value) { cpu.ram[addr & 0x7FF] = value; }
    static uint8_t cart(uint16_t addr) { return cart_ram.data[addr - 0x6000]; }
};

}  // namespace coretest
