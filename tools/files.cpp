// Files of the tools. Output files are written whole beside their path and
// then renamed over it, so a reader never sees half a file and a failed write
// leaves the old one; a file the run must keep is never replaced. An output
// named by a device, a pipe or a descriptor of the process (/dev/stdout) is
// written to as a stream instead. Input files are read only when they are
// regular files. Every output that fails counts as a failure of the run.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/names.h"
#include "tools/files.h"
#include "tools/output_guard.h"

namespace {

// Names tried before giving up: each one that exists is skipped.
constexpr int TEMP_NAME_TRIES = 100;

// A new file beside path with a unique name, created exclusively and never
// through a link someone left there; -1 when none could be made.
int create_temp_beside(const std::string& path, std::string* temp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        *temp = path + ".tmp";
        for (int k = 0; k < 6; ++k) *temp += letters[rng() % (sizeof letters - 1)];
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Links followed before a path is taken for a link chain without end.
constexpr int LINK_HOPS_MAX = 40;

// True when path, followed link by link, comes to a link the process file
// system keeps for an open descriptor (/dev/stdout is /proc/self/fd/1): the
// file behind it is the process's own stream, whatever its kind.
bool names_descriptor(const char* path) {
    std::string p = path;
    for (int hop = 0; hop < LINK_HOPS_MAX; ++hop) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        const size_t slash = p.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
        struct statfs fs;
        if (statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) return true;
        char target[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
        if (n <= 0) return false;
        target[n] = 0;
        p = target[0] == '/' ? std::string(target) : dir + "/" + target;
    }
    return false;
}

// Null after the message (with a tag) and a counted failure.
FILE* refuse(const char* tag, const char* what, const char* path) {
    if (tag) std::fprintf(stderr, "[%s] %s: %s\n", tag, what, path);
    run_failures += 1;
    return nullptr;
}

// An output that is a stream: opened for writing at its end, without
// creating anything and without waiting for a pipe's reader; the writes
// after it may wait.
FILE* open_stream(const char* path, const char* tag, bool pipe) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(tag, pipe && errno == ENXIO ? "No reader on the pipe" : "Cannot open for write", path);
    const int flags = fcntl(fd, F_GETFL);
    FILE* f = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        close(fd);
        return refuse(tag, "Cannot open for write", path);
    }
    // A reader that goes away fails the write instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    return f;
}

// The first step of every output: the path is refused when it names a file
// the run must keep; a device, a pipe or a descriptor of the process is
// opened as a stream (temp left empty); else a temporary file is made beside
// the path. Null after the message (with a tag) and a counted failure.
FILE* begin_output(const char* path, const char* tag, int guard, std::string* temp) {
    if (output_guarded(path, tag, guard)) return nullptr;
    temp->clear();
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if ((exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) || names_descriptor(path))
        return open_stream(path, tag, exists && S_ISFIFO(st.st_mode));
    // Anything else that is no regular file is never replaced, nor a link to
    // it; a link to a regular file (or to nothing) is.
    struct stat own;
    if ((exists && !S_ISREG(st.st_mode)) || (lstat(path, &own) == 0 && !S_ISREG(own.st_mode) && !S_ISLNK(own.st_mode)))
        return refuse(tag, "Not a regular file", path);
    const int fd = create_temp_beside(path, temp);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temp->c_str());
        }
        return refuse(tag, "Cannot open for write", path);
    }
    return f;
}

}  // namespace

bool output_guarded(const char* path, const char* tag, int guard) {
    const char* guarded = guarded_file(path, guard);
    if (!guarded) return false;
    if (tag) std::fprintf(stderr, "[%s] Refusing to write over %s: %s\n", tag, guarded, path);
    run_failures += 1;
    return true;
}

int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard) {
    std::string temp;
    FILE* f = begin_output(path, tag, guard, &temp);
    if (!f) return 0;
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && (temp.empty() || std::rename(temp.c_str(), path) == 0);
    if (!ok) {
        if (!temp.empty()) unlink(temp.c_str());
        if (tag) std::fprintf(stderr, "[%s] Write failed: %s\n", tag, path);
        run_failures += 1;
        return 0;
    }
    return 1;
}

int write_own_file(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard) {
    const int32_t counted = run_failures;
    const int written = write_file_replacing(path, tag, write, guard);
    run_failures = counted;
    return written;
}

FILE* open_output_stream(const char* path, const char* tag, int guard) {
    std::string temp;
    FILE* f = begin_output(path, tag, guard, &temp);
    if (f && !temp.empty() && std::rename(temp.c_str(), path) != 0) {
        std::fclose(f);
        unlink(temp.c_str());
        if (tag) std::fprintf(stderr, "[%s] Write failed: %s\n", tag, path);
        run_failures += 1;
        return nullptr;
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
    std::fprintf(stderr, "[%s] %s: %s\n", tag, other ? "Not a regular file" : "Cannot open", path);
    return nullptr;
}

void skip_utf8_bom(FILE* f) {
    const long start = std::ftell(f);
    unsigned char head[3];
    if (std::fread(head, 1, 3, f) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
    std::clearerr(f);
    std::fseek(f, start, SEEK_SET);
}
