// The game-state handlers: states 0-6 and 8 of the state table that the
// game-state dispatch runs once per main-loop pass while the title program is
// off. New and resumed games build their first room here, the start sequence
// brings the player in, play runs frame by frame, and the pause, the player's
// death and the password display hand back to the title program of bank 0.
//
// Each handler is one body with an entry index: 0 for the address that names
// it, the 6502 address itself for every further entry point (only the
// dispatcher reaches those).
#include <iterator>

#include "game/core/routines.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/states/handlers.h"
#include "game/states/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
//   C800  RTS                   the lone RTS that ends the graphics copy loop
void func_C800() {
    ROUTINE();
    return rts();
}

// ---------------------------------------------------------------------------
// State 0, new game, and (from $C81D) state 1, resumed game: the start-of-game
// set-up builds the area's first room, copies it to name table 0 and ends in
// state 2.
//
//   C801  LDA #$00
//   C803  STA $FD               ScrollX
//   C805  STA $FC               ScrollY
//   C807  LDA $FF
//   C809  AND #$FC              name table 0
//   C80B  STA $FF
//   C80D  INC $1E               state 0 -> 1
//   C80F  LDA $14
//   C811  AND #$C0              A and B of pad 1, held now
//   C813  STA $F0
//   C815  JSR $C1A3             hide all sprites
//   C818  LDA #$10
//   C81A  JSR $CA18             no effect outside the play state
//   C81D  LDY #$01              (state 1 enters here)
//   C81F  STY $1C               PpuStringRequest
//   C821  LDX #$FF
//   C823  STX $75
//   C825  INX
//   C826  STX $6883
//   C829  STX $56               ScrollRequest
//   C82B  STX $58
//   C82D  STX $71
//   C82F  TXA
//   C830  CPX #$65              clear $7A-$DE and $0300-$03FE
//   C832  BCS $C836
//   C834  STA $7A,X
//   C836  CPX #$FF
//   C838  BEQ $C83D
//   C83A  STA $0300,X
//   C83D  INX
//   C83E  BNE $C830
//   C840  JSR $C439             screen off, wait for the NMI
//   C843  JSR $C158             fill the name tables
//   C846  JSR $C1A3             hide all sprites
//   C849  JSR $C8BB             clear the area objects, room-start hook; X = 0
//   C84C  STX $6C               DoorBits
//   C84E  STX $6D
//   C850  INX
//   C851  STX $30
//   C853  INX
//   C854  STX $49               ScrollDirection = 2
//   C856  LDA $95D7
//   C859  STA $50               MapColumn
//   C85B  LDA $95D8
//   C85E  STA $4F               MapRow
//   C860  LDA $95DA
//   C863  STA $76
//   C865  LDA #$FF
//   C867  STA $5A               RoomNumber
//   C869  JSR $C8B0             AreaPointers from the area header
//   C86C  JSR $E720             world-map lookup: RoomNumber
//   C86F  JSR $EA2B             one room-builder step
//   C872  LDX $5A
//   C874  INX
//   C875  BNE $C86F             until RoomNumber is $FF
//   C877  LDA $39               Pointer0 = RoomRamBase
//   C879  STA $00
//   C87B  LDA $3A
//   C87D  STA $01
//   C87F  LDA $FF
//   C881  AND #$FB              address increment 1
//   C883  STA $FF
//   C885  STA $2000
//   C888  LDA $2002             reset the address latch
//   C88B  LDA #$20
//   C88D  STA $2006
//   C890  LDY #$00
//   C892  STY $2006
//   C895  LDX #$04              four pages to $2000-$23FF
//   C897  LDA ($00),Y
//   C899  STA $2007
//   C89C  INY
//   C89D  BNE $C897
//   C89F  INC $01
//   C8A1  DEX
//   C8A2  BNE $C897
//   C8A4  STX $91
//   C8A6  INX
//   C8A7  STX $1C               PpuStringRequest = 1
//   C8A9  STX $30
//   C8AB  INC $1E               state 1 -> 2
//   C8AD  JMP $C447             screen on, wait for the NMI
void func_C801(int entry) {
    switch (entry) {
        case 1: goto L_C803;
        case 2: goto L_C805;
        case 3: goto L_C807;
        case 4: goto L_C809;
        case 5: goto L_C80D;
        case 6: goto L_C80F;
        case 7: goto L_C811;
        case 8: goto L_C81D;
        case 9: goto L_C81F;
        case 10: goto L_C821;
        case 11: goto L_C82F;
        case 12: goto L_C830;
        case 13: goto L_C832;
        case 14: goto L_C834;
        case 15: goto L_C836;
        case 16: goto L_C838;
        case 17: goto L_C84C;
        case 18: goto L_C85B;
        case 19: goto L_C869;
        case 20: goto L_C877;
        case 21: goto L_C885;
        case 22: goto L_C88D;
        case 23: goto L_C892;
        case 24: goto L_C895;
        case 25: goto L_C897;
        case 26: goto L_C8A2;
        case 27: goto L_C8A9;
        case 28: goto L_C8AB;
    }
L_C801:
    lda_imm(0x00);
L_C803:
    sta_zp(game::ScrollX);
L_C805:
    sta_zp(game::ScrollY);
L_C807:
    lda_zp(game::PpuCtrlShadow);
L_C809:
    and_imm(0xFC);
    sta_zp(game::PpuCtrlShadow);
L_C80D:
    inc_zp(game::GameState);
L_C80F:
    lda_zp(game::PadHeld);
L_C811:
    and_imm(0xC0);
    sta_zp(0xF0);
    if (jsr(0xC815, func_C1A3)) return;
    lda_imm(0x10);
    if (jsr(0xC81A, func_CA18)) return;
L_C81D:
    ldy_imm(0x01);
L_C81F:
    sty_zp(game::PpuStringRequest);
L_C821:
    ldx_imm(0xFF);
    stx_zp(0x75);
    inx();
    stx_abs(0x6883);
    stx_zp(game::ScrollRequest);
    stx_zp(0x58);
    stx_zp(0x71);
L_C82F:
    txa();
L_C830:
    cpx_imm(0x65);
L_C832:
    if (bcs()) goto L_C836;
L_C834:
    sta_zpx(0x7A);
L_C836:
    cpx_imm(0xFF);
L_C838:
    if (beq()) goto L_C83D;
    sta_absx(game::ObjectTable);
L_C83D:
    inx();
    if (bne_back()) goto L_C830;
    if (jsr(0xC840, func_C439)) return;
    if (jsr(0xC843, func_C158)) return;
    if (jsr(0xC846, func_C1A3)) return;
    if (jsr(0xC849, func_C8BB)) return;
L_C84C:
    stx_zp(game::DoorBits);
    stx_zp(game::DoorBits + 1);
    inx();
    stx_zp(0x30);
    inx();
    stx_zp(game::ScrollDirection);
    lda_abs(0x95D7);
    sta_zp(game::MapColumn);
L_C85B:
    lda_abs(0x95D8);
    sta_zp(game::MapRow);
    lda_abs(0x95DA);
    sta_zp(0x76);
    lda_imm(0xFF);
    sta_zp(game::RoomNumber);
L_C869:
    if (jsr(0xC869, func_C8B0)) return;
    if (jsr(0xC86C, func_E720)) return;
L_C86F:
    if (jsr(0xC86F, func_EA2B)) return;
    ldx_zp(game::RoomNumber);
    inx();
    if (bne_back()) goto L_C86F;
L_C877:
    lda_zp(game::RoomRamBase);
    sta_zp(game::Pointer0);
    lda_zp(game::RoomRamBase + 1);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFB);
    sta_zp(game::PpuCtrlShadow);
L_C885:
    sta_abs(0x2000);
    lda_abs(0x2002);
    lda_imm(0x20);
L_C88D:
    sta_abs(0x2006);
    ldy_imm(0x00);
L_C892:
    sty_abs(0x2006);
L_C895:
    ldx_imm(0x04);
L_C897:
    lda_indy(game::Pointer0);
    sta_abs(0x2007);
    iny();
    if (bne_back()) goto L_C897;
    inc_zp(game::Pointer0 + 1);
    dex();
L_C8A2:
    if (bne_back()) goto L_C897;
    stx_zp(0x91);
    inx();
    stx_zp(game::PpuStringRequest);
L_C8A9:
    stx_zp(0x30);
L_C8AB:
    inc_zp(game::GameState);
    return jmp_to(func_C447);
}

void func_C801() { ROUTINE_ENTRY(func_C801, 0); }
void func_C81D() { ROUTINE_ENTRY(func_C801, 8); }
void func_C803() { ROUTINE_ENTRY(func_C801, 1); }
void func_C805() { ROUTINE_ENTRY(func_C801, 2); }
void func_C807() { ROUTINE_ENTRY(func_C801, 3); }
void func_C809() { ROUTINE_ENTRY(func_C801, 4); }
void func_C80D() { ROUTINE_ENTRY(func_C801, 5); }
void func_C80F() { ROUTINE_ENTRY(func_C801, 6); }
void func_C811() { ROUTINE_ENTRY(func_C801, 7); }
void func_C81F() { ROUTINE_ENTRY(func_C801, 9); }
void func_C821() { ROUTINE_ENTRY(func_C801, 10); }
void func_C82F() { ROUTINE_ENTRY(func_C801, 11); }
void func_C830() { ROUTINE_ENTRY(func_C801, 12); }
void func_C832() { ROUTINE_ENTRY(func_C801, 13); }
void func_C834() { ROUTINE_ENTRY(func_C801, 14); }
void func_C836() { ROUTINE_ENTRY(func_C801, 15); }
void func_C838() { ROUTINE_ENTRY(func_C801, 16); }
void func_C84C() { ROUTINE_ENTRY(func_C801, 17); }
void func_C85B() { ROUTINE_ENTRY(func_C801, 18); }
void func_C869() { ROUTINE_ENTRY(func_C801, 19); }
void func_C877() { ROUTINE_ENTRY(func_C801, 20); }
void func_C885() { ROUTINE_ENTRY(func_C801, 21); }
void func_C88D() { ROUTINE_ENTRY(func_C801, 22); }
void func_C892() { ROUTINE_ENTRY(func_C801, 23); }
void func_C895() { ROUTINE_ENTRY(func_C801, 24); }
void func_C897() { ROUTINE_ENTRY(func_C801, 25); }
void func_C8A2() { ROUTINE_ENTRY(func_C801, 26); }
void func_C8A9() { ROUTINE_ENTRY(func_C801, 27); }
void func_C8AB() { ROUTINE_ENTRY(func_C801, 28); }

// ---------------------------------------------------------------------------
// State 2, enter play: player status, position and energy, mirroring by area,
// the start sound; state 8 with SlowTimer 38.
//
//   C8D1  LDA #$08
//   C8D3  STA $1E               GameState = 8
//   C8D5  LDA #$26
//   C8D7  STA $2C               SlowTimer = 38
//   C8D9  JSR $CBFD             SoundRequests $0684 |= $80
//   C8DC  LDA #$14
//   C8DE  STA $0300             player status 20
//   C8E1  LDX #$00
//   C8E3  STX $70               CollisionGate
//   C8E5  DEX
//   C8E6  STX $0728             RespawnTable
//   C8E9  STX $0730
//   C8EC  STX $0732
//   C8EF  STX $0738
//   C8F2  STX $010A             CountdownTimer: none
//   C8F5  STX $010B
//   C8F8  STX $8B
//   C8FA  STX $8E
//   C8FC  LDX #$27
//   C8FE  LDA $74               AreaNumber
//   C900  AND #$0F
//   C902  BEQ $C908
//   C904  LSR $49               ScrollDirection
//   C906  LDX #$2F
//   C908  STX $FA               MirroringShadow
//   C90A  STX $93
//   C90C  STX $94
//   C90E  LDA $95D9
//   C911  STA $030D             player row
//   C914  LDA #$80
//   C916  STA $030E             player column
//   C919  LDA $FF
//   C91B  AND #$01
//   C91D  STA $030C             player name table
//   C920  LDA #$00
//   C922  STA $0106             PlayerEnergy = $0300 (30 in BCD)
//   C925  LDA #$03
//   C927  STA $0107
//   C92A  RTS
void func_C8D1(int entry) {
    switch (entry) {
        case 1: goto L_C8D7;
        case 2: goto L_C8DE;
        case 3: goto L_C8E9;
        case 4: goto L_C8EC;
        case 5: goto L_C8F5;
        case 6: goto L_C8FA;
        case 7: goto L_C900;
        case 8: goto L_C902;
        case 9: goto L_C904;
        case 10: goto L_C906;
        case 11: goto L_C908;
        case 12: goto L_C90A;
        case 13: goto L_C90C;
        case 14: goto L_C90E;
        case 15: goto L_C911;
        case 16: goto L_C914;
        case 17: goto L_C916;
        case 18: goto L_C919;
        case 19: goto L_C91B;
        case 20: goto L_C91D;
        case 21: goto L_C920;
        case 22: goto L_C925;
        case 23: goto L_C92A;
    }
L_C8D1:
    lda_imm(0x08);
    sta_zp(game::GameState);
    lda_imm(0x26);
L_C8D7:
    sta_zp(game::SlowTimer);
    if (jsr(0xC8D9, func_CBFD)) return;
    lda_imm(0x14);
L_C8DE:
    sta_abs(game::PlayerObject);
    ldx_imm(0x00);
    stx_zp(game::CollisionGate);
    dex();
    stx_abs(game::RespawnTable);
L_C8E9:
    stx_abs(game::RespawnTable + 0x08);
L_C8EC:
    stx_abs(game::RespawnTable + 0x0A);
    stx_abs(game::RespawnTable + 0x10);
    stx_abs(game::CountdownTimer);
L_C8F5:
    stx_abs(game::CountdownTimer + 1);
    stx_zp(0x8B);
L_C8FA:
    stx_zp(0x8E);
    ldx_imm(0x27);
    lda_zp(game::AreaNumber);
L_C900:
    and_imm(0x0F);
L_C902:
    if (beq()) goto L_C908;
L_C904:
    lsr_zp(game::ScrollDirection);
L_C906:
    ldx_imm(0x2F);
L_C908:
    stx_zp(game::MirroringShadow);
L_C90A:
    stx_zp(0x93);
L_C90C:
    stx_zp(0x94);
L_C90E:
    lda_abs(0x95D9);
L_C911:
    sta_abs(game::PlayerObject + 0x0D);
L_C914:
    lda_imm(0x80);
L_C916:
    sta_abs(game::PlayerObject + 0x0E);
L_C919:
    lda_zp(game::PpuCtrlShadow);
L_C91B:
    and_imm(0x01);
L_C91D:
    sta_abs(game::PlayerObject + 0x0C);
L_C920:
    lda_imm(0x00);
    sta_abs(game::PlayerEnergy);
L_C925:
    lda_imm(0x03);
    sta_abs(game::PlayerEnergy + 1);
L_C92A:
    return rts();
}

void func_C8D1() { ROUTINE_ENTRY(func_C8D1, 0); }
void func_C8D7() { ROUTINE_ENTRY(func_C8D1, 1); }
void func_C8DE() { ROUTINE_ENTRY(func_C8D1, 2); }
void func_C8E9() { ROUTINE_ENTRY(func_C8D1, 3); }
void func_C8EC() { ROUTINE_ENTRY(func_C8D1, 4); }
void func_C8F5() { ROUTINE_ENTRY(func_C8D1, 5); }
void func_C8FA() { ROUTINE_ENTRY(func_C8D1, 6); }
void func_C900() { ROUTINE_ENTRY(func_C8D1, 7); }
void func_C902() { ROUTINE_ENTRY(func_C8D1, 8); }
void func_C904() { ROUTINE_ENTRY(func_C8D1, 9); }
void func_C906() { ROUTINE_ENTRY(func_C8D1, 10); }
void func_C908() { ROUTINE_ENTRY(func_C8D1, 11); }
void func_C90A() { ROUTINE_ENTRY(func_C8D1, 12); }
void func_C90C() { ROUTINE_ENTRY(func_C8D1, 13); }
void func_C90E() { ROUTINE_ENTRY(func_C8D1, 14); }
void func_C911() { ROUTINE_ENTRY(func_C8D1, 15); }
void func_C914() { ROUTINE_ENTRY(func_C8D1, 16); }
void func_C916() { ROUTINE_ENTRY(func_C8D1, 17); }
void func_C919() { ROUTINE_ENTRY(func_C8D1, 18); }
void func_C91B() { ROUTINE_ENTRY(func_C8D1, 19); }
void func_C91D() { ROUTINE_ENTRY(func_C8D1, 20); }
void func_C920() { ROUTINE_ENTRY(func_C8D1, 21); }
void func_C925() { ROUTINE_ENTRY(func_C8D1, 22); }
void func_C92A() { ROUTINE_ENTRY(func_C8D1, 23); }

// ---------------------------------------------------------------------------
// State 3, play, once per frame: two scroll steps, the play frame, holds after
// item pickups and flagged enemies, and the end of play after the player's
// death.
//
// The end of play stores state 4 itself (LDX #$04 ... STX $1E) rather than
// incrementing GameState: in a frame where a hold request has already moved
// the game to state 9, an increment would give state 10, which has no handler.
// In every other frame the stored 4 is the incremented 3.
//
//   C92B  JSR $E1F1             scroll step
//   C92E  JSR $E1F1             scroll step
//   C931  LDA $69B2             SpecialPasswordFlag
//   C934  BEQ $C945
//   C936  LDA #$03
//   C938  STA $0107
//   C93B  LDA #$FF
//   C93D  STA $6878             ItemBits
//   C940  LDA #$05
//   C942  STA $6879             MissileCount
//   C945  JSR $CB29             the play frame
//   C948  LDA $0108             EnemyHoldRequest
//   C94B  ORA $0109             ItemHoldRequest
//   C94E  BEQ $C95F
//   C950  LDA #$00
//   C952  STA $0108
//   C955  STA $0109
//   C958  LDA #$15
//   C95A  LDX #$03
//   C95C  JSR $C4AA             state 9 for 21 slow ticks, then 3
//   C95F  LDA $0300             player status
//   C962  CMP #$08
//   C964  BNE $C92A             (RTS of state 2)
//   C966  LDA $0304             player frame_delay
//   C969  BNE $C92A             (RTS of state 2)
//   C96B  JSR $CB8E             SoundRequests $0680 |= $01
//   C96E  LDX #$04
//   C970  LDA $98               AreaEventStage
//   C972  CMP #$0A
//   C974  BNE $C979
//   C976  STX $1E               GameState = 4 at once
//   C978  RTS
//   C979  LDA #$04
//   C97B  JMP $C4AA             state 4 after 4 slow ticks
void func_C92B(int entry) {
    switch (entry) {
        case 1: goto L_C92E;
        case 2: goto L_C934;
        case 3: goto L_C936;
        case 4: goto L_C93B;
        case 5: goto L_C942;
        case 6: goto L_C948;
        case 7: goto L_C94B;
        case 8: goto L_C952;
        case 9: goto L_C958;
        case 10: goto L_C95A;
        case 11: goto L_C969;
        case 12: goto L_C96B;
        case 13: goto L_C96E;
        case 14: goto L_C970;
        case 15: goto L_C974;
    }
L_C92B:
    if (jsr(0xC92B, func_E1F1)) return;
L_C92E:
    if (jsr(0xC92E, func_E1F1)) return;
    lda_abs(game::SpecialPasswordFlag);
L_C934:
    if (beq()) goto L_C945;
L_C936:
    lda_imm(0x03);
    sta_abs(game::PlayerEnergy + 1);
L_C93B:
    lda_imm(0xFF);
    sta_abs(game::ItemBits);
    lda_imm(0x05);
L_C942:
    sta_abs(game::MissileCount);
L_C945:
    if (jsr(0xC945, func_CB29)) return;
L_C948:
    lda_abs(game::EnemyHoldRequest);
L_C94B:
    ora_abs(game::ItemHoldRequest);
    if (beq()) goto L_C95F;
    lda_imm(0x00);
L_C952:
    sta_abs(game::EnemyHoldRequest);
    sta_abs(game::ItemHoldRequest);
L_C958:
    lda_imm(0x15);
L_C95A:
    ldx_imm(0x03);
    if (jsr(0xC95C, func_C4AA)) return;
L_C95F:
    lda_abs(game::PlayerObject);
    cmp_imm(0x08);
    if (bne()) return transfer(func_C92A);
    lda_abs(game::PlayerObject + 0x04);
L_C969:
    if (bne()) return transfer(func_C92A);
L_C96B:
    if (jsr(0xC96B, func_CB8E)) return;
L_C96E:
    ldx_imm(0x04);
L_C970:
    lda_zp(game::AreaEventStage);
    cmp_imm(0x0A);
L_C974:
    if (bne()) goto L_C979;
    stx_zp(game::GameState);
    return rts();
L_C979:
    lda_imm(0x04);
    return jmp_to(func_C4AA);
}

void func_C92B() { ROUTINE_ENTRY(func_C92B, 0); }
void func_C92E() { ROUTINE_ENTRY(func_C92B, 1); }
void func_C934() { ROUTINE_ENTRY(func_C92B, 2); }
void func_C936() { ROUTINE_ENTRY(func_C92B, 3); }
void func_C93B() { ROUTINE_ENTRY(func_C92B, 4); }
void func_C942() { ROUTINE_ENTRY(func_C92B, 5); }
void func_C948() { ROUTINE_ENTRY(func_C92B, 6); }
void func_C94B() { ROUTINE_ENTRY(func_C92B, 7); }
void func_C952() { ROUTINE_ENTRY(func_C92B, 8); }
void func_C958() { ROUTINE_ENTRY(func_C92B, 9); }
void func_C95A() { ROUTINE_ENTRY(func_C92B, 10); }
void func_C969() { ROUTINE_ENTRY(func_C92B, 11); }
void func_C96B() { ROUTINE_ENTRY(func_C92B, 12); }
void func_C96E() { ROUTINE_ENTRY(func_C92B, 13); }
void func_C970() { ROUTINE_ENTRY(func_C92B, 14); }
void func_C974() { ROUTINE_ENTRY(func_C92B, 15); }

// ---------------------------------------------------------------------------
// State 4, after the player's death: title state 28, bank 0 requested, screen
// off.
//
//   C9A6  LDA #$1C
//   C9A8  STA $1F               TitleState = 28
//   C9AA  LDA #$01
//   C9AC  STA $24               BankRequest: bank 0
//   C9AE  JMP $C439             screen off, wait for the NMI
void func_C9A6(int entry) {
    switch (entry) {
        case 1: goto L_C9A8;
        case 2: goto L_C9AA;
    }
L_C9A6:
    lda_imm(0x1C);
L_C9A8:
    sta_zp(game::TitleState);
L_C9AA:
    lda_imm(0x01);
    sta_zp(game::BankRequest);
    return jmp_to(func_C439);
}

void func_C9A6() { ROUTINE_ENTRY(func_C9A6, 0); }
void func_C9A8() { ROUTINE_ENTRY(func_C9A6, 1); }
void func_C9AA() { ROUTINE_ENTRY(func_C9A6, 2); }

// ---------------------------------------------------------------------------
// State 5, pause: pad 2 holding A and Up, with no countdown running, leads to
// the password display (state 6).
//
//   C9B1  LDA $15               PadHeld, pad 2
//   C9B3  AND #$88
//   C9B5  CMP #$88              A and Up
//   C9B7  BNE $C9C3
//   C9B9  LDX $010B             CountdownTimer high: $FF = none
//   C9BC  INX
//   C9BD  BNE $C9C3
//   C9BF  STX $31               PauseFlag = 0
//   C9C1  INC $1E               state 5 -> 6
//   C9C3  RTS
void func_C9B1(int entry) {
    switch (entry) {
        case 1: goto L_C9B5;
        case 2: goto L_C9B9;
        case 3: goto L_C9C1;
        case 4: goto L_C9C3;
    }
L_C9B1:
    lda_zp(game::PadHeld + 1);
    and_imm(0x88);
L_C9B5:
    cmp_imm(0x88);
    if (bne()) goto L_C9C3;
L_C9B9:
    ldx_abs(game::CountdownTimer + 1);
    inx();
    if (bne()) goto L_C9C3;
    stx_zp(game::PauseFlag);
L_C9C1:
    inc_zp(game::GameState);
L_C9C3:
    return rts();
}

void func_C9B1() { ROUTINE_ENTRY(func_C9B1, 0); }
void func_C9B5() { ROUTINE_ENTRY(func_C9B1, 1); }
void func_C9B9() { ROUTINE_ENTRY(func_C9B1, 2); }
void func_C9C1() { ROUTINE_ENTRY(func_C9B1, 3); }
void func_C9C3() { ROUTINE_ENTRY(func_C9B1, 4); }

// ---------------------------------------------------------------------------
// State 6, password display from the pause: title state 25, bank 0
// requested, a sound request, screen off.
//
//   C9C4  LDA #$19
//   C9C6  STA $1F               TitleState = 25
//   C9C8  LDA #$01
//   C9CA  STA $24               BankRequest: bank 0
//   C9CC  LDA $0680
//   C9CF  ORA #$01
//   C9D1  STA $0680             SoundRequests $0680 |= $01
//   C9D4  JMP $C439             screen off, wait for the NMI
void func_C9C4(int entry) {
    switch (entry) {
        case 1: goto L_C9D1;
    }
L_C9C4:
    lda_imm(0x19);
    sta_zp(game::TitleState);
    lda_imm(0x01);
    sta_zp(game::BankRequest);
    lda_abs(game::SoundRequests);
    ora_imm(0x01);
L_C9D1:
    sta_abs(game::SoundRequests);
    return jmp_to(func_C439);
}

void func_C9C4() { ROUTINE_ENTRY(func_C9C4, 0); }
void func_C9D1() { ROUTINE_ENTRY(func_C9C4, 1); }

// ---------------------------------------------------------------------------
// State 8, the start sequence: while SlowTimer runs the player blinks in
// (drawn on even frames) and its status steps through the table at $C9FF;
// when SlowTimer is 0 the area's music starts and play begins (state 3).
// The table's base is the operand byte of the STY $1C at $C9FE.
//
//   C9D7  JSR $C1A3             hide all sprites
//   C9DA  LDY $0300             player status
//   C9DD  LDA $2C               SlowTimer
//   C9DF  BNE $C9F2
//   C9E1  STA $79               SpecialRoomState = 0
//   C9E3  LDA #$FF
//   C9E5  STA $0300             player status $FF
//   C9E8  JSR $D92C             the area's music request
//   C9EB  JSR $CB73             the player palette string
//   C9EE  LDA #$03
//   C9F0  STA $1E               GameState = 3
//   C9F2  CPY #$1F
//   C9F4  BCS $C9C3             (RTS of state 5)
//   C9F6  CMP $C9FF,Y           step table
//   C9F9  BNE $CA00
//   C9FB  INC $0300
//   C9FE  STY $1C               PpuStringRequest = the old status
//   CA00  LDA $2D               FrameCounter
//   CA02  LSR A
//   CA03  BCS $C9C3             (RTS of state 5): odd frames draw nothing
//   CA05  LDA #$04
//   CA07  JSR $CF6B             restart the player's animation at 4
//   CA0A  LDA #$00
//   CA0C  STA $5B               OamIndex
//   CA0E  STA $4B               ObjectSlot
//   CA10  JMP $DE47             step and draw the player
void func_C9D7(int entry) {
    switch (entry) {
        case 1: goto L_C9DF;
        case 2: goto L_C9E1;
        case 3: goto L_C9E8;
        case 4: goto L_C9EB;
        case 5: goto L_C9F0;
        case 6: goto L_C9F2;
        case 7: goto L_C9F9;
        case 8: goto L_CA00;
        case 9: goto L_CA02;
        case 10: goto L_CA03;
        case 11: goto L_CA07;
        case 12: goto L_CA0A;
        case 13: goto L_CA0C;
        case 14: goto L_CA10;
    }
L_C9D7:
    if (jsr(0xC9D7, func_C1A3)) return;
    ldy_abs(game::PlayerObject);
    lda_zp(game::SlowTimer);
L_C9DF:
    if (bne()) goto L_C9F2;
L_C9E1:
    sta_zp(game::SpecialRoomState);
    lda_imm(0xFF);
    sta_abs(game::PlayerObject);
L_C9E8:
    if (jsr(0xC9E8, func_D92C)) return;
L_C9EB:
    if (jsr(0xC9EB, func_CB73)) return;
    lda_imm(0x03);
L_C9F0:
    sta_zp(game::GameState);
L_C9F2:
    cpy_imm(0x1F);
    if (bcs()) return transfer(func_C9C3);
    cmp_absy(0xC9FF);
L_C9F9:
    if (bne()) goto L_CA00;
    inc_abs(game::PlayerObject);
    sty_zp(game::PpuStringRequest);
L_CA00:
    lda_zp(game::FrameCounter);
L_CA02:
    lsr_a();
L_CA03:
    if (bcs()) return transfer(func_C9C3);
    lda_imm(0x04);
L_CA07:
    if (jsr(0xCA07, func_CF6B)) return;
L_CA0A:
    lda_imm(0x00);
L_CA0C:
    sta_zp(game::OamIndex);
    sta_zp(game::ObjectSlot);
L_CA10:
    return jmp_to(func_DE47);
}

void func_C9D7() { ROUTINE_ENTRY(func_C9D7, 0); }
void func_C9DF() { ROUTINE_ENTRY(func_C9D7, 1); }
void func_C9E1() { ROUTINE_ENTRY(func_C9D7, 2); }
void func_C9E8() { ROUTINE_ENTRY(func_C9D7, 3); }
void func_C9EB() { ROUTINE_ENTRY(func_C9D7, 4); }
void func_C9F0() { ROUTINE_ENTRY(func_C9D7, 5); }
void func_C9F2() { ROUTINE_ENTRY(func_C9D7, 6); }
void func_C9F9() { ROUTINE_ENTRY(func_C9D7, 7); }
void func_CA00() { ROUTINE_ENTRY(func_C9D7, 8); }
void func_CA02() { ROUTINE_ENTRY(func_C9D7, 9); }
void func_CA03() { ROUTINE_ENTRY(func_C9D7, 10); }
void func_CA07() { ROUTINE_ENTRY(func_C9D7, 11); }
void func_CA0A() { ROUTINE_ENTRY(func_C9D7, 12); }
void func_CA0C() { ROUTINE_ENTRY(func_C9D7, 13); }
void func_CA10() { ROUTINE_ENTRY(func_C9D7, 14); }

// ---------------------------------------------------------------------------
// Every entry point of the handlers.

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(C800),
    DISPATCH_ROW(C801),
    DISPATCH_ROW_AS(8801, 7, func_C801),  // $C801 seen through the window with bank 7 mapped
    DISPATCH_ROW(C803), DISPATCH_ROW(C805), DISPATCH_ROW(C807), DISPATCH_ROW(C809),
    DISPATCH_ROW(C80D), DISPATCH_ROW(C80F), DISPATCH_ROW(C811), DISPATCH_ROW(C81D),
    DISPATCH_ROW(C81F), DISPATCH_ROW(C821), DISPATCH_ROW(C82F), DISPATCH_ROW(C830),
    DISPATCH_ROW(C832), DISPATCH_ROW(C834), DISPATCH_ROW(C836), DISPATCH_ROW(C838),
    DISPATCH_ROW(C84C), DISPATCH_ROW(C85B), DISPATCH_ROW(C869), DISPATCH_ROW(C877),
    DISPATCH_ROW(C885), DISPATCH_ROW(C88D), DISPATCH_ROW(C892), DISPATCH_ROW(C895),
    DISPATCH_ROW(C897), DISPATCH_ROW(C8A2), DISPATCH_ROW(C8A9), DISPATCH_ROW(C8AB),

    DISPATCH_ROW(C8D1),
    DISPATCH_ROW(C8D7), DISPATCH_ROW(C8DE), DISPATCH_ROW(C8E9), DISPATCH_ROW(C8EC),
    DISPATCH_ROW(C8F5), DISPATCH_ROW(C8FA), DISPATCH_ROW(C900), DISPATCH_ROW(C902),
    DISPATCH_ROW(C904), DISPATCH_ROW(C906), DISPATCH_ROW(C908), DISPATCH_ROW(C90A),
    DISPATCH_ROW(C90C), DISPATCH_ROW(C90E), DISPATCH_ROW(C911), DISPATCH_ROW(C914),
    DISPATCH_ROW(C916), DISPATCH_ROW(C919), DISPATCH_ROW(C91B), DISPATCH_ROW(C91D),
    DISPATCH_ROW(C920), DISPATCH_ROW(C925), DISPATCH_ROW(C92A),

    DISPATCH_ROW(C92B),
    DISPATCH_ROW(C92E), DISPATCH_ROW(C934), DISPATCH_ROW(C936), DISPATCH_ROW(C93B),
    DISPATCH_ROW(C942), DISPATCH_ROW(C948), DISPATCH_ROW(C94B), DISPATCH_ROW(C952),
    DISPATCH_ROW(C958), DISPATCH_ROW(C95A), DISPATCH_ROW(C969), DISPATCH_ROW(C96B),
    DISPATCH_ROW(C96E), DISPATCH_ROW(C970), DISPATCH_ROW(C974),

    DISPATCH_ROW(C9A6), DISPATCH_ROW(C9A8), DISPATCH_ROW(C9AA),

    DISPATCH_ROW(C9B1), DISPATCH_ROW(C9B5), DISPATCH_ROW(C9B9), DISPATCH_ROW(C9C1),
    DISPATCH_ROW(C9C3),

    DISPATCH_ROW(C9C4), DISPATCH_ROW(C9D1),

    DISPATCH_ROW(C9D7),
    DISPATCH_ROW(C9DF), DISPATCH_ROW(C9E1), DISPATCH_ROW(C9E8), DISPATCH_ROW(C9EB),
    DISPATCH_ROW(C9F0), DISPATCH_ROW(C9F2), DISPATCH_ROW(C9F9), DISPATCH_ROW(CA00),
    DISPATCH_ROW(CA02), DISPATCH_ROW(CA03), DISPATCH_ROW(CA07), DISPATCH_ROW(CA0A),
    DISPATCH_ROW(CA0C), DISPATCH_ROW(CA10),
};
}  // namespace

extern const DispatchList game_states_handlers_dispatch = {rows, std::size(rows)};
