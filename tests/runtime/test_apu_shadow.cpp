// Shadow audio: the switch, the nonlinear mix, the window analyser with its
// verdicts and calibration, and the switch-over and fall-back of the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/apu.h"
#include "runtime/apu_shadow.h"
#include "runtime/crc32.h"
#include "tests/support/support.h"

namespace {

constexpr int WINDOW = static_cast<int>(SHADOW_DECIMATION * SHADOW_WINDOW_RECORDS);  // 65536

const char* const ENABLED_LINE =
    "[apu_shadow] enabled (float nonlinear re-render, verified vs canon; reverts loudly on divergence)\n";

// Each test starts with the variable unset and the runtime reset, then works on the global
// shadow_analyser and degraded_reports. Tests that need the feature on call enable(). Those that
// drive the analyser directly call apu_shadow_reset() instead and leave the switch off.
class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* v = std::getenv("TOVRIK_AUDIO_SHADOW");
        // Kept apart from the text so that TearDown can tell a variable that was set but empty
        // from one that was not set at all.
        had_env_ = v != nullptr;
        // Copied into a string before the unsetenv below, because the pointer from getenv need not
        // stay valid once the environment changes.
        if (v) saved_env_ = v;
        // Removed before the runtime is reset, because apu_reset() reads the variable and a value
        // from the developer's shell would otherwise decide whether the feature is on.
        unsetenv("TOVRIK_AUDIO_SHADOW");
        testsupport::reset_runtime();
    }
    // Restores only the environment. The globals keep what the test left in them until the next
    // SetUp.
    void TearDown() override {
        if (had_env_)
            setenv("TOVRIK_AUDIO_SHADOW", saved_env_.c_str(), 1);
        else
            unsetenv("TOVRIK_AUDIO_SHADOW");
    }
    // Switches the feature on as at power-on; returns what went to stderr.
    static std::string enable() {
        setenv("TOVRIK_AUDIO_SHADOW", "1", 1);
        // The capture must be open before the init call, which prints the line that is returned
        // here.
        testsupport::capture_stderr();
        apu_shadow_init();
        return testsupport::captured_stderr();
    }

private:
    bool had_env_ = false;
    std::string saved_env_;
};

// Feeds count samples through the filter; returns the outputs.
std::vector<int16_t> feed(int16_t canonical, ChannelLevels levels, int count) {
    // Output i belongs to input sample i, so out.back() is the output for the very sample on which
    // a window is judged when count is a multiple of WINDOW.
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = apu_shadow_filter(canonical, &levels);
    return out;
}

// Feeds whole windows of constant pairs to an analyser; returns the verdict
// of each window.
std::vector<int> analyse_windows(ShadowAnalyser* a, float canon, float shadow, int windows) {
    // The analyser must stand at a window boundary on entry. If it were part of the way through a
    // window, the verdict would come before the last sample of the loop and the check inside would
    // fail. State carries over between calls, so one call can settle the envelopes for the next.
    std::vector<int> verdicts;
    for (int w = 0; w < windows; ++w) {
        int v = SHADOW_NO_VERDICT;
        for (int i = 0; i < WINDOW; ++i) {
            const int r = apu_shadow_analyse(a, canon, canon, shadow, shadow);
            // A verdict may come only with the last sample of a window; each earlier call has to
            // answer SHADOW_NO_VERDICT.
            if (i < WINDOW - 1) {
                EXPECT_EQ(r, SHADOW_NO_VERDICT);
            }
            v = r;
        }
        verdicts.push_back(v);
    }
    return verdicts;
}

// The order matters: the first two levels are summed as the pulses, and the last three are
// weighted by 1/8227, 1/12241 and 1/22638, as NonlinearMixValues works out.
constexpr ChannelLevels PULSES_FULL = {15, 15, 0, 0, 0};
constexpr ChannelLevels SILENT = {0, 0, 0, 0, 0};
// The nonlinear value of two pulses at 15: 95.88 / (8128 / 30 + 100) x 65534.
const double PULSES_FULL_SHADOW = 95.88 / (8128.0 / 30.0 + 100.0) * 65534.0;
// A canonical sample at the same level as that shadow, for a ratio of 1.
constexpr int16_t MATCHING_CANON = 16940;

// Counts occurrences, not lines, so the needle should be text that appears once per line. The
// search resumes one character after each hit, and the needle must not be empty, since that would
// match at each position.
int count_lines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) ++n;
    return n;
}

// The first character decides: unset, empty or a leading '0' means off, and anything else means
// on. So "0yes" is off, while " 0" with its leading space and even "false" are on.
TEST_F(ShadowTest, SwitchValues) {
    struct Case {
        const char* value;  // nullptr: unset
        bool on;
    };
    const Case cases[] = {
        {nullptr, false}, {"", false},   {"0", false}, {"00", false}, {"0yes", false},
        {"1", true},      {"x", true},   {"yes", true}, {" 0", true},  {"false", true},
    };
    for (const Case& c : cases) {
        // A null value has to take the other branch, as setenv needs a real string.
        if (c.value)
            setenv("TOVRIK_AUDIO_SHADOW", c.value, 1);
        else
            unsetenv("TOVRIK_AUDIO_SHADOW");
        testsupport::capture_stderr();
        // The switch is read again on each reset, which lets one test walk through all the values.
        apu_reset();
        const std::string err = testsupport::captured_stderr();
        // Quotes the value so that a failure message tells an empty string from an unset variable.
        const std::string shown = c.value ? std::string("\"") + c.value + "\"" : "unset";
        EXPECT_EQ(apu_shadow_enabled(), c.on ? 1 : 0) << shown;
        // Compares the whole output, so switching on prints exactly one line and staying off
        // prints nothing.
        EXPECT_EQ(err, c.on ? ENABLED_LINE : "") << shown;
    }
}

TEST_F(ShadowTest, InitResetsTheAnalyser) {
    // The values written here all differ from the power-on ones checked below, so a field that the
    // init call forgot would show up.
    shadow_analyser.active = 1;
    shadow_analyser.gain = 3.0f;
    shadow_analyser.lock_windows = 8;
    shadow_analyser.history_count = 17;
    degraded_reports = 9;
    enable();
    EXPECT_EQ(shadow_analyser.active, 0);
    EXPECT_EQ(shadow_analyser.gain, 1.0f);
    EXPECT_EQ(shadow_analyser.lock_windows, 1u);
    EXPECT_EQ(shadow_analyser.history_count, 0u);
    EXPECT_EQ(shadow_analyser.cal_count, 0u);
    EXPECT_EQ(degraded_reports, 0u);
}

TEST_F(ShadowTest, OffPassesTheCanonicalSampleAndAnalysesNothing) {
    ASSERT_EQ(apu_shadow_enabled(), 0);
    shadow_analyser.active = 1;  // even an active record is not consulted while off
    // The last set mixes several channels at once, so its nonlinear value would differ from the
    // canonical samples passed in if the shadow were used by mistake.
    const ChannelLevels levels[] = {PULSES_FULL, SILENT, {3, 9, 15, 2, 100}};
    for (const ChannelLevels& l : levels)
        for (int16_t c : {int16_t{0}, int16_t{1234}, int16_t{32767}, int16_t{-5}})
            EXPECT_EQ(apu_shadow_filter(c, &l), c);
    // This is the telling check: 3 level sets times 4 samples make 12 calls, which a running
    // analyser would have counted here. They are too few for a record, so history_count alone
    // could not show it.
    EXPECT_EQ(shadow_analyser.decimation, 0u);
    EXPECT_EQ(shadow_analyser.history_count, 0u);
}

// While the shadow has not earned a window the output is the canonical mix,
// but every generated sample reaches the analyser.
TEST_F(ShadowTest, GenerateFeedsTheAnalyserAndKeepsCanonicalOutputWhileInactive) {
    // Runs once with the switch off and once with it on, and must start from the same sound state
    // both times. The first run relies on the reset in SetUp, the second on the apu_reset() below.
    auto play = [] {
        apu_write_register(0x4015, 0x0F);
        apu_write_register(0x4000, 0xBF);
        // Timer 0xFD gives the pulse 1789773 / (16 x 254), about 440 Hz; the triangle's 0x7E gives
        // 1789773 / (32 x 127), the same pitch.
        apu_write_register(0x4002, 0xFD);
        apu_write_register(0x4003, 0x08);
        apu_write_register(0x4008, 0xFF);
        apu_write_register(0x400A, 0x7E);
        apu_write_register(0x400B, 0x08);
        std::vector<int16_t> out(10 * 735);
        for (int f = 0; f < 10; ++f) apu_generate(out.data() + f * 735, 735);
        // The checksum covers all 7350 samples, so one differing sample is enough to fail the
        // comparison.
        return crc32(out.data(), out.size() * sizeof(int16_t));
    };
    const uint32_t canonical = play();
    setenv("TOVRIK_AUDIO_SHADOW", "1", 1);
    testsupport::capture_stderr();
    // Does two jobs: it restarts the sound state for the second run and picks up the new switch
    // value. The captured line is thrown away.
    apu_reset();
    testsupport::captured_stderr();
    ASSERT_EQ(apu_shadow_enabled(), 1);
    EXPECT_EQ(play(), canonical);
    // 7350 samples make 114 whole records of 64 (7296 samples) with 54 left over. That is far
    // short of the 65536 samples of a window, so no verdict can switch the output during the run.
    EXPECT_EQ(shadow_analyser.history_count, 7350u / 64u);
    EXPECT_EQ(shadow_analyser.decimation, 7350u % 64u);
}

TEST_F(ShadowTest, SilenceGivesZeroWithoutDividingByZero) {
    enable();
    // Set by hand so that the output really comes from the nonlinear formula, where all-zero
    // levels would lead to 8128 / 0 and 1 / 0.
    shadow_analyser.active = 1;
    shadow_analyser.gain = 4.0f;
    // Three windows are as many as it takes to revert, so if silence were judged bad, active would
    // be 0 at the end.
    const std::vector<int16_t> out = feed(0, SILENT, 3 * WINDOW);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    // An infinity or NaN in a running envelope would carry on into later samples, hence the check
    // of the state as well as the output.
    for (float e : shadow_analyser.envelope) EXPECT_TRUE(std::isfinite(e));
    EXPECT_EQ(shadow_analyser.active, 1);  // silence is too quiet to judge
    EXPECT_EQ(shadow_analyser.strikes, 0u);
}

TEST_F(ShadowTest, NonlinearMixValues) {
    enable();
    // Forces the shadow output without waiting for a good window. The gain is still 1 from the
    // init, so the mix comes out unscaled.
    shadow_analyser.active = 1;
    struct Case {
        ChannelLevels levels;
        double expected;
    };
    // Value of the three non-pulse channels for their weighted sum t. Triangle 15 gives t = 15 /
    // 8227, 1 / t = 548.5, and 159.79 / 648.5 x 65534 = about 16148.
    const auto other = [](double t) { return 159.79 / (1.0 / t + 100.0) * 65534.0; };
    const Case cases[] = {
        {PULSES_FULL, PULSES_FULL_SHADOW},
        {{1, 0, 0, 0, 0}, 95.88 / (8128.0 + 100.0) * 65534.0},
        {{0, 0, 15, 0, 0}, other(15.0 / 8227.0)},
        {{0, 0, 0, 0, 127}, other(127.0 / 22638.0)},
        {{0, 0, 15, 15, 127}, 32767.0},  // clipped
        {{4, 2, 3, 5, 60}, 95.88 / (8128.0 / 6.0 + 100.0) * 65534.0 +
                               other(3.0 / 8227.0 + 5.0 / 12241.0 + 60.0 / 22638.0)},
    };
    for (const Case& c : cases) {
        // The canonical sample is 0, so a nonzero result can only come from the shadow.
        const int16_t out = apu_shadow_filter(0, &c.levels);
        // A tolerance of 1 leaves room for rounding to an integer and for float arithmetic. The
        // clipped case would reach about 48594 without the limit.
        EXPECT_NEAR(out, std::min(c.expected, 32767.0), 1.0);
    }
}

TEST_F(ShadowTest, QuietWindowGivesNoVerdictAndChangesNothing) {
    ShadowAnalyser& a = shadow_analyser;
    apu_shadow_reset(&a);
    a.active = 1;
    // One strike while active makes either verdict visible: a bad window would add to the strikes
    // and a good one would work them off.
    a.strikes = 1;
    a.good_windows = 0;
    // Level 0.0015 is below 0.002; the shadow would be far off.
    const std::vector<int> verdicts = analyse_windows(&a, 0.0015f, 0.9f, 3);
    EXPECT_EQ(verdicts, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(a.active, 1);
    EXPECT_EQ(a.strikes, 1u);
    EXPECT_EQ(a.cal_count, 0u);
    EXPECT_EQ(a.gain, 1.0f);
    // Still the reset value: no ratio is stored for a quiet window, although 0.9 / 0.0015 would be
    // 600.
    EXPECT_EQ(a.last_ratio, 0.0f);
    // The window is used up even without a verdict, so the next one starts with an empty history.
    EXPECT_EQ(a.history_count, 0u);
}

TEST_F(ShadowTest, FlatWindowWithEqualLevelsIsGoodAndSwitchesOutputAtItsLastSample) {
    enable();
    // Window 1: the envelopes still rise, so the window is not flat, and
    // once settled the canonical records do not vary: the correlation cannot
    // be measured and the window is bad, which changes nothing while inactive.
    std::vector<int16_t> out = feed(MATCHING_CANON, PULSES_FULL, WINDOW);
    for (int16_t s : out) ASSERT_EQ(s, MATCHING_CANON);
    EXPECT_EQ(shadow_analyser.low_correlation, 1);
    EXPECT_EQ(shadow_analyser.last_correlation, 0.0f);
    EXPECT_EQ(shadow_analyser.active, 0);

    // Window 2 is flat: correlation 1, ratio about 1, good; the first good
    // window after power-on switches to the shadow on its very last sample.
    out = feed(MATCHING_CANON, PULSES_FULL, WINDOW);
    // The switch takes effect within the call that completes the window: sample 65534 is still
    // canonical and sample 65535 is already the shadow.
    for (int i = 0; i < WINDOW - 1; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], MATCHING_CANON) << i;
    EXPECT_NEAR(out.back(), PULSES_FULL_SHADOW, 1.0);
    EXPECT_EQ(shadow_analyser.active, 1);
    EXPECT_EQ(shadow_analyser.last_correlation, 1.0f);
    EXPECT_NEAR(shadow_analyser.last_ratio, 1.0, 1e-3);
    EXPECT_EQ(shadow_analyser.low_correlation, 0);
    // Changing the canonical value does not change the output any more.
    EXPECT_NEAR(apu_shadow_filter(1000, &PULSES_FULL), PULSES_FULL_SHADOW, 1.0);
}

TEST_F(ShadowTest, CalibrationFromThreeConsistentRatiosAndItsClamps) {
    struct Case {
        // Shadow level divided by canonical level, as fed to the analyser.
        std::vector<float> ratios;  // one per window after the first
        bool calibrated;
        float gain;
    };
    // The gain is the inverse of the agreed ratio, limited to 0.25 to 4: 1 / 1.3 = 0.769, while 1
    // / 4.5 = 0.222 is raised to 0.25 and 1 / 0.22 = 4.55 is lowered to 4. A stray 2.0 among the
    // three leaves the gain at 1, but a spread of 1.25 to 1.35 still agrees.
    const Case cases[] = {
        {{1.3f, 1.3f, 1.3f}, true, 1.0f / 1.3f},
        {{4.5f, 4.5f, 4.5f}, true, 0.25f},
        {{0.22f, 0.22f, 0.22f}, true, 4.0f},
        {{1.3f, 2.0f, 1.3f}, false, 1.0f},
        {{1.25f, 1.3f, 1.35f}, true, 1.0f / 1.3f},
    };
    for (const Case& c : cases) {
        ShadowAnalyser& a = shadow_analyser;
        apu_shadow_reset(&a);
        analyse_windows(&a, 0.3f, 0.3f * c.ratios[0], 1);  // settle the envelopes
        std::vector<int> verdicts;
        for (float r : c.ratios) verdicts.push_back(analyse_windows(&a, 0.3f, 0.3f * r, 1)[0]);
        EXPECT_EQ(verdicts, (std::vector<int>{0, 0, 0})) << "collected, no verdict";
        EXPECT_EQ(a.calibrated, c.calibrated ? 1 : 0) << c.ratios[0];
        EXPECT_NEAR(a.gain, c.gain, 2e-3) << c.ratios[0];
        // Exactly three, so the settling window was not collected, and an inconsistent set keeps
        // its ratios counted too.
        EXPECT_EQ(a.cal_count, 3u);
    }
}

TEST_F(ShadowTest, ClassificationOfWindows) {
    struct Case {
        const char* name;
        uint8_t calibrated;
        uint32_t cal_count;
        float ratio;
        int verdict;
    };
    // Without calibration a ratio near 1 is good and an extreme one is bad. One in between is
    // collected until six are held, after which the wide band decides. The calibration test
    // collects 0.22 and 4.5, so the outer limits lie between 0.15 and 0.22 and between 4.5 and
    // 5.5.
    const Case cases[] = {
        {"good band, uncalibrated", 0, 0, 1.1f, SHADOW_GOOD_WINDOW},
        {"far too low", 0, 0, 0.15f, SHADOW_BAD_WINDOW},
        {"far too high", 0, 0, 5.5f, SHADOW_BAD_WINDOW},
        {"collected", 0, 0, 1.4f, SHADOW_NO_VERDICT},
        {"collected up to the sixth", 0, 5, 1.4f, SHADOW_NO_VERDICT},
        {"after six: wide band good", 0, 6, 1.4f, SHADOW_GOOD_WINDOW},
        {"after six: wide band bad", 0, 6, 1.7f, SHADOW_BAD_WINDOW},
        {"after six: low", 0, 6, 0.5f, SHADOW_BAD_WINDOW},
        {"calibrated: inside 0.55-1.6", 1, 3, 1.55f, SHADOW_GOOD_WINDOW},
        {"calibrated: above 1.6", 1, 3, 1.65f, SHADOW_BAD_WINDOW},
        {"calibrated: below 0.55", 1, 3, 0.5f, SHADOW_BAD_WINDOW},
    };
    for (const Case& c : cases) {
        ShadowAnalyser& a = shadow_analyser;
        apu_shadow_reset(&a);
        analyse_windows(&a, 0.3f, 0.3f * c.ratio, 1);
        // Set only after the settling window, which could otherwise change these fields itself.
        // The gain stays 1, so the ratio judged is the ratio fed.
        a.calibrated = c.calibrated;
        a.cal_count = c.cal_count;
        a.good_windows = 0;
        a.active = 0;
        EXPECT_EQ(analyse_windows(&a, 0.3f, 0.3f * c.ratio, 1)[0], c.verdict) << c.name;
        if (c.verdict != SHADOW_NO_VERDICT) {
            EXPECT_EQ(a.low_correlation, 0) << c.name;  // decided on the level ratio
        }
    }
}

// The shadow may lead the canonical signal by up to 56 records.
TEST_F(ShadowTest, CorrelationAllowsAShadowLeadOfUpTo56Records) {
    struct Case {
        int canon_delay;  // samples by which the canonical signal lags
        int verdict;
        bool low_correlation;
    };
    // At 64 samples per record the delays are 0, 40 and 56 records, the last being exactly the
    // limit. 10000 samples are about 156 records, well outside the search.
    const Case cases[] = {
        {0, SHADOW_GOOD_WINDOW, false},
        {40 * 64, SHADOW_GOOD_WINDOW, false},
        {56 * 64, SHADOW_GOOD_WINDOW, false},
        {10000, SHADOW_BAD_WINDOW, true},  // half a period: opposite phase
    };
    // Swings between 0.1 and 0.5, far above the quiet limit. It is defined for negative n too, so
    // the delayed copy starts in mid-wave and not with a stretch of silence.
    const auto signal = [](long n) { return 0.3f + 0.2f * static_cast<float>(std::sin(2.0 * M_PI * n / 20000.0)); };
    for (const Case& c : cases) {
        ShadowAnalyser& a = shadow_analyser;
        apu_shadow_reset(&a);
        int verdict = SHADOW_NO_VERDICT;
        // Each call overwrites the verdict, so what remains is that of the second window; the
        // first only settles the envelopes.
        for (long n = 0; n < 2L * WINDOW; ++n) verdict = apu_shadow_analyse(&a, signal(n - c.canon_delay),
                                                                            signal(n - c.canon_delay),
                                                                            signal(n), signal(n));
        EXPECT_EQ(verdict, c.verdict) << "delay " << c.canon_delay;
        EXPECT_EQ(a.low_correlation, c.low_correlation ? 1 : 0) << "delay " << c.canon_delay;
        if (c.verdict == SHADOW_GOOD_WINDOW) {
            EXPECT_GT(a.last_correlation, 0.99f);
        } else {
            EXPECT_LT(a.last_correlation, 0.5f);
        }
        // The levels agree even in opposite phase, which shows that the bad verdict there comes
        // from the correlation alone. A window holds about 3.3 periods, not a whole number, hence
        // the wide tolerance.
        EXPECT_NEAR(a.last_ratio, 1.0, 0.1);
    }
}

TEST_F(ShadowTest, GoodWindowsWhileActiveWorkOffStrikes) {
    ShadowAnalyser& a = shadow_analyser;
    apu_shadow_reset(&a);
    analyse_windows(&a, 0.3f, 0.3f, 1);
    a.active = 1;
    a.strikes = 2;
    // One more good window than there are strikes: the unsigned count has to stop at 0 and not
    // wrap below it.
    EXPECT_EQ(analyse_windows(&a, 0.3f, 0.3f, 3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(a.strikes, 0u);
    EXPECT_EQ(a.active, 1);
}

TEST_F(ShadowTest, ThreeBadWindowsWhileActiveRevertWithAMessage) {
    enable();
    // The first window settles the envelopes and the second is good, which earns the switch to the
    // shadow.
    feed(MATCHING_CANON, PULSES_FULL, 2 * WINDOW);
    ASSERT_EQ(shadow_analyser.active, 1);

    // The shadow goes silent while the canonical mix does not.
    testsupport::capture_stderr();
    std::vector<int16_t> out = feed(MATCHING_CANON, SILENT, 3 * WINDOW);
    const std::string err = testsupport::captured_stderr();
    // The whole message is compared, with the dash spelled as its UTF-8 bytes. The correlation is
    // 1.00, so the level ratio of 0.00 is what condemned the windows.
    EXPECT_EQ(err,
              "[apu_shadow] DEGRADED revert: shadow/canon correlation 1.00, level ratio 0.00 (driver "
              "variant or unsupported feature) \xE2\x80\x94 falling back to canon APU mix\n");
    // The first two strikes do not touch the output: the silent shadow is heard right up to the
    // sample that brings the third.
    for (int i = 0; i < 3 * WINDOW - 1; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(out.back(), MATCHING_CANON);  // reverted on the judging sample
    EXPECT_EQ(shadow_analyser.active, 0);
    EXPECT_EQ(shadow_analyser.divergences, 1u);
    // Doubled from 1, so the next switch to the shadow needs a longer run of good windows.
    EXPECT_EQ(shadow_analyser.lock_windows, 2u);
    // The reason text is empty again once the revert has been reported.
    EXPECT_EQ(shadow_analyser.reason[0], '\0');
    EXPECT_EQ(degraded_reports, 1u);

    // Back in step: two good windows in a row are needed now.
    out = feed(MATCHING_CANON, PULSES_FULL, WINDOW);
    EXPECT_EQ(shadow_analyser.active, 0);
    EXPECT_EQ(shadow_analyser.good_windows, 1u);
    EXPECT_EQ(out.back(), MATCHING_CANON);
    out = feed(MATCHING_CANON, PULSES_FULL, WINDOW);
    EXPECT_EQ(shadow_analyser.active, 1);
    EXPECT_NEAR(out.back(), PULSES_FULL_SHADOW, 1.0);
}

TEST_F(ShadowTest, BadWindowWhileInactiveBreaksTheRunOfGoodWindows) {
    ShadowAnalyser& a = shadow_analyser;
    apu_shadow_reset(&a);
    // Four are required, so the three good windows below cannot activate the shadow and the run
    // can be seen at 3 before it breaks.
    a.lock_windows = 4;
    analyse_windows(&a, 0.3f, 0.3f, 1);
    a.good_windows = 0;
    analyse_windows(&a, 0.3f, 0.3f, 3);
    EXPECT_EQ(a.good_windows, 3u);
    analyse_windows(&a, 0.3f, 0.0f, 1);
    EXPECT_EQ(a.good_windows, 0u);
    EXPECT_EQ(a.active, 0);
    // Strikes and divergences belong to an active shadow; a bad window while inactive only clears
    // the run.
    EXPECT_EQ(a.strikes, 0u);
    EXPECT_EQ(a.divergences, 0u);
}

TEST_F(ShadowTest, The65thDivergenceRevertsSilently) {
    enable();
    testsupport::capture_stderr();
    std::vector<uint32_t> locks;
    for (int d = 0; d < 65; ++d) {
        shadow_analyser.active = 1;
        // With two strikes preset, one bad window completes the third, so each divergence costs
        // one window and not three.
        shadow_analyser.strikes = 2;
        const std::vector<int16_t> out = feed(MATCHING_CANON, SILENT, WINDOW);
        ASSERT_EQ(out.back(), MATCHING_CANON) << "divergence " << d + 1;
        ASSERT_EQ(shadow_analyser.active, 0);
        // Cleared for the last divergence too, even though nothing is printed for it.
        ASSERT_EQ(shadow_analyser.reason[0], '\0');
        locks.push_back(shadow_analyser.lock_windows);
    }
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(count_lines(err, "[apu_shadow] DEGRADED revert: "), 64);
    EXPECT_EQ(shadow_analyser.divergences, 65u);
    EXPECT_EQ(degraded_reports, 64u);
    // The required run doubles with each divergence, 2, 4, 8, 16, and then stays at 16.
    EXPECT_EQ(std::vector<uint32_t>(locks.begin(), locks.begin() + 5),
              (std::vector<uint32_t>{2, 4, 8, 16, 16}));
    EXPECT_EQ(locks.back(), 16u);
}

TEST_F(ShadowTest, ActiveOutputAppliesGainAndClamps) {
    enable();
    shadow_analyser.active = 1;
    struct Case {
        float gain;
        ChannelLevels levels;
        double expected;
    };
    // The full pulses are about 16939, so gain 0.5 gives about 8470 and gain 4 about 67758, which
    // is cut to 32767. The negative gain is set by hand to reach the lower limit.
    const Case cases[] = {
        {0.5f, PULSES_FULL, PULSES_FULL_SHADOW * 0.5},
        {4.0f, PULSES_FULL, 32767.0},
        {-4.0f, PULSES_FULL, -32768.0},
        {1.0f, SILENT, 0.0},
    };
    for (const Case& c : cases) {
        shadow_analyser.gain = c.gain;
        EXPECT_NEAR(apu_shadow_filter(MATCHING_CANON, &c.levels), c.expected, 1.0) << c.gain;
    }
}

}  // namespace
