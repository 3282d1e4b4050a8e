// The items of the room: each frame both item records are shown through the
// shared item object, tested against the player and, when touched, taken:
// the kind's effect, the key in the collected list, the release. The key of
// a thing of the current map cell, its packing and the append to the
// collected list serve the room builder and the doors as well.
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/objects/routines.h"
#include "game/player/actions.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t ItemKind = game::ItemRecords + 0;
constexpr uint16_t ItemRow = game::ItemRecords + 1;
constexpr uint16_t ItemColumn = game::ItemRecords + 2;
constexpr uint16_t ItemNameTable = game::ItemRecords + 3;
constexpr uint16_t ItemRecordOffset = 0x004C;
constexpr uint8_t ItemDrawSlot = 0x40;
constexpr uint16_t ItemDrawFrame = 0x0343;
constexpr uint16_t ItemDrawNameTable = 0x034C;
constexpr uint16_t ItemDrawRow = 0x034D;
constexpr uint16_t ItemDrawColumn = 0x034E;
constexpr uint16_t ItemPauseRequest = 0x0109;
constexpr uint16_t CollectedLength = game::CollectedList;
constexpr uint16_t CollectedKeys = game::CollectedList + 1;
// The item stays hidden under a room tile below this one.
constexpr uint8_t FirstOpenTile = 0xA0;
// The list takes keys while its length is at most 252: 127 keys.
constexpr uint8_t FullLength = 0xFD;
constexpr uint8_t NoKey = 0xFF;  // pushed for kinds 2, 6 and 7, which leave no key; else the kind
}  // namespace

// A = 1 << Y for Y = 0-7 (the carry rotated in Y + 1 times); Y = $FF.
// Entries: 0 $DB2F, 1 $DB36 (the RTS), 2 $DB30 (the caller's carry).
//
//   DB2F  SEC
//   DB30  LDA #$00
//   DB32  ROL A
//   DB33  DEY
//   DB34  BPL $DB32
//   DB36  RTS
void func_DB2F(int entry) {
    switch (entry) {
        case 1: goto L_DB36;
        case 2: goto L_DB30;
    }
L_DB2F:
    sec();
L_DB30:
    lda_imm(0x00);
L_DB32:
    rol_a();
    dey();
    if (bpl_back()) goto L_DB32;
L_DB36:
    return rts();
}

void func_DB2F() { ROUTINE_ENTRY(func_DB2F, 0); }
void func_DB36() { ROUTINE_ENTRY(func_DB2F, 1); }
void func_DB30() { ROUTINE_ENTRY(func_DB2F, 2); }

// The item walk over records 0 and 8, and the key of a thing of the current
// map cell. Entries: 0 $DB37, 1 $DB4D, 2 $DBD0, 3 $DC20, 4 $DBB9, 5 $DB8D,
// 6 $DB42, 7 $DBE3, 8 $DC1C, 9 $DC1E, 10 $DC51, 11 $DC54, 12 $DC67.
// An empty, covered or hidden item and one out of reach end the record at
// the RTS of $DB36. Kinds 2, 6 and 7 keep their second sprite's attribute
// as 0, 0 and 1 and leave no key (the kind or $FF is pushed across the
// touch test; $DBB9 takes the kind in A).
// The key of the cell: $06 = MapRow, $07 = the column, corrected by one
// when the view has scrolled off the cell start in the scroll direction,
// plus one on the axis when the thing's name table $08 is not the view's
// base; packed: low = ($07 << 5) | $06, high = ($07 >> 3) | ($09 << 2). The
// list takes it while its length is at most 252.
//
//   DB37  LDA #$40
//   DB39  STA $4B          ObjectSlot: the item object
//   DB3B  LDX #$00
//   DB3D  JSR $DB42        record 0
//   DB40  LDX #$08         record 8
//   DB42  STX $4C          ItemRecordOffset
//   DB44  LDY $0748,X      kind
//   DB47  INY
//   DB48  BEQ $DB36        empty
//   DB4A  LDA $0749,X
//   DB4D  STA $034D        row
//   DB50  LDA $074A,X
//   DB53  STA $034E        column
//   DB56  LDA $074B,X
//   DB59  STA $034C        name table
//   DB5C  JSR $D79F        room-RAM address under the object
//   DB5F  LDX $004C
//   DB62  LDY #$00
//   DB64  LDA ($04),Y
//   DB66  CMP #$A0
//   DB68  BCC $DB36        covered
//   DB6A  LDA $0748,X
//   DB6D  AND #$0F
//   DB6F  ORA #$50
//   DB71  STA $0343        frame
//   DB74  LDA $2D          FrameCounter
//   DB76  LSR A
//   DB77  AND #$03
//   DB79  ORA #$80
//   DB7B  STA $6B          SpriteAttributes: the palette cycle
//   DB7D  LDA $5B          OamIndex
//   DB7F  PHA
//   DB80  JSR $DE4A
//   DB83  PLA
//   DB84  TAX
//   DB85  CPX $005B
//   DB88  BEQ $DB36        no sprite written
//   DB8A  LDY $004C
//   DB8D  LDA $0748,Y
//   DB90  LDY #$00
//   DB92  CMP #$07
//   DB94  BNE $DB99
//   DB96  INY
//   DB97  BNE $DBA1
//   DB99  CMP #$06
//   DB9B  BEQ $DBA1
//   DB9D  CMP #$02
//   DB9F  BNE $DBA7        a key: the kind is pushed
//   DBA1  TYA
//   DBA2  STA $0206,X      the second sprite's attribute
//   DBA5  LDA #$FF         no key
//   DBA7  PHA
//   DBA8  LDX #$00         the player
//   DBAA  LDY #$40         the item object
//   DBAC  JSR $DC7F
//   DBAF  BCS $DC1A        out of reach
//   DBB1  JSR $CBF9        pickup sound
//   DBB4  PLA
//   DBB5  CMP #$FF
//   DBB7  BEQ $DBC3
//   DBB9  STA $09          kind
//   DBBB  LDA $034C        name table
//   DBBE  STA $08
//   DBC0  JSR $DC1C        the key of the item's cell
//   DBC3  LDA $004C        ItemRecordOffset
//   DBC6  TAX
//   DBC7  LDY $0748,X      kind
//   DBCA  CPY #$08
//   DBCC  BCS $DBF6
//   DBCE  CPY #$06
//   DBD0  BCC $DBDA
//   DBD2  LDA $6878        ItemBits
//   DBD5  AND #$3F
//   DBD7  STA $6878
//   DBDA  JSR $DB2F        the kind's bit
//   DBDD  ORA $6878
//   DBE0  STA $6878
//   DBE3  LDA #$FF         release
//   DBE5  STA $0109        ItemPauseRequest
//   DBE8  STA $0748,X      the record is empty
//   DBEB  LDA $79          SpecialRoomState
//   DBED  BEQ $DBF3
//   DBEF  LDA #$01
//   DBF1  STA $79
//   DBF3  JMP $CB73        the player's palette
//   DBF6  BNE $DC13        missiles
//   DBF8  LDY $6877        EnergyTanks
//   DBFB  CPY #$06
//   DBFD  BEQ $DC03
//   DBFF  INY
//   DC00  STY $6877
//   DC03  TYA
//   DC04  JSR $C2C5        << 4
//   DC07  ORA #$09
//   DC09  STA $0107        PlayerEnergy high
//   DC0C  LDA #$99
//   DC0E  STA $0106
//   DC11  BNE $DBE3
//   DC13  LDA #$05
//   DC15  JSR $DD97        five missiles
//   DC18  BNE $DBE3
//   DC1A  PLA              out of reach: the no-key mark
//   DC1B  RTS
//   DC1C  LDA $50          MapColumn
//   DC1E  STA $07
//   DC20  LDA $4F          MapRow
//   DC22  STA $06
//   DC24  LDY #$00         the row
//   DC26  LDA $49          ScrollDirection
//   DC28  LSR A            carry: the direction bit
//   DC29  BEQ $DC2C
//   DC2B  INY              the column
//   DC2C  LDA #$00
//   DC2E  BCC $DC37
//   DC30  LDA $00FC,Y      ScrollY or ScrollX
//   DC33  BEQ $DC37
//   DC35  LDA #$FF         one less
//   DC37  PHA
//   DC38  LDA $FF          PpuCtrlShadow
//   DC3A  EOR $08          the thing's name table
//   DC3C  LSR A            carry: the other name table
//   DC3D  PLA
//   DC3E  ADC $0006,Y
//   DC41  STA $0006,Y
//   DC44  JMP $DC51
//   DC47  INY              the append's end
//   DC48  INY
//   DC49  STY $6886        length
//   DC4C  LDA $07
//   DC4E  RTS
//   DC51  JSR $DC67        pack
//   DC54  LDY $6886        append
//   DC57  LDA $07
//   DC59  CPY #$FD
//   DC5B  BCS $DC4E        full
//   DC5D  STA $6888,Y
//   DC60  LDA $06
//   DC62  STA $6887,Y
//   DC65  BCC $DC47
//   DC67  LDA $07          pack
//   DC69  JSR $C2C4        << 5
//   DC6C  ORA $06
//   DC6E  STA $06
//   DC70  LSR $07
//   DC72  LSR $07
//   DC74  LSR $07
//   DC76  LDA $09          kind
//   DC78  ASL A
//   DC79  ASL A
//   DC7A  ORA $07
//   DC7C  STA $07
//   DC7E  RTS
void func_DB37(int entry) {
    switch (entry) {
        case 1: goto L_DB4D;
        case 2: goto L_DBD0;
        case 3: goto L_DC20;
        case 4: goto L_DBB9;
        case 5: goto L_DB8D;
        case 6: goto L_DB42;
        case 7: goto L_DBE3;
        case 8: goto L_DC1C;
        case 9: goto L_DC1E;
        case 10: goto L_DC51;
        case 11: goto L_DC54;
        case 12: goto L_DC67;
    }
L_DB37:
    lda_imm(ItemDrawSlot);
    sta_zp(game::ObjectSlot);
    ldx_imm(0x00);
    if (jsr_entry(0xDB3D, func_DB37, 6, "func_DB42")) return;
    ldx_imm(0x08);
L_DB42:
    stx_zp(ItemRecordOffset);
    ldy_absx(ItemKind);
    iny();
    if (beq()) return transfer_dispatch(0xDB36);
    lda_absx(ItemRow);
L_DB4D:
    sta_abs(ItemDrawRow);
    lda_absx(ItemColumn);
    sta_abs(ItemDrawColumn);
    lda_absx(ItemNameTable);
    sta_abs(ItemDrawNameTable);
    if (jsr(0xDB5C, func_D79F)) return;
    ldx_abs(ItemRecordOffset);
    ldy_imm(0x00);
    lda_indy(0x04);
    cmp_imm(FirstOpenTile);
    if (bcc()) return transfer_dispatch(0xDB36);
    lda_absx(ItemKind);
    and_imm(0x0F);
    ora_imm(0x50);
    sta_abs(ItemDrawFrame);
    lda_zp(game::FrameCounter);
    lsr_a();
    and_imm(0x03);
    ora_imm(0x80);
    sta_zp(game::SpriteAttributes);
    lda_zp(game::OamIndex);
    pha();
    if (jsr(0xDB80, func_DE4A)) return;
    pla();
    tax();
    cpx_abs(game::OamIndex);
    if (beq()) return transfer_dispatch(0xDB36);
    ldy_abs(ItemRecordOffset);
L_DB8D:
    lda_absy(ItemKind);
    ldy_imm(0x00);
    cmp_imm(0x07);
    if (bne()) goto L_DB99;
    iny();
    if (bne()) goto L_DBA1;
L_DB99:
    cmp_imm(0x06);
    if (beq()) goto L_DBA1;
    cmp_imm(0x02);
    if (bne()) goto L_DBA7;
L_DBA1:
    tya();
    sta_absx(game::OamBuffer + 6);
    lda_imm(NoKey);
L_DBA7:
    pha();
    ldx_imm(0x00);
    ldy_imm(ItemDrawSlot);
    if (jsr(0xDBAC, func_DC7F)) return;
    if (bcs()) goto L_DC1A;
    if (jsr(0xDBB1, func_CBF9)) return;
    pla();
    cmp_imm(NoKey);
    if (beq()) goto L_DBC3;
L_DBB9:
    sta_zp(0x09);
    lda_abs(ItemDrawNameTable);
    sta_zp(0x08);
    if (jsr(0xDBC0, func_DC1C)) return;
L_DBC3:
    lda_abs(ItemRecordOffset);
    tax();
    ldy_absx(ItemKind);
    cpy_imm(0x08);
    if (bcs()) goto L_DBF6;
    cpy_imm(0x06);
L_DBD0:
    if (bcc()) goto L_DBDA;
    lda_abs(game::ItemBits);
    and_imm(0x3F);
    sta_abs(game::ItemBits);
L_DBDA:
    if (jsr(0xDBDA, func_DB2F)) return;
    ora_abs(game::ItemBits);
    sta_abs(game::ItemBits);
L_DBE3:
    lda_imm(0xFF);
    sta_abs(ItemPauseRequest);
    sta_absx(ItemKind);
    lda_zp(game::SpecialRoomState);
    if (beq()) goto L_DBF3;
    lda_imm(0x01);
    sta_zp(game::SpecialRoomState);
L_DBF3:
    return jmp_to(func_CB73);
L_DBF6:
    if (bne()) goto L_DC13;
    ldy_abs(game::EnergyTanks);
    cpy_imm(0x06);
    if (beq()) goto L_DC03;
    iny();
    sty_abs(game::EnergyTanks);
L_DC03:
    tya();
    if (jsr(0xDC04, func_C2C5)) return;
    ora_imm(0x09);
    sta_abs(game::PlayerEnergy + 1);
    lda_imm(0x99);
    sta_abs(game::PlayerEnergy);
    if (bne_back()) goto L_DBE3;
L_DC13:
    lda_imm(0x05);
    if (jsr(0xDC15, func_DD97)) return;
    if (bne_back()) goto L_DBE3;
L_DC1A:
    pla();
    return rts();
L_DC1C:
    lda_zp(game::MapColumn);
L_DC1E:
    sta_zp(0x07);
L_DC20:
    lda_zp(game::MapRow);
    sta_zp(0x06);
    ldy_imm(0x00);
    lda_zp(game::ScrollDirection);
    lsr_a();
    if (beq()) goto L_DC2C;
    iny();
L_DC2C:
    lda_imm(0x00);
    if (bcc()) goto L_DC37;
    lda_absy(game::ScrollY);
    if (beq()) goto L_DC37;
    lda_imm(0xFF);
L_DC37:
    pha();
    lda_zp(game::PpuCtrlShadow);
    eor_zp(0x08);
    lsr_a();
    pla();
    adc_absy(0x0006);
    sta_absy(0x0006);
    jmp();
    goto L_DC51;
L_DC47:
    iny();
    iny();
    sty_abs(CollectedLength);
    lda_zp(0x07);
L_DC4E:
    return rts();
L_DC51:
    if (jsr_entry(0xDC51, func_DB37, 12, "func_DC67")) return;
L_DC54:
    ldy_abs(CollectedLength);
    lda_zp(0x07);
    cpy_imm(FullLength);
    if (bcs_back()) goto L_DC4E;
    sta_absy(CollectedKeys + 1);
    lda_zp(0x06);
    sta_absy(CollectedKeys);
    if (bcc_back()) goto L_DC47;
L_DC67:
    lda_zp(0x07);
    if (jsr(0xDC69, func_C2C4)) return;
    ora_zp(0x06);
    sta_zp(0x06);
    lsr_zp(0x07);
    lsr_zp(0x07);
    lsr_zp(0x07);
    lda_zp(0x09);
    asl_a();
    asl_a();
    ora_zp(0x07);
    sta_zp(0x07);
    return rts();
}

void func_DB37() {
    ROUTINE_ENTRY(func_DB37, 0);
}
void func_DB4D() { ROUTINE_ENTRY(func_DB37, 1); }
void func_DBD0() { ROUTINE_ENTRY(func_DB37, 2); }
void func_DC20() { ROUTINE_ENTRY(func_DB37, 3); }
void func_DBB9() { ROUTINE_ENTRY(func_DB37, 4); }
void func_DB8D() { ROUTINE_ENTRY(func_DB37, 5); }
void func_DB42() { ROUTINE_ENTRY(func_DB37, 6); }
void func_DBE3() { ROUTINE_ENTRY(func_DB37, 7); }
void func_DC1C() { ROUTINE_ENTRY(func_DB37, 8); }
void func_DC1E() {
    ROUTINE_ENTRY(func_DB37, 9);
}
void func_DC1E_b1() { ROUTINE_ENTRY(func_DB37, 9); }
void func_DC1E_b2() { ROUTINE_ENTRY(func_DB37, 9); }
void func_DC1E_b3() { ROUTINE_ENTRY(func_DB37, 9); }
void func_DC1E_b4() { ROUTINE_ENTRY(func_DB37, 9); }
void func_DC1E_b5() { ROUTINE_ENTRY(func_DB37, 9); }
void func_DC51() { ROUTINE_ENTRY(func_DB37, 10); }
void func_DC54() {
    ROUTINE_ENTRY(func_DB37, 11);
}
void func_DC67() {
    ROUTINE_ENTRY(func_DB37, 12);
}
