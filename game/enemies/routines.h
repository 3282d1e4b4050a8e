// Entry points of the enemy slots: the update of slots $00-$50 and its
// common end, hold and release, the animation starts and per-kind accessors,
// the move by velocity and the freeing of a slot.
#pragma once

#include "game/enemies/special_routines.h"

// Multi-entry bodies (entry index; 0 is the address that names the body).
void func_F351(int entry);
void func_F3AA(int entry);
void func_F3E6(int entry);
void func_F40A(int entry);
void func_F416(int entry);
void func_F515(int entry);
void func_F51E(int entry);
void func_F676(int entry);
void func_F682(int entry);
void func_F699(int entry);
void func_F744(int entry);
void func_F74B(int entry);
void func_FA1E(int entry);
void func_FA5B(int entry);
void func_FA7D(int entry);

// Entry functions and single-entry routines.
void func_B3AD_b7();
void func_F345();
void func_F351();
void func_F37F();
void func_F3AA();
void func_F3B0();
void func_F3B1();
void func_F3BE();
void func_F3E6();
void func_F3FC();
void func_F40A();
void func_F40D();
void func_F410();
void func_F416();
void func_F421();
void func_F423();
void func_F42D();
void func_F515();
void func_F518();
void func_F51E();
void func_F520();
void func_F673();
void func_F676();
void func_F679();
void func_F67A();
void func_F682();
void func_F68D();
void func_F690();
void func_F693();
void func_F699();
void func_F6B8();
void func_F744();
void func_F744_b1();
void func_F744_b2();
void func_F744_b3();
void func_F744_b4();
void func_F744_b5();
void func_F74B();
void func_F74B_b1();
void func_F74B_b2();
void func_F74B_b3();
void func_F74B_b4();
void func_F74B_b5();
void func_F752();
void func_F7B3();
void func_FA18();
void func_FA1E();
void func_FA20();
void func_FA2D();
void func_FA41();
void func_FA49();
void func_FA5B();
void func_FA60();
void func_FA7D();
void func_FA84();
