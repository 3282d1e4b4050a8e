#include "tests/game/title/title_harness.h"

#include <cstdlib>

#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "host/host.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"

namespace titlehelp {

namespace {

constexpr uint16_t MODE_SWITCH = 0xBFF0;  // every bank's entry of the $C51F table
// No table below writes to $97F0 in any bank, and a new one must keep off it too: nearly every
// string pointer leads here.
constexpr uint16_t EMPTY_LIST = 0x97F0;   // a 0 byte: an empty string list
constexpr int WAIT_SPIN_LIMIT = 50000;    // about ten frames of the wait loop

std::vector<std::string> callers;

// $BFF0 of bank 0: the title mode switch, reduced to its mode change.
void title_mode_switch_b0() {
    ROUTINE();
    lda_imm(0x01);
    sta_zp(game::TitleMode);
    return rts();
}

// $BFF0 of banks 1-5: the game mode switch, reduced to its mode change.
void game_mode_switch() {
    ROUTINE();
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    return rts();
}

// $988A of bank 0: records who jumped to the sprite-block shift, then runs it.
void sprite_step_b0() {
    // This wrapper enters no routine name of its own before the lookup, so the top of the name
    // stack is still the routine that jumped here. With an empty stack it records an empty string,
    // so the number of entries still equals the number of jumps.
    callers.push_back(name_stack.depth >= 1 ? name_stack.names[name_stack.depth - 1] : "");
    func_988A_b0();
}

void lone_rts() {
    ROUTINE();
    return rts();
}

std::vector<DispatchEntry> test_rows() {
    std::vector<DispatchEntry> rows = {
        {MODE_SWITCH, 0, title_mode_switch_b0, "title_mode_switch_b0"},
        {0x988A, 0, sprite_step_b0, "func_988A_b0"},
        {0xB3E4, 0, lone_rts, "lone_rts"},
    };
    for (int8_t b = 1; b <= 5; ++b) {
        rows.push_back({MODE_SWITCH, b, game_mode_switch, "game_mode_switch"});
        for (uint16_t addr : {0x95AB, 0x95C3, 0x8B13, 0xB3E4}) rows.push_back({addr, b, lone_rts, "lone_rts"});
    }
    return rows;
}

// Low byte first, as the 6502 reads pointers: $BFF0 is stored as F0 BF.
void put_word(testsupport::InesBuilder& image, int bank, uint16_t addr, uint16_t value) {
    image.put(bank, addr, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

// A string list writing one marker byte at one video address.
void put_marker_list(testsupport::InesBuilder& image, uint16_t list, uint16_t cell, uint8_t marker) {
    // Address high byte first, then a count of 1, the marker and the 0 that ends the list: marker
    // $E6 at $2045 gives 20 45 01 E6 00. A list takes five bytes, hence the steps of 5 between
    // lists below.
    image.put(0, list, {static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(cell), 0x01, marker, 0x00});
}

}  // namespace

uint8_t key_first(int i) { return static_cast<uint8_t>(0x10 + i); }
// The second byte decides how an entry counts: $20 for tanks (0-9), $24 for missile containers
// (10-19), $40-$43 for the rest. Entry 13 is thus 1D 24 and entry 58 is 4A 42.
uint8_t key_second(int i) {
    if (i < 10) return 0x20;
    if (i < 20) return 0x24;
    return static_cast<uint8_t>(0x40 + (i & 3));
}
// The factor 7 is odd, so the 16 characters all differ within the 6-bit range: n = 0 gives 5, n =
// 9 gives 68 & 63 = 4.
uint8_t special_char(int n) { return static_cast<uint8_t>((7 * n + 5) & 0x3F); }
// The page term keeps the 256-byte pages apart, since 7 * i alone repeats on each page: byte 0 is
// 1, byte 256 is 4.
uint8_t world_map_byte(int i) { return static_cast<uint8_t>(i * 7 + (i >> 8) * 3 + 1); }

std::vector<uint8_t> flight_record(int r) {
    // Row $40 + 8r, column $10, flying right at one pixel a frame to column
    // $10 + 4 + r (arrival after 5 + r frames); the row target lies far away.
    std::vector<uint8_t> rec(16, 0);
    rec[0] = static_cast<uint8_t>(0x40 + 8 * r);
    rec[1] = static_cast<uint8_t>(0x70 + r);
    rec[3] = 0x10;
    rec[6] = static_cast<uint8_t>(0x14 + r);  // column target
    rec[7] = 0xC0;                            // row target
    // Column speed, then row speed, in sixteenths of a pixel a frame: $10 moves one pixel each
    // frame, $08 one every other frame. This $10 equals the start column, so the set-up test, with
    // PpuCtrlShadow at $10, expects both fields to be skipped.
    rec[0x0C] = 0x10;
    rec[0x0D] = 0x08;
    rec[0x0E] = 0x01;
    rec[0x0F] = 0x01;
    return rec;
}

// The cells used by the three functions must not overlap, or one marker would hide another:
// $2061-$206D here, $2071-$2074 and $2079-$207C for the blocks, $2300-$232B for the rows.
uint16_t closing_string_cell(int n) { return static_cast<uint16_t>(0x2060 + n); }
uint16_t block_cell(int block, int n) { return static_cast<uint16_t>(0x2070 + 8 * block + n); }
uint16_t row_cell(int n) { return static_cast<uint16_t>(0x2300 + n); }

testsupport::InesBuilder title_image() {
    testsupport::InesBuilder image;
    const int fixed = image.fixed_bank();
    for (int b = 0; b < 8; ++b) put_word(image, fixed, static_cast<uint16_t>(0xC51F + 2 * b), MODE_SWITCH);
    image.put(fixed, 0xC19F, {0x20, 0x24, 0x28, 0x2C});
    // Graphics items: 16 bytes each into the pattern tables.
    for (int n = 0; n < 29; ++n) {
        // Targets lie 16 bytes apart, the length of an item, so no item overwrites another: item 2
        // goes to $1020.
        const uint16_t target = static_cast<uint16_t>(0x1000 + 0x10 * n);
        image.put(fixed, static_cast<uint16_t>(0xC6E0 + 7 * n),
                  {0x00, 0x00, 0x80, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8), 0x10, 0x00});
    }
    image.put(fixed, 0xCA30, std::vector<uint8_t>(AREA_BANKS, AREA_BANKS + AREA_BANK_TABLE_SIZE));
    // Low nibbles 5-15 of an area read these bytes as banks. Area $0C reads $CA3C, which is $42,
    // the value the garbage-bank test asserts.
    image.put(fixed, 0xCA35, {0xC8, 0x00, 0xFF, 0x11, 0x7F, 0x09, 0x80, 0x42, 0x10, 0x01, 0xEE});  // what follows
    // This must come before string $13 gets its own list further down, as it points all 29 strings
    // of each bank at the empty list.
    for (int bank = 0; bank <= 5; ++bank)
        for (int n = 0; n < 29; ++n) put_word(image, bank, static_cast<uint16_t>(0x9560 + 2 * n), EMPTY_LIST);
    // Bank 0: the codec's tables.
    for (int b = 0; b < 8; ++b) image.put(0, static_cast<uint16_t>(0x9021 + b), {static_cast<uint8_t>(1 << b)});
    // Bits 0-58 become records; entry 59 still has a key, so a loop running one too far would add
    // 4B 43 to the list.
    for (int i = 0; i < 60; ++i)
        image.put(0, static_cast<uint16_t>(0x9029 + 2 * i), {key_first(i), key_second(i)});
    for (int n = 0; n < 16; ++n) image.put(0, static_cast<uint16_t>(0x8E07 + n), {special_char(n)});
    // Start position, menu and entry tables.
    image.put(0, 0x9325, {RESUME_ROW[0], RESUME_ROW[1]});
    image.put(0, 0x9328, {RESUME_COLUMN[0], RESUME_COLUMN[1]});
    image.put(0, 0x9118, {0x78, 0x88});
    for (int r = 0; r < 5; ++r) {
        // The five rows of 13 characters fill $99A2-$99E2 exactly, and the entry screen's list
        // starts at $99E3, so the grid cannot grow.
        put_word(image, 0, static_cast<uint16_t>(0x9998 + 2 * r), static_cast<uint16_t>(0x99A2 + 13 * r));
        const uint16_t cell = static_cast<uint16_t>(0x2204 + 0x40 * r);
        // High byte first, unlike the pointers from put_word: row 1 is stored as 22 44.
        image.put(0, static_cast<uint16_t>(0x943F + 2 * r), {static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(cell)});
        image.put(0, static_cast<uint16_t>(0x92B6 + r), {static_cast<uint8_t>(0x90 + 0x10 * r)});
        for (int c = 0; c < 13; ++c) image.put(0, static_cast<uint16_t>(0x99A2 + 13 * r + c), {grid_char(r, c)});
    }
    // The tables of 5, 13 and 12 bytes follow one another from $92B6 to $92D3; a longer one would
    // overwrite the next.
    for (int c = 0; c < 13; ++c) image.put(0, static_cast<uint16_t>(0x92BB + c), {static_cast<uint8_t>(0x20 + 0x10 * c)});
    for (int p = 0; p < 12; ++p) image.put(0, static_cast<uint16_t>(0x92C8 + p), {static_cast<uint8_t>(0x48 + 8 * p)});
    // The two 15-byte tables touch, so index 15 of the first reads $C0, the start of the second.
    for (int t = 0; t < 15; ++t) {
        image.put(0, static_cast<uint16_t>(0x8759 + t), {static_cast<uint8_t>(0xA0 + t)});
        image.put(0, static_cast<uint16_t>(0x8768 + t), {static_cast<uint8_t>(0xC0 + t)});
    }
    // Screens: each list marks one cell of name table 0.
    put_marker_list(image, 0x9984, 0x2040, 0xE1);  // start menu
    put_marker_list(image, 0x99E3, 0x2041, 0xE2);  // entry screen
    put_marker_list(image, 0x937F, 0x2042, 0xE3);  // password screen
    put_marker_list(image, 0x93B9, 0x2043, 0xE4);  // game-over screen
    // String numbers count from 1, so string $13 has pointer 18, at $9584.
    put_word(image, 0, 0x9560 + 2 * (0x13 - 1), 0x97F8);  // string $13 of the entry screen
    put_marker_list(image, 0x97F8, 0x2046, 0xE7);
    // Attract sequence: string sequences, fill table, colour lists, screen.
    image.put(0, 0x8A9A, {10, 11, 12, 13, 14, 15, 0xFF});
    image.put(0, 0x8ABD, {20, 21, 22, 0xFF});
    image.put(0, 0x8B6D, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 0xFF});
    image.put(0, 0x80C8, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8});
    for (int k = 0; k < 8; ++k) {
        const uint16_t list = static_cast<uint16_t>(0x8B80 + 8 * k);
        put_word(image, 0, static_cast<uint16_t>(0x8AFF + 2 * k), list);
        image.put(0, list, {0x01, static_cast<uint8_t>(0x10 + k), 0x00, 0x01, static_cast<uint8_t>(0x20 + k), 0x00});
    }
    put_marker_list(image, 0x82F4, 0x2044, 0xE5);  // title screen
    // Title sprites: phase-1 start, scripts, flight template, burst.
    image.put(0, 0x87C4, {0x50, 0x10, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00});
    put_word(image, 0, 0x89AF, SCRIPT0);
    put_word(image, 0, 0x89B1, SCRIPT1);
    // From row $50, column $20: three moves of +2, +1, one of 0, -16 and one of +1, -1 end at row
    // $57, column $12. In $19 the nibble 9 is -1 in sign-magnitude form.
    image.put(0, SCRIPT0, {0x03, 0x21, 0x81, 0xF0, 0x82, 0x19, 0x00, 0x00});
    image.put(0, SCRIPT1, {0x00, 0x00});
    for (int r = 0; r < 4; ++r) {
        const std::vector<uint8_t> rec = flight_record(r);
        image.put(0, static_cast<uint16_t>(0x88BE + 16 * r), rec);
    }
    // End offsets into the 5-byte entries below: step k stops at 5 * (k + 1) and so draws k + 1
    // sprites.
    image.put(0, 0x89AA, {5, 10, 15, 20, 25});
    // The first byte is the place in the sprite page, so entry k lands at $0200 + 4k.
    for (int k = 0; k < 5; ++k)
        image.put(0, static_cast<uint16_t>(0x8A4B + 5 * k),
                  {static_cast<uint8_t>(4 * k), static_cast<uint8_t>(0x30 + k), static_cast<uint8_t>(0x40 + k),
                   static_cast<uint8_t>(0x50 + k), static_cast<uint8_t>(0x60 + k)});
    // Closing sequence: marker lists for every table.
    put_marker_list(image, 0xA052, 0x2045, 0xE6);
    for (int n = 1; n <= 0x0D; ++n) {
        const uint16_t list = static_cast<uint16_t>(0xA100 + 5 * n);
        put_word(image, 0, static_cast<uint16_t>(0x9F7F + 2 * n), list);
        put_marker_list(image, list, closing_string_cell(n), static_cast<uint8_t>(n));
    }
    for (int n = 1; n <= 4; ++n) {
        const uint16_t a = static_cast<uint16_t>(0xA200 + 5 * n), b = static_cast<uint16_t>(0xA220 + 5 * n);
        put_word(image, 0, static_cast<uint16_t>(0xA1B8 + 2 * n), a);
        put_word(image, 0, static_cast<uint16_t>(0xA263 + 2 * n), b);
        put_marker_list(image, a, block_cell(0, n), static_cast<uint8_t>(n));
        put_marker_list(image, b, block_cell(1, n), static_cast<uint8_t>(n));
    }
    for (int n = 0; n < 44; ++n) {
        const uint16_t list = static_cast<uint16_t>(0xA400 + 5 * n);
        put_word(image, 0, static_cast<uint16_t>(0xA291 + 2 * n), list);
        // The marker is n + 1 because row 0 would otherwise write a 0, which looks the same as a
        // cleared cell.
        put_marker_list(image, list, row_cell(n), static_cast<uint8_t>(n + 1));
    }
    for (int r = 0; r < 6; ++r) {
        // 54 bytes are 18 entries of three bytes, so the figures lie end to end.
        const uint16_t figure = static_cast<uint16_t>(FIGURE + 54 * r);
        put_word(image, 0, static_cast<uint16_t>(0x9D5A + 2 * r), figure);
        for (int e = 0; e < 18; ++e)
            image.put(0, static_cast<uint16_t>(figure + 3 * e),
                      {figure_row(r, e), static_cast<uint8_t>(e == 1 ? 0x85 : 0x05 + e), static_cast<uint8_t>(0x90 + e)});
    }
    for (int k = 0; k < 4; ++k) {
        const uint16_t list = static_cast<uint16_t>(0xA300 + 16 * k);
        put_word(image, 0, static_cast<uint16_t>(0x9D12 + 2 * k), list);
        for (int i = 0; i < 16; ++i) image.put(0, static_cast<uint16_t>(list + i), {extra_sprite_byte(k, i)});
    }
    std::vector<uint8_t> rank3(24), fixed_sprites(156), step_frames(16, 4);
    for (int i = 0; i < 24; ++i) rank3[i] = static_cast<uint8_t>(0xD0 + i);
    // XOR with a constant keeps the 156 bytes distinct, so a byte copied to the wrong place shows.
    for (int i = 0; i < 156; ++i) fixed_sprites[i] = static_cast<uint8_t>(i ^ 0x5A);
    for (int i = 0; i < 16; ++i) step_frames[i] = static_cast<uint8_t>(2 + i);  // a different pace each step
    image.put(0, 0x9CFA, rank3);
    image.put(0, 0x9EB8, fixed_sprites);
    image.put(0, 0x9B83, step_frames);
    image.put(fixed, 0xCB18, {0x40, 0x30, 0x20, 0x10});  // rank thresholds
    std::vector<uint8_t> map(1024);
    for (int i = 0; i < 1024; ++i) map[i] = world_map_byte(i);
    image.put(0, 0xA53E, map);
    return image;
}

void start_machine() {
    testsupport::load_image(title_image());
    const std::vector<DispatchEntry> extra = test_rows();
    std::vector<uint16_t> replaced;
    // One address per row, repeats included: $BFF0 comes up six times, once for each of banks 0-5.
    for (const DispatchEntry& t : extra) replaced.push_back(t.addr);
    testsupport::use_dispatch_entries(testsupport::program_rows_with(extra, replaced));
    callers.clear();
    cpu.s = 0xFF;
    smoke_state.frames = 1 << 30;  // headless frame callback, never the report
    // As an MMC1 control value, $0E means vertical mirroring and 16 KB program banks with the last
    // one fixed at $C000.
    ram(game::Mmc1ControlShadow) = 0x0E;
    ram(game::PpuMaskShadow) = 0x02;
    ram(game::MirroringShadow) = 0x47;
    ram(game::PpuCtrlShadow) = 0x90;
    (void)call(func_C4B2);  // MMC1 control: switchable bank at $8000
    // A request holds the bank number plus one, as 0 means that none is pending.
    ram(game::BankRequest) = 0x01;
    (void)call(func_C4DE);  // bank 0 mapped, title mode
    bus_write(0x2000, 0x90);  // NMI on
    // Drops whatever the set-up calls above may have recorded, so a test starts with an empty
    // list.
    callers.clear();
}

std::vector<std::string>& sprite_step_callers() { return callers; }

// Makes one pass of the main loop, with the hooks on either side of $C114. It returns false if a
// call unwinds, which skips the rest of the pass, or if no NMI ends the wait. The second hook
// still sees the frame number the pass worked with, as the counter goes up after it.
bool run_pass(const std::function<void()>& before, const std::function<void()>& after) {
    if (jsr(0xC0BC, func_C4DE)) return false;
    if (jsr(0xC0BF, func_C266)) return false;
    if (before) before();
    if (jsr(0xC0C2, func_C114)) return false;
    if (after) after();
    inc_zp(game::FrameCounter);
    lda_imm(0x00);
    // Cleared only after the pass's work, so an NMI that arrived during it does not count and the
    // loop waits for the next one.
    sta_zp(game::NmiDoneFlag);
    for (int spins = 0;; ++spins) {
        if (spins == WAIT_SPIN_LIMIT) return false;
        lda_zp(game::NmiDoneFlag);
        // The branch is taken while the flag is 0; once the NMI has set it, the pass is complete.
        if (!beq_back()) return true;
    }
}

uint8_t& cart(uint16_t addr) {
    if (addr < 0x6000) std::abort();  // a work-RAM address read as cartridge RAM
    return cart_ram.data[addr - 0x6000];
}

uint8_t vram(uint16_t addr) {
    // The physical table that the mapper's mirroring gives this address.
    const int o = addr - 0x2000;
    // Modes 0 and 1 show a single table everywhere. In mode 3 $2400 shares the first table and
    // $2800 gets the second; in the default case it is the other way round.
    int base;
    switch (mapper_mirroring()) {
    case 0: base = 0; break;
    case 1: base = 0x400; break;
    case 3: base = (o >> 1) & 0x400; break;
    default: base = ((o >> 10) & 1) * 0x400; break;
    }
    return ppu_mem.name_tables[base + (addr & 0x3FF)];
}

}  // namespace titlehelp
