// The launcher, the runner's options and loader, and the smoke run, tested
// on the program built with the test game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/tools/child.h"

namespace test_launcher {
namespace {

using testsupport::InesBuilder;
using testsupport::ProcessResult;
using testsupport::TempDir;

const std::string program = TOVRIK_TESTGAME_PATH;

// The test game with a grey backdrop and a white tile, mapper 1, CHR RAM.
InesBuilder test_image() {
    InesBuilder image = testsupport::game_image();
    image.put(image.fixed_bank(), 0xFFF0, {0x00, 0x30, 0x10, 0x20, 0x0F, 0x16, 0x27, 0x30});
    return image;
}

ProcessResult run(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return testsupport::run_process(program, args, dir.path(), env);
}

TEST(Launcher, NoRomPrintsUsageAndReturnsOne) {
    TempDir dir;
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--debug"}}) {
        ProcessResult r = run(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "[Launcher] No ROM specified and no file picker available on this platform.\n"
                  "Usage: TovrikGame <rom.nes>\n"
                  "[Launcher] No ROM selected \xE2\x80\x94 exiting.\n");
    }
    testsupport::write_file(dir.file("rom.cfg"), "");
    EXPECT_EQ(run(dir, {}).status, 1) << "an empty rom.cfg gives no ROM";
}

// A line end other than "\n" or a UTF-8 byte-order mark: the path is read
// without them, and rom.cfg is left holding it bare.
TEST(Launcher, RomCfgLineIsStrippedAndRewritten) {
    for (const std::string cfg : {"game.nes\r\n", "\xEF\xBB\xBFgame.nes\n", "\xEF\xBB\xBFgame.nes\r\n"}) {
        TempDir dir;
        test_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("rom.cfg"), cfg);
        ProcessResult r = run(dir, {"--smoke", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("[Launcher] ROM: game.nes\n"), std::string::npos) << cfg;
        EXPECT_NE(r.out.find("\"frames_run\": 1"), std::string::npos) << "options start at the first argument";
        EXPECT_EQ(testsupport::read_file(dir.file("rom.cfg")), "game.nes\n") << cfg;
    }
}

TEST(Launcher, RomArgumentNeverTouchesRomCfg) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    ProcessResult r = run(dir, {"game.nes", "--smoke", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("rom.cfg")));
}

// Every argument reaches the runner, however many: a "--smoke" after 200
// others still starts the smoke run, with the ROM path from the argument
// or from "rom.cfg".
TEST(Launcher, PassesEveryOption) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    testsupport::write_file(dir.file("rom.cfg"), "game.nes\n");
    std::vector<std::string> options;
    for (int k = 0; k < 200; ++k) options.push_back("-x");
    options.insert(options.end(), {"--smoke", "2", "-y"});
    for (const bool from_cfg : {false, true}) {
        std::vector<std::string> args = options;
        if (!from_cfg) args.insert(args.begin(), "game.nes");
        const auto before = testsupport::tree_snapshot(dir.path());
        // Without a smoke run the window would open: an unknown video
        // driver makes that fail at once instead.
        ProcessResult r = run(dir, args, {"SDL_VIDEODRIVER=no-such-driver"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("[Smoke] Headless mode: running 2 frames, hashing every 100\n"), std::string::npos);
        EXPECT_NE(r.out.find("\"frames_run\": 2,"), std::string::npos) << r.out;
        EXPECT_EQ(testsupport::tree_snapshot(dir.path()), before);
    }
}

TEST(Runner, LoaderRejectsBadImages) {
    TempDir dir;
    struct Case {
        std::string content;
        std::string message;
    };
    std::vector<uint8_t> no_prg = test_image().bytes();
    no_prg[4] = 0;
    const Case cases[] = {
        {"", "Not an iNES ROM\n"},
        {"NES\x1A\x01", "Not an iNES ROM\n"},
        {std::string("NEZ\x1A", 4) + std::string(20, '\0'), "Not an iNES ROM\n"},
        {std::string(no_prg.begin(), no_prg.end()), "[Runner] bad.nes: the ROM image has no PRG banks\n"},
    };
    for (const Case& c : cases) {
        testsupport::write_file(dir.file("bad.nes"), c.content);
        ProcessResult r = run(dir, {"bad.nes", "--smoke", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
    ProcessResult r = run(dir, {"missing.nes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open missing.nes\n");
}

TEST(Runner, HeaderFieldsAndShortFile) {
    TempDir dir;
    InesBuilder image = test_image();
    std::vector<uint8_t> bytes = image.bytes();
    bytes[6] = 0x12;
    bytes[7] = 0x40;
    // Cut the file short: the missing PRG bytes read as zero.
    bytes.resize(16 + 8 * 16384 - 100);
    testsupport::write_file(dir.file("short.nes"), std::string(bytes.begin(), bytes.end()));
    ProcessResult r = run(dir, {"short.nes", "--smoke", "1"});
    EXPECT_NE(r.out.find("[Runner] ROM: 8 PRG banks x 16KB, 0 CHR banks x 8KB, Mapper 65\n"), std::string::npos);
    EXPECT_NE(r.out.find("[Runner] Vectors: NMI=$0000 RESET=$0000 IRQ=$0000\n"), std::string::npos);
}

bool only(const std::string& text, const char* allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// The frame hash lines of a smoke report, "    \"N\": \"xxxxxxxx\"" with or
// without a comma, as "N=xxxxxxxx".
std::vector<std::string> hash_lines(const std::string& report) {
    const std::string lead = "    \"", middle = "\": \"";
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < report.size(); start = end + 1) {
        end = std::min(report.find('\n', start), report.size());
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.back() == ',') line.pop_back();
        size_t split = line.find(middle);
        if (line.rfind(lead, 0) != 0 || split == std::string::npos || line.back() != '"') continue;
        std::string frame = line.substr(lead.size(), split - lead.size());
        std::string hash = line.substr(split + middle.size(), line.size() - 1 - split - middle.size());
        if (only(frame, "0123456789") && hash.size() == 8 && only(hash, "0123456789abcdef"))
            lines.push_back(frame + "=" + hash);
    }
    return lines;
}

// The same report twice, the second time on a stack of 64 KiB (ulimit -s
// 64): no buffer of the run's own is that large. The sanitizer's frames
// need far more, so there the second run has the usual stack.
TEST(Smoke, ReportIsExactAndRepeatable) {
#ifdef TOVRIK_ADDRESS_SANITIZER
    const std::string small_stack;
#else
    const std::string small_stack = "ulimit -s 64 && ";
#endif
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    ProcessResult a = run(dir, {"game.nes", "--smoke", "3", "--smoke-interval", "1", "--smoke-output", "a.json"});
    ProcessResult b = testsupport::run_process("/bin/sh",
                                               {"-c", small_stack + "exec \"$0\" \"$@\"", program,
                                                "game.nes", "--smoke", "3", "--smoke-interval", "1", "--smoke-output",
                                                "b.json"},
                                               dir.path());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::string report = testsupport::read_file(dir.file("a.json"));
    EXPECT_EQ(report, testsupport::read_file(dir.file("b.json")));
    std::vector<std::string> hashes = hash_lines(report);
    ASSERT_EQ(hashes.size(), 3u) << report;
    EXPECT_EQ(report,
              "{\n"
              "  \"frames_run\": 3,\n"
              "  \"dispatch_miss_count\": 0,\n"
              "  \"dispatch_miss_unique\": 0,\n"
              "  \"dispatch_misses\": [],\n"
              "  \"frame_hashes\": {\n"
              "    \"0\": \"" + hashes[0].substr(2) + "\",\n"
              "    \"1\": \"" + hashes[1].substr(2) + "\",\n"
              "    \"2\": \"" + hashes[2].substr(2) + "\"\n"
              "  }\n"
              "}\n");
    // The sprite moves one pixel a frame in a colour of its own: every frame
    // looks different.
    EXPECT_NE(hashes[0].substr(2), hashes[1].substr(2));
    EXPECT_NE(hashes[1].substr(2), hashes[2].substr(2));
    EXPECT_NE(hashes[0].substr(2), hashes[2].substr(2));
}

// Frames that are not hashed are not drawn: the hashed ones come out the
// same as when every frame is drawn.
TEST(Smoke, UnhashedFramesDoNotChangeTheHashedOnes) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    ProcessResult every = run(dir, {"game.nes", "--smoke", "9", "--smoke-interval", "1"});
    ProcessResult third = run(dir, {"game.nes", "--smoke", "9", "--smoke-interval", "3"});
    ASSERT_EQ(every.status, 0) << every.err;
    ASSERT_EQ(third.status, 0) << third.err;
    const std::vector<std::string> all = hash_lines(every.out);
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(hash_lines(third.out), (std::vector<std::string>{all[0], all[3], all[6]}));
}

// A run that stops before its last frame still reports, and keeps exit 1.
TEST(Smoke, ReportOnEveryStop) {
    TempDir dir;
    // After 3 frames the reset routine jumps through $FFEC to $1234, which
    // has no translation.
    InesBuilder image = test_image();
    image.put(image.fixed_bank(), 0xFFEC, {0x34, 0x12, 0x03});
    image.write(dir.file("game.nes"));
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"the reset routine returns", {}, nullptr, "[Runner] The game's reset routine returned; stopping\n"},
        {"to the output file", {}, "out.json", "[Runner] The game's reset routine returned; stopping\n"},
        {"a fatal miss", {"TOVRIK_DISPATCH_MISS=fatal"}, "out.json", "[runtime] FATAL: dispatch miss at $1234"},
    };
    const std::string expected =
        "{\n"
        "  \"frames_run\": 3,\n"
        "  \"dispatch_miss_count\": 1,\n"
        "  \"dispatch_miss_unique\": 1,\n"
        "  \"dispatch_misses\": [\"$1234\"],\n"
        "  \"frame_hashes\": {\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"game.nes", "--smoke", "100", "--smoke-interval", "1"};
        if (c.output) args.insert(args.end(), {"--smoke-output", c.output});
        std::filesystem::remove(dir.file("out.json"));
        ProcessResult r = run(dir, args, c.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const std::string report = c.output ? testsupport::read_file(dir.file(c.output)) : r.out;
        EXPECT_NE(report.find(expected), std::string::npos) << report;
        EXPECT_EQ(hash_lines(report).size(), 3u) << report;
        EXPECT_EQ(report.find("\"frames_run\""), report.rfind("\"frames_run\"")) << "one report";
    }
}

TEST(Smoke, DefaultIntervalAndStdout) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    ProcessResult r = run(dir, {"game.nes", "--smoke", "250"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> hashes = hash_lines(r.out);
    ASSERT_EQ(hashes.size(), 3u) << r.out;
    EXPECT_EQ(hashes[0].substr(0, 2), "0=");
    EXPECT_EQ(hashes[1].substr(0, 4), "100=");
    EXPECT_EQ(hashes[2].substr(0, 4), "200=");
    EXPECT_NE(r.out.find("\"frames_run\": 250,"), std::string::npos);
}

// Each command line's status and the whole of its stderr: a smoke count that
// is not a whole number from 1 to 2^31-1 is refused at start, before
// anything runs; a script that cannot be read fails the run; an unknown
// option, or a word no option takes, is named and ignored, and so are the
// report's options without a smoke run; a script in a smoke run is said not
// to run. No run changes a file in the directory (the report goes to stdout).
TEST(Runner, StatusOfEachCommandLine) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    testsupport::write_file(dir.file("s.txt"), "WAIT 2\nLOG never\nEXIT 3\n");
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string err;     // the whole of stderr
        int frames_run;      // in the report on stdout, NO_RUN for no run at all, WINDOW for a window run
        std::string out;     // a line also on stdout; "[Debug]" is not, unless here
        const char* debug_ini = nullptr;  // the file's text, none when null
    };
    // A run without "--smoke" opens its window, which the unknown video
    // driver fails at once: its stderr is the case's lines, then SDL's.
    constexpr int NO_RUN = -1, WINDOW = -2;
    auto refused = [](const std::string& option, const std::string& value) {
        return Case{{option, value}, 1,
                    "[Runner] " + option + " takes a whole number from 1 to 2147483647, not '" + value + "'\n", NO_RUN,
                    ""};
    };
    auto unknown = [](const std::string& option) { return "[Runner] Unknown option ignored: " + option + "\n"; };
    std::vector<Case> cases;
    for (const char* value : {"-5", "2147483648", "99999999999999999999", "abc", "4294967296", "", "0", "+5", "5 ",
                              "0x10", "--debug"})
        cases.push_back(refused("--smoke", value));
    for (const char* value : {"0", "-1", "abc", "2147483648", ""}) {
        cases.push_back(refused("--smoke-interval", value));
        cases.back().options.insert(cases.back().options.begin(), {"--smoke", "2"});
    }
    // The lines end with the first refusal's: none of a later entry, nor a
    // later refusal's.
    cases.push_back(refused("--smoke", "abc"));
    cases.back().options.insert(cases.back().options.begin(), "-a");
    cases.back().options.insert(cases.back().options.end(), {"--bogus", "--smoke-interval", "0", "--debug"});
    cases.back().err = unknown("-a") + cases.back().err;
    // Past 62 arguments a bad value is still seen.
    cases.push_back(refused("--smoke", "abc"));
    cases.back().options.insert(cases.back().options.begin(), 100, "-x");
    std::string unknown_x;
    for (int k = 0; k < 100; ++k) unknown_x += unknown("-x");
    cases.back().err = unknown_x + cases.back().err;
    cases.push_back({{"--smoke", "007", "--smoke-interval", "2147483647"}, 0, "", 7, ""});
    const std::string not_run = "[Smoke] Scripts do not run in a smoke run: ";
    cases.push_back({{"--smoke", "10", "--script", "/nonexistent"}, 1,
                     "[Script] Cannot open: /nonexistent\n" + not_run + "/nonexistent is not run\n", 10, ""});
    // An option with its value missing at the end is not dropped unseen.
    for (const char* option : {"--smoke", "--smoke-interval", "--smoke-output", "--record", "--script", "--loadstate"})
        cases.push_back(
            {{"--smoke", "2", option}, 1, std::string("[Runner] ") + option + " needs a value\n", NO_RUN, ""});
    // "--script" takes the next entry whatever it is.
    cases.push_back({{"--script", "--debug", "--smoke", "1"}, 1,
                     "[Script] Cannot open: --debug\n" + not_run + "--debug is not run\n", 1, ""});
    // Unknown options are named and ignored, and so is the word after one
    // or after any option: the debug modes take no word, "--tcp-port" one,
    // and without a port it is ignored.
    cases.push_back({{"--smoke", "5", "--smoke-ouput", "r.json"}, 0,
                     unknown("--smoke-ouput") + "[Runner] Argument ignored: r.json\n", 5, ""});
    cases.push_back({{"--smoke", "2", "--tcp-port", "7000", "w", "--verify", "x", "--emulated", "y", "-"}, 0,
                     "[Runner] Argument ignored: w\n[Runner] Argument ignored: x\n[Runner] Argument ignored: y\n" +
                         unknown("-") + "[verify] Nestopia not compiled in, falling back to native\n",
                     2,
                     "[Verify] Dual-execution verify mode asked for (not in this build)\n[Verify] Nestopia emulated mode "
                     "asked for (not in this build)\n"});
    cases.push_back({{"--smoke", "2", "--tcp-port"}, 0, "[Runner] --tcp-port without a value ignored\n", 2, ""});
    // The report's options without a smoke run are named, and the run goes on.
    const std::string no_effect = " has no effect without --smoke\n";
    cases.push_back({{"--smoke-output", "r.json"}, 1, "[Runner] --smoke-output" + no_effect, WINDOW, ""});
    cases.push_back({{"--smoke-output", "r.json", "--debug", "--smoke-interval", "5", "--smoke-output", "s.json"},
                     1,
                     "[Runner] --smoke-interval" + no_effect + "[Runner] --smoke-output" + no_effect,
                     WINDOW,
                     "[Debug] OAM debug window enabled\n"});
    // Given twice, the last one counts.
    cases.push_back({{"--smoke", "9", "--smoke", "3", "--debug", "--debug"}, 0, "", 3,
                     "[Debug] OAM debug window enabled\n"});
    // A script is loaded (and checked) but does not run in a smoke run.
    cases.push_back({{"--smoke", "4", "--script", "s.txt"}, 0, not_run + "s.txt is not run\n", 4,
                     "[Script] Loaded 3 commands from s.txt\n"});
    // "debug.ini" switches on hooks that do nothing, and says so.
    cases.push_back({{"--smoke", "2"}, 0, "", 2,
                     "[Debug] debug.ini found -- debug hooks on; they do nothing in this build, which has no TCP "
                     "server and no verify mode\n",
                     "port=6000\n"});
    for (const Case& c : cases) {
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string what = c.options.back() + " after " + c.options[c.options.size() - 2];
        if (c.debug_ini) testsupport::write_file(dir.file("debug.ini"), c.debug_ini);
        const auto before = testsupport::tree_snapshot(dir.path());
        ProcessResult r = run(dir, args, {"SDL_VIDEODRIVER=no-such-driver"});
        EXPECT_EQ(r.status, c.status) << what;
        if (c.frames_run == WINDOW) {
            EXPECT_EQ(r.err.substr(0, c.err.size() + 10), c.err + "SDL_Init: ") << what;
        } else {
            EXPECT_EQ(r.err, c.err) << what;
        }
        if (c.out.find("[Debug]") == std::string::npos) {
            EXPECT_EQ(r.out.find("[Debug]"), std::string::npos) << what << ": debug stays off";
        }
        EXPECT_NE(r.out.find(c.out), std::string::npos) << what << r.out;
        if (c.frames_run == NO_RUN) {
            EXPECT_EQ(r.out, "") << what;
        } else if (c.frames_run == WINDOW) {
            EXPECT_EQ(r.out.find("\"frames_run\""), std::string::npos) << what;
        } else {
            EXPECT_NE(r.out.find("\"frames_run\": " + std::to_string(c.frames_run) + ","), std::string::npos)
                << what << r.out;
        }
        EXPECT_EQ(testsupport::tree_snapshot(dir.path()), before) << what;
        std::filesystem::remove(dir.file("debug.ini"));
    }
}

// A report that is not written whole where it was to go is named on one
// line and fails the run; one that cannot go to its file goes to stdout.
TEST(Smoke, UnwrittenReportFailsTheRun) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    struct Case {
        std::vector<std::string> extra;
        bool to_stdout;  // the report is on stdout after all
        std::string err;
    };
    // The program beside bindings of its own, so that none are made here.
    ASSERT_EQ(symlink(program.c_str(), dir.file("prog").c_str()), 0);
    testsupport::write_file(dir.file("keybinds.ini"), "");
    testsupport::write_file(dir.file("old.json"), "{}\n");
    const Case cases[] = {
        {{"--smoke-output", "no/such/dir/out.json"}, true,
         "[Smoke] Cannot open for write (No such file or directory): no/such/dir/out.json\n"},
        {{"--smoke-output", "out.json", "ulimit"}, true, "[Smoke] Write failed (File too large): out.json\n"},
        {{"--smoke-output", "/dev/full"}, true, "[Smoke] Write failed (No space left on device): /dev/full\n"},
        // No descriptor left past the recording's and the traces' (a
        // C:/temp folder starts them once the recording, which needs two
        // while it is made, its folder's and its own, took its one): none to
        // read the keys with, nor, as the run ends, to make the report with
        // or to list the recording's folder, which tells an old report from
        // a state the recording keeps.
        {{"--smoke-output", "new.json", "--record", "rec.txt", "no descriptor"}, true,
         "[Keybinds] Cannot read ./keybinds.ini: using the default bindings\n"
         "[Smoke] Cannot open for write (Too many open files): new.json\n"},
        {{"--smoke-output", "old.json", "--record", "rec.txt", "no descriptor"}, true,
         "[Keybinds] Cannot read ./keybinds.ini: using the default bindings\n"
         "[Smoke] Refusing to write over what may be a file the run keeps (cannot list the recording's folder for its "
         "copies (rec.txt): Too many open files): old.json\n"},
        // Refused before the run: no report anywhere.
        {{"--smoke-output", "game.nes"}, false, "[Smoke] Refusing to write over the ROM image: game.nes\n"},
        {{"stdout full"}, false, "[Smoke] Write failed (No space left on device): stdout\n"},
    };
    for (const Case& c : cases) {
        // Through a shell, so the last case's stdout can be the full device.
        // A full disk is a file-size limit of 0.
        std::string command = "exec ./prog game.nes --smoke 1";
        for (const std::string& e : c.extra) {
            if (e == "ulimit")
                command = "ulimit -f 0; " + command;
            else if (e == "no descriptor")
                command = "mkdir -p C:/temp; ulimit -n 6; " + command;
            else if (e == "stdout full")
                command += " >/dev/full";
            else
                command += " " + e;
        }
        ProcessResult r = testsupport::run_process("/bin/sh", {"-c", command}, dir.path());
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, c.err) << command;
        EXPECT_EQ(r.out.find("\"frames_run\": 1,") != std::string::npos, c.to_stdout) << command;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device is left as it was";
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.json"))) << "no half report";
    EXPECT_EQ(run(dir, {"game.nes", "--smoke", "1", "--smoke-output", "out.json"}).status, 0);
    EXPECT_NE(testsupport::read_file(dir.file("out.json")).find("\"frames_run\": 1,"), std::string::npos);
}

// Outside text reaches the terminal with its control bytes escaped, from
// every kind of input a message quotes: a script's lines, paths and option
// words, the path in "rom.cfg", the environment and the program's own path
// (which "keybinds.ini" is beside).
TEST(Launcher, OutsideTextReachesTheTerminalEscaped) {
    TempDir dir;
    test_image().write(dir.file("game.nes"));
    test_image().write(dir.file("g\x1B\\.nes"));
    testsupport::write_file(dir.file("rom.cfg"), "g\x1B\\.nes\n");
    testsupport::write_file(dir.file("s.txt"), "\033]0;title\007\033[31mRED\nHOLD \x7F\n");
    testsupport::write_file(dir.file("e.txt"), "EXIT 0\n");
    std::filesystem::create_directory(dir.file("k\x1B"));
    std::filesystem::create_symlink(program, dir.file("k\x1B/prog"));
    struct Case {
        std::vector<std::string> args;
        std::string line;  // on stdout or stderr
        std::vector<std::string> env;
        std::string prog = program;
    };
    const std::vector<std::string> smoke = {"game.nes", "--smoke", "1"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = smoke;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {with({"--script", "s.txt"}), "[Script] Line 1: unknown command: \\x1B]0;TITLE\\x07\\x1B[31MRED\n", {}},
        {with({"--script", "s.txt"}), "[Script] Line 2: unknown button: \\x7F\n", {}},
        {with({"--script", "n\x1B.txt"}), "[Script] Cannot open: n\\x1B.txt\n", {}},
        {with({"--loadstate", "n\x1B.sav"}), "[SaveState] Cannot open: n\\x1B.sav\n", {}},
        {with({"--record", "r\x1B.txt"}), "[Record] A script line cannot name this path's state copies: r\\x1B.txt\n", {}},
        {with({"--x\x1B"}), "[Runner] Unknown option ignored: --x\\x1B\n", {}},
        {with({"a\x07"}), "[Runner] Argument ignored: a\\x07\n", {}},
        {with({"--tcp-port", "\x1B"}), "[Debug] Invalid --tcp-port \\x1B: not a port 1-65535\n", {}},
        {{"game.nes", "--smoke", "1\x1B"},
         "[Runner] --smoke takes a whole number from 1 to 2147483647, not '1\\x1B'\n", {}},
        {{"--smoke", "1"}, "[Launcher] ROM: g\\x1B\\\\.nes\n", {}},
        // The palette is read as the window opens.
        {{"game.nes", "--script", "e.txt"},
         "[color_lut] unknown TOVRIK_PALETTE='\\x1B[31m' (raw|2c02|qmv); using raw\n",
         {"TOVRIK_PALETTE=\x1B[31m", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
        {smoke, "[runtime] TOVRIK_BRK='\\x1B' not recognized (expected diag|fatal|trap); using diag\n",
         {"TOVRIK_BRK=\x1B"}},
        {smoke,
         "[runtime] TOVRIK_DISPATCH_MISS='\\x1B' not recognized (expected log-return|fatal|trap); using log-return\n",
         {"TOVRIK_DISPATCH_MISS=\x1B"}},
        {smoke, "[Keybinds] Generated " + dir.file("k\\x1B/keybinds.ini") + "\n", {}, dir.file("k\x1B/prog")},
    };
    for (const Case& c : cases) {
        const ProcessResult r = testsupport::run_process(c.prog, c.args, dir.path(), c.env);
        const std::string both = r.out + r.err;
        EXPECT_NE(both.find(c.line), std::string::npos) << c.line << both;
        for (const char ch : both)
            ASSERT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F)) << c.line << both;
    }
}

}  // namespace
}  // namespace test_launcher
