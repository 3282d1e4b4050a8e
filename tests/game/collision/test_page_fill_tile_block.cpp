// The page fill (order of the writes, the bytes it leaves, its entry with
// the value already pushed), the tile-block write (room RAM, the queued
// records, the refusal when the buffer is nearly full, the block-number
// wrap, a block cut by the buffer's limit) and the name-table address split.
#include <map>
#include <vector>

#include "game/core/routines.h"
#include "tests/game/collision/collision_fixture.h"

namespace {

using namespace collisiontest;
using testsupport::BusAccess;

class PageFill : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { done(); }
};

TEST_F(PageFill, FillsPagesFromTheLastDown) {
    for (int k = 0; k < 0x400; ++k) poke(static_cast<uint16_t>(0x6000 + k), 0x00);
    poke(0x6400, 0x11);
    cpu.a = 0xFF;
    cpu.x = 0x60;
    cpu.y = 0x63;
    testsupport::bus_record_start();
    EXPECT_EQ(run(func_F01C), 6u + 24 + 4 * (256 * 10 + 255 * 2) + 4 * 9 + 3 * 2 + 6);
    const std::vector<BusAccess> writes = testsupport::bus_record_stop();
    ASSERT_EQ(writes.size(), 0x400u);
    EXPECT_EQ(writes[0], (BusAccess{'W', 0x6300, 0xFF}));
    EXPECT_EQ(writes[1], (BusAccess{'W', 0x63FF, 0xFF}));
    EXPECT_EQ(writes[255], (BusAccess{'W', 0x6301, 0xFF}));
    EXPECT_EQ(writes[256], (BusAccess{'W', 0x6200, 0xFF}));
    EXPECT_EQ(writes[0x3FF], (BusAccess{'W', 0x6001, 0xFF}));
    for (int k = 0; k < 0x400; ++k) ASSERT_EQ(ram(static_cast<uint16_t>(0x6000 + k)), 0xFF);
    EXPECT_EQ(ram(0x6400), 0x11);
    EXPECT_EQ(ram(game::Pointer0), 0x00);
    EXPECT_EQ(ram(game::Pointer0 + 1), 0x5F);
    EXPECT_EQ(cpu.a, 0xFF);
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.n, 0);
}

TEST_F(PageFill, OnePageWhenFirstIsLast) {
    for (int k = 0; k < 0x300; ++k) poke(static_cast<uint16_t>(0x6A00 + k), 0x00);
    cpu.a = 0x3C;
    cpu.x = 0x6B;
    cpu.y = 0x6B;
    run(func_F01C);
    for (int k = 0; k < 0x300; ++k) ASSERT_EQ(ram(static_cast<uint16_t>(0x6A00 + k)), k / 256 == 1 ? 0x3C : 0) << k;
    EXPECT_EQ(ram(game::Pointer0 + 1), 0x6A);
}

// $F01D takes the value that its caller pushed before jumping there.
void fill_with_pushed_value() {
    ROUTINE();
    lda_imm(0x5E);
    pha();
    lda_imm(0x00);
    ldx_imm(0x70);
    ldy_imm(0x70);
    return jmp_to(func_F01D);
}

TEST_F(PageFill, EntryWithTheValuePushed) {
    run(fill_with_pushed_value);
    EXPECT_EQ(ram(0x7000), 0x5E);
    EXPECT_EQ(ram(0x70FF), 0x5E);
    EXPECT_EQ(cpu.a, 0x5E);
}

// The later entries, as the room builder's computed jumps reach them, each
// with what the instructions before it leave: the value pushed (up to
// $F024), the first page in A ($F01E-$F021, the last page from Y at $F01E,
// from $01 after it), the count in X (from $F024), the index in Y ($F027 on).
// Registers no entry reads hold values that would show.
struct FillEntry {
    const char* what;
    RoutineFn entry;
    bool pushed;
    uint8_t a, x, y, c, z, pointer_low, pointer_high;
    uint16_t first, last;  // the bytes written, $70xx
};
const FillEntry* fill_entry;

void enter_fill() {
    ROUTINE();
    const FillEntry& e = *fill_entry;
    if (e.pushed) {
        lda_imm(0x5E);
        pha();
    }
    cpu.a = e.a;
    cpu.x = e.x;
    cpu.y = e.y;
    cpu.c = e.c;
    cpu.z = e.z;
    return jmp_to(e.entry);
}

TEST_F(PageFill, LaterEntriesRunFromTheirPlace) {
    const FillEntry entries[] = {
        {"$F01E", func_F01E, true, 0x70, 0x3B, 0x70, 1, 0, 0x55, 0x44, 0x7000, 0x70FF},
        {"$F020", func_F020, true, 0x70, 0x3B, 0x3B, 1, 0, 0x55, 0x70, 0x7000, 0x70FF},
        {"$F021", func_F021, true, 0x70, 0x3B, 0x3B, 0, 0, 0x55, 0x70, 0x7000, 0x70FF},
        {"$F024", func_F024, true, 0x3B, 0xFF, 0x3B, 1, 0, 0x55, 0x70, 0x7000, 0x70FF},
        {"$F025", func_F025, false, 0x5E, 0xFF, 0x3B, 1, 0, 0x55, 0x70, 0x7000, 0x70FF},
        {"$F027", func_F027, false, 0x5E, 0xFF, 0x00, 1, 0, 0x55, 0x70, 0x7000, 0x70FF},
        {"$F029", func_F029, false, 0x5E, 0xFF, 0x10, 1, 0, 0x00, 0x70, 0x7001, 0x7010},
        {"$F02B", func_F02B, false, 0x5E, 0xFF, 0x10, 1, 0, 0x00, 0x70, 0x7001, 0x700F},
        {"$F02C, Z clear", func_F02C, false, 0x5E, 0xFF, 0x10, 1, 0, 0x00, 0x70, 0x7001, 0x7010},
        {"$F02C, Z set", func_F02C, false, 0x5E, 0xFF, 0x10, 1, 1, 0x00, 0x70, 1, 0},
    };
    for (const FillEntry& e : entries) {
        SCOPED_TRACE(e.what);
        TearDown();
        SetUp();
        for (int k = 0; k < 0x300; ++k) poke(static_cast<uint16_t>(0x6F00 + k), 0x00);
        poke(game::Pointer0, e.pointer_low);
        poke(game::Pointer0 + 1, e.pointer_high);
        fill_entry = &e;
        const testsupport::RamSnapshot before;
        run(enter_fill);
        std::map<uint16_t, uint8_t> want = {{game::Pointer0, e.pointer_low == 0x55 ? 0x00 : e.pointer_low},
                                            {game::Pointer0 + 1, 0x6F}};
        for (uint16_t a = e.first; a >= e.first && a <= e.last; ++a) want[a] = 0x5E;
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(cpu.a, 0x5E);
        EXPECT_EQ(cpu.x, 0);
        EXPECT_EQ(cpu.y, e.z ? e.y : 0);  // Z set at $F02C: no index step
    }
}

// --- tile-block write -----------------------------------------------------------

constexpr uint8_t SLOT = 0x10;
constexpr uint16_t BLOCK_DATA = 0x9800;

class TileBlock : public ::testing::Test {
protected:
    void SetUp() override { start({0x22, 0xA0, 0xA1, 0xB0, 0xB1}); }
    void TearDown() override { done(); }

    // Block 5 of the area bank is `block`; the record in SLOT asks for block
    // `number` at room-RAM address $6123.
    void start(const std::vector<uint8_t>& block, uint8_t number = 0x05, uint8_t high = 0x61) {
        testsupport::InesBuilder image = area_image();
        image.put(AREA_BANK, game::TileBlockPointers + 2 * 5, {BLOCK_DATA & 0xFF, BLOCK_DATA >> 8});
        image.put(AREA_BANK, BLOCK_DATA, block);
        fresh(image);
        poke(game::ObjectSlot, SLOT);
        poke(game::AuxObjectTable + SLOT + 3, number);
        poke(game::AuxObjectTable + SLOT + 8, 0x23);
        poke(game::AuxObjectTable + SLOT + 9, high);
        poke(game::PpuWriteBuffer, 0);
    }

    static std::vector<uint8_t> queued(int from, int count) {
        std::vector<uint8_t> out;
        for (int k = 0; k < count; ++k) out.push_back(ram(static_cast<uint16_t>(game::PpuWriteBuffer + 1 + from + k)));
        return out;
    }

    testsupport::TempDir dir;  // the queueing leaves a stack-check record
};

TEST_F(TileBlock, WritesRoomRamAndQueuesOneRecordPerRow) {
    struct Case {
        uint8_t number, high, ppu_high;
    };
    for (const Case& k : {Case{0x05, 0x61, 0x21}, Case{0x85, 0x61, 0x21}, Case{0x05, 0x65, 0x2D}}) {
        start({0x22, 0xA0, 0xA1, 0xB0, 0xB1}, k.number, k.high);
        cpu.c = 1;
        run(func_FEDC);
        EXPECT_EQ(cpu.c, 0);
        const uint16_t room = static_cast<uint16_t>(k.high << 8 | 0x23);
        EXPECT_EQ(ram(room), 0xA0);
        EXPECT_EQ(ram(room + 1), 0xA1);
        EXPECT_EQ(ram(room + 2), 0xFF);
        EXPECT_EQ(ram(room + 0x20), 0xB0);
        EXPECT_EQ(ram(room + 0x21), 0xB1);
        EXPECT_EQ(ram(game::PpuWriteBuffer), 10);
        EXPECT_EQ(queued(0, 11), (std::vector<uint8_t>{k.ppu_high, 0x23, 0x02, 0xA0, 0xA1, k.ppu_high, 0x43, 0x02,
                                                        0xB0, 0xB1, 0x00}));
        EXPECT_EQ(ram(game::PpuBufferReady), 1);
        EXPECT_EQ(ram(0x11), 0x40);
        EXPECT_EQ(ram(0x10), 5);
        EXPECT_EQ(ram(0x04), 0);
        EXPECT_EQ(ram(game::Pointer0), 0x63);
        EXPECT_EQ(ram(game::Pointer0 + 1), k.ppu_high);
    }
}

// 30 bytes queued: still written; 31: refused with the carry set, nothing
// touched, $00/$01 included.
TEST_F(TileBlock, RefusesWhenTheBufferHoldsThirtyOneBytes) {
    for (uint8_t count : {30, 31}) {
        start({0x22, 0xA0, 0xA1, 0xB0, 0xB1});
        poke(game::PpuWriteBuffer, count);
        poke(game::Pointer0, 0x12);
        poke(game::Pointer0 + 1, 0x34);
        cpu.c = count == 30;
        run(func_FEDC);
        EXPECT_EQ(cpu.c, count == 31);
        EXPECT_EQ(ram(0x6123), count == 30 ? 0xA0 : 0xFF);
        EXPECT_EQ(ram(game::PpuWriteBuffer), count == 30 ? 40 : 31);
        if (count == 31) {
            EXPECT_EQ(ram(game::Pointer0), 0x12);
            EXPECT_EQ(ram(game::Pointer0 + 1), 0x34);
        }
    }
}

// Three rows of 15 from a count of 30: the third record would pass the
// appenders' limit and is dropped; room RAM has the whole block, carry clear.
TEST_F(TileBlock, BufferLimitDropsARowButTheWriteSucceeds) {
    std::vector<uint8_t> block = {0x3F};
    for (int k = 0; k < 45; ++k) block.push_back(static_cast<uint8_t>(0x40 + k));
    start(block);
    poke(game::PpuWriteBuffer, 30);
    run(func_FEDC);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(ram(game::PpuWriteBuffer), 66);
    EXPECT_EQ(queued(30, 3), (std::vector<uint8_t>{0x21, 0x23, 0x0F}));
    EXPECT_EQ(queued(48, 3), (std::vector<uint8_t>{0x21, 0x43, 0x0F}));
    EXPECT_EQ(queued(66, 1), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(ram(0x6123 + 0x40), 0x40 + 30);
    EXPECT_EQ(ram(0x6123 + 0x40 + 14), 0x40 + 44);
}

TEST_F(TileBlock, AddressSplit) {
    struct Case {
        uint8_t low, high, row, column;
    };
    for (const Case& k : {Case{0x6B, 0x21, 0x58, 0x58}, Case{0xE5, 0x23, 0xF8, 0x28}, Case{0x6B, 0x25, 0x58, 0x58}}) {
        poke(game::Pointer0, k.low);
        poke(game::Pointer0 + 1, k.high);
        run(func_FF3C);
        EXPECT_EQ(ram(0x02), k.row);
        EXPECT_EQ(ram(0x03), k.column);
        EXPECT_EQ(cpu.a, k.column);
        EXPECT_EQ(cpu.y, k.low);
    }
}

// The later entries of the block write, the block pointer and the address
// split, as the room builder's computed jumps reach them: each entered with
// what the instructions before it leave on the two-row block's path (run
// here, the first row's tile loop included) ends as its routine entered at
// the start: the same RAM outside the stack page, A/X/Y and the carry.
struct BlockEntry {
    uint16_t label;
    RoutineFn entry, start;
};
const BlockEntry* block_entry;

void block_before() {
    const uint16_t stop = block_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    if (block_entry->start == static_cast<RoutineFn>(func_FECC)) {
        lda_absx(game::AuxObjectTable + 3);
        asl_a();
        tay();
        lda_absy(game::TileBlockPointers);
        sta_zp(0x02);
        UNTIL(0xFED6)
        lda_absy(game::TileBlockPointers + 1);
        UNTIL(0xFED9)
        sta_zp(0x03);
        UNTIL(0xFEDB)
    } else if (block_entry->start == static_cast<RoutineFn>(func_FF3C)) {
        lda_zp(game::Pointer0);
        tay();
        and_imm(0xE0);
        sta_zp(0x02);
        lda_zp(game::Pointer0 + 1);
        UNTIL(0xFF45)
        lsr_a();
        UNTIL(0xFF46)
        ror_zp(0x02);
        UNTIL(0xFF48)
        lsr_a();
        UNTIL(0xFF49)
    } else {
        lda_abs(game::PpuWriteBuffer);
        cmp_imm(0x1F);
        ldx_zp(game::ObjectSlot);
        UNTIL(0xFEE5)
        lda_absx(game::AuxObjectTable + 8);
        UNTIL(0xFEE8)
        sta_zp(game::Pointer0);
        lda_absx(game::AuxObjectTable + 9);
        sta_zp(game::Pointer0 + 1);
        EXPECT_FALSE(jsr(0xFEEF, func_FECC));
        ldy_imm(0x00);
        sty_zp(0x11);
        UNTIL(0xFEF6)
        lda_indy(0x02);
        tax();
        EXPECT_FALSE(jsr(0xFEF9, func_C2BF));
        UNTIL(0xFEFC)
        sta_zp(0x04);
        txa();
        and_imm(0x0F);
        UNTIL(0xFF01)
        sta_zp(0x05);
        UNTIL(0xFF03)
        iny();
        UNTIL(0xFF04)
        sty_zp(0x10);
        UNTIL(0xFF06)
        ldx_zp(0x05);
        UNTIL(0xFF08)
        ldy_zp(0x10);
        UNTIL(0xFF0A)
        for (int k = 0; k < 2; ++k) {
            if (k) ldy_zp(0x10);
            lda_indy(0x02);
            inc_zp(0x10);
            ldy_zp(0x11);
            sta_indy(game::Pointer0);
            inc_zp(0x11);
            dex();
        }
        lda_zp(0x11);
        clc();
        adc_imm(0x20);
        sec();
        sbc_zp(0x05);
        sta_zp(0x11);
        UNTIL(0xFF21)
    }
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_block() {
    ROUTINE();
    block_before();
    return jmp_to(block_entry->entry);
}

TEST_F(TileBlock, LaterEntriesEndAsTheirRoutine) {
    const BlockEntry entries[] = {
        {0xFEE5, func_FEE5, func_FEDC}, {0xFEE8, func_FEE8, func_FEDC}, {0xFEF6, func_FEF6, func_FEDC},
        {0xFEFC, func_FEFC, func_FEDC}, {0xFF01, func_FF01, func_FEDC}, {0xFF03, func_FF03, func_FEDC},
        {0xFF04, func_FF04, func_FEDC}, {0xFF06, func_FF06, func_FEDC}, {0xFF08, func_FF08, func_FEDC},
        {0xFF0A, func_FF0A, func_FEDC}, {0xFF21, func_FF21, func_FEDC}, {0xFED6, func_FED6, func_FECC},
        {0xFED9, func_FED9, func_FECC}, {0xFEDB, func_FEDB, func_FECC}, {0xFF45, func_FF45, func_FF3C},
        {0xFF46, func_FF46, func_FF3C}, {0xFF48, func_FF48, func_FF3C}, {0xFF49, func_FF49, func_FF3C},
    };
    for (const BlockEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label);
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y, c;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            start({0x22, 0xA0, 0xA1, 0xB0, 0xB1});
            poke(game::PpuWriteBuffer, 5);
            poke(game::Pointer0, 0xE5);
            poke(game::Pointer0 + 1, 0x25);
            block_entry = &e;
            cpu.x = SLOT;
            cpu.c = 1;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y, cpu.c};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(e.start);
        const End got = end_from(enter_block);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.c, want.c);
    }
}

}  // namespace
