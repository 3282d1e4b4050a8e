#include "runtime/apu.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "runtime/apu_shadow.h"
#include "runtime/bus.h"

static_assert(CPU_CYCLES_PER_SAMPLE == static_cast<float>(1789773.0 / 44100.0));

ApuState apu;

namespace {

// Reads the byte at current_address into the sample buffer and advances,
// wrapping from $FFFF to $8000; a looping sample starts over after its last
// byte.
void dmc_fetch() {
    DmcChannel& d = apu.dmc;
    if (d.bytes_left == 0) return;
    int byte = bus_peek(d.current_address);
    d.sample_buffer = static_cast<uint8_t>(byte & 0xFF);  // nothing there reads $FF
    d.buffer_empty = 0;
    d.current_address = static_cast<uint16_t>((d.current_address + 1) | 0x8000);
    d.bytes_left = static_cast<uint16_t>(d.bytes_left - 1);
    if (d.bytes_left == 0 && d.loop) {
        d.current_address = d.sample_address;
        d.bytes_left = d.sample_length;
    }
}

template <typename Channel>
void clock_envelope(Channel& c) {
    if (c.env_start) {
        c.env_start = 0;
        c.env_decay = 15;
        c.env_divider = c.volume;
        return;
    }
    if (c.env_divider != 0) {
        c.env_divider -= 1;
        return;
    }
    c.env_divider = c.volume;
    if (c.env_decay != 0)
        c.env_decay -= 1;
    else if (c.halt)
        c.env_decay = 15;
}

void clock_sweep(PulseChannel& p) {
    int timer = p.timer;
    int change = timer >> (p.sweep_shift & 7);
    int target;
    if (!p.sweep_negate)
        target = timer + change;
    else if (p.negate_mode == 1)
        target = timer - change - 1;
    else
        target = timer - change;
    if (p.sweep_divider == 0) {
        if (p.sweep_shift != 0 && timer > 7 && p.sweep_enable && target <= 0x7FF)
            p.timer = static_cast<uint16_t>(target);
        p.sweep_reload = 0;
        p.sweep_divider = p.sweep_period;
    } else if (p.sweep_reload) {
        p.sweep_reload = 0;
        p.sweep_divider = p.sweep_period;
    } else {
        p.sweep_divider -= 1;
    }
}

void write_pulse(PulseChannel& p, int reg, uint8_t value) {
    switch (reg) {
    case 0:
        p.duty = value >> 6;
        p.halt = (value >> 5) & 1;
        p.constant = (value >> 4) & 1;
        p.volume = value & 0x0F;
        break;
    case 1:
        p.sweep_enable = value >> 7;
        p.sweep_period = (value >> 4) & 7;
        p.sweep_negate = (value >> 3) & 1;
        p.sweep_shift = value & 7;
        p.sweep_reload = 1;
        break;
    case 2:
        p.timer = static_cast<uint16_t>((p.timer & 0x700) | value);
        break;
    default:
        p.timer = static_cast<uint16_t>((p.timer & 0x0FF) | (value & 7) << 8);
        if (p.enabled) p.length = APU_LENGTH_TABLE[value >> 3];
        p.env_start = 1;
        p.duty_step = 0;
        break;
    }
}

#if !defined(__SSE2__)
// Adds one sample's cycles to a channel's phase and returns the number of
// timer steps due, spending their cycles: the same as subtracting the period
// while phase >= period. More than one step per sample happens only at
// periods below one sample's cycles or right after the period was shortened.
inline int advance_phase(float& phase, float period) {
    const float added = phase + CPU_CYCLES_PER_SAMPLE;
    const int due = added >= period ? 1 : 0;
    float p = due ? added - period : added;
    int steps = due;
    while (p >= period) {
        p -= period;
        ++steps;
    }
    phase = p;
    return steps;
}
#endif

inline uint32_t noise_shift(uint32_t lfsr, int k) { return (lfsr >> 1) | (((lfsr ^ (lfsr >> k)) & 1) << 14); }

// The level a channel has while its waveform is high: fixed between
// frame-sequencer clocks and register writes. 0 when muted.
inline int pulse_volume(const PulseChannel& p) {
    const int timer = p.timer;
    const int target = timer + (timer >> (p.sweep_shift & 7));
    const int audible = (p.enabled != 0) & (p.length != 0) & (timer >= 8) &
                        ((p.sweep_negate != 0) | (target <= 0x7FF));
    const int level = p.constant ? p.volume : p.env_decay;
    return level & -audible;
}

inline int triangle_mask(const TriangleChannel& t) {
    return -((t.enabled != 0) & (t.length != 0) & (t.linear_counter != 0));
}

inline int noise_volume(const NoiseChannel& n) {
    const int level = n.constant ? n.volume : n.env_decay;
    return level & -((n.enabled != 0) & (n.length != 0));
}

// Levels are computed without branches on the duty step and the noise bit,
// which change from sample to sample.
inline int pulse_level(const PulseChannel& p) {
    return pulse_volume(p) & -static_cast<int>(APU_DUTY_TABLE[p.duty & 3][p.duty_step & 7]);
}

inline int triangle_level(const TriangleChannel& t) {
    return APU_TRIANGLE_SEQUENCE[t.step & 31] & triangle_mask(t);
}

inline int noise_level(const NoiseChannel& n) { return noise_volume(n) & -((n.lfsr & 1) ^ 1); }

inline int16_t mix_values(int pulse1, int pulse2, int triangle, int noise, int dmc) {
    const float s = (static_cast<float>(pulse1 + pulse2) * 0.00752f + static_cast<float>(triangle) * 0.00851f +
                     static_cast<float>(noise) * 0.00494f + static_cast<float>(dmc) * 0.00335f) *
                    65534.0f;
    // Clamped to +-32767 (exactly representable), then truncated toward zero.
    float c = s > 32767.0f ? 32767.0f : s;
    c = c < -32767.0f ? -32767.0f : c;
    return static_cast<int16_t>(c);
}

// One output step of the sample channel.
inline void dmc_output_step(DmcChannel& d) {
    if (d.bits_left == 0) {
        d.bits_left = 8;
        if (d.buffer_empty) {
            d.silence = 1;
        } else {
            d.silence = 0;
            d.shift = d.sample_buffer;
            d.buffer_empty = 1;
            if (d.bytes_left != 0) dmc_fetch();
        }
    }
    // +2 up to 127 on a 1 bit, -2 down to 0 on a 0 bit; nothing while silent.
    // Written without branches: the bits of a sample are unpredictable.
    const int out = d.output;
    const int up = (d.shift & 1) & (out <= 125);
    const int down = ((d.shift & 1) ^ 1) & (out >= 2);
    const int live = d.silence ^ 1;
    d.output = static_cast<uint8_t>(out + 2 * ((up - down) & -live));
    d.shift >>= 1;
    d.bits_left -= 1;
}

// The sample channel's level after one output step from each level on a
// 0 bit (entries 0-255) and a 1 bit (entries 256-511).
struct DmcStepTable {
    uint8_t level[512];
};
constexpr DmcStepTable make_dmc_step() {
    DmcStepTable t{};
    for (int out = 0; out < 256; ++out) {
        t.level[out] = static_cast<uint8_t>(out >= 2 ? out - 2 : out);
        t.level[256 + out] = static_cast<uint8_t>(out <= 125 ? out + 2 : out);
    }
    return t;
}
constexpr DmcStepTable DMC_STEP = make_dmc_step();

// Samples are made in passes that hold no frame-sequencer clock: the
// channels' levels for the whole pass first, then the mix.
constexpr int PASS_SAMPLES = 256;

struct PassLevels {
    uint8_t pulse1[PASS_SAMPLES];
    uint8_t pulse2[PASS_SAMPLES];
    uint8_t triangle[PASS_SAMPLES];
    uint8_t noise[PASS_SAMPLES];
    uint8_t dmc[PASS_SAMPLES];
};

// n samples (at most PASS_SAMPLES) with no frame-sequencer clock among them.
// The channels' timers are independent chains, kept in locals and advanced
// side by side.
void run_pass(int16_t* out, int n) {
    PulseChannel& p1 = apu.pulse1;
    PulseChannel& p2 = apu.pulse2;
    TriangleChannel& tri = apu.triangle;
    NoiseChannel& noi = apu.noise;
    DmcChannel& dmc = apu.dmc;

    const float p1_period = static_cast<float>(2 * (p1.timer + 1));
    const float p2_period = static_cast<float>(2 * (p2.timer + 1));
    const float tri_period = static_cast<float>(tri.timer + 1);
    const float noi_period = static_cast<float>(APU_NOISE_PERIODS[noi.period_index & 15]);
    const float dmc_period = static_cast<float>(APU_DMC_RATES[dmc.rate_index & 15]);
    const int p1_volume = pulse_volume(p1);
    const int p2_volume = pulse_volume(p2);
    const int tri_mask = triangle_mask(tri);
    const int noi_volume = noise_volume(noi);
    const int noi_tap = noi.mode ? 6 : 1;
    const uint8_t* p1_duty = APU_DUTY_TABLE[p1.duty & 3];
    const uint8_t* p2_duty = APU_DUTY_TABLE[p2.duty & 3];

    float p1_phase = p1.phase, p2_phase = p2.phase, tri_phase = tri.phase;
    float noi_phase = noi.phase, dmc_phase = dmc.phase;
    int p1_step = p1.duty_step & 7, p2_step = p2.duty_step & 7, tri_step = tri.step & 31;
    uint32_t lfsr = noi.lfsr;
    int dmc_out = dmc.output, dmc_shift = dmc.shift, dmc_bits = dmc.bits_left;
    int dmc_live = dmc.silence ^ 1;

    PassLevels lv;
    // Each channel's level at each of its steps.
    uint8_t p1_wave[8], p2_wave[8], tri_wave[32];
    for (int k = 0; k < 8; ++k) {
        p1_wave[k] = static_cast<uint8_t>(p1_volume & -static_cast<int>(p1_duty[k]));
        p2_wave[k] = static_cast<uint8_t>(p2_volume & -static_cast<int>(p2_duty[k]));
    }
    for (int k = 0; k < 32; ++k) tri_wave[k] = static_cast<uint8_t>(APU_TRIANGLE_SEQUENCE[k] & tri_mask);
#if defined(__SSE2__)
    // The two pulses, the triangle and the noise advance side by side, one
    // lane each, by the same single-precision operations as the one-channel
    // advance (phase + cycles, less the period when that reaches it):
    // added - period is negative exactly when added < period, and then the
    // phase stays added. Their step counts advance in lanes too (the noise
    // lane counts from 0).
    __m128 phases = _mm_setr_ps(p1_phase, p2_phase, tri_phase, noi_phase);
    const __m128 periods = _mm_setr_ps(p1_period, p2_period, tri_period, noi_period);
    const __m128 cycles = _mm_set1_ps(CPU_CYCLES_PER_SAMPLE);
    const __m128i ones = _mm_set1_epi32(1);
    __m128i counts = _mm_setr_epi32(p1_step, p2_step, tri_step, 0);
    // The lanes' step counts after each sample; the pulse and triangle
    // levels are made from them four samples at a time in the mix.
    alignas(16) int32_t count_log[PASS_SAMPLES][4];
    int noi_count = 0;
    __m128 dmc_phases = _mm_set_ss(dmc_phase);
    const __m128 dmc_periods = _mm_set_ss(dmc_period);
#endif
    // further: whether a sample can hold more than one step of a channel.
    const auto make_samples = [&](auto further_steps) {
        constexpr bool further = decltype(further_steps)::value;
        for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
            const __m128 added = _mm_add_ps(phases, cycles);
            const __m128 spent = _mm_sub_ps(added, periods);
            const __m128i early = _mm_srai_epi32(_mm_castps_si128(spent), 31);  // all ones: no step due
            phases = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(early), added), _mm_andnot_ps(_mm_castsi128_ps(early), spent));
            counts = _mm_add_epi32(counts, _mm_add_epi32(early, ones));
            if (further && _mm_movemask_ps(_mm_cmpge_ps(phases, periods))) [[unlikely]] {
                // A period below one sample's cycles: further steps, lane by lane.
                alignas(16) float lane_phase[4];
                alignas(16) float lane_period[4];
                alignas(16) int32_t lane_count[4];
                _mm_store_ps(lane_phase, phases);
                _mm_store_ps(lane_period, periods);
                _mm_store_si128(reinterpret_cast<__m128i*>(lane_count), counts);
                for (int k = 0; k < 4; ++k) {
                    while (lane_phase[k] >= lane_period[k]) {
                        lane_phase[k] -= lane_period[k];
                        ++lane_count[k];
                    }
                }
                phases = _mm_load_ps(lane_phase);
                counts = _mm_load_si128(reinterpret_cast<const __m128i*>(lane_count));
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(count_log[i]), counts);
            const int noi_total = _mm_cvtsi128_si32(_mm_shuffle_epi32(counts, 0xFF));
            const int noi_steps = noi_total - noi_count;
            noi_count = noi_total;
#else
            p1_step += advance_phase(p1_phase, p1_period);
            p2_step += advance_phase(p2_phase, p2_period);
            tri_step += advance_phase(tri_phase, tri_period);
            const int noi_steps = advance_phase(noi_phase, noi_period);
#endif
            const uint32_t shifted = noise_shift(lfsr, noi_tap);
            lfsr ^= (lfsr ^ shifted) & -static_cast<uint32_t>(noi_steps != 0);
            if (further)
                for (int s = 1; s < noi_steps; ++s) lfsr = noise_shift(lfsr, noi_tap);
            // The sample channel: a step within an output cycle is done here
            // without branches; the start of a cycle, or several steps, in the
            // record itself.
#if defined(__SSE2__)
            // The same in the low lane of a register of its own.
            const __m128 dmc_added = _mm_add_ss(dmc_phases, cycles);
            const __m128 dmc_spent = _mm_sub_ss(dmc_added, dmc_periods);
            const __m128 dmc_early = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(dmc_spent), 31));
            dmc_phases = _mm_or_ps(_mm_and_ps(dmc_early, dmc_added), _mm_andnot_ps(dmc_early, dmc_spent));
            int dmc_steps = (_mm_movemask_ps(dmc_early) & 1) ^ 1;
            if (further && _mm_comige_ss(dmc_phases, dmc_periods)) [[unlikely]] {
                float p = _mm_cvtss_f32(dmc_phases);
                while (p >= dmc_period) {
                    p -= dmc_period;
                    ++dmc_steps;
                }
                dmc_phases = _mm_set_ss(p);
            }
#else
            const int dmc_steps = advance_phase(dmc_phase, dmc_period);
#endif
            if (dmc_steps + (dmc_bits == 0) >= 2) {
                dmc.output = static_cast<uint8_t>(dmc_out);
                dmc.shift = static_cast<uint8_t>(dmc_shift);
                dmc.bits_left = static_cast<uint8_t>(dmc_bits);
                for (int s = dmc_steps; s > 0; --s) dmc_output_step(dmc);
                dmc_out = dmc.output;
                dmc_shift = dmc.shift;
                dmc_bits = dmc.bits_left;
                dmc_live = dmc.silence ^ 1;
            } else {
                const int stepped = DMC_STEP.level[(dmc_shift & 1) << 8 | dmc_out];
                dmc_out = (dmc_live & dmc_steps) ? stepped : dmc_out;
                dmc_shift >>= dmc_steps;
                dmc_bits -= dmc_steps;
            }

#if !defined(__SSE2__)
            lv.pulse1[i] = p1_wave[p1_step & 7];
            lv.pulse2[i] = p2_wave[p2_step & 7];
            lv.triangle[i] = tri_wave[tri_step & 31];
#endif
            lv.noise[i] = static_cast<uint8_t>(noi_volume & -static_cast<int>((lfsr & 1) ^ 1));
            lv.dmc[i] = static_cast<uint8_t>(dmc_out);
        }
    };
#if defined(__SSE2__)
    // With every period at least one sample's cycles + 1 and every phase
    // below its period, a sample holds at most one step of each channel:
    // phase + cycles < 2 * period - 1 (an integer), so the sum rounds to at
    // most 2 * period - 1, and the exact difference left is below the period.
    const float single = CPU_CYCLES_PER_SAMPLE + 1.0f;
    const bool at_most_one = p1_period >= single && p2_period >= single && tri_period >= single &&
                             noi_period >= single && dmc_period >= single && p1_phase < p1_period &&
                             p2_phase < p2_period && tri_phase < tri_period && noi_phase < noi_period &&
                             dmc_phase < dmc_period;
    if (at_most_one)
        make_samples(std::false_type{});
    else
#endif
        make_samples(std::true_type{});
#if defined(__SSE2__)
    p1_step = count_log[n - 1][0];
    p2_step = count_log[n - 1][1];
    tri_step = count_log[n - 1][2];
    // Levels of samples first..n-1 from their step counts.
    const auto scalar_levels = [&](int first) {
        for (int i = first; i < n; ++i) {
            lv.pulse1[i] = p1_wave[count_log[i][0] & 7];
            lv.pulse2[i] = p2_wave[count_log[i][1] & 7];
            lv.triangle[i] = tri_wave[count_log[i][2] & 31];
        }
    };
#endif
    p1_step &= 7;
    p2_step &= 7;
    tri_step &= 31;

#if defined(__SSE2__)
    alignas(16) float final_phase[4];
    _mm_store_ps(final_phase, phases);
    p1_phase = final_phase[0];
    p2_phase = final_phase[1];
    tri_phase = final_phase[2];
    noi_phase = final_phase[3];
    dmc_phase = _mm_cvtss_f32(dmc_phases);
#endif
    p1.phase = p1_phase;
    p1.duty_step = static_cast<uint8_t>(p1_step);
    p2.phase = p2_phase;
    p2.duty_step = static_cast<uint8_t>(p2_step);
    tri.phase = tri_phase;
    tri.step = static_cast<uint8_t>(tri_step);
    noi.phase = noi_phase;
    noi.lfsr = static_cast<uint16_t>(lfsr);
    dmc.phase = dmc_phase;
    dmc.output = static_cast<uint8_t>(dmc_out);
    dmc.shift = static_cast<uint8_t>(dmc_shift);
    dmc.bits_left = static_cast<uint8_t>(dmc_bits);

    if (apu_shadow_enabled()) {
#if defined(__SSE2__)
        scalar_levels(0);
#endif
        for (int i = 0; i < n; ++i) {
            const ChannelLevels levels = {lv.pulse1[i], lv.pulse2[i], lv.triangle[i], lv.noise[i], lv.dmc[i]};
            const int16_t canonical = mix_values(levels.pulse1, levels.pulse2, levels.triangle, levels.noise,
                                                 levels.dmc);
            out[i] = apu_shadow_filter(canonical, &levels);
        }
    } else {
        int i = 0;
#if defined(__SSE2__)
        // Four samples at a time: the same single-precision operations in
        // the same order, so the same samples as mix_values.
        const __m128 w_pulse = _mm_set1_ps(0.00752f), w_tri = _mm_set1_ps(0.00851f);
        const __m128 w_noise = _mm_set1_ps(0.00494f), w_dmc = _mm_set1_ps(0.00335f);
        const __m128 scale = _mm_set1_ps(65534.0f);
        const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32767.0f);
        const __m128i zero = _mm_setzero_si128();
        const auto bytes = [](const uint8_t* p) {
            int32_t v;
            std::memcpy(&v, p, 4);
            return _mm_cvtsi32_si128(v);
        };
        const auto widen_bytes = [zero](__m128i b) {
            return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
        };
        const auto widen = [&](const uint8_t* p) { return widen_bytes(bytes(p)); };
        // A pulse is high at duty steps 1..width (steps 1-2 inverted for
        // duty 3): the duty table's rows.
        const auto pulse_high = [](__m128i step, int duty) {
            static constexpr int WIDTH[4] = {1, 2, 4, 2};
            const __m128i s = _mm_and_si128(step, _mm_set1_epi32(7));
            const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(s, _mm_setzero_si128()),
                                             _mm_cmpgt_epi32(_mm_set1_epi32(WIDTH[duty] + 1), s));
            return duty == 3 ? _mm_xor_si128(in, _mm_set1_epi32(-1)) : in;
        };
        const int p1_duty_row = p1.duty & 3, p2_duty_row = p2.duty & 3;
        const __m128i p1_vol = _mm_set1_epi32(p1_volume), p2_vol = _mm_set1_epi32(p2_volume);
        const __m128i tri_on = _mm_set1_epi32(tri_mask & 15);
        const __m128i fifteen = _mm_set1_epi32(15), sixteen = _mm_set1_epi32(16);
        for (; i + 4 <= n; i += 4) {
            // Four samples' counts, one channel per register.
            const __m128i r0 = _mm_load_si128(reinterpret_cast<const __m128i*>(count_log[i]));
            const __m128i r1 = _mm_load_si128(reinterpret_cast<const __m128i*>(count_log[i + 1]));
            const __m128i r2 = _mm_load_si128(reinterpret_cast<const __m128i*>(count_log[i + 2]));
            const __m128i r3 = _mm_load_si128(reinterpret_cast<const __m128i*>(count_log[i + 3]));
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
            const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
            const __m128i c_p1 = _mm_unpacklo_epi64(t0, t1), c_p2 = _mm_unpackhi_epi64(t0, t1);
            const __m128i c_tri = _mm_and_si128(_mm_unpacklo_epi64(t2, t3), _mm_set1_epi32(31));
            const __m128i l_p1 = _mm_and_si128(pulse_high(c_p1, p1_duty_row), p1_vol);
            const __m128i l_p2 = _mm_and_si128(pulse_high(c_p2, p2_duty_row), p2_vol);
            // Triangle: 15 - step on steps 0-15, step - 16 on steps 16-31.
            const __m128i falling = _mm_and_si128(_mm_cmpgt_epi32(sixteen, c_tri), fifteen);
            const __m128i l_tri = _mm_and_si128(_mm_xor_si128(_mm_and_si128(c_tri, fifteen), falling), tri_on);
            // Pulse levels are at most 15: their sum is that of the bytes.
            const __m128 pulses = _mm_cvtepi32_ps(_mm_add_epi32(l_p1, l_p2));
            __m128 s = _mm_add_ps(_mm_mul_ps(pulses, w_pulse), _mm_mul_ps(_mm_cvtepi32_ps(l_tri), w_tri));
            s = _mm_add_ps(s, _mm_mul_ps(widen(lv.noise + i), w_noise));
            s = _mm_add_ps(s, _mm_mul_ps(widen(lv.dmc + i), w_dmc));
            s = _mm_mul_ps(s, scale);
            s = _mm_max_ps(_mm_min_ps(s, hi), lo);
            const __m128i v = _mm_cvttps_epi32(s);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(v, v));
        }
        scalar_levels(i);
#endif
        for (; i < n; ++i)
            out[i] = mix_values(lv.pulse1[i], lv.pulse2[i], lv.triangle[i], lv.noise[i], lv.dmc[i]);
    }
}

}  // namespace

void apu_reset() {
    std::memset(&apu, 0, sizeof apu);
    apu.pulse1.negate_mode = 1;
    apu.pulse2.negate_mode = 2;
    apu.noise.lfsr = 1;
    apu.dmc.buffer_empty = 1;
    apu.dmc.silence = 1;
    apu_shadow_init();
}

void apu_write_register(uint16_t addr, uint8_t value) {
    if (addr >= 0x4000 && addr <= 0x4003) {
        write_pulse(apu.pulse1, addr & 3, value);
        return;
    }
    if (addr >= 0x4004 && addr <= 0x4007) {
        write_pulse(apu.pulse2, addr & 3, value);
        return;
    }
    TriangleChannel& t = apu.triangle;
    NoiseChannel& n = apu.noise;
    DmcChannel& d = apu.dmc;
    switch (addr) {
    case 0x4008:
        t.control = value >> 7;
        t.linear_reload = value & 0x7F;
        break;
    case 0x400A:
        t.timer = static_cast<uint16_t>((t.timer & 0x700) | value);
        break;
    case 0x400B:
        t.timer = static_cast<uint16_t>((t.timer & 0x0FF) | (value & 7) << 8);
        if (t.enabled) t.length = APU_LENGTH_TABLE[value >> 3];
        t.linear_reload_flag = 1;
        break;
    case 0x400C:
        n.halt = (value >> 5) & 1;
        n.constant = (value >> 4) & 1;
        n.volume = value & 0x0F;
        break;
    case 0x400E:
        n.mode = value >> 7;
        n.period_index = value & 0x0F;
        break;
    case 0x400F:
        if (n.enabled) n.length = APU_LENGTH_TABLE[value >> 3];
        n.env_start = 1;
        break;
    case 0x4010:
        d.irq_enable = value >> 7;
        d.loop = (value >> 6) & 1;
        d.rate_index = value & 0x0F;
        break;
    case 0x4011:
        d.output = value & 0x7F;
        break;
    case 0x4012:
        d.sample_address = static_cast<uint16_t>(0xC000 + 64 * value);
        break;
    case 0x4013:
        d.sample_length = static_cast<uint16_t>(16 * value + 1);
        break;
    case 0x4015:
        apu.pulse1.enabled = value & 1;
        apu.pulse2.enabled = (value >> 1) & 1;
        t.enabled = (value >> 2) & 1;
        n.enabled = (value >> 3) & 1;
        d.enabled = (value >> 4) & 1;
        if (!apu.pulse1.enabled) apu.pulse1.length = 0;
        if (!apu.pulse2.enabled) apu.pulse2.length = 0;
        if (!t.enabled) t.length = 0;
        if (!n.enabled) n.length = 0;
        if (!d.enabled) {
            d.bytes_left = 0;
        } else if (d.bytes_left == 0) {
            d.current_address = d.sample_address;
            d.bytes_left = d.sample_length;
            dmc_fetch();  // nothing to fetch while no length has been written
        }
        break;
    case 0x4017:
        if (value & 0x80) {
            apu_clock_quarter();
            apu_clock_half();
        }
        break;
    default:  // $4009, $400D, $4014, $4016 and above $4017
        break;
    }
}

uint8_t apu_read_status() {
    uint8_t status = 0;
    if (apu.pulse1.length) status |= 0x01;
    if (apu.pulse2.length) status |= 0x02;
    if (apu.triangle.length) status |= 0x04;
    if (apu.noise.length) status |= 0x08;
    if (apu.dmc.bytes_left) status |= 0x10;
    return status;
}

void apu_clock_quarter() {
    clock_envelope(apu.pulse1);
    clock_envelope(apu.pulse2);
    clock_envelope(apu.noise);
    TriangleChannel& t = apu.triangle;
    if (t.linear_reload_flag)
        t.linear_counter = t.linear_reload;
    else if (t.linear_counter != 0)
        t.linear_counter -= 1;
    if (!t.control) t.linear_reload_flag = 0;
}

void apu_clock_half() {
    if (apu.pulse1.length && !apu.pulse1.halt) apu.pulse1.length -= 1;
    if (apu.pulse2.length && !apu.pulse2.halt) apu.pulse2.length -= 1;
    if (apu.triangle.length && !apu.triangle.control) apu.triangle.length -= 1;
    if (apu.noise.length && !apu.noise.halt) apu.noise.length -= 1;
    clock_sweep(apu.pulse1);
    clock_sweep(apu.pulse2);
}

int16_t apu_mix_sample(ChannelLevels* levels) {
    const int p1 = pulse_level(apu.pulse1);
    const int p2 = pulse_level(apu.pulse2);
    const int tri = triangle_level(apu.triangle);
    const int noi = noise_level(apu.noise);
    const int dmc = apu.dmc.output;
    if (levels) {
        levels->pulse1 = static_cast<uint8_t>(p1);
        levels->pulse2 = static_cast<uint8_t>(p2);
        levels->triangle = static_cast<uint8_t>(tri);
        levels->noise = static_cast<uint8_t>(noi);
        levels->dmc = static_cast<uint8_t>(dmc);
    }
    return mix_values(p1, p2, tri, noi, dmc);
}

// Per sample, in this order: pulse 1, pulse 2, triangle, noise and the
// sample channel advance by one sample's cycles, then the levels are mixed.
// The frame sequencer clocks before samples 0, n/4, n/2 and 3n/4 (a
// half-frame clock too at the second and fourth); one position at most per
// sample, so positions that coincide in a very short block are skipped.
void apu_generate(int16_t* out, int count) {
    if (out == nullptr || count <= 0) return;
    const int positions[4] = {0, count / 4, count / 2, 3 * count / 4};
    int next = 0;
    int j = 0;
    while (j < count) {
        if (next < 4 && j == positions[next]) {
            apu_clock_quarter();
            if (next == 1 || next == 3) apu_clock_half();
            ++next;
            while (next < 4 && positions[next] <= j) ++next;
        }
        const int end = next < 4 ? positions[next] : count;
        while (j < end) {
            const int n = end - j < PASS_SAMPLES ? end - j : PASS_SAMPLES;
            run_pass(out + j, n);
            j += n;
        }
    }
}
