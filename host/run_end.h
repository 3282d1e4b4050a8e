// The end of a run: the stop signals, the second a stop gives, the outputs
// written last and the status the program ends with.
#pragma once

#include <cstdint>

// Catches SIGTERM, SIGINT and SIGHUP, each unless it was ignored when the
// program started (nohup's SIGHUP, the SIGINT of a shell's background job):
// that one stays ignored. A system call a signal interrupts goes on, so a
// stop never cuts a write. A run ends within a second of the first stop
// signal all the same, whatever holds it: see host_stop_run. The signals
// caught are unblocked in the calling thread (and so in the threads it
// starts later), whatever mask the caller of the program gave; one left
// pending is taken here, and its second counts from then. The second is
// counted by a thread started here first, not by a signal: SIGALRM and the
// other signals keep what the caller gave them. Where no thread can be made
// a timer counts it, on the highest realtime signal the caller left to its
// default and did not block (one blocked or ignored stays so); where neither
// can be made, one line says that a stop cannot cut off a run held in a
// write, held here (nothing is written) until host_write_held_counter_line.
void host_catch_stop_signals();
// stdout and stderr are known to be open on no file the run keeps. Until
// this is called, a stop's second that runs out ends the run with 1 and
// writes nothing.
void host_standard_streams_checked();
// The line held above, when neither a thread nor a timer could be made, on
// stderr; nothing otherwise.
void host_write_held_counter_line();
// Where the second of the first stop ends, in nanoseconds on
// CLOCK_MONOTONIC; 0 before any stop.
int64_t host_stop_second_end_ns();
// A stop signal came: the next frame callback stops the run.
bool host_stop_signalled();

// Runs check (a sanitizer build's leak check at exit) to its end: a stop's
// second that is over meanwhile ends the run only once it is done, as it
// would have then. Not begun when that second is already ending the run.
void host_run_exit_check(void (*check)());

// The outputs written as the run ends, once: the smoke report of a smoke
// run, the recording's last lines, then stdout flushed.
// Registered with atexit too, for a run that ends at once (the reset routine
// returned, a fatal miss or BRK): it still reports the frames run so far.
void host_write_final_outputs();
// The one way a run ends with its status: the outputs above are written
// first, then the status is taken, so their failures count. The status is
// the given one when not 0, else 1 after any failure of the run or of its
// script (a failed check, a rejected line), else 0; a save or a load that
// still waits is reported and counted first.
[[noreturn]] void host_end_run(int status);
// A stop (Escape, the window closed, a stop signal seen by a frame
// callback), ended as host_end_run(0) within a second of the first stop
// signal, or of this call when no signal came before. A run still not ended
// when that second is over ends with 1 after one line on stderr that names
// what held it: the output being written (OutputBeingWritten), else a run
// that ended too slowly, a game that ran on without a frame callback, a
// start still under way (the game not started, and no write to stdout or
// stderr held it), or one that stood still after it had run or before it
// started, most likely held in a write to stdout or stderr. No line before
// host_standard_streams_checked. A run whose status was taken ends with it.
[[noreturn]] void host_stop_run();
