// The corpus directory of a fuzz run: the first argument that is not a flag.
// Targets write their seed inputs there before the run reads it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzseed {

inline std::string corpus_dir(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (argv[k][0] != '-') return argv[k];
    return "";
}

inline void write_seed(const std::string& dir, const std::string& name, const std::string& bytes) {
    if (dir.empty()) return;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

}  // namespace fuzzseed
