// CRC-32 (reflected polynomial $EDB88320), as in zlib and PNG.
#pragma once

#include <cstddef>
#include <cstdint>

// With crc, the CRC of bytes that came before data: crc32(b, n, crc32(a, m))
// is the CRC of a followed by b.
uint32_t crc32(const void* data, size_t length, uint32_t crc = 0);
