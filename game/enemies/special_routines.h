// Entry points of the enemies' special objects: children and the free-slot
// search, the per-kind index and set-up, the defeat spawns, the respawn
// records, the projectiles, the four-part object of slot $F0, the changed
// background blocks of page 5 and the record list.
#pragma once

// Multi-entry bodies (entry index; 0 is the address that names the body).
void func_F844(int entry);
void func_F85A(int entry);
void func_F8E8(int entry);
void func_F92C(int entry);
void func_FA9D(int entry);
void func_FAB4(int entry);
void func_FAFF(int entry);
void func_FB7B(int entry);
void func_FBEC(int entry);
void func_FC65(int entry);
void func_FCC1(int entry);
void func_FD08(int entry);
void func_FD25(int entry);
void func_FD84(int entry);
void func_FDE3(int entry);
void func_FE05(int entry);
void func_FE1B(int entry);
void func_FE27(int entry);
void func_FE3D(int entry);
void func_FE6D(int entry);
void func_FE83(int entry);
void func_FF54(int entry);

// Children and the free-slot search; per-kind index and set-up.
void func_F839();
void func_F844();
void func_F84B();
void func_F84C();
void func_F85A();
void func_F869();
void func_F86F();
void func_F8E8();
void func_F8EB();
void func_F8F0();
void func_F8F8();
void func_F91D();
void func_F92C();
void func_F92E();

// Defeat spawns and respawn records.
void func_FA9D();
void func_FA9F();
void func_FAA6();
void func_FAA9();
void func_FAB3();
void func_FAB4();
void func_FAB9();
void func_FADE();
void func_FAF2();
void func_FAFF();
void func_FB01();
void func_FB20();
void func_FB5E();
void func_FB75();
void func_FB7B();
void func_FB87();

// Projectiles.
void func_FBDD();
void func_FBEC();
void func_FBF0();
void func_FBFF();
void func_FC05();
void func_FC0E();
void func_FC10();
void func_FC20();
void func_FC29();

// The object of slot $F0.
void func_FC65();
void func_FC7D();
void func_FC81();
void func_FC86();
void func_FC87();
void func_FC8C();
void func_FC92();
void func_FC98();
void func_FCA5();
void func_FCB1();
void func_FCBA();
void func_FCC1();
void func_FCC4();
void func_FCCA();
void func_FCE0();
void func_FCE5();
void func_FCF0();
void func_FD08();
void func_FD0D();
void func_FD20();
void func_FD25();
void func_FD29();
void func_FD5F();
void func_FD6C();
void func_FD84();
void func_FD86();

// The record list.
void func_FDE3();
void func_FDE6();
void func_FDFB();
void func_FE00();
void func_FE02();
void func_FE03();
void func_FE05();
void func_FE14();

// The page-5 blocks.
void func_FE1B();
void func_FE1D();
void func_FE20();
void func_FE27();
void func_FE29();
void func_FE2E();
void func_FE3D();
void func_FE4A();
void func_FE4D();
void func_FE54();
void func_FE59();
void func_FE6D();
void func_FE70();
void func_FE83();
void func_FE85();
void func_FE9A();
void func_FE9E();
void func_FEA6();
void func_FEA8();
void func_FEAA();
void func_FEAD();
void func_FEBD();
void func_FEC5();
void func_FEC9();
void func_FF54();
void func_FF69();
void func_FF72();
void func_FF85();
