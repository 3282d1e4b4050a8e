#include "bench/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>

int run_benchmarks(int argc, char** argv,
                   const std::function<std::unique_ptr<benchmark::ConsoleReporter>(bool colour)>& make_console) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The report gets a descriptor of its own on the stdout the caller gave;
    // descriptor 1, which the runtime's printf writes to, becomes stderr.
    std::fflush(stdout);
    const int report_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> report_buf;
    std::unique_ptr<std::ostream> report;
    if (report_fd >= 0) {
        report_buf = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(report_fd, std::ios::out);
        report = std::make_unique<std::ostream>(report_buf.get());
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null_fd >= 0) {
                dup2(null_fd, STDOUT_FILENO);
                close(null_fd);
            }
        }
    }
    std::ostream& out = report ? *report : std::cout;
    // The library's reporter for the format asked; it owns it.
    benchmark::BenchmarkReporter* chosen = benchmark::CreateDefaultDisplayReporter();
    std::unique_ptr<benchmark::ConsoleReporter> console;
    if (dynamic_cast<benchmark::ConsoleReporter*>(chosen)) {
        console = make_console(isatty(report_fd >= 0 ? report_fd : STDOUT_FILENO) == 1);
        chosen = console.get();
    }
    chosen->SetOutputStream(&out);
    benchmark::RunSpecifiedBenchmarks(chosen);
    benchmark::Shutdown();
    std::fflush(stdout);
    out.flush();
    return out ? 0 : 1;
}
