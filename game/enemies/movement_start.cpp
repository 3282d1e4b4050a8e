// The end of an enemy's wait: when the timer runs out with the player in
// range the slot starts moving (status 2, the moving animation), draws a
// movement pattern from its kind's list with the frame counter and the
// random seed, and for kinds that take pattern speeds loads speeds and
// accelerations, turned toward the player on the slot's axis.
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t SpeedRow = game::EnemyTable + 0x02;
constexpr uint16_t SpeedColumn = game::EnemyTable + 0x03;
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t FracRow = game::EnemyTable + 0x06;
constexpr uint16_t FracColumn = game::EnemyTable + 0x07;
constexpr uint16_t Pattern = game::EnemyTable + 0x08;
constexpr uint16_t Timer = game::EnemyTable + 0x09;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t AccelRow = game::EnemyExtTable + 0x0A;
constexpr uint16_t AccelColumn = game::EnemyExtTable + 0x0B;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t PatternListOffsets = 0x96CB;  // area bank, by kind; lists from $97D1
constexpr uint16_t PatternAccelRows = 0x972B;    // area bank, by pattern
constexpr uint16_t PatternAccelColumns = 0x973F;
constexpr uint16_t PatternSpeedRows = 0x9753;
constexpr uint16_t PatternSpeedColumns = 0x9767;
constexpr uint8_t SoundKind = 0x07;
}  // namespace

// Slot X in status 1 with its timer running. Runs on into the clearing of
// flags bit 5 ($F839). Entries: 0 $F7BA, 1 $F7BD, 2 $F7C9 (the RTS), 3 $F7CA
// (the start), 4 $F7D1, 5 $F7E9, 6 $F809, 7 $F821, 8 $F829, 9 $F82A.
//
//   F7BA  DEC $0409,X      timer
//   F7BD  BNE $F7C9
//   F7BF  LDA $0405,X      flags
//   F7C2  AND #$08         the player in range?
//   F7C4  BNE $F7CA
//   F7C6  INC $0409,X      no: try again on the next pass
//   F7C9  RTS
//   F7CA  LDA $6B02,X      kind
//   F7CD  CMP #$07
//   F7CF  BNE $F7D6
//   F7D1  JSR $CBA4        sound request
//   F7D4  LDX $4B          ObjectSlot
//   F7D6  INC $6AF4,X      status 2: moving
//   F7D9  JSR $F699        the moving animation
//   F7DC  LDY $6B02,X      kind
//   F7DF  LDA $96CB,Y      the pattern list's offset (area bank)
//   F7E2  CLC
//   F7E3  ADC #$D1
//   F7E5  STA $00
//   F7E7  LDA #$97
//   F7E9  ADC #$00
//   F7EB  STA $01          $00/$01: the pattern list
//   F7ED  LDA $2D          FrameCounter
//   F7EF  EOR $2E          RandomSeed
//   F7F1  LDY #$00
//   F7F3  AND ($00),Y      the list's mask
//   F7F5  TAY
//   F7F6  INY
//   F7F7  LDA ($00),Y      the pattern
//   F7F9  STA $0408,X
//   F7FC  JSR $80B0        motion byte << 1 (area bank): N = bit 6
//   F7FF  BPL $F839        no pattern speeds
//   F801  LDA #$00
//   F803  STA $0406,X      frac_row
//   F806  STA $0407,X      frac_column
//   F809  LDY $0408,X      pattern
//   F80C  LDA $972B,Y
//   F80F  STA $6AFE,X      accel_row
//   F812  LDA $973F,Y
//   F815  STA $6AFF,X      accel_column
//   F818  LDA $9753,Y
//   F81B  STA $0402,X      speed_row
//   F81E  LDA $9767,Y
//   F821  STA $0403,X      speed_column
//   F824  LDA $0405,X      flags
//   F827  BMI $F832        vertical kind
//   F829  LSR A
//   F82A  BCC $F839        facing right
//   F82C  JSR $81D1        turn the column values (area bank)
//   F82F  JMP $F839
//   F832  AND #$04
//   F834  BEQ $F839        facing down
//   F836  JSR $8206        turn the row values (area bank)
void func_F7BA(int entry) {
    switch (entry) {
        case 1: goto L_F7BD;
        case 2: goto L_F7C9;
        case 3: goto L_F7CA;
        case 4: goto L_F7D1;
        case 5: goto L_F7E9;
        case 6: goto L_F809;
        case 7: goto L_F821;
        case 8: goto L_F829;
        case 9: goto L_F82A;
    }
L_F7BA:
    dec_absx(Timer);
L_F7BD:
    if (bne()) goto L_F7C9;
    lda_absx(Flags);
    and_imm(0x08);
    if (bne()) goto L_F7CA;
    inc_absx(Timer);
L_F7C9:
    return rts();
L_F7CA:
    lda_absx(Kind);
    cmp_imm(SoundKind);
    if (bne()) goto L_F7D6;
L_F7D1:
    if (jsr(0xF7D1, func_CBA4)) return;
    ldx_zp(game::ObjectSlot);
L_F7D6:
    inc_absx(Status);
    if (jsr(0xF7D9, func_F699)) return;
    ldy_absx(Kind);
    lda_absy(PatternListOffsets);
    clc();
    adc_imm(0xD1);
    sta_zp(game::Pointer0);
    lda_imm(0x97);
L_F7E9:
    adc_imm(0x00);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::FrameCounter);
    eor_zp(game::RandomSeed);
    ldy_imm(0x00);
    and_indy(game::Pointer0);
    tay();
    iny();
    lda_indy(game::Pointer0);
    sta_absx(Pattern);
    if (jsr_dispatch(0xF7FC, 0x80B0)) return;
    if (bpl()) return transfer(func_F839);
    lda_imm(0x00);
    sta_absx(FracRow);
    sta_absx(FracColumn);
L_F809:
    ldy_absx(Pattern);
    lda_absy(PatternAccelRows);
    sta_absx(AccelRow);
    lda_absy(PatternAccelColumns);
    sta_absx(AccelColumn);
    lda_absy(PatternSpeedRows);
    sta_absx(SpeedRow);
    lda_absy(PatternSpeedColumns);
L_F821:
    sta_absx(SpeedColumn);
    lda_absx(Flags);
    if (bmi()) goto L_F832;
L_F829:
    lsr_a();
L_F82A:
    if (bcc()) return transfer(func_F839);
    if (jsr_dispatch(0xF82C, 0x81D1)) return;
    return jmp_to(func_F839);
L_F832:
    and_imm(0x04);
    if (beq()) return transfer(func_F839);
    if (jsr_dispatch(0xF836, 0x8206)) return;
    return transfer(func_F839);  // runs on into $F839
}

void func_F7BA() { ROUTINE_ENTRY(func_F7BA, 0); }
void func_F7BD() { ROUTINE_ENTRY(func_F7BA, 1); }
void func_F7C9() { ROUTINE_ENTRY(func_F7BA, 2); }
void func_F7CA() { ROUTINE_ENTRY(func_F7BA, 3); }
void func_F7D1() { ROUTINE_ENTRY(func_F7BA, 4); }
void func_F7E9() { ROUTINE_ENTRY(func_F7BA, 5); }
void func_F809() { ROUTINE_ENTRY(func_F7BA, 6); }
void func_F821() { ROUTINE_ENTRY(func_F7BA, 7); }
void func_F829() { ROUTINE_ENTRY(func_F7BA, 8); }
void func_F82A() { ROUTINE_ENTRY(func_F7BA, 9); }
