// The end of a run. Everything a signal handler touches here is a lock-free
// atomic or a volatile sig_atomic_t, for a signal sent to the process may
// land on any thread (a window run has SDL's), and the handlers make only
// async-signal-safe calls: the text they write was prepared before.
#include "host/run_end.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/recorder.h"
#include "tools/script.h"
#include "tools/state_wait.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::atomic<bool> stop_signalled{false};
// The second a stop gives is counting: a second stop signal does not move it.
std::atomic<bool> deadline_set{false};
// The game had run when the second started: a run that stands still after
// that is held, most likely in a write; one that had not is still starting.
std::atomic<bool> ran_before_stop{false};
// The run is writing its last outputs or taking its status; once the status
// is taken it is what the run ends with.
std::atomic<bool> run_ending{false};
std::atomic<bool> status_taken{false};
std::atomic<int> taken_status{0};

bool final_outputs_written = false;
bool smoke_report_written = false;
bool alarm_caught = false;

bool smoke_active() { return smoke_state.frames != 0; }

// Starts the second, once; safe in a handler. The machine's budget mark,
// cleared here, tells then whether the game ran on meanwhile.
void start_deadline() {
    if (deadline_set.exchange(true)) return;
    ran_before_stop.store(budget_passed_mark != 0);
    budget_passed_mark = 0;
    alarm(1);
}

void on_stop_signal(int) {
    stop_signalled.store(true);
    // With NMI off or a game that never waits no frame callback comes, and
    // a write may hold the run anywhere: the second counts from here.
    start_deadline();
}

// Appends text to a line being built in a signal handler.
size_t append(char* line, size_t at, size_t size, const char* text) {
    while (*text && at < size) line[at++] = *text++;
    return at;
}

// One line on stderr from a handler, unless stderr is held too (a pipe
// nobody reads): the status must come all the same. A line of at most
// PIPE_BUF bytes goes into a pipe whole once it has room.
void say(const char* line, size_t n) {
    pollfd out{STDERR_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 100) != 1 || (out.revents & POLLOUT) == 0) return;
    while (n > 0) {
        const ssize_t written = write(STDERR_FILENO, line, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        line += written;
        n -= static_cast<size_t>(written);
    }
}

// A second after a stop the run has not ended. Once its status is taken it
// ends with it; otherwise with 1, after a line that names what held it.
void on_stop_alarm(int) {
    if (status_taken.load()) _exit(taken_status.load());
    char line[PIPE_BUF];
    size_t n = 0;
    const char* tag = nullptr;
    const char* path = nullptr;
    if (output_being_written(&tag, &path)) {
        n = append(line, n, sizeof line, "[");
        n = append(line, n, sizeof line, tag);
        n = append(line, n, sizeof line, "] Not written whole within a second of the stop: ");
        n = append_printable(line, n, sizeof line, path);
    } else if (run_ending.load()) {
        n = append(line, n, sizeof line, "[Runner] The run did not end within a second of the stop");
    } else if (budget_passed_mark || !ran_before_stop.load()) {
        n = append(line, n, sizeof line,
                   "[Runner] No frame came within a second of the stop signal: the run did not finish its work");
    } else {
        n = append(line, n, sizeof line,
                   "[Runner] The run did not move within a second of the stop: a write to stdout or stderr may be "
                   "what holds it");
    }
    if (n == sizeof line) n -= 1;
    line[n++] = '\n';
    say(line, n);
    _exit(1);
}

// Every handler of the program is installed this way: a system call it
// interrupts goes on, so a stop never cuts a write.
void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
}

void catch_alarm() {
    if (alarm_caught) return;
    alarm_caught = true;
    install(SIGALRM, on_stop_alarm);
}

[[noreturn]] void end_run(int status, bool stopped) {
    run_ending.store(true);
    if (stopped) {
        // A fresh second for what is written now, from this callback or key.
        catch_alarm();
        deadline_set.store(true);
        alarm(1);
    }
    host_write_final_outputs();
    // Every output is written: its failures count in the status.
    taken_status.store(host_end_status(status));
    status_taken.store(true);
    std::exit(taken_status.load());
}

// The report, in the order and form the tools that read it expect; false
// when a write failed.
bool put_report(FILE* out) {
    const DispatchMissInfo& misses = dispatch_miss_info();
    bool ok = std::fprintf(out, "{\n") > 0;
    ok &= std::fprintf(out, "  \"frames_run\": %llu,\n",
                       static_cast<unsigned long long>(frame_timing.frame_counter)) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_count\": %u,\n", misses.miss_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_unique\": %d,\n", misses.logged_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_misses\": [") > 0;
    for (int k = 0; k < misses.logged_count; ++k)
        ok &= std::fprintf(out, "%s\"$%04X\"", k ? ", " : "", misses.logged[k]) > 0;
    ok &= std::fprintf(out, "],\n") > 0;
    if (smoke_state.dropped > 0)
        ok &= std::fprintf(out, "  \"frame_hashes_dropped\": %d,\n", smoke_state.dropped) > 0;
    ok &= std::fprintf(out, "  \"frame_hashes\": {\n") > 0;
    for (int k = 0; k < smoke_state.count; ++k)
        ok &= std::fprintf(out, "    \"%llu\": \"%08x\"%s\n", static_cast<unsigned long long>(smoke_state.hash_frames[k]),
                           smoke_state.hashes[k], k + 1 < smoke_state.count ? "," : "") > 0;
    ok &= std::fprintf(out, "  }\n") > 0;
    ok &= std::fprintf(out, "}\n") > 0;
    return ok;
}

}  // namespace

void host_catch_stop_signals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        install(signal, on_stop_signal);
    }
    catch_alarm();
}

bool host_stop_signalled() { return stop_signalled.load(); }

int host_end_status(int status) {
    // A save or a load still waiting for the main loop is not done: named and
    // counted before the status is taken.
    state_wait_end();
    return run_exit_status(status == 0 && script_state.failed ? 1 : status);
}

void host_write_final_outputs() {
    if (final_outputs_written) return;
    final_outputs_written = true;
    if (smoke_active() && !smoke_report_written) smoke_write_report();
    recorder_close();
    const OutputBeingWritten writing("Runner", "stdout");
    std::fflush(stdout);
}

void host_end_run(int status) { end_run(status, false); }

void host_stop_run() { end_run(0, true); }

int smoke_write_report() {
    smoke_report_written = true;
    // The named file is written whole through the one writer, which names a
    // failure (and counts it); the report then goes to stdout.
    if (smoke_state.output) {
        if (write_file_replacing(smoke_state.output, "Smoke", put_report, GUARD_ALL & ~GUARD_REPORT)) return 1;
        // A report that failed on stdout's own descriptor has no second try there.
        const OutputTarget target = output_target(smoke_state.output);
        if (target.kind == OutputKind::Descriptor && target.fd == STDOUT_FILENO) return 0;
    }
    const OutputBeingWritten writing("Smoke", "stdout");
    const bool ok = put_report(stdout) && std::fflush(stdout) == 0;
    if (!ok) {
        std::fprintf(stderr, "[Smoke] Write failed: stdout\n");
        run_failures += 1;
    }
    return ok && !smoke_state.output ? 1 : 0;
}
