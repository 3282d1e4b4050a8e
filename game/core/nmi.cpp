// The NMI routine and the sound step it runs in every NMI.
#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// The NMI routine. nmi_entry names it and calls entry 0; the dispatcher
// reaches the entry functions below.
//
//   C0D9  PHP                      entry 0
//   C0DA  PHA                      entry 1
//   C0DB  TXA
//   C0DC  PHA
//   C0DD  TYA
//   C0DE  PHA
//   C0DF  LDA #$00
//   C0E1  STA $2003
//   C0E4  LDA #$02
//   C0E6  STA $4014                           OAM DMA from $0200
//   C0E9  LDA $1A                             NmiDoneFlag: pass still running?
//   C0EB  BNE $C103
//   C0ED  LDA $1D                             TitleMode
//   C0EF  BEQ $C0F4
//   C0F1  JSR $9A07                entry 2    title program's per-NMI hook
//   C0F4  JSR $C1E0                           predefined string request
//   C0F7  JSR $C2CA                           write buffer
//   C0FA  JSR $C44D                           control, mask, mirroring
//   C0FD  JSR $C29A                           scroll
//   C100  JSR $C215                           pads
//   C103  JSR $FFD8                           sound step
//   C106  JSR $C97E                           play time
//   C109  LDY #$01
//   C10B  STY $1A                             NmiDoneFlag = 1
//   C10D  PLA
//   C10E  TAY
//   C10F  PLA
//   C110  TAX
//   C111  PLA
//   C112  PLP
//   C113  RTI
void func_C0D9(int entry) {
    switch (entry) {
        case 1: goto L_C0DA;
        case 2: goto L_C0F1;
    }
L_C0D9:
    php();
L_C0DA:
    pha();
    txa();
    pha();
    tya();
    pha();
    lda_imm(0x00);
    sta_abs(0x2003);
    lda_imm(0x02);
    sta_abs(0x4014);
    lda_zp(game::NmiDoneFlag);
    if (bne()) goto L_C103;
    lda_zp(game::TitleMode);
    if (beq()) goto L_C0F4;
L_C0F1:
    if (jsr_dispatch(0xC0F1, 0x9A07)) return;
L_C0F4:
    if (jsr(0xC0F4, func_C1E0)) return;
    if (jsr(0xC0F7, func_C2CA)) return;
    if (jsr(0xC0FA, func_C44D)) return;
    if (jsr(0xC0FD, func_C29A)) return;
    if (jsr(0xC100, func_C215)) return;
L_C103:
    if (jsr(0xC103, func_FFD8)) return;
    if (jsr(0xC106, func_C97E)) return;
    ldy_imm(0x01);
    sty_zp(game::NmiDoneFlag);
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
    return rti();
}

void func_C0D9() { ROUTINE_ENTRY(func_C0D9, 0); }
void func_C0DA() { ROUTINE_ENTRY(func_C0D9, 1); }
void func_C0F1() { ROUTINE_ENTRY(func_C0D9, 2); }

// The sound step: the sound driver's frame entry in whichever bank is
// mapped. A bank without one (an image whose sound bank is empty, say) is
// reported by the miss policy and counts as the driver's RTS, so the NMI
// goes on with the play time at $C106.
//
//   FFD8  JMP $B3E4
void func_FFD8() {
    ROUTINE();
    return jmp_dispatch_or_rts(0xB3E4);
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C0D9),
    DISPATCH_ROW(C0DA),
    DISPATCH_ROW(C0F1),
    DISPATCH_ROW(FFD8),
};
}  // namespace

extern const DispatchList game_nmi_dispatch = {rows, std::size(rows)};
