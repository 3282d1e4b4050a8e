// Stopping, landing and animation starts; the jump start; the stop of
// vertical motion. Small routines that the status handlers share, most of
// them running on into one another.
#include "game/core/routines.h"
#include "game/animation/routines.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// Side contact: with contact bit 2 set and the drive pointing the way bit 0
// gives (clear: zero or positive, set: zero or negative) the drive is
// negated and the horizontal speed cleared. Entries: 0 $CF2E, 1 $CF4C
// (Y = 0, then $CF4E), 2 $CF4E (speed_column = $0313 = Y).
//
//   CF2E  LDA $030A        contact_bits
//   CF31  LSR A            C = bit 0
//   CF32  AND #$02         bit 2
//   CF34  BEQ $CF54
//   CF36  BCS $CF3F
//   CF38  LDA $0315        drive
//   CF3B  BMI $CF54
//   CF3D  BPL $CF46        always
//   CF3F  LDA $0315
//   CF42  BMI $CF46
//   CF44  BNE $CF54
//   CF46  JSR $C3D4        negate
//   CF49  STA $0315
//   CF4C  LDY #$00
//   CF4E  STY $0309        speed_column
//   CF51  STY $0313
//   CF54  RTS
void func_CF2E(int entry) {
    switch (entry) {
        case 1: goto L_CF4C;
        case 2: goto L_CF4E;
    }
L_CF2E:
    lda_abs(ContactBits);
    lsr_a();
    and_imm(0x02);
    if (beq()) goto L_CF54;
    if (bcs()) goto L_CF3F;
    lda_abs(Drive);
    if (bmi()) goto L_CF54;
    if (bpl()) goto L_CF46;
L_CF3F:
    lda_abs(Drive);
    if (bmi()) goto L_CF46;
    if (bne()) goto L_CF54;
L_CF46:
    if (jsr(0xCF46, func_C3D4)) return;
    sta_abs(Drive);
L_CF4C:
    ldy_imm(0x00);
L_CF4E:
    sty_abs(SpeedColumn);
    sty_abs(SpeedColumnFraction);
L_CF54:
    return rts();
}

void func_CF2E() { ROUTINE_ENTRY(func_CF2E, 0); }
void func_CF4C() { ROUTINE_ENTRY(func_CF2E, 1); }
void func_CF4E() { ROUTINE_ENTRY(func_CF2E, 2); }

// Landing or stop (entry 0): the step sound when there was no drive, then
// $CF5D: horizontal motion stopped, frame_delay 0, status 0 with the
// standing animation 7, or status 4 with animation $27 while Up is held.
// Returns Y = 0, A = 0. Entries: 0 $CF55, 1 $CF84, 2 $CF5D, 3 $CF6B
// (anim_start = A, then $CF6E), 4 $CF6E (anim_index = A, frame_delay = 0,
// A = 0), 5 $CF77 (status 4), 6 $CF81.
//
//   CF55  LDA $0315        drive
//   CF58  BNE $CF5D
//   CF5A  JSR $CB96        step sound
//   CF5D  JSR $CF81        motion stopped
//   CF60  STY $0300        status 0
//   CF63  LDA $14          PadHeld
//   CF65  AND #$08         Up
//   CF67  BNE $CF77
//   CF69  LDA #$07         standing
//   CF6B  STA $0305        anim_start
//   CF6E  STA $0306        anim_index
//   CF71  LDA #$00
//   CF73  STA $0304        frame_delay
//   CF76  RTS
//   CF77  LDA #$04
//   CF79  STA $0300        status 4
//   CF7C  LDA #$27
//   CF7E  JSR $CF6B
//   CF81  JSR $CFB7
//   CF84  STY $0304        frame_delay
//   CF87  RTS
void func_CF55(int entry) {
    switch (entry) {
        case 1: goto L_CF84;
        case 2: goto L_CF5D;
        case 3: goto L_CF6B;
        case 4: goto L_CF6E;
        case 5: goto L_CF77;
        case 6: goto L_CF81;
    }
L_CF55:
    lda_abs(Drive);
    if (bne()) goto L_CF5D;
    if (jsr(0xCF5A, func_CB96)) return;
L_CF5D:
    if (jsr(0xCF5D, func_CF81)) return;
    sty_abs(Status);
    lda_zp(game::PadHeld);
    and_imm(0x08);
    if (bne()) goto L_CF77;
    lda_imm(0x07);
L_CF6B:
    sta_abs(AnimStart);
L_CF6E:
    sta_abs(AnimIndex);
    lda_imm(0x00);
    sta_abs(FrameDelay);
    return rts();
L_CF77:
    lda_imm(0x04);
    sta_abs(Status);
    lda_imm(0x27);
    if (jsr(0xCF7E, func_CF6B)) return;
L_CF81:
    if (jsr(0xCF81, func_CFB7)) return;
L_CF84:
    sty_abs(FrameDelay);
    return rts();
}

void func_CF55() { ROUTINE_ENTRY(func_CF55, 0); }
void func_CF84() { ROUTINE_ENTRY(func_CF55, 1); }
void func_CF5D() { ROUTINE_ENTRY(func_CF55, 2); }
void func_CF6B() { ROUTINE_ENTRY(func_CF55, 3); }
void func_CF6E() { ROUTINE_ENTRY(func_CF55, 4); }
void func_CF77() { ROUTINE_ENTRY(func_CF55, 5); }
void func_CF81() { ROUTINE_ENTRY(func_CF55, 6); }

// Left/Right while running: the drive follows the held direction; the
// facing and the animation $D097[direction] follow while $0314 is not
// negative and the animation is not $0E. With neither held, a player in the
// air ($0314 positive) showing animation $0C stops moving sideways ($CFB7).
// Entries: 0 $CF88, 1 $CF91, 2 $CFAE, 3 $CFBD, 4 $CFB7 (motion stopped:
// speed_column = $0313 = $0315 = 0, Y = 0).
//
//   CF88  LDA $14          PadHeld
//   CF8A  AND #$03         Left, Right
//   CF8C  BEQ $CFA9
//   CF8E  JSR $E1E1        0 Right, 1 Left
//   CF91  TAX
//   CF92  JSR $CCB7        drive
//   CF95  LDA $0314
//   CF98  BMI $CFBD
//   CF9A  LDA $0305        anim_start
//   CF9D  CMP #$0E
//   CF9F  BEQ $CFBD
//   CFA1  STX $4D          PlayerFacing
//   CFA3  LDA $D097,X
//   CFA6  JMP $CF6B
//   CFA9  LDA $0314
//   CFAC  BMI $CFBD
//   CFAE  BEQ $CFBD
//   CFB0  LDA $0305        anim_start
//   CFB3  CMP #$0C
//   CFB5  BNE $CFBD
//   CFB7  JSR $CF4C        speed_column = $0313 = 0
//   CFBA  STY $0315        drive
//   CFBD  RTS
void func_CF88(int entry) {
    switch (entry) {
        case 1: goto L_CF91;
        case 2: goto L_CFAE;
        case 3: goto L_CFBD;
        case 4: goto L_CFB7;
    }
L_CF88:
    lda_zp(game::PadHeld);
    and_imm(0x03);
    if (beq()) goto L_CFA9;
    if (jsr(0xCF8E, func_E1E1)) return;
L_CF91:
    tax();
    if (jsr(0xCF92, func_CCB7)) return;
    lda_abs(Acceleration);
    if (bmi()) goto L_CFBD;
    lda_abs(AnimStart);
    cmp_imm(0x0E);
    if (beq()) goto L_CFBD;
    stx_zp(game::PlayerFacing);
    lda_absx(TurnAnimation + 1);
    return jmp_to(func_CF6B);
L_CFA9:
    lda_abs(Acceleration);
    if (bmi()) goto L_CFBD;
L_CFAE:
    if (beq()) goto L_CFBD;
    lda_abs(AnimStart);
    cmp_imm(0x0C);
    if (bne()) goto L_CFBD;
L_CFB7:
    if (jsr(0xCFB7, func_CF4C)) return;
    sty_abs(Drive);
L_CFBD:
    return rts();
}

void func_CF88() { ROUTINE_ENTRY(func_CF88, 0); }
void func_CF91() { ROUTINE_ENTRY(func_CF88, 1); }
void func_CFAE() { ROUTINE_ENTRY(func_CF88, 2); }
void func_CFBD() { ROUTINE_ENTRY(func_CF88, 3); }
void func_CFB7() { ROUTINE_ENTRY(func_CF88, 4); }

// The jump with Up held: animation $35.
//
//   CFBE  LDY #$35
//   CFC0  JMP $CFC5
void func_CFBE() {
    ROUTINE();
    ldy_imm(0x35);
    return jmp_to(func_CFC5);
}

// Jump start: animation $0C (entry 4, $CFC5: animation Y) with anim_index
// one before it and frame_delay 4; param 0, speed_row $FC; the jump sound
// (and, in status 1 with ItemBits bit 3, $0686 = 0 and a second request);
// the acceleration $18, or $12 with ItemBits bit 1. The status is the
// caller's. Entries: 0 $CFC3, 1 $CFFE, 2 $CFD1, 3 $CFF3, 4 $CFC5, 5 $D001.
//
//   CFC3  LDY #$0C
//   CFC5  STY $0305        anim_start
//   CFC8  DEY
//   CFC9  STY $0306        anim_index
//   CFCC  LDA #$04
//   CFCE  STA $0304        frame_delay
//   CFD1  LDA #$00
//   CFD3  STA $030F        param
//   CFD6  LDA #$FC
//   CFD8  STA $0308        speed_row
//   CFDB  LDX $0300        status
//   CFDE  DEX
//   CFDF  BNE $CFF0
//   CFE1  LDA $6878        ItemBits
//   CFE4  AND #$08
//   CFE6  BEQ $CFF0
//   CFE8  LDA #$00
//   CFEA  STA $0686
//   CFED  JSR $CBCA        second jump sound
//   CFF0  JSR $CBAC        jump sound
//   CFF3  LDY #$18
//   CFF5  LDA $6878        ItemBits
//   CFF8  AND #$02
//   CFFA  BEQ $CFFE
//   CFFC  LDY #$12
//   CFFE  STY $0314        acceleration
//   D001  RTS
void func_CFC3(int entry) {
    switch (entry) {
        case 1: goto L_CFFE;
        case 2: goto L_CFD1;
        case 3: goto L_CFF3;
        case 4: goto L_CFC5;
        case 5: goto L_D001;
    }
L_CFC3:
    ldy_imm(0x0C);
L_CFC5:
    sty_abs(AnimStart);
    dey();
    sty_abs(AnimIndex);
    lda_imm(0x04);
    sta_abs(FrameDelay);
L_CFD1:
    lda_imm(0x00);
    sta_abs(Param);
    lda_imm(0xFC);
    sta_abs(SpeedRow);
    ldx_abs(Status);
    dex();
    if (bne()) goto L_CFF0;
    lda_abs(game::ItemBits);
    and_imm(0x08);
    if (beq()) goto L_CFF0;
    lda_imm(0x00);
    sta_abs(game::PlayerJumpSound);
    if (jsr(0xCFED, func_CBCA)) return;
L_CFF0:
    if (jsr(0xCFF0, func_CBAC)) return;
L_CFF3:
    ldy_imm(0x18);
    lda_abs(game::ItemBits);
    and_imm(0x02);
    if (beq()) goto L_CFFE;
    ldy_imm(0x12);
L_CFFE:
    sty_abs(Acceleration);
L_D001:
    return rts();
}

void func_CFC3() { ROUTINE_ENTRY(func_CFC3, 0); }
void func_CFD1() { ROUTINE_ENTRY(func_CFC3, 2); }
void func_CFF3() { ROUTINE_ENTRY(func_CFC3, 3); }
void func_CFC5() { ROUTINE_ENTRY(func_CFC3, 4); }
void func_D001() { ROUTINE_ENTRY(func_CFC3, 5); }

// Vertical motion stopped: speed_row = $0312 = 0, Y = 0 (Z set). Entry 1
// ($D14C) stores the caller's Y into $0312 alone.
//
//   D147  LDY #$00
//   D149  STY $0308        speed_row
//   D14C  STY $0312
//   D14F  RTS
void func_D147(int entry) {
    switch (entry) {
        case 1: goto L_D14C;
    }
L_D147:
    ldy_imm(0x00);
    sty_abs(SpeedRow);
L_D14C:
    sty_abs(SpeedRowFraction);
    return rts();
}

void func_D147() { ROUTINE_ENTRY(func_D147, 0); }
void func_D14C() { ROUTINE_ENTRY(func_D147, 1); }
