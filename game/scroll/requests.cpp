// Scroll requests of a door passage: one scroll step per call while a
// request 1-4 is active, and the closes that turn a vertical request into a
// horizontal one or hand the passage back to the player; the axis swap and
// the flip of the player's name-table bit.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// The return that ends a call without a request.
//   E1F0  RTS
void func_E1F0() {
    ROUTINE();
    return rts();
}

// ---------------------------------------------------------------------------
// One step of the scroll request: 1 right, 2 left (then the horizontal close
// test), 3 down, 4 up (then the vertical close test); 0 and 5 or more do
// nothing. The horizontal close, at ScrollX 0: walk-out timer $20, the axis
// swapped (a passage that began horizontally through a door of tile $A0) or
// mirroring $47, ScrollRequest 5. The vertical close, at ScrollY 0: both
// DoorBits cleared, the axis swapped, ScrollRequest 1 or 2 by the player's
// half of the screen. Entry 1 ($E221) is the vertical close from the clearing
// of the second DoorBits byte with the caller's X; entries 2 ($E204) and 3
// ($E21B) are the closes as routines of their own.
//
//   E1F1  LDX $56            ScrollRequest
//   E1F3  BEQ $E1F0          none
//   E1F5  DEX
//   E1F6  BNE $E1FE
//   E1F8  JSR $E6D2          1: right step
//   E1FB  JMP $E204
//   E1FE  DEX
//   E1FF  BNE $E232
//   E201  JSR $E6A7          2: left step
//   E204  LDA $FD            ScrollX
//   E206  BNE $E231
//   E208  LDA #$20
//   E20A  STA $59            DoorWalkTimer: the walk out
//   E20C  LDA $58            DoorTouch
//   E20E  JSR $C2C6          carry = bit 5: door tile $A1
//   E211  LDX #$05
//   E213  BCS $E245
//   E215  JMP $E23F
//   E218  JSR $E4F1          4: up step
//   E21B  LDX $FC            ScrollY
//   E21D  BNE $E231
//   E21F  STX $6C            DoorBits
//   E221  STX $6D
//   E223  INX
//   E224  LDA $030E          player's column
//   E227  BMI $E22A          right half: request 1
//   E229  INX
//   E22A  JSR $E252          axis swap
//   E22D  STA $FA            MirroringShadow
//   E22F  STX $56            ScrollRequest
//   E231  RTS
//   E232  DEX
//   E233  BNE $E23B
//   E235  JSR $E519          3: down step
//   E238  JMP $E21B
//   E23B  DEX
//   E23C  BEQ $E218
//   E23E  RTS                5 or more: nothing
//   E23F  LDY $57            DoorScrollRequest
//   E241  CPY #$03
//   E243  BCC $E22A          began horizontally: swap the axis
//   E245  LDA #$47
//   E247  BNE $E22D
void func_E1F1(int entry) {
    switch (entry) {
        case 1: goto L_E221;
        case 2: goto L_E204;
        case 3: goto L_E21B;
    }
L_E1F1:
    ldx_zp(game::ScrollRequest);
    if (beq()) return transfer_dispatch(0xE1F0);
    dex();
    if (bne()) goto L_E1FE;
    if (jsr(0xE1F8, func_E6D2)) return;
    jmp();
    goto L_E204;
L_E1FE:
    dex();
    if (bne()) goto L_E232;
    if (jsr(0xE201, func_E6A7)) return;
L_E204:
    lda_zp(game::ScrollX);
    if (bne()) goto L_E231;
    lda_imm(0x20);
    sta_zp(0x59);
    lda_zp(0x58);
    if (jsr(0xE20E, func_C2C6)) return;
    ldx_imm(0x05);
    if (bcs()) goto L_E245;
    jmp();
    goto L_E23F;
L_E218:
    if (jsr(0xE218, func_E4F1)) return;
L_E21B:
    ldx_zp(game::ScrollY);
    if (bne()) goto L_E231;
    stx_zp(game::DoorBits);
L_E221:
    stx_zp(game::DoorBits + 1);
    inx();
    lda_abs(game::ObjectTable + 0xE);
    if (bmi()) goto L_E22A;
    inx();
L_E22A:
    if (jsr(0xE22A, func_E252)) return;
L_E22D:
    sta_zp(game::MirroringShadow);
    stx_zp(game::ScrollRequest);
L_E231:
    return rts();
L_E232:
    dex();
    if (bne()) goto L_E23B;
    if (jsr(0xE235, func_E519)) return;
    jmp();
    goto L_E21B;
L_E23B:
    dex();
    if (beq_back()) goto L_E218;
    return rts();
L_E23F:
    ldy_zp(0x57);
    cpy_imm(0x03);
    if (bcc_back()) goto L_E22A;
L_E245:
    lda_imm(0x47);
    if (bne_back()) goto L_E22D;
}

void func_E1F1() { ROUTINE_ENTRY(func_E1F1, 0); }
void func_E221() { ROUTINE_ENTRY(func_E1F1, 1); }
void func_E204() { ROUTINE_ENTRY(func_E1F1, 2); }
void func_E21B() { ROUTINE_ENTRY(func_E1F1, 3); }

// ---------------------------------------------------------------------------
// The player's name-table bit flipped; A = the new value. Entry 1 ($E24C)
// flips the caller's A.
//
//   E249  LDA $030C          player's name table
//   E24C  EOR #$01
//   E24E  STA $030C
//   E251  RTS
void func_E249(int entry) {
    switch (entry) {
        case 1: goto L_E24C;
    }
L_E249:
    lda_abs(game::ObjectTable + 0xC);
L_E24C:
    eor_imm(0x01);
    sta_abs(game::ObjectTable + 0xC);
    return rts();
}

void func_E249() { ROUTINE_ENTRY(func_E249, 0); }
void func_E24C() { ROUTINE_ENTRY(func_E249, 1); }

// ---------------------------------------------------------------------------
// Axis swap: ScrollDirection EOR 3; A = MirroringShadow EOR 8 (the caller
// stores it).
//
//   E252  LDA $49            ScrollDirection
//   E254  EOR #$03
//   E256  STA $49
//   E258  LDA $FA            MirroringShadow
//   E25A  EOR #$08
//   E25C  RTS
void func_E252() {
    ROUTINE();
    lda_zp(game::ScrollDirection);
    eor_imm(0x03);
    sta_zp(game::ScrollDirection);
    lda_zp(game::MirroringShadow);
    eor_imm(0x08);
    return rts();
}

