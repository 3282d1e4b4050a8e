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
int run_benchmarks(int argc, char** argv,
                   const std::function<std::unique_ptr<benchmark::ConsoleReporter>(bool colour)>& make_console);
