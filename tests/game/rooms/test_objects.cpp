// The object list of a room: every handled entry type with the records it
// fills, a once-only enemy skipped and placed, a busy enemy slot, the end
// marker, and the types that end the walk or have no handler.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/rooms/rooms_harness.h"

namespace {

using namespace roomshelp;

constexpr uint16_t LIST = 0x9C00;  // the $FD marker, then the entries

class ObjectList : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // Walks the list as the data loop starts it: A = 1, Pointer0 at $FD.
    void walk(const std::vector<uint8_t>& entries, const std::function<void()>& setup = {}) {
        testsupport::InesBuilder image = base_image();
        image.put(AREA_BANK, LIST, {0xFD});
        image.put(AREA_BANK, LIST + 1, entries);
        load_entering(image);
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::ScrollDirection) = 0x03;  // builds into name table 1
        ram(game::MapRow) = 0x05;
        ram(game::MapColumn) = 0x08;         // odd cell: DoorSlots entries 2 and 3
        ram(game::AreaNumber) = 0x02;        // once-only flag byte $687B
        ram(game::RoomNumber) = 0x33;
        ram(game::LastScrollDirection) = 0x00;
        cart(game::PairFlags) = 0x80;
        cart(game::PairFlags + 1) = 0x00;
        cart(game::OnceEnemyPlaced) = 0x00;
        ram(0x0450) = 0x11;  // slot $50: an active enemy
        ram(0x0455) = 0x02;
        cart(0x6B44) = 0x01;
        ram(0x0418) = 0x44;  // RespawnTable $18 taken, the others free
        for (int x : {0x00, 0x08, 0x10}) ram(static_cast<uint16_t>(game::RespawnTable + x)) = 0xFF;
        ram(game::RespawnTable + 0x18) = 0x07;
        ram(game::PairObjectState) = 0x99;
        if (setup) setup();
        before.retake();
        misses_before = dispatch_miss_info().miss_count;
        ram(game::Pointer0) = static_cast<uint8_t>(LIST);
        ram(game::Pointer0 + 1) = LIST >> 8;
        cpu.a = 0x01;
        cpu.y = 0x00;
        // A type without a handler leaves without a return of its own: the
        // caller's stack check unwinds.
        unwound = call(func_EAD4);
        EXPECT_EQ(cpu.s, unwound ? 0xFD : 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }

    // What the walk changed, less the write buffer (the first strip's
    // bytes, read on their own) and the work bytes $00-$11 (Pointer0, the
    // strip loader's and the collision pass's). The buffer's ready flag and
    // the jump table's saved X are compared.
    std::map<uint16_t, uint8_t> changes() const {
        std::map<uint16_t, uint8_t> c = before.changes();
        std::erase_if(c, [](const auto& e) {
            return e.first <= 0x11 || (e.first >= 0x07A0 && e.first <= 0x07EF);
        });
        return c;
    }

    testsupport::TempDir dir;
    testsupport::RamSnapshot before;
    uint32_t misses_before = 0;
    bool unwound = false;
};

TEST_F(ObjectList, EveryHandledTypeFillsItsRecord) {
    walk({
        0x21, 0x85, 0xFF,  // enemy, slot $20, kind 5 with flag bit 7, position $FF
        0x31, 0x46, 0x12,  // once-only enemy in an area whose flag byte is set: skipped
        0x51, 0x05, 0x33,  // slot $50 holds an active enemy: nothing written
        0x02, 0x11,        // door-like object, side 1, variant 1
        0x04, 0x9A,        // lift
        0x06,              // pair object
        0x47, 0xC9, 0x5A,  // respawn record for slot $40
        0xFF,
    });
    const std::map<uint16_t, uint8_t> expected = {
        // enemy: +F, +E, row, column, status, name table (the area routines
        // stand in, so +5 is only shifted left)
        {0x042F, 0x80}, {0x6B22, 0x05}, {0x0420, 0xF8}, {0x0421, 0xFC}, {0x6B14, 0x01}, {0x6B1B, 0x01},
        // the skipped once-only enemy: only +F
        {0x043F, 0x40},
        // door-like object in slot $B0 (odd cell, side 1): variant, status, name table, column, row
        {0x03B7, 0x01}, {0x03B0, 0x01}, {0x03BC, 0x01}, {0x03BE, DOOR_COLUMNS[1]}, {0x03BD, 0x68},
        // lift
        {0x032F, 0x9A}, {0x032D, 0x83}, {0x032E, 0x80}, {0x032C, 0x01}, {0x0323, 0x23}, {0x0320, 0x01},
        // pair object
        {0x036C, 0x01}, {0x0370, 0x40}, {0x036F, 0x50}, {0x0360, 0x01},
        // respawn record: entry $10
        {0x0739, 0x40}, {0x0738, 0xC9}, {0x073A, 0x58}, {0x073B, 0xA0}, {0x073C, 0x01},
        // the door's side bit, the pair object's state, the end of the room
        {game::DoorBits, DOOR_SIDE_BITS[1]}, {game::PairObjectState, 0x00}, {game::RoomNumber, 0xF0},
        {game::LastScrollDirection, 0x03},
        // the first strip queued; X of the last type dispatch (the walk's
        // jump table)
        {game::PpuBufferReady, 0x01}, {game::JumpSaveX, 0x80},
    };
    EXPECT_FALSE(unwound);
    EXPECT_EQ(changes(), expected);
    EXPECT_EQ(bail_lines(0xEB19), 1);
    EXPECT_EQ(ram(0x07A0), 33);  // the first column strip
}

// The pair object's parts take +F from their flag bytes: bit 7 clear gives
// $60 and $40, set gives $50 and $30 (the list above has the other pair).
TEST_F(ObjectList, PairPartsTakeTheirFlagBytes) {
    walk({0x06, 0xFF}, [] {
        cart(game::PairFlags) = 0x7F;
        cart(game::PairFlags + 1) = 0x80;
    });
    const std::map<uint16_t, uint8_t> c = changes();
    EXPECT_EQ(c.at(0x036F), 0x60);
    EXPECT_EQ(c.at(0x0370), 0x30);
    EXPECT_EQ(c.at(0x0360), 0x01);
}

// A once-only enemy in an area whose flag byte is 0 is placed and marks
// OnceEnemyPlaced; a lift entry while the lift is busy and a respawn record
// with every entry taken are dropped, and the walk still steps over them.
TEST_F(ObjectList, OnceOnlyPlacedAndBusyRecordsDropped) {
    walk(
        {
            0x31, 0x46, 0x12,  // once-only enemy, flag byte 0: placed
            0x04, 0x9A,        // lift busy: ignored
            0x47, 0xC9, 0x5A,  // respawn record, no entry free
            0x21, 0x05, 0x00,  // enemy in slot $20
            0xFF,
        },
        [] {
            ram(game::AreaNumber) = 0x00;
            cart(game::OnceFlags) = 0x00;
            ram(game::LiftObject) = 0x02;
            for (int x : {0x00, 0x08, 0x10, 0x18}) ram(static_cast<uint16_t>(game::RespawnTable + x)) = 0x07;
        });
    const std::map<uint16_t, uint8_t> expected = {
        {0x043F, 0x40}, {0x6B32, 0x06}, {0x0430, 0x18}, {0x0431, 0x2C}, {0x6B24, 0x01}, {0x6B2B, 0x01},
        {0x6987, 0x01},
        {0x6B22, 0x05}, {0x0420, 0x08}, {0x0421, 0x0C}, {0x6B14, 0x01}, {0x6B1B, 0x01},
        {game::RoomNumber, 0xF0}, {game::LastScrollDirection, 0x03},
        {game::PpuBufferReady, 0x01}, {game::JumpSaveX, 0xF8},
    };
    EXPECT_EQ(changes(), expected);
    EXPECT_EQ(bail_lines(0xEB19), 0);
}

// Types 0, 3 and 5 end the walk without the end of the room; type 8 runs
// the collision pass and ends (its last step, the player's damage step,
// takes the damage posted before); 9 and 15 are inline misses at $EAE1.
TEST_F(ObjectList, TypesThatEndTheWalk) {
    const struct {
        uint8_t type;
        int collision, misses;
    } cases[] = {{0x00, 0, 0}, {0x13, 0, 0}, {0x25, 0, 0}, {0x08, 1, 0}, {0x09, 0, 1}, {0x0F, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        walk({c.type, 0x21, 0x05, 0x00, 0xFF}, [] {
            ram(game::PendingDamage) = 0x01;
            ram(game::PendingDamage + 1) = 0x00;
        });
        // The enemy after it is not read, the room not ended; the damage
        // step takes the pending damage.
        // The type dispatch keeps X as the walk entered it.
        std::map<uint16_t, uint8_t> expected = {{game::JumpSaveX, 0x0B}};
        if (c.collision) expected[game::PendingDamage] = 0x00;
        EXPECT_EQ(changes(), expected);
        EXPECT_EQ(ram(0x07A0), 0);  // no strip
        EXPECT_EQ(dispatch_miss_info().miss_count - misses_before, static_cast<uint32_t>(c.misses));
        EXPECT_EQ(unwound, c.misses == 1);
        testsupport::reset_runtime();
    }
}

}  // namespace

namespace {

// $AB20 with bank 7's view: the position byte's set-up of $EB20 whatever
// bank is mapped, its JSR pushing $AB22; A = 3 and S balanced.
TEST(BankSevenView, PositionSetUpPushesItsOwnReturnAddress) {
    using namespace roomshelp;
    load_entering(base_image());
    uint16_t pushed = 0;
    // The kind routine at $80B0, called by $FB7B: under its own return
    // address and that of the JSR at $EB74 lies that of $AB20.
    static const RoutineFn capture = [] {
        ROUTINE();
        const uint8_t s = cpu.s;
        cpu.ram[0x0F] = cpu.ram[0x100 + static_cast<uint8_t>(s + 5)];
        cpu.ram[0x10] = cpu.ram[0x100 + static_cast<uint8_t>(s + 6)];
        return rts();
    };
    testsupport::use_dispatch_entries(testsupport::program_rows_with({{0x80B0, AREA_BANK, capture, "capture"}}));
    ram(game::PpuCtrlShadow) = 0x90;
    ram(game::ScrollDirection) = 0x03;
    cpu.x = 0x10;
    cpu.a = 0x37;
    ASSERT_FALSE(jsr_dispatch(0xF000, 0xAB20));
    pushed = static_cast<uint16_t>(ram(0x0F) | ram(0x10) << 8);
    EXPECT_EQ(pushed, 0xAB22);
    EXPECT_EQ(cpu.a, 0x03);
    EXPECT_EQ(ram(0x0410), 0x38);
    EXPECT_EQ(ram(0x0411), 0x7C);
    EXPECT_EQ(cpu.s, 0xFF);
    testsupport::reset_runtime();
}

// $AB4C with bank 7's view: an RTS alone, whatever bank is mapped.
TEST(BankSevenView, AB4CReturnsAtOnce) {
    using namespace roomshelp;
    load_entering(base_image());
    cpu.a = 0x5A, cpu.x = 0x33, cpu.y = 0x44;
    const testsupport::RamSnapshot before;
    ASSERT_FALSE(jsr_dispatch(0xF000, 0xAB4C));
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    EXPECT_EQ(cpu.a, 0x5A);
    EXPECT_EQ(cpu.x, 0x33);
    EXPECT_EQ(cpu.y, 0x44);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
    testsupport::reset_runtime();
}

}  // namespace
