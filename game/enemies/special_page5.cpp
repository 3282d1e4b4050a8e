// The changed background blocks of page 5 (AuxObjectTable): a removal
// sequence of tile blocks, a wait, the kind's restoring sequence, and a last
// frame in which a player inside the restored block is hurt. A sequence's
// end marker leaves the pass one level up (two pulls before the RTS).
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/enemies/special_routines.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Status = game::AuxObjectTable + 0x00;
constexpr uint16_t BlockNumber = game::AuxObjectTable + 0x03;
constexpr uint16_t StepDelay = game::AuxObjectTable + 0x04;
constexpr uint16_t SequenceStart = game::AuxObjectTable + 0x05;
constexpr uint16_t StepIndex = game::AuxObjectTable + 0x06;
constexpr uint16_t WaitTimer = game::AuxObjectTable + 0x07;
constexpr uint16_t RoomAddressLow = game::AuxObjectTable + 0x08;
constexpr uint16_t RoomAddressHigh = game::AuxObjectTable + 0x09;
constexpr uint16_t BlockKind = game::AuxObjectTable + 0x0A;
constexpr uint16_t PlayerHalfHeight = game::PlayerObject + 0x01;
constexpr uint16_t PlayerHalfWidth = game::PlayerObject + 0x02;
constexpr uint8_t SequenceEnd = 0xFE;
}  // namespace

// The pass over the records $C0 down to $10 by calls and $00 by running on
// into the record's routine. Entries: 0 $FE1B, 1 $FE1D (X = the first
// record), 2 $FE20 (after a record).
//
//   FE1B  LDX #$C0
//   FE1D  JSR $FE27
//   FE20  LDX $4B          ObjectSlot
//   FE22  JSR $F1F4        X -= $10
//   FE25  BNE $FE1D
void func_FE1B(int entry) {
    switch (entry) {
        case 1: goto L_FE1D;
        case 2: goto L_FE20;
    }
L_FE1B:
    ldx_imm(0xC0);
L_FE1D:
    if (jsr(0xFE1D, func_FE27)) return;
L_FE20:
    ldx_zp(game::ObjectSlot);
    if (jsr(0xFE22, func_F1F4)) return;
    if (bne_back()) goto L_FE1D;
    return transfer(func_FE27);
}

void func_FE1B() { ROUTINE_ENTRY(func_FE1B, 0); }
void func_FE1D() { ROUTINE_ENTRY(func_FE1B, 1); }
void func_FE20() { ROUTINE_ENTRY(func_FE1B, 2); }

// Record X by its status (0 returns at once; the branch's target is the RTS
// that ends the status-3 set-up, carried here). Entries: 0 $FE27,
// 1 $FE29 (ObjectSlot already set), 2 $FE2E (A = the status).
//
//   FE27  STX $4B          ObjectSlot
//   FE29  LDA $0500,X      status
//   FE2C  BEQ $FE78
//   FE2E  JSR $C45C        jump table: $C45C, $FE3D, $FE54, $FE59, $FE54, $FE83
//   FE78  RTS
void func_FE27(int entry) {
    switch (entry) {
        case 1: goto L_FE29;
        case 2: goto L_FE2E;
    }
L_FE27:
    stx_zp(game::ObjectSlot);
L_FE29:
    lda_absx(Status);
    if (beq()) goto L_FE78;
L_FE2E:
    switch (jump_table(0xFE2E)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_FE3D);
        case 2: return transfer(func_FE54);
        case 3: return transfer(func_FE59);
        case 4: return transfer(func_FE54);
        case 5: return transfer(func_FE83);
        default: return jump_table_miss(0xFE2E);
    }
L_FE78:
    return rts();
}

void func_FE27() { ROUTINE_ENTRY(func_FE27, 0); }
void func_FE29() { ROUTINE_ENTRY(func_FE27, 1); }
void func_FE2E() { ROUTINE_ENTRY(func_FE27, 2); }

// Status 1: the removal sequence starts (status 2, index 0, wait $50 for
// later) and its first block is drawn in this frame. Entries: 0 $FE3D,
// 1 $FE4A (the room address into Pointer0), 2 $FE4D (A = the low byte).
//
//   FE3D  INC $0500,X      status 2
//   FE40  LDA #$00
//   FE42  JSR $FE6D        the sequence from index 0
//   FE45  LDA #$50
//   FE47  STA $0507,X      wait timer
//   FE4A  LDA $0508,X      room address
//   FE4D  STA $00          Pointer0
//   FE4F  LDA $0509,X
//   FE52  STA $01
void func_FE3D(int entry) {
    switch (entry) {
        case 1: goto L_FE4A;
        case 2: goto L_FE4D;
    }
L_FE3D:
    inc_absx(Status);
    lda_imm(0x00);
    if (jsr(0xFE42, func_FE6D)) return;
    lda_imm(0x50);
    sta_absx(WaitTimer);
L_FE4A:
    lda_absx(RoomAddressLow);
L_FE4D:
    sta_zp(game::Pointer0);
    lda_absx(RoomAddressHigh);
    sta_zp(game::Pointer0 + 1);
    return transfer(func_FE54);
}

void func_FE3D() { ROUTINE_ENTRY(func_FE3D, 0); }
void func_FE4A() { ROUTINE_ENTRY(func_FE3D, 1); }
void func_FE4D() { ROUTINE_ENTRY(func_FE3D, 2); }

// Statuses 2 and 4: a sequence step every second frame.
//
//   FE54  LDA #$02         delay
//   FE56  JMP $FF54
void func_FE54() {
    ROUTINE();
    lda_imm(0x02);
    return jmp_to(func_FF54);
}

// Status 3: every fourth frame the wait counts down; at 0 the kind's
// restoring sequence starts (status 4). The set-up of $FE6D is carried here.
//
//   FE59  LDA $2D          FrameCounter
//   FE5B  AND #$03
//   FE5D  BNE $FE78
//   FE5F  DEC $0507,X      wait timer
//   FE62  BNE $FE78
//   FE64  INC $0500,X      status 4
//   FE67  LDY $050A,X      kind
//   FE6A  LDA $FE79,Y      the kind's restoring sequence
//   FE6D  STA $0506,X      step index
//   FE70  STA $0505,X      sequence start
//   FE73  LDA #$00
//   FE75  STA $0504,X      step delay
//   FE78  RTS
//   FE79  RestoreStartTable, ten bytes
void func_FE59() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    if (bne()) goto L_FE78;
    dec_absx(WaitTimer);
    if (bne()) goto L_FE78;
    inc_absx(Status);
    ldy_absx(BlockKind);
    lda_absy(game::RestoreStartTable);
    sta_absx(StepIndex);
    sta_absx(SequenceStart);
    lda_imm(0x00);
    sta_absx(StepDelay);
L_FE78:
    return rts();
}

// A sequence from index A: step index, start, no delay. Entries: 0 $FE6D,
// 1 $FE70 (the start only).
//
//   FE6D  STA $0506,X      step index
//   FE70  STA $0505,X      sequence start
//   FE73  LDA #$00
//   FE75  STA $0504,X      step delay
//   FE78  RTS
void func_FE6D(int entry) {
    switch (entry) {
        case 1: goto L_FE70;
    }
L_FE6D:
    sta_absx(StepIndex);
L_FE70:
    sta_absx(SequenceStart);
    lda_imm(0x00);
    sta_absx(StepDelay);
    return rts();
}

void func_FE6D() { ROUTINE_ENTRY(func_FE6D, 0); }
void func_FE70() { ROUTINE_ENTRY(func_FE6D, 1); }

// Status 5: the record is freed; a player within the 8 x 8 square around the
// block's centre (widened by the player's half sizes) is hit with a damage of
// 50. The block's name-table bit is taken as stored. Entries: 0 $FE83,
// 1 $FE85 (A = the status), 2 $FE9A (A = pixel row), 3 $FE9E (A = pixel
// column), 4 $FEA6 (A = the name-table bit), 5 $FEA8 (the first point set),
// 6 $FEAA (Y = the second slot), 7 $FEAD (both points set), 8 $FEBD (the
// box set), 9 $FEC5 (after the hit response), 10 $FEC9 (the damage set).
//
//   FE83  LDA #$00
//   FE85  STA $0500,X      status: free
//   FE88  LDA $0508,X      room address + $21: the block's centre
//   FE8B  CLC
//   FE8C  ADC #$21
//   FE8E  STA $00
//   FE90  LDA $0509,X
//   FE93  STA $01
//   FE95  JSR $FF3C        pixel row $02, pixel column $03
//   FE98  LDA $02
//   FE9A  STA $07          first point: row
//   FE9C  LDA $03
//   FE9E  STA $09          column
//   FEA0  LDA $01
//   FEA2  LSR A
//   FEA3  LSR A
//   FEA4  AND #$01
//   FEA6  STA $0B          name-table bit
//   FEA8  LDY #$00         the player
//   FEAA  JSR $F186        second point
//   FEAD  LDA $0301        the player's half height
//   FEB0  CLC
//   FEB1  ADC #$04
//   FEB3  STA $04          DeltaRow
//   FEB5  LDA $0302        the player's half width
//   FEB8  CLC
//   FEB9  ADC #$04
//   FEBB  STA $05          DeltaColumn
//   FEBD  JSR $F1FA        overlap test
//   FEC0  BCS $FEDB        apart: the RTS of the tile-block write
//   FEC2  JSR $F311        the player marked hit, no damage
//   FEC5  LDA #$50
//   FEC7  STA $6E          PendingDamage: 50
//   FEC9  JMP $CE92        taken at once
void func_FE83(int entry) {
    switch (entry) {
        case 1: goto L_FE85;
        case 2: goto L_FE9A;
        case 3: goto L_FE9E;
        case 4: goto L_FEA6;
        case 5: goto L_FEA8;
        case 6: goto L_FEAA;
        case 7: goto L_FEAD;
        case 8: goto L_FEBD;
        case 9: goto L_FEC5;
        case 10: goto L_FEC9;
    }
L_FE83:
    lda_imm(0x00);
L_FE85:
    sta_absx(Status);
    lda_absx(RoomAddressLow);
    clc();
    adc_imm(0x21);
    sta_zp(game::Pointer0);
    lda_absx(RoomAddressHigh);
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xFE95, func_FF3C)) return;
    lda_zp(game::Pointer2);
L_FE9A:
    sta_zp(game::FirstRow);
    lda_zp(game::Pointer2 + 1);
L_FE9E:
    sta_zp(game::FirstColumn);
    lda_zp(game::Pointer0 + 1);
    lsr_a();
    lsr_a();
    and_imm(0x01);
L_FEA6:
    sta_zp(game::FirstScreen);
L_FEA8:
    ldy_imm(0x00);
L_FEAA:
    if (jsr(0xFEAA, func_F186)) return;
L_FEAD:
    lda_abs(PlayerHalfHeight);
    clc();
    adc_imm(0x04);
    sta_zp(game::DeltaRow);
    lda_abs(PlayerHalfWidth);
    clc();
    adc_imm(0x04);
    sta_zp(game::DeltaColumn);
L_FEBD:
    if (jsr(0xFEBD, func_F1FA)) return;
    if (bcs()) return transfer_dispatch(0xFEDB);
    if (jsr(0xFEC2, func_F311)) return;
L_FEC5:
    lda_imm(0x50);
    sta_zp(game::PendingDamage);
L_FEC9:
    return jmp_to(func_CE92);
}

void func_FE83() { ROUTINE_ENTRY(func_FE83, 0); }
void func_FE85() { ROUTINE_ENTRY(func_FE83, 1); }
void func_FE9A() { ROUTINE_ENTRY(func_FE83, 2); }
void func_FE9E() { ROUTINE_ENTRY(func_FE83, 3); }
void func_FEA6() { ROUTINE_ENTRY(func_FE83, 4); }
void func_FEA8() { ROUTINE_ENTRY(func_FE83, 5); }
void func_FEAA() { ROUTINE_ENTRY(func_FE83, 6); }
void func_FEAD() { ROUTINE_ENTRY(func_FE83, 7); }
void func_FEBD() { ROUTINE_ENTRY(func_FE83, 8); }
void func_FEC5() { ROUTINE_ENTRY(func_FE83, 9); }
void func_FEC9() { ROUTINE_ENTRY(func_FE83, 10); }

// One sequence step of the record in ObjectSlot, A = the delay to re-arm:
// the next block of BlockSequenceTable is drawn (retried at the next step
// when the write buffer is full); the end marker moves the status on and
// returns one level higher. Entries: 0 $FF54, 1 $FF69 (A = the sequence
// byte, Y = the index), 2 $FF72 (A = the next index), 3 $FF85 (the RTS
// after the pulls).
//
//   FF54  LDX $4B          ObjectSlot
//   FF56  LDY $0504,X      step delay
//   FF59  BEQ $FF60
//   FF5B  DEC $0504,X
//   FF5E  BNE $FF7F        not yet
//   FF60  STA $0504,X      re-armed
//   FF63  LDY $0506,X      step index
//   FF66  LDA $FF86,Y      the sequence byte
//   FF69  CMP #$FE
//   FF6B  BEQ $FF80        end of the sequence
//   FF6D  STA $0503,X      block number
//   FF70  INY
//   FF71  TYA
//   FF72  STA $0506,X      step index
//   FF75  JSR $FEDC        tile-block write
//   FF78  BCC $FF7F
//   FF7A  LDX $4B          buffer full: the same byte next time
//   FF7C  DEC $0506,X
//   FF7F  RTS
//   FF80  INC $0500,X      status 3 or 5
//   FF83  PLA              leave the caller too
//   FF84  PLA
//   FF85  RTS
//   FF86  BlockSequenceTable
void func_FF54(int entry) {
    switch (entry) {
        case 1: goto L_FF69;
        case 2: goto L_FF72;
        case 3: goto L_FF85;
    }
L_FF54:
    ldx_zp(game::ObjectSlot);
    ldy_absx(StepDelay);
    if (beq()) goto L_FF60;
    dec_absx(StepDelay);
    if (bne()) goto L_FF7F;
L_FF60:
    sta_absx(StepDelay);
    ldy_absx(StepIndex);
    lda_absy(game::BlockSequenceTable);
L_FF69:
    cmp_imm(SequenceEnd);
    if (beq()) goto L_FF80;
    sta_absx(BlockNumber);
    iny();
    tya();
L_FF72:
    sta_absx(StepIndex);
    if (jsr(0xFF75, func_FEDC)) return;
    if (bcc()) goto L_FF7F;
    ldx_zp(game::ObjectSlot);
    dec_absx(StepIndex);
L_FF7F:
    return rts();
L_FF80:
    inc_absx(Status);
    pla();
    pla();
L_FF85:
    return rts();
}

void func_FF54() { ROUTINE_ENTRY(func_FF54, 0); }
void func_FF69() { ROUTINE_ENTRY(func_FF54, 1); }
void func_FF72() { ROUTINE_ENTRY(func_FF54, 2); }
void func_FF85() { ROUTINE_ENTRY(func_FF54, 3); }
