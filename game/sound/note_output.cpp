// Music note output: length bytes, notes and rests of the pulses and the
// triangle, the triangle length rule and the percussion of the noise.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

//   BB46  JMP $BC0E
template <int B>
void body_BB46(int entry) {
    return jmp_to(k_BC0E[B]);
}

void func_BB46_b0() { ROUTINE_ENTRY(body_BB46<0>, 0); }
void func_BB46_b1() { ROUTINE_ENTRY(body_BB46<1>, 0); }
void func_BB46_b2() { ROUTINE_ENTRY(body_BB46<2>, 0); }
void func_BB46_b3() { ROUTINE_ENTRY(body_BB46<3>, 0); }
void func_BB46_b4() { ROUTINE_ENTRY(body_BB46<4>, 0); }
void func_BB46_b5() { ROUTINE_ENTRY(body_BB46<5>, 0); }

//   BB49  JMP $BBE7
template <int B>
void body_BB49(int entry) {
    return jmp_to(k_BBE7[B]);
}

void func_BB49_b0() { ROUTINE_ENTRY(body_BB49<0>, 0); }
void func_BB49_b1() { ROUTINE_ENTRY(body_BB49<1>, 0); }
void func_BB49_b2() { ROUTINE_ENTRY(body_BB49<2>, 0); }
void func_BB49_b3() { ROUTINE_ENTRY(body_BB49<3>, 0); }
void func_BB49_b4() { ROUTINE_ENTRY(body_BB49<4>, 0); }
void func_BB49_b5() { ROUTINE_ENTRY(body_BB49<5>, 0); }

// Note output of channel X for the stream byte in Y: a length byte sets
// the note length (and on the triangle its control value) and the next
// byte is the note; pulse and triangle notes set the period shadow, rests
// keep it; the registers are written unless an effect holds the channel;
// the length counter is reloaded and the step goes on at the next channel.
//
//   BB4C  TYA
//   BB4D  AND #$B0
//   BB4F  CMP #$B0
//   BB51  BNE $BB70
//   BB53  TYA               length byte
//   BB54  AND #$0F
//   BB56  CLC
//   BB57  ADC $062B         length base
//   BB5A  TAY
//   BB5B  LDA $BF27,Y       MusicLengthTable
//   BB5E  STA $0620,X       MusicNoteLength
//   BB61  TAY
//   BB62  TXA
//   BB63  CMP #$02
//   BB65  BEQ $BB49         triangle length rule
//   BB67  LDY $0638,X
//   BB6A  INC $0638,X
//   BB6D  LDA ($E6),Y
//   BB6F  TAY
//   BB70  TXA
//   BB71  CMP #$03
//   BB73  BEQ $BB46         noise
//   BB75  PHA
//   BB76  LDX $064B
//   BB79  LDA $BEA8,Y       MusicPeriodTable, low
//   BB7C  BEQ $BB89         a rest
//   BB7E  STA $0600,X       ChannelPeriodShadow
//   BB81  LDA $BEA7,Y
//   BB84  ORA #$08
//   BB86  STA $0601,X
//   BB89  TAY
//   BB8A  PLA
//   BB8B  TAX
//   BB8C  TYA
//   BB8D  BNE $BB9E
//   BB8F  LDA #$00          rest: $00 on the triangle, $10 on a pulse
//   BB91  STA $EA
//   BB93  TXA
//   BB94  CMP #$02
//   BB96  BEQ $BBA3
//   BB98  LDA #$10
//   BB9A  STA $EA
//   BB9C  BNE $BBA3
//   BB9E  LDA $0628,X       MusicControlSetting
//   BBA1  STA $EA
//   BBA3  TXA
//   BBA4  DEC $0653,X       held when EffectBusy is X + 1
//   BBA7  CMP $0653,X
//   BBAA  BEQ $BBE1
//   BBAC  INC $0653,X
//   BBAF  LDY $064B
//   BBB2  TXA
//   BBB3  CMP #$02
//   BBB5  BEQ $BBBC
//   BBB7  LDA $062E,X       instrument: the envelope writes the volume
//   BBBA  BNE $BBC1
//   BBBC  LDA $EA
//   BBBE  STA $4000,Y
//   BBC1  LDA $EA
//   BBC3  STA $066C,X       MusicNoteControl
//   BBC6  LDA $0600,Y
//   BBC9  STA $4002,Y
//   BBCC  LDA $0601,Y
//   BBCF  STA $4003,Y
//   BBD2  LDA $0648,X       MusicSweepSetting
//   BBD5  STA $4001,Y
//   BBD8  LDA $0620,X
//   BBDB  STA $0640,X
//   BBDE  JMP $BAE3
//   BBE1  INC $0653,X
//   BBE4  JMP $BBD8
template <int B>
void body_BB4C(int entry) {
    tya();
    and_imm(0xB0);
    cmp_imm(0xB0);
    if (bne()) goto L_BB70;
    tya();
    and_imm(0x0F);
    clc();
    adc_abs(0x062B);
    tay();
    lda_absy(0xBF27);
    sta_absx(0x0620);
    tay();
    txa();
    cmp_imm(0x02);
    if (beq()) return transfer_dispatch(0xBB49);
    ldy_absx(0x0638);
    inc_absx(0x0638);
    lda_indy(0xE6);
    tay();
L_BB70:
    txa();
    cmp_imm(0x03);
    if (beq()) return transfer_dispatch(0xBB46);
    pha();
    ldx_abs(0x064B);
    lda_absy(0xBEA8);
    if (beq()) goto L_BB89;
    sta_absx(0x0600);
    lda_absy(0xBEA7);
    ora_imm(0x08);
    sta_absx(0x0601);
L_BB89:
    tay();
    pla();
    tax();
    tya();
    if (bne()) goto L_BB9E;
    lda_imm(0x00);
    sta_zp(0xEA);
    txa();
    cmp_imm(0x02);
    if (beq()) goto L_BBA3;
    lda_imm(0x10);
    sta_zp(0xEA);
    if (bne()) goto L_BBA3;
L_BB9E:
    lda_absx(0x0628);
    sta_zp(0xEA);
L_BBA3:
    txa();
    dec_absx(0x0653);
    cmp_absx(0x0653);
    if (beq()) goto L_BBE1;
    inc_absx(0x0653);
    ldy_abs(0x064B);
    txa();
    cmp_imm(0x02);
    if (beq()) goto L_BBBC;
    lda_absx(0x062E);
    if (bne()) goto L_BBC1;
L_BBBC:
    lda_zp(0xEA);
    sta_absy(0x4000);
L_BBC1:
    lda_zp(0xEA);
    sta_absx(0x066C);
    lda_absy(0x0600);
    sta_absy(0x4002);
    lda_absy(0x0601);
    sta_absy(0x4003);
    lda_absx(0x0648);
    sta_absy(0x4001);
L_BBD8:
    lda_absx(0x0620);
    sta_absx(0x0640);
    return jmp_back_to_step(k_BAE3[B]);
L_BBE1:
    inc_absx(0x0653);
    jmp(); goto L_BBD8;
}

void func_BB4C_b0() { ROUTINE_ENTRY(body_BB4C<0>, 0); }
void func_BB4C_b1() { ROUTINE_ENTRY(body_BB4C<1>, 0); }
void func_BB4C_b2() { ROUTINE_ENTRY(body_BB4C<2>, 0); }
void func_BB4C_b3() { ROUTINE_ENTRY(body_BB4C<3>, 0); }
void func_BB4C_b4() { ROUTINE_ENTRY(body_BB4C<4>, 0); }
void func_BB4C_b5() { ROUTINE_ENTRY(body_BB4C<5>, 0); }

// The note after a length byte.
//
//   BB67  LDY $0638,X
//   BB6A  INC $0638,X
//   BB6D  LDA ($E6),Y
//   BB6F  TAY
//   BB70  TXA
//   BB71  CMP #$03
//   BB73  BEQ $BB46
//   BB75  PHA
//   BB76  LDX $064B
//   BB79  LDA $BEA8,Y
//   BB7C  BEQ $BB89
//   BB7E  STA $0600,X
//   BB81  LDA $BEA7,Y
//   BB84  ORA #$08
//   BB86  STA $0601,X
//   BB89  TAY
//   BB8A  PLA
//   BB8B  TAX
//   BB8C  TYA
//   BB8D  BNE $BB9E
//   BB8F  LDA #$00
//   BB91  STA $EA
//   BB93  TXA
//   BB94  CMP #$02
//   BB96  BEQ $BBA3
//   BB98  LDA #$10
//   BB9A  STA $EA
//   BB9C  BNE $BBA3
//   BB9E  LDA $0628,X
//   BBA1  STA $EA
//   BBA3  TXA
//   BBA4  DEC $0653,X
//   BBA7  CMP $0653,X
//   BBAA  BEQ $BBE1
//   BBAC  INC $0653,X
//   BBAF  LDY $064B
//   BBB2  TXA
//   BBB3  CMP #$02
//   BBB5  BEQ $BBBC
//   BBB7  LDA $062E,X
//   BBBA  BNE $BBC1
//   BBBC  LDA $EA
//   BBBE  STA $4000,Y
//   BBC1  LDA $EA
//   BBC3  STA $066C,X
//   BBC6  LDA $0600,Y
//   BBC9  STA $4002,Y
//   BBCC  LDA $0601,Y
//   BBCF  STA $4003,Y
//   BBD2  LDA $0648,X
//   BBD5  STA $4001,Y
//   BBD8  LDA $0620,X
//   BBDB  STA $0640,X
//   BBDE  JMP $BAE3
//   BBE1  INC $0653,X
//   BBE4  JMP $BBD8
template <int B>
void body_BB67(int entry) {
    ldy_absx(0x0638);
    inc_absx(0x0638);
    lda_indy(0xE6);
    tay();
    txa();
    cmp_imm(0x03);
    if (beq()) return transfer_dispatch(0xBB46);
    pha();
    ldx_abs(0x064B);
    lda_absy(0xBEA8);
    if (beq()) goto L_BB89;
    sta_absx(0x0600);
    lda_absy(0xBEA7);
    ora_imm(0x08);
    sta_absx(0x0601);
L_BB89:
    tay();
    pla();
    tax();
    tya();
    if (bne()) goto L_BB9E;
    lda_imm(0x00);
    sta_zp(0xEA);
    txa();
    cmp_imm(0x02);
    if (beq()) goto L_BBA3;
    lda_imm(0x10);
    sta_zp(0xEA);
    if (bne()) goto L_BBA3;
L_BB9E:
    lda_absx(0x0628);
    sta_zp(0xEA);
L_BBA3:
    txa();
    dec_absx(0x0653);
    cmp_absx(0x0653);
    if (beq()) goto L_BBE1;
    inc_absx(0x0653);
    ldy_abs(0x064B);
    txa();
    cmp_imm(0x02);
    if (beq()) goto L_BBBC;
    lda_absx(0x062E);
    if (bne()) goto L_BBC1;
L_BBBC:
    lda_zp(0xEA);
    sta_absy(0x4000);
L_BBC1:
    lda_zp(0xEA);
    sta_absx(0x066C);
    lda_absy(0x0600);
    sta_absy(0x4002);
    lda_absy(0x0601);
    sta_absy(0x4003);
    lda_absx(0x0648);
    sta_absy(0x4001);
L_BBD8:
    lda_absx(0x0620);
    sta_absx(0x0640);
    return jmp_back_to_step(k_BAE3[B]);
L_BBE1:
    inc_absx(0x0653);
    jmp(); goto L_BBD8;
}

void func_BB67_b0() { ROUTINE_ENTRY(body_BB67<0>, 0); }
void func_BB67_b1() { ROUTINE_ENTRY(body_BB67<1>, 0); }
void func_BB67_b2() { ROUTINE_ENTRY(body_BB67<2>, 0); }
void func_BB67_b3() { ROUTINE_ENTRY(body_BB67<3>, 0); }
void func_BB67_b4() { ROUTINE_ENTRY(body_BB67<4>, 0); }
void func_BB67_b5() { ROUTINE_ENTRY(body_BB67<5>, 0); }

// The length counter reloaded, on to the next channel.
//
//   BBD8  LDA $0620,X
//   BBDB  STA $0640,X       MusicLengthCounter
//   BBDE  JMP $BAE3
template <int B>
void body_BBD8(int entry) {
    lda_absx(0x0620);
    sta_absx(0x0640);
    return jmp_back_to_step(k_BAE3[B]);
}

void func_BBD8_b0() { ROUTINE_ENTRY(body_BBD8<0>, 0); }
void func_BBD8_b1() { ROUTINE_ENTRY(body_BBD8<1>, 0); }
void func_BBD8_b2() { ROUTINE_ENTRY(body_BBD8<2>, 0); }
void func_BBD8_b3() { ROUTINE_ENTRY(body_BBD8<3>, 0); }
void func_BBD8_b4() { ROUTINE_ENTRY(body_BBD8<4>, 0); }
void func_BBD8_b5() { ROUTINE_ENTRY(body_BBD8<5>, 0); }

// Triangle length rule: the low nibble of the song's triangle setting, or
// $FF for a high nibble, or (length - 1) x 4 up to $3C; then the note.
//
//   BBE7  LDA $062D
//   BBEA  AND #$0F
//   BBEC  BNE $BC08
//   BBEE  LDA $062D
//   BBF1  AND #$F0
//   BBF3  BEQ $BBF9
//   BBF5  LDA #$FF
//   BBF7  BNE $BC08
//   BBF9  TYA
//   BBFA  JMP $BBFD
//   BBFD  CLC
//   BBFE  ADC #$FF
//   BC00  ASL A
//   BC01  ASL A
//   BC02  CMP #$3C
//   BC04  BCC $BC08
//   BC06  LDA #$3C
//   BC08  STA $062A         MusicControlSetting, triangle
//   BC0B  JMP $BB67
template <int B>
void body_BBE7(int entry) {
    switch (entry) {
        case 1: goto L_BBFD;
    }
    lda_abs(0x062D);
    and_imm(0x0F);
    if (bne()) goto L_BC08;
    lda_abs(0x062D);
    and_imm(0xF0);
    if (beq()) goto L_BBF9;
    lda_imm(0xFF);
    if (bne()) goto L_BC08;
L_BBF9:
    tya();
    jmp(); goto L_BBFD;
L_BBFD:
    clc();
    adc_imm(0xFF);
    asl_a();
    asl_a();
    cmp_imm(0x3C);
    if (bcc()) goto L_BC08;
    lda_imm(0x3C);
L_BC08:
    sta_abs(0x062A);
    return jmp_to(k_BB67[B]);
}

void func_BBE7_b0() { ROUTINE_ENTRY(body_BBE7<0>, 0); }
void func_BBE7_b1() { ROUTINE_ENTRY(body_BBE7<1>, 0); }
void func_BBE7_b2() { ROUTINE_ENTRY(body_BBE7<2>, 0); }
void func_BBE7_b3() { ROUTINE_ENTRY(body_BBE7<3>, 0); }
void func_BBE7_b4() { ROUTINE_ENTRY(body_BBE7<4>, 0); }
void func_BBE7_b5() { ROUTINE_ENTRY(body_BBE7<5>, 0); }
void func_BBFD_b0() { ROUTINE_ENTRY(body_BBE7<0>, 1); }
void func_BBFD_b1() { ROUTINE_ENTRY(body_BBE7<1>, 1); }
void func_BBFD_b2() { ROUTINE_ENTRY(body_BBE7<2>, 1); }
void func_BBFD_b3() { ROUTINE_ENTRY(body_BBE7<3>, 1); }
void func_BBFD_b4() { ROUTINE_ENTRY(body_BBE7<4>, 1); }
void func_BBFD_b5() { ROUTINE_ENTRY(body_BBE7<5>, 1); }

// Noise note: the percussion entry unless a noise effect with mask bits
// 2-7 plays.
//
//   BC0E  LDA $0688
//   BC11  AND #$FC
//   BC13  BNE $BC27
//   BC15  LDA $B230,Y       PercussionTable
//   BC18  STA $400C
//   BC1B  LDA $B231,Y
//   BC1E  STA $400E
//   BC21  LDA $B232,Y
//   BC24  STA $400F
//   BC27  JMP $BBD8
template <int B>
void body_BC0E(int entry) {
    lda_abs(0x0688);
    and_imm(0xFC);
    if (bne()) goto L_BC27;
    lda_absy(0xB230);
    sta_abs(0x400C);
    lda_absy(0xB231);
    sta_abs(0x400E);
    lda_absy(0xB232);
    sta_abs(0x400F);
L_BC27:
    return jmp_to(k_BBD8[B]);
}

void func_BC0E_b0() { ROUTINE_ENTRY(body_BC0E<0>, 0); }
void func_BC0E_b1() { ROUTINE_ENTRY(body_BC0E<1>, 0); }
void func_BC0E_b2() { ROUTINE_ENTRY(body_BC0E<2>, 0); }
void func_BC0E_b3() { ROUTINE_ENTRY(body_BC0E<3>, 0); }
void func_BC0E_b4() { ROUTINE_ENTRY(body_BC0E<4>, 0); }
void func_BC0E_b5() { ROUTINE_ENTRY(body_BC0E<5>, 0); }

// Not a routine: the operand bytes of the noise note's second load decoded
// as code.
//
//   BC1C  AND ($B2),Y
//   BC1E  STA $400E
//   BC21  LDA $B232,Y
//   BC24  STA $400F
//   BC27  JMP $BBD8
template <int B>
void body_BC1C(int entry) {
    and_indy(0xB2);
    sta_abs(0x400E);
    lda_absy(0xB232);
    sta_abs(0x400F);
    return jmp_to(k_BBD8[B]);
}

void func_BC1C_b0() { ROUTINE_ENTRY(body_BC1C<0>, 0); }
void func_BC1C_b1() { ROUTINE_ENTRY(body_BC1C<1>, 0); }
void func_BC1C_b2() { ROUTINE_ENTRY(body_BC1C<2>, 0); }
void func_BC1C_b3() { ROUTINE_ENTRY(body_BC1C<3>, 0); }
void func_BC1C_b4() { ROUTINE_ENTRY(body_BC1C<4>, 0); }
void func_BC1C_b5() { ROUTINE_ENTRY(body_BC1C<5>, 0); }

// Not a routine: the operand bytes of the third load, two-cycle no-ops.
//
//   BC22  NOP               byte $32
//   BC23  NOP               byte $B2
//   BC24  STA $400F
//   BC27  JMP $BBD8
template <int B>
void body_BC22(int entry) {
    nop();
    nop();
    sta_abs(0x400F);
    return jmp_to(k_BBD8[B]);
}

void func_BC22_b0() { ROUTINE_ENTRY(body_BC22<0>, 0); }
void func_BC22_b1() { ROUTINE_ENTRY(body_BC22<1>, 0); }
void func_BC22_b2() { ROUTINE_ENTRY(body_BC22<2>, 0); }
void func_BC22_b3() { ROUTINE_ENTRY(body_BC22<3>, 0); }
void func_BC22_b4() { ROUTINE_ENTRY(body_BC22<4>, 0); }
void func_BC22_b5() { ROUTINE_ENTRY(body_BC22<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(BB46, 0),
    DISPATCH_ROW_BANK(BB46, 1),
    DISPATCH_ROW_BANK(BB46, 2),
    DISPATCH_ROW_BANK(BB46, 3),
    DISPATCH_ROW_BANK(BB46, 4),
    DISPATCH_ROW_BANK(BB46, 5),
    DISPATCH_ROW_BANK(BB49, 0),
    DISPATCH_ROW_BANK(BB49, 1),
    DISPATCH_ROW_BANK(BB49, 2),
    DISPATCH_ROW_BANK(BB49, 3),
    DISPATCH_ROW_BANK(BB49, 4),
    DISPATCH_ROW_BANK(BB49, 5),
    DISPATCH_ROW_BANK(BB4C, 0),
    DISPATCH_ROW_BANK(BB4C, 1),
    DISPATCH_ROW_BANK(BB4C, 2),
    DISPATCH_ROW_BANK(BB4C, 3),
    DISPATCH_ROW_BANK(BB4C, 4),
    DISPATCH_ROW_BANK(BB4C, 5),
    DISPATCH_ROW_BANK(BB67, 0),
    DISPATCH_ROW_BANK(BB67, 1),
    DISPATCH_ROW_BANK(BB67, 2),
    DISPATCH_ROW_BANK(BB67, 3),
    DISPATCH_ROW_BANK(BB67, 4),
    DISPATCH_ROW_BANK(BB67, 5),
    DISPATCH_ROW_BANK(BBD8, 0),
    DISPATCH_ROW_BANK(BBD8, 1),
    DISPATCH_ROW_BANK(BBD8, 2),
    DISPATCH_ROW_BANK(BBD8, 3),
    DISPATCH_ROW_BANK(BBD8, 4),
    DISPATCH_ROW_BANK(BBD8, 5),
    DISPATCH_ROW_BANK(BBE7, 0),
    DISPATCH_ROW_BANK(BBE7, 1),
    DISPATCH_ROW_BANK(BBE7, 2),
    DISPATCH_ROW_BANK(BBE7, 3),
    DISPATCH_ROW_BANK(BBE7, 4),
    DISPATCH_ROW_BANK(BBE7, 5),
    DISPATCH_ROW_BANK(BBFD, 0),
    DISPATCH_ROW_BANK(BBFD, 1),
    DISPATCH_ROW_BANK(BBFD, 2),
    DISPATCH_ROW_BANK(BBFD, 3),
    DISPATCH_ROW_BANK(BBFD, 4),
    DISPATCH_ROW_BANK(BBFD, 5),
    DISPATCH_ROW_BANK(BC0E, 0),
    DISPATCH_ROW_BANK(BC0E, 1),
    DISPATCH_ROW_BANK(BC0E, 2),
    DISPATCH_ROW_BANK(BC0E, 3),
    DISPATCH_ROW_BANK(BC0E, 4),
    DISPATCH_ROW_BANK(BC0E, 5),
    DISPATCH_ROW_BANK(BC1C, 0),
    DISPATCH_ROW_BANK(BC1C, 1),
    DISPATCH_ROW_BANK(BC1C, 2),
    DISPATCH_ROW_BANK(BC1C, 3),
    DISPATCH_ROW_BANK(BC1C, 4),
    DISPATCH_ROW_BANK(BC1C, 5),
    DISPATCH_ROW_BANK(BC22, 0),
    DISPATCH_ROW_BANK(BC22, 1),
    DISPATCH_ROW_BANK(BC22, 2),
    DISPATCH_ROW_BANK(BC22, 3),
    DISPATCH_ROW_BANK(BC22, 4),
    DISPATCH_ROW_BANK(BC22, 5),
};
}  // namespace

extern const DispatchList game_sound_note_output_dispatch = {rows, std::size(rows)};
