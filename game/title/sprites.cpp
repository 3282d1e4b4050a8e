// The title sprites: eight sprite records in cartridge RAM that follow
// timed scripts (phase 1) or fly to target points (phase 2), the burst of
// ready-made sprite entries, and the sprite block copied from TitleDataCopy.
#include <cstdio>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
// Fields of record X (TitleSpriteRecords + X).
constexpr uint16_t Rec = 0x6EA0;
constexpr uint16_t RecRow = Rec + 0x0;
constexpr uint16_t RecTile = Rec + 0x1;
constexpr uint16_t RecAttr = Rec + 0x2;
constexpr uint16_t RecColumn = Rec + 0x3;
constexpr uint16_t RecScriptIndex = Rec + 0x4;
constexpr uint16_t RecStepCount = Rec + 0x5;
constexpr uint16_t RecRowStep = Rec + 0x6;     // phase 2: column target
constexpr uint16_t RecColumnStep = Rec + 0x7;  // phase 2: row target
constexpr uint16_t RecFlipCount = Rec + 0x8;
constexpr uint16_t RecSingleStep = Rec + 0x9;
constexpr uint16_t RecDone = Rec + 0xA;
constexpr uint16_t RecColumnSpeed = Rec + 0xC;
constexpr uint16_t RecRowSpeed = Rec + 0xD;
constexpr uint16_t RecColumnDir = Rec + 0xE;
constexpr uint16_t RecRowDir = Rec + 0xF;
constexpr uint16_t RecordSprites = 0x0210;  // record n drawn at $0210 + 16n
constexpr uint16_t BlockSprites = 0x0260;   // entries 24-63

constexpr uint8_t ScriptPointer = 0x00;
constexpr uint8_t SpeedWork = 0x04;
constexpr uint8_t SpeedMask = 0x00;
constexpr uint8_t BurstEnd = 0x00;
constexpr uint8_t SpeedCountdown = 0xBC;
constexpr uint8_t SecondGroupDelay = 0xBD;
constexpr uint8_t BurstStep = 0xC6;
constexpr uint8_t BurstRunning = 0xC7;
constexpr uint8_t BlockShiftPending = 0xC8;

// A burst list without its end offset would wrap for ever: at most 256
// entries are copied per frame.
constexpr int BURST_ENTRY_LIMIT = 256;
}  // namespace

// Phase 1 set-up: fields 0-10 of records 0 and 1 from $87C4; record 1 then
// starts at row $6B, column $DC.
//
//   87AB  LDX #$0A
//   87AD  LDA $87C4,X
//   87B0  STA $6EA0,X      record 0
//   87B3  STA $6EB0,X      record 1
//   87B6  DEX
//   87B7  BPL $87AD
//   87B9  LDA #$6B
//   87BB  STA $6EB0
//   87BE  LDA #$DC
//   87C0  STA $6EB3
//   87C3  RTS
void func_87AB_b0() {
    ROUTINE();
    ldx_imm(0x0A);
L_87AD:
    lda_absx(game::TitleRecordStart);
    sta_absx(Rec);
    sta_absx(Rec + 0x10);
    dex();
    if (bpl_back()) goto L_87AD;
    lda_imm(0x6B);
    sta_abs(Rec + 0x10);
    lda_imm(0xDC);
    sta_abs(Rec + 0x13);
    return rts();
}

// Phase 1 motion: two script steps of records 0 and 1. From $87D6 two
// steps of record X, from $87D9 one step: the next script step when the
// count ran out, then (unless done) one move, the flip every 32 moves, and
// the record drawn.
//
//   87CF  LDX #$00
//   87D1  JSR $87D6
//   87D4  LDX #$10
//   87D6  JSR $87D9                                    entry 1
//   87D9  LDA $6EA5,X      step count                  entry 2
//   87DC  BNE $87E1
//   87DE  JSR $881A        next script step
//   87E1  LDA $6EAA,X      done
//   87E4  BEQ $87E7
//   87E6  RTS
//   87E7  DEC $6EA5,X
//   87EA  LDA $6EA0,X
//   87ED  CLC
//   87EE  ADC $6EA6,X      row step
//   87F1  STA $6EA0,X
//   87F4  LDA $6EA3,X
//   87F7  CLC
//   87F8  ADC $6EA7,X      column step
//   87FB  STA $6EA3,X
//   87FE  DEC $6EA8,X      flip count
//   8801  BNE $8818
//   8803  LDA $6EA1,X
//   8806  EOR #$03
//   8808  STA $6EA1,X      tile
//   880B  LDA #$20
//   880D  STA $6EA8,X
//   8810  LDA $6EA2,X
//   8813  EOR #$40
//   8815  STA $6EA2,X      horizontal flip
//   8818  JMP $887B        draw
void func_87CF_b0(int entry) {
    switch (entry) {
        case 1: goto L_87D6;
        case 2: goto L_87D9;
    }
L_87CF:
    ldx_imm(0x00);
    if (jsr(0x87D1, func_87D6_b0)) return;
    ldx_imm(0x10);
L_87D6:
    if (jsr(0x87D6, func_87D9_b0)) return;
L_87D9:
    lda_absx(RecStepCount);
    if (bne()) goto L_87E1;
    if (jsr(0x87DE, func_881A_b0)) return;
L_87E1:
    lda_absx(RecDone);
    if (beq()) goto L_87E7;
    return rts();
L_87E7:
    dec_absx(RecStepCount);
    lda_absx(RecRow);
    clc();
    adc_absx(RecRowStep);
    sta_absx(RecRow);
    lda_absx(RecColumn);
    clc();
    adc_absx(RecColumnStep);
    sta_absx(RecColumn);
    dec_absx(RecFlipCount);
    if (bne()) goto L_8818;
    lda_absx(RecTile);
    eor_imm(0x03);
    sta_absx(RecTile);
    lda_imm(0x20);
    sta_absx(RecFlipCount);
    lda_absx(RecAttr);
    eor_imm(0x40);
    sta_absx(RecAttr);
L_8818:
    return jmp_to(func_887B_b0);
}

void func_87CF_b0() { ROUTINE_ENTRY(func_87CF_b0, 0); }
void func_87D6_b0() { ROUTINE_ENTRY(func_87CF_b0, 1); }
void func_87D9_b0() { ROUTINE_ENTRY(func_87CF_b0, 2); }

// Reads the next script step of record X: a count byte (0 ends the script
// and marks the record done; $80-$FF makes one single move) and a motion
// byte (two signed nibbles, or for a single move of $80-$FF a purely
// horizontal step).
//
//   881A  TXA
//   881B  JSR $C2C0        record number x 2
//   881E  TAY
//   881F  LDA $89AF,Y      script address
//   8822  STA $00
//   8824  LDA $89B0,Y
//   8827  STA $01
//   8829  LDY $6EA4,X      script index
//   882C  LDA ($00),Y      count byte
//   882E  BEQ $8839
//   8830  BPL $883E
//   8832  LDA #$01
//   8834  STA $6EA9,X      single-step flag
//   8837  BNE $883E        always taken
//   8839  LDA #$01
//   883B  STA $6EAA,X      done
//   883E  STA $6EA5,X      step count
//   8841  INY
//   8842  LDA ($00),Y      motion byte m
//   8844  TAY
//   8845  DEC $6EA9,X
//   8848  BNE $8857
//   884A  LDA #$00
//   884C  STA $6EA6,X      row step 0
//   884F  TYA
//   8850  BPL $885C
//   8852  STA $6EA7,X      column step m
//   8855  BMI $886F        always taken
//   8857  LDA #$00
//   8859  STA $6EA9,X
//   885C  TYA
//   885D  JSR $C2BF        m >> 4
//   8860  JSR $8871
//   8863  STA $6EA6,X      row step
//   8866  TYA
//   8867  AND #$0F
//   8869  JSR $8871
//   886C  STA $6EA7,X      column step
//   886F  INC $6EA4,X      script index += 2
//   8872  INC $6EA4,X
//   8875  RTS
void func_881A_b0() {
    ROUTINE();
    txa();
    if (jsr(0x881B, func_C2C0)) return;
    tay();
    lda_absy(game::TitleScriptTable);
    sta_zp(ScriptPointer);
    lda_absy(game::TitleScriptTable + 1);
    sta_zp(ScriptPointer + 1);
    ldy_absx(RecScriptIndex);
    lda_indy(ScriptPointer);
    if (beq()) goto L_8839;
    if (bpl()) goto L_883E;
    lda_imm(0x01);
    sta_absx(RecSingleStep);
    if (bne()) goto L_883E;
L_8839:
    lda_imm(0x01);
    sta_absx(RecDone);
L_883E:
    sta_absx(RecStepCount);
    iny();
    lda_indy(ScriptPointer);
    tay();
    dec_absx(RecSingleStep);
    if (bne()) goto L_8857;
    lda_imm(0x00);
    sta_absx(RecRowStep);
    tya();
    if (bpl()) goto L_885C;
    sta_absx(RecColumnStep);
    if (bmi()) goto L_886F;
L_8857:
    lda_imm(0x00);
    sta_absx(RecSingleStep);
L_885C:
    tya();
    if (jsr(0x885D, func_C2BF)) return;
    if (jsr(0x8860, func_8871_b0)) return;
    sta_absx(RecRowStep);
    tya();
    and_imm(0x0F);
    if (jsr(0x8869, func_8871_b0)) return;
    sta_absx(RecColumnStep);
L_886F:
    inc_absx(RecScriptIndex);
    inc_absx(RecScriptIndex);
    return rts();
}

// A 4-bit sign-magnitude value to a signed byte: 0-7 stay, 8-15 give
// -(A AND 7).
//
//   8871  CMP #$08
//   8873  BCC $887A
//   8875  AND #$07
//   8877  JMP $C3D4        negate
//   887A  RTS
void func_8871_b0() {
    ROUTINE();
    cmp_imm(0x08);
    if (bcc()) goto L_887A;
    and_imm(0x07);
    return jmp_to(func_C3D4);
L_887A:
    return rts();
}

// Draws record X into OamBuffer $0210 + X.
//
//   887B  LDA $6EA0,X
//   887E  SEC
//   887F  SBC #$01
//   8881  STA $0210,X      row - 1
//   8884  LDA $6EA1,X
//   8887  STA $0211,X
//   888A  LDA $6EA2,X
//   888D  STA $0212,X
//   8890  LDA $6EA3,X
//   8893  STA $0213,X
//   8896  RTS
void func_887B_b0() {
    ROUTINE();
    lda_absx(RecRow);
    sec();
    sbc_imm(0x01);
    sta_absx(RecordSprites);
    lda_absx(RecTile);
    sta_absx(RecordSprites + 1);
    lda_absx(RecAttr);
    sta_absx(RecordSprites + 2);
    lda_absx(RecColumn);
    sta_absx(RecordSprites + 3);
    return rts();
}

// Phase 2 set-up: the 64 template bytes at $88BE into records 0-3 and 4-7
// (a byte equal to PpuCtrlShadow is skipped); records 6 and 7 then start at
// row $B8 with row speed $16.
//
//   8897  LDA #$20
//   8899  STA $BD          delay of records 4-7
//   889B  LDX #$3F
//   889D  LDA $88BE,X
//   88A0  CMP $FF          PpuCtrlShadow
//   88A2  BEQ $88AA
//   88A4  STA $6EA0,X
//   88A7  STA $6EE0,X
//   88AA  DEX
//   88AB  BPL $889D
//   88AD  LDA #$B8
//   88AF  STA $6F00        record 6 row
//   88B2  STA $6F10        record 7 row
//   88B5  LDA #$16
//   88B7  STA $6F0D
//   88BA  STA $6F1D
//   88BD  RTS
void func_8897_b0() {
    ROUTINE();
    lda_imm(0x20);
    sta_zp(SecondGroupDelay);
    ldx_imm(0x3F);
L_889D:
    lda_absx(game::TitleFlightTemplate);
    cmp_zp(game::PpuCtrlShadow);
    if (beq()) goto L_88AA;
    sta_absx(Rec);
    sta_absx(Rec + 0x40);
L_88AA:
    dex();
    if (bpl_back()) goto L_889D;
    lda_imm(0xB8);
    sta_abs(Rec + 0x60);
    sta_abs(Rec + 0x70);
    lda_imm(0x16);
    sta_abs(Rec + 0x6D);
    sta_abs(Rec + 0x7D);
    return rts();
}

// One phase-2 frame: the speeds double once when $BC runs out; records 0-3
// fly, records 4-7 once $BD has counted 32 frames down. It ends in the code
// of $8963 with X = $30 or $70.
//
//   88FE  LDA $BC
//   8900  BEQ $8917
//   8902  DEC $BC
//   8904  BNE $8917
//   8906  LDX #$00
//   8908  ASL $6EAC,X      column speed
//   890B  ASL $6EAD,X      row speed
//   890E  TXA
//   890F  CLC
//   8910  ADC #$10
//   8912  TAX
//   8913  CMP #$80
//   8915  BNE $8908
//   8917  LDX #$00
//   8919  JSR $8963
//   891C  LDX #$10
//   891E  JSR $8963
//   8921  LDX #$20
//   8923  JSR $8963
//   8926  LDX #$30
//   8928  LDA $BD
//   892A  BEQ $8930
//   892C  DEC $BD
//   892E  BNE $8944        still waiting: record 3 only
//   8930  JSR $8963
//   8933  LDX #$40
//   8935  JSR $8963
//   8938  LDX #$50
//   893A  JSR $8963
//   893D  LDX #$60
//   893F  JSR $8963
//   8942  LDX #$70
//   8944  JMP $8963
void func_88FE_b0() {
    ROUTINE();
    lda_zp(SpeedCountdown);
    if (beq()) goto L_8917;
    dec_zp(SpeedCountdown);
    if (bne()) goto L_8917;
    ldx_imm(0x00);
L_8908:
    asl_absx(RecColumnSpeed);
    asl_absx(RecRowSpeed);
    txa();
    clc();
    adc_imm(0x10);
    tax();
    cmp_imm(0x80);
    if (bne_back()) goto L_8908;
L_8917:
    ldx_imm(0x00);
    if (jsr(0x8919, func_8963_b0)) return;
    ldx_imm(0x10);
    if (jsr(0x891E, func_8963_b0)) return;
    ldx_imm(0x20);
    if (jsr(0x8923, func_8963_b0)) return;
    ldx_imm(0x30);
    lda_zp(SecondGroupDelay);
    if (beq()) goto L_8930;
    dec_zp(SecondGroupDelay);
    if (bne()) goto L_8944;
L_8930:
    if (jsr(0x8930, func_8963_b0)) return;
    ldx_imm(0x40);
    if (jsr(0x8935, func_8963_b0)) return;
    ldx_imm(0x50);
    if (jsr(0x893A, func_8963_b0)) return;
    ldx_imm(0x60);
    if (jsr(0x893F, func_8963_b0)) return;
    ldx_imm(0x70);
L_8944:
    return jmp_to(func_8963_b0);
}

// One phase-2 frame of record X: fly, mark done on arrival, draw.
//
//   8963  LDA $6EAA,X      done
//   8966  BNE $8975
//   8968  JSR $981E
//   896B  BCS $8972
//   896D  LDA #$01
//   896F  STA $6EAA,X
//   8972  JMP $887B
//   8975  RTS
void func_8963_b0() {
    ROUTINE();
    lda_absx(RecDone);
    if (bne()) goto L_8975;
    if (jsr(0x8968, func_981E_b0)) return;
    if (bcs()) goto L_8972;
    lda_imm(0x01);
    sta_absx(RecDone);
L_8972:
    return jmp_to(func_887B_b0);
L_8975:
    return rts();
}

// One frame of the burst: step $C6 (0-4) copies the list entries up to its
// end offset; steps last two frames; step 4 is the last drawing.
//
//   8976  LDA $C7
//   8978  BEQ $89A9
//   897A  LDY $C6
//   897C  CPY #$04
//   897E  BCC $8986
//   8980  BNE $89A9        past step 4
//   8982  LDA #$00
//   8984  STA $C7
//   8986  LDA $89AA,Y      end offset
//   8989  STA $00
//   898B  LDY #$00
//   898D  LDX $8A4B,Y      OamBuffer offset
//   8990  INY
//   8991  LDA $8A4B,Y
//   8994  STA $0200,X
//   8997  INX
//   8998  INY
//   8999  TXA
//   899A  AND #$03
//   899C  BNE $8991        to the end of the sprite entry
//   899E  CPY $00
//   89A0  BNE $898D
//   89A2  LDA $2D          FrameCounter
//   89A4  LSR A
//   89A5  BCC $89A9
//   89A7  INC $C6
//   89A9  RTS
void func_8976_b0() {
    ROUTINE();
    int entries = 0;
    lda_zp(BurstRunning);
    if (beq()) goto L_89A9;
    ldy_zp(BurstStep);
    cpy_imm(0x04);
    if (bcc()) goto L_8986;
    if (bne()) goto L_89A9;
    lda_imm(0x00);
    sta_zp(BurstRunning);
L_8986:
    lda_absy(game::BurstEnds);
    sta_zp(BurstEnd);
    ldy_imm(0x00);
L_898D:
    ldx_absy(game::BurstList);
    iny();
L_8991:
    lda_absy(game::BurstList);
    sta_absx(game::OamBuffer);
    inx();
    iny();
    txa();
    and_imm(0x03);
    if (bne_back()) goto L_8991;
    cpy_zp(BurstEnd);
    if (bne_back()) {
        if (++entries < BURST_ENTRY_LIMIT) goto L_898D;
        static bool reported;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "[Title] burst list without its end offset: stopped after %d entries\n",
                         BURST_ENTRY_LIMIT);
        }
    }
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) goto L_89A9;
    inc_zp(BurstStep);
L_89A9:
    return rts();
}

// Moves record X towards its target; carry set while still moving, clear on
// arrival (both coordinates snapped to the target). The column is stepped
// first; the row only while the column still moves.
//
//   981E  LDA $6EAC,X      column speed
//   9821  JSR $9871
//   9824  LDY $6EAE,X      column direction
//   9827  BPL $982C
//   9829  JSR $C3D4
//   982C  CLC
//   982D  ADC $6EA3,X
//   9830  STA $6EA3,X
//   9833  CMP $6EA6,X      column target
//   9836  ROL A            bit 0 = the carry
//   9837  EOR $6EAE,X
//   983A  AND #$01
//   983C  BEQ $9860
//   983E  LDA $6EAD,X      row speed
//   9841  JSR $9871
//   9844  LDY $6EAF,X      row direction
//   9847  BPL $984C
//   9849  JSR $C3D4
//   984C  CLC
//   984D  ADC $6EA0,X
//   9850  STA $6EA0,X
//   9853  CMP $6EA7,X      row target
//   9856  ROL A
//   9857  EOR $6EAF,X
//   985A  AND #$01
//   985C  BEQ $9860
//   985E  SEC
//   985F  RTS
//   9860  LDA $6EA7,X
//   9863  STA $6EA0,X
//   9866  LDA $6EA6,X
//   9869  STA $6EA3,X
//   986C  CLC
//   986D  RTS
void func_981E_b0() {
    ROUTINE();
    lda_absx(RecColumnSpeed);
    if (jsr(0x9821, func_9871_b0)) return;
    ldy_absx(RecColumnDir);
    if (bpl()) goto L_982C;
    if (jsr(0x9829, func_C3D4)) return;
L_982C:
    clc();
    adc_absx(RecColumn);
    sta_absx(RecColumn);
    cmp_absx(RecRowStep);
    rol_a();
    eor_absx(RecColumnDir);
    and_imm(0x01);
    if (beq()) goto L_9860;
    lda_absx(RecRowSpeed);
    if (jsr(0x9841, func_9871_b0)) return;
    ldy_absx(RecRowDir);
    if (bpl()) goto L_984C;
    if (jsr(0x9849, func_C3D4)) return;
L_984C:
    clc();
    adc_absx(RecRow);
    sta_absx(RecRow);
    cmp_absx(RecColumnStep);
    rol_a();
    eor_absx(RecRowDir);
    and_imm(0x01);
    if (beq()) goto L_9860;
    sec();
    return rts();
L_9860:
    lda_absx(RecColumnStep);
    sta_absx(RecRow);
    lda_absx(RecRowStep);
    sta_absx(RecColumn);
    clc();
    return rts();
}

// A 4.4 speed to whole pixels for this frame: the high nibble, plus a pixel
// from bits 3, 2, 1, 0 on frames whose FrameCounter bit 3, 2, 1, 0 is
// clear, rippling into the bits still to shift.
//
//   9871  STA $04
//   9873  LDA #$08
//   9875  STA $00          mask
//   9877  LSR $04
//   9879  BCC $9883
//   987B  LDA $2D
//   987D  AND $00
//   987F  BNE $9883
//   9881  INC $04
//   9883  LSR $00
//   9885  BNE $9877
//   9887  LDA $04
//   9889  RTS
void func_9871_b0() {
    ROUTINE();
    sta_zp(SpeedWork);
    lda_imm(0x08);
    sta_zp(SpeedMask);
L_9877:
    lsr_zp(SpeedWork);
    if (bcc()) goto L_9883;
    lda_zp(game::FrameCounter);
    and_zp(SpeedMask);
    if (bne()) goto L_9883;
    inc_zp(SpeedWork);
L_9883:
    lsr_zp(SpeedMask);
    if (bne_back()) goto L_9877;
    lda_zp(SpeedWork);
    return rts();
}

// The sprite-block shift after the sprite hiding: once, on an even frame of
// the attract and menu states, while $C8 holds a value left from another
// mode: every column of the block one pixel left.
//
//   988A  LDA $1F          TitleState
//   988C  CMP #$1D
//   988E  BCS $98AD
//   9890  LDA $C8
//   9892  BEQ $98AD
//   9894  LDA $2D
//   9896  LSR A
//   9897  BCS $98AD        odd frame
//   9899  LDX #$9F
//   989B  DEC $6E00,X      TitleDataCopy column
//   989E  DEC $0260,X
//   98A1  DEX
//   98A2  DEX
//   98A3  DEX
//   98A4  DEX
//   98A5  CPX #$FF         after the column of entry 0
//   98A7  BNE $989B
//   98A9  LDA #$00
//   98AB  STA $C8
//   98AD  RTS
void func_988A_b0() {
    ROUTINE();
    lda_zp(game::TitleState);
    cmp_imm(0x1D);
    if (bcs()) goto L_98AD;
    lda_zp(BlockShiftPending);
    if (beq()) goto L_98AD;
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcs()) goto L_98AD;
    ldx_imm(0x9F);
L_989B:
    dec_absx(game::TitleDataCopy);
    dec_absx(BlockSprites);
    dex();
    dex();
    dex();
    dex();
    cpx_imm(0xFF);
    if (bne_back()) goto L_989B;
    lda_imm(0x00);
    sta_zp(BlockShiftPending);
L_98AD:
    return rts();
}

// The sprite block into OamBuffer $0260-$02FF; returns A = 0.
//
//   98AE  LDY #$9F
//   98B0  LDA $6E00,Y
//   98B3  STA $0260,Y
//   98B6  DEY
//   98B7  CPY #$FF
//   98B9  BNE $98B0
//   98BB  LDA #$00
//   98BD  STA $C8
//   98BF  RTS
void func_98AE_b0() {
    ROUTINE();
    ldy_imm(0x9F);
L_98B0:
    lda_absy(game::TitleDataCopy);
    sta_absy(BlockSprites);
    dey();
    cpy_imm(0xFF);
    if (bne_back()) goto L_98B0;
    lda_imm(0x00);
    sta_zp(BlockShiftPending);
    return rts();
}
