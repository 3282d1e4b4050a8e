// Small routines the enemy slots and the area banks share: starting an
// animation on slot X (plain, or the waiting or moving animation of the
// kind and facing), the kind's blocked-step bits, setting and clearing slot
// flags, the kind's property byte, the slot's screen against the player's,
// and reloading the slot offset.
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t FrameDelay = game::EnemyExtTable + 0x04;
constexpr uint16_t AnimStart = game::EnemyExtTable + 0x05;
constexpr uint16_t AnimIndex = game::EnemyExtTable + 0x06;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t MotionBits = game::EnemyExtTable + 0x0F;
constexpr uint16_t PlayerNameTable = game::PlayerObject + 0x0C;
// Area-bank tables by kind (or by 2 x kind + direction).
constexpr uint16_t WaitingAnimations = 0x963B;
constexpr uint16_t MovingAnimations = 0x965B;
constexpr uint16_t MovingStepBack = 0x967B;
}  // namespace

// X = ObjectSlot. The hit step's spawn runs on into it.
//
//   F673  LDX $4B          ObjectSlot
//   F675  RTS
void func_F673(int entry) {
    ldx_zp(game::ObjectSlot);
    return rts();
}

void func_F673() { ROUTINE_ENTRY(func_F673, 0); }

// motion_bits = bits 3-2 of the kind's motion byte in bits 7-6 (the area
// routine at $80B0 gives Y = kind and A = the byte shifted left once).
// Entries: 0 $F676, 1 $F679 (A from the caller), 2 $F67A.
//
//   F676  JSR $80B0        Y = kind, A = motion byte << 1 (area bank)
//   F679  ASL A
//   F67A  ASL A
//   F67B  ASL A
//   F67C  AND #$C0
//   F67E  STA $6B03,X      motion_bits
//   F681  RTS
void func_F676(int entry) {
    switch (entry) {
        case 1: goto L_F679;
        case 2: goto L_F67A;
    }
L_F676:
    if (jsr_dispatch(0xF676, 0x80B0)) return;
L_F679:
    asl_a();
L_F67A:
    asl_a();
    asl_a();
    and_imm(0xC0);
    sta_absx(MotionBits);
    return rts();
}

void func_F676() { ROUTINE_ENTRY(func_F676, 0); }
void func_F679() { ROUTINE_ENTRY(func_F676, 1); }
void func_F67A() { ROUTINE_ENTRY(func_F676, 2); }

// The waiting animation of the kind and facing, started unless it already
// runs (then falling into the animation start). The animation start: A into
// anim_start and anim_index, frame_delay = 0; returns A = 0 with Z set.
// Entries: 0 $F682, 1 $F68D (start animation A), 2 $F690 (anim_index only
// and the delay), 3 $F693 (the delay only).
//
//   F682  JSR $F844        Y = 2 x kind + direction
//   F685  LDA $963B,Y      the waiting animation (area bank)
//   F688  CMP $6AF9,X      anim_start
//   F68B  BEQ $F698        already running
//   F68D  STA $6AF9,X      anim_start
//   F690  STA $6AFA,X      anim_index
//   F693  LDA #$00
//   F695  STA $6AF8,X      frame_delay
//   F698  RTS
void func_F682(int entry) {
    switch (entry) {
        case 1: goto L_F68D;
        case 2: goto L_F690;
        case 3: goto L_F693;
    }
L_F682:
    if (jsr(0xF682, func_F844)) return;
    lda_absy(WaitingAnimations);
    cmp_absx(AnimStart);
    if (beq()) goto L_F698;
L_F68D:
    sta_absx(AnimStart);
L_F690:
    sta_absx(AnimIndex);
L_F693:
    lda_imm(0x00);
    sta_absx(FrameDelay);
L_F698:
    return rts();
}

void func_F682() { ROUTINE_ENTRY(func_F682, 0); }
void func_F68D() { ROUTINE_ENTRY(func_F682, 1); }
void func_F690() { ROUTINE_ENTRY(func_F682, 2); }
void func_F693() { ROUTINE_ENTRY(func_F682, 3); }

// The moving animation of the kind and facing, started unless it already
// runs, then anim_index stepped back by the kind's count (bits 6-0; the index
// wraps). Entries: 0 $F699, 1 $F6B8 (the RTS; other routines' early exits
// branch here).
//
//   F699  JSR $F844        Y = 2 x kind + direction
//   F69C  LDA $965B,Y      the moving animation (area bank)
//   F69F  CMP $6AF9,X      anim_start
//   F6A2  BEQ $F6B8        already running
//   F6A4  JSR $F68D
//   F6A7  LDY $6B02,X      kind
//   F6AA  LDA $967B,Y      step-back count (area bank)
//   F6AD  AND #$7F
//   F6AF  BEQ $F6B8
//   F6B1  TAY
//   F6B2  DEC $6AFA,X      anim_index
//   F6B5  DEY
//   F6B6  BNE $F6B2
//   F6B8  RTS
void func_F699(int entry) {
    switch (entry) {
        case 1: goto L_F6B8;
    }
L_F699:
    if (jsr(0xF699, func_F844)) return;
    lda_absy(MovingAnimations);
    cmp_absx(AnimStart);
    if (beq()) goto L_F6B8;
    if (jsr(0xF6A4, func_F68D)) return;
    ldy_absx(Kind);
    lda_absy(MovingStepBack);
    and_imm(0x7F);
    if (beq()) goto L_F6B8;
    tay();
L_F6B2:
    dec_absx(AnimIndex);
    dey();
    if (bne_back()) goto L_F6B2;
L_F6B8:
    return rts();
}

void func_F699() { ROUTINE_ENTRY(func_F699, 0); }
void func_F6B8() { ROUTINE_ENTRY(func_F699, 1); }

// flags |= A; A = the new flags. The copies in banks 1-5 differ only in
// their names.
//
//   F744  ORA $0405,X      flags
//   F747  STA $0405,X
//   F74A  RTS
void func_F744(int entry) {
    ora_absx(Flags);
    sta_absx(Flags);
    return rts();
}

void func_F744() { ROUTINE_ENTRY(func_F744, 0); }
void func_F744_b1() { ROUTINE_ENTRY(func_F744, 0); }
void func_F744_b2() { ROUTINE_ENTRY(func_F744, 0); }
void func_F744_b3() { ROUTINE_ENTRY(func_F744, 0); }
void func_F744_b4() { ROUTINE_ENTRY(func_F744, 0); }
void func_F744_b5() { ROUTINE_ENTRY(func_F744, 0); }

// Y = kind, A = the kind's property byte (area bank). The copies in banks
// 1-5 differ only in their names.
//
//   F74B  LDY $6B02,X      kind
//   F74E  LDA $968B,Y      properties (area bank)
//   F751  RTS
void func_F74B(int entry) {
    ldy_absx(Kind);
    lda_absy(game::KindProperties);
    return rts();
}

void func_F74B() { ROUTINE_ENTRY(func_F74B, 0); }
void func_F74B_b1() { ROUTINE_ENTRY(func_F74B, 0); }
void func_F74B_b2() { ROUTINE_ENTRY(func_F74B, 0); }
void func_F74B_b3() { ROUTINE_ENTRY(func_F74B, 0); }
void func_F74B_b4() { ROUTINE_ENTRY(func_F74B, 0); }
void func_F74B_b5() { ROUTINE_ENTRY(func_F74B, 0); }

// Y = the slot's name table; carry set when its bit 0 differs from the
// player's; A = the two EORed, shifted right once.
//
//   F752  LDA $6AFB,X      name_table
//   F755  TAY
//   F756  EOR $030C        the player's name table
//   F759  LSR A
//   F75A  RTS
void func_F752() {
    ROUTINE();
    lda_absx(NameTable);
    tay();
    eor_abs(PlayerNameTable);
    lsr_a();
    return rts();
}
