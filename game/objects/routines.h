// Entry points of the object and enemy common routines: the drawing chain
// (animation stepper, frame header, on-screen test, sprite writer, placement
// offsets, the page-3 and enemy drawers), the enemy death step and its drops,
// the items and the collected list, the stand-on test, the lift and the pair
// object.
#pragma once

// Multi-entry bodies (entry index; 0 is the address that names the body).
void func_DC8F(int entry);
void func_DCC3(int entry);
void func_DCF5(int entry);
void func_DB2F(int entry);
void func_DB37(int entry);
void func_D976(int entry);
void func_D9BA(int entry);
void func_D83D(int entry);
void func_D870(int entry);
void func_D8A3(int entry);
void func_D8BF(int entry);
void func_D94E(int entry);
void func_DA1A(int entry);
void func_DAB0(int entry);
void func_DEE6(int entry);
void func_DF6B(int entry);
void func_DFDF(int entry);

// Animation stepper and frame header.
void func_DC8F();
void func_DCA1();
void func_DCAD();
void func_DCC3();
void func_DCD1();
void func_DCF0();
void func_E038();

// Sprite writer, placement offsets, on-screen test.
void func_DEDE();
void func_DEE6();
void func_DEF5();
void func_DF19();
void func_DF1B();
void func_DF21();
void func_DF2D();
void func_DF6B();
void func_DF75();
void func_DF91();
void func_DF92();
void func_DFA3();
void func_DFAA();
void func_DFAD();
void func_DFBD();
void func_DFDF();
void func_DFEE();
void func_E000();
void func_E002();
void func_E004();
void func_A006_b7();
void func_E011();
void func_E020();
void func_E029();
void func_E02D();
void func_E02E();

// Enemy death step, missile add and the object drawers.
void func_DCF5();
void func_DCFC();
void func_DD00();
void func_DD07();
void func_DD10();
void func_DD20();
void func_DD30();
void func_DD4A();
void func_DD4D();
void func_DD8B();
void func_DD97();
void func_DD98();
void func_DD99();
void func_DDB0();
void func_DDD1();
void func_DDD5();
void func_DE00();
void func_DE02();
void func_DE05();
void func_DE07();
void func_DE08();
void func_DE0A();
void func_DE10();
void func_DE13();
void func_DE19();
void func_DE1B();
void func_DE20();
void func_DE29();
void func_DE3D();
void func_DE3E();
void func_DE47();
void func_DE4A();
void func_DE4C();
void func_DE51();
void func_DE60();
void func_DE6A();
void func_DE99();
void func_DE9F();
void func_DEA9();
void func_DED5();

// Items and the collected list.
void func_DB2F();
void func_DB30();
void func_DB36();
void func_DB37();
void func_DB42();
void func_DB4D();
void func_DB8D();
void func_DBB9();
void func_DBD0();
void func_DBE3();
void func_DC1C();
void func_DC1E();
void func_DC1E_b1();
void func_DC1E_b2();
void func_DC1E_b3();
void func_DC1E_b4();
void func_DC1E_b5();
void func_DC20();
void func_DC51();
void func_DC54();
void func_DC67();

// Stand-on test.
void func_D976();
void func_D983();
void func_D99E();
void func_D9B1();
void func_D9B9();
void func_D9BA();
void func_D9CE();
void func_D9D3();
void func_9983_b7();
void func_9998_b7();
void func_99C5_b7();

// Lift object and the music request.
void func_D7B3();
void func_D7D1();
void func_D806();
void func_D80E();
void func_D821();
void func_D83D();
void func_D84C();
void func_D866();
void func_D870();
void func_D879();
void func_D885();
void func_D892();
void func_D8A3();
void func_D8A9();
void func_D8AD();
void func_D8BF();
void func_D903();
void func_D906();
void func_D921();
void func_D92C();
void func_D94D();
void func_D94E();
void func_D95A();
void func_D969();
void func_9900_b7();

// Pair object.
void func_D9D4();
void func_DA1A();
void func_DA20();
void func_DA21();
void func_DA2D();
void func_DA3D();
void func_DA4C();
void func_DA7C();
void func_DAB0();
void func_DAB9();
void func_DAD1();
void func_DADA();
void func_DB16();
