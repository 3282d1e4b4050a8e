// Multi-entry bodies of the game-state handlers and of the area start and
// play-time routines. Entry 0 is the address that names the body; every
// further entry point is numbered by its own 6502 address (func_C803 runs
// func_C801(0xC803)). The entry functions of the named entries are declared
// in game/states/routines.h.
#pragma once

// States 0 and 1: $C801, with state 1's func_C81D at $C81D.
void func_C801(int entry);
void func_C8D1(int entry);  // state 2
void func_C92B(int entry);  // state 3
void func_C9A6(int entry);  // state 4
void func_C9B1(int entry);  // state 5
void func_C9C4(int entry);  // state 6
void func_C9D7(int entry);  // state 8
void func_C8BB(int entry);  // the area object clear and room-start hook
void func_C97E(int entry);  // the play-time count
