// The entry points of animation and background collision: every name has
// exactly one dispatch row, the dispatcher runs it for its address and bank,
// and the per-bank copies and bank-7 views run under their own names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/animation/routines.h"
#include "game/player/routines.h"
#include "tests/game/animation/animation_fixture.h"
#include "tests/game/states/routine_checks.h"

extern const DispatchList game_animation_dispatch;
extern const DispatchList game_player_tile_class_dispatch;

namespace {

using statestest::ExpectedRow;

#define FIXED(HHHH) ExpectedRow{0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}
#define BANK(HHHH, N) ExpectedRow{0x##HHHH, N, func_##HHHH##_b##N, "func_" #HHHH "_b" #N}
#define COPIES(HHHH) BANK(HHHH, 1), BANK(HHHH, 2), BANK(HHHH, 3), BANK(HHHH, 4), BANK(HHHH, 5)

const std::vector<ExpectedRow> kRows = {
    // stepper and status display
    FIXED(E094), FIXED(E09D), FIXED(E0A2), FIXED(E0AA), FIXED(E0AD), FIXED(E0B1), BANK(A0A0, 7),
    FIXED(E0C1), FIXED(E0C7), FIXED(E0CA), FIXED(E0D1), FIXED(E0E8), FIXED(E0F1), FIXED(E100),
    FIXED(E130), BANK(A0C7, 7),
    // digit and sprite routines
    FIXED(E173), FIXED(E17B), FIXED(E194), FIXED(E193), FIXED(E198), FIXED(E1AD), FIXED(E1E1),
    // object row tests and the walk
    FIXED(E7A2), FIXED(E7AA), FIXED(E7AD), FIXED(E7B5), FIXED(E7BD), FIXED(E7D0), FIXED(E7DE),
    FIXED(E7E6), FIXED(E800), FIXED(E802), FIXED(E804), FIXED(E805), FIXED(E807), FIXED(E80B),
    FIXED(E80F), FIXED(E819), FIXED(E820), FIXED(E824), FIXED(E830), FIXED(E84B), FIXED(E85B),
    FIXED(E86D), FIXED(E86E),
    // door check
    FIXED(E81E), FIXED(E872), FIXED(E875),
    // enemy row tests
    FIXED(E770), COPIES(E770), FIXED(E77B), COPIES(E77B), FIXED(E783), FIXED(E785), FIXED(E792),
    // column tests
    FIXED(E880), FIXED(E88B), FIXED(E8AA), FIXED(E893), FIXED(E89B), BANK(A8B9, 7), FIXED(E8F1),
    COPIES(E8F1), FIXED(E8FC), COPIES(E8FC), BANK(E900, 1), BANK(E901, 1), BANK(A900, 7),
    FIXED(E904), FIXED(E909), FIXED(E90C),
    // geometry
    FIXED(E8BE), FIXED(E8C3), FIXED(E8C8), FIXED(E8CE), FIXED(E8E9), FIXED(E8D0), FIXED(E8D1),
    FIXED(E8EE), FIXED(E8F0), FIXED(E90F), FIXED(E939), FIXED(E911), FIXED(E935), BANK(A90F, 7),
    FIXED(E934), FIXED(E95F), FIXED(E96A), COPIES(E96A), FIXED(E98B), FIXED(E98D), FIXED(E98E),
    FIXED(E9A8), FIXED(E9B7), FIXED(E9BD),
    // changed-tile records
    FIXED(E9BE), FIXED(E9C2), FIXED(E9C3), FIXED(E9F2),
    // the tile-class rule
    FIXED(D651),
};

TEST(AnimationRows, EveryNameHasExactlyOneRow) {
    EXPECT_EQ(kRows.size(), 121u);
    EXPECT_EQ(game_animation_dispatch.count + game_player_tile_class_dispatch.count, kRows.size());
    testsupport::reset_runtime();
    EXPECT_EQ(statestest::check_rows(kRows), "");
    // No row of these lists at $E85A or $E1F0.
    for (int bank = 0; bank < 8; ++bank) {
        EXPECT_EQ(statestest::rows_for(0xE85A, bank) + statestest::rows_for(0xE85A, DISPATCH_FIXED), 0);
    }
}

// The copies and views, run through the dispatcher with their bank mapped,
// push their own names (the name stays in the stack's slot after the pop).
TEST(AnimationRows, CopiesAndViewsRunUnderTheirOwnNames) {
    testsupport::TempDir dir;  // the display view pulls a byte it did not push: a bail record
    for (const ExpectedRow& r : kRows) {
        if (r.bank == DISPATCH_FIXED) continue;
        SCOPED_TRACE(r.name);
        animtest::load_machine();
        mapper_set_current_bank(r.bank);
        cpu.ram[game::ObjectSlot] = 0x40;
        cpu.ram[game::EdgeColumnPhase] = 1;  // the column view answers at once
        (void)animtest::call_dispatch(r.addr);
        EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
        EXPECT_STREQ(name_stack.names[0], r.name);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

}  // namespace
