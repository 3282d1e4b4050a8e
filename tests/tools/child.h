// Runs a function in a forked child under a file-size limit (so writes fail
// part-way with EFBIG) and a time limit; the child's stderr goes to a file.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/support.h"

namespace toolstest {

struct ChildResult {
    int status;  // the function's result as exit status, -1 when it did not exit
    std::string err;
};

inline ChildResult run_with_file_limit(rlim_t limit_bytes, const std::string& err_path,
                                       const std::function<int()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(126);
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{limit_bytes, limit_bytes};
        setrlimit(RLIMIT_FSIZE, &lim);
        const int r = fn();
        std::fflush(stderr);
        _exit(r);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, testsupport::read_file(err_path)};
}

}  // namespace toolstest
