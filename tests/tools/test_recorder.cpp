// Input recorder: the lines written for pad changes, turbo and quick loads,
// and a recording played back as a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/names.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tools/recorder.h"
#include "tools/script.h"

namespace {

using testsupport::TempDir;

struct Event {
    char kind;  // 'f' recorder_frame, 'l' note_load_state, 's' set_frame
    uint64_t frame;
    uint8_t pad;
    int turbo;
};

// The lines of a recording of the events, made as rec.txt in the working
// folder (the test's TempDir).
std::string record(const std::vector<Event>& events) {
    const std::string path = "rec.txt";
    testsupport::capture_stdout();
    recorder_start(path.c_str());
    for (const Event& e : events) {
        if (e.kind == 'f') recorder_frame(e.frame, e.pad, e.turbo);
        if (e.kind == 'l') recorder_note_load_state(e.frame, "C:/temp/quicksave.sav");
        if (e.kind == 's') recorder_set_frame(e.frame);
    }
    recorder_close();
    EXPECT_EQ(testsupport::captured_stdout(), "[Record] Recording to " + path + "\n");
    return testsupport::read_file(path);
}

TEST(Recorder, LinesForChangesTurboAndLoads) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::string lines;  // between the comment line and EXIT 0
    };
    // A replay gives the game a change one frame after the step that runs
    // it, and the line after "WAIT n" runs n - 1 frames after the WAIT was
    // reached: a change seen in frame G is written to run in frame G - 1.
    const Case cases[] = {
        {"frame 0", {{'f', 0, 0x80, 0}}, "HOLD A\n"},
        {"frame 30", {{'f', 0, 0, 0}, {'f', 30, 0x80, 0}}, "WAIT 30\nHOLD A\nWAIT 2\n"},
        {"A and B", {{'f', 7, 0xC0, 0}}, "WAIT 7\nHOLD A\nHOLD B\nWAIT 2\n"},
        {"turbo first", {{'f', 0, 0x01, 1}}, "TURBO ON\nHOLD RIGHT\n"},
        {"next frame", {{'f', 10, 0x80, 0}, {'f', 11, 0x00, 0}}, "WAIT 10\nHOLD A\nWAIT 2\nRELEASE A\nWAIT 2\n"},
        // F7 in frame 100; the load restores frame 20, where Start is let go.
        {"quick load",
         {{'f', 60, 0x10, 0}, {'l', 100, 0, 0}, {'s', 20, 0, 0}, {'f', 20, 0x00, 0}},
         "WAIT 60\nHOLD START\nWAIT 42\nRELEASE START\nLOAD_STATE C:/temp/quicksave.sav\n"},
        {"quick load, nothing changed",
         {{'f', 5, 0x80, 0}, {'l', 8, 0, 0}, {'f', 3, 0x80, 0}, {'f', 4, 0x80, 0}},
         "WAIT 5\nHOLD A\nWAIT 5\nLOAD_STATE C:/temp/quicksave.sav\nWAIT 2\n"},
        {"quick load at the end", {{'f', 5, 0x80, 0}, {'l', 8, 0, 0}}, "WAIT 5\nHOLD A\nWAIT 5\nLOAD_STATE C:/temp/quicksave.sav\n"},
        {"after --loadstate", {{'s', 200, 0, 0}, {'f', 230, 0x08, 0}}, "WAIT 30\nHOLD UP\nWAIT 2\n"},
        {"unchanged", {{'f', 0, 0, 0}, {'f', 5, 0, 0}}, "WAIT 6\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record(c.events), "# NES input recording\n" + c.lines + "EXIT 0\n") << c.what;

    // Each quick load's state is kept beside the recording.
    const std::string rec = "rec.txt";
    testsupport::capture_stdout();
    recorder_start(rec.c_str());
    EXPECT_EQ(recorder_keep_state({1, 2, 3}), rec + ".1.sav");
    EXPECT_EQ(recorder_keep_state({4, 5}), rec + ".2.sav");
    recorder_close();
    testsupport::captured_stdout();
    EXPECT_EQ(testsupport::read_file("rec.txt.1.sav"), "\x01\x02\x03");
    EXPECT_EQ(testsupport::read_file("rec.txt.2.sav"), "\x04\x05");
    EXPECT_EQ(recorder_keep_state({6}), "") << "nothing is recorded";

    testsupport::capture_stderr();
    EXPECT_EQ(recorder_start("no/dir/rec.txt"), 0);
    recorder_frame(1, 0x80, 0);
    recorder_close();
    EXPECT_EQ(testsupport::captured_stderr(),
              "[Record] Cannot open for write (No such file or directory): no/dir/rec.txt\n");
}

// Whatever the recording is called, the LOAD_STATE line of a kept state
// reads back as that state's path; a name no script line can hold is
// refused before anything is written.
TEST(Recorder, LoadLinesReadBackAsTheCopiesPaths) {
    TempDir dir;
    struct Case {
        std::string name;
        bool taken;
    };
    const Case cases[] = {
        {"my rec.txt", true},
        {"take#2.txt", true},
        {"caf\xC3\xA9 \xE2\x84\x96.txt", true},
        // Quotes only enclose a whole word.
        {"\"quoted\".txt", false},
        {"say \"hi\".txt", false},
        {"tab\t.txt", false},
        // Paths of 112 characters (with ".2147483647.sav", 127), 113 and 146.
        {std::string(112, 'r'), true},
        {std::string(113, 'r'), false},
        {std::string(146, 'r'), false},
    };
    for (const Case& c : cases) {
        const std::string& rec = c.name;
        const std::string copy = rec + ".1.sav";
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        run_failures = 0;
        const int started = recorder_start(rec.c_str());
        if (started) {
            recorder_frame(3, 0x80, 0);
            recorder_note_load_state(5, recorder_keep_state({1, 2}).c_str());
            recorder_set_frame(2);
            recorder_frame(2, 0x80, 0);
        }
        recorder_close();
        testsupport::captured_stdout();
        const std::string err = testsupport::captured_stderr();
        EXPECT_EQ(started, c.taken ? 1 : 0) << c.name << ": " << err;
        if (!c.taken) {
            const std::string shown = c.name.find('\t') == std::string::npos ? rec : "tab\\x09.txt";
            EXPECT_EQ(err, "[Record] A script line cannot name this path's state copies: " + shown + "\n");
            EXPECT_EQ(run_failures, 1) << c.name;
            EXPECT_FALSE(std::filesystem::exists(rec)) << c.name;
            continue;
        }
        EXPECT_EQ(testsupport::read_file(copy), "\x01\x02") << c.name;
        script_reset_for_tests();
        testsupport::capture_stderr();
        ASSERT_EQ(script_load(rec.c_str()), 1) << c.name;
        EXPECT_EQ(testsupport::captured_stderr(), "") << c.name;
        int loads = 0;
        for (int k = 0; k < script_state.count; ++k) {
            const ScriptCommand& cmd = script_state.commands[k];
            if (cmd.kind != SCRIPT_LOAD_STATE) continue;
            loads += 1;
            EXPECT_EQ(std::string(cmd.text), copy);
        }
        EXPECT_EQ(loads, 1) << c.name << ":\n" << testsupport::read_file(rec);
        script_reset_for_tests();
    }
    run_failures = 0;
}

// A recording that stops taking writes is named once and fails the run.
// The limit holds the line (and the header) but not the recording.
TEST(Recorder, FailedWriteIsReportedOnceAndCounted) {
    TempDir dir;
    const std::string path = "rec.txt";
    const auto child = toolstest::run_with_file_limit(path.size() + 64, dir.file("err.txt"), [&] {
        if (!std::freopen("/dev/null", "w", stdout)) return 125;
        diag_reset_for_tests();
        if (!recorder_start(path.c_str())) return 126;
        for (uint64_t f = 1; f < 40; ++f) recorder_frame(f, static_cast<uint8_t>(f & 1 ? 0x80 : 0), 0);
        recorder_close();
        return run_failures;
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "[Record] Write failed (File too large): " + path + "\n");
}

TEST(Recorder, PlaybackGivesThePadBytesAtTheStatedFrames) {
    TempDir dir;
    // Changes in frames 0, 5 and 9: the one in frame 0 reaches the replay a
    // frame late (no step comes before the first frame), the others in
    // their own frames.
    record({{'f', 0, 0x80, 0}, {'f', 5, 0xC0, 0}, {'f', 9, 0x00, 0}});
    testsupport::capture_stdout();
    script_reset_for_tests();
    ASSERT_EQ(script_load("rec.txt"), 1);
    std::vector<int> seen;  // pad 1 as the game reads it in each frame's NMI
    uint8_t ram[2048] = {};
    for (uint64_t f = 0; f < 12; ++f) {
        seen.push_back(script_held_buttons());
        script_step(f, ram);
    }
    testsupport::captured_stdout();
    EXPECT_EQ(seen, (std::vector<int>{0, 0x80, 0x80, 0x80, 0x80, 0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0}));
    EXPECT_EQ(script_exit_status(), 0);
    script_reset_for_tests();
}

}  // namespace
