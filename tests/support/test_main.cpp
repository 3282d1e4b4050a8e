// The test programs' main: the process's files, and those of every program
// it starts, go to a folder of its own, removed as main returns or as a stop
// signal ends the process (testsupport::ProcessFolder).
#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

struct StopSignalsRetaken : testing::EmptyTestEventListener {
    explicit StopSignalsRetaken(const testsupport::ProcessFolder& folder) : folder(folder) {}
    void OnTestEnd(const testing::TestInfo&) override { folder.retake_stop_signals(); }
    const testsupport::ProcessFolder& folder;
};

}  // namespace

int main(int argc, char** argv) {
    const testsupport::ProcessFolder folder;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new StopSignalsRetaken(folder));
    return RUN_ALL_TESTS();
}
