// Files that no output of a run may replace: every file the run reads or
// may write as its own. An output names one of them when both resolve to the
// same path (directories and links resolved, so a file that is still to be
// made is caught too) or, for files that exist, when both are the same file
// (device and inode: a hard link).
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/debug.h"
#include "tools/output_guard.h"

GuardedPaths guarded_paths;

std::string resolved_path(const char* path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

namespace {

// True when target is "<recording>.<n>.sav", a state copy the recording
// loads (made or still to come).
bool names_recording_copy(const std::string& target) {
    if (!guarded_paths.recording || !*guarded_paths.recording) return false;
    const std::string base = resolved_path(guarded_paths.recording) + ".";
    const std::string end = ".sav";
    if (base.size() == 1 || target.size() <= base.size() + end.size() || target.compare(0, base.size(), base) != 0 ||
        target.compare(target.size() - end.size(), end.size(), end) != 0)
        return false;
    for (size_t k = base.size(); k < target.size() - end.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(target[k]))) return false;
    return true;
}

// Links followed before a path is taken for a link chain without end.
constexpr int LINK_HOPS_MAX = 40;

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// True when dir, or the nearest of its parents that exists, is on the
// process file system.
bool on_process_fs(std::string dir) {
    for (;;) {
        struct statfs fs;
        if (statfs(dir.c_str(), &fs) == 0) return fs.f_type == PROC_SUPER_MAGIC;
        if (dir == "/" || dir == ".") return false;
        dir = directory_of(dir);
    }
}

// The descriptor number path ends in ("1" of /proc/self/fd/1); -1 for none.
int descriptor_number(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name.size() > 9) return -1;
    for (const char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::atoi(name.c_str());
}

// True when dir is this process's descriptor directory on the process file
// system: "<proc>/<pid>/fd" or "<proc>/<pid>/task/<tid>/fd" once resolved
// (/proc/self/fd, /proc/thread-self/fd, /dev/fd).
bool own_descriptor_directory(const std::string& dir) {
    char real[PATH_MAX];
    if (!on_process_fs(dir) || !realpath(dir.c_str(), real)) return false;
    std::string r = real;
    if (r.size() < 3 || r.compare(r.size() - 3, 3, "/fd") != 0) return false;
    r.resize(r.size() - 3);
    const size_t task = r.rfind("/task/");
    if (task != std::string::npos && r.find('/', task + 6) == std::string::npos && descriptor_number(r) >= 0)
        r.resize(task);
    std::string pid = "/";
    pid += std::to_string(getpid());
    return r.size() >= pid.size() && r.compare(r.size() - pid.size(), pid.size(), pid) == 0;
}

// A descriptor open when the program started, and the file it was open on.
struct CallerDescriptor {
    int fd;
    dev_t dev;
    ino_t ino;
};
std::vector<CallerDescriptor> caller_descriptors;

// Descriptors probed one by one when the process file system cannot be read.
constexpr int PROBED_DESCRIPTORS = 1024;

void note_descriptor(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) caller_descriptors.push_back({fd, st.st_dev, st.st_ino});
}

}  // namespace

void note_caller_descriptors() {
    caller_descriptors.clear();
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        for (int fd = 0; fd < PROBED_DESCRIPTORS; ++fd)
            if (fcntl(fd, F_GETFD) != -1) note_descriptor(fd);
        return;
    }
    // The listing's own descriptor is no caller's.
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const int fd = descriptor_number(entry->d_name);
        if (fd >= 0 && fd != own) note_descriptor(fd);
    }
    closedir(dir);
}

bool caller_descriptor(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    for (const CallerDescriptor& d : caller_descriptors)
        if (d.fd == fd) return d.dev == st.st_dev && d.ino == st.st_ino;
    return false;
}

OutputTarget output_target(const char* path) {
    std::string p = path;
    for (int hop = 0; hop < LINK_HOPS_MAX; ++hop) {
        const std::string dir = directory_of(p);
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) {
            // Nothing there: a file to make, unless the process file system
            // keeps the place (a descriptor not open, a process gone).
            if (!on_process_fs(dir)) return {OutputKind::File, -1};
            const int fd = descriptor_number(p);
            if (fd >= 0 && own_descriptor_directory(dir)) return {OutputKind::ClosedDescriptor, fd};
            return {OutputKind::GoneProcessEntry, -1};
        }
        if (!S_ISLNK(st.st_mode))
            return {S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) ? OutputKind::Stream : OutputKind::File, -1};
        // A link the process file system keeps for an open descriptor: the
        // file behind it is that process's own stream, whatever its kind.
        if (on_process_fs(dir)) {
            const int fd = descriptor_number(p);
            if (fd >= 0 && own_descriptor_directory(dir)) return {OutputKind::Descriptor, fd};
            return {OutputKind::Stream, -1};
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
        if (n <= 0) return {OutputKind::File, -1};
        target[n] = 0;
        p = target[0] == '/' ? std::string(target) : dir + "/" + target;
    }
    return {OutputKind::File, -1};
}

const char* guarded_file(const char* path, int which) {
    if (!path || !*path) return nullptr;
    // The guard keeps files: a device or a stream may take several outputs.
    if (output_target(path).kind != OutputKind::File) return nullptr;
    struct stat target;
    const bool exists = stat(path, &target) == 0;
    const std::string target_path = resolved_path(path);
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
        if (!target_path.empty() && resolved_path(f.file) == target_path) return f.name;
    }
    if ((which & GUARD_RECORDING_COPIES) && !target_path.empty() && names_recording_copy(target_path))
        return "a state the recording loads";
    return nullptr;
}
