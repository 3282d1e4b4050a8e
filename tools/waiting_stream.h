// Writes to descriptors that a caller may have made non-blocking. O_NONBLOCK
// belongs to the open file, which the caller and every process it handed the
// descriptor to share, so the program leaves it as it is and waits instead.
#pragma once

#include <cstddef>
#include <cstdio>

// Writes n bytes to fd whole. A write that the descriptor refuses for now
// (EAGAIN: a non-blocking pipe or socket whose reader takes the bytes more
// slowly than they come) waits in poll() until there is room and goes on, as
// a write that an interrupting signal cut short does; a stop still ends a
// run held here within its second. false after a failure, errno set.
bool write_whole(int fd, const void* data, size_t n);
// A stdio stream that writes to fd through write_whole; fclose closes fd
// when the stream owns it. Null when it cannot be made.
FILE* open_waiting_stream(int fd, bool owns_fd);
// stdout and stderr become such streams on descriptors 1 and 2 (stderr
// unbuffered, stdout buffered as stdio buffers it), after what the old ones
// held is written.
void standard_streams_wait();
// Whether stdout or stderr, as standard_streams_wait made them, is being
// written now (a reader that takes nothing may hold the write there). Safe
// in a signal handler.
bool standard_stream_being_written();
