// One idle frame of the six special-object updaters: defeat spawns, the
// slot-$F0 object (present, its four parts empty), projectiles, page-5
// blocks, respawn records and the record list, with nothing in use.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/output.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

void BM_SpecialUpdatersIdleFrame(benchmark::State& state) {
    testsupport::InesBuilder image;
    image.put(3, game::GroupSpecialAnimation, {0x30});
    testsupport::load_image(image);
    std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
    std::memset(cpu.ram + game::AuxObjectTable, 0, 0xD0);
    std::memset(cpu.ram + game::ZpProjectileTable, 0, 0x30);
    std::memset(cpu.ram + game::RespawnTable, 0xFF, 0x20);
    std::memset(cpu.ram + game::StateRecords, 0, 0x28);
    cpu.ram[game::AreaCountdown + 1] = 0xFF;
    bus_write(game::EnemyExtTable + 0xF0, 1);  // the slot-$F0 object, its parts empty
    bus_write(game::EnemyExtTable + 0xF5, 0x30);
    cpu.ram[game::EnemyFrameListPointer] = 0x80;  // its frame list at $0780: zeros
    cpu.ram[game::EnemyFrameListPointer + 1] = 0x07;
    std::memset(cpu.ram + 0x0780, 0, 0x40);
    cpu.s = 0xFD;
    ppu_regs.ctrl = 0x00;  // NMI off: no frame runs inside the charges
    const uint64_t start = frame_timing.total_cycles;
    for (auto _ : state) {
        work_bound_mark();
        func_FA9D();
        func_FC65();
        func_FBDD();
        func_FE1B();
        func_FAF2();
        func_FDE3();
        cpu.s = 0xFD;
    }
    if (state.iterations() > 0)
        state.counters["cycles"] = static_cast<double>(frame_timing.total_cycles - start) /
                                   static_cast<double>(state.iterations());
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_SpecialUpdatersIdleFrame);

}  // namespace
