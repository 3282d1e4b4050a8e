// The direction-following family of banks 1, 2, 4 and 5 (the next direction
// and the direction test also in bank 6): an enemy keeps one of four
// directions in EnemyRecord +A and a turning sense in flags bit 0, tests the
// way ahead through the routine DirectionTestTable names for its direction
// and sense, turns back or forward by one direction, reverses its sense and
// shows the animation of its direction and sense. The members stand at the
// same offsets in every bank; the listings show bank 1's addresses. Also
// bank 1's driver of one kind.
#include <iterator>

#include "game/area_objects/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

constexpr uint16_t DirectionTestTable = 0x8048;

// The family's base (the direction animation) in each bank; the members
// follow at fixed offsets.
constexpr uint16_t family_base(int b) {
    return b == 1 ? 0x9A8F : b == 2 ? 0x99DC : b == 4 ? 0x99DE : 0x99AD;
}
constexpr uint16_t at(int b, uint16_t bank1_addr) { return static_cast<uint16_t>(family_base(b) + (bank1_addr - 0x9A8F)); }

template <int B>
constexpr RoutineFn animation() {
    if constexpr (B == 1) return func_9A8F_b1;
    if constexpr (B == 2) return func_99DC_b2;
    if constexpr (B == 4) return func_99DE_b4;
    return func_99AD_b5;
}
template <int B>
constexpr RoutineFn next_direction() {
    if constexpr (B == 1) return func_9ADA_b1;
    if constexpr (B == 2) return func_9A27_b2;
    if constexpr (B == 4) return func_9A29_b4;
    if constexpr (B == 5) return func_99F8_b5;
    return func_99F8_b6;
}
template <int B>
constexpr RoutineFn direction_test() {
    if constexpr (B == 1) return func_9AE2_b1;
    if constexpr (B == 2) return func_9A2F_b2;
    if constexpr (B == 4) return func_9A31_b4;
    if constexpr (B == 5) return func_9A00_b5;
    return func_9A00_b6;
}
template <int B>
constexpr RoutineFn area_end(int which) {
    if constexpr (B == 1) return which ? func_8006_b1 : func_800F_b1;
    if constexpr (B == 2) return which ? func_8006_b2 : func_800F_b2;
    if constexpr (B == 4) return which ? func_8006_b4 : func_800F_b4;
    return which ? func_8006_b5 : func_800F_b5;
}

// Direction animation: the animation of direction x 2 + sense from the
// table behind the routine, started through slot $800F.
//
//   9A8F  LDA $0405,X      flags
//   9A92  LSR A            carry = the sense
//   9A93  LDA $040A,X      direction
//   9A96  AND #$03
//   9A98  ROL A
//   9A99  TAY
//   9A9A  LDA $9AA0,Y      direction animations
//   9A9D  JMP $800F        start animation A
template <int B>
void body_animation(int entry) {
    lda_absx(0x0405);
    lsr_a();
    lda_absx(0x040A);
    and_imm(0x03);
    rol_a();
    tay();
    lda_absy(at(B, 0x9AA0));
    return jmp_to(area_end<B>(0));
}

// Turn back or reverse, after a direction test: carry set does nothing;
// else with $00 = 0 the direction turns back by one (and its animation
// starts), otherwise only the sense is reversed. Entries: 0 turn back
// ($9AA8), 1 the reverse part ($9ABD), 2 the closing JMP ($9A07 in bank 2).
//
//   9AA8  LDX $4B          ObjectSlot
//   9AAA  BCS $9AC5
//   9AAC  LDA $00
//   9AAE  BNE $9ABD
//   9AB0  LDY $040A,X      direction - 1
//   9AB3  DEY
//   9AB4  TYA
//   9AB5  AND #$03
//   9AB7  STA $040A,X
//   9ABA  JMP $9A8F        direction animation
//   9ABD  LDA $0405,X      reverse the sense
//   9AC0  EOR #$01
//   9AC2  STA $0405,X
//   9AC5  RTS
template <int B>
void body_turn_back(int entry) {
    switch (entry) {
        case 1: goto L_9ABD;
        case 2: goto L_9ABA;
    }
L_9AA8:
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_9AC5;
    lda_zp(0x00);
    if (bne()) goto L_9ABD;
    ldy_absx(0x040A);
    dey();
    tya();
    and_imm(0x03);
    sta_absx(0x040A);
L_9ABA:
    return jmp_to(animation<B>());
L_9ABD:
    lda_absx(0x0405);
    eor_imm(0x01);
    sta_absx(0x0405);
L_9AC5:
    return rts();
}

// Turn forward: when the next direction tests free (carry set), take it
// and start its animation; leaves the test's carry and X = ObjectSlot.
//
//   9AC6  JSR $9ADA        next direction
//   9AC9  JSR $9AE2        direction test
//   9ACC  LDX $4B          ObjectSlot
//   9ACE  BCC $9AD9
//   9AD0  JSR $9ADA
//   9AD3  STA $040A,X      direction
//   9AD6  JSR $9A8F        its animation
//   9AD9  RTS
template <int B>
void body_turn_forward(int entry) {
    if (jsr(at(B, 0x9AC6), next_direction<B>())) return;
    if (jsr(at(B, 0x9AC9), direction_test<B>())) return;
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_9AD9;
    if (jsr(at(B, 0x9AD0), next_direction<B>())) return;
    sta_absx(0x040A);
    if (jsr(at(B, 0x9AD6), animation<B>())) return;
L_9AD9:
    return rts();
}

// Next direction: A = (direction + 1) AND 3, Y = direction + 1.
//
//   9ADA  LDY $040A,X      direction
//   9ADD  INY
//   9ADE  TYA
//   9ADF  AND #$03
//   9AE1  RTS
template <int B>
void body_next_direction(int entry) {
    ldy_absx(0x040A);
    iny();
    tya();
    and_imm(0x03);
    return rts();
}

// Direction test of direction A: $00 := flags >> 1 (carry = the sense),
// then the routine of DirectionTestTable word 2 x A + sense runs at the
// word + 1 (entered by an RTS) and returns for this routine. Entries: 0,
// 1 after its first three instructions (A and the carry as the sense).
//
//   9AE2  LDY $0405,X      flags
//   9AE5  STY $00
//   9AE7  LSR $00          carry = the sense
//   9AE9  ROL A
//   9AEA  ASL A            4 x direction + 2 x sense
//   9AEB  TAY
//   9AEC  LDA $8049,Y      DirectionTestTable, high byte
//   9AEF  PHA
//   9AF0  LDA $8048,Y      low byte
//   9AF3  PHA
//   9AF4  RTS              to the word + 1
template <int B>
void body_direction_test(int entry) {
    switch (entry) {
        case 1: goto L_9AE9;
    }
L_9AE2:
    ldy_absx(0x0405);
    sty_zp(0x00);
    lsr_zp(0x00);
L_9AE9:
    rol_a();
    asl_a();
    tay();
    lda_absy(DirectionTestTable + 1);
    pha();
    lda_absy(DirectionTestTable);
    pha();
    return rts_dispatch();
}

// The driver of one kind of bank 1: on three frames of every four-frame
// phase the direction work (test the current direction, turn back or
// reverse, turn forward; at row $E4 going in direction 1 the sense is
// reversed and direction 3 taken first); statuses 1 and 3 end as the delay
// entries do; animated with delay 3; never moved by the motion driver.
//
//   9A4C  JSR $8009        frame phase
//   9A4F  AND #$03
//   9A51  BEQ $9A87
//   9A53  LDA $81          SlotStatusCopy
//   9A55  CMP #$01
//   9A57  BEQ $9A44        animate with delay 8, end
//   9A59  CMP #$03
//   9A5B  BEQ $9A49        end
//   9A5D  LDA $6AF4,X      status
//   9A60  CMP #$03
//   9A62  BEQ $9A87
//   9A64  LDA $040A,X      direction
//   9A67  AND #$03
//   9A69  CMP #$01
//   9A6B  BNE $9A7E
//   9A6D  LDY $0400,X      row
//   9A70  CPY #$E4
//   9A72  BNE $9A7E
//   9A74  JSR $9ABD        reverse the sense
//   9A77  LDA #$03
//   9A79  STA $040A,X
//   9A7C  BNE $9A84
//   9A7E  JSR $9AE2        direction test
//   9A81  JSR $9AA8        turn back or reverse
//   9A84  JSR $9AC6        turn forward
//   9A87  LDA #$03
//   9A89  JSR $800C        animation step
//   9A8C  JMP $8006        end
void body_9A4C(int entry) {
    if (jsr(0x9A4C, func_8009_b1)) return;
    and_imm(0x03);
    if (beq()) goto L_9A87;
    lda_zp(game::SlotStatusCopy);
    cmp_imm(0x01);
    if (beq()) return transfer(func_9A44_b1);
    cmp_imm(0x03);
    if (beq()) return transfer(func_9A49_b1);
    lda_absx(0x6AF4);
    cmp_imm(0x03);
    if (beq()) goto L_9A87;
    lda_absx(0x040A);
    and_imm(0x03);
    cmp_imm(0x01);
    if (bne()) goto L_9A7E;
    ldy_absx(0x0400);
    cpy_imm(0xE4);
    if (bne()) goto L_9A7E;
    if (jsr(0x9A74, func_9ABD_b1)) return;
    lda_imm(0x03);
    sta_absx(0x040A);
    if (bne()) goto L_9A84;
L_9A7E:
    if (jsr(0x9A7E, func_9AE2_b1)) return;
    if (jsr(0x9A81, func_9AA8_b1)) return;
L_9A84:
    if (jsr(0x9A84, func_9AC6_b1)) return;
L_9A87:
    lda_imm(0x03);
    if (jsr(0x9A89, func_800C_b1)) return;
    return jmp_to(func_8006_b1);
}

}  // namespace

void func_9A8F_b1() { ROUTINE_ENTRY(body_animation<1>, 0); }
void func_99DC_b2() { ROUTINE_ENTRY(body_animation<2>, 0); }
void func_99DE_b4() { ROUTINE_ENTRY(body_animation<4>, 0); }
void func_99AD_b5() { ROUTINE_ENTRY(body_animation<5>, 0); }
void func_9AA8_b1() { ROUTINE_ENTRY(body_turn_back<1>, 0); }
void func_99F5_b2() { ROUTINE_ENTRY(body_turn_back<2>, 0); }
void func_99F7_b4() { ROUTINE_ENTRY(body_turn_back<4>, 0); }
void func_99C6_b5() { ROUTINE_ENTRY(body_turn_back<5>, 0); }
void func_9A07_b2() { ROUTINE_ENTRY(body_turn_back<2>, 2); }
void func_9ABD_b1() { ROUTINE_ENTRY(body_turn_back<1>, 1); }
void func_9A0A_b2() { ROUTINE_ENTRY(body_turn_back<2>, 1); }
void func_9A0C_b4() { ROUTINE_ENTRY(body_turn_back<4>, 1); }
void func_99DB_b5() { ROUTINE_ENTRY(body_turn_back<5>, 1); }
void func_9AC6_b1() { ROUTINE_ENTRY(body_turn_forward<1>, 0); }
void func_9A13_b2() { ROUTINE_ENTRY(body_turn_forward<2>, 0); }
void func_9A15_b4() { ROUTINE_ENTRY(body_turn_forward<4>, 0); }
void func_99E4_b5() { ROUTINE_ENTRY(body_turn_forward<5>, 0); }
void func_9ADA_b1() { ROUTINE_ENTRY(body_next_direction<1>, 0); }
void func_9A27_b2() { ROUTINE_ENTRY(body_next_direction<2>, 0); }
void func_9A29_b4() { ROUTINE_ENTRY(body_next_direction<4>, 0); }
void func_99F8_b5() { ROUTINE_ENTRY(body_next_direction<5>, 0); }
void func_99F8_b6() { ROUTINE_ENTRY(body_next_direction<6>, 0); }
void func_9AE2_b1() { ROUTINE_ENTRY(body_direction_test<1>, 0); }
void func_9A2F_b2() { ROUTINE_ENTRY(body_direction_test<2>, 0); }
void func_9A31_b4() { ROUTINE_ENTRY(body_direction_test<4>, 0); }
void func_9A00_b5() { ROUTINE_ENTRY(body_direction_test<5>, 0); }
void func_9A00_b6() { ROUTINE_ENTRY(body_direction_test<6>, 0); }
void func_9A07_b5() { ROUTINE_ENTRY(body_direction_test<5>, 1); }
void func_9A07_b6() { ROUTINE_ENTRY(body_direction_test<6>, 1); }
void func_9A4C_b1() { ROUTINE_ENTRY(body_9A4C, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(9A8F, 1), DISPATCH_ROW_BANK(99DC, 2), DISPATCH_ROW_BANK(99DE, 4), DISPATCH_ROW_BANK(99AD, 5),
    DISPATCH_ROW_BANK(9AA8, 1), DISPATCH_ROW_BANK(99F5, 2), DISPATCH_ROW_BANK(99F7, 4), DISPATCH_ROW_BANK(99C6, 5),
    DISPATCH_ROW_BANK(9A07, 2), DISPATCH_ROW_BANK(9ABD, 1), DISPATCH_ROW_BANK(9A0A, 2), DISPATCH_ROW_BANK(9A0C, 4),
    DISPATCH_ROW_BANK(99DB, 5), DISPATCH_ROW_BANK(9AC6, 1), DISPATCH_ROW_BANK(9A13, 2), DISPATCH_ROW_BANK(9A15, 4),
    DISPATCH_ROW_BANK(99E4, 5), DISPATCH_ROW_BANK(9ADA, 1), DISPATCH_ROW_BANK(9A27, 2), DISPATCH_ROW_BANK(9A29, 4),
    DISPATCH_ROW_BANK(99F8, 5), DISPATCH_ROW_BANK(99F8, 6), DISPATCH_ROW_BANK(9AE2, 1), DISPATCH_ROW_BANK(9A2F, 2),
    DISPATCH_ROW_BANK(9A31, 4), DISPATCH_ROW_BANK(9A00, 5), DISPATCH_ROW_BANK(9A00, 6), DISPATCH_ROW_BANK(9A07, 5),
    DISPATCH_ROW_BANK(9A07, 6), DISPATCH_ROW_BANK(9A4C, 1),
};
}  // namespace

extern const DispatchList game_area_direction_dispatch = {rows, std::size(rows)};
