// The pair object: the rise of a touched enabled half, the block writes by
// status under an empty and a full write buffer, and the row of eight block
// records.
#include <map>

#include "tests/game/objects/objects_fixture.h"

namespace test_pair {
namespace {

using namespace objtest;

constexpr uint16_t STATUS = 0x0360;
constexpr uint16_t BUFFER_COUNT = 0x07A0;
constexpr uint8_t TILE = 0xAB;

testsupport::InesBuilder image() {
    testsupport::InesBuilder b;
    const int f = b.fixed_bank();
    b.put(f, 0xDA39, {0x88, 0x68, 0x65, 0x66});
    // Room-RAM addresses of the four blocks: low bytes, then high bytes.
    b.put(f, 0xDAD2, {0x04, 0x25, 0x46, 0x67, 0x60, 0x61, 0x62, 0x63});
    b.put(AREA_BANK, 0x97AF + 2 * 9, {0x00, 0x9A});
    b.put(AREA_BANK, 0x9A00, {0x11, TILE});
    b.put(AREA_BANK, 0x860B + 2 * 0x65, {0x00, 0x9B});  // half 0: one tile
    b.put(AREA_BANK, 0x860B + 2 * 0x66, {0x10, 0x9B});  // half 1: none
    b.put(AREA_BANK, 0x9B00, {0x00, 0x04, 0x04, 0x42, 0xFF});
    b.put(AREA_BANK, 0x9B10, {0x00, 0x04, 0x04, 0xFF});
    return b;
}

void boot_pair(uint8_t status, uint8_t flag0, uint8_t flag1) {
    boot(image());
    mem(STATUS) = status;
    mem(0x687B) = flag0, mem(0x687C) = flag1;
    mem(0x0364) = 1, mem(0x0365) = 1;
    mem(0x036F) = flag0 & 0x80 ? 0x50 : 0x60;
    mem(0x0370) = flag1 & 0x80 ? 0x30 : 0x40;
    mem(game::FrameCounter) = 1;
    mem(0x0054) = 0;
}

bool frame() { return call(func_D9D4); }
bool written(int block) { return mem(static_cast<uint16_t>(0x6004 + 0x121 * block)) == TILE; }

using Pair = ObjectsTest;

TEST_F(Pair, RiseOfATouchedHalf) {
    boot_pair(3, 0x01, 0x00);
    int frames = 0, sounds = 0;
    mem(0x0366) = 1;  // half 0 touched
    mem(0x0367) = 1;  // half 1 (not enabled) too
    while (mem(0x0364) != 0x83 && frames < 40) {
        mem(0x0683) = 0x04;  // another part's request, kept
        ASSERT_FALSE(frame());
        EXPECT_EQ(mem(0x0683) & ~0x10, 0x04);
        sounds += mem(0x0683) == 0x14;
        EXPECT_EQ(mem(0x0366), 0);  // touches are cleared every frame
        EXPECT_EQ(mem(0x0367), 0);
        if (frames == 0) {
            EXPECT_EQ(mem(0x036F), 0x5F);
        }
        mem(0x0366) = 1;  // touches during the rise are ignored
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(mem(0x036F), 0x50);
    EXPECT_EQ(mem(0x687B), 0x82);
    EXPECT_EQ(mem(0x0370), 0x40);  // the half with flag 0 never moves
    EXPECT_EQ(mem(0x0365), 1);
    EXPECT_TRUE(written(0));
    EXPECT_TRUE(written(2));
    EXPECT_FALSE(written(1));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Pair, BlockWritesByStatus) {
    struct Case {
        const char* what;
        uint8_t status, flag0, flag1, buffer;
        uint8_t status_after;
        bool b0, b1, b2, b3;
    } cases[] = {
        {"base blocks and one done block", 1, 0x82, 0x00, 0, 3, true, true, true, false},
        {"base blocks, none done", 1, 0x01, 0x00, 0, 2, true, true, false, false},
        {"full buffer", 1, 0x82, 0x82, 31, 1, false, false, false, false},
        {"both done blocks", 2, 0x82, 0x82, 0, 3, false, false, true, true},
        {"no done half", 2, 0x01, 0x00, 0, 2, false, false, false, false},
        {"no object", 0, 0x82, 0x82, 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_pair(c.status, c.flag0, c.flag1);
        mem(BUFFER_COUNT) = c.buffer;
        mem(0x0056) = 1;  // no block records
        mem(game::OamIndex) = 0x10;
        ASSERT_FALSE(frame());
        EXPECT_EQ(mem(STATUS), c.status_after);
        EXPECT_EQ(written(0), c.b0);
        EXPECT_EQ(written(1), c.b1);
        EXPECT_EQ(written(2), c.b2);
        EXPECT_EQ(written(3), c.b3);
        if (c.status == 0) {
            EXPECT_EQ(mem(game::OamIndex), 0x10);  // not drawn
        }
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The eight records start once, in the first frame without a pending scroll.
TEST_F(Pair, RowOfBlockRecords) {
    boot_pair(3, 0x82, 0x82);
    mem(0x036C) = 1;
    mem(0x0056) = 1;
    ASSERT_FALSE(frame());
    EXPECT_EQ(mem(0x0500), 0);
    mem(0x0056) = 0;
    ASSERT_FALSE(frame());
    EXPECT_EQ(mem(0x0054), 0x82);
    for (int k = 0; k < 8; ++k) {
        const uint16_t rec = static_cast<uint16_t>(0x0500 + 0x70 - 0x10 * k);
        const uint8_t y = static_cast<uint8_t>(8 - k);
        SCOPED_TRACE(k);
        EXPECT_EQ(mem(rec), 3);
        EXPECT_EQ(mem(rec + 7), 2 * y);
        EXPECT_EQ(mem(rec + 8), 2 * y + 8);
        EXPECT_EQ(mem(rec + 9), 0x66);
        EXPECT_EQ(mem(rec + 0x0A), 4);
    }
    mem(0x0570) = 0;
    ASSERT_FALSE(frame());
    EXPECT_EQ(mem(0x0570), 0);  // once per set-up
}

// One block write: the request record in aux slot $C0 (block 9 at the
// block's address on the name table's image), the tile in room RAM and its
// entry in the write buffer; ObjectSlot back on the pair.
TEST_F(Pair, BlockWriteRequest) {
    struct Case {
        uint8_t block, name_table;
        uint16_t room;
    } cases[] = {{1, 1, 0x6525}, {3, 0, 0x6367}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        boot_pair(1, 0x01, 0x00);
        mem(0x036C) = c.name_table;
        mem(BUFFER_COUNT) = 3;
        mem(game::ObjectSlot) = 0x20;
        cpu.y = c.block;
        cpu.x = 0x61;  // as the rise step leaves it
        cpu.a = 0x5A;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DAB0));
        const uint8_t high = static_cast<uint8_t>(c.room >> 8), low = static_cast<uint8_t>(c.room);
        // The screen address: room RAM $60-$63 to $20-$23, $64-$67 to $2C-$2F.
        const uint8_t screen = static_cast<uint8_t>((high & 0x04 ? high | 0x0C : high) & 0x2F);
        EXPECT_EQ(before.changes(),
                  before.differing({{0x05C3, 0x09}, {0x05C8, low}, {0x05C9, high}, {c.room, TILE},
                                    {game::ObjectSlot, 0x60},
                                    // the write's work bytes
                                    {0x00, static_cast<uint8_t>(low + 0x20)}, {0x01, screen}, {0x02, 0x00},
                                    {0x03, 0x9A}, {0x04, 0}, {0x05, 1}, {0x06, 1}, {0x10, 2}, {0x11, 0x20},
                                    {0x1B, 1},
                                    // address, one tile across, the tile, the terminator
                                    {BUFFER_COUNT, 7}, {BUFFER_COUNT + 4, screen}, {BUFFER_COUNT + 5, low},
                                    {BUFFER_COUNT + 6, 1}, {BUFFER_COUNT + 7, TILE}, {BUFFER_COUNT + 8, 0}}));
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

// The entries inside the half's step and the block write, as the dispatch
// reaches them: each runs on from its own instruction with the registers and
// flags it is entered with.
TEST_F(Pair, EntriesInsideTheHalfStepAndTheBlockWrite) {
    // $DAB9: A is the name table; the low address byte stays as it was.
    boot_pair(1, 0x01, 0x00);
    mem(0x036C) = 0;
    mem(0x05C8) = 0x25;
    cpu.a = 1, cpu.x = 0x61, cpu.y = 1;
    ASSERT_FALSE(call(func_DAB9));
    EXPECT_EQ(mem(0x05C8), 0x25);
    EXPECT_EQ(mem(0x05C9), 0x65);
    EXPECT_EQ(mem(0x05C3), 0x09);
    EXPECT_EQ(mem(0x6525), TILE);
    EXPECT_EQ(mem(game::ObjectSlot), 0x60);

    // $DAD1: the RTS alone.
    boot_pair(1, 0x01, 0x00);
    cpu.a = 0x5A, cpu.x = 0x61, cpu.y = 3;
    testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_DAD1));
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    EXPECT_EQ(cpu.a, 0x5A);

    // $DA4C: Z set ends the rise step; clear, the half rises one row.
    for (uint8_t z : {1, 0}) {
        SCOPED_TRACE(int(z));
        boot_pair(3, 0x01, 0x01);
        mem(0x0370) = 0x42;
        cpu.x = 0x61, cpu.a = 0x5A, cpu.y = 0x0B;
        cpu.z = z;
        before.retake();
        ASSERT_FALSE(call(func_DA4C));
        std::map<uint16_t, uint8_t> want;
        if (!z) want = before.differing({{0x0365, 0x02}, {0x0370, 0x41}});
        EXPECT_EQ(before.changes(), want);
    }

    // $DA2D: flags of an enabled half on an even frame: not drawn; Z set
    // (no flag): drawn.
    for (uint8_t z : {0, 1}) {
        SCOPED_TRACE(int(z));
        boot_pair(3, 0x01, 0x82);
        mem(0x0056) = 1;
        ASSERT_FALSE(frame());  // an odd frame places the halves
        mem(0x0363) = 0x65;     // half 0's frame: one tile
        mem(game::FrameCounter) = 0;
        mem(game::OamIndex) = 0;
        cpu.x = 0x60, cpu.a = 0x5A, cpu.y = 0x00;
        cpu.z = z, cpu.n = 0;
        ASSERT_FALSE(call(func_DA2D));
        EXPECT_EQ(mem(game::OamIndex), z ? 4 : 0);
    }

    // $DA20 (A = X) and $DA21 (A as it is): the frame of half A AND 1.
    struct Case {
        RoutineFn fn;
        uint8_t x, a, frame;
    } cases[] = {{func_DA20, 0x60, 0x61, 0x65}, {func_DA21, 0x60, 0x61, 0x66}};
    for (const Case& c : cases) {
        boot_pair(3, 0x01, 0x01);
        mem(game::FrameCounter) = 0;
        cpu.x = c.x, cpu.a = c.a, cpu.y = 0x0B;
        ASSERT_FALSE(call(c.fn));
        EXPECT_EQ(mem(0x0363), c.frame);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// The records start only when both halves are done and the row has not
// started, with no scroll pending; the start flag keeps the halves' AND.
TEST_F(Pair, BlockRecordsNeedBothHalvesDone) {
    struct Case {
        uint8_t flag0, flag1, started, scroll;
        bool records;
    } cases[] = {
        {0xC2, 0x83, 0x00, 0, true},  {0xC2, 0x01, 0x00, 0, false}, {0x01, 0x83, 0x00, 0, false},
        {0xC2, 0x83, 0x82, 0, false}, {0xC2, 0x83, 0x00, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.flag0) << "/" << int(c.flag1) << "/" << int(c.started));
        boot_pair(3, c.flag0, c.flag1);
        mem(0x036C) = 1;
        mem(0x0054) = c.started;
        mem(0x0056) = c.scroll;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_DADA));
        std::map<uint16_t, uint8_t> want;
        if (c.records) {
            want[0x0054] = 0x82;
            for (int k = 0; k < 8; ++k) {
                const uint16_t rec = static_cast<uint16_t>(0x0500 + 0x70 - 0x10 * k);
                const uint8_t y = static_cast<uint8_t>(8 - k);
                want[rec] = 3;
                want[rec + 7] = static_cast<uint8_t>(2 * y);
                want[rec + 8] = static_cast<uint8_t>(2 * y + 8);
                want[rec + 9] = 0x66;
                want[rec + 0x0A] = 4;
            }
        }
        EXPECT_EQ(before.changes(), want);
        EXPECT_EQ(cpu.s, 0xFD);
    }
}

TEST_F(Pair, EnabledHalvesBlink) {
    for (uint8_t counter : {0, 1}) {
        boot_pair(3, 0x01, 0x82);
        mem(0x0056) = 1;
        mem(game::FrameCounter) = counter;
        mem(0x036B) = 0x77;
        mem(game::OamIndex) = 0;
        ASSERT_FALSE(frame());
        // Half 0 (enabled) is drawn on odd frames only, half 1 (done) always.
        EXPECT_EQ(mem(game::OamIndex), counter ? 4 : 0);
        EXPECT_EQ(mem(0x0363), 0x66);
        EXPECT_NE(mem(0x036B), 0x77);
    }
}

}  // namespace
}  // namespace test_pair
