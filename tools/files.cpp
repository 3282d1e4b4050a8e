// Files of the tools. Output files are written whole beside their path and
// then renamed over it, so a reader never sees half a file and a failed write
// leaves the old one; a file the run must keep is never replaced. An output
// named by a device or a pipe is written to as a stream instead, one named
// by a descriptor the caller handed to the process (/dev/stdout) through
// that descriptor.
// Input files are read only when they are regular files. An output that
// fails counts as a failure of the run unless its writer says otherwise.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/caller_descriptors.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/waiting_stream.h"

namespace {

// Names tried before giving up: each one that exists is skipped.
constexpr int TEMP_NAME_TRIES = 100;
// ".tmp" and the unique ending of a temporary name.
constexpr size_t TEMP_SUFFIX = 4 + 6;

// A new file beside path with a unique name, created exclusively and never
// through a link someone left there; -1 when none could be made. The name is
// "<name>.tmp" and six letters, with <name> cut short (never inside a UTF-8
// character) where that would pass the longest name the directory takes, so
// a temporary file fits wherever the final name does.
int create_temp_beside(const std::string& path, std::string* temp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(dir.size());
    const long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    const size_t name_max = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
    size_t keep = name.size();
    if (keep + TEMP_SUFFIX > name_max) {
        keep = name_max > TEMP_SUFFIX ? name_max - TEMP_SUFFIX : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        *temp = dir + name.substr(0, keep) + ".tmp";
        for (int k = 0; k < 6; ++k) *temp += letters[rng() % (sizeof letters - 1)];
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The new file that replaces old takes its owner, group and permission
// bits, as a file written in place keeps them (root gives it back to its
// owner, a user may give it a group of theirs). Where the group cannot be
// kept, the group's bits are left out rather than given to another group.
void keep_owner_and_mode(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    bool group_kept = now.st_gid == old.st_gid;
    if (!group_kept || now.st_uid != old.st_uid)
        group_kept = fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    // A file system without modes keeps its own.
    fchmod(fd, old.st_mode & (group_kept ? 0777 : 0707));
}

// Null after the message (with a tag) and, when it counts, a failure of the run.
FILE* refuse(const char* tag, const char* what, const char* path, Failure failure) {
    if (tag) std::fprintf(stderr, "[%s] %s: %s\n", tag, what, printable(path).c_str());
    if (failure == Failure::Counted) run_failures += 1;
    return nullptr;
}

// True after "[tag] Refusing to write over <file>: <path>" (with a tag) and,
// when it counts, a failure of the run, when guarded names a file the run
// keeps.
bool refused_as(const char* guarded, const char* path, const char* tag, Failure failure) {
    if (!guarded) return false;
    if (tag) std::fprintf(stderr, "[%s] Refusing to write over %s: %s\n", tag, guarded, printable(path).c_str());
    if (failure == Failure::Counted) run_failures += 1;
    return true;
}

bool refused_by_guard(const char* path, const char* tag, int guard, Failure failure) {
    return refused_as(guarded_file(path, guard), path, tag, failure);
}

// The same for a descriptor opened for an output named by a stream or a
// descriptor: closed when it is refused.
bool refused_descriptor(int fd, const char* path, const char* tag, int guard, Failure failure) {
    if (!refused_as(guarded_descriptor(fd, guard, true), path, tag, failure)) return false;
    close(fd);
    return true;
}

// An output that is a stream: opened for writing at its end, without
// creating anything and without waiting for a pipe's reader; the writes
// after it may wait.
FILE* open_stream(const char* path, const char* tag, int guard, bool pipe, Failure failure) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(tag, pipe && errno == ENXIO ? "No reader on the pipe" : "Cannot open for write", path, failure);
    // Another process's descriptor may be open on a file the run keeps.
    if (refused_descriptor(fd, path, tag, guard, failure)) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    FILE* f = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        close(fd);
        return refuse(tag, "Cannot open for write", path, failure);
    }
    return f;
}

// An output that is a descriptor of the process: written through a copy of
// it, which shares its position, after what stdio holds for stdout and
// stderr; opening the path again would give a second position in the same
// file, and cannot open a socket. Only a descriptor the caller handed over
// is written: one the program opened itself holds a log, a trace, the
// recording or a connection that the output would go into.
FILE* open_descriptor(int fd, const char* path, const char* tag, int guard, Failure failure) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The copy is what is written, so the copy is what is checked: the
    // caller's file, and no file the run keeps.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return refuse(tag, errno == EBADF ? "Not an open descriptor" : "Cannot open for write", path, failure);
    if (!caller_descriptor(fd, copy)) {
        close(copy);
        return refuse(tag, "Not a descriptor the caller opened", path, failure);
    }
    if (refused_descriptor(copy, path, tag, guard, failure)) return nullptr;
    const int flags = fcntl(copy, F_GETFL);
    // The copy shares the caller's flags, O_NONBLOCK too: its writes wait.
    FILE* f = flags != -1 && (flags & O_ACCMODE) != O_RDONLY ? open_waiting_stream(copy, true) : nullptr;
    if (!f) {
        close(copy);
        return refuse(tag, "Cannot open for write", path, failure);
    }
    return f;
}

// The first step of every output: a device, a pipe or a descriptor is
// opened as a stream (temp left empty), refused when what it is open on is a
// file the run must keep; else the path is refused when it names one, and a
// temporary file is made beside it. Null after the message (with a tag) and,
// when it counts, a failure of the run.
FILE* begin_output(const char* path, const char* tag, int guard, Failure failure, std::string* temp) {
    temp->clear();
    // A reader that goes away fails the write instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    const OutputTarget target = output_target(path);
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    switch (target.kind) {
        case OutputKind::Descriptor:
            return open_descriptor(target.fd, path, tag, guard, failure);
        case OutputKind::ClosedDescriptor:
            return refuse(tag, "Not an open descriptor", path, failure);
        case OutputKind::GoneProcessEntry:
            return refuse(tag, "Cannot open for write", path, failure);
        case OutputKind::Stream:
            return open_stream(path, tag, guard, exists && S_ISFIFO(st.st_mode), failure);
        case OutputKind::File:
            break;
    }
    if (refused_by_guard(path, tag, guard, failure)) return nullptr;
    // Anything else that is no regular file is never replaced, nor a link to
    // it; a link to a regular file (or to nothing) is.
    struct stat own;
    const bool present = lstat(path, &own) == 0;
    if ((exists && !S_ISREG(st.st_mode)) || (present && !S_ISREG(own.st_mode) && !S_ISLNK(own.st_mode)))
        return refuse(tag, "Not a regular file", path, failure);
    // A file the user may not write is refused as ">" refuses it (with the
    // effective ids, so root writes any); a link at the path is replaced,
    // whatever it leads to.
    const bool replaced = present && S_ISREG(own.st_mode);
    if (replaced && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return refuse(tag, "Cannot open for write", path, failure);
    const int fd = create_temp_beside(path, temp);
    if (fd >= 0 && replaced) keep_owner_and_mode(fd, own);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temp->c_str());
        }
        return refuse(tag, "Cannot open for write", path, failure);
    }
    return f;
}

// The outputs being written, newest last: each in a slot of its own, copied
// there before its number is published, so a signal handler reads a whole
// text however the writes go on meanwhile.
struct WritingSlot {
    char tag[32];
    char path[PATH_MAX + 1];
};
constexpr int WRITING_SLOTS = 8;
WritingSlot writing_slots[WRITING_SLOTS];
int writing_next = 0;
std::atomic<int> writing_now{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void copy_cut(char* to, size_t size, const char* text) {
    size_t n = 0;
    for (; text[n] && n + 1 < size; ++n) to[n] = text[n];
    to[n] = 0;
}

}  // namespace

OutputBeingWritten::OutputBeingWritten(const char* tag, const char* path) : previous_(writing_now.load()) {
    const int slot = writing_next;
    writing_next = (writing_next + 1) % WRITING_SLOTS;
    copy_cut(writing_slots[slot].tag, sizeof writing_slots[slot].tag, tag ? tag : "Runner");
    copy_cut(writing_slots[slot].path, sizeof writing_slots[slot].path, path);
    writing_now.store(slot);
}

OutputBeingWritten::~OutputBeingWritten() { writing_now.store(previous_); }

bool output_being_written(const char** tag, const char** path) {
    const int slot = writing_now.load();
    if (slot < 0) return false;
    *tag = writing_slots[slot].tag;
    *path = writing_slots[slot].path;
    return true;
}

bool output_guarded(const char* path, const char* tag, int guard) {
    return refused_by_guard(path, tag, guard, Failure::Counted);
}

int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard,
                         Failure failure) {
    const OutputBeingWritten writing(tag, path);
    std::string temp;
    FILE* f = begin_output(path, tag, guard, failure, &temp);
    if (!f) return 0;
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && (temp.empty() || std::rename(temp.c_str(), path) == 0);
    if (!ok) {
        if (!temp.empty()) unlink(temp.c_str());
        refuse(tag, "Write failed", path, failure);
        return 0;
    }
    return 1;
}

FILE* open_output_stream(const char* path, const char* tag, int guard) {
    std::string temp;
    FILE* f = begin_output(path, tag, guard, Failure::Counted, &temp);
    if (f && !temp.empty() && std::rename(temp.c_str(), path) != 0) {
        std::fclose(f);
        unlink(temp.c_str());
        return refuse(tag, "Write failed", path, Failure::Counted);
    }
    return f;
}

int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag, int guard) {
    return write_file_replacing(
        path.c_str(), tag, [&](FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; }, guard);
}

FILE* fopen_regular(const char* path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (!f) close(fd);
    return f;
}

FILE* open_input(const char* path, const char* tag) {
    FILE* f = fopen_regular(path);
    if (f) return f;
    struct stat st;
    const bool other = stat(path, &st) == 0 && !S_ISREG(st.st_mode);
    std::fprintf(stderr, "[%s] %s: %s\n", tag, other ? "Not a regular file" : "Cannot open", printable(path).c_str());
    return nullptr;
}

void skip_utf8_bom(FILE* f) {
    const long start = std::ftell(f);
    unsigned char head[3];
    if (std::fread(head, 1, 3, f) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
    std::clearerr(f);
    std::fseek(f, start, SEEK_SET);
}
