// CHR tile codec: grey PNG pictures to 2-bit planar tiles and back, with a
// ".chr.bin" cache beside each picture. Only PNG is decoded.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/printable.h"
#include "tools/chr.h"
#include "tools/files.h"
#include "tools/png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace {

// A tile is eight bytes of the low bit plane, one per row, then eight of the high plane; bit 7 is
// the leftmost pixel.
constexpr int TILE_BYTES = 16;
constexpr int PATTERN_BYTES = 8192;
constexpr long long MAX_PIXELS = (PATTERN_BYTES / TILE_BYTES) * 64;  // 512 tiles
// The grey written for each pixel value 0 to 3. quantise must map each one back to its index, or a
// picture written here would not read back as the same tiles.
const uint8_t GREY[4] = {0, 85, 170, 255};

// Averages the channels and picks the nearest entry of GREY; the limits are the midpoints between
// neighbours. An RGB of 100, 120, 170 averages 130, above 127, so it gives 2.
uint8_t quantise(const uint8_t* rgb) {
    const int grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
    return grey <= 42 ? 0 : grey <= 127 ? 1 : grey <= 212 ? 2 : 3;
}

// A file that cannot be examined has time 0, which chr_png_cached takes as no cache.
long long file_mtime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
}

bool cache_size_ok(long size) { return size >= TILE_BYTES && size <= PATTERN_BYTES && size % TILE_BYTES == 0; }

// Reads a cache that holds whole tiles of at most pattern memory.
bool read_cache(const std::string& path, uint8_t** tiles, int* size) {
    FILE* f = fopen_regular(path.c_str());
    if (!f) return false;
    // Each step runs only if the one before succeeded, and the size is checked before the
    // allocation, so an oversized file costs no memory. The outputs are set only after a full
    // read.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long n = ok ? std::ftell(f) : -1;
    ok = ok && cache_size_ok(n) && std::fseek(f, 0, SEEK_SET) == 0;
    uint8_t* buffer = ok ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n))) : nullptr;
    ok = buffer && std::fread(buffer, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
    std::fclose(f);
    if (!ok) {
        std::free(buffer);
        return false;
    }
    *tiles = buffer;
    *size = static_cast<int>(n);
    return true;
}

// PNG stores its numbers high byte first. The casts come before the shifts because a byte of 128
// or more, promoted to int, would overflow when shifted by 24.
uint32_t get_u32_be(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Every chunk of a PNG must fit in the file: the decoder would otherwise
// allocate what a chunk's length field claims before it finds the data
// missing (a tiny file could ask for gigabytes).
bool chunks_fit(const uint8_t* bytes, size_t length) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length < 8 || std::memcmp(bytes, signature, 8) != 0) return true;  // the decoder refuses it
    size_t pos = 8;
    // pos never passes length, since a chunk is stepped over only after it was found to fit; the
    // unsigned subtractions therefore cannot wrap.
    while (length - pos >= 8) {
        const uint32_t n = get_u32_be(bytes + pos);
        // The data must leave four bytes for the checksum. With 59 bytes after the length and
        // type, n = 55 passes and n = 56 is refused. Subtracting instead of adding to n keeps a
        // huge length from overflowing.
        if (n > length - pos - 8 || length - pos - 8 - n < 4) return false;
        if (std::memcmp(bytes + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + static_cast<size_t>(n);
    }
    return true;
}

// Bytes of the image data a PNG header asks for: each row (of each
// interlace pass) is a filter byte and its packed pixels.
size_t image_data_bytes(const uint8_t* ihdr) {
    // The seven interlace passes, each as first column, first row, column step and row step.
    static const int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Samples per pixel by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types
    // 1 and 5 do not exist.
    static const int CHANNELS[7] = {1, 0, 3, 1, 2, 0, 4};
    const size_t w = get_u32_be(ihdr), h = get_u32_be(ihdr + 4);
    const size_t bits = static_cast<size_t>(ihdr[8]) * (ihdr[9] < 7 ? CHANNELS[ihdr[9]] : 0);
    // Rows are padded to whole bytes. A 16x8 RGB picture of 8-bit samples has 24 bits a pixel, so
    // a row is 1 + 48 bytes and the whole 392.
    if (ihdr[12] == 0) return h * (1 + (w * bits + 7) / 8);
    size_t total = 0;
    for (const auto& pass : PASSES) {
        // Columns the pass touches, rounded up: a width of 8 with start 4 and step 8 gives 11 / 8
        // = 1. The comparison first keeps a narrow picture from wrapping below zero.
        const size_t pw = w > static_cast<size_t>(pass[0]) ? (w - pass[0] + pass[2] - 1) / pass[2] : 0;
        const size_t ph = h > static_cast<size_t>(pass[1]) ? (h - pass[1] + pass[3] - 1) / pass[3] : 0;
        // A pass without pixels has no filter bytes either.
        if (pw && ph) total += ph * (1 + (pw * bits + 7) / 8);
    }
    return total;
}

// The image data inflates to no more than its header asks for. The decoder
// would otherwise inflate all of it first (a small file can expand to
// gigabytes), so it is inflated here into a buffer of just that size.
// Called after the header and chunk lengths were checked.
bool image_data_fits(const uint8_t* bytes, size_t length) {
    // The header fields follow the 8-byte signature and the chunk's own length and type.
    const size_t need = image_data_bytes(bytes + 16);
    std::string compressed;
    // The compressed stream may be split over several IDAT chunks, so they are joined before
    // inflating.
    for (size_t pos = 8; length - pos >= 12;) {
        const uint32_t n = get_u32_be(bytes + pos);
        if (std::memcmp(bytes + pos + 4, "IEND", 4) == 0) break;
        if (std::memcmp(bytes + pos + 4, "IDAT", 4) == 0)
            compressed.append(reinterpret_cast<const char*>(bytes + pos + 8), n);
        pos += 12 + static_cast<size_t>(n);
    }
    // The spare byte shows an excess: with 392 needed, 393 bytes still fit and are refused by the
    // count, while more make the inflater fail. Too little data passes here and is left to the
    // decoder.
    std::string inflated(need + 1, '\0');
    const int got = stbi_zlib_decode_buffer(inflated.data(), static_cast<int>(inflated.size()), compressed.data(),
                                            static_cast<int>(compressed.size()));
    return got >= 0 && static_cast<size_t>(got) <= need;
}

}  // namespace

// The checks run from cheap to costly: chunk lengths, header, dimensions, inflated size, and only
// then the full decode. path serves only the messages. On failure the outputs are left untouched.
int chr_png_bytes_to_tiles(const uint8_t* bytes, size_t length, const char* path, uint8_t** out_tiles,
                           int* out_size) {
    int w = 0, h = 0, comp = 0;
    // The decoder takes its length as an int, hence the upper limit.
    if (length > INT32_MAX || !chunks_fit(bytes, length)) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n",
                     printable(path).c_str(), "chunk longer than the file");
        return -1;
    }
    const int len = static_cast<int>(length);
    // Reads only the header, so the dimensions can be refused before any pixels are decoded.
    if (!stbi_info_from_memory(bytes, len, &w, &h, &comp)) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n",
                     printable(path).c_str(), stbi_failure_reason());
        return -1;
    }
    // Multiplied as long long because the header's values are still unchecked; past this point w *
    // h fits an int. 128x256 is just allowed.
    if (static_cast<long long>(w) * h > MAX_PIXELS) {
        std::fprintf(stderr, "[ChrCodec] PNG %dx%d holds more tiles than pattern memory (512): %s\n",
                     w, h, printable(path).c_str());
        return -1;
    }
    if (w % 8 != 0 || h % 8 != 0) {
        std::fprintf(stderr, "[ChrCodec] PNG dimensions %dx%d must be multiples of 8: %s\n",
                     w, h, printable(path).c_str());
        return -1;
    }
    if (!image_data_fits(bytes, length)) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", printable(path).c_str(),
                     "image data corrupt or larger than the picture");
        return -1;
    }
    // Asking for 3 channels makes grey and palette pictures arrive as RGB too, and drops alpha, so
    // quantise sees one layout.
    uint8_t* rgb = stbi_load_from_memory(bytes, len, &w, &h, &comp, 3);
    if (!rgb) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n",
                     printable(path).c_str(), stbi_failure_reason());
        return -1;
    }
    auto* values = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h + 1));
    if (!values) {
        stbi_image_free(rgb);
        std::fprintf(stderr, "[ChrCodec] Quantization failed: %s\n", printable(path).c_str());
        return -1;
    }
    for (int i = 0; i < w * h; ++i) values[i] = quantise(rgb + 3 * i);
    stbi_image_free(rgb);
    const int columns = w / 8, rows = h / 8;
    const int size = columns * rows * TILE_BYTES;
    auto* tiles = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (!tiles) {
        std::free(values);
        std::fprintf(stderr, "[ChrCodec] CHR encode failed: %s\n", printable(path).c_str());
        return -1;
    }
    // Tiles are numbered left to right, then down: with 16 columns, tile 17 starts at pixel 8, 8.
    for (int t = 0; t < columns * rows; ++t) {
        const int tx = (t % columns) * 8, ty = (t / columns) * 8;
        for (int y = 0; y < 8; ++y) {
            uint8_t p0 = 0, p1 = 0;
            for (int x = 0; x < 8; ++x) {
                const uint8_t v = values[(ty + y) * w + tx + x];
                // A value of 2 at x = 0 leaves p0 alone and sets 0x80 in p1.
                p0 = static_cast<uint8_t>(p0 | (v & 1) << (7 - x));
                p1 = static_cast<uint8_t>(p1 | ((v >> 1) & 1) << (7 - x));
            }
            tiles[t * TILE_BYTES + y] = p0;
            tiles[t * TILE_BYTES + 8 + y] = p1;
        }
    }
    std::free(values);
    *out_tiles = tiles;
    *out_size = size;
    return 0;
}

int chr_png_to_tiles(const char* path, uint8_t** out_tiles, int* out_size) {
    uint8_t* bytes = nullptr;
    const long size = read_whole_file(path, &bytes);
    if (size < 0) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", printable(path).c_str(), "can't fopen");
        return -1;
    }
    const int r = chr_png_bytes_to_tiles(bytes, static_cast<size_t>(size), path, out_tiles, out_size);
    std::free(bytes);
    return r;
}

// Replaces what follows the last dot: "a/tiles.png" gives "a/tiles.chr.bin".
std::string chr_cache_path(const char* png_path) {
    const std::string p = png_path;
    const size_t dot = p.rfind('.');
    return (dot == std::string::npos ? p : p.substr(0, dot)) + ".chr.bin";
}

int chr_png_cached(const char* path, uint8_t** out_tiles, int* out_size) {
    const std::string cache = chr_cache_path(path);
    const long long png_time = file_mtime(path);
    const long long cache_time = file_mtime(cache);
    // A cache as old as the picture counts as current. A missing picture has time 0, so its cache
    // is used alone. A cache that cannot be read or has a bad size falls through to a new
    // conversion.
    if (cache_time > 0 && cache_time >= png_time && read_cache(cache, out_tiles, out_size)) {
        std::printf("[ChrCodec] Loaded cached: %s (%d bytes)\n", printable(cache).c_str(), *out_size);
        return 0;
    }
    const int r = chr_png_to_tiles(path, out_tiles, out_size);
    if (r != 0) return r;
    // A failed cache write costs only a conversion next time; the tiles are returned all the same.
    if (write_file_atomically(cache, *out_tiles, static_cast<size_t>(*out_size), "ChrCodec"))
        std::printf("[ChrCodec] Converted + cached: %s -> %s (%d bytes)\n",
                    printable(path).c_str(), printable(cache).c_str(), *out_size);
    else
        std::printf("[ChrCodec] Converted: %s (%d bytes) [cache write failed]\n", printable(path).c_str(), *out_size);
    return 0;
}

int chr_tiles_to_png(const char* path, const uint8_t* tiles, int size) {
    if (size < TILE_BYTES || size % TILE_BYTES != 0) {
        std::fprintf(stderr, "[ChrCodec] Invalid CHR size %d for PNG write\n", size);
        return -1;
    }
    const int n = size / TILE_BYTES;
    // The largest divisor of n up to 16, so the grid has no blank cells that would read back as
    // extra tiles. 256 tiles give 16 columns, 20 give 10 columns and 2 rows, and 17 give a single
    // column.
    int columns = 16;
    while (n % columns != 0) --columns;
    const int width = columns * 8, height = (n / columns) * 8;
    auto* rgb = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height * 3, 1));
    if (!rgb) return -1;
    for (int t = 0; t < n; ++t) {
        const int tx = (t % columns) * 8, ty = (t / columns) * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Joins the two planes into a value of 0 to 3, the reverse of the packing in
                // chr_png_bytes_to_tiles.
                const int v = ((tiles[t * TILE_BYTES + y] >> (7 - x)) & 1) |
                              ((tiles[t * TILE_BYTES + 8 + y] >> (7 - x)) & 1) << 1;
                uint8_t* px = rgb + 3 * (static_cast<size_t>(ty + y) * width + tx + x);
                px[0] = px[1] = px[2] = GREY[v];
            }
    }
    const int ok = png_write_rgb(path, width, height, rgb, 3 * width);
    std::free(rgb);
    if (!ok) {
        std::fprintf(stderr, "[ChrCodec] Failed to write PNG: %s\n", printable(path).c_str());
        return -1;
    }
    return 0;
}
