// "keybinds.ini" (locating, the default file, parsing), keyboard and
// controller pad bytes, controller hot plug on SDL's virtual joysticks, and
// the light-gun aim and crosshair.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keybinds.h"
#include "runtime/input.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// Expected text of a freshly generated keybinds.ini, compared byte for byte, so a change to the
// generated wording, order or blank lines has to be made here as well. The doubled backslash under
// [player2] is C++ escaping; the file itself holds a single one.
const char* const DEFAULT_FILE =
    "# NES Controller Keybinds\n"
    "# Edit key names to customize. Use SDL key names.\n"
    "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
    "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
    "\n"
    "[player1]\n"
    "a = Z\n"
    "b = X\n"
    "select = Tab\n"
    "start = Return\n"
    "up = Up\n"
    "down = Down\n"
    "left = Left\n"
    "right = Right\n"
    "\n"
    "[player2]\n"
    "a = K\n"
    "b = L\n"
    "select = Right Shift\n"
    "start = \\\n"
    "up = W\n"
    "down = S\n"
    "left = A\n"
    "right = D\n"
    "\n"
    "[zapper]\n"
    "# Set mouse = true to use the mouse as a Zapper light gun.\n"
    "# Left click = trigger, mouse position = aim point.\n"
    "mouse = false\n"
    "# Set crosshair = true to show a crosshair at the aim point.\n"
    "crosshair = false\n"
    "\n"
    "# Gamepad bindings (SDL game-controller button names).\n"
    "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
    "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
    "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
    "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
    "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
    "\n"
    "[gamepad1]\n"
    "a = a,b\n"
    "b = x,y\n"
    "select = back\n"
    "start = start\n"
    "up = dpup\n"
    "down = dpdown\n"
    "left = dpleft\n"
    "right = dpright\n"
    "deadzone = 16000\n"
    "analog = true\n"
    "\n"
    "[gamepad2]\n"
    "a = a,b\n"
    "b = x,y\n"
    "select = back\n"
    "start = start\n"
    "up = dpup\n"
    "down = dpdown\n"
    "left = dpleft\n"
    "right = dpright\n"
    "deadzone = 16000\n"
    "analog = true\n"
    "\n";

// Indexes into both keybinds.keys[p].keys and GamepadBindings::buttons. The order has to match
// those arrays, because the tests also walk them by plain number, as with p1, p2 and masks below.
enum { A, B, SELECT, START, UP, DOWN, LEFT, RIGHT };

// Loads a file through keybinds_init from a fresh default state; returns stdout.
std::string load(const TempDir& dir, const std::string& content) {
    // Keybinds live in a global, and a file changes only the entries it names. Without this reset,
    // a binding from the previous case would survive into the next one and hide an ignored line.
    keybinds_reset_for_tests();
    // "prog" has no directory part, so keybinds_init opens the relative name keybinds.ini. That is
    // the same file as this one only while the TempDir is the working directory, so the caller's
    // dir must still be alive.
    testsupport::write_file(dir.file("keybinds.ini"), content);
    testsupport::capture_stdout();
    keybinds_init("prog");
    return testsupport::captured_stdout();
}

class KeybindsFile : public ::testing::Test {
protected:
    // Resetting on both sides keeps the global bindings from leaking in from an earlier test or
    // out to a later one, including tests that write to keybinds directly.
    void SetUp() override { keybinds_reset_for_tests(); }
    void TearDown() override { keybinds_reset_for_tests(); }
};

// Runs keybinds_init twice in one directory: the first call finds no file and writes one, the
// second finds that file and parses it. The bindings must be the same after both.
TEST_F(KeybindsFile, MissingFileIsGeneratedWithTheDefaultsByteForByte) {
    TempDir dir;
    testsupport::capture_stdout();
    keybinds_init("prog");
    EXPECT_EQ(testsupport::captured_stdout(), "[Keybinds] Generated keybinds.ini\n");
    EXPECT_EQ(testsupport::read_file(dir.file("keybinds.ini")), DEFAULT_FILE);

    // Loading the generated file gives the defaults back.
    const Keybinds before = keybinds;
    testsupport::capture_stdout();
    keybinds_init("prog");
    EXPECT_EQ(testsupport::captured_stdout(), "[Keybinds] Loaded keybinds.ini\n");
    // Compares the whole struct at once, so keys, controller bindings, zapper switches and the
    // stored path are all covered, and a field added later is covered too.
    EXPECT_EQ(std::memcmp(&before, &keybinds, sizeof before), 0);
    // SDL scancodes written as numbers, in the order of the enum above: 29 is Z, 27 is X, 43 is
    // Tab, 40 is Return. In the second row 229 is Right Shift and 49 is the backslash key.
    const int32_t p1[] = {29, 27, 43, 40, 82, 81, 80, 79};
    const int32_t p2[] = {14, 15, 229, 49, 26, 22, 4, 7};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(keybinds.keys[0].keys[k], p1[k]);
        EXPECT_EQ(keybinds.keys[1].keys[k], p2[k]);
    }
    // Bit n stands for SDL controller button n, and a list of names is OR-ed together. "a,b" is
    // bits 0 and 1, so 3; "x,y" is bits 2 and 3, so 12; "dpup" is button 11, so 2048.
    const uint32_t masks[] = {3, 12, 16, 64, 2048, 4096, 8192, 16384};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(gamepad_bindings_for(1).buttons[k], masks[k]);
}

TEST_F(KeybindsFile, FileLocation) {
    TempDir dir;
    // The directory has to exist beforehand: as the "missing/prog" case below shows, keybinds_init
    // falls back to the defaults when it cannot write there.
    std::filesystem::create_directory(dir.file("bin"));
    struct Case {
        const char* program;
        const char* path;  // where the file goes, "" for nowhere
        const char* shown;  // the path in the message (a backslash doubled)
    };
    const std::string long_dir = std::string(498, 'd') + "/";  // 499 characters with the separator
    const std::string ok_dir = std::string(497, 'd') + "/";    // 498: still allowed
    // The file goes beside the program: everything up to the last separator is kept and the
    // program name is replaced. Both slash and backslash count as separators, and a null program
    // is treated like one with no directory.
    const Case cases[] = {
        {"bin/prog", "bin/keybinds.ini", "bin/keybinds.ini"},
        {"prog", "keybinds.ini", "keybinds.ini"},
        {nullptr, "keybinds.ini", "keybinds.ini"},
        {"bin\\prog", "bin\\keybinds.ini", "bin\\\\keybinds.ini"},
    };
    for (const Case& c : cases) {
        keybinds_reset_for_tests();
        testsupport::capture_stdout();
        keybinds_init(c.program);
        const std::string out = testsupport::captured_stdout();
        EXPECT_STREQ(keybinds.path, c.path);
        EXPECT_EQ(out, std::string("[Keybinds] Generated ") + c.shown + "\n");
        EXPECT_EQ(testsupport::read_file(dir.file(c.path)), DEFAULT_FILE);
        // Two of the cases resolve to the same keybinds.ini. If the file stayed, the null case
        // would find it and print "Loaded" instead of "Generated".
        std::filesystem::remove(dir.file(c.path));
    }

    // A file already beside the program is loaded, not replaced.
    testsupport::write_file(dir.file("bin/keybinds.ini"), "[player1]\na = Q\n");
    keybinds_reset_for_tests();
    testsupport::capture_stdout();
    // An absolute program path this time, so the message must carry the full path. The temporary
    // directory's name counts towards the same length limit that is tested below.
    keybinds_init((dir.path() + "/bin/prog").c_str());
    EXPECT_EQ(testsupport::captured_stdout(), "[Keybinds] Loaded " + dir.path() + "/bin/keybinds.ini\n");
    EXPECT_EQ(keybinds.keys[0].keys[A], SDL_SCANCODE_Q);

    // Too long a directory part, or a directory that is missing: defaults, silently.
    for (const std::string& program : {long_dir + "prog", std::string("missing/prog")}) {
        keybinds_reset_for_tests();
        testsupport::capture_stdout();
        keybinds_init(program.c_str());
        // Neither message appears, because nothing was loaded and nothing was generated. The Z
        // binding shows that the defaults are in place all the same.
        EXPECT_EQ(testsupport::captured_stdout(), "");
        EXPECT_EQ(keybinds.keys[0].keys[A], SDL_SCANCODE_Z);
    }
    // Only the stored path is checked here. A directory part of 498 characters plus the 12 of
    // "keybinds.ini" gives 510, and the path is kept even when no file can be created there.
    keybinds_reset_for_tests();
    keybinds_init((ok_dir + "prog").c_str());
    EXPECT_EQ(std::string(keybinds.path), ok_dir + "keybinds.ini");
}

// Each row is a whole file and the one binding to look at afterwards. Where a line must be
// ignored, the expected scancode is that button's default: Z for player 1's A, L for player 2's B.
TEST_F(KeybindsFile, KeyboardSections) {
    TempDir dir;
    struct Case {
        const char* content;
        int player;  // 0 or 1
        int button;
        int32_t scancode;
    };
    // Some rows bind a button twice on purpose. Return is already the default for start, so
    // "enter" is tried after "space": had it been ignored, the result would be Space. The
    // "nosuchkey" row works the other way round, and there Space must stay.
    const Case cases[] = {
        {"[player1]\nA = K\n", 0, A, SDL_SCANCODE_K},                  // keys are lower-cased
        {"\xEF\xBB\xBF[player1]\na = K\n", 0, A, SDL_SCANCODE_K},      // a byte-order mark is skipped
        {"[Player1]\na = K\n", 0, A, SDL_SCANCODE_Z},                  // sections are case-sensitive
        {"[player1]\nstart = return\n", 0, START, SDL_SCANCODE_RETURN},  // SDL's own name
        {"[player1]\nstart = space\nstart = enter\n", 0, START, SDL_SCANCODE_RETURN},  // fallback list
        {"[player1]\nstart = Space\nstart = nosuchkey\n", 0, START, SDL_SCANCODE_SPACE},  // unchanged
        {"[player1]\nselect = lshift\n", 0, SELECT, SDL_SCANCODE_LSHIFT},
        {"[player1]\nselect = RShift\n", 0, SELECT, SDL_SCANCODE_RSHIFT},
        {"[player1]\nselect = escape\n", 0, SELECT, SDL_SCANCODE_ESCAPE},
        {"[player1]\nselect = Left Shift\n", 0, SELECT, SDL_SCANCODE_LSHIFT},
        {"[player2]\n  b   =   Right Ctrl  \n", 1, B, SDL_SCANCODE_RCTRL},  // trimmed
        {"[player2\nb = M\n", 1, B, SDL_SCANCODE_M},                        // no closing bracket
        {"b = M\n[player2]\n", 1, B, SDL_SCANCODE_L},                       // before any section
        {"[player2]\n# b = M\n; b = M\nb M\n", 1, B, SDL_SCANCODE_L},       // comments, no '='
        {"[keyboard]\nb = M\n", 1, B, SDL_SCANCODE_L},                      // unknown section
        {"[player2]\nb = M\n[other]\nb = N\n", 1, B, SDL_SCANCODE_M},
        {"[player2]\nbb = M\nb = M\nb = N\n", 1, B, SDL_SCANCODE_N},        // the last one wins
    };
    for (const Case& c : cases) {
        const std::string out = load(dir, c.content);
        EXPECT_EQ(out, "[Keybinds] Loaded keybinds.ini\n");
        EXPECT_EQ(keybinds.keys[c.player].keys[c.button], c.scancode) << c.content;
        // Loading is read-only: even a file with unknown sections or bad lines keeps its exact
        // bytes, so a user's comments and mistakes are not overwritten.
        EXPECT_EQ(testsupport::read_file(dir.file("keybinds.ini")), c.content) << "never rewritten";
    }
}

// A line is measured by its bytes: one over 255 characters or with a NUL
// byte is skipped whole, never read in part or cut at the NUL.
TEST_F(KeybindsFile, OverLongLinesAndLinesWithANulAreSkippedWhole) {
    TempDir dir;
    keybinds_reset_for_tests();
    // Read straight after a reset, so it holds the default. load() resets again for each case,
    // which makes this the value to expect whenever the "a = M" tail is correctly ignored.
    const int32_t default_a = keybinds.keys[1].keys[A];
    // 255 characters fit the line buffer; the 256th does not.
    const std::string fits = "b = N" + std::string(250, ' ');
    // 2 + 253 = 255 characters come before "a = M". A reader that took the line in pieces of 255
    // would see that tail as a line of its own and bind A to M.
    const std::string comment = "# " + std::string(253, 'x') + "a = M";  // its tail reads as a binding
    // Also 260 bytes long, but it starts with a NUL. The expected message is the one about the
    // NUL, so that check takes precedence over the length.
    const std::string nul_long = std::string(1, '\0') + std::string(254, 'x') + "a = M";
    // The explicit length 6 keeps the embedded NUL: the five visible characters plus one zero
    // byte. Building the string from the bare literal would stop at the NUL and leave an ordinary
    // binding.
    const std::string nul_short = std::string("a = M\0", 6);
    const std::string too_long = "of keybinds.ini is longer than 255 characters; skipped\n";
    const std::string has_nul = "of keybinds.ini holds a NUL byte; skipped\n";
    struct Case {
        std::string content;
        int32_t a, b;
        std::string err;
    };
    const Case cases[] = {
        {"[player2]\n" + comment + "\nb = N\n", default_a, SDL_SCANCODE_N, "Line 2 " + too_long},
        {"[player2]\n" + comment + "\r\nb = N\r\n", default_a, SDL_SCANCODE_N, "Line 2 " + too_long},
        {"[player2]\nb = N\n" + comment, default_a, SDL_SCANCODE_N, "Line 3 " + too_long},  // no line end
        {"[player2]\n" + nul_long + "\nb = N\n", default_a, SDL_SCANCODE_N, "Line 2 " + has_nul},
        {"[player2]\n" + nul_short + "\nb = N\n", default_a, SDL_SCANCODE_N, "Line 2 " + has_nul},
        {"[player2]\n" + fits + "\na = M\n", SDL_SCANCODE_M, SDL_SCANCODE_N, ""},
        {"[player2]\n" + fits + "\r\na = M\n", SDL_SCANCODE_M, SDL_SCANCODE_N, ""},
        {"[player2]\na = M\n" + fits, SDL_SCANCODE_M, SDL_SCANCODE_N, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.size());
        // load() captures stdout by itself, so stderr is captured around it. That keeps the
        // warning apart from the "Loaded" line, which is printed even when a line was skipped.
        testsupport::capture_stderr();
        const std::string out = load(dir, c.content);
        const std::string err = testsupport::captured_stderr();
        EXPECT_EQ(out, "[Keybinds] Loaded keybinds.ini\n");
        EXPECT_EQ(keybinds.keys[1].keys[A], c.a);
        EXPECT_EQ(keybinds.keys[1].keys[B], c.b);
        EXPECT_EQ(err, c.err.empty() ? "" : "[Keybinds] " + c.err);
        EXPECT_EQ(testsupport::read_file(dir.file("keybinds.ini")), c.content) << "never rewritten";
    }
}

TEST_F(KeybindsFile, GamepadAndZapperSections) {
    TempDir dir;
    struct Case {
        const char* content;
        // A pointer to member lets one table check both kinds of value: when it is set, button is
        // unused; when it is null, button picks the mask.
        int32_t GamepadBindings::*field;  // deadzone or analog, or null for a button mask
        int button;
        int64_t expected;
    };
    // 517 is a (1) + x (4) + leftshoulder (512). Commas, spaces and tabs all separate names, and
    // an unknown name adds no bit. A deadzone takes its leading digits, so "123abc" is 123; with
    // no digits the old value stays; anything else is clamped to 0..32767, even numbers too large
    // for an integer.
    const Case cases[] = {
        {"[gamepad1]\na = a, x ,leftshoulder\n", nullptr, A, 517},
        {"[gamepad1]\nA = A,\tB\n", nullptr, A, 3},
        {"[gamepad1]\nright = none\n", nullptr, RIGHT, 0},
        {"[gamepad1]\nup = dpup bogus guide\n", nullptr, UP, (1 << 11) | (1 << 5)},
        {"[gamepad1]\nselect = touchpad\n", nullptr, SELECT, 1 << 20},
        {"[gamepad1]\ndeadzone = 16000\n", &GamepadBindings::deadzone, 0, 16000},
        {"[gamepad1]\ndeadzone = 0\n", &GamepadBindings::deadzone, 0, 0},
        {"[gamepad1]\ndeadzone = 123abc\n", &GamepadBindings::deadzone, 0, 123},
        {"[gamepad1]\ndeadzone = abc\n", &GamepadBindings::deadzone, 0, 16000},
        {"[gamepad1]\ndeadzone =\n", &GamepadBindings::deadzone, 0, 16000},
        {"[gamepad1]\ndeadzone = -5\n", &GamepadBindings::deadzone, 0, 0},
        {"[gamepad1]\ndeadzone = 40000\n", &GamepadBindings::deadzone, 0, 32767},
        {"[gamepad1]\ndeadzone = 99999999999999999999999\n", &GamepadBindings::deadzone, 0, 32767},
        {"[gamepad1]\ndeadzone = -99999999999999999999999\n", &GamepadBindings::deadzone, 0, 0},
        {"[gamepad1]\nanalog = FALSE\n", &GamepadBindings::analog, 0, 0},
        {"[gamepad1]\nanalog = no\n", &GamepadBindings::analog, 0, 0},
        {"[gamepad1]\nanalog = off\nanalog = Yes\n", &GamepadBindings::analog, 0, 1},
        {"[gamepad1]\nanalog = 1\n", &GamepadBindings::analog, 0, 1},
        {"[gamepad1]\nanalog = true...........x\n", &GamepadBindings::analog, 0, 0},
    };
    for (const Case& c : cases) {
        load(dir, c.content);
        const GamepadBindings& g = gamepad_bindings_for(1);
        // Both the signed fields and the unsigned masks are widened to 64 bits, so one expected
        // column can serve for either.
        const int64_t got = c.field ? g.*c.field : g.buttons[c.button];
        EXPECT_EQ(got, c.expected) << c.content;
        EXPECT_EQ(gamepad_bindings_for(2).deadzone, 16000) << "player 2 untouched";
    }
    // A button list longer than 159 characters is cut there.
    std::string list = std::string(155, ',') + "a" + ",,,,b";
    // The a is character 156 of the list and the b is character 161, so a cut after 159 keeps only
    // the a. The whole line is 165 characters, well under the line limit, so it is the list's own
    // limit that applies.
    load(dir, "[gamepad2]\nb = " + list + "\n");
    EXPECT_EQ(gamepad_bindings_for(2).buttons[B], 1u) << "the b past 159 characters is dropped";
    // Compares addresses, not contents: the function returns a reference to the stored bindings,
    // and any player number other than 1 leads to the second set.
    EXPECT_EQ(&gamepad_bindings_for(7), &gamepad_bindings_for(2)) << "any other player is player 2";

    load(dir, "[zapper]\nmouse = Yes\ncrosshair = TRUE\n");
    EXPECT_EQ(zapper_mouse_enabled(), 1);
    EXPECT_EQ(zapper_crosshair_enabled(), 1);
    // "on" does not switch the mouse mode on, while "1" is accepted. The key is matched without
    // regard to case, and an unknown key in the section has no effect. load() has reset the
    // earlier Yes, so it cannot influence this result.
    load(dir, "[zapper]\nmouse = on\nCrosshair = 1\nother = 1\n");
    EXPECT_EQ(zapper_mouse_enabled(), 0);
    EXPECT_EQ(zapper_crosshair_enabled(), 1);
}

TEST_F(KeybindsFile, TrimRemovesOuterWhiteSpaceOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  a b \t\r\n", "a b"}, {"", ""}, {" \t ", ""}, {"x", "x"}, {"\tx = y ", "x = y"},
    };
    for (const auto& [in, out] : cases) {
        // keybinds_trim edits its argument in place, so each literal is first copied into a
        // writable buffer. A new case has to fit in 32 bytes including its terminator.
        char buffer[32];
        std::strcpy(buffer, in);
        keybinds_trim(buffer);
        EXPECT_STREQ(buffer, out);
    }
}

TEST_F(KeybindsFile, KeyboardPadBits) {
    // Laid out like SDL's keyboard state: one byte per scancode, nonzero while the key is held.
    // Keys of both players are set together below, so each player must pick out only its own.
    uint8_t state[SDL_NUM_SCANCODES] = {};
    EXPECT_EQ(keyboard_pad_bits(state, 1), 0);
    state[SDL_SCANCODE_Z] = 1;
    state[SDL_SCANCODE_RETURN] = 1;
    state[SDL_SCANCODE_LEFT] = 1;
    state[SDL_SCANCODE_W] = 1;
    state[SDL_SCANCODE_RSHIFT] = 1;
    EXPECT_EQ(keyboard_pad_bits(state, 1), PAD_A | PAD_START | PAD_LEFT);
    EXPECT_EQ(keyboard_pad_bits(state, 2), PAD_UP | PAD_SELECT);
    EXPECT_EQ(keyboard_pad_bits(state, 0), PAD_UP | PAD_SELECT) << "anything but 1 is player 2";
    EXPECT_EQ(keyboard_pad_bits(nullptr, 1), 0);
    // An unknown scancode binds nothing, even with the unknown entry set.
    keybinds.keys[0].keys[B] = SDL_SCANCODE_UNKNOWN;
    // SDL_SCANCODE_UNKNOWN is 0, which is a valid index into the array. Without a special case, an
    // unbound button would read that entry and appear pressed. The mask with PAD_B is needed
    // because the other keys are still held.
    state[SDL_SCANCODE_UNKNOWN] = 1;
    EXPECT_EQ(keyboard_pad_bits(state, 1) & PAD_B, 0);
}

// Controllers on SDL's virtual joysticks.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        keybinds_reset_for_tests();
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Drops whatever SDL queued while starting up, so the first pump() sees only events the
        // test itself caused.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The controller handles belong to SDL, so they have to be closed while SDL is still
        // running; SDL_Quit comes after.
        controllers_close_all();
        SDL_Quit();
        keybinds_reset_for_tests();
    }

    // Attaches a virtual game controller; returns its device index.
    static int attach() {
        // The device gets the full set of axes and buttons, so SDL's controller numbers can serve
        // directly as joystick indexes in press() and stick(). Attaching only queues an event: no
        // slot is filled until pump() or controllers_init() runs.
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    // Feeds every pending event to the hot-plug handler; returns what it printed.
    static std::string pump() {
        testsupport::capture_stdout();
        SDL_Event e;
        while (SDL_PollEvent(&e)) controllers_handle_event(&e);
        return testsupport::captured_stdout();
    }

    static SDL_Joystick* joystick(int player) {
        // Players count from 1 and slots from 0. The slot must already hold an open controller, so
        // a test calls attach() and then pump() before press() or stick().
        return SDL_GameControllerGetJoystick(controller_slots.controller[player - 1]);
    }
    static void press(int player, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick(player), b, down ? 1 : 0);
        // SDL applies values set on a virtual joystick at the next update. Without this call
        // gamepad_pad_bits would still see the old state.
        SDL_GameControllerUpdate();
    }
    static void stick(int player, int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(joystick(player), SDL_CONTROLLER_AXIS_LEFTX, x);
        // Positive y points down, as on a real stick in SDL, so a positive value is expected to
        // give PAD_DOWN.
        SDL_JoystickSetVirtualAxis(joystick(player), SDL_CONTROLLER_AXIS_LEFTY, y);
        SDL_GameControllerUpdate();
    }
};

TEST_F(Controllers, InitWithoutControllersSaysSo) {
    testsupport::capture_stdout();
    controllers_init();
    EXPECT_EQ(testsupport::captured_stdout(),
              "[Controller] No gamepad detected; keyboard active. Plug one in anytime.\n");
    EXPECT_EQ(controllers_count(), 0);
    EXPECT_EQ(gamepad_pad_bits(1), 0);
    EXPECT_EQ(gamepad_pad_bits(2), 0);
}

TEST_F(Controllers, InitOpensThePresentOnesAndTheirAddedEventsAreIgnored) {
    attach();
    attach();
    // The two attach() calls have left their added events in the queue, while controllers_init
    // opens the same devices directly. Each controller is therefore announced twice, and pump()
    // below delivers the second announcement.
    testsupport::capture_stdout();
    controllers_init();
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[Controller] P1 connected: "), std::string::npos) << out;
    EXPECT_NE(out.find("[Controller] P2 connected: "), std::string::npos) << out;
    EXPECT_EQ(controllers_count(), 2);
    EXPECT_EQ(pump(), "") << "the added events of controllers already held open nothing";
    EXPECT_EQ(controllers_count(), 2);
}

TEST_F(Controllers, HotPlugFillsTwoSlotsIgnoresAThirdAndNeverCompacts) {
    attach();
    std::string out = pump();
    EXPECT_EQ(out.rfind("[Controller] P1 connected: ", 0), 0u) << out;
    // The name is taken to the end of the output, so it includes the trailing newline. That is why
    // the messages expected below add none, and it works because all the virtual controllers share
    // one name.
    const std::string name = out.substr(std::strlen("[Controller] P1 connected: "));
    attach();
    EXPECT_EQ(pump(), "[Controller] P2 connected: " + name);
    // The instance id stays with a device for as long as it is attached, while device indexes
    // shift when another is removed. It therefore proves that slot 2 still holds the same
    // controller later on.
    const int32_t p2_id = controller_slots.instance_id[1];
    attach();
    EXPECT_EQ(pump(), "") << "a third controller is not opened and prints nothing";
    EXPECT_EQ(controllers_count(), 2);

    // Player 1's controller goes away: player 2 keeps its slot.
    SDL_JoystickDetachVirtual(0);
    // Detaching takes a device index, and 0 is the first one attached, which is player 1's. Only
    // the disconnect line is printed: the third controller, attached but never opened, is not
    // moved into the free slot.
    EXPECT_EQ(pump(), "[Controller] P1 disconnected: " + name);
    EXPECT_EQ(controllers_count(), 1);
    EXPECT_EQ(controller_slots.controller[0], nullptr);
    EXPECT_EQ(controller_slots.instance_id[1], p2_id);

    // The next one plugged in becomes player 1.
    attach();
    EXPECT_EQ(pump(), "[Controller] P1 connected: " + name);
    EXPECT_EQ(controllers_count(), 2);
}

TEST_F(Controllers, PadBitsFromButtonsAndStick) {
    attach();
    pump();
    // ASSERT rather than EXPECT, because every press() and stick() below uses this slot and cannot
    // work without an open controller.
    ASSERT_NE(controller_slots.controller[0], nullptr);
    EXPECT_EQ(gamepad_pad_bits(1), 0);
    EXPECT_EQ(gamepad_pad_bits(0), 0);
    EXPECT_EQ(gamepad_pad_bits(3), 0);
    EXPECT_EQ(gamepad_pad_bits(2), 0) << "no controller in slot 2";

    struct Case {
        SDL_GameControllerButton button;
        uint8_t bits;
    };
    // Follows the default bindings, where two buttons each give A and B. Guide is bound to nothing
    // and must give no bits.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_A},          {SDL_CONTROLLER_BUTTON_B, PAD_A},
        {SDL_CONTROLLER_BUTTON_X, PAD_B},          {SDL_CONTROLLER_BUTTON_Y, PAD_B},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_SELECT},  {SDL_CONTROLLER_BUTTON_START, PAD_START},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const Case& c : cases) {
        press(1, c.button, true);
        EXPECT_EQ(gamepad_pad_bits(1), c.bits) << "button " << c.button;
        // Releases the button again, otherwise its bit would still be set when the next row is
        // compared.
        press(1, c.button, false);
    }
    press(1, SDL_CONTROLLER_BUTTON_A, true);
    press(1, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(gamepad_pad_bits(1), PAD_A | PAD_START);
    press(1, SDL_CONTROLLER_BUTTON_A, false);
    press(1, SDL_CONTROLLER_BUTTON_START, false);

    // Deadzone 16000: strict comparisons on both sides.
    struct StickCase {
        int16_t x, y;
        uint8_t bits;
    };
    // 16000 itself is still at rest and 16001 counts. The two axes are judged separately, so a
    // diagonal gives two bits, and the rows with -32768 and 32767 cover both ends of the axis
    // range.
    const StickCase sticks[] = {
        {16000, 0, 0},       {16001, 0, PAD_RIGHT}, {-16000, 0, 0},          {-16001, 0, PAD_LEFT},
        {0, 16000, 0},       {0, 16001, PAD_DOWN},  {0, -16001, PAD_UP},     {32767, -32768, PAD_RIGHT | PAD_UP},
        {-32768, 32767, PAD_LEFT | PAD_DOWN},
    };
    for (const StickCase& s : sticks) {
        stick(1, s.x, s.y);
        EXPECT_EQ(gamepad_pad_bits(1), s.bits) << s.x << "," << s.y;
    }

    // Right unbound on the controller: the stick still gives Right while analog is on.
    keybinds.gamepad[0].buttons[RIGHT] = 0;
    press(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    // Centres the stick, which the last table row left at lower left. The d-pad button stays held
    // from here to the end of the test and must give nothing, because its binding is now empty.
    stick(1, 0, 0);
    EXPECT_EQ(gamepad_pad_bits(1), 0);
    stick(1, 20000, 0);
    EXPECT_EQ(gamepad_pad_bits(1), PAD_RIGHT);
    keybinds.gamepad[0].analog = 0;
    // The stick is still at 20000 and the d-pad button is still down, so switching analog off
    // takes away the last source of Right.
    EXPECT_EQ(gamepad_pad_bits(1), 0);
}

TEST_F(Controllers, SecondPlayerUsesItsOwnBindings) {
    attach();
    attach();
    pump();
    // Replaces the default "a,b" mask instead of adding to it, so button A no longer counts for
    // player 2. Together with analog off, the press and the stick push below must both give no
    // bits.
    keybinds.gamepad[1].buttons[A] = 1u << SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    keybinds.gamepad[1].analog = 0;
    press(2, SDL_CONTROLLER_BUTTON_A, true);
    stick(2, 30000, 0);
    EXPECT_EQ(gamepad_pad_bits(2), 0);
    EXPECT_EQ(gamepad_pad_bits(1), 0);
    press(2, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    EXPECT_EQ(gamepad_pad_bits(2), PAD_A);
}

// Light gun.
class ZapperHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The light gun state and the bindings are both globals, and the tests here write to both,
        // so both are reset before and after each test.
        testsupport::reset_runtime();
        keybinds_reset_for_tests();
    }
    void TearDown() override {
        keybinds_reset_for_tests();
        testsupport::reset_runtime();
    }
};

TEST_F(ZapperHost, AimFromMouseWithLetterboxingAndClamping) {
    struct Case {
        float mx, my, ow, oh, ww, wh;
        int32_t x, y;
    };
    // The mouse position is scaled from window to output pixels, then mapped onto the centred
    // 256x240 picture. With 200,100 and an output twice the window it becomes 400,200; at scale 6
    // that is 66,33. In a window 1000 wide at scale 3 the picture is 768 wide with bars of 116, so
    // 500 gives (500 - 116) / 3 = 128.
    const Case cases[] = {
        {0, 0, 768, 720, 768, 720, 0, 0},
        {384, 360, 768, 720, 768, 720, 128, 120},
        {767, 719, 768, 720, 768, 720, 255, 239},
        {200, 100, 1536, 1440, 768, 720, 66, 33},         // high-DPI output twice the window
        {100, 360, 1000, 720, 1000, 720, 0, 120},         // left of the picture: clamped to 0
        {500, 360, 1000, 720, 1000, 720, 128, 120},       // centred in a wide window
        {999, 719, 1000, 720, 1000, 720, 255, 239},       // right bar: clamped to 255
        {-50, -50, 768, 720, 768, 720, 0, 0},
        {1e9f, 1e9f, 768, 720, 768, 720, 255, 239},
    };
    for (const Case& c : cases) {
        // Starts outside the valid range, so a call that leaves the outputs unwritten fails the
        // comparison.
        int32_t x = -1, y = -1;
        zapper_aim_from_mouse(c.mx, c.my, c.ow, c.oh, c.ww, c.wh, 256, &x, &y);
        EXPECT_EQ(x, c.x) << c.mx << "," << c.my;
        EXPECT_EQ(y, c.y) << c.mx << "," << c.my;
    }
    int32_t x = 7, y = 9;
    // A size of zero leaves nothing to scale by, so the call must return without writing to x or
    // y.
    zapper_aim_from_mouse(10, 10, 0, 0, 0, 0, 256, &x, &y);
    EXPECT_EQ(x, 7) << "no output size: the aim stays";
    EXPECT_EQ(y, 9);
}

TEST_F(ZapperHost, CrosshairOnlyWhenSwitchedOnAndClippedAtTheEdges) {
    // Static because the buffer takes 245760 bytes, which is a lot for the stack. Pixels are
    // addressed as row * 256 + column.
    static uint32_t fb[256 * 240];
    auto count = [](uint32_t colour) {
        int n = 0;
        for (uint32_t p : fb) n += p == colour;
        return n;
    };
    std::fill(std::begin(fb), std::end(fb), 0xFF000000u);
    light_gun.aim_x = 100;
    light_gun.aim_y = 100;
    zapper_draw_crosshair(fb, 256);
    EXPECT_EQ(count(0xFFFFFFFFu), 0) << "light gun off";
    light_gun.enabled = 1;
    keybinds.zapper.mouse = 1;
    zapper_draw_crosshair(fb, 256);
    EXPECT_EQ(count(0xFFFFFFFFu), 0) << "crosshair off";

    keybinds.zapper.crosshair = 1;
    zapper_draw_crosshair(fb, 256);
    // Each line of the cross runs 5 pixels either side of the aim point, 95 to 105, which is 11
    // pixels. The two lines share the centre, so 11 + 11 - 1 = 21.
    EXPECT_EQ(count(0xFFFFFFFFu), 21);
    EXPECT_EQ(fb[100 * 256 + 95], 0xFFFFFFFFu);
    EXPECT_EQ(fb[100 * 256 + 105], 0xFFFFFFFFu);
    EXPECT_EQ(fb[95 * 256 + 100], 0xFFFFFFFFu);
    // One pixel beyond the left arm, and on the next line a diagonal neighbour of the centre: both
    // must keep the background colour.
    EXPECT_EQ(fb[100 * 256 + 94], 0xFF000000u);
    EXPECT_EQ(fb[101 * 256 + 101], 0xFF000000u);

    std::fill(std::begin(fb), std::end(fb), 0xFF000000u);
    // The aim moves to the bottom left corner, where only the right and upper arms fit. That
    // leaves 5 + 5 = 10 red pixels, plus the centre, which is not drawn in red.
    light_gun.trigger = 1;
    light_gun.aim_x = 0;
    light_gun.aim_y = 239;
    zapper_draw_crosshair(fb, 256);
    EXPECT_EQ(count(0xFFFF0000u), 10) << "red while the trigger is held, clipped arms";
    EXPECT_EQ(fb[239 * 256], 0xFFFFFFFFu) << "centre stays white";
}

TEST_F(ZapperHost, StartupRegistersTheRerenderOnlyWhenEnabled) {
    testsupport::capture_stdout();
    // After the reset the light gun is off, so startup must print nothing and leave the callback
    // null.
    zapper_startup();
    EXPECT_EQ(testsupport::captured_stdout(), "");
    EXPECT_EQ(light_gun.rerender, nullptr);
    light_gun.enabled = 1;
    keybinds.zapper.mouse = 1;
    testsupport::capture_stdout();
    zapper_startup();
    EXPECT_EQ(testsupport::captured_stdout(), "[Zapper] Mouse mode enabled \xE2\x80\x94 left click to shoot\n");
    EXPECT_EQ(light_gun.rerender, zapper_rerender);

    // The re-render draws the current memories into the host framebuffer and notes it.
    host_video.framebuffer[0] = 0x12345678u;
    ppu_regs.mask = 0x18;
    // Pixel 0 was given a marker value, so any drawing over the picture shows up as a change
    // there.
    zapper_rerender();
    EXPECT_NE(host_video.framebuffer[0], 0x12345678u);
    // The pointers are equal, so the light gun reads the host's own framebuffer and not a copy of
    // it.
    EXPECT_EQ(light_gun.framebuffer, host_video.framebuffer);
}

}  // namespace
