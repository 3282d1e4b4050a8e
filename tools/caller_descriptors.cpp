// The registry of the caller's descriptors: each number open when the
// program started, with the device and inode of the file it was open on, so
// that a number the program reused for a file of its own is told apart.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "tools/caller_descriptors.h"

namespace {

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

// The descriptor number an entry of the descriptor folder names; -1 for "."
// and "..".
int entry_number(const char* name) {
    if (!*name) return -1;
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return -1;
    return std::atoi(name);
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
        const int fd = entry_number(entry->d_name);
        if (fd >= 0 && fd != own) note_descriptor(fd);
    }
    closedir(dir);
}

bool caller_descriptor(int number, int open_fd) {
    struct stat st;
    if (fstat(open_fd, &st) != 0) return false;
    for (const CallerDescriptor& d : caller_descriptors)
        if (d.fd == number) return d.dev == st.st_dev && d.ino == st.st_ino;
    return false;
}
