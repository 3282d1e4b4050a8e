// The password codec: the game progress becomes 18 password bytes, scrambled
// by a rotation of random length, protected by an 8-bit sum and cut into 24
// six-bit characters; typed characters become bytes again, and the validity
// test accepts the special password once or checks the sum.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
// Work bytes of the codec.
constexpr uint8_t KeyFirst = 0x00;     // key being looked up, first byte
constexpr uint8_t KeySecond = 0x01;    // and second byte; also a shift partner
constexpr uint8_t PassCounter = 0x02;  // rotation passes; bit arithmetic
constexpr uint8_t ListLength = 0x03;
constexpr uint8_t ListOffset = 0x04;
constexpr uint8_t ByteNumber = 0x05;
constexpr uint8_t BitNumber = 0x06;
}  // namespace

// The key bits: every CollectedList record is looked up. The offset steps by
// two from 0 while it is below the length; the walk also ends when the
// offset wraps past 255, so an odd length above 253 cannot loop for ever.
//
//   8B79  LDA $6886        CollectedList length
//   8B7C  STA $03
//   8B7E  LDY #$00         offset
//   8B80  CPY $03
//   8B82  BCS $8B99        offset not below the length: done
//   8B84  INY
//   8B85  LDA $6886,Y
//   8B88  STA $00          first key byte
//   8B8A  INY
//   8B8B  LDA $6886,Y
//   8B8E  STA $01          second key byte
//   8B90  STY $04
//   8B92  JSR $8B9C        look the key up
//   8B95  LDY $04
//   8B97  BNE $8B80        the offset wrapped to 0: done
//   8B99  RTS
void func_8B79_b0() {
    ROUTINE();
    lda_abs(game::CollectedList);
    sta_zp(ListLength);
    ldy_imm(0x00);
L_8B80:
    cpy_zp(ListLength);
    if (bcs()) goto L_8B99;
    iny();
    lda_absy(game::CollectedList);
    sta_zp(KeyFirst);
    iny();
    lda_absy(game::CollectedList);
    sta_zp(KeySecond);
    sty_zp(ListOffset);
    if (jsr(0x8B92, func_8B9C_b0)) return;
    ldy_zp(ListOffset);
    if (bne_back()) goto L_8B80;
L_8B99:
    return rts();
}

// Looks the key in $00/$01 up in PasswordKeyTable; the first entry i that
// holds it sets bit i: byte i >> 3 |= PasswordBitMasks[i AND 7].
//
//   8B9C  LDY #$00         2 x entry
//   8B9E  LDA $9029,Y      PasswordKeyTable, first byte
//   8BA1  CMP $00
//   8BA3  BNE $8BAC
//   8BA5  LDA $902A,Y      second byte
//   8BA8  CMP $01
//   8BAA  BEQ $8BB3
//   8BAC  INY
//   8BAD  INY
//   8BAE  CPY #$78         60 entries
//   8BB0  BCC $8B9E
//   8BB2  RTS              not in the table
//   8BB3  TYA
//   8BB4  LSR A            entry i
//   8BB5  STA $06
//   8BB7  JSR $C2C0        i >> 3
//   8BBA  STA $05          byte number
//   8BBC  JSR $C2C6        (i >> 3) << 3
//   8BBF  STA $02
//   8BC1  LDA $06
//   8BC3  SEC
//   8BC4  SBC $02          bit number i AND 7
//   8BC6  TAY
//   8BC7  LDX $05
//   8BC9  LDA $6988,X      PasswordBytes
//   8BCC  ORA $9021,Y      PasswordBitMasks
//   8BCF  STA $6988,X
//   8BD2  RTS
void func_8B9C_b0() {
    ROUTINE();
    ldy_imm(0x00);
L_8B9E:
    lda_absy(game::PasswordKeyTable);
    cmp_zp(KeyFirst);
    if (bne()) goto L_8BAC;
    lda_absy(game::PasswordKeyTable + 1);
    cmp_zp(KeySecond);
    if (beq()) goto L_8BB3;
L_8BAC:
    iny();
    iny();
    cpy_imm(0x78);
    if (bcc_back()) goto L_8B9E;
    return rts();
L_8BB3:
    tya();
    lsr_a();
    sta_zp(BitNumber);
    if (jsr(0x8BB7, func_C2C0)) return;
    sta_zp(ByteNumber);
    if (jsr(0x8BBC, func_C2C6)) return;
    sta_zp(PassCounter);
    lda_zp(BitNumber);
    sec();
    sbc_zp(PassCounter);
    tay();
    ldx_zp(ByteNumber);
    lda_absx(game::PasswordBytes);
    ora_absy(game::PasswordBitMasks);
    sta_absx(game::PasswordBytes);
    return rts();
}

// The encoder: PasswordBytes and PasswordChars from the game progress.
//
//   8C7A  LDA #$00
//   8C7C  LDY #$0F
//   8C7E  STA $6988,Y      bytes 0-15
//   8C81  STA $699A,Y      characters 0-15
//   8C84  DEY
//   8C85  BPL $8C7E
//   8C87  JSR $8B79        key bits
//   8C8A  LDA $698F        byte 7
//   8C8D  AND #$04
//   8C8F  BEQ $8C9E
//   8C91  LDA #$00
//   8C93  STA $698F
//   8C96  LDA $698E        byte 6
//   8C99  AND #$03
//   8C9B  STA $698E
//   8C9E  LDA $74          AreaNumber
//   8CA0  AND #$3F
//   8CA2  LDY $69B3        PaletteSetFlag
//   8CA5  BEQ $8CA9
//   8CA7  ORA #$80
//   8CA9  STA $6990        byte 8
//   8CAC  LDA $6878        ItemBits
//   8CAF  STA $6991        byte 9
//   8CB2  LDA $6879        MissileCount
//   8CB5  STA $6992        byte 10
//   8CB8  LDA $687B        PairFlags byte 0: bit 7
//   8CBB  AND #$80
//   8CBD  STA $6997        byte 15
//   8CC0  LDA $687B        bit 0 -> bit 6
//   8CC3  AND #$01
//   8CC5  BEQ $8CCF
//   8CC7  LDA $6997
//   8CCA  ORA #$40
//   8CCC  STA $6997
//   8CCF  LDA $687C        PairFlags byte 1: bit 7 -> bit 5
//   8CD2  AND #$80
//   8CD4  BEQ $8CDE
//   8CD6  LDA $6997
//   8CD9  ORA #$20
//   8CDB  STA $6997
//   8CDE  LDA $687C        bit 1 -> bit 4
//   8CE1  AND #$02
//   8CE3  BEQ $8CED
//   8CE5  LDA $6997
//   8CE8  ORA #$10
//   8CEA  STA $6997
//   8CED  LDY #$03         bytes 11-14 = PlayTime
//   8CEF  LDA $687D,Y
//   8CF2  STA $6993,Y
//   8CF5  DEY
//   8CF6  BPL $8CEF
//   8CF8  JSR $C000        random number
//   8CFB  LDA $2E          RandomSeed
//   8CFD  AND #$0F
//   8CFF  BEQ $8CF8        until non-zero
//   8D01  STA $6998        byte 16, RotationCount
//   8D04  JSR $8E17        sum, rotation
//   8D07  JMP $8E6C        characters
void func_8C7A_b0() {
    ROUTINE();
    lda_imm(0x00);
    ldy_imm(0x0F);
L_8C7E:
    sta_absy(game::PasswordBytes);
    sta_absy(game::PasswordChars);
    dey();
    if (bpl_back()) goto L_8C7E;
    if (jsr(0x8C87, func_8B79_b0)) return;
    lda_abs(game::PasswordBytes + 7);
    and_imm(0x04);
    if (beq()) goto L_8C9E;
    lda_imm(0x00);
    sta_abs(game::PasswordBytes + 7);
    lda_abs(game::PasswordBytes + 6);
    and_imm(0x03);
    sta_abs(game::PasswordBytes + 6);
L_8C9E:
    lda_zp(game::AreaNumber);
    and_imm(0x3F);
    ldy_abs(game::PaletteSetFlag);
    if (beq()) goto L_8CA9;
    ora_imm(0x80);
L_8CA9:
    sta_abs(game::PasswordBytes + 8);
    lda_abs(game::ItemBits);
    sta_abs(game::PasswordBytes + 9);
    lda_abs(game::MissileCount);
    sta_abs(game::PasswordBytes + 10);
    lda_abs(game::PairFlags);
    and_imm(0x80);
    sta_abs(game::PasswordBytes + 15);
    lda_abs(game::PairFlags);
    and_imm(0x01);
    if (beq()) goto L_8CCF;
    lda_abs(game::PasswordBytes + 15);
    ora_imm(0x40);
    sta_abs(game::PasswordBytes + 15);
L_8CCF:
    lda_abs(game::PairFlags + 1);
    and_imm(0x80);
    if (beq()) goto L_8CDE;
    lda_abs(game::PasswordBytes + 15);
    ora_imm(0x20);
    sta_abs(game::PasswordBytes + 15);
L_8CDE:
    lda_abs(game::PairFlags + 1);
    and_imm(0x02);
    if (beq()) goto L_8CED;
    lda_abs(game::PasswordBytes + 15);
    ora_imm(0x10);
    sta_abs(game::PasswordBytes + 15);
L_8CED:
    ldy_imm(0x03);
L_8CEF:
    lda_absy(game::PlayTime);
    sta_absy(game::PasswordBytes + 11);
    dey();
    if (bpl_back()) goto L_8CEF;
L_8CF8:
    if (jsr(0x8CF8, func_C000)) return;
    lda_zp(game::RandomSeed);
    and_imm(0x0F);
    if (beq_back()) goto L_8CF8;
    sta_abs(game::PasswordBytes + 16);
    if (jsr(0x8D04, func_8E17_b0)) return;
    return jmp_to(func_8E6C_b0);
}

// The validity test: carry clear for a valid password. While the special
// password has not been used, characters 0-15 equal to SpecialPassword are
// accepted once (the flag is set); otherwise the rotation is undone and the
// sum of bytes 0-16 must equal byte 17.
//
//   8DDE  LDA $69B2        SpecialStartFlag
//   8DE1  BNE $8DF5
//   8DE3  LDY #$0F
//   8DE5  LDA $699A,Y      PasswordChars
//   8DE8  CMP $8E07,Y      SpecialPassword
//   8DEB  BNE $8DF5
//   8DED  DEY
//   8DEE  BPL $8DE5
//   8DF0  INC $69B2
//   8DF3  CLC
//   8DF4  RTS
//   8DF5  JSR $8E4E        rotate back
//   8DF8  JSR $8E21        sum
//   8DFB  CMP $6999        byte 17
//   8DFE  CLC
//   8DFF  BEQ $8E02
//   8E01  SEC
//   8E02  RTS
void func_8DDE_b0() {
    ROUTINE();
    lda_abs(game::SpecialStartFlag);
    if (bne()) goto L_8DF5;
    ldy_imm(0x0F);
L_8DE5:
    lda_absy(game::PasswordChars);
    cmp_absy(game::SpecialPassword);
    if (bne()) goto L_8DF5;
    dey();
    if (bpl_back()) goto L_8DE5;
    inc_abs(game::SpecialStartFlag);
    clc();
    return rts();
L_8DF5:
    if (jsr(0x8DF5, func_8E4E_b0)) return;
    if (jsr(0x8DF8, func_8E21_b0)) return;
    cmp_abs(game::PasswordBytes + 17);
    clc();
    if (beq()) goto L_8E02;
    sec();
L_8E02:
    return rts();
}

// Byte 17 = the sum of bytes 0-16, then the right rotation.
//
//   8E17  JSR $8E21
//   8E1A  STA $6999
//   8E1D  JMP $8E2D
void func_8E17_b0() {
    ROUTINE();
    if (jsr(0x8E17, func_8E21_b0)) return;
    sta_abs(game::PasswordBytes + 17);
    return jmp_to(func_8E2D_b0);
}

// A = the sum of bytes 16 down to 0, modulo 256.
//
//   8E21  LDA #$00
//   8E23  LDY #$10
//   8E25  CLC
//   8E26  ADC $6988,Y
//   8E29  DEY
//   8E2A  BPL $8E25
//   8E2C  RTS
void func_8E21_b0() {
    ROUTINE();
    lda_imm(0x00);
    ldy_imm(0x10);
L_8E25:
    clc();
    adc_absy(game::PasswordBytes);
    dey();
    if (bpl_back()) goto L_8E25;
    return rts();
}

// Rotates bytes 0-15 (byte 0 most significant) right by RotationCount bits;
// the count is tested after each pass, so 0 gives 256 passes.
//
//   8E2D  LDA $6998        RotationCount
//   8E30  STA $02
//   8E32  LDA $6988        pass: byte 0 kept
//   8E35  STA $00
//   8E37  LDX #$F0
//   8E39  ROR $6898,X      bytes 0-15 in ascending order
//   8E3C  INX
//   8E3D  BNE $8E39
//   8E3F  ROR $00          byte 15's bit 0 into bit 7 of byte 0
//   8E41  LDA $00
//   8E43  STA $6988
//   8E46  DEC $02
//   8E48  BNE $8E32
//   8E4A  RTS
void func_8E2D_b0() {
    ROUTINE();
    lda_abs(game::PasswordBytes + 16);
    sta_zp(PassCounter);
L_8E32:
    lda_abs(game::PasswordBytes);
    sta_zp(KeyFirst);
    ldx_imm(0xF0);
L_8E39:
    ror_absx(game::PasswordBytes - 0xF0);
    inx();
    if (bne_back()) goto L_8E39;
    ror_zp(KeyFirst);
    lda_zp(KeyFirst);
    sta_abs(game::PasswordBytes);
    dec_zp(PassCounter);
    if (bne_back()) goto L_8E32;
    return rts();
}

// Rotates bytes 0-15 left by RotationCount bits: the inverse of $8E2D.
//
//   8E4E  LDA $6998        RotationCount
//   8E51  STA $02
//   8E53  LDA $6997        pass: byte 15 kept
//   8E56  STA $00
//   8E58  LDX #$0F
//   8E5A  ROL $6988,X      bytes 15 down to 0
//   8E5D  DEX
//   8E5E  BPL $8E5A
//   8E60  ROL $00          byte 0's bit 7 into bit 0 of byte 15
//   8E62  LDA $00
//   8E64  STA $6997
//   8E67  DEC $02
//   8E69  BNE $8E53
//   8E6B  RTS
void func_8E4E_b0() {
    ROUTINE();
    lda_abs(game::PasswordBytes + 16);
    sta_zp(PassCounter);
L_8E53:
    lda_abs(game::PasswordBytes + 15);
    sta_zp(KeyFirst);
    ldx_imm(0x0F);
L_8E5A:
    rol_absx(game::PasswordBytes);
    dex();
    if (bpl_back()) goto L_8E5A;
    rol_zp(KeyFirst);
    lda_zp(KeyFirst);
    sta_abs(game::PasswordBytes + 15);
    dec_zp(PassCounter);
    if (bne_back()) goto L_8E53;
    return rts();
}

// The 24 characters from the 18 bytes: each group of three bytes gives four
// characters, most significant bits first.
//
//   8E6C  LDY #$00
//   8E6E  JSR $8F2D          character 0
//   8E71  STA $699A
//   8E74  LDY #$00
//   8E76  JSR $8F33          character 1
//   8E79  STA $699B
//   8E7C  LDY #$01
//   8E7E  JSR $8F46          character 2
//   8E81  STA $699C
//   8E84  LDY #$02
//   8E86  JSR $8F5A          character 3
//   8E89  STA $699D
//   8E8C  LDY #$03
//   8E8E  JSR $8F2D          character 4
//   8E91  STA $699E
//   8E94  LDY #$03
//   8E96  JSR $8F33          character 5
//   8E99  STA $699F
//   8E9C  LDY #$04
//   8E9E  JSR $8F46          character 6
//   8EA1  STA $69A0
//   8EA4  LDY #$05
//   8EA6  JSR $8F5A          character 7
//   8EA9  STA $69A1
//   8EAC  LDY #$06
//   8EAE  JSR $8F2D          character 8
//   8EB1  STA $69A2
//   8EB4  LDY #$06
//   8EB6  JSR $8F33          character 9
//   8EB9  STA $69A3
//   8EBC  LDY #$07
//   8EBE  JSR $8F46          character 10
//   8EC1  STA $69A4
//   8EC4  LDY #$08
//   8EC6  JSR $8F5A          character 11
//   8EC9  STA $69A5
//   8ECC  LDY #$09
//   8ECE  JSR $8F2D          character 12
//   8ED1  STA $69A6
//   8ED4  LDY #$09
//   8ED6  JSR $8F33          character 13
//   8ED9  STA $69A7
//   8EDC  LDY #$0A
//   8EDE  JSR $8F46          character 14
//   8EE1  STA $69A8
//   8EE4  LDY #$0B
//   8EE6  JSR $8F5A          character 15
//   8EE9  STA $69A9
//   8EEC  LDY #$0C
//   8EEE  JSR $8F2D          character 16
//   8EF1  STA $69AA
//   8EF4  LDY #$0C
//   8EF6  JSR $8F33          character 17
//   8EF9  STA $69AB
//   8EFC  LDY #$0D
//   8EFE  JSR $8F46          character 18
//   8F01  STA $69AC
//   8F04  LDY #$0E
//   8F06  JSR $8F5A          character 19
//   8F09  STA $69AD
//   8F0C  LDY #$0F
//   8F0E  JSR $8F2D          character 20
//   8F11  STA $69AE
//   8F14  LDY #$0F
//   8F16  JSR $8F33          character 21
//   8F19  STA $69AF
//   8F1C  LDY #$10
//   8F1E  JSR $8F46          character 22
//   8F21  STA $69B0
//   8F24  LDY #$11
//   8F26  JSR $8F5A          character 23
//   8F29  STA $69B1
//   8F2C  RTS
void func_8E6C_b0() {
    ROUTINE();
    ldy_imm(0x00);
    if (jsr(0x8E6E, func_8F2D_b0)) return;
    sta_abs(0x699A);
    ldy_imm(0x00);
    if (jsr(0x8E76, func_8F33_b0)) return;
    sta_abs(0x699B);
    ldy_imm(0x01);
    if (jsr(0x8E7E, func_8F46_b0)) return;
    sta_abs(0x699C);
    ldy_imm(0x02);
    if (jsr(0x8E86, func_8F5A_b0)) return;
    sta_abs(0x699D);
    ldy_imm(0x03);
    if (jsr(0x8E8E, func_8F2D_b0)) return;
    sta_abs(0x699E);
    ldy_imm(0x03);
    if (jsr(0x8E96, func_8F33_b0)) return;
    sta_abs(0x699F);
    ldy_imm(0x04);
    if (jsr(0x8E9E, func_8F46_b0)) return;
    sta_abs(0x69A0);
    ldy_imm(0x05);
    if (jsr(0x8EA6, func_8F5A_b0)) return;
    sta_abs(0x69A1);
    ldy_imm(0x06);
    if (jsr(0x8EAE, func_8F2D_b0)) return;
    sta_abs(0x69A2);
    ldy_imm(0x06);
    if (jsr(0x8EB6, func_8F33_b0)) return;
    sta_abs(0x69A3);
    ldy_imm(0x07);
    if (jsr(0x8EBE, func_8F46_b0)) return;
    sta_abs(0x69A4);
    ldy_imm(0x08);
    if (jsr(0x8EC6, func_8F5A_b0)) return;
    sta_abs(0x69A5);
    ldy_imm(0x09);
    if (jsr(0x8ECE, func_8F2D_b0)) return;
    sta_abs(0x69A6);
    ldy_imm(0x09);
    if (jsr(0x8ED6, func_8F33_b0)) return;
    sta_abs(0x69A7);
    ldy_imm(0x0A);
    if (jsr(0x8EDE, func_8F46_b0)) return;
    sta_abs(0x69A8);
    ldy_imm(0x0B);
    if (jsr(0x8EE6, func_8F5A_b0)) return;
    sta_abs(0x69A9);
    ldy_imm(0x0C);
    if (jsr(0x8EEE, func_8F2D_b0)) return;
    sta_abs(0x69AA);
    ldy_imm(0x0C);
    if (jsr(0x8EF6, func_8F33_b0)) return;
    sta_abs(0x69AB);
    ldy_imm(0x0D);
    if (jsr(0x8EFE, func_8F46_b0)) return;
    sta_abs(0x69AC);
    ldy_imm(0x0E);
    if (jsr(0x8F06, func_8F5A_b0)) return;
    sta_abs(0x69AD);
    ldy_imm(0x0F);
    if (jsr(0x8F0E, func_8F2D_b0)) return;
    sta_abs(0x69AE);
    ldy_imm(0x0F);
    if (jsr(0x8F16, func_8F33_b0)) return;
    sta_abs(0x69AF);
    ldy_imm(0x10);
    if (jsr(0x8F1E, func_8F46_b0)) return;
    sta_abs(0x69B0);
    ldy_imm(0x11);
    if (jsr(0x8F26, func_8F5A_b0)) return;
    sta_abs(0x69B1);
    return rts();
}

// Character routines, Y = byte number.
//
//   8F2D  LDA $6988,Y      byte >> 2
//   8F30  LSR A
//   8F31  LSR A
//   8F32  RTS
void func_8F2D_b0() {
    ROUTINE();
    lda_absy(game::PasswordBytes);
    lsr_a();
    lsr_a();
    return rts();
}

//   8F33  LDA $6988,Y      ((byte AND 3) << 4) OR (next byte >> 4)
//   8F36  AND #$03
//   8F38  JSR $C2C5
//   8F3B  STA $00
//   8F3D  LDA $6989,Y
//   8F40  JSR $C2BF
//   8F43  ORA $00
//   8F45  RTS
void func_8F33_b0() {
    ROUTINE();
    lda_absy(game::PasswordBytes);
    and_imm(0x03);
    if (jsr(0x8F38, func_C2C5)) return;
    sta_zp(KeyFirst);
    lda_absy(game::PasswordBytes + 1);
    if (jsr(0x8F40, func_C2BF)) return;
    ora_zp(KeyFirst);
    return rts();
}

//   8F46  LDA $6988,Y      ((byte AND $0F) << 2) OR (next byte >> 6)
//   8F49  AND #$0F
//   8F4B  ASL A
//   8F4C  ASL A
//   8F4D  STA $00
//   8F4F  LDA $6989,Y
//   8F52  ROL A
//   8F53  ROL A
//   8F54  ROL A
//   8F55  AND #$03
//   8F57  ORA $00
//   8F59  RTS
void func_8F46_b0() {
    ROUTINE();
    lda_absy(game::PasswordBytes);
    and_imm(0x0F);
    asl_a();
    asl_a();
    sta_zp(KeyFirst);
    lda_absy(game::PasswordBytes + 1);
    rol_a();
    rol_a();
    rol_a();
    and_imm(0x03);
    ora_zp(KeyFirst);
    return rts();
}

//   8F5A  LDA $6988,Y      byte AND $3F
//   8F5D  AND #$3F
//   8F5F  RTS
void func_8F5A_b0() {
    ROUTINE();
    lda_absy(game::PasswordBytes);
    and_imm(0x3F);
    return rts();
}

// The decoder: the 18 bytes from the 24 characters, 8-bit shifts.
//
//   8F60  LDY #$00
//   8F62  JSR $8FF1          byte 0
//   8F65  STA $6988
//   8F68  LDY #$01
//   8F6A  JSR $9001          byte 1
//   8F6D  STA $6989
//   8F70  LDY #$02
//   8F72  JSR $9011          byte 2
//   8F75  STA $698A
//   8F78  LDY #$04
//   8F7A  JSR $8FF1          byte 3
//   8F7D  STA $698B
//   8F80  LDY #$05
//   8F82  JSR $9001          byte 4
//   8F85  STA $698C
//   8F88  LDY #$06
//   8F8A  JSR $9011          byte 5
//   8F8D  STA $698D
//   8F90  LDY #$08
//   8F92  JSR $8FF1          byte 6
//   8F95  STA $698E
//   8F98  LDY #$09
//   8F9A  JSR $9001          byte 7
//   8F9D  STA $698F
//   8FA0  LDY #$0A
//   8FA2  JSR $9011          byte 8
//   8FA5  STA $6990
//   8FA8  LDY #$0C
//   8FAA  JSR $8FF1          byte 9
//   8FAD  STA $6991
//   8FB0  LDY #$0D
//   8FB2  JSR $9001          byte 10
//   8FB5  STA $6992
//   8FB8  LDY #$0E
//   8FBA  JSR $9011          byte 11
//   8FBD  STA $6993
//   8FC0  LDY #$10
//   8FC2  JSR $8FF1          byte 12
//   8FC5  STA $6994
//   8FC8  LDY #$11
//   8FCA  JSR $9001          byte 13
//   8FCD  STA $6995
//   8FD0  LDY #$12
//   8FD2  JSR $9011          byte 14
//   8FD5  STA $6996
//   8FD8  LDY #$14
//   8FDA  JSR $8FF1          byte 15
//   8FDD  STA $6997
//   8FE0  LDY #$15
//   8FE2  JSR $9001          byte 16
//   8FE5  STA $6998
//   8FE8  LDY #$16
//   8FEA  JSR $9011          byte 17
//   8FED  STA $6999
//   8FF0  RTS
void func_8F60_b0() {
    ROUTINE();
    ldy_imm(0x00);
    if (jsr(0x8F62, func_8FF1_b0)) return;
    sta_abs(0x6988);
    ldy_imm(0x01);
    if (jsr(0x8F6A, func_9001_b0)) return;
    sta_abs(0x6989);
    ldy_imm(0x02);
    if (jsr(0x8F72, func_9011_b0)) return;
    sta_abs(0x698A);
    ldy_imm(0x04);
    if (jsr(0x8F7A, func_8FF1_b0)) return;
    sta_abs(0x698B);
    ldy_imm(0x05);
    if (jsr(0x8F82, func_9001_b0)) return;
    sta_abs(0x698C);
    ldy_imm(0x06);
    if (jsr(0x8F8A, func_9011_b0)) return;
    sta_abs(0x698D);
    ldy_imm(0x08);
    if (jsr(0x8F92, func_8FF1_b0)) return;
    sta_abs(0x698E);
    ldy_imm(0x09);
    if (jsr(0x8F9A, func_9001_b0)) return;
    sta_abs(0x698F);
    ldy_imm(0x0A);
    if (jsr(0x8FA2, func_9011_b0)) return;
    sta_abs(0x6990);
    ldy_imm(0x0C);
    if (jsr(0x8FAA, func_8FF1_b0)) return;
    sta_abs(0x6991);
    ldy_imm(0x0D);
    if (jsr(0x8FB2, func_9001_b0)) return;
    sta_abs(0x6992);
    ldy_imm(0x0E);
    if (jsr(0x8FBA, func_9011_b0)) return;
    sta_abs(0x6993);
    ldy_imm(0x10);
    if (jsr(0x8FC2, func_8FF1_b0)) return;
    sta_abs(0x6994);
    ldy_imm(0x11);
    if (jsr(0x8FCA, func_9001_b0)) return;
    sta_abs(0x6995);
    ldy_imm(0x12);
    if (jsr(0x8FD2, func_9011_b0)) return;
    sta_abs(0x6996);
    ldy_imm(0x14);
    if (jsr(0x8FDA, func_8FF1_b0)) return;
    sta_abs(0x6997);
    ldy_imm(0x15);
    if (jsr(0x8FE2, func_9001_b0)) return;
    sta_abs(0x6998);
    ldy_imm(0x16);
    if (jsr(0x8FEA, func_9011_b0)) return;
    sta_abs(0x6999);
    return rts();
}

// Byte routines, Y = character number.
//
//   8FF1  LDA $699A,Y      (char << 2) OR (next char >> 4)
//   8FF4  ASL A
//   8FF5  ASL A
//   8FF6  STA $00
//   8FF8  LDA $699B,Y
//   8FFB  JSR $C2BF
//   8FFE  ORA $00
//   9000  RTS
void func_8FF1_b0() {
    ROUTINE();
    lda_absy(game::PasswordChars);
    asl_a();
    asl_a();
    sta_zp(KeyFirst);
    lda_absy(game::PasswordChars + 1);
    if (jsr(0x8FFB, func_C2BF)) return;
    ora_zp(KeyFirst);
    return rts();
}

//   9001  LDA $699A,Y      (char << 4) OR (next char >> 2)
//   9004  JSR $C2C5
//   9007  STA $00
//   9009  LDA $699B,Y
//   900C  LSR A
//   900D  LSR A
//   900E  ORA $00
//   9010  RTS
void func_9001_b0() {
    ROUTINE();
    lda_absy(game::PasswordChars);
    if (jsr(0x9004, func_C2C5)) return;
    sta_zp(KeyFirst);
    lda_absy(game::PasswordChars + 1);
    lsr_a();
    lsr_a();
    ora_zp(KeyFirst);
    return rts();
}

//   9011  LDA $699A,Y      ((char AND 3) << 6) OR next char
//   9014  AND #$03
//   9016  LSR A
//   9017  ROR A
//   9018  ROR A
//   9019  ORA $699B,Y
//   901C  RTS
void func_9011_b0() {
    ROUTINE();
    lda_absy(game::PasswordChars);
    and_imm(0x03);
    lsr_a();
    ror_a();
    ror_a();
    ora_absy(game::PasswordChars + 1);
    return rts();
}
