// The free-slot search of the slots $60-$B0, the status-2 set-up of the
// spawner, the child's position and half sizes; the direction index, the
// kind set-up and the clear of the return-to-waiting bit.
#include "tests/game/enemies/special_fixture.h"

namespace test_special_children {
namespace {

using namespace special;

constexpr uint8_t KIND = 3;

class SpecialChildren : public Fixture {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        image.put(AREA_BANK, game::KindCountdowns + KIND, {0x2A});
        image.put(AREA_BANK, game::KindHitPoints + KIND, {0x10});
        image.put(AREA_BANK, game::KindHitPoints + KIND + 1, {0x90});
        start(image);
    }
};

TEST_F(SpecialChildren, FreeSlotSearch) {
    struct Case {
        std::vector<int> busy;
        uint8_t y;
        uint8_t carry;
    };
    const Case cases[] = {
        {{}, 0x60, 0},
        {{0x60}, 0x70, 0},
        {{0x60, 0x70, 0x90}, 0x80, 0},
        {{0x70, 0x90, 0xA0, 0xB0}, 0x60, 0},  // $60 and $80 free: the first
        {{0x60, 0x70, 0x80, 0x90, 0xA0}, 0xB0, 0},
        {{0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0}, 0xC0, 1},
    };
    for (const Case& k : cases) {
        for (int x = 0x60; x <= 0xB0; x += 0x10) poke(ext(x, 0), 0);
        for (int x : k.busy) poke(ext(x, 0), 0x03);
        poke(ext(0xC0, 0), 0);  // the first defeat spawn's status is no slot of the group
        cpu.c = 1;
        run(func_F8E8);
        EXPECT_EQ(cpu.y, k.y);
        EXPECT_EQ(cpu.c, k.carry);
        EXPECT_EQ(cpu.a, k.carry ? 0xC0 : 0x00);
    }
}

TEST_F(SpecialChildren, StatusTwoSetUpOfTheSpawner) {
    // Kinds 0 and 1 leave the slot alone.
    poke(game::ObjectSlot, 0x20);
    poke(ext(0x20, 0), 0x01);
    poke(rec(0x20, 0x0A), 0x77);
    for (uint8_t kind : {0, 1}) {
        poke(0x85, kind);
        cpu.c = 1;
        run(func_F8F8);
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(ram(ext(0x20, 0)), 0x01);
        EXPECT_EQ(ram(rec(0x20, 0x0A)), 0x77);
    }
    struct Case {
        uint8_t kind, script, facing, substate;
    };
    for (const Case& k : {Case{2, 1, 0, 2}, Case{3, 1, 1, 3}, Case{2, 5, 1, 3}, Case{3, 3, 0, 6}}) {
        poke(0x85, k.kind);
        poke(0x88, k.script);
        poke(rec(0x20, 5), static_cast<uint8_t>(0x50 | k.facing));
        for (int off : {8, 9}) poke(rec(0x20, off), 0x44);
        poke(ext(0x20, 4), 0x44);
        cpu.x = 0x00;
        run(func_F8F8);
        EXPECT_EQ(cpu.x, 0x20);
        EXPECT_EQ(ram(rec(0x20, 0x0A)), k.substate);
        EXPECT_EQ(ram(ext(0x20, 0)), 0x02);
        EXPECT_EQ(ram(rec(0x20, 8)), 0x00);
        EXPECT_EQ(ram(rec(0x20, 9)), 0x00);
        EXPECT_EQ(ram(ext(0x20, 4)), 0x00);
    }
}

TEST_F(SpecialChildren, ChildPointAndHalfSizes) {
    // The spawner at slot $20; the child $70 gets its point stepped by
    // $04/$05. A refused row (horizontal area, row wrap) leaves the
    // spawner's point; a refused column keeps the stepped row.
    struct Case {
        uint8_t scroll, row, column, drow, dcolumn;
        uint8_t out_row, out_column;
    };
    const Case cases[] = {
        {0x00, 0x40, 0x80, 0xF8, 0x10, 0x38, 0x90},
        {0x02, 0x08, 0x80, 0xF0, 0x10, 0x08, 0x80},  // row refused
        {0x00, 0x40, 0xF8, 0x08, 0x10, 0x48, 0xF8},  // column refused
    };
    for (const Case& k : cases) {
        poke(game::ScrollDirection, k.scroll);
        poke(game::ObjectSlot, 0x20);
        poke(rec(0x20, 0), k.row);
        poke(rec(0x20, 1), k.column);
        poke(ext(0x20, 7), 0x01);
        poke(game::DeltaRow, k.drow);
        poke(game::DeltaColumn, k.dcolumn);
        cpu.y = 0x70;
        cpu.x = 0x00;
        run(func_F91D);
        EXPECT_EQ(cpu.x, 0x70);
        EXPECT_EQ(ram(rec(0x70, 0)), k.out_row);
        EXPECT_EQ(ram(rec(0x70, 1)), k.out_column);
        EXPECT_EQ(ram(ext(0x70, 7)), 0x01);
    }

    poke(rec(0x70, 5), 0x81);
    cpu.y = 0x70;
    run(func_F92C);
    EXPECT_EQ(ram(ext(0x70, 1)), 2);
    EXPECT_EQ(ram(ext(0x70, 2)), 2);
    EXPECT_EQ(ram(rec(0x70, 5)), 0x83);
    EXPECT_EQ(cpu.a, 0x83);
}

TEST_F(SpecialChildren, DirectionIndex) {
    struct Case {
        uint8_t flags, kind, index, carry;
    };
    const Case cases[] = {
        {0x80, 3, 6, 0}, {0x84, 3, 7, 0}, {0x01, 3, 7, 0}, {0x81, 3, 6, 0}, {0x00, 0x80, 0x00, 1},
    };
    for (const Case& k : cases) {
        poke(rec(0x30, 5), k.flags);
        poke(ext(0x30, 0x0E), k.kind);
        cpu.x = 0x30;
        run(func_F844);
        EXPECT_EQ(cpu.y, k.index);
        EXPECT_EQ(cpu.a, k.index);
        EXPECT_EQ(cpu.c, k.carry);
        EXPECT_EQ(cpu.z, k.index == 0);
    }
    // The bit from A, and from the caller's carry.
    poke(ext(0x30, 0x0E), 3);
    cpu.a = 0x01;
    run(func_F84B);
    EXPECT_EQ(cpu.y, 7);
    cpu.c = 1;
    run(func_F84C);
    EXPECT_EQ(cpu.y, 7);
}

TEST_F(SpecialChildren, KindSetUp) {
    struct Case {
        uint8_t kind, entry_flags, hit_points;
    };
    // $90 doubled keeps the low eight bits.
    for (const Case& k : {Case{KIND, 0x40, 0x10}, Case{KIND, 0x80, 0x20}, Case{KIND + 1, 0xC0, 0x20},
                          Case{KIND + 1, 0x00, 0x90}}) {
        poke(ext(0x10, 0x0E), k.kind);
        poke(rec(0x10, 0x0F), k.entry_flags);
        cpu.x = 0x10;
        run(func_F85A);
        EXPECT_EQ(ram(rec(0x10, 0x0B)), k.hit_points);
        EXPECT_EQ(ram(rec(0x10, 0x0D)), k.kind == KIND ? 0x2A : 0x00);
        EXPECT_EQ(cpu.a, k.hit_points);
        EXPECT_EQ(cpu.y, k.entry_flags);
    }
    // The entry at the test: N from the caller decides.
    cpu.a = 0x21;
    cpu.n = 1;
    run(func_F869);
    EXPECT_EQ(ram(rec(0x10, 0x0B)), 0x42);

    // The return-to-waiting bit alone is cleared.
    poke(rec(0x10, 5), 0xFF);
    run(func_F839);
    EXPECT_EQ(ram(rec(0x10, 5)), 0xDF);
    EXPECT_EQ(cpu.a, 0xDF);
}

}  // namespace
}  // namespace test_special_children
