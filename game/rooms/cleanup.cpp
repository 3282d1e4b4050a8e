// Object clean-up of a name table: before a room is built into name table N,
// the records that belong to the room N showed are freed, and DoorBits are
// trimmed; the door-like slots' release is also used on its own.
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "game/collision/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// Both DoorBits bytes AND ((ScrollDirection - 1) XOR 3); then with N from
// the name-table selector: enemies of slots $50-$00 on N that are not
// active, zero-page objects on N, busy door-like slots with +B = 0, DoorBits
// of N XOR 1, page-5 records of N (bit 2 of +9), shots on N with status 5 or
// more, the lift, the $0700 records whose +4 is 0, the pair object, respawn
// records and item records of N; then the area's clean-up hook with Y = N,
// X = 8.
//
//   EC9B  LDX $49            ScrollDirection
//   EC9D  DEX
//   EC9E  LDY #$00
//   ECA0  JSR $ED51
//   ECA3  INY
//   ECA4  JSR $ED51
//   ECA7  JSR $EB85          N
//   ECAA  TAY
//   ECAB  LDX #$50
//   ECAD  TYA
//   ECAE  EOR $6AFB,X        EnemyExtRecord +7 name table
//   ECB1  LSR A
//   ECB2  BCS $ECBE          other name table
//   ECB4  LDA $0405,X        EnemyRecord +5 flags
//   ECB7  AND #$02
//   ECB9  BNE $ECBE          active
//   ECBB  STA $6AF4,X        status 0
//   ECBE  JSR $F1F4          X -= $10
//   ECC1  BPL $ECAD
//   ECC3  LDX #$18
//   ECC5  TYA
//   ECC6  EOR $B3,X          ZpObjectTable +3 name table
//   ECC8  LSR A
//   ECC9  BCS $ECCF
//   ECCB  LDA #$00
//   ECCD  STA $B0,X
//   ECCF  TXA
//   ECD0  SEC
//   ECD1  SBC #$08
//   ECD3  TAX
//   ECD4  BPL $ECC5
//   ECD6  JSR $ED65          door-like slots
//   ECD9  JSR $ED5B          DoorBits of N XOR 1
//   ECDC  JSR $EB85
//   ECDF  ASL A
//   ECE0  ASL A
//   ECE1  TAY                N * 4
//   ECE2  LDX #$C0
//   ECE4  TYA
//   ECE5  EOR $0509,X        AuxRecord +9
//   ECE8  AND #$04
//   ECEA  BNE $ECEF
//   ECEC  STA $0500,X        AuxRecord +0 status
//   ECEF  JSR $F1F4
//   ECF2  CMP #$F0
//   ECF4  BNE $ECE4
//   ECF6  TYA
//   ECF7  LSR A
//   ECF8  LSR A
//   ECF9  TAY                N
//   ECFA  LDX #$D0
//   ECFC  JSR $ED7A          shot slots
//   ECFF  LDX #$E0
//   ED01  JSR $ED7A
//   ED04  LDX #$F0
//   ED06  JSR $ED7A
//   ED09  TYA
//   ED0A  SEC
//   ED0B  SBC $032C          LiftObject +C name table
//   ED0E  BNE $ED13
//   ED10  STA $0320          LiftObject +0 status
//   ED13  LDX #$1E
//   ED15  LDA $0704,X
//   ED18  BNE $ED1F
//   ED1A  LDA #$FF
//   ED1C  STA $0700,X
//   ED1F  TXA
//   ED20  SEC
//   ED21  SBC #$06
//   ED23  TAX
//   ED24  BPL $ED15
//   ED26  CPY $036C          PairObject +C name table
//   ED29  BNE $ED30
//   ED2B  LDA #$00
//   ED2D  STA $0360          PairObject +0 status
//   ED30  LDX #$18
//   ED32  TYA
//   ED33  CMP $072C,X        RespawnTable +4 name table
//   ED36  BNE $ED3D
//   ED38  LDA #$FF
//   ED3A  STA $0728,X        RespawnTable +0 kind
//   ED3D  TXA
//   ED3E  SEC
//   ED3F  SBC #$08
//   ED41  TAX
//   ED42  BPL $ED32
//   ED44  LDX #$00
//   ED46  JSR $ED8C          item records
//   ED49  LDX #$08
//   ED4B  JSR $ED8C
//   ED4E  JMP $95AE          the area's clean-up hook, Y = N, X = 8
void func_EC9B(int entry) {
    switch (entry) {
        case 1: goto L_ECAD;
        case 2: goto L_ECB1;
        case 3: goto L_ECC5;
        case 4: goto L_ECC9;
        case 5: goto L_ECD0;
        case 6: goto L_ECD1;
        case 7: goto L_ECE4;
        case 8: goto L_ED01;
        case 9: goto L_ED04;
        case 10: goto L_ED0E;
        case 11: goto L_ED10;
        case 12: goto L_ED15;
        case 13: goto L_ED18;
        case 14: goto L_ED20;
        case 15: goto L_ED21;
        case 16: goto L_ED32;
        case 17: goto L_ED38;
    }
    ldx_zp(game::ScrollDirection);
    dex();
    ldy_imm(0x00);
    if (jsr(0xECA0, func_ED51)) return;
    iny();
    if (jsr(0xECA4, func_ED51)) return;
    if (jsr(0xECA7, func_EB85)) return;
    tay();
    ldx_imm(0x50);
L_ECAD:
    tya();
    eor_absx(game::EnemyExtTable + 0x7);
L_ECB1:
    lsr_a();
    if (bcs()) goto L_ECBE;
    lda_absx(game::EnemyTable + 0x5);
    and_imm(0x02);
    if (bne()) goto L_ECBE;
    sta_absx(game::EnemyExtTable);
L_ECBE:
    if (jsr(0xECBE, func_F1F4)) return;
    if (bpl_back()) goto L_ECAD;
    ldx_imm(0x18);
L_ECC5:
    tya();
    eor_zpx(game::ZpObjectTable + 0x3);
    lsr_a();
L_ECC9:
    if (bcs()) goto L_ECCF;
    lda_imm(0x00);
    sta_zpx(game::ZpObjectTable);
L_ECCF:
    txa();
L_ECD0:
    sec();
L_ECD1:
    sbc_imm(0x08);
    tax();
    if (bpl_back()) goto L_ECC5;
    if (jsr(0xECD6, func_ED65)) return;
    if (jsr(0xECD9, func_ED5B)) return;
    if (jsr(0xECDC, func_EB85)) return;
    asl_a();
    asl_a();
    tay();
    ldx_imm(0xC0);
L_ECE4:
    tya();
    eor_absx(game::AuxObjectTable + 0x9);
    and_imm(0x04);
    if (bne()) goto L_ECEF;
    sta_absx(game::AuxObjectTable);
L_ECEF:
    if (jsr(0xECEF, func_F1F4)) return;
    cmp_imm(0xF0);
    if (bne_back()) goto L_ECE4;
    tya();
    lsr_a();
    lsr_a();
    tay();
    ldx_imm(0xD0);
    if (jsr(0xECFC, func_ED7A)) return;
    ldx_imm(0xE0);
L_ED01:
    if (jsr(0xED01, func_ED7A)) return;
L_ED04:
    ldx_imm(0xF0);
    if (jsr(0xED06, func_ED7A)) return;
    tya();
    sec();
    sbc_abs(game::LiftObject + 0xC);
L_ED0E:
    if (bne()) goto L_ED13;
L_ED10:
    sta_abs(game::LiftObject);
L_ED13:
    ldx_imm(0x1E);
L_ED15:
    lda_absx(game::ResetRecords + 0x4);
L_ED18:
    if (bne()) goto L_ED1F;
    lda_imm(0xFF);
    sta_absx(game::ResetRecords);
L_ED1F:
    txa();
L_ED20:
    sec();
L_ED21:
    sbc_imm(0x06);
    tax();
    if (bpl_back()) goto L_ED15;
    cpy_abs(game::PairObject + 0xC);
    if (bne()) goto L_ED30;
    lda_imm(0x00);
    sta_abs(game::PairObject);
L_ED30:
    ldx_imm(0x18);
L_ED32:
    tya();
    cmp_absx(game::RespawnTable + 0x4);
    if (bne()) goto L_ED3D;
L_ED38:
    lda_imm(0xFF);
    sta_absx(game::RespawnTable);
L_ED3D:
    txa();
    sec();
    sbc_imm(0x08);
    tax();
    if (bpl_back()) goto L_ED32;
    ldx_imm(0x00);
    if (jsr(0xED46, func_ED8C)) return;
    ldx_imm(0x08);
    if (jsr(0xED4B, func_ED8C)) return;
    return jmp_dispatch(0x95AE);
}

void func_EC9B() { ROUTINE_ENTRY(func_EC9B, 0); }

// ---------------------------------------------------------------------------
// DoorBits[Y] AND= (X XOR 3).
//
//   ED51  TXA
//   ED52  EOR #$03
//   ED54  AND $006C,Y        DoorBits
//   ED57  STA $006C,Y
//   ED5A  RTS
void func_ED51(int entry) {
    switch (entry) {
        case 1: goto L_ED52;
    }
    txa();
L_ED52:
    eor_imm(0x03);
    and_absy(game::DoorBits);
    sta_absy(game::DoorBits);
    return rts();
}

void func_ED51() { ROUTINE_ENTRY(func_ED51, 0); }

// The store and return that end the DoorBits routines.
//   ED57  STA $006C,Y        DoorBits
//   ED5A  RTS
void func_ED57() {
    ROUTINE();
    sta_absy(game::DoorBits);
    return rts();
}

// ---------------------------------------------------------------------------
// DoorBits of the name table other than N = 0.
//
//   ED5B  JSR $EB85
//   ED5E  EOR #$01
//   ED60  TAY
//   ED61  LDA #$00
//   ED63  BEQ $ED57
void func_ED5B() {
    ROUTINE();
    if (jsr(0xED5B, func_EB85)) return;
    eor_imm(0x01);
    tay();
    lda_imm(0x00);
    if (beq()) return transfer_dispatch(0xED57);
}

// ---------------------------------------------------------------------------
// Door-like slots $B0-$80: a busy slot whose +B is 0 is freed. X = $70 on
// return.
//
//   ED65  LDX #$B0
//   ED67  LDA $0300,X        ObjectRecord +0 status
//   ED6A  BEQ $ED74
//   ED6C  LDA $030B,X        +B
//   ED6F  BNE $ED74
//   ED71  STA $0300,X
//   ED74  JSR $F1F4          X -= $10
//   ED77  BMI $ED67
//   ED79  RTS
void func_ED65() {
    ROUTINE();
    ldx_imm(0xB0);
L_ED67:
    lda_absx(game::ObjectTable);
    if (beq()) goto L_ED74;
    lda_absx(game::ObjectTable + 0xB);
    if (bne()) goto L_ED74;
    sta_absx(game::ObjectTable);
L_ED74:
    if (jsr(0xED74, func_F1F4)) return;
    if (bmi_back()) goto L_ED67;
    return rts();
}

// ---------------------------------------------------------------------------
// Shot slot X on name table Y: status 5 or more with a bit-0 match gets
// status (Y XOR +C) >> 1.
//
//   ED7A  LDA $0300,X        ObjectRecord +0 status
//   ED7D  CMP #$05
//   ED7F  BCC $ED8B
//   ED81  TYA
//   ED82  EOR $030C,X        +C name table
//   ED85  LSR A
//   ED86  BCS $ED8B
//   ED88  STA $0300,X
//   ED8B  RTS
void func_ED7A() {
    ROUTINE();
    lda_absx(game::ObjectTable);
    cmp_imm(0x05);
    if (bcc()) goto L_ED8B;
    tya();
    eor_absx(game::ObjectTable + 0xC);
    lsr_a();
    if (bcs()) goto L_ED8B;
    sta_absx(game::ObjectTable);
L_ED8B:
    return rts();
}

// ---------------------------------------------------------------------------
// Item record X on name table Y is freed (kind $FF).
//
//   ED8C  TYA
//   ED8D  CMP $074B,X        ItemRecords +3 name table
//   ED90  BNE $ED97
//   ED92  LDA #$FF
//   ED94  STA $0748,X        ItemRecords +0 kind
//   ED97  RTS
void func_ED8C(int entry) {
    switch (entry) {
        case 1: goto L_ED8D;
        case 2: goto L_ED97;
    }
    tya();
L_ED8D:
    cmp_absx(game::ItemRecords + 0x3);
    if (bne()) goto L_ED97;
    lda_imm(0xFF);
    sta_absx(game::ItemRecords);
L_ED97:
    return rts();
}

void func_ED8C() { ROUTINE_ENTRY(func_ED8C, 0); }

