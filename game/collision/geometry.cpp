// Collision geometry: the point loaders (a record's row, column and screen
// bit into the first point $07/$09/$0B or the second point $06/$08/$0A),
// the box sums (two half-heights into $04, two half-widths into $05, 8-bit),
// the overlap test, the pair set-ups that chain them, and the 16-byte slot
// steps that the slot loops of the whole game use.
//
// A screen bit is (the record's name-table byte EOR PpuCtrlShadow) AND 1:
// 0 on the screen at the scroll origin, 1 on the other one.
#include "game/collision/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/scroll/routines.h"
#include "runtime/ops.h"

namespace {
// Page-3 records: +1 half height, +2 half width, +C name table, +D row, +E column.
constexpr uint16_t ObjHalfHeight = game::ObjectTable + 0x01;
constexpr uint16_t ObjHalfWidth = game::ObjectTable + 0x02;
constexpr uint16_t ObjNameTable = game::ObjectTable + 0x0C;
constexpr uint16_t ObjRow = game::ObjectTable + 0x0D;
constexpr uint16_t ObjColumn = game::ObjectTable + 0x0E;
// Enemy slots: +0 row, +1 column; the extension: +1, +2 half sizes, +7 name table.
constexpr uint16_t EnemyRow = game::EnemyTable + 0x00;
constexpr uint16_t EnemyColumn = game::EnemyTable + 0x01;
constexpr uint16_t ExtHalfHeight = game::EnemyExtTable + 0x01;
constexpr uint16_t ExtHalfWidth = game::EnemyExtTable + 0x02;
constexpr uint16_t ExtNameTable = game::EnemyExtTable + 0x07;
// Zero-page objects: +1 row, +2 column, +3 name table.
constexpr uint8_t ZpRow = game::ZpObjectTable + 0x01;
constexpr uint8_t ZpColumn = game::ZpObjectTable + 0x02;
constexpr uint8_t ZpNameTable = game::ZpObjectTable + 0x03;
constexpr uint8_t DiffLow = game::Pointer0;
constexpr uint8_t DiffHigh = game::Pointer0 + 1;
}  // namespace

// --- pair set-ups --------------------------------------------------------------

// Page-3 objects X and Y: Y becomes the second point, X the first, then their
// box and the overlap test. Entries: 0 $DC7F, 1 $DC82 (second point already
// loaded).
//
//   DC7F  JSR $F186        second point: object Y
//   DC82  JSR $F172        first point: object X
//   DC85  JSR $F1A7
//   DC88  JMP $F1FA
void func_DC7F(int entry) {
    switch (entry) {
        case 1: goto L_DC82;
    }
L_DC7F:
    if (jsr(0xDC7F, func_F186)) return;
L_DC82:
    if (jsr(0xDC82, func_F172)) return;
    if (jsr(0xDC85, func_F1A7)) return;
    return jmp_to(func_F1FA);
}

void func_DC7F() { ROUTINE_ENTRY(func_DC7F, 0); }
void func_DC82() { ROUTINE_ENTRY(func_DC7F, 1); }

// Enemy X (first point loaded) against page-3 object Y.
//
//   F140  JSR $F1BF
//   F143  JSR $F186        second point: object Y
//   F146  JMP $F1FA
void func_F140() {
    ROUTINE();
    if (jsr(0xF140, func_F1BF)) return;
    if (jsr(0xF143, func_F186)) return;
    return jmp_to(func_F1FA);
}

// Zero-page object X (first point loaded) against page-3 object Y.
//
//   F149  JSR $F186        second point: object Y
//   F14C  JSR $F1D2
//   F14F  JMP $F1FA
void func_F149() {
    ROUTINE();
    if (jsr(0xF149, func_F186)) return;
    if (jsr(0xF14C, func_F1D2)) return;
    return jmp_to(func_F1FA);
}

// --- point loaders ---------------------------------------------------------------
// Each returns A = the screen bit (Z set when 0, N clear); X, Y, the carry
// and V unchanged.

// First point from enemy slot X.
//
//   F152  LDA $0400,X      row
//   F155  STA $07
//   F157  LDA $0401,X      column
//   F15A  STA $09
//   F15C  LDA $6AFB,X      name table
//   F15F  JMP $F17F
void func_F152() {
    ROUTINE();
    lda_absx(EnemyRow);
    sta_zp(game::FirstRow);
    lda_absx(EnemyColumn);
    sta_zp(game::FirstColumn);
    lda_absx(ExtNameTable);
    return jmp_to(func_F17F);
}

// Second point from enemy slot Y.
//
//   F162  LDA $0400,Y      row
//   F165  STA $06
//   F167  LDA $0401,Y      column
//   F16A  STA $08
//   F16C  LDA $6AFB,Y      name table
//   F16F  JMP $F193
void func_F162() {
    ROUTINE();
    lda_absy(EnemyRow);
    sta_zp(game::SecondRow);
    lda_absy(EnemyColumn);
    sta_zp(game::SecondColumn);
    lda_absy(ExtNameTable);
    return jmp_to(func_F193);
}

// First point from page-3 object X, running on into the first point's
// screen bit. Entries: 0 $F172, 1 $F17F (A = a screen byte; bank 7 shows it
// at $B17F too).
//
//   F172  LDA $030D,X      row
//   F175  STA $07
//   F177  LDA $030E,X      column
//   F17A  STA $09
//   F17C  LDA $030C,X      name table
//   F17F  EOR $FF          PpuCtrlShadow
//   F181  AND #$01
//   F183  STA $0B
//   F185  RTS
void func_F172(int entry) {
    switch (entry) {
        case 1: goto L_F17F;
    }
L_F172:
    lda_absx(ObjRow);
    sta_zp(game::FirstRow);
    lda_absx(ObjColumn);
    sta_zp(game::FirstColumn);
    lda_absx(ObjNameTable);
L_F17F:
    eor_zp(game::PpuCtrlShadow);
    and_imm(0x01);
    sta_zp(game::FirstScreen);
    return rts();
}

void func_F172() { ROUTINE_ENTRY(func_F172, 0); }
void func_F17F() { ROUTINE_ENTRY(func_F172, 1); }

// Second point from page-3 object Y, running on into the second point's
// screen bit. Entries: 0 $F186, 1 $F18E (A = the column), 2 $F193 (A = a
// screen byte).
//
//   F186  LDA $030D,Y      row
//   F189  STA $06
//   F18B  LDA $030E,Y      column
//   F18E  STA $08
//   F190  LDA $030C,Y      name table
//   F193  EOR $FF          PpuCtrlShadow
//   F195  AND #$01
//   F197  STA $0A
//   F199  RTS
void func_F186(int entry) {
    switch (entry) {
        case 1: goto L_F18E;
        case 2: goto L_F193;
    }
L_F186:
    lda_absy(ObjRow);
    sta_zp(game::SecondRow);
    lda_absy(ObjColumn);
L_F18E:
    sta_zp(game::SecondColumn);
    lda_absy(ObjNameTable);
L_F193:
    eor_zp(game::PpuCtrlShadow);
    and_imm(0x01);
    sta_zp(game::SecondScreen);
    return rts();
}

void func_F186() { ROUTINE_ENTRY(func_F186, 0); }
void func_F18E() { ROUTINE_ENTRY(func_F186, 1); }
void func_F193() { ROUTINE_ENTRY(func_F186, 2); }

// First point from zero-page object X (the indexed reads wrap in page 0).
//
//   F19A  LDA $B1,X        row
//   F19C  STA $07
//   F19E  LDA $B2,X        column
//   F1A0  STA $09
//   F1A2  LDA $B3,X        name table
//   F1A4  JMP $F17F
void func_F19A() {
    ROUTINE();
    lda_zpx(ZpRow);
    sta_zp(game::FirstRow);
    lda_zpx(ZpColumn);
    sta_zp(game::FirstColumn);
    lda_zpx(ZpNameTable);
    return jmp_to(func_F17F);
}

// --- box sums ------------------------------------------------------------------
// DeltaRow = the two half-heights, DeltaColumn = the two half-widths, each
// an 8-bit sum (a carry out is lost). A = the half-width sum with N, Z, C
// and V of its addition; X and Y unchanged.

// Page-3 objects X and Y.
//
//   F1A7  LDA $0301,X      half height
//   F1AA  JSR $F1E0
//   F1AD  LDA $0302,X      half width
//   F1B0  JMP $F1D9
void func_F1A7() {
    ROUTINE();
    lda_absx(ObjHalfHeight);
    if (jsr(0xF1AA, func_F1E0)) return;
    lda_absx(ObjHalfWidth);
    return jmp_to(func_F1D9);
}

// Page-3 object X and enemy Y.
//
//   F1B3  LDA $0301,X      half height
//   F1B6  JSR $F1E7
//   F1B9  LDA $0302,X      half width
//   F1BC  JMP $F1CB
void func_F1B3() {
    ROUTINE();
    lda_absx(ObjHalfHeight);
    if (jsr(0xF1B6, func_F1E7)) return;
    lda_absx(ObjHalfWidth);
    return jmp_to(func_F1CB);
}

// Enemy X and page-3 object Y.
//
//   F1BF  LDA $6AF5,X      half height
//   F1C2  JSR $F1E0
//   F1C5  LDA $6AF6,X      half width
//   F1C8  JMP $F1D9
void func_F1BF() {
    ROUTINE();
    lda_absx(ExtHalfHeight);
    if (jsr(0xF1C2, func_F1E0)) return;
    lda_absx(ExtHalfWidth);
    return jmp_to(func_F1D9);
}

// DeltaColumn = A + the half width of enemy Y. Entries: 0 $F1CB, 1 $F1CC
// (the carry as found), 2 $F1D1 (the RTS).
//
//   F1CB  CLC
//   F1CC  ADC $6AF6,Y      half width
//   F1CF  STA $05
//   F1D1  RTS
void func_F1CB(int entry) {
    switch (entry) {
        case 1: goto L_F1CC;
        case 2: goto L_F1D1;
    }
L_F1CB:
    clc();
L_F1CC:
    adc_absy(ExtHalfWidth);
    sta_zp(game::DeltaColumn);
L_F1D1:
    return rts();
}

void func_F1CB() { ROUTINE_ENTRY(func_F1CB, 0); }
void func_F1CC() { ROUTINE_ENTRY(func_F1CB, 1); }
void func_F1D1() { ROUTINE_ENTRY(func_F1CB, 2); }

// Zero-page object (half height 4, half width 8) and page-3 object Y,
// running on into DeltaColumn = A + the half width of object Y. Entries:
// 0 $F1D2, 1 $F1D9, 2 $F1DA (the carry as found).
//
//   F1D2  LDA #$04
//   F1D4  JSR $F1E0
//   F1D7  LDA #$08
//   F1D9  CLC
//   F1DA  ADC $0302,Y      half width
//   F1DD  STA $05
//   F1DF  RTS
void func_F1D2(int entry) {
    switch (entry) {
        case 1: goto L_F1D9;
        case 2: goto L_F1DA;
    }
L_F1D2:
    lda_imm(0x04);
    if (jsr(0xF1D4, func_F1E0)) return;
    lda_imm(0x08);
L_F1D9:
    clc();
L_F1DA:
    adc_absy(ObjHalfWidth);
    sta_zp(game::DeltaColumn);
    return rts();
}

void func_F1D2() { ROUTINE_ENTRY(func_F1D2, 0); }
void func_F1D9() { ROUTINE_ENTRY(func_F1D2, 1); }
void func_F1DA() { ROUTINE_ENTRY(func_F1D2, 2); }

// DeltaRow = A + the half height of page-3 object Y. Entries: 0 $F1E0,
// 1 $F1E1 (the carry as found).
//
//   F1E0  CLC
//   F1E1  ADC $0301,Y      half height
//   F1E4  STA $04
//   F1E6  RTS
void func_F1E0(int entry) {
    switch (entry) {
        case 1: goto L_F1E1;
    }
L_F1E0:
    clc();
L_F1E1:
    adc_absy(ObjHalfHeight);
    sta_zp(game::DeltaRow);
    return rts();
}

void func_F1E0() { ROUTINE_ENTRY(func_F1E0, 0); }
void func_F1E1() { ROUTINE_ENTRY(func_F1E0, 1); }

// DeltaRow = A + the half height of enemy Y. Entries: 0 $F1E7, 1 $F1E8 (the
// carry as found).
//
//   F1E7  CLC
//   F1E8  ADC $6AF5,Y      half height
//   F1EB  STA $04
//   F1ED  RTS
void func_F1E7(int entry) {
    switch (entry) {
        case 1: goto L_F1E8;
    }
L_F1E7:
    clc();
L_F1E8:
    adc_absy(ExtHalfHeight);
    sta_zp(game::DeltaRow);
    return rts();
}

void func_F1E7() { ROUTINE_ENTRY(func_F1E7, 0); }
void func_F1E8() { ROUTINE_ENTRY(func_F1E7, 1); }

// --- slot steps ----------------------------------------------------------------

// A = Y = Y + $10; carry set when it wrapped. Entries: 0 $F1EE, 1 $F1EF
// (from A), 2 $F1F0 (from A, the carry as found).
//
//   F1EE  TYA
//   F1EF  CLC
//   F1F0  ADC #$10
//   F1F2  TAY
//   F1F3  RTS
void func_F1EE(int entry) {
    switch (entry) {
        case 1: goto L_F1EF;
        case 2: goto L_F1F0;
    }
L_F1EE:
    tya();
L_F1EF:
    clc();
L_F1F0:
    adc_imm(0x10);
    tay();
    return rts();
}

void func_F1EE() { ROUTINE_ENTRY(func_F1EE, 0); }
void func_F1EF() { ROUTINE_ENTRY(func_F1EE, 1); }
void func_F1F0() { ROUTINE_ENTRY(func_F1EE, 2); }

// A = X = X - $10; carry clear when it wrapped. Entries: 0 $F1F4, 1 $F1F5
// (from A).
//
//   F1F4  TXA
//   F1F5  SEC
//   F1F6  SBC #$10
//   F1F8  TAX
//   F1F9  RTS
void func_F1F4(int entry) {
    switch (entry) {
        case 1: goto L_F1F5;
    }
L_F1F4:
    txa();
L_F1F5:
    sec();
    sbc_imm(0x10);
    tax();
    return rts();
}

void func_F1F4() { ROUTINE_ENTRY(func_F1F4, 0); }
void func_F1F5() { ROUTINE_ENTRY(func_F1F4, 1); }

// --- the overlap test ------------------------------------------------------------

// Carry clear when the boxes overlap: the row distance is below DeltaRow and
// the column distance below DeltaColumn, each distance measured as a 16-bit
// difference made positive ($00/$01; a high byte not 0 never overlaps). On
// the axis along which the area scrolls (OverlapAxis: 0 rows, 2 columns)
// points on different screens take the screen bits as the high byte; a
// screen holds 240 rows, so a row difference across screens loses 16.
// ContactDirection: 2 (+1 first above) when the row test fails, else 4
// (+2 first above, +1 first left). RowDistance and ColumnDistance are written
// as far as the test gets. X, Y, both points and the box are kept.
// Entries: 0 $F1FA, 1 $F211, 2 $F221, 3 $F22B (the row test), 4 $F22C,
// 5 $F256 (the column test), 6 $F257, 7 $F262 (the high byte from the
// screen bits), 8 $F266 (the high byte in A).
//
//   F1FA  LDA #$02
//   F1FC  STA $10          ContactDirection
//   F1FE  AND $49          ScrollDirection
//   F200  STA $03          OverlapAxis
//   F202  LDA $07          FirstRow
//   F204  SEC
//   F205  SBC $06          SecondRow
//   F207  STA $00
//   F209  LDA $03
//   F20B  BNE $F224        columns cross screens
//   F20D  LDA $0B          FirstScreen
//   F20F  EOR $0A          SecondScreen
//   F211  BEQ $F224        same screen
//   F213  JSR $F262        the high byte from the screens
//   F216  LDA $00
//   F218  SEC
//   F219  SBC #$10         a screen is 240 rows
//   F21B  STA $00
//   F21D  BCS $F221
//   F21F  DEC $01
//   F221  JMP $F22B
//   F224  LDA #$00
//   F226  SBC #$00         0 or $FF from the borrow
//   F228  JSR $F266
//   F22B  SEC
//   F22C  LDA $01
//   F22E  BNE $F261        256 or more apart
//   F230  LDA $00
//   F232  STA $11          RowDistance
//   F234  CMP $04          DeltaRow
//   F236  BCS $F261
//   F238  ASL $10          ContactDirection
//   F23A  LDA $09          FirstColumn
//   F23C  SEC
//   F23D  SBC $08          SecondColumn
//   F23F  STA $00
//   F241  LDA $03
//   F243  BEQ $F251        rows cross screens
//   F245  LDA $0B
//   F247  EOR $0A
//   F249  BEQ $F251
//   F24B  JSR $F262
//   F24E  JMP $F256
//   F251  SBC #$00         A = 0 here
//   F253  JSR $F266
//   F256  SEC
//   F257  LDA $01
//   F259  BNE $F261
//   F25B  LDA $00
//   F25D  STA $0F          ColumnDistance
//   F25F  CMP $05          DeltaColumn
//   F261  RTS
//   F262  LDA $0B          FirstScreen
//   F264  SBC $0A          SecondScreen
//   F266  STA $01
//   F268  BPL $F26F
//   F26A  JSR $E449        $00/$01 = 0 - $00/$01
//   F26D  INC $10          ContactDirection: the first point is above or left
//   F26F  RTS
void func_F1FA(int entry) {
    switch (entry) {
        case 1: goto L_F211;
        case 2: goto L_F221;
        case 3: goto L_F22B;
        case 4: goto L_F22C;
        case 5: goto L_F256;
        case 6: goto L_F257;
        case 7: goto L_F262;
        case 8: goto L_F266;
    }
L_F1FA:
    lda_imm(0x02);
    sta_zp(game::ContactDirection);
    and_zp(game::ScrollDirection);
    sta_zp(game::OverlapAxis);
    lda_zp(game::FirstRow);
    sec();
    sbc_zp(game::SecondRow);
    sta_zp(DiffLow);
    lda_zp(game::OverlapAxis);
    if (bne()) goto L_F224;
    lda_zp(game::FirstScreen);
    eor_zp(game::SecondScreen);
L_F211:
    if (beq()) goto L_F224;
    if (jsr(0xF213, func_F262)) return;
    lda_zp(DiffLow);
    sec();
    sbc_imm(0x10);
    sta_zp(DiffLow);
    if (bcs()) goto L_F221;
    dec_zp(DiffHigh);
L_F221:
    return jmp_to(func_F22B);
L_F224:
    lda_imm(0x00);
    sbc_imm(0x00);
    if (jsr(0xF228, func_F266)) return;
L_F22B:
    sec();
L_F22C:
    lda_zp(DiffHigh);
    if (bne()) goto L_F261;
    lda_zp(DiffLow);
    sta_zp(game::RowDistance);
    cmp_zp(game::DeltaRow);
    if (bcs()) goto L_F261;
    asl_zp(game::ContactDirection);
    lda_zp(game::FirstColumn);
    sec();
    sbc_zp(game::SecondColumn);
    sta_zp(DiffLow);
    lda_zp(game::OverlapAxis);
    if (beq()) goto L_F251;
    lda_zp(game::FirstScreen);
    eor_zp(game::SecondScreen);
    if (beq()) goto L_F251;
    if (jsr(0xF24B, func_F262)) return;
    return jmp_to(func_F256);
L_F251:
    sbc_imm(0x00);
    if (jsr(0xF253, func_F266)) return;
L_F256:
    sec();
L_F257:
    lda_zp(DiffHigh);
    if (bne()) goto L_F261;
    lda_zp(DiffLow);
    sta_zp(game::ColumnDistance);
    cmp_zp(game::DeltaColumn);
L_F261:
    return rts();
L_F262:
    lda_zp(game::FirstScreen);
    sbc_zp(game::SecondScreen);
L_F266:
    sta_zp(DiffHigh);
    if (bpl()) goto L_F26F;
    if (jsr(0xF26A, func_E449)) return;
    inc_zp(game::ContactDirection);
L_F26F:
    return rts();
}

void func_F1FA() { ROUTINE_ENTRY(func_F1FA, 0); }
void func_F211() { ROUTINE_ENTRY(func_F1FA, 1); }
void func_F221() { ROUTINE_ENTRY(func_F1FA, 2); }
void func_F22B() { ROUTINE_ENTRY(func_F1FA, 3); }
void func_F22C() { ROUTINE_ENTRY(func_F1FA, 4); }
void func_F256() { ROUTINE_ENTRY(func_F1FA, 5); }
void func_F257() { ROUTINE_ENTRY(func_F1FA, 6); }
void func_F262() { ROUTINE_ENTRY(func_F1FA, 7); }
void func_F266() { ROUTINE_ENTRY(func_F1FA, 8); }
