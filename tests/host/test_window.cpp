// The windowed program as a player runs it: the test game in a real window
// under X (a screenshot of the display shows its picture scaled 3x; held
// keys; the window manager closing a debug window, then the game's), the
// start-up failures (nothing to show the window on among them), and the
// renderer and audio fallbacks on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/palette.h"
#include "tests/support/boot_image.h"
#include "tests/support/support.h"

// Last: Xlib's macros (None, Bool, Status) would reach the headers above.
#include <X11/Xlib.h>

namespace test_window {
namespace {

using testsupport::TempDir;

const std::string program = TOVRIK_TESTGAME_PATH;
const char* const XWD = "/usr/bin/xwd";
const char* const XDOTOOL = "/usr/bin/xdotool";
const char* const XVFB = "/usr/bin/Xvfb";

// Background colours of tile 0: colour (x + y) & 3 of palette 0.
const uint8_t BG_PALETTE[4] = {0x0F, 0x16, 0x2A, 0x12};

// The test game with CHR ROM: tile 0 (the whole background) is a diagonal
// pattern of the four colours, tile 1 (the moving sprite) is transparent.
testsupport::InesBuilder window_image() {
    testsupport::InesBuilder image = testsupport::game_image();
    image.chr_banks = 1;
    image.put(image.fixed_bank(), 0xFFF0,
              {BG_PALETTE[0], BG_PALETTE[1], BG_PALETTE[2], BG_PALETTE[3], 0x0F, 0x16, 0x27, 0x30});
    for (int row = 0; row < 8; ++row) {
        uint8_t plane0 = 0, plane1 = 0;
        for (int col = 0; col < 8; ++col) {
            const int v = (col + row) & 3;
            plane0 |= static_cast<uint8_t>((v & 1) << (7 - col));
            plane1 |= static_cast<uint8_t>((v >> 1) << (7 - col));
        }
        image.put_chr(row, {plane0});
        image.put_chr(8 + row, {plane1});
    }
    return image;
}

// A running copy of the program; output goes to files in the directory.
// One on an X display waits on its server: every bound on it counts the
// server's movement as its own (a busy machine may keep the server from
// answering for long).
struct Child : testsupport::StartedProcess {
    int server = 0;  // testsupport::x_server(), 0 for none
};

// The budget of the child: the given one, counting its server's movement.
testsupport::Budget bounds(const Child& c, testsupport::Budget budget = {}) {
    budget.waits_on = c.server;
    return budget;
}

// The environment a test gives the game: the test's SDL settings alone (as
// every started program gets them) and no Wayland display, so that the game
// sees the X display the test names or shares.
std::vector<std::string> game_env(const std::vector<std::string>& own) {
    std::vector<std::string> env = {"WAYLAND_DISPLAY"};
    env.insert(env.end(), own.begin(), own.end());
    return env;
}

// server: the X server the run shows its window on (testsupport::x_server),
// 0 for a run with none.
Child spawn(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& env,
            int server = 0) {
    static int serial = 0;
    serial += 1;
    const std::string name = "child" + std::to_string(serial);
    return {testsupport::start_process(program, args, dir.path(), game_env(env), dir.file(name + ".out"),
                                       dir.file(name + ".err")),
            server};
}

// Bounds on the child's work (testsupport::Budget), never on the time it
// takes: a game in a window on a loaded machine takes long to start.
int wait_exit(const Child& c, testsupport::Budget budget = {}) {
    return testsupport::wait_process(c, bounds(c, budget));
}

// Waits until the child's stdout holds the text; false once it has ended or
// spent the budget.
bool wait_output(const Child& c, const std::string& text, testsupport::Budget budget = {}) {
    testsupport::ProgressWatch watch(c.pid, bounds(c, budget));
    while (!watch.spent()) {
        if (testsupport::read_file(c.out_path).find(text) != std::string::npos) return true;
        if (!c.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool still_running(const Child& c) { return c.running(); }

// Starts the game for a test that needs its window. On a shared virtual
// display the sanitizer build's X11 video driver fails to come up in about
// one start of 25 (the cause is not known: the connection opens, but SDL goes
// on to its other drivers); the game then ends at once saying that no window
// can be shown, and such a start is tried again, three starts in all.
Child spawn_window(const TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    for (int start = 1;; ++start) {
        Child game = spawn(dir, args, env, testsupport::x_server(game_env(env)));
        if (start == 3 || wait_output(game, "[Runner] Starting main game loop...\n", {.cpu_seconds = 90}) || game.running() ||
            testsupport::read_file(game.err_path).find("no window can be shown") == std::string::npos)
            return game;
    }
}

// The picture of an X window dump (XWD file, 24- or 32-bit TrueColor).
struct XwdImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
};

bool parse_xwd(const std::string& data, XwdImage* image, std::string* why) {
    auto field = [&](int k) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + 4 * k;
        return static_cast<uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    };
    if (data.size() < 100) return *why = "short file", false;
    const uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7);
    const uint32_t bpp = field(11), bytes_per_line = field(12), ncolors = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    if (bpp != 32) return *why = "bits per pixel " + std::to_string(bpp), false;
    const size_t offset = header_size + static_cast<size_t>(ncolors) * 12;
    if (data.size() < offset + static_cast<size_t>(bytes_per_line) * height) return *why = "truncated", false;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + offset + y * bytes_per_line + 4 * x;
            const uint32_t v = byte_order == 0 ? static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24)
                                               : static_cast<uint32_t>(p[3] | p[2] << 8 | p[1] << 16 | p[0] << 24);
            uint32_t rgb = 0;
            for (uint32_t m : masks) {
                const int shift = m ? __builtin_ctz(m) : 0;
                rgb = rgb << 8 | ((v & m) >> shift);
            }
            image->rgb[y * width + x] = rgb;
        }
    }
    return true;
}

// Checks that the window shows the test picture with every frame pixel as a
// 3 x 3 block. The top-left corner, where the unused sprite entries sit, is
// left out.
bool shows_test_picture(const XwdImage& img, std::string* why) {
    if (img.width != 768 || img.height != 720)
        return *why = "window is " + std::to_string(img.width) + " x " + std::to_string(img.height), false;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (x < 16 && y < 16) continue;
            const uint32_t want = palette_canonical[BG_PALETTE[(x + y) & 3]] & 0xFFFFFF;
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const uint32_t got = img.rgb[(3 * y + dy) * 768 + 3 * x + dx];
                    if (got != want) {
                        char text[128];
                        std::snprintf(text, sizeof text, "pixel (%d,%d) of the frame is %06X at (%d,%d), want %06X",
                                      x, y, got, 3 * x + dx, 3 * y + dy, want);
                        return *why = text, false;
                    }
                }
            }
        }
    }
    return true;
}

size_t count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n += 1;
    return n;
}

// An X server of the test's own: a window another test opens on a shared
// display takes the keyboard focus. Empty display when it cannot start.
// It takes its clients on its abstract socket alone, which also tells it
// the display numbers other servers hold, and makes no lock file: it
// leaves nothing in /tmp, also where a stop kills it. It never resets
// (as a server does when its last client leaves, and a connection that
// comes meanwhile fails): the test's look for it is such a client.
// More arguments go to the server after the usual ones.
struct OwnDisplay {
    testsupport::OwnedProcess server;
    std::string display;

    explicit OwnDisplay(const std::vector<std::string>& more = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp", "-nolisten", "unix", "-nolock", "-noreset"};
        words.insert(words.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execv(XVFB, argv.data());
            _exit(127);
        }
        server = testsupport::OwnedProcess(pid);
        close(fds[1]);
        // The server writes its display number once it takes connections;
        // one that never does is given up by its work.
        char c;
        std::string number;
        while (pid > 0 && testsupport::wait_readable(fds[0], pid) && read(fds[0], &c, 1) == 1 && c != '\n' &&
               number.size() < 16)
            number += c;
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    // Asked to end (SIGTERM, which Xvfb takes as its normal end, status 0)
    // and reaped; it has no file to remove (no lock file, an abstract
    // socket). The status of one that started is checked: a server that does
    // not end by the ask is given up by its idle time and killed (-1), and the
    // test fails instead of only taking that much longer.
    ~OwnDisplay() {
        if (server.pid <= 0) return;
        kill(server.pid, SIGTERM);
        const int status = testsupport::wait_process(server);
        if (!display.empty()) {
            EXPECT_EQ(status, 0) << "the test's own X server " << display << " did not end as asked";
        }
    }
};

// The test game in a window on an X server of the test's own, with the
// xdotool that finds its windows and presses keys there.
class OwnDisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(XVFB)) GTEST_SKIP() << "Xvfb is missing (scripts/install-deps.sh installs xvfb)";
        if (!std::filesystem::exists(XDOTOOL))
            GTEST_SKIP() << "xdotool is missing (scripts/install-deps.sh installs it)";
        x_.emplace();
        ASSERT_FALSE(x_->display.empty()) << "Xvfb did not start";
        env_ = {"DISPLAY=" + x_->display};
        // The server whose movement the bounds on its clients count.
        server_ = testsupport::x_server(env_);
        ASSERT_EQ(server_, x_->server.pid) << x_->display;
        window_image().write(dir_.file("game.nes"));
    }
    // Starts the game with the options; false when its main loop did not start.
    bool start(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"game.nes"};
        args.insert(args.end(), options.begin(), options.end());
        game_ = spawn_window(dir_, args, {"SDL_AUDIODRIVER=dummy", env_[0]});
        return wait_output(game_, "[Runner] Starting main game loop...\n", {.cpu_seconds = 90});
    }
    testsupport::ProcessResult xdotool(const std::vector<std::string>& args) {
        return testsupport::run_process(XDOTOOL, args, dir_.path(), env_, {.waits_on = server_});
    }
    // The first window whose name matches the pattern (waiting for one when
    // sync is set); empty when there is none.
    std::string find_window(const std::string& pattern, bool sync = true) {
        std::vector<std::string> args = {"search", "--name", pattern};
        if (sync) args.insert(args.begin() + 1, "--sync");
        const testsupport::ProcessResult found = xdotool(args);
        return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
    }
    std::string err() const { return testsupport::read_file(game_.err_path); }
    // Polls until done() holds, the game ends or spends a budget far above
    // a normal run's; whether it holds.
    bool until(const std::function<bool()>& done) {
        testsupport::ProgressWatch watch(game_.pid, bounds(game_));
        while (!done() && !watch.spent() && still_running(game_))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    }

    std::optional<OwnDisplay> x_;
    int server_ = 0;
    std::vector<std::string> env_;
    TempDir dir_;
    Child game_{};
};

TEST_F(OwnDisplayWindow, ShowsTheFrameScaledThreeTimesAndEndsOnSigterm) {
    ASSERT_TRUE(std::filesystem::exists(XWD)) << "xwd is missing (scripts/install-deps.sh installs x11-apps)";
    const testsupport::Budget xwd_bounds = {.waits_on = server_};
    const testsupport::ProcessResult root =
        testsupport::run_process(XWD, {"-silent", "-root", "-out", "root.xwd"}, dir_.path(), env_, xwd_bounds);
    ASSERT_EQ(root.status, 0) << "cannot reach the X display " << x_->display << ": " << root.err;
    // The program's own SIGTERM handler ends the run with 0 in its next
    // frame. A run that got no frame within a second of the signal (on a
    // machine that slow) ends the other way a stop has, with 1 after its
    // line: it shows nothing of the handler's frame, and a new run is tried.
    const std::string no_frame =
        "[Runner] No frame came within a second of the stop signal: the run did not finish its work\n";
    for (int run = 1;; ++run) {
        Child game = spawn_window(dir_, {"game.nes"}, {"SDL_AUDIODRIVER=dummy", env_[0]});

        std::string why = "no window titled \"Tovrik - Zerrath\"";
        bool shown = false;
        // A bound on the game's work, which a loaded machine does not reach:
        // the loop ends as soon as the picture is there.
        testsupport::ProgressWatch watch(game.pid, bounds(game, {.cpu_seconds = 90}));
        while (!shown && !watch.spent() && still_running(game)) {
            testsupport::ProcessResult shot = testsupport::run_process(
                XWD, {"-silent", "-name", "Tovrik - Zerrath", "-out", "shot.xwd"}, dir_.path(), env_, xwd_bounds);
            XwdImage image;
            if (shot.status != 0) why = "xwd ended with " + std::to_string(shot.status) + ": " + shot.err;
            if (shot.status == 0 && parse_xwd(testsupport::read_file(dir_.file("shot.xwd")), &image, &why))
                shown = shows_test_picture(image, &why);
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_TRUE(shown) << why << "\n" << testsupport::read_file(game.err_path);

        kill(game.pid, SIGTERM);
        const int status = wait_exit(game);
        const std::string err = testsupport::read_file(game.err_path);
        if (status == 1 && err.find(no_frame) != std::string::npos && run < 5) continue;
        EXPECT_EQ(status, 0) << "the program's own SIGTERM handler ends the run (run " << run << ")\n" << err;
        const std::string out = testsupport::read_file(game.out_path);
        EXPECT_NE(out.find("[Runner] Starting main game loop...\n"), std::string::npos) << out;
        break;
    }
}

// The key presses an X display delivers to a window, as a client of the
// test's own sees them (any client may take a window's key events), and
// where the keyboard focus is. X's auto-repeats of a held key come as more
// presses.
class KeyWatch {
public:
    KeyWatch(const std::string& display, const std::string& window)
        : x_(XOpenDisplay(display.c_str())), window_(std::stoul(window)) {
        if (!x_) return;
        XSelectInput(x_, window_, KeyPressMask);
        XSync(x_, False);
    }
    ~KeyWatch() {
        if (x_) XCloseDisplay(x_);
    }
    bool watching() const { return x_ != nullptr; }
    // Presses of the key (its X name, such as "F6") so far: the round trip
    // brings every event of the requests the server took before it.
    int presses(const char* key) {
        XSync(x_, False);
        while (XPending(x_) > 0) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == KeyPress) presses_[e.xkey.keycode] += 1;
        }
        return presses_[XKeysymToKeycode(x_, XStringToKeysym(key))];
    }
    bool focused() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        return focus == window_;
    }

private:
    Display* x_;
    Window window_;
    std::map<unsigned, int> presses_;
};

// What a window manager sends when its close button is pressed (times
// times: a double click sends two): a WM_DELETE_WINDOW message to the
// window. False when it could not be sent.
bool request_close(const std::string& display, const std::string& window, int times = 1) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    bool sent = true;
    for (int k = 0; k < times; ++k) sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0 && sent;
    XCloseDisplay(x);  // flushes the request
    return sent;
}

// Keys held on the X server, so that it sends its auto-repeats: a held F6
// saves once; Return pressed with Alt (let go of Alt before Return, then in
// the usual order) toggles fullscreen and never holds Start in the
// recording; Return alone afterwards does, once. No step rests on time: each
// key is held until the run shows what the step needs (the save, repeats,
// frames that saw the keys held), and every step waits for the window to
// have the keyboard focus.
TEST_F(OwnDisplayWindow, HeldKeysActOnceAndAltReturnHoldsNoStart) {
    ASSERT_TRUE(start({"--record", "rec.txt"})) << err();
    const std::string window = find_window("Tovrik - Zerrath");
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(xdotool({"windowfocus", "--sync", window}).status, 0);
    KeyWatch keys(x_->display, window);
    ASSERT_TRUE(keys.watching());
    const std::string rec = dir_.file("rec.txt");
    auto recorded = [&](const std::string& line) { return count(testsupport::read_file(rec), line + "\n"); };
    auto press = [&](const std::vector<std::string>& words) {
        if (!until([&] { return keys.focused(); })) return false;
        const testsupport::ProcessResult pressed = xdotool(words);
        EXPECT_EQ(pressed.status, 0) << pressed.err;
        return pressed.status == 0;
    };
    // Two more auto-repeats of the key held.
    auto repeats = [&](const char* key) {
        const int seen = keys.presses(key);
        return until([&] { return keys.presses(key) >= seen + 2; });
    };
    // A frame that saw the keys held: Right pressed beside them reaches
    // the recording, as does its release.
    auto frame_sees_held_keys = [&] {
        const size_t held = recorded("HOLD RIGHT");
        return press({"keydown", "Right"}) && until([&] { return recorded("HOLD RIGHT") > held; }) &&
               press({"keyup", "Right"}) && until([&] { return recorded("RELEASE RIGHT") > held; });
    };
    const std::string saved = "[SaveState] Saved to C:/temp/quicksave.sav";
    auto saves = [&] { return count(testsupport::read_file(game_.out_path), saved); };

    // F6 held past the save, through repeats the run takes after it.
    ASSERT_TRUE(press({"keydown", "F6"}));
    ASSERT_TRUE(until([&] { return saves() > 0; })) << err();
    ASSERT_TRUE(repeats("F6"));
    ASSERT_TRUE(press({"keyup", "F6"}));
    // Alt and Return, Return repeated, frames with both held and with
    // Return alone held.
    ASSERT_TRUE(press({"keydown", "Alt_L", "keydown", "Return"}));
    ASSERT_TRUE(repeats("Return"));
    ASSERT_TRUE(frame_sees_held_keys()) << testsupport::read_file(rec);
    ASSERT_TRUE(press({"keyup", "Alt_L"}));
    ASSERT_TRUE(frame_sees_held_keys()) << testsupport::read_file(rec);
    ASSERT_TRUE(press({"keyup", "Return"}));
    // Back to the window, in the usual order.
    ASSERT_TRUE(press({"keydown", "Alt_L", "keydown", "Return", "keyup", "Return", "keyup", "Alt_L"}));
    // Return alone, held until a frame saw it.
    ASSERT_TRUE(press({"keydown", "Return"}));
    ASSERT_TRUE(until([&] { return recorded("HOLD START") > 0; })) << testsupport::read_file(rec);
    ASSERT_TRUE(press({"keyup", "Return"}));
    ASSERT_TRUE(until([&] { return recorded("RELEASE START") > 0; })) << testsupport::read_file(rec);
    // Ended as the window manager's close button ends it: in a frame, with
    // no second that a slow machine could let pass first.
    ASSERT_TRUE(request_close(x_->display, window));
    EXPECT_EQ(wait_exit(game_), 0) << err();
    const std::string lines = testsupport::read_file(rec);
    EXPECT_EQ(saves(), 1u) << testsupport::read_file(game_.out_path);
    EXPECT_EQ(count(lines, "HOLD START\n"), 1u) << lines;
    EXPECT_EQ(count(lines, "RELEASE START\n"), 1u) << lines;
    EXPECT_EQ(count(lines, "HOLD RIGHT\n"), 2u) << lines;
    EXPECT_EQ(count(lines, "\nHOLD "), 3u) << lines;
}

// The number of the last "[VBlank] callback #N" line of a --debug run's stdout.
long last_callback(const std::string& out) {
    const std::string mark = "[VBlank] callback #";
    const size_t at = out.rfind(mark);
    return at == std::string::npos ? 0 : std::stol(out.substr(at + mark.size()));
}

// Closing a debug window closes it alone: the game plays on (frames come)
// and the window is gone, also after a double click on its close button;
// closing the game's window then ends the run as Escape does.
TEST_F(OwnDisplayWindow, ClosingADebugWindowLeavesTheGameRunning) {
    ASSERT_TRUE(start({"--debug"})) << err();
    auto callbacks = [&] { return last_callback(testsupport::read_file(game_.out_path)); };
    for (const std::string title : {"^OAM Debug", "^RAM Watch$"}) {
        const std::string window = find_window(title);
        ASSERT_FALSE(window.empty()) << title;
        ASSERT_TRUE(request_close(x_->display, window, 2)) << title;
        EXPECT_TRUE(until([&] { return find_window(title, false).empty(); })) << title << " is still there";
        const long seen = callbacks();
        EXPECT_TRUE(until([&] { return callbacks() > seen; })) << "no frame after closing " << title << "\n" << err();
        ASSERT_TRUE(still_running(game_)) << title << ": the run ended with " << wait_exit(game_) << "\n"
                                          << err() << testsupport::read_file(game_.out_path).substr(0, 4000);
    }
    const std::string main_window = find_window("^Tovrik - Zerrath$");
    ASSERT_FALSE(main_window.empty());
    ASSERT_TRUE(request_close(x_->display, main_window));
    EXPECT_EQ(wait_exit(game_), 0) << err();
}

// Runs on SDL's dummy video driver with the software renderer: no X needed.
const std::vector<std::string> DUMMY_VIDEO = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"};

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string>& more) {
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

TEST(WindowRunner, WithoutAnAudioDeviceTheGameRunsOn) {
    TempDir dir;
    window_image().write(dir.file("game.nes"));
    struct Case {
        std::vector<std::string> env;
        std::string err;  // in SDL's error text
    };
    // ALSA asked for a device it does not know writes its own error lines:
    // the run's line alone says that there is no audio. Its configuration is
    // named from the run's folder: ALSA splits the variable at spaces, and
    // the folder's path may hold one.
    testsupport::write_file(dir.file("alsa.conf"), "pcm.!default { type plug slave.pcm nosuch }\n");
    const Case audio_cases[] = {
        // The device cannot open.
        {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=no/such/dir/audio.raw"}, ""},
        {{"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=alsa.conf"}, "ALSA: Couldn't open audio device"},
        // No audio back end at all; the error text quotes the name as any outside text.
        {{"SDL_AUDIODRIVER=no-such-driver"}, "'no-such-driver' not available"},
        {{"SDL_AUDIODRIVER=au\x1B]0;title\x07\\"}, "'au\\x1B]0;title\\x07\\\\' not available"},
    };
    // A script ends each run once frames went on: no stop signal, whose
    // second a slow machine could let pass without a frame.
    testsupport::write_file(dir.file("s.txt"), "WAIT 12\nEXIT 0\n");
    for (const auto& [audio, sdl_text] : audio_cases) {
        Child game = spawn(dir, {"game.nes", "--debug", "--script", "s.txt"}, with(DUMMY_VIDEO, audio));
        EXPECT_EQ(wait_exit(game, {.cpu_seconds = 30}), 0);
        const std::string err = testsupport::read_file(game.err_path);
        const std::string out = testsupport::read_file(game.out_path);
        EXPECT_NE(out.find("[VBlank] callback #10 frame=9\n"), std::string::npos) << "frames go on\n" << out << err;
        EXPECT_EQ(err.rfind("[APU] SDL_OpenAudioDevice: ", 0), 0u) << err;
        EXPECT_NE(err.find(" (continuing without audio)\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(sdl_text), std::string::npos) << err;
        EXPECT_EQ(err.find_first_of("\x07\x1B"), std::string::npos) << err;
        EXPECT_EQ(out.find("[APU] Audio device opened"), std::string::npos);
    }
}

// The top-level windows an X display maps while it is watched (by a
// connection of the test's own that takes the root window's structure
// events).
class MapWatch {
public:
    explicit MapWatch(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (!x_) return;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);
    }
    ~MapWatch() {
        if (x_) XCloseDisplay(x_);
    }
    bool watching() const { return x_ != nullptr; }
    // The windows mapped so far: the round trip brings every event of the
    // requests the server took before it (SDL waits for its window to be
    // mapped before it goes on).
    int mapped() {
        XSync(x_, False);
        while (XPending(x_) > 0) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == MapNotify) maps_ += 1;
        }
        return maps_;
    }

private:
    Display* x_;
    int maps_ = 0;
};

// A window run whose SDL video cannot start, or whose renderer or texture
// cannot be made (a display of 8-bit colour, a renderer out of texture
// memory), ends with 1 after one line, before any file is written; so does
// one whose recording cannot be made once its window is. The window is made
// hidden and shown only once the game starts: on an X display, none of them
// shows one.
TEST(WindowRunner, StartUpFailuresExitWithOne) {
    TempDir dir;
    window_image().write(dir.file("game.nes"));
    testsupport::write_file(dir.file("s.txt"), "WAIT 5\nEXIT 0\n");
    // The program beside its bindings, the image named in rom.cfg with a
    // line end to rewrite: a run that ends at once changes neither.
    ASSERT_EQ(symlink(program.c_str(), dir.file("prog").c_str()), 0);
    // The loader splits LD_PRELOAD at spaces: the library goes by a link.
    ASSERT_EQ(symlink(TOVRIK_FAIL_TEXTURE_PATH, dir.file("fail_texture.so").c_str()), 0);
    // Displays of the test's own: one of 8-bit colour, which no renderer of
    // SDL's draws on, and a usual one.
    std::optional<OwnDisplay> eight_bit, usual;
    if (std::filesystem::exists(XVFB)) {
        eight_bit.emplace(std::vector<std::string>{"-screen", "0", "640x480x8"});
        usual.emplace();
    }
    ASSERT_TRUE(!eight_bit || !eight_bit->display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(!usual || !usual->display.empty()) << "Xvfb did not start";
    struct Case {
        std::vector<std::string> env;
        std::vector<std::string> args;
        const char* message;
        std::string display = "";  // the X display the run is on, "" for none
    };
    // SDL's error text quotes the driver name as any outside text. The
    // script would end a run that went on.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::vector<Case> cases = {
        {{"SDL_VIDEODRIVER=no-such-driver"}, {}, "SDL_Init: no-such-driver not available\n"},
        {{"SDL_VIDEODRIVER=bogus\x1B[31mRED\\"}, {}, "SDL_Init: bogus\\x1B[31mRED\\\\ not available\n"},
        {{"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy",
          "LD_PRELOAD=./fail_texture.so",
          // The sanitizer's runtime comes after a preloaded library.
          "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0"},
         {"--script", "s.txt"},
         "SDL_CreateTexture: Out of texture memory\n"},
    };
    if (eight_bit)
        cases.push_back({{"DISPLAY=" + eight_bit->display, "SDL_AUDIODRIVER=dummy"},
                         {},
                         "SDL_CreateRenderer: Couldn't find matching render driver\n",
                         eight_bit->display});
    if (usual)
        cases.push_back({{"DISPLAY=" + usual->display, "SDL_AUDIODRIVER=dummy"},
                         {"--script", "s.txt", "--record", "no/such/dir/r.txt"},
                         "[Record] Cannot open for write (No such file or directory): no/such/dir/r.txt\n",
                         usual->display});
    for (const Case& c : cases) {
        testsupport::write_file(dir.file("rom.cfg"), "game.nes\r\n");
        std::optional<MapWatch> watch;
        if (!c.display.empty()) {
            watch.emplace(c.display);
            ASSERT_TRUE(watch->watching()) << c.display;
        }
        Child game = {testsupport::start_process(dir.file("prog"), c.args, dir.path(), game_env(c.env),
                                                 dir.file("out.txt"), dir.file("err.txt")),
                      c.display.empty() ? 0 : testsupport::x_server(c.env)};
        EXPECT_EQ(wait_exit(game, {.cpu_seconds = 30}), 1) << c.message;
        const std::string err = testsupport::read_file(game.err_path);
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(testsupport::read_file(game.out_path).find("Starting main game loop"), std::string::npos);
        EXPECT_EQ(testsupport::read_file(dir.file("rom.cfg")), "game.nes\r\n") << c.message;
        EXPECT_FALSE(std::filesystem::exists(dir.file("keybinds.ini"))) << c.message;
        if (watch) {
            EXPECT_EQ(watch->mapped(), 0) << c.message << ": a window was shown";
        }
    }
}

// Nothing to show the window on, with no video driver asked for: no display
// set, or one that cannot be reached. SDL goes on to a driver that shows no
// window (offscreen) and the game would play unseen until killed. The run
// says so on one line, with what to do, and ends with 1: that line alone,
// also where no library could look for a Wayland display (no usable
// XDG_RUNTIME_DIR, as in a CI job or a container). Before it come only the
// lines of a display library that was given a display it could not
// connect to: libwayland's for a Wayland display named where it cannot look
// for it, libX11's with the reason of an X server that refuses the
// connection (one started with a key the run does not have). Asked for,
// the same driver plays (a script ends the run).
TEST(WindowRunner, NothingToShowTheWindowOnEndsTheRun) {
    TempDir dir;
    testsupport::boot_image().write(dir.file("boot.nes"));
    testsupport::write_file(dir.file("s.txt"), "WAIT 5\nEXIT 0\n");
    const std::string remedy = "run under xvfb-run, or use --smoke for a run without a window\n";
    const std::string unset = "SDL_Init: no window can be shown: no display is set (DISPLAY, WAYLAND_DISPLAY; "
                              "SDL's video driver: offscreen): set a display, " + remedy;
    // A runtime folder with no display in it: the run's working folder (the
    // test's), named through /proc so that a socket's path in it fits the 108
    // bytes of a socket's address however long the folder's own path is.
    const std::string runtime_dir = "XDG_RUNTIME_DIR=/proc/self/cwd";
    auto unreached = [&](const std::string& display) {
        return "SDL_Init: no window can be shown on the display " + display +
               " (SDL's video driver: offscreen): check that the display can be reached, " + remedy;
    };
    // An X authority file with one key (family, address, display number,
    // name and data, each length first, in big-endian order): the server
    // takes only clients that show it.
    std::string key = {'\x01', '\x00', '\x00', '\x01', 'h', '\x00', '\x01', '0', '\x00', '\x12'};
    key += "MIT-MAGIC-COOKIE-1";
    key += std::string{'\x00', '\x10'} + std::string(16, 'k');
    testsupport::write_file(dir.file("server.auth"), key);
    std::optional<OwnDisplay> refusing;
    if (std::filesystem::exists(XVFB)) refusing.emplace(std::vector<std::string>{"-auth", dir.file("server.auth")});
    struct Case {
        std::vector<std::string> env;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, unset},
        {{"DISPLAY", "WAYLAND_DISPLAY", runtime_dir}, unset},
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=run"}, unset},
        {{"DISPLAY=:64999\x1B", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
         "SDL_Init: no window can be shown on the display :64999\\x1B (SDL's video driver: offscreen): check that "
         "the display can be reached, " + remedy},
        {{"DISPLAY", "WAYLAND_DISPLAY=no-such-wayland", runtime_dir},
         "SDL_Init: no window can be shown on the display no-such-wayland (SDL's video driver: offscreen): check "
         "that the display can be reached, " + remedy},
        {{"DISPLAY", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR"},
         "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n" + unreached("wayland-0")},
        {{"DISPLAY", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=run"},
         "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n" + unreached("wayland-0")},
        {{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software"},
         ""},
    };
    ASSERT_TRUE(!refusing || !refusing->display.empty()) << "Xvfb did not start";
    if (refusing)
        cases.push_back({{"DISPLAY=" + refusing->display, "XAUTHORITY=" + dir.file("no-keys"), "XDG_RUNTIME_DIR"},
                         "Authorization required, but no authorization protocol specified\n\n" +
                             unreached(refusing->display)});
    for (const Case& c : cases) {
        Child game = spawn(dir, {"boot.nes", "--script", "s.txt"}, with(c.env, {"SDL_AUDIODRIVER=dummy"}),
                           testsupport::x_server(c.env));
        const bool plays = c.err.empty();
        EXPECT_EQ(wait_exit(game), plays ? 0 : 1) << c.env[0] << " " << c.env[1] << " " << c.env[2];
        EXPECT_EQ(testsupport::read_file(game.err_path), c.err) << c.env[0] << " " << c.env[1] << " " << c.env[2];
        const std::string out = testsupport::read_file(game.out_path);
        EXPECT_EQ(out.find("Starting main game loop") != std::string::npos, plays) << out;
    }
}

// The dummy video driver has no accelerated renderer: alone, the run says
// so once and goes on with SDL's software renderer, for the debug windows
// too; with SDL_RENDER_DRIVER=software it says nothing. A script ends each
// run with 0 after a few frames.
TEST(WindowRunner, DebugWindowsOpenBeforeTheGameStarts) {
    TempDir dir;
    window_image().write(dir.file("game.nes"));
    testsupport::write_file(dir.file("s.txt"), "WAIT 5\nEXIT 0\n");
    struct Case {
        std::vector<std::string> env;
        std::string err;
    };
    const Case cases[] = {
        {with(DUMMY_VIDEO, {"SDL_AUDIODRIVER=dummy"}), ""},
        {{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
         "SDL_CreateRenderer: Couldn't find matching render driver (using SDL's software renderer)\n"},
    };
    for (const Case& c : cases) {
        Child game = spawn(dir, {"game.nes", "--debug", "--script", "s.txt"}, c.env);
        EXPECT_EQ(wait_exit(game), 0);
        EXPECT_EQ(testsupport::read_file(game.err_path), c.err);
        const std::string out = testsupport::read_file(game.out_path);
        const char* const lines[] = {
            "[Debug] OAM debug window enabled\n",
            "[APU] Audio device opened: 44100 Hz, 1 ch\n",
            "[Debug] OAM window created (256x256 content, 512x512 display)\n",
            "[Debug] Watch window created (0 entries)\n",
            "[Runner] Starting main game loop...\n",
            "[Script] EXIT 0 at frame ",
        };
        size_t at = 0;
        for (const char* line : lines) {
            const size_t found = out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "in order: " << line << "\n" << out;
            if (found != std::string::npos) at = found;
        }
    }
}

}  // namespace
}  // namespace test_window
