// Runs a function in a forked child under a resource limit and a budget of
// processor time (testsupport::Budget): a file-size limit (so writes fail part-way with EFBIG) or an address-space
// limit (so a reader that grows with its input fails to allocate). The
// child's stderr goes to a file.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/support.h"

namespace toolstest {

struct ChildResult {
    int status;  // the function's result as exit status, -1 when it did not exit
    std::string err;
};

inline ChildResult run_with_limit(int resource, rlim_t limit, const std::string& err_path,
                                  const std::function<int()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(126);
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{limit, limit};
        setrlimit(resource, &lim);
        const int r = fn();
        std::fflush(stderr);
        _exit(r);
    }
    const testsupport::OwnedProcess child(pid);
    // Far above what a child here does; it only keeps a test from hanging.
    testsupport::wait_process(child, {.cpu_seconds = 20});
    const int wstatus = child.wait_status();
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, testsupport::read_file(err_path)};
}

inline ChildResult run_with_file_limit(rlim_t limit_bytes, const std::string& err_path,
                                       const std::function<int()>& fn) {
    return run_with_limit(RLIMIT_FSIZE, limit_bytes, err_path, fn);
}

#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_ADDRESS_SANITIZER 1
#endif
#endif

// The address space of a child that reads large inputs. The sanitizer's
// shadow memory needs far more, so there the child runs without the limit
// (and still checks what it read).
inline ChildResult run_with_memory_limit(rlim_t limit_bytes, const std::string& err_path,
                                         const std::function<int()>& fn) {
#ifdef TOVRIK_ADDRESS_SANITIZER
    limit_bytes = RLIM_INFINITY;
#endif
    return run_with_limit(RLIMIT_AS, limit_bytes, err_path, fn);
}

// A temporary file of a write to path ("<path>.tmp" and a unique ending)
// is still there.
inline bool temp_left_beside(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string prefix = p.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(p.has_parent_path() ? p.parent_path() : "."))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace toolstest
