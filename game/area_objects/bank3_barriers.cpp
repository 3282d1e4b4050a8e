// Bank 3's barrier blocks, which shots wear down in four stages and which
// grow back when left alone, and its two spawn points, which put kind-4
// enemies into the slots $00-$20 at six positions in turn.
#include "game/area_enemies/routines.h"
#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/ops.h"

// Barrier record set-up (hook $95B7): record n (the entry's high nibble) at
// $94 (n even) or $84 (n odd) of the RoomRam page of the room being built,
// standing and intact; returns X = the record offset.
//
//   9D3D  LDA ($00),Y
//   9D3F  AND #$F0
//   9D41  LSR A
//   9D42  TAX
//   9D43  ASL A
//   9D44  AND #$10
//   9D46  EOR #$10
//   9D48  ORA #$84
//   9D4A  STA $0759,X            room_address_lo
//   9D4D  JSR $9D64
//   9D50  STA $075A,X            room_address_hi
//   9D53  LDA #$01
//   9D55  STA $0758,X            status
//   9D58  LDA #$00
//   9D5A  STA $075B,X            damage_step
//   9D5D  STA $075C,X            regrow_timer
//   9D60  STA $075D,X            hit_flag
//   9D63  RTS
void func_9D3D_b3() {
    ROUTINE();
    lda_indy(0x00);
    and_imm(0xF0);
    lsr_a();
    tax();
    asl_a();
    and_imm(0x10);
    eor_imm(0x10);
    ora_imm(0x84);
    sta_absx(0x0759);
    if (jsr(0x9D4D, func_9D64_b3)) return;
    sta_absx(0x075A);
    lda_imm(0x01);
    sta_absx(0x0758);
    lda_imm(0x00);
    sta_absx(0x075B);
    sta_absx(0x075C);
    sta_absx(0x075D);
    return rts();
}

namespace {

// Shot contact (hook $95BD, A = Y = the tile, $04/$05 its RoomRam
// address): a shot of status $0B on tile $98 writes block 1 at $8C of the
// tile's RoomRam page
// through the first free AuxObjectTable record (entry 1 from its block
// kind, X = the record); on a barrier tile ($90-$96, the odd tile through
// its even column) the standing record at that address gets a hit. Always
// leaves by dropping its return address into the changed-tile record
// routine, which then ends with the carry clear.
//
//   A0C6  LDA $71                ShotTestFlag
//   A0C8  BEQ $A13B
//   A0CA  LDX $4B                ObjectSlot
//   A0CC  LDA $0300,X
//   A0CF  CMP #$0B
//   A0D1  BNE $A13B
//   A0D3  CPY #$98
//   A0D5  BNE $A103
//   A0D7  LDX #$00
//   A0D9  LDA $0500,X            AuxRecord status
//   A0DC  BEQ $A0E7
//   A0DE  JSR $9EF9
//   A0E1  CPX #$D0
//   A0E3  BNE $A0D9
//   A0E5  BEQ $A13B
//   A0E7  LDA #$8C
//   A0E9  STA $0508,X
//   A0EC  LDA $05          the tile's page
//   A0EE  STA $0509,X
//   A0F1  LDA #$01
//   A0F3  STA $0503,X            block kind
//   A0F6  LDA $4B
//   A0F8  PHA
//   A0F9  STX $4B
//   A0FB  JSR $803F
//   A0FE  PLA
//   A0FF  STA $4B
//   A101  BNE $A13B
//   A103  LSR $04                the even column of the pair
//   A105  ASL $04
//   A107  LDY #$00
//   A109  LDA ($04),Y
//   A10B  LSR A
//   A10C  BCS $A13B
//   A10E  CMP #$48
//   A110  BCC $A13B
//   A112  CMP #$4C
//   A114  BCS $A13B
//   A116  LDA $0758,Y            status
//   A119  BEQ $A132
//   A11B  LDA $04
//   A11D  AND #$9E
//   A11F  CMP $0759,Y            room_address_lo
//   A122  BNE $A132
//   A124  LDA $05
//   A126  CMP $075A,Y            room_address_hi
//   A129  BNE $A132
//   A12B  LDA #$01
//   A12D  STA $075D,Y            hit_flag
//   A130  BNE $A13B
//   A132  TYA
//   A133  CLC
//   A134  ADC #$08
//   A136  TAY
//   A137  CPY #$28
//   A139  BNE $A116
//   A13B  PLA
//   A13C  PLA
//   A13D  CLC
//   A13E  RTS
void func_A0C6(int entry) {
    switch (entry) {
        case 1: goto L_A0F1;
    }
    lda_zp(0x71);
    if (beq()) goto L_A13B;
    ldx_zp(0x4B);
    lda_absx(0x0300);
    cmp_imm(0x0B);
    if (bne()) goto L_A13B;
    cpy_imm(0x98);
    if (bne()) goto L_A103;
    ldx_imm(0x00);
L_A0D9:
    lda_absx(0x0500);
    if (beq()) goto L_A0E7;
    if (jsr(0xA0DE, func_9EF9_b3)) return;
    cpx_imm(0xD0);
    if (bne_back()) goto L_A0D9;
    if (beq()) goto L_A13B;
L_A0E7:
    lda_imm(0x8C);
    sta_absx(0x0508);
    lda_zp(0x05);
    sta_absx(0x0509);
L_A0F1:
    lda_imm(0x01);
    sta_absx(0x0503);
    lda_zp(0x4B);
    pha();
    stx_zp(0x4B);
    if (jsr(0xA0FB, func_803F_b3)) return;
    pla();
    sta_zp(0x4B);
    if (bne()) goto L_A13B;
L_A103:
    lsr_zp(0x04);
    asl_zp(0x04);
    ldy_imm(0x00);
    lda_indy(0x04);
    lsr_a();
    if (bcs()) goto L_A13B;
    cmp_imm(0x48);
    if (bcc()) goto L_A13B;
    cmp_imm(0x4C);
    if (bcs()) goto L_A13B;
L_A116:
    lda_absy(0x0758);
    if (beq()) goto L_A132;
    lda_zp(0x04);
    and_imm(0x9E);
    cmp_absy(0x0759);
    if (bne()) goto L_A132;
    lda_zp(0x05);
    cmp_absy(0x075A);
    if (bne()) goto L_A132;
    lda_imm(0x01);
    sta_absy(0x075D);
    if (bne()) goto L_A13B;
L_A132:
    tya();
    clc();
    adc_imm(0x08);
    tay();
    cpy_imm(0x28);
    if (bne_back()) goto L_A116;
L_A13B:
    pla();
    pla();
    clc();
    return rts();
}

}  // namespace

void func_A0C6_b3() { ROUTINE_ENTRY(func_A0C6, 0); }
void func_A0F1_b3() { ROUTINE_ENTRY(func_A0C6, 1); }

namespace {

// The barrier pass (entry 0) updates records $20 down to $00 with
// ObjectSlot $10; entry 2 updates record X, entry 1 from the masking step
// with A = its status. A hit raises damage_step, an idle record lowers it
// every $40 frames; even values rewrite the block at stage damage_step / 2,
// 8 destroys it. A busy write buffer undoes the step and retries it as a
// hit next frame.
//
//   A28B  LDA #$10
//   A28D  STA $4B                ObjectSlot
//   A28F  LDX #$20
//   A291  JSR $A29B
//   A294  TXA
//   A295  SEC
//   A296  SBC #$08
//   A298  TAX
//   A299  BNE $A291
//   A29B  LDA $0758,X            status
//   A29E  AND #$0F
//   A2A0  CMP #$01
//   A2A2  BNE $A2E4
//   A2A4  LDA $075D,X            hit_flag
//   A2A7  BEQ $A2F6
//   A2A9  INC $075B,X            damage_step
//   A2AC  LDA $075B,X
//   A2AF  LSR A
//   A2B0  BCS $A2F6
//   A2B2  TAY
//   A2B3  CPY #$04
//   A2B5  BNE $A2BA
//   A2B7  INC $0758,X            destroyed
//   A2BA  LDA $A310,Y            block kind of the stage
//   A2BD  STA $0513
//   A2C0  LDA $0759,X
//   A2C3  STA $0518
//   A2C6  LDA $075A,X
//   A2C9  STA $0519
//   A2CC  LDA $07A0              PpuWriteBuffer count
//   A2CF  BNE $A2E5
//   A2D1  TXA
//   A2D2  PHA
//   A2D3  JSR $803F
//   A2D6  PLA
//   A2D7  TAX
//   A2D8  BCS $A2E5
//   A2DA  LDA #$40
//   A2DC  STA $075C,X            regrow_timer
//   A2DF  LDA #$00
//   A2E1  STA $075D,X
//   A2E4  RTS
//   A2E5  LDA $0758,X
//   A2E8  AND #$80
//   A2EA  ORA #$01
//   A2EC  STA $0758,X
//   A2EF  STA $075D,X
//   A2F2  DEC $075B,X
//   A2F5  RTS
//   A2F6  LDY $075B,X
//   A2F9  BEQ $A2DF
//   A2FB  DEC $075C,X
//   A2FE  BNE $A2DF
//   A300  LDA #$40
//   A302  STA $075C,X
//   A305  DEC $075B,X
//   A308  DEY
//   A309  TYA
//   A30A  LSR A
//   A30B  TAY
//   A30C  BCS $A2DF
//   A30E  BCC $A2BA
void func_A28B(int entry) {
    switch (entry) {
        case 1: goto L_A29E;
        case 2: goto L_A29B;
    }
    lda_imm(0x10);
    sta_zp(0x4B);
    ldx_imm(0x20);
L_A291:
    if (jsr(0xA291, func_A29B_b3)) return;
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bne_back()) goto L_A291;
L_A29B:
    lda_absx(0x0758);
L_A29E:
    and_imm(0x0F);
    cmp_imm(0x01);
    if (bne()) goto L_A2E4;
    lda_absx(0x075D);
    if (beq()) goto L_A2F6;
    inc_absx(0x075B);
    lda_absx(0x075B);
    lsr_a();
    if (bcs()) goto L_A2F6;
    tay();
    cpy_imm(0x04);
    if (bne()) goto L_A2BA;
    inc_absx(0x0758);
L_A2BA:
    lda_absy(0xA310);
    sta_abs(0x0513);
    lda_absx(0x0759);
    sta_abs(0x0518);
    lda_absx(0x075A);
    sta_abs(0x0519);
    lda_abs(0x07A0);
    if (bne()) goto L_A2E5;
    txa();
    pha();
    if (jsr(0xA2D3, func_803F_b3)) return;
    pla();
    tax();
    if (bcs()) goto L_A2E5;
    lda_imm(0x40);
    sta_absx(0x075C);
L_A2DF:
    lda_imm(0x00);
    sta_absx(0x075D);
L_A2E4:
    return rts();
L_A2E5:
    lda_absx(0x0758);
    and_imm(0x80);
    ora_imm(0x01);
    sta_absx(0x0758);
    sta_absx(0x075D);
    dec_absx(0x075B);
    return rts();
L_A2F6:
    ldy_absx(0x075B);
    if (beq_back()) goto L_A2DF;
    dec_absx(0x075C);
    if (bne_back()) goto L_A2DF;
    lda_imm(0x40);
    sta_absx(0x075C);
    dec_absx(0x075B);
    dey();
    tya();
    lsr_a();
    tay();
    if (bcs_back()) goto L_A2DF;
    if (bcc_back()) goto L_A2BA;
}

}  // namespace

void func_A28B_b3() { ROUTINE_ENTRY(func_A28B, 0); }
void func_A29E_b3() { ROUTINE_ENTRY(func_A28B, 1); }
void func_A29B_b3() { ROUTINE_ENTRY(func_A28B, 2); }

namespace {

// The spawn-point pass (entry 0): nothing while a countdown runs, else
// point 3, then point 0. Entry 1 serves point Y: once in eight frames on
// its name table's phase, below scene state 4, the next of its six
// positions gets a kind-4 enemy in the first of slots $20, $10, $00 that is
// free or inactive.
//
//   A15E  LDY $010B              Countdown high
//   A161  INY
//   A162  BNE $A15D
//   A164  LDY #$03
//   A166  JSR $A16B
//   A169  LDY #$00
//   A16B  STY $4B                ObjectSlot: the point
//   A16D  LDA $008B,Y            pair
//   A170  BMI $A15D
//   A172  LDA $008C,Y            name_table
//   A175  EOR $2D                FrameCounter
//   A177  LSR A
//   A178  BCC $A15D
//   A17A  LDA $98                SceneState
//   A17C  CMP #$04
//   A17E  BCS $A15D
//   A180  LDA $2D
//   A182  AND #$06
//   A184  BNE $A15D
//   A186  LDX #$20
//   A188  LDA $6AF4,X            slot status
//   A18B  BEQ $A19C
//   A18D  LDA $0405,X            flags
//   A190  AND #$02
//   A192  BEQ $A19C
//   A194  TXA
//   A195  SEC
//   A196  SBC #$10
//   A198  TAX
//   A199  BPL $A188
//   A19B  RTS
//   A19C  LDA #$01
//   A19E  STA $6AF4,X            status
//   A1A1  LDA #$04
//   A1A3  STA $6B02,X            kind
//   A1A6  LDA #$00
//   A1A8  STA $040F,X
//   A1AB  STA $0404,X            hit_bits
//   A1AE  JSR $802A
//   A1B1  LDA #$F7
//   A1B3  STA $6AF7,X            frame
//   A1B6  LDY $4B
//   A1B8  LDA $008C,Y
//   A1BB  STA $6AFB,X            name_table
//   A1BE  LDA $008D,Y            step
//   A1C1  ASL A
//   A1C2  ORA $008B,Y            pair
//   A1C5  TAY
//   A1C6  LDA $A1DB,Y
//   A1C9  JSR $9EE7
//   A1CC  LDX $4B
//   A1CE  INC $8D,X
//   A1D0  LDA $8D,X
//   A1D2  CMP #$06
//   A1D4  BNE $A1DA
//   A1D6  LDA #$00
//   A1D8  STA $8D,X
//   A1DA  RTS
void func_A15E(int entry) {
    switch (entry) {
        case 1: goto L_A16B;
    }
    ldy_abs(0x010B);
    iny();
    if (bne()) return transfer(func_A15D_b3);
    ldy_imm(0x03);
    if (jsr(0xA166, func_A16B_b3)) return;
    ldy_imm(0x00);
L_A16B:
    sty_zp(0x4B);
    lda_absy(0x008B);
    if (bmi()) return transfer(func_A15D_b3);
    lda_absy(0x008C);
    eor_zp(0x2D);
    lsr_a();
    if (bcc()) return transfer(func_A15D_b3);
    lda_zp(0x98);
    cmp_imm(0x04);
    if (bcs()) return transfer(func_A15D_b3);
    lda_zp(0x2D);
    and_imm(0x06);
    if (bne()) return transfer(func_A15D_b3);
    ldx_imm(0x20);
L_A188:
    lda_absx(0x6AF4);
    if (beq()) goto L_A19C;
    lda_absx(0x0405);
    and_imm(0x02);
    if (beq()) goto L_A19C;
    txa();
    sec();
    sbc_imm(0x10);
    tax();
    if (bpl_back()) goto L_A188;
    return rts();
L_A19C:
    lda_imm(0x01);
    sta_absx(0x6AF4);
    lda_imm(0x04);
    sta_absx(0x6B02);
    lda_imm(0x00);
    sta_absx(0x040F);
    sta_absx(0x0404);
    if (jsr(0xA1AE, func_802A_b3)) return;
    lda_imm(0xF7);
    sta_absx(0x6AF7);
    ldy_zp(0x4B);
    lda_absy(0x008C);
    sta_absx(0x6AFB);
    lda_absy(0x008D);
    asl_a();
    ora_absy(0x008B);
    tay();
    lda_absy(0xA1DB);
    if (jsr(0xA1C9, func_9EE7_b3)) return;
    ldx_zp(0x4B);
    inc_zpx(0x8D);
    lda_zpx(0x8D);
    cmp_imm(0x06);
    if (bne()) goto L_A1DA;
    lda_imm(0x00);
    sta_zpx(0x8D);
L_A1DA:
    return rts();
}

}  // namespace

void func_A15E_b3() { ROUTINE_ENTRY(func_A15E, 0); }
void func_A16B_b3() { ROUTINE_ENTRY(func_A15E, 1); }

namespace {

// Spawn-point set-up (hook $95BA): point 3 if it is off, else point 0 (entry
// 1, X = the point): pair from the entry's high nibble, the name table of
// the room being built; returns A = $FF (N set) when it filled the point.
//
//   9D6C  LDX #$03
//   9D6E  JSR $9D75
//   9D71  BMI $9D87
//   9D73  LDX #$00
//   9D75  LDA $8B,X              pair
//   9D77  BPL $9D87
//   9D79  LDA ($00),Y
//   9D7B  JSR $9B1B
//   9D7E  STA $8B,X
//   9D80  JSR $9D88
//   9D83  STA $8C,X              name_table
//   9D85  LDA #$FF
//   9D87  RTS
void func_9D6C(int entry) {
    switch (entry) {
        case 1: goto L_9D75;
    }
    ldx_imm(0x03);
    if (jsr(0x9D6E, func_9D75_b3)) return;
    if (bmi()) goto L_9D87;
    ldx_imm(0x00);
L_9D75:
    lda_zpx(0x8B);
    if (bpl()) goto L_9D87;
    lda_indy(0x00);
    if (jsr(0x9D7B, func_9B1B_b3)) return;
    sta_zpx(0x8B);
    if (jsr(0x9D80, func_9D88_b3)) return;
    sta_zpx(0x8C);
    lda_imm(0xFF);
L_9D87:
    return rts();
}

}  // namespace

void func_9D6C_b3() { ROUTINE_ENTRY(func_9D6C, 0); }
void func_9D75_b3() { ROUTINE_ENTRY(func_9D6C, 1); }

// Switches spawn point X off when it lies on the name table in $02.
//
//   9CD6  LDA $8B,X              pair
//   9CD8  BMI $9CE5
//   9CDA  LDA $8C,X
//   9CDC  EOR $02
//   9CDE  LSR A
//   9CDF  BCS $9CE5
//   9CE1  LDA #$FF
//   9CE3  STA $8B,X
//   9CE5  RTS
void func_9CD6_b3() {
    ROUTINE();
    lda_zpx(0x8B);
    if (bmi()) goto L_9CE5;
    lda_zpx(0x8C);
    eor_zp(0x02);
    lsr_a();
    if (bcs()) goto L_9CE5;
    lda_imm(0xFF);
    sta_zpx(0x8B);
L_9CE5:
    return rts();
}

