// The shot update: the three shot slots each frame, the straight shot and
// missile, the special beam on its motion sequence, the hit and the
// removals; the shot motion with its tile classes, the store of a moved
// point and the room-RAM address of the object in hand.
#include <cstdio>

#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/player/actions.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t MotionSequencePointers = 0xD58B;  // words by direction AND $FE
// Entry advances of one beam update before its sequence counts as broken.
constexpr int BeamAdvanceLimit = 128;
}  // namespace

// The update of the shot slots $D0, $E0 and $F0: each becomes the object in
// hand and runs the handler of its status.
// Entries: 0 $D4BF, 1 $D4D0, 2 $D4CB.
//
//   D4BF  LDX #$D0
//   D4C1  JSR $D4CB
//   D4C4  LDX #$E0
//   D4C6  JSR $D4CB
//   D4C9  LDX #$F0
//   D4CB  STX $4B          ObjectSlot
//   D4CD  LDA $0300,X      status
//   D4D0  JSR <jump-table routine>
//   D4D3  .word $C45C, $D4EB, $D52C, $D5C1, $D5C8, $D65E, $D670, $D691, $D65E, $D670, $D691, $D4EB
void func_D4BF(int entry) {
    switch (entry) {
        case 1: goto L_D4D0;
        case 2: goto L_D4CB;
    }
    ldx_imm(0xD0);
    if (jsr(0xD4C1, func_D4CB)) return;
    ldx_imm(0xE0);
    if (jsr(0xD4C6, func_D4CB)) return;
    ldx_imm(0xF0);
L_D4CB:
    stx_zp(game::ObjectSlot);
    lda_absx(0x0300);
L_D4D0:
    switch (jump_table(0xD4D0)) {
        case 0: return transfer(func_C45C);
        case 1: case 11: return transfer(func_D4EB);
        case 2: return transfer(func_D52C);
        case 3: return transfer(func_D5C1);
        case 4: return transfer(func_D5C8);
        case 5: case 8: return transfer(func_D65E);
        case 6: case 9: return transfer(func_D670);
        case 7: case 10: return transfer(func_D691);
        default: return jump_table_miss(0xD4D0);
    }
}

void func_D4BF() { ROUTINE_ENTRY(func_D4BF, 0); }
void func_D4D0() { ROUTINE_ENTRY(func_D4BF, 1); }
void func_D4CB() { ROUTINE_ENTRY(func_D4BF, 2); }

// Straight shot and missile: removed off screen, a hit on contact, moved;
// a moved shot loses range unless ItemBits bit 2 is set, a blocked one
// hits the background; drawn unless removed while blocked.
// Entries: 0 $D4EB, 1 $D4F8, 2 $D517. The addresses from $D508 to $D512
// are nominal.
//
//   D4EB  LDA #$01
//   D4ED  STA $71          ShotUpdateFlag
//   D4EF  JSR $D5FC        off screen: removed
//   D4F2  JSR $D5DA        contact: a hit
//   D4F5  JSR $D609        motion and tile test
//   D4F8  LDX $4B
//   D4FA  BCC $D50D
//   D4FC  LDA $6878        ItemBits
//   D4FF  AND #$04
//   D501  BNE $D517        range kept
//   D503  DEC $030F,X      range
//   D506  BNE $D517
//   D508  STA $0300,X      out of range: removed
//   D50B  BEQ $D517
//   D50D  LDA $0300,X
//   D510  BEQ $D51C        removed: not drawn
//   D512  JSR $D5E4        stopped: a hit
//   D517  LDA #$01
//   D519  JSR $DE47        animation and drawing
//   D51C  DEC $71
//   D51E  RTS
void func_D4EB(int entry) {
    switch (entry) {
        case 1: goto L_D4F8;
        case 2: goto L_D517;
    }
    lda_imm(0x01);
    sta_zp(game::ShotUpdateFlag);
    if (jsr(0xD4EF, func_D5FC)) return;
    if (jsr(0xD4F2, func_D5DA)) return;
    if (jsr(0xD4F5, func_D609)) return;
L_D4F8:
    ldx_zp(game::ObjectSlot);
    if (bcc()) goto L_D50D;
    lda_abs(game::ItemBits);
    and_imm(0x04);
    if (bne()) goto L_D517;
    dec_absx(0x030F);
    if (bne()) goto L_D517;
    sta_absx(0x0300);
    if (beq()) goto L_D517;
L_D50D:
    lda_absx(0x0300);
    if (beq()) goto L_D51C;
    if (jsr(0xD512, func_D5E4)) return;
L_D517:
    lda_imm(0x01);
    if (jsr(0xD519, func_DE47)) return;
L_D51C:
    dec_zp(game::ShotUpdateFlag);
    return rts();
}

void func_D4EB() { ROUTINE_ENTRY(func_D4EB, 0); }
void func_D4F8() { ROUTINE_ENTRY(func_D4EB, 1); }
void func_D517() { ROUTINE_ENTRY(func_D4EB, 2); }

// Special beam: each frame the speeds come from the current entry of its
// motion sequence (count, packed speeds; $FF restarts the list), the column
// speed mirrored for facing 1; the beam moves through anything the tile
// test stops. A sequence without a usable entry ends after
// BeamAdvanceLimit advances: the beam then moves with both speeds 0.
// Entries: 0 $D52C, 1 $D51F, 2 $D522 (the sequence steps before it).
//
//   D52C  LDA #$01
//   D52E  STA $71          ShotUpdateFlag
//   D530  JSR $D5FC
//   D533  JSR $D5DA
//   D536  LDA $0502,X      direction
//   D539  AND #$FE
//   D53B  TAY
//   D53C  LDA $D58B,Y      MotionSequencePointers
//   D53F  STA $0A
//   D541  LDA $D58C,Y
//   D544  STA $0B
//   D546  LDY $0500,X      entry offset
//   D549  LDA ($0A),Y      count
//   D54B  CMP #$FF
//   D54D  BNE $D555
//   D54F  STA $0500,X      restart: offset $FF, then 0
//   D552  JMP $D522
//   D555  CMP $0501,X      frames spent
//   D558  BEQ $D51F        used up: the next entry
//   D55A  INC $0501,X
//   D55D  INY
//   D55E  LDA ($0A),Y      packed speeds
//   D560  JSR $8296        row speed
//   D563  LDX $4B
//   D565  STA $0308,X
//   D568  LDA ($0A),Y
//   D56A  JSR $832F        column speed
//   D56D  LDX $4B
//   D56F  STA $0309,X
//   D572  TAY
//   D573  LDA $0502,X
//   D576  LSR A            facing left?
//   D577  BCC $D580
//   D579  TYA
//   D57A  JSR $C3D4        negate
//   D57D  STA $0309,X
//   D580  JSR $D609        motion and tile test
//   D583  BCS $D588
//   D585  JSR $D624        stopped: the move step alone
//   D588  JMP $D4F8
//   D51F  INC $0500,X
//   D522  INC $0500,X
//   D525  LDA #$00
//   D527  STA $0501,X
//   D52A  BEQ $D546
void func_D52C(int entry) {
    int advances = 0;
    switch (entry) {
        case 1: goto L_D51F;
        case 2: goto L_D522;
    }
    lda_imm(0x01);
    sta_zp(game::ShotUpdateFlag);
    if (jsr(0xD530, func_D5FC)) return;
    if (jsr(0xD533, func_D5DA)) return;
    lda_absx(0x0502);
    and_imm(0xFE);
    tay();
    lda_absy(MotionSequencePointers);
    sta_zp(0x0A);
    lda_absy(MotionSequencePointers + 1);
    sta_zp(0x0B);
L_D546:
    ldy_absx(0x0500);
    lda_indy(0x0A);
    cmp_imm(0xFF);
    if (bne()) goto L_D555;
    sta_absx(0x0500);
    jmp();
    goto L_D522;
L_D555:
    cmp_absx(0x0501);
    if (beq_back()) goto L_D51F;
    inc_absx(0x0501);
    iny();
    lda_indy(0x0A);
    if (jsr_dispatch(0xD560, 0x8296)) return;
    ldx_zp(game::ObjectSlot);
    sta_absx(0x0308);
    lda_indy(0x0A);
    if (jsr_dispatch(0xD56A, 0x832F)) return;
    ldx_zp(game::ObjectSlot);
    sta_absx(0x0309);
    tay();
    lda_absx(0x0502);
    lsr_a();
    if (bcc()) goto L_D580;
    tya();
    if (jsr(0xD57A, func_C3D4)) return;
    sta_absx(0x0309);
L_D580:
    if (jsr(0xD580, func_D609)) return;
    if (bcs()) goto L_D588;
    if (jsr(0xD585, func_D624)) return;
L_D588:
    return jmp_to(func_D4F8);
L_D51F:
    inc_absx(0x0500);
L_D522:
    inc_absx(0x0500);
    lda_imm(0x00);
    sta_absx(0x0501);
    if (++advances > BeamAdvanceLimit) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "[Beam] motion sequence without a usable entry; the beam stands still\n");
        }
        bus_write(static_cast<uint16_t>(0x0308 + cpu.x), 0x00);
        bus_write(static_cast<uint16_t>(0x0309 + cpu.x), 0x00);
        goto L_D580;
    }
    if (beq()) goto L_D546;
    return transfer(func_D52C);
}

void func_D52C() { ROUTINE_ENTRY(func_D52C, 0); }
void func_D51F() { ROUTINE_ENTRY(func_D52C, 1); }
void func_D522() { ROUTINE_ENTRY(func_D52C, 2); }

// Status 3: the straight shot drawn with attribute byte $81.
//
//   D5C1  LDA #$81
//   D5C3  STA $6B          SpriteAttributes
//   D5C5  JMP $D4EB
void func_D5C1() {
    ROUTINE();
    lda_imm(0x81);
    sta_zp(game::SpriteAttributes);
    return jmp_to(func_D4EB);
}

// Status 4, the hit: removed when the animation has reached frame $F7.
// Entries: 0 $D5C8, 1 $D5D0.
//
//   D5C8  LDA #$01
//   D5CA  STA $71          ShotUpdateFlag
//   D5CC  LDA $0303,X      frame
//   D5CF  SEC
//   D5D0  SBC #$F7
//   D5D2  BNE $D5D7
//   D5D4  STA $0300,X      removed
//   D5D7  JMP $D517
void func_D5C8(int entry) {
    switch (entry) {
        case 1: goto L_D5D0;
    }
    lda_imm(0x01);
    sta_zp(game::ShotUpdateFlag);
    lda_absx(0x0303);
    sec();
L_D5D0:
    sbc_imm(0xF7);
    if (bne()) goto L_D5D7;
    sta_absx(0x0300);
L_D5D7:
    return jmp_to(func_D517);
}

void func_D5C8() { ROUTINE_ENTRY(func_D5C8, 0); }
void func_D5D0() { ROUTINE_ENTRY(func_D5C8, 1); }

// Contact test: a touched shot becomes a hit.
//
//   D5DA  LDA $030A,X      contact_bits
//   D5DD  BEQ $D5FB
//   D5DF  LDA #$00
//   D5E1  STA $030A,X
void func_D5DA() {
    ROUTINE();
    lda_absx(0x030A);
    if (beq()) return transfer(func_D5FB);
    lda_imm(0x00);
    sta_absx(0x030A);
    return transfer(func_D5E4);
}

// Slot X becomes a hit (status 4): animation $1D, $91 for a missile; a hit
// stays as it is.
//
//   D5E4  LDA #$1D
//   D5E6  LDY $0300,X
//   D5E9  CPY #$04
//   D5EB  BEQ $D5FB
//   D5ED  CPY #$0B         missile?
//   D5EF  BNE $D5F3
//   D5F1  LDA #$91
//   D5F3  JSR $D2FA
//   D5F6  LDA #$04
void func_D5E4() {
    ROUTINE();
    lda_imm(0x1D);
    ldy_absx(0x0300);
    cpy_imm(0x04);
    if (beq()) return transfer(func_D5FB);
    cpy_imm(0x0B);
    if (bne()) goto L_D5F3;
    lda_imm(0x91);
L_D5F3:
    if (jsr(0xD5F3, func_D2FA)) return;
    lda_imm(0x04);
    return transfer(func_D5F8);
}

// Status store and return.
//
//   D5F8  STA $0300,X
void func_D5F8() {
    ROUTINE();
    sta_absx(0x0300);
    return transfer(func_D5FB);
}

//   D5FB  RTS
void func_D5FB() {
    ROUTINE();
    return rts();
}

// Off-screen removal: a shot not on screen at its last drawing is freed.
//
//   D5FC  LDA $030B,X      extra
//   D5FF  LSR A
//   D600  BCS $D5FB
void func_D5FC() {
    ROUTINE();
    lda_absx(0x030B);
    lsr_a();
    if (bcs()) return transfer(func_D5FB);
    return transfer(func_D602);
}

//   D602  LDA #$00
//   D604  BEQ $D5F8
void func_D602() {
    ROUTINE();
    lda_imm(0x00);
    if (beq()) return transfer(func_D5F8);
    return transfer(func_D606);
}

// The door tile stops a shot: the door check.
//
//   D606  JMP $E81E
void func_D606() {
    ROUTINE();
    return jmp_to(func_E81E);
}

// Shot motion: passable tiles ($A0 and up) let the object move by its
// speeds (C set when the step is stored); the door tile runs the door
// check; a wall stops it; a changeable tile stops it and goes to the
// changed-tile records. A step off the playfield frees the object.
// Entries: 0 $D609, 1 $D619, 2 $D64D, 3 $D620, 4 $D621, 5 $D646,
// 6 $D624 (move step), 7 $D638 (store the point), 8 $D648 (flip).
//
//   D609  JSR $D79F        tile address
//   D60C  LDY #$00
//   D60E  LDA ($04),Y      the tile
//   D610  CMP #$A0
//   D612  BCS $D624        passable
//   D614  JSR $95C0        area hook
//   D617  CMP #$4E         door tile?
//   D619  BEQ $D606
//   D61B  JSR $D651
//   D61E  BCC $D650        wall
//   D620  CLC
//   D621  JMP $E9BE        changeable: record
//   D624  LDX $4B
//   D626  LDA $0309,X
//   D629  STA $05          DeltaColumn
//   D62B  LDA $0308,X
//   D62E  STA $04          DeltaRow
//   D630  JSR $E8BE        the object's point
//   D633  JSR $FD8F        moved
//   D636  BCC $D602        off the playfield: freed
//   D638  LDA $08          PointRow
//   D63A  STA $030D,X
//   D63D  LDA $09          PointColumn
//   D63F  STA $030E,X
//   D642  LDA $0B          PointNameTable
//   D644  AND #$01
//   D646  BPL $D64D
//   D648  LDA $030C,X
//   D64B  EOR #$01
//   D64D  STA $030C,X
//   D650  RTS
void func_D609(int entry) {
    switch (entry) {
        case 1: goto L_D619;
        case 2: goto L_D64D;
        case 3: goto L_D620;
        case 4: goto L_D621;
        case 5: goto L_D646;
        case 6: goto L_D624;
        case 7: goto L_D638;
        case 8: goto L_D648;
    }
    if (jsr(0xD609, func_D79F)) return;
    ldy_imm(0x00);
    lda_indy(0x04);
    cmp_imm(0xA0);
    if (bcs()) goto L_D624;
    if (jsr_dispatch(0xD614, 0x95C0)) return;
    cmp_imm(0x4E);
L_D619:
    if (beq()) return transfer(func_D606);
    if (jsr(0xD61B, func_D651)) return;
    if (bcc()) goto L_D650;
L_D620:
    clc();
L_D621:
    return jmp_to(func_E9BE);
L_D624:
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0309);
    sta_zp(game::DeltaColumn);
    lda_absx(0x0308);
    sta_zp(game::DeltaRow);
    if (jsr(0xD630, func_E8BE)) return;
    if (jsr(0xD633, func_FD8F)) return;
    if (bcc()) return transfer(func_D602);
L_D638:
    lda_zp(game::PointRow);
    sta_absx(0x030D);
    lda_zp(game::PointColumn);
    sta_absx(0x030E);
    lda_zp(game::PointNameTable);
    and_imm(0x01);
L_D646:
    if (bpl()) goto L_D64D;
L_D648:
    lda_absx(0x030C);
    eor_imm(0x01);
L_D64D:
    sta_absx(0x030C);
L_D650:
    return rts();
}

void func_D609() { ROUTINE_ENTRY(func_D609, 0); }
void func_D619() { ROUTINE_ENTRY(func_D609, 1); }
void func_D64D() { ROUTINE_ENTRY(func_D609, 2); }
void func_D620() { ROUTINE_ENTRY(func_D609, 3); }
void func_D621() { ROUTINE_ENTRY(func_D609, 4); }
void func_D646() { ROUTINE_ENTRY(func_D609, 5); }
void func_D624() { ROUTINE_ENTRY(func_D609, 6); }
void func_D638() { ROUTINE_ENTRY(func_D609, 7); }
void func_D648() { ROUTINE_ENTRY(func_D609, 8); }

// Room-RAM address of the object in hand: EdgeRow, EdgeColumn and
// PointNameTable from its position, TilePointer from func_E96A.
// Entries: 0 $D79F, 1 $D7AE.
//
//   D79F  LDX $4B          ObjectSlot
//   D7A1  LDA $030D,X
//   D7A4  STA $02          EdgeRow
//   D7A6  LDA $030E,X
//   D7A9  STA $03          EdgeColumn
//   D7AB  LDA $030C,X
//   D7AE  STA $0B          PointNameTable
//   D7B0  JMP $E96A
void func_D79F(int entry) {
    switch (entry) {
        case 1: goto L_D7AE;
    }
    ldx_zp(game::ObjectSlot);
    lda_absx(0x030D);
    sta_zp(game::EdgeRow);
    lda_absx(0x030E);
    sta_zp(game::EdgeColumn);
    lda_absx(0x030C);
L_D7AE:
    sta_zp(game::PointNameTable);
    return jmp_to(func_E96A);
}

void func_D79F() { ROUTINE_ENTRY(func_D79F, 0); }
void func_D7AE() { ROUTINE_ENTRY(func_D79F, 1); }
