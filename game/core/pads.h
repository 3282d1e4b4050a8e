// Multi-entry body of the pad reading (its entry functions are declared in
// routines.h).
#pragma once

void func_C215(int entry);  // 0 $C215, 1 $C24D, 2 $C221, 3 $C21F
