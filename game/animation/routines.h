// Entry points of object animation and background collision: the enemy
// animation stepper and the status display, the digit and sprite routines,
// the row and column tests of objects and enemies with their tile walk, the
// door check, the edge geometry with the room-RAM address, and the
// changed-tile records.
#pragma once

// Enemy animation stepper and status display: one body, $E094-$E172.
void func_E094(int entry);
void func_E094();
void func_E09D();
void func_E0A2();
void func_E0AA();
void func_E0AD();
void func_E0B1();
void func_E0C1();
void func_E0C7();
void func_E0CA();
void func_E0D1();
void func_E0E8();
void func_E0F1();
void func_E100();
void func_E130();
void func_A0A0_b7();
void func_A0C7_b7();

// Digit and sprite routines.
void func_E173();
void func_E17B(int entry);
void func_E17B();
void func_E194();
void func_E193();
void func_E198();
void func_E1AD();
void func_E1E1();

// Enemy row tests.
void func_E770(int entry);
void func_E770();
void func_E770_b1();
void func_E770_b2();
void func_E770_b3();
void func_E770_b4();
void func_E770_b5();
void func_E77B(int entry);
void func_E77B();
void func_E77B_b1();
void func_E77B_b2();
void func_E77B_b3();
void func_E77B_b4();
void func_E77B_b5();
void func_E783();
void func_E785();
void func_E792();

// Object row tests, the tile walk and the door check: one body, $E7AD-$E87F.
void func_E7A2(int entry);
void func_E7A2();
void func_E7AA();
void func_E7AD(int entry);
void func_E7AD();
void func_E7B5();
void func_E7BD();
void func_E7D0();
void func_E7DE();
void func_E7E6();
void func_E800();
void func_E802();
void func_E804();
void func_E805();
void func_E807();
void func_E80B();
void func_E80F();
void func_E819();
void func_E81E();
void func_E820();
void func_E824();
void func_E830();
void func_E84B();
void func_E85B();
void func_E86D();
void func_E86E();
void func_E872();
void func_E875();

// Column tests.
void func_E880();
void func_E88B(int entry);
void func_E88B();
void func_E893();
void func_E89B();
void func_E8AA();
void func_A8B9_b7();
void func_E8F1(int entry);
void func_E8F1();
void func_E8F1_b1();
void func_E8F1_b2();
void func_E8F1_b3();
void func_E8F1_b4();
void func_E8F1_b5();
void func_E8FC(int entry);
void func_E8FC();
void func_E8FC_b1();
void func_E8FC_b2();
void func_E8FC_b3();
void func_E8FC_b4();
void func_E8FC_b5();
void func_E900_b1();
void func_E901_b1();
void func_A900_b7();
void func_E904();
void func_E909();
void func_E90C();

// Edge geometry and room-RAM addressing.
void func_E8BE(int entry);
void func_E8BE();
void func_E8C3();
void func_E8C8();
void func_E8CE(int entry);
void func_E8CE();
void func_E8D0();
void func_E8D1();
void func_E8E9();
void func_E8EE();
void func_E8F0();
void func_E90F(int entry);
void func_E90F();
void func_E911();
void func_E934();
void func_E935();
void func_E939();
void func_A90F_b7();
void func_E95F();
void func_E96A(int entry);
void func_E96A();
void func_E96A_b1();
void func_E96A_b2();
void func_E96A_b3();
void func_E96A_b4();
void func_E96A_b5();
void func_E98B();
void func_E98D();
void func_E98E(int entry);
void func_E98E();
void func_E9A8();
void func_E9B7(int entry);
void func_E9B7();
void func_E9BD();

// Changed-tile records.
void func_E9BE(int entry);
void func_E9BE();
void func_E9C2();
void func_E9C3();
void func_E9F2();
