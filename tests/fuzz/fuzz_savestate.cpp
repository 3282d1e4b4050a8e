// Arbitrary bytes as a save-state file: each input loads a valid record or
// changes nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tests/fuzz/corpus.h"
#include "tests/tools/savestate_oracle.h"
#include "tools/savestate.h"

namespace {

// The mapper is given a pointer to this data, so it has to outlive every input.
std::vector<uint8_t> prg(8 * 16384);
std::string baseline;

// Goes through a temporary file because savestate_write takes a path. If the file can't be opened
// the result is empty, which the size check in LLVMFuzzerInitialize turns into an abort.
std::string saved_state() {
    const char* path = "fuzz_savestate_seed.tmp.sav";
    savestate_write(path);
    std::string bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    std::remove(path);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mapper_init(prg.data(), 8, 1, 0);
    runtime_init();
    ppu_regs.ctrl = 0x90;
    // Patterned RAM rather than zeros, so that lost or shifted bytes can show: byte 20 holds 260
    // mod 256 = 4.
    for (int k = 0; k < 2048; ++k) cpu.ram[k] = static_cast<uint8_t>(k * 13);
    frame_timing.frame_counter = 1234;
    for (int k = 0; k < 8192; ++k) cart_ram.data[k] = static_cast<uint8_t>(k * 7);
    baseline = saved_state();
    // The seeds below are cut at fixed offsets, which only fit a file holding the record and its
    // chunks at full size.
    if (baseline.size() != SAVESTATE_FILE_BYTES_WITH_CHUNKS) std::abort();
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "valid", baseline);
    fuzzseed::write_seed(dir, "record_only", baseline.substr(0, SAVESTATE_FILE_BYTES));
    fuzzseed::write_seed(dir, "cart_ram_only", baseline.substr(0, SAVESTATE_FILE_BYTES + SAVESTATE_CART_RAM_CHUNK_BYTES));
    // Ends 100 bytes into the cartridge RAM chunk, after a whole record.
    fuzzseed::write_seed(dir, "cart_ram_cut", baseline.substr(0, SAVESTATE_FILE_BYTES + 100));
    fuzzseed::write_seed(dir, "image_cut", baseline.substr(0, baseline.size() - 2));
    // The image chunk of another image.
    std::string other_image = baseline;
    // Flipping one bit of the last byte keeps every length as it was, so only the content differs.
    other_image.back() ^= 1;
    fuzzseed::write_seed(dir, "other_image", other_image);
    // A chunk twice, and the start of a tag after the last chunk.
    const std::string cart_ram_chunk = baseline.substr(SAVESTATE_FILE_BYTES, SAVESTATE_CART_RAM_CHUNK_BYTES);
    // Record, the same chunk twice, then the altered image chunk taken from other_image.
    fuzzseed::write_seed(dir, "cart_ram_twice",
                         baseline.substr(0, SAVESTATE_FILE_BYTES) + cart_ram_chunk + cart_ram_chunk +
                             other_image.substr(SAVESTATE_FILE_BYTES + SAVESTATE_CART_RAM_CHUNK_BYTES));
    fuzzseed::write_seed(dir, "tag_after_chunks", baseline + "IMA");
    fuzzseed::write_seed(dir, "truncated", baseline.substr(0, SAVESTATE_FILE_BYTES - 1));
    fuzzseed::write_seed(dir, "header", baseline.substr(0, 5));
    fuzzseed::write_seed(dir, "magic", baseline.substr(0, 4));
    // A frame counter of 2^31, which no session reaches.
    const size_t frame = SAVESTATE_FILE_BYTES - 8;
    // The counter is little-endian in the record's last 8 bytes: $80 in byte 3 is 0x80000000. The
    // explicit length 8 keeps the NULs in the string.
    std::string past = baseline;
    past.replace(frame, 8, std::string("\0\0\0\x80\0\0\0\0", 8));
    fuzzseed::write_seed(dir, "frame_2_31", past);
    // PPUCTRL with NMI off: no frame callback would come after the load.
    std::string nmi_off = baseline;
    // $10 is the $90 set above with bit 7 cleared. The offset counts from the end of the header
    // and must follow any change to the record's layout.
    nmi_off[SAVESTATE_HEADER_BYTES + 14635] = 0x10;
    fuzzseed::write_seed(dir, "nmi_off", nmi_off);
    return 0;
}

// The machine is not set up again between inputs; baseline, saved once at the start, goes to the
// check with each of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = toolstest::savestate_check_input(data, size, baseline);
    if (!problem.empty()) {
        std::fprintf(stderr, "save-state input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
