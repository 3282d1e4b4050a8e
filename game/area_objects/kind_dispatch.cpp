// The kind dispatch of the area banks: an enemy slot runs the routine of its
// kind, chosen from KindRoutineTable behind the JSR through the jump-table
// slot. The jump-table routine takes the JSR's return address for the
// table's, so the kind routine returns to the caller of the dispatch and the
// JSR's check ends the dispatch. Also the negate routine at $95C6.
#include <iterator>

#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

// Runs the routine of the slot's kind (X = slot). KindRoutineTable, 16
// words, follows the JSR; it is data and never runs.
//
//   95E5  LDA $6B02,X      kind
//   95E8  JSR $8024        jump table: the kind routine returns to our caller
template <int B>
void body_95E5(int entry) {
    lda_absx(0x6B02);
    if (jsr(0x95E8, AREA_FN(8024))) return;
}

// A := 0 - A.
//
//   95C6  EOR #$FF
//   95C8  CLC
//   95C9  ADC #$01
//   95CB  RTS
template <int B>
void body_95C6(int entry) {
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    return rts();
}

}  // namespace

AREA_ENTRIES(95E5, body_95E5, 0)
void func_95C6_b1() { ROUTINE_ENTRY(body_95C6<1>, 0); }
void func_95C6_b2() { ROUTINE_ENTRY(body_95C6<2>, 0); }
void func_95C6_b3() { ROUTINE_ENTRY(body_95C6<3>, 0); }
void func_95C6_b5() { ROUTINE_ENTRY(body_95C6<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    AREA_ROWS(95E5),
    DISPATCH_ROW_BANK(95C6, 1),
    DISPATCH_ROW_BANK(95C6, 2),
    DISPATCH_ROW_BANK(95C6, 3),
    DISPATCH_ROW_BANK(95C6, 5),
};
}  // namespace

extern const DispatchList game_area_kind_dispatch_dispatch = {rows, std::size(rows)};
