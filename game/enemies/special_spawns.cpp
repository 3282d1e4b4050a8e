// The four 8-byte defeat spawns $C0-$D8 (stepped, moved by their step table,
// freed and drawn) and the four respawn records, which bring a bound enemy
// back at its home position once its slot is free or off screen.
#include "game/collision/routines.h"
#include "game/enemies/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t Column = game::EnemyTable + 0x01;
constexpr uint16_t HitBits = game::EnemyTable + 0x04;
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t StepTimer = game::EnemyTable + 0x06;
constexpr uint16_t StepsLeft = game::EnemyTable + 0x07;
constexpr uint16_t Timer = game::EnemyTable + 0x09;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t HalfHeight = game::EnemyExtTable + 0x01;
constexpr uint16_t HalfWidth = game::EnemyExtTable + 0x02;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t RecordKind = game::RespawnTable + 0;
constexpr uint16_t RecordSlot = game::RespawnTable + 1;
constexpr uint16_t RecordRow = game::RespawnTable + 2;
constexpr uint16_t RecordColumn = game::RespawnTable + 3;
constexpr uint16_t RecordNameTable = game::RespawnTable + 4;
}  // namespace

// Steps every defeat spawn in use, $C0, $C8, $D0, $D8. Entries: 0 $FA9D,
// 1 $FA9F (the loop head), 2 $FAA6 (the call), 3 $FAA9 (the step to the
// next entry), 4 $FAB3 (the RTS).
//
//   FA9D  LDX #$C0
//   FA9F  STX $4B          ObjectSlot
//   FAA1  LDA $6AF4,X      status
//   FAA4  BEQ $FAA9
//   FAA6  JSR $FAB4
//   FAA9  LDA $4B
//   FAAB  CLC
//   FAAC  ADC #$08
//   FAAE  TAX
//   FAAF  CMP #$E0
//   FAB1  BNE $FA9F
//   FAB3  RTS
void func_FA9D(int entry) {
    switch (entry) {
        case 1: goto L_FA9F;
        case 2: goto L_FAA6;
        case 3: goto L_FAA9;
        case 4: goto L_FAB3;
    }
L_FA9D:
    ldx_imm(0xC0);
L_FA9F:
    stx_zp(game::ObjectSlot);
    lda_absx(Status);
    if (beq()) goto L_FAA9;
L_FAA6:
    if (jsr(0xFAA6, func_FAB4)) return;
L_FAA9:
    lda_zp(game::ObjectSlot);
    clc();
    adc_imm(0x08);
    tax();
    cmp_imm(0xE0);
    if (bne_back()) goto L_FA9F;
L_FAB3:
    return rts();
}

void func_FA9D() { ROUTINE_ENTRY(func_FA9D, 0); }
void func_FA9F() { ROUTINE_ENTRY(func_FA9D, 1); }
void func_FAA6() { ROUTINE_ENTRY(func_FA9D, 2); }
void func_FAA9() { ROUTINE_ENTRY(func_FA9D, 3); }
void func_FAB3() { ROUTINE_ENTRY(func_FA9D, 4); }

// One defeat spawn X: every 12 frames one step less (freed when none is
// left), a move by the step table on the frame the timer reads 9, then the
// animation and the drawing (colour override $80). Entries: 0 $FAB4,
// 1 $FAB9 (the timer reload), 2 $FADE (the move).
//
//   FAB4  DEC $0406,X      step timer
//   FAB7  BNE $FAC8
//   FAB9  LDA #$0C
//   FABB  STA $0406,X
//   FABE  DEC $0407,X      steps left
//   FAC1  BMI $FAC5
//   FAC3  BNE $FAC8
//   FAC5  JSR $FA18        none left: free the entry
//   FAC8  LDA $0406,X
//   FACB  CMP #$09
//   FACD  BNE $FAE1
//   FACF  LDA $0407,X      steps left: the step table's entry
//   FAD2  ASL A
//   FAD3  TAY
//   FAD4  LDA $FAEA,Y      row step
//   FAD7  STA $04          DeltaRow
//   FAD9  LDA $FAEB,Y      column step
//   FADC  STA $05          DeltaColumn
//   FADE  JSR $FA41        move, or free off the play field
//   FAE1  LDA #$80
//   FAE3  STA $6B          SpriteAttributes
//   FAE5  LDA #$03         frame delay
//   FAE7  JMP $F97E        animate and draw
//   FAEA  SpawnSteps, eight bytes
void func_FAB4(int entry) {
    switch (entry) {
        case 1: goto L_FAB9;
        case 2: goto L_FADE;
    }
L_FAB4:
    dec_absx(StepTimer);
    if (bne()) goto L_FAC8;
L_FAB9:
    lda_imm(0x0C);
    sta_absx(StepTimer);
    dec_absx(StepsLeft);
    if (bmi()) goto L_FAC5;
    if (bne()) goto L_FAC8;
L_FAC5:
    if (jsr(0xFAC5, func_FA18)) return;
L_FAC8:
    lda_absx(StepTimer);
    cmp_imm(0x09);
    if (bne()) goto L_FAE1;
    lda_absx(StepsLeft);
    asl_a();
    tay();
    lda_absy(game::SpawnSteps);
    sta_zp(game::DeltaRow);
    lda_absy(game::SpawnSteps + 1);
    sta_zp(game::DeltaColumn);
L_FADE:
    if (jsr(0xFADE, func_FA41)) return;
L_FAE1:
    lda_imm(0x80);
    sta_zp(game::SpriteAttributes);
    lda_imm(0x03);
    return jmp_to(func_F97E);
}

void func_FAB4() { ROUTINE_ENTRY(func_FAB4, 0); }
void func_FAB9() { ROUTINE_ENTRY(func_FAB4, 1); }
void func_FADE() { ROUTINE_ENTRY(func_FAB4, 2); }

// Serves the respawn records $18, $10, $08 by calls and $00 by running on
// into the record's routine; ObjectSlot ends at 0.
//
//   FAF2  LDY #$18
//   FAF4  JSR $FAFF
//   FAF7  LDA $4B          ObjectSlot: the record
//   FAF9  SEC
//   FAFA  SBC #$08
//   FAFC  TAY
//   FAFD  BNE $FAF4
void func_FAF2() {
    ROUTINE();
    ldy_imm(0x18);
L_FAF4:
    if (jsr(0xFAF4, func_FAFF)) return;
    lda_zp(game::ObjectSlot);
    sec();
    sbc_imm(0x08);
    tay();
    if (bne_back()) goto L_FAF4;
    return transfer(func_FAFF);
}

// Respawn record Y. A bound slot in use and on screen is left alone; else
// its hit bits are cleared and it is emptied (kind $FF, wait 1, status 0),
// or, already waiting, counts its wait down and at 0 is made again at the
// home position unless the player stands within the box around it.
// Entries: 0 $FAFF, 1 $FB01 (the kind byte), 2 $FB20 (the wait),
// 3 $FB5E (status 1), 4 $FB75 (wait 1 before the slot is freed).
// $FB6D is a byte that no path reaches.
//
//   FAFF  STY $4B          ObjectSlot := the record
//   FB01  LDX $0728,Y      kind byte
//   FB04  INX
//   FB05  BEQ $FAB3        $FF: an empty record
//   FB07  LDX $0729,Y      the bound slot
//   FB0A  LDA $6AF4,X      status
//   FB0D  BEQ $FB16
//   FB0F  LDA $0405,X      flags
//   FB12  AND #$02         on screen at the last drawing
//   FB14  BNE $FAB3
//   FB16  STA $0404,X      hit_bits (A is 0)
//   FB19  LDA $6B02,X      kind
//   FB1C  CMP #$FF
//   FB1E  BNE $FB6E        not waiting yet: empty the slot
//   FB20  DEC $0409,X      the wait
//   FB23  BNE $FAB3
//   FB25  LDA $0728,Y      kind byte
//   FB28  JSR $EB28        entry flags and kind (a blocked one-time kind ends here)
//   FB2B  LDY $4B
//   FB2D  LDA $072A,Y      home row
//   FB30  STA $0400,X
//   FB33  LDA $072B,Y      home column
//   FB36  STA $0401,X
//   FB39  LDA $072C,Y      home name table
//   FB3C  STA $6AFB,X
//   FB3F  LDA #$18
//   FB41  STA $6AF6,X      half_width
//   FB44  LDA #$0C
//   FB46  STA $6AF5,X      half_height
//   FB49  LDY #$00         the player
//   FB4B  JSR $F186        second point
//   FB4E  JSR $F152        first point: the slot
//   FB51  JSR $F1BF        the box
//   FB54  JSR $F1FA        overlap test
//   FB57  BCC $FB87        the player is in the box: try again later
//   FB59  LDA #$01
//   FB5B  STA $0409,X      timer
//   FB5E  STA $6AF4,X      status 1
//   FB61  AND $49          ScrollDirection: facing
//   FB63  ASL A
//   FB64  STA $0405,X      flags, shifted left for $FB7B
//   FB67  JSR $FB7B
//   FB6A  JMP $F85A        hit points and countdown
//   FB6E  LDA #$FF
//   FB70  STA $6B02,X      kind: waiting
//   FB73  LDA #$01
//   FB75  STA $0409,X      wait one frame
//   FB78  JMP $FA18        free the slot
void func_FAFF(int entry) {
    switch (entry) {
        case 1: goto L_FB01;
        case 2: goto L_FB20;
        case 3: goto L_FB5E;
        case 4: goto L_FB75;
    }
L_FAFF:
    sty_zp(game::ObjectSlot);
L_FB01:
    ldx_absy(RecordKind);
    inx();
    if (beq()) return transfer_dispatch(0xFAB3);
    ldx_absy(RecordSlot);
    lda_absx(Status);
    if (beq()) goto L_FB16;
    lda_absx(Flags);
    and_imm(0x02);
    if (bne()) return transfer_dispatch(0xFAB3);
L_FB16:
    sta_absx(HitBits);
    lda_absx(Kind);
    cmp_imm(0xFF);
    if (bne()) goto L_FB6E;
L_FB20:
    dec_absx(Timer);
    if (bne()) return transfer_dispatch(0xFAB3);
    lda_absy(RecordKind);
    if (jsr(0xFB28, func_EB28)) return;
    ldy_zp(game::ObjectSlot);
    lda_absy(RecordRow);
    sta_absx(Row);
    lda_absy(RecordColumn);
    sta_absx(Column);
    lda_absy(RecordNameTable);
    sta_absx(NameTable);
    lda_imm(0x18);
    sta_absx(HalfWidth);
    lda_imm(0x0C);
    sta_absx(HalfHeight);
    ldy_imm(0x00);
    if (jsr(0xFB4B, func_F186)) return;
    if (jsr(0xFB4E, func_F152)) return;
    if (jsr(0xFB51, func_F1BF)) return;
    if (jsr(0xFB54, func_F1FA)) return;
    if (bcc()) return transfer_dispatch(0xFB87);
    lda_imm(0x01);
    sta_absx(Timer);
L_FB5E:
    sta_absx(Status);
    and_zp(game::ScrollDirection);
    asl_a();
    sta_absx(Flags);
    if (jsr(0xFB67, func_FB7B)) return;
    return jmp_to(func_F85A);
L_FB6E:
    lda_imm(0xFF);
    sta_absx(Kind);
    lda_imm(0x01);
L_FB75:
    sta_absx(Timer);
    return jmp_to(func_FA18);
}

void func_FAFF() { ROUTINE_ENTRY(func_FAFF, 0); }
void func_FB01() { ROUTINE_ENTRY(func_FAFF, 1); }
void func_FB20() { ROUTINE_ENTRY(func_FAFF, 2); }
void func_FB5E() { ROUTINE_ENTRY(func_FAFF, 3); }
void func_FB75() { ROUTINE_ENTRY(func_FAFF, 4); }

// Slot X starts: flags (prepared shifted left) rotated right with bit 7 of
// the kind's motion byte in bit 7, timer from the kind's table; Y = kind.
// Entries: 0 $FB7B, 1 $FB87 (the RTS).
//
//   FB7B  JSR $80B0        Y = kind, carry = bit 7 of the motion byte (area bank)
//   FB7E  ROR $0405,X      flags
//   FB81  LDA $96BB,Y      timer of the kind
//   FB84  STA $0409,X
//   FB87  RTS
void func_FB7B(int entry) {
    switch (entry) {
        case 1: goto L_FB87;
    }
L_FB7B:
    if (jsr_dispatch(0xFB7B, 0x80B0)) return;
    ror_absx(Flags);
    lda_absy(game::KindTimers);
    sta_absx(Timer);
L_FB87:
    return rts();
}

void func_FB7B() { ROUTINE_ENTRY(func_FB7B, 0); }
void func_FB87() { ROUTINE_ENTRY(func_FB7B, 1); }
