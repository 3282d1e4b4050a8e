/* A slow file system, for the tests that start the program with this
 * library in LD_PRELOAD. A call held waits, as one a file server holds does,
 * until a writer opens the named pipe HOLD_OPEN_FIFO (which a test may never
 * do); a signal the program catches does not end the wait. Only the first
 * call that matches is held:
 * - HOLD_OPEN_NAME: the open of a file whose last path component is that
 *   name, before the open is made;
 * - HOLD_TEMP_CALL ("open", "rename" or "unlink") with HOLD_TEMP_NAME: once
 *   made, the exclusive create of a file whose name begins with that name,
 *   the rename from one, or the removal of a file of such a name. While a
 *   removal is held, another thread's fstatat or unlinkat of that name is
 *   held too, as a file system that holds the call holds the entry.
 * Before the wait the shim writes the held file's name to the file
 * HOLD_NOTE, when set: a sign, still there once the run has ended, that the
 * run got that far.
 * HOLD_PLANT set puts a link to that path at the first temporary name the
 * program picks beside the path ("<name>.tmp" and more), just before its
 * create, as another process racing for the name would. HOLD_FAIL_RENAME
 * set makes every rename from a temporary name fail (EIO), as a failing disk
 * may. HOLD_FAIL_CREATE set to an error's number makes the first create of a
 * temporary file (an exclusive create of a temporary name) fail with that
 * error, nothing made; HOLD_FAIL_FSTAT set to n makes the n-th fstat of the
 * last temporary file made fail (EIO). Set to an error's number, HOLD_FAIL_FCHMOD makes every fchmod of
 * that file fail with it, its bits unchanged; HOLD_FAIL_ACL every change of
 * its access ACL (fsetxattr), the ACL unchanged;
 * HOLD_FAIL_WRITE the flush of its stream (where the bytes of a short output
 * are written), the bytes dropped, as a full or failing disk fails a write;
 * HOLD_FAIL_CLOSE the close of its stream, closed all the same;
 * HOLD_FAIL_FCHOWN every fchown of it, its owner unchanged, as a file system
 * whose files are not the user's refuses it. HOLD_IGNORE_FCHMOD and
 * HOLD_IGNORE_FCHOWN set make every fchmod (fchown) of that file succeed
 * without a change, as bindfs's --chmod-ignore (--chgrp-ignore) does.
 * HOLD_DENY_CHGRP set makes every fchown of that file that changes its group
 * fail (EPERM), its owner unchanged too, as bindfs's --chgrp-deny does; one
 * of the owner alone goes through. HOLD_FCHMOD_ADDS set to an octal mode
 * adds those bits to every fchmod of that file, as bindfs's --chmod-filter
 * does. HOLD_CREATE_BITS set to an octal mode gives each temporary file those
 * bits as it is made, whatever its create asked, as a file system with bits
 * of its own does. HOLD_SHOW_BITS set to an octal mode adds those bits to
 * the mode every stat shows of a folder, and those but the search bits to
 * that of a regular file (stat, lstat, fstat, fstatat), whatever they have
 * below, as bindfs's --perms does (with X for the search bits).
 * HOLD_SHOW_OWNER set to a user's number shows every stat's owner as that
 * user, as bindfs's --force-user does. HOLD_MADE_GROUP set to a group's
 * number shows each temporary file's group (fstat) as that group until a
 * change of its owner or group goes through, as a folder with the set-group
 * bit gives a new file the folder's group. HOLD_IGNORE_ACL set makes every change
 * of that file's access ACL succeed without a change.
 * HOLD_FUSE set makes the fstatfs of that file tell a FUSE file system.
 * HOLD_FAIL_ACL_READ set to an error's number makes every read of an access
 * ACL by path (getxattr, lgetxattr: the old file's) fail with it.
 * HOLD_NO_ACLS set makes every read or change of an ACL, of any file, fail
 * as on a file system that keeps none (EOPNOTSUPP); HOLD_NO_XATTRS set, every
 * call on any extended attribute, as sshfs and bindfs --xattr-none.
 * HOLD_REFUSE_COLON set makes every mkdir of a name holding ':' fail with
 * that error's number, as exFAT (ENOENT) and NTFS with windows_names
 * (EINVAL) refuse such names.
 * HOLD_SWAP set to a name exchanges the entry of that name with
 * "<name>.other" beside it just after the first open of it as a folder or
 * O_PATH, and back just before the rename of a temporary file (or as the
 * program ends, where none comes), as a member of a shared folder may swap
 * folders on the way, or files, while a write holds one. With
 * HOLD_SWAP_AT_READ set, a folder is exchanged instead around each read of
 * an access ACL by a path through it (getxattr): just before it, and back
 * just after. HOLD_OLD_KERNEL set makes the program run as on a kernel
 * before 5.8 (and glibc there): getxattrat (syscall) fails with ENOSYS,
 * faccessat with AT_EMPTY_PATH with EINVAL.
 * HOLD_TEMP_MODES set to a path appends the mode each temporary file's
 * create asked for (an octal number, a line) to that file. HOLD_STATES set
 * to a path appends to that file, each time the last temporary file made
 * has a name, what it grants: at its create, after each change of its
 * owner, bits or access ACL and after each
 * flush of its stream. A line is its number (the first temporary file made
 * is 1, the next 2), its group, its mode as shown
 * (octal, HOLD_SHOW_BITS in it), its size, 1 where it is in the working
 * folder (0 in another), and its access ACL's bytes in hex (none for no
 * ACL), each after a space; with it, a last temporary file still open as
 * the program ends gets a line on stderr. Every other call goes straight
 * through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*renameat_fn)(int, const char*, int, const char*);
typedef int (*unlinkat_fn)(int, const char*, int);
typedef int (*mkdirat_fn)(int, const char*, mode_t);
typedef int (*fstat_fn)(int, struct stat*);
typedef int (*fstat64_fn)(int, struct stat64*);
typedef int (*stat_fn)(const char*, struct stat*);
typedef int (*stat64_fn)(const char*, struct stat64*);
typedef int (*fstatat_fn)(int, const char*, struct stat*, int);
typedef int (*fstatat64_fn)(int, const char*, struct stat64*, int);
typedef int (*fchmod_fn)(int, mode_t);
typedef int (*fsetxattr_fn)(int, const char*, const void*, size_t, int);
typedef ssize_t (*fgetxattr_fn)(int, const char*, void*, size_t);
typedef ssize_t (*getxattr_fn)(const char*, const char*, void*, size_t);
typedef int (*fchown_fn)(int, uid_t, gid_t);
typedef int (*fstatfs_fn)(int, struct statfs*);
typedef int (*fflush_fn)(FILE*);
typedef int (*fclose_fn)(FILE*);
typedef int (*close_fn)(int);

static int held_once = 0;
/* The thread that holds a removal, and the name it removes. */
static pid_t remover = 0;
static char removed[NAME_MAX + 1];
static int planted_once = 0;
static int create_failed_once = 0;
/* The last temporary file made, its name, its number, and the fstats of it
 * so far. */
static int temp_fd = -1;
static char temp_name[NAME_MAX + 1];
static int temp_number = 0;
static int temp_fstats = 0;
/* Whether the last temporary file made still shows HOLD_MADE_GROUP. */
static int made_group = 0;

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

/* The name of the file about to be held, into HOLD_NOTE. */
static void note(const char* name) {
    const char* note = getenv("HOLD_NOTE");
    if (held_once || !note) return;
    FILE* f = fopen(note, "w");
    if (f) {
        fputs(name, f);
        fclose(f);
    }
}

static void hold_if_named(const char* path) {
    const char* name = getenv("HOLD_OPEN_NAME");
    if (!name || !path || strcmp(last_component(path), name) != 0) return;
    note(name);
    hold();
}

/* Holds when call and the temporary's name match. */
static void hold_temp(const char* call, const char* path) {
    const char* want_call = getenv("HOLD_TEMP_CALL");
    const char* start = getenv("HOLD_TEMP_NAME");
    if (held_once || !want_call || !start || strcmp(call, want_call) != 0 || !path) return;
    const char* name = last_component(path);
    if (strncmp(name, start, strlen(start)) != 0) return;
    note(name);
    if (strcmp(call, "unlink") == 0 || strcmp(call, "rmdir") == 0) {
        snprintf(removed, sizeof removed, "%s", name);
        remover = (pid_t)syscall(SYS_gettid);
    }
    hold();
}

/* Another thread's call on the name whose removal is held waits as long. */
static void wait_behind_removal(const char* path) {
    if (remover == 0 || !path || remover == (pid_t)syscall(SYS_gettid) || strcmp(last_component(path), removed) != 0)
        return;
    int fd;
    while ((fd = ((open_fn)dlsym(RTLD_NEXT, "open"))(getenv("HOLD_OPEN_FIFO"), O_RDONLY | O_CLOEXEC)) < 0 &&
           errno == EINTR) {
    }
    if (fd >= 0) close(fd);
}

/* Before a temporary's create: another's link at its name. */
static void plant(int dir, const char* path) {
    const char* target = getenv("HOLD_PLANT");
    if (planted_once || !target || !strstr(last_component(path), ".tmp")) return;
    planted_once = 1;
    symlinkat(target, dir, path);
}

/* The error a knob set to an error's number gives; 0 when it is not set. */
static int knob(const char* name) {
    const char* value = getenv(name);
    return value ? atoi(value) : 0;
}

/* The mode a temporary file's create asked for, a line in HOLD_TEMP_MODES. */
static void note_mode(mode_t mode) {
    const char* path = getenv("HOLD_TEMP_MODES");
    if (!path) return;
    const int fd = ((open_fn)dlsym(RTLD_NEXT, "open"))(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    dprintf(fd, "%o\n", (unsigned)mode);
    close(fd);
}

/* The bits HOLD_SHOW_BITS adds to what a stat shows of mode. */
static mode_t shown_bits(mode_t mode) {
    const char* bits = getenv("HOLD_SHOW_BITS");
    const mode_t shown = bits ? (mode_t)strtol(bits, NULL, 8) : 0;
    return S_ISDIR(mode) ? shown : S_ISREG(mode) ? shown & 0666 : 0;
}

/* What the last temporary file made grants, a line in HOLD_STATES, while it
 * has a name. */
static void note_state(void) {
    const char* path = getenv("HOLD_STATES");
    struct stat st;
    if (!path || temp_fd < 0 || ((fstat_fn)dlsym(RTLD_NEXT, "fstat"))(temp_fd, &st) != 0 || st.st_nlink == 0) return;
    unsigned char acl[1024];
    ssize_t size = ((fgetxattr_fn)dlsym(RTLD_NEXT, "fgetxattr"))(temp_fd, "system.posix_acl_access", acl, sizeof acl);
    struct stat here;
    const int found = ((fstatat_fn)dlsym(RTLD_NEXT, "fstatat"))(AT_FDCWD, temp_name, &here, AT_SYMLINK_NOFOLLOW) == 0;
    const int beside = found && here.st_dev == st.st_dev && here.st_ino == st.st_ino;
    const int fd = ((open_fn)dlsym(RTLD_NEXT, "open"))(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[96 + 2 * sizeof acl];
    int at = snprintf(line, sizeof line, "%d %u %o %lld %d ", temp_number, (unsigned)st.st_gid,
                      (unsigned)((st.st_mode | shown_bits(st.st_mode)) & 07777), (long long)st.st_size, beside);
    for (ssize_t k = 0; k < size; ++k) at += snprintf(line + at, sizeof line - (size_t)at, "%02x", acl[k]);
    line[at++] = '\n';
    if (write(fd, line, (size_t)at) < 0) {
    }
    close(fd);
}

static int is_create(int flags) { return (flags & O_CREAT) && (flags & O_EXCL); }
/* Whether an open is the create of a temporary file. */
static int is_temp(int flags, const char* path) { return is_create(flags) && strstr(last_component(path), ".tmp"); }

static mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

/* The entry HOLD_SWAP names, as opened (a copy of the descriptor of the
 * folder it was opened in, or AT_FDCWD, and its path there), and whether it
 * is swapped now (1) or was and is back (2). */
static int swapped = 0;
static int swap_dir = AT_FDCWD;
static char swap_path[PATH_MAX + 1];
static void swap_entry(void) {
    char other[PATH_MAX + 8];
    snprintf(other, sizeof other, "%s.other", swap_path);
    syscall(SYS_renameat2, swap_dir, swap_path, swap_dir, other, 2 /* RENAME_EXCHANGE */);
}
/* As the program ends: the entry swapped back, and a line where the last
 * temporary file made is still open, which no write leaves so. */
__attribute__((destructor)) static void at_end(void) {
    if (swapped == 1) swap_entry();
    if (temp_fd >= 0 && getenv("HOLD_STATES")) fputs("The temporary file is left open\n", stderr);
}
static void swap_if_named(int dir, const char* path, int flags) {
    const char* name = getenv("HOLD_SWAP");
    size_t size = strlen(path);
    if (swap_path[0] || !name || !(flags & (O_DIRECTORY | O_PATH)) || size >= sizeof swap_path) return;
    while (size > 1 && path[size - 1] == '/') --size;
    char opened_path[PATH_MAX + 1];
    memcpy(opened_path, path, size);
    opened_path[size] = 0;
    if (strcmp(last_component(opened_path), name) != 0) return;
    memcpy(swap_path, opened_path, size + 1);
    swap_dir = dir == AT_FDCWD ? AT_FDCWD : fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (getenv("HOLD_SWAP_AT_READ")) return;
    swapped = 1;
    swap_entry();
}
/* Whether a read of name by path is one HOLD_SWAP_AT_READ swaps around. */
static int swapped_around(const char* path, const char* name) {
    const size_t size = strlen(swap_path);
    return getenv("HOLD_SWAP_AT_READ") && size > 0 && swap_dir == AT_FDCWD &&
           strcmp(name, "system.posix_acl_access") == 0 && strncmp(path, swap_path, size) == 0 && path[size] == '/';
}

static int opened(int dir, const char* path, int flags, mode_t mode, const char* symbol) {
    hold_if_named(path);
    if (is_create(flags)) plant(dir, path);
    const char* fail_create = getenv("HOLD_FAIL_CREATE");
    if (fail_create && !create_failed_once && is_temp(flags, path)) {
        create_failed_once = 1;
        errno = atoi(fail_create);
        return -1;
    }
    const int fd = dir == AT_FDCWD && strncmp(symbol, "openat", 6) != 0
                       ? ((open_fn)dlsym(RTLD_NEXT, symbol))(path, flags, mode)
                       : ((openat_fn)dlsym(RTLD_NEXT, symbol))(dir, path, flags, mode);
    const int error = errno;
    if (fd >= 0 && is_temp(flags, path)) {
        snprintf(temp_name, sizeof temp_name, "%s", last_component(path));
        temp_fd = fd;
        temp_number += 1;
        temp_fstats = 0;
        made_group = getenv("HOLD_MADE_GROUP") != NULL;
        note_mode(mode);
        const char* bits = getenv("HOLD_CREATE_BITS");
        if (bits) ((fchmod_fn)dlsym(RTLD_NEXT, "fchmod"))(fd, (mode_t)strtol(bits, NULL, 8));
    }
    if (fd >= 0 && is_temp(flags, path)) note_state();
    if (fd >= 0 && is_create(flags)) hold_temp("open", path);
    if (fd >= 0) swap_if_named(dir, path, flags);
    errno = error;
    return fd;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return opened(AT_FDCWD, path, flags, mode, "open");
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return opened(AT_FDCWD, path, flags, mode, "open64");
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return opened(dir, path, flags, mode, "openat");
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return opened(dir, path, flags, mode, "openat64");
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (getenv("HOLD_FAIL_RENAME") && strstr(last_component(from), ".tmp")) {
        errno = EIO;
        return -1;
    }
    if (swapped == 1 && strstr(last_component(from), ".tmp")) {
        swapped = 2;
        swap_entry();
    }
    const int status = ((renameat_fn)dlsym(RTLD_NEXT, "renameat"))(from_dir, from, to_dir, to);
    const int error = errno;
    if (status == 0) hold_temp("rename", from);
    errno = error;
    return status;
}

int unlinkat(int dir, const char* path, int flags) {
    wait_behind_removal(path);
    const int status = ((unlinkat_fn)dlsym(RTLD_NEXT, "unlinkat"))(dir, path, flags);
    const int error = errno;
    if (status == 0 && !(flags & AT_REMOVEDIR)) hold_temp("unlink", path);
    errno = error;
    return status;
}

int mkdirat(int dir, const char* path, mode_t mode) {
    const int refused = strchr(last_component(path), ':') ? knob("HOLD_REFUSE_COLON") : 0;
    if (refused) {
        errno = refused;
        return -1;
    }
    return ((mkdirat_fn)dlsym(RTLD_NEXT, "mkdirat"))(dir, path, mode);
}

int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }

/* Whether this fstat of fd is the one HOLD_FAIL_FSTAT fails. */
static int fstat_fails(int fd) {
    const char* fail = getenv("HOLD_FAIL_FSTAT");
    if (!fail || fd != temp_fd || ++temp_fstats != atoi(fail)) return 0;
    errno = EIO;
    return 1;
}

/* The owner HOLD_SHOW_OWNER shows, or the file's own. */
static uid_t shown_owner(uid_t uid) {
    const char* owner = getenv("HOLD_SHOW_OWNER");
    return owner ? (uid_t)atol(owner) : uid;
}

/* A stat that went through shows the bits HOLD_SHOW_BITS adds and the owner
 * HOLD_SHOW_OWNER gives. */
#define SHOWN(status, st)                                                                                   \
    ((status) == 0 ? ((st)->st_mode |= shown_bits((st)->st_mode), (st)->st_uid = shown_owner((st)->st_uid), 0) \
                   : (status))

/* The group an fstat of fd that went through shows: HOLD_MADE_GROUP's
 * while the temporary file shows it, else gid. */
static gid_t shown_group(int fd, gid_t gid) {
    return fd == temp_fd && made_group ? (gid_t)atol(getenv("HOLD_MADE_GROUP")) : gid;
}

int fstat(int fd, struct stat* st) {
    if (fstat_fails(fd)) return -1;
    const int status = SHOWN(((fstat_fn)dlsym(RTLD_NEXT, "fstat"))(fd, st), st);
    if (status == 0) st->st_gid = shown_group(fd, st->st_gid);
    return status;
}

int fstat64(int fd, struct stat64* st) {
    if (fstat_fails(fd)) return -1;
    const int status = SHOWN(((fstat64_fn)dlsym(RTLD_NEXT, "fstat64"))(fd, st), st);
    if (status == 0) st->st_gid = shown_group(fd, st->st_gid);
    return status;
}

int stat(const char* path, struct stat* st) { return SHOWN(((stat_fn)dlsym(RTLD_NEXT, "stat"))(path, st), st); }

int stat64(const char* path, struct stat64* st) {
    return SHOWN(((stat64_fn)dlsym(RTLD_NEXT, "stat64"))(path, st), st);
}

int lstat(const char* path, struct stat* st) { return SHOWN(((stat_fn)dlsym(RTLD_NEXT, "lstat"))(path, st), st); }

int lstat64(const char* path, struct stat64* st) {
    return SHOWN(((stat64_fn)dlsym(RTLD_NEXT, "lstat64"))(path, st), st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    wait_behind_removal(path);
    return SHOWN(((fstatat_fn)dlsym(RTLD_NEXT, "fstatat"))(dir, path, st, flags), st);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    wait_behind_removal(path);
    return SHOWN(((fstatat64_fn)dlsym(RTLD_NEXT, "fstatat64"))(dir, path, st, flags), st);
}

/* A writer that goes by paths is held the same way. */
int rename(const char* from, const char* to) { return renameat(AT_FDCWD, from, AT_FDCWD, to); }

int unlink(const char* path) { return unlinkat(AT_FDCWD, path, 0); }

/* A change of fd that went through, noted when fd is the temporary file. */
static int changed(int fd, int status) {
    const int error = errno;
    if (status == 0 && fd == temp_fd) note_state();
    errno = error;
    return status;
}

int fchmod(int fd, mode_t mode) {
    const int error = fd == temp_fd ? knob("HOLD_FAIL_FCHMOD") : 0;
    if (error) {
        errno = error;
        return -1;
    }
    if (fd == temp_fd && getenv("HOLD_IGNORE_FCHMOD")) return 0;
    const char* adds = fd == temp_fd ? getenv("HOLD_FCHMOD_ADDS") : NULL;
    if (adds) mode |= (mode_t)strtol(adds, NULL, 8);
    return changed(fd, ((fchmod_fn)dlsym(RTLD_NEXT, "fchmod"))(fd, mode));
}

int fchown(int fd, uid_t owner, gid_t group) {
    struct stat st;
    const int error = fd != temp_fd                                                           ? 0
                      : getenv("HOLD_DENY_CHGRP") && group != (gid_t)-1 &&
                                ((fstat_fn)dlsym(RTLD_NEXT, "fstat"))(fd, &st) == 0 && st.st_gid != group
                          ? EPERM
                          : knob("HOLD_FAIL_FCHOWN");
    if (error) {
        errno = error;
        return -1;
    }
    if (fd == temp_fd && getenv("HOLD_IGNORE_FCHOWN")) return 0;
    const int status = ((fchown_fn)dlsym(RTLD_NEXT, "fchown"))(fd, owner, group);
    if (status == 0 && fd == temp_fd) made_group = 0;
    return changed(fd, status);
}

int fstatfs(int fd, struct statfs* fs) {
    const int status = ((fstatfs_fn)dlsym(RTLD_NEXT, "fstatfs"))(fd, fs);
    if (status == 0 && fd == temp_fd && getenv("HOLD_FUSE")) fs->f_type = 0x65735546;
    return status;
}

/* Whether HOLD_NO_XATTRS, or for an ACL's name HOLD_NO_ACLS, fails a call on
 * the attribute name (NULL: the list of them). */
static int no_acls(const char* name) {
    if (!getenv("HOLD_NO_XATTRS") &&
        (!getenv("HOLD_NO_ACLS") || !name || strncmp(name, "system.posix_acl_", 17) != 0))
        return 0;
    errno = EOPNOTSUPP;
    return 1;
}

/* The error HOLD_FAIL_ACL gives a change of fd's access ACL; 0 for none. */
static int acl_fails(int fd, const char* name) {
    if (no_acls(name)) return EOPNOTSUPP;
    const int error = fd == temp_fd && strcmp(name, "system.posix_acl_access") == 0 ? knob("HOLD_FAIL_ACL") : 0;
    errno = error;
    return error;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (acl_fails(fd, name)) return -1;
    if (fd == temp_fd && getenv("HOLD_IGNORE_ACL") && strcmp(name, "system.posix_acl_access") == 0) return 0;
    return changed(fd, ((fsetxattr_fn)dlsym(RTLD_NEXT, "fsetxattr"))(fd, name, value, size, flags));
}

/* Whether HOLD_FAIL_ACL_READ fails a read of the attribute name by path. */
static int acl_read_fails(const char* name) {
    const int error = strcmp(name, "system.posix_acl_access") == 0 ? knob("HOLD_FAIL_ACL_READ") : 0;
    if (error) errno = error;
    return error;
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    if (no_acls(name) || acl_read_fails(name)) return -1;
    const int around = swapped_around(path, name);
    if (around) swap_entry();
    const ssize_t read = ((getxattr_fn)dlsym(RTLD_NEXT, "getxattr"))(path, name, value, size);
    const int error = errno;
    if (around) swap_entry();
    errno = error;
    return read;
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
    return no_acls(name) || acl_read_fails(name) ? -1
                                                 : ((getxattr_fn)dlsym(RTLD_NEXT, "lgetxattr"))(path, name, value, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
    return no_acls(name) ? -1 : ((fgetxattr_fn)dlsym(RTLD_NEXT, "fgetxattr"))(fd, name, value, size);
}

ssize_t flistxattr(int fd, char* list, size_t size) {
    typedef ssize_t (*flistxattr_fn)(int, char*, size_t);
    return no_acls(NULL) ? -1 : ((flistxattr_fn)dlsym(RTLD_NEXT, "flistxattr"))(fd, list, size);
}

/* getxattrat's number, the same on every architecture. */
#define GETXATTRAT 464

long syscall(long number, ...) {
    if (number == GETXATTRAT && getenv("HOLD_OLD_KERNEL")) {
        errno = ENOSYS;
        return -1;
    }
    va_list args;
    va_start(args, number);
    long arg[6];
    for (int k = 0; k < 6; ++k) arg[k] = va_arg(args, long);
    va_end(args);
    typedef long (*syscall_fn)(long, ...);
    return ((syscall_fn)dlsym(RTLD_NEXT, "syscall"))(number, arg[0], arg[1], arg[2], arg[3], arg[4], arg[5]);
}

int faccessat(int dir, const char* path, int mode, int flags) {
    if ((flags & AT_EMPTY_PATH) && getenv("HOLD_OLD_KERNEL")) {
        errno = EINVAL;
        return -1;
    }
    typedef int (*faccessat_fn)(int, const char*, int, int);
    return ((faccessat_fn)dlsym(RTLD_NEXT, "faccessat"))(dir, path, mode, flags);
}

static int temp_stream(FILE* f) { return f && temp_fd >= 0 && fileno(f) == temp_fd; }

int fflush(FILE* f) {
    const int error = temp_stream(f) ? knob("HOLD_FAIL_WRITE") : 0;
    if (error) {
        __fpurge(f);
        errno = error;
        return EOF;
    }
    return changed(temp_stream(f) ? temp_fd : -1, ((fflush_fn)dlsym(RTLD_NEXT, "fflush"))(f));
}

/* A descriptor closed is no longer the temporary file's. */
int close(int fd) {
    if (fd == temp_fd) temp_fd = -1;
    return ((close_fn)dlsym(RTLD_NEXT, "close"))(fd);
}

int fclose(FILE* f) {
    const int error = temp_stream(f) ? knob("HOLD_FAIL_CLOSE") : 0;
    if (temp_stream(f)) temp_fd = -1;
    const int status = ((fclose_fn)dlsym(RTLD_NEXT, "fclose"))(f);
    if (!error) return status;
    errno = error;
    return EOF;
}
