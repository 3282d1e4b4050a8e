// Entry points of the player: the update entry and status dispatch, the
// frame tail, the standing, running and jump statuses with their steering,
// fire check and set-ups, the contact reaction, the energy, the stopping,
// landing and animation starts, the stop of vertical motion, and the
// tile-class rule that every test of an object against the background uses.
#pragma once

// Update entry and status dispatch; the standing status and its set-ups.
void func_CC0D();
void func_CC1A(int entry);
void func_CC1A();
void func_CC36();
void func_CC69();
void func_CC8B();
void func_CC92();
void func_CC98(int entry);
void func_CC98();
void func_CCB7();
void func_CCBD();

// Running status 1.
void func_CCC2(int entry);
void func_CCC2();
void func_CCF0();
void func_CD04();
void func_CD09();
void func_CD0E();
void func_CD10();

// Frame tail.
void func_CD6B(int entry);
void func_CD6B();
void func_CD6D();
void func_CD84();
void func_CD92();

// Special-state test, aim switch, firing while running, contact reaction.
void func_CD9C(int entry);
void func_CD9C();
void func_CD9D();
void func_CDAD();
void func_CDAF();
void func_CDB1();
void func_CDBE();
void func_CDBF(int entry);
void func_CDBF();
void func_CDCD();
void func_CDD7();
void func_CDFA(int entry);
void func_CDFA();
void func_CDFF();
void func_CE03();
void func_CE19();
void func_CE20();
void func_CE66();

// Energy.
void func_CE84(int entry);
void func_CE84();
void func_CE91();
void func_CE92(int entry);
void func_CE92();
void func_CECD();
void func_CED0();
void func_CEE2();
void func_CEF9();

// Stopping, landing, animation starts.
void func_CF2E(int entry);
void func_CF2E();
void func_CF4C();
void func_CF4E();
void func_CF55(int entry);
void func_CF55();
void func_CF5D();
void func_CF6B();
void func_CF6E();
void func_CF77();
void func_CF81();
void func_CF84();
void func_CF88(int entry);
void func_CF88();
void func_CF91();
void func_CFAE();
void func_CFB7();
void func_CFBD();

// Jump start.
void func_CFBE();
void func_CFC3(int entry);
void func_CFC3();
void func_CFC5();
void func_CFD1();
void func_CFF3();
void func_D001();

// Jump statuses 2 and 6.
void func_D002(int entry);
void func_D002();
void func_D005();
void func_D008();
void func_D00A();
void func_D00C();
void func_D00E();
void func_D010();
void func_D012();
void func_D018();
void func_D01B();
void func_D01D();
void func_D01F();
void func_D021();
void func_D028();
void func_D02B();
void func_D02E();
void func_D030();
void func_D034();
void func_D036();
void func_D039();
void func_D041();
void func_D048();
void func_D04B();
void func_D04D();
void func_D050();

// Steering, fire check, status-3 set-up.
void func_D055(int entry);
void func_D055();
void func_D057();
void func_D059();
void func_D060();
void func_D066();
void func_D068();
void func_D06B();
void func_D06D();
void func_D077();
void func_D07D();
void func_D080();
void func_D083();
void func_D085();
void func_D088();
void func_D08B();
void func_D090();
void func_D092();
void func_D095();
void func_D09C(int entry);
void func_D09C();
void func_D0A0();
void func_D0A1();
void func_D0A3();
void func_D0A8();
void func_D0AA();
void func_D0B0();
void func_D0B5(int entry);
void func_D0B5();
void func_D0BC();
void func_D0C1();
void func_D0C3();
void func_D0C5();
void func_D0C8();
void func_D0CA();
void func_D0CD();
void func_D0D0();
void func_D0D8();
void func_D0DD();
void func_D0E0();

// Stop of vertical motion.
void func_D147(int entry);
void func_D147();
void func_D14C();

// The tile-class rule.
void func_D651();
