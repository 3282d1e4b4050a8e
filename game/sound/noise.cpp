// Noise effects. The routines served for every bank are bank 1's and call
// bank 1's channel routines; their tables come from the mapped bank.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Volume-table effect start: 20 frames per step, set $B251.
//
//   B53F  LDA #$14
//   B541  LDY #$51
//   B543  JMP $B482
template <int B>
void body_B53F(int entry) {
    lda_imm(0x14);
    ldy_imm(0x51);
    return jmp_to(k_B482[B]);
}

void func_B53F_b1() { ROUTINE_ENTRY(body_B53F<1>, 0); }

// Volume table: one byte of $B52B per frame until the step ends the effect.
//
//   B546  JSR $B4D9         step timer
//   B549  BNE $B54E
//   B54B  JMP $B5BF         end
//   B54E  LDX $0670         EffectVarA, noise
//   B551  LDA $B52B,X
//   B554  STA $400C
//   B557  INC $0670
//   B55A  RTS
template <int B>
void body_B546(int entry) {
    if (jsr(0xB546, k_B4D9[B])) return;
    if (bne()) goto L_B54E;
    return jmp_to(k_B5BF[B]);
L_B54E:
    ldx_abs(0x0670);
    lda_absx(0xB52B);
    sta_abs(0x400C);
    inc_abs(0x0670);
    return rts();
}

void func_B546_b1() { ROUTINE_ENTRY(body_B546<1>, 0); }

// Saw-tooth effect start: 5 frames per step, set $B241, period byte from
// the set.
//
//   B55B  LDA #$05
//   B55D  LDY #$41
//   B55F  JSR $B482
//   B562  LDA $B243
//   B565  STA $0670
//   B568  RTS
template <int B>
void body_B55B(int entry) {
    lda_imm(0x05);
    ldy_imm(0x41);
    if (jsr(0xB55F, k_B482[B])) return;
    lda_abs(0xB243);
    sta_abs(0x0670);
    return rts();
}

void func_B55B_b1() { ROUTINE_ENTRY(body_B55B<1>, 0); }

//   B568  RTS
template <int B>
void body_B568(int entry) {
    return rts();
}

void func_B568_b0() { ROUTINE_ENTRY(body_B568<0>, 0); }
void func_B568_b1() { ROUTINE_ENTRY(body_B568<1>, 0); }
void func_B568_b2() { ROUTINE_ENTRY(body_B568<2>, 0); }
void func_B568_b3() { ROUTINE_ENTRY(body_B568<3>, 0); }
void func_B568_b4() { ROUTINE_ENTRY(body_B568<4>, 0); }
void func_B568_b5() { ROUTINE_ENTRY(body_B568<5>, 0); }

// Saw-tooth: two steps of waiting (EffectVarC 0, 1), then fifteen steps in
// which the period byte rises by one per frame and drops by three at the
// step.
//
//   B569  LDA $0678         EffectVarC, noise
//   B56C  CMP #$02
//   B56E  BEQ $B579
//   B570  JSR $B4D9
//   B573  BNE $B568
//   B575  INC $0678
//   B578  RTS
//   B579  JSR $B4D9
//   B57C  BNE $B594
//   B57E  DEC $0670
//   B581  DEC $0670
//   B584  DEC $0670
//   B587  INC $0674         EffectVarB, noise
//   B58A  LDA $0674
//   B58D  CMP #$0F
//   B58F  BNE $B568
//   B591  JMP $B5BF
//   B594  INC $0670
//   B597  LDA $0670
//   B59A  STA $400E
//   B59D  RTS
template <int B>
void body_B569(int entry) {
    lda_abs(0x0678);
    cmp_imm(0x02);
    if (beq()) goto L_B579;
    if (jsr(0xB570, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB568);
    inc_abs(0x0678);
    return rts();
L_B579:
    if (jsr(0xB579, k_B4D9[B])) return;
    if (bne()) goto L_B594;
    dec_abs(0x0670);
    dec_abs(0x0670);
    dec_abs(0x0670);
    inc_abs(0x0674);
    lda_abs(0x0674);
    cmp_imm(0x0F);
    if (bne()) return transfer_dispatch(0xB568);
    return jmp_to(k_B5BF[B]);
L_B594:
    inc_abs(0x0670);
    lda_abs(0x0670);
    sta_abs(0x400E);
    return rts();
}

void func_B569_b1() { ROUTINE_ENTRY(body_B569<1>, 0); }

// Counts EffectVarB and ends the effect when it reaches 15, with the end's
// code in the same routine.
//
//   B587  INC $0674
//   B58A  LDA $0674
//   B58D  CMP #$0F
//   B58F  BNE $B568
//   B591  JMP $B5BF
//   B5BF  JSR $B4D2
//   B5C2  LDA #$10
//   B5C4  STA $400C
//   B5C7  RTS
template <int B>
void body_B587(int entry) {
    inc_abs(0x0674);
    lda_abs(0x0674);
    cmp_imm(0x0F);
    if (bne()) return transfer_dispatch(0xB568);
    jmp(); goto L_B5BF;
L_B5BF:
    if (jsr(0xB5BF, k_B4D2[B])) return;
    lda_imm(0x10);
    sta_abs(0x400C);
    return rts();
}

void func_B587_b0() { ROUTINE_ENTRY(body_B587<0>, 0); }
void func_B587_b2() { ROUTINE_ENTRY(body_B587<2>, 0); }
void func_B587_b3() { ROUTINE_ENTRY(body_B587<3>, 0); }
void func_B587_b4() { ROUTINE_ENTRY(body_B587<4>, 0); }
void func_B587_b5() { ROUTINE_ENTRY(body_B587<5>, 0); }

// Bank 1's copy jumps to its end routine.
//
//   B587  INC $0674
//   B58A  LDA $0674
//   B58D  CMP #$0F
//   B58F  BNE $B568
//   B591  JMP $B5BF
template <int B>
void body_B587_1(int entry) {
    inc_abs(0x0674);
    lda_abs(0x0674);
    cmp_imm(0x0F);
    if (bne()) return transfer_dispatch(0xB568);
    return jmp_to(k_B5BF[B]);
}

void func_B587_b1() { ROUTINE_ENTRY(body_B587_1<1>, 0); }

// The next period byte.
//
//   B594  INC $0670
//   B597  LDA $0670
//   B59A  STA $400E
//   B59D  RTS
template <int B>
void body_B594(int entry) {
    inc_abs(0x0670);
    lda_abs(0x0670);
    sta_abs(0x400E);
    return rts();
}

void func_B594_b1() { ROUTINE_ENTRY(body_B594<1>, 0); }

// Rising period start: 24 frames per step, set $B245, period byte $0A.
//
//   B59E  LDA #$18
//   B5A0  LDY #$45
//   B5A2  JSR $B5B7
//   B5A5  LDA #$0A
//   B5A7  STA $0670
//   B5AA  RTS
template <int B>
void body_B59E(int entry) {
    lda_imm(0x18);
    ldy_imm(0x45);
    if (jsr(0xB5A2, k_B5B7[B])) return;
    lda_imm(0x0A);
    sta_abs(0x0670);
    return rts();
}

void func_B59E_b1() { ROUTINE_ENTRY(body_B59E<1>, 0); }

//   B5A5  LDA #$0A
//   B5A7  STA $0670
//   B5AA  RTS
template <int B>
void body_B5A5(int entry) {
    lda_imm(0x0A);
    sta_abs(0x0670);
    return rts();
}

void func_B5A5_b0() { ROUTINE_ENTRY(body_B5A5<0>, 0); }
void func_B5A5_b1() { ROUTINE_ENTRY(body_B5A5<1>, 0); }
void func_B5A5_b2() { ROUTINE_ENTRY(body_B5A5<2>, 0); }
void func_B5A5_b3() { ROUTINE_ENTRY(body_B5A5<3>, 0); }
void func_B5A5_b4() { ROUTINE_ENTRY(body_B5A5<4>, 0); }
void func_B5A5_b5() { ROUTINE_ENTRY(body_B5A5<5>, 0); }

// Rising period: one higher each frame until the step ends the effect.
//
//   B5AB  JSR $B4D9
//   B5AE  BNE $B594
//   B5B0  JMP $B5BF
template <int B>
void body_B5AB(int entry) {
    if (jsr(0xB5AB, k_B4D9[B])) return;
    if (bne()) return transfer_dispatch(0xB594);
    return jmp_to(k_B5BF[B]);
}

void func_B5AB_b1() { ROUTINE_ENTRY(body_B5AB<1>, 0); }

// Plain effect start: 48 frames per step, set $B249.
//
//   B5B3  LDA #$30
//   B5B5  LDY #$49
//   B5B7  JMP $B482
template <int B>
void body_B5B3(int entry) {
    lda_imm(0x30);
    ldy_imm(0x49);
    return jmp_to(k_B482[B]);
}

void func_B5B3_b1() { ROUTINE_ENTRY(body_B5B3<1>, 0); }

//   B5B7  JMP $B482
template <int B>
void body_B5B7(int entry) {
    return jmp_to(k_B482[B]);
}

void func_B5B7_b0() { ROUTINE_ENTRY(body_B5B7<0>, 0); }
void func_B5B7_b1() { ROUTINE_ENTRY(body_B5B7<1>, 0); }
void func_B5B7_b2() { ROUTINE_ENTRY(body_B5B7<2>, 0); }
void func_B5B7_b3() { ROUTINE_ENTRY(body_B5B7<3>, 0); }
void func_B5B7_b4() { ROUTINE_ENTRY(body_B5B7<4>, 0); }
void func_B5B7_b5() { ROUTINE_ENTRY(body_B5B7<5>, 0); }

// Plain wait: the set sounds until the step, then the end.
//
//   B5BA  JSR $B4D9
//   B5BD  BNE $B5C7
//   B5BF  JSR $B4D2         effect end
//   B5C2  LDA #$10
//   B5C4  STA $400C         noise silent
//   B5C7  RTS
template <int B>
void body_B5BA(int entry) {
    if (jsr(0xB5BA, k_B4D9[B])) return;
    if (bne()) goto L_B5C7;
    if (jsr(0xB5BF, k_B4D2[B])) return;
    lda_imm(0x10);
    sta_abs(0x400C);
L_B5C7:
    return rts();
}

void func_B5BA_b1() { ROUTINE_ENTRY(body_B5BA<1>, 0); }

// Noise end: the request ends, the channel falls silent.
//
//   B5BF  JSR $B4D2
//   B5C2  LDA #$10
//   B5C4  STA $400C
//   B5C7  RTS
template <int B>
void body_B5BF(int entry) {
    if (jsr(0xB5BF, k_B4D2[B])) return;
    lda_imm(0x10);
    sta_abs(0x400C);
    return rts();
}

void func_B5BF_b0() { ROUTINE_ENTRY(body_B5BF<0>, 0); }
void func_B5BF_b1() { ROUTINE_ENTRY(body_B5BF<1>, 0); }
void func_B5BF_b2() { ROUTINE_ENTRY(body_B5BF<2>, 0); }
void func_B5BF_b3() { ROUTINE_ENTRY(body_B5BF<3>, 0); }
void func_B5BF_b4() { ROUTINE_ENTRY(body_B5BF<4>, 0); }
void func_B5BF_b5() { ROUTINE_ENTRY(body_B5BF<5>, 0); }

//   B5C7  RTS
template <int B>
void body_B5C7(int entry) {
    return rts();
}

void func_B5C7_b1() { ROUTINE_ENTRY(body_B5C7<1>, 0); }

// Priority start: a playing noise effect with any of mask bits 2, 4 and 5
// stays; otherwise 3 frames per step with set $B24D. The body goes on with
// the two-pulse start tail (entry 1): SoundCurrent[channel] and the
// bookkeeping of both pulse channels, pulse 2's set from Y.
//
//   B5C8  LDA $0688
//   B5CB  AND #$34
//   B5CD  BNE $B5C7
//   B5CF  LDA #$03
//   B5D1  LDY #$4D
//   B5D3  BNE $B5B7
//   B5D5  STA $0664         EffectStepLength, two-pulse channel
//   B5D8  JSR $B3A4         pulse-2 register set
//   B5DB  JSR $B4C3         remember
//   B5DE  LDA #$01
//   B5E0  STA $0653         EffectBusy, pulse 1
//   B5E3  LDA #$02
//   B5E5  STA $0654         EffectBusy, pulse 2
//   B5E8  LDA #$00
//   B5EA  STA $0689         a pulse-1 effect is dropped
//   B5ED  STA $0671
//   B5F0  STA $0675
//   B5F3  STA $0679
//   B5F6  STA $0669         EffectStepCounter, two-pulse channel
//   B5F9  STA $0607         MusicRegisterRestore
//   B5FC  RTS
template <int B>
void body_B5C8(int entry) {
    switch (entry) {
        case 1: goto L_B5D5;
    }
    lda_abs(0x0688);
    and_imm(0x34);
    if (bne()) return transfer_dispatch(0xB5C7);
    lda_imm(0x03);
    ldy_imm(0x4D);
    if (bne()) return transfer_dispatch(0xB5B7);
L_B5D5:
    sta_abs(0x0664);
    if (jsr(0xB5D8, k_B3A4[B])) return;
    if (jsr(0xB5DB, k_B4C3[B])) return;
    lda_imm(0x01);
    sta_abs(0x0653);
    lda_imm(0x02);
    sta_abs(0x0654);
    lda_imm(0x00);
    sta_abs(0x0689);
    sta_abs(0x0671);
    sta_abs(0x0675);
    sta_abs(0x0679);
    sta_abs(0x0669);
    sta_abs(0x0607);
    return rts();
}

void func_B5C8_b1() { ROUTINE_ENTRY(body_B5C8<1>, 0); }
void func_B5D5_b0() { ROUTINE_ENTRY(body_B5C8<0>, 1); }
void func_B5D5_b1() { ROUTINE_ENTRY(body_B5C8<1>, 1); }
void func_B5D5_b2() { ROUTINE_ENTRY(body_B5C8<2>, 1); }
void func_B5D5_b3() { ROUTINE_ENTRY(body_B5C8<3>, 1); }
void func_B5D5_b4() { ROUTINE_ENTRY(body_B5C8<4>, 1); }
void func_B5D5_b5() { ROUTINE_ENTRY(body_B5C8<5>, 1); }

namespace {
const DispatchEntry rows[] = {
    SOUND_ROW_ANY(B53F, 1),
    SOUND_ROW_ANY(B546, 1),
    SOUND_ROW_ANY(B55B, 1),
    DISPATCH_ROW_BANK(B568, 0),
    DISPATCH_ROW_BANK(B568, 1),
    DISPATCH_ROW_BANK(B568, 2),
    DISPATCH_ROW_BANK(B568, 3),
    DISPATCH_ROW_BANK(B568, 4),
    DISPATCH_ROW_BANK(B568, 5),
    SOUND_ROW_ANY(B569, 1),
    DISPATCH_ROW_BANK(B587, 0),
    DISPATCH_ROW_BANK(B587, 2),
    DISPATCH_ROW_BANK(B587, 3),
    DISPATCH_ROW_BANK(B587, 4),
    DISPATCH_ROW_BANK(B587, 5),
    DISPATCH_ROW_BANK(B587, 1),
    SOUND_ROW_ANY(B594, 1),
    SOUND_ROW_ANY(B59E, 1),
    DISPATCH_ROW_BANK(B5A5, 0),
    DISPATCH_ROW_BANK(B5A5, 1),
    DISPATCH_ROW_BANK(B5A5, 2),
    DISPATCH_ROW_BANK(B5A5, 3),
    DISPATCH_ROW_BANK(B5A5, 4),
    DISPATCH_ROW_BANK(B5A5, 5),
    SOUND_ROW_ANY(B5AB, 1),
    SOUND_ROW_ANY(B5B3, 1),
    DISPATCH_ROW_BANK(B5B7, 0),
    DISPATCH_ROW_BANK(B5B7, 1),
    DISPATCH_ROW_BANK(B5B7, 2),
    DISPATCH_ROW_BANK(B5B7, 3),
    DISPATCH_ROW_BANK(B5B7, 4),
    DISPATCH_ROW_BANK(B5B7, 5),
    SOUND_ROW_ANY(B5BA, 1),
    DISPATCH_ROW_BANK(B5BF, 0),
    DISPATCH_ROW_BANK(B5BF, 1),
    DISPATCH_ROW_BANK(B5BF, 2),
    DISPATCH_ROW_BANK(B5BF, 3),
    DISPATCH_ROW_BANK(B5BF, 4),
    DISPATCH_ROW_BANK(B5BF, 5),
    SOUND_ROW_ANY(B5C7, 1),
    SOUND_ROW_ANY(B5C8, 1),
    DISPATCH_ROW_BANK(B5D5, 0),
    DISPATCH_ROW_BANK(B5D5, 1),
    DISPATCH_ROW_BANK(B5D5, 2),
    DISPATCH_ROW_BANK(B5D5, 3),
    DISPATCH_ROW_BANK(B5D5, 4),
    DISPATCH_ROW_BANK(B5D5, 5),
};
}  // namespace

extern const DispatchList game_sound_noise_dispatch = {rows, std::size(rows)};
