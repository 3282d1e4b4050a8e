// The one writer of output files and the readers of input files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/output_guard.h"

// Whether an output that fails is a failure of the run: the files the
// program writes for itself ("rom.cfg", the first "keybinds.ini") get their
// line but leave the run's status alone.
enum class Failure { Counted, NotCounted };

// Output files (save states, pictures, caches, dumps, the smoke report, the
// recording, "rom.cfg", "keybinds.ini"): written in full to a temporary file
// beside the path, with a unique name that fits wherever the path's name
// fits and created exclusively (never through a file or link already there),
// then renamed over the path. A path that is, or leads by links to, a
// character device, a named pipe or a descriptor of another process is
// written to as a stream instead, with nothing made or renamed; one that
// names an open descriptor of this process (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written through a copy of that descriptor, after stdio's
// stdout and stderr are flushed, so its bytes and the program's other output
// land in order, when the caller handed it over (caller_descriptor), and
// refused otherwise. A path of output_guarded, a stream or descriptor open on
// a file the run keeps (guarded_descriptor, checked on the descriptor that is
// written), or another file that is no regular file (a directory, a link to
// one), is refused at the moment of the write; so is a file the user may not
// write, as ">" refuses it. A file replaced keeps its permission bits (and
// its owner and group where they may be given); a new one takes the umask's.
// 1 when the file was written. Otherwise 0, after "[tag] Refusing to
// write over <file>: <path>", "[tag] Not a regular file: <path>", "[tag] No
// reader on the pipe: <path>", "[tag] Not an open descriptor: <path>",
// "[tag] Not a descriptor the caller opened: <path>", "[tag] Cannot open for
// write: <path>" or "[tag] Write failed: <path>" on stderr (no message with a
// null tag: the caller names the file) and a failure of the run counted as
// failure says; the temporary file is gone and the old file, if any, is
// unchanged.
int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write,
                         int guard = GUARD_ALL, Failure failure = Failure::Counted);
int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag,
                          int guard = GUARD_ALL);
// A file written while the run goes on (the recording): made as above and
// renamed over the path at once, then written through the stream returned;
// null after the writer's message.
FILE* open_output_stream(const char* path, const char* tag, int guard);
// The output being written now, for a stop that finds the run held in one
// of its writes: set for the time of a write (the writer's, the
// recording's, the smoke report's), the one it interrupted back after it.
class OutputBeingWritten {
public:
    OutputBeingWritten(const char* tag, const char* path);
    ~OutputBeingWritten();
    OutputBeingWritten(const OutputBeingWritten&) = delete;
    OutputBeingWritten& operator=(const OutputBeingWritten&) = delete;

private:
    int previous_;
};
// The tag and path of the output being written; false when none is. Safe in
// a signal handler, on any thread: the text was copied before it was
// published, and stays until several later outputs have come.
bool output_being_written(const char** tag, const char** path);
// A regular file opened for binary reading, without waiting on a named pipe;
// null when it cannot be opened or is something else (a directory, a device
// or a pipe, which may never end).
FILE* fopen_regular(const char* path);
// An input the user named (a script, a state, an image): fopen_regular, and
// when it fails one line on stderr, "[tag] Cannot open: <path>" or "[tag]
// Not a regular file: <path>".
FILE* open_input(const char* path, const char* tag);
// Skips a UTF-8 byte-order mark at the start of a text stream.
void skip_utf8_bom(FILE* f);
// How one line of a text file was read.
enum class TextLine { Ok, TooLong, HasNul, End };
// Reads one line into buffer (room for max_chars + 2 bytes), without its
// line end and a carriage return before it. A line longer than max_chars,
// or one that holds a NUL byte, is read to its end and reported, never
// split; the buffer then holds nothing to use.
TextLine read_text_line(FILE* f, char* buffer, size_t max_chars);
