// Screen and interrupt control: the PPUCTRL/PPUMASK shadows, the wait for the
// next NMI, and game state 9 (the delayed state change).
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_C439(int entry);
void func_C47D(int entry);
void func_C494(int entry);

// Wait for the next NMI.
//
//   C42C  JSR $C434
//   C42F  LDA $1A
//   C431  BEQ $C42F
//   C433  RTS
void func_C42C() {
    ROUTINE();
    if (jsr(0xC42C, func_C434)) return;
L_C42F:
    lda_zp(game::NmiDoneFlag);
    if (beq_back()) goto L_C42F;
    return rts();
}

//   C434  LDA #$00
//   C436  STA $1A
//   C438  RTS
void func_C434() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::NmiDoneFlag);
    return rts();
}

// Screen off, store the mask, wait for the next NMI.
//
//   C439  LDA $FE                  entry 0    screen off
//   C43B  AND #$E7
//   C43D  STA $FE                  entry 1    PpuMaskShadow = A
//   C43F  JSR $C434                entry 2    wait for the next NMI
//   C442  LDA $1A
//   C444  BEQ $C442
//   C446  RTS
void func_C439(int entry) {
    switch (entry) {
        case 1: goto L_C43D;
        case 2: goto L_C43F;
    }
L_C439:
    lda_zp(game::PpuMaskShadow);
    and_imm(0xE7);
L_C43D:
    sta_zp(game::PpuMaskShadow);
L_C43F:
    if (jsr(0xC43F, func_C434)) return;
L_C442:
    lda_zp(game::NmiDoneFlag);
    if (beq_back()) goto L_C442;
    return rts();
}

void func_C439() { ROUTINE_ENTRY(func_C439, 0); }
void func_C43D() { ROUTINE_ENTRY(func_C439, 1); }
void func_C43F() { ROUTINE_ENTRY(func_C439, 2); }

// Screen on. The OR leaves A non-zero, so the branch is always taken; it
// leaves this routine for $C43D.
//
//   C447  LDA $FE
//   C449  ORA #$1E
//   C44B  BNE $C43D
void func_C447() {
    ROUTINE();
    lda_zp(game::PpuMaskShadow);
    ora_imm(0x1E);
    if (bne()) return transfer_dispatch(0xC43D);
    return transfer(func_C44D);
}

// The NMI's register step: both shadows to their registers, then the
// mirroring from MirroringShadow.
//
//   C44D  LDA $FF
//   C44F  STA $2000
//   C452  LDA $FE
//   C454  STA $2001
//   C457  LDA $FA
//   C459  JSR $C4D9
//   C45C  RTS                                 also func_C45C
void func_C44D() {
    ROUTINE();
    lda_zp(game::PpuCtrlShadow);
    sta_abs(0x2000);
    lda_zp(game::PpuMaskShadow);
    sta_abs(0x2001);
    lda_zp(game::MirroringShadow);
    if (jsr(0xC459, func_C4D9)) return;
    return rts();
}

// The do-nothing target of many jump tables.
//
//   C45C  RTS
void func_C45C() {
    ROUTINE();
    return rts();
}

// Screen off with a wait, then NMI generation off.
//
//   C45D  LDA $FE
//   C45F  AND #$E7
//   C461  JSR $C43D
//   C464  LDA $FF
//   C466  AND #$7F
//   C468  STA $FF
//   C46A  STA $2000
//   C46D  RTS
void func_C45D() {
    ROUTINE();
    lda_zp(game::PpuMaskShadow);
    and_imm(0xE7);
    if (jsr(0xC461, func_C43D)) return;
    lda_zp(game::PpuCtrlShadow);
    and_imm(0x7F);
    sta_zp(game::PpuCtrlShadow);
    sta_abs(0x2000);
    return rts();
}

// NMI off and address increment 1, at once.
//
//   C47D  LDA $FF                  entry 0
//   C47F  AND #$7B
//   C481  STA $2000                entry 1
//   C484  STA $FF                  entry 2
//   C486  RTS
void func_C47D(int entry) {
    switch (entry) {
        case 1: goto L_C481;
        case 2: goto L_C484;
    }
L_C47D:
    lda_zp(game::PpuCtrlShadow);
    and_imm(0x7B);
L_C481:
    sta_abs(0x2000);
L_C484:
    sta_zp(game::PpuCtrlShadow);
    return rts();
}

void func_C47D() { ROUTINE_ENTRY(func_C47D, 0); }
void func_C481() { ROUTINE_ENTRY(func_C47D, 1); }
void func_C484() { ROUTINE_ENTRY(func_C47D, 2); }

// NMI on once the vertical-blank flag reads clear. The OR leaves A non-zero,
// so the branch is always taken; it leaves this routine for $C481.
//
//   C487  LDA $2002
//   C48A  AND #$80
//   C48C  BNE $C487
//   C48E  LDA $FF
//   C490  ORA #$80
//   C492  BNE $C481
void func_C487() {
    ROUTINE();
L_C487:
    lda_abs(0x2002);
    and_imm(0x80);
    if (bne_back()) goto L_C487;
    lda_zp(game::PpuCtrlShadow);
    ora_imm(0x80);
    if (bne()) return transfer_dispatch(0xC481);
    return transfer(func_C494);
}

// Game state 9: when SlowTimer has run out, GameState = NextGameState, with
// the area's music request first unless the next state is 4 or 6.
//
//   C494  LDA $2C                  entry 0    SlowTimer
//   C496  BNE $C4A9
//   C498  LDA $20                             NextGameState
//   C49A  CMP #$04
//   C49C  BEQ $C4A7
//   C49E  CMP #$06
//   C4A0  BEQ $C4A7
//   C4A2  JSR $D92C                           music request
//   C4A5  LDA $20                  entry 1
//   C4A7  STA $1E                  entry 2    GameState (also $84A7 with bank 7 mapped)
//   C4A9  RTS
void func_C494(int entry) {
    switch (entry) {
        case 1: goto L_C4A5;
        case 2: goto L_C4A7;
    }
L_C494:
    lda_zp(game::SlowTimer);
    if (bne()) goto L_C4A9;
    lda_zp(game::NextGameState);
    cmp_imm(0x04);
    if (beq()) goto L_C4A7;
    cmp_imm(0x06);
    if (beq()) goto L_C4A7;
    if (jsr(0xC4A2, func_D92C)) return;
L_C4A5:
    lda_zp(game::NextGameState);
L_C4A7:
    sta_zp(game::GameState);
L_C4A9:
    return rts();
}

void func_C494() { ROUTINE_ENTRY(func_C494, 0); }
void func_C4A5() { ROUTINE_ENTRY(func_C494, 1); }
void func_C4A7() { ROUTINE_ENTRY(func_C494, 2); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C42C), DISPATCH_ROW(C434), DISPATCH_ROW(C439), DISPATCH_ROW(C43D),
    DISPATCH_ROW(C43F), DISPATCH_ROW(C447), DISPATCH_ROW(C44D), DISPATCH_ROW(C45C),
    DISPATCH_ROW(C45D), DISPATCH_ROW(C47D), DISPATCH_ROW(C481), DISPATCH_ROW(C484),
    DISPATCH_ROW(C487), DISPATCH_ROW(C494), DISPATCH_ROW(C4A5), DISPATCH_ROW(C4A7),
    DISPATCH_ROW_AS(84A7, 7, func_C4A7),
};
}  // namespace

extern const DispatchList game_screen_control_dispatch = {rows, std::size(rows)};
