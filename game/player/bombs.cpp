// Bomb fuse and blast: the fuse start, the burning fuse counted on odd
// frames, the blast with its probes of the bomb's tile and of the tiles two
// rows and two columns around it, and the room-RAM pointer steps they use.
#include "game/animation/routines.h"
#include "game/player/actions.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

// Fuse start (status 5 or 8): the fuse animation and 24 odd frames.
// Entries: 0 $D65E, 1 $D668, 2 $D66B (animation with delay 3 and drawing).
//
//   D65E  LDA #$7F
//   D660  JSR $D2FA        fuse animation
//   D663  LDA #$18
//   D665  STA $030F,X      fuse
//   D668  INC $0300,X      burning
//   D66B  LDA #$03
//   D66D  JMP $DE47
void func_D65E(int entry) {
    switch (entry) {
        case 1: goto L_D668;
        case 2: goto L_D66B;
    }
    lda_imm(0x7F);
    if (jsr(0xD660, func_D2FA)) return;
    lda_imm(0x18);
    sta_absx(0x030F);
L_D668:
    inc_absx(0x0300);
L_D66B:
    lda_imm(0x03);
    return jmp_to(func_DE47);
}

void func_D65E() { ROUTINE_ENTRY(func_D65E, 0); }
void func_D668() { ROUTINE_ENTRY(func_D65E, 1); }
void func_D66B() { ROUTINE_ENTRY(func_D65E, 2); }

// Burning fuse (status 6 or 9): on odd frames the fuse counts down; at 0
// the blast starts ($37, or $82 from status 9) with its sound.
//
//   D670  LDA $2D          FrameCounter
//   D672  LSR A
//   D673  BCC $D68E        even frame
//   D675  DEC $030F,X
//   D678  BNE $D68E
//   D67A  LDA #$37
//   D67C  LDY $0300,X
//   D67F  CPY #$09
//   D681  BNE $D685
//   D683  LDA #$82
//   D685  JSR $D2FA        blast animation
//   D688  INC $0300,X      blast
//   D68B  JSR $CB9A        sound request
//   D68E  JMP $D66B
void func_D670() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    lsr_a();
    if (bcc()) goto L_D68E;
    dec_absx(0x030F);
    if (bne()) goto L_D68E;
    lda_imm(0x37);
    ldy_absx(0x0300);
    cpy_imm(0x09);
    if (bne()) goto L_D685;
    lda_imm(0x82);
L_D685:
    if (jsr(0xD685, func_D2FA)) return;
    inc_absx(0x0300);
    if (jsr(0xD68B, func_CB9A)) return;
L_D68E:
    return jmp_to(func_D66B);
}

// Blast (status 7 or 10): one probe per frame by param; the bomb is gone
// when its animation has reached frame $F7.
//
//   D691  INC $030F,X      param
//   D694  JSR $D6A7        probe
//   D697  LDX $4B
//   D699  LDA $0303,X      frame
//   D69C  SEC
//   D69D  SBC #$F7
//   D69F  BNE $D6A4
//   D6A1  STA $0300,X      freed
//   D6A4  JMP $D66B
void func_D691() {
    ROUTINE();
    inc_absx(0x030F);
    if (jsr(0xD694, func_D6A7)) return;
    ldx_zp(game::ObjectSlot);
    lda_absx(0x0303);
    sec();
    sbc_imm(0xF7);
    if (bne()) goto L_D6A4;
    sta_absx(0x0300);
L_D6A4:
    return jmp_to(func_D66B);
}

// Blast probe of the slot in hand by its param: 1 the bomb's tile, 2 two
// rows up, 3 two rows down, 4 two columns left, 5 two columns right. A row
// step into an image's attribute area is taken two rows further in areas
// that scroll vertically and left out otherwise; a column step past an
// image's edge is taken in the same row of the other image in areas that
// scroll horizontally and left out otherwise. A probed changeable tile goes
// to the changed-tile records. A pointer into an attribute area (a bomb on
// rows 240 and below) probes nothing.
// Entries: 0 $D6A7, 1 $D720, 2 $D6D1, 3 $D76B, 4 $D76A (probe one tile).
// The returns from $D6F7 on branch to the RTS at $D77E (nominal).
//
//   D6A7  JSR $D79F        tile under the bomb
//   D6AA  LDA $04
//   D6AC  STA $0A          ProbeCenter
//   D6AE  LDA $05
//   D6B0  STA $0B
//   D6B2  LDX $4B
//   D6B4  LDY $030F,X      param
//   D6B7  DEY
//   D6B8  BEQ $D6E4        1: own tile
//   D6BA  DEY
//   D6BB  BNE $D6E8
//   D6BD  LDA #$40         2: two rows up
//   D6BF  JSR $D78B
//   D6C2  TXA
//   D6C3  BNE $D6CB
//   D6C5  LDA $04
//   D6C7  AND #$20
//   D6C9  BEQ $D6E7
//   D6CB  LDA $05
//   D6CD  AND #$03
//   D6CF  CMP #$03
//   D6D1  BNE $D6E4
//   D6D3  LDA $04
//   D6D5  CMP #$C0
//   D6D7  BCC $D6E4
//   D6D9  LDA $49          ScrollDirection
//   D6DB  AND #$02
//   D6DD  BNE $D6E7        horizontal: no probe
//   D6DF  LDA #$80
//   D6E1  JSR $D78B        past the attribute area
//   D6E4  JSR $D76A
//   D6E7  RTS
//   D6E8  DEY
//   D6E9  BNE $D715
//   D6EB  LDA #$40         3: two rows down
//   D6ED  JSR $D77F
//   D6F0  TXA
//   D6F1  BNE $D6F9
//   D6F3  LDA $04
//   D6F5  AND #$20
//   D6F7  BNE $D77E
//   D6F9  LDA $05
//   D6FB  AND #$03
//   D6FD  CMP #$03
//   D6FF  BNE $D712
//   D701  LDA $04
//   D703  CMP #$C0
//   D705  BCC $D712
//   D707  LDA $49
//   D709  AND #$02
//   D70B  BNE $D77E
//   D70D  LDA #$80
//   D70F  JSR $D77F
//   D712  JMP $D76A
//   D715  DEY
//   D716  BNE $D741
//   D718  LDA #$02         4: two columns left
//   D71A  JSR $D78B
//   D71D  TXA
//   D71E  BNE $D725
//   D720  LDA $04
//   D722  LSR A
//   D723  BCC $D77E
//   D725  LDA $04
//   D727  AND #$1F
//   D729  CMP #$1E
//   D72B  BCC $D73E
//   D72D  LDA $49
//   D72F  AND #$02
//   D731  BEQ $D77E        vertical: no probe
//   D733  LDA #$1E
//   D735  JSR $D77F        same row
//   D738  LDA $05
//   D73A  EOR #$04         of the other image
//   D73C  STA $05
//   D73E  JMP $D76A
//   D741  DEY
//   D742  BNE $D77E
//   D744  LDA #$02         5: two columns right
//   D746  JSR $D77F
//   D749  TXA
//   D74A  BNE $D751
//   D74C  LDA $04
//   D74E  LSR A
//   D74F  BCS $D77E
//   D751  LDA $04
//   D753  AND #$1F
//   D755  CMP #$02
//   D757  BCS $D76A
//   D759  LDA $49
//   D75B  AND #$02
//   D75D  BEQ $D77E
//   D75F  LDA #$1E
//   D761  JSR $D78B
//   D764  LDA $05
//   D766  EOR #$04
//   D768  STA $05
//   D76A  TXA
//   D76B  PHA
//   D76C  LDY #$00
//   D76E  LDA ($04),Y      the tile
//   D770  JSR $D651
//   D773  BCC $D77C        wall
//   D775  CMP #$A0
//   D777  BCS $D77C        passable
//   D779  JSR $E9C2        changeable: record
//   D77C  PLA
//   D77D  TAX
//   D77E  RTS
void func_D6A7(int entry) {
    switch (entry) {
        case 1: goto L_D720;
        case 2: goto L_D6D1;
        case 3: goto L_D76B;
        case 4: goto L_D76A;
    }
    if (jsr(0xD6A7, func_D79F)) return;
    lda_zp(game::TilePointer);
    sta_zp(game::ProbeCenter);
    lda_zp(game::TilePointer + 1);
    sta_zp(game::ProbeCenter + 1);
    ldx_zp(game::ObjectSlot);
    ldy_absx(0x030F);
    dey();
    if (beq()) goto L_D6E4;
    dey();
    if (bne()) goto L_D6E8;
    lda_imm(0x40);
    if (jsr(0xD6BF, func_D78B)) return;
    txa();
    if (bne()) goto L_D6CB;
    lda_zp(game::TilePointer);
    and_imm(0x20);
    if (beq()) goto L_D6E7;
L_D6CB:
    lda_zp(game::TilePointer + 1);
    and_imm(0x03);
    cmp_imm(0x03);
L_D6D1:
    if (bne()) goto L_D6E4;
    lda_zp(game::TilePointer);
    cmp_imm(0xC0);
    if (bcc()) goto L_D6E4;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_D6E7;
    lda_imm(0x80);
    if (jsr(0xD6E1, func_D78B)) return;
L_D6E4:
    if (jsr(0xD6E4, func_D76A)) return;
L_D6E7:
    return rts();
L_D6E8:
    dey();
    if (bne()) goto L_D715;
    lda_imm(0x40);
    if (jsr(0xD6ED, func_D77F)) return;
    txa();
    if (bne()) goto L_D6F9;
    lda_zp(game::TilePointer);
    and_imm(0x20);
    if (bne()) goto L_D77E;
L_D6F9:
    lda_zp(game::TilePointer + 1);
    and_imm(0x03);
    cmp_imm(0x03);
    if (bne()) goto L_D712;
    lda_zp(game::TilePointer);
    cmp_imm(0xC0);
    if (bcc()) goto L_D712;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_D77E;
    lda_imm(0x80);
    if (jsr(0xD70F, func_D77F)) return;
L_D712:
    jmp();
    goto L_D76A;
L_D715:
    dey();
    if (bne()) goto L_D741;
    lda_imm(0x02);
    if (jsr(0xD71A, func_D78B)) return;
    txa();
    if (bne()) goto L_D725;
L_D720:
    lda_zp(game::TilePointer);
    lsr_a();
    if (bcc()) goto L_D77E;
L_D725:
    lda_zp(game::TilePointer);
    and_imm(0x1F);
    cmp_imm(0x1E);
    if (bcc()) goto L_D73E;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_D77E;
    lda_imm(0x1E);
    if (jsr(0xD735, func_D77F)) return;
    lda_zp(game::TilePointer + 1);
    eor_imm(0x04);
    sta_zp(game::TilePointer + 1);
L_D73E:
    jmp();
    goto L_D76A;
L_D741:
    dey();
    if (bne()) goto L_D77E;
    lda_imm(0x02);
    if (jsr(0xD746, func_D77F)) return;
    txa();
    if (bne()) goto L_D751;
    lda_zp(game::TilePointer);
    lsr_a();
    if (bcs()) goto L_D77E;
L_D751:
    lda_zp(game::TilePointer);
    and_imm(0x1F);
    cmp_imm(0x02);
    if (bcs()) goto L_D76A;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_D77E;
    lda_imm(0x1E);
    if (jsr(0xD761, func_D78B)) return;
    lda_zp(game::TilePointer + 1);
    eor_imm(0x04);
    sta_zp(game::TilePointer + 1);
L_D76A:
    txa();
L_D76B:
    pha();
    // An offset of $3C0 or more in the image is its attribute area.
    if (((bus_read(game::TilePointer + 1) & 0x03) << 8 | bus_read(game::TilePointer)) >= 0x3C0) goto L_D77C;
    ldy_imm(0x00);
    lda_indy(game::TilePointer);
    if (jsr(0xD770, func_D651)) return;
    if (bcc()) goto L_D77C;
    cmp_imm(0xA0);
    if (bcs()) goto L_D77C;
    if (jsr(0xD779, func_E9C2)) return;
L_D77C:
    pla();
    tax();
L_D77E:
    return rts();
}

void func_D6A7() { ROUTINE_ENTRY(func_D6A7, 0); }
void func_D720() { ROUTINE_ENTRY(func_D6A7, 1); }
void func_D6D1() { ROUTINE_ENTRY(func_D6A7, 2); }
void func_D76B() { ROUTINE_ENTRY(func_D6A7, 3); }
void func_D76A() { ROUTINE_ENTRY(func_D6A7, 4); }

// TilePointer = ProbeCenter + A, kept inside $6000-$67FF; C = the carry of
// the high byte.
// Entries: 0 $D77F, 1 $D780, 2 $D784.
//
//   D77F  CLC
//   D780  ADC $0A
//   D782  STA $04
//   D784  LDA $0B
//   D786  ADC #$00
//   D788  JMP $D798
void func_D77F(int entry) {
    switch (entry) {
        case 1: goto L_D780;
        case 2: goto L_D784;
    }
    clc();
L_D780:
    adc_zp(game::ProbeCenter);
    sta_zp(game::TilePointer);
L_D784:
    lda_zp(game::ProbeCenter + 1);
    adc_imm(0x00);
    return jmp_to(func_D798);
}

void func_D77F() { ROUTINE_ENTRY(func_D77F, 0); }
void func_D780() { ROUTINE_ENTRY(func_D77F, 1); }
void func_D784() { ROUTINE_ENTRY(func_D77F, 2); }

// TilePointer = ProbeCenter - A, kept inside $6000-$67FF.
// Entries: 0 $D78B, 1 $D79E, 2 $D78D, 3 $D798 (the fold of the high byte).
//
//   D78B  STA $00
//   D78D  LDA $0A
//   D78F  SEC
//   D790  SBC $00
//   D792  STA $04
//   D794  LDA $0B
//   D796  SBC #$00
//   D798  AND #$07
//   D79A  ORA #$60
//   D79C  STA $05
//   D79E  RTS
void func_D78B(int entry) {
    switch (entry) {
        case 1: goto L_D79E;
        case 2: goto L_D78D;
        case 3: goto L_D798;
    }
    sta_zp(0x00);
L_D78D:
    lda_zp(game::ProbeCenter);
    sec();
    sbc_zp(0x00);
    sta_zp(game::TilePointer);
    lda_zp(game::ProbeCenter + 1);
    sbc_imm(0x00);
L_D798:
    and_imm(0x07);
    ora_imm(0x60);
    sta_zp(game::TilePointer + 1);
L_D79E:
    return rts();
}

void func_D78B() { ROUTINE_ENTRY(func_D78B, 0); }
void func_D79E() { ROUTINE_ENTRY(func_D78B, 1); }
void func_D78D() { ROUTINE_ENTRY(func_D78B, 2); }
void func_D798() { ROUTINE_ENTRY(func_D78B, 3); }
