// Mode switches and graphics loading. Each served bank request ends in the
// routine that the per-bank table names: screen and NMI off, title mode on
// (bank 0) or off (area banks), the bank's RAM preparation, its graphics set,
// NMI on again. A graphics set loads items of GraphicsItemTable ($C6E0, 29
// records of 7 bytes: bank, source, picture-processor target, count) with the
// loader at $C7AB, the last one by a jump so that the set returns with the
// loader's return.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_C531(int entry);
void func_C552(int entry);
void func_C583(int entry);
void func_C5D7(int entry);
void func_C604(int entry);
void func_C622(int entry);
void func_C645(int entry);
void func_C677(int entry);
void func_C69F(int entry);
void func_C6C2(int entry);
void func_C7AB(int entry);
void func_C7D5(int entry);

// ---------------------------------------------------------------------------
// Mode switches.

// Bank 0: the title program's mode. Entries: 0 $C531, 1 $C543, 2 $C54A,
// 3 $C54C.
//
//   C531  LDY #$00
//   C533  STY $31          PauseFlag = 0
//   C535  INY
//   C536  STY $1D          TitleMode = 1
//   C538  JSR $C45D        screen and NMI off
//   C53B  JSR $A93E        bank 0: the world map into cartridge RAM
//   C53E  JSR $C158        name tables
//   C541  LDY #$A0
//   C543  LDA $98BF,Y      $98C0-$995F of bank 0 ...
//   C546  STA $6DFF,Y      ... to TitleDataCopy $6E00-$6E9F
//   C549  DEY
//   C54A  BNE $C543
//   C54C  JSR $C5D7        graphics set
//   C54F  JMP $C487        NMI on
void func_C531(int entry) {
    switch (entry) {
        case 1: goto L_C543;
        case 2: goto L_C54A;
        case 3: goto L_C54C;
    }
L_C531:
    ldy_imm(0x00);
    sty_zp(game::PauseFlag);
    iny();
    sty_zp(game::TitleMode);
    if (jsr(0xC538, func_C45D)) return;
    if (jsr_dispatch(0xC53B, 0xA93E)) return;
    if (jsr(0xC53E, func_C158)) return;
    ldy_imm(0xA0);
L_C543:
    lda_absy(0x98BF);
    sta_absy(0x6DFF);
    dey();
L_C54A:
    if (bne_back()) goto L_C543;
L_C54C:
    if (jsr(0xC54C, func_C5D7)) return;
    return jmp_to(func_C487);
}

void func_C531() { ROUTINE_ENTRY(func_C531, 0); }
void func_C543() { ROUTINE_ENTRY(func_C531, 1); }
void func_C54A() { ROUTINE_ENTRY(func_C531, 2); }
void func_C54C() { ROUTINE_ENTRY(func_C531, 3); }

// Game mode with a fresh start unless play is running (GameState 3).
// Entries: 0 $C552, 1 $C567.
//
//   C552  LDA #$00
//   C554  STA $1D          TitleMode = 0
//   C556  JSR $C45D        screen and NMI off
//   C559  LDA $1E
//   C55B  CMP #$03
//   C55D  BEQ $C56D        play running: keep the game's variables
//   C55F  LDA #$00
//   C561  STA $1E          GameState
//   C563  STA $74          AreaNumber
//   C565  STA $31          PauseFlag
//   C567  JSR $C1D4        zero page $33-$DF
//   C56A  JSR $C578        $0100-$010F
//   C56D  LDY #$00
//   C56F  JSR $C4EF        bank 0 mapped, CurrentBank kept
//   C572  JSR $C604        graphics set
//   C575  JMP $C487        NMI on
void func_C552(int entry) {
    switch (entry) {
        case 1: goto L_C567;
    }
L_C552:
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    if (jsr(0xC556, func_C45D)) return;
    lda_zp(game::GameState);
    cmp_imm(0x03);
    if (beq()) goto L_C56D;
    lda_imm(0x00);
    sta_zp(game::GameState);
    sta_zp(game::AreaNumber);
    sta_zp(game::PauseFlag);
L_C567:
    if (jsr(0xC567, func_C1D4)) return;
    if (jsr(0xC56A, func_C578)) return;
L_C56D:
    ldy_imm(0x00);
    if (jsr(0xC56F, func_C4EF)) return;
    if (jsr(0xC572, func_C604)) return;
    return jmp_to(func_C487);
}

void func_C552() { ROUTINE_ENTRY(func_C552, 0); }
void func_C567() { ROUTINE_ENTRY(func_C552, 1); }

// Clears $0100-$010F; returns A = 0, Y = $FF.
//
//   C578  LDY #$0F
//   C57A  LDA #$00
//   C57C  STA $0100,Y
//   C57F  DEY
//   C580  BPL $C57C
//   C582  RTS
void func_C578() {
    ROUTINE();
    ldy_imm(0x0F);
    lda_imm(0x00);
L_C57C:
    sta_absy(0x0100);
    dey();
    if (bpl_back()) goto L_C57C;
    return rts();
}

// Game mode. Entries: 0 $C583, 1 $C585 (stores the caller's A).
//
//   C583  LDA #$00
//   C585  STA $1D          TitleMode
//   C587  JSR $C45D
//   C58A  JSR $C622        graphics set
//   C58D  JMP $C487
void func_C583(int entry) {
    switch (entry) {
        case 1: goto L_C585;
    }
L_C583:
    lda_imm(0x00);
L_C585:
    sta_zp(game::TitleMode);
    if (jsr(0xC587, func_C45D)) return;
    if (jsr(0xC58A, func_C622)) return;
    return jmp_to(func_C487);
}

void func_C583() { ROUTINE_ENTRY(func_C583, 0); }
void func_C585() { ROUTINE_ENTRY(func_C583, 1); }

// Game mode with the 14 bytes at $C5A8-$C5B5 copied to cartridge RAM
// $77F0-$77FD for the bank's own routines.
//
//   C590  LDA #$00
//   C592  STA $1D          TitleMode = 0
//   C594  JSR $C45D
//   C597  LDY #$0D
//   C599  LDA $C5A8,Y
//   C59C  STA $77F0,Y
//   C59F  DEY
//   C5A0  BPL $C599
//   C5A2  JSR $C645        graphics set
//   C5A5  JMP $C487
//   C5A8  the 14 bytes (data)
void func_C590() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    if (jsr(0xC594, func_C45D)) return;
    ldy_imm(0x0D);
L_C599:
    lda_absy(0xC5A8);
    sta_absy(0x77F0);
    dey();
    if (bpl_back()) goto L_C599;
    if (jsr(0xC5A2, func_C645)) return;
    return jmp_to(func_C487);
}

// Game mode.
//
//   C5B6  LDA #$00
//   C5B8  STA $1D
//   C5BA  JSR $C45D
//   C5BD  JSR $C677        graphics set
//   C5C0  JMP $C487
void func_C5B6() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    if (jsr(0xC5BA, func_C45D)) return;
    if (jsr(0xC5BD, func_C677)) return;
    return jmp_to(func_C487);
}

// Game mode.
//
//   C5C3  LDA #$00
//   C5C5  STA $1D
//   C5C7  JSR $C45D
//   C5CA  JSR $C69F        graphics set
//   C5CD  JMP $C487
void func_C5C3() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    if (jsr(0xC5C7, func_C45D)) return;
    if (jsr(0xC5CA, func_C69F)) return;
    return jmp_to(func_C487);
}

// The title program's own entry into title mode: no screen or NMI change.
//
//   C5D0  LDA #$01
//   C5D2  STA $1D          TitleMode = 1
//   C5D4  JMP $C6C2        graphics set
void func_C5D0() {
    ROUTINE();
    lda_imm(0x01);
    sta_zp(game::TitleMode);
    return jmp_to(func_C6C2);
}

// ---------------------------------------------------------------------------
// Graphics sets. Every load is LDY #item / JSR $C7AB; the last one jumps.
// A load entry starts at its LDY, a call entry at its JSR (the caller's Y is
// the item).

// Items $15, $00, $1B (only when PaletteSetFlag != 0), $14, $17, $18, $19,
// $16. Entries: 0 $C5D7, 1 $C5DC, 2 $C5E1, 3 $C5F0, 4 $C601.
//
//   C5D7  LDY #$15
//   C5D9  JSR $C7AB
//   C5DC  LDY #$00
//   C5DE  JSR $C7AB
//   C5E1  LDA $69B3        PaletteSetFlag
//   C5E4  BEQ $C5EB
//   C5E6  LDY #$1B
//   C5E8  JSR $C7AB
//   C5EB  LDY #$14
//   C5ED  JSR $C7AB
//   C5F0  LDY #$17
//   C5F2  JSR $C7AB
//   C5F5  LDY #$18
//   C5F7  JSR $C7AB
//   C5FA  LDY #$19
//   C5FC  JSR $C7AB
//   C5FF  LDY #$16
//   C601  JMP $C7AB
void func_C5D7(int entry) {
    switch (entry) {
        case 1: goto L_C5DC;
        case 2: goto L_C5E1;
        case 3: goto L_C5F0;
        case 4: goto L_C601;
    }
L_C5D7:
    ldy_imm(0x15);
    if (jsr(0xC5D9, func_C7AB)) return;
L_C5DC:
    ldy_imm(0x00);
    if (jsr(0xC5DE, func_C7AB)) return;
L_C5E1:
    lda_abs(game::PaletteSetFlag);
    if (beq()) goto L_C5EB;
    ldy_imm(0x1B);
    if (jsr(0xC5E8, func_C7AB)) return;
L_C5EB:
    ldy_imm(0x14);
    if (jsr(0xC5ED, func_C7AB)) return;
L_C5F0:
    ldy_imm(0x17);
    if (jsr(0xC5F2, func_C7AB)) return;
    ldy_imm(0x18);
    if (jsr(0xC5F7, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC5FC, func_C7AB)) return;
    ldy_imm(0x16);
L_C601:
    return jmp_to(func_C7AB);
}

void func_C5D7() { ROUTINE_ENTRY(func_C5D7, 0); }
void func_C5DC() { ROUTINE_ENTRY(func_C5D7, 1); }
void func_C5E1() { ROUTINE_ENTRY(func_C5D7, 2); }
void func_C5F0() { ROUTINE_ENTRY(func_C5D7, 3); }
void func_C601() { ROUTINE_ENTRY(func_C5D7, 4); }

// Items $03, $04, $05, $06, $19, $16. Entries: 0 $C604, 1 $C606, 2 $C60B,
// 3 $C61F.
//
//   C604  LDY #$03
//   C606  JSR $C7AB
//   C609  LDY #$04
//   C60B  JSR $C7AB
//   C60E  LDY #$05
//   C610  JSR $C7AB
//   C613  LDY #$06
//   C615  JSR $C7AB
//   C618  LDY #$19
//   C61A  JSR $C7AB
//   C61D  LDY #$16
//   C61F  JMP $C7AB
void func_C604(int entry) {
    switch (entry) {
        case 1: goto L_C606;
        case 2: goto L_C60B;
        case 3: goto L_C61F;
    }
L_C604:
    ldy_imm(0x03);
L_C606:
    if (jsr(0xC606, func_C7AB)) return;
    ldy_imm(0x04);
L_C60B:
    if (jsr(0xC60B, func_C7AB)) return;
    ldy_imm(0x05);
    if (jsr(0xC610, func_C7AB)) return;
    ldy_imm(0x06);
    if (jsr(0xC615, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC61A, func_C7AB)) return;
    ldy_imm(0x16);
L_C61F:
    return jmp_to(func_C7AB);
}

void func_C604() { ROUTINE_ENTRY(func_C604, 0); }
void func_C606() { ROUTINE_ENTRY(func_C604, 1); }
void func_C60B() { ROUTINE_ENTRY(func_C604, 2); }
void func_C61F() { ROUTINE_ENTRY(func_C604, 3); }

// Items $04, $05, $07, $08, $09, $19, $16. Entries: 0 $C622, 1 $C633.
//
//   C622  LDY #$04
//   C624  JSR $C7AB
//   C627  LDY #$05
//   C629  JSR $C7AB
//   C62C  LDY #$07
//   C62E  JSR $C7AB
//   C631  LDY #$08
//   C633  JSR $C7AB
//   C636  LDY #$09
//   C638  JSR $C7AB
//   C63B  LDY #$19
//   C63D  JSR $C7AB
//   C640  LDY #$16
//   C642  JMP $C7AB
void func_C622(int entry) {
    switch (entry) {
        case 1: goto L_C633;
    }
L_C622:
    ldy_imm(0x04);
    if (jsr(0xC624, func_C7AB)) return;
    ldy_imm(0x05);
    if (jsr(0xC629, func_C7AB)) return;
    ldy_imm(0x07);
    if (jsr(0xC62E, func_C7AB)) return;
    ldy_imm(0x08);
L_C633:
    if (jsr(0xC633, func_C7AB)) return;
    ldy_imm(0x09);
    if (jsr(0xC638, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC63D, func_C7AB)) return;
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

void func_C622() { ROUTINE_ENTRY(func_C622, 0); }
void func_C633() { ROUTINE_ENTRY(func_C622, 1); }

// Items $05, $0A, $0B, $0C, $0D, $0E, $1A, $1C, $19, $16. Entries: 0 $C645,
// 1 $C64C, 2 $C660, 3 $C663.
//
//   C645  LDY #$05
//   C647  JSR $C7AB
//   C64A  LDY #$0A
//   C64C  JSR $C7AB
//   C64F  LDY #$0B
//   C651  JSR $C7AB
//   C654  LDY #$0C
//   C656  JSR $C7AB
//   C659  LDY #$0D
//   C65B  JSR $C7AB
//   C65E  LDY #$0E
//   C660  JSR $C7AB
//   C663  LDY #$1A
//   C665  JSR $C7AB
//   C668  LDY #$1C
//   C66A  JSR $C7AB
//   C66D  LDY #$19
//   C66F  JSR $C7AB
//   C672  LDY #$16
//   C674  JMP $C7AB
void func_C645(int entry) {
    switch (entry) {
        case 1: goto L_C64C;
        case 2: goto L_C660;
        case 3: goto L_C663;
    }
L_C645:
    ldy_imm(0x05);
    if (jsr(0xC647, func_C7AB)) return;
    ldy_imm(0x0A);
L_C64C:
    if (jsr(0xC64C, func_C7AB)) return;
    ldy_imm(0x0B);
    if (jsr(0xC651, func_C7AB)) return;
    ldy_imm(0x0C);
    if (jsr(0xC656, func_C7AB)) return;
    ldy_imm(0x0D);
    if (jsr(0xC65B, func_C7AB)) return;
    ldy_imm(0x0E);
L_C660:
    if (jsr(0xC660, func_C7AB)) return;
L_C663:
    ldy_imm(0x1A);
    if (jsr(0xC665, func_C7AB)) return;
    ldy_imm(0x1C);
    if (jsr(0xC66A, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC66F, func_C7AB)) return;
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

void func_C645() { ROUTINE_ENTRY(func_C645, 0); }
void func_C64C() { ROUTINE_ENTRY(func_C645, 1); }
void func_C660() { ROUTINE_ENTRY(func_C645, 2); }
void func_C663() { ROUTINE_ENTRY(func_C645, 3); }

// Items $04, $05, $0A, $0F, $10, $11, $19, $16. Entries: 0 $C677, 1 $C681,
// 2 $C688.
//
//   C677  LDY #$04
//   C679  JSR $C7AB
//   C67C  LDY #$05
//   C67E  JSR $C7AB
//   C681  LDY #$0A
//   C683  JSR $C7AB
//   C686  LDY #$0F
//   C688  JSR $C7AB
//   C68B  LDY #$10
//   C68D  JSR $C7AB
//   C690  LDY #$11
//   C692  JSR $C7AB
//   C695  LDY #$19
//   C697  JSR $C7AB
//   C69A  LDY #$16
//   C69C  JMP $C7AB
void func_C677(int entry) {
    switch (entry) {
        case 1: goto L_C681;
        case 2: goto L_C688;
    }
L_C677:
    ldy_imm(0x04);
    if (jsr(0xC679, func_C7AB)) return;
    ldy_imm(0x05);
    if (jsr(0xC67E, func_C7AB)) return;
L_C681:
    ldy_imm(0x0A);
    if (jsr(0xC683, func_C7AB)) return;
    ldy_imm(0x0F);
L_C688:
    if (jsr(0xC688, func_C7AB)) return;
    ldy_imm(0x10);
    if (jsr(0xC68D, func_C7AB)) return;
    ldy_imm(0x11);
    if (jsr(0xC692, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC697, func_C7AB)) return;
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

void func_C677() { ROUTINE_ENTRY(func_C677, 0); }
void func_C681() { ROUTINE_ENTRY(func_C677, 1); }
void func_C688() { ROUTINE_ENTRY(func_C677, 2); }

// Items $04, $05, $0A, $12, $13, $19, $16. Entries: 0 $C69F, 1 $C6A4.
//
//   C69F  LDY #$04
//   C6A1  JSR $C7AB
//   C6A4  LDY #$05
//   C6A6  JSR $C7AB
//   C6A9  LDY #$0A
//   C6AB  JSR $C7AB
//   C6AE  LDY #$12
//   C6B0  JSR $C7AB
//   C6B3  LDY #$13
//   C6B5  JSR $C7AB
//   C6B8  LDY #$19
//   C6BA  JSR $C7AB
//   C6BD  LDY #$16
//   C6BF  JMP $C7AB
void func_C69F(int entry) {
    switch (entry) {
        case 1: goto L_C6A4;
    }
L_C69F:
    ldy_imm(0x04);
    if (jsr(0xC6A1, func_C7AB)) return;
L_C6A4:
    ldy_imm(0x05);
    if (jsr(0xC6A6, func_C7AB)) return;
    ldy_imm(0x0A);
    if (jsr(0xC6AB, func_C7AB)) return;
    ldy_imm(0x12);
    if (jsr(0xC6B0, func_C7AB)) return;
    ldy_imm(0x13);
    if (jsr(0xC6B5, func_C7AB)) return;
    ldy_imm(0x19);
    if (jsr(0xC6BA, func_C7AB)) return;
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

void func_C69F() { ROUTINE_ENTRY(func_C69F, 0); }
void func_C6A4() { ROUTINE_ENTRY(func_C69F, 1); }

// Items $01, $02, $19, $16. Entries: 0 $C6C2, 1 $C6C4, 2 $C6C9, 3 $C6CC,
// 4 $C6CE, 5 $C6D1.
//
//   C6C2  LDY #$01
//   C6C4  JSR $C7AB
//   C6C7  LDY #$02
//   C6C9  JSR $C7AB
//   C6CC  LDY #$19
//   C6CE  JSR $C7AB
//   C6D1  LDY #$16
//   C6D3  JMP $C7AB
void func_C6C2(int entry) {
    switch (entry) {
        case 1: goto L_C6C4;
        case 2: goto L_C6C9;
        case 3: goto L_C6CC;
        case 4: goto L_C6CE;
        case 5: goto L_C6D1;
    }
L_C6C2:
    ldy_imm(0x01);
L_C6C4:
    if (jsr(0xC6C4, func_C7AB)) return;
    ldy_imm(0x02);
L_C6C9:
    if (jsr(0xC6C9, func_C7AB)) return;
L_C6CC:
    ldy_imm(0x19);
L_C6CE:
    if (jsr(0xC6CE, func_C7AB)) return;
L_C6D1:
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

void func_C6C2() { ROUTINE_ENTRY(func_C6C2, 0); }
void func_C6C4() { ROUTINE_ENTRY(func_C6C2, 1); }
void func_C6C9() { ROUTINE_ENTRY(func_C6C2, 2); }
void func_C6CC() { ROUTINE_ENTRY(func_C6C2, 3); }
void func_C6CE() { ROUTINE_ENTRY(func_C6C2, 4); }
void func_C6D1() { ROUTINE_ENTRY(func_C6C2, 5); }

// Items $17, $16.
//
//   C6D6  LDY #$17
//   C6D8  JSR $C7AB
//   C6DB  LDY #$16
//   C6DD  JMP $C7AB
//   C6E0  GraphicsItemTable (data, up to $C7AA)
void func_C6D6() {
    ROUTINE();
    ldy_imm(0x17);
    if (jsr(0xC6D8, func_C7AB)) return;
    ldy_imm(0x16);
    return jmp_to(func_C7AB);
}

// ---------------------------------------------------------------------------
// The loader.

// Loads item Y: its record to scratch $00-$06, its bank mapped, PPUDATA
// stepping by 1, the copy, then CurrentBank's bank mapped again (returns
// A = Y = CurrentBank). Entries: 0 $C7AB, 1 $C7D0.
//
//   C7AB  LDA #$FF
//   C7AD  CLC
//   C7AE  ADC #$07
//   C7B0  DEY
//   C7B1  BPL $C7AD        A = 7 x item + 6: the record's last byte
//   C7B3  TAY
//   C7B4  LDX #$06
//   C7B6  LDA $C6E0,Y
//   C7B9  STA $00,X
//   C7BB  DEY
//   C7BC  DEX
//   C7BD  BPL $C7B6        the record in $00-$06
//   C7BF  LDY $00
//   C7C1  JSR $C4EF        the item's bank at $8000
//   C7C4  LDA $FF          PpuCtrlShadow
//   C7C6  AND #$FB
//   C7C8  STA $FF
//   C7CA  STA $2000
//   C7CD  JSR $C7D5        the copy
//   C7D0  LDY $23          CurrentBank
//   C7D2  JMP $C4EF
void func_C7AB(int entry) {
    switch (entry) {
        case 1: goto L_C7D0;
    }
L_C7AB:
    lda_imm(0xFF);
L_C7AD:
    clc();
    adc_imm(0x07);
    dey();
    if (bpl_back()) goto L_C7AD;
    tay();
    ldx_imm(0x06);
L_C7B6:
    lda_absy(game::GraphicsItemTable);
    sta_zpx(0x00);
    dey();
    dex();
    if (bpl_back()) goto L_C7B6;
    ldy_zp(0x00);
    if (jsr(0xC7C1, func_C4EF)) return;
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFB);
    sta_zp(game::PpuCtrlShadow);
    sta_abs(0x2000);
    if (jsr(0xC7CD, func_C7D5)) return;
L_C7D0:
    ldy_zp(game::CurrentBank);
    return jmp_to(func_C4EF);
}

void func_C7AB() { ROUTINE_ENTRY(func_C7AB, 0); }
void func_C7D0() { ROUTINE_ENTRY(func_C7AB, 1); }

// The copy loop: count ($05/$06) bytes from the pointer $01/$02 to PPUDATA,
// the target address ($03/$04) set again for every 256 bytes. A count from 1
// to $FFFF copies that many bytes; 0 copies 65536. Returns A = 0 through the
// RTS at $C800. Entries: 0 $C7D5, 1 $C7DB (count already adjusted).
//
//   C7D5  LDA $05
//   C7D7  BNE $C7DB
//   C7D9  DEC $06          low byte 0: one high step is taken up front
//   C7DB  LDA $04
//   C7DD  STA $2006
//   C7E0  LDA $03
//   C7E2  STA $2006
//   C7E5  LDY #$00
//   C7E7  LDA ($01),Y
//   C7E9  STA $2007
//   C7EC  DEC $05
//   C7EE  BNE $C7F6
//   C7F0  LDA $06
//   C7F2  BEQ $C800        done
//   C7F4  DEC $06
//   C7F6  INY
//   C7F7  BNE $C7E7
//   C7F9  INC $02          next 256 bytes of the source ...
//   C7FB  INC $04          ... and of the target
//   C7FD  JMP $C7DB
void func_C7D5(int entry) {
    switch (entry) {
        case 1: goto L_C7DB;
    }
L_C7D5:
    lda_zp(0x05);
    if (bne()) goto L_C7DB;
    dec_zp(0x06);
L_C7DB:
    lda_zp(0x04);
    sta_abs(0x2006);
    lda_zp(0x03);
    sta_abs(0x2006);
    ldy_imm(0x00);
L_C7E7:
    lda_indy(0x01);
    sta_abs(0x2007);
    dec_zp(0x05);
    if (bne()) goto L_C7F6;
    lda_zp(0x06);
    if (beq()) return transfer(func_C800);
    dec_zp(0x06);
L_C7F6:
    iny();
    if (bne_back()) goto L_C7E7;
    inc_zp(0x02);
    inc_zp(0x04);
    jmp();
    goto L_C7DB;
}

void func_C7D5() { ROUTINE_ENTRY(func_C7D5, 0); }
void func_C7DB() { ROUTINE_ENTRY(func_C7D5, 1); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C531), DISPATCH_ROW(C543), DISPATCH_ROW(C54A), DISPATCH_ROW(C54C),
    DISPATCH_ROW(C552), DISPATCH_ROW(C567), DISPATCH_ROW(C578), DISPATCH_ROW(C583),
    DISPATCH_ROW(C585), DISPATCH_ROW(C590), DISPATCH_ROW(C5B6), DISPATCH_ROW(C5C3),
    DISPATCH_ROW(C5D0), DISPATCH_ROW(C5D7), DISPATCH_ROW(C5DC), DISPATCH_ROW(C5E1),
    DISPATCH_ROW(C5F0), DISPATCH_ROW(C601), DISPATCH_ROW(C604), DISPATCH_ROW(C606),
    DISPATCH_ROW(C60B), DISPATCH_ROW(C61F), DISPATCH_ROW(C622), DISPATCH_ROW(C633),
    DISPATCH_ROW(C645), DISPATCH_ROW(C64C), DISPATCH_ROW(C660), DISPATCH_ROW(C663),
    DISPATCH_ROW(C677), DISPATCH_ROW(C681), DISPATCH_ROW(C688), DISPATCH_ROW(C69F),
    DISPATCH_ROW(C6A4), DISPATCH_ROW(C6C2), DISPATCH_ROW(C6C4), DISPATCH_ROW(C6C9),
    DISPATCH_ROW(C6CC), DISPATCH_ROW(C6CE), DISPATCH_ROW(C6D1), DISPATCH_ROW(C6D6),
    DISPATCH_ROW(C7AB), DISPATCH_ROW(C7D0), DISPATCH_ROW(C7D5), DISPATCH_ROW(C7DB),
};
}  // namespace

extern const DispatchList game_modes_dispatch = {rows, std::size(rows)};
