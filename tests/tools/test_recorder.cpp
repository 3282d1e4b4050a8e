// Input recorder: the lines written for pad changes, turbo and quick loads,
// and a recording played back as a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/names.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tools/tooling.h"

namespace {

using testsupport::TempDir;

struct Event {
    char kind;  // 'f' recorder_frame, 'l' note_load_state, 's' set_frame
    uint64_t frame;
    uint8_t pad;
    int turbo;
};

std::string record(const TempDir& dir, const std::vector<Event>& events) {
    const std::string path = dir.file("rec.txt");
    testing::internal::CaptureStdout();
    recorder_start(path.c_str());
    for (const Event& e : events) {
        if (e.kind == 'f') recorder_frame(e.frame, e.pad, e.turbo);
        if (e.kind == 'l') recorder_note_load_state(e.frame, "C:/temp/quicksave.sav");
        if (e.kind == 's') recorder_set_frame(e.frame);
    }
    recorder_close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Record] Recording to " + path + "\n");
    return testsupport::read_file(path);
}

TEST(Recorder, LinesForChangesTurboAndLoads) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::string lines;  // between the comment line and EXIT 0
    };
    const Case cases[] = {
        {"frame 0", {{'f', 0, 0x80, 0}}, "HOLD A\n"},
        {"frame 30", {{'f', 0, 0, 0}, {'f', 30, 0x80, 0}}, "WAIT 30\nHOLD A\n"},
        {"A and B", {{'f', 7, 0xC0, 0}}, "WAIT 7\nHOLD A\nHOLD B\n"},
        {"turbo first", {{'f', 0, 0x01, 1}}, "TURBO ON\nHOLD RIGHT\n"},
        {"same frame twice", {{'f', 10, 0x80, 0}, {'f', 10, 0x00, 0}}, "WAIT 10\nHOLD A\nWAIT 0\nRELEASE A\n"},
        {"quick load",
         {{'f', 60, 0x10, 0}, {'l', 100, 0, 0}, {'s', 20, 0, 0}, {'f', 20, 0x00, 0}},
         "WAIT 60\nHOLD START\nWAIT 40\nLOAD_STATE C:/temp/quicksave.sav\nWAIT 0\nRELEASE START\n"},
        {"load to an earlier frame",
         {{'f', 50, 0x08, 0}, {'s', 10, 0, 0}, {'l', 5, 0, 0}, {'f', 3, 0x0C, 0}},
         "WAIT 50\nHOLD UP\nWAIT 0\nLOAD_STATE C:/temp/quicksave.sav\nWAIT 0\nHOLD DOWN\n"},
        {"unchanged", {{'f', 0, 0, 0}, {'f', 5, 0, 0}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record(dir, c.events), "# NES input recording\n" + c.lines + "EXIT 0\n") << c.what;

    testing::internal::CaptureStderr();
    EXPECT_EQ(recorder_start(dir.file("no/dir/rec.txt").c_str()), 0);
    recorder_frame(1, 0x80, 0);
    recorder_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Record] Cannot open for write: " + dir.file("no/dir/rec.txt") + "\n");
}

// A recording that stops taking writes is named once and fails the run.
TEST(Recorder, FailedWriteIsReportedOnceAndCounted) {
    TempDir dir;
    const std::string path = dir.file("rec.txt");
    const auto child = toolstest::run_with_file_limit(64, dir.file("err.txt"), [&] {
        if (!std::freopen("/dev/null", "w", stdout)) return 125;
        diag_reset_for_tests();
        if (!recorder_start(path.c_str())) return 126;
        for (uint64_t f = 1; f < 40; ++f) recorder_frame(f, static_cast<uint8_t>(f & 1 ? 0x80 : 0), 0);
        recorder_close();
        return run_failures;
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "[Record] Write failed: " + path + "\n");
}

TEST(Recorder, PlaybackGivesThePadBytesAtTheStatedFrames) {
    TempDir dir;
    // Changes in frames 0, 5 and 9.
    const std::string rec = record(dir, {{'f', 0, 0x80, 0}, {'f', 5, 0xC0, 0}, {'f', 9, 0x00, 0}});
    testing::internal::CaptureStdout();
    script_reset_for_tests();
    ASSERT_EQ(script_load(dir.file("rec.txt").c_str()), 1);
    std::vector<int> seen;  // pad 1 as the game reads it in each frame's NMI
    uint8_t ram[2048] = {};
    for (uint64_t f = 0; f < 12; ++f) {
        seen.push_back(script_held_buttons());
        script_step(f, ram);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen, (std::vector<int>{0, 0x80, 0x80, 0x80, 0x80, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0}));
    EXPECT_EQ(script_exit_status(), 0);
    script_reset_for_tests();
}

}  // namespace
