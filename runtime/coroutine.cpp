// Coroutine channels on user-context switching.
#include "runtime/coroutine.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"

namespace {

// Runs each routine on its own host stack and passes control between it and a single scheduler
// context. A start builds the context and enters it through run_channel; a yield or frame break
// swaps back, and a resume enters the saved context again. Only the host stack and registers are
// switched: the emulated CPU and its RAM are shared, so the scheduler has to manage the 6502 stack
// pointer itself. Yielding works only after coroutine_break has been called once to activate the
// scheduler.
CoroutineState initial_state() {
    CoroutineState s{};
    // Zero is a valid channel, so "none" needs -1 here and in finished.
    s.selected = -1;
    s.finished = -1;
    return s;
}

bool bad_channel(int channel) { return channel < 0 || channel >= COROUTINE_CHANNELS; }

// Once the ring is full the new event overwrites the oldest: after slot 63 the index returns to 0
// while the count stays at 64.
void record_event(int channel, uint16_t address, uint8_t kind) {
    CoroutineState& st = coroutine_state;
    CoroutineEvent& e = st.events[st.event_next];
    e.frame = frame_timing.frame_counter;
    e.channel = channel;
    e.address = address;
    e.s = cpu.s;
    e.kind = kind;
    st.event_next = (st.event_next + 1) % COROUTINE_EVENT_RING;
    if (st.event_count < COROUTINE_EVENT_RING) st.event_count += 1;
}

// Works on a channel that never started, since free accepts null. A replacement for
// coroutine_stack_alloc must return memory that free can release.
void free_channel(int channel) {
    CoroutineChannel& ch = coroutine_state.channels[channel];
    std::free(ch.stack);
    ch.stack = nullptr;
    ch.live = 0;
}

// Runs on the coroutine's own stack. A routine that has returned leaves the
// channel finished; any later switch into it comes straight back.
void coroutine_entry() {
    CoroutineState& st = coroutine_state;
    // Kept in a local on this stack, because selected may name another channel by the time the
    // routine returns.
    const int channel = st.selected;
    dispatch_address(st.start_address);
    st.finished = channel;
    st.inside = 0;
    for (;;) swapcontext(&st.channels[channel].context, &st.scheduler);
}

// Switches from the scheduler into a channel and cleans up when it comes back.
void run_channel(int channel) {
    CoroutineState& st = coroutine_state;
    st.finished = -1;
    st.inside = 1;
    swapcontext(&st.scheduler, &st.channels[channel].context);
    st.inside = 0;
    // The stack is freed here, on the scheduler's side, because the routine cannot free the stack
    // it is still running on. After a yield or break finished is still -1 and the channel stays
    // live.
    if (st.finished >= 0) {
        free_channel(st.finished);
        st.finished = -1;
    }
}

// Switching from inside a coroutine would overwrite the scheduler's context
// (or, on its own channel, free the stack it runs on), so it is refused.
bool refuse_inside(const char* operation, int channel) {
    if (!coroutine_state.inside) return false;
    std::fprintf(stderr, "[coroutine] %s: refused for channel %d while channel %d is running\n", operation,
                 channel, coroutine_state.selected);
    return true;
}

void* default_stack_alloc(size_t bytes) { return std::malloc(bytes); }

}  // namespace

CoroutineState coroutine_state = initial_state();
void* (*coroutine_stack_alloc)(size_t bytes) = default_stack_alloc;

// Restarting a suspended channel drops its old routine without unwinding it. If the allocation
// fails, the start has already been counted and recorded, and the channel is left empty.
void coroutine_start(int channel, uint16_t addr) {
    CoroutineState& st = coroutine_state;
    if (bad_channel(channel)) {
        std::fprintf(stderr, "[coroutine] start: bad channel %d\n", channel);
        return;
    }
    if (refuse_inside("start", channel)) return;
    free_channel(channel);
    // One field serves all channels: the new coroutine reads it as soon as run_channel enters it,
    // before another start can change it.
    st.start_address = addr;
    st.selected = channel;
    st.starts += 1;
    record_event(channel, addr, COROUTINE_EVENT_START);
    void* stack = coroutine_stack_alloc(COROUTINE_STACK_BYTES);
    if (!stack) {
        std::fprintf(stderr, "[coroutine] start: no stack for channel %d; not started\n", channel);
        return;
    }
    CoroutineChannel& ch = st.channels[channel];
    ch.stack = stack;
    // makecontext only modifies a context that getcontext has filled in, so this must come first.
    getcontext(&ch.context);
    ch.context.uc_stack.ss_sp = stack;
    ch.context.uc_stack.ss_size = COROUTINE_STACK_BYTES;
    // With no successor context, returning from coroutine_entry would end the thread; its endless
    // loop prevents that.
    ch.context.uc_link = nullptr;
    makecontext(&ch.context, coroutine_entry, 0);
    ch.live = 1;
    run_channel(channel);
}

void coroutine_resume(int channel) {
    CoroutineState& st = coroutine_state;
    if (bad_channel(channel)) {
        std::fprintf(stderr, "[coroutine] resume: bad channel %d\n", channel);
        return;
    }
    if (refuse_inside("resume", channel)) return;
    // A channel that finished or never started is skipped silently, with no count or event.
    if (!st.channels[channel].live) return;
    st.selected = channel;
    st.resumes += 1;
    st.s_at_resume = cpu.s;
    record_event(channel, 0, COROUTINE_EVENT_RESUME);
    run_channel(channel);
}

void coroutine_yield() {
    CoroutineState& st = coroutine_state;
    if (!st.scheduler_active) {
        std::fprintf(stderr, "[coroutine] yield: no active scheduler\n");
        return;
    }
    if (!st.inside || bad_channel(st.selected)) {
        std::fprintf(stderr, "[coroutine] yield: not inside a coroutine\n");
        return;
    }
    const int channel = st.selected;
    const uint8_t before = cpu.s;
    st.s_at_yield = before;
    st.yields += 1;
    record_event(channel, 0, COROUTINE_EVENT_YIELD);
    // Cleared before the switch so that the scheduler may start or resume channels; otherwise
    // refuse_inside would turn it away.
    st.inside = 0;
    swapcontext(&st.channels[channel].context, &st.scheduler);
    st.inside = 1;
    // The scheduler must have raised S by four before resuming, modulo 256: $F0 becomes $F4 and
    // $FE becomes $02. A mismatch is only printed, and the routine carries on.
    const uint8_t expected = static_cast<uint8_t>(before + 4);
    if (cpu.s != expected) {
        std::printf("[coroutine] YIELD S MISMATCH: before=$%02X after=$%02X expected=$%02X f=%llu\n", before, cpu.s,
                    expected, static_cast<unsigned long long>(frame_timing.frame_counter));
        std::fflush(stdout);
    }
}

int coroutine_break() {
    CoroutineState& st = coroutine_state;
    st.scheduler_active = 1;
    if (st.inside && !bad_channel(st.selected)) {
        const int channel = st.selected;
        record_event(channel, COROUTINE_BREAK_ADDRESS, COROUTINE_EVENT_YIELD);
        st.stopping = 1;
        st.inside = 0;
        // run_channel sees this as a yield, so the stack survives until a call from outside finds
        // stopping set. The return below is reached only if the channel is resumed before that.
        swapcontext(&st.channels[channel].context, &st.scheduler);
        return 0;
    }
    if (st.stopping) {
        st.stopping = 0;
        // Runs on the scheduler's stack, so none of the stacks freed is in use. The suspended
        // routines never finish, hence vblank_reset clears any depth they had raised.
        for (int c = 0; c < COROUTINE_CHANNELS; ++c)
            if (st.channels[c].live) free_channel(c);
        st.selected = -1;
        vblank_reset();
    }
    return 0;
}

// Stored unchecked; yield and break test the range. They save into the selected channel's context,
// so while a coroutine runs this must remain its own channel.
void coroutine_select(int channel) { coroutine_state.selected = channel; }
int coroutine_selected() { return coroutine_state.selected; }
int coroutine_scheduler_active() { return coroutine_state.scheduler_active; }
int coroutine_stopping() { return coroutine_state.stopping; }

int coroutine_channel_live(int channel) {
    if (bad_channel(channel)) return 0;
    return coroutine_state.channels[channel].live ? 1 : 0;
}

void coroutine_stats(int32_t* yields, int32_t* resumes, int32_t* starts, uint8_t* s_at_yield,
                     uint8_t* s_at_resume) {
    const CoroutineState& st = coroutine_state;
    if (yields) *yields = st.yields;
    if (resumes) *resumes = st.resumes;
    if (starts) *starts = st.starts;
    if (s_at_yield) *s_at_yield = st.s_at_yield;
    if (s_at_resume) *s_at_resume = st.s_at_resume;
}

// With a full ring, next is also the index of the oldest event; before that the oldest is at 0.
void coroutine_event_info(int32_t* count, int32_t* next) {
    if (count) *count = coroutine_state.event_count;
    if (next) *next = coroutine_state.event_next;
}

const CoroutineEvent* coroutine_events() { return coroutine_state.events; }

// Must be called from outside any coroutine, since it frees every stack, and it does so before the
// state holding their pointers is overwritten.
void coroutine_reset_for_tests() {
    for (int c = 0; c < COROUTINE_CHANNELS; ++c) free_channel(c);
    coroutine_state = initial_state();
    coroutine_stack_alloc = default_stack_alloc;
}
