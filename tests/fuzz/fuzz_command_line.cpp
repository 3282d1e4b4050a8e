// Arbitrary bytes as the runner's options (entries split at NUL bytes): the
// parser reads only the entries it is given, takes smoke counts only in
// their range (or refuses the command line) and takes every path from an
// entry.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/fuzz/corpus.h"
#include "tools/debug.h"

namespace {

// Ends each entry with a NUL, the separator the target splits at, so {"--smoke", "100"} becomes 12
// bytes. An empty entry adds a lone NUL and comes back as an empty argument.
std::string seed(std::initializer_list<const char*> entries) {
    std::string bytes;
    for (const char* e : entries) bytes += std::string(e) + '\0';
    return bytes;
}

// Compares addresses, not text: a path passes only if it points at the start of an argument. The
// search begins at 2 to leave out the program and image names, and null counts as an option not
// given.
bool from_entry(const char* path, const std::vector<char*>& argv) {
    if (!path) return true;
    for (size_t k = 2; k < argv.size(); ++k)
        if (argv[k] == path) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(dir, "all", seed({"--smoke", "100", "--smoke-interval", "7", "--smoke-output", "out.json",
                                           "--script", "s.txt", "--record", "r.txt", "--loadstate", "q.sav", "--debug"}));
    // A port above 65535, and a last option with its value missing.
    fuzzseed::write_seed(dir, "debug_parser", seed({"--verify", "x", "--tcp-port", "99999", "--emulated", "-", "--tcp-port"}));
    fuzzseed::write_seed(dir, "outputs_over_inputs",
                         seed({"--loadstate", "s.sav", "--record", "s.sav", "--smoke", "20", "--smoke-output", "game.nes"}));
    // An option name stands where a value is expected, and the final count is absent.
    fuzzseed::write_seed(dir, "swallowed", seed({"--script", "--debug", "--smoke-interval", "3", "--smoke"}));
    fuzzseed::write_seed(dir, "bad_counts", seed({"--smoke", "2147483648", "--smoke-interval", "-3", "--smoke", ""}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Entries own their bytes, so a read past an entry's end is caught.
    std::vector<std::string> entries;
    size_t start = 0;
    // Runs one step past the last byte to take a final entry that has no NUL. "a\0b" gives two
    // entries, "a\0" only one, and an empty input none.
    for (size_t k = 0; k <= size; ++k) {
        if (k == size || data[k] == 0) {
            if (k == size && k == start) break;
            entries.emplace_back(reinterpret_cast<const char*>(data + start), k - start);
            start = k + 1;
        }
    }
    std::vector<char*> argv = {const_cast<char*>("tovrik"), const_cast<char*>("game.nes")};
    std::vector<std::vector<char>> owned;
    // Exact-size buffers, terminator included, leave no spare capacity that could hide a read past
    // the end.
    for (const std::string& e : entries) owned.emplace_back(e.c_str(), e.c_str() + e.size() + 1);
    for (auto& e : owned) argv.push_back(e.data());
    const int argc = static_cast<int>(argv.size());
    // Pushed after argc is taken, so argv[argc] is null as in main.
    argv.push_back(nullptr);

    // These globals outlive an input, so they are reset before parsing. The checks below also run
    // on values no option has set.
    runner_options = RunnerOptions{};
    smoke_state.frames = 0;
    smoke_state.interval = 100;
    smoke_state.output = nullptr;
    debug_reset_for_tests();
    // A refused command line runs nothing.
    if (!runner_parse_options(argc, argv.data())) return 0;

    const char* problem = nullptr;
    if (smoke_state.interval < 1) problem = "smoke interval below 1";
    else if (smoke_state.frames < 0) problem = "smoke frame count below 0";
    else if (runner_options.debug != 0 && runner_options.debug != 1) problem = "debug flag not 0 or 1";
    else if (!from_entry(runner_options.script_path, argv) || !from_entry(runner_options.record_path, argv) ||
             !from_entry(runner_options.loadstate_path, argv) || !from_entry(smoke_state.output, argv))
        problem = "a path that is no option entry";
    else if (debug_state.mode < 0 || debug_state.mode > 2) problem = "debug mode outside 0-2";
    else if (debug_state.tcp_port < 1 || debug_state.tcp_port > 65535) problem = "port outside 1-65535";
    if (problem) {
        std::fprintf(stderr, "command-line input: %s\n", problem);
        std::abort();
    }
    return 0;
}
