// The music step: the stream sequencer of the four channels, its loop
// commands and the song end.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Song end: the sound reset without the repeat flag, else the restart of
// the song in the next frame.
//
//   B420  LDA $062C         repeat flag
//   B423  BEQ $B434
//   B425  LDA $068D
//   B428  STA $065D         SongRestartMask
//   B42B  RTS
template <int B>
void body_B420(int entry) {
    lda_abs(0x062C);
    if (beq()) return transfer_dispatch(0xB434);
    lda_abs(0x068D);
    sta_abs(0x065D);
    return rts();
}

void func_B420_b0() { ROUTINE_ENTRY(body_B420<0>, 0); }
void func_B420_b1() { ROUTINE_ENTRY(body_B420<1>, 0); }
void func_B420_b2() { ROUTINE_ENTRY(body_B420<2>, 0); }
void func_B420_b3() { ROUTINE_ENTRY(body_B420<3>, 0); }
void func_B420_b4() { ROUTINE_ENTRY(body_B420<4>, 0); }
void func_B420_b5() { ROUTINE_ENTRY(body_B420<5>, 0); }

//   BACD  JSR $B420
//   BAD0  RTS
template <int B>
void body_BACD(int entry) {
    if (jsr(0xBACD, k_B420[B])) return;
    return rts();
}

void func_BACD_b0() { ROUTINE_ENTRY(body_BACD<0>, 0); }
void func_BACD_b1() { ROUTINE_ENTRY(body_BACD<1>, 0); }
void func_BACD_b2() { ROUTINE_ENTRY(body_BACD<2>, 0); }
void func_BACD_b3() { ROUTINE_ENTRY(body_BACD<3>, 0); }
void func_BACD_b4() { ROUTINE_ENTRY(body_BACD<4>, 0); }
void func_BACD_b5() { ROUTINE_ENTRY(body_BACD<5>, 0); }

//   BAD1  JSR $BA67
//   BAD4  RTS
template <int B>
void body_BAD1(int entry) {
    if (jsr(0xBAD1, k_BA67[B])) return;
    return rts();
}

void func_BAD1_b0() { ROUTINE_ENTRY(body_BAD1<0>, 0); }
void func_BAD1_b1() { ROUTINE_ENTRY(body_BAD1<1>, 0); }
void func_BAD1_b2() { ROUTINE_ENTRY(body_BAD1<2>, 0); }
void func_BAD1_b3() { ROUTINE_ENTRY(body_BAD1<3>, 0); }
void func_BAD1_b4() { ROUTINE_ENTRY(body_BAD1<4>, 0); }
void func_BAD1_b5() { ROUTINE_ENTRY(body_BAD1<5>, 0); }

// The music step: the envelope restart, then for pulse 1, pulse 2,
// triangle and noise with a stream the countdown of the note and, when it
// runs out, the stream: loop commands here, notes through the note output,
// which comes back to the next channel; the end byte ends the song.
//
//   BAD5  JSR $BA23
//   BAD8  LDA #$00
//   BADA  TAX
//   BADB  STA $064B         MusicRegisterOffset
//   BADE  BEQ $BAF2
//   BAE0  TXA
//   BAE1  LSR A
//   BAE2  TAX
//   BAE3  INX
//   BAE4  TXA
//   BAE5  CMP #$04
//   BAE7  BEQ $BAD1
//   BAE9  LDA $064B
//   BAEC  CLC
//   BAED  ADC #$04
//   BAEF  STA $064B
//   BAF2  TXA
//   BAF3  ASL A
//   BAF4  TAX
//   BAF5  LDA $0630,X       MusicChannelPointers
//   BAF8  STA $E6
//   BAFA  LDA $0631,X
//   BAFD  STA $E7
//   BAFF  LDA $0631,X
//   BB02  BEQ $BAE0         no stream
//   BB04  TXA
//   BB05  LSR A
//   BB06  TAX
//   BB07  DEC $0640,X       MusicLengthCounter
//   BB0A  BNE $BAE3
//   BB0C  LDY $0638,X       MusicStreamOffset
//   BB0F  INC $0638,X
//   BB12  LDA ($E6),Y
//   BB14  BEQ $BACD         end of the stream
//   BB16  TAY
//   BB17  CMP #$FF
//   BB19  BEQ $BB24
//   BB1B  AND #$C0
//   BB1D  CMP #$C0
//   BB1F  BEQ $BB34
//   BB21  JMP $BB4C         a note: back at the next channel
//   BB24  LDA $0624,X       loop end: MusicLoopCount
//   BB27  BEQ $BB43
//   BB29  DEC $0624,X
//   BB2C  LDA $063C,X       MusicLoopStart
//   BB2F  STA $0638,X
//   BB32  BNE $BB43
//   BB34  TYA               loop start
//   BB35  AND #$3F
//   BB37  STA $0624,X
//   BB3A  DEC $0624,X
//   BB3D  LDA $0638,X
//   BB40  STA $063C,X
//   BB43  JMP $BB0C
template <int B>
void body_BAD5(int entry) {
    music_step_entered();
    switch (entry) {
        case 1: goto L_BB0C;
        case 2: goto L_BAE3;
        case 3: goto L_BAE0;
    }
    if (jsr(0xBAD5, k_BA23[B])) return;
    lda_imm(0x00);
    tax();
    sta_abs(0x064B);
    if (beq()) goto L_BAF2;
L_BAE0:
    txa();
    lsr_a();
    tax();
L_BAE3:
    inx();
    txa();
    cmp_imm(0x04);
    if (beq()) return transfer_dispatch(0xBAD1);
    lda_abs(0x064B);
    clc();
    adc_imm(0x04);
    sta_abs(0x064B);
L_BAF2:
    txa();
    asl_a();
    tax();
    lda_absx(0x0630);
    sta_zp(0xE6);
    lda_absx(0x0631);
    sta_zp(0xE7);
    lda_absx(0x0631);
    if (beq_back()) goto L_BAE0;
    txa();
    lsr_a();
    tax();
    dec_absx(0x0640);
    if (bne_back()) goto L_BAE3;
L_BB0C:
    ldy_absx(0x0638);
    inc_absx(0x0638);
    lda_indy(0xE6);
    if (beq()) return transfer_dispatch(0xBACD);
    tay();
    cmp_imm(0xFF);
    if (beq()) goto L_BB24;
    and_imm(0xC0);
    cmp_imm(0xC0);
    if (beq()) goto L_BB34;
    jmp_note_output(k_BB4C[B]); goto L_BAE3;
L_BB24:
    lda_absx(0x0624);
    if (beq()) goto L_BB43;
    dec_absx(0x0624);
    lda_absx(0x063C);
    sta_absx(0x0638);
    if (bne()) goto L_BB43;
L_BB34:
    tya();
    and_imm(0x3F);
    sta_absx(0x0624);
    dec_absx(0x0624);
    lda_absx(0x0638);
    sta_absx(0x063C);
L_BB43:
    if (jmp_loop_guarded()) return transfer(k_B434[B]);
    goto L_BB0C;
}

void func_BAD5_b0() { ROUTINE_ENTRY(body_BAD5<0>, 0); }
void func_BAD5_b1() { ROUTINE_ENTRY(body_BAD5<1>, 0); }
void func_BAD5_b2() { ROUTINE_ENTRY(body_BAD5<2>, 0); }
void func_BAD5_b3() { ROUTINE_ENTRY(body_BAD5<3>, 0); }
void func_BAD5_b4() { ROUTINE_ENTRY(body_BAD5<4>, 0); }
void func_BAD5_b5() { ROUTINE_ENTRY(body_BAD5<5>, 0); }
void func_BB0C_b0() { ROUTINE_ENTRY(body_BAD5<0>, 1); }
void func_BB0C_b1() { ROUTINE_ENTRY(body_BAD5<1>, 1); }
void func_BB0C_b2() { ROUTINE_ENTRY(body_BAD5<2>, 1); }
void func_BB0C_b3() { ROUTINE_ENTRY(body_BAD5<3>, 1); }
void func_BB0C_b4() { ROUTINE_ENTRY(body_BAD5<4>, 1); }
void func_BB0C_b5() { ROUTINE_ENTRY(body_BAD5<5>, 1); }
void func_BAE3_b0() { ROUTINE_ENTRY(body_BAD5<0>, 2); }
void func_BAE3_b1() { ROUTINE_ENTRY(body_BAD5<1>, 2); }
void func_BAE3_b2() { ROUTINE_ENTRY(body_BAD5<2>, 2); }
void func_BAE3_b3() { ROUTINE_ENTRY(body_BAD5<3>, 2); }
void func_BAE3_b4() { ROUTINE_ENTRY(body_BAD5<4>, 2); }
void func_BAE3_b5() { ROUTINE_ENTRY(body_BAD5<5>, 2); }
void func_BAE0_b0() { ROUTINE_ENTRY(body_BAD5<0>, 3); }
void func_BAE0_b1() { ROUTINE_ENTRY(body_BAD5<1>, 3); }
void func_BAE0_b2() { ROUTINE_ENTRY(body_BAD5<2>, 3); }
void func_BAE0_b3() { ROUTINE_ENTRY(body_BAD5<3>, 3); }
void func_BAE0_b4() { ROUTINE_ENTRY(body_BAD5<4>, 3); }
void func_BAE0_b5() { ROUTINE_ENTRY(body_BAD5<5>, 3); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B420, 0),
    DISPATCH_ROW_BANK(B420, 1),
    DISPATCH_ROW_BANK(B420, 2),
    DISPATCH_ROW_BANK(B420, 3),
    DISPATCH_ROW_BANK(B420, 4),
    DISPATCH_ROW_BANK(B420, 5),
    DISPATCH_ROW_BANK(BACD, 0),
    DISPATCH_ROW_BANK(BACD, 1),
    DISPATCH_ROW_BANK(BACD, 2),
    DISPATCH_ROW_BANK(BACD, 3),
    DISPATCH_ROW_BANK(BACD, 4),
    DISPATCH_ROW_BANK(BACD, 5),
    DISPATCH_ROW_BANK(BAD1, 0),
    DISPATCH_ROW_BANK(BAD1, 1),
    DISPATCH_ROW_BANK(BAD1, 2),
    DISPATCH_ROW_BANK(BAD1, 3),
    DISPATCH_ROW_BANK(BAD1, 4),
    DISPATCH_ROW_BANK(BAD1, 5),
    DISPATCH_ROW_BANK(BAD5, 0),
    DISPATCH_ROW_BANK(BAD5, 1),
    DISPATCH_ROW_BANK(BAD5, 2),
    DISPATCH_ROW_BANK(BAD5, 3),
    DISPATCH_ROW_BANK(BAD5, 4),
    DISPATCH_ROW_BANK(BAD5, 5),
    DISPATCH_ROW_BANK(BB0C, 0),
    DISPATCH_ROW_BANK(BB0C, 1),
    DISPATCH_ROW_BANK(BB0C, 2),
    DISPATCH_ROW_BANK(BB0C, 3),
    DISPATCH_ROW_BANK(BB0C, 4),
    DISPATCH_ROW_BANK(BB0C, 5),
    DISPATCH_ROW_BANK(BAE3, 0),
    DISPATCH_ROW_BANK(BAE3, 1),
    DISPATCH_ROW_BANK(BAE3, 2),
    DISPATCH_ROW_BANK(BAE3, 3),
    DISPATCH_ROW_BANK(BAE3, 4),
    DISPATCH_ROW_BANK(BAE3, 5),
    DISPATCH_ROW_BANK(BAE0, 0),
    DISPATCH_ROW_BANK(BAE0, 1),
    DISPATCH_ROW_BANK(BAE0, 2),
    DISPATCH_ROW_BANK(BAE0, 3),
    DISPATCH_ROW_BANK(BAE0, 4),
    DISPATCH_ROW_BANK(BAE0, 5),
};
}  // namespace

extern const DispatchList game_sound_sequencer_dispatch = {rows, std::size(rows)};
