// The page fill: one value into every byte of the whole pages X to Y, the
// last page first, each page at offset 0 first and then from $FF down to 1.
// The pointer $00/$01 is read for every byte; on return $00 = 0, $01 = the
// page below the first one, X = Y = 0 and A = the value.
#include "game/collision/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

// A = value, X = first page, Y = last page (first not above last: with
// first = last + 1 the count comes out 0 and all 256 pages are swept, after
// which the loop ends). X becomes the page count as a negative number.
// Entries: 0 $F01C, 1 $F01D (the value already pushed), and every later
// instruction: 2 $F01E, 3 $F020, 4 $F021, 5 $F024, 6 $F025, 7 $F027,
// 8 $F029, 9 $F02B, 10 $F02C.
//
//   F01C  PHA              the fill value
//   F01D  TXA
//   F01E  STY $01          the last page
//   F020  CLC
//   F021  SBC $01          first - last - 1
//   F023  TAX              pages to go, negative
//   F024  PLA
//   F025  LDY #$00
//   F027  STY $00
//   F029  STA ($00),Y
//   F02B  DEY
//   F02C  BNE $F029
//   F02E  DEC $01          the page below
//   F030  INX
//   F031  BNE $F029
//   F033  RTS
void func_F01C(int entry) {
    switch (entry) {
        case 1: goto L_F01D;
        case 2: goto L_F01E;
        case 3: goto L_F020;
        case 4: goto L_F021;
        case 5: goto L_F024;
        case 6: goto L_F025;
        case 7: goto L_F027;
        case 8: goto L_F029;
        case 9: goto L_F02B;
        case 10: goto L_F02C;
    }
L_F01C:
    pha();
L_F01D:
    txa();
L_F01E:
    sty_zp(game::Pointer0 + 1);
L_F020:
    clc();
L_F021:
    sbc_zp(game::Pointer0 + 1);
    tax();
L_F024:
    pla();
L_F025:
    ldy_imm(0x00);
L_F027:
    sty_zp(game::Pointer0);
L_F029:
    sta_indy(game::Pointer0);
L_F02B:
    dey();
L_F02C:
    if (bne_back()) goto L_F029;
    dec_zp(game::Pointer0 + 1);
    inx();
    if (bne_back()) goto L_F029;
    return rts();
}

void func_F01C() { ROUTINE_ENTRY(func_F01C, 0); }
void func_F01D() { ROUTINE_ENTRY(func_F01C, 1); }
void func_F01E() { ROUTINE_ENTRY(func_F01C, 2); }
void func_F020() { ROUTINE_ENTRY(func_F01C, 3); }
void func_F021() { ROUTINE_ENTRY(func_F01C, 4); }
void func_F024() { ROUTINE_ENTRY(func_F01C, 5); }
void func_F025() { ROUTINE_ENTRY(func_F01C, 6); }
void func_F027() { ROUTINE_ENTRY(func_F01C, 7); }
void func_F029() { ROUTINE_ENTRY(func_F01C, 8); }
void func_F02B() { ROUTINE_ENTRY(func_F01C, 9); }
void func_F02C() { ROUTINE_ENTRY(func_F01C, 10); }
