// The frame tail that ends the player's frame (animation, special state,
// contact reaction, movement, attributes, drawing); the special-state test;
// the aim switch and firing of the running status; the contact reaction
// with its 50-frame period and the low-energy alarm.
#include "game/player/actions.h"
#include "game/core/routines.h"
#include "game/player/player_fields.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

using namespace player;

// Frame tail with the animation delay 3 (entry 0) or A (entry 1, $CD6D):
// animation step, special-state colours ($A0 + (FrameCounter >> 1 AND 3)),
// contact reaction, movement with scrolling, then ($CD84, entry 2) $A1
// while SpecialHitFlag is set, the facing bit (entry 3, $CD92, a
// subroutine) and the drawing, whose RTS ends the caller's frame.
//
//   CD6B  LDA #$03
//   CD6D  JSR $DC8F        animation step, delay A
//   CD70  JSR $CD9C        special state?
//   CD73  BCS $CD7E
//   CD75  LDA $2D          FrameCounter
//   CD77  LSR A
//   CD78  AND #$03
//   CD7A  ORA #$A0
//   CD7C  STA $6B          SpriteAttributes
//   CD7E  JSR $CDFA        contact reaction
//   CD81  JSR $E269        movement with scrolling
//   CD84  LDA $92          SpecialHitFlag
//   CD86  BEQ $CD8C
//   CD88  LDA #$A1
//   CD8A  STA $6B
//   CD8C  JSR $CD92
//   CD8F  JMP $DE4A        draw
//   CD92  LDA $4D          PlayerFacing
//   CD94  JSR $C2C5
//   CD97  ORA $6B
//   CD99  STA $6B
//   CD9B  RTS
void func_CD6B(int entry) {
    switch (entry) {
        case 1: goto L_CD6D;
        case 2: goto L_CD84;
        case 3: goto L_CD92;
    }
L_CD6B:
    lda_imm(0x03);
L_CD6D:
    if (jsr(0xCD6D, func_DC8F)) return;
    if (jsr(0xCD70, func_CD9C)) return;
    if (bcs()) goto L_CD7E;
    lda_zp(game::FrameCounter);
    lsr_a();
    and_imm(0x03);
    ora_imm(0xA0);
    sta_zp(game::SpriteAttributes);
L_CD7E:
    if (jsr(0xCD7E, func_CDFA)) return;
    if (jsr(0xCD81, func_E269)) return;
L_CD84:
    lda_zp(game::SpecialHitFlag);
    if (beq()) goto L_CD8C;
    lda_imm(0xA1);
    sta_zp(game::SpriteAttributes);
L_CD8C:
    if (jsr(0xCD8C, func_CD92)) return;
    return jmp_to(func_DE4A);
L_CD92:
    lda_zp(game::PlayerFacing);
    if (jsr(0xCD94, func_C2C5)) return;
    ora_zp(game::SpriteAttributes);
    sta_zp(game::SpriteAttributes);
    return rts();
}

void func_CD6B() { ROUTINE_ENTRY(func_CD6B, 0); }
void func_CD6D() { ROUTINE_ENTRY(func_CD6B, 1); }
void func_CD84() { ROUTINE_ENTRY(func_CD6B, 2); }
void func_CD92() { ROUTINE_ENTRY(func_CD6B, 3); }

// Special-state test: C clear while running (status 1) with ItemBits bit 3
// and anim_start $0E, or $0C while rising, once anim_index has moved past
// anim_start; C set otherwise. Y = status - 1. Entries: 0 $CD9C, 1 $CD9D
// (the caller's C), 2 $CDAD, 3 $CDAF, 4 $CDB1, 5 $CDBE.
//
//   CD9C  SEC
//   CD9D  LDY $0300        status
//   CDA0  DEY
//   CDA1  BNE $CDBE
//   CDA3  LDA $6878        ItemBits
//   CDA6  AND #$08
//   CDA8  BEQ $CDBE
//   CDAA  LDA $0305        anim_start
//   CDAD  CMP #$0E
//   CDAF  BEQ $CDBB
//   CDB1  CMP #$0C
//   CDB3  SEC
//   CDB4  BNE $CDBE
//   CDB6  BIT $0308        rising?
//   CDB9  BPL $CDBE
//   CDBB  CMP $0306        anim_index
//   CDBE  RTS
void func_CD9C(int entry) {
    switch (entry) {
        case 1: goto L_CD9D;
        case 2: goto L_CDAD;
        case 3: goto L_CDAF;
        case 4: goto L_CDB1;
        case 5: goto L_CDBE;
    }
L_CD9C:
    sec();
L_CD9D:
    ldy_abs(Status);
    dey();
    if (bne()) goto L_CDBE;
    lda_abs(game::ItemBits);
    and_imm(0x08);
    if (beq()) goto L_CDBE;
    lda_abs(AnimStart);
L_CDAD:
    cmp_imm(0x0E);
L_CDAF:
    if (beq()) goto L_CDBB;
L_CDB1:
    cmp_imm(0x0C);
    sec();
    if (bne()) goto L_CDBE;
    bit_abs(SpeedRow);
    if (bpl()) goto L_CDBE;
L_CDBB:
    cmp_abs(AnimIndex);
L_CDBE:
    return rts();
}

void func_CD9C() { ROUTINE_ENTRY(func_CD9C, 0); }
void func_CD9D() { ROUTINE_ENTRY(func_CD9C, 1); }
void func_CDAD() { ROUTINE_ENTRY(func_CD9C, 2); }
void func_CDAF() { ROUTINE_ENTRY(func_CD9C, 3); }
void func_CDB1() { ROUTINE_ENTRY(func_CD9C, 4); }
void func_CDBE() { ROUTINE_ENTRY(func_CD9C, 5); }

// Aim switch of the running status: the run animation by Up held; when it
// differs from anim_start it is started, the caller's return address is
// dropped and the frame ends here (frame tail with delay 3). Entries:
// 0 $CDBF, 1 $CDCD.
//
//   CDBF  LDA $14          PadHeld
//   CDC1  AND #$08         Up
//   CDC3  LSR A
//   CDC4  LSR A
//   CDC5  LSR A
//   CDC6  TAX
//   CDC7  LDA $CCBE,X      run animation
//   CDCA  CMP $0305
//   CDCD  BEQ $CDBE
//   CDCF  JSR $CF6B
//   CDD2  PLA
//   CDD3  PLA
//   CDD4  JMP $CD6B
void func_CDBF(int entry) {
    switch (entry) {
        case 1: goto L_CDCD;
    }
L_CDBF:
    lda_zp(game::PadHeld);
    and_imm(0x08);
    lsr_a();
    lsr_a();
    lsr_a();
    tax();
    lda_absx(RunAnimation);
    cmp_abs(AnimStart);
L_CDCD:
    if (beq()) return transfer(func_CDBE);
    if (jsr(0xCDCF, func_CF6B)) return;
    pla();
    pla();
    return jmp_to(func_CD6B);
}

void func_CDBF() { ROUTINE_ENTRY(func_CDBF, 0); }
void func_CDCD() { ROUTINE_ENTRY(func_CDBF, 1); }

// Firing while running: fire; without Up anim_index = $22, with Up the
// anim_index of table $CDF6 for the run phase, frame_delay 0.
//
//   CDD7  JSR $D1EE        fire
//   CDDA  LDA $14          PadHeld
//   CDDC  AND #$08         Up
//   CDDE  BNE $CDE6
//   CDE0  LDA #$22
//   CDE2  STA $0306        anim_index
//   CDE5  RTS
//   CDE6  LDA $0306
//   CDE9  SEC
//   CDEA  SBC $0305        run phase
//   CDED  AND #$03
//   CDEF  TAX
//   CDF0  LDA $CDF6,X
//   CDF3  JMP $CF6E
void func_CDD7() {
    ROUTINE();
    if (jsr(0xCDD7, func_D1EE)) return;
    lda_zp(game::PadHeld);
    and_imm(0x08);
    if (bne()) goto L_CDE6;
    lda_imm(0x22);
    sta_abs(AnimIndex);
    return rts();
L_CDE6:
    lda_abs(AnimIndex);
    sec();
    sbc_abs(AnimStart);
    and_imm(0x03);
    tax();
    lda_absx(UpFiringIndex);
    return jmp_to(func_CF6E);
}

// Contact reaction: a hit (contact bit 5) starts the 50-frame period
// (CollisionGate $32), the side of the push (KnockbackSide, or $FF without
// one), the hit sound for a negative HitKind, speed_row $FD and the
// knock-back acceleration $38; unless the player is untouchable the period
// is then counted down, the sideways push steered (±3 for the first three
// calls, then the gate's high digit, written only with a drive) and the
// player blinks on even frames for a negative HitKind. Then ($CE66,
// entry 5, its own routine) the low-energy alarm every 16th frame and
// contact_bits cleared; A = 0. Entries: 0 $CDFA, 1 $CE03, 2 $CE20,
// 3 $CDFF, 4 $CE19, 5 $CE66.
//
//   CDFA  LDA $030A        contact_bits
//   CDFD  AND #$20         hit
//   CDFF  BEQ $CE30
//   CE01  LDA #$32
//   CE03  STA $70          CollisionGate
//   CE05  LDA #$FF
//   CE07  STA $72          KnockbackSide: none
//   CE09  LDA $73          HitKind
//   CE0B  STA $77          LastHitKind
//   CE0D  BEQ $CE1E
//   CE0F  BPL $CE14
//   CE11  JSR $CBDE        hit sound
//   CE14  LDA $030A
//   CE17  AND #$08         side of the hit
//   CE19  LSR A
//   CE1A  LSR A
//   CE1B  LSR A
//   CE1C  STA $72
//   CE1E  LDA #$FD
//   CE20  STA $0308        speed_row: up
//   CE23  LDA #$38
//   CE25  STA $0314        knock-back acceleration
//   CE28  JSR $CE84        untouchable?
//   CE2B  BNE $CE30
//   CE2D  JMP $CE66
//   CE30  LDA $70          CollisionGate
//   CE32  BEQ $CE66
//   CE34  DEC $70
//   CE36  LDX $72          KnockbackSide
//   CE38  INX
//   CE39  BEQ $CE53        no push
//   CE3B  JSR $C2BF        gate >> 4
//   CE3E  CMP #$03
//   CE40  BCS $CE4A
//   CE42  LDY $0315        drive
//   CE45  BEQ $CE53
//   CE47  JSR $CF4E        speed_column = $0313 = drive
//   CE4A  DEX
//   CE4B  BNE $CE50
//   CE4D  JSR $C3D4        negate
//   CE50  STA $0309        speed_column
//   CE53  LDA $77          LastHitKind
//   CE55  BPL $CE66
//   CE57  LDA $2D          FrameCounter
//   CE59  LSR A
//   CE5A  BCS $CE66
//   CE5C  LDA #$00
//   CE5E  STA $0304        frame_delay
//   CE61  LDA #$F7         not drawn
//   CE63  STA $0303        frame
//   CE66  LDY $0107        energy: tanks and tens
//   CE69  BEQ $CE75
//   CE6B  DEY
//   CE6C  BNE $CE7E
//   CE6E  LDA $0106
//   CE71  CMP #$70
//   CE73  BCS $CE7E
//   CE75  LDA $2D          FrameCounter
//   CE77  AND #$0F
//   CE79  BNE $CE7E
//   CE7B  JSR $CBF3        alarm
//   CE7E  LDA #$00
//   CE80  STA $030A        contact_bits
//   CE83  RTS
void func_CDFA(int entry) {
    switch (entry) {
        case 1: goto L_CE03;
        case 2: goto L_CE20;
        case 3: goto L_CDFF;
        case 4: goto L_CE19;
        case 5: goto L_CE66;
    }
L_CDFA:
    lda_abs(ContactBits);
    and_imm(0x20);
L_CDFF:
    if (beq()) goto L_CE30;
    lda_imm(0x32);
L_CE03:
    sta_zp(game::CollisionGate);
    lda_imm(0xFF);
    sta_zp(game::KnockbackSide);
    lda_zp(game::HitKind);
    sta_zp(game::LastHitKind);
    if (beq()) goto L_CE1E;
    if (bpl()) goto L_CE14;
    if (jsr(0xCE11, func_CBDE)) return;
L_CE14:
    lda_abs(ContactBits);
    and_imm(0x08);
L_CE19:
    lsr_a();
    lsr_a();
    lsr_a();
    sta_zp(game::KnockbackSide);
L_CE1E:
    lda_imm(0xFD);
L_CE20:
    sta_abs(SpeedRow);
    lda_imm(0x38);
    sta_abs(Acceleration);
    if (jsr(0xCE28, func_CE84)) return;
    if (bne()) goto L_CE30;
    return jmp_to(func_CE66);
L_CE30:
    lda_zp(game::CollisionGate);
    if (beq()) goto L_CE66;
    dec_zp(game::CollisionGate);
    ldx_zp(game::KnockbackSide);
    inx();
    if (beq()) goto L_CE53;
    if (jsr(0xCE3B, func_C2BF)) return;
    cmp_imm(0x03);
    if (bcs()) goto L_CE4A;
    ldy_abs(Drive);
    if (beq()) goto L_CE53;
    if (jsr(0xCE47, func_CF4E)) return;
L_CE4A:
    dex();
    if (bne()) goto L_CE50;
    if (jsr(0xCE4D, func_C3D4)) return;
L_CE50:
    sta_abs(SpeedColumn);
L_CE53:
    lda_zp(game::LastHitKind);
    if (bpl()) goto L_CE66;
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcs()) goto L_CE66;
    lda_imm(0x00);
    sta_abs(FrameDelay);
    lda_imm(0xF7);
    sta_abs(Frame);
L_CE66:
    ldy_abs(game::PlayerEnergy + 1);
    if (beq()) goto L_CE75;
    dey();
    if (bne()) goto L_CE7E;
    lda_abs(game::PlayerEnergy);
    cmp_imm(0x70);
    if (bcs()) goto L_CE7E;
L_CE75:
    lda_zp(game::FrameCounter);
    and_imm(0x0F);
    if (bne()) goto L_CE7E;
    if (jsr(0xCE7B, func_CBF3)) return;
L_CE7E:
    lda_imm(0x00);
    sta_abs(ContactBits);
    return rts();
}

void func_CDFA() { ROUTINE_ENTRY(func_CDFA, 0); }
void func_CE03() { ROUTINE_ENTRY(func_CDFA, 1); }
void func_CE20() { ROUTINE_ENTRY(func_CDFA, 2); }
void func_CDFF() { ROUTINE_ENTRY(func_CDFA, 3); }
void func_CE19() { ROUTINE_ENTRY(func_CDFA, 4); }
void func_CE66() { ROUTINE_ENTRY(func_CDFA, 5); }
