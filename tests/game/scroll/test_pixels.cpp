// The player's pixel steps with scripted tiles and bodies for the stand-on test:
// blocks by tiles and objects, scrolling in the band around the middle of
// the screen, the world step with its wraps.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace test_pixels {
namespace {

using namespace roomshelp;

// Offsets from P used below: $00 status, $01 and $02 half height and half width, $07 lift mark,
// $0A contact bits, $0C name table, $0D row, $0E column. Row and column are the centre of the
// body.
constexpr uint16_t P = game::PlayerObject;

// The neighbourhood: background walls, and the bodies the stand-on test
// finds: the lift under the feet (variant), an enemy in status 4 under the
// feet (enemies), an enemy touching the player above ($42), on its left
// ($41) or on its right ($40) (contact).
struct Script {
    // True fills the background with tile $00, false with $FF.
    bool tile_blocks;
    // In variant and enemies any nonzero value places the body; contact must be exactly $40, $41
    // or $42, and other values place nothing.
    uint8_t variant, enemies, contact;
};
Script script;

// The lift's record has the player's layout, so sizes and place sit at the same offsets.
constexpr uint16_t LIFT = P + 0x20;

// Places each wanted body so that it overlaps the player by one pixel: the distance of the centres
// is the sum of the half sizes less 1. For a player at row $40 with half size 7, the lift (half
// height 4) goes to row $4A, 10 rows away where 11 would only touch.
void place_bodies(const Script& sc, uint8_t row, uint8_t column, uint8_t half) {
    for (int k = 0; k < 0x10; ++k) ram(static_cast<uint16_t>(LIFT + k)) = 0;
    // Clears just the status of each enemy record. Sizes and places from an earlier case stay in
    // the tables, so status 0 is what takes those enemies out of the next case.
    for (int x = 0; x < 0x60; x += 0x10) cart(static_cast<uint16_t>(game::EnemyExtTable + x)) = 0;
    // An enemy is split over two tables that share the index x: status and half sizes in cartridge
    // RAM, row and column in console RAM. The 8 stored as half size is the same 8 used in the
    // distances below, and both must change together.
    auto enemy = [](uint8_t x, int r, int c) {
        cart(static_cast<uint16_t>(game::EnemyExtTable + x)) = 4;
        cart(static_cast<uint16_t>(game::EnemyExtTable + x + 1)) = 8;
        cart(static_cast<uint16_t>(game::EnemyExtTable + x + 2)) = 8;
        cart(static_cast<uint16_t>(game::EnemyExtTable + x + 7)) = 0;
        ram(static_cast<uint16_t>(game::EnemyTable + x)) = static_cast<uint8_t>(r);
        ram(static_cast<uint16_t>(game::EnemyTable + x + 1)) = static_cast<uint8_t>(c);
    };
    if (sc.variant) {
        ram(LIFT) = 0x01;
        ram(LIFT + 0x01) = 0x04;
        ram(LIFT + 0x02) = 0x10;
        ram(LIFT + 0x0D) = static_cast<uint8_t>(row + half + 4 - 1);
        ram(LIFT + 0x0E) = column;
    }
    // This enemy uses record $00 and the contact enemy record $10, so a script may ask for both.
    if (sc.enemies) enemy(0x00, row + half + 8 - 1, column);
    if (sc.contact == 0x42) enemy(0x10, row - half - 8 + 1, column);
    if (sc.contact == 0x41) enemy(0x10, row, column - half - 8 + 1);
    if (sc.contact == 0x40) enemy(0x10, row, column + half + 8 - 1);
}

// Each map cell holds room 2, a room the image defines, so a step that scrolls finds a room
// whichever cell it looks up and is not refused for an empty one.
class PixelSteps : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        put_room(image, 2, 0x9C00, {0x00, 0xFE, 0xFF});
        load(image);
        std::memset(cart_ram.data + (game::WorldMap - 0x6000), 0x02, 0x400);
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    testsupport::TempDir dir;
};

// Each row gives a starting state, the routine to call and the state expected after it. The name
// is more than a label: it is the key into stand_on and scrolls, so a renamed row must be renamed
// there too, or its extra bytes are no longer expected.
TEST_F(PixelSteps, OnePixelEachWay) {
    const struct {
        const char* name;
        // $E457 steps up, $E4A3 down, $E668 right and $E626 left. The other addresses are entries
        // further inside the horizontal steps, called on their own to test the wrap, the axis test
        // and the blocked exit apart from the rest.
        RoutineFn step;
        // Directions 0 and 1 scroll vertically, 2 and 3 horizontally, whichever way the player
        // itself steps. Status 9 is the player riding the lift: the step then ignores bodies that
        // would block it in status 0.
        uint8_t direction, status, row, column, half, screen_row, screen_column, scroll_y, scroll_x;
        Script script;
        // The carry on return: set when the pixel was taken, clear when blocked.
        bool moved;
        // Only zero or nonzero counts. A step tests tiles when the leading edge, centre plus or
        // minus half size, is a multiple of 8: going right with half size 8, column $08 gives edge
        // $10 and a test, column $0B gives $13 and none, so the wall there does not block.
        int tile_tests;
        // A taken step moves the place in the room by one, and with it either the screen place or
        // the scroll, not both. Going right, screen column $8E becomes $8F, but at $8F it stays
        // and ScrollX goes from $10 to $11. Rows wrap between $00 and $EF, columns between $00 and
        // $FF.
        uint8_t row_after, column_after, screen_row_after, screen_column_after, scroll_y_after, scroll_x_after;
        // The name table flips only when the wrap is along the scrolling axis. The param byte
        // starts at $10 and goes up by one for a step up, down by one for a step down, and stays
        // for sideways or blocked steps. DoorTouch is cleared only by the blocked exit of the
        // horizontal steps.
        uint8_t name_table_after, param_after, door_touch_after;
    } cases[] = {
        {"up from row 0, vertical: wrap, flip", func_E457, 1, 0, 0x00, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {false, 0, 0, 0}, true, 1, 0xEF, 0x80, 0x6F, 0x80, 0x00, 0, 1, 0x11, 1},
        {"up from row 0, horizontal: wrap only", func_E457, 2, 0, 0x00, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {false, 0, 0, 0}, true, 1, 0xEF, 0x80, 0x6F, 0x80, 0x00, 0, 0, 0x11, 1},
        {"up at $65, vertical: scrolls", func_E457, 0, 0, 0x40, 0x80, 4, 0x65, 0x80, 0x30, 0,
         {false, 0, 0, 0}, true, 0, 0x3F, 0x80, 0x65, 0x80, 0x2F, 0, 0, 0x11, 1},
        {"up at $65, horizontal: refused scroll", func_E457, 2, 0, 0x40, 0x80, 4, 0x65, 0x80, 0x00, 0,
         {false, 0, 0, 0}, true, 0, 0x3F, 0x80, 0x64, 0x80, 0x00, 0, 0, 0x11, 1},
        {"up, tile above", func_E457, 0, 0, 0x48, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {true, 0, 0, 0}, false, 1, 0x48, 0x80, 0x70, 0x80, 0x00, 0, 0, 0x10, 1},
        {"up, object above", func_E457, 0, 0, 0x47, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {false, 0, 0, 0x42}, false, 0, 0x47, 0x80, 0x70, 0x80, 0x00, 0, 0, 0x10, 1},
        {"up on the lift: no object test", func_E457, 0, 9, 0x47, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {false, 0, 0, 0x42}, true, 0, 0x46, 0x80, 0x6F, 0x80, 0x00, 0, 0, 0x11, 1},
        {"down on the lift object: blocked", func_E4A3, 1, 0, 0x40, 0x80, 7, 0x70, 0x80, 0x00, 0,
         {false, 1, 0, 0}, false, 0, 0x40, 0x80, 0x70, 0x80, 0x00, 0, 0, 0x10, 1},
        {"down standing on an enemy: blocked", func_E4A3, 1, 0, 0x40, 0x80, 7, 0x70, 0x80, 0x00, 0,
         {false, 0, 1, 0}, false, 0, 0x40, 0x80, 0x70, 0x80, 0x00, 0, 0, 0x10, 1},
        {"down riding the lift: no object test", func_E4A3, 1, 9, 0x40, 0x80, 7, 0x70, 0x80, 0x00, 0,
         {false, 1, 1, 0}, true, 0, 0x41, 0x80, 0x71, 0x80, 0x00, 0, 0, 0x0F, 1},
        {"down from row $EF: wrap to 0, flip", func_E4A3, 1, 0, 0xEF, 0x80, 8, 0x70, 0x80, 0x00, 0,
         {false, 0, 0, 0}, true, 0, 0x00, 0x80, 0x71, 0x80, 0x00, 0, 1, 0x0F, 1},
        {"down at $84: scrolls", func_E4A3, 1, 0, 0x90, 0x80, 8, 0x84, 0x80, 0x10, 0,
         {false, 0, 0, 0}, true, 1, 0x91, 0x80, 0x84, 0x80, 0x11, 0, 0, 0x0F, 1},
        {"right at $8E: moves on the screen", func_E668, 3, 0, 0x40, 0x80, 8, 0x70, 0x8E, 0, 0x10,
         {false, 0, 0, 0}, true, 1, 0x40, 0x81, 0x70, 0x8F, 0, 0x10, 0, 0x10, 1},
        {"right at $8F: scrolls", func_E668, 3, 0, 0x40, 0x81, 8, 0x70, 0x8F, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x82, 0x70, 0x8F, 0, 0x11, 0, 0x10, 1},
        {"right, contact $41: not blocked", func_E668, 3, 0, 0x40, 0x81, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0x41}, true, 0, 0x40, 0x82, 0x70, 0x81, 0, 0x10, 0, 0x10, 1},
        {"right, contact $40: blocked", func_E668, 3, 0, 0x40, 0x81, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0x40}, false, 0, 0x40, 0x81, 0x70, 0x80, 0, 0x10, 0, 0x10, 0},
        {"right from $FF, horizontal: flip", func_E668, 3, 0, 0x40, 0xFF, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x00, 0x70, 0x81, 0, 0x10, 1, 0x10, 1},
        {"world step right from $FF, horizontal: flip", func_E690, 2, 0, 0x40, 0xFF, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x00, 0x70, 0x81, 0, 0x10, 1, 0x10, 1},
        {"world step right from $FF, vertical: wrap only", func_E690, 1, 0, 0x40, 0xFF, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x00, 0x70, 0x81, 0, 0x10, 0, 0x10, 1},
        {"right, edge $13: no tile test", func_E668, 3, 0, 0x40, 0x0B, 8, 0x70, 0x80, 0, 0x10,
         {true, 0, 0, 0}, true, 0, 0x40, 0x0C, 0x70, 0x81, 0, 0x10, 0, 0x10, 1},
        {"right, tile: blocked", func_E668, 3, 0, 0x40, 0x08, 8, 0x70, 0x80, 0, 0x10,
         {true, 0, 0, 0}, false, 1, 0x40, 0x08, 0x70, 0x80, 0, 0x10, 0, 0x10, 0},
        {"left at $71: moves on the screen", func_E626, 2, 0, 0x40, 0x80, 8, 0x70, 0x71, 0, 0x10,
         {false, 0, 0, 0}, true, 1, 0x40, 0x7F, 0x70, 0x70, 0, 0x10, 0, 0x10, 1},
        {"left at $70: scrolls", func_E626, 2, 0, 0x40, 0x80, 8, 0x70, 0x70, 0, 0x10,
         {false, 0, 0, 0}, true, 1, 0x40, 0x7F, 0x70, 0x70, 0, 0x0F, 0, 0x10, 1},
        {"left from column 0, horizontal: flip", func_E626, 2, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0xFF, 0x70, 0x7F, 0, 0x10, 1, 0x10, 1},
        {"left from column 0, vertical: wrap only", func_E626, 1, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0xFF, 0x70, 0x7F, 0, 0x10, 0, 0x10, 1},
        {"strip body, left from column 0, vertical: wrap only", func_E629, 1, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0xFF, 0x70, 0x7F, 0, 0x10, 0, 0x10, 1},
        {"strip body, left from column 0, horizontal: flip", func_E629, 2, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0xFF, 0x70, 0x7F, 0, 0x10, 1, 0x10, 1},
        {"axis test of the wrap, A horizontal: flip", func_E699, 2, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x00, 0x70, 0x80, 0, 0x10, 1, 0x10, 1},
        {"axis test of the wrap, A vertical", func_E699, 1, 0, 0x40, 0x00, 4, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x00, 0x70, 0x80, 0, 0x10, 0, 0x10, 1},
        {"the blocked exit, carry kept", func_E6A2, 3, 0, 0x40, 0x80, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0}, true, 0, 0x40, 0x80, 0x70, 0x80, 0, 0x10, 0, 0x10, 0},
        {"left, object to the left: blocked", func_E626, 2, 0, 0x40, 0x83, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0x41}, false, 0, 0x40, 0x83, 0x70, 0x80, 0, 0x10, 0, 0x10, 0},
        {"left step of the strip body", func_E629, 2, 0, 0x40, 0x83, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0x00}, true, 0, 0x40, 0x82, 0x70, 0x7F, 0, 0x10, 0, 0x10, 1},
        {"strip body, object to the left: blocked", func_E629, 2, 0, 0x40, 0x83, 8, 0x70, 0x80, 0, 0x10,
         {false, 0, 0, 0x41}, false, 0, 0x40, 0x83, 0x70, 0x80, 0, 0x10, 0, 0x10, 0},
    };
    // What the stand-on test leaves where it finds a body: the contact bits
    // of the side touched, the lift mark, the enemy stand count.
    const std::map<std::string, std::pair<uint16_t, uint8_t>> stand_on = {
        {"up, object above", {P + 0x0A, 0x46}},
        {"down on the lift object: blocked", {P + 0x07, 0x01}},
        {"down standing on an enemy: blocked", {game::EnemyStandCount, 0x01}},
        {"right, contact $41: not blocked", {P + 0x0A, 0x45}},
        {"right, contact $40: blocked", {P + 0x0A, 0x44}},
        {"left, object to the left: blocked", {P + 0x0A, 0x45}},
        {"strip body, object to the left: blocked", {P + 0x0A, 0x45}},
    };
    // The steps that scroll: the strip they queue (the buffer count).
    const std::map<std::string, uint8_t> scrolls = {
        {"up at $65, vertical: scrolls", 0x23},
        {"left at $70: scrolls", 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = c.script;
        ram(game::ScrollDirection) = c.direction;
        ram(game::LastScrollDirection) = c.direction;
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::RoomNumber) = 0xFF;
        ram(game::MapRow) = 6;
        ram(game::MapColumn) = 6;
        ram(game::ObjectSlot) = 0;
        ram(P + 0x00) = c.status;
        ram(P + 0x01) = c.half;
        ram(P + 0x02) = c.half;
        // Starting from name table 0, a flip reads as 1.
        ram(P + 0x0C) = 0;
        ram(P + 0x0D) = c.row;
        ram(P + 0x0E) = c.column;
        ram(P + 0x0F) = 0x10;
        ram(game::PlayerScreenRow) = c.screen_row;
        ram(game::PlayerScreenColumn) = c.screen_column;
        ram(game::ScrollY) = c.scroll_y;
        ram(game::ScrollX) = c.scroll_x;
        // Set beforehand so that the clearing by a blocked horizontal step can be seen.
        ram(game::DoorTouch) = 1;
        // The stand-on test leaves its marks in these three bytes; a mark from the case before
        // would hide or fake the one expected now.
        ram(P + 0x07) = 0;
        ram(P + 0x0A) = 0;
        ram(game::EnemyStandCount) = 0;
        place_bodies(script, c.row, c.column, c.half);
        // With the buffer emptied, the count after a scroll is that of the one strip just queued.
        ram(0x07A0) = 0;
        ram(0x07A1) = 0;
        // The background: walls (tile $00) or open tiles ($FF) everywhere.
        std::memset(cart_ram.data, script.tile_blocks ? 0x00 : 0xFF, 0x800);
        // The hook log runs on from call to call, so it must be emptied for the tile count to
        // belong to this case.
        hook_calls().clear();
        // Registers the steps load before use hold bytes a wrong index or
        // operand would show.
        cpu.a = 0x5C;
        cpu.x = 0x37;
        cpu.y = 0x73;
        // This and the next line replace the filler in A and so have to follow it: these two
        // entries take their operand from A.
        if (c.step == static_cast<RoutineFn>(func_E629)) cpu.a = c.column;  // the entry after the column load
        if (c.step == static_cast<RoutineFn>(func_E699)) cpu.a = c.direction;  // the axis test on A
        // For the other routines the carry goes in clear, so a step that reports a pixel taken
        // must have set it itself.
        cpu.c = c.step == static_cast<RoutineFn>(func_E6A2);  // the blocked exit leaves the carry as it was
        // Taken after the whole setup, so that only writes of the routine count as changes.
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.step));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.c, c.moved);
        // A background test that walks tiles passes each through the area's tile hook.
        int tiles = 0;
        for (const HookCall& h : hook_calls()) tiles += h.addr == 0x95C0;
        // The number of tiles walked is not compared, only whether a walk took place.
        EXPECT_EQ(tiles > 0, c.tile_tests > 0);
        // Left out: the scratch bytes $00-$0F of the tile and stand-on tests,
        // $0F-$11 of the overlap test (ColumnDistance, ContactDirection,
        // RowDistance), and after a scroll the records of the strip writer's
        // buffer past its count; their own tests read those.
        const bool strip = scrolls.count(c.name) != 0;
        // The strip's count at $07A0 itself stays in the comparison; only the records after it are
        // dropped, and only for rows listed in scrolls.
        auto left_out = [strip](uint16_t a) {
            return a <= game::RowDistance || (strip && a > 0x07A0 && a < 0x0800);
        };
        std::map<uint16_t, uint8_t> changed;
        for (const auto& [a, v] : before.changes())
            if (!left_out(a)) changed[a] = v;
        // Lists these bytes for each row, changed or not; a byte missing here and in the additions
        // below must not change at all.
        std::map<uint16_t, uint8_t> want = {
                               {P + 0x0C, c.name_table_after},
                               {P + 0x0D, c.row_after},
                               {P + 0x0E, c.column_after},
                               {P + 0x0F, c.param_after},
                               {game::PlayerScreenRow, c.screen_row_after},
                               {game::PlayerScreenColumn, c.screen_column_after},
                               {game::ScrollY, c.scroll_y_after},
                               {game::ScrollX, c.scroll_x_after},
                               {game::DoorTouch, c.door_touch_after},
                           };
        if (strip) {
            want[0x07A0] = scrolls.at(c.name);
            want[game::PpuBufferReady] = 0x01;
        }
        if (stand_on.count(c.name)) {
            // For a touching enemy the expected byte is the script's contact value plus 4, as $42
            // gives $46. The mark is left even where the step goes on: $41 on a step to the right
            // leaves $45 and does not block.
            const auto& [addr, value] = stand_on.at(c.name);
            want[addr] = value;
        }
        EXPECT_EQ(changed, before.differing(want));
    }
}

}  // namespace
}  // namespace test_pixels
