/* A slow file system, for the tests that start the program with this
 * library in LD_PRELOAD: the first open of a file whose last path component
 * is HOLD_OPEN_NAME waits, as an open a file server holds does, until a
 * writer opens the named pipe HOLD_OPEN_FIFO (which a test may never do).
 * So does the first fchmod of a file whose last path component begins with
 * HOLD_MODE_NAME (a file the program has just made). A signal the program
 * catches does not end the wait. Every other call goes straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*fchmod_fn)(int, mode_t);

static int held_once = 0;

static const char* last_component(const char* path) {
    const char* last = strrchr(path, '/');
    return last ? last + 1 : path;
}

static void hold(void) {
    const char* fifo = getenv("HOLD_OPEN_FIFO");
    if (held_once || !fifo) return;
    held_once = 1;
    open_fn real_open = (open_fn)dlsym(RTLD_NEXT, "open");
    int fd;
    while ((fd = real_open(fifo, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd >= 0) close(fd);
}

static void hold_if_named(const char* path) {
    const char* name = getenv("HOLD_OPEN_NAME");
    if (name && path && strcmp(last_component(path), name) == 0) hold();
}

int fchmod(int fd, mode_t mode) {
    const char* start = getenv("HOLD_MODE_NAME");
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = start ? readlink(link, path, sizeof path - 1) : -1;
    if (n > 0) {
        path[n] = 0;
        if (strncmp(last_component(path), start, strlen(start)) == 0) hold();
    }
    return ((fchmod_fn)dlsym(RTLD_NEXT, "fchmod"))(fd, mode);
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    hold_if_named(path);
    return ((open_fn)dlsym(RTLD_NEXT, "open"))(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    hold_if_named(path);
    return ((open_fn)dlsym(RTLD_NEXT, "open64"))(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    hold_if_named(path);
    return ((openat_fn)dlsym(RTLD_NEXT, "openat"))(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    hold_if_named(path);
    return ((openat_fn)dlsym(RTLD_NEXT, "openat64"))(dir, path, flags, mode);
}
