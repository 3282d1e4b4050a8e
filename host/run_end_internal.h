// The stop's second inside the end of a run (run_end.cpp), for what stands
// in for its clock: the tests' hold on it (tests/support/stop_second.h).
#pragma once

#include <atomic>

namespace run_end_internal {

// The clock that ends the stop's second has been started on it, or is never
// to be: set once, by whichever comes last of the stop and the counter.
extern std::atomic<bool> second_counting;
// The second is over: the run ends now, or once the exit's check is done.
void on_second_over();

}  // namespace run_end_internal
