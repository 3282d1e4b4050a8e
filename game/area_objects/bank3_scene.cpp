// Bank 3's scene: a large figure on one screen that hurts on contact and
// counts shot hits through its states (handlers reached by the state
// table), and the countdown that ends it, with its digits.
#include "game/area_enemies/routines.h"
#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/ops.h"

// Scene start (hook $95B4): state 1 on the name table of the room being
// built; the door bit of the other name table is set; both timers $20.
//
//   9D21  LDA #$01
//   9D23  STA $98                SceneState
//   9D25  JSR $9D88
//   9D28  STA $9D                SceneNameTable
//   9D2A  EOR #$01
//   9D2C  TAX
//   9D2D  LDA $6C,X              DoorBits
//   9D2F  ORA $9D3C
//   9D32  STA $6C,X
//   9D34  LDA #$20
//   9D36  STA $9A                SceneTimerA
//   9D38  STA $9B                SceneTimerB
//   9D3A  RTS
void func_9D21_b3() {
    ROUTINE();
    lda_imm(0x01);
    sta_zp(0x98);
    if (jsr(0x9D25, func_9D88_b3)) return;
    sta_zp(0x9D);
    eor_imm(0x01);
    tax();
    lda_zpx(0x6C);
    ora_abs(0x9D3C);
    sta_zpx(0x6C);
    lda_imm(0x20);
    sta_zp(0x9A);
    sta_zp(0x9B);
    return rts();
}

// Shot contact (hook $95C0, A = the tile met): a shot of status $0B on a
// tile $5E-$71 while ShotTestFlag is set marks the scene hit. A and Y =
// the tile on return.
//
//   A142  TAY
//   A143  LDA $71                ShotTestFlag
//   A145  BEQ $A15C
//   A147  LDX $4B                ObjectSlot
//   A149  LDA $0300,X            shot status
//   A14C  CMP #$0B
//   A14E  BNE $A15C
//   A150  CPY #$5E
//   A152  BCC $A15C
//   A154  CPY #$72
//   A156  BCS $A15C
//   A158  LDA #$01
//   A15A  STA $9E                SceneHitFlag
//   A15C  TYA
void func_A142_b3() {
    ROUTINE();
    tay();
    lda_zp(0x71);
    if (beq()) goto L_A15C;
    ldx_zp(0x4B);
    lda_absx(0x0300);
    cmp_imm(0x0B);
    if (bne()) goto L_A15C;
    cpy_imm(0x5E);
    if (bcc()) goto L_A15C;
    cpy_imm(0x72);
    if (bcs()) goto L_A15C;
    lda_imm(0x01);
    sta_zp(0x9E);
L_A15C:
    tya();
    return transfer(func_A15D_b3);
}

// Scene step: the handler of SceneState from the state table behind the
// jump-table call. The jump-table routine drops our return address, so the
// JSR's check ends this routine and the frame handler goes on.
//
//   9DD4  LDA $98                SceneState
//   9DD6  BEQ $9DF1
//   9DD8  JSR $8024
void func_9DD4_b3() {
    ROUTINE();
    lda_zp(0x98);
    if (beq()) return transfer(func_9DF1_b3);
    if (jsr(0x9DD8, func_8024_b3)) return;
}

// Touch damage: the player on the scene's name table in rows $61-$9F and
// columns $48-$76 takes $0200.
//
//   9DF2  LDA $030C              player name_table
//   9DF5  EOR $9D                SceneNameTable
//   9DF7  BNE $9E22
//   9DF9  LDA $030E              player column
//   9DFC  SEC
//   9DFD  SBC #$48
//   9DFF  CMP #$2F
//   9E01  BCS $9E22
//   9E03  LDA $030D              player row
//   9E06  SEC
//   9E07  SBC #$80
//   9E09  BPL $9E0E
//   9E0B  JSR $95C6
//   9E0E  CMP #$20
//   9E10  BCS $9E22
//   9E12  LDA #$00
//   9E14  STA $6E                PendingDamage low
//   9E16  LDA #$02
//   9E18  STA $6F                PendingDamage high
//   9E1A  LDA #$38
//   9E1C  STA $030A              player contact_bits
//   9E1F  JMP $8042
//   9E22  RTS
void func_9DF2_b3() {
    ROUTINE();
    lda_abs(0x030C);
    eor_zp(0x9D);
    if (bne()) goto L_9E22;
    lda_abs(0x030E);
    sec();
    sbc_imm(0x48);
    cmp_imm(0x2F);
    if (bcs()) goto L_9E22;
    lda_abs(0x030D);
    sec();
    sbc_imm(0x80);
    if (bpl()) goto L_9E0E;
    if (jsr(0x9E0B, func_95C6_b3)) return;
L_9E0E:
    cmp_imm(0x20);
    if (bcs()) goto L_9E22;
    lda_imm(0x00);
    sta_zp(0x6E);
    lda_imm(0x02);
    sta_zp(0x6F);
    lda_imm(0x38);
    sta_abs(0x030A);
    return jmp_to(func_8042_b3);
L_9E22:
    return rts();
}

// Pause after a hit: state 1 when SceneDelay runs out; Y := bit 1 of it.
//
//   9E43  DEC $9F                SceneDelay
//   9E45  BNE $9E4B
//   9E47  LDA #$01
//   9E49  STA $98
//   9E4B  LDA $9F
//   9E4D  AND #$02
//   9E4F  LSR A
//   9E50  TAY
//   9E51  RTS
void func_9E43_b3() {
    ROUTINE();
    dec_zp(0x9F);
    if (bne()) goto L_9E4B;
    lda_imm(0x01);
    sta_zp(0x98);
L_9E4B:
    lda_zp(0x9F);
    and_imm(0x02);
    lsr_a();
    tay();
    return rts();
}

// The scene's door: an ObjectTable record from the door-slot table by the
// parity of MapColumn + MapRow, and its block (kind $10) written at
// RoomRam + $140 of the scene's name table.
//
//   9F69  LDA $50                MapColumn
//   9F6B  CLC
//   9F6C  ADC $4F                MapRow
//   9F6E  SEC
//   9F6F  ROL A
//   9F70  AND #$03
//   9F72  TAY
//   9F73  LDX $9F65,Y
//   9F76  LDA #$01
//   9F78  STA $030F,X            param
//   9F7B  STA $0307,X            variant
//   9F7E  LDA #$03
//   9F80  STA $0300,X            status
//   9F83  LDA $9D
//   9F85  STA $030C,X            name_table
//   9F88  LDA #$10
//   9F8A  STA $030E,X            column
//   9F8D  LDA #$68
//   9F8F  STA $030D,X            row
//   9F92  LDA #$55
//   9F94  STA $0305,X            anim_start
//   9F97  STA $0306,X            anim_index
//   9F9A  LDA #$00
//   9F9C  STA $0304,X            frame_delay
//   9F9F  LDA #$F7
//   9FA1  STA $0303,X            frame
//   9FA4  LDA #$10
//   9FA6  STA $0503              AuxRecord 0 block kind
//   9FA9  LDA #$40
//   9FAB  STA $0508
//   9FAE  LDA $9D
//   9FB0  ASL A
//   9FB1  ASL A
//   9FB2  ORA #$61
//   9FB4  STA $0509
//   9FB7  LDA #$00
//   9FB9  STA $4B                ObjectSlot
//   9FBB  JMP $803F
void func_9F69_b3() {
    ROUTINE();
    lda_zp(0x50);
    clc();
    adc_zp(0x4F);
    sec();
    rol_a();
    and_imm(0x03);
    tay();
    ldx_absy(0x9F65);
    lda_imm(0x01);
    sta_absx(0x030F);
    sta_absx(0x0307);
    lda_imm(0x03);
    sta_absx(0x0300);
    lda_zp(0x9D);
    sta_absx(0x030C);
    lda_imm(0x10);
    sta_absx(0x030E);
    lda_imm(0x68);
    sta_absx(0x030D);
    lda_imm(0x55);
    sta_absx(0x0305);
    sta_absx(0x0306);
    lda_imm(0x00);
    sta_absx(0x0304);
    lda_imm(0xF7);
    sta_absx(0x0303);
    lda_imm(0x10);
    sta_abs(0x0503);
    lda_imm(0x40);
    sta_abs(0x0508);
    lda_zp(0x9D);
    asl_a();
    asl_a();
    ora_imm(0x61);
    sta_abs(0x0509);
    lda_imm(0x00);
    sta_zp(0x4B);
    return jmp_to(func_803F_b3);
}

namespace {

// Hit reaction: each run with SceneHitFlag set counts a hit; below 32
// state 2 with a pause of $10, from the 32nd on state 3 with $80 and the
// status bytes of the thirteen AuxObjectTable records cleared. Entry 1
// takes Y and the carry.
//
//   9FED  LDA $9E                SceneHitFlag
//   9FEF  BEQ $A01A
//   9FF1  LDA $0684
//   9FF4  ORA #$02
//   9FF6  STA $0684              sound request
//   9FF9  INC $99                SceneHits
//   9FFB  LDA $99
//   9FFD  CMP #$20
//   9FFF  LDY #$02
//   A001  LDA #$10
//   A003  BCC $A016
//   A005  LDX #$00
//   A007  LDA #$00
//   A009  STA $0500,X
//   A00C  JSR $9EF9
//   A00F  CPX #$D0
//   A011  BNE $A007
//   A013  INY
//   A014  LDA #$80
//   A016  STY $98                SceneState
//   A018  STA $9F                SceneDelay
//   A01A  RTS
void func_9FED(int entry) {
    switch (entry) {
        case 1: goto L_A001;
    }
    lda_zp(0x9E);
    if (beq()) goto L_A01A;
    lda_abs(0x0684);
    ora_imm(0x02);
    sta_abs(0x0684);
    inc_zp(0x99);
    lda_zp(0x99);
    cmp_imm(0x20);
    ldy_imm(0x02);
L_A001:
    lda_imm(0x10);
    if (bcc()) goto L_A016;
    ldx_imm(0x00);
L_A007:
    lda_imm(0x00);
    sta_absx(0x0500);
    if (jsr(0xA00C, func_9EF9_b3)) return;
    cpx_imm(0xD0);
    if (bne_back()) goto L_A007;
    iny();
    lda_imm(0x80);
L_A016:
    sty_zp(0x98);
    sta_zp(0x9F);
L_A01A:
    return rts();
}

}  // namespace

void func_9FED_b3() { ROUTINE_ENTRY(func_9FED, 0); }
void func_A001_b3() { ROUTINE_ENTRY(func_9FED, 1); }

namespace {

// Timer A: when it runs out a random main frame and the reload
// ($20 - SceneHits) >> 1; entry 1 takes A and the carry.
//
//   A01B  DEC $9A                SceneTimerA
//   A01D  BNE $A02D
//   A01F  LDA $2E                RandomSeed
//   A021  AND #$03
//   A023  STA $9C                SceneFrame
//   A025  LDA #$20
//   A027  SEC
//   A028  SBC $99                SceneHits
//   A02A  LSR A
//   A02B  STA $9A
//   A02D  RTS
void func_A01B(int entry) {
    switch (entry) {
        case 1: goto L_A028;
    }
    dec_zp(0x9A);
    if (bne()) goto L_A02D;
    lda_zp(0x2E);
    and_imm(0x03);
    sta_zp(0x9C);
    lda_imm(0x20);
    sec();
L_A028:
    sbc_zp(0x99);
    lsr_a();
    sta_zp(0x9A);
L_A02D:
    return rts();
}

}  // namespace

void func_A01B_b3() { ROUTINE_ENTRY(func_A01B, 0); }
void func_A028_b3() { ROUTINE_ENTRY(func_A01B, 1); }

// Timer B: when bits 0-6 run out, bit 7 flips and they take
// $20 - SceneHits.
//
//   A02E  DEC $9B                SceneTimerB
//   A030  LDA $9B
//   A032  ASL A
//   A033  BNE $A040
//   A035  LDA #$20
//   A037  SEC
//   A038  SBC $99
//   A03A  ORA #$80
//   A03C  EOR $9B
//   A03E  STA $9B
//   A040  RTS
void func_A02E_b3() {
    ROUTINE();
    dec_zp(0x9B);
    lda_zp(0x9B);
    asl_a();
    if (bne()) goto L_A040;
    lda_imm(0x20);
    sec();
    sbc_zp(0x99);
    ora_imm(0x80);
    eor_zp(0x9B);
    sta_zp(0x9B);
L_A040:
    return rts();
}

// Draws the figure: its main frame, and the second frame while bit 7 of
// SceneTimerB is clear.
//
//   A041  LDA #$E0
//   A043  STA $4B                ObjectSlot
//   A045  LDA $9D
//   A047  STA $6BDB              drawing slot name_table
//   A04A  LDA #$70
//   A04C  STA $04E0              row
//   A04F  LDA #$48
//   A051  STA $04E1              column
//   A054  LDY $9C                SceneFrame
//   A056  LDA $A06D,Y
//   A059  STA $6BD7              frame
//   A05C  JSR $803C
//   A05F  LDA $9B
//   A061  BMI $A06C
//   A063  LDA $A071
//   A066  STA $6BD7
//   A069  JSR $803C
//   A06C  RTS
void func_A041_b3() {
    ROUTINE();
    lda_imm(0xE0);
    sta_zp(0x4B);
    lda_zp(0x9D);
    sta_abs(0x6BDB);
    lda_imm(0x70);
    sta_abs(0x04E0);
    lda_imm(0x48);
    sta_abs(0x04E1);
    ldy_zp(0x9C);
    lda_absy(0xA06D);
    sta_abs(0x6BD7);
    if (jsr(0xA05C, func_803C_b3)) return;
    lda_zp(0x9B);
    if (bmi()) goto L_A06C;
    lda_abs(0xA071);
    sta_abs(0x6BD7);
    if (jsr(0xA069, func_803C_b3)) return;
L_A06C:
    return rts();
}

// Writes block 0 at the next offset of the block list through AuxRecord 0;
// the end mark $FF steps SceneTimerA back.
//
//   A072  LDY $99                SceneHits
//   A074  BEQ $A086
//   A076  LDA $A0C0,Y
//   A079  CLC
//   A07A  ADC $9A                SceneTimerA
//   A07C  TAY
//   A07D  LDA $A0A3,Y
//   A080  CMP #$FF
//   A082  BNE $A087
//   A084  DEC $9A
//   A086  RTS
//   A087  ADC #$44
//   A089  STA $0508
//   A08C  PHP
//   A08D  LDA $9D
//   A08F  ASL A
//   A090  ASL A
//   A091  ORA #$61
//   A093  PLP
//   A094  ADC #$00
//   A096  STA $0509
//   A099  LDA #$00
//   A09B  STA $0503
//   A09E  STA $4B
//   A0A0  JMP $803F
void func_A072_b3() {
    ROUTINE();
    ldy_zp(0x99);
    if (beq()) goto L_A086;
    lda_absy(0xA0C0);
    clc();
    adc_zp(0x9A);
    tay();
    lda_absy(0xA0A3);
    cmp_imm(0xFF);
    if (bne()) goto L_A087;
    dec_zp(0x9A);
L_A086:
    return rts();
L_A087:
    adc_imm(0x44);
    sta_abs(0x0508);
    php();
    lda_zp(0x9D);
    asl_a();
    asl_a();
    ora_imm(0x61);
    plp();
    adc_imm(0x00);
    sta_abs(0x0509);
    lda_imm(0x00);
    sta_abs(0x0503);
    sta_zp(0x4B);
    return jmp_to(func_803F_b3);
}

// Countdown step: one packed-BCD step a frame while it runs; a tick sound
// every 32 frames; at zero it stops and ends the scene (state 7).
//
//   A1E7  LDY $010B              Countdown high
//   A1EA  INY
//   A1EB  BEQ $A237
//   A1ED  LDA $010A
//   A1F0  STA $03
//   A1F2  LDA #$01
//   A1F4  SEC
//   A1F5  JSR $8045
//   A1F8  STA $010A
//   A1FB  LDA $010B
//   A1FE  STA $03
//   A200  LDA #$00
//   A202  JSR $8045
//   A205  STA $010B
//   A208  LDA $2D                FrameCounter
//   A20A  AND #$1F
//   A20C  BNE $A216
//   A20E  LDA $0681
//   A211  ORA #$08
//   A213  STA $0681
//   A216  LDA $010A
//   A219  ORA $010B
//   A21C  BNE $A237
//   A21E  DEC $010B              $FF: no countdown
//   A221  STA $99                SceneHits
//   A223  LDA #$07
//   A225  STA $98                SceneState
//   A227  LDA $0680
//   A22A  ORA #$01
//   A22C  STA $0680
//   A22F  LDA #$0C
//   A231  STA $2C                SlowTimer
//   A233  LDA #$0B
//   A235  STA $1C                PpuStringRequest
//   A237  RTS
void func_A1E7_b3() {
    ROUTINE();
    ldy_abs(0x010B);
    iny();
    if (beq()) goto L_A237;
    lda_abs(0x010A);
    sta_zp(0x03);
    lda_imm(0x01);
    sec();
    if (jsr(0xA1F5, func_8045_b3)) return;
    sta_abs(0x010A);
    lda_abs(0x010B);
    sta_zp(0x03);
    lda_imm(0x00);
    if (jsr(0xA202, func_8045_b3)) return;
    sta_abs(0x010B);
    lda_zp(0x2D);
    and_imm(0x1F);
    if (bne()) goto L_A216;
    lda_abs(0x0681);
    ora_imm(0x08);
    sta_abs(0x0681);
L_A216:
    lda_abs(0x010A);
    ora_abs(0x010B);
    if (bne()) goto L_A237;
    dec_abs(0x010B);
    sta_zp(0x99);
    lda_imm(0x07);
    sta_zp(0x98);
    lda_abs(0x0680);
    ora_imm(0x01);
    sta_abs(0x0680);
    lda_imm(0x0C);
    sta_zp(0x2C);
    lda_imm(0x0B);
    sta_zp(0x1C);
L_A237:
    return rts();
}

namespace {

// Countdown digits: frame $1A at row $84, column $64 of its name table; the
// first three sprites drawn get the top three digits. Entry 1 is the RTS.
//
//   A238  LDA $010D              CountdownShown
//   A23B  BEQ $A28A
//   A23D  LDA $010C
//   A240  STA $6BDB
//   A243  LDA #$84
//   A245  STA $04E0
//   A248  LDA #$64
//   A24A  STA $04E1
//   A24D  LDA #$1A
//   A24F  STA $6BD7
//   A252  LDA #$E0
//   A254  STA $4B
//   A256  LDA $5B                OamIndex
//   A258  PHA
//   A259  JSR $803C
//   A25C  PLA
//   A25D  CMP $5B
//   A25F  BEQ $A28A
//   A261  TAX
//   A262  LDA $010B
//   A265  LSR A
//   A266  LSR A
//   A267  LSR A
//   A268  SEC
//   A269  ROR A
//   A26A  AND #$0F
//   A26C  ORA #$A0
//   A26E  STA $0201,X
//   A271  LDA $010B
//   A274  AND #$0F
//   A276  ORA #$A0
//   A278  STA $0205,X
//   A27B  LDA $010A
//   A27E  LSR A
//   A27F  LSR A
//   A280  LSR A
//   A281  SEC
//   A282  ROR A
//   A283  AND #$0F
//   A285  ORA #$A0
//   A287  STA $0209,X
//   A28A  RTS
void func_A238(int entry) {
    switch (entry) {
        case 1: goto L_A28A;
    }
    lda_abs(0x010D);
    if (beq()) goto L_A28A;
    lda_abs(0x010C);
    sta_abs(0x6BDB);
    lda_imm(0x84);
    sta_abs(0x04E0);
    lda_imm(0x64);
    sta_abs(0x04E1);
    lda_imm(0x1A);
    sta_abs(0x6BD7);
    lda_imm(0xE0);
    sta_zp(0x4B);
    lda_zp(0x5B);
    pha();
    if (jsr(0xA259, func_803C_b3)) return;
    pla();
    cmp_zp(0x5B);
    if (beq()) goto L_A28A;
    tax();
    lda_abs(0x010B);
    lsr_a();
    lsr_a();
    lsr_a();
    sec();
    ror_a();
    and_imm(0x0F);
    ora_imm(0xA0);
    sta_absx(0x0201);
    lda_abs(0x010B);
    and_imm(0x0F);
    ora_imm(0xA0);
    sta_absx(0x0205);
    lda_abs(0x010A);
    lsr_a();
    lsr_a();
    lsr_a();
    sec();
    ror_a();
    and_imm(0x0F);
    ora_imm(0xA0);
    sta_absx(0x0209);
L_A28A:
    return rts();
}

}  // namespace

void func_A238_b3() { ROUTINE_ENTRY(func_A238, 0); }
void func_A28A_b3() { ROUTINE_ENTRY(func_A238, 1); }

// Countdown start: A in both Countdown bytes, digits shown on the scene's
// name table.
//
//   9F54  STA $010A
//   9F57  STA $010B
//   9F5A  LDA #$01
//   9F5C  STA $010D
//   9F5F  LDA $9D
//   9F61  STA $010C
//   9F64  RTS
void func_9F54_b3() {
    ROUTINE();
    sta_abs(0x010A);
    sta_abs(0x010B);
    lda_imm(0x01);
    sta_abs(0x010D);
    lda_zp(0x9D);
    sta_abs(0x010C);
    return rts();
}

