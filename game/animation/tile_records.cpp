// Changed-tile records: a changeable tile ($70-$97) hit by a moving shot
// or a bomb blast hands its 2 x 2 block to the first free record of the
// page-5 table, which redraws it over the next frames. The answer to the
// tile test is always C clear (blocked).
#include "game/animation/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/collision/routines.h"
#include "runtime/ops.h"

namespace {
// AuxRecord fields (record X).
constexpr uint16_t AuxStatus = game::AuxObjectTable + 0x0;
constexpr uint16_t AuxRoomAddress = game::AuxObjectTable + 0x8;  // +8 low, +9 high
constexpr uint16_t AuxKind = game::AuxObjectTable + 0xA;
// The area's hook for a changeable tile.
constexpr uint16_t AreaBlockHook = 0x95BD;
}  // namespace

// With A = the tile and TilePointer = its room-RAM address: takes a record
// only while ShotUpdateFlag is set (entry 0; entry 3, $E9C2, has no such
// test), after the area hook $95BD; tiles $98 and up take none. The record,
// highest free first from $C0: status 1, +8/+9 = the block's top-left tile
// (TilePointer low AND $DE), +A = ((tile + $10) AND $3C) >> 2, but 2 for
// tile $76 in area $11. All 13 in use: nothing. Returns C clear.
// Entries: 0 $E9BE, 1 $E9C3, 2 $E9F2, 3 $E9C2.
//
//   E9BE  LDY $71          ShotUpdateFlag
//   E9C0  BEQ $EA04
//   E9C2  TAY              the tile
//   E9C3  JSR $95BD        the area's block hook
//   E9C6  CPY #$98
//   E9C8  BCS $EA03        no record for $98 and up
//   E9CA  LDX #$C0
//   E9CC  LDA $0500,X      status
//   E9CF  BEQ $E9DB        free
//   E9D1  JSR $F1F4        X -= $10
//   E9D4  BNE $E9CC
//   E9D6  LDA $0500,X      record $00
//   E9D9  BNE $EA03        all in use
//   E9DB  INC $0500,X      status 1
//   E9DE  LDA $04          TilePointer low
//   E9E0  AND #$DE         even tile row and column
//   E9E2  STA $0508,X
//   E9E5  LDA $05
//   E9E7  STA $0509,X
//   E9EA  LDA $74          AreaNumber
//   E9EC  CMP #$11
//   E9EE  BNE $E9F8
//   E9F0  CPY #$76
//   E9F2  BNE $E9F8
//   E9F4  LDA #$04         kind 2
//   E9F6  BNE $E9FF        always
//   E9F8  TYA
//   E9F9  CLC
//   E9FA  ADC #$10
//   E9FC  AND #$3C
//   E9FE  LSR A
//   E9FF  LSR A
//   EA00  STA $050A,X      kind
//   EA03  CLC              blocked
//   EA04  RTS
void func_E9BE(int entry) {
    switch (entry) {
        case 1: goto L_E9C3;
        case 2: goto L_E9F2;
        case 3: goto L_E9C2;
    }
L_E9BE:
    ldy_zp(game::ShotUpdateFlag);
    if (beq()) goto L_EA04;
L_E9C2:
    tay();
L_E9C3:
    if (jsr_dispatch(0xE9C3, AreaBlockHook)) return;
    cpy_imm(0x98);
    if (bcs()) goto L_EA03;
    ldx_imm(0xC0);
L_E9CC:
    lda_absx(AuxStatus);
    if (beq()) goto L_E9DB;
    if (jsr(0xE9D1, func_F1F4)) return;
    if (bne_back()) goto L_E9CC;
    lda_absx(AuxStatus);
    if (bne()) goto L_EA03;
L_E9DB:
    inc_absx(AuxStatus);
    lda_zp(game::TilePointer);
    and_imm(0xDE);
    sta_absx(AuxRoomAddress);
    lda_zp(game::TilePointer + 1);
    sta_absx(AuxRoomAddress + 1);
    lda_zp(game::AreaNumber);
    cmp_imm(0x11);
    if (bne()) goto L_E9F8;
    cpy_imm(0x76);
L_E9F2:
    if (bne()) goto L_E9F8;
    lda_imm(0x04);
    if (bne()) goto L_E9FF;
L_E9F8:
    tya();
    clc();
    adc_imm(0x10);
    and_imm(0x3C);
    lsr_a();
L_E9FF:
    lsr_a();
    sta_absx(AuxKind);
L_EA03:
    clc();
L_EA04:
    return rts();
}

void func_E9BE() { ROUTINE_ENTRY(func_E9BE, 0); }
void func_E9C3() { ROUTINE_ENTRY(func_E9BE, 1); }
void func_E9F2() { ROUTINE_ENTRY(func_E9BE, 2); }
void func_E9C2() { ROUTINE_ENTRY(func_E9BE, 3); }
