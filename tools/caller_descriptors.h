// The descriptors the caller handed to the process: the only ones an output
// named by a descriptor of the process (/dev/stdout, /dev/fd/N) may go
// through.
#pragma once

// Takes note of the descriptors open now, and of the file each is open on,
// as the ones the caller handed over: called first thing when the program
// starts, before it opens any file.
void note_caller_descriptors();
// True when descriptor number was open when note_caller_descriptors ran and
// open_fd (the descriptor itself, or a copy of it made to write through) is
// open on the same file now, by device and inode. A descriptor the program
// opened itself (a log, a trace, the recording, the display's connection, the
// sound device), even under a number the caller's held before it was closed,
// never is.
bool caller_descriptor(int number, int open_fd);
