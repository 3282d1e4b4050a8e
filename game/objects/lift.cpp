// The lift of page-3 slot $20: waits for the player to stand on it and hold
// the ride direction, scrolls the view to the screen start, carries the
// player one screen, switches the area (or ends play for ride code $8F),
// carries it one more screen and releases it with the ride direction
// flipped. Also the music request of the current place.
#include "game/core/routines.h"
#include "game/objects/routines.h"
#include "game/player/actions.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint8_t LiftSlot = 0x20;
constexpr uint16_t LiftStatus = 0x0320;
constexpr uint16_t LiftFrame = 0x0323;
constexpr uint16_t LiftAnimStart = 0x0325;
constexpr uint16_t LiftSpeedRow = 0x0328;
constexpr uint16_t LiftRow = 0x032D;
constexpr uint16_t LiftColumn = 0x032E;
constexpr uint16_t RideCode = 0x032F;
constexpr uint16_t SlotStatus = game::ObjectTable + 0x00;   // ,X
constexpr uint16_t SlotAnimStart = game::ObjectTable + 0x05;
constexpr uint16_t SlotAnimIndex = game::ObjectTable + 0x06;
constexpr uint16_t SlotParam = game::ObjectTable + 0x0F;
constexpr uint16_t PlayerStatus = 0x0300;
constexpr uint16_t PlayerFrameDelay = 0x0304;
constexpr uint16_t PlayerAnimStart = 0x0305;
constexpr uint16_t PlayerAnimIndex = 0x0306;
constexpr uint16_t PlayerOnLift = 0x0307;
constexpr uint16_t PlayerExtra14 = 0x0314;
constexpr uint16_t PlayerRow = 0x030D;
constexpr uint16_t PlayerColumn = 0x030E;
constexpr uint16_t FrameTimerA = 0x002A;
constexpr uint16_t MirroringShadow = 0x00FA;
constexpr uint16_t RoomDataPointerLow = 0x0033;
constexpr uint16_t EndRideCount = 0x6883;
constexpr uint16_t AreaStringNumber = 0x0076;
constexpr uint16_t AreaMusicBits = 0x95CD;
constexpr uint16_t MusicRequest = 0x0685;
constexpr uint8_t EndOfPlayCode = 0x8F;
constexpr uint8_t RestRow = 0x83;
}  // namespace

// The per-frame handler: the status selects the step (status 0: the lone
// RTS of $C45C; 10 and up: an inline miss).
//
//   D7B3  LDX #$20
//   D7B5  STX $4B          ObjectSlot
//   D7B7  LDA $0320        status
//   D7BA  JSR $C27C        jump table: C45C D7D1 D80E D83D D870 D8A3 D8BF D8A3 D83D D94E
void func_D7B3() {
    ROUTINE();
    ldx_imm(LiftSlot);
    stx_zp(game::ObjectSlot);
    lda_abs(LiftStatus);
    switch (jump_table(0xD7BA)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_D7D1);
        case 2: return transfer(func_D80E);
        case 3: return transfer(func_D83D);
        case 4: return transfer(func_D870);
        case 5: return transfer(func_D8A3);
        case 6: return transfer(func_D8BF);
        case 7: return transfer(func_D8A3);
        case 8: return transfer(func_D83D);
        case 9: return transfer(func_D94E);
        default: return jump_table_miss(0xD7BA);
    }
}

// Status 1: with the player on the lift and holding Down (Up when the ride
// code has bit 7), the ride starts; the lift is drawn either way.
//
//   D7D1  LDA $0307        the player on the lift
//   D7D4  BEQ $D806
//   D7D6  LDA #$04         Down
//   D7D8  BIT $032F        ride code
//   D7DB  BPL $D7DF
//   D7DD  LDA #$08         Up
//   D7DF  AND $14          PadHeld
//   D7E1  BEQ $D806
//   D7E3  JSR $D147        the player's vertical motion stops, Y = 0
//   D7E6  STY $0304
//   D7E9  STY $0314
//   D7EC  STY $0328        the lift's row speed
//   D7EF  INC $0320        status 2
//   D7F2  LDA #$09
//   D7F4  STA $0300        the player rides
//   D7F7  LDA #$04
//   D7F9  JSR $CF6B        player animation 4
//   D7FC  LDA #$80
//   D7FE  STA $030E
//   D801  LDA #$70
//   D803  STA $030D
void func_D7D1() {
    ROUTINE();
    lda_abs(PlayerOnLift);
    if (beq()) return transfer(func_D806);
    lda_imm(0x04);
    bit_abs(RideCode);
    if (bpl()) goto L_D7DF;
    lda_imm(0x08);
L_D7DF:
    and_zp(game::PadHeld);
    if (beq()) return transfer(func_D806);
    if (jsr(0xD7E3, func_D147)) return;
    sty_abs(PlayerFrameDelay);
    sty_abs(PlayerExtra14);
    sty_abs(LiftSpeedRow);
    inc_abs(LiftStatus);
    lda_imm(0x09);
    sta_abs(PlayerStatus);
    lda_imm(0x04);
    if (jsr(0xD7F9, func_CF6B)) return;
    lda_imm(0x80);
    sta_abs(PlayerColumn);
    lda_imm(0x70);
    sta_abs(PlayerRow);
    return transfer(func_D806);
}

// The lift is drawn on frames with FrameCounter bit 0 set.
//
//   D806  LDA $2D          FrameCounter
//   D808  LSR A
//   D809  BCC $D79E        even frame: the RTS of $D79E
//   D80B  JMP $DE4A
void func_D806() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) return transfer_dispatch(0xD79E);
    return jmp_to(func_DE4A);
}

// Status 2: the view scrolls toward ScrollX = 0 with the player kept at
// column $80; at 0 rows cross screens from now on.
//
//   D80E  LDA $FD          ScrollX
//   D810  BNE $D824
//   D812  LDA $FA          MirroringShadow
//   D814  ORA #$08
//   D816  STA $FA
//   D818  LDA $49          ScrollDirection
//   D81A  AND #$01
//   D81C  STA $49
//   D81E  INC $0320        status 3
//   D821  JMP $D806
//   D824  LDA #$80
//   D826  STA $030E        the player's column
//   D829  LDA $032E
//   D82C  SEC
//   D82D  SBC $FD
//   D82F  BMI $D837
//   D831  JSR $E6A7        one column left
//   D834  JMP $D806
//   D837  JSR $E6D2        one column right
//   D83A  JMP $D806
void func_D80E() {
    ROUTINE();
    lda_zp(game::ScrollX);
    if (bne()) goto L_D824;
    lda_zp(MirroringShadow);
    ora_imm(0x08);
    sta_zp(MirroringShadow);
    lda_zp(game::ScrollDirection);
    and_imm(0x01);
    sta_zp(game::ScrollDirection);
    inc_abs(LiftStatus);
    return jmp_to(func_D806);
L_D824:
    lda_imm(0x80);
    sta_abs(PlayerColumn);
    lda_abs(LiftColumn);
    sec();
    sbc_zp(game::ScrollX);
    if (bmi()) goto L_D837;
    if (jsr(0xD831, func_E6A7)) return;
    return jmp_to(func_D806);
L_D837:
    if (jsr(0xD837, func_E6D2)) return;
    return jmp_to(func_D806);
}

//   D821  JMP $D806
void func_D821() {
    ROUTINE();
    return jmp_to(func_D806);
}

// Statuses 3 and 8: the row moves one step in the ride direction, the name
// table toggling where it crosses the screen edge. Entries: 0 $D83D, 1 $D84C
// (Y = the row to decrement).
//
//   D83D  BIT $032F        ride code
//   D840  BPL $D854        downward
//   D842  LDY $032D        row
//   D845  BNE $D84C
//   D847  JSR $D648        name table toggled
//   D84A  LDY #$F0
//   D84C  DEY
//   D84D  STY $032D
//   D850  TYA
//   D851  JMP $D866
//   D854  INC $032D
//   D857  LDA $032D
//   D85A  CMP #$F0
//   D85C  BNE $D866
//   D85E  JSR $D648        name table toggled
//   D861  LDA #$00
//   D863  STA $032D
void func_D83D(int entry) {
    switch (entry) {
        case 1: goto L_D84C;
    }
L_D83D:
    bit_abs(RideCode);
    if (bpl()) goto L_D854;
    ldy_abs(LiftRow);
    if (bne()) goto L_D84C;
    if (jsr(0xD847, func_D648)) return;
    ldy_imm(0xF0);
L_D84C:
    dey();
    sty_abs(LiftRow);
    tya();
    return jmp_to(func_D866);
L_D854:
    inc_abs(LiftRow);
    lda_abs(LiftRow);
    cmp_imm(0xF0);
    if (bne()) return transfer(func_D866);
    if (jsr(0xD85E, func_D648)) return;
    lda_imm(0x00);
    sta_abs(LiftRow);
    return transfer(func_D866);
}

void func_D83D() { ROUTINE_ENTRY(func_D83D, 0); }
void func_D84C() { ROUTINE_ENTRY(func_D83D, 1); }

// A = the row: back at $83 the status moves on.
//
//   D866  CMP #$83
//   D868  BNE $D86D
//   D86A  INC $0320
//   D86D  JMP $D806
void func_D866() {
    ROUTINE();
    cmp_imm(RestRow);
    if (bne()) goto L_D86D;
    inc_abs(LiftStatus);
L_D86D:
    return jmp_to(func_D806);
}

// Status 4: the view scrolls toward ScrollY = 0; at 0 the first screen ends.
// Entries: 0 $D870, 1 $D879, 2 $D885 (A = the value for +6 of slot X).
//
//   D870  LDA $FC          ScrollY
//   D872  BNE $D892
//   D874  LDA #$4E
//   D876  STA $0305        the player's animation
//   D879  LDA #$41
//   D87B  STA $0306
//   D87E  LDA #$5D
//   D880  STA $0325        the lift's animation
//   D883  LDA #$50
//   D885  STA $0306,X
//   D888  INC $0320        status 5
//   D88B  LDA #$40
//   D88D  STA $2A          FrameTimerA
//   D88F  JMP $D806
void func_D870(int entry) {
    switch (entry) {
        case 1: goto L_D879;
        case 2: goto L_D885;
    }
L_D870:
    lda_zp(game::ScrollY);
    if (bne()) return transfer_dispatch(0xD892);
    lda_imm(0x4E);
    sta_abs(PlayerAnimStart);
L_D879:
    lda_imm(0x41);
    sta_abs(PlayerAnimIndex);
    lda_imm(0x5D);
    sta_abs(LiftAnimStart);
    lda_imm(0x50);
L_D885:
    sta_absx(SlotAnimIndex);
    inc_abs(LiftStatus);
    lda_imm(0x40);
    sta_zp(FrameTimerA);
    return jmp_to(func_D806);
}

void func_D870() { ROUTINE_ENTRY(func_D870, 0); }
void func_D879() { ROUTINE_ENTRY(func_D870, 1); }
void func_D885() { ROUTINE_ENTRY(func_D870, 2); }

// One vertical scroll step in the ride direction.
//
//   D892  BIT $032F        ride code
//   D895  BPL $D89D
//   D897  JSR $E4F1        one line up
//   D89A  JMP $D806
//   D89D  JSR $E519        one line down
//   D8A0  JMP $D806
void func_D892() {
    ROUTINE();
    bit_abs(RideCode);
    if (bpl()) goto L_D89D;
    if (jsr(0xD897, func_E4F1)) return;
    return jmp_to(func_D806);
L_D89D:
    if (jsr(0xD89D, func_E519)) return;
    return jmp_to(func_D806);
}

// Statuses 5 and 7, one frame each: 5 steps the lift's animation and draws
// it; 7 sets frame $23 and the player's animation 4. Entries: 0 $D8A3,
// 1 $D8AD, 2 $D8A9 (A = the new status).
//
//   D8A3  INC $0320
//   D8A6  LDA $0320
//   D8A9  CMP #$08
//   D8AB  BEQ $D8B2
//   D8AD  LDA #$01         delay 1
//   D8AF  JMP $DE47
//   D8B2  LDA #$23
//   D8B4  STA $0323
//   D8B7  LDA #$04
//   D8B9  JSR $CF6B        player animation 4
//   D8BC  JMP $D806
void func_D8A3(int entry) {
    switch (entry) {
        case 1: goto L_D8AD;
        case 2: goto L_D8A9;
    }
L_D8A3:
    inc_abs(LiftStatus);
    lda_abs(LiftStatus);
L_D8A9:
    cmp_imm(0x08);
    if (beq()) goto L_D8B2;
L_D8AD:
    lda_imm(0x01);
    return jmp_to(func_DE47);
L_D8B2:
    lda_imm(0x23);
    sta_abs(LiftFrame);
    lda_imm(0x04);
    if (jsr(0xD8B9, func_CF6B)) return;
    return jmp_to(func_D806);
}

void func_D8A3() { ROUTINE_ENTRY(func_D8A3, 0); }
void func_D8AD() { ROUTINE_ENTRY(func_D8A3, 1); }
void func_D8A9() { ROUTINE_ENTRY(func_D8A3, 2); }

// Status 6: the area switch to the ride code's area (code $8F ends play for
// the bank-0 program instead), the area's string, palette and music, the
// screen, the area header and object state, then the second screen's set-up.
// Entries: 0 $D8BF, 1 $D921 (A = the value for +6 of slot X), 2 $D903,
// 3 $D906.
//
//   D8BF  LDA $032F        ride code
//   D8C2  TAY
//   D8C3  CMP #$8F
//   D8C5  BNE $D8DA
//   D8C7  LDA #$07
//   D8C9  STA $1E          GameState
//   D8CB  INC $6883        EndRideCount
//   D8CE  LDY #$00
//   D8D0  STY $33
//   D8D2  INY
//   D8D3  STY $24          BankRequest: bank 0
//   D8D5  LDA #$1D
//   D8D7  STA $1F          TitleState
//   D8D9  RTS
//   D8DA  TYA
//   D8DB  BPL $D8E5        downward: code OR $10
//   D8DD  LDA #$00
//   D8DF  CPY #$84
//   D8E1  BNE $D8E5
//   D8E3  LDA #$01
//   D8E5  ORA #$10
//   D8E7  JSR $CA18        select the area
//   D8EA  LDA $76          AreaStringNumber
//   D8EC  EOR #$07
//   D8EE  STA $76
//   D8F0  LDY $74          AreaNumber
//   D8F2  CPY #$12
//   D8F4  BCC $D8F8
//   D8F6  LDA #$01
//   D8F8  STA $1C          PpuStringRequest
//   D8FA  JSR $C43F        the string is written
//   D8FD  JSR $CB73        the player's palette
//   D900  JSR $D92C        music
//   D903  JSR $C447        screen on
//   D906  JSR $C8B0        area header
//   D909  JSR $C8BB        enemy and object state
//   D90C  LDX #$20
//   D90E  STX $4B          ObjectSlot
//   D910  LDA #$6B
//   D912  STA $0305        the player's animation
//   D915  LDA #$5F
//   D917  STA $0306
//   D91A  LDA #$7A
//   D91C  STA $0305,X      the lift's animation
//   D91F  LDA #$6E
//   D921  STA $0306,X
//   D924  INC $0300,X      status 7
//   D927  LDA #$40
//   D929  STA $2A          FrameTimerA
//   D92B  RTS
void func_D8BF(int entry) {
    switch (entry) {
        case 1: goto L_D921;
        case 2: goto L_D903;
        case 3: goto L_D906;
    }
L_D8BF:
    lda_abs(RideCode);
    tay();
    cmp_imm(EndOfPlayCode);
    if (bne()) goto L_D8DA;
    lda_imm(0x07);
    sta_zp(game::GameState);
    inc_abs(EndRideCount);
    ldy_imm(0x00);
    sty_zp(RoomDataPointerLow);
    iny();
    sty_zp(game::BankRequest);
    lda_imm(0x1D);
    sta_zp(game::TitleState);
    return rts();
L_D8DA:
    tya();
    if (bpl()) goto L_D8E5;
    lda_imm(0x00);
    cpy_imm(0x84);
    if (bne()) goto L_D8E5;
    lda_imm(0x01);
L_D8E5:
    ora_imm(0x10);
    if (jsr(0xD8E7, func_CA18)) return;
    lda_zp(AreaStringNumber);
    eor_imm(0x07);
    sta_zp(AreaStringNumber);
    ldy_zp(game::AreaNumber);
    cpy_imm(0x12);
    if (bcc()) goto L_D8F8;
    lda_imm(0x01);
L_D8F8:
    sta_zp(game::PpuStringRequest);
    if (jsr(0xD8FA, func_C43F)) return;
    if (jsr(0xD8FD, func_CB73)) return;
    if (jsr(0xD900, func_D92C)) return;
L_D903:
    if (jsr(0xD903, func_C447)) return;
L_D906:
    if (jsr(0xD906, func_C8B0)) return;
    if (jsr(0xD909, func_C8BB)) return;
    ldx_imm(LiftSlot);
    stx_zp(game::ObjectSlot);
    lda_imm(0x6B);
    sta_abs(PlayerAnimStart);
    lda_imm(0x5F);
    sta_abs(PlayerAnimIndex);
    lda_imm(0x7A);
    sta_absx(SlotAnimStart);
    lda_imm(0x6E);
L_D921:
    sta_absx(SlotAnimIndex);
    inc_absx(SlotStatus);
    lda_imm(0x40);
    sta_zp(FrameTimerA);
    return rts();
}

void func_D8BF() {
    ROUTINE_ENTRY(func_D8BF, 0);
}
void func_D921() { ROUTINE_ENTRY(func_D8BF, 1); }
void func_D903() { ROUTINE_ENTRY(func_D8BF, 2); }
void func_D906() { ROUTINE_ENTRY(func_D8BF, 3); }

// The fixed-bank code from $D900 seen at $9900 with bank 7 mapped there:
// the same steps, its JSRs at their own addresses.
//
//   9900  JSR $D92C        music
//   9903  JSR $C447        screen on
//   9906  JSR $C8B0        area header
//   9909  JSR $C8BB        enemy and object state
//   990C  LDX #$20
//   990E  STX $4B
//   9910  LDA #$6B
//   9912  STA $0305
//   9915  LDA #$5F
//   9917  STA $0306
//   991A  LDA #$7A
//   991C  STA $0305,X
//   991F  LDA #$6E
//   9921  STA $0306,X
//   9924  INC $0300,X
//   9927  LDA #$40
//   9929  STA $2A
//   992B  RTS
void func_9900_b7() {
    ROUTINE();
    if (jsr(0x9900, func_D92C)) return;
    if (jsr(0x9903, func_C447)) return;
    if (jsr(0x9906, func_C8B0)) return;
    if (jsr(0x9909, func_C8BB)) return;
    ldx_imm(LiftSlot);
    stx_zp(game::ObjectSlot);
    lda_imm(0x6B);
    sta_abs(PlayerAnimStart);
    lda_imm(0x5F);
    sta_abs(PlayerAnimIndex);
    lda_imm(0x7A);
    sta_absx(SlotAnimStart);
    lda_imm(0x6E);
    sta_absx(SlotAnimIndex);
    inc_absx(SlotStatus);
    lda_imm(0x40);
    sta_zp(FrameTimerA);
    return rts();
}

// The music request of the current place: the special music ($20, with
// SpecialRoomState $81) for a special room not yet announced or during an
// upward lift's area switch, else the area's music bits.
//
//   D92C  LDA $0320        the lift's status
//   D92F  CMP #$06
//   D931  BNE $D938
//   D933  BIT $032F        ride code
//   D936  BMI $D941
//   D938  LDA $95CD        AreaMusicBits
//   D93B  LDY $79          SpecialRoomState
//   D93D  BMI $D947
//   D93F  BEQ $D947
//   D941  LDY #$81
//   D943  STY $79
//   D945  LDA #$20
//   D947  ORA $0685
//   D94A  STA $0685
//   D94D  RTS
void func_D92C() {
    ROUTINE();
    lda_abs(LiftStatus);
    cmp_imm(0x06);
    if (bne()) goto L_D938;
    bit_abs(RideCode);
    if (bmi()) goto L_D941;
L_D938:
    lda_abs(AreaMusicBits);
    ldy_zp(game::SpecialRoomState);
    if (bmi()) goto L_D947;
    if (beq()) goto L_D947;
L_D941:
    ldy_imm(0x81);
    sty_zp(game::SpecialRoomState);
    lda_imm(0x20);
L_D947:
    ora_abs(MusicRequest);
    sta_abs(MusicRequest);
    return rts();
}

//   D94D  RTS
void func_D94D() {
    ROUTINE();
    return rts();
}

// Status 9: the view scrolls toward ScrollY = 0; at 0 the player is released,
// the lift waits again with the ride direction flipped, and after an upward
// ride the scroll axis turns back. Entries: 0 $D94E, 1 $D969 (N = bit 7 of
// the flipped code), 2 $D95A.
//
//   D94E  LDA $FC          ScrollY
//   D950  BNE $D973
//   D952  LDA #$00
//   D954  STA $0300        the player's status
//   D957  JSR $CF55        the player lands
//   D95A  LDX $4B          ObjectSlot
//   D95C  LDA #$01
//   D95E  STA $0300,X      status 1
//   D961  LDA $030F,X      ride code
//   D964  EOR #$80
//   D966  STA $030F,X
//   D969  BMI $D970
//   D96B  JSR $E252        the scroll axis back
//   D96E  STA $FA          MirroringShadow
//   D970  JMP $D806
//   D973  JMP $D892
void func_D94E(int entry) {
    switch (entry) {
        case 1: goto L_D969;
        case 2: goto L_D95A;
    }
L_D94E:
    lda_zp(game::ScrollY);
    if (bne()) goto L_D973;
    lda_imm(0x00);
    sta_abs(PlayerStatus);
    if (jsr(0xD957, func_CF55)) return;
L_D95A:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x01);
    sta_absx(SlotStatus);
    lda_absx(SlotParam);
    eor_imm(0x80);
    sta_absx(SlotParam);
L_D969:
    if (bmi()) goto L_D970;
    if (jsr(0xD96B, func_E252)) return;
    sta_zp(MirroringShadow);
L_D970:
    return jmp_to(func_D806);
L_D973:
    return jmp_to(func_D892);
}

void func_D94E() { ROUTINE_ENTRY(func_D94E, 0); }
void func_D969() { ROUTINE_ENTRY(func_D94E, 1); }
void func_D95A() { ROUTINE_ENTRY(func_D94E, 2); }
