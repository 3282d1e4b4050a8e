// CHR tile codec and graphics overrides: encoding, grid, cache, run capture,
// dump files and manifest, loading and applying overrides, bad manifests.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/tools/chr_oracles.h"
#include "tools/chr.h"
#include "tools/png.h"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// A grey picture of pixel values 0-3, or of given RGB pixels.
void write_values_png(const std::string& path, int w, int h, const std::vector<int>& values) {
    // The grey levels lie 85 apart, so a pixel value v is stored as 85 * v.
    static const uint8_t grey[4] = {0, 85, 170, 255};
    // The buffer's size comes from w and h, not from values: a short or empty list leaves the
    // remaining pixels black, while a list longer than w * h would write past the end. An ASSERT
    // here returns from this helper only; the calling test goes on.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < values.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[values[i]];
    ASSERT_EQ(png_write_rgb(path.c_str(), w, h, rgb.data(), 3 * w), 1);
}

// Converts a PNG through the cached path and returns its tile bytes, or an empty vector on
// failure. Both output streams are captured, stdout is dropped and stderr goes to *err when given.
// A successful conversion leaves a cache beside the PNG, and a cache of the same second counts as
// current, so a test that rewrites a picture under one name could get the old tiles back; use a
// new name for each picture.
std::vector<uint8_t> to_tiles(const std::string& path, std::string* err = nullptr) {
    uint8_t* tiles = nullptr;
    int size = 0;
    testsupport::capture_stderr();
    testsupport::capture_stdout();
    const int r = chr_png_cached(path.c_str(), &tiles, &size);
    testsupport::captured_stdout();
    const std::string e = testsupport::captured_stderr();
    if (err) *err = e;
    if (r != 0) return {};
    std::vector<uint8_t> v(tiles, tiles + size);
    std::free(tiles);
    return v;
}

// Joins the two bit planes of a 16-byte tile: bytes 0-7 hold the low bit of each row, bytes 8-15
// the high bit, and bit 7 is the leftmost pixel. The shift binds tighter than the |, so only the
// high plane's bit is doubled.
int pixel_value(const std::vector<uint8_t>& tiles, int tile, int x, int y) {
    return ((tiles[tile * 16 + y] >> (7 - x)) & 1) | ((tiles[tile * 16 + 8 + y] >> (7 - x)) & 1) << 1;
}

TEST(ChrCodec, EncodesBitPlanesAndGreyLevels) {
    TempDir dir;
    std::vector<int> v(64, 0);
    // The low bits of 3 2 1 0 0 1 2 3 are 10100101 = 0xA5, in byte 0; the high bits are 11000011 =
    // 0xC3, in byte 8. The two planes differ, so swapping them would show.
    const int row0[8] = {3, 2, 1, 0, 0, 1, 2, 3};
    for (int x = 0; x < 8; ++x) v[x] = row0[x];
    write_values_png(dir.file("a.png"), 8, 8, v);
    const std::vector<uint8_t> t = to_tiles(dir.file("a.png"));
    ASSERT_EQ(t.size(), 16u);
    EXPECT_EQ(t[0], 0xA5);
    EXPECT_EQ(t[8], 0xC3);

    std::vector<int> half(128);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) half[y * 16 + x] = x < 8 ? 0 : 3;
    // Two tiles side by side, the left all 0 and the right all 3: tiles are read left to right,
    // giving 16 zero bytes and then 16 bytes of 0xFF.
    write_values_png(dir.file("half.png"), 16, 8, half);
    std::vector<uint8_t> want(16, 0x00);
    want.insert(want.end(), 16, 0xFF);
    EXPECT_EQ(to_tiles(dir.file("half.png")), want);

    // Boundaries and colour averages, one pixel each.
    struct Px {
        uint8_t r, g, b;
        int value;
    };
    // The value changes at averages of 43, 128 and 213. The average is cut, not rounded: (0, 128,
    // 255) sums to 383, and 383 / 3 = 127.67 counts as 127, value 1, where rounding would give 2.
    // In the same way (0, 0, 128) gives 42 and value 0.
    const Px px[] = {{42, 42, 42, 0},   {43, 43, 43, 1},    {127, 127, 127, 1}, {128, 128, 128, 2},
                     {212, 212, 212, 2}, {213, 213, 213, 3}, {255, 0, 0, 1},     {0, 128, 255, 1},
                     {255, 255, 0, 2},   {130, 130, 129, 2}, {255, 255, 130, 3}, {0, 0, 128, 0}};
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    // The picture is 8 pixels wide, so sample k lands at column k % 8 of row k / 8; the 12 samples
    // fill row 0 and half of row 1.
    for (size_t k = 0; k < std::size(px); ++k) {
        rgb[3 * k] = px[k].r;
        rgb[3 * k + 1] = px[k].g;
        rgb[3 * k + 2] = px[k].b;
    }
    ASSERT_EQ(png_write_rgb(dir.file("px.png").c_str(), 8, 8, rgb.data(), 24), 1);
    const std::vector<uint8_t> pt = to_tiles(dir.file("px.png"));
    ASSERT_EQ(pt.size(), 16u);
    for (size_t k = 0; k < std::size(px); ++k)
        EXPECT_EQ(pixel_value(pt, 0, static_cast<int>(k % 8), static_cast<int>(k / 8)), px[k].value) << k;
}

TEST(ChrCodec, ErrorsGridAndRoundTrip) {
    TempDir dir;
    std::string err;
    write_values_png(dir.file("odd.png"), 12, 8, std::vector<int>(96, 1));
    EXPECT_TRUE(to_tiles(dir.file("odd.png"), &err).empty());
    EXPECT_EQ(err, "[ChrCodec] PNG dimensions 12x8 must be multiples of 8: " + dir.file("odd.png") + "\n");
    // 256x136 is 32 * 17 = 544 tiles, over the 512 that fit, although both sides are multiples of
    // 8. The empty list makes the picture black.
    write_values_png(dir.file("big.png"), 256, 136, {});
    EXPECT_TRUE(to_tiles(dir.file("big.png"), &err).empty());
    EXPECT_EQ(err, "[ChrCodec] PNG 256x136 holds more tiles than pattern memory (512): " + dir.file("big.png") +
                       "\n");
    EXPECT_TRUE(to_tiles(dir.file("none.png"), &err).empty());
    EXPECT_EQ(err, "[ChrCodec] Failed to load PNG: " + dir.file("none.png") + " (can't fopen)\n");
    testsupport::write_file(dir.file("text.png"), "not a picture");
    EXPECT_TRUE(to_tiles(dir.file("text.png"), &err).empty());
    // Only the start of the message is compared; the reason in the brackets is left open.
    EXPECT_EQ(err.rfind("[ChrCodec] Failed to load PNG: " + dir.file("text.png") + " (", 0), 0u) << err;

    // A chunk whose length field claims more than the file holds is refused
    // before the decoder allocates what it claims.
    const uint8_t one_tile[16] = {};
    ASSERT_EQ(chr_tiles_to_png(dir.file("long.png").c_str(), one_tile, 16), 0);
    std::string long_idat = testsupport::read_file(dir.file("long.png"));
    // Offset 33 is the first byte after the 8-byte signature and the 25-byte IHDR chunk (length 4,
    // type 4, data 13, CRC 4). This relies on IDAT coming straight after IHDR. The explicit count
    // of 4 keeps the final zero byte in the string.
    long_idat.replace(33, 4, std::string("\x7F\xFF\xFF\x00", 4));  // IDAT length
    testsupport::write_file(dir.file("long.png"), long_idat);
    EXPECT_TRUE(to_tiles(dir.file("long.png"), &err).empty());
    EXPECT_EQ(err, "[ChrCodec] Failed to load PNG: " + dir.file("long.png") + " (chunk longer than the file)\n");

    const uint8_t small[24] = {};
    // 8 bytes is half a tile and 24 is one and a half, so neither is a whole number of 16-byte
    // tiles.
    for (int size : {8, 24}) {
        testsupport::capture_stderr();
        EXPECT_EQ(chr_tiles_to_png(dir.file("s.png").c_str(), small, size), -1);
        EXPECT_EQ(testsupport::captured_stderr(),
                  "[ChrCodec] Invalid CHR size " + std::to_string(size) + " for PNG write\n");
    }

    // The picture size expected for a tile count. In each case below the column count is the
    // largest divisor of the tile count that is at most 16: 24 tiles make 12 columns by 2 rows, 34
    // make 2 by 17, and the prime 17 makes a single column. The grid is then full, so the round
    // trip gives back exactly the tiles written, without padding.
    struct Grid {
        int tiles, width, height;
    };
    // The fixed seed gives the same tile bytes on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (const Grid g : {Grid{256, 128, 128}, Grid{12, 96, 8}, Grid{24, 96, 16}, Grid{34, 16, 136},
                         Grid{17, 8, 136}}) {
        std::vector<uint8_t> tiles(static_cast<size_t>(g.tiles) * 16);
        for (uint8_t& b : tiles) b = static_cast<uint8_t>(rng());
        const std::string p = dir.file("g" + std::to_string(g.tiles) + ".png");
        ASSERT_EQ(chr_tiles_to_png(p.c_str(), tiles.data(), static_cast<int>(tiles.size())), 0);
        // The file is read back with libpng itself here, so an error shared by the writer and the
        // codec's own reader cannot hide.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, p.c_str()));
        // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        EXPECT_EQ(static_cast<int>(image.width), g.width) << g.tiles;
        EXPECT_EQ(static_cast<int>(image.height), g.height) << g.tiles;
        // libpng sees the exact grey level of every pixel.
        static const uint8_t grey[4] = {0, 85, 170, 255};
        const int columns = g.width / 8;
        bool exact = true;
        for (int t = 0; t < g.tiles; ++t)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Byte offset of pixel (x, y) of tile t. For 24 tiles in 12 columns, tile 13
                    // with x = 5 and y = 2 is on picture row 1 * 8 + 2 = 10 and column 1 * 8 + 5 =
                    // 13, so pixel 10 * 96 + 13 = 973 and byte 2919.
                    const size_t at = 3 * ((static_cast<size_t>(t / columns) * 8 + y) * g.width + (t % columns) * 8 + x);
                    const uint8_t level = grey[pixel_value(tiles, t, x, y)];
                    // The result is gathered into one flag, as an expectation for every pixel
                    // would flood the log: 256 tiles have 16384 pixels.
                    exact = exact && rgb[at] == level && rgb[at + 1] == level && rgb[at + 2] == level;
                }
        EXPECT_TRUE(exact) << g.tiles;
        EXPECT_EQ(to_tiles(p), tiles) << "round trip of " << g.tiles << " tiles";
    }
}

// Sets access and modification time in whole seconds. Call it after the last write to the path,
// since a write stamps the current time again.
void set_mtime(const std::string& path, time_t t) {
    utimbuf times{t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// Checks which source the tiles come from, the PNG or the cache beside it, by giving the two
// different contents and setting their times by hand.
TEST(ChrCodec, CacheUsedWhenCurrentAndRebuiltOtherwise) {
    TempDir dir;
    const std::string png = dir.file("c.png"), cache = dir.file("c.chr.bin");
    write_values_png(png, 8, 8, std::vector<int>(64, 2));
    const std::vector<uint8_t> twos(16, 0);
    // Runs the cached conversion once, hands its stdout to *out and returns the tiles, empty on
    // failure. free() accepts the null pointer that tiles still holds if nothing was allocated.
    auto run = [&](std::string* out) {
        uint8_t* tiles = nullptr;
        int size = 0;
        testsupport::capture_stdout();
        const int r = chr_png_cached(png.c_str(), &tiles, &size);
        *out = testsupport::captured_stdout();
        std::vector<uint8_t> v;
        if (r == 0) v.assign(tiles, tiles + size);
        std::free(tiles);
        return v;
    };
    std::string out;
    // No cache exists yet, so this call has to convert the PNG and write the cache; its tiles are
    // the reference for every rebuilt case below.
    const std::vector<uint8_t> fresh = run(&out);
    EXPECT_EQ(out, "[ChrCodec] Converted + cached: " + png + " -> " + cache + " (16 bytes)\n");
    EXPECT_EQ(testsupport::read_file(cache), std::string(fresh.begin(), fresh.end()));
    EXPECT_FALSE(toolstest::temp_left_beside(cache));

    const time_t now = time(nullptr);
    struct Case {
        const char* what;
        std::string cache_bytes;  // written to the cache; "-" for a directory
        time_t png_time, cache_time;
        bool png_present;
        bool cached;
    };
    // These bytes differ from what the PNG converts to (a plane of 0x00 and a plane of 0xFF), so
    // the returned tiles alone tell which source was used.
    const std::string marked(16, '\x11');
    // A cache at least as new as the PNG is used, equal seconds included, and so is one whose PNG
    // is gone. Its size must also be possible: not empty, a multiple of 16 and at most 8192, which
    // 17 and 8208 (513 tiles) break. For "no PNG" the png_time of 0 is not used.
    const Case cases[] = {
        {"current", marked, now - 100, now - 50, true, true},
        {"same second", marked, now - 50, now - 50, true, true},
        {"older", marked, now - 50, now - 100, true, false},
        {"no PNG", marked, 0, now - 100, false, true},
        {"empty", "", now - 100, now - 50, true, false},
        {"odd size", std::string(17, '\x11'), now - 100, now - 50, true, false},
        {"too big", std::string(8208, '\x11'), now - 100, now - 50, true, false},
        {"unreadable", "-", now - 100, now - 50, true, false},
    };
    for (const Case& c : cases) {
        // remove_all also removes the directory that the "unreadable" case puts at the cache's
        // path.
        fs::remove_all(cache);
        write_values_png(png, 8, 8, std::vector<int>(64, 2));
        if (c.cache_bytes == "-")
            fs::create_directory(cache);
        else
            testsupport::write_file(cache, c.cache_bytes);
        // The times are set last, after both files are written, or the writes would stamp them
        // with the present.
        set_mtime(cache, c.cache_time);
        if (c.png_present)
            set_mtime(png, c.png_time);
        else
            fs::remove(png);
        const std::vector<uint8_t> got = run(&out);
        if (c.cached) {
            EXPECT_EQ(got, std::vector<uint8_t>(marked.begin(), marked.end())) << c.what;
            EXPECT_EQ(out, "[ChrCodec] Loaded cached: " + cache + " (16 bytes)\n") << c.what;
        } else {
            EXPECT_EQ(got, fresh) << c.what;
        }
    }
}

// Gives each test a game image with CHR RAM, an initialised override module in dump mode and a
// clean table. The module's state is global, so TearDown resets it before the runtime; tests about
// applying overrides first turn dump mode off.
class ChrOverride : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::load_image(testsupport::game_image());  // CHR RAM
        chr_override_reset_for_tests();
        testsupport::capture_stdout();
        chr_override_init();
        chr_override_set_dump_mode(1);
        // Kept for the one test that checks the start-up lines; captured in the others just to
        // keep their output quiet.
        init_out_ = testsupport::captured_stdout();
    }
    void TearDown() override {
        chr_override_reset_for_tests();
        testsupport::reset_runtime();
    }
    // Sets the PPU address with two writes to $2006, high byte first. It needs the write toggle
    // clear on entry, and as it makes exactly two writes it leaves the toggle clear again.
    static void ppu_addr(uint16_t a) {
        bus_write(0x2006, static_cast<uint8_t>(a >> 8));
        bus_write(0x2006, static_cast<uint8_t>(a));
    }
    // Test data that depends on the position and the seed: bytes(64, 1) starts 1, 8, 15. As 7 is
    // odd, 256 neighbouring bytes are all different, so shifted data cannot pass for the right
    // data.
    static std::vector<uint8_t> bytes(int n, int seed) {
        std::vector<uint8_t> v(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = static_cast<uint8_t>(k * 7 + seed);
        return v;
    }
    // Writes bytes through PPUADDR/PPUDATA, then ends the run with a name-table address.
    static void write_run(uint16_t addr, const std::vector<uint8_t>& data) {
        // The data lands at this address and then moves by the step that PPUCTRL selects, 1 or 32,
        // so a caller may set the step before the call.
        ppu_addr(addr);
        for (uint8_t b : data) bus_write(0x2007, b);
        // $2000 is past the pattern tables, so this address closes the run; recording the asset
        // and applying overrides can be checked once it returns.
        ppu_addr(0x2000);
    }
    // The recorded assets as (address, length) pairs in the order they were captured.
    static std::vector<std::pair<int, int>> assets() {
        std::vector<std::pair<int, int>> v;
        for (int k = 0; k < chr_state.asset_count; ++k)
            v.push_back({chr_state.assets[k].ppu_addr, chr_state.assets[k].length});
        return v;
    }
    TempDir dir_;
    std::string init_out_;
};

TEST_F(ChrOverride, CaptureStartsAndEndsRuns) {
    // The bytes E2 80 94 are a long dash in UTF-8.
    EXPECT_EQ(init_out_, "[ChrOverride] Initialized\n[ChrOverride] Dump mode enabled \xE2\x80\x94 writing to tiles/\n");
    // Dump mode alone makes the module active; no override is loaded yet.
    EXPECT_EQ(chr_override_active(), 1);
    using Assets = std::vector<std::pair<int, int>>;
    // act is a plain function pointer, so the lambdas below capture nothing and use only globals
    // and the fixture's static helpers. runs counts every run with data, also those too short to
    // become an asset.
    struct Case {
        const char* what;
        void (*act)();
        Assets assets;
        int runs;
    };
    const Case cases[] = {
        {"step 1", [] { write_run(0x0000, bytes(64, 1)); }, Assets{{0x0000, 64}}, 1},
        {"step 32",
         [] {
             // Bit 2 of PPUCTRL selects the step of 32, so the 64 bytes go to $0100, $0120 and so
             // on up to $08E0 and still form one run of length 64. The step is put back only after
             // the run has ended.
             bus_write(0x2000, 0x04);
             write_run(0x0100, bytes(64, 2));
             bus_write(0x2000, 0x00);
         },
         Assets{{0x0100, 64}}, 1},
        {"discontinuity",
         [] {
             // Feeds the capture directly, without the bus. $0300-$033F is one run; the jump to
             // $0500 ends it and starts a second of a single byte, which counts as a run but is
             // too short for an asset. The flush ends that last run, as no address write follows.
             for (int k = 0; k < 64; ++k) chr_capture_data(static_cast<uint16_t>(0x300 + k), 1);
             chr_capture_data(0x500, 2);
             chr_override_flush();
         },
         Assets{{0x0300, 64}}, 2},
        {"32-step run broken by a 1-step address",
         [] {
             // 64 steps of 32 end at 2016, so the run would go on at 2048. The byte at 2049 does
             // not fit, which ends the run and begins a second one.
             bus_write(0x2000, 0x04);
             ppu_addr(0x0000);
             for (int k = 0; k < 64; ++k) chr_capture_data(static_cast<uint16_t>(k * 32), 3);
             chr_capture_data(64 * 32 + 1, 3);
             bus_write(0x2000, 0x00);
             chr_override_flush();
         },
         Assets{{0x0000, 64}}, 2},
        {"empty run",
         [] {
             // Addresses set with no data between them neither count as runs nor make assets.
             ppu_addr(0x0400);
             ppu_addr(0x0600);
             ppu_addr(0x2000);
         },
         Assets{}, 0},
        {"8192-byte cap",
         [] {
             // Pattern memory is 8192 bytes, so the run stops growing there; the 8 further bytes
             // are dropped and do not start a second run.
             ppu_addr(0x0000);
             for (int k = 0; k < 8200; ++k) chr_capture_data(static_cast<uint16_t>(k), static_cast<uint8_t>(k));
             chr_override_flush();
         },
         Assets{{0x0000, 8192}}, 1},
        {"PPUADDR $2000 stops capturing",
         [] {
             ppu_addr(0x2400);
             EXPECT_EQ(chr_state.run.active, 0);
         },
         Assets{}, 0},
    };
    for (const Case& c : cases) {
        // The reset gives each case an empty table and a zero run count, so the expected numbers
        // are per case. The two flags are then set by hand, in place of an init call.
        chr_override_reset_for_tests();
        chr_state.initialised = 1;
        chr_state.dump_mode = 1;
        testsupport::capture_stdout();
        c.act();
        testsupport::captured_stdout();
        EXPECT_EQ(assets(), c.assets) << c.what;
        EXPECT_EQ(chr_state.runs_seen, c.runs) << c.what;
    }

    // A CHR-bank load through the mapper's hook is one run of 8192 bytes at 0.
    testsupport::InesBuilder image;
    // On mapper 66 the low bits of a write to $8000 and above choose the 8 KB CHR bank, so the
    // write of 0x01 below loads bank 1. Both banks hold 0x5A.
    image.mapper = 66;
    image.chr_banks = 2;
    image.chr.assign(2 * 8192, 0x5A);
    testsupport::load_image(image);
    chr_override_reset_for_tests();
    testsupport::capture_stdout();
    chr_override_init();
    chr_override_set_dump_mode(1);
    bus_write(0x8000, 0x01);
    testsupport::captured_stdout();
    EXPECT_EQ(assets(), (Assets{{0x0000, 8192}}));
}

TEST_F(ChrOverride, DumpFilesAndManifest) {
    testsupport::capture_stdout();
    // Five runs, three assets: the repeat of the first run, with the same address and bytes, adds
    // nothing; the same bytes at $0400 do count as another asset; 63 bytes is one short of the 64
    // needed.
    write_run(0x0000, bytes(96, 1));
    write_run(0x0008, bytes(100, 2));
    write_run(0x0000, bytes(96, 1));  // duplicate
    write_run(0x0400, bytes(96, 1));  // same bytes elsewhere
    write_run(0x0800, bytes(63, 3));  // too small
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[ChrOverride] Asset #1: $0008 +100 bytes (CRC=0x"), std::string::npos) << out;
    ASSERT_EQ(chr_state.asset_count, 3);
    int asset_count = 0, runs = 0;
    chr_override_stats(&asset_count, &runs);
    EXPECT_EQ(asset_count, 3);
    EXPECT_EQ(runs, 5);
    // The run covers $0008-$006B. Its first whole tile starts at $0010, so 8 bytes lead; the 92
    // left are 5 tiles (80 bytes) and 12 trailing bytes.
    EXPECT_EQ(chr_state.assets[1].lead_bytes, 8);
    EXPECT_EQ(chr_state.assets[1].trail_bytes, 12);
    EXPECT_TRUE(fs::exists("tiles/asset_0000_addr0000.png"));
    // Asset 0 is made of whole tiles, so the PNG holds all of it and no .bin is written. Asset 1
    // does have one, and it keeps the whole run of 100 bytes, not just the lead and trail.
    EXPECT_FALSE(fs::exists("tiles/asset_0000_addr0000.bin"));
    EXPECT_TRUE(fs::exists("tiles/asset_0001_addr0008.png"));
    EXPECT_EQ(testsupport::read_file("tiles/asset_0001_addr0008.bin").size(), 100u);
    const std::vector<uint8_t> six = to_tiles("tiles/asset_0000_addr0000.png");
    EXPECT_EQ(six, bytes(96, 1)) << "6 tiles";
    const std::vector<uint8_t> five = to_tiles("tiles/asset_0001_addr0008.png");
    const std::vector<uint8_t> run = bytes(100, 2);
    // Bytes 8 to 87 of the run are its 5 whole tiles; the PNG holds only these.
    EXPECT_EQ(five, std::vector<uint8_t>(run.begin() + 8, run.begin() + 88)) << "5 tiles after the lead";

    char expected[1024];
    // The whole manifest is compared, layout and key order included. The first and third CRC are
    // equal, since a CRC covers the bytes and not the address.
    std::snprintf(expected, sizeof expected,
                  "{\n  \"overrides\": [\n"
                  "    {\n      \"ppu_addr\": \"0x0000\",\n      \"length\": 96,\n      \"crc\": \"0x%08X\",\n"
                  "      \"lead_bytes\": 0,\n      \"trail_bytes\": 0,\n"
                  "      \"file\": \"asset_0000_addr0000.png\"\n    },\n"
                  "    {\n      \"ppu_addr\": \"0x0008\",\n      \"length\": 100,\n      \"crc\": \"0x%08X\",\n"
                  "      \"lead_bytes\": 8,\n      \"trail_bytes\": 12,\n"
                  "      \"file\": \"asset_0001_addr0008.png\"\n    },\n"
                  "    {\n      \"ppu_addr\": \"0x0400\",\n      \"length\": 96,\n      \"crc\": \"0x%08X\",\n"
                  "      \"lead_bytes\": 0,\n      \"trail_bytes\": 0,\n"
                  "      \"file\": \"asset_0002_addr0400.png\"\n    }\n"
                  "  ]\n}\n",
                  crc32(bytes(96, 1).data(), 96), crc32(run.data(), 100), crc32(bytes(96, 1).data(), 96));
    EXPECT_EQ(testsupport::read_file("tiles/manifest.json"), expected);

    // Loaded back unchanged: one override per asset with the dumped bytes.
    testsupport::capture_stdout();
    EXPECT_EQ(chr_override_load_dir("tiles"), 3);
    const std::string loaded = testsupport::captured_stdout();
    EXPECT_NE(loaded.find("[ChrOverride] Loaded 3 override(s) from tiles/manifest.json\n"), std::string::npos);
    ASSERT_EQ(chr_state.override_count, 3);
    EXPECT_EQ(std::vector<uint8_t>(chr_state.overrides[0].data, chr_state.overrides[0].data + 96), bytes(96, 1));
    // The lead and trail come back from the .bin and the 5 tiles from the PNG, joined again into
    // the 100 bytes of the run.
    EXPECT_EQ(std::vector<uint8_t>(chr_state.overrides[1].data, chr_state.overrides[1].data + 100), run);
    EXPECT_EQ(chr_state.overrides[1].data_size, 100);
}

// Three overrides cover the matching rules: one for any content at its address, one that runs past
// the end of pattern memory, and one tied to a length and a CRC.
TEST_F(ChrOverride, ApplyRules) {
    fs::create_directory("ov");
    const std::vector<uint8_t> raw = bytes(64, 9);
    testsupport::write_file("ov/any.bin", std::string(raw.begin(), raw.end()));
    testsupport::write_file("ov/edge.bin", std::string(64, '\x33'));
    testsupport::write_file("ov/bank.bin", std::string(8192, '\x44'));
    testsupport::capture_stdout();
    chr_override_set_dump_mode(0);
    // This is the CRC of what the game loads, not of the replacement: it must match the bank of
    // 0x5A used further down.
    const uint32_t bank_crc = crc32(std::vector<uint8_t>(8192, 0x5A).data(), 8192);
    char manifest[512];
    // The "other" member has a closing brace inside a string and a nested array, which the parser
    // must step over to find "overrides". Addresses may be hex strings or plain numbers (8176 is
    // $1FF0), and a length and CRC that are zero or left out match any run.
    std::snprintf(manifest, sizeof manifest,
                  "{\"other\": [{\"a\": \"}\"}, [1, 2]], \"overrides\": [\n"
                  " {\"ppu_addr\": \"0x40\", \"length\": 0, \"crc\": \"0\", \"file\": \"any.bin\"},\n"
                  " {\"ppu_addr\": 8176, \"file\": \"edge.bin\"},\n"
                  " {\"ppu_addr\": 0, \"length\": 8192, \"crc\": \"0x%08X\", \"file\": \"bank.bin\"}]}",
                  bank_crc);
    testsupport::write_file("ov/manifest.json", manifest);
    ASSERT_EQ(chr_override_load_dir("ov"), 3);
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[ChrOverride] Override: any.bin -> ppu_addr=$0040 (64 bytes)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("[ChrOverride] Override: bank.bin -> ppu_addr=$0000, len=8192, crc=0x")),
              std::string::npos);

    // The run is only 20 bytes, but the override writes all its 64, so $0054-$007F changes too
    // although the game did not write there.
    for (int seed : {1, 2}) {  // any content at $0040 is replaced
        write_run(0x0040, bytes(20, seed));
        EXPECT_EQ(std::vector<uint8_t>(ppu_mem.pattern + 0x40, ppu_mem.pattern + 0x80), raw) << seed;
    }
    // The override has 64 bytes, but only the 16 of $1FF0-$1FFF fit in pattern memory; the rest
    // must be cut off.
    write_run(0x1FF0, bytes(16, 5));
    EXPECT_EQ(ppu_mem.pattern[0x1FF0], 0x33);
    EXPECT_EQ(ppu_mem.pattern[0x1FFF], 0x33) << "cut at $1FFF";

    // A whole CHR-bank load with the matching CRC is replaced.
    testsupport::InesBuilder image;
    image.mapper = 66;
    image.chr_banks = 2;
    image.chr.assign(2 * 8192, 0x5A);
    testsupport::load_image(image);
    // There is no reset here, because the overrides loaded above must still be in the table; the
    // flag and the mapper's hook are set directly.
    chr_state.initialised = 1;
    mapper_set_chr_hook(chr_override_on_chr_load, nullptr);
    // Loads bank 1 as one run of 8192 bytes at $0000. Address, length and CRC all match the third
    // entry, so bank.bin's 0x44 takes the place of the 0x5A.
    bus_write(0x8000, 0x01);
    EXPECT_EQ(ppu_mem.pattern[0], 0x44);
    EXPECT_EQ(ppu_mem.pattern[8191], 0x44);
}

TEST_F(ChrOverride, BadManifestsAndEntries) {
    chr_override_set_dump_mode(0);
    fs::create_directory("ov");
    testsupport::write_file("ov/good.bin", std::string(16, '\x01'));
    testsupport::write_file("ov/bad.png", "not a picture");
    testsupport::capture_stdout();
    // A good manifest first, so the refusals below have a known table of one override at $0010 to
    // leave alone.
    testsupport::write_file("ov/manifest.json", R"({"overrides": [{"ppu_addr": "0x10", "file": "good.bin"}]})");
    ASSERT_EQ(chr_override_load_dir("ov"), 1);
    testsupport::captured_stdout();

    // Whole manifests that keep the previous table.
    struct Whole {
        const char* text;  // nullptr: an empty file (unreadable)
        std::string err;
    };
    // In the last text the byte 0x01 stands before the brace. It is not JSON white space, so a
    // parser that skips all low bytes would accept this file when it must not.
    const Whole wholes[] = {
        {nullptr, "[ChrOverride] Cannot read ov/manifest.json; overrides unchanged\n"},
        {"[1, 2]", "[ChrOverride] ov/manifest.json is not a JSON object; overrides unchanged\n"},
        {"  \x01{}", "[ChrOverride] ov/manifest.json is not a JSON object; overrides unchanged\n"},
    };
    for (const Whole& w : wholes) {
        testsupport::write_file("ov/manifest.json", w.text ? w.text : "");
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        EXPECT_EQ(chr_override_load_dir("ov"), -1);
        EXPECT_EQ(testsupport::captured_stderr(), w.err);
        EXPECT_EQ(testsupport::captured_stdout(), "");
        ASSERT_EQ(chr_state.override_count, 1) << (w.text ? w.text : "(empty)");
        EXPECT_EQ(chr_state.overrides[0].ppu_addr, 0x10);
    }

    // Bad entries are dropped with their message; the rest load.
    struct Entry {
        const char* json;
        const char* err;  // start of the message; "": dropped silently
    };
    // Any ".." part is refused, even where the path would end up inside again, and a backslash
    // separates parts as a slash does: in sub\..x\..\good.bin the part "..x" is an ordinary name,
    // but the ".." after it is not.
    const Entry entries[] = {
        {R"({"ppu_addr": 0, "file": "../good.bin"})", "[ChrOverride] Refusing a file outside"},
        {R"({"ppu_addr": 0, "file": "a/../../good.bin"})", "[ChrOverride] Refusing a file outside"},
        {R"({"ppu_addr": 0, "file": "/etc/hostname"})", "[ChrOverride] Refusing a file outside"},
        {R"({"ppu_addr": 0, "file": "C:\\temp\\x.bin"})", "[ChrOverride] Refusing a file outside"},
        {R"({"ppu_addr": 0, "lead_bytes": 16, "file": "good.bin"})", "[ChrOverride] lead_bytes and trail_bytes"},
        {R"({"ppu_addr": 0, "trail_bytes": -1, "file": "good.bin"})", "[ChrOverride] lead_bytes and trail_bytes"},
        {R"({"ppu_addr": 0, "file": "bad.png"})", "[ChrCodec] Failed to load PNG: ov/bad.png"},
        {R"({"ppu_addr": 0, "file": "missing.bin"})", "[ChrOverride] Cannot open: ov/missing.bin"},
        {R"({"ppu_addr": 0, "file": "pipe.bin"})", "[ChrOverride] Cannot open: ov/pipe.bin"},
        // A name's control bytes are shown escaped.
        {R"({"ppu_addr": 0, "file": "m)" "\x1B" R"(.bin"})", "[ChrOverride] Cannot open: ov/m\\x1B.bin\n"},
        {R"({"ppu_addr": 0, "file": "../)" "\x07" R"(.bin"})",
         "[ChrOverride] Refusing a file outside the manifest's directory: ../\\x07.bin\n"},
        {R"({"ppu_addr": 0})", ""},
        {R"({"ppu_addr": "0x20", "file": "sub\\..x\\..\\good.bin"})", "[ChrOverride] Refusing a file outside"},
        // Links are followed: where they lead counts, for the file, its cache and its companion.
        {R"({"ppu_addr": 0, "file": "link.bin"})", "[ChrOverride] Refusing a file outside the manifest's directory: link.bin\n"},
        {R"({"ppu_addr": 0, "file": "up/outside.bin"})",
         "[ChrOverride] Refusing a file outside the manifest's directory: up/outside.bin\n"},
        {R"({"ppu_addr": 0, "file": "cached.png"})",
         "[ChrOverride] Refusing a file outside the manifest's directory: ov/cached.chr.bin\n"},
        {R"({"ppu_addr": 0, "lead_bytes": 1, "file": "paired.png"})",
         "[ChrOverride] Refusing a file outside the manifest's directory: ov/paired.bin\n"},
    };
    // Placed beside "ov", just outside the manifest's directory, as the target of the links that
    // must be refused.
    testsupport::write_file("outside.bin", std::string(16, '\x0E'));
    const uint8_t tile[16] = {};
    // Both are valid pictures, so their refusal can only come from the linked cache or companion
    // file.
    for (const char* png : {"ov/cached.png", "ov/paired.png"}) ASSERT_EQ(chr_tiles_to_png(png, tile, 16), 0);
    // A relative link target is resolved from the link's own directory, so "../outside.bin" seen
    // from "ov" is the file written above. Only inlink.bin leads to a file inside "ov".
    for (const auto& [target, link] : {std::pair{"../outside.bin", "ov/link.bin"}, {"..", "ov/up"},
                                       {"../outside.bin", "ov/cached.chr.bin"}, {"../outside.bin", "ov/paired.bin"},
                                       {"good.bin", "ov/inlink.bin"}})
        ASSERT_EQ(symlink(target, link), 0) << link;
    // Opening a FIFO for reading normally waits until a writer comes, so a loader that opened it
    // before checking its type would hang the test.
    ASSERT_EQ(mkfifo("ov/pipe.bin", 0644), 0) << "never opened: no one writes to it";
    std::string text = R"({"overrides": [)";
    // All the bad entries come before the two good ones, so those load only if parsing goes on
    // after each refusal.
    for (const Entry& e : entries) text += std::string(e.json) + ",";
    text += R"({"ppu_addr": "0x30", "file": "good.bin"}, {"ppu_addr": "0x40", "file": "inlink.bin"}]})";
    testsupport::write_file("ov/manifest.json", text);
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    EXPECT_EQ(chr_override_load_dir("ov"), 2);
    const std::string err = testsupport::captured_stderr();
    testsupport::captured_stdout();
    // The messages may come in any order. An entry that is dropped silently has nothing to look
    // for; only the count of 2 covers it.
    for (const Entry& e : entries) {
        if (*e.err) {
            EXPECT_NE(err.find(e.err), std::string::npos) << e.json << "\n" << err;
        }
    }
    ASSERT_EQ(chr_state.override_count, 2);
    EXPECT_EQ(chr_state.overrides[0].ppu_addr, 0x30);
    EXPECT_EQ(chr_state.overrides[1].ppu_addr, 0x40) << "a link that stays inside loads";

    // Past 256 entries a warning says the rest are ignored.
    text = R"({"overrides": [)";
    // 257 entries is one more than the table holds, so 256 load and the warning must appear
    // exactly once.
    for (int k = 0; k < 257; ++k) text += std::string(k ? "," : "") + R"({"ppu_addr": 0, "file": "good.bin"})";
    testsupport::write_file("ov/manifest.json", text + "]}");
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    EXPECT_EQ(chr_override_load_dir("ov"), 256);
    EXPECT_EQ(testsupport::captured_stderr(),
              "[ChrOverride] Warning: more than 256 overrides; the rest are ignored\n");
    testsupport::captured_stdout();
}

// With lead 12 and trail 1, the override at $0104 is laid out as lead $0104-$010F, two tiles
// $0110-$012F and trail $0130, 12 + 32 + 1 = 45 bytes. A companion with fewer bytes cannot supply
// the lead and trail.
TEST_F(ChrOverride, CompanionMissingOrShortAppliesTheTilesAlone) {
    fs::create_directory("ov");
    const std::vector<uint8_t> tiles = bytes(32, 4);
    ASSERT_EQ(chr_tiles_to_png("ov/t.png", tiles.data(), 32), 0);
    chr_override_set_dump_mode(0);
    struct Case {
        const char* what;
        int companion_bytes;  // -1: none
        bool whole;
    };
    for (const Case c : {Case{"none", -1, false}, Case{"short", 40, false}, Case{"whole", 45, true}}) {
        // Removes the companion of the case before, which would otherwise be found again.
        fs::remove("ov/t.bin");
        if (c.companion_bytes >= 0) testsupport::write_file("ov/t.bin", std::string(c.companion_bytes, '\x77'));
        testsupport::write_file("ov/manifest.json",
                                R"({"overrides": [{"ppu_addr": "0x0104", "lead_bytes": 12, "trail_bytes": 1,)"
                                R"( "file": "t.png"}]})");
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        ASSERT_EQ(chr_override_load_dir("ov"), 1) << c.what;
        const std::string err = testsupport::captured_stderr();
        testsupport::captured_stdout();
        // A missing or short companion is reported on stderr, yet the entry still loads; a whole
        // one loads without a message.
        EXPECT_EQ(err.empty(), c.whole) << c.what << err;
        // Clears what the case before left in pattern memory, so that stale bytes cannot satisfy
        // the checks.
        std::memset(ppu_mem.pattern, 0, sizeof ppu_mem.pattern);
        write_run(0x0104, bytes(45, 6));
        // The game's own lead and trail stay unless the companion supplies them.
        EXPECT_EQ(ppu_mem.pattern[0x0104], c.whole ? 0x77 : bytes(45, 6)[0]) << c.what;
        // The tiles come from the PNG in all three cases: even the whole companion, 0x77
        // throughout, does not replace them.
        EXPECT_EQ(std::vector<uint8_t>(ppu_mem.pattern + 0x110, ppu_mem.pattern + 0x130), tiles) << c.what;
        // The game's last byte is 44 * 7 + 6 = 314, which is 58 in a byte, so it cannot be taken
        // for the companion's 0x77.
        EXPECT_EQ(ppu_mem.pattern[0x130], c.whole ? 0x77 : bytes(45, 6)[44]) << c.what;
    }
}

TEST_F(ChrOverride, HotReloadEverySixtiethCall) {
    chr_override_set_dump_mode(0);
    fs::create_directory("ov");
    testsupport::write_file("ov/a.bin", std::string(8, '\x01'));
    testsupport::write_file("ov/manifest.json", R"({"overrides": [{"ppu_addr": 0, "file": "a.bin"}]})");
    // Moved well into the past so that the rewrite below gets a different time even where times
    // are compared in whole seconds.
    set_mtime("ov/manifest.json", time(nullptr) - 100);
    testsupport::capture_stdout();
    ASSERT_EQ(chr_override_load_dir("ov"), 1);
    testsupport::captured_stdout();
    testsupport::write_file("ov/manifest.json",
                            R"({"overrides": [{"ppu_addr": 0, "file": "a.bin"}, {"ppu_addr": 16, "file": "a.bin"}]})");
    testsupport::capture_stdout();
    // Files are looked at on every 60th call only: the first 59 print nothing although the
    // manifest has already changed, and the next call reloads.
    for (int k = 0; k < 59; ++k) chr_override_reload();
    EXPECT_EQ(testsupport::captured_stdout(), "");
    testsupport::capture_stdout();
    chr_override_reload();
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[ChrOverride] Change detected, reloading...\n"), std::string::npos);
    EXPECT_NE(out.find("[ChrOverride] Reloaded 2 override(s)\n"), std::string::npos) << out;
    EXPECT_EQ(chr_state.override_count, 2);

    // A change while the manifest is gone is reported once, without an error,
    // and the manifest's return is the next change.
    fs::remove("ov/manifest.json");
    // The manifest is gone and a file it named has a new time.
    set_mtime("ov/a.bin", time(nullptr) - 50);
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    // 300 calls are five checks. The exact text below allows one message, so the four later checks
    // must stay silent, and the old table of 2 remains in use. As 300 is a multiple of 60, the
    // next check again falls on the 60th call.
    for (int k = 0; k < 300; ++k) chr_override_reload();
    EXPECT_EQ(testsupport::captured_stderr(), "");
    EXPECT_EQ(testsupport::captured_stdout(), "[ChrOverride] Change detected, reloading...\n");
    EXPECT_EQ(chr_state.override_count, 2);
    testsupport::write_file("ov/manifest.json", R"({"overrides": [{"ppu_addr": 0, "file": "a.bin"}]})");
    set_mtime("ov/manifest.json", time(nullptr) - 30);
    testsupport::capture_stdout();
    for (int k = 0; k < 60; ++k) chr_override_reload();
    EXPECT_EQ(testsupport::captured_stdout(),
              "[ChrOverride] Change detected, reloading...\n[ChrOverride] Override: a.bin -> ppu_addr=$0000 (8 bytes)\n"
              "[ChrOverride] Reloaded 1 override(s)\n");
}

// Damaged pictures and manifests, a bounded number of times, in every tree (the
// fuzz targets of a sanitizer tree built by clang go further).
TEST(ChrCodec, RandomPicturesAndManifestsAreRefusedOrBounded) {
    TempDir dir;
    // 24 tiles of one repeated byte, written as a valid picture to start the damage from.
    std::vector<uint8_t> tiles(24 * 16, 0x5C);
    ASSERT_EQ(chr_tiles_to_png(dir.file("t.png").c_str(), tiles.data(), static_cast<int>(tiles.size())), 0);
    const std::string png = testsupport::read_file(dir.file("t.png"));
    const std::string manifest =
        R"({"x": [{"a": "}"}], "overrides": [{"ppu_addr": "0x40", "length": 0, "crc": 0777, "file": "t.png"}]})";
    // The fixed seed makes the whole sequence repeat, so a failing run number fails again the next
    // time.
    std::mt19937 rng(11);
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    for (int run = 0; run < 1500; ++run) {
        for (const std::string* base : {&png, &manifest}) {
            std::string input = *base;
            // One to four random bytes are overwritten, and about one input in four is then cut to
            // a random shorter length, which may be zero.
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) input[rng() % input.size()] = static_cast<char>(rng());
            if (rng() % 4 == 0) input.resize(rng() % input.size());
            const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
            const std::string problem = base == &png ? toolstest::png_check_input(bytes, input.size())
                                                     : toolstest::manifest_check_input(bytes, input.size());
            // The checks do not ask whether an input was accepted, only that whatever was accepted
            // stays in bounds. A failure ends the test here, and the listener in the test main
            // then ends the two open captures.
            ASSERT_EQ(problem, "") << "run " << run;
        }
    }
    testsupport::captured_stdout();
    testsupport::captured_stderr();
    // This test has no fixture to clean up after it, and the parsed manifests leave entries in the
    // global table.
    chr_override_reset_for_tests();
}

}  // namespace
