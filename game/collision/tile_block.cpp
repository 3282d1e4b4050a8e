// The tile-block write: the area bank's tile block of the auxiliary record in
// ObjectSlot is copied into room RAM at the record's address (rows 32 bytes
// apart) and queued in the write buffer at the matching name-table address,
// so the game's tile tests and the screen agree. Beside it, the split of a
// name-table address into the pixel row and column of its tile.
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
// Auxiliary records: +3 block number, +8/+9 the room-RAM address.
constexpr uint16_t AuxBlock = game::AuxObjectTable + 0x03;
constexpr uint16_t AuxRoomLow = game::AuxObjectTable + 0x08;
constexpr uint16_t AuxRoomHigh = game::AuxObjectTable + 0x09;
// Work bytes of the block write.
constexpr uint8_t RowsLeft = 0x04;
constexpr uint8_t Columns = 0x05;
constexpr uint8_t TileIndex = 0x10;   // next byte of the block
constexpr uint8_t RoomOffset = 0x11;  // offset from $00/$01 into room RAM
// The appenders stop at $4F bytes; a block may take up to 48.
constexpr uint8_t BufferRefusal = 0x1F;
// Split of a name-table address.
constexpr uint8_t PixelRow = 0x02;
constexpr uint8_t PixelColumn = 0x03;
}  // namespace

// Pointer2 = the tile block of the auxiliary record X (the pointer at
// TileBlockPointers + 2 x block number, so blocks 128-255 repeat 0-127);
// Y = 2 x block number. Entries: 0 $FECC, 1 $FED6 (the high byte), 2 $FED9
// (its store), 3 $FEDB (the RTS).
//
//   FECC  LDA $0503,X      block number
//   FECF  ASL A
//   FED0  TAY
//   FED1  LDA $97AF,Y      TileBlockPointers (area bank), low
//   FED4  STA $02
//   FED6  LDA $97B0,Y      high
//   FED9  STA $03
//   FEDB  RTS
void func_FECC(int entry) {
    switch (entry) {
        case 1: goto L_FED6;
        case 2: goto L_FED9;
        case 3: goto L_FEDB;
    }
L_FECC:
    lda_absx(AuxBlock);
    asl_a();
    tay();
    lda_absy(game::TileBlockPointers);
    sta_zp(game::Pointer2);
L_FED6:
    lda_absy(game::TileBlockPointers + 1);
L_FED9:
    sta_zp(game::Pointer2 + 1);
L_FEDB:
    return rts();
}

void func_FECC() { ROUTINE_ENTRY(func_FECC, 0); }
void func_FED6() { ROUTINE_ENTRY(func_FECC, 1); }
void func_FED9() { ROUTINE_ENTRY(func_FECC, 2); }
void func_FEDB() { ROUTINE_ENTRY(func_FECC, 3); }

// Writes the block of the auxiliary record in ObjectSlot; carry clear. With
// 31 or more bytes already queued it does nothing and returns carry set, so
// the caller tries again later. The block's header gives the rows (high
// nibble) and the columns (low nibble); a 0 nibble or more than 8 rows is
// not a block (the counts run through 256, the offset stays within 256 bytes
// of the address). After the write $00/$01 hold the name-table address of
// the row below the block, $04 = 0, $10 = the index after the last tile and
// $11 = rows x 32.
// Entries: 0 $FEDC, 1 $FF03, 2 $FEE8, 3 $FF04, 4 $FF21, 5 $FEFC, 6 $FF01,
// 7 $FF0A, 8 $FF06, 9 $FF08, 10 $FEF6, 11 $FEE5.
//
//   FEDC  LDA $07A0        bytes queued
//   FEDF  CMP #$1F
//   FEE1  BCS $FEDB        no room: carry set
//   FEE3  LDX $4B          ObjectSlot
//   FEE5  LDA $0508,X      room-RAM address, low
//   FEE8  STA $00
//   FEEA  LDA $0509,X      high
//   FEED  STA $01
//   FEEF  JSR $FECC        Pointer2 = the block
//   FEF2  LDY #$00
//   FEF4  STY $11
//   FEF6  LDA ($02),Y      header
//   FEF8  TAX
//   FEF9  JSR $C2BF        high nibble
//   FEFC  STA $04          rows
//   FEFE  TXA
//   FEFF  AND #$0F
//   FF01  STA $05          columns
//   FF03  INY
//   FF04  STY $10          the first tile
//   FF06  LDX $05          row start
//   FF08  LDY $10
//   FF0A  LDA ($02),Y      next tile
//   FF0C  INC $10
//   FF0E  LDY $11
//   FF10  STA ($00),Y      into room RAM
//   FF12  INC $11
//   FF14  DEX
//   FF15  BNE $FF08
//   FF17  LDA $11          the next row: 32 on from this row's start
//   FF19  CLC
//   FF1A  ADC #$20
//   FF1C  SEC
//   FF1D  SBC $05
//   FF1F  STA $11
//   FF21  DEC $04
//   FF23  BNE $FF06
//   FF25  LDA $01          the name-table address: $60-$63 to $20-$23,
//   FF27  AND #$04         $64-$67 to $2C-$2F
//   FF29  BEQ $FF31
//   FF2B  LDA $01
//   FF2D  ORA #$0C
//   FF2F  STA $01
//   FF31  LDA $01
//   FF33  AND #$2F
//   FF35  STA $01
//   FF37  JSR $C328        queue the block
//   FF3A  CLC
//   FF3B  RTS
void func_FEDC(int entry) {
    switch (entry) {
        case 1: goto L_FF03;
        case 2: goto L_FEE8;
        case 3: goto L_FF04;
        case 4: goto L_FF21;
        case 5: goto L_FEFC;
        case 6: goto L_FF01;
        case 7: goto L_FF0A;
        case 8: goto L_FF06;
        case 9: goto L_FF08;
        case 10: goto L_FEF6;
        case 11: goto L_FEE5;
    }
L_FEDC:
    lda_abs(game::PpuWriteBuffer);
    cmp_imm(BufferRefusal);
    if (bcs()) return transfer_dispatch(0xFEDB);
    ldx_zp(game::ObjectSlot);
L_FEE5:
    lda_absx(AuxRoomLow);
L_FEE8:
    sta_zp(game::Pointer0);
    lda_absx(AuxRoomHigh);
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xFEEF, func_FECC)) return;
    ldy_imm(0x00);
    sty_zp(RoomOffset);
L_FEF6:
    lda_indy(game::Pointer2);
    tax();
    if (jsr(0xFEF9, func_C2BF)) return;
L_FEFC:
    sta_zp(RowsLeft);
    txa();
    and_imm(0x0F);
L_FF01:
    sta_zp(Columns);
L_FF03:
    iny();
L_FF04:
    sty_zp(TileIndex);
L_FF06:
    ldx_zp(Columns);
L_FF08:
    ldy_zp(TileIndex);
L_FF0A:
    lda_indy(game::Pointer2);
    inc_zp(TileIndex);
    ldy_zp(RoomOffset);
    sta_indy(game::Pointer0);
    inc_zp(RoomOffset);
    dex();
    if (bne_back()) goto L_FF08;
    lda_zp(RoomOffset);
    clc();
    adc_imm(0x20);
    sec();
    sbc_zp(Columns);
    sta_zp(RoomOffset);
L_FF21:
    dec_zp(RowsLeft);
    if (bne_back()) goto L_FF06;
    lda_zp(game::Pointer0 + 1);
    and_imm(0x04);
    if (beq()) goto L_FF31;
    lda_zp(game::Pointer0 + 1);
    ora_imm(0x0C);
    sta_zp(game::Pointer0 + 1);
L_FF31:
    lda_zp(game::Pointer0 + 1);
    and_imm(0x2F);
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xFF37, func_C328)) return;
    clc();
    return rts();
}

void func_FEDC() { ROUTINE_ENTRY(func_FEDC, 0); }
void func_FF03() { ROUTINE_ENTRY(func_FEDC, 1); }
void func_FEE8() { ROUTINE_ENTRY(func_FEDC, 2); }
void func_FF04() { ROUTINE_ENTRY(func_FEDC, 3); }
void func_FF21() { ROUTINE_ENTRY(func_FEDC, 4); }
void func_FEFC() { ROUTINE_ENTRY(func_FEDC, 5); }
void func_FF01() { ROUTINE_ENTRY(func_FEDC, 6); }
void func_FF0A() { ROUTINE_ENTRY(func_FEDC, 7); }
void func_FF06() { ROUTINE_ENTRY(func_FEDC, 8); }
void func_FF08() { ROUTINE_ENTRY(func_FEDC, 9); }
void func_FEF6() { ROUTINE_ENTRY(func_FEDC, 10); }
void func_FEE5() { ROUTINE_ENTRY(func_FEDC, 11); }

// Splits the name-table address $00/$01 into $02 = 8 x the tile row and
// $03 = A = 8 x the tile column; Y = the low byte. Only bits 1-0 of the high
// byte count. Entries: 0 $FF3C, 1 $FF48, 2 $FF49, 3 $FF45 (A = the high
// byte), 4 $FF46.
//
//   FF3C  LDA $00
//   FF3E  TAY
//   FF3F  AND #$E0         the low byte's row bits
//   FF41  STA $02
//   FF43  LDA $01
//   FF45  LSR A            the high byte's row bits into $02
//   FF46  ROR $02
//   FF48  LSR A
//   FF49  ROR $02
//   FF4B  TYA
//   FF4C  AND #$1F         the column
//   FF4E  JSR $C2C6        x 8
//   FF51  STA $03
//   FF53  RTS
void func_FF3C(int entry) {
    switch (entry) {
        case 1: goto L_FF48;
        case 2: goto L_FF49;
        case 3: goto L_FF45;
        case 4: goto L_FF46;
    }
L_FF3C:
    lda_zp(game::Pointer0);
    tay();
    and_imm(0xE0);
    sta_zp(PixelRow);
    lda_zp(game::Pointer0 + 1);
L_FF45:
    lsr_a();
L_FF46:
    ror_zp(PixelRow);
L_FF48:
    lsr_a();
L_FF49:
    ror_zp(PixelRow);
    tya();
    and_imm(0x1F);
    if (jsr(0xFF4E, func_C2C6)) return;
    sta_zp(PixelColumn);
    return rts();
}

void func_FF3C() { ROUTINE_ENTRY(func_FF3C, 0); }
void func_FF48() { ROUTINE_ENTRY(func_FF3C, 1); }
void func_FF49() { ROUTINE_ENTRY(func_FF3C, 2); }
void func_FF45() { ROUTINE_ENTRY(func_FF3C, 3); }
void func_FF46() { ROUTINE_ENTRY(func_FF3C, 4); }
