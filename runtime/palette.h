// Output palettes: the canonical 64-colour table that every rendered frame
// uses, and the optional window palette chosen with "TOVRIK_PALETTE".
#pragma once

#include <cstdint>

constexpr int PALETTE_COLOURS = 64;

// ARGB colours by colour number $00-$3F. The renderer always uses the
// canonical table; the other two exist only for presenting.
extern const uint32_t palette_canonical[PALETTE_COLOURS];
extern const uint32_t palette_2c02[PALETTE_COLOURS];
extern const uint32_t palette_qmv[PALETTE_COLOURS];

struct OutputPalette {
    uint32_t active[PALETTE_COLOURS];  // copy of one of the three tables
    uint8_t identity;                  // 1 while active equals the canonical table
};

extern OutputPalette output_palette;

// Chooses the active table from "TOVRIK_PALETTE" (unset, "" or "raw":
// canonical; "2c02"; "qmv"; anything else warns and keeps canonical).
void palette_init();
int palette_is_identity();
// Converts width x height canonical pixels into the active palette; a pixel
// whose colour is not canonical is copied unchanged, alpha is kept.
void palette_convert_frame(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height);
// "raw" -> 0, "2c02" -> 1, "qmv" -> 2 (returns 1); anything else returns 0.
int palette_parse_name(const char* name, int32_t* kind);
// Kind 1 "2c02", kind 2 "qmv", anything else canonical.
void palette_build(int32_t kind);

// Canonical colour of a palette RAM byte (only its low six bits count).
inline uint32_t palette_colour(uint8_t value) { return palette_canonical[value & 0x3F]; }

// Test support: canonical table active, identity flag 1.
void palette_reset_for_tests();
