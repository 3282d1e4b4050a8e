// Dispatcher lookup rules, the miss report and its policies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "tests/support/support.h"

namespace {

using testsupport::InesBuilder;
using testsupport::TempDir;

// The routines below each append their own name here. run() empties the list before a dispatch and
// expects one entry afterwards, so a hit shows both which routine ran and that it ran once.
std::vector<std::string> calls;

void func_9000_b2() { calls.push_back("func_9000_b2"); }
void func_C2BF() { calls.push_back("func_C2BF"); }
void func_C2BF_b1() { calls.push_back("func_C2BF_b1"); }
void func_C2BF_b3() { calls.push_back("func_C2BF_b3"); }
void func_8100_b1() { calls.push_back("func_8100_b1"); }
void func_8100_b2() { calls.push_back("func_8100_b2"); }
void func_8100_b7() { calls.push_back("func_8100_b7"); }
void func_C100() { calls.push_back("func_C100"); }
void func_8200_b1() { calls.push_back("func_8200_b1"); }
void func_8200_b3() { calls.push_back("func_8200_b3"); }
void func_C200() { calls.push_back("func_C200"); }
void func_8300_b1() { calls.push_back("func_8300_b1"); }
void func_8300_b3() { calls.push_back("func_8300_b3"); }
void func_82BF_b1() { calls.push_back("func_82BF_b1"); }
void func_82BF_b2() { calls.push_back("func_82BF_b2"); }
void func_9100_b2() { calls.push_back("func_9100_b2"); }
void func_D100() { calls.push_back("func_D100"); }

// The rows are deliberately usable out of address order: $9000 stands before $8100. Several
// addresses have a partner at address + $4000, such as $82BF with $C2BF and $9100 with $D100,
// while $8300 has none because no row lists $C300. A change to one row can therefore alter what
// its partner address is expected to give.
const std::vector<DispatchEntry> entries = {
    {0x9000, 2, func_9000_b2, "func_9000_b2"},
    {0xC2BF, DISPATCH_FIXED, func_C2BF, "func_C2BF"},
    {0xC2BF, 1, func_C2BF_b1, "func_C2BF_b1"},
    {0xC2BF, 3, func_C2BF_b3, "func_C2BF_b3"},
    {0x8100, 1, func_8100_b1, "func_8100_b1"},
    {0x8100, 2, func_8100_b2, "func_8100_b2"},
    {0x8100, 7, func_8100_b7, "func_8100_b7"},
    {0xC100, DISPATCH_FIXED, func_C100, "func_C100"},
    // Per-bank rows and a fixed-bank routine at address + $4000: bank 7 runs it.
    {0x8200, 1, func_8200_b1, "func_8200_b1"},
    {0x8200, 3, func_8200_b3, "func_8200_b3"},
    {0xC200, DISPATCH_FIXED, func_C200, "func_C200"},
    {0x8300, 1, func_8300_b1, "func_8300_b1"},
    {0x8300, 3, func_8300_b3, "func_8300_b3"},
    {0x82BF, 1, func_82BF_b1, "func_82BF_b1"},
    {0x82BF, 2, func_82BF_b2, "func_82BF_b2"},
    {0x9100, 2, func_9100_b2, "func_9100_b2"},
    {0xD100, DISPATCH_FIXED, func_D100, "func_D100"},
};

// The tests compare absolute miss counts and whole reports, so they depend on starting from fresh
// runtime state with the same image and table.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        InesBuilder image;
        image.prg_banks = 16;  // bank values above 7 exist
        image.put(0, 0xA000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});  // CODE: a late non-zero
        image.put(0, 0xA100, {0x60});                                            // RTS_STUB
        testsupport::load_image(image);
        testsupport::use_dispatch_entries(entries);
        calls.clear();
    }
    void TearDown() override { testsupport::reset_runtime(); }

    // Sets the bank field directly, dispatches, and turns the outcome into one string that a case
    // can compare. A zero return gives "miss"; a hit that called no routine, or more than one,
    // gives "wrong call count" and so matches no expected name. Stdout is captured to keep the
    // miss reports out of the test output.
    std::string run(uint16_t addr, int bank) {
        mapper_state.current_bank = bank;
        calls.clear();
        testsupport::capture_stdout();
        int hit = dispatch_address(addr);
        std::string out = testsupport::captured_stdout();
        if (!hit) return "miss";
        return calls.size() == 1 ? calls[0] : "wrong call count";
    }
};

TEST_F(Dispatch, LookupRules) {
    TempDir dir;
    struct Case {
        uint16_t addr;
        int bank;
        const char* expect;
    };
    // For $8200 in bank 7 no row matches, so $8200 + $4000 = $C200 supplies the fixed routine;
    // $8300 leads to $C300, which has no row, and misses. $82BF leads to $C2BF, where the fixed
    // row is taken and not the rows for banks 1 and 3. Bank 8 at $8200 misses, so the detour
    // belongs to bank 7 alone and not to higher banks.
    const Case cases[] = {
        {0x9000, 2, "func_9000_b2"}, {0x9000, 5, "func_9000_b2"},  // one translation: any bank
        {0xC2BF, 3, "func_C2BF_b3"}, {0xC2BF, 1, "func_C2BF_b1"},
        {0xC2BF, 6, "func_C2BF"},    {0xC2BF, 7, "func_C2BF"},    {0xC2BF, 12, "func_C2BF"},  // catch-all
        {0x8100, 2, "func_8100_b2"}, {0x8100, 7, "func_8100_b7"},
        {0x8100, 3, "miss"},         {0x8100, 8, "miss"},         {0x8100, 15, "miss"},
        {0x1234, 0, "miss"},         {0x8101, 1, "miss"},
        // Bank 7 at an address with per-bank rows: the fixed-bank routine at
        // address + $4000 (its own, not a bank copy), unless a row is listed.
        {0x8200, 7, "func_C200"},    {0x8200, 2, "miss"},         {0x8200, 8, "miss"},
        {0x8100, 7, "func_8100_b7"}, {0x8300, 7, "miss"},         {0x82BF, 7, "func_C2BF"},
        {0x9100, 7, "func_9100_b2"},  // one translation: no bank rows, D100 plays no part
    };
    // The cases share one table build, so an earlier hit or miss must not change a later lookup.
    // std::hex stays on for the rest of the message: bank 12 prints as c.
    for (const Case& c : cases) EXPECT_EQ(run(c.addr, c.bank), c.expect) << std::hex << c.addr << " bank " << c.bank;
}

TEST_F(Dispatch, BuildRejectsDuplicatesAndNullRoutines) {
    // Works on a copy, because the shared table has to stay valid for the other tests.
    std::vector<DispatchEntry> bad = entries;
    bad.push_back({0xC2BF, 3, func_C2BF_b3, "func_C2BF_b3 again"});
    bad.push_back({0xC2BF, DISPATCH_FIXED, func_C2BF, "func_C2BF again"});
    // $9100 already has a bank 2 row, but a fixed row is a different key, so this one is rejected
    // for its null routine and not as a duplicate.
    bad.push_back({0x9100, DISPATCH_FIXED, nullptr, "func_9100"});
    // The list points into the vector's storage, so it is made after the last push_back, which may
    // move that storage.
    DispatchList list{bad.data(), bad.size()};
    testsupport::capture_stderr();
    // The return value counts rejected rows: the repeated bank row, the repeated fixed row and the
    // null routine make 3.
    EXPECT_EQ(dispatch_build(&list, 1), 3);
    std::string err = testsupport::captured_stderr();
    EXPECT_NE(err.find("duplicate row for $C2BF bank 3"), std::string::npos) << err;
    DispatchList good{entries.data(), entries.size()};
    // The build of the good table returns 0 right after the bad one, so rejections are not carried
    // over between builds.
    EXPECT_EQ(dispatch_build(&good, 1), 0);
}

TEST_F(Dispatch, MissReportAndLog) {
    TempDir dir;
    cpu.a = 0x12;
    cpu.x = 0x34;
    cpu.y = 0x56;
    // The 6502 stack pointer names the next free byte, so with S = $F0 the top word lies at $01F1
    // and $01F2, low byte first: $05 and $C1 read as $C105. The report prints that word
    // unadjusted.
    cpu.s = 0xF0;
    cpu.ram[0x1F1] = 0x05;  // call site $C105 on top of the stack
    cpu.ram[0x1F2] = 0xC1;
    mapper_state.current_bank = 0;
    testsupport::capture_stdout();
    EXPECT_EQ(dispatch_address(0x1234), 0);
    EXPECT_EQ(dispatch_address(0x1234), 0);
    EXPECT_EQ(dispatch_address(0xA100), 0);
    EXPECT_EQ(dispatch_address(0x1234), 0);
    // The fixture put its bytes at $A000 in bank 0 only, so the same address in bank 2 reads as
    // zeros and is classed ZERO_FILLED.
    mapper_state.current_bank = 2;
    EXPECT_EQ(dispatch_address(0xA000), 0);
    std::string out = testsupport::captured_stdout();
    // The second $1234 in a row prints nothing. After $A100 has come between, $1234 is reported
    // again, but without a "NEW miss" line because its address is already logged.
    EXPECT_EQ(out,
              "[Dispatch] MISS: no func for $1234 bank=0 target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C105\n"
              "[Dispatch] NEW miss logged: extra_func 0 0x1234 (frame 0) target=ZERO_FILLED\n"
              "[Dispatch] MISS: no func for $A100 bank=0 target=RTS_STUB A=12 X=34 Y=56 call_site=$C105\n"
              "[Dispatch] NEW miss logged: extra_func 0 0xA100 (frame 0) target=RTS_STUB\n"
              "[Dispatch] MISS: no func for $1234 bank=0 target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C105\n"
              "[Dispatch] MISS: no func for $A000 bank=2 target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C105\n"
              "[Dispatch] NEW miss logged: extra_func 2 0xA000 (frame 0) target=ZERO_FILLED\n");
    EXPECT_EQ(testsupport::read_file(".dispatch_misses.log"),
              "extra_func 0 0x1234  # target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C105\n"
              "extra_func 0 0xA100  # target=RTS_STUB A=12 X=34 Y=56 call_site=$C105\n"
              "extra_func 2 0xA000  # target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C105\n");
    // Silent repeats still count: five dispatches missed, while three different addresses were
    // logged.
    EXPECT_EQ(dispatch_miss_info().miss_count, 5u);
    EXPECT_EQ(dispatch_miss_info().logged_count, 3);
}

TEST_F(Dispatch, ClassifiesByTheEightBytesSeen) {
    TempDir dir;
    mapper_state.current_bank = 0;
    testsupport::capture_stdout();
    // Seven zero bytes come before the 1 at $A007. A check that stopped earlier would call this
    // ZERO_FILLED.
    dispatch_address(0xA000);
    std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("target=CODE"), std::string::npos) << "first byte 0, eighth byte not";
}

TEST_F(Dispatch, SameAddressInTwoBanksLogsOnce) {
    TempDir dir;
    // $8100 has rows for banks 1, 2 and 7, so banks 3 and 4 both miss. Both are reported, because
    // a change of bank is not a repeat, but the log is keyed by address alone and takes one entry.
    testsupport::capture_stdout();
    mapper_state.current_bank = 3;
    dispatch_address(0x8100);
    mapper_state.current_bank = 4;
    dispatch_address(0x8100);
    std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("$8100 bank=3"), std::string::npos);
    EXPECT_NE(out.find("$8100 bank=4"), std::string::npos);
    EXPECT_EQ(dispatch_miss_info().logged_count, 1);
}

TEST_F(Dispatch, LogsTwelveDistinctAddresses) {
    TempDir dir;
    testsupport::capture_stdout();
    // Thirteen addresses, $2000 to $200C, go one past the log's limit of twelve.
    for (int k = 0; k < 13; ++k) dispatch_address(static_cast<uint16_t>(0x2000 + k));
    std::string out = testsupport::captured_stdout();
    EXPECT_EQ(dispatch_miss_info().miss_count, 13u);
    EXPECT_EQ(dispatch_miss_info().logged_count, 12);
    EXPECT_NE(out.find("MISS: no func for $200C"), std::string::npos) << "the 13th is still reported";
    // The logged line writes the address as 0x200C and the report as $200C, so this search cannot
    // match the report by mistake.
    EXPECT_EQ(out.find("0x200C (frame"), std::string::npos) << "but not logged";
    std::string log = testsupport::read_file(".dispatch_misses.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 12);
}

// An inline miss is a repeat only when both the address and A match the one before, so the second
// call is silent and A = 10 prints again. All three are counted, yet none enters the address log.
TEST_F(Dispatch, InlineMisses) {
    testsupport::capture_stdout();
    dispatch_inline_miss(0xC13E, 9);
    dispatch_inline_miss(0xC13E, 9);
    dispatch_inline_miss(0xC13E, 10);
    std::string out = testsupport::captured_stdout();
    EXPECT_EQ(out,
              "[Dispatch] INLINE MISS @$C13E A=9 (0x09)\n"
              "[Dispatch] INLINE MISS @$C13E A=10 (0x0A)\n");
    EXPECT_EQ(dispatch_miss_info().miss_count, 3u);
    EXPECT_EQ(dispatch_miss_info().logged_count, 0);
}

TEST_F(Dispatch, PolicyFromEnvironment) {
    struct Case {
        const char* value;
        bool fatal;
        const char* warning;
    };
    // The value is matched with its case: "Fatal" draws the warning and behaves like log-return.
    // In this test "trap" also returns 0 from a miss.
    const Case cases[] = {
        {"log-return", false, ""},
        {"trap", false, ""},
        {"Fatal", false,
         "[runtime] TOVRIK_DISPATCH_MISS='Fatal' not recognized (expected log-return|fatal|trap); using log-return\n"},
        {"fatal", true, ""},
    };
    for (const Case& c : cases) {
        setenv("TOVRIK_DISPATCH_MISS", c.value, 1);
        testsupport::capture_stderr();
        dispatch_policy_read_env();
        EXPECT_EQ(testsupport::captured_stderr(), c.warning) << c.value;
        if (c.fatal) {
            // EXPECT_EXIT runs the statement in a child process, so exit code 1 ends the child and
            // not the test run. The pattern is a regular expression matched against the child's
            // stderr, hence the escaped brackets and dollar signs.
            EXPECT_EXIT(dispatch_address(0x1234), testing::ExitedWithCode(1),
                        "\\[runtime\\] FATAL: dispatch miss at \\$1234 \\(bank=0, class=ZERO_FILLED");
            EXPECT_EXIT(dispatch_inline_miss(0xC13E, 7), testing::ExitedWithCode(1),
                        "FATAL: inline_dispatch miss at \\$C13E \\(bank=0, class=INLINE, ctx=\\$0007");
        } else {
            TempDir dir;
            testsupport::capture_stdout();
            EXPECT_EQ(dispatch_address(0x1234), 0);
            testsupport::captured_stdout();
        }
        // The policy outlives one pass of the loop, so it is set back before the next value is
        // tried.
        set_dispatch_miss_policy(0);
    }
    // The variable belongs to the whole process and would otherwise reach later tests that read
    // the policy.
    unsetenv("TOVRIK_DISPATCH_MISS");
}

}  // namespace
