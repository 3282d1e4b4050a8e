// The property every save-state input must keep: it loads a record the
// runtime can hold, or it changes no live byte. Shared by the fuzz target and
// the random-input test.
#pragma once

#include <cstring>
#include <string>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tools/tooling.h"

namespace toolstest {

// Calls f(pointer, size) for each live block a load could touch.
template <typename F>
void savestate_each_live_block(F f) {
    f(&cpu, sizeof cpu);
    f(&ppu_mem, sizeof ppu_mem);
    f(&ppu_regs, sizeof ppu_regs);
    f(&mapper_state, sizeof mapper_state);
    f(&frame_timing, sizeof frame_timing);
    f(&cart_ram, sizeof cart_ram);
}

// A copy of the live blocks into a buffer that is kept across inputs (the
// fuzz target takes one an input), and a comparison without a second copy.
inline void savestate_copy_live(std::string* copy) {
    copy->clear();
    savestate_each_live_block([copy](const void* p, size_t n) { copy->append(static_cast<const char*>(p), n); });
}

inline bool savestate_live_equals(const std::string& copy) {
    size_t at = 0;
    bool same = true;
    savestate_each_live_block([&](const void* p, size_t n) {
        same = same && at + n <= copy.size() && std::memcmp(copy.data() + at, p, n) == 0;
        at += n;
    });
    return same && at == copy.size();
}

// Feeds one input; returns an empty string when the property holds, else
// what went wrong. After a successful load the baseline file is loaded again.
inline std::string savestate_check_input(const uint8_t* data, size_t size, const std::string& baseline) {
    static std::string before;
    savestate_copy_live(&before);
    if (!savestate_load_bytes(data, size, "input")) {
        return savestate_live_equals(before) ? "" : "a refused input changed live state";
    }
    const uint8_t* flags[7] = {&cpu.n, &cpu.v, &cpu.d, &cpu.i, &cpu.z, &cpu.c, &ppu_regs.write_toggle};
    for (const uint8_t* f : flags)
        if (*f > 1) return "a flag outside 0-1 was loaded";
    if (mapper_state.current_bank < 0 || mapper_state.current_bank >= mapper_state.prg_banks16)
        return "the $8000 window points outside the image";
    if (mapper_state.mirroring < 0 || mapper_state.mirroring > 3) return "mirroring outside 0-3";
    if (mapper_state.mmc1_writes < 0 || mapper_state.mmc1_writes > 4) return "mmc1 writes outside 0-4";
    if (frame_timing.frame_counter >= 0x80000000u) return "a frame counter of 2^31 or more was loaded";
    if ((ppu_regs.ctrl & 0x80) == 0) return "a state with NMI off was loaded";
    if (std::memcmp(cpu.ram, data + SAVESTATE_HEADER_BYTES + 11, sizeof cpu.ram) != 0) return "RAM not loaded";
    savestate_load_bytes(reinterpret_cast<const uint8_t*>(baseline.data()), baseline.size(), "baseline");
    return "";
}

}  // namespace toolstest
