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

// Registers a benchmark under name, as BENCHMARK does. A routine it calls
// that runs past the work bound ends the program: one line on stderr names
// the program, the benchmark, the routines and the limit, and the status is
// 1 (the benchmark's own objects are gone by then: a temporary folder is
// removed).
benchmark::internal::Benchmark* add_benchmark(const char* name, std::function<void(benchmark::State&)> body);

// BENCHMARK and BENCHMARK_CAPTURE through add_benchmark; the same names, and
// as they do, each takes the settings chained after it (->Unit(...)).
#define TOVRIK_BENCHMARK(fn) \
    [[maybe_unused]] benchmark::internal::Benchmark* const fn##_registered = add_benchmark(#fn, fn)
#define TOVRIK_BENCHMARK_CAPTURE(fn, variant, ...)                                       \
    [[maybe_unused]] benchmark::internal::Benchmark* const fn##_##variant##_registered = \
        add_benchmark(#fn "/" #variant, [](benchmark::State& state) { fn(state, __VA_ARGS__); })
