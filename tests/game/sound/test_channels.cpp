// The effect channels: register-set writers, start, remember, end and the
// step timer.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "runtime/ops.h"
#include "tests/game/sound/sound_harness.h"

namespace {

using namespace soundtest;

// Calls the translated sound driver's channel routines with chosen A, X and Y, and checks the APU
// writes, the changed RAM and the registers left behind. Each case follows one order: load an
// image, name the channel and request with serve, plant marker bytes, set the registers, then
// call. Where a RAM diff is checked, the snapshot comes last before the call, so the setup itself
// never shows up as a change. The emulated CPU and RAM are shared by all cases, which is why some
// loops call SetUp again for each case.
class Channels : public ::testing::Test {
protected:
    void SetUp() override { load(driver_image(), 2); }
    void TearDown() override { testsupport::reset_runtime(); }
};


TEST_F(Channels, WritersCopyFourBytesInRegisterOrder) {
    struct Case {
        RoutineFn fn;
        uint16_t base;
    };
    InesBuilder image = driver_image();
    // With Y = $FE the set runs from $B2FE to $B301, so its last two bytes come from the next
    // page. These two values prove that the indexed read carries into $B300 instead of wrapping to
    // $B200.
    image.put(2, 0xB300, {0xA0, 0xA1});
    load(image, 2);
    for (const Case& c : {Case{func_B398_b2, 0x4000}, Case{func_B39C_b2, 0x4008}, Case{func_B3A0_b2, 0x400C},
                          Case{func_B3A4_b2, 0x4004}}) {
        for (uint8_t y : {0x3D, 0xFE}) {
            cpu.y = y;
            cpu.x = 0x77;
            const auto w = apu_writes(call(c.fn));
            ASSERT_EQ(w.size(), 4u);
            const uint8_t want[4] = {set_byte(2, y), set_byte(2, y + 1), 0xA0, 0xA1};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(w[k].addr, c.base + k);
                // Only the page-crossing Y uses the planted bytes; for Y = $3D all four come from
                // $B23D to $B240.
                EXPECT_EQ(w[k].value, y == 0xFE ? want[k] : set_byte(2, y + k)) << std::hex << c.base << " " << k;
            }
            // A and Y end at the byte count, and Z and C set with N clear are what a 6502 compare
            // of equal values leaves. X must survive, as it went in as $77.
            EXPECT_EQ(cpu.a, 4);
            EXPECT_EQ(cpu.y, 4);
            EXPECT_EQ(cpu.x, 0x77);
            EXPECT_EQ(cpu.z, 1);
            EXPECT_EQ(cpu.c, 1);
            EXPECT_EQ(cpu.n, 0);
            // The writer leaves its two pointers in the zero page: the destination registers at
            // $E0 and the source set at $E2.
            EXPECT_EQ(bus_read_zp_word(0xE0), c.base);
            EXPECT_EQ(bus_read_zp_word(0xE2), 0xB200 + y);
        }
    }
}

// The start on each channel: its register set, the request remembered, the
// channel marked busy and its counters cleared; channel 4 gets its step
// length only.
TEST_F(Channels, StartTakesTheChannel) {
    struct Case {
        uint8_t channel;
        uint16_t base;  // 0: no register write
    };
    for (const Case& c : {Case{0, 0x400C}, Case{1, 0x4000}, Case{2, 0x4004}, Case{3, 0x4008}, Case{4, 0}}) {
        // A fresh load keeps the bytes stored for the previous channel out of this channel's diff.
        SetUp();
        serve(c.channel, 0x24);
        // Every channel's bytes marked, each one differently.
        for (int ch = 0; ch < 5; ++ch) {
            // The marks run from $50 upward, so a stored 0, channel number or step length 7 always
            // differs from what was there and appears in the diff. A store to a neighbouring
            // channel's byte would appear as well.
            for (uint16_t a : {game::EffectStepCounter, game::EffectVarA, game::EffectVarB, game::EffectVarC,
                               game::EffectStepLength, game::EffectBusy})
                set_ram(static_cast<uint16_t>(a + ch), static_cast<uint8_t>(0x50 + 3 * ch + (a & 0x0F)));
        }
        // $EE matches none of the pointer bytes expected below, so all four pointer stores are
        // visible.
        for (uint16_t a = 0xE0; a < 0xE4; ++a) set_ram(a, 0xEE);
        set_ram(game::MusicRegisterRestore, 1);
        cpu.a = 7;
        cpu.x = 0x66;
        cpu.y = 0x41;
        testsupport::RamSnapshot before;
        const auto w = apu_writes(call(func_B482_b2));
        // A on entry is the step length, and it is the one change that channel 4 shares with the
        // others.
        std::map<uint16_t, uint8_t> want = {{static_cast<uint16_t>(game::EffectStepLength + c.channel), 7}};
        if (c.base == 0) {
            EXPECT_TRUE(w.empty());
            EXPECT_EQ(before.changes(), want);
            continue;
        }
        std::vector<BusAccess> set;
        for (int k = 0; k < 4; ++k)
            set.push_back({'W', static_cast<uint16_t>(c.base + k), set_byte(2, 0x41 + k)});
        EXPECT_EQ(w, set) << int(c.channel);
        want[static_cast<uint16_t>(game::SoundCurrent + c.channel)] = 0x24;
        // The busy byte receives the channel number itself, so for channel 0 the stored value is 0
        // and only the earlier mark makes that store visible.
        want[static_cast<uint16_t>(game::EffectBusy + c.channel)] = c.channel;
        for (uint16_t a : {game::EffectStepCounter, game::EffectVarA, game::EffectVarB, game::EffectVarC})
            want[static_cast<uint16_t>(a + c.channel)] = 0;
        want[game::MusicRegisterRestore] = 0;
        // The register writer's pointers: the channel's registers and the set.
        want[0xE0] = static_cast<uint8_t>(c.base);
        want[0xE1] = static_cast<uint8_t>(c.base >> 8);
        want[0xE2] = 0x41;
        want[0xE3] = 0xB2;
        EXPECT_EQ(before.changes(), want) << int(c.channel);
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.x, c.channel);
        EXPECT_EQ(cpu.y, 4);
    }
}

TEST_F(Channels, ThirdEntryOnlyForTheTriangle) {
    cpu.a = 2;
    // A selects the channel at this entry. With 2 the routine returns without a write, A intact
    // and Z clear, as after an unequal compare.
    EXPECT_TRUE(apu_writes(call(func_B493_b2)).empty());
    EXPECT_EQ(cpu.a, 2);
    EXPECT_EQ(cpu.z, 0);
    serve(3, 0x10);
    cpu.a = 3;
    cpu.y = 0x95;
    EXPECT_EQ(apu_writes(call(func_B493_b2)).size(), 4u);
    // $B482 stores A as the step length before the common start work; entering at $B493 leaves the
    // length as the load set it.
    EXPECT_EQ(ram(game::EffectStepLength + 3), 0) << "no step length through $B493";
    EXPECT_EQ(ram(game::EffectBusy + 3), 3);
}

TEST_F(Channels, EndClearsOnlyTheRequest) {
    serve(1, 0x08);
    set_ram(game::EffectBusy + 1, 1);
    // Six different values make a store to the wrong channel's byte show; channel 1 then gets its
    // own request back.
    for (int ch = 0; ch < 6; ++ch) set_ram(static_cast<uint16_t>(game::SoundCurrent + ch), static_cast<uint8_t>(0x10 + ch));
    set_ram(game::SoundCurrent + 1, 0x08);
    cpu.a = 0x5A;
    cpu.x = 0x03;
    cpu.y = 0x6C;
    testsupport::RamSnapshot before;
    EXPECT_TRUE(apu_writes(call(func_B4D2_b2)).empty());
    // The busy byte set above is absent from this diff: this routine leaves it alone, and clearing
    // it is up to other code.
    EXPECT_EQ(before.changes(),
              (std::map<uint16_t, uint8_t>{{game::SoundCurrent + 1, 0x00}, {game::CurrentRequest, 0x00}}));
    EXPECT_EQ(cpu.x, 1);
    EXPECT_EQ(cpu.y, 0x6C);
    EXPECT_EQ(cpu.a, 0x00);
    EXPECT_EQ(cpu.z, 1);
}

// The resets clear exactly their bytes of the driver's state, the full one
// also silences every channel; $B452 stores the A it is given from pulse 2 on.
TEST_F(Channels, ResetsClearTheirStateAndSilence) {
    const std::vector<uint16_t> effect = {0x0653, 0x0654, 0x0655, 0x0607, 0x0688, 0x0689,
                                          0x068A, 0x068B, 0x068C, 0x068D};
    const std::vector<uint16_t> music = {0x062D, 0x0602, 0x065D, 0x062C};
    // The order is part of the check, since whole vectors are compared. $10 is constant volume 0
    // for the pulse and noise channels; the triangle's linear counter and the DMC level take 0
    // instead.
    const std::vector<BusAccess> silence = {{'W', 0x4000, 0x10}, {'W', 0x4004, 0x10}, {'W', 0x400C, 0x10},
                                            {'W', 0x4008, 0x00}, {'W', 0x4011, 0x00}};
    struct Case {
        RoutineFn fn;
        uint8_t a, stored;
        std::vector<uint16_t> cleared;
        bool silenced;
    };
    std::vector<uint16_t> both = effect;
    both.insert(both.end(), music.begin(), music.end());
    // $B452 lies past the store to $0653, hence begin() + 1: its A of $33 must land in the other
    // nine bytes and leave $0653 alone.
    const Case cases[] = {
        {func_B434_b2, 0x5A, 0x00, both, true},
        {func_B44D_b2, 0x5A, 0x00, effect, false},
        {func_B452_b2, 0x33, 0x33, std::vector<uint16_t>(effect.begin() + 1, effect.end()), false},
        {func_B43E_b2, 0x5A, 0x00, music, false},
        {func_B46E_b2, 0x5A, 0x00, {}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Every byte of page $06 becomes $80 or more, so a store of $00 or $33 anywhere in the
        // page counts as a change.
        for (int k = 0; k < 0x100; ++k) set_ram(static_cast<uint16_t>(0x0600 + k), static_cast<uint8_t>(0x80 | k));
        cpu.a = c.a;
        testsupport::RamSnapshot before;
        const auto w = apu_writes(call(c.fn));
        std::map<uint16_t, uint8_t> want;
        for (uint16_t a : c.cleared) want[a] = c.stored;
        // The sizes 14, 10, 9, 4 and 0 all differ, so the printed number tells which case failed.
        EXPECT_EQ(before.changes(), want) << c.cleared.size();
        EXPECT_EQ(w, c.silenced ? silence : std::vector<BusAccess>{}) << c.cleared.size();
    }
}

// The step timer reports calls L, 2L, ... after the start; L = 0 is 256.
TEST_F(Channels, StepTimerFiresEveryLCalls) {
    // Nothing is reloaded between lengths, so each start must clear the counter. Length 255 fires
    // at 255 and 510 and leaves 90 calls counted, which would shift the first step of the next
    // length.
    for (int length : {1, 2, 5, 255, 0}) {
        serve(3, 0x01);
        cpu.a = static_cast<uint8_t>(length);
        cpu.y = 0x95;
        call(func_B482_b2);
        std::vector<int> steps;
        for (int n = 1; n <= 600; ++n) {
            call(func_B4D9_b2);
            EXPECT_EQ(cpu.x, 3);
            // Z set on return is the timer's signal that a step has ended.
            if (cpu.z) steps.push_back(n);
        }
        // For length 0 the 8-bit counter meets the length only when it wraps, giving steps at
        // calls 256 and 512.
        const int l = length == 0 ? 256 : length;
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.size(), static_cast<size_t>(600 / l)) << length;
        for (size_t k = 0; k < steps.size(); ++k) EXPECT_EQ(steps[k], static_cast<int>(k + 1) * l) << length;
    }
}

}  // namespace
