/* A failing disk, for the tests that start the program with this library in
 * LD_PRELOAD: a read (pread, which the program's inputs are read with) of a
 * file whose last path component is FAIL_READ_NAME fails with EIO, as one of
 * a bad sector does. FAIL_READ_WHICH picks the reads that fail: "all" every
 * one, "past-start" every one that begins past the file's first byte (all
 * but the first), "end" the one that reaches the file's end. Every other
 * read goes straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*pread_fn)(int, void*, size_t, off_t);

static int fails(int fd, size_t count, off_t offset) {
    const char* name = getenv("FAIL_READ_NAME");
    const char* which = getenv("FAIL_READ_WHICH");
    if (!name || !which) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0) return 0;
    path[length] = 0;
    const char* last = strrchr(path, '/');
    if (strcmp(last ? last + 1 : path, name) != 0) return 0;
    if (strcmp(which, "all") == 0) return 1;
    if (strcmp(which, "past-start") == 0) return offset > 0;
    struct stat st;
    return strcmp(which, "end") == 0 && fstat(fd, &st) == 0 && offset + (off_t)count >= st.st_size;
}

static ssize_t read_or_fail(const char* real, int fd, void* buffer, size_t count, off_t offset) {
    if (fails(fd, count, offset)) {
        errno = EIO;
        return -1;
    }
    return ((pread_fn)dlsym(RTLD_NEXT, real))(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return read_or_fail("pread", fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    return read_or_fail("pread64", fd, buffer, count, offset);
}
