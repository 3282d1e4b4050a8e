#include "bench/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>
#include <string>

#include "tests/support/support.h"

namespace {

constexpr char kWorkBoundOption[] = "--work_bound_cycles=";

// The program's name as it was started, for its lines, and the report's
// stream once it is made, written out before a runaway ends the program.
const char* program = "benchmark";
std::ostream* report_stream = nullptr;

// Takes --work_bound_cycles=N out of the arguments and arms the work bound
// with N (1 to 2^32 - 1). False, with a line on stderr, when N is not such a
// number.
bool take_work_bound_option(int& argc, char** argv) {
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind(kWorkBoundOption, 0) != 0) {
            argv[kept++] = argv[k];
            continue;
        }
        const std::string value = arg.substr(sizeof kWorkBoundOption - 1);
        const bool digits = !value.empty() && value.size() <= 10 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long long cycles = digits ? std::stoull(value) : 0;
        if (cycles < 1 || cycles > UINT32_MAX) {
            std::fprintf(stderr, "%s: %s wants a number of cycles from 1 to %u\n", argv[0], arg.c_str(),
                         UINT32_MAX);
            return false;
        }
        testsupport::set_work_bound_limit(static_cast<uint32_t>(cycles));
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

}  // namespace

int run_benchmarks(int argc, char** argv,
                   const std::function<std::unique_ptr<benchmark::ConsoleReporter>(bool colour)>& make_console) {
    program = argv[0];
    if (!take_work_bound_option(argc, argv)) return 1;
    // A runaway is reported once, by add_benchmark's line.
    testsupport::write_runaways(false);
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
    report_stream = &out;
    benchmark::RunSpecifiedBenchmarks(chosen);
    benchmark::Shutdown();
    std::fflush(stdout);
    out.flush();
    report_stream = nullptr;
    return out ? 0 : 1;
}

benchmark::internal::Benchmark* add_benchmark(const char* name, std::function<void(benchmark::State&)> body) {
    return benchmark::RegisterBenchmark(name, [name, body = std::move(body)](benchmark::State& state) {
        try {
            body(state);
        } catch (const testsupport::RunawayRoutine& stopped) {
            // The library cannot go on with a benchmark cut short: the
            // program ends here, with the reports of the benchmarks before.
            // The runtime's lines first (stdout is stderr here): the line
            // below comes last.
            std::fflush(stdout);
            if (report_stream) report_stream->flush();
            std::fprintf(stderr, "%s: %s: %s, past the work bound of %u cycles\n", program, name, stopped.what(),
                         testsupport::armed_work_bound_limit());
            std::exit(1);
        }
    });
}
