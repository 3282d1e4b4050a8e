// Shared pieces of the bank-3 object tests: an image with bank 3's tables,
// bank 3 mapped, the drawer stand-in recording each drawing (and appending
// sprites), the slot set-up followed by the name stack recording its slot,
// and the bail records of one run.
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
// Sprites the drawer appends per drawing (4 bytes each at OamIndex).
inline int sprites_per_drawing = 0;
// Slots the slot set-up ($802A) was called for.
inline std::vector<uint8_t> setups;

inline void bank3_effects(const char* name) {
    note_call(name);
    const std::string n = name;
    if (n == "func_DD8B") {
        drawings.push_back({mem(0x6BD7), cpu.ram[0x04E0], cpu.ram[0x04E1], mem(0x6BDB), cpu.ram[game::ObjectSlot]});
        drawing_attributes.push_back(cpu.ram[game::SpriteAttributes]);
        for (int k = 0; k < sprites_per_drawing; ++k) {
            const uint8_t at = cpu.ram[game::OamIndex];
            cpu.ram[0x200 + at + 1] = 0x11;
            cpu.ram[game::OamIndex] = static_cast<uint8_t>(at + 4);
        }
    } else if (n == "func_EB6E") {
        setups.push_back(cpu.x);
    }
}

// Bank 3's tables used by the tests: tile blocks of one tile ($C0 + kind)
// for block kinds 0-$2F behind $97AF.
inline testsupport::InesBuilder bank3_image() {
    testsupport::InesBuilder img = image();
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
    sprites_per_drawing = 0;
    cpu.ram[game::Countdown + 1] = 0xFF;
    cpu.ram[game::SpawnPoints] = 0xFF;
    cpu.ram[game::SpawnPoints + 3] = 0xFF;
    cpu.ram[game::PlayerObject] = 0x01;
    mem(game::ItemBits) = 0;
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
