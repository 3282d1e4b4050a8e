// The coordinate step: the point PointRow/PointColumn/PointNameTable moves by
// the signed steps DeltaRow and DeltaColumn. Rows wrap at 240 and columns at
// 256; a wrap crosses to the other screen (PointNameTable + 1) only on the
// axis along which the area scrolls (StepAxis = ScrollDirection AND 2:
// 0 rows, 2 columns). A crossing on the other axis is refused: carry clear,
// and the half that crossed stores nothing (a refused row leaves the column
// half undone). Carry set: the step is done. X is never touched.
#include "game/collision/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

// Entries (index, address): 0 $FD8F the whole step, 1 $FDBF the column half,
// 2 $FDDD (A = the new column), 3 $FDE2 (the RTS), 4 $FDA6 (A = a row
// wrapped downwards), 5 $FDAA (the accepted row crossing), 6 $FDCA (A = a
// column wrapped rightwards), 7 $FDB1 (A = a negative DeltaRow, carry
// clear), 8 $FDC6 (A = a positive DeltaColumn, carry clear), 9 $FDA0 (A = a
// row sum without carry), 10 $FDBD (A = the new row).
//
//   FD8F  LDA $49          ScrollDirection
//   FD91  AND #$02
//   FD93  STA $02          StepAxis
//   FD95  LDA $04          DeltaRow
//   FD97  CLC
//   FD98  BMI $FDB1        upwards
//   FD9A  BEQ $FDBF        no row step
//   FD9C  ADC $08          PointRow
//   FD9E  BCS $FDA4
//   FDA0  CMP #$F0
//   FDA2  BCC $FDAC        still on the screen
//   FDA4  ADC #$0F         carry set: sum - 240
//   FDA6  LDY $02          StepAxis
//   FDA8  BNE $FDE1        rows do not cross screens here
//   FDAA  INC $0B          PointNameTable: the other screen
//   FDAC  STA $08          PointRow
//   FDAE  JMP $FDBF
//   FDB1  ADC $08          PointRow
//   FDB3  BCS $FDBD        still on the screen
//   FDB5  SBC #$0F         carry clear: sum + 240
//   FDB7  LDY $02          StepAxis
//   FDB9  BNE $FDE1
//   FDBB  INC $0B          PointNameTable
//   FDBD  STA $08          PointRow
//   FDBF  LDA $05          DeltaColumn
//   FDC1  CLC
//   FDC2  BMI $FDD3        leftwards
//   FDC4  BEQ $FDDF        no column step
//   FDC6  ADC $09          PointColumn
//   FDC8  BCC $FDDD
//   FDCA  LDY $02          StepAxis
//   FDCC  BEQ $FDE1        columns do not cross screens here
//   FDCE  INC $0B          PointNameTable
//   FDD0  JMP $FDDD
//   FDD3  ADC $09          PointColumn
//   FDD5  BCS $FDDD
//   FDD7  LDY $02          StepAxis
//   FDD9  BEQ $FDE1
//   FDDB  INC $0B          PointNameTable
//   FDDD  STA $09          PointColumn
//   FDDF  SEC              done
//   FDE0  RTS
//   FDE1  CLC              refused
//   FDE2  RTS
void func_FD8F(int entry) {
    switch (entry) {
        case 1: goto L_FDBF;
        case 2: goto L_FDDD;
        case 3: goto L_FDE2;
        case 4: goto L_FDA6;
        case 5: goto L_FDAA;
        case 6: goto L_FDCA;
        case 7: goto L_FDB1;
        case 8: goto L_FDC6;
        case 9: goto L_FDA0;
        case 10: goto L_FDBD;
    }
L_FD8F:
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    sta_zp(game::StepAxis);
    lda_zp(game::DeltaRow);
    clc();
    if (bmi()) goto L_FDB1;
    if (beq()) goto L_FDBF;
    adc_zp(game::PointRow);
    if (bcs()) goto L_FDA4;
L_FDA0:
    cmp_imm(0xF0);
    if (bcc()) goto L_FDAC;
L_FDA4:
    adc_imm(0x0F);
L_FDA6:
    ldy_zp(game::StepAxis);
    if (bne()) goto L_FDE1;
L_FDAA:
    inc_zp(game::PointNameTable);
L_FDAC:
    sta_zp(game::PointRow);
    return jmp_to(func_FDBF);
L_FDB1:
    adc_zp(game::PointRow);
    if (bcs()) goto L_FDBD;
    sbc_imm(0x0F);
    ldy_zp(game::StepAxis);
    if (bne()) goto L_FDE1;
    inc_zp(game::PointNameTable);
L_FDBD:
    sta_zp(game::PointRow);
L_FDBF:
    lda_zp(game::DeltaColumn);
    clc();
    if (bmi()) goto L_FDD3;
    if (beq()) goto L_FDDF;
L_FDC6:
    adc_zp(game::PointColumn);
    if (bcc()) goto L_FDDD;
L_FDCA:
    ldy_zp(game::StepAxis);
    if (beq()) goto L_FDE1;
    inc_zp(game::PointNameTable);
    return jmp_to(func_FDDD);
L_FDD3:
    adc_zp(game::PointColumn);
    if (bcs()) goto L_FDDD;
    ldy_zp(game::StepAxis);
    if (beq()) goto L_FDE1;
    inc_zp(game::PointNameTable);
L_FDDD:
    sta_zp(game::PointColumn);
L_FDDF:
    sec();
    return rts();
L_FDE1:
    clc();
L_FDE2:
    return rts();
}

void func_FD8F() { ROUTINE_ENTRY(func_FD8F, 0); }
void func_FDBF() { ROUTINE_ENTRY(func_FD8F, 1); }
void func_FDDD() { ROUTINE_ENTRY(func_FD8F, 2); }
void func_FDE2() { ROUTINE_ENTRY(func_FD8F, 3); }
void func_FDA6() { ROUTINE_ENTRY(func_FD8F, 4); }
void func_FDAA() { ROUTINE_ENTRY(func_FD8F, 5); }
void func_FDCA() { ROUTINE_ENTRY(func_FD8F, 6); }
void func_FDB1() { ROUTINE_ENTRY(func_FD8F, 7); }
void func_FDC6() { ROUTINE_ENTRY(func_FD8F, 8); }
void func_FDA0() { ROUTINE_ENTRY(func_FD8F, 9); }
void func_FDBD() { ROUTINE_ENTRY(func_FD8F, 10); }
