// The input recorder: pad-1 play and quick loads as a replayable script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Input recorder.
struct RecorderState {
    FILE* file;
    const char* path;
    uint64_t last_frame;  // the frame in which a replay runs the next line
    uint8_t last_pad;
    int32_t last_turbo;
    int32_t write_failed;
    uint64_t seen_frame;  // the last frame recorder_frame saw
    int32_t seen;
    int32_t load_pending;  // a quick load asked for and not yet written
    uint64_t load_frame;
    std::string load_path;
    int32_t copies;  // states kept beside the recording
    int32_t stream;  // written to a device, a pipe or a descriptor: no copies
};
extern RecorderState recorder_state;
// Opens the recording through the one writer (refused over any other file
// the run keeps, and before anything is written when the path is empty or
// a script line could not name its copies); 1 when it is open, 0 after one
// line on stderr.
int recorder_start(const char* path);
// The checks of the recording's name that recorder_start makes before it
// opens anything (an empty path, copies no script line could name); 1 when
// it passes them, 0 after one line on stderr, a failure of the run.
int recorder_name_checked(const char* path);
// Writes the lines for the frames up to the last one seen, then EXIT 0.
void recorder_close();
void recorder_frame(uint64_t frame, uint8_t pad, int turbo);
// A quick load asked for in this frame callback (after its recorder_frame):
// its LOAD_STATE line is written in the first frame callback after the load
// (with the changes seen there before it), or at the close.
void recorder_note_load_state(uint64_t frame, const char* path);
// The frame a "--loadstate" load left: the replay's next line runs there.
void recorder_set_frame(uint64_t frame);
// Keeps a copy of a quick load's state beside the recording as
// "<recording>.<n>.sav" (n from 1) through the file writer; its path, or ""
// when nothing is recorded, the recording is a stream or the copy could not
// be written.
std::string recorder_keep_state(const std::vector<uint8_t>& bytes);
