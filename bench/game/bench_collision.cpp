// The collision pass with nothing active and with every slot active but no
// two things overlapping (53 overlap tests), and one coordinate step.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/output.h"
#include "game/collision/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

void prepare() {
    testsupport::load_image(testsupport::InesBuilder{});
    // The table lies in cartridge RAM, mapped from $6000, so its address less $6000 is the index.
    // The clear leaves status 0 in every enemy slot.
    std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
    cpu.s = 0xFD;
    ppu_regs.ctrl = 0x00;  // NMI off: no frame runs inside the charges
}

// The slot is a record's byte offset in the table, a multiple of 16. Both half sizes are 4.
void place_object(uint8_t slot, uint8_t status, uint8_t row, uint8_t column) {
    const uint16_t r = game::ObjectTable + slot;
    bus_write(r + 0, status);
    bus_write(r + 1, 4);
    bus_write(r + 2, 4);
    bus_write(r + 0x0D, row);
    bus_write(r + 0x0E, column);
}

// An enemy's record is split over two tables that share the slot offset: position in one, status
// and half sizes in the other.
void place_enemy(uint8_t slot, uint8_t row, uint8_t column) {
    bus_write(game::EnemyTable + slot, row);
    bus_write(game::EnemyTable + slot + 1, column);
    bus_write(game::EnemyExtTable + slot, 2);
    bus_write(game::EnemyExtTable + slot + 1, 4);
    bus_write(game::EnemyExtTable + slot + 2, 4);
}

// The caller sets up the scene first. The routine is called directly, with no jsr() to push a
// return address, so S is put back for each pass to start from the same stack.
void run_pass(benchmark::State& state) {
    for (auto _ : state) {
        work_bound_mark();
        func_F034();
        cpu.s = 0xFD;
    }
    testsupport::reset_runtime();
}

void BM_CollisionPassEmpty(benchmark::State& state) {
    prepare();
    run_pass(state);
}
TOVRIK_BENCHMARK(BM_CollisionPassEmpty);

void BM_CollisionPassFullNoOverlap(benchmark::State& state) {
    prepare();
    place_object(0x00, 1, 200, 128);  // the player
    // Each group gets a column of its own (20, 60, 100, 140, then 180-220) and its members stand
    // 20 apart. Boxes of half size 4 span only 8, so none meet; the player's row 200 is 80 below
    // the last enemy row, 120.
    for (uint8_t k = 0; k < 4; ++k) {
        bus_write(game::ZpObjectTable + 8 * k, 1);
        bus_write(game::ZpObjectTable + 8 * k + 1, static_cast<uint8_t>(20 + 20 * k));
        bus_write(game::ZpObjectTable + 8 * k + 2, 20);
        place_object(static_cast<uint8_t>(0x80 + 0x10 * k), 2, static_cast<uint8_t>(20 + 20 * k), 60);
    }
    for (uint8_t k = 0; k < 6; ++k) {
        place_enemy(static_cast<uint8_t>(0x10 * k), static_cast<uint8_t>(20 + 20 * k), 100);
        place_enemy(static_cast<uint8_t>(0x60 + 0x10 * k), static_cast<uint8_t>(20 + 20 * k), 140);
    }
    for (uint8_t k = 0; k < 3; ++k) place_object(static_cast<uint8_t>(0xD0 + 0x10 * k), 7, 20, static_cast<uint8_t>(180 + 20 * k));
    run_pass(state);
}
TOVRIK_BENCHMARK(BM_CollisionPassFullNoOverlap);

void BM_CoordinateStep(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        // The inputs are written afresh in each iteration, so every call starts from the same
        // point and deltas.
        work_bound_mark();
        cpu.ram[game::PointRow] = 100;
        cpu.ram[game::PointColumn] = 100;
        cpu.ram[game::DeltaRow] = 0x03;
        cpu.ram[game::DeltaColumn] = 0xFD;
        func_FD8F();
        cpu.s = 0xFD;
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_CoordinateStep);

}  // namespace
