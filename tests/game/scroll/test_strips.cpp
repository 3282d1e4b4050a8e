// The strip loader: row and column records from RoomRam, the phase,
// direction and builder gating, the attribute halves, a full write buffer,
// and whole crossings whose records rebuild the new room's name table.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "game/ram.h"
#include "game/scroll/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

class StripLoader : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image = base_image();
        put_room(image, 3, 0x9C00, {0x02, 0xFF});
        put_cell_rooms(image, {0xFF});
        load(image);
        for (int i = 0; i < 0x800; ++i) cart_ram.data[i] = static_cast<uint8_t>(i * 7 + i / 256);
        ram(game::RoomNumber) = 0xFF;
        // The overlap tests' first point, as the frame's earlier steps leave
        // it in the work bytes: row, column, name-table bit.
        ram(0x07) = 0x48;
        ram(0x09) = 0x70;
        ram(0x0B) = 0x01;
        empty_buffer();
    }
    void TearDown() override {
        testsupport::reset_runtime();
    }
    void empty_buffer() {
        ram(0x07A0) = 0;
        ram(0x07A1) = 0;
        ram(game::PpuBufferReady) = 0;
    }
    void set_view(uint8_t ctrl, uint8_t direction, uint8_t scroll_y, uint8_t scroll_x) {
        ram(game::PpuCtrlShadow) = ctrl;
        ram(game::ScrollDirection) = direction;
        ram(game::LastScrollDirection) = direction;
        ram(game::ScrollY) = scroll_y;
        ram(game::ScrollX) = scroll_x;
    }
    void run(RoutineFn routine) {
        ASSERT_FALSE(call(routine));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
    std::vector<uint8_t> buffer() const { return std::vector<uint8_t>(cpu.ram + 0x07A1, cpu.ram + 0x07A1 + ram(0x07A0)); }
    static std::vector<uint8_t> record(uint16_t address, uint8_t control, uint16_t from, int count, int step) {
        std::vector<uint8_t> r = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), control};
        for (int i = 0; i < count; ++i) r.push_back(cart(static_cast<uint16_t>(from + i * step)));
        return r;
    }
    testsupport::TempDir dir;
};

TEST_F(StripLoader, RowAndColumnRecords) {
    set_view(0x90, 1, 0xE8, 0x00);  // name table 1, row 29
    run(func_E54A);
    EXPECT_EQ(buffer(), record(0x2FA0, 0x20, 0x67A0, 32, 1));
    EXPECT_EQ(ram(0x07A1 + 35), 0x00);
    EXPECT_EQ(ram(game::PpuBufferReady), 1);
    EXPECT_EQ(bail_lines(0xE5DD), 1);

    empty_buffer();
    set_view(0x90, 1, 0x6F, 0x00);  // the first strip: row 13 of ScrollY $6F
    run(func_E57C);
    EXPECT_EQ(buffer(), record(0x2DA0, 0x20, 0x65A0, 32, 1));

    empty_buffer();
    set_view(0x91, 3, 0x00, 0xF8);  // name table 0, column 31
    run(func_E54A);
    EXPECT_EQ(buffer(), record(0x201F, 0x9E, 0x601F, 30, 32));
    EXPECT_EQ(ram(0x07A1 + 33), 0x00);
}

// A strip only at the direction's phase, while the direction is the room's
// and the builder is idle; the first-strip routines skip the phase test.
TEST_F(StripLoader, PhaseDirectionAndBuilderGating) {
    const struct {
        RoutineFn routine;
        uint8_t direction, scroll_y, scroll_x, last, room;
        int count;
    } cases[] = {
        {func_E54A, 1, 0xE9, 0x00, 1, 0xFF, 0},  {func_E57C, 1, 0xE9, 0x00, 1, 0xFF, 35},
        {func_E54A, 0, 0x0F, 0x00, 0, 0xFF, 35}, {func_E54A, 0, 0x10, 0x00, 0, 0xFF, 0},
        {func_E54A, 2, 0x00, 0x17, 2, 0xFF, 33}, {func_E54A, 2, 0x00, 0x18, 2, 0xFF, 0},
        {func_E54A, 3, 0x00, 0x20, 2, 0xFF, 0},  {func_E70C, 3, 0x00, 0x21, 2, 0xFF, 0},
        {func_E57C, 1, 0x00, 0x00, 0, 0xFF, 0},  {func_E70C, 3, 0x00, 0x21, 3, 0xFF, 33},
        {func_E54A, 1, 0x08, 0x00, 1, 0xF2, 0},  {func_E54D, 1, 0x08, 0x00, 1, 0xFF, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.direction) << " " << int(c.scroll_y) << " " << int(c.scroll_x));
        empty_buffer();
        set_view(0x90, c.direction, c.scroll_y, c.scroll_x);
        ram(game::LastScrollDirection) = c.last;
        ram(game::RoomNumber) = c.room;
        cpu.a = 0x5C;  // loaded before use: a wrong register or index shows
        cpu.x = 0x37;
        cpu.y = 0x73;
        const testsupport::RamSnapshot before;
        run(c.routine);
        // Left out: the scratch bytes $00-$0F and the strip's record bytes
        // past the count (the record tests read those).
        auto changes = before.changes();
        std::erase_if(changes, [&](const auto& b) {
            return b.first <= 0x0F || (c.count && b.first > 0x07A0 && b.first <= 0x07A0 + c.count + 1);
        });
        std::map<uint16_t, uint8_t> want;
        if (c.count) want = {{0x07A0, static_cast<uint8_t>(c.count)}, {game::PpuBufferReady, 1}};
        if (c.room != 0xFF) {
            // The builder's step at $F2 (through the jump table, which saves
            // X and Y) moves it on to $F3; no strip while it builds.
            want[game::RoomNumber] = static_cast<uint8_t>(c.room + 1);
            want[game::JumpSaveX] = 0x37;
            want[game::JumpSaveY] = 0x73;
        }
        EXPECT_EQ(changes, before.differing(want));
    }
}

TEST_F(StripLoader, AttributeHalves) {
    const struct {
        uint8_t ctrl, direction, room;
        uint16_t address, from;
    } cases[] = {{0x90, 1, 0xF2, 0x2FC0, 0x67C0}, {0x90, 0, 0xF2, 0x23C0, 0x63C0}, {0x90, 0, 0xF4, 0x23E0, 0x63E0},
                 {0x91, 0, 0xF4, 0x2FE0, 0x67E0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        empty_buffer();
        set_view(c.ctrl, c.direction, 0, 0);
        ram(game::RoomNumber) = c.room;
        run(func_E5E2);
        EXPECT_EQ(buffer(), record(c.address, 0x20, c.from, 32, 1));
        EXPECT_EQ(ram(0x07A1 + 35), 0x00);
    }
    EXPECT_EQ(bail_lines(0xE623), 4);
}

// A row record goes in with 43 bytes before it (count 78, terminator at
// $07EF); with 44 it is dropped whole at its last byte's append ($E5C4) and
// the caller goes on as after a written strip.
TEST_F(StripLoader, FullBufferDropsTheRecord) {
    for (int before : {43, 44}) {
        SCOPED_TRACE(before);
        std::memset(cpu.ram + 0x07A1, 0x55, 0x4F);
        ram(0x07A0) = static_cast<uint8_t>(before);
        set_view(0x90, 1, 0x00, 0x00);
        ram(0x07A1 + before) = 0x00;
        ram(game::PpuBufferReady) = 0;
        cpu.x = 0;
        run(func_E53F);  // X = 0: ScrollY 0, the strip decision
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(ram(game::PpuBufferReady), 1);
        if (before == 43) {
            EXPECT_EQ(ram(0x07A0), 78);
            EXPECT_EQ(ram(0x07EF), 0x00);
        } else {
            EXPECT_EQ(ram(0x07A0), 44);
            EXPECT_EQ(ram(0x07A1 + 44), 0x00);
            EXPECT_EQ(bail_lines(0xE5C4), 1);
        }
    }
}

TEST_F(StripLoader, DownStepEndAtTheWrap) {
    set_view(0x90, 1, 0x37, 0x00);
    const testsupport::RamSnapshot before;
    run(func_E539);
    // Left out: the scratch bytes $00-$0F and the record (read below).
    auto changes = before.changes();
    std::erase_if(changes, [](const auto& b) { return b.first <= 0x0F || (b.first > 0x07A0 && b.first < 0x07A1 + 36); });
    EXPECT_EQ(changes, before.differing({{game::ScrollY, 0x00},
                                         {game::PpuCtrlShadow, 0x93},
                                         {0x07A0, 35},
                                         {game::PpuBufferReady, 1}}));
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(buffer(), record(0x2000, 0x20, 0x6000, 32, 1));  // row 0 of name table 0 after the swap
}

// A whole crossing into a newly looked-up room (256 right steps, 240 down
// steps): the records applied in order to a fake name-table pair give the
// RoomRam half of the new room, attributes included.
TEST_F(StripLoader, CrossingRebuildsTheNewRoomsNameTable) {
    fill_world_map();
    for (uint8_t direction : {3, 1}) {
        SCOPED_TRACE(int(direction));
        set_view(0x90, direction, 0, 0);
        ram(game::MapRow) = 4;
        ram(game::MapColumn) = 9;
        std::array<std::array<uint8_t, 0x400>, 2> tables{};
        const int steps = direction == 3 ? 256 : 240;
        for (int k = 0; k < steps; ++k) {
            empty_buffer();
            ASSERT_FALSE(call(direction == 3 ? static_cast<RoutineFn>(func_E6D2) : static_cast<RoutineFn>(func_E519)));
            ASSERT_EQ(cpu.c, 0);
            for (int i = 0; cpu.ram[0x07A1 + i] != 0 && i < 0x4F;) {
                const uint8_t* r = cpu.ram + 0x07A1 + i;
                const int address = r[0] << 8 | r[1];
                const int count = r[2] & 0x3F, step = r[2] & 0x80 ? 32 : 1;
                auto& table = tables[address >= 0x2C00 ? 1 : 0];
                for (int b = 0; b < count; ++b) table[static_cast<size_t>((address & 0x3FF) + b * step)] = r[3 + b];
                i += 3 + count;
            }
        }
        // The room was built into name table 1 (base 0, moving right or down).
        EXPECT_EQ(ram(game::RoomNumber), 0xFF);
        EXPECT_EQ(ram(game::RoomPalette), cell_room(direction == 3 ? 4 : 5, direction == 3 ? 10 : 9) ^ 0x80);
        int wrong = 0;
        for (int i = 0; i < 0x400; ++i) wrong += tables[1][static_cast<size_t>(i)] != cart(static_cast<uint16_t>(0x6400 + i));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(ram(game::PpuCtrlShadow), 0x93);
        testsupport::reset_runtime();
        SetUp();
        fill_world_map();
    }
}

}  // namespace
