// Multi-entry bodies of the picture-processor string writers and the write
// buffer appenders (their entry functions are declared in routines.h).
#pragma once

void func_C1E0(int entry);  // 0 $C1E0, 1 $C20E, 2 $C200, 3 $C1E6
void func_C29A(int entry);  // 0 $C29A, 1 $C2A4
void func_C2A8(int entry);  // 0 $C2A8, 1 $C2A9
void func_C2CA(int entry);  // 0 $C2CA, 1 $C2D0
void func_C2E4(int entry);  // 0 $C2E4, 1 $C2F0, 2 $C2FF, 3 $C2FD, 4 $C30C
void func_C318(int entry);  // 0 $C318, 1 $C319, 2 $C321
void func_C328(int entry);  // 0 $C328, 1 $C36E, 2 $C36F, 3 $C36B, 4 $C376, 5 $C32F
void func_C37E(int entry);  // 0 $C37E, 1 $C385, 2 $C38E, 3 $C39B, 4 $C3A2, 5 $C3A5
