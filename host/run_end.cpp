// The end of a run. Everything a signal handler or the thread that counts
// the stop's second touches here is a lock-free atomic (the machine's count
// of budget passes too), for a signal sent to the process may land on any
// thread (a window run has SDL's), and the handlers make only
// async-signal-safe calls: the text they write was prepared before.
#include "host/run_end.h"
#include "host/run_end_internal.h"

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
#include "tools/waiting_stream.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);

std::atomic<bool> stop_signalled{false};
// The second a stop gives is counting: a second stop signal does not move it.
std::atomic<bool> deadline_set{false};
// The machine's budget passes when the second started. Not 0: the game had
// run, and a run that stands still after that is held, most likely in a
// write; 0: it was still starting, and a run still there is held when it
// is in a write to stdout or stderr, else slow to start.
std::atomic<uint64_t> passes_at_stop{0};
// The run is writing its last outputs or taking its status; once the status
// is taken it is what the run ends with.
std::atomic<bool> run_ending{false};
std::atomic<bool> status_taken{false};
std::atomic<int> taken_status{0};
// stdout and stderr are known to be open on no file the run keeps: until
// then a stop's line goes nowhere.
std::atomic<bool> streams_checked{false};

bool final_outputs_written = false;

// The second is counted by a thread of the program's own, which takes no
// signal: SIGALRM and every other signal stay as the caller gave them (an
// alarm the caller set is no stop). The thread waits for the start, posted
// from a handler (sem_post is async-signal-safe), then sleeps to the end of
// the second, which the start wrote before it posted. Where no thread can be
// made (a limit on processes), a timer counts it instead, on a realtime
// signal the caller left alone; where neither can be made, the run says so
// as it starts.
enum Counter { NO_COUNTER, COUNTING_THREAD, COUNTING_TIMER };
std::atomic<int> second_counter{NO_COUNTER};
bool second_counter_tried = false;
sem_t second_started;
timer_t second_timer;
// The end of the second on CLOCK_MONOTONIC, in nanoseconds; 0 until a stop.
std::atomic<int64_t> second_ends_ns{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

using run_end_internal::on_second_over;
using run_end_internal::second_counting;

// The exit's last check (a sanitizer build's leak check) and the end of a
// stop's second: whichever comes first decides. A second over while the
// check runs waits for it, and ends the run once it is done; a check that
// comes once the second is ending the run is not begun.
enum ExitCheck { NO_CHECK, CHECK_RUNNING, SECOND_OVER_IN_CHECK, SECOND_ENDING };
std::atomic<int> exit_check{NO_CHECK};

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

// Sets the counter going once both the stop's end and the counter are
// there, whichever came first; safe in a handler. A stop that came before
// the counter ran is counted from when it came.
void count_once_ready() {
    const int counter = second_counter.load();
    const int64_t ends = second_ends_ns.load();
    if (counter == NO_COUNTER || ends == 0 || second_counting.exchange(true)) return;
    if (counter == COUNTING_THREAD) {
        sem_post(&second_started);
        return;
    }
    itimerspec until{};
    until.it_value = {static_cast<time_t>(ends / 1000000000), static_cast<long>(ends % 1000000000)};
    timer_settime(second_timer, TIMER_ABSTIME, &until, nullptr);
}

// Every handler of the program is installed this way: a system call it
// interrupts goes on, so a stop never cuts a write. The signal is let
// through too: a mask the caller gave (inherited across exec) may block it,
// and the threads started later take this one's.
void install(int signal, void (*handler)(int), void (*info_handler)(int, siginfo_t*, void*) = nullptr) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (info_handler) {
        action.sa_flags |= SA_SIGINFO;
        action.sa_sigaction = info_handler;
    } else {
        action.sa_handler = handler;
    }
    sigaction(signal, &action, nullptr);
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, signal);
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

// The timer's signal ends the run as the thread would. The same signal
// sent by anyone else does what it did before the program took it: it ends
// the program.
void on_timer_signal(int signal, siginfo_t* info, void*) {
    if (info->si_code == SI_TIMER) {
        on_second_over();
        return;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// A timer on the highest realtime signal the caller left to its default
// and did not block (none ignores it or expects it then, and none holds it
// back or left it pending for later); false when there is none.
bool start_second_timer() {
    sigset_t blocked;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
    for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
        struct sigaction now {};
        if (sigismember(&blocked, signal) || sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
            continue;
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = signal;
        if (timer_create(CLOCK_MONOTONIC, &event, &second_timer) != 0) return false;
        install(signal, nullptr, on_timer_signal);
        return true;
    }
    return false;
}

// The line of a run whose stop's second neither a thread nor a timer counts.
void say_no_counter() {
    std::fprintf(stderr,
                 "[Runner] No thread or timer could be made to count a stop's second: a stop cannot cut off a run "
                 "held in a write\n");
}

// Once, before the stop handlers are installed. The thread starts with
// every signal blocked in it, so that the signals the process gets land on
// the threads they did before. Where no counter can be made, its line is
// written now, or held for host_write_held_counter_line.
void start_second_counter(bool hold_line = false) {
    if (second_counter_tried) return;
    second_counter_tried = true;
    int counter = NO_COUNTER;
    if (sem_init(&second_started, 0, 0) == 0) {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        pthread_t thread;
        if (pthread_create(&thread, nullptr, count_the_second, nullptr) == 0) {
            pthread_detach(thread);
            counter = COUNTING_THREAD;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    if (counter == NO_COUNTER && start_second_timer()) counter = COUNTING_TIMER;
    if (counter == NO_COUNTER && !hold_line) say_no_counter();
    second_counter.store(counter);
    count_once_ready();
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
    count_once_ready();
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

// A second after a stop the run has not ended. The writes under way are
// given up, their temporary files removed. Once its status is taken it
// ends with it; otherwise with 1, after a line that names what held it, once
// stdout and stderr were checked (before that stderr may be open on a file
// the run keeps, and takes nothing).
void end_at_second_over() {
    // A write given up leaves no temporary file behind.
    remove_unfinished_temp_files();
    if (status_taken.load()) _exit(taken_status.load());
    if (!streams_checked.load()) _exit(1);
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
    } else if (cpu_budget_passes() != passes_at_stop.load()) {
        // The game ran on without a frame.
        n = append(line, n, sizeof line,
                   "[Runner] No frame came within a second of the stop signal: the run did not finish its work");
    } else if (passes_at_stop.load() == 0 && !standard_stream_being_written()) {
        // The game had not started at the stop and has not since, held by no
        // write to stdout or stderr: the start is what is slow.
        n = append(line, n, sizeof line,
                   "[Runner] The run was still starting a second after the stop signal: it did not finish its work");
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

}  // namespace

// The counter was started on the second: once, by whichever comes last of
// the stop and the counter.
std::atomic<bool> run_end_internal::second_counting{false};

// The second is over: the run ends now, or once the exit's check is done.
void run_end_internal::on_second_over() {
    int state = exit_check.load();
    for (;;) {
        const int next = state == CHECK_RUNNING ? SECOND_OVER_IN_CHECK : SECOND_ENDING;
        if (exit_check.compare_exchange_weak(state, next)) {
            if (next == SECOND_OVER_IN_CHECK) return;
            break;
        }
    }
    end_at_second_over();
}

namespace {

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
    // The counter first: a stop the caller blocked and left pending is taken
    // as soon as its handler lets it through.
    start_second_counter(true);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        install(signal, on_stop_signal);
    }
}

void host_standard_streams_checked() { streams_checked.store(true); }

void host_write_held_counter_line() {
    if (second_counter_tried && second_counter.load() == NO_COUNTER) say_no_counter();
}

int64_t host_stop_second_end_ns() { return second_ends_ns.load(); }

bool host_stop_signalled() { return stop_signalled.load(); }

void host_write_final_outputs() {
    if (final_outputs_written) return;
    final_outputs_written = true;
    if (smoke_active()) smoke_write_report();
    recorder_close();
    const OutputBeingWritten writing("Runner", "stdout");
    std::fflush(stdout);
}

void host_run_exit_check(void (*check)()) {
    int state = NO_CHECK;
    if (!exit_check.compare_exchange_strong(state, CHECK_RUNNING)) return;
    check();
    if (exit_check.exchange(NO_CHECK) == SECOND_OVER_IN_CHECK) {
        exit_check.store(SECOND_ENDING);
        end_at_second_over();
    }
}

void host_end_run(int status) { end_run(status, false); }

void host_stop_run() { end_run(0, true); }
