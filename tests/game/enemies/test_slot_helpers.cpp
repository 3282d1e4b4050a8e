// The animation starts and per-kind accessors, the hold entry and the bottom
// release, the move by velocity (background byte, area $11, release at the
// play field's edge) and the hit test; the dispatch rows of these routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

extern const DispatchList game_enemies_dispatch;

namespace test_slot_helpers {
namespace {

constexpr int AREA_BANK = 3;
constexpr uint8_t SLOT = 0x20;
constexpr uint8_t KIND = 4;

void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(int off) { return static_cast<uint16_t>(game::EnemyTable + SLOT + off); }
uint16_t ext(int off) { return static_cast<uint16_t>(game::EnemyExtTable + SLOT + off); }

class SlotHelpers : public ::testing::Test {
protected:
    void SetUp() override { start(0x90); }
    void TearDown() override { testsupport::reset_runtime(); }

    // The area bank's tables for KIND: waiting animations $10/$11 by facing,
    // moving animations $20/$21, the step-back count, properties, motion byte;
    // the other kinds' entries differ from these and from each other.
    void start(uint8_t motion_byte, uint8_t step_back = 0x83, uint8_t moving = 0x20) {
        testsupport::InesBuilder image;
        image.put(AREA_BANK, 0x963B, testsupport::distinct_bytes(32, 0x40, 0x03));
        image.put(AREA_BANK, 0x965B, testsupport::distinct_bytes(32, 0x41, 0x05));
        image.put(AREA_BANK, 0x967B, testsupport::distinct_bytes(16, 0x01, 0x11));
        image.put(AREA_BANK, game::KindProperties, testsupport::distinct_bytes(16, 0x03, 0x0D));
        image.put(AREA_BANK, 0x977B, testsupport::distinct_bytes(16, 0x05, 0x0B));
        image.put(AREA_BANK, 0x963B + 2 * KIND, {0x10, 0x11});
        image.put(AREA_BANK, 0x965B + 2 * KIND, {moving, static_cast<uint8_t>(moving + 1)});
        image.put(AREA_BANK, 0x967B + KIND, {step_back});
        image.put(AREA_BANK, game::KindProperties + KIND, {0x5A});
        image.put(AREA_BANK, 0x977B + KIND, {motion_byte});
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        cpu.s = 0xFD;
        cpu.a = 0xA7;
        cpu.y = 0x3B;
        poke(game::ObjectSlot, SLOT);
        poke(ext(0x0E), KIND);
    }

    static void run(RoutineFn routine, uint8_t x = SLOT) {
        cpu.x = x;
        EXPECT_FALSE(jsr(0xD000, routine));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    // A run that writes exactly these bytes (those equal to the old value
    // may be written or not).
    static void run_writing(RoutineFn routine, const std::map<uint16_t, uint8_t>& writes, uint8_t x = SLOT) {
        const testsupport::RamSnapshot before;
        run(routine, x);
        EXPECT_EQ(before.changes(), before.differing(writes));
    }
};

TEST_F(SlotHelpers, AnimationStartsRestartOnlyOnAChange) {
    poke(ext(4), 7);
    run_writing(func_F682, {{ext(5), 0x10}, {ext(6), 0x10}, {ext(4), 0}});  // facing 0: animation $10
    poke(ext(6), 0x13);
    poke(ext(4), 5);
    run_writing(func_F682, {});  // unchanged facing: nothing touched
    poke(rec(5), 0x01);
    run_writing(func_F682, {{ext(5), 0x11}, {ext(6), 0x11}, {ext(4), 0}});  // the other facing

    // The moving animation steps back by the count's low seven bits.
    poke(rec(5), 0x00);
    run_writing(func_F699, {{ext(5), 0x20}, {ext(6), 0x20 - 3}});
    run_writing(func_F699, {});

    cpu.a = 0x55;
    run_writing(func_F68D, {{ext(5), 0x55}, {ext(6), 0x55}});
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(cpu.z, 1);
}

TEST_F(SlotHelpers, MovingAnimationStepBackWraps) {
    struct Case {
        uint8_t step_back, index;
    };
    for (const Case& k : {Case{0x83, 0xFF}, Case{0x80, 0x02}}) {
        start(0x90, k.step_back, 0x02);
        poke(ext(4), 9);
        run_writing(func_F699, {{ext(5), 0x02}, {ext(6), k.index}, {ext(4), 0}});
    }
}

TEST_F(SlotHelpers, MotionBitsFlagsPropertiesAndScreens) {
    for (auto [motion, bits] : {std::pair<uint8_t, uint8_t>{0xFF, 0xC0}, {0xF3, 0x00}, {0x08, 0x80}}) {
        start(motion);
        poke(ext(0x0F), 0x3F);
        run_writing(func_F676, {{ext(0x0F), bits}});
        EXPECT_EQ(cpu.a, bits);
        EXPECT_EQ(cpu.y, KIND);
    }
    poke(rec(5), 0x81);
    cpu.a = 0x0C;
    run_writing(func_F744, {{rec(5), 0x8D}});
    EXPECT_EQ(cpu.n, 1);
    cpu.a = 0x7E;
    run_writing(func_F7B3, {{rec(5), 0x0C}});
    run_writing(func_F74B, {});
    EXPECT_EQ(cpu.y, KIND);
    EXPECT_EQ(cpu.a, 0x5A);
    poke(ext(7), 1);
    poke(game::PlayerObject + 0x0C, 3);
    run_writing(func_F752, {});
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.a, 1);
    EXPECT_EQ(cpu.y, 1);
    poke(game::PlayerObject + 0x0C, 2);
    run(func_F752);
    EXPECT_EQ(cpu.c, 1);
    run(func_F673, 0x00);
    EXPECT_EQ(cpu.x, SLOT);
}

// The copies of the flags OR and the property read in banks 1-5 do what
// the fixed bank's do (the properties of the mapped area bank).
TEST_F(SlotHelpers, PerBankCopies) {
    const RoutineFn flag_copies[] = {func_F744_b1, func_F744_b2, func_F744_b3, func_F744_b4, func_F744_b5};
    const RoutineFn property_copies[] = {func_F74B_b1, func_F74B_b2, func_F74B_b3, func_F74B_b4, func_F74B_b5};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k + 1);
        poke(rec(5), 0x81);
        cpu.a = 0x0C;
        run_writing(flag_copies[k], {{rec(5), 0x8D}});
        EXPECT_EQ(cpu.a, 0x8D);
        EXPECT_EQ(cpu.n, 1);
        cpu.a = 0xA7;
        cpu.y = 0x3B;
        run_writing(property_copies[k], {});
        EXPECT_EQ(cpu.y, KIND);
        EXPECT_EQ(cpu.a, 0x5A);
    }
}

TEST_F(SlotHelpers, HoldEntryAndBottomRelease) {
    poke(ext(0), 2);
    cpu.a = 2;
    run_writing(func_F515, {{rec(0x0C), 2}, {ext(0), 4}});
    EXPECT_EQ(cpu.a, 4);

    struct Case {
        uint8_t scroll, row;
        bool freed;
    };
    const Case cases[] = {{2, 0xEB, false}, {2, 0xEC, true}, {3, 0xEF, true}, {1, 0xEF, false}, {0, 0xEC, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.scroll) * 256 + k.row);
        poke(ext(0), 2);
        poke(rec(0), k.row);
        poke(game::ScrollDirection, k.scroll);
        run_writing(func_F51E, {{ext(0), k.freed ? 0 : 2}}, 0x00);
        EXPECT_EQ(cpu.x, SLOT);
    }
}

// Move by velocity: the byte under the current position stops the slot
// ($9F) or lets it pass ($A0); area $11 tests odd statuses only; a refused
// crossing releases the slot and stores nothing.
TEST_F(SlotHelpers, MoveByVelocity) {
    struct Case {
        const char* what;
        uint8_t area, status, tile, row, speed_row;
        int carry, status_after, row_after, name_table_after;
    };
    const Case cases[] = {
        {"passable", 1, 1, 0xA0, 0x40, 0x02, 1, 1, 0x42, 0},
        {"solid", 1, 1, 0x9F, 0x40, 0x02, 0, 1, 0x40, 0},
        {"area $11, odd status tested", 0x11, 3, 0x9F, 0x40, 0x02, 0, 3, 0x40, 0},
        {"area $11, even status not tested", 0x11, 2, 0x9F, 0x40, 0x02, 1, 2, 0x42, 0},
        {"zero speed stores the point", 1, 1, 0xA0, 0x40, 0x00, 1, 1, 0x40, 0},
        {"crossing on the scrolling axis flips the screen", 1, 1, 0xA0, 0xEF, 0x02, 1, 1, 0x01, 1},
        {"crossing refused: released", 1, 1, 0xA0, 0xEF, 0x02, 0, 0, 0xEF, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start(0x90);
        const bool horizontal = std::string(k.what).find("refused") != std::string::npos;
        poke(game::ScrollDirection, horizontal ? 2 : 0);
        poke(game::AreaNumber, k.area);
        poke(ext(0), k.status);
        poke(ext(7), 0);
        poke(rec(0), k.row);
        poke(rec(1), 0x80);
        poke(rec(2), k.speed_row);
        poke(rec(3), 0x00);
        poke(static_cast<uint16_t>(0x6000 + (k.row >> 3) * 32 + (0x80 >> 3)), k.tile);
        for (uint16_t z = 0x00; z <= 0x0B; ++z) poke(z, static_cast<uint8_t>(0xC0 + z));
        const testsupport::RamSnapshot before;
        run(func_FA1E);
        EXPECT_EQ(cpu.c, k.carry);
        // The slot's bytes and the work bytes: the tile test's position
        // ($02/$03/$0B) and room-RAM address ($04/$05), then the speeds in
        // $04/$05, the point ($08/$09/$0B) and the step's axis ($02).
        std::map<uint16_t, uint8_t> want = {{ext(0), k.status_after},
                                            {rec(0), k.row_after},
                                            {rec(1), 0x80},
                                            {ext(7), k.name_table_after}};
        const bool tile_test = !(k.area == 0x11 && (k.status & 1) == 0);
        if (tile_test) {
            const uint16_t at = static_cast<uint16_t>(0x6000 + (k.row >> 3) * 32 + (0x80 >> 3));
            want[0x02] = k.row;
            want[0x03] = 0x80;
            want[0x04] = at & 0xFF;
            want[0x05] = at >> 8;
            want[0x0B] = 0;
        }
        if (k.tile >= 0xA0 || !tile_test) {
            want[0x02] = horizontal ? 2 : 0;
            want[0x04] = k.speed_row;
            want[0x05] = 0x00;
            want[0x08] = k.carry ? k.row_after : k.row;
            want[0x09] = 0x80;
            want[0x0B] = k.name_table_after;
        }
        EXPECT_EQ(before.changes(), before.differing(want));
    }
}

TEST_F(SlotHelpers, HitTurnsIntoDestroyed) {
    poke(ext(0), 1);
    poke(rec(4), 0);
    run_writing(func_FA5B, {});
    EXPECT_EQ(cpu.a, 0);
    poke(rec(4), 0x24);
    run_writing(func_FA5B, {{ext(0), 5}, {rec(4), 0}});
    EXPECT_EQ(cpu.a, 5);
    cpu.c = 1;
    run_writing(func_FA18, {{ext(0), 0}});
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.c, 1);
}

// Every entry once; $F744 and $F74B by bank; the bank-7 views of the fixed bank.
TEST(EnemyRows, EveryEntryOnceAndPerBankCopies) {
    testsupport::reset_runtime();
    const uint16_t plain[] = {
        0xF345, 0xF351, 0xF37F, 0xF3AA, 0xF3B0, 0xF3B1, 0xF3BE, 0xF3E6, 0xF3FC, 0xF40A,
        0xF40D, 0xF410, 0xF416, 0xF421, 0xF423, 0xF42D, 0xF43E, 0xF483, 0xF499, 0xF49A,
        0xF49E, 0xF4A2, 0xF4A9, 0xF4B1, 0xF4B9, 0xF4BC, 0xF4BE, 0xF4D1, 0xF4DF, 0xF4EE,
        0xF4FF, 0xF510, 0xF515, 0xF518, 0xF51E, 0xF520, 0xF530, 0xF536, 0xF539, 0xF54D,
        0xF550, 0xF56B, 0xF56C, 0xF579, 0xF59D, 0xF5AA, 0xF5BD, 0xF5D1, 0xF5F9, 0xF5FD,
        0xF605, 0xF611, 0xF673, 0xF676, 0xF679, 0xF67A, 0xF682, 0xF68D, 0xF690, 0xF693,
        0xF699, 0xF6B8, 0xF6B9, 0xF6BD, 0xF6D1, 0xF6F0, 0xF6F1, 0xF6FD, 0xF711, 0xF720,
        0xF752, 0xF75B, 0xF7A0, 0xF7A1, 0xF7B1, 0xF7B3, 0xF7BA, 0xF7BD, 0xF7C9, 0xF7CA,
        0xF7D1, 0xF7E9, 0xF809, 0xF821, 0xF829, 0xF82A, 0xF93B, 0xF949, 0xF969, 0xF96A,
        0xF97C, 0xF97E, 0xF984, 0xF987, 0xF991, 0xF99D, 0xF9B0, 0xF9BC, 0xF9D0, 0xF9D1,
        0xFA10, 0xFA18, 0xFA1E, 0xFA20, 0xFA2D, 0xFA41, 0xFA49, 0xFA5B, 0xFA60, 0xFA6B,
        0xFA7D, 0xFA84, 0xFA91,
    };
    for (uint16_t addr : plain) {
        SCOPED_TRACE(addr);
        EXPECT_EQ(testsupport::program_rows_for(addr, DISPATCH_FIXED), 1);
        const RoutineFn fn = dispatch_lookup(addr, 0);
        ASSERT_NE(fn, nullptr);
        for (int bank = 1; bank < 8; ++bank) EXPECT_EQ(dispatch_lookup(addr, bank), fn);
    }
    const RoutineFn f744[] = {func_F744, func_F744_b1, func_F744_b2, func_F744_b3, func_F744_b4, func_F744_b5,
                              func_F744, func_F744};
    const RoutineFn f74b[] = {func_F74B, func_F74B_b1, func_F74B_b2, func_F74B_b3, func_F74B_b4, func_F74B_b5,
                              func_F74B, func_F74B};
    for (int bank = 0; bank < 8; ++bank) {
        EXPECT_EQ(dispatch_lookup(0xF744, bank), f744[bank]) << bank;
        EXPECT_EQ(dispatch_lookup(0xF74B, bank), f74b[bank]) << bank;
    }
    EXPECT_EQ(dispatch_lookup(0xB3FC, 7), static_cast<RoutineFn>(func_F3FC));
    EXPECT_EQ(dispatch_lookup(0xB43E, 7), static_cast<RoutineFn>(func_F43E));
    EXPECT_EQ(dispatch_lookup(0xB4A2, 7), static_cast<RoutineFn>(func_F4A2));
    EXPECT_EQ(dispatch_lookup(0xB4A9, 7), static_cast<RoutineFn>(func_F4A9));
    EXPECT_EQ(dispatch_lookup(0xB3FC, 7), static_cast<RoutineFn>(func_F3FC));
    EXPECT_EQ(dispatch_lookup(0xB43E, 7), static_cast<RoutineFn>(func_F43E));
    EXPECT_EQ(dispatch_lookup(0xB4A2, 7), static_cast<RoutineFn>(func_F4A2));
    EXPECT_EQ(dispatch_lookup(0xB4A9, 7), static_cast<RoutineFn>(func_F4A9));
    EXPECT_EQ(dispatch_lookup(0xB51E, 7), static_cast<RoutineFn>(func_F51E));
    EXPECT_EQ(dispatch_lookup(0xB5FD, 7), static_cast<RoutineFn>(func_F5FD));
    EXPECT_EQ(dispatch_lookup(0xB6D1, 7), static_cast<RoutineFn>(func_F6D1));
    EXPECT_EQ(dispatch_lookup(0xB7B1, 7), static_cast<RoutineFn>(func_F7B1));
    EXPECT_EQ(dispatch_lookup(0xB809, 7), static_cast<RoutineFn>(func_F809));
    EXPECT_EQ(dispatch_lookup(0xB9BC, 7), static_cast<RoutineFn>(func_F9BC));
    EXPECT_EQ(dispatch_lookup(0xB9D0, 7), static_cast<RoutineFn>(func_F9D0));
    EXPECT_EQ(dispatch_lookup(0xB3AD, 7), static_cast<RoutineFn>(func_B3AD_b7));
    EXPECT_EQ(game_enemies_dispatch.count, std::size(plain) + 12 + 12);
}

// The later entries the computed jumps reach, with the registers as their
// callers leave them: the motion bits from A shifted three times ($F679) or
// twice ($F67A), Y kept (no kind read); the delay cleared alone ($F693); the
// bottom release with A as found, not ScrollDirection, and X from
// ObjectSlot ($F520); the free upper slot search from Y ($F8EB) or from the
// one after Y ($F8F0). Every byte each writes and A/X/Y.
TEST_F(SlotHelpers, LaterEntriesTakeTheRegistersAsFound) {
    const auto status_at = [](uint8_t slot) { return static_cast<uint16_t>(game::EnemyExtTable + slot); };
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, x, y;
        std::map<uint16_t, uint8_t> writes;
        uint8_t a_out, x_out, y_out;
    };
    const Case cases[] = {
        {"$F679", func_F679, 0x1B, SLOT, 0x3B, {{ext(0x0F), 0xC0}}, 0xC0, SLOT, 0x3B},
        {"$F67A", func_F67A, 0x1B, SLOT, 0x3B, {{ext(0x0F), 0x40}}, 0x40, SLOT, 0x3B},
        {"$F693", func_F693, 0x55, SLOT, 0x3B, {{ext(4), 0x00}}, 0x00, SLOT, 0x3B},
        {"$F520, A 2 with vertical scrolling: freed", func_F520, 0x02, 0x00, 0x3B, {{ext(0), 0x00}}, 0x00, SLOT,
         0x3B},
        {"$F520, A 1 with horizontal scrolling: kept", func_F520, 0x01, 0x00, 0x3B, {}, 0x01, SLOT, 0x3B},
        {"$F8EB from $90", func_F8EB, 0x55, 0x00, 0x90, {}, 0x00, 0x00, 0x90},
        {"$F8F0 from $90", func_F8F0, 0x55, 0x00, 0x90, {}, 0x00, 0x00, 0xA0},
        {"$F8EB from $B0: none free", func_F8EB, 0x55, 0x00, 0xB0, {}, 0xC0, 0x00, 0xC0},
        {"$F8F0 from $80", func_F8F0, 0x55, 0x00, 0x80, {}, 0x00, 0x00, 0x90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        poke(ext(0), 2);
        poke(ext(4), 0x07);
        poke(ext(5), 0x10);
        poke(ext(6), 0x11);
        poke(ext(0x0F), 0x3F);
        poke(rec(0), 0xEE);
        poke(game::ScrollDirection, k.fn == static_cast<RoutineFn>(func_F520) && k.a == 2 ? 0 : 3);
        for (uint8_t slot : {0x60, 0x70, 0x80, 0xB0}) poke(status_at(slot), 1);
        cpu.a = k.a;
        cpu.y = k.y;
        run_writing(k.fn, k.writes, k.x);
        EXPECT_EQ(cpu.a, k.a_out);
        EXPECT_EQ(cpu.x, k.x_out);
        EXPECT_EQ(cpu.y, k.y_out);
    }
}

// The rest-frame flag's later entries: the flags in A ($B3AD, the bank-7
// entry at $F3AD; flags not reread), the shifted flags in Y ($F3B0), the offset to
// divide in A ($F3B1: its slot number, not X's); the common end's held
// colour ($F421) with X from ObjectSlot. Every byte written, A/X/Y, carry.
TEST_F(SlotHelpers, RestFrameAndColourEntriesTakeTheRegistersAsFound) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, x, y, frame;
        std::map<uint16_t, uint8_t> writes;
        uint8_t a_out, y_out;
    };
    const Case cases[] = {
        {"$B3AD, odd frame", func_B3AD_b7, 0x5A, SLOT, 0x3B, 0x01, {{rec(5), 0x5A}}, 0x5A, 0x68},
        {"$B3AD, even frame", func_B3AD_b7, 0x5A, SLOT, 0x3B, 0x00, {{rec(5), 0x1A}}, 0x1A, 0x68},
        {"$F3B0", func_F3B0, 0x77, SLOT, 0x68, 0x01, {{rec(5), 0x5A}}, 0x5A, 0x68},
        {"$F3B1, offset $37", func_F3B1, 0x37, SLOT, 0x68, 0x00, {{rec(5), 0x5A}}, 0x5A, 0x68},
        {"$F421", func_F421, 0x55, 0x00, 0x3B, 0x00, {{0x6B, 0xA3}, {rec(4), 0}, {rec(0x0E), 0}}, 0x00, 0x3B},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        poke(ext(0), 0);  // status 0: no drawing at the common end
        poke(rec(4), 0x38);
        poke(rec(5), 0x00);
        poke(rec(0x0E), 0x0B);
        poke(0x6B, 0x11);
        poke(game::FrameCounter, k.frame);
        cpu.a = k.a;
        cpu.y = k.y;
        cpu.c = 1;
        run_writing(k.fn, k.writes, k.x);
        EXPECT_EQ(cpu.a, k.a_out);
        EXPECT_EQ(cpu.x, SLOT);
        EXPECT_EQ(cpu.y, k.y_out);
        if (k.fn != static_cast<RoutineFn>(func_F421)) {
            EXPECT_EQ(cpu.c, 0);
        }
    }
}

// The move by velocity's later entries, each with the registers and work
// bytes the instructions before it leave, end as the move does from its
// start: $FA20 with the area number in A (from a caller, not AreaNumber:
// the scenarios differ in AreaNumber only, which neither run writes), $FA2D
// with the tile's room-RAM address in $04/$05 and the tile test's position
// in $02/$03/$0B, $FA84 (the address of the position) with X and $02 set.
// The same RAM outside the stack page, A/X/Y and the carry.
TEST_F(SlotHelpers, MoveByVelocityLaterEntriesEndAsTheMove) {
    struct Case {
        const char* what;
        RoutineFn entry, start;
        uint8_t area_start, area_entry, a, status, tile;
        bool work_bytes;  // $02-$05 and $0B as the position's address leaves them
    };
    const Case cases[] = {
        {"$FA20, area $11 in A, even status", func_FA20, func_FA1E, 0x11, 0x01, 0x11, 2, 0x9F, false},
        {"$FA20, area 1 in A, even status", func_FA20, func_FA1E, 0x01, 0x11, 0x01, 2, 0x9F, false},
        {"$FA2D, solid", func_FA2D, func_FA1E, 0x01, 0x01, 0x55, 1, 0x9F, true},
        {"$FA2D, passable", func_FA2D, func_FA1E, 0x01, 0x01, 0x55, 1, 0xA0, true},
        {"$FA84", func_FA84, func_FA7D, 0x01, 0x01, 0x55, 1, 0xA0, false},
    };
    constexpr uint8_t ROW = 0x40;
    const uint16_t at = static_cast<uint16_t>(0x6000 + (ROW >> 3) * 32 + (0x80 >> 3));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y, c;
        };
        auto end_from = [&](bool entry) {
            start(0x90);
            poke(game::ScrollDirection, 0);
            poke(game::AreaNumber, entry ? k.area_entry : k.area_start);
            poke(ext(0), k.status);
            poke(ext(7), 0);
            poke(rec(0), ROW);
            poke(rec(1), 0x80);
            poke(rec(2), 0x02);
            poke(rec(3), 0x00);
            poke(at, k.tile);
            for (uint16_t z = 0x00; z <= 0x0B; ++z) poke(z, static_cast<uint8_t>(0xC0 + z));
            cpu.a = 0x55;
            uint8_t x = 0x00;
            if (entry) {
                cpu.a = k.a;
                if (k.work_bytes) {
                    poke(0x02, ROW);
                    poke(0x03, 0x80);
                    poke(0x04, at & 0xFF);
                    poke(0x05, at >> 8);
                    poke(0x0B, 0);
                }
                if (k.entry == static_cast<RoutineFn>(func_FA84)) {
                    poke(0x02, ROW);
                    x = SLOT;
                }
            }
            if (k.start == static_cast<RoutineFn>(func_FA1E)) x = SLOT;
            run(entry ? k.entry : k.start, x);
            End end{{}, cpu.a, cpu.x, cpu.y, cpu.c};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000) && a != game::AreaNumber)
                    end.ram.push_back(bus_read(static_cast<uint16_t>(a)));
            testsupport::reset_runtime();
            return end;
        };
        const End want = end_from(false);
        const End got = end_from(true);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.c, want.c);
    }
}

}  // namespace
}  // namespace test_slot_helpers
