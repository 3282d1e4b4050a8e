// The boot image: a small, plain cartridge on which the whole translated game
// runs from power-on through the title program into play. Its tables are
// synthetic test data in the formats the game reads; see boot_image.cpp for
// each table and where it lies.
#pragma once

#include <cstdint>

#include "tests/support/support.h"

namespace testsupport {

// Mapper 1, 8 PRG banks, one CHR ROM bank with a visible test pattern.
InesBuilder boot_image();

// Where the fixture puts things that tests look for.
namespace boot {
constexpr int AREA_BANK = 1;            // the one area's bank
constexpr uint8_t START_ROW = 0;        // world-map cell the area starts in
constexpr uint8_t START_COLUMN = 0;
constexpr uint8_t PLAYER_START_ROW = 0x60;  // above the floor, whose top is pixel row $80
// Frames of the input plan: Start at the attract screen, Start again on the
// start menu's first choice (new game); play begins a little later.
constexpr int FIRST_START_FRAME = 30;
constexpr int SECOND_START_FRAME = 50;
constexpr int PLAY_BY_FRAME = 600;  // the start sequence is over by then
}  // namespace boot

}  // namespace testsupport
