#include "tests/support/support.h"
#include "tools/state_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/coroutine.h"
#include "runtime/apu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/palette.h"
#include "runtime/names.h"
#include "runtime/ppu.h"

namespace testsupport {

namespace {

// The program leaves alone a stop signal that was ignored when it started,
// and the stop tests send SIGTERM, SIGINT and SIGHUP: the tests and what
// they start take them as a terminal's foreground job does, however the
// tests were started (nohup, a script's background job).
const bool stop_signals_as_in_the_foreground = [] {
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) signal(stop, SIG_DFL);
    return true;
}();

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

RamSnapshot::RamSnapshot() { retake(); }

void RamSnapshot::retake() {
    std::memcpy(ram, cpu.ram, sizeof ram);
    std::memcpy(cart, cart_ram.data, sizeof cart);
}

std::map<uint16_t, uint8_t> RamSnapshot::changes(bool with_stack_page) const {
    std::map<uint16_t, uint8_t> c;
    for (int a = 0; a < 0x800; ++a) {
        if (!with_stack_page && a >= 0x100 && a < 0x200) continue;
        if (cpu.ram[a] != ram[a]) c[static_cast<uint16_t>(a)] = cpu.ram[a];
    }
    for (int a = 0; a < 0x2000; ++a)
        if (cart_ram.data[a] != cart[a]) c[static_cast<uint16_t>(0x6000 + a)] = cart_ram.data[a];
    return c;
}

std::vector<BusAccess> bus_record_stop() {
    bus_observer = nullptr;
    return std::move(recorded);
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/tovrik-test-XXXXXX";
    char* dir = mkdtemp(tmpl);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    path_ = dir;
    old_cwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(path_, ec);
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

StartedProcess start_process(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, const std::vector<std::string>& env,
                             const std::string& out_path, const std::string& err_path) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return {pid, out_path, err_path};
}

int wait_process(const StartedProcess& process, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (waitpid(process.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(process.pid, SIGKILL);
            waitpid(process.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::vector<std::string>& env, int timeout_seconds) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProcessResult result{-1, "", ""};
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    char buf[4096];
    while (open_fds > 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, left) <= 0) continue;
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
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testsupport
