// Bank 3's shared routines (nibble shifts, the name table and RoomRam page
// of the room being built, a slot at a block's centre, the record step),
// its frame handler, which runs the passes of its special objects once per
// play frame, and its room clean-up, which frees those objects on a name
// table about to be rebuilt. Also the dispatch rows of all bank-3 objects.
#include <iterator>

#include "game/area_enemies/routines.h"
#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// A := A >> 4: the high nibble to the low nibble.
//
//   9B1B  LSR A
//   9B1C  LSR A
//   9B1D  LSR A
//   9B1E  LSR A
//   9B1F  RTS
void func_9B1B_b3() {
    ROUTINE();
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    return rts();
}

// A := A << 4: the low nibble to the high nibble.
//
//   9B20  ASL A
//   9B21  ASL A
//   9B22  ASL A
//   9B23  ASL A
//   9B24  RTS
void func_9B20_b3() {
    ROUTINE();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    return rts();
}

// A := the name-table bit of the room being built or scrolled in.
//
//   9D88  LDA $FF                PpuCtrlShadow
//   9D8A  EOR $49                ScrollDirection
//   9D8C  AND #$01
//   9D8E  RTS
void func_9D88_b3() {
    ROUTINE();
    lda_zp(0xFF);
    eor_zp(0x49);
    and_imm(0x01);
    return rts();
}

// A := $61 OR name table << 2: the RoomRam page of rows 8-15 of the room
// being built.
//
//   9D64  JSR $9D88
//   9D67  ASL A
//   9D68  ASL A
//   9D69  ORA #$61
//   9D6B  RTS
void func_9D64_b3() {
    ROUTINE();
    if (jsr(0x9D64, func_9D88_b3)) return;
    asl_a();
    asl_a();
    ora_imm(0x61);
    return rts();
}

// Slot X at the centre pixel of the 16 x 16 block whose packed position
// (block row, block column) is in A.
//
//   9EE7  PHA
//   9EE8  AND #$F0
//   9EEA  ORA #$07
//   9EEC  STA $0400,X            row
//   9EEF  PLA
//   9EF0  JSR $9B20
//   9EF3  ORA #$07
//   9EF5  STA $0401,X            column
//   9EF8  RTS
void func_9EE7_b3() {
    ROUTINE();
    pha();
    and_imm(0xF0);
    ora_imm(0x07);
    sta_absx(0x0400);
    pla();
    if (jsr(0x9EF0, func_9B20_b3)) return;
    ora_imm(0x07);
    sta_absx(0x0401);
    return rts();
}

// X := X + $10.
//
//   9EF9  TXA
//   9EFA  CLC
//   9EFB  ADC #$10
//   9EFD  TAX
//   9EFE  RTS
void func_9EF9_b3() {
    ROUTINE();
    txa();
    clc();
    adc_imm(0x10);
    tax();
    return rts();
}

// A lone RTS: the scene step ends here when no scene runs.
//
//   9DF1  RTS
void func_9DF1_b3() {
    ROUTINE();
    return rts();
}

// A lone RTS: the shot-contact hook runs on into it and the spawn points
// end here.
//
//   A15D  RTS
void func_A15D_b3() {
    ROUTINE();
    return rts();
}

// The frame handler: the six passes of bank 3's objects, in this order.
// A pass that leaves S changed ends the handler for the frame.
//
//   9B25  JSR $9B37              emitters
//   9B28  JSR $9DD4              scene
//   9B2B  JSR $A1E7              countdown step
//   9B2E  JSR $A238              countdown digits
//   9B31  JSR $A28B              barrier blocks
//   9B34  JMP $A15E              spawn points
void func_9B25_b3() {
    ROUTINE();
    if (jsr(0x9B25, func_9B37_b3)) return;
    if (jsr(0x9B28, func_9DD4_b3)) return;
    if (jsr(0x9B2B, func_A1E7_b3)) return;
    if (jsr(0x9B2E, func_A238_b3)) return;
    if (jsr(0x9B31, func_A28B_b3)) return;
    return jmp_to(func_A15E_b3);
}

// Room clean-up (Y = the name table about to be rebuilt, kept in $02): frees
// the emitters and barrier records of that name table, switches off its
// spawn points, resets its scene (states 7 and 10 survive) and hides its
// countdown digits.
//
//   9C6F  STY $02
//   9C71  LDY #$00
//   9C73  LDA $6BF7,Y            emitter name_table
//   9C76  EOR $02
//   9C78  LSR A
//   9C79  BCS $9C80
//   9C7B  LDA #$00
//   9C7D  STA $6BF4,Y            status
//   9C80  TYA
//   9C81  CLC
//   9C82  ADC #$08
//   9C84  TAY
//   9C85  BPL $9C73
//   9C87  LDX #$20
//   9C89  LDA $0758,X            barrier status
//   9C8C  BEQ $9C9B
//   9C8E  JSR $9D64
//   9C91  CMP $075A,X            room_address_hi
//   9C94  BNE $9C9B
//   9C96  LDA #$00
//   9C98  STA $0758,X
//   9C9B  TXA
//   9C9C  SEC
//   9C9D  SBC #$08
//   9C9F  TAX
//   9CA0  BPL $9C89
//   9CA2  LDX #$00
//   9CA4  JSR $9CD6              spawn point 0
//   9CA7  LDX #$03
//   9CA9  JSR $9CD6              spawn point 3
//   9CAC  LDA $98                SceneState
//   9CAE  BEQ $9CC3
//   9CB0  CMP #$07
//   9CB2  BEQ $9CC3
//   9CB4  CMP #$0A
//   9CB6  BEQ $9CC3
//   9CB8  LDA $9D                SceneNameTable
//   9CBA  EOR $02
//   9CBC  LSR A
//   9CBD  BCS $9CC3
//   9CBF  LDA #$00
//   9CC1  STA $98
//   9CC3  LDA $010D              CountdownShown
//   9CC6  BEQ $9CD5
//   9CC8  LDA $010C              CountdownNameTable
//   9CCB  EOR $02
//   9CCD  LSR A
//   9CCE  BCS $9CD5
//   9CD0  LDA #$00
//   9CD2  STA $010D
//   9CD5  RTS
void func_9C6F_b3() {
    ROUTINE();
    sty_zp(0x02);
    ldy_imm(0x00);
L_9C73:
    lda_absy(0x6BF7);
    eor_zp(0x02);
    lsr_a();
    if (bcs()) goto L_9C80;
    lda_imm(0x00);
    sta_absy(0x6BF4);
L_9C80:
    tya();
    clc();
    adc_imm(0x08);
    tay();
    if (bpl_back()) goto L_9C73;
    ldx_imm(0x20);
L_9C89:
    lda_absx(0x0758);
    if (beq()) goto L_9C9B;
    if (jsr(0x9C8E, func_9D64_b3)) return;
    cmp_absx(0x075A);
    if (bne()) goto L_9C9B;
    lda_imm(0x00);
    sta_absx(0x0758);
L_9C9B:
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bpl_back()) goto L_9C89;
    ldx_imm(0x00);
    if (jsr(0x9CA4, func_9CD6_b3)) return;
    ldx_imm(0x03);
    if (jsr(0x9CA9, func_9CD6_b3)) return;
    lda_zp(0x98);
    if (beq()) goto L_9CC3;
    cmp_imm(0x07);
    if (beq()) goto L_9CC3;
    cmp_imm(0x0A);
    if (beq()) goto L_9CC3;
    lda_zp(0x9D);
    eor_zp(0x02);
    lsr_a();
    if (bcs()) goto L_9CC3;
    lda_imm(0x00);
    sta_zp(0x98);
L_9CC3:
    lda_abs(0x010D);
    if (beq()) goto L_9CD5;
    lda_abs(0x010C);
    eor_zp(0x02);
    lsr_a();
    if (bcs()) goto L_9CD5;
    lda_imm(0x00);
    sta_abs(0x010D);
L_9CD5:
    return rts();
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(9B1B, 3), DISPATCH_ROW_BANK(9B20, 3), DISPATCH_ROW_BANK(9D88, 3), DISPATCH_ROW_BANK(9D64, 3),
    DISPATCH_ROW_BANK(9EE7, 3), DISPATCH_ROW_BANK(9EF9, 3), DISPATCH_ROW_BANK(9DF1, 3), DISPATCH_ROW_BANK(A15D, 3),
    DISPATCH_ROW_BANK(9B25, 3), DISPATCH_ROW_BANK(9C6F, 3), DISPATCH_ROW_BANK(9B37, 3), DISPATCH_ROW_BANK(9B44, 3),
    DISPATCH_ROW_BANK(9C4D, 3), DISPATCH_ROW_BANK(9B70, 3), DISPATCH_ROW_BANK(9B84, 3), DISPATCH_ROW_BANK(9BAF, 3),
    DISPATCH_ROW_BANK(9C2B, 3), DISPATCH_ROW_BANK(9C31, 3), DISPATCH_ROW_BANK(9CE6, 3), DISPATCH_ROW_BANK(9D21, 3),
    DISPATCH_ROW_BANK(A142, 3), DISPATCH_ROW_BANK(9DD4, 3), DISPATCH_ROW_BANK(9DF2, 3), DISPATCH_ROW_BANK(9E43, 3),
    DISPATCH_ROW_BANK(9F69, 3), DISPATCH_ROW_BANK(9FED, 3), DISPATCH_ROW_BANK(A001, 3), DISPATCH_ROW_BANK(A01B, 3),
    DISPATCH_ROW_BANK(A028, 3), DISPATCH_ROW_BANK(A02E, 3), DISPATCH_ROW_BANK(A041, 3), DISPATCH_ROW_BANK(A072, 3),
    DISPATCH_ROW_BANK(A1E7, 3), DISPATCH_ROW_BANK(A238, 3), DISPATCH_ROW_BANK(A28A, 3), DISPATCH_ROW_BANK(9F54, 3),
    DISPATCH_ROW_BANK(9D3D, 3), DISPATCH_ROW_BANK(A0C6, 3), DISPATCH_ROW_BANK(A0F1, 3), DISPATCH_ROW_BANK(A28B, 3),
    DISPATCH_ROW_BANK(A29E, 3), DISPATCH_ROW_BANK(A29B, 3), DISPATCH_ROW_BANK(A15E, 3), DISPATCH_ROW_BANK(A16B, 3),
    DISPATCH_ROW_BANK(9D6C, 3), DISPATCH_ROW_BANK(9D75, 3), DISPATCH_ROW_BANK(9CD6, 3), DISPATCH_ROW_BANK(988A, 3),
    DISPATCH_ROW_BANK(9967, 3), DISPATCH_ROW_BANK(99AE, 3), DISPATCH_ROW_BANK(99B1, 3), DISPATCH_ROW_BANK(99B7, 3),
    DISPATCH_ROW_BANK(99BD, 3), DISPATCH_ROW_BANK(99C3, 3), DISPATCH_ROW_BANK(99D1, 3), DISPATCH_ROW_BANK(99E4, 3),
    DISPATCH_ROW_BANK(99F4, 3), DISPATCH_ROW_BANK(9A06, 3), DISPATCH_ROW_BANK(9A07, 3), DISPATCH_ROW_BANK(9A10, 3),
    DISPATCH_ROW_BANK(9AF9, 3), DISPATCH_ROW_BANK(A320, 3), DISPATCH_ROW_BANK(A315, 3),
};
}  // namespace

extern const DispatchList game_area_bank3_dispatch = {rows, std::size(rows)};
