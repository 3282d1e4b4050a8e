// Shared pieces of the collision tests: a machine with an area bank mapped
// (damage pair, kind properties, tile-block pointers), the player's routines
// answered by their stand-ins (protection test, untouchable test, damage
// step), and calls made as a JSR from a test site with S, the name stack and
// the cycles checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/collision/routines.h"
#include "game/ram.h"
#include "game/standins.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace collisiontest {

constexpr int AREA_BANK = 2;
constexpr uint16_t TEST_CALL_SITE = 0xD000;
constexpr uint8_t DAMAGE_LOW = 0x25;
constexpr uint8_t DAMAGE_HIGH = 0x01;

// What the stand-ins of the player's routines answer.
struct Player {
    bool hurt = true;             // the protection test: carry set, the contact hurts
    std::vector<std::string> calls;  // stand-in calls in order
};
inline Player player;

inline void player_routines(const char* name) {
    player.calls.push_back(name);
    const std::string n = name;
    if (n == "func_CD9C") {
        cpu.c = player.hurt ? 1 : 0;
        cpu.a = 0x3C;  // it changes A and Y; callers must not rely on them
        cpu.y = 0x5A;
    } else if (n == "func_CE84") {
        cpu.a = cpu.ram[game::PlayerObject];
        cpu.z = cpu.a == 7 || cpu.a == 8 || cpu.a == 0xFF;
        cpu.n = cpu.a >> 7;
    }
}

inline int count_calls(const char* name) {
    int n = 0;
    for (const auto& c : player.calls) n += c == name;
    return n;
}

// The image: the area bank's damage pair and kind properties (kind 5 hurts,
// kind 6 is harmless).
inline testsupport::InesBuilder area_image() {
    testsupport::InesBuilder image;
    image.put(AREA_BANK, game::AreaDamagePair, {DAMAGE_LOW, DAMAGE_HIGH});
    image.put(AREA_BANK, game::KindProperties + 5, {0xEF});
    image.put(AREA_BANK, game::KindProperties + 6, {0x10});
    return image;
}

// A fresh machine: the image loaded, the area bank mapped, every enemy slot
// free, the stand-ins answering for the player.
inline void fresh(const testsupport::InesBuilder& image = area_image()) {
    testsupport::load_image(image);
    mapper_set_current_bank(AREA_BANK);
    std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
    cpu.s = 0xFD;
    player = Player{};
    standin_calls().clear();
    standin_action = player_routines;
}

inline void done() {
    standin_action = nullptr;
    testsupport::reset_runtime();
}

// Calls a routine as a JSR at the test site; expects S and the name stack
// balanced and returns the cycles charged, the JSR's 6 included.
inline uint32_t run(RoutineFn routine) {
    const uint8_t s = cpu.s;
    const uint32_t before = frame_timing.total_cycles;
    EXPECT_FALSE(jsr(TEST_CALL_SITE, routine));
    EXPECT_EQ(cpu.s, s);
    EXPECT_EQ(name_stack.depth, 0);
    return frame_timing.total_cycles - before;
}

inline uint8_t ram(uint16_t addr) { return bus_read(addr); }
inline void poke(uint16_t addr, uint8_t v) { bus_write(addr, v); }

}  // namespace collisiontest
