// CRC-32 (reflected polynomial $EDB88320), as in zlib and PNG.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc32(const void* data, size_t length);
