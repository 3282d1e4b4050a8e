/* Runs a program where /proc, or a folder of it, is not mounted, as in a
 * chroot or a container without /proc: in a mount namespace of its own, with
 * an empty file system over FOLDER. A user who is not root gets a user
 * namespace too, which maps their own user and group alone; the program runs
 * with their ids and without the namespace's rights (an exec drops them).
 * Exits 77 where the machine lets no such namespace be made.
 * Usage: hide_proc FOLDER PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

static int put(const char* file, const char* text) {
    const int fd = open(file, O_WRONLY | O_CLOEXEC);
    const ssize_t size = (ssize_t)strlen(text);
    const int ok = fd >= 0 && write(fd, text, (size_t)size) == size;
    if (fd >= 0) close(fd);
    return ok;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const unsigned uid = geteuid(), gid = getegid();
    char uid_map[32], gid_map[32];
    snprintf(uid_map, sizeof uid_map, "%u %u 1", uid, uid);
    snprintf(gid_map, sizeof gid_map, "%u %u 1", gid, gid);
    if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        (uid != 0 && (!put("/proc/self/uid_map", uid_map) || !put("/proc/self/setgroups", "deny") ||
                      !put("/proc/self/gid_map", gid_map))) ||
        mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0 || mount("none", argv[1], "tmpfs", 0, NULL) != 0)
        return 77;
    execv(argv[2], argv + 2);
    perror(argv[2]);
    return 127;
}
