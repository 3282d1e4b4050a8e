// The per-kind index of the direction tables, the clear of the
// return-to-waiting bit, the kind set-up (hit points and countdown), and the
// pieces of the child spawn: the free-slot search of the slots $60-$B0, the
// status-2 set-up of the spawner, the child's position and its half sizes.
#include "game/collision/routines.h"
#include "game/animation/routines.h"
#include "game/enemies/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t Pattern = game::EnemyTable + 0x08;
constexpr uint16_t Timer = game::EnemyTable + 0x09;
constexpr uint16_t Substate = game::EnemyTable + 0x0A;
constexpr uint16_t HitPoints = game::EnemyTable + 0x0B;
constexpr uint16_t Countdown = game::EnemyTable + 0x0D;
constexpr uint16_t EntryFlags = game::EnemyTable + 0x0F;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t HalfHeight = game::EnemyExtTable + 0x01;
constexpr uint16_t HalfWidth = game::EnemyExtTable + 0x02;
constexpr uint16_t FrameDelay = game::EnemyExtTable + 0x04;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint8_t ChildKind = 0x85;
constexpr uint8_t ChildScript = 0x88;
}  // namespace

// flags &= $DF: the return-to-waiting request is cleared.
//
//   F839  LDA #$DF
//   F83B  JMP $F7B3        flags &= A
void func_F839() {
    ROUTINE();
    lda_imm(0xDF);
    return jmp_to(func_F7B3);
}

// Y = A = 2 x kind + direction bit (bit 0 of the flags, or bit 2 for a
// vertical kind); carry = bit 7 of the kind. Entries: 0 $F844, 1 $F84B (the
// bit from A), 2 $F84C (the bit from the carry).
//
//   F844  LDA $0405,X      flags
//   F847  BPL $F84B
//   F849  LSR A            vertical kind: bit 2
//   F84A  LSR A
//   F84B  LSR A            the bit into the carry
//   F84C  LDA $6B02,X      kind
//   F84F  ROL A
//   F850  TAY
//   F851  RTS
void func_F844(int entry) {
    switch (entry) {
        case 1: goto L_F84B;
        case 2: goto L_F84C;
    }
L_F844:
    lda_absx(Flags);
    if (bpl()) goto L_F84B;
    lsr_a();
    lsr_a();
L_F84B:
    lsr_a();
L_F84C:
    lda_absx(Kind);
    rol_a();
    tay();
    return rts();
}

void func_F844() { ROUTINE_ENTRY(func_F844, 0); }
void func_F84B() { ROUTINE_ENTRY(func_F844, 1); }
void func_F84C() { ROUTINE_ENTRY(func_F844, 2); }

// Kind set-up of slot X: countdown from the kind's table, hit points from
// the kind's table, doubled (eight bits) for a tougher variant. Entries:
// 0 $F85A, 1 $F869 (N decides the doubling), 2 $F86F (the RTS).
//
//   F85A  LDY $6B02,X      kind
//   F85D  LDA $969B,Y      countdown of the kind
//   F860  STA $040D,X
//   F863  LDA $962B,Y      hit points of the kind
//   F866  LDY $040F,X      entry_flags
//   F869  BPL $F86C
//   F86B  ASL A            tougher variant
//   F86C  STA $040B,X      hit_points
//   F86F  RTS
void func_F85A(int entry) {
    switch (entry) {
        case 1: goto L_F869;
        case 2: goto L_F86F;
    }
L_F85A:
    ldy_absx(Kind);
    lda_absy(game::KindCountdowns);
    sta_absx(Countdown);
    lda_absy(game::KindHitPoints);
    ldy_absx(EntryFlags);
L_F869:
    if (bpl()) goto L_F86C;
    asl_a();
L_F86C:
    sta_absx(HitPoints);
L_F86F:
    return rts();
}

void func_F85A() { ROUTINE_ENTRY(func_F85A, 0); }
void func_F869() { ROUTINE_ENTRY(func_F85A, 1); }
void func_F86F() { ROUTINE_ENTRY(func_F85A, 2); }

// The first free slot of $60-$B0: carry clear, Y = the slot, A = 0; carry
// set with Y = A = $C0 when all six are busy. Entries: 0 $F8E8, 1 $F8EB (the
// status test of slot Y), 2 $F8F0 (the step to the next slot).
//
//   F8E8  LDY #$60
//   F8EA  CLC
//   F8EB  LDA $6AF4,Y      status
//   F8EE  BEQ $F8F7        free
//   F8F0  JSR $F1EE        Y += $10, A = Y
//   F8F3  CMP #$C0
//   F8F5  BNE $F8EB
//   F8F7  RTS
void func_F8E8(int entry) {
    switch (entry) {
        case 1: goto L_F8EB;
        case 2: goto L_F8F0;
    }
L_F8E8:
    ldy_imm(0x60);
    clc();
L_F8EB:
    lda_absy(Status);
    if (beq()) goto L_F8F7;
L_F8F0:
    if (jsr(0xF8F0, func_F1EE)) return;
    cmp_imm(0xC0);
    if (bne_back()) goto L_F8EB;
L_F8F7:
    return rts();
}

void func_F8E8() { ROUTINE_ENTRY(func_F8E8, 0); }
void func_F8EB() { ROUTINE_ENTRY(func_F8E8, 1); }
void func_F8F0() { ROUTINE_ENTRY(func_F8E8, 2); }

// Child kinds 2 and 3: the slot in ObjectSlot goes to status 2 with script
// ($88 x 2 + facing) AND 7 from its first pair.
//
//   F8F8  LDA $85          child kind
//   F8FA  CMP #$02
//   F8FC  BCC $F91C
//   F8FE  LDX $4B          ObjectSlot
//   F900  LDA $0405,X      flags
//   F903  LSR A            facing into the carry
//   F904  LDA $88          script number
//   F906  ROL A
//   F907  AND #$07
//   F909  STA $040A,X      substate
//   F90C  LDA #$02
//   F90E  STA $6AF4,X      status
//   F911  LDA #$00
//   F913  STA $0409,X      timer
//   F916  STA $6AF8,X      frame_delay
//   F919  STA $0408,X      pattern
//   F91C  RTS
void func_F8F8() {
    ROUTINE();
    lda_zp(ChildKind);
    cmp_imm(0x02);
    if (bcc()) goto L_F91C;
    ldx_zp(game::ObjectSlot);
    lda_absx(Flags);
    lsr_a();
    lda_zp(ChildScript);
    rol_a();
    and_imm(0x07);
    sta_absx(Substate);
    lda_imm(0x02);
    sta_absx(Status);
    lda_imm(0x00);
    sta_absx(Timer);
    sta_absx(FrameDelay);
    sta_absx(Pattern);
L_F91C:
    return rts();
}

// The child Y at the spawner's point stepped by $04/$05 (the step's carry is
// not tested); X = Y at the end.
//
//   F91D  LDX $4B          ObjectSlot: the spawner
//   F91F  JSR $E792        its point
//   F922  TYA
//   F923  TAX
//   F924  JSR $FD8F        the coordinate step
//   F927  JMP $FA49        the point into slot X
void func_F91D() {
    ROUTINE();
    ldx_zp(game::ObjectSlot);
    if (jsr(0xF91F, func_E792)) return;
    tya();
    tax();
    if (jsr(0xF924, func_FD8F)) return;
    return jmp_to(func_FA49);
}

// Child Y: half sizes 2, the on-screen bit set; A = the new flags.
// Entries: 0 $F92C, 1 $F92E (A as found).
//
//   F92C  LDA #$02
//   F92E  STA $6AF5,Y      half_height
//   F931  STA $6AF6,Y      half_width
//   F934  ORA $0405,Y      flags
//   F937  STA $0405,Y
//   F93A  RTS
void func_F92C(int entry) {
    switch (entry) {
        case 1: goto L_F92E;
    }
L_F92C:
    lda_imm(0x02);
L_F92E:
    sta_absy(HalfHeight);
    sta_absy(HalfWidth);
    ora_absy(Flags);
    sta_absy(Flags);
    return rts();
}

void func_F92C() { ROUTINE_ENTRY(func_F92C, 0); }
void func_F92E() { ROUTINE_ENTRY(func_F92C, 1); }
