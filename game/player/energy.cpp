// The player's energy: the status test of the untouchable statuses, damage
// with the death start, and gain capped by the energy tanks. Amounts come
// in PendingDamage, four packed decimal digits like PlayerEnergy.
#include "game/core/routines.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "game/collision/routines.h"
#include "runtime/ops.h"

using namespace player;

namespace {
constexpr uint16_t BcdOperand = game::ScratchBytes + 3;
}  // namespace

// Z and C set for status 7, 8 or $FF (the player can no longer be
// touched), clear otherwise; A = the status. Entry 1 ($CE91) is the RTS.
//
//   CE84  LDA $0300        status
//   CE87  CMP #$07
//   CE89  BEQ $CE91
//   CE8B  CMP #$08
//   CE8D  BEQ $CE91
//   CE8F  CMP #$FF
//   CE91  RTS
void func_CE84(int entry) {
    switch (entry) {
        case 1: goto L_CE91;
    }
L_CE84:
    lda_abs(Status);
    cmp_imm(0x07);
    if (beq()) goto L_CE91;
    cmp_imm(0x08);
    if (beq()) goto L_CE91;
    cmp_imm(0xFF);
L_CE91:
    return rts();
}

void func_CE84() { ROUTINE_ENTRY(func_CE84, 0); }
void func_CE91() { ROUTINE_ENTRY(func_CE84, 1); }

// Damage: PendingDamage is subtracted from PlayerEnergy (halved first with
// ItemBits bit 5) unless the player is untouchable, the countdown runs or
// $98 is 3 or more; nothing left above the tenths, or a borrow out of the
// top digit, is death: energy 0, status 7, the sound, the dying start
// (PendingDamage kept until the next call). Otherwise PendingDamage is
// cleared. Entries: 0 $CE92, 1 $CED0, 2 $CEE2, 3 $CECD.
//
//   CE92  LDA $6E          PendingDamage
//   CE94  ORA $6F
//   CE96  BEQ $CE91        nothing to do
//   CE98  JSR $CE84
//   CE9B  BEQ $CEA3        untouchable
//   CE9D  LDY $010B        countdown high
//   CEA0  INY
//   CEA1  BEQ $CEA6        not running
//   CEA3  JMP $F323        PendingDamage cleared
//   CEA6  LDA $98
//   CEA8  CMP #$03
//   CEAA  BCS $CEA3
//   CEAC  LDA $6878        ItemBits
//   CEAF  AND #$20
//   CEB1  BEQ $CEBF
//   CEB3  LSR $6E          halved
//   CEB5  LSR $6F
//   CEB7  BCC $CEBF
//   CEB9  LDA #$4F         C set: + $50
//   CEBB  ADC $6E
//   CEBD  STA $6E
//   CEBF  LDA $0106
//   CEC2  STA $03
//   CEC4  LDA $6E
//   CEC6  SEC
//   CEC7  JSR $C3FB
//   CECA  STA $0106
//   CECD  LDA $0107
//   CED0  STA $03
//   CED2  LDA $6F
//   CED4  JSR $C3FB
//   CED7  STA $0107
//   CEDA  LDA $0106
//   CEDD  AND #$F0
//   CEDF  ORA $0107        tanks, tens and units
//   CEE2  BEQ $CEE6        nothing left
//   CEE4  BCS $CEA3        no borrow: alive
//   CEE6  LDA #$00         death
//   CEE8  STA $0106
//   CEEB  STA $0107
//   CEEE  LDA #$07
//   CEF0  STA $0300        status 7
//   CEF3  JSR $CBE2
//   CEF6  JMP $CC8B        dying start
void func_CE92(int entry) {
    switch (entry) {
        case 1: goto L_CED0;
        case 2: goto L_CEE2;
        case 3: goto L_CECD;
    }
L_CE92:
    lda_zp(game::PendingDamage);
    ora_zp(game::PendingDamage + 1);
    if (beq()) return transfer(func_CE91);
    if (jsr(0xCE98, func_CE84)) return;
    if (beq()) goto L_CEA3;
    ldy_abs(game::CountdownTimer + 1);
    iny();
    if (beq()) goto L_CEA6;
L_CEA3:
    return jmp_to(func_F323);
L_CEA6:
    lda_zp(game::AreaEventStage);
    cmp_imm(0x03);
    if (bcs_back()) goto L_CEA3;
    lda_abs(game::ItemBits);
    and_imm(0x20);
    if (beq()) goto L_CEBF;
    lsr_zp(game::PendingDamage);
    lsr_zp(game::PendingDamage + 1);
    if (bcc()) goto L_CEBF;
    lda_imm(0x4F);
    adc_zp(game::PendingDamage);
    sta_zp(game::PendingDamage);
L_CEBF:
    lda_abs(game::PlayerEnergy);
    sta_zp(BcdOperand);
    lda_zp(game::PendingDamage);
    sec();
    if (jsr(0xCEC7, func_C3FB)) return;
    sta_abs(game::PlayerEnergy);
L_CECD:
    lda_abs(game::PlayerEnergy + 1);
L_CED0:
    sta_zp(BcdOperand);
    lda_zp(game::PendingDamage + 1);
    if (jsr(0xCED4, func_C3FB)) return;
    sta_abs(game::PlayerEnergy + 1);
    lda_abs(game::PlayerEnergy);
    and_imm(0xF0);
    ora_abs(game::PlayerEnergy + 1);
L_CEE2:
    if (beq()) goto L_CEE6;
    if (bcs_back()) goto L_CEA3;
L_CEE6:
    lda_imm(0x00);
    sta_abs(game::PlayerEnergy);
    sta_abs(game::PlayerEnergy + 1);
    lda_imm(0x07);
    sta_abs(Status);
    if (jsr(0xCEF3, func_CBE2)) return;
    return jmp_to(func_CC8B);
}

void func_CE92() { ROUTINE_ENTRY(func_CE92, 0); }
void func_CED0() { ROUTINE_ENTRY(func_CE92, 1); }
void func_CEE2() { ROUTINE_ENTRY(func_CE92, 2); }
void func_CECD() { ROUTINE_ENTRY(func_CE92, 3); }

// Gain: PendingDamage is added to PlayerEnergy and the result capped at the
// owned tanks followed by 9, 9, 9; PendingDamage cleared.
// A decimal carry out of the tank digit would wrap a nearly full energy to
// almost nothing; this build stores the cap then. For that the cap is
// computed first (into X) and the carry tested after the last addition, so
// the routine is four bytes longer than the game's and its listing runs
// past $CF2D.
//
//   CEF9  LDA $6877        EnergyTanks
//   CEFC  JSR $C2C5
//   CEFF  ORA #$0F
//   CF01  TAX              the cap's high byte
//   CF02  LDA $0106
//   CF05  STA $03
//   CF07  LDA $6E          PendingDamage
//   CF09  CLC
//   CF0A  JSR $C3DA
//   CF0D  STA $0106
//   CF10  LDA $0107
//   CF13  STA $03
//   CF15  LDA $6F
//   CF17  JSR $C3DA
//   CF1A  STA $0107
//   CF1D  BCS $CF24        decimal carry out: full
//   CF1F  CPX $0107
//   CF22  BCS $CF2F
//   CF24  TXA
//   CF25  AND #$F9         tanks, then 9
//   CF27  STA $0107
//   CF2A  LDA #$99
//   CF2C  STA $0106
//   CF2F  JMP $F323        PendingDamage cleared
void func_CEF9() {
    ROUTINE();
    lda_abs(game::EnergyTanks);
    if (jsr(0xCEFC, func_C2C5)) return;
    ora_imm(0x0F);
    tax();
    lda_abs(game::PlayerEnergy);
    sta_zp(BcdOperand);
    lda_zp(game::PendingDamage);
    clc();
    if (jsr(0xCF0A, func_C3DA)) return;
    sta_abs(game::PlayerEnergy);
    lda_abs(game::PlayerEnergy + 1);
    sta_zp(BcdOperand);
    lda_zp(game::PendingDamage + 1);
    if (jsr(0xCF17, func_C3DA)) return;
    sta_abs(game::PlayerEnergy + 1);
    if (bcs()) goto L_CF24;
    cpx_abs(game::PlayerEnergy + 1);
    if (bcs()) goto L_CF2F;
L_CF24:
    txa();
    and_imm(0xF9);
    sta_abs(game::PlayerEnergy + 1);
    lda_imm(0x99);
    sta_abs(game::PlayerEnergy);
L_CF2F:
    return jmp_to(func_F323);
}
