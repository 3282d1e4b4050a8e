// The boot image's sound requests: each request the game makes reaches an
// effect start, which writes that effect's register set to its channel.
#include <gtest/gtest.h>

#include "tests/game/sound/sound_harness.h"
#include "tests/support/boot_image.h"

namespace {

using namespace soundtest;

class BootImageEffects : public ::testing::Test {
protected:
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(BootImageEffects, EachRequestWritesItsRegisterSet) {
    struct Case {
        const char* what;
        uint16_t request;  // the SoundRequests byte
        uint8_t mask;
        uint16_t registers;  // the channel's first register
        uint16_t set;        // the SoundRegisterSet the start names
    };
    const Case cases[] = {
        {"shot", 0x0681, 0x10, 0x4000, 0xB285},
        {"door", 0x0683, 0x40, 0x4008, 0xB2A9},
        {"jump (noise)", 0x0680, 0x40, 0x400C, 0xB251},
        {"enemy hit", 0x0681, 0x04, 0x4000, 0xB271},
    };
    const testsupport::InesBuilder image = testsupport::boot_image();
    for (const Case& c : cases) {
        load(image, testsupport::boot::AREA_BANK);
        set_ram(c.request, c.mask);
        const auto writes = apu_writes(call(func_B3E4_b1));
        std::vector<BusAccess> to_channel;
        for (const BusAccess& w : writes)
            if (w.addr >= c.registers && w.addr < c.registers + 4) to_channel.push_back(w);
        ASSERT_EQ(to_channel.size(), 4u) << c.what;
        for (int k = 0; k < 4; ++k) {
            const uint8_t expected = image.prg[static_cast<size_t>(testsupport::boot::AREA_BANK) * 16384 +
                                               ((c.set + k) & 0x3FFF)];
            EXPECT_EQ(to_channel[k], (BusAccess{'W', static_cast<uint16_t>(c.registers + k), expected}))
                << c.what << " register " << k;
        }
    }
}

}  // namespace
