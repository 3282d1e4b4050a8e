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
        "func_CC0D", "func_CD9C", "func_CE84", "func_CE92", "func_CEF9", "func_CF6B",
        "func_D4BF", "func_D7B3", "func_D8BF", "func_D92C", "func_D9D4", "func_DB17",
        "func_DB37", "func_DCFC", "func_DD8B", "func_DE47", "func_DFDF", "func_E094",
        "func_E0C1", "func_E193", "func_E1F1", "func_E449", "func_E720", "func_E792",
        "func_E96A", "func_EA2B", "func_F839", "func_F844", "func_FA9D",
        "func_FAF2", "func_FBDD", "func_FC65", "func_FDE3", "func_FE1B",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
