// Multi-entry bodies of the play-state frame driver and the palette string
// choice. Their entry functions are declared in game/states/routines.h.
#pragma once

// The frame driver: 0 $CB29, 1 $CB6D, 2 $CB6A.
void func_CB29(int entry);
// The palette string choice: 0 $CB73 (also the per-bank copies), 1 $CB74,
// 2 $CB84, 3 $CB87.
void func_CB73(int entry);
