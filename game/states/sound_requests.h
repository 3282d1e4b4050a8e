// Multi-entry bodies of the sound-request setters. Their entry functions are
// declared in game/states/routines.h.
#pragma once

// 0 $CB8E, 1 $CBBA, 2 $CBD0, 3 $CBE2, 4 $CC09.
void func_CB8E(int entry);
// The setters that the area banks call, each with copies in banks 1-5:
// entry 0 only.
void func_CBDA(int entry);
void func_CC03(int entry);
void func_CC07(int entry);
