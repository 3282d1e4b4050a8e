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

// Every test runs against the translated object routines.
const bool object_doubles_off = (standin_object_doubles = false);

TEST(Standins, RemainingStandins) {
    std::vector<std::string> names = standin_names();
    std::sort(names.begin(), names.end());
    // None: every routine is translated.
    const std::vector<std::string> expected = {};
    EXPECT_EQ(names, expected);
}

}  // namespace
