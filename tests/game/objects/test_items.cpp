// Items: the walk over both records with each kind's pickup, the cases that
// leave an item alone, the key of a map cell, its packing and the bounded
// append to the collected list.
#include <map>
#include <vector>

#include "tests/game/objects/objects_fixture.h"

namespace test_items {
namespace {

using namespace objtest;

constexpr uint8_t COLUMN = 0x88;                   // of the item; the player stands at column $80
// Row $80 / 8 = 16 and column $88 / 8 = 17, with 32 tiles to a row, which gives $6211.
constexpr uint16_t TILE = 0x6000 + 16 * 32 + 17;  // under row $80, column $88, name table 0
constexpr uint16_t LENGTH = game::CollectedList;

testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    // An item of kind k uses frame $50 | k, so these sixteen frames share one two-sprite drawing.
    // The kind $1A case stays inside the range, as $50 | $1A is $5A.
    for (int f = 0x50; f <= 0x5F; ++f)
        b.put(AREA_BANK, static_cast<uint16_t>(0x860B + 2 * (f & 0x7F)), {0x00, 0x90});
    b.put(AREA_BANK, 0x86DF, {0x00, 0x94});
    b.put(AREA_BANK, 0x9000, {0x00, 0x04, 0x04, 0x10, 0x10, 0xFF});  // two sprites
    // Offset pairs 0, 0 and 0, 8: the second sprite sits eight columns to the right, at $90 for an
    // item at $88.
    b.put(AREA_BANK, 0x9400, {0x00, 0x00, 0x00, 0x08});
    return b;
}

// The defaults make an item that is drawn and taken: the player is on the same row, eight columns
// away, less than the half-widths 8 and 4 together. The out of reach case widens that to $68.
struct Item {
    uint8_t kind = 3, tile = 0xA0, row = 0x80, player_column = 0x80;
    uint8_t item_bits = 0, tanks = 2, missiles = 0x10, special_room = 0;
    uint8_t frame_counter = 0;  // bits 1-2: the palette the item flashes in
    uint8_t name_table = 0;
};

void set_up(const Item& it, int record) {
    boot(image());
    // $FF in the kind byte marks a record as empty, so only the record written next holds an item.
    for (int r = 0; r < 16; ++r) mem(game::ItemRecords + r) = 0xFF;
    const uint16_t rec = static_cast<uint16_t>(game::ItemRecords + record);
    mem(rec) = it.kind, mem(rec + 1) = it.row, mem(rec + 2) = COLUMN, mem(rec + 3) = it.name_table;
    mem(0x034C) = 0x5A;  // the item object's name table from another frame
    // The room data of name table 1 lies $400 above that of name table 0.
    mem(static_cast<uint16_t>(TILE + 0x400 * it.name_table)) = it.tile;
    mem(game::PpuCtrlShadow) = it.name_table;  // the view and the player on the item's name table
    mem(0x030C) = it.name_table;
    mem(game::ScrollY) = 0x20;
    // The map cell that goes into the key: row 3 and column 9 pack to $123 before the kind is
    // added.
    mem(game::MapRow) = 3, mem(game::MapColumn) = 9;
    mem(0x0301) = 8, mem(0x0302) = 8, mem(0x030D) = 0x80, mem(0x030E) = it.player_column;
    mem(game::ItemBits) = it.item_bits;
    mem(game::EnergyTanks) = it.tanks;
    mem(game::MissileCount) = it.missiles;
    mem(game::MissileCapacity) = 0x20;
    mem(game::SpecialRoomState) = it.special_room;
    mem(game::OamIndex) = 0x10;
    mem(game::FrameCounter) = it.frame_counter;
}

using Items = ObjectsTest;

TEST_F(Items, Pickups) {
    // Kind 3 sets bit 3 and kind 2 sets bit 2, so $01 becomes $05. Kinds 6 and 7 exclude each
    // other: taking 7 turns $4F into $8F, taking 6 turns $8F into $4F. Kinds 8 and 9 leave
    // ItemBits alone. Kinds 2, 6 and 7 add no key to the collected list.
    struct Case {
        const char* what;
        Item item;
        bool drawn, taken, keyed;
        uint8_t item_bits, second_attribute;
        std::map<uint16_t, uint8_t> effect;  // the kind's own bytes
    } cases[] = {
        {"bit item", {.kind = 3}, true, true, true, 0x08, 0x00, {}},
        {"bit item, frame 6: palette 3", {.kind = 3, .frame_counter = 6}, true, true, true, 0x08, 0x00, {}},
        {"bit item on name table 1", {.kind = 3, .name_table = 1}, true, true, true, 0x08, 0x00, {}},
        {"kind 7, frame 5: palette 2", {.kind = 7, .item_bits = 0x4F, .frame_counter = 5}, true, true, false, 0x8F,
         0x01, {}},
        {"tile $9F hides it", {.kind = 3, .tile = 0x9F}, false, false, false, 0x00, 0, {}},
        {"off screen", {.kind = 3, .row = 0x10}, false, false, false, 0x00, 0, {}},
        {"out of reach", {.kind = 3, .player_column = 0x20}, true, false, false, 0x00, 0x00, {}},
        {"kind 7", {.kind = 7, .item_bits = 0x4F}, true, true, false, 0x8F, 0x01, {}},
        {"kind 6", {.kind = 6, .item_bits = 0x8F}, true, true, false, 0x4F, 0x00, {}},
        {"kind 2", {.kind = 2, .item_bits = 0x01}, true, true, false, 0x05, 0x00, {}},
        {"kind 8", {.kind = 8}, true, true, true, 0x00, 0x00,
         {{game::EnergyTanks, 0x03}, {game::PlayerEnergy, 0x99}, {game::PlayerEnergy + 1, 0x39}}},
        {"kind 9", {.kind = 9}, true, true, true, 0x00, 0x00,
         {{game::MissileCount, 0x15}, {game::MissileCapacity, 0x25}}},
    };
    for (int record : {0, 8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (record ? " in record 8" : " in record 0"));
            set_up(c.item, record);
            const testsupport::RamSnapshot before;
            ASSERT_FALSE(call(func_DB37));
            // ObjectSlot, ItemRecordOffset (record 8 is walked last), the
            // item object's row, column and name table.
            std::map<uint16_t, uint8_t> expected = {{game::ObjectSlot, 0x40}, {0x004C, 0x08}, {0x034D, c.item.row},
                                                    {0x034E, COLUMN}, {0x034C, c.item.name_table}};
            if (c.drawn) {
                // The frame and its two sprites (OAM $10-$17), the half sizes
                // and the flags the frame header set.
                const std::map<uint16_t, uint8_t> drawn = {
                    {0x0343, uint8_t(0x50 | c.item.kind)}, {game::OamIndex, 0x18}, {0x0210, 0x5F}, {0x0211, 0x10},
                    {0x0213, 0x88}, {0x0214, 0x5F}, {0x0215, 0x10}, {0x0217, 0x90}, {0x0341, 0x04}, {0x0342, 0x04},
                    {0x034B, 0x01}};
                expected.insert(drawn.begin(), drawn.end());
                const uint8_t palette = (c.item.frame_counter >> 1) & 3;
                // Frame counter 6 gives palette 3, and 5 gives 2. A palette of 0 is not listed,
                // because this map is compared directly, without differing(), and must hold real
                // changes only.
                if (palette) expected[0x0212] = expected[0x0216] = palette;
                // Kind 7 fixes the second sprite's attribute at 1, in place of the flashing
                // palette.
                if (c.second_attribute) expected[0x0216] = c.second_attribute;
            }
            if (c.taken) {
                expected[0x0684] = 0x40;  // the pickup sound
                // The taken item's record is emptied, so the next walk passes it over.
                expected[static_cast<uint16_t>(game::ItemRecords + record)] = 0xFF;
            }
            if (c.keyed) {
                // The key (row 3, column 9 and the kind) in $06/$07 and in the list.
                const uint8_t high = static_cast<uint8_t>(0x01 | (c.item.kind << 2));
                const std::map<uint16_t, uint8_t> key = {{0x0006, 0x23}, {0x0007, high}, {0x0009, c.item.kind},
                                                         {LENGTH, 2}, {LENGTH + 1, 0x23}, {LENGTH + 2, high}};
                expected.insert(key.begin(), key.end());
                if (c.item.name_table) expected[0x0008] = c.item.name_table;  // the item's name table
            }
            if (c.item_bits != c.item.item_bits) expected[game::ItemBits] = c.item_bits;
            expected.insert(c.effect.begin(), c.effect.end());
            if (c.taken) expected[0x0109] = 0xFF;
            // Left out: the work bytes of the callees (the room-RAM address
            // and on-screen test $00-$05, the drawer's $0E-$10 and $1C, the
            // reach test's $06-$09 where no key is made).
            std::map<uint16_t, uint8_t> changes = before.changes();
            // When a key was made, $06-$09 are part of the result and stay in the comparison;
            // otherwise they are scratch.
            std::erase_if(changes, [&](const auto& e) {
                const uint16_t a = e.first;
                return a <= 0x05 || (a >= 0x0E && a <= 0x10) || a == 0x1C || (!c.keyed && a >= 0x06 && a <= 0x09);
            });
            EXPECT_EQ(changes, expected);
            EXPECT_EQ(mem(0x0109), c.taken ? 0xFF : 0x00);
            EXPECT_EQ(cpu.s, 0xFD);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

TEST_F(Items, KindEffects) {
    // The tank count becomes the upper digit of the high energy byte: 3 tanks fill to $39, $99,
    // and 6, the most, to $69, $99. Missiles rise by 5 and stop at $FF, since $FD + 5 would pass
    // it. Kind $1A adds missiles as kind 9 does.
    struct Case {
        const char* what;
        Item item;
        uint8_t tanks, energy_high, energy_low, missiles;
    } cases[] = {
        {"tank at 6 stays 6", {.kind = 8, .tanks = 6}, 6, 0x69, 0x99, 0x10},
        {"tank at 2 becomes 3", {.kind = 8, .tanks = 2}, 3, 0x39, 0x99, 0x10},
        {"missiles held at $FF", {.kind = 9, .missiles = 0xFD}, 2, 0x00, 0x00, 0xFF},
        {"missiles", {.kind = 0x1A}, 2, 0x00, 0x00, 0x15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up(c.item, 0);
        ASSERT_FALSE(call(func_DB37));
        EXPECT_EQ(mem(game::EnergyTanks), c.tanks);
        EXPECT_EQ(mem(game::PlayerEnergy + 1), c.energy_high);
        EXPECT_EQ(mem(game::PlayerEnergy), c.energy_low);
        EXPECT_EQ(mem(game::MissileCount), c.missiles);
    }
    // Taking kind 1 turns a state of 5 into 1 and leaves 0 alone.
    for (uint8_t special : {0, 5}) {
        set_up({.kind = 1, .special_room = special}, 0);
        ASSERT_FALSE(call(func_DB37));
        EXPECT_EQ(mem(game::SpecialRoomState), special ? 1 : 0);
    }
}

// Both records in one frame: each is taken; none: nothing drawn.
TEST_F(Items, BothRecords) {
    // Kinds 0 and 1 give bits $01 and $02, together $03, and two keys of two bytes make the list
    // length 4.
    set_up({.kind = 0}, 0);
    mem(game::ItemRecords + 8) = 1, mem(game::ItemRecords + 9) = 0x80, mem(game::ItemRecords + 10) = COLUMN;
    mem(game::ItemRecords + 11) = 0;
    ASSERT_FALSE(call(func_DB37));
    EXPECT_EQ(mem(game::ItemBits), 0x03);
    EXPECT_EQ(mem(LENGTH), 4);
    EXPECT_EQ(mem(game::ItemRecords), 0xFF);
    EXPECT_EQ(mem(game::ItemRecords + 8), 0xFF);

    set_up({}, 0);
    // With both kinds at $FF nothing is drawn, yet ObjectSlot is still set to the item slot.
    mem(game::ItemRecords) = 0xFF;
    ASSERT_FALSE(call(func_DB37));
    EXPECT_EQ(mem(game::OamIndex), 0x10);
    EXPECT_EQ(mem(game::ObjectSlot), 0x40);
}

TEST_F(Items, KeyPacking) {
    // The 16-bit key is kind * 1024 + column * 32 + row: row 31, column 31 and kind 8 give $2000 +
    // $3E0 + $1F = $23FF.
    struct Case {
        uint8_t row, column, kind, low, high;
    } cases[] = {{3, 9, 4, 0x23, 0x11}, {31, 31, 8, 0xFF, 0x23}, {0, 0, 0x0A, 0x00, 0x28}};
    for (const Case& c : cases) {
        boot(testsupport::InesBuilder{});
        mem(0x06) = c.row, mem(0x07) = c.column, mem(0x09) = c.kind;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DC67));
        EXPECT_EQ(before.changes(), before.differing({{0x06, c.low}, {0x07, c.high}}));
        EXPECT_EQ(cpu.a, c.high);
    }
}

// The list takes a key while its length is at most 252.
TEST_F(Items, AppendBound) {
    // From 252 the key fills offsets 253 and 254 and the length becomes 254. Another two would
    // make 256, which a one-byte length cannot hold, so at 254 the key is refused and nothing is
    // written.
    struct Case {
        uint8_t length;
        bool written;
    } cases[] = {{0, true}, {62, true}, {252, true}, {254, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.length));
        boot(testsupport::InesBuilder{});
        mem(LENGTH) = c.length;
        mem(0x06) = 0x12, mem(0x07) = 0x34;
        cpu.x = 0x5A;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DC54));
        const uint8_t want = c.written ? c.length + 2 : c.length;
        std::map<uint16_t, uint8_t> expected;  // nothing past the list
        if (c.written)
            expected = {{LENGTH, want}, {LENGTH + 1 + c.length, 0x12}, {LENGTH + 2 + c.length, 0x34}};
        EXPECT_EQ(before.changes(), expected);
        // Y returns the length in both outcomes, and A the key's high byte even when nothing was
        // appended.
        EXPECT_EQ(cpu.y, want);
        EXPECT_EQ(cpu.a, 0x34);
        EXPECT_EQ(cpu.x, 0x5A);
    }
}

TEST_F(Items, KeyOfTheMapCell) {
    // Direction bit 0 tells which of the two cells in view A and MapRow name. Set and scrolled, it
    // is the farther one: an item on the base name table then belongs one cell back, 5 - 1 = 4,
    // and one on the other name table to 5. Clear, it is the nearer: the other name table adds
    // one, 5 + 1 = 6.
    struct Case {
        const char* what;
        uint8_t direction, scroll_y, scroll_x, nt;
        uint8_t row, column;
    } cases[] = {
        {"columns, scrolled, base name table", 3, 0, 0x40, 0, 3, 4},
        {"columns, scrolled, other name table", 3, 0, 0x40, 1, 3, 5},
        {"columns, at the cell start", 3, 0, 0x00, 0, 3, 5},
        {"columns, other direction", 2, 0, 0x40, 1, 3, 6},
        {"rows, direction bit clear", 0, 0x40, 0, 0, 3, 5},
        {"rows, scrolled", 1, 0x40, 0, 0, 2, 5},
        {"rows, other name table", 1, 0x40, 0, 1, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(testsupport::InesBuilder{});
        mem(game::ScrollDirection) = c.direction;
        mem(game::ScrollY) = c.scroll_y, mem(game::ScrollX) = c.scroll_x;
        mem(game::PpuCtrlShadow) = 0x90;
        mem(game::MapRow) = 3;
        // $0A is the kind, which packs to the $28 in the expected high byte.
        mem(0x08) = c.nt, mem(0x09) = 0x0A;
        cpu.a = 5;
        cpu.x = 0x33;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DC1E));
        // The packed key in $06/$07 and appended to the list.
        const uint8_t low = static_cast<uint8_t>((c.column << 5) | c.row), high = static_cast<uint8_t>((c.column >> 3) | 0x28);
        EXPECT_EQ(before.changes(),
                  before.differing({{0x06, low}, {0x07, high}, {LENGTH, 2}, {LENGTH + 1, low}, {LENGTH + 2, high}}));
        EXPECT_EQ(cpu.x, 0x33);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Items, BitOfY) {
    // The bit number stops at 7, as the result is one byte. Y ends at $FF because the routine
    // counts it down past 0.
    for (uint8_t y = 0; y < 8; ++y) {
        boot(testsupport::InesBuilder{});
        cpu.y = y;
        ASSERT_FALSE(call(func_DB2F));
        EXPECT_EQ(cpu.a, 1 << y);
        EXPECT_EQ(cpu.y, 0xFF);
        EXPECT_EQ(cpu.c, 0);
    }
}

}  // namespace
}  // namespace test_items
