// Room builder step: the resumable state machine on RoomNumber that starts a
// room (clean-up, map-position entries, room data, clear), resumes its data
// after a pause marker, ends it, and runs the five post-build steps; the
// room-data loop and its pointer step.
#include "game/core/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/scroll/routines.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// RoomRamBase for the name table being built: $6000 or $6400. Entry 1 ($EA10)
// only stores A as the low byte.
//
//   EA05  JSR $EB85          name table of the room being built
//   EA08  ASL A
//   EA09  ASL A
//   EA0A  ORA #$60
//   EA0C  STA $3A            RoomRamBase, high
//   EA0E  LDA #$00
//   EA10  STA $39            RoomRamBase, low
//   EA12  RTS
void func_EA05(int entry) {
    switch (entry) {
        case 1: goto L_EA10;
    }
L_EA05:
    if (jsr(0xEA05, func_EB85)) return;
    asl_a();
    asl_a();
    ora_imm(0x60);
    sta_zp(game::RoomRamBase + 1);
    lda_imm(0x00);
L_EA10:
    sta_zp(game::RoomRamBase);
    return rts();
}

void func_EA05() { ROUTINE_ENTRY(func_EA05, 0); }
void func_EA10() { ROUTINE_ENTRY(func_EA05, 1); }

// ---------------------------------------------------------------------------
// One post-build step: RoomNumber $F0-$F4 selects the entry, and RoomNumber
// moves on before it runs: $F1 sends the upper attribute half, $F3 the lower
// one, $F4 ends the build.
//
//   EA13  LDA $5A            RoomNumber
//   EA15  AND #$0F
//   EA17  INC $5A
//   EA19  JSR <jump-table routine>
//   EA1C  .word $C45C, $E5E2, $C45C, $E5E2, $EA26
void func_EA13() {
    ROUTINE();
    lda_zp(game::RoomNumber);
    and_imm(0x0F);
    inc_zp(game::RoomNumber);
    switch (jump_table(0xEA19)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_E5E2);
        case 2: return transfer(func_C45C);
        case 3: return transfer(func_E5E2);
        case 4: return transfer(func_EA26);
        default: return jump_table_miss(0xEA19);
    }
}

// ---------------------------------------------------------------------------
// The last post-build step: the builder is idle again.
//
//   EA26  LDA #$FF
//   EA28  STA $5A            RoomNumber
//   EA2A  RTS
void func_EA26() {
    ROUTINE();
    lda_imm(0xFF);
    sta_zp(game::RoomNumber);
    return rts();
}

// The return that ends an idle step.
//   EA2A  RTS
void func_EA2A() {
    ROUTINE();
    return rts();
}

// ---------------------------------------------------------------------------
// One builder step. $FF: idle; $FE: resume the paused data; $F0-$FD: a
// post-build step; otherwise start the room: free the name table's objects, set
// up the cell's map-position entries, read the palette, clear the half and
// decode the data. Entry 1 ($EA2D) starts at the comparison, with A = RoomNumber.
//
//   EA2B  LDA $5A            RoomNumber
//   EA2D  CMP #$FF
//   EA2F  BEQ $EA2A          idle
//   EA31  CMP #$FE
//   EA33  BEQ $EAAA          resume the data after a pause
//   EA35  CMP #$F0
//   EA37  BCS $EA13          post-build step
//   EA39  JSR $EC9B          free the objects of the name table
//   EA3C  JSR $ED98          the cell's map-position entries
//   EA3F  LDA $5A
//   EA41  ASL A
//   EA42  TAY
//   EA43  LDA ($3B),Y        room table
//   EA45  STA $33            RoomDataPointer
//   EA47  INY
//   EA48  LDA ($3B),Y
//   EA4A  STA $34
//   EA4C  LDY #$00
//   EA4E  LDA ($33),Y
//   EA50  STA $68            RoomPalette
//   EA52  LDA #$01
//   EA54  JSR $EAC0          past the palette byte
//   EA57  JSR $EA05          RoomRamBase
//   EA5A  JSR $EFF8          clear the half
//   EA5D  JMP $EAAA          decode the data
void func_EA2B(int entry) {
    switch (entry) {
        case 1: goto L_EA2D;
    }
L_EA2B:
    lda_zp(game::RoomNumber);
L_EA2D:
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xEA2A);
    cmp_imm(0xFE);
    if (beq()) return transfer_dispatch(0xEAAA);
    cmp_imm(0xF0);
    if (bcs()) return transfer_dispatch(0xEA13);
    if (jsr(0xEA39, func_EC9B)) return;
    if (jsr(0xEA3C, func_ED98)) return;
    lda_zp(game::RoomNumber);
    asl_a();
    tay();
    lda_indy(game::AreaPointers);
    sta_zp(game::RoomDataPointer);
    iny();
    lda_indy(game::AreaPointers);
    sta_zp(game::RoomDataPointer + 1);
    ldy_imm(0x00);
    lda_indy(game::RoomDataPointer);
    sta_zp(game::RoomPalette);
    lda_imm(0x01);
    if (jsr(0xEA54, func_EAC0)) return;
    if (jsr(0xEA57, func_EA05)) return;
    if (jsr(0xEA5A, func_EFF8)) return;
    return jmp_to(func_EAAA);
}

void func_EA2B() { ROUTINE_ENTRY(func_EA2B, 0); }
void func_EA2D() { ROUTINE_ENTRY(func_EA2B, 1); }

// ---------------------------------------------------------------------------
// The room-data loop, Y = 0 and the record at RoomDataPointer: $FF ends the
// room, $FD starts the object list (Pointer0 at the marker, A = 1), $FE
// pauses (RoomNumber = $FE, the pointer past the marker), anything else is a
// structure placement, whose code goes on with the following records.
//
// Entries 1-6 take no part in the loop: each runs the projectile update
// func_FBEC from one of its instructions until it returns. Any other index
// is reported and runs nothing. Entries: 0 $EAAA, 1 $FC29, 2 $FC05,
// 3 $FC20, 4 $FC10, 5 $FBFF, 6 $FC0E.
//
//   EAAA  LDY #$00
//   EAAC  LDA ($33),Y        RoomDataPointer
//   EAAE  CMP #$FF
//   EAB0  BEQ $EAF4          end of the room
//   EAB2  CMP #$FD
//   EAB4  BEQ $EACA          object list
//   EAB6  CMP #$FE
//   EAB8  BNE $EA60          a structure
//   EABA  STA $5A            RoomNumber = $FE: paused
//   EABC  LDA #$01
//   EABE  BNE $EAC0
//   EAC0  CLC
//   EAC1  ADC $33
//   EAC3  STA $33
//   EAC5  BCC $EAC9
//   EAC7  INC $34
//   EAC9  RTS
//   EACA  LDA $33
//   EACC  STA $00
//   EACE  LDA $34
//   EAD0  STA $01
//   EAD2  LDA #$01
void func_EAAA(int entry) {
    if (entry < 0 || entry > 6) return entry_unserved(__func__, entry);
    switch (entry) {
        case 1: return func_FBEC(7);  // $FC29
        case 2: return func_FBEC(3);  // $FC05
        case 3: return func_FBEC(6);  // $FC20
        case 4: return func_FBEC(5);  // $FC10
        case 5: return func_FBEC(2);  // $FBFF
        case 6: return func_FBEC(4);  // $FC0E
    }
L_EAAA:
    ldy_imm(0x00);
    lda_indy(game::RoomDataPointer);
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xEAF4);
    cmp_imm(0xFD);
    if (beq()) goto L_EACA;
    cmp_imm(0xFE);
    if (bne()) return transfer_dispatch(0xEA60);
    sta_zp(game::RoomNumber);
    lda_imm(0x01);
    if (bne()) goto L_EAC0;
L_EAC0:
    clc();
    adc_zp(game::RoomDataPointer);
    sta_zp(game::RoomDataPointer);
    if (bcc()) goto L_EAC9;
    inc_zp(game::RoomDataPointer + 1);
L_EAC9:
    return rts();
L_EACA:
    lda_zp(game::RoomDataPointer);
    sta_zp(game::Pointer0);
    lda_zp(game::RoomDataPointer + 1);
    sta_zp(game::Pointer0 + 1);
    lda_imm(0x01);
    return transfer(func_EAD4);
}

void func_EAAA() { ROUTINE_ENTRY(func_EAAA, 0); }

// ---------------------------------------------------------------------------
// RoomDataPointer += A.
//
//   EAC0  CLC
//   EAC1  ADC $33            RoomDataPointer
//   EAC3  STA $33
//   EAC5  BCC $EAC9
//   EAC7  INC $34
//   EAC9  RTS
void func_EAC0() {
    ROUTINE();
    clc();
    adc_zp(game::RoomDataPointer);
    sta_zp(game::RoomDataPointer);
    if (bcc()) goto L_EAC9;
    inc_zp(game::RoomDataPointer + 1);
L_EAC9:
    return rts();
}

// ---------------------------------------------------------------------------
// End of the room's data: the first post-build state, the direction of this
// room, and its first strip at once (row strip when scrolling vertically).
//
//   EAF4  LDX #$F0
//   EAF6  STX $5A            RoomNumber
//   EAF8  LDA $49            ScrollDirection
//   EAFA  STA $4A            LastScrollDirection
//   EAFC  AND #$02
//   EAFE  BNE $EB03
//   EB00  JMP $E57C          first row strip
//   EB03  JMP $E70C          first column strip
void func_EAF4(int entry) {
    switch (entry) {
        case 1: goto L_EAF6;
    }
    ldx_imm(0xF0);
L_EAF6:
    stx_zp(game::RoomNumber);
    lda_zp(game::ScrollDirection);
    sta_zp(game::LastScrollDirection);
    and_imm(0x02);
    if (bne()) goto L_EB03;
    return jmp_to(func_E57C);
L_EB03:
    return jmp_to(func_E70C);
}

void func_EAF4() { ROUTINE_ENTRY(func_EAF4, 0); }

