// The stand-on test: whether the player stands on an enemy in status 4 or on
// the lift, and the side of a body it touches without standing on it.
#include "game/collision/routines.h"
#include "game/objects/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t PlayerOnLift = game::PlayerObject + 0x07;
constexpr uint16_t PlayerContact = game::PlayerObject + 0x0A;
constexpr uint16_t StandingOnEnemy = 0x007D;
constexpr uint16_t ExtStatus = game::EnemyExtTable;
constexpr uint16_t LiftStatus = 0x0320;
constexpr uint16_t ContactDirection = 0x0010;
constexpr uint16_t RowDistance = 0x0011;
constexpr uint16_t DeltaRow = 0x0004;
constexpr uint8_t StandableStatus = 0x04;
}  // namespace

// Clears both counts, then tests the enemy slots $50 down to $00 in status 4
// against the player (the first one stood on ends the loop) and the lift.
// Entries: 0 $D976, 1 $D9B1 (the lift's rule), 2 $D9B9 (the RTS), 3 $D99E
// (the next slot), 4 $D983 (the slot test), 5 $D998 (the rule's result).
//
//   D976  LDA #$00
//   D978  STA $0307        on the lift
//   D97B  STA $7D          StandingOnEnemy
//   D97D  TAY
//   D97E  JSR $F186        second point: the player
//   D981  LDX #$50
//   D983  LDA $6AF4,X      status
//   D986  CMP #$04
//   D988  BNE $D99E
//   D98A  JSR $F152        first point: the enemy
//   D98D  JSR $F1BF        box sums with the player
//   D990  JSR $F1FA        overlap test
//   D993  BCS $D99E
//   D995  JSR $D9BA        the rule
//   D998  BNE $D99E
//   D99A  INC $7D
//   D99C  LDX #$00         the loop ends after this slot
//   D99E  LDY #$00
//   D9A0  JSR $F1F4        X - $10
//   D9A3  BPL $D983
//   D9A5  LDA $0320        the lift's status
//   D9A8  BEQ $D9B9
//   D9AA  LDX #$20
//   D9AC  JSR $DC82        the lift against the player
//   D9AF  BCS $D9B9
//   D9B1  JSR $D9BA        the rule
//   D9B4  BNE $D9B9
//   D9B6  INC $0307
//   D9B9  RTS
void func_D976(int entry) {
    switch (entry) {
        case 1: goto L_D9B1;
        case 2: goto L_D9B9;
        case 3: goto L_D99E;
        case 4: goto L_D983;
        case 5: goto L_D998;
    }
L_D976:
    lda_imm(0x00);
    sta_abs(PlayerOnLift);
    sta_zp(StandingOnEnemy);
    tay();
    if (jsr(0xD97E, func_F186)) return;
    ldx_imm(0x50);
L_D983:
    lda_absx(ExtStatus);
    cmp_imm(StandableStatus);
    if (bne()) goto L_D99E;
    if (jsr(0xD98A, func_F152)) return;
    if (jsr(0xD98D, func_F1BF)) return;
    if (jsr(0xD990, func_F1FA)) return;
    if (bcs()) goto L_D99E;
    if (jsr(0xD995, func_D9BA)) return;
L_D998:
    if (bne()) goto L_D99E;
    inc_zp(StandingOnEnemy);
    ldx_imm(0x00);
L_D99E:
    ldy_imm(0x00);
    if (jsr(0xD9A0, func_F1F4)) return;
    if (bpl_back()) goto L_D983;
    lda_abs(LiftStatus);
    if (beq()) goto L_D9B9;
    ldx_imm(0x20);
    if (jsr(0xD9AC, func_DC82)) return;
    if (bcs()) goto L_D9B9;
L_D9B1:
    if (jsr(0xD9B1, func_D9BA)) return;
    if (bne()) goto L_D9B9;
    inc_abs(PlayerOnLift);
L_D9B9:
    return rts();
}

void func_D976() {
    ROUTINE_ENTRY(func_D976, 0);
}
void func_D9B1() { ROUTINE_ENTRY(func_D976, 1); }
void func_D9B9() { ROUTINE_ENTRY(func_D976, 2); }
void func_D99E() { ROUTINE_ENTRY(func_D976, 3); }
void func_D983() { ROUTINE_ENTRY(func_D976, 4); }
void func_9983_b7() { ROUTINE_ENTRY(func_D976, 4); }
void func_9998_b7() { ROUTINE_ENTRY(func_D976, 5); }

// The rule for one overlapping body: standing (Z set) when the body is not
// above the player and the boxes overlap by one row; otherwise a touch, whose
// direction goes into the player's contact byte with bit 6. Entries: 0 $D9BA,
// 1 $D9D3 (the RTS), 2 $D9CE (bit 6 and the store), 3 $D9C5 (the distance
// branch).
//
//   D9BA  LDA $10          ContactDirection
//   D9BC  AND #$02         the body above
//   D9BE  BNE $D9C7
//   D9C0  LDY $11          RowDistance
//   D9C2  INY
//   D9C3  CPY $04          DeltaRow
//   D9C5  BEQ $D9D3        standing
//   D9C7  LDA $030A        the player's contact byte
//   D9CA  AND #$38
//   D9CC  ORA $10
//   D9CE  ORA #$40
//   D9D0  STA $030A
//   D9D3  RTS
void func_D9BA(int entry) {
    switch (entry) {
        case 1: goto L_D9D3;
        case 2: goto L_D9CE;
        case 3: goto L_D9C5;
    }
L_D9BA:
    lda_zp(ContactDirection);
    and_imm(0x02);
    if (bne()) goto L_D9C7;
    ldy_zp(RowDistance);
    iny();
    cpy_zp(DeltaRow);
L_D9C5:
    if (beq()) goto L_D9D3;
L_D9C7:
    lda_abs(PlayerContact);
    and_imm(0x38);
    ora_zp(ContactDirection);
L_D9CE:
    ora_imm(0x40);
    sta_abs(PlayerContact);
L_D9D3:
    return rts();
}

void func_D9BA() { ROUTINE_ENTRY(func_D9BA, 0); }
void func_D9D3() { ROUTINE_ENTRY(func_D9BA, 1); }
void func_D9CE() { ROUTINE_ENTRY(func_D9BA, 2); }
void func_99C5_b7() { ROUTINE_ENTRY(func_D9BA, 3); }
