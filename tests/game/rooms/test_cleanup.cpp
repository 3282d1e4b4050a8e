// The clean-up of name table N before a room is built into it: every kind of
// record, freed or kept, for both name tables and every scroll direction;
// the door-like slots' release on its own; the area hook at the end.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

class Cleanup : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // Records of every kind, each noted with the value it must have after a
    // clean-up of N (`freed` when it belongs to N, else its own value).
    void fill(int n, int direction) {
        const uint8_t other = static_cast<uint8_t>(n ^ 1), also_n = static_cast<uint8_t>(n | 2);
        const bool even = (direction & 1) == 0;
        auto put = [&](uint16_t addr, uint8_t value, uint8_t after) {
            if (addr >= 0x6000)
                cart(addr) = value;
            else
                ram(addr) = value;
            expected[addr] = after;
        };
        auto set = [&](uint16_t addr, uint8_t value) {
            if (addr >= 0x6000)
                cart(addr) = value;
            else
                ram(addr) = value;
        };
        // DoorBits: both ANDed with the direction's mask, then N XOR 1 cleared.
        const uint8_t masks[4] = {0xFC, 0x03, 0x02, 0x01};
        put(static_cast<uint16_t>(game::DoorBits + n), 0xFF, masks[direction]);
        put(static_cast<uint16_t>(game::DoorBits + other), 0xFF, 0x00);
        // Enemies $50-$00 (bit-0 match, not active; $10 on the other name
        // table) and $60 (never looked at).
        const struct {
            uint8_t slot, nt, flags, after;
        } enemies[] = {{0x50, uint8_t(n), 0x01, 0x00}, {0x40, also_n, 0x00, 0x00}, {0x30, uint8_t(n), 0x02, 0x03},
                       {0x20, other, 0x00, 0x03},     {0x10, other, 0x01, 0x03}, {0x00, uint8_t(n), 0xFD, 0x00},
                       {0x60, uint8_t(n), 0x00, 0x03}};
        for (const auto& e : enemies) {
            set(static_cast<uint16_t>(0x6AFB + e.slot), e.nt);
            set(static_cast<uint16_t>(0x0405 + e.slot), e.flags);
            put(static_cast<uint16_t>(0x6AF4 + e.slot), 0x03, e.after);
        }
        // Zero-page objects (bit-0 match).
        const struct {
            uint8_t x, nt, after;
        } zp[] = {{0x18, uint8_t(n), 0x00}, {0x10, other, 0x05}, {0x08, also_n, 0x00}, {0x00, other, 0x05}};
        for (const auto& z : zp) {
            set(static_cast<uint16_t>(game::ZpObjectTable + z.x + 3), z.nt);
            put(static_cast<uint16_t>(game::ZpObjectTable + z.x), 0x05, z.after);
        }
        // Door-like slots: busy with +B = 0 freed, whatever the name table.
        const struct {
            uint8_t slot, status, extra, after;
        } doors[] = {{0xB0, 0x01, 0x00, 0x00}, {0xA0, 0x01, 0x03, 0x01}, {0x90, 0x00, 0x00, 0x00}, {0x80, 0x02, 0x00, 0x00}};
        for (const auto& d : doors) {
            set(static_cast<uint16_t>(0x030B + d.slot), d.extra);
            set(static_cast<uint16_t>(0x030C + d.slot), other);
            put(static_cast<uint16_t>(0x0300 + d.slot), d.status, d.after);
        }
        // Page-5 records: bit 2 of +9 names the table.
        for (int x = 0; x <= 0xC0; x += 0x10) {
            const bool mine = (x / 0x10) % 2 == 0;
            set(static_cast<uint16_t>(0x0509 + x), static_cast<uint8_t>(0xF0 | ((mine ? n : other) << 2)));
            put(static_cast<uint16_t>(0x0500 + x), 0x77, mine ? 0x00 : 0x77);
        }
        // Shots: status 5 or more with a bit-0 match get (N XOR +C) >> 1.
        put(0x03D0, 0x05, 0x00);
        set(0x03DC, uint8_t(n));
        put(0x03E0, 0x04, 0x04);
        set(0x03EC, uint8_t(n));
        put(0x03F0, 0x07, even ? 0x01 : 0x07);
        set(0x03FC, even ? also_n : other);
        // Lift and pair object: whole-byte name table.
        set(0x032C, even ? uint8_t(n) : also_n);
        put(0x0320, 0x01, even ? 0x00 : 0x01);
        set(0x036C, even ? also_n : uint8_t(n));
        put(0x0360, 0x01, even ? 0x01 : 0x00);
        // $0700 records: +4 = 0 frees, whatever else.
        for (int x = 0; x <= 0x1E; x += 6) {
            set(static_cast<uint16_t>(0x0704 + x), x == 0x18 ? 0x05 : 0x00);
            put(static_cast<uint16_t>(0x0700 + x), 0x33, x == 0x18 ? 0x33 : 0xFF);
        }
        // Respawn records and item records: whole-byte name table. The
        // other bytes of the respawn records stay as they are.
        for (int i = 0; i < 0x20; ++i) put(static_cast<uint16_t>(game::RespawnTable + i), uint8_t(0x40 + i), uint8_t(0x40 + i));
        const struct {
            uint8_t x, nt, kind, after;
        } respawn[] = {{0x18, even ? also_n : other, 0x07, 0x07}, {0x10, uint8_t(n), 0x07, 0xFF},
                       {0x08, uint8_t(n), 0x00, 0xFF}, {0x00, uint8_t(n), 0x07, 0xFF}};
        for (const auto& r : respawn) {
            put(static_cast<uint16_t>(game::RespawnTable + r.x + 4), r.nt, r.nt);
            put(static_cast<uint16_t>(game::RespawnTable + r.x), r.kind, r.after);
        }
        set(game::ItemRecords + 3, uint8_t(n));
        put(game::ItemRecords, 0x02, 0xFF);
        set(game::ItemRecords + 8 + 3, other);
        put(game::ItemRecords + 8, 0x04, 0x04);
    }

    std::map<uint16_t, uint8_t> expected;
    testsupport::RamSnapshot before;
};

TEST_F(Cleanup, EveryRecordOfTheNameTableIsFreed) {
    for (uint8_t ctrl : {0x90, 0x91}) {
        for (int direction = 0; direction < 4; ++direction) {
            const int n = (ctrl ^ direction) & 1;
            SCOPED_TRACE(testing::Message() << "N " << n << " direction " << direction);
            load_entering(base_image());
            ram(game::PpuCtrlShadow) = ctrl;
            ram(game::ScrollDirection) = static_cast<uint8_t>(direction);
            expected.clear();
            fill(n, direction);
            before.retake();
            ASSERT_FALSE(call(func_EC9B));
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
            EXPECT_EQ(before.changes(), before.differing(expected));
            ASSERT_EQ(hook_calls().size(), 1u);
            EXPECT_EQ(hook_calls()[0].addr, 0x95AE);
            EXPECT_EQ(hook_calls()[0].y, n);
            EXPECT_EQ(hook_calls()[0].x, 0x08);
            testsupport::reset_runtime();
        }
    }
}

// The door-like slots' release alone (the player's door passage) frees the
// busy slots with +B = 0 and touches nothing else.
TEST_F(Cleanup, DoorLikeSlotsAlone) {
    load_entering(base_image());
    ram(game::PpuCtrlShadow) = 0x90;
    ram(game::ScrollDirection) = 0x03;
    expected.clear();
    fill(1, 3);
    before.retake();
    ASSERT_FALSE(call(func_ED65));
    EXPECT_EQ(cpu.x, 0x70);
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x03B0, 0x00}, {0x0380, 0x00}}));
    EXPECT_TRUE(hook_calls().empty());
}

}  // namespace
