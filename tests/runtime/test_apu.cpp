// Audio processor: register effects, frame-sequencer clocks, the sample
// channel, mixing, and properties of generated sample blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/apu.h"
#include "runtime/apu_shadow.h"
#include "runtime/bus.h"
#include "runtime/crc32.h"
#include "tests/support/support.h"

// Counts operator new calls so that a test can show that generation
// allocates nothing. Weak, so that another test file's replacement wins
// without a link error; the test checks that the counter is live.
namespace {
// Shared by the replaced operators and the sanitizer hook below. Tests compare two readings of it
// and never its absolute value, because the test framework and the vectors allocate as well.
long apu_test_new_count = 0;
}

// A size of 0 becomes 1 because malloc(0) may return null, while this form of operator new has to
// return a usable pointer. Running out of memory aborts instead of throwing.
__attribute__((weak)) void* operator new(std::size_t size) {
    ++apu_test_new_count;
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
// The nothrow form may return null, so the result of malloc is passed on unchecked. It counts too,
// or an allocation made this way would escape the test.
__attribute__((weak)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++apu_test_new_count;
    return std::malloc(size ? size : 1);
}
// The operators above take their memory from malloc, so each matching delete has to hand it to
// free. Replace or remove the whole set together, or memory from one allocator reaches another.
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

// clang links AddressSanitizer's runtime into the program whole, and its
// operator new wins over the weak one above: there the allocator's own hook
// counts every allocation instead.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// Tells GenerateAllocatesNothing that it may install the allocator hook. The two conditions are
// nested because a preprocessor without __has_feature could not parse the second one, even behind
// an &&.
#define TOVRIK_COUNT_BY_ALLOCATOR_HOOK 1
namespace {
// Runs inside the allocator, so it must not allocate anything itself. It only bumps the same
// counter that the operators use.
void count_allocation(const volatile void*, size_t) { ++apu_test_new_count; }
// The hooks are installed as a pair, and frees are of no interest here.
void count_nothing(const volatile void*) {}
}  // namespace
#endif
#endif

namespace {

// The samples of one video frame. Sixty of these blocks make 44100 samples, so the value is 735.
constexpr int FRAME = APU_SAMPLES_PER_FRAME;

// Keeps "TOVRIK_AUDIO_SHADOW" out of the way of the canonical tests and puts
// back whatever the environment held.
class ApuTest : public ::testing::Test {
protected:
    // The old value is copied into a string before the variable is removed, since the pointer from
    // getenv need not stay valid afterwards. The removal comes before the runtime reset, so the
    // reset already runs in the clean environment.
    void SetUp() override {
        const char* v = std::getenv("TOVRIK_AUDIO_SHADOW");
        had_shadow_env_ = v != nullptr;
        if (v) saved_shadow_env_ = v;
        unsetenv("TOVRIK_AUDIO_SHADOW");
        testsupport::reset_runtime();
    }
    // When the variable was not set before the test there is nothing to put back, and it stays
    // unset.
    void TearDown() override {
        if (had_shadow_env_) setenv("TOVRIK_AUDIO_SHADOW", saved_shadow_env_.c_str(), 1);
    }

private:
    // Kept apart from the string because a variable set to an empty text differs from one that is
    // not set.
    bool had_shadow_env_ = false;
    std::string saved_shadow_env_;
};

// Writes straight to the audio registers without the bus; BusRoutesAudioRegisters covers the way
// through bus_write.
void w(uint16_t addr, uint8_t value) { apu_write_register(addr, value); }

// Makes one apu_generate call per frame on purpose. Each call spreads its four quarter clocks over
// its own block, so a single call for the whole length would run envelopes, sweeps and length
// counters only four times in all.
std::vector<int16_t> frames(int count) {
    std::vector<int16_t> out(static_cast<size_t>(count) * FRAME);
    for (int f = 0; f < count; ++f) apu_generate(out.data() + static_cast<size_t>(f) * FRAME, FRAME);
    return out;
}

// True for n = 0. One nonzero sample is enough to fail, so a constant level other than 0 does not
// count as silence.
bool silent(const int16_t* s, int n) {
    for (int i = 0; i < n; ++i)
        if (s[i] != 0) return false;
    return true;
}

// Hashes the samples as they lie in memory, two bytes each, so the result depends on the byte
// order of the host as well as on the sample values.
uint32_t crc_of(const std::vector<int16_t>& s) { return crc32(s.data(), s.size() * sizeof(int16_t)); }

// The sample channel needs PRG behind $8000-$FFFF.
testsupport::InesBuilder image_with_prg() {
    testsupport::InesBuilder image;
    image.prg_banks = 8;
    image.put(0, 0x8000, {0});
    return image;
}

// ---------------------------------------------------------------------------
// Tables

TEST_F(ApuTest, TablesHoldTheConsolesPublicValues) {
    // Written out a second time instead of derived, so that a slip in the runtime's tables cannot
    // also change the expected values.
    const uint8_t lengths[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                 12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
    const uint16_t noise[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
    const uint16_t rates[16] = {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54};
    for (int i = 0; i < 32; ++i) EXPECT_EQ(APU_LENGTH_TABLE[i], lengths[i]) << "length index " << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(APU_NOISE_PERIODS[i], noise[i]) << "noise index " << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(APU_DMC_RATES[i], rates[i]) << "rate index " << i;
    // The triangle runs down from 15 to 0 and then up from 0 to 15, so both 0 and 15 come twice in
    // a row. MixWeightsAndClamp relies on the first half to turn a level into a step.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(APU_TRIANGLE_SEQUENCE[i], 15 - i);
        EXPECT_EQ(APU_TRIANGLE_SEQUENCE[16 + i], i);
    }
    // An exact comparison of floats: the ratio is computed in double and rounded once. The literal
    // 40.584423 in the tests below is this rounded value, the CPU cycles per output sample.
    EXPECT_EQ(CPU_CYCLES_PER_SAMPLE, static_cast<float>(1789773.0 / 44100.0));
}

TEST_F(ApuTest, LengthLoadUsesBitsThreeToSevenOfEveryLengthRegister) {
    // The channels have to be enabled first, since a length load into a disabled channel leaves
    // its length at 0.
    w(0x4015, 0x0F);
    for (int index = 0; index < 32; ++index) {
        // The low three bits belong to the timer and are all set here, to show that they do not
        // disturb the index. Index 1 gives 0x0F and index 31 gives 0xFF.
        const uint8_t v = static_cast<uint8_t>(index << 3 | 0x07);
        w(0x4003, v);
        w(0x4007, v);
        w(0x400B, v);
        w(0x400F, v);
        EXPECT_EQ(apu.pulse1.length, APU_LENGTH_TABLE[index]);
        EXPECT_EQ(apu.pulse2.length, APU_LENGTH_TABLE[index]);
        EXPECT_EQ(apu.triangle.length, APU_LENGTH_TABLE[index]);
        EXPECT_EQ(apu.noise.length, APU_LENGTH_TABLE[index]);
    }
}

// The noise table steps the shift register: count the steps made in a block
// long enough for about 2000 of them.
TEST_F(ApuTest, NoiseStepsFollowThePeriodTable) {
    for (int index = 0; index < 16; ++index) {
        testsupport::reset_runtime();
        // The noise channel is neither enabled nor given a length. Its shift register steps all
        // the same, so the period register is the only one needed.
        w(0x400E, static_cast<uint8_t>(index));
        const int period = APU_NOISE_PERIODS[index];
        // Enough samples for 2000 steps, rounded up. For period 4 that is 8000 / 40.584423, or 198
        // samples, and the expected count below comes to 2008.
        const int n = static_cast<int>(std::ceil(2000.0 * period / 40.584423));
        std::vector<int16_t> out(static_cast<size_t>(n));
        apu_generate(out.data(), n);
        uint16_t lfsr = 1;
        int steps = 0;
        // Replays the shift register from its reset value 1 until it meets the state the channel
        // ended in. The long sequence repeats only after 32767 steps, so about 2000 steps are
        // counted without ambiguity, and the limit of 40000 ends the loop if the state is never
        // met.
        while (lfsr != apu.noise.lfsr && steps < 40000) {
            // Long mode: the exclusive or of bits 0 and 1 enters at bit 14 while the rest moves
            // down.
            lfsr = static_cast<uint16_t>((lfsr >> 1) | (((lfsr ^ (lfsr >> 1)) & 1) << 14));
            ++steps;
        }
        const double expected = std::floor(n * 40.584423 / period);
        // One step of tolerance covers the cycles left over at the end of the block and the
        // rounding of the ratio.
        EXPECT_NEAR(steps, expected, 1.0) << "period index " << index;
    }
}

// The rate table paces the sample channel: one byte per eight output steps.
TEST_F(ApuTest, SampleBytesFollowTheRateTable) {
    for (int index = 0; index < 16; ++index) {
        // The image is loaded anew for each rate. Bytes left from the previous round would keep
        // the write to $4015 from restarting the sample.
        testsupport::load_image(image_with_prg());
        w(0x4010, static_cast<uint8_t>(index));
        w(0x4012, 0x00);  // $C000
        w(0x4013, 0xFF);  // 4081 bytes
        w(0x4015, 0x10);
        const int rate = APU_DMC_RATES[index];
        // Enough samples for 8000 output steps, which use up 1000 bytes. The sample has 4081, so
        // it cannot run out before the count is taken.
        const int n = static_cast<int>(std::ceil(8000.0 * rate / 40.584423));
        std::vector<int16_t> out(static_cast<size_t>(n));
        apu_generate(out.data(), n);
        const double output_steps = std::floor(n * 40.584423 / rate);
        // The 1 is the byte fetched at once by the write to $4015; after that one byte follows for
        // every eight output steps. 8000 steps give 1 + 1000 = 1001.
        const double expected_bytes = 1 + std::ceil(output_steps / 8);
        EXPECT_NEAR(apu.dmc.current_address - 0xC000, expected_bytes, 1.0) << "rate index " << index;
        // Holds exactly, without tolerance: every fetch moves the address up by one and the
        // remaining count down by one.
        EXPECT_EQ(apu.dmc.bytes_left, 4081 - (apu.dmc.current_address - 0xC000));
    }
}

// ---------------------------------------------------------------------------
// Reset and register writes

TEST_F(ApuTest, ResetGivesThePowerOnState) {
    // Fills several channels first, so that the checks after the reset cannot pass just because
    // the fields were never touched.
    w(0x4015, 0x1F);
    w(0x4000, 0xFF);
    w(0x4003, 0xFF);
    w(0x400E, 0x8F);
    apu_reset();
    // The two pulses get different negate modes, which NegatedSweepDiffersBetweenThePulses turns
    // into different sweep results.
    EXPECT_EQ(apu.pulse1.negate_mode, 1);
    EXPECT_EQ(apu.pulse2.negate_mode, 2);
    EXPECT_EQ(apu.noise.lfsr, 1);
    EXPECT_EQ(apu.dmc.buffer_empty, 1);
    EXPECT_EQ(apu.dmc.silence, 1);
    EXPECT_EQ(apu.pulse1.length, 0);
    EXPECT_EQ(apu.pulse1.duty, 0);
    EXPECT_EQ(apu.noise.mode, 0);
    EXPECT_EQ(apu_read_status(), 0);
    int16_t s[16];
    apu_generate(s, 16);
    EXPECT_TRUE(silent(s, 16));
}

// The registers are written in sequence without a reset between them, so later checks also show
// that a write leaves other fields alone. The values are picked so that neighbouring bit fields
// differ.
TEST_F(ApuTest, RegisterWritesSetTheirFields) {
    w(0x4015, 0x0F);
    w(0x4000, 0b10'1'0'1011);  // duty 2, halt, envelope, volume 11
    EXPECT_EQ(apu.pulse1.duty, 2);
    EXPECT_EQ(apu.pulse1.halt, 1);
    EXPECT_EQ(apu.pulse1.constant, 0);
    EXPECT_EQ(apu.pulse1.volume, 11);
    w(0x4005, 0b1'101'1'011);  // enable, period 5, negate, shift 3
    EXPECT_EQ(apu.pulse2.sweep_enable, 1);
    EXPECT_EQ(apu.pulse2.sweep_period, 5);
    EXPECT_EQ(apu.pulse2.sweep_negate, 1);
    EXPECT_EQ(apu.pulse2.sweep_shift, 3);
    EXPECT_EQ(apu.pulse2.sweep_reload, 1);
    // Moved off 0 by hand, so that the check below proves that the write to $4007 restarts the
    // duty sequence.
    apu.pulse2.duty_step = 5;
    w(0x4006, 0x34);
    w(0x4007, 0x0D);  // length index 1, timer high 5
    EXPECT_EQ(apu.pulse2.timer, 0x534);
    EXPECT_EQ(apu.pulse2.length, 254);
    EXPECT_EQ(apu.pulse2.env_start, 1);
    EXPECT_EQ(apu.pulse2.duty_step, 0);
    w(0x4006, 0x12);  // the low byte keeps the high bits
    EXPECT_EQ(apu.pulse2.timer, 0x512);

    w(0x4008, 0xC5);
    EXPECT_EQ(apu.triangle.control, 1);
    // Bit 7 is the control flag and the low seven bits are the reload value: 0xC5 without bit 7 is
    // 0x45.
    EXPECT_EQ(apu.triangle.linear_reload, 0x45);
    w(0x400A, 0xEE);
    w(0x400B, 0x1B);
    // 0x1B splits into length index 3 and timer high bits 3, which sit above the low byte 0xEE.
    EXPECT_EQ(apu.triangle.timer, 0x3EE);
    EXPECT_EQ(apu.triangle.length, APU_LENGTH_TABLE[3]);
    EXPECT_EQ(apu.triangle.linear_reload_flag, 1);

    w(0x400C, 0x3A);
    EXPECT_EQ(apu.noise.halt, 1);
    EXPECT_EQ(apu.noise.constant, 1);
    EXPECT_EQ(apu.noise.volume, 10);
    w(0x400E, 0x87);
    EXPECT_EQ(apu.noise.mode, 1);
    EXPECT_EQ(apu.noise.period_index, 7);
    w(0x400F, 0x08);
    EXPECT_EQ(apu.noise.length, 254);
    EXPECT_EQ(apu.noise.env_start, 1);

    w(0x4010, 0xCE);
    EXPECT_EQ(apu.dmc.irq_enable, 1);
    EXPECT_EQ(apu.dmc.loop, 1);
    EXPECT_EQ(apu.dmc.rate_index, 14);
    w(0x4011, 0xFF);
    // Only the low seven bits reach the output level, so 0xFF gives 127.
    EXPECT_EQ(apu.dmc.output, 127);
    w(0x4012, 0x01);
    // The address is $C000 plus 64 times the register: 1 gives $C040, and 255 gives $FFC0, the
    // highest start possible.
    EXPECT_EQ(apu.dmc.sample_address, 0xC040);
    w(0x4012, 0xFF);
    EXPECT_EQ(apu.dmc.sample_address, 0xFFC0);
    w(0x4013, 0x00);
    // The length is 16 times the register plus 1: 0 still gives one byte, and 255 gives 4081.
    EXPECT_EQ(apu.dmc.sample_length, 1);
    w(0x4013, 0xFF);
    EXPECT_EQ(apu.dmc.sample_length, 4081);
}

// Compares the whole state byte by byte, so a change in any field shows. A length is loaded first
// to give a stray write something to disturb. $3FFF and $4020 lie just outside the register range.
TEST_F(ApuTest, UnusedAndOutOfRangeAddressesChangeNothing) {
    w(0x4015, 0x0F);
    w(0x4003, 0x08);
    ApuState before = apu;
    for (uint16_t addr : {0x4009, 0x400D, 0x4014, 0x4016, 0x4018, 0x401F, 0x3FFF, 0x4020}) {
        w(addr, 0xFF);
        EXPECT_EQ(std::memcmp(&before, &apu, sizeof apu), 0) << std::hex << addr;
    }
}

TEST_F(ApuTest, LengthLoadWhileDisabledKeepsLengthZeroButDoesTheRest) {
    struct Case {
        uint16_t addr;
        uint8_t enable_bit;
        // Points into the global state, so it reads the current length even after the runtime is
        // reset inside the loop.
        const uint8_t* length;
    };
    const Case cases[] = {
        {0x4003, 0x01, &apu.pulse1.length},
        {0x4007, 0x02, &apu.pulse2.length},
        {0x400B, 0x04, &apu.triangle.length},
        {0x400F, 0x08, &apu.noise.length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addr);
        testsupport::reset_runtime();
        // Enables the three other channels, so only the missing bit can be what holds the length
        // at 0.
        w(0x4015, static_cast<uint8_t>(0x0F & ~c.enable_bit));
        w(c.addr, 0x0D);  // length index 1, timer high 5
        EXPECT_EQ(*c.length, 0);
        EXPECT_EQ(apu_read_status() & c.enable_bit, 0);
        w(0x4015, 0x0F);
        w(c.addr, 0x0D);
        EXPECT_EQ(*c.length, 254);
        EXPECT_EQ(apu_read_status() & c.enable_bit, c.enable_bit);
    }
    // The other effects of the write happened while disabled.
    testsupport::reset_runtime();
    // After the reset no channel is enabled. The timer bits, the envelope start and the linear
    // reload flag still have to take effect.
    w(0x4003, 0x0D);
    w(0x4007, 0x0D);
    w(0x400B, 0x0D);
    w(0x400F, 0x0D);
    EXPECT_EQ(apu.pulse1.timer, 0x500);
    EXPECT_EQ(apu.pulse1.env_start, 1);
    EXPECT_EQ(apu.pulse2.timer, 0x500);
    EXPECT_EQ(apu.triangle.timer, 0x500);
    EXPECT_EQ(apu.triangle.linear_reload_flag, 1);
    EXPECT_EQ(apu.noise.env_start, 1);
}

TEST_F(ApuTest, ClearingAnEnableBitZeroesThatLengthOnly) {
    w(0x4015, 0x0F);
    for (uint16_t addr : {0x4003, 0x4007, 0x400B, 0x400F}) w(addr, 0x08);
    EXPECT_EQ(apu_read_status(), 0x0F);
    // 0x0A keeps bits 1 and 3, so pulse 2 and the noise hold their length of 254 while the other
    // two drop to 0.
    w(0x4015, 0x0A);
    EXPECT_EQ(apu_read_status(), 0x0A);
    EXPECT_EQ(apu.pulse1.length, 0);
    EXPECT_EQ(apu.pulse2.length, 254);
    EXPECT_EQ(apu.triangle.length, 0);
    EXPECT_EQ(apu.noise.length, 254);
    const uint8_t before = apu_read_status();
    EXPECT_EQ(apu_read_status(), before);  // reading changes nothing
}

TEST_F(ApuTest, BusRoutesAudioRegisters) {
    bus_write(0x4015, 0x01);
    bus_write(0x4000, 0x3F);
    bus_write(0x4002, 0xFD);
    bus_write(0x4003, 0x08);
    EXPECT_EQ(apu.pulse1.timer, 0xFD);
    EXPECT_EQ(apu.pulse1.volume, 15);
    // Masked to the five channel bits, so the test says nothing about the upper bits of the read.
    EXPECT_EQ(bus_read(0x4015) & 0x1F, 0x01);
    bus_write(0x4017, 0x80);
    // Bit 7 of $4017 clocks the sequencer at once, and the pending envelope start becomes a level
    // of 15. This shows that the bus passes $4017 on as well.
    EXPECT_EQ(apu.pulse1.env_decay, 15);
    ApuState before = apu;
    for (uint16_t addr = 0x4018; addr <= 0x401F; ++addr) bus_write(addr, 0xFF);
    EXPECT_EQ(std::memcmp(&before, &apu, sizeof apu), 0);
}

// ---------------------------------------------------------------------------
// Frame-sequencer clocks

TEST_F(ApuTest, FrameCounterWriteClocksOnlyWithBitSeven) {
    // Arms every unit that a clock can move: envelopes, the linear counter, lengths and the sweep.
    // Without that, a write that clocks nothing could not be told from one that does.
    auto setup = [] {
        testsupport::reset_runtime();
        w(0x4015, 0x0F);
        w(0x4000, 0x05);  // envelope period 5
        w(0x4001, 0x89);  // sweep on, period 0, negate, shift 1
        w(0x4002, 100);
        w(0x4003, 0x08);  // length 254
        w(0x4008, 0x10);  // linear reload 16, control clear
        w(0x400B, 0x08);
        w(0x400C, 0x03);
        w(0x400F, 0x08);
    };
    setup();
    ApuState before = apu;
    // Bit 6 alone changes nothing, and 0xC0 below acts like 0x80, so bit 7 alone decides whether
    // the write clocks.
    w(0x4017, 0x40);
    EXPECT_EQ(std::memcmp(&before, &apu, sizeof apu), 0);
    w(0x4017, 0x00);
    EXPECT_EQ(std::memcmp(&before, &apu, sizeof apu), 0);

    for (uint8_t v : {0x80, 0xC0}) {
        setup();
        w(0x4017, v);
        // A single write runs both a quarter and a half clock. The quarter clock consumes the
        // start flag, loads the divider with 5 and fills the linear counter with 16; the half
        // clock takes the lengths from 254 to 253.
        EXPECT_EQ(apu.pulse1.env_start, 0);
        EXPECT_EQ(apu.pulse1.env_decay, 15);
        EXPECT_EQ(apu.pulse1.env_divider, 5);
        EXPECT_EQ(apu.noise.env_decay, 15);
        EXPECT_EQ(apu.triangle.linear_counter, 16);
        EXPECT_EQ(apu.triangle.linear_reload_flag, 0);
        EXPECT_EQ(apu.pulse1.length, 253);
        EXPECT_EQ(apu.triangle.length, 253);
        EXPECT_EQ(apu.noise.length, 253);
        // The sweep subtracts 100 >> 1 = 50, and pulse 1 takes off one more: 100 - 50 - 1 = 49.
        EXPECT_EQ(apu.pulse1.timer, 49);
    }
}

TEST_F(ApuTest, NegatedSweepDiffersBetweenThePulses) {
    struct Case {
        uint16_t base;
        PulseChannel* channel;
        uint16_t expected;
    };
    // Both start from 100 with shift 1. Pulse 1 subtracts 50 and one more, which gives 49; pulse 2
    // subtracts only 50, which gives 50.
    const Case cases[] = {{0x4000, &apu.pulse1, 49}, {0x4004, &apu.pulse2, 50}};
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x03);
        w(c.base + 1, 0x89);  // enabled, period 0, negate, shift 1; divider is 0
        w(c.base + 2, 100);
        w(c.base + 3, 0x08);
        apu_clock_half();
        EXPECT_EQ(c.channel->timer, c.expected) << "negate mode " << c.channel->negate_mode;
    }
}

// The first half clock finds the divider at 0 and updates at once; with period 2 each later update
// takes three clocks. The steps are 100 + 50 = 150, 150 + 75 = 225 and 225 + 112 = 337, with the
// shifted part rounded down.
TEST_F(ApuTest, SweepUpdatesOncePerDividerPeriodAndStopsBelowEightOrAboveLimit) {
    w(0x4015, 0x01);
    w(0x4001, 0xA1);  // enabled, period 2, shift 1
    w(0x4002, 100);
    w(0x4003, 0x08);
    std::vector<int> timers;
    for (int i = 0; i < 9; ++i) {
        apu_clock_half();
        timers.push_back(apu.pulse1.timer);
    }
    EXPECT_EQ(timers, (std::vector<int>{150, 150, 150, 225, 225, 225, 337, 337, 337}));

    struct Case {
        uint8_t sweep;
        uint16_t timer;
        uint16_t expected;
    };
    // For 0x555 the target is 1365 + 682 = 2047, which is still allowed. For 0x556 it is 1366 +
    // 683 = 2049, so the timer stays as it was.
    const Case cases[] = {
        {0x81, 7, 7},          // timer not above 7
        {0x81, 0x555, 0x7FF},  // target exactly $7FF
        {0x81, 0x556, 0x556},  // target above $7FF
        {0x80, 0x100, 0x100},  // shift 0
        {0x01, 0x100, 0x100},  // not enabled
    };
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x01);
        w(0x4001, c.sweep);
        w(0x4002, static_cast<uint8_t>(c.timer));
        w(0x4003, static_cast<uint8_t>(0x08 | c.timer >> 8));
        apu_clock_half();
        EXPECT_EQ(apu.pulse1.timer, c.expected) << std::hex << c.timer;
        // The half clock takes back the reload request even when the sweep does not change the
        // timer.
        EXPECT_EQ(apu.pulse1.sweep_reload, 0);
    }
}

TEST_F(ApuTest, PulseMuteFollowsTimerAndSweepTarget) {
    struct Case {
        uint16_t timer;
        uint8_t sweep;  // $4001
        bool audible;
    };
    // The limit applies to timer + (timer >> shift) when negate is clear. 0x3FF doubled is 0x7FE
    // and sounds, 0x400 doubled is 0x800 and mutes. With shift 7, 0x7F0 reaches exactly 0x7FF,
    // while 0x7FF goes over it.
    const Case cases[] = {
        {7, 0x00, false},     {8, 0x00, true},
        {0x3FF, 0x00, true},  {0x400, 0x00, false},  // shift 0: target = 2 x timer
        {0x400, 0x80, false},                       // enabled or not, the target mutes
        {0x400, 0x08, true},                        // negate: target not tested
        {0x555, 0x01, true},  {0x556, 0x01, false},
        {0x7FF, 0x07, false}, {0x7F0, 0x07, true},
    };
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x01);
        w(0x4000, 0xDF);  // duty 3 (step 0 is high), constant volume 15
        w(0x4001, c.sweep);
        w(0x4002, static_cast<uint8_t>(c.timer));
        w(0x4003, static_cast<uint8_t>(0x08 | c.timer >> 8));
        // The level is taken before any clock runs, so duty step 0 is still current and a zero can
        // only come from the mute rule.
        ChannelLevels levels{};
        apu_mix_sample(&levels);
        EXPECT_EQ(levels.pulse1, c.audible ? 15 : 0) << std::hex << c.timer << " sweep " << int(c.sweep);
        for (int i = 0; i < 4; ++i) apu_clock_half();
        EXPECT_EQ(apu.pulse1.timer, c.timer);  // shift 0 or disabled sweeps never move the period
    }
}

TEST_F(ApuTest, EnvelopeAndLinearCounterSteps) {
    w(0x4015, 0x0C);
    // The loop bit is also the halt bit, so the length does not run while the envelope is
    // observed.
    w(0x400C, 0x21);  // loop, envelope period 1
    w(0x400F, 0x08);
    std::vector<int> decay;
    for (int i = 0; i < 36; ++i) {
        apu_clock_quarter();
        decay.push_back(apu.noise.env_decay);
    }
    // start: 15; then one step per two clocks, 0 wraps to 15 with loop.
    std::vector<int> expected = {15};
    // Builds 15, 15, 14, 14, 13, 13 and so on. The first 15 comes from the start clock and stands
    // before the pairs, so the list reaches 36 entries in the middle of a pair; hence the second
    // size check.
    for (int d = 15; expected.size() < 36;) {
        expected.push_back(d);
        d = d == 0 ? 15 : d - 1;
        if (expected.size() < 36) expected.push_back(d);
    }
    EXPECT_EQ(decay, expected);

    w(0x4008, 0x03);  // control clear, reload 3
    w(0x400B, 0x08);
    std::vector<int> linear;
    for (int i = 0; i < 6; ++i) {
        apu_clock_quarter();
        linear.push_back(apu.triangle.linear_counter);
    }
    // The first clock only reloads, because the write to $400B set the flag; with control clear
    // that clock also drops the flag. The counter then runs down and stays at 0.
    EXPECT_EQ(linear, (std::vector<int>{3, 2, 1, 0, 0, 0}));
    w(0x4008, 0x83);  // control set: the reload flag stays, the counter reloads every clock
    w(0x400B, 0x08);
    for (int i = 0; i < 3; ++i) apu_clock_quarter();
    EXPECT_EQ(apu.triangle.linear_counter, 3);
    EXPECT_EQ(apu.triangle.linear_reload_flag, 1);
}

TEST_F(ApuTest, ShortBlocksAndCountZero) {
    w(0x4015, 0x01);
    w(0x4000, 0x03);  // envelope period 3, no halt
    w(0x4003, 0x18);  // length 2
    ApuState before = apu;
    int16_t sentinel[4] = {111, 111, 111, 111};
    // A count of 0 must neither run the clock at position 0 nor write to the buffer, even with an
    // envelope start pending.
    apu_generate(sentinel, 0);
    EXPECT_EQ(std::memcmp(&before, &apu, sizeof apu), 0);
    for (int16_t s : sentinel) EXPECT_EQ(s, 111);

    // Positions 0, n/4, n/2, 3n/4; at most one per sample.
    struct Case {
        int count;
        int quarters;
        int halves;
    };
    // In short blocks the positions fall together. For 3 samples they are 0, 0, 1 and 2, so two of
    // them share a sample and only three quarter clocks run; for 1 sample all four fall on sample
    // 0 and one runs.
    const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}, {4, 4, 2}, {735, 4, 2}};
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x04);
        w(0x4008, 0x7F);  // linear reload 127, counts down one per quarter clock
        w(0x400B, 0xF8);  // length 30
        // Without a pending reload, each quarter clock lowers the counter by exactly one. The fall
        // from 100 is then the number of clocks.
        apu.triangle.linear_reload_flag = 0;
        apu.triangle.linear_counter = 100;
        std::vector<int16_t> out(static_cast<size_t>(c.count));
        apu_generate(out.data(), c.count);
        EXPECT_EQ(100 - apu.triangle.linear_counter, c.quarters) << "count " << c.count;
        EXPECT_EQ(30 - apu.triangle.length, c.halves) << "count " << c.count;
    }
}

// ---------------------------------------------------------------------------
// Sample channel

TEST_F(ApuTest, StatusRestartRulesOfTheSampleChannel) {
    testsupport::InesBuilder image = image_with_prg();
    image.put(image.fixed_bank(), 0xC000, {0x11, 0x22, 0x33});
    image.put(image.fixed_bank(), 0xC040, {0x44, 0x55});
    testsupport::load_image(image);

    w(0x4012, 0x00);
    w(0x4013, 0x01);  // 17 bytes
    w(0x4015, 0x10);
    // The write to $4015 fetches the first byte itself: the address already stands one further,
    // and 16 of the 17 bytes are left.
    EXPECT_EQ(apu.dmc.current_address, 0xC001);
    EXPECT_EQ(apu.dmc.bytes_left, 16);
    EXPECT_EQ(apu.dmc.sample_buffer, 0x11);
    EXPECT_EQ(apu.dmc.buffer_empty, 0);
    EXPECT_EQ(apu_read_status(), 0x10);

    // Bit 4 set while bytes are left: untouched, even with a new address.
    w(0x4012, 0x01);
    DmcChannel before = apu.dmc;
    w(0x4015, 0x10);
    EXPECT_EQ(std::memcmp(&before, &apu.dmc, sizeof before), 0);

    // Bit 4 clear ends the sample.
    w(0x4015, 0x00);
    EXPECT_EQ(apu.dmc.bytes_left, 0);
    EXPECT_EQ(apu_read_status(), 0);

    // After the end, bit 4 restarts at the sample address; the fetch
    // replaces the buffer.
    w(0x4015, 0x10);
    EXPECT_EQ(apu.dmc.current_address, 0xC041);
    EXPECT_EQ(apu.dmc.bytes_left, 16);
    // The old byte 0x11 was still waiting unplayed, and the restart replaces it instead of queuing
    // behind it.
    EXPECT_EQ(apu.dmc.sample_buffer, 0x44);

    // A sample that plays out by itself (no loop) can be restarted too.
    w(0x4010, 0x0F);
    int16_t out[FRAME];
    apu_generate(out, FRAME);
    EXPECT_EQ(apu.dmc.bytes_left, 0);
    EXPECT_EQ(apu_read_status(), 0);
    w(0x4015, 0x10);
    EXPECT_EQ(apu.dmc.bytes_left, 16);
    EXPECT_EQ(apu.dmc.sample_buffer, 0x44);
}

TEST_F(ApuTest, LoopingSampleStartsOverAfterItsLastByte) {
    testsupport::InesBuilder image = image_with_prg();
    image.put(image.fixed_bank(), 0xC000, {0xA1});
    testsupport::load_image(image);
    w(0x4010, 0x4F);  // loop, fastest rate
    w(0x4012, 0x00);
    w(0x4013, 0x00);  // one byte
    w(0x4015, 0x10);
    // With one byte, fetching it already reaches the end. The loop puts the address back to $C000
    // and the count back to 1 in the same step, so the channel never reports itself as finished.
    EXPECT_EQ(apu.dmc.current_address, 0xC000);
    EXPECT_EQ(apu.dmc.bytes_left, 1);
    int16_t out[FRAME];
    apu_generate(out, FRAME);
    EXPECT_EQ(apu.dmc.bytes_left, 1);
    EXPECT_EQ(apu_read_status(), 0x10);
    EXPECT_EQ(apu.dmc.sample_buffer, 0xA1);
}

TEST_F(ApuTest, SampleAtFFC0Of65BytesContinuesAt8000) {
    testsupport::InesBuilder image = image_with_prg();
    std::vector<uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    image.put(image.fixed_bank(), 0xFFC0, bytes);
    // Every switchable bank gets the marker at $8000, so the result does not depend on which one
    // is mapped there.
    for (int bank = 0; bank < image.fixed_bank(); ++bank) image.put(bank, 0x8000, {0xA5});
    testsupport::load_image(image);

    w(0x4010, 0x0F);
    w(0x4012, 0xFF);  // $FFC0
    w(0x4013, 0x04);  // 65 bytes
    w(0x4015, 0x10);
    // The write to $4015 has already fetched the first byte, so it is recorded here before the
    // loop watches for the rest.
    std::vector<int> fetched = {apu.dmc.sample_buffer};
    std::vector<int> addresses = {apu.dmc.current_address};
    int16_t s;
    // One sample at a time, so that no fetch is missed: a byte lasts 8 x 54 = 432 cycles and a
    // sample only about 41. The 64 remaining fetches need about 700 samples, and the limit of 2000
    // ends the loop if the channel stalls.
    for (int i = 0; i < 2000 && apu.dmc.bytes_left != 0; ++i) {
        const uint16_t before = apu.dmc.current_address;
        apu_generate(&s, 1);
        if (apu.dmc.current_address != before) {
            fetched.push_back(apu.dmc.sample_buffer);
            addresses.push_back(apu.dmc.current_address);
        }
    }
    ASSERT_EQ(fetched.size(), 65u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(fetched[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(fetched[64], 0xA5);
    // The address wraps from $FFFF to $8000, not to $0000. The entry is the position after the
    // fetch, so entry 63 belongs to the last byte of the 64.
    EXPECT_EQ(addresses[63], 0x8000);  // after the byte at $FFFF
    EXPECT_EQ(addresses[64], 0x8001);
}

// No image is loaded, so the fetch has no PRG to read from and yields 0xFF.
TEST_F(ApuTest, SampleWithoutPrgReadsFF) {
    w(0x4010, 0x0F);
    w(0x4012, 0x00);
    w(0x4013, 0x00);
    w(0x4015, 0x10);
    EXPECT_EQ(apu.dmc.sample_buffer, 0xFF);
}

// Before any length is written the sample has no bytes: a restart must not
// fetch, and bytes_left must not wrap around.
TEST_F(ApuTest, RestartWithNoSampleLengthFetchesNothing) {
    w(0x4015, 0x10);
    EXPECT_EQ(apu.dmc.bytes_left, 0);
    EXPECT_EQ(apu.dmc.buffer_empty, 1);
    EXPECT_EQ(apu_read_status(), 0);
}

TEST_F(ApuTest, SampleOutputStaysWithinZeroTo127) {
    struct Case {
        uint8_t start;
        uint8_t byte;
        int end;
    };
    // The output moves by 2 for each bit, and a step that would leave 0 to 127 is dropped, not cut
    // short. Even starts therefore end at 126 or 0 and odd ones at 127 or 1.
    const Case cases[] = {
        {0, 0xFF, 126}, {1, 0xFF, 127}, {125, 0xFF, 127}, {126, 0xFF, 126}, {127, 0xFF, 127},
        {127, 0x00, 1}, {126, 0x00, 0}, {2, 0x00, 0},     {1, 0x00, 1},     {0, 0x00, 0},
    };
    for (const Case& c : cases) {
        testsupport::InesBuilder image = image_with_prg();
        image.put(image.fixed_bank(), 0xC000, std::vector<uint8_t>(64, c.byte));
        testsupport::load_image(image);
        w(0x4010, 0x4F);
        w(0x4011, c.start);
        w(0x4012, 0x00);
        // 49 bytes, fewer than the 64 filled above, so the loop plays only the byte under test.
        w(0x4013, 0x03);
        w(0x4015, 0x10);
        int lo = 127, hi = 0;
        int16_t s;
        // 4000 samples give about 3000 output steps, far more than the 64 needed to cross the
        // whole range. The extremes are tracked after each sample, so a short overshoot shows as
        // well.
        for (int i = 0; i < 4000; ++i) {
            apu_generate(&s, 1);
            lo = std::min<int>(lo, apu.dmc.output);
            hi = std::max<int>(hi, apu.dmc.output);
        }
        EXPECT_GE(lo, 0);
        EXPECT_LE(hi, 127);
        EXPECT_EQ(apu.dmc.output, c.end) << "start " << int(c.start) << " byte " << int(c.byte);
    }
}

TEST_F(ApuTest, SilentSampleChannelKeepsItsOutput) {
    w(0x4011, 0x40);
    auto out = frames(2);
    EXPECT_EQ(apu.dmc.output, 0x40);
    EXPECT_EQ(apu.dmc.silence, 1);
    ChannelLevels levels{};
    apu_mix_sample(&levels);
    EXPECT_EQ(levels.dmc, 0x40);  // the level is the output, always
    // With no sample playing and every other channel silent, the mix has to be a flat line above
    // 0.
    EXPECT_EQ(out.front(), out.back());
    EXPECT_GT(out.back(), 0);
}

// ---------------------------------------------------------------------------
// Mixing

TEST_F(ApuTest, MixWeightsAndClamp) {
    struct Case {
        uint8_t p1, p2, tri, noi, dmc;
        int16_t expected;
    };
    // Single-precision results of the linear mix, truncated.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},          {15, 0, 0, 0, 0, 7392},     {15, 15, 0, 0, 0, 14784},
        {0, 0, 15, 0, 0, 8365},      {0, 0, 0, 15, 0, 4856},     {0, 0, 0, 0, 127, 27881},
        {1, 0, 0, 0, 0, 492},        {15, 15, 15, 15, 127, 32767}, {0, 0, 15, 15, 127, 32767},
    };
    for (const Case& c : cases) {
        apu.pulse1 = {};
        apu.pulse2 = {};
        apu.triangle = {};
        apu.noise = {};
        // Pulses: duty 3 is high at step 0; constant volume.
        for (PulseChannel* p : {&apu.pulse1, &apu.pulse2}) {
            p->enabled = 1;
            p->length = 1;
            p->timer = 100;
            p->duty = 3;
            p->constant = 1;
        }
        apu.pulse1.volume = c.p1;
        apu.pulse2.volume = c.p2;
        apu.triangle.enabled = 1;
        apu.triangle.length = 1;
        apu.triangle.linear_counter = 1;
        // In the first half of the sequence the value is 15 minus the step, so step 15 - level
        // yields the wanted level.
        apu.triangle.step = static_cast<uint8_t>(15 - c.tri);
        apu.noise.enabled = 1;
        apu.noise.length = 1;
        apu.noise.constant = 1;
        apu.noise.volume = c.noi;
        // Noise sounds while bit 0 of the shift register is clear. The reset value 1 would mute
        // it, and 2 does not.
        apu.noise.lfsr = 2;
        apu.dmc.output = c.dmc;
        ChannelLevels levels{};
        EXPECT_EQ(apu_mix_sample(&levels), c.expected);
        // The second call without a levels pointer has to agree with the first, which also shows
        // that mixing does not advance the channels.
        EXPECT_EQ(apu_mix_sample(), c.expected);
        EXPECT_EQ(levels.pulse1, c.p1);
        EXPECT_EQ(levels.pulse2, c.p2);
        EXPECT_EQ(levels.triangle, c.tri);
        EXPECT_EQ(levels.noise, c.noi);
        EXPECT_EQ(levels.dmc, c.dmc);
    }
}

TEST_F(ApuTest, AllChannelsAtFullLevelThroughRegistersGive32767) {
    w(0x4015, 0x0F);
    w(0x4000, 0xFF);  // duty 3, constant 15
    w(0x4004, 0xFF);
    w(0x4002, 0x00);
    w(0x4003, 0x09);
    w(0x4006, 0x00);
    w(0x4007, 0x09);
    w(0x4008, 0xFF);
    w(0x400B, 0x08);
    w(0x400C, 0x3F);
    w(0x400F, 0x08);
    w(0x4011, 0x7F);
    // Loads the linear counter from its reload value; until then the triangle stays silent in
    // spite of its length.
    apu_clock_quarter();
    apu.noise.lfsr = 2;  // bit 0 clear: noise sounds
    EXPECT_EQ(apu_mix_sample(), 32767);

    // Generated blocks clip the same way, and never go negative.
    const std::vector<int16_t> out = frames(4);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_GE(*std::min_element(out.begin(), out.end()), 0);
    EXPECT_GT(std::count(out.begin(), out.end(), int16_t{32767}), 100);
}

TEST_F(ApuTest, SilencedTriangleOutputsZeroNotItsLastValue) {
    struct Case {
        const char* name;
        void (*silence)();
    };
    // Lambdas without captures convert to plain function pointers, and they can reach the channels
    // because the audio state is global.
    const Case cases[] = {
        {"disabled", [] { w(0x4015, 0x00); }},
        {"length 0", [] { apu.triangle.length = 0; }},
        {"linear counter 0", [] { apu.triangle.linear_counter = 0; }},
    };
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x04);
        w(0x4008, 0xFF);
        w(0x400B, 0x08);
        apu_clock_quarter();
        apu.triangle.step = 0;  // value 15
        ChannelLevels levels{};
        apu_mix_sample(&levels);
        EXPECT_EQ(levels.triangle, 15);
        c.silence();
        apu_mix_sample(&levels);
        EXPECT_EQ(levels.triangle, 0) << c.name;
        const uint8_t step = apu.triangle.step;
        int16_t s;
        // Control is set, so the reload flag is still up. Left alone, the quarter clock at the
        // start of the block would refill the linear counter and undo the third case.
        apu.triangle.linear_reload_flag = 0;
        apu_generate(&s, 1);
        // With timer 0 the triangle steps once per cycle, about 40 times in one sample. That is 8
        // beyond a full round of 32, so the step cannot look unmoved by chance.
        EXPECT_NE(apu.triangle.step, step) << c.name << ": the sequencer keeps stepping";
    }
}

// ---------------------------------------------------------------------------
// Properties of generated blocks

// Upward crossings of the midpoint between the block's extremes.
int rising_crossings(const std::vector<int16_t>& s) {
    int lo = s[0], hi = s[0];
    for (int16_t v : s) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
    }
    const double mid = (lo + hi) / 2.0;
    int count = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < mid && s[i] >= mid) ++count;
    return count;
}

TEST_F(ApuTest, PulseAndTriangleSoundAtTheirPitch) {
    struct Case {
        char channel;  // '1', '2' pulse, 't' triangle
        uint16_t timer;
    };
    // Pulse timer 253 and triangle timer 126 both give about 440 Hz: 1789773 / (16 x 254) and
    // 1789773 / (32 x 127). At the same timer the triangle sounds an octave lower.
    const Case cases[] = {{'1', 253}, {'1', 100}, {'1', 1000}, {'2', 400},
                          {'t', 126}, {'t', 60},  {'t', 400},  {'t', 1500}};
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        double hz;
        if (c.channel == 't') {
            w(0x4015, 0x04);
            w(0x4008, 0xFF);
            w(0x400A, static_cast<uint8_t>(c.timer));
            w(0x400B, static_cast<uint8_t>(0x08 | c.timer >> 8));
            hz = 1789773.0 / (32.0 * (c.timer + 1));
        } else {
            const uint16_t base = c.channel == '1' ? 0x4000 : 0x4004;
            w(0x4015, 0x03);
            w(base, 0xBF);  // duty 2, halt, constant 15
            w(base + 2, static_cast<uint8_t>(c.timer));
            w(base + 3, static_cast<uint8_t>(0x08 | c.timer >> 8));
            hz = 1789773.0 / (16.0 * (c.timer + 1));
        }
        // Exactly one second, so the number of crossings is the frequency in hertz. The halt and
        // control bits set above keep the tone from ending early.
        const std::vector<int16_t> second = frames(60);  // 44100 samples
        EXPECT_NEAR(rising_crossings(second), hz, 1.0) << c.channel << " timer " << c.timer;
    }
}

TEST_F(ApuTest, EnvelopeDecaysAtItsRate) {
    struct Case {
        uint8_t period;
        bool loop;
    };
    const Case cases[] = {{0, false}, {3, false}, {2, true}, {15, false}, {0, true}};
    // The quarter clocks fall on these positions, so the envelope level is constant within a
    // segment. For 735 samples they are 0, 183, 367, 551 and 735.
    const int segment_start[5] = {0, FRAME / 4, FRAME / 2, 3 * FRAME / 4, FRAME};
    for (const Case& c : cases) {
        testsupport::reset_runtime();
        w(0x4015, 0x01);
        w(0x4000, static_cast<uint8_t>(0x80 | (c.loop ? 0x20 : 0) | c.period));  // duty 2, envelope
        w(0x4002, 100);
        w(0x4003, 0x08);  // length 254
        const int nframes = 30;
        const std::vector<int16_t> out = frames(nframes);
        int full = 0;
        // The first segment plays at envelope level 15 and serves as the measure for all later
        // peaks.
        for (int i = 0; i < segment_start[1]; ++i) full = std::max<int>(full, out[static_cast<size_t>(i)]);
        ASSERT_GT(full, 0);
        for (int q = 0; q < 4 * nframes; ++q) {
            const int base = q / 4 * FRAME;
            int peak = 0;
            for (int i = base + segment_start[q % 4]; i < base + segment_start[q % 4 + 1]; ++i)
                peak = std::max<int>(peak, out[static_cast<size_t>(i)]);
            // Clock q + 1 has just run: the start, then one step per period + 1 clocks.
            const int steps = q / (c.period + 1);
            const int expected = c.loop ? 15 - steps % 16 : std::max(0, 15 - steps);
            // A segment is several times longer than the tone's period of about 40 samples, so it
            // contains the high part of the wave. Rounding absorbs the truncation in the mixer.
            EXPECT_EQ(std::lround(peak * 15.0 / full), expected)
                << "period " << int(c.period) << " loop " << c.loop << " quarter " << q;
        }
    }
}

TEST_F(ApuTest, HaltedLengthCounterHolds) {
    struct Case {
        uint8_t enable;
        uint16_t control_addr;
        uint8_t halted, running;  // control register values
        uint16_t length_addr;
        const uint8_t* length;
    };
    // The two control values of a row differ only in the halt bit: bit 5 for the pulses and the
    // noise, bit 7 for the triangle.
    const Case cases[] = {
        {0x01, 0x4000, 0xBF, 0x9F, 0x4003, &apu.pulse1.length},
        {0x02, 0x4004, 0xBF, 0x9F, 0x4007, &apu.pulse2.length},
        {0x04, 0x4008, 0xFF, 0x7F, 0x400B, &apu.triangle.length},
        {0x08, 0x400C, 0x3F, 0x1F, 0x400F, &apu.noise.length},
    };
    for (const Case& c : cases) {
        for (bool halted : {true, false}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.control_addr << " halted " << halted);
            testsupport::reset_runtime();
            w(0x4015, c.enable);
            // Periods are set for all four channels whichever is under test, since only the
            // enabled one takes a length and sounds.
            w(0x4002, 100);
            w(0x4006, 100);
            w(0x400A, 100);
            w(0x400E, 0x04);
            w(c.control_addr, halted ? c.halted : c.running);
            w(c.length_addr, 0x18);  // length index 3: 2
            const std::vector<int16_t> out = frames(10);
            const int16_t* last = out.data() + 9 * FRAME;
            if (halted) {
                EXPECT_EQ(*c.length, 2);
                EXPECT_EQ(apu_read_status(), c.enable);
                EXPECT_FALSE(silent(last, FRAME));
            } else {
                EXPECT_EQ(*c.length, 0);
                EXPECT_EQ(apu_read_status(), 0);
                // Each frame brings two half clocks, so a length of 2 is used up within the first.
                // Only the nine frames after it have to be silent.
                EXPECT_TRUE(silent(out.data() + FRAME, 9 * FRAME));  // gone after two half clocks
            }
        }
    }
}

// At the slowest noise period every shift-register state lasts about 100
// samples; read one bit per step from the middle of its run.
TEST_F(ApuTest, ShortNoiseModeRepeatsEvery93Steps) {
    for (int mode : {1, 0}) {
        testsupport::reset_runtime();
        w(0x4015, 0x08);
        w(0x400C, 0x3F);
        w(0x400E, static_cast<uint8_t>(mode << 7 | 15));
        w(0x400F, 0x08);
        // 45 frames hold 33075 samples, or about 330 shift-register states, which covers more than
        // three rounds of 93.
        const std::vector<int16_t> out = frames(45);
        const double per_step = 4068.0 / 40.584423;
        std::vector<int> bits;
        for (int m = 0;; ++m) {
            const long j = std::lround((m + 0.5) * per_step - 1.0);
            if (j >= static_cast<long>(out.size())) break;
            // Only the noise sounds, at constant volume, so a nonzero sample means that bit 0 of
            // the shift register was clear.
            bits.push_back(out[static_cast<size_t>(j)] != 0);
        }
        ASSERT_GT(bits.size(), 3u * 93u);
        auto repeats_every = [&](size_t p) {
            for (size_t m = 0; m + p < bits.size(); ++m)
                if (bits[m] != bits[m + p]) return false;
            return true;
        };
        if (mode == 1) {
            EXPECT_TRUE(repeats_every(93));
            // 93 is 3 x 31, so ruling out 31 and 3 shows that 93 is the shortest period and not a
            // multiple of a shorter one.
            EXPECT_FALSE(repeats_every(31));
            EXPECT_FALSE(repeats_every(3));
        } else {
            EXPECT_FALSE(repeats_every(93));
        }
    }
}

// ---------------------------------------------------------------------------
// Bit-identical output for fixed register scripts

struct ScriptWrite {
    int frame;
    uint16_t addr;
    uint8_t value;
};

// The script has to be sorted by frame. An entry for a frame already passed would never match, and
// everything after it would be held back too. Writes take effect before the samples of their
// frame, in script order.
std::vector<int16_t> run_script(const std::vector<ScriptWrite>& script, int nframes) {
    std::vector<int16_t> out(static_cast<size_t>(nframes) * FRAME);
    size_t k = 0;
    for (int f = 0; f < nframes; ++f) {
        while (k < script.size() && script[k].frame == f) {
            apu_write_register(script[k].addr, script[k].value);
            ++k;
        }
        apu_generate(out.data() + static_cast<size_t>(f) * FRAME, FRAME);
    }
    return out;
}

std::vector<ScriptWrite> tone_script() {
    std::vector<ScriptWrite> s = {
        {0, 0x4015, 0x0F}, {0, 0x4000, 0x86}, {0, 0x4001, 0xA2}, {0, 0x4002, 0xFD}, {0, 0x4003, 0x08},
        {0, 0x4004, 0x5C}, {0, 0x4005, 0x9B}, {0, 0x4006, 0x52}, {0, 0x4007, 0x09}, {0, 0x4008, 0x60},
        {0, 0x400A, 0x7E}, {0, 0x400B, 0x08},
    };
    const uint8_t notes[] = {0xFD, 0xE1, 0xC9, 0xBD, 0xA9, 0x96, 0x86, 0x7E};
    for (int i = 0; i < 8; ++i) {
        // Eight notes at frames 6, 12 and so on up to 48. The triangle plays them in reverse at
        // half the timer value.
        const int f = 6 + 6 * i;
        s.push_back({f, 0x4002, notes[i]});
        s.push_back({f, 0x4003, static_cast<uint8_t>(0x08 | (i & 1))});
        s.push_back({f, 0x400A, static_cast<uint8_t>(notes[7 - i] / 2)});
        s.push_back({f, 0x400B, 0x10});
        // Comes last in its frame, so that the extra clock meets the envelope start and the linear
        // reload just requested by the writes before it.
        s.push_back({f, 0x4017, 0xC0});
    }
    return s;
}

std::vector<ScriptWrite> noise_script() {
    std::vector<ScriptWrite> s = {{0, 0x4015, 0x08}, {0, 0x400C, 0x24}, {0, 0x400E, 0x03}, {0, 0x400F, 0x08}};
    for (int i = 0; i < 10; ++i) {
        const int f = 4 + 4 * i;
        // Odd rounds use the short noise mode, and the period index climbs from 3 to 12.
        s.push_back({f, 0x400E, static_cast<uint8_t>((i & 1) << 7 | (i + 3))});
        // Every third round holds a constant volume of 10 with the length halted. The others use
        // the envelope with a running length, and the length of 2 loaded below ends them within a
        // frame.
        s.push_back({f, 0x400C, static_cast<uint8_t>(i % 3 == 0 ? 0x3A : 0x02 + i)});
        s.push_back({f, 0x400F, 0x18});
    }
    return s;
}

std::vector<ScriptWrite> full_script() {
    std::vector<ScriptWrite> s = tone_script();
    // The noise script's own write to $4015 is left out: with its value 0x08 it would switch the
    // pulses and the triangle off and clear their lengths.
    for (const ScriptWrite& n : noise_script())
        if (n.addr != 0x4015) s.push_back(n);
    s.push_back({0, 0x4010, 0x4D});
    s.push_back({0, 0x4011, 0x20});
    s.push_back({0, 0x4012, 0x02});
    s.push_back({0, 0x4013, 0x08});
    // Follows the sample address and length, because the restart uses both at the moment of this
    // write.
    s.push_back({0, 0x4015, 0x1F});
    s.push_back({20, 0x4011, 0x70});
    // The parts were appended one after the other, while run_script needs them by frame. The sort
    // must be stable, since writes within a frame depend on their order, such as $4012 and $4013
    // before $4015.
    std::stable_sort(s.begin(), s.end(), [](const ScriptWrite& a, const ScriptWrite& b) { return a.frame < b.frame; });
    return s;
}

// Long periods shortened while sounding: a channel's spent cycles can then
// exceed its new period, which costs several steps at once.
std::vector<ScriptWrite> shortened_script() {
    // $4015 is written twice: first to enable the channels so that the lengths load, when the
    // sample has no length yet and nothing is fetched, and again at the end to start the sample.
    std::vector<ScriptWrite> s = {
        {0, 0x4015, 0x1F}, {0, 0x4000, 0xBF}, {0, 0x4002, 0xFF}, {0, 0x4003, 0x08}, {0, 0x4004, 0x7F},
        {0, 0x4006, 0xF0}, {0, 0x4007, 0x08}, {0, 0x4008, 0xFF}, {0, 0x400A, 0xFF}, {0, 0x400B, 0x08},
        {0, 0x400C, 0x3F}, {0, 0x400E, 0x0F}, {0, 0x400F, 0x08}, {0, 0x4010, 0x40}, {0, 0x4012, 0x02},
        {0, 0x4013, 0x08}, {0, 0x4015, 0x1F},
    };
    // One channel at a time, so that each one's excess is met alone.
    for (int i = 0; i < 6; ++i) {
        const int f = 3 + 7 * i;
        const uint8_t low = static_cast<uint8_t>(0x20 + 0x18 * i);
        s.push_back({f, 0x4002, low});
        s.push_back({f + 1, 0x4006, static_cast<uint8_t>(low + 5)});
        s.push_back({f + 2, 0x400A, static_cast<uint8_t>(low + 9)});
        s.push_back({f + 3, 0x400E, static_cast<uint8_t>(4 + i)});
        s.push_back({f + 4, 0x4010, static_cast<uint8_t>(0x4A + i)});
        // All periods go back to their long values, so that the next round again shortens them
        // from a long one.
        s.push_back({f + 5, 0x4002, 0xFF});
        s.push_back({f + 5, 0x4006, 0xFF});
        s.push_back({f + 5, 0x400A, 0xFF});
        s.push_back({f + 5, 0x400E, 0x0F});
        s.push_back({f + 5, 0x4010, 0x40});
    }
    return s;
}

testsupport::InesBuilder sample_image() {
    testsupport::InesBuilder image = image_with_prg();
    std::vector<uint8_t> bytes(256);
    // A fixed seed and plain 32-bit arithmetic give the same bytes in each run, on which the
    // pinned checksums depend. The bytes come from bits 16 to 23, because the low bits of such a
    // generator repeat after few steps.
    uint32_t x = 0x12345678;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    // $C080 is what the scripts select with 0x02 in $4012. Their length of 0x08 means 129 bytes,
    // which fits into the 256 placed here.
    image.put(image.fixed_bank(), 0xC080, bytes);
    return image;
}

TEST_F(ApuTest, FixedScriptsGivePinnedSampleCrcs) {
    struct Case {
        const char* name;
        std::vector<ScriptWrite> script;
        uint32_t crc;
    };
    const Case cases[] = {
        {"tones", tone_script(), 0xCDDD688Fu},
        {"noise", noise_script(), 0xC13BBAE9u},
        {"all channels", full_script(), 0x86F1661Bu},
        {"shortened periods", shortened_script(), 0xFA8E84EAu},
    };
    for (const Case& c : cases) {
        testsupport::load_image(sample_image());
        const uint32_t first = crc_of(run_script(c.script, 60));
        // Loads the image again so that the second run starts from the same state as the first;
        // state carried over would make the two checksums differ.
        testsupport::load_image(sample_image());
        const uint32_t second = crc_of(run_script(c.script, 60));
        // Tells two failures apart: unequal runs mean that the output depends on leftover state,
        // while equal runs with another checksum mean that the sound itself changed. The message
        // prints the new value.
        EXPECT_EQ(first, second) << c.name;
        EXPECT_EQ(first, c.crc) << c.name << std::hex << " crc 0x" << first;
    }
}

// ---------------------------------------------------------------------------
// Allocation

TEST_F(ApuTest, GenerateAllocatesNothing) {
    // Checks that the counter is live by calling the operator functions directly, since a compiler
    // may remove an unused new expression together with its delete.
    const long probe = apu_test_new_count;
    ::operator delete(::operator new(16));
#ifdef TOVRIK_COUNT_BY_ALLOCATOR_HOOK
    // Installs the hook only when the counter did not move, so a repeated run in the same process,
    // where the hook already counts, does not install it again.
    if (apu_test_new_count == probe) {
        __sanitizer_install_malloc_and_free_hooks(count_allocation, count_nothing);
        ::operator delete(::operator new(16));
    }
#endif
    // A dead counter would let the final check pass without proving anything, so the test is
    // skipped instead.
    if (apu_test_new_count == probe) GTEST_SKIP() << "operator new is replaced elsewhere";
    testsupport::load_image(sample_image());
    // Only the opening writes are applied. They start all five channels and loop the sample, so
    // the measured blocks also go through the byte fetches.
    for (const ScriptWrite& s : full_script())
        if (s.frame == 0) apu_write_register(s.addr, s.value);
    // The buffer is allocated before the counter is read, so that only apu_generate runs between
    // the two readings.
    std::vector<int16_t> out(FRAME);
    const long before = apu_test_new_count;
    for (int f = 0; f < 120; ++f) apu_generate(out.data(), FRAME);
    EXPECT_EQ(apu_test_new_count, before);
}

}  // namespace
