// PNG writer for screenshots: 8-bit RGB rows with filter byte 0 in a zlib
// stream of stored deflate blocks, so no compression library is needed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/crc32.h"
#include "runtime/ppu.h"
#include "tools/files.h"
#include "tools/png.h"

namespace {

// The length field of a stored block is 16 bits wide, so a longer input is split over several
// blocks.
constexpr size_t STORED_BLOCK_MAX = 65535;
constexpr uint32_t ADLER_MOD = 65521;
const uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Shared by argb_to_png and framebuffer_to_png, each of which overwrites it, so the two must not
// run at the same time. It holds 368640 bytes, and size_fits has to pass before it is filled.
uint8_t scratch_rgb[PNG_MAX_PIXELS * 3];

void put_u32_be(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The zlib stream written after `prefix` reserved bytes of the buffer.
uint8_t* zlib_store_after(size_t prefix, const uint8_t* data, size_t length, size_t* out_length) {
    // Rounded up: 65535 bytes take one block, 65536 take two. Empty input still takes one, since
    // the stream needs a block marked as last.
    const size_t blocks = length == 0 ? 1 : (length + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX;
    // Each block costs 5 bytes (flag, length, inverted length); the other 6 are the 2-byte zlib
    // header and the 4-byte checksum.
    const size_t stream = length + 5 * blocks + 6;
    auto* out = static_cast<uint8_t*>(std::malloc(prefix + stream));
    if (!out) return nullptr;
    // Adler-32 over the uncompressed data; reducing both sums at every byte keeps them far from
    // overflow.
    uint32_t s1 = 1, s2 = 0;
    for (size_t k = 0; k < length; ++k) {
        s1 = (s1 + data[k]) % ADLER_MOD;
        s2 = (s2 + s1) % ADLER_MOD;
    }
    uint8_t* p = out + prefix;
    *p++ = 0x78;
    *p++ = 0x01;
    size_t left = length;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t n = left < STORED_BLOCK_MAX ? left : STORED_BLOCK_MAX;
        *p++ = b + 1 == blocks ? 1 : 0;
        // Low byte first, unlike the big-endian PNG fields, then the same length with its bits
        // inverted.
        p[0] = static_cast<uint8_t>(n);
        p[1] = static_cast<uint8_t>(n >> 8);
        p[2] = static_cast<uint8_t>(~n);
        p[3] = static_cast<uint8_t>(~n >> 8);
        p += 4;
        // length - left is what earlier blocks already took. The test keeps a null data pointer
        // out of memcpy when the input is empty.
        if (n) std::memcpy(p, data + (length - left), n);
        p += n;
        left -= n;
    }
    put_u32_be(p, s2 << 16 | s1);
    *out_length = stream;
    // The caller frees this. The prefix bytes are still unset, and out_length does not count them.
    return out;
}

// One chunk whose 4-byte type stands right before its data in `typed`.
bool write_typed_chunk(FILE* file, const uint8_t* typed, uint32_t length) {
    uint8_t word[4];
    put_u32_be(word, length);
    if (std::fwrite(word, 1, 4, file) != 4) return false;
    if (std::fwrite(typed, 1, 4 + static_cast<size_t>(length), file) != 4 + static_cast<size_t>(length))
        return false;
    // The CRC covers type and data but not the length word, which itself counts the data alone.
    put_u32_be(word, crc32(typed, 4 + static_cast<size_t>(length)));
    return std::fwrite(word, 1, 4, file) == 4;
}

// The product is formed in long long so that large sides cannot overflow int. The limit is on the
// pixel count, not on either side.
bool size_fits(int width, int height) {
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= PNG_MAX_PIXELS;
}

bool write_image(FILE* f, int width, int height, const uint8_t* rows, int stride) {
    // The bytes left at zero select deflate, the standard filter set and no interlacing.
    uint8_t ihdr[13] = {};
    put_u32_be(ihdr, static_cast<uint32_t>(width));
    put_u32_be(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 2;  // RGB
    if (std::fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, f) != sizeof PNG_SIGNATURE) return false;
    if (!png_write_ihdr(f, ihdr)) return false;

    const size_t row_bytes = 3 * static_cast<size_t>(width);
    // One extra byte per row for the filter type: 256x240 gives 240 * 769 = 184560 bytes, hence
    // three stored blocks and a stream of 184581 bytes.
    const size_t raw_size = static_cast<size_t>(height) * (row_bytes + 1);
    auto* raw = static_cast<uint8_t*>(std::malloc(raw_size));
    if (!raw) return false;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = raw + static_cast<size_t>(y) * (row_bytes + 1);
        out[0] = 0;
        std::memcpy(out + 1, rows + static_cast<ptrdiff_t>(y) * stride, row_bytes);
    }
    size_t stream_size = 0;
    // The 4 reserved bytes take the chunk type, so the chunk goes out without the second copy
    // png_write_chunk would make.
    uint8_t* idat = zlib_store_after(4, raw, raw_size, &stream_size);
    std::free(raw);
    if (!idat) return false;
    std::memcpy(idat, "IDAT", 4);
    const bool ok = write_typed_chunk(f, idat, static_cast<uint32_t>(stream_size));
    std::free(idat);
    return ok && png_write_iend(f);
}

// Drops alpha: 0xFF102030 becomes 10 20 30. Nothing is checked here, so count must not exceed
// PNG_MAX_PIXELS.
void convert_argb(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        scratch_rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        scratch_rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        scratch_rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
}

}  // namespace

uint8_t* zlib_store(const uint8_t* data, size_t length, size_t* out_length) {
    return zlib_store_after(0, data, length, out_length);
}

int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length) {
    auto* typed = static_cast<uint8_t*>(std::malloc(4 + static_cast<size_t>(length)));
    if (!typed) return 0;
    std::memcpy(typed, type, 4);
    if (length) std::memcpy(typed + 4, data, length);
    const bool ok = write_typed_chunk(file, typed, length);
    std::free(typed);
    return ok ? 1 : 0;
}

int png_write_ihdr(FILE* file, const uint8_t* ihdr) { return png_write_chunk(file, "IHDR", ihdr, 13); }

int png_write_iend(FILE* file) { return png_write_chunk(file, "IEND", nullptr, 0); }

int png_write_rgb(const char* path, int width, int height, const uint8_t* rgb_rows, int stride, const char* tag) {
    if (!path || !rgb_rows || !size_fits(width, height)) return 0;
    return write_file_replacing(path, tag,
                                [&](FILE* f) { return write_image(f, width, height, rgb_rows, stride); });
}

int png_write_screen(const char* path, int width, const uint8_t* rgb_rows, int stride, const char* tag) {
    return png_write_rgb(path, width, FRAME_HEIGHT, rgb_rows, stride, tag);
}

int argb_to_png(const char* path, const uint32_t* pixels, int width, int height) {
    // Checked before the conversion, because the same check in png_write_rgb comes only after
    // scratch_rgb has been filled.
    if (!pixels || !size_fits(width, height)) return 0;
    convert_argb(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    return png_write_rgb(path, width, height, scratch_rgb, 3 * width);
}

namespace {
// Borrowed from the host, not copied: both must stay valid for as long as screenshots may be
// taken.
const uint32_t* screen_pixels;
const int* screen_width;
}  // namespace

void screenshot_set_framebuffer(const uint32_t* pixels, const int* width) {
    screen_pixels = pixels;
    screen_width = width;
}

int framebuffer_to_png(const char* path, const char* tag) {
    if (!screen_pixels) return 0;
    // Read afresh for each screenshot, so a changed width is picked up, and only once, so that
    // check, conversion and stride agree.
    const int width = *screen_width;
    if (!size_fits(width, FRAME_HEIGHT)) return 0;
    convert_argb(screen_pixels, static_cast<size_t>(width) * FRAME_HEIGHT);
    return png_write_screen(path, width, scratch_rgb, 3 * width, tag);
}
