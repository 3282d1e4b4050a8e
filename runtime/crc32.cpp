#include "runtime/crc32.h"

#include <array>

namespace {

// Eight tables: entry n of table k is the CRC of byte n followed by k zero
// bytes, so eight bytes are folded in with eight lookups that do not wait
// on each other (a frame hashed in a smoke run is 245,760 bytes).
constexpr int SLICES = 8;
using Tables = std::array<std::array<uint32_t, 256>, SLICES>;

constexpr Tables build_tables() {
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (int k = 1; k < SLICES; ++k)
        for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}
constexpr Tables crc_tables = build_tables();

uint32_t word_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t crc32(const void* data, size_t length, uint32_t crc) {
    if (length == 0) return crc;
    const Tables& t = crc_tables;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (; length >= 8; length -= 8, p += 8) {
        const uint32_t lo = c ^ word_at(p);
        const uint32_t hi = word_at(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; length > 0; --length, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
