// Streams that wait for a slow reader instead of failing on EAGAIN, as
// stdio's own streams do (and drop what they held) on a non-blocking
// descriptor.
#include "tools/waiting_stream.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// The stream's cookie is the descriptor and whether the stream closes it,
// with nothing to allocate: descriptor * 2, + 1 when it does.
void* waiting_cookie(int fd, bool owns_fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) * 2 + owns_fd); }
int cookie_fd(void* cookie) { return static_cast<int>(reinterpret_cast<intptr_t>(cookie) / 2); }
bool cookie_owns_fd(void* cookie) { return (reinterpret_cast<intptr_t>(cookie) & 1) != 0; }

// Writes to stdout or stderr under way (the standard streams are the ones
// that do not own their descriptor).
std::atomic<int> standard_writes{0};
static_assert(std::atomic<int>::is_always_lock_free);

ssize_t waiting_write(void* cookie, const char* data, size_t n) {
    const bool standard = !cookie_owns_fd(cookie);
    if (standard) standard_writes.fetch_add(1);
    const bool written = write_whole(cookie_fd(cookie), data, n);
    if (standard) standard_writes.fetch_sub(1);
    // stdio takes 0 for a failure; errno stays as the write left it.
    return written ? static_cast<ssize_t>(n) : 0;
}

int waiting_close(void* cookie) { return cookie_owns_fd(cookie) ? close(cookie_fd(cookie)) : 0; }

// The stream that replaces a standard one; the old one is left empty.
FILE* replace_standard_stream(FILE* old, int fd, int mode) {
    std::fflush(old);
    FILE* f = open_waiting_stream(fd, false);
    if (!f) return old;
    std::setvbuf(f, nullptr, mode, mode == _IONBF ? 0 : BUFSIZ);
    return f;
}

}  // namespace

bool write_whole(int fd, const void* data, size_t n) {
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = write(fd, at, n);
        if (written > 0) {
            at += written;
            n -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Room comes when the reader takes some; a reader gone, or an
            // error, shows in the write that follows.
            pollfd out{fd, POLLOUT, 0};
            int ready;
            while ((ready = poll(&out, 1, -1)) < 0 && errno == EINTR) {
            }
            if (ready < 0) return false;
            continue;
        }
        if (written == 0) errno = EIO;
        return false;
    }
    return true;
}

FILE* open_waiting_stream(int fd, bool owns_fd) {
    return fopencookie(waiting_cookie(fd, owns_fd), "w",
                       cookie_io_functions_t{nullptr, waiting_write, nullptr, waiting_close});
}

void standard_streams_wait() {
    stdout = replace_standard_stream(stdout, STDOUT_FILENO, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF);
    stderr = replace_standard_stream(stderr, STDERR_FILENO, _IONBF);
}

bool standard_stream_being_written() { return standard_writes.load() > 0; }
