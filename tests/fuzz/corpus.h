// Seed inputs of a fuzz run, written before libFuzzer reads its corpus.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzseed {

// The seed directory named by TOVRIK_FUZZ_SEED_DIR (CTest sets it to the
// corpus directory it passes), or "" when the target runs by hand: then no
// file is touched, so a crash input can be replayed safely.
inline std::string seed_dir() {
    const char* dir = std::getenv("TOVRIK_FUZZ_SEED_DIR");
    return dir && *dir ? dir : "";
}

// Starts the seed directory afresh, so every run begins from the same seeds.
inline std::string fresh_seed_dir() {
    const std::string dir = seed_dir();
    if (dir.empty()) return dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void write_seed(const std::string& dir, const std::string& name, const std::string& bytes) {
    if (dir.empty()) return;
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

}  // namespace fuzzseed
