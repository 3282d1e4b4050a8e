// One-pixel position steps in every area bank: the background test only on
// a tile boundary, the wrap on the same name table across the area's other
// axis, the seam crossing along its scroll axis, the box-edge rule (equality
// only), which axis counts step_count, and $00; also the name-table helpers,
// the flags toggle and the lone RTS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

// Drives single steps through the four direction routines of each bank in BANKS and checks what
// they leave in RAM and in the registers. A row's letter picks the entry through step_of and the
// expected background routine through test_of; the loop puts the row's values on the moving axis
// and fixed ones on the other. The background answer is a preset verdict, so a row can block or
// free a step at will. Two further tests call inner entries and small helpers directly, where X, A
// or the processor flags must be supplied first.
struct StepCase {
    const char* what;
    char step;  // U $83F5, D $844B, L $84A7, R $84FE
    // pos, half and scroll belong to the axis that moves. direction 0 or 1 means a vertical area,
    // 2 or 3 a horizontal one. half decides whether the edge lies on a tile boundary: going up
    // from $44 with half 4 the edge is $40, a multiple of 8, so a test is due, while $45 gives $41
    // and none.
    uint8_t pos, half, direction, scroll, name_table, flags;
    int verdict;  // -1: no background test expected
    // out_carry is 1 when the step stands and 0 when it is refused or undone. out_00 is 0 only in
    // the rows with a blocked background test, so a step refused by the view ends with carry 0 but
    // $00 at 1.
    uint8_t out_carry, out_pos, out_name_table, out_step_count, out_00;
};

// PpuCtrlShadow is $90 throughout: the base name table is 0. step_count starts at $10.
const StepCase kSteps[] = {
    // up: the vertical steps count while flags bit 7 is clear
    {"up, no tile boundary: no test", 'U', 0x45, 4, 0, 0, 0, 0x00, -1, 1, 0x44, 0, 0x11, 1},
    {"up, tested and free", 'U', 0x44, 4, 0, 0, 0, 0x00, 1, 1, 0x43, 0, 0x11, 1},
    {"up, tested and blocked", 'U', 0x44, 4, 0, 0, 0, 0x00, 0, 0, 0x44, 0, 0x10, 0},
    {"up, flags bit 7: not counted", 'U', 0x45, 4, 0, 0, 0, 0x80, -1, 1, 0x44, 0, 0x10, 1},
    {"up at row 0, horizontal area: wraps", 'U', 0x00, 3, 2, 0, 1, 0x00, -1, 1, 0xEF, 1, 0x11, 1},
    {"up at row 0, vertical area, ScrollY 0", 'U', 0x00, 3, 0, 0, 1, 0x00, -1, 0, 0x00, 1, 0x10, 1},
    {"up at row 0, vertical, base table", 'U', 0x00, 3, 1, 0x20, 0, 0x00, -1, 0, 0x00, 0, 0x10, 1},
    {"up at row 0, vertical, other table: crosses", 'U', 0x00, 3, 1, 0x20, 1, 0x00, -1, 1, 0xEF, 0, 0x11, 1},
    {"up, top edge at row 0, ScrollY 0: undone", 'U', 0x05, 4, 0, 0, 1, 0x00, -1, 0, 0x05, 1, 0x10, 1},
    {"up, top edge at row 0, other table: stands", 'U', 0x05, 4, 0, 0x20, 1, 0x00, -1, 1, 0x04, 1, 0x11, 1},
    {"up, top edge at row 0, base table: undone", 'U', 0x05, 4, 0, 0x20, 0, 0x00, -1, 0, 0x05, 0, 0x10, 1},
    {"up, top edge past row 0: not stopped", 'U', 0x03, 4, 0, 0, 0, 0x00, -1, 1, 0x02, 0, 0x11, 1},
    // down
    {"down, tested and blocked", 'D', 0x44, 4, 0, 0, 0, 0x00, 0, 0, 0x44, 0, 0x10, 0},
    {"down, free", 'D', 0x45, 4, 0, 0, 0, 0x00, -1, 1, 0x46, 0, 0x0F, 1},
    {"down at row $EF, horizontal area: wraps", 'D', 0xEF, 2, 3, 0, 0, 0x00, -1, 1, 0x00, 0, 0x0F, 1},
    {"down at row $EF, vertical, base table: crosses", 'D', 0xEF, 2, 0, 0x20, 0, 0x00, -1, 1, 0x00, 1, 0x0F, 1},
    {"down at row $EF, vertical, other table", 'D', 0xEF, 2, 0, 0x20, 1, 0x00, -1, 0, 0xEF, 1, 0x10, 1},
    {"down at row $EF, vertical, ScrollY 0", 'D', 0xEF, 2, 0, 0x00, 0, 0x00, -1, 0, 0xEF, 0, 0x10, 1},
    {"down, bottom edge at $EF, other table: undone", 'D', 0xEA, 4, 0, 0x20, 1, 0x00, -1, 0, 0xEA, 1, 0x10, 1},
    {"down, bottom edge at $EF, base table: stands", 'D', 0xEA, 4, 0, 0x20, 0, 0x00, -1, 1, 0xEB, 0, 0x0F, 1},
    {"down, flags bit 7: not counted", 'D', 0x45, 4, 0, 0, 0, 0x80, -1, 1, 0x46, 0, 0x10, 1},
    // left: the horizontal steps count while flags bit 7 is set
    {"left, no tile boundary, not counted", 'L', 0x45, 4, 2, 0, 0, 0x00, -1, 1, 0x44, 0, 0x10, 1},
    {"left, tested and free, counted", 'L', 0x44, 4, 2, 0, 0, 0x80, 1, 1, 0x43, 0, 0x11, 1},
    {"left, tested and blocked", 'L', 0x44, 4, 2, 0, 0, 0x80, 0, 0, 0x44, 0, 0x10, 0},
    {"left at column 0, vertical area: wraps", 'L', 0x00, 3, 0, 0, 1, 0x80, -1, 1, 0xFF, 1, 0x11, 1},
    {"left at column 0, horizontal, ScrollX 0", 'L', 0x00, 3, 2, 0, 1, 0x80, -1, 0, 0x00, 1, 0x10, 1},
    {"left at column 0, horizontal, base table", 'L', 0x00, 3, 2, 0x20, 0, 0x80, -1, 0, 0x00, 0, 0x10, 1},
    {"left at column 0, horizontal, other table: crosses", 'L', 0x00, 3, 2, 0x20, 1, 0x80, -1, 1, 0xFF, 0, 0x11, 1},
    {"left, edge at column 0, ScrollX 0: undone", 'L', 0x05, 4, 2, 0, 0, 0x80, -1, 0, 0x05, 0, 0x10, 1},
    {"left, edge at column 0, other table: stands", 'L', 0x05, 4, 2, 0x20, 1, 0x80, -1, 1, 0x04, 1, 0x11, 1},
    // right
    {"right, tested and blocked", 'R', 0x44, 4, 2, 0, 0, 0x80, 0, 0, 0x44, 0, 0x10, 0},
    {"right, free, counted", 'R', 0x45, 4, 2, 0, 0, 0x80, -1, 1, 0x46, 0, 0x0F, 1},
    {"right at column $FF, horizontal, base table: crosses", 'R', 0xFF, 2, 2, 0x20, 0, 0x80, -1, 1, 0x00, 1, 0x0F, 1},
    {"right at column $FF, horizontal, other table", 'R', 0xFF, 2, 2, 0x20, 1, 0x80, -1, 0, 0xFF, 1, 0x10, 1},
    {"right at column $FF, horizontal, ScrollX 0", 'R', 0xFF, 2, 2, 0x00, 0, 0x80, -1, 0, 0xFF, 0, 0x10, 1},
    {"right at column $FF, vertical area: wraps", 'R', 0xFF, 2, 1, 0x00, 1, 0x00, -1, 1, 0x00, 1, 0x10, 1},
    {"right, edge at $FF, ScrollX 0: undone", 'R', 0xFA, 4, 2, 0x00, 0, 0x80, -1, 0, 0xFA, 0, 0x10, 1},
    {"right, edge at $FF, base table: stands", 'R', 0xFA, 4, 2, 0x20, 0, 0x80, -1, 1, 0xFB, 0, 0x0F, 1},
};

// Any letter but U, D and L selects the right step, so another kind of step would need its own
// case here and in test_of.
RoutineFn step_of(char c, int bank) {
    switch (c) {
        case 'U': return AREA_BANKED(83F5)[bank];
        case 'D': return AREA_BANKED(844B)[bank];
        case 'L': return AREA_BANKED(84A7)[bank];
        default: return AREA_BANKED(84FE)[bank];
    }
}

// The letters must pair with those of step_of, because the call count is looked up by the name
// returned here.
const char* test_of(char c) {
    switch (c) {
        case 'U': return "func_E770";
        case 'D': return "func_E77B";
        case 'L': return "func_E8F1";
        default: return "func_E8FC";
    }
}

using AreaSteps = AreaTest;

TEST_F(AreaSteps, OnePixelStepsFollowTheViewRules) {
    for (const StepCase& c : kSteps) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(c.what) + ", bank " + std::to_string(bank));
            start(image(), bank);
            const bool vertical = c.step == 'U' || c.step == 'D';
            // Both references stay bound to the record, so reading them after the call shows what
            // the routine left there.
            uint8_t& pos = vertical ? rec(ROW) : rec(COLUMN);
            uint8_t& other = vertical ? rec(COLUMN) : rec(ROW);
            pos = c.pos;
            // The other axis must come out unchanged, so a step that moved the wrong coordinate
            // shows up against this value.
            other = 0x80;
            ext(HALF_HEIGHT) = vertical ? c.half : 3;
            ext(HALF_WIDTH) = vertical ? 3 : c.half;
            ext(NAME_TABLE) = c.name_table;
            ext(STEP_COUNT) = 0x10;
            rec(FLAGS) = c.flags;
            cpu.ram[game::ScrollDirection] = c.direction;
            cpu.ram[vertical ? game::ScrollY : game::ScrollX] = c.scroll;
            // The other axis's scroll is never 0 here. A routine that read it by mistake would let
            // the rows with scroll 0 on table 1 cross instead of being refused.
            cpu.ram[vertical ? game::ScrollX : game::ScrollY] = 0x40;
            cpu.ram[game::PpuCtrlShadow] = 0x90;
            // Rows that expect no background test still get the verdict for free, so only the call
            // count below tells an unwanted test apart from none.
            default_verdict = c.verdict < 0 ? 1 : c.verdict;
            // $55 is neither of the two results, 0 and 1, so a routine that fails to write $00 is
            // noticed.
            cpu.ram[0] = 0x55;
            // These entries load the slot themselves: X comes in as another slot's.
            cpu.x = 0x10;
            // Taken after the last RAM write of the setup, so that the differences come from the
            // routine alone.
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(step_of(c.step, bank)));
            // The background test's scratch $01-$09 is its own tests' matter.
            std::map<uint16_t, uint8_t> changes = before.changes();
            // The scratch bytes are dropped only where a test is expected; in the other rows a
            // write to $01-$09 remains in the map and fails the comparison.
            if (c.verdict >= 0) std::erase_if(changes, [](const auto& w) { return w.first >= 1 && w.first <= 9; });
            // The list names each byte a step may touch, with its final value. A blocked step
            // lists its position too, although $44 stays $44, so entries equal to the snapshot
            // must not count as changes.
            EXPECT_EQ(changes, before.differing({{rec_addr(vertical ? ROW : COLUMN), c.out_pos},
                                                 {ext_addr(NAME_TABLE), c.out_name_table},
                                                 {ext_addr(STEP_COUNT), c.out_step_count},
                                                 {0x0000, c.out_00}}));
            EXPECT_EQ(count_calls(test_of(c.step)), c.verdict < 0 ? 0 : 1);
            EXPECT_EQ(cpu.c, c.out_carry);
            EXPECT_EQ(pos, c.out_pos);
            EXPECT_EQ(other, 0x80);
            EXPECT_EQ(ext(NAME_TABLE), c.out_name_table);
            EXPECT_EQ(ext(STEP_COUNT), c.out_step_count);
            EXPECT_EQ(cpu.ram[0], c.out_00);
            EXPECT_EQ(cpu.x, SLOT);
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

// Follows one record through three calls, each starting from the state the previous one left: row
// $45 to $44 to $43, then column $45 to $46. step_count goes from $FF to 0, to 1 and back to 0.
TEST_F(AreaSteps, StepCountWrapsAndSecondEntriesSkipTheSlotLoad) {
    for (int bank : BANKS) {
        start(image(), bank);
        rec(ROW) = 0x45;
        rec(COLUMN) = 0x45;
        ext(HALF_HEIGHT) = 4;
        ext(HALF_WIDTH) = 4;
        ext(STEP_COUNT) = 0xFF;
        rec(FLAGS) = 0x00;
        EXPECT_FALSE(call(AREA_BANKED(83F5)[bank]));
        EXPECT_EQ(ext(STEP_COUNT), 0x00);
        // $8400 makes the test when Z is set, whatever the edge.
        cpu.z = 1;
        EXPECT_FALSE(call(AREA_BANKED(8400)[bank]));
        // The one call counted belongs to the second entry: the first step started with its edge
        // at $41, off the tile boundary.
        EXPECT_EQ(count_calls("func_E770"), 1);
        EXPECT_EQ(rec(ROW), 0x43);
        // $8500 takes X as given.
        rec(FLAGS) = 0x80;
        cpu.x = SLOT;
        EXPECT_FALSE(call(AREA_BANKED(8500)[bank]));
        EXPECT_EQ(rec(COLUMN), 0x46);
        EXPECT_EQ(ext(STEP_COUNT), 0x00);  // up +1 twice, right -1
    }
}

TEST_F(AreaSteps, NameTableHelpersFlagsToggleAndTheLoneRts) {
    for (int bank : BANKS) {
        start(image(), bank);
        cpu.x = SLOT;
        cpu.ram[game::PpuCtrlShadow] = 0x90;
        // With base table 0 the first helper's answer is simply bit 0. Values 2 and 3 show that
        // the second helper flips that bit alone: 2 becomes 3 and 3 becomes 2.
        for (uint8_t nt : {0x00, 0x01, 0x02, 0x03}) {
            ext(NAME_TABLE) = nt;
            EXPECT_FALSE(call(AREA_BANKED(8563)[bank]));
            EXPECT_EQ(cpu.a, nt & 1);
            EXPECT_EQ(cpu.z, (nt & 1) == 0);
            EXPECT_FALSE(call(AREA_BANKED(855A)[bank]));
            EXPECT_EQ(ext(NAME_TABLE), nt ^ 1);
            EXPECT_EQ(cpu.a, nt ^ 1);
        }
        rec(FLAGS) = 0xA5;
        // A carries the bits to flip. With 0 the flags stay $A5, and N still reports bit 7 of the
        // result.
        cpu.a = 0x00;
        EXPECT_FALSE(call(AREA_BANKED(856B)[bank]));
        EXPECT_EQ(rec(FLAGS), 0xA5);
        EXPECT_EQ(cpu.n, 1);
        cpu.a = 0x01;
        EXPECT_FALSE(call(AREA_BANKED(856B)[bank]));
        EXPECT_EQ(rec(FLAGS), 0xA4);
        EXPECT_EQ(cpu.a, 0xA4);
        cpu.a = 0x33;
        cpu.c = 1;
        cpu.z = 0;
        // N is set although bit 7 of $33 is clear, so any instruction that reloaded A would change
        // N and be noticed.
        cpu.n = 1;
        EXPECT_FALSE(call(AREA_BANKED(84FD)[bank]));
        EXPECT_EQ(cpu.a, 0x33);
        EXPECT_EQ(cpu.c + cpu.z * 2 + cpu.n * 4, 1 + 4);
        EXPECT_EQ(rec(FLAGS), 0xA4);
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

}  // namespace
