// Emulated 6502 machine state and the per-frame cycle budget.
#pragma once

#include <cstdint>

struct CpuState {
    uint8_t ram[2048];  // $0000-$07FF; stack page at ram[$100 + s]
    uint8_t a, x, y;
    uint8_t s;
    uint8_t reserved;  // always 0; carried by save states
    uint8_t n, v, d, i, z, c;  // flags, each 0 or 1
};

struct CartridgeRam {
    uint8_t data[8192];  // $6000-$7FFF
};

// Every instruction adds to frame_cycles, total_cycles and cycle_calls. They
// sit apart on purpose: side by side, the compiler packs two of them into one
// vector addition and store, and the next scalar read of either cannot take
// its value from that store, which stalls every back-edge (twice the time per
// instruction in a loop closed by a branch).
struct FrameTiming {
    uint32_t frame_cycles;
    int32_t vblank_depth;  // 0 game, 1 frame callback, 2 NMI routine, 3 suppressed
    uint32_t total_cycles;
    int32_t vblank_pending;
    uint32_t cycle_calls;
    int32_t saved_depth;
    uint32_t nmi_count;
    uint32_t forced_count;
    uint32_t forced_nmi_off_count;
    uint32_t overrun_count;
    uint64_t frame_counter;
    uint64_t callback_count;
};

constexpr uint32_t FRAME_BUDGET_CYCLES = 29780;
constexpr uint32_t FORCED_VBLANK_CYCLES = 44672;
constexpr int VBLANK_DEPTH_SUPPRESSED = 3;

// The work bound: the cycles the machine may run past its mark. A return of
// the NMI routine moves the mark when the main code had taken the frame
// before (it cleared the frame flag at $001A that the NMI routine sets, on
// its way back to its wait). So in a run it bounds one NMI routine that does
// not return, a game that runs with NMI off, and a main code that never
// gets back to its wait while the NMIs go on; a test moves it when it sets
// the machine up, so there it bounds the routines it calls (with a limit of
// its own). Checked in the budget's slow path, which runs at least once every
// FORCED_VBLANK_CYCLES; total_cycles wraps, the difference does not.
struct WorkBound {
    uint32_t mark;   // total_cycles at the mark
    uint32_t limit;  // cycles allowed past it
};
// A run's limit: some 280 frames' work, under five seconds of play. The game
// never comes near it: its longest stretch with NMI off, in one NMI, or
// between two waits is a few frames' work (in play on the boot image at most
// about 210,000 cycles, the start with NMI off), and every wait of its main
// code clears the frame flag first. A run that loops ends within a few
// seconds, before the frames a script or a soak plays run out.
constexpr uint32_t WORK_BOUND_CYCLES = 1u << 23;

extern CpuState cpu;
extern CartridgeRam cart_ram;
extern FrameTiming frame_timing;
extern uint16_t return_target;
extern WorkBound work_bound;

inline void work_bound_mark() { work_bound.mark = frame_timing.total_cycles; }

// P as pushed by an interrupt frame (bit 5 set, bit 4 clear).
inline uint8_t cpu_compose_p() {
    return static_cast<uint8_t>(cpu.n << 7 | cpu.v << 6 | 0x20 | cpu.d << 3 | cpu.i << 2 |
                                cpu.z << 1 | cpu.c);
}

// Splits a pulled status byte into the six flag bytes (bits 5 and 4 dropped).
inline void cpu_split_p(uint8_t p) {
    cpu.n = (p >> 7) & 1;
    cpu.v = (p >> 6) & 1;
    cpu.d = (p >> 3) & 1;
    cpu.i = (p >> 2) & 1;
    cpu.z = (p >> 1) & 1;
    cpu.c = p & 1;
}

void runtime_init();

// Slow path of cpu_add_cycles: the frame budget has been passed. Checks the
// work bound first (work_bound_passed).
void cpu_budget_passed();
// The passes of the frame budget so far, with NMI on or off: a lock-free
// read, so a signal handler on any thread may learn whether the machine ran.
uint64_t cpu_budget_passes();

// Adds the cycles of one instruction before its effect. Below the frame
// budget this is a clamp, three additions and one compare; the vertical
// blank, the frame callback and the whole NMI may run inside the slow path.
inline void cpu_add_cycles(int n) {
    if (n < 1) n = 1;
    frame_timing.total_cycles += static_cast<uint32_t>(n);
    frame_timing.cycle_calls += 1;
    frame_timing.frame_cycles += static_cast<uint32_t>(n);
    if (frame_timing.frame_cycles <= FRAME_BUDGET_CYCLES) [[likely]]
        return;
    cpu_budget_passed();
}

void vblank_deliver_pending();
int vblank_depth();
void vblank_depth_step(int flag);
void vblank_suppress();
void vblank_restore();
void vblank_reset();

// Read-and-clear statistics.
uint32_t frame_counters_take_nmi_count();
uint32_t frame_counters_take_total_cycles();
uint32_t frame_counters_take_call_count();
uint32_t frame_counters_take_forced_word();

// The NMI step of the frame callback: pushes an interrupt frame and runs the
// game's NMI routine with the interrupted code's registers restored after,
// or, when the callback is nested, only marks the frame done in RAM.
void cpu_nmi_step();

void reset_entry();
void irq_entry();
void nmi_entry();
int call_nmi_entry();
int run_nmi();
void run_reset();

// Host work of one frame; provided by the host (or by a test).
void frame_callback();

// The game's reset and NMI routines (translated).
void func_FFB0();
void func_C0D9(int entry);
