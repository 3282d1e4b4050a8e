// Mode switches and graphics loading: the item loader and its copy loop, the
// item order of every graphics set and its entries, and the mode switches
// with their RAM preparation, alone and through the bank request.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "tests/game/core/banks_modes_fixture.h"

namespace {

using coretest::Access;
using coretest::CoreRoutineTest;

// Items are numbered 0 to 28 ($00 to $1C), and $1C is the highest number in the set lists below. A
// set that names a higher item needs this count raised, or its record is not in the image.
constexpr int ITEM_COUNT = 29;

// Item n: bank n % 7, n + 1 bytes from $8000 + $40n of that bank to
// picture-processor address n x $100; byte k of it is n x 16 + k + 1.
int item_bank(int n) { return n % 7; }
// The sum is cut to eight bits: byte 0 of item 28 is 449, stored as $C1. The high digit follows
// the item and the low digit the position, so a byte taken from the wrong item or offset mostly
// shows up as a different value.
uint8_t item_byte(int n, int k) { return static_cast<uint8_t>(n * 16 + k + 1); }

// Builds the loader's record table in bank 7 from $C6E0 and the data that the records point to.
// With 29 records of 7 bytes the table ends at $C7AA. The sources lie $40 apart and the longest
// item has 29 bytes, so no item's data runs into another's.
void add_graphics_items(testsupport::InesBuilder& image) {
    for (int n = 0; n < ITEM_COUNT; ++n) {
        const uint16_t source = static_cast<uint16_t>(0x8000 + 0x40 * n);
        // Record layout: bank, source low and high, target low and high, count low and high. Item
        // 13 gives 06 40 83 00 0D 0E 00, which means 14 bytes from $8340 of bank 6 to $0D00.
        image.put(7, static_cast<uint16_t>(0xC6E0 + 7 * n),
                  {static_cast<uint8_t>(item_bank(n)), static_cast<uint8_t>(source), static_cast<uint8_t>(source >> 8),
                   0x00, static_cast<uint8_t>(n), static_cast<uint8_t>(n + 1), 0x00});
        std::vector<uint8_t> data;
        for (int k = 0; k <= n; ++k) data.push_back(item_byte(n, k));
        image.put(item_bank(n), source, data);
    }
}

// One item copy seen on the bus: the target address pair starts it.
struct ItemLoad {
    // The high byte of the target address. It equals the item number because item n goes to n x
    // $100.
    int item;
    int bytes;
    bool in_item_bank;  // every byte was read while the item's bank was mapped
    bool operator==(const ItemLoad&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ItemLoad& l) {
    return out << "{item $" << std::hex << l.item << std::dec << ", " << l.bytes << " bytes"
               << (l.in_item_bank ? "" : ", wrong bank") << "}";
}

// Item copies in bus order; name-table address pairs ($2000 and up) and
// their writes are left out.
std::vector<ItemLoad> item_loads(const std::vector<Access>& rec) {
    // Follows the two-write address latch of $2006: the first write of a pair is the high byte,
    // the second the low byte. The record therefore has to start between pairs, or high and low
    // bytes are confused. Writes of $15 and $00 to $2006 and then 22 to $2007 give {$15, 22,
    // true}.
    std::vector<ItemLoad> out;
    bool second = false;
    bool in_item = false;
    for (const Access& a : rec) {
        if (a.kind != 'W') continue;
        if (a.addr == 0x2006) {
            if (!second && a.value < 0x20) {
                out.push_back({a.value, 0, true});
                in_item = true;
            } else if (!second) {
                // A name-table address ends the current item, so the fill bytes that follow are
                // not added to the count of the item before it.
                in_item = false;
            }
            second = !second;
        } else if (a.addr == 0x2007 && in_item) {
            out.back().bytes += 1;
            // The bank is the one mapped at the $2007 write that follows the read. One wrong byte
            // marks the whole item, and a later right one does not clear the mark.
            if (a.bank != item_bank(out.back().item)) out.back().in_item_bank = false;
        }
    }
    return out;
}

std::vector<ItemLoad> expected_loads(const std::vector<int>& items) {
    std::vector<ItemLoad> out;
    for (int n : items) out.push_back({n, n + 1, true});
    return out;
}

// What the loader leaves in RAM after item n with CurrentBank game_bank and
// JumpSaveY 0: the item's record in scratch with the count run out, $00 the
// game's bank mapped again, and PPUCTRL stepping by 1.
std::map<uint16_t, uint8_t> loader_leaves(int n, uint8_t game_bank = 5) {
    // For item $16 the source is $8580, so $01 is $80, $02 is $85 and $04 is $16. The pointers
    // keep the record's start values, and $05/$06 are zero because the count has been used up.
    const uint16_t source = static_cast<uint16_t>(0x8000 + 0x40 * n);
    return {{0x00, game_bank},
            {0x01, static_cast<uint8_t>(source)},
            {0x02, static_cast<uint8_t>(source >> 8)},
            {0x03, 0x00},
            {0x04, static_cast<uint8_t>(n)},
            {0x05, 0x00},
            {0x06, 0x00},
            {game::JumpSaveY, game_bank},
            {game::PpuCtrlShadow, 0x10}};
}

// Also looks at the byte after the item, which catches a copy that runs one too far. This needs
// pattern memory to be zero before the load. The byte still lies in the item's own $100 block, so
// another item of the set cannot have filled it.
bool item_in_pattern_memory(int n) {
    for (int k = 0; k <= n; ++k)
        if (ppu_mem.pattern[n * 0x100 + k] != item_byte(n, k)) return false;
    return ppu_mem.pattern[n * 0x100 + n + 1] == 0;
}

class GameModes : public CoreRoutineTest {
protected:
    // The items go into the image before any test body runs, so each load() in a case table can
    // start again from the same image.
    GameModes() { add_graphics_items(image); }

    // Items are copied with CurrentBank 5 as the game's bank, NMI off and
    // the address step 32 until the loader clears it.
    void load_for_items() {
        // $14 has the address-step bit ($04) set, so the loader's clearing of it is visible as
        // $10. PaletteSetFlag 0 keeps item $1B out of the sets that test the flag; a case that
        // wants it sets the flag after this call.
        load();
        set_ram(game::CurrentBank, 5);
        set_ram(game::PpuCtrlShadow, 0x14);
        cart_ram.data[game::PaletteSetFlag - 0x6000] = 0;
    }
};

TEST_F(GameModes, LoaderCopiesAnItemFromItsBankAndMapsTheGamesBankAgain) {
    // The first two items, one from the middle and the last two. Their banks are 0, 1, 6, 6 and 0,
    // none of them the game's bank 5, so a missing switch back would be noticed.
    for (int n : {0, 1, 13, 27, 28}) {
        SCOPED_TRACE("item " + std::to_string(n));
        load_for_items();
        set_ram(game::JumpSaveY, 0x08);
        cpu.y = static_cast<uint8_t>(n);
        const uint8_t s = cpu.s;
        // Taken after the set-up writes, so the diff holds the routine's own changes. A set_ram
        // placed below this line would show up as a change made by the loader.
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(func_C7AB));
        const std::vector<Access> rec = coretest::record_stop();

        EXPECT_EQ(item_loads(rec), expected_loads({n}));
        EXPECT_TRUE(item_in_pattern_memory(n));
        // The $08 from JumpSaveY has to survive both bank switches. MMC1 takes a register one bit
        // per write, lowest bit first, so the value is sent five times, shifted right each time:
        // item 13 gives 0E 07 03 01 00, and the game's bank then gives 0D 06 03 01 00.
        const uint8_t item_value = static_cast<uint8_t>(item_bank(n) | 0x08);
        const uint8_t game_value = 0x05 | 0x08;
        EXPECT_EQ(coretest::writes_to(rec, 0xE000, 0xE000),
                  (std::vector<uint8_t>{item_value, static_cast<uint8_t>(item_value >> 1),
                                        static_cast<uint8_t>(item_value >> 2), static_cast<uint8_t>(item_value >> 3),
                                        static_cast<uint8_t>(item_value >> 4), game_value,
                                        static_cast<uint8_t>(game_value >> 1), static_cast<uint8_t>(game_value >> 2),
                                        static_cast<uint8_t>(game_value >> 3),
                                        static_cast<uint8_t>(game_value >> 4)}));
        EXPECT_EQ(coretest::writes_to(rec, 0x2000, 0x2000), std::vector<uint8_t>{0x10});
        std::map<uint16_t, uint8_t> leaves = loader_leaves(n);
        leaves[game::JumpSaveY] = game_value;
        EXPECT_EQ(before.changes(), before.differing(leaves));
        EXPECT_EQ(ppu_regs.ctrl, 0x10);
        EXPECT_EQ(mapper_current_bank(), 5);
        // A and Y end with the plain bank number, not the $0D that was sent to the mapper nor the
        // 0 that the shifts leave.
        EXPECT_EQ(cpu.a, 5);
        EXPECT_EQ(cpu.y, 5);
        expect_clean_return(s);
    }
}

TEST_F(GameModes, LoaderTailMapsCurrentBank) {
    load_for_items();
    set_ram(game::JumpSaveY, 0x00);
    const uint8_t s = cpu.s;
    coretest::record_start();
    EXPECT_FALSE(call(func_C7D0));
    const std::vector<Access> rec = coretest::record_stop();
    // With JumpSaveY 0 no other bit joins the bank, so 5 goes out as 05 02 01 00 00. The range
    // covers all of the ROM area, so a write to another mapper register would fail here too.
    EXPECT_EQ(coretest::writes_to(rec, 0x8000, 0xFFFF), (std::vector<uint8_t>{0x05, 0x02, 0x01, 0x00, 0x00}));
    EXPECT_EQ(mapper_current_bank(), 5);
    expect_clean_return(s);
}

struct CopyCase {
    RoutineFn fn;
    const char* name;
    uint16_t count;   // $05/$06 at the call
    size_t bytes;     // bytes written to PPUDATA
    // Number of $2006 pairs, the byte count divided by 256 and rounded up: 769 bytes need 4.
    size_t address_sets;
};

// A count from 1 to $FFFF copies that many bytes, 0 copies 65536; the
// target address is set again for every 256 bytes.
TEST_F(GameModes, CopyLoopCountsAndAddressSets) {
    std::vector<uint8_t> source(0x400);
    // Since 7 is odd, the 256 values of a page are all different, and a skipped or doubled byte
    // puts the rest of the copy out of step with the source.
    for (size_t k = 0; k < source.size(); ++k) source[k] = static_cast<uint8_t>(k * 7 + 3);
    image.put(2, 0x8000, source);
    // The two entries differ when the low count byte is 0: $0100 copies 256 bytes through
    // func_C7D5 but 512 through func_C7DB. With a low byte other than 0, as in $0080, func_C7DB
    // copies just that count.
    const CopyCase cases[] = {
        {func_C7D5, "func_C7D5", 0x0001, 1, 1},      {func_C7D5, "func_C7D5", 0x00FF, 255, 1},
        {func_C7D5, "func_C7D5", 0x0100, 256, 1},    {func_C7D5, "func_C7D5", 0x0101, 257, 2},
        {func_C7D5, "func_C7D5", 0x0180, 384, 2},    {func_C7D5, "func_C7D5", 0x0200, 512, 2},
        {func_C7D5, "func_C7D5", 0x0301, 769, 4},    {func_C7D5, "func_C7D5", 0x0000, 65536, 256},
        {func_C7DB, "func_C7DB", 0x0080, 128, 1},    {func_C7DB, "func_C7DB", 0x0100, 512, 2},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(c.count));
        load();
        cpu.y = 2;
        EXPECT_FALSE(call(func_C4EF));  // bank 2 at $8000
        // Source pointer $8000 in $01/$02 and target $0300 in $03/$04, both low byte first. Bank 2
        // has to be mapped before the call, since the loop reads through whatever bank is at
        // $8000.
        set_ram(0x01, 0x00);
        set_ram(0x02, 0x80);
        set_ram(0x03, 0x00);
        set_ram(0x04, 0x03);
        set_ram(0x05, static_cast<uint8_t>(c.count));
        set_ram(0x06, static_cast<uint8_t>(c.count >> 8));
        const uint8_t s = cpu.s;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();

        EXPECT_EQ(coretest::count_writes(rec, 0x2007), c.bytes);
        const std::vector<uint8_t> pairs = coretest::writes_to(rec, 0x2006, 0x2006);
        // Stops the test on a wrong number of pairs, because the loop below indexes the list by
        // address set.
        ASSERT_EQ(pairs.size(), 2 * c.address_sets);
        // The 65536-byte case runs far past the 1024 source bytes, so it is checked by its counts
        // alone.
        if (c.bytes <= source.size()) {
            for (size_t k = 0; k < c.address_sets; ++k) {
                // The high byte goes up by one per 256 bytes while the low byte stays 0: 769 bytes
                // set $0300, $0400, $0500 and $0600.
                EXPECT_EQ(pairs[2 * k], 0x03 + k);
                EXPECT_EQ(pairs[2 * k + 1], 0x00);
            }
            for (size_t k = 0; k < c.bytes; ++k)
                if (ppu_mem.pattern[0x300 + k] != source[k]) {
                    ADD_FAILURE() << "byte " << k;
                    break;
                }
            EXPECT_EQ(ppu_mem.pattern[0x300 + c.bytes], 0);
        }
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(ram(0x05), 0);
        EXPECT_EQ(ram(0x06), 0);
        expect_clean_return(s);
    }
}

struct SetCase {
    const char* name;
    RoutineFn fn;
    uint8_t y;                // the caller's Y (used by call entries)
    uint8_t palette_set_flag;
    std::vector<int> items;
};

TEST_F(GameModes, GraphicsSetsLoadTheirItemsInOrder) {
    // Several rows enter the same run of loads at a later point, so their lists are the tail of an
    // earlier one: func_C5DC drops the $15 of func_C5D7, and func_C5E1 also drops $00. Call
    // entries load the item in the caller's Y first: func_C604 starts with item $03, but func_C606
    // with Y 9 starts with $09. Any flag value other than 0, $80 as well as 1, brings in $1B.
    const SetCase cases[] = {
        {"func_C5D7", func_C5D7, 0x00, 0x00, {0x15, 0x00, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5D7", func_C5D7, 0x00, 0x01, {0x15, 0x00, 0x1B, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5DC", func_C5DC, 0x00, 0x80, {0x00, 0x1B, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5DC", func_C5DC, 0x00, 0x00, {0x00, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5E1", func_C5E1, 0x00, 0x01, {0x1B, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5E1", func_C5E1, 0x00, 0x00, {0x14, 0x17, 0x18, 0x19, 0x16}},
        {"func_C5F0", func_C5F0, 0x00, 0x01, {0x17, 0x18, 0x19, 0x16}},
        {"func_C601", func_C601, 0x05, 0x01, {0x05}},
        {"func_C604", func_C604, 0x00, 0x01, {0x03, 0x04, 0x05, 0x06, 0x19, 0x16}},
        {"func_C606", func_C606, 0x09, 0x01, {0x09, 0x04, 0x05, 0x06, 0x19, 0x16}},
        {"func_C60B", func_C60B, 0x09, 0x01, {0x09, 0x05, 0x06, 0x19, 0x16}},
        {"func_C61F", func_C61F, 0x09, 0x01, {0x09}},
        {"func_C622", func_C622, 0x00, 0x01, {0x04, 0x05, 0x07, 0x08, 0x09, 0x19, 0x16}},
        {"func_C633", func_C633, 0x01, 0x01, {0x01, 0x09, 0x19, 0x16}},
        {"func_C645", func_C645, 0x00, 0x01, {0x05, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1A, 0x1C, 0x19, 0x16}},
        {"func_C64C", func_C64C, 0x02, 0x01, {0x02, 0x0B, 0x0C, 0x0D, 0x0E, 0x1A, 0x1C, 0x19, 0x16}},
        {"func_C660", func_C660, 0x02, 0x01, {0x02, 0x1A, 0x1C, 0x19, 0x16}},
        {"func_C663", func_C663, 0x02, 0x01, {0x1A, 0x1C, 0x19, 0x16}},
        {"func_C677", func_C677, 0x00, 0x01, {0x04, 0x05, 0x0A, 0x0F, 0x10, 0x11, 0x19, 0x16}},
        {"func_C681", func_C681, 0x00, 0x01, {0x0A, 0x0F, 0x10, 0x11, 0x19, 0x16}},
        {"func_C688", func_C688, 0x03, 0x01, {0x03, 0x10, 0x11, 0x19, 0x16}},
        {"func_C69F", func_C69F, 0x00, 0x01, {0x04, 0x05, 0x0A, 0x12, 0x13, 0x19, 0x16}},
        {"func_C6A4", func_C6A4, 0x00, 0x01, {0x05, 0x0A, 0x12, 0x13, 0x19, 0x16}},
        {"func_C6C2", func_C6C2, 0x00, 0x01, {0x01, 0x02, 0x19, 0x16}},
        {"func_C6C4", func_C6C4, 0x07, 0x01, {0x07, 0x02, 0x19, 0x16}},
        {"func_C6C9", func_C6C9, 0x07, 0x01, {0x07, 0x19, 0x16}},
        {"func_C6CC", func_C6CC, 0x07, 0x01, {0x19, 0x16}},
        {"func_C6CE", func_C6CE, 0x07, 0x01, {0x07, 0x16}},
        {"func_C6D1", func_C6D1, 0x07, 0x01, {0x16}},
        {"func_C6D6", func_C6D6, 0x00, 0x01, {0x17, 0x16}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " PaletteSetFlag " + std::to_string(c.palette_set_flag));
        load_for_items();
        cart_ram.data[game::PaletteSetFlag - 0x6000] = c.palette_set_flag;
        cpu.y = c.y;
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();

        EXPECT_EQ(item_loads(rec), expected_loads(c.items));
        for (int n : c.items) EXPECT_TRUE(item_in_pattern_memory(n)) << "item " << n;
        // Each item overwrites the scratch bytes of the one before, so what remains in RAM is
        // described by the last item of the list.
        EXPECT_EQ(before.changes(), before.differing(loader_leaves(c.items.back())));
        EXPECT_EQ(mapper_current_bank(), 5);
        EXPECT_EQ(cpu.a, 5);
        EXPECT_EQ(cpu.y, 5);
        expect_clean_return(s);
    }
}

TEST_F(GameModes, ClearingRoutineZeroesSixteenBytesOfPageOne) {
    load();
    // Fills 16 bytes on each side of the cleared range as well, so a clear that starts early or
    // runs on is caught.
    for (uint16_t addr = 0x00F0; addr < 0x0120; ++addr) set_ram(addr, 0xCC);
    const uint8_t s = cpu.s;
    EXPECT_FALSE(call(func_C578));
    for (uint16_t addr = 0x00F0; addr < 0x0120; ++addr)
        EXPECT_EQ(ram(addr), addr >= 0x0100 && addr <= 0x010F ? 0x00 : 0xCC) << std::hex << addr;
    EXPECT_EQ(cpu.a, 0);
    // Y at $FF fits an index that counts down and stops once it has passed 0.
    EXPECT_EQ(cpu.y, 0xFF);
    expect_clean_return(s);
}

class GameModeSwitches : public GameModes {
protected:
    // The title switch fills name tables: their high address bytes.
    GameModeSwitches() { image.put(FIXED, 0xC19F, {0x20, 0x24, 0x28, 0x2C}); }

    void load_for_switch() {
        load_for_items();
        // The title switch calls $A93E in bank 0. The probe stands in for that routine and records
        // the visit with its bank, which the title test then checks.
        coretest::add_dispatch_rows({{0xA93E, 0, coretest::visit_probe<0xA93E>, "visit_probe"}});
        set_ram(game::PpuMaskShadow, 0x1E);
        absorb_vertical_blanks();
    }

    // The state every mode switch leaves: rendering off in the mask shadow,
    // NMI generation on, PPUDATA stepping by 1, the game's bank mapped.
    // The RAM diff adds the loader's leavings after the set's last item
    // (0x16 for every switch), the NMI flag that the absorbed vertical blank
    // set during the screen-off wait, and the given bytes.
    void expect_switch_done(int bank, const testsupport::RamSnapshot& before,
                            const std::map<uint16_t, uint8_t>& also) {
        // Later entries replace earlier ones: the loader's $10 in PpuCtrlShadow becomes $90 with
        // the NMI bit, and the caller's bytes go in last so that they win. The mask $06 is the $1E
        // from load_for_switch without the background and sprite bits ($18).
        std::map<uint16_t, uint8_t> leaves = loader_leaves(0x16, static_cast<uint8_t>(bank));
        leaves[game::PpuMaskShadow] = 0x06;
        leaves[game::PpuCtrlShadow] = 0x90;
        leaves[game::NmiDoneFlag] = 1;
        for (const auto& [addr, value] : also) leaves[addr] = value;
        EXPECT_EQ(before.changes(), before.differing(leaves));
        EXPECT_EQ(ppu_regs.ctrl, 0x90);
        EXPECT_EQ(mapper_current_bank(), bank);
    }
};

TEST_F(GameModeSwitches, TitleModeSwitchPreparesTheTitleProgram) {
    std::vector<uint8_t> title_data(160);
    // The values run from $A0 down to $01 and never reach 0, so a byte that was not copied cannot
    // pass for one in cleared memory. The $EE bytes on both sides of the source and the $77 bytes
    // at $6DFF and $6EA0 catch a copy that is shifted or too long.
    for (size_t k = 0; k < title_data.size(); ++k) title_data[k] = static_cast<uint8_t>(0xA0 - k);
    image.put(0, 0x98C0, title_data);
    image.put(0, 0x98BF, {0xEE});
    image.put(0, 0x9960, {0xEE});
    load_for_switch();
    set_ram(game::CurrentBank, 0);
    set_ram(game::PauseFlag, 1);
    set_ram(game::TitleState, 0);
    // A value other than the expected $FF, so the fill is visible at the first and last byte
    // checked below.
    std::memset(ppu_mem.name_tables, 0x55, sizeof ppu_mem.name_tables);
    mapper_state.mirroring = 2;
    cart_ram.data[0x0DFF] = 0x77;
    cart_ram.data[0x0EA0] = 0x77;
    const uint8_t s = cpu.s;
    const testsupport::RamSnapshot before;
    coretest::record_start();
    EXPECT_FALSE(call(func_C531));
    const std::vector<Access> rec = coretest::record_stop();

    std::map<uint16_t, uint8_t> also = {{game::PauseFlag, 0}, {game::TitleMode, 1}};
    for (size_t k = 0; k < title_data.size(); ++k) also[static_cast<uint16_t>(0x6E00 + k)] = title_data[k];
    ASSERT_EQ(coretest::visits().size(), 1u);  // bank 0's world-map copy
    EXPECT_EQ(coretest::visits()[0].addr, 0xA93E);
    EXPECT_EQ(coretest::visits()[0].bank, 0);
    EXPECT_EQ(ppu_mem.name_tables[0], 0xFF);  // name tables 1 and 2
    EXPECT_EQ(ppu_mem.name_tables[0x7FF], 0xFF);
    EXPECT_EQ(item_loads(rec), expected_loads({0x15, 0x00, 0x14, 0x17, 0x18, 0x19, 0x16}));
    expect_switch_done(0, before, also);
    expect_clean_return(s);
}

struct ResetCase {
    const char* name;
    RoutineFn fn;
    uint8_t game_state;
    // Whether $33-$DF and $0100-$010F are expected to be zero afterwards.
    bool clears;
};

// A fresh game clears its variables; with play running (state 3) they stay.
TEST_F(GameModeSwitches, GameModeSwitchKeepsARunningGame) {
    // func_C567 starts behind the test of GameState, so it clears even in state 3, and it leaves
    // TitleMode, GameState, PauseFlag and the mask shadow as they were.
    const ResetCase cases[] = {
        {"func_C552", func_C552, 0x00, true},
        {"func_C552", func_C552, 0x05, true},
        {"func_C552", func_C552, 0x03, false},
        {"func_C567", func_C567, 0x03, true},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " GameState " + std::to_string(c.game_state));
        load_for_switch();
        set_ram(game::CurrentBank, 4);
        // The fills come before the single variables, so those keep their own values even where
        // they lie inside a filled range.
        for (uint16_t addr = 0x33; addr <= 0xDF; ++addr) set_ram(addr, 0xAA);
        for (uint16_t addr = 0x100; addr <= 0x10F; ++addr) set_ram(addr, 0xBB);
        set_ram(game::GameState, c.game_state);
        set_ram(game::AreaNumber, 0x12);
        set_ram(game::PauseFlag, 1);
        set_ram(game::TitleMode, 1);
        cpu.a = 0x5C;  // the caller's registers: loaded here before use
        cpu.x = 0x37;
        cpu.y = 0x73;
        const testsupport::RamSnapshot before;
        const uint8_t s = cpu.s;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();

        const bool whole_switch = c.fn == static_cast<RoutineFn>(func_C552);
        // Just the whole switch outside state 3 resets GameState and PauseFlag. These entries are
        // written after the cleared ranges, so they take precedence over the zeros there.
        const bool fresh = whole_switch && c.game_state != 3;
        std::map<uint16_t, uint8_t> changed = loader_leaves(0x16, 4);
        if (c.clears) {
            for (uint16_t addr = 0x33; addr <= 0xDF; ++addr) changed[addr] = 0x00;
            for (uint16_t addr = 0x100; addr <= 0x10F; ++addr) changed[addr] = 0x00;  // page 1 too
        }
        changed[game::TitleMode] = whole_switch ? 0 : 1;
        changed[game::GameState] = fresh ? 0 : c.game_state;
        changed[game::PauseFlag] = fresh ? 0 : 1;
        changed[game::PpuMaskShadow] = whole_switch ? 0x06 : 0x1E;
        if (whole_switch) changed[game::NmiDoneFlag] = 1;  // the screen-off wait
        changed[game::PpuCtrlShadow] = 0x90;
        EXPECT_EQ(before.changes(), before.differing(changed));
        // Bank 0 is mapped for a moment before the set; CurrentBank stays.
        const std::vector<uint8_t> prg = coretest::writes_to(rec, 0xE000, 0xE000);
        // One bank switch is five serial writes, so fewer than five would mean that no bank was
        // selected at all.
        ASSERT_GE(prg.size(), 5u);
        EXPECT_EQ(prg[0], 0x00);
        EXPECT_EQ(item_loads(rec), expected_loads({0x03, 0x04, 0x05, 0x06, 0x19, 0x16}));
        EXPECT_EQ(ppu_regs.ctrl, 0x90);
        EXPECT_EQ(mapper_current_bank(), 4);
        expect_clean_return(s);
    }
}

TEST_F(GameModeSwitches, OtherGameModeSwitchesLoadTheirSets) {
    std::vector<uint8_t> bytes(14);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(0x30 + k);
    // Fourteen bytes, $30 to $3D, at $C5A8-$C5B5. The func_C590 switch copies them to $77F0-$77FD;
    // for the other switches the RAM diff shows that this area stays untouched.
    image.put(FIXED, 0xC5A8, bytes);
    struct Case {
        const char* name;
        RoutineFn fn;
        uint8_t a;
        uint8_t title_mode;
        std::vector<int> items;
    };
    // A is 9 at every call. func_C585 stores it in TitleMode, while the other entries leave 0
    // there whatever the caller had in A.
    const Case cases[] = {
        {"func_C583", func_C583, 0x09, 0x00, {0x04, 0x05, 0x07, 0x08, 0x09, 0x19, 0x16}},
        {"func_C585", func_C585, 0x09, 0x09, {0x04, 0x05, 0x07, 0x08, 0x09, 0x19, 0x16}},
        {"func_C590", func_C590, 0x09, 0x00, {0x05, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1A, 0x1C, 0x19, 0x16}},
        {"func_C5B6", func_C5B6, 0x09, 0x00, {0x04, 0x05, 0x0A, 0x0F, 0x10, 0x11, 0x19, 0x16}},
        {"func_C5C3", func_C5C3, 0x09, 0x00, {0x04, 0x05, 0x0A, 0x12, 0x13, 0x19, 0x16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_for_switch();
        set_ram(game::TitleMode, 1);
        // Not among the expected changes, so GameState has to come through these switches as 2.
        set_ram(game::GameState, 2);
        cpu.a = c.a;
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(c.fn));
        const std::vector<Access> rec = coretest::record_stop();

        EXPECT_EQ(item_loads(rec), expected_loads(c.items));
        std::map<uint16_t, uint8_t> also = {{game::TitleMode, c.title_mode}};
        if (c.fn == static_cast<RoutineFn>(func_C590))
            for (size_t k = 0; k < bytes.size(); ++k) also[static_cast<uint16_t>(0x77F0 + k)] = bytes[k];
        expect_switch_done(5, before, also);
        expect_clean_return(s);
    }
}

TEST_F(GameModes, TitleProgramsEntryLeavesScreenAndNmiAlone) {
    load_for_items();
    set_ram(game::TitleMode, 0);
    set_ram(game::PpuMaskShadow, 0x1E);
    const uint8_t s = cpu.s;
    coretest::record_start();
    EXPECT_FALSE(call(func_C5D0));
    const std::vector<Access> rec = coretest::record_stop();
    EXPECT_EQ(ram(game::TitleMode), 1);
    EXPECT_EQ(item_loads(rec), expected_loads({0x01, 0x02, 0x19, 0x16}));
    EXPECT_EQ(ram(game::PpuMaskShadow), 0x1E);
    EXPECT_EQ(ram(game::PpuCtrlShadow), 0x10);  // only the address step changes
    // $10 has the NMI bit clear, so NMI generation is not switched on even for a moment during the
    // loads.
    for (uint8_t v : coretest::writes_to(rec, 0x2000, 0x2000)) EXPECT_EQ(v, 0x10);
    EXPECT_EQ(coretest::writes_to(rec, 0x2001, 0x2001), std::vector<uint8_t>{});
    expect_clean_return(s);
}

// The bank request reaches the mode switches through the table at $C51F
// and the dispatcher; the request returns with the switch's own return.
TEST_F(GameModeSwitches, BankRequestRunsTheModeSwitchOfTheNewBank) {
    // Four addresses, low byte first, picked by request - 1: $C531, $C552, $C5B6 and $C583.
    // Request 4 therefore runs func_C583 with bank 3 as the game's bank.
    image.put(FIXED, 0xC51F, {0x31, 0xC5, 0x52, 0xC5, 0xB6, 0xC5, 0x83, 0xC5});
    struct Case {
        uint8_t request;
        uint8_t title_mode;
        uint8_t switch_addr_low;
        std::vector<int> items;
    };
    const Case cases[] = {
        {1, 1, 0x31, {0x15, 0x00, 0x14, 0x17, 0x18, 0x19, 0x16}},
        {3, 0, 0xB6, {0x04, 0x05, 0x0A, 0x0F, 0x10, 0x11, 0x19, 0x16}},
        {4, 0, 0x83, {0x04, 0x05, 0x07, 0x08, 0x09, 0x19, 0x16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        load_for_switch();
        set_ram(game::BankRequest, c.request);
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(func_C4DE));
        const std::vector<Access> rec = coretest::record_stop();

        // Requests count from 1 and banks from 0. A request of 0 means none is waiting, which is
        // why BankRequest is expected back at 0.
        const int bank = c.request - 1;
        EXPECT_EQ(item_loads(rec), expected_loads(c.items));
        EXPECT_EQ(cpu.z, 0);  // the main loop goes straight to its wait
        // $0A/$0B: the switch's address from the bank table.
        std::map<uint16_t, uint8_t> also = {{game::BankRequest, 0},
                                            {game::CurrentBank, static_cast<uint8_t>(bank)},
                                            {game::TitleMode, c.title_mode},
                                            {0x0A, c.switch_addr_low},
                                            {0x0B, 0xC5}};
        if (c.request == 1) {  // the title switch: PauseFlag and the title data (zero in this image)
            also[game::PauseFlag] = 0;
            for (uint16_t addr = 0x6E00; addr < 0x6EA0; ++addr) also[addr] = 0x00;
        }
        expect_switch_done(bank, before, also);
        expect_clean_return(s);
    }
}

}  // namespace
