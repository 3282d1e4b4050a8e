// Song start: the start entries with their pulse control bytes, the header
// copy and the continue entry that plays one step of the song.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Continue: one music step of bank 0's translation while a song plays.
//
//   BC7B  LDA $068D         SoundCurrent, song
//   BC7E  BEQ $BC93
//   BC80  JMP $BAD5
//   BC93  RTS
template <int B>
void body_BC7B(int entry) {
    lda_abs(0x068D);
    if (beq()) goto L_BC93;
    return jmp_to(k_BAD5[B]);
L_BC93:
    return rts();
}

void func_BC7B_b0() { ROUTINE_ENTRY(body_BC7B<0>, 0); }

// Bank 1's jump slots to the song start entries.
//
//   BCA7  JMP $BCDA
template <int B>
void body_BCA7(int entry) {
    return jmp_to(func_BCDA_b1);
}

void func_BCA7_b1() { ROUTINE_ENTRY(body_BCA7<1>, 0); }

//   BCAD  JMP $BCCA
template <int B>
void body_BCAD(int entry) {
    return jmp_to(func_BCCA_b1);
}

void func_BCAD_b1() { ROUTINE_ENTRY(body_BCAD<1>, 0); }

//   BCB0  JMP $BCC6
template <int B>
void body_BCB0(int entry) {
    return jmp_to(func_BCC6_b1);
}

void func_BCB0_b1() { ROUTINE_ENTRY(body_BCB0<1>, 0); }

//   BCB3  JMP $BCB9
template <int B>
void body_BCB3(int entry) {
    return jmp_to(func_BCB9_b1);
}

void func_BCB3_b1() { ROUTINE_ENTRY(body_BCB3<1>, 0); }

//   BCAA  JMP $BCD4
template <int B>
void body_BCAA(int entry) {
    return jmp_to(k_BCD4[B]);
}

void func_BCAA_b0() { ROUTINE_ENTRY(body_BCAA<0>, 0); }
void func_BCAA_b1() { ROUTINE_ENTRY(body_BCAA<1>, 0); }
void func_BCAA_b2() { ROUTINE_ENTRY(body_BCAA<2>, 0); }
void func_BCAA_b3() { ROUTINE_ENTRY(body_BCAA<3>, 0); }
void func_BCAA_b4() { ROUTINE_ENTRY(body_BCAA<4>, 0); }
void func_BCAA_b5() { ROUTINE_ENTRY(body_BCAA<5>, 0); }

// Song start: pulse control bytes from A (both) or from X and Y, the
// start, then the first music step at once.
//
//   BCB9  LDA #$B3
//   BCBB  TAX
//   BCBC  TAY
//   BCBD  JSR $BA14
//   BCC0  JSR $BF62
//   BCC3  JMP $BAD5
template <int B>
void body_BCB9(int entry) {
    switch (entry) {
        case 1: goto L_BCBD;
        case 2: goto L_BCBB;
    }
    lda_imm(0xB3);
L_BCBB:
    tax();
    tay();
L_BCBD:
    if (jsr(0xBCBD, k_BA14[B])) return;
    if (jsr(0xBCC0, k_BF62[B])) return;
    return jmp_to(k_BAD5[B]);
}

void func_BCB9_b1() { ROUTINE_ENTRY(body_BCB9<1>, 0); }
void func_BCB9_b2() { ROUTINE_ENTRY(body_BCB9<2>, 0); }
void func_BCB9_b3() { ROUTINE_ENTRY(body_BCB9<3>, 0); }
void func_BCB9_b4() { ROUTINE_ENTRY(body_BCB9<4>, 0); }
void func_BCB9_b5() { ROUTINE_ENTRY(body_BCB9<5>, 0); }
void func_BCBB_b1() { ROUTINE_ENTRY(body_BCB9<1>, 2); }
void func_BCBB_b2() { ROUTINE_ENTRY(body_BCB9<2>, 2); }
void func_BCBB_b3() { ROUTINE_ENTRY(body_BCB9<3>, 2); }
void func_BCBB_b4() { ROUTINE_ENTRY(body_BCB9<4>, 2); }
void func_BCBB_b5() { ROUTINE_ENTRY(body_BCB9<5>, 2); }
void func_BCBD_b0() { ROUTINE_ENTRY(body_BCB9<0>, 1); }
void func_BCBD_b1() { ROUTINE_ENTRY(body_BCB9<1>, 1); }
void func_BCBD_b2() { ROUTINE_ENTRY(body_BCB9<2>, 1); }
void func_BCBD_b3() { ROUTINE_ENTRY(body_BCB9<3>, 1); }
void func_BCBD_b4() { ROUTINE_ENTRY(body_BCB9<4>, 1); }
void func_BCBD_b5() { ROUTINE_ENTRY(body_BCB9<5>, 1); }

// Song start entries with their own control bytes; the branches are
// always taken.
//
//   BCC6  LDA #$34
//   BCC8  BNE $BCBB
template <int B>
void body_BCC6(int entry) {
    lda_imm(0x34);
    if (bne()) return transfer_dispatch(0xBCBB);
}

void func_BCC6_b1() { ROUTINE_ENTRY(body_BCC6<1>, 0); }
void func_BCC6_b2() { ROUTINE_ENTRY(body_BCC6<2>, 0); }
void func_BCC6_b3() { ROUTINE_ENTRY(body_BCC6<3>, 0); }
void func_BCC6_b4() { ROUTINE_ENTRY(body_BCC6<4>, 0); }
void func_BCC6_b5() { ROUTINE_ENTRY(body_BCC6<5>, 0); }

//   BCCA  LDA #$F4
//   BCCC  BNE $BCBB
template <int B>
void body_BCCA(int entry) {
    lda_imm(0xF4);
    if (bne()) return transfer_dispatch(0xBCBB);
}

void func_BCCA_b1() { ROUTINE_ENTRY(body_BCCA<1>, 0); }
void func_BCCA_b2() { ROUTINE_ENTRY(body_BCCA<2>, 0); }
void func_BCCA_b3() { ROUTINE_ENTRY(body_BCCA<3>, 0); }
void func_BCCA_b4() { ROUTINE_ENTRY(body_BCCA<4>, 0); }
void func_BCCA_b5() { ROUTINE_ENTRY(body_BCCA<5>, 0); }

//   BCCE  LDX #$F5
//   BCD0  LDY #$F6
//   BCD2  BNE $BCBD
template <int B>
void body_BCCE(int entry) {
    ldx_imm(0xF5);
    ldy_imm(0xF6);
    if (bne()) return transfer_dispatch(0xBCBD);
}

void func_BCCE_b1() { ROUTINE_ENTRY(body_BCCE<1>, 0); }
void func_BCCE_b2() { ROUTINE_ENTRY(body_BCCE<2>, 0); }
void func_BCCE_b3() { ROUTINE_ENTRY(body_BCCE<3>, 0); }
void func_BCCE_b4() { ROUTINE_ENTRY(body_BCCE<4>, 0); }
void func_BCCE_b5() { ROUTINE_ENTRY(body_BCCE<5>, 0); }

//   BCD4  LDX #$B6
//   BCD6  LDY #$F6
//   BCD8  BNE $BCBD
template <int B>
void body_BCD4(int entry) {
    ldx_imm(0xB6);
    ldy_imm(0xF6);
    if (bne()) return transfer_dispatch(0xBCBD);
}

void func_BCD4_b0() { ROUTINE_ENTRY(body_BCD4<0>, 0); }
void func_BCD4_b1() { ROUTINE_ENTRY(body_BCD4<1>, 0); }
void func_BCD4_b2() { ROUTINE_ENTRY(body_BCD4<2>, 0); }
void func_BCD4_b3() { ROUTINE_ENTRY(body_BCD4<3>, 0); }
void func_BCD4_b4() { ROUTINE_ENTRY(body_BCD4<4>, 0); }
void func_BCD4_b5() { ROUTINE_ENTRY(body_BCD4<5>, 0); }

//   BCDA  LDX #$92
//   BCDC  LDY #$96
//   BCDE  BNE $BCBD
template <int B>
void body_BCDA(int entry) {
    ldx_imm(0x92);
    ldy_imm(0x96);
    if (bne()) return transfer_dispatch(0xBCBD);
}

void func_BCDA_b1() { ROUTINE_ENTRY(body_BCDA<1>, 0); }
void func_BCDA_b2() { ROUTINE_ENTRY(body_BCDA<2>, 0); }
void func_BCDA_b3() { ROUTINE_ENTRY(body_BCDA<3>, 0); }
void func_BCDA_b4() { ROUTINE_ENTRY(body_BCDA<4>, 0); }
void func_BCDA_b5() { ROUTINE_ENTRY(body_BCDA<5>, 0); }

// Sweeps off, pulse control bytes from X and Y.
//
//   BA14  LDA #$7F
//   BA16  STA $0648         MusicSweepSetting
//   BA19  STA $0649
//   BA1C  STX $0628         MusicControlSetting
//   BA1F  STY $0629
//   BA22  RTS
template <int B>
void body_BA14(int entry) {
    lda_imm(0x7F);
    sta_abs(0x0648);
    sta_abs(0x0649);
    stx_abs(0x0628);
    sty_abs(0x0629);
    return rts();
}

void func_BA14_b0() { ROUTINE_ENTRY(body_BA14<0>, 0); }
void func_BA14_b1() { ROUTINE_ENTRY(body_BA14<1>, 0); }
void func_BA14_b2() { ROUTINE_ENTRY(body_BA14<2>, 0); }
void func_BA14_b3() { ROUTINE_ENTRY(body_BA14<3>, 0); }
void func_BA14_b4() { ROUTINE_ENTRY(body_BA14<4>, 0); }
void func_BA14_b5() { ROUTINE_ENTRY(body_BA14<5>, 0); }

// Start of a song: effects cut when another song takes over, the music
// cleared, the song remembered, its header copied from the song table and
// every channel made to read at once.
//
//   BF62  JSR $B42C
//   BF65  LDA $064D         CurrentRequest
//   BF68  STA $068D         SoundCurrent, song
//   BF6B  LDY $065E         SongNumber
//   BF6E  LDA $BC2A,Y       SongTable
//   BF71  TAY
//   BF72  LDX #$00
//   BF74  LDA $BD61,Y       SongHeaderTable
//   BF77  STA $062B,X       SongHeader
//   BF7A  INY
//   BF7B  INX
//   BF7C  CPX #$0D
//   BF7E  BNE $BF74
//   BF80  LDA #$01
//   BF82  STA $0640         MusicLengthCounter
//   BF85  STA $0641
//   BF88  STA $0642
//   BF8B  STA $0643
//   BF8E  LDA #$00
//   BF90  STA $0638         MusicStreamOffset
//   BF93  STA $0639
//   BF96  STA $063A
//   BF99  STA $063B
//   BF9C  RTS
template <int B>
void body_BF62(int entry) {
    if (jsr(0xBF62, k_B42C[B])) return;
    lda_abs(0x064D);
    sta_abs(0x068D);
    ldy_abs(0x065E);
    lda_absy(0xBC2A);
    tay();
    ldx_imm(0x00);
L_BF74:
    lda_absy(0xBD61);
    sta_absx(0x062B);
    iny();
    inx();
    cpx_imm(0x0D);
    if (bne_back()) goto L_BF74;
    lda_imm(0x01);
    sta_abs(0x0640);
    sta_abs(0x0641);
    sta_abs(0x0642);
    sta_abs(0x0643);
    lda_imm(0x00);
    sta_abs(0x0638);
    sta_abs(0x0639);
    sta_abs(0x063A);
    sta_abs(0x063B);
    return rts();
}

void func_BF62_b0() { ROUTINE_ENTRY(body_BF62<0>, 0); }
void func_BF62_b1() { ROUTINE_ENTRY(body_BF62<1>, 0); }
void func_BF62_b2() { ROUTINE_ENTRY(body_BF62<2>, 0); }
void func_BF62_b3() { ROUTINE_ENTRY(body_BF62<3>, 0); }
void func_BF62_b4() { ROUTINE_ENTRY(body_BF62<4>, 0); }
void func_BF62_b5() { ROUTINE_ENTRY(body_BF62<5>, 0); }

// Another song than the one playing: clear the effects and silence; the
// music state is cleared in either case.
//
//   B42C  LDA $068D
//   B42F  CMP $064D
//   B432  BEQ $B43A
//   B434  JSR $B44D
//   B437  JSR $B46E
//   B43A  JSR $B43E
//   B43D  RTS
template <int B>
void body_B42C(int entry) {
    lda_abs(0x068D);
    cmp_abs(0x064D);
    if (beq()) goto L_B43A;
    if (jsr(0xB434, k_B44D[B])) return;
    if (jsr(0xB437, k_B46E[B])) return;
L_B43A:
    if (jsr(0xB43A, k_B43E[B])) return;
    return rts();
}

void func_B42C_b0() { ROUTINE_ENTRY(body_B42C<0>, 0); }
void func_B42C_b1() { ROUTINE_ENTRY(body_B42C<1>, 0); }
void func_B42C_b2() { ROUTINE_ENTRY(body_B42C<2>, 0); }
void func_B42C_b3() { ROUTINE_ENTRY(body_B42C<3>, 0); }
void func_B42C_b4() { ROUTINE_ENTRY(body_B42C<4>, 0); }
void func_B42C_b5() { ROUTINE_ENTRY(body_B42C<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    SOUND_ROW_ANY(BC7B, 0),
    SOUND_ROW_ANY(BCA7, 1),
    SOUND_ROW_ANY(BCAD, 1),
    SOUND_ROW_ANY(BCB0, 1),
    SOUND_ROW_ANY(BCB3, 1),
    DISPATCH_ROW_BANK(BCAA, 0),
    DISPATCH_ROW_BANK(BCAA, 1),
    DISPATCH_ROW_BANK(BCAA, 2),
    DISPATCH_ROW_BANK(BCAA, 3),
    DISPATCH_ROW_BANK(BCAA, 4),
    DISPATCH_ROW_BANK(BCAA, 5),
    DISPATCH_ROW_BANK(BCB9, 1),
    DISPATCH_ROW_BANK(BCB9, 2),
    DISPATCH_ROW_BANK(BCB9, 3),
    DISPATCH_ROW_BANK(BCB9, 4),
    DISPATCH_ROW_BANK(BCB9, 5),
    DISPATCH_ROW_BANK(BCBB, 1),
    DISPATCH_ROW_BANK(BCBB, 2),
    DISPATCH_ROW_BANK(BCBB, 3),
    DISPATCH_ROW_BANK(BCBB, 4),
    DISPATCH_ROW_BANK(BCBB, 5),
    DISPATCH_ROW_BANK(BCBD, 0),
    DISPATCH_ROW_BANK(BCBD, 1),
    DISPATCH_ROW_BANK(BCBD, 2),
    DISPATCH_ROW_BANK(BCBD, 3),
    DISPATCH_ROW_BANK(BCBD, 4),
    DISPATCH_ROW_BANK(BCBD, 5),
    DISPATCH_ROW_BANK(BCC6, 1),
    DISPATCH_ROW_BANK(BCC6, 2),
    DISPATCH_ROW_BANK(BCC6, 3),
    DISPATCH_ROW_BANK(BCC6, 4),
    DISPATCH_ROW_BANK(BCC6, 5),
    DISPATCH_ROW_BANK(BCCA, 1),
    DISPATCH_ROW_BANK(BCCA, 2),
    DISPATCH_ROW_BANK(BCCA, 3),
    DISPATCH_ROW_BANK(BCCA, 4),
    DISPATCH_ROW_BANK(BCCA, 5),
    DISPATCH_ROW_BANK(BCCE, 1),
    DISPATCH_ROW_BANK(BCCE, 2),
    DISPATCH_ROW_BANK(BCCE, 3),
    DISPATCH_ROW_BANK(BCCE, 4),
    DISPATCH_ROW_BANK(BCCE, 5),
    DISPATCH_ROW_BANK(BCD4, 0),
    DISPATCH_ROW_BANK(BCD4, 1),
    DISPATCH_ROW_BANK(BCD4, 2),
    DISPATCH_ROW_BANK(BCD4, 3),
    DISPATCH_ROW_BANK(BCD4, 4),
    DISPATCH_ROW_BANK(BCD4, 5),
    DISPATCH_ROW_BANK(BCDA, 1),
    DISPATCH_ROW_BANK(BCDA, 2),
    DISPATCH_ROW_BANK(BCDA, 3),
    DISPATCH_ROW_BANK(BCDA, 4),
    DISPATCH_ROW_BANK(BCDA, 5),
    DISPATCH_ROW_BANK(BA14, 0),
    DISPATCH_ROW_BANK(BA14, 1),
    DISPATCH_ROW_BANK(BA14, 2),
    DISPATCH_ROW_BANK(BA14, 3),
    DISPATCH_ROW_BANK(BA14, 4),
    DISPATCH_ROW_BANK(BA14, 5),
    DISPATCH_ROW_BANK(BF62, 0),
    DISPATCH_ROW_BANK(BF62, 1),
    DISPATCH_ROW_BANK(BF62, 2),
    DISPATCH_ROW_BANK(BF62, 3),
    DISPATCH_ROW_BANK(BF62, 4),
    DISPATCH_ROW_BANK(BF62, 5),
    DISPATCH_ROW_BANK(B42C, 0),
    DISPATCH_ROW_BANK(B42C, 1),
    DISPATCH_ROW_BANK(B42C, 2),
    DISPATCH_ROW_BANK(B42C, 3),
    DISPATCH_ROW_BANK(B42C, 4),
    DISPATCH_ROW_BANK(B42C, 5),
};
}  // namespace

extern const DispatchList game_sound_song_start_dispatch = {rows, std::size(rows)};
