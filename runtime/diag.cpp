// Routine-name stack, stack-check records, loop watchdog and BRK policy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <time.h>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"

NameStack name_stack = {{}, 0, "(none)"};
int32_t run_failures = 0;

namespace {

// One line on stderr the first time for a file (*reported is its flag),
// "[runtime] <what><path>" and ": <why>" when there is one, and a failure
// counted.
void report_once(int* reported, const char* what, const char* path, const char* why = nullptr) {
    if (*reported) return;
    *reported = 1;
    std::fprintf(stderr, "[runtime] %s%s%s%s\n", what, path, why ? ": " : "", why ? why : "");
    run_failures += 1;
}

// A log or trace that cannot be opened (error) is named, unless its
// directory is not there (the traces below "C:/temp" are written only where
// it is); the working directory always is, even one deleted while the run
// goes on.
void open_failed(const char* path, int* reported, int error) {
    const char* slash = std::strrchr(path, '/');
    const std::string dir = slash ? std::string(path, static_cast<size_t>(slash - path)) : ".";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    report_once(reported, (cannot_open_for_write(error) + ": ").c_str(), path);
}

}  // namespace

FILE* diag_open_output(const char* path, bool append, int* reported) {
    if (const char* guarded = runtime_hooks.output_guarded(path)) {
        const std::string why = std::string("it is ") + guarded;
        report_once(reported, "Refusing to write ", path, why.c_str());
        return nullptr;
    }
    // Not emptied on opening: only a regular file of our own is.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
                        0666);
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        // A link at the name, a pipe without a reader, a directory or a device.
        const int error = errno;
        const bool refuse = fd >= 0 || error == ELOOP || error == ENXIO || error == EISDIR;
        if (fd >= 0) close(fd);
        if (refuse)
            report_once(reported, "Refusing to write ", path, "not a regular file");
        else
            open_failed(path, reported, error);
        return nullptr;
    }
    if (!append && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        diag_output_failed(path, reported, error);
        return nullptr;
    }
    FILE* f = fdopen(fd, append ? "a" : "w");
    if (!f) {
        const int error = errno;
        close(fd);
        diag_output_failed(path, reported, error);
    }
    return f;
}

void diag_output_failed(const char* path, int* reported, int error) {
    if (*reported) return;
    *reported = 1;
    report_write_failed("runtime", path, error);
    run_failures += 1;
}

std::string cannot_open_for_write(int error) {
    if (error == 0) return "Cannot open for write";
    return std::string("Cannot open for write (") + std::strerror(error) + ")";
}

void report_write_failed(const char* tag, const char* path, int error) {
    if (error)
        std::fprintf(stderr, "[%s] Write failed (%s): %s\n", tag, std::strerror(error), printable(path).c_str());
    else
        std::fprintf(stderr, "[%s] Write failed: %s\n", tag, printable(path).c_str());
}

namespace {

constexpr double WATCHDOG_SECONDS = 10.0;

constexpr const char* BAIL_TRACE_PATH = "bail_trace.log";

struct BailLog {
    int opened_once;
    FILE* file;
    int records;
    int unflushed;        // records in the file's buffer
    int failure_reported;
};
BailLog bail_log;
// The file's own buffer: records are formatted into it and reach the file
// once per frame (bail_log_flush), when it fills, and at exit.
char bail_buffer[1 << 16];

// Processor time is what counts, but reading it is a system call. Since the
// game runs on one thread, processor time never runs ahead of wall time, so
// a cheap coarse wall clock gates the processor-time read: until 10 s of wall
// time have passed since the last reset, 10 s of processor time cannot have.
struct Watchdog {
    std::clock_t start;
    int64_t wall_start_ns;
    uint64_t last_reported_frame;
};
int64_t wall_now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Until the first frame resets it, the watchdog counts from process start.
Watchdog watchdog = {0, wall_now_ns(), ~0ull};

// The coarse clock may lag by a tick; stay well on the safe side of 10 s.
constexpr int64_t WALL_GATE_NS = 9'500'000'000;

struct BrkState {
    int policy;
    int32_t last_key;
};
BrkState brk_state = {0, -1};

// The last index reported by entry_unserved, so that a call repeated every
// frame reports once.
struct UnservedEntry {
    const char* body;
    int entry;
};
UnservedEntry last_unserved = {nullptr, 0};

const char* name_or(const char* name, const char* fallback) { return name ? name : fallback; }

}  // namespace

void stack_check_fail(uint16_t call_site, uint8_t expected_s) {
    BailRecord r;
    r.frame = frame_timing.frame_counter;
    r.call_site = call_site;
    r.expected_s = expected_s;
    r.actual_s = cpu.s;
    r.depth = name_stack.depth;
    r.top_name = name_stack.depth >= 1 ? name_stack.names[name_stack.depth - 1] : "(none)";
    r.second_name = name_stack.depth >= 2 ? name_stack.names[name_stack.depth - 2] : "(none)";
    if (!bail_log.opened_once) {
        bail_log.opened_once = 1;
        bail_log.file = diag_open_output(BAIL_TRACE_PATH, false, &bail_log.failure_reported);
        if (bail_log.file) {
            std::setvbuf(bail_log.file, bail_buffer, _IOFBF, sizeof bail_buffer);
            std::fputs("frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n", bail_log.file);
            bail_log.unflushed = 1;
            bail_log_flush();
        }
    }
    if (bail_log.file && bail_log.records >= BAIL_TRACE_LIMIT) {
        // Failed checks are normal play: a long session would grow the file
        // without end.
        if (std::fclose(bail_log.file) != 0)
            diag_output_failed(BAIL_TRACE_PATH, &bail_log.failure_reported, errno);
        bail_log.file = nullptr;
        std::fprintf(stderr, "[runtime] bail_trace.log holds %d records; no more are written this run\n",
                     BAIL_TRACE_LIMIT);
    }
    if (bail_log.file) {
        bail_log.records += 1;
        std::fprintf(bail_log.file, "%llu,$%04X,$%02X,$%02X,%d,%s,%s\n",
                     static_cast<unsigned long long>(r.frame), r.call_site, r.expected_s, r.actual_s,
                     r.depth, name_or(r.top_name, "?"), name_or(r.second_name, "?"));
        bail_log.unflushed = 1;
    }
}

void bail_log_flush() {
    if (!bail_log.unflushed) [[likely]]
        return;
    bail_log.unflushed = 0;
    if (bail_log.file && std::fflush(bail_log.file) != 0)
        diag_output_failed(BAIL_TRACE_PATH, &bail_log.failure_reported, errno);
}

void watchdog_reset() {
    watchdog.start = std::clock();
    watchdog.wall_start_ns = wall_now_ns();
}

int32_t watchdog_due = 0;

// A vertical blank waits, or the clock is due.
void watchdog_tick_slow() {
    if (frame_timing.vblank_pending) vblank_deliver_pending();
    if (watchdog_due) watchdog_check_clock();
}

void back_edge_slow() {
    if (frame_timing.frame_cycles > FRAME_BUDGET_CYCLES) cpu_budget_passed();
    watchdog_tick_slow();
}

void watchdog_check_clock() {
    watchdog_due = 0;
    if (wall_now_ns() - watchdog.wall_start_ns < WALL_GATE_NS) [[likely]]
        return;
    double elapsed = static_cast<double>(std::clock() - watchdog.start) / CLOCKS_PER_SEC;
    if (elapsed > WATCHDOG_SECONDS && frame_timing.frame_counter != watchdog.last_reported_frame) {
        watchdog.last_reported_frame = frame_timing.frame_counter;
        std::fprintf(stderr, "\n=== WATCHDOG: Frame %llu exceeded %.1fs ===\n",
                     static_cast<unsigned long long>(frame_timing.frame_counter), elapsed);
        std::fputs("Call stack (most recent first):\n", stderr);
        for (int k = name_stack.depth - 1; k >= 0; --k)
            std::fprintf(stderr, "  [%d] %s\n", k, name_or(name_stack.names[k], "(null)"));
        std::fprintf(stderr, "CPU: A=%02X X=%02X Y=%02X S=%02X bank=%d\n", cpu.a, cpu.x, cpu.y, cpu.s,
                     mapper_state.current_bank);
        std::fputs("=== Continuing (forced VBlank trigger) ===\n\n", stderr);
        watchdog_reset();
    }
}

void cpu_brk(uint16_t addr) {
    const int bank = mapper_state.current_bank;
    const int32_t key = bank << 16 | addr;
    const auto frame = static_cast<unsigned long long>(frame_timing.frame_counter);
    if (key != brk_state.last_key) {
        std::printf(
            "[BRK] executed at $%04X bank=%d (frame %llu) \xE2\x80\x94 BRK is silently skipped under DIAG; "
            "consider real implementation if this site matters.\n",
            addr, bank, frame);
        std::fflush(stdout);
        brk_state.last_key = key;
    }
    if (brk_state.policy == 1) {
        std::fprintf(stderr, "[runtime] FATAL: BRK at $%04X (bank=%d, frame=%llu). Policy=fatal.\n", addr,
                     bank, frame);
        std::fflush(stderr);
        std::fflush(stdout);
        std::exit(1);
    }
    if (brk_state.policy == 2) {
        char text[64];
        std::snprintf(text, sizeof text, "BRK at $%04X (bank=%d)", addr, bank);
        runtime_hooks.debug_event(text);
    }
}

void work_bound_passed() {
    const uint32_t cycles = frame_timing.total_cycles - work_bound.mark;
    work_bound_mark();
    // Outermost first; past the stack's 16 names, the current one after them.
    std::string routines;
    const int stored = name_stack.depth < NAME_STACK_LIMIT ? name_stack.depth : NAME_STACK_LIMIT;
    for (int k = 0; k < stored; ++k) {
        if (k > 0) routines += " > ";
        routines += name_or(name_stack.names[k], "(null)");
    }
    if (stored == NAME_STACK_LIMIT && name_stack.current != name_stack.names[stored - 1])
        routines += std::string(" > ... > ") + name_or(name_stack.current, "(null)");
    if (routines.empty()) routines = "(none)";
    runtime_hooks.work_bound_passed(routines.c_str(), cycles);
    // Depth 0 is the main code: with NMI on, the NMIs came and returned but
    // the main code never got back to its wait to take a frame.
    const char* what = "without returning";
    if (frame_timing.vblank_depth == 0)
        what = (ppu_regs.ctrl & 0x80) ? "without getting back to its wait for a frame" : "with no NMI";
    std::fprintf(stderr, "[runtime] FATAL: the %s ran %u cycles %s (frame %llu), in %s: a loop that never ends. "
                 "Stopping.\n",
                 frame_timing.vblank_depth > 0 ? "NMI routine" : "game", cycles, what,
                 static_cast<unsigned long long>(frame_timing.frame_counter), routines.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    std::exit(1);
}

void entry_unserved(const char* body, int entry) {
    if (last_unserved.body == body && last_unserved.entry == entry) return;
    last_unserved = UnservedEntry{body, entry};
    std::fprintf(stderr, "[runtime] %s has no entry %d (entered as %s); nothing run\n", name_or(body, "(unnamed)"),
                 entry, name_stack.current);
    std::fflush(stderr);
}

void runtime_fatal(const char* kind, uint16_t addr, int bank, const char* cls, uint16_t ctx) {
    std::fprintf(stderr,
                 "[runtime] FATAL: %s miss at $%04X (bank=%d, class=%s, ctx=$%04X, frame=%llu). "
                 "Policy=fatal.\n",
                 kind, addr, bank, cls, ctx, static_cast<unsigned long long>(frame_timing.frame_counter));
    std::fflush(stderr);
    std::fflush(stdout);
    std::exit(1);
}

void set_brk_policy(int policy) { brk_state.policy = policy; }

void brk_policy_read_env() {
    const char* value = std::getenv("TOVRIK_BRK");
    if (!value || !*value) return;
    if (std::strcmp(value, "diag") == 0) {
        brk_state.policy = 0;
    } else if (std::strcmp(value, "fatal") == 0) {
        brk_state.policy = 1;
    } else if (std::strcmp(value, "trap") == 0) {
        brk_state.policy = 2;
    } else {
        brk_state.policy = 0;
        std::fprintf(stderr,
                     "[runtime] TOVRIK_BRK='%s' not recognized (expected diag|fatal|trap); using diag\n",
                     printable(value).c_str());
    }
}

void watchdog_backdate_for_tests(double seconds) {
    watchdog.start -= static_cast<std::clock_t>(seconds * CLOCKS_PER_SEC);
    watchdog.wall_start_ns -= static_cast<int64_t>(seconds * 1e9);
    watchdog_due = 1;  // the next back-edge reads the clock
}

void diag_reset_for_tests() {
    if (bail_log.file) std::fclose(bail_log.file);
    bail_log = BailLog{};
    run_failures = 0;
    watchdog = Watchdog{std::clock(), wall_now_ns(), ~0ull};
    watchdog_due = 0;
    brk_state = BrkState{0, -1};
    last_unserved = UnservedEntry{nullptr, 0};
    name_stack = NameStack{{}, 0, "(none)"};
}
