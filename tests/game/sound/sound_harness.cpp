#include "tests/game/sound/sound_harness.h"

#include "runtime/mapper.h"
#include "runtime/ops.h"

namespace soundtest {

void put_word(InesBuilder& image, int bank, uint16_t addr, uint16_t word) {
    image.put(bank, addr, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
}

void put_header(InesBuilder& image, int bank, uint8_t header, uint16_t table, uint16_t fallback, uint8_t channel) {
    image.put(bank, static_cast<uint16_t>(0xB200 + header),
              {static_cast<uint8_t>(table), static_cast<uint8_t>(table >> 8), static_cast<uint8_t>(fallback),
               static_cast<uint8_t>(fallback >> 8), channel});
}

void put_table_word(InesBuilder& image, int bank, uint8_t header, int n, uint16_t word) {
    put_word(image, bank, static_cast<uint16_t>(table_of(header) + 2 * n), word);
}

InesBuilder driver_image() {
    InesBuilder image;
    const uint8_t channels[] = {0, 0, 1, 1, 3, 3, 0, 4, 0, 0};
    for (int bank = 0; bank <= 5; ++bank) {
        for (int k = 0; k < 0x100; ++k)
            image.put(bank, static_cast<uint16_t>(0xB200 + k), {set_byte(bank, k)});
        for (size_t h = 0; h < std::size(kHeaders); ++h) {
            const uint16_t table = table_of(kHeaders[h]);
            put_header(image, bank, kHeaders[h], table, kLoneRts, channels[h]);
            for (int n = 0; n < 8; ++n) put_word(image, bank, static_cast<uint16_t>(table + 2 * n), kLoneRts);
        }
    }
    return image;
}

void map_bank(int bank) {
    for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((bank >> k) & 1));
    ASSERT_EQ(mapper_state.current_bank, bank);
}

void load(const InesBuilder& image, int bank) {
    testsupport::load_image(image);
    cpu.s = 0xF0;
    map_bank(bank);
}

std::vector<BusAccess> call(RoutineFn fn) {
    const uint8_t s = cpu.s;
    const int depth = name_stack.depth;
    testsupport::bus_record_start();
    const bool failed = jsr(0x8000, fn);
    std::vector<BusAccess> r = testsupport::bus_record_stop();
    EXPECT_FALSE(failed);
    EXPECT_EQ(cpu.s, s);
    EXPECT_EQ(name_stack.depth, depth);
    return r;
}

std::vector<BusAccess> apu_writes(const std::vector<BusAccess>& accesses) {
    std::vector<BusAccess> w;
    for (const BusAccess& a : accesses)
        if (a.kind == 'W' && a.addr >= 0x4000 && a.addr <= 0x4017) w.push_back(a);
    return w;
}

}  // namespace soundtest
