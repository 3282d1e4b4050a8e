// The record list: the area countdown reading 9998 and each finished state
// record become keys of the collected list.
#include "game/collision/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t CountdownHigh = game::AreaCountdown + 1;
constexpr uint16_t StateByte = game::StateRecords;
constexpr uint8_t KeyFirst = 0x06;
constexpr uint8_t KeySecond = 0x07;
}  // namespace

// The countdown key ($00, $38) when the countdown reads 9998, then the state
// records $20, $18, $10, $08 by calls and $00 by running on into the
// record's routine. Entries: 0 $FDE3, 1 $FDE6 (A = the high byte),
// 2 $FDFB (X = the record), 3 $FE00 (A and carry for the subtraction),
// 4 $FE02 (A = the next record), 5 $FE03 (the loop test).
//
//   FDE3  LDA $010B        the countdown's high digits
//   FDE6  CMP #$99
//   FDE8  BNE $FDF9
//   FDEA  CLC
//   FDEB  SBC $010A        $99 - low - 1: zero for $98
//   FDEE  BNE $FDF9
//   FDF0  STA $06          key: $00, $38
//   FDF2  LDA #$38
//   FDF4  STA $07
//   FDF6  JSR $DC54        append the key
//   FDF9  LDX #$20
//   FDFB  JSR $FE05
//   FDFE  TXA
//   FDFF  SEC
//   FE00  SBC #$08
//   FE02  TAX
//   FE03  BNE $FDFB
void func_FDE3(int entry) {
    switch (entry) {
        case 1: goto L_FDE6;
        case 2: goto L_FDFB;
        case 3: goto L_FE00;
        case 4: goto L_FE02;
        case 5: goto L_FE03;
    }
L_FDE3:
    lda_abs(CountdownHigh);
L_FDE6:
    cmp_imm(0x99);
    if (bne()) goto L_FDF9;
    clc();
    sbc_abs(game::AreaCountdown);
    if (bne()) goto L_FDF9;
    sta_zp(KeyFirst);
    lda_imm(0x38);
    sta_zp(KeySecond);
    if (jsr(0xFDF6, func_DC54)) return;
L_FDF9:
    ldx_imm(0x20);
L_FDFB:
    if (jsr(0xFDFB, func_FE05)) return;
    txa();
    sec();
L_FE00:
    sbc_imm(0x08);
L_FE02:
    tax();
L_FE03:
    if (bne_back()) goto L_FDFB;
    return transfer(func_FE05);
}

void func_FDE3() { ROUTINE_ENTRY(func_FDE3, 0); }
void func_FDE6() { ROUTINE_ENTRY(func_FDE3, 1); }
void func_FDFB() { ROUTINE_ENTRY(func_FDE3, 2); }
void func_FE00() { ROUTINE_ENTRY(func_FDE3, 3); }
void func_FE02() { ROUTINE_ENTRY(func_FDE3, 4); }
void func_FE03() { ROUTINE_ENTRY(func_FDE3, 5); }

// State record X: a record at 2 (finished) goes to 3 and appends the key
// ($00, X / 2 + $3C). The return for other values is the RTS at $FDE2.
// Entries: 0 $FE05, 1 $FE14 (A and carry for the addition).
//
//   FE05  LDA $0758,X      state
//   FE08  SEC
//   FE09  SBC #$02
//   FE0B  BNE $FDE2
//   FE0D  STA $06          key
//   FE0F  INC $0758,X      recorded
//   FE12  TXA
//   FE13  LSR A
//   FE14  ADC #$3C
//   FE16  STA $07
//   FE18  JMP $DC54        append the key
void func_FE05(int entry) {
    switch (entry) {
        case 1: goto L_FE14;
    }
L_FE05:
    lda_absx(StateByte);
    sec();
    sbc_imm(0x02);
    if (bne()) return transfer_dispatch(0xFDE2);
    sta_zp(KeyFirst);
    inc_absx(StateByte);
    txa();
    lsr_a();
L_FE14:
    adc_imm(0x3C);
    sta_zp(KeySecond);
    return jmp_to(func_DC54);
}

void func_FE05() { ROUTINE_ENTRY(func_FE05, 0); }
void func_FE14() { ROUTINE_ENTRY(func_FE05, 1); }
