// Bank 3's clinging enemy, which attaches to the player, drains energy
// while attached and is knocked off by hits, with its small helpers and the
// hooks that make every clinging enemy let go.
#include "game/area_enemies/routines.h"
#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/ops.h"

// The clinging enemy (X = its slot): a touch while free stops it and it is
// pulled onto the player in twelve steps, one per run, sitting on the side
// it came from; five hits counted while attached (shots of status 7 or $0A
// in frames with FrameCounter bit 1 clear) knock it off with the release
// speeds, as does any hit while it is not attached.
//
//   988A  INY
//   988B  BNE $9892
//   988D  LDA #$05
//   988F  STA $040B,X
//   9892  LDA $0081              SlotStatusCopy
//   9895  CMP #$06
//   9897  BNE $98A4
//   9899  LDA $6AF4,X            status
//   989C  CMP #$06
//   989E  BEQ $98A4
//   98A0  LDA #$04
//   98A2  STA $6AF4,X
//   98A4  LDA $0404,X            hit_bits
//   98A7  AND #$20
//   98A9  BEQ $990F
//   98B0  JSR $99B7              Y := slot number
//   98B3  LDA $77F8,Y            ClingState
//   98B6  BEQ $98EF
//   98B8  LDA $040E,X            hit_by
//   98BB  CMP #$07
//   98BD  BEQ $98C3
//   98BF  CMP #$0A
//   98C1  BNE $9932
//   98C3  LDA $2D                FrameCounter
//   98C5  AND #$02
//   98C7  BNE $9932
//   98C9  LDA $77F8,Y
//   98CC  CLC
//   98CD  ADC #$10
//   98CF  STA $77F8,Y
//   98D2  AND #$70
//   98D4  CMP #$50
//   98D6  BNE $9932
//   98D8  LDA $040F,X
//   98DB  ORA #$02
//   98DD  STA $040C,X            saved_status
//   98E0  LDA #$06
//   98E2  STA $6AF4,X
//   98E5  LDA #$20
//   98E7  STA $040F,X
//   98EA  LDA #$01
//   98EC  STA $040D,X            countdown
//   98EF  LDA #$00
//   98F1  STA $0404,X
//   98F4  STA $77F8,Y
//   98F7  STA $0406,X
//   98FA  STA $0407,X
//   98FD  LDA $6AFE,X            accel_row
//   9900  JSR $9A10
//   9903  STA $0402,X            speed_row
//   9906  LDA $6AFF,X            accel_column
//   9909  JSR $9A10
//   990C  STA $0403,X            speed_column
//   990F  JSR $99B7
//   9912  LDA $77F8,Y
//   9915  BNE $9932
//   9917  LDA $0404,X
//   991A  AND #$04
//   991C  BEQ $9964
//   991E  LDA $0403,X
//   9921  AND #$80
//   9923  ORA #$01
//   9925  TAY
//   9926  JSR $99C3
//   9929  JSR $99BD
//   992C  TYA
//   992D  STA $77F8,X
//   9930  TXA
//   9931  TAY
//   9932  TYA
//   9933  TAX
//   9934  LDA $77F8,X
//   9937  PHP
//   9938  AND #$0F
//   993A  CMP #$0C
//   993C  BEQ $9941
//   993E  INC $77F8,X
//   9941  TAY
//   9942  LDA $99D7,Y            row offset of the step
//   9945  STA $04                DeltaRow
//   9947  STY $05
//   9949  LDA #$0C
//   994B  SEC
//   994C  SBC $05
//   994E  LDX $4B
//   9950  PLP
//   9951  BMI $9956
//   9953  JSR $95C6
//   9956  STA $05                DeltaColumn
//   9958  JSR $99E4
//   995B  JSR $8027
//   995E  JSR $99F4
//   9961  JMP $9967
//   9964  JSR $99AE
void func_988A_b3() {
    ROUTINE();
    iny();
    if (bne()) goto L_9892;
    lda_imm(0x05);
    sta_absx(0x040B);
L_9892:
    lda_abs(0x0081);
    cmp_imm(0x06);
    if (bne()) goto L_98A4;
    lda_absx(0x6AF4);
    cmp_imm(0x06);
    if (beq()) goto L_98A4;
    lda_imm(0x04);
    sta_absx(0x6AF4);
L_98A4:
    lda_absx(0x0404);
    and_imm(0x20);
    if (beq()) goto L_990F;
    if (jsr(0x98B0, func_99B7_b3)) return;
    lda_absy(0x77F8);
    if (beq()) goto L_98EF;
    lda_absx(0x040E);
    cmp_imm(0x07);
    if (beq()) goto L_98C3;
    cmp_imm(0x0A);
    if (bne()) goto L_9932;
L_98C3:
    lda_zp(0x2D);
    and_imm(0x02);
    if (bne()) goto L_9932;
    lda_absy(0x77F8);
    clc();
    adc_imm(0x10);
    sta_absy(0x77F8);
    and_imm(0x70);
    cmp_imm(0x50);
    if (bne()) goto L_9932;
    lda_absx(0x040F);
    ora_imm(0x02);
    sta_absx(0x040C);
    lda_imm(0x06);
    sta_absx(0x6AF4);
    lda_imm(0x20);
    sta_absx(0x040F);
    lda_imm(0x01);
    sta_absx(0x040D);
L_98EF:
    lda_imm(0x00);
    sta_absx(0x0404);
    sta_absy(0x77F8);
    sta_absx(0x0406);
    sta_absx(0x0407);
    lda_absx(0x6AFE);
    if (jsr(0x9900, func_9A10_b3)) return;
    sta_absx(0x0402);
    lda_absx(0x6AFF);
    if (jsr(0x9909, func_9A10_b3)) return;
    sta_absx(0x0403);
L_990F:
    if (jsr(0x990F, func_99B7_b3)) return;
    lda_absy(0x77F8);
    if (bne()) goto L_9932;
    lda_absx(0x0404);
    and_imm(0x04);
    if (beq()) goto L_9964;
    lda_absx(0x0403);
    and_imm(0x80);
    ora_imm(0x01);
    tay();
    if (jsr(0x9926, func_99C3_b3)) return;
    if (jsr(0x9929, func_99BD_b3)) return;
    tya();
    sta_absx(0x77F8);
    txa();
    tay();
L_9932:
    tya();
    tax();
    lda_absx(0x77F8);
    php();
    and_imm(0x0F);
    cmp_imm(0x0C);
    if (beq()) goto L_9941;
    inc_absx(0x77F8);
L_9941:
    tay();
    lda_absy(0x99D7);
    sta_zp(0x04);
    sty_zp(0x05);
    lda_imm(0x0C);
    sec();
    sbc_zp(0x05);
    ldx_zp(0x4B);
    plp();
    if (bmi()) goto L_9956;
    if (jsr(0x9953, func_95C6_b3)) return;
L_9956:
    sta_zp(0x05);
    if (jsr(0x9958, func_99E4_b3)) return;
    if (jsr(0x995B, func_8027_b3)) return;
    if (jsr(0x995E, func_99F4_b3)) return;
    return jmp_to(func_9967_b3);
L_9964:
    if (jsr(0x9964, func_99AE_b3)) return;
    return transfer(func_9967_b3);
}

// Common end: a slot in status 3 lets go; while the six ClingState bytes
// together have bits 2 and 3 and the player has energy, 4 is drained;
// ClingDamageFlag tells whether it was; then the kind routine's tail.
//
//   9967  LDA $6AF4,X
//   996A  CMP #$03
//   996C  BNE $9971
//   996E  JSR $99AE
//   9971  LDY #$00
//   9973  LDA $77F8
//   9976  ORA $77F9
//   9979  ORA $77FA
//   997C  ORA $77FB
//   997F  ORA $77FC
//   9982  ORA $77FD
//   9985  AND #$0C
//   9987  CMP #$0C
//   9989  BNE $999E
//   998B  LDA $0106              PlayerEnergy
//   998E  ORA $0107
//   9991  BEQ $999E
//   9993  STY $6F                PendingDamage high
//   9995  LDA #$04
//   9997  STA $6E
//   9999  JSR $8042
//   999C  LDY #$01
//   999E  STY $92                ClingDamageFlag
//   99A0  LDA $6B                SpriteAttributes
//   99A2  BMI $99AB
//   99A4  LDA $6B02,X
//   99A7  ORA #$A2
//   99A9  STA $6B
//   99AB  JMP $97E2
void func_9967_b3() {
    ROUTINE();
    lda_absx(0x6AF4);
    cmp_imm(0x03);
    if (bne()) goto L_9971;
    if (jsr(0x996E, func_99AE_b3)) return;
L_9971:
    ldy_imm(0x00);
    lda_abs(0x77F8);
    ora_abs(0x77F9);
    ora_abs(0x77FA);
    ora_abs(0x77FB);
    ora_abs(0x77FC);
    ora_abs(0x77FD);
    and_imm(0x0C);
    cmp_imm(0x0C);
    if (bne()) goto L_999E;
    lda_abs(0x0106);
    ora_abs(0x0107);
    if (beq()) goto L_999E;
    sty_zp(0x6F);
    lda_imm(0x04);
    sta_zp(0x6E);
    if (jsr(0x9999, func_8042_b3)) return;
    ldy_imm(0x01);
L_999E:
    sty_zp(0x92);
    lda_zp(0x6B);
    if (bmi()) goto L_99AB;
    lda_absx(0x6B02);
    ora_imm(0xA2);
    sta_zp(0x6B);
L_99AB:
    return jmp_to(func_97E2_b3);
}

namespace {

// ClingState of slot X (entry 0) or of slot number Y (entry 1) := 0.
//
//   99AE  JSR $99B7
//   99B1  LDA #$00
//   99B3  STA $77F8,Y
//   99B6  RTS
void func_99AE(int entry) {
    switch (entry) {
        case 1: goto L_99B1;
    }
    if (jsr(0x99AE, func_99B7_b3)) return;
L_99B1:
    lda_imm(0x00);
    sta_absy(0x77F8);
    return rts();
}

}  // namespace

void func_99AE_b3() { ROUTINE_ENTRY(func_99AE, 0); }
void func_99B1_b3() { ROUTINE_ENTRY(func_99AE, 1); }

// Y := slot number of X.
//
//   99B7  TXA
//   99B8  JSR $9B1B
//   99BB  TAY
//   99BC  RTS
void func_99B7_b3() {
    ROUTINE();
    txa();
    if (jsr(0x99B8, func_9B1B_b3)) return;
    tay();
    return rts();
}

// X := slot number of X.
//
//   99BD  TXA
//   99BE  JSR $9B1B
//   99C1  TAX
//   99C2  RTS
void func_99BD_b3() {
    ROUTINE();
    txa();
    if (jsr(0x99BE, func_9B1B_b3)) return;
    tax();
    return rts();
}

namespace {

// Stops slot X: speeds and fractions 0 (entry 0), then both accelerations
// := A (entry 1).
//
//   99C3  LDA #$00
//   99C5  STA $0402,X
//   99C8  STA $0403,X
//   99CB  STA $0407,X
//   99CE  STA $0406,X
//   99D1  STA $6AFF,X
//   99D4  STA $6AFE,X
//   99D7  RTS
void func_99C3(int entry) {
    switch (entry) {
        case 1: goto L_99D1;
    }
    lda_imm(0x00);
    sta_absx(0x0402);
    sta_absx(0x0403);
    sta_absx(0x0407);
    sta_absx(0x0406);
L_99D1:
    sta_absx(0x6AFF);
    sta_absx(0x6AFE);
    return rts();
}

}  // namespace

void func_99C3_b3() { ROUTINE_ENTRY(func_99C3, 0); }
void func_99D1_b3() { ROUTINE_ENTRY(func_99C3, 1); }

// The point := the player's position.
//
//   99E4  LDA $030E
//   99E7  STA $09                PointColumn
//   99E9  LDA $030D
//   99EC  STA $08                PointRow
//   99EE  LDA $030C
//   99F1  STA $0B                PointNameTable
//   99F3  RTS
void func_99E4_b3() {
    ROUTINE();
    lda_abs(0x030E);
    sta_zp(0x09);
    lda_abs(0x030D);
    sta_zp(0x08);
    lda_abs(0x030C);
    sta_zp(0x0B);
    return rts();
}

// Slot X := the point.
//
//   99F4  LDA $09
//   99F6  STA $0401,X
//   99F9  LDA $08
//   99FB  STA $0400,X
//   99FE  LDA $0B
//   9A00  AND #$01
//   9A02  STA $6AFB,X
//   9A05  RTS
void func_99F4_b3() {
    ROUTINE();
    lda_zp(0x09);
    sta_absx(0x0401);
    lda_zp(0x08);
    sta_absx(0x0400);
    lda_zp(0x0B);
    and_imm(0x01);
    sta_absx(0x6AFB);
    return rts();
}

namespace {

// A := SpeedPairs[pattern * 2 + bit 0 of A] (entry 0), or + the carry
// (entry 1).
//
//   9A06  LSR A
//   9A07  LDA $0408,X            pattern
//   9A0A  ROL A
//   9A0B  TAY
//   9A0C  LDA $77F2,Y            SpeedPairs
//   9A0F  RTS
void func_9A06(int entry) {
    switch (entry) {
        case 1: goto L_9A07;
    }
    lsr_a();
L_9A07:
    lda_absx(0x0408);
    rol_a();
    tay();
    lda_absy(0x77F2);
    return rts();
}

}  // namespace

void func_9A06_b3() { ROUTINE_ENTRY(func_9A06, 0); }
void func_9A07_b3() { ROUTINE_ENTRY(func_9A06, 1); }

// A := ReleaseSpeeds[bit 7 of A]; Y = that bit.
//
//   9A10  ASL A
//   9A11  ROL A
//   9A12  AND #$01
//   9A14  TAY
//   9A15  LDA $77F0,Y            ReleaseSpeeds
//   9A18  RTS
void func_9A10_b3() {
    ROUTINE();
    asl_a();
    rol_a();
    and_imm(0x01);
    tay();
    lda_absy(0x77F0);
    return rts();
}

// Slot X's speeds from the 4.4 fixed-point bytes $00 (rows) and $01
// (columns).
//
//   9AF9  LDA $00
//   9AFB  JSR $9B1B
//   9AFE  STA $0402,X            speed_row
//   9B01  LDA $00
//   9B03  JSR $9B20
//   9B06  STA $0406,X            frac_row
//   9B09  LDA $01
//   9B0B  JSR $9B1B
//   9B0E  STA $0403,X            speed_column
//   9B11  LDA $01
//   9B13  JSR $9B20
//   9B16  STA $0407,X            frac_column
//   9B19  RTS
void func_9AF9_b3() {
    ROUTINE();
    lda_zp(0x00);
    if (jsr(0x9AFB, func_9B1B_b3)) return;
    sta_absx(0x0402);
    lda_zp(0x00);
    if (jsr(0x9B03, func_9B20_b3)) return;
    sta_absx(0x0406);
    lda_zp(0x01);
    if (jsr(0x9B0B, func_9B1B_b3)) return;
    sta_absx(0x0403);
    lda_zp(0x01);
    if (jsr(0x9B13, func_9B20_b3)) return;
    sta_absx(0x0407);
    return rts();
}

// Hook $95A8 (slot X stunned by a hit): it lets go.
//
//   A320  TXA
//   A321  JSR $9B1B
//   A324  TAY
//   A325  JSR $99B1
//   A328  STA $92                ClingDamageFlag
//   A32A  RTS
void func_A320_b3() {
    ROUTINE();
    txa();
    if (jsr(0xA321, func_9B1B_b3)) return;
    tay();
    if (jsr(0xA325, func_99B1_b3)) return;
    sta_zp(0x92);
    return rts();
}

// Hook $95AB (area start, end of a door passage): every slot lets go.
//
//   A315  LDY #$05
//   A317  JSR $99B1
//   A31A  DEY
//   A31B  BPL $A317
//   A31D  STA $92
//   A31F  RTS
void func_A315_b3() {
    ROUTINE();
    ldy_imm(0x05);
L_A317:
    if (jsr(0xA317, func_99B1_b3)) return;
    dey();
    if (bpl_back()) goto L_A317;
    sta_zp(0x92);
    return rts();
}

