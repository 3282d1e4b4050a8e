// Room structures: the list steps along pointer-chained records, the
// structure writer (rows of 2 x 2-tile blocks into the RoomRam half, with
// their attribute fields) and the clear of the half.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// One step along records chained by offset: the offset byte at Pointer0 + Y
// is added to Pointer0; $FF ends the caller's walk (two pulls: the return
// goes to the caller's caller).
//
//   EF00  LDA ($00),Y
//   EF02  CMP #$FF
//   EF04  BNE $EF09
//   EF06  PLA
//   EF07  PLA
//   EF08  RTS
//   EF09  CLC
//   EF0A  ADC $00
//   EF0C  STA $00
//   EF0E  BCC $EF12
//   EF10  INC $01
//   EF12  RTS
void func_EF00() {
    ROUTINE();
    lda_indy(game::Pointer0);
    cmp_imm(0xFF);
    if (bne()) goto L_EF09;
    pla();
    pla();
    return rts();
L_EF09:
    clc();
    adc_zp(game::Pointer0);
    sta_zp(game::Pointer0);
    if (bcc()) goto L_EF12;
    inc_zp(game::Pointer0 + 1);
L_EF12:
    return rts();
}

// ---------------------------------------------------------------------------
// Pointer0 += A.
//
//   EF09  CLC
//   EF0A  ADC $00            Pointer0
//   EF0C  STA $00
//   EF0E  BCC $EF12
//   EF10  INC $01
//   EF12  RTS
void func_EF09() {
    ROUTINE();
    clc();
    adc_zp(game::Pointer0);
    sta_zp(game::Pointer0);
    if (bcc()) goto L_EF12;
    inc_zp(game::Pointer0 + 1);
L_EF12:
    return rts();
}

// ---------------------------------------------------------------------------
// The structure writer; entry 3 ($EF8C) is the routine's start. Each row:
// header (column offset in blocks, count with 0 = 16, $FF ends), then its
// block numbers; block b's tiles 4b..4b+3 go to +$00, +$01, +$20, +$21 of
// its top-left tile, and its attribute field takes the structure's palette.
// A block at or beyond offset $3A0 of the half ends the structure; a block
// in tile columns 30-31 ends its row. Each row starts 64 bytes below the
// last. Entry 0 ($EF11) executes the operand of the INC at $EF10 as an
// instruction and runs on into the row start.
//
//   EF11  ORA ($60,X)
//   EF13  PHA                row start, A = header
//   EF14  AND #$0F
//   EF16  BNE $EF1A
//   EF18  LDA #$10
//   EF1A  STA $0E            blocks in the row
//   EF1C  PLA
//   EF1D  JSR $C2BF          A >> 4: column offset
//   EF20  ASL A
//   EF21  CLC
//   EF22  ADC $37            RoomRamCursor
//   EF24  STA $00
//   EF26  TYA
//   EF27  ADC $38
//   EF29  STA $01
//   EF2B  LDA $01            block loop: offset $3A0 or beyond ends it
//   EF2D  CMP #$68
//   EF2F  BCS $EF3D
//   EF31  AND #$03
//   EF33  CMP #$03
//   EF35  BNE $EF3E
//   EF37  LDA $00
//   EF39  CMP #$A0
//   EF3B  BCC $EF3E
//   EF3D  RTS
//   EF3E  LDY $10
//   EF40  INY
//   EF41  STY $10
//   EF43  LDA ($35),Y        block number
//   EF45  ASL A
//   EF46  ASL A
//   EF47  STA $11            its first tile in the block table
//   EF49  LDX #$03
//   EF4B  LDY $11
//   EF4D  LDA ($3F),Y        block table
//   EF4F  INC $11
//   EF51  LDY $EF9A,X        tile offsets
//   EF54  STA ($00),Y
//   EF56  DEX
//   EF57  BPL $EF4B
//   EF59  JSR $EF9E          the block's attribute field
//   EF5C  LDY #$02
//   EF5E  JSR $C2A8          Pointer0 += 2
//   EF61  AND #$1F
//   EF63  BNE $EF6F
//   EF65  LDA $10            right edge: past the row's last byte
//   EF67  CLC
//   EF68  ADC $0E
//   EF6A  SBC #$00
//   EF6C  JMP $EF78
//   EF6F  DEC $0E
//   EF71  BEQ $EF76
//   EF73  JMP $EF2B
//   EF76  LDA $10
//   EF78  SEC
//   EF79  ADC $35            next row: StructurePointer += A + carry
//   EF7B  STA $35
//   EF7D  BCC $EF81
//   EF7F  INC $36
//   EF81  LDA $37
//   EF83  CLC
//   EF84  ADC #$40           RoomRamCursor += 64
//   EF86  STA $37
//   EF88  BCC $EF8C
//   EF8A  INC $38
//   EF8C  LDY #$00
//   EF8E  STY $10
//   EF90  LDA ($35),Y        row header
//   EF92  CMP #$FF
//   EF94  BEQ $EF99
//   EF96  JMP $EF13
//   EF99  RTS
void func_EF11(int entry) {
    switch (entry) {
        case 1: goto L_EF78;
        case 2: goto L_EF13;
        case 3: goto L_EF8C;
        case 4: goto L_EF20;
        case 5: goto L_EF21;
        case 6: goto L_EF4D;
        case 7: goto L_EF29;
        case 8: goto L_EF79;
        case 9: goto L_EF4B;
        case 10: goto L_EF2B;
    }
L_EF11:
    ora_indx(0x60);
L_EF13:
    pha();
    and_imm(0x0F);
    if (bne()) goto L_EF1A;
    lda_imm(0x10);
L_EF1A:
    sta_zp(0x0E);
    pla();
    if (jsr(0xEF1D, func_C2BF)) return;
L_EF20:
    asl_a();
L_EF21:
    clc();
    adc_zp(game::RoomRamCursor);
    sta_zp(game::Pointer0);
    tya();
    adc_zp(game::RoomRamCursor + 1);
L_EF29:
    sta_zp(game::Pointer0 + 1);
L_EF2B:
    lda_zp(game::Pointer0 + 1);
    cmp_imm(0x68);
    if (bcs()) goto L_EF3D;
    and_imm(0x03);
    cmp_imm(0x03);
    if (bne()) goto L_EF3E;
    lda_zp(game::Pointer0);
    cmp_imm(0xA0);
    if (bcc()) goto L_EF3E;
L_EF3D:
    return rts();
L_EF3E:
    ldy_zp(0x10);
    iny();
    sty_zp(0x10);
    lda_indy(game::StructurePointer);
    asl_a();
    asl_a();
    sta_zp(0x11);
    ldx_imm(0x03);
L_EF4B:
    ldy_zp(0x11);
L_EF4D:
    lda_indy(0x3F);
    inc_zp(0x11);
    ldy_absx(game::BlockTileOffsets);
    sta_indy(game::Pointer0);
    dex();
    if (bpl_back()) goto L_EF4B;
    if (jsr(0xEF59, func_EF9E)) return;
    ldy_imm(0x02);
    if (jsr(0xEF5E, func_C2A8)) return;
    and_imm(0x1F);
    if (bne()) goto L_EF6F;
    lda_zp(0x10);
    clc();
    adc_zp(0x0E);
    sbc_imm(0x00);
    jmp();
    goto L_EF78;
L_EF6F:
    dec_zp(0x0E);
    if (beq()) goto L_EF76;
    jmp();
    goto L_EF2B;
L_EF76:
    lda_zp(0x10);
L_EF78:
    sec();
L_EF79:
    adc_zp(game::StructurePointer);
    sta_zp(game::StructurePointer);
    if (bcc()) goto L_EF81;
    inc_zp(game::StructurePointer + 1);
L_EF81:
    lda_zp(game::RoomRamCursor);
    clc();
    adc_imm(0x40);
    sta_zp(game::RoomRamCursor);
    if (bcc()) goto L_EF8C;
    inc_zp(game::RoomRamCursor + 1);
L_EF8C:
    ldy_imm(0x00);
    sty_zp(0x10);
    lda_indy(game::StructurePointer);
    cmp_imm(0xFF);
    if (beq()) goto L_EF99;
    jmp();
    goto L_EF13;
L_EF99:
    return rts();
}

void func_EF11() { ROUTINE_ENTRY(func_EF11, 0); }
void func_EF78() { ROUTINE_ENTRY(func_EF11, 1); }
void func_EF13() { ROUTINE_ENTRY(func_EF11, 2); }
void func_EF8C() { ROUTINE_ENTRY(func_EF11, 3); }
void func_EF20() { ROUTINE_ENTRY(func_EF11, 4); }
void func_EF21() { ROUTINE_ENTRY(func_EF11, 5); }
void func_EF4D() { ROUTINE_ENTRY(func_EF11, 6); }
void func_EF29() { ROUTINE_ENTRY(func_EF11, 7); }
void func_EF79() { ROUTINE_ENTRY(func_EF11, 8); }
void func_EF4B() { ROUTINE_ENTRY(func_EF11, 9); }
void func_EF2B() { ROUTINE_ENTRY(func_EF11, 10); }

// ---------------------------------------------------------------------------
// The attribute field of the block at Pointer0 gets StructurePalette, unless
// it equals RoomPalette (the clear set that already): byte $63C0 or $67C0 +
// (tile row / 4) x 8 + tile column / 4, quadrant 2 x (odd pair of rows) +
// (odd pair of columns).
//
//   EF9E  LDA $67            StructurePalette
//   EFA0  CMP $68            RoomPalette
//   EFA2  BEQ $EFF3
//   EFA4  LDA $00
//   EFA6  STA $02
//   EFA8  LDA $01
//   EFAA  LSR A
//   EFAB  ROR $02
//   EFAD  LSR A
//   EFAE  ROR $02
//   EFB0  LDA $02            Pointer0 >> 2
//   EFB2  LSR A
//   EFB3  LSR A
//   EFB4  AND #$38
//   EFB6  STA $03
//   EFB8  LDA $02
//   EFBA  AND #$07
//   EFBC  ORA $03
//   EFBE  ORA #$C0
//   EFC0  STA $02            Pointer2: the attribute byte
//   EFC2  LDA $01
//   EFC4  AND #$04
//   EFC6  ORA #$63
//   EFC8  STA $03
//   EFCA  LDX #$00           quadrant
//   EFCC  LDA $00
//   EFCE  AND #$02
//   EFD0  CMP #$02
//   EFD2  LDA $67
//   EFD4  BCC $EFD9
//   EFD6  INX
//   EFD7  ASL A
//   EFD8  ASL A
//   EFD9  BIT $00
//   EFDB  BVC $EFE3
//   EFDD  INX
//   EFDE  INX
//   EFDF  ASL A
//   EFE0  ASL A
//   EFE1  ASL A
//   EFE2  ASL A
//   EFE3  PHA                the palette in its field
//   EFE4  LDY #$00
//   EFE6  LDA ($02),Y
//   EFE8  AND $EFF4,X        attribute masks
//   EFEB  STA ($02),Y
//   EFED  PLA
//   EFEE  CLC
//   EFEF  ADC ($02),Y
//   EFF1  STA ($02),Y
//   EFF3  RTS
void func_EF9E() {
    ROUTINE();
    lda_zp(game::StructurePalette);
    cmp_zp(game::RoomPalette);
    if (beq()) goto L_EFF3;
    lda_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_zp(game::Pointer0 + 1);
    lsr_a();
    ror_zp(game::Pointer2);
    lsr_a();
    ror_zp(game::Pointer2);
    lda_zp(game::Pointer2);
    lsr_a();
    lsr_a();
    and_imm(0x38);
    sta_zp(game::Pointer2 + 1);
    lda_zp(game::Pointer2);
    and_imm(0x07);
    ora_zp(game::Pointer2 + 1);
    ora_imm(0xC0);
    sta_zp(game::Pointer2);
    lda_zp(game::Pointer0 + 1);
    and_imm(0x04);
    ora_imm(0x63);
    sta_zp(game::Pointer2 + 1);
    ldx_imm(0x00);
    lda_zp(game::Pointer0);
    and_imm(0x02);
    cmp_imm(0x02);
    lda_zp(game::StructurePalette);
    if (bcc()) goto L_EFD9;
    inx();
    asl_a();
    asl_a();
L_EFD9:
    bit_zp(game::Pointer0);
    if (bvc()) goto L_EFE3;
    inx();
    inx();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
L_EFE3:
    pha();
    ldy_imm(0x00);
    lda_indy(game::Pointer2);
    and_absx(game::AttributeMasks);
    sta_indy(game::Pointer2);
    pla();
    clc();
    adc_indy(game::Pointer2);
    sta_indy(game::Pointer2);
L_EFF3:
    return rts();
}

// ---------------------------------------------------------------------------
// Clears the half at RoomRamBase: every tile $FF, then the 64 attribute
// bytes from the fill of RoomPalette. The attribute page comes from what the
// page fill leaves in $01 (the first page minus 1), plus 4.
//
//   EFF8  LDY $3A            RoomRamBase, high
//   EFFA  INY
//   EFFB  INY
//   EFFC  INY
//   EFFD  LDX $3A
//   EFFF  LDA #$FF
//   F001  JSR $F01C          page fill
//   F004  LDX $01
//   F006  JSR $E193          X += 4
//   F009  STX $01
//   F00B  LDX $68            RoomPalette
//   F00D  LDA $F018,X        attribute fills
//   F010  LDY #$C0
//   F012  STA ($00),Y
//   F014  INY
//   F015  BNE $F012
//   F017  RTS
void func_EFF8() {
    ROUTINE();
    ldy_zp(game::RoomRamBase + 1);
    iny();
    iny();
    iny();
    ldx_zp(game::RoomRamBase + 1);
    lda_imm(0xFF);
    if (jsr(0xF001, func_F01C)) return;
    ldx_zp(game::Pointer0 + 1);
    if (jsr(0xF006, func_E193)) return;
    stx_zp(game::Pointer0 + 1);
    ldx_zp(game::RoomPalette);
    lda_absx(game::AttributeFills);
    ldy_imm(0xC0);
L_F012:
    sta_indy(game::Pointer0);
    iny();
    if (bne_back()) goto L_F012;
    return rts();
}

