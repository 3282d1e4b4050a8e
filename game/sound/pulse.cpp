// Pulse effects: pulse-1 effects on channel 1 and the two-pulse effects on
// channel 4.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Two-pulse end: both pulses silent with their sweeps off, the request
// ends, both channels go back to the music, whose pulse registers are to be
// rewritten.
//
//   B5FD  LDA #$10
//   B5FF  STA $4000
//   B602  STA $4004
//   B605  LDA #$7F
//   B607  STA $4001
//   B60A  STA $4005
//   B60D  JSR $B4D2         effect end
//   B610  LDA #$00
//   B612  STA $0653
//   B615  STA $0654
//   B618  INC $0607         MusicRegisterRestore
//   B61B  RTS
template <int B>
void body_B5FD(int entry) {
    lda_imm(0x10);
    sta_abs(0x4000);
    sta_abs(0x4004);
    lda_imm(0x7F);
    sta_abs(0x4001);
    sta_abs(0x4005);
    if (jsr(0xB60D, k_B4D2[B])) return;
    lda_imm(0x00);
    sta_abs(0x0653);
    sta_abs(0x0654);
    inc_abs(0x0607);
    return rts();
}

void func_B5FD_b0() { ROUTINE_ENTRY(body_B5FD<0>, 0); }
void func_B5FD_b1() { ROUTINE_ENTRY(body_B5FD<1>, 0); }
void func_B5FD_b2() { ROUTINE_ENTRY(body_B5FD<2>, 0); }
void func_B5FD_b3() { ROUTINE_ENTRY(body_B5FD<3>, 0); }
void func_B5FD_b4() { ROUTINE_ENTRY(body_B5FD<4>, 0); }
void func_B5FD_b5() { ROUTINE_ENTRY(body_B5FD<5>, 0); }

// Two-pulse start: sets $B25D and $B259, four frames per step (the A the
// writer returns).
//
//   B61C  LDY #$5D
//   B61E  JSR $B398
//   B621  LDY #$59
//   B623  JMP $B5D5
template <int B>
void body_B61C(int entry) {
    ldy_imm(0x5D);
    if (jsr(0xB61E, k_B398[B])) return;
    ldy_imm(0x59);
    return jmp_to(k_B5D5[B]);
}

void func_B61C_b0() { ROUTINE_ENTRY(body_B61C<0>, 0); }
void func_B61C_b1() { ROUTINE_ENTRY(body_B61C<1>, 0); }
void func_B61C_b2() { ROUTINE_ENTRY(body_B61C<2>, 0); }
void func_B61C_b3() { ROUTINE_ENTRY(body_B61C<3>, 0); }
void func_B61C_b4() { ROUTINE_ENTRY(body_B61C<4>, 0); }
void func_B61C_b5() { ROUTINE_ENTRY(body_B61C<5>, 0); }

// Bank 1's translation: one body for the effect and its tail.
//
//   B626  INC $0671
//   B629  LDY $0671
//   B62C  LDA $B66C,Y
//   B62F  STA $4000
//   B632  STA $4004
//   B635  CPY #$14
//   B637  BNE $B63C
//   B639  JMP $B5FD
//   B63C  CPY #$06
//   B63E  BCS $B64F
//   B640  INC $0675
//   B643  INC $0675
//   B646  INC $0679
//   B649  INC $0679
//   B64C  JMP $B65C
//   B64F  LDA $2E
//   B651  ORA #$10
//   B653  AND #$7F
//   B655  STA $0679
//   B658  ROL A
//   B659  STA $0675
//   B65C  LDA $0675
//   B65F  STA $4006
//   B662  LDA $0679
//   B665  STA $4002
//   B668  RTS
template <int B>
void body_B626_1(int entry) {
    switch (entry) {
        case 1: goto L_B65C;
    }
    inc_abs(0x0671);
    ldy_abs(0x0671);
    lda_absy(0xB66C);
    sta_abs(0x4000);
    sta_abs(0x4004);
    cpy_imm(0x14);
    if (bne()) goto L_B63C;
    return jmp_to(k_B5FD[B]);
L_B63C:
    cpy_imm(0x06);
    if (bcs()) goto L_B64F;
    inc_abs(0x0675);
    inc_abs(0x0675);
    inc_abs(0x0679);
    inc_abs(0x0679);
    jmp(); goto L_B65C;
L_B64F:
    lda_zp(0x2E);
    ora_imm(0x10);
    and_imm(0x7F);
    sta_abs(0x0679);
    rol_a();
    sta_abs(0x0675);
L_B65C:
    lda_abs(0x0675);
    sta_abs(0x4006);
    lda_abs(0x0679);
    sta_abs(0x4002);
    return rts();
}

void func_B626_b1() { ROUTINE_ENTRY(body_B626_1<1>, 0); }
void func_B65C_b1() { ROUTINE_ENTRY(body_B626_1<1>, 1); }

// Two-pulse effect of twenty frames: a volume byte from $B66C per frame
// for both pulses; period lows rising by two for five frames, then random
// pairs (pulse 2's twice pulse 1's plus one).
//
//   B626  INC $0671         frame number
//   B629  LDY $0671
//   B62C  LDA $B66C,Y
//   B62F  STA $4000
//   B632  STA $4004
//   B635  CPY #$14
//   B637  BNE $B63C
//   B639  JMP $B5FD         end in frame 20
//   B63C  CPY #$06
//   B63E  BCS $B64F
//   B640  INC $0675
//   B643  INC $0675
//   B646  INC $0679
//   B649  INC $0679
//   B64C  JMP $B65C
//   B64F  LDA $2E           RandomSeed
//   B651  ORA #$10
//   B653  AND #$7F
//   B655  STA $0679
//   B658  ROL A             carry set by CPY #$06
//   B659  STA $0675
//   B65C  LDA $0675
//   B65F  STA $4006
//   B662  LDA $0679
//   B665  STA $4002
//   B668  RTS
template <int B>
void body_B626(int entry) {
    switch (entry) {
        case 1: goto L_B65C;
    }
    inc_abs(0x0671);
    ldy_abs(0x0671);
    lda_absy(0xB66C);
    sta_abs(0x4000);
    sta_abs(0x4004);
    cpy_imm(0x14);
    if (bne()) goto L_B63C;
    return jmp_to(k_B5FD[B]);
L_B63C:
    cpy_imm(0x06);
    if (bcs()) goto L_B64F;
    inc_abs(0x0675);
    inc_abs(0x0675);
    inc_abs(0x0679);
    inc_abs(0x0679);
    return jmp_to(k_B65C[B]);
L_B64F:
    lda_zp(0x2E);
    ora_imm(0x10);
    and_imm(0x7F);
    sta_abs(0x0679);
    rol_a();
    sta_abs(0x0675);
L_B65C:
    lda_abs(0x0675);
    sta_abs(0x4006);
    lda_abs(0x0679);
    sta_abs(0x4002);
    return rts();
}

void func_B626_b0() { ROUTINE_ENTRY(body_B626<0>, 0); }
void func_B626_b2() { ROUTINE_ENTRY(body_B626<2>, 0); }
void func_B626_b3() { ROUTINE_ENTRY(body_B626<3>, 0); }
void func_B626_b4() { ROUTINE_ENTRY(body_B626<4>, 0); }
void func_B626_b5() { ROUTINE_ENTRY(body_B626<5>, 0); }
void func_B65C_b0() { ROUTINE_ENTRY(body_B626<0>, 1); }
void func_B65C_b2() { ROUTINE_ENTRY(body_B626<2>, 1); }
void func_B65C_b3() { ROUTINE_ENTRY(body_B626<3>, 1); }
void func_B65C_b4() { ROUTINE_ENTRY(body_B626<4>, 1); }
void func_B65C_b5() { ROUTINE_ENTRY(body_B626<5>, 1); }

// Two-pulse noise of random period lows until the first step ends it.
//
//   B680  JSR $B4D9
//   B683  BNE $B688
//   B685  JMP $B5FD
//   B688  LDY #$55
//   B68A  JSR $B398
//   B68D  LDA $2E
//   B68F  AND #$0F
//   B691  STA $4002
//   B694  LDY #$55
//   B696  JSR $B3A4
//   B699  LDA $2E
//   B69B  LSR A
//   B69C  LSR A
//   B69D  AND #$0F
//   B69F  STA $4006
//   B6A2  RTS
template <int B>
void body_B680(int entry) {
    if (jsr(0xB680, k_B4D9[B])) return;
    if (bne()) goto L_B688;
    return jmp_to(k_B5FD[B]);
L_B688:
    ldy_imm(0x55);
    if (jsr(0xB68A, k_B398[B])) return;
    lda_zp(0x2E);
    and_imm(0x0F);
    sta_abs(0x4002);
    ldy_imm(0x55);
    if (jsr(0xB696, k_B3A4[B])) return;
    lda_zp(0x2E);
    lsr_a();
    lsr_a();
    and_imm(0x0F);
    sta_abs(0x4006);
    return rts();
}

void func_B680_b0() { ROUTINE_ENTRY(body_B680<0>, 0); }
void func_B680_b1() { ROUTINE_ENTRY(body_B680<1>, 0); }
void func_B680_b2() { ROUTINE_ENTRY(body_B680<2>, 0); }
void func_B680_b3() { ROUTINE_ENTRY(body_B680<3>, 0); }
void func_B680_b4() { ROUTINE_ENTRY(body_B680<4>, 0); }
void func_B680_b5() { ROUTINE_ENTRY(body_B680<5>, 0); }

// Two-pulse start with random period lows and 1-4 frames per step.
//
//   B6A3  LDY #$55
//   B6A5  JSR $B398
//   B6A8  LDA $2E
//   B6AA  AND #$0F
//   B6AC  STA $4002
//   B6AF  LDA $2E
//   B6B1  AND #$03
//   B6B3  CLC
//   B6B4  ADC #$01
//   B6B6  LDY #$55
//   B6B8  JSR $B5D5
//   B6BB  LDA $2E
//   B6BD  LSR A
//   B6BE  LSR A
//   B6BF  AND #$0F
//   B6C1  STA $4006
//   B6C4  RTS
template <int B>
void body_B6A3(int entry) {
    ldy_imm(0x55);
    if (jsr(0xB6A5, k_B398[B])) return;
    lda_zp(0x2E);
    and_imm(0x0F);
    sta_abs(0x4002);
    lda_zp(0x2E);
    and_imm(0x03);
    clc();
    adc_imm(0x01);
    ldy_imm(0x55);
    if (jsr(0xB6B8, k_B5D5[B])) return;
    lda_zp(0x2E);
    lsr_a();
    lsr_a();
    and_imm(0x0F);
    sta_abs(0x4006);
    return rts();
}

void func_B6A3_b0() { ROUTINE_ENTRY(body_B6A3<0>, 0); }
void func_B6A3_b1() { ROUTINE_ENTRY(body_B6A3<1>, 0); }
void func_B6A3_b2() { ROUTINE_ENTRY(body_B6A3<2>, 0); }
void func_B6A3_b3() { ROUTINE_ENTRY(body_B6A3<3>, 0); }
void func_B6A3_b4() { ROUTINE_ENTRY(body_B6A3<4>, 0); }
void func_B6A3_b5() { ROUTINE_ENTRY(body_B6A3<5>, 0); }

//   B6C4  RTS
template <int B>
void body_B6C4(int entry) {
    return rts();
}

void func_B6C4_b0() { ROUTINE_ENTRY(body_B6C4<0>, 0); }
void func_B6C4_b1() { ROUTINE_ENTRY(body_B6C4<1>, 0); }
void func_B6C4_b2() { ROUTINE_ENTRY(body_B6C4<2>, 0); }
void func_B6C4_b3() { ROUTINE_ENTRY(body_B6C4<3>, 0); }
void func_B6C4_b4() { ROUTINE_ENTRY(body_B6C4<4>, 0); }
void func_B6C4_b5() { ROUTINE_ENTRY(body_B6C4<5>, 0); }

// Two-pulse start: sets $B261 and $B265, 32 frames per step.
//
//   B6C5  LDY #$61
//   B6C7  JSR $B398
//   B6CA  LDA #$20
//   B6CC  LDY #$65
//   B6CE  JMP $B5D5
template <int B>
void body_B6C5(int entry) {
    ldy_imm(0x61);
    if (jsr(0xB6C7, k_B398[B])) return;
    lda_imm(0x20);
    ldy_imm(0x65);
    return jmp_to(k_B5D5[B]);
}

void func_B6C5_b0() { ROUTINE_ENTRY(body_B6C5<0>, 0); }
void func_B6C5_b1() { ROUTINE_ENTRY(body_B6C5<1>, 0); }
void func_B6C5_b2() { ROUTINE_ENTRY(body_B6C5<2>, 0); }
void func_B6C5_b3() { ROUTINE_ENTRY(body_B6C5<3>, 0); }
void func_B6C5_b4() { ROUTINE_ENTRY(body_B6C5<4>, 0); }
void func_B6C5_b5() { ROUTINE_ENTRY(body_B6C5<5>, 0); }

// Two-pulse wait: the sets sound until the first step ends the effect.
//
//   B6D1  JSR $B4D9
//   B6D4  BNE $B6C4
//   B6D6  JMP $B5FD
template <int B>
void body_B6D1(int entry) {
    if (jsr(0xB6D1, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB6C4);
    return jmp_to(k_B5FD[B]);
}

void func_B6D1_b0() { ROUTINE_ENTRY(body_B6D1<0>, 0); }
void func_B6D1_b1() { ROUTINE_ENTRY(body_B6D1<1>, 0); }
void func_B6D1_b2() { ROUTINE_ENTRY(body_B6D1<2>, 0); }
void func_B6D1_b3() { ROUTINE_ENTRY(body_B6D1<3>, 0); }
void func_B6D1_b4() { ROUTINE_ENTRY(body_B6D1<4>, 0); }
void func_B6D1_b5() { ROUTINE_ENTRY(body_B6D1<5>, 0); }

// Pulse 1: one period low of the list at $B6D9 per step; a 0 ends it.
//
//   B6E0  JSR $B4D9
//   B6E3  BNE $B6FC
//   B6E5  LDY $0671
//   B6E8  LDA $B6D9,Y
//   B6EB  BNE $B6F0
//   B6ED  JMP $B722
//   B6F0  STA $4002
//   B6F3  LDA $B274
//   B6F6  STA $4003
//   B6F9  INC $0671
//   B6FC  RTS
template <int B>
void body_B6E0(int entry) {
    if (jsr(0xB6E0, k_B4D9[B])) return;
    if (bne()) goto L_B6FC;
    ldy_abs(0x0671);
    lda_absy(0xB6D9);
    if (bne()) goto L_B6F0;
    return jmp_to(k_B722[B]);
L_B6F0:
    sta_abs(0x4002);
    lda_abs(0xB274);
    sta_abs(0x4003);
    inc_abs(0x0671);
L_B6FC:
    return rts();
}

void func_B6E0_b0() { ROUTINE_ENTRY(body_B6E0<0>, 0); }
void func_B6E0_b1() { ROUTINE_ENTRY(body_B6E0<1>, 0); }
void func_B6E0_b2() { ROUTINE_ENTRY(body_B6E0<2>, 0); }
void func_B6E0_b3() { ROUTINE_ENTRY(body_B6E0<3>, 0); }
void func_B6E0_b4() { ROUTINE_ENTRY(body_B6E0<4>, 0); }
void func_B6E0_b5() { ROUTINE_ENTRY(body_B6E0<5>, 0); }

//   B6FC  RTS
template <int B>
void body_B6FC(int entry) {
    return rts();
}

void func_B6FC_b0() { ROUTINE_ENTRY(body_B6FC<0>, 0); }
void func_B6FC_b1() { ROUTINE_ENTRY(body_B6FC<1>, 0); }
void func_B6FC_b2() { ROUTINE_ENTRY(body_B6FC<2>, 0); }
void func_B6FC_b3() { ROUTINE_ENTRY(body_B6FC<3>, 0); }
void func_B6FC_b4() { ROUTINE_ENTRY(body_B6FC<4>, 0); }
void func_B6FC_b5() { ROUTINE_ENTRY(body_B6FC<5>, 0); }

// Pulse-1 starts with fixed values, through the JMP $B482 at $B769.
//
//   B6FD  LDA #$05
//   B6FF  LDY #$71
//   B701  BNE $B769
template <int B>
void body_B6FD(int entry) {
    lda_imm(0x05);
    ldy_imm(0x71);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B6FD_b1() { ROUTINE_ENTRY(body_B6FD<1>, 0); }

// Pulse 1: the set $B26D again at steps 1 and 2, the end at step 3.
//
//   B703  JSR $B4D9
//   B706  BNE $B6FC
//   B708  INC $0671
//   B70B  LDA $0671
//   B70E  CMP #$03
//   B710  BEQ $B722
//   B712  LDY #$6D
//   B714  JMP $B398
//   B722  LDA #$10
//   B724  STA $4000
//   B727  LDA #$00
//   B729  STA $0653
//   B72C  JSR $B4D2
//   B72F  INC $0607
//   B732  RTS
template <int B>
void body_B703(int entry) {
    if (jsr(0xB703, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB6FC);
    inc_abs(0x0671);
    lda_abs(0x0671);
    cmp_imm(0x03);
    if (beq()) goto L_B722;
    ldy_imm(0x6D);
    return jmp_to(k_B398[B]);
L_B722:
    lda_imm(0x10);
    sta_abs(0x4000);
    lda_imm(0x00);
    sta_abs(0x0653);
    if (jsr(0xB72C, k_B4D2[B])) return;
    inc_abs(0x0607);
    return rts();
}

void func_B703_b0() { ROUTINE_ENTRY(body_B703<0>, 0); }
void func_B703_b1() { ROUTINE_ENTRY(body_B703<1>, 0); }
void func_B703_b2() { ROUTINE_ENTRY(body_B703<2>, 0); }
void func_B703_b3() { ROUTINE_ENTRY(body_B703<3>, 0); }
void func_B703_b4() { ROUTINE_ENTRY(body_B703<4>, 0); }
void func_B703_b5() { ROUTINE_ENTRY(body_B703<5>, 0); }

//   B717  LDA #$06
//   B719  LDY #$6D
//   B71B  BNE $B769
template <int B>
void body_B717(int entry) {
    lda_imm(0x06);
    ldy_imm(0x6D);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B717_b1() { ROUTINE_ENTRY(body_B717<1>, 0); }

// Pulse 1: the set alone for one step.
//
//   B71D  JSR $B4D9
//   B720  BNE $B6FC
//   B722  LDA #$10
//   B724  STA $4000
//   B727  LDA #$00
//   B729  STA $0653
//   B72C  JSR $B4D2
//   B72F  INC $0607
//   B732  RTS
template <int B>
void body_B71D(int entry) {
    if (jsr(0xB71D, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB6FC);
    lda_imm(0x10);
    sta_abs(0x4000);
    lda_imm(0x00);
    sta_abs(0x0653);
    if (jsr(0xB72C, k_B4D2[B])) return;
    inc_abs(0x0607);
    return rts();
}

void func_B71D_b0() { ROUTINE_ENTRY(body_B71D<0>, 0); }
void func_B71D_b1() { ROUTINE_ENTRY(body_B71D<1>, 0); }
void func_B71D_b2() { ROUTINE_ENTRY(body_B71D<2>, 0); }
void func_B71D_b3() { ROUTINE_ENTRY(body_B71D<3>, 0); }
void func_B71D_b4() { ROUTINE_ENTRY(body_B71D<4>, 0); }
void func_B71D_b5() { ROUTINE_ENTRY(body_B71D<5>, 0); }

// Pulse-1 end: silent, back to the music, its registers to be rewritten.
//
//   B722  LDA #$10
//   B724  STA $4000
//   B727  LDA #$00
//   B729  STA $0653         EffectBusy, pulse 1
//   B72C  JSR $B4D2         effect end
//   B72F  INC $0607         MusicRegisterRestore
//   B732  RTS
template <int B>
void body_B722(int entry) {
    lda_imm(0x10);
    sta_abs(0x4000);
    lda_imm(0x00);
    sta_abs(0x0653);
    if (jsr(0xB72C, k_B4D2[B])) return;
    inc_abs(0x0607);
    return rts();
}

void func_B722_b0() { ROUTINE_ENTRY(body_B722<0>, 0); }
void func_B722_b1() { ROUTINE_ENTRY(body_B722<1>, 0); }
void func_B722_b2() { ROUTINE_ENTRY(body_B722<2>, 0); }
void func_B722_b3() { ROUTINE_ENTRY(body_B722<3>, 0); }
void func_B722_b4() { ROUTINE_ENTRY(body_B722<4>, 0); }
void func_B722_b5() { ROUTINE_ENTRY(body_B722<5>, 0); }

// Pulse-1 start unless the song of mask $04 plays.
//
//   B733  LDA $068D         SoundCurrent, song
//   B736  CMP #$04
//   B738  BEQ $B6FC
//   B73A  LDA #$0C
//   B73C  LDY #$81
//   B73E  BNE $B769
template <int B>
void body_B733(int entry) {
    lda_abs(0x068D);
    cmp_imm(0x04);
    if (beq()) return transfer_dispatch(0xB6FC);
    lda_imm(0x0C);
    ldy_imm(0x81);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B733_b1() { ROUTINE_ENTRY(body_B733<1>, 0); }

//   B740  LDA #$08
//   B742  LDY #$85
//   B744  BNE $B769
template <int B>
void body_B740(int entry) {
    lda_imm(0x08);
    ldy_imm(0x85);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B740_b1() { ROUTINE_ENTRY(body_B740<1>, 0); }

// Shot sound: with ShotSoundFlags bit 0 set it always starts (set $B291);
// otherwise not over a pulse-1 effect of mask bits $CC, and bit 7 picks
// set $B279 or $B27D.
//
//   B746  LDA $061F         ShotSoundFlags
//   B749  LSR A
//   B74A  BCC $B753
//   B74C  LDA #$07
//   B74E  LDY #$91
//   B750  JMP $B482
//   B753  LDA $0689
//   B756  AND #$CC
//   B758  BNE $B6FC
//   B75A  LDA $061F
//   B75D  ASL A
//   B75E  LDA #$07
//   B760  LDY #$79
//   B762  BCS $B769
//   B764  LDA #$03
//   B766  LDY #$7D
//   B768  BNE $B769
template <int B>
void body_B746(int entry) {
    lda_abs(0x061F);
    lsr_a();
    if (bcc()) goto L_B753;
    lda_imm(0x07);
    ldy_imm(0x91);
    return jmp_to(k_B482[B]);
L_B753:
    lda_abs(0x0689);
    and_imm(0xCC);
    if (bne()) return transfer_dispatch(0xB6FC);
    lda_abs(0x061F);
    asl_a();
    lda_imm(0x07);
    ldy_imm(0x79);
    if (bcs()) return transfer_dispatch(0xB769);
    lda_imm(0x03);
    ldy_imm(0x7D);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B746_b1() { ROUTINE_ENTRY(body_B746<1>, 0); }

//   B765  LDA #$0B
//   B767  LDY #$75
//   B769  JMP $B482
template <int B>
void body_B765(int entry) {
    lda_imm(0x0B);
    ldy_imm(0x75);
    return jmp_to(k_B482[B]);
}

void func_B765_b1() { ROUTINE_ENTRY(body_B765<1>, 0); }

//   B769  JMP $B482
template <int B>
void body_B769(int entry) {
    return jmp_to(k_B482[B]);
}

void func_B769_b1() { ROUTINE_ENTRY(body_B769<1>, 0); }

// Pulse-1 start whose values depend on the song of mask $04.
//
//   B76C  LDA $068D
//   B76F  CMP #$04
//   B771  BNE $B779
//   B773  LDA #$07
//   B775  LDY #$69
//   B777  BNE $B769
//   B779  LDA #$16
//   B77B  LDY #$89
//   B77D  BNE $B769
template <int B>
void body_B76C(int entry) {
    lda_abs(0x068D);
    cmp_imm(0x04);
    if (bne()) goto L_B779;
    lda_imm(0x07);
    ldy_imm(0x69);
    if (bne()) return transfer_dispatch(0xB769);
L_B779:
    lda_imm(0x16);
    ldy_imm(0x89);
    if (bne()) return transfer_dispatch(0xB769);
}

void func_B76C_b1() { ROUTINE_ENTRY(body_B76C<1>, 0); }

// Pulse 1: with ShotSoundFlags bit 0 clear the set for one step; with it
// set, period lows alternating from $B7A8 each frame, and a 0 there starts
// the effect afresh ($B7AA).
//
//   B77F  LDA $061F
//   B782  LSR A
//   B783  BCS $B78D
//   B785  JSR $B4D9
//   B788  BNE $B7A3
//   B78A  JMP $B722
//   B78D  JSR $B4D9
//   B790  BEQ $B78A
//   B792  LDA $0671
//   B795  AND #$01
//   B797  TAY
//   B798  LDA $B7A8,Y
//   B79B  BEQ $B7AA
//   B79D  STA $4002
//   B7A0  INC $0671
//   B7A3  RTS
//   B7AA  LDA #$08
//   B7AC  LDY #$8D
//   B7AE  JMP $B482
template <int B>
void body_B77F(int entry) {
    lda_abs(0x061F);
    lsr_a();
    if (bcs()) goto L_B78D;
    if (jsr(0xB785, k_B4D9[B])) return;
    if (bne()) goto L_B7A3;
L_B78A:
    return jmp_to(k_B722[B]);
L_B78D:
    if (jsr(0xB78D, k_B4D9[B])) return;
    if (beq_back()) goto L_B78A;
    lda_abs(0x0671);
    and_imm(0x01);
    tay();
    lda_absy(0xB7A8);
    if (beq()) goto L_B7AA;
    sta_abs(0x4002);
    inc_abs(0x0671);
L_B7A3:
    return rts();
L_B7AA:
    lda_imm(0x08);
    ldy_imm(0x8D);
    return jmp_to(k_B482[B]);
}

void func_B77F_b0() { ROUTINE_ENTRY(body_B77F<0>, 0); }
void func_B77F_b1() { ROUTINE_ENTRY(body_B77F<1>, 0); }
void func_B77F_b2() { ROUTINE_ENTRY(body_B77F<2>, 0); }
void func_B77F_b3() { ROUTINE_ENTRY(body_B77F<3>, 0); }
void func_B77F_b4() { ROUTINE_ENTRY(body_B77F<4>, 0); }
void func_B77F_b5() { ROUTINE_ENTRY(body_B77F<5>, 0); }

//   B7AA  LDA #$08
//   B7AC  LDY #$8D
//   B7AE  JMP $B482
template <int B>
void body_B7AA(int entry) {
    lda_imm(0x08);
    ldy_imm(0x8D);
    return jmp_to(k_B482[B]);
}

void func_B7AA_b1() { ROUTINE_ENTRY(body_B7AA<1>, 0); }

// Pulse 1: period lows alternating from $B7D7 each frame, a volume byte of
// the list at $B7D9 per step; a 0 volume byte ends the effect.
//
//   B7B1  JSR $B4D9
//   B7B4  BNE $B7C7
//   B7B6  LDY $0675
//   B7B9  INC $0675
//   B7BC  LDA $B7D9,Y
//   B7BF  STA $4000
//   B7C2  BNE $B7D6
//   B7C4  JMP $B722
//   B7C7  LDA $0671
//   B7CA  AND #$01
//   B7CC  TAY
//   B7CD  LDA $B7D7,Y
//   B7D0  STA $4002
//   B7D3  INC $0671
//   B7D6  RTS
template <int B>
void body_B7B1(int entry) {
    if (jsr(0xB7B1, k_B4D9[B])) return;
    if (bne()) goto L_B7C7;
    ldy_abs(0x0675);
    inc_abs(0x0675);
    lda_absy(0xB7D9);
    sta_abs(0x4000);
    if (bne()) goto L_B7D6;
    return jmp_to(k_B722[B]);
L_B7C7:
    lda_abs(0x0671);
    and_imm(0x01);
    tay();
    lda_absy(0xB7D7);
    sta_abs(0x4002);
    inc_abs(0x0671);
L_B7D6:
    return rts();
}

void func_B7B1_b0() { ROUTINE_ENTRY(body_B7B1<0>, 0); }
void func_B7B1_b1() { ROUTINE_ENTRY(body_B7B1<1>, 0); }
void func_B7B1_b2() { ROUTINE_ENTRY(body_B7B1<2>, 0); }
void func_B7B1_b3() { ROUTINE_ENTRY(body_B7B1<3>, 0); }
void func_B7B1_b4() { ROUTINE_ENTRY(body_B7B1<4>, 0); }
void func_B7B1_b5() { ROUTINE_ENTRY(body_B7B1<5>, 0); }

//   B7D6  RTS
template <int B>
void body_B7D6(int entry) {
    return rts();
}

void func_B7D6_b0() { ROUTINE_ENTRY(body_B7D6<0>, 0); }
void func_B7D6_b1() { ROUTINE_ENTRY(body_B7D6<1>, 0); }
void func_B7D6_b2() { ROUTINE_ENTRY(body_B7D6<2>, 0); }
void func_B7D6_b3() { ROUTINE_ENTRY(body_B7D6<3>, 0); }
void func_B7D6_b4() { ROUTINE_ENTRY(body_B7D6<4>, 0); }
void func_B7D6_b5() { ROUTINE_ENTRY(body_B7D6<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B5FD, 0),
    DISPATCH_ROW_BANK(B5FD, 1),
    DISPATCH_ROW_BANK(B5FD, 2),
    DISPATCH_ROW_BANK(B5FD, 3),
    DISPATCH_ROW_BANK(B5FD, 4),
    DISPATCH_ROW_BANK(B5FD, 5),
    DISPATCH_ROW_BANK(B61C, 0),
    DISPATCH_ROW_BANK(B61C, 1),
    DISPATCH_ROW_BANK(B61C, 2),
    DISPATCH_ROW_BANK(B61C, 3),
    DISPATCH_ROW_BANK(B61C, 4),
    DISPATCH_ROW_BANK(B61C, 5),
    DISPATCH_ROW_BANK(B626, 1),
    DISPATCH_ROW_BANK(B65C, 1),
    DISPATCH_ROW_BANK(B626, 0),
    DISPATCH_ROW_BANK(B626, 2),
    DISPATCH_ROW_BANK(B626, 3),
    DISPATCH_ROW_BANK(B626, 4),
    DISPATCH_ROW_BANK(B626, 5),
    DISPATCH_ROW_BANK(B65C, 0),
    DISPATCH_ROW_BANK(B65C, 2),
    DISPATCH_ROW_BANK(B65C, 3),
    DISPATCH_ROW_BANK(B65C, 4),
    DISPATCH_ROW_BANK(B65C, 5),
    DISPATCH_ROW_BANK(B680, 0),
    DISPATCH_ROW_BANK(B680, 1),
    DISPATCH_ROW_BANK(B680, 2),
    DISPATCH_ROW_BANK(B680, 3),
    DISPATCH_ROW_BANK(B680, 4),
    DISPATCH_ROW_BANK(B680, 5),
    DISPATCH_ROW_BANK(B6A3, 0),
    DISPATCH_ROW_BANK(B6A3, 1),
    DISPATCH_ROW_BANK(B6A3, 2),
    DISPATCH_ROW_BANK(B6A3, 3),
    DISPATCH_ROW_BANK(B6A3, 4),
    DISPATCH_ROW_BANK(B6A3, 5),
    DISPATCH_ROW_BANK(B6C4, 0),
    DISPATCH_ROW_BANK(B6C4, 1),
    DISPATCH_ROW_BANK(B6C4, 2),
    DISPATCH_ROW_BANK(B6C4, 3),
    DISPATCH_ROW_BANK(B6C4, 4),
    DISPATCH_ROW_BANK(B6C4, 5),
    DISPATCH_ROW_BANK(B6C5, 0),
    DISPATCH_ROW_BANK(B6C5, 1),
    DISPATCH_ROW_BANK(B6C5, 2),
    DISPATCH_ROW_BANK(B6C5, 3),
    DISPATCH_ROW_BANK(B6C5, 4),
    DISPATCH_ROW_BANK(B6C5, 5),
    DISPATCH_ROW_BANK(B6D1, 0),
    DISPATCH_ROW_BANK(B6D1, 1),
    DISPATCH_ROW_BANK(B6D1, 2),
    DISPATCH_ROW_BANK(B6D1, 3),
    DISPATCH_ROW_BANK(B6D1, 4),
    DISPATCH_ROW_BANK(B6D1, 5),
    DISPATCH_ROW_BANK(B6E0, 0),
    DISPATCH_ROW_BANK(B6E0, 1),
    DISPATCH_ROW_BANK(B6E0, 2),
    DISPATCH_ROW_BANK(B6E0, 3),
    DISPATCH_ROW_BANK(B6E0, 4),
    DISPATCH_ROW_BANK(B6E0, 5),
    DISPATCH_ROW_BANK(B6FC, 0),
    DISPATCH_ROW_BANK(B6FC, 1),
    DISPATCH_ROW_BANK(B6FC, 2),
    DISPATCH_ROW_BANK(B6FC, 3),
    DISPATCH_ROW_BANK(B6FC, 4),
    DISPATCH_ROW_BANK(B6FC, 5),
    SOUND_ROW_ANY(B6FD, 1),
    DISPATCH_ROW_BANK(B703, 0),
    DISPATCH_ROW_BANK(B703, 1),
    DISPATCH_ROW_BANK(B703, 2),
    DISPATCH_ROW_BANK(B703, 3),
    DISPATCH_ROW_BANK(B703, 4),
    DISPATCH_ROW_BANK(B703, 5),
    SOUND_ROW_ANY(B717, 1),
    DISPATCH_ROW_BANK(B71D, 0),
    DISPATCH_ROW_BANK(B71D, 1),
    DISPATCH_ROW_BANK(B71D, 2),
    DISPATCH_ROW_BANK(B71D, 3),
    DISPATCH_ROW_BANK(B71D, 4),
    DISPATCH_ROW_BANK(B71D, 5),
    DISPATCH_ROW_BANK(B722, 0),
    DISPATCH_ROW_BANK(B722, 1),
    DISPATCH_ROW_BANK(B722, 2),
    DISPATCH_ROW_BANK(B722, 3),
    DISPATCH_ROW_BANK(B722, 4),
    DISPATCH_ROW_BANK(B722, 5),
    SOUND_ROW_ANY(B733, 1),
    SOUND_ROW_ANY(B740, 1),
    SOUND_ROW_ANY(B746, 1),
    SOUND_ROW_ANY(B765, 1),
    SOUND_ROW_ANY(B769, 1),
    SOUND_ROW_ANY(B76C, 1),
    DISPATCH_ROW_BANK(B77F, 0),
    DISPATCH_ROW_BANK(B77F, 1),
    DISPATCH_ROW_BANK(B77F, 2),
    DISPATCH_ROW_BANK(B77F, 3),
    DISPATCH_ROW_BANK(B77F, 4),
    DISPATCH_ROW_BANK(B77F, 5),
    SOUND_ROW_ANY(B7AA, 1),
    DISPATCH_ROW_BANK(B7B1, 0),
    DISPATCH_ROW_BANK(B7B1, 1),
    DISPATCH_ROW_BANK(B7B1, 2),
    DISPATCH_ROW_BANK(B7B1, 3),
    DISPATCH_ROW_BANK(B7B1, 4),
    DISPATCH_ROW_BANK(B7B1, 5),
    DISPATCH_ROW_BANK(B7D6, 0),
    DISPATCH_ROW_BANK(B7D6, 1),
    DISPATCH_ROW_BANK(B7D6, 2),
    DISPATCH_ROW_BANK(B7D6, 3),
    DISPATCH_ROW_BANK(B7D6, 4),
    DISPATCH_ROW_BANK(B7D6, 5),
};
}  // namespace

extern const DispatchList game_sound_pulse_dispatch = {rows, std::size(rows)};
