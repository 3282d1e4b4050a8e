// Picture-processor strings and the write buffer.
//
// A string list is a run of records ended by a 0 byte: address high (never
// 0), address low, a control byte (bit 7 vertical, bit 6 one byte repeated,
// bits 0-5 the count, 0 meaning 256), then the data. The writers send a list
// to $2006/$2007 at once and restore the scroll afterwards. The appenders
// build such records in the queue at $07A0: a committed count, then the list
// from $07A1 (at most 78 bytes of records). An append that reaches index $4E
// drops the record in progress and ends the routine that called the byte
// appender; the appenders themselves end through func_C376, which returns
// from its caller's caller.
#include <iterator>

#include "game/core/routines.h"
#include "game/core/strings.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {
// The appenders' work bytes: row counter (or control byte), count, saved index.
constexpr uint16_t AppendRows = game::ScratchBytes + 4;
constexpr uint16_t AppendCount = game::ScratchBytes + 5;
constexpr uint16_t AppendSave = game::ScratchBytes + 6;
// The queued list, after the committed count.
constexpr uint16_t QueueList = game::PpuWriteBuffer + 1;
}  // namespace

// The string request served by the NMI routine: the title program's own
// string routine or palette hook in title mode, else predefined list n-1 of
// the pointer table at $9560 of the mapped bank.
//
//   C1E0  LDA $1D          TitleMode
//   C1E2  BEQ $C1ED
//   C1E4  LDA $1F          TitleState
//   C1E6  CMP #$1D
//   C1E8  BCC $C1ED
//   C1EA  JMP $9F54        the title program's string routine
//   C1ED  LDY $1C          PpuStringRequest
//   C1EF  BNE $C1FF
//   C1F1  LDA $1D
//   C1F3  BEQ $C1FE
//   C1F5  LDA $1F
//   C1F7  CMP #$15
//   C1F9  BCS $C1FE
//   C1FB  JMP $8AC7        the title program's palette hook
//   C1FE  RTS
//   C1FF  DEY
//   C200  TYA
//   C201  ASL A
//   C202  TAY
//   C203  LDX $9560,Y      list address, low
//   C206  LDA $9561,Y      list address, high
//   C209  TAY
//   C20A  LDA #$00
//   C20C  STA $1C
//   C20E  STX $00          Pointer0 = X/Y
//   C210  STY $01
//   C212  JMP $C30C
void func_C1E0(int entry) {
    switch (entry) {
        case 1: goto L_C20E;
        case 2: goto L_C200;
        case 3: goto L_C1E6;
    }
L_C1E0:
    lda_zp(game::TitleMode);
    if (beq()) goto L_C1ED;
    lda_zp(game::TitleState);
L_C1E6:
    cmp_imm(0x1D);
    if (bcc()) goto L_C1ED;
    return jmp_dispatch(0x9F54);
L_C1ED:
    ldy_zp(game::PpuStringRequest);
    if (bne()) goto L_C1FF;
    lda_zp(game::TitleMode);
    if (beq()) goto L_C1FE;
    lda_zp(game::TitleState);
    cmp_imm(0x15);
    if (bcs()) goto L_C1FE;
    return jmp_dispatch(0x8AC7);
L_C1FE:
    return rts();
L_C1FF:
    dey();
L_C200:
    tya();
    asl_a();
    tay();
    ldx_absy(game::AreaBankTables);
    lda_absy(game::AreaBankTables + 1);
    tay();
    lda_imm(0x00);
    sta_zp(game::PpuStringRequest);
L_C20E:
    stx_zp(game::Pointer0);
    sty_zp(game::Pointer0 + 1);
    return jmp_to(func_C30C);
}

void func_C1E0() { ROUTINE_ENTRY(func_C1E0, 0); }
void func_C20E() { ROUTINE_ENTRY(func_C1E0, 1); }
void func_C200() { ROUTINE_ENTRY(func_C1E0, 2); }
void func_C1E6() { ROUTINE_ENTRY(func_C1E0, 3); }

// The scroll rewrite after every list.
//
//   C29A  LDA $2002        resets the address latch
//   C29D  LDA $FD          ScrollX
//   C29F  STA $2005
//   C2A2  LDA $FC          ScrollY
//   C2A4  STA $2005
//   C2A7  RTS
void func_C29A(int entry) {
    switch (entry) {
        case 1: goto L_C2A4;
    }
L_C29A:
    lda_abs(0x2002);
    lda_zp(game::ScrollX);
    sta_abs(0x2005);
    lda_zp(game::ScrollY);
L_C2A4:
    sta_abs(0x2005);
    return rts();
}

void func_C29A() { ROUTINE_ENTRY(func_C29A, 0); }
void func_C2A4() { ROUTINE_ENTRY(func_C29A, 1); }

// Pointer0 += Y ($C2A8) or += A ($C2A9); X and Y are kept.
//
//   C2A8  TYA
//   C2A9  CLC
//   C2AA  ADC $00
//   C2AC  STA $00
//   C2AE  BCC $C2B2
//   C2B0  INC $01
//   C2B2  RTS
void func_C2A8(int entry) {
    switch (entry) {
        case 1: goto L_C2A9;
    }
L_C2A8:
    tya();
L_C2A9:
    clc();
    adc_zp(game::Pointer0);
    sta_zp(game::Pointer0);
    if (bcc()) goto L_C2B2;
    inc_zp(game::Pointer0 + 1);
L_C2B2:
    return rts();
}

void func_C2A8() { ROUTINE_ENTRY(func_C2A8, 0); }
void func_C2A9() { ROUTINE_ENTRY(func_C2A8, 1); }

// Pointer2 += Y.
//
//   C2B3  TYA
//   C2B4  CLC
//   C2B5  ADC $02
//   C2B7  STA $02
//   C2B9  BCC $C2BD
//   C2BB  INC $03
//   C2BD  RTS
void func_C2B3() {
    ROUTINE();
    tya();
    clc();
    adc_zp(game::Pointer2);
    sta_zp(game::Pointer2);
    if (bcc()) goto L_C2BD;
    inc_zp(game::Pointer2 + 1);
L_C2BD:
    return rts();
}

// The queue flush of the NMI routine: when PpuBufferReady is set, writes the
// queued list and empties the queue. $C2D0 writes the list at page $07,
// offset A.
//
//   C2CA  LDA $1B          PpuBufferReady
//   C2CC  BEQ $C2E3
//   C2CE  LDA #$A1
//   C2D0  STA $00          Pointer0 = $07A1
//   C2D2  LDA #$07
//   C2D4  STA $01
//   C2D6  JSR $C30C
//   C2D9  LDA #$00
//   C2DB  STA $07A0
//   C2DE  STA $07A1
//   C2E1  STA $1B
//   C2E3  RTS
void func_C2CA(int entry) {
    switch (entry) {
        case 1: goto L_C2D0;
    }
L_C2CA:
    lda_zp(game::PpuBufferReady);
    if (beq()) goto L_C2E3;
    lda_imm(0xA1);
L_C2D0:
    sta_zp(game::Pointer0);
    lda_imm(0x07);
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xC2D6, func_C30C)) return;
    lda_imm(0x00);
    sta_abs(game::PpuWriteBuffer);
    sta_abs(QueueList);
    sta_zp(game::PpuBufferReady);
L_C2E3:
    return rts();
}

void func_C2CA() { ROUTINE_ENTRY(func_C2CA, 0); }
void func_C2D0() { ROUTINE_ENTRY(func_C2CA, 1); }

// The list writer ($C30C) and its record loop ($C2E4), one body: the record
// loop runs on into the list writer, which goes back to the loop for every
// record, so a list of any length runs without nesting. Y indexes the
// current record; Pointer0 moves on after each one. The carry holds the
// repeat bit through the data loop.
//
//   C2E4  STA $2006        address high
//   C2E7  INY
//   C2E8  LDA ($00),Y
//   C2EA  STA $2006        address low
//   C2ED  INY
//   C2EE  LDA ($00),Y      control byte
//   C2F0  ASL A            carry = direction
//   C2F1  JSR $C318
//   C2F4  ASL A            carry = repeat
//   C2F5  LDA ($00),Y
//   C2F7  AND #$3F
//   C2F9  TAX              count
//   C2FA  BCC $C2FD
//   C2FC  INY              repeat: the one data byte
//   C2FD  BCS $C300        data loop head
//   C2FF  INY
//   C300  LDA ($00),Y
//   C302  STA $2007
//   C305  DEX
//   C306  BNE $C2FD
//   C308  INY
//   C309  JSR $C2A8        Pointer0 += Y: the next record
//   C30C  LDX $2002        resets the address latch
//   C30F  LDY #$00
//   C311  LDA ($00),Y
//   C313  BNE $C2E4
//   C315  JMP $C29A
void func_C2E4(int entry) {
    switch (entry) {
        case 1: goto L_C2F0;
        case 2: goto L_C2FF;
        case 3: goto L_C2FD;
        case 4: goto L_C30C;
    }
L_C2E4:
    sta_abs(0x2006);
    iny();
    lda_indy(game::Pointer0);
    sta_abs(0x2006);
    iny();
    lda_indy(game::Pointer0);
L_C2F0:
    asl_a();
    if (jsr(0xC2F1, func_C318)) return;
    asl_a();
    lda_indy(game::Pointer0);
    and_imm(0x3F);
    tax();
    if (bcc()) goto L_C2FD;
    iny();
L_C2FD:
    if (bcs()) goto L_C300;
L_C2FF:
    iny();
L_C300:
    lda_indy(game::Pointer0);
    sta_abs(0x2007);
    dex();
    if (bne_back()) goto L_C2FD;
    iny();
    if (jsr(0xC309, func_C2A8)) return;
L_C30C:
    ldx_abs(0x2002);
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    if (bne_back()) goto L_C2E4;
    return jmp_to(func_C29A);
}

void func_C2E4() { ROUTINE_ENTRY(func_C2E4, 0); }
void func_C2F0() { ROUTINE_ENTRY(func_C2E4, 1); }
void func_C2FF() { ROUTINE_ENTRY(func_C2E4, 2); }
void func_C2FD() { ROUTINE_ENTRY(func_C2E4, 3); }
void func_C30C() { ROUTINE_ENTRY(func_C2E4, 4); }

// The direction setter: PpuCtrlShadow bit 2 = carry, written to $2000 and
// $FF; A and the carry come back unchanged. $C319 and $C321 skip the PHA,
// and their PLA still pulls a byte.
//
//   C318  PHA
//   C319  LDA $FF          PpuCtrlShadow
//   C31B  ORA #$04
//   C31D  BCS $C321
//   C31F  AND #$FB
//   C321  STA $2000
//   C324  STA $FF
//   C326  PLA
//   C327  RTS
void func_C318(int entry) {
    switch (entry) {
        case 1: goto L_C319;
        case 2: goto L_C321;
    }
L_C318:
    pha();
L_C319:
    lda_zp(game::PpuCtrlShadow);
    ora_imm(0x04);
    if (bcs()) goto L_C321;
    and_imm(0xFB);
L_C321:
    sta_abs(0x2000);
    sta_zp(game::PpuCtrlShadow);
    pla();
    return rts();
}

void func_C318() { ROUTINE_ENTRY(func_C318, 0); }
void func_C319() { ROUTINE_ENTRY(func_C318, 1); }
void func_C321() { ROUTINE_ENTRY(func_C318, 2); }

// The tile-block appender ($C328), the byte appender ($C36B) and the
// terminator that ends its caller ($C376), one stretch of code. The block at
// Pointer2 starts with a header (rows in the high nibble, tiles per row in
// the low one); each row becomes one horizontal record at Pointer0, which
// moves down one name-table row after it. Rows are committed one by one.
//
//   C328  LDY #$01
//   C32A  STY $1B          PpuBufferReady
//   C32C  DEY
//   C32D  LDA ($02),Y      header
//   C32F  AND #$0F
//   C331  STA $05          tiles per row
//   C333  LDA ($02),Y
//   C335  JSR $C2BF
//   C338  STA $04          rows
//   C33A  LDX $07A0
//   C33D  LDA $01          row loop: address high
//   C33F  JSR $C36B
//   C342  LDA $00          address low
//   C344  JSR $C36B
//   C347  LDA $05          control: horizontal, count = tiles per row
//   C349  JSR $C36B
//   C34C  STA $06
//   C34E  INY              tile loop
//   C34F  LDA ($02),Y
//   C351  JSR $C36B
//   C354  DEC $06
//   C356  BNE $C34E
//   C358  STX $07A0        the row is committed
//   C35B  STY $06
//   C35D  LDY #$20
//   C35F  JSR $C2A8        one name-table row down
//   C362  LDY $06
//   C364  DEC $04
//   C366  BNE $C33D
//   C368  JSR $C376        terminator; returns from func_C328
//   C36B  STA $07A1,X      the byte appender
//   C36E  INX
//   C36F  CPX #$4F
//   C371  BCC $C37D
//   C373  LDX $07A0        full: back to the committed count
//   C376  LDA #$00
//   C378  STA $07A1,X
//   C37B  PLA              drops the own return address
//   C37C  PLA
//   C37D  RTS
void func_C328(int entry) {
    switch (entry) {
        case 1: goto L_C36E;
        case 2: goto L_C36F;
        case 3: goto L_C36B;
        case 4: goto L_C376;
        case 5: goto L_C32F;
    }
L_C328:
    ldy_imm(0x01);
    sty_zp(game::PpuBufferReady);
    dey();
    lda_indy(game::Pointer2);
L_C32F:
    and_imm(0x0F);
    sta_zp(AppendCount);
    lda_indy(game::Pointer2);
    if (jsr(0xC335, func_C2BF)) return;
    sta_zp(AppendRows);
    ldx_abs(game::PpuWriteBuffer);
L_C33D:
    lda_zp(game::Pointer0 + 1);
    if (jsr(0xC33F, func_C36B)) return;
    lda_zp(game::Pointer0);
    if (jsr(0xC344, func_C36B)) return;
    lda_zp(AppendCount);
    if (jsr(0xC349, func_C36B)) return;
    sta_zp(AppendSave);
L_C34E:
    iny();
    lda_indy(game::Pointer2);
    if (jsr(0xC351, func_C36B)) return;
    dec_zp(AppendSave);
    if (bne_back()) goto L_C34E;
    stx_abs(game::PpuWriteBuffer);
    sty_zp(AppendSave);
    ldy_imm(0x20);
    if (jsr(0xC35F, func_C2A8)) return;
    ldy_zp(AppendSave);
    dec_zp(AppendRows);
    if (bne_back()) goto L_C33D;
    if (jsr(0xC368, func_C376)) return;
L_C36B:
    sta_absx(QueueList);
L_C36E:
    inx();
L_C36F:
    cpx_imm(0x4F);
    if (bcc()) goto L_C37D;
    ldx_abs(game::PpuWriteBuffer);
L_C376:
    lda_imm(0x00);
    sta_absx(QueueList);
    pla();
    pla();
L_C37D:
    return rts();
}

void func_C328() { ROUTINE_ENTRY(func_C328, 0); }
void func_C36E() { ROUTINE_ENTRY(func_C328, 1); }
void func_C36F() { ROUTINE_ENTRY(func_C328, 2); }
void func_C36B() { ROUTINE_ENTRY(func_C328, 3); }
void func_C376() { ROUTINE_ENTRY(func_C328, 4); }
void func_832F_b7() { ROUTINE_ENTRY(func_C328, 5); }

// The list-copy appender: each address-less source record at Pointer2 (a
// control byte and its data, ended by a control byte 0) becomes one queued
// record at Pointer0, its repeat expanded; Pointer0 advances by 1 or 32 per
// byte, so each record starts where the previous one ended.
//
//   C37E  LDY #$01
//   C380  STY $1B          PpuBufferReady
//   C382  DEY
//   C383  BEQ $C3BC        always taken
//   C385  STA $04          record start: the control byte
//   C387  LDA $01
//   C389  JSR $C36B
//   C38C  LDA $00
//   C38E  JSR $C36B
//   C391  LDA $04
//   C393  JSR $C3C6        control without bit 6; $05 = count
//   C396  BIT $04
//   C398  BVC $C39B
//   C39A  INY              repeat: the one data byte
//   C39B  BIT $04          data loop head
//   C39D  BVS $C3A0
//   C39F  INY
//   C3A0  LDA ($02),Y
//   C3A2  JSR $C36B
//   C3A5  STY $06
//   C3A7  LDY #$01
//   C3A9  BIT $04
//   C3AB  BPL $C3AF
//   C3AD  LDY #$20         vertical: one row down
//   C3AF  JSR $C2A8
//   C3B2  LDY $06
//   C3B4  DEC $05
//   C3B6  BNE $C39B
//   C3B8  STX $07A0        the record is committed
//   C3BB  INY
//   C3BC  LDX $07A0
//   C3BF  LDA ($02),Y      next control byte
//   C3C1  BNE $C385
//   C3C3  JSR $C376        terminator; returns from func_C37E
void func_C37E(int entry) {
    switch (entry) {
        case 1: goto L_C385;
        case 2: goto L_C38E;
        case 3: goto L_C39B;
        case 4: goto L_C3A2;
        case 5: goto L_C3A5;
    }
L_C37E:
    ldy_imm(0x01);
    sty_zp(game::PpuBufferReady);
    dey();
    if (beq()) goto L_C3BC;
L_C385:
    sta_zp(AppendRows);
    lda_zp(game::Pointer0 + 1);
    if (jsr(0xC389, func_C36B)) return;
    lda_zp(game::Pointer0);
L_C38E:
    if (jsr(0xC38E, func_C36B)) return;
    lda_zp(AppendRows);
    if (jsr(0xC393, func_C3C6)) return;
    bit_zp(AppendRows);
    if (bvc()) goto L_C39B;
    iny();
L_C39B:
    bit_zp(AppendRows);
    if (bvs()) goto L_C3A0;
    iny();
L_C3A0:
    lda_indy(game::Pointer2);
L_C3A2:
    if (jsr(0xC3A2, func_C36B)) return;
L_C3A5:
    sty_zp(AppendSave);
    ldy_imm(0x01);
    bit_zp(AppendRows);
    if (bpl()) goto L_C3AF;
    ldy_imm(0x20);
L_C3AF:
    if (jsr(0xC3AF, func_C2A8)) return;
    ldy_zp(AppendSave);
    dec_zp(AppendCount);
    if (bne_back()) goto L_C39B;
    stx_abs(game::PpuWriteBuffer);
    iny();
L_C3BC:
    ldx_abs(game::PpuWriteBuffer);
    lda_indy(game::Pointer2);
    if (bne_back()) goto L_C385;
    if (jsr(0xC3C3, func_C376)) return;
    return transfer(func_C3C6);
}

void func_C37E() { ROUTINE_ENTRY(func_C37E, 0); }
void func_C385() { ROUTINE_ENTRY(func_C37E, 1); }
void func_C38E() { ROUTINE_ENTRY(func_C37E, 2); }
void func_C39B() { ROUTINE_ENTRY(func_C37E, 3); }
void func_C3A2() { ROUTINE_ENTRY(func_C37E, 4); }
void func_C3A5() { ROUTINE_ENTRY(func_C37E, 5); }

// The control-byte appender: $04 = A, queues A without the repeat bit,
// $05 = the count, then the byte appender's overflow test.
//
//   C3C6  STA $04
//   C3C8  AND #$BF
//   C3CA  STA $07A1,X
//   C3CD  AND #$3F
//   C3CF  STA $05
//   C3D1  JMP $C36E
void func_C3C6() {
    ROUTINE();
    sta_zp(AppendRows);
    and_imm(0xBF);
    sta_absx(QueueList);
    and_imm(0x3F);
    sta_zp(AppendCount);
    return jmp_to(func_C36E);
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C1E0),
    DISPATCH_ROW(C1E6),
    DISPATCH_ROW(C200),
    DISPATCH_ROW(C20E),
    DISPATCH_ROW(C29A),
    DISPATCH_ROW(C2A4),
    DISPATCH_ROW(C2A8),
    DISPATCH_ROW(C2A9),
    DISPATCH_ROW(C2B3),
    DISPATCH_ROW(C2CA),
    DISPATCH_ROW(C2D0),
    DISPATCH_ROW(C2E4),
    DISPATCH_ROW(C2F0),
    DISPATCH_ROW(C2FD),
    DISPATCH_ROW(C2FF),
    DISPATCH_ROW(C30C),
    DISPATCH_ROW(C318),
    DISPATCH_ROW_AS(8318, 7, func_C318),
    DISPATCH_ROW(C319),
    DISPATCH_ROW(C321),
    DISPATCH_ROW(C328),
    DISPATCH_ROW_BANK(832F, 7),
    DISPATCH_ROW(C36B),
    DISPATCH_ROW(C36E),
    DISPATCH_ROW(C36F),
    DISPATCH_ROW(C376),
    DISPATCH_ROW(C37E),
    DISPATCH_ROW(C385),
    DISPATCH_ROW(C38E),
    DISPATCH_ROW(C39B),
    DISPATCH_ROW(C3A2),
    DISPATCH_ROW(C3A5),
    DISPATCH_ROW(C3C6),
};
}  // namespace

extern const DispatchList game_strings_dispatch = {rows, std::size(rows)};
