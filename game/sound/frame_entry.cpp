// The sound driver's frame entry and request dispatch: the per-frame entry
// that the NMI routine reaches at $B3E4 in the mapped bank, the request
// stanzas that name a header in page $B2, the decoder that picks a routine
// from the header's table by the highest set bit of the mask, and the song
// number of the song stanzas.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// The frame entry, once per NMI in the bank mapped at $8000: the frame
// counter first, then a reset request or, in the pause state, the pause
// sound; otherwise the four request chains and the clearing of all six
// request bytes. The BEQ after the reset is always taken ($B434 ends with
// Z set); the song end behind it is reached only by its own callers.
//
//   B3E4  LDA #$C0
//   B3E6  STA $4017         five-step sequence, no frame interrupt
//   B3E9  LDA $0680         SoundRequests
//   B3EC  LSR A             bit 0: reset request
//   B3ED  BCS $B41B
//   B3EF  LDA $1E           GameState
//   B3F1  CMP #$05
//   B3F3  BEQ $B3C9         pause: the pause sound ends the frame
//   B3F5  LDA #$00
//   B3F7  STA $0602         PauseSoundStarted
//   B3FA  JSR $B34B         $0680 chain
//   B3FD  JSR $B37B         $0684 chain
//   B400  JSR $B36D         $0683 chain
//   B403  JSR $BC66         song restart chain
//   B406  LDA #$00
//   B408  STA $0680
//   B40B  STA $0681
//   B40E  STA $0682
//   B411  STA $0683
//   B414  STA $0684
//   B417  STA $0685
//   B41A  RTS
//   B41B  JSR $B434         reset all sound
//   B41E  BEQ $B406         always taken
template <int B>
void body_B3E4(int entry) {
    lda_imm(0xC0);
    sta_abs(0x4017);
    lda_abs(0x0680);
    lsr_a();
    if (bcs()) goto L_B41B;
    lda_zp(0x1E);
    cmp_imm(0x05);
    if (beq()) return transfer_dispatch(0xB3C9);
    lda_imm(0x00);
    sta_abs(0x0602);
    if (jsr(0xB3FA, k_B34B[B])) return;
    if (jsr(0xB3FD, k_B37B[B])) return;
    if (jsr(0xB400, k_B36D[B])) return;
    if (jsr(0xB403, k_BC66[B])) return;
L_B406:
    lda_imm(0x00);
    sta_abs(0x0680);
    sta_abs(0x0681);
    sta_abs(0x0682);
    sta_abs(0x0683);
    sta_abs(0x0684);
    sta_abs(0x0685);
    return rts();
L_B41B:
    if (jsr(0xB41B, k_B434[B])) return;
    if (beq_back()) goto L_B406;
}

void func_B3E4_b0() { ROUTINE_ENTRY(body_B3E4<0>, 0); }
void func_B3E4_b1() { ROUTINE_ENTRY(body_B3E4<1>, 0); }
void func_B3E4_b2() { ROUTINE_ENTRY(body_B3E4<2>, 0); }
void func_B3E4_b3() { ROUTINE_ENTRY(body_B3E4<3>, 0); }
void func_B3E4_b4() { ROUTINE_ENTRY(body_B3E4<4>, 0); }
void func_B3E4_b5() { ROUTINE_ENTRY(body_B3E4<5>, 0); }

// Bank 6 has no driver: the bytes at $B3E4 decode as a load and a BRK,
// which ends the path without an RTS.
//
//   B3E4  LDA $00FC,X
//   B3E7  BRK
template <int B>
void body_B3E4_6(int entry) {
    lda_absx(0x00FC);
    return brk(0xB3E7);
}

void func_B3E4_b6() { ROUTINE_ENTRY(body_B3E4_6<6>, 0); }

// The tail of the clearing run as an entry of its own.
//
//   B40E  STA $0682
//   B411  STA $0683
//   B414  STA $0684
//   B417  STA $0685
//   B41A  RTS
template <int B>
void body_B40E(int entry) {
    sta_abs(0x0682);
    sta_abs(0x0683);
    sta_abs(0x0684);
    sta_abs(0x0685);
    return rts();
}

void func_B40E_b0() { ROUTINE_ENTRY(body_B40E<0>, 0); }
void func_B40E_b1() { ROUTINE_ENTRY(body_B40E<1>, 0); }
void func_B40E_b2() { ROUTINE_ENTRY(body_B40E<2>, 0); }
void func_B40E_b3() { ROUTINE_ENTRY(body_B40E<3>, 0); }
void func_B40E_b4() { ROUTINE_ENTRY(body_B40E<4>, 0); }
void func_B40E_b5() { ROUTINE_ENTRY(body_B40E<5>, 0); }

// The $0680 and $0681 stanzas with the shared tail: mask and header low
// byte, the decoder, then JMP ($E2) through the dispatcher. The BNEs are
// always taken (X is not 0).
//
//   B34B  LDA $0680
//   B34E  LDX #$B9
//   B350  BNE $B367
//   B359  LDA $0681
//   B35C  LDX #$C3
//   B35E  BNE $B367
//   B367  JSR $B4ED         decoder
//   B36A  JMP ($00E2)
template <int B>
void body_B34B(int entry) {
    switch (entry) {
        case 1: goto L_B367;
        case 2: goto L_B359;
    }
    lda_abs(0x0680);
    ldx_imm(0xB9);
    if (bne()) goto L_B367;
L_B359:
    lda_abs(0x0681);
    ldx_imm(0xC3);
    if (bne()) goto L_B367;
L_B367:
    if (jsr(0xB367, k_B4ED[B])) return;
    return jmp_ind_guarded(0x00E2);
}

void func_B34B_b1() { ROUTINE_ENTRY(body_B34B<1>, 0); }
void func_B34B_b2() { ROUTINE_ENTRY(body_B34B<2>, 0); }
void func_B34B_b3() { ROUTINE_ENTRY(body_B34B<3>, 0); }
void func_B34B_b4() { ROUTINE_ENTRY(body_B34B<4>, 0); }
void func_B34B_b5() { ROUTINE_ENTRY(body_B34B<5>, 0); }
void func_B367_b1() { ROUTINE_ENTRY(body_B34B<1>, 1); }
void func_B367_b2() { ROUTINE_ENTRY(body_B34B<2>, 1); }
void func_B367_b3() { ROUTINE_ENTRY(body_B34B<3>, 1); }
void func_B367_b4() { ROUTINE_ENTRY(body_B34B<4>, 1); }
void func_B367_b5() { ROUTINE_ENTRY(body_B34B<5>, 1); }
void func_B359_b1() { ROUTINE_ENTRY(body_B34B<1>, 2); }
void func_B359_b2() { ROUTINE_ENTRY(body_B34B<2>, 2); }
void func_B359_b3() { ROUTINE_ENTRY(body_B34B<3>, 2); }
void func_B359_b4() { ROUTINE_ENTRY(body_B34B<4>, 2); }
void func_B359_b5() { ROUTINE_ENTRY(body_B34B<5>, 2); }

// Bank 0 splits the stanzas into routines of their own.
//
//   B34B  LDA $0680
//   B34E  LDX #$B9
//   B350  BNE $B367
template <int B>
void body_B34B_0(int entry) {
    lda_abs(0x0680);
    ldx_imm(0xB9);
    if (bne()) return transfer_dispatch(0xB367);
}

void func_B34B_b0() { ROUTINE_ENTRY(body_B34B_0<0>, 0); }

//   B359  LDA $0681
//   B35C  LDX #$C3
//   B35E  BNE $B367
template <int B>
void body_B359_0(int entry) {
    lda_abs(0x0681);
    ldx_imm(0xC3);
    if (bne()) return transfer_dispatch(0xB367);
}

void func_B359_b0() { ROUTINE_ENTRY(body_B359_0<0>, 0); }

//   B367  JSR $B4ED         decoder
//   B36A  JMP ($00E2)
template <int B>
void body_B367_0(int entry) {
    if (jsr(0xB367, k_B4ED[B])) return;
    return jmp_ind_guarded(0x00E2);
}

void func_B367_b0() { ROUTINE_ENTRY(body_B367_0<0>, 0); }

// The continuation stanzas of the noise and pulse-1 effects, served for
// every bank.
//
//   B352  LDA $0688         SoundCurrent, noise
//   B355  LDX #$BE
//   B357  BNE $B367
//   B360  LDA $0689         SoundCurrent, pulse 1
//   B363  LDX #$C8
//   B365  BNE $B367
template <int B>
void body_B352(int entry) {
    switch (entry) {
        case 1: goto L_B360;
    }
    lda_abs(0x0688);
    ldx_imm(0xBE);
    if (bne()) return transfer_dispatch(0xB367);
L_B360:
    lda_abs(0x0689);
    ldx_imm(0xC8);
    if (bne()) return transfer_dispatch(0xB367);
}

void func_B352_b0() { ROUTINE_ENTRY(body_B352<0>, 0); }
void func_B360_b0() { ROUTINE_ENTRY(body_B352<0>, 1); }

// The $0683 stanza; in bank 0 its body also holds the triangle
// continuation stanza $B374, served for every bank.
//
//   B36D  LDA $0683
//   B370  LDX #$CD
//   B372  BNE $B367
//   B374  LDA $068B         SoundCurrent, triangle
//   B377  LDX #$D2
//   B379  BNE $B367
template <int B>
void body_B36D(int entry) {
    switch (entry) {
        case 1: goto L_B374;
    }
    lda_abs(0x0683);
    ldx_imm(0xCD);
    if (bne()) return transfer_dispatch(0xB367);
L_B374:
    lda_abs(0x068B);
    ldx_imm(0xD2);
    if (bne()) return transfer_dispatch(0xB367);
}

void func_B36D_b0() { ROUTINE_ENTRY(body_B36D<0>, 0); }
void func_B36D_b1() { ROUTINE_ENTRY(body_B36D<1>, 0); }
void func_B36D_b2() { ROUTINE_ENTRY(body_B36D<2>, 0); }
void func_B36D_b3() { ROUTINE_ENTRY(body_B36D<3>, 0); }
void func_B36D_b4() { ROUTINE_ENTRY(body_B36D<4>, 0); }
void func_B36D_b5() { ROUTINE_ENTRY(body_B36D<5>, 0); }
void func_B374_b0() { ROUTINE_ENTRY(body_B36D<0>, 1); }

// The $0684 stanza: songs 8-15.
//
//   B37B  LDA $0684
//   B37E  LDX #$D7
//   B380  JSR $B4ED         decoder
//   B383  JSR $BC83         song number
//   B386  JSR $BC94         + 8
//   B389  JMP ($00E2)
template <int B>
void body_B37B(int entry) {
    lda_abs(0x0684);
    ldx_imm(0xD7);
    if (jsr(0xB380, k_B4ED[B])) return;
    if (jsr(0xB383, k_BC83[B])) return;
    if (jsr(0xB386, k_BC94[B])) return;
    return jmp_ind_guarded(0x00E2);
}

void func_B37B_b0() { ROUTINE_ENTRY(body_B37B<0>, 0); }
void func_B37B_b1() { ROUTINE_ENTRY(body_B37B<1>, 0); }
void func_B37B_b2() { ROUTINE_ENTRY(body_B37B<2>, 0); }
void func_B37B_b3() { ROUTINE_ENTRY(body_B37B<3>, 0); }
void func_B37B_b4() { ROUTINE_ENTRY(body_B37B<4>, 0); }
void func_B37B_b5() { ROUTINE_ENTRY(body_B37B<5>, 0); }

// The continuation stanza of the two-pulse effects.
//
//   B38C  LDA $068C         SoundCurrent, two-pulse channel
//   B38F  LDX #$DC
//   B391  JMP $B367
template <int B>
void body_B38C(int entry) {
    lda_abs(0x068C);
    ldx_imm(0xDC);
    return jmp_to(k_B367[B]);
}

void func_B38C_b0() { ROUTINE_ENTRY(body_B38C<0>, 0); }

// The $0681 stanza as a subroutine.
//
//   B394  JSR $B359
//   B397  RTS
template <int B>
void body_B394(int entry) {
    if (jsr(0xB394, k_B359[B])) return;
    return rts();
}

void func_B394_b0() { ROUTINE_ENTRY(body_B394<0>, 0); }

// The decoder: A = mask, X = header low byte in page $B2. Header bytes 0-3
// go to $E0-$E3 (routine table, default routine), byte 4 to
// SoundChannelIndex; the highest set bit of the mask picks word n of the
// table, a zero mask keeps the default. CurrentRequest holds the mask again
// at the end.
//
//   B4ED  STA $064D         CurrentRequest
//   B4F0  STX $E4
//   B4F2  LDY #$B2
//   B4F4  STY $E5           SoundHeaderPointer = $B200 + X
//   B4F6  LDY #$00
//   B4F8  LDA ($E4),Y
//   B4FA  STA $00E0,Y
//   B4FD  INY
//   B4FE  TYA
//   B4FF  CMP #$04
//   B501  BNE $B4F8
//   B503  LDA ($E4),Y
//   B505  STA $065C         SoundChannelIndex
//   B508  LDY #$00
//   B50A  LDA $064D
//   B50D  PHA
//   B50E  ASL $064D
//   B511  BCS $B51F
//   B513  INY
//   B514  INY
//   B515  TYA
//   B516  CMP #$10
//   B518  BNE $B50E
//   B51A  PLA
//   B51B  STA $064D
//   B51E  RTS
//   B51F  LDA ($E0),Y       word of the highest set bit
//   B521  STA $E2
//   B523  INY
//   B524  LDA ($E0),Y
//   B526  STA $E3
//   B528  JMP $B51A
static void body_B4ED(int entry) {
    switch (entry) {
        case 1: goto L_B503;
    }
    sta_abs(0x064D);
    stx_zp(0xE4);
    ldy_imm(0xB2);
    sty_zp(0xE5);
    ldy_imm(0x00);
L_B4F8:
    lda_indy(0xE4);
    sta_absy(0x00E0);
    iny();
    tya();
    cmp_imm(0x04);
    if (bne_back()) goto L_B4F8;
L_B503:
    lda_indy(0xE4);
    sta_abs(0x065C);
    ldy_imm(0x00);
    lda_abs(0x064D);
    pha();
L_B50E:
    asl_abs(0x064D);
    if (bcs()) goto L_B51F;
    iny();
    iny();
    tya();
    cmp_imm(0x10);
    if (bne_back()) goto L_B50E;
L_B51A:
    pla();
    sta_abs(0x064D);
    return rts();
L_B51F:
    lda_indy(0xE0);
    sta_zp(0xE2);
    iny();
    lda_indy(0xE0);
    sta_zp(0xE3);
    jmp(); goto L_B51A;
}

void func_B4ED_b0() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B4ED_b1() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B4ED_b2() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B4ED_b3() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B4ED_b4() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B4ED_b5() { ROUTINE_ENTRY(body_B4ED, 0); }
void func_B503_b0() { ROUTINE_ENTRY(body_B4ED, 1); }
void func_B503_b1() { ROUTINE_ENTRY(body_B4ED, 1); }
void func_B503_b2() { ROUTINE_ENTRY(body_B4ED, 1); }
void func_B503_b3() { ROUTINE_ENTRY(body_B4ED, 1); }
void func_B503_b4() { ROUTINE_ENTRY(body_B4ED, 1); }
void func_B503_b5() { ROUTINE_ENTRY(body_B4ED, 1); }

// The decoder's last two steps as routines of their own.
//
//   B51A  PLA
//   B51B  STA $064D
//   B51E  RTS
template <int B>
void body_B51A(int entry) {
    pla();
    sta_abs(0x064D);
    return rts();
}

void func_B51A_b0() { ROUTINE_ENTRY(body_B51A<0>, 0); }
void func_B51A_b1() { ROUTINE_ENTRY(body_B51A<1>, 0); }
void func_B51A_b2() { ROUTINE_ENTRY(body_B51A<2>, 0); }
void func_B51A_b3() { ROUTINE_ENTRY(body_B51A<3>, 0); }
void func_B51A_b4() { ROUTINE_ENTRY(body_B51A<4>, 0); }
void func_B51A_b5() { ROUTINE_ENTRY(body_B51A<5>, 0); }

//   B51E  RTS
template <int B>
void body_B51E(int entry) {
    return rts();
}

void func_B51E_b0() { ROUTINE_ENTRY(body_B51E<0>, 0); }
void func_B51E_b1() { ROUTINE_ENTRY(body_B51E<1>, 0); }
void func_B51E_b2() { ROUTINE_ENTRY(body_B51E<2>, 0); }
void func_B51E_b3() { ROUTINE_ENTRY(body_B51E<3>, 0); }
void func_B51E_b4() { ROUTINE_ENTRY(body_B51E<4>, 0); }
void func_B51E_b5() { ROUTINE_ENTRY(body_B51E<5>, 0); }

// The song stanzas: the pending restart ($065D) and songs 0-7 ($0685).
// $BC6D is reached only through JMP ($E2) and is served for every bank by
// bank 0's translation.
//
//   BC66  LDA $065D         SongRestartMask
//   BC69  LDX #$E6
//   BC6B  BNE $BC72
//   BC6D  LDA $0685
//   BC70  LDX #$E1
//   BC72  JSR $B4ED         decoder
//   BC75  JSR $BC83         song number
//   BC78  JMP ($00E2)
template <int B>
void body_BC66(int entry) {
    switch (entry) {
        case 1: goto L_BC6D;
    }
    lda_abs(0x065D);
    ldx_imm(0xE6);
    if (bne()) goto L_BC72;
L_BC6D:
    lda_abs(0x0685);
    ldx_imm(0xE1);
L_BC72:
    if (jsr(0xBC72, k_B4ED[B])) return;
    if (jsr(0xBC75, k_BC83[B])) return;
    return jmp_ind_guarded(0x00E2);
}

void func_BC66_b0() { ROUTINE_ENTRY(body_BC66<0>, 0); }
void func_BC66_b1() { ROUTINE_ENTRY(body_BC66<1>, 0); }
void func_BC66_b2() { ROUTINE_ENTRY(body_BC66<2>, 0); }
void func_BC66_b3() { ROUTINE_ENTRY(body_BC66<3>, 0); }
void func_BC66_b4() { ROUTINE_ENTRY(body_BC66<4>, 0); }
void func_BC66_b5() { ROUTINE_ENTRY(body_BC66<5>, 0); }
void func_BC6D_b0() { ROUTINE_ENTRY(body_BC66<0>, 1); }

// Song number: the word index of CurrentRequest's highest set bit (bit 7
// gives 0), $FF for a zero mask.
//
//   BC83  LDA #$FF
//   BC85  STA $065E         SongNumber
//   BC88  LDA $064D
//   BC8B  BEQ $BC93
//   BC8D  INC $065E
//   BC90  ASL A
//   BC91  BCC $BC8D
//   BC93  RTS
template <int B>
void body_BC83(int entry) {
    lda_imm(0xFF);
    sta_abs(0x065E);
    lda_abs(0x064D);
    if (beq()) goto L_BC93;
L_BC8D:
    inc_abs(0x065E);
    asl_a();
    if (bcc_back()) goto L_BC8D;
L_BC93:
    return rts();
}

void func_BC83_b0() { ROUTINE_ENTRY(body_BC83<0>, 0); }
void func_BC83_b1() { ROUTINE_ENTRY(body_BC83<1>, 0); }
void func_BC83_b2() { ROUTINE_ENTRY(body_BC83<2>, 0); }
void func_BC83_b3() { ROUTINE_ENTRY(body_BC83<3>, 0); }
void func_BC83_b4() { ROUTINE_ENTRY(body_BC83<4>, 0); }
void func_BC83_b5() { ROUTINE_ENTRY(body_BC83<5>, 0); }

// Songs 8-15.
//
//   BC94  CLC
//   BC95  LDA $065E
//   BC98  ADC #$08
//   BC9A  STA $065E
//   BC9D  RTS
template <int B>
void body_BC94(int entry) {
    clc();
    lda_abs(0x065E);
    adc_imm(0x08);
    sta_abs(0x065E);
    return rts();
}

void func_BC94_b0() { ROUTINE_ENTRY(body_BC94<0>, 0); }
void func_BC94_b1() { ROUTINE_ENTRY(body_BC94<1>, 0); }
void func_BC94_b2() { ROUTINE_ENTRY(body_BC94<2>, 0); }
void func_BC94_b3() { ROUTINE_ENTRY(body_BC94<3>, 0); }
void func_BC94_b4() { ROUTINE_ENTRY(body_BC94<4>, 0); }
void func_BC94_b5() { ROUTINE_ENTRY(body_BC94<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B3E4, 0),
    DISPATCH_ROW_BANK(B3E4, 1),
    DISPATCH_ROW_BANK(B3E4, 2),
    DISPATCH_ROW_BANK(B3E4, 3),
    DISPATCH_ROW_BANK(B3E4, 4),
    DISPATCH_ROW_BANK(B3E4, 5),
    DISPATCH_ROW_BANK(B3E4, 6),
    DISPATCH_ROW_BANK(B40E, 0),
    DISPATCH_ROW_BANK(B40E, 1),
    DISPATCH_ROW_BANK(B40E, 2),
    DISPATCH_ROW_BANK(B40E, 3),
    DISPATCH_ROW_BANK(B40E, 4),
    DISPATCH_ROW_BANK(B40E, 5),
    DISPATCH_ROW_BANK(B34B, 1),
    DISPATCH_ROW_BANK(B34B, 2),
    DISPATCH_ROW_BANK(B34B, 3),
    DISPATCH_ROW_BANK(B34B, 4),
    DISPATCH_ROW_BANK(B34B, 5),
    DISPATCH_ROW_BANK(B367, 1),
    DISPATCH_ROW_BANK(B367, 2),
    DISPATCH_ROW_BANK(B367, 3),
    DISPATCH_ROW_BANK(B367, 4),
    DISPATCH_ROW_BANK(B367, 5),
    DISPATCH_ROW_BANK(B359, 1),
    DISPATCH_ROW_BANK(B359, 2),
    DISPATCH_ROW_BANK(B359, 3),
    DISPATCH_ROW_BANK(B359, 4),
    DISPATCH_ROW_BANK(B359, 5),
    DISPATCH_ROW_BANK(B34B, 0),
    DISPATCH_ROW_BANK(B359, 0),
    DISPATCH_ROW_BANK(B367, 0),
    SOUND_ROW_ANY(B352, 0),
    SOUND_ROW_ANY(B360, 0),
    DISPATCH_ROW_BANK(B36D, 0),
    DISPATCH_ROW_BANK(B36D, 1),
    DISPATCH_ROW_BANK(B36D, 2),
    DISPATCH_ROW_BANK(B36D, 3),
    DISPATCH_ROW_BANK(B36D, 4),
    DISPATCH_ROW_BANK(B36D, 5),
    SOUND_ROW_ANY(B374, 0),
    DISPATCH_ROW_BANK(B37B, 0),
    DISPATCH_ROW_BANK(B37B, 1),
    DISPATCH_ROW_BANK(B37B, 2),
    DISPATCH_ROW_BANK(B37B, 3),
    DISPATCH_ROW_BANK(B37B, 4),
    DISPATCH_ROW_BANK(B37B, 5),
    SOUND_ROW_ANY(B38C, 0),
    SOUND_ROW_ANY(B394, 0),
    DISPATCH_ROW_BANK(B4ED, 0),
    DISPATCH_ROW_BANK(B4ED, 1),
    DISPATCH_ROW_BANK(B4ED, 2),
    DISPATCH_ROW_BANK(B4ED, 3),
    DISPATCH_ROW_BANK(B4ED, 4),
    DISPATCH_ROW_BANK(B4ED, 5),
    DISPATCH_ROW_BANK(B503, 0),
    DISPATCH_ROW_BANK(B503, 1),
    DISPATCH_ROW_BANK(B503, 2),
    DISPATCH_ROW_BANK(B503, 3),
    DISPATCH_ROW_BANK(B503, 4),
    DISPATCH_ROW_BANK(B503, 5),
    DISPATCH_ROW_BANK(B51A, 0),
    DISPATCH_ROW_BANK(B51A, 1),
    DISPATCH_ROW_BANK(B51A, 2),
    DISPATCH_ROW_BANK(B51A, 3),
    DISPATCH_ROW_BANK(B51A, 4),
    DISPATCH_ROW_BANK(B51A, 5),
    DISPATCH_ROW_BANK(B51E, 0),
    DISPATCH_ROW_BANK(B51E, 1),
    DISPATCH_ROW_BANK(B51E, 2),
    DISPATCH_ROW_BANK(B51E, 3),
    DISPATCH_ROW_BANK(B51E, 4),
    DISPATCH_ROW_BANK(B51E, 5),
    DISPATCH_ROW_BANK(BC66, 0),
    DISPATCH_ROW_BANK(BC66, 1),
    DISPATCH_ROW_BANK(BC66, 2),
    DISPATCH_ROW_BANK(BC66, 3),
    DISPATCH_ROW_BANK(BC66, 4),
    DISPATCH_ROW_BANK(BC66, 5),
    SOUND_ROW_ANY(BC6D, 0),
    DISPATCH_ROW_BANK(BC83, 0),
    DISPATCH_ROW_BANK(BC83, 1),
    DISPATCH_ROW_BANK(BC83, 2),
    DISPATCH_ROW_BANK(BC83, 3),
    DISPATCH_ROW_BANK(BC83, 4),
    DISPATCH_ROW_BANK(BC83, 5),
    DISPATCH_ROW_BANK(BC94, 0),
    DISPATCH_ROW_BANK(BC94, 1),
    DISPATCH_ROW_BANK(BC94, 2),
    DISPATCH_ROW_BANK(BC94, 3),
    DISPATCH_ROW_BANK(BC94, 4),
    DISPATCH_ROW_BANK(BC94, 5),
};
}  // namespace

extern const DispatchList game_sound_frame_dispatch = {rows, std::size(rows)};
