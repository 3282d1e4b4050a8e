// Loads and saves of states at the main-loop wait. A state freezes the
// machine while the game waits in its main loop for the next frame; the
// routines that run natively then hold nothing the emulated stack does not.
// Taken or put back anywhere else (in the middle of the game's set-up, or on
// a frame where the frame callback interrupts the game's work), the native
// routines on the host stack would disagree with the emulated S and stack.
// So every save and every load waits for a frame callback in which the game
// stands there.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tools/tooling.h"

namespace {

// Where the frame callback interrupted the game: S and the routines running.
struct Position {
    uint8_t s;
    int32_t depth;
    const char* names[NAME_STACK_LIMIT];
    bool operator==(const Position&) const = default;
};

struct WaitState {
    bool have_last;
    Position last;
    // The fewest routines seen at a wait so far: the main loop's own.
    int32_t main_loop_depth = NAME_STACK_LIMIT + 1;
    bool at_wait;

    bool load_pending;
    std::vector<uint8_t> load_bytes;
    std::string load_name;
    uint8_t load_s;
    uint8_t load_stack[256];
    int32_t load_callbacks;

    std::vector<std::string> save_paths;  // saves waiting, in request order
    int32_t save_callbacks;
};
WaitState wait_state;

Position interrupted_position() {
    Position p{};
    p.s = cpu.s;
    p.depth = name_stack.depth;
    for (int k = 0; k < name_stack.depth && k < NAME_STACK_LIMIT; ++k) p.names[k] = name_stack.names[k];
    return p;
}

// The game waits in its main loop when it was interrupted at the same place
// (S and routines) in the previous frame callback, as a loop that waits frame
// after frame is, with no more routines running than at any wait before: a
// wait inside a subroutine of the set-up is not the main loop's.
bool at_main_loop_wait(WaitState& w) {
    const Position now = interrupted_position();
    const bool steady = w.have_last && now == w.last;
    w.last = now;
    w.have_last = true;
    if (!steady) return false;
    if (now.depth < w.main_loop_depth) w.main_loop_depth = now.depth;
    return now.depth == w.main_loop_depth;
}

// A loaded state also needs the S and the stack bytes above S that the
// routines interrupted now will return through.
bool stands_where_saved(const WaitState& w) {
    const size_t above = 0xFFu - cpu.s;
    return w.at_wait && cpu.s == w.load_s &&
           std::memcmp(cpu.ram + 0x100 + cpu.s + 1, w.load_stack + cpu.s + 1, above) == 0;
}

void save_now(WaitState& w) {
    for (const std::string& path : w.save_paths)
        (void)savestate_write(path.c_str());  // the writer counts a failure
    w.save_paths.clear();
}

}  // namespace

int state_frame_begin() {
    WaitState& w = wait_state;
    w.at_wait = at_main_loop_wait(w);
    int result = STATE_NOTHING;
    if (w.load_pending) {
        if (stands_where_saved(w)) {
            w.load_pending = false;
            savestate_apply(w.load_bytes.data(), w.load_bytes.size(), w.load_name.c_str());
            result = STATE_LOADED;
        } else if (++w.load_callbacks >= STATE_WAIT_LIMIT) {
            w.load_pending = false;
            std::fprintf(stderr,
                         "[SaveState] The game did not stand where %s was saved within %d frames: not loaded\n",
                         w.load_name.c_str(), STATE_WAIT_LIMIT);
            run_failures += 1;
            result = STATE_NOT_LOADED;
        }
    }
    if (!w.save_paths.empty()) {
        if (w.at_wait) {
            save_now(w);
        } else if (++w.save_callbacks >= STATE_WAIT_LIMIT) {
            for (const std::string& path : w.save_paths) {
                std::fprintf(stderr,
                             "[SaveState] The game did not wait in its main loop within %d frames: %s not saved\n",
                             STATE_WAIT_LIMIT, path.c_str());
                run_failures += 1;
            }
            w.save_paths.clear();
        }
    }
    return result;
}

int state_request_load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!savestate_read(path, &bytes)) return 0;
    return state_request_load_bytes(std::move(bytes), path);
}

int state_request_load_bytes(std::vector<uint8_t> bytes, const char* name) {
    WaitState& w = wait_state;
    if (w.load_pending) {
        std::fprintf(stderr, "[SaveState] %s waits to be loaded: %s not loaded\n", w.load_name.c_str(), name);
        return 0;
    }
    w.load_bytes = std::move(bytes);
    w.load_name = name;
    savestate_stack(w.load_bytes.data(), &w.load_s, w.load_stack);
    w.load_callbacks = 0;
    w.load_pending = true;
    return 1;
}

int state_load_waiting() { return wait_state.load_pending ? 1 : 0; }

void state_request_save(const char* path) {
    WaitState& w = wait_state;
    if (w.save_paths.empty()) w.save_callbacks = 0;
    w.save_paths.emplace_back(path);
    if (w.at_wait) save_now(w);
}

int state_save_waiting() { return wait_state.save_paths.empty() ? 0 : 1; }

void state_wait_reset_for_tests() {
    wait_state = WaitState{};
}
