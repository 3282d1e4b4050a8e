// Every entry point of the scrolling and world-map code has exactly one row
// in the dispatcher, which runs it for its address.
#include <gtest/gtest.h>

#include <vector>

#include "game/scroll/routines.h"
#include "tests/game/states/routine_checks.h"
#include "tests/support/support.h"

namespace {

// Lists by hand the rows expected in the dispatcher and passes them to one shared check, whose
// returned text must be empty. The macro builds address, function and name from a single spelling,
// so they cannot disagree: ROW(E1F0) gives {0xE1F0, DISPATCH_FIXED, func_E1F0, "func_E1F0"}.
#define ROW(HHHH) {0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}

TEST(ScrollRows, EveryEntryPointHasOneRow) {
    // Address $E449 has six rows: the fixed one and one for each of banks 1 to 5. Those five are
    // written out because their function names carry a _b suffix that ROW cannot form.
    const std::vector<statestest::ExpectedRow> rows = {
        ROW(E1F0), ROW(E1F1), ROW(E204), ROW(E21B), ROW(E221), ROW(E249), ROW(E24C), ROW(E252), ROW(E25D),
        ROW(E268), ROW(E269), ROW(E26C), ROW(E284), ROW(E2D0), ROW(E2E3), ROW(E31A), ROW(E320), ROW(E321),
        ROW(E364), ROW(E365), ROW(E37A),
        ROW(E3A2), ROW(E3BD), ROW(E3D0), ROW(E3E5), ROW(E409), ROW(E449),
        {0xE449, 1, func_E449_b1, "func_E449_b1"}, {0xE449, 2, func_E449_b2, "func_E449_b2"},
        {0xE449, 3, func_E449_b3, "func_E449_b3"}, {0xE449, 4, func_E449_b4, "func_E449_b4"},
        {0xE449, 5, func_E449_b5, "func_E449_b5"}, ROW(E44C), ROW(E457), ROW(E486), ROW(E48D), ROW(E4A3),
        ROW(E4AE), ROW(E4B1), ROW(E4C0), ROW(E4CD), ROW(E4D0), ROW(E4E4), ROW(E4F1), ROW(E501), ROW(E50C),
        ROW(E518), ROW(E519), ROW(E520), ROW(E539), ROW(E53F), ROW(E549), ROW(E54A), ROW(E54D), ROW(E564),
        ROW(E571), ROW(E57C), ROW(E584), ROW(E590), ROW(E599), ROW(E5BD), ROW(E5C2), ROW(E5C4), ROW(E5C9),
        ROW(E5D1), ROW(E5E0), ROW(E5E2), ROW(E5F0), ROW(E600), ROW(E603), ROW(E605), ROW(E608), ROW(E60A),
        ROW(E60D), ROW(E60F), ROW(E611), ROW(E614), ROW(E616), ROW(E61C), ROW(E626), ROW(E629), ROW(E62F),
        ROW(E631), ROW(E63C), ROW(E640), ROW(E649), ROW(E64C), ROW(E659), ROW(E661), ROW(E668), ROW(E67E),
        ROW(E682), ROW(E683), ROW(E685), ROW(E690), ROW(E699), ROW(E6A0), ROW(E6A2), ROW(E6A7), ROW(E6B1),
        ROW(E6BF), ROW(E6C2), ROW(E6C4), ROW(E6C9), ROW(E6D0), ROW(E6D2), ROW(E6E4), ROW(E6E6), ROW(E6E8),
        ROW(E6ED), ROW(E6EF), ROW(E6F9), ROW(E6FD), ROW(E6FE), ROW(E701), ROW(E70C), ROW(E720), ROW(E729),
        ROW(E730), ROW(E731), ROW(E74C),
    };
    // 116 ROW entries plus the 5 banked ones; adding or removing an entry point means changing
    // this number too.
    EXPECT_EQ(rows.size(), 121u);
    // A plain TEST has no fixture to reset the runtime, so it happens here, before the check uses
    // it.
    testsupport::reset_runtime();
    // Comparing text rather than a bool makes a failure print what the check returned.
    EXPECT_EQ(statestest::check_rows(rows), "");
}

}  // namespace
