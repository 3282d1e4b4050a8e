// The tile-class rule of every object-versus-background test: a tile below
// $70 is a wall (below $80 while AreaNumber is $10), the rest is not.
#include <iterator>

#include "game/player/routines.h"
#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// C set = not a wall, C clear = wall; A kept, Y = AreaNumber.
//
//   D651  LDY $74          AreaNumber
//   D653  CPY #$10
//   D655  BEQ $D65B
//   D657  CMP #$70
//   D659  BCS $D65D
//   D65B  CMP #$80
//   D65D  RTS
void func_D651() {
    ROUTINE();
    ldy_zp(game::AreaNumber);
    cpy_imm(0x10);
    if (beq()) goto L_D65B;
    cmp_imm(0x70);
    if (bcs()) goto L_D65D;
L_D65B:
    cmp_imm(0x80);
L_D65D:
    return rts();
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(D651),
};
}  // namespace

extern const DispatchList game_player_tile_class_dispatch = {rows, std::size(rows)};
