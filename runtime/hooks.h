// Calls the runtime makes into the tester tooling. The tooling sets them
// when it starts; until then each does nothing (the miss hook answers 0).
#pragma once

#include <cstdint>

struct RuntimeHooks {
    // run_reset, before the reset routine runs.
    void (*before_reset)();
    // A missing routine or a BRK, as one line of text for the debugger.
    void (*debug_event)(const char* text);
    // A missing routine: 1 when the debugger has taken it over.
    int (*dispatch_miss)(uint16_t addr);
    // The PPU address set by a second $2006 write, and a byte written to
    // pattern RAM through $2007.
    void (*chr_address)(uint16_t ppu_addr);
    void (*chr_data)(uint16_t ppu_addr, uint8_t value);
    // A log or trace file about to be written: what it would replace ("the
    // ROM image", ...) when the run must keep that file, else null.
    const char* (*output_guarded)(const char* path);
    // The work bound was passed (work_bound_passed), with the routines
    // running, outermost first ("func_C0D9 > func_B3E4"), and the cycles
    // since the mark. A test ends the stuck call here (it throws); when the
    // hook returns, the run ends.
    void (*work_bound_passed)(const char* routines, uint32_t cycles);
};

extern RuntimeHooks runtime_hooks;
