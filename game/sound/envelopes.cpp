// The music's pulse envelopes and the restore of the pulse registers after an
// effect.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Envelope restart of each pulse channel whose note ends in this step.
//
//   BA23  LDA $0640
//   BA26  CMP #$01
//   BA28  BNE $BA2D
//   BA2A  STA $066A         MusicEnvelopeStep
//   BA2D  LDA $0641
//   BA30  CMP #$01
//   BA32  BNE $BA37
//   BA34  STA $066B
//   BA37  RTS
template <int B>
void body_BA23(int entry) {
    lda_abs(0x0640);
    cmp_imm(0x01);
    if (bne()) goto L_BA2D;
    sta_abs(0x066A);
L_BA2D:
    lda_abs(0x0641);
    cmp_imm(0x01);
    if (bne()) goto L_BA37;
    sta_abs(0x066B);
L_BA37:
    return rts();
}

void func_BA23_b0() { ROUTINE_ENTRY(body_BA23<0>, 0); }
void func_BA23_b1() { ROUTINE_ENTRY(body_BA23<1>, 0); }
void func_BA23_b2() { ROUTINE_ENTRY(body_BA23<2>, 0); }
void func_BA23_b3() { ROUTINE_ENTRY(body_BA23<3>, 0); }
void func_BA23_b4() { ROUTINE_ENTRY(body_BA23<4>, 0); }
void func_BA23_b5() { ROUTINE_ENTRY(body_BA23<5>, 0); }

// Register restore after a pulse effect: sweep and period of both pulses
// from the music's shadows.
//
//   BA38  LDA $0607         MusicRegisterRestore
//   BA3B  BEQ $BA66
//   BA3D  LDA #$00
//   BA3F  STA $0607
//   BA42  LDA $0648
//   BA45  STA $4001
//   BA48  LDA $0600
//   BA4B  STA $4002
//   BA4E  LDA $0601
//   BA51  STA $4003
//   BA54  LDA $0649
//   BA57  STA $4005
//   BA5A  LDA $0604
//   BA5D  STA $4006
//   BA60  LDA $0605
//   BA63  STA $4007
//   BA66  RTS
template <int B>
void body_BA38(int entry) {
    lda_abs(0x0607);
    if (beq()) goto L_BA66;
    lda_imm(0x00);
    sta_abs(0x0607);
    lda_abs(0x0648);
    sta_abs(0x4001);
    lda_abs(0x0600);
    sta_abs(0x4002);
    lda_abs(0x0601);
    sta_abs(0x4003);
    lda_abs(0x0649);
    sta_abs(0x4005);
    lda_abs(0x0604);
    sta_abs(0x4006);
    lda_abs(0x0605);
    sta_abs(0x4007);
L_BA66:
    return rts();
}

void func_BA38_b0() { ROUTINE_ENTRY(body_BA38<0>, 0); }
void func_BA38_b1() { ROUTINE_ENTRY(body_BA38<1>, 0); }
void func_BA38_b2() { ROUTINE_ENTRY(body_BA38<2>, 0); }
void func_BA38_b3() { ROUTINE_ENTRY(body_BA38<3>, 0); }
void func_BA38_b4() { ROUTINE_ENTRY(body_BA38<4>, 0); }
void func_BA38_b5() { ROUTINE_ENTRY(body_BA38<5>, 0); }

// Envelope steps of pulse 1, then pulse 2.
//
//   BA67  LDX #$00
//   BA69  JSR $BA71
//   BA6C  INX
//   BA6D  JSR $BA71
//   BA70  RTS
template <int B>
void body_BA67(int entry) {
    ldx_imm(0x00);
    if (jsr(0xBA69, k_BA71[B])) return;
    inx();
    if (jsr(0xBA6D, k_BA71[B])) return;
    return rts();
}

void func_BA67_b0() { ROUTINE_ENTRY(body_BA67<0>, 0); }
void func_BA67_b1() { ROUTINE_ENTRY(body_BA67<1>, 0); }
void func_BA67_b2() { ROUTINE_ENTRY(body_BA67<2>, 0); }
void func_BA67_b3() { ROUTINE_ENTRY(body_BA67<3>, 0); }
void func_BA67_b4() { ROUTINE_ENTRY(body_BA67<4>, 0); }
void func_BA67_b5() { ROUTINE_ENTRY(body_BA67<5>, 0); }

// Envelope step of pulse channel X: the instrument's envelope byte of this
// frame of the note (end: the control byte, mute: $10, else the volume) to
// $4000 or $4004 unless an effect holds the channel.
//
//   BA71  LDA $062E,X       instrument
//   BA74  BNE $BA77
//   BA76  RTS
//   BA77  STA $EB           EnvelopeCountdown
//   BA79  JSR $BA38
//   BA7C  LDY $066C,X       MusicNoteControl
//   BA7F  CPY #$10
//   BA81  BEQ $BAB7         a rest: $10
//   BA83  LDY #$00
//   BA85  DEC $EB
//   BA87  BEQ $BA8D
//   BA89  INY
//   BA8A  INY
//   BA8B  BNE $BA85
//   BA8D  LDA $BCE0,Y       EnvelopeTable
//   BA90  STA $EC
//   BA92  LDA $BCE1,Y
//   BA95  STA $ED
//   BA97  LDY $066A,X       MusicEnvelopeStep
//   BA9A  LDA ($EC),Y
//   BA9C  STA $EA
//   BA9E  CMP #$FF
//   BAA0  BNE $BAAB
//   BAA2  LDY $0628,X       end: the control byte
//   BAA5  BNE $BABA
//   BAA7  LDY #$10
//   BAA9  BNE $BABA
//   BAAB  CMP #$F0
//   BAAD  BEQ $BAA7         mute
//   BAAF  LDA $0628,X
//   BAB2  AND #$F0
//   BAB4  ORA $EA
//   BAB6  TAY
//   BAB7  INC $066A,X
//   BABA  LDA $0653,X       EffectBusy
//   BABD  BEQ $BAC0
//   BABF  RTS
//   BAC0  CPX #$00
//   BAC2  BNE $BAC8
//   BAC4  STY $4000
//   BAC7  RTS
//   BAC8  STY $4004
//   BACB  BNE $BABF
template <int B>
void body_BA71(int entry) {
    lda_absx(0x062E);
    if (bne()) goto L_BA77;
    return rts();
L_BA77:
    sta_zp(0xEB);
    if (jsr(0xBA79, k_BA38[B])) return;
    ldy_absx(0x066C);
    cpy_imm(0x10);
    if (beq()) goto L_BAB7;
    ldy_imm(0x00);
L_BA85:
    dec_zp(0xEB);
    if (beq()) goto L_BA8D;
    iny();
    iny();
    if (bne_back()) goto L_BA85;
L_BA8D:
    lda_absy(0xBCE0);
    sta_zp(0xEC);
    lda_absy(0xBCE1);
    sta_zp(0xED);
    ldy_absx(0x066A);
    lda_indy(0xEC);
    sta_zp(0xEA);
    cmp_imm(0xFF);
    if (bne()) goto L_BAAB;
    ldy_absx(0x0628);
    if (bne()) goto L_BABA;
L_BAA7:
    ldy_imm(0x10);
    if (bne()) goto L_BABA;
L_BAAB:
    cmp_imm(0xF0);
    if (beq_back()) goto L_BAA7;
    lda_absx(0x0628);
    and_imm(0xF0);
    ora_zp(0xEA);
    tay();
L_BAB7:
    inc_absx(0x066A);
L_BABA:
    lda_absx(0x0653);
    if (beq()) goto L_BAC0;
L_BABF:
    return rts();
L_BAC0:
    cpx_imm(0x00);
    if (bne()) goto L_BAC8;
    sty_abs(0x4000);
    return rts();
L_BAC8:
    sty_abs(0x4004);
    if (bne_back()) goto L_BABF;
}

void func_BA71_b0() { ROUTINE_ENTRY(body_BA71<0>, 0); }
void func_BA71_b1() { ROUTINE_ENTRY(body_BA71<1>, 0); }
void func_BA71_b2() { ROUTINE_ENTRY(body_BA71<2>, 0); }
void func_BA71_b3() { ROUTINE_ENTRY(body_BA71<3>, 0); }
void func_BA71_b4() { ROUTINE_ENTRY(body_BA71<4>, 0); }
void func_BA71_b5() { ROUTINE_ENTRY(body_BA71<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(BA23, 0),
    DISPATCH_ROW_BANK(BA23, 1),
    DISPATCH_ROW_BANK(BA23, 2),
    DISPATCH_ROW_BANK(BA23, 3),
    DISPATCH_ROW_BANK(BA23, 4),
    DISPATCH_ROW_BANK(BA23, 5),
    DISPATCH_ROW_BANK(BA38, 0),
    DISPATCH_ROW_BANK(BA38, 1),
    DISPATCH_ROW_BANK(BA38, 2),
    DISPATCH_ROW_BANK(BA38, 3),
    DISPATCH_ROW_BANK(BA38, 4),
    DISPATCH_ROW_BANK(BA38, 5),
    DISPATCH_ROW_BANK(BA67, 0),
    DISPATCH_ROW_BANK(BA67, 1),
    DISPATCH_ROW_BANK(BA67, 2),
    DISPATCH_ROW_BANK(BA67, 3),
    DISPATCH_ROW_BANK(BA67, 4),
    DISPATCH_ROW_BANK(BA67, 5),
    DISPATCH_ROW_BANK(BA71, 0),
    DISPATCH_ROW_BANK(BA71, 1),
    DISPATCH_ROW_BANK(BA71, 2),
    DISPATCH_ROW_BANK(BA71, 3),
    DISPATCH_ROW_BANK(BA71, 4),
    DISPATCH_ROW_BANK(BA71, 5),
};
}  // namespace

extern const DispatchList game_sound_envelopes_dispatch = {rows, std::size(rows)};
