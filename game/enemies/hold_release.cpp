// Status save and hold entry, and the release of an enemy that reached the
// bottom of a horizontally scrolling play field.
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t Row = game::EnemyTable + 0x00;
constexpr uint16_t SavedStatus = game::EnemyTable + 0x0C;
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint8_t Held = 0x04;
constexpr uint8_t BottomRow = 0xEC;
}  // namespace

// saved_status = A, then status = 4 (held); returns A = 4. Entries: 0 $F515,
// 1 $F518 (status = 4 only).
//
//   F515  STA $040C,X      saved_status
//   F518  LDA #$04
//   F51A  STA $6AF4,X      status: held
//   F51D  RTS
void func_F515(int entry) {
    switch (entry) {
        case 1: goto L_F518;
    }
L_F515:
    sta_absx(SavedStatus);
L_F518:
    lda_imm(Held);
    sta_absx(Status);
    return rts();
}

void func_F515() { ROUTINE_ENTRY(func_F515, 0); }
void func_F518() { ROUTINE_ENTRY(func_F515, 1); }

// X = ObjectSlot; in a horizontally scrolling area (ScrollDirection 2 or 3)
// a slot whose row is $EC or more is freed. Entries: 0 $F51E, 1 $F520 (A
// from the caller instead of ScrollDirection). Its early returns branch to
// the RTS of the routine before it ($F51D, no entry of its own), run here.
//
//   F51E  LDA $49          ScrollDirection
//   F520  LDX $4B          ObjectSlot
//   F522  CMP #$02
//   F524  BCC $F51D        vertical scrolling
//   F526  LDA $0400,X      row
//   F529  CMP #$EC
//   F52B  BCC $F51D
//   F52D  JMP $FA18        free the slot
//   F51D  RTS
void func_F51E(int entry) {
    switch (entry) {
        case 1: goto L_F520;
    }
L_F51E:
    lda_zp(game::ScrollDirection);
L_F520:
    ldx_zp(game::ObjectSlot);
    cmp_imm(0x02);
    if (bcc_back()) goto L_F51D;
    lda_absx(Row);
    cmp_imm(BottomRow);
    if (bcc_back()) goto L_F51D;
    return jmp_to(func_FA18);
L_F51D:
    return rts();
}

void func_F51E() { ROUTINE_ENTRY(func_F51E, 0); }
void func_F520() { ROUTINE_ENTRY(func_F51E, 1); }
