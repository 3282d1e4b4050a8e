// Short routines that the enemy-kind routines of several area banks share,
// each one body with the copies of banks 1-6 as entry functions: the status
// tail (the jump-slot end by the status the kind routine was entered with),
// the delay entries, the animation start by vertical direction, the kind
// change, and the point load and store between a slot and the coordinate
// step's point. The listings show one bank's addresses; the other copies
// differ only in their addresses.
#include <iterator>

#include "game/area_objects/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// The status tail: SlotStatusCopy 1 animates with the delay in $01 and ends
// without motion, 3 only ends, anything else animates with the delay in $00
// and moves. Entries: 0 the tail, 1 its last JMP ($984D in bank 2).
//
//   9839  LDA $81          SlotStatusCopy
//   983B  CMP #$01
//   983D  BEQ $9848
//   983F  CMP #$03
//   9841  BEQ $984D
//   9843  LDA $00          status 2: delay
//   9845  JMP $8000        animate, move, end
//   9848  LDA $01          status 1: delay
//   984A  JMP $8003        animate, end
//   984D  JMP $8006        end
template <int B>
void body_status_tail(int entry) {
    switch (entry) {
        case 1: goto L_984D;
    }
L_9839:
    lda_zp(game::SlotStatusCopy);
    cmp_imm(0x01);
    if (beq()) goto L_9848;
    cmp_imm(0x03);
    if (beq()) goto L_984D;
    lda_zp(0x00);
    return jmp_to(AREA_FN(8000));
L_9848:
    lda_zp(0x01);
    return jmp_to(AREA_FN(8003));
L_984D:
    return jmp_to(AREA_FN(8006));
}

template <int B>
constexpr RoutineFn status_tail() {
    if constexpr (B == 1) return func_99A1_b1;
    if constexpr (B == 2) return func_9839_b2;
    if constexpr (B == 4) return func_9905_b4;
    return func_9830_b5;
}

// The animation-choice group: StepAnimStarts := A; outside status 3 the
// animation choice by step count and direction; delays 6 (moving) and 8;
// the status tail. Entries: 0 $99B8 (bank 1, A := 9 first), 1 $99BA
// ($991E in bank 4: with the A it was entered with), 2 $99C8 ($992C in bank
// 4), 3 $99CC ($9930 in bank 4).
//
//   99B8  LDA #$09
//   99BA  STA $85          StepAnimStarts
//   99BC  STA $86
//   99BE  LDA $6AF4,X      status
//   99C1  CMP #$03
//   99C3  BEQ $99C8
//   99C5  JSR $801B        animation by step count ($9929 in bank 4)
//   99C8  LDA #$06
//   99CA  STA $00
//   99CC  LDA #$08
//   99CE  STA $01
//   99D0  JMP $99A1        status tail ($9905 in bank 4)
template <int B>
void body_99B8(int entry) {
    constexpr uint16_t site = B == 1 ? 0x99C5 : 0x9929;
    switch (entry) {
        case 1: goto L_99BA;
        case 2: goto L_99C8;
        case 3: goto L_99CC;
    }
L_99B8:
    lda_imm(0x09);
L_99BA:
    sta_zp(game::StepAnimStarts);
    sta_zp(game::StepAnimStarts + 1);
    lda_absx(0x6AF4);
    cmp_imm(0x03);
    if (beq()) goto L_99C8;
    if (jsr(site, AREA_FN(801B))) return;
L_99C8:
    lda_imm(0x06);
    sta_zp(0x00);
L_99CC:
    lda_imm(0x08);
    sta_zp(0x01);
    return jmp_to(status_tail<B>());
}

// Delay 1 in statuses 1 and 2 (bank 2).
//
//   9B59  LDA #$01
//   9B5B  STA $00
//   9B5D  STA $01
//   9B5F  JMP $9839        status tail
void body_9B59(int entry) {
    lda_imm(0x01);
    sta_zp(0x00);
    sta_zp(0x01);
    return jmp_to(func_9839_b2);
}

// Animation only, delay 8; and the end alone (bank 1). Entries: 0 $9A44,
// 1 $9A49.
//
//   9A44  LDA #$08
//   9A46  JMP $8003        animate, end
//   9A49  JMP $8006        end
void body_9A44(int entry) {
    switch (entry) {
        case 1: goto L_9A49;
    }
L_9A44:
    lda_imm(0x08);
    return jmp_to(func_8003_b1);
L_9A49:
    return jmp_to(func_8006_b1);
}

// In status 2, anim_start by the vertical direction: the first start, or
// the second while moving up. Starts $25/$22 (bank 2), $20/$1D (banks 5, 6).
//
//   98F4  LDA $6AF4,X      status
//   98F7  CMP #$02
//   98F9  BNE $9907
//   98FB  LDA #$25
//   98FD  LDY $0402,X      speed_row
//   9900  BPL $9904
//   9902  LDA #$22
//   9904  STA $6AF9,X      anim_start
//   9907  RTS
template <int B>
void body_98F4(int entry) {
    constexpr uint8_t first = B == 2 ? 0x25 : 0x20;
    constexpr uint8_t second = B == 2 ? 0x22 : 0x1D;
    lda_absx(0x6AF4);
    cmp_imm(0x02);
    if (bne()) goto L_9907;
    lda_imm(first);
    ldy_absx(0x0402);
    if (bpl()) goto L_9904;
    lda_imm(second);
L_9904:
    sta_absx(0x6AF9);
L_9907:
    return rts();
}

// Kind change: kind := A, the slot set up again for it, +B kept.
//
//   9954  STA $6B02,X      kind
//   9957  LDA $040B,X
//   995A  PHA
//   995B  JSR $802A        set-up from the kind ($995F in bank 5)
//   995E  PLA
//   995F  STA $040B,X
//   9962  RTS
template <int B>
void body_9954(int entry) {
    constexpr uint16_t site = B == 2 ? 0x995B : 0x995F;
    sta_absx(0x6B02);
    lda_absx(0x040B);
    pha();
    if (jsr(site, AREA_FN(802A))) return;
    pla();
    sta_absx(0x040B);
    return rts();
}

// Point load: the slot's row, column and name table into the point.
//
//   9A42  LDA $0400,X      row
//   9A45  STA $08          PointRow
//   9A47  LDA $0401,X      column
//   9A4A  STA $09          PointColumn
//   9A4C  LDA $6AFB,X      name_table
//   9A4F  STA $0B          PointNameTable
//   9A51  RTS
template <int B>
void body_point_load(int entry) {
    lda_absx(0x0400);
    sta_zp(game::PointRow);
    lda_absx(0x0401);
    sta_zp(game::PointColumn);
    lda_absx(0x6AFB);
    sta_zp(game::PointNameTable);
    return rts();
}

// Point store: the point into the slot, name-table bit 0 only.
//
//   9A52  LDA $0B          PointNameTable
//   9A54  AND #$01
//   9A56  STA $6AFB,X      name_table
//   9A59  LDA $08
//   9A5B  STA $0400,X      row
//   9A5E  LDA $09
//   9A60  STA $0401,X      column
//   9A63  RTS
template <int B>
void body_point_store(int entry) {
    lda_zp(game::PointNameTable);
    and_imm(0x01);
    sta_absx(0x6AFB);
    lda_zp(game::PointRow);
    sta_absx(0x0400);
    lda_zp(game::PointColumn);
    sta_absx(0x0401);
    return rts();
}

}  // namespace

void func_99A1_b1() { ROUTINE_ENTRY(body_status_tail<1>, 0); }
void func_9839_b2() { ROUTINE_ENTRY(body_status_tail<2>, 0); }
void func_97E2_b3() { ROUTINE_ENTRY(body_status_tail<3>, 0); }
void func_9905_b4() { ROUTINE_ENTRY(body_status_tail<4>, 0); }
void func_9830_b5() { ROUTINE_ENTRY(body_status_tail<5>, 0); }
void func_984D_b2() { ROUTINE_ENTRY(body_status_tail<2>, 1); }
void func_99B8_b1() { ROUTINE_ENTRY(body_99B8<1>, 0); }
void func_991E_b4() { ROUTINE_ENTRY(body_99B8<4>, 1); }
void func_992C_b4() { ROUTINE_ENTRY(body_99B8<4>, 2); }
void func_9930_b4() { ROUTINE_ENTRY(body_99B8<4>, 3); }
void func_9B59_b2() { ROUTINE_ENTRY(body_9B59, 0); }
void func_9A44_b1() { ROUTINE_ENTRY(body_9A44, 0); }
void func_9A49_b1() { ROUTINE_ENTRY(body_9A44, 1); }
void func_98F4_b2() { ROUTINE_ENTRY(body_98F4<2>, 0); }
void func_98F8_b5() { ROUTINE_ENTRY(body_98F4<5>, 0); }
void func_98F8_b6() { ROUTINE_ENTRY(body_98F4<6>, 0); }
void func_9954_b2() { ROUTINE_ENTRY(body_9954<2>, 0); }
void func_9958_b5() { ROUTINE_ENTRY(body_9954<5>, 0); }
void func_9CA8_b1() { ROUTINE_ENTRY(body_point_load<1>, 0); }
void func_9A42_b2() { ROUTINE_ENTRY(body_point_load<2>, 0); }
void func_9BBC_b4() { ROUTINE_ENTRY(body_point_load<4>, 0); }
void func_9AE1_b5() { ROUTINE_ENTRY(body_point_load<5>, 0); }
void func_9AE1_b6() { ROUTINE_ENTRY(body_point_load<6>, 0); }
void func_9A52_b2() { ROUTINE_ENTRY(body_point_store<2>, 0); }
void func_9AF1_b5() { ROUTINE_ENTRY(body_point_store<5>, 0); }
void func_9AF1_b6() { ROUTINE_ENTRY(body_point_store<6>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(99A1, 1), DISPATCH_ROW_BANK(9839, 2), DISPATCH_ROW_BANK(97E2, 3), DISPATCH_ROW_BANK(9905, 4),
    DISPATCH_ROW_BANK(9830, 5), DISPATCH_ROW_BANK(984D, 2), DISPATCH_ROW_BANK(99B8, 1), DISPATCH_ROW_BANK(991E, 4),
    DISPATCH_ROW_BANK(992C, 4), DISPATCH_ROW_BANK(9930, 4), DISPATCH_ROW_BANK(9B59, 2), DISPATCH_ROW_BANK(9A44, 1),
    DISPATCH_ROW_BANK(9A49, 1), DISPATCH_ROW_BANK(98F4, 2), DISPATCH_ROW_BANK(98F8, 5), DISPATCH_ROW_BANK(98F8, 6),
    DISPATCH_ROW_BANK(9954, 2), DISPATCH_ROW_BANK(9958, 5), DISPATCH_ROW_BANK(9CA8, 1), DISPATCH_ROW_BANK(9A42, 2),
    DISPATCH_ROW_BANK(9BBC, 4), DISPATCH_ROW_BANK(9AE1, 5), DISPATCH_ROW_BANK(9AE1, 6), DISPATCH_ROW_BANK(9A52, 2),
    DISPATCH_ROW_BANK(9AF1, 5), DISPATCH_ROW_BANK(9AF1, 6),
};
}  // namespace

extern const DispatchList game_area_common_dispatch = {rows, std::size(rows)};
