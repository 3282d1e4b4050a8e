// Screen set-up helpers: name-table fills written straight to $2006/$2007,
// the sprite-buffer fills (which end in the title program's sprite step at
// $988A while TitleMode is set), and the zero-page clear.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_C158(int entry);
void func_C1A3(int entry);
void func_C1BC(int entry);

// Name tables. Entry 0 ($C158) fills name table 1 with $FF, then name table
// 2, or 3 while the title program shows TitleState $1D. Entry 3 ($C16D)
// fills name table 1 with $FF; entry 1 ($C175) fills table $01 (1-4) with the
// byte $00; entry 2 ($C184) is the fill from its table lookup, X = table
// index 0-3, without the $2002 read and the increment change.
//
//   C158  JSR $C16D        name table 1
//   C15B  LDY #$01
//   C15D  LDA $1D          TitleMode
//   C15F  BEQ $C168
//   C161  LDA $1F          TitleState
//   C163  CMP #$1D
//   C165  BNE $C168
//   C167  INY
//   C168  INY              Y = 2, or 3; Z clear
//   C169  STY $01
//   C16B  BNE $C171        always taken
//   C16D  LDA #$01
//   C16F  STA $01
//   C171  LDA #$FF
//   C173  STA $00
//   C175  LDX $2002        resets the address latch
//   C178  LDA $FF          PpuCtrlShadow
//   C17A  AND #$FB         address step 1
//   C17C  STA $FF
//   C17E  STA $2000
//   C181  LDX $01
//   C183  DEX
//   C184  LDA $C19F,X      the table's high address byte
//   C187  STA $2006
//   C18A  LDA #$00
//   C18C  STA $2006
//   C18F  LDX #$04
//   C191  LDY #$00
//   C193  LDA $00          the fill byte
//   C195  STA $2007
//   C198  DEY
//   C199  BNE $C195
//   C19B  DEX
//   C19C  BNE $C195        4 x 256 bytes
//   C19E  RTS
//   C19F  $20 $24 $28 $2C  (data)
void func_C158(int entry) {
    switch (entry) {
        case 1: goto L_C175;
        case 2: goto L_C184;
        case 3: goto L_C16D;
    }
L_C158:
    if (jsr(0xC158, func_C16D)) return;
    ldy_imm(0x01);
    lda_zp(game::TitleMode);
    if (beq()) goto L_C168;
    lda_zp(game::TitleState);
    cmp_imm(0x1D);
    if (bne()) goto L_C168;
    iny();
L_C168:
    iny();
    sty_zp(0x01);
    if (bne()) goto L_C171;
L_C16D:
    lda_imm(0x01);
    sta_zp(0x01);
L_C171:
    lda_imm(0xFF);
    sta_zp(0x00);
L_C175:
    ldx_abs(0x2002);
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFB);
    sta_zp(game::PpuCtrlShadow);
    sta_abs(0x2000);
    ldx_zp(0x01);
    dex();
L_C184:
    lda_absx(0xC19F);
    sta_abs(0x2006);
    lda_imm(0x00);
    sta_abs(0x2006);
    ldx_imm(0x04);
    ldy_imm(0x00);
    lda_zp(0x00);
L_C195:
    sta_abs(0x2007);
    dey();
    if (bne_back()) goto L_C195;
    dex();
    if (bne_back()) goto L_C195;
    return rts();
}

void func_C158() { ROUTINE_ENTRY(func_C158, 0); }
void func_C175() { ROUTINE_ENTRY(func_C158, 1); }
void func_C184() { ROUTINE_ENTRY(func_C158, 2); }
void func_C16D() { ROUTINE_ENTRY(func_C158, 3); }

// Sprite buffer hidden: the page ($01 = 2, or Y from $C1A5) filled with $F0.
// In title mode the title program's sprite step at $988A of the mapped bank
// follows, and its return ends the routine. Entries: 0 $C1A3, 1 $C1BB (the
// final RTS), 2 $C1A5.
//
//   C1A3  LDY #$02
//   C1A5  STY $01
//   C1A7  LDA #$00
//   C1A9  STA $00
//   C1AB  LDY #$00
//   C1AD  LDA #$F0
//   C1AF  STA ($00),Y
//   C1B1  INY
//   C1B2  BNE $C1AF
//   C1B4  LDA $1D          TitleMode
//   C1B6  BEQ $C1BB
//   C1B8  JMP $988A
//   C1BB  RTS
void func_C1A3(int entry) {
    switch (entry) {
        case 1: goto L_C1BB;
        case 2: goto L_C1A5;
    }
L_C1A3:
    ldy_imm(0x02);
L_C1A5:
    sty_zp(0x01);
    lda_imm(0x00);
    sta_zp(0x00);
    ldy_imm(0x00);
    lda_imm(0xF0);
L_C1AF:
    sta_indy(0x00);
    iny();
    if (bne_back()) goto L_C1AF;
    lda_zp(game::TitleMode);
    if (beq()) goto L_C1BB;
    return jmp_dispatch(0x988A);
L_C1BB:
    return rts();
}

void func_C1A3() { ROUTINE_ENTRY(func_C1A3, 0); }
void func_C1BB() { ROUTINE_ENTRY(func_C1A3, 1); }
void func_C1A5() { ROUTINE_ENTRY(func_C1A3, 2); }

// Sprite entries 0-23 ($0200-$025F) moved below the screen with $F4; the
// rest of the buffer is kept. Entries: 0 $C1BC, 1 $C1D1 (the jump to $988A).
//
//   C1BC  LDA #$02
//   C1BE  STA $01
//   C1C0  LDA #$00
//   C1C2  STA $00
//   C1C4  LDY #$5F
//   C1C6  LDA #$F4
//   C1C8  STA ($00),Y
//   C1CA  DEY
//   C1CB  BPL $C1C8
//   C1CD  LDA $1D          TitleMode
//   C1CF  BEQ $C1BB        the RTS of the fill above
//   C1D1  JMP $988A
void func_C1BC(int entry) {
    switch (entry) {
        case 1: goto L_C1D1;
    }
L_C1BC:
    lda_imm(0x02);
    sta_zp(0x01);
    lda_imm(0x00);
    sta_zp(0x00);
    ldy_imm(0x5F);
    lda_imm(0xF4);
L_C1C8:
    sta_indy(0x00);
    dey();
    if (bpl_back()) goto L_C1C8;
    lda_zp(game::TitleMode);
    if (beq()) return transfer_dispatch(0xC1BB);
L_C1D1:
    return jmp_dispatch(0x988A);
}

void func_C1BC() { ROUTINE_ENTRY(func_C1BC, 0); }
void func_C1D1() { ROUTINE_ENTRY(func_C1BC, 1); }

// Zero page $33-$DF cleared.
//
//   C1D4  LDX #$33
//   C1D6  LDA #$00
//   C1D8  STA $00,X
//   C1DA  INX
//   C1DB  CPX #$E0
//   C1DD  BCC $C1D8
//   C1DF  RTS
void func_C1D4() {
    ROUTINE();
    ldx_imm(0x33);
    lda_imm(0x00);
L_C1D8:
    sta_zpx(0x00);
    inx();
    cpx_imm(0xE0);
    if (bcc_back()) goto L_C1D8;
    return rts();
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C158),
    DISPATCH_ROW(C16D),
    DISPATCH_ROW(C175),
    DISPATCH_ROW(C184),
    DISPATCH_ROW(C1A3),
    DISPATCH_ROW(C1A5),
    DISPATCH_ROW(C1BB),
    DISPATCH_ROW(C1BC),
    DISPATCH_ROW(C1D1),
    DISPATCH_ROW(C1D4),
    DISPATCH_ROW_AS(81D1, 7, func_C1D1),  // $81D1 with bank 7 mapped
};
}  // namespace

extern const DispatchList game_screen_setup_dispatch = {rows, std::size(rows)};
