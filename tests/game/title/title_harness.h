// A machine for the title program: a synthetic image whose bank 0 holds the
// tables the title routines read (bit masks 1 << b, 60 distinct keys, a
// special password, the grid and cursor tables, marker string lists, the
// world-map image, the attract and closing tables with marker string lists),
// the real game core with its NMI routine, test rows for the routines of
// other subsystems reached through the dispatcher, and
// main-loop passes driven one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace titlehelp {

constexpr uint16_t TEST_CALL_SITE = 0xF000;
constexpr int AREA_BANK_TABLE_SIZE = 5;
constexpr uint8_t AREA_BANKS[AREA_BANK_TABLE_SIZE] = {0x02, 0x03, 0x04, 0x05, 0x06};
constexpr uint8_t RESUME_ROW[2] = {0x60, 0x70};
constexpr uint8_t RESUME_COLUMN[2] = {0x30, 0x40};

// Key i of the table: first byte $10 + i; second byte $20 (tank kind) for
// keys 0-9, $24 (container kind) for 10-19, $40 + (i AND 3) otherwise.
uint8_t key_first(int i);
uint8_t key_second(int i);
// Character n of the special password.
uint8_t special_char(int n);
// Grid character at row r, column c: 13 r + c.
inline uint8_t grid_char(int r, int c) { return static_cast<uint8_t>(13 * r + c); }
// Byte of the world-map image at $A53E + i.
uint8_t world_map_byte(int i);

// String request $13 (bank 0) marks cell $2046 with $E7.
// Title sprites: scripts of records 0 and 1.
constexpr uint16_t SCRIPT0 = 0x8900;  // (3, $21), ($81, $F0), ($82, $19), end
constexpr uint16_t SCRIPT1 = 0x8910;  // end at once
// The closing figure of rank r (0-5) at $9D70 + 54 r: 18 entries, row
// $40 + 8 r + e, tile $05 + e ($85 mirrored for e = 1), column $90 + e.
constexpr uint16_t FIGURE = 0x9D70;
inline uint8_t figure_row(int rank, int e) { return static_cast<uint8_t>(0x40 + 8 * rank + e); }
// The extra sprites' list k (0-3): byte i is $80 + $10 k + i.
inline uint8_t extra_sprite_byte(int k, int i) { return static_cast<uint8_t>(0x80 + 0x10 * k + i); }
// The phase-2 template of record r (0-3) at $88BE + 16 r.
std::vector<uint8_t> flight_record(int r);
// Cells of name table 0 that the closing sequence's marker lists write:
// closing string n writes n, block A/B list n writes n, row list n writes n + 1.
uint16_t closing_string_cell(int n);
uint16_t block_cell(int block, int n);
uint16_t row_cell(int n);

testsupport::InesBuilder title_image();

// Loads the image and the rows; bank 0 mapped, title mode on, NMI on,
// headless frame callback, S = $FF.
void start_machine();

// The routine that jumped to $988A, one name per call ("func_C1A3" or
// "func_C1BC"); the real func_988A_b0 runs after the record.
std::vector<std::string>& sprite_step_callers();

// A JSR at the test call site; true when the callee left S changed.
inline bool call(RoutineFn routine) { return jsr(TEST_CALL_SITE, routine); }

// One main-loop pass (bank service, timers, state dispatch, frame count,
// the wait for the next NMI); `before` runs just before the dispatch, and
// may set the pad bytes the handlers read; `after` runs after the dispatch,
// before the NMI. False when a JSR check failed or
// no NMI came.
bool run_pass(const std::function<void()>& before = {}, const std::function<void()>& after = {});

inline uint8_t& ram(uint16_t addr) { return cpu.ram[addr]; }
uint8_t& cart(uint16_t addr);
// A byte of video memory ($2000-$2FFF name tables) as the picture processor holds it.
uint8_t vram(uint16_t addr);

}  // namespace titlehelp
