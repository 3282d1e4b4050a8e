// Shared pieces of the collision tests: a machine with an area bank mapped
// (damage pair, kind properties, tile-block pointers), the player's state
// that the player's protection test and damage step read, their calls seen
// through their reads of ItemBits, and calls made as a JSR from a test site
// with S, the name stack and the cycles checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/collision/routines.h"
#include "game/ram.h"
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

constexpr uint16_t PLAYER_ANIM_START = 0x0305;
constexpr uint16_t PLAYER_ANIM_INDEX = 0x0306;
constexpr uint16_t ENERGY = 0x3000;  // energy before a test, BCD

// The player's routines that read ItemBits (the protection test and the
// damage step once it applies damage), in order, and the names on the stack
// at the damage step's read.
struct Player {
    std::vector<std::string> calls;
    std::string damage_step_names;
};
inline Player player;

inline void observe_player(char kind, uint16_t addr, uint8_t) {
    if (kind != 'R' || addr != game::ItemBits) return;
    player.calls.push_back(name_stack.current);
    if (player.calls.back() != "func_CE92") return;
    player.damage_step_names.clear();
    for (int k = 0; k < name_stack.depth; ++k)
        player.damage_step_names += (k ? ">" : "") + std::string(name_stack.names[k]);
}

// The player running (status 1) in animation $0E past its start: the
// protection test protects it exactly with ItemBits bit 3. The damage step
// applies damage (no countdown, event stage 0) to energy 30.00.
inline void player_protected(bool on) {
    bus_write(game::PlayerObject, 1);
    bus_write(game::ItemBits, on ? 0x08 : 0x00);
    bus_write(PLAYER_ANIM_START, 0x0E);
    bus_write(PLAYER_ANIM_INDEX, 0x0F);
}

inline int energy() { return bus_read(game::PlayerEnergy + 1) << 8 | bus_read(game::PlayerEnergy); }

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
// free, the player hurt by contacts, the player's reads of ItemBits watched.
inline void fresh(const testsupport::InesBuilder& image = area_image()) {
    testsupport::load_image(image);
    mapper_set_current_bank(AREA_BANK);
    std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
    cpu.s = 0xFD;
    // A, X and Y as no routine uses them, so that one a routine should have
    // set (or read) shows.
    cpu.a = 0xA7;
    cpu.x = 0x6D;
    cpu.y = 0x3B;
    player = Player{};
    player_protected(false);
    bus_write(game::CountdownTimer + 1, 0xFF);
    bus_write(game::AreaEventStage, 0);
    bus_write(game::PlayerEnergy + 1, ENERGY >> 8);
    bus_write(game::PlayerEnergy, ENERGY & 0xFF);
    bus_observer = observe_player;
}

inline void done() {
    bus_observer = nullptr;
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

// run() of a routine that writes exactly these bytes (those equal to the
// old value may be written or not), HitFlags ($010F) in the stack page among
// them.
inline uint32_t run_writing(RoutineFn routine, const std::map<uint16_t, uint8_t>& writes) {
    const testsupport::RamSnapshot before;
    const uint32_t cycles = run(routine);
    EXPECT_EQ(before.changes(), before.differing(writes));
    return cycles;
}

inline uint8_t ram(uint16_t addr) { return bus_read(addr); }
inline void poke(uint16_t addr, uint8_t v) { bus_write(addr, v); }

}  // namespace collisiontest
