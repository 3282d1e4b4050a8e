// How a run ends: the outputs written as it ends count in its status, a stop
// ends it within a second whatever blocks, SIGHUP stops it as SIGTERM does,
// and a log or trace that cannot be made is named and counts. Process runs
// of the program, and in-process stops on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tests/host/window_events.h"
#include "tests/support/stop_second.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tools/recorder.h"
#include "tools/state_wait.h"

namespace stops_test {

namespace fs = std::filesystem;
using namespace hosttest;
using testsupport::TempDir;

// A bound on each wait for a run (or for this process), far above anything
// a run here does in one: its work, not the time it takes, so that a busy
// machine does not reach it; no case judges time.
constexpr testsupport::Budget GUARD = {.cpu_seconds = 20};

// The runs a case gets to take the path it is about where a machine too
// slow for a stop's second takes another (each case tells which by a sign);
// each run that takes it is judged whole.
constexpr long TRIES = 30;

// Polls until done() holds; false when the process pid (a run, with its
// group, or this process) spent the guard first.
bool wait_until(int pid, const std::function<bool()>& done) {
    testsupport::ProgressWatch watch(pid, GUARD);
    while (!done()) {
        if (watch.spent()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Fills the pipe behind a FIFO that has a reader, so the next write to it
// blocks: a reader that never reads.
void fill_pipe(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    static const char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
}

// Reads what a FIFO holds now up to a whole first line (the recording's
// header), or until the text given has come, within the guard of the
// process pid that writes it.
std::string read_first_line(int pid, int fd, const std::string& until = "\n") {
    std::string got;
    wait_until(pid, [&] {
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        return got.find(until) != std::string::npos;
    });
    return got;
}

// ---- process runs -------------------------------------------------------------

using Child = testsupport::StartedProcess;

// The program (the test game unless named) started in dir, headless, with
// stdout and stderr in out.txt (or the file named) and err.txt there.
Child start(const std::string& dir, const std::vector<std::string>& args, const std::string& out = "out.txt",
            const std::string& program = TOVRIK_TESTGAME_PATH) {
    return testsupport::start_process(program, args, dir,
                                      {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"},
                                      dir + "/" + out, dir + "/err.txt");
}

// Whether the program's main thread waits in a write to a full pipe.
bool held_in_pipe_write(const Child& run) {
    return testsupport::read_file("/proc/" + std::to_string(run.pid) + "/wchan").find("pipe_write") !=
           std::string::npos;
}

// A signal mask of the program from /proc ("SigIgn", "SigCgt", "ShdPnd", ...).
uint64_t signal_mask(const Child& run, const std::string& name) {
    const std::string status = testsupport::read_file("/proc/" + std::to_string(run.pid) + "/status");
    const size_t at = status.find("\n" + name + ":");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
}

// What a FIFO's reader gets until its last writer closes it, within the
// guard of the process pid that writes it.
std::string read_to_end(int pid, int fd) {
    std::string got;
    wait_until(pid, [&] {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
        return n == 0;
    });
    return got;
}

// Whether the run has ended, without reaping it.
bool ended(const Child& run) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run.pid;
}

// The exit status, or -1 for a run killed by a signal or one that spent
// the guard (killed then).
int wait_end(const Child& run) {
    const int status = testsupport::wait_process(run, GUARD);
    return status > 128 ? -1 : status;
}

// Whether a stopped run's second ran out before the run got where its case
// wants it, as on a machine too slow for that second: stderr holds a line of
// the second's end (each says "a second") that the case does not expect.
bool second_ran_out_first(const std::string& err, const std::string& expected) {
    for (size_t at = 0; at < err.size();) {
        const size_t end = std::min(err.find('\n', at), err.size());
        const std::string line = err.substr(at, end - at);
        if (line.find(" a second ") != std::string::npos && expected.find(line) == std::string::npos) return true;
        at = end + 1;
    }
    return false;
}

const char* const RAN_OUT_FIRST = "the stop's second ran out before the run got where the case wants it";

// Says in the test's output that run number tries of a case took another
// path than the one it is about; whether the case may run again (it has had
// fewer than TRIES runs).
bool may_run_again(const std::string& what, long tries) {
    const bool again = tries < TRIES;
    std::printf("%s: run %ld: %s%s\n", what.c_str(), tries, RAN_OUT_FIRST, again ? "; once more" : "");
    std::fflush(stdout);
    return again;
}

// Each case of a table once, in order; run_again queues one more.
template <typename Case, size_t N>
std::vector<const Case*> each_once(const Case (&cases)[N]) {
    std::vector<const Case*> runs;
    for (const Case& c : cases) runs.push_back(&c);
    return runs;
}

// Queues case c for one more run, once its run took another path than the
// one it is about; after TRIES runs, a failure that says what each did.
template <typename Case>
void run_again(std::vector<const Case*>* runs, const Case& c) {
    const long tries = std::count(runs->begin(), runs->end(), &c);
    if (may_run_again(c.what, tries))
        runs->push_back(&c);
    else
        ADD_FAILURE() << c.what << ": in each of " << tries << " runs " << RAN_OUT_FIRST;
}

// A child of root is made this user to be held by a limit on processes,
// which does not hold root. The limit counts every process of the user on
// the machine, and a process that became a user already at the limit may
// not start a program: so the user is one that no other test process takes
// (not nobody, whom other tests run as), numbered after this process.
const uid_t LIMITED_USER = 2000000000u + static_cast<uid_t>(getpid());

// Leaves this process (a child about to run the program) no thread it can
// make: one process for its user, who is LIMITED_USER when it was root.
// With timers_too it may also queue no signal, which a timer needs.
// Async-signal-safe; false when the user cannot be changed.
bool limit_threads(bool timers_too) {
    const rlimit one{1, 1}, none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &one) != 0 || (timers_too && setrlimit(RLIMIT_SIGPENDING, &none) != 0))
        return false;
    return geteuid() != 0 ||
           (setgroups(0, nullptr) == 0 && setgid(LIMITED_USER) == 0 && setuid(LIMITED_USER) == 0);
}

// Whether limit_threads holds here, tried in a child: it then makes no
// thread (nor, with timers_too, a timer) and may run the test game in dir,
// given to LIMITED_USER under root.
bool limit_holds(const TempDir& dir, bool timers_too) {
    if (geteuid() == 0 && chown(dir.path().c_str(), LIMITED_USER, LIMITED_USER) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!limit_threads(timers_too)) _exit(1);
        pthread_t thread;
        if (pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0) _exit(2);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGRTMAX;
        timer_t timer;
        if (timers_too && timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) _exit(3);
        _exit(access(TOVRIK_TESTGAME_PATH, X_OK) == 0 && access(dir.path().c_str(), W_OK) == 0 ? 0 : 4);
    }
    if (pid < 0) return false;
    const testsupport::OwnedProcess child(pid);
    return testsupport::wait_process(child, GUARD) == 0;
}

// The test game through a link in dir, for a run as LIMITED_USER: its keys
// file, kept beside the program, is then made in dir, which that user may
// write, not in the build's folder, which a run before may or may not have
// made it in.
std::string program_in(const TempDir& dir) {
    const std::string link = dir.file("prog");
    if (!fs::is_symlink(link)) fs::create_symlink(TOVRIK_TESTGAME_PATH, link);
    return link;
}

// The sanitizer's options for a run that can make no thread: without the
// leak check at exit, which needs one of its own.
std::string without_leak_check() {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "detect_leaks=0";
}

// A stop signal during the frames, for each output written as the run ends:
// a failed write counts (status 1, its line); an output that blocks is given
// up a second after the stop (named, status 1); SIGHUP is a stop like
// SIGTERM. The smoke runs print their frame-callback lines (--debug), the
// window runs take a screenshot, so the signal comes once frames run.
TEST(StopRuns, EveryStopEndsWithTheStatusOfItsLastOutputs) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the image
        int signal;
        int status;
        std::string err;
        std::string out;  // held by stdout
        enum { NONE, READER_LEAVES, READER_NEVER_READS } fifo;
        std::string piped;  // what the FIFO's reader got
        std::string file;   // a file the run wrote, and its bytes
        std::string bytes;
    };
    const std::vector<std::string> smoke = {"--debug", "--smoke", "2000000000", "--smoke-output"};
    const std::vector<std::string> window = {"--script", "ready.script", "--record"};
    auto with = [](std::vector<std::string> v, const std::string& last) {
        v.push_back(last);
        return v;
    };
    const std::string header = "# NES input recording\n";
    const Case cases[] = {
        {"report to /dev/full, SIGTERM", with(smoke, "/dev/full"), SIGTERM, 1, "[Smoke] Write failed (No space left on device): /dev/full\n",
         "\"frames_run\": ", Case::NONE, "", "", ""},
        {"report to /dev/full, SIGHUP", with(smoke, "/dev/full"), SIGHUP, 1, "[Smoke] Write failed (No space left on device): /dev/full\n",
         "\"frames_run\": ", Case::NONE, "", "", ""},
        {"report to a FIFO never read, SIGTERM", with(smoke, "p"), SIGTERM, 1,
         "[Smoke] Not written whole within a second of the stop: p\n", "", Case::READER_NEVER_READS, "", "", ""},
        {"report to a FIFO never read, SIGHUP", with(smoke, "p"), SIGHUP, 1,
         "[Smoke] Not written whole within a second of the stop: p\n", "", Case::READER_NEVER_READS, "", "", ""},
        {"recording to a FIFO whose reader left, SIGTERM", with(window, "p"), SIGTERM, 1, "[Record] Write failed (Broken pipe): p\n",
         "", Case::READER_LEAVES, header, "", ""},
        {"recording to a FIFO never read, SIGTERM", with(window, "p"), SIGTERM, 1,
         "[Record] Not written whole within a second of the stop: p\n", "", Case::READER_NEVER_READS, header, "", ""},
        {"recording, SIGHUP", with(window, "rec.txt"), SIGHUP, 0, "", "", Case::NONE, "", "rec.txt", "EXIT 0\n"},
    };
    // A run whose stop's second ran out before it got to its last outputs
    // (a machine too slow for it) goes again.
    std::vector<const Case*> runs = each_once(cases);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Case& c = *runs[k];
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("ready.script"), "WAIT 3\nSCREENSHOT ready.png\nWAIT 1000000\n");
        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        // Opened before the run and never inherited by it.
        const int reader = c.fifo != Case::NONE ? open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (c.fifo == Case::READER_NEVER_READS && c.args[0] == "--debug") fill_pipe(dir.file("p"));
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Child run = start(dir.path(), args);
        std::string piped;
        if (reader >= 0 && c.args[0] != "--debug") {
            piped = read_first_line(run.pid, reader);
            if (c.fifo == Case::READER_LEAVES) close(reader);
            if (c.fifo == Case::READER_NEVER_READS) fill_pipe(dir.file("p"));
        }
        const bool framing = wait_until(run.pid, [&] {
            return c.args[0] == "--debug"
                       ? testsupport::read_file(dir.file("out.txt")).find("[VBlank] callback #") != std::string::npos
                       : fs::exists(dir.file("C:/temp/ready.png"));
        });
        EXPECT_TRUE(framing) << c.what;
        kill(run.pid, c.signal);
        const int status = wait_end(run);
        if (c.fifo == Case::READER_NEVER_READS) close(reader);
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        if (second_ran_out_first(err, c.err)) {
            run_again(&runs, c);
            continue;
        }
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_NE(testsupport::read_file(dir.file("out.txt")).find(c.out), std::string::npos) << c.what;
        EXPECT_EQ(piped, c.piped) << c.what;
        if (!c.file.empty()) {
            const std::string bytes = testsupport::read_file(dir.file(c.file));
            EXPECT_EQ(bytes.rfind(header, 0), 0u) << c.what << ": " << bytes;
            EXPECT_TRUE(bytes.size() > c.bytes.size() &&
                        bytes.compare(bytes.size() - c.bytes.size(), c.bytes.size(), c.bytes) == 0)
                << c.what << ": " << bytes;
        }
    }
}

// The time on CLOCK_MONOTONIC, the clock a stop's second is counted on, in
// nanoseconds.
int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A stop signal that comes while the last output waits for a slow reader
// cuts nothing. The pipe holds a page; the report on stdout is longer, the
// one to a named pipe finds it full. A run that can make neither a thread
// nor a timer has no second to end it, however slowly the reader here gets
// its turn: read once the signal is taken, the output arrives byte for byte
// as in a run that was not stopped, and the run ends with the status it
// would have had (a run's second that cuts its output is pinned by the tests
// of held runs). With the run's own thread counting the second, a reader
// who takes the output in reads spread over the first 0.6 s after the
// signal gets it before the run ends. That is judged from below only, as a
// busy machine makes a run later, never earlier: the second counts from the
// signal, sent after the test read the clock, so a run whose output was cut
// (status 1, its line), or whose second ran out after the last byte (status
// 1, the line of a run that did not end), ended no sooner than a second
// after that reading; one that was not cut gives every byte and the status
// it would have had.
TEST(StopRuns, AStopWhileTheLastOutputWaitsForItsReaderCutsNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the image
        bool on_stdout;
        bool counted;     // the run's thread counts the second; else no counter
        const char* cut;  // the line of a counted run whose output was cut
    };
    const Case cases[] = {
        {"report on stdout", {"--smoke", "600", "--smoke-interval", "2"}, true, false, nullptr},
        {"report to a named pipe", {"--smoke", "20", "--smoke-output", "p"}, false, false, nullptr},
        {"report on stdout, counted", {"--smoke", "600", "--smoke-interval", "2"}, true, true,
         "[Smoke] Not written whole within a second of the stop: stdout\n"},
        {"report to a named pipe, counted", {"--smoke", "20", "--smoke-output", "p"}, false, true,
         "[Smoke] Not written whole within a second of the stop: p\n"},
    };
    // The program, with neither a thread nor a timer unless counted, stdout
    // in the file named.
    auto start_run = [](const TempDir& dir, const std::vector<std::string>& args, const char* out, bool counted) {
        if (counted) return start(dir.path(), args, out);
        return testsupport::start_process(
            program_in(dir), args, dir.path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", without_leak_check()},
            dir.file(out), dir.file("err.txt"), [] {
                if (!limit_threads(true)) _exit(125);
            });
    };
    constexpr int64_t READING_NS = 600000000, SECOND_NS = 1000000000, STEPS = 12;
    bool skipped = false;
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.counted && !limit_holds(dir, true)) {
            skipped = true;
            continue;
        }
        testsupport::game_image().write(dir.file("game.nes"));
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.on_stdout) args.back() = "report.json";
        ASSERT_EQ(wait_end(start_run(dir, args, "out.txt", c.counted)), 0) << c.what;
        const std::string report = testsupport::read_file(dir.file(c.on_stdout ? "out.txt" : "report.json"));
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        ASSERT_NE(report.find("\"frames_run\""), std::string::npos) << c.what;

        // Open to the run's user too.
        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        ASSERT_EQ(chmod(dir.file("p").c_str(), 0666), 0);
        const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
        if (!c.on_stdout) fill_pipe(dir.file("p"));
        args.back() = c.args.back();
        const Child run = start_run(dir, args, c.on_stdout ? "p" : "out.txt", c.counted);
        EXPECT_TRUE(wait_until(run.pid, [&] { return held_in_pipe_write(run); })) << c.what;
        const int64_t sent = monotonic_ns();
        kill(run.pid, SIGTERM);
        std::string got;
        if (!c.counted) {
            // Read once the signal is taken: the write it came in is over
            // or goes on by then.
            EXPECT_TRUE(wait_until(run.pid, [&] {
                return signal_mask(run, "ShdPnd") == 0 && signal_mask(run, "SigPnd") == 0;
            }));
        } else {
            // What the pipe carries: the start's lines or the filler, then
            // the report. The run is let go once the reader has taken all
            // but the page the pipe holds: that much is read in even steps
            // over the reading time, the rest at once after it.
            const size_t carried = report.size() + (c.on_stdout ? 0 : 4096);
            const size_t step_bytes = carried > 4096 + STEPS ? (carried - 4096) / STEPS : 1;
            bool end = false;
            for (int64_t step = 1; step <= STEPS && !end; ++step) {
                const int64_t at = sent + READING_NS * step / STEPS;
                const timespec until{static_cast<time_t>(at / SECOND_NS), static_cast<long>(at % SECOND_NS)};
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
                }
                std::vector<char> buffer(step_bytes);
                const ssize_t n = read(reader, buffer.data(), buffer.size());
                if (n > 0) got.append(buffer.data(), static_cast<size_t>(n));
                end = n == 0;
            }
        }
        got += read_to_end(run.pid, reader);
        const int64_t ended_by = monotonic_ns();
        close(reader);
        const int status = wait_end(run);
        // What stands before the report: the filler, or the lines of the
        // start (which say whether the keys file was made first).
        const std::string head = c.on_stdout ? "{\n" : "{";
        got.erase(0, got.find(head));
        const std::string want = report.substr(report.find(head));
        if (c.counted && (got != want || status != 0)) {
            EXPECT_GE(ended_by - sent, SECOND_NS)
                << c.what << ": the run ended " << (ended_by - sent) / 1000000 << " ms after the stop, "
                << got.size() << " bytes of " << want.size() << " read";
            EXPECT_EQ(status, 1) << c.what;
            const std::string said = testsupport::read_file(dir.file("err.txt"));
            EXPECT_TRUE(said == c.cut ||
                        (got == want && said == "[Runner] The run did not end within a second of the stop\n"))
                << c.what << ": " << said;
            continue;
        }
        EXPECT_TRUE(got == want) << c.what << ": " << got.size() << " bytes of " << want.size() << "\n" << got;
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(testsupport::read_file(dir.file("err.txt")), err) << c.what;
    }
    if (skipped) GTEST_SKIP() << "a limit on processes does not hold a child here";
}

// A stop signal that was ignored when the program started (nohup's SIGHUP,
// the SIGINT of a shell's background job, here a shell's trap) stays
// ignored: the run goes on after it, and a stop signal it catches still
// ends it as usual.
TEST(StopRuns, SignalsIgnoredAtTheStartStayIgnored) {
    for (long tries = 1;; ++tries) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        const Child run = start(dir.path(),
                                {"-c", "trap '' HUP INT; exec \"$0\" \"$@\"", TOVRIK_TESTGAME_PATH, "game.nes",
                                 "--debug", "--smoke", "2000000000"},
                                "out.txt", "/bin/sh");
        // A frame callback's line every 60 of them after the first 100.
        auto lines = [&] {
            const std::string out = testsupport::read_file(dir.file("out.txt"));
            size_t n = 0;
            for (size_t at = out.find("[VBlank] callback #"); at != std::string::npos;
                 at = out.find("[VBlank]", at + 1))
                n += 1;
            return n;
        };
        EXPECT_TRUE(wait_until(run.pid, [&] { return lines() > 100; }));
        // Signal n is bit n - 1.
        EXPECT_EQ(signal_mask(run, "SigIgn") & 0x3, 0x3u) << "SIGHUP and SIGINT ignored";
        EXPECT_NE(signal_mask(run, "SigCgt") & (1u << (SIGTERM - 1)), 0u) << "SIGTERM caught";
        kill(run.pid, SIGHUP);
        kill(run.pid, SIGINT);
        const size_t seen = lines();
        EXPECT_TRUE(wait_until(run.pid, [&] { return lines() >= seen + 3 || ended(run); }));
        EXPECT_FALSE(ended(run)) << "an ignored signal stopped the run";
        kill(run.pid, SIGTERM);
        const int status = wait_end(run);
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        // A run whose stop's second ran out first (too slow a machine) goes again.
        if (second_ran_out_first(err, "")) {
            ASSERT_TRUE(may_run_again("SIGTERM after the ignored signals", tries))
                << "in each of " << tries << " runs " << RAN_OUT_FIRST;
            continue;
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, "");
        EXPECT_NE(testsupport::read_file(dir.file("out.txt")).find("\"frames_run\": "), std::string::npos);
        break;
    }
}

// A run held in a write in the middle of its frames when a stop signal
// comes ends a second later with 1, after a line that names the output being
// written, or, when the program knows of none, stdout and stderr.
TEST(StopRuns, AStopWhileAWriteHoldsTheRunNamesTheWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the image
        std::string fifo;               // never read once it is full
        std::string out;                // stdout
        std::string err;
    };
    const Case cases[] = {
        {"stdout, a pipe never read", {"--debug", "--smoke", "2000000000"}, "p", "p",
         "[Runner] The run did not move within a second of the stop: a write to stdout or stderr may be what holds it\n"},
        {"a screenshot to a pipe never read", {"--script", "shot.script"}, "C:/temp/p.png", "out.txt",
         "[Shot] Not written whole within a second of the stop: C:/temp/p.png\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("shot.script"), "WAIT 3\nSCREENSHOT p.png\nWAIT 1000000\n");
        fs::create_directories(dir.file("C:/temp"));
        ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
        const int reader = open(dir.file(c.fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Child run = start(dir.path(), args, c.out);
        // The game runs: the write that holds it comes in its frames.
        if (c.out == c.fifo) {
            EXPECT_NE(read_first_line(run.pid, reader, "[VBlank] callback #").find("[VBlank]"), std::string::npos)
                << c.what;
        }
        fill_pipe(dir.file(c.fifo));
        EXPECT_TRUE(wait_until(run.pid, [&] { return held_in_pipe_write(run); })) << c.what;
        kill(run.pid, SIGTERM);
        EXPECT_EQ(wait_end(run), 1) << c.what;
        close(reader);
        EXPECT_EQ(testsupport::read_file(dir.file("err.txt")), c.err) << c.what;
    }
}

// Stop signals that come again and again while the last output is held do
// not move the end of the second the first one gave.
TEST(StopRuns, StopSignalsAgainDoNotMoveTheSecond) {
    for (long tries = 1;; ++tries) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        fill_pipe(dir.file("p"));
        const Child run = start(dir.path(), {"game.nes", "--debug", "--smoke", "2000000000", "--smoke-output", "p"});
        EXPECT_TRUE(wait_until(run.pid, [&] {
            return testsupport::read_file(dir.file("out.txt")).find("[VBlank] callback #") != std::string::npos;
        }));
        EXPECT_TRUE(wait_until(run.pid, [&] { return ended(run) || kill(run.pid, SIGTERM) != 0; }))
            << "the run went on while the signals came";
        const int status = wait_end(run);
        close(reader);
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        const std::string line = "[Smoke] Not written whole within a second of the stop: p\n";
        // A run whose second ran out before it got to the report (too slow a
        // machine) goes again.
        if (second_ran_out_first(err, line)) {
            ASSERT_TRUE(may_run_again("stop signals again and again", tries))
                << "in each of " << tries << " runs " << RAN_OUT_FIRST;
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, line);
        break;
    }
}

// A run held in a write to stdout in the middle of its frames, stopped by
// SIGTERM, ends a second later with 1 whatever the caller left it: stop
// signals the caller blocked (a mask is inherited across exec) are let
// through, SIGALRM stays blocked, and a stderr that is held as well only
// loses the line.
TEST(StopRuns, AHeldRunEndsWhateverTheCallerLeftIt) {
    const std::string held =
        "[Runner] The run did not move within a second of the stop: a write to stdout or stderr may be what holds it\n";
    struct Case {
        const char* what;
        std::vector<int> blocked;  // by the caller
        std::string err;           // stderr's file, or the FIFO of stdout too
        std::string said;          // what stderr got
    };
    const Case cases[] = {
        {"SIGALRM blocked", {SIGALRM}, "err.txt", held},
        {"SIGALRM and the stop signals blocked", {SIGALRM, SIGTERM, SIGINT, SIGHUP}, "err.txt", held},
        {"stderr the same pipe, never read", {}, "p", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        sigset_t blocked, before;
        sigemptyset(&blocked);
        for (const int signal : c.blocked) sigaddset(&blocked, signal);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
        const Child run = testsupport::start_process(
            TOVRIK_TESTGAME_PATH, {"game.nes", "--debug", "--smoke", "2000000000"}, dir.path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"}, dir.file("p"),
            dir.file(c.err));
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        EXPECT_NE(read_first_line(run.pid, reader, "[VBlank] callback #").find("[VBlank]"), std::string::npos)
            << c.what;
        fill_pipe(dir.file("p"));
        EXPECT_TRUE(wait_until(run.pid, [&] { return held_in_pipe_write(run); })) << c.what;
        // Signal n is bit n - 1.
        EXPECT_EQ(signal_mask(run, "SigBlk") & (1u << (SIGTERM - 1)), 0u) << c.what;
        EXPECT_EQ(signal_mask(run, "SigBlk") & (1u << (SIGALRM - 1)), c.blocked.empty() ? 0u : 1u << (SIGALRM - 1))
            << c.what;
        kill(run.pid, SIGTERM);
        EXPECT_EQ(wait_end(run), 1) << c.what;
        const std::string piped = read_to_end(run.pid, reader);
        close(reader);
        EXPECT_EQ(piped.find("[Runner] The run"), std::string::npos) << c.what;
        if (c.err != "p") {
            EXPECT_EQ(testsupport::read_file(dir.file(c.err)), c.said) << c.what;
        }
    }
}

// Whether the program's main thread waits in the open of a named pipe (the
// slow file system of TOVRIK_HOLD_OPEN_PATH).
bool held_in_fifo_open(const Child& run) {
    const std::string wchan = testsupport::read_file("/proc/" + std::to_string(run.pid) + "/wchan");
    return wchan.find("fifo_open") != std::string::npos || wchan.find("wait_for_partner") != std::string::npos;
}

// A stop's second counts whatever came first as the run started: a stop the
// caller blocked and raised before exec (taken before the first write, also
// the launcher's line of an image named in rom.cfg), a run that can make no
// thread (a limit on processes), stopped while held or with a stop pending
// at exec. Held in its first write to stdout, a pipe never read, before its
// game started, each ends with 1 a second after the stop, with the line of a
// run held in a write. A start held by a slow file system (an open that never
// returns) ends with 1 a second after the stop too: held before stdout and
// stderr are checked (reading rom.cfg, stderr appended to the image), with
// nothing written anywhere; held after its first lines, with the line of a
// run still starting, which blames no write now that none is under way. A
// run that can make neither a thread nor a timer says at its start that a
// stop cannot cut it off, and runs as usual. A write held in any call of its
// temporary file is named and given up a second after the stop, and leaves
// no temporary file: each writer (rom.cfg's rewrite, the first keybinds.ini,
// the report, a script's save state and screenshot, the recording) in the
// exclusive create of its file, once made but before it returns; also the
// fifth write of a run, after four finished, and a write whose rename
// failed, held as its temporary file (known by its identity, not being
// empty) is removed.
TEST(StopRuns, TheStopsSecondCountsWhateverCameFirstAtTheStart) {
    const std::string held =
        "[Runner] The run did not move within a second of the stop: a write to stdout or stderr may be what holds "
        "it\n";
    const std::string starting =
        "[Runner] The run was still starting a second after the stop signal: it did not finish its work\n";
    struct Case {
        const char* what;
        bool pending;  // SIGTERM blocked and raised before exec; else sent once the run is held
        enum { NO_LIMIT, NO_THREAD, NO_THREAD_NOR_TIMER } limit;
        bool held;              // stdout a pipe never read; else a file
        bool rom_cfg;           // the image named in rom.cfg, not as an argument
        const char* hold_open;  // the file whose open never returns; null: none (and no stop unless held)
        bool err_to_image;      // stderr appended to the image
        int status;
        std::string err;
        const char* out;  // what stdout's file holds; null: not looked at
        // The call of the temporary file (its name's start) that never
        // returns once made ("open", its create; "unlink"), and what the
        // run is given after the others.
        const char* hold_temp_call = nullptr;
        const char* hold_temp = nullptr;
        std::vector<std::string> more = {};
        bool fail_rename = false;  // the rename over the path fails
    };
    const Case cases[] = {
        {"a stop pending at exec", true, Case::NO_LIMIT, true, false, nullptr, false, 1, held, nullptr},
        {"a stop pending at exec, the image in rom.cfg", true, Case::NO_LIMIT, true, true, nullptr, false, 1, held,
         nullptr},
        {"a stop while held", false, Case::NO_LIMIT, true, false, nullptr, false, 1, held, nullptr},
        {"no thread, a stop while held", false, Case::NO_THREAD, true, false, nullptr, false, 1, held, nullptr},
        {"no thread, a stop pending at exec", true, Case::NO_THREAD, true, false, nullptr, false, 1, held, nullptr},
        {"neither a thread nor a timer", false, Case::NO_THREAD_NOR_TIMER, false, false, nullptr, false, 0,
         "[Runner] No thread or timer could be made to count a stop's second: a stop cannot cut off a run held in a "
         "write\n",
         "\"frames_run\": 5,"},
        {"a stop while rom.cfg's open is held, stderr appended to the image", false, Case::NO_LIMIT, false, true,
         "rom.cfg", true, 1, "", ""},
        {"a stop while a script's open is held, after the first lines", false, Case::NO_LIMIT, false, false,
         "s.script", false, 1, starting, "[Runner] ROM: "},
        {"a stop pending at exec, the start then held at a script's open", true, Case::NO_LIMIT, false, true,
         "s.script", false, 1, starting, "[Runner] ROM: "},
        {"a stop while rom.cfg's temporary file is made", false, Case::NO_LIMIT, false, true, nullptr, false, 1,
         "[Launcher] Not written whole within a second of the stop: rom.cfg\n", nullptr, "open", "rom.cfg.tmp"},
        {"a stop while keybinds.ini's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr, false, 1,
         "[Keybinds] Not written whole within a second of the stop: DIR/keybinds.ini\n", nullptr, "open",
         "keybinds.ini.tmp"},
        {"a stop while the report's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr, false, 1,
         "[Smoke] Not written whole within a second of the stop: r.json\n", nullptr, "open", "r.json.tmp",
         {"--smoke-output", "r.json"}},
        {"a stop while a save state's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr, false, 1,
         "[SaveState] Not written whole within a second of the stop: s.sav\n", nullptr, "open", "s.sav.tmp",
         {"--script", "w.script"}},
        {"a stop while a screenshot's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr, false, 1,
         "[Shot] Not written whole within a second of the stop: C:/temp/shot1.png\n", nullptr, "open", "shot1.png.tmp",
         {"--script", "w.script"}},
        {"a stop while the recording's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr, false,
         1, "[Record] Not written whole within a second of the stop: rec.txt\n", nullptr, "open", "rec.txt.tmp",
         {"--record", "rec.txt"}},
        {"a stop while the fifth screenshot's temporary file is made", false, Case::NO_LIMIT, false, false, nullptr,
         false, 1, "[Shot] Not written whole within a second of the stop: C:/temp/shot5.png\n", nullptr, "open",
         "shot5.png.tmp", {"--script", "w.script"}},
        {"a stop while a failed write's temporary file is removed", false, Case::NO_LIMIT, false, false, nullptr,
         false, 1,
         "[Smoke] Write failed (Input/output error): r.json\n[Smoke] Not written whole within a second of the stop: r.json\n", nullptr,
         "unlink", "r.json.tmp", {"--smoke-output", "r.json"}, true},
    };
    // A stop pending at exec counts its second from the start's first steps:
    // on a machine too slow to bring the run where the case holds it within
    // that second, the run ends before (with 1, silently while stdout and
    // stderr are not checked). Such a run is no run of its case, which goes
    // again. Whether the run got there is read from a sign: the run seen
    // held in its write, or the shim's note of the open it holds.
    std::vector<const Case*> runs = each_once(cases);
    bool skipped = false;
    for (size_t k = 0; k < runs.size(); ++k) {
        const Case& c = *runs[k];
        TempDir dir;
        const std::string image = dir.file("game.nes");
        testsupport::game_image().write(image);
        const std::string bytes = testsupport::read_file(image);
        testsupport::write_file(dir.file("s.script"), "WAIT 1\n");
        testsupport::write_file(dir.file("w.script"),
                                "WAIT 1\nSAVE_STATE s.sav\nSCREENSHOT shot1.png\nSCREENSHOT shot2.png\n"
                                "SCREENSHOT shot3.png\nSCREENSHOT shot4.png\nSCREENSHOT shot5.png\n");
        // Outputs there before, whose mode the new ones take.
        for (const char* old : {"rec.txt", "r.json"}) testsupport::write_file(dir.file(old), "old\n");
        const bool timers_too = c.limit == Case::NO_THREAD_NOR_TIMER;
        if (c.limit != Case::NO_LIMIT && !limit_holds(dir, timers_too)) {
            skipped = true;
            continue;
        }
        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        fill_pipe(dir.file("p"));
        ASSERT_EQ(mkfifo(dir.file("hold").c_str(), 0600), 0);
        // A script's outputs come only in a run that is no smoke run.
        const bool script = !c.more.empty() && c.more[0] == "--script";
        std::vector<std::string> args = {"game.nes"};
        if (!script) args.insert(args.end(), {"--smoke", c.held ? "100000000" : "5"});
        if (c.hold_open && std::string(c.hold_open) == "s.script") {
            args.push_back("--script");
            args.push_back("s.script");
        }
        args.insert(args.end(), c.more.begin(), c.more.end());
        if (c.rom_cfg) {
            // A line end the start rewrites, where that is what is held.
            const bool rewrite = c.hold_temp && std::string(c.hold_temp) == "rom.cfg.tmp";
            testsupport::write_file(dir.file("rom.cfg"), rewrite ? "game.nes\r\n" : "game.nes\n");
            args.erase(args.begin());
        }
        const bool pending = c.pending, limited = c.limit != Case::NO_LIMIT, err_to_image = c.err_to_image;
        // The sanitizer's runtime comes after a preloaded library.
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                        "SDL_AUDIODRIVER=dummy", without_leak_check() + ":verify_asan_link_order=0"};
        if (c.hold_open || c.hold_temp) {
            // The loader splits LD_PRELOAD at spaces and colons, which the
            // build's path may hold: the library goes by a link in the run's
            // working directory.
            ASSERT_EQ(symlink(TOVRIK_HOLD_OPEN_PATH, dir.file("hold.so").c_str()), 0);
            env.push_back("LD_PRELOAD=./hold.so");
            if (c.hold_open) env.push_back(std::string("HOLD_OPEN_NAME=") + c.hold_open);
            if (c.hold_temp) {
                env.push_back(std::string("HOLD_TEMP_CALL=") + c.hold_temp_call);
                env.push_back(std::string("HOLD_TEMP_NAME=") + c.hold_temp);
                if (c.fail_rename) env.push_back("HOLD_FAIL_RENAME=1");
            }
            env.push_back("HOLD_OPEN_FIFO=" + dir.file("hold"));
            env.push_back("HOLD_NOTE=" + dir.file("note"));
        }
        // The program's key bindings are beside it: through a link here
        // where they are what is written, or where LIMITED_USER runs it.
        std::string program = TOVRIK_TESTGAME_PATH;
        if (limited || (c.hold_temp && std::string(c.hold_temp) == "keybinds.ini.tmp")) program = program_in(dir);
        const Child run = testsupport::start_process(
            program, args, dir.path(), env, dir.file(c.held ? "p" : "out.txt"), dir.file("err.txt"),
            [=] {
                if (err_to_image) {
                    const int fd = open(image.c_str(), O_WRONLY | O_APPEND);
                    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(125);
                    close(fd);
                }
                if (limited && !limit_threads(timers_too)) _exit(125);
                if (!pending) return;
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                sigprocmask(SIG_BLOCK, &term, nullptr);
                raise(SIGTERM);
            });
        if (!c.pending && (c.held || c.hold_open || c.hold_temp)) {
            EXPECT_TRUE(wait_until(run.pid, [&] { return c.held ? held_in_pipe_write(run) : held_in_fifo_open(run); }))
                << c.what;
            kill(run.pid, SIGTERM);
        }
        bool reached = !c.pending;
        if (c.pending && c.held) {
            wait_until(run.pid, [&] {
                reached = reached || held_in_pipe_write(run);
                return ended(run);
            });
        }
        const int status = wait_end(run);
        close(reader);
        reached = reached || (c.hold_open && fs::exists(dir.file("note")));
        if (!reached) {
            EXPECT_EQ(status, 1) << c.what;
            run_again(&runs, c);
            continue;
        }
        EXPECT_EQ(status, c.status) << c.what;
        // DIR: the run's folder.
        std::string err = c.err;
        if (err.find("DIR/") != std::string::npos) err.replace(err.find("DIR/"), 3, dir.path());
        EXPECT_EQ(testsupport::read_file(dir.file("err.txt")), err) << c.what;
        if (c.out) {
            const std::string out = testsupport::read_file(dir.file("out.txt"));
            EXPECT_TRUE(*c.out ? out.find(c.out) != std::string::npos : out.empty()) << c.what << ": " << out;
        }
        EXPECT_TRUE(testsupport::read_file(image) == bytes) << c.what << ": the image was written to";
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << c.what << ": " << entry.path() << " left";
    }
    if (skipped) GTEST_SKIP() << "a limit on processes does not hold a child here";
}

// The stop removes only the temporary file the run made, in the folder it
// made it in: a file another process put at its name after the rename (held
// once it returned, the report in place) stays, and so does one of that
// name in the folder a link on the way leads to once the write is held
// (`ln -sfn B d` during it, the report going to d/r.json); the run's own
// file in the first folder is removed.
TEST(StopRuns, TheStopRemovesOnlyTheTemporaryFileTheRunMade) {
    struct Case {
        const char* what;
        const char* call;  // the temporary file's call held once made
        bool relink;       // d changed to lead to B during the hold
    };
    const Case cases[] = {
        {"another's file at the name after the rename", "rename", false},
        {"the folder's link changed during the write", "open", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("keybinds.ini"), "");
        fs::create_directories(dir.file("A"));
        fs::create_directories(dir.file("B"));
        ASSERT_EQ(symlink("A", dir.file("d").c_str()), 0);
        ASSERT_EQ(mkfifo(dir.file("hold").c_str(), 0600), 0);
        ASSERT_EQ(symlink(TOVRIK_HOLD_OPEN_PATH, dir.file("hold.so").c_str()), 0);
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy",     "SDL_RENDER_DRIVER=software",
                                        "SDL_AUDIODRIVER=dummy",     without_leak_check() + ":verify_asan_link_order=0",
                                        "LD_PRELOAD=./hold.so",      std::string("HOLD_TEMP_CALL=") + c.call,
                                        "HOLD_TEMP_NAME=r.json.tmp", "HOLD_NOTE=" + dir.file("note"),
                                        "HOLD_OPEN_FIFO=" + dir.file("hold")};
        const Child run =
            testsupport::start_process(TOVRIK_TESTGAME_PATH, {"game.nes", "--smoke", "5", "--smoke-output", "d/r.json"},
                                       dir.path(), env, dir.file("out.txt"), dir.file("err.txt"));
        ASSERT_TRUE(wait_until(run.pid, [&] { return held_in_fifo_open(run); })) << c.what;
        const std::string name = testsupport::read_file(dir.file("note"));
        ASSERT_EQ(name.rfind("r.json.tmp", 0), 0u) << c.what << ": " << name;
        if (c.relink) {
            ASSERT_EQ(symlink("B", dir.file("d2").c_str()), 0);
            ASSERT_EQ(rename(dir.file("d2").c_str(), dir.file("d").c_str()), 0);
        }
        const std::string other = dir.file(c.relink ? "B/" + name : "A/" + name);
        testsupport::write_file(other, "other\n");
        kill(run.pid, SIGTERM);
        EXPECT_EQ(wait_end(run), 1) << c.what;
        EXPECT_EQ(testsupport::read_file(dir.file("err.txt")),
                  "[Smoke] Not written whole within a second of the stop: d/r.json\n")
            << c.what;
        EXPECT_EQ(testsupport::read_file(other), "other\n") << c.what;
        // A rename held past the second has put the report in place, whole,
        // though the line says otherwise.
        if (std::string(c.call) == "rename") {
            EXPECT_EQ(testsupport::read_file(dir.file("A/r.json")).rfind("{\n  \"frames_run\": 5,", 0), 0u) << c.what;
        }
        for (const char* folder : {"A", "B"})
            for (const auto& entry : fs::directory_iterator(dir.file(folder)))
                EXPECT_TRUE(entry.path() == other || entry.path().filename() == "r.json")
                    << c.what << ": " << entry.path().filename() << " left in " << folder;
    }
}

// A run that can make neither a thread nor a timer holds its line about it
// until its streams are checked: with stderr appended to the image, it ends
// with 1 and one line on stdout, the image as it was.
TEST(StopRuns, TheLineOfNoCounterLandsInNoKeptFile) {
    TempDir dir;
    if (!limit_holds(dir, true)) GTEST_SKIP() << "a limit on processes does not hold a child here";
    const std::string image = dir.file("game.nes");
    testsupport::game_image().write(image);
    const std::string bytes = testsupport::read_file(image);
    const Child run = testsupport::start_process(
        TOVRIK_TESTGAME_PATH, {"game.nes", "--smoke", "5"}, dir.path(),
        {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", without_leak_check()},
        dir.file("out.txt"), dir.file("err.txt"), [&] {
            const int fd = open(image.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0 || !limit_threads(true)) _exit(125);
            close(fd);
        });
    EXPECT_EQ(wait_end(run), 1);
    EXPECT_EQ(testsupport::read_file(dir.file("out.txt")), "[Runner] Refusing to write over the ROM image: stderr\n");
    EXPECT_EQ(testsupport::read_file(image), bytes);
}

// stdout a pipe whose reader has gone before the run writes anything: its
// lines are dropped, and the run ends with its status, not by SIGPIPE, also
// where no output has begun before (the run's first lines, a script's LOG
// and DUMP_RAM).
TEST(StopRuns, AStdoutWhoseReaderHasGoneEndsNoRunBySigpipe) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the image
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"a smoke run", {"--smoke", "5"}, 1, "[Smoke] Write failed (Broken pipe): stdout\n"},
        {"a script's LOG and DUMP_RAM", {"--script", "log.script"}, 0, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("log.script"), "WAIT 3\nLOG hello\nDUMP_RAM 0 16\nEXIT 0\n");
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Child run = testsupport::start_process(
            TOVRIK_TESTGAME_PATH, args, dir.path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"}, dir.file("out.txt"),
            dir.file("err.txt"), [] {
                int ends[2];
                if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(125);
                close(ends[0]);
                close(ends[1]);
            });
        EXPECT_EQ(testsupport::wait_process(run, GUARD), c.status) << c.what;
        EXPECT_EQ(testsupport::read_file(dir.file("err.txt")), c.err) << c.what;
    }
}

// The frame callback's lines a --debug run has printed so far: one every 60
// frames after the first 100.
size_t callback_lines(const TempDir& dir, const std::string& out = "out.txt") {
    const std::string text = testsupport::read_file(dir.file(out));
    size_t n = 0;
    for (size_t at = text.find("[VBlank] callback #"); at != std::string::npos; at = text.find("[VBlank]", at + 1))
        n += 1;
    return n;
}

// SIGALRM is the caller's: the stop's second takes no signal. So is a
// realtime signal the caller blocked or ignored where no thread can be made
// (a limit on processes) and a timer on the highest realtime signal left
// counts the second; the timer's signal sent by another process is no stop
// either. Whatever the caller left it, such a signal is never taken for a
// stop: one sent or set before exec ends the run as it ends any program (by
// the signal, with no line), one ignored stays ignored, one blocked stays
// blocked and pending; the run then goes on and ends at SIGTERM as usual.
TEST(StopRuns, ASignalTheProgramDidNotSetIsNoStop) {
    struct Case {
        const char* what;
        int signal;
        bool no_thread;  // no thread can be made: the timer counts the second
        std::function<void()> before_exec;
        bool send;  // the signal sent once frames run
        enum { ENDS_THE_RUN, STAYS_IGNORED, STAYS_PENDING } outcome;
    };
    const auto block_and_raise = [](int signal) {
        return [signal] {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            sigprocmask(SIG_BLOCK, &only, nullptr);
            raise(signal);
        };
    };
    const auto ignore = [](int signal) { return [signal] { ::signal(signal, SIG_IGN); }; };
    const Case cases[] = {
        {"SIGALRM sent", SIGALRM, false, {}, true, Case::ENDS_THE_RUN},
        {"an alarm the caller set before exec", SIGALRM, false,
         [] {
             itimerval soon{};
             soon.it_value.tv_usec = 300000;
             setitimer(ITIMER_REAL, &soon, nullptr);
         },
         false, Case::ENDS_THE_RUN},
        {"SIGALRM ignored by the caller, then sent", SIGALRM, false, ignore(SIGALRM), true, Case::STAYS_IGNORED},
        {"SIGALRM blocked by the caller and pending at exec", SIGALRM, false, block_and_raise(SIGALRM), true,
         Case::STAYS_PENDING},
        {"no thread, the timer's signal sent", SIGRTMAX, true, {}, true, Case::ENDS_THE_RUN},
        {"no thread, SIGRTMAX ignored by the caller, then sent", SIGRTMAX, true, ignore(SIGRTMAX), true,
         Case::STAYS_IGNORED},
        {"no thread, SIGRTMAX blocked by the caller and pending at exec", SIGRTMAX, true, block_and_raise(SIGRTMAX),
         true, Case::STAYS_PENDING},
    };
    // A run whose second ran out before it ended at SIGTERM (too slow a
    // machine) goes again.
    std::vector<const Case*> runs = each_once(cases);
    bool skipped = false;
    for (size_t k = 0; k < runs.size(); ++k) {
        const Case& c = *runs[k];
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        if (c.no_thread && !limit_holds(dir, false)) {
            skipped = true;
            continue;
        }
        const uint64_t bit = uint64_t{1} << (c.signal - 1);  // signal n is bit n - 1
        // The sanitizer's leak check at exit needs a thread of its own.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string no_leak_check =
            "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "detect_leaks=0";
        const bool no_thread = c.no_thread;
        const std::function<void()> before_exec = c.before_exec;
        const Child run = testsupport::start_process(
            c.no_thread ? program_in(dir) : TOVRIK_TESTGAME_PATH, {"game.nes", "--debug", "--smoke", "2000000000"},
            dir.path(), {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", no_leak_check},
            dir.file("out.txt"), dir.file("err.txt"), [=] {
                if (no_thread && !limit_threads(false)) _exit(125);
                if (before_exec) before_exec();
            });
        EXPECT_TRUE(wait_until(run.pid, [&] { return callback_lines(dir) > 0 || ended(run); })) << c.what;
        if (c.send) kill(run.pid, c.signal);
        if (c.outcome == Case::ENDS_THE_RUN) {
            EXPECT_EQ(testsupport::wait_process(run, GUARD), 128 + c.signal) << c.what;
            EXPECT_EQ(testsupport::read_file(dir.file("err.txt")), "") << c.what;
            continue;
        }
        const size_t seen = callback_lines(dir);
        EXPECT_TRUE(wait_until(run.pid, [&] { return callback_lines(dir) >= seen + 3 || ended(run); })) << c.what;
        ASSERT_FALSE(ended(run)) << c.what << ": the signal ended the run";
        EXPECT_EQ(signal_mask(run, "SigCgt") & bit, 0u) << c.what;
        if (c.outcome == Case::STAYS_IGNORED) {
            EXPECT_EQ(signal_mask(run, "SigIgn") & bit, bit) << c.what;
        } else {
            EXPECT_EQ(signal_mask(run, "SigBlk") & bit, bit) << c.what;
            EXPECT_EQ((signal_mask(run, "SigPnd") | signal_mask(run, "ShdPnd")) & bit, bit) << c.what;
        }
        kill(run.pid, SIGTERM);
        const int status = wait_end(run);
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        if (second_ran_out_first(err, "")) {
            run_again(&runs, c);
            continue;
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(err, "") << c.what;
        EXPECT_NE(testsupport::read_file(dir.file("out.txt")).find("\"frames_run\": "), std::string::npos) << c.what;
    }
    if (skipped) GTEST_SKIP() << "a limit on processes does not hold a child here";
}

// Whether the program's main thread waits for room in a pipe it writes to:
// in a write, or in the poll of a non-blocking descriptor's write.
bool waiting_for_room(const Child& run) {
    const std::string wchan = testsupport::read_file("/proc/" + std::to_string(run.pid) + "/wchan");
    return wchan.find("pipe_write") != std::string::npos || wchan.find("poll") != std::string::npos;
}

// A stream the caller made non-blocking (an event loop's pipe) and reads
// more slowly than the run writes, here only once the run waits for room in
// a pipe of a page: every write it refuses for now waits for the reader, who
// gets every byte, and the run ends with the status it has when written
// into a file (0; 1 for the script's rejected lines): stdout with the
// report, the report to /dev/stdout (written through a copy of the
// descriptor), and stderr with a script's rejected lines.
TEST(StopRuns, ANonBlockingStreamReadSlowlyGetsEveryByte) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the image
        int fd;                         // the non-blocking pipe
        int status;
    };
    const Case cases[] = {
        {"the report on stdout", {"--smoke", "1500", "--smoke-interval", "1"}, STDOUT_FILENO, 0},
        {"the report to /dev/stdout", {"--smoke", "1500", "--smoke-interval", "1", "--smoke-output", "/dev/stdout"},
         STDOUT_FILENO, 0},
        {"rejected script lines on stderr", {"--smoke", "20", "--script", "bad.script"}, STDERR_FILENO, 1},
    };
    std::string bad;
    for (int k = 0; k < 3000; ++k) bad += "NOPE " + std::to_string(k) + "\n";
    // The first run of the program makes its keys file and says so.
    auto keys_made_or_not = [](std::string text) {
        const std::string made = "[Keybinds] Generated ";
        const size_t at = text.find(made);
        return at == std::string::npos ? text : text.replace(at, made.size(), "[Keybinds] Loaded ");
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("bad.script"), bad);
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string file = c.fd == STDOUT_FILENO ? "out.txt" : "err.txt";
        const std::string other = c.fd == STDOUT_FILENO ? "err.txt" : "out.txt";
        ASSERT_EQ(wait_end(start(dir.path(), args)), c.status) << c.what;
        const std::string want = keys_made_or_not(testsupport::read_file(dir.file(file)));
        const std::string want_other = keys_made_or_not(testsupport::read_file(dir.file(other)));
        ASSERT_GT(want.size(), 8u * 4096) << c.what;

        ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
        const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
        const int fd = c.fd;
        const Child run = testsupport::start_process(
            TOVRIK_TESTGAME_PATH, args, dir.path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"},
            dir.file(fd == STDOUT_FILENO ? "p" : "out.txt"), dir.file(fd == STDOUT_FILENO ? "err.txt" : "p"),
            [fd] { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); });
        std::string got;
        size_t waits = 0;
        for (;;) {
            if (!wait_until(run.pid, [&] { return waiting_for_room(run) || ended(run); })) break;
            waits += ended(run) ? 0 : 1;
            char buffer[4096];
            const ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
            if (n == 0) break;
        }
        close(reader);
        EXPECT_EQ(wait_end(run), c.status) << c.what;
        EXPECT_GT(waits, 1u) << c.what << ": the run never waited for the reader";
        got = keys_made_or_not(got);
        EXPECT_TRUE(got == want) << c.what << ": " << got.size() << " bytes of " << want.size() << "\n" << got;
        EXPECT_EQ(keys_made_or_not(testsupport::read_file(dir.file(other))), want_other) << c.what;
    }
}

// A non-blocking stdout that is never read holds a stopped run no more than
// the stop's second, as a blocking one does.
TEST(StopRuns, ANonBlockingStdoutNeverReadEndsWithinTheStopsSecond) {
    TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
    const int reader = open(dir.file("p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const Child run = testsupport::start_process(
        TOVRIK_TESTGAME_PATH, {"game.nes", "--debug", "--smoke", "2000000000"}, dir.path(),
        {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"}, dir.file("p"),
        dir.file("err.txt"), [] { fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK); });
    EXPECT_NE(read_first_line(run.pid, reader, "[VBlank] callback #").find("[VBlank]"), std::string::npos);
    fill_pipe(dir.file("p"));
    EXPECT_TRUE(wait_until(run.pid, [&] { return waiting_for_room(run); }));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(wait_end(run), 1);
    close(reader);
    EXPECT_EQ(testsupport::read_file(dir.file("err.txt")),
              "[Runner] The run did not move within a second of the stop: a write to stdout or stderr may be what "
              "holds it\n");
}

// The line that names what held the run is cut to the size of a write a
// pipe takes whole, its line end kept: here the smoke report to a FIFO
// never read, under a path whose printable form is longer than that.
TEST(StopRuns, ALineLongerThanAPipeTakesWholeIsCutAtItsEnd) {
    for (long tries = 1;; ++tries) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        // Control bytes show as four characters each, the rest as they are.
        std::string path;
        for (int k = 0; k < 2; ++k) path += std::string(250, '\x01') + "/";
        for (int k = 0; k < 9; ++k) path += std::string(250, 'a' + k) + "/";
        fs::create_directories(dir.file(path));
        path += "p";
        ASSERT_EQ(mkfifo(dir.file(path).c_str(), 0600), 0);
        const int reader = open(dir.file(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        fill_pipe(dir.file(path));
        const Child run = start(dir.path(), {"game.nes", "--debug", "--smoke", "2000000000", "--smoke-output", path});
        EXPECT_TRUE(wait_until(run.pid, [&] {
            return testsupport::read_file(dir.file("out.txt")).find("[VBlank] callback #") != std::string::npos;
        }));
        kill(run.pid, SIGTERM);
        const int status = wait_end(run);
        close(reader);
        const std::string line = "[Smoke] Not written whole within a second of the stop: " + printable(path);
        ASSERT_GT(line.size(), size_t{PIPE_BUF});
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        // A run whose second ran out before it got to the report (too slow a
        // machine) goes again.
        if (second_ran_out_first(err, line)) {
            ASSERT_TRUE(may_run_again("the report to a long path", tries))
                << "in each of " << tries << " runs " << RAN_OUT_FIRST;
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, line.substr(0, PIPE_BUF - 1) + "\n");
        break;
    }
}

// In a sanitizer build the leak check at exit is the run's own: the
// symbolizer it starts (here a stand-in that says a line on stderr as it
// starts and answers no sooner than the stop's second is over) writes
// nothing into the run's stderr, and a stop's second does not cut the check
// off. A block leaked (by a preloaded library) fails the run all the same,
// stopped or not, its report on stderr.
TEST(StopRuns, TheLeakCheckAtExitIsNoneOfTheStopsAndNoneOfTheRunsLines) {
#ifndef TOVRIK_ADDRESS_SANITIZER
    GTEST_SKIP() << "no leak check in this build";
#else
    struct Case {
        const char* what;
        bool leak;
        bool stop;
    };
    const Case cases[] = {
        {"a stopped run", false, true},
        {"a stopped run that leaked", true, true},
        {"a run that leaked", true, false},
    };
    // A stopped run whose second ran out before its status was taken (too
    // slow a machine) goes again.
    std::vector<const Case*> runs = each_once(cases);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Case& c = *runs[k];
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("llvm-symbolizer"),
                                "#!/bin/sh\necho 'symbolizer: started' >&2\nsleep 2\n"
                                "while read -r line; do printf '??\\n??:0:0\\n\\n'; done\n");
        ASSERT_EQ(chmod(dir.file("llvm-symbolizer").c_str(), 0755), 0);
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy",
                                        "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) +
                                            "verify_asan_link_order=0:external_symbolizer_path=\"" +
                                            dir.file("llvm-symbolizer") + "\""};
        if (c.leak) {
            // The loader splits LD_PRELOAD at spaces and colons.
            ASSERT_EQ(symlink(TOVRIK_LEAK_PATH, dir.file("leak.so").c_str()), 0);
            env.push_back("LD_PRELOAD=./leak.so");
        }
        const Child run = testsupport::start_process(
            TOVRIK_TESTGAME_PATH, {"game.nes", "--debug", "--smoke", c.stop ? "2000000000" : "5"}, dir.path(), env,
            dir.file("out.txt"), dir.file("err.txt"));
        if (c.stop) {
            EXPECT_TRUE(wait_until(run.pid, [&] { return callback_lines(dir) > 0; })) << c.what;
            kill(run.pid, SIGTERM);
        }
        const int status = testsupport::wait_process(run, GUARD);
        const std::string err = testsupport::read_file(dir.file("err.txt"));
        if (c.stop && second_ran_out_first(err, "")) {
            run_again(&runs, c);
            continue;
        }
        EXPECT_EQ(status, c.leak ? 128 + SIGABRT : 0) << c.what << ": " << err;
        EXPECT_EQ(err.find("symbolizer: started"), std::string::npos) << c.what << ": " << err;
        if (c.leak) {
            EXPECT_NE(err.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << c.what << ": "
                                                                                                   << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
    }
#endif
}

// The program in dir, which it cannot write to. Permissions do not stop
// root: there it runs in a mount namespace of its own that sees dir through
// a read-only mount. Status -2 when neither can be set up.
testsupport::ProcessResult run_read_only(const TempDir& dir, const std::vector<std::string>& args) {
    const std::vector<std::string> headless = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                               "SDL_AUDIODRIVER=dummy"};
    if (geteuid() != 0) {
        for (const char* d : {"C:/temp", "C:", "."}) chmod(dir.file(d).c_str(), 0555);
        auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, args, dir.path(), headless);
        for (const char* d : {".", "C:", "C:/temp"}) chmod(dir.file(d).c_str(), 0755);
        return r;
    }
    if (testsupport::run_process("/usr/bin/unshare", {"-m", "true"}, "/").status != 0) return {-2, "", ""};
    // The paths and arguments reach the shell as its own arguments ($0 the
    // program, $1 the directory, the rest the program's), never as words of
    // the command.
    std::vector<std::string> shell = {"-m", "/bin/sh", "-c",
                                      "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\" && "
                                      "cd \"$1\" && shift && exec \"$0\" \"$@\"",
                                      TOVRIK_TESTGAME_PATH, dir.path()};
    shell.insert(shell.end(), args.begin(), args.end());
    return testsupport::run_process("/usr/bin/unshare", shell, "/", headless);
}

// A read-only working directory that holds C:/temp: the traces and the
// report cannot be made there, nor a report there replaced; each is named
// once with its cause (a read-only file system, or a folder the user may not
// write) and the run ends with 1, as for a full disk; the report goes to
// stdout.
TEST(StopRuns, TracesThatCannotBeMadeAreNamedAndCount) {
    for (const bool old_report : {false, true}) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        fs::create_directories(dir.file("C:/temp"));
        if (old_report) testsupport::write_file(dir.file("r.json"), "old\n");
        const auto r = run_read_only(dir, {"game.nes", "--smoke", "5", "--smoke-output", "r.json"});
        if (r.status == -2) GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(r.status, 1) << old_report << ": " << r.err;
        const std::string cause = geteuid() == 0 ? "(Read-only file system)" : "(Permission denied)";
        EXPECT_EQ(r.err, "[runtime] Cannot open for write " + cause + ": C:/temp/mapper_trace.csv\n" +
                             "[runtime] Cannot open for write " + cause + ": C:/temp/ppu_trace.csv\n" +
                             "[Smoke] Cannot open for write " + cause + ": r.json\n")
            << old_report;
        EXPECT_NE(r.out.find("\"frames_run\": 5,"), std::string::npos) << old_report << ": the run goes on";
        EXPECT_TRUE(fs::is_empty(dir.file("C:/temp"))) << old_report;
        if (old_report) {
            EXPECT_EQ(testsupport::read_file(dir.file("r.json")), "old\n");
        }
    }
}

// ---- in-process -----------------------------------------------------------------

// The logs the runtime writes in the working directory, in one deleted while
// the run goes on: each is named once, however often it is asked for, and
// counts. The traces below a C:/temp that is not there are not asked for.
TEST(LogsAndTraces, ThoseThatCannotBeMadeAreNamedOnceAndCount) {
    static const uint8_t prg[4 * 16384] = {};
    struct Case {
        const char* name;
        std::function<void()> write;  // asked for twice
        bool named;
    };
    const Case cases[] = {
        {"bail_trace.log",
         [] {
             stack_check_fail(0xC123, 0xFD);
             bail_log_flush();
         },
         true},
        {".dispatch_misses.log", [] { dispatch_miss(static_cast<uint16_t>(0x9123 + frame_timing.frame_counter++)); },
         true},
        {"C:/temp/ppu_trace.csv", [] { ppu_trace_open(); }, false},
        {"C:/temp/mapper_trace.csv", [] { mapper_init(prg, 4, 1, 0); }, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir.file("gone"));
        fs::current_path(dir.file("gone"));
        fs::remove(dir.file("gone"));
        testsupport::reset_runtime();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        c.write();
        c.write();
        testsupport::captured_stdout();
        const std::string err = testsupport::captured_stderr();
        const std::string line = "[runtime] Cannot open for write (No such file or directory): " + std::string(c.name);
        EXPECT_EQ(err, c.named ? line + "\n" : "") << c.name;
        EXPECT_EQ(run_failures, c.named ? 1 : 0) << c.name;
        fs::current_path(dir.path());
    }
    testsupport::reset_runtime();
}

// A stop seen by a frame callback ends the run with the run's status, though
// the exit after the status is taken is slow (here the second the stop
// signal gives runs out in an exit handler).
TEST(StopSignals, AFrameThatSeesTheStopEndsWithTheRunsStatusHoweverSlowTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    EXPECT_EXIT(
        {
            host_test_hold_stop_second();
            testsupport::load_image(testsupport::game_image());
            host_catch_stop_signals();
            std::atexit([] { host_test_end_stop_second(); });
            bus_write(0x2000, 0x80);
            raise(SIGTERM);
            frame();
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A pipe that is full and never read: a write to it waits for ever.
int full_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) std::exit(96);
    static const char block[4096] = {};
    while (write(ends[1], block, sizeof block) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
    return ends[1];
}

// Whether this process's main thread waits in a write to a full pipe,
// within the guard.
bool main_thread_held() {
    const std::string wchan = "/proc/self/task/" + std::to_string(getpid()) + "/wchan";
    return wait_until(getpid(), [&] { return testsupport::read_file(wchan).find("pipe_write") != std::string::npos; });
}

// What held a stopped run when its second was over, told by a line on
// stderr: stdout's last flush, or the status taken while a line about a save
// still waiting was held on stderr. The held stream is a full pipe until the
// run is held, then what it was again, and the test ends the second then.
TEST(StopSignals, AStopHeldAtItsEndNamesWhatHeldIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        int held;  // the stream held
        const char* line;
    };
    const Case cases[] = {
        {"stdout's last flush", STDOUT_FILENO, "^\\[Runner\\] Not written whole within a second of the stop: stdout\n$"},
        {"a waiting save's line", STDERR_FILENO, "^\\[Runner\\] The run did not end within a second of the stop\n$"},
    };
    TempDir dir;
    // The start has checked stdout and stderr: the line may go out.
    host_standard_streams_checked();
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                host_test_hold_stop_second();
                if (c.held == STDERR_FILENO) state_request_save("s.sav");
                std::fflush(stdout);
                const int kept = dup(c.held);
                dup2(full_pipe(), c.held);
                if (c.held == STDOUT_FILENO) std::fputs("left for the last flush", stdout);
                const int held = c.held;
                std::thread([held, kept] {
                    if (!main_thread_held()) _exit(3);
                    dup2(kept, held);
                    host_test_end_stop_second();
                }).detach();
                host_stop_run();
            },
            ::testing::ExitedWithCode(1), c.line)
            << c.what;
    }
}

// The second counts from the first stop signal: the frame that then ends
// the run, held in its last flush, leaves it as it is, and leaves the
// caller's timer alone (here made far longer than any run, so a second
// started anew on it shows however long the run took).
TEST(StopSignals, TheFrameThatEndsTheRunKeepsTheSecondOfTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    EXPECT_EXIT(
        {
            host_test_hold_stop_second();
            testsupport::load_image(testsupport::game_image());
            host_catch_stop_signals();
            bus_write(0x2000, 0x80);
            raise(SIGTERM);
            const int64_t second_end = host_stop_second_end_ns();
            itimerval long_second{};
            long_second.it_value.tv_sec = 1000000;
            setitimer(ITIMER_REAL, &long_second, nullptr);
            std::fflush(stdout);
            dup2(full_pipe(), STDOUT_FILENO);
            std::fputs("left for the last flush", stdout);
            std::thread([second_end] {
                itimerval left{};
                if (!main_thread_held() || getitimer(ITIMER_REAL, &left) != 0) _exit(3);
                _exit(left.it_value.tv_sec > 1 && host_stop_second_end_ns() == second_end ? 0 : 2);
            }).detach();
            frame();
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// The second a stop gives ends a second after the stop was taken, read back
// from what the stop wrote: a stop raised once the signals are caught, one
// pending since before (taken as they are caught), and one counted by the
// timer of a run that can make no thread.
TEST(StopSignals, TheStopsSecondEndsOneSecondAfterTheStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        bool pending;
        bool no_thread;
    };
    const Case cases[] = {
        {"a stop once caught", false, false},
        {"a stop pending before", true, false},
        {"a stop once caught, no thread", false, true},
    };
    auto now_ns = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.no_thread && !limit_holds(dir, false)) continue;
        // _exit: the sanitizer's leak check at exit needs a thread of its own.
        EXPECT_EXIT(
            {
                if (c.no_thread && !limit_threads(false)) _exit(3);
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                if (c.pending) {
                    sigprocmask(SIG_BLOCK, &term, nullptr);
                    raise(SIGTERM);
                } else {
                    host_catch_stop_signals();
                }
                const int64_t before = now_ns();
                if (c.pending)
                    host_catch_stop_signals();
                else
                    raise(SIGTERM);
                const int64_t after = now_ns();
                const int64_t end = host_stop_second_end_ns();
                _exit(end >= before + 1000000000 && end <= after + 1000000000 ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "^$")
            << c.what;
    }
}

// The realtime signal the stop's timer is on: the one whose handler takes
// the signal's details; 0 for none.
int timer_signal() {
    for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO)) return signal;
    }
    return 0;
}

// The thread that counts the stop's second: this process's one other
// thread; 0 for none.
pid_t counting_thread() {
    pid_t found = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
        if (const pid_t tid = std::stoi(task.path().filename().string()); tid != getpid()) found = tid;
    return found;
}

pid_t the_counting_thread = 0;

// Exit checks that stop the run, then wait until the stop's second is over,
// and say so: until the thread (the_counting_thread) that counts it is gone,
// or until the timer's signal has come, which is taken only in the wait,
// however soon it comes.
void check_until_the_thread_is_gone() {
    raise(SIGTERM);
    const std::string task = "/proc/self/task/" + std::to_string(the_counting_thread);
    if (!wait_until(getpid(), [&] { return !fs::exists(task); })) _exit(5);
    std::fputs("checked\n", stderr);
}

void check_until_the_timer_signal() {
    sigset_t timer, all_but_timer;
    sigemptyset(&timer);
    sigaddset(&timer, timer_signal());
    pthread_sigmask(SIG_BLOCK, &timer, nullptr);
    raise(SIGTERM);
    sigfillset(&all_but_timer);
    sigdelset(&all_but_timer, timer_signal());
    sigsuspend(&all_but_timer);
    // Let through again, as the check found it.
    pthread_sigmask(SIG_UNBLOCK, &timer, nullptr);
    std::fputs("checked\n", stderr);
}

// A stop's second that is over while the exit's last check (a sanitizer
// build's leak check) runs ends the run only once the check is done: counted
// by the thread, and by the timer of a run that can make no thread, whose
// handler then returns to the check. The stop comes in the check, which
// waits until the counter has ended the second, then says so; the run then
// ends with 1 (its streams not checked, no line of its own).
TEST(StopSignals, ASecondOverWhileTheExitCheckRunsEndsTheRunOnceItIsDone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        bool no_thread;
    };
    const Case cases[] = {
        {"counted by the thread", false},
        {"counted by the timer, no thread", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.no_thread && !limit_holds(dir, false)) continue;
        EXPECT_EXIT(
            {
                if (c.no_thread && !limit_threads(false)) _exit(3);
                host_catch_stop_signals();
                if (c.no_thread ? timer_signal() == 0 : (the_counting_thread = counting_thread()) == 0) _exit(4);
                host_run_exit_check(c.no_thread ? check_until_the_timer_signal : check_until_the_thread_is_gone);
                _exit(99);
            },
            ::testing::ExitedWithCode(1), "^checked\n$")
            << c.what;
    }
}

class StopsInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir_ = std::make_unique<TempDir>();
        use_dummy_drivers();
        testsupport::load_image(testsupport::game_image());
        keybinds_reset_for_tests();
        open_window();
        // The start has checked stdout and stderr: a stop's line may go out.
        host_standard_streams_checked();
    }

    void TearDown() override {
        host_video_reset_for_tests();
        unset_dummy_drivers();
        keybinds_reset_for_tests();
        palette_reset_for_tests();
        testsupport::reset_runtime();
        dir_.reset();
    }

    std::unique_ptr<TempDir> dir_;
};

// Escape and the window closed with the recording going to a FIFO: a reader
// that left fails its last lines (status 1, after they were tried), a reader
// that never reads holds them no more than a second, here ended by the test
// once the run is held in them.
TEST_F(StopsInWindow, EscapeAndCloseEndWithTheRecordingsLastLines) {
    auto escape = [] { push_key(SDLK_ESCAPE); };
    auto close_window = [] { push_window_event(SDL_WINDOWEVENT_CLOSE); };
    struct Case {
        const char* what;
        std::function<void()> stop;
        bool reader_leaves;
        const char* err;
    };
    const Case cases[] = {
        {"Escape, the reader left", escape, true, "^\\[Record\\] Write failed \\(Broken pipe\\): p\n$"},
        {"Escape, the reader never reads", escape, false,
         "^\\[Record\\] Not written whole within a second of the stop: p\n$"},
        {"window closed, the reader never reads", close_window, false,
         "^\\[Record\\] Not written whole within a second of the stop: p\n$"},
    };
    ASSERT_EQ(mkfifo(dir_->file("p").c_str(), 0600), 0);
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                host_test_hold_stop_second();
                const int reader = open("p", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                // Stdout to a file of the test's folder. Not GoogleTest's
                // capture: its file is made in /tmp whatever TMPDIR says, and
                // is left there by a process that ends without reading it.
                if (!std::freopen("out", "w", stdout)) std::exit(96);
                if (!recorder_start("p")) std::exit(98);
                if (read_first_line(getpid(), reader) != "# NES input recording\n") std::exit(97);
                if (c.reader_leaves) {
                    close(reader);
                } else {
                    fill_pipe("p");
                    std::thread([] {
                        if (!main_thread_held()) _exit(3);
                        host_test_end_stop_second();
                    }).detach();
                }
                frame();
                c.stop();
                frame();
                std::exit(99);
            },
            ::testing::ExitedWithCode(1), c.err)
            << c.what;
    }
}

}  // namespace stops_test
