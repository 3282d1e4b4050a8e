// Entry points of the area enemy framework, $8000-$856B of area banks 1-5:
// the jump slots, the motion driver with its step checks, the kind-flags
// read, direction reversal and stops, the movement-pattern pointer, the
// frame amounts, the velocity steps and the one-pixel position steps. Every
// routine exists once per area bank as func_HHHH_bN; the five copies share
// one body.
#pragma once

#include "runtime/dispatch.h"

#define AREA_BANKS_DECLARE(HHHH) \
    void func_##HHHH##_b1();     \
    void func_##HHHH##_b2();     \
    void func_##HHHH##_b3();     \
    void func_##HHHH##_b4();     \
    void func_##HHHH##_b5();

// Jump slots.
AREA_BANKS_DECLARE(8000)
AREA_BANKS_DECLARE(8003)
AREA_BANKS_DECLARE(8006)
AREA_BANKS_DECLARE(8009)
AREA_BANKS_DECLARE(800C)
AREA_BANKS_DECLARE(800F)
AREA_BANKS_DECLARE(801B)
AREA_BANKS_DECLARE(801E)
AREA_BANKS_DECLARE(8021)
AREA_BANKS_DECLARE(8024)
AREA_BANKS_DECLARE(8027)
AREA_BANKS_DECLARE(802A)
AREA_BANKS_DECLARE(802D)
AREA_BANKS_DECLARE(8030)
AREA_BANKS_DECLARE(8033)
AREA_BANKS_DECLARE(8036)
AREA_BANKS_DECLARE(8039)
AREA_BANKS_DECLARE(803C)
AREA_BANKS_DECLARE(803F)
AREA_BANKS_DECLARE(8042)
AREA_BANKS_DECLARE(8045)

// Motion driver and its loop entries.
AREA_BANKS_DECLARE(8058)
AREA_BANKS_DECLARE(80A5)
AREA_BANKS_DECLARE(80AD)

// Kind flags read.
AREA_BANKS_DECLARE(80B0)

// Step checks and their endings.
AREA_BANKS_DECLARE(80B8)
AREA_BANKS_DECLARE(80F6)
AREA_BANKS_DECLARE(80FB)
AREA_BANKS_DECLARE(812F)
AREA_BANKS_DECLARE(8134)
AREA_BANKS_DECLARE(8169)
AREA_BANKS_DECLARE(816E)
AREA_BANKS_DECLARE(81AC)

// Stops, reversal gate and reversals.
AREA_BANKS_DECLARE(81B1)
AREA_BANKS_DECLARE(81B8)
AREA_BANKS_DECLARE(81C0)
AREA_BANKS_DECLARE(81C7)
AREA_BANKS_DECLARE(81D1)
AREA_BANKS_DECLARE(81DA)
AREA_BANKS_DECLARE(81F5)
AREA_BANKS_DECLARE(81F6)
AREA_BANKS_DECLARE(81FC)
AREA_BANKS_DECLARE(8206)
AREA_BANKS_DECLARE(820F)

// Movement-pattern pointer.
AREA_BANKS_DECLARE(822B)

// Frame amounts: the vertical body and its entries, the horizontal body.
AREA_BANKS_DECLARE(8244)
AREA_BANKS_DECLARE(8258)
AREA_BANKS_DECLARE(825B)
AREA_BANKS_DECLARE(8296)
AREA_BANKS_DECLARE(82A2)
AREA_BANKS_DECLARE(82C3)
AREA_BANKS_DECLARE(82F4)
AREA_BANKS_DECLARE(8312)
AREA_BANKS_DECLARE(8318)
AREA_BANKS_DECLARE(832F)

// Velocity steps.
AREA_BANKS_DECLARE(833F)
AREA_BANKS_DECLARE(8395)
AREA_BANKS_DECLARE(83AD)

// Position steps and the name-table helpers.
AREA_BANKS_DECLARE(83F5)
AREA_BANKS_DECLARE(8400)
AREA_BANKS_DECLARE(844B)
AREA_BANKS_DECLARE(84A7)
AREA_BANKS_DECLARE(84FD)
AREA_BANKS_DECLARE(84FE)
AREA_BANKS_DECLARE(8500)
AREA_BANKS_DECLARE(855A)
AREA_BANKS_DECLARE(8563)
AREA_BANKS_DECLARE(856B)

#undef AREA_BANKS_DECLARE

// The routine of bank B among the five copies: a compile-time choice, so a
// body instantiated for bank B calls bank B's routines directly.
template <int B>
constexpr RoutineFn area_bank_pick(RoutineFn b1, RoutineFn b2, RoutineFn b3, RoutineFn b4, RoutineFn b5) {
    static_assert(B >= 1 && B <= 5, "area banks are 1-5");
    return B == 1 ? b1 : B == 2 ? b2 : B == 3 ? b3 : B == 4 ? b4 : b5;
}

// func_HHHH_bN of the bank B that the enclosing body is instantiated for.
#define AREA_FN(HHHH) \
    area_bank_pick<B>(func_##HHHH##_b1, func_##HHHH##_b2, func_##HHHH##_b3, func_##HHHH##_b4, func_##HHHH##_b5)

// The five entry functions of one body entry: func_HHHH_b1 ... _b5, each
// pushing its own name and running BODY<N>(INDEX).
#define AREA_ENTRIES(HHHH, BODY, INDEX)                                 \
    void func_##HHHH##_b1() { ROUTINE_ENTRY(BODY<1>, INDEX); }          \
    void func_##HHHH##_b2() { ROUTINE_ENTRY(BODY<2>, INDEX); }          \
    void func_##HHHH##_b3() { ROUTINE_ENTRY(BODY<3>, INDEX); }          \
    void func_##HHHH##_b4() { ROUTINE_ENTRY(BODY<4>, INDEX); }          \
    void func_##HHHH##_b5() { ROUTINE_ENTRY(BODY<5>, INDEX); }

// The five dispatch rows of one address, one per area bank.
#define AREA_ROWS(HHHH)                                                              \
    DISPATCH_ROW_BANK(HHHH, 1), DISPATCH_ROW_BANK(HHHH, 2), DISPATCH_ROW_BANK(HHHH, 3), \
        DISPATCH_ROW_BANK(HHHH, 4), DISPATCH_ROW_BANK(HHHH, 5)
