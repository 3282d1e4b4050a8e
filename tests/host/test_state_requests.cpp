// Saves and loads asked for by keys, script lines and "--loadstate": the
// order they are queued in, the one count of each that is not done, a load
// behind a failed save of its file, and the quick save in a run that goes on
// from it. In-process on SDL's dummy video driver with pushed key events, and
// as process runs of the test game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "tests/host/window_events.h"
#include "tests/support/support.h"
#include "tools/output_guard.h"
#include "tools/recorder.h"
#include "tools/savestate.h"
#include "tools/script.h"
#include "tools/state_wait.h"

namespace {

using namespace hosttest;

// The byte of RAM $0300 in a state file (after the header and the registers).
uint8_t ram_300_of(const std::string& file) { return static_cast<uint8_t>(file.at(16 + 0x300)); }

class StateRequests : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir_ = std::make_unique<testsupport::TempDir>();
        use_dummy_drivers();
        testsupport::load_image(testsupport::game_image());
        keybinds_reset_for_tests();
        palette_reset_for_tests();
    }

    void TearDown() override {
        if (recorder_state.file) recorder_close();
        recorder_state = RecorderState{};
        script_reset_for_tests();
        guarded_paths = GuardedPaths{};
        host_video_reset_for_tests();
        unset_dummy_drivers();
        testsupport::reset_runtime();
        dir_.reset();
    }

    // The window open, NMI and rendering on, and the game waiting in its
    // main loop (the same place in three frame callbacks).
    static void open_at_wait() {
        open_window();
        for (int k = 0; k < 3; ++k) frame();
    }

    // The live game saved as the quick save, quietly; its bytes.
    std::string write_quick_save() {
        EXPECT_TRUE(host_make_temp_dir("SaveState"));
        testsupport::capture_stdout();
        EXPECT_EQ(savestate_write(QUICKSAVE_PATH), 1);
        testsupport::captured_stdout();
        return testsupport::read_file(dir_->file(QUICKSAVE_PATH));
    }

    std::unique_ptr<testsupport::TempDir> dir_;
};

// Keys are queued in the order of their events, and a frame's keys before
// that frame's script lines: F7 then F6 (or a SAVE_STATE of the quick save
// run in F7's frame) loads the quick save as it was, and the save then saves
// the loaded game. The recording names a copy of the state F7 read.
TEST_F(StateRequests, KeysQueueInTheirOrderAndBeforeTheFramesScriptLines) {
    open_at_wait();
    testsupport::write_file(dir_->file("save.script"), "SAVE_STATE C:/temp/quicksave.sav\nWAIT 1000\n");
    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"F7 then F6", [] {
             push_key(SDLK_F7);
             push_key(SDLK_F6);
         }},
        {"F7, then SAVE_STATE in its frame", [this] {
             ASSERT_EQ(script_load(dir_->file("save.script").c_str()), 1);
             push_key(SDLK_F7);
         }},
    };
    for (const Case& c : cases) {
        cpu.ram[0x300] = 0x55;
        const std::string older = write_quick_save();
        frame();
        cpu.ram[0x300] = 0x66;
        const std::string rec = "rec.txt";  // in the test's folder, the working directory
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        ASSERT_EQ(recorder_start(rec.c_str()), 1);
        c.ask();
        frame();
        cpu.ram[0x300] = 0x77;  // the game goes on to the next callback
        frame();
        recorder_close();
        const std::string out = testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), "") << c.what;
        EXPECT_EQ(cpu.ram[0x300], 0x55) << c.what << ": the quick save as it was before the key\n" << out;
        const size_t load_line = out.find("[SaveState] Loaded from C:/temp/quicksave.sav");
        const size_t save_line = out.find("[SaveState] Saved to C:/temp/quicksave.sav");
        EXPECT_NE(load_line, std::string::npos) << c.what << "\n" << out;
        EXPECT_LT(load_line, save_line) << c.what << "\n" << out;
        EXPECT_EQ(ram_300_of(testsupport::read_file(dir_->file(QUICKSAVE_PATH))), 0x55)
            << c.what << ": the save after the load saves the loaded game";
        EXPECT_EQ(state_requests_waiting(), 0) << c.what;
        const std::string lines = testsupport::read_file(rec);
        EXPECT_NE(lines.find("\nLOAD_STATE " + rec + ".1.sav\n"), std::string::npos) << c.what << "\n" << lines;
        EXPECT_TRUE(testsupport::read_file(rec + ".1.sav") == older) << c.what;
        script_reset_for_tests();
        std::filesystem::remove(rec + ".1.sav");
    }
}

// Every save or load that is not done is named once and counted once,
// whether it is refused at once or given up behind a save that waits.
TEST_F(StateRequests, EveryLoadNotDoneIsCountedOnce) {
    open_at_wait();
    const uint8_t wait_s = cpu.s;
    std::filesystem::create_directories(dir_->file("C:/temp"));
    const std::string quick = dir_->file(QUICKSAVE_PATH);
    auto of_another_image = [&] {
        std::string file = write_quick_save();
        file.back() ^= 1;
        testsupport::write_file(quick, file);
    };
    auto no_quick_save = [&] { std::filesystem::remove(quick); };
    // A save the game does not wait for in the frame callback F7 comes in.
    auto behind_a_save = [&] {
        cpu.s = static_cast<uint8_t>(wait_s - 1);
        frame();
        state_request_save("other.sav");
        cpu.s = static_cast<uint8_t>(wait_s - 2);
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool behind_save;
        bool behind_load;
        std::string err;
    };
    const Case cases[] = {
        {"no quick save", no_quick_save, false, false, "[SaveState] Cannot open: C:/temp/quicksave.sav\n"},
        {"no quick save, behind a save", no_quick_save, true, false, "[SaveState] Cannot open: C:/temp/quicksave.sav\n"},
        {"another image", of_another_image, false, false,
         "[SaveState] C:/temp/quicksave.sav was saved on another image\n"},
        {"another image, behind a save", of_another_image, true, false,
         "[SaveState] C:/temp/quicksave.sav was saved on another image\n"},
        {"while a load waits", [] {}, false, true,
         "[SaveState] s.sav waits to be loaded: C:/temp/quicksave.sav not loaded\n"},
    };
    for (const Case& c : cases) {
        state_wait_reset_for_tests();
        cpu.s = wait_s;
        frame();
        frame();
        run_failures = 0;
        c.prepare();
        if (c.behind_load) {
            testsupport::capture_stdout();
            ASSERT_EQ(savestate_write("s.sav"), 1);
            testsupport::captured_stdout();
            cpu.s = static_cast<uint8_t>(wait_s - 1);  // the game stands elsewhere: the load waits
            ASSERT_EQ(state_request_load("s.sav"), 1);
        }
        cpu.ram[0x300] = 0x99;
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        if (c.behind_save) behind_a_save();
        push_key(SDLK_F7);
        frame();
        // The game waits again: the save is written, then the load given up.
        if (!c.behind_load) cpu.s = wait_s;
        for (int k = 0; k < 3; ++k) frame();
        const std::string out = testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), c.err) << c.what;
        EXPECT_EQ(run_failures, 1) << c.what;
        EXPECT_EQ(out.find("Loaded from C:/temp/quicksave.sav"), std::string::npos) << c.what;
        EXPECT_EQ(cpu.ram[0x300], 0x99) << c.what;
        if (c.behind_save) {
            EXPECT_NE(out.find("[SaveState] Saved to other.sav"), std::string::npos) << c.what << "\n" << out;
        }
    }

    // The run then ends with 1, however it is stopped.
    state_wait_reset_for_tests();
    EXPECT_EXIT(
        {
            run_failures = 0;
            std::filesystem::remove(quick);
            push_key(SDLK_F7);
            push_key(SDLK_ESCAPE);
            frame();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Cannot open: C:/temp/quicksave.sav");
}

// A load whose file's last save failed is not done, whether the two wait
// for the main loop or are carried out at once, and whichever way the load
// names the file: the file holds an older game. A save that works lets the
// file load again.
TEST_F(StateRequests, LoadAfterAFailedSaveOfItsFileIsNotDone) {
    open_at_wait();
    const uint8_t wait_s = cpu.s;
    std::filesystem::create_directory(dir_->file("d"));
    ASSERT_EQ(symlink("old.sav", dir_->file("link.sav").c_str()), 0);
    for (const auto& [at_once, load] : {std::pair{true, "old.sav"}, std::pair{false, "old.sav"},
                                        std::pair{true, "./d/../old.sav"}, std::pair{false, "link.sav"}}) {
        const std::string what = std::string(at_once ? "at once, " : "queued, ") + load;
        testsupport::write_file(dir_->file("s.script"),
                                std::string("SAVE_STATE old.sav\nLOAD_STATE ") + load + "\nWAIT 1000\n");
        frame_timing.frame_counter = 10;
        state_wait_reset_for_tests();
        cpu.s = wait_s;
        frame();
        frame();
        cpu.ram[0x300] = 0x55;
        testsupport::capture_stdout();
        ASSERT_EQ(savestate_write("old.sav"), 1);
        testsupport::captured_stdout();
        const std::string older = testsupport::read_file(dir_->file("old.sav"));
        run_failures = 0;
        cpu.ram[0x300] = 0x66;
        // No state holds a frame count of 2^31: this save fails.
        frame_timing.frame_counter = SAVESTATE_FRAME_LIMIT;
        if (!at_once) cpu.s = static_cast<uint8_t>(wait_s - 1);
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        ASSERT_EQ(script_load(dir_->file("s.script").c_str()), 1);
        frame();
        frame();
        frame();
        const std::string out = testsupport::captured_stdout();
        const std::string err = testsupport::captured_stderr();
        // Queued, the save is tried at the next callback, a frame later.
        const std::string past = at_once ? "2147483648" : "2147483649";
        EXPECT_EQ(err, "[SaveState] Frame " + past + " is past the last frame a state holds: old.sav not saved\n" +
                           "[SaveState] The save to " + load + " before this load failed: not loaded\n")
            << what;
        EXPECT_EQ(run_failures, 2) << what << ": the save and the load, once each";
        EXPECT_EQ(out.find("Loaded from"), std::string::npos) << what;
        EXPECT_EQ(cpu.ram[0x300], 0x66) << what;
        EXPECT_TRUE(testsupport::read_file(dir_->file("old.sav")) == older) << what;
        script_reset_for_tests();
    }
    frame_timing.frame_counter = 10;
    testsupport::capture_stdout();
    state_request_save("old.sav");
    EXPECT_EQ(state_request_load("old.sav"), 1);
    testsupport::captured_stdout();
}

// A run that goes on from the quick save ("--loadstate" of it) read it whole
// at start: F6 may write the quick save again. Other outputs over the loaded
// state stay refused.
TEST_F(StateRequests, QuickSaveIsWrittenInARunThatLoadedIt) {
    open_at_wait();
    cpu.ram[0x300] = 0x55;
    write_quick_save();
    guarded_paths.loaded_state = QUICKSAVE_PATH;
    guarded_paths.quicksave = QUICKSAVE_PATH;
    cpu.ram[0x300] = 0x66;
    run_failures = 0;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    push_key(SDLK_F6);
    frame();
    const std::string out = testsupport::captured_stdout();
    EXPECT_EQ(testsupport::captured_stderr(), "");
    EXPECT_NE(out.find("[SaveState] Saved to C:/temp/quicksave.sav"), std::string::npos) << out;
    EXPECT_EQ(ram_300_of(testsupport::read_file(dir_->file(QUICKSAVE_PATH))), 0x66);
    EXPECT_EQ(run_failures, 0);
}

// F6 and a screenshot under "C:/temp" whose folder cannot be made name the
// folder and its cause, once, and count a failure; nothing is written. "C:"
// a file, or a link to nowhere, where the folder would be; a working folder
// removed, where "C:" is missing as any name would be (the name is not what
// the file system refuses).
TEST_F(StateRequests, AQuickSaveOrScreenshotNamesTheFolderThatCannotBeMade) {
    open_at_wait();
    const struct {
        const char* what;
        std::function<void()> block;
        const char* cause;
    } cases[] = {
        {"C: a file", [this] { testsupport::write_file(dir_->file("C:"), ""); }, "(Not a directory): C:/temp"},
        {"C: a link to nowhere", [this] { std::filesystem::create_symlink("nowhere", dir_->file("C:")); },
         "(No such file or directory): C:/temp"},
        {"the working folder removed",
         [this] {
             std::filesystem::create_directory(dir_->file("gone"));
             std::filesystem::current_path(dir_->file("gone"));
             std::filesystem::remove(dir_->file("gone"));
         },
         "(No such file or directory): C:"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir_->file("C:"));
        c.block();
        run_failures = 0;
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        push_key(SDLK_F6);
        frame();
        const int shot = host_write_screenshot("C:/temp/a.png");
        testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), std::string("[SaveState] Cannot make the folder ") + c.cause +
                                                              "\n[Shot] Cannot make the folder " + c.cause + "\n")
            << c.what;
        EXPECT_EQ(shot, 0) << c.what;
        EXPECT_EQ(run_failures, 2) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_->file("nowhere"))) << c.what;
        std::filesystem::current_path(dir_->path());
    }
}

// A screenshot under "C:/temp" on a file system that refuses the name "C:"
// (exFAT: ENOENT; NTFS with windows_names: EINVAL, modelled by the test
// shim) says that the file system refuses the name, once, and fails the run;
// nothing is made.
TEST(StateRequestRuns, AFolderTheFileSystemCannotNameSaysSo) {
    for (const int error : {ENOENT, EINVAL}) {
        testsupport::TempDir dir;
        testsupport::game_image().write(dir.file("game.nes"));
        testsupport::write_file(dir.file("s.txt"), "WAIT 1\nSCREENSHOT shot.png\nEXIT 0\n");
        // The loader splits LD_PRELOAD at spaces and colons: the library goes
        // by a link here. The sanitizer's runtime comes after it.
        ASSERT_EQ(symlink(TOVRIK_HOLD_OPEN_PATH, dir.file("hold.so").c_str()), 0);
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const testsupport::ProcessResult r = testsupport::run_process(
            TOVRIK_TESTGAME_PATH, {"game.nes", "--script", "s.txt"}, dir.path(),
            {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "LD_PRELOAD=./hold.so",
             "HOLD_REFUSE_COLON=" + std::to_string(error),
             "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0"});
        EXPECT_EQ(r.status, 1) << error;
        EXPECT_EQ(r.err, "[Shot] Cannot make the folder (The file system refuses the name): C:\n") << error;
        EXPECT_FALSE(std::filesystem::exists(dir.file("C:"))) << error;
    }
}

// Process runs of the test game, which waits in its main loop with S $FF
// from its first frame: a failed save then a load of its file, and saves
// over the state a run loaded, with status, stderr and the file after.
TEST(StateRequestRuns, SavesAndLoadsOfScriptsAndLoadstate) {
    testsupport::TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    // A state of the test game at its wait, frame 1000, RAM $0300 = $55.
    testsupport::load_image(testsupport::game_image());
    cpu.s = 0xFF;
    ppu_regs.ctrl = 0x80;
    frame_timing.frame_counter = 1000;
    cpu.ram[0x300] = 0x55;
    testsupport::capture_stdout();
    ASSERT_EQ(savestate_write(dir.file("state.sav").c_str()), 1);
    testsupport::captured_stdout();
    testsupport::reset_runtime();
    const std::string state = testsupport::read_file(dir.file("state.sav"));

    struct Case {
        const char* what;
        const char* file;  // the state file the run starts with
        std::string command;
        std::string script;
        int status;
        std::string err;
        uint8_t ram_300_after;  // of the file after the run
    };
    // The shell runs the program as "$0": its path is never part of a command.
    const std::string game = "\"$0\" game.nes";
    const Case cases[] = {
        {"a failed save, then a load of its file", "old.sav", "ulimit -f 8; exec " + game + " --script s.txt",
         "SAVE_STATE old.sav\nLOAD_STATE old.sav\nEXIT 0\n", 1,
         "[SaveState] Write failed (File too large): old.sav\n[SaveState] The save to old.sav before this load failed: not loaded\n",
         0x55},
        {"the quick save in a run that loaded it", "C:/temp/quicksave.sav",
         "exec " + game + " --loadstate C:/temp/quicksave.sav --script s.txt",
         "WRITE_RAM8 300 77\nSAVE_STATE C:/temp/quicksave.sav\nEXIT 0\n", 0, "", 0x77},
        {"another file in a run that loaded it", "s.sav", "exec " + game + " --loadstate s.sav --script s.txt",
         "WRITE_RAM8 300 77\nSAVE_STATE s.sav\nEXIT 0\n", 1,
         "[SaveState] Refusing to write over the loaded state: s.sav\n", 0x55},
    };
    for (const Case& c : cases) {
        // C:/temp only where the case needs it: the traces go there.
        std::filesystem::create_directories(std::filesystem::path(dir.file(c.file)).parent_path());
        testsupport::write_file(dir.file(c.file), state);
        testsupport::write_file(dir.file("s.txt"), c.script);
        const testsupport::ProcessResult r = testsupport::run_process(
            "/bin/sh", {"-c", c.command, TOVRIK_TESTGAME_PATH}, dir.path(),
            {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        EXPECT_EQ(r.err, c.err) << c.what;
        const std::string after = testsupport::read_file(dir.file(c.file));
        ASSERT_EQ(after.size(), state.size()) << c.what;
        EXPECT_EQ(ram_300_of(after), c.ram_300_after) << c.what;
        EXPECT_EQ(r.out.find("[SaveState] Loaded from old.sav"), std::string::npos) << c.what;
        std::filesystem::remove(dir.file(c.file));
        std::filesystem::remove_all(dir.file("C:"));
    }
}

}  // namespace
