// Time to generate one frame of audio (735 samples) with all five channels
// sounding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/output.h"
#include "runtime/apu.h"
#include "tests/support/support.h"

namespace {

void start_all_channels() {
    testsupport::InesBuilder image;
    std::vector<uint8_t> sample(1024);
    uint32_t x = 1;
    // The seed is fixed, so each run plays the same bytes: the first step gives x = 1103527590,
    // whose bits 16-23 are 0xC6.
    for (uint8_t& b : sample) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    image.put(image.fixed_bank(), 0xC000, sample);
    unsetenv("TOVRIK_AUDIO_SHADOW");
    testsupport::load_image(image);

    // On the console a length counter loads only while its channel is enabled, so $4015 is written
    // before the note registers. It is written again once the sample's address and length are set;
    // that length, 0x3F * 16 + 1 = 1009, fits the 1024 bytes placed at $C000.
    const uint16_t writes[][2] = {
        {0x4015, 0x1F},
        {0x4000, 0xBF}, {0x4001, 0x00}, {0x4002, 0xFD}, {0x4003, 0x08},  // pulse 1: 440 Hz, halted
        {0x4004, 0x66}, {0x4005, 0x00}, {0x4006, 0xC9}, {0x4007, 0x08},  // pulse 2: envelope loop
        {0x4008, 0xFF}, {0x400A, 0x7E}, {0x400B, 0x08},                  // triangle: 440 Hz
        {0x400C, 0x3C}, {0x400E, 0x04}, {0x400F, 0x08},                  // noise: period 64
        {0x4010, 0x4F}, {0x4011, 0x40}, {0x4012, 0x00}, {0x4013, 0x3F},  // sample: loop, 1009 bytes
        {0x4015, 0x1F},
    };
    for (const auto& w : writes) apu_write_register(w[0], static_cast<uint8_t>(w[1]));
}

void BM_ApuGenerateFrame(benchmark::State& state) {
    start_all_channels();
    int16_t out[APU_SAMPLES_PER_FRAME];
    for (auto _ : state) {
        apu_generate(out, APU_SAMPLES_PER_FRAME);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    // Bits 0-4 stand for the five channels. Checking after the timed loop adds nothing to the
    // measurement.
    if ((apu_read_status() & 0x1F) != 0x1F) state.SkipWithError("a channel fell silent");
    state.SetItemsProcessed(state.iterations() * APU_SAMPLES_PER_FRAME);
}
TOVRIK_BENCHMARK(BM_ApuGenerateFrame);

}  // namespace
