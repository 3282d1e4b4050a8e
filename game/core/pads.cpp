// Pads and timers: the pad reading of the NMI routine and the countdown
// timers of the main loop.
#include <iterator>

#include "game/core/pads.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {
// $00: the port value, then the previous held byte; $01: the pad index.
constexpr uint16_t PadScratch = game::ScratchBytes + 0;
constexpr uint16_t PadIndex = game::ScratchBytes + 1;
}  // namespace

// Reads pad 1, then runs on into the one-pad read for pad 2. Each pad is
// strobed on its own; a button counts as down when bit 0 or bit 1 of the
// port is set. Pressed = the buttons that went down, except that B is
// reported again in every read in which another button changes while B is
// held (only bit 6 is masked from the previous state). Repeat = the presses,
// or every held button 32 reads after the last change and then every 8.
//
//   C215  LDX #$00
//   C217  STX $01
//   C219  JSR $C21F        pad 1
//   C21C  INX
//   C21D  INC $01
//   C21F  LDY #$01         one pad: X = $01 = the pad index
//   C221  STY $4016        strobe
//   C224  DEY
//   C225  STY $4016
//   C228  LDY #$08
//   C22A  PHA              eight bits, the first into bit 7
//   C22B  LDA $4016,X
//   C22E  STA $00
//   C230  LSR A
//   C231  ORA $00
//   C233  LSR A            carry = bit 0 OR bit 1
//   C234  PLA
//   C235  ROL A
//   C236  DEY
//   C237  BNE $C22A
//   C239  LDX $01
//   C23B  LDY $14,X        old held byte
//   C23D  STY $00
//   C23F  STA $14,X        PadHeld = new
//   C241  EOR $00
//   C243  BEQ $C24D        nothing changed: A = 0
//   C245  LDA $00
//   C247  AND #$BF
//   C249  STA $00          old without B
//   C24B  EOR $14,X
//   C24D  AND $14,X
//   C24F  STA $12,X        PadPressed
//   C251  STA $16,X        PadRepeat
//   C253  LDY #$20
//   C255  LDA $14,X
//   C257  CMP $00
//   C259  BNE $C263        changed: restart the countdown at 32
//   C25B  DEC $18,X        PadRepeatTimer
//   C25D  BNE $C265
//   C25F  STA $16,X        repeat every held button
//   C261  LDY #$08
//   C263  STY $18,X
//   C265  RTS
void func_C215(int entry) {
    switch (entry) {
        case 1: goto L_C24D;
        case 2: goto L_C221;
        case 3: goto L_C21F;
    }
L_C215:
    ldx_imm(0x00);
    stx_zp(PadIndex);
    if (jsr(0xC219, func_C21F)) return;
    inx();
    inc_zp(PadIndex);
L_C21F:
    ldy_imm(0x01);
L_C221:
    sty_abs(0x4016);
    dey();
    sty_abs(0x4016);
    ldy_imm(0x08);
L_C22A:
    pha();
    lda_absx(0x4016);
    sta_zp(PadScratch);
    lsr_a();
    ora_zp(PadScratch);
    lsr_a();
    pla();
    rol_a();
    dey();
    if (bne_back()) goto L_C22A;
    ldx_zp(PadIndex);
    ldy_zpx(game::PadHeld);
    sty_zp(PadScratch);
    sta_zpx(game::PadHeld);
    eor_zp(PadScratch);
    if (beq()) goto L_C24D;
    lda_zp(PadScratch);
    and_imm(0xBF);
    sta_zp(PadScratch);
    eor_zpx(game::PadHeld);
L_C24D:
    and_zpx(game::PadHeld);
    sta_zpx(game::PadPressed);
    sta_zpx(game::PadRepeat);
    ldy_imm(0x20);
    lda_zpx(game::PadHeld);
    cmp_zp(PadScratch);
    if (bne()) goto L_C263;
    dec_zpx(game::PadRepeatTimer);
    if (bne()) goto L_C265;
    sta_zpx(game::PadRepeat);
    ldy_imm(0x08);
L_C263:
    sty_zpx(game::PadRepeatTimer);
L_C265:
    return rts();
}

void func_C215() { ROUTINE_ENTRY(func_C215, 0); }
void func_C24D() { ROUTINE_ENTRY(func_C215, 1); }
void func_C221() { ROUTINE_ENTRY(func_C215, 2); }
void func_C21F() { ROUTINE_ENTRY(func_C215, 3); }

// One step of the countdown timers: FrameTimerA and FrameTimerB on every
// call, SlowTimer when the divider runs out (its result has bit 7 set), one
// call in ten. A timer stops at 0. Returns with X = $FF.
//
//   C266  LDX #$01
//   C268  DEC $29          TimerDivider
//   C26A  BPL $C272
//   C26C  LDX #$09
//   C26E  STX $29
//   C270  LDX #$02         SlowTimer joins this step
//   C272  LDA $2A,X
//   C274  BEQ $C278
//   C276  DEC $2A,X
//   C278  DEX
//   C279  BPL $C272
//   C27B  RTS
void func_C266() {
    ROUTINE();
    ldx_imm(0x01);
    dec_zp(game::TimerDivider);
    if (bpl()) goto L_C272;
    ldx_imm(0x09);
    stx_zp(game::TimerDivider);
    ldx_imm(0x02);
L_C272:
    lda_zpx(game::FrameTimerA);
    if (beq()) goto L_C278;
    dec_zpx(game::FrameTimerA);
L_C278:
    dex();
    if (bpl_back()) goto L_C272;
    return rts();
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C215),
    DISPATCH_ROW(C21F),
    DISPATCH_ROW(C221),
    DISPATCH_ROW(C24D),
    DISPATCH_ROW(C266),
};
}  // namespace

extern const DispatchList game_pads_dispatch = {rows, std::size(rows)};
