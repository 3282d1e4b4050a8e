// Jump slots of the area banks: three-byte JMPs at fixed addresses through
// which area code reaches fixed-bank helpers. A slot passes A, X, Y, the
// flags and the stack to its target unchanged; the target returns straight
// to whoever called the slot. The copies in banks 1-5 differ only in name.
#include <iterator>

#include "game/area_enemies/jump_slots.h"
#include "game/core/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// The jump-table slot: the table of targets follows the caller's JSR $8024.
//
//   8024  JMP $C27C
void func_8024_b1() {
    ROUTINE();
    return jmp_to(func_C27C);
}

void func_8024_b2() {
    ROUTINE();
    return jmp_to(func_C27C);
}

void func_8024_b3() {
    ROUTINE();
    return jmp_to(func_C27C);
}

void func_8024_b4() {
    ROUTINE();
    return jmp_to(func_C27C);
}

void func_8024_b5() {
    ROUTINE();
    return jmp_to(func_C27C);
}

// Packed-BCD subtraction: A = $03 - A - borrow.
//
//   8045  JMP $C3FB
void func_8045_b1() {
    ROUTINE();
    return jmp_to(func_C3FB);
}

void func_8045_b2() {
    ROUTINE();
    return jmp_to(func_C3FB);
}

void func_8045_b3() {
    ROUTINE();
    return jmp_to(func_C3FB);
}

void func_8045_b4() {
    ROUTINE();
    return jmp_to(func_C3FB);
}

void func_8045_b5() {
    ROUTINE();
    return jmp_to(func_C3FB);
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(8024, 1),
    DISPATCH_ROW_BANK(8024, 2),
    DISPATCH_ROW_BANK(8024, 3),
    DISPATCH_ROW_BANK(8024, 4),
    DISPATCH_ROW_BANK(8024, 5),
    DISPATCH_ROW_BANK(8045, 1),
    DISPATCH_ROW_BANK(8045, 2),
    DISPATCH_ROW_BANK(8045, 3),
    DISPATCH_ROW_BANK(8045, 4),
    DISPATCH_ROW_BANK(8045, 5),
};
}  // namespace

extern const DispatchList game_area_jump_slots_dispatch = {rows, std::size(rows)};
