// Test support: synthetic iNES images, a full runtime reset, a recorder of
// bus accesses outside work RAM, temporary directories and subprocesses.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"

namespace testsupport {

// Builds an iNES image. PRG bytes are placed by bank and 6502 address:
// addresses $8000-$BFFF go to the given bank, $C000-$FFFF to the given bank
// too (use fixed_bank() for the last one).
struct InesBuilder {
    int prg_banks = 8;
    int chr_banks = 0;
    int mapper = 1;
    int vertical_mirroring = 0;
    bool trainer = false;
    std::vector<uint8_t> prg;  // prg_banks * 16384, zero-filled on first put
    std::vector<uint8_t> chr;  // chr_banks * 8192

    int fixed_bank() const { return prg_banks - 1; }
    InesBuilder& put(int bank, uint16_t addr, std::initializer_list<uint8_t> bytes);
    InesBuilder& put(int bank, uint16_t addr, const std::vector<uint8_t>& bytes);
    InesBuilder& put_chr(int offset, std::initializer_list<uint8_t> bytes);
    // Sets the NMI, RESET and IRQ vectors of the last bank.
    InesBuilder& vectors(uint16_t nmi, uint16_t reset, uint16_t irq);
    std::vector<uint8_t> bytes() const;  // header + trainer + PRG + CHR
    void write(const std::string& path) const;
};

// An image with the vectors the game's program starts by: NMI at $C0D9,
// RESET and IRQ at $FFB0 (mapper 1, 8 PRG banks, CHR RAM). The test game
// runs on it as it is; fixtures add their own data.
InesBuilder game_image();

// count bytes first, first + step, first + 2 step, ... (wrapping): a table
// whose entries differ by index, so that a read of the wrong entry shows.
std::vector<uint8_t> distinct_bytes(int count, uint8_t first, uint8_t step = 1);

// A routine that a test runs is bounded by its work, not by time: past
// kWorkBoundCycles cycles since the machine was set up (reset_runtime) or
// since the NMI routine last returned with the frame taken (the main code
// had cleared the frame flag the NMI routine sets), the call is a loop that
// never ends, also while the NMIs go on.
// It is ended where it is by a RunawayRoutine thrown out of it, whose text
// (also written to stderr) names the routines running, innermost last; the
// test fails with it. The bound is far above a run's (WORK_BOUND_CYCLES):
// a test may call a routine for much more work than the game does between
// two frames, and the longest finite work of a test, some 200 million cycles
// (every row and column pair of the collision geometry in one test), is a
// fifth of it.
constexpr uint32_t kWorkBoundCycles = 1u << 30;
struct RunawayRoutine : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The limit the work bound is armed with from now on (at once and by every
// reset_runtime): kWorkBoundCycles unless a program sets another. The
// benchmark programs lower it on request (their --work_bound_cycles) to
// show, without running a billion cycles, that each of their iterations
// moves the mark.
void set_work_bound_limit(uint32_t cycles);
uint32_t armed_work_bound_limit();
// Whether a RunawayRoutine's text is also written to stderr as it is thrown
// (it is unless a program that reports it in words of its own says not).
void write_runaways(bool written);

// Resets every piece of emulated state to process start (the work bound
// marked and armed with its limit), then loads the image (mapper, CHR)
// and runs runtime_init, as the runner does.
void reset_runtime();
void load_image(const InesBuilder& image);

// Replaces the dispatch table with the given entries (empty: every lookup
// misses) and returns the problems the table build found. Restored to the
// program's own lists by reset_runtime().
int use_dispatch_entries(const std::vector<DispatchEntry>& entries);

// Every row of the program's own dispatch lists, less the rows at the
// dropped addresses and those a test row replaces (same address and bank),
// followed by the test rows.
std::vector<DispatchEntry> program_rows_with(const std::vector<DispatchEntry>& test_rows,
                                             const std::vector<uint16_t>& dropped = {});

// The number of rows the program's own lists give one address and bank.
int program_rows_for(uint16_t addr, int bank);

// Records bus accesses that leave the inline work-RAM path.
struct BusAccess {
    char kind;  // 'R' or 'W'
    uint16_t addr;
    uint8_t value;
    bool operator==(const BusAccess&) const = default;
};
void bus_record_start();
std::vector<BusAccess> bus_record_stop();

// Work RAM and cartridge RAM as they were when it was taken. changes() gives
// every byte that differs now, by 6502 address ($0000-$07FF, $6000-$7FFF),
// so a test can compare all that a call wrote with one map. The 64 bytes of
// the stack below S as it was are left out unless asked for: the return
// addresses and pushes of the call land there (the stack checks cover
// them); the rest of the stack page holds variables and is compared.
struct RamSnapshot {
    RamSnapshot();
    void retake();
    std::map<uint16_t, uint8_t> changes(bool with_stack = false) const;
    // The entries of `values` (bytes by 6502 address) that differ from the
    // snapshot: what changes() must give when those bytes end with those
    // values and nothing else changes.
    std::map<uint16_t, uint8_t> differing(std::map<uint16_t, uint8_t> values) const;

    uint8_t s;
    uint8_t ram[0x800];
    uint8_t cart[0x2000];
};

// The folder of one test process's files, held by the test programs' main:
// made under $TMPDIR (/tmp where it is unset) and removed, with everything
// in it, when main returns. TMPDIR and GoogleTest's TEST_TMPDIR name it for
// the process and every program it starts, so that what the tests make
// (TempDir) and what the programs they start make is made there (not
// GoogleTest's capture of a death test's stderr: this GoogleTest makes its
// file in /tmp whatever they say). A test program started by another (a
// death test's run of the test again, a program a test starts) makes its
// own folder there, and holds it as any does; one a death test's run
// leaves goes with the folder of the process it came from.
// Where no folder can be made, the process ends with one line on stderr and
// status 1. The process is the subreaper of all it starts: as main returns,
// and before a stop signal (SIGHUP, SIGINT, SIGPIPE, SIGQUIT or SIGTERM;
// SIGHUP also when the program that started the process ends, also as it
// starts, by the starter rule of docs/testing.md) ends it as the signal ends
// a program (without a core file), every process it started and every process
// below them is killed, each stopped and its children ended before it, the
// files of GoogleTest's captures each holds removed first (but one the
// process holds too, its starter's), then the folder removed. A process
// that a continue sets running again each time it is stopped is killed
// after some 2 s of it all the same. A stop signal ignored as the process
// started (nohup) stays ignored. A process forked from it (a death test's)
// that takes one leaves the folder alone. A process killed (SIGKILL,
// CTest's timeout) leaves its folder. The programs its tests start are in
// its process group, where a terminal's pause (Ctrl-Z) and continue (fg,
// bg) reach them as they reach it; its watches leave the time paused out of
// a program's idle time (ProgressWatch).
class ProcessFolder {
public:
    ProcessFolder();
    ~ProcessFolder();
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
    // What the test programs' main does after each test: puts the handlers
    // of the stop signals back where code the test ran replaced one (a
    // writer that ignores SIGPIPE), and reaps every child that has ended,
    // such as a process the test left that the process took in. A test
    // reaps the processes it started before it ends (OwnedProcess), so none
    // that another waits for is reaped here.
    void test_ended() const;

private:
    std::string path_;
};

// What the process writes to its stdout (stderr) from capture_stdout()
// (capture_stderr()) on, held in a file with no name, until
// captured_stdout() (captured_stderr()) puts the stream back and gives what
// was written to it. One capture of a stream at a time; one a test leaves
// (a failed assertion returned from it) ends with the test (end_captures),
// what it holds written to the stream.
void capture_stdout();
void capture_stderr();
std::string captured_stdout();
std::string captured_stderr();
void end_captures();

// A fresh temporary directory under $TMPDIR (/tmp where it is unset), made
// the working directory until the returned guard is destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string old_cwd_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
// Every entry under dir (links not followed), by path relative to dir: its
// kind and the bytes of a file or the target of a link. Two snapshots are
// equal when nothing was made, removed or changed.
std::map<std::string, std::string> tree_snapshot(const std::string& dir);

// The product binary of this build (tovrik beside the tests directory of
// the running test binary).
std::string product_path();

struct ProcessResult {
    int status;  // exit status, or -1 when given up (killed)
    std::string out;
    std::string err;
};

// How much a program that a test started may do before the test gives up on
// it and kills it: bounds on its work, never on the time it takes, so that a
// program that goes on working is not given up however busy the machine is.
// The rule is the one docs/testing.md states under "Giving up a program",
// and the scripts' watch (scripts/progress.py) follows it too: the
// program is its process and every process below it (by the parent links in
// /proc, across process groups and sessions); its work is the processor time
// of them all with that of the children they reaped.
struct Budget {
    // Processor time (user and system) the program may use.
    int cpu_seconds = 60;
    // Time on end in which its work does not grow and none of its processes
    // runs or waits for a processor (one waiting in the kernel, state D,
    // moves only by its processor time): blocked for good (a pipe never
    // read, a wait for something that never comes). A program held on
    // purpose (a stop's second) moves again long before it.
    int idle_seconds = 30;
    // A process the program waits on (0 for none), such as the X server
    // whose replies an X client waits for: while it or a process below it
    // works, runs or waits for a processor, the program is not standing
    // still, however long a busy machine keeps that process from answering.
    // Its work is its own, never the program's.
    int waits_on = 0;
};

// The X server a program started with these environment entries (as
// start_process takes them) talks to: the process that listens on the
// local socket of the display a "DISPLAY=" entry names, else of the test
// process's own DISPLAY. 0 when there is none (no display, one reached over
// the network). A program that talks to a display waits on its server
// (Budget::waits_on).
int x_server(const std::vector<std::string>& env = {});

// One process of a program as a read of /proc finds it: its parent, its
// state and its processor time with that of the children it reaped (clock
// ticks).
struct ProcessCount {
    int parent;
    char state;
    uint64_t ticks;
};
// pid and every process below it, by pid; known is the last read of them
// (one the kernel's lists miss as a sibling ends is found by it).
std::map<int, ProcessCount> process_tree(int pid, const std::map<int, ProcessCount>& known = {});
// The work done between two reads of a program, in ticks, each process's
// counted once: counted is what each had counted so far, now the new read,
// whose counts become what each has counted (the next read's counted). A
// process that left was reaped by its parent (its count is then in the
// parent's); one that left otherwise keeps what it had counted.
uint64_t work_grown(const std::map<int, ProcessCount>& counted, std::map<int, ProcessCount>& now);
// Kills pid and every process below it (SIGKILL), also those in sessions of
// their own; known is the last read of them (process_tree), whose processes
// the kernel's lists may miss. pid is left to be reaped.
void end_tree(int pid, const std::map<int, ProcessCount>& known = {});
// For the watch test: from now on each process appears in the kernel's
// lists of children only the first time a read finds it there, as with a
// list that misses one while a sibling ends.
void list_children_once();

// Watches a program (pid and every process below it; also the test process
// itself) against a budget from the moment it is made.
class ProgressWatch {
public:
    // clock gives the time in nanoseconds (when empty, a steady clock): a
    // test of the watch itself may give one of its own. The watch leaves out
    // of it the time this process was paused (continues: SIGCONT,
    // ProcessFolder), by the rule of docs/testing.md, "Giving up a program".
    explicit ProgressWatch(int pid, Budget budget, std::function<int64_t()> clock = {});
    // True once the budget is spent (read at most every 250 ms, as the
    // scripts' watch reads).
    bool spent();
    // How many reads spent() made.
    int reads() const { return reads_; }
    // Whether the processor time is what was spent.
    bool over_cpu() const;
    // What was spent, for a test's message.
    std::string why() const;
    // Kills every process of the program (end_tree), those of its last read
    // too; the program is left to be reaped.
    void end() const { end_tree(pid_, procs_); }

private:
    static constexpr int64_t kReadIntervalNs = 250000000;
    // The clock's reading, less the time left out for pauses.
    int64_t time_ns();
    // The count of continues and the clock, read as they stood together.
    std::pair<unsigned, int64_t> read_clock() const;
    int pid_;
    Budget budget_;
    std::function<int64_t()> clock_;
    std::map<int, ProcessCount> procs_;
    int reads_ = 0;
    std::map<int, ProcessCount> waited_on_;  // budget.waits_on's processes
    uint64_t used_ticks_ = 0;
    int64_t last_read_ns_ = 0, last_moved_ns_ = 0;
    unsigned continues_seen_ = 0;
    int64_t clock_read_ns_ = 0, left_out_ns_ = 0;
    bool spent_ = false;
};

// A child process of the test, from fork() on: when its owner goes, however
// the test ends (a failed assertion, an exception, a spent budget), the child,
// every process below it and the processes of the group it leads, where it
// made one, are killed (SIGKILL) and the child reaped,
// unless it was reaped before. Every test that starts a process holds it in
// one. Moved, never copied.
class OwnedProcess {
public:
    OwnedProcess() = default;
    explicit OwnedProcess(int pid) : pid(pid) {}
    OwnedProcess(OwnedProcess&& other) noexcept;
    OwnedProcess& operator=(OwnedProcess&& other) noexcept;
    ~OwnedProcess() { kill_and_reap(); }
    // True while it runs; once it has ended it is reaped here.
    bool running() const;
    void kill_and_reap() const;
    // What waitpid() gave once it was reaped.
    int wait_status() const { return wait_status_; }

    int pid = -1;  // -1 for none

private:
    friend int wait_process(const OwnedProcess& process, Budget budget);
    mutable bool reaped_ = false;
    mutable int wait_status_ = 0;
};
// A program started and left running, its stdout and stderr in files.
struct StartedProcess : OwnedProcess {
    std::string out_path;
    std::string err_path;
};
// Starts a program with arguments in a directory, with extra environment
// entries ("NAME=value"; a NAME alone removes that variable), its stdout and
// stderr written to the two files. The SDL settings the test process was
// given (SDL_VIDEODRIVER=dummy exported by a CI job, say) do not reach it:
// its SDL_* variables are those of the entries alone.
// The program gets descriptors 0, 1 and 2 and no other, in the test
// process's group (a terminal's signals reach it as they reach the test);
// it is killed when the test process ends. before_exec, when given, runs in
// the child just before the program starts (what a caller leaves a program:
// signal dispositions, a mask, a timer, descriptor flags, a process group
// of its own that a test signals as a terminal would); it may make only
// async-signal-safe calls.
StartedProcess start_process(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, const std::vector<std::string>& env,
                             const std::string& out_path, const std::string& err_path,
                             const std::function<void()>& before_exec = {});
// Its exit status (128 + the signal when a signal ended it), or -1 when it
// was killed once its budget was spent. Reaped either way.
int wait_process(const OwnedProcess& process, Budget budget = {});
// Runs a program as start_process does, capturing stdout and stderr; killed
// once its budget is spent (status -1 then).
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::vector<std::string>& env = {},
                          Budget budget = {});

// Waits until the descriptor has something to read, or every writer of it
// has closed it, while the program pid (and every process below it) works
// within the budget; false once it spent the budget first. For a pipe a
// child the test forked writes to.
bool wait_readable(int fd, int pid, Budget budget = {});

// A cap on the processor time the test process uses from now on, for a
// test that runs routines in the process (0 lifts it): past it SIGPROF ends
// the process, and the test fails. A loop in a routine is ended long before
// by the work bound; this ends one the bound does not see.
void cpu_alarm(int seconds);

}  // namespace testsupport
