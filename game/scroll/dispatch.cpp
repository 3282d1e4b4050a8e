// Every entry point of the scrolling and world-map code. $E449 has a row of
// its own for each area bank 1-5 beside the fixed-bank row.
#include <iterator>

#include "game/scroll/routines.h"
#include "runtime/dispatch.h"

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW(E1F0),
    DISPATCH_ROW(E1F1),
    DISPATCH_ROW(E204),
    DISPATCH_ROW(E21B),
    DISPATCH_ROW(E221),
    DISPATCH_ROW(E249),
    DISPATCH_ROW(E24C),
    DISPATCH_ROW(E252),
    DISPATCH_ROW(E37A),
    DISPATCH_ROW(E3A2),
    DISPATCH_ROW(E3BD),
    DISPATCH_ROW(E3D0),
    DISPATCH_ROW(E3E5),
    DISPATCH_ROW(E409),
    DISPATCH_ROW(E449),
    DISPATCH_ROW_BANK(E449, 1),
    DISPATCH_ROW_BANK(E449, 2),
    DISPATCH_ROW_BANK(E449, 3),
    DISPATCH_ROW_BANK(E449, 4),
    DISPATCH_ROW_BANK(E449, 5),
    DISPATCH_ROW(E44C),
    DISPATCH_ROW(E720),
    DISPATCH_ROW(E729),
    DISPATCH_ROW(E730),
    DISPATCH_ROW(E731),
    DISPATCH_ROW(E74C),
};
}  // namespace

extern const DispatchList game_scroll_dispatch = {rows, std::size(rows)};
