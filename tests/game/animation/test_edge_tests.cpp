// Row and column tests of objects and enemies on a synthetic room: which
// tiles are read, the answer in C, the registers each exit leaves, the
// passage tiles, the door and changeable tiles with no shot moving, a
// missing tile hook, the screen wraps, and the agreement of the enemy tests
// with the object tests for equal positions and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/animation/routines.h"
#include "tests/game/animation/animation_fixture.h"

namespace test_edge_tests {
namespace {

using animtest::call;
using animtest::mem;
using animtest::tile_address;

constexpr uint8_t SLOT = 0x40;

struct Box {
    int row, column, name_table, half_height, half_width;
};

void place_object(const Box& b) {
    mem(game::ObjectTable + SLOT + 0x1) = static_cast<uint8_t>(b.half_height);
    mem(game::ObjectTable + SLOT + 0x2) = static_cast<uint8_t>(b.half_width);
    mem(game::ObjectTable + SLOT + 0xC) = static_cast<uint8_t>(b.name_table);
    mem(game::ObjectTable + SLOT + 0xD) = static_cast<uint8_t>(b.row);
    mem(game::ObjectTable + SLOT + 0xE) = static_cast<uint8_t>(b.column);
}

void place_enemy(const Box& b) {
    mem(game::EnemyTable + SLOT + 0x0) = static_cast<uint8_t>(b.row);
    mem(game::EnemyTable + SLOT + 0x1) = static_cast<uint8_t>(b.column);
    mem(game::EnemyExtTable + SLOT + 0x1) = static_cast<uint8_t>(b.half_height);
    mem(game::EnemyExtTable + SLOT + 0x2) = static_cast<uint8_t>(b.half_width);
    mem(game::EnemyExtTable + SLOT + 0x7) = static_cast<uint8_t>(b.name_table);
}

struct Outcome {
    bool failed;
    uint8_t c, a, x, y;
    uint16_t tile_pointer;
    std::vector<uint16_t> reads;
};

Outcome run(RoutineFn test) {
    cpu.ram[game::ObjectSlot] = SLOT;
    testsupport::bus_record_start();
    const bool failed = call(test);
    const auto accesses = testsupport::bus_record_stop();
    return {failed,
            cpu.c,
            cpu.a,
            cpu.x,
            cpu.y,
            static_cast<uint16_t>(mem(game::TilePointer) | mem(game::TilePointer + 1) << 8),
            animtest::room_reads(accesses)};
}

std::vector<uint16_t> tiles_of_row(int row, int first_column, int count, int name_table) {
    std::vector<uint16_t> out;
    for (int k = 0; k < count; ++k) out.push_back(tile_address(row, first_column + 8 * k, name_table));
    return out;
}

// The work bytes a walk leaves: the start phases, the last test point and
// its tile, the step, and the point (column 100) the edge was taken from.
std::map<uint16_t, uint8_t> walk_bytes(uint8_t row_phase, uint8_t column_phase, uint8_t row, uint8_t column,
                                       uint16_t tile, uint8_t step_row, uint8_t step_column, uint8_t point_row) {
    return {{game::EdgeRowPhase, row_phase},
            {game::EdgeColumnPhase, column_phase},
            {game::EdgeRow, row},
            {game::EdgeColumn, column},
            {game::TilePointer, static_cast<uint8_t>(tile & 0xFF)},
            {game::TilePointer + 1, static_cast<uint8_t>(tile >> 8)},
            {game::EdgeStepRow, step_row},
            {game::EdgeStepColumn, step_column},
            {game::PointRow, point_row},
            {game::PointColumn, 100}};
}

class EdgeTests : public animtest::AnimationTest {};

// Object at row 100, column 100, half sizes 4 and 6, row below: tile row 13,
// tile columns 11-13 of the point's name table, left to right.
TEST_F(EdgeTests, WorkedExample) {
    place_object({100, 100, 0, 4, 6});
    cpu.ram[game::ObjectSlot] = SLOT;
    testsupport::RamSnapshot before;
    const Outcome o = run(func_E7AD);
    EXPECT_FALSE(o.failed);
    // Edge row 104 and columns 94, 102, 110; the last tile's address over
    // the tile count; PassageState untouched for an object other than the player.
    EXPECT_EQ(before.changes(), before.differing(walk_bytes(0, 6, 104, 110, 0x61AD, 0, 8, 100)));
    EXPECT_EQ(o.reads, (std::vector<uint16_t>{0x61AB, 0x61AC, 0x61AD}));
    EXPECT_EQ(o.c, 1);
    EXPECT_EQ(o.tile_pointer, 0x61AD);
    EXPECT_EQ(o.a, animtest::FREE_TILE);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    const uint8_t t = animtest::FREE_TILE;
    EXPECT_EQ(animtest::hook_calls, (std::vector<animtest::HookCall>{{0x95C0, t, 3, 0}, {0x95C0, t, 2, 0}, {0x95C0, t, 1, 0}}));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

// Which row or column each test walks, by position and size; an edge off
// the tile grid answers free without a read.
TEST_F(EdgeTests, TestedRowsAndColumns) {
    struct Case {
        const char* what;
        RoutineFn test, enemy;
        Box box;
        int scroll;
        std::vector<uint16_t> reads;
    };
    const Case cases[] = {
        {"below, edge 104", func_E7AD, func_E77B, {100, 100, 0, 4, 4}, 0, tiles_of_row(104, 96, 1, 0)},
        {"below, edge 105", func_E7AD, func_E77B, {100, 100, 0, 5, 4}, 0, {}},
        {"above, row 88", func_E7A2, func_E770, {100, 100, 0, 4, 4}, 0, tiles_of_row(88, 96, 1, 0)},
        {"above, top 97", func_E7A2, func_E770, {100, 100, 0, 3, 4}, 0, {}},
        {"below, edge 240, stacked", func_E7AD, func_E77B, {236, 100, 0, 4, 4}, 0, tiles_of_row(0, 96, 1, 1)},
        {"below, edge 240, side by side", func_E7AD, func_E77B, {236, 100, 0, 4, 4}, 2, tiles_of_row(0, 96, 1, 0)},
        {"no width", func_E7AD, func_E77B, {100, 100, 0, 4, 0}, 0, {}},
        {"right, column 104", func_E88B, func_E8FC, {100, 100, 0, 4, 4}, 0, {tile_address(96, 104, 0)}},
        {"right, column 105", func_E88B, func_E8FC, {100, 100, 0, 4, 5}, 0, {}},
        {"left, column 88", func_E880, func_E8F1, {100, 100, 0, 4, 4}, 0, {tile_address(96, 88, 0)}},
        {"left, column 89", func_E880, func_E8F1, {100, 100, 0, 4, 3}, 0, {}},
        {"right, top 16", func_E88B, func_E8FC, {24, 100, 0, 8, 4}, 0, {tile_address(16, 104, 0), tile_address(24, 104, 0)}},
        {"right, top 18", func_E88B, func_E8FC, {26, 100, 0, 8, 4}, 0,
         {tile_address(18, 104, 0), tile_address(26, 104, 0), tile_address(34, 104, 0)}},
        {"right, edge 256, side by side", func_E88B, func_E8FC, {100, 252, 0, 4, 4}, 2, {tile_address(96, 0, 1)}},
        {"right, edge 256, stacked", func_E88B, func_E8FC, {100, 252, 0, 4, 4}, 0, {tile_address(96, 0, 0)}},
        {"left of column 4, side by side", func_E880, func_E8F1, {100, 4, 1, 4, 4}, 2, {tile_address(96, 248, 0)}},
        {"no height", func_E88B, func_E8FC, {100, 100, 0, 0, 4}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        animtest::load_machine();
        mem(game::ScrollDirection) = static_cast<uint8_t>(k.scroll);
        place_object(k.box);
        const Outcome o = run(k.test);
        EXPECT_EQ(o.reads, k.reads);
        EXPECT_EQ(o.c, 1);
        EXPECT_EQ(cpu.s, 0xFD);
        // The enemy tests read the same tiles.
        animtest::load_machine();
        mem(game::ScrollDirection) = static_cast<uint8_t>(k.scroll);
        place_enemy(k.box);
        const Outcome e = run(k.enemy);
        EXPECT_EQ(e.reads, k.reads);
        EXPECT_EQ(e.c, 1);
    }
}

// The registers of each exit.
TEST_F(EdgeTests, ExitRegisters) {
    // No width: C set, A = 0, X = the slot, Y kept, no column offset written.
    place_object({100, 100, 0, 4, 0});
    cpu.y = 0x77;
    mem(game::EdgeColumn) = 0x99;
    cpu.ram[game::ObjectSlot] = SLOT;
    testsupport::RamSnapshot before;
    Outcome o = run(func_E7AD);
    EXPECT_EQ(before.changes(),
              before.differing({{game::EdgeRow, 0xFC}, {game::PointRow, 100}, {game::PointColumn, 100}}));
    EXPECT_EQ((std::vector<int>{o.c, o.a, o.x, o.y, mem(game::EdgeColumn), mem(game::EdgeRow)}),
              (std::vector<int>{1, 0, SLOT, 0x77, 0x99, 0xFC}));

    // Off the grid: C set, A = the phase, X and Y = the step.
    animtest::load_machine();
    place_object({100, 100, 0, 5, 4});
    cpu.ram[game::ObjectSlot] = SLOT;
    before.retake();
    o = run(func_E7AD);
    EXPECT_EQ((std::vector<int>{o.c, o.a, o.x, o.y}), (std::vector<int>{1, 1, 0, 8}));  // edge 105: phase 1
    // The start point is set; the step is not stored.
    EXPECT_EQ(before.changes(), before.differing({{game::EdgeRowPhase, 1},
                                                  {game::EdgeColumnPhase, 0},
                                                  {game::EdgeRow, 105},
                                                  {game::EdgeColumn, 96},
                                                  {game::EdgeTileCount, 1},
                                                  {game::PointRow, 100},
                                                  {game::PointColumn, 100}}));

    // The column to the right, no height: C set, A = the point's column,
    // X = the slot, Y = the half height 0.
    animtest::load_machine();
    place_object({100, 100, 0, 0, 6});
    cpu.ram[game::ObjectSlot] = SLOT;
    before.retake();
    o = run(func_E88B);
    EXPECT_EQ((std::vector<int>{o.c, o.a, o.x, o.y}), (std::vector<int>{1, 100, SLOT, 0}));
    EXPECT_EQ(before.changes(),
              before.differing({{game::EdgeColumn, 0xFA}, {game::PointRow, 100}, {game::PointColumn, 100}}));

    // A wall as the second of three tiles: C clear, A = the tile, X = 2
    // tiles left, Y = AreaNumber, TilePointer = the wall; the third is not
    // read. The row below (columns 94, 102, 110 of row 104) and the column
    // to the right (rows 94, 102, 110 of column 104).
    struct Wall {
        RoutineFn test;
        Box box;
        std::vector<uint16_t> reads;
        std::map<uint16_t, uint8_t> work;
    };
    const Wall walls[] = {
        {func_E7AD, {100, 100, 0, 4, 6}, {0x61AB, 0x61AC}, walk_bytes(0, 6, 104, 102, 0x61AC, 0, 8, 100)},
        {func_E88B, {100, 100, 0, 6, 4}, {0x616D, 0x618D}, walk_bytes(6, 0, 102, 104, 0x618D, 8, 0, 100)},
    };
    for (const Wall& w : walls) {
        animtest::load_machine();
        mem(game::AreaNumber) = 0x03;
        place_object(w.box);
        mem(w.reads.back()) = 0x21;
        cpu.ram[game::ObjectSlot] = SLOT;
        before.retake();
        o = run(w.test);
        EXPECT_EQ((std::vector<int>{o.c, o.a, o.x, o.y}), (std::vector<int>{0, 0x21, 2, 0x03}));
        EXPECT_EQ(o.reads, w.reads);
        EXPECT_EQ(before.changes(), before.differing(w.work));
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// PassageState after a walk of three tiles while the player is updated: the
// last passable tile decides; not written for other objects.
TEST_F(EdgeTests, PassageTiles) {
    struct Case {
        uint8_t tiles[3];
        uint8_t player;
        uint8_t passage;
    };
    const Case cases[] = {
        {{0xA5, 0xA0, 0xA3}, 1, 0}, {{0xA5, 0xA3, 0xA1}, 1, 2}, {{0xA1, 0xA3, 0xA0}, 1, 1},
        {{0xA5, 0xA3, 0xA1}, 0, 0x77}, {{0xA0, 0xA0, 0xA0}, 0, 0x77},
    };
    for (const Case& k : cases) {
        animtest::load_machine();
        place_object({100, 100, 0, 4, 6});
        for (int i = 0; i < 3; ++i) mem(static_cast<uint16_t>(0x61AB + i)) = k.tiles[i];
        mem(game::PlayerUpdateFlag) = k.player;
        mem(game::PassageState) = 0x77;
        const Outcome o = run(func_E7AD);
        EXPECT_EQ(o.c, 1);
        EXPECT_EQ(mem(game::PassageState), k.passage) << int(k.tiles[2]) << " " << int(k.player);
    }
}

// With no shot moving: a door tile blocks without the hook, a changeable
// tile blocks without a record; in area $10 tile $75 is a wall and never
// reaches the record routine even for a moving shot.
TEST_F(EdgeTests, DoorAndChangeableTilesWithoutAShot) {
    struct Case {
        const char* what;
        uint8_t tile, area, shot;
        size_t hooks;      // tile-hook calls
        size_t block_hooks;
        uint8_t y;
    };
    const Case cases[] = {
        {"door", 0x4E, 0x00, 0, 0, 0, 0x00},
        {"changeable", 0x75, 0x00, 0, 1, 0, 0x00},
        {"wall in area $10", 0x75, 0x10, 1, 1, 0, 0x10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        animtest::load_machine();
        for (int i = 0; i < 0xD0; ++i) mem(static_cast<uint16_t>(game::AuxObjectTable + i)) = 0;
        mem(game::AreaNumber) = k.area;
        mem(game::ShotUpdateFlag) = k.shot;
        place_object({100, 100, 0, 4, 6});
        mem(0x61AB) = k.tile;
        const Outcome o = run(func_E7AD);
        EXPECT_EQ(o.c, 0);
        EXPECT_EQ(o.reads, (std::vector<uint16_t>{0x61AB}));
        size_t hooks = 0, block_hooks = 0;
        for (const auto& h : animtest::hook_calls) (h.addr == 0x95C0 ? hooks : block_hooks)++;
        EXPECT_EQ(hooks, k.hooks);
        EXPECT_EQ(block_hooks, k.block_hooks);
        EXPECT_EQ(o.y, k.y);
        for (int i = 0; i < 0xD0; ++i) EXPECT_EQ(mem(static_cast<uint16_t>(game::AuxObjectTable + i)), 0) << i;
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// No tile hook in the mapped bank (bank 6 has none): each call is a
// reported miss and the walk goes on with the tile.
TEST_F(EdgeTests, MissingTileHook) {
    mapper_set_current_bank(6);
    place_object({100, 100, 0, 4, 6});
    mem(0x61AD) = 0x30;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    const Outcome o = run(func_E7AD);
    testsupport::captured_stdout();
    testsupport::captured_stderr();
    EXPECT_EQ(o.c, 0);
    EXPECT_EQ(o.a, 0x30);
    EXPECT_EQ(o.reads.size(), 3u);
    EXPECT_EQ(dispatch_miss_info().miss_count, 3u);
    EXPECT_EQ(cpu.s, 0xFD);
}

// A half-width of $80 spans 0 tiles, which the walk takes as 256; a tile
// hook that rewrites the count (the bank-3 hook gives X = ObjectSlot while
// a shot moves) would never let the walk end: it ends after 256 tiles, free.
uint8_t hook_x;
void count_rewriting_hook() {
    ROUTINE();
    cpu.x = hook_x;
    return rts();
}

TEST_F(EdgeTests, LongWalksAreBounded) {
    place_object({100, 0, 0, 4, 0x80});
    Outcome o = run(func_E7AD);
    EXPECT_EQ(o.reads.size(), 256u);
    EXPECT_EQ(o.c, 1);

    animtest::load_machine({{0x95C0, 2, count_rewriting_hook, "count_rewriting_hook"}});
    mapper_set_current_bank(2);
    hook_x = 0xD0;
    place_object({100, 100, 0, 4, 6});
    testsupport::capture_stderr();
    o = run(func_E7AD);
    run(func_E7AD);
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(o.reads.size(), 256u);
    EXPECT_EQ(o.c, 1);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The enemy tests' own steps: no width answers free with the tile count
// left at 8; $E783 takes the row offset in A.
TEST_F(EdgeTests, EnemyRowTestSetUp) {
    place_enemy({100, 100, 1, 4, 0});
    cpu.ram[game::ObjectSlot] = SLOT;
    testsupport::RamSnapshot before;
    Outcome o = run(func_E77B);
    EXPECT_EQ(o.c, 1);
    EXPECT_TRUE(o.reads.empty());
    EXPECT_EQ(before.changes(), before.differing({{game::EdgeRow, 0xFC},
                                                  {game::EdgeTileCount, 8},
                                                  {game::PointRow, 100},
                                                  {game::PointColumn, 100},
                                                  {game::PointNameTable, 1}}));

    animtest::load_machine();
    place_enemy({104, 100, 0, 4, 4});
    cpu.x = SLOT;
    cpu.a = 0x10;
    cpu.ram[game::ObjectSlot] = SLOT;
    before.retake();
    o = run(func_E783);
    EXPECT_EQ(before.changes(), before.differing(walk_bytes(0, 0, 88, 96, 0x616C, 0, 8, 104)));
    EXPECT_EQ(o.reads, tiles_of_row(88, 96, 1, 0));
    EXPECT_EQ(o.c, 1);
}

// Enemy and object tests agree for equal positions and sizes on a room of
// mixed tiles: answer, registers, tiles read and the work bytes $00-$0B
// with PassageState. (Without a walk the enemy tests leave their tile
// count 8 in $04; on a size of 0 each leaves in A the last byte its point
// routine loaded.)
TEST_F(EdgeTests, EnemyTestsAgreeWithObjectTests) {
    std::mt19937 rng(18);
    const uint8_t kinds[] = {0xA5, 0xA5, 0xA5, 0xA0, 0xA1, 0x21, 0x75, 0x9A, 0x4E, 0xFF};
    const RoutineFn pairs[][2] = {
        {func_E7AD, func_E77B}, {func_E7A2, func_E770}, {func_E88B, func_E8FC}, {func_E880, func_E8F1}};
    std::vector<uint8_t> room(0x800);
    for (uint8_t& t : room) t = kinds[rng() % std::size(kinds)];
    for (int n = 0; n < 200; ++n) {
        const Box box{static_cast<int>(rng() % 240), static_cast<int>(rng() % 256), static_cast<int>(rng() % 2),
                      static_cast<int>(rng() % 3 * 8 + rng() % 2 * (rng() % 8)),
                      static_cast<int>(rng() % 3 * 8 + rng() % 2 * (rng() % 8))};
        const uint8_t scroll = static_cast<uint8_t>(rng() % 4);
        for (const auto& pair : pairs) {
            Outcome out[2];
            uint8_t passage[2];
            std::vector<uint8_t> work[2];
            for (int k = 0; k < 2; ++k) {
                animtest::load_machine();
                std::copy(room.begin(), room.end(), cart_ram.data);
                mem(game::ScrollDirection) = scroll;
                mem(game::PlayerUpdateFlag) = 1;
                (k == 0 ? place_object : place_enemy)(box);
                out[k] = run(pair[k]);
                passage[k] = mem(game::PassageState);
                work[k].assign(cpu.ram, cpu.ram + 0x0C);
            }
            SCOPED_TRACE(testing::Message() << box.row << "," << box.column << " " << box.half_height << "x"
                                            << box.half_width);
            if (box.half_height == 0 || box.half_width == 0) out[0].a = out[1].a = 0;
            ASSERT_EQ((std::vector<int>{out[0].c, out[0].a, out[0].x, out[0].y}),
                      (std::vector<int>{out[1].c, out[1].a, out[1].x, out[1].y}));
            ASSERT_EQ(out[0].reads, out[1].reads);
            if (out[0].reads.empty()) work[0][4] = work[1][4] = 0;
            ASSERT_EQ(work[0], work[1]);
            ASSERT_EQ(passage[0], passage[1]);
        }
    }
}

}  // namespace
}  // namespace test_edge_tests
