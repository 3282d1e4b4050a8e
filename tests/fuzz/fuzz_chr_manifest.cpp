// Arbitrary bytes as a graphics-override manifest: nothing reads past the
// text and the table stays within its bounds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/corpus.h"
#include "tests/tools/chr_oracles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "dump",
                         "{\n  \"overrides\": [\n    {\n      \"ppu_addr\": \"0x0008\",\n      \"length\": 100,\n"
                         "      \"crc\": \"0x1234ABCD\",\n      \"lead_bytes\": 8,\n      \"trail_bytes\": 12,\n"
                         "      \"file\": \"asset_0001_addr0008.png\"\n    }\n  ]\n}\n");
    fuzzseed::write_seed(dir, "variants",
                         "{\"x\": [{\"a\": \"}\\\"\"}, [1]], \"overrides\": [{\"ppu_addr\": 0x40, \"length\": 0,"
                         " \"crc\": 0777, \"file\": \"a\\\\b.bin\", \"other\": 5}, {\"file\": \"../x.bin\"}]}");
    // Names that a link inside the folder could lead out of.
    fuzzseed::write_seed(dir, "links",
                         "{\"overrides\": [{\"ppu_addr\": 0, \"file\": \"link.bin\"}, {\"ppu_addr\": 16, \"file\":"
                         " \"up/outside.bin\"}, {\"ppu_addr\": 32, \"lead_bytes\": 1, \"file\": \"paired.png\"}]}");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = toolstest::manifest_check_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "manifest input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
