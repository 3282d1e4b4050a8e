// Files that no output of a run may replace: the ROM image, the script, the
// loaded state, the recording and the smoke report. An output names one of
// them when both resolve to the same path (directories and links resolved,
// so a file that is still to be made is caught too) or, for files that
// exist, when both are the same file (device and inode: a hard link).
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tools/tooling.h"

GuardedPaths guarded_paths;

namespace {

// The absolute path with every directory and link that exists resolved and
// the rest taken as written; empty when it cannot be formed.
std::string resolved(const char* path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

}  // namespace

const char* guarded_file(const char* path, int which) {
    if (!path || !*path) return nullptr;
    struct stat target;
    const bool exists = stat(path, &target) == 0;
    const std::string target_path = resolved(path);
    const struct {
        int flag;
        const char* file;
        const char* name;
    } files[] = {
        {GUARD_IMAGE, debug_state.rom_path, "the ROM image"},
        {GUARD_SCRIPT, guarded_paths.script, "the script"},
        {GUARD_LOADED_STATE, guarded_paths.loaded_state, "the loaded state"},
        {GUARD_RECORDING, guarded_paths.recording, "the recording"},
        {GUARD_REPORT, guarded_paths.report, "the smoke report"},
    };
    for (const auto& f : files) {
        if (!(which & f.flag) || !f.file || !*f.file) continue;
        struct stat other;
        if (exists && stat(f.file, &other) == 0 && target.st_dev == other.st_dev && target.st_ino == other.st_ino)
            return f.name;
        if (!target_path.empty() && resolved(f.file) == target_path) return f.name;
    }
    return nullptr;
}
