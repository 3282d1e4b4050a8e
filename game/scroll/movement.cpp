// The player's movement with scrolling, once per frame: the bottom band of
// a horizontally scrolling screen (periodic damage, half or quarter the
// pixels), then the vertical and the horizontal speed turned into single
// pixel steps; a blocked step ends its axis and changes the speed (a
// ceiling halves the rise, the floor stops the fall or bounces status 3, a
// wall stops a standing player); the direction of a horizontal walk is kept
// while the player touches a door.
#include "game/collision/routines.h"
#include "game/core/helpers.h"
#include "game/core/routines.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Carry clear when the player is in the bottom band: horizontal axis
// (ScrollDirection 2 or 3) and row above $D8.
//
//   E25D  LDA #$01
//   E25F  CMP $49            ScrollDirection 0 or 1: carry set
//   E261  BCS $E268
//   E263  LDA #$D8
//   E265  CMP $030D          row
//   E268  RTS
void func_E25D(int entry) {
    switch (entry) {
        case 1: goto L_E268;
    }
    lda_imm(0x01);
    cmp_zp(game::ScrollDirection);
    if (bcs()) goto L_E268;
    lda_imm(0xD8);
    cmp_abs(game::PlayerObject + 0x0D);
L_E268:
    return rts();
}

void func_E25D() { ROUTINE_ENTRY(func_E25D, 0); }
void func_E268() { ROUTINE_ENTRY(func_E25D, 1); }

// ---------------------------------------------------------------------------
// The movement of one frame. Statuses 7, 8 and 10 up do not move. In the
// band: no knock-back ($72 = $FF), queued damage dropped, the hurt countdown
// restarted, a sound every fourth frame, damage 7 on two frames of eight
// (only the second with ItemBits bit 5). Vertical pixels: up and down
// loops, halved up and quartered down in the band; horizontal pixels: left
// and right loops, halved in the band, each step through the wall check at
// $E365. Addresses from $E2D0 to $E31A are nominal: the code of the floor
// and the ceiling is longer than the room between the fixed entries.
// Entries: 2 $E320, 3 $E321, 4 $E26C, 5 $E284, 7 $E2E3, 8 $E2D0, 9 $E31A,
// 10 $E364 (index 1 and 6 name no entry).
//
//   E269  LDA $0300          status
//   E26C  CMP #$09
//   E26E  BEQ $E274          riding the lift: moves
//   E270  CMP #$07
//   E272  BCS $E268          7, 8, 10 and up: no movement
//   E274  LDY #$FF
//   E276  JSR $E25D          bottom band?
//   E279  BCS $E2A8
//   E27B  LDA #$32
//   E27D  STA $70            CollisionGate: the hurt countdown restarts
//   E27F  STY $72            no knock-back
//   E281  JSR $F323          PendingDamage = 0
//   E284  LDA $2D            FrameCounter
//   E286  AND #$03
//   E288  BNE $E28D
//   E28A  JSR $CBAC          the band's sound
//   E28D  LDA $2D
//   E28F  AND #$06           frames 0 and 1 of eight
//   E291  BNE $E2A6
//   E293  LDA $6878          ItemBits
//   E296  AND #$20
//   E298  BEQ $E29F
//   E29A  LDA $2D            bit 5: the odd frame only
//   E29C  LSR A
//   E29D  BCC $E2A6
//   E29F  LDA #$07
//   E2A1  STA $6E            PendingDamage, low
//   E2A3  JSR $CE92          apply it
//   E2A6  LDY #$00
//   E2A8  INY
//   E2A9  STY $64            BottomBandFlag
//   E2AB  JSR $E37A          vertical speed: pixels in $00
//   E2AE  LDA $030D          row
//   E2B1  SEC
//   E2B2  SBC $FC            ScrollY
//   E2B4  STA $52            PlayerScreenRow
//   E2B6  LDA $00
//   E2B8  BEQ $E2D0
//   E2BA  BPL $E2D3
//   E2BC  JSR $C3D4          up: the count
//   E2BF  LDY $64
//   E2C1  BEQ $E2C6
//   E2C3  LSR A              halved in the band
//   E2C4  BEQ $E2D0
//   E2C6  STA $65
//   E2C8  JSR $E457          one pixel up
//   E2CB  BCC $E314          the ceiling
//   E2CD  DEC $65
//   E2CF  BNE $E2C8
//   E2D0  JMP $E31A
//   E2D3  LDY $64            down
//   E2D5  BEQ $E2DB
//   E2D7  LSR A              quartered in the band
//   E2D8  LSR A
//   E2D9  BEQ $E2D0
//   E2DB  STA $65
//   E2E3  JSR $E4A3          one pixel down
//   E2E6  BCC $E2EF          the floor
//   E2E8  DEC $65
//   E2EA  BNE $E2E3
//   E2EC  JMP $E31A
//   E2EF  LDA $0300
//   E2F2  CMP #$03
//   E2F4  BNE $E30C
//   E2F6  LSR $0308          status 3: half the speed
//   E2F9  BEQ $E30F          too slow: stop without the sound
//   E2FB  ROR $0312
//   E2FE  LDA #$00           and upward
//   E300  SEC
//   E301  SBC $0312
//   E304  STA $0312
//   E307  LDA #$00
//   E308  SBC $0308
//   E309  STA $0308
//   E30A  JMP $E31A
//   E30C  JSR $CB96          landing sound
//   E30F  JSR $D147          speed_row = 0
//   E311  LDA #$00
//   E312  STA $0314          accel_row
//   E313  JMP $E31A
//   E314  SEC                the ceiling: half the rise, still upward
//   E316  ROR $0308
//   E318  ROR $0312
//   E31A  JSR $E3E5          horizontal speed: pixels in $00
//   E31D  LDA $030E          column
//   E320  SEC
//   E321  SBC $FD            ScrollX
//   E323  STA $51            PlayerScreenColumn
//   E325  LDA $00
//   E327  BEQ $E364
//   E329  BPL $E345
//   E32B  JSR $C3D4          left: the count
//   E32E  LDY $64
//   E330  BEQ $E335
//   E332  LSR A
//   E333  BEQ $E364
//   E335  STA $65
//   E337  JSR $E626          one pixel left
//   E33A  JSR $E365
//   E33D  DEC $65
//   E33F  BNE $E337
//   E341  LDY #$01
//   E343  BNE $E35A
//   E345  LDY $64            right
//   E347  BEQ $E34C
//   E349  LSR A
//   E34A  BEQ $E364
//   E34C  STA $65
//   E34E  JSR $E668          one pixel right
//   E351  JSR $E365
//   E354  DEC $65
//   E356  BNE $E34E
//   E358  LDY #$00
//   E35A  LDA $58            DoorTouch
//   E35C  BEQ $E364
//   E35E  STY $4E            DoorWalkDirection
//   E364  RTS
void func_E269(int entry) {
    switch (entry) {
        case 2: goto L_E320;
        case 3: goto L_E321;
        case 4: goto L_E26C;
        case 5: goto L_E284;
        case 7: goto L_E2E3;
        case 8: goto L_E2D0;
        case 9: goto L_E31A;
        case 10: goto L_E364;
    }
    lda_abs(game::PlayerObject);
L_E26C:
    cmp_imm(0x09);
    if (beq()) goto L_E274;
    cmp_imm(0x07);
    if (bcs()) return transfer_dispatch(0xE268);
L_E274:
    ldy_imm(0xFF);
    if (jsr(0xE276, func_E25D)) return;
    if (bcs()) goto L_E2A8;
    lda_imm(0x32);
    sta_zp(game::CollisionGate);
    sty_zp(0x72);
    if (jsr(0xE281, func_F323)) return;
L_E284:
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    if (bne()) goto L_E28D;
    if (jsr(0xE28A, func_CBAC)) return;
L_E28D:
    lda_zp(game::FrameCounter);
    and_imm(0x06);
    if (bne()) goto L_E2A6;
    lda_abs(game::ItemBits);
    and_imm(0x20);
    if (beq()) goto L_E29F;
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) goto L_E2A6;
L_E29F:
    lda_imm(0x07);
    sta_zp(game::PendingDamage);
    if (jsr(0xE2A3, func_CE92)) return;
L_E2A6:
    ldy_imm(0x00);
L_E2A8:
    iny();
    sty_zp(game::BottomBandFlag);
    if (jsr(0xE2AB, func_E37A)) return;
    lda_abs(game::PlayerObject + 0x0D);
    sec();
    sbc_zp(game::ScrollY);
    sta_zp(game::PlayerScreenRow);
    lda_zp(0x00);
    if (beq()) goto L_E2D0;
    if (bpl()) goto L_E2D3;
    if (jsr(0xE2BC, func_C3D4)) return;
    ldy_zp(game::BottomBandFlag);
    if (beq()) goto L_E2C6;
    lsr_a();
    if (beq()) goto L_E2D0;
L_E2C6:
    sta_zp(0x65);
L_E2C8:
    if (jsr(0xE2C8, func_E457)) return;
    if (bcc()) goto L_E314;
    dec_zp(0x65);
    if (bne_back()) goto L_E2C8;
L_E2D0:
    jmp();
    goto L_E31A;
L_E2D3:
    ldy_zp(game::BottomBandFlag);
    if (beq()) goto L_E2DB;
    lsr_a();
    lsr_a();
    if (beq_back()) goto L_E2D0;
L_E2DB:
    sta_zp(0x65);
L_E2E3:
    if (jsr(0xE2E3, func_E4A3)) return;
    if (bcc()) goto L_E2EF;
    dec_zp(0x65);
    if (bne_back()) goto L_E2E3;
    jmp();
    goto L_E31A;
L_E2EF:
    lda_abs(game::PlayerObject);
    cmp_imm(0x03);
    if (bne()) goto L_E30C;
    lsr_abs(game::PlayerObject + 0x08);
    if (beq()) goto L_E30F;
    ror_abs(game::PlayerObject + 0x12);
    lda_imm(0x00);
    sec();
    sbc_abs(game::PlayerObject + 0x12);
    sta_abs(game::PlayerObject + 0x12);
    lda_imm(0x00);
    sbc_abs(game::PlayerObject + 0x08);
    sta_abs(game::PlayerObject + 0x08);
    jmp();
    goto L_E31A;
L_E30C:
    if (jsr(0xE30C, func_CB96)) return;
L_E30F:
    if (jsr(0xE30F, func_D147)) return;
    lda_imm(0x00);
    sta_abs(game::PlayerObject + 0x14);
    jmp();
    goto L_E31A;
L_E314:
    sec();
    ror_abs(game::PlayerObject + 0x08);
    ror_abs(game::PlayerObject + 0x12);
L_E31A:
    if (jsr(0xE31A, func_E3E5)) return;
    lda_abs(game::PlayerObject + 0x0E);
L_E320:
    sec();
L_E321:
    sbc_zp(game::ScrollX);
    sta_zp(game::PlayerScreenColumn);
    lda_zp(0x00);
    if (beq()) goto L_E364;
    if (bpl()) goto L_E345;
    if (jsr(0xE32B, func_C3D4)) return;
    ldy_zp(game::BottomBandFlag);
    if (beq()) goto L_E335;
    lsr_a();
    if (beq()) goto L_E364;
L_E335:
    sta_zp(0x65);
L_E337:
    if (jsr(0xE337, func_E626)) return;
    if (jsr(0xE33A, func_E365)) return;
    dec_zp(0x65);
    if (bne_back()) goto L_E337;
    ldy_imm(0x01);
    if (bne()) goto L_E35A;
L_E345:
    ldy_zp(game::BottomBandFlag);
    if (beq()) goto L_E34C;
    lsr_a();
    if (beq()) goto L_E364;
L_E34C:
    sta_zp(0x65);
L_E34E:
    if (jsr(0xE34E, func_E668)) return;
    if (jsr(0xE351, func_E365)) return;
    dec_zp(0x65);
    if (bne_back()) goto L_E34E;
    ldy_imm(0x00);
L_E35A:
    lda_zp(game::DoorTouch);
    if (beq()) goto L_E364;
    sty_zp(game::DoorWalkDirection);
L_E364:
    return rts();
}

void func_E269() { ROUTINE_ENTRY(func_E269, 0); }
void func_E320() { ROUTINE_ENTRY(func_E269, 2); }
void func_E321() { ROUTINE_ENTRY(func_E269, 3); }
void func_E26C() { ROUTINE_ENTRY(func_E269, 4); }
void func_E284() { ROUTINE_ENTRY(func_E269, 5); }
void func_E2E3() { ROUTINE_ENTRY(func_E269, 7); }
void func_E2D0() { ROUTINE_ENTRY(func_E269, 8); }
void func_E31A() { ROUTINE_ENTRY(func_E269, 9); }
void func_E364() { ROUTINE_ENTRY(func_E269, 10); }

// ---------------------------------------------------------------------------
// After one horizontal pixel step (carry set = moved): a blocked step ends
// the loop after this pass; a standing player (accel_row 0) that is not in
// status 3 stops. Its returns leave through the return at $E364.
//
//   E365  BCS $E364
//   E367  LDA #$01
//   E369  STA $65
//   E36B  LDA $0314          accel_row
//   E36E  BNE $E364
//   E370  LDA $0300          status
//   E373  CMP #$03
//   E375  BEQ $E364
//   E377  JMP $CF55          stop and stand
void func_E365() {
    ROUTINE();
    if (bcs()) return transfer_dispatch(0xE364);
    lda_imm(0x01);
    sta_zp(0x65);
    lda_abs(game::PlayerObject + 0x14);
    if (bne()) return transfer_dispatch(0xE364);
    lda_abs(game::PlayerObject);
    cmp_imm(0x03);
    if (beq()) return transfer_dispatch(0xE364);
    return jmp_to(func_CF55);
}
