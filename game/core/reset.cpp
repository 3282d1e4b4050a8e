// Reset, the power-on set-up that becomes the main loop, and the random step.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_FFB0(int entry);
void func_C01A(int entry);
void func_C000(int entry);

// ---------------------------------------------------------------------------
// Reset: picture processor silent, two vertical blanks, MMC1 reset, set-up.
//
//   FFB0  SEI                      entry 0
//   FFB1  CLD                      entry 1
//   FFB2  LDX #$00
//   FFB4  STX $2000
//   FFB7  STX $2001
//   FFBA  LDA $2002                entry 2
//   FFBD  BPL $FFBA                entry 3
//   FFBF  LDA $2002
//   FFC2  BPL $FFBF
//   FFC4  LDA #$FF
//   FFC6  STA $8000
//   FFC9  STA $A000                entry 4
//   FFCC  STA $C000
//   FFCF  STA $E000
//   FFD2  JMP $C01A
void func_FFB0(int entry) {
    switch (entry) {
        case 1: goto L_FFB1;
        case 2: goto L_FFBA;
        case 3: goto L_FFBD;
        case 4: goto L_FFC9;
    }
L_FFB0:
    sei();
L_FFB1:
    cld();
    ldx_imm(0x00);
    stx_abs(0x2000);
    stx_abs(0x2001);
L_FFBA:
    lda_abs(0x2002);
L_FFBD:
    if (bpl_back()) goto L_FFBA;
L_FFBF:
    lda_abs(0x2002);
    if (bpl_back()) goto L_FFBF;
    lda_imm(0xFF);
    sta_abs(0x8000);
L_FFC9:
    sta_abs(0xA000);
    sta_abs(0xC000);
    sta_abs(0xE000);
    return jmp_to(func_C01A);
}

void func_FFB0() { ROUTINE_ENTRY(func_FFB0, 0); }
void func_FFB1() { ROUTINE_ENTRY(func_FFB0, 1); }
void func_FFBA() { ROUTINE_ENTRY(func_FFB0, 2); }
void func_FFBD() { ROUTINE_ENTRY(func_FFB0, 3); }
void func_FFC9() { ROUTINE_ENTRY(func_FFB0, 4); }

// ---------------------------------------------------------------------------
// Power-on set-up, run on into the main loop (one body for both).
//
//   C01A  LDA #$00                 entry 0
//   C01C  STA $A000                entry 1    CHR register 0 = 0
//   C01F  STA $A000                entry 2
//   C022  STA $A000
//   C025  STA $A000
//   C028  STA $A000
//   C02B  STA $C000                           CHR register 1 = 0
//   C02E  STA $C000
//   C031  STA $C000
//   C034  STA $C000
//   C037  STA $C000                entry 3
//   C03A  JSR $C4FA                           PRG register = 0
//   C03D  DEX
//   C03E  TXS                      entry 4    S = $FF
//   C03F  LDY #$07                 entry 5    clear pages 7 down to 2
//   C041  STY $01
//   C043  LDY #$00
//   C045  STY $00
//   C047  TYA
//   C048  STA ($00),Y              entry 6
//   C04A  INY
//   C04B  BNE $C048
//   C04D  DEC $01                  entry 7
//   C04F  BMI $C057
//   C051  LDX $01
//   C053  CPX #$01
//   C055  BNE $C048
//   C057  LDY #$7F                 entry 8    clear cartridge RAM, pages $7F down to $60
//   C059  STY $01
//   C05B  LDY #$00
//   C05D  STY $00
//   C05F  TYA
//   C060  STA ($00),Y              entry 9
//   C062  INY
//   C063  BNE $C060
//   C065  DEC $01
//   C067  LDX $01
//   C069  CPX #$60
//   C06B  BCS $C060                entry 10
//   C06D  LDA #$0E
//   C06F  STA $25                             Mmc1ControlShadow
//   C071  LDA #$00
//   C073  STA $28                             JumpSaveY
//   C075  LDY #$00                 entry 11
//   C077  STY $FD                             ScrollX
//   C079  STY $FC                             ScrollY
//   C07B  STY $2005
//   C07E  STY $2005
//   C081  INY                      entry 12
//   C082  STY $1D                             TitleMode = 1
//   C084  JSR $C158
//   C087  JSR $C1A3
//   C08A  LDA #$90                 entry 13   NMI on
//   C08C  STA $2000
//   C08F  STA $FF                             PpuCtrlShadow
//   C091  LDA #$02
//   C093  STA $FE                             PpuMaskShadow
//   C095  LDA #$47                 entry 14
//   C097  STA $FA                             MirroringShadow
//   C099  JSR $C4B2                entry 15   MMC1 control = $0E
//   C09C  LDA #$00
//   C09E  STA $4011
//   C0A1  LDA #$0F                 entry 16
//   C0A3  STA $4015                entry 17
//   C0A6  LDY #$00
//   C0A8  STY $1F                  entry 18   TitleState
//   C0AA  STY $1E                  entry 19   GameState
//   C0AC  LDA #RandomSeedStartLow
//   C0AE  STA $2E
//   C0B0  LDA #RandomSeedStartHigh entry 20 (also $80B0 with bank 7 mapped)
//   C0B2  STA $2F
//   C0B4  INY
//   C0B5  STY $24                             BankRequest = 1: bank 0
//   C0B7  JSR $C4DE
//   C0BA  BNE $C0CB                           into the main loop's wait
// Main loop:
//   C0BC  JSR $C4DE                entry 21   bank request
//   C0BF  JSR $C266                           timers
//   C0C2  JSR $C114                           game-state dispatch
//   C0C5  INC $2D                             FrameCounter
//   C0C7  LDA #$00
//   C0C9  STA $1A                  entry 22   NmiDoneFlag = 0
//   C0CB  TAY                      entry 23
//   C0CC  LDA $1A                  entry 24   wait for the NMI
//   C0CE  BNE $C0D3
//   C0D0  JMP $C0CB                entry 25
//   C0D3  JSR $C000                           random step
//   C0D6  JMP $C0BC
void func_C01A(int entry) {
    switch (entry) {
        case 1: goto L_C01C;
        case 2: goto L_C01F;
        case 3: goto L_C037;
        case 4: goto L_C03E;
        case 5: goto L_C03F;
        case 6: goto L_C048;
        case 7: goto L_C04D;
        case 8: goto L_C057;
        case 9: goto L_C060;
        case 10: goto L_C06B;
        case 11: goto L_C075;
        case 12: goto L_C081;
        case 13: goto L_C08A;
        case 14: goto L_C095;
        case 15: goto L_C099;
        case 16: goto L_C0A1;
        case 17: goto L_C0A3;
        case 18: goto L_C0A8;
        case 19: goto L_C0AA;
        case 20: goto L_C0B0;
        case 21: goto L_C0BC;
        case 22: goto L_C0C9;
        case 23: goto L_C0CB;
        case 24: goto L_C0CC;
        case 25: goto L_C0D0;
    }
L_C01A:
    lda_imm(0x00);
L_C01C:
    sta_abs(0xA000);
L_C01F:
    sta_abs(0xA000);
    sta_abs(0xA000);
    sta_abs(0xA000);
    sta_abs(0xA000);
    sta_abs(0xC000);
    sta_abs(0xC000);
    sta_abs(0xC000);
    sta_abs(0xC000);
L_C037:
    sta_abs(0xC000);
    if (jsr(0xC03A, func_C4FA)) return;
    dex();
L_C03E:
    txs();
L_C03F:
    ldy_imm(0x07);
    sty_zp(game::Pointer0 + 1);
    ldy_imm(0x00);
    sty_zp(game::Pointer0);
    tya();
L_C048:
    sta_indy(game::Pointer0);
    iny();
    if (bne_back()) goto L_C048;
L_C04D:
    dec_zp(game::Pointer0 + 1);
    if (bmi()) goto L_C057;
    ldx_zp(game::Pointer0 + 1);
    cpx_imm(0x01);
    if (bne_back()) goto L_C048;
L_C057:
    ldy_imm(0x7F);
    sty_zp(game::Pointer0 + 1);
    ldy_imm(0x00);
    sty_zp(game::Pointer0);
    tya();
L_C060:
    sta_indy(game::Pointer0);
    iny();
    if (bne_back()) goto L_C060;
    dec_zp(game::Pointer0 + 1);
    ldx_zp(game::Pointer0 + 1);
    cpx_imm(0x60);
L_C06B:
    if (bcs_back()) goto L_C060;
    lda_imm(0x0E);
    sta_zp(game::Mmc1ControlShadow);
    lda_imm(0x00);
    sta_zp(game::JumpSaveY);
L_C075:
    ldy_imm(0x00);
    sty_zp(game::ScrollX);
    sty_zp(game::ScrollY);
    sty_abs(0x2005);
    sty_abs(0x2005);
L_C081:
    iny();
    sty_zp(game::TitleMode);
    if (jsr(0xC084, func_C158)) return;
    if (jsr(0xC087, func_C1A3)) return;
L_C08A:
    lda_imm(0x90);
    sta_abs(0x2000);
    sta_zp(game::PpuCtrlShadow);
    lda_imm(0x02);
    sta_zp(game::PpuMaskShadow);
L_C095:
    lda_imm(0x47);
    sta_zp(game::MirroringShadow);
L_C099:
    if (jsr(0xC099, func_C4B2)) return;
    lda_imm(0x00);
    sta_abs(0x4011);
L_C0A1:
    lda_imm(0x0F);
L_C0A3:
    sta_abs(0x4015);
    ldy_imm(0x00);
L_C0A8:
    sty_zp(game::TitleState);
L_C0AA:
    sty_zp(game::GameState);
    lda_imm(game::RandomSeedStartLow);
    sta_zp(game::RandomSeed);
L_C0B0:
    lda_imm(game::RandomSeedStartHigh);
    sta_zp(game::RandomSeed + 1);
    iny();
    sty_zp(game::BankRequest);
    if (jsr(0xC0B7, func_C4DE)) return;
    if (bne()) goto L_C0CB;
L_C0BC:
    if (jsr(0xC0BC, func_C4DE)) return;
    if (jsr(0xC0BF, func_C266)) return;
    if (jsr(0xC0C2, func_C114)) return;
    inc_zp(game::FrameCounter);
    lda_imm(0x00);
L_C0C9:
    sta_zp(game::NmiDoneFlag);
L_C0CB:
    tay();
L_C0CC:
    lda_zp(game::NmiDoneFlag);
    if (bne()) goto L_C0D3;
L_C0D0:
    jmp();
    goto L_C0CB;
L_C0D3:
    if (jsr(0xC0D3, func_C000)) return;
    jmp();
    goto L_C0BC;
}

void func_C01A() { ROUTINE_ENTRY(func_C01A, 0); }
void func_C01C() { ROUTINE_ENTRY(func_C01A, 1); }
void func_C01F() { ROUTINE_ENTRY(func_C01A, 2); }
void func_C037() { ROUTINE_ENTRY(func_C01A, 3); }
void func_C03E() { ROUTINE_ENTRY(func_C01A, 4); }
void func_C03F() { ROUTINE_ENTRY(func_C01A, 5); }
void func_C048() { ROUTINE_ENTRY(func_C01A, 6); }
void func_C04D() { ROUTINE_ENTRY(func_C01A, 7); }
void func_C057() { ROUTINE_ENTRY(func_C01A, 8); }
void func_C060() { ROUTINE_ENTRY(func_C01A, 9); }
void func_C06B() { ROUTINE_ENTRY(func_C01A, 10); }
void func_C075() { ROUTINE_ENTRY(func_C01A, 11); }
void func_C081() { ROUTINE_ENTRY(func_C01A, 12); }
void func_C08A() { ROUTINE_ENTRY(func_C01A, 13); }
void func_C095() { ROUTINE_ENTRY(func_C01A, 14); }
void func_C099() { ROUTINE_ENTRY(func_C01A, 15); }
void func_C0A1() { ROUTINE_ENTRY(func_C01A, 16); }
void func_C0A3() { ROUTINE_ENTRY(func_C01A, 17); }
void func_C0A8() { ROUTINE_ENTRY(func_C01A, 18); }
void func_C0AA() { ROUTINE_ENTRY(func_C01A, 19); }
void func_80B0_b7() { ROUTINE_ENTRY(func_C01A, 20); }
void func_C0BC() { ROUTINE_ENTRY(func_C01A, 21); }
void func_C0C9() { ROUTINE_ENTRY(func_C01A, 22); }
void func_C0CB() { ROUTINE_ENTRY(func_C01A, 23); }
void func_C0CC() { ROUTINE_ENTRY(func_C01A, 24); }
void func_C0D0() { ROUTINE_ENTRY(func_C01A, 25); }

// ---------------------------------------------------------------------------
// Random step: five rounds of $2E += RandomAddendLow and $2F +=
// RandomAddendHigh, each addition with the carry cleared; X kept.
//
//   C000  TXA                      entry 0
//   C001  PHA                      entry 1
//   C002  LDX #$05                 entry 2
//   C004  LDA $2E                  entry 3
//   C006  CLC                      entry 4
//   C007  ADC #RandomAddendLow     entry 5
//   C009  STA $2E                  entry 6
//   C00B  LDA $2F                  entry 7
//   C00D  CLC                      entry 8
//   C00E  ADC #RandomAddendHigh    entry 9
//   C010  STA $2F                  entry 10
//   C012  DEX
//   C013  BNE $C004                entry 11
//   C015  PLA
//   C016  TAX
//   C017  LDA $2E
//   C019  RTS
void func_C000(int entry) {
    switch (entry) {
        case 1: goto L_C001;
        case 2: goto L_C002;
        case 3: goto L_C004;
        case 4: goto L_C006;
        case 5: goto L_C007;
        case 6: goto L_C009;
        case 7: goto L_C00B;
        case 8: goto L_C00D;
        case 9: goto L_C00E;
        case 10: goto L_C010;
        case 11: goto L_C013;
    }
L_C000:
    txa();
L_C001:
    pha();
L_C002:
    ldx_imm(0x05);
L_C004:
    lda_zp(game::RandomSeed);
L_C006:
    clc();
L_C007:
    adc_imm(game::RandomAddendLow);
L_C009:
    sta_zp(game::RandomSeed);
L_C00B:
    lda_zp(game::RandomSeed + 1);
L_C00D:
    clc();
L_C00E:
    adc_imm(game::RandomAddendHigh);
L_C010:
    sta_zp(game::RandomSeed + 1);
    dex();
L_C013:
    if (bne_back()) goto L_C004;
    pla();
    tax();
    lda_zp(game::RandomSeed);
    return rts();
}

void func_C000() { ROUTINE_ENTRY(func_C000, 0); }
void func_C001() { ROUTINE_ENTRY(func_C000, 1); }
void func_C002() { ROUTINE_ENTRY(func_C000, 2); }
void func_C004() { ROUTINE_ENTRY(func_C000, 3); }
void func_C006() { ROUTINE_ENTRY(func_C000, 4); }
void func_C007() { ROUTINE_ENTRY(func_C000, 5); }
void func_C009() { ROUTINE_ENTRY(func_C000, 6); }
void func_C00B() { ROUTINE_ENTRY(func_C000, 7); }
void func_C00D() { ROUTINE_ENTRY(func_C000, 8); }
void func_C00E() { ROUTINE_ENTRY(func_C000, 9); }
void func_C010() { ROUTINE_ENTRY(func_C000, 10); }
void func_C013() { ROUTINE_ENTRY(func_C000, 11); }
// Per-bank copies: the same code, seen with bank 0 at $C000's dispatch key
// and through the switchable window with bank 7 mapped.
void func_C000_b0() { ROUTINE_ENTRY(func_C000, 0); }
void func_8000_b7() { ROUTINE_ENTRY(func_C000, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(FFB0), DISPATCH_ROW(FFB1), DISPATCH_ROW(FFBA), DISPATCH_ROW(FFBD), DISPATCH_ROW(FFC9),

    DISPATCH_ROW(C01A), DISPATCH_ROW(C01C), DISPATCH_ROW(C01F), DISPATCH_ROW(C037), DISPATCH_ROW(C03E),
    DISPATCH_ROW(C03F), DISPATCH_ROW(C048), DISPATCH_ROW(C04D), DISPATCH_ROW(C057), DISPATCH_ROW(C060),
    DISPATCH_ROW(C06B), DISPATCH_ROW(C075), DISPATCH_ROW(C081), DISPATCH_ROW(C08A), DISPATCH_ROW(C095),
    DISPATCH_ROW(C099), DISPATCH_ROW(C0A1), DISPATCH_ROW(C0A3), DISPATCH_ROW(C0A8), DISPATCH_ROW(C0AA),
    DISPATCH_ROW_BANK(80B0, 7),

    DISPATCH_ROW(C0BC), DISPATCH_ROW(C0C9), DISPATCH_ROW(C0CB), DISPATCH_ROW(C0CC), DISPATCH_ROW(C0D0),

    DISPATCH_ROW(C000), DISPATCH_ROW_BANK(C000, 0), DISPATCH_ROW_BANK(8000, 7),
    DISPATCH_ROW(C001), DISPATCH_ROW(C002), DISPATCH_ROW(C004), DISPATCH_ROW(C006), DISPATCH_ROW(C007),
    DISPATCH_ROW(C009), DISPATCH_ROW(C00B), DISPATCH_ROW(C00D), DISPATCH_ROW(C00E), DISPATCH_ROW(C010),
    DISPATCH_ROW(C013),
};
}  // namespace

extern const DispatchList game_reset_dispatch = {rows, std::size(rows)};
