// Shadow audio: a second mixer that renders each sample with the console's
// nonlinear mixing formulas, compared with the canonical linear mix over
// windows of 65536 samples. Once the shadow has earned enough good windows
// its output (times a calibrated gain) replaces the canonical sample; after
// repeated bad windows the canonical mix comes back and a line on stderr
// says so. Off unless "TOVRIK_AUDIO_SHADOW" switches it on.
#pragma once

#include <cstdint>

#include "runtime/apu.h"

constexpr uint32_t SHADOW_DECIMATION = 64;        // samples per history record
constexpr uint32_t SHADOW_WINDOW_RECORDS = 1024;  // records per judged window
constexpr uint32_t SHADOW_MAX_LOCK_WINDOWS = 16;
constexpr uint64_t SHADOW_REPORT_LIMIT = 64;  // DEGRADED lines per run

struct ShadowAnalyser {
    float envelope[4];  // |canon left|, |canon right|, |shadow left|, |shadow right|, smoothed
    float canon_history[SHADOW_WINDOW_RECORDS][2];
    float shadow_history[SHADOW_WINDOW_RECORDS][2];
    uint32_t history_count;  // records in the current window
    uint32_t decimation;     // samples since the last record
    uint32_t strikes;        // bad windows counted while active
    float gain;              // applied to the shadow sample when it is output
    uint8_t calibrated;
    float cal_ratios[3];
    uint32_t cal_count;  // level ratios collected; collection stops after 6
    uint8_t active;      // the shadow mix is output
    uint32_t lock_windows;  // good windows needed in a row before becoming active
    uint32_t good_windows;  // good windows in a row while inactive
    uint64_t divergences;
    char reason[160];  // latest divergence not yet reported; empty otherwise
    float last_correlation;
    float last_ratio;
    uint8_t low_correlation;  // the last bad window failed on correlation
};

// Verdicts of apu_shadow_analyse.
constexpr int SHADOW_NO_VERDICT = 0;
constexpr int SHADOW_GOOD_WINDOW = 1;
constexpr int SHADOW_BAD_WINDOW = 2;

extern uint8_t shadow_enabled;
extern uint64_t degraded_reports;
extern ShadowAnalyser shadow_analyser;

// Reads "TOVRIK_AUDIO_SHADOW", resets the analyser and the report count.
void apu_shadow_init();
uint8_t apu_shadow_enabled();
// The sample to output for one canonical sample and the levels it was made
// from; the canonical sample itself while the feature is off or inactive.
int16_t apu_shadow_filter(int16_t canonical, const ChannelLevels* levels);
void apu_shadow_reset(ShadowAnalyser* a);
// Feeds one sample pair; returns SHADOW_NO_VERDICT, SHADOW_GOOD_WINDOW or
// SHADOW_BAD_WINDOW.
int apu_shadow_analyse(ShadowAnalyser* a, float canon_left, float canon_right, float shadow_left,
                       float shadow_right);
