// Linked into every program of a sanitizer build: the first report ends the
// process by abort, so no report can pass for an ordinary exit status, and
// leaks are reported at exit.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "host/run_end.h"

extern "C" const char* __asan_default_options() { return "abort_on_error=1:detect_leaks=1:print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }
// Leaks inside system libraries the window and audio code loads (the
// desktop bus, X11, drivers) are theirs, not the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:_dri.so\n"
           "leak:libasound.so\nleak:libpulse\n";
}

namespace {

void report_to(int fd) { __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd))); }

// The leak check the runtime would run at exit, run here instead (it runs
// once): a stop's second does not cut it off (host_run_exit_check), and the
// symbolizer it starts to name the frames of the leaks it weighs against the
// suppressions inherits /dev/null as its stderr, not the run's. Its report
// goes to the run's stderr all the same, through a copy of it. The check
// reads /proc through a descriptor of its own: where the copy would take the
// last one the run may open, stderr stays as it is.
void check_leaks() {
    int report = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int spare = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (report >= 0 && (spare < 0 || dup2(spare, STDERR_FILENO) != STDERR_FILENO)) {
        close(report);
        report = -1;
    }
    if (spare >= 0) close(spare);
    if (report >= 0) report_to(report);
    __lsan_do_leak_check();
    if (report >= 0) {
        dup2(report, STDERR_FILENO);
        report_to(STDERR_FILENO);
        close(report);
    }
}

// Registered as the program starts, so it runs after the exit handlers the
// run registers later (its last outputs among them), as the runtime's own
// check would.
[[maybe_unused]] const int leak_check_registered = std::atexit([] { host_run_exit_check(check_leaks); });

}  // namespace
