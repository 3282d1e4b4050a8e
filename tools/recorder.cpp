// Input recorder: pad-1 changes written as a script, so a recording plays
// back with "--script" and gives the game the same input in the same frames.
//
// A script's held buttons reach the game one frame callback after the step
// that changes them, and a WAIT n lets the command after it run n - 1 frame
// callbacks after the one that reached it. So a change the game first saw in
// frame G is written to run in frame G - 1, and last_frame is the frame in
// which the replay reaches the next line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/names.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/recorder.h"
#include "tools/script.h"

RecorderState recorder_state;

namespace {

// Notes the first failed write, a failure of the run, with the cause the
// call that failed left in errno; the recording goes on as well as it can.
void check(bool ok) {
    RecorderState& r = recorder_state;
    if (ok || r.write_failed) return;
    r.write_failed = 1;
    run_failures += 1;
    report_write_failed("Record", r.path, errno);
}

void put_line(const char* line) { check(std::fputs(line, recorder_state.file) >= 0); }

void put(const char* command, const char* word) {
    check(std::fprintf(recorder_state.file, "%s %s\n", command, word) >= 0);
}

// The WAIT that lets the next line run in frame `run`; none when the replay
// already stands there (or past it, for a change in the very first frame).
void wait_until(uint64_t run) {
    RecorderState& r = recorder_state;
    if (run <= r.last_frame) return;
    check(std::fprintf(r.file, "WAIT %llu\n", static_cast<unsigned long long>(run - r.last_frame + 1)) >= 0);
    r.last_frame = run;
}

void put_changes(uint8_t pad, int turbo) {
    RecorderState& r = recorder_state;
    if (turbo != r.last_turbo) {
        put("TURBO", turbo ? "ON" : "OFF");
        r.last_turbo = turbo;
    }
    for (const ScriptButton& b : SCRIPT_BUTTONS) {
        if (((pad ^ r.last_pad) & b.mask) == 0) continue;
        put((pad & b.mask) ? "HOLD" : "RELEASE", b.name);
    }
    r.last_pad = pad;
}

// A quick load asked for in frame load_frame: its LOAD_STATE runs in that
// frame, after the changes the game sees first when the load is done.
void put_load(uint8_t pad, int turbo) {
    RecorderState& r = recorder_state;
    wait_until(r.load_frame);
    put_changes(pad, turbo);
    put("LOAD_STATE", script_file_word(r.load_path).c_str());
    r.load_pending = 0;
}

void flush() { check(std::fflush(recorder_state.file) == 0); }

}  // namespace

int recorder_name_checked(const char* path) {
    if (empty_name_refused(path, "Record")) {
        run_failures += 1;
        return 0;
    }
    // Every copy a LOAD_STATE line may name must read back as the same file.
    if (script_file_word(recording_copy_path(path, INT32_MAX)).empty()) {
        std::fprintf(stderr, "[Record] A script line cannot name this path's state copies: %s\n",
                     printable(path).c_str());
        run_failures += 1;
        return 0;
    }
    return 1;
}

int recorder_start(const char* path) {
    RecorderState& r = recorder_state;
    if (!recorder_name_checked(path)) return 0;
    // The recording is made beside its path and replaces it at once: never
    // written through a link, never over a file the run reads or writes.
    const OutputBeingWritten writing("Record", path);
    FILE* f = open_output_stream(path, "Record", GUARD_ALL & ~GUARD_RECORDING);
    if (!f) return 0;
    r = RecorderState{};
    r.file = f;
    r.path = path;
    // Written to a device, a pipe or a descriptor, not to a file of its own:
    // no copies are made beside that.
    r.stream = output_target(path).kind != OutputKind::File;
    put_line("# NES input recording\n");
    flush();
    std::printf("[Record] Recording to %s\n", printable(path).c_str());
    return 1;
}

void recorder_frame(uint64_t frame, uint8_t pad, int turbo) {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    const OutputBeingWritten writing("Record", r.path);
    r.seen_frame = frame;
    r.seen = 1;
    if (r.load_pending) {
        // The first frame after the quick load: the script's next line runs in it.
        put_load(pad, turbo);
        r.last_frame = frame;
        flush();
        return;
    }
    if (pad == r.last_pad && turbo == r.last_turbo) return;
    wait_until(frame == 0 ? 0 : frame - 1);
    put_changes(pad, turbo);
    flush();
}

void recorder_note_load_state(uint64_t frame, const char* path) {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    r.load_pending = 1;
    r.load_frame = frame;
    r.load_path = path;
}

void recorder_set_frame(uint64_t frame) {
    RecorderState& r = recorder_state;
    // A quick load's lines wait for the first frame after it.
    if (!r.load_pending) r.last_frame = frame;
}

std::string recorder_keep_state(const std::vector<uint8_t>& bytes) {
    RecorderState& r = recorder_state;
    if (!r.file || r.stream) return "";
    r.copies += 1;
    const std::string copy = recording_copy_path(r.path, r.copies);
    // The writer refuses a file the run keeps and counts a failure.
    if (!write_file_atomically(copy, bytes.data(), bytes.size(), "Record", GUARD_ALL & ~GUARD_RECORDING_COPIES))
        return "";
    return copy;
}

void recorder_close() {
    RecorderState& r = recorder_state;
    if (!r.file) return;
    const OutputBeingWritten writing("Record", r.path);
    if (r.load_pending)
        put_load(r.last_pad, r.last_turbo);
    else if (r.seen)
        // The replay ends after the last frame the recording saw.
        wait_until(r.seen_frame);
    put_line("EXIT 0\n");
    flush();
    check(std::fclose(r.file) == 0);
    r.file = nullptr;
}
