// Keyboard and game-controller bindings ("keybinds.ini"), the two controller
// slots with hot plug, and the mouse-driven light gun.
#pragma once

#include <cstdint>
#include <cstdio>

union SDL_Event;
struct _SDL_GameController;
struct SDL_Window;
struct SDL_Renderer;

constexpr int PAD_BUTTON_COUNT = 8;
constexpr int KEYBINDS_PATH_CAPACITY = 512;
constexpr int CONTROLLER_SLOTS = 2;
// SDL game-controller buttons that a binding mask can name (bits 0-20).
constexpr int GAMEPAD_BUTTON_LIMIT = 21;
constexpr int DEADZONE_MAX = 32767;

// Button names in binding order, and their pad bits.
extern const char* const pad_button_names[PAD_BUTTON_COUNT];
extern const uint8_t pad_button_bits[PAD_BUTTON_COUNT];

struct KeyBindings {
    int32_t keys[PAD_BUTTON_COUNT];  // SDL scancodes: a, b, select, start, up, down, left, right
};

struct GamepadBindings {
    uint32_t buttons[PAD_BUTTON_COUNT];  // per pad button: bit i = SDL game-controller button i
    int32_t deadzone;                    // left-stick threshold
    int32_t analog;                      // 1: the left stick also drives the d-pad bits
};

struct ZapperSettings {
    int32_t mouse;      // 1: the mouse drives the light gun
    int32_t crosshair;  // 1: draw the crosshair
};

struct ControllerSlots {
    _SDL_GameController* controller[CONTROLLER_SLOTS];  // slot 0 is player 1
    int32_t instance_id[CONTROLLER_SLOTS];
    int count;
};

struct Keybinds {
    KeyBindings keys[2];
    GamepadBindings gamepad[2];
    ZapperSettings zapper;
    char path[KEYBINDS_PATH_CAPACITY];  // empty: no file can be read or written
};

extern Keybinds keybinds;
extern ControllerSlots controller_slots;

// Locates "keybinds.ini" beside the program and loads it, or writes the
// default file (through the one writer) when it is missing. A file that is
// there but cannot be read, or is no regular file, is left as it is: the
// default bindings are used, with one line on stderr.
void keybinds_init(const char* program_path);
// Sets keybinds.path to "keybinds.ini" beside the program, without reading
// it; empty when the program's folder is too long to name.
void keybinds_locate(const char* program_path);
// The reader of keybinds_init on an open file (a UTF-8 byte-order mark at
// its start is skipped); messages name keybinds.path.
void keybinds_read(FILE* f);
void keybinds_trim(char* text);
void keybinds_write_gamepad_section(FILE* f, const char* section, const GamepadBindings& bindings);

// Player 1, or player 2 for any other number.
uint8_t keyboard_pad_bits(const uint8_t* keyboard_state, int player);
// 0 for a player other than 1 or 2 or without a controller in that slot.
uint8_t gamepad_pad_bits(int player);
const GamepadBindings& gamepad_bindings_for(int player);
const KeyBindings& keybinds_player1();
int zapper_mouse_enabled();
int zapper_crosshair_enabled();

void controllers_init();
void controller_open(int device_index);
void controllers_handle_event(const SDL_Event* event);
int controllers_count();
void controllers_close_all();

// Light gun.
void zapper_set_rerender(void (*callback)());
void zapper_rerender();
// Start-up part: registers the re-render callback while the light gun is on.
void zapper_startup();
// Mouse position in window pixels to the aim point on the width x 240 frame,
// given the renderer's output size and the window size.
void zapper_aim_from_mouse(float mx, float my, float out_w, float out_h, float win_w, float win_h,
                           int width, int32_t* aim_x, int32_t* aim_y);
// Per frame before the pads: aim and trigger from the mouse.
void zapper_update_from_mouse(SDL_Window* window, SDL_Renderer* renderer, int width);
// Plus sign at the aim point (white, red while the trigger is held).
void zapper_draw_crosshair(uint32_t* framebuffer, int width);

// Test support: defaults back, no file path, slots emptied without closing.
void keybinds_reset_for_tests();
