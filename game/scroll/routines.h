// Entry points of the scrolling and world-map code: scroll requests, player
// speed steps and the world-map lookup.
#pragma once

void func_E1F1(int entry);  // body
void func_E249(int entry);  // body
void func_E37A(int entry);  // body
void func_E3E5(int entry);  // body
void func_E449(int entry);  // body
void func_E720(int entry);  // body
void func_E1F0();
void func_E1F1();
void func_E204();
void func_E21B();
void func_E221();
void func_E249();
void func_E24C();
void func_E252();
void func_E37A();
void func_E3A2();
void func_E3BD();
void func_E3D0();
void func_E3E5();
void func_E409();
void func_E449();
void func_E449_b1();
void func_E449_b2();
void func_E449_b3();
void func_E449_b4();
void func_E449_b5();
void func_E44C();
void func_E720();
void func_E729();
void func_E730();
void func_E731();
void func_E74C();
