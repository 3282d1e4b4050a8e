// Debug options: "debug.ini" and "--tcp-port", the verify fallback, the frame
// hooks and the snapshot and status operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"
#include "tools/debug.h"
#include "tools/script.h"

namespace {

using testsupport::TempDir;

// What option parsing and debug_init printed, kept apart by stream so a case can check that each
// line went to the right one.
struct Started {
    std::string out, err;
};

// Options, then debug_init in a directory with the given "debug.ini" (none: no file).
Started start(const TempDir& dir, const std::vector<std::pair<const char*, const char*>>& options,
              const char* ini) {
    // Debug state is global, so what the previous case set must be cleared before the next one
    // starts.
    debug_reset_for_tests();
    debug_state.rom_path = "game.nes";
    std::remove(dir.file("debug.ini").c_str());
    // A null ini means no file, while an empty string still creates one; the cases rely on this,
    // since an empty debug.ini turns the hooks on.
    if (ini) testsupport::write_file(dir.file("debug.ini"), ini);
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    // Options are parsed before debug_init reads the file, yet the command line must win: with
    // "port=6000" in the file and --tcp-port 7000, the port ends as 7000.
    for (const auto& [option, value] : options) debug_parse_option(option, value);
    debug_init();
    return {testsupport::captured_stdout(), testsupport::captured_stderr()};
}

const std::string FOUND =
    "[Debug] debug.ini found -- debug hooks on; they do nothing in this build, which has no TCP server and no "
    "verify mode\n";

TEST(DebugOptions, PortFromFileAndCommandLine) {
    TempDir dir;
    // hooks follows the presence of debug.ini alone: a valid --tcp-port without the file changes
    // the port and leaves the hooks at 0.
    struct Case {
        const char* ini;
        std::vector<std::pair<const char*, const char*>> options;
        int port;
        int hooks;
        std::string out, err;
    };
    // Lines are read up to 1024 characters; a longer one is skipped whole.
    const std::string longest = "port=6001" + std::string(1015, ' ') + "\n";
    const std::string too_long = "port=6002" + std::string(1016, ' ') + "\nport=6003\n";
    // A key that does not match exactly ("Port", or "port " before the equals sign) is passed over
    // silently and 5370 stays. A bad value for the right key also leaves 5370, but is reported
    // with its line number.
    const std::vector<Case> cases = {
        {nullptr, {}, 5370, 0, "", ""},
        {longest.c_str(), {}, 6001, 1, FOUND, ""},
        {too_long.c_str(), {}, 6003, 1, FOUND, "[Debug] debug.ini line 1: longer than 1024 characters, skipped\n"},
        {"", {}, 5370, 1, FOUND, ""},
        {"port=6000\n", {}, 6000, 1, FOUND, ""},
        {"port=6000 \r\n", {}, 6000, 1, FOUND, ""},
        {"port = 6000\n", {}, 5370, 1, FOUND, ""},
        {"Port=6000\nnoequals\n", {}, 5370, 1, FOUND, ""},
        {"port=6000\n", {{"--tcp-port", "7000"}}, 7000, 1, FOUND, ""},
        {"port=0\n", {}, 5370, 1, FOUND, "[Debug] debug.ini line 1: port is not a number 1-65535\n"},
        {"x=1\nport=65536\n", {}, 5370, 1, FOUND, "[Debug] debug.ini line 2: port is not a number 1-65535\n"},
        {"port=60x\n", {}, 5370, 1, FOUND, "[Debug] debug.ini line 1: port is not a number 1-65535\n"},
        {nullptr, {{"--tcp-port", "99999"}}, 5370, 0, "", "[Debug] Invalid --tcp-port 99999: not a port 1-65535\n"},
        {nullptr, {{"--tcp-port", "7000"}}, 7000, 0, "", ""},
    };
    for (const Case& c : cases) {
        const Started s = start(dir, c.options, c.ini);
        EXPECT_EQ(debug_state.tcp_port, c.port) << (c.ini ? c.ini : "(no file)");
        EXPECT_EQ(debug_state.hooks_enabled, c.hooks) << (c.ini ? c.ini : "(no file)");
        EXPECT_EQ(s.out, c.out);
        EXPECT_EQ(s.err, c.err);
    }
    // A file without an end (a link to a device, a pipe no one writes to)
    // is found but not read.
    for (const bool pipe : {false, true}) {
        debug_reset_for_tests();
        std::remove(dir.file("debug.ini").c_str());
        // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
        // debug_init that simply opened and read the file would hang here.
        ASSERT_EQ(pipe ? mkfifo(dir.file("debug.ini").c_str(), 0644) : symlink("/dev/zero", dir.file("debug.ini").c_str()),
                  0);
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        debug_init();
        EXPECT_EQ(testsupport::captured_stdout(), FOUND) << pipe;
        EXPECT_EQ(testsupport::captured_stderr(), "[Debug] debug.ini is not a regular file; not read\n") << pipe;
        EXPECT_EQ(debug_state.hooks_enabled, 1) << pipe;
        std::remove(dir.file("debug.ini").c_str());
    }

    debug_reset_for_tests();
    EXPECT_EQ(debug_parse_option("--tcp-port", nullptr), 0) << "not taken without a value";
    EXPECT_EQ(debug_parse_option("--other", "x"), 0);
    debug_reset_for_tests();
}

// Both options fall back to mode 0 but still turn the hooks on without a debug.ini, and the script
// prefix stays that of the mode asked for.
TEST(DebugOptions, VerifyFallsBackAndKeepsItsPrefix) {
    TempDir dir;
    struct Case {
        const char* option;
        const char* said;
        const char* prefix;
    };
    const Case cases[] = {{"--verify", "[Verify] Dual-execution verify mode asked for (not in this build)\n", "verify_"},
                          {"--emulated", "[Verify] Nestopia emulated mode asked for (not in this build)\n", "emu_"}};
    for (const Case& c : cases) {
        const Started s = start(dir, {{c.option, nullptr}}, nullptr);
        EXPECT_EQ(s.out, c.said);
        EXPECT_EQ(s.err, "[verify] Nestopia not compiled in, falling back to native\n");
        EXPECT_EQ(debug_state.mode, 0);
        EXPECT_EQ(debug_state.hooks_enabled, 1);
        EXPECT_STREQ(script_state.prefix, c.prefix);
    }
    // The last case left "emu_" behind, so this also shows that a fresh start brings the default
    // prefix back.
    start(dir, {}, nullptr);
    EXPECT_STREQ(script_state.prefix, "native_");
    debug_reset_for_tests();
}

TEST(DebugOptions, FrameBeginRestartsTheWatchdogEvenWithHooksOff) {
    TempDir dir;
    start(dir, {}, nullptr);
    ASSERT_EQ(debug_state.hooks_enabled, 0);
    testsupport::capture_stderr();
    // Moves the watchdog's start back by 11.0; debug_frame_begin must then restart it, so the tick
    // that follows prints nothing.
    watchdog_backdate_for_tests(11.0);
    debug_frame_begin(0);
    watchdog_tick();
    EXPECT_EQ(testsupport::captured_stderr(), "");
    debug_reset_for_tests();
}

TEST(DebugSnapshots, DiffRestoreStatusAndEcho) {
    testsupport::reset_runtime();
    DebugSnapshot a{}, b{};
    debug_snapshot_take(&a);
    debug_snapshot_take(&b);
    // A null entry array with capacity 0 is allowed: the call then only counts the differences.
    EXPECT_EQ(debug_snapshot_diff(&a, &b, nullptr, 0), 0);
    b.ram[0x10] = 0x44;
    b.palette[3] = 0x21;
    b.pattern[5] = 1;  // not compared
    DebugDiffEntry entries[4] = {};
    ASSERT_EQ(debug_snapshot_diff(&a, &b, entries, 4), 2);
    EXPECT_EQ(entries[0].address, 0x0010);
    EXPECT_STREQ(entries[0].region, "ram");
    EXPECT_EQ(entries[0].after, 0x44);
    // Palette differences are reported at their PPU address: index 3 gives 0x3F00 + 3 = 0x3F03.
    EXPECT_EQ(entries[1].address, 0x3F03);
    EXPECT_STREQ(entries[1].region, "pal");
    DebugDiffEntry one[2] = {};
    // The return value counts every difference found, 2 here, even when only one entry fits; a
    // caller must not use it as the number of entries filled.
    EXPECT_EQ(debug_snapshot_diff(&a, &b, one, 1), 2);
    EXPECT_EQ(one[1].region, nullptr) << "only capacity entries are filled";

    b.frame = 77;
    b.bank = 3;
    // Restoring writes the snapshot into the live globals, so the edits made to b above must show
    // up in cpu, ppu_mem, frame_timing and mapper_state.
    debug_snapshot_restore(&b);
    EXPECT_EQ(cpu.ram[0x10], 0x44);
    EXPECT_EQ(ppu_mem.palette[3], 0x21);
    EXPECT_EQ(frame_timing.frame_counter, 77u);
    EXPECT_EQ(mapper_state.current_bank, 3);

    // Listed in the order of the status bytes: entry k gets the value k + 1, and the OAM and RAM
    // writes below carry on with 11 to 15. Any two fields swapped in DebugStatus would then show
    // up as a wrong byte.
    const uint16_t addrs[] = {0x1D, 0x1E, 0x1F, 0x24, 0x56, 0x2C, 0x300, 0x680, 0x685, 0x1A};
    for (int k = 0; k < 10; ++k) cpu.ram[addrs[k]] = static_cast<uint8_t>(k + 1);
    ppu_mem.oam[0] = 11;
    ppu_mem.oam[4] = 12;
    cpu.ram[0xC8] = 13;
    cpu.ram[0x108] = 14;
    cpu.ram[0x109] = 15;
    // Too large for one byte on purpose: 0x110 & 0xFF is 0x10, which is what the summary must
    // hold.
    mapper_state.current_bank = 0x110;
    DebugStatus status{};
    debug_status_summary(&status);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&status);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(bytes[k], k + 1) << k;
    EXPECT_EQ(bytes[15], 0x10) << "the low byte of the bank";
    EXPECT_EQ(status.bank, 0x10);

    EXPECT_EQ(debug_handle_command("echo_cmd", 5), 1);
    EXPECT_EQ(debug_handle_command("other", 5), 0);
    // The test wrote to the global RAM, OAM, palette and mapper state, which later tests in this
    // process would otherwise inherit.
    testsupport::reset_runtime();
}

}  // namespace
