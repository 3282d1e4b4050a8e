// The head and the tail of every object draw: the animation stepper of a
// page-3 object, the frame header decoder with its attribute override, the
// on-screen test, the sprite writer with its piece codes and the row and
// column offsets of the placement tables.
#include <cstdio>

#include "game/core/routines.h"
#include "game/objects/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
// Page-3 object fields.
constexpr uint16_t ObjFrame = game::ObjectTable + 0x03;
constexpr uint16_t ObjFrameDelay = game::ObjectTable + 0x04;
constexpr uint16_t ObjAnimStart = game::ObjectTable + 0x05;
constexpr uint16_t ObjAnimIndex = game::ObjectTable + 0x06;
// The area bank's frame sequences, $FF ends one.
constexpr uint16_t AnimationSequences = 0x8572;
// Fixed-bank tables of the phase entries; they overlap.
constexpr uint16_t PlacementPhaseBases = 0xE049;
constexpr uint16_t PlacementPhaseRows = 0xE04B;
constexpr uint16_t EnemySpecialCount = game::EnemyTable + 0x06;
// A piece list runs at most this many code bytes before the draw is ended
// as its $FF would end it.
constexpr int PieceCodeLimit = 256;

void report_once(bool& reported, const char* text) {
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "%s", text);
}
bool restart_reported = false;
bool piece_list_reported = false;

// The RTS that ends the animation step early.
void end_step() { rts(); }

// The end of a piece list, as its $FF ends it.
void end_piece_list() {
    stx_zp(game::OamIndex);
    lda_imm(0x00);
    sta_zp(game::SpriteAttributes);
    rts();
}
}  // namespace

// One animation step of the page-3 object in ObjectSlot: the delay counts
// down; when it runs out the caller's delay in A is loaded and the next frame
// number is taken from the sequence ($FF: back to the restart index). A
// restart index whose byte is $FF again ends the step with +3 and +6 kept.
// Entries: 0 $DC8F, 1 $DCAD (the index store), 2 $DCA1 (the sequence read
// with X and Y set).
//
//   DC8F  LDX $4B          ObjectSlot
//   DC91  LDY $0304,X      frame_delay
//   DC94  BEQ $DC9B
//   DC96  DEC $0304,X
//   DC99  BNE $DCB0        the frame stays
//   DC9B  STA $0304,X      the caller's delay
//   DC9E  LDY $0306,X      anim_index
//   DCA1  LDA $8572,Y      AnimationSequences
//   DCA4  CMP #$FF
//   DCA6  BEQ $DCB1        end of the sequence
//   DCA8  STA $0303,X      frame
//   DCAB  INY
//   DCAC  TYA
//   DCAD  STA $0306,X      anim_index
//   DCB0  RTS
//   DCB1  LDY $0305,X      anim_start
//   DCB4  JMP $DCA1
void func_DC8F(int entry) {
    int restarts = 0;
    switch (entry) {
        case 1: goto L_DCAD;
        case 2: goto L_DCA1;
    }
L_DC8F:
    ldx_zp(game::ObjectSlot);
    ldy_absx(ObjFrameDelay);
    if (beq()) goto L_DC9B;
    dec_absx(ObjFrameDelay);
    if (bne()) goto L_DCB0;
L_DC9B:
    sta_absx(ObjFrameDelay);
    ldy_absx(ObjAnimIndex);
L_DCA1:
    lda_absy(AnimationSequences);
    cmp_imm(0xFF);
    if (beq()) goto L_DCB1;
    sta_absx(ObjFrame);
    iny();
    tya();
L_DCAD:
    sta_absx(ObjAnimIndex);
L_DCB0:
    return rts();
L_DCB1:
    if (restarts++ > 0) {
        report_once(restart_reported,
                    "[Objects] animation restart index points at $FF; the step ends\n");
        return end_step();
    }
    ldy_absx(ObjAnimStart);
    jmp();
    goto L_DCA1;
}

void func_DC8F() {
    ROUTINE_ENTRY(func_DC8F, 0);
}
void func_DCAD() { ROUTINE_ENTRY(func_DC8F, 1); }
void func_DCA1() { ROUTINE_ENTRY(func_DC8F, 2); }

// The frame header: byte 0 of the frame gives the flips, the palette and the
// placement index. $04 = byte 0 (bit 6 toggled by SpriteAttributes bit 4),
// $05 = the sprite attribute, $0F = 0, A = X = 2 x placement index, Y = 0.
// Entries: 0 $DCC3, 1 $DCD1 (the attribute from the palette in A), 2 $DCF0
// (the index doubling).
//
//   DCC3  LDY #$00
//   DCC5  STY $0F          placement byte index
//   DCC7  LDA ($00),Y      frame byte 0
//   DCC9  STA $04
//   DCCB  TAX
//   DCCC  JSR $C2BF        A >> 4
//   DCCF  AND #$03         palette
//   DCD1  STA $05
//   DCD3  TXA
//   DCD4  AND #$C0         flips
//   DCD6  ORA #$20         priority
//   DCD8  ORA $05
//   DCDA  STA $05
//   DCDC  LDA $6B          SpriteAttributes
//   DCDE  AND #$10         mirror request
//   DCE0  ASL A
//   DCE1  ASL A
//   DCE2  EOR $04
//   DCE4  STA $04
//   DCE6  LDA $6B
//   DCE8  BPL $DCEF        no override
//   DCEA  ASL $6B
//   DCEC  JSR $E038        attribute override
//   DCEF  TXA
//   DCF0  AND #$0F         placement index
//   DCF2  ASL A
//   DCF3  TAX
//   DCF4  RTS
void func_DCC3(int entry) {
    switch (entry) {
        case 1: goto L_DCD1;
        case 2: goto L_DCF0;
    }
L_DCC3:
    ldy_imm(0x00);
    sty_zp(0x0F);
    lda_indy(0x00);
    sta_zp(0x04);
    tax();
    if (jsr(0xDCCC, func_C2BF)) return;
    and_imm(0x03);
L_DCD1:
    sta_zp(0x05);
    txa();
    and_imm(0xC0);
    ora_imm(0x20);
    ora_zp(0x05);
    sta_zp(0x05);
    lda_zp(game::SpriteAttributes);
    and_imm(0x10);
    asl_a();
    asl_a();
    eor_zp(0x04);
    sta_zp(0x04);
    lda_zp(game::SpriteAttributes);
    if (bpl()) goto L_DCEF;
    asl_zp(game::SpriteAttributes);
    if (jsr(0xDCEC, func_E038)) return;
L_DCEF:
    txa();
L_DCF0:
    and_imm(0x0F);
    asl_a();
    tax();
    return rts();
}

void func_DCC3() { ROUTINE_ENTRY(func_DCC3, 0); }
void func_DCD1() { ROUTINE_ENTRY(func_DCC3, 1); }
void func_DCF0() { ROUTINE_ENTRY(func_DCC3, 2); }

// The attribute override: the caller shifted SpriteAttributes left; it is
// shifted back, $05 = (frame byte Y AND $C0) OR SpriteAttributes, and bit 7
// is set again (N set, Z clear on return).
//
//   E038  LSR $6B          SpriteAttributes
//   E03A  LDA ($00),Y
//   E03C  AND #$C0
//   E03E  ORA $6B
//   E040  STA $05
//   E042  LDA $6B
//   E044  ORA #$80
//   E046  STA $6B
//   E048  RTS
void func_E038() {
    ROUTINE();
    lsr_zp(game::SpriteAttributes);
    lda_indy(0x00);
    and_imm(0xC0);
    ora_zp(game::SpriteAttributes);
    sta_zp(0x05);
    lda_zp(game::SpriteAttributes);
    ora_imm(0x80);
    sta_zp(game::SpriteAttributes);
    return rts();
}

// X = OamIndex, then the sprite writer.
//
//   DEDE  LDX $5B          OamIndex
//   DEE0  JMP $DF19
void func_DEDE() {
    ROUTINE();
    ldx_zp(game::OamIndex);
    return jmp_to(func_DF19);
}

// The sprite writer. The piece list at ($00),$11 gives tiles (one OAM entry
// each, offsets from the placement table at ($02),$0F) and the codes $FC
// (move the origin), $FD (attribute), $FE (skip a placement pair) and $FF
// (end: OamIndex = X, SpriteAttributes = 0). Entries: 0 $DEE6 (a tile),
// 1 $DF21 (the code branches), 2 $DEF5 (from the tile-number store),
// 3 $DF19, 4 $DF1B, 5 $DF2D. Entered at $DF19 or $DF1B, the first tile goes
// on through the dispatcher at $DEE6, whose return ends the draw.
//
//   DEE6  LDY $0F
//   DEE8  JSR $DF6B        row offset, carry clear
//   DEEB  ADC $10
//   DEED  STA $0200,X      OAM row
//   DEF0  DEC $0200,X
//   DEF3  INC $0F
//   DEF5  LDY $11
//   DEF7  LDA ($00),Y      tile number
//   DEF9  STA $0201,X
//   DEFC  LDA $6B          SpriteAttributes
//   DEFE  ASL A
//   DEFF  ASL A
//   DF00  AND #$40         the mirror request toggles the flip
//   DF02  EOR $05
//   DF04  STA $0202,X
//   DF07  INC $11
//   DF09  LDY $0F
//   DF0B  JSR $DFA3        column offset, carry clear
//   DF0E  ADC $0E
//   DF10  STA $0203,X
//   DF13  INC $0F
//   DF15  INX
//   DF16  INX
//   DF17  INX
//   DF18  INX
//   DF19  LDY $11
//   DF1B  LDA ($00),Y      next piece byte
//   DF1D  CMP #$FC
//   DF1F  BCC $DEE6        a tile
//   DF21  BEQ $DF51        move the origin
//   DF23  CMP #$FD
//   DF25  BEQ $DF3B        attribute
//   DF27  CMP #$FE
//   DF29  BEQ $DF32        skip a pair
//   DF2B  STX $5B          OamIndex
//   DF2D  LDA #$00
//   DF2F  STA $6B          SpriteAttributes
//   DF31  RTS
//   DF32  INC $0F
//   DF34  INC $0F
//   DF36  INC $11
//   DF38  JMP $DF19
//   DF3B  INY
//   DF3C  ASL $6B
//   DF3E  BCC $DF45
//   DF40  JSR $E038        attribute override, Z clear
//   DF43  BNE $DF4B
//   DF45  LSR $6B
//   DF47  LDA ($00),Y
//   DF49  STA $05
//   DF4B  INY
//   DF4C  STY $11
//   DF4E  JMP $DF1B
//   DF51  INY
//   DF52  LDA ($00),Y
//   DF54  CLC
//   DF55  ADC $10
//   DF57  STA $10
//   DF59  INC $11
//   DF5B  INC $11
//   DF5D  LDY $11
//   DF5F  LDA ($00),Y
//   DF61  CLC
//   DF62  ADC $0E
//   DF64  STA $0E
//   DF66  INC $11
//   DF68  JMP $DF19
void func_DEE6(int entry) {
    const bool writer_entry = entry == 3 || entry == 4;
    int codes = 0;
    switch (entry) {
        case 1: goto L_DF21;
        case 2: goto L_DEF5;
        case 3: goto L_DF19;
        case 4: goto L_DF1B;
        case 5: goto L_DF2D;
    }
L_DEE6:
    ldy_zp(0x0F);
    if (jsr(0xDEE8, func_DF6B)) return;
    adc_zp(0x10);
    sta_absx(game::OamBuffer);
    dec_absx(game::OamBuffer);
    inc_zp(0x0F);
L_DEF5:
    ldy_zp(0x11);
    lda_indy(0x00);
    sta_absx(game::OamBuffer + 1);
    lda_zp(game::SpriteAttributes);
    asl_a();
    asl_a();
    and_imm(0x40);
    eor_zp(0x05);
    sta_absx(game::OamBuffer + 2);
    inc_zp(0x11);
    ldy_zp(0x0F);
    if (jsr(0xDF0B, func_DFA3)) return;
    adc_zp(0x0E);
    sta_absx(game::OamBuffer + 3);
    inc_zp(0x0F);
    inx();
    inx();
    inx();
    inx();
L_DF19:
    ldy_zp(0x11);
L_DF1B:
    if (++codes > PieceCodeLimit) {
        report_once(piece_list_reported, "[Objects] piece list without an end; the draw ends\n");
        return end_piece_list();
    }
    lda_indy(0x00);
    cmp_imm(0xFC);
    if (bcc_back()) {
        // The writer's own entries go on with the tile through the dispatcher.
        if (writer_entry) {
            dispatch_address(0xDEE6);
            return;
        }
        goto L_DEE6;
    }
L_DF21:
    if (beq()) goto L_DF51;
    cmp_imm(0xFD);
    if (beq()) goto L_DF3B;
    cmp_imm(0xFE);
    if (beq()) goto L_DF32;
L_DF2B:
    stx_zp(game::OamIndex);
L_DF2D:
    lda_imm(0x00);
    sta_zp(game::SpriteAttributes);
    return rts();
L_DF32:
    inc_zp(0x0F);
    inc_zp(0x0F);
    inc_zp(0x11);
    jmp();
    goto L_DF19;
L_DF3B:
    iny();
    asl_zp(game::SpriteAttributes);
    if (bcc()) goto L_DF45;
    if (jsr(0xDF40, func_E038)) return;
    if (bne()) goto L_DF4B;
L_DF45:
    lsr_zp(game::SpriteAttributes);
    lda_indy(0x00);
    sta_zp(0x05);
L_DF4B:
    iny();
    sty_zp(0x11);
    jmp();
    goto L_DF1B;
L_DF51:
    iny();
    lda_indy(0x00);
    clc();
    adc_zp(0x10);
    sta_zp(0x10);
    inc_zp(0x11);
    inc_zp(0x11);
    ldy_zp(0x11);
    lda_indy(0x00);
    clc();
    adc_zp(0x0E);
    sta_zp(0x0E);
    inc_zp(0x11);
    jmp();
    goto L_DF19;
}

void func_DEE6() { ROUTINE_ENTRY(func_DEE6, 0); }
void func_DF21() { ROUTINE_ENTRY(func_DEE6, 1); }
void func_DEF5() { ROUTINE_ENTRY(func_DEE6, 2); }
void func_DF19() { ROUTINE_ENTRY(func_DEE6, 3); }
void func_DF1B() { ROUTINE_ENTRY(func_DEE6, 4); }
void func_DF2D() { ROUTINE_ENTRY(func_DEE6, 5); }

// Placement offsets. Y = the index of the pair's byte in the placement table
// at ($02). A byte $80-$8F is a phase entry: the offset comes from the phase
// counter ($65 while the player is handled, else the enemy's +6) and the
// base byte 12 further on. The vertical flip (bit 7 of $04) turns a row
// offset r into $F8 - r, the horizontal flip (bit 6) a column offset. A is
// the offset, the carry clear. Entries: 0 $DF6B (row), 1 $DFBD (column phase
// value with the enemy byte loaded), 2 $DF92 (row phase lookup with Y = k),
// 3 $DFAA (column phase test), 4 $DF75 (row flip tail), 5 $DF91 (row phase
// from TAY), 6 $DFAD (column flip tail), 7 $DFA3 (column), 8 $DFD4 (the base
// byte added).
//
//   DF6B  LDA ($02),Y
//   DF6D  PHA
//   DF6E  AND #$F0
//   DF70  CMP #$80
//   DF72  BEQ $DF80        phase entry
//   DF74  PLA
//   DF75  BIT $04
//   DF77  BPL $DF7E        no vertical flip
//   DF79  EOR #$FF
//   DF7B  SEC
//   DF7C  ADC #$F8         $F8 - offset
//   DF7E  CLC
//   DF7F  RTS
//   DF80  PLA
//   DF81  AND #$0E
//   DF83  LSR A            carry clear
//   DF84  TAY
//   DF85  LDA $E049,Y      PlacementPhaseBases
//   DF88  LDY $55          PlayerUpdateFlag
//   DF8A  BNE $DF9B
//   DF8C  LDY $4B          ObjectSlot
//   DF8E  ADC $0406,Y      the enemy's count
//   DF91  TAY
//   DF92  LDA $E04B,Y      PlacementPhaseRows
//   DF95  JSR $DFD4        + the base byte
//   DF98  JMP $DF75
//   DF9B  ADC $65          the page-3 count
//   DF9D  JMP $DF91
//   DFA3  LDA ($02),Y
//   DFA5  PHA
//   DFA6  AND #$F0
//   DFA8  CMP #$80
//   DFAA  BEQ $DFB8        phase entry
//   DFAC  PLA
//   DFAD  BIT $04
//   DFAF  BVC $DFB6        no horizontal flip
//   DFB1  EOR #$FF
//   DFB3  SEC
//   DFB4  ADC #$F8
//   DFB6  CLC
//   DFB7  RTS
//   DFB8  LDY $4B          ObjectSlot
//   DFBA  LDA $0406,Y      the enemy's count
//   DFBD  LDY $55          PlayerUpdateFlag
//   DFBF  BEQ $DFC3
//   DFC1  LDA $65          the page-3 count
//   DFC3  ASL A
//   DFC4  TAY
//   DFC5  PLA              the entry: bit 0 gives the sign
//   DFC6  LSR A
//   DFC7  TYA
//   DFC8  BCS $DFCE
//   DFCA  EOR #$FF
//   DFCC  ADC #$01
//   DFCE  JSR $DFD4        + the base byte
//   DFD1  JMP $DFAD
//   DFD4  PHA
//   DFD5  LDA $0F
//   DFD7  CLC
//   DFD8  ADC #$0C
//   DFDA  TAY
//   DFDB  PLA
//   DFDC  ADC ($02),Y
//   DFDE  RTS
void func_DF6B(int entry) {
    switch (entry) {
        case 1: goto L_DFBD;
        case 2: goto L_DF92;
        case 3: goto L_DFAA;
        case 4: goto L_DF75;
        case 5: goto L_DF91;
        case 6: goto L_DFAD;
        case 7: goto L_DFA3;
        case 8: goto L_DFD4;
    }
L_DF6B:
    lda_indy(0x02);
    pha();
    and_imm(0xF0);
    cmp_imm(0x80);
    if (beq()) goto L_DF80;
    pla();
L_DF75:
    bit_zp(0x04);
    if (bpl()) goto L_DF7E;
    eor_imm(0xFF);
    sec();
    adc_imm(0xF8);
L_DF7E:
    clc();
    return rts();
L_DF80:
    pla();
    and_imm(0x0E);
    lsr_a();
    tay();
    lda_absy(PlacementPhaseBases);
    ldy_zp(game::PlayerUpdateFlag);
    if (bne()) goto L_DF9B;
    ldy_zp(game::ObjectSlot);
    adc_absy(EnemySpecialCount);
L_DF91:
    tay();
L_DF92:
    lda_absy(PlacementPhaseRows);
    if (jsr_entry(0xDF95, func_DF6B, 8, "func_DFD4")) return;
    jmp();
    goto L_DF75;
L_DF9B:
    adc_zp(game::SpecialDrawCounter);
    jmp();
    goto L_DF91;
L_DFA3:
    lda_indy(0x02);
    pha();
    and_imm(0xF0);
    cmp_imm(0x80);
L_DFAA:
    if (beq()) goto L_DFB8;
    pla();
L_DFAD:
    bit_zp(0x04);
    if (bvc()) goto L_DFB6;
    eor_imm(0xFF);
    sec();
    adc_imm(0xF8);
L_DFB6:
    clc();
    return rts();
L_DFB8:
    ldy_zp(game::ObjectSlot);
    lda_absy(EnemySpecialCount);
L_DFBD:
    ldy_zp(game::PlayerUpdateFlag);
    if (beq()) goto L_DFC3;
    lda_zp(game::SpecialDrawCounter);
L_DFC3:
    asl_a();
    tay();
    pla();
    lsr_a();
    tya();
    if (bcs()) goto L_DFCE;
    eor_imm(0xFF);
    adc_imm(0x01);
L_DFCE:
    if (jsr_entry(0xDFCE, func_DF6B, 8, "func_DFD4")) return;
    jmp();
    goto L_DFAD;
L_DFD4:
    pha();
    lda_zp(0x0F);
    clc();
    adc_imm(0x0C);
    tay();
    pla();
    adc_indy(0x02);
    return rts();
}

void func_DF6B() { ROUTINE_ENTRY(func_DF6B, 0); }
void func_DFBD() { ROUTINE_ENTRY(func_DF6B, 1); }
void func_DF92() { ROUTINE_ENTRY(func_DF6B, 2); }
void func_DFAA() { ROUTINE_ENTRY(func_DF6B, 3); }
void func_DF75() { ROUTINE_ENTRY(func_DF6B, 4); }
void func_DF91() { ROUTINE_ENTRY(func_DF6B, 5); }
void func_DFAD() { ROUTINE_ENTRY(func_DF6B, 6); }
void func_DFA3() { ROUTINE_ENTRY(func_DF6B, 7); }

// The on-screen test: $10 = screen row, $0E = screen column; on the
// scrolling axis only, an object on the other name table is visible when its
// margin $09 reaches past the edge, one on the same name table when it lies
// past the margin. X = 1 visible, 0 hidden; Y = $0A. Entries: 0 $DFDF,
// 1 $DFEE, 2 $E000, 3 $E002, 4 $E004, 5 $E006 (seen at $A006 with bank 7),
// 6 $E011, 7 $E020, 8 $E029, 9 $E02D, 10 $E02E.
//
//   DFDF  LDX #$01
//   DFE1  LDY $0A          object row
//   DFE3  TYA
//   DFE4  SEC
//   DFE5  SBC $FC          ScrollY
//   DFE7  STA $10
//   DFE9  LDA $0B          object column
//   DFEB  SEC
//   DFEC  SBC $FD          ScrollX
//   DFEE  STA $0E
//   DFF0  LDA $49          ScrollDirection
//   DFF2  AND #$02
//   DFF4  BNE $E01C        columns cross screens
//   DFF6  CPY $FC          row >= ScrollY
//   DFF8  LDA $06
//   DFFA  EOR $FF          PpuCtrlShadow
//   DFFC  AND #$01
//   DFFE  BEQ $E012        same screen
//   E000  BCS $E036
//   E002  LDA $10
//   E004  SBC #$0F         the 240-line screen
//   E006  STA $10
//   E008  CLC
//   E009  ADC $09
//   E00B  CMP #$F0
//   E00D  BCC $E037
//   E00F  BCS $E036
//   E011  CLC
//   E012  BCC $E036
//   E014  LDA $09
//   E016  CMP $10
//   E018  BCC $E037
//   E01A  BCS $E036
//   E01C  LDA $06
//   E01E  EOR $FF          PpuCtrlShadow
//   E020  AND #$01
//   E022  BEQ $E02E        same screen
//   E024  BCS $E036
//   E026  LDA $09
//   E028  CLC
//   E029  ADC $0E
//   E02B  BCC $E037
//   E02D  CLC
//   E02E  BCC $E036
//   E030  LDA $09
//   E032  CMP $0E
//   E034  BCC $E037
//   E036  DEX              hidden
//   E037  RTS
void func_DFDF(int entry) {
    switch (entry) {
        case 1: goto L_DFEE;
        case 2: goto L_E000;
        case 3: goto L_E002;
        case 4: goto L_E004;
        case 5: goto L_E006;
        case 6: goto L_E011;
        case 7: goto L_E020;
        case 8: goto L_E029;
        case 9: goto L_E02D;
        case 10: goto L_E02E;
    }
L_DFDF:
    ldx_imm(0x01);
    ldy_zp(0x0A);
    tya();
    sec();
    sbc_zp(game::ScrollY);
    sta_zp(0x10);
    lda_zp(0x0B);
    sec();
    sbc_zp(game::ScrollX);
L_DFEE:
    sta_zp(0x0E);
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_E01C;
    cpy_zp(game::ScrollY);
    lda_zp(0x06);
    eor_zp(game::PpuCtrlShadow);
    and_imm(0x01);
    if (beq()) goto L_E012;
L_E000:
    if (bcs()) goto L_E036;
L_E002:
    lda_zp(0x10);
L_E004:
    sbc_imm(0x0F);
L_E006:
    sta_zp(0x10);
    clc();
    adc_zp(0x09);
    cmp_imm(0xF0);
    if (bcc()) goto L_E037;
    if (bcs()) goto L_E036;
L_E011:
    clc();
L_E012:
    if (bcc()) goto L_E036;
    lda_zp(0x09);
    cmp_zp(0x10);
    if (bcc()) goto L_E037;
    if (bcs()) goto L_E036;
L_E01C:
    lda_zp(0x06);
    eor_zp(game::PpuCtrlShadow);
L_E020:
    and_imm(0x01);
    if (beq()) goto L_E02E;
    if (bcs()) goto L_E036;
    lda_zp(0x09);
    clc();
L_E029:
    adc_zp(0x0E);
    if (bcc()) goto L_E037;
L_E02D:
    clc();
L_E02E:
    if (bcc()) goto L_E036;
    lda_zp(0x09);
    cmp_zp(0x0E);
    if (bcc()) goto L_E037;
L_E036:
    dex();
L_E037:
    return rts();
}

void func_DFDF() {
    ROUTINE_ENTRY(func_DFDF, 0);
}
void func_DFEE() { ROUTINE_ENTRY(func_DFDF, 1); }
void func_E000() { ROUTINE_ENTRY(func_DFDF, 2); }
void func_E002() { ROUTINE_ENTRY(func_DFDF, 3); }
void func_E004() { ROUTINE_ENTRY(func_DFDF, 4); }
void func_A006_b7() { ROUTINE_ENTRY(func_DFDF, 5); }
void func_E011() { ROUTINE_ENTRY(func_DFDF, 6); }
void func_E020() { ROUTINE_ENTRY(func_DFDF, 7); }
void func_E029() { ROUTINE_ENTRY(func_DFDF, 8); }
void func_E02D() { ROUTINE_ENTRY(func_DFDF, 9); }
void func_E02E() { ROUTINE_ENTRY(func_DFDF, 10); }
