// The processes a test starts: they see only the standard descriptors, and
// they end with the test that started them, however it ends. A test
// program leaves no file behind.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// The descriptors a shell started this way holds, one number a line (the
// listing runs in a process of its own).
const std::vector<std::string> LIST_DESCRIPTORS = {"-c", "ls /proc/$$/fd; true"};

void expect_standard_descriptors_only(const std::string& listing, const std::string& what) {
    std::istringstream lines(listing);
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) seen.insert(line);
    EXPECT_TRUE(seen.count("1") && seen.count("2")) << what << ": " << listing;
    for (const std::string& fd : seen) EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2") << what << ": " << fd;
}

// True once the process is gone or a zombie that its new parent has yet to
// reap: it runs no more. A killed process ends as it is next scheduled,
// however long a busy machine keeps it waiting: false once it has not moved
// for a while, or worked on (a budget of its work, never of the time).
bool ended(int pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    testsupport::ProgressWatch watch(pid, {.cpu_seconds = 10, .idle_seconds = 10});
    for (;;) {
        const std::string text = testsupport::read_file(stat);
        const size_t paren = text.rfind(") ");
        if (text.empty() || (paren != std::string::npos && text.compare(paren + 2, 1, "Z") == 0)) return true;
        if (watch.spent()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Descriptors the test holds, its own or those the support opens to take a
// child's output, never reach the child.
TEST(ChildProcesses, SeeOnlyTheStandardDescriptors) {
    TempDir dir;
    const int held = open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 3);
    const testsupport::ProcessResult r = testsupport::run_process("/bin/sh", LIST_DESCRIPTORS, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    expect_standard_descriptors_only(r.out, "run_process");
    const testsupport::StartedProcess started = testsupport::start_process(
        "/bin/sh", LIST_DESCRIPTORS, dir.path(), {}, dir.file("out.txt"), dir.file("err.txt"));
    EXPECT_EQ(testsupport::wait_process(started), 0);
    expect_standard_descriptors_only(testsupport::read_file(dir.file("out.txt")), "start_process");
    close(held);
}

// A shell that leaves a command in the background and then waits: its
// owner, its spent budget or the end of the test process ends both.
TEST(ChildProcesses, EndWithTheTestThatStartedThem) {
    TempDir dir;
    const std::vector<std::string> shell = {"-c", "sleep 1000 & echo $! >bg.pid; exec sleep 1000"};
    // The background command's pid, once the shell (given) has written it.
    auto background = [&](int shell) {
        testsupport::ProgressWatch watch(shell, {});
        while (testsupport::read_file(dir.file("bg.pid")).empty() && !watch.spent())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string pid = testsupport::read_file(dir.file("bg.pid"));
        std::filesystem::remove(dir.file("bg.pid"));
        return pid.empty() ? -1 : std::stoi(pid);
    };

    // A test that gives up by an exception (a failed assertion returns the
    // same way): the child is reaped, its background command ended.
    int child = -1, left = -1;
    try {
        const testsupport::StartedProcess p =
            testsupport::start_process("/bin/sh", shell, dir.path(), {}, dir.file("out.txt"), dir.file("err.txt"));
        child = p.pid;
        left = background(p.pid);
        throw std::runtime_error("given up");
    } catch (const std::runtime_error&) {
    }
    ASSERT_GT(left, 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(child))) << "killed and reaped";
    EXPECT_TRUE(ended(left));

    // A run given up (the background command holds its outputs).
    const testsupport::ProcessResult r =
        testsupport::run_process("/bin/sh", shell, dir.path(), {}, {.cpu_seconds = 1, .idle_seconds = 1});
    EXPECT_EQ(r.status, -1);
    left = background(-1);  // written before the shell was given up
    ASSERT_GT(left, 0);
    EXPECT_TRUE(ended(left));

    // The test process itself ends without a word (here a stand-in for it
    // that leaves at once): its child goes with it.
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t test_process = fork();
    if (test_process == 0) {
        const testsupport::StartedProcess p =
            testsupport::start_process("/bin/sleep", {"1000"}, dir.path(), {}, dir.file("out.txt"), dir.file("err.txt"));
        (void)!write(pids[1], &p.pid, sizeof p.pid);
        _exit(0);
    }
    const testsupport::OwnedProcess stand_in(test_process);
    close(pids[1]);
    int orphan = -1;
    ASSERT_TRUE(testsupport::wait_readable(pids[0], test_process));
    ASSERT_EQ(read(pids[0], &orphan, sizeof orphan), static_cast<ssize_t>(sizeof orphan));
    close(pids[0]);
    EXPECT_EQ(testsupport::wait_process(stand_in), 0);
    EXPECT_TRUE(ended(orphan));
}

// A test gives up on a program it started by what the program does, never
// by the time it takes (a busy machine makes that long): once its group has
// used its processor time, the commands it runs included, or once it has
// done nothing for a while (blocked for good). A program that takes longer
// than its processor time allows, and works meanwhile, ends by itself, and
// so does one that waits on a process that moves (as an X client waits on
// its server), however long it stands still itself.
TEST(ChildProcesses, AreGivenUpByTheirWorkNotByTheTimeTheyTake) {
    struct Case {
        const char* what;
        std::string command;
        testsupport::Budget budget;
        std::string given_up;  // what why() says; empty: ends by itself
    };
    TempDir dir;
    // What a program waits on: one that always runs or waits for a
    // processor, one that never moves.
    const testsupport::StartedProcess moving = testsupport::start_process(
        "/bin/sh", {"-c", "while :; do :; done"}, dir.path(), {}, "/dev/null", "/dev/null");
    const testsupport::StartedProcess still =
        testsupport::start_process("/bin/sleep", {"1000"}, dir.path(), {}, "/dev/null", "/dev/null");
    const Case cases[] = {
        {"asleep for 3 s, a second of processor time allowed", "sleep 3", {.cpu_seconds = 1}, ""},
        {"spinning", "while :; do :; done", {.cpu_seconds = 1, .idle_seconds = 5}, "processor time, over its 1 s"},
        {"a command it waits for spinning",
         "sh -c 'while :; do :; done'; true",
         {.cpu_seconds = 1, .idle_seconds = 5},
         "processor time, over its 1 s"},
        {"blocked for good", "exec sleep 1000", {.cpu_seconds = 60, .idle_seconds = 1}, "did not move for 1 s"},
        {"asleep for 3 s, waiting on a process that moves",
         "sleep 3",
         {.cpu_seconds = 60, .idle_seconds = 1, .waits_on = moving.pid},
         ""},
        {"asleep, waiting on a process that stands still",
         "exec sleep 1000",
         {.cpu_seconds = 60, .idle_seconds = 1, .waits_on = still.pid},
         "did not move for 1 s"},
    };
    for (const Case& c : cases) {
        const testsupport::StartedProcess p = testsupport::start_process("/bin/sh", {"-c", c.command}, dir.path(), {},
                                                                         dir.file("out.txt"), dir.file("err.txt"));
        testsupport::ProgressWatch watch(p.pid, c.budget);
        while (p.running() && !watch.spent()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.given_up.empty()) {
            EXPECT_FALSE(p.running()) << c.what << ": " << watch.why();
            EXPECT_EQ(testsupport::wait_process(p), 0) << c.what;
        } else {
            EXPECT_NE(watch.why().find(c.given_up), std::string::npos) << c.what << ": " << watch.why();
        }
    }
}

// The watch reads a program every quarter second of its clock, not at each
// question: on a clock of the test's own, asked at these moments, it reads
// at 0.25, 0.5 and 0.75 s only.
TEST(ChildProcesses, TheWatchReadsEveryQuarterSecond) {
    TempDir dir;
    const testsupport::StartedProcess p = testsupport::start_process("/bin/sh", {"-c", "exec sleep 1000"}, dir.path(),
                                                                     {}, dir.file("out.txt"), dir.file("err.txt"));
    int64_t now_ms = 0;
    testsupport::ProgressWatch watch(p.pid, {.cpu_seconds = 60, .idle_seconds = 60},
                                     [&] { return now_ms * int64_t{1000000}; });
    const struct {
        int64_t at_ms;
        int reads;
    } asked[] = {{100, 0}, {200, 0}, {249, 0}, {250, 1}, {300, 1}, {499, 1}, {500, 2}, {600, 2}, {750, 3}, {760, 3}};
    for (const auto& a : asked) {
        now_ms = a.at_ms;
        EXPECT_FALSE(watch.spent()) << a.at_ms << " ms";
        EXPECT_EQ(watch.reads(), a.reads) << a.at_ms << " ms";
    }
}

// A pause of the test process (Ctrl-Z, which stops the programs of its
// group with it) is none of a program's idle time: the watch leaves out the
// time from its clock's last reading before a continue (SIGCONT: fg, bg) to
// its first after it, and the idle time on either side counts. On a clock
// of the test's own, a pause is 5 s on it and a continue of the process,
// just before or just after a read (or the watch's making) reads the clock;
// a watch allowed 1 s idle is given up once it has been idle 1 s outside
// the pauses, none counted for a continue that came before it was made.
TEST(ChildProcesses, TheWatchTakesAPauseForNoIdleTime) {
    enum Pause { NONE, BEFORE, AFTER };
    struct Asked {
        int64_t at_ms;
        Pause pause;  // at its read's first look at the clock
        bool spent;
    };
    const struct {
        const char* what;
        Pause made;  // a pause as the watch is made; BEFORE: a continue before it is made
        std::vector<Asked> asked;
    } rows[] = {
        {"idle 0.5 s, paused in a read after its clock, idle 0.25 s, paused before it, idle 0.26 s",
         NONE,
         {{250, NONE, false},
          {500, NONE, false},
          {600, AFTER, false},
          {5850, NONE, false},
          {6000, BEFORE, false},
          {11200, NONE, false},
          {11260, NONE, true}}},
        {"a continue before the watch was made", BEFORE, {{250, NONE, false}, {1100, NONE, true}}},
        {"paused as the watch was made, after its clock",
         AFTER,
         {{5250, NONE, false}, {6000, NONE, false}, {6300, NONE, true}}},
    };
    TempDir dir;
    const testsupport::StartedProcess p = testsupport::start_process("/bin/sleep", {"1000"}, dir.path(), {},
                                                                     dir.file("out.txt"), dir.file("err.txt"));
    // Asleep, it moves no more.
    testsupport::ProgressWatch started(p.pid, {});
    const std::string stat = "/proc/" + std::to_string(p.pid) + "/stat";
    while (testsupport::read_file(stat).find("(sleep) S ") == std::string::npos && !started.spent())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A continue of the row's own, taken at once; one from outside (a fg
    // typed meanwhile) waits until the row is over, or is taken with one of
    // the row's own.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    auto continue_now = [&] {
        raise(SIGCONT);
        pthread_sigmask(SIG_UNBLOCK, &cont, nullptr);
        pthread_sigmask(SIG_BLOCK, &cont, nullptr);
    };
    for (const auto& row : rows) {
        pthread_sigmask(SIG_BLOCK, &cont, nullptr);
        int64_t now_ms = 0;
        Pause pause = row.made;
        if (pause == BEFORE) {
            continue_now();
            pause = NONE;
        }
        // The clock, which pauses as asked at its first look.
        auto clock = [&] {
            const int64_t read = pause == BEFORE ? now_ms + 5000 : now_ms;
            if (pause != NONE) {
                now_ms += 5000;
                continue_now();
                pause = NONE;
            }
            return read * int64_t{1000000};
        };
        testsupport::ProgressWatch watch(p.pid, {.cpu_seconds = 60, .idle_seconds = 1}, clock);
        for (const Asked& a : row.asked) {
            now_ms = a.at_ms;
            pause = a.pause;
            EXPECT_EQ(watch.spent(), a.spent) << row.what << ", at " << a.at_ms << " ms: " << watch.why();
        }
        pthread_sigmask(SIG_UNBLOCK, &cont, nullptr);
    }
}

// What is left in a folder, one name a line.
std::string left_in(const std::string& folder) {
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left += entry.path().filename().string() + "\n";
    return left;
}

// The run of this program that the test below starts with this variable
// set fails its test with stdout and stderr captured, after it notes each
// capture's file in the file the variable names ("capturing in <path>") and
// says something on each stream.
const char* const FAIL_IN_CAPTURES = "TOVRIK_TESTS_FAIL_IN_CAPTURES";

void fail_in_captures(const std::string& noted) {
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    std::string note;
    for (const char* stream : {"/proc/self/fd/1", "/proc/self/fd/2"})
        note += "capturing in " + std::filesystem::read_symlink(stream).string() + "\n";
    testsupport::write_file(noted, testsupport::read_file(noted) + note);
    std::cout << "said on stdout" << std::endl;
    std::cerr << "said on stderr" << std::endl;
    FAIL() << "failed with its captures under way";
}

// The files of the captures a run said it made ("capturing in <path>") that
// are still there, one a line, removed here; "none said" where it said none.
std::string captures_left(const std::string& said) {
    const std::string sign = "capturing in ";
    std::string left = "none said";
    for (size_t at = 0; (at = said.find(sign, at)) != std::string::npos;) {
        if (left == "none said") left.clear();
        at += sign.size();
        const std::string path = said.substr(at, said.find('\n', at) - at);
        std::error_code gone;
        if (std::filesystem::remove(path, gone)) left += path + "\n";
    }
    return left;
}

// How many times text holds part.
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

// A test program's files, with those of its death tests' children and of
// the programs its tests start, are made under TMPDIR and gone once it
// ends, whether its tests pass or fail: here this program, run on a test
// whose death tests' children each make a folder and end without removing
// it, and on this test, which in that run fails after leaving a file in
// TMPDIR; and run twice on a test that fails with stdout and stderr
// captured, which leaves no file of a capture anywhere: the captures end
// with the test, what they took (the failure's message too) written out,
// and the next capture is made.
const char* const FAIL_LEAVING_A_FILE = "TOVRIK_TESTS_FAIL_LEAVING_A_FILE";

TEST(TestPrograms, LeaveNothingInTmpdirWhetherTheirTestsPassOrFail) {
    if (const char* noted = std::getenv(FAIL_IN_CAPTURES)) return fail_in_captures(noted);
    if (std::getenv(FAIL_LEAVING_A_FILE)) {
        testsupport::write_file(std::string(std::getenv("TMPDIR")) + "/left by a failing test", "");
        FAIL() << "fails on purpose";
    }
    TempDir dir;
    const std::string tmpdir = dir.file("tmp dir");
    std::filesystem::create_directory(tmpdir);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const testsupport::ProcessResult r = testsupport::run_process(
        self,
        {"--gtest_filter=StopsInWindow.EscapeAndCloseEndWithTheRecordingsLastLines:"
         "TestPrograms.LeaveNothingInTmpdirWhetherTheirTestsPassOrFail"},
        dir.path(), {"TMPDIR=" + tmpdir, "TEST_TMPDIR", std::string(FAIL_LEAVING_A_FILE) + "=1"},
        {.cpu_seconds = 120});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[  FAILED  ] TestPrograms.LeaveNothingInTmpdirWhetherTheirTestsPassOrFail"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(left_in(tmpdir), "");

    const std::string noted = dir.file("captures");
    const testsupport::ProcessResult captured = testsupport::run_process(
        self, {"--gtest_filter=TestPrograms.LeaveNothingInTmpdirWhetherTheirTestsPassOrFail", "--gtest_repeat=2"},
        dir.path(), {"TMPDIR=" + tmpdir, "TEST_TMPDIR", std::string(FAIL_IN_CAPTURES) + "=" + noted});
    EXPECT_EQ(captured.status, 1) << captured.out << captured.err;
    EXPECT_EQ(count_of(captured.out, "failed with its captures under way"), 2) << captured.out;
    EXPECT_EQ(count_of(captured.out, "said on stdout\n"), 2) << captured.out;
    EXPECT_EQ(count_of(captured.err, "said on stderr\n"), 2) << captured.err;
    EXPECT_EQ(captures_left(testsupport::read_file(noted)), "") << testsupport::read_file(noted);
    EXPECT_EQ(left_in(tmpdir), "");
}

// The run of this program that the test below starts with this variable
// set says a line on stderr, leaves a child holding its stderr, and passes.
const char* const LEAVE_A_CHILD_ON_STDERR = "TOVRIK_TESTS_LEAVE_A_CHILD_ON_STDERR";

// A test program whose stderr is a death test's capture (a death test that
// runs one) leaves that capture's file to the death test as it ends, though
// a process it kills then holds the file too: the death test reads what
// the program said.
TEST(TestPrograms, LeaveTheCaptureTheyWereStartedInToItsOwner) {
    if (std::getenv(LEAVE_A_CHILD_ON_STDERR)) {
        std::cerr << "said on stderr" << std::endl;
        if (fork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;) pause();
        }
        return;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EXIT(
        {
            setenv(LEAVE_A_CHILD_ON_STDERR, "1", 1);
            if (!std::freopen("/dev/null", "w", stdout)) _exit(96);
            execl(self.c_str(), self.c_str(), "--gtest_filter=TestPrograms.LeaveTheCaptureTheyWereStartedInToItsOwner",
                  nullptr);
            _exit(97);
        },
        ::testing::ExitedWithCode(0), "^said on stderr\n$");
}

// A process of a run: its state, its session and its command.
struct RunProcess {
    char state;
    int session;
    std::string command;
};

// The processes of a run of this program under tmpdir (each whose
// environment names TMPDIR there), by pid.
std::map<int, RunProcess> run_processes(const std::string& tmpdir) {
    const std::string named = "TMPDIR=" + tmpdir;
    std::map<int, RunProcess> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = '\0' + testsupport::read_file("/proc/" + pid + "/environ");
        const size_t at = environment.find('\0' + named);
        const char after = at == std::string::npos ? 'x' : environment[at + 1 + named.size()];
        if (after != '/' && after != '\0') continue;
        // After the name: state, parent, group, session.
        const std::string stat = testsupport::read_file("/proc/" + pid + "/stat");
        const size_t paren = stat.rfind(") ");
        if (paren == std::string::npos || stat[paren + 2] == 'Z') continue;
        int parent = 0, group = 0, session = 0;
        if (std::sscanf(stat.c_str() + paren + 4, "%d %d %d", &parent, &group, &session) != 3) continue;
        std::string command = testsupport::read_file("/proc/" + pid + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        found[std::stoi(pid)] = {stat[paren + 2], session, command};
    }
    return found;
}

// Those that still run, a line each; killed here.
std::string left_running(const std::string& tmpdir) {
    std::string left;
    for (const auto& [pid, process] : run_processes(tmpdir)) {
        left += std::to_string(pid) + ": " + process.command + "\n";
        kill(pid, SIGKILL);
    }
    return left;
}

// Those not in the state wanted, a line each (stopped: T, each in pid's
// session, as a terminal's pause stops all but what left for a session of
// its own; otherwise any other, each of the run), once there are none or
// the run (pid and all below it) has spent a budget of its work: a process
// signalled takes the signal as it next runs.
std::string waited_for_state(const std::string& tmpdir, int pid, bool stopped) {
    testsupport::ProgressWatch watch(pid, {.cpu_seconds = 10});
    const int session = getsid(pid);
    for (;;) {
        std::string wrong;
        for (const auto& [each, process] : run_processes(tmpdir))
            if ((process.state == 'T') != stopped && (!stopped || process.session == session))
                wrong += std::to_string(each) + ": " + process.state + " " + process.command + "\n";
        if (wrong.empty() || watch.spent()) return wrong;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What holds a process: 'T' stopped, 'P' a pause (SIGTSTP) pending, which
// stops it before it runs again, 'E' its end (gone, or a zombie); 0 none.
char held(int pid) {
    const std::string status = testsupport::read_file("/proc/" + std::to_string(pid) + "/status");
    if (status.empty() || status.find("\nState:\tZ") != std::string::npos) return 'E';
    if (status.find("\nState:\tT") != std::string::npos) return 'T';
    for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"})
        if (const size_t at = status.find(field); at != std::string::npos)
            if ((std::stoull(status.substr(at + std::strlen(field)), nullptr, 16) >> (SIGTSTP - 1)) & 1) return 'P';
    return 0;
}

// Those of a run whose pause is not as wanted, a line each: paused, each in
// the session of pid (a terminal's pause reaches all but what left for a
// session of its own) held by a pause or its end; otherwise each of the run
// stopped or with a pause pending. The state is read before the pending
// signals: one that took its pause between the two shows neither, and is
// read again.
std::string pause_not_as_wanted(const std::string& tmpdir, int pid, bool wanted) {
    const int session = getsid(pid);
    std::string wrong;
    for (const auto& [each, process] : run_processes(tmpdir)) {
        const char how = held(each);
        if (wanted ? process.session == session && !how && !held(each) : how == 'T' || how == 'P')
            wrong += std::to_string(each) + ": " + process.state + " " + process.command + "\n";
    }
    return wrong;
}

// The run of this program that the TestPrograms tests below start, and the
// starter rule's test (tests/scripts/test_starter_rule.py), has this
// variable set: its test makes, in a folder of its own, a tree deeper than
// the descriptors the program may hold (2,000 folders under a limit of
// 1,024), a read-only and an unreadable folder each holding a file, and a
// link to the folder it was started in; it starts a program that makes a
// file there over and over with a command in its group and one in a session
// of its own, and one that ends leaving a command in a session of its own;
// it forks a child as a death test does (in its process group, sharing its
// folder), and one in a session of its own whose child takes GoogleTest's
// capture of its stderr and waits, each to end with its parent; it ignores
// SIGPIPE (as the writers tests run do), captures its stderr (saying
// "capturing in <path>" for each capture's file, its grandchild's too), says
// "waiting to be stopped as <pid>" and waits in the folder it was started
// in: for good, or, where the variable names a named pipe, until the pipe's
// last writer closes it, to end then as a test that passed.
const char* const WAIT_TO_BE_STOPPED = "TOVRIK_TESTS_WAIT_TO_BE_STOPPED";

void wait_to_be_stopped() {
    const std::string started_in = std::filesystem::current_path().string();
    const std::string release = std::getenv(WAIT_TO_BE_STOPPED);
    TempDir dir;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_cur, 1024);
    setrlimit(RLIMIT_NOFILE, &files);
    int at = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < 2000 && at >= 0; ++depth) {
        mkdirat(at, "d", 0700);
        const int below = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = below;
    }
    close(openat(at, "game.nes", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    close(at);
    for (const auto& [name, mode] : {std::pair{"read only", 0500}, std::pair{"unreadable", 0}}) {
        std::filesystem::create_directory(dir.file(name));
        testsupport::write_file(dir.file(name) + "/file", "");
        chmod(dir.file(name).c_str(), static_cast<mode_t>(mode));
    }
    std::filesystem::create_directory_symlink(started_in, dir.file("outside"));
    const testsupport::StartedProcess maker =
        testsupport::start_process("/bin/sh", {"-c", "sleep 1000 & setsid sleep 1000 & while :; do : >made; done"},
                                   dir.path(), {}, dir.file("out.txt"), dir.file("err.txt"));
    const testsupport::StartedProcess leaver = testsupport::start_process(
        "/bin/sh", {"-c", "setsid sleep 1000 &"}, dir.path(), {}, dir.file("out.txt"), dir.file("err.txt"));
    testsupport::wait_process(leaver);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t forked = fork();
    if (forked == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) pause();
    }
    const testsupport::OwnedProcess child(forked);
    // One in a session of its own, which no signal to the group reaches,
    // with a child inside a GoogleTest capture of its own: the program's end
    // kills both, and the child ends with its parent too (its parent-death
    // signal), as the children of a test's processes may.
    int said[2];
    ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
    std::fflush(stdout);
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setsid();
        if (fork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            testing::internal::CaptureStderr();
            std::cout << "capturing in " << std::filesystem::read_symlink("/proc/self/fd/2").string() << std::endl;
            close(said[1]);
            for (;;) pause();
        }
        close(said[1]);
        for (;;) pause();
    }
    close(said[1]);
    for (char c; read(said[0], &c, 1) != 0;) {
    }
    close(said[0]);
    signal(SIGPIPE, SIG_IGN);
    // Back in the folder it was started in, where a core file would go.
    std::filesystem::current_path(started_in);
    const int released = release == "1" ? -1 : open(release.c_str(), O_RDONLY | O_CLOEXEC);
    // Captures of stderr under way: the tests' own, and within it
    // GoogleTest's, in a file of /tmp, as a death test makes one.
    testsupport::capture_stderr();
    std::cout << "capturing in " << std::filesystem::read_symlink("/proc/self/fd/2").string() << "\n";
    testing::internal::CaptureStderr();
    std::cout << "capturing in " << std::filesystem::read_symlink("/proc/self/fd/2").string() << "\n";
    std::cout << "waiting to be stopped as " << getpid() << std::endl;
    if (released < 0)
        for (;;) pause();
    char c;
    while (read(released, &c, 1) != 0) {
    }
    close(released);
    testing::internal::GetCapturedStderr();
    testsupport::captured_stderr();
}

// A run of this program in the mode above, under tmpdir (whose path holds a
// space) in a folder of the test's own: the way a row starts it, and what is
// left of it once it ended. The run's stdout is a file, or a named pipe read
// here; where it waits on a named pipe, release() lets it end.
struct WaitingRun {
    TempDir dir;
    const std::string tmpdir = dir.file("tmp dir");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=TestPrograms.StoppedBySignalsRemoveTheirFolderAndEndByThem";
    const std::string release_path = dir.file("release");
    int release_fd = -1;
    int out_fd = -1;

    // The environment of a run (released: waiting on the named pipe).
    std::vector<std::string> env(bool released) {
        std::filesystem::create_directory(tmpdir);
        testsupport::write_file(dir.file("kept"), "");
        if (!released) return {"TMPDIR=" + tmpdir, std::string(WAIT_TO_BE_STOPPED) + "=1"};
        mkfifo(release_path.c_str(), 0600);
        // Held open for writing from before the run opens it to its release.
        release_fd = open(release_path.c_str(), O_RDWR | O_CLOEXEC);
        return {"TMPDIR=" + tmpdir, std::string(WAIT_TO_BE_STOPPED) + "=" + release_path};
    }
    // Where the run writes its stdout, read by waiting(): a file, or a named
    // pipe read until close_out().
    std::string out(bool piped) {
        const std::string path = dir.file(piped ? "out pipe" : "out.txt");
        if (piped)
            mkfifo(path.c_str(), 0600);
        else
            testsupport::write_file(path, "");
        out_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return path;
    }
    // The pid the run says it waits as, once it does (-1 if it ends or is
    // given up first); what it wrote until then in *said.
    int waiting(const testsupport::OwnedProcess& p, std::string* said) {
        const std::string sign = "waiting to be stopped as ";
        testsupport::ProgressWatch watch(p.pid, {});
        char chunk[4096];
        for (size_t at; (at = said->find(sign)) == std::string::npos || said->find('\n', at) == std::string::npos;) {
            const ssize_t n = read(out_fd, chunk, sizeof chunk);
            if (n > 0) {
                said->append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (!p.running() || watch.spent()) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::stoi(said->substr(said->find(sign) + sign.size()));
    }
    void close_out() {
        close(out_fd);
        out_fd = -1;
    }
    void release() {
        close(release_fd);
        release_fd = -1;
    }
    // Nothing of the run left: nothing in tmpdir, no process running, and
    // what the run's link led to kept.
    void expect_nothing_left(const std::string& what) {
        EXPECT_EQ(left_in(tmpdir), "") << what;
        EXPECT_EQ(left_running(tmpdir), "") << what;
        EXPECT_TRUE(std::filesystem::exists(dir.file("kept"))) << what;
        if (out_fd >= 0) close_out();
        if (release_fd >= 0) release();
        std::filesystem::remove(release_path);
        std::filesystem::remove(dir.file("out pipe"));
        std::error_code ignored;
        std::filesystem::remove_all(tmpdir, ignored);
    }
};

// A test program stopped by a signal while a test runs, a signal sent to it
// or to its process group, or its stdout's reader gone, ends every process
// it and its test started (those in groups and sessions of their own, and
// those left by a program that ended, too), removes its folder with all that
// they made there, however deep, read-only or unreadable, and the files of
// the captures under way, its own and those of the processes it ends, and
// ends as that signal ends a program, without a core file though a core
// limit is set, also while the groups its processes made are continued
// (SIGCONT) again and again meanwhile. One started with SIGHUP ignored (nohup) goes on, and its
// end too ends its processes and their captures. Paused as Ctrl-Z pauses it
// (SIGTSTP to its group), every process of its group is stopped (the
// programs its test starts are in it), also where the pause comes as its
// test starts its first program, and all go on as its group gets SIGCONT
// (fg), however soon, its test to pass; one started with SIGTSTP ignored is
// not paused, nor any process of it. Each run, in a process group of its own
// as a terminal's job is, inherits the test's TEST_TMPDIR, as any program a
// test starts does. A process forked from a test program that is stopped
// ends the same way and leaves the folder to the program.
TEST(TestPrograms, StoppedBySignalsRemoveTheirFolderAndEndByThem) {
    if (std::getenv(WAIT_TO_BE_STOPPED)) return wait_to_be_stopped();
    enum class Stop {
        TO_IT,
        TO_ITS_GROUP,
        PAUSED_FIRST,
        PAUSED_AT_A_START,
        PAUSE_IGNORED,
        READER_GONE,
        HANG_UP_IGNORED,
        CONTINUED_AS_IT_ENDS,
    };
    const struct {
        const char* what;
        int signal;
        Stop stop;
        // PAUSED_AT_A_START: paused as the run has this many processes (2: its
        // first child forked, 3: that child's first), SIGCONT this long after.
        int processes = 0, continue_ms = 0;
    } rows[] = {
        {"SIGINT to its group (Ctrl-C)", SIGINT, Stop::TO_ITS_GROUP},
        {"SIGINT", SIGINT, Stop::TO_IT},
        {"SIGTERM to its group", SIGTERM, Stop::TO_ITS_GROUP},
        {"SIGTERM (a CI runner's cancel)", SIGTERM, Stop::TO_IT},
        {"SIGHUP to its group (a terminal closed)", SIGHUP, Stop::TO_ITS_GROUP},
        {"SIGHUP", SIGHUP, Stop::TO_IT},
        {"SIGQUIT to its group (Ctrl-\\)", SIGQUIT, Stop::TO_ITS_GROUP},
        {"paused by SIGTSTP to its group (Ctrl-Z), SIGCONT (fg), then SIGINT to its group", SIGINT,
         Stop::PAUSED_FIRST},
        {"paused as its first program starts, SIGCONT 50 ms later", 0, Stop::PAUSED_AT_A_START, 2, 50},
        {"paused as its first program starts one, SIGCONT 50 ms later", 0, Stop::PAUSED_AT_A_START, 3, 50},
        {"paused as its first program starts one, SIGCONT 150 ms later", 0, Stop::PAUSED_AT_A_START, 3, 150},
        {"paused as its first program starts, SIGCONT 300 ms later", 0, Stop::PAUSED_AT_A_START, 2, 300},
        {"SIGTSTP, ignored as it started, then SIGINT to its group", SIGINT, Stop::PAUSE_IGNORED},
        {"its stdout's reader gone", SIGPIPE, Stop::READER_GONE},
        {"SIGHUP, ignored as it started (nohup)", 0, Stop::HANG_UP_IGNORED},
        {"SIGTERM, the groups its processes made continued (SIGCONT) again and again as it ends", SIGTERM,
         Stop::CONTINUED_AS_IT_ENDS},
    };
    WaitingRun run;
    for (const auto& row : rows) {
        const bool released =
            row.stop == Stop::READER_GONE || row.stop == Stop::HANG_UP_IGNORED || row.stop == Stop::PAUSED_AT_A_START;
        const std::vector<std::string> env = run.env(released);
        const std::string out = run.out(row.stop == Stop::READER_GONE);
        const testsupport::StartedProcess p =
            testsupport::start_process(run.self, {run.filter}, run.dir.path(), env, out, run.dir.file("err.txt"),
                                       [&row] {
                                           // The group the row signals as a terminal does.
                                           setpgid(0, 0);
                                           if (row.stop == Stop::HANG_UP_IGNORED) signal(SIGHUP, SIG_IGN);
                                           if (row.stop == Stop::PAUSE_IGNORED) signal(SIGTSTP, SIG_IGN);
                                           rlimit core{};
                                           getrlimit(RLIMIT_CORE, &core);
                                           core.rlim_cur = core.rlim_max;
                                           setrlimit(RLIMIT_CORE, &core);
                                       });
        if (row.stop == Stop::PAUSED_AT_A_START) {
            // The pause as soon as the process is there, likely before its exec.
            testsupport::ProgressWatch watch(p.pid, {});
            while (testsupport::process_tree(p.pid).size() < static_cast<size_t>(row.processes) && p.running() &&
                   !watch.spent())
                std::this_thread::yield();
            // Continued a set time after, whether all took the pause by then
            // or not (a busy machine may not have run one since), as fg is.
            kill(-p.pid, SIGTSTP);
            std::this_thread::sleep_for(std::chrono::milliseconds(row.continue_ms));
            EXPECT_EQ(pause_not_as_wanted(run.tmpdir, p.pid, true), "") << row.what << ": ran while paused";
            kill(-p.pid, SIGCONT);
            EXPECT_EQ(waited_for_state(run.tmpdir, p.pid, false), "") << row.what << ": still stopped";
        }
        std::string said;
        const int stopped = run.waiting(p, &said);
        ASSERT_GT(stopped, 0) << row.what << ": " << said << testsupport::read_file(run.dir.file("err.txt"));
        int status = -1;
        switch (row.stop) {
            case Stop::PAUSED_FIRST:
                kill(-p.pid, SIGTSTP);
                EXPECT_EQ(waited_for_state(run.tmpdir, p.pid, true), "") << row.what << ": not stopped";
                kill(-p.pid, SIGCONT);
                EXPECT_EQ(waited_for_state(run.tmpdir, p.pid, false), "") << row.what << ": still stopped";
                [[fallthrough]];
            case Stop::TO_IT:
            case Stop::TO_ITS_GROUP:
                kill(row.stop == Stop::TO_IT ? p.pid : -p.pid, row.signal);
                status = testsupport::wait_process(p);
                break;
            case Stop::PAUSE_IGNORED:
                // Ignored, a signal is not even kept pending.
                kill(-p.pid, SIGTSTP);
                EXPECT_EQ(pause_not_as_wanted(run.tmpdir, p.pid, false), "") << row.what << ": paused";
                kill(-p.pid, row.signal);
                status = testsupport::wait_process(p);
                break;
            case Stop::PAUSED_AT_A_START:
            case Stop::READER_GONE:
                if (row.stop == Stop::READER_GONE) run.close_out();
                run.release();
                status = testsupport::wait_process(p);
                break;
            case Stop::HANG_UP_IGNORED:
                kill(p.pid, SIGHUP);
                run.release();
                status = testsupport::wait_process(p);
                break;
            case Stop::CONTINUED_AS_IT_ENDS: {
                // The groups its processes made, whose processes wait: each
                // stop its end sends one is taken away, mostly before it is
                // taken, until the run has ended, or worked past a budget
                // far above the work of its end's looks (ended here).
                std::vector<int> groups;
                for (const auto& [each, count] : testsupport::process_tree(p.pid))
                    if (each != p.pid && getpgid(each) == each) groups.push_back(each);
                kill(p.pid, row.signal);
                testsupport::ProgressWatch watch(p.pid, {.cpu_seconds = 10});
                while (p.running() && !watch.spent())
                    for (const int group : groups) kill(-group, SIGCONT);
                EXPECT_FALSE(watch.spent()) << row.what << ": no end: " << watch.why();
                watch.end();
                status = testsupport::wait_process(p);
                break;
            }
        }
        EXPECT_EQ(status, row.signal ? 128 + row.signal : 0)
            << row.what << ": " << said << testsupport::read_file(run.dir.file("err.txt"));
        EXPECT_FALSE(WIFSIGNALED(p.wait_status()) && WCOREDUMP(p.wait_status())) << row.what << ": a core file";
        EXPECT_EQ(captures_left(said), "") << row.what << ": " << said;
        run.expect_nothing_left(row.what);
    }

    const std::string folder = std::getenv("TMPDIR");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t forked = fork();
    if (forked == 0) {
        for (;;) pause();
    }
    const testsupport::OwnedProcess child(forked);
    kill(forked, SIGTERM);
    EXPECT_EQ(testsupport::wait_process(child), 128 + SIGTERM);
    EXPECT_TRUE(std::filesystem::exists(folder)) << folder;
}

// A test program whose TMPDIR cannot hold its folder ends before any test
// runs, with one line that names it and why and status 1: a TMPDIR that is
// missing, a file, or a folder the user may not write (under root the
// program runs as user 65534 for that).
TEST(TestPrograms, EndWithOneLineWhereTmpdirCannotHoldTheirFolder) {
    TempDir dir;
    testsupport::write_file(dir.file("a file"), "");
    const std::string read_only = dir.file("read only");
    std::filesystem::create_directory(read_only);
    chmod(read_only.c_str(), 0555);
    const struct {
        const char* what;
        std::string tmpdir;
        const char* cause;
        bool as_user;
    } rows[] = {
        {"missing", dir.file("no such folder/tmp"), "No such file or directory", false},
        {"a file", dir.file("a file"), "Not a directory", false},
        {"not writable", read_only, "Permission denied", true},
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string name = std::filesystem::path(self).filename().string();
    int unchecked = 0;
    for (const auto& row : rows) {
        const bool drop = row.as_user && geteuid() == 0;
        const testsupport::StartedProcess p = testsupport::start_process(
            self, {"--gtest_filter=Printable.*"}, "/", {"TMPDIR=" + row.tmpdir, "TEST_TMPDIR"}, dir.file("out.txt"),
            dir.file("err.txt"), [drop] {
                if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
            });
        const int status = testsupport::wait_process(p);
        if (drop && status == 127) {  // the program is out of that user's reach
            ++unchecked;
            continue;
        }
        EXPECT_EQ(status, 1) << row.what;
        EXPECT_EQ(testsupport::read_file(p.out_path), "") << row.what;
        EXPECT_EQ(testsupport::read_file(p.err_path),
                  name + ": cannot make the tests' folder in TMPDIR " + row.tmpdir + ": " + row.cause + "\n")
            << row.what;
    }
    if (unchecked > 0) GTEST_SKIP() << "the program is out of reach for user 65534: a row unchecked";
}

// The run of this program that the test below starts with this variable
// set: its test finds no child of the process that ended unreaped, then
// leaves one: a child that it reaps leaves a child of its own, which the
// process takes in, and which ends as the test closes the pipe it waits on.
const char* const LEAVE_AN_ENDED_ORPHAN = "TOVRIK_TESTS_LEAVE_AN_ENDED_ORPHAN";

// The children of this process that ended unreaped, by pid, one a line.
std::string ended_children() {
    std::string ended;
    for (const auto& [pid, count] : testsupport::process_tree(getpid()))
        if (count.parent == getpid() && count.state == 'Z') ended += std::to_string(pid) + "\n";
    return ended;
}

void leave_an_ended_orphan() {
    EXPECT_EQ(ended_children(), "");
    int held[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            close(held[1]);
            char c;
            (void)!read(held[0], &c, 1);
        }
        _exit(0);
    }
    EXPECT_EQ(testsupport::wait_process(testsupport::OwnedProcess(child)), 0);
    close(held[0]);
    close(held[1]);
    testsupport::ProgressWatch watch(getpid(), {});
    while (ended_children().empty() && !watch.spent()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(ended_children(), "") << "no orphan taken in";
}

// A test program reaps the processes it took in that ended as each test
// ends, not only as it ends itself, so that none piles up however long it
// runs: here the test above, run three times, finds nothing of the runs
// before it.
TEST(TestPrograms, ReapWhatTheyTookInAsEachTestEnds) {
    if (std::getenv(LEAVE_AN_ENDED_ORPHAN)) return leave_an_ended_orphan();
    TempDir dir;
    const testsupport::ProcessResult r =
        testsupport::run_process(std::filesystem::read_symlink("/proc/self/exe").string(),
                                 {"--gtest_filter=TestPrograms.ReapWhatTheyTookInAsEachTestEnds", "--gtest_repeat=3"},
                                 dir.path(), {"TEST_TMPDIR", std::string(LEAVE_AN_ENDED_ORPHAN) + "=1"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(count_of(r.out, "[       OK ] TestPrograms.ReapWhatTheyTookInAsEachTestEnds"), 3) << r.out;
}

}  // namespace
