// Input recorder: pad-1 changes written as a script, so a recording plays
// back with "--script".
#include <cstdio>

#include "runtime/names.h"
#include "tools/tooling.h"

RecorderState recorder_state;

namespace {

// Notes the first failed write, a failure of the run; the recording goes on
// as well as it can.
void check(bool ok) {
    RecorderState& r = recorder_state;
    if (ok || r.write_failed) return;
    r.write_failed = 1;
    run_failures += 1;
    std::fprintf(stderr, "[Record] Write failed: %s\n", r.path);
}

void put_line(const char* line) { check(std::fputs(line, recorder_state.file) >= 0); }

void put(const char* command, const char* word) {
    check(std::fprintf(recorder_state.file, "%s %s\n", command, word) >= 0);
}

void put_wait(uint64_t frame) {
    const uint64_t last = recorder_state.last_frame;
    // A quick load can move the frame counter back: no negative count.
    check(std::fprintf(recorder_state.file, "WAIT %llu\n",
                       static_cast<unsigned long long>(frame >= last ? frame - last : 0)) >= 0);
}

void flush() { check(std::fflush(recorder_state.file) == 0); }

}  // namespace

int recorder_start(const char* path) {
    RecorderState& r = recorder_state;
    // The recording is made beside its path and replaces it at once: never
    // written through a link, never over a file the run reads or writes.
    FILE* f = open_output_stream(path, "Record", GUARD_ALL & ~GUARD_RECORDING);
    if (!f) return 0;
    r = RecorderState{};
    r.file = f;
    r.path = path;
    r.first_entry = 1;
    put_line("# NES input recording\n");
    flush();
    std::printf("[Record] Recording to %s\n", path);
    return 1;
}

void recorder_frame(uint64_t frame, uint8_t pad, int turbo) {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    if (pad == r.last_pad && turbo == r.last_turbo) return;
    if (frame != r.last_frame || !r.first_entry) {
        put_wait(frame);
        r.first_entry = 0;
    }
    r.last_frame = frame;
    if (turbo != r.last_turbo) {
        put("TURBO", turbo ? "ON" : "OFF");
        r.last_turbo = turbo;
    }
    for (const ScriptButton& b : SCRIPT_BUTTONS) {
        if (((pad ^ r.last_pad) & b.mask) == 0) continue;
        put((pad & b.mask) ? "HOLD" : "RELEASE", b.name);
    }
    r.last_pad = pad;
    flush();
}

void recorder_note_load_state(uint64_t frame, const char* path) {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    put_wait(frame);
    put("LOAD_STATE", path);
    flush();
    r.last_frame = frame;
}

void recorder_set_frame(uint64_t frame) { recorder_state.last_frame = frame; }

void recorder_close() {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    put_line("EXIT 0\n");
    flush();
    check(std::fclose(r.file) == 0);
    r.file = nullptr;
}
