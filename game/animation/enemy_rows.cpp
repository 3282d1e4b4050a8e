// Enemy row tests: the tile row just below or just above the enemy slot in
// ObjectSlot, tested with the enemy's point and half-sizes by the object
// row test's walk. Answer: C set = free, C clear = blocked.
#include "game/animation/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
// EnemyRecord and EnemyExtRecord fields (slot X).
constexpr uint16_t EnemyRow = game::EnemyTable + 0x0;
constexpr uint16_t EnemyColumn = game::EnemyTable + 0x1;
constexpr uint16_t EnemyHalfHeight = game::EnemyExtTable + 0x1;
constexpr uint16_t EnemyHalfWidth = game::EnemyExtTable + 0x2;
constexpr uint16_t EnemyNameTable = game::EnemyExtTable + 0x7;
}  // namespace

// The row above the enemy: offset half_height + 8. The copies of banks 1-5
// differ only in their names.
//
//   E770  LDX $4B          ObjectSlot
//   E772  LDA $6AF5,X      half_height
//   E775  CLC
//   E776  ADC #$08
//   E778  JMP $E783
void func_E770(int entry) {
    ldx_zp(game::ObjectSlot);
    lda_absx(EnemyHalfHeight);
    clc();
    adc_imm(0x08);
    return jmp_to(func_E783);
}

void func_E770() { ROUTINE_ENTRY(func_E770, 0); }
void func_E770_b1() { ROUTINE_ENTRY(func_E770, 0); }
void func_E770_b2() { ROUTINE_ENTRY(func_E770, 0); }
void func_E770_b3() { ROUTINE_ENTRY(func_E770, 0); }
void func_E770_b4() { ROUTINE_ENTRY(func_E770, 0); }
void func_E770_b5() { ROUTINE_ENTRY(func_E770, 0); }

// The row below the enemy (offset 0 - half_height), then the common part:
// the enemy's point and half_width handed to the object row test at $E7BD.
// Entries: 0 $E77B (and the copies of banks 1-5), 1 $E783 (A = the row
// offset, X = the slot), 2 $E785 (EdgeRow already stored).
//
//   E77B  LDX $4B          ObjectSlot
//   E77D  LDA #$00
//   E77F  SEC
//   E780  SBC $6AF5,X      0 - half_height
//   E783  STA $02          EdgeRow
//   E785  LDA #$08
//   E787  STA $04          EdgeTileCount
//   E789  JSR $E792        the enemy's point
//   E78C  LDA $6AF6,X      half_width
//   E78F  JMP $E7BD
void func_E77B(int entry) {
    switch (entry) {
        case 1: goto L_E783;
        case 2: goto L_E785;
    }
L_E77B:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x00);
    sec();
    sbc_absx(EnemyHalfHeight);
L_E783:
    sta_zp(game::EdgeRow);
L_E785:
    lda_imm(0x08);
    sta_zp(game::EdgeTileCount);
    if (jsr(0xE789, func_E792)) return;
    lda_absx(EnemyHalfWidth);
    return jmp_to(func_E7BD);
}

void func_E77B() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E77B_b1() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E77B_b2() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E77B_b3() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E77B_b4() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E77B_b5() { ROUTINE_ENTRY(func_E77B, 0); }
void func_E783() { ROUTINE_ENTRY(func_E77B, 1); }
void func_E785() { ROUTINE_ENTRY(func_E77B, 2); }

// The point of enemy slot X: PointColumn, PointRow, PointNameTable;
// A = the name table.
//
//   E792  LDA $0401,X      column
//   E795  STA $09          PointColumn
//   E797  LDA $0400,X      row
//   E79A  STA $08          PointRow
//   E79C  LDA $6AFB,X      name_table
//   E79F  STA $0B          PointNameTable
//   E7A1  RTS
void func_E792() {
    ROUTINE();
    lda_absx(EnemyColumn);
    sta_zp(game::PointColumn);
    lda_absx(EnemyRow);
    sta_zp(game::PointRow);
    lda_absx(EnemyNameTable);
    sta_zp(game::PointNameTable);
    return rts();
}
