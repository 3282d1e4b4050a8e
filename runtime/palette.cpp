// Output palettes and the conversion of rendered frames for the window.
#include "runtime/palette.h"
#include "runtime/printable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Canonical table, also the "raw" choice. Every rendered frame, screenshot
// and frame hash holds these colours.
constexpr uint32_t palette_canonical[PALETTE_COLOURS] = {
    0xFF545454, 0xFF001E74, 0xFF081090, 0xFF300088, 0xFF440064, 0xFF5C0030, 0xFF540400, 0xFF3C1800,
    0xFF202A00, 0xFF083A00, 0xFF004000, 0xFF003C00, 0xFF00323C, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFF989698, 0xFF084CC4, 0xFF3032EC, 0xFF5C1EE4, 0xFF8814B0, 0xFFA01464, 0xFF982220, 0xFF783C00,
    0xFF545A00, 0xFF287200, 0xFF087C00, 0xFF007628, 0xFF006678, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFECEEEC, 0xFF4C9AEC, 0xFF787CEC, 0xFFB062EC, 0xFFE454EC, 0xFFEC58B4, 0xFFEC6A64, 0xFFD48820,
    0xFFA0AA00, 0xFF74C400, 0xFF4CD020, 0xFF38CC6C, 0xFF38B4CC, 0xFF3C3C3C, 0xFF000000, 0xFF000000,
    0xFFECEEEC, 0xFFA8CCEC, 0xFFBCBCEC, 0xFFD4B2EC, 0xFFECAEEC, 0xFFECAED4, 0xFFECB4B0, 0xFFE4C490,
    0xFFCCD278, 0xFFB4DE78, 0xFFA8E290, 0xFF98E2B4, 0xFFA0D6E4, 0xFFA0A2A0, 0xFF000000, 0xFF000000,
};

const uint32_t palette_2c02[PALETTE_COLOURS] = {
    0xFF666666, 0xFF002A88, 0xFF1412A7, 0xFF3B00A4, 0xFF5C007E, 0xFF6E0040, 0xFF6C0600, 0xFF561D00,
    0xFF333500, 0xFF0B4800, 0xFF005200, 0xFF004F08, 0xFF00404D, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFADADAD, 0xFF155FD9, 0xFF4240FF, 0xFF7527FE, 0xFFA01ACC, 0xFFB71E7B, 0xFFB53120, 0xFF994E00,
    0xFF6B6D00, 0xFF388700, 0xFF0C9300, 0xFF008F32, 0xFF007C8D, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFFFFEFF, 0xFF64B0FF, 0xFF9290FF, 0xFFC676FF, 0xFFF36AFF, 0xFFFE6ECC, 0xFFFE8170, 0xFFEA9E22,
    0xFFBCBE00, 0xFF88D800, 0xFF5CE430, 0xFF45E082, 0xFF48CDDE, 0xFF4F4F4F, 0xFF000000, 0xFF000000,
    0xFFFFFEFF, 0xFFC0DFFF, 0xFFD3D2FF, 0xFFE8C8FF, 0xFFFBC2FF, 0xFFFEC4EA, 0xFFFECCC5, 0xFFF7D8A5,
    0xFFE4E594, 0xFFCFEF96, 0xFFBDF4AB, 0xFFB3F3CC, 0xFFB5EBF2, 0xFFB8B8B8, 0xFF000000, 0xFF000000,
};

const uint32_t palette_qmv[PALETTE_COLOURS] = {
    0xFF616161, 0xFF000088, 0xFF1F0D99, 0xFF371379, 0xFF561260, 0xFF5D0010, 0xFF571401, 0xFF3B2400,
    0xFF2B3400, 0xFF0C4800, 0xFF004F00, 0xFF004628, 0xFF003C4A, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFAAAAAA, 0xFF0D4DC4, 0xFF4B24DE, 0xFF6912CF, 0xFF9014AD, 0xFF9D1C48, 0xFF923404, 0xFF735005,
    0xFF5D6913, 0xFF167A00, 0xFF138008, 0xFF127649, 0xFF1C6691, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFFCFCFC, 0xFF639AFC, 0xFF8A7EFC, 0xFFB06AFC, 0xFFDD6DF2, 0xFFE771AB, 0xFFE38658, 0xFFCC9E22,
    0xFFA8B100, 0xFF72C100, 0xFF5ACD4E, 0xFF34C28E, 0xFF4FBECE, 0xFF424242, 0xFF000000, 0xFF000000,
    0xFFFCFCFC, 0xFFBED4FC, 0xFFCACAFC, 0xFFD9C4FC, 0xFFECC1FC, 0xFFFAC3E7, 0xFFF7CEC3, 0xFFE2CDA7,
    0xFFDADB9C, 0xFFC8E39E, 0xFFBFE5B8, 0xFFB2EBC8, 0xFFB7E5EB, 0xFFACACAC, 0xFF000000, 0xFF000000,
};
OutputPalette output_palette = [] {
    OutputPalette p{};
    std::memcpy(p.active, palette_canonical, sizeof p.active);
    p.identity = 1;
    return p;
}();

static void palette_fill(const uint32_t* table) {
    std::memcpy(output_palette.active, table, sizeof output_palette.active);
    output_palette.identity = 1;
    for (int i = 0; i < PALETTE_COLOURS; ++i) {
        if (output_palette.active[i] != palette_canonical[i]) {
            output_palette.identity = 0;
            break;
        }
    }
}

void palette_init() {
    const char* name = std::getenv("TOVRIK_PALETTE");
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "raw") == 0) {
        palette_fill(palette_canonical);
    } else if (std::strcmp(name, "2c02") == 0) {
        palette_fill(palette_2c02);
    } else if (std::strcmp(name, "qmv") == 0) {
        palette_fill(palette_qmv);
    } else {
        std::fprintf(stderr, "[color_lut] unknown TOVRIK_PALETTE='%s' (raw|2c02|qmv); using raw\n",
                     printable(name).c_str());
        palette_fill(palette_canonical);
    }
}

int palette_is_identity() { return output_palette.identity; }

int palette_parse_name(const char* name, int32_t* kind) {
    if (name == nullptr || kind == nullptr) return 0;
    if (std::strcmp(name, "raw") == 0) {
        *kind = 0;
    } else if (std::strcmp(name, "2c02") == 0) {
        *kind = 1;
    } else if (std::strcmp(name, "qmv") == 0) {
        *kind = 2;
    } else {
        return 0;
    }
    return 1;
}

void palette_build(int32_t kind) {
    if (kind == 1) {
        palette_fill(palette_2c02);
    } else if (kind == 2) {
        palette_fill(palette_qmv);
    } else {
        palette_fill(palette_canonical);
    }
}

namespace {

// Colour numbers by canonical colour, for the conversion: 128 slots, each
// canonical colour (alpha $FF) in the slot its hash names. Filled in number
// order, so a colour shared by several numbers ($0D-$0F, $20/$30, ...) keeps
// the lowest, as a search from $00 would. An empty slot holds 0, which no
// key with alpha $FF equals.
constexpr int LOOKUP_SLOTS = 128;
// Chosen so no two canonical colours share a slot (checked below).
constexpr uint32_t LOOKUP_MULTIPLIER = 0x9E3E78FDu;
constexpr int LOOKUP_SHIFT = 25;  // 32 bits less the 7 of a slot

constexpr uint32_t lookup_slot(uint32_t key) { return (key * LOOKUP_MULTIPLIER) >> LOOKUP_SHIFT; }

struct ColourLookup {
    uint32_t key[LOOKUP_SLOTS];
    uint8_t number[LOOKUP_SLOTS];
    int collisions;
};

constexpr ColourLookup make_lookup() {
    ColourLookup t{};
    for (int c = 0; c < PALETTE_COLOURS; ++c) {
        const uint32_t key = palette_canonical[c] | 0xFF000000u;
        const uint32_t slot = lookup_slot(key);
        if (t.key[slot] == 0) {
            t.key[slot] = key;
            t.number[slot] = static_cast<uint8_t>(c);
        } else if (t.key[slot] != key) {
            ++t.collisions;
        }
    }
    return t;
}

constexpr ColourLookup colour_lookup = make_lookup();
static_assert(colour_lookup.collisions == 0, "two canonical colours share a lookup slot");

// One pixel: its colour is looked up with alpha $FF and alpha is kept; a
// colour not in the slot it names is not canonical and is copied unchanged.
// change[] holds, by slot, the canonical RGB XOR the active RGB.
inline uint32_t convert_pixel(uint32_t pixel, const uint32_t* change) {
    const uint32_t key = pixel | 0xFF000000u;
    const uint32_t slot = lookup_slot(key);
    return colour_lookup.key[slot] == key ? pixel ^ change[slot] : pixel;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PALETTE_CONVERT_WIDE 1
// The entries of a 128-slot table held in eight registers for 16 slots at
// once: four two-register permutes (32 slots each) and two selects.
__attribute__((target("avx512f"), always_inline)) inline __m512i read_slots(
    const __m512i* table, __m512i slot, __mmask16 upper32, __mmask16 upper64) {
    const __m512i s0 = _mm512_permutex2var_epi32(table[0], slot, table[1]);
    const __m512i s32 = _mm512_permutex2var_epi32(table[2], slot, table[3]);
    const __m512i s64 = _mm512_permutex2var_epi32(table[4], slot, table[5]);
    const __m512i s96 = _mm512_permutex2var_epi32(table[6], slot, table[7]);
    return _mm512_mask_blend_epi32(upper64, _mm512_mask_blend_epi32(upper32, s0, s32),
                                   _mm512_mask_blend_epi32(upper32, s64, s96));
}

// convert_pixel 16 pixels at a time on processors with AVX-512, the keys and
// changes of all slots in registers. Returns the pixels done, a multiple of
// 16; the rest are left to convert_pixel.
__attribute__((target("avx512f"))) size_t convert_wide(const uint32_t* src, uint32_t* dst,
                                                       size_t count, const uint32_t* change) {
    __m512i keys[8], changes[8];
    for (int j = 0; j < 8; ++j) {
        keys[j] = _mm512_loadu_si512(colour_lookup.key + 16 * j);
        changes[j] = _mm512_loadu_si512(change + 16 * j);
    }
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(LOOKUP_MULTIPLIER));
    const __m512i bit5 = _mm512_set1_epi32(32);
    const __m512i bit6 = _mm512_set1_epi32(64);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i pixel = _mm512_loadu_si512(src + i);
        const __m512i key = _mm512_or_si512(pixel, alpha);
        // The zero-masked shift: the plain one trips a false warning in
        // GCC 12's header.
        const __m512i slot =
            _mm512_maskz_srli_epi32(0xFFFF, _mm512_mullo_epi32(key, multiplier), LOOKUP_SHIFT);
        const __mmask16 upper32 = _mm512_test_epi32_mask(slot, bit5);
        const __mmask16 upper64 = _mm512_test_epi32_mask(slot, bit6);
        const __m512i slot_key = read_slots(keys, slot, upper32, upper64);
        const __mmask16 found = _mm512_cmpeq_epi32_mask(slot_key, key);
        const __m512i change_rgb = read_slots(changes, slot, upper32, upper64);
        _mm512_storeu_si512(dst + i, _mm512_mask_xor_epi32(pixel, found, pixel, change_rgb));
    }
    return i;
}
#endif

}  // namespace

void palette_convert_frame(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (output_palette.identity) {
        std::memcpy(dst, src, count * sizeof(uint32_t));
        return;
    }
    // By slot, what turns the canonical RGB into the active one, from the
    // active table as it is now.
    uint32_t change[LOOKUP_SLOTS];
    for (int s = 0; s < LOOKUP_SLOTS; ++s) {
        change[s] = (colour_lookup.key[s] ^ output_palette.active[colour_lookup.number[s]]) &
                    0x00FFFFFFu;
    }
    size_t i = 0;
#ifdef PALETTE_CONVERT_WIDE
    static const bool wide = __builtin_cpu_supports("avx512f");
    if (wide) i = convert_wide(src, dst, count, change);
#endif
    for (; i < count; ++i) dst[i] = convert_pixel(src[i], change);
}

void palette_reset_for_tests() { palette_fill(palette_canonical); }
