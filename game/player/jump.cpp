// Jump statuses 2 and 6: the rise cut when A is let go from $20 pixels up,
// steering, side contact, the upward aim while Up is held, the fire check,
// a new jump while JumpReady, the landing, and the frame tail.
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

using namespace player;

// Entries (index: address): 0 $D002, 1 $D01B, 2 $D005, 3 $D01D, 4 $D018,
// 5 $D01F, 6 $D00A, 7 $D008, 8 $D02E, 9 $D010, 10 $D00C, 11 $D021,
// 12 $D00E, 13 $D028, 14 $D012, 15 $D02B; and under their own names
// 16 $D030, 17 $D034, 18 $D036, 19 $D039, 20 $D041, 21 $D048, 22 $D04B,
// 23 $D04D, 24 $D050.
//
//   D002  LDA $030F        param
//   D005  BIT $0308        rising?
//   D008  BPL $D015
//   D00A  CMP #$20
//   D00C  BCC $D015
//   D00E  BIT $14          A held?
//   D010  BMI $D015
//   D012  JSR $D147        rise cut
//   D015  JSR $D055        steering
//   D018  JSR $CF2E        side contact
//   D01B  LDA $14          PadHeld
//   D01D  AND #$08         Up
//   D01F  BEQ $D02B
//   D021  LDA #$35
//   D023  STA $0305        anim_start
//   D026  LDA #$06
//   D028  STA $0300        status 6
//   D02B  JSR $D09C        fire check
//   D02E  LDA $64          JumpReady
//   D030  BEQ $D03C
//   D032  LDA $12          PadPressed
//   D034  BPL $D03C
//   D036  JSR $CFC3        new jump
//   D039  JMP $CD6B
//   D03C  LDA $0314        acceleration
//   D03F  BNE $D050        in the air
//   D041  LDA $0300
//   D044  CMP #$06
//   D046  BNE $D04D
//   D048  JSR $CF77        status 4
//   D04B  BNE $D050        never: Z set
//   D04D  JSR $CF55        landing
//   D050  LDA #$03
//   D052  JMP $CD6D        frame tail, delay 3
void func_D002(int entry) {
    switch (entry) {
        case 1: goto L_D01B;
        case 2: goto L_D005;
        case 3: goto L_D01D;
        case 4: goto L_D018;
        case 5: goto L_D01F;
        case 6: goto L_D00A;
        case 7: goto L_D008;
        case 8: goto L_D02E;
        case 9: goto L_D010;
        case 10: goto L_D00C;
        case 11: goto L_D021;
        case 12: goto L_D00E;
        case 13: goto L_D028;
        case 14: goto L_D012;
        case 15: goto L_D02B;
        case 16: goto L_D030;
        case 17: goto L_D034;
        case 18: goto L_D036;
        case 19: goto L_D039;
        case 20: goto L_D041;
        case 21: goto L_D048;
        case 22: goto L_D04B;
        case 23: goto L_D04D;
        case 24: goto L_D050;
    }
L_D002:
    lda_abs(Param);
L_D005:
    bit_abs(SpeedRow);
L_D008:
    if (bpl()) goto L_D015;
L_D00A:
    cmp_imm(0x20);
L_D00C:
    if (bcc()) goto L_D015;
L_D00E:
    bit_zp(game::PadHeld);
L_D010:
    if (bmi()) goto L_D015;
L_D012:
    if (jsr(0xD012, func_D147)) return;
L_D015:
    if (jsr(0xD015, func_D055)) return;
L_D018:
    if (jsr(0xD018, func_CF2E)) return;
L_D01B:
    lda_zp(game::PadHeld);
L_D01D:
    and_imm(0x08);
L_D01F:
    if (beq()) goto L_D02B;
L_D021:
    lda_imm(0x35);
    sta_abs(AnimStart);
    lda_imm(0x06);
L_D028:
    sta_abs(Status);
L_D02B:
    if (jsr(0xD02B, func_D09C)) return;
L_D02E:
    lda_zp(game::JumpReady);
L_D030:
    if (beq()) goto L_D03C;
    lda_zp(game::PadPressed);
L_D034:
    if (bpl()) goto L_D03C;
L_D036:
    if (jsr(0xD036, func_CFC3)) return;
L_D039:
    return jmp_to(func_CD6B);
L_D03C:
    lda_abs(Acceleration);
    if (bne()) goto L_D050;
L_D041:
    lda_abs(Status);
    cmp_imm(0x06);
    if (bne()) goto L_D04D;
L_D048:
    if (jsr(0xD048, func_CF77)) return;
L_D04B:
    if (bne()) goto L_D050;
L_D04D:
    if (jsr(0xD04D, func_CF55)) return;
L_D050:
    lda_imm(0x03);
    return jmp_to(func_CD6D);
}

void func_D002() { ROUTINE_ENTRY(func_D002, 0); }
void func_D01B() { ROUTINE_ENTRY(func_D002, 1); }
void func_D005() { ROUTINE_ENTRY(func_D002, 2); }
void func_D01D() { ROUTINE_ENTRY(func_D002, 3); }
void func_D018() { ROUTINE_ENTRY(func_D002, 4); }
void func_D01F() { ROUTINE_ENTRY(func_D002, 5); }
void func_D00A() { ROUTINE_ENTRY(func_D002, 6); }
void func_D008() { ROUTINE_ENTRY(func_D002, 7); }
void func_D02E() { ROUTINE_ENTRY(func_D002, 8); }
void func_D010() { ROUTINE_ENTRY(func_D002, 9); }
void func_D00C() { ROUTINE_ENTRY(func_D002, 10); }
void func_D021() { ROUTINE_ENTRY(func_D002, 11); }
void func_D00E() { ROUTINE_ENTRY(func_D002, 12); }
void func_D028() { ROUTINE_ENTRY(func_D002, 13); }
void func_D012() { ROUTINE_ENTRY(func_D002, 14); }
void func_D02B() { ROUTINE_ENTRY(func_D002, 15); }
void func_D030() { ROUTINE_ENTRY(func_D002, 16); }
void func_D034() { ROUTINE_ENTRY(func_D002, 17); }
void func_D036() { ROUTINE_ENTRY(func_D002, 18); }
void func_D039() { ROUTINE_ENTRY(func_D002, 19); }
void func_D041() { ROUTINE_ENTRY(func_D002, 20); }
void func_D048() { ROUTINE_ENTRY(func_D002, 21); }
void func_D04B() { ROUTINE_ENTRY(func_D002, 22); }
void func_D04D() { ROUTINE_ENTRY(func_D002, 23); }
void func_D050() { ROUTINE_ENTRY(func_D002, 24); }
