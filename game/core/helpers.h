// Multi-entry bodies of the jump-table routine, the shift runs and the
// arithmetic helpers (their entry functions and per-bank copies are declared
// in routines.h).
#pragma once

void func_C27C(int entry);  // 0 $C27C, 1 $C27D, 2 $C284
void func_C2BE(int entry);  // 0 $C2BE, 1 $C2C1, 2 $C2BF, 3 $C2C0
void func_C2C4(int entry);  // 0 $C2C4, 1 $C2C7, 2 $C2C5, 3 $C2C6
void func_C3D4(int entry);  // 0 $C3D4 (shared by the per-bank copies)
void func_C3DA(int entry);  // 0 $C3DA, 1 $C3E6
void func_C3FB(int entry);  // 0 $C3FB, 1 $C404
void func_C41D(int entry);  // 0 $C41D, 1 $C41E, 2 $C420, 3 $C427
