// Runs a program under the tests' ProgressWatch and prints its verdict, for
// the test that holds the tests' watch and the scripts' to one rule:
//
//   tovrik_watch_verdict CPU_SECONDS IDLE_SECONDS PROGRAM [ARGS...]
//
// prints "ended STATUS" when the program ended by itself, "cpu" or "idle"
// when it was given up (it and every process below it are then killed).
// With WATCH_LISTED_ONCE set, each process appears in the kernel's lists of
// children only the first time the watch reads it there.
//
//   tovrik_watch_verdict --vfork-stand-in
//
// is a program held for good in vfork(): its child never runs exec, so the
// parent waits in the kernel (state D) using no processor time. Both pids
// are appended to the file $WATCH_PIDS, one a line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"

namespace {

void record(int fd, pid_t pid) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%d\n", static_cast<int>(pid));
    if (n > 0) (void)!write(fd, line, static_cast<size_t>(n));
}

int vfork_stand_in() {
    const char* pids = std::getenv("WATCH_PIDS");
    const int fd = open(pids ? pids : "/dev/null", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 2;
    record(fd, getpid());
    const pid_t child = vfork();
    if (child == 0) {
        record(fd, getpid());
        for (;;) pause();
    }
    return child < 0 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--vfork-stand-in") return vfork_stand_in();
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s CPU_SECONDS IDLE_SECONDS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    // As a test program: the watch takes the continues (SIGCONT) that end a
    // pause by the folder's handler.
    const testsupport::ProcessFolder folder;
    // The watch test's stand-in of a list of children that misses a process.
    if (std::getenv("WATCH_LISTED_ONCE")) testsupport::list_children_once();
    const testsupport::Budget budget{.cpu_seconds = std::atoi(argv[1]), .idle_seconds = std::atoi(argv[2])};
    const std::vector<std::string> args(argv + 4, argv + argc);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 2;
    const testsupport::StartedProcess p =
        testsupport::start_process(argv[3], args, cwd, {}, "/dev/null", "/dev/null");
    testsupport::ProgressWatch watch(p.pid, budget);
    while (p.running()) {
        if (watch.spent()) {
            watch.end();
            p.kill_and_reap();
            std::printf("%s\n", watch.over_cpu() ? "cpu" : "idle");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("ended %d\n", testsupport::wait_process(p));
    return 0;
}
