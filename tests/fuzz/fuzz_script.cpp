// Arbitrary bytes as a script or recording: every stored command is one the
// runner can hold, and nothing reads past the text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/corpus.h"
#include "tests/tools/input_oracles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "script",
                         "# every command\nWAIT 3\nHOLD A\nrelease a\nTURBO ON\nTURBO off\nSCREENSHOT\n"
                         "SCREENSHOT x.png\nLOG  text # c\nWAIT_RAM8 $1E 5\nASSERT_RAM8 0x10 20 label\n"
                         "WRITE_RAM8 7FF FF\nWRITE_SRAM8 6000 1\nDUMP_RAM 7F8 0\nSAVE_STATE s.sav\n"
                         "LOAD_STATE s.sav\nTRIGGER 1 2\nTRIGGER_OFF\nEXIT 3\n");
    fuzzseed::write_seed(dir, "recording",
                         "# NES input recording\nHOLD A\nWAIT 30\nTURBO ON\nRELEASE A\nHOLD START\nWAIT 0\n"
                         "LOAD_STATE C:/temp/quicksave.sav\nEXIT 0\n");
    // The explicit length keeps the text after the NUL, where a plain literal would stop at "LOG
    // a". 9 + 8 + 6 = 23 bytes end at the "4", so the last line has no newline.
    fuzzseed::write_seed(dir, "nul", std::string("TURBO ON\nLOG a\0b\nEXIT 4\n", 23));
    // Byte-order mark before the first command, and mixed line ends.
    fuzzseed::write_seed(dir, "bom", "\xEF\xBB\xBFWAIT 2\r\nHOLD B\nEXIT 0\n");
    // An exit code one above a byte's range, a button the NES lacks, missing operands and a
    // 300-character line.
    fuzzseed::write_seed(dir, "bad", "EXIT 256\nHOLD X\nWAIT\nWAIT_RAM8 $ 1\r\n" + std::string(300, 'L') + "\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = toolstest::script_check_input(data, size);
    // An empty string means the input passed. Aborting makes the fuzzer report the input as a
    // crash.
    if (!problem.empty()) {
        std::fprintf(stderr, "script input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
