// The game benchmarks' main: the library's report alone on stdout.
#include "bench/output.h"

int main(int argc, char** argv) {
    return run_benchmarks(argc, argv, [](bool colour) {
        return std::make_unique<benchmark::ConsoleReporter>(colour ? benchmark::ConsoleReporter::OO_Color
                                                                   : benchmark::ConsoleReporter::OO_None);
    });
}
