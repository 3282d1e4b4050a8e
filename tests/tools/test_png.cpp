// PNG writer: the stored zlib stream, the screenshot file layout, and
// pictures of several sizes read back by libpng and zlib.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tools/png.h"
#include "tools/watch.h"

namespace {

using testsupport::TempDir;

// zlib_store hands back a heap buffer and sets its length through n. The bytes are copied into a
// vector and the buffer is released with std::free, so a caller of this helper owns nothing but
// the vector.
std::vector<uint8_t> store(const std::vector<uint8_t>& data) {
    size_t n = 0;
    uint8_t* out = zlib_store(data.data(), data.size(), &n);
    std::vector<uint8_t> v(out, out + n);
    std::free(out);
    return v;
}

// Sizes of the stored blocks of a stream, checked as it is walked.
std::vector<size_t> block_sizes(const std::vector<uint8_t>& z) {
    std::vector<size_t> sizes;
    // Blocks start after the two-byte zlib header. Reads go through at(), so a wrong length throws
    // instead of running off the end.
    size_t p = 2;
    for (;;) {
        const uint8_t head = z.at(p);
        // LEN and NLEN are 16-bit little-endian, and NLEN is the complement of LEN: for three
        // bytes 0x0003 ^ 0xFFFC gives 0xFFFF.
        const size_t len = z.at(p + 1) | z.at(p + 2) << 8;
        const size_t nlen = z.at(p + 3) | z.at(p + 4) << 8;
        EXPECT_EQ(len ^ nlen, 0xFFFFu);
        sizes.push_back(len);
        // Five bytes of block header (the flag byte, LEN, NLEN) and then the data. Bit 0 of the
        // flag byte marks the last block, which ends the walk.
        p += 5 + len;
        if (head & 1) break;
    }
    EXPECT_EQ(p + 4, z.size()) << "the Adler-32 ends the stream";
    return sizes;
}

std::vector<uint8_t> inflate_all(const std::vector<uint8_t>& z, size_t expected) {
    // One byte more than expected, so a stream that inflates to one byte too many shows up as a
    // longer result, and an empty one still has a buffer. n goes in as the capacity and comes back
    // as the length produced.
    std::vector<uint8_t> out(expected + 1);
    uLongf n = out.size();
    EXPECT_EQ(uncompress(out.data(), &n, z.data(), z.size()), Z_OK);
    out.resize(n);
    return out;
}

TEST(ZlibStore, StoredBlocksAndAdler) {
    // After the header come a final block of length 3, its complement, the text and the Adler-32,
    // high byte first. For "abc" the sums are 1+97+98+99 = 295 = 0x0127 and 98+196+295 = 589...
    // the halves stand as 0x024D, 0x0127.
    EXPECT_EQ(store({'a', 'b', 'c'}),
              (std::vector<uint8_t>{0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x61, 0x62, 0x63, 0x02, 0x4D, 0x01,
                                    0x27}));
    // Empty input still needs one final block, of length 0; the Adler-32 of nothing is 1.
    EXPECT_EQ(store({}), (std::vector<uint8_t>{0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}));
    struct Case {
        size_t length;
        std::vector<size_t> blocks;
    };
    // A 16-bit length holds at most 65535, so one byte more opens a second block, and 200000 is 3
    // * 65535 + 3395.
    for (const Case& c : {Case{65535, {65535}}, Case{65536, {65535, 1}}, Case{200000, {65535, 65535, 65535, 3395}}}) {
        std::vector<uint8_t> data(c.length);
        // k * 31 alone repeats after 256 bytes; adding k >> 9 shifts the pattern every 512 bytes,
        // so data put in the wrong place is noticed.
        for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 31 + (k >> 9));
        const std::vector<uint8_t> z = store(data);
        // Five bytes for each block header, and six for the zlib header and the Adler-32: 200000
        // bytes become 200026.
        EXPECT_EQ(z.size(), c.length + 5 * c.blocks.size() + 6);
        EXPECT_EQ(block_sizes(z), c.blocks) << c.length;
        EXPECT_EQ(inflate_all(z, c.length), data) << c.length;
    }
}

// The same seed gives the same bytes on every run, since the standard fixes the output of mt19937.
std::vector<uint8_t> random_rgb(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Reads a PNG with libpng as 8-bit RGB.
bool read_png(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb) {
    png_image image{};
    // libpng's simplified reader wants a zeroed structure with the version set before the read
    // begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is set between begin and finish: libpng converts to it, and PNG_IMAGE_SIZE uses
    // it for the buffer size. The row stride of 0 given to the finishing call means tightly packed
    // rows.
    image.format = PNG_FORMAT_RGB;
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    return ok;
}

TEST(PngWriter, ScreenshotLayoutIsFixed) {
    TempDir dir;
    const std::vector<uint8_t> rgb = random_rgb(256 * 240 * 3, 1);
    ASSERT_EQ(png_write_screen(dir.file("s.png").c_str(), 256, rgb.data(), 256 * 3), 1);
    const std::string f = testsupport::read_file(dir.file("s.png"));
    // Each of the 240 rows is a filter byte and 768 colour bytes, 184560 in total. Three block
    // headers and six bytes of zlib framing make 184581 of IDAT data; the signature (8), IHDR
    // (25), IDAT framing (12) and IEND (12) bring the file to 184638.
    ASSERT_EQ(f.size(), 184638u);
    // PNG numbers are big-endian. The cast to uint8_t comes first because a signed char such as
    // 0xF0 would otherwise spread its sign over the higher bytes.
    const auto u32 = [&](size_t p) {
        return static_cast<uint32_t>(static_cast<uint8_t>(f[p])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(f[p + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(f[p + 2])) << 8 | static_cast<uint8_t>(f[p + 3]);
    };
    EXPECT_EQ(f.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(u32(8), 13u);
    EXPECT_EQ(f.substr(12, 4), "IHDR");
    // Width 256, height 240, 8 bits a channel, colour type 2 (RGB), then compression, filter and
    // interlace methods 0. The length is passed because the text holds NUL bytes.
    EXPECT_EQ(f.substr(16, 13), std::string("\0\0\1\0\0\0\0\xF0\x08\x02\0\0\0", 13));
    const size_t idat = 8 + 25;
    EXPECT_EQ(f.substr(idat + 4, 4), "IDAT");
    ASSERT_EQ(u32(idat), 184581u);
    const std::vector<uint8_t> z(f.begin() + idat + 8, f.begin() + idat + 8 + 184581);
    EXPECT_EQ(block_sizes(z), (std::vector<size_t>{65535, 65535, 53490}));
    // A chunk's CRC covers its type and data but not its length field, hence the start at idat + 4
    // and 4 + 184581 bytes.
    EXPECT_EQ(u32(idat + 8 + 184581), crc32(0, reinterpret_cast<const Bytef*>(f.data() + idat + 4), 184585));
    EXPECT_EQ(f.substr(f.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
}

TEST(PngWriter, PicturesReadBackExactly) {
    TempDir dir;
    struct Case {
        int width, height, stride;
        int writer;  // 0 png_write_rgb, 1 argb_to_png, 2 png_write_screen, 3 framebuffer_to_png
    };
    // The 3-wide picture with stride 16 has 7 padding bytes after the 9 colour bytes of a row,
    // which must not reach the file. Writers 1 and 3 are not passed the stride.
    const Case cases[] = {{1, 1, 3, 0}, {3, 5, 16, 0}, {512, 240, 1536, 0}, {3, 5, 9, 1},
                          {512, 240, 2048, 1}, {256, 240, 768, 2}, {256, 240, 1024, 3}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string p = dir.file("p" + std::to_string(n++) + ".png");
        std::vector<uint8_t> want(static_cast<size_t>(c.width) * c.height * 3);
        int ok = 0;
        if (c.writer == 0 || c.writer == 2) {
            const std::vector<uint8_t> rows = random_rgb(static_cast<size_t>(c.stride) * c.height, n);
            for (int y = 0; y < c.height; ++y)
                std::copy_n(rows.begin() + y * c.stride, c.width * 3, want.begin() + y * c.width * 3);
            ok = c.writer == 0 ? png_write_rgb(p.c_str(), c.width, c.height, rows.data(), c.stride)
                               : png_write_screen(p.c_str(), c.width, rows.data(), c.stride);
        } else {
            std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
            std::mt19937 rng(n);
            for (size_t k = 0; k < pixels.size(); ++k) {
                pixels[k] = rng();
                // A pixel is 0xAARRGGBB: 0x80112233 must read back as 11 22 33, with the random
                // top byte dropped.
                want[3 * k] = static_cast<uint8_t>(pixels[k] >> 16);
                want[3 * k + 1] = static_cast<uint8_t>(pixels[k] >> 8);
                want[3 * k + 2] = static_cast<uint8_t>(pixels[k]);
            }
            if (c.writer == 1) {
                ok = argb_to_png(p.c_str(), pixels.data(), c.width, c.height);
            } else {
                // framebuffer_to_png takes just a path, so the picture has to be put in the host's
                // framebuffer first.
                std::copy(pixels.begin(), pixels.end(), host_framebuffer());
                ok = framebuffer_to_png(p.c_str());
            }
        }
        ASSERT_EQ(ok, 1) << p;
        int w = 0, h = 0;
        std::vector<uint8_t> got;
        ASSERT_TRUE(read_png(p, &w, &h, &got)) << p;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_TRUE(got == want) << p;
        EXPECT_FALSE(toolstest::temp_left_beside(p));
    }
}

TEST(PngWriter, RefusesWhatItCannotHoldAndLeavesNoFile) {
    TempDir dir;
    const std::vector<uint8_t> rgb(3 * 513 * 240);
    const std::vector<uint32_t> argb(513 * 240);
    const std::string p = dir.file("x.png");
    EXPECT_EQ(png_write_rgb(p.c_str(), 0, 5, rgb.data(), 3), 0);
    EXPECT_EQ(png_write_rgb(p.c_str(), 5, -1, rgb.data(), 15), 0);
    // One column past the 512 that the test above writes; further down, 241 rows is one past 240.
    EXPECT_EQ(png_write_rgb(p.c_str(), 513, 240, rgb.data(), 3 * 513), 0);
    EXPECT_EQ(png_write_screen(p.c_str(), 0, rgb.data(), 0), 0);
    EXPECT_EQ(argb_to_png(p.c_str(), argb.data(), 513, 240), 0);
    EXPECT_EQ(argb_to_png(p.c_str(), argb.data(), 512, 241), 0);
    // The product of -2 and -3 is a positive 6, so the signs have to be checked before any check
    // on the area.
    EXPECT_EQ(argb_to_png(p.c_str(), argb.data(), -2, -3), 0);
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_EQ(png_write_screen(dir.file("no/dir/x.png").c_str(), 256, rgb.data(), 768), 0);

    // A write that fails part-way removes what it wrote.
    const auto child = toolstest::run_with_file_limit(
        50000, dir.file("err.txt"), [&] { return png_write_screen(p.c_str(), 256, rgb.data(), 768); });
    // The status is what the callback returned: 0, since the 184638-byte picture cannot fit in
    // 50000.
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err, "") << "the callers name the file";
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_FALSE(toolstest::temp_left_beside(p));
}

TEST(WatchLog, PrintsOnFirstSightAndOnChange) {
    watch_log_reset_for_tests();
    const std::string long_a = std::string(31, 'n') + "A";
    const std::string long_b = std::string(31, 'n') + "B";  // same first 31 characters
    struct Call {
        std::string name;
        uint32_t value;
        std::string printed;
    };
    // The calls run in order on one shared table. A value is compared with the last one seen, so v
    // prints again on its return to 0. Names are told apart by 31 characters but printed whole:
    // long_b with 1 matches the entry of long_a and stays silent.
    const Call calls[] = {
        {"v", 0, "[LOG] v = 0x0\n"},
        {"v", 0, ""},
        {"v", 255, "[LOG] v = 0xFF\n"},
        {"v", 0, "[LOG] v = 0x0\n"},
        {"w", 0xABCDEF01, "[LOG] w = 0xABCDEF01\n"},
        {long_a, 1, "[LOG] " + long_a + " = 0x1\n"},
        {long_b, 1, ""},
        {long_b, 2, "[LOG] " + long_b + " = 0x2\n"},
    };
    for (const Call& c : calls) {
        testsupport::capture_stdout();
        watch_log(c.name.c_str(), c.value);
        EXPECT_EQ(testsupport::captured_stdout(), c.printed) << c.name << " " << c.value;
    }
    // Three names so far; fill to 64, then the 65th never prints.
    testsupport::capture_stdout();
    for (int k = 3; k < 64; ++k) watch_log(("n" + std::to_string(k)).c_str(), 1);
    testsupport::captured_stdout();
    testsupport::capture_stdout();
    // With the table full a new name prints neither at first sight nor on change, while v, already
    // held, is still followed.
    watch_log("extra", 1);
    watch_log("extra", 2);
    watch_log("v", 9);
    EXPECT_EQ(testsupport::captured_stdout(), "[LOG] v = 0x9\n");
    watch_log_reset_for_tests();
}

}  // namespace
