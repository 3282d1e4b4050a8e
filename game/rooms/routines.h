// Entry points of the room builder: the builder step and its post-build
// steps, the room-data loop, structures and blocks, the map-position list,
// the room object entries, the clean-up of a name table and the name-table
// selectors.
#pragma once

void func_EA05(int entry);  // body
void func_EA2B(int entry);  // body
void func_EAAA(int entry);  // body
void func_ED98(int entry);  // body
void func_EF11(int entry);  // body
void func_AB20_b7();
void func_AB4C_b7();
void func_EA05();
void func_EA10();
void func_EA13();
void func_EA26();
void func_EA2A();
void func_EA2B();
void func_EA2D();
void func_EAAA();
void func_EAC0();
void func_EAD4();
void func_EAF4();
void func_EB06();
void func_EB0C();
void func_EB24();
void func_EB28();
void func_EB4D();
void func_EB7A();
void func_EB85();
void func_EB8C();
void func_EB8F();
void func_EB92();
void func_EC04();
void func_EC09();
void func_EC2F();
void func_EC54();
void func_EC57();
void func_EC93();
void func_EC9B();
void func_ED51();
void func_ED57();
void func_ED5B();
void func_ED65();
void func_ED7A();
void func_ED8C();
void func_ED98();
void func_EDA0();
void func_EDC3();
void func_EDD6();
void func_EDF8();
void func_EDFB();
void func_EDFE();
void func_EE3D();
void func_EE41();
void func_EE4A();
void func_EE63();
void func_EE83();
void func_EE86();
void func_EEA1();
void func_EEA6();
void func_EEAB();
void func_EEAE();
void func_EEC6();
void func_EECA();
void func_EEEE();
void func_EEF4();
void func_EEFA();
void func_EF00();
void func_EF09();
void func_EF11();
void func_EF13();
void func_EF20();
void func_EF21();
void func_EF29();
void func_EF2B();
void func_EF4B();
void func_EF4D();
void func_EF78();
void func_EF79();
void func_EF8C();
void func_EF9E();
void func_EFF8();
