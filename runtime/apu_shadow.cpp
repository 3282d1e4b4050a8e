/*
 * Rebuilds each sample from the channel levels with a nonlinear mixing formula and plays that
 * shadow mix in place of the canonical one only while the two agree. apu_shadow_filter computes
 * the shadow sample and passes both signals to apu_shadow_analyse, which smooths them into
 * envelopes, stores decimated records and judges each full window. Verdicts move the shared
 * analyser between inactive and active, and the filter reads that flag and the calibrated gain to
 * choose its output. apu_shadow_init must run first, since it sets the enable switch and the
 * analyser's non-zero starting values.
 */
#include "runtime/apu_shadow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint8_t shadow_enabled;
// Counts printed messages, not reverts, so it stops at the report limit while the analyser's
// divergences keeps rising.
uint64_t degraded_reports;
ShadowAnalyser shadow_analyser;

namespace {

constexpr float ENVELOPE_RATE = 0.0075f;
constexpr double QUIET_LEVEL = 0.002;
constexpr double FLAT_VARIANCE = 1e-10;
constexpr double MIN_SUM_SQUARES = 1e-12;
constexpr uint32_t MAX_LEAD = 56;  // records by which the shadow may lead
constexpr uint32_t PAIRED = SHADOW_WINDOW_RECORDS - MAX_LEAD;  // 968

struct WindowMeasure {
    double level;        // canonical level
    double ratio;        // shadow level / canonical level
    double correlation;  // best offset correlation; 1 when flat, 0 when unmeasured
    bool flat;
    bool measured;
};

// A constant envelope has no variation to correlate, so such a window has to be recognised first
// and judged on level alone. The result compares the sum of both members' variances with the
// threshold, each taken around its own mean.
bool window_is_flat(const ShadowAnalyser* a) {
    double mean[2] = {0.0, 0.0};
    for (uint32_t r = 0; r < SHADOW_WINDOW_RECORDS; ++r)
        for (int m = 0; m < 2; ++m) mean[m] += a->canon_history[r][m];
    for (int m = 0; m < 2; ++m) mean[m] /= SHADOW_WINDOW_RECORDS;
    double squares = 0.0;
    for (uint32_t r = 0; r < SHADOW_WINDOW_RECORDS; ++r)
        for (int m = 0; m < 2; ++m) {
            const double dev = a->canon_history[r][m] - mean[m];
            squares += dev * dev;
        }
    return squares / SHADOW_WINDOW_RECORDS <= FLAT_VARIANCE;
}

// Canonical records MAX_LEAD.. against shadow records o.., for every even
// lead from 0 to MAX_LEAD records; the best offset's mean correlation over the
// members that vary.
bool best_correlation(const ShadowAnalyser* a, double* best) {
    // The canonical slice is the same for every lead, so its mean and sum of squares are worked
    // out once, outside the search.
    double canon_mean[2] = {0.0, 0.0};
    double canon_squares[2] = {0.0, 0.0};
    for (int m = 0; m < 2; ++m) {
        for (uint32_t i = 0; i < PAIRED; ++i) canon_mean[m] += a->canon_history[MAX_LEAD + i][m];
        canon_mean[m] /= PAIRED;
        for (uint32_t i = 0; i < PAIRED; ++i) {
            const double dev = a->canon_history[MAX_LEAD + i][m] - canon_mean[m];
            canon_squares[m] += dev * dev;
        }
    }
    bool measured = false;
    // The lead is MAX_LEAD - o: o = 56 compares equal times, while o = 0 pairs shadow record 0
    // with canonical record 56. The highest index is 56 + 967 = 1023, the last record of the
    // window.
    for (int o = static_cast<int>(MAX_LEAD); o >= 0; o -= 2) {
        double sum = 0.0;
        int members = 0;
        for (int m = 0; m < 2; ++m) {
            double shadow_mean = 0.0;
            for (uint32_t i = 0; i < PAIRED; ++i) shadow_mean += a->shadow_history[o + i][m];
            shadow_mean /= PAIRED;
            double shadow_squares = 0.0;
            double products = 0.0;
            for (uint32_t i = 0; i < PAIRED; ++i) {
                const double dc = a->canon_history[MAX_LEAD + i][m] - canon_mean[m];
                const double ds = a->shadow_history[o + i][m] - shadow_mean;
                shadow_squares += ds * ds;
                products += dc * ds;
            }
            // A member that barely varies on either side is left out, which also keeps the divisor
            // away from zero.
            if (canon_squares[m] > MIN_SUM_SQUARES && shadow_squares > MIN_SUM_SQUARES) {
                sum += products / std::sqrt(canon_squares[m] * shadow_squares);
                ++members;
            }
        }
        if (members == 0) continue;
        const double k = sum / members;
        if (!measured || k > *best) *best = k;
        measured = true;
    }
    return measured;
}

WindowMeasure measure_window(const ShadowAnalyser* a) {
    WindowMeasure w{};
    double canon_sum = 0.0;
    double shadow_sum = 0.0;
    for (uint32_t r = 0; r < SHADOW_WINDOW_RECORDS; ++r)
        for (int m = 0; m < 2; ++m) {
            canon_sum += a->canon_history[r][m];
            shadow_sum += a->shadow_history[r][m];
        }
    w.level = canon_sum / (2.0 * SHADOW_WINDOW_RECORDS);
    // Returning here avoids dividing by a level near zero. The ratio stays 0, so a caller must
    // test the level before using it.
    if (w.level < QUIET_LEVEL) return w;
    w.ratio = (shadow_sum / (2.0 * SHADOW_WINDOW_RECORDS)) / w.level;
    w.flat = window_is_flat(a);
    if (w.flat) {
        w.correlation = 1.0;
        w.measured = true;
    } else {
        w.correlation = 0.0;
        w.measured = best_correlation(a, &w.correlation);
        if (!w.measured) w.correlation = 0.0;
    }
    return w;
}

void collect_ratio(ShadowAnalyser* a, double ratio) {
    // The slots form a ring: a fourth ratio overwrites the first, so the mean covers the latest
    // three.
    a->cal_ratios[a->cal_count % 3] = static_cast<float>(ratio);
    a->cal_count += 1;
    if (a->cal_count < 3) return;
    const float m = (a->cal_ratios[0] + a->cal_ratios[1] + a->cal_ratios[2]) / 3.0f;
    if (!(m > 0.0f)) return;
    // All three ratios must lie within 10% of their mean. Ratios of 0.8, 0.8, 0.8 give a gain of
    // 1.25, but 0.7, 0.8, 0.9 are refused because 0.7 / 0.8 is 12.5% low. The negated test also
    // refuses NaN.
    for (float r : a->cal_ratios)
        if (!(std::fabs(r / m - 1.0f) < 0.1f)) return;
    float gain = a->gain / m;
    if (gain < 0.25f) gain = 0.25f;
    if (gain > 4.0f) gain = 4.0f;
    a->gain = gain;
    a->calibrated = 1;
    a->strikes = 0;
}

int judge_good(ShadowAnalyser* a) {
    a->low_correlation = 0;
    if (a->active) {
        // A good window cancels one strike rather than all, so scattered bad windows are forgiven
        // but frequent ones still add up.
        if (a->strikes != 0) a->strikes -= 1;
    } else {
        a->good_windows += 1;
        if (a->good_windows >= a->lock_windows) {
            a->active = 1;
            a->strikes = 0;
        }
    }
    return SHADOW_GOOD_WINDOW;
}

int judge_bad(ShadowAnalyser* a, const WindowMeasure& w, bool on_correlation) {
    a->low_correlation = on_correlation ? 1 : 0;
    if (!a->active) {
        // Activation needs lock_windows good verdicts with no bad one between them; windows
        // without a verdict leave the run intact.
        a->good_windows = 0;
        return SHADOW_BAD_WINDOW;
    }
    a->strikes += 1;
    // The third outstanding strike reverts to the canonical mix. Each revert doubles the good
    // windows needed to return, up to the cap: from the reset value of 1, the first revert asks
    // for 2.
    if (a->strikes > 2) {
        std::snprintf(a->reason, sizeof a->reason,
                      "shadow/canon correlation %.2f, level ratio %.2f (driver variant or "
                      "unsupported feature)",
                      w.correlation, w.ratio);
        a->lock_windows *= 2;
        if (a->lock_windows > SHADOW_MAX_LOCK_WINDOWS) a->lock_windows = SHADOW_MAX_LOCK_WINDOWS;
        if (a->lock_windows == 0) a->lock_windows = 1;
        a->active = 0;
        a->good_windows = 0;
        a->strikes = 0;
        a->divergences += 1;
    }
    return SHADOW_BAD_WINDOW;
}

}  // namespace

void apu_shadow_reset(ShadowAnalyser* a) {
    std::memset(a, 0, sizeof *a);
    // Calibration divides the existing gain by the measured ratio, so it has to start at 1 and not
    // at the zero left by memset.
    a->gain = 1.0f;
    a->lock_windows = 1;
}

void apu_shadow_init() {
    const char* value = std::getenv("TOVRIK_AUDIO_SHADOW");
    // Unset, empty or starting with '0' means off; any other text turns the shadow on.
    shadow_enabled = (value != nullptr && value[0] != '\0' && value[0] != '0') ? 1 : 0;
    apu_shadow_reset(&shadow_analyser);
    degraded_reports = 0;
    if (shadow_enabled)
        std::fputs(
            "[apu_shadow] enabled (float nonlinear re-render, verified vs canon; reverts loudly on "
            "divergence)\n",
            stderr);
}

uint8_t apu_shadow_enabled() { return shadow_enabled; }

int apu_shadow_analyse(ShadowAnalyser* a, float canon_left, float canon_right, float shadow_left,
                       float shadow_right) {
    const float input[4] = {canon_left, canon_right, shadow_left, shadow_right};
    // Each call closes 0.75% of the gap to the rectified input. A steady 1.0 from rest gives
    // 0.0075, then about 0.0149.
    for (int k = 0; k < 4; ++k)
        a->envelope[k] = a->envelope[k] + (std::fabs(input[k]) - a->envelope[k]) * ENVELOPE_RATE;

    if (a->decimation + 1 < SHADOW_DECIMATION) {
        a->decimation += 1;
        return SHADOW_NO_VERDICT;
    }
    a->decimation = 0;
    if (a->history_count >= SHADOW_WINDOW_RECORDS) a->history_count = 0;
    a->canon_history[a->history_count][0] = a->envelope[0];
    a->canon_history[a->history_count][1] = a->envelope[1];
    a->shadow_history[a->history_count][0] = a->envelope[2];
    a->shadow_history[a->history_count][1] = a->envelope[3];
    a->history_count += 1;
    if (a->history_count < SHADOW_WINDOW_RECORDS) return SHADOW_NO_VERDICT;
    // Starting again from zero makes windows follow one another without overlap.
    a->history_count = 0;

    const WindowMeasure w = measure_window(a);
    // Silence changes neither strikes nor the run of good windows.
    if (w.level < QUIET_LEVEL) return SHADOW_NO_VERDICT;  // too quiet to judge
    a->last_correlation = static_cast<float>(w.correlation);
    a->last_ratio = static_cast<float>(w.ratio);

    const double r = w.ratio;
    // Before calibration, a window whose shape matches is sorted by level: 1.0 is good, 0.1 is
    // bad, and 0.8 is collected for the gain. After six collected windows without agreement, the
    // wider 0.55 to 1.6 range decides instead.
    if (!a->calibrated && (w.flat || w.correlation >= 0.7)) {
        if (r >= 0.85 && r <= 1.15) return judge_good(a);
        if (r < 0.2 || r > 5.0) return judge_bad(a, w, false);
        if (a->cal_count <= 5) {
            collect_ratio(a, r);
            return SHADOW_NO_VERDICT;
        }
        if (r < 0.55 || r > 1.6) return judge_bad(a, w, false);
        return judge_good(a);
    }
    if (r < 0.55 || r > 1.6) return judge_bad(a, w, false);
    if (w.flat || (w.measured && w.correlation >= 0.5)) return judge_good(a);
    return judge_bad(a, w, true);
}

int16_t apu_shadow_filter(int16_t canonical, const ChannelLevels* levels) {
    if (!shadow_enabled || levels == nullptr) return canonical;
    const float x = static_cast<float>(canonical) / 32768.0f;
    const float p = static_cast<float>(levels->pulse1 + levels->pulse2);
    // The zero test avoids dividing by zero when both pulses are silent. Two pulses at 15 give p =
    // 30 and 95.88 / (270.93 + 100), about 0.258.
    const float pulse_part = p == 0.0f ? 0.0f : 95.88f / (8128.0f / p + 100.0f);
    const float t = static_cast<float>(levels->triangle) / 8227.0f +
                    static_cast<float>(levels->noise) / 12241.0f +
                    static_cast<float>(levels->dmc) / 22638.0f;
    const float other_part = t == 0.0f ? 0.0f : 159.79f / (1.0f / t + 100.0f);
    const float shadow = (pulse_part + other_part) * 65534.0f;
    const float y = shadow / 32768.0f;

    ShadowAnalyser* a = &shadow_analyser;
    // The mix is mono, so each signal fills both its left and right inputs. Analysis runs even
    // while inactive, because its verdicts are what can activate the shadow.
    const int verdict = apu_shadow_analyse(a, x, x, y, y);
    if (verdict == SHADOW_BAD_WINDOW && a->reason[0] != '\0') {
        if (degraded_reports < SHADOW_REPORT_LIMIT) {
            std::fprintf(stderr,
                         "[apu_shadow] DEGRADED revert: %s — falling back to canon APU mix\n",
                         a->reason);
            degraded_reports += 1;
        }
        // Cleared even when the report limit suppressed the message, so a later bad window does
        // not report an old revert.
        a->reason[0] = '\0';
    }
    if (!a->active) return canonical;
    const float out = a->gain * shadow;
    // Clamping must precede the cast, as converting an out-of-range float to int16_t is undefined.
    // Full levels on all channels already reach about 65534 before gain.
    if (out > 32767.0f) return 32767;
    if (out < -32768.0f) return -32768;
    return static_cast<int16_t>(out);
}
