// The update of enemy slots $50-$00 with six waiting enemies off screen:
// each costs the on-screen test and one stack-check record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/output.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

void BM_EnemySlotsSixOffScreen(benchmark::State& state) {
    testsupport::TempDir dir;  // the stack-check records go to a file there
    testsupport::load_image(testsupport::InesBuilder{});
    std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
    for (uint8_t x = 0; x <= 0x50; x += 0x10) {
        bus_write(static_cast<uint16_t>(game::EnemyExtTable + x), 1);  // waiting
        bus_write(static_cast<uint16_t>(game::EnemyTable + x + 5), 0);  // not on screen at the last drawing
        bus_write(static_cast<uint16_t>(game::EnemyExtTable + x + 7), 1);  // on the other screen: off screen
    }
    cpu.s = 0xFD;
    ppu_regs.ctrl = 0x00;
    for (auto _ : state) {
        work_bound_mark();
        func_F345();
        cpu.s = 0xFD;
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_EnemySlotsSixOffScreen);

}  // namespace
