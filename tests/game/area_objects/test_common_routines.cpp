// The shared enemy-kind routines: the status tail of each bank by the
// status the kind routine was entered with, the delay entries, the
// animation start by vertical direction, the kind change keeping +B, and
// the point load and store.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

// The slot end each tail reached and the A it had there: the first of the
// three ends to run ($F438 and $F410 hand A to the animation step as its
// delay; $F416 reloads A and takes none). `at_call` set, the bytes written
// from the call up to that end are kept too.
std::vector<std::pair<std::string, uint8_t>> ends;
// Points at a snapshot local to the running case and does not own it, so start_kind sets it back
// to null before the next case makes its own.
const testsupport::RamSnapshot* at_call = nullptr;
std::map<uint16_t, uint8_t> written_before_end;
void record_end(const char* name) {
    note_call(name);
    const std::string n = name;
    // The check for an empty list keeps the first end reached; later ends are still noted as calls
    // but change neither the kept A nor the kept bytes.
    if (ends.empty() && (n == "func_F438" || n == "func_F410" || n == "func_F416")) {
        ends.emplace_back(n, cpu.a);
        if (at_call) written_before_end = at_call->changes();
    }
}

// The recorded data are globals and outlive a case, so they are cleared here. A test must set
// at_call and its RAM inputs after this call, not before. X holds the slot's offset, which the
// routines use to find their records.
void start_kind(int bank, const testsupport::InesBuilder& img = image()) {
    start(img, bank);
    follow_action = record_end;
    followed = {"func_F438", "func_F410", "func_F416", "func_FB88", "func_EB6E"};
    ends.clear();
    at_call = nullptr;
    written_before_end.clear();
    cpu.a = 0xA5, cpu.y = 0x0D;  // not an index any routine here takes: a read through them shows
    cpu.x = SLOT;
}

using AreaCommon = AreaTest;

TEST_F(AreaCommon, StatusTailsEndByTheStatusCopy) {
    const struct {
        int bank;
        RoutineFn tail;
    } tails[] = {{1, func_99A1_b1}, {2, func_9839_b2}, {3, func_97E2_b3}, {4, func_9905_b4}, {5, func_9830_b5}};
    // The five copies must choose alike from the status: 1 ends with the delay in $01, 2 with the
    // one in $00, and 3 ends in $F416. Status 0 is treated as 2, so the last branch is a default
    // and not a test for 2.
    struct Case {
        uint8_t status;
        const char* end;
        uint8_t a;
    };
    for (const auto& t : tails) {
        for (const Case c : {Case{1, "func_F438", 0x18}, Case{2, "func_F410", 0x16}, Case{3, "func_F416", 0x03},
                             Case{0, "func_F410", 0x16}}) {
            SCOPED_TRACE(std::to_string(t.bank) + " status " + std::to_string(c.status));
            start_kind(t.bank);
            cpu.ram[game::SlotStatusCopy] = c.status;
            cpu.ram[0x00] = 0x16;
            cpu.ram[0x01] = 0x18;
            cpu.a = 0x55;
            const testsupport::RamSnapshot before;
            // Set once the inputs are in place, so that the later comparison with an empty map
            // proves that the tail itself writes nothing on the way to its end.
            at_call = &before;
            EXPECT_FALSE(call(t.tail));
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(written_before_end, (std::map<uint16_t, uint8_t>{}));
            EXPECT_EQ(ends[0].first, c.end);
            // The A expected for status 3 is not compared, because $F416 loads its own.
            if (ends[0].first != "func_F416") {
                EXPECT_EQ(ends[0].second, c.a);
            }
            EXPECT_EQ(name_stack.depth, 0);
            EXPECT_EQ(cpu.s, 0xFF);
        }
    }
}

TEST_F(AreaCommon, DelayEntries) {
    struct Case {
        const char* what;
        int bank;
        RoutineFn fn;
        uint8_t status_copy, slot_status, a_in;
        const char* end;
        uint8_t end_a, starts;  // starts: StepAnimStarts after (0: not written)
        uint8_t zero, one;      // $00 and $01 as the end is reached ($33, $44 before)
        bool choice;            // the animation choice ran
    };
    // Entries differ in how much they set up. $99B8 stores the starts and both delays, 6 and 8;
    // $991E takes the starts from A; $992C stores the delays alone; $9930 leaves $00 as it is, so
    // $33 comes out as the delay. $9B59 uses 1 for both, and the last three go straight to an end
    // whatever the status.
    const Case cases[] = {
        {"99B8 moving", 1, func_99B8_b1, 2, 2, 0x00, "func_F410", 0x06, 0x09, 0x06, 0x08, true},
        {"99B8 status 3", 1, func_99B8_b1, 3, 3, 0x00, "func_F416", 0x03, 0x09, 0x06, 0x08, false},
        {"991E status 1", 4, func_991E_b4, 1, 1, 0x99, "func_F438", 0x08, 0x99, 0x06, 0x08, true},
        {"992C moving", 4, func_992C_b4, 2, 2, 0x00, "func_F410", 0x06, 0x00, 0x06, 0x08, false},
        {"9930 keeps $00", 4, func_9930_b4, 2, 2, 0x00, "func_F410", 0x33, 0x00, 0x33, 0x08, false},
        {"9B59 status 1", 2, func_9B59_b2, 1, 1, 0x00, "func_F438", 0x01, 0x00, 0x01, 0x01, false},
        {"9B59 status 2", 2, func_9B59_b2, 2, 2, 0x00, "func_F410", 0x01, 0x00, 0x01, 0x01, false},
        {"9A44", 1, func_9A44_b1, 2, 2, 0x00, "func_F438", 0x08, 0x00, 0x33, 0x44, false},
        {"9A49", 1, func_9A49_b1, 2, 2, 0x55, "func_F416", 0x55, 0x00, 0x33, 0x44, false},
        {"984D", 2, func_984D_b2, 2, 2, 0x55, "func_F416", 0x55, 0x00, 0x33, 0x44, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_kind(c.bank);
        cpu.ram[game::SlotStatusCopy] = c.status_copy;
        ext(STATUS) = c.slot_status;
        cpu.ram[0x00] = 0x33;
        cpu.ram[0x01] = 0x44;
        // Two different old values, so that an entry writing just one of the two start bytes would
        // be caught.
        cpu.ram[game::StepAnimStarts] = 0x11;
        cpu.ram[game::StepAnimStarts + 1] = 0x22;
        // A zero in a_in means that the entry does not depend on A; it then gets $55, which would
        // show up in the result if it were used after all.
        cpu.a = c.a_in ? c.a_in : 0x55;
        const testsupport::RamSnapshot before;
        at_call = &before;
        EXPECT_FALSE(call(c.fn));
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].first, c.end);
        if (ends[0].first != "func_F416") {
            EXPECT_EQ(ends[0].second, c.end_a);
        }
        EXPECT_EQ(count_calls("func_FB88"), c.choice ? 1 : 0);
        std::map<uint16_t, uint8_t> want = {{0x00, c.zero}, {0x01, c.one}};
        if (c.starts) want[game::StepAnimStarts] = want[game::StepAnimStarts + 1] = c.starts;
        // Drops what equals the state before the call, so the rows that list $33 and $44 for $00
        // and $01 really demand that neither was written with a new value.
        want = before.differing(want);
        // The animation choice writes the slot's animation bytes +4-+6 in
        // cartridge RAM; its own tests check them.
        std::map<uint16_t, uint8_t> written = written_before_end;
        if (c.choice)
            for (int f : {4, 5, 6}) written.erase(ext_addr(f));
        EXPECT_EQ(written, want);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(AreaCommon, AnimationStartByVerticalDirection) {
    struct Copy {
        int bank;
        RoutineFn fn;
        uint8_t first, second;
    };
    // A speed with bit 7 clear selects the first value and a negative one the second, which is 3
    // lower in each copy: $25 and $22, or $20 and $1D.
    for (const Copy c : {Copy{2, func_98F4_b2, 0x25, 0x22}, Copy{5, func_98F8_b5, 0x20, 0x1D},
                         Copy{6, func_98F8_b6, 0x20, 0x1D}}) {
        for (auto [status, speed] : {std::pair<uint8_t, uint8_t>{2, 0x01}, {2, 0xFF}, {1, 0xFF}}) {
            start_kind(c.bank);
            ext(STATUS) = status;
            rec(SPEED_ROW) = speed;
            // None of the four possible starts equals $44, so a store always shows, and in the
            // status 1 case the old value has to remain.
            ext(5) = 0x44;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(c.fn));
            std::map<uint16_t, uint8_t> want;  // anim_start only while moving
            if (status == 2) want[0x6AF4 + SLOT + 5] = speed & 0x80 ? c.second : c.first;
            EXPECT_EQ(before.changes(), want) << c.bank;
        }
    }
}

TEST_F(AreaCommon, KindChangeKeepsPlusB) {
    for (auto [bank, fn, setup] : {std::tuple<int, RoutineFn, RoutineFn>{2, func_9954_b2, func_802A_b2},
                                   {5, func_9958_b5, func_802A_b5}}) {
        SCOPED_TRACE(bank);
        auto img = image();
        img.put(bank, game::KindHitPoints, testsupport::distinct_bytes(16, 0x70));  // the set-up writes +B
        // Both runs start from the same state and differ in the kind alone, which makes the bytes
        // written by the set-up a fair measure for the kind change. A holds the new kind, $0C.
        const auto prepare = [&, bank = bank](uint8_t kind) {
            start_kind(bank, img);
            ext(KIND) = kind;
            rec(0xB) = 0x05;
            cpu.a = 0x0C;
        };
        // What the set-up alone writes for kind $0C: the change writes the
        // same, with the kind and with +B as it was.
        prepare(0x0C);
        const testsupport::RamSnapshot at_setup;
        EXPECT_FALSE(call(setup));
        std::map<uint16_t, uint8_t> want = at_setup.changes();
        // Without a write to +B by the set-up there would be nothing for the kind change to undo,
        // and the test would pass without proving that +B is kept.
        ASSERT_EQ(want.count(rec_addr(0xB)), 1u);
        want.erase(rec_addr(0xB));
        // Added by hand, as the kind was already $0C in the first run and so did not count as a
        // change there; in the second it goes from 3 to $0C.
        want[ext_addr(KIND)] = 0x0C;

        prepare(0x03);
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(fn));
        EXPECT_EQ(before.changes(), want);
        // The kept +B, 5, is also what A holds on return.
        EXPECT_EQ(cpu.a, 0x05);
        EXPECT_EQ(count_calls("func_EB6E"), 1);
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

TEST_F(AreaCommon, PointLoadAndStore) {
    // Banks 1 and 4 are tested for the load alone and have a null store, which the loop has to
    // skip before calling it.
    const struct {
        int bank;
        RoutineFn load, store;
    } copies[] = {{1, func_9CA8_b1, nullptr}, {2, func_9A42_b2, func_9A52_b2}, {4, func_9BBC_b4, nullptr},
                  {5, func_9AE1_b5, func_9AF1_b5}, {6, func_9AE1_b6, func_9AF1_b6}};
    for (const auto& c : copies) {
        start_kind(c.bank);
        rec(ROW) = 0x40;
        rec(COLUMN) = 0x81;
        ext(NAME_TABLE) = 0x03;
        const testsupport::RamSnapshot at_load;
        EXPECT_FALSE(call(c.load));
        EXPECT_EQ(at_load.changes(), (std::map<uint16_t, uint8_t>{{game::PointRow, 0x40},
                                                                  {game::PointColumn, 0x81},
                                                                  {game::PointNameTable, 0x03}}));
        EXPECT_EQ(cpu.a, 0x03);
        if (!c.store) continue;
        cpu.ram[game::PointRow] = 0x12;
        cpu.ram[game::PointColumn] = 0x34;
        cpu.ram[game::PointNameTable] = 0x02;
        const testsupport::RamSnapshot at_store;
        EXPECT_FALSE(call(c.store));
        // The load takes the name table whole, 3 as 3, but the store turns 2 into 0, which is its
        // low bit alone. A ends as the column here, whereas after a load it is the name table.
        EXPECT_EQ(at_store.changes(), (std::map<uint16_t, uint8_t>{{0x0400 + SLOT + ROW, 0x12},
                                                                   {0x0400 + SLOT + COLUMN, 0x34},
                                                                   {0x6AF4 + SLOT + NAME_TABLE, 0x00}}));
        EXPECT_EQ(cpu.a, 0x34);
    }
}

TEST(AreaCommonRows, EveryCommonRoutineIsListedOnce) {
    testsupport::reset_runtime();
    // Address and bank together form the key: $98F8, $9AE1 and $9AF1 each occur in banks 5 and 6
    // as separate routines, so a check by address alone would mix them up.
    const std::pair<uint16_t, int> rows[] = {
        {0x99A1, 1}, {0x9839, 2}, {0x97E2, 3}, {0x9905, 4}, {0x9830, 5}, {0x984D, 2}, {0x99B8, 1},
        {0x991E, 4}, {0x992C, 4}, {0x9930, 4}, {0x9B59, 2}, {0x9A44, 1}, {0x9A49, 1}, {0x98F4, 2},
        {0x98F8, 5}, {0x98F8, 6}, {0x9954, 2}, {0x9958, 5}, {0x9CA8, 1}, {0x9A42, 2}, {0x9BBC, 4},
        {0x9AE1, 5}, {0x9AE1, 6}, {0x9A52, 2}, {0x9AF1, 5}, {0x9AF1, 6}};
    EXPECT_EQ(std::size(rows), 26u);
    for (auto [addr, bank] : rows) {
        EXPECT_EQ(testsupport::program_rows_for(addr, bank), 1) << std::hex << addr << " " << bank;
        EXPECT_NE(dispatch_lookup(addr, bank), nullptr);
    }
}

}  // namespace
