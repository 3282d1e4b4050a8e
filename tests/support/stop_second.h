// The tests' hold on a stop's second: linked into test programs only, never
// into the player's program.
#pragma once

// From host_test_hold_stop_second on, no clock ends a stop's second; it runs
// out when the test calls host_test_end_stop_second, once it has seen the
// run held as it wants it, instead of racing a real second on a busy
// machine.
void host_test_hold_stop_second();
void host_test_end_stop_second();
