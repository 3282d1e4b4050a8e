// Arbitrary bytes as "keybinds.ini": every binding read stays one the input
// code can use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "host/keybinds.h"
#include "tests/fuzz/corpus.h"

namespace {

// The path every input starts with; check() compares against it after the read.
char file_path[KEYBINDS_PATH_CAPACITY];

// Returns the first broken rule, or an empty string if all hold. Scancodes must stay below
// SDL_NUM_SCANCODES because SDL's keyboard state is an array indexed by them.
std::string check() {
    for (const KeyBindings& k : keybinds.keys)
        for (int32_t code : k.keys)
            if (code < 0 || code >= SDL_NUM_SCANCODES) return "scancode outside SDL's range";
    for (const GamepadBindings& g : keybinds.gamepad) {
        if (g.analog != 0 && g.analog != 1) return "analog not 0 or 1";
    }
    if (keybinds.zapper.mouse > 1 || keybinds.zapper.crosshair > 1) return "light-gun switch not 0 or 1";
    if (std::strcmp(keybinds.path, file_path) != 0) return "the file's path changed";
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::strcpy(file_path, "keybinds.ini");
    const std::string seeds = fuzzseed::fresh_seed_dir();
    fuzzseed::write_seed(seeds, "players",
                         "[player1]\na = X\nb = Z\nselect = Right Shift\nstart = enter\nup = Up\n"
                         "[player2]\nleft = backslash\nright = NoSuchKey\n");
    fuzzseed::write_seed(seeds, "gamepads",
                         "[gamepad1]\ndeadzone = 8000\nanalog = YES\na = a, b\tx\n"
                         "[gamepad2]\nstart = none\ndeadzone = -5\n[zapper]\nmouse = 1\ncrosshair = true\n");
    // Malformed lines: an unclosed section, a missing key or value, an unknown section and a name
    // without "=".
    fuzzseed::write_seed(seeds, "odd", "; comment\n[player1\n a=\n=b\n[unknown]\na = X\r\n[zapper]\nmouse\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bindings are global, so each input starts from the reset ones. The path is set after the
    // reset, so a difference found later comes from the read.
    keybinds_reset_for_tests();
    std::strcpy(keybinds.path, file_path);
    // An empty input opens no stream, since fmemopen may refuse a size of zero; check() then
    // judges the reset bindings.
    if (size) {
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (!f) return 0;
        keybinds_read(f);
        std::fclose(f);
    }
    const std::string problem = check();
    if (!problem.empty()) {
        std::fprintf(stderr, "keybinds.ini input: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
