// Saves and loads queued for the game's main-loop wait.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Loads and saves wait for a frame callback in which the game waits in its
// main loop (see state_wait.cpp), at most STATE_WAIT_LIMIT frame callbacks
// each, and are carried out in the order asked. Each one not done is named
// on stderr and counted once as a failure of the run, whether at once or
// later (a save's failed write by the writer).
constexpr int32_t STATE_WAIT_LIMIT = 600;
enum StateFrameResult : int { STATE_NOTHING, STATE_LOADED, STATE_NOT_LOADED };
// Called at the start of every frame callback that delivers the NMI: notes
// where the game stands, then carries out the requests that can be: writes
// waiting saves, reads a load's file once the saves before it are written
// and loads it (STATE_LOADED), or gives a request up after the limit (with
// a message and a failure; STATE_NOT_LOADED for a load, also when its file
// read then fails).
int state_frame_begin();
// Called instead in a frame callback inside the NMI routine: nothing asked
// there is carried out before the next state_frame_begin.
void state_frame_nested();
// Told of a load's bytes once they are read and checked.
using StateReadHook = std::function<void(const std::vector<uint8_t>&)>;
// Asks for a load of a state file. The file is read and checked now when no
// save waits (0 when it is no state to load), else once the saves asked
// before it are written; its bytes are kept until the game stands where the
// state was saved. A file whose last save in this run failed is not loaded.
// 0 while another load waits. Every 0 comes after a message and is counted.
int state_request_load(const char* path, StateReadHook on_read = {});
int state_load_waiting();
// Saves at once when this frame callback found the game in its main-loop
// wait and nothing asked before waits, else once those are carried out at
// a main-loop wait; a write that fails or a wait that runs out counts as a
// failure of the run.
void state_request_save(const char* path);
// 1 while a save or a load waits.
int state_requests_waiting();
// The run ends: each save or load still waiting is named on stderr, not
// carried out, and counted as a failure of the run.
void state_wait_end();
void state_wait_reset_for_tests();
