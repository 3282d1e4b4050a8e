// Output palettes: the choice from "TOVRIK_PALETTE" and the conversion of
// canonical frames for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/palette.h"
#include "tests/support/support.h"

namespace {

// The conversion as it was first written, kept as the reference: a search of
// the canonical table from $00 for the pixel's RGB; alpha kept, a colour not
// found copied unchanged.
uint32_t searched_conversion(uint32_t pixel, const uint32_t* active) {
    for (int c = 0; c < PALETTE_COLOURS; ++c) {
        if ((palette_canonical[c] & 0xFFFFFFu) == (pixel & 0xFFFFFFu))
            return (pixel & 0xFF000000u) | (active[c] & 0xFFFFFFu);
    }
    return pixel;
}

class Palette : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("TOVRIK_PALETTE");
        palette_reset_for_tests();
    }
    void TearDown() override {
        unsetenv("TOVRIK_PALETTE");
        palette_reset_for_tests();
    }

    // Runs palette_init with the variable set (or unset for null) and
    // returns what it printed to stderr.
    static std::string init_with(const char* value) {
        if (value == nullptr)
            unsetenv("TOVRIK_PALETTE");
        else
            setenv("TOVRIK_PALETTE", value, 1);
        testsupport::capture_stderr();
        palette_init();
        return testsupport::captured_stderr();
    }

    static std::vector<uint32_t> convert(const std::vector<uint32_t>& src) {
        std::vector<uint32_t> dst(src.size(), 0xDEADBEEFu);
        palette_convert_frame(src.data(), dst.data(), static_cast<int32_t>(src.size()), 1);
        return dst;
    }
};

TEST_F(Palette, TablesAsPrinted) {
    EXPECT_EQ(palette_canonical[0x00], 0xFF545454u);
    EXPECT_EQ(palette_canonical[0x21], 0xFF4C9AECu);
    EXPECT_EQ(palette_canonical[0x3D], 0xFFA0A2A0u);
    EXPECT_EQ(palette_2c02[0x00], 0xFF666666u);
    EXPECT_EQ(palette_2c02[0x16], 0xFFB53120u);
    EXPECT_EQ(palette_2c02[0x3D], 0xFFB8B8B8u);
    EXPECT_EQ(palette_qmv[0x20], 0xFFFCFCFCu);
    EXPECT_EQ(palette_qmv[0x2D], 0xFF424242u);
    EXPECT_EQ(palette_qmv[0x3C], 0xFFB7E5EBu);
    for (int i = 0; i < PALETTE_COLOURS; ++i) {
        EXPECT_EQ(palette_canonical[i] >> 24, 0xFFu) << i;
        EXPECT_EQ(palette_2c02[i] >> 24, 0xFFu) << i;
        EXPECT_EQ(palette_qmv[i] >> 24, 0xFFu) << i;
    }
}

TEST_F(Palette, ChoiceFromTheEnvironment) {
    struct Case {
        const char* value;
        const uint32_t* table;
        int identity;
        bool warns;
    };
    const Case cases[] = {
        {nullptr, palette_canonical, 1, false}, {"", palette_canonical, 1, false},
        {"raw", palette_canonical, 1, false},   {"2c02", palette_2c02, 0, false},
        {"qmv", palette_qmv, 0, false},         {"2C02", palette_canonical, 1, true},
        {"QMV", palette_canonical, 1, true},    {"ntsc", palette_canonical, 1, true},
        {"2c02 ", palette_canonical, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        palette_build(2);  // something else first, so every choice must refill
        const std::string err = init_with(c.value);
        EXPECT_EQ(palette_is_identity(), c.identity);
        EXPECT_EQ(std::vector<uint32_t>(output_palette.active, output_palette.active + 64),
                  std::vector<uint32_t>(c.table, c.table + 64));
        if (c.warns) {
            EXPECT_EQ(err, std::string("[color_lut] unknown TOVRIK_PALETTE='") + c.value +
                               "' (raw|2c02|qmv); using raw\n");
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(Palette, ParseAndBuild) {
    struct Case {
        const char* name;
        int ok;
        int32_t kind;
    };
    const Case cases[] = {{"raw", 1, 0}, {"2c02", 1, 1}, {"qmv", 1, 2},
                          {"Raw", 0, 7}, {"", 0, 7},     {nullptr, 0, 7}};
    for (const Case& c : cases) {
        int32_t kind = 7;
        EXPECT_EQ(palette_parse_name(c.name, &kind), c.ok) << (c.name ? c.name : "null");
        EXPECT_EQ(kind, c.kind);
    }
    palette_build(1);
    EXPECT_EQ(palette_is_identity(), 0);
    EXPECT_EQ(output_palette.active[0], palette_2c02[0]);
    palette_build(5);
    EXPECT_EQ(palette_is_identity(), 1);
    EXPECT_EQ(output_palette.active[0], palette_canonical[0]);
}

TEST_F(Palette, ConversionCases) {
    struct Case {
        const char* palette;
        uint32_t in, out;
    };
    const Case cases[] = {
        {"2c02", 0xFF545454u, 0xFF666666u},  // $00
        {"2c02", 0xFF123456u, 0xFF123456u},  // not a canonical colour
        {"2c02", 0x00545454u, 0x00666666u},  // alpha kept
        {"2c02", 0x80ECEEECu, 0x80FFFEFFu},  // $20 and $30 share a colour
        {"2c02", 0xFF000000u, 0xFF000000u},  // black of $0D and its copies
        {"2c02", 0xFFA0A2A0u, 0xFFB8B8B8u},  // $3D, the last distinct entry
        {"qmv", 0xFFECEEECu, 0xFFFCFCFCu},
        {"qmv", 0xFF001E74u, 0xFF000088u},
        {"raw", 0xFF123456u, 0xFF123456u},
        {"raw", 0x00545454u, 0x00545454u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette << " " << std::hex << c.in);
        init_with(c.palette);
        EXPECT_EQ(convert({c.in}), std::vector<uint32_t>{c.out});
    }
}

TEST_F(Palette, RunsOfPixelsMatchAFullSearch) {
    init_with("2c02");
    // Mixed runs of equal and differing pixels.
    const std::vector<uint32_t> src = {
        0xFF545454u, 0xFF545454u, 0xFF001E74u, 0xFF545454u, 0xFF123456u,
        0xFF545454u, 0x00545454u, 0xFFECEEECu, 0xFFECEEECu, 0xFF000000u,
    };
    std::vector<uint32_t> expected;
    for (uint32_t p : src) expected.push_back(searched_conversion(p, palette_2c02));
    EXPECT_EQ(convert(src), expected);
}

TEST_F(Palette, WholeFrameConversion) {
    std::vector<uint32_t> src(256 * 240);
    for (size_t i = 0; i < src.size(); ++i) src[i] = palette_canonical[(i / 7) % 64];
    std::vector<uint32_t> dst(src.size() + 1, 0xDEADBEEFu);

    init_with("raw");
    palette_convert_frame(src.data(), dst.data(), 256, 240);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin()));
    EXPECT_EQ(dst.back(), 0xDEADBEEFu);

    init_with("qmv");
    palette_convert_frame(src.data(), dst.data(), 256, 240);
    EXPECT_EQ(dst[0], 0xFF616161u);
    EXPECT_EQ(dst[7 * 0x21], palette_qmv[0x21]);
    EXPECT_EQ(dst.back(), 0xDEADBEEFu);

    // Nothing to convert: the destination stays as it was.
    palette_convert_frame(src.data(), dst.data(), 0, 240);
    palette_convert_frame(nullptr, dst.data(), 256, 240);
    EXPECT_EQ(dst[0], 0xFF616161u);
}

// A frame of every colour the renderer draws (each palette RAM byte's
// colour, and the black fill), in runs and alone, beside colours that differ
// from one in a bit of R, G or B and in alpha: converted as the search did,
// whole and in pieces too short for a 16-pixel step.
TEST_F(Palette, FrameOfEveryColourConvertsAsTheSearchDid) {
    std::vector<uint32_t> colours;
    for (int value = 0; value < 256; ++value)
        colours.push_back(palette_colour(static_cast<uint8_t>(value)));
    colours.push_back(0xFF000000u);
    std::vector<uint32_t> pool = colours;
    for (int c = 0; c < PALETTE_COLOURS; ++c) {
        for (uint32_t bit : {0x010000u, 0x000100u, 0x000001u, 0x800000u, 0x000080u})
            pool.push_back(palette_canonical[c] ^ bit);
        for (uint32_t alpha : {0x00000000u, 0x7F000000u, 0xFE000000u})
            pool.push_back((palette_canonical[c] & 0xFFFFFFu) | alpha);
    }
    std::vector<uint32_t> src;
    for (uint32_t p : colours) src.insert(src.end(), 9, p);  // runs
    uint32_t seed = 99;
    while (src.size() < 256 * 240) {
        seed = seed * 1103515245u + 12345u;
        src.push_back(pool[(seed >> 8) % pool.size()]);
    }

    struct Case {
        const char* palette;
        const uint32_t* table;
    };
    for (const Case& c : {Case{"raw", palette_canonical}, Case{"2c02", palette_2c02},
                          Case{"qmv", palette_qmv}}) {
        SCOPED_TRACE(c.palette);
        init_with(c.palette);
        std::vector<uint32_t> expected;
        for (uint32_t p : src) expected.push_back(searched_conversion(p, c.table));

        std::vector<uint32_t> whole(src.size(), 0xDEADBEEFu);
        palette_convert_frame(src.data(), whole.data(), 256, 240);
        EXPECT_EQ(whole, expected);

        // 255 wide leaves a tail after the last 16; pieces of 1-15 pixels
        // have no 16-pixel step at all.
        std::vector<uint32_t> narrow(src.size(), 0xDEADBEEFu);
        palette_convert_frame(src.data(), narrow.data(), 255, 240);
        EXPECT_TRUE(std::equal(narrow.begin(), narrow.begin() + 255 * 240, expected.begin()));
        EXPECT_EQ(narrow[255 * 240], 0xDEADBEEFu);

        std::vector<uint32_t> pieces(src.size(), 0xDEADBEEFu);
        for (size_t at = 0, width = 1; at < src.size(); at += width, width = width % 15 + 1) {
            width = std::min(width, src.size() - at);
            palette_convert_frame(src.data() + at, pieces.data() + at,
                                  static_cast<int32_t>(width), 1);
        }
        EXPECT_EQ(pieces, expected);
    }
}

}  // namespace
