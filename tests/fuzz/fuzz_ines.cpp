// Arbitrary bytes as an iNES image: the loader takes it or refuses it with a
// message, and an accepted image sets up its mapper with every PRG window
// inside the loaded banks, whatever bank writes follow.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tests/fuzz/corpus.h"

namespace {

std::string header(int prg, int chr, int flags6, int flags7) {
    std::string h("NES\x1A", 4);
    h += static_cast<char>(prg);
    h += static_cast<char>(chr);
    h += static_cast<char>(flags6);
    h += static_cast<char>(flags7);
    h += std::string(8, '\0');
    return h;
}

// The mapper forgets the image before its buffers go (a process loads one).
void release() {
    mapper_reset_for_tests();
    std::free(cartridge.prg);
    std::free(cartridge.chr);
    cartridge = Cartridge{};
    ppu_mem.chr_is_rom = 0;
}

bool inside(const uint8_t* window, const uint8_t* base, size_t bytes) {
    return window && window >= base && window + 0x4000 <= base + bytes;
}

// Mapper 4 copies its 8 KB banks into windows of its own.
bool window_ok(const uint8_t* window, const uint8_t* own) {
    if (cartridge.mapper == 4) return window == own;
    return inside(window, cartridge.prg, static_cast<size_t>(cartridge.prg_banks) * 16384);
}

void check_windows() {
    if (!window_ok(mapper_prg_8000(), mapper_state.window_8000) ||
        !window_ok(mapper_prg_c000(), mapper_state.window_c000)) {
        std::fprintf(stderr, "iNES input: a PRG window lies outside the image\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "nrom", header(1, 1, 0x01, 0x00) + std::string(16384 + 8192, '\x4C'));
    fuzzseed::write_seed(dir, "mmc1_chr_ram", header(8, 0, 0x10, 0x00) + std::string(100, '\xEA'));
    fuzzseed::write_seed(dir, "mmc3_trainer", header(4, 2, 0x44, 0x00) + std::string(600, '\x80'));
    fuzzseed::write_seed(dir, "gxrom", header(2, 4, 0x20, 0x40) + std::string(64, '\x33'));
    fuzzseed::write_seed(dir, "no_prg", header(0, 1, 0x10, 0x00));
    fuzzseed::write_seed(dir, "short_header", std::string("NES\x1A\x02", 5));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    const int status = runner_read_image(f, "input.nes");
    std::fclose(f);
    if (status == 0) {
        if (!cartridge.prg || cartridge.prg_banks < 1 || (cartridge.chr_banks != 0) != (cartridge.chr != nullptr)) {
            std::fprintf(stderr, "iNES input: accepted with an inconsistent cartridge\n");
            std::abort();
        }
        mapper_init(cartridge.prg, cartridge.prg_banks, cartridge.mapper, cartridge.vertical_mirroring);
        if (cartridge.chr) mapper_init_chr(cartridge.chr, cartridge.chr_banks);
        check_windows();
        // The image's own first bytes serve as bank writes.
        for (size_t k = 16; k + 2 < size && k < 16 + 3 * 32; k += 3) {
            mapper_write(static_cast<uint16_t>(0x8000 | (data[k] << 8 | data[k + 1])), data[k + 2]);
            mapper_clock_scanline();
            check_windows();
        }
        uint32_t sum = 0;
        for (uint32_t a = 0x8000; a <= 0xFFFF; a += 0x3FF) sum += mapper_peek_prg(static_cast<uint16_t>(a));
        (void)sum;
    }
    release();
    return 0;
}
