// Time to render one full frame: background on every line plus 64 sprites,
// and the window palette conversion of one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/output.h"
#include "runtime/mapper.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

// A busy scene: random tiles, attributes and patterns in both tables,
// 64 sprites of all palettes, flips and priorities spread over the screen,
// sprite 0 over opaque background.
void build_scene(bool tall_sprites) {
    testsupport::reset_runtime();
    mapper_state.mirroring = 2;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (uint8_t& b : ppu_mem.pattern) b = next();
    for (int i = 0; i < 0x800; ++i) ppu_mem.name_tables[i] = next();
    for (int i = 0; i < 32; ++i) ppu_mem.palette[i] = static_cast<uint8_t>(next() & 0x3F);
    for (int n = 0; n < 64; ++n) {
        ppu_mem.oam[4 * n] = static_cast<uint8_t>((n * 29) % 224);
        ppu_mem.oam[4 * n + 1] = next();
        ppu_mem.oam[4 * n + 2] = static_cast<uint8_t>(next() & 0xE3);
        ppu_mem.oam[4 * n + 3] = static_cast<uint8_t>((n * 53) % 248);
    }
    ppu_regs.mask = 0x1E;
    ppu_regs.ctrl = tall_sprites ? 0x30 : 0x10;
    ppu_regs.scroll_x = 37;
    ppu_regs.scroll_y = 11;
    ppu_regs.split_seen = 1;  // sprite-0 split active as well
    ppu_regs.split_scroll_x = 0;
    ppu_regs.split_scroll_y = 0;
}

void BM_RenderFrame(benchmark::State& state) {
    build_scene(state.range(0) != 0);
    std::vector<uint32_t> framebuffer(512 * 240);
    for (auto _ : state) {
        ppu_regs.split_seen = 1;
        ppu_render_frame(framebuffer.data());
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
TOVRIK_BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgName("tall")->Unit(benchmark::kMicrosecond);

// The same frame with a background and a sprite colour changed before each
// frame (a palette fade or colour cycling every frame).
void BM_RenderFrameNewColours(benchmark::State& state) {
    build_scene(false);
    std::vector<uint32_t> framebuffer(512 * 240);
    for (auto _ : state) {
        ppu_mem.palette[1] ^= 1;
        ppu_mem.palette[17] ^= 1;
        ppu_regs.split_seen = 1;
        ppu_render_frame(framebuffer.data());
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
TOVRIK_BENCHMARK(BM_RenderFrameNewColours)->Unit(benchmark::kMicrosecond);

void BM_Sprite0HitLine(benchmark::State& state) {
    build_scene(false);
    for (auto _ : state) benchmark::DoNotOptimize(ppu_sprite0_hit_line());
}
TOVRIK_BENCHMARK(BM_Sprite0HitLine);

void BM_PaletteConvertFrame(benchmark::State& state) {
    build_scene(false);
    std::vector<uint32_t> framebuffer(512 * 240);
    std::vector<uint32_t> converted(512 * 240);
    ppu_render_frame(framebuffer.data());
    palette_build(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        palette_convert_frame(framebuffer.data(), converted.data(), 256, 240);
        benchmark::DoNotOptimize(converted.data());
        benchmark::ClobberMemory();
    }
    palette_build(0);
}
TOVRIK_BENCHMARK(BM_PaletteConvertFrame)->Arg(0)->Arg(2)->ArgName("kind")->Unit(benchmark::kMicrosecond);

}  // namespace

