// The drawing chain: the animation stepper, the frame header, the sprite
// writer with its piece codes and placement phases, the on-screen test and
// the two drawers with their special paths.
#include <cstdio>
#include <map>
#include <vector>

#include "tests/game/objects/objects_fixture.h"

namespace {

using namespace objtest;

constexpr uint16_t FRAME_A = 0x9000;  // placement 1, half-height $14
constexpr uint16_t FRAME_B = 0x9020;  // placement 7
constexpr uint16_t FRAME_C = 0x9040;  // placement 2, half-height $10
constexpr uint16_t FRAME_D = 0x9060;  // placement 2, half-height $20
constexpr uint16_t FRAME_E = 0x9080;  // placement 2, palette 2, horizontal flip
constexpr uint16_t PLACEMENTS = 0x9400;
// Indexed by the draw count modulo 4. In an OAM attribute byte $80 flips the tile vertically and
// $40 horizontally.
constexpr uint8_t FLIP_CYCLE[4] = {0x80, 0x40, 0xC0, 0x00};
constexpr uint8_t OBJ = 0x20;    // page-3 slot
constexpr uint8_t ENEMY = 0x30;  // enemy slot

// Stores the low byte first, the order in which the 6502 reads its pointers.
void put_word(testsupport::InesBuilder& b, uint16_t at, uint16_t value) {
    b.put(AREA_BANK, at, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

// Lays out a small set of drawing data. A frame number doubled gives its entry in the pointer
// table at $860B, so frame 6 is found at $8617 and leads to FRAME_B. The low digit of a frame's
// header selects a placement list in the same way through $86DF. After the header come
// half-height, half-width and the pieces, closed by $FF.
testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    const int f = b.fixed_bank();
    // Sequences: 5 6 7 $FF restarting at 1; a broken one at $10.
    b.put(AREA_BANK, 0x8572, {0x05, 0x06, 0x07, 0xFF});
    b.put(AREA_BANK, 0x8572 + 0x10, {0xFF});
    // The last entry an 8-bit index can reach; the stepper case that starts at index $FF reads it
    // and wraps to 0.
    b.put(AREA_BANK, 0x8572 + 0xFF, {0x33});
    put_word(b, 0x860B + 2 * 5, FRAME_A);
    put_word(b, 0x860B + 2 * 6, FRAME_B);
    put_word(b, 0x860B + 2 * 7, FRAME_A);
    put_word(b, 0x86DF + 2 * 1, PLACEMENTS);
    put_word(b, 0x86DF + 2 * 7, PLACEMENTS);
    b.put(AREA_BANK, FRAME_A, {0x01, 0x14, 0x08, 0x10, 0xFF});
    b.put(AREA_BANK, FRAME_B, {0x07, 0x08, 0x08, 0x11, 0xFF});
    b.put(AREA_BANK, FRAME_C, {0x02, 0x10, 0x08, 0x12, 0xFF});
    b.put(AREA_BANK, FRAME_D, {0x02, 0x20, 0x08, 0x13, 0xFF});
    // Header $61: the low digit 1 selects placement 1, bits 4-5 give palette 2 and bit 6 the
    // horizontal flip.
    b.put(AREA_BANK, FRAME_E, {0x61, 0x14, 0x08, 0x14, 0xFF});
    b.put(AREA_BANK, PLACEMENTS, {0x00, 0x00});
    // Enemy tables: frames $00-$7F at $9100, $80-$FF at $9200, placements at $9300.
    put_word(b, 0x9100 + 2 * 5, FRAME_C);
    put_word(b, 0x9100 + 2 * 6, FRAME_A);
    put_word(b, 0x9100 + 2 * 7, FRAME_E);
    // Bit 7 of an enemy frame chooses the table and the low seven bits the entry, so frame $85
    // uses entry 5 here and frame 5 the same entry at $9100.
    put_word(b, 0x9200 + 2 * 5, FRAME_D);
    put_word(b, 0x9300 + 2 * 1, PLACEMENTS);
    put_word(b, 0x9300 + 2 * 2, PLACEMENTS);
    b.put(f, 0xDC8B, {FLIP_CYCLE[0], FLIP_CYCLE[1], FLIP_CYCLE[2], FLIP_CYCLE[3]});
    // Phase bases at $E049 and rows at $E04B overlap.
    b.put(f, 0xE049, {0x00, 0x02, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    return b;
}

// Common start of the drawer tests. The diagnostics are cleared because bail records are counted
// per case: a case that expects none may follow one that left a record. The result of remove() is
// ignored, since the log need not exist.
void boot_objects() {
    boot(image());
    diag_reset_for_tests();
    std::remove("bail_trace.log");
    // Pointers $9100, $9200 and $9300 in zero page, low byte first: the enemy drawer finds its
    // tables through RAM, not at fixed addresses.
    mem(0x41) = 0x00, mem(0x42) = 0x91;
    mem(0x43) = 0x00, mem(0x44) = 0x92;
    mem(0x45) = 0x00, mem(0x46) = 0x93;
}

// The diff of a drawer call less the zero-page work bytes of the frame
// header and the sprite writer ($00-$05, $0E-$11): those have their own
// tests above, and what they lead to shows in the OAM bytes.
std::map<uint16_t, uint8_t> drawer_changes(const testsupport::RamSnapshot& before) {
    std::map<uint16_t, uint8_t> changes = before.changes();
    for (uint16_t a : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x0E, 0x0F, 0x10, 0x11}) changes.erase(a);
    return changes;
}

using Drawing = ObjectsTest;

TEST_F(Drawing, AnimationStepper) {
    // The delay falls by one per call, and the frame changes when it runs out: with 3, the first
    // call loads frame 5, the second and third only count down to 1, and the fourth moves to frame
    // 6. Index 3 meets $FF and restarts at 1, which gives frame 6 and index 2. When the restart
    // entry is itself $FF the step gives up, keeping frame and index instead of looping.
    struct Case {
        const char* what;
        uint8_t delay, start, index, a;
        int calls;
        uint8_t frame, new_index, new_delay;
    } cases[] = {
        {"fresh animation", 0, 0, 0, 3, 1, 0x05, 1, 3},
        {"delay 3: third call changes", 0, 0, 0, 3, 3, 0x05, 1, 1},
        {"delay 3: fourth call changes", 0, 0, 0, 3, 4, 0x06, 2, 3},
        {"end of sequence restarts", 0, 1, 3, 0, 1, 0x06, 2, 0},
        {"index $FF wraps", 0, 0, 0xFF, 1, 1, 0x33, 0, 1},
        {"restart byte $FF ends the step", 0, 0x10, 0x10, 2, 1, 0xAA, 0x10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_objects();
        mem(game::ObjectSlot) = OBJ;
        mem(0x0303 + OBJ) = 0xAA;
        mem(0x0304 + OBJ) = c.delay;
        mem(0x0305 + OBJ) = c.start;
        mem(0x0306 + OBJ) = c.index;
        const testsupport::RamSnapshot before;
        for (int k = 0; k < c.calls; ++k) {
            // A carries the delay to reload, so it is set again before each call.
            cpu.a = c.a;
            ASSERT_FALSE(call(func_DC8F));
        }
        EXPECT_EQ(before.changes(), before.differing({{0x0303 + OBJ, c.frame},
                                                      {0x0304 + OBJ, c.new_delay},
                                                      {0x0306 + OBJ, c.new_index}}));
        EXPECT_EQ(cpu.x, OBJ);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Drawing, FrameHeader) {
    // $05 becomes the OAM attribute: the header's flip bits, its bits 4-5 as palette, and $20 for
    // priority. Header $5A gives $40 + 1 + $20 = $61. With bit 7 set in the attributes, palette
    // and priority come from there instead, so $83 gives $43. Request $10 changes $04 from $5A to
    // $1A while $05 keeps its $61.
    struct Case {
        uint8_t header, attributes, want05, want04, want_x, want_attributes;
    } cases[] = {
        {0x5A, 0x00, 0x61, 0x5A, 0x14, 0x00},
        {0x5A, 0x10, 0x61, 0x1A, 0x14, 0x10},
        {0x5A, 0x83, 0x43, 0x5A, 0x14, 0x83},
        {0xC0, 0x00, 0xE0, 0xC0, 0x00, 0x00},
        {0x3F, 0x00, 0x23, 0x3F, 0x1E, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.header) * 256 + c.attributes);
        testsupport::InesBuilder img = image();
        img.put(AREA_BANK, 0x9800, {c.header});
        boot(img);
        mem(0x00) = 0x00, mem(0x01) = 0x98;
        mem(0x0F) = 0x55;
        mem(game::SpriteAttributes) = c.attributes;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DCC3));
        EXPECT_EQ(before.changes(), before.differing({{0x04, c.want04},
                                                      {0x05, c.want05},
                                                      {0x0F, 0},
                                                      {game::SpriteAttributes, c.want_attributes}}));
        // X is the header's low digit doubled, ready to index a table of two-byte pointers: $5A
        // gives $14 and $3F gives $1E.
        EXPECT_EQ(cpu.x, c.want_x);
        EXPECT_EQ(cpu.a, c.want_x);
        EXPECT_EQ(cpu.y, 0);
        EXPECT_EQ(cpu.c, 0);
    }
}

// Golden OAM bytes of the sprite writer.
TEST_F(Drawing, SpriteWriter) {
    // An OAM entry is row, tile, attribute, column. The row is stored one less than the target
    // because the hardware shows sprites a line lower: $50 gives $4F. A flip replaces an offset by
    // $F8 minus it, so horizontally flipped offsets 0 and 8 put tiles at $60 + $F8 = $58 and $60 +
    // $F0 = $50, modulo 256. $FE uses up a placement pair without drawing, $FC moves the origin by
    // the two bytes after it, and $FD loads a new attribute.
    struct Case {
        const char* what;
        std::vector<uint8_t> pieces;
        uint8_t flags04, attr05, attributes, x;
        std::vector<uint8_t> oam;  // from OAM offset x, wrapping
        // $0F ends two higher for each tile or skip, as it steps through offset pairs. $11 starts
        // at 3 and ends on the $FF, not past it: three pieces before the end bring it to 6.
        uint8_t oam_index, index0f, index11;
        uint8_t row10, column0e, attr05_after;  // origin and attribute after the list
    } cases[] = {
        {"two tiles and a skip", {0x10, 0xFE, 0x11, 0xFF}, 0x00, 0x21, 0x00, 8,
         {0x4F, 0x10, 0x21, 0x60, 0x4F, 0x11, 0x21, 0x68}, 16, 6, 6, 0x50, 0x60, 0x21},
        {"horizontal flip", {0x10, 0xFE, 0x11, 0xFF}, 0x40, 0x21, 0x00, 8,
         {0x4F, 0x10, 0x21, 0x58, 0x4F, 0x11, 0x21, 0x50}, 16, 6, 6, 0x50, 0x60, 0x21},
        {"vertical flip", {0x10, 0xFF}, 0x80, 0x21, 0x00, 0, {0x47, 0x10, 0x21, 0x60}, 4, 2, 4, 0x50, 0x60, 0x21},
        {"mirror request toggles the tile flip", {0x10, 0xFF}, 0x00, 0x61, 0x10, 0,
         {0x4F, 0x10, 0x21, 0x60}, 4, 2, 4, 0x50, 0x60, 0x61},
        {"origin move", {0xFC, 0xF8, 0x08, 0x10, 0xFF}, 0x00, 0x21, 0x00, 0, {0x47, 0x10, 0x21, 0x68}, 4, 2, 7,
         0x48, 0x68, 0x21},
        {"attribute under override", {0xFD, 0x03, 0x10, 0xFF}, 0x00, 0x21, 0xA2, 0,
         {0x4F, 0x10, 0x22, 0x60}, 4, 2, 6, 0x50, 0x60, 0x22},
        {"plain attribute", {0xFD, 0xC3, 0x10, 0xFF}, 0x00, 0x21, 0x00, 0, {0x4F, 0x10, 0xC3, 0x60}, 4, 2, 6,
         0x50, 0x60, 0xC3},
        {"end only", {0xFF}, 0x00, 0x21, 0x80, 0x20, {}, 0x20, 0, 3, 0x50, 0x60, 0x21},
        {"OAM wraps past 64 entries", {0x10, 0xFE, 0x11, 0xFF}, 0x00, 0x21, 0x00, 0xFC,
         {0x4F, 0x10, 0x21, 0x60, 0x4F, 0x11, 0x21, 0x68}, 4, 6, 6, 0x50, 0x60, 0x21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::InesBuilder img = image();
        img.put(AREA_BANK, 0x9800, {0x00, 0x00, 0x00});
        // The list starts at offset 3, the value given to $11, behind the three header bytes.
        img.put(AREA_BANK, 0x9803, c.pieces);
        // Three pairs of row and column: the middle $09, $09 belongs to the skipped piece and must
        // not show in any result.
        img.put(AREA_BANK, 0x9900, {0x00, 0x00, 0x09, 0x09, 0x00, 0x08});
        boot(img);
        mem(0x00) = 0x00, mem(0x01) = 0x98;
        mem(0x02) = 0x00, mem(0x03) = 0x99;
        mem(0x04) = c.flags04, mem(0x05) = c.attr05;
        mem(0x0F) = 0, mem(0x11) = 3;
        mem(0x10) = 0x50, mem(0x0E) = 0x60;
        mem(game::SpriteAttributes) = c.attributes;
        mem(game::OamIndex) = c.x;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DEDE));
        std::map<uint16_t, uint8_t> want = {{game::OamIndex, c.oam_index}, {0x0F, c.index0f},
                                            {0x11, c.index11},          {game::SpriteAttributes, 0},
                                            {0x10, c.row10},            {0x0E, c.column0e},
                                            {0x05, c.attr05_after}};
        // The cast keeps the offset within the 256-byte OAM page: from $FC, the fifth byte lands
        // at $0200 again.
        for (size_t k = 0; k < c.oam.size(); ++k) want[0x0200 + static_cast<uint8_t>(c.x + k)] = c.oam[k];
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// A piece list that never reaches $FF ends after 256 bytes as $FF would.
TEST_F(Drawing, PieceListWithoutEnd) {
    testsupport::InesBuilder img = image();
    // Fills well beyond 256 bytes, so the one-byte index in $11 can wrap and still meet only $FE,
    // never an end mark.
    img.put(AREA_BANK, 0x9800, std::vector<uint8_t>(0x400, 0xFE));
    boot(img);
    mem(0x00) = 0x00, mem(0x01) = 0x98, mem(0x11) = 3;
    mem(game::SpriteAttributes) = 0x80;
    // X is the OAM position on entry; $FE draws nothing, so the same value must come out in
    // OamIndex.
    cpu.x = 0x24;
    ::testsupport::capture_stderr();
    ASSERT_FALSE(call(func_DF19));
    const std::string err = ::testsupport::captured_stderr();
    EXPECT_EQ(mem(game::OamIndex), 0x24);
    EXPECT_EQ(mem(game::SpriteAttributes), 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

// Phase entries of the placement table: the offset from the phase counter of
// the page-3 player draw ($65) or of the enemy (+6 of ObjectSlot).
TEST_F(Drawing, PhaseEntries) {
    // Bit 7 of an entry marks it as a phase offset; without it, $05 is returned as it is. Columns
    // use twice the counter, added or subtracted by bit 0: 2 * 3 + 5 = $0B, or -6 + 5 = $FF. The
    // flipped column is $F8 - $0B = $ED.
    struct Case {
        const char* what;
        uint8_t entry, flags04, update_flag;
        bool row;
        uint8_t want;
    } cases[] = {
        {"row, page-3 counter", 0x82, 0x00, 1, true, 0x18},   // rows[2 + 3] + 3
        {"row, enemy counter", 0x82, 0x00, 0, true, 0x16},    // rows[2 + 1] + 3
        {"row, vertical flip", 0x82, 0x80, 1, true, 0xE0},    // $F8 - $18
        {"row, plain", 0x05, 0x00, 1, true, 0x05},
        {"column, plus", 0x81, 0x00, 1, false, 0x0B},         // 6 + 5
        {"column, minus", 0x80, 0x00, 1, false, 0xFF},        // -6 + 5
        {"column, enemy", 0x81, 0x00, 0, false, 0x07},        // 2 + 5
        {"column, horizontal flip", 0x81, 0x40, 1, false, 0xED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::InesBuilder img = image();
        std::vector<uint8_t> table(16, 0);
        table[c.row ? 0 : 1] = c.entry;
        table[12] = 0x03;
        table[13] = 0x05;
        img.put(AREA_BANK, 0x9900, table);
        boot(img);
        mem(0x02) = 0x00, mem(0x03) = 0x99;
        mem(0x04) = c.flags04;
        mem(game::PlayerUpdateFlag) = c.update_flag;
        // The two counters differ, 3 here and 1 in the enemy's record, so the result shows which
        // one was used.
        mem(game::SpecialDrawCounter) = 3;
        mem(game::ObjectSlot) = ENEMY;
        mem(0x0406 + ENEMY) = 1;
        mem(0x0F) = c.row ? 0 : 1;
        cpu.y = mem(0x0F);
        cpu.x = 0x40;
        // Carry goes in set, so the clear carry checked below must be the routine's own work.
        cpu.c = 1;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(c.row ? RoutineFn(func_DF6B) : RoutineFn(func_DFA3)));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.a, c.want);
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(cpu.x, 0x40);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Drawing, OnScreenTest) {
    // On the same screen an object counts as visible only when its distance exceeds the margin:
    // $28 - $20 = 8 fails against 8, $29 passes. On the other screen rows span $F0 lines, so row
    // $10 at scroll $40 is $10 + $F0 - $40 = $C0, and adding the margin must stay below $F0: $2F
    // passes, $30 does not. Columns span 256, so there the sum must not carry.
    struct Case {
        const char* what;
        uint8_t direction, nt, scroll_y, scroll_x, row, column, margin;
        uint8_t visible, screen_row, screen_column;
    } cases[] = {
        {"rows, same screen, inside margin", 0, 0, 0x20, 0, 0x28, 0x50, 8, 0, 0x08, 0x50},
        {"rows, same screen, past margin", 0, 0, 0x20, 0, 0x29, 0x50, 8, 1, 0x09, 0x50},
        {"rows, same screen, above view", 0, 0, 0x20, 0, 0x10, 0x50, 0, 0, 0xF0, 0x50},
        {"rows, other screen, reaching in", 0, 1, 0x40, 0, 0x10, 0x50, 0x2F, 1, 0xC0, 0x50},
        {"rows, other screen, not reaching", 0, 1, 0x40, 0, 0x10, 0x50, 0x30, 0, 0xC0, 0x50},
        {"rows, other screen below", 0, 1, 0x40, 0, 0x50, 0x50, 0, 0, 0x10, 0x50},
        {"columns, other screen, left edge", 2, 1, 0, 0x80, 0x50, 0x7F, 1, 0, 0x50, 0xFF},
        {"columns, other screen, reaching in", 2, 1, 0, 0x80, 0x50, 0x10, 0x0F, 1, 0x50, 0x90},
        {"columns, other screen, carrying", 2, 1, 0, 0x80, 0x50, 0x10, 0x70, 0, 0x50, 0x90},
        {"columns, same screen, inside", 2, 0, 0, 0x10, 0x50, 0x20, 8, 1, 0x50, 0x10},
        {"columns, same screen, margin", 2, 0, 0, 0x10, 0x50, 0x20, 0x10, 0, 0x50, 0x10},
        {"columns, row not tested", 2, 0, 0x80, 0x10, 0x10, 0x20, 8, 1, 0x90, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_objects();
        mem(game::ScrollDirection) = c.direction;
        mem(0x06) = c.nt;
        mem(game::ScrollY) = c.scroll_y, mem(game::ScrollX) = c.scroll_x;
        mem(0x0A) = c.row, mem(0x0B) = c.column, mem(0x09) = c.margin;
        mem(0x10) = 0x5A, mem(0x0E) = 0xA5;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DFDF));
        EXPECT_EQ(cpu.x, c.visible);
        EXPECT_EQ(cpu.y, c.row);
        EXPECT_EQ(before.changes(), before.differing({{0x10, c.screen_row}, {0x0E, c.screen_column}}));
    }
}

// Page-3 drawer cases: the on-screen answer, the box and the sprites.
TEST_F(Drawing, PageThreeDrawer) {
    // Doubling the frame number in one byte drops bit 7: $85 * 2 = $10A becomes $0A, the entry of
    // frame 5. Frame 7 ignores the mirror request $10, which would otherwise turn attribute $20
    // into $60. Placement 7 counts its draws only during the player update; $17 + 1 = $18 takes
    // entry 0 of the flip cycle, hence $A0.
    struct Case {
        const char* what;
        uint8_t frame, row, attributes, update_flag, counter;
        uint8_t answer, attr_drawn, attributes_after_test;
        bool drawn;
    } cases[] = {
        {"frame 5 on screen", 0x05, 0x80, 0x00, 0, 0, 1, 0x20, 0, true},
        {"frame $85 aliases frame 5", 0x85, 0x80, 0x00, 0, 0, 1, 0x20, 0, true},
        {"off screen", 0x05, 0x10, 0x00, 0, 0, 0, 0, 0, false},
        {"frame 7 not mirrored", 0x07, 0x80, 0x10, 0, 0, 1, 0x20, 0, true},
        {"frame 7 off screen", 0x07, 0x10, 0x10, 0, 0, 0, 0, 0, false},
        {"placement 7 without the player update", 0x06, 0x80, 0x00, 0, 0x17, 1, 0x20, 0, true},
        {"placement 7 during the player update", 0x06, 0x80, 0x00, 1, 0x17, 1, 0xA0, 0, true},
        {"frame 6 counter wraps past $19", 0x06, 0x80, 0x00, 1, 0xFF, 1, 0xA0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_objects();
        mem(game::ScrollY) = 0x20;
        mem(game::ObjectSlot) = OBJ;
        mem(0x0303 + OBJ) = c.frame;
        mem(0x030D + OBJ) = c.row;
        mem(0x030E + OBJ) = 0x80;
        mem(0x030B + OBJ) = 0x77;
        mem(game::SpriteAttributes) = c.attributes;
        mem(game::PlayerUpdateFlag) = c.update_flag;
        mem(game::SpecialDrawCounter) = c.counter;
        mem(game::OamIndex) = 0x10;
        mem(0x06) = 0x55, mem(0x08) = 0x55, mem(0x09) = 0x55;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DE4A));
        const bool frame_b = (c.frame & 0x7F) == 6;
        std::map<uint16_t, uint8_t> want = {
            {0x0301 + OBJ, frame_b ? 0x08 : 0x14},  // half-height
            {0x0302 + OBJ, 0x08},                   // half-width
            {0x030B + OBJ, c.answer},
            {0x06, 0x00},  // the object's name table
            {0x08, frame_b ? 0x00 : 0x04},
            {0x09, 0x08},
            {0x0A, c.row},
            {0x0B, 0x80},
            {game::SpriteAttributes, 0},
            {game::SpecialDrawCounter, c.update_flag && frame_b ? uint8_t(c.counter + 1) : c.counter}};
        if (c.drawn) {
            want[0x0210] = 0x80 - 0x20 - 1;
            want[0x0211] = frame_b ? 0x11 : 0x10;
            want[0x0212] = c.attr_drawn;
            want[0x0213] = 0x80;
            want[game::OamIndex] = 0x14;
        }
        EXPECT_EQ(drawer_changes(before), before.differing(want));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Drawing, FrameNotDrawn) {
    // Both records hold frame $F7 in the same slot, so one set-up serves both drawers. The
    // half-heights of $55 must survive: such a frame ends before any box or position is written,
    // and only the attributes are cleared.
    for (RoutineFn drawer : {RoutineFn(func_DE4A), RoutineFn(func_DD8B)}) {
        boot_objects();
        mem(game::ObjectSlot) = ENEMY;
        mem(0x0303 + ENEMY) = 0xF7;
        mem(game::EnemyExtTable + 3 + ENEMY) = 0xF7;
        mem(game::SpriteAttributes) = 0x90;
        mem(0x0301 + ENEMY) = 0x55;
        mem(game::EnemyExtTable + 1 + ENEMY) = 0x55;
        cpu.a = 0x12;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(drawer));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{game::SpriteAttributes, 0}}));
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.z, 1);
    }
}

TEST_F(Drawing, EnemyDrawer) {
    // The box is stored even off screen, while bit 1 of the flags follows the on-screen answer:
    // $00 becomes $02 when drawn, $FF becomes $FD when not, with the other bits unchanged.
    struct Case {
        const char* what;
        uint8_t frame, row, flags;
        uint8_t half_height, flags_after, tile;
        bool drawn;
    } cases[] = {
        {"frame 5 from the low table", 0x05, 0x80, 0xFF, 0x10, 0xFF, 0x12, true},
        {"frame $85 from the high table", 0x85, 0x80, 0x00, 0x20, 0x02, 0x13, true},
        {"off screen clears only bit 1", 0x05, 0x10, 0xFF, 0x10, 0xFD, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_objects();
        mem(game::ScrollY) = 0x20;
        mem(game::ObjectSlot) = ENEMY;
        mem(game::EnemyExtTable + 3 + ENEMY) = c.frame;
        mem(0x0400 + ENEMY) = c.row;
        mem(0x0401 + ENEMY) = 0x80;
        mem(0x0405 + ENEMY) = c.flags;
        mem(game::OamIndex) = 0x10;
        mem(0x06) = 0x55, mem(0x08) = 0x55, mem(0x09) = 0x55;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DD8B));
        std::map<uint16_t, uint8_t> want = {{game::EnemyExtTable + 1 + ENEMY, c.half_height},
                                            {game::EnemyExtTable + 2 + ENEMY, 0x08},
                                            {0x0405 + ENEMY, c.flags_after},
                                            {0x06, 0x00},  // the slot's name table
                                            {0x08, c.drawn ? 2 : 0},
                                            {0x09, 0x08},
                                            {0x0A, c.row},
                                            {0x0B, 0x80}};
        if (c.drawn) {
            want[0x0210] = 0x80 - 0x20 - 1;
            want[0x0211] = c.tile;
            want[0x0212] = 0x20;
            want[0x0213] = 0x80;
            want[game::OamIndex] = 0x14;
        }
        EXPECT_EQ(drawer_changes(before), before.differing(want));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// An enemy frame of placement 1 counts its draws and takes the flips of
// the cycle by the count; its palette and priority stay.
TEST_F(Drawing, SpecialEnemyFlipsByItsDrawCount) {
    // The count is raised before it is used: counter 0 takes entry 1, $40, for attribute $62, and
    // counter 3 wraps to entry 0, $80, for $A2. The header's own horizontal flip does not survive
    // in the latter.
    for (uint8_t counter = 0; counter < 4; ++counter) {
        SCOPED_TRACE(int(counter));
        boot_objects();
        mem(game::ScrollY) = 0x20;
        mem(game::ObjectSlot) = ENEMY;
        mem(game::EnemyExtTable + 3 + ENEMY) = 0x07;
        mem(0x0400 + ENEMY) = 0x80;
        mem(0x0401 + ENEMY) = 0x80;
        mem(0x0406 + ENEMY) = counter;
        ASSERT_FALSE(call(func_DD8B));
        EXPECT_EQ(mem(0x0406 + ENEMY), counter + 1);
        EXPECT_EQ(mem(0x0201), 0x14);
        EXPECT_EQ(mem(0x0202), 0x22 | FLIP_CYCLE[(counter + 1) & 3]);  // palette 2, priority
        EXPECT_EQ(mem(game::OamIndex), 4);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The special paths return past the drawer's caller: the caller returns
// through its failed check (one record at its JSR site), its caller goes on.
uint8_t middle_ran, outer_ran;
RoutineFn middle_target;
// When jsr() reports true the return address of this frame is already used up, so middle() must
// leave without its mark and without rts(), which would take one more.
void middle() {
    ROUTINE();
    if (jsr(0xA100, middle_target)) return;
    middle_ran = 1;
    return rts();
}
// Here the check must stay false in every case: middle() leaving early has to look like an
// ordinary return to outer().
void outer() {
    ROUTINE();
    if (jsr(0xA200, middle)) return;
    outer_ran = 1;
    return rts();
}

TEST_F(Drawing, SpecialPathsReturnPastTheCaller) {
    // Counter $17 makes this the 24th draw, which is still normal; $18 makes it the 25th, which
    // ends the object. Each drawer is tried on both sides of that bound.
    struct Case {
        const char* what;
        RoutineFn drawer;
        uint8_t counter;
        bool ends;
    } cases[] = {
        {"page-3 24th draw", func_DE4A, 0x17, false},
        {"page-3 25th draw", func_DE4A, 0x18, true},
        {"enemy 24th draw", func_DD8B, 0x17, false},
        {"enemy 25th draw", func_DD8B, 0x18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_objects();
        const bool enemy = c.drawer == RoutineFn(func_DD8B);
        mem(game::ScrollY) = 0x20;
        mem(game::PlayerUpdateFlag) = 1;
        mem(game::SpecialDrawCounter) = c.counter;
        mem(game::ObjectSlot) = enemy ? ENEMY : OBJ;
        // Frame 6 leads to placement 7 in the page-3 table but to placement 1 in the enemy table,
        // the special placement of each drawer.
        mem(0x0303 + OBJ) = 0x06;
        mem(0x030D + OBJ) = 0x80;
        mem(game::EnemyExtTable + 3 + ENEMY) = 0x06;
        mem(game::EnemyExtTable + 0 + ENEMY) = 3;
        mem(game::EnemyExtTable + 1 + ENEMY) = 0x55;
        mem(0x0400 + ENEMY) = 0x80;
        mem(0x0406 + ENEMY) = c.counter;
        mem(game::RandomSeed) = 0x05;  // no drop: the slot is freed
        mem(game::SpriteAttributes) = 0x80;
        middle_target = c.drawer;
        middle_ran = outer_ran = 0;
        ASSERT_FALSE(call(outer));
        EXPECT_EQ(outer_ran, 1);
        EXPECT_EQ(middle_ran, c.ends ? 0 : 1);
        // Only the skipped return leaves a record, and just one, at the site of the call in
        // middle().
        EXPECT_EQ(bails_at(0xA100), c.ends ? 1 : 0);
        EXPECT_EQ(mem(game::SpriteAttributes), 0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        if (!enemy) {
            EXPECT_EQ(mem(0x0300 + OBJ), c.ends ? 8 : 0);
            EXPECT_EQ(mem(0x0304 + OBJ), c.ends ? 0x28 : 0);
            EXPECT_EQ(mem(0x0301 + OBJ), c.ends ? 0x00 : 0x08);  // no box on the end
        } else {
            EXPECT_EQ(mem(game::EnemyExtTable + ENEMY), c.ends ? 0 : 3);  // freed by the death step
            EXPECT_EQ(mem(game::EnemyExtTable + 1 + ENEMY), c.ends ? 0x55 : 0x14);
        }
    }
}

}  // namespace
