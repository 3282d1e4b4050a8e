// The enemy death step: its outcomes by area, kind, chance and the drop
// limits, the retries of the special area with their cap, the guardian's
// reward, and the missile add.
#include <cstdio>
#include <map>
#include <string>

#include "tests/game/objects/objects_fixture.h"

namespace {

using namespace objtest;

constexpr uint8_t SLOT = 0x40;
// These addresses add SLOT and the field's place to a table base, so they point into one enemy's
// records; FLAGS_C, for example, is $040C + $40 = $044C.
constexpr uint16_t STATUS = game::EnemyExtTable + SLOT;
constexpr uint16_t FRAME = game::EnemyExtTable + 3 + SLOT;
constexpr uint16_t KIND = game::EnemyExtTable + 0x0E + SLOT;
constexpr uint16_t FLAGS_C = 0x040C + SLOT;
constexpr uint16_t COUNTDOWN = 0x040D + SLOT;
// In table order: the cases with seeds $10, $11 and $12 expect entries 0, 1 and 2, that is frames
// $80, $81 and $89.
constexpr uint8_t DROP_FRAMES[8] = {0x80, 0x81, 0x89, 0x82, 0x83, 0x84, 0x85, 0x86};

// Puts the drop frames where the step reads them in the fixed bank. The property and motion bytes
// go to kind 1 alone, so a case that depends on either must use kind 1.
testsupport::InesBuilder image(uint8_t property, uint8_t motion) {
    testsupport::InesBuilder b;
    b.put(b.fixed_bank(), 0xDE35, {DROP_FRAMES[0], DROP_FRAMES[1], DROP_FRAMES[2], DROP_FRAMES[3],
                                   DROP_FRAMES[4], DROP_FRAMES[5], DROP_FRAMES[6], DROP_FRAMES[7]});
    b.put(AREA_BANK, 0x968B + 1, {property});  // kind 1
    b.put(AREA_BANK, 0x977B + 1, {motion});
    return b;
}

// Left at its defaults this start yields a missile drop: seed $10 passes the chance, which $0F
// does not, and the count of 0 is below its limit of 5.
struct Start {
    uint8_t area = 0, kind = 1, flags_c = 0, seed = 0x10;
    uint8_t missile_limit = 5, energy_limit = 5, missile_count = 0, energy_count = 0;
    uint8_t capacity = 10, property = 0, motion = 0;
};

testsupport::RamSnapshot before;  // taken by run() before the step

// Boots afresh for each start, so no emulated memory carries over between cases. The closing
// checks want the stack pointer back at $FD and no entry left on name_stack.
void run(const Start& s) {
    boot(image(s.property, s.motion));
    mem(game::AreaNumber) = s.area;
    mem(game::ObjectSlot) = SLOT;
    mem(STATUS) = 3;
    // A value outside DROP_FRAMES: a case that still expects $F0 afterwards shows that no drop
    // frame was written.
    mem(FRAME) = 0xF0;
    mem(KIND) = s.kind;
    mem(FLAGS_C) = s.flags_c;
    mem(game::RandomSeed) = s.seed;
    mem(0x93) = s.missile_limit, mem(0x94) = s.energy_limit;
    mem(0x95) = s.missile_count, mem(0x96) = s.energy_count;
    mem(game::MissileCapacity) = s.capacity;
    cpu.x = SLOT;
    before.retake();
    ASSERT_FALSE(call(func_DCFC));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

using Death = ObjectsTest;

TEST_F(Death, Outcomes) {
    // A count is refused when it equals its limit, not when it exceeds it: 3 at limit 3 fails,
    // while 5 at limit 2 still drops and becomes 6. A refused missile drop ends with status 0 but
    // keeps what was already written, frame $80 and countdown $60.
    struct Case {
        const char* what;
        Start start;
        uint8_t status, frame, kind, countdown, missile_count, energy_count;
        int limits = -1;  // both drop limits after (-1: as they were); a retry of the special area sets 1
    } cases[] = {
        {"special area, kind 4: only freed", {.area = 0x13, .kind = 4, .flags_c = 0x40}, 0, 0xF0, 4, 0, 0, 0},
        {"special area, kind 2: only freed", {.area = 0x13, .kind = 2}, 0, 0xF0, 2, 0, 0, 0},
        {"chance below $10: freed after the set-up", {.seed = 0x0F}, 0, 0xF0, 0, 0x60, 0, 0},
        {"missile drop", {.seed = 0x10}, 5, 0x80, 0, 0x60, 1, 0},
        {"large drop", {.seed = 0x10, .motion = 0x10}, 5, 0x80, 0x20, 0x60, 1, 0},
        {"missile drop at its limit", {.seed = 0x10, .missile_limit = 3, .missile_count = 3}, 0, 0x80, 0, 0x60, 3, 0},
        {"missile drop, no capacity", {.seed = 0x10, .capacity = 0}, 0, 0x80, 0, 0x60, 0, 0},
        {"count past its limit still drops", {.seed = 0x10, .missile_limit = 2, .missile_count = 5}, 5, 0x80, 0, 0x60, 6, 0},
        {"energy drop", {.seed = 0x11}, 5, 0x81, 0, 0x60, 0, 1},
        {"energy drop at its limit", {.seed = 0x11, .energy_limit = 0, .energy_count = 0}, 0, 0x81, 0, 0x60, 0, 0},
        {"energy drop at a limit of 3", {.seed = 0x11, .energy_limit = 3, .energy_count = 3}, 0, 0x81, 0, 0x60, 0, 3},
        {"energy count past its limit still drops", {.seed = 0x11, .energy_limit = 2, .energy_count = 5}, 5, 0x81, 0, 0x60, 0, 6},
        {"frame $89 refused without property bit 0", {.seed = 0x12}, 0, 0x89, 0, 0x60, 0, 1},
        {"frame $89 with property bit 0", {.seed = 0x12, .property = 0x01}, 5, 0x89, 0, 0x60, 0, 1},
        {"special area retry accepts the missile drop",
         {.area = 0x13, .kind = 1, .seed = 0x10, .missile_limit = 3, .missile_count = 3}, 5, 0x80, 0, 0x60, 1, 0, 1},
        {"special area, frame $89 tests the next property bit",
         {.area = 0x13, .kind = 1, .seed = 0x12, .property = 0x04}, 5, 0x89, 0, 0x60, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.start);
        // The list also names bytes that may end as they began, such as a count of 0; differing()
        // leaves those out. Comparing with the whole diff makes an unlisted write fail.
        std::map<uint16_t, uint8_t> expected = {{STATUS, c.status},       {FRAME, c.frame},
                                                {KIND, c.kind},           {COUNTDOWN, c.countdown},
                                                {0x95, c.missile_count},  {0x96, c.energy_count}};
        if (c.limits >= 0) expected[0x93] = expected[0x94] = static_cast<uint8_t>(c.limits);
        EXPECT_EQ(before.changes(), before.differing(expected));
        EXPECT_EQ(cpu.x, SLOT);
    }
}

// A choice the special area can never accept is retried 8 times, then the
// slot is freed and the cap reported once.
TEST_F(Death, SpecialAreaRetriesAreCapped) {
    ::testsupport::capture_stderr();
    // Both runs write into one capture, so two capped runs together must leave a single report.
    // The first is refused for want of capacity, the second because frame $89 needs a property bit
    // that is clear.
    run({.area = 0x13, .kind = 1, .seed = 0x10, .capacity = 0});
    run({.area = 0x13, .kind = 1, .seed = 0x12, .property = 0x00});
    const std::string err = ::testsupport::captured_stderr();
    EXPECT_EQ(mem(STATUS), 0);
    EXPECT_EQ(mem(0x93), 1);
    EXPECT_EQ(mem(0x94), 1);
    EXPECT_EQ(mem(0x96), 0);  // cleared by the last refusal
    const std::string report = "drop choice refused";
    const size_t first = err.find(report);
    EXPECT_NE(first, std::string::npos) << err;
    // npos + 1 wraps to 0, so the search for a second report means something only after a first
    // was found.
    if (first != std::string::npos) {
        EXPECT_EQ(err.find(report, first + 1), std::string::npos) << err;
    }
}

TEST_F(Death, GuardianReward) {
    // The low digit of the area is the pause, and half of it picks the byte to set: area $13 gives
    // pause 3 and byte 1. For areas $10 and $11 the half is 0, the capacity byte itself, which is
    // cleared before the 75 is added, so the old $20 is lost.
    struct Case {
        const char* what;
        uint8_t area, count, capacity;
        uint8_t pause, byte_at, missile_count, new_capacity, status;
    } cases[] = {
        {"area $12", 0x12, 0x10, 0x20, 2, 0x01, 0x10 + 75, 0x20 + 75, 0},
        {"area $10: the capacity byte itself", 0x10, 0x10, 0x20, 0, 0x00, 0x10 + 75, 75, 0},
        {"area $11", 0x11, 0xF0, 0x20, 1, 0x00, 0xFF, 75, 0},
        {"area $13: then a drop with fresh limits", 0x13, 0x10, 0x20, 3, 0x01, 0x10 + 75 , 0x20 + 75, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(image(0, 0));
        mem(game::AreaNumber) = c.area;
        mem(game::ObjectSlot) = SLOT;
        mem(STATUS) = 3;
        mem(KIND) = 1;
        mem(FLAGS_C) = 0x40;
        mem(game::RandomSeed) = 0x10;
        mem(0x93) = 5, mem(0x94) = 5, mem(0x95) = 0, mem(0x96) = 0;
        mem(game::MissileCapacity) = c.capacity;
        mem(game::MissileCount) = c.count;
        // A bit already set, to show that the reward adds $40 to this byte and keeps the rest: $01
        // becomes $41.
        mem(0x0684) = 0x01;
        cpu.x = SLOT;
        before.retake();
        ASSERT_FALSE(call(func_DCFC));
        std::map<uint16_t, uint8_t> expected = {{0x0108, c.pause},
                                                {0x0684, 0x41},
                                                {game::MissileCount, c.missile_count},
                                                {game::MissileCapacity, c.new_capacity},
                                                {STATUS, c.status}};
        // With y at 0 the address is the capacity, whose final sum is already in the list, so
        // byte_at is used only for other values.
        const uint8_t y = (c.area & 0x0F) >> 1;
        if (y != 0) expected[static_cast<uint16_t>(0x687A + y)] = c.byte_at;
        if (c.area == 0x13) {
            // The drop after it, with both limits renewed.
            for (auto [a, v] : std::map<uint16_t, uint8_t>{{FRAME, 0x80}, {0x93, 1}, {0x94, 1}, {0x95, 1}})
                expected[a] = v;
        }
        EXPECT_EQ(before.changes(), before.differing(expected));
        EXPECT_EQ(cpu.x, SLOT);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Death, MissileAdd) {
    // The value in A is added to both bytes, each held at $FF on overflow. $4B + $B5 is exactly
    // $100, whose low byte is 0, yet Z is expected clear: A and Z reflect the stored $FF, not the
    // raw sum.
    struct Case {
        uint8_t a, count, capacity;
        uint8_t new_count, new_capacity, c, z;
    } cases[] = {
        {5, 0xFD, 0xFE, 0xFF, 0xFF, 1, 0},
        {5, 0x10, 0x20, 0x15, 0x25, 0, 0},
        {0, 0x10, 0x00, 0x10, 0x00, 0, 1},
        {0, 0x10, 0x04, 0x10, 0x04, 0, 0},
        {0x4B, 0xFF, 0xB5, 0xFF, 0xFF, 1, 0},
    };
    for (const Case& c : cases) {
        // Packs the three inputs into one number, printed in decimal: the first case, $05FDFE,
        // reads 392702.
        SCOPED_TRACE(int(c.a) << 16 | c.count << 8 | c.capacity);
        boot(testsupport::InesBuilder{});
        mem(game::MissileCount) = c.count;
        mem(game::MissileCapacity) = c.capacity;
        cpu.a = c.a, cpu.x = 0x12, cpu.y = 0x34;
        ASSERT_FALSE(call(func_DD97));
        EXPECT_EQ(mem(game::MissileCount), c.new_count);
        EXPECT_EQ(mem(game::MissileCapacity), c.new_capacity);
        EXPECT_EQ(cpu.a, c.new_capacity);
        EXPECT_EQ(cpu.c, c.c);
        EXPECT_EQ(cpu.z, c.z);
        EXPECT_EQ(cpu.x, 0x12);
        EXPECT_EQ(cpu.y, 0x34);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

}  // namespace
