// Shared pieces of the kit tests: flags written and read as six characters
// (N V D I Z C, a letter set, '.' clear) and the cycles an action charges.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "runtime/cpu.h"

namespace opscheck {

inline void set_flags(const char* f) {
    cpu.n = f[0] != '.';
    cpu.v = f[1] != '.';
    cpu.d = f[2] != '.';
    cpu.i = f[3] != '.';
    cpu.z = f[4] != '.';
    cpu.c = f[5] != '.';
}

inline std::string flags_text(const CpuState& s = cpu) {
    std::string t = "......";
    const uint8_t bits[6] = {s.n, s.v, s.d, s.i, s.z, s.c};
    for (int k = 0; k < 6; ++k)
        if (bits[k]) t[k] = "NVDIZC"[k];
    return t;
}

struct Charge {
    uint32_t cycles;
    uint32_t calls;
    bool operator==(const Charge&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Charge& c) {
    return os << c.cycles << " cycles in " << c.calls << " calls";
}

// Runs f and returns the cycles it charged and the calls of cpu_add_cycles.
template <typename F>
Charge charged(F&& f) {
    const uint32_t cycles = frame_timing.total_cycles, calls = frame_timing.cycle_calls;
    f();
    return Charge{frame_timing.total_cycles - cycles, frame_timing.cycle_calls - calls};
}

}  // namespace opscheck
