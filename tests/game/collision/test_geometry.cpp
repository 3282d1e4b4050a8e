// Collision geometry: the overlap test against a closed-form model over every
// pair of rows and columns on both scrolling axes, its documented cases in
// both point orders with their exit bytes and cycles, the point loaders, the
// box sums, the slot steps and the pair set-ups.
#include <cstdlib>

#include "tests/game/collision/collision_fixture.h"

namespace {

using namespace collisiontest;

struct Point {
    int row, column, screen;
};

struct Outcome {
    int carry;
    int direction;
    int row_distance;     // -1: not written
    int column_distance;  // -1: not written
};

// The overlap test as arithmetic: distances from the 16-bit differences
// (screen bit as the high byte on the crossing axis, 16 rows less across
// screens), first point above / left from their signs.
Outcome model(Point a, Point b, int delta_row, int delta_column, int axis) {
    Outcome o{1, 2, -1, -1};
    const bool rows_cross = axis == 0 && a.screen != b.screen;
    int d = rows_cross ? (a.screen * 256 + a.row) - (b.screen * 256 + b.row) : a.row - b.row;
    if (d < 0) o.direction += 1;
    int distance = std::abs(d) - (rows_cross ? 16 : 0);
    if (distance < 0 || distance > 255) return o;
    o.row_distance = distance;
    if (distance >= delta_row) return o;
    o.direction <<= 1;
    const bool columns_cross = axis == 2 && a.screen != b.screen;
    d = columns_cross ? (a.screen * 256 + a.column) - (b.screen * 256 + b.column) : a.column - b.column;
    if (d < 0) o.direction += 1;
    distance = std::abs(d);
    if (distance > 255) return o;
    o.column_distance = distance;
    o.carry = distance >= delta_column;
    return o;
}

constexpr uint8_t UNWRITTEN = 0xEE;

Outcome measure_once(Point a, Point b, int delta_row, int delta_column, int axis, uint8_t sentinel) {
    cpu.ram[game::FirstRow] = static_cast<uint8_t>(a.row);
    cpu.ram[game::FirstColumn] = static_cast<uint8_t>(a.column);
    cpu.ram[game::FirstScreen] = static_cast<uint8_t>(a.screen);
    cpu.ram[game::SecondRow] = static_cast<uint8_t>(b.row);
    cpu.ram[game::SecondColumn] = static_cast<uint8_t>(b.column);
    cpu.ram[game::SecondScreen] = static_cast<uint8_t>(b.screen);
    cpu.ram[game::DeltaRow] = static_cast<uint8_t>(delta_row);
    cpu.ram[game::DeltaColumn] = static_cast<uint8_t>(delta_column);
    cpu.ram[game::ScrollDirection] = static_cast<uint8_t>(axis | 0x01);  // bit 0 is not the axis
    cpu.ram[game::RowDistance] = sentinel;
    cpu.ram[game::ColumnDistance] = sentinel;
    cpu.x = 0x37;
    cpu.y = 0x48;
    EXPECT_FALSE(jsr(TEST_CALL_SITE, func_F1FA));
    return {cpu.c, cpu.ram[game::ContactDirection], cpu.ram[game::RowDistance], cpu.ram[game::ColumnDistance]};
}

// The distances read -1 when the test left them as they were (a second run
// with another old value tells a written $EE from an unwritten one).
Outcome measure(Point a, Point b, int delta_row, int delta_column, int axis) {
    Outcome o = measure_once(a, b, delta_row, delta_column, axis, UNWRITTEN);
    if (o.row_distance == UNWRITTEN || o.column_distance == UNWRITTEN) {
        const Outcome again = measure_once(a, b, delta_row, delta_column, axis, 0x11);
        if (o.row_distance == UNWRITTEN && again.row_distance == 0x11) o.row_distance = -1;
        if (o.column_distance == UNWRITTEN && again.column_distance == 0x11) o.column_distance = -1;
    }
    return o;
}

bool same(const Outcome& a, const Outcome& b) {
    return a.carry == b.carry && a.direction == b.direction && a.row_distance == b.row_distance &&
           a.column_distance == b.column_distance;
}

class CollisionGeometry : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { done(); }
};

// Every pair of rows 0-239 on every screen pairing and both axes, columns
// equal; then every pair of columns, rows equal and the row sum 255. The
// sums vary with the points so that both sides of each bound are met.
TEST_F(CollisionGeometry, OverlapTestMatchesTheModelForEveryRowAndColumnPair) {
    int mismatches = 0;
    for (int axis : {0, 2})
        for (int s1 = 0; s1 < 2; ++s1)
            for (int s2 = 0; s2 < 2; ++s2) {
                for (int r1 = 0; r1 < 240; ++r1)
                    for (int r2 = 0; r2 < 240; ++r2) {
                        const Point a{r1, 100, s1}, b{r2, 100, s2};
                        const int dr = (r1 * 7 + r2 * 3) & 0xFF;
                        const Outcome want = model(a, b, dr, 1, axis);
                        const Outcome got = measure(a, b, dr, 1, axis);
                        if (!same(want, got) && ++mismatches <= 5)
                            ADD_FAILURE() << "rows " << r1 << "/" << s1 << " " << r2 << "/" << s2 << " sum " << dr
                                          << " axis " << axis << ": carry " << got.carry << " dir " << got.direction
                                          << " dist " << got.row_distance;
                    }
                for (int c1 = 0; c1 < 256; ++c1)
                    for (int c2 = 0; c2 < 256; ++c2) {
                        const Point a{50, c1, s1}, b{50, c2, s2};
                        const int dc = (c1 * 5 + c2 * 11) & 0xFF;
                        const Outcome want = model(a, b, 0xFF, dc, axis);
                        const Outcome got = measure(a, b, 0xFF, dc, axis);
                        if (!same(want, got) && ++mismatches <= 5)
                            ADD_FAILURE() << "columns " << c1 << "/" << s1 << " " << c2 << "/" << s2 << " sum " << dc
                                          << " axis " << axis << ": carry " << got.carry << " dir " << got.direction
                                          << " dist " << got.column_distance;
                    }
            }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(cpu.x, 0x37);
    EXPECT_EQ(cpu.y, 0x48);
}

// The documented cases, each in both point orders; the second order has the
// mirrored direction bits. Cycles include the caller's JSR.
TEST_F(CollisionGeometry, OverlapCasesInBothOrders) {
    struct Case {
        const char* what;
        Point a, b;
        int delta_row, delta_column, axis;
        Outcome ab, ba;
        uint32_t cycles_ab, cycles_ba;  // 0: not checked (the negation is a stand-in)
    };
    const Case cases[] = {
        {"distance equal to the sum misses", {100, 50, 0}, {110, 50, 0}, 10, 1, 0,
         {1, 3, 10, -1}, {1, 2, 10, -1}, 0, 86},
        {"one pixel deeper overlaps", {100, 50, 0}, {110, 50, 0}, 11, 1, 0,
         {0, 6, 10, 0}, {0, 4, 10, 0}, 0, 0},
        {"rows across screens lose 16", {5, 50, 1}, {230, 50, 0}, 16, 1, 0,
         {0, 4, 15, 0}, {0, 6, 15, 0}, 161, 0},
        {"rows across screens, one less", {5, 50, 1}, {230, 50, 0}, 15, 1, 0,
         {1, 2, 15, -1}, {1, 3, 15, -1}, 0, 0},
        {"columns across screens", {50, 10, 1}, {50, 250, 0}, 1, 17, 2,
         {0, 4, 0, 16}, {0, 5, 0, 16}, 0, 0},
        {"horizontal area, screens differ: columns 256 apart", {50, 90, 1}, {50, 90, 0}, 1, 255, 2,
         {1, 4, 0, -1}, {1, 5, 0, -1}, 0, 0},
        {"vertical area, screens differ: rows 240 apart", {50, 90, 1}, {50, 90, 0}, 241, 1, 0,
         {0, 4, 240, 0}, {0, 6, 240, 0}, 0, 0},
        {"vertical area, screens differ, sum 240", {50, 90, 1}, {50, 90, 0}, 240, 1, 0,
         {1, 2, 240, -1}, {1, 3, 240, -1}, 0, 0},
        {"equal positions", {77, 88, 0}, {77, 88, 0}, 1, 1, 0, {0, 4, 0, 0}, {0, 4, 0, 0}, 142, 142},
        {"zero half sizes never overlap", {77, 88, 0}, {77, 88, 0}, 0, 0, 0, {1, 2, 0, -1}, {1, 2, 0, -1}, 0, 0},
        {"up and left", {10, 20, 0}, {12, 25, 0}, 3, 6, 0, {0, 7, 2, 5}, {0, 4, 2, 5}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto unwritten = [](Outcome o) {  // no case has a distance of $11
            if (o.row_distance == 0x11) o.row_distance = -1;
            if (o.column_distance == 0x11) o.column_distance = -1;
            return o;
        };
        uint32_t before = frame_timing.total_cycles;
        const Outcome ab = unwritten(measure_once(k.a, k.b, k.delta_row, k.delta_column, k.axis, 0x11));
        if (k.cycles_ab) {
            EXPECT_EQ(frame_timing.total_cycles - before, k.cycles_ab);
        }
        EXPECT_TRUE(same(ab, k.ab)) << ab.carry << " " << ab.direction << " " << ab.row_distance << " "
                                    << ab.column_distance;
        before = frame_timing.total_cycles;
        const Outcome ba = unwritten(measure_once(k.b, k.a, k.delta_row, k.delta_column, k.axis, 0x11));
        if (k.cycles_ba) {
            EXPECT_EQ(frame_timing.total_cycles - before, k.cycles_ba);
        }
        EXPECT_TRUE(same(ba, k.ba)) << ba.carry << " " << ba.direction << " " << ba.row_distance << " "
                                    << ba.column_distance;
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// A failed row test leaves ColumnDistance as it was; neither point nor the
// sums are written, so one point can be tested against several.
TEST_F(CollisionGeometry, OverlapTestWritesOnlyItsResults) {
    measure_once({10, 10, 0}, {200, 10, 0}, 5, 5, 0, UNWRITTEN);
    EXPECT_EQ(cpu.ram[game::FirstRow], 10);
    EXPECT_EQ(cpu.ram[game::SecondRow], 200);
    EXPECT_EQ(cpu.ram[game::DeltaRow], 5);
    EXPECT_EQ(cpu.ram[game::DeltaColumn], 5);
    EXPECT_EQ(cpu.ram[game::ColumnDistance], UNWRITTEN);
    EXPECT_EQ(cpu.ram[game::OverlapAxis], 0);
}

// The inner entries at the high-byte tests: a non-zero $01 returns the carry
// as found, so a clear carry reads as an overlap.
TEST_F(CollisionGeometry, HighByteEntriesReturnTheCarryAsFound) {
    for (RoutineFn entry : {func_F22C, func_F257}) {
        for (uint8_t carry : {0, 1}) {
            cpu.ram[game::Pointer0 + 1] = 0x01;
            cpu.ram[game::ColumnDistance] = UNWRITTEN;
            cpu.c = carry;
            run(entry);
            EXPECT_EQ(cpu.c, carry);
            EXPECT_EQ(cpu.ram[game::ColumnDistance], UNWRITTEN);
        }
    }
}

// Point loaders: the record's fields, the screen bit against PpuCtrlShadow,
// A = the bit with Z; X, Y, carry and V kept.
TEST_F(CollisionGeometry, PointLoadersReadTheirRecords) {
    const uint8_t slot = 0x30;
    poke(game::EnemyTable + slot + 0, 0x41);
    poke(game::EnemyTable + slot + 1, 0x42);
    poke(game::EnemyExtTable + slot + 7, 0x03);
    poke(game::ObjectTable + slot + 0x0D, 0x51);
    poke(game::ObjectTable + slot + 0x0E, 0x52);
    poke(game::ObjectTable + slot + 0x0C, 0x02);
    poke(game::ZpObjectTable + 0x08 + 1, 0x61);
    poke(game::ZpObjectTable + 0x08 + 2, 0x62);
    poke(game::ZpObjectTable + 0x08 + 3, 0x01);
    struct Case {
        RoutineFn fn;
        uint8_t x, y;
        bool first;
        uint8_t row, column, screen;
    };
    const Case cases[] = {
        {func_F152, slot, 0x00, true, 0x41, 0x42, 0},  // name table 3 on PpuCtrl 1: same screen
        {func_F162, 0x00, slot, false, 0x41, 0x42, 0},
        {func_F172, slot, 0x00, true, 0x51, 0x52, 1},
        {func_F186, 0x00, slot, false, 0x51, 0x52, 1},
        {func_F19A, 0x08, 0x00, true, 0x61, 0x62, 0},
    };
    for (const Case& k : cases) {
        cpu.ram[game::PpuCtrlShadow] = 0x91;
        for (uint16_t a = 0x06; a <= 0x0B; ++a) cpu.ram[a] = 0xEE;
        cpu.x = k.x;
        cpu.y = k.y;
        cpu.c = 1;
        cpu.v = 1;
        run(k.fn);
        EXPECT_EQ(cpu.ram[k.first ? game::FirstRow : game::SecondRow], k.row);
        EXPECT_EQ(cpu.ram[k.first ? game::FirstColumn : game::SecondColumn], k.column);
        EXPECT_EQ(cpu.ram[k.first ? game::FirstScreen : game::SecondScreen], k.screen);
        EXPECT_EQ(cpu.ram[k.first ? game::SecondRow : game::FirstRow], 0xEE);
        EXPECT_EQ(cpu.a, k.screen);
        EXPECT_EQ(cpu.z, k.screen == 0);
        EXPECT_EQ(cpu.n, 0);
        EXPECT_EQ(cpu.x, k.x);
        EXPECT_EQ(cpu.y, k.y);
        EXPECT_EQ(cpu.c, 1);
        EXPECT_EQ(cpu.v, 1);
    }
    // Cycles: the loads, the jump to the shared tail and its return.
    cpu.x = slot;
    EXPECT_EQ(run(func_F152), 6u + 18 + 5 + 8 + 6);
    EXPECT_EQ(run(func_F172), 6u + 18 + 8 + 6);
}

// Box sums: both half sizes of both records, 8-bit (200 + 100 = 44), A = the
// width sum with its carry; X and Y kept.
TEST_F(CollisionGeometry, BoxSumsAddHalfSizesInEightBits) {
    const uint8_t ox = 0x10, ey = 0x20, oy = 0x30, ex = 0x40;
    poke(game::ObjectTable + ox + 1, 200);
    poke(game::ObjectTable + ox + 2, 3);
    poke(game::EnemyExtTable + ey + 1, 100);
    poke(game::EnemyExtTable + ey + 2, 4);
    poke(game::ObjectTable + oy + 1, 5);
    poke(game::ObjectTable + oy + 2, 250);
    poke(game::EnemyExtTable + ex + 1, 7);
    poke(game::EnemyExtTable + ex + 2, 8);
    struct Case {
        RoutineFn fn;
        uint8_t x, y, delta_row, delta_column, carry;
    };
    const Case cases[] = {
        {func_F1A7, ox, oy, 205, 253, 0},
        {func_F1B3, ox, ey, 44, 7, 0},
        {func_F1BF, ex, oy, 12, 2, 1},
        {func_F1D2, 0x08, oy, 9, 2, 1},
    };
    for (const Case& k : cases) {
        cpu.x = k.x;
        cpu.y = k.y;
        run(k.fn);
        EXPECT_EQ(cpu.ram[game::DeltaRow], k.delta_row);
        EXPECT_EQ(cpu.ram[game::DeltaColumn], k.delta_column);
        EXPECT_EQ(cpu.a, k.delta_column);
        EXPECT_EQ(cpu.c, k.carry);
        EXPECT_EQ(cpu.x, k.x);
        EXPECT_EQ(cpu.y, k.y);
    }
    cpu.x = ox;
    cpu.y = oy;
    EXPECT_EQ(run(func_F1A7), 6u + 4 + 6 + 15 + 4 + 5 + 15);
}

TEST_F(CollisionGeometry, SlotStepsAndTheirFlags) {
    struct Case {
        RoutineFn fn;
        uint8_t in, out, n, z, c;
    };
    const Case cases[] = {
        {func_F1F4, 0x00, 0xF0, 1, 0, 0},
        {func_F1F4, 0x10, 0x00, 0, 1, 1},
        {func_F1F4, 0x90, 0x80, 1, 0, 1},
        {func_F1EE, 0xF0, 0x00, 0, 1, 1},
        {func_F1EE, 0x70, 0x80, 1, 0, 0},
    };
    for (const Case& k : cases) {
        const bool down = k.fn == static_cast<RoutineFn>(func_F1F4);
        cpu.x = down ? k.in : 0x33;
        cpu.y = down ? 0x33 : k.in;
        EXPECT_EQ(run(k.fn), 20u);
        EXPECT_EQ(down ? cpu.x : cpu.y, k.out);
        EXPECT_EQ(down ? cpu.y : cpu.x, 0x33);
        EXPECT_EQ(cpu.a, k.out);
        EXPECT_EQ(cpu.n, k.n);
        EXPECT_EQ(cpu.z, k.z);
        EXPECT_EQ(cpu.c, k.c);
    }
}

// The pair set-ups load what they name and test it: an enemy against an
// object, a zero-page entry against an object, two objects (also with the
// second point already loaded).
TEST_F(CollisionGeometry, PairSetUpsLoadAndTest) {
    poke(game::ObjectTable + 0x00 + 0x0D, 100);  // player: row, column, half sizes 8 / 4
    poke(game::ObjectTable + 0x00 + 0x0E, 100);
    poke(game::ObjectTable + 0x00 + 1, 8);
    poke(game::ObjectTable + 0x00 + 2, 4);
    poke(game::ObjectTable + 0xD0 + 0x0D, 108);  // a shot 8 rows below
    poke(game::ObjectTable + 0xD0 + 0x0E, 100);
    poke(game::ObjectTable + 0xD0 + 1, 1);
    poke(game::ObjectTable + 0xD0 + 2, 1);
    poke(game::EnemyExtTable + 0x20 + 1, 1);
    poke(game::EnemyExtTable + 0x20 + 2, 1);

    cpu.x = 0xD0;
    cpu.y = 0x00;
    run(func_DC7F);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.ram[game::ContactDirection], 4);  // the shot lies below the player
    EXPECT_EQ(cpu.ram[game::DeltaRow], 9);

    cpu.ram[game::SecondRow] = 120;  // second point already loaded: 12 rows apart
    run(func_DC82);
    EXPECT_EQ(cpu.c, 1);

    cpu.ram[game::FirstRow] = 92;  // enemy $20's point loaded by the caller
    cpu.ram[game::FirstColumn] = 100;
    cpu.ram[game::FirstScreen] = 0;
    cpu.x = 0x20;
    run(func_F140);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.ram[game::ContactDirection], 6);
    EXPECT_EQ(cpu.ram[game::DeltaRow], 9);

    cpu.ram[game::FirstRow] = 88;  // a zero-page entry: half height 4
    cpu.x = 0x00;
    run(func_F149);
    EXPECT_EQ(cpu.ram[game::DeltaRow], 12);
    EXPECT_EQ(cpu.ram[game::DeltaColumn], 12);
    EXPECT_EQ(cpu.c, 1);  // 12 rows apart
}

// The later entries of the point loader and the sums and steps, entered as
// the computed jumps reach them: with A (and the carry) as the caller leaves
// them, no CLC/SEC/TYA/TXA of the skipped lines. Every byte each writes,
// A/X/Y and the carry out; X and Y differ from the index used.
TEST_F(CollisionGeometry, LaterEntriesTakeAAndTheCarryAsFound) {
    const uint8_t y = 0x20;
    poke(game::ObjectTable + y + 1, 0x07);   // half height
    poke(game::ObjectTable + y + 2, 0x09);   // half width
    poke(game::ObjectTable + y + 0x0C, 0x03);
    poke(game::ObjectTable + y + 0x0D, 0x44);
    poke(game::ObjectTable + y + 0x0E, 0x55);
    poke(game::EnemyExtTable + y + 1, 0x0B);
    poke(game::EnemyExtTable + y + 2, 0x0D);
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, c, ppu;
        std::map<uint16_t, uint8_t> writes;
        uint8_t a_out, x_out, y_out, c_out;
    };
    const Case cases[] = {
        {"$F18E: the column in A", func_F18E, 0x66, 1, 0x00, {{0x08, 0x66}, {0x0A, 0x01}}, 0x01, 0x30, y, 1},
        {"$F18E, PpuCtrl name table 1", func_F18E, 0x66, 0, 0x01, {{0x08, 0x66}, {0x0A, 0x00}}, 0x00, 0x30, y, 0},
        {"$F193: a name table in A", func_F193, 0x02, 1, 0x01, {{0x0A, 0x01}}, 0x01, 0x30, y, 1},
        {"$F193, same screen", func_F193, 0x03, 1, 0x01, {{0x0A, 0x00}}, 0x00, 0x30, y, 1},
        {"$F1CC: the carry added", func_F1CC, 0x10, 1, 0x00, {{0x05, 0x1E}}, 0x1E, 0x30, y, 0},
        {"$F1CC, carry clear", func_F1CC, 0xF8, 0, 0x00, {{0x05, 0x05}}, 0x05, 0x30, y, 1},
        {"$F1D1: the return", func_F1D1, 0x10, 1, 0x00, {}, 0x10, 0x30, y, 1},
        {"$F1D9: the carry cleared", func_F1D9, 0x10, 1, 0x00, {{0x05, 0x19}}, 0x19, 0x30, y, 0},
        {"$F1DA: the carry added", func_F1DA, 0x10, 1, 0x00, {{0x05, 0x1A}}, 0x1A, 0x30, y, 0},
        {"$F1E1: the carry added", func_F1E1, 0x10, 1, 0x00, {{0x04, 0x18}}, 0x18, 0x30, y, 0},
        {"$F1E8: the carry added", func_F1E8, 0x10, 1, 0x00, {{0x04, 0x1C}}, 0x1C, 0x30, y, 0},
        {"$F1E8, carry out", func_F1E8, 0xF8, 0, 0x00, {{0x04, 0x03}}, 0x03, 0x30, y, 1},
        {"$F1EF: A, not Y, stepped", func_F1EF, 0x35, 1, 0x00, {}, 0x45, 0x30, 0x45, 0},
        {"$F1F0: the carry added", func_F1F0, 0x35, 1, 0x00, {}, 0x46, 0x30, 0x46, 0},
        {"$F1F0, wrap", func_F1F0, 0xF5, 0, 0x00, {}, 0x05, 0x30, 0x05, 1},
        {"$F1F5: A, not X, stepped", func_F1F5, 0x35, 0, 0x00, {}, 0x25, 0x25, y, 1},
        {"$F1F5, wrap", func_F1F5, 0x05, 0, 0x00, {}, 0xF5, 0xF5, y, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cpu.ram[game::PpuCtrlShadow] = k.ppu;
        for (uint16_t a = 0x04; a <= 0x0B; ++a) cpu.ram[a] = 0xEE;
        cpu.a = k.a;
        cpu.x = 0x30;
        cpu.y = y;
        cpu.c = k.c;
        run_writing(k.fn, k.writes);
        EXPECT_EQ(cpu.a, k.a_out);
        EXPECT_EQ(cpu.x, k.x_out);
        EXPECT_EQ(cpu.y, k.y_out);
        EXPECT_EQ(cpu.c, k.c_out);
    }
}

}  // namespace
