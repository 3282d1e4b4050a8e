// Coroutines for translated routines: four channels, each running a routine
// on a 1 MB stack of its own so that it can yield in the middle and be
// resumed later by a scheduler. Nothing in the program starts them.
#pragma once

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

constexpr int COROUTINE_CHANNELS = 4;
constexpr size_t COROUTINE_STACK_BYTES = 1048576;
constexpr int COROUTINE_EVENT_RING = 64;
// Address recorded for a frame break.
constexpr uint16_t COROUTINE_BREAK_ADDRESS = 0xFEAA;

enum CoroutineEventKind : uint8_t {
    COROUTINE_EVENT_START = 0,
    COROUTINE_EVENT_RESUME = 1,
    COROUTINE_EVENT_YIELD = 2,  // also a frame break
};

struct CoroutineEvent {
    uint64_t frame;
    int32_t channel;
    uint16_t address;  // start address for a start, $FEAA for a frame break, else 0
    uint8_t s;         // 6502 S
    uint8_t kind;
};

struct CoroutineChannel {
    ucontext_t context;
    void* stack;   // COROUTINE_STACK_BYTES, or null
    int32_t live;  // 1 while the channel has a stack
};

struct CoroutineState {
    CoroutineChannel channels[COROUTINE_CHANNELS];
    ucontext_t scheduler;
    int32_t selected;  // channel being started, resumed or yielding; -1 none
    int32_t finished;  // channel whose routine has returned; -1 none
    uint16_t start_address;
    int32_t inside;    // 1 while a coroutine runs
    int32_t stopping;  // a frame break is pending
    int32_t scheduler_active;
    int32_t starts, resumes, yields;
    uint8_t s_at_resume, s_at_yield;
    CoroutineEvent events[COROUTINE_EVENT_RING];
    int32_t event_next;
    int32_t event_count;  // stops at COROUTINE_EVENT_RING
};

extern CoroutineState coroutine_state;
// Stack allocator (malloc); replaceable so that a failed allocation can be tested.
extern void* (*coroutine_stack_alloc)(size_t bytes);

// Runs the translated routine at addr on the channel's own stack until it
// yields, breaks or returns. Refused for a bad channel, from inside a
// running coroutine, or when no stack can be allocated.
void coroutine_start(int channel, uint16_t addr);
// Continues a suspended channel; refused from inside a running coroutine.
void coroutine_resume(int channel);
// Called from inside a coroutine: suspends it and returns to the scheduler.
void coroutine_yield();
// Frame break: inside a coroutine, suspends it with stopping set; outside
// with stopping set, frees every channel. The first call activates the
// scheduler. Returns 0.
int coroutine_break();

void coroutine_select(int channel);
int coroutine_selected();
int coroutine_scheduler_active();
int coroutine_stopping();
int coroutine_channel_live(int channel);
void coroutine_stats(int32_t* yields, int32_t* resumes, int32_t* starts, uint8_t* s_at_yield,
                     uint8_t* s_at_resume);
void coroutine_event_info(int32_t* count, int32_t* next);
const CoroutineEvent* coroutine_events();

// Test support: frees every stack and returns the module to process start.
void coroutine_reset_for_tests();
