// The aiming-up status 4.
#include "game/animation/routines.h"
#include "game/core/routines.h"
#include "game/player/actions.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

using namespace player;

namespace {
constexpr uint16_t AimDirectionStatus = 0xD1EB;  // 3 bytes by direction index
}  // namespace

// Status 4: Up released gives status 0, a held direction the status of its
// table byte (Right before Left before Down), a new A press status 6; B
// fires. The frame tail runs as a subroutine, then the set-up of the status
// found after it runs through the jump table.
// Entries (index: address): 0 $D198, 3 $D1B3, 4 $D1B6, 5 $D1B9.
//
//   D198  LDA $14          PadHeld
//   D19A  AND #$08         Up still held?
//   D19C  BNE $D1A3
//   D19E  LDA #$00
//   D1A0  STA $0300        status 0
//   D1A3  LDA $14
//   D1A5  AND #$07         Right, Left or Down
//   D1A7  BEQ $D1B9
//   D1A9  JSR $E1E1        direction index
//   D1AC  CMP #$02
//   D1AE  BCS $D1B2
//   D1B0  STA $4D          PlayerFacing
//   D1B2  TAX
//   D1B3  LDA $D1EB,X
//   D1B6  STA $0300
//   D1B9  LDA $12          PadPressed
//   D1BB  ORA $16          PadRepeat
//   D1BD  ASL A            B into N
//   D1BE  BPL $D1C3
//   D1C0  JSR $D1EE        fire
//   D1C3  BIT $12          A newly pressed?
//   D1C5  BPL $D1CC
//   D1C7  LDA #$06
//   D1C9  STA $0300        status 6
//   D1CC  LDA #$04
//   D1CE  JSR $CD6D        frame tail
//   D1D1  LDA $0300
//   D1D4  JSR <jump-table routine>   set-up of the new status
//   D1D7  .word $CF55, $CC98, $C45C, $D0B5, $C45C, $C45C, $CFBE, $C45C, $C45C, $C45C
void func_D198(int entry) {
    switch (entry) {
        case 3: goto L_D1B3;
        case 4: goto L_D1B6;
        case 5: goto L_D1B9;
    }
    lda_zp(game::PadHeld);
    and_imm(0x08);
    if (bne()) goto L_D1A3;
    lda_imm(0x00);
    sta_abs(Status);
L_D1A3:
    lda_zp(game::PadHeld);
    and_imm(0x07);
    if (beq()) goto L_D1B9;
    if (jsr(0xD1A9, func_E1E1)) return;
    cmp_imm(0x02);
    if (bcs()) goto L_D1B2;
    sta_zp(game::PlayerFacing);
L_D1B2:
    tax();
L_D1B3:
    lda_absx(AimDirectionStatus);
L_D1B6:
    sta_abs(Status);
L_D1B9:
    lda_zp(game::PadPressed);
    ora_zp(game::PadRepeat);
    asl_a();
    if (bpl()) goto L_D1C3;
    if (jsr(0xD1C0, func_D1EE)) return;
L_D1C3:
    bit_zp(game::PadPressed);
    if (bpl()) goto L_D1CC;
    lda_imm(0x06);
    sta_abs(Status);
L_D1CC:
    lda_imm(0x04);
    if (jsr(0xD1CE, func_CD6D)) return;
    lda_abs(Status);
    switch (jump_table(0xD1D4)) {
        case 0: return transfer(func_CF55);
        case 1: return transfer(func_CC98);
        case 3: return transfer(func_D0B5);
        case 6: return transfer(func_CFBE);
        case 2: case 4: case 5: case 7: case 8: case 9: return transfer(func_C45C);
        default: return jump_table_miss(0xD1D4);
    }
}

void func_D198() { ROUTINE_ENTRY(func_D198, 0); }
void func_D1B3() { ROUTINE_ENTRY(func_D198, 3); }
void func_D1B6() { ROUTINE_ENTRY(func_D198, 4); }
void func_D1B9() { ROUTINE_ENTRY(func_D198, 5); }
