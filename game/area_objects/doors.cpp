// The doors of ObjectTable slots $80-$B0: the screen-change trigger of a
// door passage, the walk over the four door slots with the status dispatch,
// the status routines (closed, open, entered, passage, exit open) and the
// door's column of blocking tiles in RoomRam. One body per routine serves
// the area banks 1-5; bank 6 holds the trigger, the walk, the dispatch,
// status 1 and the draw, and its other door addresses are not code (calls
// there go through the dispatcher, where they miss and count as returned).
//
// Door fields (X = slot offset): $0300 status, $0305 anim_start, $0306
// anim_index, $0307 variant (the kind, 0-3), $030A contact_bits, $030C
// name_table, $030E column, $030F param. A door's partner is its slot EOR
// $10; bit 4 of the slot offset is its side.
#include <iterator>

#include "game/player/actions.h"
#include "game/area_objects/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "game/animation/routines.h"
#include "game/scroll/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// A door address that bank 6 has no code for: reached through the
// dispatcher, where it misses and counts as a return.
template <uint16_t ADDR>
void not_in_bank_6() {
    transfer_dispatch_or_rts(ADDR);
}

}  // namespace

// func_HHHH_bN of the door routine's bank B (1-6); bank 6's own copy is given.
template <int B>
constexpr RoutineFn door_bank_pick(RoutineFn b1, RoutineFn b2, RoutineFn b3, RoutineFn b4, RoutineFn b5, RoutineFn b6) {
    static_assert(B >= 1 && B <= 6, "door banks are 1-6");
    return B == 1 ? b1 : B == 2 ? b2 : B == 3 ? b3 : B == 4 ? b4 : B == 5 ? b5 : b6;
}
#define DOOR_FN6(HHHH) \
    door_bank_pick<B>(func_##HHHH##_b1, func_##HHHH##_b2, func_##HHHH##_b3, func_##HHHH##_b4, func_##HHHH##_b5, func_##HHHH##_b6)
#define DOOR_FN(HHHH)                                                                                       \
    door_bank_pick<B>(func_##HHHH##_b1, func_##HHHH##_b2, func_##HHHH##_b3, func_##HHHH##_b4, func_##HHHH##_b5, \
                      not_in_bank_6<0x##HHHH>)

#define DOOR_ENTRIES6(HHHH, BODY, INDEX) \
    AREA_ENTRIES(HHHH, BODY, INDEX)      \
    void func_##HHHH##_b6() { ROUTINE_ENTRY(BODY<6>, INDEX); }

namespace {

// Screen-change trigger: with no screen change pending and a passage armed
// (PassageState 1 or 2), chooses the scroll direction into the next screen,
// holds it in ScrollRequest with bit 7, sets the walk-in timer, saves the
// player's status in PassageState and puts the player into status 5; clears
// the DoorBits of the name table not displayed and restarts DropCounters.
// Entries: 0 $8B13, 1 $8B53 (the set-up with X = direction), 2 $8B74
// (ScrollRequest := A | $80).
//
//   8B13  LDA $56          ScrollRequest
//   8B15  BNE $8B6C
//   8B17  LDY $58          PassageState
//   8B19  BEQ $8B6C
//   8B1B  STA $95          DropCounters (A = 0)
//   8B1D  STA $96
//   8B1F  LDA $2E          RandomSeed
//   8B21  AND #$0F
//   8B23  STA $93
//   8B25  ASL A
//   8B26  ORA #$40
//   8B28  STA $94
//   8B2A  LDA $FF          PpuCtrlShadow: the name table not displayed
//   8B2C  EOR #$01
//   8B2E  AND #$01
//   8B30  TAY
//   8B31  LSR A            A = 0
//   8B32  STA $006C,Y      DoorBits
//   8B35  LDA $49          ScrollDirection
//   8B37  AND #$02
//   8B39  BEQ $8B44        vertical
//   8B3B  LDX #$02         left
//   8B3D  LDA $030E        player column
//   8B40  BPL $8B53
//   8B42  BMI $8B52        right: 2 - 1
//   8B44  LDX #$04         up
//   8B46  LDA $FC          ScrollY
//   8B48  BEQ $8B6D        on a screen boundary
//   8B4A  LDA $FF
//   8B4C  EOR $030C        player name table
//   8B4F  LSR A
//   8B50  BCC $8B53
//   8B52  DEX              down (or right)
//   8B53  TXA
//   8B54  STA $57          PassageDirection
//   8B56  JSR $8B74        ScrollRequest := direction | $80
//   8B59  LDA #$12
//   8B5B  STA $59          PassageTimer
//   8B5D  LDA $58
//   8B5F  JSR $C2C5        A << 4
//   8B62  ORA $0300        player status
//   8B65  STA $58
//   8B67  LDA #$05
//   8B69  STA $0300        the player walks through the door
//   8B6C  RTS
//   8B6D  JSR $8B53        vertical on a boundary: up, then
//   8B70  JSR $E21B        turn the scroll horizontal, X = 1 or 2
//   8B73  TXA
//   8B74  ORA #$80
//   8B76  STA $56          ScrollRequest
//   8B78  RTS
template <int B>
void body_8B13(int entry) {
    switch (entry) {
        case 1: goto L_8B53;
        case 2: goto L_8B74;
    }
L_8B13:
    lda_zp(game::ScrollRequest);
    if (bne()) goto L_8B6C;
    ldy_zp(game::PassageState);
    if (beq()) goto L_8B6C;
    sta_zp(game::DropCounters + 2);
    sta_zp(game::DropCounters + 3);
    lda_zp(game::RandomSeed);
    and_imm(0x0F);
    sta_zp(game::DropCounters);
    asl_a();
    ora_imm(0x40);
    sta_zp(game::DropCounters + 1);
    lda_zp(game::PpuCtrlShadow);
    eor_imm(0x01);
    and_imm(0x01);
    tay();
    lsr_a();
    sta_absy(game::DoorBits);
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_8B44;
    ldx_imm(0x02);
    lda_abs(0x030E);
    if (bpl()) goto L_8B53;
    if (bmi()) goto L_8B52;
L_8B44:
    ldx_imm(0x04);
    lda_zp(game::ScrollY);
    if (beq()) goto L_8B6D;
    lda_zp(game::PpuCtrlShadow);
    eor_abs(0x030C);
    lsr_a();
    if (bcc()) goto L_8B53;
L_8B52:
    dex();
L_8B53:
    txa();
    sta_zp(game::PassageDirection);
    if (jsr(0x8B56, DOOR_FN6(8B74))) return;
    lda_imm(0x12);
    sta_zp(game::PassageTimer);
    lda_zp(game::PassageState);
    if (jsr(0x8B5F, func_C2C5)) return;
    ora_abs(0x0300);
    sta_zp(game::PassageState);
    lda_imm(0x05);
    sta_abs(0x0300);
L_8B6C:
    return rts();
L_8B6D:
    if (jsr(0x8B6D, DOOR_FN6(8B53))) return;
    if (jsr(0x8B70, func_E21B)) return;
    txa();
L_8B74:
    ora_imm(0x80);
    sta_zp(game::ScrollRequest);
    return rts();
}

// The walk: each door slot, $B0 down to $80, through the status dispatch.
// The next slot comes from ObjectSlot, so X leaves as $70.
//
//   8B79  LDX #$B0
//   8B7B  JSR $8B87        status dispatch
//   8B7E  LDA $4B          ObjectSlot
//   8B80  SEC
//   8B81  SBC #$10
//   8B83  TAX
//   8B84  BMI $8B7B
//   8B86  RTS
template <int B>
void body_8B79(int entry) {
    ldx_imm(0xB0);
L_8B7B:
    if (jsr(0x8B7B, DOOR_FN6(8B87))) return;
    lda_zp(game::ObjectSlot);
    sec();
    sbc_imm(0x10);
    tax();
    if (bmi_back()) goto L_8B7B;
    return rts();
}

// Status dispatch of the door in slot X, status 1 (a door just placed:
// closed tiles, param from DoorHitCounts) and the draw (SpriteAttributes =
// $A0 | kind (3 -> 1) | $10 on side 0; contact bits cleared; animated and
// drawn with delay 6). Entries: 0 $8B87, 1 $8B9D, 2 $8BB1.
//
//   8B87  STX $4B          ObjectSlot
//   8B89  LDA $0300,X      status
//   8B8C  JSR <jump-table routine>   DoorStatusTable, 7 entries, follows
//   8B9D  INC $0300,X      status 1 -> 2
//   8BA0  LDA #$30         the closed door
//   8BA2  JSR $D2FA        start animation A
//   8BA5  JSR $8CFB        closed tiles; X = ObjectSlot
//   8BA8  LDY $0307,X      variant
//   8BAB  LDA $8BD1,Y      DoorHitCounts
//   8BAE  STA $030F,X      param
//   8BB1  LDA $0307,X      variant
//   8BB4  CMP #$03
//   8BB6  BNE $8BBA
//   8BB8  LDA #$01
//   8BBA  ORA #$A0
//   8BBC  STA $6B          SpriteAttributes
//   8BBE  LDA #$00
//   8BC0  STA $030A,X      contact_bits
//   8BC3  TXA
//   8BC4  AND #$10
//   8BC6  EOR #$10
//   8BC8  ORA $6B
//   8BCA  STA $6B
//   8BCC  LDA #$06         frame delay
//   8BCE  JMP $DE47        animate and draw
template <int B>
void body_8B87(int entry) {
    switch (entry) {
        case 1: goto L_8B9D;
        case 2: goto L_8BB1;
    }
L_8B87:
    stx_zp(game::ObjectSlot);
    lda_absx(0x0300);
    switch (jump_table(0x8B8C)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(DOOR_FN6(8B9D));
        case 2: return transfer(DOOR_FN(8BD5));
        case 3: return transfer(DOOR_FN(8C01));
        case 4: return transfer(DOOR_FN(8C84));
        case 5: return transfer(DOOR_FN(8CC6));
        case 6: return transfer(DOOR_FN(8CF0));
        default: return jump_table_miss(0x8B8C);
    }
L_8B9D:
    inc_absx(0x0300);
    lda_imm(0x30);
    if (jsr(0x8BA2, func_D2FA)) return;
    if (jsr(0x8BA5, DOOR_FN(8CFB))) return;
    ldy_absx(0x0307);
    lda_absy(game::DoorHitCounts);
    sta_absx(0x030F);
L_8BB1:
    lda_absx(0x0307);
    cmp_imm(0x03);
    if (bne()) goto L_8BBA;
    lda_imm(0x01);
L_8BBA:
    ora_imm(0xA0);
    sta_zp(game::SpriteAttributes);
    lda_imm(0x00);
    sta_absx(0x030A);
    txa();
    and_imm(0x10);
    eor_imm(0x10);
    ora_zp(game::SpriteAttributes);
    sta_zp(game::SpriteAttributes);
    lda_imm(0x06);
    return jmp_to(func_DE47);
}

// Status 2, closed: each frame with a shot contact counts param down; at 0
// the door opens (a kind-3 door only while CountdownTimer is not running):
// status 3, param $50, the opening animation and its sound, no draw.
//
//   8BD5  LDA $030A,X      contact_bits
//   8BD8  AND #$04
//   8BDA  BEQ $8BB1        draw
//   8BDC  DEC $030F,X      param
//   8BDF  BNE $8BB1
//   8BE1  LDA #$03
//   8BE3  CMP $0307,X      variant
//   8BE6  BNE $8BEE
//   8BE8  LDY $010B        CountdownTimer high
//   8BEB  INY
//   8BEC  BNE $8BB1        running: stays closed
//   8BEE  STA $0300,X      status 3
//   8BF1  LDA #$50
//   8BF3  STA $030F,X      open time
//   8BF6  LDA #$2C
//   8BF8  STA $0305,X      anim_start: open
//   8BFB  SEC
//   8BFC  SBC #$03
//   8BFE  JMP $8C7E        anim_index $29, sound
template <int B>
void body_8BD5(int entry) {
    lda_absx(0x030A);
    and_imm(0x04);
    if (beq()) return transfer(DOOR_FN6(8BB1));
    dec_absx(0x030F);
    if (bne()) return transfer(DOOR_FN6(8BB1));
    lda_imm(0x03);
    cmp_absx(0x0307);
    if (bne()) goto L_8BEE;
    ldy_abs(game::CountdownTimer + 1);
    iny();
    if (bne()) return transfer(DOOR_FN6(8BB1));
L_8BEE:
    sta_absx(0x0300);
    lda_imm(0x50);
    sta_absx(0x030F);
    lda_imm(0x2C);
    sta_absx(0x0305);
    sec();
    sbc_imm(0x03);
    return jmp_to(DOOR_FN(8C7E));
}

// Status 3, open: a pending screen change with the player on the door's name
// table and half makes it the entered door (status 4); once the opening
// animation is over, the first open frame frees the tiles; a kind 0 or 2
// door is then recorded in CollectedList and freed; kinds 1 and 3 count the
// open time on even frames and then run the close sequence (param 1, closed
// tiles, status 2, closing animation and sound). Entries: 0 $8C01, 1 $8C71
// (reload X and draw), 2 $8C61 (close sequence).
//
//   8C01  LDA $56          ScrollRequest
//   8C03  BEQ $8C1D
//   8C05  LDA $030C        player name table
//   8C08  EOR $030C,X
//   8C0B  LSR A
//   8C0C  BCS $8C1D
//   8C0E  LDA $030E        player column
//   8C11  EOR $030E,X
//   8C14  BMI $8C1D        other half
//   8C16  LDA #$04
//   8C18  STA $0300,X      status 4: entered
//   8C1B  BNE $8C71
//   8C1D  LDA $0306,X      anim_index
//   8C20  CMP $0305,X      anim_start
//   8C23  BCC $8C71        still opening
//   8C25  LDA $030F,X      param
//   8C28  CMP #$50
//   8C2A  BNE $8C57
//   8C2C  JSR $8CF7        first open frame: open tiles
//   8C2F  LDA $0307,X      variant
//   8C32  CMP #$01
//   8C34  BEQ $8C57
//   8C36  CMP #$03
//   8C38  BEQ $8C57
//   8C3A  LDA #$0A         kinds 0 and 2: key kind
//   8C3C  STA $09
//   8C3E  LDA $030C,X
//   8C41  STA $08          name table
//   8C43  LDY $50          MapColumn
//   8C45  TXA
//   8C46  JSR $C2C5        carry = the side
//   8C49  BCC $8C4C
//   8C4B  DEY
//   8C4C  TYA
//   8C4D  JSR $DC1E        key into CollectedList
//   8C50  LDA #$00
//   8C52  STA $0300,X      slot freed
//   8C55  BEQ $8C71
//   8C57  LDA $2D          FrameCounter
//   8C59  LSR A
//   8C5A  BCS $8C71        odd frame
//   8C5C  DEC $030F,X      open time
//   8C5F  BNE $8C71
//   8C61  LDA #$01         close sequence
//   8C63  STA $030F,X      param 1
//   8C66  JSR $8CFB        closed tiles
//   8C69  LDA #$02
//   8C6B  STA $0300,X      status 2
//   8C6E  JSR $8C76        closing animation and sound
//   8C71  LDX $4B          ObjectSlot
//   8C73  JMP $8BB1        draw
template <int B>
void body_8C01(int entry) {
    switch (entry) {
        case 1: goto L_8C71;
        case 2: goto L_8C61;
    }
L_8C01:
    lda_zp(game::ScrollRequest);
    if (beq()) goto L_8C1D;
    lda_abs(0x030C);
    eor_absx(0x030C);
    lsr_a();
    if (bcs()) goto L_8C1D;
    lda_abs(0x030E);
    eor_absx(0x030E);
    if (bmi()) goto L_8C1D;
    lda_imm(0x04);
    sta_absx(0x0300);
    if (bne()) goto L_8C71;
L_8C1D:
    lda_absx(0x0306);
    cmp_absx(0x0305);
    if (bcc()) goto L_8C71;
    lda_absx(0x030F);
    cmp_imm(0x50);
    if (bne()) goto L_8C57;
    if (jsr(0x8C2C, DOOR_FN(8CF7))) return;
    lda_absx(0x0307);
    cmp_imm(0x01);
    if (beq()) goto L_8C57;
    cmp_imm(0x03);
    if (beq()) goto L_8C57;
    lda_imm(0x0A);
    sta_zp(0x09);
    lda_absx(0x030C);
    sta_zp(0x08);
    ldy_zp(game::MapColumn);
    txa();
    if (jsr(0x8C46, func_C2C5)) return;
    if (bcc()) goto L_8C4C;
    dey();
L_8C4C:
    tya();
    if (jsr(0x8C4D, func_DC1E)) return;
    lda_imm(0x00);
    sta_absx(0x0300);
    if (beq()) goto L_8C71;
L_8C57:
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcs()) goto L_8C71;
    dec_absx(0x030F);
    if (bne()) goto L_8C71;
L_8C61:
    lda_imm(0x01);
    sta_absx(0x030F);
    if (jsr(0x8C66, DOOR_FN(8CFB))) return;
    lda_imm(0x02);
    sta_absx(0x0300);
    if (jsr(0x8C6E, DOOR_FN(8C76))) return;
L_8C71:
    ldx_zp(game::ObjectSlot);
    return jmp_to(DOOR_FN6(8BB1));
}

// Closing animation: anim_start $30, anim_index $2E, and the door sound;
// entry 1 ($8C7E) starts anim_index A with the sound. Returns X = 3.
//
//   8C76  LDA #$30         anim_start: closed
//   8C78  STA $0305,X
//   8C7B  SEC
//   8C7C  SBC #$02
//   8C7E  JSR $D2FD        anim_index := A, frame_delay := 0
//   8C81  JMP $CBDA        door sound
template <int B>
void body_8C76(int entry) {
    switch (entry) {
        case 1: goto L_8C7E;
    }
L_8C76:
    lda_imm(0x30);
    sta_absx(0x0305);
    sec();
    sbc_imm(0x02);
L_8C7E:
    if (jsr(0x8C7E, func_D2FD)) return;
    return jmp_to(func_CBDA);
}

// Status 4, entered: once the scroll of the screen change runs
// (ScrollRequest below 5) the door shuts behind the player: closed tiles,
// closing animation, the area string toggled when StringSwitchMark asks for
// it, status 5; a kind-3 door requests its side's music.
//
//   8C84  LDA $56          ScrollRequest
//   8C86  CMP #$05
//   8C88  BCS $8CC3        the player still walks in
//   8C8A  JSR $8CFB        closed tiles
//   8C8D  JSR $8C76        closing animation and sound
//   8C90  LDX $4B          ObjectSlot
//   8C92  LDA $91          StringSwitchMark
//   8C94  BEQ $8CA7
//   8C96  TXA
//   8C97  JSR $C2BF        slot number
//   8C9A  EOR $91
//   8C9C  LSR A
//   8C9D  BCC $8CA7
//   8C9F  LDA $76          AreaStringNumber
//   8CA1  EOR #$07
//   8CA3  STA $76
//   8CA5  STA $1C          PpuStringRequest
//   8CA7  INC $0300,X      status 5
//   8CAA  LDA #$00
//   8CAC  STA $91
//   8CAE  LDA $0307,X      variant
//   8CB1  CMP #$03
//   8CB3  BNE $8CC3
//   8CB5  TXA
//   8CB6  JSR $C2C5        carry = the side
//   8CB9  BCS $8CC0
//   8CBB  JSR $CC07        side 0: SoundRequests $0685 bit 6
//   8CBE  BNE $8CC3
//   8CC0  JSR $CC03        side 1: SoundRequests $0685 bit 1
//   8CC3  JMP $8C71        draw
template <int B>
void body_8C84(int entry) {
    lda_zp(game::ScrollRequest);
    cmp_imm(0x05);
    if (bcs()) goto L_8CC3;
    if (jsr(0x8C8A, DOOR_FN(8CFB))) return;
    if (jsr(0x8C8D, DOOR_FN(8C76))) return;
    ldx_zp(game::ObjectSlot);
    lda_zp(game::StringSwitchMark);
    if (beq()) goto L_8CA7;
    txa();
    if (jsr(0x8C97, func_C2BF)) return;
    eor_zp(game::StringSwitchMark);
    lsr_a();
    if (bcc()) goto L_8CA7;
    lda_zp(game::AreaStringNumber);
    eor_imm(0x07);
    sta_zp(game::AreaStringNumber);
    sta_zp(game::PpuStringRequest);
L_8CA7:
    inc_absx(0x0300);
    lda_imm(0x00);
    sta_zp(game::StringSwitchMark);
    lda_absx(0x0307);
    cmp_imm(0x03);
    if (bne()) goto L_8CC3;
    txa();
    if (jsr(0x8CB6, func_C2C5)) return;
    if (bcs()) goto L_8CC0;
    if (jsr(0x8CBB, func_CC07)) return;
    if (bne()) goto L_8CC3;
L_8CC0:
    if (jsr(0x8CC0, func_CC03)) return;
L_8CC3:
    return jmp_to(DOOR_FN(8C71));
}

// Status 5, passage: when the scroll is over (ScrollRequest 5) the partner
// door opens on the far side (status 6, opening animation), the door sound
// and the player's string are requested, and this door is closed again.
// Entries: 0 $8CC6, 1 $8CED (draw), 2 $8CCF (start slot A in status 6).
//
//   8CC6  LDA $56          ScrollRequest
//   8CC8  CMP #$05
//   8CCA  BNE $8CED
//   8CCC  TXA
//   8CCD  EOR #$10         the partner
//   8CCF  TAX
//   8CD0  LDA #$06
//   8CD2  STA $0300,X      status 6: exit open
//   8CD5  LDA #$2C
//   8CD7  STA $0305,X      anim_start: open
//   8CDA  SEC
//   8CDB  SBC #$03
//   8CDD  JSR $D2FD        anim_index $29
//   8CE0  JSR $CBDA        door sound
//   8CE3  JSR $CB73        the player's string
//   8CE6  LDX $4B          ObjectSlot
//   8CE8  LDA #$02
//   8CEA  STA $0300,X      status 2
//   8CED  JMP $8BB1        draw
template <int B>
void body_8CC6(int entry) {
    switch (entry) {
        case 1: goto L_8CED;
        case 2: goto L_8CCF;
    }
L_8CC6:
    lda_zp(game::ScrollRequest);
    cmp_imm(0x05);
    if (bne()) goto L_8CED;
    txa();
    eor_imm(0x10);
L_8CCF:
    tax();
    lda_imm(0x06);
    sta_absx(0x0300);
    lda_imm(0x2C);
    sta_absx(0x0305);
    sec();
    sbc_imm(0x03);
    if (jsr(0x8CDD, func_D2FD)) return;
    if (jsr(0x8CE0, func_CBDA)) return;
    if (jsr(0x8CE3, func_CB73)) return;
    ldx_zp(game::ObjectSlot);
    lda_imm(0x02);
    sta_absx(0x0300);
L_8CED:
    return jmp_to(DOOR_FN6(8BB1));
}

// Status 6, exit open: when the screen change is over, the close sequence.
//
//   8CF0  LDA $56          ScrollRequest
//   8CF2  BNE $8CED        draw
//   8CF4  JMP $8C61        close sequence
template <int B>
void body_8CF0(int entry) {
    lda_zp(game::ScrollRequest);
    if (bne()) return transfer(DOOR_FN(8CED));
    return jmp_to(DOOR_FN(8C61));
}

// The door's column of six tiles in RoomRam (tile rows 10-15 at the
// DoorColumnTable column of its side, on its name table's image): $FF open
// ($8CF7) or $4E closed ($8CFB); the top tile's address goes into the
// slot's DoorColumnAddresses entry. Leaves X = ObjectSlot.
// Entries: 0 $8CF7, 1 $8CFB.
//
//   8CF7  LDA #$FF         open
//   8CF9  BNE $8CFD
//   8CFB  LDA #$4E         closed
//   8CFD  PHA
//   8CFE  LDA #$50         pixel row
//   8D00  STA $02
//   8D02  TXA
//   8D03  JSR $C2BF        slot number
//   8D06  AND #$01         the side
//   8D08  TAY
//   8D09  LDA $8D3A,Y      DoorColumnTable
//   8D0C  STA $03
//   8D0E  LDA $030C,X      name table
//   8D11  STA $0B
//   8D13  JSR $E96A        $04/$05 = RoomRam address
//   8D16  LDY #$00
//   8D18  PLA
//   8D19  STA ($04),Y
//   8D1B  TAX
//   8D1C  TYA
//   8D1D  CLC
//   8D1E  ADC #$20         next tile row
//   8D20  TAY
//   8D21  TXA
//   8D22  CPY #$C0
//   8D24  BNE $8D19
//   8D26  LDX $4B          ObjectSlot
//   8D28  TXA
//   8D29  JSR $C2C0        A >> 3
//   8D2C  AND #$06
//   8D2E  TAY
//   8D2F  LDA $04
//   8D31  STA $005C,Y      DoorColumnAddresses
//   8D34  LDA $05
//   8D36  STA $005D,Y
//   8D39  RTS
template <int B>
void body_8CF7(int entry) {
    switch (entry) {
        case 1: goto L_8CFB;
    }
L_8CF7:
    lda_imm(0xFF);
    if (bne()) goto L_8CFD;
L_8CFB:
    lda_imm(0x4E);
L_8CFD:
    pha();
    lda_imm(0x50);
    sta_zp(0x02);
    txa();
    if (jsr(0x8D03, func_C2BF)) return;
    and_imm(0x01);
    tay();
    lda_absy(game::DoorColumnTable);
    sta_zp(0x03);
    lda_absx(0x030C);
    sta_zp(game::PointNameTable);
    if (jsr(0x8D13, func_E96A)) return;
    ldy_imm(0x00);
    pla();
L_8D19:
    sta_indy(0x04);
    tax();
    tya();
    clc();
    adc_imm(0x20);
    tay();
    txa();
    cpy_imm(0xC0);
    if (bne_back()) goto L_8D19;
    ldx_zp(game::ObjectSlot);
    txa();
    if (jsr(0x8D29, func_C2C0)) return;
    and_imm(0x06);
    tay();
    lda_zp(0x04);
    sta_absy(game::DoorColumnAddresses);
    lda_zp(0x05);
    sta_absy(game::DoorColumnAddresses + 1);
    return rts();
}

}  // namespace

DOOR_ENTRIES6(8B13, body_8B13, 0)
DOOR_ENTRIES6(8B53, body_8B13, 1)
DOOR_ENTRIES6(8B74, body_8B13, 2)
DOOR_ENTRIES6(8B79, body_8B79, 0)
DOOR_ENTRIES6(8B87, body_8B87, 0)
DOOR_ENTRIES6(8B9D, body_8B87, 1)
DOOR_ENTRIES6(8BB1, body_8B87, 2)
AREA_ENTRIES(8BD5, body_8BD5, 0)
AREA_ENTRIES(8C01, body_8C01, 0)
AREA_ENTRIES(8C71, body_8C01, 1)
AREA_ENTRIES(8C61, body_8C01, 2)
AREA_ENTRIES(8C76, body_8C76, 0)
AREA_ENTRIES(8C7E, body_8C76, 1)
AREA_ENTRIES(8C84, body_8C84, 0)
AREA_ENTRIES(8CC6, body_8CC6, 0)
AREA_ENTRIES(8CED, body_8CC6, 1)
AREA_ENTRIES(8CCF, body_8CC6, 2)
AREA_ENTRIES(8CF0, body_8CF0, 0)
AREA_ENTRIES(8CF7, body_8CF7, 0)
AREA_ENTRIES(8CFB, body_8CF7, 1)

#define DOOR_ROWS6(HHHH) AREA_ROWS(HHHH), DISPATCH_ROW_BANK(HHHH, 6)

namespace {
const DispatchEntry rows[] = {
    DOOR_ROWS6(8B13), DOOR_ROWS6(8B53), DOOR_ROWS6(8B74), DOOR_ROWS6(8B79), DOOR_ROWS6(8B87),
    DOOR_ROWS6(8B9D), DOOR_ROWS6(8BB1), AREA_ROWS(8BD5),  AREA_ROWS(8C01),  AREA_ROWS(8C71),
    AREA_ROWS(8C61),  AREA_ROWS(8C76),  AREA_ROWS(8C7E),  AREA_ROWS(8C84),  AREA_ROWS(8CC6),
    AREA_ROWS(8CED),  AREA_ROWS(8CCF),  AREA_ROWS(8CF0),  AREA_ROWS(8CF7),  AREA_ROWS(8CFB),
};
}  // namespace

extern const DispatchList game_area_doors_dispatch = {rows, std::size(rows)};
