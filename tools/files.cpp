// Files of the tools. Output files are written whole beside their path and
// then renamed over it, so a reader never sees half a file and a failed write
// leaves the old one. Input files are read only when they are regular files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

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

}  // namespace

int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write) {
    std::string temp;
    const int fd = create_temp_beside(path, &temp);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        if (tag) std::fprintf(stderr, "[%s] Cannot open for write: %s\n", tag, path);
        return 0;
    }
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path) == 0;
    if (!ok) {
        unlink(temp.c_str());
        if (tag) std::fprintf(stderr, "[%s] Write failed: %s\n", tag, path);
        return 0;
    }
    return 1;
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
