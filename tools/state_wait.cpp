// Loads and saves of states at the main-loop wait. A state freezes the
// machine while the game waits in its main loop for the next frame; the
// routines that run natively then hold nothing the emulated stack does not.
// Taken or put back anywhere else (in the middle of the game's set-up, or on
// a frame where the frame callback interrupts the game's work), the native
// routines on the host stack would disagree with the emulated S and stack.
// So every save and every load waits for a frame callback in which the game
// stands there (never one that runs inside the NMI routine), and they are
// carried out in the order they were asked: a load after a save loads what
// the save wrote, a save after a load saves the loaded game. A load of a
// file whose last save failed is not done: the file does not hold the game
// that save would have written. Every save or load that is not done counts
// as one failure of the run, whether it was refused at once or given up
// later: a save's failed write through the writer, anything else here.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/output_guard.h"
#include "tools/savestate.h"
#include "tools/state_wait.h"

namespace {

// Where the frame callback interrupted the game: S and the routines running.
struct Position {
    uint8_t s;
    int32_t depth;
    const char* names[NAME_STACK_LIMIT];
    bool operator==(const Position&) const = default;
};

// A save or a load asked for, carried out in the order asked.
struct Request {
    bool load;
    std::string path;
    int32_t callbacks;  // frame callbacks waited since it was asked
    // A load: its file, read and checked once every save asked before it is
    // written, and the S and stack page it needs the game to stand at.
    bool read;
    std::vector<uint8_t> bytes;
    uint8_t s;
    uint8_t stack[256];
    StateReadHook on_read;
};

struct WaitState {
    bool have_last;
    Position last;
    // The fewest routines seen at a wait so far: the main loop's own.
    int32_t main_loop_depth = NAME_STACK_LIMIT + 1;
    bool at_wait;
    std::deque<Request> requests;
    // The files whose last save failed, by resolved path.
    std::set<std::string> failed_saves;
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
bool stands_where_saved(const WaitState& w, const Request& r) {
    const size_t above = 0xFFu - cpu.s;
    return w.at_wait && cpu.s == r.s && std::memcmp(cpu.ram + 0x100 + cpu.s + 1, r.stack + cpu.s + 1, above) == 0;
}

// A save or a load that is not done, after its message: the one count of it.
void count_not_done() { run_failures += 1; }

// The file a path names: resolved, so that two spellings of one file are one.
std::string file_key(const std::string& path) {
    const std::string resolved = resolved_path(path.c_str());
    return resolved.empty() ? path : resolved;
}

// A save carried out or given up; a failed one was counted by the writer or
// by whoever gave it up.
void note_save(WaitState& w, const std::string& path, bool saved) {
    if (saved)
        w.failed_saves.erase(file_key(path));
    else
        w.failed_saves.insert(file_key(path));
}

void save_now(WaitState& w, const std::string& path) { note_save(w, path, savestate_write(path.c_str()) != 0); }

// Reads and checks a load's file, once; false after a message. A file whose
// last save failed holds an older game than the one asked for: not read.
bool read_load(const WaitState& w, Request& r) {
    if (w.failed_saves.count(file_key(r.path))) {
        std::fprintf(stderr, "[SaveState] The save to %s before this load failed: not loaded\n",
                     printable(r.path).c_str());
        return false;
    }
    if (!savestate_read(r.path.c_str(), &r.bytes)) return false;
    savestate_stack(r.bytes.data(), &r.s, r.stack);
    r.read = true;
    if (r.on_read) r.on_read(r.bytes);
    return true;
}

bool saves_waiting(const WaitState& w) {
    return std::any_of(w.requests.begin(), w.requests.end(), [](const Request& r) { return !r.load; });
}

// Carries out the requests from the first on while the game stands where
// each can be done: a save at the main-loop wait, a load where its state was
// saved. A load's file is read when its turn comes, after the saves before
// it. The result of a load that ended here, if any, goes to *result.
void carry_out(WaitState& w, int* result) {
    while (!w.requests.empty()) {
        Request& r = w.requests.front();
        if (!r.load) {
            if (!w.at_wait) return;
            save_now(w, r.path);
        } else if (!r.read && !read_load(w, r)) {
            count_not_done();
            *result = STATE_NOT_LOADED;
        } else if (stands_where_saved(w, r)) {
            savestate_apply(r.bytes.data(), r.bytes.size(), r.path.c_str());
            *result = STATE_LOADED;
        } else {
            return;
        }
        w.requests.pop_front();
    }
}

// The first request has waited too long: given up, a failure of the run.
void give_up_first(WaitState& w, int* result) {
    const Request& r = w.requests.front();
    if (r.load) {
        std::fprintf(stderr, "[SaveState] The game did not stand where %s was saved within %d frames: not loaded\n",
                     printable(r.path).c_str(), STATE_WAIT_LIMIT);
        *result = STATE_NOT_LOADED;
    } else {
        std::fprintf(stderr, "[SaveState] The game did not wait in its main loop within %d frames: %s not saved\n",
                     STATE_WAIT_LIMIT, printable(r.path).c_str());
        note_save(w, r.path, false);
    }
    count_not_done();
    w.requests.pop_front();
}

}  // namespace

int state_frame_begin() {
    WaitState& w = wait_state;
    w.at_wait = at_main_loop_wait(w);
    int result = STATE_NOTHING;
    carry_out(w, &result);
    for (Request& r : w.requests) r.callbacks += 1;
    while (!w.requests.empty() && w.requests.front().callbacks >= STATE_WAIT_LIMIT) {
        give_up_first(w, &result);
        carry_out(w, &result);
    }
    return result;
}

void state_frame_nested() { wait_state.at_wait = false; }

int state_request_load(const char* path, StateReadHook on_read) {
    WaitState& w = wait_state;
    for (const Request& r : w.requests) {
        if (!r.load) continue;
        std::fprintf(stderr, "[SaveState] %s waits to be loaded: %s not loaded\n", printable(r.path).c_str(),
                     printable(path).c_str());
        count_not_done();
        return 0;
    }
    Request r{};
    r.load = true;
    r.path = path;
    r.on_read = std::move(on_read);
    // With no save before it the file is read now, so a bad one is named at once.
    if (!saves_waiting(w) && !read_load(w, r)) {
        count_not_done();
        return 0;
    }
    w.requests.push_back(std::move(r));
    return 1;
}

int state_load_waiting() {
    const std::deque<Request>& q = wait_state.requests;
    return std::any_of(q.begin(), q.end(), [](const Request& r) { return r.load; }) ? 1 : 0;
}

void state_request_save(const char* path) {
    WaitState& w = wait_state;
    // Every request before it is carried out first.
    if (w.at_wait && w.requests.empty()) {
        save_now(w, path);
        return;
    }
    Request r{};
    r.path = path;
    w.requests.push_back(std::move(r));
}

int state_requests_waiting() { return wait_state.requests.empty() ? 0 : 1; }

void state_wait_end() {
    WaitState& w = wait_state;
    for (const Request& r : w.requests) {
        std::fprintf(stderr, "[SaveState] The run ended while %s waited for the main loop: not %s\n",
                     printable(r.path).c_str(),
                     r.load ? "loaded" : "saved");
        count_not_done();
    }
    w.requests.clear();
}

void state_wait_reset_for_tests() {
    wait_state = WaitState{};
}
