// The closing sequence after the end of a game (title state 29): a second
// state machine on $33 with the figure chosen by the rank, the text blocks
// and rows that the NMI writes, the rank and password, the closing strings
// and the scroll through six screens; and the NMI side of it.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t ClosingState = 0x33;
constexpr uint8_t BlockA = 0x7A;
constexpr uint8_t CycleStopped = 0x7B;
constexpr uint8_t FigureLength = 0x7C;
constexpr uint8_t FigureOffset = 0x7D;
constexpr uint8_t FigureAttribute = 0x7E;
constexpr uint8_t StepCounter = 0x7F;
constexpr uint8_t ScreensScrolled = 0x80;
constexpr uint8_t BlockB = 0x81;
constexpr uint8_t AttributeFrames = 0x82;
constexpr uint8_t ExtraOffset = 0x83;
constexpr uint8_t ExtraLength = 0x84;
constexpr uint8_t RowLine = 0x00;
constexpr uint16_t PpuAddress = 0x2006;
}  // namespace

// Title state 29, every frame: the fixed sprite bytes, the palette cycle
// (PpuStringRequest 1-8, one step per 16 frames until stopped), then the
// handler of $33 through the table at $9AC5.
//
//   9AA7  JSR $9EAA        fixed sprite bytes
//   9AAA  LDA $7B
//   9AAC  BNE $9AC0
//   9AAE  LDA $2D          FrameCounter
//   9AB0  AND #$0F
//   9AB2  BNE $9AC0
//   9AB4  INC $1C          PpuStringRequest
//   9AB6  LDA $1C
//   9AB8  CMP #$09
//   9ABA  BNE $9AC0
//   9ABC  LDA #$01
//   9ABE  STA $1C
//   9AC0  LDA $33
//   9AC2  JSR <jump-table routine>
//   9AC5  .word $9AD5, $9B1C, $9B34, $9B93, $9BCD, $9BFC, $9A39, $C45C
void func_9AA7_b0() {
    ROUTINE();
    if (jsr(0x9AA7, func_9EAA_b0)) return;
    lda_zp(CycleStopped);
    if (bne()) goto L_9AC0;
    lda_zp(game::FrameCounter);
    and_imm(0x0F);
    if (bne()) goto L_9AC0;
    inc_zp(game::PpuStringRequest);
    lda_zp(game::PpuStringRequest);
    cmp_imm(0x09);
    if (bne()) goto L_9AC0;
    lda_imm(0x01);
    sta_zp(game::PpuStringRequest);
L_9AC0:
    lda_zp(ClosingState);
    switch (jump_table(0x9AC2)) {
        case 0: return transfer(func_9AD5_b0);
        case 1: return transfer(func_9B1C_b0);
        case 2: return transfer(func_9B34_b0);
        case 3: return transfer(func_9B93_b0);
        case 4: return transfer(func_9BCD_b0);
        case 5: return transfer(func_9BFC_b0);
        case 6: return transfer(func_9A39_b0);
        case 7: return transfer(func_C45C);
        default: return jump_table_miss(0x9AC2);
    }
}

// $33 = 0: the closing screen set up in one frame.
//
//   9AD5  JSR $909F        blank
//   9AD8  JSR $C5D0        title graphics
//   9ADB  LDA #$00
//   9ADD  LDY $69B3        PaletteSetFlag
//   9AE0  BEQ $9AE4
//   9AE2  LDA #$04
//   9AE4  STA $6872        ClosingRank
//   9AE7  ASL A
//   9AE8  STA $7D
//   9AEA  LDX #$52
//   9AEC  LDY #$A0
//   9AEE  JSR $C20E        the list at $A052 now
//   9AF1  JSR $C487        NMI on
//   9AF4  LDA #$20
//   9AF6  STA $0684        SoundRequests
//   9AF9  LDA #$38
//   9AFB  STA $2C          SlowTimer
//   9AFD  LDA #$36
//   9AFF  STA $7C
//   9B01  LDA #$00
//   9B03  STA $7E
//   9B05  STA $7F
//   9B07  STA $7B
//   9B09  STA $7A
//   9B0B  STA $81
//   9B0D  STA $80
//   9B0F  LDA #$01
//   9B11  STA $1C
//   9B13  STA $33
//   9B15  LDA #$08
//   9B17  STA $82
//   9B19  JMP $C447        screen on
void func_9AD5_b0() {
    ROUTINE();
    if (jsr(0x9AD5, func_909F_b0)) return;
    if (jsr(0x9AD8, func_C5D0)) return;
    lda_imm(0x00);
    ldy_abs(game::PaletteSetFlag);
    if (beq()) goto L_9AE4;
    lda_imm(0x04);
L_9AE4:
    sta_abs(game::ClosingRank);
    asl_a();
    sta_zp(FigureOffset);
    ldx_imm(0x52);
    ldy_imm(0xA0);
    if (jsr(0x9AEE, func_C20E)) return;
    if (jsr(0x9AF1, func_C487)) return;
    lda_imm(0x20);
    sta_abs(game::SoundRequests + 4);
    lda_imm(0x38);
    sta_zp(game::SlowTimer);
    lda_imm(0x36);
    sta_zp(FigureLength);
    lda_imm(0x00);
    sta_zp(FigureAttribute);
    sta_zp(StepCounter);
    sta_zp(CycleStopped);
    sta_zp(BlockA);
    sta_zp(BlockB);
    sta_zp(ScreensScrolled);
    lda_imm(0x01);
    sta_zp(game::PpuStringRequest);
    sta_zp(ClosingState);
    lda_imm(0x08);
    sta_zp(AttributeFrames);
    return jmp_to(func_C447);
}

// $33 = 1: the figure; block A while SlowTimer is $30, block B while it is 1.
//
//   9B1C  JSR $9C9A        figure
//   9B1F  LDA $2C
//   9B21  BNE $9B26
//   9B23  INC $33          on to 2
//   9B25  RTS
//   9B26  CMP #$30
//   9B28  BNE $9B2D
//   9B2A  INC $7A
//   9B2C  RTS
//   9B2D  CMP #$01
//   9B2F  BNE $9B25
//   9B31  INC $81
//   9B33  RTS
void func_9B1C_b0() {
    ROUTINE();
    if (jsr(0x9B1C, func_9C9A_b0)) return;
    lda_zp(game::SlowTimer);
    if (bne()) goto L_9B26;
    inc_zp(ClosingState);
L_9B25:
    return rts();
L_9B26:
    cmp_imm(0x30);
    if (bne()) goto L_9B2D;
    inc_zp(BlockA);
    return rts();
L_9B2D:
    cmp_imm(0x01);
    if (bne_back()) goto L_9B25;
    inc_zp(BlockB);
    return rts();
}

// $33 = 2: sixteen steps of 32 frames; the rank and the password at step 8;
// the figure's attribute cycles 0, 1, 2 at the pace of the table at $9B83.
//
//   9B34  LDA $2D
//   9B36  AND #$1F
//   9B38  BNE $9B69
//   9B3A  INC $7F
//   9B3C  LDA $7F
//   9B3E  CMP #$08
//   9B40  BNE $9B52
//   9B42  JSR $CAF5        rank from the play time
//   9B45  JSR $8C7A        password
//   9B48  LDA $6872
//   9B4B  ASL A
//   9B4C  STA $7D
//   9B4E  LDA #$36
//   9B50  STA $7C
//   9B52  CMP #$10
//   9B54  BNE $9B69
//   9B56  STA $2C          SlowTimer = $10
//   9B58  LDA $6872
//   9B5B  CMP #$04
//   9B5D  LDA #$00
//   9B5F  ROL A            1 for rank 4 or more
//   9B60  STA $7E
//   9B62  LDA #$03
//   9B64  STA $33
//   9B66  JMP $C1A3        hide all sprites
//   9B69  DEC $82
//   9B6B  BNE $9B7F
//   9B6D  LDY $7F
//   9B6F  LDA $9B83,Y
//   9B72  STA $82
//   9B74  LDX $7E
//   9B76  INX
//   9B77  CPX #$03
//   9B79  BNE $9B7D
//   9B7B  LDX #$00
//   9B7D  STX $7E
//   9B7F  JMP $9C9A        figure
void func_9B34_b0() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    and_imm(0x1F);
    if (bne()) goto L_9B69;
    inc_zp(StepCounter);
    lda_zp(StepCounter);
    cmp_imm(0x08);
    if (bne()) goto L_9B52;
    if (jsr(0x9B42, func_CAF5)) return;
    if (jsr(0x9B45, func_8C7A_b0)) return;
    lda_abs(game::ClosingRank);
    asl_a();
    sta_zp(FigureOffset);
    lda_imm(0x36);
    sta_zp(FigureLength);
L_9B52:
    cmp_imm(0x10);
    if (bne()) goto L_9B69;
    sta_zp(game::SlowTimer);
    lda_abs(game::ClosingRank);
    cmp_imm(0x04);
    lda_imm(0x00);
    rol_a();
    sta_zp(FigureAttribute);
    lda_imm(0x03);
    sta_zp(ClosingState);
    return jmp_to(func_C1A3);
L_9B69:
    dec_zp(AttributeFrames);
    if (bne()) goto L_9B7F;
    ldy_zp(StepCounter);
    lda_absy(game::ClosingStepFrames);
    sta_zp(AttributeFrames);
    ldx_zp(FigureAttribute);
    inx();
    cpx_imm(0x03);
    if (bne()) goto L_9B7D;
    ldx_imm(0x00);
L_9B7D:
    stx_zp(FigureAttribute);
L_9B7F:
    return jmp_to(func_9C9A_b0);
}

// $33 = 3: $10 tenths of the figure (with its extra sprites from rank 4).
//
//   9B93  LDA $2C
//   9B95  BNE $9BA2
//   9B97  LDA #$08
//   9B99  STA $2C
//   9B9B  STA $1C          closing string 8
//   9B9D  LDA #$04
//   9B9F  STA $33
//   9BA1  RTS
//   9BA2  LDA $6872        ClosingRank
//   9BA5  CMP #$04
//   9BA7  BCS $9BAC
//   9BA9  JMP $9C9A
//   9BAC  SBC #$04
//   9BAE  ASL A
//   9BAF  ASL A
//   9BB0  STA $83
//   9BB2  LDA $2D
//   9BB4  AND #$08
//   9BB6  BEQ $9BBC
//   9BB8  INC $83
//   9BBA  INC $83
//   9BBC  LDA #$10
//   9BBE  STA $84
//   9BC0  LDA #$2D
//   9BC2  STA $7C
//   9BC4  JMP $9C7F
void func_9B93_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_9BA2;
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    sta_zp(game::PpuStringRequest);
    lda_imm(0x04);
    sta_zp(ClosingState);
    return rts();
L_9BA2:
    lda_abs(game::ClosingRank);
    cmp_imm(0x04);
    if (bcs()) goto L_9BAC;
    return jmp_to(func_9C9A_b0);
L_9BAC:
    sbc_imm(0x04);
    asl_a();
    asl_a();
    sta_zp(ExtraOffset);
    lda_zp(game::FrameCounter);
    and_imm(0x08);
    if (beq()) goto L_9BBC;
    inc_zp(ExtraOffset);
    inc_zp(ExtraOffset);
L_9BBC:
    lda_imm(0x10);
    sta_zp(ExtraLength);
    lda_imm(0x2D);
    sta_zp(FigureLength);
    return jmp_to(func_9C7F_b0);
}

// $33 = 4: the palette cycle stops; closing strings 8 to $0B one per 8
// frames, then $0C and on to 5.
//
//   9BCD  LDA $2C
//   9BCF  BNE $9BEF
//   9BD1  LDA $7B
//   9BD3  BNE $9BDB
//   9BD5  LDA #$08
//   9BD7  STA $1C
//   9BD9  INC $7B          the cycle stops
//   9BDB  LDA $2D
//   9BDD  AND #$07
//   9BDF  BNE $9BEF
//   9BE1  INC $1C
//   9BE3  LDA $1C
//   9BE5  CMP #$0C
//   9BE7  BNE $9BEF
//   9BE9  LDA #$08
//   9BEB  STA $2C
//   9BED  INC $33          on to 5
//   9BEF  LDA $6872
//   9BF2  CMP #$04
//   9BF4  BCC $9BF9
//   9BF6  JMP $9C7F
//   9BF9  JMP $9C9A
void func_9BCD_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_9BEF;
    lda_zp(CycleStopped);
    if (bne()) goto L_9BDB;
    lda_imm(0x08);
    sta_zp(game::PpuStringRequest);
    inc_zp(CycleStopped);
L_9BDB:
    lda_zp(game::FrameCounter);
    and_imm(0x07);
    if (bne()) goto L_9BEF;
    inc_zp(game::PpuStringRequest);
    lda_zp(game::PpuStringRequest);
    cmp_imm(0x0C);
    if (bne()) goto L_9BEF;
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    inc_zp(ClosingState);
L_9BEF:
    lda_abs(game::ClosingRank);
    cmp_imm(0x04);
    if (bcc()) goto L_9BF9;
    return jmp_to(func_9C7F_b0);
L_9BF9:
    return jmp_to(func_9C9A_b0);
}

// $33 = 5: the screen cleared while SlowTimer is 2, then the scroll: one
// line every 4 frames through five screens, stopping at line $88 of the
// sixth.
//
//   9BFC  LDA $2C
//   9BFE  BEQ $9C17
//   9C00  CMP #$02
//   9C02  BNE $9C29
//   9C04  JSR $C439        screen off
//   9C07  JSR $C16D        name table 0 cleared
//   9C0A  JSR $C1A3        sprites hidden
//   9C0D  LDA #$0D
//   9C0F  STA $1C
//   9C11  JSR $C447        screen on
//   9C14  JMP $C43F        wait for the NMI
//   9C17  LDA $80
//   9C19  BNE $9C1D
//   9C1B  INC $80
//   9C1D  CMP #$06
//   9C1F  BNE $9C2A
//   9C21  LDY $FC          ScrollY
//   9C23  CPY #$88
//   9C25  BCC $9C2A
//   9C27  INC $33          on to 6
//   9C29  RTS
//   9C2A  LDA $2D
//   9C2C  AND #$03
//   9C2E  BNE $9C29
//   9C30  INC $FC
//   9C32  LDA $FC
//   9C34  CMP #$F0
//   9C36  BNE $9C29
//   9C38  LDA #$00
//   9C3A  STA $FC
//   9C3C  INC $80
//   9C3E  LDA $FF
//   9C40  EOR #$02         the other name table of the pair
//   9C42  STA $FF
//   9C44  RTS
void func_9BFC_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (beq()) goto L_9C17;
    cmp_imm(0x02);
    if (bne()) goto L_9C29;
    if (jsr(0x9C04, func_C439)) return;
    if (jsr(0x9C07, func_C16D)) return;
    if (jsr(0x9C0A, func_C1A3)) return;
    lda_imm(0x0D);
    sta_zp(game::PpuStringRequest);
    if (jsr(0x9C11, func_C447)) return;
    return jmp_to(func_C43F);
L_9C17:
    lda_zp(ScreensScrolled);
    if (bne()) goto L_9C1D;
    inc_zp(ScreensScrolled);
L_9C1D:
    cmp_imm(0x06);
    if (bne()) goto L_9C2A;
    ldy_zp(game::ScrollY);
    cpy_imm(0x88);
    if (bcc()) goto L_9C2A;
    inc_zp(ClosingState);
L_9C29:
    return rts();
L_9C2A:
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    if (bne_back()) goto L_9C29;
    inc_zp(game::ScrollY);
    lda_zp(game::ScrollY);
    cmp_imm(0xF0);
    if (bne_back()) goto L_9C29;
    lda_imm(0x00);
    sta_zp(game::ScrollY);
    inc_zp(ScreensScrolled);
    lda_zp(game::PpuCtrlShadow);
    eor_imm(0x02);
    sta_zp(game::PpuCtrlShadow);
    return rts();
}

// The NMI hook of the title mode: in the closing sequence the scroll rows
// and the text blocks A and B (lists 1-4) are written.
//
//   9A07  LDA $1F          TitleState
//   9A09  CMP #$1D
//   9A0B  BCC $9A38
//   9A0D  JSR $9C45        rows
//   9A10  LDY $7A
//   9A12  DEY
//   9A13  CPY #$04
//   9A15  BCS $9A24        not 1-4
//   9A17  TYA
//   9A18  ASL A
//   9A19  TAY
//   9A1A  LDX $A1BA,Y      block A list $7A
//   9A1D  LDA $A1BB,Y
//   9A20  TAY
//   9A21  JSR $C20E
//   9A24  LDY $81
//   9A26  DEY
//   9A27  CPY #$04
//   9A29  BCS $9A38
//   9A2B  TYA
//   9A2C  ASL A
//   9A2D  TAY
//   9A2E  LDX $A265,Y      block B list $81
//   9A31  LDA $A266,Y
//   9A34  TAY
//   9A35  JSR $C20E
//   9A38  RTS
void func_9A07_b0() {
    ROUTINE();
    lda_zp(game::TitleState);
    cmp_imm(0x1D);
    if (bcc()) goto L_9A38;
    if (jsr(0x9A0D, func_9C45_b0)) return;
    ldy_zp(BlockA);
    dey();
    cpy_imm(0x04);
    if (bcs()) goto L_9A24;
    tya();
    asl_a();
    tay();
    ldx_absy(game::ClosingBlockA + 2);
    lda_absy(game::ClosingBlockA + 3);
    tay();
    if (jsr(0x9A21, func_C20E)) return;
L_9A24:
    ldy_zp(BlockB);
    dey();
    cpy_imm(0x04);
    if (bcs()) goto L_9A38;
    tya();
    asl_a();
    tay();
    ldx_absy(game::ClosingBlockB + 2);
    lda_absy(game::ClosingBlockB + 3);
    tay();
    if (jsr(0x9A35, func_C20E)) return;
L_9A38:
    return rts();
}

// The RTS that ends $9A07; the closing's last state returns through it.
//
//   9A38  RTS
void func_9A38_b0() {
    ROUTINE();
    return rts();
}

// The scroll rows, in the NMI: while ScrollY is on lines $80-$83 of screen
// s the lists 8(s - 1) + L, on lines 0-3 the lists 8(s - 2) + 4 + L.
//
//   9C45  LDA $80
//   9C47  BEQ $9C77
//   9C49  CMP #$07
//   9C4B  BCS $9C77
//   9C4D  LDA $FC          ScrollY
//   9C4F  AND #$7F
//   9C51  CMP #$04
//   9C53  BCS $9C77
//   9C55  STA $00          L
//   9C57  LDA $80
//   9C59  ASL A
//   9C5A  ASL A
//   9C5B  ASL A
//   9C5C  ADC $00
//   9C5E  SBC #$07         8($80 - 1) + L
//   9C60  BIT $FC
//   9C62  BMI $9C6B        lower half
//   9C64  LDY $80
//   9C66  DEY
//   9C67  BEQ $9C77        the first screen has no upper rows
//   9C69  SBC #$04
//   9C6B  ASL A
//   9C6C  TAY
//   9C6D  LDX $A291,Y      row list n
//   9C70  LDA $A292,Y
//   9C73  TAY
//   9C74  JMP $C20E
//   9C77  RTS
void func_9C45_b0() {
    ROUTINE();
    lda_zp(ScreensScrolled);
    if (beq()) goto L_9C77;
    cmp_imm(0x07);
    if (bcs()) goto L_9C77;
    lda_zp(game::ScrollY);
    and_imm(0x7F);
    cmp_imm(0x04);
    if (bcs()) goto L_9C77;
    sta_zp(RowLine);
    lda_zp(ScreensScrolled);
    asl_a();
    asl_a();
    asl_a();
    adc_zp(RowLine);
    sbc_imm(0x07);
    bit_zp(game::ScrollY);
    if (bmi()) goto L_9C6B;
    ldy_zp(ScreensScrolled);
    dey();
    if (beq()) goto L_9C77;
    sbc_imm(0x04);
L_9C6B:
    asl_a();
    tay();
    ldx_absy(game::ClosingRowLists);
    lda_absy(game::ClosingRowLists + 1);
    tay();
    return jmp_to(func_C20E);
L_9C77:
    return rts();
}

// The extra sprites of rank 4 and up: $84 bytes from the list at the word
// $9D12 + $83 into OamBuffer $0220; then the figure.
//
//   9C7F  LDY $83
//   9C81  LDA $9D12,Y
//   9C84  STA $00
//   9C86  LDA $9D13,Y
//   9C89  STA $01
//   9C8B  LDY #$00
//   9C8D  LDA ($00),Y
//   9C8F  STA $0220,Y
//   9C92  INY
//   9C93  CPY $84
//   9C95  BNE $9C8D
//   9C97  (runs on into the figure at $9C9A)
void func_9C7F_b0() {
    ROUTINE();
    ldy_zp(ExtraOffset);
    lda_absy(game::ClosingExtraLists);
    sta_zp(game::Pointer0);
    lda_absy(game::ClosingExtraLists + 1);
    sta_zp(game::Pointer0 + 1);
    ldy_imm(0x00);
L_9C8D:
    lda_indy(game::Pointer0);
    sta_absy(0x0220);
    iny();
    cpy_zp(ExtraLength);
    if (bne_back()) goto L_9C8D;
    return transfer(func_9C9A_b0);
}

// The figure: 3-byte layout entries (row, tile with bit 7 = mirrored,
// column) into OamBuffer from entry 12 until Y = $7C; from step 8 of $33 = 2
// on, rank 3 adds the six sprites at $9CFA in entries 0-5.
//
//   9C9A  LDY $7D
//   9C9C  LDA $9D5A,Y      figure layouts
//   9C9F  STA $00
//   9CA1  LDA $9D5B,Y
//   9CA4  STA $01
//   9CA6  LDX #$30
//   9CA8  LDY #$00
//   9CAA  CPY $7C
//   9CAC  BEQ $9CD2
//   9CAE  LDA ($00),Y
//   9CB0  STA $0200,X      row
//   9CB3  INY
//   9CB4  LDA ($00),Y
//   9CB6  ASL A            bit 7 into the carry
//   9CB7  LSR A
//   9CB8  STA $0201,X      tile
//   9CBB  LDA $7E
//   9CBD  BCC $9CC1
//   9CBF  EOR #$40         mirrored
//   9CC1  STA $0202,X
//   9CC4  INY
//   9CC5  LDA ($00),Y
//   9CC7  STA $0203,X      column
//   9CCA  INY
//   9CCB  INX
//   9CCC  INX
//   9CCD  INX
//   9CCE  INX
//   9CCF  JMP $9CAA
//   9CD2  LDA $33
//   9CD4  CMP #$02
//   9CD6  BCC $9CF0
//   9CD8  LDA $7F
//   9CDA  CMP #$08
//   9CDC  BCC $9CF0
//   9CDE  LDA $6872
//   9CE1  CMP #$03
//   9CE3  BNE $9CF0
//   9CE5  LDX #$17
//   9CE7  LDA $9CFA,X
//   9CEA  STA $0200,X
//   9CED  DEX
//   9CEE  BPL $9CE7
//   9CF0  RTS
void func_9C9A_b0() {
    ROUTINE();
    ldy_zp(FigureOffset);
    lda_absy(game::ClosingFigures);
    sta_zp(game::Pointer0);
    lda_absy(game::ClosingFigures + 1);
    sta_zp(game::Pointer0 + 1);
    ldx_imm(0x30);
    ldy_imm(0x00);
L_9CAA:
    cpy_zp(FigureLength);
    if (beq()) goto L_9CD2;
    lda_indy(game::Pointer0);
    sta_absx(game::OamBuffer);
    iny();
    lda_indy(game::Pointer0);
    asl_a();
    lsr_a();
    sta_absx(game::OamBuffer + 1);
    lda_zp(FigureAttribute);
    if (bcc()) goto L_9CC1;
    eor_imm(0x40);
L_9CC1:
    sta_absx(game::OamBuffer + 2);
    iny();
    lda_indy(game::Pointer0);
    sta_absx(game::OamBuffer + 3);
    iny();
    inx();
    inx();
    inx();
    inx();
    jmp();
    goto L_9CAA;
L_9CD2:
    lda_zp(ClosingState);
    cmp_imm(0x02);
    if (bcc()) goto L_9CF0;
    lda_zp(StepCounter);
    cmp_imm(0x08);
    if (bcc()) goto L_9CF0;
    lda_abs(game::ClosingRank);
    cmp_imm(0x03);
    if (bne()) goto L_9CF0;
    ldx_imm(0x17);
L_9CE7:
    lda_absx(game::ClosingRank3Sprites);
    sta_absx(game::OamBuffer);
    dex();
    if (bpl_back()) goto L_9CE7;
L_9CF0:
    return rts();
}

// The fixed sprite bytes: 156 bytes from $9EB8 to $0270 (the last 12 land
// in $0300-$030B).
//
//   9EAA  LDY #$00
//   9EAC  LDA $9EB8,Y
//   9EAF  STA $0270,Y
//   9EB2  INY
//   9EB3  CPY #$9C
//   9EB5  BNE $9EAC
//   9EB7  RTS
void func_9EAA_b0() {
    ROUTINE();
    ldy_imm(0x00);
L_9EAC:
    lda_absy(game::ClosingFixedSprites);
    sta_absy(0x0270);
    iny();
    cpy_imm(0x9C);
    if (bne_back()) goto L_9EAC;
    return rts();
}

// The closing strings, in the NMI: list PpuStringRequest of the table at
// $9F7F (none for 0 and $0C; $0D once), then the video address to $3F00
// and $0000.
//
//   9F54  LDA $1C          PpuStringRequest
//   9F56  BEQ $9F80
//   9F58  CMP #$0C
//   9F5A  BEQ $9F80
//   9F5C  CMP #$0D
//   9F5E  BNE $9F64
//   9F60  LDY #$00
//   9F62  STY $1C          written once
//   9F64  ASL A
//   9F65  TAY
//   9F66  LDX $9F7F,Y
//   9F69  LDA $9F80,Y
//   9F6C  TAY
//   9F6D  JSR $C20E
//   9F70  LDA #$3F
//   9F72  STA $2006
//   9F75  LDA #$00
//   9F77  STA $2006
//   9F7A  STA $2006
//   9F7D  STA $2006
//   9F80  RTS
void func_9F54_b0() {
    ROUTINE();
    lda_zp(game::PpuStringRequest);
    if (beq()) goto L_9F80;
    cmp_imm(0x0C);
    if (beq()) goto L_9F80;
    cmp_imm(0x0D);
    if (bne()) goto L_9F64;
    ldy_imm(0x00);
    sty_zp(game::PpuStringRequest);
L_9F64:
    asl_a();
    tay();
    ldx_absy(game::ClosingStrings);
    lda_absy(game::ClosingStrings + 1);
    tay();
    if (jsr(0x9F6D, func_C20E)) return;
    lda_imm(0x3F);
    sta_abs(PpuAddress);
    lda_imm(0x00);
    sta_abs(PpuAddress);
    sta_abs(PpuAddress);
    sta_abs(PpuAddress);
L_9F80:
    return rts();
}
