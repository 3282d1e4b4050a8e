// Entry points of the room builder: the builder step and its post-build
// steps, the room-data loop, structures and blocks, the map-position list,
// the room object entries, the clean-up of a name table and the name-table
// selectors.
#pragma once

// Declares the room builder's bodies and the routines that start them. An overload with an int is
// a body whose index picks the start address; the overload without arguments runs a body from one
// fixed address, so several names can share one body. Nothing is passed or returned in C++ terms:
// registers, flags, stack and RAM carry the data, so a later start needs them set as the skipped
// code would leave them.
void func_EA05(int entry);  // body
// Index 0 needs the position byte in A and Y = 0, since Y then steps to record bytes 1 and 2.
// Position $23 gives 2 * 64 + 3 * 2, so the cursor is base + $86.
void func_EA60(int entry);  // body
void func_EAF4(int entry);  // body
void func_EB0C(int entry);  // body
void func_EB24(int entry);  // body
void func_EB28(int entry);  // body
void func_EB4D(int entry);  // body
void func_EB92(int entry);  // body
void func_EC09(int entry);  // body
void func_EC9B(int entry);  // body
void func_ED51(int entry);  // body
void func_ED8C(int entry);  // body
void func_EDFE(int entry);  // body
void func_EE4A(int entry);  // body
void func_EEAE(int entry);  // body
void func_EECA(int entry);  // body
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
void func_EA60();
void func_EA72();
void func_EA7D();
void func_EA8D();
void func_EA8E();
void func_EA90();
void func_EAAA();
void func_EABA();
void func_EAC0();
// Starts after the CLC, so a set carry moves RoomDataPointer one byte further than A.
void func_EAC1();
void func_EAD0();
void func_EAD4();
void func_EAF4();
void func_EAF6();
void func_EB06();
void func_EB0C();
void func_EB20();
void func_EB24();
void func_EB25();
void func_EB28();
void func_EB29();
void func_EB4C();
void func_EB4D();
void func_EB4E();
void func_EB6E();
void func_EB7A();
void func_EB85();
void func_EB8C();
void func_EB8F();
void func_EB92();
void func_EB93();
void func_EBBA();
void func_EBBE();
void func_EBD0();
void func_EBF1();
void func_EC04();
void func_EC09();
void func_EC0E();
void func_EC21();
void func_EC2F();
void func_EC54();
void func_EC57();
void func_EC93();
void func_EC9B();
void func_ECAD();
void func_ECB1();
void func_ECC5();
void func_ECC9();
void func_ECD0();
void func_ECD1();
void func_ECE4();
void func_ED01();
void func_ED04();
void func_ED0E();
void func_ED10();
void func_ED15();
void func_ED18();
void func_ED20();
void func_ED21();
void func_ED32();
void func_ED38();
void func_ED51();
void func_ED52();
void func_ED57();
void func_ED5B();
void func_ED65();
void func_ED7A();
void func_ED8C();
void func_ED8D();
void func_ED97();
void func_ED98();
void func_EDA0();
void func_EDC3();
void func_EDC7();
void func_EDD1();
void func_EDD6();
void func_EDF8();
void func_EDFB();
void func_EDFE();
void func_EE03();
void func_EE06();
void func_EE11();
void func_EE20();
void func_EE22();
void func_EE30();
void func_EE3D();
void func_EE41();
void func_EE4A();
void func_EE4F();
void func_EE51();
void func_EE63();
void func_EE83();
void func_EE86();
void func_EEA1();
void func_EEA6();
void func_EEAB();
void func_EEAE();
void func_EEB3();
void func_EEB5();
void func_EEC6();
void func_EECA();
void func_EED1();
void func_EED5();
void func_EEEE();
void func_EEF4();
void func_EEFA();
void func_EF00();
void func_EF09();
void func_EF0A();
void func_EF10();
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
void func_EF9A();
void func_EF9E();
// A holds the structure palette; if it equals RoomPalette nothing is written. With Pointer0 =
// $6146 the attribute byte is $63D1, and bits 1 and 6 of the low byte select quadrant 3, shifting
// the palette left by six.
void func_EFA0();
void func_EFAB();
void func_EFB0();
void func_EFBE();
void func_EFC0();
void func_EFCA();
void func_EFD0();
void func_EFE0();
void func_EFF1();
void func_EFF4();
void func_EFF8();
void func_F001();
void func_F004();
void func_F006();
void func_F009();
void func_F00B();
void func_F00D();
void func_F010();
void func_F012();
void func_F014();
void func_F015();
void func_F017();
void func_F018();
void func_F019();
void func_F438();
void func_F852();
// The child type stays on the stack until $F8C4 pulls it, because X is reused in between.
void func_F870();
void func_F899();
void func_F89A();
void func_F89E();
void func_F8B0();
void func_F8BD();
void func_F8C4();
void func_F8C5();
void func_F8D1();
void func_F8DF();
void func_F92B();
// INC then DEC tests +F without changing it or A. A speed of $F4 with +F = 0 is negated to 12 and
// takes the 8-15 branch.
void func_FB88();
void func_FBAA();
void func_FBB1();
void func_FBB9();
// Leaves a matching anim_start alone, so repeated calls don't restart the animation.
void func_FBCA();
