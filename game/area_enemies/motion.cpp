// The enemy motion driver of the area banks and what it calls between the
// pixel steps: the kind-flags read, the vertical and horizontal step checks,
// the stops, the reversal gate and the two reversals, and the movement-
// pattern pointer. Each routine is one body instantiated per area bank B; a
// body calls bank B's routines and the fixed bank's directly.
//
// Slot fields (X = slot offset): $0400 row, $0401 column, $0402/$0406
// speed_row:frac_row, $0403/$0407 speed_column:frac_column, $0405 flags,
// $0408 pattern, $6AF4 status, $6AFE accel_row, $6AFF accel_column, $6B02
// kind, $6B03 stick_side.
#include <iterator>

#include "game/area_enemies/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/enemies/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// Moves the slot in ObjectSlot for one frame, pixel by pixel: the vertical
// amount's steps first, each followed by its check, then the horizontal
// ones. A check that refuses stores 1 in StepCounter and so ends that axis.
// Flags bit 6 (odd frame for this slot) or a status other than 2: nothing.
// Entries: 0 $8058, 1 $80A5 (the rightward loop at its step), 2 $80AD (the
// rightward loop's closing branch).
//
//   8058  LDX $4B          ObjectSlot
//   805A  LDA $0405,X      flags
//   805D  ASL A
//   805E  BMI $80AF        bit 6: holds still this frame
//   8060  LDA $6AF4,X      status
//   8063  CMP #$02
//   8065  BNE $80AF
//   8067  JSR $8244        vertical amount
//   806A  LDA $00
//   806C  BPL $807D
//   806E  JSR $C3D4        upward: pixels = -amount
//   8071  STA $66          StepCounter
//   8073  JSR $83F5        one pixel up
//   8076  JSR $80B8        its check
//   8079  DEC $66
//   807B  BNE $8073
//   807D  BEQ $808B        zero, or the upward loop done
//   807F  STA $66
//   8081  JSR $844B        one pixel down
//   8084  JSR $80FB        its check
//   8087  DEC $66
//   8089  BNE $8081
//   808B  JSR $8318        horizontal amount
//   808E  LDA $00
//   8090  BPL $80A1
//   8092  JSR $C3D4        leftward: pixels = -amount
//   8095  STA $66
//   8097  JSR $84A7        one pixel left
//   809A  JSR $816E        its check
//   809D  DEC $66
//   809F  BNE $8097
//   80A1  BEQ $80AF        zero, or the leftward loop done
//   80A3  STA $66
//   80A5  JSR $84FE        one pixel right
//   80A8  JSR $8134        its check
//   80AB  DEC $66
//   80AD  BNE $80A5
//   80AF  RTS
template <int B>
void body_8058(int entry) {
    switch (entry) {
        case 1: goto L_80A5;
        case 2: goto L_80AD;
    }
L_8058:
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0405);
    asl_a();
    if (bmi()) goto L_80AF;
    lda_absx(0x6AF4);
    cmp_imm(0x02);
    if (bne()) goto L_80AF;
    if (jsr(0x8067, AREA_FN(8244))) return;
    lda_zp(0x00);
    if (bpl()) goto L_807D;
    if (jsr(0x806E, func_C3D4)) return;
    sta_zp(game::StepCounter);
L_8073:
    if (jsr(0x8073, AREA_FN(83F5))) return;
    if (jsr(0x8076, AREA_FN(80B8))) return;
    dec_zp(game::StepCounter);
    if (bne_back()) goto L_8073;
L_807D:
    if (beq()) goto L_808B;
    sta_zp(game::StepCounter);
L_8081:
    if (jsr(0x8081, AREA_FN(844B))) return;
    if (jsr(0x8084, AREA_FN(80FB))) return;
    dec_zp(game::StepCounter);
    if (bne_back()) goto L_8081;
L_808B:
    if (jsr(0x808B, AREA_FN(8318))) return;
    lda_zp(0x00);
    if (bpl()) goto L_80A1;
    if (jsr(0x8092, func_C3D4)) return;
    sta_zp(game::StepCounter);
L_8097:
    if (jsr(0x8097, AREA_FN(84A7))) return;
    if (jsr(0x809A, AREA_FN(816E))) return;
    dec_zp(game::StepCounter);
    if (bne_back()) goto L_8097;
L_80A1:
    if (beq()) goto L_80AF;
    sta_zp(game::StepCounter);
L_80A5:
    if (jsr(0x80A5, AREA_FN(84FE))) return;
    if (jsr(0x80A8, AREA_FN(8134))) return;
    dec_zp(game::StepCounter);
L_80AD:
    if (bne_back()) goto L_80A5;
L_80AF:
    return rts();
}

// The kind's KindMotionTable byte shifted left once: carry = bit 7 (axis),
// N = bit 6 (velocity kind); Y = kind.
//
//   80B0  LDY $6B02,X      kind
//   80B3  LDA $977B,Y      KindMotionTable
//   80B6  ASL A
//   80B7  RTS
template <int B>
void body_80B0(int entry) {
    ldy_absx(0x6B02);
    lda_absy(game::KindMotionTable);
    asl_a();
    return rts();
}

// Check after an up step (carry clear = refused). Vertical axis: reverse.
// Velocity kind by stick_side: 0 reverse, positive halve the upward speed,
// negative stop and clear the vertical speed. Pattern kind: flip flags bit 2
// when bit 1 of the kind's byte is set. Every answer ends the axis.
// Entries: 0 $80B8, 1 $80F6 (the ending: StepCounter := 1).
//
//   80B8  LDX $4B          ObjectSlot
//   80BA  BCS $80FA        the step was taken
//   80BC  LDA $0405,X      flags
//   80BF  BPL $80C7
//   80C1  JSR $81FC        vertical reversal
//   80C4  JMP $80F6
//   80C7  JSR $80B0        kind byte
//   80CA  BPL $80EA        pattern kind
//   80CC  LDA $6B03,X      stick_side
//   80CF  BEQ $80C1
//   80D1  BPL $80E0
//   80D3  JSR $81B1        stop, A = 0
//   80D6  BNE $80E0
//   80D8  STA $0402,X      speed_row
//   80DB  STA $0406,X      frac_row
//   80DE  BEQ $80F6
//   80E0  SEC              halve an upward speed
//   80E1  ROR $0402,X
//   80E4  ROR $0406,X
//   80E7  JMP $80F6
//   80EA  LDA $977B,Y      KindMotionTable
//   80ED  LSR A
//   80EE  LSR A
//   80EF  BCC $80F6
//   80F1  LDA #$04
//   80F3  JSR $856B        flip flags bit 2
//   80F6  LDA #$01
//   80F8  STA $66          StepCounter: the axis ends
//   80FA  RTS
template <int B>
void body_80B8(int entry) {
    switch (entry) {
        case 1: goto L_80F6;
    }
L_80B8:
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_80FA;
    lda_absx(0x0405);
    if (bpl()) goto L_80C7;
L_80C1:
    if (jsr(0x80C1, AREA_FN(81FC))) return;
    return jmp_to(AREA_FN(80F6));
L_80C7:
    if (jsr(0x80C7, AREA_FN(80B0))) return;
    if (bpl()) goto L_80EA;
    lda_absx(0x6B03);
    if (beq_back()) goto L_80C1;
    if (bpl()) goto L_80E0;
    if (jsr(0x80D3, AREA_FN(81B1))) return;
    if (bne()) goto L_80E0;
    sta_absx(0x0402);
    sta_absx(0x0406);
    if (beq()) goto L_80F6;
L_80E0:
    sec();
    ror_absx(0x0402);
    ror_absx(0x0406);
    return jmp_to(AREA_FN(80F6));
L_80EA:
    lda_absy(game::KindMotionTable);
    lsr_a();
    lsr_a();
    if (bcc()) goto L_80F6;
    lda_imm(0x04);
    if (jsr(0x80F3, AREA_FN(856B))) return;
L_80F6:
    lda_imm(0x01);
    sta_zp(game::StepCounter);
L_80FA:
    return rts();
}

// Check after a down step. Vertical axis: reverse. Velocity kind by
// stick_side: 0 reverse, positive stop (speed kept) then the bit-1 rule,
// negative halve the downward speed. Pattern kind: the bit-1 rule.
// Entries: 0 $80FB, 1 $812F (the ending).
//
//   80FB  LDX $4B          ObjectSlot
//   80FD  BCS $8133        the step was taken
//   80FF  LDA $0405,X      flags
//   8102  BPL $810A
//   8104  JSR $81FC        vertical reversal
//   8107  JMP $812F
//   810A  JSR $80B0        kind byte
//   810D  BPL $8123        pattern kind
//   810F  LDA $6B03,X      stick_side
//   8112  BEQ $8104
//   8114  BPL $8120
//   8116  CLC              halve a downward speed
//   8117  ROR $0402,X
//   811A  ROR $0406,X
//   811D  JMP $812F
//   8120  JSR $81B1        stop
//   8123  LDA $977B,Y      KindMotionTable
//   8126  LSR A
//   8127  LSR A
//   8128  BCC $812F
//   812A  LDA #$04
//   812C  JSR $856B        flip flags bit 2
//   812F  LDA #$01
//   8131  STA $66          StepCounter: the axis ends
//   8133  RTS
template <int B>
void body_80FB(int entry) {
    switch (entry) {
        case 1: goto L_812F;
    }
L_80FB:
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_8133;
    lda_absx(0x0405);
    if (bpl()) goto L_810A;
L_8104:
    if (jsr(0x8104, AREA_FN(81FC))) return;
    return jmp_to(AREA_FN(812F));
L_810A:
    if (jsr(0x810A, AREA_FN(80B0))) return;
    if (bpl()) goto L_8123;
    lda_absx(0x6B03);
    if (beq_back()) goto L_8104;
    if (bpl()) goto L_8120;
    clc();
    ror_absx(0x0402);
    ror_absx(0x0406);
    return jmp_to(AREA_FN(812F));
L_8120:
    if (jsr(0x8120, AREA_FN(81B1))) return;
L_8123:
    lda_absy(game::KindMotionTable);
    lsr_a();
    lsr_a();
    if (bcc()) goto L_812F;
    lda_imm(0x04);
    if (jsr(0x812C, AREA_FN(856B))) return;
L_812F:
    lda_imm(0x01);
    sta_zp(game::StepCounter);
L_8133:
    return rts();
}

// Check after a right step. Velocity kind: horizontal axis reverses; on the
// vertical axis stick_side 0 reverses, positive stops (speed kept), negative
// halves the rightward speed. Pattern kind: flip flags bit 0 when bit 0 of
// the kind's byte is set. Entries: 0 $8134, 1 $8169 (the ending).
//
//   8134  LDX $4B          ObjectSlot
//   8136  BCS $816D        the step was taken
//   8138  JSR $80B0        kind byte
//   813B  BPL $815E        pattern kind
//   813D  LDA $0405,X      flags
//   8140  BMI $8148
//   8142  JSR $81C7        horizontal reversal
//   8145  JMP $8169
//   8148  LDA $6B03,X      stick_side
//   814B  BEQ $8142
//   814D  BPL $8159
//   814F  CLC              halve a rightward speed
//   8150  ROR $0403,X
//   8153  ROR $0407,X
//   8156  JMP $8169
//   8159  JSR $81C0        stop, A = 0
//   815C  BEQ $8169
//   815E  LDA $977B,Y      KindMotionTable
//   8161  LSR A
//   8162  BCC $8169
//   8164  LDA #$01
//   8166  JSR $856B        flip flags bit 0
//   8169  LDA #$01
//   816B  STA $66          StepCounter: the axis ends
//   816D  RTS
template <int B>
void body_8134(int entry) {
    switch (entry) {
        case 1: goto L_8169;
    }
L_8134:
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_816D;
    if (jsr(0x8138, AREA_FN(80B0))) return;
    if (bpl()) goto L_815E;
    lda_absx(0x0405);
    if (bmi()) goto L_8148;
L_8142:
    if (jsr(0x8142, AREA_FN(81C7))) return;
    return jmp_to(AREA_FN(8169));
L_8148:
    lda_absx(0x6B03);
    if (beq_back()) goto L_8142;
    if (bpl()) goto L_8159;
    clc();
    ror_absx(0x0403);
    ror_absx(0x0407);
    return jmp_to(AREA_FN(8169));
L_8159:
    if (jsr(0x8159, AREA_FN(81C0))) return;
    if (beq()) goto L_8169;
L_815E:
    lda_absy(game::KindMotionTable);
    lsr_a();
    if (bcc()) goto L_8169;
    lda_imm(0x01);
    if (jsr(0x8166, AREA_FN(856B))) return;
L_8169:
    lda_imm(0x01);
    sta_zp(game::StepCounter);
L_816D:
    return rts();
}

// Check after a left step: as the right one with the sign cases mirrored
// (positive stick_side halves the leftward speed, negative stops and clears
// the horizontal speed). Entries: 0 $816E, 1 $81AC (the ending).
//
//   816E  LDX $4B          ObjectSlot
//   8170  BCS $81B0        the step was taken
//   8172  JSR $80B0        kind byte
//   8175  BPL $81A0        pattern kind
//   8177  LDA $0405,X      flags
//   817A  BMI $8182
//   817C  JSR $81C7        horizontal reversal
//   817F  JMP $81AC
//   8182  LDA $6B03,X      stick_side
//   8185  BEQ $817C
//   8187  BPL $818E
//   8189  JSR $81C0        stop, A = 0
//   818C  BEQ $8198
//   818E  SEC              halve a leftward speed
//   818F  ROR $0403,X
//   8192  ROR $0407,X
//   8195  JMP $81AC
//   8198  STA $0403,X      speed_column := 0
//   819B  STA $0407,X      frac_column := 0
//   819E  BEQ $81AC
//   81A0  JSR $80B0        kind byte again
//   81A3  LSR A
//   81A4  LSR A
//   81A5  BCC $81AC
//   81A7  LDA #$01
//   81A9  JSR $856B        flip flags bit 0
//   81AC  LDA #$01
//   81AE  STA $66          StepCounter: the axis ends
//   81B0  RTS
template <int B>
void body_816E(int entry) {
    switch (entry) {
        case 1: goto L_81AC;
    }
L_816E:
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_81B0;
    if (jsr(0x8172, AREA_FN(80B0))) return;
    if (bpl()) goto L_81A0;
    lda_absx(0x0405);
    if (bmi()) goto L_8182;
L_817C:
    if (jsr(0x817C, AREA_FN(81C7))) return;
    return jmp_to(AREA_FN(81AC));
L_8182:
    lda_absx(0x6B03);
    if (beq_back()) goto L_817C;
    if (bpl()) goto L_818E;
    if (jsr(0x8189, AREA_FN(81C0))) return;
    if (beq()) goto L_8198;
L_818E:
    sec();
    ror_absx(0x0403);
    ror_absx(0x0407);
    return jmp_to(AREA_FN(81AC));
L_8198:
    sta_absx(0x0403);
    sta_absx(0x0407);
    if (beq()) goto L_81AC;
L_81A0:
    if (jsr(0x81A0, AREA_FN(80B0))) return;
    lsr_a();
    lsr_a();
    if (bcc()) goto L_81AC;
    lda_imm(0x01);
    if (jsr(0x81A9, AREA_FN(856B))) return;
L_81AC:
    lda_imm(0x01);
    sta_zp(game::StepCounter);
L_81B0:
    return rts();
}

// Vertical stop: the stop, then accel_row := 0; A = 0, Z set.
//
//   81B1  JSR $81B8        stop
//   81B4  STA $6AFE,X      accel_row
//   81B7  RTS
template <int B>
void body_81B1(int entry) {
    if (jsr(0x81B1, AREA_FN(81B8))) return;
    sta_absx(0x6AFE);
    return rts();
}

// Stop: flags bit 5 set; A = 0, Z set, N clear.
//
//   81B8  LDA #$20
//   81BA  JSR $F744        flags |= A
//   81BD  LDA #$00
//   81BF  RTS
template <int B>
void body_81B8(int entry) {
    lda_imm(0x20);
    if (jsr(0x81BA, func_F744)) return;
    lda_imm(0x00);
    return rts();
}

// Horizontal stop: the stop, then accel_column := 0; A = 0, Z set.
//
//   81C0  JSR $81B8        stop
//   81C3  STA $6AFF,X      accel_column
//   81C6  RTS
template <int B>
void body_81C0(int entry) {
    if (jsr(0x81C0, AREA_FN(81B8))) return;
    sta_absx(0x6AFF);
    return rts();
}

// Horizontal reversal: unless the kind's gate forbids it, flip flags bit 0,
// negate accel_column, then the speed (16 bits for a velocity kind, the
// integer byte alone for a pattern kind). Entries: 0 $81C7, 1 $81DA (gated
// speed negation only), 2 $81D1 (acceleration, then as $81DA), 3 $81F5
// (the closing RTS).
//
//   81C7  JSR $81F6        gate
//   81CA  BNE $81F5
//   81CC  LDA #$01
//   81CE  JSR $856B        flip flags bit 0
//   81D1  LDA $6AFF,X      accel_column
//   81D4  JSR $C3D4        negate
//   81D7  STA $6AFF,X
//   81DA  JSR $81F6        gate
//   81DD  BNE $81F5
//   81DF  JSR $80B0        kind byte: N = velocity kind
//   81E2  SEC
//   81E3  BPL $81ED
//   81E5  LDA #$00
//   81E7  SBC $0407,X      frac_column
//   81EA  STA $0407,X
//   81ED  LDA #$00
//   81EF  SBC $0403,X      speed_column
//   81F2  STA $0403,X
//   81F5  RTS
template <int B>
void body_81C7(int entry) {
    switch (entry) {
        case 1: goto L_81DA;
        case 2: goto L_81D1;
        case 3: goto L_81F5;
    }
L_81C7:
    if (jsr(0x81C7, AREA_FN(81F6))) return;
    if (bne()) goto L_81F5;
    lda_imm(0x01);
    if (jsr(0x81CE, AREA_FN(856B))) return;
L_81D1:
    lda_absx(0x6AFF);
    if (jsr(0x81D4, func_C3D4)) return;
    sta_absx(0x6AFF);
L_81DA:
    if (jsr(0x81DA, AREA_FN(81F6))) return;
    if (bne()) goto L_81F5;
    if (jsr(0x81DF, AREA_FN(80B0))) return;
    sec();
    if (bpl()) goto L_81ED;
    lda_imm(0x00);
    sbc_absx(0x0407);
    sta_absx(0x0407);
L_81ED:
    lda_imm(0x00);
    sbc_absx(0x0403);
    sta_absx(0x0403);
L_81F5:
    return rts();
}

// Reversal gate: A = KindPropertyTable[kind] AND $20, Z set = the kind may
// be reversed; Y = kind.
//
//   81F6  JSR $F74B        Y = kind, A = $968B[kind]
//   81F9  AND #$20
//   81FB  RTS
template <int B>
void body_81F6(int entry) {
    if (jsr(0x81F6, func_F74B)) return;
    and_imm(0x20);
    return rts();
}

// Vertical reversal, as the horizontal one with flags bit 2 and the row
// fields. Entries: 0 $81FC, 1 $820F (gated speed negation only), 2 $8206
// (acceleration, then as $820F).
//
//   81FC  JSR $81F6        gate
//   81FF  BNE $81F5        the horizontal reversal's RTS
//   8201  LDA #$04
//   8203  JSR $856B        flip flags bit 2
//   8206  LDA $6AFE,X      accel_row
//   8209  JSR $C3D4        negate
//   820C  STA $6AFE,X
//   820F  JSR $81F6        gate
//   8212  BNE $822A
//   8214  JSR $80B0        kind byte: N = velocity kind
//   8217  SEC
//   8218  BPL $8222
//   821A  LDA #$00
//   821C  SBC $0406,X      frac_row
//   821F  STA $0406,X
//   8222  LDA #$00
//   8224  SBC $0402,X      speed_row
//   8227  STA $0402,X
//   822A  RTS
template <int B>
void body_81FC(int entry) {
    switch (entry) {
        case 1: goto L_820F;
        case 2: goto L_8206;
    }
L_81FC:
    if (jsr(0x81FC, AREA_FN(81F6))) return;
    if (bne()) return transfer(AREA_FN(81F5));
    lda_imm(0x04);
    if (jsr(0x8203, AREA_FN(856B))) return;
L_8206:
    lda_absx(0x6AFE);
    if (jsr(0x8209, func_C3D4)) return;
    sta_absx(0x6AFE);
L_820F:
    if (jsr(0x820F, AREA_FN(81F6))) return;
    if (bne()) goto L_822A;
    if (jsr(0x8214, AREA_FN(80B0))) return;
    sec();
    if (bpl()) goto L_8222;
    lda_imm(0x00);
    sbc_absx(0x0406);
    sta_absx(0x0406);
L_8222:
    lda_imm(0x00);
    sbc_absx(0x0402);
    sta_absx(0x0402);
L_822A:
    return rts();
}

// PatternPointer := the list of the slot's pattern for its direction bit
// (flags bit 0, or bit 2 on the vertical axis); Y = 4 x pattern + 2 x bit.
//
//   822B  LDA $0405,X      flags
//   822E  BPL $8232
//   8230  LSR A
//   8231  LSR A
//   8232  LSR A            carry = the direction bit
//   8233  LDA $0408,X      pattern
//   8236  ROL A
//   8237  ASL A
//   8238  TAY
//   8239  LDA $96DB,Y      PatternTable
//   823C  STA $81          PatternPointer
//   823E  LDA $96DC,Y
//   8241  STA $82
//   8243  RTS
template <int B>
void body_822B(int entry) {
    lda_absx(0x0405);
    if (bpl()) goto L_8232;
    lsr_a();
    lsr_a();
L_8232:
    lsr_a();
    lda_absx(0x0408);
    rol_a();
    asl_a();
    tay();
    lda_absy(game::PatternTable);
    sta_zp(game::PatternPointer);
    lda_absy(game::PatternTable + 1);
    sta_zp(game::PatternPointer + 1);
    return rts();
}

}  // namespace

AREA_ENTRIES(8058, body_8058, 0)
AREA_ENTRIES(80A5, body_8058, 1)
AREA_ENTRIES(80AD, body_8058, 2)
AREA_ENTRIES(80B0, body_80B0, 0)
AREA_ENTRIES(80B8, body_80B8, 0)
AREA_ENTRIES(80F6, body_80B8, 1)
AREA_ENTRIES(80FB, body_80FB, 0)
AREA_ENTRIES(812F, body_80FB, 1)
AREA_ENTRIES(8134, body_8134, 0)
AREA_ENTRIES(8169, body_8134, 1)
AREA_ENTRIES(816E, body_816E, 0)
AREA_ENTRIES(81AC, body_816E, 1)
AREA_ENTRIES(81B1, body_81B1, 0)
AREA_ENTRIES(81B8, body_81B8, 0)
AREA_ENTRIES(81C0, body_81C0, 0)
AREA_ENTRIES(81C7, body_81C7, 0)
AREA_ENTRIES(81DA, body_81C7, 1)
AREA_ENTRIES(81D1, body_81C7, 2)
AREA_ENTRIES(81F5, body_81C7, 3)
AREA_ENTRIES(81F6, body_81F6, 0)
AREA_ENTRIES(81FC, body_81FC, 0)
AREA_ENTRIES(820F, body_81FC, 1)
AREA_ENTRIES(8206, body_81FC, 2)
AREA_ENTRIES(822B, body_822B, 0)

namespace {
const DispatchEntry rows[] = {
    AREA_ROWS(8058), AREA_ROWS(80A5), AREA_ROWS(80AD), AREA_ROWS(80B0), AREA_ROWS(80B8),
    AREA_ROWS(80F6), AREA_ROWS(80FB), AREA_ROWS(812F), AREA_ROWS(8134), AREA_ROWS(8169),
    AREA_ROWS(816E), AREA_ROWS(81AC), AREA_ROWS(81B1), AREA_ROWS(81B8), AREA_ROWS(81C0),
    AREA_ROWS(81C7), AREA_ROWS(81DA), AREA_ROWS(81D1), AREA_ROWS(81F5), AREA_ROWS(81F6),
    AREA_ROWS(81FC), AREA_ROWS(820F), AREA_ROWS(8206), AREA_ROWS(822B),
};
}  // namespace

extern const DispatchList game_area_motion_dispatch = {rows, std::size(rows)};
