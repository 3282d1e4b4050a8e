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
        "func_9B25_b3",
        "func_9C6F_b3",
        "func_9CE6_b3",
        "func_9D21_b3",
        "func_9D3D_b3",
        "func_9D6C_b3",
        "func_A0C6_b3",
        "func_A142_b3",
        "func_A315_b3",
        "func_A320_b3",
        "func_D0E1",
        "func_D198",
        "func_D1EE",
        "func_D210",
        "func_D275",
        "func_D2FA",
        "func_D2FD",
        "func_D3A8",
        "func_D41A",
        "func_D41F",
        "func_D423",
        "func_D4BF",
        "func_D648",
        "func_D79E",
        "func_D79F",
        "func_DB17",
        "func_E269",
        "func_EA60",
        "func_EB6E",
        "func_ED97",
        "func_F438",
        "func_F43E",
        "func_F483",
        "func_F4EE",
        "func_F536",
        "func_F6B9",
        "func_F75B",
        "func_F7BA",
        "func_F844",
        "func_F852",
        "func_F85A",
        "func_F870",
        "func_F93B",
        "func_FA9D",
        "func_FAF2",
        "func_FB7B",
        "func_FB88",
        "func_FBCA",
        "func_FBDD",
        "func_FC65",
        "func_FDE3",
        "func_FE1B",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
