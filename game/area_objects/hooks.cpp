// The hook positions of the area banks: ten three-byte positions from $95A8
// that the fixed bank calls at set points (an enemy stunned by a hit, room
// start, room clean-up, four kinds of map-position entries, changed tiles,
// background tiles, once per play frame). Banks 1, 2, 4 and 5 do nothing
// there: a lone RTS, and at $95C3 a jump to a lone RTS. Bank 3 jumps to the
// handlers of its special objects.
#include <iterator>

#include "game/area_objects/bank3.h"
#include "game/area_objects/routines.h"
#include "game/objects/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {
// Hook $95A8 of banks 1, 2, 4 and 5: returns at once.
//
//   95A8  RTS
template <int B>
void body_95A8(int entry) {
    return rts();
}

// Hook $95AB of banks 1, 2, 4 and 5: returns at once.
//
//   95AB  RTS
template <int B>
void body_95AB(int entry) {
    return rts();
}

// Hook $95AE of banks 1, 2, 4 and 5: returns at once.
//
//   95AE  RTS
template <int B>
void body_95AE(int entry) {
    return rts();
}

// Hook $95B1 of banks 1, 2, 4 and 5: returns at once.
//
//   95B1  RTS
template <int B>
void body_95B1(int entry) {
    return rts();
}

// Hook $95B4 of banks 1, 2, 4 and 5: returns at once.
//
//   95B4  RTS
template <int B>
void body_95B4(int entry) {
    return rts();
}

// Hook $95B7 of banks 1, 2, 4 and 5: returns at once.
//
//   95B7  RTS
template <int B>
void body_95B7(int entry) {
    return rts();
}

// Hook $95BA of banks 1, 2, 4 and 5: returns at once.
//
//   95BA  RTS
template <int B>
void body_95BA(int entry) {
    return rts();
}

// Hook $95BD of banks 1, 2, 4 and 5: returns at once.
//
//   95BD  RTS
template <int B>
void body_95BD(int entry) {
    return rts();
}

// Hook $95C0 of banks 1, 2, 4 and 5: returns at once.
//
//   95C0  RTS
template <int B>
void body_95C0(int entry) {
    return rts();
}

// The RTS that hook $95C3 of banks 1, 2, 4 and 5 jumps to ($9D35 in bank
// 1, $9B9D in bank 2, $9C49 in bank 4, $9B48 in bank 5).
//
//   9D35  RTS
void body_frame_hook_rts(int entry) {
    return rts();
}

}  // namespace

void func_95A8_b1() { ROUTINE_ENTRY(body_95A8<1>, 0); }
void func_95A8_b2() { ROUTINE_ENTRY(body_95A8<2>, 0); }
void func_95A8_b4() { ROUTINE_ENTRY(body_95A8<4>, 0); }
void func_95A8_b5() { ROUTINE_ENTRY(body_95A8<5>, 0); }
void func_95AB_b1() { ROUTINE_ENTRY(body_95AB<1>, 0); }
void func_95AB_b2() { ROUTINE_ENTRY(body_95AB<2>, 0); }
void func_95AB_b4() { ROUTINE_ENTRY(body_95AB<4>, 0); }
void func_95AB_b5() { ROUTINE_ENTRY(body_95AB<5>, 0); }
void func_95AE_b1() { ROUTINE_ENTRY(body_95AE<1>, 0); }
void func_95AE_b2() { ROUTINE_ENTRY(body_95AE<2>, 0); }
void func_95AE_b4() { ROUTINE_ENTRY(body_95AE<4>, 0); }
void func_95AE_b5() { ROUTINE_ENTRY(body_95AE<5>, 0); }
void func_95B1_b1() { ROUTINE_ENTRY(body_95B1<1>, 0); }
void func_95B1_b2() { ROUTINE_ENTRY(body_95B1<2>, 0); }
void func_95B1_b4() { ROUTINE_ENTRY(body_95B1<4>, 0); }
void func_95B1_b5() { ROUTINE_ENTRY(body_95B1<5>, 0); }
void func_95B4_b1() { ROUTINE_ENTRY(body_95B4<1>, 0); }
void func_95B4_b2() { ROUTINE_ENTRY(body_95B4<2>, 0); }
void func_95B4_b4() { ROUTINE_ENTRY(body_95B4<4>, 0); }
void func_95B4_b5() { ROUTINE_ENTRY(body_95B4<5>, 0); }
void func_95B7_b1() { ROUTINE_ENTRY(body_95B7<1>, 0); }
void func_95B7_b2() { ROUTINE_ENTRY(body_95B7<2>, 0); }
void func_95B7_b4() { ROUTINE_ENTRY(body_95B7<4>, 0); }
void func_95B7_b5() { ROUTINE_ENTRY(body_95B7<5>, 0); }
void func_95BA_b1() { ROUTINE_ENTRY(body_95BA<1>, 0); }
void func_95BA_b2() { ROUTINE_ENTRY(body_95BA<2>, 0); }
void func_95BA_b4() { ROUTINE_ENTRY(body_95BA<4>, 0); }
void func_95BA_b5() { ROUTINE_ENTRY(body_95BA<5>, 0); }
void func_95BD_b1() { ROUTINE_ENTRY(body_95BD<1>, 0); }
void func_95BD_b2() { ROUTINE_ENTRY(body_95BD<2>, 0); }
void func_95BD_b4() { ROUTINE_ENTRY(body_95BD<4>, 0); }
void func_95BD_b5() { ROUTINE_ENTRY(body_95BD<5>, 0); }
void func_95C0_b1() { ROUTINE_ENTRY(body_95C0<1>, 0); }
void func_95C0_b2() { ROUTINE_ENTRY(body_95C0<2>, 0); }
void func_95C0_b4() { ROUTINE_ENTRY(body_95C0<4>, 0); }
void func_95C0_b5() { ROUTINE_ENTRY(body_95C0<5>, 0); }

void func_9D35_b1() { ROUTINE_ENTRY(body_frame_hook_rts, 0); }
void func_9B9D_b2() { ROUTINE_ENTRY(body_frame_hook_rts, 0); }
void func_9C49_b4() { ROUTINE_ENTRY(body_frame_hook_rts, 0); }
void func_9B48_b5() { ROUTINE_ENTRY(body_frame_hook_rts, 0); }

// Hook $95C3 of bank 1, once per play frame: a jump to a lone RTS.
//
//   95C3  JMP $9D35
void func_95C3_b1() {
    ROUTINE();
    return jmp_to(func_9D35_b1);
}

// Hook $95C3 of bank 2, once per play frame: a jump to a lone RTS.
//
//   95C3  JMP $9B9D
void func_95C3_b2() {
    ROUTINE();
    return jmp_to(func_9B9D_b2);
}

// Hook $95C3 of bank 4, once per play frame: a jump to a lone RTS.
//
//   95C3  JMP $9C49
void func_95C3_b4() {
    ROUTINE();
    return jmp_to(func_9C49_b4);
}

// Hook $95C3 of bank 5, once per play frame: a jump to a lone RTS.
//
//   95C3  JMP $9B48
void func_95C3_b5() {
    ROUTINE();
    return jmp_to(func_9B48_b5);
}

// Hook $95A8 of bank 3 (an enemy stunned by a hit): its special objects' handler.
//
//   95A8  JMP $A320
void func_95A8_b3() {
    ROUTINE();
    return jmp_to(func_A320_b3);
}

// Hook $95AB of bank 3 (room start): its special objects' handler.
//
//   95AB  JMP $A315
void func_95AB_b3() {
    ROUTINE();
    return jmp_to(func_A315_b3);
}

// Hook $95AE of bank 3 (room clean-up): its special objects' handler.
//
//   95AE  JMP $9C6F
void func_95AE_b3() {
    ROUTINE();
    return jmp_to(func_9C6F_b3);
}

// Hook $95B1 of bank 3 (map-position entries of types 4 and 5): its special objects' handler.
//
//   95B1  JMP $9CE6
void func_95B1_b3() {
    ROUTINE();
    return jmp_to(func_9CE6_b3);
}

// Hook $95B4 of bank 3 (map-position entries of type 6): its special objects' handler.
//
//   95B4  JMP $9D21
void func_95B4_b3() {
    ROUTINE();
    return jmp_to(func_9D21_b3);
}

// Hook $95B7 of bank 3 (map-position entries of type 7): its special objects' handler.
//
//   95B7  JMP $9D3D
void func_95B7_b3() {
    ROUTINE();
    return jmp_to(func_9D3D_b3);
}

// Hook $95BA of bank 3 (map-position entries of type 8): its special objects' handler.
//
//   95BA  JMP $9D6C
void func_95BA_b3() {
    ROUTINE();
    return jmp_to(func_9D6C_b3);
}

// Hook $95BD of bank 3 (changed tiles): its special objects' handler.
//
//   95BD  JMP $A0C6
void func_95BD_b3() {
    ROUTINE();
    return jmp_to(func_A0C6_b3);
}

// Hook $95C0 of bank 3 (background tiles): its special objects' handler.
//
//   95C0  JMP $A142
void func_95C0_b3() {
    ROUTINE();
    return jmp_to(func_A142_b3);
}

// Hook $95C3 of bank 3 (once per play frame): its special objects' handler.
//
//   95C3  JMP $9B25
void func_95C3_b3() {
    ROUTINE();
    return jmp_to(func_9B25_b3);
}

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(95A8, 1), DISPATCH_ROW_BANK(95A8, 2), DISPATCH_ROW_BANK(95A8, 3),
    DISPATCH_ROW_BANK(95A8, 4), DISPATCH_ROW_BANK(95A8, 5),
    DISPATCH_ROW_BANK(95AB, 1), DISPATCH_ROW_BANK(95AB, 2), DISPATCH_ROW_BANK(95AB, 3),
    DISPATCH_ROW_BANK(95AB, 4), DISPATCH_ROW_BANK(95AB, 5),
    DISPATCH_ROW_BANK(95AE, 1), DISPATCH_ROW_BANK(95AE, 2), DISPATCH_ROW_BANK(95AE, 3),
    DISPATCH_ROW_BANK(95AE, 4), DISPATCH_ROW_BANK(95AE, 5),
    DISPATCH_ROW_BANK(95B1, 1), DISPATCH_ROW_BANK(95B1, 2), DISPATCH_ROW_BANK(95B1, 3),
    DISPATCH_ROW_BANK(95B1, 4), DISPATCH_ROW_BANK(95B1, 5),
    DISPATCH_ROW_BANK(95B4, 1), DISPATCH_ROW_BANK(95B4, 2), DISPATCH_ROW_BANK(95B4, 3),
    DISPATCH_ROW_BANK(95B4, 4), DISPATCH_ROW_BANK(95B4, 5),
    DISPATCH_ROW_BANK(95B7, 1), DISPATCH_ROW_BANK(95B7, 2), DISPATCH_ROW_BANK(95B7, 3),
    DISPATCH_ROW_BANK(95B7, 4), DISPATCH_ROW_BANK(95B7, 5),
    DISPATCH_ROW_BANK(95BA, 1), DISPATCH_ROW_BANK(95BA, 2), DISPATCH_ROW_BANK(95BA, 3),
    DISPATCH_ROW_BANK(95BA, 4), DISPATCH_ROW_BANK(95BA, 5),
    DISPATCH_ROW_BANK(95BD, 1), DISPATCH_ROW_BANK(95BD, 2), DISPATCH_ROW_BANK(95BD, 3),
    DISPATCH_ROW_BANK(95BD, 4), DISPATCH_ROW_BANK(95BD, 5),
    DISPATCH_ROW_BANK(95C0, 1), DISPATCH_ROW_BANK(95C0, 2), DISPATCH_ROW_BANK(95C0, 3),
    DISPATCH_ROW_BANK(95C0, 4), DISPATCH_ROW_BANK(95C0, 5),
    DISPATCH_ROW_BANK(95C3, 1), DISPATCH_ROW_BANK(95C3, 2), DISPATCH_ROW_BANK(95C3, 3),
    DISPATCH_ROW_BANK(95C3, 4), DISPATCH_ROW_BANK(95C3, 5),
    DISPATCH_ROW_BANK(9D35, 1), DISPATCH_ROW_BANK(9B9D, 2), DISPATCH_ROW_BANK(9C49, 4), DISPATCH_ROW_BANK(9B48, 5),
};
}  // namespace

extern const DispatchList game_area_hooks_dispatch = {rows, std::size(rows)};
