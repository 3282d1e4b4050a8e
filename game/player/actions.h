// Entry points of the player's actions: the reduced-height status 3 and its
// bombs, aiming up (status 4), firing with the shot kinds and missiles, the
// screen passage (status 5) and the room-change clean-up, the dying, waiting
// and lift statuses 7-9, the shot update with its motion and tile tests, the
// bomb fuse and blast, and the missile-mode toggle.
#pragma once

// Reduced-height status 3.
void func_D0E1(int entry);
void func_D0E1();
void func_D0E5();
void func_D0E7();
void func_D0E9();
void func_D0EB();
void func_D0ED();
void func_D0EF();
void func_D0F1();
void func_D0F4();
void func_D0F7();
void func_D0FA();
void func_D0FD();
void func_D0FF();
void func_D120();
void func_D144();

// Bomb spawn.
void func_D150(int entry);
void func_D150();
void func_D16A();
void func_9160_b7();

// Aiming-up status 4.
void func_D198(int entry);
void func_D198();
void func_D1B3();
void func_D1B6();
void func_D1B9();

// Firing.
void func_D1EE(int entry);
void func_D1EE();
void func_D1F0();
void func_D1F7();
void func_D210(int entry);
void func_D210();
void func_D24C();
void func_D26B();
void func_D26C();
void func_D275(int entry);
void func_D275();
void func_D2B9();
void func_D2BA();
void func_D2D1();
void func_D2EB(int entry);
void func_D2EB();
void func_D2EC();
void func_D2FA();
void func_D2FD();
void func_D2FD_b1();
void func_D2FD_b2();
void func_D2FD_b3();
void func_D2FD_b4();
void func_D2FD_b5();
void func_D306();

// Shot kinds and missiles.
void func_D315(int entry);
void func_D315();
void func_D318();
void func_D323();
void func_D340();
void func_D34D(int entry);
void func_D34D();
void func_D358();
void func_D359(int entry);
void func_D359();
void func_D35B();
void func_D384();
void func_D38A();
void func_D38E();

// Screen passage and clean-up.
void func_D3A8();
void func_D411();
void func_D48C(int entry);
void func_D48C();
void func_D4A8();
void func_D4A9();
void func_D4B4();

// Statuses 7, 8, 9.
void func_D41A();
void func_D41F();
void func_D423(int entry);
void func_D423();
void func_D44C();
void func_D44D();
void func_D47E();

// Shot update.
void func_D4BF(int entry);
void func_D4BF();
void func_D4CB();
void func_D4D0();
void func_D4EB(int entry);
void func_D4EB();
void func_D4F8();
void func_D517();
void func_D52C(int entry);
void func_D52C();
void func_D51F();
void func_D522();
void func_D5C1();
void func_D5C8(int entry);
void func_D5C8();
void func_D5D0();
void func_D5DA();
void func_D5E4();
void func_D5F8();
void func_D5FB();
void func_D5FC();

// Shot motion.
void func_D602();
void func_D606();
void func_D609(int entry);
void func_D609();
void func_D619();
void func_D620();
void func_D621();
void func_D624();
void func_D638();
void func_D646();
void func_D648();
void func_D64D();
void func_D79F(int entry);
void func_D79F();
void func_D7AE();

// Bomb fuse and blast.
void func_D65E(int entry);
void func_D65E();
void func_D668();
void func_D66B();
void func_D670();
void func_D691();
void func_D6A7(int entry);
void func_D6A7();
void func_D6D1();
void func_D720();
void func_D76A();
void func_D76B();
void func_D77F(int entry);
void func_D77F();
void func_D780();
void func_D784();
void func_D78B(int entry);
void func_D78B();
void func_D78D();
void func_D798();
void func_D79E();

// Missile-mode toggle.
void func_DB17(int entry);
void func_DB17();
void func_DB20();
