// Shared pieces of the bank-3 object tests: an image with bank 3's tables,
// bank 3 mapped, the drawer and the slot set-up followed by the name stack
// (recording each drawing and each set-up's slot), enemy frames for the
// drawer, and the bail records of one run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/area_objects/bank3.h"
#include "game/ram.h"
#include "runtime/names.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace bank3test {

using namespace areatest;

struct Drawing {
    uint8_t frame, row, column, name_table, slot;
    bool operator==(const Drawing&) const = default;
};
inline std::vector<Drawing> drawings;
// SpriteAttributes each drawing starts with (the drawer clears it after).
inline std::vector<uint8_t> drawing_attributes;
// Slots the slot set-up ($802A) was called for.
inline std::vector<uint8_t> setups;

inline void bank3_effects(const char* name) {
    note_call(name);
    const std::string n = name;
    if (n == "func_DD8B") {
        drawings.push_back({mem(0x6BD7), cpu.ram[0x04E0], cpu.ram[0x04E1], mem(0x6BDB), cpu.ram[game::ObjectSlot]});
        drawing_attributes.push_back(cpu.ram[game::SpriteAttributes]);
    } else if (n == "func_EB6E") {
        setups.push_back(cpu.x);
    }
}

// Enemy frame tables for sprite_frames(): every frame $00-$7F is three
// tiles $11 (from $B800) or none (from $B700), one placement list at $BA10.
constexpr uint16_t THREE_TILE_FRAMES = 0xB800, EMPTY_FRAMES = 0xB700, PLACEMENTS = 0xBA00;

// Bank 3's tables used by the tests: tile blocks of one tile ($C0 + kind)
// for block kinds 0-$2F behind $97AF, and the enemy frame tables.
inline testsupport::InesBuilder bank3_image() {
    testsupport::InesBuilder img = image();
    for (int frame = 0; frame < 0x80; ++frame) {
        img.put(3, static_cast<uint16_t>(THREE_TILE_FRAMES + 2 * frame), {0x00, 0xB9});
        img.put(3, static_cast<uint16_t>(EMPTY_FRAMES + 2 * frame), {0x10, 0xB9});
    }
    img.put(3, 0xB900, {0x00, 0x08, 0x08, 0x11, 0x11, 0x11, 0xFF});  // header, half sizes, tiles, end
    img.put(3, 0xB910, {0x00, 0x08, 0x08, 0xFF});
    img.put(3, PLACEMENTS, {0x10, 0xBA});
    img.put(3, 0xBA10, {0, 0, 0, 8, 0, 16});
    for (int kind = 0; kind < 0x30; ++kind) {
        const uint16_t block = static_cast<uint16_t>(0xB000 + 2 * kind);
        img.put(3, static_cast<uint16_t>(0x97AF + 2 * kind),
                {static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8)});
        img.put(3, block, {0x11, static_cast<uint8_t>(0xC0 + kind)});
    }
    return img;
}

// Bank 3 mapped, countdown and spawn points off, the player standing.
inline void start3(const testsupport::InesBuilder& img) {
    start(img, 3);
    follow_action = bank3_effects;
    followed = {"func_EB6E", "func_DD8B"};
    drawings.clear();
    drawing_attributes.clear();
    setups.clear();
    cpu.ram[game::Countdown + 1] = 0xFF;
    cpu.ram[game::SpawnPoints] = 0xFF;
    cpu.ram[game::SpawnPoints + 3] = 0xFF;
    cpu.ram[game::PlayerObject] = 0x01;
    mem(game::ItemBits) = 0;
    // Registers a routine does not set hold values no routine here takes as
    // its index, so that a read through the wrong register or mode shows.
    cpu.a = 0xA5, cpu.x = 0x0B, cpu.y = 0x0D;
}

// The drawer's enemy frames: each drawing on the shown name table `nt`
// appends `tiles` (3 or 0) sprites of tile $11 at OamIndex.
inline void sprite_frames(int tiles, uint8_t nt) {
    const uint16_t frames = tiles ? THREE_TILE_FRAMES : EMPTY_FRAMES;
    cpu.ram[0x41] = static_cast<uint8_t>(frames);
    cpu.ram[0x42] = static_cast<uint8_t>(frames >> 8);
    cpu.ram[0x45] = static_cast<uint8_t>(PLACEMENTS);
    cpu.ram[0x46] = static_cast<uint8_t>(PLACEMENTS >> 8);
    cpu.ram[game::PpuCtrlShadow] = static_cast<uint8_t>((cpu.ram[game::PpuCtrlShadow] & 0xFE) | nt);
    cpu.ram[game::ScrollY] = cpu.ram[game::ScrollX] = 0;
}

// Bail records of the run so far at one call site.
inline int bail_records_at(const testsupport::TempDir& dir, uint16_t site) {
    bail_log_flush();
    const std::string log = testsupport::read_file(dir.file("bail_trace.log"));
    char key[16];
    std::snprintf(key, sizeof key, ",$%04X,", site);
    int n = 0;
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++n;
    return n;
}

}  // namespace bank3test
