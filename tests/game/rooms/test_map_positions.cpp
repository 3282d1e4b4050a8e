// The map-position walk: one list with every entry type for the current
// cell, the records it fills, the collected-key tests, the ends of the walk,
// and the key search on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace test_map_positions {
namespace {

using namespace roomshelp;

constexpr uint8_t ROW = 5, COLUMN = 9;

// Row 2 (a cell of the same column that must not be read), then row 5 with
// column 4 and column 9, the cell under test.
constexpr uint16_t CELL = 0x9B2B;  // the first entry of cell (5, 9)
std::vector<uint8_t> cell_entries() {
    return {
        0x31, 0x05, 0x37,  // 1: enemy in slot $30, kind 5, position $37
        0x02, 0x02, 0x37,  // 2: item kind 2 at $37 -> record 0
        0x02, 0x03, 0x15,  // 2: item kind 3, collected -> skipped
        0x02, 0x04, 0x22,  // 2: item kind 4 at $22 -> record 8
        0x02, 0x06, 0x44,  // 2: a third item -> skipped
        0x03,              // 3: group of zero-page objects, special enemy
        0x04, 0x5C,        // 4: lift, parameter $5C
        0x05, 0x77,        // 5: hook $95B1
        0x06,              // 6: hook $95B4, event $3800
        0x07,              // 7: hook $95B7, event of its record
        0x08,              // 8: hook $95BA
        0x09, 0x10,        // 9: door-like object, side 1, variant 0
        0x0A,              // 10: ends the cell when scrolling up
        0x41, 0x05, 0x00,  // 1: enemy in slot $40
        0x00,              // 0: end of the cell
    };
}

testsupport::InesBuilder list_image() {
    testsupport::InesBuilder image = base_image();
    image.put(AREA_BANK, MAP_LIST, {0x02, 0x20, 0x9B, 0x09, 0xFF, 0x01, 0x05, 0x00});
    image.put(AREA_BANK, 0x9B20, {0x05, 0xFF, 0xFF, 0x04, 0x06, 0x02, 0x02, 0x37, 0x00, 0x09, 0xFF});
    image.put(AREA_BANK, CELL, cell_entries());
    return image;
}

class MapPositions : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::reset_runtime();
    }

    void prepare(const testsupport::InesBuilder& image, uint8_t direction) {
        load_entering(image);
        ram(game::MapRow) = ROW;
        ram(game::MapColumn) = COLUMN;
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::ScrollDirection) = direction;
        ram(0x0435) = 0x01;  // slot $30's +5 flags: status 0, so the slot is usable
        ram(game::ItemRecords) = 0xFF;
        ram(game::ItemRecords + 8) = 0xFF;
        for (int x : {0x00, 0x08, 0x18}) ram(static_cast<uint16_t>(game::ZpObjectTable + x)) = 0x00;
        for (int i = 0; i < 4; ++i) ram(static_cast<uint16_t>(game::ZpObjectTable + 0x10 + i)) = 0x62;  // busy
        ram(game::RandomSeed) = 0xF0;
        ram(game::RandomSeed + 1) = 0xE0;
        ram(game::FrameCounter) = 0x20;
        cart(game::CollectedList) = 6;
        const uint8_t keys[] = {0x25, 0x0D, 0x00, 0x38, 0x00, 0x3F};  // item kind 3 here, $3800, $3F00
        std::memcpy(cart_ram.data + (game::CollectedList + 1 - 0x6000), keys, 6);
        state_record_offset = 0x06;
        before.retake();
    }

    testsupport::TempDir dir;
    testsupport::RamSnapshot before;
};

TEST_F(MapPositions, EveryEntryTypeOfTheCellIsSetUp) {
    for (uint8_t direction : {3, 0}) {
        SCOPED_TRACE(int(direction));
        prepare(list_image(), direction);
        // The type-7 hook sets up the entry at offset 6, whose event key
        // ($3F00) is collected, or at $0C, whose key is not.
        const uint8_t record = direction ? 0x06 : 0x0C;
        state_record_offset = record;
        ASSERT_FALSE(call(func_ED98));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        const uint8_t nt = (0x90 ^ direction) & 1;
        std::map<uint16_t, uint8_t> expected = {
            // enemy of slot $30 (the kind routine at $80B0 leaves the carry clear: +5 as it was)
            {0x043F, 0x00}, {0x6B32, 0x05}, {0x0430, 0x38}, {0x0431, 0x7C}, {0x6B24, 0x01}, {0x0435, 0x01},
            // items: kind 2 at $37, kind 4 at $22
            {0x0748, 0x02}, {0x0749, 0x38}, {0x074A, 0x78}, {0x0750, 0x04}, {0x0751, 0x28}, {0x0752, 0x28},
            // special enemy of slot $F0
            {0x6BE4, 0x01}, {0x6BE9, SPECIAL_ANIMATION}, {0x6BEA, SPECIAL_ANIMATION},
            // lift
            {0x0320, 0x01}, {0x032F, 0x5C}, {0x032D, 0x83}, {0x032E, 0x80}, {0x0323, 0x23},
            // door-like object: cell parity 0, side 1 -> slot $90
            {0x0390, 0x01}, {0x039E, DOOR_COLUMNS[1]}, {0x039D, 0x68},
        };
        // Group: $8A from $F0 + $20 (carry out 1), entries $18, $08, $00;
        // the busy entry $10 keeps its bytes.
        const uint8_t zp[] = {0x01, 0x44, 0x24, nt, 0, 0, 0, 0, 0x01, 0x2A, 0x0A, nt, 0, 0, 0, 0,
                              0x62, 0x62, 0x62, 0x62, 0, 0, 0, 0, 0x01, 0x29, 0x09, nt};
        for (size_t i = 0; i < sizeof zp; ++i) expected[static_cast<uint16_t>(game::ZpObjectTable + i)] = zp[i];
        expected[game::GroupSeed] = 0x87;
        expected[game::AreaEventStage] = 0x08;
        expected[0x0099] = 0x00;
        expected[game::CellScrollDirection] = direction;
        expected[static_cast<uint16_t>(game::DoorBits + (nt ^ 1))] = DOOR_SIDE_BITS[1];  // the other name table's byte
        for (uint16_t a : {0x6AFB + 0x30, 0x074B, 0x0753, 0x032C, 0x039C}) expected[a] = nt;
        // The walk's work bytes: Pointer0 where it stopped, the key bytes and
        // kind of the item search, and the X the jump-table call kept.
        const std::map<uint16_t, uint8_t> work = {
            {0x0000, direction ? 0x48 : 0x4E}, {0x0001, 0x9B}, {0x0006, 0x05}, {0x0007, 0x29},
            {0x0009, 0x0A}, {0x000E, 0x01}, {0x0027, direction ? 0x40 : 0x01}};
        expected.insert(work.begin(), work.end());
        if (direction != 0) {
            // the finished event record of the type-7 hook
            for (auto [a, v] : std::map<uint16_t, uint8_t>{{0x075E, 0x81}, {0x0763, 0x01}, {0x0761, 0x07}})
                expected[a] = v;
            // the entry after type 10: an enemy in slot $40, kind 5, position $00
            for (auto [a, v] : std::map<uint16_t, uint8_t>{{0x044F, 0x00}, {0x6B42, 0x05}, {0x0440, 0x08},
                                                          {0x0441, 0x0C}, {0x6B34, 0x01}, {0x6B3B, nt}})
                expected[a] = v;
        }
        EXPECT_EQ(before.changes(), before.differing(expected));
        // Each hook once, Pointer0 at its entry, Y = 0, X as the group's loop
        // left it, then the offset the $95B7 hook returned (the kind routine
        // of the enemies' set-up left aside).
        std::vector<HookCall> hooks;
        for (const HookCall& c : hook_calls())
            if (c.addr != 0x80B0) hooks.push_back(c);
        ASSERT_EQ(hooks.size(), 4u);
        EXPECT_EQ(hooks, (std::vector<HookCall>{{0x95B1, CELL + 18, 0xF8, 0},
                                                {0x95B4, CELL + 20, 0xF8, 0},
                                                {0x95B7, CELL + 21, 0xF8, 0},
                                                {0x95BA, CELL + 22, record, 0}}));
        testsupport::reset_runtime();
    }
}

// A cell without entries costs only the search: a first row beyond MapRow,
// a last row record ($FFFF) before it, a column beyond MapColumn (each ends
// at the RTS of $ED97), and a last column record ($FF) before it (the list
// step's pull ends the walk, one record of the call at $EDCE).
TEST_F(MapPositions, CellsWithoutEntriesEndTheSearch) {
    const struct {
        std::vector<uint8_t> list;
        bool through_ed97;
        uint8_t pointer_low;  // Pointer0 left on the row record or past it
    } cases[] = {
        {{0x06, 0xFF, 0xFF, 0x09, 0xFF, 0x02, 0x02, 0x37, 0x00}, true, 0x00},
        {{0x04, 0xFF, 0xFF, 0x09, 0xFF, 0x02, 0x02, 0x37, 0x00}, true, 0x00},
        {{0x05, 0xFF, 0xFF, 0x0A, 0xFF, 0x02, 0x02, 0x37, 0x00}, true, 0x03},
        {{0x05, 0xFF, 0xFF, 0x08, 0xFF, 0x02, 0x02, 0x37, 0x00}, false, 0x03},
    };
    for (const auto& c : cases) {
        testsupport::InesBuilder image = base_image();
        image.put(AREA_BANK, MAP_LIST, c.list);
        prepare(image, 3);
        ASSERT_FALSE(call(func_ED98));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(before.changes(), before.differing({{0x0000, c.pointer_low}, {0x0001, MAP_LIST >> 8}}));
        int ed97 = 0;
        for (const ReachedCall& s : reached_log()) ed97 += s.name == "func_ED97";
        EXPECT_EQ(ed97, c.through_ed97 ? 1 : 0);
        EXPECT_EQ(bail_lines(0xEDCE), c.through_ed97 ? 0 : 1);
        testsupport::reset_runtime();
    }
}

// A row record that chains back to itself never reaches the cell: the walk
// gives up after its record limit and the cell has no entries.
TEST_F(MapPositions, SelfChainedListEndsTheSearch) {
    testsupport::InesBuilder image = base_image();
    image.put(AREA_BANK, MAP_LIST, {0x02, 0x00, 0x9B});
    prepare(image, 3);
    ASSERT_FALSE(call(func_ED98));
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x0001, MAP_LIST >> 8}}));  // Pointer0 = $9B00
}

// The key search: newest first, carry set when found; an empty list finds
// nothing; an odd length (only from outside writes) ends as not found
// instead of stepping past 0.
TEST_F(MapPositions, KeySearch) {
    const struct {
        uint8_t length;
        uint8_t low, high;
        bool found;
    } cases[] = {
        {6, 0x00, 0x38, true},  {6, 0x25, 0x0D, true}, {6, 0x25, 0x38, false}, {4, 0x00, 0x3F, false},
        {0, 0x25, 0x0D, false}, {5, 0x25, 0x0D, false}, {7, 0x00, 0x38, false}, {1, 0x25, 0x0D, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.length) << " " << int(c.high) << int(c.low));
        prepare(base_image(), 3);
        cart(game::CollectedList) = c.length;
        ram(0x06) = c.low;
        ram(0x07) = c.high;
        cpu.x = 0x77;
        cpu.c = !c.found;
        before.retake();
        ASSERT_FALSE(call(func_EE4A));
        EXPECT_EQ(cpu.c, c.found);
        EXPECT_EQ(cpu.x, 0x77);
        EXPECT_TRUE(before.changes().empty());
        testsupport::reset_runtime();
    }
}

}  // namespace
}  // namespace test_map_positions
