// Files that no output of a run may replace: every file the run reads or
// may write as its own. An output names one of them when both resolve to the
// same path (directories and links resolved, so a file that is still to be
// made is caught too) or, for files that exist, when both are the same file
// (device and inode: a hard link).
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/debug.h"
#include "tools/output_guard.h"

GuardedPaths guarded_paths;

namespace {

// The absolute path with every directory and link that exists resolved and
// the rest taken as written; empty when it cannot be formed.
std::string resolved(const char* path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

// True when target is "<recording>.<n>.sav", a state copy the recording
// loads (made or still to come).
bool names_recording_copy(const std::string& target) {
    if (!guarded_paths.recording || !*guarded_paths.recording) return false;
    const std::string base = resolved(guarded_paths.recording) + ".";
    const std::string end = ".sav";
    if (base.size() == 1 || target.size() <= base.size() + end.size() || target.compare(0, base.size(), base) != 0 ||
        target.compare(target.size() - end.size(), end.size(), end) != 0)
        return false;
    for (size_t k = base.size(); k < target.size() - end.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(target[k]))) return false;
    return true;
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
        {GUARD_ROM_CFG, guarded_paths.rom_cfg, "rom.cfg"},
        {GUARD_KEYBINDS, guarded_paths.keybinds, "keybinds.ini"},
        {GUARD_QUICKSAVE, guarded_paths.quicksave, "the quick save"},
        {GUARD_DEBUG_INI, "debug.ini", "debug.ini"},
        // The runtime's logs and traces.
        {GUARD_LOGS, "bail_trace.log", "bail_trace.log"},
        {GUARD_LOGS, ".dispatch_misses.log", ".dispatch_misses.log"},
        {GUARD_LOGS, "C:/temp/ppu_trace.csv", "the PPU trace"},
        {GUARD_LOGS, "C:/temp/mapper_trace.csv", "the mapper trace"},
    };
    for (const auto& f : files) {
        if (!(which & f.flag) || !f.file || !*f.file) continue;
        struct stat other;
        if (exists && stat(f.file, &other) == 0 && target.st_dev == other.st_dev && target.st_ino == other.st_ino)
            return f.name;
        if (!target_path.empty() && resolved(f.file) == target_path) return f.name;
    }
    if ((which & GUARD_RECORDING_COPIES) && !target_path.empty() && names_recording_copy(target_path))
        return "a state the recording loads";
    return nullptr;
}
