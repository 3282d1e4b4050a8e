// A machine for running the game-state handlers in-process: a synthetic
// image with the tables they read, test rows for the routines of other
// subsystems that they reach through the dispatcher (title program, area-bank
// hooks, sound driver, simplified mode switches), the NMI on (the frame
// callback runs headless), and main-loop passes driven one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace stateshelp {

// Bank 1 is area 0's bank; area n uses bank n + 1 ($CA30 holds bank + 1).
constexpr int AREA0_BANK = 1;
// A byte 0 in every area bank: an empty picture-processor string list, the
// target of every entry of the predefined-string table at $9560.
constexpr uint16_t EMPTY_LIST = 0x97F0;
// The music bits of every area (at $95CD), which the music request ORs in.
constexpr uint8_t AREA_MUSIC = 0x08;

// Start bytes of every area bank ($95D7-$95DA) and its header $959A-$95A7.
constexpr uint8_t START_COLUMN = 0x0B;
constexpr uint8_t START_ROW = 0x0E;
constexpr uint8_t START_PLAYER_ROW = 0x6C;
constexpr uint8_t START_76 = 0x5A;
uint8_t header_byte(int bank, int i);  // byte $959A + i of an area bank
// Every area bank holds an empty map-position list and a room table for rooms
// 0-7: room n's data is palette 0, n pause markers and the end, so the room
// builder takes n + 6 steps.
constexpr uint16_t ROOM_TABLE = 0x9800;
constexpr uint16_t ROOM_DATA = 0x9C00;
uint16_t room_data(int room);

// The image: $C51F bank table (bank 0 -> title mode switch stub, the others
// -> game mode switch stub), $C19F name-table high bytes, the state-8 step
// table bytes at $CA13/$CA14 (30, 20), $CA30 area-to-bank table, and in
// banks 1-5 the string table, header and start bytes.
testsupport::InesBuilder state_image();

// Loads the image and installs the program's rows plus the test rows; no
// title step.
void load_machine();

// load_machine, then the machine as the reset set-up leaves it: title mode,
// bank 0 mapped, MMC1 control $0E, NMI on ($90), S = $FF, headless frame
// callback. NMIs run the real NMI routine from then on.
void start_machine();

// Calls of the test rows, in order (the title step, the mode-switch stubs and
// the area-bank hooks; the per-frame stubs are not recorded).
std::vector<std::string>& hook_calls();

// What the title program's per-frame step at $8000 of bank 0 does on each
// call (nothing when empty).
extern std::function<void()> title_step;

// Calls a routine as a JSR would; true when the callee left S changed.
bool call(void (*routine)());

// One pass of the main loop: bank request, timers, state dispatch, frame
// count, then the wait for the next NMI. before_dispatch runs between the
// timers and the dispatch. False when a JSR check failed or no NMI came
// within ten frames.
bool run_pass(const std::function<void()>& before_dispatch = {});

// The handler that the dispatch of the coming pass runs, as the state
// dispatch chooses it from RAM: -1 for the title program, else the state
// after the Start switch between 3 and 5.
int coming_handler();

// Passes of the main loop until a SlowTimer set to `ticks` in a pass whose
// timer step left the divider at `divider` is found at 0 by a handler.
int slow_timer_passes(int divider, int ticks);

}  // namespace stateshelp
