// The frame amounts of an enemy slot: the vertical amount ($8244, which for
// a pattern kind also advances the slot's movement-pattern list by one
// frame), the horizontal amount ($8318), the two movement-byte decoders that
// the fixed bank also calls, and the velocity steps of velocity kinds. An
// amount is a signed byte in $00 and A: negative = up or left.
//
// A movement-pattern list holds entries (frame count 0-$EF, movement byte)
// and one-byte control codes $F0-$FF; a movement byte is sign-and-magnitude:
// bit 7 up, bits 6-4 rows, bit 3 left, bits 2-0 columns.
#include <cstdio>
#include <iterator>

#include "game/area_enemies/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "game/scroll/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// A valid list passes each of its 256 positions at most once per call; a
// list that loops on itself (a restart leading to itself, a $FC/$FE code
// over an empty previous entry) is stopped as code $FA stops a slot.
constexpr int PATTERN_POSITION_LIMIT = 512;

bool pattern_positions_exhausted(int positions) {
    if (positions <= PATTERN_POSITION_LIMIT) [[likely]]
        return false;
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "[Area] movement pattern passed %d list positions in one frame; the slot is stopped\n",
                     PATTERN_POSITION_LIMIT);
    }
    return true;
}

// Vertical amount of the slot X. Velocity kind: the vertical velocity step.
// Pattern kind: 0 while stopped (flags bit 5); else one frame of the list:
// an entry runs for its count of frames, then the index moves on by 2;
// codes: $FA stop, $FB abandon the caller (PLA, PLA, RTS), $FC watch the
// side (free: the previous entry again; blocked: stick_side := 0, go on),
// $FD clear step_count, $FE watch the side then stop (turning when the
// kind's $968B bit 5 is set), any other restart the list.
// Entries: 0 $8244, 1 $8296 (decode the high nibble of A), 2 $8312 (stop),
// 3 $82C3 ($FC verdict in the carry), 4 $825B (list read at Y), 5 $82F4
// ($FE verdict in the carry), 6 $8258 (list read at frac_row), 7 $82A2
// (store A in $00).
//
//   8244  JSR $80B0        kind byte: N = velocity kind
//   8247  BPL $824C
//   8249  JMP $833F        vertical velocity step
//   824C  LDA $0405,X      flags
//   824F  AND #$20
//   8251  EOR #$20
//   8253  BEQ $82A2        stopped: amount 0
//   8255  JSR $822B        PatternPointer
//   8258  LDY $0406,X      frac_row: the list index
//   825B  LDA ($81),Y
//   825D  CMP #$F0
//   825F  BCC $827F        an entry
//   8261  CMP #$FA
//   8263  BEQ $827C
//   8265  CMP #$FB
//   8267  BEQ $82A5
//   8269  CMP #$FC
//   826B  BEQ $82B3
//   826D  CMP #$FD
//   826F  BEQ $82A8
//   8271  CMP #$FE
//   8273  BEQ $82DE
//   8275  LDA #$00         restart
//   8277  STA $0406,X
//   827A  BEQ $8258
//   827C  JMP $8312        $FA: stop
//   827F  SEC              count - timer
//   8280  SBC $0409,X      timer
//   8283  BNE $8290
//   8285  STA $0409,X      frames used up: timer := 0
//   8288  INY
//   8289  INY
//   828A  TYA
//   828B  STA $0406,X      next entry
//   828E  BNE $825B
//   8290  INC $0409,X
//   8293  INY
//   8294  LDA ($81),Y      the movement byte
//   8296  ASL A            sign into the carry
//   8297  PHP
//   8298  JSR $C2BE        A >> 5: rows
//   829B  PLP
//   829C  BCC $82A2
//   829E  EOR #$FF         negate (carry set)
//   82A0  ADC #$00
//   82A2  STA $00
//   82A4  RTS
//   82A5  PLA              $FB: drop the caller's return address
//   82A6  PLA
//   82A7  RTS
//   82A8  INC $0406,X      $FD
//   82AB  INY
//   82AC  LDA #$00
//   82AE  STA $6B01,X      step_count
//   82B1  BEQ $825B
//   82B3  LDA $6B03,X      $FC: stick_side
//   82B6  BPL $82BE
//   82B8  JSR $E770        the row above the box
//   82BB  JMP $82C3
//   82BE  BEQ $82C5        0: no test (carry set)
//   82C0  JSR $E77B        the row at the bottom edge
//   82C3  LDX $4B          ObjectSlot
//   82C5  BCC $82CE
//   82C7  LDY $0406,X      free: the previous entry again
//   82CA  DEY
//   82CB  DEY
//   82CC  BCS $82D7
//   82CE  LDY $0406,X      blocked: on after the code
//   82D1  INY
//   82D2  LDA #$00
//   82D4  STA $6B03,X      stick_side
//   82D7  TYA
//   82D8  STA $0406,X
//   82DB  JMP $825B
//   82DE  DEY              $FE: back to the previous entry
//   82DF  DEY
//   82E0  TYA
//   82E1  STA $0406,X
//   82E4  LDA $6B03,X      stick_side
//   82E7  BPL $82EF
//   82E9  JSR $E770        the row above the box
//   82EC  JMP $82F4
//   82EF  BEQ $82FB        0: stop at once
//   82F1  JSR $E77B        the row at the bottom edge
//   82F4  LDX $4B          ObjectSlot
//   82F6  BCC $82FB
//   82F8  JMP $8258        free: the previous entry again
//   82FB  LDY $6B02,X      kind
//   82FE  LDA $968B,Y      KindPropertyTable
//   8301  AND #$20
//   8303  BEQ $8312
//   8305  LDA $0405,X      turn: flip bits 0 and 2, add the low bits
//   8308  EOR #$05
//   830A  ORA $968B,Y
//   830D  AND #$1F
//   830F  STA $0405,X
//   8312  JSR $81B1        stop: flags bit 5, accel_row := 0, A = 0
//   8315  JMP $82A2
template <int B>
void body_8244(int entry) {
    int positions = 0;
    switch (entry) {
        case 1: goto L_8296;
        case 2: goto L_8312;
        case 3: goto L_82C3;
        case 4: goto L_825B;
        case 5: goto L_82F4;
        case 6: goto L_8258;
        case 7: goto L_82A2;
    }
L_8244:
    if (jsr(0x8244, AREA_FN(80B0))) return;
    if (bpl()) goto L_824C;
    return jmp_to(AREA_FN(833F));
L_824C:
    lda_absx(0x0405);
    and_imm(0x20);
    eor_imm(0x20);
    if (beq()) goto L_82A2;
    if (jsr(0x8255, AREA_FN(822B))) return;
L_8258:
    ldy_absx(0x0406);
L_825B:
    if (pattern_positions_exhausted(++positions)) return transfer(AREA_FN(8312));
    lda_indy(game::PatternPointer);
    cmp_imm(0xF0);
    if (bcc()) goto L_827F;
    cmp_imm(0xFA);
    if (beq()) goto L_827C;
    cmp_imm(0xFB);
    if (beq()) goto L_82A5;
    cmp_imm(0xFC);
    if (beq()) goto L_82B3;
    cmp_imm(0xFD);
    if (beq()) goto L_82A8;
    cmp_imm(0xFE);
    if (beq()) goto L_82DE;
    lda_imm(0x00);
    sta_absx(0x0406);
    if (beq_back()) goto L_8258;
L_827C:
    return jmp_to(AREA_FN(8312));
L_827F:
    sec();
    sbc_absx(0x0409);
    if (bne()) goto L_8290;
    sta_absx(0x0409);
    iny();
    iny();
    tya();
    sta_absx(0x0406);
    if (bne_back()) goto L_825B;
L_8290:
    inc_absx(0x0409);
    iny();
    lda_indy(game::PatternPointer);
L_8296:
    asl_a();
    php();
    if (jsr(0x8298, func_C2BE)) return;
    plp();
    if (bcc()) goto L_82A2;
    eor_imm(0xFF);
    adc_imm(0x00);
L_82A2:
    sta_zp(0x00);
    return rts();
L_82A5:
    pla();
    pla();
    return rts();
L_82A8:
    inc_absx(0x0406);
    iny();
    lda_imm(0x00);
    sta_absx(0x6B01);
    if (beq_back()) goto L_825B;
L_82B3:
    lda_absx(0x6B03);
    if (bpl()) goto L_82BE;
    if (jsr(0x82B8, func_E770)) return;
    jmp();
    goto L_82C3;
L_82BE:
    if (beq()) goto L_82C5;
    if (jsr(0x82C0, func_E77B)) return;
L_82C3:
    ldx_zp(game::ObjectSlot);
L_82C5:
    if (bcc()) goto L_82CE;
    ldy_absx(0x0406);
    dey();
    dey();
    if (bcs()) goto L_82D7;
L_82CE:
    ldy_absx(0x0406);
    iny();
    lda_imm(0x00);
    sta_absx(0x6B03);
L_82D7:
    tya();
    sta_absx(0x0406);
    jmp();
    goto L_825B;
L_82DE:
    dey();
    dey();
    tya();
    sta_absx(0x0406);
    lda_absx(0x6B03);
    if (bpl()) goto L_82EF;
    if (jsr(0x82E9, func_E770)) return;
    jmp();
    goto L_82F4;
L_82EF:
    if (beq()) goto L_82FB;
    if (jsr(0x82F1, func_E77B)) return;
L_82F4:
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_82FB;
    jmp();
    goto L_8258;
L_82FB:
    ldy_absx(0x6B02);
    lda_absy(game::KindPropertyTable);
    and_imm(0x20);
    if (beq()) goto L_8312;
    lda_absx(0x0405);
    eor_imm(0x05);
    ora_absy(game::KindPropertyTable);
    and_imm(0x1F);
    sta_absx(0x0405);
L_8312:
    if (jsr(0x8312, AREA_FN(81B1))) return;
    jmp();
    goto L_82A2;
}

// Horizontal amount of the slot X. Velocity kind: the horizontal velocity
// step. Pattern kind: 0 while stopped; else the low nibble of the movement
// byte of the entry that the same frame's $8244 left current (X := that
// byte). Entries: 0 $8318, 1 $832F (decode the low nibble of A).
//
//   8318  JSR $80B0        kind byte: N = velocity kind
//   831B  BPL $8320
//   831D  JMP $8395        horizontal velocity step
//   8320  LDA $0405,X      flags
//   8323  AND #$20
//   8325  EOR #$20
//   8327  BEQ $833C        stopped: amount 0
//   8329  LDY $0406,X      frac_row
//   832C  INY
//   832D  LDA ($81),Y      the movement byte
//   832F  TAX
//   8330  AND #$08         sign
//   8332  PHP
//   8333  TXA
//   8334  AND #$07         columns
//   8336  PLP
//   8337  BEQ $833C
//   8339  JSR $C3D4        negate
//   833C  STA $00
//   833E  RTS
template <int B>
void body_8318(int entry) {
    switch (entry) {
        case 1: goto L_832F;
    }
L_8318:
    if (jsr(0x8318, AREA_FN(80B0))) return;
    if (bpl()) goto L_8320;
    return jmp_to(AREA_FN(8395));
L_8320:
    lda_absx(0x0405);
    and_imm(0x20);
    eor_imm(0x20);
    if (beq()) goto L_833C;
    ldy_absx(0x0406);
    iny();
    lda_indy(game::PatternPointer);
L_832F:
    tax();
    and_imm(0x08);
    php();
    txa();
    and_imm(0x07);
    plp();
    if (beq()) goto L_833C;
    if (jsr(0x8339, func_C3D4)) return;
L_833C:
    sta_zp(0x00);
    return rts();
}

// Vertical velocity step: speed_row:frac_row += accel_row (sign-extended),
// held at +14.00 / -14.00 by its integer byte; the amount is speed_row plus
// the carry of frac_sum_row += frac_row. Y = $0E, or $F2 for a negative
// velocity.
//
//   833F  LDY #$0E         clamp value of a velocity not negative
//   8341  LDA $6AFE,X      accel_row
//   8344  BMI $835E
//   8346  CLC
//   8347  ADC $0406,X      frac_row
//   834A  STA $0406,X
//   834D  LDA $0402,X      speed_row
//   8350  ADC #$00
//   8352  STA $0402,X
//   8355  BPL $8376
//   8357  JSR $C3D4        negative velocity: its magnitude
//   835A  LDY #$F2
//   835C  BNE $8376
//   835E  JSR $C3D4        negative acceleration: its magnitude
//   8361  STA $00
//   8363  LDA $0406,X
//   8366  SEC
//   8367  SBC $00
//   8369  STA $0406,X
//   836C  LDA $0402,X
//   836F  SBC #$00
//   8371  STA $0402,X
//   8374  BMI $8357
//   8376  CMP #$0E
//   8378  BCC $8383
//   837A  LDA #$00         held at the limit
//   837C  STA $0406,X
//   837F  TYA
//   8380  STA $0402,X
//   8383  CLC
//   8384  LDA $6AFC,X      frac_sum_row
//   8387  ADC $0406,X
//   838A  STA $6AFC,X
//   838D  LDA #$00
//   838F  ADC $0402,X
//   8392  STA $00
//   8394  RTS
template <int B>
void body_833F(int entry) {
    ldy_imm(0x0E);
    lda_absx(0x6AFE);
    if (bmi()) goto L_835E;
    clc();
    adc_absx(0x0406);
    sta_absx(0x0406);
    lda_absx(0x0402);
    adc_imm(0x00);
    sta_absx(0x0402);
    if (bpl()) goto L_8376;
L_8357:
    if (jsr(0x8357, func_C3D4)) return;
    ldy_imm(0xF2);
    if (bne()) goto L_8376;
L_835E:
    if (jsr(0x835E, func_C3D4)) return;
    sta_zp(0x00);
    lda_absx(0x0406);
    sec();
    sbc_zp(0x00);
    sta_absx(0x0406);
    lda_absx(0x0402);
    sbc_imm(0x00);
    sta_absx(0x0402);
    if (bmi_back()) goto L_8357;
L_8376:
    cmp_imm(0x0E);
    if (bcc()) goto L_8383;
    lda_imm(0x00);
    sta_absx(0x0406);
    tya();
    sta_absx(0x0402);
L_8383:
    clc();
    lda_absx(0x6AFC);
    adc_absx(0x0406);
    sta_absx(0x6AFC);
    lda_imm(0x00);
    adc_absx(0x0402);
    sta_zp(0x00);
    return rts();
}

// Horizontal velocity step: speed_column:frac_column += accel_column
// (sign-extended); a magnitude of 14.00 or more becomes exactly +14.00 or
// -14.00; the amount is speed_column plus the carry of frac_sum_column +=
// frac_column. Leaves $01 = $0E or $F2, $02 = 0, $03 = $0E, $04 and Y = the
// magnitude's low and high bytes. Entries: 0 $8395, 1 $83AD (at the sign
// extension, the fraction already summed).
//
//   8395  LDA #$00
//   8397  STA $00          clamp value $0E.00 in $01:$00
//   8399  STA $02          limit $0E.00 in $03:$02
//   839B  LDA #$0E
//   839D  STA $01
//   839F  STA $03
//   83A1  CLC
//   83A2  LDA $0407,X      frac_column
//   83A5  ADC $6AFF,X      accel_column
//   83A8  STA $0407,X
//   83AB  STA $04
//   83AD  LDA #$00         sign extension of the acceleration
//   83AF  LDY $6AFF,X
//   83B2  BPL $83B6
//   83B4  LDA #$FF
//   83B6  ADC $0403,X      speed_column
//   83B9  STA $0403,X
//   83BC  TAY
//   83BD  BPL $83D0
//   83BF  SEC              negative: the magnitude in Y:$04
//   83C0  LDA #$00
//   83C2  SBC $0407,X
//   83C5  STA $04
//   83C7  LDA #$00
//   83C9  SBC $0403,X
//   83CC  TAY
//   83CD  JSR $E449        clamp value := $F2.00
//   83D0  LDA $04
//   83D2  CMP $02
//   83D4  TYA
//   83D5  SBC $03
//   83D7  BCC $83E3
//   83D9  LDA $00          held at the limit
//   83DB  STA $0407,X
//   83DE  LDA $01
//   83E0  STA $0403,X
//   83E3  CLC
//   83E4  LDA $6AFD,X      frac_sum_column
//   83E7  ADC $0407,X
//   83EA  STA $6AFD,X
//   83ED  LDA #$00
//   83EF  ADC $0403,X
//   83F2  STA $00
//   83F4  RTS
template <int B>
void body_8395(int entry) {
    switch (entry) {
        case 1: goto L_83AD;
    }
L_8395:
    lda_imm(0x00);
    sta_zp(0x00);
    sta_zp(0x02);
    lda_imm(0x0E);
    sta_zp(0x01);
    sta_zp(0x03);
    clc();
    lda_absx(0x0407);
    adc_absx(0x6AFF);
    sta_absx(0x0407);
    sta_zp(0x04);
L_83AD:
    lda_imm(0x00);
    ldy_absx(0x6AFF);
    if (bpl()) goto L_83B6;
    lda_imm(0xFF);
L_83B6:
    adc_absx(0x0403);
    sta_absx(0x0403);
    tay();
    if (bpl()) goto L_83D0;
    sec();
    lda_imm(0x00);
    sbc_absx(0x0407);
    sta_zp(0x04);
    lda_imm(0x00);
    sbc_absx(0x0403);
    tay();
    if (jsr(0x83CD, func_E449)) return;
L_83D0:
    lda_zp(0x04);
    cmp_zp(0x02);
    tya();
    sbc_zp(0x03);
    if (bcc()) goto L_83E3;
    lda_zp(0x00);
    sta_absx(0x0407);
    lda_zp(0x01);
    sta_absx(0x0403);
L_83E3:
    clc();
    lda_absx(0x6AFD);
    adc_absx(0x0407);
    sta_absx(0x6AFD);
    lda_imm(0x00);
    adc_absx(0x0403);
    sta_zp(0x00);
    return rts();
}

}  // namespace

AREA_ENTRIES(8244, body_8244, 0)
AREA_ENTRIES(8296, body_8244, 1)
AREA_ENTRIES(8312, body_8244, 2)
AREA_ENTRIES(82C3, body_8244, 3)
AREA_ENTRIES(825B, body_8244, 4)
AREA_ENTRIES(82F4, body_8244, 5)
AREA_ENTRIES(8258, body_8244, 6)
AREA_ENTRIES(82A2, body_8244, 7)
AREA_ENTRIES(8318, body_8318, 0)
AREA_ENTRIES(832F, body_8318, 1)
AREA_ENTRIES(833F, body_833F, 0)
AREA_ENTRIES(8395, body_8395, 0)
AREA_ENTRIES(83AD, body_8395, 1)

namespace {
const DispatchEntry rows[] = {
    AREA_ROWS(8244), AREA_ROWS(8258), AREA_ROWS(825B), AREA_ROWS(8296), AREA_ROWS(82A2),
    AREA_ROWS(82C3), AREA_ROWS(82F4), AREA_ROWS(8312), AREA_ROWS(8318), AREA_ROWS(832F),
    AREA_ROWS(833F), AREA_ROWS(8395), AREA_ROWS(83AD),
};
}  // namespace

extern const DispatchList game_area_amounts_dispatch = {rows, std::size(rows)};
