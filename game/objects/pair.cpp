// The pair object of page-3 slot $60: two halves drawn from one record, each
// enabled by its progress flag; a touched enabled half rises 16 rows and is
// marked done, its blocks written into the room; when both are done the row
// of eight block records starts once.
#include "game/collision/routines.h"
#include "game/objects/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t PairSlot = 0x60;
constexpr uint16_t PairStatus = 0x0360;
constexpr uint16_t PairFrame = 0x0363;
constexpr uint16_t PairNameTable = 0x036C;
constexpr uint16_t PairRow = 0x036D;
constexpr uint16_t PairColumn = 0x036E;
constexpr uint16_t HalfState = 0x0304;   // ,X with X = $60/$61: $0364/$0365
constexpr uint16_t TouchCount = 0x0306;  // ,X: $0366/$0367
constexpr uint16_t HalfRow = 0x030F;     // ,X: $036F/$0370
constexpr uint16_t HalfFlag = 0x681B;    // ,X: PairFlags $687B/$687C
constexpr uint16_t PairFlag0 = 0x687B;
constexpr uint16_t PairFlag1 = 0x687C;
constexpr uint16_t PairHalfColumns = 0xDA39;
constexpr uint16_t PairHalfFrames = 0xDA3B;
constexpr uint16_t PairBlockAddressLow = 0xDAD2;
constexpr uint16_t PairBlockAddressHigh = 0xDAD6;
constexpr uint16_t BlockRequestBlock = 0x05C3;
constexpr uint16_t BlockRequestAddress = 0x05C8;
constexpr uint8_t BlockRequestSlot = 0xC0;
constexpr uint16_t PairRowStarted = 0x0054;
constexpr uint16_t ScrollRequest = 0x0056;
constexpr uint16_t RiseSound = 0x0683;
constexpr uint16_t AuxStatus = game::AuxObjectTable + 0x00;
}  // namespace

// Per frame: status 1 writes the base blocks, status 2 the done blocks of
// the halves whose flags have bit 7; both halves are stepped and drawn; then
// the row of block records.
//
//   D9D4  LDA #$60
//   D9D6  STA $4B          ObjectSlot
//   D9D8  LDY $0360        status
//   D9DB  BEQ $D9D3        no object: the RTS of $D9D3
//   D9DD  DEY
//   D9DE  BNE $D9ED
//   D9E0  JSR $DAB0        block 0
//   D9E3  LDY #$01
//   D9E5  JSR $DAB0        block 1
//   D9E8  BCS $D9ED        the buffer was full
//   D9EA  INC $0360
//   D9ED  LDY $0360
//   D9F0  CPY #$02
//   D9F2  BNE $DA0D
//   D9F4  BIT $687B        half 0 done
//   D9F7  BPL $D9FE
//   D9F9  LDY #$02
//   D9FB  JSR $DAB0        block 2
//   D9FE  BIT $687C        half 1 done
//   DA01  BPL $DA08
//   DA03  LDY #$03
//   DA05  JSR $DAB0        block 3
//   DA08  BCS $DA0D
//   DA0A  INC $0360
//   DA0D  LDX #$60         half 0
//   DA0F  JSR $DA1A
//   DA12  LDX #$61         half 1
//   DA14  JSR $DA1A
//   DA17  JMP $DADA        the row of block records
void func_D9D4() {
    ROUTINE();
    lda_imm(PairSlot);
    sta_zp(game::ObjectSlot);
    ldy_abs(PairStatus);
    if (beq()) return transfer_dispatch(0xD9D3);
    dey();
    if (bne()) goto L_D9ED;
    if (jsr(0xD9E0, func_DAB0)) return;
    ldy_imm(0x01);
    if (jsr(0xD9E5, func_DAB0)) return;
    if (bcs()) goto L_D9ED;
    inc_abs(PairStatus);
L_D9ED:
    ldy_abs(PairStatus);
    cpy_imm(0x02);
    if (bne()) goto L_DA0D;
    bit_abs(PairFlag0);
    if (bpl()) goto L_D9FE;
    ldy_imm(0x02);
    if (jsr(0xD9FB, func_DAB0)) return;
L_D9FE:
    bit_abs(PairFlag1);
    if (bpl()) goto L_DA08;
    ldy_imm(0x03);
    if (jsr(0xDA05, func_DAB0)) return;
L_DA08:
    if (bcs()) goto L_DA0D;
    inc_abs(PairStatus);
L_DA0D:
    ldx_imm(PairSlot);
    if (jsr(0xDA0F, func_DA1A)) return;
    ldx_imm(PairSlot + 1);
    if (jsr(0xDA14, func_DA1A)) return;
    return jmp_to(func_DADA);
}

// One half (X = $60 or $61): the rise step, the position and the trigger,
// the frame, and the drawing (an enabled half on odd frames only). The rise
// step: a half not done is idle (1) or, while its row's low nibble is not 0,
// rising (2) one row a frame; at the nibble 0 it is done ($83, flag $82) and
// its blocks X AND 1 and that + 2 are written. Entries: 0 $DA1A, 1 $DA20,
// 2 $DA21 (A = X), 3 $DA4C (Z from the row's nibble), 4 $DA2D (N and Z from
// the flag).
//
//   DA1A  JSR $DA3D        rise step
//   DA1D  JSR $DA7C        position and trigger
//   DA20  TXA
//   DA21  AND #$01
//   DA23  TAY
//   DA24  LDA $DA3B,Y      PairHalfFrames
//   DA27  STA $0363
//   DA2A  LDA $681B,X      the half's flag
//   DA2D  BEQ $DA36
//   DA2F  BMI $DA36
//   DA31  LDA $2D          FrameCounter
//   DA33  LSR A
//   DA34  BCC $DA7B        enabled, even frame: not drawn
//   DA36  JMP $DE4A
//   DA3D  LDA $0304,X      half state
//   DA40  BMI $DA7B        done
//   DA42  LDA #$01
//   DA44  STA $0304,X
//   DA47  LDA $030F,X      half row
//   DA4A  AND #$0F
//   DA4C  BEQ $DA7B        not rising
//   DA4E  INC $0304,X
//   DA51  DEC $030F,X
//   DA54  LDA $030F,X
//   DA57  AND #$0F
//   DA59  BNE $DA7B
//   DA5B  LDA $0304,X      the rise is over
//   DA5E  ORA #$80
//   DA60  STA $0304,X
//   DA63  STA $681B,X      the flag: done
//   DA66  INC $0304,X
//   DA69  TXA
//   DA6A  PHA
//   DA6B  AND #$01
//   DA6D  PHA
//   DA6E  TAY
//   DA6F  JSR $DAB0        base block of the half
//   DA72  PLA
//   DA73  TAY
//   DA74  INY
//   DA75  INY
//   DA76  JSR $DAB0        done block of the half
//   DA79  PLA
//   DA7A  TAX
//   DA7B  RTS
void func_DA1A(int entry) {
    switch (entry) {
        case 1: goto L_DA20;
        case 2: goto L_DA21;
        case 3: goto L_DA4C;
        case 4: goto L_DA2D;
    }
L_DA1A:
    if (jsr(0xDA1A, func_DA3D)) return;
    if (jsr(0xDA1D, func_DA7C)) return;
L_DA20:
    txa();
L_DA21:
    and_imm(0x01);
    tay();
    lda_absy(PairHalfFrames);
    sta_abs(PairFrame);
    lda_absx(HalfFlag);
L_DA2D:
    if (beq()) goto L_DA36;
    if (bmi()) goto L_DA36;
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) goto L_DA7B;
L_DA36:
    return jmp_to(func_DE4A);
    lda_absx(HalfState);
    if (bmi()) goto L_DA7B;
    lda_imm(0x01);
    sta_absx(HalfState);
    lda_absx(HalfRow);
    and_imm(0x0F);
L_DA4C:
    if (beq()) goto L_DA7B;
    inc_absx(HalfState);
    dec_absx(HalfRow);
    lda_absx(HalfRow);
    and_imm(0x0F);
    if (bne()) goto L_DA7B;
    lda_absx(HalfState);
    ora_imm(0x80);
    sta_absx(HalfState);
    sta_absx(HalfFlag);
    inc_absx(HalfState);
    txa();
    pha();
    and_imm(0x01);
    pha();
    tay();
    if (jsr(0xDA6F, func_DAB0)) return;
    pla();
    tay();
    iny();
    iny();
    if (jsr(0xDA76, func_DAB0)) return;
    pla();
    tax();
L_DA7B:
    return rts();
}

void func_DA1A() { ROUTINE_ENTRY(func_DA1A, 0); }
void func_DA20() { ROUTINE_ENTRY(func_DA1A, 1); }
void func_DA21() { ROUTINE_ENTRY(func_DA1A, 2); }
void func_DA4C() { ROUTINE_ENTRY(func_DA1A, 3); }
void func_DA2D() { ROUTINE_ENTRY(func_DA1A, 4); }

// The rise step of half X on its own.
//
//   DA3D  LDA $0304,X      half state
//   DA40  BMI $DA7B        done
//   DA42  LDA #$01
//   DA44  STA $0304,X
//   DA47  LDA $030F,X      half row
//   DA4A  AND #$0F
//   DA4C  BEQ $DA7B        not rising
//   DA4E  INC $0304,X
//   DA51  DEC $030F,X
//   DA54  LDA $030F,X
//   DA57  AND #$0F
//   DA59  BNE $DA7B
//   DA5B  LDA $0304,X      the rise is over
//   DA5E  ORA #$80
//   DA60  STA $0304,X
//   DA63  STA $681B,X      the flag: done
//   DA66  INC $0304,X
//   DA69  TXA
//   DA6A  PHA
//   DA6B  AND #$01
//   DA6D  PHA
//   DA6E  TAY
//   DA6F  JSR $DAB0        base block of the half
//   DA72  PLA
//   DA73  TAY
//   DA74  INY
//   DA75  INY
//   DA76  JSR $DAB0        done block of the half
//   DA79  PLA
//   DA7A  TAX
//   DA7B  RTS
void func_DA3D() {
    ROUTINE();
    lda_absx(HalfState);
    if (bmi()) goto L_DA7B;
    lda_imm(0x01);
    sta_absx(HalfState);
    lda_absx(HalfRow);
    and_imm(0x0F);
    if (beq()) goto L_DA7B;
    inc_absx(HalfState);
    dec_absx(HalfRow);
    lda_absx(HalfRow);
    and_imm(0x0F);
    if (bne()) goto L_DA7B;
    lda_absx(HalfState);
    ora_imm(0x80);
    sta_absx(HalfState);
    sta_absx(HalfFlag);
    inc_absx(HalfState);
    txa();
    pha();
    and_imm(0x01);
    pha();
    tay();
    if (jsr(0xDA6F, func_DAB0)) return;
    pla();
    tay();
    iny();
    iny();
    if (jsr(0xDA76, func_DAB0)) return;
    pla();
    tax();
L_DA7B:
    return rts();
}

// The half's row and column into the record; an enabled idle half that was
// touched starts its rise (row - 1, sound $10 in $0683); the touch count is
// cleared.
//
//   DA7C  LDA $030F,X      half row
//   DA7F  STA $036D
//   DA82  TXA
//   DA83  AND #$01
//   DA85  TAY
//   DA86  LDA $DA39,Y      PairHalfColumns
//   DA89  STA $036E
//   DA8C  LDA $681B,X      the half's flag
//   DA8F  BEQ $DAAA
//   DA91  BMI $DAAA
//   DA93  LDA $0304,X      half state
//   DA96  CMP #$01
//   DA98  BNE $DAAA
//   DA9A  LDA $0306,X      touch count
//   DA9D  BEQ $DAAA
//   DA9F  DEC $030F,X      the rise starts
//   DAA2  LDA $0683
//   DAA5  ORA #$10
//   DAA7  STA $0683
//   DAAA  LDA #$00
//   DAAC  STA $0306,X
//   DAAF  RTS
void func_DA7C() {
    ROUTINE();
    lda_absx(HalfRow);
    sta_abs(PairRow);
    txa();
    and_imm(0x01);
    tay();
    lda_absy(PairHalfColumns);
    sta_abs(PairColumn);
    lda_absx(HalfFlag);
    if (beq()) goto L_DAAA;
    if (bmi()) goto L_DAAA;
    lda_absx(HalfState);
    cmp_imm(0x01);
    if (bne()) goto L_DAAA;
    lda_absx(TouchCount);
    if (beq()) goto L_DAAA;
    dec_absx(HalfRow);
    lda_abs(RiseSound);
    ora_imm(0x10);
    sta_abs(RiseSound);
L_DAAA:
    lda_imm(0x00);
    sta_absx(TouchCount);
    return rts();
}

// Tile block 9 of the area into room RAM at the address of block index Y
// (the second image for name table 1), queued for the screen; the carry of
// the write. Entries: 0 $DAB0, 1 $DAD1 (the RTS), 2 $DAB9 (A = the name
// table).
//
//   DAB0  LDA $DAD2,Y      PairBlockAddressLow
//   DAB3  STA $05C8
//   DAB6  LDA $036C        name table
//   DAB9  ASL A
//   DABA  ASL A
//   DABB  ORA $DAD6,Y      PairBlockAddressHigh
//   DABE  STA $05C9
//   DAC1  LDA #$09         block 9
//   DAC3  STA $05C3
//   DAC6  LDA #$C0         the request record
//   DAC8  STA $4B
//   DACA  JSR $FEDC        the tile-block write
//   DACD  LDA #$60
//   DACF  STA $4B
//   DAD1  RTS
void func_DAB0(int entry) {
    switch (entry) {
        case 1: goto L_DAD1;
        case 2: goto L_DAB9;
    }
L_DAB0:
    lda_absy(PairBlockAddressLow);
    sta_abs(BlockRequestAddress);
    lda_abs(PairNameTable);
L_DAB9:
    asl_a();
    asl_a();
    ora_absy(PairBlockAddressHigh);
    sta_abs(BlockRequestAddress + 1);
    lda_imm(0x09);
    sta_abs(BlockRequestBlock);
    lda_imm(BlockRequestSlot);
    sta_zp(game::ObjectSlot);
    if (jsr(0xDACA, func_FEDC)) return;
    lda_imm(PairSlot);
    sta_zp(game::ObjectSlot);
L_DAD1:
    return rts();
}

void func_DAB0() { ROUTINE_ENTRY(func_DAB0, 0); }
void func_DAD1() { ROUTINE_ENTRY(func_DAB0, 1); }
void func_DAB9() { ROUTINE_ENTRY(func_DAB0, 2); }

// Once per set-up, with no scroll pending and both halves done: eight block
// records in the aux slots $70 down to $00 across row 16 of the object's
// name table.
//
//   DADA  LDA $54          PairRowStarted
//   DADC  BMI $DB16
//   DADE  LDA $56          ScrollRequest
//   DAE0  BNE $DB16
//   DAE2  LDA $687B
//   DAE5  AND $687C
//   DAE8  BPL $DB16        not both done
//   DAEA  STA $0054
//   DAED  LDX #$70
//   DAEF  LDY #$08
//   DAF1  LDA #$03
//   DAF3  STA $0500,X      status 3
//   DAF6  TYA
//   DAF7  ASL A
//   DAF8  STA $0507,X
//   DAFB  CLC
//   DAFC  ADC #$08
//   DAFE  STA $0508,X
//   DB01  LDA #$04
//   DB03  STA $050A,X
//   DB06  LDA $036C        name table
//   DB09  ASL A
//   DB0A  ASL A
//   DB0B  ORA #$62
//   DB0D  STA $0509,X
//   DB10  JSR $F1F4        X - $10
//   DB13  DEY
//   DB14  BNE $DAF1
//   DB16  RTS
void func_DADA() {
    ROUTINE();
    lda_zp(PairRowStarted);
    if (bmi()) goto L_DB16;
    lda_zp(ScrollRequest);
    if (bne()) goto L_DB16;
    lda_abs(PairFlag0);
    and_abs(PairFlag1);
    if (bpl()) goto L_DB16;
    sta_abs(PairRowStarted);
    ldx_imm(0x70);
    ldy_imm(0x08);
L_DAF1:
    lda_imm(0x03);
    sta_absx(AuxStatus);
    tya();
    asl_a();
    sta_absx(game::AuxObjectTable + 7);
    clc();
    adc_imm(0x08);
    sta_absx(game::AuxObjectTable + 8);
    lda_imm(0x04);
    sta_absx(game::AuxObjectTable + 0x0A);
    lda_abs(PairNameTable);
    asl_a();
    asl_a();
    ora_imm(0x62);
    sta_absx(game::AuxObjectTable + 9);
    if (jsr(0xDB10, func_F1F4)) return;
    dey();
    if (bne_back()) goto L_DAF1;
L_DB16:
    return rts();
}

//   DB16  RTS
void func_DB16() {
    ROUTINE();
    return rts();
}
