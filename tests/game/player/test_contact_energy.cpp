// The contact reaction over a hit and the 50 frames after it, the special
// state, and the energy: damage with the real packed-decimal helpers, the
// death start, the untouchable statuses, halving, gain with its cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/player/player_fixture.h"

namespace {

using namespace playertest;
namespace pf = player;

class Contact : public PlayerTest {};

// A hit with HitKind $FF on the right side (contact bit 3), with a drive:
// the gate $31 after the hit's call down to 0, the push 3 for three calls,
// then 2, 1, 0; blinking on even frames; the contact bits cleared always.
TEST_F(Contact, HitAndFiftyFramesAfter) {
    // The hit's frame, by side (left, right): the gate, the side, the push,
    // the knock-back's rise and acceleration, the sound, the blink.
    const char* hit_frame[2] = {
         "0070:31 0077:FF 0303:F7 0308:FD 0309:FD 030A:00 0314:38 0684:04",
                                     "0070:31 0072:01 0077:FF 0303:F7 0308:FD 0309:03 030A:00 0314:38 0684:04"};
    for (const bool drive : {true, false}) {
        for (const uint8_t side : {uint8_t{0x08}, uint8_t{0x00}}) {
            SCOPED_TRACE(testing::Message() << "drive " << drive << " side " << int(side));
            load_machine();
            mem(pf::ContactBits) = static_cast<uint8_t>(0x25 | side);  // bit 0 beside the side bit
            mem(game::HitKind) = 0xFF;
            mem(pf::Drive) = drive ? 0x30 : 0x00;
            mem(pf::SpeedColumn) = 0x77;
            std::vector<int> gates, pushes, blinks;
            for (int k = 0; k <= 50; ++k) {
                mem(game::FrameCounter) = static_cast<uint8_t>(k);
                mem(pf::Frame) = 0x11;
                const testsupport::RamSnapshot before;
                ASSERT_FALSE(call(func_CDFA));
                if (k == 0) {
                    EXPECT_EQ(changes(before), hit_frame[side ? 1 : 0]);
                }
                EXPECT_EQ(mem(pf::ContactBits), 0);
                EXPECT_EQ(cpu.a, 0);
                gates.push_back(mem(game::CollisionGate));
                pushes.push_back(mem(pf::SpeedColumn));
                blinks.push_back(mem(pf::Frame) == 0xF7);
                mem(pf::ContactBits) = 0x03;  // touches only: no new hit
            }
            for (int k = 0; k <= 50; ++k) {
                EXPECT_EQ(gates[k], k < 50 ? 0x31 - k : 0) << k;
                const int gate_before = k == 0 ? 0x32 : 0x32 - k;
                int push = gate_before >= 0x30 ? 3 : gate_before >> 4;
                if (!drive && gate_before < 0x30) push = 3;  // kept from the first calls
                if (k == 50) push = drive ? 0 : 3;         // gate 0: nothing written
                const uint8_t want = static_cast<uint8_t>(side ? push : -push);
                EXPECT_EQ(pushes[k], want) << k;
                EXPECT_EQ(blinks[k], k < 50 && k % 2 == 0) << k;
            }
        }
    }
}

TEST_F(Contact, HitKinds) {
    // HitKind 0: no sound, no side, no blink; the knock-back still starts.
    mem(pf::ContactBits) = 0x2C;
    mem(game::HitKind) = 0;
    mem(pf::SpeedColumn) = 0x77;
    mem(game::FrameCounter) = 2;
    mem(pf::Frame) = 0x11;
    const testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_CDFA));
    EXPECT_EQ(changes(before), "0070:31 0072:FF 0308:FD 030A:00 0314:38");

    // A hit while dying: the gate is set and not counted.
    load_machine();
    mem(pf::Status) = 7;
    mem(pf::ContactBits) = 0x24;
    const testsupport::RamSnapshot dying;
    ASSERT_FALSE(call(func_CDFA));
    EXPECT_EQ(changes(dying), "0070:32 0072:FF 0308:FD 030A:00 0314:38");
}

// The alarm every 16th frame while the energy is below 17 with no tank.
TEST_F(Contact, LowEnergyAlarm) {
    const struct {
        uint8_t high, low;
        bool low_energy;
    } cases[] = {{0x00, 0x90, true}, {0x01, 0x69, true}, {0x01, 0x70, false}, {0x02, 0x00, false}, {0x10, 0x00, false}};
    for (const auto& c : cases) {
        for (const uint8_t fc : {uint8_t{0x20}, uint8_t{0x21}}) {
            load_machine();
            mem(game::PlayerEnergy + 1) = c.high;
            mem(game::PlayerEnergy) = c.low;
            mem(game::FrameCounter) = fc;
            mem(game::SoundRequests + 3) = 0x21;  // requests already made stay
            const testsupport::RamSnapshot before;
            ASSERT_FALSE(call(func_CDFA));
            EXPECT_EQ(changes(before), c.low_energy && fc == 0x20 ? "0683:29" : "")
                << int(c.high) << ":" << int(c.low) << " " << int(fc);
        }
    }
}

// The special state: running with ItemBits bit 3, animation $0E, or $0C
// while rising, once the index has passed the start.
TEST_F(Contact, SpecialState) {
    const struct {
        uint8_t status, items, start, index, speed_row, carry_in;
        RoutineFn entry;
        uint8_t carry;
    } cases[] = {
        {1, 0x08, 0x0E, 0x0E, 0x00, 0, func_CD9C, 1}, {1, 0x08, 0x0E, 0x0F, 0x00, 0, func_CD9C, 0},
        {1, 0x08, 0x0C, 0x0D, 0x02, 0, func_CD9C, 1}, {1, 0x08, 0x0C, 0x0D, 0xFE, 0, func_CD9C, 0},
        {1, 0x00, 0x0E, 0x0F, 0x00, 0, func_CD9C, 1}, {1, 0x00, 0x0E, 0x0F, 0x00, 0, func_CD9D, 0},
        {0, 0x08, 0x0E, 0x0F, 0x00, 0, func_CD9D, 0}, {2, 0x08, 0x0E, 0x0F, 0x00, 0, func_CD9C, 1},
    };
    for (const auto& c : cases) {
        mem(pf::Status) = c.status;
        mem(game::ItemBits) = c.items;
        mem(pf::AnimStart) = c.start;
        mem(pf::AnimIndex) = c.index;
        mem(pf::SpeedRow) = c.speed_row;
        cpu.c = c.carry_in;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.entry));
        EXPECT_EQ(changes(before), "");
        EXPECT_EQ(cpu.c, c.carry) << int(c.status) << " " << int(c.start) << " " << int(c.index);
        EXPECT_EQ(cpu.y, static_cast<uint8_t>(c.status - 1));
    }
}

class Energy : public PlayerTest {
protected:
    static void set(uint8_t high, uint8_t low, uint8_t dmg_high, uint8_t dmg_low) {
        mem(game::PlayerEnergy + 1) = high;
        mem(game::PlayerEnergy) = low;
        mem(game::PendingDamage + 1) = dmg_high;
        mem(game::PendingDamage) = dmg_low;
    }
    static int energy() { return mem(game::PlayerEnergy + 1) << 8 | mem(game::PlayerEnergy); }
    static int pending() { return mem(game::PendingDamage + 1) << 8 | mem(game::PendingDamage); }
};

TEST_F(Energy, Damage) {
    const struct {
        const char* what;
        uint8_t status, items, countdown, stage;
        uint16_t energy, damage;
        uint16_t energy_after, pending_after;
        bool dies;
        const char* changes;
    } cases[] = {
        {"applied in status 0, every item but the halving", 0, 0xDF, 0xFF, 0, 0x3000, 0x0150, 0x2850, 0, false, "006E:00 006F:00 0106:50 0107:28"},
        {"borrow through the tank digit", 1, 0, 0xFF, 0, 0x1005, 0x0010, 0x0995, 0, false, "006E:00 0106:95 0107:09"},
        {"tenths only left: death", 0, 0, 0xFF, 0, 0x0035, 0x0030, 0x0000, 0x0030, true,
             "0065:00 0106:00 0300:07 0305:32 0306:32 030F:50 0683:80"},
        {"more than the energy: death", 0, 0, 0xFF, 0, 0x0150, 0x0300, 0x0000, 0x0300, true,
             "0065:00 0106:00 0107:00 0300:07 0305:32 0306:32 030F:50 0683:80"},
        {"status 7 discards", 7, 0, 0xFF, 0, 0x3000, 0x0150, 0x3000, 0, false, "006E:00 006F:00"},
        {"status 8 discards", 8, 0, 0xFF, 0, 0x3000, 0x0150, 0x3000, 0, false, "006E:00 006F:00"},
        {"status $FF discards", 0xFF, 0, 0xFF, 0, 0x3000, 0x0150, 0x3000, 0, false, "006E:00 006F:00"},
        {"countdown running discards", 0, 0, 0x01, 0, 0x3000, 0x0150, 0x3000, 0, false, "006E:00 006F:00"},
        {"stage 3 discards", 0, 0, 0xFF, 3, 0x3000, 0x0150, 0x3000, 0, false, "006E:00 006F:00"},
        {"stage 2 applies", 0, 0, 0xFF, 2, 0x3000, 0x0150, 0x2850, 0, false, "006E:00 006F:00 0106:50 0107:28"},
        {"halved $20", 0, 0x20, 0xFF, 0, 0x0500, 0x0020, 0x0490, 0, false, "006E:00 0106:90 0107:04"},
        {"halved $10 gives 8", 0, 0x20, 0xFF, 0, 0x0500, 0x0010, 0x0492, 0, false, "006E:00 0106:92 0107:04"},
        {"halved $0100 gives $50", 0, 0x20, 0xFF, 0, 0x0500, 0x0100, 0x0450, 0, false, "006F:00 0106:50 0107:04"},
        {"halved $0320 gives $0160", 0, 0x20, 0xFF, 0, 0x0500, 0x0320, 0x0340, 0, false,
             "006E:00 006F:00 0106:40 0107:03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(pf::Status) = c.status;
        mem(game::ItemBits) = c.items;
        mem(game::CountdownTimer + 1) = c.countdown;
        mem(game::AreaEventStage) = c.stage;
        set(c.energy >> 8, c.energy & 0xFF, c.damage >> 8, c.damage & 0xFF);
        mem(game::SpecialDrawCounter) = 0x44;
        testsupport::capture_stderr();
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CE92));
        testsupport::captured_stderr();
        EXPECT_EQ(energy(), c.energy_after);
        EXPECT_EQ(pending(), c.pending_after);
        EXPECT_EQ(mem(pf::Status), c.dies ? 7 : c.status);
        // A death also starts its animation, param and sound.
        EXPECT_EQ(changes(before), c.changes);
        if (c.dies) {
            // The next call finds status 7 and clears the amount.
            ASSERT_FALSE(call(func_CE92));
            EXPECT_EQ(pending(), 0);
        }
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // Nothing pending: nothing touched.
    load_machine();
    set(0x30, 0x00, 0, 0);
    mem(game::SpecialDrawCounter) = 0x44;
    const testsupport::RamSnapshot idle;
    ASSERT_FALSE(call(func_CE92));
    EXPECT_EQ(changes(idle), "");
}

// Gain: capped at the owned tanks and 999; a decimal carry out of the tank
// digit stores the cap too (instead of wrapping to almost nothing).
TEST_F(Energy, Gain) {
    const struct {
        const char* what;
        uint8_t tanks;
        uint16_t energy, amount, after;
        const char* changes;
    } cases[] = {
        {"no cap", 3, 0x3300, 0x0200, 0x3500, "006F:00 0107:35"},
        {"capped", 3, 0x3900, 0x0200, 0x3999, "006F:00 0106:99"},
        {"tenths carry", 3, 0x0095, 0x0010, 0x0105, "006E:00 0106:05 0107:01"},
        {"decimal carry out", 9, 0x9900, 0x0200, 0x9999, "006F:00 0106:99"},
        {"mend", 3, 0x3950, 0x9900, 0x3999, "006F:00 0106:99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_machine();
        mem(game::EnergyTanks) = c.tanks;
        set(c.energy >> 8, c.energy & 0xFF, c.amount >> 8, c.amount & 0xFF);
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_CEF9));
        EXPECT_EQ(energy(), c.after);
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

TEST_F(Energy, UntouchableStatuses) {
    for (int status = 0; status < 256; ++status) {
        mem(pf::Status) = static_cast<uint8_t>(status);
        ASSERT_FALSE(call(func_CE84));
        const bool untouchable = status == 7 || status == 8 || status == 0xFF;
        EXPECT_EQ(cpu.z, untouchable) << status;
        EXPECT_EQ(cpu.a, status);
    }
}

}  // namespace
