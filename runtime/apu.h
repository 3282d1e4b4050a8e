// Audio processor: five channels mixed to 44100 Hz mono signed 16-bit.
//
// Channel timers do not follow the CPU's cycles: every output sample advances
// every channel by CPU_CYCLES_PER_SAMPLE cycles, and the frame sequencer's
// quarter- and half-frame clocks sit at fixed sample positions inside each
// block that apu_generate makes.
#pragma once

#include <cstdint>

struct PulseChannel {
    uint8_t duty;      // 0-3
    uint8_t halt;      // length-counter halt and envelope loop
    uint8_t constant;  // constant-volume flag
    uint8_t volume;    // constant volume and envelope period, 0-15
    uint8_t sweep_enable;
    uint8_t sweep_period;  // 0-7
    uint8_t sweep_negate;
    uint8_t sweep_shift;  // 0-7
    uint8_t sweep_reload;
    uint8_t sweep_divider;
    uint16_t timer;  // 11 bits
    float phase;     // CPU cycles received but not yet spent on timer steps
    uint8_t duty_step;  // 0-7
    uint8_t env_divider;
    uint8_t env_decay;  // 0-15
    uint8_t env_start;
    uint8_t length;
    uint8_t enabled;
    int32_t negate_mode;  // 1: one's complement (pulse 1), 2: two's complement (pulse 2)
};

struct TriangleChannel {
    uint8_t control;  // length-counter halt and linear-counter control
    uint8_t linear_reload;  // 0-127
    uint8_t linear_counter;
    uint8_t linear_reload_flag;
    uint16_t timer;  // 11 bits
    float phase;
    uint8_t step;  // 0-31
    uint8_t length;
    uint8_t enabled;
};

struct NoiseChannel {
    uint8_t halt;
    uint8_t constant;
    uint8_t volume;
    uint8_t mode;          // 0/1
    uint8_t period_index;  // 0-15
    float phase;
    uint16_t lfsr;  // 15 bits
    uint8_t env_divider;
    uint8_t env_decay;
    uint8_t env_start;
    uint8_t length;
    uint8_t enabled;
};

struct DmcChannel {
    uint8_t loop;
    uint8_t irq_enable;  // stored only; no IRQ is raised
    uint8_t rate_index;  // 0-15
    uint16_t sample_address;
    uint16_t sample_length;
    uint16_t current_address;
    uint16_t bytes_left;
    uint8_t sample_buffer;
    uint8_t buffer_empty;
    uint8_t shift;
    uint8_t bits_left;
    uint8_t silence;
    uint8_t output;  // 0-127
    float phase;
    uint8_t enabled;  // stored only
};

struct ApuState {
    PulseChannel pulse1;
    PulseChannel pulse2;
    TriangleChannel triangle;
    NoiseChannel noise;
    DmcChannel dmc;
};

// The five levels of one sample, as the mixer saw them.
struct ChannelLevels {
    uint8_t pulse1;    // 0-15
    uint8_t pulse2;    // 0-15
    uint8_t triangle;  // 0-15
    uint8_t noise;     // 0-15
    uint8_t dmc;       // 0-127
};

extern ApuState apu;

constexpr int APU_SAMPLE_RATE = 44100;
constexpr int APU_SAMPLES_PER_FRAME = 735;
// The single-precision value nearest 1789773 / 44100.
constexpr float CPU_CYCLES_PER_SAMPLE = 40.584423f;

// Length-counter loads, indexed by bits 3-7 of $4003/$4007/$400B/$400F.
inline constexpr uint8_t APU_LENGTH_TABLE[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

inline constexpr uint8_t APU_TRIANGLE_SEQUENCE[32] = {
    15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
};

// Noise timer periods in CPU cycles.
inline constexpr uint16_t APU_NOISE_PERIODS[16] = {
    4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068,
};

// Sample-channel output-step periods in CPU cycles.
inline constexpr uint16_t APU_DMC_RATES[16] = {
    428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54,
};

inline constexpr uint8_t APU_DUTY_TABLE[4][8] = {
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 0, 0},
    {1, 0, 0, 1, 1, 1, 1, 1},
};

// Power-on state of every channel; also starts the shadow renderer.
void apu_reset();
// $4000-$4017 writes; any other address changes nothing.
void apu_write_register(uint16_t addr, uint8_t value);
// The $4015 byte: bits 0-3 length counters non-zero, bit 4 sample bytes left.
uint8_t apu_read_status();
// Fills count samples. Allocates nothing.
void apu_generate(int16_t* out, int count);
// Mixes the channels' current levels into one sample; stores the levels
// into *levels when given.
int16_t apu_mix_sample(ChannelLevels* levels = nullptr);
// Frame-sequencer clocks: envelopes and linear counter; length counters and
// sweeps.
void apu_clock_quarter();
void apu_clock_half();
