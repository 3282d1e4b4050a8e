// Strip loader: after each scroll step one room-builder step and, once the
// room is finished, the row or column of RoomRam that the scroll exposes
// (at one fine-scroll phase in eight, while the direction is the room's) as
// a record of the write buffer; the attribute halves of a new room.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// The end of the down step at the wrap: the name tables swap and ScrollY
// becomes 0, then the code of $E53F.
//
//   E539  JSR $E9B7          name-table swap
//   E53C  LDX #$FF
//   E53E  INX
//   E53F  STX $FC            ScrollY
//   E541  JSR $E54A
//   E544  CLC
//   E545  RTS
void func_E539() {
    ROUTINE();
    if (jsr(0xE539, func_E9B7)) return;
    ldx_imm(0xFF);
    inx();
    stx_zp(game::ScrollY);
    if (jsr(0xE541, func_E54A)) return;
    clc();
    return rts();
}

// ---------------------------------------------------------------------------
// ScrollY = X, the builder and strip step, carry clear.
//
//   E53F  STX $FC            ScrollY
//   E541  JSR $E54A
//   E544  CLC
//   E545  RTS
void func_E53F() {
    ROUTINE();
    stx_zp(game::ScrollY);
    if (jsr(0xE541, func_E54A)) return;
    clc();
    return rts();
}

// The return of the row routines' failed tests.
//   E549  RTS
void func_E549() {
    ROUTINE();
    return rts();
}

// ---------------------------------------------------------------------------
// One room-builder step, then, once RoomNumber is $FF, the row or column
// strip by the axis. Entry 1 ($E54D) is the strip decision alone.
//
//   E54A  JSR $EA2B          room-builder step
//   E54D  LDX $5A            RoomNumber
//   E54F  INX
//   E550  BNE $E549          a room is being built
//   E552  LDA $49            ScrollDirection
//   E554  AND #$02
//   E556  BEQ $E55B
//   E558  JMP $E701          column strip
//   E55B  JMP $E571          row strip
void func_E54A(int entry) {
    switch (entry) {
        case 1: goto L_E54D;
    }
L_E54A:
    if (jsr(0xE54A, func_EA2B)) return;
L_E54D:
    ldx_zp(game::RoomNumber);
    inx();
    if (bne()) return transfer_dispatch(0xE549);
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
    if (beq()) goto L_E55B;
    return jmp_to(func_E701);
L_E55B:
    return jmp_to(func_E571);
}

void func_E54A() { ROUTINE_ENTRY(func_E54A, 0); }
void func_E54D() { ROUTINE_ENTRY(func_E54A, 1); }

// ---------------------------------------------------------------------------
// Y = n, the name table of the room being built or scrolled in; A = its
// picture-processor high byte, X = its RoomRam high byte.
//
//   E564  JSR $EB85
//   E567  AND #$01
//   E569  TAY
//   E56A  LDA $E560,Y        StripNameTableHigh
//   E56D  LDX $E562,Y        StripRoomRamHigh
//   E570  RTS
void func_E564() {
    ROUTINE();
    if (jsr(0xE564, func_EB85)) return;
    and_imm(0x01);
    tay();
    lda_absy(0xE560);
    ldx_absy(0xE562);
    return rts();
}

// ---------------------------------------------------------------------------
// The row strip with its phase test, the strip writer and the attribute
// writer from its compare. A strip: at ScrollY AND 7 = the direction's phase
// (or without the test from $E57C), while ScrollDirection equals
// LastScrollDirection: the row (ScrollY >> 3) x 32 of RoomRam n to name
// table n as one record (address, control $20 or $9E, 32 or 30 bytes). The
// writers end through the terminator routine, which returns to the caller
// of the strip chain; on a full buffer an append routine does the same,
// dropping the record. Entry 17 ($E5E0) runs the control-byte table and the
// next byte as JSR $A29E, then CPY #$A5 and a two-cycle NOP, then the
// attribute writer's compare. From $E626 the body holds the left pixel step
// (its entries 3, 9, 10, 15, 19, 20, 23, 25 and 27).
//
//   E571  LDX $49            ScrollDirection
//   E573  LDA $FC            ScrollY
//   E575  AND #$07
//   E577  CMP $E55E,X        RowStripPhase
//   E57A  BNE $E549
//   E57C  LDX $49
//   E57E  CPX $4A            LastScrollDirection
//   E580  BNE $E549
//   E582  LDA $FC
//   E584  AND #$F8           row x 8
//   E586  STA $00
//   E588  LDA #$00
//   E58A  ASL $00
//   E58C  ROL A
//   E58D  ASL $00
//   E58F  ROL A              $00:A = row x 32
//   E590  STA $01
//   E592  JSR $E564          name-table addresses
//   E595  ORA $01
//   E597  STA $03            picture-processor address, high
//   E599  TXA
//   E59A  ORA $01
//   E59C  STA $01            RoomRam pointer, high
//   E59E  LDA $00
//   E5A0  STA $02            picture-processor address, low
//   E5A2  LDA $49
//   E5A4  LSR A
//   E5A5  TAX
//   E5A6  LDA $E5E0,X        StripControlBytes
//   E5A9  STA $04
//   E5AB  LDY #$01
//   E5AD  STY $1B            PpuBufferReady
//   E5AF  DEY
//   E5B0  LDX $07A0          buffer count
//   E5B3  LDA $03
//   E5B5  JSR $C36B          append
//   E5B8  LDA $02
//   E5BA  JSR $C36B
//   E5BD  LDA $04
//   E5BF  JSR $C3C6          control byte, $05 = count
//   E5C2  LDA ($00),Y
//   E5C4  JSR $C36B
//   E5C7  STY $06
//   E5C9  LDY #$01
//   E5CB  BIT $04
//   E5CD  BPL $E5D1
//   E5CF  LDY #$20           a column: the next row
//   E5D1  JSR $C2A8          Pointer0 += Y
//   E5D4  LDY $06
//   E5D6  DEC $05
//   E5D8  BNE $E5C2
//   E5DA  STX $07A0
//   E5DD  JSR $C376          terminator; returns to the strip chain's caller
//   E5E0  JSR $A29E          the table bytes $20 $9E and $A2 run as code
//   E5E3  CPY #$A5
//   E5E5  NOP
//   E5E6  CMP #$F2
//   E5E8  BEQ $E5EC
//   E5EA  LDX #$E0
//   E5EC  STX $00
//   E5EE  STX $02
//   E5F0  JSR $E564
//   E5F3  ORA #$03
//   E5F5  STA $03
//   E5F7  TXA
//   E5F8  ORA #$03
//   E5FA  STA $01
//   E5FC  LDA #$01
//   E5FE  STA $1B            PpuBufferReady
//   E600  LDX $07A0
//   E603  LDA $03
//   E605  JSR $C36B
//   E608  LDA $02
//   E60A  JSR $C36B
//   E60D  LDA #$20
//   E60F  STA $04
//   E611  JSR $C36B
//   E614  LDY #$00
//   E616  LDA ($00),Y
//   E618  JSR $C36B
//   E61B  INY
//   E61C  DEC $04
//   E61E  BNE $E616
//   E620  STX $07A0
//   E623  JSR $C376
//   E626  LDA $030E          the left pixel step: column
//   E629  SEC
//   E62A  SBC $0302          half_width
//   E62D  AND #$07
//   E62F  BNE $E636
//   E631  JSR $E880          tiles to the left
//   E634  BCC $E663          blocked
//   E636  JSR $D976          stand-on test
//   E639  LDA $030A          contact_bits
//   E63C  AND #$41
//   E63E  CMP #$41
//   E640  CLC
//   E641  BEQ $E663          an object to the left: blocked
//   E643  LDA $51            PlayerScreenColumn
//   E645  CMP #$71
//   E647  BCS $E64E
//   E649  JSR $E6A7          scroll left
//   E64C  BCC $E650
//   E64E  DEC $51
//   E650  LDA $030E
//   E653  BNE $E65E
//   E655  LDA $49            ScrollDirection
//   E657  AND #$02
//   E659  BEQ $E65E
//   E65B  JSR $E249          horizontal axis: the next name table
//   E65E  DEC $030E
//   E661  SEC
//   E662  RTS
//   E663  LDA #$00
//   E665  STA $58            DoorTouch
//   E667  RTS
void func_E571(int entry) {
    switch (entry) {
        case 1: goto L_E603;
        case 2: goto L_E5C4;
        case 3: goto L_E631;
        case 4: goto L_E5D1;
        case 5: goto L_E5BD;
        case 6: goto L_E605;
        case 7: goto L_E614;
        case 8: goto L_E60A;
        case 9: goto L_E64C;
        case 10: goto L_E661;
        case 11: goto L_E60F;
        case 12: goto L_E611;
        case 13: goto L_E5C9;
        case 14: goto L_E599;
        case 15: goto L_E629;
        case 16: goto L_E608;
        case 17: goto L_E5E0;
        case 18: goto L_E60D;
        case 19: goto L_E659;
        case 20: goto L_E640;
        case 21: goto L_E600;
        case 22: goto L_E5C2;
        case 23: goto L_E649;
        case 24: goto L_E61C;
        case 25: goto L_E62F;
        case 26: goto L_E584;
        case 27: goto L_E63C;
        case 28: goto L_E5F0;
        case 29: goto L_E616;
    }
L_E571:
    ldx_zp(game::ScrollDirection);
    lda_zp(game::ScrollY);
    and_imm(0x07);
    cmp_absx(0xE55E);
    if (bne()) return transfer_dispatch(0xE549);
    ldx_zp(game::ScrollDirection);
    cpx_zp(game::LastScrollDirection);
    if (bne()) return transfer_dispatch(0xE549);
    lda_zp(game::ScrollY);
L_E584:
    and_imm(0xF8);
    sta_zp(game::Pointer0);
    lda_imm(0x00);
    asl_zp(game::Pointer0);
    rol_a();
    asl_zp(game::Pointer0);
    rol_a();
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xE592, func_E564)) return;
    ora_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer2 + 1);
L_E599:
    txa();
    ora_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_zp(game::ScrollDirection);
    lsr_a();
    tax();
    lda_absx(0xE5E0);
    sta_zp(game::DeltaRow);
    ldy_imm(0x01);
    sty_zp(game::PpuBufferReady);
    dey();
    ldx_abs(game::PpuWriteBuffer);
    lda_zp(game::Pointer2 + 1);
    if (jsr(0xE5B5, func_C36B)) return;
    lda_zp(game::Pointer2);
    if (jsr(0xE5BA, func_C36B)) return;
L_E5BD:
    lda_zp(game::DeltaRow);
    if (jsr(0xE5BF, func_C3C6)) return;
L_E5C2:
    lda_indy(game::Pointer0);
L_E5C4:
    if (jsr(0xE5C4, func_C36B)) return;
    sty_zp(0x06);
L_E5C9:
    ldy_imm(0x01);
    bit_zp(game::DeltaRow);
    if (bpl()) goto L_E5D1;
    ldy_imm(0x20);
L_E5D1:
    if (jsr(0xE5D1, func_C2A8)) return;
    ldy_zp(0x06);
    dec_zp(game::DeltaColumn);
    if (bne_back()) goto L_E5C2;
    stx_abs(game::PpuWriteBuffer);
    if (jsr(0xE5DD, func_C376)) return;
L_E5E0:
    if (jsr_dispatch(0xE5E0, 0xA29E)) return;
    cpy_imm(0xA5);
    nop();
    cmp_imm(0xF2);
    if (beq()) goto L_E5EC;
    ldx_imm(0xE0);
L_E5EC:
    stx_zp(game::Pointer0);
    stx_zp(game::Pointer2);
L_E5F0:
    if (jsr(0xE5F0, func_E564)) return;
    ora_imm(0x03);
    sta_zp(game::Pointer2 + 1);
    txa();
    ora_imm(0x03);
    sta_zp(game::Pointer0 + 1);
    lda_imm(0x01);
    sta_zp(game::PpuBufferReady);
L_E600:
    ldx_abs(game::PpuWriteBuffer);
L_E603:
    lda_zp(game::Pointer2 + 1);
L_E605:
    if (jsr(0xE605, func_C36B)) return;
L_E608:
    lda_zp(game::Pointer2);
L_E60A:
    if (jsr(0xE60A, func_C36B)) return;
L_E60D:
    lda_imm(0x20);
L_E60F:
    sta_zp(game::DeltaRow);
L_E611:
    if (jsr(0xE611, func_C36B)) return;
L_E614:
    ldy_imm(0x00);
L_E616:
    lda_indy(game::Pointer0);
    if (jsr(0xE618, func_C36B)) return;
    iny();
L_E61C:
    dec_zp(game::DeltaRow);
    if (bne_back()) goto L_E616;
    stx_abs(game::PpuWriteBuffer);
    if (jsr(0xE623, func_C376)) return;
    lda_abs(game::ObjectTable + 0xE);
L_E629:
    sec();
    sbc_abs(game::ObjectTable + 0x2);
    and_imm(0x07);
L_E62F:
    if (bne()) goto L_E636;
L_E631:
    if (jsr(0xE631, func_E880)) return;
    if (bcc()) goto L_E663;
L_E636:
    if (jsr(0xE636, func_D976)) return;
    lda_abs(game::ObjectTable + 0xA);
L_E63C:
    and_imm(0x41);
    cmp_imm(0x41);
L_E640:
    clc();
    if (beq()) goto L_E663;
    lda_zp(game::PlayerScreenColumn);
    cmp_imm(0x71);
    if (bcs()) goto L_E64E;
L_E649:
    if (jsr(0xE649, func_E6A7)) return;
L_E64C:
    if (bcc()) goto L_E650;
L_E64E:
    dec_zp(game::PlayerScreenColumn);
L_E650:
    lda_abs(game::ObjectTable + 0xE);
    if (bne()) goto L_E65E;
    lda_zp(game::ScrollDirection);
    and_imm(0x02);
L_E659:
    if (beq()) goto L_E65E;
    if (jsr(0xE65B, func_E249)) return;
L_E65E:
    dec_abs(game::ObjectTable + 0xE);
L_E661:
    sec();
    return rts();
L_E663:
    lda_imm(0x00);
    sta_zp(game::DoorTouch);
    return rts();
}

void func_E571() { ROUTINE_ENTRY(func_E571, 0); }
void func_E603() { ROUTINE_ENTRY(func_E571, 1); }
void func_E5C4() { ROUTINE_ENTRY(func_E571, 2); }
void func_E631() { ROUTINE_ENTRY(func_E571, 3); }
void func_E5D1() { ROUTINE_ENTRY(func_E571, 4); }
void func_E5BD() { ROUTINE_ENTRY(func_E571, 5); }
void func_E605() { ROUTINE_ENTRY(func_E571, 6); }
void func_E614() { ROUTINE_ENTRY(func_E571, 7); }
void func_E60A() { ROUTINE_ENTRY(func_E571, 8); }
void func_E64C() { ROUTINE_ENTRY(func_E571, 9); }
void func_E661() { ROUTINE_ENTRY(func_E571, 10); }
void func_E60F() { ROUTINE_ENTRY(func_E571, 11); }
void func_E611() { ROUTINE_ENTRY(func_E571, 12); }
void func_E5C9() { ROUTINE_ENTRY(func_E571, 13); }
void func_E599() { ROUTINE_ENTRY(func_E571, 14); }
void func_E629() { ROUTINE_ENTRY(func_E571, 15); }
void func_E608() { ROUTINE_ENTRY(func_E571, 16); }
void func_E5E0() { ROUTINE_ENTRY(func_E571, 17); }
void func_E60D() { ROUTINE_ENTRY(func_E571, 18); }
void func_E659() { ROUTINE_ENTRY(func_E571, 19); }
void func_E640() { ROUTINE_ENTRY(func_E571, 20); }
void func_E600() { ROUTINE_ENTRY(func_E571, 21); }
void func_E5C2() { ROUTINE_ENTRY(func_E571, 22); }
void func_E649() { ROUTINE_ENTRY(func_E571, 23); }
void func_E61C() { ROUTINE_ENTRY(func_E571, 24); }
void func_E62F() { ROUTINE_ENTRY(func_E571, 25); }
void func_E584() { ROUTINE_ENTRY(func_E571, 26); }
void func_E63C() { ROUTINE_ENTRY(func_E571, 27); }
void func_E5F0() { ROUTINE_ENTRY(func_E571, 28); }
void func_E616() { ROUTINE_ENTRY(func_E571, 29); }

// ---------------------------------------------------------------------------
// The row strip without the phase test: the first strip of a new room.
//
//   E57C  LDX $49            ScrollDirection
//   E57E  CPX $4A            LastScrollDirection
//   E580  BNE $E549
//   E582  LDA $FC            ScrollY
//   E584  AND #$F8
//   E586  STA $00
//   E588  LDA #$00
//   E58A  ASL $00
//   E58C  ROL A
//   E58D  ASL $00
//   E58F  ROL A
void func_E57C() {
    ROUTINE();
    ldx_zp(game::ScrollDirection);
    cpx_zp(game::LastScrollDirection);
    if (bne()) return transfer_dispatch(0xE549);
    lda_zp(game::ScrollY);
    and_imm(0xF8);
    sta_zp(game::Pointer0);
    lda_imm(0x00);
    asl_zp(game::Pointer0);
    rol_a();
    asl_zp(game::Pointer0);
    rol_a();
    return transfer(func_E590);
}

// ---------------------------------------------------------------------------
// The strip writer: A:$00 = the strip's offset in the name table.
//
//   E590  STA $01
//   E592  JSR $E564          name-table addresses
//   E595  ORA $01
//   E597  STA $03
//   E599  TXA
//   E59A  ORA $01
//   E59C  STA $01
//   E59E  LDA $00
//   E5A0  STA $02
//   E5A2  LDA $49            ScrollDirection
//   E5A4  LSR A
//   E5A5  TAX
//   E5A6  LDA $E5E0,X        StripControlBytes
//   E5A9  STA $04
//   E5AB  LDY #$01
//   E5AD  STY $1B            PpuBufferReady
//   E5AF  DEY
//   E5B0  LDX $07A0          buffer count
//   E5B3  LDA $03
//   E5B5  JSR $C36B          append
//   E5B8  LDA $02
//   E5BA  JSR $C36B
//   E5BD  LDA $04
//   E5BF  JSR $C3C6          control byte, $05 = count
//   E5C2  LDA ($00),Y
//   E5C4  JSR $C36B
//   E5C7  STY $06
//   E5C9  LDY #$01
//   E5CB  BIT $04
//   E5CD  BPL $E5D1
//   E5CF  LDY #$20
//   E5D1  JSR $C2A8          Pointer0 += Y
//   E5D4  LDY $06
//   E5D6  DEC $05
//   E5D8  BNE $E5C2
//   E5DA  STX $07A0
//   E5DD  JSR $C376          terminator; returns to the strip chain's caller
void func_E590() {
    ROUTINE();
    sta_zp(game::Pointer0 + 1);
    if (jsr(0xE592, func_E564)) return;
    ora_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer2 + 1);
    txa();
    ora_zp(game::Pointer0 + 1);
    sta_zp(game::Pointer0 + 1);
    lda_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_zp(game::ScrollDirection);
    lsr_a();
    tax();
    lda_absx(0xE5E0);
    sta_zp(game::DeltaRow);
    ldy_imm(0x01);
    sty_zp(game::PpuBufferReady);
    dey();
    ldx_abs(game::PpuWriteBuffer);
    lda_zp(game::Pointer2 + 1);
    if (jsr(0xE5B5, func_C36B)) return;
    lda_zp(game::Pointer2);
    if (jsr(0xE5BA, func_C36B)) return;
    lda_zp(game::DeltaRow);
    if (jsr(0xE5BF, func_C3C6)) return;
L_E5C2:
    lda_indy(game::Pointer0);
    if (jsr(0xE5C4, func_C36B)) return;
    sty_zp(0x06);
    ldy_imm(0x01);
    bit_zp(game::DeltaRow);
    if (bpl()) goto L_E5D1;
    ldy_imm(0x20);
L_E5D1:
    if (jsr(0xE5D1, func_C2A8)) return;
    ldy_zp(0x06);
    dec_zp(game::DeltaColumn);
    if (bne_back()) goto L_E5C2;
    stx_abs(game::PpuWriteBuffer);
    if (jsr(0xE5DD, func_C376)) return;
}

// ---------------------------------------------------------------------------
// One attribute half of the new room: the upper half ($x3C0) when RoomNumber
// is $F2, else the lower ($x3E0), from RoomRam n to name table n.
//
//   E5E2  LDX #$C0
//   E5E4  LDA $5A            RoomNumber
//   E5E6  CMP #$F2
//   E5E8  BEQ $E5EC
//   E5EA  LDX #$E0
//   E5EC  STX $00
//   E5EE  STX $02
//   E5F0  JSR $E564
//   E5F3  ORA #$03
//   E5F5  STA $03
//   E5F7  TXA
//   E5F8  ORA #$03
//   E5FA  STA $01
//   E5FC  LDA #$01
//   E5FE  STA $1B            PpuBufferReady
//   E600  LDX $07A0
//   E603  LDA $03
//   E605  JSR $C36B          append
//   E608  LDA $02
//   E60A  JSR $C36B
//   E60D  LDA #$20
//   E60F  STA $04
//   E611  JSR $C36B
//   E614  LDY #$00
//   E616  LDA ($00),Y
//   E618  JSR $C36B
//   E61B  INY
//   E61C  DEC $04
//   E61E  BNE $E616
//   E620  STX $07A0
//   E623  JSR $C376          terminator; returns to the caller
void func_E5E2() {
    ROUTINE();
    ldx_imm(0xC0);
    lda_zp(game::RoomNumber);
    cmp_imm(0xF2);
    if (beq()) goto L_E5EC;
    ldx_imm(0xE0);
L_E5EC:
    stx_zp(game::Pointer0);
    stx_zp(game::Pointer2);
    if (jsr(0xE5F0, func_E564)) return;
    ora_imm(0x03);
    sta_zp(game::Pointer2 + 1);
    txa();
    ora_imm(0x03);
    sta_zp(game::Pointer0 + 1);
    lda_imm(0x01);
    sta_zp(game::PpuBufferReady);
    ldx_abs(game::PpuWriteBuffer);
    lda_zp(game::Pointer2 + 1);
    if (jsr(0xE605, func_C36B)) return;
    lda_zp(game::Pointer2);
    if (jsr(0xE60A, func_C36B)) return;
    lda_imm(0x20);
    sta_zp(game::DeltaRow);
    if (jsr(0xE611, func_C36B)) return;
    ldy_imm(0x00);
L_E616:
    lda_indy(game::Pointer0);
    if (jsr(0xE618, func_C36B)) return;
    iny();
    dec_zp(game::DeltaRow);
    if (bne_back()) goto L_E616;
    stx_abs(game::PpuWriteBuffer);
    if (jsr(0xE623, func_C376)) return;
}

// ---------------------------------------------------------------------------
// The column strip with its phase test: ScrollX AND 7 against the byte at
// $E6FD + ScrollDirection (only $E6FF and $E700 are ever read).
//
//   E701  LDX $49            ScrollDirection
//   E703  LDA $FD            ScrollX
//   E705  AND #$07
//   E707  CMP $E6FD,X        ColumnStripPhase
//   E70A  BNE $E6FE
//   E70C  LDX $49
//   E70E  CPX $4A            LastScrollDirection
//   E710  BNE $E6FE
//   E712  LDA $FD
//   E714  AND #$F8
//   E716  JSR $C2C0          A >> 3: the column
//   E719  STA $00
//   E71B  LDA #$00
//   E71D  JMP $E590
void func_E701() {
    ROUTINE();
    ldx_zp(game::ScrollDirection);
    lda_zp(game::ScrollX);
    and_imm(0x07);
    cmp_absx(0xE6FD);
    if (bne()) return transfer_dispatch(0xE6FE);
    ldx_zp(game::ScrollDirection);
    cpx_zp(game::LastScrollDirection);
    if (bne()) return transfer_dispatch(0xE6FE);
    lda_zp(game::ScrollX);
    and_imm(0xF8);
    if (jsr(0xE716, func_C2C0)) return;
    sta_zp(game::Pointer0);
    lda_imm(0x00);
    return jmp_to(func_E590);
}

// ---------------------------------------------------------------------------
// The column strip without the phase test: the first strip of a new room.
//
//   E70C  LDX $49            ScrollDirection
//   E70E  CPX $4A            LastScrollDirection
//   E710  BNE $E6FE
//   E712  LDA $FD            ScrollX
//   E714  AND #$F8
//   E716  JSR $C2C0          A >> 3: the column
//   E719  STA $00
//   E71B  LDA #$00
//   E71D  JMP $E590
void func_E70C() {
    ROUTINE();
    ldx_zp(game::ScrollDirection);
    cpx_zp(game::LastScrollDirection);
    if (bne()) return transfer_dispatch(0xE6FE);
    lda_zp(game::ScrollX);
    and_imm(0xF8);
    if (jsr(0xE716, func_C2C0)) return;
    sta_zp(game::Pointer0);
    lda_imm(0x00);
    return jmp_to(func_E590);
}

// The return of the column routines' failed tests.
//   E6FE  RTS
void func_E6FE() {
    ROUTINE();
    return rts();
}

// The right step's carry-clear end.
//   E6F9  CLC
//   E6FA  RTS
void func_E6F9() {
    ROUTINE();
    clc();
    return rts();
}

// The right step's carry-set exit.
//   E6FD  SEC
//   E6FE  RTS
void func_E6FD() {
    ROUTINE();
    sec();
    return rts();
}

