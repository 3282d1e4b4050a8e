// The player's per-frame update: slot $00 in hand, PlayerUpdateFlag raised,
// the handler of the status byte; the standing status with its set-ups;
// the dying start; the set-up of the running status.
#include "game/player/actions.h"
#include "game/animation/routines.h"
#include "game/core/routines.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// The update: ObjectSlot = 0, PlayerUpdateFlag 1 while the handler runs, 0
// after it.
//
//   CC0D  LDX #$00
//   CC0F  STX $4B          ObjectSlot
//   CC11  INX
//   CC12  STX $55          PlayerUpdateFlag
//   CC14  JSR $CC1A        status dispatch
//   CC17  DEC $55
//   CC19  RTS
void func_CC0D() {
    ROUTINE();
    ldx_imm(0x00);
    stx_zp(game::ObjectSlot);
    inx();
    stx_zp(game::PlayerUpdateFlag);
    if (jsr(0xCC14, func_CC1A)) return;
    dec_zp(game::PlayerUpdateFlag);
    return rts();
}

// Status dispatch (entry 0): statuses $80-$FF run the standing code, 0-9
// their handlers through the jump table, others are an inline miss.
// Standing (entry 4, $CC36): Select and Start ignored; any other button
// held stops the player ($CF5D); Down, Left or Right held, or Up newly
// pressed, gives the status of table $CC87 for the lowest bit (Right and
// Left set the facing); B fires; a new A press gives status 2 (entry 3,
// $CC69); the frame tail with delay 4; then, for a status below 5, its
// set-up through the table at $CC7A.
// Dying start (entry 1, $CC8B): param $50, animation $32 (entry 2, $CC92:
// the animation in A), $65 = 0.
//
//   CC1A  LDA $0300        status
//   CC1D  BMI $CC36
//   CC1F  JSR <jump-table routine>
//   CC22  .word $CC36, $CCC2, $D002, $D0E1, $D198, $D3A8, $D002, $D41A, $D41F, $D423
//   CC36  LDA $14          PadHeld
//   CC38  AND #$CF
//   CC3A  BEQ $CC41
//   CC3C  JSR $CF5D        stop
//   CC3F  LDA $14
//   CC41  AND #$07         Down, Left, Right
//   CC43  BNE $CC4B
//   CC45  LDA $12          PadPressed
//   CC47  AND #$08         Up
//   CC49  BEQ $CC5B
//   CC4B  JSR $E1E1        direction index
//   CC4E  CMP #$02
//   CC50  BCS $CC54
//   CC52  STA $4D          PlayerFacing
//   CC54  TAX
//   CC55  LDA $CC87,X
//   CC58  STA $0300        new status
//   CC5B  LDA $12
//   CC5D  ORA $16          PadRepeat
//   CC5F  ASL A            B
//   CC60  BPL $CC65
//   CC62  JSR $D1EE        fire
//   CC65  BIT $12          A newly pressed?
//   CC67  BPL $CC6E
//   CC69  LDA #$02
//   CC6B  STA $0300        status 2
//   CC6E  LDA #$04
//   CC70  JSR $CD6D        frame tail, delay 4
//   CC73  LDA $0300
//   CC76  CMP #$05
//   CC78  BCS $CC97
//   CC7A  JSR <jump-table routine>
//   CC7D  .word $C45C, $CC98, $CFC3, $D0B5, $CF77
//   CC87  .byte (4 statuses by direction)
//   CC8B  LDA #$50
//   CC8D  STA $030F        param
//   CC90  LDA #$32
//   CC92  JSR $CF6B        animation
//   CC95  STA $65          = 0
//   CC97  RTS
void func_CC1A(int entry) {
    switch (entry) {
        case 1: goto L_CC8B;
        case 2: goto L_CC92;
        case 3: goto L_CC69;
        case 4: goto L_CC36;
    }
L_CC1A:
    lda_abs(Status);
    if (bmi()) return transfer(func_CC36);
    switch (jump_table(0xCC1F)) {
        case 0: return transfer(func_CC36);
        case 1: return transfer(func_CCC2);
        case 2: return transfer(func_D002);
        case 3: return transfer(func_D0E1);
        case 4: return transfer(func_D198);
        case 5: return transfer(func_D3A8);
        case 6: return transfer(func_D002);
        case 7: return transfer(func_D41A);
        case 8: return transfer(func_D41F);
        case 9: return transfer(func_D423);
        default: return jump_table_miss(0xCC1F);
    }
L_CC36:
    lda_zp(game::PadHeld);
    and_imm(0xCF);
    if (beq()) goto L_CC41;
    if (jsr(0xCC3C, func_CF5D)) return;
    lda_zp(game::PadHeld);
L_CC41:
    and_imm(0x07);
    if (bne()) goto L_CC4B;
    lda_zp(game::PadPressed);
    and_imm(0x08);
    if (beq()) goto L_CC5B;
L_CC4B:
    if (jsr(0xCC4B, func_E1E1)) return;
    cmp_imm(0x02);
    if (bcs()) goto L_CC54;
    sta_zp(game::PlayerFacing);
L_CC54:
    tax();
    lda_absx(DirectionStatus);
    sta_abs(Status);
L_CC5B:
    lda_zp(game::PadPressed);
    ora_zp(game::PadRepeat);
    asl_a();
    if (bpl()) goto L_CC65;
    if (jsr(0xCC62, func_D1EE)) return;
L_CC65:
    bit_zp(game::PadPressed);
    if (bpl()) goto L_CC6E;
L_CC69:
    lda_imm(0x02);
    sta_abs(Status);
L_CC6E:
    lda_imm(0x04);
    if (jsr(0xCC70, func_CD6D)) return;
    lda_abs(Status);
    cmp_imm(0x05);
    if (bcs()) goto L_CC97;
    switch (jump_table(0xCC7A)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_CC98);
        case 2: return transfer(func_CFC3);
        case 3: return transfer(func_D0B5);
        case 4: return transfer(func_CF77);
        default: return jump_table_miss(0xCC7A);
    }
L_CC8B:
    lda_imm(0x50);
    sta_abs(Param);
    lda_imm(0x32);
L_CC92:
    if (jsr(0xCC92, func_CF6B)) return;
    sta_zp(game::SpecialDrawCounter);
L_CC97:
    return rts();
}

void func_CC1A() { ROUTINE_ENTRY(func_CC1A, 0); }
void func_CC8B() { ROUTINE_ENTRY(func_CC1A, 1); }
void func_CC92() { ROUTINE_ENTRY(func_CC1A, 2); }
void func_CC69() { ROUTINE_ENTRY(func_CC1A, 3); }
void func_CC36() { ROUTINE_ENTRY(func_CC1A, 4); }

// Set-up of the running status: StepSoundTimer 9; from the standing
// animation 7 the run animation $CCBE[0], from $27 $CCBE[1], from any other
// $CCBE[1] with anim_index 4 and frame_delay 0; then (entry 1, $CCB7, X =
// the facing) the drive $CCC0[facing]. Entry 2 ($CCBD) is the RTS.
//
//   CC98  LDA #$09
//   CC9A  STA $53          StepSoundTimer
//   CC9C  LDX #$00
//   CC9E  LDA $0305        anim_start
//   CCA1  CMP #$07
//   CCA3  BEQ $CCAF
//   CCA5  INX
//   CCA6  CMP #$27
//   CCA8  BEQ $CCAF
//   CCAA  LDA #$04
//   CCAC  JSR $CF6E        anim_index 4, frame_delay 0
//   CCAF  LDA $CCBE,X      run animation
//   CCB2  STA $0305
//   CCB5  LDX $4D          PlayerFacing
//   CCB7  LDA $CCC0,X      drive
//   CCBA  STA $0315
//   CCBD  RTS
void func_CC98(int entry) {
    switch (entry) {
        case 1: goto L_CCB7;
        case 2: goto L_CCBD;
    }
L_CC98:
    lda_imm(0x09);
    sta_zp(game::StepSoundTimer);
    ldx_imm(0x00);
    lda_abs(AnimStart);
    cmp_imm(0x07);
    if (beq()) goto L_CCAF;
    inx();
    cmp_imm(0x27);
    if (beq()) goto L_CCAF;
    lda_imm(0x04);
    if (jsr(0xCCAC, func_CF6E)) return;
L_CCAF:
    lda_absx(RunAnimation);
    sta_abs(AnimStart);
    ldx_zp(game::PlayerFacing);
L_CCB7:
    lda_absx(DriveByFacing);
    sta_abs(Drive);
L_CCBD:
    return rts();
}

void func_CC98() { ROUTINE_ENTRY(func_CC98, 0); }
void func_CCB7() { ROUTINE_ENTRY(func_CC98, 1); }
void func_CCBD() { ROUTINE_ENTRY(func_CC98, 2); }
