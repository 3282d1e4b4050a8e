// The play-state frame driver: once per main-loop pass of the play state it
// restarts the sprite buffer, runs every updater of the play field in a
// fixed order (each moves its objects and appends their sprites at
// OamIndex) and hides the entries that nobody filled. Beside it, the player's
// palette string choice, posted as PpuStringRequest for the next NMI.
#include "game/player/actions.h"
#include "game/states/frame_driver.h"

#include <iterator>

#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/player/routines.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// The frame driver. Returns with X = 0, A = $F4 and Z set. The hiding loop
// writes row $F4 (below the visible lines) into the row byte of every entry
// from OamIndex to the end of the page; OamIndex is a multiple of 4, so the
// loop ends when X wraps to 0.
// Entries: 0 $CB29, 1 $CB6D (the loop from its step), 2 $CB6A (the loop from
// its store).
//
//   CB29  LDX #$00
//   CB2B  STX $5B          OamIndex
//   CB2D  JSR $F345        enemy slots $50-$00
//   CB30  JSR $D4BF        the player's shots
//   CB33  JSR $CC0D        the player
//   CB36  JSR $95C3        the area's per-frame hook (mapped bank)
//   CB39  JSR $D7B3        the lift object
//   CB3C  JSR $D9D4        the pair object
//   CB3F  JSR $FA9D        the four 8-byte enemy entries
//   CB42  JSR $FC65        the special object of slot $F0
//   CB45  JSR $F93B        enemy slots $B0-$60
//   CB48  JSR $FBDD        the item-drawing object and the projectiles
//   CB4B  JSR $8B13        the area's door and scroll handler (mapped bank)
//   CB4E  JSR $8B79        the area's objects (mapped bank)
//   CB51  JSR $FE1B        the auxiliary objects
//   CB54  JSR $F034        the collision pass
//   CB57  JSR $E0C1        the status display
//   CB5A  JSR $FAF2        the respawn records
//   CB5D  JSR $DB17        the missile-mode toggle
//   CB60  JSR $DB37        the item records
//   CB63  JSR $FDE3        the record list
//   CB66  LDX $5B          OamIndex
//   CB68  LDA #$F4
//   CB6A  STA $0200,X      OamBuffer: the entry's row
//   CB6D  JSR $E193        X += 4
//   CB70  BNE $CB6A
//   CB72  RTS
void func_CB29(int entry) {
    switch (entry) {
        case 1: goto L_CB6D;
        case 2: goto L_CB6A;
    }
L_CB29:
    ldx_imm(0x00);
    stx_zp(game::OamIndex);
    if (jsr(0xCB2D, func_F345)) return;
    if (jsr(0xCB30, func_D4BF)) return;
    if (jsr(0xCB33, func_CC0D)) return;
    if (jsr_dispatch(0xCB36, 0x95C3)) return;
    if (jsr(0xCB39, func_D7B3)) return;
    if (jsr(0xCB3C, func_D9D4)) return;
    if (jsr(0xCB3F, func_FA9D)) return;
    if (jsr(0xCB42, func_FC65)) return;
    if (jsr(0xCB45, func_F93B)) return;
    if (jsr(0xCB48, func_FBDD)) return;
    if (jsr_dispatch(0xCB4B, 0x8B13)) return;
    if (jsr_dispatch(0xCB4E, 0x8B79)) return;
    if (jsr(0xCB51, func_FE1B)) return;
    if (jsr(0xCB54, func_F034)) return;
    if (jsr(0xCB57, func_E0C1)) return;
    if (jsr(0xCB5A, func_FAF2)) return;
    if (jsr(0xCB5D, func_DB17)) return;
    if (jsr(0xCB60, func_DB37)) return;
    if (jsr(0xCB63, func_FDE3)) return;
    ldx_zp(game::OamIndex);
    lda_imm(0xF4);
L_CB6A:
    sta_absx(game::OamBuffer);
L_CB6D:
    if (jsr(0xCB6D, func_E193)) return;
    if (bne_back()) goto L_CB6A;
    return rts();
}

void func_CB29() { ROUTINE_ENTRY(func_CB29, 0); }
void func_CB6D() { ROUTINE_ENTRY(func_CB29, 1); }
void func_CB6A() { ROUTINE_ENTRY(func_CB29, 2); }

// The player's palette string: 2 + (MissileMode << 1 | bit 5 of ItemBits)
// + bit 7 of MissileMode, plus $17 when PaletteSetFlag is set, posted as
// PpuStringRequest. Y is kept (returned in A as well); $CB74 keeps A instead.
// Entries: 0 $CB73, 1 $CB74, 2 $CB84, 3 $CB87. The copies in banks 1-5 are
// the same routine under their own names.
//
//   CB73  TYA
//   CB74  PHA
//   CB75  LDA $6878        ItemBits
//   CB78  ASL A
//   CB79  ASL A
//   CB7A  ASL A            carry = bit 5
//   CB7B  LDA $010E        MissileMode
//   CB7E  ROL A
//   CB7F  ADC #$02
//   CB81  LDY $69B3        PaletteSetFlag
//   CB84  BEQ $CB89
//   CB86  CLC
//   CB87  ADC #$17         the second set of strings
//   CB89  STA $1C          PpuStringRequest
//   CB8B  PLA
//   CB8C  TAY
//   CB8D  RTS
void func_CB73(int entry) {
    switch (entry) {
        case 1: goto L_CB74;
        case 2: goto L_CB84;
        case 3: goto L_CB87;
    }
L_CB73:
    tya();
L_CB74:
    pha();
    lda_abs(game::ItemBits);
    asl_a();
    asl_a();
    asl_a();
    lda_abs(game::MissileMode);
    rol_a();
    adc_imm(0x02);
    ldy_abs(game::PaletteSetFlag);
L_CB84:
    if (beq()) goto L_CB89;
    clc();
L_CB87:
    adc_imm(0x17);
L_CB89:
    sta_zp(game::PpuStringRequest);
    pla();
    tay();
    return rts();
}

void func_CB73() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB73_b1() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB73_b2() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB73_b3() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB73_b4() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB73_b5() { ROUTINE_ENTRY(func_CB73, 0); }
void func_CB74() { ROUTINE_ENTRY(func_CB73, 1); }
void func_CB84() { ROUTINE_ENTRY(func_CB73, 2); }
void func_CB87() { ROUTINE_ENTRY(func_CB73, 3); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(CB29),
    DISPATCH_ROW(CB6A),
    DISPATCH_ROW(CB6D),
    DISPATCH_ROW(CB73),
    DISPATCH_ROW_BANK(CB73, 1),
    DISPATCH_ROW_BANK(CB73, 2),
    DISPATCH_ROW_BANK(CB73, 3),
    DISPATCH_ROW_BANK(CB73, 4),
    DISPATCH_ROW_BANK(CB73, 5),
    DISPATCH_ROW(CB74),
    DISPATCH_ROW(CB84),
    DISPATCH_ROW(CB87),
    // The fixed bank seen at $8000-$BFFF while bank 7 is mapped there.
    DISPATCH_ROW_AS(8B74, 7, func_CB74),
    DISPATCH_ROW_AS(8B87, 7, func_CB87),
};
}  // namespace

extern const DispatchList game_states_frame_driver_dispatch = {rows, std::size(rows)};
