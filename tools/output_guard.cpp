// The verdict on every output, and the files no output of a run may
// replace: every file the run reads or may write as its own. An output names one of them when both resolve to the
// same path (directories and links resolved, so a file that is still to be
// made is caught too) or, for files that exist, when both are the same file
// (device and inode: a hard link). An output named by a descriptor, of this
// process or another, names one when the file it is open on is that file.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/caller_descriptors.h"
#include "tools/debug.h"
#include "tools/output_guard.h"

GuardedPaths guarded_paths;

namespace {

// getxattrat (Linux 6.13), which the C library does not wrap: its number, the same on every architecture,
// and its arguments (struct xattr_args), which older kernel headers lack.
constexpr long GETXATTRAT = 464;
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

}  // namespace

bool error_means_no_file(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP;
}

std::string resolved_path(const char* path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

namespace {

// True when file is "<name>.<n>.sav" spelt as recording_copy_path spells
// it: n from 1, with no sign and no leading zero.
bool copy_name(const std::string& file, const std::string& name) {
    const std::string head = name + ".", end = ".sav";
    if (file.size() <= head.size() + end.size() || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string digits = file.substr(head.size(), file.size() - head.size() - end.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long n = std::stoll(digits);
    return n >= 1 && n <= INT32_MAX && recording_copy_path(name.c_str(), static_cast<int32_t>(n)) == file;
}

// The folder (resolved) and the file name of the recording, whose copies the
// recorder makes beside it; false when there is no recording or it is no
// file (a recording to a stream keeps no copies).
bool recording_place(std::string* dir, std::string* name) {
    const char* recording = guarded_paths.recording;
    if (!recording || !*recording || output_target(recording).kind != OutputKind::File) return false;
    const std::filesystem::path p(recording);
    *name = p.filename().string();
    *dir = resolved_path(p.has_parent_path() ? p.parent_path().c_str() : ".");
    return !name->empty() && !dir->empty();
}

// True when target (resolved) is a state copy the recording makes, made
// or still to come.
bool names_recording_copy(const std::string& target) {
    std::string dir, name;
    if (!recording_place(&dir, &name)) return false;
    const std::filesystem::path t(target);
    return t.parent_path().string() == dir && copy_name(t.filename().string(), name);
}

// Whether st is one of the recording's copies made so far: Copy, Other, or
// Untold when the folder cannot be listed or a copy there looked up (*error
// set).
enum class CopyMatch { Copy, Other, Untold };
CopyMatch recording_copy_match(const struct stat* st, int* error) {
    std::string dir, name;
    if (!recording_place(&dir, &name)) return CopyMatch::Other;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *error = errno;
        return error_means_no_file(errno) ? CopyMatch::Other : CopyMatch::Untold;
    }
    CopyMatch match = CopyMatch::Other;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(d);
        if (!entry) {
            if (errno != 0) {
                *error = errno;
                match = CopyMatch::Untold;
            }
            break;
        }
        if (!copy_name(entry->d_name, name)) continue;
        struct stat other;
        if (fstatat(dirfd(d), entry->d_name, &other, 0) != 0) {
            if (error_means_no_file(errno)) continue;
            *error = errno;
            match = CopyMatch::Untold;
            break;
        }
        if (st && other.st_dev == st->st_dev && other.st_ino == st->st_ino) {
            match = CopyMatch::Copy;
            break;
        }
    }
    closedir(d);
    return match;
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
// system: "<proc>/<id>/fd" or "<proc>/<id>/task/<tid>/fd" once resolved
// (/proc/self/fd, /proc/thread-self/fd, /dev/fd), where <id> is the
// process's number or that of any of its threads.
bool own_descriptor_directory(const std::string& dir) {
    char real[PATH_MAX];
    if (!on_process_fs(dir) || !realpath(dir.c_str(), real)) return false;
    std::string r = real;
    if (r.size() < 3 || r.compare(r.size() - 3, 3, "/fd") != 0) return false;
    r.resize(r.size() - 3);
    const size_t task = r.rfind("/task/");
    if (task != std::string::npos && r.find('/', task + 6) == std::string::npos && descriptor_number(r) >= 0)
        r.resize(task);
    const int id = descriptor_number(r);
    if (id <= 0) return false;
    const int pid = getpid();
    if (id == pid) return true;
    // A thread's folder holds the same descriptors: the process's task list
    // on the same file system names it.
    struct stat st;
    const std::string thread = directory_of(r) + "/" + std::to_string(pid) + "/task/" + std::to_string(id);
    return stat(thread.c_str(), &st) == 0;
}

}  // namespace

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

std::string recording_copy_path(const char* recording, int32_t n) {
    return std::string(recording) + "." + std::to_string(n) + ".sav";
}

namespace {

struct KeptFile {
    int flag;
    const char* file;
    const char* name;
};

// The files the run keeps, whichever of them there are in this run.
std::vector<KeptFile> kept_files() {
    return {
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
}

// A regular file that cannot be told apart from the files the run keeps
// (kept_files_lookup_failure): it may be any of them.
const char* const UNTOLD_FILE = "what may be a file the run keeps";

// The kept file of which that st (a regular file) is, by device and inode.
// An output that is a stream leaves out the recording and the report when
// they are streams too: two outputs may share a stream (the caller's
// stdout), which takes each write at its end.
const char* kept_file_of(const struct stat& st, int which, bool stream) {
    if (!S_ISREG(st.st_mode)) return nullptr;
    for (const KeptFile& f : kept_files()) {
        if (!(which & f.flag) || !f.file || !*f.file) continue;
        if (stream && (f.flag & (GUARD_RECORDING | GUARD_REPORT)) && output_target(f.file).kind != OutputKind::File)
            continue;
        struct stat other;
        if (stat(f.file, &other) == 0 && st.st_dev == other.st_dev && st.st_ino == other.st_ino) return f.name;
    }
    int error = 0;
    if ((which & GUARD_RECORDING_COPIES) && recording_copy_match(&st, &error) == CopyMatch::Copy)
        return "a state the recording loads";
    return kept_files_lookup_failure(which).empty() ? nullptr : UNTOLD_FILE;
}

// The kept file that path, an output of kind File, names: by device and
// inode when it exists, else by its resolved path (a file still to be made).
const char* kept_file_named(const char* path, int which) {
    struct stat st;
    if (stat(path, &st) == 0)
        if (const char* name = kept_file_of(st, which, false)) return name;
    const std::string target_path = resolved_path(path);
    if (target_path.empty()) return nullptr;
    for (const KeptFile& f : kept_files())
        if ((which & f.flag) && f.file && *f.file && resolved_path(f.file) == target_path) return f.name;
    if ((which & GUARD_RECORDING_COPIES) && names_recording_copy(target_path)) return "a state the recording loads";
    return nullptr;
}

// The words of a refusal over a kept file (of which); over a file that
// cannot be told from them, with what keeps them apart unknown (a folder
// that cannot be listed for want of a descriptor).
std::string refusing_over(const char* kept, int which) {
    std::string words = std::string("Refusing to write over ") + kept;
    if (kept != UNTOLD_FILE) return words;
    std::string why = kept_files_lookup_failure(which);
    if (why.empty()) return words;
    why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return words + " (" + why + ")";
}

OutputVerdict refused(std::string why) {
    OutputVerdict v;
    v.refusal = std::move(why);
    return v;
}

// A descriptor opened or copied for an output: checked on itself, closed
// when refused, else the verdict to write through it.
OutputVerdict write_through(int fd, OutputVerdict::Action action, int which) {
    if (const char* kept = guarded_descriptor(fd, which, true)) {
        close(fd);
        return refused(refusing_over(kept, which));
    }
    OutputVerdict v;
    v.action = action;
    v.fd = fd;
    return v;
}

// A device, a pipe or another process's descriptor: opened for writing at
// its end, without creating anything and without waiting for a pipe's
// reader (the writes after it may wait).
OutputVerdict stream_verdict(const char* path, int which) {
    struct stat st;
    const bool pipe = stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
    const int fd = open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refused(pipe && errno == ENXIO ? "No reader on the pipe" : cannot_open_for_write(errno));
    // Another process's descriptor may be open on a file the run keeps.
    return write_through(fd, OutputVerdict::Action::Stream, which);
}

// A descriptor of the process: written through a copy of it, which shares
// its position; opening the path again would give a second position in the
// same file, and cannot open a socket. Only a descriptor the caller handed
// over is written: one the program opened itself holds a log, a trace, the
// recording or a connection that the output would go into. The copy is what
// is written, so the copy is what is checked.
OutputVerdict descriptor_verdict(int fd, int which) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return refused(errno == EBADF ? "Not an open descriptor" : cannot_open_for_write(errno));
    if (!caller_descriptor(fd, copy)) {
        close(copy);
        return refused("Not a descriptor the caller opened");
    }
    OutputVerdict v = write_through(copy, OutputVerdict::Action::CallerDescriptor, which);
    if (v.action == OutputVerdict::Action::Refuse) return v;
    const int flags = fcntl(copy, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) {
        // Open for reading only: a write through it fails as this.
        const int error = flags == -1 ? errno : EBADF;
        close(copy);
        return refused(cannot_open_for_write(error));
    }
    return v;
}

// True when the folder (dir) has the sticky bit and lets only the owner of
// its entry (old), or its own owner, replace it; root may.
bool sticky_folder_keeps(int dir, const struct stat& old) {
    const uid_t me = geteuid();
    if (me == 0 || old.st_uid == me) return false;
    struct stat folder;
    return fstat(dir, &folder) == 0 && (folder.st_mode & S_ISVTX) && folder.st_uid != me;
}

// 0 where the entry (name in the folder dir, not followed; for dir -1, the path, followed) is the old file
// held (held: its device and inode), else ESTALE, or the cause of the stat that fails (ENOENT: nothing there).
int not_held(int dir, const char* name, const struct stat& held) {
    struct stat st;
    const int status = dir >= 0 ? fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) : stat(name, &st);
    if (status != 0) return errno;
    return st.st_dev == held.st_dev && st.st_ino == held.st_ino ? 0 : ESTALE;
}

// The access ACL of that entry, read while it is the old file held: so before the read and after, else false
// with errno set by not_held. A file put at the name meanwhile (another program's save) never gives its ACL
// to the old file's owner and bits. A swap of the name for another file and back between the two goes
// unseen: in the folder held, only one who may write that folder can make it, who may as well put that
// file at the name before the write opens it, to be replaced and its ACL kept; by the path, also one who may
// rename a folder above it.
bool read_acl_while_held(int dir, const char* name, const struct stat& held, std::vector<unsigned char>* acl) {
    errno = not_held(dir, name, held);
    if (errno != 0) return false;
    if (!read_acl(dir, name, acl)) return false;
    errno = not_held(dir, name, held);
    return errno == 0;
}

// The access ACL of the old file held (old, O_PATH, which needs no right to read it, and its fstat held), the
// entry name in the folder held (dir), in acl. fgetxattr refuses such a descriptor: the ACL is read through
// the process file system's link to it, which leads to that file whatever happens to its name. Where that is
// not mounted (a chroot, a container), it is read from the entry in the folder held (getxattrat, Linux 6.13),
// and only where the kernel has no such call (ENOSYS), by the path.
bool read_old_acl(int dir, const std::string& name, int old, const struct stat& held, const char* path,
                  std::vector<unsigned char>* acl) {
    if (read_acl(-1, ("/proc/self/fd/" + std::to_string(old)).c_str(), acl)) return true;
    if (!error_means_no_file(errno)) return false;
    if (read_acl_while_held(dir, name.c_str(), held, acl)) return true;
    if (errno != ENOSYS) return false;
    return read_acl_while_held(-1, path, held, acl);
}

// The cause that keeps the user from writing the old file held (old, O_PATH) as it keeps ">" from it (with the
// effective ids, so root writes any); 0 for none, and where it cannot be asked. Asked of that file
// (faccessat2, Linux 5.8); where the kernel has no such call (glibc then refuses AT_EMPTY_PATH: EINVAL), of
// the entry of its name in the folder held (dir).
int write_refusal(int dir, const std::string& name, int old) {
    int status = faccessat(old, "", W_OK, AT_EACCESS | AT_EMPTY_PATH);
    if (status != 0 && (errno == EINVAL || errno == ENOSYS))
        status = faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
    if (status != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return errno;
    return 0;
}

// A path that is a file to write: replaced when nothing refuses it. Its
// folder is opened once: a folder on the way swapped meanwhile leaves the
// write where it was opened, and the old file the entry of the path's name
// there, not followed.
OutputVerdict file_verdict(const char* path, int which) {
    if (const char* kept = kept_file_named(path, which)) return refused(refusing_over(kept, which));
    OutputVerdict v;
    v.fd = open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (v.fd < 0) return refused(cannot_open_for_write(errno));
    const std::string p = path;
    v.name = p.substr(p.rfind('/') + 1);
    const int old = openat(v.fd, v.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st, &own = v.old;
    const bool present = old >= 0 && fstat(old, &own) == 0, file = present && S_ISREG(own.st_mode);
    const int look_error = present ? 0 : errno;
    const int write_refused = file ? write_refusal(v.fd, v.name, old) : 0;
    std::string why;
    // A failure to look but the entry's absence leaves the old file unknown.
    if (old >= 0 ? !present : !error_means_no_file(look_error)) why = cannot_open_for_write(look_error);
    // Anything else that is no regular file is never replaced, nor a link to
    // it; a link to a regular file (or to nothing) is. An empty name (a path
    // that ends in "/") is the folder's.
    else if ((fstatat(v.fd, v.name.c_str(), &st, AT_EMPTY_PATH) == 0 && !S_ISREG(st.st_mode)) ||
             (present && !file && !S_ISLNK(own.st_mode)))
        why = "Not a regular file";
    // A file the user may not write is refused as ">" refuses it; a link at
    // the path is replaced, whatever it leads to.
    else if (write_refused != 0)
        why = cannot_open_for_write(write_refused);
    // A folder with the sticky bit (/tmp, a shared folder) lets no one else
    // rename over its owner's entry: refused before anything is written.
    else if (present && sticky_folder_keeps(v.fd, own))
        why = "The folder lets only the file's owner replace it";
    // An ACL that cannot be read is never taken for none.
    else if (file && !read_old_acl(v.fd, v.name, old, own, path, &v.old_acl))
        why = cannot_open_for_write(errno);
    if (old >= 0) close(old);
    if (!why.empty()) {
        close(v.fd);
        return refused(why);
    }
    v.replaces = file;
    v.action = OutputVerdict::Action::Replace;
    return v;
}

}  // namespace

OutputVerdict output_verdict(const char* path, int guard) {
    const OutputTarget target = output_target(path);
    switch (target.kind) {
        case OutputKind::Descriptor:
            return descriptor_verdict(target.fd, guard);
        case OutputKind::ClosedDescriptor:
            return refused("Not an open descriptor");
        case OutputKind::GoneProcessEntry:
            return refused(cannot_open_for_write(ENOENT));
        case OutputKind::Stream:
            return stream_verdict(path, guard);
        case OutputKind::File:
            break;
    }
    return file_verdict(path, guard);
}

bool read_acl(int fd, const char* path, std::vector<unsigned char>* acl) {
    const auto get = [&](void* value, size_t size) -> ssize_t {
        if (fd >= 0 && path) {
            XattrArgs args{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
            return syscall(GETXATTRAT, fd, path, AT_SYMLINK_NOFOLLOW, ACCESS_ACL, &args, sizeof args);
        }
        return fd >= 0 ? fgetxattr(fd, ACCESS_ACL, value, size) : getxattr(path, ACCESS_ACL, value, size);
    };
    for (;;) {
        ssize_t size = get(nullptr, 0);
        if (size > 0) {
            acl->resize(static_cast<size_t>(size));
            size = get(acl->data(), acl->size());
        }
        if (size >= 0) {
            acl->resize(static_cast<size_t>(size));
            return true;
        }
        acl->clear();
        if (errno == ENODATA || errno == EOPNOTSUPP) return true;
        // ERANGE: it grew between the two reads.
        if (errno != ERANGE) return false;
    }
}

std::string kept_file_refusal(const char* path, int guard) {
    const char* kept = guarded_file(path, guard);
    return kept ? refusing_over(kept, guard) : std::string();
}

std::string kept_files_lookup_failure(int which) {
    for (const KeptFile& f : kept_files()) {
        if (!(which & f.flag) || !f.file || !*f.file) continue;
        struct stat st;
        int error = stat(f.file, &st) == 0 ? 0 : errno;
        if (error == 0 || error_means_no_file(error)) {
            std::error_code ec;
            (void)std::filesystem::weakly_canonical(std::filesystem::absolute(f.file, ec), ec);
            error = ec ? ec.value() : 0;
        }
        if (error != 0 && !error_means_no_file(error))
            return std::string("Cannot look up ") + f.name + " (" + printable(f.file) + "): " + std::strerror(error);
    }
    int error = 0;
    if ((which & GUARD_RECORDING_COPIES) && recording_copy_match(nullptr, &error) == CopyMatch::Untold)
        return "Cannot list the recording's folder for its copies (" + printable(guarded_paths.recording) +
               "): " + std::strerror(error);
    return "";
}

std::string standard_stream_refusal(int fd) {
    const char* kept = guarded_descriptor(fd, GUARD_ALL, true);
    return kept ? refusing_over(kept, GUARD_ALL) : std::string();
}

const char* guarded_file(const char* path, int which) {
    if (!path || !*path) return nullptr;
    const OutputTarget target = output_target(path);
    struct stat st;
    switch (target.kind) {
        case OutputKind::File:
            return kept_file_named(path, which);
        case OutputKind::Descriptor:
            // One the caller did not hand over is refused as such when it
            // is written.
            if (!caller_descriptor(target.fd, target.fd)) return nullptr;
            [[fallthrough]];
        case OutputKind::Stream:
            // Reached through a descriptor: only what the file is counts.
            return stat(path, &st) == 0 ? kept_file_of(st, which, true) : nullptr;
        case OutputKind::ClosedDescriptor:
        case OutputKind::GoneProcessEntry:
            return nullptr;
    }
    return nullptr;
}

const char* guarded_descriptor(int fd, int which, bool stream) {
    struct stat st;
    return fstat(fd, &st) == 0 ? kept_file_of(st, which, stream) : nullptr;
}
