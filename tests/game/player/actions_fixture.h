// Shared pieces of the tests of the player's actions: the player machine
// with the firing, pose and motion-sequence tables in the fixed bank, lone
// returns for the area hooks (the area's own speed unpackers run), and a
// room of passable tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player/actions.h"
#include "runtime/dispatch.h"
#include "tests/game/player/player_fixture.h"

namespace actionstest {

using namespace playertest;

constexpr uint16_t SEQUENCES = 0xC800;  // motion sequences of the test image
// An animation list of three frames in the area bank's list at $8572.
constexpr uint8_t FLIGHT_ANIMATION = 0x40;
constexpr uint8_t FLIGHT_FRAMES[3] = {0x02, 0x03, 0x04};
constexpr uint8_t PASSABLE = 0xFF;
constexpr uint8_t WALL = 0x10;
// The area's music bits ($95CD), which a music request ORs in.
constexpr uint8_t AREA_MUSIC = 0x01;

inline int hook_calls = 0;

inline void area_hook() {
    name_push("test_hook");
    ++hook_calls;
    rts();
    name_pop();
}

inline uint8_t& obj(uint8_t slot, uint8_t field) { return mem(static_cast<uint16_t>(0x0300 + slot + field)); }
inline uint8_t& tile(int name_table, int row, int column) {
    return mem(static_cast<uint16_t>(0x6000 + name_table * 0x400 + (row >> 3) * 32 + (column >> 3)));
}

// sequences: bytes placed at SEQUENCES; MotionSequencePointers all point there.
inline void load_actions(const std::vector<uint8_t>& sequence = {0x03, 0x21, 0xFF}) {
    testsupport::InesBuilder b = image();  // with the drawing's frame record and the firing tables
    const int f = b.fixed_bank();
    b.put(f, 0xD58B, {0x00, 0xC8, 0x00, 0xC8});
    b.put(f, SEQUENCES, sequence);
    b.put(1, ANIMATION_SEQUENCES + FLIGHT_ANIMATION, {FLIGHT_FRAMES[0], FLIGHT_FRAMES[1], FLIGHT_FRAMES[2], 0xFF});
    // The area's room-position list: one end record, so a scroll step that
    // runs the room builder finds nothing to build.
    b.put(1, 0x9598, {0x00, 0xA0});
    b.put(1, 0xA000, {0xFF, 0xFF, 0xFF});
    b.put(1, 0x95CD, {AREA_MUSIC});
    testsupport::load_image(b);
    std::vector<DispatchEntry> rows;
    for (int bank = 1; bank <= 5; ++bank) {
        const auto b8 = static_cast<int8_t>(bank);
        rows.push_back({0x95C0, b8, area_hook, "test_hook"});
        rows.push_back({0x95AB, b8, area_hook, "test_hook"});
        rows.push_back({0x95BD, b8, area_hook, "test_hook"});
    }
    testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
    mapper_set_current_bank(1);
    cpu.s = 0xFD;
    entry_registers();
    mem(game::OamIndex) = OAM_START;
    mem(0x030D) = 0x80;  // the player mid-screen, where its drawing shows
    mem(0x030E) = 0x80;
    hook_calls = 0;
    mem(game::CountdownTimer + 1) = 0xFF;
    mem(game::PlayerEnergy + 1) = 0x30;
    mem(game::ItemBits) = 0x00;
    mem(game::MissileCount) = 0x00;
    for (int a = 0x6000; a < 0x6800; ++a) mem(static_cast<uint16_t>(a)) = PASSABLE;
}

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override { load_actions(); }
    void TearDown() override {
        testsupport::reset_runtime();
    }
};

}  // namespace actionstest
