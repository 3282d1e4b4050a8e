// Whether an output may be written, and how: the one place that decides
// it, for a file, a stream or a descriptor, against the files a run keeps.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// Files that no other output of a run may replace: every file the run reads
// or may write as its own. An output of the program's own is written with
// the flag of its file left out.
enum GuardedFile : int {
    GUARD_IMAGE = 1,
    GUARD_SCRIPT = 2,
    GUARD_LOADED_STATE = 4,
    GUARD_RECORDING = 8,
    GUARD_REPORT = 16,
    GUARD_ROM_CFG = 32,
    GUARD_KEYBINDS = 64,
    GUARD_QUICKSAVE = 128,
    GUARD_DEBUG_INI = 256,
    GUARD_LOGS = 512,              // bail_trace.log, .dispatch_misses.log and the two traces in C:/temp
    GUARD_RECORDING_COPIES = 1024, // "<recording>.<n>.sav"
    GUARD_ALL = GUARD_RECORDING_COPIES * 2 - 1,  // every flag up to the last
};
// True when a look-up failed with error because no file is there: nothing
// at the path, a part of it no folder, a path too long or a chain of links
// without end. Any other failure (a folder that may not be searched, too many
// open files, a failed read) leaves open whether a file is there.
bool error_means_no_file(int error);
// The absolute path with every directory and link that exists resolved and
// the rest taken as written, so that two spellings of one file are one;
// empty when it cannot be formed.
std::string resolved_path(const char* path);
// What an output's path leads to, followed link by link.
enum class OutputKind {
    File,              // a regular file, a link to one, or nothing yet: a file to write
    Stream,            // a character device, a named pipe, or a descriptor of another process
    Descriptor,        // an open descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
    ClosedDescriptor,  // a descriptor of this process that is not open
    GoneProcessEntry,  // an entry of the process file system that is not there
};
struct OutputTarget {
    OutputKind kind;
    int fd;  // the descriptor of Descriptor and ClosedDescriptor, else -1
};
OutputTarget output_target(const char* path);
// The name of the file path names when which includes it ("the ROM image",
// "the script", "the loaded state", "the recording", "the smoke report",
// "rom.cfg", "keybinds.ini", "the quick save", "debug.ini", a log's name or
// "a state the recording loads"): for a file to write (output_target is
// File), the same path once directories and links are resolved (whether or
// not the files exist yet) or the same device and inode; for a descriptor
// (of this process or another) or a link to one, the same device and inode
// as the regular file it is open on. Null when it names none of them, for a
// descriptor of this process that the caller did not hand over (the writer
// refuses it), and for a device or a pipe: two outputs may share a device or
// a stream, and the recording and the report that are streams themselves are
// left out for an output that is one.
const char* guarded_file(const char* path, int which);
// The same for a descriptor opened to write an output: the kept file it is
// open on, by device and inode, when it is a regular file; stream as for an
// output named by a descriptor or a device.
const char* guarded_descriptor(int fd, int which, bool stream);
// The path of the n-th state copy the recording at path keeps beside it
// ("<path>.<n>.sav", n from 1): the only names taken for the recording's
// copies.
std::string recording_copy_path(const char* recording, int32_t n);
// The files a run reads or writes as its own, besides the image
// (debug_state.rom_path), "debug.ini" and the logs: set by the runner once
// its options are read; null where there is none.
struct GuardedPaths {
    const char* script;
    const char* loaded_state;
    const char* recording;
    const char* report;
    const char* rom_cfg;
    const char* keybinds;   // filled in when the bindings are located
    const char* quicksave;
};
extern GuardedPaths guarded_paths;

// The verdict on an output: how it is written, or why it is refused.
struct OutputVerdict {
    enum class Action {
        Replace,           // a file written whole beside the path and renamed over it
        Stream,            // a device, a pipe or another process's descriptor, open in fd
        CallerDescriptor,  // a copy in fd of a descriptor the caller handed over
        Refuse,
    };
    Action action = Action::Refuse;
    // Refuse: the words before the path ("Refusing to write over the
    // script", "Not a regular file", "Cannot open for write (Permission
    // denied)" ...).
    std::string refusal;
    // Stream and CallerDescriptor: the descriptor to write through, open for
    // writing and checked. Replace: the path's folder (O_PATH), opened once
    // before anything is asked of the old file, where the new file is made
    // and renamed over name. Whoever acts on the verdict closes it.
    int fd = -1;
    // Replace: the path's name in that folder and, where it replaces an old
    // file there, a regular file (a link at the name is replaced as a new
    // file), that entry's fstat and access ACL (empty for none).
    std::string name;
    bool replaces = false;
    struct stat old{};
    std::vector<unsigned char> old_acl;
};
// The verdict on writing path, for an output that may not replace the kept
// files of guard. A device or a pipe is opened at its end without waiting
// for a reader, a descriptor of the process copied, and what either is open
// on is checked on the descriptor itself. A file's folder is opened once,
// and every question of the old file (its kind, owner, group, bits, ACL,
// whether the user may write it) is asked of its entry there. Refused: a
// kept file (by path or by device and inode, through a link or a
// descriptor), a descriptor that is not open or that the caller did not hand
// over, a pipe without a reader, anything else that is no regular file, a
// file the user may not write (as ">" refuses it), one in a sticky folder
// that only its owner may replace, and one whose ACL cannot be read.
OutputVerdict output_verdict(const char* path, int guard);
// The extended attribute that holds a file's access ACL.
inline constexpr const char* ACCESS_ACL = "system.posix_acl_access";
// The access ACL of the open file fd; with path too, of the entry path in
// the folder fd, not followed (ENOSYS before Linux 6.13); where fd is -1, of
// the file at path (links followed); in acl: empty where it has none or its
// file system keeps none. False, with errno set, when it cannot be read:
// never taken for none.
bool read_acl(int fd, const char* path, std::vector<unsigned char>* acl);
// The words of a refusal for path as a kept file of guard alone
// ("Refusing to write over <file>"); empty when it names none: the check
// made before a run for the outputs it will write then.
std::string kept_file_refusal(const char* path, int guard);
// Why the files the run keeps (those of which) cannot all be told apart
// from other files, "" when they can: one of them cannot be looked up for
// another cause than its absence (error_means_no_file), or the recording's folder
// cannot be listed for its copies. The one verdict on it: a run that starts
// so ends at once, and while it lasts mid-run the guard takes any regular
// file for a kept one ("what may be a file the run keeps").
std::string kept_files_lookup_failure(int which = GUARD_ALL);
// The same for a standard stream the run writes its lines to (stdout,
// stderr): the kept file it is open on, by device and inode, where the
// recording and the report that go to a stream themselves are left out.
std::string standard_stream_refusal(int fd);
