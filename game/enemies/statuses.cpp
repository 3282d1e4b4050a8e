// Statuses 4 (held), 5 (a drop) and 6 (stunned) of enemy slots $00-$50.
// They run every frame, on screen or not, and colour the enemy before the
// common end draws it: a held enemy counts down every eighth frame and
// returns to its saved status (blinking for its last ten steps); a drop
// blinks, times out every fourth frame and pays missiles or energy when
// touched; a stunned enemy returns to its status when its count runs out,
// or is held when its kind holds after a stun.
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "game/player/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t HitBits = game::EnemyTable + 0x04;
constexpr uint16_t SavedStatus = game::EnemyTable + 0x0C;
constexpr uint16_t Countdown = game::EnemyTable + 0x0D;
constexpr uint16_t EntryFlags = game::EnemyTable + 0x0F;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t Frame = game::EnemyExtTable + 0x03;
constexpr uint16_t Kind = game::EnemyExtTable + 0x0E;
constexpr uint16_t HoldReloads = 0x969B;  // area bank, by kind
constexpr uint16_t MissileCapacity = 0x687A;
constexpr uint8_t SpriteAttributes = 0x6B;
constexpr uint8_t HeldColour = 0xA1;
constexpr uint8_t StunColour = 0xA0;
constexpr uint8_t MissileDrop = 0x80;
constexpr uint8_t SmallEnergyDrop = 0x81;
}  // namespace

// Status 4, held. The hit step first; a defeat (status 3) goes on as the
// animation-and-motion path with A = 3.
//
//   F43E  JSR $F536        the hit step
//   F441  LDA $6AF4,X      status
//   F444  CMP #$03
//   F446  BEQ $F410        defeated
//   F448  LDA $6B          SpriteAttributes
//   F44A  BMI $F450
//   F44C  LDA #$A1         held colour
//   F44E  STA $6B
//   F450  LDA $2D          FrameCounter
//   F452  AND #$07
//   F454  BNE $F471
//   F456  DEC $040D,X      countdown
//   F459  BNE $F471
//   F45B  LDA $6AF4,X
//   F45E  CMP #$03
//   F460  BEQ $F471
//   F462  LDA $040C,X      saved_status
//   F465  STA $6AF4,X
//   F468  LDY $6B02,X      kind
//   F46B  LDA $969B,Y      countdown reload (area bank)
//   F46E  STA $040D,X
//   F471  LDA $040D,X
//   F474  CMP #$0B
//   F476  BCS $F480
//   F478  LDA $2D          FrameCounter
//   F47A  AND #$02
//   F47C  BEQ $F480
//   F47E  ASL $6B          blink: no colour this frame
//   F480  JMP $F416        the common end
void func_F43E() {
    ROUTINE();
    if (jsr(0xF43E, func_F536)) return;
    lda_absx(Status);
    cmp_imm(0x03);
    if (beq()) return transfer(func_F410);
    lda_zp(SpriteAttributes);
    if (bmi()) goto L_F450;
    lda_imm(HeldColour);
    sta_zp(SpriteAttributes);
L_F450:
    lda_zp(game::FrameCounter);
    and_imm(0x07);
    if (bne()) goto L_F471;
    dec_absx(Countdown);
    if (bne()) goto L_F471;
    lda_absx(Status);
    cmp_imm(0x03);
    if (beq()) goto L_F471;
    lda_absx(SavedStatus);
    sta_absx(Status);
    ldy_absx(Kind);
    lda_absy(HoldReloads);
    sta_absx(Countdown);
L_F471:
    lda_absx(Countdown);
    cmp_imm(0x0B);
    if (bcs()) goto L_F480;
    lda_zp(game::FrameCounter);
    and_imm(0x02);
    if (beq()) goto L_F480;
    asl_zp(SpriteAttributes);
L_F480:
    return jmp_to(func_F416);
}

// Status 5, a drop. Untouched: every fourth frame its life counts down (at 0
// the slot is freed), it blinks $A0/$A1, and the common end draws it.
// Touched: freed, then frame $80 adds 2 missiles (30 for a large drop) up to
// the capacity, any other frame puts energy into PendingDamage (large 30,
// frame $81 5, else 20) for the energy addition; each ends in its sound
// request. Entries: 0 $F483, 1 $F499, 2 $F49A, 3 $F49E, 4 $F4A2, 5 $F4A9,
// 6 $F4B1, 7 $F4B9, 8 $F4BC, 9 $F4BE, 10 $F4D1, 11 $F4DF.
//
//   F483  LDA $0404,X      hit_bits
//   F486  AND #$24         touched by the player
//   F488  BEQ $F4D4
//   F48A  JSR $FA18        free the slot
//   F48D  LDY $6AF7,X      frame
//   F490  CPY #$80
//   F492  BEQ $F4B7        missiles
//   F494  TYA
//   F495  PHA              the frame
//   F496  LDA $6B02,X      kind: the size
//   F499  PHA
//   F49A  LDY #$00
//   F49C  LDX #$03
//   F49E  PLA
//   F49F  BNE $F4AC        large: 30 units
//   F4A1  DEX
//   F4A2  PLA              the frame
//   F4A3  CMP #$81
//   F4A5  BNE $F4AB
//   F4A7  LDX #$00
//   F4A9  LDY #$50         5 units
//   F4AB  PHA
//   F4AC  PLA
//   F4AD  STY $6E          PendingDamage, low
//   F4AF  STX $6F          high
//   F4B1  JSR $CEF9        energy added
//   F4B4  JMP $CBBC        sound request
//   F4B7  LDA #$02
//   F4B9  LDY $6B02,X      kind: the size
//   F4BC  BEQ $F4C0
//   F4BE  LDA #$1E
//   F4C0  CLC
//   F4C1  ADC $6879        MissileCount
//   F4C4  BCS $F4CB
//   F4C6  CMP $687A        MissileCapacity
//   F4C9  BCC $F4CE
//   F4CB  LDA $687A
//   F4CE  STA $6879
//   F4D1  JMP $CBC0        sound request
//   F4D4  LDA $2D          FrameCounter
//   F4D6  AND #$03
//   F4D8  BNE $F4E2
//   F4DA  DEC $040D,X      countdown: the drop's life
//   F4DD  BNE $F4E2
//   F4DF  JSR $FA18        timed out
//   F4E2  LDA $2D
//   F4E4  AND #$02
//   F4E6  LSR A
//   F4E7  ORA #$A0
//   F4E9  STA $6B          SpriteAttributes: $A0 / $A1
//   F4EB  JMP $F416        the common end
void func_F483(int entry) {
    switch (entry) {
        case 1: goto L_F499;
        case 2: goto L_F49A;
        case 3: goto L_F49E;
        case 4: goto L_F4A2;
        case 5: goto L_F4A9;
        case 6: goto L_F4B1;
        case 7: goto L_F4B9;
        case 8: goto L_F4BC;
        case 9: goto L_F4BE;
        case 10: goto L_F4D1;
        case 11: goto L_F4DF;
    }
L_F483:
    lda_absx(HitBits);
    and_imm(0x24);
    if (beq()) goto L_F4D4;
    if (jsr(0xF48A, func_FA18)) return;
    ldy_absx(Frame);
    cpy_imm(MissileDrop);
    if (beq()) goto L_F4B7;
    tya();
    pha();
    lda_absx(Kind);
L_F499:
    pha();
L_F49A:
    ldy_imm(0x00);
    ldx_imm(0x03);
L_F49E:
    pla();
    if (bne()) goto L_F4AC;
    dex();
L_F4A2:
    pla();
    cmp_imm(SmallEnergyDrop);
    if (bne()) goto L_F4AB;
    ldx_imm(0x00);
L_F4A9:
    ldy_imm(0x50);
L_F4AB:
    pha();
L_F4AC:
    pla();
    sty_zp(game::PendingDamage);
    stx_zp(game::PendingDamage + 1);
L_F4B1:
    if (jsr(0xF4B1, func_CEF9)) return;
    return jmp_to(func_CBBC);
L_F4B7:
    lda_imm(0x02);
L_F4B9:
    ldy_absx(Kind);
L_F4BC:
    if (beq()) goto L_F4C0;
L_F4BE:
    lda_imm(0x1E);
L_F4C0:
    clc();
    adc_abs(game::MissileCount);
    if (bcs()) goto L_F4CB;
    cmp_abs(MissileCapacity);
    if (bcc()) goto L_F4CE;
L_F4CB:
    lda_abs(MissileCapacity);
L_F4CE:
    sta_abs(game::MissileCount);
L_F4D1:
    return jmp_to(func_CBC0);
L_F4D4:
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    if (bne()) goto L_F4E2;
    dec_absx(Countdown);
    if (bne()) goto L_F4E2;
L_F4DF:
    if (jsr(0xF4DF, func_FA18)) return;
L_F4E2:
    lda_zp(game::FrameCounter);
    and_imm(0x02);
    lsr_a();
    ora_imm(StunColour);
    sta_zp(SpriteAttributes);
    return jmp_to(func_F416);
}

void func_F483() { ROUTINE_ENTRY(func_F483, 0); }
void func_F499() { ROUTINE_ENTRY(func_F483, 1); }
void func_F49A() { ROUTINE_ENTRY(func_F483, 2); }
void func_F49E() { ROUTINE_ENTRY(func_F483, 3); }
void func_F4A2() { ROUTINE_ENTRY(func_F483, 4); }
void func_F4A9() { ROUTINE_ENTRY(func_F483, 5); }
void func_F4B1() { ROUTINE_ENTRY(func_F483, 6); }
void func_F4B9() { ROUTINE_ENTRY(func_F483, 7); }
void func_F4BC() { ROUTINE_ENTRY(func_F483, 8); }
void func_F4BE() { ROUTINE_ENTRY(func_F483, 9); }
void func_F4D1() { ROUTINE_ENTRY(func_F483, 10); }
void func_F4DF() { ROUTINE_ENTRY(func_F483, 11); }

// Status 6, stunned: entry_flags counts the frames; at 0 the saved status
// returns (bits 5-0) with its flags (bits 7-6), or, for a kind whose motion
// byte has bit 4, the enemy is held with that status saved. Drawn in the
// stun colour either way. Entries: 0 $F4EE, 1 $F4FF (the store of the
// restored status, A as found), 2 $F510 (the stun colour and the common end).
//
//   F4EE  DEC $040F,X      entry_flags: stun frames
//   F4F1  BNE $F510
//   F4F3  LDA $040C,X      saved_status
//   F4F6  PHA
//   F4F7  AND #$C0
//   F4F9  STA $040F,X      the flags back
//   F4FC  PLA
//   F4FD  AND #$3F
//   F4FF  STA $6AF4,X      the status back
//   F502  PHA
//   F503  JSR $80B0        motion byte << 1 (area bank)
//   F506  AND #$20         bit 4: held after a stun
//   F508  BEQ $F50F
//   F50A  PLA
//   F50B  PHA
//   F50C  JSR $F515        hold with the status saved
//   F50F  PLA
//   F510  LDA #$A0         stun colour
//   F512  JMP $F423        the common end
void func_F4EE(int entry) {
    switch (entry) {
        case 1: goto L_F4FF;
        case 2: goto L_F510;
    }
L_F4EE:
    dec_absx(EntryFlags);
    if (bne()) goto L_F510;
    lda_absx(SavedStatus);
    pha();
    and_imm(0xC0);
    sta_absx(EntryFlags);
    pla();
    and_imm(0x3F);
L_F4FF:
    sta_absx(Status);
    pha();
    if (jsr_dispatch(0xF503, 0x80B0)) return;
    and_imm(0x20);
    if (beq()) goto L_F50F;
    pla();
    pha();
    if (jsr(0xF50C, func_F515)) return;
L_F50F:
    pla();
L_F510:
    lda_imm(StunColour);
    return jmp_to(func_F423);
}

void func_F4EE() { ROUTINE_ENTRY(func_F4EE, 0); }
void func_F4FF() { ROUTINE_ENTRY(func_F4EE, 1); }
void func_F510() { ROUTINE_ENTRY(func_F4EE, 2); }
