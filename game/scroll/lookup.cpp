// World-map lookup: the room of the cell (MapRow, MapColumn) becomes
// RoomNumber, with the special-room state; a horizontal move is refused when
// the door bits close that side.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/scroll/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Carry clear when a room was taken. On the horizontal axis the side mask
// (ScrollDirection - 1: 1 left, 2 right) against DoorBits of the hidden name
// table refuses first. The cell $7000 + (MapRow AND 31) x 32 + MapColumn goes
// into Pointer0; $FF refuses; else RoomNumber = the cell, and
// SpecialRoomState = 1 for a room of the area's special list, $80 for
// another room after a non-zero state. Entries: 1 ($E729) pulls the side
// mask its caller pushed, 2 ($E730) and 3 ($E731) branch on the caller's Z,
// 4 ($E74C) stores A as the cell address's high byte.
//
//   E720  LDX $49            ScrollDirection
//   E722  TXA
//   E723  LSR A
//   E724  BEQ $E733          vertical: no door test
//   E726  DEX
//   E727  TXA
//   E728  PHA                side mask
//   E729  JSR $EC93          hidden name table
//   E72C  PLA
//   E72D  AND $006C,Y        DoorBits
//   E730  SEC
//   E731  BNE $E76B          door closed
//   E733  LDA #$1C
//   E735  STA $01
//   E737  LDA $4F            MapRow
//   E739  JSR $C2C5          carry = bit 4
//   E73C  ROL $01
//   E73E  ASL A              carry = bit 3
//   E73F  ROL $01            $70 + (MapRow >> 3) AND 3
//   E741  CLC
//   E742  ADC $50            MapColumn
//   E744  STA $00
//   E746  LDA $01
//   E748  ADC #$00
//   E74A  LDY #$00
//   E74C  STA $01
//   E74E  LDA ($00),Y        the cell
//   E750  CMP #$FF
//   E752  BEQ $E76B          no room
//   E754  STA $5A            RoomNumber
//   E756  LDY #$00
//   E758  CMP $95D0,Y        SpecialRoomList
//   E75B  BEQ $E76C
//   E75D  INY
//   E75E  CPY #$07
//   E760  BNE $E758
//   E762  LDA $79            SpecialRoomState
//   E764  BEQ $E768
//   E766  LDA #$80
//   E768  STA $79
//   E76A  CLC
//   E76B  RTS
//   E76C  LDA #$01
//   E76E  BNE $E768
void func_E720(int entry) {
    switch (entry) {
        case 1: goto L_E729;
        case 2: goto L_E730;
        case 3: goto L_E731;
        case 4: goto L_E74C;
    }
L_E720:
    ldx_zp(game::ScrollDirection);
    txa();
    lsr_a();
    if (beq()) goto L_E733;
    dex();
    txa();
    pha();
L_E729:
    if (jsr(0xE729, func_EC93)) return;
    pla();
    and_absy(game::DoorBits);
L_E730:
    sec();
L_E731:
    if (bne()) goto L_E76B;
L_E733:
    lda_imm(0x1C);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::MapRow);
    if (jsr(0xE739, func_C2C5)) return;
    rol_zp(game::Pointer0 + 1);
    asl_a();
    rol_zp(game::Pointer0 + 1);
    clc();
    adc_zp(game::MapColumn);
    sta_zp(game::Pointer0);
    lda_zp(game::Pointer0 + 1);
    adc_imm(0x00);
    ldy_imm(0x00);
L_E74C:
    sta_zp(game::Pointer0 + 1);
    lda_indy(game::Pointer0);
    cmp_imm(0xFF);
    if (beq()) goto L_E76B;
    sta_zp(game::RoomNumber);
    ldy_imm(0x00);
L_E758:
    cmp_absy(0x95D0);
    if (beq()) goto L_E76C;
    iny();
    cpy_imm(0x07);
    if (bne_back()) goto L_E758;
    lda_zp(game::SpecialRoomState);
    if (beq()) goto L_E768;
    lda_imm(0x80);
L_E768:
    sta_zp(game::SpecialRoomState);
    clc();
L_E76B:
    return rts();
L_E76C:
    lda_imm(0x01);
    if (bne_back()) goto L_E768;
}

void func_E720() { ROUTINE_ENTRY(func_E720, 0); }
void func_E729() { ROUTINE_ENTRY(func_E720, 1); }
void func_E730() { ROUTINE_ENTRY(func_E720, 2); }
void func_E731() { ROUTINE_ENTRY(func_E720, 3); }
void func_E74C() { ROUTINE_ENTRY(func_E720, 4); }

