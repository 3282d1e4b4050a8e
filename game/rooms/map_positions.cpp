// Map-position list: the entries of the current world-map cell found in the
// area's list and set up, with the collected-key test that keeps taken items
// and finished events from coming back.
#include <cstdio>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
// A list whose records chain back on themselves (an all-zero table does) would
// keep the walk going for ever: past this many records it finds nothing.
constexpr int MapListRecordLimit = 1024;

bool map_list_guard(int& records) {
    if (++records <= MapListRecordLimit) return false;
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "[Rooms] map-position list without an end; the cell has no entries\n");
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// The walk for the cell (MapRow, MapColumn): row records chained by address
// ($FFFF ends), then the row's column records chained by offset ($FF ends,
// through the list-step routine's pull), then the cell's entries. A record
// beyond the cell ends the walk at the RTS of $ED97. Entry 1 ($EDA0) is the
// row loop with A = the high byte of the next row record, entry 2 ($EDC3) the
// column loop.
//
//   ED98  LDA $9598          address of the area's list
//   ED9B  STA $00
//   ED9D  LDA $9599
//   EDA0  STA $01
//   EDA2  LDY #$00
//   EDA4  LDA ($00),Y        row of the row record
//   EDA6  CMP $4F            MapRow
//   EDA8  BEQ $EDBE
//   EDAA  BCS $ED97          beyond: nothing for this cell
//   EDAC  INY
//   EDAD  LDA ($00),Y        next row record, low
//   EDAF  TAX
//   EDB0  INY
//   EDB1  AND ($00),Y
//   EDB3  CMP #$FF
//   EDB5  BEQ $ED97          $FFFF: the last row record
//   EDB7  LDA ($00),Y
//   EDB9  STX $00
//   EDBB  JMP $EDA0
//   EDBE  LDA #$03
//   EDC0  JSR $EF09          past the row record
//   EDC3  LDY #$00
//   EDC5  LDA ($00),Y        column of the column record
//   EDC7  CMP $50            MapColumn
//   EDC9  BEQ $EDD4
//   EDCB  BCS $ED97          beyond
//   EDCD  INY
//   EDCE  JSR $EF00          next column record, or leave at $FF
//   EDD1  JMP $EDC3
//   EDD4  LDA #$02
void func_ED98(int entry) {
    int records = 0;
    switch (entry) {
        case 1: goto L_EDA0;
        case 2: goto L_EDC3;
        case 3: goto L_EDC7;
        case 4: goto L_EDD1;
    }
L_ED98:
    lda_abs(game::MapPositionListPointer);
    sta_zp(game::Pointer0);
    lda_abs(0x9599);
L_EDA0:
    sta_zp(game::Pointer0 + 1);
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    cmp_zp(game::MapRow);
    if (beq()) goto L_EDBE;
    if (bcs()) return transfer_dispatch(0xED97);
    iny();
    lda_indy(game::Pointer0);
    tax();
    iny();
    and_indy(game::Pointer0);
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xED97);
    lda_indy(game::Pointer0);
    stx_zp(game::Pointer0);
    if (map_list_guard(records)) return transfer_dispatch(0xED97);
    jmp();
    goto L_EDA0;
L_EDBE:
    lda_imm(0x03);
    if (jsr(0xEDC0, func_EF09)) return;
L_EDC3:
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
L_EDC7:
    cmp_zp(game::MapColumn);
    if (beq()) goto L_EDD4;
    if (bcs()) return transfer_dispatch(0xED97);
    iny();
    if (jsr(0xEDCE, func_EF00)) return;
L_EDD1:
    if (map_list_guard(records)) return transfer_dispatch(0xED97);
    jmp();
    goto L_EDC3;
L_EDD4:
    lda_imm(0x02);
    return transfer(func_EDD6);
}

void func_ED98() { ROUTINE_ENTRY(func_ED98, 0); }
void func_EDA0() { ROUTINE_ENTRY(func_ED98, 1); }
void func_EDC3() { ROUTINE_ENTRY(func_ED98, 2); }

// ---------------------------------------------------------------------------
// Pointer0 += A, then the next entry of the cell by its type (Y = 0). A
// handler's jump back here goes on; a handler's return ends the walk.
//
//   EDD6  JSR $EF09          Pointer0 += A
//   EDD9  LDY #$00
//   EDDB  LDA ($00),Y
//   EDDD  AND #$0F
//   EDDF  JSR <jump-table routine>
//   EDE2  .word $C45C, $EDF8, $EDFE, $EE63, $EEA1, $EEA6, $EEAE, $EECA, $EEEE, $EEF4, $EEFA
void func_EDD6() {
    ROUTINE();
    if (jsr(0xEDD6, func_EF09)) return;
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    and_imm(0x0F);
    switch (jump_table(0xEDDF)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_EDF8);
        case 2: return transfer(func_EDFE);
        case 3: return transfer(func_EE63);
        case 4: return transfer(func_EEA1);
        case 5: return transfer(func_EEA6);
        case 6: return transfer(func_EEAE);
        case 7: return transfer(func_EECA);
        case 8: return transfer(func_EEEE);
        case 9: return transfer(func_EEF4);
        case 10: return transfer(func_EEFA);
        default: return jump_table_miss(0xEDDF);
    }
}

// ---------------------------------------------------------------------------
// Type 1: an enemy, as in a room's object list.
//
//   EDF8  JSR $EB0C
//   EDFB  JMP $EDD6          A = 3
void func_EDF8() {
    ROUTINE();
    if (jsr(0xEDF8, func_EB0C)) return;
    return jmp_to(func_EDD6);
}

// The end of types 1 and 2.
//   EDFB  JMP $EDD6
void func_EDFB() {
    ROUTINE();
    return jmp_to(func_EDD6);
}

// ---------------------------------------------------------------------------
// Type 2: an item in the first free ItemRecords record, unless its key
// (kind, MapRow, MapColumn) is in CollectedList: kind, the middle of the
// block at byte 2's position, the name table.
//
//   EDFE  LDX #$00
//   EE00  LDY $0748          ItemRecords +0, first record
//   EE03  INY
//   EE04  BEQ $EE0E          $FF: free
//   EE06  LDX #$08
//   EE08  LDY $0750          second record
//   EE0B  INY
//   EE0C  BNE $EE39          both taken
//   EE0E  INY
//   EE0F  LDA ($00),Y        kind
//   EE11  JSR $EE3D
//   EE14  JSR $EE4A
//   EE17  BCS $EE39          collected
//   EE19  LDA $09            kind
//   EE1B  STA $0748,X        +0 kind
//   EE1E  LDY #$02
//   EE20  LDA ($00),Y        position
//   EE22  AND #$F0
//   EE24  ORA #$08
//   EE26  STA $0749,X        +1 row
//   EE29  LDA ($00),Y
//   EE2B  JSR $C2C5          A << 4
//   EE2E  ORA #$08
//   EE30  STA $074A,X        +2 column
//   EE33  JSR $EB85
//   EE36  STA $074B,X        +3 name table
//   EE39  LDA #$03
//   EE3B  BNE $EDFB
void func_EDFE(int entry) {
    switch (entry) {
        case 1: goto L_EE03;
        case 2: goto L_EE06;
        case 3: goto L_EE11;
        case 4: goto L_EE20;
        case 5: goto L_EE22;
        case 6: goto L_EE30;
    }
    ldx_imm(0x00);
    ldy_abs(game::ItemRecords);
L_EE03:
    iny();
    if (beq()) goto L_EE0E;
L_EE06:
    ldx_imm(0x08);
    ldy_abs(game::ItemRecords + 0x8);
    iny();
    if (bne()) goto L_EE39;
L_EE0E:
    iny();
    lda_indy(game::Pointer0);
L_EE11:
    if (jsr(0xEE11, func_EE3D)) return;
    if (jsr(0xEE14, func_EE4A)) return;
    if (bcs()) goto L_EE39;
    lda_zp(game::PointColumn);
    sta_absx(game::ItemRecords);
    ldy_imm(0x02);
L_EE20:
    lda_indy(game::Pointer0);
L_EE22:
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(game::ItemRecords + 0x1);
    lda_indy(game::Pointer0);
    if (jsr(0xEE2B, func_C2C5)) return;
    ora_imm(0x08);
L_EE30:
    sta_absx(game::ItemRecords + 0x2);
    if (jsr(0xEE33, func_EB85)) return;
    sta_absx(game::ItemRecords + 0x3);
L_EE39:
    lda_imm(0x03);
    if (bne()) return transfer_dispatch(0xEDFB);
}

void func_EDFE() { ROUTINE_ENTRY(func_EDFE, 0); }

// ---------------------------------------------------------------------------
// The CollectionKey of kind A for the cell into $06/$07.
//
//   EE3D  STA $09
//   EE3F  LDA $50            MapColumn
//   EE41  STA $07
//   EE43  LDA $4F            MapRow
//   EE45  STA $06
//   EE47  JMP $DC67
void func_EE3D() {
    ROUTINE();
    sta_zp(game::PointColumn);
    lda_zp(game::MapColumn);
    sta_zp(0x07);
    lda_zp(game::MapRow);
    sta_zp(0x06);
    return jmp_to(func_DC67);
}

// The CollectionKey of kind $09, MapRow and column A into $06/$07.
//   EE41  STA $07
//   EE43  LDA $4F            MapRow
//   EE45  STA $06
//   EE47  JMP $DC67
void func_EE41() {
    ROUTINE();
    sta_zp(0x07);
    lda_zp(game::MapRow);
    sta_zp(0x06);
    return jmp_to(func_DC67);
}

// ---------------------------------------------------------------------------
// Searches CollectedList, newest key first, for the key $06/$07: carry set
// when found, clear when not. The search also ends, as not found, when the
// index would go below 0 (an odd length byte) or to $80 or above.
//
//   EE4A  LDY $6886          CollectedList length
//   EE4D  BEQ $EE61
//   EE4F  LDA $07
//   EE51  CMP $6886,Y        key high byte
//   EE54  BNE $EE5D
//   EE56  LDA $06
//   EE58  CMP $6885,Y        key low byte
//   EE5B  BEQ $EE62          found: carry set
//   EE5D  DEY
//   EE5E  DEY
//   EE5F  BPL $EE4D
//   EE61  CLC
//   EE62  RTS
void func_EE4A(int entry) {
    switch (entry) {
        case 1: goto L_EE4F;
        case 2: goto L_EE51;
    }
    ldy_abs(game::CollectedList);
L_EE4D:
    if (beq()) goto L_EE61;
L_EE4F:
    lda_zp(0x07);
L_EE51:
    cmp_absy(game::CollectedList);
    if (bne()) goto L_EE5D;
    lda_zp(0x06);
    cmp_absy(game::RecordSlotIndex);
    if (beq()) goto L_EE62;
L_EE5D:
    dey();
    dey();
    if (bpl_back()) goto L_EE4D;
L_EE61:
    clc();
L_EE62:
    return rts();
}

void func_EE4A() { ROUTINE_ENTRY(func_EE4A, 0); }

// ---------------------------------------------------------------------------
// Type 3: a group of zero-page objects at pseudo-random positions for the
// free entries of $18, $10, $08, $00, and the special enemy of slot $F0.
//
//   EE63  LDA $2E            RandomSeed
//   EE65  ADC $2D            FrameCounter, with the carry as it is
//   EE67  STA $8A
//   EE69  LDX #$18
//   EE6B  JSR $EE86
//   EE6E  TXA
//   EE6F  SEC
//   EE70  SBC #$08
//   EE72  TAX
//   EE73  BPL $EE6B
//   EE75  LDA $95E4          the area's special animation
//   EE78  STA $6BE9          EnemyExtTable slot $F0: +5
//   EE7B  STA $6BEA          +6
//   EE7E  LDA #$01
//   EE80  STA $6BE4          +0 status
//   EE83  JMP $EDD6          A = 1
void func_EE63() {
    ROUTINE();
    lda_zp(game::RandomSeed);
    adc_zp(game::FrameCounter);
    sta_zp(game::GroupSeed);
    ldx_imm(0x18);
L_EE6B:
    if (jsr(0xEE6B, func_EE86)) return;
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bpl_back()) goto L_EE6B;
    lda_abs(game::GroupSpecialAnimation);
    sta_abs(0x6BE9);
    sta_abs(0x6BEA);
    lda_imm(0x01);
    sta_abs(0x6BE4);
    return jmp_to(func_EDD6);
}

// The end of types 3 and 4.
//   EE83  JMP $EDD6
void func_EE83() {
    ROUTINE();
    return jmp_to(func_EDD6);
}

// ---------------------------------------------------------------------------
// One zero-page object X of a group, when free: row (X + seed + carry) AND
// $7F, column row + $2F + carry, the name table, state 1; the seed rotates
// left through the column's carry.
//
//   EE86  LDA $B0,X          ZpObjectTable +0 state
//   EE88  BNE $EEA0
//   EE8A  TXA
//   EE8B  ADC $8A
//   EE8D  AND #$7F
//   EE8F  STA $B1,X          +1 row
//   EE91  ADC $2F            RandomSeed, second byte
//   EE93  STA $B2,X          +2 column
//   EE95  JSR $EB85
//   EE98  STA $B3,X          +3 name table
//   EE9A  LDA #$01
//   EE9C  STA $B0,X
//   EE9E  ROL $8A
//   EEA0  RTS
void func_EE86() {
    ROUTINE();
    lda_zpx(game::ZpObjectTable);
    if (bne()) goto L_EEA0;
    txa();
    adc_zp(game::GroupSeed);
    and_imm(0x7F);
    sta_zpx(game::ZpObjectTable + 0x1);
    adc_zp(game::RandomSeed + 1);
    sta_zpx(game::ZpObjectTable + 0x2);
    if (jsr(0xEE95, func_EB85)) return;
    sta_zpx(game::ZpObjectTable + 0x3);
    lda_imm(0x01);
    sta_zpx(game::ZpObjectTable);
    rol_zp(game::GroupSeed);
L_EEA0:
    return rts();
}

// ---------------------------------------------------------------------------
// Type 4: the lift; A = 2 is never 0.
//
//   EEA1  JSR $EC09
//   EEA4  BNE $EE83
void func_EEA1() {
    ROUTINE();
    if (jsr(0xEEA1, func_EC09)) return;
    if (bne()) return transfer_dispatch(0xEE83);
}

// ---------------------------------------------------------------------------
// Type 5: the area's hook, Pointer0 at the entry and Y = 0.
//
//   EEA6  JSR $95B1
//   EEA9  LDA #$02
//   EEAB  JMP $EDD6
void func_EEA6() {
    ROUTINE();
    if (jsr_dispatch(0xEEA6, 0x95B1)) return;
    lda_imm(0x02);
    return jmp_to(func_EDD6);
}

// The end of type 5 and of types 6, 7 and 8.
//   EEAB  JMP $EDD6
void func_EEAB() {
    ROUTINE();
    return jmp_to(func_EDD6);
}

// ---------------------------------------------------------------------------
// Type 6: the area's hook, then the event key $3800: when it is in
// CollectedList, $98 = 8 and $99 = 0.
//
//   EEAE  JSR $95B4
//   EEB1  LDA #$00
//   EEB3  STA $06
//   EEB5  LDA #$38
//   EEB7  STA $07
//   EEB9  JSR $EE4A
//   EEBC  BCC $EEC6
//   EEBE  LDA #$08
//   EEC0  STA $98
//   EEC2  LDA #$00
//   EEC4  STA $99
//   EEC6  LDA #$01
//   EEC8  BNE $EEAB
void func_EEAE(int entry) {
    switch (entry) {
        case 1: goto L_EEB3;
        case 2: goto L_EEB5;
    }
    if (jsr_dispatch(0xEEAE, 0x95B4)) return;
    lda_imm(0x00);
L_EEB3:
    sta_zp(0x06);
L_EEB5:
    lda_imm(0x38);
    sta_zp(0x07);
    if (jsr(0xEEB9, func_EE4A)) return;
    if (bcc()) goto L_EEC6;
    lda_imm(0x08);
    sta_zp(game::AreaEventStage);
    lda_imm(0x00);
    sta_zp(0x99);
L_EEC6:
    lda_imm(0x01);
    if (bne()) return transfer_dispatch(0xEEAB);
}

void func_EEAE() { ROUTINE_ENTRY(func_EEAE, 0); }

// The length-1 end of types 6, 7 and 8.
//   EEC6  LDA #$01
//   EEC8  BNE $EEAB
void func_EEC6() {
    ROUTINE();
    lda_imm(0x01);
    if (bne()) return transfer_dispatch(0xEEAB);
}

// ---------------------------------------------------------------------------
// Type 7: the area's hook gives X, the offset of the StateRecords entry it
// set up; when the event key (0, (X >> 1) + $3C + (X AND 1)) is in
// CollectedList, the entry starts finished: +0 = $81, +5 = 1, +3 = 7.
//
//   EECA  JSR $95B7
//   EECD  LDA #$00
//   EECF  STA $06
//   EED1  TXA
//   EED2  LSR A
//   EED3  ADC #$3C
//   EED5  STA $07
//   EED7  JSR $EE4A
//   EEDA  BCC $EEC6
//   EEDC  LDA #$81
//   EEDE  STA $0758,X        StateRecords +0
//   EEE1  LDA #$01
//   EEE3  STA $075D,X        +5
//   EEE6  LDA #$07
//   EEE8  STA $075B,X        +3
//   EEEB  JMP $EEC6
void func_EECA(int entry) {
    switch (entry) {
        case 1: goto L_EED1;
        case 2: goto L_EED5;
    }
    if (jsr_dispatch(0xEECA, 0x95B7)) return;
    lda_imm(0x00);
    sta_zp(0x06);
L_EED1:
    txa();
    lsr_a();
    adc_imm(0x3C);
L_EED5:
    sta_zp(0x07);
    if (jsr(0xEED7, func_EE4A)) return;
    if (bcc()) return transfer_dispatch(0xEEC6);
    lda_imm(0x81);
    sta_absx(game::StateRecords);
    lda_imm(0x01);
    sta_absx(game::StateRecords + 0x5);
    lda_imm(0x07);
    sta_absx(game::StateRecords + 0x3);
    return jmp_to(func_EEC6);
}

void func_EECA() { ROUTINE_ENTRY(func_EECA, 0); }

// ---------------------------------------------------------------------------
// Type 8: the area's hook.
//
//   EEEE  JSR $95BA
//   EEF1  JMP $EEC6
void func_EEEE() {
    ROUTINE();
    if (jsr_dispatch(0xEEEE, 0x95BA)) return;
    return jmp_to(func_EEC6);
}

// ---------------------------------------------------------------------------
// Type 9: a door-like object, as in a room's object list.
//
//   EEF4  JSR $EB92
//   EEF7  JMP $EDD6          A = 2
void func_EEF4() {
    ROUTINE();
    if (jsr(0xEEF4, func_EB92)) return;
    return jmp_to(func_EDD6);
}

// ---------------------------------------------------------------------------
// Type 10: $91 = ScrollDirection; scrolling up ends the cell's entries (the
// code runs on into the list step, which adds the entry's own byte to
// Pointer0 and returns).
//
//   EEFA  LDA $49            ScrollDirection
//   EEFC  STA $91
//   EEFE  BNE $EEC6
void func_EEFA() {
    ROUTINE();
    lda_zp(game::ScrollDirection);
    sta_zp(game::CellScrollDirection);
    if (bne()) return transfer_dispatch(0xEEC6);
    return transfer(func_EF00);
}

