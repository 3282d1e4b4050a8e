// The special object of enemy slot $F0: one animation shared by four parts
// in ZpObjectTable ($B0-$CF). A hovering part drifts inside a band of the
// screen, swoops at the player when it comes within 16 columns, and is
// destroyed when the collision pass marks a touch. Each part is drawn by
// copying its position into the slot and drawing the slot.
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t State = game::ZpObjectTable + 0;
constexpr uint8_t Row = game::ZpObjectTable + 1;
constexpr uint8_t Column = game::ZpObjectTable + 2;
constexpr uint8_t NameTable = game::ZpObjectTable + 3;
constexpr uint8_t DirectionBits = game::ZpObjectTable + 4;
constexpr uint8_t StateTimer = game::ZpObjectTable + 5;
constexpr uint8_t ContactBits = game::ZpObjectTable + 6;
constexpr uint16_t SlotStatus = game::EnemyExtTable + 0xF0;      // $6BE4
constexpr uint16_t AnimStart = game::EnemyExtTable + 0x05;       // by X
constexpr uint16_t SlotRow = game::EnemyTable + 0xF0;            // $04F0
constexpr uint16_t SlotColumn = game::EnemyTable + 0xF1;         // $04F1
constexpr uint16_t SlotNameTable = game::EnemyExtTable + 0xF7;   // $6BEB
constexpr uint16_t PlayerRow = game::PlayerObject + 0x0D;
constexpr uint16_t PlayerColumn = game::PlayerObject + 0x0E;
}  // namespace

// Once per frame: the object ends when the mapped area bank no longer holds
// it; else its animation steps and the parts $18, $10, $08, $00 are served,
// each one's touch bits cleared after it. Entries: 0 $FC65, 1 $FC7D (A =
// the seed), 2 $FC81 (A = the part), 3 $FC86 (after a part's routine),
// 4 $FC87 (A = the part), 5 $FC8C (A = the masked contact byte), 6 $FC92
// (the loop test).
//
//   FC65  LDA $6BE4        status of slot $F0
//   FC68  BEQ $FC94
//   FC6A  LDX #$F0
//   FC6C  STX $4B          ObjectSlot
//   FC6E  LDA $6AF9,X      anim_start
//   FC71  CMP $95E4        the area's value
//   FC74  BNE $FC95        another area: free the slot
//   FC76  LDA #$03         frame delay
//   FC78  JSR $E094        animation step
//   FC7B  LDA $2E          RandomSeed
//   FC7D  STA $8A          PartSeed
//   FC7F  LDA #$18
//   FC81  TAX
//   FC82  PHA
//   FC83  JSR $FC98        the part's state
//   FC86  PLA
//   FC87  TAX
//   FC88  LDA $B6,X        contact bits
//   FC8A  AND #$F8
//   FC8C  STA $B6,X
//   FC8E  TXA
//   FC8F  SEC
//   FC90  SBC #$08
//   FC92  BPL $FC81
//   FC94  RTS
//   FC95  JMP $FA18
void func_FC65(int entry) {
    switch (entry) {
        case 1: goto L_FC7D;
        case 2: goto L_FC81;
        case 3: goto L_FC86;
        case 4: goto L_FC87;
        case 5: goto L_FC8C;
        case 6: goto L_FC92;
    }
L_FC65:
    lda_abs(SlotStatus);
    if (beq()) goto L_FC94;
    ldx_imm(0xF0);
    stx_zp(game::ObjectSlot);
    lda_absx(AnimStart);
    cmp_abs(game::GroupSpecialAnimation);
    if (bne()) goto L_FC95;
    lda_imm(0x03);
    if (jsr(0xFC78, func_E094)) return;
    lda_zp(game::RandomSeed);
L_FC7D:
    sta_zp(game::PartSeed);
    lda_imm(0x18);
L_FC81:
    tax();
    pha();
    if (jsr(0xFC83, func_FC98)) return;
L_FC86:
    pla();
L_FC87:
    tax();
    lda_zpx(ContactBits);
    and_imm(0xF8);
L_FC8C:
    sta_zpx(ContactBits);
    txa();
    sec();
    sbc_imm(0x08);
L_FC92:
    if (bpl_back()) goto L_FC81;
L_FC94:
    return rts();
L_FC95:
    return jmp_to(func_FA18);
}

void func_FC65() { ROUTINE_ENTRY(func_FC65, 0); }
void func_FC7D() { ROUTINE_ENTRY(func_FC65, 1); }
void func_FC81() { ROUTINE_ENTRY(func_FC65, 2); }
void func_FC86() { ROUTINE_ENTRY(func_FC65, 3); }
void func_FC87() { ROUTINE_ENTRY(func_FC65, 4); }
void func_FC8C() { ROUTINE_ENTRY(func_FC65, 5); }
void func_FC92() { ROUTINE_ENTRY(func_FC65, 6); }

// Part X by its state: 0 nothing, 1 hovering, 2 swooping, 3 removed.
//
//   FC98  LDA $B0,X        state
//   FC9A  JSR $C45C        jump table: $C45C, $FCA5, $FCB1, $FCBA
void func_FC98() {
    ROUTINE();
    lda_zpx(State);
    switch (jump_table(0xFC9A)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_FCA5);
        case 2: return transfer(func_FCB1);
        case 3: return transfer(func_FCBA);
        default: return jump_table_miss(0xFC9A);
    }
}

// State 1: touch test, swoop trigger, hover step, drawing.
//
//   FCA5  JSR $FD84
//   FCA8  JSR $FD08
//   FCAB  JSR $FD25
//   FCAE  JMP $DD8B        draw slot $F0
void func_FCA5() {
    ROUTINE();
    if (jsr(0xFCA5, func_FD84)) return;
    if (jsr(0xFCA8, func_FD08)) return;
    if (jsr(0xFCAB, func_FD25)) return;
    return jmp_to(func_DD8B);
}

// State 2: touch test, swoop step, drawing.
//
//   FCB1  JSR $FD84
//   FCB4  JSR $FCC1
//   FCB7  JMP $DD8B        draw slot $F0
void func_FCB1() {
    ROUTINE();
    if (jsr(0xFCB1, func_FD84)) return;
    if (jsr(0xFCB4, func_FCC1)) return;
    return jmp_to(func_DD8B);
}

// State 3: the part is removed, with its sound.
//
//   FCBA  LDA #$00
//   FCBC  STA $B0,X        state
//   FCBE  JMP $CBB0        sound request
void func_FCBA() {
    ROUTINE();
    lda_imm(0x00);
    sta_zpx(State);
    return jmp_to(func_CBB0);
}

// One swoop step of part X: one column a frame toward its side, four rows
// down until the player's row, then three up; a refused move turns it up and
// stores nothing; after $50 frames it hovers again. Entries: 0 $FCC1,
// 1 $FCC4 (point loaded), 2 $FCCA (A = direction bits), 3 $FCE0 (A =
// direction bits >> 1), 4 $FCE5 (Y = the row step for carry clear), 5 $FCF0
// (the step's carry).
//
//   FCC1  JSR $FD5F        the part's point
//   FCC4  LDA $B4,X        direction bits
//   FCC6  CMP #$02
//   FCC8  BCS $FCD5        already going up
//   FCCA  LDY $08          PointRow
//   FCCC  CPY $030D        the player's row
//   FCCF  BCC $FCD5
//   FCD1  ORA #$02         turn up
//   FCD3  STA $B4,X
//   FCD5  LDA $B4,X
//   FCD7  LSR A
//   FCD8  LDY #$01
//   FCDA  BCC $FCDE
//   FCDC  LDY #$FF
//   FCDE  STY $05          DeltaColumn
//   FCE0  LSR A
//   FCE1  LDY #$04
//   FCE3  STY $04          DeltaRow
//   FCE5  BCC $FCE9
//   FCE7  LDY #$FD
//   FCE9  STY $04          DeltaRow
//   FCEB  INC $B5,X        state timer
//   FCED  JSR $FD8F        the coordinate step
//   FCF0  BCS $FCFA
//   FCF2  LDA $B4,X        refused: turn up, keep the position
//   FCF4  ORA #$02
//   FCF6  STA $B4,X
//   FCF8  BCC $FCFD
//   FCFA  JSR $FD6C        the point into the part and the slot
//   FCFD  LDA $B5,X
//   FCFF  CMP #$50
//   FD01  BCC $FD07
//   FD03  LDA #$01         hover again
//   FD05  STA $B0,X
//   FD07  RTS
void func_FCC1(int entry) {
    switch (entry) {
        case 1: goto L_FCC4;
        case 2: goto L_FCCA;
        case 3: goto L_FCE0;
        case 4: goto L_FCE5;
        case 5: goto L_FCF0;
    }
L_FCC1:
    if (jsr(0xFCC1, func_FD5F)) return;
L_FCC4:
    lda_zpx(DirectionBits);
    cmp_imm(0x02);
    if (bcs()) goto L_FCD5;
L_FCCA:
    ldy_zp(game::PointRow);
    cpy_abs(PlayerRow);
    if (bcc()) goto L_FCD5;
    ora_imm(0x02);
    sta_zpx(DirectionBits);
L_FCD5:
    lda_zpx(DirectionBits);
    lsr_a();
    ldy_imm(0x01);
    if (bcc()) goto L_FCDE;
    ldy_imm(0xFF);
L_FCDE:
    sty_zp(game::DeltaColumn);
L_FCE0:
    lsr_a();
    ldy_imm(0x04);
    sty_zp(game::DeltaRow);
L_FCE5:
    if (bcc()) goto L_FCE9;
    ldy_imm(0xFD);
L_FCE9:
    sty_zp(game::DeltaRow);
    inc_zpx(StateTimer);
    if (jsr(0xFCED, func_FD8F)) return;
L_FCF0:
    if (bcs()) goto L_FCFA;
    lda_zpx(DirectionBits);
    ora_imm(0x02);
    sta_zpx(DirectionBits);
    if (bcc()) goto L_FCFD;
L_FCFA:
    if (jsr(0xFCFA, func_FD6C)) return;
L_FCFD:
    lda_zpx(StateTimer);
    cmp_imm(0x50);
    if (bcc()) goto L_FD07;
    lda_imm(0x01);
    sta_zpx(State);
L_FD07:
    return rts();
}

void func_FCC1() { ROUTINE_ENTRY(func_FCC1, 0); }
void func_FCC4() { ROUTINE_ENTRY(func_FCC1, 1); }
void func_FCCA() { ROUTINE_ENTRY(func_FCC1, 2); }
void func_FCE0() { ROUTINE_ENTRY(func_FCC1, 3); }
void func_FCE5() { ROUTINE_ENTRY(func_FCC1, 4); }
void func_FCF0() { ROUTINE_ENTRY(func_FCC1, 5); }

// Swoop trigger of part X: when the player's column is less than 16 away
// (8-bit difference), swoop toward that side. Entries: 0 $FD08, 1 $FD0D
// (Y = the side for a positive difference), 2 $FD20 (A = the state, Y =
// the direction bits).
//
//   FD08  LDA #$00
//   FD0A  STA $B5,X        state timer
//   FD0C  TAY
//   FD0D  LDA $030E        the player's column
//   FD10  SEC
//   FD11  SBC $B2,X        column
//   FD13  BPL $FD1A
//   FD15  LDY #$01         the player is to the left
//   FD17  JSR $C3D4        negate
//   FD1A  CMP #$10
//   FD1C  BCS $FD24
//   FD1E  LDA #$02
//   FD20  STA $B0,X        state: swooping
//   FD22  STY $B4,X        direction bits
//   FD24  RTS
void func_FD08(int entry) {
    switch (entry) {
        case 1: goto L_FD0D;
        case 2: goto L_FD20;
    }
L_FD08:
    lda_imm(0x00);
    sta_zpx(StateTimer);
    tay();
L_FD0D:
    lda_abs(PlayerColumn);
    sec();
    sbc_zpx(Column);
    if (bpl()) goto L_FD1A;
    ldy_imm(0x01);
    if (jsr(0xFD17, func_C3D4)) return;
L_FD1A:
    cmp_imm(0x10);
    if (bcs()) goto L_FD24;
    lda_imm(0x02);
L_FD20:
    sta_zpx(State);
    sty_zpx(DirectionBits);
L_FD24:
    return rts();
}

void func_FD08() { ROUTINE_ENTRY(func_FD08, 0); }
void func_FD0D() { ROUTINE_ENTRY(func_FD08, 1); }
void func_FD20() { ROUTINE_ENTRY(func_FD08, 2); }

// Hover step of part X: the seed picks one of four steps; the screen row
// keeps the part between rows $20 and $80; the point is stored whatever the
// step's carry. Entries: 0 $FD25, 1 $FD29 (A = the part number).
//
//   FD25  TXA
//   FD26  LSR A
//   FD27  LSR A
//   FD28  LSR A            the part number, carry clear
//   FD29  ADC $8A          PartSeed
//   FD2B  STA $8A
//   FD2D  LSR $8A
//   FD2F  AND #$03
//   FD31  TAY
//   FD32  LDA $FD5A,Y      row step
//   FD35  STA $04          DeltaRow
//   FD37  LDA $FD5B,Y      column step
//   FD3A  STA $05          DeltaColumn
//   FD3C  JSR $FD5F        the part's point
//   FD3F  LDA $08          PointRow
//   FD41  SEC
//   FD42  SBC $FC          ScrollY: the row on the screen
//   FD44  CMP #$20
//   FD46  BCS $FD4C
//   FD48  LDA #$02         near the top: down
//   FD4A  BNE $FD52
//   FD4C  CMP #$80
//   FD4E  BCC $FD54
//   FD50  LDA #$FE         low: up
//   FD52  STA $04          DeltaRow
//   FD54  JSR $FD8F        the coordinate step
//   FD57  JMP $FD6C        the point into the part and the slot
//   FD5A  HoverSteps, five bytes
void func_FD25(int entry) {
    switch (entry) {
        case 1: goto L_FD29;
    }
L_FD25:
    txa();
    lsr_a();
    lsr_a();
    lsr_a();
L_FD29:
    adc_zp(game::PartSeed);
    sta_zp(game::PartSeed);
    lsr_zp(game::PartSeed);
    and_imm(0x03);
    tay();
    lda_absy(game::HoverSteps);
    sta_zp(game::DeltaRow);
    lda_absy(game::HoverSteps + 1);
    sta_zp(game::DeltaColumn);
    if (jsr(0xFD3C, func_FD5F)) return;
    lda_zp(game::PointRow);
    sec();
    sbc_zp(game::ScrollY);
    cmp_imm(0x20);
    if (bcs()) goto L_FD4C;
    lda_imm(0x02);
    if (bne()) goto L_FD52;
L_FD4C:
    cmp_imm(0x80);
    if (bcc()) goto L_FD54;
    lda_imm(0xFE);
L_FD52:
    sta_zp(game::DeltaRow);
L_FD54:
    if (jsr(0xFD54, func_FD8F)) return;
    return jmp_to(func_FD6C);
}

void func_FD25() { ROUTINE_ENTRY(func_FD25, 0); }
void func_FD29() { ROUTINE_ENTRY(func_FD25, 1); }

// The point of part X.
//
//   FD5F  LDA $B3,X        name table
//   FD61  STA $0B          PointNameTable
//   FD63  LDA $B1,X        row
//   FD65  STA $08          PointRow
//   FD67  LDA $B2,X        column
//   FD69  STA $09          PointColumn
//   FD6B  RTS
void func_FD5F() {
    ROUTINE();
    lda_zpx(NameTable);
    sta_zp(game::PointNameTable);
    lda_zpx(Row);
    sta_zp(game::PointRow);
    lda_zpx(Column);
    sta_zp(game::PointColumn);
    return rts();
}

// The point into part X and into the drawing position of slot $F0.
//
//   FD6C  LDA $08          PointRow
//   FD6E  STA $B1,X
//   FD70  STA $04F0
//   FD73  LDA $09          PointColumn
//   FD75  STA $B2,X
//   FD77  STA $04F1
//   FD7A  LDA $0B          PointNameTable
//   FD7C  AND #$01
//   FD7E  STA $B3,X
//   FD80  STA $6BEB
//   FD83  RTS
void func_FD6C() {
    ROUTINE();
    lda_zp(game::PointRow);
    sta_zpx(Row);
    sta_abs(SlotRow);
    lda_zp(game::PointColumn);
    sta_zpx(Column);
    sta_abs(SlotColumn);
    lda_zp(game::PointNameTable);
    and_imm(0x01);
    sta_zpx(NameTable);
    sta_abs(SlotNameTable);
    return rts();
}

// A touched part (contact bit 2) is destroyed: state 3. Entries: 0 $FD84,
// 1 $FD86 (A = the contact byte).
//
//   FD84  LDA $B6,X        contact bits
//   FD86  AND #$04
//   FD88  BEQ $FD8E
//   FD8A  LDA #$03
//   FD8C  STA $B0,X        state
//   FD8E  RTS
void func_FD84(int entry) {
    switch (entry) {
        case 1: goto L_FD86;
    }
L_FD84:
    lda_zpx(ContactBits);
L_FD86:
    and_imm(0x04);
    if (beq()) goto L_FD8E;
    lda_imm(0x03);
    sta_zpx(State);
L_FD8E:
    return rts();
}

void func_FD84() { ROUTINE_ENTRY(func_FD84, 0); }
void func_FD86() { ROUTINE_ENTRY(func_FD84, 1); }
