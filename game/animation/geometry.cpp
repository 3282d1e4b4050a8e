// Edge-walk geometry and room-RAM addressing: an object's point, the tile
// count of an edge, the first test point with the 240-line and 256-column
// wraps, the step to the next tile, a point's room-RAM tile address, and
// the swap of the name-table select bits.
//
// Wraps: a row result of 240-255, or one past 255, moves by +16, one below
// 0 by -16; either increments PointNameTable while ScrollDirection bit 1 is
// clear (screens one above the other). A column crossing below 0 or past
// 255 increments it while bit 1 is set (screens side by side).
#include "game/animation/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t ObjNameTable = game::ObjectTable + 0xC;
constexpr uint16_t ObjRow = game::ObjectTable + 0xD;
constexpr uint16_t ObjColumn = game::ObjectTable + 0xE;
// Scratch of the tile count: the first tile's pixels, then the whole tiles.
constexpr uint16_t CountScratch = game::ScratchBytes + 4;
}  // namespace

// The point of ObjectTable slot X: PointNameTable, PointRow, PointColumn;
// A = the column. Entries: 0 $E8BE, 1 $E8C3, 2 $E8C8.
//
//   E8BE  LDA $030C,X      name_table
//   E8C1  STA $0B          PointNameTable
//   E8C3  LDA $030D,X      row
//   E8C6  STA $08          PointRow
//   E8C8  LDA $030E,X      column
//   E8CB  STA $09          PointColumn
//   E8CD  RTS
void func_E8BE(int entry) {
    switch (entry) {
        case 1: goto L_E8C3;
        case 2: goto L_E8C8;
    }
L_E8BE:
    lda_absx(ObjNameTable);
    sta_zp(game::PointNameTable);
L_E8C3:
    lda_absx(ObjRow);
    sta_zp(game::PointRow);
L_E8C8:
    lda_absx(ObjColumn);
    sta_zp(game::PointColumn);
    return rts();
}

void func_E8BE() { ROUTINE_ENTRY(func_E8BE, 0); }
void func_E8C3() { ROUTINE_ENTRY(func_E8BE, 1); }
void func_E8C8() { ROUTINE_ENTRY(func_E8BE, 2); }

// Tiles an edge of half-size h spans: A = the phase t of its first
// coordinate, Y = h, X = 1 when t is not 0. Returns A = X + (r >> 3) + 1
// more when r AND 7 is not 0, with r = 2h - ((8 - t) AND 7) (plus 8 when
// that borrowed). Entries: 0 $E8CE, 1 $E8E9, 2 $E8D0, 3 $E8D1, 4 $E8EE,
// 5 $E8F0.
//
//   E8CE  EOR #$FF
//   E8D0  CLC
//   E8D1  ADC #$01
//   E8D3  AND #$07
//   E8D5  STA $04          pixels of the first tile
//   E8D7  TYA
//   E8D8  ASL A            2h
//   E8D9  SEC
//   E8DA  SBC $04
//   E8DC  BCS $E8E0
//   E8DE  ADC #$08
//   E8E0  TAY
//   E8E1  LSR A
//   E8E2  LSR A
//   E8E3  LSR A
//   E8E4  STA $04          whole tiles
//   E8E6  TYA
//   E8E7  AND #$07
//   E8E9  BEQ $E8EC
//   E8EB  INX              partial last tile
//   E8EC  TXA
//   E8ED  CLC
//   E8EE  ADC $04
//   E8F0  RTS
void func_E8CE(int entry) {
    switch (entry) {
        case 1: goto L_E8E9;
        case 2: goto L_E8D0;
        case 3: goto L_E8D1;
        case 4: goto L_E8EE;
        case 5: goto L_E8F0;
    }
L_E8CE:
    eor_imm(0xFF);
L_E8D0:
    clc();
L_E8D1:
    adc_imm(0x01);
    and_imm(0x07);
    sta_zp(CountScratch);
    tya();
    asl_a();
    sec();
    sbc_zp(CountScratch);
    if (bcs()) goto L_E8E0;
    adc_imm(0x08);
L_E8E0:
    tay();
    lsr_a();
    lsr_a();
    lsr_a();
    sta_zp(CountScratch);
    tya();
    and_imm(0x07);
L_E8E9:
    if (beq()) goto L_E8EC;
    inx();
L_E8EC:
    txa();
    clc();
L_E8EE:
    adc_zp(CountScratch);
L_E8F0:
    return rts();
}

void func_E8CE() { ROUTINE_ENTRY(func_E8CE, 0); }
void func_E8E9() { ROUTINE_ENTRY(func_E8CE, 1); }
void func_E8D0() { ROUTINE_ENTRY(func_E8CE, 2); }
void func_E8D1() { ROUTINE_ENTRY(func_E8CE, 3); }
void func_E8EE() { ROUTINE_ENTRY(func_E8CE, 4); }
void func_E8F0() { ROUTINE_ENTRY(func_E8CE, 5); }

// The first test point: EdgeRow = PointRow - the row offset and EdgeColumn
// = PointColumn - the column offset, with the wraps above; the phases
// EdgeRowPhase and EdgeColumnPhase = the new row and column AND 7.
// Entries: 0 $E90F, 1 $E939, 2 $E911, 3 $E935, 4 $E934 (its own name: the
// row wrap from X = the new row), 5 the code seen at $A90F while bank 7 is
// mapped there (its JSRs push and report addresses $4000 lower).
//
//   E90F  LDA $02          EdgeRow: row offset
//   E911  BPL $E922
//   E913  JSR $E95F        below the point
//   E916  BCS $E91C        the sum passed 255
//   E918  CPX #$F0
//   E91A  BCC $E93D        0-239: no wrap
//   E91C  TXA
//   E91D  ADC #$0F         C set: + 16
//   E91F  JMP $E934
//   E922  JSR $E95F        at or above the point
//   E925  LDA $08          PointRow
//   E927  SEC
//   E928  SBC $02
//   E92A  TAX
//   E92B  AND #$07
//   E92D  STA $00          EdgeRowPhase
//   E92F  BCS $E93D        no borrow: no wrap
//   E931  TXA
//   E932  SBC #$0F         C clear: - 16
//   E934  TAX
//   E935  LDA $49          ScrollDirection
//   E937  AND #$02
//   E939  BNE $E93D
//   E93B  INC $0B          PointNameTable
//   E93D  STX $02          EdgeRow: start row
//   E93F  LDX #$00
//   E941  LDA $03          EdgeColumn: column offset
//   E943  BMI $E946
//   E945  DEX
//   E946  LDA $09          PointColumn
//   E948  SEC
//   E949  SBC $03
//   E94B  STA $03          EdgeColumn: start column
//   E94D  AND #$07
//   E94F  STA $01          EdgeColumnPhase
//   E951  TXA
//   E952  ADC #$00         not 0: the column crossed 0 or 255
//   E954  BEQ $E95E
//   E956  LDA $49          ScrollDirection
//   E958  AND #$02
//   E95A  BEQ $E95E
//   E95C  INC $0B          PointNameTable
//   E95E  RTS
void func_E90F(int entry) {
    const uint16_t view = entry == 5 ? 0x4000 : 0;
    switch (entry) {
        case 1: goto L_E939;
        case 2: goto L_E911;
        case 3: goto L_E935;
        case 4: goto L_E934;
    }
L_E90F:
    lda_zp(game::EdgeRow);
L_E911:
    if (bpl()) goto L_E922;
    if (jsr(static_cast<uint16_t>(0xE913 - view), func_E95F)) return;
    if (bcs()) goto L_E91C;
    cpx_imm(0xF0);
    if (bcc()) goto L_E93D;
L_E91C:
    txa();
    adc_imm(0x0F);
    return jmp_to(func_E934);
L_E922:
    if (jsr(static_cast<uint16_t>(0xE922 - view), func_E95F)) return;
    lda_zp(game::PointRow);
    sec();
    sbc_zp(game::EdgeRow);
    tax();
    and_imm(0x07);
    sta_zp(game::EdgeRowPhase);
    if (bcs()) goto L_E93D;
    txa();
    sbc_imm(0x0F);
L_E934:
    tax();
L_E935:
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
L_E939:
    if (bne()) goto L_E93D;
    inc_zp(game::PointNameTable);
L_E93D:
    stx_zp(game::EdgeRow);
    ldx_imm(0x00);
    lda_zp(game::EdgeColumn);
    if (bmi()) goto L_E946;
    dex();
L_E946:
    lda_zp(game::PointColumn);
    sec();
    sbc_zp(game::EdgeColumn);
    sta_zp(game::EdgeColumn);
    and_imm(0x07);
    sta_zp(game::EdgeColumnPhase);
    txa();
    adc_imm(0x00);
    if (beq()) goto L_E95E;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E95E;
    inc_zp(game::PointNameTable);
L_E95E:
    return rts();
}

void func_E90F() { ROUTINE_ENTRY(func_E90F, 0); }
void func_E939() { ROUTINE_ENTRY(func_E90F, 1); }
void func_E911() { ROUTINE_ENTRY(func_E90F, 2); }
void func_E935() { ROUTINE_ENTRY(func_E90F, 3); }
void func_E934() { ROUTINE_ENTRY(func_E90F, 4); }
void func_A90F_b7() { ROUTINE_ENTRY(func_E90F, 5); }

// Row difference: A = X = PointRow - EdgeRow (C set when it did not
// borrow), EdgeRowPhase = A AND 7.
//
//   E95F  LDA $08          PointRow
//   E961  SEC
//   E962  SBC $02          EdgeRow
//   E964  TAX
//   E965  AND #$07
//   E967  STA $00          EdgeRowPhase
//   E969  RTS
void func_E95F() {
    ROUTINE();
    lda_zp(game::PointRow);
    sec();
    sbc_zp(game::EdgeRow);
    tax();
    and_imm(0x07);
    sta_zp(game::EdgeRowPhase);
    return rts();
}

// The room-RAM address of the test point's tile: TilePointer = $6000 OR
// ((PointNameTable AND 1) << 10) OR ((EdgeRow >> 3) << 5) OR (EdgeColumn
// >> 3); A = its high byte. Entries: 0 $E96A (and the copies of banks 1-5,
// which differ only in their names), 1 $E98B, 2 $E98D.
//
//   E96A  LDA #$18
//   E96C  STA $05          $18 << 2 = $60
//   E96E  LDA $02          EdgeRow
//   E970  AND #$F8
//   E972  ASL A
//   E973  ROL $05
//   E975  ASL A
//   E976  ROL $05
//   E978  STA $04          tile row x 32
//   E97A  LDA $03          EdgeColumn
//   E97C  LSR A
//   E97D  LSR A
//   E97E  LSR A
//   E97F  ORA $04
//   E981  STA $04
//   E983  LDA $0B          PointNameTable
//   E985  ASL A
//   E986  ASL A
//   E987  AND #$04         image 1 at $6400
//   E989  ORA $05
//   E98B  STA $05
//   E98D  RTS
void func_E96A(int entry) {
    switch (entry) {
        case 1: goto L_E98B;
        case 2: goto L_E98D;
    }
L_E96A:
    lda_imm(0x18);
    sta_zp(game::TilePointer + 1);
    lda_zp(game::EdgeRow);
    and_imm(0xF8);
    asl_a();
    rol_zp(game::TilePointer + 1);
    asl_a();
    rol_zp(game::TilePointer + 1);
    sta_zp(game::TilePointer);
    lda_zp(game::EdgeColumn);
    lsr_a();
    lsr_a();
    lsr_a();
    ora_zp(game::TilePointer);
    sta_zp(game::TilePointer);
    lda_zp(game::PointNameTable);
    asl_a();
    asl_a();
    and_imm(0x04);
    ora_zp(game::TilePointer + 1);
L_E98B:
    sta_zp(game::TilePointer + 1);
L_E98D:
    return rts();
}

void func_E96A() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E96A_b1() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E96A_b2() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E96A_b3() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E96A_b4() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E96A_b5() { ROUTINE_ENTRY(func_E96A, 0); }
void func_E98B() { ROUTINE_ENTRY(func_E96A, 1); }
void func_E98D() { ROUTINE_ENTRY(func_E96A, 2); }

// The next test point: EdgeRow += EdgeStepRow, EdgeColumn +=
// EdgeStepColumn, with the wraps above. Entries: 0 $E98E, 1 $E9A8.
//
//   E98E  LDA $02          EdgeRow
//   E990  CLC
//   E991  ADC $06          EdgeStepRow
//   E993  STA $02
//   E995  CMP #$F0
//   E997  BCC $E9A5
//   E999  ADC #$0F         C set: + 16
//   E99B  STA $02
//   E99D  LDA $49          ScrollDirection
//   E99F  AND #$02
//   E9A1  BNE $E9A5
//   E9A3  INC $0B          PointNameTable
//   E9A5  LDA $03          EdgeColumn
//   E9A7  CLC
//   E9A8  ADC $07          EdgeStepColumn
//   E9AA  STA $03
//   E9AC  BCC $E9B6
//   E9AE  LDA $49          ScrollDirection
//   E9B0  AND #$02
//   E9B2  BEQ $E9B6
//   E9B4  INC $0B          PointNameTable
//   E9B6  RTS
void func_E98E(int entry) {
    switch (entry) {
        case 1: goto L_E9A8;
    }
L_E98E:
    lda_zp(game::EdgeRow);
    clc();
    adc_zp(game::EdgeStepRow);
    sta_zp(game::EdgeRow);
    cmp_imm(0xF0);
    if (bcc()) goto L_E9A5;
    adc_imm(0x0F);
    sta_zp(game::EdgeRow);
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_E9A5;
    inc_zp(game::PointNameTable);
L_E9A5:
    lda_zp(game::EdgeColumn);
    clc();
L_E9A8:
    adc_zp(game::EdgeStepColumn);
    sta_zp(game::EdgeColumn);
    if (bcc()) goto L_E9B6;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E9B6;
    inc_zp(game::PointNameTable);
L_E9B6:
    return rts();
}

void func_E98E() { ROUTINE_ENTRY(func_E98E, 0); }
void func_E9A8() { ROUTINE_ENTRY(func_E98E, 1); }

// Swaps both name-table select bits of PpuCtrlShadow (0 <-> 3, 1 <-> 2).
// Entries: 0 $E9B7, 1 $E9BD.
//
//   E9B7  LDA $FF          PpuCtrlShadow
//   E9B9  EOR #$03
//   E9BB  STA $FF
//   E9BD  RTS
void func_E9B7(int entry) {
    switch (entry) {
        case 1: goto L_E9BD;
    }
L_E9B7:
    lda_zp(game::PpuCtrlShadow);
    eor_imm(0x03);
    sta_zp(game::PpuCtrlShadow);
L_E9BD:
    return rts();
}

void func_E9B7() { ROUTINE_ENTRY(func_E9B7, 0); }
void func_E9BD() { ROUTINE_ENTRY(func_E9B7, 1); }
