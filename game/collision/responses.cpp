// Hit responses: what one overlap test between two kinds of thing leaves
// behind. Each response takes the carry of the overlap test and does nothing
// when it is set; on an overlap it ORs the direction of the contact into the
// contact or hit bytes of both parties, records who hit an enemy, and posts
// the player's damage (HitFlags, PendingDamage, ContactKind).
//
// A direction group (bits 0-2 touched, bits 3-5 hit) tells where the other
// party lies, seen from the byte's owner: 4 always, +2 above, +1 left. The
// second point of the test takes ContactDirection as it is, the first point
// ContactDirection EOR 3.
//
// Branches into the code of another routine (the RTS at $F281 and $F329, the
// hurt tail $F298, the hit-bits tail $F2D8) go through the dispatcher.
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/player/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t ObjStatus = game::ObjectTable + 0x00;
constexpr uint16_t ObjContact = game::ObjectTable + 0x0A;  // contact_bits
constexpr uint16_t EnemyHitBits = game::EnemyTable + 0x04;
constexpr uint16_t EnemyHitBy = game::EnemyTable + 0x0E;
constexpr uint16_t ExtStatus = game::EnemyExtTable + 0x00;
constexpr uint16_t ExtKind = game::EnemyExtTable + 0x0E;
constexpr uint8_t ZpContact = game::ZpObjectTable + 0x06;
constexpr uint8_t HitByPlayer = 0x81;
constexpr uint8_t HitFlagsZpObject = 0xC0;
constexpr uint8_t HitFlagsUpperEnemy = 0x80;
constexpr uint8_t HitFlagsShot = 0xE0;
constexpr uint8_t HarmlessKind = 0x10;  // property bit 4: the kind does not hurt
}  // namespace

// Page-3 object X: contact_bits |= A.
//
//   F270  ORA $030A,X
//   F273  STA $030A,X
//   F276  RTS
void func_F270() {
    ROUTINE();
    ora_absx(ObjContact);
    sta_absx(ObjContact);
    return rts();
}

// A page-3 object (first point) against object Y: Y's contact_bits |=
// ContactDirection. Entries: 0 $F277, 1 $F279 (no carry test), 2 $F27B
// (contact_bits |= A), 3 $F281 (the RTS, the no-effect exit of the others).
//
//   F277  BCS $F281        no overlap
//   F279  LDA $10          ContactDirection
//   F27B  ORA $030A,Y
//   F27E  STA $030A,Y
//   F281  RTS
void func_F277(int entry) {
    switch (entry) {
        case 1: goto L_F279;
        case 2: goto L_F27B;
        case 3: goto L_F281;
    }
L_F277:
    if (bcs()) goto L_F281;
L_F279:
    lda_zp(game::ContactDirection);
L_F27B:
    ora_absy(ObjContact);
    sta_absy(ObjContact);
L_F281:
    return rts();
}

void func_F277() { ROUTINE_ENTRY(func_F277, 0); }
void func_F279() { ROUTINE_ENTRY(func_F277, 1); }
void func_F27B() { ROUTINE_ENTRY(func_F277, 2); }
void func_F281() { ROUTINE_ENTRY(func_F277, 3); }

// Enemy slot X (first point, slots $00-$50) against the player (Y = 0): the
// enemy is touched; the protected player hits it instead of being hurt. A
// hurting contact counts only while the enemy's status is below 4 and its
// kind is not harmless; HitFlags takes the kind even when it is. Y = 0 after
// an overlap. Entries: 0 $F282, 1 $F298 (the hurt tail: HitFlags = A, the
// filter for A below $80, then the player's hit bits and the area's damage).
// The protected path ends in the code of func_F2CA ($F2D5-$F2DE), which has
// no entry of its own, so it is run here.
//
//   F282  BCS $F281        no overlap
//   F284  JSR $F2E8        the enemy touched: hit_bits |= ContactDirection EOR 3
//   F287  JSR $CD9C        carry set: the contact hurts the player
//   F28A  LDY #$00
//   F28C  BCC $F2AD
//   F28E  LDA $6AF4,X      enemy status
//   F291  CMP #$04
//   F293  BCS $F281
//   F295  LDA $6B02,X      kind
//   F298  STA $010F        HitFlags
//   F29B  TAY
//   F29C  BMI $F2A5        no property for kinds $80 and up
//   F29E  LDA $968B,Y      the kind's properties (area bank)
//   F2A1  AND #$10
//   F2A3  BNE $F281        harmless
//   F2A5  LDY #$00
//   F2A7  JSR $F338        the player's hit bits
//   F2AA  JMP $F306        the area's damage
//   F2AD  LDA #$81         the player hit the enemy
//   F2AF  STA $040E,X      hit_by
//   F2B2  BNE $F2D5
//   F2D5  JSR $F332        (code of func_F2CA) A = (ContactDirection EOR 3) << 3
//   F2D8  ORA $0404,X      hit_bits
//   F2DB  STA $0404,X
//   F2DE  RTS
void func_F282(int entry) {
    switch (entry) {
        case 1: goto L_F298;
    }
L_F282:
    if (bcs()) return transfer_dispatch(0xF281);
    if (jsr(0xF284, func_F2E8)) return;
    if (jsr(0xF287, func_CD9C)) return;
    ldy_imm(0x00);
    if (bcc()) goto L_F2AD;
    lda_absx(ExtStatus);
    cmp_imm(0x04);
    if (bcs()) return transfer_dispatch(0xF281);
    lda_absx(ExtKind);
L_F298:
    sta_abs(game::HitFlags);
    tay();
    if (bmi()) goto L_F2A5;
    lda_absy(game::KindProperties);
    and_imm(HarmlessKind);
    if (bne()) return transfer_dispatch(0xF281);
L_F2A5:
    ldy_imm(0x00);
    if (jsr(0xF2A7, func_F338)) return;
    return jmp_to(func_F306);
L_F2AD:
    lda_imm(HitByPlayer);
    sta_absx(EnemyHitBy);
    if (bne()) goto L_F2D5;
L_F2D5:
    if (jsr(0xF2D5, func_F332)) return;
    ora_absx(EnemyHitBits);
    sta_absx(EnemyHitBits);
    return rts();
}

void func_F282() { ROUTINE_ENTRY(func_F282, 0); }
void func_F298() { ROUTINE_ENTRY(func_F282, 1); }

// Zero-page object X (first point) against the player (Y = 0): a hurting
// contact sets HitFlags = $C0 and the damage through the hurt tail; the
// protected player marks the entry's bits 0-2 instead. Y = 0 after an
// overlap. Entries: 0 $F2B4, 1 $F2BF (the entry's bits 0-2 = ContactDirection
// EOR 3, no carry test), 2 $F2C9 (the RTS).
//
//   F2B4  BCS $F2C9        no overlap
//   F2B6  JSR $CD9C
//   F2B9  LDY #$00
//   F2BB  LDA #$C0
//   F2BD  BCS $F298        hurt: the shared hurt tail
//   F2BF  LDA $B6,X        the entry's contact bits
//   F2C1  AND #$F8
//   F2C3  ORA $10          ContactDirection
//   F2C5  EOR #$03
//   F2C7  STA $B6,X
//   F2C9  RTS
void func_F2B4(int entry) {
    switch (entry) {
        case 1: goto L_F2BF;
        case 2: goto L_F2C9;
    }
L_F2B4:
    if (bcs()) goto L_F2C9;
    if (jsr(0xF2B6, func_CD9C)) return;
    ldy_imm(0x00);
    lda_imm(HitFlagsZpObject);
    if (bcs()) return transfer_dispatch(0xF298);
L_F2BF:
    lda_zpx(ZpContact);
    and_imm(0xF8);
    ora_zp(game::ContactDirection);
    eor_imm(0x03);
    sta_zpx(ZpContact);
L_F2C9:
    return rts();
}

void func_F2B4() { ROUTINE_ENTRY(func_F2B4, 0); }
void func_F2BF() { ROUTINE_ENTRY(func_F2B4, 1); }
void func_F2C9() { ROUTINE_ENTRY(func_F2B4, 2); }

// Enemy slot X (first point) against shot Y: hit_by = the shot's status, the
// shot touched, the enemy hit. Entries: 0 $F2CA, 1 $F2D8 (hit_bits |= A).
//
//   F2CA  BCS $F2DE        no overlap
//   F2CC  LDA $0300,Y      the shot's status
//   F2CF  STA $040E,X      hit_by
//   F2D2  JSR $F279        the shot's contact bits
//   F2D5  JSR $F332        A = (ContactDirection EOR 3) << 3
//   F2D8  ORA $0404,X      hit_bits
//   F2DB  STA $0404,X
//   F2DE  RTS
void func_F2CA(int entry) {
    switch (entry) {
        case 1: goto L_F2D8;
    }
L_F2CA:
    if (bcs()) goto L_F2DE;
    lda_absy(ObjStatus);
    sta_absx(EnemyHitBy);
    if (jsr(0xF2D2, func_F279)) return;
    if (jsr(0xF2D5, func_F332)) return;
L_F2D8:
    ora_absx(EnemyHitBits);
    sta_absx(EnemyHitBits);
L_F2DE:
    return rts();
}

void func_F2CA() { ROUTINE_ENTRY(func_F2CA, 0); }
void func_F2D8() { ROUTINE_ENTRY(func_F2CA, 1); }

// Enemy Y: hit_bits |= ContactDirection.
//
//   F2DF  LDA $10          ContactDirection
//   F2E1  ORA $0404,Y
//   F2E4  STA $0404,Y
//   F2E7  RTS
void func_F2DF() {
    ROUTINE();
    lda_zp(game::ContactDirection);
    ora_absy(EnemyHitBits);
    sta_absy(EnemyHitBits);
    return rts();
}

// Enemy X: hit_bits |= ContactDirection EOR 3 (entry 0, $F2E8; the tail at
// $F2D8 does the OR, and a 0 would run on into the next response). The
// player (X = 0, first point) against enemy slot Y ($60-$B0): the enemy is
// touched; a hurting contact sets HitFlags = $80, the player's hit bits and
// the area's damage (entry 1, $F2ED). Entry 2, $F306: PendingDamage = the
// area's damage pair.
//
//   F2E8  JSR $F340        A = ContactDirection EOR 3
//   F2EB  BNE $F2D8
//   F2ED  BCS $F310        no overlap
//   F2EF  JSR $F2DF        the enemy touched
//   F2F2  TYA
//   F2F3  PHA
//   F2F4  JSR $CD9C        carry set: the contact hurts the player
//   F2F7  PLA
//   F2F8  TAY
//   F2F9  BCC $F310        protected: nothing more
//   F2FB  LDA #$80
//   F2FD  STA $010F        HitFlags
//   F300  JSR $F332        A = (ContactDirection EOR 3) << 3
//   F303  JSR $F270        the player's hit bits
//   F306  LDA $95CE        the area's damage, low
//   F309  STA $6E          PendingDamage
//   F30B  LDA $95CF        high
//   F30E  STA $6F
//   F310  RTS
void func_F2E8(int entry) {
    switch (entry) {
        case 1: goto L_F2ED;
        case 2: goto L_F306;
    }
L_F2E8:
    if (jsr(0xF2E8, func_F340)) return;
    if (bne()) return transfer_dispatch(0xF2D8);
L_F2ED:
    if (bcs()) goto L_F310;
    if (jsr(0xF2EF, func_F2DF)) return;
    tya();
    pha();
    if (jsr(0xF2F4, func_CD9C)) return;
    pla();
    tay();
    if (bcc()) goto L_F310;
    lda_imm(HitFlagsUpperEnemy);
    sta_abs(game::HitFlags);
    if (jsr(0xF300, func_F332)) return;
    if (jsr(0xF303, func_F270)) return;
L_F306:
    lda_abs(game::AreaDamagePair);
    sta_zp(game::PendingDamage);
    lda_abs(game::AreaDamagePair + 1);
    sta_zp(game::PendingDamage + 1);
L_F310:
    return rts();
}

void func_F2E8() { ROUTINE_ENTRY(func_F2E8, 0); }
void func_F2ED() { ROUTINE_ENTRY(func_F2E8, 1); }
void func_F306() { ROUTINE_ENTRY(func_F2E8, 2); }

// A shot X (first point) against the player (Y = 0): a push without damage.
// HitFlags = $E0, the player's hit bits, ContactKind = 1 when the columns
// differ (else 0), PendingDamage = 0. Entries: 0 $F311, 1 $F321
// (ContactKind = A), 2 $F323 (PendingDamage = 0), 3 $F329 (the RTS).
//
//   F311  BCS $F329        no overlap
//   F313  LDA #$E0
//   F315  STA $010F        HitFlags
//   F318  JSR $F338        the player's hit bits
//   F31B  LDA $0F          ColumnDistance
//   F31D  BEQ $F321
//   F31F  LDA #$01
//   F321  STA $73          ContactKind
//   F323  LDA #$00
//   F325  STA $6E          PendingDamage
//   F327  STA $6F
//   F329  RTS
void func_F311(int entry) {
    switch (entry) {
        case 1: goto L_F321;
        case 2: goto L_F323;
        case 3: goto L_F329;
    }
L_F311:
    if (bcs()) goto L_F329;
    lda_imm(HitFlagsShot);
    sta_abs(game::HitFlags);
    if (jsr(0xF318, func_F338)) return;
    lda_zp(game::ColumnDistance);
    if (beq()) goto L_F321;
    lda_imm(0x01);
L_F321:
    sta_zp(game::ContactKind);
L_F323:
    lda_imm(0x00);
    sta_zp(game::PendingDamage);
    sta_zp(game::PendingDamage + 1);
L_F329:
    return rts();
}

void func_F311() { ROUTINE_ENTRY(func_F311, 0); }
void func_F321() { ROUTINE_ENTRY(func_F311, 1); }
void func_F323() { ROUTINE_ENTRY(func_F311, 2); }
void func_F329() { ROUTINE_ENTRY(func_F311, 3); }

// Zero-page object X (first point) against shot Y: the shot touched, the
// entry's bits 0-2 = ContactDirection EOR 3.
//
//   F32A  BCS $F329        no overlap
//   F32C  JSR $F279        the shot's contact bits
//   F32F  JMP $F2BF        the entry's contact bits
void func_F32A() {
    ROUTINE();
    if (bcs()) return transfer_dispatch(0xF329);
    if (jsr(0xF32C, func_F279)) return;
    return jmp_to(func_F2BF);
}

// A = (ContactDirection EOR 3) << 3, the first point's hit group.
//
//   F332  JSR $F340
//   F335  JMP $C2C6        three shifts left
void func_F332() {
    ROUTINE();
    if (jsr(0xF332, func_F340)) return;
    return jmp_to(func_C2C6);
}

// Page-3 object Y: contact_bits |= ContactDirection << 3 (the hit group).
//
//   F338  LDA $10          ContactDirection
//   F33A  ASL A
//   F33B  ASL A
//   F33C  ASL A
//   F33D  JMP $F27B
void func_F338() {
    ROUTINE();
    lda_zp(game::ContactDirection);
    asl_a();
    asl_a();
    asl_a();
    return jmp_to(func_F27B);
}

// A = ContactDirection EOR 3, the direction seen from the first point.
//
//   F340  LDA $10          ContactDirection
//   F342  EOR #$03
//   F344  RTS
void func_F340() {
    ROUTINE();
    lda_zp(game::ContactDirection);
    eor_imm(0x03);
    return rts();
}
