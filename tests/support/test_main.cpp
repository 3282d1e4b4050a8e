// The test programs' main: the process's files, and those of every program
// it starts, go to a folder of its own, removed as main returns or as a stop
// signal ends the process (testsupport::ProcessFolder).
#include <gtest/gtest.h>

#include "tests/support/support.h"

int main(int argc, char** argv) {
    const testsupport::ProcessFolder folder;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
