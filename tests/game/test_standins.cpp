// The stand-ins still linked into the program: routines of subsystems that
// are not translated yet, each a lone RTS that records its call. The list
// shrinks as subsystems land: an issue that translates one of these routines
// deletes its stand-in and its name here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/standins.h"

namespace {

TEST(Standins, RemainingStandins) {
    std::vector<std::string> names = standin_names();
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {
        "func_CC0D", "func_CF6B", "func_D147", "func_D4BF", "func_D7B3", "func_D8BF", "func_D92C",
        "func_D976", "func_D9D4", "func_DB17", "func_DB37", "func_DC67", "func_DE47", "func_E0C1",
        "func_E193", "func_E7A2", "func_E7AD", "func_E880", "func_E88B", "func_E9B7", "func_EA60",
        "func_ED97", "func_F01C", "func_F034", "func_F0A2", "func_F1F4", "func_F345", "func_F85A",
        "func_F93B", "func_FA9D", "func_FAF2", "func_FB7B", "func_FBDD", "func_FC65", "func_FDE3",
        "func_FE1B",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
