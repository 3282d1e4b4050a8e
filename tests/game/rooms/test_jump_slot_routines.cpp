// The enemy routines that the area banks reach through their jump slots,
// each run from its entry routine as the slot runs it: the phase value, the
// animation by speed band and by kind, and the spawn of a child enemy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

uint8_t& rec(uint8_t slot, int field) { return cpu.ram[0x400 + slot + field]; }
uint8_t& ext(uint8_t slot, int field) { return cart_ram.data[0x6AF4 - 0x6000 + slot + field]; }

constexpr int STATUS = 0x0, FRAME_DELAY = 0x4, ANIM_START = 0x5, ANIM_INDEX = 0x6, SPEED = 0xD, KIND = 0xE,
              SIGN = 0xF;  // EnemyExtRecord fields
constexpr int ROW = 0x0, COLUMN = 0x1, SPEED_ROW = 0x2, SPEED_COLUMN = 0x3, HIT_BITS = 0x4, FLAGS = 0x5;

// A callee that pulls one return address: when the write of the child's name
// table (the last store of the position routine's tail) is seen, S moves by
// this much.
int pull_on_name_table_write = 0;

void pull_stack(char kind, uint16_t addr, uint8_t) {
    if (kind == 'W' && addr == 0x6AFB + 0x90) cpu.s = static_cast<uint8_t>(cpu.s + pull_on_name_table_write);
}

class JumpSlotRoutines : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        image.put(AREA_BANK, 0x963B, {0x20, 0x21, 0x22, 0x23, 0x24, 0x25});  // by 2 x kind + direction
        image.put(AREA_BANK, 0x965B, {0x50, 0x51, 0x52, 0x53, 0x54, 0x55});
        image.put(AREA_BANK, 0x978B, {0x60, 0x61, 0x62, 0x63});  // the child's animation by 2 x type + facing
        image.put(AREA_BANK, 0x979B, {0x08, 0xF8, 0x10, 0xF0});  // its column offset
        image.put(AREA_BANK, 0x97A3, {0x04, 0xFC});              // its row offset by type
        image.put(image.fixed_bank(), 0xF92A, {0x02, 0xFE});      // speed_column by facing
        load_entering(image);
        pull_on_name_table_write = 0;
    }
    void TearDown() override {
        bus_observer = nullptr;
        testsupport::reset_runtime();
    }
    static void expect_balanced() {
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
};

TEST_F(JumpSlotRoutines, PhaseValue) {
    const struct {
        uint8_t x, frame, a, c, z;
    } cases[] = {{0x00, 0xFF, 0x7F, 1, 0}, {0x00, 0x00, 0x00, 0, 1}, {0x10, 0x05, 0x03, 1, 0}, {0xF0, 0x20, 0x1F, 0, 0},
                 {0x04, 0x00, 0x00, 1, 1}};  // bit 2 of X comes in as the carry
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.x) << " " << int(c.frame));
        cpu.x = c.x;
        cpu.ram[game::FrameCounter] = c.frame;
        ASSERT_FALSE(call(func_F852));
        EXPECT_EQ(cpu.a, c.a);
        EXPECT_EQ(cpu.c, c.c);
        EXPECT_EQ(cpu.z, c.z);
        EXPECT_EQ(cpu.n, 0);
        EXPECT_EQ(cpu.x, c.x);
        expect_balanced();
    }
}

// Speed below 8: the kind's table; 8-15: the pair at $0085 by direction;
// 16 or more: nothing. The sign of +F when it is not 0, else that of +D,
// picks the negation. An animation equal to anim_start changes nothing.
TEST_F(JumpSlotRoutines, AnimationBySpeedBand) {
    const struct {
        uint8_t speed, sign, flags, start;
        uint8_t want_start, want_index, want_delay;
    } cases[] = {
        {0x07, 0x00, 0x00, 0x00, 0x24, 0x24, 0x00},  // kind 2, direction 0: $963B[4]
        {0x07, 0x00, 0x01, 0x00, 0x25, 0x25, 0x00},  // direction 1
        {0x07, 0x00, 0x84, 0x00, 0x25, 0x25, 0x00},  // flags bit 7: the direction is bit 2
        {0x08, 0x00, 0x00, 0x00, 0x31, 0x30, 0x00},  // $0085, index one below
        {0x0F, 0x00, 0x01, 0x00, 0x41, 0x40, 0x00},  // $0086
        {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09},  // nothing
        {0xF9, 0x00, 0x00, 0x00, 0x24, 0x24, 0x00},  // negative: 7
        {0xF9, 0x01, 0x00, 0x00, 0x00, 0x00, 0x09},  // +F positive: $F9 taken as it is
        {0xF9, 0x80, 0x00, 0x00, 0x24, 0x24, 0x00},  // +F negative: negated
        {0x07, 0x80, 0x00, 0x00, 0x00, 0x00, 0x09},  // +F negative: $F9, nothing
        {0x07, 0x00, 0x00, 0x24, 0x24, 0x00, 0x09},  // already that animation
        {0x08, 0x00, 0x00, 0x31, 0x31, 0x00, 0x09},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.speed) << " " << int(c.sign) << " " << int(c.flags));
        const uint8_t slot = 0x30;
        cpu.ram[game::ObjectSlot] = slot;
        cpu.x = 0x00;
        cpu.ram[0x85] = 0x31;
        cpu.ram[0x86] = 0x41;
        rec(slot, FLAGS) = c.flags;
        ext(slot, KIND) = 0x02;
        ext(slot, SPEED) = c.speed;
        ext(slot, SIGN) = c.sign;
        ext(slot, ANIM_START) = c.start;
        ext(slot, ANIM_INDEX) = 0x00;
        ext(slot, FRAME_DELAY) = 0x09;
        ASSERT_FALSE(call(func_FB88));
        EXPECT_EQ(ext(slot, ANIM_START), c.want_start);
        EXPECT_EQ(ext(slot, ANIM_INDEX), c.want_index);
        EXPECT_EQ(ext(slot, FRAME_DELAY), c.want_delay);
        EXPECT_EQ(ext(slot, SIGN), c.sign);
        EXPECT_EQ(ext(slot, SPEED), c.speed);
        expect_balanced();
    }
}

TEST_F(JumpSlotRoutines, AnimationByKind) {
    for (uint8_t start : {0x00, 0x53}) {
        const uint8_t slot = 0x50;
        cpu.ram[game::ObjectSlot] = slot;
        rec(slot, FLAGS) = 0x01;
        ext(slot, KIND) = 0x01;  // $965B[3]
        ext(slot, ANIM_START) = start;
        ext(slot, ANIM_INDEX) = 0x07;
        ext(slot, FRAME_DELAY) = 0x09;
        ASSERT_FALSE(call(func_FBCA));
        EXPECT_EQ(ext(slot, ANIM_START), 0x53);
        EXPECT_EQ(ext(slot, ANIM_INDEX), start ? 0x07 : 0x53);
        EXPECT_EQ(ext(slot, FRAME_DELAY), start ? 0x09 : 0x00);
        expect_balanced();
    }
}

class Spawn : public JumpSlotRoutines {
protected:
    static constexpr uint8_t PARENT = 0x10;
    void parent(uint8_t facing, uint8_t control) {
        cpu.ram[game::ObjectSlot] = PARENT;
        cpu.x = PARENT;
        rec(PARENT, FLAGS) = static_cast<uint8_t>(0x10 | facing);
        rec(PARENT, ROW) = 0x80;
        rec(PARENT, COLUMN) = 0x40;
        ext(PARENT, STATUS) = 0x03;
        ext(PARENT, SPEED) = 0x00;
        ext(PARENT, ANIM_INDEX) = 0x2A;
        ext(PARENT, FRAME_DELAY) = 0x05;
        cpu.ram[0x83] = 0x66;
        cpu.ram[0x84] = 0x77;
        cpu.ram[0x85] = 0x01;  // child type 1
        cpu.ram[0x87] = control;
        for (int y = 0x60; y < 0xC0; y += 0x10) ext(static_cast<uint8_t>(y), STATUS) = 0x02;
        ext(0x90, STATUS) = 0x00;
        rec(0x90, HIT_BITS) = 0x33;
        rec(0x90, SPEED_ROW) = 0x33;
    }
};

TEST_F(Spawn, EarlyReturnsAndNoFreeSlot) {
    const struct {
        const char* what;
        uint8_t flags_and, control, speed, free_slot;
    } cases[] = {
        {"flags bit 4 clear", 0xEF, 0x01, 0x00, 1},
        {"mask shares no status bit", 0xFF, 0x04, 0x00, 1},
        {"bit 7 with +D not 0", 0xFF, 0x81, 0x01, 1},
        {"no free slot", 0xFF, 0x01, 0x00, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent(0, c.control);
        rec(PARENT, FLAGS) &= c.flags_and;
        ext(PARENT, SPEED) = c.speed;
        if (!c.free_slot) ext(0x90, STATUS) = 0x02;
        uint8_t ram_before[0x800], cart_before[0x2000];
        std::memcpy(ram_before, cpu.ram, sizeof ram_before);
        std::memcpy(cart_before, cart_ram.data, sizeof cart_before);
        ASSERT_FALSE(call(func_F870));
        EXPECT_EQ(std::memcmp(ram_before + 0x200, cpu.ram + 0x200, 0x600), 0);
        EXPECT_EQ(std::memcmp(cart_before, cart_ram.data, sizeof cart_before), 0);
        expect_balanced();
    }
}

TEST_F(Spawn, ChildFromTheTablesByFacing) {
    const struct {
        uint8_t facing, control;
        uint8_t anim, speed_column, row, column, parent_index;
    } cases[] = {
        {0, 0x01, 0x62, 0x02, 0x80 - 4, 0x40 + 0x10, 0x2A},  // bit 6 clear: the parent's animation stays
        {1, 0x41, 0x63, 0xFE, 0x80 - 4, 0x40 - 0x10, 0x77},  // bit 6: the parent's from $0084
        {0, 0xC1, 0x62, 0x02, 0x80 - 4, 0x40 + 0x10, 0x66},  // bit 7 with +D = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.facing) << " " << int(c.control));
        parent(c.facing, c.control);
        ASSERT_FALSE(call(func_F870));
        EXPECT_EQ(ext(0x90, STATUS), 0x01);
        EXPECT_EQ(rec(0x90, HIT_BITS), 0x00);
        EXPECT_EQ(ext(0x90, ANIM_START), c.anim);
        EXPECT_EQ(ext(0x90, ANIM_INDEX), c.anim);
        EXPECT_EQ(ext(0x90, FRAME_DELAY), 0x00);
        EXPECT_EQ(rec(0x90, SPEED_COLUMN), c.speed_column);
        EXPECT_EQ(rec(0x90, SPEED_ROW), 0x00);
        EXPECT_EQ(rec(0x90, ROW), c.row);
        EXPECT_EQ(rec(0x90, COLUMN), c.column);
        EXPECT_EQ(ext(PARENT, ANIM_INDEX), c.parent_index);
        EXPECT_EQ(ext(PARENT, FRAME_DELAY), c.parent_index == 0x2A ? 0x05 : 0x00);
        EXPECT_EQ(cpu.x, PARENT);
        EXPECT_EQ(ext(0x90, 1), 0x02);  // half sizes
        EXPECT_EQ(ext(0x90, 2), 0x02);
        EXPECT_EQ(rec(0x90, FLAGS) & 0x02, 0x02);
        expect_balanced();
    }
}

// A callee that pulls a return address before its return: one record at its
// JSR, and the routine leaves at once (the parent's animation is not
// restarted).
TEST_F(Spawn, CalleeChangingTheStackEndsTheSpawn) {
    parent(1, 0x41);
    pull_on_name_table_write = 2;
    bus_observer = pull_stack;
    EXPECT_FALSE(call(func_F870));  // back at the caller's caller, S as the test left it
    EXPECT_EQ(bail_lines(0xF8D3), 1);
    EXPECT_EQ(ext(PARENT, ANIM_INDEX), 0x2A);
    expect_balanced();
}

}  // namespace
