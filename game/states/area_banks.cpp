// Area selection and the record slots: the area-to-bank lookup that maps the
// entered area's bank at once, the three record slots in cartridge RAM (one
// CollectedList image per area and one copy of the progress record each)
// with their swap, clear and pointer routines, the play-time rank, and a
// screen clear.
//
// Slot s (RecordSlotIndex, always 0 in this game) has its five area records
// at RecordSlotBases[s] + $40 x area and its progress block at
// $77FE + 16 x s (bytes 0-11 the progress copy, byte 14 the cleared mark).
#include "game/states/area_banks.h"

#include <iterator>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Selects an area (A = area number) in the play state only: records it,
// requests its bank and serves the request at once, so the area's bank is
// mapped when this returns. In any other state it returns with Y = GameState.
// Entries: 0 $CA18, 1 $CA20 (the state-3 test on the caller's Z flag).
//
//   CA18  LDY $1E          GameState
//   CA1A  CPY #$07
//   CA1C  BEQ $CA95        the RTS that ends the record swap's tail
//   CA1E  CPY #$03
//   CA20  BNE $CA95
//   CA22  STA $0074        AreaNumber (absolute form)
//   CA25  AND #$0F
//   CA27  TAY
//   CA28  LDA $CA30,Y      AreaToBankTable: bank + 1
//   CA2B  STA $24          BankRequest
//   CA2D  JMP $C4DE        serve it; that routine's return ends this one
//   CA30  AreaToBankTable, five bytes (data)
//   CA95  RTS              the record swap's tail
void func_CA18(int entry) {
    switch (entry) {
        case 1: goto L_CA20;
    }
L_CA18:
    ldy_zp(game::GameState);
    cpy_imm(0x07);
    if (beq()) goto L_CA95;
    cpy_imm(0x03);
L_CA20:
    if (bne()) goto L_CA95;
    sta_abs(game::AreaNumber);
    and_imm(0x0F);
    tay();
    lda_absy(game::AreaToBankTable);
    sta_zp(game::BankRequest);
    return jmp_to(func_C4DE);
L_CA95:
    return rts();
}

void func_CA18() { ROUTINE_ENTRY(func_CA18, 0); }
void func_CA20() { ROUTINE_ENTRY(func_CA18, 1); }

// BankRequest = A (bank + 1), then the request is served at once.
//
//   CA2B  STA $24          BankRequest
//   CA2D  JMP $C4DE
void func_CA2B() {
    ROUTINE();
    sta_zp(game::BankRequest);
    return jmp_to(func_C4DE);
}

// Serves BankRequest.
//
//   CA2D  JMP $C4DE
void func_CA2D() {
    ROUTINE();
    return jmp_to(func_C4DE);
}

// The record swap (A = the area to load): saves the list of the area being
// left and the progress into the current slot (not in game state 1), then
// loads the entered area's list and the slot's progress. Bit 7 of
// RecordSlotFlags first clears the slot. Returns with the caller's A, X = 12
// and Y = RecordSlotOffset + 12. Nothing in the game starts it at $CA35 or at
// its shared tail $CA82; only its inner entries are reached, through the
// dispatcher.
// Entries: 0 $CA35, 1 $CA49, 2 $CA4C, 3 $CA59, 4 $CA66, 5 $CA69, 6 $CA6E,
// 7 $CA70, 8 $CA88, 9 $CA90.
//
//   CA35  PHA              the caller's A, pulled by the tail
//   CA36  PHA              the area to load
//   CA37  JSR $CA96        RecordSlotOffset = RecordSlotIndex x 16
//   CA3A  LDA $6884        RecordSlotFlags
//   CA3D  BPL $CA4C
//   CA3F  AND #$01
//   CA41  STA $6884
//   CA44  JSR $CAA1        clear the slot
//   CA47  LDA #$01
//   CA49  STA $7800,Y      byte 14 of the progress block (Y = offset + 12)
//   CA4C  LDA $1E          GameState
//   CA4E  CMP #$01
//   CA50  BEQ $CA72        state 1: nothing to save
//   CA52  LDA $74          AreaNumber: the area being left
//   CA54  JSR $CAC6
//   CA57  LDY #$3F
//   CA59  LDA $6886,Y      CollectedList
//   CA5C  STA ($00),Y      into the area's record
//   CA5E  DEY
//   CA5F  BPL $CA59
//   CA61  LDY $6875        RecordSlotOffset
//   CA64  LDX #$00
//   CA66  LDA $6876,X      ProgressRecord
//   CA69  STA $77FE,Y      into the slot's progress block
//   CA6C  INY
//   CA6D  INX
//   CA6E  CPX #$0C
//   CA70  BNE $CA66
//   CA72  PLA              the area to load
//   CA73  JSR $CAC6
//   CA76  LDY #$3F
//   CA78  LDA ($00),Y      from the area's record
//   CA7A  STA $6886,Y      into CollectedList
//   CA7D  DEY
//   CA7E  BPL $CA78
//   CA80  BMI $CA83        always taken (Y = $FF): the tail after its push
//   CA82  PHA              the shared tail
//   CA83  LDY $6875
//   CA86  LDX #$00
//   CA88  LDA $77FE,Y      from the slot's progress block
//   CA8B  STA $6876,X      into ProgressRecord
//   CA8E  INY
//   CA8F  INX
//   CA90  CPX #$0C
//   CA92  BNE $CA88
//   CA94  PLA
//   CA95  RTS
void func_CA35(int entry) {
    switch (entry) {
        case 1: goto L_CA49;
        case 2: goto L_CA4C;
        case 3: goto L_CA59;
        case 4: goto L_CA66;
        case 5: goto L_CA69;
        case 6: goto L_CA6E;
        case 7: goto L_CA70;
        case 8: goto L_CA88;
        case 9: goto L_CA90;
    }
L_CA35:
    pha();
    pha();
    if (jsr(0xCA37, func_CA96)) return;
    lda_abs(game::RecordSlotFlags);
    if (bpl()) goto L_CA4C;
    and_imm(0x01);
    sta_abs(game::RecordSlotFlags);
    if (jsr(0xCA44, func_CAA1)) return;
    lda_imm(0x01);
L_CA49:
    sta_absy(game::RecordSlotProgress + 2);
L_CA4C:
    lda_zp(game::GameState);
    cmp_imm(0x01);
    if (beq()) goto L_CA72;
    lda_zp(game::AreaNumber);
    if (jsr(0xCA54, func_CAC6)) return;
    ldy_imm(0x3F);
L_CA59:
    lda_absy(game::CollectedList);
    sta_indy(game::Pointer0);
    dey();
    if (bpl_back()) goto L_CA59;
    ldy_abs(game::RecordSlotOffset);
    ldx_imm(0x00);
L_CA66:
    lda_absx(game::ProgressRecord);
L_CA69:
    sta_absy(game::RecordSlotProgress);
    iny();
    inx();
L_CA6E:
    cpx_imm(0x0C);
L_CA70:
    if (bne_back()) goto L_CA66;
L_CA72:
    pla();
    if (jsr(0xCA73, func_CAC6)) return;
    ldy_imm(0x3F);
L_CA78:
    lda_indy(game::Pointer0);
    sta_absy(game::CollectedList);
    dey();
    if (bpl_back()) goto L_CA78;
    if (bmi()) goto L_CA83;
L_CA82:
    pha();
L_CA83:
    ldy_abs(game::RecordSlotOffset);
    ldx_imm(0x00);
L_CA88:
    lda_absy(game::RecordSlotProgress);
    sta_absx(game::ProgressRecord);
    iny();
    inx();
L_CA90:
    cpx_imm(0x0C);
    if (bne_back()) goto L_CA88;
    pla();
    return rts();
}

void func_CA49() { ROUTINE_ENTRY(func_CA35, 1); }
void func_CA4C() { ROUTINE_ENTRY(func_CA35, 2); }
void func_CA59() { ROUTINE_ENTRY(func_CA35, 3); }
void func_CA66() { ROUTINE_ENTRY(func_CA35, 4); }
void func_CA69() { ROUTINE_ENTRY(func_CA35, 5); }
void func_CA6E() { ROUTINE_ENTRY(func_CA35, 6); }
void func_CA70() { ROUTINE_ENTRY(func_CA35, 7); }
void func_CA88() { ROUTINE_ENTRY(func_CA35, 8); }
void func_CA90() { ROUTINE_ENTRY(func_CA35, 9); }

// RecordSlotOffset = RecordSlotIndex x 16; returns with A = that value.
//
//   CA96  LDA $6885        RecordSlotIndex
//   CA99  ASL A
//   CA9A  ASL A
//   CA9B  ASL A
//   CA9C  ASL A
//   CA9D  STA $6875        RecordSlotOffset
//   CAA0  RTS
void func_CA96() {
    ROUTINE();
    lda_abs(game::RecordSlotIndex);
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    sta_abs(game::RecordSlotOffset);
    return rts();
}

// Clears the current slot: its five area records (slot base to base + $13F)
// and bytes 0-11 of its progress block. Returns with A = 0, X = 12 and
// Y = RecordSlotOffset + 12.
// Entries: 0 $CAA1, 1 $CAAB, 2 $CAB1, 3 $CAC5.
//
//   CAA1  LDA #$00         area 0: both pointers at the slot base
//   CAA3  JSR $CAC6
//   CAA6  INC $03          Pointer2 = base + $100
//   CAA8  LDY #$00
//   CAAA  TYA
//   CAAB  STA ($00),Y      base + Y
//   CAAD  CPY #$40
//   CAAF  BCS $CAB3
//   CAB1  STA ($02),Y      base + $100 + Y, Y below $40
//   CAB3  INY
//   CAB4  BNE $CAAB
//   CAB6  LDY $6875        RecordSlotOffset
//   CAB9  LDX #$00
//   CABB  TXA
//   CABC  STA $77FE,Y      the progress block
//   CABF  INY
//   CAC0  INX
//   CAC1  CPX #$0C
//   CAC3  BNE $CABC
//   CAC5  RTS
void func_CAA1(int entry) {
    switch (entry) {
        case 1: goto L_CAAB;
        case 2: goto L_CAB1;
        case 3: goto L_CAC5;
    }
L_CAA1:
    lda_imm(0x00);
    if (jsr(0xCAA3, func_CAC6)) return;
    inc_zp(game::Pointer2 + 1);
    ldy_imm(0x00);
    tya();
L_CAAB:
    sta_indy(game::Pointer0);
    cpy_imm(0x40);
    if (bcs()) goto L_CAB3;
L_CAB1:
    sta_indy(game::Pointer2);
L_CAB3:
    iny();
    if (bne_back()) goto L_CAAB;
    ldy_abs(game::RecordSlotOffset);
    ldx_imm(0x00);
    txa();
L_CABC:
    sta_absy(game::RecordSlotProgress);
    iny();
    inx();
    cpx_imm(0x0C);
    if (bne_back()) goto L_CABC;
L_CAC5:
    return rts();
}

void func_CAA1() { ROUTINE_ENTRY(func_CAA1, 0); }
void func_CAAB() { ROUTINE_ENTRY(func_CAA1, 1); }
void func_CAB1() { ROUTINE_ENTRY(func_CAA1, 2); }
void func_CAC5() { ROUTINE_ENTRY(func_CAA1, 3); }

// Record pointers (A = area): Pointer2 = the slot base, Pointer0 = the slot
// base + $40 x (A AND $0F). Returns with X = 0.
// Entries: 0 $CAC6, 1 $CAC7, 2 $CACA, 3 $CACB, 4 $CACF, 5 $CAE0, 6 $CAE2,
// 7 $CAE3.
//
//   CAC6  PHA
//   CAC7  LDA $6885        RecordSlotIndex
//   CACA  ASL A
//   CACB  TAX
//   CACC  LDA $CAEF,X      RecordSlotBases, low byte
//   CACF  STA $00
//   CAD1  STA $02
//   CAD3  LDA $CAF0,X      high byte
//   CAD6  STA $01
//   CAD8  STA $03
//   CADA  PLA
//   CADB  AND #$0F
//   CADD  TAX
//   CADE  BEQ $CAEE
//   CAE0  LDA $00          Pointer0 += $40, X times
//   CAE2  CLC
//   CAE3  ADC #$40
//   CAE5  STA $00
//   CAE7  BCC $CAEB
//   CAE9  INC $01
//   CAEB  DEX
//   CAEC  BNE $CAE0
//   CAEE  RTS
//   CAEF  RecordSlotBases, three words (data)
void func_CAC6(int entry) {
    switch (entry) {
        case 1: goto L_CAC7;
        case 2: goto L_CACA;
        case 3: goto L_CACB;
        case 4: goto L_CACF;
        case 5: goto L_CAE0;
        case 6: goto L_CAE2;
        case 7: goto L_CAE3;
    }
L_CAC6:
    pha();
L_CAC7:
    lda_abs(game::RecordSlotIndex);
L_CACA:
    asl_a();
L_CACB:
    tax();
    lda_absx(game::RecordSlotBases);
L_CACF:
    sta_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_absx(game::RecordSlotBases + 1);
    sta_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer2 + 1);
    pla();
    and_imm(0x0F);
    tax();
    if (beq()) goto L_CAEE;
L_CAE0:
    lda_zp(game::Pointer0);
L_CAE2:
    clc();
L_CAE3:
    adc_imm(0x40);
    sta_zp(game::Pointer0);
    if (bcc()) goto L_CAEB;
    inc_zp(game::Pointer0 + 1);
L_CAEB:
    dex();
    if (bne_back()) goto L_CAE0;
L_CAEE:
    return rts();
}

void func_CAC6() { ROUTINE_ENTRY(func_CAC6, 0); }
void func_CAC7() { ROUTINE_ENTRY(func_CAC6, 1); }
void func_CACA() { ROUTINE_ENTRY(func_CAC6, 2); }
void func_CACB() { ROUTINE_ENTRY(func_CAC6, 3); }
void func_CACF() { ROUTINE_ENTRY(func_CAC6, 4); }
void func_CAE0() { ROUTINE_ENTRY(func_CAC6, 5); }
void func_CAE2() { ROUTINE_ENTRY(func_CAC6, 6); }
void func_CAE3() { ROUTINE_ENTRY(func_CAC6, 7); }

// The play-time rank: grade 1 when $687F is in use or $687E reaches the
// first threshold, n + 1 when $687E lies below thresholds 1 to n and reaches
// threshold n + 1, 5 below all four. PlayTimeRank = the grade;
// PaletteSetFlag = 1 for grades 4 and 5, else 0. Returns with Y = the grade
// and A = the flag.
// Entries: 0 $CAF5, 1 $CAF7, 2 $CAFA, 3 $CAFC, 4 $CB17.
//
//   CAF5  LDY #$01
//   CAF7  LDA $687F        PlayTime, third byte
//   CAFA  BNE $CB09
//   CAFC  LDA $687E        PlayTime, second byte
//   CAFF  CMP $CB17,Y      RankThresholds, entry Y
//   CB02  BCS $CB09
//   CB04  INY
//   CB05  CPY #$05
//   CB07  BNE $CAF7
//   CB09  STY $6872        PlayTimeRank
//   CB0C  LDA #$00
//   CB0E  CPY #$04
//   CB10  BCC $CB14
//   CB12  LDA #$01
//   CB14  STA $69B3        PaletteSetFlag
//   CB17  RTS
//   CB18  RankThresholds, four bytes (data)
void func_CAF5(int entry) {
    switch (entry) {
        case 1: goto L_CAF7;
        case 2: goto L_CAFA;
        case 3: goto L_CAFC;
        case 4: goto L_CB17;
    }
L_CAF5:
    ldy_imm(0x01);
L_CAF7:
    lda_abs(game::PlayTime + 2);
L_CAFA:
    if (bne()) goto L_CB09;
L_CAFC:
    lda_abs(game::PlayTime + 1);
    cmp_absy(game::RankThresholds - 1);
    if (bcs()) goto L_CB09;
    iny();
    cpy_imm(0x05);
    if (bne_back()) goto L_CAF7;
L_CB09:
    sty_abs(game::PlayTimeRank);
    lda_imm(0x00);
    cpy_imm(0x04);
    if (bcc()) goto L_CB14;
    lda_imm(0x01);
L_CB14:
    sta_abs(game::PaletteSetFlag);
L_CB17:
    return rts();
}

void func_CAF5() { ROUTINE_ENTRY(func_CAF5, 0); }
void func_CAF7() { ROUTINE_ENTRY(func_CAF5, 1); }
void func_CAFA() { ROUTINE_ENTRY(func_CAF5, 2); }
void func_CAFC() { ROUTINE_ENTRY(func_CAF5, 3); }
void func_CB17() { ROUTINE_ENTRY(func_CAF5, 4); }

// Fills name table $01 with A, then hides every sprite.
//
//   CB21  STA $00          the fill byte
//   CB23  JSR $C175        fill name table $01
//   CB26  JMP $C1A3        hide all sprites; its return ends this one
void func_CB21() {
    ROUTINE();
    sta_zp(0x00);
    if (jsr(0xCB23, func_C175)) return;
    return jmp_to(func_C1A3);
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(CA18),
    DISPATCH_ROW(CA20),
    DISPATCH_ROW(CA2B),
    DISPATCH_ROW(CA2D),
    DISPATCH_ROW(CA49),
    DISPATCH_ROW(CA4C),
    DISPATCH_ROW(CA59),
    DISPATCH_ROW(CA66),
    DISPATCH_ROW(CA69),
    DISPATCH_ROW(CA6E),
    DISPATCH_ROW(CA70),
    DISPATCH_ROW(CA88),
    DISPATCH_ROW(CA90),
    DISPATCH_ROW(CA96),
    DISPATCH_ROW(CAA1),
    DISPATCH_ROW(CAAB),
    DISPATCH_ROW(CAB1),
    DISPATCH_ROW(CAC5),
    DISPATCH_ROW(CAC6),
    DISPATCH_ROW(CAC7),
    DISPATCH_ROW(CACA),
    DISPATCH_ROW(CACB),
    DISPATCH_ROW(CACF),
    DISPATCH_ROW(CAE0),
    DISPATCH_ROW(CAE2),
    DISPATCH_ROW(CAE3),
    DISPATCH_ROW(CAF5),
    DISPATCH_ROW(CAF7),
    DISPATCH_ROW(CAFA),
    DISPATCH_ROW(CAFC),
    DISPATCH_ROW(CB17),
    DISPATCH_ROW(CB21),
};
}  // namespace

extern const DispatchList game_states_area_banks_dispatch = {rows, std::size(rows)};
