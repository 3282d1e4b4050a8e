// Column tests: whether the column of tiles just right or just left of an
// object or enemy is free, walked downward from its top row over
// 2 x half_height rows by the row tests' tile walk. Answer: C set = free
// (also for a half_height of 0 and a column off the tile grid), C clear =
// blocked.
#include "game/animation/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t ObjHalfHeight = game::ObjectTable + 0x1;
constexpr uint16_t ObjHalfWidth = game::ObjectTable + 0x2;
constexpr uint16_t EnemyHalfHeight = game::EnemyExtTable + 0x1;
constexpr uint16_t EnemyHalfWidth = game::EnemyExtTable + 0x2;
}  // namespace

// The column left of the object in ObjectSlot: offset half_width + 8.
//
//   E880  LDX $4B          ObjectSlot
//   E882  LDA $0302,X      half_width
//   E885  CLC
//   E886  ADC #$08
//   E888  JMP $E893
void func_E880() {
    ROUTINE();
    ldx_zp(game::ObjectSlot);
    lda_absx(ObjHalfWidth);
    clc();
    adc_imm(0x08);
    return jmp_to(func_E893);
}

// The column right of the object (offset 0 - half_width), then the common
// part that the enemy tests join at $E89B: EdgeRow = half_height, the tile
// count of the 2 x half_height span from the top row, the start point, and
// the walk down the column (step 8, 0) with A = EdgeColumnPhase.
// Entries: 0 $E88B, 1 $E8AA, 2 $E893 (A = the column offset, X = the slot),
// 3 $E89B (Y = half_height, Z from it), 4 the code at $E8B9 seen at $A8B9
// while bank 7 is mapped there.
//
//   E88B  LDX $4B          ObjectSlot
//   E88D  LDA #$00
//   E88F  SEC
//   E890  SBC $0302,X      0 - half_width
//   E893  STA $03          EdgeColumn: column offset
//   E895  JSR $E8BE        the slot's point
//   E898  LDY $0301,X      half_height
//   E89B  BNE $E89F
//   E89D  SEC              no height: free
//   E89E  RTS
//   E89F  STY $02          EdgeRow
//   E8A1  LDX #$00
//   E8A3  LDA $08          PointRow
//   E8A5  SEC
//   E8A6  SBC $02
//   E8A8  AND #$07         phase of the top row
//   E8AA  BEQ $E8AD
//   E8AC  INX              partial first tile
//   E8AD  JSR $E8CE        tile count
//   E8B0  STA $04          EdgeTileCount
//   E8B2  JSR $E90F        start point
//   E8B5  LDX #$08         step down the column
//   E8B7  LDY #$00
//   E8B9  LDA $01          EdgeColumnPhase
//   E8BB  JMP $E7DE        the tile walk
void func_E88B(int entry) {
    switch (entry) {
        case 1: goto L_E8AA;
        case 2: goto L_E893;
        case 3: goto L_E89B;
        case 4: goto L_E8B9;
    }
L_E88B:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x00);
    sec();
    sbc_absx(ObjHalfWidth);
L_E893:
    sta_zp(game::EdgeColumn);
    if (jsr(0xE895, func_E8BE)) return;
    ldy_absx(ObjHalfHeight);
L_E89B:
    if (bne()) goto L_E89F;
    sec();
    return rts();
L_E89F:
    sty_zp(game::EdgeRow);
    ldx_imm(0x00);
    lda_zp(game::PointRow);
    sec();
    sbc_zp(game::EdgeRow);
    and_imm(0x07);
L_E8AA:
    if (beq()) goto L_E8AD;
    inx();
L_E8AD:
    if (jsr(0xE8AD, func_E8CE)) return;
    sta_zp(game::EdgeTileCount);
    if (jsr(0xE8B2, func_E90F)) return;
    ldx_imm(0x08);
    ldy_imm(0x00);
L_E8B9:
    lda_zp(game::EdgeColumnPhase);
    return jmp_to(func_E7DE);
}

void func_E88B() { ROUTINE_ENTRY(func_E88B, 0); }
void func_E8AA() { ROUTINE_ENTRY(func_E88B, 1); }
void func_E893() { ROUTINE_ENTRY(func_E88B, 2); }
void func_E89B() { ROUTINE_ENTRY(func_E88B, 3); }
void func_A8B9_b7() { ROUTINE_ENTRY(func_E88B, 4); }

// The column left of the enemy in ObjectSlot: offset half_width + 8. The
// copies of banks 1-5 differ only in their names.
//
//   E8F1  LDX $4B          ObjectSlot
//   E8F3  LDA $6AF6,X      half_width
//   E8F6  CLC
//   E8F7  ADC #$08
//   E8F9  JMP $E904
void func_E8F1(int entry) {
    ldx_zp(game::ObjectSlot);
    lda_absx(EnemyHalfWidth);
    clc();
    adc_imm(0x08);
    return jmp_to(func_E904);
}

void func_E8F1() { ROUTINE_ENTRY(func_E8F1, 0); }
void func_E8F1_b1() { ROUTINE_ENTRY(func_E8F1, 0); }
void func_E8F1_b2() { ROUTINE_ENTRY(func_E8F1, 0); }
void func_E8F1_b3() { ROUTINE_ENTRY(func_E8F1, 0); }
void func_E8F1_b4() { ROUTINE_ENTRY(func_E8F1, 0); }
void func_E8F1_b5() { ROUTINE_ENTRY(func_E8F1, 0); }

// The column right of the enemy (offset 0 - half_width), then the enemy's
// point and half_height handed to the object test at $E89B.
// Entries: 0 $E8FC (and the copies of banks 1-5), 1 $E900, 2 $E901,
// 3 $E904 (A = the column offset, X = the slot), 4 $E909, 5 $E90C, 6 the
// code at $E900 seen at $A900 while bank 7 is mapped there (its JSR pushes
// and reports an address $4000 lower).
//
//   E8FC  LDX $4B          ObjectSlot
//   E8FE  LDA #$00
//   E900  SEC
//   E901  SBC $6AF6,X      0 - half_width
//   E904  STA $03          EdgeColumn: column offset
//   E906  JSR $E792        the enemy's point
//   E909  LDY $6AF5,X      half_height
//   E90C  JMP $E89B
void func_E8FC(int entry) {
    const uint16_t view = entry == 6 ? 0x4000 : 0;
    switch (entry) {
        case 1: goto L_E900;
        case 2: goto L_E901;
        case 3: goto L_E904;
        case 4: goto L_E909;
        case 5: goto L_E90C;
        case 6: goto L_E900;
    }
L_E8FC:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x00);
L_E900:
    sec();
L_E901:
    sbc_absx(EnemyHalfWidth);
L_E904:
    sta_zp(game::EdgeColumn);
    if (jsr(static_cast<uint16_t>(0xE906 - view), func_E792)) return;
L_E909:
    ldy_absx(EnemyHalfHeight);
L_E90C:
    return jmp_to(func_E89B);
}

void func_E8FC() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E8FC_b1() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E8FC_b2() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E8FC_b3() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E8FC_b4() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E8FC_b5() { ROUTINE_ENTRY(func_E8FC, 0); }
void func_E900_b1() { ROUTINE_ENTRY(func_E8FC, 1); }
void func_E901_b1() { ROUTINE_ENTRY(func_E8FC, 2); }
void func_E904() { ROUTINE_ENTRY(func_E8FC, 3); }
void func_E909() { ROUTINE_ENTRY(func_E8FC, 4); }
void func_E90C() { ROUTINE_ENTRY(func_E8FC, 5); }
void func_A900_b7() { ROUTINE_ENTRY(func_E8FC, 6); }
