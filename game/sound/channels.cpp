// The effect channels: register-set writers, effect start, remember, end and
// the step timer.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Register-set writers: the four bytes at $B200 + Y to the channel's
// registers, +0 first. Each entry holds its load and the whole copy; the
// branch of the 6502 chain to the shared copy is always taken.
//
//   B398  LDA #$00          pulse 1
//   B39A  BEQ $B3A6
//   B3A6  STA $E0
//   B3A8  LDA #$40
//   B3AA  STA $E1
//   B3AC  STY $E2
//   B3AE  LDA #$B2
//   B3B0  STA $E3
//   B3B2  LDY #$00
//   B3B4  LDA ($E2),Y
//   B3B6  STA ($E0),Y
//   B3B8  INY
//   B3B9  TYA
//   B3BA  CMP #$04
//   B3BC  BNE $B3B4
//   B3BE  RTS
template <int B>
void body_B398(int entry) {
    lda_imm(0x00);
    if (beq()) goto L_B3A6;
L_B3A6:
    sta_zp(0xE0);
    lda_imm(0x40);
    sta_zp(0xE1);
    sty_zp(0xE2);
    lda_imm(0xB2);
    sta_zp(0xE3);
    ldy_imm(0x00);
L_B3B4:
    lda_indy(0xE2);
    sta_indy(0xE0);
    iny();
    tya();
    cmp_imm(0x04);
    if (bne_back()) goto L_B3B4;
    return rts();
}

void func_B398_b0() { ROUTINE_ENTRY(body_B398<0>, 0); }
void func_B398_b1() { ROUTINE_ENTRY(body_B398<1>, 0); }
void func_B398_b2() { ROUTINE_ENTRY(body_B398<2>, 0); }
void func_B398_b3() { ROUTINE_ENTRY(body_B398<3>, 0); }
void func_B398_b4() { ROUTINE_ENTRY(body_B398<4>, 0); }
void func_B398_b5() { ROUTINE_ENTRY(body_B398<5>, 0); }

//   B39C  LDA #$08          triangle
//   B39E  BNE $B3A6
//   B3A6  STA $E0
//   B3A8  LDA #$40
//   B3AA  STA $E1
//   B3AC  STY $E2
//   B3AE  LDA #$B2
//   B3B0  STA $E3
//   B3B2  LDY #$00
//   B3B4  LDA ($E2),Y
//   B3B6  STA ($E0),Y
//   B3B8  INY
//   B3B9  TYA
//   B3BA  CMP #$04
//   B3BC  BNE $B3B4
//   B3BE  RTS
template <int B>
void body_B39C(int entry) {
    lda_imm(0x08);
    if (bne()) goto L_B3A6;
L_B3A6:
    sta_zp(0xE0);
    lda_imm(0x40);
    sta_zp(0xE1);
    sty_zp(0xE2);
    lda_imm(0xB2);
    sta_zp(0xE3);
    ldy_imm(0x00);
L_B3B4:
    lda_indy(0xE2);
    sta_indy(0xE0);
    iny();
    tya();
    cmp_imm(0x04);
    if (bne_back()) goto L_B3B4;
    return rts();
}

void func_B39C_b0() { ROUTINE_ENTRY(body_B39C<0>, 0); }
void func_B39C_b1() { ROUTINE_ENTRY(body_B39C<1>, 0); }
void func_B39C_b2() { ROUTINE_ENTRY(body_B39C<2>, 0); }
void func_B39C_b3() { ROUTINE_ENTRY(body_B39C<3>, 0); }
void func_B39C_b4() { ROUTINE_ENTRY(body_B39C<4>, 0); }
void func_B39C_b5() { ROUTINE_ENTRY(body_B39C<5>, 0); }

//   B3A0  LDA #$0C          noise
//   B3A2  BNE $B3A6
//   B3A6  STA $E0
//   B3A8  LDA #$40
//   B3AA  STA $E1
//   B3AC  STY $E2
//   B3AE  LDA #$B2
//   B3B0  STA $E3
//   B3B2  LDY #$00
//   B3B4  LDA ($E2),Y
//   B3B6  STA ($E0),Y
//   B3B8  INY
//   B3B9  TYA
//   B3BA  CMP #$04
//   B3BC  BNE $B3B4
//   B3BE  RTS
template <int B>
void body_B3A0(int entry) {
    lda_imm(0x0C);
    if (bne()) goto L_B3A6;
L_B3A6:
    sta_zp(0xE0);
    lda_imm(0x40);
    sta_zp(0xE1);
    sty_zp(0xE2);
    lda_imm(0xB2);
    sta_zp(0xE3);
    ldy_imm(0x00);
L_B3B4:
    lda_indy(0xE2);
    sta_indy(0xE0);
    iny();
    tya();
    cmp_imm(0x04);
    if (bne_back()) goto L_B3B4;
    return rts();
}

void func_B3A0_b0() { ROUTINE_ENTRY(body_B3A0<0>, 0); }
void func_B3A0_b1() { ROUTINE_ENTRY(body_B3A0<1>, 0); }
void func_B3A0_b2() { ROUTINE_ENTRY(body_B3A0<2>, 0); }
void func_B3A0_b3() { ROUTINE_ENTRY(body_B3A0<3>, 0); }
void func_B3A0_b4() { ROUTINE_ENTRY(body_B3A0<4>, 0); }
void func_B3A0_b5() { ROUTINE_ENTRY(body_B3A0<5>, 0); }

//   B3A4  LDA #$04          pulse 2
//   B3A6  STA $E0
//   B3A8  LDA #$40
//   B3AA  STA $E1
//   B3AC  STY $E2
//   B3AE  LDA #$B2
//   B3B0  STA $E3
//   B3B2  LDY #$00
//   B3B4  LDA ($E2),Y
//   B3B6  STA ($E0),Y
//   B3B8  INY
//   B3B9  TYA
//   B3BA  CMP #$04
//   B3BC  BNE $B3B4
//   B3BE  RTS
template <int B>
void body_B3A4(int entry) {
    lda_imm(0x04);
    sta_zp(0xE0);
    lda_imm(0x40);
    sta_zp(0xE1);
    sty_zp(0xE2);
    lda_imm(0xB2);
    sta_zp(0xE3);
    ldy_imm(0x00);
L_B3B4:
    lda_indy(0xE2);
    sta_indy(0xE0);
    iny();
    tya();
    cmp_imm(0x04);
    if (bne_back()) goto L_B3B4;
    return rts();
}

void func_B3A4_b0() { ROUTINE_ENTRY(body_B3A4<0>, 0); }
void func_B3A4_b1() { ROUTINE_ENTRY(body_B3A4<1>, 0); }
void func_B3A4_b2() { ROUTINE_ENTRY(body_B3A4<2>, 0); }
void func_B3A4_b3() { ROUTINE_ENTRY(body_B3A4<3>, 0); }
void func_B3A4_b4() { ROUTINE_ENTRY(body_B3A4<4>, 0); }
void func_B3A4_b5() { ROUTINE_ENTRY(body_B3A4<5>, 0); }

// Effect start: A = frames per step, Y = register set. Writes the set of
// the channel in SoundChannelIndex, remembers the request, marks the
// channel busy and clears its counters and work bytes. Channel 4 only gets
// its step length. The BEQs after the writers are always taken.
//
//   B482  LDX $065C         SoundChannelIndex
//   B485  STA $0660,X       EffectStepLength
//   B488  TXA
//   B489  BEQ $B498
//   B48B  CMP #$01
//   B48D  BEQ $B49D
//   B48F  CMP #$02
//   B491  BEQ $B4A7
//   B493  CMP #$03
//   B495  BEQ $B4A2
//   B497  RTS
//   B498  JSR $B3A0         noise
//   B49B  BEQ $B4AA
//   B49D  JSR $B398         pulse 1
//   B4A0  BEQ $B4AA
//   B4A2  JSR $B39C         triangle
//   B4A5  BEQ $B4AA
//   B4A7  JSR $B3A4         pulse 2
//   B4AA  JSR $B4C3         remember
//   B4AD  TXA
//   B4AE  STA $0652,X       EffectBusy = the channel's index
//   B4B1  LDA #$00
//   B4B3  STA $0665,X       EffectStepCounter
//   B4B6  STA $0670,X       EffectVarA
//   B4B9  STA $0674,X       EffectVarB
//   B4BC  STA $0678,X       EffectVarC
//   B4BF  STA $0607         MusicRegisterRestore
//   B4C2  RTS
template <int B>
void body_B482(int entry) {
    switch (entry) {
        case 1: goto L_B493;
        case 2: goto L_B4A2;
    }
    ldx_abs(0x065C);
    sta_absx(0x0660);
    txa();
    if (beq()) goto L_B498;
    cmp_imm(0x01);
    if (beq()) goto L_B49D;
    cmp_imm(0x02);
    if (beq()) goto L_B4A7;
L_B493:
    cmp_imm(0x03);
    if (beq()) goto L_B4A2;
    return rts();
L_B498:
    if (jsr(0xB498, k_B3A0[B])) return;
    if (beq()) goto L_B4AA;
L_B49D:
    if (jsr(0xB49D, k_B398[B])) return;
    if (beq()) goto L_B4AA;
L_B4A2:
    if (jsr(0xB4A2, k_B39C[B])) return;
    if (beq()) goto L_B4AA;
L_B4A7:
    if (jsr(0xB4A7, k_B3A4[B])) return;
L_B4AA:
    if (jsr(0xB4AA, k_B4C3[B])) return;
    txa();
    sta_absx(0x0652);
    lda_imm(0x00);
    sta_absx(0x0665);
    sta_absx(0x0670);
    sta_absx(0x0674);
    sta_absx(0x0678);
    sta_abs(0x0607);
    return rts();
}

void func_B482_b0() { ROUTINE_ENTRY(body_B482<0>, 0); }
void func_B482_b1() { ROUTINE_ENTRY(body_B482<1>, 0); }
void func_B482_b2() { ROUTINE_ENTRY(body_B482<2>, 0); }
void func_B482_b3() { ROUTINE_ENTRY(body_B482<3>, 0); }
void func_B482_b4() { ROUTINE_ENTRY(body_B482<4>, 0); }
void func_B482_b5() { ROUTINE_ENTRY(body_B482<5>, 0); }
void func_B493_b0() { ROUTINE_ENTRY(body_B482<0>, 1); }
void func_B493_b1() { ROUTINE_ENTRY(body_B482<1>, 1); }
void func_B493_b2() { ROUTINE_ENTRY(body_B482<2>, 1); }
void func_B493_b3() { ROUTINE_ENTRY(body_B482<3>, 1); }
void func_B493_b4() { ROUTINE_ENTRY(body_B482<4>, 1); }
void func_B493_b5() { ROUTINE_ENTRY(body_B482<5>, 1); }
void func_B4A2_b0() { ROUTINE_ENTRY(body_B482<0>, 2); }
void func_B4A2_b1() { ROUTINE_ENTRY(body_B482<1>, 2); }
void func_B4A2_b2() { ROUTINE_ENTRY(body_B482<2>, 2); }
void func_B4A2_b3() { ROUTINE_ENTRY(body_B482<3>, 2); }
void func_B4A2_b4() { ROUTINE_ENTRY(body_B482<4>, 2); }
void func_B4A2_b5() { ROUTINE_ENTRY(body_B482<5>, 2); }

// Not a routine: the operand bytes of the STA $0678,X above decoded as
// code, with the undocumented zero-page form as a five-cycle no-op.
//
//   B4BD  SEI
//   B4BE  ASL $8D
//   B4C0  SLO $06
//   B4C2  RTS
template <int B>
void body_B4BD(int entry) {
    sei();
    asl_zp(0x8D);
    slo_zp(0x06);
    return rts();
}

void func_B4BD_b0() { ROUTINE_ENTRY(body_B4BD<0>, 0); }
void func_B4BD_b1() { ROUTINE_ENTRY(body_B4BD<1>, 0); }
void func_B4BD_b2() { ROUTINE_ENTRY(body_B4BD<2>, 0); }
void func_B4BD_b3() { ROUTINE_ENTRY(body_B4BD<3>, 0); }
void func_B4BD_b4() { ROUTINE_ENTRY(body_B4BD<4>, 0); }
void func_B4BD_b5() { ROUTINE_ENTRY(body_B4BD<5>, 0); }

// Remember: SoundCurrent[channel] = CurrentRequest.
//
//   B4C3  LDX $065C
//   B4C6  LDA $064D
//   B4C9  STA $0688,X
//   B4CC  RTS
template <int B>
void body_B4C3(int entry) {
    ldx_abs(0x065C);
    lda_abs(0x064D);
    sta_absx(0x0688);
    return rts();
}

void func_B4C3_b0() { ROUTINE_ENTRY(body_B4C3<0>, 0); }
void func_B4C3_b1() { ROUTINE_ENTRY(body_B4C3<1>, 0); }
void func_B4C3_b2() { ROUTINE_ENTRY(body_B4C3<2>, 0); }
void func_B4C3_b3() { ROUTINE_ENTRY(body_B4C3<3>, 0); }
void func_B4C3_b4() { ROUTINE_ENTRY(body_B4C3<4>, 0); }
void func_B4C3_b5() { ROUTINE_ENTRY(body_B4C3<5>, 0); }

// Effect end: CurrentRequest = 0, then SoundCurrent[channel] = 0 through
// the remember routine (always taken).
//
//   B4D2  LDA #$00
//   B4D4  STA $064D
//   B4D7  BEQ $B4C3
template <int B>
void body_B4D2(int entry) {
    lda_imm(0x00);
    sta_abs(0x064D);
    if (beq()) return transfer_dispatch(0xB4C3);
}

void func_B4D2_b0() { ROUTINE_ENTRY(body_B4D2<0>, 0); }
void func_B4D2_b1() { ROUTINE_ENTRY(body_B4D2<1>, 0); }
void func_B4D2_b2() { ROUTINE_ENTRY(body_B4D2<2>, 0); }
void func_B4D2_b3() { ROUTINE_ENTRY(body_B4D2<3>, 0); }
void func_B4D2_b4() { ROUTINE_ENTRY(body_B4D2<4>, 0); }
void func_B4D2_b5() { ROUTINE_ENTRY(body_B4D2<5>, 0); }

// Step timer: Z = 1 on the call that completes a step of
// EffectStepLength[channel] frames (0 means 256).
//
//   B4D9  LDX $065C
//   B4DC  INC $0665,X
//   B4DF  LDA $0665,X
//   B4E2  CMP $0660,X
//   B4E5  BNE $B4EC
//   B4E7  LDA #$00
//   B4E9  STA $0665,X
//   B4EC  RTS
template <int B>
void body_B4D9(int entry) {
    ldx_abs(0x065C);
    inc_absx(0x0665);
    lda_absx(0x0665);
    cmp_absx(0x0660);
    if (bne()) goto L_B4EC;
    lda_imm(0x00);
    sta_absx(0x0665);
L_B4EC:
    return rts();
}

void func_B4D9_b0() { ROUTINE_ENTRY(body_B4D9<0>, 0); }
void func_B4D9_b1() { ROUTINE_ENTRY(body_B4D9<1>, 0); }
void func_B4D9_b2() { ROUTINE_ENTRY(body_B4D9<2>, 0); }
void func_B4D9_b3() { ROUTINE_ENTRY(body_B4D9<3>, 0); }
void func_B4D9_b4() { ROUTINE_ENTRY(body_B4D9<4>, 0); }
void func_B4D9_b5() { ROUTINE_ENTRY(body_B4D9<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B398, 0),
    DISPATCH_ROW_BANK(B398, 1),
    DISPATCH_ROW_BANK(B398, 2),
    DISPATCH_ROW_BANK(B398, 3),
    DISPATCH_ROW_BANK(B398, 4),
    DISPATCH_ROW_BANK(B398, 5),
    DISPATCH_ROW_BANK(B39C, 0),
    DISPATCH_ROW_BANK(B39C, 1),
    DISPATCH_ROW_BANK(B39C, 2),
    DISPATCH_ROW_BANK(B39C, 3),
    DISPATCH_ROW_BANK(B39C, 4),
    DISPATCH_ROW_BANK(B39C, 5),
    DISPATCH_ROW_BANK(B3A0, 0),
    DISPATCH_ROW_BANK(B3A0, 1),
    DISPATCH_ROW_BANK(B3A0, 2),
    DISPATCH_ROW_BANK(B3A0, 3),
    DISPATCH_ROW_BANK(B3A0, 4),
    DISPATCH_ROW_BANK(B3A0, 5),
    DISPATCH_ROW_BANK(B3A4, 0),
    DISPATCH_ROW_BANK(B3A4, 1),
    DISPATCH_ROW_BANK(B3A4, 2),
    DISPATCH_ROW_BANK(B3A4, 3),
    DISPATCH_ROW_BANK(B3A4, 4),
    DISPATCH_ROW_BANK(B3A4, 5),
    DISPATCH_ROW_BANK(B482, 0),
    DISPATCH_ROW_BANK(B482, 1),
    DISPATCH_ROW_BANK(B482, 2),
    DISPATCH_ROW_BANK(B482, 3),
    DISPATCH_ROW_BANK(B482, 4),
    DISPATCH_ROW_BANK(B482, 5),
    DISPATCH_ROW_BANK(B493, 0),
    DISPATCH_ROW_BANK(B493, 1),
    DISPATCH_ROW_BANK(B493, 2),
    DISPATCH_ROW_BANK(B493, 3),
    DISPATCH_ROW_BANK(B493, 4),
    DISPATCH_ROW_BANK(B493, 5),
    DISPATCH_ROW_BANK(B4A2, 0),
    DISPATCH_ROW_BANK(B4A2, 1),
    DISPATCH_ROW_BANK(B4A2, 2),
    DISPATCH_ROW_BANK(B4A2, 3),
    DISPATCH_ROW_BANK(B4A2, 4),
    DISPATCH_ROW_BANK(B4A2, 5),
    DISPATCH_ROW_BANK(B4BD, 0),
    DISPATCH_ROW_BANK(B4BD, 1),
    DISPATCH_ROW_BANK(B4BD, 2),
    DISPATCH_ROW_BANK(B4BD, 3),
    DISPATCH_ROW_BANK(B4BD, 4),
    DISPATCH_ROW_BANK(B4BD, 5),
    DISPATCH_ROW_BANK(B4C3, 0),
    DISPATCH_ROW_BANK(B4C3, 1),
    DISPATCH_ROW_BANK(B4C3, 2),
    DISPATCH_ROW_BANK(B4C3, 3),
    DISPATCH_ROW_BANK(B4C3, 4),
    DISPATCH_ROW_BANK(B4C3, 5),
    DISPATCH_ROW_BANK(B4D2, 0),
    DISPATCH_ROW_BANK(B4D2, 1),
    DISPATCH_ROW_BANK(B4D2, 2),
    DISPATCH_ROW_BANK(B4D2, 3),
    DISPATCH_ROW_BANK(B4D2, 4),
    DISPATCH_ROW_BANK(B4D2, 5),
    DISPATCH_ROW_BANK(B4D9, 0),
    DISPATCH_ROW_BANK(B4D9, 1),
    DISPATCH_ROW_BANK(B4D9, 2),
    DISPATCH_ROW_BANK(B4D9, 3),
    DISPATCH_ROW_BANK(B4D9, 4),
    DISPATCH_ROW_BANK(B4D9, 5),
};
}  // namespace

extern const DispatchList game_sound_channels_dispatch = {rows, std::size(rows)};
