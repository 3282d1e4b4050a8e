// Moving one enemy slot by its speed: the background byte under its current
// position stops it (below $A0 is solid), the coordinate step moves it and
// a refused screen crossing releases it; freeing a slot; turning a hit into
// the destroyed status.
#include "game/collision/routines.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t Column = game::EnemyTable + 0x01;
constexpr uint16_t SpeedRow = game::EnemyTable + 0x02;
constexpr uint16_t SpeedColumn = game::EnemyTable + 0x03;
constexpr uint16_t HitBits = game::EnemyTable + 0x04;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint8_t NoTestArea = 0x11;   // even statuses skip the background test here
constexpr uint8_t FirstPassable = 0xA0;
constexpr uint8_t Destroyed = 0x05;
constexpr uint8_t TileRow = 0x02;      // the point handed to the room-RAM address
constexpr uint8_t TileColumn = 0x03;
constexpr uint8_t TileAddress = 0x04;  // $04/$05: the room-RAM address found
}  // namespace

// status = 0 (the slot is free); A = 0, Z set, carry kept.
//
//   FA18  LDA #$00
//   FA1A  STA $6AF4,X      status
//   FA1D  RTS
void func_FA18() {
    ROUTINE();
    lda_imm(0x00);
    sta_absx(Status);
    return rts();
}

// Moves slot X by speed_row/speed_column. Carry set: moved and stored; carry
// clear with the status kept: stopped by a solid byte at the current
// position; carry clear and status 0: released at the play field's edge.
// The store of the point (entry $FA49) follows the step: the point into slot
// X, row, column and bit 0 of the screen byte, carry kept.
// Entries: 0 $FA1E, 1 $FA20 (A = the area number), 2 $FA2D (the background
// read, $04/$05 set), 3 $FA41 (the step from $04/$05), 4 $FA49. The
// solid-byte return branches to the RTS of the routine before it ($FA1D, no
// entry of its own), run here.
//
//   FA1E  LDA $74          AreaNumber
//   FA20  CMP #$11
//   FA22  BNE $FA2A
//   FA24  LDA $6AF4,X      status
//   FA27  LSR A
//   FA28  BCC $FA35        even: no background test
//   FA2A  JSR $FA7D        $04/$05 = the room-RAM address of the position
//   FA2D  LDY #$00
//   FA2F  LDA ($04),Y
//   FA31  CMP #$A0
//   FA33  BCC $FA1D        solid: stopped, carry clear
//   FA35  LDX $4B          ObjectSlot
//   FA37  LDA $0403,X      speed_column
//   FA3A  STA $05
//   FA3C  LDA $0402,X      speed_row
//   FA3F  STA $04
//   FA41  JSR $E792        the point from the slot
//   FA44  JSR $FD8F        the coordinate step
//   FA47  BCC $FA18        refused: released, carry clear
//   FA49  LDA $08          PointRow
//   FA4B  STA $0400,X
//   FA4E  LDA $09          PointColumn
//   FA50  STA $0401,X
//   FA53  LDA $0B          PointNameTable
//   FA55  AND #$01
//   FA57  STA $6AFB,X      name_table
//   FA5A  RTS
//   FA1D  RTS
void func_FA1E(int entry) {
    switch (entry) {
        case 1: goto L_FA20;
        case 2: goto L_FA2D;
        case 3: goto L_FA41;
        case 4: goto L_FA49;
    }
L_FA1E:
    lda_zp(game::AreaNumber);
L_FA20:
    cmp_imm(NoTestArea);
    if (bne()) goto L_FA2A;
    lda_absx(Status);
    lsr_a();
    if (bcc()) goto L_FA35;
L_FA2A:
    if (jsr(0xFA2A, func_FA7D)) return;
L_FA2D:
    ldy_imm(0x00);
    lda_indy(TileAddress);
    cmp_imm(FirstPassable);
    if (bcc_back()) goto L_FA1D;
L_FA35:
    ldx_zp(game::ObjectSlot);
    lda_absx(SpeedColumn);
    sta_zp(game::DeltaColumn);
    lda_absx(SpeedRow);
    sta_zp(game::DeltaRow);
L_FA41:
    if (jsr(0xFA41, func_E792)) return;
    if (jsr(0xFA44, func_FD8F)) return;
    if (bcc()) return transfer(func_FA18);
L_FA49:
    lda_zp(game::PointRow);
    sta_absx(Row);
    lda_zp(game::PointColumn);
    sta_absx(Column);
    lda_zp(game::PointNameTable);
    and_imm(0x01);
    sta_absx(NameTable);
    return rts();
L_FA1D:
    return rts();
}

void func_FA1E() { ROUTINE_ENTRY(func_FA1E, 0); }
void func_FA20() { ROUTINE_ENTRY(func_FA1E, 1); }
void func_FA2D() { ROUTINE_ENTRY(func_FA1E, 2); }
void func_FA41() { ROUTINE_ENTRY(func_FA1E, 3); }
void func_FA49() { ROUTINE_ENTRY(func_FA1E, 4); }

// A hit this frame (hit_bits not 0): hit_bits = 0, status = 5 (destroyed).
// Entries: 0 $FA5B, 1 $FA60 (without the test). The no-hit return branches
// to the RTS of the routine before it ($FA5A, no entry of its own), run here.
//
//   FA5B  LDA $0404,X      hit_bits
//   FA5E  BEQ $FA5A
//   FA60  LDA #$00
//   FA62  STA $0404,X
//   FA65  LDA #$05
//   FA67  STA $6AF4,X      status: destroyed
//   FA6A  RTS
//   FA5A  RTS
void func_FA5B(int entry) {
    switch (entry) {
        case 1: goto L_FA60;
    }
L_FA5B:
    lda_absx(HitBits);
    if (beq_back()) goto L_FA5A;
L_FA60:
    lda_imm(0x00);
    sta_absx(HitBits);
    lda_imm(Destroyed);
    sta_absx(Status);
    return rts();
L_FA5A:
    return rts();
}

void func_FA5B() { ROUTINE_ENTRY(func_FA5B, 0); }
void func_FA60() { ROUTINE_ENTRY(func_FA5B, 1); }

// X = ObjectSlot; the slot's position into $02/$03/$0B and its room-RAM
// address into $04/$05. Entries: 0 $FA7D, 1 $FA84 (X and $02 set).
//
//   FA7D  LDX $4B          ObjectSlot
//   FA7F  LDA $0400,X      row
//   FA82  STA $02
//   FA84  LDA $0401,X      column
//   FA87  STA $03
//   FA89  LDA $6AFB,X      name_table
//   FA8C  STA $0B
//   FA8E  JMP $E96A        the room-RAM address
void func_FA7D(int entry) {
    switch (entry) {
        case 1: goto L_FA84;
    }
L_FA7D:
    ldx_zp(game::ObjectSlot);
    lda_absx(Row);
    sta_zp(TileRow);
L_FA84:
    lda_absx(Column);
    sta_zp(TileColumn);
    lda_absx(NameTable);
    sta_zp(game::PointNameTable);
    return jmp_to(func_E96A);
}

void func_FA7D() { ROUTINE_ENTRY(func_FA7D, 0); }
void func_FA84() { ROUTINE_ENTRY(func_FA7D, 1); }
