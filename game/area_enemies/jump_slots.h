// Jump slots of the area banks that lead to fixed-bank helpers: $8024 (the
// jump-table routine) and $8045 (packed-BCD subtraction), one copy per area
// bank 1-5.
#pragma once

void func_8024_b1();
void func_8024_b2();
void func_8024_b3();
void func_8024_b4();
void func_8024_b5();
void func_8045_b1();
void func_8045_b2();
void func_8045_b3();
void func_8045_b4();
void func_8045_b5();
