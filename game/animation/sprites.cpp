// Digit and sprite routines: a digit's sprite tile, one sprite of the
// status row, the step to the next sprite entry, a byte split into three
// decimal digits with the division behind it, and the index of the lowest
// set bit of a pad mask.
#include <cstdio>

#include "game/animation/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t RowColumn = game::ScratchBytes + 0;  // column of the next status-row sprite
constexpr uint16_t DigitUnits = game::ScratchBytes + 0;
constexpr uint16_t DigitTens = game::ScratchBytes + 1;
constexpr uint16_t DigitHundreds = game::ScratchBytes + 2;
constexpr uint16_t Divisor = game::ScratchBytes + 0xA;
constexpr uint16_t SavedX = game::ScratchBytes + 0xE;

// A divisor of 0 would never end the subtraction loop; no caller passes it.
void report_divisor_zero() {
    static bool reported;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "[Animation] division by 0 refused: quotient 0, dividend kept\n");
}
}  // namespace

// Digit tile: the tile byte of the sprite entry at X becomes A OR $A0 (the
// digit tiles $A0-$A9); X moves to the next entry.
//
//   E173  ORA #$A0
//   E175  STA $0201,X      the entry's tile
//   E178  JMP $E193
void func_E173() {
    ROUTINE();
    ora_imm(0xA0);
    sta_absx(game::OamBuffer + 0x01);
    return jmp_to(func_E193);
}

// One sprite of the status row at entry X: row $17, tile Y, attribute $01,
// column $00; the next one lies 10 columns further left. Entry 2 ($E193,
// its own name) is the step to the next sprite entry alone: X += 4, Z set
// when X wrapped to 0; entry 1 ($E194) is its last three increments.
//
//   E17B  LDA #$17
//   E17D  STA $0200,X      row
//   E180  TYA
//   E181  STA $0201,X      tile
//   E184  LDA #$01
//   E186  STA $0202,X      attribute
//   E189  LDA $00
//   E18B  STA $0203,X      column
//   E18E  SEC
//   E18F  SBC #$0A
//   E191  STA $00          next column
//   E193  INX
//   E194  INX
//   E195  INX
//   E196  INX
//   E197  RTS
void func_E17B(int entry) {
    switch (entry) {
        case 1: goto L_E194;
        case 2: goto L_E193;
    }
L_E17B:
    lda_imm(0x17);
    sta_absx(game::OamBuffer + 0x00);
    tya();
    sta_absx(game::OamBuffer + 0x01);
    lda_imm(0x01);
    sta_absx(game::OamBuffer + 0x02);
    lda_zp(RowColumn);
    sta_absx(game::OamBuffer + 0x03);
    sec();
    sbc_imm(0x0A);
    sta_zp(RowColumn);
L_E193:
    inx();
L_E194:
    inx();
    inx();
    inx();
    return rts();
}

void func_E17B() { ROUTINE_ENTRY(func_E17B, 0); }
void func_E194() { ROUTINE_ENTRY(func_E17B, 1); }
void func_E193() { ROUTINE_ENTRY(func_E17B, 2); }

// A (0-255) as three decimal digits: $02 hundreds, $01 tens, $00 units;
// returns Y = tens, A = units.
//
//   E198  LDY #$64
//   E19A  STY $0A          divisor 100
//   E19C  JSR $E1AD
//   E19F  STY $02          hundreds
//   E1A1  LDY #$0A
//   E1A3  STY $0A          divisor 10
//   E1A5  JSR $E1AD
//   E1A8  STY $01          tens
//   E1AA  STA $00          units
//   E1AC  RTS
void func_E198() {
    ROUTINE();
    ldy_imm(0x64);
    sty_zp(Divisor);
    if (jsr(0xE19C, func_E1AD)) return;
    sty_zp(DigitHundreds);
    ldy_imm(0x0A);
    sty_zp(Divisor);
    if (jsr(0xE1A5, func_E1AD)) return;
    sty_zp(DigitTens);
    sta_zp(DigitUnits);
    return rts();
}

// Division by repeated subtraction: Y = A / ($0A), A = A mod ($0A), C set.
// A divisor of 0 returns at once with Y = 0, A unchanged and C set.
//
//   E1AD  LDY #$00
//   E1AF  SEC
//   E1B0  INY
//   E1B1  SBC $0A
//   E1B3  BCS $E1B0
//   E1B5  DEY
//   E1B6  ADC $0A          C clear: adds the divisor back
//   E1B8  RTS
void func_E1AD() {
    ROUTINE();
    ldy_imm(0x00);
    sec();
    if (bus_read(Divisor) == 0) [[unlikely]] {
        report_divisor_zero();
        return rts();
    }
L_E1B0:
    iny();
    sbc_zp(Divisor);
    if (bcs_back()) goto L_E1B0;
    dey();
    adc_zp(Divisor);
    return rts();
}

// Index of the lowest set bit of A (0-7), 8 for A = 0; X kept, $0E = X.
//
//   E1E1  STX $0E
//   E1E3  LDX #$00
//   E1E5  LSR A
//   E1E6  BCS $E1ED        found
//   E1E8  INX
//   E1E9  CPX #$08
//   E1EB  BNE $E1E5
//   E1ED  TXA
//   E1EE  LDX $0E
//   E1F0  RTS
void func_E1E1() {
    ROUTINE();
    stx_zp(SavedX);
    ldx_imm(0x00);
L_E1E5:
    lsr_a();
    if (bcs()) goto L_E1ED;
    inx();
    cpx_imm(0x08);
    if (bne_back()) goto L_E1E5;
L_E1ED:
    txa();
    ldx_zp(SavedX);
    return rts();
}
