// The player's pixel steps: one pixel up, down, left or right, blocked by a
// tile at the leading edge (tested at a tile boundary) or by an object;
// near the middle of the screen the view scrolls instead of the player
// moving on the screen; the world coordinate wraps at the screen's edge.
// Carry set: moved; clear: blocked.
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Up. Blocked by the tiles above (at a boundary of row - half_height) or,
// unless riding the lift (status 9), by an object above; scrolls while
// PlayerScreenRow is below $66. Row 0 wraps to $EF (the name-table bit
// flips on the vertical axis); param + 1. Entries: 1 ($E48D) the wrap from
// row 0, 2 ($E486) PlayerScreenRow - 1 and on.
//
//   E457  LDA $030D          row
//   E45A  SEC
//   E45B  SBC $0301          half_height
//   E45E  AND #$07
//   E460  BNE $E467
//   E462  JSR $E7A2          tiles above
//   E465  BCC $E4A2          blocked
//   E467  LDA $0300          status
//   E46A  CMP #$09
//   E46C  BEQ $E47B          on the lift: no object test
//   E46E  JSR $D976          stand-on test
//   E471  LDA $030A          contact_bits
//   E474  AND #$42
//   E476  CMP #$42
//   E478  CLC
//   E479  BEQ $E4A2          an object above: blocked
//   E47B  LDA $52            PlayerScreenRow
//   E47D  CMP #$66
//   E47F  BCS $E486
//   E481  JSR $E4F1          scroll up
//   E484  BCC $E488
//   E486  DEC $52
//   E488  LDA $030D
//   E48B  BNE $E49B
//   E48D  LDA $49            ScrollDirection
//   E48F  AND #$02
//   E491  BNE $E496
//   E493  JSR $E249          vertical axis: the next name table
//   E496  LDA #$F0
//   E498  STA $030D
//   E49B  DEC $030D
//   E49E  INC $030F          param
//   E4A1  SEC
//   E4A2  RTS
void func_E457(int entry) {
    switch (entry) {
        case 1: goto L_E48D;
        case 2: goto L_E486;
    }
L_E457:
    lda_abs(game::ObjectTable + 0xD);
    sec();
    sbc_abs(game::ObjectTable + 0x1);
    and_imm(0x07);
    if (bne()) goto L_E467;
    if (jsr(0xE462, func_E7A2)) return;
    if (bcc()) goto L_E4A2;
L_E467:
    lda_abs(game::ObjectTable);
    cmp_imm(0x09);
    if (beq()) goto L_E47B;
    if (jsr(0xE46E, func_D976)) return;
    lda_abs(game::ObjectTable + 0xA);
    and_imm(0x42);
    cmp_imm(0x42);
    clc();
    if (beq()) goto L_E4A2;
L_E47B:
    lda_zp(game::PlayerScreenRow);
    cmp_imm(0x66);
    if (bcs()) goto L_E486;
    if (jsr(0xE481, func_E4F1)) return;
    if (bcc()) goto L_E488;
L_E486:
    dec_zp(game::PlayerScreenRow);
L_E488:
    lda_abs(game::ObjectTable + 0xD);
    if (bne()) goto L_E49B;
L_E48D:
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_E496;
    if (jsr(0xE493, func_E249)) return;
L_E496:
    lda_imm(0xF0);
    sta_abs(game::ObjectTable + 0xD);
L_E49B:
    dec_abs(game::ObjectTable + 0xD);
    inc_abs(game::ObjectTable + 0xF);
    sec();
L_E4A2:
    return rts();
}

void func_E457() { ROUTINE_ENTRY(func_E457, 0); }
void func_E48D() { ROUTINE_ENTRY(func_E457, 1); }
void func_E486() { ROUTINE_ENTRY(func_E457, 2); }

// ---------------------------------------------------------------------------
// Down. Blocked by the tiles at the feet (at a boundary of row +
// half_height) or, unless riding the lift, by standing on the lift or on an
// enemy; scrolls while PlayerScreenRow is $84 or more. Row $EF wraps to 0
// (the name-table bit flips on the vertical axis); param - 1. Entries at
// $E4E4, $E4AE, $E4CD, $E4B1, $E4D0 and $E4C0 run the code from there.
//
//   E4A3  LDA $030D          row
//   E4A6  CLC
//   E4A7  ADC $0301          half_height
//   E4AA  AND #$07
//   E4AC  BNE $E4B3
//   E4AE  JSR $E7AD          tiles at the feet
//   E4B1  BCC $E4F0          blocked
//   E4B3  LDA $0300          status
//   E4B6  CMP #$09
//   E4B8  BEQ $E4C7          on the lift: no object test
//   E4BA  JSR $D976          stand-on test
//   E4BD  LDA $0307          variant: on the lift
//   E4C0  CLC
//   E4C1  BNE $E4F0          blocked
//   E4C3  LDA $7D            EnemyStandCount
//   E4C5  BNE $E4F0
//   E4C7  LDA $52            PlayerScreenRow
//   E4C9  CMP #$84
//   E4CB  BCC $E4D2
//   E4CD  JSR $E519          scroll down
//   E4D0  BCC $E4D4
//   E4D2  INC $52
//   E4D4  LDA $030D
//   E4D7  CMP #$EF
//   E4D9  BNE $E4E9
//   E4DB  LDA $49            ScrollDirection
//   E4DD  AND #$02
//   E4DF  BNE $E4E4
//   E4E1  JSR $E249          vertical axis: the next name table
//   E4E4  LDA #$FF
//   E4E6  STA $030D
//   E4E9  INC $030D
//   E4EC  DEC $030F          param
//   E4EF  SEC
//   E4F0  RTS
void func_E4A3(int entry) {
    switch (entry) {
        case 1: goto L_E4E4;
        case 2: goto L_E4AE;
        case 3: goto L_E4CD;
        case 4: goto L_E4B1;
        case 5: goto L_E4D0;
        case 6: goto L_E4C0;
    }
L_E4A3:
    lda_abs(game::ObjectTable + 0xD);
    clc();
    adc_abs(game::ObjectTable + 0x1);
    and_imm(0x07);
    if (bne()) goto L_E4B3;
L_E4AE:
    if (jsr(0xE4AE, func_E7AD)) return;
L_E4B1:
    if (bcc()) goto L_E4F0;
L_E4B3:
    lda_abs(game::ObjectTable);
    cmp_imm(0x09);
    if (beq()) goto L_E4C7;
    if (jsr(0xE4BA, func_D976)) return;
    lda_abs(game::ObjectTable + 0x7);
L_E4C0:
    clc();
    if (bne()) goto L_E4F0;
    lda_zp(game::EnemyStandCount);
    if (bne()) goto L_E4F0;
L_E4C7:
    lda_zp(game::PlayerScreenRow);
    cmp_imm(0x84);
    if (bcc()) goto L_E4D2;
L_E4CD:
    if (jsr(0xE4CD, func_E519)) return;
L_E4D0:
    if (bcc()) goto L_E4D4;
L_E4D2:
    inc_zp(game::PlayerScreenRow);
L_E4D4:
    lda_abs(game::ObjectTable + 0xD);
    cmp_imm(0xEF);
    if (bne()) goto L_E4E9;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_E4E4;
    if (jsr(0xE4E1, func_E249)) return;
L_E4E4:
    lda_imm(0xFF);
    sta_abs(game::ObjectTable + 0xD);
L_E4E9:
    inc_abs(game::ObjectTable + 0xD);
    dec_abs(game::ObjectTable + 0xF);
    sec();
L_E4F0:
    return rts();
}

void func_E4A3() { ROUTINE_ENTRY(func_E4A3, 0); }
void func_E4E4() { ROUTINE_ENTRY(func_E4A3, 1); }
void func_E4AE() { ROUTINE_ENTRY(func_E4A3, 2); }
void func_E4CD() { ROUTINE_ENTRY(func_E4A3, 3); }
void func_E4B1() { ROUTINE_ENTRY(func_E4A3, 4); }
void func_E4D0() { ROUTINE_ENTRY(func_E4A3, 5); }
void func_E4C0() { ROUTINE_ENTRY(func_E4A3, 6); }

// ---------------------------------------------------------------------------
// Left. Blocked by the tiles to the left (at a boundary of column -
// half_width) or by an object to the left (contact bits $41); scrolls while
// PlayerScreenColumn is below $71. On the horizontal axis column 0 flips the
// name-table bit. Blocked: DoorTouch = 0.
//
//   E626  LDA $030E          column
//   E629  SEC
//   E62A  SBC $0302          half_width
//   E62D  AND #$07
//   E62F  BNE $E636
//   E631  JSR $E880          tiles to the left
//   E634  BCC $E663          blocked
//   E636  JSR $D976          stand-on test
//   E639  LDA $030A          contact_bits
//   E63C  AND #$41
//   E63E  CMP #$41
//   E640  CLC
//   E641  BEQ $E663          an object to the left: blocked
//   E643  LDA $51            PlayerScreenColumn
//   E645  CMP #$71
//   E647  BCS $E64E
//   E649  JSR $E6A7          scroll left
//   E64C  BCC $E650
//   E64E  DEC $51
//   E650  LDA $030E
//   E653  BNE $E65E
//   E655  LDA $49            ScrollDirection
//   E657  AND #$02
//   E659  BEQ $E65E
//   E65B  JSR $E249          horizontal axis: the next name table
//   E65E  DEC $030E
//   E661  SEC
//   E662  RTS
//   E663  LDA #$00
//   E665  STA $58            DoorTouch
//   E667  RTS
void func_E626() {
    ROUTINE();
    lda_abs(game::ObjectTable + 0xE);
    sec();
    sbc_abs(game::ObjectTable + 0x2);
    and_imm(0x07);
    if (bne()) goto L_E636;
    if (jsr(0xE631, func_E880)) return;
    if (bcc()) goto L_E663;
L_E636:
    if (jsr(0xE636, func_D976)) return;
    lda_abs(game::ObjectTable + 0xA);
    and_imm(0x41);
    cmp_imm(0x41);
    clc();
    if (beq()) goto L_E663;
    lda_zp(game::PlayerScreenColumn);
    cmp_imm(0x71);
    if (bcs()) goto L_E64E;
    if (jsr(0xE649, func_E6A7)) return;
    if (bcc()) goto L_E650;
L_E64E:
    dec_zp(game::PlayerScreenColumn);
L_E650:
    lda_abs(game::ObjectTable + 0xE);
    if (bne()) goto L_E65E;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E65E;
    if (jsr(0xE65B, func_E249)) return;
L_E65E:
    dec_abs(game::ObjectTable + 0xE);
    sec();
    return rts();
L_E663:
    lda_imm(0x00);
    sta_zp(game::DoorTouch);
    return rts();
}

// ---------------------------------------------------------------------------
// Right. Blocked by the tiles to the right (at a boundary of column +
// half_width) or by an object to the right (contact bits $40 without $01);
// scrolls while PlayerScreenColumn is $8F or more. On the horizontal axis
// the wrap of column to 0 flips the name-table bit. Blocked: DoorTouch = 0.
// Entries at $E682, $E683, $E67E and $E685 run the code from there.
//
//   E668  LDA $030E          column
//   E66B  CLC
//   E66C  ADC $0302          half_width
//   E66F  AND #$07
//   E671  BNE $E678
//   E673  JSR $E88B          tiles to the right
//   E676  BCC $E6A2          blocked
//   E678  JSR $D976          stand-on test
//   E67B  LDA $030A          contact_bits
//   E67E  AND #$41
//   E680  CMP #$40
//   E682  CLC
//   E683  BEQ $E6A2          an object to the right: blocked
//   E685  LDA $51            PlayerScreenColumn
//   E687  CMP #$8F
//   E689  BCC $E690
//   E68B  JSR $E6D2          scroll right
//   E68E  BCC $E692
//   E690  INC $51
//   E692  INC $030E
//   E695  BNE $E6A0
//   E697  LDA $49            ScrollDirection
//   E699  AND #$02
//   E69B  BEQ $E6A0
//   E69D  JSR $E249          horizontal axis: the next name table
//   E6A0  SEC
//   E6A1  RTS
//   E6A2  LDA #$00
//   E6A4  STA $58            DoorTouch
//   E6A6  RTS
void func_E668(int entry) {
    switch (entry) {
        case 1: goto L_E682;
        case 2: goto L_E683;
        case 4: goto L_E67E;
        case 5: goto L_E685;
    }
L_E668:
    lda_abs(game::ObjectTable + 0xE);
    clc();
    adc_abs(game::ObjectTable + 0x2);
    and_imm(0x07);
    if (bne()) goto L_E678;
    if (jsr(0xE673, func_E88B)) return;
    if (bcc()) goto L_E6A2;
L_E678:
    if (jsr(0xE678, func_D976)) return;
    lda_abs(game::ObjectTable + 0xA);
L_E67E:
    and_imm(0x41);
    cmp_imm(0x40);
L_E682:
    clc();
L_E683:
    if (beq()) goto L_E6A2;
L_E685:
    lda_zp(game::PlayerScreenColumn);
    cmp_imm(0x8F);
    if (bcc()) goto L_E690;
    if (jsr(0xE68B, func_E6D2)) return;
    if (bcc()) goto L_E692;
L_E690:
    inc_zp(game::PlayerScreenColumn);
L_E692:
    inc_abs(game::ObjectTable + 0xE);
    if (bne()) goto L_E6A0;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E6A0;
    if (jsr(0xE69D, func_E249)) return;
L_E6A0:
    sec();
    return rts();
L_E6A2:
    lda_imm(0x00);
    sta_zp(game::DoorTouch);
    return rts();
}

void func_E668() { ROUTINE_ENTRY(func_E668, 0); }
void func_E682() { ROUTINE_ENTRY(func_E668, 1); }
void func_E683() { ROUTINE_ENTRY(func_E668, 2); }
void func_E67E() { ROUTINE_ENTRY(func_E668, 4); }
void func_E685() { ROUTINE_ENTRY(func_E668, 5); }

// PlayerScreenColumn + 1 and the right step's world step.
//   E690  INC $51            PlayerScreenColumn
//   E692  INC $030E          column
//   E695  BNE $E6A0
//   E697  LDA $49            ScrollDirection
//   E699  AND #$02
//   E69B  BEQ $E6A0
//   E69D  JSR $E249
//   E6A0  SEC
//   E6A1  RTS
void func_E690() {
    ROUTINE();
    inc_zp(game::PlayerScreenColumn);
    inc_abs(game::ObjectTable + 0xE);
    if (bne()) goto L_E6A0;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E6A0;
    if (jsr(0xE69D, func_E249)) return;
L_E6A0:
    sec();
    return rts();
}

// The axis test of the right step's column wrap on A.
//   E699  AND #$02
//   E69B  BEQ $E6A0
//   E69D  JSR $E249
//   E6A0  SEC
//   E6A1  RTS
void func_E699() {
    ROUTINE();
    and_imm(0x02);
    if (beq()) goto L_E6A0;
    if (jsr(0xE69D, func_E249)) return;
L_E6A0:
    sec();
    return rts();
}

// The right step's moved exit.
//   E6A0  SEC
//   E6A1  RTS
void func_E6A0() {
    ROUTINE();
    sec();
    return rts();
}

// The right step's blocked exit.
//   E6A2  LDA #$00
//   E6A4  STA $58            DoorTouch
//   E6A6  RTS
void func_E6A2() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::DoorTouch);
    return rts();
}

