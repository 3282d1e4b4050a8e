// Firing: the fire entry, the free-slot search, the forward and upward
// shots with their slot set-up and start point, the shot kinds and the
// missile set-up, and the missile-mode toggle.
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/player/actions.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

namespace {
// ROM tables.
constexpr uint16_t ForwardStartColumn = 0xD26F;   // 4 bytes by (status << 1 | facing) AND 3
constexpr uint16_t ForwardSpeed = 0xD273;         // 2 bytes by facing
constexpr uint16_t UpPoseGround = 0xD2E3;         // 2 bytes by facing
constexpr uint16_t UpPoseAir = 0xD2E5;            // 2 bytes by facing
constexpr uint16_t UpStartColumn = 0xD2E7;        // 2 bytes by facing
constexpr uint16_t UpStartRow = 0xD2E9;           // 2 bytes by status AND 1
constexpr uint16_t MissileAnimation = 0xD33E;     // 2 bytes by facing
}  // namespace

// Fire: upward while Up is held, else forward.
// Entries: 0 $D1EE, 1 $D1F0.
//
//   D1EE  LDA $14          PadHeld
//   D1F0  AND #$08         Up
//   D1F2  BEQ $D210
//   D1F4  JMP $D275
void func_D1EE(int entry) {
    switch (entry) {
        case 1: goto L_D1F0;
    }
    lda_zp(game::PadHeld);
L_D1F0:
    and_imm(0x08);
    if (beq()) return transfer(func_D210);
    return jmp_to(func_D275);
}

void func_D1EE() { ROUTINE_ENTRY(func_D1EE, 0); }
void func_D1F0() { ROUTINE_ENTRY(func_D1EE, 1); }

// Free shot slot: Z set with Y = the slot ($D0, $E0, $F0) when one is free;
// in missile mode only slot $D0 counts. The free slot's contact_bits are
// cleared.
//
//   D1F7  LDY #$D0
//   D1F9  LDA $0300,Y      status
//   D1FC  BEQ $D205
//   D1FE  JSR $F1EE        next slot
//   D201  BNE $D1F9
//   D203  INY              none: Z clear
//   D204  RTS
//   D205  STA $030A,Y      contact_bits
//   D208  LDA $010E        MissileMode
//   D20B  BEQ $D20F
//   D20D  CPY #$D0
//   D20F  RTS
void func_D1F7() {
    ROUTINE();
    ldy_imm(0xD0);
L_D1F9:
    lda_absy(0x0300);
    if (beq()) goto L_D205;
    if (jsr(0xD1FE, func_F1EE)) return;
    if (bne_back()) goto L_D1F9;
    iny();
    return rts();
L_D205:
    sta_absy(0x030A);
    lda_abs(game::MissileMode);
    if (beq()) goto L_D20F;
    cpy_imm(0xD0);
L_D20F:
    return rts();
}

// Forward shot: a free slot becomes a shot flying along the facing, its
// kind set by the collected items and the missile mode; the player takes
// the firing pose in any case.
// Entries: 0 $D210, 1 $D24C, 2 $D26B, 3 $D26C.
//
//   D210  LDA $92          SpecialHitFlag
//   D212  BNE $D269
//   D214  JSR $D1F7        free slot
//   D217  BNE $D269
//   D219  JSR $D2EB        slot set-up
//   D21C  JSR $D359        shot kind
//   D21F  JSR $D38E
//   D222  LDA #$0C
//   D224  STA $030F,Y      range
//   D227  LDX $4D          PlayerFacing
//   D229  LDA $D273,X
//   D22C  STA $0309,Y      speed_column
//   D22F  LDA #$00
//   D231  STA $0308,Y      speed_row
//   D234  LDA #$01
//   D236  STA $030B,Y      extra: on screen
//   D239  JSR $D315        missile
//   D23C  LDA $0300,Y
//   D23F  ASL A
//   D240  ORA $4D
//   D242  AND #$03
//   D244  TAX
//   D245  LDA $D26F,X
//   D248  STA $05          DeltaColumn
//   D24A  LDA #$FA
//   D24C  STA $04          DeltaRow
//   D24E  JSR $D306        start point
//   D251  LDA $6878        ItemBits
//   D254  AND #$04
//   D256  LSR A
//   D257  LSR A
//   D258  LSR A
//   D259  ROR A            bit 2 into bit 7
//   D25A  ORA $061F
//   D25D  STA $061F
//   D260  LDX $0300,Y
//   D263  DEX
//   D264  BNE $D269
//   D266  JSR $CBB4        plain shot: sound request
//   D269  LDY #$09
//   D26B  TYA
//   D26C  JMP $CF6E        the player's pose
void func_D210(int entry) {
    switch (entry) {
        case 1: goto L_D24C;
        case 2: goto L_D26B;
        case 3: goto L_D26C;
    }
    lda_zp(game::SpecialHitFlag);
    if (bne()) goto L_D269;
    if (jsr(0xD214, func_D1F7)) return;
    if (bne()) goto L_D269;
    if (jsr(0xD219, func_D2EB)) return;
    if (jsr(0xD21C, func_D359)) return;
    if (jsr(0xD21F, func_D38E)) return;
    lda_imm(0x0C);
    sta_absy(0x030F);
    ldx_zp(game::PlayerFacing);
    lda_absx(ForwardSpeed);
    sta_absy(0x0309);
    lda_imm(0x00);
    sta_absy(0x0308);
    lda_imm(0x01);
    sta_absy(0x030B);
    if (jsr(0xD239, func_D315)) return;
    lda_absy(0x0300);
    asl_a();
    ora_zp(game::PlayerFacing);
    and_imm(0x03);
    tax();
    lda_absx(ForwardStartColumn);
    sta_zp(game::DeltaColumn);
    lda_imm(0xFA);
L_D24C:
    sta_zp(game::DeltaRow);
    if (jsr(0xD24E, func_D306)) return;
    lda_abs(game::ItemBits);
    and_imm(0x04);
    lsr_a();
    lsr_a();
    lsr_a();
    ror_a();
    ora_abs(game::ShotSoundFlags);
    sta_abs(game::ShotSoundFlags);
    ldx_absy(0x0300);
    dex();
    if (bne()) goto L_D269;
    if (jsr(0xD266, func_CBB4)) return;
L_D269:
    ldy_imm(0x09);
L_D26B:
    tya();
L_D26C:
    return jmp_to(func_CF6E);
}

void func_D210() { ROUTINE_ENTRY(func_D210, 0); }
void func_D24C() { ROUTINE_ENTRY(func_D210, 1); }
void func_D26B() { ROUTINE_ENTRY(func_D210, 2); }
void func_D26C() { ROUTINE_ENTRY(func_D210, 3); }

// Upward shot: as the forward shot, flying up; the player's pose comes from
// the facing tables unless the player is running.
// Entries: 0 $D275, 1 $D2D1, 3 $D2B9, 4 $D2BA. The return and the JMP to
// $D26B after the status test have nominal addresses.
//
//   D275  LDA $92          SpecialHitFlag
//   D277  BNE $D2CC
//   D279  JSR $D1F7
//   D27C  BNE $D2CC
//   D27E  JSR $D2EB
//   D281  JSR $D38A        shot kind, direction 2
//   D284  JSR $D38E
//   D287  LDA #$0C
//   D289  STA $030F,Y      range
//   D28C  LDA #$FC
//   D28E  STA $0308,Y      speed_row -4
//   D291  LDA #$00
//   D293  STA $0309,Y
//   D296  LDA #$01
//   D298  STA $030B,Y
//   D29B  JSR $D340        missile
//   D29E  LDX $4D
//   D2A0  LDA $D2E7,X
//   D2A3  STA $05          DeltaColumn
//   D2A5  LDA $0300,Y
//   D2A8  AND #$01
//   D2AA  TAX
//   D2AB  LDA $D2E9,X
//   D2AE  STA $04          DeltaRow
//   D2B0  JSR $D306
//   D2B3  LDA $6878
//   D2B6  AND #$04
//   D2B8  LSR A
//   D2B9  LSR A
//   D2BA  LSR A
//   D2BB  ROR A
//   D2BC  ORA $061F
//   D2BF  STA $061F
//   D2C2  LDA $0300,Y
//   D2C5  CMP #$01
//   D2C7  BNE $D2CC
//   D2C9  JSR $CBB4
//   D2CC  LDX $4D
//   D2CE  LDY $D2E3,X      pose on the ground
//   D2D1  LDA $0314
//   D2D4  BEQ $D2D9
//   D2D6  LDY $D2E5,X      pose in the air
//   D2D9  LDX $0300        the player's status
//   D2DC  DEX
//   D2DD  BNE $D2E0
//   D2DF  RTS              running: no pose
//   D2E0  JMP $D26B
void func_D275(int entry) {
    switch (entry) {
        case 1: goto L_D2D1;
        case 3: goto L_D2B9;
        case 4: goto L_D2BA;
    }
    lda_zp(game::SpecialHitFlag);
    if (bne()) goto L_D2CC;
    if (jsr(0xD279, func_D1F7)) return;
    if (bne()) goto L_D2CC;
    if (jsr(0xD27E, func_D2EB)) return;
    if (jsr(0xD281, func_D38A)) return;
    if (jsr(0xD284, func_D38E)) return;
    lda_imm(0x0C);
    sta_absy(0x030F);
    lda_imm(0xFC);
    sta_absy(0x0308);
    lda_imm(0x00);
    sta_absy(0x0309);
    lda_imm(0x01);
    sta_absy(0x030B);
    if (jsr(0xD29B, func_D340)) return;
    ldx_zp(game::PlayerFacing);
    lda_absx(UpStartColumn);
    sta_zp(game::DeltaColumn);
    lda_absy(0x0300);
    and_imm(0x01);
    tax();
    lda_absx(UpStartRow);
    sta_zp(game::DeltaRow);
    if (jsr(0xD2B0, func_D306)) return;
    lda_abs(game::ItemBits);
    and_imm(0x04);
    lsr_a();
L_D2B9:
    lsr_a();
L_D2BA:
    lsr_a();
    ror_a();
    ora_abs(game::ShotSoundFlags);
    sta_abs(game::ShotSoundFlags);
    lda_absy(0x0300);
    cmp_imm(0x01);
    if (bne()) goto L_D2CC;
    if (jsr(0xD2C9, func_CBB4)) return;
L_D2CC:
    ldx_zp(game::PlayerFacing);
    ldy_absx(UpPoseGround);
L_D2D1:
    lda_abs(Acceleration);
    if (beq()) goto L_D2D9;
    ldy_absx(UpPoseAir);
L_D2D9:
    ldx_abs(Status);
    dex();
    if (bne()) goto L_D2E0;
    return rts();
L_D2E0:
    return jmp_to(func_D26B);
}

void func_D275() { ROUTINE_ENTRY(func_D275, 0); }
void func_D2D1() { ROUTINE_ENTRY(func_D275, 1); }
void func_D2B9() { ROUTINE_ENTRY(func_D275, 3); }
void func_D2BA() { ROUTINE_ENTRY(func_D275, 4); }

// Slot set-up of a new shot in slot Y (status 0 to 1, box 2 x 2, animation
// $1B), running into the animation start of slot X: anim_start = anim_index
// = A, frame_delay = 0, A = 0.
// Entries: 0 $D2EB, 1 $D2EC, 2 $D2FA, 3 $D2FD (also the per-bank copies).
//
//   D2EB  TYA
//   D2EC  TAX
//   D2ED  INC $0300,X      status 1
//   D2F0  LDA #$02
//   D2F2  STA $0301,Y      half_height
//   D2F5  STA $0302,Y      half_width
//   D2F8  LDA #$1B
//   D2FA  STA $0305,X      anim_start
//   D2FD  STA $0306,X      anim_index
//   D300  LDA #$00
//   D302  STA $0304,X      frame_delay
//   D305  RTS
void func_D2EB(int entry) {
    switch (entry) {
        case 1: goto L_D2EC;
        case 2: goto L_D2FA;
        case 3: goto L_D2FD;
    }
    tya();
L_D2EC:
    tax();
    inc_absx(0x0300);
    lda_imm(0x02);
    sta_absy(0x0301);
    sta_absy(0x0302);
    lda_imm(0x1B);
L_D2FA:
    sta_absx(0x0305);
L_D2FD:
    sta_absx(0x0306);
    lda_imm(0x00);
    sta_absx(0x0304);
    return rts();
}

void func_D2EB() { ROUTINE_ENTRY(func_D2EB, 0); }
void func_D2EC() { ROUTINE_ENTRY(func_D2EB, 1); }
void func_D2FA() { ROUTINE_ENTRY(func_D2EB, 2); }
void func_D2FD() { ROUTINE_ENTRY(func_D2EB, 3); }
void func_D2FD_b1() { ROUTINE_ENTRY(func_D2EB, 3); }
void func_D2FD_b2() { ROUTINE_ENTRY(func_D2EB, 3); }
void func_D2FD_b3() { ROUTINE_ENTRY(func_D2EB, 3); }
void func_D2FD_b4() { ROUTINE_ENTRY(func_D2EB, 3); }
void func_D2FD_b5() { ROUTINE_ENTRY(func_D2EB, 3); }

// Start point: the player's point moved by DeltaRow and DeltaColumn, stored
// into slot Y. Returns X = Y = the slot.
//
//   D306  LDX #$00
//   D308  JSR $E8BE        the player's point
//   D30B  TYA
//   D30C  TAX
//   D30D  JSR $FD8F        moved with the screen wrap
//   D310  TXA
//   D311  TAY
//   D312  JMP $D638        into slot X
void func_D306() {
    ROUTINE();
    ldx_imm(0x00);
    if (jsr(0xD308, func_E8BE)) return;
    tya();
    tax();
    if (jsr(0xD30D, func_FD8F)) return;
    txa();
    tay();
    return jmp_to(func_D638);
}

// Missile set-up of a forward shot in slot Y: in missile mode (slot $D0
// only) the shot becomes a missile (status $0B, range $FF) with the
// animation of its facing; the last missile leaves missile mode.
// Entries: 0 $D315, 1 $D318, 2 $D323. The early returns branch to the RTS
// at $D358.
//
//   D315  LDA $010E        MissileMode
//   D318  BEQ $D358
//   D31A  CPY #$D0
//   D31C  BNE $D358
//   D31E  LDX $4D
//   D320  LDA $D33E,X      animation by facing
//   D323  JSR $D34D
//   D326  JSR $CB9E        sound request
//   D329  LDA #$0B
//   D32B  STA $0300,Y      missile
//   D32E  LDA #$FF
//   D330  STA $030F,Y      range
//   D333  DEC $6879        MissileCount
//   D336  BNE $D358
//   D338  DEC $010E        the last one: missile mode off
//   D33B  JMP $CB73        player palette
void func_D315(int entry) {
    switch (entry) {
        case 1: goto L_D318;
        case 2: goto L_D323;
    }
    lda_abs(game::MissileMode);
L_D318:
    if (beq()) return transfer(func_D358);
    cpy_imm(0xD0);
    if (bne()) return transfer(func_D358);
    ldx_zp(game::PlayerFacing);
    lda_absx(MissileAnimation);
L_D323:
    if (jsr(0xD323, func_D34D)) return;
    if (jsr(0xD326, func_CB9E)) return;
    lda_imm(0x0B);
    sta_absy(0x0300);
    lda_imm(0xFF);
    sta_absy(0x030F);
    dec_abs(game::MissileCount);
    if (bne()) return transfer(func_D358);
    dec_abs(game::MissileMode);
    return jmp_to(func_CB73);
}

void func_D315() { ROUTINE_ENTRY(func_D315, 0); }
void func_D318() { ROUTINE_ENTRY(func_D315, 1); }
void func_D323() { ROUTINE_ENTRY(func_D315, 2); }

// Missile set-up of an upward shot: animation $8F.
//
//   D340  LDA $010E        MissileMode
//   D343  BEQ $D358
//   D345  CPY #$D0
//   D347  BNE $D358
//   D349  LDA #$8F
//   D34B  BNE $D323
void func_D340() {
    ROUTINE();
    lda_abs(game::MissileMode);
    if (beq()) return transfer(func_D358);
    cpy_imm(0xD0);
    if (bne()) return transfer(func_D358);
    lda_imm(0x8F);
    if (bne()) return transfer(func_D323);
    return transfer(func_D34D);
}

// Start animation A on slot Y: anim_index = anim_start = A, frame_delay 0.
// Entries: 0 $D34D, 1 $D358 (its RTS).
//
//   D34D  STA $0306,Y
//   D350  STA $0305,Y
//   D353  LDA #$00
//   D355  STA $0304,Y
//   D358  RTS
void func_D34D(int entry) {
    switch (entry) {
        case 1: goto L_D358;
    }
    sta_absy(0x0306);
    sta_absy(0x0305);
    lda_imm(0x00);
    sta_absy(0x0304);
L_D358:
    return rts();
}

void func_D34D() { ROUTINE_ENTRY(func_D34D, 0); }
void func_D358() { ROUTINE_ENTRY(func_D34D, 1); }

// Shot kind of a forward shot in slot Y: ShotExtra +2 = the direction; with
// ItemBits bit 6 and missile mode off the shot becomes the special beam
// (status 2, animation $7D, its sequence from index 0, or $0C in slot $E0).
// Entries: 0 $D359, 1 $D384, 2 $D35B.
//
//   D359  LDA $4D          PlayerFacing
//   D35B  STA $0502,Y      direction
//   D35E  BIT $6878        ItemBits bit 6
//   D361  BVC $D358
//   D363  LDA $010E
//   D366  BNE $D358
//   D368  LDA #$00
//   D36A  STA $0501,Y      step counter
//   D36D  STA $0304,Y      frame_delay
//   D370  TYA
//   D371  JSR $C2BE        bit 4 of the slot into C
//   D374  LDA #$00
//   D376  BCS $D37A
//   D378  LDA #$0C         slot $E0
//   D37A  STA $0500,Y      sequence index
//   D37D  LDA #$02
//   D37F  STA $0300,Y      status 2
//   D382  LDA #$7D
//   D384  JSR $D34D
//   D387  JMP $CBC6        sound request
void func_D359(int entry) {
    switch (entry) {
        case 1: goto L_D384;
        case 2: goto L_D35B;
    }
    lda_zp(game::PlayerFacing);
L_D35B:
    sta_absy(0x0502);
    bit_abs(game::ItemBits);
    if (bvc()) return transfer(func_D358);
    lda_abs(game::MissileMode);
    if (bne()) return transfer(func_D358);
    lda_imm(0x00);
    sta_absy(0x0501);
    sta_absy(0x0304);
    tya();
    if (jsr(0xD371, func_C2BE)) return;
    lda_imm(0x00);
    if (bcs()) goto L_D37A;
    lda_imm(0x0C);
L_D37A:
    sta_absy(0x0500);
    lda_imm(0x02);
    sta_absy(0x0300);
    lda_imm(0x7D);
L_D384:
    if (jsr(0xD384, func_D34D)) return;
    return jmp_to(func_CBC6);
}

void func_D359() { ROUTINE_ENTRY(func_D359, 0); }
void func_D384() { ROUTINE_ENTRY(func_D359, 1); }
void func_D35B() { ROUTINE_ENTRY(func_D359, 2); }

// Shot kind of an upward shot: direction 2.
//
//   D38A  LDA #$02
//   D38C  BNE $D35B
void func_D38A() {
    ROUTINE();
    lda_imm(0x02);
    if (bne()) return transfer(func_D35B);
    return transfer(func_D38E);
}

// Status-3 set-up of slot Y: with ItemBits bit 7 and missile mode off.
//
//   D38E  LDA $010E        MissileMode
//   D391  BNE $D358
//   D393  BIT $6878        ItemBits bit 7
//   D396  BPL $D358
//   D398  LDA #$03
//   D39A  STA $0300,Y      status 3
//   D39D  LDA $061F
//   D3A0  ORA #$01
//   D3A2  STA $061F
//   D3A5  JMP $CBB4        sound request
void func_D38E() {
    ROUTINE();
    lda_abs(game::MissileMode);
    if (bne()) return transfer(func_D358);
    bit_abs(game::ItemBits);
    if (bpl()) return transfer(func_D358);
    lda_imm(0x03);
    sta_absy(0x0300);
    lda_abs(game::ShotSoundFlags);
    ora_imm(0x01);
    sta_abs(game::ShotSoundFlags);
    return jmp_to(func_CBB4);
}

// Missile-mode toggle: Select flips MissileMode bit 0 while missiles are
// held, then the player palette is chosen again.
// Entries: 0 $DB17, 1 $DB20.
//
//   DB17  LDA $6879        MissileCount
//   DB1A  BEQ $DB16
//   DB1C  LDA $12          PadPressed
//   DB1E  ORA $16          PadRepeat
//   DB20  AND #$20         Select
//   DB22  BEQ $DB16
//   DB24  LDA $010E
//   DB27  EOR #$01
//   DB29  STA $010E        MissileMode
//   DB2C  JMP $CB73        player palette
void func_DB17(int entry) {
    switch (entry) {
        case 1: goto L_DB20;
    }
    lda_abs(game::MissileCount);
    if (beq()) return transfer(func_DB16);
    lda_zp(game::PadPressed);
    ora_zp(game::PadRepeat);
L_DB20:
    and_imm(0x20);
    if (beq()) return transfer(func_DB16);
    lda_abs(game::MissileMode);
    eor_imm(0x01);
    sta_abs(game::MissileMode);
    return jmp_to(func_CB73);
}

void func_DB17() { ROUTINE_ENTRY(func_DB17, 0); }
void func_DB20() { ROUTINE_ENTRY(func_DB17, 1); }
