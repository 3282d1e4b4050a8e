// Runs a function in a forked child under a resource limit (a file-size
// limit, so writes fail part-way with EFBIG, or an address-space limit) and a
// time limit; the child's stderr goes to a file.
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

inline ChildResult run_with_limit(int resource, rlim_t limit_bytes, const std::string& err_path,
                                  const std::function<int()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(126);
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{limit_bytes, limit_bytes};
        setrlimit(resource, &lim);
        const int r = fn();
        std::fflush(stderr);
        _exit(r);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, testsupport::read_file(err_path)};
}

inline ChildResult run_with_file_limit(rlim_t limit_bytes, const std::string& err_path,
                                       const std::function<int()>& fn) {
    return run_with_limit(RLIMIT_FSIZE, limit_bytes, err_path, fn);
}

// Under the address-space limit an allocation past the bound fails (the
// child then ends with a status of its own or by a signal).
inline ChildResult run_with_memory_limit(rlim_t limit_bytes, const std::string& err_path,
                                         const std::function<int()>& fn) {
    return run_with_limit(RLIMIT_AS, limit_bytes, err_path, fn);
}

// AddressSanitizer reserves terabytes of address space: no address-space
// limit can be set under it.
inline bool address_space_unlimited_for_tests() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace toolstest
