/*
 * Builds a synthetic cartridge image, loads it into the emulated machine and records what room
 * routines do there. Tests take the builder from base_image, add room data and pass it to load,
 * which installs recording rows in the dispatcher and resets both logs. Routines are then entered
 * through call, directly or inside record_call, and the hooks append to the logs as they are
 * reached. The logs, the CPU and cartridge RAM are shared globals, so each case begins with a
 * fresh load.
 */
#include "tests/game/rooms/rooms_harness.h"

#include <cstdio>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"

namespace roomshelp {

// Read when the hook runs; load zeroes it, so a test sets it after loading.
uint8_t state_record_offset;

namespace {

std::vector<HookCall> calls;
std::vector<ReachedCall> reached;

// Pointer0 is joined low byte first: $34 in ram[0] and $12 in ram[1] log as $1234.
void record(uint16_t addr) {
    calls.push_back({addr, static_cast<uint16_t>(cpu.ram[0] | cpu.ram[1] << 8), cpu.x, cpu.y});
}

// EXTRA runs after record, so the log keeps X as it was on entry even where the hook then loads a
// new X.
#define HOOK(HHHH, EXTRA)              \
    void hook_##HHHH() {               \
        ROUTINE();                     \
        record(0x##HHHH);              \
        EXTRA;                         \
        return rts();                  \
    }
HOOK(95AE, (void)0)
HOOK(95B1, (void)0)
HOOK(95B4, (void)0)
HOOK(95B7, ldx_imm(state_record_offset))
HOOK(95BA, (void)0)
HOOK(80B0, (void)0)
HOOK(95C0, (void)0)

// The lone return at $ED97, recorded as it is reached through the dispatcher.
void recorded_ED97() {
    // Logged before the real routine runs, so the entry holds RoomNumber as it was on arrival.
    reached.push_back({"func_ED97", cpu.ram[game::RoomNumber]});
    func_ED97();
}

}  // namespace

std::vector<HookCall>& hook_calls() { return calls; }
std::vector<ReachedCall>& reached_log() { return reached; }

testsupport::InesBuilder base_image() {
    testsupport::InesBuilder image;
    const int fixed = image.fixed_bank();
    image.put(fixed, game::DoorColumns, {DOOR_COLUMNS[0], DOOR_COLUMNS[1]});
    image.put(fixed, game::DoorSideBits, {DOOR_SIDE_BITS[0], DOOR_SIDE_BITS[1]});
    image.put(fixed, game::DoorSlots, {DOOR_SLOTS[0], DOOR_SLOTS[1], DOOR_SLOTS[2], DOOR_SLOTS[3]});
    image.put(fixed, game::BlockTileOffsets, {0x21, 0x20, 0x01, 0x00});
    image.put(fixed, game::AttributeMasks, {0xFC, 0xF3, 0xCF, 0x3F});
    // Each fill repeats its index in all four bit pairs: index 2 is binary 10, giving $AA.
    image.put(fixed, game::AttributeFills, {0x00, 0x55, 0xAA, 0xFF});
    // The strip loader's tables: row phases (up, down), name-table and
    // RoomRam high bytes, control bytes (rows, columns), column phases
    // (left, right).
    image.put(fixed, 0xE55E, {UP_PHASE, 0x00, 0x20, 0x2C, 0x60, 0x64});
    // The low bits carry the strip length: $20 is 32 tiles for a row, $9E is 30 plus bit 7 for a
    // column. With three header bytes these make the buffer counts 35 and 33 that the builder test
    // expects.
    image.put(fixed, 0xE5E0, {0x20, 0x9E});
    image.put(fixed, 0xE6FF, {LEFT_PHASE, 0x00});
    image.put(AREA_BANK, game::MapPositionListPointer, {static_cast<uint8_t>(MAP_LIST), MAP_LIST >> 8});
    image.put(AREA_BANK, MAP_LIST, {0xFF});  // empty unless a test writes a list
    image.put(AREA_BANK, game::GroupSpecialAnimation, {SPECIAL_ANIMATION});
    return image;
}

void load(const testsupport::InesBuilder& image) {
    testsupport::load_image(image);
    mapper_set_current_bank(AREA_BANK);
    const std::vector<DispatchEntry> rows = {
        {0x95AE, AREA_BANK, hook_95AE, "hook_95AE"}, {0x95B1, AREA_BANK, hook_95B1, "hook_95B1"},
        {0x95B4, AREA_BANK, hook_95B4, "hook_95B4"}, {0x95B7, AREA_BANK, hook_95B7, "hook_95B7"},
        {0x95BA, AREA_BANK, hook_95BA, "hook_95BA"}, {0x80B0, AREA_BANK, hook_80B0, "hook_80B0"},
        {0x95C0, AREA_BANK, hook_95C0, "hook_95C0"},
        {0xED97, DISPATCH_FIXED, recorded_ED97, "recorded_ED97"},
    };
    testsupport::use_dispatch_entries(testsupport::program_rows_with(rows));
    calls.clear();
    reached.clear();
    state_record_offset = 0;
    uint8_t* r = cpu.ram;
    // Three pointers follow one another, low byte first; ROOM_TABLE $9800 is stored as $00, $98.
    r[game::AreaPointers] = static_cast<uint8_t>(ROOM_TABLE);
    r[game::AreaPointers + 1] = ROOM_TABLE >> 8;
    r[game::AreaPointers + 2] = static_cast<uint8_t>(STRUCTURE_TABLE);
    r[game::AreaPointers + 3] = STRUCTURE_TABLE >> 8;
    r[game::AreaPointers + 4] = static_cast<uint8_t>(BLOCK_TABLE);
    r[game::AreaPointers + 5] = BLOCK_TABLE >> 8;
    cpu.s = 0xFF;
}

void load_entering(const testsupport::InesBuilder& image) {
    load(image);
    cpu.a = 0xA5, cpu.x = 0x0B, cpu.y = 0x0D;
}

// Tests that compare this with jsr_entry pass the same $F000 site there, so both runs differ only
// in how the routine is entered.
bool call(RoutineFn routine) { return jsr(0xF000, routine); }

// Braced initialisers are evaluated in order, so bus recording stops before the state is copied.
// The RAM vectors are copies and survive reset_runtime; the machine needs another load before the
// next run.
Outcome record_call(const std::function<bool()>& enter) {
    const uint64_t start = frame_timing.total_cycles;
    testsupport::bus_record_start();
    const bool failed = enter();
    Outcome o{testsupport::bus_record_stop(),
              frame_timing.total_cycles - start,
              std::vector<uint8_t>(cpu.ram, cpu.ram + sizeof cpu.ram),
              std::vector<uint8_t>(cart_ram.data, cart_ram.data + sizeof cart_ram.data),
              cpu.a, cpu.x, cpu.y, cpu.s, cpu_compose_p(), failed};
    testsupport::reset_runtime();
    return o;
}

// The commas in the key make it match a whole field, such as ",$F000,". Searching on from at + 1
// lets neighbouring fields share a comma.
int bail_lines(uint16_t call_site) {
    char key[16];
    std::snprintf(key, sizeof key, ",$%04X,", call_site);
    const std::string log = testsupport::read_file("bail_trace.log");
    int n = 0;
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) n += 1;
    return n;
}

uint8_t& ram(uint16_t addr) { return cpu.ram[addr]; }
// Takes a CPU address from $6000 up: $67C5 is byte $7C5 of the array.
uint8_t& cart(uint16_t addr) { return cart_ram.data[addr - 0x6000]; }

// Entries are two bytes, so room 3 is at $9806. Rooms stop at $7F, because entry $80 would fall on
// STRUCTURE_TABLE at $9900.
void put_room(testsupport::InesBuilder& image, int room, uint16_t data, const std::vector<uint8_t>& bytes) {
    image.put(AREA_BANK, static_cast<uint16_t>(ROOM_TABLE + 2 * room),
              {static_cast<uint8_t>(data), static_cast<uint8_t>(data >> 8)});
    image.put(AREA_BANK, data, bytes);
}

// Row 1, column 2 gives 9 + 2 = 11, hence room $1B. Numbers recur after 64, as at row 7, column 1,
// but adjacent cells always differ.
uint8_t cell_room(int row, int column) { return static_cast<uint8_t>(0x10 + ((row * 9 + column) & 0x3F)); }

// Blocks lie size bytes apart, so they never overlap: with one byte in rest, room $10 starts at
// $9C20 with $90.
void put_cell_rooms(testsupport::InesBuilder& image, const std::vector<uint8_t>& rest) {
    const int size = 1 + static_cast<int>(rest.size());
    for (int n = 0x10; n < 0x50; ++n) {
        std::vector<uint8_t> data = {static_cast<uint8_t>(n ^ 0x80)};
        data.insert(data.end(), rest.begin(), rest.end());
        put_room(image, n, static_cast<uint16_t>(0x9C00 + size * n), data);
    }
}

void fill_world_map() {
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            cart(static_cast<uint16_t>(game::WorldMap + row * 32 + column)) = cell_room(row, column);
}

}  // namespace roomshelp
