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
// recording, "rom.cfg", "keybinds.ini"): the verdict on the path
// (output_verdict) is asked once and acted on. It opens the path's folder
// once and reads the old file as the entry of that name there. The bytes go
// into a file "<name>.tmpXXXXXX" made anew in that folder (a unique name
// that fits wherever the path's name fits), then renamed over the name
// there. A new file is made as a create there makes it (as ">" does). A
// file that replaces another is made with its owner's bits alone (as "sed
// -i" makes its own); it gets the old file's owner and group where they may
// be given, then its access ACL or, where it had none, an access ACL of its
// permission bits alone (never the set-user and set-group bits), as "sed -i"
// gives them, and a chmod where no ACL is kept, each only where it does not
// show them already; a change refused is left to the check. A group not
// kept, and others, get no more than the old file gave both its group and
// others. Its first byte comes only once, as the file system shows it
// (owner, group, bits, ACL), it grants no one but its owner more than the
// old file, as made, once its owner is given and once it has its access: no
// one the finished file keeps out opens it to read a byte. Where nothing
// gives it the old file's bits, it keeps those it shows, and once it is in
// place "[tag] Saved with mode <bits>, as the file system would not set
// <bits it was to have>: <path>" is on stderr (none with a null tag), no
// failure.
// A device, a pipe or another process's descriptor is written to as a stream,
// with nothing made or renamed; a descriptor the caller handed over through
// the copy the verdict made, after stdio's stdout and stderr are flushed, so
// its bytes and the program's other output land in order.
// 1 when the file was written. Otherwise 0, after "[tag] <the verdict's
// words>: <path>" ("Refusing to write over <file>", "Not a regular file",
// "No reader on the pipe", "Not an open descriptor", "Not a descriptor the
// caller opened", "Cannot open for write (<cause>)" (cannot_open_for_write:
// "Cannot open for write (Read-only file system)"), "The folder lets only
// the file's owner replace it") or, for a write, flush, close or rename that
// failed, "[tag] Write failed (<cause>): <path>" (report_write_failed) on
// stderr (no message with a null tag: the caller names the file) and a
// failure of the run counted as failure says; the old file, if any, is
// unchanged, and what the write made is gone. A file that cannot be made,
// given its owner, or read back, whose ACL or chmod fails but for a refusal,
// or that grants more than the old file, is refused before its first byte:
// "Cannot open for write (<cause>)", "Operation not permitted" where it
// grants more.
// A write a stop gives up in any of its calls leaves no temporary file
// either (remove_unfinished_temp_files), but for a call the kernel itself
// holds past the stop's second (a frozen file system): a create may leave
// its file, empty, beside the path, and a rename over the path may have put
// the file in place. A write holds two descriptors while its file is made,
// the folder's and the file's.
int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write,
                         int guard = GUARD_ALL, Failure failure = Failure::Counted);
int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag,
                          int guard = GUARD_ALL);
// True when path names a file the run keeps (kept_file_refusal): then
// "[tag] Refusing to write over <file>: <path>" is on stderr (none with a
// null tag) and a failure of the run is counted.
bool output_guarded(const char* path, const char* tag, int guard);
// False when stdout or stderr is open on a file the run keeps, after
// "[tag] Refusing to write over <file>: stdout" (or ": stderr") on the other
// stream when that one is on no such file: the run ends before a line of it
// lands in one.
bool standard_streams_clear(const char* tag);
// A whole line for a run that cannot learn every file it keeps (rom.cfg
// gives no path, kept_files_lookup_failure): on stderr when that is no
// regular file, else on stdout when that is none, else nowhere, since any
// regular file may then be one the run keeps. Only a stream the caller
// handed over takes it: not the /dev/null put on one the caller closed.
void write_line_to_callers_non_file_stream(const std::string& line);
// True when path is empty, after "[tag] Empty file name: \"\"" on stderr:
// the one refusal of an empty name the user gave for a file (the smoke
// report, the recording, the script). The caller counts the failure.
bool empty_name_refused(const char* path, const char* tag);
// A file written while the run goes on (the recording): made as above and
// renamed over the path at once, then written through the stream returned;
// null after the writer's message.
FILE* open_output_stream(const char* path, const char* tag, int guard);
// Removes the temporary files of the writes under way, which a run given up
// at a stop leaves unfinished: each in the folder it was made in, and only
// while it is the file the run made (its device and inode), never another
// put at its name. Async-signal-safe, on any thread.
void remove_unfinished_temp_files();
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
// A regular file opened for binary reading, without waiting on a named pipe,
// and read only up to the end it had when it was opened (what is added later
// is never read, so no input grows while it is read); null when it cannot be
// opened or is something else (a directory, a device or a pipe, which may
// never end).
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
