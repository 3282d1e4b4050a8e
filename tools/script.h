// Scripts that drive pad 1 and check the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Scripts: one command per line, parsed once by script_load.
enum ScriptKind : int32_t {
    SCRIPT_WAIT,
    SCRIPT_HOLD,
    SCRIPT_RELEASE,
    SCRIPT_TURBO_ON,
    SCRIPT_TURBO_OFF,
    SCRIPT_SCREENSHOT,
    SCRIPT_LOG,
    SCRIPT_EXIT,
    SCRIPT_WAIT_RAM8,
    SCRIPT_ASSERT_RAM8,
    SCRIPT_WRITE_RAM8,
    SCRIPT_WRITE_SRAM8,
    SCRIPT_DUMP_RAM,
    SCRIPT_SAVE_STATE,
    SCRIPT_LOAD_STATE,
    SCRIPT_TRIGGER,
    SCRIPT_TRIGGER_OFF,
};

struct ScriptCommand {
    int32_t kind;   // ScriptKind
    int32_t param;  // frame count, exit code, RAM address or aim x
    uint8_t data;   // button mask, byte value, byte count or aim y
    char text[128]; // file name, log text or assert label
    int32_t line;   // line number in the script, for messages
};

// Commands kept from one script; later lines are ignored.
constexpr int32_t SCRIPT_MAX_COMMANDS = 4096;

struct ScriptState {
    ScriptCommand* commands;  // grows as the script is read, up to SCRIPT_MAX_COMMANDS
    int32_t capacity;
    int32_t count;
    int32_t pc;
    int32_t wait_left;
    int32_t active;
    uint8_t held;
    int32_t trigger;
    int32_t wait_ram_active;   // a WAIT_RAM8 is under way
    uint64_t wait_ram_frames;  // frames it has waited so far
    uint64_t wait_ram_frame;   // the frame number it last saw
    int32_t exit_status;  // -1 none
    int32_t screenshot_index;
    std::vector<std::string> pending_screenshots;  // names asked for in this frame, in order
    char prefix[32];
    int32_t failed;  // a rejected line or a failed step: an exit with 0 becomes 1
};
extern ScriptState script_state;

struct ScriptButton {
    const char* name;
    uint8_t mask;
};
// A, B, SELECT, START, UP, DOWN, LEFT, RIGHT: the order recordings use.
extern const ScriptButton SCRIPT_BUTTONS[8];

// The word that names a file in a script line: the name as it stands, or in
// double quotes when it holds a space or '#' (a word in quotes is read
// without them, and a '#' in it starts no comment). "" when no line can name
// it: empty, longer than 127 characters, a control character or a double
// quote (quotes only enclose a whole word).
std::string script_file_word(const std::string& name);
int script_load(const char* path);
// The loader on an open stream; path is used in messages.
int script_load_stream(FILE* f, const char* path);
void script_step(uint64_t frame, uint8_t* ram);
int script_held_buttons();
// The status the run is to end with, -1 for none yet: the EXIT code, or 0
// when the commands ran out, where 0 becomes 1 after a failure.
int script_exit_status();
// A step that failed outside the runner (a screenshot that was not written).
void script_note_failure();
int script_trigger_active();
void screenshot_set_prefix(const char* name);
// Test support: back to the state before any script was loaded.
void script_reset_for_tests();

// Screenshots: the next path a script asked for in this frame (every one is
// written, in order); 0 when none is left.
int screenshot_take_request(char* buffer, size_t size);
