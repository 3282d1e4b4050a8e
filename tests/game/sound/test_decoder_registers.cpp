// Effect routines entered as the request decoder leaves them: its jump
// through $E2 comes with X = the stanza's header low byte and Y = one past
// the table word of the request's highest bit, and no effect routine reads
// either. The register restore $BA38 likewise, entered by the envelope step
// of pulse 2 with X = 1 and Y as the note output left it. Entered with those
// or with 0, each routine does the same: the same bus accesses (addresses
// and values), the same work RAM and the same A.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/ops.h"
#include "tests/game/sound/sound_harness.h"

namespace {

using namespace soundtest;

struct Outcome {
    std::vector<BusAccess> accesses;
    std::vector<uint8_t> ram;
    uint8_t a;
};

// The sound state before the call: as a load leaves it (0), or every byte
// of the zero page and of page $06 its own value, so that a read of the
// wrong byte shows.
Outcome run(RoutineFn fn, int bank, uint8_t channel, bool marked, uint8_t x, uint8_t y) {
    load(driver_image(), bank);
    if (marked)
        for (int k = 0; k < 0x100; ++k) {
            set_ram(static_cast<uint16_t>(k), static_cast<uint8_t>(0x05 + 11 * k));
            set_ram(static_cast<uint16_t>(0x0600 + k), static_cast<uint8_t>(0x11 + 7 * k));
        }
    serve(channel, 0x02);
    cpu.a = 0x5A;
    cpu.x = x;
    cpu.y = y;
    Outcome r;
    r.accesses = call(fn);
    r.ram.assign(cpu.ram, cpu.ram + 0x100);
    r.ram.insert(r.ram.end(), cpu.ram + 0x200, cpu.ram + 0x800);
    r.a = cpu.a;
    return r;
}

TEST(DecoderRegisters, EffectRoutinesReadNeitherXNorY) {
    // Header low bytes of the stanzas: a start comes from the request byte
    // $0680 + channel, a frame from the current byte $0688 + channel.
    constexpr uint8_t kNoiseStart = 0xB9, kNoiseFrame = 0xBE, kPulseStart = 0xC3, kPulseFrame = 0xC8,
                      kTriangleStart = 0xCD, kTriangleFrame = 0xD2;
    constexpr uint8_t kY = 2 * 6 + 1;  // request bit 1: table word 6
    constexpr uint8_t kStreamIndex = 0x6D;
    struct Case {
        const char* name;
        RoutineFn fn;
        int bank;
        uint8_t channel, x, y;
    };
    const Case cases[] = {
        {"B55B", func_B55B_b1, 1, 0, kNoiseStart, kY},     {"B569", func_B569_b1, 1, 0, kNoiseFrame, kY},
        {"B594", func_B594_b1, 1, 0, kNoiseFrame, kY},     {"B59E", func_B59E_b1, 2, 0, kNoiseStart, kY},
        {"B5BA", func_B5BA_b1, 1, 0, kNoiseFrame, kY},     {"B5BF", func_B5BF_b1, 1, 0, kNoiseFrame, kY},
        {"B5C8", func_B5C8_b1, 3, 0, kNoiseStart, kY},     {"B6A3", func_B6A3_b1, 1, 1, kPulseStart, kY},
        {"B733", func_B733_b1, 1, 1, kPulseStart, kY},     {"B746", func_B746_b1, 1, 1, kPulseStart, kY},
        {"B76C", func_B76C_b1, 1, 1, kPulseStart, kY},     {"B77F", func_B77F_b3, 3, 1, kPulseFrame, kY},
        {"B7DC", func_B7DC_b0, 0, 3, kTriangleStart, kY},  {"B81F", func_B81F_b2, 2, 3, kTriangleStart, kY},
        {"B87F", func_B87F_b1, 1, 3, kTriangleFrame, kY},  {"B91D", func_B91D_b3, 3, 3, kTriangleFrame, kY},
        {"B951", func_B951_b1, 1, 3, kTriangleStart, kY},  {"BA38", func_BA38_b1, 1, 1, 1, kStreamIndex},
    };
    for (const Case& c : cases) {
        for (bool marked : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (marked ? " marked" : " clean"));
            const Outcome zero = run(c.fn, c.bank, c.channel, marked, 0, 0);
            const Outcome decoded = run(c.fn, c.bank, c.channel, marked, c.x, c.y);
            EXPECT_EQ(decoded.accesses, zero.accesses);
            EXPECT_EQ(decoded.ram, zero.ram);
            EXPECT_EQ(decoded.a, zero.a);
        }
    }
}

}  // namespace
