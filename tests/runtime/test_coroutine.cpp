// Coroutine channels: start, yield, resume, frame break, the event ring and
// the refusals that keep a switch from landing in an unusable context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/coroutine.h"
#include "runtime/cpu.h"
#include "tests/support/support.h"

namespace {

// The captured stderr less AddressSanitizer's one-time note on context
// switching, which a sanitizer build prints at the first switch.
std::string captured_stderr_less_note() {
    // Reading the capture hands over the text gathered so far, so each caller starts its own
    // capture before the calls it checks.
    std::string err = testsupport::captured_stderr();
    const size_t note = err.find("WARNING: ASan doesn't fully support makecontext/swapcontext");
    if (note != std::string::npos) {
        const size_t start = err.rfind('\n', note);
        // The whole line holding the note goes, from just after the previous newline, or from 0
        // when the note is on the first line, through its own newline. The text around it then
        // still compares equal to the exact messages the tests expect.
        const size_t from = start == std::string::npos ? 0 : start + 1;
        const size_t end = err.find('\n', note);
        err.erase(from, end == std::string::npos ? std::string::npos : end + 1 - from);
    }
    return err;
}

// What the coroutine routines did, in order.
std::vector<std::string> trace;

// Leaves "a1" alone when the yield suspends it, and "a1", "a2" after one start when the yield is
// refused, so the trace tells the two apart.
void routine_yields_once() {
    trace.push_back("a1");
    coroutine_yield();
    trace.push_back("a2");
}

void routine_returns() { trace.push_back("b"); }

// "c2" shows up only if the channel is resumed before a break from outside frees it.
void routine_breaks() {
    trace.push_back("c1");
    coroutine_break();
    trace.push_back("c2");
}

// Meant to be run on channel 2. It aims at its own channel twice and then at channel 3; a start
// that got through would put "a1" or "b" between "d1" and "d2".
void routine_restarts_itself() {
    trace.push_back("d1");
    coroutine_start(coroutine_selected(), 0x8000);
    coroutine_resume(coroutine_selected());
    coroutine_start(3, 0x8010);
    trace.push_back("d2");
}

// Deep recursion on the coroutine's own stack.
int deep(int n) {
    // The volatile buffer makes each level take about 1 KiB of stack, so deep(500), which is 501
    // levels, needs over 500 KiB.
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    return n == 0 ? pad[0] : deep(n - 1) + 1;
}
// The innermost level returns 0 and each of the 500 levels above adds 1, so an intact stack gives
// "500".
void routine_uses_stack() { trace.push_back(std::to_string(deep(500))); }

// Has the signature of the coroutine stack allocator and acts as one that has run out of memory.
void* no_memory(size_t) { return nullptr; }

class Coroutine : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::reset_runtime();
        // The scheduler stays active once a break has switched it on, and one test expects to find
        // it inactive, so each test begins with fresh coroutine state.
        coroutine_reset_for_tests();
        trace.clear();
        // coroutine_start takes an address, not a function; this table decides which routine above
        // runs for it.
        testsupport::use_dispatch_entries({
            {0x8000, DISPATCH_FIXED, routine_yields_once, "func_8000"},
            {0x8010, DISPATCH_FIXED, routine_returns, "func_8010"},
            {0x8020, DISPATCH_FIXED, routine_breaks, "func_8020"},
            {0x8030, DISPATCH_FIXED, routine_restarts_itself, "func_8030"},
            {0x8040, DISPATCH_FIXED, routine_uses_stack, "func_8040"},
        });
    }
    void TearDown() override { coroutine_reset_for_tests(); }
};

TEST_F(Coroutine, StartYieldResumeRunsTheRoutineInTwoParts) {
    coroutine_break();  // activates the scheduler; nothing is stopping
    // S at the yield is the base of the later check: 0xF0 here means the resume must find 0xF4.
    cpu.s = 0xF0;
    frame_timing.frame_counter = 7;
    coroutine_start(1, 0x8000);
    // The yield hands control back to the caller of coroutine_start, so the second half has not
    // run yet.
    EXPECT_EQ(trace, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(coroutine_channel_live(1), 1);
    EXPECT_EQ(coroutine_selected(), 1);

    cpu.s = 0xF4;  // four more than at the yield: no report
    testsupport::capture_stdout();
    coroutine_resume(1);
    EXPECT_EQ(testsupport::captured_stdout(), "");
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(coroutine_channel_live(1), 0) << "a finished routine frees its channel";

    int32_t yields, resumes, starts;
    uint8_t s_yield, s_resume;
    coroutine_stats(&yields, &resumes, &starts, &s_yield, &s_resume);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(s_yield, 0xF0);
    EXPECT_EQ(s_resume, 0xF4);
    // Every output pointer may be null; later tests pass null for the figures they don't need.
    coroutine_stats(nullptr, nullptr, nullptr, nullptr, nullptr);

    int32_t count, next;
    coroutine_event_info(&count, &next);
    // Start, yield and resume make three events; the opening break outside a coroutine adds none.
    // ASSERT stops the test here, before entries that were not written are read.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(next, 3);
    const CoroutineEvent* e = coroutine_events();
    EXPECT_EQ(e[0].kind, COROUTINE_EVENT_START);
    EXPECT_EQ(e[0].address, 0x8000);
    EXPECT_EQ(e[0].channel, 1);
    EXPECT_EQ(e[0].frame, 7u);
    EXPECT_EQ(e[1].kind, COROUTINE_EVENT_YIELD);
    // A plain yield records address 0, while a frame break is also of the yield kind but carries
    // COROUTINE_BREAK_ADDRESS.
    EXPECT_EQ(e[1].address, 0);
    EXPECT_EQ(e[2].kind, COROUTINE_EVENT_RESUME);
}

TEST_F(Coroutine, YieldWithAnUnexpectedStackPointerIsReported) {
    coroutine_break();
    cpu.s = 0xF0;
    frame_timing.frame_counter = 12;
    coroutine_start(0, 0x8000);
    // Two above the 0xF0 of the yield instead of four, so the check prints 0xF4 as the value it
    // expected.
    cpu.s = 0xF2;
    testsupport::capture_stdout();
    coroutine_resume(0);
    EXPECT_EQ(testsupport::captured_stdout(),
              "[coroutine] YIELD S MISMATCH: before=$F0 after=$F2 expected=$F4 f=12\n");
    EXPECT_EQ(trace.back(), "a2") << "execution goes on after the report";
}

TEST_F(Coroutine, RoutineThatReturnsAtOnceLeavesNoLiveChannel) {
    coroutine_start(2, 0x8010);
    EXPECT_EQ(trace, (std::vector<std::string>{"b"}));
    EXPECT_EQ(coroutine_channel_live(2), 0);
    coroutine_resume(2);  // not live: ignored
    int32_t resumes;
    coroutine_stats(nullptr, &resumes, nullptr, nullptr, nullptr);
    // A resume of a channel that is not live returns before it is counted.
    EXPECT_EQ(resumes, 0);
}

TEST_F(Coroutine, RunsOnItsOwnLargeStack) {
    coroutine_start(0, 0x8040);
    EXPECT_EQ(trace, (std::vector<std::string>{"500"}));
}

TEST_F(Coroutine, FrameBreakSuspendsAndTheNextOutsideBreakFreesEverything) {
    EXPECT_EQ(coroutine_scheduler_active(), 0);
    testsupport::capture_stderr();
    coroutine_start(0, 0x8000);  // no scheduler yet: the yield is refused
    EXPECT_EQ(captured_stderr_less_note(), "[coroutine] yield: no active scheduler\n");
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(coroutine_channel_live(0), 0) << "the refused yield let the routine finish";

    // The break suspends the routine after "c1" and returns here with the stopping flag set, which
    // the next break from outside will act on.
    coroutine_start(3, 0x8020);
    EXPECT_EQ(trace.back(), "c1");
    EXPECT_EQ(coroutine_scheduler_active(), 1) << "the first break activates the scheduler";
    EXPECT_EQ(coroutine_stopping(), 1);
    EXPECT_EQ(coroutine_channel_live(3), 1);
    int32_t count, next;
    coroutine_event_info(&count, &next);
    // next is the slot to be written next, so the newest event is one before it. This holds while
    // the ring has not wrapped to slot 0.
    const CoroutineEvent& brk = coroutine_events()[next - 1];
    EXPECT_EQ(brk.address, COROUTINE_BREAK_ADDRESS);
    EXPECT_EQ(brk.kind, COROUTINE_EVENT_YIELD);
    EXPECT_EQ(brk.channel, 3);

    // Set to nonzero values so that the clearing done by the outside break can be seen.
    frame_timing.vblank_depth = 2;
    frame_timing.vblank_pending = 1;
    // Called outside a coroutine while stopping is set, the break frees the suspended channel,
    // deselects it and resets the vertical blank state.
    EXPECT_EQ(coroutine_break(), 0);
    EXPECT_EQ(coroutine_stopping(), 0);
    EXPECT_EQ(coroutine_channel_live(3), 0);
    EXPECT_EQ(coroutine_selected(), -1);
    EXPECT_EQ(frame_timing.vblank_depth, 0);
    EXPECT_EQ(frame_timing.vblank_pending, 0);

    frame_timing.vblank_depth = 2;
    coroutine_break();  // nothing stopping: nothing more happens
    EXPECT_EQ(frame_timing.vblank_depth, 2);
}

TEST_F(Coroutine, ResumeBeforeTheOutsideBreakContinuesAfterTheBreak) {
    coroutine_start(1, 0x8020);
    coroutine_resume(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(coroutine_channel_live(1), 0);
}

TEST_F(Coroutine, BadChannelsAndMisplacedCallsAreReportedAndIgnored) {
    struct Case {
        void (*call)();
        const char* message;
    };
    // Channels run from 0 to 3. The order counts: the last case activates the scheduler, after
    // which the plain yield before it would no longer give the "no active scheduler" message.
    const Case cases[] = {
        {[] { coroutine_start(4, 0x8010); }, "[coroutine] start: bad channel 4\n"},
        {[] { coroutine_start(-1, 0x8010); }, "[coroutine] start: bad channel -1\n"},
        {[] { coroutine_resume(9); }, "[coroutine] resume: bad channel 9\n"},
        {[] { coroutine_yield(); }, "[coroutine] yield: no active scheduler\n"},
        {[] {
             // With the scheduler active, the yield gets past the first refusal and reaches the
             // check for being inside a coroutine.
             coroutine_break();
             coroutine_yield();
         },
         "[coroutine] yield: not inside a coroutine\n"},
    };
    for (const Case& c : cases) {
        testsupport::capture_stderr();
        c.call();
        EXPECT_EQ(captured_stderr_less_note(), c.message);
    }
    EXPECT_TRUE(trace.empty());
    // A channel number out of range reads as not live, with no error.
    EXPECT_EQ(coroutine_channel_live(-1), 0);
    EXPECT_EQ(coroutine_channel_live(4), 0);
}

TEST_F(Coroutine, StartOrResumeFromInsideARunningCoroutineIsRefused) {
    coroutine_break();
    testsupport::capture_stderr();
    coroutine_start(2, 0x8030);
    const std::string err = captured_stderr_less_note();
    EXPECT_EQ(trace, (std::vector<std::string>{"d1", "d2"})) << "the routine ran on undisturbed";
    EXPECT_EQ(err,
              "[coroutine] start: refused for channel 2 while channel 2 is running\n"
              "[coroutine] resume: refused for channel 2 while channel 2 is running\n"
              "[coroutine] start: refused for channel 3 while channel 2 is running\n");
    int32_t starts;
    coroutine_stats(nullptr, nullptr, &starts, nullptr, nullptr);
    // The outer start alone is counted; the two refused ones leave the figure unchanged.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(coroutine_channel_live(2), 0);
    EXPECT_EQ(coroutine_channel_live(3), 0);
}

TEST_F(Coroutine, FailedStackAllocationRefusesTheStart) {
    coroutine_stack_alloc = no_memory;
    testsupport::capture_stderr();
    coroutine_start(0, 0x8010);
    EXPECT_EQ(captured_stderr_less_note(), "[coroutine] start: no stack for channel 0; not started\n");
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(coroutine_channel_live(0), 0);
    // The refusal comes before any switch, so the state must not claim that a coroutine is
    // running.
    EXPECT_EQ(coroutine_state.inside, 0);
}

TEST_F(Coroutine, RestartingASuspendedChannelDropsItsOldRun) {
    coroutine_break();
    coroutine_start(0, 0x8000);
    // Channel 0 is still suspended after "a1". The new start takes the channel over, and its
    // routine returns at once, so the resume below finds nothing live.
    coroutine_start(0, 0x8010);
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b"}));
    EXPECT_EQ(coroutine_channel_live(0), 0);
    coroutine_resume(0);
    EXPECT_EQ(trace.size(), 2u) << "the dropped run never continues";
}

TEST_F(Coroutine, EventRingWrapsAtSixtyFour) {
    // Each start logs one event and its routine returns at once, freeing the channel for reuse.
    // After 70 events the count stays at 64 and next is 6, so the newest event, from k = 69 on
    // channel 1, is in slot 5.
    for (int k = 0; k < 70; ++k) coroutine_start(k % 4, 0x8010);
    int32_t count, next;
    coroutine_event_info(&count, &next);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(next, 70 % 64);
    EXPECT_EQ(coroutine_events()[next - 1].channel, 69 % 4);
}

}  // namespace
