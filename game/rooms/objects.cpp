// Room object entries: the object-list walk and its handlers (enemies,
// door-like objects, the lift, the pair object, respawn records), shared
// with the map-position list, and the two name-table selectors.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "game/collision/routines.h"
#include "game/enemies/special_routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// One step of the object list: Pointer0 += A (the length of the entry just
// handled), then the next entry by its type. $FF ends the room; types 0, 3
// and 5 end the walk at the lone return; type 8 runs the collision pass (the
// table's ninth word is the first two bytes of the next routine); types 9-15
// have no entry.
//
//   EAD4  JSR $EF09          Pointer0 += A
//   EAD7  LDY #$00
//   EAD9  LDA ($00),Y
//   EADB  CMP #$FF
//   EADD  BEQ $EAF4          end of the room
//   EADF  AND #$0F
//   EAE1  JSR <jump-table routine>  type 8: $A2 $F0, the first bytes of $EAF4
//   EAE4  .word $C45C, $EB06, $EB8C, $C45C, $EC04, $C45C, $EC2F, $EC57
void func_EAD4() {
    ROUTINE();
    if (jsr(0xEAD4, func_EF09)) return;
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xEAF4);
    and_imm(0x0F);
    switch (jump_table(0xEAE1)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_EB06);
        case 2: return transfer(func_EB8C);
        case 3: return transfer(func_C45C);
        case 4: return transfer(func_EC04);
        case 5: return transfer(func_C45C);
        case 6: return transfer(func_EC2F);
        case 7: return transfer(func_EC57);
        case 8: return transfer(func_F0A2);
        default: return jump_table_miss(0xEAE1);
    }
}

// ---------------------------------------------------------------------------
// Enemy entry of the object list.
//
//   EB06  JSR $EB0C
//   EB09  JMP $EAD4          A = 3
void func_EB06() {
    ROUTINE();
    if (jsr(0xEB06, func_EB0C)) return;
    return jmp_to(func_EAD4);
}

// ---------------------------------------------------------------------------
// Enemy entry, Pointer0 at the entry and Y = 0: slot from the high nibble of
// byte 0, kind from byte 1, position from byte 2; a slot that holds an
// active enemy is left alone. Returns A = 3, the entry's length. A skipped
// once-only enemy leaves through the kind-byte routine's pull (the JSR at
// $EB19 sees S two higher).
//
//   EB0C  LDA ($00),Y
//   EB0E  AND #$F0
//   EB10  TAX                slot
//   EB11  JSR $EB7A          usable slot?
//   EB14  BNE $EB25
//   EB16  INY
//   EB17  LDA ($00),Y        kind byte
//   EB19  JSR $EB28
//   EB1C  LDY #$02
//   EB1E  LDA ($00),Y        position byte
//   EB20  JSR $EB4D
//   EB23  PHA
//   EB24  PLA
//   EB25  LDA #$03
//   EB27  RTS
void func_EB0C(int entry) {
    switch (entry) {
        case 1: goto L_EB20;
    }
    lda_indy(game::Pointer0);
    and_imm(0xF0);
    tax();
    if (jsr(0xEB11, func_EB7A)) return;
    if (bne()) goto L_EB25;
    iny();
    lda_indy(game::Pointer0);
    if (jsr(0xEB19, func_EB28)) return;
    ldy_imm(0x02);
    lda_indy(game::Pointer0);
L_EB20:
    if (jsr(0xEB20, func_EB4D)) return;
    pha();
    pla();
L_EB25:
    lda_imm(0x03);
    return rts();
}

void func_EB0C() { ROUTINE_ENTRY(func_EB0C, 0); }

// The landing point of a skipped once-only enemy: one more pull, A = 3.
//   EB24  PLA
//   EB25  LDA #$03
//   EB27  RTS
void func_EB24(int entry) {
    switch (entry) {
        case 1: goto L_EB25;
    }
    pla();
L_EB25:
    lda_imm(0x03);
    return rts();
}

void func_EB24() { ROUTINE_ENTRY(func_EB24, 0); }

// ---------------------------------------------------------------------------
// Kind byte k of enemy slot X: +F flags = k AND $C0 (always); a once-only
// enemy (bit 6) whose area flag byte is set is skipped: two pulls and the
// pull at $EB24 drop this routine's return address and return from its
// caller with A = 3. Otherwise a once-only enemy sets OnceEnemyPlaced, and
// the kind (k AND $3F) goes to +E and A.
//
//   EB28  PHA
//   EB29  AND #$C0
//   EB2B  STA $040F,X        EnemyRecord +F flags
//   EB2E  ASL A
//   EB2F  BPL $EB46          not a once-only enemy
//   EB31  LDA $74            AreaNumber
//   EB33  AND #$06
//   EB35  LSR A
//   EB36  TAY
//   EB37  LDA $687A,Y        the area's once-only flag byte
//   EB3A  BEQ $EB41
//   EB3C  PLA
//   EB3D  PLA
//   EB3E  JMP $EB24          skip: leave the caller too
//   EB41  LDA #$01
//   EB43  STA $6987          OnceEnemyPlaced
//   EB46  PLA
//   EB47  AND #$3F
//   EB49  STA $6B02,X        EnemyExtRecord +E kind
//   EB4C  RTS
void func_EB28(int entry) {
    switch (entry) {
        case 1: goto L_EB29;
        case 2: goto L_EB4C;
    }
    pha();
L_EB29:
    and_imm(0xC0);
    sta_absx(game::EnemyTable + 0xF);
    asl_a();
    if (bpl()) goto L_EB46;
    lda_zp(game::AreaNumber);
    and_imm(0x06);
    lsr_a();
    tay();
    lda_absy(game::OnceFlags);
    if (beq()) goto L_EB41;
    pla();
    pla();
    return jmp_to(func_EB24);
L_EB41:
    lda_imm(0x01);
    sta_abs(game::OnceEnemyPlaced);
L_EB46:
    pla();
    and_imm(0x3F);
    sta_absx(game::EnemyExtTable + 0xE);
L_EB4C:
    return rts();
}

void func_EB28() { ROUTINE_ENTRY(func_EB28, 0); }

// ---------------------------------------------------------------------------
// Position byte p of enemy slot X: row (p AND $F0) OR 8, column (p << 4) OR
// $0C, status 1, hit bits 0, the name table being built; then the per-kind
// set-up of $EB6E (the flags' bit 7 from the area routine at $80B0, timer,
// countdown and +B from the area tables).
//
//   EB4D  TAY
//   EB4E  AND #$F0
//   EB50  ORA #$08
//   EB52  STA $0400,X        EnemyRecord +0 row
//   EB55  TYA
//   EB56  JSR $C2C5          A << 4
//   EB59  ORA #$0C
//   EB5B  STA $0401,X        +1 column
//   EB5E  LDA #$01
//   EB60  STA $6AF4,X        EnemyExtRecord +0 status
//   EB63  LDA #$00
//   EB65  STA $0404,X        EnemyRecord +4 hit bits
//   EB68  JSR $EB85
//   EB6B  STA $6AFB,X        EnemyExtRecord +7 name table
//   EB6E  LDY $6B02,X        kind
//   EB71  ASL $0405,X        flags: bit 7 out, from the area routine next
//   EB74  JSR $FB7B
//   EB77  JMP $F85A
void func_EB4D(int entry) {
    switch (entry) {
        case 1: goto L_EB4E;
        case 2: goto L_EB6E;
    }
    tay();
L_EB4E:
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(game::EnemyTable);
    tya();
    if (jsr(0xEB56, func_C2C5)) return;
    ora_imm(0x0C);
    sta_absx(game::EnemyTable + 0x1);
    lda_imm(0x01);
    sta_absx(game::EnemyExtTable);
    lda_imm(0x00);
    sta_absx(game::EnemyTable + 0x4);
    if (jsr(0xEB68, func_EB85)) return;
    sta_absx(game::EnemyExtTable + 0x7);
L_EB6E:
    ldy_absx(game::EnemyExtTable + 0xE);
    asl_absx(game::EnemyTable + 0x5);
    if (jsr(0xEB74, func_FB7B)) return;
    return jmp_to(func_F85A);
}

void func_EB4D() { ROUTINE_ENTRY(func_EB4D, 0); }

// ---------------------------------------------------------------------------
// Z set when slot X is usable: free, or its enemy not active (+5 bit 1).
//
//   EB7A  LDA $6AF4,X        EnemyExtRecord +0 status
//   EB7D  BEQ $EB84
//   EB7F  LDA $0405,X        EnemyRecord +5 flags
//   EB82  AND #$02
//   EB84  RTS
void func_EB7A() {
    ROUTINE();
    lda_absx(game::EnemyExtTable);
    if (beq()) goto L_EB84;
    lda_absx(game::EnemyTable + 0x5);
    and_imm(0x02);
L_EB84:
    return rts();
}

// ---------------------------------------------------------------------------
// The name table into which the room now being built goes.
//
//   EB85  LDA $FF            PpuCtrlShadow
//   EB87  EOR $49            ScrollDirection
//   EB89  AND #$01
//   EB8B  RTS
void func_EB85() {
    ROUTINE();
    lda_zp(game::PpuCtrlShadow);
    eor_zp(game::ScrollDirection);
    and_imm(0x01);
    return rts();
}

// ---------------------------------------------------------------------------
// Door-like entry of the object list.
//
//   EB8C  JSR $EB92
//   EB8F  JMP $EAD4          A = 2
void func_EB8C() {
    ROUTINE();
    if (jsr(0xEB8C, func_EB92)) return;
    return jmp_to(func_EAD4);
}

// The jump back into the walk, A unchanged.
//   EB8F  JMP $EAD4
void func_EB8F() {
    ROUTINE();
    return jmp_to(func_EAD4);
}

// ---------------------------------------------------------------------------
// Door-like object, Pointer0 at the entry and Y = 0: door byte d = byte 1;
// the slot from DoorSlots by the cell's parity and the side (bit 4 of d);
// variant d AND 3; status 1 for variants 1 and 3, and for 0 and 2 while the
// key (kind 10, MapRow, MapColumn or one less for slots with bit 4) is not
// in CollectedList; then name table, column by side, row $68, and the side's
// bit into DoorBits of the other name table. Returns A = 2.
//
//   EB92  INY
//   EB93  LDA ($00),Y        door byte
//   EB95  PHA
//   EB96  JSR $C2C5          carry = bit 4: the side
//   EB99  LDA #$00
//   EB9B  ROL A
//   EB9C  STA $0E
//   EB9E  LDA $50            MapColumn
//   EBA0  CLC
//   EBA1  ADC $4F            MapRow
//   EBA3  ASL A
//   EBA4  ORA $0E
//   EBA6  AND #$03
//   EBA8  TAY                DoorSlots index
//   EBA9  LDX $EC00,Y        DoorSlots
//   EBAC  PLA
//   EBAD  AND #$03
//   EBAF  STA $0307,X        ObjectRecord +7 variant
//   EBB2  TYA
//   EBB3  PHA                keep the index
//   EBB4  LDA $0307,X
//   EBB7  LSR A
//   EBB8  BCS $EBD0          variants 1 and 3
//   EBBA  LDA #$0A
//   EBBC  STA $09            kind of the door's key
//   EBBE  TXA
//   EBBF  AND #$10
//   EBC1  BEQ $EBC5
//   EBC3  LDA #$FF
//   EBC5  CLC
//   EBC6  ADC $50            MapColumn, one less for bit 4
//   EBC8  JSR $EE41
//   EBCB  JSR $EE4A
//   EBCE  BCS $EBD5          key found: status as it was
//   EBD0  LDA #$01
//   EBD2  STA $0300,X        ObjectRecord +0 status
//   EBD5  PLA
//   EBD6  AND #$01
//   EBD8  TAY                side
//   EBD9  JSR $EB85
//   EBDC  STA $030C,X        +C name table
//   EBDF  LDA $EBFC,Y        DoorColumns
//   EBE2  STA $030E,X        +E column
//   EBE5  LDA #$68
//   EBE7  STA $030D,X        +D row
//   EBEA  JSR $EB85
//   EBED  EOR #$01
//   EBEF  TAX
//   EBF0  LDA $EBFE,Y        DoorSideBits
//   EBF3  TAY
//   EBF4  ORA $006C,X        DoorBits of the other name table
//   EBF7  STA $6C,X
//   EBF9  LDA #$02
//   EBFB  RTS
void func_EB92(int entry) {
    switch (entry) {
        case 1: goto L_EB93;
        case 2: goto L_EBBA;
        case 3: goto L_EBBE;
        case 4: goto L_EBD0;
        case 5: goto L_EBF0;
    }
    iny();
L_EB93:
    lda_indy(game::Pointer0);
    pha();
    if (jsr(0xEB96, func_C2C5)) return;
    lda_imm(0x00);
    rol_a();
    sta_zp(0x0E);
    lda_zp(game::MapColumn);
    clc();
    adc_zp(game::MapRow);
    asl_a();
    ora_zp(0x0E);
    and_imm(0x03);
    tay();
    ldx_absy(game::DoorSlots);
    pla();
    and_imm(0x03);
    sta_absx(game::ObjectTable + 0x7);
    tya();
    pha();
    lda_absx(game::ObjectTable + 0x7);
    lsr_a();
    if (bcs()) goto L_EBD0;
L_EBBA:
    lda_imm(0x0A);
    sta_zp(game::PointColumn);
L_EBBE:
    txa();
    and_imm(0x10);
    if (beq()) goto L_EBC5;
    lda_imm(0xFF);
L_EBC5:
    clc();
    adc_zp(game::MapColumn);
    if (jsr(0xEBC8, func_EE41)) return;
    if (jsr(0xEBCB, func_EE4A)) return;
    if (bcs()) goto L_EBD5;
L_EBD0:
    lda_imm(0x01);
    sta_absx(game::ObjectTable);
L_EBD5:
    pla();
    and_imm(0x01);
    tay();
    if (jsr(0xEBD9, func_EB85)) return;
    sta_absx(game::ObjectTable + 0xC);
    lda_absy(game::DoorColumns);
    sta_absx(game::ObjectTable + 0xE);
    lda_imm(0x68);
    sta_absx(game::ObjectTable + 0xD);
    if (jsr(0xEBEA, func_EB85)) return;
    eor_imm(0x01);
    tax();
L_EBF0:
    lda_absy(game::DoorSideBits);
    tay();
    ora_absx(game::DoorBits);
    sta_zpx(game::DoorBits);
    lda_imm(0x02);
    return rts();
}

void func_EB92() { ROUTINE_ENTRY(func_EB92, 0); }

// ---------------------------------------------------------------------------
// Lift entry of the object list; A = 2 is never 0.
//
//   EC04  JSR $EC09
//   EC07  BNE $EB8F
void func_EC04() {
    ROUTINE();
    if (jsr(0xEC04, func_EC09)) return;
    if (bne()) return transfer_dispatch(0xEB8F);
}

// ---------------------------------------------------------------------------
// The lift object (slot $20), Pointer0 at the entry and Y = 0: only while it
// is free: parameter byte 1, row $83, column $80, the name table, frame $23,
// status 1. Returns A = 2.
//
//   EC09  LDA $0320          LiftObject +0 status
//   EC0C  BNE $EC2C
//   EC0E  INY
//   EC0F  LDA ($00),Y
//   EC11  STA $032F          +F parameter
//   EC14  LDA #$83
//   EC16  STA $032D          +D row
//   EC19  LDA #$80
//   EC1B  STA $032E          +E column
//   EC1E  JSR $EB85
//   EC21  STA $032C          +C name table
//   EC24  LDA #$23
//   EC26  STA $0323          +3 frame
//   EC29  INC $0320          status 1
//   EC2C  LDA #$02
//   EC2E  RTS
void func_EC09(int entry) {
    switch (entry) {
        case 1: goto L_EC0E;
        case 2: goto L_EC21;
    }
    lda_abs(game::LiftObject);
    if (bne()) goto L_EC2C;
L_EC0E:
    iny();
    lda_indy(game::Pointer0);
    sta_abs(game::LiftObject + 0xF);
    lda_imm(0x83);
    sta_abs(game::LiftObject + 0xD);
    lda_imm(0x80);
    sta_abs(game::LiftObject + 0xE);
    if (jsr(0xEC1E, func_EB85)) return;
L_EC21:
    sta_abs(game::LiftObject + 0xC);
    lda_imm(0x23);
    sta_abs(game::LiftObject + 0x3);
    inc_abs(game::LiftObject);
L_EC2C:
    lda_imm(0x02);
    return rts();
}

void func_EC09() { ROUTINE_ENTRY(func_EC09, 0); }

// ---------------------------------------------------------------------------
// The pair object (slot $60), written whatever it held: name table, the two
// parts' +F from the PairFlags bits, $54 = Y, status 1; the walk goes on
// with A = 1.
//
//   EC2F  JSR $EB85
//   EC32  STA $036C          PairObject +C name table
//   EC35  LDA #$40
//   EC37  LDX $687C          second PairFlags byte
//   EC3A  BPL $EC3E
//   EC3C  LDA #$30
//   EC3E  STA $0370          +F of the part at $61
//   EC41  LDA #$60
//   EC43  LDX $687B          first PairFlags byte
//   EC46  BPL $EC4A
//   EC48  LDA #$50
//   EC4A  STA $036F          +F of the part at $60
//   EC4D  STY $54
//   EC4F  LDA #$01
//   EC51  STA $0360          PairObject +0 status
//   EC54  JMP $EAD4
void func_EC2F() {
    ROUTINE();
    if (jsr(0xEC2F, func_EB85)) return;
    sta_abs(game::PairObject + 0xC);
    lda_imm(0x40);
    ldx_abs(game::OnceFlags + 0x2);
    if (bpl()) goto L_EC3E;
    lda_imm(0x30);
L_EC3E:
    sta_abs(0x0370);
    lda_imm(0x60);
    ldx_abs(game::PairFlags);
    if (bpl()) goto L_EC4A;
    lda_imm(0x50);
L_EC4A:
    sta_abs(game::PairObject + 0xF);
    sty_zp(game::PairObjectState);
    lda_imm(0x01);
    sta_abs(game::PairObject);
    return jmp_to(func_EAD4);
}

// The jump back into the walk, A unchanged.
//   EC54  JMP $EAD4
void func_EC54() {
    ROUTINE();
    return jmp_to(func_EAD4);
}

// ---------------------------------------------------------------------------
// Respawn record: the first free RespawnTable entry of $18, $10, $08, $00
// (+0 = $FF) gets the slot (byte 0 AND $F0), the whole kind byte, row and
// column from the position byte (no $0C) and the name table. A = 3.
//
//   EC57  LDX #$20
//   EC59  TXA
//   EC5A  SEC
//   EC5B  SBC #$08
//   EC5D  TAX
//   EC5E  BMI $EC8F          none free
//   EC60  LDA $0728,X        RespawnTable +0 kind
//   EC63  CMP #$FF
//   EC65  BNE $EC59
//   EC67  LDY #$00
//   EC69  LDA ($00),Y
//   EC6B  AND #$F0
//   EC6D  STA $0729,X        +1 slot
//   EC70  INY
//   EC71  LDA ($00),Y
//   EC73  STA $0728,X        +0 kind byte
//   EC76  INY
//   EC77  LDA ($00),Y        position byte
//   EC79  PHA
//   EC7A  AND #$F0
//   EC7C  ORA #$08
//   EC7E  STA $072A,X        +2 row
//   EC81  PLA
//   EC82  ASL A
//   EC83  ASL A
//   EC84  ASL A
//   EC85  ASL A
//   EC86  STA $072B,X        +3 column
//   EC89  JSR $EB85
//   EC8C  STA $072C,X        +4 name table
//   EC8F  LDA #$03
//   EC91  BNE $EC54
void func_EC57() {
    ROUTINE();
    ldx_imm(0x20);
L_EC59:
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bmi()) goto L_EC8F;
    lda_absx(game::RespawnTable);
    cmp_imm(0xFF);
    if (bne_back()) goto L_EC59;
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    and_imm(0xF0);
    sta_absx(game::RespawnTable + 0x1);
    iny();
    lda_indy(game::Pointer0);
    sta_absx(game::RespawnTable);
    iny();
    lda_indy(game::Pointer0);
    pha();
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(game::RespawnTable + 0x2);
    pla();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    sta_absx(game::RespawnTable + 0x3);
    if (jsr(0xEC89, func_EB85)) return;
    sta_absx(game::RespawnTable + 0x4);
L_EC8F:
    lda_imm(0x03);
    if (bne()) return transfer_dispatch(0xEC54);
}

// ---------------------------------------------------------------------------
// The name table that the view does not show as its base, in A and Y.
//
//   EC93  LDA $FF            PpuCtrlShadow
//   EC95  EOR #$01
//   EC97  AND #$01
//   EC99  TAY
//   EC9A  RTS
void func_EC93() {
    ROUTINE();
    lda_zp(game::PpuCtrlShadow);
    eor_imm(0x01);
    and_imm(0x01);
    tay();
    return rts();
}

// ---------------------------------------------------------------------------
// The code of $EB20 as it reads through the switchable window with bank 7
// there: the position byte's set-up, A = 3. Its JSR pushes $AB22.
//
//   AB20  JSR $EB4D
//   AB23  PHA
//   AB24  PLA
//   AB25  LDA #$03
//   AB27  RTS
void func_AB20_b7() {
    ROUTINE();
    if (jsr(0xAB20, func_EB4D)) return;
    pha();
    pla();
    lda_imm(0x03);
    return rts();
}

// The plain return of $EB4C as it reads at $AB4C with bank 7 there.
//   AB4C  RTS
void func_AB4C_b7() {
    ROUTINE();
    return rts();
}

