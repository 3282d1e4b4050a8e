// The frame callback's host steps, run in-process on SDL's dummy video
// driver (software renderer; every present is saved as a BMP in the working
// directory) with the test game's NMI routine: hotkeys, pads, audio
// queueing, presenting with turbo and the palette, the OAM window, pacing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keybinds.h"
#include "host/video.h"
#include "runtime/apu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/palette.h"
#include "runtime/ppu.h"
#include "tests/host/window_events.h"
#include "tests/support/stop_second.h"
#include "tests/support/support.h"
#include "tools/recorder.h"
#include "tools/savestate.h"
#include "tools/script.h"
#include "tools/state_wait.h"

namespace {

using namespace hosttest;
using testsupport::TempDir;

class FrameCallbackHost : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir_ = std::make_unique<TempDir>();
        use_dummy_drivers();
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        testsupport::load_image(testsupport::game_image());
        keybinds_reset_for_tests();
        palette_reset_for_tests();
    }

    void TearDown() override {
        host_video_reset_for_tests();
        unset_dummy_drivers();
        for (const char* name : {"SDL_VIDEO_DUMMY_SAVE_FRAMES", "SDL_DISKAUDIOFILE", "TOVRIK_PALETTE",
                                 "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"})
            unsetenv(name);
        palette_reset_for_tests();
        keybinds_reset_for_tests();
        testsupport::reset_runtime();
        dir_.reset();
    }

    static size_t count(const std::string& text, const std::string& word) {
        size_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n += 1;
        return n;
    }

    // Presents of the main window so far (one saved BMP each).
    int presents() const {
        const std::string prefix = "SDL_window" + std::to_string(SDL_GetWindowID(host_video.window)) + "-";
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) n += 1;
        return n;
    }

    std::string last_present_path() const {
        const std::string prefix = "SDL_window" + std::to_string(SDL_GetWindowID(host_video.window)) + "-";
        std::string best;
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name > best) best = name;
        }
        return dir_->file(best);
    }

    static uint32_t queued() { return SDL_GetQueuedAudioSize(host_video.audio_device); }

    // Pulse 1 at about 440 Hz, full constant volume, with a running length counter.
    static void start_tone(bool halt) {
        bus_write(0x4015, 0x01);
        bus_write(0x4000, halt ? 0xBF : 0x9F);
        bus_write(0x4002, 0xFD);
        bus_write(0x4003, 0x08);  // length index 1: 254
    }

    std::unique_ptr<TempDir> dir_;
};

TEST_F(FrameCallbackHost, OpensWindowRendererTextureAndAudio) {
    const std::string out = open_window();
    EXPECT_NE(out.find("[APU] Audio device opened: 44100 Hz, 1 ch\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Controller] No gamepad detected; keyboard active. Plug one in anytime.\n"),
              std::string::npos);
    EXPECT_EQ(out.find("[Debug]"), std::string::npos);
    ASSERT_NE(host_video.window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(host_video.window), "Tovrik - Zerrath");
    int w = 0, h = 0;
    SDL_GetWindowSize(host_video.window, &w, &h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 720);
    EXPECT_TRUE(SDL_GetWindowFlags(host_video.window) & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "nearest");
    SDL_RenderGetLogicalSize(host_video.renderer, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 240);
    EXPECT_TRUE(SDL_RenderGetIntegerScale(host_video.renderer));
    uint32_t format = 0;
    int access = 0;
    SDL_QueryTexture(host_video.texture, &format, &access, &w, &h);
    EXPECT_EQ(format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 240);
    EXPECT_NE(host_video.audio_device, 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(host_video.audio_device), SDL_AUDIO_PLAYING);
}

// SDL's own log lines show the outside text they may hold as every message
// does: a control byte as \xHH, a backslash doubled.
TEST_F(FrameCallbackHost, SdlLogLinesShowControlBytesEscaped) {
    open_window();
    testsupport::capture_stderr();
    SDL_LogCritical(SDL_LOG_CATEGORY_VIDEO, "driver %s", "x\x1B]0;t\x07\\");
    EXPECT_EQ(testsupport::captured_stderr(), "CRITICAL: driver x\\x1B]0;t\\x07\\\\\n");
}

TEST_F(FrameCallbackHost, PresentsEveryFrameScaledThreeTimesWithTheChosenPalette) {
    setenv("TOVRIK_PALETTE", "2c02", 1);
    open_window();
    ppu_mem.palette[0] = 0x21;
    frame();
    frame();
    EXPECT_EQ(presents(), 2);
    EXPECT_EQ(frame_timing.frame_counter, 2u);
    EXPECT_EQ(host_video.framebuffer[0], palette_canonical[0x21]) << "the framebuffer keeps canonical colours";

    SDL_Surface* shot = SDL_LoadBMP(last_present_path().c_str());
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_EQ(argb->w, 768);
    ASSERT_EQ(argb->h, 720);
    const auto* px = static_cast<const uint32_t*>(argb->pixels);
    const int pitch = argb->pitch / 4;
    EXPECT_EQ(px[0] | 0xFF000000u, palette_2c02[0x21] | 0xFF000000u);
    EXPECT_EQ(px[719 * pitch + 767] | 0xFF000000u, palette_2c02[0x21] | 0xFF000000u);
    EXPECT_NE(palette_2c02[0x21], palette_canonical[0x21]) << "the test needs a colour that differs";
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
}

TEST_F(FrameCallbackHost, TurboPresentsEverySixteenthFrameWithoutAudioOrWaiting) {
    open_window();
    SDL_PauseAudioDevice(host_video.audio_device, 1);  // keep what is queued
    push_key(SDLK_F5);
    // The pacing clock's mark moves at every paced frame: judged by it, not
    // by wall time, a loaded machine passes too.
    const uint32_t mark = host_video.last_tick;
    for (int k = 0; k < 40; ++k) frame();
    EXPECT_EQ(input_state.turbo, 1);
    EXPECT_EQ(frame_timing.frame_counter, 40u);
    EXPECT_EQ(presents(), 2) << "frames 16 and 32";
    EXPECT_EQ(queued(), 0u) << "no audio in turbo";
    EXPECT_EQ(host_video.last_tick, mark) << "no frame waited for the pacing clock";

    // A key repeat does nothing; the next press turns turbo off again.
    push_key(SDLK_F5, KMOD_NONE, 1);
    push_key(SDLK_F5);
    const auto paced_start = std::chrono::steady_clock::now();
    for (int k = 0; k < 3; ++k) frame();
    const auto paced = std::chrono::steady_clock::now() - paced_start;
    EXPECT_EQ(input_state.turbo, 0);
    EXPECT_EQ(presents(), 5);
    EXPECT_EQ(queued(), 3u * 1470u);
    EXPECT_GE(paced, std::chrono::milliseconds(40));
    EXPECT_NE(host_video.last_tick, mark) << "paced again";
}

TEST_F(FrameCallbackHost, AudioIsGeneratedOnlyWhileTheQueueHoldsAtMost8819Bytes) {
    open_window();
    SDL_PauseAudioDevice(host_video.audio_device, 1);
    start_tone(false);
    static const std::vector<uint8_t> filler(9000, 0);
    struct Case {
        uint32_t already;
        bool generated;
    };
    const Case cases[] = {{0, true}, {8819, true}, {8820, false}, {9000, false}};
    for (const Case& c : cases) {
        SDL_ClearQueuedAudio(host_video.audio_device);
        if (c.already) SDL_QueueAudio(host_video.audio_device, filler.data(), c.already);
        ASSERT_EQ(queued(), c.already);
        const uint8_t length = apu.pulse1.length;
        frame();
        EXPECT_EQ(queued(), c.already + (c.generated ? 1470u : 0u)) << c.already;
        if (c.generated)
            EXPECT_LT(apu.pulse1.length, length) << "the audio processor advanced";
        else
            EXPECT_EQ(apu.pulse1.length, length) << "the audio processor did not advance";
    }
    // From empty, the queue stops growing at six frames' worth.
    SDL_ClearQueuedAudio(host_video.audio_device);
    for (int k = 0; k < 10; ++k) frame();
    EXPECT_EQ(queued(), 6u * 1470u);
}

TEST_F(FrameCallbackHost, DiskAudioHoldsTheToneAndNeverRunsFarAhead) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir_->file("audio.raw").c_str(), 1);
    open_window();
    ASSERT_NE(host_video.audio_device, 0u);
    start_tone(true);
    // Frames until 45 of them queued the tone: a frame that finds at most
    // 8819 bytes queued queues 1470 more, and the device only takes from
    // the queue, so one seen so just before it does. A device slow to play
    // (a loaded machine) only makes for more frames.
    uint32_t most = 0;
    int toned = 0;
    for (int k = 0; toned < 45 && k < 45 * 40; ++k) {
        toned += queued() <= 8819u;
        frame();
        most = std::max(most, queued());
    }
    ASSERT_EQ(toned, 45) << "the device took nothing from the queue";
    EXPECT_LE(most, 8819u + 1470u);
    // The device plays what is queued, to the file, before it closes:
    // waited for while it takes from the queue, however slowly a busy
    // machine lets it.
    for (uint32_t k = 0, left = queued(); left > 0 && k < 3000; ++k) {
        SDL_Delay(10);
        if (queued() < left) k = 0;
        left = queued();
    }
    ASSERT_EQ(queued(), 0u);
    host_video_reset_for_tests();  // closes the device and its file
    const std::string raw = testsupport::read_file(dir_->file("audio.raw"));
    ASSERT_GT(raw.size(), 20000u);
    int loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        if (s > 2000 || s < -2000) loud += 1;
    }
    // 45 frames generate 33075 samples, all of them played, and half of a
    // square wave is high.
    EXPECT_GT(loud, 10000) << "the tone reaches the file";
}

// Every way a player stops the run ends it with the same status: 0 when
// nothing failed, 1 once a script check failed or a script line was
// rejected (its line on stderr).
TEST_F(FrameCallbackHost, EveryStopEndsWithTheSameStatus) {
    open_window();
    const std::function<void()> stops[] = {
        [] { push_key(SDLK_ESCAPE); },
        [] { push_quit(); },
        [] { push_window_event(SDL_WINDOWEVENT_CLOSE); },
        [] {
            host_catch_stop_signals();
            raise(SIGTERM);
        },
        [] {
            host_catch_stop_signals();
            raise(SIGHUP);
        },
    };
    struct Case {
        const char* script;  // none: no script
        int status;
        const char* err;
    };
    const Case cases[] = {
        {nullptr, 0, "^$"},
        {"WRITE_RAM8 7FF 0\nASSERT_RAM8 7FF 1\nWAIT 1000\n", 1, "ASSERT FAIL: \\$7FF expected 01 got 00"},
        {"HOLD\nWAIT 1000\n", 1, "Line 1: HOLD needs a button"},
    };
    for (const Case& c : cases) {
        if (c.script) testsupport::write_file(dir_->file("t.script"), c.script);
        for (size_t k = 0; k < std::size(stops); ++k) {
            EXPECT_EXIT(
                {
                    // The next frame ends the run however long it takes:
                    // no clock ends the stop's second first.
                    host_test_hold_stop_second();
                    if (c.script) script_load("t.script");
                    frame();
                    stops[k]();
                    frame();
                    std::exit(99);
                },
                ::testing::ExitedWithCode(c.status), c.err)
                << (c.script ? c.script : "no script") << ", stop " << k;
        }
    }
}

TEST_F(FrameCallbackHost, QuickSaveMakesTheTempDirectoryAndQuickLoadReadsTheSameFile) {
    open_window();
    ASSERT_FALSE(std::filesystem::exists(dir_->file("C:/temp")));
    for (int k = 0; k < 3; ++k) frame();
    cpu.ram[0x300] = 0x55;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    push_key(SDLK_F6);
    frame();
    std::string said = testsupport::captured_stdout() + testsupport::captured_stderr();
    EXPECT_TRUE(std::filesystem::is_directory(dir_->file("C:/temp"))) << "made before the save";
    EXPECT_NE(said.find("C:/temp/quicksave.sav"), std::string::npos) << said;
    const bool saved = std::filesystem::exists(dir_->file("C:/temp/quicksave.sav"));

    for (int k = 0; k < 5; ++k) frame();
    cpu.ram[0x300] = 0x66;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    push_key(SDLK_F7);
    frame();
    EXPECT_EQ(cpu.ram[0x300], 0x66) << "F7 loads in the next frame callback";
    frame();
    said = testsupport::captured_stdout() + testsupport::captured_stderr();
    EXPECT_NE(said.find("C:/temp/quicksave.sav"), std::string::npos) << said;
    if (saved) {
        // With save states available, the load restores the saved frame.
        EXPECT_EQ(frame_timing.frame_counter, 3u + 1u);
        EXPECT_EQ(cpu.ram[0x300], 0x55);
    }
}

// A state is loaded only in a frame callback that finds the game where it
// stood when the state was saved: the same S, the same stack bytes above S
// (the return addresses of the routines running), interrupted at the same
// place as in the callback before (a wait, not passing work), and with no
// more routines running than at the main loop's wait. Each condition alone
// holds the load back.
TEST_F(FrameCallbackHost, StateLoadsOnlyWhereTheGameStoodWhenSaved) {
    open_window();
    cpu.s = 0xF0;
    for (int k = 0xF1; k <= 0xFF; ++k) cpu.ram[0x100 + k] = static_cast<uint8_t>(k);
    for (int k = 0; k < 3; ++k) frame();
    cpu.ram[0x300] = 0x55;
    testsupport::capture_stdout();
    ASSERT_EQ(savestate_write("s.sav"), 1);
    testsupport::captured_stdout();
    cpu.ram[0x300] = 0x66;
    ASSERT_EQ(state_request_load("s.sav"), 1);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool loads;
    };
    const Step steps[] = {
        {"another S", [] { cpu.s = 0xEF; }, false},
        {"the saved S, once", [] { cpu.s = 0xF0; }, false},
        {"a routine more, once", [] { name_push("func_C040"); }, false},
        {"a routine more, steady", [] {}, false},
        {"back in the main loop, once", [] { name_pop(); }, false},
        {"another stack byte, steady", [] { cpu.ram[0x1F8] ^= 1; }, false},
        {"the saved stack", [] { cpu.ram[0x1F8] ^= 1; }, true},
    };
    std::string out;
    for (const Step& step : steps) {
        step.change();
        testsupport::capture_stdout();
        frame();
        out += testsupport::captured_stdout();
        EXPECT_EQ(cpu.ram[0x300], step.loads ? 0x55 : 0x66) << step.what;
        EXPECT_EQ(state_load_waiting(), step.loads ? 0 : 1) << step.what;
    }
    EXPECT_NE(out.find("[SaveState] Loaded from s.sav (frame 3)\n"), std::string::npos) << out;
}

// F7 while another load waits for the game is ignored, and says so.
TEST_F(FrameCallbackHost, QuickLoadWhileALoadWaitsIsIgnoredWithAWord) {
    open_window();
    for (int k = 0; k < 3; ++k) frame();
    testsupport::capture_stdout();
    ASSERT_EQ(savestate_write("s.sav"), 1);
    testsupport::captured_stdout();
    cpu.s -= 1;  // the game stands elsewhere: the load waits
    ASSERT_EQ(state_request_load("s.sav"), 1);
    frame();
    testsupport::capture_stderr();
    push_key(SDLK_F7);
    frame();
    EXPECT_EQ(testsupport::captured_stderr(), "[SaveState] s.sav waits to be loaded: C:/temp/quicksave.sav not loaded\n");
    EXPECT_EQ(state_load_waiting(), 1);
}

// F6 then F7 in one frame callback: the quick load reads the file once the
// quick save has written it, so it loads the game just saved, whether the
// save is taken at once (the game waits in its main loop) or waits for the
// next callback that finds it there (the game was interrupted elsewhere).
TEST_F(FrameCallbackHost, QuickSaveThenQuickLoadInOneFrameLoadsTheGameJustSaved) {
    open_window();
    for (int k = 0; k < 3; ++k) frame();
    cpu.ram[0x300] = 0x55;
    testsupport::capture_stdout();
    push_key(SDLK_F6);  // an older quick save
    frame();
    ASSERT_NE(testsupport::captured_stdout().find("[SaveState] Saved to C:/temp/quicksave.sav"),
              std::string::npos);
    struct Case {
        const char* what;
        bool at_wait;
    };
    for (const Case c : {Case{"at the wait", true}, Case{"while the save waits", false}}) {
        frame();
        cpu.ram[0x300] = 0x66;
        if (!c.at_wait) cpu.s -= 1;
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        push_key(SDLK_F6);
        push_key(SDLK_F7);
        frame();
        cpu.ram[0x300] = 0x77;  // the game goes on to the next callback
        const uint64_t next = frame_timing.frame_counter;
        frame();
        const std::string out = testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), "") << c.what;
        // Saved at once the state holds 0x66; saved at the next callback, 0x77.
        EXPECT_EQ(cpu.ram[0x300], c.at_wait ? 0x66 : 0x77) << c.what;
        const uint64_t saved = c.at_wait ? next - 1 : next;
        const std::string frame_text = " (frame " + std::to_string(saved) + ")\n";
        const size_t save_line = out.find("[SaveState] Saved to C:/temp/quicksave.sav" + frame_text);
        const size_t load_line = out.find("[SaveState] Loaded from C:/temp/quicksave.sav" + frame_text);
        EXPECT_NE(save_line, std::string::npos) << c.what << "\n" << out;
        EXPECT_NE(load_line, std::string::npos) << c.what << "\n" << out;
        EXPECT_LT(save_line, load_line) << c.what;
        EXPECT_EQ(state_requests_waiting(), 0) << c.what;
    }
}

// A frame callback inside the NMI routine (here S $E9 and the NMI routine's
// name on the name stack, as when a frame's work runs past the next vertical
// blank) is no place to take a state: F6 or SAVE_STATE asked there waits for
// the next callback at the main-loop wait, and the state loads.
TEST_F(FrameCallbackHost, StateAskedInANestedCallbackIsSavedAtTheNextWaitAndLoads) {
    open_window();
    testsupport::write_file(dir_->file("save.script"), "SAVE_STATE nested.sav\nWAIT 1000\n");
    struct Case {
        const char* what;
        const char* path;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"F6", "C:/temp/quicksave.sav", [] { push_key(SDLK_F6); }},
        {"SAVE_STATE", "nested.sav", [this] { ASSERT_EQ(script_load(dir_->file("save.script").c_str()), 1); }},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) frame();
        const uint8_t wait_s = cpu.s;
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        c.ask();
        cpu.s = 0xE9;
        name_push("nmi_routine");
        frame_timing.vblank_depth = 2;
        frame_callback();
        frame_timing.vblank_depth = 0;
        name_pop();
        cpu.s = wait_s;
        EXPECT_FALSE(std::filesystem::exists(dir_->file(c.path))) << c.what << ": not taken inside the NMI routine";
        EXPECT_EQ(state_requests_waiting(), 1) << c.what;
        frame();
        ASSERT_TRUE(std::filesystem::exists(dir_->file(c.path))) << c.what;
        EXPECT_EQ(static_cast<uint8_t>(testsupport::read_file(dir_->file(c.path))[8]), wait_s) << c.what << ": S";
        cpu.ram[0x300] ^= 0xFF;
        const uint8_t saved_byte = cpu.ram[0x300] ^ 0xFF;
        ASSERT_EQ(state_request_load(c.path), 1) << c.what;
        frame();
        testsupport::captured_stdout();
        EXPECT_EQ(testsupport::captured_stderr(), "") << c.what;
        EXPECT_EQ(state_load_waiting(), 0) << c.what << ": loaded at the next wait";
        EXPECT_EQ(cpu.ram[0x300], saved_byte) << c.what;
        script_reset_for_tests();
    }
}

// A run stopped while a save or a load waits for the main loop ends with 1
// and names the file: the save is not written, the load not done.
TEST_F(FrameCallbackHost, StopWhileAStateWaitsEndsWithOneAndNamesTheFile) {
    open_window();
    struct Case {
        const char* what;
        std::function<void()> stop;
        bool load;
    };
    const Case cases[] = {
        {"Escape", [] { push_key(SDLK_ESCAPE); }, false},
        {"window closed", [] { push_window_event(SDL_WINDOWEVENT_CLOSE); }, false},
        {"quit", [] { push_quit(); }, false},
        {"SIGTERM", [] { host_catch_stop_signals(); raise(SIGTERM); }, false},
        {"SIGINT", [] { host_catch_stop_signals(); raise(SIGINT); }, false},
        {"Escape while a load waits", [] { push_key(SDLK_ESCAPE); }, true},
    };
    for (const Case& c : cases) {
        const std::string line = c.load ? "s\\.sav waited for the main loop: not loaded"
                                        : "C:/temp/quicksave\\.sav waited for the main loop: not saved";
        EXPECT_EXIT(
            {
                // The stop's frame comes however late: no clock ends the
                // stop's second first.
                host_test_hold_stop_second();
                for (int k = 0; k < 3; ++k) frame();
                if (c.load) {
                    savestate_write("s.sav");
                    state_request_load("s.sav");
                } else {
                    push_key(SDLK_F6);
                }
                // The game is interrupted elsewhere in each callback: it never waits.
                cpu.s -= 1;
                frame();
                cpu.s -= 1;
                c.stop();
                frame();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "\\[SaveState\\] The run ended while " + line)
            << c.what;
    }
}

// Play through the keyboard with F6 and F7 is recorded and replayed as a
// script: the game sees the same pads in the same frames, and loads the same
// states, so its RAM is the same after every frame. The state of each F7 is
// kept beside the recording, for the quick-save file changes afterwards.
// Also under a name with a space and a '#', which its LOAD_STATE lines quote.
TEST_F(FrameCallbackHost, RecordingReplaysTheSameRamInEveryFrame) {
    for (const std::string name : {"rec.txt", "my rec #1.txt"}) {
        const bool first = name == "rec.txt";
        const std::string quote = first ? "" : "\"";
        if (!first) {
            testsupport::reset_runtime();
            testsupport::load_image(testsupport::game_image());
        }
        open_window();
        input_state.turbo = 1;  // one present in 16: fewer pictures written
        const std::string rec = name;  // in the test's folder, the working directory
        struct Input {
            int callback;  // the frame callback (counted from 0) before which it happens
            SDL_Scancode key;
            bool down;
        };
        // Twenty pad changes (A Z, B X, Start Return, Right); F6 before callbacks
        // 12 and 40, F7 before 30 and 52.
        const Input plan[] = {
            {2, SDL_SCANCODE_Z, true},       {4, SDL_SCANCODE_Z, false},      {5, SDL_SCANCODE_RIGHT, true},
            {9, SDL_SCANCODE_X, true},       {10, SDL_SCANCODE_X, false},     {14, SDL_SCANCODE_RETURN, true},
            {15, SDL_SCANCODE_RETURN, false}, {18, SDL_SCANCODE_RIGHT, false}, {21, SDL_SCANCODE_Z, true},
            {25, SDL_SCANCODE_Z, false},     {30, SDL_SCANCODE_X, true},      {31, SDL_SCANCODE_X, false},
            {33, SDL_SCANCODE_RIGHT, true},  {36, SDL_SCANCODE_Z, true},      {37, SDL_SCANCODE_Z, false},
            {44, SDL_SCANCODE_RIGHT, false}, {47, SDL_SCANCODE_X, true},      {52, SDL_SCANCODE_X, false},
            {55, SDL_SCANCODE_RETURN, true}, {58, SDL_SCANCODE_RETURN, false},
        };
        const std::map<int, SDL_Keycode> hotkeys = {{12, SDLK_F6}, {30, SDLK_F7}, {40, SDLK_F6}, {52, SDLK_F7}};
        constexpr int CALLBACKS = 64;
        // The game between frames: RAM $21-$22 sum up the pads the NMI read
        // into $12, so a change a frame early or late shows in every frame after.
        auto play_frame = [] {
            frame();
            cpu.ram[0x21] = static_cast<uint8_t>(cpu.ram[0x21] + cpu.ram[0x12]);
            cpu.ram[0x22] = static_cast<uint8_t>(cpu.ram[0x22] * 3 + cpu.ram[0x21]);
        };
        auto ram = [] { return std::to_string(frame_timing.frame_counter) + ":" + std::string(cpu.ram, cpu.ram + 0x100); };

        testsupport::capture_stdout();
        testsupport::capture_stderr();
        recorder_start(rec.c_str());
        auto* keys = const_cast<uint8_t*>(SDL_GetKeyboardState(nullptr));
        std::vector<std::string> recorded;
        for (int c = 0; c < CALLBACKS; ++c) {
            for (const Input& in : plan)
                if (in.callback == c) keys[in.key] = in.down ? 1 : 0;
            if (hotkeys.count(c)) push_key(hotkeys.at(c));
            play_frame();
            recorded.push_back(ram());
        }
        recorder_close();
        std::string said = testsupport::captured_stdout() + testsupport::captured_stderr();
        for (const Input& in : plan) keys[in.key] = 0;
        const std::string lines = testsupport::read_file(rec);
        EXPECT_EQ(count(lines, "\nHOLD ") + count(lines, "\nRELEASE "), 20u) << lines;
        EXPECT_EQ(count(lines, "\nLOAD_STATE "), 2u) << lines;
        EXPECT_NE(lines.find("LOAD_STATE " + quote + rec + ".1.sav" + quote + "\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find("LOAD_STATE " + quote + rec + ".2.sav" + quote + "\n"), std::string::npos) << lines;
        EXPECT_NE(said.find("[SaveState] Loaded from C:/temp/quicksave.sav (frame 12)\n"), std::string::npos) << said;

        // The replay, from the same power-on state; the commands after the
        // recording's end are cut so that the script never ends the process.
        testsupport::reset_runtime();
        testsupport::load_image(testsupport::game_image());
        open_window();
        input_state.turbo = 1;
        testsupport::write_file(rec, lines.substr(0, lines.rfind("EXIT 0\n")) + "WAIT 1000\n");
        testsupport::capture_stdout();
        ASSERT_EQ(script_load(rec.c_str()), 1);
        std::vector<std::string> replayed;
        for (int c = 0; c < CALLBACKS; ++c) {
            play_frame();
            replayed.push_back(ram());
        }
        testsupport::captured_stdout();
        script_reset_for_tests();
        for (int c = 0; c < CALLBACKS; ++c) ASSERT_TRUE(replayed[c] == recorded[c]) << name << ": frame callback " << c;
    }
}

TEST_F(FrameCallbackHost, F11AndAltReturnToggleDesktopFullscreen) {
    open_window();
    auto fullscreen = [] { return (SDL_GetWindowFlags(host_video.window) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(fullscreen());
    push_key(SDLK_F11);
    frame();
    EXPECT_TRUE(fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(host_video.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    push_key(SDLK_RETURN);  // without Alt: nothing
    frame();
    EXPECT_TRUE(fullscreen());
    push_key(SDLK_RETURN, KMOD_RALT);
    frame();
    EXPECT_FALSE(fullscreen());
    push_key(SDLK_RETURN, KMOD_LALT);
    frame();
    EXPECT_TRUE(fullscreen());
}

// A held key acts once: SDL's auto-repeats of a window key, in the frame
// of the press and in the frames after, do nothing.
TEST_F(FrameCallbackHost, HeldWindowKeysActOnce) {
    open_window();
    auto fullscreen = [] { return (SDL_GetWindowFlags(host_video.window) & SDL_WINDOW_FULLSCREEN) != 0; };
    for (int k = 0; k < 3; ++k) frame();
    auto hold = [](SDL_Keycode key, uint16_t mod = KMOD_NONE) {
        push_key(key, mod);
        push_key(key, mod, 1);
        push_key(key, mod, 1);
        frame();
        for (int k = 0; k < 3; ++k) {
            push_key(key, mod, 1);
            frame();
        }
    };
    hold(SDLK_F5);
    EXPECT_EQ(input_state.turbo, 1) << "F5";
    hold(SDLK_F11);
    EXPECT_TRUE(fullscreen()) << "F11";
    hold(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(fullscreen()) << "Alt+Return";
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    hold(SDLK_F6);
    hold(SDLK_F7);
    frame();
    const std::string out = testsupport::captured_stdout();
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(count(out, "[SaveState] Saved to C:/temp/quicksave.sav"), 1u) << out << err;
    EXPECT_EQ(count(out, "[SaveState] Loaded from C:/temp/quicksave.sav"), 1u) << out << err;
}

// Return is Start's key. Pressed with Alt it toggles fullscreen and reaches
// neither pad (Return is player 2's Start here too) nor the recording while
// it stays held, also after Alt is let go; released, it is Start again.
TEST_F(FrameCallbackHost, AltReturnReachesNoPadNorTheRecording) {
    open_window();
    keybinds.keys[1].keys[3] = SDL_SCANCODE_RETURN;
    const std::string rec = "rec.txt";  // in the working folder, dir_
    testsupport::capture_stdout();
    const int started = recorder_start(rec.c_str());
    testsupport::captured_stdout();
    ASSERT_EQ(started, 1);
    auto* keys = const_cast<uint8_t*>(SDL_GetKeyboardState(nullptr));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool start;
    };
    const Step steps[] = {
        {"Alt, then Return",
         [&] {
             keys[SDL_SCANCODE_LALT] = 1;
             keys[SDL_SCANCODE_RETURN] = 1;
             push_key(SDLK_RETURN, KMOD_LALT);
         },
         false},
        {"Return repeats with Alt", [] { push_key(SDLK_RETURN, KMOD_LALT, 1); }, false},
        {"Alt let go", [&] { keys[SDL_SCANCODE_LALT] = 0; }, false},
        {"Return repeats alone", [] { push_key(SDLK_RETURN, KMOD_NONE, 1); }, false},
        {"Return let go",
         [&] {
             keys[SDL_SCANCODE_RETURN] = 0;
             push_key(SDLK_RETURN, KMOD_NONE, 0, false);
         },
         false},
        {"Return alone",
         [&] {
             keys[SDL_SCANCODE_RETURN] = 1;
             push_key(SDLK_RETURN);
         },
         true},
        {"Return held", [] {}, true},
        {"Return let go again",
         [&] {
             keys[SDL_SCANCODE_RETURN] = 0;
             push_key(SDLK_RETURN, KMOD_NONE, 0, false);
         },
         false},
    };
    for (const Step& step : steps) {
        step.act();
        frame();
        EXPECT_EQ((input_state.pad1 & PAD_START) != 0, step.start) << step.what;
        EXPECT_EQ((input_state.pad2 & PAD_START) != 0, step.start) << step.what;
    }
    EXPECT_TRUE(SDL_GetWindowFlags(host_video.window) & SDL_WINDOW_FULLSCREEN) << "toggled once";
    recorder_close();
    const std::string lines = testsupport::read_file(rec);
    EXPECT_EQ(count(lines, "HOLD START\n"), 1u) << lines;
    EXPECT_EQ(count(lines, "RELEASE START\n"), 1u) << lines;
    EXPECT_EQ(count(lines, "\nHOLD "), 1u) << lines;
}

TEST_F(FrameCallbackHost, ControllerButtonsReachTheGameThroughThePorts) {
    // The dummy window never has keyboard focus; SDL drops presses without it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    open_window();
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    testsupport::capture_stdout();
    frame();  // hot plug in the event step
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[Controller] P1 connected: "), std::string::npos) << out;
    EXPECT_NE(out.find("[Controller] P2 connected: "), std::string::npos) << out;
    ASSERT_EQ(controllers_count(), 2);
    SDL_Joystick* p1 = SDL_GameControllerGetJoystick(controller_slots.controller[0]);
    SDL_Joystick* p2 = SDL_GameControllerGetJoystick(controller_slots.controller[1]);
    SDL_JoystickSetVirtualButton(p1, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(p1, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(p2, SDL_CONTROLLER_BUTTON_BACK, 1);
    frame();
    EXPECT_EQ(input_state.pad1, PAD_A | PAD_START);
    EXPECT_EQ(input_state.pad2, PAD_SELECT);
    EXPECT_EQ(cpu.ram[0x12], PAD_A | PAD_START) << "the NMI routine read pad 1 through $4016";
}

TEST_F(FrameCallbackHost, DebugWindowsAndTheOamViewEverySixthFrame) {
    runner_options.debug = 1;
    const std::string out = open_window();
    EXPECT_NE(out.find("[Debug] OAM window created (256x256 content, 512x512 display)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Debug] Watch window created (0 entries)\n"), std::string::npos) << out;
    ASSERT_NE(host_video.oam_window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(host_video.oam_window, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    SDL_GetWindowSize(host_video.watch_window, &w, &h);
    EXPECT_EQ(w, 560);
    EXPECT_EQ(h, 152);
    EXPECT_STREQ(SDL_GetWindowTitle(host_video.oam_window), "OAM Debug");

    for (int k = 0; k < 10; ++k) cpu.ram[0x200 + 4 * k] = static_cast<uint8_t>(0xEF + k);  // hidden rows
    testsupport::capture_stdout();
    for (int k = 0; k < 6; ++k) frame();
    EXPECT_STREQ(SDL_GetWindowTitle(host_video.oam_window), "OAM Debug  frame=0  visible=54  sprCHR=$0000");
    bus_write(0x2000, 0x88);
    frame();
    EXPECT_STREQ(SDL_GetWindowTitle(host_video.oam_window), "OAM Debug  frame=6  visible=54  sprCHR=$1000");
    const std::string vblank = testsupport::captured_stdout();
    EXPECT_NE(vblank.find("[VBlank] callback #7 frame=6\n"), std::string::npos) << vblank;
}

// A double click on a debug window's close button: SDL delivers the second
// request after the window is gone. It matches no window and is ignored; the
// game plays on with its own window, and the next frames come.
TEST_F(FrameCallbackHost, ASecondCloseOfAGoneDebugWindowIsIgnored) {
    runner_options.debug = 1;
    open_window();
    const uint32_t oam = SDL_GetWindowID(host_video.oam_window);
    const uint32_t watch = SDL_GetWindowID(host_video.watch_window);
    ASSERT_NE(oam, 0u);
    ASSERT_NE(watch, 0u);
    EXPECT_EXIT(
        {
            for (const uint32_t id : {oam, oam, watch, watch}) push_window_event(SDL_WINDOWEVENT_CLOSE, id);
            frame();
            const bool gone = !host_video.oam_window && !host_video.watch_window && host_video.window;
            const uint64_t before = frame_timing.frame_counter;
            // Once more, each request in a frame of its own.
            for (const uint32_t id : {oam, watch}) {
                push_window_event(SDL_WINDOWEVENT_CLOSE, id);
                frame();
            }
            frame();
            std::fprintf(stderr, "gone=%d frames=%d\n", gone, static_cast<int>(frame_timing.frame_counter - before));
            std::exit(99);
        },
        ::testing::ExitedWithCode(99), "^gone=1 frames=3\n$");
}

TEST_F(FrameCallbackHost, NestedCallbackOnlyMarksTheFrameDone) {
    open_window();
    frame();
    const int before = presents();
    frame_timing.vblank_depth = 2;
    frame_callback();
    EXPECT_EQ(cpu.ram[0x1A], 1);
    EXPECT_EQ(cpu.ram[0x20], 1);
    EXPECT_EQ(frame_timing.frame_counter, 1u);
    EXPECT_EQ(presents(), before);
    frame_timing.vblank_depth = 0;
}

TEST_F(FrameCallbackHost, CrosshairIsDrawnAfterRenderingWhenTheLightGunIsOn) {
    open_window();
    light_gun.enabled = 1;
    keybinds.zapper.mouse = 1;
    keybinds.zapper.crosshair = 1;
    frame();
    // The dummy mouse sits at the window's corner: aim (0, 0).
    EXPECT_EQ(light_gun.aim_x, 0);
    EXPECT_EQ(light_gun.aim_y, 0);
    EXPECT_EQ(host_video.framebuffer[5], 0xFFFFFFFFu);
    EXPECT_EQ(host_video.framebuffer[5 * 256], 0xFFFFFFFFu);
    EXPECT_NE(host_video.framebuffer[6], 0xFFFFFFFFu);
}

TEST_F(FrameCallbackHost, ScreenshotThatCannotBeWrittenSaysSo) {
    struct Case {
        const char* path;
        bool makes_temp;
    };
    const Case cases[] = {{"no/such/dir/shot.png", false}, {"C:/temp/shot.png", true}};
    for (const Case& c : cases) {
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        const int ok = host_write_screenshot(c.path);
        const std::string out = testsupport::captured_stdout();
        const std::string err = testsupport::captured_stderr();
        EXPECT_EQ(std::filesystem::is_directory(dir_->file("C:/temp")), c.makes_temp);
        if (ok) {
            EXPECT_EQ(out, std::string("[Shot] ") + c.path + "\n");
            EXPECT_TRUE(std::filesystem::exists(dir_->file(c.path)));
        } else {
            EXPECT_EQ(out.find("[Shot]"), std::string::npos) << "no success line for a failed shot";
            EXPECT_EQ(err, std::string("[Shot] Cannot open for write (No such file or directory): ") + c.path + "\n");
        }
    }
    EXPECT_EQ(host_write_screenshot("no/such/dir/shot.png"), 0);
}

// SIGTERM, SIGINT and SIGHUP end a run even while no frame callback comes
// (here NMI is off and the game runs on): such a run did not finish its
// work, so it ends with 1 and says that no frame came.
TEST(StopSignals, EndARunThatSeesNoFrameCallback) {
    TempDir dir;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen(dir.file("err").c_str(), "w", stderr)) _exit(126);
            testsupport::load_image(testsupport::game_image());
            host_catch_stop_signals();
            // As the start does once stdout and stderr are checked.
            host_standard_streams_checked();
            ppu_regs.ctrl = 0x00;
            (void)!write(ready[1], "r", 1);
            // No clock ends the second: the run ends it itself once the
            // game has run on past the stop, however long the machine took
            // to give it that time.
            host_test_hold_stop_second();
            // A game that runs on with NMI off, each stretch of it within
            // the work bound, so that only the signal ends it.
            uint64_t passes_at_stop = 0;
            for (;;) {
                cpu_add_cycles(100);
                work_bound_mark();
                if (!host_stop_signalled()) continue;
                if (passes_at_stop == 0) passes_at_stop = cpu_budget_passes() + 1;
                if (cpu_budget_passes() > passes_at_stop) host_test_end_stop_second();
            }
        }
        const testsupport::OwnedProcess run(pid);
        close(ready[1]);
        char byte = 0;
        ASSERT_TRUE(testsupport::wait_readable(ready[0], pid)) << "signal " << signal << ": the run never started";
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(pid, signal);
        // A guard against a run that never ends, far above the second it takes.
        const int status = testsupport::wait_process(run, {.cpu_seconds = 30});
        ASSERT_NE(status, -1) << "signal " << signal << ": the run did not end";
        EXPECT_EQ(status, 1) << "signal " << signal;
        EXPECT_EQ(testsupport::read_file(dir.file("err")),
                  "[Runner] No frame came within a second of the stop signal: the run did not finish its work\n")
            << "signal " << signal;
    }
}

TEST(Pacing, FirstFrameWaitsAndALateFrameDoesNot) {
    // The wait is judged as computed, not by the clock: a loaded machine
    // oversleeps, so only lower bounds are checked against real time.
    struct Case { uint32_t last_tick, now, wait; const char* what; };
    const Case cases[] = {
        {0, 5000, 16, "the first paced frame waits a whole frame"},
        {1000, 1000, 16, "a frame that took no time waits 16 ms"},
        {1000, 1005, 11, "a 5 ms frame is filled up to 16 ms"},
        {1000, 1015, 1, "15 ms: one more"},
        {1000, 1016, 0, "a frame of 16 ms does not wait"},
        {1000, 1020, 0, "a frame that took 20 ms does not wait"},
        {0xFFFFFFF8u, 2, 6, "the tick counter wraps"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_pace_wait(c.last_tick, c.now), c.wait) << c.what;

    host_video.last_tick = 0;
    const uint32_t before = SDL_GetTicks();
    const auto start = std::chrono::steady_clock::now();
    host_pace();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(16));
    EXPECT_GE(host_video.last_tick, before + 16) << "last_tick taken after the wait";
    host_video.last_tick = 0;
}

}  // namespace
