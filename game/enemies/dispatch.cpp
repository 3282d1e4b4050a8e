// The dispatch rows of the enemy slots: every entry point once; the per-bank
// copies of $F744 and $F74B for banks 1-5 beside their fixed-bank rows; the
// fixed-bank code seen at $8000-$BFFF while bank 7 is mapped there.
#include <iterator>

#include "game/enemies/routines.h"
#include "runtime/dispatch.h"

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B3AD, 7),
    DISPATCH_ROW(F345),
    DISPATCH_ROW(F351),
    DISPATCH_ROW(F37F),
    DISPATCH_ROW(F3AA),
    DISPATCH_ROW(F3B0),
    DISPATCH_ROW(F3B1),
    DISPATCH_ROW(F3BE),
    DISPATCH_ROW(F3E6),
    DISPATCH_ROW(F3FC),
    DISPATCH_ROW(F40A),
    DISPATCH_ROW(F40D),
    DISPATCH_ROW(F410),
    DISPATCH_ROW(F416),
    DISPATCH_ROW(F421),
    DISPATCH_ROW(F423),
    DISPATCH_ROW(F42D),
    DISPATCH_ROW(F515),
    DISPATCH_ROW(F518),
    DISPATCH_ROW(F51E),
    DISPATCH_ROW(F520),
    DISPATCH_ROW(F673),
    DISPATCH_ROW(F676),
    DISPATCH_ROW(F679),
    DISPATCH_ROW(F67A),
    DISPATCH_ROW(F682),
    DISPATCH_ROW(F68D),
    DISPATCH_ROW(F690),
    DISPATCH_ROW(F693),
    DISPATCH_ROW(F699),
    DISPATCH_ROW(F6B8),
    DISPATCH_ROW(F744),
    DISPATCH_ROW_BANK(F744, 1),
    DISPATCH_ROW_BANK(F744, 2),
    DISPATCH_ROW_BANK(F744, 3),
    DISPATCH_ROW_BANK(F744, 4),
    DISPATCH_ROW_BANK(F744, 5),
    DISPATCH_ROW(F74B),
    DISPATCH_ROW_BANK(F74B, 1),
    DISPATCH_ROW_BANK(F74B, 2),
    DISPATCH_ROW_BANK(F74B, 3),
    DISPATCH_ROW_BANK(F74B, 4),
    DISPATCH_ROW_BANK(F74B, 5),
    DISPATCH_ROW(F752),
    DISPATCH_ROW(F7B3),
    DISPATCH_ROW(FA18),
    DISPATCH_ROW(FA1E),
    DISPATCH_ROW(FA20),
    DISPATCH_ROW(FA2D),
    DISPATCH_ROW(FA41),
    DISPATCH_ROW(FA49),
    DISPATCH_ROW(FA5B),
    DISPATCH_ROW(FA60),
    DISPATCH_ROW(FA7D),
    DISPATCH_ROW(FA84),
    DISPATCH_ROW_AS(B3FC, 7, func_F3FC),
    DISPATCH_ROW_AS(B51E, 7, func_F51E),
};
}  // namespace

extern const DispatchList game_enemies_dispatch = {rows, std::size(rows)};
