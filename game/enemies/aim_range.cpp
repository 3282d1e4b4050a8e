// The slot step and the player range test of enemy slots $00-$50 while they
// wait or move. The slot step counts down a per-kind interval; when it runs
// out the slot faces the player (flags bit 0 horizontally for kinds with
// property bit 7, bit 2 vertically) and the area bank reverses a speed that
// points away. The range test sets flags bits 3 and 4 and clears the one
// the kind's range byte names when the player is out of range.
#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t Column = game::EnemyTable + 0x01;
constexpr uint16_t SpeedRow = game::EnemyTable + 0x02;
constexpr uint16_t SpeedColumn = game::EnemyTable + 0x03;
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t Countdown = game::EnemyTable + 0x0D;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t NameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t PlayerNameTable = game::PlayerObject + 0x0C;
constexpr uint16_t PlayerRow = game::PlayerObject + 0x0D;
constexpr uint16_t PlayerColumn = game::PlayerObject + 0x0E;
constexpr uint16_t AimIntervals = 0x969B;  // area bank, by kind
constexpr uint16_t RangeBytes = 0x96AB;    // area bank, by kind
constexpr uint8_t EqualAxes = 0x82;        // +1 equal columns, +2 equal rows
constexpr uint8_t PlayerHalf = 0x00;       // the player's halved coordinate
constexpr uint8_t Threshold = 0x02;
constexpr uint8_t ClearMask = 0x06;
}  // namespace

// The slot step of slot X. Its early returns branch to the RTS at $F6B8
// (through the dispatcher); the vertical part's last return branches to the
// RTS of func_F744 ($F74A, no entry of its own), run here. Entries: 0 $F6B9,
// 1 $F6BD, 2 $F6D1, 3 $F6F0, 4 $F6F1, 5 $F6FD, 6 $F711, 7 $F720.
//
//   F6B9  LDA #$00
//   F6BB  STA $82          equal axes
//   F6BD  JSR $F74B        Y = kind, A = properties
//   F6C0  TAY
//   F6C1  LDA $6AF4,X      status
//   F6C4  CMP #$02
//   F6C6  BNE $F6CD
//   F6C8  TYA
//   F6C9  AND #$02         the interval also runs while moving?
//   F6CB  BEQ $F6B8
//   F6CD  TYA
//   F6CE  DEC $040D,X      countdown
//   F6D1  BNE $F6B8
//   F6D3  PHA
//   F6D4  LDY $6B02,X      kind
//   F6D7  LDA $969B,Y      interval (area bank)
//   F6DA  STA $040D,X
//   F6DD  PLA
//   F6DE  BPL $F70F        no horizontal re-aim
//   F6E0  LDA #$FE
//   F6E2  JSR $F7B3        facing bit 0 cleared
//   F6E5  LDA $49          ScrollDirection
//   F6E7  CMP #$02
//   F6E9  BCC $F6F5        columns do not cross screens
//   F6EB  JSR $F752        carry: slot and player on different screens
//   F6EE  BCC $F6F5
//   F6F0  TYA
//   F6F1  EOR $FF          PpuCtrlShadow
//   F6F3  BCS $F700
//   F6F5  LDA $0401,X      column
//   F6F8  CMP $030E        the player's column
//   F6FB  BNE $F6FF
//   F6FD  INC $82
//   F6FF  ROL A
//   F700  AND #$01
//   F702  JSR $F744        facing bit 0
//   F705  ROR A
//   F706  ROR A            the facing into bit 7
//   F707  EOR $0403,X      speed_column
//   F70A  BPL $F70F
//   F70C  JSR $81DA        reverse the column speed (area bank)
//   F70F  LDA #$FB
//   F711  JSR $F7B3        facing bit 2 cleared
//   F714  LDA $49          ScrollDirection
//   F716  CMP #$02
//   F718  BCS $F724        rows do not cross screens
//   F71A  JSR $F752
//   F71D  BCC $F724
//   F71F  TYA
//   F720  EOR $FF          PpuCtrlShadow
//   F722  BCS $F731
//   F724  LDA $0400,X      row
//   F727  CMP $030D        the player's row
//   F72A  BNE $F730
//   F72C  INC $82
//   F72E  INC $82
//   F730  ROL A
//   F731  AND #$01
//   F733  ASL A
//   F734  ASL A
//   F735  JSR $F744        facing bit 2
//   F738  LSR A
//   F739  LSR A
//   F73A  LSR A
//   F73B  ROR A            the facing into bit 7
//   F73C  EOR $0402,X      speed_row
//   F73F  BPL $F74A
//   F741  JMP $820F        reverse the row speed (area bank); its return ends the step
//   F74A  RTS
void func_F6B9(int entry) {
    switch (entry) {
        case 1: goto L_F6BD;
        case 2: goto L_F6D1;
        case 3: goto L_F6F0;
        case 4: goto L_F6F1;
        case 5: goto L_F6FD;
        case 6: goto L_F711;
        case 7: goto L_F720;
    }
L_F6B9:
    lda_imm(0x00);
    sta_zp(EqualAxes);
L_F6BD:
    if (jsr(0xF6BD, func_F74B)) return;
    tay();
    lda_absx(Status);
    cmp_imm(0x02);
    if (bne()) goto L_F6CD;
    tya();
    and_imm(0x02);
    if (beq()) return transfer_dispatch(0xF6B8);
L_F6CD:
    tya();
    dec_absx(Countdown);
L_F6D1:
    if (bne()) return transfer_dispatch(0xF6B8);
    pha();
    ldy_absx(Kind);
    lda_absy(AimIntervals);
    sta_absx(Countdown);
    pla();
    if (bpl()) goto L_F70F;
    lda_imm(0xFE);
    if (jsr(0xF6E2, func_F7B3)) return;
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcc()) goto L_F6F5;
    if (jsr(0xF6EB, func_F752)) return;
    if (bcc()) goto L_F6F5;
L_F6F0:
    tya();
L_F6F1:
    eor_zp(game::PpuCtrlShadow);
    if (bcs()) goto L_F700;
L_F6F5:
    lda_absx(Column);
    cmp_abs(PlayerColumn);
    if (bne()) goto L_F6FF;
L_F6FD:
    inc_zp(EqualAxes);
L_F6FF:
    rol_a();
L_F700:
    and_imm(0x01);
    if (jsr(0xF702, func_F744)) return;
    ror_a();
    ror_a();
    eor_absx(SpeedColumn);
    if (bpl()) goto L_F70F;
    if (jsr_dispatch(0xF70C, 0x81DA)) return;
L_F70F:
    lda_imm(0xFB);
L_F711:
    if (jsr(0xF711, func_F7B3)) return;
    lda_zp(game::ScrollDirection);
    cmp_imm(0x02);
    if (bcs()) goto L_F724;
    if (jsr(0xF71A, func_F752)) return;
    if (bcc()) goto L_F724;
    tya();
L_F720:
    eor_zp(game::PpuCtrlShadow);
    if (bcs()) goto L_F731;
L_F724:
    lda_absx(Row);
    cmp_abs(PlayerRow);
    if (bne()) goto L_F730;
    inc_zp(EqualAxes);
    inc_zp(EqualAxes);
L_F730:
    rol_a();
L_F731:
    and_imm(0x01);
    asl_a();
    asl_a();
    if (jsr(0xF735, func_F744)) return;
    lsr_a();
    lsr_a();
    lsr_a();
    ror_a();
    eor_absx(SpeedRow);
    if (bpl()) goto L_F74A;
    return jmp_dispatch_or_rts(0x820F);
L_F74A:
    return rts();
}

void func_F6B9() { ROUTINE_ENTRY(func_F6B9, 0); }
void func_F6BD() { ROUTINE_ENTRY(func_F6B9, 1); }
void func_F6D1() { ROUTINE_ENTRY(func_F6B9, 2); }
void func_F6F0() { ROUTINE_ENTRY(func_F6B9, 3); }
void func_F6F1() { ROUTINE_ENTRY(func_F6B9, 4); }
void func_F6FD() { ROUTINE_ENTRY(func_F6B9, 5); }
void func_F711() { ROUTINE_ENTRY(func_F6B9, 6); }
void func_F720() { ROUTINE_ENTRY(func_F6B9, 7); }

// The player range test of slot X: flags bits 3 and 4 set, then, unless the
// kind has no range byte, both cleared for a slot not on screen at its last
// drawing, or the chosen one cleared when the halved distance (in units of
// 16 pixels, on the rows for a vertical kind, else on the columns, each with
// its screen bit as bit 8) is not below the threshold. Runs on into the
// flag clearing (entry $F7B3: flags &= A, A = the new flags). Entries:
// 0 $F75B, 1 $F7A0 (Y = the slot coordinate), 2 $F7A1, 3 $F7B1, 4 $F7B3.
//
//   F75B  LDA #$E7
//   F75D  STA $06          the mask clearing both flags
//   F75F  LDA #$18
//   F761  JSR $F744        both range flags set
//   F764  LDY $6B02,X      kind
//   F767  LDA $96AB,Y      range byte (area bank)
//   F76A  BEQ $F7B9        no range test
//   F76C  STA $02
//   F76E  LDA $0405,X      flags
//   F771  ASL A            carry = bit 7: measure rows
//   F772  AND #$04         bit 1: on screen at the last drawing
//   F774  BEQ $F7B1        no: both cleared
//   F776  LDA #$EF         out of range: bit 4 cleared
//   F778  BIT $02
//   F77A  BPL $F77E
//   F77C  LDA #$F7         or bit 3
//   F77E  STA $06
//   F780  LDA $02
//   F782  AND #$7F
//   F784  STA $02          threshold, 16-pixel units
//   F786  LDY $0400,X      row
//   F789  LDA $030D        the player's row
//   F78C  BCS $F794
//   F78E  LDY $0401,X      column
//   F791  LDA $030E        the player's column
//   F794  STA $00
//   F796  LDA $030C        the player's screen into bit 7
//   F799  LSR A
//   F79A  ROR $00
//   F79C  LDA $6AFB,X      the slot's screen
//   F79F  LSR A
//   F7A0  TYA
//   F7A1  ROR A
//   F7A2  SEC
//   F7A3  SBC $00
//   F7A5  BPL $F7AA
//   F7A7  JSR $C3D4        negate
//   F7AA  LSR A
//   F7AB  LSR A
//   F7AC  LSR A
//   F7AD  CMP $02
//   F7AF  BCC $F7B9        in range
//   F7B1  LDA $06
//   F7B3  AND $0405,X      flags
//   F7B6  STA $0405,X
//   F7B9  RTS
void func_F75B(int entry) {
    switch (entry) {
        case 1: goto L_F7A0;
        case 2: goto L_F7A1;
        case 3: goto L_F7B1;
        case 4: goto L_F7B3;
    }
L_F75B:
    lda_imm(0xE7);
    sta_zp(ClearMask);
    lda_imm(0x18);
    if (jsr(0xF761, func_F744)) return;
    ldy_absx(Kind);
    lda_absy(RangeBytes);
    if (beq()) goto L_F7B9;
    sta_zp(Threshold);
    lda_absx(Flags);
    asl_a();
    and_imm(0x04);
    if (beq()) goto L_F7B1;
    lda_imm(0xEF);
    bit_zp(Threshold);
    if (bpl()) goto L_F77E;
    lda_imm(0xF7);
L_F77E:
    sta_zp(ClearMask);
    lda_zp(Threshold);
    and_imm(0x7F);
    sta_zp(Threshold);
    ldy_absx(Row);
    lda_abs(PlayerRow);
    if (bcs()) goto L_F794;
    ldy_absx(Column);
    lda_abs(PlayerColumn);
L_F794:
    sta_zp(PlayerHalf);
    lda_abs(PlayerNameTable);
    lsr_a();
    ror_zp(PlayerHalf);
    lda_absx(NameTable);
    lsr_a();
L_F7A0:
    tya();
L_F7A1:
    ror_a();
    sec();
    sbc_zp(PlayerHalf);
    if (bpl()) goto L_F7AA;
    if (jsr(0xF7A7, func_C3D4)) return;
L_F7AA:
    lsr_a();
    lsr_a();
    lsr_a();
    cmp_zp(Threshold);
    if (bcc()) goto L_F7B9;
L_F7B1:
    lda_zp(ClearMask);
L_F7B3:
    and_absx(Flags);
    sta_absx(Flags);
L_F7B9:
    return rts();
}

void func_F75B() { ROUTINE_ENTRY(func_F75B, 0); }
void func_F7A0() { ROUTINE_ENTRY(func_F75B, 1); }
void func_F7A1() { ROUTINE_ENTRY(func_F75B, 2); }
void func_F7B1() { ROUTINE_ENTRY(func_F75B, 3); }
void func_F7B3() { ROUTINE_ENTRY(func_F75B, 4); }
