// The six room enemies of slots $50-$00, once per play frame: each slot in
// status 1 or 2 that is off screen is frozen; every other slot flips its
// rest-frame bit and is dispatched on its status. Waiting and moving slots
// do their set-up on every second frame, then the hit step and the kind's
// type routine in the mapped area bank ($95E5), which ends through the jump
// slots into the animation step, the pixel-step motion and the common end:
// the tougher variant's colour, the drawing, and the contact fields cleared.
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t Column = game::EnemyTable + 0x01;
constexpr uint16_t HitBits = game::EnemyTable + 0x04;
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t FracRow = game::EnemyTable + 0x06;
constexpr uint16_t Timer = game::EnemyTable + 0x09;
constexpr uint16_t Substate = game::EnemyTable + 0x0A;
constexpr uint16_t HitBy = game::EnemyTable + 0x0E;
constexpr uint16_t EntryFlags = game::EnemyTable + 0x0F;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t HalfHeight = game::EnemyExtTable + 0x01;
constexpr uint16_t HalfWidth = game::EnemyExtTable + 0x02;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t StepCount = game::EnemyExtTable + 0x0D;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t WaitTimes = 0x96BB;  // area bank, by kind
constexpr uint8_t SlotStatusCopy = 0x81;
constexpr uint8_t SpriteAttributes = 0x6B;
constexpr uint8_t ToughColour = 0xA3;
// Inputs of the on-screen test.
constexpr uint8_t TestRow = 0x0A;
constexpr uint8_t TestColumn = 0x0B;
constexpr uint8_t TestScreen = 0x06;
constexpr uint8_t TestHalfHeight = 0x08;
constexpr uint8_t TestHalfWidth = 0x09;
}  // namespace

// Slots $50, $40, ... $10 by call, then slot $00 by running into the slot
// update ($F351), whose return is this routine's.
//
//   F345  LDX #$50
//   F347  JSR $F351        one slot
//   F34A  LDX $4B          ObjectSlot
//   F34C  JSR $F1F4        X - $10
//   F34F  BNE $F347
void func_F345() {
    ROUTINE();
    ldx_imm(0x50);
L_F347:
    if (jsr(0xF347, func_F351)) return;
    ldx_zp(game::ObjectSlot);
    if (jsr(0xF34C, func_F1F4)) return;
    if (bne_back()) goto L_F347;
    return func_F351(0);  // slot $00: runs on into the slot update
}

// One slot X: a waiting or moving slot off screen ends here (the test drops
// this routine's return address); status 7 and up is freed; otherwise the
// status's handler, whose return is this routine's. Status 0 does nothing.
//
//   F351  STX $4B          ObjectSlot
//   F353  LDY $6AF4,X      status
//   F356  DEY
//   F357  CPY #$02
//   F359  BCS $F35E        not waiting or moving
//   F35B  JSR $F37F        off screen: the update ends
//   F35E  JSR $F3AA        the rest-frame bit
//   F361  LDA $6AF4,X
//   F364  STA $81          SlotStatusCopy
//   F366  CMP #$07
//   F368  BCC $F36D
//   F36A  JMP $FA18        free the slot
//   F36D  TAY
//   F36E  JSR <jump-table routine>
//   F371  .word $C45C, $F3BE, $F3E6, $F40D, $F43E, $F483, $F4EE
void func_F351(int entry) {
    stx_zp(game::ObjectSlot);
    ldy_absx(Status);
    dey();
    cpy_imm(0x02);
    if (bcs()) goto L_F35E;
    if (jsr(0xF35B, func_F37F)) return;
L_F35E:
    if (jsr(0xF35E, func_F3AA)) return;
    lda_absx(Status);
    sta_zp(SlotStatusCopy);
    cmp_imm(0x07);
    if (bcc()) goto L_F36D;
    return jmp_to(func_FA18);
L_F36D:
    tay();
    switch (jump_table(0xF36E)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_F3BE);
        case 2: return transfer(func_F3E6);
        case 3: return transfer(func_F40D);
        case 4: return transfer(func_F43E);
        case 5: return transfer(func_F483);
        case 6: return transfer(func_F4EE);
        default: return jump_table_miss(0xF36E);
    }
}

void func_F351() { ROUTINE_ENTRY(func_F351, 0); }

// The on-screen test of a waiting or moving slot: returns when the slot was
// on screen at its last drawing (flags bit 1) or is on screen now; otherwise
// drops its own return address, so that its return ends the caller's slot.
// X = ObjectSlot either way.
//
//   F37F  LDA $0405,X      flags
//   F382  AND #$02         on screen at the last drawing
//   F384  BNE $F3A7
//   F386  LDA $0400,X      row
//   F389  STA $0A
//   F38B  LDA $0401,X      column
//   F38E  STA $0B
//   F390  LDA $6AFB,X      name_table
//   F393  STA $06
//   F395  LDA $6AF5,X      half_height
//   F398  STA $08
//   F39A  LDA $6AF6,X      half_width
//   F39D  STA $09
//   F39F  JSR $DFDF        the on-screen test: X = 0 off screen
//   F3A2  TXA
//   F3A3  BNE $F3A7
//   F3A5  PLA              off screen: the slot's update ends
//   F3A6  PLA
//   F3A7  LDX $4B          ObjectSlot
//   F3A9  RTS
void func_F37F() {
    ROUTINE();
    lda_absx(Flags);
    and_imm(0x02);
    if (bne()) goto L_F3A7;
    lda_absx(Row);
    sta_zp(TestRow);
    lda_absx(Column);
    sta_zp(TestColumn);
    lda_absx(NameTable);
    sta_zp(TestScreen);
    lda_absx(HalfHeight);
    sta_zp(TestHalfHeight);
    lda_absx(HalfWidth);
    sta_zp(TestHalfWidth);
    if (jsr(0xF39F, func_DFDF)) return;
    txa();
    if (bne()) goto L_F3A7;
    pla();
    pla();
L_F3A7:
    ldx_zp(game::ObjectSlot);
    return rts();
}

// flags bit 6 (rest frame) = bit 0 of (slot number EOR FrameCounter): slots
// $00, $20, $40 rest on odd frames, $10, $30, $50 on even ones. Carry clear.
// Entries: 0 $F3AA, 1 $F3AD (the flags in A; also $B3AD in bank 7), 2 $F3B0
// (Y = the shifted flags), 3 $F3B1 (A = the offset to divide).
//
//   F3AA  LDA $0405,X      flags
//   F3AD  ASL A
//   F3AE  ROL A            carry = bit 6
//   F3AF  TAY
//   F3B0  TXA
//   F3B1  JSR $C2BF        the slot number
//   F3B4  EOR $2D          FrameCounter
//   F3B6  LSR A            carry = the new bit 6
//   F3B7  TYA
//   F3B8  ROR A
//   F3B9  ROR A
//   F3BA  STA $0405,X
//   F3BD  RTS
void func_F3AA(int entry) {
    switch (entry) {
        case 1: goto L_F3AD;
        case 2: goto L_F3B0;
        case 3: goto L_F3B1;
    }
L_F3AA:
    lda_absx(Flags);
L_F3AD:
    asl_a();
    rol_a();
    tay();
L_F3B0:
    txa();
L_F3B1:
    if (jsr(0xF3B1, func_C2BF)) return;
    eor_zp(game::FrameCounter);
    lsr_a();
    tya();
    ror_a();
    ror_a();
    sta_absx(Flags);
    return rts();
}

void func_F3AA() { ROUTINE_ENTRY(func_F3AA, 0); }
void func_B3AD_b7() { ROUTINE_ENTRY(func_F3AA, 1); }
void func_F3B0() { ROUTINE_ENTRY(func_F3AA, 2); }
void func_F3B1() { ROUTINE_ENTRY(func_F3AA, 3); }

// Status 1, waiting: on a work frame the set-up (re-aim, range, waiting
// animation, motion bits, and the wait countdown while timer is not 0);
// every frame the hit step and the type routine.
//
//   F3BE  LDA $0405,X      flags
//   F3C1  ASL A
//   F3C2  BMI $F40A        rest frame
//   F3C4  LDA #$00
//   F3C6  STA $6B01,X      step_count
//   F3C9  STA $0406,X      frac_row
//   F3CC  STA $040A,X      substate
//   F3CF  JSR $F6B9        re-aim
//   F3D2  JSR $F75B        player range
//   F3D5  JSR $F682        waiting animation
//   F3D8  JSR $F676        motion bits
//   F3DB  LDA $0409,X      timer
//   F3DE  BEQ $F3E3
//   F3E0  JSR $F7BA        wait countdown, start of a movement
//   F3E3  JMP $F40A
void func_F3BE() {
    ROUTINE();
    lda_absx(Flags);
    asl_a();
    if (bmi()) return transfer(func_F40A);
    lda_imm(0x00);
    sta_absx(StepCount);
    sta_absx(FracRow);
    sta_absx(Substate);
    if (jsr(0xF3CF, func_F6B9)) return;
    if (jsr(0xF3D2, func_F75B)) return;
    if (jsr(0xF3D5, func_F682)) return;
    if (jsr(0xF3D8, func_F676)) return;
    lda_absx(Timer);
    if (beq()) goto L_F3E3;
    if (jsr(0xF3E0, func_F7BA)) return;
L_F3E3:
    return jmp_to(func_F40A);
}

// Status 2, moving: on a work frame a set flags bit 5 sends the slot back to
// waiting (timer from the kind's wait time), else re-aim, range and the
// bottom release; then the hit step and the type routine, running on into
// $F40A. Entries: 0 $F3E6, 1 $F3FC (the status decrement; also $B3FC in
// bank 7).
//
//   F3E6  LDA $0405,X      flags
//   F3E9  ASL A
//   F3EA  BMI $F40A        rest frame
//   F3EC  LDA $0405,X
//   F3EF  AND #$20         back to waiting?
//   F3F1  BEQ $F401
//   F3F3  LDY $6B02,X      kind
//   F3F6  LDA $96BB,Y      wait time (area bank)
//   F3F9  STA $0409,X      timer
//   F3FC  DEC $6AF4,X      status 1
//   F3FF  BNE $F40A
//   F401  JSR $F6B9        re-aim
//   F404  JSR $F75B        player range
//   F407  JSR $F51E        bottom release
void func_F3E6(int entry) {
    switch (entry) {
        case 1: goto L_F3FC;
    }
L_F3E6:
    lda_absx(Flags);
    asl_a();
    if (bmi()) return transfer(func_F40A);
    lda_absx(Flags);
    and_imm(0x20);
    if (beq()) goto L_F401;
    ldy_absx(Kind);
    lda_absy(WaitTimes);
    sta_absx(Timer);
L_F3FC:
    dec_absx(Status);
    if (bne()) return transfer(func_F40A);
L_F401:
    if (jsr(0xF401, func_F6B9)) return;
    if (jsr(0xF404, func_F75B)) return;
    if (jsr(0xF407, func_F51E)) return;
    return func_F40A(0);  // runs on into the hit step
}

void func_F3E6() { ROUTINE_ENTRY(func_F3E6, 0); }
void func_F3FC() { ROUTINE_ENTRY(func_F3E6, 1); }

// The hit step, then the kind's type routine (entry 0, $F40A); the type
// routine alone (entry 1, $F40D); the animation step with delay A and the
// pixel-step motion, running on into the common end $F416 (entry 2, $F410).
// A type routine missing from the mapped bank counts as returned.
//
//   F40A  JSR $F536        the hit step
//   F40D  JMP $95E5        the kind's type routine (area bank)
//   F410  JSR $E094        animation step
//   F413  JSR $8058        pixel-step motion (area bank)
void func_F40A(int entry) {
    switch (entry) {
        case 1: goto L_F40D;
        case 2: goto L_F410;
    }
L_F40A:
    if (jsr(0xF40A, func_F536)) return;
L_F40D:
    return jmp_dispatch_or_rts(0x95E5);
L_F410:
    if (jsr(0xF410, func_E094)) return;
    if (jsr_dispatch(0xF413, 0x8058)) return;
    return func_F416(0);  // runs on into the common end
}

void func_F40A() { ROUTINE_ENTRY(func_F40A, 0); }
void func_F40D() { ROUTINE_ENTRY(func_F40A, 1); }
void func_F410() { ROUTINE_ENTRY(func_F40A, 2); }

// The common end: a tougher variant (entry_flags bit 7) is coloured $A3
// unless a colour is already chosen; a slot in use is drawn; then hit_bits
// and hit_by are cleared. Entries: 0 $F416, 1 $F421 (the $A3 without the
// tests), 2 $F423 (SpriteAttributes = A), 3 $F42D (X = ObjectSlot and the
// clearing only). Returns X = ObjectSlot, A = 0.
//
//   F416  LDX $4B          ObjectSlot
//   F418  LDA $040F,X      entry_flags
//   F41B  BPL $F425
//   F41D  LDA $6B          SpriteAttributes
//   F41F  BMI $F425        a colour already chosen
//   F421  LDA #$A3
//   F423  STA $6B
//   F425  LDA $6AF4,X      status
//   F428  BEQ $F42D
//   F42A  JSR $DD8B        draw the slot
//   F42D  LDX $4B
//   F42F  LDA #$00
//   F431  STA $0404,X      hit_bits
//   F434  STA $040E,X      hit_by
//   F437  RTS
void func_F416(int entry) {
    switch (entry) {
        case 1: goto L_F421;
        case 2: goto L_F423;
        case 3: goto L_F42D;
    }
L_F416:
    ldx_zp(game::ObjectSlot);
    lda_absx(EntryFlags);
    if (bpl()) goto L_F425;
    lda_zp(SpriteAttributes);
    if (bmi()) goto L_F425;
L_F421:
    lda_imm(ToughColour);
L_F423:
    sta_zp(SpriteAttributes);
L_F425:
    lda_absx(Status);
    if (beq()) goto L_F42D;
    if (jsr(0xF42A, func_DD8B)) return;
L_F42D:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x00);
    sta_absx(HitBits);
    sta_absx(HitBy);
    return rts();
}

void func_F416() { ROUTINE_ENTRY(func_F416, 0); }
void func_F421() { ROUTINE_ENTRY(func_F416, 1); }
void func_F423() { ROUTINE_ENTRY(func_F416, 2); }
void func_F42D() { ROUTINE_ENTRY(func_F416, 3); }
