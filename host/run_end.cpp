// The end of a run. Everything a signal handler or the thread that counts
// the stop's second touches here is a lock-free atomic (the machine's count
// of budget passes too), for a signal sent to the process may land on any
// thread (a window run has SDL's), and the handlers make only
// async-signal-safe calls: the text they write was prepared before.
#include "host/run_end.h"

#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/smoke_report.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/recorder.h"
#include "tools/script.h"
#include "tools/state_wait.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);

std::atomic<bool> stop_signalled{false};
// The second a stop gives is counting: a second stop signal does not move it.
std::atomic<bool> deadline_set{false};
// The machine's budget passes when the second started. Not 0: the game had
// run, and a run that stands still after that is held, most likely in a
// write; 0: it was still starting.
std::atomic<uint64_t> passes_at_stop{0};
// The run is writing its last outputs or taking its status; once the status
// is taken it is what the run ends with.
std::atomic<bool> run_ending{false};
std::atomic<bool> status_taken{false};
std::atomic<int> taken_status{0};

bool final_outputs_written = false;

// The second is counted by a thread of the program's own, which takes no
// signal: SIGALRM and every other signal stay as the caller gave them (an
// alarm the caller set is no stop). The thread waits for the start, posted
// from a handler (sem_post is async-signal-safe), then sleeps to the end of
// the second, which the start wrote before it posted.
sem_t second_started;
std::atomic<bool> second_counter_running{false};
std::atomic<int64_t> second_ends_ns{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

void on_second_over();

void* count_the_second(void*) {
    while (sem_wait(&second_started) != 0) {
    }
    const int64_t ends = second_ends_ns.load();
    const timespec until{static_cast<time_t>(ends / 1000000000), static_cast<long>(ends % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    on_second_over();
    return nullptr;
}

// Started before any stop can come, with every signal blocked in it, so
// that the signals the process gets land on the threads they did before.
void start_second_counter() {
    if (second_counter_running.load() || sem_init(&second_started, 0, 0) != 0) return;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, count_the_second, nullptr) == 0) {
        pthread_detach(thread);
        second_counter_running.store(true);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Starts the second, once, at the first stop; safe in a handler. The
// machine's budget passes, noted here, tell then whether the game ran on
// meanwhile.
void start_deadline() {
    if (deadline_set.exchange(true)) return;
    passes_at_stop.store(cpu_budget_passes());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    second_ends_ns.store((static_cast<int64_t>(now.tv_sec) + 1) * 1000000000 + now.tv_nsec);
    if (second_counter_running.load()) sem_post(&second_started);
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

// One line on stderr when the second is over, unless stderr is held too (a pipe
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
void on_second_over() {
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
    } else if (cpu_budget_passes() != passes_at_stop.load() || passes_at_stop.load() == 0) {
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
// interrupts goes on, so a stop never cuts a write. The signal is let
// through too: a mask the caller gave (inherited across exec) may block it,
// and the threads started later take this one's.
void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, signal);
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

// The status a run ends with when it is stopped or its work is done: the
// given one when not 0, else 1 after any failure of the run or of its
// script (a failed check, a rejected line), else 0. A save or a load that
// still waits is reported and counted first.
int end_status(int status) {
    state_wait_end();
    return run_exit_status(status == 0 && script_state.failed ? 1 : status);
}

[[noreturn]] void end_run(int status, bool stopped) {
    run_ending.store(true);
    if (stopped) {
        // Escape or the window closed start the second here; after a stop
        // signal it goes on from the signal.
        start_second_counter();
        start_deadline();
    }
    host_write_final_outputs();
    // Every output is written: its failures count in the status.
    taken_status.store(end_status(status));
    status_taken.store(true);
    std::exit(taken_status.load());
}

}  // namespace

void host_catch_stop_signals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        install(signal, on_stop_signal);
    }
    start_second_counter();
}

bool host_stop_signalled() { return stop_signalled.load(); }

void host_write_final_outputs() {
    if (final_outputs_written) return;
    final_outputs_written = true;
    if (smoke_active()) smoke_write_report();
    recorder_close();
    const OutputBeingWritten writing("Runner", "stdout");
    std::fflush(stdout);
}

void host_end_run(int status) { end_run(status, false); }

void host_stop_run() { end_run(0, true); }
