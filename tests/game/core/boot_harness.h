// A headless boot of the game from reset_entry on a synthetic image, with
// test stand-ins for the routines of other subsystems that the boot reaches
// through the dispatcher. The main loop never returns, so a boot runs in a
// forked child (a death test) that ends through the smoke report after a
// frame cap; the child leaves what it saw in a file for the test to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace boothelp {

// The image: the bank table at $C51F (bank 0 -> $C531), the name-table high
// bytes at $C19F, the graphics items at $C6E0 with their source bytes, the
// title data at $98C0 of bank 0, and the vectors.
testsupport::InesBuilder boot_image();

// One pass of the main loop as the title step at $8000 of bank 0 sees it.
struct PassRecord {
    uint64_t frame;        // FrameTiming frame_counter
    int32_t mapped_bank;   // the bank at $8000
    int32_t name_depth;
    int32_t clean_nmis;    // NMIs so far that found NmiDoneFlag = 0
    uint8_t frame_counter;  // RAM $2D
    uint8_t nmi_done;       // RAM $1A
    uint8_t title_mode;
    uint8_t current_bank;  // RAM $23
    uint8_t bank_request;
    uint8_t game_state;
    uint8_t seed_low, seed_high;
    uint8_t s;
    uint8_t flag_i, flag_d;  // the interrupt-disable and decimal flags
    char names[4][16];  // the name stack, bottom first
};

// One NMI as the sound entry at $B3E4 sees it.
struct NmiRecord {
    uint64_t frame;
    int32_t mapped_bank;
    int32_t passes_before;
    uint8_t nmi_done_at_entry;
    uint8_t title_hook_ran;  // $9A07 ran earlier in this NMI
    uint8_t title_hook_a;    // A that the hook received
};

struct Write {
    uint16_t addr;
    uint8_t value;
};

constexpr int MAX_PASSES = 256;
constexpr int MAX_NMIS = 256;
constexpr int MAX_WRITES = 4096;

struct BootObservations {
    int32_t passes;
    PassRecord pass[MAX_PASSES];
    int32_t nmis;
    NmiRecord nmi[MAX_NMIS];
    int32_t title_hook_calls, palette_hook_calls, sprite_step_calls, world_map_calls;
    uint8_t first_sprite_step_title_mode;  // TitleMode at the first sprite step
    uint32_t miss_count;
    // Console-register writes from reset to the first pass ($2000, $2001,
    // $2005, $4011, $4015 and the mapper's registers), in order.
    int32_t writes;
    Write write[MAX_WRITES];
    // Reads of the status register before the first mapper write: with the
    // vertical-blank bit set, and without.
    int32_t vblank_reads, other_status_reads;
    // Memory as the first pass finds it.
    uint8_t first_pass_ram[2048];
    uint8_t first_pass_cart[8192];
};

struct BootConfig {
    int frames = 30;          // smoke frame cap
    int overrun_pass = 0;     // this pass takes longer than one frame (0: none)
    bool record_writes = false;
    bool prefill = false;     // marks memory that the set-up must or must not clear
    bool flags_flipped = false;  // I clear and D set when the reset starts
    std::string observations_path;
    std::string report_path;  // the smoke report
};


// The rows of a boot: the program's, with test stand-ins at $8000, $988A,
// $8AC7, $9A07 and $A93E of bank 0 and $B3E4 of banks 0-5.
std::vector<DispatchEntry> boot_dispatch_entries();

// Runs in the child: loads the image, installs the rows, and runs
// reset_entry until the frame cap ends the process through the smoke report
// (exit status 0). Never returns normally; a processor-time cap kills a hung child.
[[noreturn]] void run_boot(const BootConfig& config);

// Reads what the child left.
bool read_observations(const std::string& path, BootObservations& out);

// Runs a boot in a death test with its files in dir (observations in
// "observations.bin", the smoke report in "report.json") and reads what it
// saw; false, with a test failure, when the child did not end through the
// frame cap.
bool boot_and_observe(BootConfig config, const testsupport::TempDir& dir, BootObservations& out);

}  // namespace boothelp
