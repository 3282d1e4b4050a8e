// The screen passage (status 5) with the room-change clean-up, and the
// dying, waiting and lift statuses 7, 8 and 9.
#include "game/player/actions.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// Status 5: while a passage request (5 or more) is up, the player walks one
// pixel per frame while PassageCounter counts down. The end of the walk out
// drops bit 7 of the request for the screen change; the end of the walk in
// cleans up the room left behind, turns the special-room bytes into
// requests and restores the status saved in PassageState. The player is
// drawn every frame. HorizontalMoveDirection = HorizontalMoveRight steps the
// column up (rightwards), any other value steps it down.
//
//   D3A8  LDA $56          ScrollRequest
//   D3AA  CMP #$05
//   D3AC  BCC $D411        no passage request: contacts and drawing only
//   D3AE  DEC $59          PassageCounter
//   D3B0  BNE $D3F7
//   D3B2  ASL A            bit 7: end of the walk out?
//   D3B3  BCC $D3BA
//   D3B5  LSR A
//   D3B6  STA $56          the request without bit 7
//   D3B8  BNE $D411
//   D3BA  JSR $D48C        clean-up
//   D3BD  JSR $ED65        area objects
//   D3C0  JSR $95AB        area hook
//   D3C3  LDA $79          SpecialRoomState
//   D3C5  BEQ $D3D8
//   D3C7  PHA
//   D3C8  JSR $D92C        music request
//   D3CB  PLA
//   D3CC  BPL $D3D8
//   D3CE  LDA #$00
//   D3D0  STA $79
//   D3D2  BEQ $D3D8
//   D3D4  LDA #$80
//   D3D6  STA $79
//   D3D8  LDA $6987        SpecialEnemyFlag
//   D3DB  BEQ $D3E7
//   D3DD  JSR $CC07        sound request
//   D3E0  LDA #$00
//   D3E2  STA $6987
//   D3E5  BEQ $D3D4
//   D3E7  LDA $58          PassageState
//   D3E9  AND #$0F
//   D3EB  STA $0300        the status before the passage
//   D3EE  LDA #$00
//   D3F0  STA $58
//   D3F2  STA $56
//   D3F4  JSR $D147        vertical motion off
//   D3F7  LDA $4E          HorizontalMoveDirection
//   D3F9  BEQ $D409        rightwards
//   D3FB  LDA $030E        column
//   D3FE  BNE $D403
//   D400  JSR $E249        column 0: the other name table
//   D403  DEC $030E
//   D406  JMP $D411
//   D409  INC $030E
//   D40C  BNE $D411
//   D40E  JSR $E249        wrapped: the other name table
void func_D3A8() {
    ROUTINE();
    lda_zp(game::ScrollRequest);
    cmp_imm(0x05);
    if (bcc()) return transfer(func_D411);
    dec_zp(game::PassageCounter);
    if (bne()) goto L_D3F7;
    asl_a();
    if (bcc()) goto L_D3BA;
    lsr_a();
    sta_zp(game::ScrollRequest);
    if (bne()) return transfer(func_D411);
L_D3BA:
    if (jsr(0xD3BA, func_D48C)) return;
    if (jsr(0xD3BD, func_ED65)) return;
    if (jsr_dispatch(0xD3C0, 0x95AB)) return;
    lda_zp(game::SpecialRoomState);
    if (beq()) goto L_D3D8;
    pha();
    if (jsr(0xD3C8, func_D92C)) return;
    pla();
    if (bpl()) goto L_D3D8;
    lda_imm(0x00);
    sta_zp(game::SpecialRoomState);
    if (beq()) goto L_D3D8;
L_D3D4:
    lda_imm(0x80);
    sta_zp(game::SpecialRoomState);
L_D3D8:
    lda_abs(game::SpecialEnemyFlag);
    if (beq()) goto L_D3E7;
    if (jsr(0xD3DD, func_CC07)) return;
    lda_imm(0x00);
    sta_abs(game::SpecialEnemyFlag);
    if (beq_back()) goto L_D3D4;
L_D3E7:
    lda_zp(game::PassageState);
    and_imm(0x0F);
    sta_abs(Status);
    lda_imm(0x00);
    sta_zp(game::PassageState);
    sta_zp(game::ScrollRequest);
    if (jsr(0xD3F4, func_D147)) return;
L_D3F7:
    lda_zp(game::HorizontalMoveDirection);
    static_assert(game::HorizontalMoveRight == 0, "the INC path is taken on zero");
    if (beq()) goto L_D409;
    lda_abs(0x030E);
    if (bne()) goto L_D403;
    if (jsr(0xD400, func_E249)) return;
L_D403:
    dec_abs(0x030E);
    return jmp_to(func_D411);
L_D409:
    inc_abs(0x030E);
    if (bne()) return transfer(func_D411);
    if (jsr(0xD40E, func_E249)) return;
    return transfer(func_D411);
}

// Contact reaction, facing bit and drawing.
//
//   D411  JSR $CDFA
//   D414  JSR $CD92
//   D417  JMP $DE4A
void func_D411() {
    ROUTINE();
    if (jsr(0xD411, func_CDFA)) return;
    if (jsr(0xD414, func_CD92)) return;
    return jmp_to(func_DE4A);
}

// Room-change clean-up: the enemy slots $60, $40, $20, $00 whose flags
// bit 1 is clear are freed, and the respawn entries of the name table left
// behind are emptied.
// Entries: 0 $D48C, 1 $D4A9, 2 $D4A8.
//
//   D48C  LDX #$60
//   D48E  SEC
//   D48F  JSR $D4B4
//   D492  TXA
//   D493  SBC #$20
//   D495  TAX
//   D496  BPL $D48F
//   D498  JSR $EB85        name-table bit left behind
//   D49B  TAY
//   D49C  LDX #$18
//   D49E  JSR $D4A8
//   D4A1  TXA
//   D4A2  SEC
//   D4A3  SBC #$08
//   D4A5  TAX
//   D4A6  BNE $D49E
//   D4A8  TYA
//   D4A9  CMP $072C,X      entry's name table
//   D4AC  BNE $D4B3
//   D4AE  LDA #$FF
//   D4B0  STA $0728,X      no entry
//   D4B3  RTS
void func_D48C(int entry) {
    switch (entry) {
        case 1: goto L_D4A9;
        case 2: goto L_D4A8;
    }
    ldx_imm(0x60);
    sec();
L_D48F:
    if (jsr(0xD48F, func_D4B4)) return;
    txa();
    sbc_imm(0x20);
    tax();
    if (bpl_back()) goto L_D48F;
    if (jsr(0xD498, func_EB85)) return;
    tay();
    ldx_imm(0x18);
L_D49E:
    if (jsr(0xD49E, func_D4A8)) return;
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bne_back()) goto L_D49E;
L_D4A8:
    tya();
L_D4A9:
    cmp_absx(0x072C);
    if (bne()) goto L_D4B3;
    lda_imm(0xFF);
    sta_absx(0x0728);
L_D4B3:
    return rts();
}

void func_D48C() { ROUTINE_ENTRY(func_D48C, 0); }
void func_D4A9() { ROUTINE_ENTRY(func_D48C, 1); }
void func_D4A8() { ROUTINE_ENTRY(func_D48C, 2); }

// One enemy slot X: freed unless its flags bit 1 is set.
//
//   D4B4  LDA $0405,X
//   D4B7  AND #$02
//   D4B9  BNE $D4BE
//   D4BB  STA $6AF4,X
//   D4BE  RTS
void func_D4B4() {
    ROUTINE();
    lda_absx(0x0405);
    and_imm(0x02);
    if (bne()) goto L_D4BE;
    sta_absx(0x6AF4);
L_D4BE:
    return rts();
}

// Status 7: the dying animation through the frame tail, delay 1.
//
//   D41A  LDA #$01
//   D41C  JMP $CD6D
void func_D41A() {
    ROUTINE();
    lda_imm(0x01);
    return jmp_to(func_CD6D);
}

// Status 8: the countdown in frame_delay; the player is not drawn.
//
//   D41F  DEC $0304
//   D422  RTS
void func_D41F() {
    ROUTINE();
    dec_abs(FrameDelay);
    return rts();
}

// Status 9: riding the lift. While the lift moves (status 3 or 8) the
// player's row follows it one pixel per frame, the view scrolling near the
// screen's edges and the name table changing at the row wrap; the player is
// drawn on odd frames, or on every frame while the lift's status is 5 or 7.
// Entries: 0 $D423, 1 $D44C, 2 $D44D, 3 $D47E. The even-frame return
// branches to the RTS at $D422.
//
//   D423  LDA $0320        the lift's status
//   D426  CMP #$03
//   D428  BEQ $D42E
//   D42A  CMP #$08
//   D42C  BNE $D471
//   D42E  LDA $032F        the lift's param
//   D431  BMI $D453        upwards
//   D433  LDA $030D        row
//   D436  SEC
//   D437  SBC $FC          ScrollY
//   D439  CMP #$84
//   D43B  BCC $D440
//   D43D  JSR $E519        scroll down a line
//   D440  LDY $030D
//   D443  CPY #$EF
//   D445  BNE $D44C
//   D447  JSR $E249        the other name table
//   D44A  LDY #$FF
//   D44C  INY
//   D44D  STY $030D
//   D450  JMP $D47E
//   D453  LDA $030D
//   D456  SEC
//   D457  SBC $FC
//   D459  CMP #$64
//   D45B  BCS $D460
//   D45D  JSR $E4F1        scroll up a line
//   D460  LDY $030D
//   D463  BNE $D46A
//   D465  JSR $E249
//   D468  LDY #$F0
//   D46A  DEY
//   D46B  STY $030D
//   D46E  JMP $D47E
//   D471  LDY #$00
//   D473  STY $0308        speed_row
//   D476  CMP #$05
//   D478  BEQ $D483
//   D47A  CMP #$07
//   D47C  BEQ $D483
//   D47E  LDA $2D          FrameCounter
//   D480  LSR A
//   D481  BCC $D422        even frame: not drawn
//   D483  JSR $CD92        facing bit
//   D486  LDA #$01
//   D488  JMP $DE47        animation and drawing
//   D422  RTS
void func_D423(int entry) {
    switch (entry) {
        case 1: goto L_D44C;
        case 2: goto L_D44D;
        case 3: goto L_D47E;
    }
    lda_abs(0x0320);
    cmp_imm(0x03);
    if (beq()) goto L_D42E;
    cmp_imm(0x08);
    if (bne()) goto L_D471;
L_D42E:
    lda_abs(0x032F);
    if (bmi()) goto L_D453;
    lda_abs(0x030D);
    sec();
    sbc_zp(game::ScrollY);
    cmp_imm(0x84);
    if (bcc()) goto L_D440;
    if (jsr(0xD43D, func_E519)) return;
L_D440:
    ldy_abs(0x030D);
    cpy_imm(0xEF);
    if (bne()) goto L_D44C;
    if (jsr(0xD447, func_E249)) return;
    ldy_imm(0xFF);
L_D44C:
    iny();
L_D44D:
    sty_abs(0x030D);
    jmp();
    goto L_D47E;
L_D453:
    lda_abs(0x030D);
    sec();
    sbc_zp(game::ScrollY);
    cmp_imm(0x64);
    if (bcs()) goto L_D460;
    if (jsr(0xD45D, func_E4F1)) return;
L_D460:
    ldy_abs(0x030D);
    if (bne()) goto L_D46A;
    if (jsr(0xD465, func_E249)) return;
    ldy_imm(0xF0);
L_D46A:
    dey();
    sty_abs(0x030D);
    jmp();
    goto L_D47E;
L_D471:
    ldy_imm(0x00);
    sty_abs(SpeedRow);
    cmp_imm(0x05);
    if (beq()) goto L_D483;
    cmp_imm(0x07);
    if (beq()) goto L_D483;
L_D47E:
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) goto L_D422;
L_D483:
    if (jsr(0xD483, func_CD92)) return;
    lda_imm(0x01);
    return jmp_to(func_DE47);
L_D422:
    return rts();
}

void func_D423() { ROUTINE_ENTRY(func_D423, 0); }
void func_D44C() { ROUTINE_ENTRY(func_D423, 1); }
void func_D44D() { ROUTINE_ENTRY(func_D423, 2); }
void func_D47E() { ROUTINE_ENTRY(func_D423, 3); }
