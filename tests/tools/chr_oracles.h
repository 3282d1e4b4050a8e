// Properties that manifests and asset pictures of any content must keep.
// Shared by the fuzz targets and the random-input tests.
#pragma once

#include <cstdlib>
#include <string>

#include "tools/chr.h"

namespace toolstest {

// Parses the bytes as a manifest (file names resolve in the working
// directory); "" when the table stays within its bounds.
inline std::string manifest_check_input(const uint8_t* data, size_t size) {
    const int n = chr_manifest_parse(reinterpret_cast<const char*>(data), size);
    if (n < -1 || n > CHR_MAX_OVERRIDES || (n >= 0 && n != chr_state.override_count)) return "bad count";
    for (int k = 0; k < chr_state.override_count; ++k) {
        const ChrOverrideEntry& e = chr_state.overrides[k];
        if (!e.data || e.data_size <= 0) return "entry without data";
        if (e.lead_bytes < 0 || e.lead_bytes > 15 || e.trail_bytes < 0 || e.trail_bytes > 15)
            return "lead or trail outside 0-15";
        std::string f = "/" + e.file + "/";
        for (char& ch : f)
            if (ch == '\\') ch = '/';
        if (f.find("/../") != std::string::npos || e.file[0] == '/' || e.file[0] == '\\' ||
            (e.file.size() > 1 && e.file[1] == ':'))
            return "a file outside the directory";
    }
    return "";
}

// Decodes the bytes as an asset picture; "" when the result is whole tiles
// of at most pattern memory.
inline std::string png_check_input(const uint8_t* data, size_t size) {
    uint8_t* tiles = nullptr;
    int n = 0;
    if (chr_png_bytes_to_tiles(data, size, "input", &tiles, &n) != 0) return "";
    std::free(tiles);
    return n >= 16 && n <= 8192 && n % 16 == 0 ? "" : "tile size outside 16-8192";
}

}  // namespace toolstest
