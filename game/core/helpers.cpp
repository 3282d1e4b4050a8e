// Jump tables and arithmetic helpers: the jump-table routine of banked code,
// the shift runs, the negation and packed-BCD addition and subtraction.
#include <iterator>

#include "game/core/helpers.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {
// The BCD helpers' work bytes: the units and tens of A, and the second operand.
constexpr uint16_t BcdUnits = game::ScratchBytes + 1;
constexpr uint16_t BcdTens = game::ScratchBytes + 2;
constexpr uint16_t BcdOperand = game::ScratchBytes + 3;
}  // namespace

// The jump-table routine of banked code: A selects one of the 16-bit targets
// that follow the caller's JSR. The return address is pulled, so the target
// returns to the caller's caller; the caller's JSR sees S two higher and
// ends the caller. The target starts with the caller's X and Y, A = the high
// byte of its address and the carry = bit 7 of the index. A target without
// translation counts as one that returned at once: the caller's JSR sees S
// two higher and ends the caller all the same.
//
//   C27C  ASL A
//   C27D  STY $6A          AltJumpSaveY
//   C27F  STX $69          AltJumpSaveX
//   C281  TAY
//   C282  INY
//   C283  PLA              return address, low
//   C284  STA $0C          JumpPointer
//   C286  PLA
//   C287  STA $0D
//   C289  LDA ($0C),Y      target low
//   C28B  TAX
//   C28C  INY
//   C28D  LDA ($0C),Y      target high
//   C28F  STA $0D
//   C291  STX $0C
//   C293  LDX $69
//   C295  LDY $6A
//   C297  JMP ($000C)
void func_C27C(int entry) {
    switch (entry) {
        case 1: goto L_C27D;
        case 2: goto L_C284;
    }
L_C27C:
    asl_a();
L_C27D:
    sty_zp(game::AltJumpSaveY);
    stx_zp(game::AltJumpSaveX);
    tay();
    iny();
    pla();
L_C284:
    sta_zp(game::JumpPointer);
    pla();
    sta_zp(game::JumpPointer + 1);
    lda_indy(game::JumpPointer);
    tax();
    iny();
    lda_indy(game::JumpPointer);
    sta_zp(game::JumpPointer + 1);
    stx_zp(game::JumpPointer);
    ldx_zp(game::AltJumpSaveX);
    ldy_zp(game::AltJumpSaveY);
    return jmp_ind_or_rts(game::JumpPointer);
}

void func_C27C() { ROUTINE_ENTRY(func_C27C, 0); }
void func_C27D() { ROUTINE_ENTRY(func_C27C, 1); }
void func_C284() { ROUTINE_ENTRY(func_C27C, 2); }

// Shifts right: entering n instructions before the RTS shifts A n times
// ($C2BE five, $C2BF four, $C2C0 three, $C2C1 two). Carry = the last bit
// shifted out.
//
//   C2BE  LSR A
//   C2BF  LSR A
//   C2C0  LSR A
//   C2C1  LSR A
//   C2C2  LSR A
//   C2C3  RTS
void func_C2BE(int entry) {
    switch (entry) {
        case 1: goto L_C2C1;
        case 2: goto L_C2BF;
        case 3: goto L_C2C0;
    }
L_C2BE:
    lsr_a();
L_C2BF:
    lsr_a();
L_C2C0:
    lsr_a();
L_C2C1:
    lsr_a();
    lsr_a();
    return rts();
}

void func_C2BE() { ROUTINE_ENTRY(func_C2BE, 0); }
void func_C2C1() { ROUTINE_ENTRY(func_C2BE, 1); }
void func_C2BF() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2C0() { ROUTINE_ENTRY(func_C2BE, 3); }
void func_C2BF_b1() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2BF_b2() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2BF_b3() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2BF_b4() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2BF_b5() { ROUTINE_ENTRY(func_C2BE, 2); }
void func_C2C0_b1() { ROUTINE_ENTRY(func_C2BE, 3); }
void func_C2C0_b2() { ROUTINE_ENTRY(func_C2BE, 3); }
void func_C2C0_b3() { ROUTINE_ENTRY(func_C2BE, 3); }
void func_C2C0_b4() { ROUTINE_ENTRY(func_C2BE, 3); }
void func_C2C0_b5() { ROUTINE_ENTRY(func_C2BE, 3); }

// Shifts left, the same way ($C2C4 five, $C2C5 four, $C2C6 three, $C2C7 two).
//
//   C2C4  ASL A
//   C2C5  ASL A
//   C2C6  ASL A
//   C2C7  ASL A
//   C2C8  ASL A
//   C2C9  RTS
void func_C2C4(int entry) {
    switch (entry) {
        case 1: goto L_C2C7;
        case 2: goto L_C2C5;
        case 3: goto L_C2C6;
    }
L_C2C4:
    asl_a();
L_C2C5:
    asl_a();
L_C2C6:
    asl_a();
L_C2C7:
    asl_a();
    asl_a();
    return rts();
}

void func_C2C4() { ROUTINE_ENTRY(func_C2C4, 0); }
void func_C2C7() { ROUTINE_ENTRY(func_C2C4, 1); }
void func_C2C5() { ROUTINE_ENTRY(func_C2C4, 2); }
void func_C2C6() { ROUTINE_ENTRY(func_C2C4, 3); }
void func_C2C5_b1() { ROUTINE_ENTRY(func_C2C4, 2); }
void func_C2C5_b2() { ROUTINE_ENTRY(func_C2C4, 2); }
void func_C2C5_b3() { ROUTINE_ENTRY(func_C2C4, 2); }
void func_C2C5_b4() { ROUTINE_ENTRY(func_C2C4, 2); }
void func_C2C5_b5() { ROUTINE_ENTRY(func_C2C4, 2); }

// A = 0 - A.
//
//   C3D4  EOR #$FF
//   C3D6  CLC
//   C3D7  ADC #$01
//   C3D9  RTS
void func_C3D4(int entry) {
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    return rts();
}

void func_C3D4() { ROUTINE_ENTRY(func_C3D4, 0); }
void func_C3D4_b1() { ROUTINE_ENTRY(func_C3D4, 0); }
void func_C3D4_b2() { ROUTINE_ENTRY(func_C3D4, 0); }
void func_C3D4_b3() { ROUTINE_ENTRY(func_C3D4, 0); }
void func_C3D4_b4() { ROUTINE_ENTRY(func_C3D4, 0); }
void func_C3D4_b5() { ROUTINE_ENTRY(func_C3D4, 0); }

// Packed-BCD addition: A = $03 + A + carry; carry out = the decimal carry.
//
//   C3DA  JSR $C41D        $01 = units, $02 = tens of A; A = units of $03
//   C3DD  ADC $01
//   C3DF  CMP #$0A
//   C3E1  BCC $C3E5
//   C3E3  ADC #$05         + 6 with the carry set: units carry into the tens
//   C3E5  CLC
//   C3E6  ADC $02
//   C3E8  STA $02
//   C3EA  LDA $03
//   C3EC  AND #$F0
//   C3EE  ADC $02
//   C3F0  BCS $C3F6
//   C3F2  CMP #$A0
//   C3F4  BCC $C3FA
//   C3F6  ADC #$5F         + $60 with the carry set
//   C3F8  SEC
//   C3F9  RTS
//   C3FA  RTS              no decimal carry: carry clear from the compare
void func_C3DA(int entry) {
    switch (entry) {
        case 1: goto L_C3E6;
    }
L_C3DA:
    if (jsr(0xC3DA, func_C41D)) return;
    adc_zp(BcdUnits);
    cmp_imm(0x0A);
    if (bcc()) goto L_C3E5;
    adc_imm(0x05);
L_C3E5:
    clc();
L_C3E6:
    adc_zp(BcdTens);
    sta_zp(BcdTens);
    lda_zp(BcdOperand);
    and_imm(0xF0);
    adc_zp(BcdTens);
    if (bcs()) goto L_C3F6;
    cmp_imm(0xA0);
    if (bcc()) goto L_C3FA;
L_C3F6:
    adc_imm(0x5F);
    sec();
    return rts();
L_C3FA:
    return rts();
}

void func_C3DA() { ROUTINE_ENTRY(func_C3DA, 0); }
void func_C3E6() { ROUTINE_ENTRY(func_C3DA, 1); }

// Packed-BCD subtraction: A = $03 - A - borrow, the carry set for no borrow
// in and out (as SBC); after a borrow the result is 100 + the difference.
//
//   C3FB  JSR $C41D        $01 = units, $02 = tens of A; A = units of $03
//   C3FE  SBC $01
//   C400  STA $01
//   C402  BCS $C40E
//   C404  ADC #$0A         units borrowed: + 10 (leaves the carry set)
//   C406  STA $01
//   C408  LDA $02
//   C40A  ADC #$0F         the borrow moves into the tens of the subtrahend
//   C40C  STA $02
//   C40E  LDA $03
//   C410  AND #$F0
//   C412  SEC
//   C413  SBC $02
//   C415  BCS $C41A
//   C417  ADC #$A0
//   C419  CLC
//   C41A  ORA $01
//   C41C  RTS
void func_C3FB(int entry) {
    switch (entry) {
        case 1: goto L_C404;
    }
L_C3FB:
    if (jsr(0xC3FB, func_C41D)) return;
    sbc_zp(BcdUnits);
    sta_zp(BcdUnits);
    if (bcs()) goto L_C40E;
L_C404:
    adc_imm(0x0A);
    sta_zp(BcdUnits);
    lda_zp(BcdTens);
    adc_imm(0x0F);
    sta_zp(BcdTens);
L_C40E:
    lda_zp(BcdOperand);
    and_imm(0xF0);
    sec();
    sbc_zp(BcdTens);
    if (bcs()) goto L_C41A;
    adc_imm(0xA0);
    clc();
L_C41A:
    ora_zp(BcdUnits);
    return rts();
}

void func_C3FB() { ROUTINE_ENTRY(func_C3FB, 0); }
void func_C404() { ROUTINE_ENTRY(func_C3FB, 1); }

// The nibble split of the BCD helpers: $01 = A AND $0F, $02 = A AND $F0,
// A = $03 AND $0F; the carry is kept. $C41E skips the PHA and its PLA still
// pulls a byte.
//
//   C41D  PHA
//   C41E  AND #$0F
//   C420  STA $01
//   C422  PLA
//   C423  AND #$F0
//   C425  STA $02
//   C427  LDA $03
//   C429  AND #$0F
//   C42B  RTS
void func_C41D(int entry) {
    switch (entry) {
        case 1: goto L_C41E;
        case 2: goto L_C420;
        case 3: goto L_C427;
    }
L_C41D:
    pha();
L_C41E:
    and_imm(0x0F);
L_C420:
    sta_zp(BcdUnits);
    pla();
    and_imm(0xF0);
    sta_zp(BcdTens);
L_C427:
    lda_zp(BcdOperand);
    and_imm(0x0F);
    return rts();
}

void func_C41D() { ROUTINE_ENTRY(func_C41D, 0); }
void func_C41E() { ROUTINE_ENTRY(func_C41D, 1); }
void func_C420() { ROUTINE_ENTRY(func_C41D, 2); }
void func_C427() { ROUTINE_ENTRY(func_C41D, 3); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C27C),
    DISPATCH_ROW(C27D),
    DISPATCH_ROW(C284),
    DISPATCH_ROW(C2BE),
    DISPATCH_ROW(C2BF),
    DISPATCH_ROW_BANK(C2BF, 1),
    DISPATCH_ROW_BANK(C2BF, 2),
    DISPATCH_ROW_BANK(C2BF, 3),
    DISPATCH_ROW_BANK(C2BF, 4),
    DISPATCH_ROW_BANK(C2BF, 5),
    DISPATCH_ROW(C2C0),
    DISPATCH_ROW_BANK(C2C0, 1),
    DISPATCH_ROW_BANK(C2C0, 2),
    DISPATCH_ROW_BANK(C2C0, 3),
    DISPATCH_ROW_BANK(C2C0, 4),
    DISPATCH_ROW_BANK(C2C0, 5),
    DISPATCH_ROW(C2C1),
    DISPATCH_ROW(C2C4),
    DISPATCH_ROW(C2C5),
    DISPATCH_ROW_BANK(C2C5, 1),
    DISPATCH_ROW_BANK(C2C5, 2),
    DISPATCH_ROW_BANK(C2C5, 3),
    DISPATCH_ROW_BANK(C2C5, 4),
    DISPATCH_ROW_BANK(C2C5, 5),
    DISPATCH_ROW(C2C6),
    DISPATCH_ROW(C2C7),
    DISPATCH_ROW(C3D4),
    DISPATCH_ROW_BANK(C3D4, 1),
    DISPATCH_ROW_BANK(C3D4, 2),
    DISPATCH_ROW_BANK(C3D4, 3),
    DISPATCH_ROW_BANK(C3D4, 4),
    DISPATCH_ROW_BANK(C3D4, 5),
    DISPATCH_ROW(C3DA),
    DISPATCH_ROW(C3E6),
    DISPATCH_ROW(C3FB),
    DISPATCH_ROW(C404),
    DISPATCH_ROW(C41D),
    DISPATCH_ROW(C41E),
    DISPATCH_ROW(C420),
    DISPATCH_ROW_AS(8420, 7, func_C420),
    DISPATCH_ROW(C427),
};
}  // namespace

extern const DispatchList game_helpers_dispatch = {rows, std::size(rows)};
