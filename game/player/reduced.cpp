// The reduced-height status 3 and the bombs it lays.
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/player/actions.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// Status 3. A new Up or A press with Down not held raises the half-height by
// 8 and, when the tile row above is free, moves the player 11 rows up and
// stops it (status 0, or 4 with Up held). Otherwise the player stays: it
// turns on a new Right or Left, takes the drive of its facing, lays bombs
// and keeps its horizontal motion only while Right or Left is held.
// Entries (index: address): 0 $D0E1, 1 $D0E9, 2 $D0F1, 3 $D0EF, 4 $D0FF,
// 5 $D0F7, 6 $D0FD, 7 $D0FA, 8 $D0E5, 9 $D0E7, 10 $D0EB, 11 $D0ED,
// 12 $D0F4, 13 $D120.
//
//   D0E1  LDA $12          PadPressed
//   D0E3  AND #$08         Up
//   D0E5  BNE $D0EB
//   D0E7  BIT $12          A newly pressed?
//   D0E9  BPL $D11E
//   D0EB  LDA $14          PadHeld
//   D0ED  AND #$04         Down held: stay
//   D0EF  BNE $D11E
//   D0F1  LDA $0301        half_height
//   D0F4  CLC
//   D0F5  ADC #$08
//   D0F7  STA $0301
//   D0FA  JSR $E7A2        row above free?
//   D0FD  BCC $D11E
//   D0FF  LDX #$00
//   D101  JSR $E8BE        the player's point
//   D104  STX $05          DeltaColumn
//   D106  LDA #$F5
//   D108  STA $04          DeltaRow: 11 rows up
//   D10A  JSR $FD8F
//   D10D  JSR $D638
//   D110  JSR $CF55        stop
//   D113  DEC $0306        anim_index
//   D116  JSR $D147
//   D119  LDA #$04
//   D11B  JMP $D144
//   D11E  LDA $12
//   D120  JSR $E1E1        lowest pressed bit
//   D123  CMP #$02
//   D125  BCS $D12E
//   D127  STA $4D          PlayerFacing
//   D129  LDA #$16
//   D12B  JSR $CF6B        turn animation
//   D12E  LDX $4D
//   D130  JSR $CCB7        drive of the facing
//   D133  JSR $CF2E
//   D136  JSR $D150        bombs
//   D139  LDA $14
//   D13B  AND #$03         Right or Left held?
//   D13D  BNE $D142
//   D13F  JSR $CFB7        no: horizontal motion off
//   D142  LDA #$02
//   D144  JMP $CD6D        frame tail
void func_D0E1(int entry) {
    switch (entry) {
        case 1: goto L_D0E9;
        case 2: goto L_D0F1;
        case 3: goto L_D0EF;
        case 4: goto L_D0FF;
        case 5: goto L_D0F7;
        case 6: goto L_D0FD;
        case 7: goto L_D0FA;
        case 8: goto L_D0E5;
        case 9: goto L_D0E7;
        case 10: goto L_D0EB;
        case 11: goto L_D0ED;
        case 12: goto L_D0F4;
        case 13: goto L_D120;
    }
    lda_zp(game::PadPressed);
    and_imm(0x08);
L_D0E5:
    if (bne()) goto L_D0EB;
L_D0E7:
    bit_zp(game::PadPressed);
L_D0E9:
    if (bpl()) goto L_D11E;
L_D0EB:
    lda_zp(game::PadHeld);
L_D0ED:
    and_imm(0x04);
L_D0EF:
    if (bne()) goto L_D11E;
L_D0F1:
    lda_abs(0x0301);
L_D0F4:
    clc();
    adc_imm(0x08);
L_D0F7:
    sta_abs(0x0301);
L_D0FA:
    if (jsr(0xD0FA, func_E7A2)) return;
L_D0FD:
    if (bcc()) goto L_D11E;
L_D0FF:
    ldx_imm(0x00);
    if (jsr(0xD101, func_E8BE)) return;
    stx_zp(game::DeltaColumn);
    lda_imm(0xF5);
    sta_zp(game::DeltaRow);
    if (jsr(0xD10A, func_FD8F)) return;
    if (jsr(0xD10D, func_D638)) return;
    if (jsr(0xD110, func_CF55)) return;
    dec_abs(AnimIndex);
    if (jsr(0xD116, func_D147)) return;
    lda_imm(0x04);
    return jmp_to(func_D144);
L_D11E:
    lda_zp(game::PadPressed);
L_D120:
    if (jsr(0xD120, func_E1E1)) return;
    cmp_imm(0x02);
    if (bcs()) goto L_D12E;
    sta_zp(game::PlayerFacing);
    lda_imm(0x16);
    if (jsr(0xD12B, func_CF6B)) return;
L_D12E:
    ldx_zp(game::PlayerFacing);
    if (jsr(0xD130, func_CCB7)) return;
    if (jsr(0xD133, func_CF2E)) return;
    if (jsr(0xD136, func_D150)) return;
    lda_zp(game::PadHeld);
    and_imm(0x03);
    if (bne()) goto L_D142;
    if (jsr(0xD13F, func_CFB7)) return;
L_D142:
    lda_imm(0x02);
    return jmp_to(func_CD6D);
}

void func_D0E1() { ROUTINE_ENTRY(func_D0E1, 0); }
void func_D0E5() { ROUTINE_ENTRY(func_D0E1, 8); }
void func_D0E7() { ROUTINE_ENTRY(func_D0E1, 9); }
void func_D0E9() { ROUTINE_ENTRY(func_D0E1, 1); }
void func_D0EB() { ROUTINE_ENTRY(func_D0E1, 10); }
void func_D0ED() { ROUTINE_ENTRY(func_D0E1, 11); }
void func_D0EF() { ROUTINE_ENTRY(func_D0E1, 3); }
void func_D0F1() { ROUTINE_ENTRY(func_D0E1, 2); }
void func_D0F4() { ROUTINE_ENTRY(func_D0E1, 12); }
void func_D0F7() { ROUTINE_ENTRY(func_D0E1, 5); }
void func_D0FA() { ROUTINE_ENTRY(func_D0E1, 7); }
void func_D0FD() { ROUTINE_ENTRY(func_D0E1, 6); }
void func_D0FF() { ROUTINE_ENTRY(func_D0E1, 4); }
void func_D120() { ROUTINE_ENTRY(func_D0E1, 13); }

// The tail jump into the frame tail, A = the animation delay.
//
//   D144  JMP $CD6D
void func_D144() {
    ROUTINE();
    return jmp_to(func_CD6D);
}

// Bomb spawn: with bombs collected, B pressed or repeating, the player not
// rising or falling and not on the lift, a bomb (status 8) goes into the
// first free shot slot at the player's point, four rows lower.
// Entries: 0 $D150, 1 $D16A, 2 the code from $D160 as read at $9160 with
// bank 7 there (its JSR pushes $9196).
//
//   D150  LDA $6878        ItemBits
//   D153  LSR A            bit 0: bombs
//   D154  BCC $D197
//   D156  LDA $12          PadPressed
//   D158  ORA $16          PadRepeat
//   D15A  ASL A            B into N
//   D15B  BPL $D197
//   D15D  LDA $0308        speed_row
//   D160  ORA $0307        variant
//   D163  BNE $D197
//   D165  LDX #$D0
//   D167  LDA $0300,X
//   D16A  BEQ $D17A
//   D16C  LDX #$E0
//   D16E  LDA $0300,X
//   D171  BEQ $D17A
//   D173  LDX #$F0
//   D175  LDA $0300,X
//   D178  BNE $D197        all slots busy
//   D17A  LDA $030C
//   D17D  STA $030C,X      name_table
//   D180  LDA $030E
//   D183  STA $030E,X      column
//   D186  LDA $030D
//   D189  CLC
//   D18A  ADC #$04
//   D18C  STA $030D,X      row + 4
//   D18F  LDA #$08
//   D191  STA $0300,X      status 8: fuse start
//   D194  JSR $CBA8        sound request
//   D197  RTS
void func_D150(int entry) {
    const uint16_t view = entry == 2 ? 0x4000 : 0;
    switch (entry) {
        case 1: goto L_D16A;
        case 2: goto L_D160;
    }
    lda_abs(game::ItemBits);
    lsr_a();
    if (bcc()) goto L_D197;
    lda_zp(game::PadPressed);
    ora_zp(game::PadRepeat);
    asl_a();
    if (bpl()) goto L_D197;
    lda_abs(SpeedRow);
L_D160:
    ora_abs(Variant);
    if (bne()) goto L_D197;
    ldx_imm(0xD0);
    lda_absx(0x0300);
L_D16A:
    if (beq()) goto L_D17A;
    ldx_imm(0xE0);
    lda_absx(0x0300);
    if (beq()) goto L_D17A;
    ldx_imm(0xF0);
    lda_absx(0x0300);
    if (bne()) goto L_D197;
L_D17A:
    lda_abs(0x030C);
    sta_absx(0x030C);
    lda_abs(0x030E);
    sta_absx(0x030E);
    lda_abs(0x030D);
    clc();
    adc_imm(0x04);
    sta_absx(0x030D);
    lda_imm(0x08);
    sta_absx(0x0300);
    if (jsr(static_cast<uint16_t>(0xD194 - view), func_CBA8)) return;
L_D197:
    return rts();
}

void func_D150() { ROUTINE_ENTRY(func_D150, 0); }
void func_D16A() { ROUTINE_ENTRY(func_D150, 1); }
void func_9160_b7() { ROUTINE_ENTRY(func_D150, 2); }
