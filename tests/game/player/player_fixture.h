// Shared pieces of the player tests: a machine with the player's ROM tables
// in the fixed bank and a frame record for the object drawing, whose OAM
// entries show each drawing and its attribute byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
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
constexpr uint8_t TURN[3] = {0x0C, 0x0D, 0x0E};                    // $D096
constexpr uint8_t TURN_UP[3] = {0x35, 0x36, 0x37};                 // $D099
// The firing tables: the update reaches the shots through B.
constexpr uint8_t AIM_STATUS[3] = {0x01, 0x01, 0x03};              // $D1EB
constexpr uint8_t FORWARD_COLUMN[4] = {0x0C, 0xF4, 0x08, 0xF8};    // $D26F
constexpr uint8_t FORWARD_SPEED[2] = {0x04, 0xFC};                 // $D273
constexpr uint8_t UP_POSE[4] = {0x20, 0x21, 0x22, 0x23};           // $D2E3 ground, $D2E5 air
constexpr uint8_t UP_COLUMN[2] = {0x03, 0xFD};                     // $D2E7
constexpr uint8_t UP_ROW[2] = {0xF0, 0xEE};                        // $D2E9
constexpr uint8_t MISSILE_ANIM[2] = {0x8D, 0x8B};                  // $D33E

// The object drawing's frame and placement pointers (area bank) and the
// one frame record of the image.
constexpr uint16_t ANIMATION_SEQUENCES = 0x8572;
constexpr uint16_t FRAME_POINTERS = 0x860B;
constexpr uint16_t PLACEMENT_POINTERS = 0x86DF;
constexpr uint16_t FRAME_RECORD = 0x8800;
constexpr uint16_t PLACEMENT_RECORD = 0x8810;
constexpr uint8_t FRAME_HALF_HEIGHT = 0x10;
constexpr uint8_t FRAME_HALF_WIDTH = 0x08;

inline bool call(RoutineFn routine) { return jsr(CALL_SITE, routine); }

inline uint8_t& mem(uint16_t addr) { return addr >= 0x6000 ? cart_ram.data[addr - 0x6000] : cpu.ram[addr & 0x7FF]; }

// Every byte a call changed, less the scratch bytes $00-$11: the work bytes
// of the drawing and the tile probes, whose results show in the OAM entries
// and the record.
inline std::map<uint16_t, uint8_t> changed_bytes(const testsupport::RamSnapshot& before) {
    std::map<uint16_t, uint8_t> changed = before.changes();
    changed.erase(changed.begin(), changed.lower_bound(0x12));
    return changed;
}

// The same as "AAAA:VV" words in address order. A case compares the whole
// text, so a write to another byte or of another value shows.
inline std::string changes(const testsupport::RamSnapshot& before) {
    std::string text;
    for (const auto& [addr, value] : changed_bytes(before)) {
        char word[16];
        std::snprintf(word, sizeof word, "%s%04X:%02X", text.empty() ? "" : " ", addr, value);
        text += word;
    }
    return text;
}

// The drawing's OAM entries start here in each test frame.
constexpr uint8_t OAM_START = 0x20;

// OAM entries the frame's drawing left (each drawing on screen leaves one).
inline int sprites_drawn() { return (mem(game::OamIndex) - OAM_START) / 4; }
// The attribute byte of the first entry drawn.
inline uint8_t first_sprite_attributes() { return mem(static_cast<uint16_t>(game::OamBuffer + OAM_START + 2)); }

inline testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    const int f = b.fixed_bank();
    b.put(f, player::DirectionStatus, {DIRECTION_STATUS[0], DIRECTION_STATUS[1], DIRECTION_STATUS[2], DIRECTION_STATUS[3]});
    b.put(f, player::RunAnimation, {RUN_ANIMATION[0], RUN_ANIMATION[1], DRIVE[0], DRIVE[1]});
    b.put(f, player::UpFiringIndex, {UP_FIRING[0], UP_FIRING[1], UP_FIRING[2], UP_FIRING[3]});
    b.put(f, player::TurnAnimation, {TURN[0], TURN[1], TURN[2], TURN_UP[0], TURN_UP[1], TURN_UP[2]});
    b.put(f, 0xD1EB, {AIM_STATUS[0], AIM_STATUS[1], AIM_STATUS[2]});
    b.put(f, 0xD26F, {FORWARD_COLUMN[0], FORWARD_COLUMN[1], FORWARD_COLUMN[2], FORWARD_COLUMN[3],
                      FORWARD_SPEED[0], FORWARD_SPEED[1]});
    b.put(f, 0xD2E3, {UP_POSE[0], UP_POSE[1], UP_POSE[2], UP_POSE[3], UP_COLUMN[0], UP_COLUMN[1], UP_ROW[0], UP_ROW[1]});
    b.put(f, 0xD33E, {MISSILE_ANIM[0], MISSILE_ANIM[1]});
    // The object drawing's tables in the area bank: every frame one tile
    // ($01, palette 0, no flips, placement 0) at offset 0, 0, so that a
    // drawing on screen leaves one OAM entry; its half-height and width are
    // FRAME_HALF_HEIGHT and FRAME_HALF_WIDTH.
    for (int n = 0; n < 0x68; ++n)
        b.put(1, static_cast<uint16_t>(FRAME_POINTERS + 2 * n), {FRAME_RECORD & 0xFF, FRAME_RECORD >> 8});
    // The animation sequences up to the frame pointers: a frame number that
    // differs by index, so the record's frame byte shows the entry a step took.
    for (int n = 0; n < FRAME_POINTERS - ANIMATION_SEQUENCES; ++n)
        b.put(1, static_cast<uint16_t>(ANIMATION_SEQUENCES + n), {static_cast<uint8_t>((3 * n + 1) & 0x3F)});
    for (int n = 0; n < 16; ++n)
        b.put(1, static_cast<uint16_t>(PLACEMENT_POINTERS + 2 * n), {PLACEMENT_RECORD & 0xFF, PLACEMENT_RECORD >> 8});
    b.put(1, FRAME_RECORD, {0x00, FRAME_HALF_HEIGHT, FRAME_HALF_WIDTH, 0x01, 0xFF});
    b.put(1, PLACEMENT_RECORD, {0x00, 0x00});
    return b;
}

// Registers a call finds when its test does not set them: none is 0 or an
// index a routine uses (0, a facing, a slot $D0-$F0), so a read through the
// wrong register or an index that should not be there reads another byte.
constexpr uint8_t ENTRY_A = 0xC6;
constexpr uint8_t ENTRY_X = 0x27;
constexpr uint8_t ENTRY_Y = 0x5B;

inline void entry_registers() {
    cpu.a = ENTRY_A;
    cpu.x = ENTRY_X;
    cpu.y = ENTRY_Y;
}

// The machine: bank 1 mapped, S = $FD, the drawing's OAM entries from
// OAM_START, the countdown off, full energy, the entry registers.
inline void load_machine() {
    testsupport::load_image(image());
    mapper_set_current_bank(1);
    cpu.s = 0xFD;
    entry_registers();
    mem(game::OamIndex) = OAM_START;
    mem(0x030D) = 0x80;  // the player mid-screen, where its drawing shows
    mem(0x030E) = 0x80;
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
        testsupport::reset_runtime();
    }
};

}  // namespace playertest
