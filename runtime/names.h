// Routine-name stack and run-time diagnostics: stack check, watchdog, BRK.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/cpu.h"

constexpr int NAME_STACK_LIMIT = 16;

struct NameStack {
    const char* names[NAME_STACK_LIMIT];
    int32_t depth;
    const char* current;
};

struct BailRecord {
    uint64_t frame;
    uint16_t call_site;
    uint8_t expected_s;
    uint8_t actual_s;
    int32_t depth;
    const char* top_name;
    const char* second_name;
};

extern NameStack name_stack;

inline void name_push(const char* name) {
    if (name_stack.depth < NAME_STACK_LIMIT) name_stack.names[name_stack.depth++] = name;
    name_stack.current = name;
}

inline const char* name_pop() {
    if (name_stack.depth >= 1) {
        name_stack.depth -= 1;
        name_stack.current =
            name_stack.depth > 0 ? name_stack.names[name_stack.depth - 1] : "(none)";
    } else {
        name_stack.current = "(none)";
    }
    return name_stack.current;
}

// Failures the run survives: an output refused or not written whole, a log
// whose write failed. A run that would end with status 0 ends with 1.
extern int32_t run_failures;
inline int run_exit_status(int status) { return status == 0 && run_failures != 0 ? 1 : status; }

// A log or trace file of the run ("bail_trace.log", the dispatch-miss log,
// the "C:/temp/" traces) opened for writing, emptied unless append. Never
// through a link at its name and only a regular file that the run may
// replace (runtime_hooks.output_guarded). Null when it is refused or cannot
// be opened (a read-only or deleted directory, a full disk): one line
// ("[runtime] Cannot open for write (<cause>): <path>", ...) on
// stderr the first time for that file (*reported is its flag, shared with
// diag_output_failed) and a failure counted. Null and silent when the file's
// directory is not there: the traces are written only where "C:/temp" is.
FILE* diag_open_output(const char* path, bool append, int* reported);
// A write to such a file failed: one line on stderr the first time for that
// file (*reported is its flag) and a failure counted. error is errno as the
// call that failed left it (0 when none says).
void diag_output_failed(const char* path, int* reported, int error);
// The one line of an output whose write, flush, close or rename failed, on
// stderr: "[tag] Write failed (<cause>): <path>" ("[Smoke] Write failed (No
// space left on device): r.json"), where error is errno as the call that
// failed left it; "[tag] Write failed: <path>" when it is 0 (no call says).
void report_write_failed(const char* tag, const char* path, int error);
// The words of an output that cannot be opened or made for writing, with
// error's words for its cause: "Cannot open for write (Read-only file
// system)"; "Cannot open for write" for 0 (no call says).
std::string cannot_open_for_write(int error);

// Records that "bail_trace.log" takes per run; later failures are not written.
constexpr int BAIL_TRACE_LIMIT = 10000;

void stack_check_fail(uint16_t call_site, uint8_t expected_s);
// Writes the buffered "bail_trace.log" records to the file; the runtime calls
// it once per frame (and the C library at exit).
void bail_log_flush();
void watchdog_reset();

// Set each time the frame budget passes: the next back-edge reads the
// watchdog's clock. A loop that runs for 10 s passes the budget every 29,780
// cycles, so the report comes at most one budget late.
extern int32_t watchdog_due;
// The clock reading of the watchdog: reports a frame that has used more than
// 10 s of processor time.
void watchdog_check_clock();

void watchdog_tick_slow();
// The rare half of a back-edge: the budget passed by its two cycles, then
// the watchdog tick's rare half.
void back_edge_slow();
// Every taken back-edge: delivers a vertical blank that waits, and reads
// the watchdog's clock when it is due. Inline: one test of two flags.
inline void watchdog_tick() {
    if ((frame_timing.vblank_pending | watchdog_due) == 0) [[likely]]
        return;
    watchdog_tick_slow();
}
void cpu_brk(uint16_t addr);
// The work bound has been passed (cpu_budget_passed): a loop that never
// ends. The hook hears of it first with the routines running; when it
// returns, one line on stderr names them and the process ends with status
// 1 (its last outputs written at exit, as after a fatal miss).
[[noreturn]] void work_bound_passed();
// A multi-entry body called with an index it does not serve: one line on
// stderr (not repeated for the same body and index in a row); the body then
// returns without running anything.
void entry_unserved(const char* body, int entry);
[[noreturn]] void runtime_fatal(const char* kind, uint16_t addr, int bank, const char* cls,
                                uint16_t ctx);
void set_brk_policy(int policy);
void brk_policy_read_env();

// Test support: moves the watchdog's start back by the given processor seconds.
void watchdog_backdate_for_tests(double seconds);

// Test support: forget the bail log, BRK and watchdog memories of this run.
void diag_reset_for_tests();
