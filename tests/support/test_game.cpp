// A small game for tests, written as translated routines:
//
//   FFB0  SEI
//         LDX #$FF / TXS
//         LDA #$3F / STA $2006 / LDA #$00 / STA $2006     palette from $3F00
//         LDX #$00
//   FFBE  LDA $FFF0,X / STA $2007 / INX / CPX #$08 / BNE $FFBE
//         LDA #$3F / STA $2006 / LDA #$10 / STA $2006     the same 8 from $3F10
//         LDX #$00
//   FFCA  LDA $FFF0,X / STA $2007 / INX / CPX #$08 / BNE $FFCA
//         LDA #$00 / STA $2006 / LDA #$10 / STA $2006     tile 1 of CHR RAM
//         LDA #$FF / LDX #$08
//   FFD4  STA $2007 / DEX / BNE $FFD4
//         LDA #$40 / STA $0200 / LDA #$01 / STA $0201     sprite 0: tile 1
//         LDA #$00 / STA $0202 / LDA #$80 / STA $0203
//         LDA #$1E / STA $2001                            show everything
//         LDA #$80 / STA $2000                            NMI on
//         LDA $FFEB / BEQ $C000                           $FFEB = 0: no set-up frames
//   FFE6  JSR $C040                                       set-up frames
//   C000  LDA $1A / BEQ $C000                              wait for the NMI
//         LDA #$00 / STA $1A
//         INC $0200 / INC $0203                            move the sprite
//         INC $10
//         LDA $FFEE / BEQ $C020                            $FFEE = 0: run on
//         CMP $10 / BNE $C020
//         JMP ($FFEC)                                      frame $FFEE: leave
//   C020  JMP $C000
//
//   C040  LDA $1A / BEQ $C040                              set-up: wait for the NMI
//         LDA #$00 / STA $1A
//         INC $11
//         LDA $11 / CMP $FFEB / BNE $C040                  $FFEB frames
//         RTS
//
//   C0D9  PHA / TXA / PHA / TYA / PHA
//         TSX / STX $07F1                                  S after the pushes
//         LDA $07F0 / BNE $C130                            $07F0 set: leave untidily
//         LDA #$02 / STA $4014                             OAM DMA
//         LDA #$01 / STA $4016 / LDA #$00 / STA $4016     strobe the pads
//         LDX #$08
//   C0EA  LDA $4016 / LSR A / ROL $12 / DEX / BNE $C0EA    pad 1 into $12
//         LDA #$01 / STA $1A
//         PLA / TAY / PLA / TAX / PLA
//         RTI
//   C130  LDX #$88 / LDY #$77 / CLC / CLV / CLD / SEI
//         RTS                                              registers, flags and S changed
//
// The palette bytes come from PRG at $FFF0 (the image decides the colours);
// the sprites take the same colours as the background. An image with $FFEE
// not 0 ends the reset routine after that many frames, through the pointer
// at $FFEC (an address without a translation is a miss, and the routine
// returns). An image with $FFEB not 0 spends that many frames of its set-up
// in a subroutine before the main loop, with the sprite still.
#include <iterator>

#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_C040() {
    ROUTINE();
L_C040:
    lda_zp(0x1A);
    if (beq_back()) goto L_C040;
    lda_imm(0x00);
    sta_zp(0x1A);
    inc_zp(0x11);
    lda_zp(0x11);
    cmp_abs(0xFFEB);
    if (bne_back()) goto L_C040;
    return rts();
}

void func_FFB0() {
    ROUTINE();
    sei();
    ldx_imm(0xFF);
    txs();
    lda_imm(0x3F);
    sta_abs(0x2006);
    lda_imm(0x00);
    sta_abs(0x2006);
    ldx_imm(0x00);
L_FFBE:
    lda_absx(0xFFF0);
    sta_abs(0x2007);
    inx();
    cpx_imm(0x08);
    if (bne_back()) goto L_FFBE;
    lda_imm(0x3F);
    sta_abs(0x2006);
    lda_imm(0x10);
    sta_abs(0x2006);
    ldx_imm(0x00);
L_FFCA:
    lda_absx(0xFFF0);
    sta_abs(0x2007);
    inx();
    cpx_imm(0x08);
    if (bne_back()) goto L_FFCA;
    lda_imm(0x00);
    sta_abs(0x2006);
    lda_imm(0x10);
    sta_abs(0x2006);
    lda_imm(0xFF);
    ldx_imm(0x08);
L_FFD4:
    sta_abs(0x2007);
    dex();
    if (bne_back()) goto L_FFD4;
    lda_imm(0x40);
    sta_abs(0x0200);
    lda_imm(0x01);
    sta_abs(0x0201);
    lda_imm(0x00);
    sta_abs(0x0202);
    lda_imm(0x80);
    sta_abs(0x0203);
    lda_imm(0x1E);
    sta_abs(0x2001);
    lda_imm(0x80);
    sta_abs(0x2000);
    lda_abs(0xFFEB);
    if (beq()) goto L_C000;
    if (jsr(0xFFE6, func_C040)) return;
L_C000:
    lda_zp(0x1A);
    if (beq_back()) goto L_C000;
    lda_imm(0x00);
    sta_zp(0x1A);
    inc_abs(0x0200);
    inc_abs(0x0203);
    inc_zp(0x10);
    lda_abs(0xFFEE);
    if (beq()) goto L_C020;
    cmp_zp(0x10);
    if (bne()) goto L_C020;
    return jmp_ind(0xFFEC);
L_C020:
    jmp(); goto L_C000;
}

// The NMI routine: a body (entry 0 only), named by nmi_entry or by its entry
// function below.
void func_C0D9(int entry) {
    pha();
    txa();
    pha();
    tya();
    pha();
    tsx();
    stx_abs(0x07F1);
    lda_abs(0x07F0);
    if (bne()) goto L_C130;
    lda_imm(0x02);
    sta_abs(0x4014);
    lda_imm(0x01);
    sta_abs(0x4016);
    lda_imm(0x00);
    sta_abs(0x4016);
    ldx_imm(0x08);
L_C0EA:
    lda_abs(0x4016);
    lsr_a();
    rol_zp(0x12);
    dex();
    if (bne_back()) goto L_C0EA;
    lda_imm(0x01);
    sta_zp(0x1A);
    pla();
    tay();
    pla();
    tax();
    pla();
    return rti();
L_C130:
    ldx_imm(0x88);
    ldy_imm(0x77);
    clc();
    clv();
    cld();
    sei();
    return rts();
}

void func_C0D9() { ROUTINE_ENTRY(func_C0D9, 0); }

namespace {
const DispatchEntry test_game_entries[] = {
    DISPATCH_ROW(FFB0),
    DISPATCH_ROW(C0D9),
};
}  // namespace

const DispatchList dispatch_lists[] = {{test_game_entries, std::size(test_game_entries)}};
const size_t dispatch_list_count = std::size(dispatch_lists);
