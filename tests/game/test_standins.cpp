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

// The tests of other parts were written against recording stand-ins of the
// object routines they call; they keep them (the object tests switch the
// translations on in their own fixture).
const bool object_doubles_on = (standin_object_doubles = true);

TEST(Standins, RemainingStandins) {
    std::vector<std::string> names = standin_names();
    std::sort(names.begin(), names.end());
    // Only the object routines, kept as stand-ins for the other parts' tests.
    const std::vector<std::string> expected = {
        "func_D7B3", "func_D8BF", "func_D92C", "func_D976", "func_D9D4", "func_DB16", "func_DB37", "func_DC1E",
        "func_DC54", "func_DC67", "func_DC8F", "func_DCFC", "func_DD8B", "func_DE47", "func_DE4A", "func_DFDF",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
