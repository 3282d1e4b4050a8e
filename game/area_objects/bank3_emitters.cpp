// Bank 3's emitters: up to sixteen background objects, created from the
// room's map entries, that animate by a script while they are in view and
// release flying enemies into the slots $60-$90 at its commands.
#include <cstdio>

#include "game/area_enemies/routines.h"
#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "runtime/ops.h"

namespace {

// The emitter pass (entry 0) updates the sixteen records from $78 down to
// $00; entry 1 updates and draws record X. An emitter outside the view
// changes nothing; while a countdown runs every emitter in view blinks as
// frame $19 and its script stands still; script 5 is drawn only then.
//
//   9B37  LDX #$78
//   9B39  JSR $9B44
//   9B3C  LDA $97                EmitterOffset
//   9B3E  SEC
//   9B3F  SBC #$08
//   9B41  TAX
//   9B42  BNE $9B39
//   9B44  STX $97
//   9B46  LDY $6BF4,X            status
//   9B49  BNE $9B4C
//   9B4B  RTS
//   9B4C  JSR $9C4D
//   9B4F  TYA
//   9B50  BNE $9B4B              not in the view
//   9B52  LDY $010B              Countdown high
//   9B55  INY
//   9B56  BNE $9B65              a countdown runs
//   9B58  LDA $6BF8,X            script
//   9B5B  CMP #$05
//   9B5D  BEQ $9B4B
//   9B5F  JSR $9B70
//   9B62  JMP $9C2B
//   9B65  LDA $2D                FrameCounter
//   9B67  AND #$02
//   9B69  BNE $9B4B
//   9B6B  LDA #$19
//   9B6D  JMP $9C31
void func_9B37(int entry) {
    switch (entry) {
        case 1: goto L_9B44;
    }
    ldx_imm(0x78);
L_9B39:
    if (jsr(0x9B39, func_9B44_b3)) return;
    lda_zp(0x97);
    sec();
    sbc_imm(0x08);
    tax();
    if (bne_back()) goto L_9B39;
L_9B44:
    stx_zp(0x97);
    ldy_absx(0x6BF4);
    if (bne()) goto L_9B4C;
L_9B4B:
    return rts();
L_9B4C:
    if (jsr(0x9B4C, func_9C4D_b3)) return;
    tya();
    if (bne_back()) goto L_9B4B;
    ldy_abs(0x010B);
    iny();
    if (bne()) goto L_9B65;
    lda_absx(0x6BF8);
    cmp_imm(0x05);
    if (beq_back()) goto L_9B4B;
    if (jsr(0x9B5F, func_9B70_b3)) return;
    return jmp_to(func_9C2B_b3);
L_9B65:
    lda_zp(0x2D);
    and_imm(0x02);
    if (bne_back()) goto L_9B4B;
    lda_imm(0x19);
    return jmp_to(func_9C31_b3);
}

}  // namespace

void func_9B37_b3() { ROUTINE_ENTRY(func_9B37, 0); }
void func_9B44_b3() { ROUTINE_ENTRY(func_9B37, 1); }

// Y := 0 when the emitter X lies in the view, 1 when not: at or after the
// scroll position on the view's base name table, before it on the other.
//
//   9C4D  LDY #$00
//   9C4F  LDA $6BF6,X            column
//   9C52  CMP $FD                ScrollX
//   9C54  LDA $49                ScrollDirection
//   9C56  AND #$02
//   9C58  BNE $9C5F
//   9C5A  LDA $6BF5,X            row
//   9C5D  CMP $FC                ScrollY
//   9C5F  LDA $6BF7,X            name_table
//   9C62  EOR $FF                PpuCtrlShadow
//   9C64  AND #$01
//   9C66  BNE $9C6B
//   9C68  BCS $9C6E
//   9C6A  INY
//   9C6B  BCC $9C6E
//   9C6D  INY
//   9C6E  RTS
void func_9C4D_b3() {
    ROUTINE();
    ldy_imm(0x00);
    lda_absx(0x6BF6);
    cmp_zp(0xFD);
    lda_zp(0x49);
    and_imm(0x02);
    if (bne()) goto L_9C5F;
    lda_absx(0x6BF5);
    cmp_zp(0xFC);
L_9C5F:
    lda_absx(0x6BF7);
    eor_zp(0xFF);
    and_imm(0x01);
    if (bne()) goto L_9C6B;
    if (bcs()) goto L_9C6E;
    iny();
L_9C6B:
    if (bcc()) goto L_9C6E;
    iny();
L_9C6E:
    return rts();
}

namespace {

// A script that reads this many bytes in one step without a frame byte
// (only commands and restarts) would loop for ever; a valid one reads at
// most about 512.
constexpr int SCRIPT_READ_LIMIT = 1024;

bool script_read_limit(int& reads) {
    if (++reads <= SCRIPT_READ_LIMIT) return false;
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "[Emitter] script read %d bytes without a frame byte; the step ends for this frame\n",
                     SCRIPT_READ_LIMIT);
    }
    return true;
}

// Leaves the script step for this frame, frame_index unchanged.
void end_script_frame() { return rts(); }

// One frame of emitter X's script (entry 0); entry 1 reads the script at
// the current step (Y = script). A frame byte is kept, $FF restarts the
// script, any other byte of $80 and up releases an enemy and the next byte
// is read in the same frame.
//
//   9B70  LDY $6BF8,X            script
//   9B73  LDA $6BFA,X            delay
//   9B76  BNE $9B81
//   9B78  LDA $9D8F,Y            step length
//   9B7B  STA $6BFA,X
//   9B7E  INC $6BFB,X            step
//   9B81  DEC $6BFA,X
//   9B84  LDA $9D94,Y            script start
//   9B87  CLC
//   9B88  ADC $6BFB,X
//   9B8B  TAY
//   9B8C  LDA $9D99,Y            script byte
//   9B8F  BPL $9BAB
//   9B91  CMP #$FF
//   9B93  BNE $9B9F
//   9B95  LDY $6BF8,X
//   9B98  LDA #$00
//   9B9A  STA $6BFB,X            restart
//   9B9D  BEQ $9B84
//   9B9F  INC $6BFB,X
//   9BA2  JSR $9BAF              release
//   9BA5  LDY $6BF8,X
//   9BA8  JMP $9B84
//   9BAB  STA $6BF9,X            frame_index
//   9BAE  RTS
void func_9B70(int entry) {
    int script_reads = 0;
    switch (entry) {
        case 1: goto L_9B84;
    }
    ldy_absx(0x6BF8);
    lda_absx(0x6BFA);
    if (bne()) goto L_9B81;
    lda_absy(0x9D8F);
    sta_absx(0x6BFA);
    inc_absx(0x6BFB);
L_9B81:
    dec_absx(0x6BFA);
L_9B84:
    if (script_read_limit(script_reads)) return end_script_frame();
    lda_absy(0x9D94);
    clc();
    adc_absx(0x6BFB);
    tay();
    lda_absy(0x9D99);
    if (bpl()) goto L_9BAB;
    cmp_imm(0xFF);
    if (bne()) goto L_9B9F;
    ldy_absx(0x6BF8);
    lda_imm(0x00);
    sta_absx(0x6BFB);
    if (beq_back()) goto L_9B84;
L_9B9F:
    inc_absx(0x6BFB);
    if (jsr(0x9BA2, func_9BAF_b3)) return;
    ldy_absx(0x6BF8);
    jmp();
    goto L_9B84;
L_9BAB:
    sta_absx(0x6BF9);
    return rts();
}

}  // namespace

void func_9B70_b3() { ROUTINE_ENTRY(func_9B70, 0); }
void func_9B84_b3() { ROUTINE_ENTRY(func_9B70, 1); }

// Releases one enemy for command A of emitter X into the first free slot of
// $60-$90, unless the scene is in state 4 or up; returns with X =
// EmitterOffset.
//
//   9BAF  PHA
//   9BB0  LDA $98                SceneState
//   9BB2  CMP #$04
//   9BB4  BCS $9BC6
//   9BB6  LDY #$60
//   9BB8  LDA $6AF4,Y            slot status
//   9BBB  BEQ $9BC8
//   9BBD  TYA
//   9BBE  CLC
//   9BBF  ADC #$10
//   9BC1  TAY
//   9BC2  CPY #$A0
//   9BC4  BNE $9BB8
//   9BC6  PLA
//   9BC7  RTS
//   9BC8  STY $4B                ObjectSlot
//   9BCA  LDA $6BF5,X
//   9BCD  STA $0400,Y            row
//   9BD0  LDA $6BF6,X
//   9BD3  STA $0401,Y            column
//   9BD6  LDA $6BF7,X
//   9BD9  STA $6AFB,Y            name_table
//   9BDC  LDA #$02
//   9BDE  STA $6AF4,Y            status
//   9BE1  LDA #$00
//   9BE3  STA $0409,Y            timer
//   9BE6  STA $6AF8,Y            frame_delay
//   9BE9  STA $0408,Y            pattern
//   9BEC  PLA
//   9BED  JSR $95C6              k := $100 - command
//   9BF0  TAX
//   9BF1  STA $040A,Y            movement script
//   9BF4  ORA #$02
//   9BF6  STA $0405,Y            flags
//   9BF9  LDA $9C26,X            animation start
//   9BFC  STA $6AF9,Y
//   9BFF  STA $6AFA,Y
//   9C02  LDA $9DCC,X
//   9C05  STA $05                DeltaColumn
//   9C07  LDA $9DCF,X
//   9C0A  STA $04                DeltaRow
//   9C0C  LDX $97                EmitterOffset
//   9C0E  LDA $6BF5,X
//   9C11  STA $08                PointRow
//   9C13  LDA $6BF6,X
//   9C16  STA $09                PointColumn
//   9C18  LDA $6BF7,X
//   9C1B  STA $0B                PointNameTable
//   9C1D  TYA
//   9C1E  TAX
//   9C1F  JSR $8027              move the point
//   9C22  JSR $99F4              the slot takes it
//   9C25  LDX $97
//   9C27  RTS
void func_9BAF_b3() {
    ROUTINE();
    pha();
    lda_zp(0x98);
    cmp_imm(0x04);
    if (bcs()) goto L_9BC6;
    ldy_imm(0x60);
L_9BB8:
    lda_absy(0x6AF4);
    if (beq()) goto L_9BC8;
    tya();
    clc();
    adc_imm(0x10);
    tay();
    cpy_imm(0xA0);
    if (bne_back()) goto L_9BB8;
L_9BC6:
    pla();
    return rts();
L_9BC8:
    sty_zp(0x4B);
    lda_absx(0x6BF5);
    sta_absy(0x0400);
    lda_absx(0x6BF6);
    sta_absy(0x0401);
    lda_absx(0x6BF7);
    sta_absy(0x6AFB);
    lda_imm(0x02);
    sta_absy(0x6AF4);
    lda_imm(0x00);
    sta_absy(0x0409);
    sta_absy(0x6AF8);
    sta_absy(0x0408);
    pla();
    if (jsr(0x9BED, func_95C6_b3)) return;
    tax();
    sta_absy(0x040A);
    ora_imm(0x02);
    sta_absy(0x0405);
    lda_absx(0x9C26);
    sta_absy(0x6AF9);
    sta_absy(0x6AFA);
    lda_absx(0x9DCC);
    sta_zp(0x05);
    lda_absx(0x9DCF);
    sta_zp(0x04);
    ldx_zp(0x97);
    lda_absx(0x6BF5);
    sta_zp(0x08);
    lda_absx(0x6BF6);
    sta_zp(0x09);
    lda_absx(0x6BF7);
    sta_zp(0x0B);
    tya();
    tax();
    if (jsr(0x9C1F, func_8027_b3)) return;
    if (jsr(0x9C22, func_99F4_b3)) return;
    ldx_zp(0x97);
    return rts();
}

namespace {

// Draws emitter X: its script's frame (entry 0) or frame A (entry 1),
// through the drawing slot $E0.
//
//   9C2B  LDY $6BF9,X            frame_index
//   9C2E  LDA $9DC6,Y
//   9C31  STA $6BD7              drawing slot frame
//   9C34  LDA $6BF5,X
//   9C37  STA $04E0
//   9C3A  LDA $6BF6,X
//   9C3D  STA $04E1
//   9C40  LDA $6BF7,X
//   9C43  STA $6BDB
//   9C46  LDA #$E0
//   9C48  STA $4B
//   9C4A  JMP $803C
void func_9C2B(int entry) {
    switch (entry) {
        case 1: goto L_9C31;
    }
    ldy_absx(0x6BF9);
    lda_absy(0x9DC6);
L_9C31:
    sta_abs(0x6BD7);
    lda_absx(0x6BF5);
    sta_abs(0x04E0);
    lda_absx(0x6BF6);
    sta_abs(0x04E1);
    lda_absx(0x6BF7);
    sta_abs(0x6BDB);
    lda_imm(0xE0);
    sta_zp(0x4B);
    return jmp_to(func_803C_b3);
}

}  // namespace

void func_9C2B_b3() { ROUTINE_ENTRY(func_9C2B, 0); }
void func_9C31_b3() { ROUTINE_ENTRY(func_9C2B, 1); }

// Creation (hook $95B1, Pointer0 and Y = the map entry): the first free
// record takes the script from the type byte's high nibble and the block
// position of the next byte on the name table being built; Y is advanced
// when a record was filled.
//
//   9CE6  LDX #$00
//   9CE8  LDA $6BF4,X
//   9CEB  BEQ $9CF6
//   9CED  TXA
//   9CEE  CLC
//   9CEF  ADC #$08
//   9CF1  TAX
//   9CF2  BMI $9D20              all sixteen in use
//   9CF4  BPL $9CE8
//   9CF6  LDA ($00),Y
//   9CF8  JSR $9B1B
//   9CFB  STA $6BF8,X            script
//   9CFE  LDA #$01
//   9D00  STA $6BF4,X            status
//   9D03  STA $6BFB,X            step
//   9D06  INY
//   9D07  LDA ($00),Y
//   9D09  AND #$F0
//   9D0B  ORA #$07
//   9D0D  STA $6BF5,X            row
//   9D10  LDA ($00),Y
//   9D12  JSR $9B20
//   9D15  ORA #$07
//   9D17  STA $6BF6,X            column
//   9D1A  JSR $9D88
//   9D1D  STA $6BF7,X            name_table
//   9D20  RTS
void func_9CE6_b3() {
    ROUTINE();
    ldx_imm(0x00);
L_9CE8:
    lda_absx(0x6BF4);
    if (beq()) goto L_9CF6;
    txa();
    clc();
    adc_imm(0x08);
    tax();
    if (bmi()) goto L_9D20;
    if (bpl_back()) goto L_9CE8;
L_9CF6:
    lda_indy(0x00);
    if (jsr(0x9CF8, func_9B1B_b3)) return;
    sta_absx(0x6BF8);
    lda_imm(0x01);
    sta_absx(0x6BF4);
    sta_absx(0x6BFB);
    iny();
    lda_indy(0x00);
    and_imm(0xF0);
    ora_imm(0x07);
    sta_absx(0x6BF5);
    lda_indy(0x00);
    if (jsr(0x9D12, func_9B20_b3)) return;
    ora_imm(0x07);
    sta_absx(0x6BF6);
    if (jsr(0x9D1A, func_9D88_b3)) return;
    sta_absx(0x6BF7);
L_9D20:
    return rts();
}

