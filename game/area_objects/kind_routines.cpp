// Enemy-kind routines of single area banks: followers placed around the
// leader (slot $00) and the timed wake-ups of waiting slots (banks 1 and 4),
// the creation of a new enemy next to the leader (bank 5), and three kinds
// with behaviours of their own (banks 1, 4, 5). Bank 1's and bank 4's
// follower routines are one body each with a per-bank set of addresses; the
// listings show bank 1's addresses. Where no address of the program is
// fixed inside a routine, its instructions are this translation's choice.
#include <iterator>

#include "game/area_objects/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

constexpr uint16_t WakeCounterA = 0x007E;
constexpr uint16_t WakeCounterB = 0x007F;
constexpr uint16_t CreateCounter = 0x0080;
constexpr uint16_t ZpProjectileTable = 0x00A0;

// Addresses of the follower routines in banks 1 and 4.
struct FollowerBank {
    uint16_t row_offsets, column_offsets, follower_kinds;
    uint16_t placement, placement_renewal_site, placement_number_site, placement_load_site, placement_step_site;
};
constexpr FollowerBank follower_bank(int b) {
    return b == 1 ? FollowerBank{0x9CB7, 0x9CBB, 0x9CC6, 0x9C1F, 0x9C5E, 0x9C62, 0x9C84, 0x9C89}
                  : FollowerBank{0x9BCB, 0x9BCF, 0x9BDA, 0x9B31, 0x9B70, 0x9B74, 0x9B96, 0x9B9B};
}

template <int B>
constexpr RoutineFn placement() {
    if constexpr (B == 1) return func_9C2A_b1;
    return func_9B3C_b4;
}
template <int B>
constexpr RoutineFn point_load() {
    if constexpr (B == 1) return func_9CA8_b1;
    return func_9BBC_b4;
}

// Follower loop: the placement for slots $50 down to $10; X = 0 after.
//
//   9C1D  LDX #$50
//   9C1F  JSR $9C2A        placement
//   9C22  TXA
//   9C23  SEC
//   9C24  SBC #$10
//   9C26  TAX
//   9C27  BNE $9C1F
//   9C29  RTS
template <int B>
void body_9C1D(int entry) {
    ldx_imm(0x50);
L_9C1F:
    if (jsr(follower_bank(B).placement, placement<B>())) return;
    txa();
    sec();
    sbc_imm(0x10);
    tax();
    if (bne_back()) goto L_9C1F;
    return rts();
}

// Follower placement of slot X: a free slot, or an inactive one, or one in
// status 3 is renewed (status 0, +F 0, set up from its kind); followers of
// kind 9 or $0A in status 1 (or 4 with saved status 1) are placed: the
// leader's flags, the kind of the table, the leader's point plus the
// offsets of the slot (column by the leader's direction bit); a placed free
// slot gets status 1. Entries: 0 $9C2A ($9B3C in bank 4), 1 $9C96 (the
// point store; $9BAA in bank 4, two bytes further on than $9B3C + $6C).
//
//   9C2A  LDA $6AF4,X      status
//   9C2D  BEQ $9C56
//   9C2F  LDA $6B02,X      kind
//   9C32  SEC
//   9C33  SBC #$09
//   9C35  CMP #$02         kind 9 or $0A?
//   9C37  BCS $9C55
//   9C39  LDA $0405,X      flags
//   9C3C  AND #$02         active?
//   9C3E  BEQ $9C56
//   9C40  LDA $6AF4,X
//   9C43  CMP #$01
//   9C45  BEQ $9C61
//   9C47  CMP #$03
//   9C49  BEQ $9C56
//   9C4B  CMP #$04
//   9C4D  BNE $9C55
//   9C4F  LDY $040C,X      saved_status
//   9C52  DEY
//   9C53  BEQ $9C61
//   9C55  RTS
//   9C56  LDA #$00         renewal
//   9C58  STA $6AF4,X
//   9C5B  STA $040F,X
//   9C5E  JSR $802A        set-up from the kind
//   9C61  TXA              placement
//   9C62  JSR $C2BF        slot number
//   9C65  TAY
//   9C66  LDA $0405        the leader's flags
//   9C69  STA $0405,X
//   9C6C  LSR A            carry = its direction bit
//   9C6D  LDA $9CB7,Y      row offsets
//   9C70  STA $04          DeltaRow
//   9C72  LDA $9CC6,Y      follower kinds
//   9C75  STA $6B02,X
//   9C78  TYA
//   9C79  ROL A
//   9C7A  TAY
//   9C7B  LDA $9CBB,Y      column offsets
//   9C7E  STA $05          DeltaColumn
//   9C80  TXA
//   9C81  PHA
//   9C82  LDX #$00
//   9C84  JSR $9CA8        the leader's point
//   9C87  PLA
//   9C88  TAX
//   9C89  JSR $8027        point step
//   9C8C  BCC $9C55
//   9C8E  LDA $6AF4,X
//   9C91  BNE $9C96
//   9C93  INC $6AF4,X      status 1
//   9C96  LDA $0B          point store
//   9C98  AND #$01
//   9C9A  STA $6AFB,X
//   9C9D  LDA $08
//   9C9F  STA $0400,X
//   9CA2  LDA $09
//   9CA4  STA $0401,X
//   9CA7  RTS
template <int B>
void body_9C2A(int entry) {
    constexpr FollowerBank fb = follower_bank(B);
    switch (entry) {
        case 1: goto L_9C96;
    }
L_9C2A:
    lda_absx(0x6AF4);
    if (beq()) goto L_9C56;
    lda_absx(0x6B02);
    sec();
    sbc_imm(0x09);
    cmp_imm(0x02);
    if (bcs()) goto L_9C55;
    lda_absx(0x0405);
    and_imm(0x02);
    if (beq()) goto L_9C56;
    lda_absx(0x6AF4);
    cmp_imm(0x01);
    if (beq()) goto L_9C61;
    cmp_imm(0x03);
    if (beq()) goto L_9C56;
    cmp_imm(0x04);
    if (bne()) goto L_9C55;
    ldy_absx(0x040C);
    dey();
    if (beq()) goto L_9C61;
L_9C55:
    return rts();
L_9C56:
    lda_imm(0x00);
    sta_absx(0x6AF4);
    sta_absx(0x040F);
    if (jsr(fb.placement_renewal_site, AREA_FN(802A))) return;
L_9C61:
    txa();
    if (jsr(fb.placement_number_site, func_C2BF)) return;
    tay();
    lda_abs(0x0405);
    sta_absx(0x0405);
    lsr_a();
    lda_absy(fb.row_offsets);
    sta_zp(game::DeltaRow);
    lda_absy(fb.follower_kinds);
    sta_absx(0x6B02);
    tya();
    rol_a();
    tay();
    lda_absy(fb.column_offsets);
    sta_zp(game::DeltaColumn);
    txa();
    pha();
    ldx_imm(0x00);
    if (jsr(fb.placement_load_site, point_load<B>())) return;
    pla();
    tax();
    if (jsr(fb.placement_step_site, AREA_FN(8027))) return;
    if (bcc_back()) goto L_9C55;
    lda_absx(0x6AF4);
    if (bne()) goto L_9C96;
    inc_absx(0x6AF4);
L_9C96:
    lda_zp(game::PointNameTable);
    and_imm(0x01);
    sta_absx(0x6AFB);
    lda_zp(game::PointRow);
    sta_absx(0x0400);
    lda_zp(game::PointColumn);
    sta_absx(0x0401);
    return rts();
}

// A timed wake-up: every other pair of frames the counter steps down
// (reloaded when 0); on its acting values the first of the slots in status
// 1 gets timer 8; with none, the counter steps back so the value is tried
// again. Slots $10-$30 act at $3D, $35, ..., $05 (WakeCounterA, reload $80);
// slots $40-$50 at $38, $30, ..., $00 (WakeCounterB, reload $60).
//
//   9CCC  LDY $7E          WakeCounterA ($7F)
//   9CCE  BNE $9CD2
//   9CD0  LDY #$80         ($60)
//   9CD2  LDA $2D          FrameCounter
//   9CD4  AND #$02
//   9CD6  BNE $9CFC
//   9CD8  DEY
//   9CD9  STY $7E
//   9CDB  TYA
//   9CDC  AND #$47         bit 6 and the low three bits
//   9CDE  CMP #$05         ($00)
//   9CE0  BNE $9CFC
//   9CE2  LDX #$10         first slot ($40)
//   9CE4  LDA $6AF4,X      status
//   9CE7  CMP #$01
//   9CE9  BEQ $9CF7
//   9CEB  TXA
//   9CEC  CLC
//   9CED  ADC #$10
//   9CEF  TAX
//   9CF0  CMP #$40         past the last slot ($60)
//   9CF2  BNE $9CE4
//   9CF4  INC $7E          try the same value again
//   9CF6  RTS
//   9CF7  LDA #$08
//   9CF9  STA $0409,X      timer
//   9CFC  RTS
template <uint16_t COUNTER, uint8_t RELOAD, uint8_t ACT, uint8_t FIRST, uint8_t END>
void body_wake(int entry) {
    ldy_zp(COUNTER);
    if (bne()) goto L_9CD2;
    ldy_imm(RELOAD);
L_9CD2:
    lda_zp(game::FrameCounter);
    and_imm(0x02);
    if (bne()) goto L_9CFC;
    dey();
    sty_zp(COUNTER);
    tya();
    and_imm(0x47);
    cmp_imm(ACT);
    if (bne()) goto L_9CFC;
    ldx_imm(FIRST);
L_9CE4:
    lda_absx(0x6AF4);
    cmp_imm(0x01);
    if (beq()) goto L_9CF7;
    txa();
    clc();
    adc_imm(0x10);
    tax();
    cmp_imm(END);
    if (bne_back()) goto L_9CE4;
    inc_zp(COUNTER);
    return rts();
L_9CF7:
    lda_imm(0x08);
    sta_absx(0x0409);
L_9CFC:
    return rts();
}

// Creation next to the leader (bank 5): on the acting values of
// CreateCounter ($3D ... $05, reload $60), the first slot from $50 down to
// $10 that is free or inactive becomes a new enemy of kind $0A 8 rows above
// the leader and beside it by its direction; with none, the value is tried
// again.
//
//   9A79  LDY $80          CreateCounter
//   9A7B  BNE $9A7F
//   9A7D  LDY #$60
//   9A7F  LDA $2D          FrameCounter
//   9A81  AND #$02
//   9A83  BNE $9AA6
//   9A85  DEY
//   9A86  STY $80
//   9A88  TYA
//   9A89  AND #$47
//   9A8B  CMP #$05
//   9A8D  BNE $9AA6
//   9A8F  LDX #$50
//   9A91  LDA $6AF4,X      status
//   9A94  BEQ $9AA7
//   9A96  LDA $0405,X      flags
//   9A99  AND #$02         active?
//   9A9B  BEQ $9AA7
//   9A9D  TXA
//   9A9E  SEC
//   9A9F  SBC #$10
//   9AA1  TAX
//   9AA2  BNE $9A91
//   9AA4  INC $80          try the same value again
//   9AA6  RTS
//   9AA7  TXA              the slot, kept in Y
//   9AA8  TAY
//   9AA9  LDX #$00
//   9AAB  JSR $9AE1        the leader's point
//   9AAE  TYA
//   9AAF  TAX
//   9AB0  LDA $0405        the leader's flags
//   9AB3  STA $0405,X
//   9AB6  AND #$01
//   9AB8  TAY
//   9AB9  LDA $9ADF,Y      column offset by direction
//   9ABC  STA $05          DeltaColumn
//   9ABE  LDA #$F8
//   9AC0  STA $04          DeltaRow: 8 rows up
//   9AC2  JSR $8027        point step
//   9AC5  BCC $9AA6
//   9AC7  LDA #$00
//   9AC9  STA $040F,X
//   9ACC  LDA #$0A
//   9ACE  STA $6B02,X      kind
//   9AD1  LDA #$01
//   9AD3  STA $6AF4,X      status 1
//   9AD6  JSR $9AF1        point store
//   9AD9  JMP $802A        set-up from the kind
void body_9A79(int entry) {
    ldy_zp(CreateCounter);
    if (bne()) goto L_9A7F;
    ldy_imm(0x60);
L_9A7F:
    lda_zp(game::FrameCounter);
    and_imm(0x02);
    if (bne()) goto L_9AA6;
    dey();
    sty_zp(CreateCounter);
    tya();
    and_imm(0x47);
    cmp_imm(0x05);
    if (bne()) goto L_9AA6;
    ldx_imm(0x50);
L_9A91:
    lda_absx(0x6AF4);
    if (beq()) goto L_9AA7;
    lda_absx(0x0405);
    and_imm(0x02);
    if (beq()) goto L_9AA7;
    txa();
    sec();
    sbc_imm(0x10);
    tax();
    if (bne_back()) goto L_9A91;
    inc_zp(CreateCounter);
L_9AA6:
    return rts();
L_9AA7:
    txa();
    tay();
    ldx_imm(0x00);
    if (jsr(0x9AAB, func_9AE1_b5)) return;
    tya();
    tax();
    lda_abs(0x0405);
    sta_absx(0x0405);
    and_imm(0x01);
    tay();
    lda_absy(0x9ADF);
    sta_zp(game::DeltaColumn);
    lda_imm(0xF8);
    sta_zp(game::DeltaRow);
    if (jsr(0x9AC2, func_8027_b5)) return;
    if (bcc_back()) goto L_9AA6;
    lda_imm(0x00);
    sta_absx(0x040F);
    lda_imm(0x0A);
    sta_absx(0x6B02);
    lda_imm(0x01);
    sta_absx(0x6AF4);
    if (jsr(0x9AD6, func_9AF1_b5)) return;
    return jmp_to(func_802A_b5);
}

}  // namespace

void func_9C1D_b1() { ROUTINE_ENTRY(body_9C1D<1>, 0); }
void func_9B2F_b4() { ROUTINE_ENTRY(body_9C1D<4>, 0); }
void func_9C2A_b1() { ROUTINE_ENTRY(body_9C2A<1>, 0); }
void func_9C96_b1() { ROUTINE_ENTRY(body_9C2A<1>, 1); }
void func_9B3C_b4() { ROUTINE_ENTRY(body_9C2A<4>, 0); }
void func_9BAA_b4() { ROUTINE_ENTRY(body_9C2A<4>, 1); }
void func_9CCC_b1() { ROUTINE_ENTRY((body_wake<WakeCounterA, 0x80, 0x05, 0x10, 0x40>), 0); }
void func_9BE0_b4() { ROUTINE_ENTRY((body_wake<WakeCounterA, 0x80, 0x05, 0x10, 0x40>), 0); }
void func_9D05_b1() { ROUTINE_ENTRY((body_wake<WakeCounterB, 0x60, 0x00, 0x40, 0x60>), 0); }
void func_9C19_b4() { ROUTINE_ENTRY((body_wake<WakeCounterB, 0x60, 0x00, 0x40, 0x60>), 0); }
void func_9A79_b5() { ROUTINE_ENTRY(body_9A79, 0); }

namespace {

// A kind of bank 1 moved by the motion driver; once its pattern position
// reaches $11 it counts step_count down from $3A (reloaded at positions $0F
// and $10) and at 0 frees its slot and bursts into the four projectiles.
// Statuses 1 and 3 only animate or end. Entries: 0 $99FA, 1 $9A07 (with A
// as the pattern position).
//
//   99FA  LDA $81          SlotStatusCopy
//   99FC  CMP #$01
//   99FE  BEQ $9A44        animate with delay 8, end
//   9A00  CMP #$03
//   9A02  BEQ $9A49        end
//   9A04  LDA $0406,X      pattern position
//   9A07  CMP #$0F
//   9A09  BCC $9A3F
//   9A0B  CMP #$11
//   9A0D  BCS $9A16
//   9A0F  LDA #$3A
//   9A11  STA $6B01,X      step_count
//   9A14  BNE $9A3F
//   9A16  DEC $6B01,X
//   9A19  BNE $9A3F
//   9A1B  LDA #$00
//   9A1D  STA $6AF4,X      the slot is freed
//   9A20  LDY #$0C
//   9A22  LDA #$0A         projectile state
//   9A24  STA $00A0,Y      ZpProjectileTable
//   9A27  LDA $0400,X
//   9A2A  STA $00A1,Y      row
//   9A2D  LDA $0401,X
//   9A30  STA $00A2,Y      column
//   9A33  LDA $6AFB,X
//   9A36  STA $00A3,Y      name table
//   9A39  DEY
//   9A3A  DEY
//   9A3B  DEY
//   9A3C  DEY
//   9A3D  BPL $9A22
//   9A3F  LDA #$02
//   9A41  JMP $8000        animate, move, end
void body_99FA(int entry) {
    switch (entry) {
        case 1: goto L_9A07;
    }
L_99FA:
    lda_zp(game::SlotStatusCopy);
    cmp_imm(0x01);
    if (beq()) return transfer(func_9A44_b1);
    cmp_imm(0x03);
    if (beq()) return transfer(func_9A49_b1);
    lda_absx(0x0406);
L_9A07:
    cmp_imm(0x0F);
    if (bcc()) goto L_9A3F;
    cmp_imm(0x11);
    if (bcs()) goto L_9A16;
    lda_imm(0x3A);
    sta_absx(0x6B01);
    if (bne()) goto L_9A3F;
L_9A16:
    dec_absx(0x6B01);
    if (bne()) goto L_9A3F;
    lda_imm(0x00);
    sta_absx(0x6AF4);
    ldy_imm(0x0C);
L_9A22:
    lda_imm(0x0A);
    sta_absy(ZpProjectileTable);
    lda_absx(0x0400);
    sta_absy(ZpProjectileTable + 1);
    lda_absx(0x0401);
    sta_absy(ZpProjectileTable + 2);
    lda_absx(0x6AFB);
    sta_absy(ZpProjectileTable + 3);
    dey();
    dey();
    dey();
    dey();
    if (bpl_back()) goto L_9A22;
L_9A3F:
    lda_imm(0x02);
    return jmp_to(func_8000_b1);
}

// A kind of bank 4 that moves by its frame amounts as a velocity through
// the move-by-speed slot; a refused move stops it (status 3), and status 3
// (or an inactive slot) frees it. Animated with delay 1 in every case.
//
//   9AE4  LDA $0405,X      flags
//   9AE7  AND #$02         active?
//   9AE9  BEQ $9AF2
//   9AEB  LDA $6AF4,X      status
//   9AEE  CMP #$03
//   9AF0  BNE $9AF9
//   9AF2  LDA #$00
//   9AF4  STA $6AF4,X      freed
//   9AF7  BEQ $9B25
//   9AF9  LDA $0405,X
//   9AFC  AND #$40         holding still this frame
//   9AFE  BNE $9B25
//   9B00  LDA $6AF4,X
//   9B03  CMP #$02
//   9B05  BNE $9B25
//   9B07  JSR $802D        vertical amount
//   9B0A  LDX $4B          ObjectSlot
//   9B0C  LDA $00
//   9B0E  STA $0402,X      speed_row
//   9B11  JSR $8030        horizontal amount
//   9B14  LDX $4B
//   9B16  LDA $00
//   9B18  STA $0403,X      speed_column
//   9B1B  JSR $8033        move by speed
//   9B1E  BCS $9B25
//   9B20  LDA #$03
//   9B22  STA $6AF4,X      stopped
//   9B25  LDA #$01
//   9B27  JSR $800C        animation step
//   9B2A  JMP $8006        end
void body_9AE4(int entry) {
    lda_absx(0x0405);
    and_imm(0x02);
    if (beq()) goto L_9AF2;
    lda_absx(0x6AF4);
    cmp_imm(0x03);
    if (bne()) goto L_9AF9;
L_9AF2:
    lda_imm(0x00);
    sta_absx(0x6AF4);
    if (beq()) goto L_9B25;
L_9AF9:
    lda_absx(0x0405);
    and_imm(0x40);
    if (bne()) goto L_9B25;
    lda_absx(0x6AF4);
    cmp_imm(0x02);
    if (bne()) goto L_9B25;
    if (jsr(0x9B07, func_802D_b4)) return;
    ldx_zp(game::ObjectSlot);
    lda_zp(0x00);
    sta_absx(0x0402);
    if (jsr(0x9B11, func_8030_b4)) return;
    ldx_zp(game::ObjectSlot);
    lda_zp(0x00);
    sta_absx(0x0403);
    if (jsr(0x9B1B, func_8033_b4)) return;
    if (bcs()) goto L_9B25;
    lda_imm(0x03);
    sta_absx(0x6AF4);
L_9B25:
    lda_imm(0x01);
    if (jsr(0x9B27, func_800C_b4)) return;
    return jmp_to(func_8006_b4);
}

// A kind of bank 5 that rises by its own velocity step until its vertical
// speed is no longer negative, then flies level at the speed of its
// direction; it moves its point itself and is freed when the point leaves
// the play field. Animated with delay 3, never moved by the motion driver.
//
//   988A  LDA $0402,X      speed_row
//   988D  BMI $98A6
//   988F  LDA #$00         level flight
//   9891  STA $0402,X
//   9894  STA $0406,X      frac_row
//   9897  STA $6AFE,X      accel_row
//   989A  LDA $0405,X      flags
//   989D  AND #$01
//   989F  TAY
//   98A0  LDA $98D5,Y      level speeds
//   98A3  STA $0403,X      speed_column
//   98A6  LDA $0405,X
//   98A9  ASL A            bit 6: holding still this frame
//   98AA  BMI $98D0
//   98AC  LDA $6AF4,X      status
//   98AF  CMP #$02
//   98B1  BNE $98D0
//   98B3  JSR $8036        vertical velocity step
//   98B6  PHA
//   98B7  JSR $8039        horizontal velocity step
//   98BA  STA $05          DeltaColumn
//   98BC  PLA
//   98BD  STA $04          DeltaRow
//   98BF  JSR $9AE1        point load
//   98C2  JSR $8027        point step
//   98C5  BCS $98CD
//   98C7  LDA #$00
//   98C9  STA $6AF4,X      left the play field: freed
//   98CC  RTS
//   98CD  JSR $9AF1        point store
//   98D0  LDA #$03
//   98D2  JMP $8003        animate, end
void body_988A(int entry) {
    lda_absx(0x0402);
    if (bmi()) goto L_98A6;
    lda_imm(0x00);
    sta_absx(0x0402);
    sta_absx(0x0406);
    sta_absx(0x6AFE);
    lda_absx(0x0405);
    and_imm(0x01);
    tay();
    lda_absy(0x98D5);
    sta_absx(0x0403);
L_98A6:
    lda_absx(0x0405);
    asl_a();
    if (bmi()) goto L_98D0;
    lda_absx(0x6AF4);
    cmp_imm(0x02);
    if (bne()) goto L_98D0;
    if (jsr(0x98B3, func_8036_b5)) return;
    pha();
    if (jsr(0x98B7, func_8039_b5)) return;
    sta_zp(game::DeltaColumn);
    pla();
    sta_zp(game::DeltaRow);
    if (jsr(0x98BF, func_9AE1_b5)) return;
    if (jsr(0x98C2, func_8027_b5)) return;
    if (bcs()) goto L_98CD;
    lda_imm(0x00);
    sta_absx(0x6AF4);
    return rts();
L_98CD:
    if (jsr(0x98CD, func_9AF1_b5)) return;
L_98D0:
    lda_imm(0x03);
    return jmp_to(func_8003_b5);
}

}  // namespace

void func_99FA_b1() { ROUTINE_ENTRY(body_99FA, 0); }
void func_9A07_b1() { ROUTINE_ENTRY(body_99FA, 1); }
void func_9AE4_b4() { ROUTINE_ENTRY(body_9AE4, 0); }
void func_988A_b5() { ROUTINE_ENTRY(body_988A, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(9C1D, 1), DISPATCH_ROW_BANK(9B2F, 4), DISPATCH_ROW_BANK(9C2A, 1), DISPATCH_ROW_BANK(9C96, 1),
    DISPATCH_ROW_BANK(9B3C, 4), DISPATCH_ROW_BANK(9BAA, 4), DISPATCH_ROW_BANK(9CCC, 1), DISPATCH_ROW_BANK(9BE0, 4),
    DISPATCH_ROW_BANK(9D05, 1), DISPATCH_ROW_BANK(9C19, 4), DISPATCH_ROW_BANK(9A79, 5), DISPATCH_ROW_BANK(99FA, 1),
    DISPATCH_ROW_BANK(9A07, 1), DISPATCH_ROW_BANK(9AE4, 4), DISPATCH_ROW_BANK(988A, 5),
};
}  // namespace

extern const DispatchList game_area_kind_routines_dispatch = {rows, std::size(rows)};
