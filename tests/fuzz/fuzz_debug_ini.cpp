// Arbitrary bytes as "debug.ini": the port stays a valid one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/corpus.h"
#include "tests/tools/input_oracles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "port", "port=6000\n");
    fuzzseed::write_seed(dir, "mixed", "a=b\nport = 1\r\nport=65535 \r\nnoequals\nport=0\n");
    // Lines past the longest that is read are skipped whole.
    fuzzseed::write_seed(dir, "long_lines",
                         "port=6001" + std::string(1016, ' ') + "\n" + std::string(100000, '\0') + "\nport=6002\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = toolstest::debug_ini_check_input(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "debug.ini input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
