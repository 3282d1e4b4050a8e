// Files of the tools. Output files are written whole beside their path and
// then renamed over it, so a reader never sees half a file and a failed write
// leaves the old one; a file the run must keep is never replaced. Input files
// are read only when they are regular files. Every output that fails counts
// as a failure of the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/names.h"
#include "tools/tooling.h"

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

// The first step of every output: the path is refused when it names a file
// the run must keep, else a temporary file is made beside it. Null after the
// message (with a tag) and a counted failure.
FILE* begin_output(const char* path, const char* tag, int guard, std::string* temp) {
    if (const char* guarded = guarded_file(path, guard)) {
        if (tag) std::fprintf(stderr, "[%s] Refusing to write over %s: %s\n", tag, guarded, path);
        run_failures += 1;
        return nullptr;
    }
    // A device or a pipe at the path is never replaced (a link is).
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        if (tag) std::fprintf(stderr, "[%s] Not a regular file: %s\n", tag, path);
        run_failures += 1;
        return nullptr;
    }
    const int fd = create_temp_beside(path, temp);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temp->c_str());
        }
        if (tag) std::fprintf(stderr, "[%s] Cannot open for write: %s\n", tag, path);
        run_failures += 1;
    }
    return f;
}

}  // namespace

int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard) {
    std::string temp;
    FILE* f = begin_output(path, tag, guard, &temp);
    if (!f) return 0;
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path) == 0;
    if (!ok) {
        unlink(temp.c_str());
        if (tag) std::fprintf(stderr, "[%s] Write failed: %s\n", tag, path);
        run_failures += 1;
        return 0;
    }
    return 1;
}

FILE* open_output_stream(const char* path, const char* tag, int guard) {
    std::string temp;
    FILE* f = begin_output(path, tag, guard, &temp);
    if (f && std::rename(temp.c_str(), path) != 0) {
        std::fclose(f);
        unlink(temp.c_str());
        if (tag) std::fprintf(stderr, "[%s] Write failed: %s\n", tag, path);
        run_failures += 1;
        return nullptr;
    }
    return f;
}

int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag) {
    return write_file_replacing(path.c_str(), tag,
                                [&](FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; });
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
