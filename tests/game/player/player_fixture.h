// Shared pieces of the player tests: a machine with the player's ROM tables
// in the fixed bank, the stand-ins of the routines other parts build
// (animation step, drawing, movement, shots, other statuses) recording
// each call with A, PlayerUpdateFlag, ObjectSlot and SpriteAttributes, and
// per-test effects for them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/standins.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace playertest {

constexpr uint16_t CALL_SITE = 0xF000;

// ROM tables of the image.
constexpr uint8_t DIRECTION_STATUS[4] = {0x01, 0x01, 0x03, 0x04};  // $CC87
constexpr uint8_t RUN_ANIMATION[2] = {0x00, 0x29};                 // $CCBE
constexpr uint8_t DRIVE[2] = {0x30, 0xD0};                         // $CCC0
constexpr uint8_t UP_FIRING[4] = {0x2A, 0x2B, 0x2C, 0x2D};         // $CDF6

inline bool call(RoutineFn routine) { return jsr(CALL_SITE, routine); }

inline uint8_t& mem(uint16_t addr) { return addr >= 0x6000 ? cart_ram.data[addr - 0x6000] : cpu.ram[addr & 0x7FF]; }

struct Call {
    std::string name;
    uint8_t a, update_flag, slot, attributes;
};
inline std::vector<Call> calls;
inline std::map<std::string, std::function<void()>> effects;

inline void record(const char* name) {
    calls.push_back({name, cpu.a, mem(game::PlayerUpdateFlag), mem(game::ObjectSlot), mem(game::SpriteAttributes)});
    const auto e = effects.find(name);
    if (e != effects.end() && e->second) e->second();
}

inline std::vector<std::string> call_names() {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.name);
    return out;
}

inline int count(const std::string& name) {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
}

inline testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    const int f = b.fixed_bank();
    b.put(f, player::DirectionStatus, {DIRECTION_STATUS[0], DIRECTION_STATUS[1], DIRECTION_STATUS[2], DIRECTION_STATUS[3]});
    b.put(f, player::RunAnimation, {RUN_ANIMATION[0], RUN_ANIMATION[1], DRIVE[0], DRIVE[1]});
    b.put(f, player::UpFiringIndex, {UP_FIRING[0], UP_FIRING[1], UP_FIRING[2], UP_FIRING[3]});
    b.put(f, player::TurnAnimation, {0x0C, 0x0C, 0x0C, 0x35, 0x35, 0x35});
    return b;
}

// The machine: bank 1 mapped, S = $FD, the drawing routine clearing
// SpriteAttributes as the real one does, the countdown off, full energy.
inline void load_machine() {
    testsupport::load_image(image());
    mapper_set_current_bank(1);
    cpu.s = 0xFD;
    calls.clear();
    effects.clear();
    effects["func_DE4A"] = [] { mem(game::SpriteAttributes) = 0; };
    standin_calls().clear();
    standin_action = record;
    mem(game::CountdownTimer + 1) = 0xFF;
    mem(game::PlayerEnergy + 1) = 0x30;
    mem(game::PlayerEnergy) = 0x00;
    mem(game::ItemBits) = 0x00;
    mem(game::EnergyTanks) = 3;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { load_machine(); }
    void TearDown() override {
        standin_action = nullptr;
        testsupport::reset_runtime();
    }
};

}  // namespace playertest
