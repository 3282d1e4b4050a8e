#include "tests/support/stop_second.h"

#include "host/run_end_internal.h"

// The counter is taken for started, so neither the thread nor the timer
// ever counts the second.
void host_test_hold_stop_second() { run_end_internal::second_counting.store(true); }

void host_test_end_stop_second() { run_end_internal::on_second_over(); }
