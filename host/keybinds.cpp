// Keyboard and game-controller bindings, controller slots, and the light gun.
#include "host/keybinds.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/sdl_text.h"
#include "runtime/input.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/output_guard.h"

// Turns keys, game-controller buttons and the mouse into the pad bits and light-gun state that the
// game reads. The global keybinds starts with built-in defaults; keybinds_init finds the ini file
// beside the program and either lays its entries over those defaults or writes a new file from
// them. Controllers live in controller_slots, filled and emptied by controllers_init and the SDL
// device events, and a slot's position decides its player. The pad functions then look up both
// globals on each call, while the zapper functions map the mouse into frame pixels in light_gun,
// which the crosshair is drawn from.
const char* const pad_button_names[PAD_BUTTON_COUNT] = {"a", "b", "select", "start", "up", "down", "left", "right"};
// Runs parallel to pad_button_names: index k means the same button in both, in the key and button
// arrays of keybinds, and in the default tables below. Reordering one without the others would
// swap buttons without an error.
const uint8_t pad_button_bits[PAD_BUTTON_COUNT] = {PAD_A, PAD_B,  PAD_SELECT, PAD_START,
                                                   PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};

namespace {

constexpr int LINE_CAPACITY = 256;       // lines of up to 255 characters
constexpr int LIST_CAPACITY = 160;       // button lists of up to 159 characters
constexpr int FLAG_CAPACITY = 16;        // "analog" looks at 15 characters
constexpr int MAX_DIRECTORY_CHARS = 498; // directory part kept before "keybinds.ini"
constexpr const char* FILE_NAME = "keybinds.ini";
constexpr int DEFAULT_DEADZONE = 16000;

// One mask per pad button, in the order of pad_button_names, with bit b standing for SDL
// controller button b. More than one bit means that any of those buttons presses the pad button,
// so A answers to both the A and B buttons of the controller.
constexpr GamepadBindings DEFAULT_GAMEPAD = {
    {1u << SDL_CONTROLLER_BUTTON_A | 1u << SDL_CONTROLLER_BUTTON_B,
     1u << SDL_CONTROLLER_BUTTON_X | 1u << SDL_CONTROLLER_BUTTON_Y, 1u << SDL_CONTROLLER_BUTTON_BACK,
     1u << SDL_CONTROLLER_BUTTON_START, 1u << SDL_CONTROLLER_BUTTON_DPAD_UP, 1u << SDL_CONTROLLER_BUTTON_DPAD_DOWN,
     1u << SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1u << SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    DEFAULT_DEADZONE,
    1,
};

// Player 1's keys, player 2's keys, one gamepad set for each player, the mouse and crosshair
// switches (both off), and an empty path, which means that no file has been located yet.
constexpr Keybinds DEFAULT_KEYBINDS = {
    {{{SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN,
       SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}},
     {{SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_W, SDL_SCANCODE_S,
       SDL_SCANCODE_A, SDL_SCANCODE_D}}},
    {DEFAULT_GAMEPAD, DEFAULT_GAMEPAD},
    {0, 0},
    "",
};

// Key names that SDL may not know, tried after SDL's own lookup.
struct KeyAlias {
    const char* name;
    int32_t scancode;
};
// Names must be lower case here, since set_key lower-cases the value before it compares.
constexpr KeyAlias KEY_ALIASES[] = {
    {"enter", SDL_SCANCODE_RETURN}, {"return", SDL_SCANCODE_RETURN}, {"tab", SDL_SCANCODE_TAB},
    {"space", SDL_SCANCODE_SPACE},  {"lshift", SDL_SCANCODE_LSHIFT}, {"rshift", SDL_SCANCODE_RSHIFT},
    {"backslash", SDL_SCANCODE_BACKSLASH}, {"escape", SDL_SCANCODE_ESCAPE},
};

// SECTION_NONE covers both the lines before the first header and those under an unknown one;
// apply_line drops them.
enum Section { SECTION_NONE, SECTION_PLAYER1, SECTION_PLAYER2, SECTION_ZAPPER, SECTION_GAMEPAD1, SECTION_GAMEPAD2 };

const char* const DEFAULT_HEADER =
    "# NES Controller Keybinds\n"
    "# Edit key names to customize. Use SDL key names.\n"
    "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
    "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
    "\n";

// Fixed text, not made from keybinds as the key and gamepad sections are: a change to the zapper
// defaults has to be made here too.
const char* const DEFAULT_ZAPPER =
    "[zapper]\n"
    "# Set mouse = true to use the mouse as a Zapper light gun.\n"
    "# Left click = trigger, mouse position = aim point.\n"
    "mouse = false\n"
    "# Set crosshair = true to show a crosshair at the aim point.\n"
    "crosshair = false\n"
    "\n";

const char* const DEFAULT_GAMEPAD_NOTES =
    "# Gamepad bindings (SDL game-controller button names).\n"
    "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
    "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
    "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
    "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
    "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
    "\n";

void lower_case(char* text) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte of a non-ASCII
    // name can be.
    for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

// Copies at most capacity - 1 characters, lower-cased.
void copy_lower(char* out, const char* in, size_t capacity) {
    std::strncpy(out, in, capacity - 1);
    // strncpy leaves no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    out[capacity - 1] = 0;
    lower_case(out);
}

// Exact match against lower-case names, so the caller lower-cases the key first, as keybinds_read
// does. Returns -1 for an unknown name.
int button_index(const char* key) {
    for (int k = 0; k < PAD_BUTTON_COUNT; ++k)
        if (std::strcmp(key, pad_button_names[k]) == 0) return k;
    return -1;
}

// Any other word, "on" included, counts as false rather than leaving the setting as it was.
bool is_true(const char* lowered) {
    return std::strcmp(lowered, "true") == 0 || std::strcmp(lowered, "1") == 0 || std::strcmp(lowered, "yes") == 0;
}

// Case counts here: keybinds_read lower-cases keys but not section names, so "[Player1]" gives
// SECTION_NONE and its entries are ignored.
Section section_named(const char* name) {
    if (std::strcmp(name, "player1") == 0) return SECTION_PLAYER1;
    if (std::strcmp(name, "player2") == 0) return SECTION_PLAYER2;
    if (std::strcmp(name, "zapper") == 0) return SECTION_ZAPPER;
    if (std::strcmp(name, "gamepad1") == 0) return SECTION_GAMEPAD1;
    if (std::strcmp(name, "gamepad2") == 0) return SECTION_GAMEPAD2;
    return SECTION_NONE;
}

// Tries SDL's key names first, then the aliases. A name neither knows leaves the binding as it
// was, so a misspelt key keeps its default instead of becoming unbound.
void set_key(KeyBindings& bindings, int button, const char* value) {
    SDL_Scancode code = SDL_GetScancodeFromName(value);
    if (code != SDL_SCANCODE_UNKNOWN) {
        bindings.keys[button] = code;
        return;
    }
    char lowered[LINE_CAPACITY];
    copy_lower(lowered, value, sizeof lowered);
    for (const KeyAlias& alias : KEY_ALIASES) {
        if (std::strcmp(lowered, alias.name) == 0) {
            bindings.keys[button] = alias.scancode;
            return;
        }
    }
}

// A decimal number clamped to 0-32767; text without a number changes nothing.
void set_deadzone(GamepadBindings& bindings, const char* value) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(value, &end, 10);
    // strtol stops at the first character that is no digit, so "12abc" gives 12, and it saturates
    // on overflow, so a huge number still ends at DEADZONE_MAX.
    if (end == value) return;
    if (n < 0) n = 0;
    if (n > DEADZONE_MAX) n = DEADZONE_MAX;
    bindings.deadzone = static_cast<int32_t>(n);
}

// Builds the mask of a list separated by commas, spaces or tabs. Names SDL doesn't know add no
// bit, which is how "none" unbinds: it yields 0. For example "a, b" sets bits 0 and 1, giving 3.
uint32_t button_list_mask(const char* value) {
    char list[LIST_CAPACITY];
    copy_lower(list, value, sizeof list);
    uint32_t mask = 0;
    char* p = list;
    while (*p) {
        p += std::strspn(p, ", \t");
        if (!*p) break;
        char* piece = p;
        p += std::strcspn(p, ", \t");
        // Ends the name in place and steps past the separator; at the end of the list p stays on
        // the terminator, which stops the loop.
        if (*p) *p++ = 0;
        const int b = SDL_GameControllerGetButtonFromString(piece);
        // SDL returns -1 for an unknown name, and a shift by a negative count or by 32 and more
        // would be undefined.
        if (b >= 0 && b < 32) mask |= 1u << b;
    }
    return mask;
}

// Stores one entry in keybinds. The key must come trimmed and lower-cased; the value keeps its
// case, and each branch lowers its own copy where it needs to. Unknown keys are ignored, and a
// later entry for the same setting overrides an earlier one.
void apply_line(Section section, const char* key, const char* value) {
    switch (section) {
        case SECTION_PLAYER1:
        case SECTION_PLAYER2: {
            int button = button_index(key);
            if (button >= 0) set_key(keybinds.keys[section == SECTION_PLAYER1 ? 0 : 1], button, value);
            break;
        }
        case SECTION_ZAPPER: {
            char lowered[LINE_CAPACITY];
            copy_lower(lowered, value, sizeof lowered);
            if (std::strcmp(key, "mouse") == 0) keybinds.zapper.mouse = is_true(lowered);
            if (std::strcmp(key, "crosshair") == 0) keybinds.zapper.crosshair = is_true(lowered);
            break;
        }
        case SECTION_GAMEPAD1:
        case SECTION_GAMEPAD2: {
            GamepadBindings& pad = keybinds.gamepad[section == SECTION_GAMEPAD1 ? 0 : 1];
            if (std::strcmp(key, "deadzone") == 0) {
                set_deadzone(pad, value);
            } else if (std::strcmp(key, "analog") == 0) {
                char flag[FLAG_CAPACITY];
                copy_lower(flag, value, sizeof flag);
                pad.analog = is_true(flag);
            } else {
                int button = button_index(key);
                // Unlike a keyboard entry, a list without a known name does replace the old
                // binding, with an empty mask.
                if (button >= 0) pad.buttons[button] = button_list_mask(value);
            }
            break;
        }
        case SECTION_NONE:
            break;
    }
}

// Writes the keys and gamepads from the current keybinds, so it describes the defaults only while
// nothing has changed them; keybinds_init calls it when no file was read.
void write_default_file(FILE* f) {
    std::fputs(DEFAULT_HEADER, f);
    const char* const players[2] = {"player1", "player2"};
    for (int p = 0; p < 2; ++p) {
        std::fprintf(f, "[%s]\n", players[p]);
        for (int k = 0; k < PAD_BUTTON_COUNT; ++k) {
            const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(keybinds.keys[p].keys[k]));
            // SDL gives an empty string for a scancode without a name. "Unknown" fills the entry,
            // and set_key leaves the binding alone when it reads it back.
            std::fprintf(f, "%s = %s\n", pad_button_names[k], name && *name ? name : "Unknown");
        }
        std::fputs("\n", f);
    }
    std::fputs(DEFAULT_ZAPPER, f);
    std::fputs(DEFAULT_GAMEPAD_NOTES, f);
    keybinds_write_gamepad_section(f, "gamepad1", keybinds.gamepad[0]);
    keybinds_write_gamepad_section(f, "gamepad2", keybinds.gamepad[1]);
}

// The lowest free slot, so when player 1's controller is unplugged, the next one to connect
// becomes player 1 even if player 2's is still there. Returns -1 when no slot is free.
int free_slot() {
    for (int s = 0; s < CONTROLLER_SLOTS; ++s)
        if (!controller_slots.controller[s]) return s;
    return -1;
}

bool instance_held(SDL_JoystickID id) {
    for (int s = 0; s < CONTROLLER_SLOTS; ++s)
        if (controller_slots.controller[s] && controller_slots.instance_id[s] == id) return true;
    return false;
}

const char* controller_name(SDL_GameController* c) {
    const char* name = SDL_GameControllerName(c);
    return name ? name : "Unknown";
}

float clamp_float(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Keybinds keybinds = DEFAULT_KEYBINDS;
ControllerSlots controller_slots;

// Empties the slots without closing their handles, so open controllers need controllers_close_all
// first. The light gun's state is not touched.
void keybinds_reset_for_tests() {
    keybinds = DEFAULT_KEYBINDS;
    controller_slots = ControllerSlots{};
}

// Trims in place at both ends. The tail goes first, so text of spaces alone is already empty when
// the front is scanned, and that scan stops at the terminator.
void keybinds_trim(char* text) {
    size_t len = std::strlen(text);
    while (len > 0 && std::isspace(static_cast<unsigned char>(text[len - 1]))) text[--len] = 0;
    size_t start = 0;
    while (std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // The + 1 moves the terminator too. "  a b " has length 5 once its tail is cut and starts at
    // 2, so 4 bytes move: "a b" and its NUL.
    if (start > 0) std::memmove(text, text + start, len - start + 1);
}

// Puts the file beside the program: "/opt/game/run" gives "/opt/game/keybinds.ini". A null path,
// or one without a separator, gives the bare name, which is relative to the current directory. An
// empty keybinds.path afterwards means there is no file to use.
void keybinds_locate(const char* program_path) {
    keybinds.path[0] = 0;
    const char* separator = nullptr;
    if (program_path) {
        for (const char* p = program_path; *p; ++p)
            if (*p == '/' || *p == '\\') separator = p;
    }
    if (separator) {
        // The + 1 keeps the separator itself, so the file name can be appended directly.
        size_t dir_len = static_cast<size_t>(separator - program_path) + 1;
        if (dir_len > static_cast<size_t>(MAX_DIRECTORY_CHARS)) return;  // no file: the defaults
        std::memcpy(keybinds.path, program_path, dir_len);
        std::strcpy(keybinds.path + dir_len, FILE_NAME);
    } else {
        std::strcpy(keybinds.path, FILE_NAME);
    }
}

// Reads the file if it can be opened, and creates it only when nothing has that name. Either way
// the game has usable bindings afterwards, since entries that are missing or refused leave the
// defaults in place.
void keybinds_init(const char* program_path) {
    keybinds_locate(program_path);
    if (!keybinds.path[0]) return;  // defaults, silently
    if (FILE* f = fopen_regular(keybinds.path)) {
        keybinds_read(f);
        std::fclose(f);
        std::printf("[Keybinds] Loaded %s\n", printable(keybinds.path).c_str());
        return;
    }
    struct stat st;
    // lstat looks at the name itself, not at a link's target, so a dangling link counts as
    // existing and is not replaced. Only ENOENT shows that the name is free.
    if (lstat(keybinds.path, &st) == 0 || errno != ENOENT) {
        // Unreadable, or no regular file: the user's file stays as it is.
        std::fprintf(stderr, "[Keybinds] Cannot read %s: using the default bindings\n",
                     printable(keybinds.path).c_str());
        return;
    }
    if (!write_file_replacing(
            keybinds.path, "Keybinds",
            [](FILE* f) {
                write_default_file(f);
                // write_default_file does not check its single writes; the stream's error flag
                // stays set once one has failed, so one test at the end covers them.
                return std::ferror(f) == 0;
            },
            GUARD_ALL & ~GUARD_KEYBINDS, Failure::NotCounted))
        return;
    std::printf("[Keybinds] Generated %s\n", printable(keybinds.path).c_str());
}

// Reads the entries into keybinds on top of what is there. Bad lines are skipped one at a time and
// do not stop the rest, and the current section carries over them.
void keybinds_read(FILE* f) {
    char line[LINE_CAPACITY + 1];
    Section section = SECTION_NONE;
    int number = 0;
    TextLine got;
    // A byte order mark left in place would hide the first character of the first line, so a
    // "[player1]" there would not be seen as a header.
    skip_utf8_bom(f);
    while ((got = read_text_line(f, line, LINE_CAPACITY - 1)) != TextLine::End) {
        // Counts every line, also skipped and blank ones, so the number in a message matches the
        // one an editor shows.
        number += 1;
        if (got == TextLine::TooLong) {
            std::fprintf(stderr, "[Keybinds] Line %d of %s is longer than %d characters; skipped\n", number,
                         printable(keybinds.path).c_str(), LINE_CAPACITY - 1);
            continue;
        }
        if (got == TextLine::HasNul) {
            std::fprintf(stderr, "[Keybinds] Line %d of %s holds a NUL byte; skipped\n", number,
                         printable(keybinds.path).c_str());
            continue;
        }
        keybinds_trim(line);
        // Only the first character marks a comment. A "#" or ";" after a value is part of that
        // value, which lets "a = ;" name the semicolon key.
        if (line[0] == 0 || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            char* name = line + 1;
            // Anything after the "]" is dropped, and a header without one is taken to the end of
            // the line.
            if (char* close = std::strchr(name, ']')) *close = 0;
            section = section_named(name);
            continue;
        }
        // The first "=" splits the line, so a value may contain further ones, as in "a = =".
        char* eq = std::strchr(line, '=');
        if (!eq) continue;
        *eq = 0;
        char* key = line;
        char* value = eq + 1;
        // Splitting leaves the spaces around "=" on both halves; they must go before the names are
        // compared.
        keybinds_trim(key);
        keybinds_trim(value);
        lower_case(key);
        apply_line(section, key, value);
    }
}

// Writes the form that button_list_mask reads back: names joined by commas, or "none" for an empty
// mask. Bits 0 and 1 become "a,b".
void keybinds_write_gamepad_section(FILE* f, const char* section, const GamepadBindings& bindings) {
    std::fprintf(f, "[%s]\n", section);
    for (int k = 0; k < PAD_BUTTON_COUNT; ++k) {
        char list[LIST_CAPACITY] = "";
        size_t len = 0;
        for (int b = 0; b < GAMEPAD_BUTTON_LIMIT; ++b) {
            if (!(bindings.buttons[k] & (1u << b))) continue;
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
            if (!name) continue;
            size_t need = std::strlen(name) + (len ? 1 : 0);
            // need counts the name and its comma; one byte of the buffer is kept for the
            // terminator. A list that would not fit is cut at a whole name.
            if (len + need > sizeof list - 1) break;
            if (len) list[len++] = ',';
            std::strcpy(list + len, name);
            len += std::strlen(name);
        }
        std::fprintf(f, "%s = %s\n", pad_button_names[k], len ? list : "none");
    }
    std::fprintf(f, "deadzone = %d\n", bindings.deadzone);
    std::fprintf(f, "analog = %s\n", bindings.analog ? "true" : "false");
    std::fputs("\n", f);
}

// keyboard_state is indexed by scancode, as SDL_GetKeyboardState returns it; null gives no
// buttons. Any player other than 1 gets the second set of keys.
uint8_t keyboard_pad_bits(const uint8_t* keyboard_state, int player) {
    if (!keyboard_state) return 0;
    const KeyBindings& bindings = keybinds.keys[player == 1 ? 0 : 1];
    uint8_t bits = 0;
    for (int k = 0; k < PAD_BUTTON_COUNT; ++k) {
        const int32_t code = bindings.keys[k];
        // Code 0 is SDL's unknown scancode and counts as unbound; the upper bound keeps the index
        // inside SDL's array.
        if (code > 0 && code < SDL_NUM_SCANCODES && keyboard_state[code]) bits |= pad_button_bits[k];
    }
    return bits;
}

// Combines the buttons and the left stick of the controller in the player's slot. Player 1 is slot
// 0 and player 2 slot 1; another number or an empty slot gives no bits.
uint8_t gamepad_pad_bits(int player) {
    if (player != 1 && player != 2) return 0;
    SDL_GameController* c = controller_slots.controller[player - 1];
    if (!c) return 0;
    const GamepadBindings& bindings = keybinds.gamepad[player - 1];
    uint8_t bits = 0;
    for (int k = 0; k < PAD_BUTTON_COUNT; ++k) {
        const uint32_t mask = bindings.buttons[k];
        if (!mask) continue;
        for (int b = 0; b < GAMEPAD_BUTTON_LIMIT; ++b) {
            if ((mask & (1u << b)) && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) {
                bits |= pad_button_bits[k];
                // One held button of the mask is enough to set the bit.
                break;
            }
        }
    }
    if (bindings.analog) {
        const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        const int d = bindings.deadzone;
        // The comparisons are strict: with a deadzone of 16000, -16000 is still at rest and -16001
        // presses left. SDL's y axis grows downwards, so a negative y is up.
        if (x < -d) bits |= PAD_LEFT;
        if (x > d) bits |= PAD_RIGHT;
        if (y < -d) bits |= PAD_UP;
        if (y > d) bits |= PAD_DOWN;
    }
    return bits;
}

const GamepadBindings& gamepad_bindings_for(int player) { return keybinds.gamepad[player == 1 ? 0 : 1]; }
const KeyBindings& keybinds_player1() { return keybinds.keys[0]; }
int zapper_mouse_enabled() { return keybinds.zapper.mouse; }
int zapper_crosshair_enabled() { return keybinds.zapper.crosshair; }

// Safe to repeat as far as the slots go: a controller already held is not opened again.
// Controllers plugged in later arrive through controllers_handle_event.
void controllers_init() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "[Controller] init failed: %s\n", sdl_error().c_str());
        return;
    }
    const int joysticks = SDL_NumJoysticks();
    for (int i = 0; i < joysticks; ++i) {
        // Device indexes cover plain joysticks too; those without a game-controller mapping are
        // skipped.
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || !instance_held(id)) controller_open(i);
    }
    if (controller_slots.count == 0)
        std::printf("[Controller] No gamepad detected; keyboard active. Plug one in anytime.\n");
}

void controller_open(int device_index) {
    const int slot = free_slot();
    // Checked before opening, so a controller without a slot never leaves a handle that nobody
    // would close.
    if (slot < 0) return;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) {
        std::fprintf(stderr, "[Controller] open failed: %s\n", sdl_error().c_str());
        return;
    }
    controller_slots.controller[slot] = c;
    // The instance id is kept because a device index can shift when devices come and go, and a
    // removal event names the instance.
    controller_slots.instance_id[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    controller_slots.count += 1;
    std::printf("[Controller] P%d connected: %s\n", slot + 1, printable(controller_name(c)).c_str());
    std::fflush(stdout);
}

// The field cdevice.which has two meanings: a device index when a controller is added, an instance
// id when one is removed.
void controllers_handle_event(const SDL_Event* event) {
    if (event->type == SDL_CONTROLLERDEVICEADDED) {
        const int index = event->cdevice.which;
        // SDL also announces controllers that were present at its start, which controllers_init
        // may have opened already; the held check stops one device from taking two slots.
        if (SDL_IsGameController(index) && !instance_held(SDL_JoystickGetDeviceInstanceID(index)))
            controller_open(index);
    } else if (event->type == SDL_CONTROLLERDEVICEREMOVED) {
        for (int s = 0; s < CONTROLLER_SLOTS; ++s) {
            SDL_GameController* c = controller_slots.controller[s];
            if (!c || controller_slots.instance_id[s] != event->cdevice.which) continue;
            // The name is read from the handle, so the message has to come before the close.
            std::printf("[Controller] P%d disconnected: %s\n", s + 1, printable(controller_name(c)).c_str());
            std::fflush(stdout);
            SDL_GameControllerClose(c);
            controller_slots.controller[s] = nullptr;
            controller_slots.instance_id[s] = 0;
            controller_slots.count -= 1;
            break;
        }
    }
}

int controllers_count() { return controller_slots.count; }

// Clears each slot as it closes it, so a second call finds nothing left to close.
void controllers_close_all() {
    for (int s = 0; s < CONTROLLER_SLOTS; ++s) {
        if (controller_slots.controller[s]) SDL_GameControllerClose(controller_slots.controller[s]);
        controller_slots.controller[s] = nullptr;
        controller_slots.instance_id[s] = 0;
    }
    controller_slots.count = 0;
}

void zapper_set_rerender(void (*callback)()) { light_gun.rerender = callback; }

// Draws the frame and hands it to zapper_note_frame, the same pair of steps frame_callback takes,
// so the light gun's view follows the new picture.
void zapper_rerender() {
    ppu_render_frame(host_video.framebuffer);
    zapper_note_frame(host_video.framebuffer);
}

// Needs the bindings loaded and light_gun.enabled decided beforehand; with the gun off, no
// callback is set.
void zapper_startup() {
    if (!light_gun.enabled) return;
    zapper_set_rerender(zapper_rerender);
    if (keybinds.zapper.mouse) std::printf("[Zapper] Mouse mode enabled \xE2\x80\x94 left click to shoot\n");
}

// Maps a mouse position in window units to a frame pixel, undoing the scaling and centring of the
// picture. Take a 640x480 window with 1280x960 output and a 256x240 frame: the scale is min(5, 4)
// = 4, the picture is 1024 wide with bars of 128, and mouse x 320 becomes (640 - 128) / 4 = 128. A
// position on a bar is clamped to the edge.
void zapper_aim_from_mouse(float mx, float my, float out_w, float out_h, float win_w, float win_h, int width,
                           int32_t* aim_x, int32_t* aim_y) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(FRAME_HEIGHT);
    const float s = std::min(out_w / w, out_h / h);
    // Leaves the aim as it was when a size is zero. Written as negations so that a NaN is turned
    // away too.
    if (!(s > 0.0f) || !(win_w > 0.0f) || !(win_h > 0.0f)) return;
    const float x = ((mx * out_w / win_w) - (out_w - w * s) * 0.5f) * w / (w * s);
    const float y = ((my * out_h / win_h) - (out_h - h * s) * 0.5f) * h / (h * s);
    // Clamped before the conversion, so that no value is out of int range.
    *aim_x = static_cast<int32_t>(clamp_float(x, 0.0f, 255.0f));
    *aim_y = static_cast<int32_t>(clamp_float(y, 0.0f, 239.0f));
}

// Takes the aim and trigger from the mouse. Without a renderer the aim stays where it was, but the
// trigger still follows the left button.
void zapper_update_from_mouse(SDL_Window* window, SDL_Renderer* renderer, int width) {
    if (!light_gun.enabled || !keybinds.zapper.mouse || !window) return;
    int mx = 0, my = 0;
    const uint32_t buttons = SDL_GetMouseState(&mx, &my);
    if (renderer) {
        // Output size and window size can differ on high-density displays, so both are asked for.
        // The zeros they start from make zapper_aim_from_mouse keep the old aim if a query fails.
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_GetWindowSize(window, &ww, &wh);
        zapper_aim_from_mouse(static_cast<float>(mx), static_cast<float>(my), static_cast<float>(ow),
                              static_cast<float>(oh), static_cast<float>(ww), static_cast<float>(wh), width,
                              &light_gun.aim_x, &light_gun.aim_y);
    }
    light_gun.trigger = (buttons & SDL_BUTTON_LMASK) ? 1 : 0;
}

// Draws into the framebuffer itself, centred on the aim: four arms of five pixels, whose colour
// changes while the trigger is held, and a centre that does not change.
void zapper_draw_crosshair(uint32_t* framebuffer, int width) {
    if (!light_gun.enabled || !keybinds.zapper.mouse || !keybinds.zapper.crosshair) return;
    const uint32_t colour = light_gun.trigger ? 0xFFFF0000u : 0xFFFFFFFFu;
    auto plot = [&](int x, int y, uint32_t c) {
        // Without the check on x, an arm past the left edge would land at the end of the row
        // above: x = -1 in row 3 is the last pixel of row 2.
        if (x < 0 || x >= width || y < 0 || y >= FRAME_HEIGHT) return;
        framebuffer[y * width + x] = c;
    };
    const int cx = light_gun.aim_x, cy = light_gun.aim_y;
    for (int d = 1; d <= 5; ++d) {
        plot(cx - d, cy, colour);
        plot(cx + d, cy, colour);
        plot(cx, cy - d, colour);
        plot(cx, cy + d, colour);
    }
    plot(cx, cy, 0xFFFFFFFFu);
}
