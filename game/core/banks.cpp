// MMC1 bank switching: the control-register writer (mirroring), the bank
// request served once per main-loop pass, the PRG-register writer that maps
// a bank without touching CurrentBank, the per-bank jump through the table
// at $C51F, and the delayed game-state change that shares this stretch of
// the fixed bank.
//
// MMC1 registers take five serial writes, bit 0 of each written byte first;
// the writers shift A right between the writes.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_C4B2(int entry);
void func_C4E8(int entry);
void func_C510(int entry);

// The delayed game-state change: SlowTimer = A, NextGameState = X, and
// GameState = 9 by the store at $C4A7, reached through the dispatcher.
//
//   C4AA  STA $2C          SlowTimer
//   C4AC  STX $20          NextGameState
//   C4AE  LDA #$09
//   C4B0  BNE $C4A7        always taken: STA $1E / RTS there
void func_C4AA() {
    ROUTINE();
    sta_zp(game::SlowTimer);
    stx_zp(game::NextGameState);
    lda_imm(0x09);
    if (bne()) return transfer_dispatch(0xC4A7);
    return transfer(func_C4B2);
}

// The control-register writer. Entry 0 ($C4B2) writes the mirroring bit from
// the constant $47 (bit 3 clear); $C4B6 takes the choice from bit 3 of A.
// Entries: 0 $C4B2, 1 $C4B3, 2 $C4B6, 3 $C4B7, 4 $C4BD, 5 $C4C8, 6 $C4C9,
// 7 $C4D0, 8 $C4D1.
//
//   C4B2  NOP
//   C4B3  NOP
//   C4B4  LDA #$47
//   C4B6  LSR A
//   C4B7  LSR A
//   C4B8  LSR A
//   C4B9  AND #$01         the mirroring bit
//   C4BB  STA $00
//   C4BD  LDA $25          Mmc1ControlShadow
//   C4BF  AND #$FE
//   C4C1  ORA $00
//   C4C3  STA $25
//   C4C5  STA $8000        write 1 (bit 0 first)
//   C4C8  LSR A
//   C4C9  STA $8000        write 2
//   C4CC  LSR A
//   C4CD  STA $8000        write 3
//   C4D0  LSR A
//   C4D1  STA $8000        write 4
//   C4D4  LSR A
//   C4D5  STA $8000        write 5
//   C4D8  RTS
void func_C4B2(int entry) {
    switch (entry) {
        case 1: goto L_C4B3;
        case 2: goto L_C4B6;
        case 3: goto L_C4B7;
        case 4: goto L_C4BD;
        case 5: goto L_C4C8;
        case 6: goto L_C4C9;
        case 7: goto L_C4D0;
        case 8: goto L_C4D1;
    }
L_C4B2:
    nop();
L_C4B3:
    nop();
    lda_imm(0x47);
L_C4B6:
    lsr_a();
L_C4B7:
    lsr_a();
    lsr_a();
    and_imm(0x01);
    sta_zp(0x00);
L_C4BD:
    lda_zp(game::Mmc1ControlShadow);
    and_imm(0xFE);
    ora_zp(0x00);
    sta_zp(game::Mmc1ControlShadow);
    sta_abs(0x8000);
L_C4C8:
    lsr_a();
L_C4C9:
    sta_abs(0x8000);
    lsr_a();
    sta_abs(0x8000);
L_C4D0:
    lsr_a();
L_C4D1:
    sta_abs(0x8000);
    lsr_a();
    sta_abs(0x8000);
    return rts();
}

void func_C4B2() { ROUTINE_ENTRY(func_C4B2, 0); }
void func_C4B3() { ROUTINE_ENTRY(func_C4B2, 1); }
void func_C4B6() { ROUTINE_ENTRY(func_C4B2, 2); }
void func_C4B7() { ROUTINE_ENTRY(func_C4B2, 3); }
void func_C4BD() { ROUTINE_ENTRY(func_C4B2, 4); }
void func_C4C8() { ROUTINE_ENTRY(func_C4B2, 5); }
void func_C4C9() { ROUTINE_ENTRY(func_C4B2, 6); }
void func_C4D0() { ROUTINE_ENTRY(func_C4B2, 7); }
void func_C4D1() { ROUTINE_ENTRY(func_C4B2, 8); }
// $84C8 while bank 7 is mapped at $8000: the fixed bank's $C4C8.
void func_84C8_b7() { ROUTINE_ENTRY(func_C4B2, 5); }

// The mirroring writer of the NMI: the choice from MirroringShadow.
//
//   C4D9  LDA $FA          MirroringShadow
//   C4DB  JMP $C4B6
void func_C4D9() {
    ROUTINE();
    lda_zp(game::MirroringShadow);
    return jmp_to(func_C4B6);
}

// Serves BankRequest: nothing to do returns with Y = 0 and Z set; otherwise
// maps the requested bank and ends in that bank's routine.
//
//   C4DE  LDY $24          BankRequest
//   C4E0  BEQ $C50F        no request: the RTS that ends the PRG write
//   C4E2  JSR $C4E8
//   C4E5  JMP $C510        the per-bank routine's return ends this one
void func_C4DE() {
    ROUTINE();
    ldy_zp(game::BankRequest);
    if (beq()) return transfer(func_C50F);
    if (jsr(0xC4E2, func_C4E8)) return;
    return jmp_to(func_C510);
}

// Takes the request (entry 0, Y = bank + 1) and writes the PRG register.
// $C4EF maps bank Y without changing CurrentBank; $C4FA writes A alone.
// Entries: 0 $C4E8, 1 $C4EF, 2 $C4F0, 3 $C4FA, 4 $C501, 5 $C502, 6 $C509,
// 7 $C50A, 8 $C50F.
//
//   C4E8  LDA #$00
//   C4EA  STA $24          BankRequest = 0
//   C4EC  DEY
//   C4ED  STY $23          CurrentBank
//   C4EF  TYA
//   C4F0  STA $00
//   C4F2  LDA $28          JumpSaveY: bits 3-4 travel with the bank
//   C4F4  AND #$18
//   C4F6  ORA $00
//   C4F8  STA $28
//   C4FA  STA $E000        write 1 (bit 0 first)
//   C4FD  LSR A
//   C4FE  STA $E000        write 2
//   C501  LSR A
//   C502  STA $E000        write 3
//   C505  LSR A
//   C506  STA $E000        write 4
//   C509  LSR A
//   C50A  STA $E000        write 5
//   C50D  LDA $00          the bank
//   C50F  RTS
void func_C4E8(int entry) {
    switch (entry) {
        case 1: goto L_C4EF;
        case 2: goto L_C4F0;
        case 3: goto L_C4FA;
        case 4: goto L_C501;
        case 5: goto L_C502;
        case 6: goto L_C509;
        case 7: goto L_C50A;
        case 8: goto L_C50F;
    }
L_C4E8:
    lda_imm(0x00);
    sta_zp(game::BankRequest);
    dey();
    sty_zp(game::CurrentBank);
L_C4EF:
    tya();
L_C4F0:
    sta_zp(0x00);
    lda_zp(game::JumpSaveY);
    and_imm(0x18);
    ora_zp(0x00);
    sta_zp(game::JumpSaveY);
L_C4FA:
    sta_abs(0xE000);
    lsr_a();
    sta_abs(0xE000);
L_C501:
    lsr_a();
L_C502:
    sta_abs(0xE000);
    lsr_a();
    sta_abs(0xE000);
L_C509:
    lsr_a();
L_C50A:
    sta_abs(0xE000);
    lda_zp(0x00);
L_C50F:
    return rts();
}

void func_C4E8() { ROUTINE_ENTRY(func_C4E8, 0); }
void func_C4EF() { ROUTINE_ENTRY(func_C4E8, 1); }
void func_C4F0() { ROUTINE_ENTRY(func_C4E8, 2); }
void func_C4FA() { ROUTINE_ENTRY(func_C4E8, 3); }
void func_C501() { ROUTINE_ENTRY(func_C4E8, 4); }
void func_C502() { ROUTINE_ENTRY(func_C4E8, 5); }
void func_C509() { ROUTINE_ENTRY(func_C4E8, 6); }
void func_C50A() { ROUTINE_ENTRY(func_C4E8, 7); }
void func_C50F() { ROUTINE_ENTRY(func_C4E8, 8); }
// $8501 while bank 7 is mapped at $8000: the fixed bank's $C501.
void func_8501_b7() { ROUTINE_ENTRY(func_C4E8, 4); }

// The per-bank jump: A = bank, through the word at $C51F + 2A.
// Entries: 0 $C510, 1 $C511, 2 $C512, 3 $C515.
//
//   C510  ASL A
//   C511  TAY
//   C512  LDA $C51F,Y
//   C515  STA $0A
//   C517  LDA $C520,Y
//   C51A  STA $0B
//   C51C  JMP ($000A)
//   C51F  the table: one word per PRG bank, bank 0 first (data)
void func_C510(int entry) {
    switch (entry) {
        case 1: goto L_C511;
        case 2: goto L_C512;
        case 3: goto L_C515;
    }
L_C510:
    asl_a();
L_C511:
    tay();
L_C512:
    lda_absy(0xC51F);
L_C515:
    sta_zp(0x0A);
    lda_absy(0xC520);
    sta_zp(0x0B);
    return jmp_ind(0x000A);
}

void func_C510() { ROUTINE_ENTRY(func_C510, 0); }
void func_C511() { ROUTINE_ENTRY(func_C510, 1); }
void func_C512() { ROUTINE_ENTRY(func_C510, 2); }
void func_C515() { ROUTINE_ENTRY(func_C510, 3); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C4AA),
    DISPATCH_ROW(C4B2),
    DISPATCH_ROW(C4B3),
    DISPATCH_ROW(C4B6),
    DISPATCH_ROW(C4B7),
    DISPATCH_ROW(C4BD),
    DISPATCH_ROW(C4C8),
    DISPATCH_ROW(C4C9),
    DISPATCH_ROW(C4D0),
    DISPATCH_ROW(C4D1),
    DISPATCH_ROW(C4D9),
    DISPATCH_ROW(C4DE),
    DISPATCH_ROW(C4E8),
    DISPATCH_ROW(C4EF),
    DISPATCH_ROW(C4F0),
    DISPATCH_ROW(C4FA),
    DISPATCH_ROW(C501),
    DISPATCH_ROW(C502),
    DISPATCH_ROW(C509),
    DISPATCH_ROW(C50A),
    DISPATCH_ROW(C50F),
    DISPATCH_ROW(C510),
    DISPATCH_ROW(C511),
    DISPATCH_ROW(C512),
    DISPATCH_ROW(C515),
    DISPATCH_ROW_BANK(84C8, 7),
    DISPATCH_ROW_BANK(8501, 7),
};
}  // namespace

extern const DispatchList game_banks_dispatch = {rows, std::size(rows)};
