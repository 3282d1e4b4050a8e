// Files the tools write and read: temporary files never follow links or stay
// behind, and large or inflating inputs are read with bounded memory.
#include <SDL.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/smoke_report.h"
#include "host/video.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/tools/png_build.h"
#include "tools/caller_descriptors.h"
#include "tools/chr.h"
#include "tools/debug.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/recorder.h"
#include "tools/savestate.h"
#include "tools/script.h"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Every name below the working directory, links included, not followed.
std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        names.insert(entry.path().lexically_relative(".").string());
    return names;
}

// An ACL as an extended attribute holds it: a version, then each entry's
// tag, permissions and id (a named user's or group's, none for the others).
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id = static_cast<uint32_t>(ACL_UNDEFINED_ID);
};
std::string acl_xattr(std::initializer_list<AclEntry> entries) {
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int k = 0; k < size; ++k) bytes += static_cast<char>(value >> (8 * k) & 0xFF);
    };
    put(POSIX_ACL_XATTR_VERSION, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// The descriptors open in this process.
int open_descriptors() {
    int open = 0;
    for (int fd = 0; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
    return open;
}

// The access ACL of the file at path; "" for none.
std::string acl_of(const std::string& path) {
    char bytes[1024];
    const ssize_t size = lgetxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

struct Writer {
    const char* what;
    std::vector<std::string> targets;
    std::function<int()> write;  // 1 when every target was written
    const char* failure;         // its message when the first target cannot be replaced; "": not checked
};

std::vector<Writer> writers() {
    static const uint8_t tiles[100] = {1, 2, 3};
    return {
        {"save state", {"s.sav"}, [] { return savestate_write("s.sav"); }, "[SaveState] Not a regular file: "},
        {"screenshot",
         {"shot.png"},
         [] { return host_write_screenshot("shot.png"); },
         "[Shot] Not a regular file: "},
        {"tile cache",
         {"c.chr.bin"},
         [] {
             uint8_t* out = nullptr;
             int size = 0;
             const bool ok = chr_png_cached("c.png", &out, &size) == 0;
             std::free(out);
             return ok && fs::is_regular_file("c.chr.bin") ? 1 : 0;
         },
         "[ChrCodec] Not a regular file: "},
        {"smoke report",
         {"r.json"},
         [] {
             smoke_state.output = "r.json";
             const int ok = smoke_write_report();
             smoke_state.output = nullptr;
             return ok;
         },
         "[Smoke] Not a regular file: "},
        {"recording",
         {"rec.txt"},
         [] {
             const int ok = recorder_start("rec.txt");
             recorder_close();
             return ok;
         },
         "[Record] Not a regular file: "},
        {"dump",
         {"tiles/asset_0000_addr0008.bin", "tiles/asset_0000_addr0008.png", "tiles/manifest.json"},
         [] {
             chr_override_reset_for_tests();
             chr_override_set_dump_mode(1);
             chr_override_dump(8, tiles, 100);
             chr_override_reset_for_tests();
             return fs::is_regular_file("tiles/manifest.json") && fs::is_regular_file("tiles/asset_0000_addr0008.bin")
                        ? 1
                        : 0;
         },
         ""},
    };
}

// The picture the tile cache is made from and the dump directory.
void prepare() {
    const uint8_t tile[16] = {0xFF};
    ASSERT_EQ(chr_tiles_to_png("c.png", tile, 16), 0);
    fs::create_directory("tiles");
}

TEST(OutputFiles, TemporaryFilesNeverFollowLinksOrStayBehind) {
    for (const Writer& w : writers()) {
        TempDir dir;
        prepare();
        testsupport::write_file("victim.txt", "victim");
        // Links at the old temporary names and at the targets themselves.
        for (const std::string& t : w.targets)
            for (const std::string& link : {t + ".tmp", t})
                ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), link.c_str()), 0) << link;
        std::set<std::string> before = listing();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        EXPECT_EQ(w.write(), 1) << w.what;
        testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), "") << w.what;
        EXPECT_EQ(testsupport::read_file("victim.txt"), "victim") << w.what;
        for (const std::string& t : w.targets) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t))) << w.what << ": " << t;
            before.insert(t);
        }
        EXPECT_EQ(listing(), before) << w.what << ": nothing else is left";
    }
}

TEST(OutputFiles, FailedWritesNameTheFileAndLeaveNothing) {
    // The target is a directory: never replaced, and no descriptor is left
    // open.
    for (const Writer& w : writers()) {
        if (!*w.failure) continue;
        TempDir dir;
        prepare();
        fs::create_directory(w.targets[0]);
        const std::set<std::string> before = listing();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        const int descriptors = open_descriptors();
        EXPECT_EQ(w.write(), 0) << w.what;
        EXPECT_EQ(open_descriptors(), descriptors) << w.what;
        testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), w.failure + w.targets[0] + "\n") << w.what;
        EXPECT_EQ(listing(), before) << w.what;
    }
}

// A name too long for ".tmp" and six letters after it is cut for the
// temporary file, between two UTF-8 characters, where the directory takes
// 255 bytes: names of 250 bytes of two- and three-byte characters (and one
// ASCII letter), so the temporary name is a full entry or one or two bytes
// short, and the names at the edge: 245 bytes, kept whole in a full entry,
// and 246, cut by a byte or back to a character's start. The names made in
// the folder are watched. Through the writer in this process, and as the
// report of a run.
TEST(OutputFiles, LongNamesAreCutBetweenCharactersForTheTemporaryFile) {
    TempDir dir;
    if (pathconf(".", _PC_NAME_MAX) != 255) GTEST_SKIP() << "the cases are for names of at most 255 bytes";
    testsupport::game_image().write(dir.file("game.nes"));
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                          "SDL_AUDIODRIVER=dummy"};
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += s;
        return out;
    };
    const std::string two = "\xC3\xA9", three = "\xE2\x82\xAC";  // U+00E9, U+20AC
    const struct {
        std::string name;
        size_t kept;  // bytes of the name before ".tmp"
    } cases[] = {
        {times(two, 125), 244},
        {times(three, 83) + "x", 243},
        {"x" + times(three, 83), 244},
        {times(two + three, 50), 245},
        {std::string(245, 'x'), 245},
        {std::string(246, 'x'), 245},
        {times(two, 123), 244},
        {times(three, 82), 243},
    };
    for (const bool run : {false, true}) {
        for (const auto& c : cases) {
            const std::string what = std::to_string(c.name.size()) + " bytes, " + std::to_string(c.kept) +
                                     (run ? " kept, a run" : " kept, the writer");
            const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, ".", IN_CREATE), 0);
            if (run) {
                const auto r = testsupport::run_process(
                    TOVRIK_TESTGAME_PATH, {"game.nes", "--smoke", "5", "--smoke-output", c.name}, dir.path(), env);
                EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            } else {
                const int written = write_file_replacing(c.name.c_str(), nullptr, [](FILE*) { return true; },
                                                         GUARD_ALL, Failure::NotCounted);
                EXPECT_EQ(written, 1) << what;
            }
            std::string temp;
            alignas(inotify_event) char events[8192];
            const ssize_t n = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string(event->name).find(".tmp") != std::string::npos) temp = event->name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            close(watch);
            EXPECT_EQ(temp.size(), c.kept + 10) << what << ": " << temp;
            EXPECT_EQ(temp.substr(0, c.kept + 4), c.name.substr(0, c.kept) + ".tmp") << what;
            EXPECT_TRUE(fs::is_regular_file(c.name)) << what;
            fs::remove(c.name);
        }
    }
}

// A script's save and screenshot in a real run land beside links left at
// their old temporary names, which stay as they were; so does a link another
// process puts at the save's temporary name just before the run makes it,
// which the run then leaves for another name. Each is made as a create in
// the path's folder makes a file (its default ACL, with its mask entry, or
// the umask). The save's
// folder's ACL gives the group rw but a mask of r; the screenshot's gives
// everyone rw, which a create there takes whatever the umask (002 here).
TEST(OutputFiles, ScriptSavesBesideLinkedTemporaryNames) {
    const std::string masked =
        acl_xattr({{ACL_USER_OBJ, 7}, {ACL_USER, 6, 65533}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 4}, {ACL_OTHER, 4}});
    const std::string everyone = acl_xattr({{ACL_USER_OBJ, 7}, {ACL_GROUP_OBJ, 6}, {ACL_OTHER, 6}});
    bool acls = true;
    const mode_t umask_was = umask(002);
    {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        fs::create_directories(dir.file("C:/temp"));
        if (acls &&
            (setxattr(dir.path().c_str(), "system.posix_acl_default", masked.data(), masked.size(), 0) != 0 ||
             setxattr(dir.file("C:/temp").c_str(), "system.posix_acl_default", everyone.data(), everyone.size(), 0) !=
                 0)) {
            ASSERT_EQ(errno, EOPNOTSUPP);
            acls = false;
        }
        testsupport::write_file(dir.file("victim.txt"), "victim");
        ASSERT_EQ(symlink("victim.txt", dir.file("s.sav.tmp").c_str()), 0);
        ASSERT_EQ(symlink("../../victim.txt", dir.file("C:/temp/shot.png.tmp").c_str()), 0);
        testsupport::write_file(dir.file("run.script"),
                                "TURBO ON\nWAIT 2\nSAVE_STATE s.sav\nSCREENSHOT shot.png\nEXIT 0\n");
        // The loader splits LD_PRELOAD at spaces and colons: the library
        // goes by a link here. The sanitizer's runtime comes after it. The
        // program beside key bindings it has, so the save and the picture
        // are the run's only temporary files.
        ASSERT_EQ(symlink(TOVRIK_HOLD_OPEN_PATH, dir.file("hold.so").c_str()), 0);
        testsupport::write_file(dir.file("keybinds.ini"), "");
        ASSERT_EQ(symlink(TOVRIK_TESTGAME_PATH, dir.file("prog").c_str()), 0);
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=./hold.so",
            "HOLD_PLANT=" + dir.file("victim.txt"), "HOLD_TEMP_MODES=" + dir.file("modes.txt"),
            "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0"};
        const auto r =
            testsupport::run_process(dir.file("prog"), {"game.nes", "--script", "run.script"}, dir.path(), env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::read_file(dir.file("victim.txt")), "victim");
        EXPECT_EQ(fs::file_size(dir.file("s.sav")), SAVESTATE_FILE_BYTES_WITH_CHUNKS);
        EXPECT_EQ(testsupport::read_file(dir.file("C:/temp/shot.png")).substr(1, 3), "PNG");
        EXPECT_TRUE(fs::is_symlink(dir.file("s.sav.tmp")));
        int planted = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("s.sav.tmp", 0) != 0 || name.size() != 15) continue;
            planted += 1;
            EXPECT_TRUE(fs::is_symlink(entry.symlink_status())) << name;
        }
        EXPECT_EQ(planted, 1);
        EXPECT_EQ(testsupport::read_file(dir.file("modes.txt")), "666\n666\n");
        if (acls) {
            struct stat st;
            ASSERT_EQ(stat(dir.file("s.sav").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u);
            ASSERT_EQ(stat(dir.file("C:/temp/shot.png").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
        }
    }
    umask(umask_was);
    if (!acls) GTEST_SKIP() << "the test folder's file system keeps no ACL: the files' modes unchecked";
}

// A run's report over an old file ("old\n"), or as a new one, with the test
// shim's settings (separated by spaces): what a row expects of it.
struct WriteRow {
    const char* what;
    std::string knob;
    std::string err;              // "" or a line of bits not given (not_given): the report is written
    mode_t mode = 0600;           // the old file's, and the file's after the run
    std::string acl = "";         // the old file's access ACL, "" for none
    std::string acl_after = "";   // the file's after the run
    bool old = true;              // false: no old file, mode the new one's
    bool others = false;          // the old file is 65534's (made as root)
    std::string folder_acl = "";  // the folder's default ACL, set after the old file
    mode_t shows = 0;             // bits a mount shows of its own (HOLD_SHOW_BITS)
    int owner = -1;               // the file's owner after the run, where checked
    mode_t umask = 022;           // the run's
    bool root = false;            // needs root, who writes a file of 0440
    bool as_user = false;         // run without root's rights over files, as a user
    int mode_after = -1;          // the file's after the run, where not mode
    // The report's path. In a folder, that folder has a double beside it, "<folder>.other", whose file of that
    // name ("other\n", 0666) grants the user 65533 rw by its ACL, and which the shim may swap in
    // (HOLD_SWAP).
    std::string report = "r.json";
    bool no_proc = false;  // run where /proc is not mounted (tests/support/hide_proc.c)
    // The report's path a link to the old file, "<report>.old" beside it, which the new file replaces: the
    // old file stays as it was, mode and acl_after the new file's.
    bool link = false;
    // Where not 0, a file "<report>.other" beside the report ("other\n", of these bits), which the shim may
    // swap in (HOLD_SWAP).
    mode_t double_mode = 0;
};

// True when the folders a and b were exchanged, as the shim exchanges them
// (HOLD_SWAP): some file systems take no exchange.
bool exchanged(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The rows run one by one, each in a folder of its own, and what each file
// the write made granted at each step (the shim's HOLD_STATES) is checked: a
// state that grants anyone but its owner more than the finished file (as the
// mount shows it: mode, group, and its ACL or none) never comes with a byte
// in the file, nor after one. No temporary file is left. The number of rows that cannot run
// here (an ACL on a file system without them, a folder swapped where folders
// cannot be exchanged; another owner, or a file of 0440, as a user who is
// not root; no /proc hidden where no namespace can be made).
int run_write_rows(const std::vector<WriteRow>& rows) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const mode_t umask_was = umask(022);
    int unchecked = 0;
    const std::string other_acl =
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 6, 65533}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 6}, {ACL_OTHER, 6}});
    for (const auto& c : rows) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        const fs::path name(c.report);
        const std::string report = dir.file(c.report), folder = name.parent_path().string();
        const std::string other = folder.empty() ? "" : dir.file(folder + ".other/" + name.filename().string());
        if (!folder.empty()) {
            fs::create_directories(fs::path(other).parent_path());
            fs::create_directories(dir.file(folder));
            testsupport::write_file(other, "other\n");
            EXPECT_EQ(chmod(other.c_str(), 0666), 0);
        }
        const std::string old_file = c.link ? report + ".old" : report, double_file = report + ".other";
        if (c.old) {
            testsupport::write_file(old_file, "old\n");
            EXPECT_EQ(chmod(old_file.c_str(), c.mode), 0);
        }
        if (c.link) {
            EXPECT_EQ(symlink(fs::path(old_file).filename().c_str(), report.c_str()), 0);
        }
        if (c.double_mode != 0) {
            testsupport::write_file(double_file, "other\n");
            EXPECT_EQ(chmod(double_file.c_str(), c.double_mode), 0);
        }
        const bool others_refused = c.others && chown(old_file.c_str(), 65534, 65534) != 0;
        if (((c.others || c.root) && (geteuid() != 0 || others_refused)) ||
            (!c.acl.empty() &&
             setxattr(old_file.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0) != 0) ||
            (!other.empty() &&
             (setxattr(other.c_str(), "system.posix_acl_access", other_acl.data(), other_acl.size(), 0) != 0 ||
              !exchanged(dir.file(folder), fs::path(other).parent_path()) ||
              !exchanged(dir.file(folder), fs::path(other).parent_path()))) ||
            (!c.folder_acl.empty() && setxattr(dir.path().c_str(), "system.posix_acl_default", c.folder_acl.data(),
                                               c.folder_acl.size(), 0) != 0)) {
            unchecked += 1;
            continue;
        }
        // The program beside key bindings it has, so the report's is the
        // one temporary file of the run.
        testsupport::write_file(dir.file("keybinds.ini"), "");
        EXPECT_EQ(symlink(TOVRIK_TESTGAME_PATH, dir.file("prog").c_str()), 0);
        EXPECT_EQ(symlink(TOVRIK_HOLD_OPEN_PATH, dir.file("hold.so").c_str()), 0);
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_RENDER_DRIVER=software",
            "SDL_AUDIODRIVER=dummy",
            "LD_PRELOAD=./hold.so",
            "HOLD_STATES=" + dir.file("states.txt"),
            "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0"};
        std::istringstream knobs(c.knob);
        for (std::string knob; knobs >> knob;) env.push_back(knob);
        char shows[16];
        std::snprintf(shows, sizeof shows, "%o", static_cast<unsigned>(c.shows));
        if (c.shows != 0) env.push_back(std::string("HOLD_SHOW_BITS=") + shows);
        // Root without its rights over files sees them as their owner does.
        std::vector<std::string> args = {"game.nes", "--smoke", "5", "--smoke-output", c.report};
        std::string program = dir.file("prog");
        if (c.as_user && geteuid() == 0) {
            args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search", "--", program});
            program = "/usr/bin/setpriv";
        }
        if (c.no_proc) {
            // The sanitizers' runtime reads the process's own folder there:
            // then only its descriptors' folder is hidden, which is what the
            // writer would ask of /proc.
#ifdef TOVRIK_ADDRESS_SANITIZER
            args.insert(args.begin(), {"/proc/self/fd", program});
#else
            args.insert(args.begin(), {"/proc", program});
#endif
            program = TOVRIK_HIDE_PROC_PATH;
        }
        umask(c.umask);
        const auto r = testsupport::run_process(program, args, dir.path(), env);
        umask(022);
        if (c.no_proc && r.status == 77) {
            unchecked += 1;
            continue;
        }
        const bool written = c.err.empty() || c.err.rfind("[Smoke] Saved with", 0) == 0;
        EXPECT_EQ(r.status, written ? 0 : 1) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        const std::string bytes = testsupport::read_file(report);
        if (written)
            EXPECT_EQ(bytes.rfind("{\n  \"frames_run\": 5,", 0), 0u) << c.what << ": " << bytes;
        else
            EXPECT_EQ(bytes, "old\n") << c.what;
        if (!other.empty()) {
            EXPECT_EQ(testsupport::read_file(other), "other\n") << c.what;
        }
        struct stat st;
        if (c.link) {
            EXPECT_EQ(lstat(report.c_str(), &st), 0) << c.what;
            EXPECT_EQ(S_ISREG(st.st_mode), written) << c.what;
            EXPECT_EQ(testsupport::read_file(old_file), "old\n") << c.what;
            EXPECT_EQ(stat(old_file.c_str(), &st), 0) << c.what;
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
            EXPECT_TRUE(acl_of(old_file) == c.acl) << c.what;
        }
        if (c.double_mode != 0) {
            EXPECT_EQ(testsupport::read_file(double_file), "other\n") << c.what;
            EXPECT_EQ(stat(double_file.c_str(), &st), 0) << c.what;
            EXPECT_EQ(st.st_mode & 07777, c.double_mode) << c.what;
        }
        EXPECT_EQ(stat(report.c_str(), &st), 0) << c.what;
        const mode_t want = c.mode_after >= 0 ? static_cast<mode_t>(c.mode_after) : c.mode;
        EXPECT_EQ(st.st_mode & 07777, want) << c.what;
        EXPECT_TRUE(acl_of(report) == c.acl_after) << c.what;
        if (c.owner >= 0) {
            EXPECT_EQ(st.st_uid, static_cast<uid_t>(c.owner)) << c.what;
        }
        std::string hex;
        for (const char byte : c.acl_after) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(byte));
            hex += two;
        }
        std::istringstream states(fs::exists(dir.file("states.txt")) ? testsupport::read_file(dir.file("states.txt"))
                                                                     : "");
        std::set<int> wide, filled;
        for (std::string state; std::getline(states, state);) {
            std::istringstream fields(state);
            int file = 0;
            unsigned gid = 0, mode = 0;
            long long size = -1;
            int beside = 1;
            std::string acl;
            fields >> file >> gid >> std::oct >> mode >> std::dec >> size >> beside >> acl;
            const mode_t others = mode & 07077;
            const bool narrow = others == 0 || ((others & ~(want | (c.shows & 0666))) == 0 && gid == st.st_gid &&
                                                (acl == hex || acl.empty()));
            if (!narrow) wide.insert(file);
            if (size > 0) filled.insert(file);
            EXPECT_FALSE(wide.count(file) && filled.count(file)) << c.what << ": " << state;
            EXPECT_EQ(beside, folder.empty() ? 1 : 0) << c.what << ": " << state;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << c.what << ": " << entry.path().filename() << " left";
    }
    umask(umask_was);
    return unchecked;
}

// An old file's access ACL: the user 65533 r, under a mask r; that ACL with
// the group's entry emptied, and with its mask emptied too.
const std::string named_acl =
    acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
const std::string group_emptied =
    acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
const std::string masked_out =
    acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 0}, {ACL_OTHER, 0}});
// A folder's default ACL that gives the user 65533 rw.
const std::string shared_folder =
    acl_xattr({{ACL_USER_OBJ, 7}, {ACL_USER, 6, 65533}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 6}, {ACL_OTHER, 0}});

std::string cannot_open(const char* cause) {
    return std::string("[Smoke] Cannot open for write (") + cause + "): r.json\n";
}
// The line of a file written with the bits it has, where those it was to have (wanted) could not be given.
std::string not_given(const char* has, const char* wanted) {
    return std::string("[Smoke] Saved with mode ") + has + ", as the file system would not set " + wanted +
           ": r.json\n";
}
std::string write_failed(const char* cause) { return std::string("[Smoke] Write failed (") + cause + "): r.json\n"; }
std::string create_fails(int e) { return "HOLD_FAIL_CREATE=" + std::to_string(e); }
std::string fails(const char* call, int e) { return std::string("HOLD_FAIL_") + call + "=" + std::to_string(e); }

// Mounts whose every entry shows the same bits, which no chmod or chown
// changes (the bits each row shows): NTFS through ntfs-3g (uid=, gid=: all
// 0777; umask=022: folders 0755, files 0644) and exFAT through exfat-fuse
// (as NTFS), FAT (vfat uid=,gid=: a chmod refused) and a share's fixed modes
// (bindfs -p 0755, chmod and chown ignored).
const std::string ntfs = "HOLD_IGNORE_FCHMOD=1 HOLD_IGNORE_FCHOWN=1 HOLD_NO_ACLS=1 HOLD_FUSE=1";
const std::string fat = "HOLD_FAIL_FCHMOD=1 HOLD_NO_ACLS=1";
const std::string share = "HOLD_IGNORE_FCHMOD=1 HOLD_IGNORE_FCHOWN=1 HOLD_FUSE=1";
// The same mounts made by root, or for another user (a stick the desktop
// mounted for the first user, as the second): every file shows that owner,
// who alone may change its mode, owner or ACL (the kernel refuses anyone
// else, EPERM, before it asks the file system); a file shows no ACL.
const std::string root_mount = "HOLD_SHOW_OWNER=0 HOLD_FAIL_FCHMOD=1 HOLD_FAIL_FCHOWN=1 HOLD_FAIL_ACL=1 HOLD_FUSE=1";
const std::string others_stick =
    "HOLD_SHOW_OWNER=65533 HOLD_FAIL_FCHMOD=1 HOLD_FAIL_FCHOWN=1 HOLD_FAIL_ACL=1 HOLD_FUSE=1";
// sshfs and bindfs --xattr-none: FUSE mounts that show no extended
// attributes at all.
const std::string no_xattrs = "HOLD_NO_XATTRS=1 HOLD_FUSE=1";

// A call of the temporary file that fails ends the write with one line that
// names its own cause, the old file as it was (content and mode) and no
// temporary file left: the create (a name taken already is the one cause
// tried again under another name; a read-only file system, a folder the
// user may not write), the fstat that learns which file it made, the fstats
// that read the new file's owner and mode to give it the old one's, the
// setting of its ACL (the old file's, or one of the old file's bits alone
// over one a default ACL of the folder gave it) and the fchmod, but for a
// refusal (all before its first byte: "Cannot open for write"), then the
// write (its flush), the close and the rename ("Write failed"). A step that
// changes nothing is not asked: a file that shows the old one's bits and
// has the ACL it is to have gets neither, nor does a new file. A new file is
// made as ">" makes one there; one that replaces another is made with its
// owner's bits alone, then given the old one's by an access ACL of those
// bits (as "sed -i" gives them) or, where no ACL is kept, an fchmod. Where
// neither gives them, the file is written with the bits it shows, no wider
// than the old file's, and one line says so; an ACL taken without being
// kept fails the write. The old file's ACL is read where /proc is not
// mounted too, and one that cannot be read refuses the write with the read's
// cause. No temporary file is left open. Rows any user runs.
TEST(OutputFiles, AFailedCallOfTheTemporaryFileNamesItsCauseAndLeavesNothing) {
    const std::string own_group_acl = acl_xattr({{ACL_USER_OBJ, 6},
                                                 {ACL_GROUP_OBJ, 0},
                                                 {ACL_GROUP, 4, static_cast<uint32_t>(getegid())},
                                                 {ACL_MASK, 4},
                                                 {ACL_OTHER, 0}});
    const std::vector<WriteRow> rows = {
        {.what = "no space for the create",
         .knob = create_fails(ENOSPC),
         .err = cannot_open("No space left on device")},
        {.what = "no descriptor for the create",
         .knob = create_fails(EMFILE),
         .err = cannot_open("Too many open files")},
        {.what = "the create refused", .knob = create_fails(EACCES), .err = cannot_open("Permission denied")},
        {.what = "the create on a read-only file system",
         .knob = create_fails(EROFS),
         .err = cannot_open("Read-only file system")},
        {.what = "the fstat after the create", .knob = "HOLD_FAIL_FSTAT=1", .err = cannot_open("Input/output error")},
        {.what = "the fstat of the owner and mode",
         .knob = "HOLD_FAIL_FSTAT=2",
         .err = cannot_open("Input/output error")},
        {.what = "no space for the write",
         .knob = fails("WRITE", ENOSPC),
         .err = write_failed("No space left on device")},
        {.what = "the write on a failing disk", .knob = fails("WRITE", EIO), .err = write_failed("Input/output error")},
        {.what = "no quota left for the write",
         .knob = fails("WRITE", EDQUOT),
         .err = write_failed("Disk quota exceeded")},
        {.what = "the fchmod, no ACLs",
         .knob = fails("FCHMOD", EIO) + " HOLD_NO_ACLS=1",
         .err = cannot_open("Input/output error"),
         .mode = 0640},
        // A mount that refuses a chmod (bindfs --chmod-deny) or takes it
        // without the change (--chmod-ignore) but keeps real bits: the ACL
        // gives them; where nothing does (an ACL refused, taken without the
        // change, or kept by no file system there), one line names them.
        {.what = "the fchmod refused", .knob = fails("FCHMOD", EPERM), .err = "", .mode = 0755},
        {.what = "an fchmod taken without the change", .knob = "HOLD_IGNORE_FCHMOD=1", .err = "", .mode = 0664},
        {.what = "the fchmod and the ACL refused",
         .knob = fails("FCHMOD", EPERM) + " " + fails("ACL", EPERM),
         .err = not_given("0600", "0664"),
         .mode = 0664,
         .mode_after = 0600},
        {.what = "an fchmod and an ACL taken without the change",
         .knob = "HOLD_IGNORE_FCHMOD=1 HOLD_IGNORE_ACL=1",
         .err = not_given("0600", "0755"),
         .mode = 0755,
         .mode_after = 0600},
        {.what = "an fchmod taken without the change, no ACLs",
         .knob = "HOLD_IGNORE_FCHMOD=1 HOLD_NO_ACLS=1",
         .err = not_given("0600", "0640"),
         .mode = 0640,
         .mode_after = 0600},
        {.what = "the fchmod of a file with the old one's bits", .knob = fails("FCHMOD", EPERM), .err = ""},
        {.what = "a new file, the fchmod refused",
         .knob = fails("FCHMOD", EPERM),
         .err = "",
         .mode = 0644,
         .old = false},
        // A default ACL of the folder gives the file an entry it is not to
        // have: an ACL of the bits alone replaces it, and one that fails
        // fails the write.
        {.what = "the ACL's removal",
         .knob = fails("ACL", EIO),
         .err = cannot_open("Input/output error"),
         .mode = 0640,
         .folder_acl = shared_folder},
        {.what = "the ACL's removal refused where there is none", .knob = fails("ACL", EPERM), .err = "", .mode = 0640},
        {.what = "the setting of the old ACL",
         .knob = fails("ACL", EIO),
         .err = cannot_open("Input/output error"),
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl},
        {.what = "a file system without ACLs", .knob = "HOLD_NO_ACLS=1", .err = "", .mode = 0640},
        // A file system that gives its files bits of its own: the file
        // fails where its bits stay wider; bits of its own no wider than the
        // old file's are kept, with their line, where nothing gives the old
        // file's (bindfs --create-with-perms=g+r --chmod-ignore
        // --xattr-none); a new one is kept as made there.
        {.what = "bits of the file system's own, wider than the old file's",
         .knob = "HOLD_CREATE_BITS=777 HOLD_IGNORE_FCHMOD=1",
         .err = cannot_open("Operation not permitted"),
         .mode = 0644},
        // bindfs --create-with-perms=g+r over a file of 0600: the group
        // could open the file before a chmod narrows it.
        {.what = "bits of the file system's own, wider than the old file's, a chmod taken",
         .knob = "HOLD_CREATE_BITS=640",
         .err = cannot_open("Operation not permitted")},
        // Those bits in a group the file is made in (a folder with the
        // set-group bit): its members could open the file as made, which
        // the old file, of the user's group, keeps out, though it grants
        // the group those bits once the file is given the old one's group.
        {.what = "bits of the file system's own, in the group the file is made in",
         .knob = "HOLD_CREATE_BITS=640 HOLD_MADE_GROUP=65533",
         .err = cannot_open("Operation not permitted"),
         .mode = 0640},
        {.what = "bits of the file system's own, for a new file",
         .knob = "HOLD_CREATE_BITS=777 HOLD_IGNORE_FCHMOD=1",
         .err = "",
         .mode = 0777,
         .old = false},
        {.what = "bits of the file system's own, narrower than the old file's",
         .knob = "HOLD_CREATE_BITS=640 HOLD_IGNORE_FCHMOD=1 HOLD_NO_XATTRS=1",
         .err = not_given("0640", "0644"),
         .mode = 0644,
         .mode_after = 0640},
        // Bits no wider than the old file's, but the mask of the entries a
        // default ACL of the folder gives every file made there: the user
        // 65533 could open it, which the old file keeps out. Nothing narrows
        // it before then, so nothing is written.
        {.what = "bits of the file system's own, over a folder's default ACL",
         .knob = "HOLD_CREATE_BITS=640 HOLD_IGNORE_FCHMOD=1",
         .err = cannot_open("Operation not permitted"),
         .mode = 0640,
         .folder_acl = shared_folder},
        // A group not kept (the file stays in the group it was made in):
        // the old group's members, others now, get no more than the old ACL
        // gave its group and others alike, here nothing though others read.
        {.what = "a group not kept, others given more than the group by the ACL",
         .knob = "HOLD_MADE_GROUP=65533 " + fails("FCHOWN", EPERM),
         .err = "",
         .mode = 0644,
         .acl = acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 4}}),
         .acl_after = group_emptied,
         .mode_after = 0640},
        // FUSE may keep an ACL it never checks: the mask would be the group's.
        {.what = "a file whose group is kept, on FUSE",
         .knob = "HOLD_FUSE=1",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl},
        // A mount that shows bits of its own (bindfs --perms=g+r) on the
        // old file as on the new one: the file below ends no wider than the
        // old file below; an ACL'd one, its group kept, keeps the ACL as
        // shown, and so where the mount shows the folders searchable.
        {.what = "bits a mount shows of its own", .knob = "", .err = "", .shows = 040},
        {.what = "bits a mount shows of its own, over an ACL",
         .knob = "",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl,
         .shows = 040},
        {.what = "the search bit a mount shows on folders",
         .knob = "",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl,
         .shows = 010},
        {.what = "another owner a mount shows",
         .knob = "HOLD_SHOW_OWNER=65534",
         .err = "",
         .mode = 0640,
         .shows = 040,
         .mode_after = 0600},
        // A new file and one over an old file are written on the mounts
        // with fixed modes, which show the old file's bits on the new one at
        // once: below, a new file stays as ">" makes it there, and one that
        // replaces another keeps its owner's bits alone, as nothing is set
        // from the bits the mount shows.
        {.what = "NTFS, exFAT", .knob = ntfs, .err = "", .mode = 0644, .shows = 0777, .mode_after = 0600},
        {.what = "NTFS, exFAT, a new file", .knob = ntfs, .err = "", .mode = 0644, .old = false, .shows = 0777},
        {.what = "NTFS, umask=022", .knob = ntfs, .err = "", .mode = 0644, .shows = 0755, .mode_after = 0600},
        {.what = "NTFS, umask=022, a new file", .knob = ntfs, .err = "", .mode = 0644, .old = false, .shows = 0755},
        {.what = "FAT", .knob = fat, .err = "", .mode = 0644, .shows = 0755, .mode_after = 0600},
        {.what = "FAT, a new file", .knob = fat, .err = "", .mode = 0644, .old = false, .shows = 0755},
        {.what = "a share's fixed modes", .knob = share, .err = "", .mode = 0644, .shows = 0755, .mode_after = 0600},
        {.what = "a share's fixed modes, a new file",
         .knob = share,
         .err = "",
         .mode = 0644,
         .old = false,
         .shows = 0755},
        // The same mounts made by root or for another user: every step that
        // would change the file is refused, and none is needed.
        {.what = "NTFS, exFAT mounted by root",
         .knob = root_mount,
         .err = "",
         .mode = 0644,
         .shows = 0777,
         .mode_after = 0600},
        {.what = "NTFS, exFAT mounted by root, a new file",
         .knob = root_mount,
         .err = "",
         .mode = 0644,
         .old = false,
         .shows = 0777},
        {.what = "FAT through fusefat run by root",
         .knob = root_mount,
         .err = "",
         .mode = 0644,
         .shows = 0755,
         .mode_after = 0600},
        {.what = "a share of fixed modes mounted by root",
         .knob = root_mount,
         .err = "",
         .mode = 0644,
         .shows = 0777,
         .mode_after = 0600},
        // There the old file's ACL, shown beside the bits of the mount's
        // own, cannot be given, and every user reads and writes the old file
        // and the new one alike: written as "sed -i" writes it there.
        {.what = "a share of fixed modes mounted by root, over an ACL",
         .knob = root_mount,
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .shows = 0777,
         .mode_after = 0600},
        {.what = "a stick mounted for another user",
         .knob = others_stick,
         .err = "",
         .mode = 0644,
         .shows = 0777,
         .mode_after = 0600},
        {.what = "a stick mounted for another user, a new file",
         .knob = others_stick,
         .err = "",
         .mode = 0644,
         .old = false,
         .shows = 0777},
        // Mounts that show no ACLs (sshfs; bindfs --xattr-none over a folder
        // whose default ACL gives 65533 rw): judged by the bits they show.
        // The file below may have an entry the mount hides, as every file ">"
        // or "sed -i" makes there.
        {.what = "sshfs, a file its group reads", .knob = no_xattrs, .err = "", .mode = 0644},
        {.what = "sshfs, a file its group reads and others do not", .knob = no_xattrs, .err = "", .mode = 0640},
        {.what = "a FUSE mount that hides ACLs, the group given bits",
         .knob = no_xattrs,
         .err = "",
         .mode = 0640,
         .acl_after =
             acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 6, 65533}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 4}, {ACL_OTHER, 0}}),
         .folder_acl = shared_folder},
        {.what = "a FUSE mount that hides ACLs, the group given none",
         .knob = no_xattrs,
         .err = "",
         .mode = 0604,
         .acl_after =
             acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 6, 65533}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 0}, {ACL_OTHER, 4}}),
         .folder_acl = shared_folder},
        // The ACL before the bits: a chmod that adds the others' read bit
        // (bindfs --chmod-filter=o+r) is never asked of an ACL'd file.
        {.what = "a chmod that adds the others' read bit, over an ACL",
         .knob = "HOLD_FCHMOD_ADDS=004",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl},
        // A umask that takes some of the owner's bits, as a user.
        {.what = "the owner's read bit alone", .knob = "", .err = "", .mode = 0640, .umask = 0277, .as_user = true},
        {.what = "the owner's read and write bits alone",
         .knob = "",
         .err = "",
         .mode = 0640,
         .umask = 0177,
         .as_user = true},
        // A chmod that adds bits (bindfs --chmod-filter=g+r) to a file that
        // shows the old one's already: none is asked.
        {.what = "a chmod that adds the group's read bit", .knob = "HOLD_FCHMOD_ADDS=040", .err = ""},
        // An ACL taken without being kept: the file would grant its group,
        // which the old file's ACL keeps out, the bits the create gave.
        {.what = "an ACL taken without being kept",
         .knob = "HOLD_CREATE_BITS=640 HOLD_IGNORE_ACL=1",
         .err = cannot_open("Operation not permitted"),
         .mode = 0640,
         .acl = group_emptied,
         .acl_after = group_emptied},
        // A chmod that gives more than asked (bindfs --chmod-filter=g+w): an
        // ACL of the old file's bits gives them, as "sed -i" gets them; where
        // none is kept, the group would get write, and nothing is written.
        {.what = "a chmod that gives more than asked", .knob = "HOLD_FCHMOD_ADDS=020", .err = "", .mode = 0640},
        {.what = "a chmod that gives more than asked, over 0755",
         .knob = "HOLD_FCHMOD_ADDS=020",
         .err = "",
         .mode = 0755},
        {.what = "a chmod that gives more than asked, no ACLs",
         .knob = "HOLD_FCHMOD_ADDS=020 HOLD_NO_ACLS=1",
         .err = cannot_open("Operation not permitted"),
         .mode = 0644},
        // A member replacing a teammate's file of the team's group (shown as
        // 65532's, of the user's group): the file is made in another group
        // (65533) and gets the team's alone, the owner refused; the team
        // keeps write.
        {.what = "a teammate's file of the team's group",
         .knob = "HOLD_SHOW_OWNER=65532 HOLD_MADE_GROUP=65533",
         .err = "",
         .mode = 0664},
        // The path's folder swapped for another (HOLD_SWAP) once the
        // write has opened it: the file is made in the folder opened, with
        // the owner, bits and ACL of the old file there, nothing of the
        // other's.
        {.what = "a folder swapped as the write opens it",
         .knob = "HOLD_SWAP=in",
         .err = "",
         .report = "in/r.json"},
        {.what = "a folder swapped as the write opens it, over an ACL",
         .knob = "HOLD_SWAP=in",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = named_acl,
         .report = "in/r.json"},
        // The line's path as every message prints one.
        {.what = "a line for a name with a line break",
         .knob = fails("FCHMOD", EPERM) + " " + fails("ACL", EPERM),
         .err = "[Smoke] Saved with mode 0600, as the file system would not set 0664: r\\x0A.json\n",
         .mode = 0664,
         .mode_after = 0600,
         .report = "r\n.json"},
        {.what = "the close", .knob = fails("CLOSE", EIO), .err = write_failed("Input/output error")},
        {.what = "the rename", .knob = "HOLD_FAIL_RENAME=1", .err = write_failed("Input/output error")},
        // An old ACL that cannot be read is never taken for none, which
        // would give the file's group what the ACL keeps from it.
        {.what = "the read of the old file's ACL",
         .knob = fails("ACL_READ", EIO),
         .err = cannot_open("Input/output error"),
         .mode = 0640,
         .acl = group_emptied,
         .acl_after = group_emptied},
        {.what = "the read of the old file's ACL refused",
         .knob = fails("ACL_READ", EACCES),
         .err = cannot_open("Permission denied"),
         .mode = 0640,
         .acl = group_emptied,
         .acl_after = group_emptied},
        // Where /proc is not mounted (a chroot, a container), the old
        // file's ACL is read from its entry in the folder the write holds,
        // while that entry is the file held: kept, and never the ACL of the
        // file of a folder swapped in on the way, for the whole write or
        // around the read alone, nor that of a file put at its name once the
        // write holds it (refused). On a kernel without that read
        // (HOLD_OLD_KERNEL) it is read by the path while that leads to the
        // file held, else nothing is written; a link at the path is
        // replaced there too, not followed. Its entry names the user's own
        // group, which a namespace made by a user maps.
        {.what = "no /proc", .knob = "", .err = "", .mode = 0640, .no_proc = true},
        {.what = "no /proc, over an ACL",
         .knob = "",
         .err = "",
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .no_proc = true},
        {.what = "no /proc, a folder swapped as the write opens it",
         .knob = "HOLD_SWAP=in",
         .err = "",
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .report = "in/r.json",
         .no_proc = true},
        {.what = "no /proc, a folder swapped around a read of the ACL by the path",
         .knob = "HOLD_SWAP=in HOLD_SWAP_AT_READ=1",
         .err = "",
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .report = "in/r.json",
         .no_proc = true},
        {.what = "no /proc, the name swapped for another file once the write holds it",
         .knob = "HOLD_SWAP=r.json",
         .err = cannot_open("Stale file handle"),
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .no_proc = true,
         .double_mode = 0640},
        {.what = "no /proc, an older kernel, over an ACL",
         .knob = "HOLD_OLD_KERNEL=1",
         .err = "",
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .no_proc = true},
        {.what = "no /proc, an older kernel, a folder swapped as the write opens it",
         .knob = "HOLD_SWAP=in HOLD_OLD_KERNEL=1",
         .err = "[Smoke] Cannot open for write (Stale file handle): in/r.json\n",
         .mode = 0640,
         .acl = own_group_acl,
         .acl_after = own_group_acl,
         .report = "in/r.json",
         .no_proc = true},
        {.what = "no /proc, an older kernel, a link at the path",
         .knob = "HOLD_OLD_KERNEL=1",
         .err = "",
         .mode = 0640,
         .acl = own_group_acl,
         .mode_after = 0644,
         .no_proc = true,
         .link = true},
        // Whether the user may write the old file is asked of the file the
        // write holds: one they may not write is refused though its name
        // leads to one they may (HOLD_SWAP) once the write holds it; on a
        // kernel without that question, it is asked of the name.
        {.what = "a file the user may not write, its name swapped for one they may",
         .knob = "HOLD_SWAP=r.json",
         .err = cannot_open("Permission denied"),
         .mode = 0440,
         .as_user = true,
         .double_mode = 0640},
        {.what = "a file the user may not write, an older kernel",
         .knob = "HOLD_OLD_KERNEL=1",
         .err = cannot_open("Permission denied"),
         .mode = 0440,
         .as_user = true},
    };
    const int unchecked = run_write_rows(rows);
    if (unchecked > 0)
        GTEST_SKIP() << unchecked
                     << " rows unchecked: no ACLs, or no exchange, in the test folder, or no namespace to hide /proc in";
}

// As root, over a file of another user: the file gets the old one's owner
// and group, or, where its group cannot be given (an fchown refused, or
// taken without the change), is written with the old ACL's named entries
// and mask, the group's entry emptied; on FUSE, which may keep an ACL it
// never checks, the mask too. Root keeps the owner where only the group is
// refused. A file made by root is root's group's until it gets the old
// file's: where the mount shows it open to that group then (bindfs
// --perms=g+r, --create-with-perms=g+r), nothing is written.
TEST(OutputFiles, RootGivesAReplacedFileItsOwnerAndGrantsNoMoreMeanwhile) {
    const std::vector<WriteRow> rows = {
        {.what = "the fchown of a file whose group is not kept",
         .knob = fails("FCHOWN", EPERM),
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = group_emptied,
         .others = true},
        {.what = "an fchown taken without the change",
         .knob = "HOLD_IGNORE_FCHOWN=1",
         .err = "",
         .mode = 0640,
         .acl = named_acl,
         .acl_after = group_emptied,
         .others = true},
        {.what = "the fstat after the fchown",
         .knob = "HOLD_FAIL_FSTAT=3",
         .err = cannot_open("Input/output error"),
         .mode = 0640,
         .others = true},
        {.what = "the fchown of a file whose group is not kept, on FUSE",
         .knob = fails("FCHOWN", EPERM) + " HOLD_FUSE=1",
         .err = "",
         .mode = 0600,
         .acl = named_acl,
         .acl_after = masked_out,
         .others = true},
        {.what = "bits a mount shows of its own, over another's file",
         .knob = "",
         .err = cannot_open("Operation not permitted"),
         .others = true,
         .shows = 040,
         .owner = 65534},
        {.what = "bits a mount shows of its own, on folders too",
         .knob = "",
         .err = cannot_open("Operation not permitted"),
         .others = true,
         .shows = 050},
        {.what = "bits a create gives of its own, over a file of 0440",
         .knob = "HOLD_CREATE_BITS=640",
         .err = "",
         .mode = 0440,
         .root = true},
        {.what = "bits a create gives of its own, over another's file",
         .knob = "HOLD_CREATE_BITS=640",
         .err = cannot_open("Operation not permitted"),
         .mode = 0440,
         .others = true,
         .owner = 65534},
        // A share of fixed modes (all 0777) that ignores a change of owner:
        // the file stays the writer's group's, which the old file's bits
        // gave all they give anyone, as they give it others.
        {.what = "a share of fixed modes, the old file's group not given",
         .knob = share,
         .err = "",
         .mode = 0644,
         .others = true,
         .shows = 0777,
         .owner = 0,
         .mode_after = 0600},
        // Root on a mount that refuses a change of group (bindfs
        // --chgrp-deny) gives the file back to its owner.
        {.what = "a change of group refused, as root",
         .knob = "HOLD_DENY_CHGRP=1",
         .err = "",
         .others = true,
         .owner = 65534},
    };
    const int unchecked = run_write_rows(rows);
    if (unchecked > 0) GTEST_SKIP() << unchecked << " rows unchecked: no ACLs in the test folder, or not root";
}

// ---- bounded readers ----------------------------------------------------

TEST(BoundedReaders, PictureDataMustInflateToItsHeadersSize) {
    TempDir dir;
    struct Case {
        int w, h, depth, colour, interlace;
        size_t need;  // filter bytes and packed rows of every pass
    };
    const Case cases[] = {
        {8, 8, 8, 0, 0, 72},   {8, 8, 8, 2, 0, 200}, {16, 8, 2, 3, 0, 40},
        {8, 8, 16, 6, 0, 520}, {8, 8, 8, 0, 1, 79},  {16, 16, 1, 0, 1, 68},
    };
    for (const Case& c : cases) {
        for (const size_t n : {c.need, c.need + 1}) {
            const std::string png = toolstest::make_png(c.w, c.h, c.depth, c.colour, c.interlace, toolstest::zeros_stream(n));
            testsupport::write_file("p.png", png);
            uint8_t* tiles = nullptr;
            int size = 0;
            testsupport::capture_stderr();
            const int r = chr_png_to_tiles("p.png", &tiles, &size);
            const std::string err = testsupport::captured_stderr();
            std::free(tiles);
            const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " depth " +
                                      std::to_string(c.depth) + " colour " + std::to_string(c.colour) +
                                      (c.interlace ? " interlaced" : "") + ", " + std::to_string(n) + " bytes";
            if (n == c.need) {
                EXPECT_EQ(r, 0) << label << ": " << err;
                EXPECT_EQ(size, c.w * c.h / 4) << label;
            } else {
                EXPECT_EQ(r, -1) << label;
                EXPECT_EQ(err, "[ChrCodec] Failed to load PNG: p.png (image data corrupt or larger than the picture)\n")
                    << label;
            }
        }
    }
}

// Each input is far larger than the child's address space: the reader keeps
// only what it needs, or refuses before it grows.
TEST(BoundedReaders, LargeInputsUnderAnAddressSpaceLimit) {
    TempDir dir;
    constexpr off_t BIG = 300L << 20;
    constexpr rlim_t LIMIT = 256UL << 20;
    auto sparse = [&](const std::string& path, const std::string& head, const std::string& tail) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        ASSERT_EQ(lseek(fd, BIG, SEEK_SET), BIG);
        ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
        close(fd);
    };
    // "debug.ini": one line of 300 MB, then the port.
    sparse("debug.ini", "", "\nport=6001\n");
    // A raw asset of 300 MB, of which the first 8,192 bytes are kept.
    fs::create_directory("ov");
    std::string head(8192, '\0');
    for (size_t k = 0; k < head.size(); ++k) head[k] = static_cast<char>(k * 13 + 1);
    sparse("ov/big.bin", head, "end");
    testsupport::write_file("ov/manifest.json", R"({"overrides": [{"ppu_addr": 0, "file": "big.bin"}]})");
    // A picture of 8x8 pixels whose data inflates to 300 MB.
    testsupport::write_file("bomb.png", toolstest::make_png(8, 8, 8, 0, 0, toolstest::zeros_stream(BIG)));

    struct Case {
        const char* what;
        std::function<int()> read;  // 0 when it read what it should
        std::string err;
    };
    const Case cases[] = {
        {"debug.ini",
         [] {
             debug_reset_for_tests();
             return debug_ini_load() == 1 && debug_state.tcp_port == 6001 ? 0 : 1;
         },
         "[Debug] debug.ini line 1: longer than 1024 characters, skipped\n"},
        {"raw asset",
         [&] {
             chr_override_reset_for_tests();
             const bool ok = chr_override_load_dir("ov") == 1 && chr_state.overrides[0].data_size == 8192 &&
                             std::memcmp(chr_state.overrides[0].data, head.data(), 8192) == 0;
             return ok ? 0 : 1;
         },
         ""},
        {"inflating picture",
         [] {
             uint8_t* tiles = nullptr;
             int size = 0;
             return chr_png_to_tiles("bomb.png", &tiles, &size) == -1 ? 0 : 1;
         },
         "[ChrCodec] Failed to load PNG: bomb.png (image data corrupt or larger than the picture)\n"},
    };
    for (const Case& c : cases) {
        const auto child = toolstest::run_with_memory_limit(LIMIT, dir.file("err.txt"), [&] {
            if (!std::freopen("/dev/null", "w", stdout)) return 125;
            return c.read();
        });
        EXPECT_EQ(child.status, 0) << c.what << ": " << child.err;
        EXPECT_EQ(child.err, c.err) << c.what;
    }
}

// ---- side doors -------------------------------------------------------------

const std::vector<std::string> HEADLESS = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                           "SDL_AUDIODRIVER=dummy"};

// Outputs aimed at a file the run reads or writes, whether or not it exists
// yet, or at one through a directory made during the run: refused at the
// write, the target left byte for byte, the run ending with 1.
TEST(SideDoors, WritesOverTheRunsFilesAreRefused) {
    struct Case {
        std::string what;
        std::string script;  // "" for none
        std::vector<std::string> args;
        std::string target;
        std::string err;     // a line on stderr
    };
    const Case cases[] = {
        {"recording and report on one path", "", {"--record", "r.txt", "--smoke", "5", "--smoke-output", "r.txt"},
         "r.txt", "[Smoke] Refusing to write over the recording: r.txt\n"},
        {"recording over a script still to come", "", {"--record", "s.txt", "--script", "s.txt"}, "s.txt",
         "[Record] Refusing to write over the script: s.txt\n"},
        {"screenshot up out of C:/temp", "TURBO ON\nSCREENSHOT ../../game.nes\nLOG after\n", {}, "game.nes",
         "[Shot] Refusing to write over the ROM image: C:/temp/../../game.nes\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        std::vector<std::string> args = {"game.nes"};
        if (!c.script.empty()) {
            testsupport::write_file(dir.file("run.script"), c.script);
            args.insert(args.end(), {"--script", "run.script"});
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bool existed = fs::exists(dir.file(c.target));
        const std::string before = existed ? testsupport::read_file(dir.file(c.target)) : "";
        const auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, args, dir.path(), HEADLESS);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
        if (existed) {
            EXPECT_TRUE(testsupport::read_file(dir.file(c.target)) == before) << c.what;
        }
        if (!existed) {
            EXPECT_FALSE(fs::exists(dir.file(c.target))) << c.what;
        }
        if (c.script.find("LOG after") != std::string::npos) {
            EXPECT_NE(r.out.find("[Script] after\n"), std::string::npos) << c.what;
        }
    }
}

// Every file the run reads or may write as its own, named as an output: a
// --record or --smoke-output is refused before the run, a screenshot at its
// write; one line, status 1, and no file of the folder changed. The
// program's own writes of those files still go through.
TEST(SideDoors, OutputsOverFilesTheRunKeepsAreRefused) {
    struct Case {
        std::vector<std::string> args;  // after the program; the image comes from rom.cfg
        std::string script;             // "" for none
        int status;
        std::string err;     // a line on stderr
        std::string output;  // the one file that may change, "" for none
    };
    const Case cases[] = {
        {{"--record", "rom.cfg"}, "", 1, "[Record] Refusing to write over rom.cfg: rom.cfg\n", ""},
        {{"--record", "keybinds.ini"}, "", 1, "[Record] Refusing to write over keybinds.ini: keybinds.ini\n", ""},
        {{"--record", "C:/temp/quicksave.sav"}, "", 1,
         "[Record] Refusing to write over the quick save: C:/temp/quicksave.sav\n", ""},
        {{"--record", "debug.ini"}, "", 1, "[Record] Refusing to write over debug.ini: debug.ini\n", ""},
        {{"--smoke", "2", "--smoke-output", "C:/temp/../../rom.cfg"}, "", 1,
         "[Smoke] Refusing to write over rom.cfg: C:/temp/../../rom.cfg\n", ""},
        {{"--smoke", "2", "--smoke-output", "bail_trace.log"}, "", 1,
         "[Smoke] Refusing to write over bail_trace.log: bail_trace.log\n", ""},
        {{"--smoke", "2", "--smoke-output", "C:/temp/ppu_trace.csv"}, "", 1,
         "[Smoke] Refusing to write over the PPU trace: C:/temp/ppu_trace.csv\n", ""},
        {{"--record", "r.txt", "--smoke", "2", "--smoke-output", "r.txt.7.sav"}, "", 1,
         "[Smoke] Refusing to write over a state the recording loads: r.txt.7.sav\n", ""},
        {{}, "TURBO ON\nSCREENSHOT ../../keybinds.ini\nEXIT 0\n", 1,
         "[Shot] Refusing to write over keybinds.ini: C:/temp/../../keybinds.ini\n", ""},
        // A script may fill the quick-save slot, as F6 does.
        {{}, "TURBO ON\nWAIT 2\nSAVE_STATE C:/temp/quicksave.sav\nEXIT 0\n", 0, "", "C:/temp/quicksave.sav"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        // The program beside its bindings.
        ASSERT_EQ(symlink(TOVRIK_TESTGAME_PATH, dir.file("prog").c_str()), 0);
        testsupport::write_file(dir.file("keybinds.ini"), "[Keyboard]\n");
        testsupport::write_file(dir.file("rom.cfg"), "game.nes\n");
        testsupport::write_file(dir.file("debug.ini"), "# no port\n");
        testsupport::write_file(dir.file("bail_trace.log"), "old\n");
        fs::create_directories(dir.file("C:/temp"));
        testsupport::write_file(dir.file("C:/temp/quicksave.sav"), "slot");
        std::vector<std::string> args = c.args;
        if (!c.script.empty()) {
            testsupport::write_file(dir.file("run.script"), c.script);
            args.insert(args.end(), {"--script", "run.script"});
        }
        const auto before = testsupport::tree_snapshot(dir.path());
        const auto r = testsupport::run_process(dir.file("prog"), args, dir.path(), HEADLESS);
        std::string what;
        for (const std::string& a : args) what += a + " ";
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ": " << r.err;
        auto after = testsupport::tree_snapshot(dir.path());
        // The traces every run starts afresh.
        after.erase("C:/temp/ppu_trace.csv");
        after.erase("C:/temp/mapper_trace.csv");
        if (!c.output.empty()) {
            EXPECT_NE(after[c.output], before.at(c.output)) << what;
            after[c.output] = before.at(c.output);
        }
        EXPECT_TRUE(after == before) << what;
    }
}

// Outputs named by a device, a pipe or a descriptor of the process (or a
// link to one) are written to as streams: nothing made beside them, nothing
// replaced; a pipe without a reader is refused. No file of the folder but the
// outputs is changed.
TEST(OutputFiles, DevicesPipesAndDescriptorsAreStreams) {
    struct Case {
        std::vector<std::string> args;  // after the image
        int status;
        std::string err;    // "" for none
        std::string out;    // a line stdout holds
        bool fifo_reader;   // the FIFO is read
        std::string piped;  // what the reader gets
    };
    const std::string report = "\"frames_run\": 2,";
    const Case cases[] = {
        {{"--smoke", "2", "--smoke-output", "/dev/stdout"}, 0, "", report, false, ""},
        {{"--smoke", "2", "--smoke-output", "/dev/null"}, 0, "", "[Smoke] Headless", false, ""},
        {{"--smoke", "2", "--smoke-output", "out-link"}, 0, "", report, false, ""},
        {{"--smoke", "2", "--smoke-output", "f.fifo"}, 0, "", "[Smoke] Headless", true, report},
        {{"--smoke", "2", "--smoke-output", "fifo-link"}, 0, "", "[Smoke] Headless", true, report},
        {{"--smoke", "2", "--smoke-output", "f.fifo"}, 1, "[Smoke] No reader on the pipe: f.fifo\n", "", false, ""},
        {{"--smoke", "2", "--smoke-output", "fifo-link"}, 1, "[Smoke] No reader on the pipe: fifo-link\n", "", false,
         ""},
        {{"--smoke", "2", "--record", "/dev/stdout"}, 0, "", "# NES input recording\n", false, ""},
        {{"--smoke", "2", "--record", "f.fifo"}, 0, "", "[Smoke] Headless", true, "# NES input recording\nEXIT 0\n"},
        {{"--script", "shots.script"}, 0, "", "[Script] SCREENSHOT -> /dev/null", false, ""},
        // Two outputs may share a device or a stream.
        {{"--smoke", "2", "--record", "/dev/null", "--smoke-output", "/dev/null"}, 0, "", "[Record] Recording to",
         false, ""},
        {{"--smoke", "2", "--record", "/proc/self/fd/1", "--smoke-output", "/dev/fd/1"}, 0, "",
         "# NES input recording\n[Record] Recording to /proc/self/fd/1\n", false, ""},
        // A link to a process that is gone is no file to make: refused, kept.
        {{"--smoke", "2", "--record", "gone-link"}, 1,
         "[Record] Cannot open for write (No such file or directory): gone-link\n", "", false, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        ASSERT_EQ(mkfifo(dir.file("f.fifo").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/stdout", dir.file("out-link").c_str()), 0);
        ASSERT_EQ(symlink("f.fifo", dir.file("fifo-link").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", dir.file("null-link").c_str()), 0);
        // Past the largest process number Linux gives.
        ASSERT_EQ(symlink("/proc/4194305/fd/1", dir.file("gone-link").c_str()), 0);
        testsupport::write_file(dir.file("shots.script"),
                                "TURBO ON\nSCREENSHOT /dev/null\nWAIT 2\nSAVE_STATE null-link\nEXIT 0\n");
        // Opened first and without waiting: the reader is there before the run.
        const int reader = c.fifo_reader ? open(dir.file("f.fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto before = testsupport::tree_snapshot(dir.path());
        const auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, args, dir.path(), HEADLESS);
        const std::string what = c.args[c.args.size() - 2] + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_EQ(r.err, c.err) << what;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << what << ": " << r.out;
        if (reader >= 0) {
            std::string got;
            char buffer[4096];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
            close(reader);
            EXPECT_NE(got.find(c.piped), std::string::npos) << what << ": " << got;
        }
        EXPECT_TRUE(testsupport::tree_snapshot(dir.path()) == before) << what;
        EXPECT_TRUE(fs::is_symlink(dir.file("out-link")) && fs::is_symlink(dir.file("fifo-link")) &&
                    fs::is_fifo(dir.file("f.fifo")) && fs::is_symlink(dir.file("null-link")))
            << what;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Outputs that name a descriptor of the process, and runs with a standard
// descriptor closed, run through the shell as a user would: each output's
// bytes land whole and in order with the program's other output, a closed
// standard descriptor is taken by no file of the run, a reader of stdout
// that leaves fails the output without ending the program, and a name as long
// as the system takes is saved. No file of the folder changes but the ones
// listed.
TEST(OutputFiles, OwnDescriptorsAndClosedStandardStreams) {
    // Stands in a file's pieces for the bytes of the state saved to s.sav.
    const std::string saved_state = "<s.sav>";
    const std::string longest = std::string(250, 'n') + ".json";
    struct Holds {
        std::string file;
        std::vector<std::string> pieces;  // in this order; the first and the last at the ends when whole
        bool whole;                       // the pieces are the whole file
    };
    struct Case {
        std::string what;
        std::string run;   // the program's options and redirections, after the image
        std::string pipe;  // the command its stdout goes to, "" for none
        int status;
        std::string err;
        std::vector<Holds> holds;
    };
    const std::string header = "# NES input recording\n";
    const Case cases[] = {
        {"state to stdout, a file", "--script state.txt >out.txt", "", 0, "",
         {{"out.txt",
           {"[Script] SAVE_STATE /dev/stdout at frame 1\n", saved_state,
            "[SaveState] Saved to /dev/stdout (frame 1)\n", "[Script] after the save\n"},
           false}}},
        {"recording to stdout, a file", "--smoke 2 --record /dev/stdout >out.txt", "", 0, "",
         {{"out.txt", {"[Runner] ROM:", header, "[Record] Recording to /dev/stdout\n", "\"frames_run\": 2,", "EXIT 0\n"},
           true}}},
        {"stdout closed", "--smoke 2 --record rec.txt >&-", "", 0, "", {{"rec.txt", {header + "EXIT 0\n"}, true}}},
        {"stderr closed", "--smoke 2 --record rec.txt --smoke-output /dev/fd/9 9>&- 2>&- >/dev/null", "", 1, "",
         {{"rec.txt", {header + "EXIT 0\n"}, true}}},
        {"link to stdout, closed", "--smoke 2 --record mystdout >&-", "", 1,
         "[Record] Not a descriptor the caller opened: mystdout\n", {}},
        {"descriptor not open", "--smoke 2 --smoke-output /dev/fd/9 9>&- >/dev/null", "", 1,
         "[Smoke] Not an open descriptor: /dev/fd/9\n", {}},
        {"reader of stdout gone", "--smoke 3000 --smoke-interval 1 --smoke-output /dev/stdout", "head -c 10 >head.txt",
         1, "[Smoke] Write failed (Broken pipe): /dev/stdout\n", {{"head.txt", {"[Runner] R"}, true}}},
        {"name of 255 bytes", "--smoke 2 --smoke-output " + longest + " >/dev/null", "", 0, "",
         {{longest, {"{\n", "\"frames_run\": 2,", "  }\n}\n"}, true}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("state.txt"),
                                "TURBO ON\nWAIT 2\nSAVE_STATE s.sav\nSAVE_STATE /dev/stdout\nLOG after the save\nEXIT 0\n");
        ASSERT_EQ(symlink("/proc/self/fd/1", dir.file("mystdout").c_str()), 0);
        const auto before = testsupport::tree_snapshot(dir.path());
        std::string command = "{ \"$PROGRAM\" game.nes " + c.run + "; echo $? >status; }";
        if (!c.pipe.empty()) command += " | " + c.pipe;
        std::vector<std::string> env = HEADLESS;
        env.push_back(std::string("PROGRAM=") + TOVRIK_TESTGAME_PATH);
        const auto r =
            testsupport::run_process("/bin/sh", {"-c", command}, dir.path(), env, {.cpu_seconds = 120});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(testsupport::read_file(dir.file("status")), std::to_string(c.status) + "\n") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        auto after = testsupport::tree_snapshot(dir.path());
        after.erase("status");
        after.erase("s.sav");
        for (const Holds& h : c.holds) {
            const std::string bytes = testsupport::read_file(dir.file(h.file));
            size_t at = 0;
            for (size_t k = 0; k < h.pieces.size(); ++k) {
                const std::string piece =
                    h.pieces[k] == saved_state ? testsupport::read_file(dir.file("s.sav")) : h.pieces[k];
                if (h.pieces[k] == saved_state) {
                    EXPECT_EQ(piece.size(), SAVESTATE_FILE_BYTES_WITH_CHUNKS) << c.what;
                }
                const size_t found = bytes.find(piece, at);
                if (found == std::string::npos) {
                    ADD_FAILURE() << c.what << ": " << h.file << " piece " << k << " not in " << bytes;
                    break;
                }
                if (h.whole && k == 0) {
                    EXPECT_EQ(found, 0u) << c.what << ": " << h.file;
                }
                at = found + piece.size();
            }
            if (h.whole) {
                EXPECT_EQ(at, bytes.size()) << c.what << ": " << h.file << " ends " << bytes;
            }
            after.erase(h.file);
        }
        EXPECT_TRUE(after == before) << c.what;
    }
}

// A run of the program ("$PROGRAM" in command) through the shell in dir,
// headless, the command leaving the program's status in "status": the
// shell's status, that file, stdout, and stderr with the number after a
// "/proc/" put as "PID".
struct ShellRun {
    int shell;
    std::string status;
    std::string out;
    std::string err;
};
ShellRun run_in_shell(const std::string& dir, const std::string& command) {
    std::vector<std::string> env = HEADLESS;
    env.push_back(std::string("PROGRAM=") + TOVRIK_TESTGAME_PATH);
    const auto r = testsupport::run_process("/bin/sh", {"-c", command}, dir, env, {.cpu_seconds = 120});
    std::string err = r.err;
    const size_t proc = err.find("/proc/");
    if (proc != std::string::npos && std::isdigit(static_cast<unsigned char>(err[proc + 6])))
        err.replace(proc + 6, err.find('/', proc + 6) - proc - 6, "PID");
    return {r.status, testsupport::read_file(dir + "/status"), r.out, err};
}

// A folder "a b" in top with the image, "rom.cfg" naming it, "debug.ini"
// and a file the run does not keep, "notes.txt"; its path.
std::string folder_of_kept_files(const TempDir& top) {
    const std::string dir = top.file("a b");
    fs::create_directories(dir);
    testsupport::game_image().write(dir + "/game.nes");
    testsupport::write_file(dir + "/rom.cfg", "game.nes\n");
    testsupport::write_file(dir + "/debug.ini", "# no port\n");
    testsupport::write_file(dir + "/notes.txt", "notes\n");
    return dir;
}

// An output that names a descriptor of the program goes only through one
// the caller handed over. One the program opened itself (a trace, the
// stack-check log, the /dev/null standing in for a stdout closed at start)
// is refused with one line and fails the run, and nothing lands in it: the
// report then goes to stdout, a script's save or screenshot fails. So is one
// the caller opened for reading only, with the cause a write through it
// would give. Run
// through the shell in a folder whose path holds a space, with C:/temp there
// so that the traces are open.
TEST(OutputFiles, OnlyDescriptorsTheCallerHandedOverAreWritten) {
    const std::string report = "\"frames_run\": 3,";
    struct Case {
        std::string run;  // the program's options and redirections, after the image
        int status;
        std::string err;   // "/proc/PID/" for the program's own number
        std::string file;  // the file that holds the report, "" for none
    };
    const auto refused = [](const std::string& tag, const std::string& path) {
        return "[" + tag + "] Not a descriptor the caller opened: " + path + "\n";
    };
    const Case cases[] = {
        {"--smoke 3 --smoke-output /dev/fd/3 >o.txt", 1, refused("Smoke", "/dev/fd/3"), "o.txt"},
        {"--smoke 3 --smoke-output /dev/fd/4 >o.txt", 1, refused("Smoke", "/dev/fd/4"), "o.txt"},
        {"--smoke 3 --smoke-output /proc/self/fd/3 >o.txt", 1, refused("Smoke", "/proc/self/fd/3"), "o.txt"},
        {"--smoke 3 --smoke-output /proc/thread-self/fd/4 >o.txt", 1, refused("Smoke", "/proc/thread-self/fd/4"),
         "o.txt"},
        {"--smoke 3 --smoke-output /proc/$$/fd/3 >o.txt", 1, refused("Smoke", "/proc/PID/fd/3"), "o.txt"},
        {"--smoke 3 --smoke-output fd3-link >o.txt", 1, refused("Smoke", "fd3-link"), "o.txt"},
        // The recording is made before the program opens a file of its own.
        {"--smoke 3 --record /dev/fd/3 >o.txt", 1, "[Record] Not an open descriptor: /dev/fd/3\n", ""},
        {"--smoke 3 --smoke-output /dev/stdout >&-", 1, refused("Smoke", "/dev/stdout"), ""},
        {"--script shots.txt >o.txt", 1,
         refused("SaveState", "/dev/fd/4") + refused("SaveState", "/proc/self/fd/3") + refused("Shot", "/dev/fd/3"),
         ""},
        // One the caller opened for reading only fails as a write through it does.
        {"--smoke 3 --smoke-output /dev/fd/3 3</dev/null >o.txt", 1,
         "[Smoke] Cannot open for write (Bad file descriptor): /dev/fd/3\n", "o.txt"},
        // The caller's own descriptors keep working.
        {"--smoke 3 --smoke-output /dev/fd/3 3>given.txt >o.txt", 0, "", "given.txt"},
        {"--smoke 3 --smoke-output /proc/$$/fd/5 5>given.txt >o.txt", 0, "", "given.txt"},
        {"--smoke 3 --smoke-output fd3-link 3>given.txt >o.txt", 0, "", "given.txt"},
    };
    // The program's own files: whatever they hold is their own lines.
    const std::vector<std::string> own = {"bail_trace.log", "C:/temp/ppu_trace.csv", "C:/temp/mapper_trace.csv"};
    for (const Case& c : cases) {
        TempDir top;
        const std::string dir = top.file("a b");
        fs::create_directories(dir + "/C:/temp");
        testsupport::game_image().write(dir + "/game.nes");
        testsupport::write_file(dir + "/shots.txt",
                                "TURBO ON\nWAIT 2\nSAVE_STATE /dev/fd/4\nSCREENSHOT /dev/fd/3\n"
                                "SAVE_STATE /proc/self/fd/3\nWAIT 2\nEXIT 0\n");
        ASSERT_EQ(symlink("/dev/fd/3", (dir + "/fd3-link").c_str()), 0);
        const auto before = testsupport::tree_snapshot(dir);
        // exec: the inner shell's number is the program's.
        const std::string command = "/bin/sh -c 'exec \"$PROGRAM\" game.nes " + c.run + "'; echo $? >status";
        const ShellRun r = run_in_shell(dir, command);
        EXPECT_EQ(r.shell, 0) << c.run << ": " << r.err;
        EXPECT_EQ(r.status, std::to_string(c.status) + "\n") << c.run;
        EXPECT_EQ(r.err, c.err) << c.run;
        auto after = testsupport::tree_snapshot(dir);
        for (const std::string& name : {std::string("status"), std::string("o.txt"), c.file}) after.erase(name);
        if (!c.file.empty()) {
            EXPECT_NE(testsupport::read_file(dir + "/" + c.file).find(report), std::string::npos) << c.run;
        }
        for (const std::string& name : own) {
            const std::string bytes = fs::exists(dir + "/" + name) ? testsupport::read_file(dir + "/" + name) : "";
            EXPECT_EQ(bytes.find("frames_run"), std::string::npos) << c.run << ": " << name;
            EXPECT_EQ(bytes.find("# NES input recording"), std::string::npos) << c.run << ": " << name;
            EXPECT_EQ(bytes.find("PNG"), std::string::npos) << c.run << ": " << name;
            EXPECT_EQ(bytes.find('\0'), std::string::npos) << c.run << ": " << name;
            after.erase(name);
        }
        EXPECT_TRUE(after == before) << c.run;
    }
}

// As root in a mount namespace of its own, with a throwaway /dev whose
// stdout is the usual link to the process's descriptor: the report reaches
// stdout, a pipe or a file, and the link stays a link with nothing beside it.
TEST(OutputFiles, ThrowawayDevKeepsItsStdoutLink) {
    if (testsupport::run_process("/usr/bin/unshare", {"-m", "true"}, "/").status != 0)
        GTEST_SKIP() << "no private mount namespace here";
    TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    const std::string run = "\"$0\" game.nes --smoke 2 --smoke-output /dev/stdout";
    const std::string script = "mount -t tmpfs none /dev && ln -s /proc/self/fd/1 /dev/stdout && " + run +
                               " && " + run + " >out.txt && test -L /dev/stdout && ls -A /dev >&2";
    const auto r = testsupport::run_process("/usr/bin/unshare", {"-m", "/bin/sh", "-c", script, TOVRIK_TESTGAME_PATH},
                                            dir.path(), HEADLESS);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "stdout\n") << "nothing made beside the link";
    EXPECT_NE(r.out.find("\"frames_run\": 2,"), std::string::npos);
    const std::string file = testsupport::read_file(dir.file("out.txt"));
    EXPECT_NE(file.find("[Smoke] Headless"), std::string::npos);
    EXPECT_NE(file.find("\"frames_run\": 2,"), std::string::npos) << "the report after the run's lines";
}

// "rom.cfg" is rewritten only through the writer: a link to the image and a
// file-size limit of 0 leave both files as they were.
TEST(SideDoors, RomCfgIsNeverWrittenThroughOrCut) {
    TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    const std::string rom = testsupport::read_file(dir.file("game.nes"));
    // The program beside its own bindings, so that none are made here.
    ASSERT_EQ(symlink(TOVRIK_TESTGAME_PATH, dir.file("prog").c_str()), 0);
    testsupport::write_file(dir.file("keybinds.ini"), "");
    ASSERT_EQ(symlink("game.nes", dir.file("rom.cfg").c_str()), 0);
    auto r = testsupport::run_process(dir.file("prog"), {"--smoke", "1"}, dir.path(), HEADLESS);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(testsupport::read_file(dir.file("game.nes")) == rom);
    EXPECT_TRUE(fs::is_symlink(dir.file("rom.cfg")));

    fs::remove(dir.file("rom.cfg"));
    testsupport::write_file(dir.file("rom.cfg"), "game.nes\r\n");
    r = testsupport::run_process("/bin/sh", {"-c", "ulimit -f 0; exec ./prog --smoke 1"}, dir.path(), HEADLESS);
    EXPECT_EQ(r.status, 0) << "the program's own file: " << r.err;
    EXPECT_EQ(r.err, "[Launcher] Write failed (File too large): rom.cfg\n");
    EXPECT_NE(r.out.find("\"frames_run\": 1,"), std::string::npos) << "the run goes on";
    EXPECT_EQ(testsupport::read_file(dir.file("rom.cfg")), "game.nes\r\n");
    EXPECT_FALSE(toolstest::temp_left_beside(dir.file("rom.cfg")));
}

// An image path of any length: taken whole, and "rom.cfg" holding it is
// left as it is.
TEST(SideDoors, LongImagePathsAreTakenWhole) {
    TempDir dir;
    std::string sub;
    while (sub.size() < 520) sub += std::string(60, 'd') + "/";
    fs::create_directories(dir.file(sub));
    testsupport::game_image().write(dir.file(sub + "game.nes"));
    const std::string path = sub + "game.nes";
    ASSERT_GT(path.size(), 525u);
    auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, {path, "--smoke", "1"}, dir.path(), HEADLESS);
    EXPECT_EQ(r.status, 0) << r.err;
    testsupport::write_file(dir.file("rom.cfg"), path + "\n");
    r = testsupport::run_process(TOVRIK_TESTGAME_PATH, {"--smoke", "1"}, dir.path(), HEADLESS);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[Launcher] ROM: " + path + "\n"), std::string::npos);
    EXPECT_EQ(testsupport::read_file(dir.file("rom.cfg")), path + "\n");
}

// The logs and traces the runtime writes during a run: never through a link
// at their name, never over a file the run keeps; each refusal is one line
// and a failure of the run.
TEST(SideDoors, LogsAndTracesKeepClearOfLinksAndGuardedFiles) {
    static const uint8_t prg[4 * 16384] = {};
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"bail_trace.log",
         [] {
             stack_check_fail(0xC123, 0xFD);
             bail_log_flush();
         }},
        {".dispatch_misses.log", [] { dispatch_miss(0x9123); }},
        {"C:/temp/ppu_trace.csv", [] { ppu_trace_open(); }},
        {"C:/temp/mapper_trace.csv", [] { mapper_init(prg, 4, 1, 0); }},
    };
    const auto saved_hooks = runtime_hooks;
    for (const Case& c : cases) {
        for (const bool guarded : {false, true}) {
            TempDir dir;
            fs::create_directories("C:/temp");
            testsupport::write_file("victim.sav", "victim");
            if (guarded) {
                testsupport::write_file(c.name, "image");
                runtime_hooks.output_guarded = [](const char* path) -> const char* {
                    return guarded_file(path, GUARD_IMAGE);
                };
                debug_state.rom_path = c.name;
            } else {
                ASSERT_EQ(symlink(dir.file("victim.sav").c_str(), c.name), 0);
            }
            diag_reset_for_tests();
            dispatch_reset_for_tests();
            testsupport::capture_stdout();
            testsupport::capture_stderr();
            c.write();
            testsupport::captured_stdout();
            const std::string err = testsupport::captured_stderr();
            const std::string what = std::string(c.name) + (guarded ? " guarded" : " linked");
            EXPECT_EQ(err, "[runtime] Refusing to write " + std::string(c.name) +
                               (guarded ? ": it is the ROM image\n" : ": not a regular file\n"))
                << what;
            EXPECT_EQ(run_failures, 1) << what;
            EXPECT_EQ(testsupport::read_file("victim.sav"), "victim") << what;
            if (guarded) {
                EXPECT_EQ(testsupport::read_file(c.name), "image") << what;
            }
            runtime_hooks = saved_hooks;
            debug_state.rom_path = nullptr;
        }
    }
    mapper_reset_for_tests();
    ppu_reset_for_tests();
    diag_reset_for_tests();
    dispatch_reset_for_tests();
}

// A log that stops taking writes is named once and fails the run.
TEST(SideDoors, FailedLogWriteIsReportedOnce) {
    TempDir dir;
    const auto child = toolstest::run_with_file_limit(100, dir.file("err.txt"), [] {
        diag_reset_for_tests();
        for (int k = 0; k < 50; ++k) {
            stack_check_fail(0xC123, 0xFD);
            bail_log_flush();
        }
        return run_failures;
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "[runtime] Write failed (File too large): bail_trace.log\n");
}

// ---- kept files behind descriptors, and modes ------------------------------

// The registry of the caller's descriptors keeps each number with the file
// it was open on: a copy made to write through passes, the number moved onto
// another file, a copy of another file, a number closed or opened later do
// not. Run in a child, whose registry is its own.
TEST(CallerDescriptors, NumberAndFileMustBothMatch) {
    TempDir dir;
    testsupport::write_file("a.txt", "a");
    testsupport::write_file("b.txt", "b");
    const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [] {
        const int a = open("a.txt", O_WRONLY | O_APPEND);
        const int moved = open("a.txt", O_WRONLY | O_APPEND);
        const int closed = open("a.txt", O_WRONLY | O_APPEND);
        note_caller_descriptors();
        const int later = open("a.txt", O_WRONLY | O_APPEND);
        const int b = open("b.txt", O_WRONLY | O_APPEND);
        const int copy_of_a = dup(a), copy_of_b = dup(b);
        if (dup2(b, moved) != moved || close(closed) != 0) return 2;
        const struct {
            const char* what;
            int number;
            int fd;
            bool caller;
        } cases[] = {
            {"handed over", a, a, true},
            {"a copy of it", a, copy_of_a, true},
            {"a copy of another file", a, copy_of_b, false},
            {"moved onto another file", moved, moved, false},
            {"closed", closed, closed, false},
            {"opened later", later, later, false},
        };
        int failed = 0;
        for (const auto& c : cases) {
            if (caller_descriptor(c.number, c.fd) == c.caller) continue;
            std::fprintf(stderr, "%s\n", c.what);
            failed = 1;
        }
        return failed;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

// Every thread's descriptor folder is the process's own: /proc/<tid>/fd and
// /proc/<pid>/task/<tid>/fd, and a link to one, name a descriptor of the
// process (which the writer refuses unless the caller handed it over); a
// child process's folder is another process's.
TEST(OutputTargets, EveryThreadsDescriptorFolderIsTheProcesss) {
    TempDir dir;
    const int fd = open("f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::promise<pid_t> started;
    std::promise<void> done;
    std::thread thread([&] {
        started.set_value(gettid());
        done.get_future().wait();
    });
    const std::string tid = std::to_string(started.get_future().get());
    const std::string pid = std::to_string(getpid());
    const std::string n = std::to_string(fd);
    std::fflush(stdout);
    const pid_t forked = fork();
    if (forked == 0) {
        pause();
        _exit(0);
    }
    const testsupport::OwnedProcess other(forked);
    EXPECT_EQ(symlink(("/proc/" + tid + "/fd/" + n).c_str(), "tlink"), 0);
    const struct {
        std::string path;
        OutputKind kind;
        int fd;
    } cases[] = {
        {"/proc/" + tid + "/fd/" + n, OutputKind::Descriptor, fd},
        {"/proc/" + pid + "/task/" + tid + "/fd/" + n, OutputKind::Descriptor, fd},
        {"/proc/" + tid + "/task/" + tid + "/fd/" + n, OutputKind::Descriptor, fd},
        {"tlink", OutputKind::Descriptor, fd},
        {"/proc/" + tid + "/fd/999", OutputKind::ClosedDescriptor, 999},
        {"/proc/" + std::to_string(forked) + "/fd/" + n, OutputKind::Stream, -1},
    };
    for (const auto& c : cases) {
        const OutputTarget t = output_target(c.path.c_str());
        EXPECT_EQ(t.kind, c.kind) << c.path;
        EXPECT_EQ(t.fd, c.fd) << c.path;
    }
    testsupport::capture_stderr();
    EXPECT_EQ(write_file_atomically("tlink", "x", 1, "T"), 0);
    EXPECT_EQ(testsupport::captured_stderr(), "[T] Not a descriptor the caller opened: tlink\n");
    EXPECT_EQ(run_failures, 1);
    run_failures = 0;
    EXPECT_EQ(fs::file_size("f.txt"), 0u);
    done.set_value();
    thread.join();
    close(fd);
}

// The recording's copies are the names it makes, "<recording>.<n>.sav" with
// n from 1 as a number is written, beside the recording's own path (a link
// there is replaced by the recording), or the same files by device and
// inode, named by a path or open in a descriptor.
TEST(SideDoors, OnlyTheNamesTheRecordingMakesAreItsCopies) {
    TempDir dir;
    fs::create_directories("sub");
    fs::create_directories("elsewhere");
    testsupport::write_file("elsewhere/x.txt", "");
    ASSERT_EQ(symlink("elsewhere/x.txt", "link.txt"), 0);
    testsupport::write_file("r.txt.3.sav", "copy");
    ASSERT_EQ(link("r.txt.3.sav", "hard.sav"), 0);
    const struct {
        const char* recording;
        const char* path;
        bool refused;
    } cases[] = {
        {"r.txt", "r.txt.1.sav", true},
        {"r.txt", "sub/../r.txt.2147483647.sav", true},
        {"r.txt", "hard.sav", true},
        {"r.txt", "r.txt.01.sav", false},
        {"r.txt", "r.txt.0.sav", false},
        {"r.txt", "r.txt.2147483648.sav", false},
        {"r.txt", "r.txt.+1.sav", false},
        {"r.txt", "sub/r.txt.1.sav", false},
        {"link.txt", "link.txt.1.sav", true},
        {"link.txt", "elsewhere/x.txt.1.sav", false},
    };
    for (const auto& c : cases) {
        guarded_paths.recording = c.recording;
        const char* name = guarded_file(c.path, GUARD_ALL);
        EXPECT_EQ(name != nullptr, c.refused) << c.recording << " " << c.path;
        if (name) {
            EXPECT_STREQ(name, "a state the recording loads") << c.path;
        }
    }
    guarded_paths.recording = "r.txt";
    const int fd = open("hard.sav", O_RDONLY);
    EXPECT_STREQ(guarded_descriptor(fd, GUARD_ALL, true), "a state the recording loads");
    EXPECT_EQ(guarded_descriptor(fd, GUARD_ALL & ~GUARD_RECORDING_COPIES, true), nullptr);
    close(fd);
    guarded_paths.recording = nullptr;
}

// A file the run keeps that cannot be told apart from others (the script in
// a folder the user may not search; a copy of the recording that leads
// there) makes every output it guards refuse any regular file, which may be
// it, naming the cause; an output it does not guard is judged on the other
// kept files alone. As root, whom permissions do not stop, the child runs
// as "nobody".
TEST(SideDoors, AKeptFileThatCannotBeToldApartHoldsOnlyTheOutputsItGuards) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory("sub");
    testsupport::write_file("sub/s.txt", "");
    ASSERT_EQ(chmod("sub", 0), 0);
    ASSERT_EQ(symlink("sub/s.txt", "r.txt.1.sav"), 0);
    testsupport::write_file("other.txt", "");
    const std::string untold = "Refusing to write over what may be a file the run keeps (";
    const std::string denied = ": Permission denied)";
    const struct {
        const char* script;
        const char* recording;
        int guard;
        std::string refusal;
    } cases[] = {
        {"sub/s.txt", nullptr, GUARD_ALL, untold + "cannot look up the script (sub/s.txt)" + denied},
        {"sub/s.txt", nullptr, GUARD_ALL & ~GUARD_SCRIPT, ""},
        {nullptr, "r.txt", GUARD_ALL, untold + "cannot list the recording's folder for its copies (r.txt)" + denied},
        {nullptr, "r.txt", GUARD_ALL & ~GUARD_RECORDING_COPIES, ""},
    };
    const bool root = geteuid() == 0;
    for (const auto& c : cases) {
        const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
            if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 2;
            guarded_paths = GuardedPaths{};
            guarded_paths.script = c.script;
            guarded_paths.recording = c.recording;
            std::fputs(kept_file_refusal("other.txt", c.guard).c_str(), stderr);
            return 0;
        });
        EXPECT_EQ(child.status, 0) << c.guard;
        EXPECT_EQ(child.err, c.refusal) << c.guard;
    }
    ASSERT_EQ(chmod("sub", 0755), 0);
}

// An output that reaches a file the run keeps through a descriptor, of
// another process (/proc/<pid>/fd/N) or one the caller handed over
// (/dev/fd/N), is refused as the file named by its path is, with nothing
// written. A file the run does not keep is written through them, and two
// outputs may share the caller's stdout on a file. A script's save beside
// the recording is refused only under a name the recording gives its copies.
// Through the shell, in a folder whose path holds a space.
TEST(SideDoors, DescriptorsOnKeptFilesAreRefused) {
    const std::string report = "\"frames_run\": 5,";
    struct Case {
        std::string before;  // shell lines before the run
        std::string run;     // the options and redirections after the image
        int status;
        std::string err;                            // "/proc/PID/" for the other process's number
        std::vector<std::string> changed;           // the files that may change
        std::vector<std::pair<std::string, std::string>> holds;  // a file and what it holds
    };
    // The other process holds the file on its stdin until the shell kills it
    // once the run has ended, however long the run takes to start.
    const auto held = [](const std::string& file) {
        return "sleep infinity <" + file + " >/dev/null 2>&1 &\nwhile ! [ /proc/$!/fd/0 -ef " + file +
               " ]; do sleep 0.01; done\n";
    };
    const Case cases[] = {
        {held("game.nes"), "--smoke 5 --smoke-output /proc/$!/fd/0", 1,
         "[Smoke] Refusing to write over the ROM image: /proc/PID/fd/0\n", {}, {}},
        {"", "--smoke 5 --smoke-output /dev/fd/3 3<>game.nes", 1,
         "[Smoke] Refusing to write over the ROM image: /dev/fd/3\n", {}, {}},
        {held("rom.cfg"), "--smoke 5 --record /proc/$!/fd/0", 1,
         "[Record] Refusing to write over rom.cfg: /proc/PID/fd/0\n", {}, {}},
        {"", "--smoke 5 --smoke-output /dev/fd/3 3>>bail_trace.log", 1,
         "[Smoke] Refusing to write over bail_trace.log: /dev/fd/3\n", {}, {}},
        {"", "--script saves.txt 3>>saves.txt 4<>debug.ini", 1,
         "[SaveState] Refusing to write over the script: /dev/fd/3\n"
         "[Shot] Refusing to write over debug.ini: /dev/fd/4\n",
         {},
         {}},
        {"", "--record rec.txt --script copies.txt", 1,
         "[SaveState] Refusing to write over a state the recording loads: rec.txt.1.sav\n",
         {"rec.txt", "rec.txt.01.sav"},
         {}},
        // Files the run does not keep.
        {held("notes.txt"), "--smoke 5 --smoke-output /proc/$!/fd/0", 0, "", {"notes.txt"}, {{"notes.txt", report}}},
        {"", "--smoke 5 --record /dev/stdout --smoke-output /dev/fd/1 >o.txt", 0, "", {"o.txt"},
         {{"o.txt", "# NES input recording\n"}, {"o.txt", report}}},
        // A report to a file of its own is no stream: the recording through
        // a descriptor on that same file, or on a hard link to it, is
        // refused. (stdout on it would end the run first: see below.)
        {"", "--smoke 5 --record /dev/fd/3 --smoke-output out.txt 3>out.txt", 1,
         "[Smoke] Refusing to write over the recording: out.txt\n", {"out.txt"}, {}},
        {": >out.txt\nln out.txt hard.txt\n", "--smoke 5 --record /dev/fd/3 --smoke-output hard.txt 3>out.txt", 1,
         "[Smoke] Refusing to write over the recording: hard.txt\n", {"out.txt", "hard.txt"}, {}},
    };
    for (const Case& c : cases) {
        TempDir top;
        const std::string dir = folder_of_kept_files(top);
        testsupport::write_file(dir + "/bail_trace.log", "old\n");
        testsupport::write_file(dir + "/saves.txt",
                                "TURBO ON\nWAIT 2\nSAVE_STATE /dev/fd/3\nSCREENSHOT /dev/fd/4\nEXIT 0\n");
        testsupport::write_file(dir + "/copies.txt",
                                "TURBO ON\nWAIT 2\nSAVE_STATE rec.txt.01.sav\nSAVE_STATE rec.txt.1.sav\nEXIT 0\n");
        auto before = testsupport::tree_snapshot(dir);
        const std::string command = c.before + "\"$PROGRAM\" game.nes " + c.run +
                                    "\necho $? >status\n[ -z \"$!\" ] || kill $!\n";
        const ShellRun r = run_in_shell(dir, command);
        EXPECT_EQ(r.shell, 0) << c.run << ": " << r.err;
        EXPECT_EQ(r.status, std::to_string(c.status) + "\n") << c.run;
        EXPECT_EQ(r.err, c.err) << c.run;
        EXPECT_EQ(r.out.find(report), std::string::npos) << c.run << ": a refused report is not written at all";
        for (const auto& [file, piece] : c.holds) {
            EXPECT_NE(testsupport::read_file(dir + "/" + file).find(piece), std::string::npos) << c.run << ": " << file;
        }
        auto after = testsupport::tree_snapshot(dir);
        after.erase("status");
        for (const std::string& file : c.changed) {
            EXPECT_EQ(after.count(file), 1u) << c.run << ": " << file;
            after.erase(file);
            before.erase(file);
        }
        // The traces and logs a run may start.
        for (const char* log : {"C:/temp/ppu_trace.csv", "C:/temp/mapper_trace.csv"}) after.erase(log);
        EXPECT_TRUE(after == before) << c.run;
    }
}

// What loading the test game's image prints.
const std::string IMAGE_LINES =
    "[Runner] ROM: 8 PRG banks x 16KB, 0 CHR banks x 8KB, Mapper 1\n[Runner] Vectors: NMI=$C0D9 RESET=$FFB0 "
    "IRQ=$FFB0\n";

// The run's stdout or stderr open on a file it keeps (checked by device and
// inode, as a named output is) ends the run with 1 before any line lands
// anywhere: one line on the other stream, none when both are kept, and the
// file byte for byte as it was. Every kept file through every form of
// redirection, with the image named, named in rom.cfg or not found (no
// rom.cfg, or an empty one, which gives no path); each file an option
// names also with descriptors limited to 4 and 5. The lines the start would write (the
// launcher's, an option ignored on stderr, "--debug" on stdout, a value
// refused, a report refused, rom.cfg's rewrite) never come first. A report
// and a recording that go to stdout themselves leave it free. Every other
// ending at once (the image, one whose read fails, the recording, a state to
// load in a smoke run, no display) comes before any file is written, also
// with a recording to make: rom.cfg is not rewritten, keybinds.ini not made,
// no log or trace started. A run that cannot learn every file it keeps
// (rom.cfg there but giving no path, a kept file that cannot be looked up,
// the recording's folder that cannot be read) ends with 1 and its one line
// goes only to a stream that is no regular file, stderr first. Through the
// shell, in a folder whose path holds a space; no file of the folder changes
// but one the shell made.
TEST(SideDoors, StandardStreamsOnKeptFilesEndTheRun) {
    const std::string report = "\"frames_run\": 5,";
    struct Case {
        std::string run;  // the program's command line in the shell
        int status;
        std::string out, err;
        std::string made;                   // a file the shell makes, "" for none
        const char* rom_cfg = "game.nes\n";  // what rom.cfg holds; null: there is none
        bool bindings = true;                // keybinds.ini beside the program
        std::string setup = "";              // shell commands run in the folder before the run
    };
    struct Kept {
        std::string file;
        std::string option;  // the option that makes it kept, "" for none
        std::string name;
    };
    const Kept kept[] = {
        {"game.nes", "", "the ROM image"},
        {"s.txt", "--script s.txt", "the script"},
        {"st.sav", "--loadstate st.sav", "the loaded state"},
        {"rec.txt", "--record rec.txt", "the recording"},
        {"r.json", "--smoke-output r.json", "the smoke report"},
        {"rom.cfg", "", "rom.cfg"},
        {"keybinds.ini", "", "keybinds.ini"},
        {"C:/temp/quicksave.sav", "", "the quick save"},
        {"debug.ini", "", "debug.ini"},
        {"bail_trace.log", "", "bail_trace.log"},
        {".dispatch_misses.log", "", ".dispatch_misses.log"},
        {"C:/temp/ppu_trace.csv", "", "the PPU trace"},
        {"C:/temp/mapper_trace.csv", "", "the mapper trace"},
        {"rec.txt.1.sav", "--record rec.txt", "a state the recording loads"},
    };
    const char* const forms[] = {">>", "1<>", "2>>", "2<>"};
    enum Image { NAMED, IN_ROM_CFG, NOT_FOUND };
    std::vector<Case> cases;
    for (const int limit : {0, 4, 5})
        for (const Image image : {NAMED, IN_ROM_CFG, NOT_FOUND})
            for (size_t n = 0; n < std::size(kept); ++n)
                for (size_t f = 0; f < std::size(forms); ++f) {
                    const Kept& k = kept[n];
                    const std::string form = forms[f];
                    if (image == NOT_FOUND && k.file == "game.nes") continue;
                    // Under a limit, each file an option names, through one
                    // of the forms and with one of the ways to the image.
                    if (limit != 0 && (k.option.empty() || f != n % 4 || image != static_cast<Image>(n % 3))) continue;
                    const bool on_stdout = form[0] != '2';
                    // An empty rom.cfg gives no path, which is said first.
                    const std::string line = image == NOT_FOUND && k.file == "rom.cfg"
                                                 ? "[Launcher] Cannot read rom.cfg: its first line holds no path\n"
                                                 : "[Runner] Refusing to write over " + k.name + ": " +
                                                       (on_stdout ? "stdout" : "stderr") + "\n";
                    // The redirection comes first, then the limit: the shell
                    // needs no descriptor of its own past it.
                    Case c{"(exec " + form + k.file + "; " +
                               (limit != 0 ? "ulimit -n " + std::to_string(limit) + "; " : "") + "exec ./prog " +
                               (image == NAMED ? "game.nes " : "") + "--smoke 5 --bogus --debug " + k.option + ")",
                           1, on_stdout ? "" : line, on_stdout ? line : "", ""};
                    // Not found: no rom.cfg, or an empty one when it is the
                    // file kept.
                    if (image == NOT_FOUND) c.rom_cfg = k.file == "rom.cfg" ? "" : nullptr;
                    cases.push_back(c);
                }
    const std::string image = "[Runner] Refusing to write over the ROM image: stdout\n";
    const std::string script = "[Runner] Refusing to write over the script: stderr\n";
    const Case others[] = {
        {"./prog game.nes --smoke 5 --smoke-output /nonexistent/r.json 1<>game.nes", 1, "", image, ""},
        {"./prog game.nes --smoke 5 >>game.nes 2>&1", 1, "", "", ""},
        {"./prog game.nes --script s.txt 2>>s.txt", 1, script, "", ""},
        // Before the line of a value refused, when the script comes after it.
        {"./prog game.nes --smoke abc --script s.txt 2>>s.txt", 1, script, "", ""},
        // Before rom.cfg is rewritten to end its line.
        {"./prog --smoke 5 --script s.txt 2>>s.txt", 1, script, "", "", "game.nes"},
        // Before a report's refusal.
        {"./prog game.nes --smoke 5 --script s.txt --smoke-output game.nes 2>>s.txt", 1, script, "", ""},
        {"./prog game.nes --smoke 5 --smoke-output new.json >new.json", 1, "",
         "[Runner] Refusing to write over the smoke report: stdout\n", "new.json"},
        // Files the run does not keep.
        {"./prog game.nes --smoke 5 --record /dev/stdout >o.txt", 0, "", "", "o.txt"},
        {"./prog game.nes --smoke 5 --smoke-output /dev/fd/2 2>>notes.txt", 0, "", "", "notes.txt"},
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    // The endings decided at once after the first lines, with rom.cfg to be
    // rewritten and no keybinds.ini yet: neither changes.
    const std::string loaded = "[Launcher] ROM: game.nes\n" + IMAGE_LINES;
    const std::string no_display =
        "SDL_Init: no window can be shown: no display is set (DISPLAY, WAYLAND_DISPLAY; SDL's video driver: "
        "offscreen): set a display, run under xvfb-run, or use --smoke for a run without a window\n";
    // The image or rom.cfg (name) on a failing disk (the library goes by a
    // link in the folder: the loader splits LD_PRELOAD at spaces), which
    // reads of it fail.
    const auto failing_reads = [](const std::string& name, const std::string& which) {
        return "LD_PRELOAD=./fail.so FAIL_READ_NAME=" + name + " FAIL_READ_WHICH=" + which +
               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ./prog --smoke 5";
    };
    const std::string unread = "[Runner] Cannot read the ROM image (game.nes): Input/output error\n";
    const std::string header = "[Launcher] ROM: game.nes\n" + IMAGE_LINES.substr(0, IMAGE_LINES.find('\n') + 1);
    // A rom.cfg made by setup that gives no path: the line on stderr.
    const auto cfg_refused = [](const std::string& setup, const std::string& why, const std::string& run = "") {
        return Case{run.empty() ? "./prog --smoke 5" : run, 1, "", "[Launcher] Cannot read rom.cfg: " + why + "\n", "",
                    nullptr, true, setup};
    };
    // Another user, a number with no name: not "nobody", whose processes
    // other tests count under a limit.
    const std::string as_other = "setpriv --reuid=65533 --regid=65533 --clear-groups ";
    const std::string mib(1 << 20, 'a');
    // A recording's name whose copies are longer than a script line names.
    const std::string long_name(120, 'r');
    const auto at_once = [](const std::string& run, const std::string& out, const std::string& err,
                            const char* rom_cfg = "game.nes\r\n") { return Case{run, 1, out, err, "", rom_cfg, false}; };
    const Case endings[] = {
        at_once("./prog --smoke 5 --record game.nes", loaded, "[Record] Refusing to write over the ROM image: game.nes\n"),
        at_once("./prog --smoke 5 --record /nonexistent/d/r.txt", loaded,
                "[Record] Cannot open for write (No such file or directory): /nonexistent/d/r.txt\n"),
        at_once("./prog --smoke 5 --record 'bad\"name.txt'", loaded,
                "[Record] A script line cannot name this path's state copies: bad\"name.txt\n"),
        at_once("./prog --smoke 5 --record ''", loaded, "[Record] Empty file name: \"\"\n"),
        at_once("./prog --smoke 5 --smoke-output ''", "[Launcher] ROM: game.nes\n", "[Smoke] Empty file name: \"\"\n"),
        // A name given before the last one is checked as the last one is.
        at_once("./prog --smoke 5 --record '' --record r.txt", loaded, "[Record] Empty file name: \"\"\n"),
        at_once("./prog --smoke 5 --record " + long_name + " --record r.txt", loaded,
                "[Record] A script line cannot name this path's state copies: " + long_name + "\n"),
        at_once("./prog --smoke 5 --record 'bad\"name.txt' --record r.txt", loaded,
                "[Record] A script line cannot name this path's state copies: bad\"name.txt\n"),
        at_once("./prog --smoke 5 --record game.nes --record r.txt", loaded,
                "[Record] Refusing to write over the ROM image: game.nes\n"),
        at_once("./prog --smoke 5 --smoke-output '' --smoke-output r.json", "[Launcher] ROM: game.nes\n",
                "[Smoke] Empty file name: \"\"\n"),
        at_once("./prog --smoke 5 --smoke-output game.nes --smoke-output r.json", "[Launcher] ROM: game.nes\n",
                "[Smoke] Refusing to write over the ROM image: game.nes\n"),
        at_once("./prog --smoke 5 --record notes.txt/r.txt", loaded,
                "[Record] Cannot open for write (Not a directory): notes.txt/r.txt\n"),
        at_once("./prog --smoke 5 --loadstate notes.txt", loaded, "[SaveState] Bad magic in notes.txt\n"),
        // Two endings at once: the first one comes before the recording is
        // made.
        at_once("./prog --smoke 5 --loadstate notes.txt --record r.txt", loaded,
                "[SaveState] Bad magic in notes.txt\n"),
        at_once("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ./prog --record r.txt", loaded,
                no_display),
        at_once("./prog --smoke 5", "[Launcher] ROM: missing.nes\n", "Cannot open missing.nes\n", "missing.nes\r\n"),
        at_once("./prog --smoke 5", "[Launcher] ROM: notes.txt\n", "Not an iNES ROM\n", "notes.txt\r\n"),
        at_once("./prog --smoke 5", "[Launcher] ROM: C:\n", "Cannot open C:\n", "C:\r\n"),
        at_once("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ./prog", loaded, no_display),
        // A read of the image that fails, whichever it is: the last, every
        // one past the header's, the header's (no "Not an iNES ROM" then);
        // the last of an image with CHR banks (the boot image), its CHR
        // read.
        at_once(failing_reads("game.nes", "end"), header, unread),
        at_once(failing_reads("game.nes", "past-start"), header, unread),
        at_once(failing_reads("game.nes", "all"), "[Launcher] ROM: game.nes\n", unread),
        {failing_reads("game.nes", "end"), 1,
         "[Launcher] ROM: game.nes\n[Runner] ROM: 8 PRG banks x 16KB, 1 CHR banks x 8KB, Mapper 1\n", unread, "",
         "game.nes\r\n", false, "\"$BOOT_IMAGE\" game.nes"},
        // rom.cfg or the recording's folder that cannot be read (no
        // descriptor left to read it with): the image, or a copy of the
        // recording, may be any regular file, so only a pipe takes the line.
        {"(exec 2<>game.nes; exec <&-; ulimit -n 3; exec ./prog --smoke 5)", 1,
         "[Launcher] Cannot read rom.cfg: Too many open files\n", "", ""},
        {"(exec 2>>game.nes 3</dev/null; exec <&-; ulimit -n 4; exec ./prog --smoke 5)", 1,
         "[Launcher] Cannot read rom.cfg: Too many open files\n", "", ""},
        {"(exec 2>>game.nes >>notes.txt; exec <&-; ulimit -n 3; exec ./prog --smoke 5)", 1, "", "", ""},
        {"(exec >>rec.txt.1.sav; exec <&-; ulimit -n 3; exec ./prog game.nes --smoke 5 --debug --record rec.txt)", 1, "",
         "[Runner] Cannot list the recording's folder for its copies (rec.txt): Too many open files\n", ""},
        {"(exec 2>>rec.txt.1.sav; exec <&-; ulimit -n 3; exec ./prog game.nes --smoke 5 --debug --record rec.txt)", 1,
         "[Runner] Cannot list the recording's folder for its copies (rec.txt): Too many open files\n", "", ""},
        // A kept file in a folder another user may not search.
        {as_other + "./prog game.nes --smoke 5 --script sub/s.txt", 1, "",
         "[Runner] Cannot look up the script (sub/s.txt): Permission denied\n", "", "game.nes\n", true,
         "chmod 755 .. && mkdir sub && chmod 700 sub"},
        // rom.cfg there but giving no path: stderr takes the line, else
        // stdout; a named pipe is not waited on.
        cfg_refused("mkdir rom.cfg", "not a regular file", "./prog --smoke 5 >/dev/null"),
        {"./prog --smoke 5 2>>notes.txt", 1, "[Launcher] Cannot read rom.cfg: not a regular file\n", "", "", nullptr,
         true, "mkfifo rom.cfg"},
        // A read of rom.cfg that fails is the cause, whatever came before
        // it: nothing, or the first part of a line longer than one read.
        cfg_refused("echo game.nes >rom.cfg", "Input/output error", failing_reads("rom.cfg", "all")),
        cfg_refused("head -c 9000 /dev/zero | tr '\\000' a >rom.cfg", "Input/output error",
                    failing_reads("rom.cfg", "past-start")),
        // A path of 1 MiB is taken (it then cannot be opened), with or
        // without a carriage return before its line end.
        {"./prog --smoke 5", 1, "[Launcher] ROM: " + mib + "\n", "Cannot open " + mib + "\n", "", nullptr, true,
         "head -c 1048576 /dev/zero | tr '\\000' a >rom.cfg && printf '\\r\\n' >>rom.cfg"},
        // "--smoke-output" without "--smoke" names no report: stdout may
        // go there (the window run then ends on no display).
        {"env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ./prog game.nes --smoke-output r.json "
         ">>r.json",
         1, "",
         "[Runner] --smoke-output has no effect without --smoke\n" + no_display,
         "r.json"},
    };
    cases.insert(cases.end(), std::begin(endings), std::end(endings));
    // Each kind of rom.cfg that gives no path, with stderr a pipe and with
    // stderr closed by the caller: then the line goes to stdout, not to the
    // /dev/null the program put in its place.
    const struct {
        std::string setup, why, user = "";
    } unread_cfgs[] = {
        {"mkdir rom.cfg", "not a regular file"},
        {"mkfifo rom.cfg", "not a regular file"},
        {"mkdir d && ln -s d rom.cfg", "not a regular file"},
        {"ln -s nowhere rom.cfg", "it is a link to nowhere (No such file or directory)"},
        {"ln -s rom.cfg rom.cfg", "it is a link to rom.cfg (Too many levels of symbolic links)"},
        {"printf 'game.nes\\000\\n' >rom.cfg", "its first line holds a NUL byte"},
        {"printf '\\r\\nb.nes\\n' >rom.cfg", "its first line holds no path"},
        {": >rom.cfg", "its first line holds no path"},
        {"head -c 1048577 /dev/zero | tr '\\000' a >rom.cfg", "its first line is longer than 1048576 bytes"},
        {"chmod 755 .. && echo game.nes >rom.cfg && chmod 600 rom.cfg", "Permission denied", as_other},
    };
    for (const auto& u : unread_cfgs) {
        cases.push_back(cfg_refused(u.setup, u.why, u.user + "./prog --smoke 5"));
        Case closed = cfg_refused(u.setup, u.why, u.user + "./prog --smoke 5 2>&-");
        std::swap(closed.out, closed.err);
        cases.push_back(closed);
    }
    // The rows run as another user need root, and the program within that
    // user's reach.
    const bool other_user =
        geteuid() == 0 &&
        testsupport::run_process("/bin/sh", {"-c", as_other + "test -x \"$0\"", TOVRIK_TESTGAME_PATH}, "/").status == 0;
    for (const Case& c : cases) {
        if (!other_user && c.run.compare(0, as_other.size(), as_other) == 0) continue;
#ifdef TOVRIK_ADDRESS_SANITIZER
        // The sanitizer's runtime does not start without a descriptor left
        // to it.
        if (c.run.find("exec <&-; ulimit -n") != std::string::npos) continue;
#endif
        TempDir top;
        const std::string dir = folder_of_kept_files(top);
        fs::create_directories(dir + "/C:/temp");
        for (const Kept& k : kept)
            if (!fs::exists(dir + "/" + k.file)) testsupport::write_file(dir + "/" + k.file, "old " + k.file + "\n");
        testsupport::write_file(dir + "/keybinds.ini", "[Keyboard]\n");
        if (!c.bindings) fs::remove(dir + "/keybinds.ini");
        testsupport::write_file(dir + "/s.txt", "WAIT 5\nJUMP\nEXIT 0\n");
        if (c.rom_cfg)
            testsupport::write_file(dir + "/rom.cfg", c.rom_cfg);
        else
            fs::remove(dir + "/rom.cfg");
        // The program beside its bindings, and the failing disk's library.
        ASSERT_EQ(symlink(TOVRIK_TESTGAME_PATH, (dir + "/prog").c_str()), 0);
        ASSERT_EQ(symlink(TOVRIK_FAIL_READ_PATH, (dir + "/fail.so").c_str()), 0);
        if (!c.setup.empty()) {
            // $BOOT_IMAGE writes the boot image, which has CHR banks, to the
            // file it is given.
            ASSERT_EQ(testsupport::run_process("/bin/sh", {"-c", c.setup}, dir,
                                               {std::string("BOOT_IMAGE=") + TOVRIK_BOOT_IMAGE_PATH})
                          .status,
                      0)
                << c.setup;
        }
        auto before = testsupport::tree_snapshot(dir);
        const ShellRun r = run_in_shell(dir, c.run + "\necho $? >status\n");
        EXPECT_EQ(r.shell, 0) << c.run << ": " << r.err;
        EXPECT_EQ(r.status, std::to_string(c.status) + "\n") << c.run << ": " << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.out, c.out) << c.run;
            EXPECT_EQ(r.err, c.err) << c.run;
        }
        auto after = testsupport::tree_snapshot(dir);
        after.erase("status");
        if (!c.made.empty()) {
            EXPECT_EQ(after.count(c.made), 1u) << c.run;
            after.erase(c.made);
            before.erase(c.made);
        }
        if (c.status == 0) {
            // What the allowed run wrote, and the logs and traces it starts.
            EXPECT_NE(testsupport::read_file(dir + "/" + c.made).find(report), std::string::npos) << c.run;
            for (const char* log : {"C:/temp/ppu_trace.csv", "C:/temp/mapper_trace.csv", "rec.txt"}) {
                after.erase(log);
                before.erase(log);
            }
        }
        EXPECT_TRUE(after == before) << c.run;
    }
}

// A file replaced keeps its permission bits and its access ACL (none where
// it had none: a default ACL of the folder gives it no entry), a new file
// takes what a create there gives (the umask's bits, or a default ACL's
// with its mask, and that ACL), and a file the user may not write, or a new
// one in a folder the user may not write, is refused as ">" refuses it: one
// line that names the cause, nothing written, a failure of the run. Root
// writes any file, as ">" lets it; a user who is not root does not (as
// root, the child runs as "nobody"). A link at the path is replaced,
// whatever it leads to. While it is written, the file has the mode it ends
// with: its access is given before its first byte. A folder the user may
// write and enter but not list takes a file as any other. Written or
// refused, the write leaves no descriptor open. The file writer and the
// recording's stream alike.
TEST(OutputFiles, ReplacedFilesKeepTheirModes) {
    constexpr int NONE = -1, LINK = -2, REFUSED = -1;
    // The folder's default ACL: none; the owner rw, the group r, others
    // none; or those with the user 65533 rwx and a mask rw.
    enum FolderAcl { NO_ACL, PLAIN, NAMED };
    const std::string folder_acls[] = {
        "",
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 4}, {ACL_OTHER, 0}}),
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 7, 65533}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 6}, {ACL_OTHER, 0}}),
    };
    // The old file's access ACL where it has one: the user 65533 r.
    const std::string old_acl =
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
    const struct {
        int mode;  // the old file's, or NONE, LINK (to a file of 0444)
        mode_t umask;
        int user;  // the new file's mode as a user who is not root, or REFUSED
        int root;  // as root
        FolderAcl acl = NO_ACL;
        bool has_acl = false;   // the old file has old_acl
        bool stream = false;    // written by the recording's stream
        mode_t folder = 0777;
    } cases[] = {
        {NONE, 022, 0644, 0644}, {NONE, 077, 0600, 0600}, {0600, 022, 0600, 0600}, {0640, 077, 0640, 0640},
        {0755, 022, 0755, 0755}, {0200, 022, 0200, 0200}, {0444, 022, REFUSED, 0444}, {0400, 077, REFUSED, 0400},
        {LINK, 022, 0644, 0644}, {NONE, 022, 0640, 0640, PLAIN}, {NONE, 077, 0640, 0640, PLAIN},
        {NONE, 077, 0660, 0660, NAMED}, {0640, 022, 0640, 0640, NAMED}, {0640, 022, 0640, 0640, NAMED, true},
        // The set-user and set-group bits are never given to the new file.
        {04755, 022, 0755, 0755}, {02775, 002, 0775, 0775},
        {NONE, 022, 0644, 0644, NO_ACL, false, true}, {0640, 022, 0640, 0640, NO_ACL, false, true},
        // A umask that leaves the owner's read bit alone to the file made.
        {0640, 0277, 0640, 0640, NO_ACL, true},
        {NONE, 022, REFUSED, 0644, NO_ACL, false, false, 0555},
        // A drop folder the user may write and enter but not list.
        {NONE, 022, 0644, 0644, NO_ACL, false, false, 0333}, {0640, 022, 0640, 0640, NO_ACL, true, false, 0333},
        {0640, 022, 0640, 0640, NO_ACL, false, true, 0333},
    };
    const bool root = geteuid() == 0;
    int unchecked = 0;  // rows with an ACL on a file system without ACLs
    for (const bool as_root : {false, true}) {
        if (as_root && !root) continue;
        for (const auto& c : cases) {
            const auto octal = [](int mode) {
                char text[16];
                std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
                return std::string(text);
            };
            const std::string old = c.mode == NONE ? "none" : c.mode == LINK ? "a link" : octal(c.mode);
            const std::string what = "old " + old + ", folder ACL " + std::to_string(c.acl) +
                                     (c.has_acl ? ", old ACL" : "") + (c.stream ? ", recording" : "") + ", folder " +
                                     octal(static_cast<int>(c.folder)) + (as_root ? " as root" : " as a user");
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
            testsupport::write_file("err.txt", "");
            if (c.mode == LINK) {
                testsupport::write_file("ro.txt", "old");
                ASSERT_EQ(chmod("ro.txt", 0444), 0);
                ASSERT_EQ(symlink("ro.txt", "out.txt"), 0);
            } else if (c.mode >= 0) {
                testsupport::write_file("out.txt", "old");
            }
            const bool drop = root && !as_root;
            if (drop && c.mode >= 0) {
                ASSERT_EQ(chown("out.txt", 65534, 65534), 0);
            }
            // After the owner: a change of owner clears the set-user bit.
            if (c.mode >= 0) {
                ASSERT_EQ(chmod("out.txt", static_cast<mode_t>(c.mode)), 0);
            }
            // After the old file, which gets none of it.
            const std::string& folder_acl = folder_acls[c.acl];
            const bool acl_taken =
                (folder_acl.empty() || setxattr(".", "system.posix_acl_default", folder_acl.data(),
                                                 folder_acl.size(), 0) == 0) &&
                (!c.has_acl || setxattr("out.txt", "system.posix_acl_access", old_acl.data(), old_acl.size(), 0) == 0);
            if (!acl_taken) {
                ASSERT_EQ(errno, EOPNOTSUPP) << what;
                unchecked += 1;
                continue;
            }
            const std::string acl_before = acl_of("out.txt");
            ASSERT_EQ(chmod(".", c.folder), 0);
            const int want = as_root ? c.root : c.user;
            const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
                if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 2;
                umask(c.umask);
                run_failures = 0;
                const int descriptors = open_descriptors();
                const auto write = [&](FILE* f) {
                    struct stat st;
                    if (fstat(fileno(f), &st) == 0 && (st.st_mode & 07777) != static_cast<mode_t>(want))
                        std::fprintf(stderr, "mode while written: %o\n", st.st_mode & 07777);
                    return std::fputs("new", f) >= 0;
                };
                bool written = false;
                if (c.stream) {
                    FILE* f = open_output_stream("out.txt", "T", GUARD_ALL);
                    const bool put = f && std::fputs("new", f) >= 0;
                    written = f && std::fclose(f) == 0 && put;
                } else {
                    written = write_file_replacing("out.txt", "T", write, GUARD_ALL) == 1;
                }
                // Written or refused, the write leaves no descriptor open.
                if (open_descriptors() != descriptors) {
                    std::fprintf(stderr, "%d descriptors left open\n", open_descriptors() - descriptors);
                    return 4;
                }
                if (!written) return 10 + run_failures;
                // What a create there gives, beside it.
                const int ref = open("ref.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return ref >= 0 && close(ref) == 0 ? 0 : 3;
            });
            ASSERT_EQ(chmod(".", 0777), 0);
            struct stat st;
            const bool there = lstat("out.txt", &st) == 0;
            if (want == REFUSED) {
                EXPECT_EQ(child.status, 11) << what << ": " << child.err;
                EXPECT_EQ(child.err, "[T] Cannot open for write (Permission denied): out.txt\n") << what;
                EXPECT_EQ(there, c.mode >= 0) << what;
                if (c.mode >= 0) {
                    EXPECT_EQ(testsupport::read_file("out.txt"), "old") << what;
                    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode)) << what;
                }
            } else {
                EXPECT_EQ(child.status, 0) << what;
                EXPECT_EQ(child.err, "") << what;
                ASSERT_TRUE(there) << what;
                EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
                EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(want)) << what;
                const std::string acl_after = acl_of("out.txt");
                if (c.mode >= 0) {
                    EXPECT_TRUE(acl_after == acl_before) << what;
                } else if (!c.stream) {
                    EXPECT_TRUE(acl_after == acl_of("ref.txt")) << what;
                }
                // A user reads a file of theirs that keeps them out (0200)
                // once they give themselves the read bit.
                if (access("out.txt", R_OK) != 0) {
                    ASSERT_EQ(chmod("out.txt", (st.st_mode & 07777) | S_IRUSR), 0) << what;
                }
                EXPECT_EQ(testsupport::read_file("out.txt"), "new") << what;
            }
            EXPECT_FALSE(toolstest::temp_left_beside("out.txt")) << what;
        }
    }
    if (unchecked > 0) GTEST_SKIP() << "the test folder's file system keeps no ACL: " << unchecked << " rows unchecked";
}

// A folder with the sticky bit lets only the owner of an entry (or of the
// folder, or root) rename over it: another user's file or link there is
// refused before anything is written, with one line that names the cause,
// and left as it was, though its mode would let ">" write it. A link is
// judged as the entry it is, whoever owns the file it leads to (here the
// user). The file writer and the recording's stream alike; as root (also
// over one user's file in another user's folder), over the user's own file,
// or in the user's own folder, the write goes through. The child runs as
// "nobody"; the other user is a number with no name.
TEST(OutputFiles, StickyFoldersLetOnlyTheOwnerReplaceAFile) {
    if (geteuid() != 0) GTEST_SKIP() << "files of other owners are made as root";
    const struct {
        const char* what;
        bool link;  // a link to the user's file of mode 0666 rather than the file itself
        uid_t owner;
        uid_t folder_owner;
        bool as_root;
        bool refused;
    } cases[] = {
        {"another user's file", false, 0, 0, false, true},
        {"another user's link to the user's file", true, 0, 0, false, true},
        {"the user's own file", false, 65534, 0, false, false},
        {"another user's file in the user's folder", false, 0, 65534, false, false},
        {"a user's file, as root", false, 65534, 0, true, false},
        {"a user's file in another user's folder, as root", false, 65534, 65533, true, false},
    };
    const struct {
        const char* what;
        std::function<int()> write;  // 1 when written
    } writers[] = {
        {"file", [] { return write_file_atomically("st/out.txt", "new", 3, "T"); }},
        {"recording",
         [] {
             FILE* f = open_output_stream("st/out.txt", "T", GUARD_ALL);
             if (!f) return 0;
             const bool ok = std::fputs("new", f) >= 0;
             return std::fclose(f) == 0 && ok ? 1 : 0;
         }},
    };
    for (const auto& w : writers) {
        for (const auto& c : cases) {
            const std::string what = std::string(w.what) + ", " + c.what;
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            fs::create_directory("st");
            ASSERT_EQ(chown("st", c.folder_owner, c.folder_owner), 0);
            ASSERT_EQ(chmod("st", 01777), 0);
            testsupport::write_file("target.txt", "old");
            ASSERT_EQ(chown("target.txt", 65534, 65534), 0);
            ASSERT_EQ(chmod("target.txt", 0666), 0);
            if (c.link) {
                ASSERT_EQ(symlink("../target.txt", "st/out.txt"), 0);
                ASSERT_EQ(lchown("st/out.txt", c.owner, c.owner), 0);
            } else {
                testsupport::write_file("st/out.txt", "old");
                ASSERT_EQ(chown("st/out.txt", c.owner, c.owner), 0);
                ASSERT_EQ(chmod("st/out.txt", 0666), 0);
            }
            const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
                if (!c.as_root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 2;
                run_failures = 0;
                return w.write() == 1 ? 0 : 10 + run_failures;
            });
            struct stat st;
            ASSERT_EQ(lstat("st/out.txt", &st), 0) << what;
            if (c.refused) {
                EXPECT_EQ(child.status, 11) << what << ": " << child.err;
                EXPECT_EQ(child.err, "[T] The folder lets only the file's owner replace it: st/out.txt\n") << what;
                EXPECT_EQ(S_ISLNK(st.st_mode), c.link) << what;
                EXPECT_EQ(st.st_uid, c.owner) << what;
                EXPECT_EQ(testsupport::read_file("st/out.txt"), "old") << what;
            } else {
                EXPECT_EQ(child.status, 0) << what << ": " << child.err;
                EXPECT_EQ(testsupport::read_file("st/out.txt"), "new") << what;
            }
            EXPECT_EQ(testsupport::read_file("target.txt"), "old") << what;
            EXPECT_FALSE(toolstest::temp_left_beside("st/out.txt")) << what;
        }
    }
}

// Root gives a file it replaces back to its owner and group; a user gives it
// the old file's group where they are in it (their own file of a secondary
// group, a teammate's in a shared folder, which the teammate still writes).
// A user who cannot keep the group gives a group of their own, and others,
// no more than the old file gave both its group and others (0664 becomes
// 0644; 0640, 0600): with an ACL, the group's entry is cut so, and the named
// users keep their rights under the mask they had.
// The user is 65534, in the groups given; the teammate 65532, in 65533.
TEST(OutputFiles, ReplacedFilesKeepTheirOwnerOrNarrowTheirGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "files of other owners are made as root";
    const std::string named_acl =
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
    const std::string group_emptied =
        acl_xattr({{ACL_USER_OBJ, 6}, {ACL_USER, 4, 65533}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}});
    const uid_t USER = 65534, TEAMMATE = 65532;
    const gid_t TEAM = 65533;
    const struct {
        bool as_root;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        mode_t want;  // the owner and group kept by root, the group by a user in it
        std::string acl = "";       // the old file's access ACL, "" for none
        std::string want_acl = "";  // the new file's
        std::vector<gid_t> groups = {};  // the user's groups but their own
    } cases[] = {
        {true, USER, USER, 0640, 0640},
        {false, USER, 0, 0664, 0644},
        {false, USER, 0, 0640, 0600},
        {false, USER, 0, 0640, 0640, named_acl, group_emptied},
        {false, USER, TEAM, 0664, 0664, "", "", {TEAM}},
        {false, TEAMMATE, TEAM, 0664, 0664, "", "", {TEAM}},
    };
    int unchecked = 0;  // rows with an ACL on a file system without ACLs
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.uid) + ":" + std::to_string(c.gid) + (c.as_root ? " as root" : "");
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        testsupport::write_file("out.txt", "old");
        ASSERT_EQ(chmod("out.txt", c.mode), 0);
        ASSERT_EQ(chown("out.txt", c.uid, c.gid), 0);
        if (!c.acl.empty() && setxattr("out.txt", "system.posix_acl_access", c.acl.data(), c.acl.size(), 0) != 0) {
            ASSERT_EQ(errno, EOPNOTSUPP);
            unchecked += 1;
            continue;
        }
        const auto as = [&](uid_t uid, const std::vector<gid_t>& groups, const std::function<bool()>& work) {
            return toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
                if (setgroups(groups.size(), groups.data()) != 0 || setgid(uid) != 0 || setuid(uid) != 0) return 2;
                return work() ? 0 : 1;
            });
        };
        const auto write = [] { return write_file_atomically("out.txt", "new", 3, "T") == 1; };
        const auto child = c.as_root ? toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
            return write() ? 0 : 1;
        })
                                     : as(USER, c.groups, write);
        EXPECT_EQ(child.status, 0) << what << ": " << child.err;
        struct stat st;
        ASSERT_EQ(stat("out.txt", &st), 0);
        EXPECT_EQ(testsupport::read_file("out.txt"), "new") << what;
        EXPECT_EQ(st.st_mode & 07777, c.want) << what;
        EXPECT_TRUE(acl_of("out.txt") == c.want_acl) << what;
        const bool in_group = std::find(c.groups.begin(), c.groups.end(), c.gid) != c.groups.end();
        EXPECT_EQ(st.st_uid, c.as_root ? c.uid : USER) << what;
        EXPECT_EQ(st.st_gid, c.as_root || in_group ? c.gid : USER) << what;
        // The group still writes the file.
        if (in_group) {
            const auto teammate = as(TEAMMATE, {TEAM}, [] {
                const int fd = open("out.txt", O_WRONLY | O_APPEND | O_CLOEXEC);
                return fd >= 0 && close(fd) == 0;
            });
            EXPECT_EQ(teammate.status, 0) << what;
        }
    }
    if (unchecked > 0) GTEST_SKIP() << "the test folder's file system keeps no ACL: " << unchecked << " rows unchecked";
}

// ---- inputs -----------------------------------------------------------------

// Inputs the user names are opened without waiting and read only when they
// are regular files: a pipe with no writer and endless devices are refused
// with one line. Each reader runs in a child given up by its work
// (toolstest::run_with_limit), so a reader that hangs fails the case instead
// of the suite.
TEST(Inputs, PipesAndDevicesAreRefused) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Reader {
        const char* what;
        std::function<int(const std::string&)> read;  // 0 when refused as it should be
        std::string err;                              // before the path
        std::string err_after;                        // after the path
    };
    const Reader readers[] = {
        {"script",
         [](const std::string& p) { return script_load(p.c_str()) == 0 ? 0 : 1; },
         "[Script] Not a regular file: ", "\n"},
        {"state",
         [](const std::string& p) { return savestate_load(p.c_str()) == 0 ? 0 : 1; },
         "[SaveState] Not a regular file: ", "\n"},
        {"key bindings",
         [](const std::string& p) {
             // keybinds.ini beside a program in a directory of its own.
             fs::create_directories("bin");
             fs::remove("bin/keybinds.ini");
             if (symlink(p.c_str(), "bin/keybinds.ini") != 0) return 2;
             keybinds_init("bin/prog");
             return fs::is_symlink("bin/keybinds.ini") && keybinds.keys[0].keys[0] == SDL_SCANCODE_Z ? 0 : 1;
         },
         "[Keybinds] Cannot read bin/keybinds.ini: using the default bindings\n", ""},
    };
    for (const Reader& r : readers) {
        for (const std::string& input : {dir.file("fifo"), std::string("/dev/zero"), std::string("/dev/urandom")}) {
            const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [&] {
                if (!std::freopen("/dev/null", "w", stdout)) return 125;
                return r.read(input);
            });
            EXPECT_EQ(child.status, 0) << r.what << " " << input << ": " << child.err;
            const std::string expected = r.err_after.empty() ? r.err : r.err + input + r.err_after;
            EXPECT_EQ(child.err, expected) << r.what << " " << input;
        }
    }
    // The whole program with a pipe for its script: refused, the run goes on
    // and ends with 1.
    testsupport::game_image().write(dir.file("game.nes"));
    const auto run = testsupport::run_process(TOVRIK_TESTGAME_PATH,
                                              {"game.nes", "--script", "fifo", "--smoke", "1"}, dir.path(), HEADLESS);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("[Script] Not a regular file: fifo\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\"frames_run\": 1,"), std::string::npos) << run.out;
}

// An input is read up to the end it had when it was opened: what is added
// to it meanwhile is never read. A script whose messages go to its own end
// (stderr appended to it) is read once, its message written once, and the
// load ends (a child that reads without end is given up by its work).
TEST(Inputs, ReadOnlyToTheEndTheyHadWhenOpened) {
    TempDir dir;
    testsupport::write_file("in.txt", "line one\n");
    FILE* f = fopen_regular("in.txt");
    ASSERT_NE(f, nullptr);
    {
        FILE* append = std::fopen("in.txt", "ab");
        ASSERT_NE(append, nullptr);
        std::fputs("line two\n", append);
        std::fclose(append);
    }
    char buffer[64];
    const size_t got = std::fread(buffer, 1, sizeof buffer, f);
    EXPECT_EQ(std::string(buffer, got), "line one\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 9);
    ASSERT_EQ(std::fseek(f, 5, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), 'o');
    std::fclose(f);

    const std::string script = "WAIT 5\nJUMP\nEXIT 0\n";
    testsupport::write_file("s.txt", script);
    const auto child = toolstest::run_with_file_limit(RLIM_INFINITY, dir.file("err.txt"), [] {
        const int fd = open("s.txt", O_WRONLY | O_APPEND);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) return 2;
        script_load("s.txt");
        return 0;
    });
    EXPECT_EQ(child.status, 0);
    const std::string after = testsupport::read_file("s.txt");
    ASSERT_EQ(after.compare(0, script.size(), script), 0) << after;
    EXPECT_EQ(after.substr(script.size()),
              "[Script] Line 2: unknown command: JUMP\n[Script] 1 line(s) of s.txt had errors: the run will end "
              "with status 1, or with the script's non-zero EXIT status\n");
}

// A keybinds.ini that cannot be read is the user's: the defaults are used
// in memory, the file stays; a missing one is made through the writer.
TEST(Inputs, UnreadableKeyBindingsAreLeftAlone) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"directory", [] { fs::create_directory("keybinds.ini"); }},
        {"dangling link", [] { ASSERT_EQ(symlink("nowhere/keys.ini", "keybinds.ini"), 0); }},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all("keybinds.ini", ec);
        c.make();
        const auto type = fs::symlink_status("keybinds.ini").type();
        keybinds_reset_for_tests();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        keybinds_init("prog");
        EXPECT_EQ(testsupport::captured_stdout(), "") << c.what;
        EXPECT_EQ(testsupport::captured_stderr(),
                  "[Keybinds] Cannot read keybinds.ini: using the default bindings\n")
            << c.what;
        EXPECT_EQ(fs::symlink_status("keybinds.ini").type(), type) << c.what;
    }
    fs::remove("keybinds.ini");
    // Made on the first run; under a file-size limit nothing is left and the
    // failure is named, but not counted: the program writes it for itself.
    const auto child = toolstest::run_with_file_limit(200, dir.file("err.txt"), [] {
        keybinds_init("prog");
        return fs::exists("keybinds.ini") || toolstest::temp_left_beside("keybinds.ini") ? 1 : run_failures;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err, "[Keybinds] Write failed (File too large): keybinds.ini\n");
    keybinds_reset_for_tests();
}

}  // namespace
