#include "tests/support/support.h"
#include "tools/state_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/coroutine.h"
#include "runtime/apu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/palette.h"
#include "runtime/names.h"
#include "runtime/ppu.h"

namespace testsupport {

namespace {

bool runaways_written = true;

// A call past the work bound ends here.
void runaway(const char* routines, uint32_t cycles) {
    const char* at = std::strrchr(routines, ' ');
    const std::string text = std::string(at ? at + 1 : routines) + " runs away: " + std::to_string(cycles) +
                             " cycles without returning (running " + routines + ")";
    if (runaways_written) std::fprintf(stderr, "%s\n", text.c_str());
    throw RunawayRoutine(text);
}

uint32_t work_bound_limit = kWorkBoundCycles;

void arm_work_bound() {
    runtime_hooks.work_bound_passed = runaway;
    work_bound = WorkBound{frame_timing.total_cycles, work_bound_limit};
}

// From the start, for a test that runs routines without a reset first.
const bool work_bound_armed = (arm_work_bound(), true);

std::vector<uint8_t> loaded_prg;
std::vector<uint8_t> loaded_chr;
std::vector<BusAccess> recorded;
std::vector<DispatchEntry> test_entries;

void record_access(char kind, uint16_t addr, uint8_t value) { recorded.push_back({kind, addr, value}); }

}  // namespace

InesBuilder& InesBuilder::put(int bank, uint16_t addr, std::initializer_list<uint8_t> bytes) {
    return put(bank, addr, std::vector<uint8_t>(bytes));
}

InesBuilder& InesBuilder::put(int bank, uint16_t addr, const std::vector<uint8_t>& bytes) {
    prg.resize(static_cast<size_t>(prg_banks) * 16384, 0);
    size_t offset = static_cast<size_t>(bank) * 16384 + (addr & 0x3FFF);
    for (uint8_t b : bytes) {
        if (offset >= prg.size()) throw std::out_of_range("PRG byte outside the image");
        prg[offset++] = b;
    }
    return *this;
}

InesBuilder& InesBuilder::put_chr(int offset, std::initializer_list<uint8_t> bytes) {
    chr.resize(static_cast<size_t>(chr_banks) * 8192, 0);
    for (uint8_t b : bytes) {
        if (static_cast<size_t>(offset) >= chr.size()) throw std::out_of_range("CHR byte outside the image");
        chr[offset++] = b;
    }
    return *this;
}

InesBuilder& InesBuilder::vectors(uint16_t nmi, uint16_t reset, uint16_t irq) {
    return put(fixed_bank(), 0xFFFA,
               {static_cast<uint8_t>(nmi), static_cast<uint8_t>(nmi >> 8), static_cast<uint8_t>(reset),
                static_cast<uint8_t>(reset >> 8), static_cast<uint8_t>(irq), static_cast<uint8_t>(irq >> 8)});
}

std::vector<uint8_t> InesBuilder::bytes() const {
    std::vector<uint8_t> out = {'N', 'E', 'S', 0x1A};
    out.push_back(static_cast<uint8_t>(prg_banks));
    out.push_back(static_cast<uint8_t>(chr_banks));
    out.push_back(static_cast<uint8_t>((mapper & 0x0F) << 4 | (trainer ? 0x04 : 0) | (vertical_mirroring & 1)));
    out.push_back(static_cast<uint8_t>(mapper & 0xF0));
    out.resize(16, 0);
    if (trainer) out.resize(out.size() + 512, 0xEE);
    std::vector<uint8_t> p = prg;
    p.resize(static_cast<size_t>(prg_banks) * 16384, 0);
    out.insert(out.end(), p.begin(), p.end());
    std::vector<uint8_t> c = chr;
    c.resize(static_cast<size_t>(chr_banks) * 8192, 0);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

void InesBuilder::write(const std::string& path) const {
    std::vector<uint8_t> b = bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

InesBuilder game_image() {
    InesBuilder image;
    image.vectors(0xC0D9, 0xFFB0, 0xFFB0);
    return image;
}

void set_work_bound_limit(uint32_t cycles) {
    work_bound_limit = cycles;
    arm_work_bound();
}

uint32_t armed_work_bound_limit() { return work_bound_limit; }

void write_runaways(bool written) { runaways_written = written; }

void reset_runtime() {
    std::memset(&cpu, 0, sizeof cpu);
    std::memset(cart_ram.data, 0xFF, sizeof cart_ram.data);
    frame_timing = FrameTiming{};
    return_target = 0;
    input_state = InputState{};
    light_gun = LightGun{};
    bus_observer = nullptr;
    ppu_reset_for_tests();
    palette_reset_for_tests();
    mapper_reset_for_tests();
    diag_reset_for_tests();
    test_entries.clear();
    dispatch_reset_for_tests();
    smoke_state.frames = 0;
    smoke_state.interval = 100;
    smoke_state.output = nullptr;
    smoke_state.count = 0;
    smoke_state.dropped = 0;
    smoke_state.start_frame = 0;
    state_wait_reset_for_tests();
    runner_options = RunnerOptions{};
    host_video.last_tick = 0;
    host_video_reset_for_tests();
    keybinds_reset_for_tests();
    coroutine_reset_for_tests();
    unsetenv("TOVRIK_DISPATCH_MISS");
    unsetenv("TOVRIK_BRK");
    arm_work_bound();
    runtime_init();
}

void load_image(const InesBuilder& image) {
    reset_runtime();
    loaded_prg = image.prg;
    loaded_prg.resize(static_cast<size_t>(image.prg_banks) * 16384, 0);
    loaded_chr = image.chr;
    loaded_chr.resize(static_cast<size_t>(image.chr_banks) * 8192, 0);
    if (image.chr_banks) {
        std::memcpy(ppu_mem.pattern, loaded_chr.data(), 8192);
        ppu_mem.chr_is_rom = 1;
    }
    mapper_init(loaded_prg.empty() ? nullptr : loaded_prg.data(), image.prg_banks, image.mapper,
                image.vertical_mirroring);
    if (image.chr_banks) mapper_init_chr(loaded_chr.data(), image.chr_banks);
    runtime_init();
}

int use_dispatch_entries(const std::vector<DispatchEntry>& entries) {
    test_entries = entries;
    DispatchList list{test_entries.data(), test_entries.size()};
    return dispatch_build(&list, 1);
}

std::vector<DispatchEntry> program_rows_with(const std::vector<DispatchEntry>& test_rows,
                                             const std::vector<uint16_t>& dropped) {
    auto left_out = [&](const DispatchEntry& e) {
        for (uint16_t d : dropped)
            if (d == e.addr) return true;
        for (const DispatchEntry& t : test_rows)
            if (t.addr == e.addr && t.bank == e.bank) return true;
        return false;
    };
    std::vector<DispatchEntry> rows;
    for (size_t l = 0; l < dispatch_list_count; ++l)
        for (size_t k = 0; k < dispatch_lists[l].count; ++k)
            if (!left_out(dispatch_lists[l].entries[k])) rows.push_back(dispatch_lists[l].entries[k]);
    rows.insert(rows.end(), test_rows.begin(), test_rows.end());
    return rows;
}

int program_rows_for(uint16_t addr, int bank) {
    int n = 0;
    for (size_t l = 0; l < dispatch_list_count; ++l)
        for (size_t k = 0; k < dispatch_lists[l].count; ++k)
            n += dispatch_lists[l].entries[k].addr == addr && dispatch_lists[l].entries[k].bank == bank;
    return n;
}

void bus_record_start() {
    recorded.clear();
    bus_observer = record_access;
}

std::vector<uint8_t> distinct_bytes(int count, uint8_t first, uint8_t step) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < count; ++k) bytes.push_back(static_cast<uint8_t>(first + k * step));
    return bytes;
}

RamSnapshot::RamSnapshot() { retake(); }

void RamSnapshot::retake() {
    s = cpu.s;
    std::memcpy(ram, cpu.ram, sizeof ram);
    std::memcpy(cart, cart_ram.data, sizeof cart);
}

std::map<uint16_t, uint8_t> RamSnapshot::changes(bool with_stack) const {
    std::map<uint16_t, uint8_t> c;
    const int stack_low = 0x100 + std::max(0, s - 0x3F), stack_high = 0x100 + s;
    for (int a = 0; a < 0x800; ++a) {
        if (!with_stack && a >= stack_low && a <= stack_high) continue;
        if (cpu.ram[a] != ram[a]) c[static_cast<uint16_t>(a)] = cpu.ram[a];
    }
    for (int a = 0; a < 0x2000; ++a)
        if (cart_ram.data[a] != cart[a]) c[static_cast<uint16_t>(0x6000 + a)] = cart_ram.data[a];
    return c;
}

std::map<uint16_t, uint8_t> RamSnapshot::differing(std::map<uint16_t, uint8_t> values) const {
    std::erase_if(values, [this](const auto& e) {
        return e.second == (e.first >= 0x6000 ? cart[(e.first - 0x6000) & 0x1FFF] : ram[e.first & 0x7FF]);
    });
    return values;
}

std::vector<BusAccess> bus_record_stop() {
    bus_observer = nullptr;
    return std::move(recorded);
}

namespace {

// $TMPDIR, /tmp where it is unset.
std::string temp_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

// A new folder under temp_root(), its name starting with prefix.
std::string make_temp_folder(const char* prefix) {
    std::string name = temp_root() + "/" + prefix + "XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder " + name + ": " + std::strerror(errno));
    return name;
}

}  // namespace

// The end of a test process's work, by calls a signal handler may make, the
// same at its normal end and at a stop: every process it started ends
// first, with every process they started, so that none makes a file in its
// folder as it goes; then the folder goes with all it holds.
namespace stop {

constexpr int kStops[] = {SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM};

const char* folder = nullptr;  // the process folder, while one is held
pid_t owner = 0;               // the process that made it
pid_t parent = 0;              // the program that started it
int parent_end = 0;            // the signal its end sends
sigset_t ignored;              // the stop signals ignored as it started

// Calls each(name) for every entry of the open folder dir but "." and "..",
// while each returns true.
template <typename Each>
void each_entry(int dir, Each each) {
    alignas(dirent64) char buffer[2048];
    for (ssize_t size; (size = getdents64(dir, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                !each(entry->d_name))
                return;
        }
}

// Calls each(pid) for every child of the process whose threads' folder
// (/proc/<pid>/task) is tasks.
template <typename Each>
void each_child(const char* tasks, Each each) {
    const int dir = open(tasks, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    each_entry(dir, [dir, &each](const char* task) {
        char path[64];
        if (std::strlen(task) > 32) return true;
        std::strcat(std::strcpy(path, task), "/children");
        const int list = openat(dir, path, O_RDONLY | O_CLOEXEC);
        if (list < 0) return true;
        char pids[512];
        long pid = 0;
        for (ssize_t size; (size = read(list, pids, sizeof pids)) > 0;)
            for (ssize_t at = 0; at < size; ++at) {
                if (pids[at] >= '0' && pids[at] <= '9') {
                    pid = pid * 10 + (pids[at] - '0');
                } else if (pid > 0) {
                    each(static_cast<pid_t>(pid));
                    pid = 0;
                }
            }
        close(list);
        return true;
    });
    close(dir);
}

// GoogleTest captures a stream (a death test's stderr) in a file of /tmp
// whatever TMPDIR says, and removes it only as the capture ends. Calls
// each(path) for every such file that the process whose descriptors'
// folder (/proc/<pid>/fd) is fds_folder holds open and that is still there (a
// removed one reads " (deleted)" after its name), while each returns true.
template <typename Each>
void each_captured_stream(const char* fds_folder, Each each) {
    static constexpr char prefix[] = "/tmp/gtest_captured_stream.";
    const int fds = open(fds_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0) return;
    each_entry(fds, [fds, &each](const char* fd) {
        char path[PATH_MAX];
        const ssize_t size = readlinkat(fds, fd, path, sizeof path - 1);
        if (size <= 0) return true;
        path[size] = 0;
        return std::strncmp(path, prefix, sizeof prefix - 1) != 0 || std::strchr(path + sizeof prefix - 1, ' ') ||
               each(path);
    });
    close(fds);
}

// A stop during a capture removes the files of captures the process holds
// open.
void remove_captured_streams() {
    each_captured_stream("/proc/self/fd", [](const char* path) {
        unlink(path);
        return true;
    });
}

// Whether the process holds the capture file path open itself.
bool holds_captured_stream(const char* path) {
    bool held = false;
    each_captured_stream("/proc/self/fd", [&](const char* own) { return !(held = std::strcmp(own, path) == 0); });
    return held;
}

// path (64 bytes): /proc/<pid>/<leaf>, where leaf is a short name.
void proc_path(char* path, pid_t pid, const char* leaf) {
    char digits[16];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + pid % 10);
    while ((pid /= 10) > 0 && count < 10);
    char* at = std::strcpy(path, "/proc/") + 6;
    while (count > 0) *at++ = digits[--count];
    *at++ = '/';
    std::strcpy(at, leaf);
}

// Whether a thread of the process may run on (R running, S asleep): false
// once each is stopped, ended, or in a wait only SIGKILL ends (D), or the
// process is gone.
bool runs(pid_t pid) {
    char path[64];
    proc_path(path, pid, "task");
    const int tasks = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return false;
    bool running = false;
    each_entry(tasks, [tasks, &running](const char* task) {
        char stat[64], text[512];
        if (std::strlen(task) > 32) return true;
        const int fd = openat(tasks, std::strcat(std::strcpy(stat, task), "/stat"), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        const ssize_t size = read(fd, text, sizeof text - 1);
        close(fd);
        text[std::max<ssize_t>(size, 0)] = 0;
        const char* name_end = std::strrchr(text, ')');
        running = name_end && (std::strncmp(name_end, ") R", 3) == 0 || std::strncmp(name_end, ") S", 3) == 0);
        return !running;
    });
    close(tasks);
    return running;
}

// How many times, 1 ms apart, the end looks whether a process it stopped
// still runs before it goes on all the same: at least 2 s, far above what a
// stop needs on a busy machine (a process takes it as it is next
// scheduled), and a bound on a process that never takes it (one in a
// frozen cgroup) or that a continue (SIGCONT: fg, bg, any process's) sets
// running again each time.
constexpr int kStopLooks = 2000;

// Stops the process, where the process may signal it, and waits until none
// of its threads runs, or kStopLooks looks; the stop goes again with each
// look, for one a continue took away. Whether it was sent one.
bool stop_process(pid_t pid) {
    if (kill(pid, SIGSTOP) != 0) return false;
    for (int looks = 0; runs(pid) && looks < kStopLooks; ++looks) {
        timespec left{0, 1000000};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        kill(pid, SIGSTOP);
    }
    return true;
}

// Kills the process and every process below it, each one's children
// before it: a child that ends with its parent (its parent-death signal)
// would leave the file of a capture of its own. Each is stopped first, so
// that it starts no process and makes no file meanwhile; the files of
// captures it holds open go, but for those the process holds itself (its
// own, removed at a stop, or its starter's).
void end_process(pid_t pid) {
    const bool stopped = stop_process(pid);
    char path[64];
    proc_path(path, pid, "task");
    each_child(path, [](pid_t child) { end_process(child); });
    if (stopped) {
        proc_path(path, pid, "fd");
        each_captured_stream(path, [](const char* file) {
            if (!holds_captured_stream(file)) unlink(file);
            return true;
        });
    }
    kill(pid, SIGKILL);
}

// Kills every child of the process and every process below them.
void kill_children() {
    each_child("/proc/self/task", [](pid_t pid) { end_process(pid); });
}

// The continues (SIGCONT: fg, bg) the process has had: a watch leaves the
// time paused before each out of its clock.
std::atomic<unsigned> continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "taken in a signal handler");

void on_continue(int) { ++continues; }

// Ends every process the process started and every process below them:
// the process is a subreaper, so one whose parent ends becomes its child
// (also one in a group or session of its own), and its children are killed
// until none is left to reap.
void end_processes() {
    do kill_children();
    while (waitpid(-1, nullptr, __WALL) > 0 || errno == EINTR);
}

// Removes everything in the open folder dir (and closes it), whatever its
// depth, with two descriptors at most: one folder is entered at a time and
// left by "..", never above dir. A folder is made the user's to empty
// (a test may leave one read-only or unreadable) as it is entered; neither
// that nor a removal goes through a link. One that holds what cannot be
// removed is not entered again.
void empty_folder(int dir) {
    struct stat top {};
    if (fstat(dir, &top) != 0) return (void)close(dir);
    ino_t stuck[64];
    int stuck_count = 0;
    auto is_stuck = [&](int at, const char* name) {
        struct stat entry {};
        if (stuck_count == 0 || fstatat(at, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
        return std::find(stuck, stuck + stuck_count, entry.st_ino) != stuck + stuck_count;
    };
    for (;;) {
        // A pass: files and empty folders removed, the first folder with
        // entries entered. A folder read while entries go may skip some: the
        // passes go on while one removes something.
        bool removed = false, left = false;
        int sub = -1;
        lseek(dir, 0, SEEK_SET);
        each_entry(dir, [&](const char* name) {
            if (unlinkat(dir, name, 0) == 0 || (errno == EISDIR && unlinkat(dir, name, AT_REMOVEDIR) == 0)) {
                removed = true;
                return true;
            }
            left = true;
            if ((errno != ENOTEMPTY && errno != EEXIST) || is_stuck(dir, name)) return true;
            fchmodat(dir, name, 0700, AT_SYMLINK_NOFOLLOW);
            sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            return sub < 0;
        });
        if (sub >= 0) {
            close(dir);
            dir = sub;
            continue;
        }
        if (removed) continue;
        struct stat here {};
        if (fstat(dir, &here) != 0 || (here.st_dev == top.st_dev && here.st_ino == top.st_ino)) break;
        if (left) {
            if (stuck_count == static_cast<int>(std::size(stuck))) break;
            stuck[stuck_count++] = here.st_ino;
        }
        const int up = openat(dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(dir);
        if (up < 0) return;
        dir = up;
    }
    close(dir);
}

void remove_folder() {
    if (!folder) return;
    end_processes();
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    empty_folder(dir);
    rmdir(folder);
}

// A stop signal, unless it was ignored as the process started: the process
// that made the folder ends its work, then every process ends as the
// signal ends a program.
void on_stop(int signal) {
    if (sigismember(&ignored, signal)) return;
    if (getpid() == owner) {
        remove_captured_streams();
        remove_folder();
    }
    ::signal(signal, SIG_DFL);
    // No core file, whatever the core limit (SIGQUIT's default writes one,
    // also through a core_pattern pipe, which no core limit holds back).
    prctl(PR_SET_DUMPABLE, 0);
    sigset_t taken;
    sigemptyset(&taken);
    sigaddset(&taken, signal);
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    raise(signal);
}

// The parent-death signal, which comes as any thread of the parent ends: a
// hang-up once the parent process itself has ended.
void on_parent_end(int) {
    if (getppid() != parent) on_stop(SIGHUP);
}

// Whether the program that started this one had ended before parent was
// read (the starter rule of docs/testing.md, which the scripts follow too,
// scripts/early_stop.py): parent is then the process that took this one
// over (init, a subreaper), found in another session while this process
// leads none.
bool starter_gone_at_start() {
    if (parent <= 0) return false;  // started from outside its PID namespace
    const pid_t session = getsid(0);
    return session != getpid() && getsid(parent) != session;
}

// The stop signals and the parent-death signal.
sigset_t taken() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStops) sigaddset(&signals, signal);
    sigaddset(&signals, parent_end);
    return signals;
}

// Their handlers, each run with all of them held.
void take_signals() {
    struct sigaction action {};
    action.sa_mask = taken();
    action.sa_handler = on_stop;
    for (const int signal : kStops) sigaction(signal, &action, nullptr);
    action.sa_handler = on_parent_end;
    sigaction(parent_end, &action, nullptr);
    action.sa_handler = on_continue;
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);
}

}  // namespace stop

ProcessFolder::ProcessFolder() {
    stop::parent_end = SIGRTMIN;
    // Stop signals wait until the folder is there and their handler in place.
    const sigset_t stops = stop::taken();
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &stops, &mask);
    const std::string root = temp_root();
    path_ = root + "/tovrik-tests-XXXXXX";
    if (!mkdtemp(path_.data())) {
        std::fprintf(stderr, "%s: cannot make the tests' folder in TMPDIR %s: %s\n", program_invocation_short_name,
                     root.c_str(), std::strerror(errno));
        std::exit(1);
    }
    path_ = std::filesystem::absolute(path_).string();
    // Searchable by every user, as /tmp is, though not listed: a test that
    // runs a step as another user reaches its own folder through it.
    chmod(path_.c_str(), 0711);
    setenv("TMPDIR", path_.c_str(), 1);
    setenv("TEST_TMPDIR", path_.c_str(), 1);
    stop::folder = path_.c_str();
    stop::owner = getpid();
    // What its tests start and leave (a shell's background command, one in
    // a session of its own) becomes its child as the parent ends.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A stop signal ignored as the program started (nohup, a background
    // job) stays ignored by it; its handler in place all the same, the
    // programs its tests start and its death tests' children take it as a
    // terminal's foreground job does, however the tests were started.
    sigemptyset(&stop::ignored);
    for (const int signal : stop::kStops) {
        struct sigaction was {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) sigaddset(&stop::ignored, signal);
    }
    stop::take_signals();
    // The end of the program that started this one (ctest stopped) is taken
    // as a hang-up, also where it ended as this one started.
    stop::parent = getppid();
    prctl(PR_SET_PDEATHSIG, stop::parent_end);
    if (getppid() != stop::parent || stop::starter_gone_at_start()) raise(SIGHUP);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

void ProcessFolder::test_ended() const {
    stop::take_signals();
    while (waitpid(-1, nullptr, WNOHANG | __WALL) > 0) {
    }
}

ProcessFolder::~ProcessFolder() {
    stop::remove_folder();
    stop::folder = nullptr;
}

TempDir::TempDir() {
    path_ = make_temp_folder("tovrik-test-");
    old_cwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(path_, ec);
}

namespace {

// A stream taken in a file with no name: the file, and the stream's own
// descriptor, kept to put it back (-1 while it is not captured). By the
// stream's number, 1 or 2.
struct Capture {
    int file = -1;
    int stream = -1;
};
Capture captures[3];
const char* const stream_names[3] = {"stdin", "stdout", "stderr"};

void capture(int fd) {
    Capture& c = captures[fd];
    if (c.file >= 0) throw std::logic_error(std::string(stream_names[fd]) + " is captured already");
    std::fflush(nullptr);
    const int file = memfd_create(stream_names[fd], MFD_CLOEXEC);
    const int stream = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (file < 0 || stream < 0 || dup2(file, fd) < 0) {
        const int error = errno;
        if (file >= 0) close(file);
        if (stream >= 0) close(stream);
        throw std::runtime_error(std::string("cannot capture ") + stream_names[fd] + ": " + std::strerror(error));
    }
    c = {file, stream};
}

std::string captured(int fd) {
    Capture& c = captures[fd];
    if (c.file < 0) throw std::logic_error(std::string(stream_names[fd]) + " is not captured");
    std::fflush(nullptr);
    dup2(c.stream, fd);
    close(c.stream);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = pread(c.file, chunk, sizeof chunk, static_cast<off_t>(text.size()))) != 0;) {
        if (n > 0)
            text.append(chunk, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(c.file);
    c = {};
    return text;
}

}  // namespace

void capture_stdout() { capture(1); }
void capture_stderr() { capture(2); }
std::string captured_stdout() { return captured(1); }
std::string captured_stderr() { return captured(2); }

void end_captures() {
    for (const int fd : {1, 2}) {
        if (captures[fd].file < 0) continue;
        const std::string text = captured(fd);
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = write(fd, text.data() + at, text.size() - at);
            if (n > 0)
                at += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
}

std::string read_file(const std::string& path) {
    bail_log_flush();  // stack-check records reach their file once a frame
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary);
    f << content;
}

std::map<std::string, std::string> tree_snapshot(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink())
            tree[name] = "link " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            tree[name] = "file " + read_file(entry.path().string());
        else
            tree[name] = entry.is_directory() ? "directory" : "other";
    }
    return tree;
}

std::string product_path() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    buffer[n] = 0;
    return (std::filesystem::path(buffer).parent_path().parent_path() / "tovrik").string();
}

OwnedProcess::OwnedProcess(OwnedProcess&& other) noexcept
    : pid(other.pid), reaped_(other.reaped_), wait_status_(other.wait_status_) {
    other.pid = -1;
}

OwnedProcess& OwnedProcess::operator=(OwnedProcess&& other) noexcept {
    if (this != &other) {
        kill_and_reap();
        pid = other.pid;
        reaped_ = other.reaped_;
        wait_status_ = other.wait_status_;
        other.pid = -1;
    }
    return *this;
}

bool OwnedProcess::running() const {
    if (pid <= 0 || reaped_) return false;
    if (waitpid(pid, &wait_status_, WNOHANG) == 0) return true;
    reaped_ = true;
    return false;
}

void OwnedProcess::kill_and_reap() const {
    if (pid <= 0 || reaped_) return;
    // Every process below it (a program's work may run in a session of
    // its own), then the group it leads, where it made one (a shell's
    // commands left to init are still in it).
    end_tree(pid);
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &wait_status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

namespace {

// The watches' clock.
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What /proc/<pid>/stat says of a process: its parent, its state, and its
// processor time with that of the children it reaped (clock ticks).
struct StatLine {
    int parent = -1;
    char state = '?';
    uint64_t ticks = 0;
};

bool read_stat(const char* path, StatLine* line) {
    char text[1024];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    // After the name in parentheses: state ppid pgrp session tty_nr tpgid
    // flags minflt cminflt majflt cmajflt utime stime cutime cstime.
    const char* at = std::strrchr(text, ')');
    if (!at || at[1] != ' ') return false;
    at += 2;
    line->state = *at;
    line->ticks = 0;
    for (int field = 1; field < 15; ++field) {
        at = std::strchr(at, ' ');
        if (!at) return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(++at, &end, 10);
        if (field == 1) line->parent = static_cast<int>(value);
        if (field >= 11) line->ticks += value;
    }
    return true;
}

}  // namespace

namespace {

// list_children_once(): the processes the lists have shown.
bool g_list_once = false;
std::set<int> g_listed;

// The processes p started that are not reaped yet, as the kernel lists them
// for each of its threads.
void children_of(int p, std::vector<int>* out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", p);
    DIR* tasks = opendir(path);
    if (!tasks) return;  // ended meanwhile
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        char file[sizeof path + sizeof "//children" + sizeof entry->d_name];
        std::snprintf(file, sizeof file, "%s/%s/children", path, entry->d_name);
        const int fd = open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // the thread ended meanwhile
        std::string text;
        char chunk[4096];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) text.append(chunk, static_cast<size_t>(n));
        close(fd);
        for (const char* at = text.c_str(); *at;) {
            char* end = nullptr;
            const long child = std::strtol(at, &end, 10);
            if (end == at) break;
            if (!g_list_once || g_listed.insert(static_cast<int>(child)).second)
                out->push_back(static_cast<int>(child));
            at = end;
        }
    }
    closedir(tasks);
}

}  // namespace

void list_children_once() { g_list_once = true; }

std::map<int, ProcessCount> process_tree(int pid, const std::map<int, ProcessCount>& known) {
    // Only the program's processes and those of known are read: reading
    // another's can wait until a busy machine schedules that one. The
    // kernel's lists of children can miss one while a sibling ends, so one
    // of known is looked up by its number and kept while its parent is in
    // the tree; a missed one may be the parent of another, so again while a
    // round finds more.
    std::map<int, ProcessCount> tree;
    for (size_t size = SIZE_MAX; tree.size() != size;) {
        size = tree.size();
        std::vector<int> todo;
        for (const auto& [p, count] : known)
            if (!tree.count(p)) todo.push_back(p);
        todo.push_back(pid);
        while (!todo.empty()) {
            const int p = todo.back();
            todo.pop_back();
            if (tree.count(p)) continue;
            char path[32];
            std::snprintf(path, sizeof path, "/proc/%d/stat", p);
            StatLine line;
            if (!read_stat(path, &line)) continue;
            if (p != pid && !tree.count(line.parent)) continue;  // not below pid (any more)
            tree.emplace(p, ProcessCount{line.parent, line.state, line.ticks});
            children_of(p, &todo);
        }
    }
    return tree;
}

uint64_t work_grown(const std::map<int, ProcessCount>& counted, std::map<int, ProcessCount>& now) {
    // A process that left was reaped by its parent, whose reaped children's
    // time then holds it: the parent's count takes on what the child had
    // counted. One whose parent left too was reaped with it, and counts in
    // the nearest forebear still there. One that leaves otherwise keeps
    // what it had counted. A read below the count is not counted again.
    std::map<int, uint64_t> base;
    for (const auto& [pid, count] : now)
        if (const auto was = counted.find(pid); was != counted.end()) base[pid] = was->second.ticks;
    for (const auto& [pid, count] : counted) {
        if (now.count(pid)) continue;
        int parent = count.parent;
        // A bound: a number taken again can make a loop.
        for (size_t step = 0; step < counted.size() && !base.count(parent); ++step) {
            const auto up = counted.find(parent);
            if (up == counted.end()) break;
            parent = up->second.parent;
        }
        if (const auto found = base.find(parent); found != base.end()) found->second += count.ticks;
    }
    uint64_t work = 0;
    for (auto& [pid, count] : now) {
        const auto b = base.find(pid);
        const uint64_t from = b == base.end() ? 0 : b->second;
        if (count.ticks > from) work += count.ticks - from;
        count.ticks = std::max(count.ticks, from);
    }
    return work;
}

void end_tree(int pid, const std::map<int, ProcessCount>& known) {
    // Each is stopped first, the new ones of each read too, so that none
    // starts another the kill misses (the children of a killed process go
    // to init, out of the tree's reach); then all are killed. Each read
    // looks up those of known and those seen, as the watch's reads do.
    std::map<int, ProcessCount> seen = known;
    std::set<int> stopped;
    for (int round = 0; round < 100; ++round) {
        bool found = false;
        for (const auto& [p, count] : process_tree(pid, seen)) {
            seen.emplace(p, count);
            if (!stopped.insert(p).second) continue;
            found = true;
            kill(p, SIGSTOP);
        }
        if (!found) break;
    }
    for (const int p : stopped) kill(p, SIGKILL);
}

namespace {

const int64_t TICK_NS = 1000000000 / std::max(1L, sysconf(_SC_CLK_TCK));

bool any_running(const std::map<int, ProcessCount>& procs) {
    return std::any_of(procs.begin(), procs.end(), [](const auto& p) { return p.second.state == 'R'; });
}

}  // namespace

ProgressWatch::ProgressWatch(int pid, Budget budget, std::function<int64_t()> clock)
    : pid_(pid), budget_(budget), clock_(clock ? std::move(clock) : now_ns), procs_(process_tree(pid)) {
    if (budget_.waits_on > 0) waited_on_ = process_tree(budget_.waits_on);
    std::tie(continues_seen_, clock_read_ns_) = read_clock();
    last_read_ns_ = last_moved_ns_ = clock_read_ns_;
}

std::pair<unsigned, int64_t> ProgressWatch::read_clock() const {
    // A continue while the clock is read (its time maybe from before the
    // pause) has it read again.
    for (;;) {
        const unsigned continues = stop::continues;
        const int64_t now = clock_();
        if (stop::continues == continues) return {continues, now};
    }
}

int64_t ProgressWatch::time_ns() {
    const auto [continues, now] = read_clock();
    if (continues != continues_seen_) {
        continues_seen_ = continues;
        left_out_ns_ += now - clock_read_ns_;
    }
    clock_read_ns_ = now;
    return now - left_out_ns_;
}

bool ProgressWatch::spent() {
    const int64_t now = time_ns();
    if (spent_ || now - last_read_ns_ < kReadIntervalNs) return spent_;
    last_read_ns_ = now;
    ++reads_;
    std::map<int, ProcessCount> procs = process_tree(pid_, procs_);
    const uint64_t work = work_grown(procs_, procs);
    procs_ = std::move(procs);
    used_ticks_ += work;
    bool moved = work > 0 || any_running(procs_);
    if (budget_.waits_on > 0) {
        std::map<int, ProcessCount> waited_on = process_tree(budget_.waits_on, waited_on_);
        moved = moved || work_grown(waited_on_, waited_on) > 0 || any_running(waited_on);
        waited_on_ = std::move(waited_on);
    }
    if (moved) last_moved_ns_ = now;
    spent_ = static_cast<int64_t>(used_ticks_) * TICK_NS > int64_t{budget_.cpu_seconds} * 1000000000 ||
             now - last_moved_ns_ > int64_t{budget_.idle_seconds} * 1000000000;
    return spent_;
}

bool ProgressWatch::over_cpu() const {
    return static_cast<int64_t>(used_ticks_) * TICK_NS > int64_t{budget_.cpu_seconds} * 1000000000;
}

std::string ProgressWatch::why() const {
    const int64_t used_ms = static_cast<int64_t>(used_ticks_) * TICK_NS / 1000000;
    if (over_cpu())
        return "used " + std::to_string(used_ms) + " ms of processor time, over its " +
               std::to_string(budget_.cpu_seconds) + " s";
    if (spent_) return "did not move for " + std::to_string(budget_.idle_seconds) + " s";
    return "used " + std::to_string(used_ms) + " ms of processor time";
}

int x_server(const std::vector<std::string>& env) {
    const char* own = std::getenv("DISPLAY");
    std::string display = own ? own : "";
    for (const std::string& e : env)
        if (e.rfind("DISPLAY", 0) == 0 && (e.size() == 7 || e[7] == '='))
            display = e.size() == 7 ? "" : e.substr(8);
    // [host]:number[.screen], where no host or "unix" is the local socket.
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return 0;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return 0;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // The server is the process that listens on the display's socket (in
    // the abstract namespace, or at its path): the peer a connection finds.
    // The connection is closed before the server reads it, which it takes
    // as any client that leaves.
    const std::string path = "/tmp/.X11-unix/X" + number;
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const socklen_t size =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        ucred peer{};
        socklen_t peer_size = sizeof peer;
        const bool found = connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
                           getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) == 0 && peer.pid > 0;
        close(fd);
        if (found) return peer.pid;
    }
    return 0;
}

int wait_process(const OwnedProcess& process, Budget budget) {
    ProgressWatch watch(process.pid, budget);
    while (process.running()) {
        if (watch.spent()) {
            watch.end();
            process.kill_and_reap();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int status = process.wait_status_;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool wait_readable(int fd, int pid, Budget budget) {
    ProgressWatch watch(pid, budget);
    pollfd ready = {fd, POLLIN, 0};
    while (poll(&ready, 1, 100) <= 0)
        if (watch.spent()) return false;
    return true;
}

void cpu_alarm(int seconds) {
    itimerval cap{};
    cap.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &cap, nullptr);
}

namespace {

// In the child after fork(): stdout and stderr onto out and err, no other
// descriptor past 2 (the test's own files and pipes stay the test's),
// killed when the test process ends, the SDL settings of the test alone;
// then the program. Never returns.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, const std::vector<std::string>& env, int out, int err,
                             pid_t test_process, const std::function<void()>& before_exec = {}) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test_process) _exit(127);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    close_range(3, ~0U, 0);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<std::string> sdl_settings;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "SDL_", 4) == 0)
            sdl_settings.emplace_back(*entry, std::strcspn(*entry, "="));
    for (const std::string& name : sdl_settings) unsetenv(name.c_str());
    for (const std::string& e : env) {
        if (e.find('=') == std::string::npos)
            unsetenv(e.c_str());
        else
            putenv(strdup(e.c_str()));
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (before_exec) before_exec();
    execv(program.c_str(), argv.data());
    _exit(127);
}

// fork() for a child that runs exec_child, owned from the start.
template <typename Child>
OwnedProcess fork_owned(Child child) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t test_process = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        child(test_process);
        _exit(127);
    }
    return OwnedProcess(pid);
}

}  // namespace

StartedProcess start_process(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, const std::vector<std::string>& env,
                             const std::string& out_path, const std::string& err_path,
                             const std::function<void()>& before_exec) {
    OwnedProcess child = fork_owned([&](pid_t test_process) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        exec_child(program, args, cwd, env, out, err, test_process, before_exec);
    });
    return StartedProcess{{std::move(child)}, out_path, err_path};
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::vector<std::string>& env, Budget budget) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        throw std::runtime_error("pipe failed");
    }
    OwnedProcess child = fork_owned([&](pid_t test_process) {
        exec_child(program, args, cwd, env, out_pipe[1], err_pipe[1], test_process);
    });
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProcessResult result{-1, "", ""};
    ProgressWatch watch(child.pid, budget);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[4096];
    bool given_up = false;
    while (open_fds > 0) {
        if (watch.spent()) {
            given_up = true;
            break;
        }
        if (poll(fds, 2, 100) <= 0) continue;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[k].fd);
                fds[k].fd = -1;
                open_fds -= 1;
            } else {
                (k == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    if (given_up) {
        watch.end();
        child.kill_and_reap();
        return result;
    }
    // Both outputs closed: the end is near, within the same budget.
    while (child.running()) {
        if (watch.spent()) {
            watch.end();
            child.kill_and_reap();
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.status = WIFEXITED(child.wait_status()) ? WEXITSTATUS(child.wait_status()) : -1;
    return result;
}

}  // namespace testsupport
