// Entry points of the scrolling and world-map code: scroll requests, player
// speed and pixel steps, scroll steps, the world-map lookup and the strip
// loader.
#pragma once

// The int overloads hold the shared bodies: entry picks the label to start at, and 0 matches no
// case, so it runs from the top. The plain overloads pass a fixed number, as func_E204 does with
// entry 2.
void func_E1F1(int entry);  // body
void func_E249(int entry);  // body
void func_E25D(int entry);  // body
void func_E269(int entry);  // body
void func_E37A(int entry);  // body
void func_E3E5(int entry);  // body
void func_E449(int entry);  // body
void func_E457(int entry);  // body
void func_E4A3(int entry);  // body
void func_E4F1(int entry);  // body
void func_E519(int entry);  // body
void func_E54A(int entry);  // body
void func_E571(int entry);  // body
void func_E668(int entry);  // body
void func_E6A7(int entry);  // body
void func_E6D2(int entry);  // body
void func_E720(int entry);  // body
void func_E1F0();
void func_E1F1();
void func_E204();
void func_E21B();
// X must arrive as 0: it is stored as the cleared byte, then counted up to the new request 1 or 2.
void func_E221();
void func_E249();
void func_E24C();
// Leaves X alone, because func_E1F1 holds the next ScrollRequest there across the call.
void func_E252();
void func_E25D();
void func_E268();
void func_E269();
void func_E26C();
void func_E284();
void func_E2D0();
void func_E2E3();
void func_E31A();
void func_E320();
void func_E321();
void func_E364();
void func_E365();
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
// Negates only with A 0 and carry set: $0180 becomes $FE80, but $FE7F with carry clear.
void func_E44C();
void func_E457();
void func_E486();
void func_E48D();
void func_E4A3();
void func_E4AE();
void func_E4B1();
void func_E4C0();
void func_E4CD();
void func_E4D0();
void func_E4E4();
void func_E4F1();
void func_E501();
void func_E50C();
void func_E518();
void func_E519();
void func_E520();
void func_E539();
void func_E53F();
void func_E549();
void func_E54A();
// X wraps to 0 only from RoomNumber $FF, so any other value returns without a strip.
void func_E54D();
void func_E564();
void func_E571();
void func_E57C();
void func_E584();
// Expects the offset's high byte in A and its low byte in $00; ScrollY $58 is row 11, offset
// $0160.
void func_E590();
void func_E599();
void func_E5BD();
void func_E5C2();
void func_E5C4();
void func_E5C9();
void func_E5D1();
void func_E5E0();
void func_E5E2();
void func_E5F0();
void func_E600();
void func_E603();
void func_E605();
void func_E608();
void func_E60A();
void func_E60D();
void func_E60F();
void func_E611();
void func_E614();
void func_E616();
void func_E61C();
void func_E626();
void func_E629();
void func_E62F();
void func_E631();
void func_E63C();
void func_E640();
void func_E649();
void func_E64C();
void func_E659();
void func_E661();
void func_E668();
void func_E67E();
void func_E682();
void func_E683();
void func_E685();
void func_E690();
void func_E699();
void func_E6A0();
void func_E6A2();
void func_E6A7();
// Skips the axis test, so ScrollDirection must already be 3 to end as 2.
void func_E6B1();
void func_E6BF();
void func_E6C2();
void func_E6C4();
void func_E6C9();
void func_E6D0();
void func_E6D2();
void func_E6E4();
void func_E6E6();
void func_E6E8();
void func_E6ED();
void func_E6EF();
void func_E6F9();
void func_E6FD();
void func_E6FE();
void func_E701();
// ScrollX $58 gives column 11, passed on as $00 = $0B and A = 0.
void func_E70C();
void func_E720();
void func_E729();
void func_E730();
void func_E731();
void func_E74C();
