// The player's speed steps: the vertical speed with gravity, the standing
// test and its limits, the horizontal speed with its magnitude limit, each
// giving the frame's whole pixels in $00; the 16-bit negation of $00/$01.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "game/player/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Vertical speed step. A standing player (accel_row 0) gets the horizontal
// limit $18 and keeps standing on a blocking tile under its feet (tested only
// at a tile boundary) or on an object; otherwise it starts to fall (gravity
// $1A). The speed takes the gravity and is limited to 5.00 down and -6.00
// ($FA.00) up; the row fraction takes the speed, and $00 = the whole pixels.
// Entries: 1 ($E3D0) stores X as the speed, 2 ($E3BD) is the upward limit
// test on A, 3 ($E3A2) stores A as the gravity.
//
//   E37A  LDA $0314          accel_row
//   E37D  BNE $E3A5
//   E37F  LDA #$18
//   E381  STA $0316          speed_column_limit
//   E384  LDA $030D          row
//   E387  CLC
//   E388  ADC $0301          half_height
//   E38B  AND #$07
//   E38D  BNE $E394
//   E38F  JSR $E7AD          tiles under the feet
//   E392  BCC $E3A5          blocked: standing
//   E394  JSR $D976          stand-on test
//   E397  LDA $0307          variant: on the lift
//   E39A  BNE $E3A5
//   E39C  LDA $7D            EnemyStandCount
//   E39E  BNE $E3A5
//   E3A0  LDA #$1A
//   E3A2  STA $0314          starts to fall
//   E3A5  LDX #$05
//   E3A7  LDA $0312          speed_row_fraction
//   E3AA  CLC
//   E3AB  ADC $0314
//   E3AE  STA $0312
//   E3B1  LDA $0308          speed_row
//   E3B4  ADC #$00
//   E3B6  STA $0308
//   E3B9  BPL $E3C8
//   E3BB  LDX #$FA
//   E3BD  CMP #$FA
//   E3BF  BCC $E3CD          faster than -6: limit
//   E3C1  BNE $E3D3
//   E3C3  LDY $0312
//   E3C6  BNE $E3D3
//   E3C8  CMP #$05           an upward speed at the limit passes here as well
//   E3CA  BCC $E3D3
//   E3CC  TXA
//   E3CD  JSR $D147          speed 0
//   E3D0  STX $0308          the limit
//   E3D3  LDA $0310          row_fraction
//   E3D6  CLC
//   E3D7  ADC $0312
//   E3DA  STA $0310
//   E3DD  LDA $0308
//   E3E0  ADC #$00
//   E3E2  STA $00            whole pixels of the frame
//   E3E4  RTS
void func_E37A(int entry) {
    switch (entry) {
        case 1: goto L_E3D0;
        case 2: goto L_E3BD;
        case 3: goto L_E3A2;
    }
L_E37A:
    lda_abs(0x0314);
    if (bne()) goto L_E3A5;
    lda_imm(0x18);
    sta_abs(0x0316);
    lda_abs(game::ObjectTable + 0xD);
    clc();
    adc_abs(game::ObjectTable + 0x1);
    and_imm(0x07);
    if (bne()) goto L_E394;
    if (jsr(0xE38F, func_E7AD)) return;
    if (bcc()) goto L_E3A5;
L_E394:
    if (jsr(0xE394, func_D976)) return;
    lda_abs(game::ObjectTable + 0x7);
    if (bne()) goto L_E3A5;
    lda_zp(0x7D);
    if (bne()) goto L_E3A5;
    lda_imm(0x1A);
L_E3A2:
    sta_abs(0x0314);
L_E3A5:
    ldx_imm(0x05);
    lda_abs(0x0312);
    clc();
    adc_abs(0x0314);
    sta_abs(0x0312);
    lda_abs(game::ObjectTable + 0x8);
    adc_imm(0x00);
    sta_abs(game::ObjectTable + 0x8);
    if (bpl()) goto L_E3C8;
    ldx_imm(0xFA);
L_E3BD:
    cmp_imm(0xFA);
    if (bcc()) goto L_E3CD;
    if (bne()) goto L_E3D3;
    ldy_abs(0x0312);
    if (bne()) goto L_E3D3;
L_E3C8:
    cmp_imm(0x05);
    if (bcc()) goto L_E3D3;
    txa();
L_E3CD:
    if (jsr(0xE3CD, func_D147)) return;
L_E3D0:
    stx_abs(game::ObjectTable + 0x8);
L_E3D3:
    lda_abs(0x0310);
    clc();
    adc_abs(0x0312);
    sta_abs(0x0310);
    lda_abs(game::ObjectTable + 0x8);
    adc_imm(0x00);
    sta_zp(game::Pointer0);
    return rts();
}

void func_E37A() { ROUTINE_ENTRY(func_E37A, 0); }
void func_E3D0() { ROUTINE_ENTRY(func_E37A, 1); }
void func_E3BD() { ROUTINE_ENTRY(func_E37A, 2); }
void func_E3A2() { ROUTINE_ENTRY(func_E37A, 3); }

// ---------------------------------------------------------------------------
// Horizontal speed step: the limit speed_column_limit (4.4) as $01:$00 and
// its magnitude as $03:$02; the speed takes accel_column (sign-extended); a
// magnitude at or above the limit becomes the limit with the speed's sign;
// the column fraction takes the speed, and $00 = the whole pixels. Entry 1
// ($E409) is the sign extension with the caller's A, carry and flags.
//
//   E3E5  LDA $0316          speed_column_limit
//   E3E8  JSR $C2C5          fraction
//   E3EB  STA $00
//   E3ED  STA $02
//   E3EF  LDA $0316
//   E3F2  JSR $C2BF          whole pixels
//   E3F5  STA $01
//   E3F7  STA $03
//   E3F9  LDA $0313          speed_column_fraction
//   E3FC  CLC
//   E3FD  ADC $0315          accel_column
//   E400  STA $0313
//   E403  TAX
//   E404  LDA #$00
//   E406  LDY $0315
//   E409  BPL $E40D
//   E40B  LDA #$FF
//   E40D  ADC $0309          speed_column
//   E410  STA $0309
//   E413  TAY
//   E414  BPL $E425
//   E416  TXA                negative: Y:X = the magnitude
//   E417  EOR #$FF
//   E419  TAX
//   E41A  TYA
//   E41B  EOR #$FF
//   E41D  TAY
//   E41E  INX
//   E41F  BNE $E422
//   E421  INY
//   E422  JSR $E449          the negative limit
//   E425  TXA
//   E426  CMP $02
//   E428  TYA
//   E429  SBC $03
//   E42B  BCC $E437          below the limit
//   E42D  LDA $00
//   E42F  STA $0313
//   E432  LDA $01
//   E434  STA $0309
//   E437  LDA $0311          column_fraction
//   E43A  CLC
//   E43B  ADC $0313
//   E43E  STA $0311
//   E441  LDA $0309
//   E444  ADC #$00
//   E446  STA $00            whole pixels of the frame
//   E448  RTS
void func_E3E5(int entry) {
    switch (entry) {
        case 1: goto L_E409;
    }
L_E3E5:
    lda_abs(0x0316);
    if (jsr(0xE3E8, func_C2C5)) return;
    sta_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_abs(0x0316);
    if (jsr(0xE3F2, func_C2BF)) return;
    sta_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer2 + 1);
    lda_abs(0x0313);
    clc();
    adc_abs(0x0315);
    sta_abs(0x0313);
    tax();
    lda_imm(0x00);
    ldy_abs(0x0315);
L_E409:
    if (bpl()) goto L_E40D;
    lda_imm(0xFF);
L_E40D:
    adc_abs(game::ObjectTable + 0x9);
    sta_abs(game::ObjectTable + 0x9);
    tay();
    if (bpl()) goto L_E425;
    txa();
    eor_imm(0xFF);
    tax();
    tya();
    eor_imm(0xFF);
    tay();
    inx();
    if (bne()) goto L_E422;
    iny();
L_E422:
    if (jsr(0xE422, func_E449)) return;
L_E425:
    txa();
    cmp_zp(game::Pointer2);
    tya();
    sbc_zp(game::Pointer2 + 1);
    if (bcc()) goto L_E437;
    lda_zp(game::Pointer0);
    sta_abs(0x0313);
    lda_zp(game::Pointer0 + 1);
    sta_abs(game::ObjectTable + 0x9);
L_E437:
    lda_abs(0x0311);
    clc();
    adc_abs(0x0313);
    sta_abs(0x0311);
    lda_abs(game::ObjectTable + 0x9);
    adc_imm(0x00);
    sta_zp(game::Pointer0);
    return rts();
}

void func_E3E5() { ROUTINE_ENTRY(func_E3E5, 0); }
void func_E409() { ROUTINE_ENTRY(func_E3E5, 1); }

// ---------------------------------------------------------------------------
// $01:$00 negated. Entry 1 ($E44C) subtracts $00 from the caller's A with the
// caller's carry.
//
//   E449  LDA #$00
//   E44B  SEC
//   E44C  SBC $00
//   E44E  STA $00
//   E450  LDA #$00
//   E452  SBC $01
//   E454  STA $01
//   E456  RTS
void func_E449(int entry) {
    switch (entry) {
        case 1: goto L_E44C;
    }
L_E449:
    lda_imm(0x00);
    sec();
L_E44C:
    sbc_zp(game::Pointer0);
    sta_zp(game::Pointer0);
    lda_imm(0x00);
    sbc_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer0 + 1);
    return rts();
}

void func_E449() { ROUTINE_ENTRY(func_E449, 0); }
void func_E44C() { ROUTINE_ENTRY(func_E449, 1); }

void func_E449_b1() { ROUTINE_ENTRY(func_E449, 0); }
void func_E449_b2() { ROUTINE_ENTRY(func_E449, 0); }
void func_E449_b3() { ROUTINE_ENTRY(func_E449, 0); }
void func_E449_b4() { ROUTINE_ENTRY(func_E449, 0); }
void func_E449_b5() { ROUTINE_ENTRY(func_E449, 0); }
