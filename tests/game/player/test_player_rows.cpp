// Every entry point of the player's update and statuses 0, 1, 2 and 6 has
// exactly one dispatch row; $8CF0 with bank 7 mapped runs the running
// status from $CCF0.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/routines.h"
#include "tests/game/states/routine_checks.h"

// Declared by hand at global scope: inside the unnamed namespace below, the same line would name a
// different object, one with no definition.
extern const DispatchList game_player_dispatch;

namespace {

using statestest::ExpectedRow;

// Builds the address, the function and its name from the same four hex digits, so they cannot
// disagree: FIXED(CC0D) becomes {0xCC0D, DISPATCH_FIXED, func_CC0D, "func_CC0D"}. Pass the digits
// without 0x.
#define FIXED(HHHH) ExpectedRow{0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}

// 126 FIXED rows and one written out, because its address $8CF0 differs from the digits of its
// function: func_CCF0 appears twice, and the text of the second row tells the two apart.
const std::vector<ExpectedRow> kRows = {
    FIXED(CC0D), FIXED(CC1A), FIXED(CC8B), FIXED(CC92), FIXED(CD6B), FIXED(CD6D), FIXED(CD84), FIXED(CD92),
    FIXED(CC36), FIXED(CC69), FIXED(CC98), FIXED(CCB7), FIXED(CCBD), FIXED(CCC2), FIXED(CCF0), FIXED(CD04),
    FIXED(CD09), FIXED(CD0E), FIXED(CD10), FIXED(CD9C), FIXED(CD9D), FIXED(CDAD), FIXED(CDAF), FIXED(CDB1),
    FIXED(CDBE), FIXED(CDBF), FIXED(CDCD), FIXED(CDD7), FIXED(CDFA), FIXED(CE03), FIXED(CE20), FIXED(CDFF),
    FIXED(CE19), FIXED(CE66), FIXED(CE84), FIXED(CE91), FIXED(CE92), FIXED(CED0), FIXED(CEE2), FIXED(CECD),
    FIXED(CEF9), FIXED(CF2E), FIXED(CF4C), FIXED(CF4E), FIXED(CF55), FIXED(CF5D), FIXED(CF6B), FIXED(CF6E),
    FIXED(CF77), FIXED(CF81), FIXED(CF84), FIXED(CF88), FIXED(CF91), FIXED(CFAE), FIXED(CFB7), FIXED(CFBD),
    FIXED(CFC3), FIXED(CFC5), FIXED(CFBE), FIXED(CFD1), FIXED(CFF3),
    FIXED(D002), FIXED(D005), FIXED(D008), FIXED(D00A), FIXED(D00C), FIXED(D00E), FIXED(D010), FIXED(D012),
    FIXED(D018), FIXED(D01B), FIXED(D01D), FIXED(D01F), FIXED(D021), FIXED(D028), FIXED(D02B), FIXED(D02E),
    FIXED(D030), FIXED(D034), FIXED(D036), FIXED(D039), FIXED(D041), FIXED(D048), FIXED(D04B), FIXED(D04D),
    FIXED(D050), FIXED(D001),
    FIXED(D055), FIXED(D057), FIXED(D059), FIXED(D060), FIXED(D066), FIXED(D068), FIXED(D06B), FIXED(D06D),
    FIXED(D07D), FIXED(D080), FIXED(D088), FIXED(D077), FIXED(D083), FIXED(D085), FIXED(D08B), FIXED(D090),
    FIXED(D092), FIXED(D095), FIXED(D09C), FIXED(D0A0), FIXED(D0A1), FIXED(D0A3), FIXED(D0A8), FIXED(D0AA),
    FIXED(D0B0), FIXED(D0B5), FIXED(D0BC), FIXED(D0C1), FIXED(D0C3), FIXED(D0C5), FIXED(D0C8), FIXED(D0CA),
    FIXED(D0CD), FIXED(D0D0), FIXED(D0D8), FIXED(D0DD), FIXED(D0E0),
    FIXED(D147), FIXED(D14C),
    ExpectedRow{0x8CF0, 7, func_CCF0, "func_CCF0 at $8CF0"},
};

TEST(PlayerRows, EveryNameHasExactlyOneRow) {
    // The literal guards this table itself; a new entry point needs both a row and a higher number
    // here.
    EXPECT_EQ(kRows.size(), 127u);
    // Catches a row in the dispatch list that the table lacks, which going through kRows alone
    // would not show.
    EXPECT_EQ(game_player_dispatch.count, kRows.size());
    testsupport::reset_runtime();
    // The result is text, and empty means that no row failed.
    EXPECT_EQ(statestest::check_rows(kRows), "");
}

}  // namespace
