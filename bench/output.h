// The benchmark programs' output: stdout holds the benchmark library's
// report alone.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// Runs the benchmarks the command line names and reports them on stdout,
// in the console format through the reporter that make_console gives (with
// colour when stdout is a terminal), in any other (--benchmark_format, or
// BENCHMARK_FORMAT) through the library's own reporter. Meanwhile whatever
// the code under measure prints (the mapper's and the frame log's lines)
// goes to stderr. The program's exit status.
// Besides the library's options it takes --work_bound_cycles=N, the work
// bound's limit for the routines the benchmarks call (the tests' limit,
// kWorkBoundCycles, when not given). Each iteration moves the bound's mark,
// as a test's set-up does (a frame of the test game moves it as the game's
// own frames do), so a call that loops is still stopped while the
// iterations together run far past the limit.
int run_benchmarks(int argc, char** argv,
                   const std::function<std::unique_ptr<benchmark::ConsoleReporter>(bool colour)>& make_console);
