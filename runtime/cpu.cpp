// Machine state, power-on, the cycle budget with vertical blank and NMI
// delivery, and the generated interrupt entries.
#include "runtime/cpu.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "runtime/apu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/ppu.h"

CpuState cpu;
CartridgeRam cart_ram;
FrameTiming frame_timing;
uint16_t return_target;
WorkBound work_bound = {0, WORK_BOUND_CYCLES};

namespace {

static_assert(std::atomic<uint64_t>::is_always_lock_free);
// Written by the game's thread alone, so a load and a store count.
std::atomic<uint64_t> budget_passes{0};

constexpr uint16_t NMI_DONE_FLAG = 0x001A;
constexpr uint16_t NEXT_GAME_STATE = 0x0020;

struct PollMemory {
    int32_t status_polls;
    int32_t split_seen;
};

bool nmi_enabled() { return (ppu_regs.ctrl & 0x80) != 0; }

// Sets the vertical-blank state of the picture processor and restarts the
// frame's cycle count (the excess is dropped).
PollMemory vblank_raise() {
    PollMemory before{ppu_regs.status_polls, ppu_regs.split_seen};
    frame_timing.frame_cycles = 0;
    ppu_regs.status = static_cast<uint8_t>((ppu_regs.status & 0x3F) | 0x80);
    ppu_regs.scroll_x = 0;
    ppu_regs.scroll_y = 0;
    ppu_regs.split_scroll_x = 0;
    ppu_regs.split_scroll_y = 0;
    ppu_regs.split_ctrl = ppu_regs.ctrl & 0x38;
    ppu_regs.status_polls = 0;
    ppu_regs.split_seen = 0;
    return before;
}

void light_gun_restore(const PollMemory& before) {
    if (light_gun.enabled) {
        ppu_regs.status_polls = before.status_polls;
        ppu_regs.split_seen = before.split_seen;
    }
}

void run_frame_callback() {
    bail_log_flush();
    frame_timing.nmi_count += 1;
    frame_callback();
    frame_timing.vblank_depth -= 1;
}

// Pushes an interrupt frame with return address $0000.
void push_interrupt_frame() {
    uint8_t s = cpu.s;
    cpu.ram[0x100 + s] = 0x00;
    cpu.ram[0x100 + static_cast<uint8_t>(s - 1)] = 0x00;
    cpu.ram[0x100 + static_cast<uint8_t>(s - 2)] = cpu_compose_p();
    cpu.s = static_cast<uint8_t>(s - 3);
}

}  // namespace

void runtime_init() {
    cpu.a = cpu.x = cpu.y = cpu.s = 0;
    cpu.reserved = 0;
    cpu.n = cpu.v = cpu.d = cpu.i = cpu.z = cpu.c = 0;
    std::memset(cpu.ram, 0, sizeof cpu.ram);
    std::memset(cart_ram.data, 0xFF, sizeof cart_ram.data);
    if (!ppu_mem.chr_is_rom) std::memset(ppu_mem.pattern, 0, sizeof ppu_mem.pattern);
    std::memset(ppu_mem.oam, 0, sizeof ppu_mem.oam);
    std::memset(ppu_mem.palette, 0, sizeof ppu_mem.palette);
    std::memset(ppu_mem.name_tables, 0, sizeof ppu_mem.name_tables);
    cpu.s = 0xFD;
    cpu.i = 1;
    apu_reset();
    ppu_trace_open();
    dispatch_policy_read_env();
    brk_policy_read_env();
}

void cpu_budget_passed() {
    if (frame_timing.total_cycles - work_bound.mark > work_bound.limit) [[unlikely]]
        work_bound_passed();
    watchdog_due = 1;
    budget_passes.store(budget_passes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    int d = frame_timing.vblank_depth;
    if (d > 2) {
        frame_timing.overrun_count += 1;
        return;
    }
    if (d == 0) {
        PollMemory before = vblank_raise();
        frame_timing.vblank_depth = 1;
        if (nmi_enabled()) {
            run_frame_callback();
        } else {
            frame_timing.vblank_depth = 0;
        }
        light_gun_restore(before);
        return;
    }
    frame_timing.vblank_pending = 1;
    if (frame_timing.frame_cycles <= FORCED_VBLANK_CYCLES - 1) return;
    frame_timing.forced_count += 1;
    if (!nmi_enabled()) frame_timing.forced_nmi_off_count += 1;
    frame_timing.vblank_pending = 0;
    PollMemory before = vblank_raise();
    frame_timing.vblank_depth = d + 1;
    if (nmi_enabled()) {
        run_frame_callback();
    } else {
        cpu.ram[NMI_DONE_FLAG] = 1;
        frame_timing.vblank_depth = d;
    }
    light_gun_restore(before);
}

uint64_t cpu_budget_passes() { return budget_passes.load(std::memory_order_relaxed); }

void vblank_deliver_pending() {
    if (!frame_timing.vblank_pending) return;
    frame_timing.vblank_pending = 0;
    int d = frame_timing.vblank_depth;
    PollMemory before = vblank_raise();
    frame_timing.vblank_depth = d + 1;
    if (nmi_enabled()) {
        run_frame_callback();
    } else {
        if (d + 1 > 1) cpu.ram[NMI_DONE_FLAG] = 1;
        frame_timing.vblank_depth = d;
    }
    light_gun_restore(before);
}

int vblank_depth() { return frame_timing.vblank_depth; }

void vblank_depth_step(int flag) {
    if (flag) {
        frame_timing.vblank_depth += 1;
    } else if (frame_timing.vblank_depth > 0) {
        frame_timing.vblank_depth -= 1;
    }
}

void vblank_suppress() {
    frame_timing.vblank_pending = 0;
    frame_timing.saved_depth = frame_timing.vblank_depth;
    frame_timing.vblank_depth = VBLANK_DEPTH_SUPPRESSED;
}

void vblank_restore() { frame_timing.vblank_depth = frame_timing.saved_depth; }

void vblank_reset() {
    frame_timing.vblank_depth = 0;
    frame_timing.vblank_pending = 0;
}

uint32_t frame_counters_take_nmi_count() {
    uint32_t v = frame_timing.nmi_count;
    frame_timing.nmi_count = 0;
    return v;
}

uint32_t frame_counters_take_total_cycles() {
    uint32_t v = frame_timing.total_cycles;
    frame_timing.total_cycles = 0;
    work_bound.mark -= v;  // the cycles past the mark stay as they were
    return v;
}

uint32_t frame_counters_take_call_count() {
    uint32_t v = frame_timing.cycle_calls;
    frame_timing.cycle_calls = 0;
    return v;
}

uint32_t frame_counters_take_forced_word() {
    uint32_t off = frame_timing.forced_nmi_off_count < 255 ? frame_timing.forced_nmi_off_count : 255;
    uint32_t over = frame_timing.overrun_count < 255 ? frame_timing.overrun_count : 255;
    uint32_t forced = frame_timing.forced_count < 65535 ? frame_timing.forced_count : 65535;
    frame_timing.forced_nmi_off_count = 0;
    frame_timing.overrun_count = 0;
    frame_timing.forced_count = 0;
    return off << 24 | over << 16 | forced;
}

void cpu_nmi_step() {
    if (!nmi_enabled()) {
        // Only reachable after a state load in this frame cleared NMI enable:
        // the game no longer asks for the interrupt, so none is delivered.
        return;
    }
    if (vblank_depth() > 1) {
        cpu.ram[NMI_DONE_FLAG] = 1;
        cpu.ram[NEXT_GAME_STATE] = 1;
        return;
    }
    const uint8_t a = cpu.a, x = cpu.x, y = cpu.y, s = cpu.s;
    const uint8_t n = cpu.n, v = cpu.v, d = cpu.d, i = cpu.i, z = cpu.z, c = cpu.c;
    push_interrupt_frame();
    vblank_depth_step(1);
    run_nmi();
    vblank_depth_step(0);
    cpu.a = a;
    cpu.x = x;
    cpu.y = y;
    cpu.s = s;
    cpu.n = n;
    cpu.v = v;
    cpu.d = d;
    cpu.i = i;
    cpu.z = z;
    cpu.c = c;
}

void nmi_entry() {
    // The main code has taken the last frame when it has cleared the flag
    // that the NMI routine sets: it got back to its wait. Only then does the
    // return move the work bound's mark, so a loop in the main code that
    // never gets there passes the bound while the NMIs go on.
    const bool frame_taken = cpu.ram[NMI_DONE_FLAG] == 0;
    push_interrupt_frame();
    return_target = 0;
    name_push("func_C0D9");
    func_C0D9(0);
    name_pop();
    if (return_target != 0) {
        vblank_suppress();
        dispatch_address(return_target);
        vblank_restore();
    }
    if (frame_taken) work_bound_mark();
}

int call_nmi_entry() {
    nmi_entry();
    return 1;
}

int run_nmi() { return call_nmi_entry(); }

void reset_entry() { func_FFB0(); }

void irq_entry() { func_FFB0(); }

void run_reset() {
    runtime_hooks.before_reset();
    reset_entry();
}
