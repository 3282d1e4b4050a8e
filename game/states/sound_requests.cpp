// The sound-request setters: one short entry per request that the game
// makes through a call, each ORing one fixed bit into one of the six request
// bytes SoundRequests ($0680-$0685) that the sound driver serves and clears.
// The entries form one chain of code: pairs that load a bit and branch
// (always taken) to the selector of their byte, selectors that load the
// byte's index into X and branch to the common tail, and the tail
// SoundRequests[X] |= A. Each routine below runs its pair, selector and tail
// inline; the entries that lie after the point they go on at reach it by a
// tail call through the dispatcher. The branches that are never taken run
// into the next routine of the chain. Results: A = the new byte, X = its
// index, Y kept, N and Z from the new byte.
//
// The whole chain, for the instruction boundaries:
//
//   CB8E  LDA #$01    CB90  BNE $CBA0       CBC6  LDA #$01    CBC8  BNE $CBC2
//   CB92  LDA #$02    CB94  BNE $CBA0       CBCA  LDA #$40    CBCC  BNE $CBA0
//   CB96  LDA #$08    CB98  BNE $CBA0       CBCE  LDA #$04    CBD0  BNE $CBF5
//   CB9A  LDA #$10    CB9C  BNE $CBA0       CBD2  LDA #$20    CBD4  BNE $CBF5
//   CB9E  LDA #$20                          CBD6  LDA #$02    CBD8  BNE $CBFF
//   CBA0  LDX #$00    CBA2  BEQ $CBE8       CBDA  LDA #$40    CBDC  BNE $CBF5
//   CBA4  LDA #$08    CBA6  BNE $CBC2       CBDE  LDA #$04    CBE0  BNE $CBFF
//   CBA8  LDA #$01    CBAA  BNE $CBF5       CBE2  LDA #$80    CBE4  BNE $CBF5
//   CBAC  LDA #$02    CBAE  BNE $CBC2       CBE6  two bytes that no path reaches
//   CBB0  LDA #$04    CBB2  BNE $CBC2       CBE8  ORA $0680,X CBEB  STA $0680,X
//   CBB4  LDA #$10    CBB6  BNE $CBC2       CBEE  RTS
//   CBB8  LDA #$20    CBBA  BNE $CBC2       CBEF  LDA #$02    CBF1  BNE $CBF5
//   CBBC  LDA #$40    CBBE  BNE $CBC2       CBF3  LDA #$08
//   CBC0  LDA #$80                          CBF5  LDX #$03    CBF7  BNE $CBE8
//   CBC2  LDX #$01    CBC4  BNE $CBE8       CBF9  LDA #$40    CBFB  BNE $CBFF
//                                           CBFD  LDA #$80
//                                           CBFF  LDX #$04    CC01  BNE $CBE8
//                                           CC03  LDA #$02    CC05  BNE $CC09
//                                           CC07  LDA #$40
//                                           CC09  LDX #$05    CC0B  BNE $CBE8
#include "game/states/sound_requests.h"

#include <iterator>

#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// The body of five entries that the chain shares: 0 $CB8E ($0680 |= $01),
// 1 $CBBA ($0681 |= the caller's A when Z is clear, $40 when Z is set),
// 2 $CBD0 ($0683 |= the caller's A when Z is clear, $20 when Z is set),
// 3 $CBE2 ($0683 |= $80), 4 $CC09 ($0685 |= the caller's A).
//
//   CB8E  LDA #$01
//   CB90  BNE $CBA0
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBBA  BNE $CBC2         Z clear: the caller's A
//   CBBC  LDA #$40
//   CBBE  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBD0  BNE $CBF5         Z clear: the caller's A
//   CBD2  LDA #$20
//   CBD4  BNE $CBF5
//   CBE2  LDA #$80
//   CBE4  BNE $CBF5
//   CBE6  (two bytes that no path reaches)
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
//   CC09  LDX #$05          $0685
//   CC0B  BNE $CBE8
void func_CB8E(int entry) {
    switch (entry) {
        case 1: goto L_CBBA;
        case 2: goto L_CBD0;
        case 3: goto L_CBE2;
        case 4: goto L_CC09;
    }
L_CB8E:
    lda_imm(0x01);
    if (bne()) goto L_CBA0;
    return transfer(func_CB92);
L_CBA0:
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBBA:
    if (bne()) goto L_CBC2;
L_CBBC:
    lda_imm(0x40);
    if (bne()) goto L_CBC2;
    return transfer(func_CBC0);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBD0:
    if (bne()) goto L_CBF5;
L_CBD2:
    lda_imm(0x20);
    if (bne()) goto L_CBF5;
    return transfer(func_CBD6);
L_CBE2:
    lda_imm(0x80);
    if (bne()) goto L_CBF5;
    return transfer_dispatch(0xCBE6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBF5:
    ldx_imm(0x03);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CBF9);
L_CC09:
    ldx_imm(0x05);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CC0D);
}

void func_CB8E() { ROUTINE_ENTRY(func_CB8E, 0); }
void func_CBBA() { ROUTINE_ENTRY(func_CB8E, 1); }
void func_CBD0() { ROUTINE_ENTRY(func_CB8E, 2); }
void func_CBE2() { ROUTINE_ENTRY(func_CB8E, 3); }
void func_CC09() { ROUTINE_ENTRY(func_CB8E, 4); }

// $0680 |= $02.
//
//   CB92  LDA #$02
//   CB94  BNE $CBA0
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CB92() {
    ROUTINE();
    lda_imm(0x02);
    if (bne()) goto L_CBA0;
    return transfer(func_CB96);
L_CBA0:
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0680 |= $08.
//
//   CB96  LDA #$08
//   CB98  BNE $CBA0
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CB96() {
    ROUTINE();
    lda_imm(0x08);
    if (bne()) goto L_CBA0;
    return transfer(func_CB9A);
L_CBA0:
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0680 |= $10.
//
//   CB9A  LDA #$10
//   CB9C  BNE $CBA0
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CB9A() {
    ROUTINE();
    lda_imm(0x10);
    if (bne()) goto L_CBA0;
    return transfer(func_CB9E);
L_CBA0:
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0680 |= $20.
//
//   CB9E  LDA #$20
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CB9E() {
    ROUTINE();
    lda_imm(0x20);
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// The $0680 selector: $0680 |= the caller's A.
//
//   CBA0  LDX #$00          $0680
//   CBA2  BEQ $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBA0() {
    ROUTINE();
    ldx_imm(0x00);
    if (beq()) goto L_CBE8;
    return transfer(func_CBA4);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $08.
//
//   CBA4  LDA #$08
//   CBA6  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBA4() {
    ROUTINE();
    lda_imm(0x08);
    if (bne()) goto L_CBC2;
    return transfer(func_CBA8);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0683 |= $01.
//
//   CBA8  LDA #$01
//   CBAA  BNE $CBF5
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBA8() {
    ROUTINE();
    lda_imm(0x01);
    if (bne()) goto L_CBF5;
    return transfer(func_CBAC);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBF5:
    ldx_imm(0x03);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CBF9);
}

// $0681 |= $02.
//
//   CBAC  LDA #$02
//   CBAE  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBAC() {
    ROUTINE();
    lda_imm(0x02);
    if (bne()) goto L_CBC2;
    return transfer(func_CBB0);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $04.
//
//   CBB0  LDA #$04
//   CBB2  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBB0() {
    ROUTINE();
    lda_imm(0x04);
    if (bne()) goto L_CBC2;
    return transfer(func_CBB4);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $10.
//
//   CBB4  LDA #$10
//   CBB6  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBB4() {
    ROUTINE();
    lda_imm(0x10);
    if (bne()) goto L_CBC2;
    return transfer(func_CBB8);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $20.
//
//   CBB8  LDA #$20
//   CBBA  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBB8() {
    ROUTINE();
    lda_imm(0x20);
    if (bne()) goto L_CBC2;
    return transfer(func_CBBC);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $40.
//
//   CBBC  LDA #$40
//   CBBE  BNE $CBC2
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBBC() {
    ROUTINE();
    lda_imm(0x40);
    if (bne()) goto L_CBC2;
    return transfer(func_CBC0);
L_CBC2:
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $80.
//
//   CBC0  LDA #$80
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBC0() {
    ROUTINE();
    lda_imm(0x80);
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// The $0681 selector: $0681 |= the caller's A.
//
//   CBC2  LDX #$01          $0681
//   CBC4  BNE $CBE8
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBC2() {
    ROUTINE();
    ldx_imm(0x01);
    if (bne()) goto L_CBE8;
    return transfer(func_CBC6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0681 |= $01.
// Reaches $CBC2 through the dispatcher.
//
//   CBC6  LDA #$01
//   CBC8  BNE $CBC2
void func_CBC6() {
    ROUTINE();
    lda_imm(0x01);
    if (bne()) return transfer_dispatch(0xCBC2);
    return transfer(func_CBCA);
}

// $0680 |= $40.
// Reaches $CBA0 through the dispatcher.
//
//   CBCA  LDA #$40
//   CBCC  BNE $CBA0
void func_CBCA() {
    ROUTINE();
    lda_imm(0x40);
    if (bne()) return transfer_dispatch(0xCBA0);
    return transfer(func_CBCE);
}

// $0683 |= $04.
//
//   CBCE  LDA #$04
//   CBD0  BNE $CBF5
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBCE() {
    ROUTINE();
    lda_imm(0x04);
    if (bne()) goto L_CBF5;
    return transfer(func_CBD2);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBF5:
    ldx_imm(0x03);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CBF9);
}

// $0683 |= $20.
//
//   CBD2  LDA #$20
//   CBD4  BNE $CBF5
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBD2() {
    ROUTINE();
    lda_imm(0x20);
    if (bne()) goto L_CBF5;
    return transfer(func_CBD6);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBF5:
    ldx_imm(0x03);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CBF9);
}

// $0684 |= $02.
//
//   CBD6  LDA #$02
//   CBD8  BNE $CBFF
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBFF  LDX #$04          $0684
//   CC01  BNE $CBE8
void func_CBD6() {
    ROUTINE();
    lda_imm(0x02);
    if (bne()) goto L_CBFF;
    return transfer(func_CBDA);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBFF:
    ldx_imm(0x04);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CC03);
}

// $0683 |= $40. The copies in banks 1-5 share this body.
//
//   CBDA  LDA #$40
//   CBDC  BNE $CBF5
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBDA(int entry) {
    lda_imm(0x40);
    if (bne()) goto L_CBF5;
    return transfer(func_CBDE);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBF5:
    ldx_imm(0x03);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CBF9);
}

void func_CBDA() { ROUTINE_ENTRY(func_CBDA, 0); }
void func_CBDA_b1() { ROUTINE_ENTRY(func_CBDA, 0); }
void func_CBDA_b2() { ROUTINE_ENTRY(func_CBDA, 0); }
void func_CBDA_b3() { ROUTINE_ENTRY(func_CBDA, 0); }
void func_CBDA_b4() { ROUTINE_ENTRY(func_CBDA, 0); }
void func_CBDA_b5() { ROUTINE_ENTRY(func_CBDA, 0); }

// $0684 |= $04.
//
//   CBDE  LDA #$04
//   CBE0  BNE $CBFF
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
//   CBFF  LDX #$04          $0684
//   CC01  BNE $CBE8
void func_CBDE() {
    ROUTINE();
    lda_imm(0x04);
    if (bne()) goto L_CBFF;
    return transfer(func_CBE2);
L_CBE8:
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
L_CBFF:
    ldx_imm(0x04);
    if (bne_back()) goto L_CBE8;
    return transfer(func_CC03);
}

// The common tail: SoundRequests[X] |= the caller's A.
//
//   CBE8  ORA $0680,X      SoundRequests
//   CBEB  STA $0680,X
//   CBEE  RTS
void func_CBE8() {
    ROUTINE();
    ora_absx(game::SoundRequests);
    sta_absx(game::SoundRequests);
    return rts();
}

// $0683 |= $02.
// Reaches $CBE8 through the dispatcher.
//
//   CBEF  LDA #$02
//   CBF1  BNE $CBF5
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBEF() {
    ROUTINE();
    lda_imm(0x02);
    if (bne()) goto L_CBF5;
    return transfer(func_CBF3);
L_CBF5:
    ldx_imm(0x03);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CBF9);
}

// $0683 |= $08.
// Reaches $CBE8 through the dispatcher.
//
//   CBF3  LDA #$08
//   CBF5  LDX #$03          $0683
//   CBF7  BNE $CBE8
void func_CBF3() {
    ROUTINE();
    lda_imm(0x08);
    ldx_imm(0x03);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CBF9);
}

// $0684 |= $40.
// Reaches $CBE8 through the dispatcher.
//
//   CBF9  LDA #$40
//   CBFB  BNE $CBFF
//   CBFF  LDX #$04          $0684
//   CC01  BNE $CBE8
void func_CBF9() {
    ROUTINE();
    lda_imm(0x40);
    if (bne()) goto L_CBFF;
    return transfer(func_CBFD);
L_CBFF:
    ldx_imm(0x04);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CC03);
}

// $0684 |= $80.
// Reaches $CBE8 through the dispatcher.
//
//   CBFD  LDA #$80
//   CBFF  LDX #$04          $0684
//   CC01  BNE $CBE8
void func_CBFD() {
    ROUTINE();
    lda_imm(0x80);
    ldx_imm(0x04);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CC03);
}

// $0685 |= $02. The copies in banks 1-5 share this body.
// Reaches $CBE8 through the dispatcher.
//
//   CC03  LDA #$02
//   CC05  BNE $CC09
//   CC09  LDX #$05          $0685
//   CC0B  BNE $CBE8
void func_CC03(int entry) {
    lda_imm(0x02);
    if (bne()) goto L_CC09;
    return transfer(func_CC07);
L_CC09:
    ldx_imm(0x05);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CC0D);
}

void func_CC03() { ROUTINE_ENTRY(func_CC03, 0); }
void func_CC03_b1() { ROUTINE_ENTRY(func_CC03, 0); }
void func_CC03_b2() { ROUTINE_ENTRY(func_CC03, 0); }
void func_CC03_b3() { ROUTINE_ENTRY(func_CC03, 0); }
void func_CC03_b4() { ROUTINE_ENTRY(func_CC03, 0); }
void func_CC03_b5() { ROUTINE_ENTRY(func_CC03, 0); }

// $0685 |= $40. The copies in banks 1-5 share this body.
// Reaches $CBE8 through the dispatcher.
//
//   CC07  LDA #$40
//   CC09  LDX #$05          $0685
//   CC0B  BNE $CBE8
void func_CC07(int entry) {
    lda_imm(0x40);
    ldx_imm(0x05);
    if (bne()) return transfer_dispatch(0xCBE8);
    return transfer(func_CC0D);
}

void func_CC07() { ROUTINE_ENTRY(func_CC07, 0); }
void func_CC07_b1() { ROUTINE_ENTRY(func_CC07, 0); }
void func_CC07_b2() { ROUTINE_ENTRY(func_CC07, 0); }
void func_CC07_b3() { ROUTINE_ENTRY(func_CC07, 0); }
void func_CC07_b4() { ROUTINE_ENTRY(func_CC07, 0); }
void func_CC07_b5() { ROUTINE_ENTRY(func_CC07, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(CB8E),
    DISPATCH_ROW(CB92),
    DISPATCH_ROW(CB96),
    DISPATCH_ROW(CB9A),
    DISPATCH_ROW(CB9E),
    DISPATCH_ROW(CBA0),
    DISPATCH_ROW(CBA4),
    DISPATCH_ROW(CBA8),
    DISPATCH_ROW(CBAC),
    DISPATCH_ROW(CBB0),
    DISPATCH_ROW(CBB4),
    DISPATCH_ROW(CBB8),
    DISPATCH_ROW(CBBA),
    DISPATCH_ROW(CBBC),
    DISPATCH_ROW(CBC0),
    DISPATCH_ROW(CBC2),
    DISPATCH_ROW(CBC6),
    DISPATCH_ROW(CBCA),
    DISPATCH_ROW(CBCE),
    DISPATCH_ROW(CBD0),
    DISPATCH_ROW(CBD2),
    DISPATCH_ROW(CBD6),
    DISPATCH_ROW(CBDA),
    DISPATCH_ROW_BANK(CBDA, 1),
    DISPATCH_ROW_BANK(CBDA, 2),
    DISPATCH_ROW_BANK(CBDA, 3),
    DISPATCH_ROW_BANK(CBDA, 4),
    DISPATCH_ROW_BANK(CBDA, 5),
    DISPATCH_ROW(CBDE),
    DISPATCH_ROW(CBE2),
    DISPATCH_ROW(CBE8),
    DISPATCH_ROW(CBEF),
    DISPATCH_ROW(CBF3),
    DISPATCH_ROW(CBF9),
    DISPATCH_ROW(CBFD),
    DISPATCH_ROW(CC03),
    DISPATCH_ROW_BANK(CC03, 1),
    DISPATCH_ROW_BANK(CC03, 2),
    DISPATCH_ROW_BANK(CC03, 3),
    DISPATCH_ROW_BANK(CC03, 4),
    DISPATCH_ROW_BANK(CC03, 5),
    DISPATCH_ROW(CC07),
    DISPATCH_ROW_BANK(CC07, 1),
    DISPATCH_ROW_BANK(CC07, 2),
    DISPATCH_ROW_BANK(CC07, 3),
    DISPATCH_ROW_BANK(CC07, 4),
    DISPATCH_ROW_BANK(CC07, 5),
    DISPATCH_ROW(CC09),
};
}  // namespace

extern const DispatchList game_states_sound_requests_dispatch = {rows, std::size(rows)};
