// The test programs' main: the process's files, and those of every program
// it starts, go to a folder of its own, removed as main returns or as a stop
// signal ends the process (testsupport::ProcessFolder).
#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

// After each test: a capture it left ends, and the folder's process takes
// up its stop signals again and reaps what has ended.
struct AfterEachTest : testing::EmptyTestEventListener {
    explicit AfterEachTest(const testsupport::ProcessFolder& folder) : folder(folder) {}
    void OnTestEnd(const testing::TestInfo&) override {
        testsupport::end_captures();
        folder.test_ended();
    }
    const testsupport::ProcessFolder& folder;
};

}  // namespace

int main(int argc, char** argv) {
    const testsupport::ProcessFolder folder;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new AfterEachTest(folder));
    return RUN_ALL_TESTS();
}
