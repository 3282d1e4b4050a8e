// Arbitrary bytes as an asset picture: either refused with a message or
// whole tiles of at most pattern memory; nothing reads past the file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/corpus.h"
#include "tests/tools/chr_oracles.h"
#include "tests/tools/png_build.h"
#include "tools/png.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    if (dir.empty()) return 0;
    std::vector<uint8_t> tiles(24 * 16);
    for (size_t k = 0; k < tiles.size(); ++k) tiles[k] = static_cast<uint8_t>(k * 37);
    chr_tiles_to_png((dir + "/tiles24.png").c_str(), tiles.data(), static_cast<int>(tiles.size()));
    chr_tiles_to_png((dir + "/tiles1.png").c_str(), tiles.data(), 16);
    std::vector<uint8_t> rgb(12 * 8 * 3, 200);
    png_write_rgb((dir + "/odd.png").c_str(), 12, 8, rgb.data(), 36);
    // An 8x8 header whose data inflates to 200 MB, and an interlaced picture.
    fuzzseed::write_seed(dir, "inflating.png", toolstest::make_png(8, 8, 8, 0, 0, toolstest::zeros_stream(200u << 20)));
    fuzzseed::write_seed(dir, "interlaced.png", toolstest::make_png(16, 16, 1, 0, 1, toolstest::zeros_stream(68)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = toolstest::png_check_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "picture input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
