// Triangle effects: set-up and per-frame routines, the 16-bit period
// arithmetic, the divider, the outputs and the end.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Falling-period effect: period from the set $B2B5, step $000F, 31 frames
// per step.
//
//   B7DC  LDA $B2B7
//   B7DF  STA $0610         TriangleEffectPeriod
//   B7E2  LDA $B2B8
//   B7E5  AND #$07
//   B7E7  STA $0611
//   B7EA  LDA #$0F
//   B7EC  STA $0612         TriangleEffectStep
//   B7EF  LDA #$00
//   B7F1  STA $0613
//   B7F4  LDA #$1F
//   B7F6  LDY #$B5
//   B7F8  JMP $B482
template <int B>
void body_B7DC(int entry) {
    lda_abs(0xB2B7);
    sta_abs(0x0610);
    lda_abs(0xB2B8);
    and_imm(0x07);
    sta_abs(0x0611);
    lda_imm(0x0F);
    sta_abs(0x0612);
    lda_imm(0x00);
    sta_abs(0x0613);
    lda_imm(0x1F);
    ldy_imm(0xB5);
    return jmp_to(k_B482[B]);
}

void func_B7DC_b0() { ROUTINE_ENTRY(body_B7DC<0>, 0); }
void func_B7DC_b1() { ROUTINE_ENTRY(body_B7DC<1>, 0); }
void func_B7DC_b2() { ROUTINE_ENTRY(body_B7DC<2>, 0); }
void func_B7DC_b3() { ROUTINE_ENTRY(body_B7DC<3>, 0); }
void func_B7DC_b4() { ROUTINE_ENTRY(body_B7DC<4>, 0); }
void func_B7DC_b5() { ROUTINE_ENTRY(body_B7DC<5>, 0); }

//   B7FB  JSR $B4D9
//   B7FE  BNE $B803
//   B800  JMP $B8C6
//   B803  JSR $B9BC         period -= step
//   B806  JMP $B899         output
template <int B>
void body_B7FB(int entry) {
    if (jsr(0xB7FB, k_B4D9[B])) return;
    if (bne()) goto L_B803;
    return jmp_to(k_B8C6[B]);
L_B803:
    if (jsr(0xB803, k_B9BC[B])) return;
    return jmp_to(k_B899[B]);
}

void func_B7FB_b0() { ROUTINE_ENTRY(body_B7FB<0>, 0); }
void func_B7FB_b1() { ROUTINE_ENTRY(body_B7FB<1>, 0); }
void func_B7FB_b2() { ROUTINE_ENTRY(body_B7FB<2>, 0); }
void func_B7FB_b3() { ROUTINE_ENTRY(body_B7FB<3>, 0); }
void func_B7FB_b4() { ROUTINE_ENTRY(body_B7FB<4>, 0); }
void func_B7FB_b5() { ROUTINE_ENTRY(body_B7FB<5>, 0); }

// The set $B2A9 for three frames, unless an effect of mask bit 7 plays.
//
//   B809  LDA $068B         SoundCurrent, triangle
//   B80C  AND #$80
//   B80E  BNE $B7D6
//   B810  LDA #$03
//   B812  LDY #$A9
//   B814  JMP $B482
template <int B>
void body_B809(int entry) {
    lda_abs(0x068B);
    and_imm(0x80);
    if (bne()) return transfer_dispatch(0xB7D6);
    lda_imm(0x03);
    ldy_imm(0xA9);
    return jmp_to(k_B482[B]);
}

void func_B809_b0() { ROUTINE_ENTRY(body_B809<0>, 0); }
void func_B809_b1() { ROUTINE_ENTRY(body_B809<1>, 0); }
void func_B809_b2() { ROUTINE_ENTRY(body_B809<2>, 0); }
void func_B809_b3() { ROUTINE_ENTRY(body_B809<3>, 0); }
void func_B809_b4() { ROUTINE_ENTRY(body_B809<4>, 0); }
void func_B809_b5() { ROUTINE_ENTRY(body_B809<5>, 0); }

//   B817  JSR $B4D9
//   B81A  BNE $B7D6
//   B81C  JMP $B8C6
template <int B>
void body_B817(int entry) {
    if (jsr(0xB817, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB7D6);
    return jmp_to(k_B8C6[B]);
}

void func_B817_b0() { ROUTINE_ENTRY(body_B817<0>, 0); }
void func_B817_b1() { ROUTINE_ENTRY(body_B817<1>, 0); }
void func_B817_b2() { ROUTINE_ENTRY(body_B817<2>, 0); }
void func_B817_b3() { ROUTINE_ENTRY(body_B817<3>, 0); }
void func_B817_b4() { ROUTINE_ENTRY(body_B817<4>, 0); }
void func_B817_b5() { ROUTINE_ENTRY(body_B817<5>, 0); }

// Rising period with random bits 2-5: step $0012, set $B2AD, 10 frames.
//
//   B81F  LDA #$12
//   B821  STA $0612
//   B824  LDA #$00
//   B826  STA $0613
//   B829  LDA $B2AF
//   B82C  STA $0610
//   B82F  LDA $B2B0
//   B832  AND #$07
//   B834  STA $0611
//   B837  LDA #$0A
//   B839  LDY #$AD
//   B83B  JMP $B482
template <int B>
void body_B81F(int entry) {
    lda_imm(0x12);
    sta_abs(0x0612);
    lda_imm(0x00);
    sta_abs(0x0613);
    lda_abs(0xB2AF);
    sta_abs(0x0610);
    lda_abs(0xB2B0);
    and_imm(0x07);
    sta_abs(0x0611);
    lda_imm(0x0A);
    ldy_imm(0xAD);
    return jmp_to(k_B482[B]);
}

void func_B81F_b0() { ROUTINE_ENTRY(body_B81F<0>, 0); }
void func_B81F_b1() { ROUTINE_ENTRY(body_B81F<1>, 0); }
void func_B81F_b2() { ROUTINE_ENTRY(body_B81F<2>, 0); }
void func_B81F_b3() { ROUTINE_ENTRY(body_B81F<3>, 0); }
void func_B81F_b4() { ROUTINE_ENTRY(body_B81F<4>, 0); }
void func_B81F_b5() { ROUTINE_ENTRY(body_B81F<5>, 0); }

//   B83E  JSR $B4D9
//   B841  BNE $B846
//   B843  JMP $B8C6
//   B846  JSR $B9A8         period += step
//   B849  LDA $2E           RandomSeed
//   B84B  AND #$3C
//   B84D  STA $0673         EffectVarA, triangle
//   B850  LDA $0610
//   B853  AND #$C3
//   B855  ORA $0673
//   B858  STA $400A
//   B85B  LDA $0611
//   B85E  ORA #$40
//   B860  STA $400B
//   B863  RTS
template <int B>
void body_B83E(int entry) {
    if (jsr(0xB83E, k_B4D9[B])) return;
    if (bne()) goto L_B846;
    return jmp_to(k_B8C6[B]);
L_B846:
    if (jsr(0xB846, k_B9A8[B])) return;
    lda_zp(0x2E);
    and_imm(0x3C);
    sta_abs(0x0673);
    lda_abs(0x0610);
    and_imm(0xC3);
    ora_abs(0x0673);
    sta_abs(0x400A);
    lda_abs(0x0611);
    ora_imm(0x40);
    sta_abs(0x400B);
    return rts();
}

void func_B83E_b0() { ROUTINE_ENTRY(body_B83E<0>, 0); }
void func_B83E_b1() { ROUTINE_ENTRY(body_B83E<1>, 0); }
void func_B83E_b2() { ROUTINE_ENTRY(body_B83E<2>, 0); }
void func_B83E_b3() { ROUTINE_ENTRY(body_B83E<3>, 0); }
void func_B83E_b4() { ROUTINE_ENTRY(body_B83E<4>, 0); }
void func_B83E_b5() { ROUTINE_ENTRY(body_B83E<5>, 0); }

// Period losing a fifth per frame: set $B29D, 8 frames, divisor 5.
//
//   B864  LDA #$08
//   B866  LDY #$9D
//   B868  JSR $B482
//   B86B  LDA #$05
//   B86D  STA $0616         TriangleEffectDivisor
//   B870  LDA $B29F
//   B873  STA $0610
//   B876  LDA $B2A0
//   B879  AND #$07
//   B87B  STA $0611
//   B87E  RTS
template <int B>
void body_B864(int entry) {
    lda_imm(0x08);
    ldy_imm(0x9D);
    if (jsr(0xB868, k_B482[B])) return;
    lda_imm(0x05);
    sta_abs(0x0616);
    lda_abs(0xB29F);
    sta_abs(0x0610);
    lda_abs(0xB2A0);
    and_imm(0x07);
    sta_abs(0x0611);
    return rts();
}

void func_B864_b0() { ROUTINE_ENTRY(body_B864<0>, 0); }
void func_B864_b1() { ROUTINE_ENTRY(body_B864<1>, 0); }
void func_B864_b2() { ROUTINE_ENTRY(body_B864<2>, 0); }
void func_B864_b3() { ROUTINE_ENTRY(body_B864<3>, 0); }
void func_B864_b4() { ROUTINE_ENTRY(body_B864<4>, 0); }
void func_B864_b5() { ROUTINE_ENTRY(body_B864<5>, 0); }

//   B87F  JSR $B4D9
//   B882  BNE $B887
//   B884  JMP $B8C6
//   B887  JSR $B9D0         divider
//   B88A  LDA $0614         TriangleEffectQuotient
//   B88D  STA $0612
//   B890  LDA $0615
//   B893  STA $0613
//   B896  JSR $B9BC
//   B899  LDA $0610
//   B89C  STA $400A
//   B89F  LDA $0611
//   B8A2  ORA #$08
//   B8A4  STA $400B
//   B8A7  RTS
template <int B>
void body_B87F(int entry) {
    if (jsr(0xB87F, k_B4D9[B])) return;
    if (bne()) goto L_B887;
    return jmp_to(k_B8C6[B]);
L_B887:
    if (jsr(0xB887, k_B9D0[B])) return;
    lda_abs(0x0614);
    sta_abs(0x0612);
    lda_abs(0x0615);
    sta_abs(0x0613);
    if (jsr(0xB896, k_B9BC[B])) return;
    lda_abs(0x0610);
    sta_abs(0x400A);
    lda_abs(0x0611);
    ora_imm(0x08);
    sta_abs(0x400B);
    return rts();
}

void func_B87F_b0() { ROUTINE_ENTRY(body_B87F<0>, 0); }
void func_B87F_b1() { ROUTINE_ENTRY(body_B87F<1>, 0); }
void func_B87F_b2() { ROUTINE_ENTRY(body_B87F<2>, 0); }
void func_B87F_b3() { ROUTINE_ENTRY(body_B87F<3>, 0); }
void func_B87F_b4() { ROUTINE_ENTRY(body_B87F<4>, 0); }
void func_B87F_b5() { ROUTINE_ENTRY(body_B87F<5>, 0); }

// Output: the period to $400A/$400B, length index 1.
//
//   B899  LDA $0610
//   B89C  STA $400A
//   B89F  LDA $0611
//   B8A2  ORA #$08
//   B8A4  STA $400B
//   B8A7  RTS
template <int B>
void body_B899(int entry) {
    lda_abs(0x0610);
    sta_abs(0x400A);
    lda_abs(0x0611);
    ora_imm(0x08);
    sta_abs(0x400B);
    return rts();
}

void func_B899_b0() { ROUTINE_ENTRY(body_B899<0>, 0); }
void func_B899_b1() { ROUTINE_ENTRY(body_B899<1>, 0); }
void func_B899_b2() { ROUTINE_ENTRY(body_B899<2>, 0); }
void func_B899_b3() { ROUTINE_ENTRY(body_B899<3>, 0); }
void func_B899_b4() { ROUTINE_ENTRY(body_B899<4>, 0); }
void func_B899_b5() { ROUTINE_ENTRY(body_B899<5>, 0); }

// Two sets, $B295 then $B299, four frames each.
//
//   B8A8  LDA #$04
//   B8AA  LDY #$95
//   B8AC  JMP $B482
template <int B>
void body_B8A8(int entry) {
    lda_imm(0x04);
    ldy_imm(0x95);
    return jmp_to(k_B482[B]);
}

void func_B8A8_b0() { ROUTINE_ENTRY(body_B8A8<0>, 0); }
void func_B8A8_b1() { ROUTINE_ENTRY(body_B8A8<1>, 0); }
void func_B8A8_b2() { ROUTINE_ENTRY(body_B8A8<2>, 0); }
void func_B8A8_b3() { ROUTINE_ENTRY(body_B8A8<3>, 0); }
void func_B8A8_b4() { ROUTINE_ENTRY(body_B8A8<4>, 0); }
void func_B8A8_b5() { ROUTINE_ENTRY(body_B8A8<5>, 0); }

//   B8AF  JSR $B4D9
//   B8B2  BNE $B8A7
//   B8B4  INC $0673
//   B8B7  LDA $0673
//   B8BA  CMP #$02
//   B8BC  BNE $B8C1
//   B8BE  JMP $B8C6
//   B8C1  LDY #$99
//   B8C3  JMP $B39C
//   B8A7  RTS
template <int B>
void body_B8AF(int entry) {
    if (jsr(0xB8AF, k_B4D9[B])) return;
    if (bne_back()) goto L_B8A7;
    inc_abs(0x0673);
    lda_abs(0x0673);
    cmp_imm(0x02);
    if (bne()) goto L_B8C1;
    return jmp_to(k_B8C6[B]);
L_B8C1:
    ldy_imm(0x99);
    return jmp_to(k_B39C[B]);
L_B8A7:
    return rts();
}

void func_B8AF_b0() { ROUTINE_ENTRY(body_B8AF<0>, 0); }
void func_B8AF_b1() { ROUTINE_ENTRY(body_B8AF<1>, 0); }
void func_B8AF_b2() { ROUTINE_ENTRY(body_B8AF<2>, 0); }
void func_B8AF_b3() { ROUTINE_ENTRY(body_B8AF<3>, 0); }
void func_B8AF_b4() { ROUTINE_ENTRY(body_B8AF<4>, 0); }
void func_B8AF_b5() { ROUTINE_ENTRY(body_B8AF<5>, 0); }

// End of a triangle effect: reload value 0, back to the music, the linear
// counter reloaded with it (silent), the request ends.
//
//   B8C6  LDA #$00
//   B8C8  STA $4008
//   B8CB  STA $0655         EffectBusy, triangle
//   B8CE  LDA #$18
//   B8D0  STA $400B
//   B8D3  JSR $B4D2
//   B8D6  RTS
template <int B>
void body_B8C6(int entry) {
    lda_imm(0x00);
    sta_abs(0x4008);
    sta_abs(0x0655);
    lda_imm(0x18);
    sta_abs(0x400B);
    if (jsr(0xB8D3, k_B4D2[B])) return;
    return rts();
}

void func_B8C6_b0() { ROUTINE_ENTRY(body_B8C6<0>, 0); }
void func_B8C6_b1() { ROUTINE_ENTRY(body_B8C6<1>, 0); }
void func_B8C6_b2() { ROUTINE_ENTRY(body_B8C6<2>, 0); }
void func_B8C6_b3() { ROUTINE_ENTRY(body_B8C6<3>, 0); }
void func_B8C6_b4() { ROUTINE_ENTRY(body_B8C6<4>, 0); }
void func_B8C6_b5() { ROUTINE_ENTRY(body_B8C6<5>, 0); }

//   B8D6  RTS
template <int B>
void body_B8D6(int entry) {
    return rts();
}

void func_B8D6_b0() { ROUTINE_ENTRY(body_B8D6<0>, 0); }
void func_B8D6_b1() { ROUTINE_ENTRY(body_B8D6<1>, 0); }
void func_B8D6_b2() { ROUTINE_ENTRY(body_B8D6<2>, 0); }
void func_B8D6_b3() { ROUTINE_ENTRY(body_B8D6<3>, 0); }
void func_B8D6_b4() { ROUTINE_ENTRY(body_B8D6<4>, 0); }
void func_B8D6_b5() { ROUTINE_ENTRY(body_B8D6<5>, 0); }

// Random periods: set $B2A1, 3 frames per step, a random period at once.
//
//   B8D7  LDA #$03
//   B8D9  LDY #$A1
//   B8DB  JSR $B482
//   B8DE  JMP $B8F3
template <int B>
void body_B8D7(int entry) {
    lda_imm(0x03);
    ldy_imm(0xA1);
    if (jsr(0xB8DB, k_B482[B])) return;
    return jmp_to(k_B8F3[B]);
}

void func_B8D7_b0() { ROUTINE_ENTRY(body_B8D7<0>, 0); }
void func_B8D7_b1() { ROUTINE_ENTRY(body_B8D7<1>, 0); }
void func_B8D7_b2() { ROUTINE_ENTRY(body_B8D7<2>, 0); }
void func_B8D7_b3() { ROUTINE_ENTRY(body_B8D7<3>, 0); }
void func_B8D7_b4() { ROUTINE_ENTRY(body_B8D7<4>, 0); }
void func_B8D7_b5() { ROUTINE_ENTRY(body_B8D7<5>, 0); }

// A new random period at each step; the ninth frame without a step ends
// the effect. $B8F3 is the random output.
//
//   B8E1  JSR $B4D9
//   B8E4  BEQ $B8F3
//   B8E6  INC $0673
//   B8E9  LDA $0673
//   B8EC  CMP #$09
//   B8EE  BNE $B8D6
//   B8F0  JMP $B8C6
//   B8F3  LDA $2E
//   B8F5  ORA #$6C
//   B8F7  STA $400A
//   B8FA  AND #$01
//   B8FC  ORA #$F8
//   B8FE  STA $400B
//   B901  RTS
template <int B>
void body_B8E1(int entry) {
    switch (entry) {
        case 1: goto L_B8F3;
    }
    if (jsr(0xB8E1, k_B4D9[B])) return;
    if (beq()) goto L_B8F3;
    inc_abs(0x0673);
    lda_abs(0x0673);
    cmp_imm(0x09);
    if (bne()) return transfer_dispatch(0xB8D6);
    return jmp_to(k_B8C6[B]);
L_B8F3:
    lda_zp(0x2E);
    ora_imm(0x6C);
    sta_abs(0x400A);
    and_imm(0x01);
    ora_imm(0xF8);
    sta_abs(0x400B);
    return rts();
}

void func_B8E1_b0() { ROUTINE_ENTRY(body_B8E1<0>, 0); }
void func_B8E1_b1() { ROUTINE_ENTRY(body_B8E1<1>, 0); }
void func_B8E1_b2() { ROUTINE_ENTRY(body_B8E1<2>, 0); }
void func_B8E1_b3() { ROUTINE_ENTRY(body_B8E1<3>, 0); }
void func_B8E1_b4() { ROUTINE_ENTRY(body_B8E1<4>, 0); }
void func_B8E1_b5() { ROUTINE_ENTRY(body_B8E1<5>, 0); }
void func_B8F3_b0() { ROUTINE_ENTRY(body_B8E1<0>, 1); }
void func_B8F3_b1() { ROUTINE_ENTRY(body_B8E1<1>, 1); }
void func_B8F3_b2() { ROUTINE_ENTRY(body_B8E1<2>, 1); }
void func_B8F3_b3() { ROUTINE_ENTRY(body_B8E1<3>, 1); }
void func_B8F3_b4() { ROUTINE_ENTRY(body_B8E1<4>, 1); }
void func_B8F3_b5() { ROUTINE_ENTRY(body_B8E1<5>, 1); }

// Falling pitch after a full sound reset: set $B2A5, 14 frames per step,
// divisor 21, period low from the set.
//
//   B902  JSR $B434         reset all sound
//   B905  LDA #$0E
//   B907  LDY #$A5
//   B909  JSR $B482
//   B90C  LDA #$15
//   B90E  STA $0616
//   B911  LDA $B2A7
//   B914  STA $0610
//   B917  LDA #$00
//   B919  STA $0611
//   B91C  RTS
template <int B>
void body_B902(int entry) {
    if (jsr(0xB902, k_B434[B])) return;
    lda_imm(0x0E);
    ldy_imm(0xA5);
    if (jsr(0xB909, k_B482[B])) return;
    lda_imm(0x15);
    sta_abs(0x0616);
    lda_abs(0xB2A7);
    sta_abs(0x0610);
    lda_imm(0x00);
    sta_abs(0x0611);
    return rts();
}

void func_B902_b0() { ROUTINE_ENTRY(body_B902<0>, 0); }
void func_B902_b1() { ROUTINE_ENTRY(body_B902<1>, 0); }
void func_B902_b2() { ROUTINE_ENTRY(body_B902<2>, 0); }
void func_B902_b3() { ROUTINE_ENTRY(body_B902<3>, 0); }
void func_B902_b4() { ROUTINE_ENTRY(body_B902<4>, 0); }
void func_B902_b5() { ROUTINE_ENTRY(body_B902<5>, 0); }

//   B91C  RTS
template <int B>
void body_B91C(int entry) {
    return rts();
}

void func_B91C_b0() { ROUTINE_ENTRY(body_B91C<0>, 0); }
void func_B91C_b1() { ROUTINE_ENTRY(body_B91C<1>, 0); }
void func_B91C_b2() { ROUTINE_ENTRY(body_B91C<2>, 0); }
void func_B91C_b3() { ROUTINE_ENTRY(body_B91C<3>, 0); }
void func_B91C_b4() { ROUTINE_ENTRY(body_B91C<4>, 0); }
void func_B91C_b5() { ROUTINE_ENTRY(body_B91C<5>, 0); }

// Each frame the period grows by a 21st of itself; each step takes $20 off
// it without a write; the sixth step ends the effect.
//
//   B91D  JSR $B4D9
//   B920  BNE $B93C
//   B922  LDA #$20
//   B924  STA $0612
//   B927  LDA #$00
//   B929  STA $0613
//   B92C  JSR $B9BC
//   B92F  INC $0673
//   B932  LDA $0673
//   B935  CMP #$06
//   B937  BNE $B91C
//   B939  JMP $B8C6
//   B93C  JSR $B9D0
//   B93F  LDA $0614
//   B942  STA $0612
//   B945  LDA $0615
//   B948  STA $0613
//   B94B  JSR $B9A8
//   B94E  JMP $B899
template <int B>
void body_B91D(int entry) {
    switch (entry) {
        case 1: goto L_B920;
    }
    if (jsr(0xB91D, k_B4D9[B])) return;
L_B920:
    if (bne()) goto L_B93C;
    lda_imm(0x20);
    sta_abs(0x0612);
    lda_imm(0x00);
    sta_abs(0x0613);
    if (jsr(0xB92C, k_B9BC[B])) return;
    inc_abs(0x0673);
    lda_abs(0x0673);
    cmp_imm(0x06);
    if (bne()) return transfer_dispatch(0xB91C);
    return jmp_to(k_B8C6[B]);
L_B93C:
    if (jsr(0xB93C, k_B9D0[B])) return;
    lda_abs(0x0614);
    sta_abs(0x0612);
    lda_abs(0x0615);
    sta_abs(0x0613);
    if (jsr(0xB94B, k_B9A8[B])) return;
    return jmp_to(k_B899[B]);
}

void func_B91D_b0() { ROUTINE_ENTRY(body_B91D<0>, 0); }
void func_B91D_b1() { ROUTINE_ENTRY(body_B91D<1>, 0); }
void func_B91D_b2() { ROUTINE_ENTRY(body_B91D<2>, 0); }
void func_B91D_b3() { ROUTINE_ENTRY(body_B91D<3>, 0); }
void func_B91D_b4() { ROUTINE_ENTRY(body_B91D<4>, 0); }
void func_B91D_b5() { ROUTINE_ENTRY(body_B91D<5>, 0); }
void func_B920_b0() { ROUTINE_ENTRY(body_B91D<0>, 1); }
void func_B920_b1() { ROUTINE_ENTRY(body_B91D<1>, 1); }
void func_B920_b2() { ROUTINE_ENTRY(body_B91D<2>, 1); }
void func_B920_b3() { ROUTINE_ENTRY(body_B91D<3>, 1); }
void func_B920_b4() { ROUTINE_ENTRY(body_B91D<4>, 1); }
void func_B920_b5() { ROUTINE_ENTRY(body_B91D<5>, 1); }

// Rising pitch with a drop every step: set $B2B1, 6 frames, step $000B.
//
//   B951  LDA $B2B3
//   B954  STA $0610
//   B957  LDA $B2B4
//   B95A  AND #$07
//   B95C  STA $0611
//   B95F  LDA #$00
//   B961  STA $0613
//   B964  LDA #$0B
//   B966  STA $0612
//   B969  LDA #$06
//   B96B  LDY #$B1
//   B96D  JMP $B482
template <int B>
void body_B951(int entry) {
    lda_abs(0xB2B3);
    sta_abs(0x0610);
    lda_abs(0xB2B4);
    and_imm(0x07);
    sta_abs(0x0611);
    lda_imm(0x00);
    sta_abs(0x0613);
    lda_imm(0x0B);
    sta_abs(0x0612);
    lda_imm(0x06);
    ldy_imm(0xB1);
    return jmp_to(k_B482[B]);
}

void func_B951_b0() { ROUTINE_ENTRY(body_B951<0>, 0); }
void func_B951_b1() { ROUTINE_ENTRY(body_B951<1>, 0); }
void func_B951_b2() { ROUTINE_ENTRY(body_B951<2>, 0); }
void func_B951_b3() { ROUTINE_ENTRY(body_B951<3>, 0); }
void func_B951_b4() { ROUTINE_ENTRY(body_B951<4>, 0); }
void func_B951_b5() { ROUTINE_ENTRY(body_B951<5>, 0); }

// Five frames the period falls by the step, on the step it rises by $25
// (the step saved and restored around it); the ninth step ends the effect.
//
//   B970  JSR $B4D9
//   B973  BNE $B9A2
//   B975  INC $0673
//   B978  LDA $0673
//   B97B  CMP #$09
//   B97D  BNE $B982
//   B97F  JMP $B8C6
//   B982  LDA $0612
//   B985  PHA
//   B986  LDA $0613
//   B989  PHA
//   B98A  LDA #$25
//   B98C  STA $0612
//   B98F  LDA #$00
//   B991  STA $0613
//   B994  JSR $B9A8
//   B997  PLA
//   B998  STA $0613
//   B99B  PLA
//   B99C  STA $0612
//   B99F  JMP $B899
//   B9A2  JSR $B9BC
//   B9A5  JMP $B899
template <int B>
void body_B970(int entry) {
    switch (entry) {
        case 1: goto L_B978;
        case 2: goto L_B98C;
    }
    if (jsr(0xB970, k_B4D9[B])) return;
    if (bne()) goto L_B9A2;
    inc_abs(0x0673);
L_B978:
    lda_abs(0x0673);
    cmp_imm(0x09);
    if (bne()) goto L_B982;
    return jmp_to(k_B8C6[B]);
L_B982:
    lda_abs(0x0612);
    pha();
    lda_abs(0x0613);
    pha();
    lda_imm(0x25);
L_B98C:
    sta_abs(0x0612);
    lda_imm(0x00);
    sta_abs(0x0613);
    if (jsr(0xB994, k_B9A8[B])) return;
    pla();
    sta_abs(0x0613);
    pla();
    sta_abs(0x0612);
    return jmp_to(k_B899[B]);
L_B9A2:
    if (jsr(0xB9A2, k_B9BC[B])) return;
    return jmp_to(k_B899[B]);
}

void func_B970_b0() { ROUTINE_ENTRY(body_B970<0>, 0); }
void func_B970_b1() { ROUTINE_ENTRY(body_B970<1>, 0); }
void func_B970_b2() { ROUTINE_ENTRY(body_B970<2>, 0); }
void func_B970_b3() { ROUTINE_ENTRY(body_B970<3>, 0); }
void func_B970_b4() { ROUTINE_ENTRY(body_B970<4>, 0); }
void func_B970_b5() { ROUTINE_ENTRY(body_B970<5>, 0); }
void func_B978_b0() { ROUTINE_ENTRY(body_B970<0>, 1); }
void func_B978_b1() { ROUTINE_ENTRY(body_B970<1>, 1); }
void func_B978_b2() { ROUTINE_ENTRY(body_B970<2>, 1); }
void func_B978_b3() { ROUTINE_ENTRY(body_B970<3>, 1); }
void func_B978_b4() { ROUTINE_ENTRY(body_B970<4>, 1); }
void func_B978_b5() { ROUTINE_ENTRY(body_B970<5>, 1); }
void func_B98C_b0() { ROUTINE_ENTRY(body_B970<0>, 2); }
void func_B98C_b1() { ROUTINE_ENTRY(body_B970<1>, 2); }
void func_B98C_b2() { ROUTINE_ENTRY(body_B970<2>, 2); }
void func_B98C_b3() { ROUTINE_ENTRY(body_B970<3>, 2); }
void func_B98C_b4() { ROUTINE_ENTRY(body_B970<4>, 2); }
void func_B98C_b5() { ROUTINE_ENTRY(body_B970<5>, 2); }

// Period += step (16 bits).
//
//   B9A8  CLC
//   B9A9  LDA $0610
//   B9AC  ADC $0612
//   B9AF  STA $0610
//   B9B2  LDA $0611
//   B9B5  ADC $0613
//   B9B8  STA $0611
//   B9BB  RTS
template <int B>
void body_B9A8(int entry) {
    clc();
    lda_abs(0x0610);
    adc_abs(0x0612);
    sta_abs(0x0610);
    lda_abs(0x0611);
    adc_abs(0x0613);
    sta_abs(0x0611);
    return rts();
}

void func_B9A8_b0() { ROUTINE_ENTRY(body_B9A8<0>, 0); }
void func_B9A8_b1() { ROUTINE_ENTRY(body_B9A8<1>, 0); }
void func_B9A8_b2() { ROUTINE_ENTRY(body_B9A8<2>, 0); }
void func_B9A8_b3() { ROUTINE_ENTRY(body_B9A8<3>, 0); }
void func_B9A8_b4() { ROUTINE_ENTRY(body_B9A8<4>, 0); }
void func_B9A8_b5() { ROUTINE_ENTRY(body_B9A8<5>, 0); }

// Period -= step (16 bits).
//
//   B9BC  SEC
//   B9BD  LDA $0610
//   B9C0  SBC $0612
//   B9C3  STA $0610
//   B9C6  LDA $0611
//   B9C9  SBC $0613
//   B9CC  STA $0611
//   B9CF  RTS
template <int B>
void body_B9BC(int entry) {
    sec();
    lda_abs(0x0610);
    sbc_abs(0x0612);
    sta_abs(0x0610);
    lda_abs(0x0611);
    sbc_abs(0x0613);
    sta_abs(0x0611);
    return rts();
}

void func_B9BC_b0() { ROUTINE_ENTRY(body_B9BC<0>, 0); }
void func_B9BC_b1() { ROUTINE_ENTRY(body_B9BC<1>, 0); }
void func_B9BC_b2() { ROUTINE_ENTRY(body_B9BC<2>, 0); }
void func_B9BC_b3() { ROUTINE_ENTRY(body_B9BC<3>, 0); }
void func_B9BC_b4() { ROUTINE_ENTRY(body_B9BC<4>, 0); }
void func_B9BC_b5() { ROUTINE_ENTRY(body_B9BC<5>, 0); }

// Divider: quotient = period / divisor, remainder in $0617, by sixteen
// shift-and-subtract passes on the period itself, which is saved and
// restored around them.
//
//   B9D0  LDA $0610
//   B9D3  PHA
//   B9D4  LDA $0611
//   B9D7  PHA
//   B9D8  LDA #$00
//   B9DA  STA $0617         TriangleEffectRemainder
//   B9DD  LDX #$10
//   B9DF  ROL $0610
//   B9E2  ROL $0611
//   B9E5  ROL $0617
//   B9E8  LDA $0617
//   B9EB  CMP $0616
//   B9EE  BCC $B9F6
//   B9F0  SBC $0616
//   B9F3  STA $0617
//   B9F6  ROL $0610
//   B9F9  ROL $0611
//   B9FC  DEX
//   B9FD  BNE $B9E5
//   B9FF  LDA $0610
//   BA02  STA $0614
//   BA05  LDA $0611
//   BA08  STA $0615
//   BA0B  PLA
//   BA0C  STA $0611
//   BA0F  PLA
//   BA10  STA $0610
//   BA13  RTS
template <int B>
void body_B9D0(int entry) {
    lda_abs(0x0610);
    pha();
    lda_abs(0x0611);
    pha();
    lda_imm(0x00);
    sta_abs(0x0617);
    ldx_imm(0x10);
    rol_abs(0x0610);
    rol_abs(0x0611);
L_B9E5:
    rol_abs(0x0617);
    lda_abs(0x0617);
    cmp_abs(0x0616);
    if (bcc()) goto L_B9F6;
    sbc_abs(0x0616);
    sta_abs(0x0617);
L_B9F6:
    rol_abs(0x0610);
    rol_abs(0x0611);
    dex();
    if (bne_back()) goto L_B9E5;
    lda_abs(0x0610);
    sta_abs(0x0614);
    lda_abs(0x0611);
    sta_abs(0x0615);
    pla();
    sta_abs(0x0611);
    pla();
    sta_abs(0x0610);
    return rts();
}

void func_B9D0_b0() { ROUTINE_ENTRY(body_B9D0<0>, 0); }
void func_B9D0_b1() { ROUTINE_ENTRY(body_B9D0<1>, 0); }
void func_B9D0_b2() { ROUTINE_ENTRY(body_B9D0<2>, 0); }
void func_B9D0_b3() { ROUTINE_ENTRY(body_B9D0<3>, 0); }
void func_B9D0_b4() { ROUTINE_ENTRY(body_B9D0<4>, 0); }
void func_B9D0_b5() { ROUTINE_ENTRY(body_B9D0<5>, 0); }

// The divider's loop and tail entered in its middle.
//
//   B9E5  ROL $0617
//   B9E8  LDA $0617
//   B9EB  CMP $0616
//   B9EE  BCC $B9F6
//   B9F0  SBC $0616
//   B9F3  STA $0617
//   B9F6  ROL $0610
//   B9F9  ROL $0611
//   B9FC  DEX
//   B9FD  BNE $B9E5
//   B9FF  LDA $0610
//   BA02  STA $0614
//   BA05  LDA $0611
//   BA08  STA $0615
//   BA0B  PLA
//   BA0C  STA $0611
//   BA0F  PLA
//   BA10  STA $0610
//   BA13  RTS
static void body_B9E5(int entry) {
    switch (entry) {
        case 1: goto L_B9F3;
    }
L_B9E5:
    rol_abs(0x0617);
    lda_abs(0x0617);
    cmp_abs(0x0616);
    if (bcc()) goto L_B9F6;
    sbc_abs(0x0616);
L_B9F3:
    sta_abs(0x0617);
L_B9F6:
    rol_abs(0x0610);
    rol_abs(0x0611);
    dex();
    if (bne_back()) goto L_B9E5;
    lda_abs(0x0610);
    sta_abs(0x0614);
    lda_abs(0x0611);
    sta_abs(0x0615);
    pla();
    sta_abs(0x0611);
    pla();
    sta_abs(0x0610);
    return rts();
}

void func_B9E5_b0() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9E5_b1() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9E5_b2() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9E5_b3() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9E5_b4() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9E5_b5() { ROUTINE_ENTRY(body_B9E5, 0); }
void func_B9F3_b0() { ROUTINE_ENTRY(body_B9E5, 1); }
void func_B9F3_b1() { ROUTINE_ENTRY(body_B9E5, 1); }
void func_B9F3_b2() { ROUTINE_ENTRY(body_B9E5, 1); }
void func_B9F3_b3() { ROUTINE_ENTRY(body_B9E5, 1); }
void func_B9F3_b4() { ROUTINE_ENTRY(body_B9E5, 1); }
void func_B9F3_b5() { ROUTINE_ENTRY(body_B9E5, 1); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B7DC, 0),
    DISPATCH_ROW_BANK(B7DC, 1),
    DISPATCH_ROW_BANK(B7DC, 2),
    DISPATCH_ROW_BANK(B7DC, 3),
    DISPATCH_ROW_BANK(B7DC, 4),
    DISPATCH_ROW_BANK(B7DC, 5),
    DISPATCH_ROW_BANK(B7FB, 0),
    DISPATCH_ROW_BANK(B7FB, 1),
    DISPATCH_ROW_BANK(B7FB, 2),
    DISPATCH_ROW_BANK(B7FB, 3),
    DISPATCH_ROW_BANK(B7FB, 4),
    DISPATCH_ROW_BANK(B7FB, 5),
    DISPATCH_ROW_BANK(B809, 0),
    DISPATCH_ROW_BANK(B809, 1),
    DISPATCH_ROW_BANK(B809, 2),
    DISPATCH_ROW_BANK(B809, 3),
    DISPATCH_ROW_BANK(B809, 4),
    DISPATCH_ROW_BANK(B809, 5),
    DISPATCH_ROW_BANK(B817, 0),
    DISPATCH_ROW_BANK(B817, 1),
    DISPATCH_ROW_BANK(B817, 2),
    DISPATCH_ROW_BANK(B817, 3),
    DISPATCH_ROW_BANK(B817, 4),
    DISPATCH_ROW_BANK(B817, 5),
    DISPATCH_ROW_BANK(B81F, 0),
    DISPATCH_ROW_BANK(B81F, 1),
    DISPATCH_ROW_BANK(B81F, 2),
    DISPATCH_ROW_BANK(B81F, 3),
    DISPATCH_ROW_BANK(B81F, 4),
    DISPATCH_ROW_BANK(B81F, 5),
    DISPATCH_ROW_BANK(B83E, 0),
    DISPATCH_ROW_BANK(B83E, 1),
    DISPATCH_ROW_BANK(B83E, 2),
    DISPATCH_ROW_BANK(B83E, 3),
    DISPATCH_ROW_BANK(B83E, 4),
    DISPATCH_ROW_BANK(B83E, 5),
    DISPATCH_ROW_BANK(B864, 0),
    DISPATCH_ROW_BANK(B864, 1),
    DISPATCH_ROW_BANK(B864, 2),
    DISPATCH_ROW_BANK(B864, 3),
    DISPATCH_ROW_BANK(B864, 4),
    DISPATCH_ROW_BANK(B864, 5),
    DISPATCH_ROW_BANK(B87F, 0),
    DISPATCH_ROW_BANK(B87F, 1),
    DISPATCH_ROW_BANK(B87F, 2),
    DISPATCH_ROW_BANK(B87F, 3),
    DISPATCH_ROW_BANK(B87F, 4),
    DISPATCH_ROW_BANK(B87F, 5),
    DISPATCH_ROW_BANK(B899, 0),
    DISPATCH_ROW_BANK(B899, 1),
    DISPATCH_ROW_BANK(B899, 2),
    DISPATCH_ROW_BANK(B899, 3),
    DISPATCH_ROW_BANK(B899, 4),
    DISPATCH_ROW_BANK(B899, 5),
    DISPATCH_ROW_BANK(B8A8, 0),
    DISPATCH_ROW_BANK(B8A8, 1),
    DISPATCH_ROW_BANK(B8A8, 2),
    DISPATCH_ROW_BANK(B8A8, 3),
    DISPATCH_ROW_BANK(B8A8, 4),
    DISPATCH_ROW_BANK(B8A8, 5),
    DISPATCH_ROW_BANK(B8AF, 0),
    DISPATCH_ROW_BANK(B8AF, 1),
    DISPATCH_ROW_BANK(B8AF, 2),
    DISPATCH_ROW_BANK(B8AF, 3),
    DISPATCH_ROW_BANK(B8AF, 4),
    DISPATCH_ROW_BANK(B8AF, 5),
    DISPATCH_ROW_BANK(B8C6, 0),
    DISPATCH_ROW_BANK(B8C6, 1),
    DISPATCH_ROW_BANK(B8C6, 2),
    DISPATCH_ROW_BANK(B8C6, 3),
    DISPATCH_ROW_BANK(B8C6, 4),
    DISPATCH_ROW_BANK(B8C6, 5),
    DISPATCH_ROW_BANK(B8D6, 0),
    DISPATCH_ROW_BANK(B8D6, 1),
    DISPATCH_ROW_BANK(B8D6, 2),
    DISPATCH_ROW_BANK(B8D6, 3),
    DISPATCH_ROW_BANK(B8D6, 4),
    DISPATCH_ROW_BANK(B8D6, 5),
    DISPATCH_ROW_BANK(B8D7, 0),
    DISPATCH_ROW_BANK(B8D7, 1),
    DISPATCH_ROW_BANK(B8D7, 2),
    DISPATCH_ROW_BANK(B8D7, 3),
    DISPATCH_ROW_BANK(B8D7, 4),
    DISPATCH_ROW_BANK(B8D7, 5),
    DISPATCH_ROW_BANK(B8E1, 0),
    DISPATCH_ROW_BANK(B8E1, 1),
    DISPATCH_ROW_BANK(B8E1, 2),
    DISPATCH_ROW_BANK(B8E1, 3),
    DISPATCH_ROW_BANK(B8E1, 4),
    DISPATCH_ROW_BANK(B8E1, 5),
    DISPATCH_ROW_BANK(B8F3, 0),
    DISPATCH_ROW_BANK(B8F3, 1),
    DISPATCH_ROW_BANK(B8F3, 2),
    DISPATCH_ROW_BANK(B8F3, 3),
    DISPATCH_ROW_BANK(B8F3, 4),
    DISPATCH_ROW_BANK(B8F3, 5),
    DISPATCH_ROW_BANK(B902, 0),
    DISPATCH_ROW_BANK(B902, 1),
    DISPATCH_ROW_BANK(B902, 2),
    DISPATCH_ROW_BANK(B902, 3),
    DISPATCH_ROW_BANK(B902, 4),
    DISPATCH_ROW_BANK(B902, 5),
    DISPATCH_ROW_BANK(B91C, 0),
    DISPATCH_ROW_BANK(B91C, 1),
    DISPATCH_ROW_BANK(B91C, 2),
    DISPATCH_ROW_BANK(B91C, 3),
    DISPATCH_ROW_BANK(B91C, 4),
    DISPATCH_ROW_BANK(B91C, 5),
    DISPATCH_ROW_BANK(B91D, 0),
    DISPATCH_ROW_BANK(B91D, 1),
    DISPATCH_ROW_BANK(B91D, 2),
    DISPATCH_ROW_BANK(B91D, 3),
    DISPATCH_ROW_BANK(B91D, 4),
    DISPATCH_ROW_BANK(B91D, 5),
    DISPATCH_ROW_BANK(B920, 0),
    DISPATCH_ROW_BANK(B920, 1),
    DISPATCH_ROW_BANK(B920, 2),
    DISPATCH_ROW_BANK(B920, 3),
    DISPATCH_ROW_BANK(B920, 4),
    DISPATCH_ROW_BANK(B920, 5),
    DISPATCH_ROW_BANK(B951, 0),
    DISPATCH_ROW_BANK(B951, 1),
    DISPATCH_ROW_BANK(B951, 2),
    DISPATCH_ROW_BANK(B951, 3),
    DISPATCH_ROW_BANK(B951, 4),
    DISPATCH_ROW_BANK(B951, 5),
    DISPATCH_ROW_BANK(B970, 0),
    DISPATCH_ROW_BANK(B970, 1),
    DISPATCH_ROW_BANK(B970, 2),
    DISPATCH_ROW_BANK(B970, 3),
    DISPATCH_ROW_BANK(B970, 4),
    DISPATCH_ROW_BANK(B970, 5),
    DISPATCH_ROW_BANK(B978, 0),
    DISPATCH_ROW_BANK(B978, 1),
    DISPATCH_ROW_BANK(B978, 2),
    DISPATCH_ROW_BANK(B978, 3),
    DISPATCH_ROW_BANK(B978, 4),
    DISPATCH_ROW_BANK(B978, 5),
    DISPATCH_ROW_BANK(B98C, 0),
    DISPATCH_ROW_BANK(B98C, 1),
    DISPATCH_ROW_BANK(B98C, 2),
    DISPATCH_ROW_BANK(B98C, 3),
    DISPATCH_ROW_BANK(B98C, 4),
    DISPATCH_ROW_BANK(B98C, 5),
    DISPATCH_ROW_BANK(B9A8, 0),
    DISPATCH_ROW_BANK(B9A8, 1),
    DISPATCH_ROW_BANK(B9A8, 2),
    DISPATCH_ROW_BANK(B9A8, 3),
    DISPATCH_ROW_BANK(B9A8, 4),
    DISPATCH_ROW_BANK(B9A8, 5),
    DISPATCH_ROW_BANK(B9BC, 0),
    DISPATCH_ROW_BANK(B9BC, 1),
    DISPATCH_ROW_BANK(B9BC, 2),
    DISPATCH_ROW_BANK(B9BC, 3),
    DISPATCH_ROW_BANK(B9BC, 4),
    DISPATCH_ROW_BANK(B9BC, 5),
    DISPATCH_ROW_BANK(B9D0, 0),
    DISPATCH_ROW_BANK(B9D0, 1),
    DISPATCH_ROW_BANK(B9D0, 2),
    DISPATCH_ROW_BANK(B9D0, 3),
    DISPATCH_ROW_BANK(B9D0, 4),
    DISPATCH_ROW_BANK(B9D0, 5),
    DISPATCH_ROW_BANK(B9E5, 0),
    DISPATCH_ROW_BANK(B9E5, 1),
    DISPATCH_ROW_BANK(B9E5, 2),
    DISPATCH_ROW_BANK(B9E5, 3),
    DISPATCH_ROW_BANK(B9E5, 4),
    DISPATCH_ROW_BANK(B9E5, 5),
    DISPATCH_ROW_BANK(B9F3, 0),
    DISPATCH_ROW_BANK(B9F3, 1),
    DISPATCH_ROW_BANK(B9F3, 2),
    DISPATCH_ROW_BANK(B9F3, 3),
    DISPATCH_ROW_BANK(B9F3, 4),
    DISPATCH_ROW_BANK(B9F3, 5),
};
}  // namespace

extern const DispatchList game_sound_triangle_dispatch = {rows, std::size(rows)};
