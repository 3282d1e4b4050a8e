// PNG files built byte by byte, with any header and any zlib stream, for
// pictures whose data does not match their header.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace toolstest {

inline std::string be32(uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    return std::string(b, 4);
}

inline std::string chunk(const char* type, const std::string& data) {
    const std::string typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return be32(static_cast<uint32_t>(data.size())) + typed + be32(static_cast<uint32_t>(crc));
}

// A PNG with the given header whose one IDAT holds the zlib stream.
inline std::string make_png(int w, int h, int depth, int colour, int interlace, const std::string& stream) {
    const std::string ihdr = be32(w) + be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0,
                                                             static_cast<char>(interlace)};
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) +
           (colour == 3 ? chunk("PLTE", std::string(12, '\0')) : "") + chunk("IDAT", stream) + chunk("IEND", "");
}

// The zlib stream of n zero bytes, made a megabyte at a time.
inline std::string zeros_stream(size_t n) {
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<Bytef> block(1 << 20, 0);
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    size_t left = n;
    int flush = Z_NO_FLUSH;
    do {
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            const size_t take = left < block.size() ? left : block.size();
            z.next_in = const_cast<Bytef*>(block.data());
            z.avail_in = static_cast<uInt>(take);
            left -= take;
            if (left == 0) flush = Z_FINISH;
        }
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, flush);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (!(flush == Z_FINISH && z.avail_out != 0));
    deflateEnd(&z);
    return out;
}

}  // namespace toolstest
