// The start of a game from password bytes: a confirmed password is decoded
// and tested; a valid one (or the restart after the closing screens) is
// written back into the game state, the player placed and the area's bank
// requested, which ends the title program.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
// Work bytes of the list rebuild and the record count.
constexpr uint8_t TankCount = 0x00;
constexpr uint8_t ListEnd = 0x01;      // the list length while counting
constexpr uint8_t Counter = 0x02;      // pre-shift passes; container records
constexpr uint8_t ByteNumber = 0x05;
constexpr uint8_t BitNumber = 0x06;
constexpr uint8_t EndIndex = 0x07;
constexpr uint8_t ShiftByte = 0x08;
constexpr uint8_t RunningIndex = 0x09;
constexpr uint8_t RecordSecond = 0x01;  // the appended record's second byte
}  // namespace

// A password has been confirmed: decode, test, then start the game or go
// back to the entry screen with the error sound and the notice.
//
//   8C5E  JSR $8F60        decode
//   8C61  JSR $8DDE        validity test
//   8C64  BCC $8C77
//   8C66  LDA $0684        SoundRequests
//   8C69  ORA #$01
//   8C6B  STA $0684
//   8C6E  LDA #$0C
//   8C70  STA $2C          SlowTimer: the notice row
//   8C72  LDA #$18
//   8C74  STA $1F          TitleState 24
//   8C76  RTS
//   8C77  JMP $92D4        start the game
void func_8C5E_b0() {
    ROUTINE();
    if (jsr(0x8C5E, func_8F60_b0)) return;
    if (jsr(0x8C61, func_8DDE_b0)) return;
    if (bcc()) goto L_8C77;
    lda_abs(game::SoundRequests + 4);
    ora_imm(0x01);
    sta_abs(game::SoundRequests + 4);
    lda_imm(0x0C);
    sta_zp(game::SlowTimer);
    lda_imm(0x18);
    sta_zp(game::TitleState);
    return rts();
L_8C77:
    return jmp_to(func_92D4_b0);
}

// Rebuilds CollectedList from bytes 0-7: positions 0-58, bit 0 upward in each
// byte, one PasswordKeyTable record per set bit. The entries at $8BF5 (the
// pre-shift loop), $8C03 (the load of the next byte) and $8C0A (the head of
// the bit loop) run on with the work bytes as they stand.
//
//   8BD4  LDA #$00
//   8BD6  STA $6886        CollectedList length
//   8BD9  STA $05          byte number
//   8BDB  STA $06          bit number
//   8BDD  STA $09          running index
//   8BDF  LDA #$3B
//   8BE1  STA $07          end index 59
//   8BE3  LDA $6988        byte 0
//   8BE6  STA $08
//   8BE8  LDA $06
//   8BEA  BEQ $8C0A        no bits to skip
//   8BEC  LDA #$01
//   8BEE  STA $02
//   8BF0  CLC
//   8BF1  JMP $8BF5
//   8BF5  ROR $08                                      entry 1
//   8BF7  INC $02
//   8BF9  LDA $06
//   8BFB  CMP $02
//   8BFD  BCS $8BF5
//   8BFF  JMP $8C0A
//   8C03  LDY $05                                      entry 2
//   8C05  LDA $6988,Y
//   8C08  STA $08
//   8C0A  ROR $08                                      entry 3
//   8C0C  BCC $8C11
//   8C0E  JSR $8C39        append the record
//   8C11  LDA $06
//   8C13  CMP #$07
//   8C15  BCS $8C22
//   8C17  INC $06
//   8C19  INC $09
//   8C1B  LDA $09
//   8C1D  CMP $07
//   8C1F  BNE $8C0A
//   8C21  RTS
//   8C22  LDA #$00
//   8C24  STA $06
//   8C26  INC $05
//   8C28  INC $09
//   8C2A  LDA $09
//   8C2C  CMP $07
//   8C2E  BNE $8C03
//   8C30  RTS
void func_8BD4_b0(int entry) {
    switch (entry) {
        case 1: goto L_8BF5;
        case 2: goto L_8C03;
        case 3: goto L_8C0A;
    }
L_8BD4:
    lda_imm(0x00);
    sta_abs(game::CollectedList);
    sta_zp(ByteNumber);
    sta_zp(BitNumber);
    sta_zp(RunningIndex);
    lda_imm(0x3B);
    sta_zp(EndIndex);
    lda_abs(game::PasswordBytes);
    sta_zp(ShiftByte);
    lda_zp(BitNumber);
    if (beq()) goto L_8C0A;
    lda_imm(0x01);
    sta_zp(Counter);
    clc();
    jmp();
    goto L_8BF5;
L_8BF5:
    ror_zp(ShiftByte);
    inc_zp(Counter);
    lda_zp(BitNumber);
    cmp_zp(Counter);
    if (bcs_back()) goto L_8BF5;
    jmp();
    goto L_8C0A;
L_8C03:
    ldy_zp(ByteNumber);
    lda_absy(game::PasswordBytes);
    sta_zp(ShiftByte);
L_8C0A:
    ror_zp(ShiftByte);
    if (bcc()) goto L_8C11;
    if (jsr(0x8C0E, func_8C39_b0)) return;
L_8C11:
    lda_zp(BitNumber);
    cmp_imm(0x07);
    if (bcs()) goto L_8C22;
    inc_zp(BitNumber);
    inc_zp(RunningIndex);
    lda_zp(RunningIndex);
    cmp_zp(EndIndex);
    if (bne_back()) goto L_8C0A;
    return rts();
L_8C22:
    lda_imm(0x00);
    sta_zp(BitNumber);
    inc_zp(ByteNumber);
    inc_zp(RunningIndex);
    lda_zp(RunningIndex);
    cmp_zp(EndIndex);
    if (bne_back()) goto L_8C03;
    return rts();
}

void func_8BD4_b0() { ROUTINE_ENTRY(func_8BD4_b0, 0); }
void func_8BF5_b0() { ROUTINE_ENTRY(func_8BD4_b0, 1); }
void func_8C03_b0() { ROUTINE_ENTRY(func_8BD4_b0, 2); }
void func_8C0A_b0() { ROUTINE_ENTRY(func_8BD4_b0, 3); }

// Appends PasswordKeyTable entry 8 x $05 + $06 to CollectedList.
//
//   8C39  LDA $05
//   8C3B  JSR $C2C6        x 8
//   8C3E  CLC
//   8C3F  ADC $06
//   8C41  ASL A
//   8C42  TAY
//   8C43  LDA $902A,Y      PasswordKeyTable, second byte
//   8C46  STA $01
//   8C48  LDA $9029,Y      first byte
//   8C4B  LDY $6886        CollectedList length
//   8C4E  STA $6887,Y
//   8C51  INY
//   8C52  LDA $01
//   8C54  STA $6887,Y
//   8C57  INY
//   8C58  STY $6886
//   8C5B  RTS
void func_8C39_b0() {
    ROUTINE();
    lda_zp(ByteNumber);
    if (jsr(0x8C3B, func_C2C6)) return;
    clc();
    adc_zp(BitNumber);
    asl_a();
    tay();
    lda_absy(game::PasswordKeyTable + 1);
    sta_zp(RecordSecond);
    lda_absy(game::PasswordKeyTable);
    ldy_abs(game::CollectedList);
    sta_absy(game::CollectedList + 1);
    iny();
    lda_zp(RecordSecond);
    sta_absy(game::CollectedList + 1);
    iny();
    sty_abs(game::CollectedList);
    return rts();
}

// Writes the decoded bytes into the game state, unless the special password
// was used.
//
//   8D12  LDA $69B2        SpecialStartFlag
//   8D15  BNE $8D37
//   8D17  JSR $8BD4        CollectedList
//   8D1A  JSR $8D3D        items, missiles, flags, tanks, capacity
//   8D1D  LDY #$00
//   8D1F  LDA $6990        byte 8
//   8D22  BPL $8D25
//   8D24  INY
//   8D25  STY $69B3        PaletteSetFlag
//   8D28  AND #$3F
//   8D2A  STA $74          AreaNumber
//   8D2C  LDY #$03
//   8D2E  LDA $6993,Y      bytes 11-14
//   8D31  STA $687D,Y      PlayTime
//   8D34  DEY
//   8D35  BPL $8D2E
//   8D37  RTS
void func_8D12_b0() {
    ROUTINE();
    lda_abs(game::SpecialStartFlag);
    if (bne()) goto L_8D37;
    if (jsr(0x8D17, func_8BD4_b0)) return;
    if (jsr(0x8D1A, func_8D3D_b0)) return;
    ldy_imm(0x00);
    lda_abs(game::PasswordBytes + 8);
    if (bpl()) goto L_8D25;
    iny();
L_8D25:
    sty_abs(game::PaletteSetFlag);
    and_imm(0x3F);
    sta_zp(game::AreaNumber);
    ldy_imm(0x03);
L_8D2E:
    lda_absy(game::PasswordBytes + 11);
    sta_absy(game::PlayTime);
    dey();
    if (bpl_back()) goto L_8D2E;
L_8D37:
    return rts();
}

// Items, missiles and PairFlags from bytes 9, 10 and 15; EnergyTanks (at
// most 6) and MissileCapacity from the records of the rebuilt list: only
// records that lie inside its length are counted, so stale keys beyond it
// change nothing. The capacity is 5 per container record, plus 75 per
// non-zero PairFlags byte, with the carry running on from one addition to
// the next and 255 once an addition passes it. $8D95 is the head of the
// record loop, $8DA9 the step to the next record.
//
//   8D3D  LDA $6991        byte 9
//   8D40  STA $6878        ItemBits
//   8D43  LDA $6992        byte 10
//   8D46  STA $6879        MissileCount
//   8D49  LDA $6997        byte 15: bit 7
//   8D4C  AND #$80
//   8D4E  STA $687B        PairFlags byte 0
//   8D51  LDA $6997        bit 6 -> $01
//   8D54  AND #$40
//   8D56  BEQ $8D60
//   8D58  LDA $687B
//   8D5B  ORA #$01
//   8D5D  STA $687B
//   8D60  LDA $6997        bit 5 -> $80
//   8D63  AND #$20
//   8D65  ASL A
//   8D66  ASL A
//   8D67  STA $687C        PairFlags byte 1
//   8D6A  LDA $6997        bit 4 -> $02
//   8D6D  AND #$10
//   8D6F  BEQ $8D79
//   8D71  LDA $687C
//   8D74  ORA #$02
//   8D76  STA $687C
//   8D79  LDA #$00
//   8D7B  STA $00          tank records
//   8D7D  STA $02          container records
//   8D7F  LDA $6886        CollectedList length
//   8D82  STA $01
//   8D84  LDY #$FF
//   8D86  BNE $8DA9        always taken: the first record
//   8D95  LDA $6887,Y      second key byte               entry 1
//   8D98  AND #$FC
//   8D9A  CMP #$20
//   8D9C  BNE $8DA2
//   8D9E  INC $00          a tank record
//   8DA0  BNE $8DA9
//   8DA2  CMP #$24
//   8DA4  BNE $8DA9
//   8DA6  INC $0002        a container record
//   8DA9  INY                                            entry 2
//   8DAA  INY
//   8DAB  CPY $01          the record's second byte inside the list?
//   8DAD  BCC $8D95
//   8DAF  LDA $00
//   8DB1  CMP #$06
//   8DB3  BCC $8DB7
//   8DB5  LDA #$06
//   8DB7  STA $6877        EnergyTanks
//   8DBA  LDA #$00
//   8DBC  LDX $02
//   8DBE  BEQ $8DC6        no container: the carry of the compare runs on
//   8DC0  CLC
//   8DC1  ADC #$05
//   8DC3  DEX
//   8DC4  BNE $8DC1
//   8DC6  LDY $687B
//   8DC9  BEQ $8DCF
//   8DCB  ADC #$4B
//   8DCD  BCS $8DD8
//   8DCF  LDY $687C
//   8DD2  BEQ $8DDA
//   8DD4  ADC #$4B
//   8DD6  BCC $8DDA
//   8DD8  LDA #$FF
//   8DDA  STA $687A        MissileCapacity
//   8DDD  RTS
void func_8D3D_b0(int entry) {
    switch (entry) {
        case 1: goto L_8D95;
        case 2: goto L_8DA9;
    }
L_8D3D:
    lda_abs(game::PasswordBytes + 9);
    sta_abs(game::ItemBits);
    lda_abs(game::PasswordBytes + 10);
    sta_abs(game::MissileCount);
    lda_abs(game::PasswordBytes + 15);
    and_imm(0x80);
    sta_abs(game::PairFlags);
    lda_abs(game::PasswordBytes + 15);
    and_imm(0x40);
    if (beq()) goto L_8D60;
    lda_abs(game::PairFlags);
    ora_imm(0x01);
    sta_abs(game::PairFlags);
L_8D60:
    lda_abs(game::PasswordBytes + 15);
    and_imm(0x20);
    asl_a();
    asl_a();
    sta_abs(game::PairFlags + 1);
    lda_abs(game::PasswordBytes + 15);
    and_imm(0x10);
    if (beq()) goto L_8D79;
    lda_abs(game::PairFlags + 1);
    ora_imm(0x02);
    sta_abs(game::PairFlags + 1);
L_8D79:
    lda_imm(0x00);
    sta_zp(TankCount);
    sta_zp(Counter);
    lda_abs(game::CollectedList);
    sta_zp(ListEnd);
    ldy_imm(0xFF);
    if (bne()) goto L_8DA9;
L_8D95:
    lda_absy(game::CollectedList + 1);
    and_imm(0xFC);
    cmp_imm(0x20);
    if (bne()) goto L_8DA2;
    inc_zp(TankCount);
    if (bne()) goto L_8DA9;
L_8DA2:
    cmp_imm(0x24);
    if (bne()) goto L_8DA9;
    inc_abs(Counter);
L_8DA9:
    iny();
    iny();
    cpy_zp(ListEnd);
    if (bcc_back()) goto L_8D95;
    lda_zp(TankCount);
    cmp_imm(0x06);
    if (bcc()) goto L_8DB7;
    lda_imm(0x06);
L_8DB7:
    sta_abs(game::EnergyTanks);
    lda_imm(0x00);
    ldx_zp(Counter);
    if (beq()) goto L_8DC6;
    clc();
L_8DC1:
    adc_imm(0x05);
    dex();
    if (bne_back()) goto L_8DC1;
L_8DC6:
    ldy_abs(game::PairFlags);
    if (beq()) goto L_8DCF;
    adc_imm(0x4B);
    if (bcs()) goto L_8DD8;
L_8DCF:
    ldy_abs(game::PairFlags + 1);
    if (beq()) goto L_8DDA;
    adc_imm(0x4B);
    if (bcc()) goto L_8DDA;
L_8DD8:
    lda_imm(0xFF);
L_8DDA:
    sta_abs(game::MissileCapacity);
    return rts();
}

void func_8D3D_b0() { ROUTINE_ENTRY(func_8D3D_b0, 0); }
void func_8D95_b0() { ROUTINE_ENTRY(func_8D3D_b0, 1); }
void func_8DA9_b0() { ROUTINE_ENTRY(func_8D3D_b0, 2); }

// The start of a game from PasswordBytes: title variables cleared, the bytes
// applied, the player placed at the area's start, ResumeCount counted,
// GameState 1, the game's graphics loaded and the area's bank requested.
//
//   92D4  JSR $C1D4        zero page $33-$DF = 0
//   92D7  JSR $C578        $0100-$010F = 0
//   92DA  JSR $8D12        apply the bytes
//   92DD  LDA #$00
//   92DF  STA $5B          OamIndex
//   92E1  STA $4B          ObjectSlot
//   92E3  STA $6B          SpriteAttributes
//   92E5  STA $030C        player name_table
//   92E8  JSR $CB8E        sound request
//   92EB  LDA #$5A
//   92ED  STA $0303        player frame
//   92F0  LDY #$00
//   92F2  LDA $74          AreaNumber
//   92F4  AND #$0F
//   92F6  BEQ $92F9
//   92F8  INY
//   92F9  LDA $9325,Y      ResumeRow
//   92FC  STA $030D
//   92FF  LDA $9328,Y      ResumeColumn
//   9302  STA $030E
//   9305  INC $6881        ResumeCount
//   9308  BNE $930D
//   930A  INC $6882
//   930D  LDA #$01
//   930F  STA $1E          GameState
//   9311  JSR $C45D        screen and NMI off
//   9314  JSR $C5DC        the game's graphics
//   9317  JSR $C487        NMI on
//   931A  LDA $74
//   931C  AND #$0F
//   931E  TAX
//   931F  LDA $CA30,X      the area's bank + 1
//   9322  STA $24          BankRequest
//   9324  RTS
void func_92D4_b0() {
    ROUTINE();
    if (jsr(0x92D4, func_C1D4)) return;
    if (jsr(0x92D7, func_C578)) return;
    if (jsr(0x92DA, func_8D12_b0)) return;
    lda_imm(0x00);
    sta_zp(game::OamIndex);
    sta_zp(game::ObjectSlot);
    sta_zp(game::SpriteAttributes);
    sta_abs(game::PlayerObject + 0x0C);
    if (jsr(0x92E8, func_CB8E)) return;
    lda_imm(0x5A);
    sta_abs(game::PlayerObject + 0x03);
    ldy_imm(0x00);
    lda_zp(game::AreaNumber);
    and_imm(0x0F);
    if (beq()) goto L_92F9;
    iny();
L_92F9:
    lda_absy(game::ResumeRow);
    sta_abs(game::PlayerObject + 0x0D);
    lda_absy(game::ResumeColumn);
    sta_abs(game::PlayerObject + 0x0E);
    inc_abs(game::ResumeCount);
    if (bne()) goto L_930D;
    inc_abs(game::ResumeCount + 1);
L_930D:
    lda_imm(0x01);
    sta_zp(game::GameState);
    if (jsr(0x9311, func_C45D)) return;
    if (jsr(0x9314, func_C5DC)) return;
    if (jsr(0x9317, func_C487)) return;
    lda_zp(game::AreaNumber);
    and_imm(0x0F);
    tax();
    lda_absx(game::AreaToBankTable);
    sta_zp(game::BankRequest);
    return rts();
}

// Closing screen, last state: with Start held the game restarts from
// password bytes built from the items of the finished game (area 0, no
// missiles, play time 0); otherwise it returns through $9A38.
//
//   9A39  LDA $14          PadHeld, pad 1
//   9A3B  AND #$10         Start
//   9A3D  BEQ $9A38
//   9A3F  LDA #$00         the restart set-up
//   9A41  LDY #$11
//   9A43  STA $6988,Y      PasswordBytes 0-17
//   9A46  DEY
//   9A47  BPL $9A43
//   9A49  TAY
//   9A4A  STA $6887,Y      $6887-$6986
//   9A4D  INY
//   9A4E  BNE $9A4A
//   9A50  LDA $6878        ItemBits
//   9A53  AND #$10
//   9A55  BEQ $9A5C
//   9A57  LDA #$01
//   9A59  STA $6988
//   9A5C  LDA $6878
//   9A5F  AND #$01
//   9A61  BEQ $9A6B
//   9A63  LDA $6988
//   9A66  ORA #$40
//   9A68  STA $6988
//   9A6B  LDA $6878
//   9A6E  AND #$20
//   9A70  BEQ $9A77
//   9A72  LDA #$08
//   9A74  STA $6989
//   9A77  LDA $6878
//   9A7A  AND #$02
//   9A7C  BEQ $9A83
//   9A7E  LDA #$01
//   9A80  STA $698B
//   9A83  LDA $6878
//   9A86  AND #$10
//   9A88  BEQ $9A92
//   9A8A  LDA $698B
//   9A8D  ORA #$04
//   9A8F  STA $698B
//   9A92  LDA $6878
//   9A95  STA $6991        byte 9
//   9A98  LDA #$00
//   9A9A  LDX $69B3        PaletteSetFlag
//   9A9D  BEQ $9AA1
//   9A9F  LDA #$80
//   9AA1  STA $6990        byte 8
//   9AA4  JMP $92D4
void func_9A39_b0() {
    ROUTINE();
    lda_zp(game::PadHeld);
    and_imm(0x10);
    if (beq()) return transfer(func_9A38_b0);
    lda_imm(0x00);
    ldy_imm(0x11);
L_9A43:
    sta_absy(game::PasswordBytes);
    dey();
    if (bpl_back()) goto L_9A43;
    tay();
L_9A4A:
    sta_absy(game::CollectedList + 1);
    iny();
    if (bne_back()) goto L_9A4A;
    lda_abs(game::ItemBits);
    and_imm(0x10);
    if (beq()) goto L_9A5C;
    lda_imm(0x01);
    sta_abs(game::PasswordBytes);
L_9A5C:
    lda_abs(game::ItemBits);
    and_imm(0x01);
    if (beq()) goto L_9A6B;
    lda_abs(game::PasswordBytes);
    ora_imm(0x40);
    sta_abs(game::PasswordBytes);
L_9A6B:
    lda_abs(game::ItemBits);
    and_imm(0x20);
    if (beq()) goto L_9A77;
    lda_imm(0x08);
    sta_abs(game::PasswordBytes + 1);
L_9A77:
    lda_abs(game::ItemBits);
    and_imm(0x02);
    if (beq()) goto L_9A83;
    lda_imm(0x01);
    sta_abs(game::PasswordBytes + 3);
L_9A83:
    lda_abs(game::ItemBits);
    and_imm(0x10);
    if (beq()) goto L_9A92;
    lda_abs(game::PasswordBytes + 3);
    ora_imm(0x04);
    sta_abs(game::PasswordBytes + 3);
L_9A92:
    lda_abs(game::ItemBits);
    sta_abs(game::PasswordBytes + 9);
    lda_imm(0x00);
    ldx_abs(game::PaletteSetFlag);
    if (beq()) goto L_9AA1;
    lda_imm(0x80);
L_9AA1:
    sta_abs(game::PasswordBytes + 8);
    return jmp_to(func_92D4_b0);
}
