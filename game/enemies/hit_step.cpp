// The hit step of enemy slots $00-$50: a hit marked by the collision pass
// (hit_bits bit 5) holds the enemy (hitter 3), or is shrugged off (hit points
// $FF, or a kind that only missiles hurt), or stuns it and takes hit points;
// when they run out, or the hitter defeats the kind at once (missile, the
// player's body), the enemy is defeated: death animation, the death step for
// hitters below 2, and a spawn in a free 8-byte entry $C0-$D8.
// $0A keeps entry_flags as they were; its bit 6 marks a one-time enemy.
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t Column = game::EnemyTable + 0x01;
constexpr uint16_t HitBits = game::EnemyTable + 0x04;
constexpr uint16_t FracRow = game::EnemyTable + 0x06;
constexpr uint16_t FracColumn = game::EnemyTable + 0x07;
constexpr uint16_t HitPoints = game::EnemyTable + 0x0B;
constexpr uint16_t SavedStatus = game::EnemyTable + 0x0C;
constexpr uint16_t Countdown = game::EnemyTable + 0x0D;
constexpr uint16_t HitBy = game::EnemyTable + 0x0E;
constexpr uint16_t EntryFlags = game::EnemyTable + 0x0F;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t DefeatAnimations = 0x960B;  // area bank, by 2 x kind + direction
constexpr uint16_t SpawnAnimation = 0x95DD;    // area bank
constexpr uint8_t FlagsAtHit = 0x0A;
constexpr uint8_t Missile = 0x0B;
constexpr uint8_t PlayerBody = 0x81;
constexpr uint8_t HoldHitter = 0x03;
}  // namespace

// A hit on a kind that only missiles hurt: its sound, then X = ObjectSlot.
//
//   F530  JSR $CBD2        sound request
//   F533  JMP $F673        X = ObjectSlot
void func_F530() {
    ROUTINE();
    if (jsr(0xF530, func_CBD2)) return;
    return jmp_to(func_F673);
}

// The hit step of slot X. Entries: 0 $F536, 1 $F539, 2 $F54D, 3 $F550,
// 4 $F56B (the RTS), 5 $F56C, 6 $F579, 7 $F59D, 8 $F5AA, 9 $F5BD, 10 $F5D1,
// 11 $F5F9, 12 $F5FD (also $B5FD in bank 7), 13 $F605, 14 $F611.
//
//   F536  LDA $040F,X      entry_flags
//   F539  STA $0A
//   F53B  LDA $0404,X      hit_bits
//   F53E  AND #$20         hit this frame?
//   F540  BEQ $F56B
//   F542  LDA $040E,X      hit_by
//   F545  CMP #$03
//   F547  BNE $F579
//   F549  BIT $0A
//   F54B  BVS $F579        a one-time enemy is never held
//   F54D  LDA $6AF4,X      status
//   F550  CMP #$04
//   F552  BEQ $F579        already held
//   F554  JSR $F515        hold: saved_status = status, status 4
//   F557  LDA #$40
//   F559  STA $040D,X      countdown
//   F55C  JSR $80B0        motion byte << 1 (area bank)
//   F55F  AND #$20
//   F561  BEQ $F56B
//   F563  LDA #$05
//   F565  STA $040B,X      hit_points
//   F568  JMP $95A8        the area hook; its return ends the step
//   F56B  RTS
//   F56C  AND #$20         only missiles hurt the kind
//   F56E  BNE $F576
//   F570  JSR $CBB8        sound request: undamageable
//   F573  JMP $F42D        clear the contact fields
//   F576  JMP $F530
//   F579  LDA $040B,X      hit_points
//   F57C  CMP #$FF
//   F57E  BNE $F586
//   F580  JSR $80B0
//   F583  JMP $F56C
//   F586  BIT $0A
//   F588  BVC $F590
//   F58A  JSR $CBD6        sound request: one-time enemy
//   F58D  JMP $F5AA
//   F590  JSR $F74B        the kind's properties
//   F593  AND #$0C         the hit sound
//   F595  CMP #$08
//   F597  BCC $F59D
//   F599  BEQ $F5A2
//   F59B  BNE $F5A7
//   F59D  JSR $CBB0        sound request
//   F5A0  BNE $F5AA
//   F5A2  JSR $CBCE        sound request
//   F5A5  BNE $F5AA
//   F5A7  JSR $CBD2        sound request
//   F5AA  LDX $4B          ObjectSlot
//   F5AC  JSR $80B0
//   F5AF  AND #$20
//   F5B1  BEQ $F5BA
//   F5B3  LDA $040E,X      hit_by
//   F5B6  CMP #$0B
//   F5B8  BNE $F576        not a missile: no effect
//   F5BA  LDA $6AF4,X      status
//   F5BD  CMP #$04
//   F5BF  BNE $F5C4
//   F5C1  LDA $040C,X      held: the status saved at the hold
//   F5C4  ORA $0A
//   F5C6  STA $040C,X      saved_status with the flags
//   F5C9  ASL A
//   F5CA  BMI $F5DE        one-time enemy: Y = kind
//   F5CC  JSR $80B0        Y = kind
//   F5CF  AND #$20
//   F5D1  BNE $F5DE
//   F5D3  LDY $040E,X      hit_by
//   F5D6  CPY #$0B
//   F5D8  BEQ $F611        a missile defeats at once
//   F5DA  CPY #$81
//   F5DC  BEQ $F611        so does the player's body
//   F5DE  LDA #$06
//   F5E0  STA $6AF4,X      stunned
//   F5E3  LDA #$0A
//   F5E5  BIT $0A
//   F5E7  BVC $F5EB
//   F5E9  LDA #$03
//   F5EB  STA $040F,X      stun frames
//   F5EE  CPY #$02
//   F5F0  BEQ $F607        two decrements
//   F5F2  BIT $0A
//   F5F4  BVC $F60C        one
//   F5F6  LDA $040E,X
//   F5F9  CMP #$0B
//   F5FB  BNE $F60C
//   F5FD  DEC $040B,X      four: a missile on a one-time enemy
//   F600  BEQ $F611
//   F602  DEC $040B,X
//   F605  BEQ $F611
//   F607  DEC $040B,X
//   F60A  BEQ $F611
//   F60C  DEC $040B,X
//   F60F  BNE $F673        hit points left: X = ObjectSlot, return
//   F611  LDA #$03
//   F613  STA $6AF4,X      defeated
//   F616  BIT $0A
//   F618  BVS $F626
//   F61A  LDA $040E,X
//   F61D  CMP #$02
//   F61F  BCS $F626
//   F621  LDA #$00
//   F623  JSR $DCFC        the death step: a drop or freed
//   F626  LDX $4B          ObjectSlot
//   F628  JSR $F844        Y = 2 x kind + direction
//   F62B  LDA $960B,Y      the defeat animation (area bank)
//   F62E  JSR $F68D
//   F631  STA $0406,X      frac_row = 0
//   F634  LDX #$C0         the 8-byte entries $C0, $C8, $D0, $D8
//   F636  LDA $6AF4,X
//   F639  BEQ $F646        a free one
//   F63B  TXA
//   F63C  CLC
//   F63D  ADC #$08
//   F63F  TAX
//   F640  CMP #$E0
//   F642  BNE $F636
//   F644  BEQ $F673        none free
//   F646  LDA $95DD        the spawn's animation (area bank)
//   F649  JSR $F68D
//   F64C  LDA #$0A
//   F64E  STA $0406,X
//   F651  INC $6AF4,X      status 1
//   F654  LDA #$00
//   F656  BIT $0A
//   F658  BVC $F65C
//   F65A  LDA #$03
//   F65C  STA $0407,X
//   F65F  LDY $4B          ObjectSlot
//   F661  LDA $0400,Y      row
//   F664  STA $0400,X
//   F667  LDA $0401,Y      column
//   F66A  STA $0401,X
//   F66D  LDA $6AFB,Y      name_table
//   F670  STA $6AFB,X
void func_F536(int entry) {
    switch (entry) {
        case 1: goto L_F539;
        case 2: goto L_F54D;
        case 3: goto L_F550;
        case 4: goto L_F56B;
        case 5: goto L_F56C;
        case 6: goto L_F579;
        case 7: goto L_F59D;
        case 8: goto L_F5AA;
        case 9: goto L_F5BD;
        case 10: goto L_F5D1;
        case 11: goto L_F5F9;
        case 12: goto L_F5FD;
        case 13: goto L_F605;
        case 14: goto L_F611;
    }
L_F536:
    lda_absx(EntryFlags);
L_F539:
    sta_zp(FlagsAtHit);
    lda_absx(HitBits);
    and_imm(0x20);
    if (beq()) goto L_F56B;
    lda_absx(HitBy);
    cmp_imm(HoldHitter);
    if (bne()) goto L_F579;
    bit_zp(FlagsAtHit);
    if (bvs()) goto L_F579;
L_F54D:
    lda_absx(Status);
L_F550:
    cmp_imm(0x04);
    if (beq()) goto L_F579;
    if (jsr(0xF554, func_F515)) return;
    lda_imm(0x40);
    sta_absx(Countdown);
    if (jsr_dispatch(0xF55C, 0x80B0)) return;
    and_imm(0x20);
    if (beq()) goto L_F56B;
    lda_imm(0x05);
    sta_absx(HitPoints);
    return jmp_dispatch_or_rts(0x95A8);
L_F56B:
    return rts();
L_F56C:
    and_imm(0x20);
    if (bne()) goto L_F576;
    if (jsr(0xF570, func_CBB8)) return;
    return jmp_to(func_F42D);
L_F576:
    return jmp_to(func_F530);
L_F579:
    lda_absx(HitPoints);
    cmp_imm(0xFF);
    if (bne()) goto L_F586;
    if (jsr_dispatch(0xF580, 0x80B0)) return;
    jmp(); goto L_F56C;
L_F586:
    bit_zp(FlagsAtHit);
    if (bvc()) goto L_F590;
    if (jsr(0xF58A, func_CBD6)) return;
    jmp(); goto L_F5AA;
L_F590:
    if (jsr(0xF590, func_F74B)) return;
    and_imm(0x0C);
    cmp_imm(0x08);
    if (bcc()) goto L_F59D;
    if (beq()) goto L_F5A2;
    if (bne()) goto L_F5A7;
L_F59D:
    if (jsr(0xF59D, func_CBB0)) return;
    if (bne()) goto L_F5AA;
L_F5A2:
    if (jsr(0xF5A2, func_CBCE)) return;
    if (bne()) goto L_F5AA;
L_F5A7:
    if (jsr(0xF5A7, func_CBD2)) return;
L_F5AA:
    ldx_zp(game::ObjectSlot);
    if (jsr_dispatch(0xF5AC, 0x80B0)) return;
    and_imm(0x20);
    if (beq()) goto L_F5BA;
    lda_absx(HitBy);
    cmp_imm(Missile);
    if (bne_back()) goto L_F576;
L_F5BA:
    lda_absx(Status);
L_F5BD:
    cmp_imm(0x04);
    if (bne()) goto L_F5C4;
    lda_absx(SavedStatus);
L_F5C4:
    ora_zp(FlagsAtHit);
    sta_absx(SavedStatus);
    asl_a();
    if (bmi()) goto L_F5DE;
    if (jsr_dispatch(0xF5CC, 0x80B0)) return;
    and_imm(0x20);
L_F5D1:
    if (bne()) goto L_F5DE;
    ldy_absx(HitBy);
    cpy_imm(Missile);
    if (beq()) goto L_F611;
    cpy_imm(PlayerBody);
    if (beq()) goto L_F611;
L_F5DE:
    lda_imm(0x06);
    sta_absx(Status);
    lda_imm(0x0A);
    bit_zp(FlagsAtHit);
    if (bvc()) goto L_F5EB;
    lda_imm(0x03);
L_F5EB:
    sta_absx(EntryFlags);
    cpy_imm(0x02);
    if (beq()) goto L_F607;
    bit_zp(FlagsAtHit);
    if (bvc()) goto L_F60C;
    lda_absx(HitBy);
L_F5F9:
    cmp_imm(Missile);
    if (bne()) goto L_F60C;
L_F5FD:
    dec_absx(HitPoints);
    if (beq()) goto L_F611;
    dec_absx(HitPoints);
L_F605:
    if (beq()) goto L_F611;
L_F607:
    dec_absx(HitPoints);
    if (beq()) goto L_F611;
L_F60C:
    dec_absx(HitPoints);
    if (bne()) return transfer(func_F673);
L_F611:
    lda_imm(0x03);
    sta_absx(Status);
    bit_zp(FlagsAtHit);
    if (bvs()) goto L_F626;
    lda_absx(HitBy);
    cmp_imm(0x02);
    if (bcs()) goto L_F626;
    lda_imm(0x00);
    if (jsr(0xF623, func_DCFC)) return;
L_F626:
    ldx_zp(game::ObjectSlot);
    if (jsr(0xF628, func_F844)) return;
    lda_absy(DefeatAnimations);
    if (jsr(0xF62E, func_F68D)) return;
    sta_absx(FracRow);
    ldx_imm(0xC0);
L_F636:
    lda_absx(Status);
    if (beq()) goto L_F646;
    txa();
    clc();
    adc_imm(0x08);
    tax();
    cmp_imm(0xE0);
    if (bne_back()) goto L_F636;
    if (beq()) return transfer(func_F673);
L_F646:
    lda_abs(SpawnAnimation);
    if (jsr(0xF649, func_F68D)) return;
    lda_imm(0x0A);
    sta_absx(FracRow);
    inc_absx(Status);
    lda_imm(0x00);
    bit_zp(FlagsAtHit);
    if (bvc()) goto L_F65C;
    lda_imm(0x03);
L_F65C:
    sta_absx(FracColumn);
    ldy_zp(game::ObjectSlot);
    lda_absy(Row);
    sta_absx(Row);
    lda_absy(Column);
    sta_absx(Column);
    lda_absy(NameTable);
    sta_absx(NameTable);
    return func_F673(0);  // runs on into $F673: X = ObjectSlot, return
}

void func_F536() { ROUTINE_ENTRY(func_F536, 0); }
void func_F539() { ROUTINE_ENTRY(func_F536, 1); }
void func_F54D() { ROUTINE_ENTRY(func_F536, 2); }
void func_F550() { ROUTINE_ENTRY(func_F536, 3); }
void func_F56B() { ROUTINE_ENTRY(func_F536, 4); }
void func_F56C() { ROUTINE_ENTRY(func_F536, 5); }
void func_F579() { ROUTINE_ENTRY(func_F536, 6); }
void func_F59D() { ROUTINE_ENTRY(func_F536, 7); }
void func_F5AA() { ROUTINE_ENTRY(func_F536, 8); }
void func_F5BD() { ROUTINE_ENTRY(func_F536, 9); }
void func_F5D1() { ROUTINE_ENTRY(func_F536, 10); }
void func_F5F9() { ROUTINE_ENTRY(func_F536, 11); }
void func_F5FD() { ROUTINE_ENTRY(func_F536, 12); }
void func_F605() { ROUTINE_ENTRY(func_F536, 13); }
void func_F611() { ROUTINE_ENTRY(func_F536, 14); }
