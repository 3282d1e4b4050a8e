// Area start and play time: the area header copied into AreaPointers, the
// per-area object clear with the area bank's room-start hook, and the
// play-time count that every NMI runs.
#include <iterator>

#include "game/ram.h"
#include "game/states/handlers.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// The 14-byte header $959A-$95A7 of the mapped area bank into $3B-$48, last
// byte first. Returns with X = $FF.
//
//   C8B0  LDX #$0D
//   C8B2  LDA $959A,X
//   C8B5  STA $3B,X
//   C8B7  DEX
//   C8B8  BPL $C8B2
//   C8BA  RTS
void func_C8B0() {
    ROUTINE();
    ldx_imm(0x0D);
L_C8B2:
    lda_absx(0x959A);
    sta_zpx(game::AreaPointers);
    dex();
    if (bpl_back()) goto L_C8B2;
    return rts();
}

// ---------------------------------------------------------------------------
// Clears $97-$DE, the whole EnemyExtTable and $92, then leaves through the
// room-start hook of the mapped area bank with A = X = 0 (every bank's hook
// keeps X, so the callers get X = 0 back).
//
//   C8BB  LDA #$00
//   C8BD  TAX
//   C8BE  CPX #$48
//   C8C0  BCS $C8C4
//   C8C2  STA $97,X
//   C8C4  STA $6AF4,X           EnemyExtTable
//   C8C7  PHA
//   C8C8  PLA
//   C8C9  INX
//   C8CA  BNE $C8BE
//   C8CC  STX $92
//   C8CE  JMP $95AB             the area bank's room-start hook
void func_C8BB(int entry) {
    switch (entry) {
        case 1: goto L_C8BD;
        case 2: goto L_C8BE;
        case 3: goto L_C8C4;
        case 4: goto L_C8C8;
        case 5: goto L_C8C9;
        case 6: goto L_C8CA;
        case 7: goto L_C8CE;
    }
L_C8BB:
    lda_imm(0x00);
L_C8BD:
    tax();
L_C8BE:
    cpx_imm(0x48);
    if (bcs()) goto L_C8C4;
    sta_zpx(0x97);
L_C8C4:
    sta_absx(game::EnemyExtTable);
    pha();
L_C8C8:
    pla();
L_C8C9:
    inx();
L_C8CA:
    if (bne_back()) goto L_C8BE;
    stx_zp(0x92);
L_C8CE:
    return jmp_dispatch(0x95AB);
}

void func_C8BB() { ROUTINE_ENTRY(func_C8BB, 0); }
void func_C8BD() { ROUTINE_ENTRY(func_C8BB, 1); }
void func_C8BE() { ROUTINE_ENTRY(func_C8BB, 2); }
void func_C8C4() { ROUTINE_ENTRY(func_C8BB, 3); }
void func_C8C8() { ROUTINE_ENTRY(func_C8BB, 4); }
void func_C8C9() { ROUTINE_ENTRY(func_C8BB, 5); }
void func_C8CA() { ROUTINE_ENTRY(func_C8BB, 6); }
void func_C8CE() { ROUTINE_ENTRY(func_C8BB, 7); }

// ---------------------------------------------------------------------------
// Play time, in every NMI: in the play state with the title program off, an
// NMI that finds FrameCounter at 0 counts $687D up to $CF; its wrap carries
// into the 24-bit count $687E-$6880 (a wrap of $6880 is lost).
//
//   C97E  LDA $1D               TitleMode
//   C980  BNE $C9A5
//   C982  LDA $1E               GameState
//   C984  CMP #$03
//   C986  BNE $C9A5
//   C988  LDX $2D               FrameCounter
//   C98A  BNE $C9A5
//   C98C  INC $687D
//   C98F  LDA $687D
//   C992  CMP #$D0
//   C994  BCC $C9A5
//   C996  LDA #$00
//   C998  STA $687D
//   C99B  CPX #$03
//   C99D  BCS $C9A5
//   C99F  INX
//   C9A0  INC $687D,X
//   C9A3  BEQ $C99B             carry on while the byte wrapped
//   C9A5  RTS
void func_C97E(int entry) {
    switch (entry) {
        case 1: goto L_C980;
        case 2: goto L_C982;
        case 3: goto L_C984;
        case 4: goto L_C986;
        case 5: goto L_C988;
        case 6: goto L_C98A;
        case 7: goto L_C996;
        case 8: goto L_C998;
        case 9: goto L_C99B;
        case 10: goto L_C9A0;
    }
L_C97E:
    lda_zp(game::TitleMode);
L_C980:
    if (bne()) goto L_C9A5;
L_C982:
    lda_zp(game::GameState);
L_C984:
    cmp_imm(0x03);
L_C986:
    if (bne()) goto L_C9A5;
L_C988:
    ldx_zp(game::FrameCounter);
L_C98A:
    if (bne()) goto L_C9A5;
    inc_abs(game::PlayTime);
    lda_abs(game::PlayTime);
    cmp_imm(0xD0);
    if (bcc()) goto L_C9A5;
L_C996:
    lda_imm(0x00);
L_C998:
    sta_abs(game::PlayTime);
L_C99B:
    cpx_imm(0x03);
    if (bcs()) goto L_C9A5;
    inx();
L_C9A0:
    inc_absx(game::PlayTime);
    if (beq_back()) goto L_C99B;
L_C9A5:
    return rts();
}

void func_C97E() { ROUTINE_ENTRY(func_C97E, 0); }
void func_C980() { ROUTINE_ENTRY(func_C97E, 1); }
void func_C982() { ROUTINE_ENTRY(func_C97E, 2); }
void func_C984() { ROUTINE_ENTRY(func_C97E, 3); }
void func_C986() { ROUTINE_ENTRY(func_C97E, 4); }
void func_C988() { ROUTINE_ENTRY(func_C97E, 5); }
void func_C98A() { ROUTINE_ENTRY(func_C97E, 6); }
void func_C996() { ROUTINE_ENTRY(func_C97E, 7); }
void func_C998() { ROUTINE_ENTRY(func_C97E, 8); }
void func_C99B() { ROUTINE_ENTRY(func_C97E, 9); }
void func_C9A0() { ROUTINE_ENTRY(func_C97E, 10); }

// ---------------------------------------------------------------------------
// Every entry point of the area start and the play-time count.

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C8B0),

    DISPATCH_ROW(C8BB), DISPATCH_ROW(C8BD), DISPATCH_ROW(C8BE), DISPATCH_ROW(C8C4),
    DISPATCH_ROW(C8C8), DISPATCH_ROW(C8C9), DISPATCH_ROW(C8CA), DISPATCH_ROW(C8CE),

    DISPATCH_ROW(C97E), DISPATCH_ROW(C980), DISPATCH_ROW(C982), DISPATCH_ROW(C984),
    DISPATCH_ROW(C986), DISPATCH_ROW(C988), DISPATCH_ROW(C98A), DISPATCH_ROW(C996),
    DISPATCH_ROW(C998), DISPATCH_ROW(C99B), DISPATCH_ROW(C9A0),
};
}  // namespace

extern const DispatchList game_states_area_start_dispatch = {rows, std::size(rows)};
