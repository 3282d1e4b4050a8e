// One-pixel position steps of the slot in ObjectSlot, with the verdict in
// the carry (set = moved): a background test when the box edge in the
// direction of motion lies on a tile boundary, the crossing of the seam
// between the view's two name tables, and the box-edge rule at the edges of
// the view. The seam may be crossed only along the area's scroll axis with
// the scroll offset not 0, and only from the side outside the view; across
// the other axis the coordinate wraps on the same name table. Also the
// name-table helpers and the flags toggle that the checks use.
//
// Slot fields (X = slot offset): $0400 row, $0401 column, $0405 flags (bit 7
// clear: the vertical steps count in step_count, set: the horizontal ones),
// $6AF5 half_height, $6AF6 half_width, $6AFB name_table, $6B01 step_count.
// $00 is 0 when the background test refused, else 1.
#include <iterator>

#include "game/area_enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// Up step. Entries: 0 $83F5, 1 $8400 (Z set = make the background test).
//
//   83F5  LDX $4B          ObjectSlot
//   83F7  LDA $0400,X      row
//   83FA  SEC
//   83FB  SBC $6AF5,X      half_height: the top edge
//   83FE  AND #$07
//   8400  SEC
//   8401  BNE $8406        not on a tile boundary: no test
//   8403  JSR $E770        the tile row above the box
//   8406  LDY #$00
//   8408  STY $00
//   840A  LDX $4B
//   840C  BCC $8440        blocked
//   840E  INC $00
//   8410  LDY $0400,X      row
//   8413  BNE $8429
//   8415  LDY #$F0         row 0: leaving the name table
//   8417  LDA $49          ScrollDirection
//   8419  CMP #$02
//   841B  BCS $8429        horizontal area: wrap on the same table
//   841D  LDA $FC          ScrollY
//   841F  BEQ $8440
//   8421  JSR $8563        which name table
//   8424  BEQ $8440        the base one: the top of the view
//   8426  JSR $855A        onto the base name table
//   8429  DEY
//   842A  TYA
//   842B  STA $0400,X      row
//   842E  CMP $6AF5,X      the top edge at row 0?
//   8431  BNE $8441
//   8433  LDA $FC          ScrollY
//   8435  BEQ $843C
//   8437  JSR $8563
//   843A  BNE $8441        on the seam inside the view
//   843C  INC $0400,X      undo
//   843F  CLC
//   8440  RTS
//   8441  LDA $0405,X      flags
//   8444  BMI $8449
//   8446  INC $6B01,X      step_count
//   8449  SEC
//   844A  RTS
template <int B>
void body_83F5(int entry) {
    switch (entry) {
        case 1: goto L_8400;
    }
L_83F5:
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0400);
    sec();
    sbc_absx(0x6AF5);
    and_imm(0x07);
L_8400:
    sec();
    if (bne()) goto L_8406;
    if (jsr(0x8403, func_E770)) return;
L_8406:
    ldy_imm(0x00);
    sty_zp(0x00);
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_8440;
    inc_zp(0x00);
    ldy_absx(0x0400);
    if (bne()) goto L_8429;
    ldy_imm(0xF0);
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcs()) goto L_8429;
    lda_zp(game::ScrollY);
    if (beq()) goto L_8440;
    if (jsr(0x8421, AREA_FN(8563))) return;
    if (beq()) goto L_8440;
    if (jsr(0x8426, AREA_FN(855A))) return;
L_8429:
    dey();
    tya();
    sta_absx(0x0400);
    cmp_absx(0x6AF5);
    if (bne()) goto L_8441;
    lda_zp(game::ScrollY);
    if (beq()) goto L_843C;
    if (jsr(0x8437, AREA_FN(8563))) return;
    if (bne()) goto L_8441;
L_843C:
    inc_absx(0x0400);
    clc();
L_8440:
    return rts();
L_8441:
    lda_absx(0x0405);
    if (bmi()) goto L_8449;
    inc_absx(0x6B01);
L_8449:
    sec();
    return rts();
}

// Down step.
//
//   844B  LDX $4B          ObjectSlot
//   844D  LDA $0400,X      row
//   8450  CLC
//   8451  ADC $6AF5,X      half_height: the bottom edge
//   8454  AND #$07
//   8456  SEC
//   8457  BNE $845C        not on a tile boundary: no test
//   8459  JSR $E77B        the tile row at the bottom edge
//   845C  LDY #$00
//   845E  STY $00
//   8460  LDX $4B
//   8462  BCC $84A6        blocked
//   8464  INC $00
//   8466  LDY $0400,X      row
//   8469  CPY #$EF
//   846B  BNE $8481
//   846D  LDY #$FF         row $EF: leaving the name table
//   846F  LDA $49          ScrollDirection
//   8471  CMP #$02
//   8473  BCS $8481        horizontal area: wrap on the same table
//   8475  LDA $FC          ScrollY
//   8477  BEQ $84A6
//   8479  JSR $8563        which name table
//   847C  BNE $84A6        the other one: the bottom of the view
//   847E  JSR $855A        onto the other name table
//   8481  INY
//   8482  TYA
//   8483  STA $0400,X      row
//   8486  CLC
//   8487  ADC $6AF5,X      the bottom edge at row $EF?
//   848A  CMP #$EF
//   848C  BNE $849D
//   848E  LDA $FC          ScrollY
//   8490  BEQ $8497
//   8492  JSR $8563
//   8495  BEQ $849D        on the seam inside the view
//   8497  DEC $0400,X      undo
//   849A  CLC
//   849B  BCC $84A6
//   849D  LDA $0405,X      flags
//   84A0  BMI $84A5
//   84A2  DEC $6B01,X      step_count
//   84A5  SEC
//   84A6  RTS
template <int B>
void body_844B(int entry) {
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0400);
    clc();
    adc_absx(0x6AF5);
    and_imm(0x07);
    sec();
    if (bne()) goto L_845C;
    if (jsr(0x8459, func_E77B)) return;
L_845C:
    ldy_imm(0x00);
    sty_zp(0x00);
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_84A6;
    inc_zp(0x00);
    ldy_absx(0x0400);
    cpy_imm(0xEF);
    if (bne()) goto L_8481;
    ldy_imm(0xFF);
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcs()) goto L_8481;
    lda_zp(game::ScrollY);
    if (beq()) goto L_84A6;
    if (jsr(0x8479, AREA_FN(8563))) return;
    if (bne()) goto L_84A6;
    if (jsr(0x847E, AREA_FN(855A))) return;
L_8481:
    iny();
    tya();
    sta_absx(0x0400);
    clc();
    adc_absx(0x6AF5);
    cmp_imm(0xEF);
    if (bne()) goto L_849D;
    lda_zp(game::ScrollY);
    if (beq()) goto L_8497;
    if (jsr(0x8492, AREA_FN(8563))) return;
    if (beq()) goto L_849D;
L_8497:
    dec_absx(0x0400);
    clc();
    if (bcc()) goto L_84A6;
L_849D:
    lda_absx(0x0405);
    if (bmi()) goto L_84A5;
    dec_absx(0x6B01);
L_84A5:
    sec();
L_84A6:
    return rts();
}

// Left step. Entries: 0 $84A7, 1 $84FD (the closing RTS alone).
//
//   84A7  LDX $4B          ObjectSlot
//   84A9  LDA $0401,X      column
//   84AC  SEC
//   84AD  SBC $6AF6,X      half_width: the left edge
//   84B0  AND #$07
//   84B2  SEC
//   84B3  BNE $84B8        not on a tile boundary: no test
//   84B5  JSR $E8F1        the tile column left of the box
//   84B8  LDY #$00
//   84BA  STY $00
//   84BC  LDX $4B
//   84BE  BCC $84FD        blocked
//   84C0  INC $00
//   84C2  LDY $0401,X      column
//   84C5  BNE $84DA
//   84C7  LDA $49          column 0: ScrollDirection
//   84C9  CMP #$02
//   84CB  BCC $84DA        vertical area: wrap on the same table
//   84CD  LDA $FD          ScrollX
//   84CF  BEQ $84D4
//   84D1  JSR $8563        which name table
//   84D4  CLC
//   84D5  BEQ $84FD        ScrollX 0, or the base table: the left of the view
//   84D7  JSR $855A        onto the base name table
//   84DA  DEC $0401,X      column
//   84DD  LDA $0401,X
//   84E0  CMP $6AF6,X      the left edge at column 0?
//   84E3  BNE $84F4
//   84E5  LDA $FD          ScrollX
//   84E7  BEQ $84EE
//   84E9  JSR $8563
//   84EC  BNE $84F4        on the seam inside the view
//   84EE  INC $0401,X      undo
//   84F1  CLC
//   84F2  BCC $84FD
//   84F4  LDA $0405,X      flags
//   84F7  BPL $84FC
//   84F9  INC $6B01,X      step_count
//   84FC  SEC
//   84FD  RTS
template <int B>
void body_84A7(int entry) {
    switch (entry) {
        case 1: goto L_84FD;
    }
L_84A7:
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0401);
    sec();
    sbc_absx(0x6AF6);
    and_imm(0x07);
    sec();
    if (bne()) goto L_84B8;
    if (jsr(0x84B5, func_E8F1)) return;
L_84B8:
    ldy_imm(0x00);
    sty_zp(0x00);
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_84FD;
    inc_zp(0x00);
    ldy_absx(0x0401);
    if (bne()) goto L_84DA;
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcc()) goto L_84DA;
    lda_zp(game::ScrollX);
    if (beq()) goto L_84D4;
    if (jsr(0x84D1, AREA_FN(8563))) return;
L_84D4:
    clc();
    if (beq()) goto L_84FD;
    if (jsr(0x84D7, AREA_FN(855A))) return;
L_84DA:
    dec_absx(0x0401);
    lda_absx(0x0401);
    cmp_absx(0x6AF6);
    if (bne()) goto L_84F4;
    lda_zp(game::ScrollX);
    if (beq()) goto L_84EE;
    if (jsr(0x84E9, AREA_FN(8563))) return;
    if (bne()) goto L_84F4;
L_84EE:
    inc_absx(0x0401);
    clc();
    if (bcc()) goto L_84FD;
L_84F4:
    lda_absx(0x0405);
    if (bpl()) goto L_84FC;
    inc_absx(0x6B01);
L_84FC:
    sec();
L_84FD:
    return rts();
}

// Right step: moves first, then undoes a crossing or an edge that the view
// does not allow. Entries: 0 $84FE, 1 $8500 (X already the slot offset).
//
//   84FE  LDX $4B          ObjectSlot
//   8500  LDA $0401,X      column
//   8503  CLC
//   8504  ADC $6AF6,X      half_width: the right edge
//   8507  AND #$07
//   8509  SEC
//   850A  BNE $850F        not on a tile boundary: no test
//   850C  JSR $E8FC        the tile column at the right edge
//   850F  LDY #$00
//   8511  STY $00
//   8513  LDX $4B
//   8515  BCC $8559        blocked
//   8517  INC $00
//   8519  INC $0401,X      column
//   851C  BNE $8536
//   851E  LDA $49          wrapped to 0: ScrollDirection
//   8520  CMP #$02
//   8522  BCC $8536        vertical area: column 0 of the same table
//   8524  LDA $FD          ScrollX
//   8526  BEQ $852D
//   8528  JSR $8563        which name table
//   852B  BEQ $8533        the base one: cross the seam
//   852D  DEC $0401,X      undo the wrap
//   8530  CLC
//   8531  BCC $8559
//   8533  JSR $855A        onto the other name table
//   8536  LDA $0401,X
//   8539  CLC
//   853A  ADC $6AF6,X      the right edge at column $FF?
//   853D  CMP #$FF
//   853F  BNE $8550
//   8541  LDA $FD          ScrollX
//   8543  BEQ $854A
//   8545  JSR $8563
//   8548  BEQ $8550        on the seam inside the view
//   854A  DEC $0401,X      undo
//   854D  CLC
//   854E  BCC $8559
//   8550  LDA $0405,X      flags
//   8553  BPL $8558
//   8555  DEC $6B01,X      step_count
//   8558  SEC
//   8559  RTS
template <int B>
void body_84FE(int entry) {
    switch (entry) {
        case 1: goto L_8500;
    }
L_84FE:
    ldx_zp(game::ObjectSlot);
L_8500:
    lda_absx(0x0401);
    clc();
    adc_absx(0x6AF6);
    and_imm(0x07);
    sec();
    if (bne()) goto L_850F;
    if (jsr(0x850C, func_E8FC)) return;
L_850F:
    ldy_imm(0x00);
    sty_zp(0x00);
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_8559;
    inc_zp(0x00);
    inc_absx(0x0401);
    if (bne()) goto L_8536;
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcc()) goto L_8536;
    lda_zp(game::ScrollX);
    if (beq()) goto L_852D;
    if (jsr(0x8528, AREA_FN(8563))) return;
    if (beq()) goto L_8533;
L_852D:
    dec_absx(0x0401);
    clc();
    if (bcc()) goto L_8559;
L_8533:
    if (jsr(0x8533, AREA_FN(855A))) return;
L_8536:
    lda_absx(0x0401);
    clc();
    adc_absx(0x6AF6);
    cmp_imm(0xFF);
    if (bne()) goto L_8550;
    lda_zp(game::ScrollX);
    if (beq()) goto L_854A;
    if (jsr(0x8545, AREA_FN(8563))) return;
    if (beq()) goto L_8550;
L_854A:
    dec_absx(0x0401);
    clc();
    if (bcc()) goto L_8559;
L_8550:
    lda_absx(0x0405);
    if (bpl()) goto L_8558;
    dec_absx(0x6B01);
L_8558:
    sec();
L_8559:
    return rts();
}

// Moves the slot to the other name table: name_table bit 0 flipped.
//
//   855A  LDA $6AFB,X      name_table
//   855D  EOR #$01
//   855F  STA $6AFB,X
//   8562  RTS
template <int B>
void body_855A(int entry) {
    lda_absx(0x6AFB);
    eor_imm(0x01);
    sta_absx(0x6AFB);
    return rts();
}

// A = 0 when the slot is on the view's base name table, 1 on the other.
//
//   8563  LDA $6AFB,X      name_table
//   8566  EOR $FF          PpuCtrlShadow
//   8568  AND #$01
//   856A  RTS
template <int B>
void body_8563(int entry) {
    lda_absx(0x6AFB);
    eor_zp(game::PpuCtrlShadow);
    and_imm(0x01);
    return rts();
}

// flags := flags EOR A.
//
//   856B  EOR $0405,X      flags
//   856E  STA $0405,X
//   8571  RTS
template <int B>
void body_856B(int entry) {
    eor_absx(0x0405);
    sta_absx(0x0405);
    return rts();
}

}  // namespace

AREA_ENTRIES(83F5, body_83F5, 0)
AREA_ENTRIES(8400, body_83F5, 1)
AREA_ENTRIES(844B, body_844B, 0)
AREA_ENTRIES(84A7, body_84A7, 0)
AREA_ENTRIES(84FD, body_84A7, 1)
AREA_ENTRIES(84FE, body_84FE, 0)
AREA_ENTRIES(8500, body_84FE, 1)
AREA_ENTRIES(855A, body_855A, 0)
AREA_ENTRIES(8563, body_8563, 0)
AREA_ENTRIES(856B, body_856B, 0)

namespace {
const DispatchEntry rows[] = {
    AREA_ROWS(83F5), AREA_ROWS(8400), AREA_ROWS(844B), AREA_ROWS(84A7), AREA_ROWS(84FD),
    AREA_ROWS(84FE), AREA_ROWS(8500), AREA_ROWS(855A), AREA_ROWS(8563), AREA_ROWS(856B),
};
}  // namespace

extern const DispatchList game_area_steps_dispatch = {rows, std::size(rows)};
