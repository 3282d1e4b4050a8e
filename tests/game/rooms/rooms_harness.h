// A machine for the room builder's routines: a synthetic image with the
// fixed bank's tables and an area bank (bank 1, mapped) whose room,
// structure and block tables and map-position list the tests fill; recording
// rows for the area hooks; the name-table swap and the collection-key
// packing of other subsystems given their effects; calls made as a JSR from a test call site.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace roomshelp {

constexpr int AREA_BANK = 1;
constexpr uint16_t ROOM_TABLE = 0x9800;
constexpr uint16_t STRUCTURE_TABLE = 0x9900;
constexpr uint16_t BLOCK_TABLE = 0x9A00;
constexpr uint16_t MAP_LIST = 0x9B00;
constexpr uint8_t SPECIAL_ANIMATION = 0x4D;  // $95E4 of the area bank

// Fixed-bank tables of the image (values of this test image).
constexpr uint8_t DOOR_COLUMNS[2] = {0x18, 0xE8};
constexpr uint8_t DOOR_SIDE_BITS[2] = {0x01, 0x02};
constexpr uint8_t DOOR_SLOTS[4] = {0x80, 0x90, 0xA0, 0xB0};
constexpr uint8_t UP_PHASE = 0x07;    // the row-strip phase scrolling up ($E55E)
constexpr uint8_t LEFT_PHASE = 0x07;  // the column-strip phase scrolling left ($E6FF)

// One call of an area hook (the tile hook $95C0 included: once per tile
// that a background test reads): its address, Pointer0, X and Y at entry.
struct HookCall {
    uint16_t addr;
    uint16_t pointer0;
    uint8_t x, y;
    bool operator==(const HookCall&) const = default;
};
std::vector<HookCall>& hook_calls();
// X that the hook at $95B7 returns (the offset of the entry it set up).
extern uint8_t state_record_offset;

// Calls of the recorded routines ($ED97) since load, with RoomNumber at each call.
struct ReachedCall {
    std::string name;
    uint8_t room_number;
    bool operator==(const ReachedCall&) const = default;
};
std::vector<ReachedCall>& reached_log();

// The image: fixed-bank tables, the area bank's list pointer and $95E4.
testsupport::InesBuilder base_image();
// Loads the image, maps the area bank, installs the program's rows with the
// hook rows, points AreaPointers at the
// tables and sets S = $FF.
void load(const testsupport::InesBuilder& image);
// load(), then A, X and Y holding values no room routine takes as its index,
// so that a read through the wrong register or mode shows.
void load_entering(const testsupport::InesBuilder& image);

// Calls as a JSR from the test call site; true when S came back changed.
bool call(RoutineFn routine);

// What a call leaves behind: its bus accesses and cycles, work and cartridge
// RAM, the registers, and whether S came back changed.
struct Outcome {
    std::vector<testsupport::BusAccess> bus;
    uint64_t cycles;
    std::vector<uint8_t> ram, cart;
    uint8_t a, x, y, s, p;
    bool failed;
    bool operator==(const Outcome&) const = default;
};
// Runs `enter` on the machine as it is, records its outcome and resets the
// runtime.
Outcome record_call(const std::function<bool()>& enter);

// Lines of "bail_trace.log" in the working directory for a JSR at call_site.
int bail_lines(uint16_t call_site);

uint8_t& ram(uint16_t addr);
uint8_t& cart(uint16_t addr);

// Room n's entry of the room table pointing at `data`, and the data itself.
void put_room(testsupport::InesBuilder& image, int room, uint16_t data, const std::vector<uint8_t>& bytes);

// A world map of distinct rooms: cell (row, column) holds room
// cell_room(row, column), one of $10-$4F; put_cell_rooms gives room n the
// data n XOR $80 (its palette) followed by `rest`.
uint8_t cell_room(int row, int column);
void put_cell_rooms(testsupport::InesBuilder& image, const std::vector<uint8_t>& rest);
void fill_world_map();

}  // namespace roomshelp
