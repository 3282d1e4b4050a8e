// The game-state dispatch of every main-loop pass, and the handler of state 7.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Title mode hands the pass to the title program at $8000 of the mapped
// bank; otherwise Start switches between play (3) and pause (5), and the
// handler of GameState runs through the jump table after $C13E.
//
//   C114  LDA $1D                  entry 0    TitleMode
//   C116  BEQ $C11B
//   C118  JMP $8000                           title program's per-frame step
//   C11B  LDA $12                             PadPressed, pad 1
//   C11D  AND #$10                            Start
//   C11F  BEQ $C13C
//   C121  LDA $1E                  entry 1    GameState
//   C123  CMP #$03
//   C125  BNE $C12B
//   C127  LDA #$05
//   C129  BNE $C131                           always
//   C12B  CMP #$05
//   C12D  BNE $C13C
//   C12F  LDA #$03
//   C131  STA $1E
//   C133  LDA $31                             PauseFlag
//   C135  EOR #$01
//   C137  STA $31
//   C139  JSR $CB92                           sound request
//   C13C  LDA $1E
//   C13E  JSR <jump-table routine>
//   C141  .word $C801, $C81D, $C8D1, $C92B, $C9A6, $C9B1, $C9C4, $C155, $C9D7, $C494
void func_C114(int entry) {
    switch (entry) {
        case 1: goto L_C121;
    }
L_C114:
    lda_zp(game::TitleMode);
    if (beq()) goto L_C11B;
    return jmp_dispatch(0x8000);
L_C11B:
    lda_zp(game::PadPressed);
    and_imm(0x10);
    if (beq()) goto L_C13C;
L_C121:
    lda_zp(game::GameState);
    cmp_imm(0x03);
    if (bne()) goto L_C12B;
    lda_imm(0x05);
    if (bne()) goto L_C131;
L_C12B:
    cmp_imm(0x05);
    if (bne()) goto L_C13C;
    lda_imm(0x03);
L_C131:
    sta_zp(game::GameState);
    lda_zp(game::PauseFlag);
    eor_imm(0x01);
    sta_zp(game::PauseFlag);
    if (jsr(0xC139, func_CB92)) return;
L_C13C:
    lda_zp(game::GameState);
    switch (jump_table(0xC13E)) {
        case 0: return transfer(func_C801);
        case 1: return transfer(func_C81D);
        case 2: return transfer(func_C8D1);
        case 3: return transfer(func_C92B);
        case 4: return transfer(func_C9A6);
        case 5: return transfer(func_C9B1);
        case 6: return transfer(func_C9C4);
        case 7: return transfer(func_C155);
        case 8: return transfer(func_C9D7);
        case 9: return transfer(func_C494);
        default: return jump_table_miss(0xC13E);
    }
}

void func_C114() { ROUTINE_ENTRY(func_C114, 0); }
void func_C121() { ROUTINE_ENTRY(func_C114, 1); }

// State 7: on to state 8.
//
//   C155  INC $1E
//   C157  RTS
void func_C155() {
    ROUTINE();
    inc_zp(game::GameState);
    return rts();
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C114),
    DISPATCH_ROW(C121),
    DISPATCH_ROW(C155),
};
}  // namespace

extern const DispatchList game_state_dispatch_dispatch = {rows, std::size(rows)};
