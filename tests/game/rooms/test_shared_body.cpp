// The shared body from $EA60: its 257 entry addresses in the dispatcher,
// whole rooms built through the real builder step, the object-list walk run
// from the body against the walk of its own, sample indices (lone returns,
// table bytes run as code, an index past the table) and the enemy routines
// that the area banks reach through their jump slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/rooms/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/rooms/rooms_harness.h"

namespace test_shared_body {
namespace {

using namespace roomshelp;

// The body's entry table: the address of each index 0-256.
const uint16_t kEntryTable[257] = {
    0xEA60, 0xF438, 0xFB88, 0xFBCA, 0xF852, 0xEB6E, 0xFB87, 0xED97, 0xFAB3, 0xF329, 0xF281, 0xF6B8,
    0xF969, 0xF56C, 0xF870, 0xF03D, 0xF86F, 0xEFD0, 0xFA20, 0xF1D1, 0xF3B0, 0xF3B1, 0xF01E, 0xF010,
    0xF004, 0xF7D1, 0xF4A9, 0xF001, 0xF02B, 0xF711, 0xF5D1, 0xF6D1, 0xF089, 0xF029, 0xF8B0, 0xFAA6,
    0xF9D0, 0xF9D1, 0xEDD1, 0xF006, 0xEAF6, 0xF024, 0xF025, 0xEF20, 0xEF21, 0xFA10, 0xF8C4, 0xF8C5,
    0xF06A, 0xEF4D, 0xEED1, 0xF8D1, 0xF49E, 0xFA84, 0xF120, 0xF00B, 0xF068, 0xF6F0, 0xF6F1, 0xEE06,
    0xF4D1, 0xEFBE, 0xF0BD, 0xF0AB, 0xF221, 0xF0CF, 0xF009, 0xEE20, 0xF027, 0xF020, 0xF021, 0xF064,
    0xF04D, 0xF092, 0xEFF1, 0xED38, 0xF6BD, 0xF070, 0xF0E8, 0xF7A0, 0xF7A1, 0xF321, 0xF0C9, 0xF7B1,
    0xFB20, 0xF211, 0xF5AA, 0xEBBE, 0xF1EF, 0xF720, 0xEB20, 0xFAA9, 0xF809, 0xF550, 0xF079, 0xF04F,
    0xEED5, 0xEFC0, 0xF84C, 0xEB4C, 0xF7E9, 0xF9B0, 0xEBF1, 0xF014, 0xF015, 0xF4BE, 0xF421, 0xF1F5,
    0xEE03, 0xF05B, 0xF060, 0xF0FD, 0xF018, 0xF019, 0xF0FF, 0xF095, 0xEFB0, 0xF7BD, 0xF7C9, 0xF7CA,
    0xF54D, 0xF59D, 0xEF29, 0xF056, 0xF0C5, 0xF080, 0xF869, 0xF4BC, 0xF8BD, 0xF8DF, 0xF89E, 0xF9BC,
    0xECB1, 0xFBB1, 0xFBF0, 0xF4B1, 0xF04B, 0xF0ED, 0xED01, 0xF059, 0xED04, 0xEFCA, 0xEFE0, 0xF829,
    0xF82A, 0xF2C9, 0xF0F2, 0xEE51, 0xECD0, 0xECD1, 0xF5BD, 0xF5FD, 0xF6FD, 0xEAC1, 0xF821, 0xF0A6,
    0xEF0A, 0xEB29, 0xEB4E, 0xEB25, 0xEB93, 0xED52, 0xFB5E, 0xEF10, 0xEE11, 0xED8D, 0xEE30, 0xF051,
    0xF611, 0xEA8D, 0xEA8E, 0xEF9A, 0xEF79, 0xEFF4, 0xF3FC, 0xF0B0, 0xF4B9, 0xED20, 0xED21, 0xFBB9,
    0xF1E1, 0xF1DA, 0xF1E8, 0xF1CC, 0xF679, 0xF67A, 0xF579, 0xF22C, 0xF257, 0xEBD0, 0xF4DF, 0xF06C,
    0xECC9, 0xF00D, 0xF082, 0xF4FF, 0xF99D, 0xF07F, 0xFADE, 0xFBAA, 0xEFA0, 0xF8F0, 0xF1F0, 0xF499,
    0xF49A, 0xF92B, 0xF899, 0xF89A, 0xF0F7, 0xEABA, 0xEBBA, 0xEC21, 0xFB01, 0xED10, 0xF605, 0xF539,
    0xF08D, 0xF18E, 0xF017, 0xED18, 0xFB75, 0xEFAB, 0xF084, 0xFA9F, 0xEA7D, 0xEF4B, 0xEF2B, 0xF0B4,
    0xED32, 0xF012, 0xECE4, 0xECC5, 0xF0F4, 0xF56B, 0xECAD, 0xEE4F, 0xEDC7, 0xED15, 0xF5F9, 0xF8EB,
    0xEA72, 0xF4A2, 0xF06E, 0xF0BF, 0xFA2D, 0xEC0E, 0xED0E, 0xF0C7, 0xEA90, 0xF510, 0xF02C, 0xF520,
    0xFAB9, 0xEEB3, 0xEEB5, 0xEAD0, 0xEE22
};

// Indices whose address has no entry routine of the body: the dispatcher
// runs the structure writer's own entries there.
const std::set<int> kNoEntryRoutine = {43, 44, 49, 122, 172, 225, 226};

const DispatchEntry* program_row(uint16_t addr) {
    for (size_t l = 0; l < dispatch_list_count; ++l)
        for (size_t k = 0; k < dispatch_lists[l].count; ++k)
            if (dispatch_lists[l].entries[k].addr == addr && dispatch_lists[l].entries[k].bank == DISPATCH_FIXED)
                return &dispatch_lists[l].entries[k];
    return nullptr;
}

TEST(SharedBodyTable, EveryAddressHasOneRow) {
    testsupport::reset_runtime();
    for (int i = 0; i < 257; ++i) {
        const uint16_t addr = kEntryTable[i];
        char name[16];
        std::snprintf(name, sizeof name, "func_%04X", addr);
        SCOPED_TRACE(name);
        ASSERT_EQ(testsupport::program_rows_for(addr, DISPATCH_FIXED), 1);
        const DispatchEntry* row = program_row(addr);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, name);
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(dispatch_lookup(addr, bank), row->fn) << bank;
    }
    EXPECT_EQ(dispatch_lookup(0xB899, 7), func_F899);
    testsupport::reset_runtime();
}

constexpr uint16_t DATA = 0x9C00;

class SharedBody : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void TearDown() override {
        testsupport::reset_runtime();
    }

    // Structures 0 (one block 1) and 1 (blocks 2 and 3 in one row); block b
    // is tiles 4b .. 4b + 3.
    static testsupport::InesBuilder image() {
        testsupport::InesBuilder image = base_image();
        image.put(AREA_BANK, STRUCTURE_TABLE, {0x10, 0x99, 0x20, 0x99});
        image.put(AREA_BANK, 0x9910, {0x01, 0x01, 0xFF});
        image.put(AREA_BANK, 0x9920, {0x02, 0x02, 0x03, 0xFF});
        std::vector<uint8_t> blocks(256);
        for (int i = 0; i < 256; ++i) blocks[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        image.put(AREA_BANK, BLOCK_TABLE, blocks);
        return image;
    }

    // Room 3 of the given data, to be built into name table 0.
    void start_room(const std::vector<uint8_t>& data) {
        testsupport::InesBuilder img = image();
        put_room(img, 3, DATA, data);
        load_entering(img);
        std::memset(cart_ram.data, 0x11, 0x800);
        ram(game::PpuCtrlShadow) = 0x90;
        ram(game::ScrollDirection) = 0x00;
        ram(game::MapRow) = 0x05;
        ram(game::MapColumn) = 0x08;
        ram(game::RoomNumber) = 0x03;
    }

    std::vector<uint8_t> step_until_idle(int limit) {
        std::vector<uint8_t> states;
        for (int k = 0; k < limit && ram(game::RoomNumber) != 0xFF; ++k) {
            EXPECT_FALSE(call(func_EA2B));
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
            states.push_back(ram(game::RoomNumber));
        }
        return states;
    }

    // What changed since `before`, less what differs by where the list
    // starts and by the structure drawn ahead of it in one of the two: the
    // work bytes $00-$11, RoomDataPointer $33/$34 (past the list),
    // StructurePointer $35/$36, RoomRamCursor $37/$38 and StructurePalette
    // $67, RoomRam and the write buffer.
    static std::map<uint16_t, uint8_t> records(const testsupport::RamSnapshot& before) {
        std::map<uint16_t, uint8_t> c = before.changes();
        std::erase_if(c, [](const auto& e) {
            return e.first <= 0x11 || (e.first >= 0x33 && e.first <= 0x38) || e.first == 0x67 ||
                   (e.first >= 0x7A0 && e.first < 0x800) || (e.first >= 0x6000 && e.first < 0x6800);
        });
        return c;
    }

    // Call sites of the stack-check records in "bail_trace.log".
    static std::vector<std::string> bail_sites() {
        std::vector<std::string> sites;
        const std::string log = testsupport::read_file("bail_trace.log");
        for (size_t at = log.find(",$"); at != std::string::npos; at = log.find(",$", at + 1))
            sites.push_back(log.substr(at + 1, 5));
        return sites;
    }

    // A JSR from the test's call site to index `index` of the body with
    // `name` pushed; true when S came back changed.
    static bool call_index(int index, const char* name = "func_EA60") {
        return jsr_entry(0xF000, func_EA60, index, name);
    }
};

// Placements at $00 and $3A, a pause, a placement at $0C (high nibble 0)
// and one at block row 15 (nothing drawn, three bytes consumed), the object
// list with one enemy, the end; then the post-build steps.
TEST_F(SharedBody, WholeRoomThroughTheBuilderStep) {
    start_room({0x00,                           // room palette 0
                0x00, 0x00, 0x02,               // structure 0 at the corner, palette 2
                0x3A, 0x01, 0x01,               // structure 1 at block row 3, column 10, palette 1
                0xFE,                           // pause
                0x0C, 0x00, 0x03,               // structure 0 at block column 12, palette 3
                0xF2, 0x00, 0x01,               // block row 15: below the limit
                0xFD, 0x21, 0x05, 0x77, 0xFF}); // enemy in slot $20, then the end
    const std::vector<uint8_t> states = step_until_idle(10);
    // One step per pause plus the first, then five post-build steps.
    EXPECT_EQ(states, (std::vector<uint8_t>{0xFE, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xFF}));

    std::vector<uint8_t> half(0x400, 0xFF);
    std::memset(half.data() + 0x3C0, 0x00, 0x40);
    auto put_block = [&](int row, int column, int b) {
        const int at = row * 32 + column;
        for (int t = 0; t < 4; ++t) half[static_cast<size_t>(at + (t & 1) + (t >> 1) * 32)] = static_cast<uint8_t>(4 * b + t);
    };
    put_block(0, 0, 1);
    put_block(6, 20, 2);
    put_block(6, 22, 3);
    put_block(0, 24, 1);
    half[0x3C0] = 0x02;  // tile row 0, column 0: quadrant 0, palette 2
    half[0x3CD] = 0x50;  // tile row 6, columns 20 and 22: quadrants 2 and 3, palette 1
    half[0x3C6] = 0x03;  // tile row 0, column 24: quadrant 0, palette 3
    EXPECT_EQ(std::vector<uint8_t>(cart_ram.data, cart_ram.data + 0x400), half);
    EXPECT_EQ(cart(0x6AF4 + 0x20), 0x01);  // the enemy's status
    EXPECT_EQ(ram(0x0420), 0x78);          // its row from the position byte
}

// The same object list after a structure record (the body's walk) and right
// after the palette byte (the walk of its own) fills the same records and
// gives the same misses and stack-check records.
TEST_F(SharedBody, WalkAfterAStructureMatchesTheWalkOfItsOwn) {
    const std::vector<std::vector<uint8_t>> lists = {
        {0x21, 0x85, 0xFF, 0x31, 0x46, 0x12, 0x02, 0x11, 0x04, 0x9A, 0x06, 0x47, 0xC9, 0x5A, 0xFF},
        {0x21, 0x05, 0x33, 0x08},
        {0x02, 0x10, 0x09},
        {0x0F},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(testing::Message() << "list of " << list.size());
        std::map<uint16_t, uint8_t> found[2];
        uint32_t misses[2];
        std::vector<std::string> sites[2];
        std::vector<testsupport::BusAccess> enemy_reads[2];
        for (int via_body = 0; via_body < 2; ++via_body) {
            // The structure is drawn nowhere.
            std::vector<uint8_t> data = via_body ? std::vector<uint8_t>{0x00, 0xF0, 0x00, 0x01, 0xFD}
                                                 : std::vector<uint8_t>{0x00, 0xFD};
            data.insert(data.end(), list.begin(), list.end());
            start_room(data);
            ram(game::AreaNumber) = 0x02;
            cart(0x687B) = 0x01;  // the area's once-only flag byte: set
            ram(0x0450) = 0x11;
            ram(0x0455) = 0x02;
            const testsupport::RamSnapshot snapshot;
            const uint32_t before = dispatch_miss_info().miss_count;
            testsupport::bus_record_start();
            (void)call(func_EA2B);
            const auto accesses = testsupport::bus_record_stop();
            found[via_body] = records(snapshot);
            misses[via_body] = dispatch_miss_info().miss_count - before;
            bail_log_flush();
            sites[via_body] = bail_sites();
            for (const auto& a : accesses)  // the enemy entries' and the collision pass's reads
                if (a.addr >= 0x6AF4 && a.addr < 0x6BF4) enemy_reads[via_body].push_back(a);
            testsupport::reset_runtime();
            std::remove("bail_trace.log");
        }
        EXPECT_EQ(found[0], found[1]);
        EXPECT_EQ(misses[0], misses[1]);
        EXPECT_EQ(sites[0], sites[1]);
        EXPECT_EQ(enemy_reads[0], enemy_reads[1]);
    }
}

// Every index runs the code at its address: the same bus accesses, cycles,
// registers and stack as the routine the program lists for that address
// (the routine of its own that holds the address, or the body's own entry).
// Indices 10, 12 and 145 are one and the same RTS.
TEST_F(SharedBody, EveryIndexRunsTheCodeAtItsAddress) {
    auto run = [&](const std::function<bool()>& enter) {
        testsupport::InesBuilder img = image();
        img.put(AREA_BANK, DATA, {0x11, 0x00, 0x03, 0xFF});  // one structure, then the end
        load_entering(img);
        ram(game::RoomDataPointer) = static_cast<uint8_t>(DATA);
        ram(game::RoomDataPointer + 1) = DATA >> 8;
        cpu.a = 0x35;
        cpu.x = 0x00;
        cpu.y = 0x00;
        const Outcome o = record_call(enter);
        std::remove("bail_trace.log");
        return o;
    };
    testsupport::capture_stdout();  // BRK and miss reports
    std::vector<Outcome> rts_only;
    for (int i = 1; i < 257; ++i) {
        const DispatchEntry* row = program_row(kEntryTable[i]);
        ASSERT_NE(row, nullptr) << i;

        const Outcome own = run([row] { return call(row->fn); });
        const Outcome body = run([i, row] { return call_index(i, row->name); });
        EXPECT_TRUE(own == body) << "index " << i << " at " << row->name;
        if (i == 10 || i == 12 || i == 145) rts_only.push_back(body);
    }
    testsupport::captured_stdout();
    ASSERT_EQ(rts_only.size(), 3u);
    for (const Outcome& o : rts_only) {
        EXPECT_TRUE(o == rts_only[0]);
        EXPECT_EQ(o.cycles, 12u) << "JSR and RTS";
        EXPECT_TRUE(o.bus.empty());
        EXPECT_EQ(o.s, 0xFF);
    }
}

// Lone returns, the index past the table, the table bytes run as code, and
// the pointer step's inner entries.
TEST_F(SharedBody, IndexSamples) {
    load_entering(image());
    for (int index : {7, 99, 218}) {
        cpu.a = 0x5A;
        cpu.x = 0x21;
        cpu.y = 0x42;
        const uint64_t cycles = frame_timing.total_cycles;
        EXPECT_FALSE(call_index(index));
        EXPECT_EQ(frame_timing.total_cycles - cycles, 12u) << index;  // JSR and RTS
        EXPECT_EQ(cpu.a, 0x5A);
        EXPECT_EQ(cpu.x, 0x21);
        EXPECT_EQ(cpu.y, 0x42);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }

    // 112: BRK at $F018, then the body returns without an RTS.
    testsupport::capture_stdout();
    EXPECT_TRUE(call_index(112));
    EXPECT_NE(testsupport::captured_stdout().find("[BRK] executed at $F018"), std::string::npos);
    cpu.s = 0xFF;

    // 113: EOR $AA,X, a seven-cycle no-op, then the page fill from its
    // store of the last page: A $35 EOR $5A = $6F, Y = $6F gives one page,
    // filled with the byte its PLA takes (the low byte of the JSR's return).
    cpu.a = 0x35;
    cpu.x = 0x04;
    cpu.y = 0x6F;
    ram(0x00AE) = 0x5A;
    EXPECT_TRUE(call_index(113));
    for (int a = 0x6F00; a < 0x7000; ++a) ASSERT_EQ(cart(static_cast<uint16_t>(a)), 0x02) << a;
    cpu.s = 0xFF;

    // 205: INC $02A9,X, then the rest of the child set-up at $F92E: A into
    // both half sizes of object Y and ORed into its flags.
    cpu.a = 0x80;
    cpu.x = 0x10;
    cpu.y = 0x30;
    ram(0x02B9) = 0x41;
    ram(0x0435) = 0x01;
    cart(0x6B25) = 0x00;
    cart(0x6B26) = 0x00;
    EXPECT_FALSE(call_index(205, "func_F92B"));
    EXPECT_EQ(ram(0x02B9), 0x42);
    EXPECT_EQ(cart(0x6B25), 0x80);
    EXPECT_EQ(cart(0x6B26), 0x80);
    EXPECT_EQ(ram(0x0435), 0x81);
    EXPECT_EQ(cpu.a, 0x81);

    // 156: Pointer0 += A with the carry the caller left; 163: its high
    // byte's step alone.
    ram(game::Pointer0) = 0xE0;
    ram(game::Pointer0 + 1) = 0x60;
    cpu.a = 0x35;
    cpu.c = 1;
    EXPECT_FALSE(call_index(156));
    EXPECT_EQ(ram(game::Pointer0), 0x16);
    EXPECT_EQ(ram(game::Pointer0 + 1), 0x61);
    EXPECT_EQ(cpu.a, 0x16);
    EXPECT_FALSE(call_index(163));
    EXPECT_EQ(ram(game::Pointer0), 0x16);
    EXPECT_EQ(ram(game::Pointer0 + 1), 0x62);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// Indices 171 and 173 run table bytes, then the attribute writer and the
// end of the clear as the routines of their own do; 257 is index 0.
TEST_F(SharedBody, TableBytesRunOnIntoTheirRoutinesAndLargeIndicesRunIndexZero) {
    struct Run {
        std::vector<uint8_t> ram, cart;
        uint8_t a, x, y;
    };
    auto run = [&](const std::function<void()>& body) {
        load_entering(image());
        std::memset(cart_ram.data, 0x11, 0x800);
        for (int i = 0x3C0; i < 0x400; ++i) cart_ram.data[i] = static_cast<uint8_t>(i);
        ram(game::Pointer0) = 0x56;  // tile row 2, column 22 of $6000
        ram(game::Pointer0 + 1) = 0x60;
        ram(game::StructurePalette) = 0x02;
        ram(game::RoomPalette) = 0x01;
        ram(game::RoomRamBase) = 0x00;
        ram(game::RoomRamBase + 1) = 0x60;
        ram(game::RoomDataPointer) = static_cast<uint8_t>(DATA);
        ram(game::RoomDataPointer + 1) = DATA >> 8;
        body();
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
        Run r{std::vector<uint8_t>(cpu.ram + 0x10, cpu.ram + 0x100), std::vector<uint8_t>(cart_ram.data, cart_ram.data + 0x800),
              cpu.a, cpu.x, cpu.y};
        testsupport::reset_runtime();
        return r;
    };
    auto same = [](const Run& p, const Run& q) {
        EXPECT_EQ(p.ram, q.ram);
        EXPECT_EQ(p.cart, q.cart);
        EXPECT_EQ(p.a, q.a);
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
    };
    const Run attribute = run([] { EXPECT_FALSE(call(func_EF9E)); });
    EXPECT_EQ(attribute.cart[0x3C5], (0xC5 & 0x3F) | 0x80);  // quadrant 3 of byte $3C5
    same(run([] { EXPECT_FALSE(call_index(171, "func_EF9A")); }), attribute);
    same(run([] {
             cpu.y = 0x60;  // what the clear's first load leaves in Y
             EXPECT_FALSE(call_index(173, "func_EFF4"));
         }),
         run([] { EXPECT_FALSE(call(func_EFF8)); }));

    // 257 and 0: one placement of structure 0 at $11 and the end of the room.
    auto place = [&](int index) {
        testsupport::InesBuilder img = image();
        img.put(AREA_BANK, DATA, {0x11, 0x00, 0x03, 0xFF});
        load_entering(img);
        std::memset(cart_ram.data, 0x11, 0x800);
        ram(game::RoomRamBase + 1) = 0x60;
        ram(game::RoomPalette) = 0x00;
        ram(game::RoomDataPointer) = static_cast<uint8_t>(DATA);
        ram(game::RoomDataPointer + 1) = DATA >> 8;
        cpu.a = 0x11;
        cpu.y = 0x00;
        EXPECT_FALSE(call_index(index));
        EXPECT_EQ(cart(0x6000 + 2 * 32 + 2), 0x04);  // block 1 at tile row 2, column 2
        EXPECT_EQ(ram(game::RoomNumber), 0xF0);
        Run r{std::vector<uint8_t>(cpu.ram + 0x10, cpu.ram + 0x100), std::vector<uint8_t>(cart_ram.data, cart_ram.data + 0x800),
              cpu.a, cpu.x, cpu.y};
        testsupport::reset_runtime();
        return r;
    };
    same(place(257), place(0));
}

}  // namespace
}  // namespace test_shared_body
