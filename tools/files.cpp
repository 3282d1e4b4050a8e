// Files of the tools. Output files are written whole in their path's folder and then renamed over it, so a
// reader never sees half a file and a failed write leaves the old one; a file the run must keep is never
// replaced. An output named by a device or a pipe is written to as a stream, one named by a descriptor the
// caller handed over (/dev/stdout) through that descriptor. Inputs are read only when they are regular files,
// up to the end they had when opened. A failed output counts as a failure of the run unless its writer says
// otherwise.
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/caller_descriptors.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/waiting_stream.h"

namespace {

// Names tried before giving up: each one that exists is skipped.
constexpr int TEMP_NAME_TRIES = 100;
// ".tmp" and the unique ending of a temporary name.
constexpr size_t TEMP_SUFFIX = 4 + 6;
// The owner's bits: a file that replaces another is made with them alone (those of them a create asks for a
// new file), as sed -i makes its own, so no one else opens it before it has the old file's access.
constexpr mode_t OWNER_BITS = S_IRWXU;
// The bits a create asks for a new file, as ">" does.
constexpr mode_t CREATE_BITS = 0666;

// The temporary files of the writes under way, which a run given up at a stop removes as it ends. A write
// takes a slot before its file exists and gives it back only once the file was renamed over its path or
// removed. While the slot is taken the remover may not read it; once named, the slot holds the folder (a
// descriptor, whatever links on the way change later), the name in it, and the file's device and inode as
// soon as they are known. The folder and the name are written only while the slot is taken and read by the
// remover only once it took the slot from named to removing, which no writer undoes: neither sees half of the
// other's text, and a slot the remover took keeps its folder open.
enum TempSlotState : int { TEMP_FREE, TEMP_TAKEN, TEMP_NAMED, TEMP_REMOVING };
struct TempSlot {
    std::atomic<int> state{TEMP_FREE};
    int dir = -1;
    char name[NAME_MAX + 1];
    std::atomic<bool> known{false};
    std::atomic<uint64_t> dev{0};
    std::atomic<uint64_t> ino{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);
// More than are ever made at once: the writes go one at a time, each with
// its file.
TempSlot temp_slots[4];

// Removes the slot's entry when it is the one the run made: the same device and inode, never another put at
// that name. Before they are known (a file whose create has not returned) the entry is taken for the run's
// while it is an empty regular file. A create another thread has under way in the file system as this looks
// finds nothing yet, and the file it then makes stays. Async-signal-safe.
void remove_own(const TempSlot& slot) {
    struct stat st;
    if (fstatat(slot.dir, slot.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool own = slot.known.load() ? st.st_dev == slot.dev.load() && st.st_ino == slot.ino.load()
                                       : S_ISREG(st.st_mode) && st.st_size == 0;
    if (own) unlinkat(slot.dir, slot.name, 0);
}

// The new file, fd, that replaces old takes old's owner and group, as a file written in place keeps them
// (root gives it back to its owner, a user may give it a group of theirs): both at once, or where that is
// refused, each alone, as a file system may refuse one and let the other (bindfs --chgrp-deny refuses root a
// change of group). In now, what the file system then shows of it: a change refused, or taken without being
// made, is seen there. False, with errno set, when that cannot be read.
bool keep_owner(int fd, const struct stat& old, struct stat* now) {
    if (fstat(fd, now) != 0) return false;
    if (now->st_uid == old.st_uid && now->st_gid == old.st_gid) return true;
    const auto change = [fd](uid_t uid, gid_t gid) { return fchown(fd, uid, gid) == 0; };
    if (!change(old.st_uid, old.st_gid)) {
        change(old.st_uid, static_cast<gid_t>(-1));
        change(static_cast<uid_t>(-1), old.st_gid);
    }
    return fstat(fd, now) == 0;
}

// An ACL as its extended attribute holds it: a version, then entries of 8
// bytes, little-endian: tag, permissions, id.
constexpr size_t ACL_HEADER = 4, ACL_ENTRY = 8;

unsigned acl_tag(const std::vector<unsigned char>& acl, size_t at) { return acl[at] | acl[at + 1] << 8; }

// The bits acl gives a file: its owner's, mask's (or, without a mask, its
// group's) and others' entries; with effective, its group's entry under the
// mask, what a file without an ACL may grant its group.
mode_t acl_bits(const std::vector<unsigned char>& acl, bool effective = false) {
    mode_t owner = 0, group = 0, mask = 0, other = 0;
    bool masked = false;
    for (size_t at = ACL_HEADER; at + ACL_ENTRY <= acl.size(); at += ACL_ENTRY) {
        const unsigned tag = acl_tag(acl, at);
        const mode_t perm = acl[at + 2] & 7;
        if (tag == ACL_USER_OBJ) owner = perm;
        if (tag == ACL_GROUP_OBJ) group = perm;
        if (tag == ACL_MASK) {
            mask = perm;
            masked = true;
        }
        if (tag == ACL_OTHER) other = perm;
    }
    return owner << 6 | (masked ? mask & (effective ? group : 7) : group) << 3 | other;
}

// The ACL of bits alone, as sed -i gives a file bits: its owner's, group's and others' entries.
std::vector<unsigned char> acl_of_bits(mode_t bits) {
    std::vector<unsigned char> acl = {POSIX_ACL_XATTR_VERSION, 0, 0, 0};
    for (const unsigned tag : {ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_OTHER}) {
        const unsigned shift = tag == ACL_USER_OBJ ? 6 : tag == ACL_GROUP_OBJ ? 3 : 0;
        acl.insert(acl.end(), {static_cast<unsigned char>(tag), 0, static_cast<unsigned char>(bits >> shift & 7), 0,
                               255, 255, 255, 255});
    }
    return acl;
}

// The permissions of acl's entry with that tag (the owning group's, the
// others', the mask): read, or cut to those of perm.
unsigned acl_perm(const std::vector<unsigned char>& acl, unsigned tag) {
    for (size_t at = ACL_HEADER; at + ACL_ENTRY <= acl.size(); at += ACL_ENTRY)
        if (acl_tag(acl, at) == tag) return acl[at + 2] & 7;
    return 0;
}
void limit_entry(std::vector<unsigned char>* acl, unsigned tag, unsigned perm) {
    for (size_t at = ACL_HEADER; at + ACL_ENTRY <= acl->size(); at += ACL_ENTRY)
        if (acl_tag(*acl, at) == tag) (*acl)[at + 2] = static_cast<unsigned char>((*acl)[at + 2] & perm);
}

// True where the kernel may keep a file's ACL without checking it: a FUSE file system checks the bits alone
// unless it handles ACLs itself, which cannot be told from outside. There the mask's bits are the owning
// group's, so a group not kept cuts the mask too.
bool acl_maybe_unchecked(int fd) {
    struct statfs fs;
    return fstatfs(fd, &fs) != 0 || fs.f_type == FUSE_SUPER_MAGIC;
}

// The temporary file of one write: "<name>.tmpXXXXXX" beside the path, made anew (O_EXCL, which refuses any
// entry at the name, a link too) in the folder the verdict opened, as GNU sed's -i and git's lock files make
// theirs. A new file is made as ">" makes one there. A file that replaces another is made with its owner's
// bits alone, as sed -i makes its own; it gets the old file's owner and group, then its ACL and bits,
// and one check, all before its first byte (no_wider: as made, once its owner is given and once it has its
// access). Only then is it written and renamed over the path. Its slot is taken before the file exists and
// given back on every way out, after what was left unfinished is removed.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Makes the file the verdict v (Replace) asks for, in its folder, which it takes: one that replaces v's old
    // file with the access it is to have, or a new one. Its descriptor, or -1 with errno set (0 when no slot is
    // free), what was made removed as this goes.
    int create(const OutputVerdict& v);
    // True once create made the file: the write goes through it.
    bool in_use() const { return in_use_; }
    // Renames the file over the path: the write is done. Then, with a tag, the line of bits it could not be
    // given.
    bool put_in_place(const char* tag, const char* path);

private:
    // Makes the file under a unique temporary name beside the path, as a create asking mode there makes it,
    // its slot named before it exists: its descriptor and, in st, its fstat; or -1 with errno set.
    int make(mode_t mode, struct stat* st);
    // Gives the file the access ACL and bits it is to have, checked; in shows_, the bits it then shows. False,
    // with errno set, when it grants more than the old file or a call fails.
    bool give_access(int fd);
    // The rule of a file that replaces another: as the file system shows it (shown, its ACL read back through
    // fd), it grants no one more than the old file does. False, with errno set (EPERM where it grants more).
    bool no_wider(int fd, const struct stat& shown) const;
    // What the old file grants a file of group gid: its bits and access ACL; true where its ACL gives the bits.
    bool old_grants(gid_t gid, mode_t* bits, std::vector<unsigned char>* acl) const;
    // The slot named (the entry may be there now) and back to taken, which fails once the remover took it.
    void publish();
    bool unpublish();
    // The next unique name to try.
    std::string next_name();

    int dir_ = -1;
    int slot_ = -1;
    bool in_use_ = false;
    bool named_ = false;  // the file is there under its temporary name, not yet renamed
    std::string final_;   // the path's name in the folder
    size_t keep_ = 0;     // bytes of final_ the temporary name keeps
    std::string temp_;    // the temporary name
    // It replaces old_, whose access ACL is old_acl_ (empty for none), on a file system that may keep an ACL
    // unchecked where acl_unchecked_; it is to have bits_ and acl_, what the old file grants a file of its
    // group, and shows shows_.
    struct stat old_ {};
    std::vector<unsigned char> old_acl_;
    bool acl_unchecked_ = false;
    mode_t bits_ = 0, shows_ = 0;
    std::vector<unsigned char> acl_;
};

// The writer takes the slot back from the remover before it removes the file itself: the remover never calls
// on an entry whose removal the writer has under way, which a file system that holds that call would hold
// too, past the stop's second. Where the remover took it, it reads the folder until the run ends.
TempFile::~TempFile() {
    if (slot_ < 0) {
        if (dir_ >= 0) close(dir_);
        return;
    }
    TempSlot& slot = temp_slots[slot_];
    int state = TEMP_NAMED;
    if (!slot.state.compare_exchange_strong(state, TEMP_TAKEN) && state == TEMP_REMOVING) return;
    if (named_) remove_own(slot);
    slot.state.store(TEMP_FREE);
    close(dir_);
}

void TempFile::publish() {
    std::memcpy(temp_slots[slot_].name, temp_.c_str(), temp_.size() + 1);
    temp_slots[slot_].dir = dir_;
    temp_slots[slot_].state.store(TEMP_NAMED);
}

bool TempFile::unpublish() {
    int named = TEMP_NAMED;
    return temp_slots[slot_].state.compare_exchange_strong(named, TEMP_TAKEN);
}

std::string TempFile::next_name() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    std::string name = final_.substr(0, keep_) + ".tmp";
    for (int k = 0; k < 6; ++k) name += letters[rng() % (sizeof letters - 1)];
    return name;
}

int TempFile::make(mode_t mode, struct stat* st) {
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        temp_ = next_name();
        // Named before it exists: a stop during the create finds it.
        publish();
        const int fd = openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        int error = errno;
        if (fd >= 0) {
            if (fstat(fd, st) == 0) {
                temp_slots[slot_].dev.store(st->st_dev);
                temp_slots[slot_].ino.store(st->st_ino);
                temp_slots[slot_].known.store(true);
                named_ = true;
                return fd;
            }
            // Made but not known: the cause is the fstat's, and the entry
            // goes while it is still the empty one made.
            error = errno;
            remove_own(temp_slots[slot_]);
            close(fd);
        }
        // Only a name taken already is tried again: any other cause ends
        // the write.
        if (!unpublish() || error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The folder the verdict opened is kept for every later step, with what it read of the old file there. The
// name is "<name>.tmp" and six letters, with <name> cut short (never inside a UTF-8 character) where that
// would pass the longest name the folder takes, so a temporary file fits wherever the final name does. A file
// that a check refuses, with no byte in it, is removed as the write ends.
int TempFile::create(const OutputVerdict& v) {
    dir_ = v.fd;
    final_ = v.name;
    old_ = v.old;
    old_acl_ = v.old_acl;
    for (int at = 0; slot_ < 0 && at < static_cast<int>(std::size(temp_slots)); ++at) {
        int free = TEMP_FREE;
        if (temp_slots[at].state.compare_exchange_strong(free, TEMP_TAKEN)) slot_ = at;
    }
    errno = 0;
    if (slot_ < 0) return -1;
    temp_slots[slot_].known.store(false);
    const long limit = fpathconf(dir_, _PC_NAME_MAX);
    const size_t name_max = limit > 0 && limit <= NAME_MAX ? static_cast<size_t>(limit) : NAME_MAX;
    keep_ = final_.size();
    if (keep_ + TEMP_SUFFIX > name_max) {
        keep_ = name_max > TEMP_SUFFIX ? name_max - TEMP_SUFFIX : 0;
        while (keep_ > 0 && (static_cast<unsigned char>(final_[keep_]) & 0xC0) == 0x80) --keep_;
    }
    struct stat made, now;
    if (!v.replaces) {
        const int fd = make(CREATE_BITS, &made);
        in_use_ = fd >= 0;
        return fd;
    }
    const int fd = make(OWNER_BITS & CREATE_BITS, &made);
    if (fd < 0) return -1;
    acl_unchecked_ = acl_maybe_unchecked(fd);
    // Others may open it from its create on, where a file system gives it bits of its own, and keep what they
    // opened.
    if (no_wider(fd, made) && keep_owner(fd, old_, &now) && no_wider(fd, now)) {
        old_grants(now.st_gid, &bits_, &acl_);
        in_use_ = give_access(fd);
        if (in_use_) return fd;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

// The ACL it is to have, set whole where it has another (which brings its bits); where it is to have none and
// does not show its bits or has another (a default ACL of the folder gave it one), an ACL of those bits
// alone, as sed -i gives them (a file system keeps such an ACL as the mode): nothing is asked where it shows
// what it is to have (a mount that shows the same bits on every file shows them on the file below at once).
// Then, only where it does not show its bits, a chmod: where ACLs are refused or kept by no file system there.
// A change refused is left to the check: it is kept where, as the file system shows it, it grants no more
// than the old file, whatever bits it shows; otherwise EPERM, or the cause of a call that failed but for a
// refusal.
bool TempFile::give_access(int fd) {
    std::vector<unsigned char> has;
    struct stat st;
    if (!read_acl(fd, nullptr, &has) || fstat(fd, &st) != 0) return false;
    if (has != acl_ || (acl_.empty() && (st.st_mode & 07777) != bits_)) {
        const std::vector<unsigned char> acl = acl_.empty() ? acl_of_bits(bits_) : acl_;
        if ((fsetxattr(fd, ACCESS_ACL, acl.data(), acl.size(), 0) != 0 && errno != EPERM && errno != EOPNOTSUPP) ||
            fstat(fd, &st) != 0)
            return false;
    }
    if ((st.st_mode & 07777) != bits_ && ((fchmod(fd, bits_) != 0 && errno != EPERM) || fstat(fd, &st) != 0))
        return false;
    shows_ = st.st_mode & 07777;
    return no_wider(fd, st);
}

bool TempFile::put_in_place(const char* tag, const char* path) {
    if (renameat(dir_, temp_.c_str(), dir_, final_.c_str()) != 0) return false;
    named_ = false;
    // It has others, as a file sed -i writes there has: said, not failed.
    if (tag && shows_ != bits_)
        std::fprintf(stderr, "[%s] Saved with mode %04o, as the file system would not set %04o: %s\n", tag,
                     static_cast<unsigned>(shows_), static_cast<unsigned>(bits_), printable(path).c_str());
    return true;
}

// The old file's bits (never the set-user and set-group bits) and its ACL, whose owner's, mask (or group's)
// and others' entries are then the bits, as a file system that checks the ACL shows them. One that shows bits
// of its own beside it (a mount of fixed modes) grants what those show: it is judged by them, as a file
// without an ACL (false). A group that is not the old file's, whose members the old file may have taken for
// others, and the old group's members, others now, get no more than the old file gave both its group and
// others: the group's and others' bits, or ACL entries, cut to those; on FUSE, which may keep an ACL
// unchecked, the mask too.
bool TempFile::old_grants(gid_t gid, mode_t* bits, std::vector<unsigned char>* acl) const {
    *acl = old_acl_;
    const bool by_acl = !acl->empty() && acl_bits(*acl) == (old_.st_mode & 0777);
    if (!acl->empty()) {
        const unsigned both = acl_perm(*acl, ACL_GROUP_OBJ) & acl_perm(*acl, ACL_OTHER);
        for (const unsigned tag : {ACL_GROUP_OBJ, ACL_OTHER, ACL_MASK})
            if (gid != old_.st_gid && (tag != ACL_MASK || acl_unchecked_)) limit_entry(acl, tag, both);
    }
    const mode_t both = old_.st_mode >> 3 & old_.st_mode & 7;
    *bits = by_acl ? acl_bits(*acl) : old_.st_mode & (gid == old_.st_gid ? 0777 : 0700 | both << 3 | both);
    return by_acl;
}

// Its owner is the old file's or the writer (who writes its bytes); no one else gets anything (the owner's
// bits alone: with an ACL, a mask of none), or no more than the old file grants a file of its group, under
// that same ACL or none.
bool TempFile::no_wider(int fd, const struct stat& shown) const {
    const bool owner = shown.st_uid == old_.st_uid || shown.st_uid == geteuid();
    const mode_t others = shown.st_mode & 07777 & ~OWNER_BITS;
    if (owner && others == 0) return true;
    mode_t bits = 0;
    std::vector<unsigned char> grant, has;
    const bool by_acl = old_grants(shown.st_gid, &bits, &grant);
    if (!read_acl(fd, nullptr, &has)) return false;
    if (has.empty() && by_acl) bits = acl_bits(grant, true);
    if (owner && (others & ~bits) == 0 && (has == grant || has.empty())) return true;
    errno = EPERM;
    return false;
}

// Null after the message (with a tag) and, when it counts, a failure of the run.
FILE* refuse(const char* tag, const char* what, const char* path, Failure failure) {
    if (tag) std::fprintf(stderr, "[%s] %s: %s\n", tag, what, printable(path).c_str());
    if (failure == Failure::Counted) run_failures += 1;
    return nullptr;
}

// 0 after "[tag] Write failed (<cause>): <path>" (with a tag) and, when it
// counts, a failure of the run.
int write_failed(const char* tag, const char* path, int error, Failure failure) {
    if (tag) report_write_failed(tag, path, error);
    if (failure == Failure::Counted) run_failures += 1;
    return 0;
}

// The first step of every output: the verdict on it, acted on. A device, a pipe or a descriptor is written as
// a stream (nothing made in temp); a file through a temporary file made beside it. Null after the verdict's
// words (with a tag) and, when it counts, a failure of the run.
FILE* begin_output(const char* path, const char* tag, int guard, Failure failure, TempFile* temp) {
    // A reader that goes away fails the write instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    const OutputVerdict verdict = output_verdict(path, guard);
    FILE* f = nullptr;
    switch (verdict.action) {
        case OutputVerdict::Action::Refuse:
            return refuse(tag, verdict.refusal.c_str(), path, failure);
        case OutputVerdict::Action::Stream: {
            // Opened without waiting; its writes wait.
            const int flags = fcntl(verdict.fd, F_GETFL);
            f = flags != -1 && fcntl(verdict.fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(verdict.fd, "wb")
                                                                                     : nullptr;
            break;
        }
        case OutputVerdict::Action::CallerDescriptor:
            // After what stdio holds for stdout and stderr, so the output's
            // bytes land in order with the program's other lines. The copy
            // shares the caller's flags, O_NONBLOCK too: its writes wait.
            std::fflush(stdout);
            std::fflush(stderr);
            f = open_waiting_stream(verdict.fd, true);
            break;
        case OutputVerdict::Action::Replace: {
            errno = 0;
            const int fd = temp->create(verdict);
            f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
            if (f) return f;
            // Taken before the clean-up, which may set it (temp's, as the
            // caller's scope ends, removes what was made).
            const int error = errno;
            if (fd >= 0) close(fd);
            return refuse(tag, cannot_open_for_write(error).c_str(), path, failure);
        }
    }
    if (!f) {
        const int error = errno;
        close(verdict.fd);
        return refuse(tag, cannot_open_for_write(error).c_str(), path, failure);
    }
    return f;
}

// The outputs being written, newest last: each in a slot of its own, copied
// there before its number is published, so a signal handler reads a whole
// text however the writes go on meanwhile.
struct WritingSlot {
    char tag[32];
    char path[PATH_MAX + 1];
};
constexpr int WRITING_SLOTS = 8;
WritingSlot writing_slots[WRITING_SLOTS];
int writing_next = 0;
std::atomic<int> writing_now{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void copy_cut(char* to, size_t size, const char* text) {
    size_t n = 0;
    for (; text[n] && n + 1 < size; ++n) to[n] = text[n];
    to[n] = 0;
}

}  // namespace

OutputBeingWritten::OutputBeingWritten(const char* tag, const char* path) : previous_(writing_now.load()) {
    const int slot = writing_next;
    writing_next = (writing_next + 1) % WRITING_SLOTS;
    copy_cut(writing_slots[slot].tag, sizeof writing_slots[slot].tag, tag ? tag : "Runner");
    copy_cut(writing_slots[slot].path, sizeof writing_slots[slot].path, path);
    writing_now.store(slot);
}

OutputBeingWritten::~OutputBeingWritten() { writing_now.store(previous_); }

bool output_being_written(const char** tag, const char** path) {
    const int slot = writing_now.load();
    if (slot < 0) return false;
    *tag = writing_slots[slot].tag;
    *path = writing_slots[slot].path;
    return true;
}

bool output_guarded(const char* path, const char* tag, int guard) {
    const std::string refusal = kept_file_refusal(path, guard);
    if (refusal.empty()) return false;
    refuse(tag, refusal.c_str(), path, Failure::Counted);
    return true;
}

namespace {

// True when fd is the caller's and open on something that is no regular file (a terminal, a pipe, a socket, a
// device): no file the run keeps, and a stream the caller reads. The /dev/null the program put on a
// descriptor the caller closed is no stream of the caller's.
bool callers_non_file_stream(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && caller_descriptor(fd, fd);
}

}  // namespace

void write_line_to_callers_non_file_stream(const std::string& line) {
    if (callers_non_file_stream(STDERR_FILENO))
        std::fprintf(stderr, "%s\n", line.c_str());
    else if (callers_non_file_stream(STDOUT_FILENO))
        std::fprintf(stdout, "%s\n", line.c_str());
}

bool empty_name_refused(const char* path, const char* tag) {
    if (*path) return false;
    std::fprintf(stderr, "[%s] Empty file name: \"\"\n", tag);
    return true;
}

bool standard_streams_clear(const char* tag) {
    const std::string out = standard_stream_refusal(STDOUT_FILENO);
    const std::string err = standard_stream_refusal(STDERR_FILENO);
    if (out.empty() && err.empty()) return true;
    // Named on the other stream, when that one is free.
    if (!out.empty() && err.empty()) std::fprintf(stderr, "[%s] %s: stdout\n", tag, out.c_str());
    if (!err.empty() && out.empty()) std::fprintf(stdout, "[%s] %s: stderr\n", tag, err.c_str());
    return false;
}

int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard,
                         Failure failure) {
    const OutputBeingWritten writing(tag, path);
    TempFile temp;
    FILE* f = begin_output(path, tag, guard, failure, &temp);
    if (!f) return 0;
    // Each step runs once the ones before went through, but the flush and
    // the close, which always do; the cause is the first failed call's:
    // errno is cleared before each step and read after one that failed.
    bool ok = true;
    int error = 0;
    const auto took = [&](bool done) {
        if (!done && error == 0) error = errno;
        ok = done && ok;
        errno = 0;
    };
    errno = 0;
    took(write(f));
    took(std::fflush(f) == 0);
    // Renamed only once closed: a close that fails leaves the old file.
    took(std::fclose(f) == 0);
    if (ok && temp.in_use()) took(temp.put_in_place(tag, path));
    return ok ? 1 : write_failed(tag, path, error, failure);
}

FILE* open_output_stream(const char* path, const char* tag, int guard) {
    TempFile temp;
    FILE* f = begin_output(path, tag, guard, Failure::Counted, &temp);
    if (f && temp.in_use() && !temp.put_in_place(tag, path)) {
        const int error = errno;
        std::fclose(f);
        write_failed(tag, path, error, Failure::Counted);
        return nullptr;
    }
    return f;
}

void remove_unfinished_temp_files() {
    const int error = errno;
    for (TempSlot& slot : temp_slots) {
        int named = TEMP_NAMED;
        if (slot.state.compare_exchange_strong(named, TEMP_REMOVING)) remove_own(slot);
    }
    errno = error;
}

int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag, int guard) {
    return write_file_replacing(
        path.c_str(), tag, [&](FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; }, guard);
}

namespace {

// An input read up to the end it had when it was opened: what is added to
// the file meanwhile (the run's own lines, were stderr appended to it) is
// never read, so no input grows while it is read.
struct BoundedInput {
    int fd;
    off_t end;
    off_t at;
};

ssize_t bounded_read(void* cookie, char* buffer, size_t size) {
    auto* in = static_cast<BoundedInput*>(cookie);
    if (in->at >= in->end) return 0;
    const size_t left = static_cast<size_t>(in->end - in->at);
    const ssize_t got = pread(in->fd, buffer, size < left ? size : left, in->at);
    if (got > 0) in->at += got;
    return got;
}

int bounded_seek(void* cookie, off64_t* offset, int whence) {
    auto* in = static_cast<BoundedInput*>(cookie);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? in->at : in->end;
    if ((*offset < 0 && base < -*offset) || (*offset > 0 && base > std::numeric_limits<off_t>::max() - *offset)) {
        errno = EINVAL;
        return -1;
    }
    in->at = base + *offset;
    *offset = in->at;
    return 0;
}

int bounded_close(void* cookie) {
    auto* in = static_cast<BoundedInput*>(cookie);
    const int status = close(in->fd);
    delete in;
    return status;
}

}  // namespace

FILE* fopen_regular(const char* path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    auto* in = new BoundedInput{fd, st.st_size, 0};
    FILE* f = fopencookie(in, "rb", {bounded_read, nullptr, bounded_seek, bounded_close});
    if (!f) {
        close(fd);
        delete in;
    }
    return f;
}

FILE* open_input(const char* path, const char* tag) {
    FILE* f = fopen_regular(path);
    if (f) return f;
    struct stat st;
    const bool other = stat(path, &st) == 0 && !S_ISREG(st.st_mode);
    std::fprintf(stderr, "[%s] %s: %s\n", tag, other ? "Not a regular file" : "Cannot open", printable(path).c_str());
    return nullptr;
}

void skip_utf8_bom(FILE* f) {
    const long start = std::ftell(f);
    unsigned char head[3];
    if (std::fread(head, 1, 3, f) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
    std::clearerr(f);
    std::fseek(f, start, SEEK_SET);
}
