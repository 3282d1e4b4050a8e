// The RAM watch log.
#pragma once

#include <cstdint>

// RAM watch log.
void watch_log(const char* name, uint32_t value);
// Test support: forgets every name seen.
void watch_log_reset_for_tests();
