// The collision pass, once per play frame: the zero-page objects against the
// player and the shots, the area objects against the player, enemy slots
// $50-$00 against the shots and the player, the player against enemy slots
// $60-$B0, and the shots in statuses 7 and 10 against the player. Each pair
// is an overlap test followed by its hit response; the pass ends in the
// player's damage step, whose return is the pass's return.
//
// Every instruction of the pass from $F03D on is also an entry that runs the
// pass from there (computed jumps only); the room builder's object-list walk
// calls the copy at $F0A2 for its entries of type 8.
#include "game/collision/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/player/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t EnemyStatus = game::EnemyExtTable;    // +0 of the enemy's extension
constexpr uint16_t ObjectStatus = game::ObjectTable;     // +0 of a page-3 record
constexpr uint8_t ShotSlotFirst = 0xD0;
}  // namespace

// The whole pass (entry 0) and its inner entries:
//   1 $F09F   2 $F03D   3 $F04B   4 $F04D   5 $F04F   6 $F051   7 $F056
//   8 $F059   9 $F05B  10 $F060  11 $F064  12 $F068  13 $F06A  14 $F06C
//  15 $F06E  16 $F070  17 $F079  18 $F07F  19 $F080  20 $F082  21 $F084
//  22 $F089  23 $F08D  24 $F092  25 $F095  26 $F0A6  27 $F0AB  28 $F0B0
//  29 $F0B4  30 $F0BD  31 $F0BF  32 $F0C5  33 $F0C7  34 $F0C9  35 $F0CF
//  36 $F0E8  37 $F0ED  38 $F0F2  39 $F0F4  40 $F0F7  41 $F0FD  42 $F0FF
//  43 $F120
// The loop heads run from the register they find: entries off the 16-byte
// grid at $F05B, $F0B4 or $F0F4 never meet their end value and run on, as
// the console would.
//
//   F034  LDA #$FF
//   F036  STA $73          ContactKind: none yet
//   F038  STA $010F        HitFlags: nothing hit the player
//   F03B  LDX #$18         zero-page entries $18, $10, $08, $00
//   F03D  LDA $B0,X        entry state
//   F03F  BEQ $F07B
//   F041  CMP #$03
//   F043  BEQ $F07B
//   F045  JSR $F19A        first point: the entry
//   F048  JSR $CE84        player untouchable?
//   F04B  BEQ $F059
//   F04D  LDA $70          CollisionGate
//   F04F  BNE $F059
//   F051  LDY #$00
//   F053  JSR $F149        the entry against the player
//   F056  JSR $F2B4
//   F059  LDY #$D0         shots $D0, $E0, $F0
//   F05B  LDA $0300,Y
//   F05E  BEQ $F076
//   F060  CMP #$04
//   F062  BCC $F070        statuses 1-3
//   F064  CMP #$07
//   F066  BEQ $F070
//   F068  CMP #$0A
//   F06A  BEQ $F070
//   F06C  CMP #$0B
//   F06E  BNE $F076
//   F070  JSR $F149        the entry against the shot
//   F073  JSR $F32A
//   F076  JSR $F1EE        next shot
//   F079  BNE $F05B
//   F07B  TXA
//   F07C  SEC
//   F07D  SBC #$08
//   F07F  TAX
//   F080  BPL $F03D
//   F082  LDX #$B0         area objects $B0, $A0, $90, $80
//   F084  LDA $0300,X
//   F087  CMP #$02
//   F089  BNE $F098
//   F08B  LDY #$00
//   F08D  JSR $CE84        player untouchable: the phase ends
//   F090  BEQ $F09D
//   F092  JSR $DC7F        the object against the player
//   F095  JSR $F277
//   F098  JSR $F1F4        next object
//   F09B  BMI $F084
//   F09D  LDX #$50         enemy slots $50 down to $00
//   F09F  LDA $6AF4,X      enemy status
//   F0A2  BEQ $F0A6
//   F0A4  CMP #$03
//   F0A6  BEQ $F0E5
//   F0A8  JSR $F152        first point: the enemy
//   F0AB  LDA $6AF4,X
//   F0AE  CMP #$05         a drop meets the player only
//   F0B0  BEQ $F0D4
//   F0B2  LDY #$D0
//   F0B4  LDA $0300,Y
//   F0B7  BEQ $F0CF
//   F0B9  CMP #$04
//   F0BB  BCC $F0C9
//   F0BD  CMP #$07
//   F0BF  BEQ $F0C9
//   F0C1  CMP #$0A
//   F0C3  BEQ $F0C9
//   F0C5  CMP #$0B
//   F0C7  BNE $F0CF
//   F0C9  JSR $F140        the enemy against the shot
//   F0CC  JSR $F2CA
//   F0CF  JSR $F1EE        next shot
//   F0D2  BNE $F0B4
//   F0D4  LDY #$00
//   F0D6  LDA $70          CollisionGate
//   F0D8  BNE $F0E5
//   F0DA  JSR $CE84
//   F0DD  BEQ $F0E5
//   F0DF  JSR $F140        the enemy against the player
//   F0E2  JSR $F282
//   F0E5  JSR $F1F4        next enemy
//   F0E8  BMI $F0ED
//   F0EA  JMP $F09F
//   F0ED  LDX #$00
//   F0EF  JSR $F172        first point: the player
//   F0F2  LDY #$60         enemy slots $60 up to $B0
//   F0F4  LDA $6AF4,Y
//   F0F7  BEQ $F112
//   F0F9  CMP #$05
//   F0FB  BEQ $F112
//   F0FD  LDA $70          CollisionGate
//   F0FF  BNE $F112
//   F101  JSR $CE84
//   F104  BEQ $F112
//   F106  JSR $F1B3        the player's box with the enemy's
//   F109  JSR $F162        second point: the enemy
//   F10C  JSR $F1FA
//   F10F  JSR $F2ED
//   F112  JSR $F1EE        next enemy
//   F115  CMP #$C0
//   F117  BNE $F0F4
//   F119  LDY #$00
//   F11B  JSR $CE84        player untouchable: no shot meets it
//   F11E  BEQ $F13D
//   F120  JSR $F186        second point: the player
//   F123  LDX #$F0         shots $F0, $E0, $D0
//   F125  LDA $0300,X
//   F128  CMP #$07
//   F12A  BEQ $F130
//   F12C  CMP #$0A
//   F12E  BNE $F136
//   F130  JSR $DC82        the shot against the player
//   F133  JSR $F311
//   F136  JSR $F1F4        next shot
//   F139  CMP #$C0
//   F13B  BNE $F125
//   F13D  JMP $CE92        the player's damage step
void func_F034(int entry) {
    switch (entry) {
        case 1: goto L_F09F;
        case 2: goto L_F03D;
        case 3: goto L_F04B;
        case 4: goto L_F04D;
        case 5: goto L_F04F;
        case 6: goto L_F051;
        case 7: goto L_F056;
        case 8: goto L_F059;
        case 9: goto L_F05B;
        case 10: goto L_F060;
        case 11: goto L_F064;
        case 12: goto L_F068;
        case 13: goto L_F06A;
        case 14: goto L_F06C;
        case 15: goto L_F06E;
        case 16: goto L_F070;
        case 17: goto L_F079;
        case 18: goto L_F07F;
        case 19: goto L_F080;
        case 20: goto L_F082;
        case 21: goto L_F084;
        case 22: goto L_F089;
        case 23: goto L_F08D;
        case 24: goto L_F092;
        case 25: goto L_F095;
        case 26: goto L_F0A6;
        case 27: goto L_F0AB;
        case 28: goto L_F0B0;
        case 29: goto L_F0B4;
        case 30: goto L_F0BD;
        case 31: goto L_F0BF;
        case 32: goto L_F0C5;
        case 33: goto L_F0C7;
        case 34: goto L_F0C9;
        case 35: goto L_F0CF;
        case 36: goto L_F0E8;
        case 37: goto L_F0ED;
        case 38: goto L_F0F2;
        case 39: goto L_F0F4;
        case 40: goto L_F0F7;
        case 41: goto L_F0FD;
        case 42: goto L_F0FF;
        case 43: goto L_F120;
    }
L_F034:
    lda_imm(0xFF);
    sta_zp(game::ContactKind);
    sta_abs(game::HitFlags);
    ldx_imm(0x18);
L_F03D:
    lda_zpx(game::ZpObjectTable);
    if (beq()) goto L_F07B;
    cmp_imm(0x03);
    if (beq()) goto L_F07B;
    if (jsr(0xF045, func_F19A)) return;
    if (jsr(0xF048, func_CE84)) return;
L_F04B:
    if (beq()) goto L_F059;
L_F04D:
    lda_zp(game::CollisionGate);
L_F04F:
    if (bne()) goto L_F059;
L_F051:
    ldy_imm(0x00);
    if (jsr(0xF053, func_F149)) return;
L_F056:
    if (jsr(0xF056, func_F2B4)) return;
L_F059:
    ldy_imm(ShotSlotFirst);
L_F05B:
    lda_absy(ObjectStatus);
    if (beq()) goto L_F076;
L_F060:
    cmp_imm(0x04);
    if (bcc()) goto L_F070;
L_F064:
    cmp_imm(0x07);
    if (beq()) goto L_F070;
L_F068:
    cmp_imm(0x0A);
L_F06A:
    if (beq()) goto L_F070;
L_F06C:
    cmp_imm(0x0B);
L_F06E:
    if (bne()) goto L_F076;
L_F070:
    if (jsr(0xF070, func_F149)) return;
    if (jsr(0xF073, func_F32A)) return;
L_F076:
    if (jsr(0xF076, func_F1EE)) return;
L_F079:
    if (bne_back()) goto L_F05B;
L_F07B:
    txa();
    sec();
    sbc_imm(0x08);
L_F07F:
    tax();
L_F080:
    if (bpl_back()) goto L_F03D;
L_F082:
    ldx_imm(0xB0);
L_F084:
    lda_absx(ObjectStatus);
    cmp_imm(0x02);
L_F089:
    if (bne()) goto L_F098;
    ldy_imm(0x00);
L_F08D:
    if (jsr(0xF08D, func_CE84)) return;
    if (beq()) goto L_F09D;
L_F092:
    if (jsr(0xF092, func_DC7F)) return;
L_F095:
    if (jsr(0xF095, func_F277)) return;
L_F098:
    if (jsr(0xF098, func_F1F4)) return;
    if (bmi_back()) goto L_F084;
L_F09D:
    ldx_imm(0x50);
L_F09F:
    lda_absx(EnemyStatus);
    if (beq()) goto L_F0A6;
    cmp_imm(0x03);
L_F0A6:
    if (beq()) goto L_F0E5;
    if (jsr(0xF0A8, func_F152)) return;
L_F0AB:
    lda_absx(EnemyStatus);
    cmp_imm(0x05);
L_F0B0:
    if (beq()) goto L_F0D4;
    ldy_imm(ShotSlotFirst);
L_F0B4:
    lda_absy(ObjectStatus);
    if (beq()) goto L_F0CF;
    cmp_imm(0x04);
    if (bcc()) goto L_F0C9;
L_F0BD:
    cmp_imm(0x07);
L_F0BF:
    if (beq()) goto L_F0C9;
    cmp_imm(0x0A);
    if (beq()) goto L_F0C9;
L_F0C5:
    cmp_imm(0x0B);
L_F0C7:
    if (bne()) goto L_F0CF;
L_F0C9:
    if (jsr(0xF0C9, func_F140)) return;
    if (jsr(0xF0CC, func_F2CA)) return;
L_F0CF:
    if (jsr(0xF0CF, func_F1EE)) return;
    if (bne_back()) goto L_F0B4;
L_F0D4:
    ldy_imm(0x00);
    lda_zp(game::CollisionGate);
    if (bne()) goto L_F0E5;
    if (jsr(0xF0DA, func_CE84)) return;
    if (beq()) goto L_F0E5;
    if (jsr(0xF0DF, func_F140)) return;
    if (jsr(0xF0E2, func_F282)) return;
L_F0E5:
    if (jsr(0xF0E5, func_F1F4)) return;
L_F0E8:
    if (bmi()) goto L_F0ED;
    jmp(); goto L_F09F;
L_F0ED:
    ldx_imm(0x00);
    if (jsr(0xF0EF, func_F172)) return;
L_F0F2:
    ldy_imm(0x60);
L_F0F4:
    lda_absy(EnemyStatus);
L_F0F7:
    if (beq()) goto L_F112;
    cmp_imm(0x05);
    if (beq()) goto L_F112;
L_F0FD:
    lda_zp(game::CollisionGate);
L_F0FF:
    if (bne()) goto L_F112;
    if (jsr(0xF101, func_CE84)) return;
    if (beq()) goto L_F112;
    if (jsr(0xF106, func_F1B3)) return;
    if (jsr(0xF109, func_F162)) return;
    if (jsr(0xF10C, func_F1FA)) return;
    if (jsr(0xF10F, func_F2ED)) return;
L_F112:
    if (jsr(0xF112, func_F1EE)) return;
    cmp_imm(0xC0);
    if (bne_back()) goto L_F0F4;
    ldy_imm(0x00);
    if (jsr(0xF11B, func_CE84)) return;
    if (beq()) goto L_F13D;
L_F120:
    if (jsr(0xF120, func_F186)) return;
    ldx_imm(0xF0);
L_F125:
    lda_absx(ObjectStatus);
    cmp_imm(0x07);
    if (beq()) goto L_F130;
    cmp_imm(0x0A);
    if (bne()) goto L_F136;
L_F130:
    if (jsr(0xF130, func_DC82)) return;
    if (jsr(0xF133, func_F311)) return;
L_F136:
    if (jsr(0xF136, func_F1F4)) return;
    cmp_imm(0xC0);
    if (bne_back()) goto L_F125;
L_F13D:
    return jmp_to(func_CE92);
}

void func_F034() { ROUTINE_ENTRY(func_F034, 0); }
void func_F09F() { ROUTINE_ENTRY(func_F034, 1); }
void func_F03D() { ROUTINE_ENTRY(func_F034, 2); }
void func_F04B() { ROUTINE_ENTRY(func_F034, 3); }
void func_F04D() { ROUTINE_ENTRY(func_F034, 4); }
void func_F04F() { ROUTINE_ENTRY(func_F034, 5); }
void func_F051() { ROUTINE_ENTRY(func_F034, 6); }
void func_F056() { ROUTINE_ENTRY(func_F034, 7); }
void func_F059() { ROUTINE_ENTRY(func_F034, 8); }
void func_F05B() { ROUTINE_ENTRY(func_F034, 9); }
void func_F060() { ROUTINE_ENTRY(func_F034, 10); }
void func_F064() { ROUTINE_ENTRY(func_F034, 11); }
void func_F068() { ROUTINE_ENTRY(func_F034, 12); }
void func_F06A() { ROUTINE_ENTRY(func_F034, 13); }
void func_F06C() { ROUTINE_ENTRY(func_F034, 14); }
void func_F06E() { ROUTINE_ENTRY(func_F034, 15); }
void func_F070() { ROUTINE_ENTRY(func_F034, 16); }
void func_F079() { ROUTINE_ENTRY(func_F034, 17); }
void func_F07F() { ROUTINE_ENTRY(func_F034, 18); }
void func_F080() { ROUTINE_ENTRY(func_F034, 19); }
void func_F082() { ROUTINE_ENTRY(func_F034, 20); }
void func_F084() { ROUTINE_ENTRY(func_F034, 21); }
void func_F089() { ROUTINE_ENTRY(func_F034, 22); }
void func_F08D() { ROUTINE_ENTRY(func_F034, 23); }
void func_F092() { ROUTINE_ENTRY(func_F034, 24); }
void func_F095() { ROUTINE_ENTRY(func_F034, 25); }
void func_F0A6() { ROUTINE_ENTRY(func_F034, 26); }
void func_F0AB() { ROUTINE_ENTRY(func_F034, 27); }
void func_F0B0() { ROUTINE_ENTRY(func_F034, 28); }
void func_F0B4() { ROUTINE_ENTRY(func_F034, 29); }
void func_F0BD() { ROUTINE_ENTRY(func_F034, 30); }
void func_F0BF() { ROUTINE_ENTRY(func_F034, 31); }
void func_F0C5() { ROUTINE_ENTRY(func_F034, 32); }
void func_F0C7() { ROUTINE_ENTRY(func_F034, 33); }
void func_F0C9() { ROUTINE_ENTRY(func_F034, 34); }
void func_F0CF() { ROUTINE_ENTRY(func_F034, 35); }
void func_F0E8() { ROUTINE_ENTRY(func_F034, 36); }
void func_F0ED() { ROUTINE_ENTRY(func_F034, 37); }
void func_F0F2() { ROUTINE_ENTRY(func_F034, 38); }
void func_F0F4() { ROUTINE_ENTRY(func_F034, 39); }
void func_F0F7() { ROUTINE_ENTRY(func_F034, 40); }
void func_F0FD() { ROUTINE_ENTRY(func_F034, 41); }
void func_F0FF() { ROUTINE_ENTRY(func_F034, 42); }
void func_F120() { ROUTINE_ENTRY(func_F034, 43); }

// The rest of enemy slot X from the status-0 branch, as the room builder's
// object-list walk and computed jumps run it: A = the slot's status with Z
// set when it is 0. Its loop back to the enemy loop head lies before its own
// code, so it leaves by a jump to $F09F (which goes on with the next slot);
// after slot $00 it runs on into phases 4 and 5 at $F0ED.
//
//   F0A2  BEQ $F0A6
//   F0A4  CMP #$03
//   F0A6  BEQ $F0E5
//   F0A8  JSR $F152        first point: the enemy
//   F0AB  LDA $6AF4,X
//   F0AE  CMP #$05
//   F0B0  BEQ $F0D4
//   F0B2  LDY #$D0
//   F0B4  LDA $0300,Y
//   F0B7  BEQ $F0CF
//   F0B9  CMP #$04
//   F0BB  BCC $F0C9
//   F0BD  CMP #$07
//   F0BF  BEQ $F0C9
//   F0C1  CMP #$0A
//   F0C3  BEQ $F0C9
//   F0C5  CMP #$0B
//   F0C7  BNE $F0CF
//   F0C9  JSR $F140
//   F0CC  JSR $F2CA
//   F0CF  JSR $F1EE
//   F0D2  BNE $F0B4
//   F0D4  LDY #$00
//   F0D6  LDA $70          CollisionGate
//   F0D8  BNE $F0E5
//   F0DA  JSR $CE84
//   F0DD  BEQ $F0E5
//   F0DF  JSR $F140
//   F0E2  JSR $F282
//   F0E5  JSR $F1F4
//   F0E8  BMI $F0ED        after slot $00: phases 4 and 5
//   F0EA  JMP $F09F
void func_F0A2() {
    ROUTINE();
    if (beq()) goto L_F0A6;
    cmp_imm(0x03);
L_F0A6:
    if (beq()) goto L_F0E5;
    if (jsr(0xF0A8, func_F152)) return;
    lda_absx(EnemyStatus);
    cmp_imm(0x05);
    if (beq()) goto L_F0D4;
    ldy_imm(ShotSlotFirst);
L_F0B4:
    lda_absy(ObjectStatus);
    if (beq()) goto L_F0CF;
    cmp_imm(0x04);
    if (bcc()) goto L_F0C9;
    cmp_imm(0x07);
    if (beq()) goto L_F0C9;
    cmp_imm(0x0A);
    if (beq()) goto L_F0C9;
    cmp_imm(0x0B);
    if (bne()) goto L_F0CF;
L_F0C9:
    if (jsr(0xF0C9, func_F140)) return;
    if (jsr(0xF0CC, func_F2CA)) return;
L_F0CF:
    if (jsr(0xF0CF, func_F1EE)) return;
    if (bne_back()) goto L_F0B4;
L_F0D4:
    ldy_imm(0x00);
    lda_zp(game::CollisionGate);
    if (bne()) goto L_F0E5;
    if (jsr(0xF0DA, func_CE84)) return;
    if (beq()) goto L_F0E5;
    if (jsr(0xF0DF, func_F140)) return;
    if (jsr(0xF0E2, func_F282)) return;
L_F0E5:
    if (jsr(0xF0E5, func_F1F4)) return;
    if (bmi()) return transfer(func_F0ED);
    return jmp_to(func_F09F);
}
