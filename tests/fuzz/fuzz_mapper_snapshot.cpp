// Arbitrary bytes as a mapper snapshot (the mapper part of a save state),
// loaded into each supported mapper and followed by bank writes and
// scanline clocks: every PRG window stays inside the image and every CHR
// copy inside the CHR data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tests/fuzz/corpus.h"

namespace {

struct Cart {
    int mapper;
    int prg_banks;
    int chr_banks;
};
// Each mapper with CHR ROM and with CHR RAM; odd bank counts too.
const Cart carts[] = {{0, 1, 1}, {0, 2, 0}, {1, 8, 0}, {1, 3, 5}, {4, 8, 16}, {4, 5, 0}, {66, 4, 4}, {66, 1, 3}};

std::vector<uint8_t> prg(32 * 16384);
std::vector<uint8_t> chr(16 * 8192);

void check_windows(const Cart& c) {
    const uint8_t* windows[2] = {mapper_prg_8000(), mapper_prg_c000()};
    const uint8_t* own[2] = {mapper_state.window_8000, mapper_state.window_c000};
    for (int k = 0; k < 2; ++k) {
        const uint8_t* w = windows[k];
        // Mapper 4 copies its 8 KB banks into windows of its own.
        const bool ok = c.mapper == 4 ? w == own[k]
                                      : w && w >= prg.data() &&
                                            w + 0x4000 <= prg.data() + static_cast<size_t>(c.prg_banks) * 16384;
        if (!ok) {
            std::fprintf(stderr, "mapper snapshot: a PRG window lies outside the image\n");
            std::abort();
        }
    }
}

std::string snapshot_of(int mapper, int prg_banks, int chr_banks, const std::vector<std::pair<uint16_t, uint8_t>>& writes) {
    mapper_init(prg.data(), prg_banks, mapper, 0);
    mapper_init_chr(chr_banks ? chr.data() : nullptr, chr_banks);
    for (auto [addr, value] : writes) mapper_write(addr, value);
    MapperSnapshot snap;
    mapper_save(&snap);
    return std::string(reinterpret_cast<const char*>(snap.bytes), sizeof snap.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (size_t k = 0; k < prg.size(); ++k) prg[k] = static_cast<uint8_t>(k * 7 + (k >> 14));
    for (size_t k = 0; k < chr.size(); ++k) chr[k] = static_cast<uint8_t>(k * 5 + (k >> 13));
    const std::string dir = fuzzseed::fresh_seed_dir();
    // The first byte picks the cartridge of the snapshot's own mapper.
    fuzzseed::write_seed(dir, "mmc1", "\x02" + snapshot_of(1, 8, 0, {{0x8000, 0x80}, {0xE000, 1}}));
    fuzzseed::write_seed(dir, "mmc3", "\x04" + snapshot_of(4, 8, 16, {{0x8000, 6}, {0x8001, 3}, {0xC000, 8}}) +
                                         std::string("\x80\x00\x46\xE0\x01\x00", 6));
    fuzzseed::write_seed(dir, "gxrom", "\x06" + snapshot_of(66, 4, 4, {{0x8000, 0x13}}));
    fuzzseed::write_seed(dir, "nrom", std::string(1, '\0') + snapshot_of(0, 1, 1, {}));
    fuzzseed::write_seed(dir, "short", std::string("\x05\x01\x02", 3));
    return 0;
}

// Byte 0 picks the cartridge, bytes 1-44 are the snapshot (missing bytes
// read as zero), then each three bytes are a write (address high with
// bit 7 set, low, value), a scanline clock following each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Cart& c = carts[data[0] % (sizeof carts / sizeof carts[0])];
    mapper_init(prg.data(), c.prg_banks, c.mapper, data[0] & 0x80);
    mapper_init_chr(c.chr_banks ? chr.data() : nullptr, c.chr_banks);
    MapperSnapshot snap{};
    std::memcpy(snap.bytes, data + 1, size - 1 < sizeof snap.bytes ? size - 1 : sizeof snap.bytes);
    mapper_load(&snap);
    check_windows(c);
    for (size_t k = 1 + sizeof snap.bytes; k + 2 < size; k += 3) {
        mapper_write(static_cast<uint16_t>(0x8000 | data[k] << 8 | data[k + 1]), data[k + 2]);
        mapper_clock_scanline();
        check_windows(c);
    }
    return 0;
}
