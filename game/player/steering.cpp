// Left/right steering in the air, the fire check of the moving statuses,
// and the set-up of status 3.
#include "game/player/actions.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// Steering: speed_column 1 with Right (which wins), $FF with Left, 0 with
// neither; on a turn the animation of the turn tables restarts with
// frame_delay 8 and the facing changes. Returns X = speed_column, Y = the
// held direction (0 without one).
// Entries (index: address): 0 $D055, 1 $D080, 2 $D068, 3 $D059, 4 $D057,
// 5 $D07D, 6 $D06B, 7 $D066, 8 $D060, 9 $D06D; and under their own
// names 10 $D088, 11 $D077, 12 $D083, 13 $D085, 14 $D08B, 15 $D090,
// 16 $D092, 17 $D095.
//
//   D055  LDX #$01
//   D057  LDY #$00
//   D059  LDA $14          PadHeld
//   D05B  LSR A            Right
//   D05C  BCS $D064
//   D05E  DEX
//   D05F  LSR A            Left
//   D060  BCC $D092
//   D062  DEX
//   D063  INY
//   D064  CPY $4D          PlayerFacing
//   D066  BEQ $D092
//   D068  LDA $0300        status
//   D06B  CMP #$06
//   D06D  BNE $D07D
//   D06F  LDA $0305        anim_start
//   D072  CMP $D099,Y
//   D075  BNE $D088
//   D077  LDA $D09A,Y
//   D07A  JMP $D088
//   D07D  LDA $0305
//   D080  CMP $D096,Y
//   D083  BNE $D088
//   D085  LDA $D097,Y
//   D088  JSR $CF6B        restart
//   D08B  LDA #$08
//   D08D  STA $0304        frame_delay
//   D090  STY $4D          PlayerFacing
//   D092  STX $0309        speed_column
//   D095  RTS
void func_D055(int entry) {
    switch (entry) {
        case 1: goto L_D080;
        case 2: goto L_D068;
        case 3: goto L_D059;
        case 4: goto L_D057;
        case 5: goto L_D07D;
        case 6: goto L_D06B;
        case 7: goto L_D066;
        case 8: goto L_D060;
        case 9: goto L_D06D;
        case 10: goto L_D088;
        case 11: goto L_D077;
        case 12: goto L_D083;
        case 13: goto L_D085;
        case 14: goto L_D08B;
        case 15: goto L_D090;
        case 16: goto L_D092;
        case 17: goto L_D095;
    }
L_D055:
    ldx_imm(0x01);
L_D057:
    ldy_imm(0x00);
L_D059:
    lda_zp(game::PadHeld);
    lsr_a();
    if (bcs()) goto L_D064;
    dex();
    lsr_a();
L_D060:
    if (bcc()) goto L_D092;
    dex();
    iny();
L_D064:
    cpy_zp(game::PlayerFacing);
L_D066:
    if (beq()) goto L_D092;
L_D068:
    lda_abs(Status);
L_D06B:
    cmp_imm(0x06);
L_D06D:
    if (bne()) goto L_D07D;
    lda_abs(AnimStart);
    cmp_absy(TurnAnimationUp);
    if (bne()) goto L_D088;
L_D077:
    lda_absy(TurnAnimationUp + 1);
    return jmp_to(func_D088);
L_D07D:
    lda_abs(AnimStart);
L_D080:
    cmp_absy(TurnAnimation);
L_D083:
    if (bne()) goto L_D088;
L_D085:
    lda_absy(TurnAnimation + 1);
L_D088:
    if (jsr(0xD088, func_CF6B)) return;
L_D08B:
    lda_imm(0x08);
    sta_abs(FrameDelay);
L_D090:
    sty_zp(game::PlayerFacing);
L_D092:
    stx_abs(SpeedColumn);
L_D095:
    return rts();
}

void func_D055() { ROUTINE_ENTRY(func_D055, 0); }
void func_D080() { ROUTINE_ENTRY(func_D055, 1); }
void func_D068() { ROUTINE_ENTRY(func_D055, 2); }
void func_D059() { ROUTINE_ENTRY(func_D055, 3); }
void func_D057() { ROUTINE_ENTRY(func_D055, 4); }
void func_D07D() { ROUTINE_ENTRY(func_D055, 5); }
void func_D06B() { ROUTINE_ENTRY(func_D055, 6); }
void func_D066() { ROUTINE_ENTRY(func_D055, 7); }
void func_D060() { ROUTINE_ENTRY(func_D055, 8); }
void func_D06D() { ROUTINE_ENTRY(func_D055, 9); }
void func_D088() { ROUTINE_ENTRY(func_D055, 10); }
void func_D077() { ROUTINE_ENTRY(func_D055, 11); }
void func_D083() { ROUTINE_ENTRY(func_D055, 12); }
void func_D085() { ROUTINE_ENTRY(func_D055, 13); }
void func_D08B() { ROUTINE_ENTRY(func_D055, 14); }
void func_D090() { ROUTINE_ENTRY(func_D055, 15); }
void func_D092() { ROUTINE_ENTRY(func_D055, 16); }
void func_D095() { ROUTINE_ENTRY(func_D055, 17); }

// Fire check: with B newly pressed or repeating, the upward shot while
// anim_start is $35, else the forward shot and the firing animation $20.
// Entries: 0 $D09C, 1 $D0A3, 2 $D0A0, 3 $D0A1, 4 $D0A8, 5 $D0AA, 6 $D0B0.
//
//   D09C  LDA $12          PadPressed
//   D09E  ORA $16          PadRepeat
//   D0A0  ASL A            B
//   D0A1  BPL $D095
//   D0A3  LDA $0305        anim_start
//   D0A6  CMP #$35
//   D0A8  BNE $D0AD
//   D0AA  JMP $D275        upward shot
//   D0AD  JSR $D210        forward shot
//   D0B0  LDA #$20
//   D0B2  JMP $CF6B        firing animation
void func_D09C(int entry) {
    switch (entry) {
        case 1: goto L_D0A3;
        case 2: goto L_D0A0;
        case 3: goto L_D0A1;
        case 4: goto L_D0A8;
        case 5: goto L_D0AA;
        case 6: goto L_D0B0;
    }
L_D09C:
    lda_zp(game::PadPressed);
    ora_zp(game::PadRepeat);
L_D0A0:
    asl_a();
L_D0A1:
    if (bpl()) return transfer(func_D095);
L_D0A3:
    lda_abs(AnimStart);
    cmp_imm(0x35);
L_D0A8:
    if (bne()) goto L_D0AD;
L_D0AA:
    return jmp_to(func_D275);
L_D0AD:
    if (jsr(0xD0AD, func_D210)) return;
L_D0B0:
    lda_imm(0x20);
    return jmp_to(func_CF6B);
}

void func_D09C() { ROUTINE_ENTRY(func_D09C, 0); }
void func_D0A3() { ROUTINE_ENTRY(func_D09C, 1); }
void func_D0A0() { ROUTINE_ENTRY(func_D09C, 2); }
void func_D0A1() { ROUTINE_ENTRY(func_D09C, 3); }
void func_D0A8() { ROUTINE_ENTRY(func_D09C, 4); }
void func_D0AA() { ROUTINE_ENTRY(func_D09C, 5); }
void func_D0B0() { ROUTINE_ENTRY(func_D09C, 6); }

// Set-up of status 3: kept with ItemBits bit 4 on the ground (animation
// from index $13 looping at $16, the drive for the facing, $0686 = 1, a
// sound request); else status 0.
// Entries (index: address): 0 $D0B5, 1 $D0CA, 2 $D0C8, 3 $D0C5, 4 $D0C1,
// 5 $D0BC, 6 $D0C3; and under their own names 7 $D0CD, 8 $D0D0,
// 9 $D0D8, 10 $D0DD, 11 $D0E0.
//
//   D0B5  LDA $6878        ItemBits
//   D0B8  AND #$10
//   D0BA  BEQ $D0DB
//   D0BC  LDA $0314        acceleration
//   D0BF  BNE $D0DB        in the air
//   D0C1  LDX $4D          PlayerFacing
//   D0C3  LDA #$16
//   D0C5  STA $0305        anim_start
//   D0C8  LDA #$13
//   D0CA  STA $0306        anim_index
//   D0CD  LDA $CCC0,X      drive
//   D0D0  STA $0315
//   D0D3  LDA #$01
//   D0D5  STA $0686
//   D0D8  JMP $CBEF        sound request
//   D0DB  LDA #$00
//   D0DD  STA $0300        status 0
//   D0E0  RTS
void func_D0B5(int entry) {
    switch (entry) {
        case 1: goto L_D0CA;
        case 2: goto L_D0C8;
        case 3: goto L_D0C5;
        case 4: goto L_D0C1;
        case 5: goto L_D0BC;
        case 6: goto L_D0C3;
        case 7: goto L_D0CD;
        case 8: goto L_D0D0;
        case 9: goto L_D0D8;
        case 10: goto L_D0DD;
        case 11: goto L_D0E0;
    }
L_D0B5:
    lda_abs(game::ItemBits);
    and_imm(0x10);
    if (beq()) goto L_D0DB;
L_D0BC:
    lda_abs(Acceleration);
    if (bne()) goto L_D0DB;
L_D0C1:
    ldx_zp(game::PlayerFacing);
L_D0C3:
    lda_imm(0x16);
L_D0C5:
    sta_abs(AnimStart);
L_D0C8:
    lda_imm(0x13);
L_D0CA:
    sta_abs(AnimIndex);
L_D0CD:
    lda_absx(DriveByFacing);
L_D0D0:
    sta_abs(Drive);
    lda_imm(0x01);
    sta_abs(game::PlayerJumpSound);
L_D0D8:
    return jmp_to(func_CBEF);
L_D0DB:
    lda_imm(0x00);
L_D0DD:
    sta_abs(Status);
L_D0E0:
    return rts();
}

void func_D0B5() { ROUTINE_ENTRY(func_D0B5, 0); }
void func_D0CA() { ROUTINE_ENTRY(func_D0B5, 1); }
void func_D0C8() { ROUTINE_ENTRY(func_D0B5, 2); }
void func_D0C5() { ROUTINE_ENTRY(func_D0B5, 3); }
void func_D0C1() { ROUTINE_ENTRY(func_D0B5, 4); }
void func_D0BC() { ROUTINE_ENTRY(func_D0B5, 5); }
void func_D0C3() { ROUTINE_ENTRY(func_D0B5, 6); }
void func_D0CD() { ROUTINE_ENTRY(func_D0B5, 7); }
void func_D0D0() { ROUTINE_ENTRY(func_D0B5, 8); }
void func_D0D8() { ROUTINE_ENTRY(func_D0B5, 9); }
void func_D0DD() { ROUTINE_ENTRY(func_D0B5, 10); }
void func_D0E0() { ROUTINE_ENTRY(func_D0B5, 11); }
