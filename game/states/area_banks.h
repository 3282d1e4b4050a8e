// Multi-entry bodies of the area selection and the record slots. Their entry
// functions (func_CA18(), func_CA49(), ...) are declared in
// game/states/routines.h.
#pragma once

// Area selection: 0 $CA18, 1 $CA20.
void func_CA18(int entry);
// The record swap: 0 $CA35 (the whole swap, A = the area to load; no routine
// of the game starts it, so it has no entry function), 1 $CA49, 2 $CA4C,
// 3 $CA59, 4 $CA66, 5 $CA69, 6 $CA6E, 7 $CA70, 8 $CA88, 9 $CA90.
void func_CA35(int entry);
// Clear the current slot: 0 $CAA1, 1 $CAAB, 2 $CAB1, 3 $CAC5.
void func_CAA1(int entry);
// Record pointers of an area: 0 $CAC6, 1 $CAC7, 2 $CACA, 3 $CACB, 4 $CACF,
// 5 $CAE0, 6 $CAE2, 7 $CAE3.
void func_CAC6(int entry);
// Play-time rank: 0 $CAF5, 1 $CAF7, 2 $CAFA, 3 $CAFC, 4 $CB17.
void func_CAF5(int entry);
