// The start menu, the password entry screen, and the small screen routines
// that the password display and the closing screens share.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t MoveBits = 0x00;  // direction bits still to apply
constexpr uint8_t GridRowPointer = 0x02;  // $02/$03: the row's characters
constexpr uint16_t OamCursorMenu = game::OamBuffer + 0x00;  // sprite 0
constexpr uint16_t OamCursorPosition = game::OamBuffer + 0x04;  // sprite 1
constexpr uint16_t OamCursorGrid = game::OamBuffer + 0x08;  // sprite 2
constexpr uint16_t PpuStatus = 0x2002;
constexpr uint16_t PpuAddress = 0x2006;
constexpr uint16_t PpuData = 0x2007;
}  // namespace

// Blank for a new screen: screen off, name tables filled with tile $FF,
// sprites hidden, name table 0 unscrolled, one NMI, then NMI off.
//
//   909F  JSR $C439        screen off, wait for the NMI
//   90A2  JSR $C158        fill the name tables
//   90A5  JSR $C1A3        hide all sprites
//   90A8  LDA $FF          PpuCtrlShadow
//   90AA  AND #$FC
//   90AC  STA $FF
//   90AE  LDA #$00
//   90B0  STA $FC          ScrollY
//   90B2  STA $FD          ScrollX
//   90B4  JSR $C42C        wait for the NMI
//   90B7  JMP $C47D        NMI off
void func_909F_b0() {
    ROUTINE();
    if (jsr(0x909F, func_C439)) return;
    if (jsr(0x90A2, func_C158)) return;
    if (jsr(0x90A5, func_C1A3)) return;
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFC);
    sta_zp(game::PpuCtrlShadow);
    lda_imm(0x00);
    sta_zp(game::ScrollY);
    sta_zp(game::ScrollX);
    if (jsr(0x90B4, func_C42C)) return;
    return jmp_to(func_C47D);
}

// Title states 21 and 27: the start menu set-up; from $90D1 the NMI and the
// screen come on, the end of every set-up state.
//
//   90BA  JSR $909F        blank
//   90BD  LDX #$84
//   90BF  LDY #$99
//   90C1  JSR $9449        string list $9984 now
//   90C4  LDA #$00
//   90C6  STA $0325        StartMenuChoice
//   90C9  LDA #$0D
//   90CB  STA $1C          PpuStringRequest
//   90CD  LDA #$16
//   90CF  STA $1F          TitleState 22
//   90D1  JSR $C487        NMI on                      entry 1
//   90D4  JMP $C447        screen on, wait for the NMI
void func_90BA_b0(int entry) {
    switch (entry) {
        case 1: goto L_90D1;
    }
L_90BA:
    if (jsr(0x90BA, func_909F_b0)) return;
    ldx_imm(0x84);
    ldy_imm(0x99);
    if (jsr(0x90C1, func_9449_b0)) return;
    lda_imm(0x00);
    sta_abs(game::StartMenuChoice);
    lda_imm(0x0D);
    sta_zp(game::PpuStringRequest);
    lda_imm(0x16);
    sta_zp(game::TitleState);
L_90D1:
    if (jsr(0x90D1, func_C487)) return;
    return jmp_to(func_C447);
}

void func_90BA_b0() { ROUTINE_ENTRY(func_90BA_b0, 0); }
void func_90D1_b0() { ROUTINE_ENTRY(func_90BA_b0, 1); }

// Title state 22, the start menu: Start alone takes the choice (a new game,
// or the entry screen), Select alone toggles it; the cursor is redrawn.
//
//   90D7  LDA $12          PadPressed, pad 1
//   90D9  AND #$30         Select and Start
//   90DB  CMP #$10
//   90DD  BNE $90EB
//   90DF  LDY $0325        StartMenuChoice
//   90E2  BNE $90E7
//   90E4  JMP $932B        new game
//   90E7  LDY #$17
//   90E9  STY $1F          TitleState 23
//   90EB  CMP #$20
//   90ED  BNE $90FF
//   90EF  LDA $0325
//   90F2  EOR #$01
//   90F4  STA $0325
//   90F7  LDA $0683        SoundRequests
//   90FA  ORA #$08
//   90FC  STA $0683
//   90FF  LDY $0325
//   9102  LDA $9118,Y      StartMenuCursorY
//   9105  STA $0200
//   9108  LDA #$6E
//   910A  STA $0201
//   910D  LDA #$03
//   910F  STA $0202
//   9112  LDA #$50
//   9114  STA $0203
//   9117  RTS
void func_90D7_b0() {
    ROUTINE();
    lda_zp(game::PadPressed);
    and_imm(0x30);
    cmp_imm(0x10);
    if (bne()) goto L_90EB;
    ldy_abs(game::StartMenuChoice);
    if (bne()) goto L_90E7;
    return jmp_to(func_932B_b0);
L_90E7:
    ldy_imm(0x17);
    sty_zp(game::TitleState);
L_90EB:
    cmp_imm(0x20);
    if (bne()) goto L_90FF;
    lda_abs(game::StartMenuChoice);
    eor_imm(0x01);
    sta_abs(game::StartMenuChoice);
    lda_abs(game::SoundRequests + 3);
    ora_imm(0x08);
    sta_abs(game::SoundRequests + 3);
L_90FF:
    ldy_abs(game::StartMenuChoice);
    lda_absy(game::StartMenuCursorY);
    sta_abs(OamCursorMenu);
    lda_imm(0x6E);
    sta_abs(OamCursorMenu + 1);
    lda_imm(0x03);
    sta_abs(OamCursorMenu + 2);
    lda_imm(0x50);
    sta_abs(OamCursorMenu + 3);
    return rts();
}

// Title state 23: the entry screen set-up. The typed characters stay.
//
//   911A  JSR $909F        blank
//   911D  LDX #$E3
//   911F  LDY #$99
//   9121  JSR $9449        string list $99E3 now
//   9124  JSR $C6D6        graphics items 23 and 22
//   9127  JSR $940B        the grid
//   912A  LDA #$13
//   912C  STA $1C          PpuStringRequest
//   912E  LDA #$00
//   9130  STA $0321        GridCursorRow
//   9133  STA $0322        GridCursorColumn
//   9136  STA $2C          SlowTimer
//   9138  STA $0320        PasswordCursor
//   913B  STA $0324
//   913E  INC $1F          TitleState 24
//   9140  JMP $90D1        NMI on, screen on
void func_911A_b0() {
    ROUTINE();
    if (jsr(0x911A, func_909F_b0)) return;
    ldx_imm(0xE3);
    ldy_imm(0x99);
    if (jsr(0x9121, func_9449_b0)) return;
    if (jsr(0x9124, func_C6D6)) return;
    if (jsr(0x9127, func_940B_b0)) return;
    lda_imm(0x13);
    sta_zp(game::PpuStringRequest);
    lda_imm(0x00);
    sta_abs(game::GridCursorRow);
    sta_abs(game::GridCursorColumn);
    sta_zp(game::SlowTimer);
    sta_abs(game::PasswordCursor);
    sta_abs(game::PasswordCursor + 4);
    inc_zp(game::TitleState);
    return jmp_to(func_90D1_b0);
}

// Title state 24, the password entry, every frame. Entry 1 ($9180) is the
// notice-row loop, entry 3 ($91BF) takes the character under the grid cursor
// (A = the low byte of its video address) and runs on into entry 2 ($91FB):
// B, the blinking cursors and the grid-cursor movement.
//
//   9147  JSR $C1A3        hide all sprites
//   914A  LDA $12          PadPressed, pad 1
//   914C  AND #$10         Start
//   914E  BEQ $9153
//   9150  JMP $8C5E        confirm the password
//   9153  LDA #$01
//   9155  STA $1B          PpuBufferReady
//   9157  LDX $07A0        write-buffer count
//   915A  LDA #$21
//   915C  JSR $C36B
//   915F  LDA #$A8
//   9161  JSR $C36B
//   9164  LDA #$0F         15 tiles across
//   9166  JSR $C36B
//   9169  LDY #$59         EntryNoticeRows: the notice
//   916B  LDA $2C          SlowTimer
//   916D  BNE $9171
//   916F  LDY #$68         the plain row
//   9171  STY $02
//   9173  LDA #$87
//   9175  STA $03
//   9177  LDY #$00
//   9179  JMP $9180
//   9180  LDA ($02),Y                                  entry 1
//   9182  JSR $C36B
//   9185  INY
//   9186  CPY #$0F
//   9188  BNE $9180
//   918A  LDA $12
//   918C  BPL $91FB        no A
//   918E  LDA $0683        SoundRequests
//   9191  ORA #$01
//   9193  STA $0683
//   9196  LDA $0320        PasswordCursor p
//   9199  CMP #$06
//   919B  BCS $91A2
//   919D  ADC #$09         p + 9
//   919F  JMP $91BF
//   91A2  CMP #$0C
//   91A4  BCS $91AB
//   91A6  ADC #$0A         p + 10
//   91A8  JMP $91BF
//   91AB  CMP #$12
//   91AD  BCS $91B4
//   91AF  ADC #$3D         p + 61
//   91B1  JMP $91BF
//   91B4  ADC #$3D         p + 62 (carry set)
//   91B6  JMP $91BF
//   91BF  PHA                                          entry 3
//   91C0  LDA $0321        GridCursorRow
//   91C3  ASL A
//   91C4  TAY
//   91C5  LDA $9998,Y      CharacterGridRows
//   91C8  STA $02
//   91CA  LDA $9999,Y
//   91CD  STA $03
//   91CF  LDY $0322        GridCursorColumn
//   91D2  LDA ($02),Y      the picked character
//   91D4  STA $0781        TitleStringBuffer + 1
//   91D7  LDA #$11         one row of one tile
//   91D9  STA $0780
//   91DC  PLA
//   91DD  TAX
//   91DE  LDY #$21
//   91E0  JSR $9450        queue it at $21:L
//   91E3  LDA $0781
//   91E6  LDY $0320
//   91E9  STA $699A,Y      PasswordChars[p]
//   91EC  INY
//   91ED  CPY #$18
//   91EF  BCC $91F3
//   91F1  LDY #$00
//   91F3  STY $0320
//   91F6  JMP $91FB
//   91FB  LDA $12                                      entry 2
//   91FD  AND #$40         B
//   91FF  BEQ $920B
//   9201  DEC $0320
//   9204  BPL $920B
//   9206  LDA #$17
//   9208  STA $0320
//   920B  LDA $2D          FrameCounter
//   920D  AND #$08
//   920F  BEQ $9232        cursor off this frame
//   9211  LDA $0320
//   9214  LDX #$3F
//   9216  CMP #$0C
//   9218  BCC $921E
//   921A  SBC #$0C
//   921C  LDX #$4F
//   921E  STX $0204        sprite 1
//   9221  TAY
//   9222  LDA $92C8,Y      PasswordCursorX
//   9225  STA $0207
//   9228  LDA #$6E
//   922A  STA $0205
//   922D  LDA #$20
//   922F  STA $0206
//   9232  LDA $16          PadRepeat, pad 1
//   9234  AND #$0F
//   9236  BEQ $928E
//   9238  STA $00
//   923A  LDA $0683
//   923D  ORA #$08
//   923F  STA $0683
//   9242  LDX $0321        row
//   9245  LDY $0322        column
//   9248  LSR $00          Right
//   924A  BCC $9260
//   924C  INY
//   924D  CPY #$0D
//   924F  BCC $925D
//   9251  LDY #$00
//   9253  INX
//   9254  CPX #$05
//   9256  BCC $925A
//   9258  LDX #$00
//   925A  STX $0321
//   925D  STY $0322
//   9260  LSR $00          Left
//   9262  BCC $9274
//   9264  DEY
//   9265  BPL $9271
//   9267  LDY #$0C
//   9269  DEX
//   926A  BPL $926E
//   926C  LDX #$04
//   926E  STX $0321
//   9271  STY $0322
//   9274  LSR $00          Down
//   9276  BCC $9282
//   9278  INX
//   9279  CPX #$05
//   927B  BCC $927F
//   927D  LDX #$00
//   927F  STX $0321
//   9282  LSR $00          Up
//   9284  BCC $928E
//   9286  DEX
//   9287  BPL $928B
//   9289  LDX #$04
//   928B  STX $0321
//   928E  LDA $2D          FrameCounter
//   9290  AND #$08
//   9292  BEQ $92B0
//   9294  LDX $0321
//   9297  LDA $92B6,X      GridCursorY
//   929A  STA $0208        sprite 2
//   929D  LDA #$6E
//   929F  STA $0209
//   92A2  LDA #$20
//   92A4  STA $020A
//   92A7  LDX $0322
//   92AA  LDA $92BB,X      GridCursorX
//   92AD  STA $020B
//   92B0  RTS
void func_9147_b0(int entry) {
    switch (entry) {
        case 1: goto L_9180;
        case 2: goto L_91FB;
        case 3: goto L_91BF;
    }
L_9147:
    if (jsr(0x9147, func_C1A3)) return;
    lda_zp(game::PadPressed);
    and_imm(0x10);
    if (beq()) goto L_9153;
    return jmp_to(func_8C5E_b0);
L_9153:
    lda_imm(0x01);
    sta_zp(game::PpuBufferReady);
    ldx_abs(game::PpuWriteBuffer);
    lda_imm(0x21);
    if (jsr(0x915C, func_C36B)) return;
    lda_imm(0xA8);
    if (jsr(0x9161, func_C36B)) return;
    lda_imm(0x0F);
    if (jsr(0x9166, func_C36B)) return;
    ldy_imm(0x59);
    lda_zp(game::SlowTimer);
    if (bne()) goto L_9171;
    ldy_imm(0x68);
L_9171:
    sty_zp(GridRowPointer);
    lda_imm(0x87);
    sta_zp(GridRowPointer + 1);
    ldy_imm(0x00);
    jmp();
    goto L_9180;
L_9180:
    lda_indy(GridRowPointer);
    if (jsr(0x9182, func_C36B)) return;
    iny();
    cpy_imm(0x0F);
    if (bne_back()) goto L_9180;
    lda_zp(game::PadPressed);
    if (bpl()) goto L_91FB;
    lda_abs(game::SoundRequests + 3);
    ora_imm(0x01);
    sta_abs(game::SoundRequests + 3);
    lda_abs(game::PasswordCursor);
    cmp_imm(0x06);
    if (bcs()) goto L_91A2;
    adc_imm(0x09);
    jmp();
    goto L_91BF;
L_91A2:
    cmp_imm(0x0C);
    if (bcs()) goto L_91AB;
    adc_imm(0x0A);
    jmp();
    goto L_91BF;
L_91AB:
    cmp_imm(0x12);
    if (bcs()) goto L_91B4;
    adc_imm(0x3D);
    jmp();
    goto L_91BF;
L_91B4:
    adc_imm(0x3D);
    jmp();
    goto L_91BF;
L_91BF:
    pha();
    lda_abs(game::GridCursorRow);
    asl_a();
    tay();
    lda_absy(game::CharacterGridRows);
    sta_zp(GridRowPointer);
    lda_absy(game::CharacterGridRows + 1);
    sta_zp(GridRowPointer + 1);
    ldy_abs(game::GridCursorColumn);
    lda_indy(GridRowPointer);
    sta_abs(game::TitleStringBuffer + 1);
    lda_imm(0x11);
    sta_abs(game::TitleStringBuffer);
    pla();
    tax();
    ldy_imm(0x21);
    if (jsr(0x91E0, func_9450_b0)) return;
    lda_abs(game::TitleStringBuffer + 1);
    ldy_abs(game::PasswordCursor);
    sta_absy(game::PasswordChars);
    iny();
    cpy_imm(0x18);
    if (bcc()) goto L_91F3;
    ldy_imm(0x00);
L_91F3:
    sty_abs(game::PasswordCursor);
    jmp();
    goto L_91FB;
L_91FB:
    lda_zp(game::PadPressed);
    and_imm(0x40);
    if (beq()) goto L_920B;
    dec_abs(game::PasswordCursor);
    if (bpl()) goto L_920B;
    lda_imm(0x17);
    sta_abs(game::PasswordCursor);
L_920B:
    lda_zp(game::FrameCounter);
    and_imm(0x08);
    if (beq()) goto L_9232;
    lda_abs(game::PasswordCursor);
    ldx_imm(0x3F);
    cmp_imm(0x0C);
    if (bcc()) goto L_921E;
    sbc_imm(0x0C);
    ldx_imm(0x4F);
L_921E:
    stx_abs(OamCursorPosition);
    tay();
    lda_absy(game::PasswordCursorX);
    sta_abs(OamCursorPosition + 3);
    lda_imm(0x6E);
    sta_abs(OamCursorPosition + 1);
    lda_imm(0x20);
    sta_abs(OamCursorPosition + 2);
L_9232:
    lda_zp(game::PadRepeat);
    and_imm(0x0F);
    if (beq()) goto L_928E;
    sta_zp(MoveBits);
    lda_abs(game::SoundRequests + 3);
    ora_imm(0x08);
    sta_abs(game::SoundRequests + 3);
    ldx_abs(game::GridCursorRow);
    ldy_abs(game::GridCursorColumn);
    lsr_zp(MoveBits);
    if (bcc()) goto L_9260;
    iny();
    cpy_imm(0x0D);
    if (bcc()) goto L_925D;
    ldy_imm(0x00);
    inx();
    cpx_imm(0x05);
    if (bcc()) goto L_925A;
    ldx_imm(0x00);
L_925A:
    stx_abs(game::GridCursorRow);
L_925D:
    sty_abs(game::GridCursorColumn);
L_9260:
    lsr_zp(MoveBits);
    if (bcc()) goto L_9274;
    dey();
    if (bpl()) goto L_9271;
    ldy_imm(0x0C);
    dex();
    if (bpl()) goto L_926E;
    ldx_imm(0x04);
L_926E:
    stx_abs(game::GridCursorRow);
L_9271:
    sty_abs(game::GridCursorColumn);
L_9274:
    lsr_zp(MoveBits);
    if (bcc()) goto L_9282;
    inx();
    cpx_imm(0x05);
    if (bcc()) goto L_927F;
    ldx_imm(0x00);
L_927F:
    stx_abs(game::GridCursorRow);
L_9282:
    lsr_zp(MoveBits);
    if (bcc()) goto L_928E;
    dex();
    if (bpl()) goto L_928B;
    ldx_imm(0x04);
L_928B:
    stx_abs(game::GridCursorRow);
L_928E:
    lda_zp(game::FrameCounter);
    and_imm(0x08);
    if (beq()) goto L_92B0;
    ldx_abs(game::GridCursorRow);
    lda_absx(game::GridCursorY);
    sta_abs(OamCursorGrid);
    lda_imm(0x6E);
    sta_abs(OamCursorGrid + 1);
    lda_imm(0x20);
    sta_abs(OamCursorGrid + 2);
    ldx_abs(game::GridCursorColumn);
    lda_absx(game::GridCursorX);
    sta_abs(OamCursorGrid + 3);
L_92B0:
    return rts();
}

void func_9147_b0() { ROUTINE_ENTRY(func_9147_b0, 0); }
void func_9180_b0() { ROUTINE_ENTRY(func_9147_b0, 1); }
void func_91FB_b0() { ROUTINE_ENTRY(func_9147_b0, 2); }
void func_91BF_b0() { ROUTINE_ENTRY(func_9147_b0, 3); }

// New game: the progress cleared, bank 1 requested.
//
//   932B  LDA #$00
//   932D  LDY #$0A
//   932F  STA $6876,Y      ProgressRecord $6876-$6880
//   9332  DEY
//   9333  BPL $932F
//   9335  STA $6883
//   9338  STA $69B3        PaletteSetFlag
//   933B  LDA #$02
//   933D  STA $24          BankRequest: bank 1
//   933F  RTS
void func_932B_b0() {
    ROUTINE();
    lda_imm(0x00);
    ldy_imm(0x0A);
L_932F:
    sta_absy(game::ProgressRecord);
    dey();
    if (bpl_back()) goto L_932F;
    sta_abs(0x6883);
    sta_abs(game::PaletteSetFlag);
    lda_imm(0x02);
    sta_zp(game::BankRequest);
    return rts();
}

// The character grid, written straight to the picture processor (screen
// off): five rows of 13 characters, each followed by tile $FF.
//
//   940B  LDA $2002        reset the address latch
//   940E  LDA #$00
//   9410  STA $00
//   9412  STA $01          row
//   9414  TAY              grid index
//   9415  LDA $01
//   9417  ASL A
//   9418  TAX
//   9419  LDA $943F,X      CharacterGridPpuRows, high
//   941C  STA $2006
//   941F  LDA $9440,X      low
//   9422  STA $2006
//   9425  LDX #$0D
//   9427  LDA $99A2,Y      CharacterGrid
//   942A  STA $2007
//   942D  LDA #$FF
//   942F  STA $2007
//   9432  INY
//   9433  DEX
//   9434  BNE $9427
//   9436  INC $01
//   9438  LDA $01
//   943A  CMP #$05
//   943C  BNE $9415
//   943E  RTS
void func_940B_b0() {
    ROUTINE();
    lda_abs(PpuStatus);
    lda_imm(0x00);
    sta_zp(game::Pointer0);
    sta_zp(game::Pointer0 + 1);
    tay();
L_9415:
    lda_zp(game::Pointer0 + 1);
    asl_a();
    tax();
    lda_absx(game::CharacterGridPpuRows);
    sta_abs(PpuAddress);
    lda_absx(game::CharacterGridPpuRows + 1);
    sta_abs(PpuAddress);
    ldx_imm(0x0D);
L_9427:
    lda_absy(game::CharacterGrid);
    sta_abs(PpuData);
    lda_imm(0xFF);
    sta_abs(PpuData);
    iny();
    dex();
    if (bne_back()) goto L_9427;
    inc_zp(game::Pointer0 + 1);
    lda_zp(game::Pointer0 + 1);
    cmp_imm(0x05);
    if (bne_back()) goto L_9415;
    return rts();
}

// Writes the string list at Y:X to the picture processor now.
//
//   9449  STX $00
//   944B  STY $01
//   944D  JMP $C30C
void func_9449_b0() {
    ROUTINE();
    stx_zp(game::Pointer0);
    sty_zp(game::Pointer0 + 1);
    return jmp_to(func_C30C);
}

// Queues the tile block of TitleStringBuffer at video address Y:X.
//
//   9450  STX $00
//   9452  STY $01
//   9454  LDA #$80
//   9456  STA $02
//   9458  LDA #$07
//   945A  STA $03          Pointer2 = $0780
//   945C  JMP $C328
void func_9450_b0() {
    ROUTINE();
    stx_zp(game::Pointer0);
    sty_zp(game::Pointer0 + 1);
    lda_imm(0x80);
    sta_zp(game::Pointer2);
    lda_imm(0x07);
    sta_zp(game::Pointer2 + 1);
    return jmp_to(func_C328);
}
