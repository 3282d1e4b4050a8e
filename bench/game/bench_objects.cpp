// Per-frame cost of the drawing chain: 16 page-3 objects drawn through the
// page-3 drawer, each a frame of four tiles on screen.
#include <benchmark/benchmark.h>

#include "bench/output.h"
#include "game/objects/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

void prepare() {
    testsupport::InesBuilder b;
    b.put(1, 0x860B + 2 * 5, {0x00, 0x90});
    b.put(1, 0x86DF + 2 * 2, {0x00, 0x94});
    b.put(1, 0x9000, {0x02, 0x10, 0x08, 0x10, 0x11, 0x12, 0x13, 0xFF});
    b.put(1, 0x9400, {0xF8, 0xF8, 0xF8, 0x00, 0x00, 0xF8, 0x00, 0x00});
    testsupport::load_image(b);
    mapper_set_current_bank(1);
    ppu_regs.ctrl = 0x00;  // NMI off: vertical blanks are raised, no frame runs
    cpu.s = 0xFD;
    for (int slot = 0; slot < 16; ++slot) {
        const uint16_t rec = static_cast<uint16_t>(0x0300 + 16 * slot);
        cpu.ram[rec + 0x3] = 5;
        cpu.ram[rec + 0xC] = 0;
        cpu.ram[rec + 0xD] = static_cast<uint8_t>(0x30 + 8 * slot);
        cpu.ram[rec + 0xE] = static_cast<uint8_t>(0x20 + 8 * slot);
    }
}

void BM_SixteenFourTileDraws(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        work_bound_mark();
        cpu.ram[game::OamIndex] = 0;
        for (int slot = 0; slot < 16; ++slot) {
            cpu.ram[game::ObjectSlot] = static_cast<uint8_t>(16 * slot);
            if (jsr(0xF000, func_DE4A)) state.SkipWithError("draw failed");
        }
        if (cpu.ram[game::OamIndex] != 0) state.SkipWithError("not 64 sprites");
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_SixteenFourTileDraws);

}  // namespace
