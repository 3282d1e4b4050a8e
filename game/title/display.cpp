// The password display after a game over or on request from the pause: the
// progress is encoded and its 24 characters shown in four groups of six;
// Start confirms them like a typed password.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

// The lone RTS that ends the start of a game; the waiting branch of title
// state 25 leaves through it.
//
//   9324  RTS
void func_9324_b0() {
    ROUTINE();
    return rts();
}

// Title state 25: waits for SlowTimer, then builds the password screen.
//
//   9359  LDA $2C          SlowTimer
//   935B  BNE $9324        still running: return
//   935D  JSR $909F        blank
//   9360  LDX #$7F
//   9362  LDY #$93
//   9364  JSR $9449        string list $937F now
//   9367  JSR $C6D6        graphics items 23 and 22
//   936A  JSR $8C7A        encode the progress
//   936D  JSR $C487        NMI on
//   9370  JSR $93C6        queue the four groups
//   9373  JSR $C42C        wait for the NMI that writes them
//   9376  LDA #$13
//   9378  STA $1C          PpuStringRequest
//   937A  INC $1F          TitleState 26
//   937C  JMP $C447        screen on
void func_9359_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) return transfer(func_9324_b0);
    if (jsr(0x935D, func_909F_b0)) return;
    ldx_imm(0x7F);
    ldy_imm(0x93);
    if (jsr(0x9364, func_9449_b0)) return;
    if (jsr(0x9367, func_C6D6)) return;
    if (jsr(0x936A, func_8C7A_b0)) return;
    if (jsr(0x936D, func_C487)) return;
    if (jsr(0x9370, func_93C6_b0)) return;
    if (jsr(0x9373, func_C42C)) return;
    lda_imm(0x13);
    sta_zp(game::PpuStringRequest);
    inc_zp(game::TitleState);
    return jmp_to(func_C447);
}

// Title state 26: Start confirms the shown password.
//
//   9394  LDA $12          PadPressed, pad 1
//   9396  AND #$10
//   9398  BEQ $939D
//   939A  JMP $8C5E
//   939D  RTS
void func_9394_b0() {
    ROUTINE();
    lda_zp(game::PadPressed);
    and_imm(0x10);
    if (beq()) goto L_939D;
    return jmp_to(func_8C5E_b0);
L_939D:
    return rts();
}

// Title state 28, after a game over: the first screen, then state 25 after
// sixteen slow-timer counts.
//
//   939E  JSR $909F        blank
//   93A1  LDX #$B9
//   93A3  LDY #$93
//   93A5  JSR $9449        string list $93B9 now
//   93A8  JSR $C6D6        graphics items 23 and 22
//   93AB  JSR $C487        NMI on
//   93AE  LDA #$10
//   93B0  STA $2C          SlowTimer
//   93B2  LDA #$19
//   93B4  STA $1F          TitleState 25
//   93B6  JMP $C447        screen on
void func_939E_b0() {
    ROUTINE();
    if (jsr(0x939E, func_909F_b0)) return;
    ldx_imm(0xB9);
    ldy_imm(0x93);
    if (jsr(0x93A5, func_9449_b0)) return;
    if (jsr(0x93A8, func_C6D6)) return;
    if (jsr(0x93AB, func_C487)) return;
    lda_imm(0x10);
    sta_zp(game::SlowTimer);
    lda_imm(0x19);
    sta_zp(game::TitleState);
    return jmp_to(func_C447);
}

// After the next NMI, the four groups of six characters are queued at
// $21A9, $21B0, $21E9 and $21F0.
//
//   93C6  JSR $C42C        wait for the NMI
//   93C9  LDY #$05
//   93CB  JSR $93F9
//   93CE  LDX #$A9
//   93D0  LDY #$21
//   93D2  JSR $9450
//   93D5  LDY #$0B
//   93D7  JSR $93F9
//   93DA  LDX #$B0
//   93DC  LDY #$21
//   93DE  JSR $9450
//   93E1  LDY #$11
//   93E3  JSR $93F9
//   93E6  LDX #$E9
//   93E8  LDY #$21
//   93EA  JSR $9450
//   93ED  LDY #$17
//   93EF  JSR $93F9
//   93F2  LDX #$F0
//   93F4  LDY #$21
//   93F6  JMP $9450
void func_93C6_b0() {
    ROUTINE();
    if (jsr(0x93C6, func_C42C)) return;
    ldy_imm(0x05);
    if (jsr(0x93CB, func_93F9_b0)) return;
    ldx_imm(0xA9);
    ldy_imm(0x21);
    if (jsr(0x93D2, func_9450_b0)) return;
    ldy_imm(0x0B);
    if (jsr(0x93D7, func_93F9_b0)) return;
    ldx_imm(0xB0);
    ldy_imm(0x21);
    if (jsr(0x93DE, func_9450_b0)) return;
    ldy_imm(0x11);
    if (jsr(0x93E3, func_93F9_b0)) return;
    ldx_imm(0xE9);
    ldy_imm(0x21);
    if (jsr(0x93EA, func_9450_b0)) return;
    ldy_imm(0x17);
    if (jsr(0x93EF, func_93F9_b0)) return;
    ldx_imm(0xF0);
    ldy_imm(0x21);
    return jmp_to(func_9450_b0);
}

// TitleStringBuffer = one row of six tiles: characters Y - 5 to Y.
//
//   93F9  LDA #$16
//   93FB  STA $0780        TitleStringBuffer header
//   93FE  LDX #$05
//   9400  LDA $699A,Y      PasswordChars
//   9403  STA $0781,X
//   9406  DEY
//   9407  DEX
//   9408  BPL $9400
//   940A  RTS
void func_93F9_b0() {
    ROUTINE();
    lda_imm(0x16);
    sta_abs(game::TitleStringBuffer);
    ldx_imm(0x05);
L_9400:
    lda_absy(game::PasswordChars);
    sta_absx(game::TitleStringBuffer + 1);
    dey();
    dex();
    if (bpl_back()) goto L_9400;
    return rts();
}
