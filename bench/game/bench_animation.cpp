// Per-call cost of the background tests and the status display: a row test
// walking three passable tiles (the area's tile hook a lone RTS) and the
// status display with four energy tanks.
#include <benchmark/benchmark.h>

#include "bench/output.h"
#include "game/animation/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

void tile_hook() {
    ROUTINE();
    return rts();
}

void prepare() {
    testsupport::load_image(testsupport::InesBuilder{});
    testsupport::use_dispatch_entries(testsupport::program_rows_with({{0x95C0, 1, tile_hook, "tile_hook"}}));
    mapper_set_current_bank(1);
    ppu_regs.ctrl = 0x00;  // NMI off: vertical blanks are raised, no frame runs
    cpu.s = 0xFD;
}

// Object at row 100, column 100, half sizes 4 and 6: the row below is three
// tiles, all passable.
void BM_RowTestThreeTiles(benchmark::State& state) {
    prepare();
    for (int k = 0; k < 0x800; ++k) cart_ram.data[k] = 0xA5;
    cpu.ram[game::ObjectSlot] = 0x40;
    cpu.ram[0x0341] = 4;
    cpu.ram[0x0342] = 6;
    cpu.ram[0x034C] = 0;
    cpu.ram[0x034D] = 100;
    cpu.ram[0x034E] = 100;
    for (auto _ : state) {
        work_bound_mark();
        if (jsr(0xF000, func_E7AD) || !cpu.c) state.SkipWithError("walk failed");
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_RowTestThreeTiles);

void BM_StatusDisplayFourTanks(benchmark::State& state) {
    prepare();
    cpu.ram[game::PlayerEnergy] = 0x93;
    cpu.ram[game::PlayerEnergy + 1] = 0x25;
    cpu.ram[game::CountdownTimer + 1] = 0xFF;
    cart_ram.data[game::MissileCapacity - 0x6000] = 10;
    cart_ram.data[game::MissileCount - 0x6000] = 42;
    cart_ram.data[game::EnergyTanks - 0x6000] = 4;
    for (auto _ : state) {
        work_bound_mark();
        cpu.ram[game::OamIndex] = 0x40;
        if (jsr(0xF000, func_E0C1)) state.SkipWithError("display failed");
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_StatusDisplayFourTanks);

}  // namespace
