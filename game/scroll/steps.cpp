// Scroll steps: the view moves one line or column through the world map,
// looking up the neighbouring cell when it leaves fine scroll 0, swapping the
// base name table on the way, and running one builder and strip step; the
// carry is set when the step is refused.
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Up. Direction 1 reverses (MapRow one back while the view straddles two
// screens); at ScrollY 0 the cell above is looked up (refused: MapRow back,
// carry set), the name tables swap and ScrollY becomes $EF; else ScrollY - 1.
// Entry 1 ($E501) is the move without the direction test.
//
//   E4F1  LDA $49            ScrollDirection
//   E4F3  BEQ $E501
//   E4F5  CMP #$01
//   E4F7  BNE $E518          other axis: carry set
//   E4F9  DEC $49            reversal
//   E4FB  LDA $FC            ScrollY
//   E4FD  BEQ $E501
//   E4FF  DEC $4F            MapRow
//   E501  LDX $FC
//   E503  BNE $E512
//   E505  DEC $4F
//   E507  JSR $E720          world-map lookup
//   E50A  BCS $E516
//   E50C  JSR $E9B7          name-table swap
//   E50F  LDX #$EF
//   E511  INX
//   E512  DEX
//   E513  JMP $E53F
//   E516  INC $4F            refused: MapRow back, carry set
//   E518  RTS
void func_E4F1(int entry) {
    switch (entry) {
        case 1: goto L_E501;
    }
L_E4F1:
    lda_zp(game::ScrollDirection);
    if (beq()) goto L_E501;
    cmp_imm(0x01);
    if (bne()) goto L_E518;
    dec_zp(game::ScrollDirection);
    lda_zp(game::ScrollY);
    if (beq()) goto L_E501;
    dec_zp(game::MapRow);
L_E501:
    ldx_zp(game::ScrollY);
    if (bne()) goto L_E512;
    dec_zp(game::MapRow);
    if (jsr(0xE507, func_E720)) return;
    if (bcs()) goto L_E516;
    if (jsr(0xE50C, func_E9B7)) return;
    ldx_imm(0xEF);
    inx();
L_E512:
    dex();
    return jmp_to(func_E53F);
L_E516:
    inc_zp(game::MapRow);
L_E518:
    return rts();
}

void func_E4F1() { ROUTINE_ENTRY(func_E4F1, 0); }
void func_E501() { ROUTINE_ENTRY(func_E4F1, 1); }

// The swap, ScrollY = $EF and the strip step, as the up step ends.
//   E50C  JSR $E9B7          name-table swap
//   E50F  LDX #$EF
//   E511  INX
//   E512  DEX
//   E513  JMP $E53F
void func_E50C() {
    ROUTINE();
    if (jsr(0xE50C, func_E9B7)) return;
    ldx_imm(0xEF);
    inx();
    dex();
    return jmp_to(func_E53F);
}

// The up step's last return.
//   E518  RTS
void func_E518() {
    ROUTINE();
    return rts();
}

// ---------------------------------------------------------------------------
// Down. Direction 0 (ScrollDirection - 1 negative) reverses; at ScrollY 0 the
// cell below is looked up (refused: MapRow back, carry set); ScrollY + 1,
// with the name-table swap when it wraps from $EF to 0; then the code of
// $E53F. Entry 3 ($E520) is the reversal and the move.
//
//   E519  LDX $49            ScrollDirection
//   E51B  DEX
//   E51C  BEQ $E528
//   E51E  BPL $E548          other axis: carry set
//   E520  INC $49            reversal
//   E522  LDA $FC            ScrollY
//   E524  BEQ $E528
//   E526  INC $4F            MapRow
//   E528  LDX $FC
//   E52A  BNE $E535
//   E52C  INC $4F
//   E52E  JSR $E720          world-map lookup
//   E531  BCS $E546
//   E533  LDX $FC
//   E535  CPX #$EF
//   E537  BNE $E53E
//   E539  JSR $E9B7          name-table swap
//   E53C  LDX #$FF
//   E53E  INX
//   E53F  STX $FC
//   E541  JSR $E54A          builder and strip step
//   E544  CLC
//   E545  RTS
//   E546  DEC $4F            refused: MapRow back
//   E548  SEC
//   E549  RTS
void func_E519(int entry) {
    switch (entry) {
        case 3: goto L_E520;
    }
L_E519:
    ldx_zp(game::ScrollDirection);
    dex();
    if (beq()) goto L_E528;
    if (bpl()) goto L_E548;
L_E520:
    inc_zp(game::ScrollDirection);
    lda_zp(game::ScrollY);
    if (beq()) goto L_E528;
    inc_zp(game::MapRow);
L_E528:
    ldx_zp(game::ScrollY);
    if (bne()) goto L_E535;
    inc_zp(game::MapRow);
    if (jsr(0xE52E, func_E720)) return;
    if (bcs()) goto L_E546;
    ldx_zp(game::ScrollY);
L_E535:
    cpx_imm(0xEF);
    if (bne()) goto L_E53E;
    if (jsr(0xE539, func_E9B7)) return;
    ldx_imm(0xFF);
L_E53E:
    inx();
    stx_zp(game::ScrollY);
    if (jsr(0xE541, func_E54A)) return;
    clc();
    return rts();
L_E546:
    dec_zp(game::MapRow);
L_E548:
    sec();
    return rts();
}

void func_E519() { ROUTINE_ENTRY(func_E519, 0); }
void func_E520() { ROUTINE_ENTRY(func_E519, 3); }

// ---------------------------------------------------------------------------
// Left. Direction 3 reverses (MapColumn one back mid-screen); at ScrollX 0
// the cell to the left is looked up (refused: MapColumn back, carry set) and
// the name tables swap; ScrollX - 1; the builder and strip step. Entries:
// 6 ($E6B1) the reversal, 4 ($E6BF) the lookup call, 1 ($E6C2) the test of
// its carry, 2 ($E6C4) the swap and move.
//
//   E6A7  LDA $49            ScrollDirection
//   E6A9  CMP #$02
//   E6AB  BEQ $E6B9
//   E6AD  CMP #$03
//   E6AF  BNE $E6D0          other axis: carry set
//   E6B1  DEC $49            reversal
//   E6B3  LDA $FD            ScrollX
//   E6B5  BEQ $E6B9
//   E6B7  DEC $50            MapColumn
//   E6B9  LDA $FD
//   E6BB  BNE $E6C7
//   E6BD  DEC $50
//   E6BF  JSR $E720          world-map lookup
//   E6C2  BCS $E6CE
//   E6C4  JSR $E9B7          name-table swap
//   E6C7  DEC $FD
//   E6C9  JSR $E54A          builder and strip step
//   E6CC  CLC
//   E6CD  RTS
//   E6CE  INC $50            refused: MapColumn back
//   E6D0  SEC
//   E6D1  RTS
void func_E6A7(int entry) {
    switch (entry) {
        case 1: goto L_E6C2;
        case 2: goto L_E6C4;
        case 4: goto L_E6BF;
        case 6: goto L_E6B1;
    }
L_E6A7:
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (beq()) goto L_E6B9;
    cmp_imm(0x03);
    if (bne()) goto L_E6D0;
L_E6B1:
    dec_zp(game::ScrollDirection);
    lda_zp(game::ScrollX);
    if (beq()) goto L_E6B9;
    dec_zp(game::MapColumn);
L_E6B9:
    lda_zp(game::ScrollX);
    if (bne()) goto L_E6C7;
    dec_zp(game::MapColumn);
L_E6BF:
    if (jsr(0xE6BF, func_E720)) return;
L_E6C2:
    if (bcs()) goto L_E6CE;
L_E6C4:
    if (jsr(0xE6C4, func_E9B7)) return;
L_E6C7:
    dec_zp(game::ScrollX);
    if (jsr(0xE6C9, func_E54A)) return;
    clc();
    return rts();
L_E6CE:
    inc_zp(game::MapColumn);
L_E6D0:
    sec();
    return rts();
}

void func_E6A7() { ROUTINE_ENTRY(func_E6A7, 0); }
void func_E6C2() { ROUTINE_ENTRY(func_E6A7, 1); }
void func_E6C4() { ROUTINE_ENTRY(func_E6A7, 2); }
void func_E6BF() { ROUTINE_ENTRY(func_E6A7, 4); }
void func_E6B1() { ROUTINE_ENTRY(func_E6A7, 6); }

// The left step's builder and strip step with carry clear.
//   E6C9  JSR $E54A
//   E6CC  CLC
//   E6CD  RTS
void func_E6C9() {
    ROUTINE();
    if (jsr(0xE6C9, func_E54A)) return;
    clc();
    return rts();
}

// The left step's refusal exit.
//   E6D0  SEC
//   E6D1  RTS
void func_E6D0() {
    ROUTINE();
    sec();
    return rts();
}

// ---------------------------------------------------------------------------
// Right. Direction 2 reverses (MapColumn one on mid-screen); at ScrollX 0
// the cell to the right is looked up (refused: MapColumn back, carry set);
// ScrollX + 1 with the name-table swap when it wraps to 0; the builder and
// strip step. Entries: 7 ($E6E4) the move, 5 ($E6E6) its branch on the
// caller's Z, 2 ($E6E8) MapColumn + 1 and the lookup, 8 ($E6ED) the test of
// its carry.
//
//   E6D2  LDA $49            ScrollDirection
//   E6D4  CMP #$03
//   E6D6  BEQ $E6E4
//   E6D8  CMP #$02
//   E6DA  BNE $E6FD          other axis: carry set
//   E6DC  INC $49            reversal
//   E6DE  LDA $FD            ScrollX
//   E6E0  BEQ $E6E4
//   E6E2  INC $50            MapColumn
//   E6E4  LDA $FD
//   E6E6  BNE $E6EF
//   E6E8  INC $50
//   E6EA  JSR $E720          world-map lookup
//   E6ED  BCS $E6FB
//   E6EF  INC $FD
//   E6F1  BNE $E6F6
//   E6F3  JSR $E9B7          name-table swap
//   E6F6  JSR $E54A          builder and strip step
//   E6F9  CLC
//   E6FA  RTS
//   E6FB  DEC $50            refused: MapColumn back
//   E6FD  SEC
//   E6FE  RTS
void func_E6D2(int entry) {
    switch (entry) {
        case 2: goto L_E6E8;
        case 5: goto L_E6E6;
        case 7: goto L_E6E4;
        case 8: goto L_E6ED;
    }
L_E6D2:
    lda_zp(game::ScrollDirection);
    cmp_imm(0x03);
    if (beq()) goto L_E6E4;
    cmp_imm(0x02);
    if (bne()) goto L_E6FD;
    inc_zp(game::ScrollDirection);
    lda_zp(game::ScrollX);
    if (beq()) goto L_E6E4;
    inc_zp(game::MapColumn);
L_E6E4:
    lda_zp(game::ScrollX);
L_E6E6:
    if (bne()) goto L_E6EF;
L_E6E8:
    inc_zp(game::MapColumn);
    if (jsr(0xE6EA, func_E720)) return;
L_E6ED:
    if (bcs()) goto L_E6FB;
L_E6EF:
    inc_zp(game::ScrollX);
    if (bne()) goto L_E6F6;
    if (jsr(0xE6F3, func_E9B7)) return;
L_E6F6:
    if (jsr(0xE6F6, func_E54A)) return;
    clc();
    return rts();
L_E6FB:
    dec_zp(game::MapColumn);
L_E6FD:
    sec();
    return rts();
}

void func_E6D2() { ROUTINE_ENTRY(func_E6D2, 0); }
void func_E6E8() { ROUTINE_ENTRY(func_E6D2, 2); }
void func_E6E6() { ROUTINE_ENTRY(func_E6D2, 5); }
void func_E6E4() { ROUTINE_ENTRY(func_E6D2, 7); }
void func_E6ED() { ROUTINE_ENTRY(func_E6D2, 8); }

// The right step's move: ScrollX + 1 with the swap at the wrap, the
// builder and strip step, carry clear.
//   E6EF  INC $FD            ScrollX
//   E6F1  BNE $E6F6
//   E6F3  JSR $E9B7
//   E6F6  JSR $E54A
//   E6F9  CLC
//   E6FA  RTS
void func_E6EF() {
    ROUTINE();
    inc_zp(game::ScrollX);
    if (bne()) goto L_E6F6;
    if (jsr(0xE6F3, func_E9B7)) return;
L_E6F6:
    if (jsr(0xE6F6, func_E54A)) return;
    clc();
    return rts();
}

