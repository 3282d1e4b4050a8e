// The password format as a plain model: progress to 18 bytes, the 128-bit
// rotation, the character layout and its inverse. Tests compare the
// translated codec with it.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/game/title/title_harness.h"

namespace titlehelp {

using Bytes = std::array<uint8_t, 18>;
using Chars = std::array<uint8_t, 24>;

struct Progress {
    std::vector<std::pair<uint8_t, uint8_t>> list;  // CollectedList records
    uint8_t area = 0, palette = 0, items = 0, missiles = 0, pair0 = 0, pair1 = 0;
    std::array<uint8_t, 4> play_time{};
};

// Bytes 0-7 from the records: the first table entry holding a key sets its bit.
inline void model_key_bits(const Progress& p, Bytes& b) {
    for (const auto& [first, second] : p.list)
        for (int i = 0; i < 60; ++i)
            if (key_first(i) == first && key_second(i) == second) {
                b[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
                break;
            }
}

inline void rotate_right(Bytes& b, int count) {
    for (int pass = 0; pass < (count == 0 ? 256 : count); ++pass) {
        const uint8_t out = b[15] & 1;
        for (int k = 15; k > 0; --k) b[k] = static_cast<uint8_t>(b[k] >> 1 | (b[k - 1] & 1) << 7);
        b[0] = static_cast<uint8_t>(b[0] >> 1 | out << 7);
    }
}

inline uint8_t sum17(const Bytes& b) {
    unsigned s = 0;
    for (int k = 0; k < 17; ++k) s += b[k];
    return static_cast<uint8_t>(s);
}

// The bytes before the rotation, with the rotation count drawn from the seed
// the way the encoder draws it (each draw adds 25 to $2E); `seed_after` gets
// $2E after the last draw.
inline Bytes model_plain_bytes(const Progress& p, uint8_t seed, uint8_t& seed_after) {
    Bytes b{};
    model_key_bits(p, b);
    if (b[7] & 4) {
        b[7] = 0;
        b[6] &= 3;
    }
    b[8] = static_cast<uint8_t>((p.area & 0x3F) | (p.palette ? 0x80 : 0));
    b[9] = p.items;
    b[10] = p.missiles;
    for (int k = 0; k < 4; ++k) b[11 + k] = p.play_time[k];
    b[15] = static_cast<uint8_t>((p.pair0 & 0x80) | (p.pair0 & 1) << 6 | (p.pair1 & 0x80) >> 2 | (p.pair1 & 2) << 3);
    do seed = static_cast<uint8_t>(seed + 25);
    while ((seed & 0x0F) == 0);
    seed_after = seed;
    b[16] = seed & 0x0F;
    b[17] = sum17(b);
    return b;
}

inline Chars model_chars(const Bytes& b) {
    Chars c{};
    for (int g = 0; g < 6; ++g) {
        const uint8_t x = b[3 * g], y = b[3 * g + 1], z = b[3 * g + 2];
        c[4 * g] = x >> 2;
        c[4 * g + 1] = static_cast<uint8_t>((x & 3) << 4 | y >> 4);
        c[4 * g + 2] = static_cast<uint8_t>((y & 0x0F) << 2 | z >> 6);
        c[4 * g + 3] = z & 0x3F;
    }
    return c;
}

inline Bytes model_decode(const Chars& c) {
    Bytes b{};
    for (int g = 0; g < 6; ++g) {
        b[3 * g] = static_cast<uint8_t>(c[4 * g] << 2 | c[4 * g + 1] >> 4);
        b[3 * g + 1] = static_cast<uint8_t>(c[4 * g + 1] << 4 | c[4 * g + 2] >> 2);
        b[3 * g + 2] = static_cast<uint8_t>((c[4 * g + 2] & 3) << 6 | c[4 * g + 3]);
    }
    return b;
}

// Progress into cartridge RAM and zero page, as the encoder reads it.
inline void store_progress(const Progress& p) {
    cart(0x6886) = static_cast<uint8_t>(2 * p.list.size());
    for (size_t k = 0; k < p.list.size(); ++k) {
        cart(static_cast<uint16_t>(0x6887 + 2 * k)) = p.list[k].first;
        cart(static_cast<uint16_t>(0x6888 + 2 * k)) = p.list[k].second;
    }
    ram(0x74) = p.area;
    cart(0x69B3) = p.palette;
    cart(0x6878) = p.items;
    cart(0x6879) = p.missiles;
    cart(0x687B) = p.pair0;
    cart(0x687C) = p.pair1;
    for (int k = 0; k < 4; ++k) cart(static_cast<uint16_t>(0x687D + k)) = p.play_time[k];
}

inline Bytes password_bytes() {
    Bytes b{};
    for (int k = 0; k < 18; ++k) b[k] = cart(static_cast<uint16_t>(0x6988 + k));
    return b;
}
inline Chars password_chars() {
    Chars c{};
    for (int k = 0; k < 24; ++k) c[k] = cart(static_cast<uint16_t>(0x699A + k));
    return c;
}
inline void set_password_bytes(const Bytes& b) {
    for (int k = 0; k < 18; ++k) cart(static_cast<uint16_t>(0x6988 + k)) = b[k];
}
inline void set_password_chars(const Chars& c) {
    for (int k = 0; k < 24; ++k) cart(static_cast<uint16_t>(0x699A + k)) = c[k];
}

inline std::pair<uint8_t, uint8_t> key(int i) { return {key_first(i), key_second(i)}; }

}  // namespace titlehelp
