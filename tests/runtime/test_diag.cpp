// Routine-name stack, stack-check records, BRK policy and the watchdog.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// The name stack, CPU registers and frame counters are globals, so they are reset on both sides of
// each test.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override { testsupport::reset_runtime(); }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(Diagnostics, NameStackPushPop) {
    name_push("func_C0D9");
    // A pop returns the name that becomes current, not the one removed; with a single entry that
    // is "(none)".
    EXPECT_STREQ(name_pop(), "(none)");
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_STREQ(name_pop(), "(none)") << "pop on empty stays empty";
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Diagnostics, NameStackOverflowKeepsSixteen) {
    static const char* names[17] = {"n0", "n1", "n2",  "n3",  "n4",  "n5",  "n6",  "n7", "n8",
                                    "n9", "n10", "n11", "n12", "n13", "n14", "n15", "n16"};
    for (const char* n : names) name_push(n);
    EXPECT_EQ(name_stack.depth, 16);
    EXPECT_STREQ(name_stack.current, "n16");
    // The 17th push does not deepen the stack, and n15 is the name lost: popping n16 uncovers n14.
    EXPECT_STREQ(name_pop(), "n14");
    EXPECT_EQ(name_stack.depth, 15);
}

TEST_F(Diagnostics, BailTraceLog) {
    TempDir dir;
    frame_timing.frame_counter = 42;
    name_push("func_C100");
    name_push("func_C200");
    cpu.s = 0xF3;
    stack_check_fail(0xC123, 0xF1);
    // Expected and actual S are both 0xF3 here, yet a record is written: the function does no
    // comparison itself and relies on the caller having found a failure.
    stack_check_fail(0xC456, 0xF3);
    std::stringstream raw;
    // Opened directly, without the flush that read_file does, so the header is there but the two
    // records are not yet.
    raw << std::ifstream("bail_trace.log").rdbuf();
    EXPECT_EQ(raw.str(), "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n")
        << "records reach the file once a frame (read_file flushes them)";
    EXPECT_EQ(testsupport::read_file("bail_trace.log"),
              "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n"
              "42,$C123,$F1,$F3,2,func_C200,func_C100\n"
              "42,$C456,$F3,$F3,2,func_C200,func_C100\n");
    // A new run empties the file at its first failure.
    diag_reset_for_tests();
    // The reset drops the names, hence depth 0 and "(none)" twice, but leaves the frame counter at
    // 42 and S at 0xF3.
    stack_check_fail(0xC789, 0x10);
    EXPECT_EQ(testsupport::read_file("bail_trace.log"),
              "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n"
              "42,$C789,$10,$F3,0,(none),(none)\n");
}

TEST_F(Diagnostics, BailTraceStopsAfterItsRecordLimit) {
    TempDir dir;
    testsupport::capture_stderr();
    // Five calls go past the limit. They add no records, and the notice on stderr appears once,
    // not five times.
    for (int k = 0; k < BAIL_TRACE_LIMIT + 5; ++k) stack_check_fail(0xC123, 0xF1);
    const std::string err = testsupport::captured_stderr();
    const std::string text = testsupport::read_file("bail_trace.log");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), BAIL_TRACE_LIMIT + 1) << "header and the limit";
    // The expected ending is 15 characters long with its newline, so a record cut short would not
    // match.
    EXPECT_EQ(text.substr(text.size() - 15), ",(none),(none)\n") << "the last record is whole";
    EXPECT_EQ(err, "[runtime] bail_trace.log holds 10000 records; no more are written this run\n");
}

TEST_F(Diagnostics, NoFailureNoFile) {
    TempDir dir;
    name_push("func_C100");
    name_pop();
    // The file is created by the first failure, not by pushes and pops.
    EXPECT_FALSE(std::ifstream("bail_trace.log").good());
}

TEST_F(Diagnostics, BrkPrintsOncePerSite) {
    testsupport::capture_stdout();
    cpu_brk(0xC123);
    cpu_brk(0xC123);
    cpu_brk(0xC200);
    // Only a repeat of the site reported last is silent. $C123 prints, its repeat does not, $C200
    // prints, and $C123 then prints again, which makes three lines.
    cpu_brk(0xC123);
    std::string out = testsupport::captured_stdout();
    size_t lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(out.find("[BRK] executed at $C123 bank=0 (frame 0) \xE2\x80\x94 BRK is silently skipped under DIAG; "
                       "consider real implementation if this site matters.\n"),
              std::string::npos);
}

TEST_F(Diagnostics, BrkPolicyFromEnvironment) {
    struct Case {
        const char* value;
        const char* warning;  // substring of stderr, or "" for none
    };
    // The match is case-sensitive, so "Fatal" draws the warning and falls back to diag; an empty
    // value counts as no choice and gives no warning.
    const Case cases[] = {
        {"", ""},
        {"trap", ""},
        {"Fatal", "[runtime] TOVRIK_BRK='Fatal' not recognized (expected diag|fatal|trap); using diag\n"},
    };
    for (const Case& c : cases) {
        setenv("TOVRIK_BRK", c.value, 1);
        testsupport::capture_stderr();
        brk_policy_read_env();
        std::string err = testsupport::captured_stderr();
        EXPECT_EQ(err, c.warning) << c.value;
        testsupport::capture_stdout();
        // If a case had selected the fatal policy, this call would end the test process.
        cpu_brk(0xC000);  // every non-fatal policy goes on after the report
        testsupport::captured_stdout();
        diag_reset_for_tests();
    }
    // The environment belongs to the whole process, so a value left set would still be there for
    // later tests.
    unsetenv("TOVRIK_BRK");
}

TEST_F(Diagnostics, FatalBrkExits) {
    set_brk_policy(1);
    // EXPECT_EXIT runs the call in a child process and matches its stderr against a regular
    // expression, hence the escaped dollar signs, brackets and dots.
    EXPECT_EXIT(cpu_brk(0xC0DE), testing::ExitedWithCode(1),
                "\\[runtime\\] FATAL: BRK at \\$C0DE \\(bank=0, frame=0\\)\\. Policy=fatal\\.");
}

TEST_F(Diagnostics, RuntimeFatalMessage) {
    frame_timing.frame_counter = 9;
    // The arguments land in the message as kind, address, bank, class and context; the frame comes
    // from the global counter.
    EXPECT_EXIT(runtime_fatal("dispatch", 0x9000, 3, "CODE", 0xC105), testing::ExitedWithCode(1),
                "\\[runtime\\] FATAL: dispatch miss at \\$9000 \\(bank=3, class=CODE, ctx=\\$C105, frame=9\\)\\. "
                "Policy=fatal\\.");
}

// A loop closed by a conditional branch ticks the watchdog; once a frame
// has used more than 10 s of processor time it reports, once per frame.
TEST_F(Diagnostics, WatchdogReportsOncePerFrame) {
    name_push("func_C0D9");
    watchdog_reset();
    testsupport::capture_stderr();
    watchdog_backdate_for_tests(9.5);
    watchdog_tick();
    EXPECT_EQ(testsupport::captured_stderr(), "") << "under 10 s: nothing";
    testsupport::capture_stderr();
    // Backdating adds up: 9.5 s and 2.0 s make 11.5 s, past the limit of 10, while 2.0 s alone
    // would report nothing.
    watchdog_backdate_for_tests(2.0);
    // A thousand ticks in the same overdue frame must still give one report.
    for (int k = 0; k < 1000; ++k) watchdog_tick();
    // A new frame number lets the watchdog report again.
    frame_timing.frame_counter = 1;
    watchdog_backdate_for_tests(11.0);
    watchdog_tick();
    std::string err = testsupport::captured_stderr();
    // The report opens with one character before the "===" marker, so the first match is at 1; the
    // search from 2 then skips it and finds the next report.
    EXPECT_EQ(err.find("=== WATCHDOG: Frame 0 exceeded"), 1u) << err;
    size_t second = err.find("=== WATCHDOG", 2);
    EXPECT_EQ(err.find("=== WATCHDOG: Frame 1 exceeded"), second) << "one report each for frames 0 and 1";
    EXPECT_EQ(err.find("=== WATCHDOG", second + 1), std::string::npos);
    EXPECT_NE(err.find("Call stack (most recent first):\n  [0] func_C0D9\n"), std::string::npos);
    EXPECT_NE(err.find("CPU: A=00 X=00 Y=00 S=FD bank=0\n=== Continuing (forced VBlank trigger) ===\n\n"),
              std::string::npos);
}

}  // namespace
