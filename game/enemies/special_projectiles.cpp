// The four zero-page projectiles: each flies by its entry's fixed step,
// is drawn through the item-draw object (ObjectTable slot $40) and hurts the
// player on contact with a damage of 50.
#include "game/collision/routines.h"
#include "game/enemies/special_routines.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t Countdown = game::ZpProjectileTable + 0;
constexpr uint8_t Row = game::ZpProjectileTable + 1;
constexpr uint8_t Column = game::ZpProjectileTable + 2;
constexpr uint8_t NameTable = game::ZpProjectileTable + 3;
constexpr uint16_t DrawFrame = game::ItemDrawObject + 0x03;
constexpr uint16_t DrawNameTable = game::ItemDrawObject + 0x0C;
constexpr uint16_t DrawRow = game::ItemDrawObject + 0x0D;
constexpr uint16_t DrawColumn = game::ItemDrawObject + 0x0E;
}  // namespace

// The projectile entries 12, 8 and 4 by calls, 0 by running on into the
// entry's routine.
//
//   FBDD  LDA #$40
//   FBDF  STA $4B          ObjectSlot: the item-draw object
//   FBE1  LDX #$0C
//   FBE3  JSR $FBEC
//   FBE6  DEX
//   FBE7  DEX
//   FBE8  DEX
//   FBE9  DEX
//   FBEA  BNE $FBE3
void func_FBDD() {
    ROUTINE();
    lda_imm(0x40);
    sta_zp(game::ObjectSlot);
    ldx_imm(0x0C);
L_FBE3:
    if (jsr(0xFBE3, func_FBEC)) return;
    dex();
    dex();
    dex();
    dex();
    if (bne_back()) goto L_FBE3;
    return transfer(func_FBEC);
}

// Projectile entry X: one frame of flight. A refused step ends it without a
// drawing; otherwise the item-draw object is drawn at its place and, unless
// the collision gate is shut or the player is protected, a touch hurts the
// player by 50. X is kept. Entries: 0 $FBEC, 1 $FBF0 (the countdown
// found non-zero), 2 $FBFF (the point from the entry), 3 $FC05 (A =
// column), 4 $FC0E (the step's carry), 5 $FC10 (the stepped point stored),
// 6 $FC20 (A = name-table byte), 7 $FC29 (A = name-table bit).
//
//   FBEC  LDA $A0,X        countdown
//   FBEE  BEQ $FC5C
//   FBF0  DEC $A0,X
//   FBF2  TXA
//   FBF3  LSR A
//   FBF4  TAY
//   FBF5  LDA $FC5D,Y      row step
//   FBF8  STA $04          DeltaRow
//   FBFA  LDA $FC5E,Y      column step
//   FBFD  STA $05          DeltaColumn
//   FBFF  LDA $A1,X        row
//   FC01  STA $08          PointRow
//   FC03  LDA $A2,X        column
//   FC05  STA $09          PointColumn
//   FC07  LDA $A3,X        name table
//   FC09  STA $0B          PointNameTable
//   FC0B  JSR $FD8F        the coordinate step
//   FC0E  BCC $FC58        refused: the projectile ends
//   FC10  LDA $08
//   FC12  STA $A1,X
//   FC14  STA $034D        the item-draw object's row
//   FC17  LDA $09
//   FC19  STA $A2,X
//   FC1B  STA $034E        its column
//   FC1E  LDA $0B
//   FC20  AND #$01
//   FC22  STA $00A3,X
//   FC25  STA $000B
//   FC28  NOP
//   FC29  STA $034C        its name table
//   FC2C  LDA #$5A
//   FC2E  STA $0343        its frame
//   FC31  TXA
//   FC32  PHA
//   FC33  JSR $DE4A        draw the object of ObjectSlot
//   FC36  LDA $70          CollisionGate
//   FC38  BNE $FC55
//   FC3A  LDY #$00         the player
//   FC3C  LDX #$40         the item-draw object
//   FC3E  JSR $DC7F        overlap test
//   FC41  BCS $FC55
//   FC43  JSR $CD9C        may the player be hurt?
//   FC46  LDY #$00
//   FC48  BCC $FC55
//   FC4A  CLC
//   FC4B  JSR $F311        the player marked hit, no damage
//   FC4E  LDA #$50
//   FC50  STA $6E          PendingDamage: 50
//   FC52  JSR $CE92        taken at once
//   FC55  PLA
//   FC56  TAX
//   FC57  RTS
//   FC58  LDA #$00
//   FC5A  STA $A0,X        countdown
//   FC5C  RTS
//   FC5D  ProjectileSteps, eight bytes
void func_FBEC(int entry) {
    switch (entry) {
        case 1: goto L_FBF0;
        case 2: goto L_FBFF;
        case 3: goto L_FC05;
        case 4: goto L_FC0E;
        case 5: goto L_FC10;
        case 6: goto L_FC20;
        case 7: goto L_FC29;
    }
L_FBEC:
    lda_zpx(Countdown);
    if (beq()) goto L_FC5C;
L_FBF0:
    dec_zpx(Countdown);
    txa();
    lsr_a();
    tay();
    lda_absy(game::ProjectileSteps);
    sta_zp(game::DeltaRow);
    lda_absy(game::ProjectileSteps + 1);
    sta_zp(game::DeltaColumn);
L_FBFF:
    lda_zpx(Row);
    sta_zp(game::PointRow);
    lda_zpx(Column);
L_FC05:
    sta_zp(game::PointColumn);
    lda_zpx(NameTable);
    sta_zp(game::PointNameTable);
    if (jsr(0xFC0B, func_FD8F)) return;
L_FC0E:
    if (bcc()) goto L_FC58;
L_FC10:
    lda_zp(game::PointRow);
    sta_zpx(Row);
    sta_abs(DrawRow);
    lda_zp(game::PointColumn);
    sta_zpx(Column);
    sta_abs(DrawColumn);
    lda_zp(game::PointNameTable);
L_FC20:
    and_imm(0x01);
    sta_absx(0x00A3);
    sta_abs(0x000B);
    nop();
L_FC29:
    sta_abs(DrawNameTable);
    lda_imm(0x5A);
    sta_abs(DrawFrame);
    txa();
    pha();
    if (jsr(0xFC33, func_DE4A)) return;
    lda_zp(game::CollisionGate);
    if (bne()) goto L_FC55;
    ldy_imm(0x00);
    ldx_imm(0x40);
    if (jsr(0xFC3E, func_DC7F)) return;
    if (bcs()) goto L_FC55;
    if (jsr(0xFC43, func_CD9C)) return;
    ldy_imm(0x00);
    if (bcc()) goto L_FC55;
    clc();
    if (jsr(0xFC4B, func_F311)) return;
    lda_imm(0x50);
    sta_zp(game::PendingDamage);
    if (jsr(0xFC52, func_CE92)) return;
L_FC55:
    pla();
    tax();
    return rts();
L_FC58:
    lda_imm(0x00);
    sta_zpx(Countdown);
L_FC5C:
    return rts();
}

void func_FBEC() { ROUTINE_ENTRY(func_FBEC, 0); }
void func_FBF0() { ROUTINE_ENTRY(func_FBEC, 1); }
void func_FBFF() { ROUTINE_ENTRY(func_FBEC, 2); }
void func_FC05() { ROUTINE_ENTRY(func_FBEC, 3); }
void func_FC0E() { ROUTINE_ENTRY(func_FBEC, 4); }
void func_FC10() { ROUTINE_ENTRY(func_FBEC, 5); }
void func_FC20() { ROUTINE_ENTRY(func_FBEC, 6); }
void func_FC29() { ROUTINE_ENTRY(func_FBEC, 7); }
