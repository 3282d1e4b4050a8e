// The door check and the changed-tile records: which door a shot's tile
// belongs to and what the hit does; the record taken for a changeable tile,
// its address and kind, the 13-record limit; and the bank-3 block hook that
// returns to the caller of the record routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/animation/routines.h"
#include "tests/game/animation/animation_fixture.h"

namespace {

using animtest::call;
using animtest::mem;

constexpr uint8_t SHOT = 0xD0;

void set_tile_pointer(uint16_t addr) {
    mem(game::TilePointer) = static_cast<uint8_t>(addr);
    mem(game::TilePointer + 1) = static_cast<uint8_t>(addr >> 8);
}

class DoorCheck : public animtest::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        for (int k = 0; k < 4; ++k) set_door(k, 0x641F);  // image 1, column 31: matches nothing below
        mem(game::ShotUpdateFlag) = 1;
        mem(game::ObjectSlot) = SHOT;
    }
    static void set_door(int k, uint16_t addr) {
        mem(static_cast<uint16_t>(game::DoorTileAddresses + 2 * k)) = static_cast<uint8_t>(addr);
        mem(static_cast<uint16_t>(game::DoorTileAddresses + 2 * k + 1)) = static_cast<uint8_t>(addr >> 8);
    }
    static void set_door_object(uint8_t slot, uint8_t status, uint8_t variant) {
        mem(game::ObjectTable + slot) = status;
        mem(game::ObjectTable + slot + 0x7) = variant;
        mem(game::ObjectTable + slot + 0xA) = 0;
    }
};

// One hit per row: the doors, the shot, the tile; what changes.
TEST_F(DoorCheck, Hits) {
    struct Case {
        const char* what;
        uint8_t shot_flag;
        uint16_t entry2, entry1, entry3;  // DoorTileAddresses k = 2, 1, 3 (0: none)
        uint8_t status_a0, variant_a0, status_90, status_b0;
        uint8_t shot_status, shot_anim_start;
        uint16_t tile;
        uint8_t contact_a0, contact_90, contact_b0, sound_0681, sound_0683, half_60, half_61;
    };
    const Case cases[] = {
        {"no shot moving", 0, 0x6156, 0, 0, 1, 1, 0, 0, 0x0B, 0, 0x6196, 0, 0, 0, 0, 0, 0, 0},
        {"variant bit 0 opens quietly", 1, 0x6156, 0, 0, 1, 1, 0, 0, 0x01, 0, 0x6196, 4, 0, 0, 0, 0, 0, 0},
        {"missile in flight", 1, 0x6156, 0, 0, 1, 0, 0, 0, 0x0B, 0, 0x6196, 4, 0, 0, 0, 2, 0, 0},
        {"missile that has just hit", 1, 0x6156, 0, 0, 1, 0, 0, 0, 0x04, 0x91, 0x6196, 4, 0, 0, 0, 2, 0, 0},
        {"status 4, other animation", 1, 0x6156, 0, 0, 1, 0, 0, 0, 0x04, 0x90, 0x6196, 0, 0, 0, 0x20, 0, 0, 0},
        {"plain shot", 1, 0x6156, 0, 0, 1, 0, 0, 0, 0x01, 0, 0x6196, 0, 0, 0, 0x20, 0, 0, 0},
        {"other image", 1, 0x6156, 0, 0, 1, 1, 0, 0, 0x0B, 0, 0x6556, 0, 0, 0, 0, 0, 1, 0},
        {"entry 3 before entry 1", 1, 0, 0x6156, 0x6036, 0, 0, 1, 1, 0x0B, 0, 0x6196, 0, 0, 4, 0, 2, 0, 0},
        {"empty slot, column $16", 1, 0x6156, 0, 0, 0, 1, 0, 0, 0x0B, 0, 0x6196, 0, 0, 0, 0, 0, 1, 0},
        {"empty slot, column $0B", 1, 0x614B, 0, 0, 0, 1, 0, 0, 0x0B, 0, 0x618B, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        mem(game::ShotUpdateFlag) = k.shot_flag;
        if (k.entry2) set_door(2, k.entry2);
        if (k.entry1) set_door(1, k.entry1);
        if (k.entry3) set_door(3, k.entry3);
        set_door_object(0xA0, k.status_a0, k.variant_a0);
        set_door_object(0x90, k.status_90, 0);
        set_door_object(0xB0, k.status_b0, 0);
        mem(game::ObjectTable + SHOT) = k.shot_status;
        mem(game::ObjectTable + SHOT + 0x5) = k.shot_anim_start;
        set_tile_pointer(k.tile);
        mem(0x0681) = 0x40;  // requests of other parts, kept
        mem(0x0683) = 0x40;
        cpu.c = 1;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E81E));
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(before.changes(), before.differing({{0x03AA, k.contact_a0},
                                                      {0x039A, k.contact_90},
                                                      {0x03BA, k.contact_b0},
                                                      {0x0681, 0x40 | k.sound_0681},
                                                      {0x0683, 0x40 | k.sound_0683},
                                                      {game::PairHitCounters, k.half_60},
                                                      {game::PairHitCounters + 1, k.half_61}}));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// A door tile met by the walk of a moving shot ends the walk in the door
// check: blocked, the door opened, no tile hook for it.
TEST_F(DoorCheck, ReachedFromTheWalk) {
    set_door(0, 0x610C);  // the door's top tile: column 12, like the tile hit
    set_door_object(0x80, 1, 1);
    mem(game::ObjectTable + SHOT + 0x1) = 4;  // half_height
    mem(game::ObjectTable + SHOT + 0x2) = 6;  // half_width
    mem(game::ObjectTable + SHOT + 0xD) = 100;
    mem(game::ObjectTable + SHOT + 0xE) = 100;
    mem(0x61AC) = 0x4E;
    ASSERT_FALSE(call(func_E7AD));
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(mem(0x038A), 4);
    EXPECT_EQ(animtest::hook_calls.size(), 1u);  // the first tile only
}

class Records : public animtest::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        for (int k = 0; k < 0xD0; ++k) mem(static_cast<uint16_t>(game::AuxObjectTable + k)) = 0;
        mem(game::ShotUpdateFlag) = 1;
    }
    static uint8_t status(int record) { return mem(static_cast<uint16_t>(game::AuxObjectTable + record)); }
    static uint8_t field(int record, int k) { return mem(static_cast<uint16_t>(game::AuxObjectTable + record + k)); }
};

TEST_F(Records, RecordOfATile) {
    struct Case {
        uint8_t tile, area;
        uint16_t tile_pointer;
        int record;  // -1: none
        uint8_t address_low, kind;
    };
    const Case cases[] = {
        {0x70, 0x00, 0x61AD, 0xC0, 0x8C, 0}, {0x97, 0x00, 0x61AD, 0xC0, 0x8C, 9},
        {0x98, 0x00, 0x61AD, -1, 0, 0},      {0x9F, 0x00, 0x61AD, -1, 0, 0},
        {0x74, 0x00, 0x6123, 0xC0, 0x02, 1}, {0x76, 0x11, 0x6123, 0xC0, 0x02, 2},
        {0x77, 0x11, 0x6123, 0xC0, 0x02, 1}, {0x76, 0x10, 0x6123, 0xC0, 0x02, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(k.tile) << " area " << int(k.area));
        SetUp();
        mem(game::AreaNumber) = k.area;
        set_tile_pointer(k.tile_pointer);
        cpu.a = k.tile;
        cpu.c = 1;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E9BE));
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(cpu.y, k.tile);
        EXPECT_EQ(animtest::hook_calls.size(), 1u);
        EXPECT_EQ(animtest::hook_calls[0].a, k.tile);
        EXPECT_EQ(animtest::hook_calls[0].y, k.tile);
        std::map<uint16_t, uint8_t> record;
        if (k.record >= 0) {
            EXPECT_EQ(cpu.x, k.record);
            const auto at = [&](int f) { return static_cast<uint16_t>(game::AuxObjectTable + k.record + f); };
            record = {{at(0), 1}, {at(8), k.address_low}, {at(9), k.tile_pointer >> 8}, {at(0xA), k.kind}};
        }
        EXPECT_EQ(before.changes(), before.differing(record));
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// Highest free record first; record $00 last; 13 at most.
TEST_F(Records, FreeRecordSearchAndLimit) {
    for (int r = 0xC0; r >= 0x10; r -= 0x10) mem(static_cast<uint16_t>(game::AuxObjectTable + r)) = 3;
    set_tile_pointer(0x6000);
    cpu.a = 0x70;
    ASSERT_FALSE(call(func_E9BE));
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(status(0), 1);

    SetUp();
    std::vector<int> taken;
    for (int n = 0; n < 14; ++n) {
        set_tile_pointer(static_cast<uint16_t>(0x6000 + 2 * n));
        cpu.a = 0x84;
        ASSERT_FALSE(call(func_E9C2));
        EXPECT_EQ(cpu.c, 0);
        if (n < 13) {
            EXPECT_EQ(cpu.x, 0xC0 - 0x10 * n);
        }
    }
    for (int r = 0; r <= 0xC0; r += 0x10) {
        EXPECT_EQ(status(r), 1);
        EXPECT_EQ(field(r, 8), 2 * ((0xC0 - r) / 0x10));  // the 14th tile took none
    }
}

// Without a moving shot only the blast's entry takes records; the area
// hook is skipped by the shot's entry, and a missing hook counts as returned.
TEST_F(Records, ShotFlagAndMissingHook) {
    mem(game::ShotUpdateFlag) = 0;
    set_tile_pointer(0x6040);
    cpu.a = 0x70;
    cpu.c = 1;
    ASSERT_FALSE(call(func_E9BE));
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_TRUE(animtest::hook_calls.empty());
    EXPECT_EQ(status(0xC0), 0);

    for (const int bank : {1, 2, 4, 5}) {
        SetUp();
        mem(game::ShotUpdateFlag) = 0;
        mapper_set_current_bank(bank);
        set_tile_pointer(0x6040);
        cpu.a = 0x70;
        testsupport::capture_stderr();
        testsupport::capture_stdout();
        ASSERT_FALSE(call(func_E9C2));
        testsupport::captured_stdout();
        testsupport::captured_stderr();
        EXPECT_EQ(status(0xC0), 1) << bank;
        EXPECT_EQ(cpu.c, 0);
    }
}

// The bank-3 block hook pulls its return address: the record routine ends
// at the failed check of its hook call, no record, and the walk's caller
// gets C clear with S balanced.
TEST_F(Records, BlockHookThatReturnsToTheWalksCaller) {
    testsupport::TempDir dir;
    mapper_set_current_bank(animtest::BLOCK_HOOK_BANK);
    mem(game::ObjectSlot) = SHOT;
    mem(game::ObjectTable + SHOT + 0x1) = 4;
    mem(game::ObjectTable + SHOT + 0x2) = 6;
    mem(game::ObjectTable + SHOT + 0xD) = 100;
    mem(game::ObjectTable + SHOT + 0xE) = 100;
    mem(0x61AB) = 0x75;
    cpu.c = 1;
    EXPECT_FALSE(call(func_E7AD));
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(status(0xC0), 0);
    EXPECT_EQ(animtest::hook_calls.back(), (animtest::HookCall{0x95BD, 0x75, 3, 0x75}));
    const std::string bail = testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_EQ(std::count(bail.begin(), bail.end(), '\n'), 2) << bail;  // header + one record
    EXPECT_NE(bail.find("0,$E9C3,$FB,$FD,2,func_E9BE,func_E7AD"), std::string::npos) << bail;
}

}  // namespace
