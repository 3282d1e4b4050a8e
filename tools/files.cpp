// Files of the tools. Output files are written whole in their path's folder
// and then renamed over it, so a reader never sees half a file and a failed write
// leaves the old one; a file the run must keep is never replaced. An output
// named by a device or a pipe is written to as a stream instead, one named
// by a descriptor the caller handed to the process (/dev/stdout) through
// that descriptor.
// Input files are read only when they are regular files, and only up to
// the end they had when they were opened. An output that
// fails counts as a failure of the run unless its writer says otherwise.
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/posix_acl.h>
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
// The bits a temporary file others could open is made with: only its owner
// opens it until it is written whole and given the bits it is to have.
constexpr mode_t TEMP_BITS = 0600;
// The bits a create asks for a new file, as ">" does.
constexpr mode_t CREATE_BITS = 0666;
// The extended attributes that hold a file's access ACL and a folder's
// default ACL.
constexpr const char* ACCESS_ACL = "system.posix_acl_access";
constexpr const char* DEFAULT_ACL = "system.posix_acl_default";

// The temporary files of the writes under way, which a run given up at a
// stop removes as it ends. A write takes a slot before its file exists and
// gives it back only once the file was renamed over its path or removed.
// While the slot is taken the file has no name, or none the remover may
// read yet; once named, the slot holds the folder (a descriptor, whatever
// links on the way change later), the name in it, and the file's device and
// inode as soon as they are known. The folder and the name are written only
// while the slot is taken and read by the remover only once it took the slot
// from named to removing, which no writer undoes: neither sees half of the
// other's text, and a slot the remover took keeps its folder open. A slot
// may hold a folder of the write's own instead of its file (folder set): it
// goes once empty, after the files.
enum TempSlotState : int { TEMP_FREE, TEMP_TAKEN, TEMP_NAMED, TEMP_REMOVING };
struct TempSlot {
    std::atomic<int> state{TEMP_FREE};
    int dir = -1;
    char name[NAME_MAX + 1];
    std::atomic<bool> folder{false};
    std::atomic<bool> known{false};
    std::atomic<uint64_t> dev{0};
    std::atomic<uint64_t> ino{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);
// More than are ever made at once: the writes go one at a time, each with
// its file and at most one folder.
TempSlot temp_slots[4];

// Removes the slot's entry when it is the one the run made: the same
// device and inode, never another put at that name. Before they are known
// (a named file whose exclusive create has not returned) the entry is taken
// for the run's while it is an empty regular file (or, for a folder, any
// folder, which goes only while empty). A create or a link another thread
// has under way in the file system as this looks finds nothing yet, and the
// file it then makes stays. Async-signal-safe.
void remove_own(const TempSlot& slot) {
    struct stat st;
    if (fstatat(slot.dir, slot.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool folder = slot.folder.load();
    const bool own = slot.known.load() ? st.st_dev == slot.dev.load() && st.st_ino == slot.ino.load()
                     : folder         ? S_ISDIR(st.st_mode)
                                      : S_ISREG(st.st_mode) && st.st_size == 0;
    if (own) unlinkat(slot.dir, slot.name, folder ? AT_REMOVEDIR : 0);
}

// The temporary file of one write, beside its path: made unnamed where the
// file system allows, else under a unique name created exclusively; given
// its access, then named (an unnamed one linked in under its temporary
// name), then renamed over the path in the same folder, held open from the
// start. One that others could open (a named file, or one that replaces a
// file) is made with bits only its owner may open, given what it is to have
// once written. One that replaces a file keeps to one rule (no_wider) at
// each step: a named one that the file system shows others could open is
// removed unwritten and made again in a folder of its own that no one else
// may enter, from where it is renamed over the path. An unnamed new file,
// which no one else can open, is made as a create there makes a file, with
// the bits it keeps. Its slot is taken before the file exists and given back
// on every way out, after a file left unfinished is removed.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Makes the file that replaces old at the path (null for a new file) and
    // learns what it is to have once written: its descriptor, or -1 with
    // errno set (0 when no slot is free) when it cannot be made, or what it
    // is to have cannot be read (a file made is then removed).
    int create(const char* path, const struct stat* old);
    // True once create made the file.
    bool made() const { return made_; }
    // Gives the written file, through fd, still open, the access it is to
    // have, then its temporary name (give_access, name): an unnamed file is
    // never named before it has its access. False, with errno set, when
    // either fails.
    bool finish(int fd) { return give_access(fd) && name(fd); }
    // Renames the file over the path: the write is done.
    bool put_in_place();

private:
    // Gives the file the access ACL and bits it is to have. False, with
    // errno set, when it cannot have them.
    bool give_access(int fd) const;
    // Gives the whole file its temporary name (one made with a name keeps
    // it).
    bool name(int fd);
    // The file itself, unnamed or under its temporary name beside the path
    // (its fstat then in made).
    int make(const char* path, struct stat* made);
    // Makes an entry under a unique temporary name in folder (make(name):
    // its descriptor, or -1 with errno set), its slot k named before it
    // exists; its name in made_name, its fstat in st.
    template <typename Make>
    int make_named(int k, int folder, const Make& make, std::string* made_name, struct stat* st);
    // The file made again in a folder of its own beside the path.
    int make_apart();
    // Gives the file, *fd (made, as its create left it), the owner and group
    // of the old file at path where it may, made again apart where it must;
    // false, with errno set, when it cannot be.
    bool take_old_owner(int* fd, const char* path, const struct stat& made);
    // What the file, as now shows it, is to have: what the old file grants a
    // file of its group, and the bits the file system shows of its own.
    void learn(int fd, const struct stat& now);
    // The rule of a file that replaces another: as the file system shows it
    // (shown, its ACL read back through fd), it grants no one more than the
    // old file does. False, with errno set (EPERM where it grants more).
    bool no_wider(int fd, const struct stat& shown) const;
    // What the old file grants a file of group gid: its bits and access ACL.
    void old_grants(int fd, gid_t gid, mode_t* bits, std::vector<unsigned char>* acl) const;
    // Sets the bits a new file, fd, is to have. False, with errno set, when
    // they cannot be read.
    bool take_new_file_bits(int fd);
    // What a default ACL of the folder leaves of 0666.
    mode_t default_acl_bits() const;
    // Slot k taken; false when none is free.
    bool take_slot(int* k, bool folder);
    // Slot k named (the entry may be there now) and back to taken, which
    // fails once the remover took it.
    void publish(int k, int folder, const std::string& name);
    bool unpublish(int k);
    void know(int k, const struct stat& st);
    // Gives slot k back, its entry removed first where remove is true. False
    // when the remover took it: it then reads its folder until the run ends.
    bool give_back(int k, bool remove);
    // The next unique name to try.
    std::string next_name();

    std::string dir_path_;  // the folder as the path names it
    int dir_ = -1;
    int apart_ = -1;      // the file's own folder, where it is made apart
    int home_ = -1;       // the folder the file is in: dir_ or apart_
    int slot_ = -1;       // the file's
    int apart_slot_ = -1;  // its own folder's
    bool made_ = false;
    bool named_ = false;  // the file has its temporary name, not yet renamed
    std::string final_;   // the path's name in the folder
    size_t keep_ = 0;     // bytes of final_ the temporary name keeps
    std::string temp_;    // the temporary name
    mode_t bits_ = TEMP_BITS;
    // It replaces old_, whose access ACL is old_acl_ (empty for none): bits_
    // and acl_ are what the old file grants a file of its group, own_ the
    // bits the file system showed of its own once the file was made.
    bool replaces_ = false;
    struct stat old_ {};
    std::vector<unsigned char> old_acl_;
    std::vector<unsigned char> acl_;
    mode_t own_ = 0;
};

TempFile::~TempFile() {
    // An unfinished file goes before its slot, its own folder after it.
    const bool file_given_back = give_back(slot_, named_);
    if (!give_back(apart_slot_, true) || !file_given_back) return;
    if (apart_ >= 0) close(apart_);
    if (dir_ >= 0) close(dir_);
}

bool TempFile::give_back(int k, bool remove) {
    if (k < 0) return true;
    TempSlot& slot = temp_slots[k];
    if (remove) remove_own(slot);
    int state = slot.state.load();
    while (state != TEMP_REMOVING && !slot.state.compare_exchange_weak(state, TEMP_FREE)) {
    }
    return state != TEMP_REMOVING;
}

bool TempFile::take_slot(int* k, bool folder) {
    for (int at = 0; at < static_cast<int>(std::size(temp_slots)); ++at) {
        int free = TEMP_FREE;
        if (temp_slots[at].state.compare_exchange_strong(free, TEMP_TAKEN)) {
            temp_slots[at].folder.store(folder);
            temp_slots[at].known.store(false);
            *k = at;
            return true;
        }
    }
    errno = 0;
    return false;
}

void TempFile::publish(int k, int folder, const std::string& name) {
    std::memcpy(temp_slots[k].name, name.c_str(), name.size() + 1);
    temp_slots[k].dir = folder;
    temp_slots[k].state.store(TEMP_NAMED);
}

bool TempFile::unpublish(int k) {
    int named = TEMP_NAMED;
    return temp_slots[k].state.compare_exchange_strong(named, TEMP_TAKEN);
}

void TempFile::know(int k, const struct stat& st) {
    temp_slots[k].dev.store(st.st_dev);
    temp_slots[k].ino.store(st.st_ino);
    temp_slots[k].known.store(true);
}

std::string TempFile::next_name() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 rng{std::random_device{}()};
    std::string name = final_.substr(0, keep_) + ".tmp";
    for (int k = 0; k < 6; ++k) name += letters[rng() % (sizeof letters - 1)];
    return name;
}

template <typename Make>
int TempFile::make_named(int k, int folder, const Make& make, std::string* made_name, struct stat* st) {
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        *made_name = next_name();
        // Named before it exists: a stop during the create finds it.
        publish(k, folder, *made_name);
        const int fd = make(*made_name);
        int error = errno;
        if (fd >= 0) {
            if (fstat(fd, st) == 0) {
                know(k, *st);
                return fd;
            }
            // Made but not known: the cause is the fstat's, and the entry
            // goes while it is still the empty one made.
            error = errno;
            remove_own(temp_slots[k]);
            close(fd);
        }
        // Only a name taken already is tried again: any other cause ends
        // the write.
        if (!unpublish(k) || error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The folder is opened first, its descriptor kept for every later step. The
// name is "<name>.tmp" and six letters, with <name> cut short (never inside
// a UTF-8 character) where that would pass the longest name the folder
// takes, so a temporary file fits wherever the final name does.
int TempFile::make(const char* path, struct stat* made) {
    const std::string whole = path;
    const size_t slash = whole.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    final_ = whole.substr(slash == std::string::npos ? 0 : slash + 1);
    dir_path_ = dir;
    home_ = dir_ = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0 || !take_slot(&slot_, false)) return -1;
    const long limit = fpathconf(dir_, _PC_NAME_MAX);
    const size_t name_max = limit > 0 && limit <= NAME_MAX ? static_cast<size_t>(limit) : NAME_MAX;
    keep_ = final_.size();
    if (keep_ + TEMP_SUFFIX > name_max) {
        keep_ = name_max > TEMP_SUFFIX ? name_max - TEMP_SUFFIX : 0;
        while (keep_ > 0 && (static_cast<unsigned char>(final_[keep_]) & 0xC0) == 0x80) --keep_;
    }
    // An unnamed file is linked in through /proc; without it, or where the
    // file system makes no unnamed files, the file is made with its name.
    // No one else can open an unnamed file (but through /proc, which takes
    // the rights to trace the process): a new one is made as a create asking
    // 0666 there makes it, with the bits (and ACL) it is to keep.
    if (access("/proc/self/fd", X_OK) == 0) {
        const int fd = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, replaces_ ? TEMP_BITS : CREATE_BITS);
        if (fd >= 0) {
            made_ = true;
            return fd;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    const auto create = [this](const std::string& name) {
        return openat(home_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, TEMP_BITS);
    };
    const int fd = make_named(slot_, dir_, create, &temp_, made);
    made_ = named_ = fd >= 0;
    return fd;
}

// A folder of the file's own beside the path, made with its owner's bits
// alone: the file is made in it once the folder, as the file system shows
// it, is the writer's and lets no one else reach what it holds (search it).
// EPERM where it does: the file cannot be kept out of reach.
int TempFile::make_apart() {
    if (!take_slot(&apart_slot_, true)) return -1;
    const auto make_folder = [this](const std::string& name) {
        if (mkdirat(dir_, name.c_str(), S_IRWXU) != 0) return -1;
        const int fd = openat(dir_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        // The umask may have taken some of the owner's bits.
        if (fd >= 0) fchmod(fd, S_IRWXU);
        if (fd < 0) unlinkat(dir_, name.c_str(), AT_REMOVEDIR);
        errno = error;
        return fd;
    };
    std::string name;
    struct stat st;
    apart_ = make_named(apart_slot_, dir_, make_folder, &name, &st);
    if (apart_ < 0) return -1;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IXGRP | S_IXOTH)) != 0) {
        errno = EPERM;
        return -1;
    }
    home_ = apart_;
    const auto create = [this](const std::string& file) {
        return openat(home_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, TEMP_BITS);
    };
    return make_named(slot_, apart_, create, &temp_, &st);
}

int TempFile::create(const char* path, const struct stat* old) {
    replaces_ = old != nullptr;
    if (old) old_ = *old;
    struct stat made;
    int fd = make(path, &made);
    if (fd < 0 || (old ? take_old_owner(&fd, path, made) : take_new_file_bits(fd))) return fd;
    const int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    return -1;
}

// Once the file is written: the ACL it is to have, set whole, brings its
// bits; where it is to have none, one a default ACL of the folder gave goes.
// The bits come last: given before the ACL, they would widen the mask of the
// folder's entries for a while. They are given first without the bits the
// file system showed of its own once the file was made: a mount that shows
// them on every file whatever its bits below (bindfs --perms) then shows the
// bits the file is to have, the file below no wider than the old one below;
// where it shows less (a create that gave the file those bits for real), the
// bits themselves. They are read back, as a file system may take a change it
// does not make: a file that replaces one fails without them (but where it
// keeps bits of its own, not the owner's alone it was made with), or where
// it then breaks the rule; a new one keeps what its create gave there, never
// more than a create gives.
bool TempFile::give_access(int fd) const {
    if (replaces_ && !acl_.empty() && fsetxattr(fd, ACCESS_ACL, acl_.data(), acl_.size(), 0) != 0) return false;
    if (replaces_ && acl_.empty() && fremovexattr(fd, ACCESS_ACL) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return false;
    int error = fchmod(fd, bits_ & ~own_) == 0 ? 0 : errno;
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (own_ != 0 && (st.st_mode & 07777) != bits_) {
        error = fchmod(fd, bits_) == 0 ? 0 : errno;
        if (fstat(fd, &st) != 0) return false;
    }
    const mode_t has = st.st_mode & 07777;
    if (!replaces_) return true;
    const bool given = has == bits_ || (has & ~TEMP_BITS) != 0;
    if (given && no_wider(fd, st)) return true;
    // Not given, or wider: the cause is the fchmod's where it failed.
    if (!given || errno == EPERM) errno = error != 0 ? error : EPERM;
    return false;
}

bool TempFile::name(int fd) {
    if (named_) return true;
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    know(slot_, st);
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        temp_ = next_name();
        // Named with its identity before the link: a stop during it finds
        // the file, and only that one.
        publish(slot_, dir_, temp_);
        if (linkat(AT_FDCWD, proc, dir_, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            named_ = true;
            return true;
        }
        const int error = errno;
        if (!unpublish(slot_) || error != EEXIST) return false;
    }
    return false;
}

bool TempFile::put_in_place() {
    if (renameat(home_, temp_.c_str(), dir_, final_.c_str()) != 0) return false;
    named_ = false;
    return true;
}

// The new file, fd, that replaces old takes old's owner and group, as a file
// written in place keeps them (root gives it back to its owner, a user may
// give it a group of theirs): both at once, or where that is refused, each
// alone, as a file system may refuse one and let the other (bindfs
// --chgrp-deny refuses root a change of group). In now, what the file system
// then shows of it: a change refused, or taken without being made, is seen
// there. False, with errno set, when that cannot be read.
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

// An ACL of a file, read by get (getxattr's value and size), in acl: empty
// where it has none or the file system keeps none. False, with errno set,
// when it cannot be read.
template <typename Get>
bool read_acl_by(const Get& get, std::vector<unsigned char>* acl) {
    for (;;) {
        ssize_t size = get(nullptr, 0);
        if (size > 0) {
            acl->resize(static_cast<size_t>(size));
            size = get(acl->data(), acl->size());
        }
        if (size >= 0) {
            acl->resize(static_cast<size_t>(size));
            return true;
        }
        acl->clear();
        if (errno == ENODATA || errno == EOPNOTSUPP) return true;
        // ERANGE: it grew between the two reads.
        if (errno != ERANGE) return false;
    }
}

// The ACL name of the file at path (the link itself where follow is false).
bool read_acl(const char* path, const char* name, bool follow, std::vector<unsigned char>* acl) {
    const auto get = follow ? getxattr : lgetxattr;
    return read_acl_by([&](void* value, size_t size) { return get(path, name, value, size); }, acl);
}

// An ACL as its extended attribute holds it: a version, then entries of 8
// bytes, little-endian: tag, permissions, id.
constexpr size_t ACL_HEADER = 4, ACL_ENTRY = 8;

unsigned acl_tag(const std::vector<unsigned char>& acl, size_t at) { return acl[at] | acl[at + 1] << 8; }

// The bits acl gives a file: its owner's, mask's (or, without a mask, its
// group's) and others' entries.
mode_t acl_bits(const std::vector<unsigned char>& acl) {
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
    return owner << 6 | (masked ? mask : group) << 3 | other;
}

// The entry of acl with that tag (the owning group's, the mask) given no
// permissions.
void empty_entry(std::vector<unsigned char>* acl, unsigned tag) {
    for (size_t at = ACL_HEADER; at + ACL_ENTRY <= acl->size(); at += ACL_ENTRY)
        if (acl_tag(*acl, at) == tag) (*acl)[at + 2] = (*acl)[at + 3] = 0;
}

// True where the kernel may keep a file's ACL without checking it: a FUSE
// file system checks the bits alone unless it handles ACLs itself, which
// cannot be told from outside. There the mask's bits are the owning group's,
// so a group not kept empties the mask too.
bool acl_maybe_unchecked(int fd) {
    struct statfs fs;
    return fstatfs(fd, &fs) != 0 || fs.f_type == FUSE_SUPER_MAGIC;
}

// What the umask leaves of 0666. Read without changing it, as another
// thread may be making a file; where /proc cannot tell, it is set to the
// narrowest and back, which only narrows a file made meanwhile.
mode_t umask_bits() {
    mode_t mask = 0;
    bool read = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!read && std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            read = std::sscanf(line, "Umask: %o", &value) == 1;
            mask = static_cast<mode_t>(value);
        }
        std::fclose(status);
    }
    if (!read) {
        mask = umask(0777);
        umask(mask);
    }
    return CREATE_BITS & ~mask;
}

// A file named beside the path is checked right after its create and once
// it has the old file's owner: where it grants more than the old file, it
// goes unwritten (an empty file to whoever opened it meanwhile) and is made
// again apart, where no one else can open it whatever it grants. There and
// unnamed, only what it grants once it has its access counts (give_access).
bool TempFile::take_old_owner(int* fd, const char* path, const struct stat& made) {
    // The old file's ACL, read without following a link put at the path
    // meanwhile.
    if (!read_acl(path, ACCESS_ACL, false, &old_acl_)) return false;
    struct stat now;
    const bool beside = named_ && apart_ < 0;
    bool wider = beside && !no_wider(*fd, made);
    if (!wider) {
        if (!keep_owner(*fd, old_, &now)) return false;
        learn(*fd, now);
        wider = beside && !no_wider(*fd, now);
    }
    if (!wider) return true;
    if (errno != EPERM) return false;
    remove_own(temp_slots[slot_]);
    close(*fd);
    *fd = -1;
    made_ = named_ = false;
    if (!unpublish(slot_) || (*fd = make_apart()) < 0) return false;
    made_ = named_ = true;
    if (!keep_owner(*fd, old_, &now)) return false;
    learn(*fd, now);
    return true;
}

void TempFile::learn(int fd, const struct stat& now) {
    own_ = now.st_mode & 0777 & ~TEMP_BITS;
    old_grants(fd, now.st_gid, &bits_, &acl_);
}

// The old file's bits (never the set-user and set-group bits) and its ACL,
// whose owner's, mask (or group's) and others' entries are then the bits.
// A group that is not the old file's gets nothing rather than the old
// group's rights: its entry is emptied, and without an ACL so are its bits;
// on FUSE, which may keep an ACL unchecked, the mask too.
void TempFile::old_grants(int fd, gid_t gid, mode_t* bits, std::vector<unsigned char>* acl) const {
    const bool group_kept = gid == old_.st_gid;
    *acl = old_acl_;
    if (acl->empty()) {
        *bits = old_.st_mode & (group_kept ? 0777 : 0707);
        return;
    }
    if (!group_kept) empty_entry(acl, ACL_GROUP_OBJ);
    if (!group_kept && acl_maybe_unchecked(fd)) empty_entry(acl, ACL_MASK);
    *bits = acl_bits(*acl);
}

// Applied to a file named beside the path right after its create and once
// it has the old file's owner, and to every file once it has its access. Its
// owner is the old file's or the writer (who
// writes its bytes); no one else gets anything (the owner's bits alone: with
// an ACL, a mask of none), or no more than the old file grants a file of its
// group, under that same ACL (none where the old file has none).
bool TempFile::no_wider(int fd, const struct stat& shown) const {
    const bool owner = shown.st_uid == old_.st_uid || shown.st_uid == geteuid();
    const mode_t others = shown.st_mode & 07777 & ~S_IRWXU;
    if (owner && others == 0) return true;
    mode_t bits = 0;
    std::vector<unsigned char> grant, has;
    old_grants(fd, shown.st_gid, &bits, &grant);
    if (!read_acl_by([fd](void* value, size_t size) { return fgetxattr(fd, ACCESS_ACL, value, size); }, &has))
        return false;
    if (owner && (others & ~bits) == 0 && has == grant) return true;
    errno = EPERM;
    return false;
}

// An unnamed file was made as a create asking 0666 there makes one: it has
// the bits (and access ACL) that create gives, whether the file system
// applied the umask, a default ACL of the folder or, below FUSE, both. A
// named one was made with its owner's bits alone, which show nothing of
// the others': it takes what both the umask and a default ACL of the folder
// leave, never more than a create there gives.
bool TempFile::take_new_file_bits(int fd) {
    struct stat st;
    if (named_)
        bits_ = umask_bits() & default_acl_bits();
    else if (fstat(fd, &st) == 0)
        bits_ = st.st_mode & 0777;
    else
        return false;
    return true;
}

// The owner's, group's (or mask's) and others' entries of the folder's
// default ACL; all of 0666 where it has none. Read through the folder's
// descriptor, or by its path where /proc is not there; an ACL that cannot be
// read leaves the owner's bits alone.
mode_t TempFile::default_acl_bits() const {
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", dir_);
    std::vector<unsigned char> acl;
    bool read = read_acl(proc, DEFAULT_ACL, true, &acl);
    if (!read && errno == ENOENT) read = read_acl(dir_path_.c_str(), DEFAULT_ACL, true, &acl);
    if (!read) return TEMP_BITS;
    return acl.empty() ? CREATE_BITS : CREATE_BITS & acl_bits(acl);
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

// The first step of every output: the verdict on it, acted on. A device, a
// pipe or a descriptor is written as a stream (nothing made in temp); a
// file through a temporary file made beside it. Null after the verdict's words
// (with a tag) and, when it counts, a failure of the run.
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
            const int fd = temp->create(path, verdict.old_present ? &verdict.old : nullptr);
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

// True when fd is the caller's and open on something that is no regular
// file (a terminal, a pipe, a socket, a device): no file the run keeps, and
// a stream the caller reads. The /dev/null the program put on a descriptor
// the caller closed is no stream of the caller's.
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
    // Given its access and named while its descriptor is open (an unnamed
    // file is linked in through it), renamed only once closed: a close that
    // fails leaves the old file.
    if (ok && temp.made()) took(temp.finish(fileno(f)));
    took(std::fclose(f) == 0);
    if (ok && temp.made()) took(temp.put_in_place());
    return ok ? 1 : write_failed(tag, path, error, failure);
}

FILE* open_output_stream(const char* path, const char* tag, int guard) {
    TempFile temp;
    FILE* f = begin_output(path, tag, guard, Failure::Counted, &temp);
    if (f && temp.made() && !(temp.finish(fileno(f)) && temp.put_in_place())) {
        const int error = errno;
        std::fclose(f);
        write_failed(tag, path, error, Failure::Counted);
        return nullptr;
    }
    return f;
}

void remove_unfinished_temp_files() {
    const int error = errno;
    // The files first: a folder goes only once empty.
    for (const bool folders : {false, true}) {
        for (TempSlot& slot : temp_slots) {
            int named = TEMP_NAMED;
            if (slot.folder.load() == folders && slot.state.compare_exchange_strong(named, TEMP_REMOVING)) remove_own(slot);
        }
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
