// The coordinate step against a model over every row 0-239 with every row
// step and every column with every column step, on both scrolling axes; its
// documented cases with the exit registers; the inner entries; cycles.
#include <map>
#include <optional>

#include "tests/game/collision/collision_fixture.h"

namespace {

using namespace collisiontest;

struct State {
    int row, column, name_table, carry, a, y;
};

// The step as arithmetic: rows wrap at 240, columns at 256; a wrap is a
// crossing, taken (+1 screen) on the scrolling axis and refused on the other
// (carry clear, that half not stored, a refused row skips the columns).
State model(State p, int delta_row, int delta_column, int axis) {
    if (delta_row != 0) {
        int s = p.row + static_cast<int8_t>(delta_row);
        const bool cross = s < 0 || s >= 240;
        if (s < 0) s += 240;
        if (s >= 240) s -= 240;
        if (cross) {
            p.y = axis;
            if (axis != 0) return {p.row, p.column, p.name_table, 0, s, axis};
            p.name_table += 1;
        }
        p.row = s;
    }
    if (delta_column == 0) return {p.row, p.column, p.name_table, 1, 0, p.y};
    int s = p.column + static_cast<int8_t>(delta_column);
    const bool cross = s < 0 || s > 255;
    s &= 0xFF;
    if (cross) {
        p.y = axis;
        if (axis == 0) return {p.row, p.column, p.name_table, 0, s, 0};
        p.name_table += 1;
    }
    return {p.row, s, p.name_table, 1, s, p.y};
}

// The step from p; when `writes` is given, the call must write exactly
// those bytes.
State step(State p, int delta_row, int delta_column, int axis, RoutineFn entry = func_FD8F,
           const std::map<uint16_t, uint8_t>* writes = nullptr) {
    cpu.ram[game::PointRow] = static_cast<uint8_t>(p.row);
    cpu.ram[game::PointColumn] = static_cast<uint8_t>(p.column);
    cpu.ram[game::PointNameTable] = static_cast<uint8_t>(p.name_table);
    cpu.ram[game::DeltaRow] = static_cast<uint8_t>(delta_row);
    cpu.ram[game::DeltaColumn] = static_cast<uint8_t>(delta_column);
    cpu.ram[game::ScrollDirection] = static_cast<uint8_t>(axis | 0x01);
    cpu.x = 0x5C;
    cpu.y = static_cast<uint8_t>(p.y);
    std::optional<testsupport::RamSnapshot> before;
    if (writes) before.emplace();
    EXPECT_FALSE(jsr(TEST_CALL_SITE, entry));
    if (writes) {
        EXPECT_EQ(before->changes(), before->differing(*writes));
    }
    EXPECT_EQ(cpu.x, 0x5C);
    EXPECT_EQ(cpu.ram[game::StepAxis], axis);
    return {cpu.ram[game::PointRow], cpu.ram[game::PointColumn], cpu.ram[game::PointNameTable], cpu.c, cpu.a, cpu.y};
}

bool same(const State& a, const State& b) {
    return a.row == b.row && a.column == b.column && a.name_table == b.name_table && a.carry == b.carry &&
           a.a == b.a && a.y == b.y;
}

class CoordinateStep : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { done(); }
};

TEST_F(CoordinateStep, MatchesTheModelForEveryRowColumnAndStep) {
    int mismatches = 0;
    auto check = [&](State p, int dr, int dc, int axis) {
        const State want = model(p, dr, dc, axis);
        const State got = step(p, dr, dc, axis);
        if (!same(want, got) && ++mismatches <= 5)
            ADD_FAILURE() << "row " << p.row << " column " << p.column << " steps " << dr << "," << dc << " axis "
                          << axis << ": " << got.row << " " << got.column << " " << got.name_table << " c"
                          << got.carry << " a" << got.a << " y" << got.y;
    };
    for (int axis : {0, 2}) {
        for (int row = 0; row < 240; ++row)
            for (int dr = 0; dr < 256; ++dr) check({row, 77, 0x10, 0, 0, 0xA5}, dr, (row + dr) % 3 == 0 ? 0 : 0x05, axis);
        for (int column = 0; column < 256; ++column)
            for (int dc = 0; dc < 256; ++dc) check({120, column, 0x21, 0, 0, 0xA5}, (column & 1) ? 0xFE : 0, dc, axis);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(CoordinateStep, DocumentedCases) {
    struct Case {
        const char* what;
        State in;
        int delta_row, delta_column, axis;
        State out;
    };
    const int Y = 0xA5;  // Y before the call
    const Case cases[] = {
        {"no steps", {17, 33, 0, 0, 0, Y}, 0, 0, 0, {17, 33, 0, 1, 0, Y}},
        {"row 230 down 10 crosses", {230, 33, 0, 0, 0, Y}, 0x0A, 0, 0, {0, 33, 1, 1, 0, 0}},
        {"row 0 up 1 crosses", {0, 33, 0, 0, 0, Y}, 0xFF, 0, 0, {239, 33, 1, 1, 0, 0}},
        {"row 239 down 127", {239, 33, 0, 0, 0, Y}, 0x7F, 0, 0, {126, 33, 1, 1, 0, 0}},
        {"row crossing refused skips the columns", {239, 33, 0, 0, 0, Y}, 0x01, 0x01, 2, {239, 33, 0, 0, 0, 2}},
        {"column 250 right 10 crosses", {17, 250, 0, 0, 0, Y}, 0, 0x0A, 2, {17, 4, 1, 1, 4, 2}},
        {"column 5 left 10 crosses", {17, 5, 0, 0, 0, Y}, 0, 0xF6, 2, {17, 251, 1, 1, 251, 2}},
        {"column crossing refused, row done", {17, 250, 0, 0, 0, Y}, 0x03, 0x0A, 0, {20, 250, 0, 0, 4, 0}},
        {"both cross in a vertical area", {235, 250, 0, 0, 0, Y}, 0x0A, 0x0A, 0, {5, 250, 1, 0, 4, 0}},
        {"screen byte $01 becomes $02", {235, 33, 1, 0, 0, Y}, 0x0A, 0, 0, {5, 33, 2, 1, 0, 0}},
        {"row 245 up 3", {245, 33, 0, 0, 0, Y}, 0xFD, 0, 0, {242, 33, 0, 1, 0, Y}},
        {"row 245 down 3 crosses", {245, 33, 0, 0, 0, Y}, 0x03, 0, 0, {8, 33, 1, 1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cpu.ram[game::StepAxis] = 0x77;
        // The point and the axis, nothing else.
        const std::map<uint16_t, uint8_t> writes = {{game::PointRow, k.out.row},
                                                    {game::PointColumn, k.out.column},
                                                    {game::PointNameTable, k.out.name_table},
                                                    {game::StepAxis, k.axis}};
        const State got = step(k.in, k.delta_row, k.delta_column, k.axis, func_FD8F, &writes);
        EXPECT_TRUE(same(got, k.out)) << got.row << " " << got.column << " " << got.name_table << " c" << got.carry
                                      << " a" << got.a << " y" << got.y;
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Cycles of a plain step (both halves, no crossing) and of the row half's
// jump to the column half.
TEST_F(CoordinateStep, Cycles) {
    uint32_t before = frame_timing.total_cycles;
    step({10, 10, 0, 0, 0, 0}, 0, 0, 0);
    EXPECT_EQ(frame_timing.total_cycles - before, 6u + 8 + 7 + 2 + 7 + 2 + 2 + 6);
    before = frame_timing.total_cycles;
    step({10, 10, 0, 0, 0, 0}, 0x01, 0x01, 0);
    // StepAxis 8; row 7 + 2 (BEQ) + 9 (ADC, BCS, CMP, BCC) + 3 (STA) + 5 (JMP);
    // column 7 + 2 (BEQ) + 5 (ADC, BCC) + 3 (STA) + 2 (SEC) + 6 (RTS)
    EXPECT_EQ(frame_timing.total_cycles - before, 6u + 8 + 7 + 2 + 9 + 3 + 5 + 7 + 2 + 5 + 3 + 2 + 6);
}

// Inner entries run the step from their instruction with the registers as
// found.
TEST_F(CoordinateStep, InnerEntries) {
    // $FDA0: A = a row sum without carry, 244, crosses in a vertical area.
    cpu.ram[game::ScrollDirection] = 0;
    cpu.ram[game::StepAxis] = 0;
    cpu.ram[game::PointNameTable] = 0;
    cpu.ram[game::DeltaColumn] = 0;
    cpu.a = 244;
    cpu.c = 0;
    run(func_FDA0);
    EXPECT_EQ(cpu.ram[game::PointRow], 4);
    EXPECT_EQ(cpu.ram[game::PointNameTable], 1);
    EXPECT_EQ(cpu.c, 1);
    // $FDDD stores A as the column; $FDE2 returns with the flags as found.
    cpu.a = 0x44;
    cpu.c = 0;
    run(func_FDDD);
    EXPECT_EQ(cpu.ram[game::PointColumn], 0x44);
    EXPECT_EQ(cpu.c, 1);
    cpu.c = 0;
    cpu.z = 1;
    run(func_FDE2);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.z, 1);
    // $FDBF: the column half alone; a crossing on the row axis is refused.
    cpu.ram[game::PointColumn] = 250;
    cpu.ram[game::DeltaColumn] = 0x10;
    run(func_FDBF);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.ram[game::PointColumn], 250);
}

// The other entries the computed jumps reach, with A and the carry as their
// callers leave them (the row half's sums and stores, the column sum, the
// axis tests); the column delta 0 ends the row entries at the column half.
// Every byte each writes, A, Y (loaded from StepAxis or kept) and the carry.
TEST_F(CoordinateStep, RowAndColumnEntriesTakeAAndTheCarryAsFound) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, c, axis, delta_column;
        std::map<uint16_t, uint8_t> writes;
        uint8_t a_out, y_out, c_out;
    };
    const Case cases[] = {
        {"$FDA0, on the screen", func_FDA0, 0x50, 1, 0, 0, {{game::PointRow, 0x50}}, 0x00, 0x3B, 1},
        {"$FDA6, crossing", func_FDA6, 0x05, 0, 0, 0, {{game::PointRow, 0x05}, {game::PointNameTable, 0x03}}, 0x00,
         0x00, 1},
        {"$FDA6, refused", func_FDA6, 0x05, 1, 2, 0, {}, 0x05, 0x02, 0},
        {"$FDAA", func_FDAA, 0x05, 0, 2, 0, {{game::PointRow, 0x05}, {game::PointNameTable, 0x03}}, 0x00, 0x3B, 1},
        {"$FDB1, the carry added", func_FDB1, 0xF0, 1, 0, 0, {{game::PointRow, 0x41}}, 0x00, 0x3B, 1},
        {"$FDB1, carry clear", func_FDB1, 0xF0, 0, 0, 0, {{game::PointRow, 0x40}}, 0x00, 0x3B, 1},
        {"$FDBD", func_FDBD, 0x77, 0, 2, 0, {{game::PointRow, 0x77}}, 0x00, 0x3B, 1},
        {"$FDC6, the carry added", func_FDC6, 0x10, 1, 0, 0x10, {{game::PointColumn, 0x31}}, 0x31, 0x3B, 1},
        {"$FDC6, carry clear", func_FDC6, 0x10, 0, 0, 0x10, {{game::PointColumn, 0x30}}, 0x30, 0x3B, 1},
        {"$FDCA, refused", func_FDCA, 0x31, 1, 0, 0x10, {}, 0x31, 0x00, 0},
        {"$FDCA, crossing", func_FDCA, 0x31, 1, 2, 0x10, {{game::PointColumn, 0x31}, {game::PointNameTable, 0x03}},
         0x31, 0x02, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        cpu.ram[game::ScrollDirection] = 0x03;  // read only by the whole step
        cpu.ram[game::StepAxis] = k.axis;
        cpu.ram[game::DeltaRow] = 0x66;
        cpu.ram[game::DeltaColumn] = k.delta_column;
        cpu.ram[game::PointRow] = 0x50;
        cpu.ram[game::PointColumn] = 0x20;
        cpu.ram[game::PointNameTable] = 0x02;
        cpu.a = k.a;
        cpu.c = k.c;
        run_writing(k.fn, k.writes);
        EXPECT_EQ(cpu.a, k.a_out);
        EXPECT_EQ(cpu.y, k.y_out);
        EXPECT_EQ(cpu.c, k.c_out);
    }
}

}  // namespace
