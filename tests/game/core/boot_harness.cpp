#include "tests/game/core/boot_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"

namespace boothelp {

namespace {

BootConfig config;
BootObservations observations;
// Latch that makes take_writes run once, whether the first title pass or the exit handler gets
// there first.
bool writes_taken;
uint8_t hook_ran_this_nmi;
uint8_t hook_a_this_nmi;
// Counts on past MAX_NMIS, so pass records stay right after the NMI records are full.
int32_t clean_nmis;

// PPU address and data writes ($2006, $2007) are left out, so bulk graphics copies do not use up
// the MAX_WRITES entries.
bool wanted_write(uint16_t addr) {
    return addr == 0x2000 || addr == 0x2001 || addr == 0x2005 || addr == 0x4011 || addr == 0x4015 ||
           addr >= 0x8000;
}

void take_writes() {
    if (!config.record_writes || writes_taken) return;
    writes_taken = true;
    bool mapper_reset = false;
    for (const testsupport::BusAccess& a : testsupport::bus_record_stop()) {
        // Status reads count only until the first write at $8000 or above; bit 7 ($80) is the
        // vertical-blank flag, so a value of $80 goes to vblank_reads and $00 to
        // other_status_reads.
        if (a.kind == 'R' && a.addr == 0x2002 && !mapper_reset)
            (a.value & 0x80 ? observations.vblank_reads : observations.other_status_reads) += 1;
        if (a.kind == 'W' && a.addr >= 0x8000) mapper_reset = true;
        if (a.kind != 'W' || !wanted_write(a.addr) || observations.writes >= MAX_WRITES) continue;
        observations.write[observations.writes++] = {a.addr, a.value};
    }
}

// $8000 of bank 0: the title program's per-frame step.
void title_step_b0() {
    ROUTINE();
    BootObservations& o = observations;
    // Must come before passes is incremented, so that the snapshot shows memory as the boot left
    // it.
    if (o.passes == 0) {
        take_writes();
        std::memcpy(o.first_pass_ram, cpu.ram, sizeof o.first_pass_ram);
        std::memcpy(o.first_pass_cart, cart_ram.data, sizeof o.first_pass_cart);
    }
    // Records stop at MAX_PASSES but passes keeps counting, so a reader must bound its index by
    // both.
    if (o.passes < MAX_PASSES) {
        PassRecord& p = o.pass[o.passes];
        p.frame = frame_timing.frame_counter;
        p.mapped_bank = mapper_state.current_bank;
        p.name_depth = name_stack.depth;
        p.clean_nmis = clean_nmis;
        p.frame_counter = cpu.ram[0x2D];
        p.nmi_done = cpu.ram[0x1A];
        p.title_mode = cpu.ram[0x1D];
        p.current_bank = cpu.ram[0x23];
        p.bank_request = cpu.ram[0x24];
        p.game_state = cpu.ram[0x1E];
        p.seed_low = cpu.ram[0x2E];
        p.seed_high = cpu.ram[0x2F];
        p.s = cpu.s;
        p.flag_i = cpu.i;
        p.flag_d = cpu.d;
        for (int k = 0; k < 4 && k < name_stack.depth; ++k)
            std::snprintf(p.names[k], sizeof p.names[k], "%s", name_stack.names[k]);
    }
    o.passes += 1;
    // Compared after the increment, so passes are numbered from 1: overrun_pass 3 lengthens the
    // pass stored in pass[2], and 0 never matches. At two cycles per 6502 NOP the loop takes 40000
    // cycles, against about 29780 in an NTSC frame.
    if (o.passes == config.overrun_pass) {
        // A pass longer than one frame.
        for (int k = 0; k < 20000; ++k) nop();
    }
    return rts();
}

// $B3E4 of banks 0-5: the sound driver's frame entry.
void sound_entry() {
    ROUTINE();
    BootObservations& o = observations;
    const uint8_t flag = cpu.ram[0x1A];
    if (o.nmis < MAX_NMIS) {
        NmiRecord& n = o.nmi[o.nmis];
        n.frame = frame_timing.frame_counter;
        n.mapped_bank = mapper_state.current_bank;
        n.passes_before = o.passes;
        n.nmi_done_at_entry = flag;
        n.title_hook_ran = hook_ran_this_nmi;
        n.title_hook_a = hook_a_this_nmi;
    }
    o.nmis += 1;
    if (flag == 0) clean_nmis += 1;
    // Cleared once the NMI is recorded; otherwise a later NMI without the hook would still report
    // it as run.
    hook_ran_this_nmi = 0;
    hook_a_this_nmi = 0;
    return rts();
}

// $9A07 of bank 0: the title program's per-NMI hook.
void title_nmi_hook_b0() {
    ROUTINE();
    observations.title_hook_calls += 1;
    hook_ran_this_nmi = 1;
    hook_a_this_nmi = cpu.a;
    return rts();
}

// $8AC7 of bank 0: the title program's palette hook.
void title_palette_hook_b0() {
    ROUTINE();
    observations.palette_hook_calls += 1;
    return rts();
}

// $988A of bank 0: the title program's sprite step.
void title_sprite_step_b0() {
    ROUTINE();
    // Tested before the increment, so only the first call stores the title mode.
    if (observations.sprite_step_calls == 0) observations.first_sprite_step_title_mode = cpu.ram[0x1D];
    observations.sprite_step_calls += 1;
    return rts();
}

// $A93E of bank 0: the world-map copy.
void world_map_copy_b0() {
    ROUTINE();
    observations.world_map_calls += 1;
    return rts();
}

const DispatchEntry test_rows[] = {
    {0x8000, 0, title_step_b0, "title_step_b0"},
    {0x988A, 0, title_sprite_step_b0, "title_sprite_step_b0"},
    {0x8AC7, 0, title_palette_hook_b0, "title_palette_hook_b0"},
    {0x9A07, 0, title_nmi_hook_b0, "title_nmi_hook_b0"},
    {0xA93E, 0, world_map_copy_b0, "world_map_copy_b0"},
    {0xB3E4, 0, sound_entry, "sound_entry"},
    {0xB3E4, 1, sound_entry, "sound_entry"},
    {0xB3E4, 2, sound_entry, "sound_entry"},
    {0xB3E4, 3, sound_entry, "sound_entry"},
    {0xB3E4, 4, sound_entry, "sound_entry"},
    {0xB3E4, 5, sound_entry, "sound_entry"},
};

void write_observations() {
    // Collects the writes of a boot that ended before its first title pass; otherwise it does
    // nothing.
    take_writes();
    observations.miss_count = dispatch_miss_info().miss_count;
    if (FILE* f = std::fopen(config.observations_path.c_str(), "wb")) {
        std::fwrite(&observations, sizeof observations, 1, f);
        std::fclose(f);
    }
}

}  // namespace

testsupport::InesBuilder boot_image() {
    testsupport::InesBuilder image = testsupport::game_image();
    const int fixed = image.fixed_bank();
    // Bank table of the per-bank jump: bank 0's mode switch and the others.
    const uint16_t modes[8] = {0xC531, 0xC552, 0xC583, 0xC590, 0xC5B6, 0xC5C3, 0xC552, 0xC552};
    // Addresses are stored low byte first: entry 1 puts $52, $C5 at $C521.
    for (int b = 0; b < 8; ++b)
        image.put(fixed, static_cast<uint16_t>(0xC51F + 2 * b),
                  {static_cast<uint8_t>(modes[b]), static_cast<uint8_t>(modes[b] >> 8)});
    image.put(fixed, 0xC19F, {0x20, 0x24, 0x28, 0x2C});
    // Graphics items: item n is 64 bytes from $8000 + 64n of bank n mod 6 to
    // pattern address $100 n.
    for (int n = 0; n < 29; ++n) {
        const uint16_t source = static_cast<uint16_t>(0x8000 + 0x40 * n);
        const uint16_t target = static_cast<uint16_t>(0x100 * n);
        // Seven bytes per item: bank, source, target and length, words low byte first. Item 28
        // reads bank 4 at $8700, goes to $1C00 and is $0040 bytes long.
        image.put(fixed, static_cast<uint16_t>(0xC6E0 + 7 * n),
                  {static_cast<uint8_t>(n % 6), static_cast<uint8_t>(source), static_cast<uint8_t>(source >> 8),
                   static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8), 0x40, 0x00});
        std::vector<uint8_t> bytes(0x40);
        // The start value shifts by 7 per item, so a copy from the wrong item shows up in the
        // data.
        for (int i = 0; i < 0x40; ++i) bytes[i] = static_cast<uint8_t>(n * 7 + i);
        image.put(n % 6, source, bytes);
    }
    std::vector<uint8_t> title(0xA0);
    // Multiplying by 3 keeps all 160 bytes distinct even though the values wrap at 256, so a
    // shifted copy can be told apart.
    for (int i = 0; i < 0xA0; ++i) title[i] = static_cast<uint8_t>(i * 3 + 1);
    image.put(0, 0x98C0, title);
    return image;
}

std::vector<DispatchEntry> boot_dispatch_entries() {
    // The title program's own rows at the addresses of the test rows are left out.
    return testsupport::program_rows_with(std::vector<DispatchEntry>(std::begin(test_rows), std::end(test_rows)),
                                          {0x8000, 0x988A, 0x8AC7, 0x9A07, 0xA93E});
}

void run_boot(const BootConfig& c) {
    testsupport::cpu_alarm(60);  // processor-time cap: a hung boot is killed and the test fails
    // Copied to static storage first, because smoke_state.output points into its report_path and
    // the exit handler reads its observations_path.
    config = c;
    testsupport::load_image(boot_image());
    static std::vector<DispatchEntry> entries;
    entries = boot_dispatch_entries();
    testsupport::use_dispatch_entries(entries);
    std::memset(&observations, 0, sizeof observations);
    smoke_state.frames = c.frames;
    smoke_state.interval = 1;
    smoke_state.output = config.report_path.c_str();
    if (c.prefill) {
        // Covers $100-$1BF only. Bytes still $AA in the first-pass snapshots are those the boot
        // left alone.
        std::memset(cpu.ram + 0x100, 0xAA, 0xC0);   // page 1 below the stack
        std::memset(cpu.ram + 0x200, 0xAA, 0x600);  // pages 2-7
        std::memset(cpu.ram + 0xE0, 0xAA, 0x1A);    // zero page $E0-$F9
        std::memset(cart_ram.data, 0xAA, sizeof cart_ram.data);
    }
    if (c.flags_flipped) {
        cpu.i = 0;
        cpu.d = 1;
    }
    // Started after the image and memory are prepared, so the list begins with the reset itself.
    if (c.record_writes) testsupport::bus_record_start();
    std::atexit(write_observations);
    reset_entry();
    std::fprintf(stderr, "reset_entry returned\n");
    // Reached only if the main loop returns; status 3 then fails the parent's check for 0.
    std::exit(3);
}

bool read_observations(const std::string& path, BootObservations& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // A short file gives false, and out may then be partly overwritten.
    const bool ok = std::fread(&out, sizeof out, 1, f) == 1;
    std::fclose(f);
    return ok;
}

bool boot_and_observe(BootConfig config, const testsupport::TempDir& dir, BootObservations& out) {
    // Both paths are set before the child starts, so parent and child agree on the file.
    config.observations_path = dir.file("observations.bin");
    config.report_path = dir.file("report.json");
    EXPECT_EXIT(run_boot(config), testing::ExitedWithCode(0), "");
    const bool ok = read_observations(config.observations_path, out);
    EXPECT_TRUE(ok) << "the boot left no observations";
    return ok;
}

}  // namespace boothelp
