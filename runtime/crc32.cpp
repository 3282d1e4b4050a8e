#include "runtime/crc32.h"

namespace {

struct Crc32Table {
    bool built;
    uint32_t entries[256];
};
Crc32Table crc_table;

void build_table() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table.entries[n] = c;
    }
    crc_table.built = true;
}

}  // namespace

uint32_t crc32(const void* data, size_t length, uint32_t crc) {
    if (length == 0) return crc;
    if (!crc_table.built) build_table();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t k = 0; k < length; ++k) c = crc_table.entries[(c ^ p[k]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
