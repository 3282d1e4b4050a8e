// The enemy animation stepper and, behind it in the same code, the status
// display drawn with sprites every play frame.
#include <cstdio>

#include "game/animation/routines.h"
#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
// EnemyExtRecord fields of the slot in ObjectSlot.
constexpr uint16_t EnemyStatus = game::EnemyExtTable + 0x0;
constexpr uint16_t EnemyFrame = game::EnemyExtTable + 0x3;
constexpr uint16_t EnemyFrameDelay = game::EnemyExtTable + 0x4;
constexpr uint16_t EnemyAnimStart = game::EnemyExtTable + 0x5;
constexpr uint16_t EnemyAnimIndex = game::EnemyExtTable + 0x6;
// Work bytes of the display: the three digits, then the tank row's column
// and counters.
constexpr uint16_t DigitUnits = game::ScratchBytes + 0;
constexpr uint16_t DigitTens = game::ScratchBytes + 1;
constexpr uint16_t DigitHundreds = game::ScratchBytes + 2;
constexpr uint16_t TankColumn = game::ScratchBytes + 0;
constexpr uint16_t FullTanksLeft = game::ScratchBytes + 1;
constexpr uint16_t TanksLeft = game::ScratchBytes + 3;

// Bad list data: a sequence whose restart entry is the end marker too
// would be read again and again. One restart per call is allowed.
void report_endless_frame_list(uint16_t slot) {
    static bool reported;
    if (reported) return;
    reported = true;
    std::fprintf(stderr,
                 "[Animation] enemy slot $%02X: its frame list restarts on an end marker; the frame is kept\n",
                 slot);
}
}  // namespace

// The enemy animation stepper (entry 0): with A = the delay reload and
// ObjectSlot set, counts the slot's frame delay down and, when it runs out,
// reloads it and takes the next frame of the area's frame list (pointer
// $47/$48), going back to anim_start at the end marker $FF. Status 5 is
// never stepped. Returns with X = the slot.
// The same body holds the status display from $E0C1 (entry 13, its own
// name): ten template sprites with the energy digits, the missile count or
// the countdown, then one sprite per energy tank, from OamIndex on.
// Entries: 0 $E094, 1 $E0E8, 2 $E0AA, 3 $E0A2, 4 $E100, 5 $E0F1, 6 $E0D1,
// 7 $E0CA, 8 $E0B1, 9 $E0AD, 10 $E0C7, 11 $E09D, 12 $E130, 13 $E0C1;
// 14 and 15 are the code seen at $A0A0 and $A0C7 while bank 7 is mapped
// there (its JSRs push and report addresses $4000 lower). Any other index
// runs entry 0.
//
//   E094  LDX $4B          ObjectSlot
//   E096  LDY $6AF4,X      status
//   E099  CPY #$05
//   E09B  BEQ $E0BB        status 5 is never stepped
//   E09D  LDY $6AF8,X      frame_delay
//   E0A0  BEQ $E0A7        0: step now
//   E0A2  DEC $6AF8,X
//   E0A5  BNE $E0BB        still running
//   E0A7  STA $6AF8,X      reload
//   E0AA  LDY $6AFA,X      anim_index
//   E0AD  LDA ($47),Y      frame list entry
//   E0AF  CMP #$FF
//   E0B1  BEQ $E0BC        end marker
//   E0B3  STA $6AF7,X      frame
//   E0B6  INY
//   E0B7  TYA
//   E0B8  STA $6AFA,X      anim_index
//   E0BB  RTS
//   E0BC  LDY $6AF9,X      anim_start
//   E0BF  BCS $E0AD        always, after the CMP
//   E0C1  LDY #$00
//   E0C3  LDA $5B          OamIndex: B
//   E0C5  PHA
//   E0C6  TAX
//   E0C7  LDA $E1B9,Y      StatusSpriteTemplate
//   E0CA  STA $0200,X
//   E0CD  INX
//   E0CE  INY
//   E0CF  CPY #$28
//   E0D1  BNE $E0C7
//   E0D3  STX $5B          OamIndex = B + 40
//   E0D5  PLA
//   E0D6  TAX
//   E0D7  LDA $0107        energy: tens
//   E0DA  AND #$0F
//   E0DC  JSR $E173
//   E0DF  LDA $0106        units
//   E0E2  JSR $C2BF
//   E0E5  JSR $E173
//   E0E8  LDY $010B        countdown high: $FF = off
//   E0EB  INY
//   E0EC  BNE $E11C
//   E0EE  LDY $687A        MissileCapacity
//   E0F1  BEQ $E10A
//   E0F3  LDA $6879        MissileCount
//   E0F6  JSR $E198
//   E0F9  LDA $02          hundreds
//   E0FB  JSR $E173
//   E0FE  LDA $01          tens
//   E100  JSR $E173
//   E103  LDA $00          units
//   E105  JSR $E173
//   E108  BCS $E14A        always: the division left C set
//   E10A  LDA #$FF         no capacity: blank entries 5 and 6
//   E10C  CPX #$F4
//   E10E  BCS $E113
//   E110  STA $020D,X
//   E113  CPX #$F0
//   E115  BCS $E14A
//   E117  STA $0211,X
//   E11A  BCC $E14A        always
//   E11C  LDA $010B        countdown digits
//   E11F  JSR $C2BF
//   E122  JSR $E173
//   E125  LDA $010B
//   E128  AND #$0F
//   E12A  JSR $E173
//   E12D  LDA $010A
//   E130  JSR $C2BF
//   E133  JSR $E173
//   E136  LDA #$58
//   E138  STA $0201,X      entry 5: tile $58
//   E13B  INC $0202,X      and attribute + 1
//   E13E  CPX #$FC
//   E140  BCS $E14A
//   E142  LDA #$59
//   E144  STA $0205,X      entry 6: tile $59
//   E147  INC $0206,X
//   E14A  LDX $5B          OamIndex
//   E14C  LDA $6877        EnergyTanks
//   E14F  BEQ $E172
//   E151  STA $03
//   E153  LDA #$40
//   E155  STA $00          first tank column
//   E157  LDY #$6F         full tank
//   E159  LDA $0107
//   E15C  JSR $C2BF        full tanks
//   E15F  STA $01
//   E161  BNE $E164
//   E163  DEY              none: empty tanks only
//   E164  JSR $E17B
//   E167  DEC $01
//   E169  BNE $E16C
//   E16B  DEY              the rest are empty
//   E16C  DEC $03
//   E16E  BNE $E164
//   E170  STX $5B          OamIndex
//   E172  RTS
void func_E094(int entry) {
    const uint16_t view = entry == 14 || entry == 15 ? 0x4000 : 0;
    const auto at = [view](uint16_t addr) { return static_cast<uint16_t>(addr - view); };
    int restarts = 0;
    switch (entry) {
        case 1: goto L_E0E8;
        case 2: goto L_E0AA;
        case 3: goto L_E0A2;
        case 4: goto L_E100;
        case 5: goto L_E0F1;
        case 6: goto L_E0D1;
        case 7: goto L_E0CA;
        case 8: goto L_E0B1;
        case 9: goto L_E0AD;
        case 10: goto L_E0C7;
        case 11: goto L_E09D;
        case 12: goto L_E130;
        case 13: goto L_E0C1;
        case 14: goto L_E0A0;
        case 15: goto L_E0C7;
    }
L_E094:
    ldx_zp(game::ObjectSlot);
    ldy_absx(EnemyStatus);
    cpy_imm(0x05);
    if (beq()) goto L_E0BB;
L_E09D:
    ldy_absx(EnemyFrameDelay);
L_E0A0:
    if (beq()) goto L_E0A7;
L_E0A2:
    dec_absx(EnemyFrameDelay);
    if (bne()) goto L_E0BB;
L_E0A7:
    sta_absx(EnemyFrameDelay);
L_E0AA:
    ldy_absx(EnemyAnimIndex);
L_E0AD:
    lda_indy(game::EnemyFrameListPointer);
    cmp_imm(0xFF);
L_E0B1:
    if (beq()) goto L_E0BC;
    sta_absx(EnemyFrame);
    iny();
    tya();
    sta_absx(EnemyAnimIndex);
L_E0BB:
    return rts();
L_E0BC:
    if (++restarts > 1) {
        report_endless_frame_list(cpu.x);
        return rts();
    }
    ldy_absx(EnemyAnimStart);
    if (bcs_back()) goto L_E0AD;
L_E0C1:
    ldy_imm(0x00);
    lda_zp(game::OamIndex);
    pha();
    tax();
L_E0C7:
    lda_absy(game::StatusSpriteTemplate);
L_E0CA:
    sta_absx(game::OamBuffer);
    inx();
    iny();
    cpy_imm(0x28);
L_E0D1:
    if (bne_back()) goto L_E0C7;
    stx_zp(game::OamIndex);
    pla();
    tax();
    lda_abs(game::PlayerEnergy + 1);
    and_imm(0x0F);
    if (jsr(at(0xE0DC), func_E173)) return;
    lda_abs(game::PlayerEnergy);
    if (jsr(at(0xE0E2), func_C2BF)) return;
    if (jsr(at(0xE0E5), func_E173)) return;
L_E0E8:
    ldy_abs(game::CountdownTimer + 1);
    iny();
    if (bne()) goto L_E11C;
    ldy_abs(game::MissileCapacity);
L_E0F1:
    if (beq()) goto L_E10A;
    lda_abs(game::MissileCount);
    if (jsr(at(0xE0F6), func_E198)) return;
    lda_zp(DigitHundreds);
    if (jsr(at(0xE0FB), func_E173)) return;
    lda_zp(DigitTens);
L_E100:
    if (jsr(at(0xE100), func_E173)) return;
    lda_zp(DigitUnits);
    if (jsr(at(0xE105), func_E173)) return;
    if (bcs()) goto L_E14A;
L_E10A:
    lda_imm(0xFF);
    cpx_imm(0xF4);
    if (bcs()) goto L_E113;
    sta_absx(game::OamBuffer + 0x0D);
L_E113:
    cpx_imm(0xF0);
    if (bcs()) goto L_E14A;
    sta_absx(game::OamBuffer + 0x11);
    if (bcc()) goto L_E14A;
L_E11C:
    lda_abs(game::CountdownTimer + 1);
    if (jsr(at(0xE11F), func_C2BF)) return;
    if (jsr(at(0xE122), func_E173)) return;
    lda_abs(game::CountdownTimer + 1);
    and_imm(0x0F);
    if (jsr(at(0xE12A), func_E173)) return;
    lda_abs(game::CountdownTimer);
L_E130:
    if (jsr(at(0xE130), func_C2BF)) return;
    if (jsr(at(0xE133), func_E173)) return;
    lda_imm(0x58);
    sta_absx(game::OamBuffer + 0x01);
    inc_absx(game::OamBuffer + 0x02);
    cpx_imm(0xFC);
    if (bcs()) goto L_E14A;
    lda_imm(0x59);
    sta_absx(game::OamBuffer + 0x05);
    inc_absx(game::OamBuffer + 0x06);
L_E14A:
    ldx_zp(game::OamIndex);
    lda_abs(game::EnergyTanks);
    if (beq()) goto L_E172;
    sta_zp(TanksLeft);
    lda_imm(0x40);
    sta_zp(TankColumn);
    ldy_imm(0x6F);
    lda_abs(game::PlayerEnergy + 1);
    if (jsr(at(0xE15C), func_C2BF)) return;
    sta_zp(FullTanksLeft);
    if (bne()) goto L_E164;
    dey();
L_E164:
    if (jsr(at(0xE164), func_E17B)) return;
    dec_zp(FullTanksLeft);
    if (bne()) goto L_E16C;
    dey();
L_E16C:
    dec_zp(TanksLeft);
    if (bne_back()) goto L_E164;
    stx_zp(game::OamIndex);
L_E172:
    return rts();
}

void func_E094() { ROUTINE_ENTRY(func_E094, 0); }
void func_E0E8() { ROUTINE_ENTRY(func_E094, 1); }
void func_E0AA() { ROUTINE_ENTRY(func_E094, 2); }
void func_E0A2() { ROUTINE_ENTRY(func_E094, 3); }
void func_E100() { ROUTINE_ENTRY(func_E094, 4); }
void func_E0F1() { ROUTINE_ENTRY(func_E094, 5); }
void func_E0D1() { ROUTINE_ENTRY(func_E094, 6); }
void func_E0CA() { ROUTINE_ENTRY(func_E094, 7); }
void func_E0B1() { ROUTINE_ENTRY(func_E094, 8); }
void func_E0AD() { ROUTINE_ENTRY(func_E094, 9); }
void func_E0C7() { ROUTINE_ENTRY(func_E094, 10); }
void func_E09D() { ROUTINE_ENTRY(func_E094, 11); }
void func_E130() { ROUTINE_ENTRY(func_E094, 12); }
void func_E0C1() { ROUTINE_ENTRY(func_E094, 13); }
void func_A0A0_b7() { ROUTINE_ENTRY(func_E094, 14); }
void func_A0C7_b7() { ROUTINE_ENTRY(func_E094, 15); }
