// Running status 1, on the ground and in the air of a jump started while
// running.
#include "game/animation/routines.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// In the air ($0314 not 0): jump animations by param ($0C falling below
// $18, $0E rising from $18 unless $20, $35 with Up from $20) and the rise
// cut when A is let go at $20 and above; a new jump while JumpReady; else
// steering, fire check, side contact, frame tail with delay 2.
// On the ground: the drive (not on the lift), the aim switch (which may end
// the frame itself), a step sound every ninth frame, side contact; a new A
// press starts a jump (speed limits $12); B fires; no direction stops the
// player; a turn runs the set-up again; frame tail with delay 3.
// Entries: 0 $CCC2, 1 $CD04, 2 $CD10, 3 $CCF0 (also seen at $8CF0 with
// bank 7 mapped), 4 $CD09, 5 $CD0E.
//
//   CCC2  LDX $4D          PlayerFacing
//   CCC4  LDA $0314        acceleration
//   CCC7  BEQ $CD23        on the ground
//   CCC9  LDY $030F        param
//   CCCC  BIT $0308        rising?
//   CCCF  BMI $CCDC
//   CCD1  CPY #$18
//   CCD3  BCS $CD02
//   CCD5  LDA #$0C
//   CCD7  STA $0305        anim_start
//   CCDA  BNE $CD02        always
//   CCDC  CPY #$18
//   CCDE  BCC $CD02
//   CCE0  LDA $0305
//   CCE3  CMP #$20
//   CCE5  BEQ $CCEC
//   CCE7  LDA #$0E
//   CCE9  STA $0305
//   CCEC  CPY #$20
//   CCEE  BCC $CD02
//   CCF0  LDA $14          PadHeld
//   CCF2  AND #$08         Up
//   CCF4  BEQ $CCFB
//   CCF6  LDA #$35
//   CCF8  STA $0305
//   CCFB  BIT $14          A held?
//   CCFD  BMI $CD02
//   CCFF  JSR $D147        rise cut
//   CD02  LDA #$00
//   CD04  CMP $0305
//   CD07  BNE $CD0E
//   CD09  LDA #$0C
//   CD0B  STA $0305
//   CD0E  LDA $64          JumpReady
//   CD10  BEQ $CD16
//   CD12  LDA $12          PadPressed
//   CD14  BMI $CD40        new jump
//   CD16  JSR $CF88        steering
//   CD19  JSR $D09C        fire check
//   CD1C  JSR $CF2E        side contact
//   CD1F  LDA #$02
//   CD21  BNE $CD6D        frame tail, delay 2
//   CD23  LDA $0307        on the lift?
//   CD26  BNE $CD2B
//   CD28  JSR $CCB7        drive
//   CD2B  JSR $CDBF        aim switch
//   CD2E  DEC $53          StepSoundTimer
//   CD30  BNE $CD39
//   CD32  LDA #$09
//   CD34  STA $53
//   CD36  JSR $CB96        step sound
//   CD39  JSR $CF2E        side contact
//   CD3C  LDA $12          PadPressed
//   CD3E  BPL $CD4B
//   CD40  JSR $CFC3        jump start
//   CD43  LDA #$12
//   CD45  STA $0316        speed limits
//   CD48  JMP $CD6B
//   CD4B  ORA $16          PadRepeat
//   CD4D  ASL A            B
//   CD4E  BPL $CD53
//   CD50  JSR $CDD7        fire while running
//   CD53  LDA $14          PadHeld
//   CD55  AND #$03         Left, Right
//   CD57  BNE $CD5F
//   CD59  JSR $CF55        stop
//   CD5C  JMP $CD6B
//   CD5F  JSR $E1E1        0 Right, 1 Left
//   CD62  CMP $4D
//   CD64  BEQ $CD6B
//   CD66  STA $4D
//   CD68  JSR $CC98        set-up again
void func_CCC2(int entry) {
    switch (entry) {
        case 1: goto L_CD04;
        case 2: goto L_CD10;
        case 3: goto L_CCF0;
        case 4: goto L_CD09;
        case 5: goto L_CD0E;
    }
L_CCC2:
    ldx_zp(game::PlayerFacing);
    lda_abs(Acceleration);
    if (beq()) goto L_CD23;
    ldy_abs(Param);
    bit_abs(SpeedRow);
    if (bmi()) goto L_CCDC;
    cpy_imm(0x18);
    if (bcs()) goto L_CD02;
    lda_imm(0x0C);
    sta_abs(AnimStart);
    if (bne()) goto L_CD02;
L_CCDC:
    cpy_imm(0x18);
    if (bcc()) goto L_CD02;
    lda_abs(AnimStart);
    cmp_imm(0x20);
    if (beq()) goto L_CCEC;
    lda_imm(0x0E);
    sta_abs(AnimStart);
L_CCEC:
    cpy_imm(0x20);
    if (bcc()) goto L_CD02;
L_CCF0:
    lda_zp(game::PadHeld);
    and_imm(0x08);
    if (beq()) goto L_CCFB;
    lda_imm(0x35);
    sta_abs(AnimStart);
L_CCFB:
    bit_zp(game::PadHeld);
    if (bmi()) goto L_CD02;
    if (jsr(0xCCFF, func_D147)) return;
L_CD02:
    lda_imm(0x00);
L_CD04:
    cmp_abs(AnimStart);
    if (bne()) goto L_CD0E;
L_CD09:
    lda_imm(0x0C);
    sta_abs(AnimStart);
L_CD0E:
    lda_zp(game::JumpReady);
L_CD10:
    if (beq()) goto L_CD16;
    lda_zp(game::PadPressed);
    if (bmi()) goto L_CD40;
L_CD16:
    if (jsr(0xCD16, func_CF88)) return;
    if (jsr(0xCD19, func_D09C)) return;
    if (jsr(0xCD1C, func_CF2E)) return;
    lda_imm(0x02);
    if (bne()) return transfer(func_CD6D);
L_CD23:
    lda_abs(Variant);
    if (bne()) goto L_CD2B;
    if (jsr(0xCD28, func_CCB7)) return;
L_CD2B:
    if (jsr(0xCD2B, func_CDBF)) return;
    dec_zp(game::StepSoundTimer);
    if (bne()) goto L_CD39;
    lda_imm(0x09);
    sta_zp(game::StepSoundTimer);
    if (jsr(0xCD36, func_CB96)) return;
L_CD39:
    if (jsr(0xCD39, func_CF2E)) return;
    lda_zp(game::PadPressed);
    if (bpl()) goto L_CD4B;
L_CD40:
    if (jsr(0xCD40, func_CFC3)) return;
    lda_imm(0x12);
    sta_abs(SpeedLimits);
    return jmp_to(func_CD6B);
L_CD4B:
    ora_zp(game::PadRepeat);
    asl_a();
    if (bpl()) goto L_CD53;
    if (jsr(0xCD50, func_CDD7)) return;
L_CD53:
    lda_zp(game::PadHeld);
    and_imm(0x03);
    if (bne()) goto L_CD5F;
    if (jsr(0xCD59, func_CF55)) return;
    return jmp_to(func_CD6B);
L_CD5F:
    if (jsr(0xCD5F, func_E1E1)) return;
    cmp_zp(game::PlayerFacing);
    if (beq()) return transfer(func_CD6B);
    sta_zp(game::PlayerFacing);
    if (jsr(0xCD68, func_CC98)) return;
    return transfer(func_CD6B);
}

void func_CCC2() { ROUTINE_ENTRY(func_CCC2, 0); }
void func_CD04() { ROUTINE_ENTRY(func_CCC2, 1); }
void func_CD10() { ROUTINE_ENTRY(func_CCC2, 2); }
void func_CCF0() { ROUTINE_ENTRY(func_CCC2, 3); }
void func_CD09() { ROUTINE_ENTRY(func_CCC2, 4); }
void func_CD0E() { ROUTINE_ENTRY(func_CCC2, 5); }
