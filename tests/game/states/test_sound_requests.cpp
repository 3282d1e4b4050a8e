// The sound-request setters: every entry ORs exactly its bit into its byte of
// SoundRequests ($0680-$0685) and nothing else, returns A = the new byte,
// X = its index and Y unchanged; the entries that take the caller's A, Z or X;
// the copies of the area banks' setters reached through the dispatcher under
// their own names; and the dispatch rows of the chain.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "tests/game/states/routine_checks.h"
#include "tests/support/support.h"

extern const DispatchList game_states_sound_requests_dispatch;

namespace test_sound_requests {
namespace {

using statestest::call;
using statestest::call_dispatch;

struct FixedBit {
    RoutineFn fn;
    const char* name;
    int index;  // request byte $0680 + index
    uint8_t bit;
};

// Every fixed-bit entry, the area banks' copies included.
const FixedBit kFixedBits[] = {
    {func_CB8E, "func_CB8E", 0, 0x01},       {func_CB92, "func_CB92", 0, 0x02},
    {func_CB96, "func_CB96", 0, 0x08},       {func_CB9A, "func_CB9A", 0, 0x10},
    {func_CB9E, "func_CB9E", 0, 0x20},       {func_CBA4, "func_CBA4", 1, 0x08},
    {func_CBA8, "func_CBA8", 3, 0x01},       {func_CBAC, "func_CBAC", 1, 0x02},
    {func_CBB0, "func_CBB0", 1, 0x04},       {func_CBB4, "func_CBB4", 1, 0x10},
    {func_CBB8, "func_CBB8", 1, 0x20},       {func_CBBC, "func_CBBC", 1, 0x40},
    {func_CBC0, "func_CBC0", 1, 0x80},       {func_CBC6, "func_CBC6", 1, 0x01},
    {func_CBCA, "func_CBCA", 0, 0x40},       {func_CBCE, "func_CBCE", 3, 0x04},
    {func_CBD2, "func_CBD2", 3, 0x20},       {func_CBD6, "func_CBD6", 4, 0x02},
    {func_CBDA, "func_CBDA", 3, 0x40},       {func_CBDA_b1, "func_CBDA_b1", 3, 0x40},
    {func_CBDA_b2, "func_CBDA_b2", 3, 0x40}, {func_CBDA_b3, "func_CBDA_b3", 3, 0x40},
    {func_CBDA_b4, "func_CBDA_b4", 3, 0x40}, {func_CBDA_b5, "func_CBDA_b5", 3, 0x40},
    {func_CBDE, "func_CBDE", 4, 0x04},       {func_CBE2, "func_CBE2", 3, 0x80},
    {func_CBEF, "func_CBEF", 3, 0x02},       {func_CBF3, "func_CBF3", 3, 0x08},
    {func_CBF9, "func_CBF9", 4, 0x40},       {func_CBFD, "func_CBFD", 4, 0x80},
    {func_CC03, "func_CC03", 5, 0x02},       {func_CC03_b1, "func_CC03_b1", 5, 0x02},
    {func_CC03_b2, "func_CC03_b2", 5, 0x02}, {func_CC03_b3, "func_CC03_b3", 5, 0x02},
    {func_CC03_b4, "func_CC03_b4", 5, 0x02}, {func_CC03_b5, "func_CC03_b5", 5, 0x02},
    {func_CC07, "func_CC07", 5, 0x40},       {func_CC07_b1, "func_CC07_b1", 5, 0x40},
    {func_CC07_b2, "func_CC07_b2", 5, 0x40}, {func_CC07_b3, "func_CC07_b3", 5, 0x40},
    {func_CC07_b4, "func_CC07_b4", 5, 0x40}, {func_CC07_b5, "func_CC07_b5", 5, 0x40},
};

class SoundRequests : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::load_image(testsupport::InesBuilder{});
        cpu.s = 0xFD;
    }
    void TearDown() override { testsupport::reset_runtime(); }

    static void set_requests(const uint8_t (&bytes)[6]) {
        for (int k = 0; k < 6; ++k) cpu.ram[game::SoundRequests + k] = bytes[k];
    }
    static std::vector<uint8_t> requests() {
        return std::vector<uint8_t>(cpu.ram + game::SoundRequests, cpu.ram + game::SoundRequests + 6);
    }
};

TEST_F(SoundRequests, EachFixedBitEntrySetsOnlyItsBit) {
    // Before: all clear, and bytes that differ from each other with the
    // entry's own bit clear.
    const uint8_t kMixed[6] = {0x5A, 0xA5, 0x3C, 0xC3, 0x66, 0x99};
    for (const FixedBit& e : kFixedBits) {
        for (const bool mixed : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (mixed ? " over mixed bytes" : " over zeros"));
            uint8_t before[6];
            for (int k = 0; k < 6; ++k) before[k] = mixed ? kMixed[k] : 0x00;
            before[e.index] = static_cast<uint8_t>(before[e.index] & ~e.bit);
            set_requests(before);
            cpu.a = 0x33;
            cpu.x = 0x77;
            cpu.y = 0x5C;
            cpu.c = 1;
            cpu.v = 1;

            testsupport::RamSnapshot snapshot;
            ASSERT_FALSE(call(e.fn));

            const uint8_t now = static_cast<uint8_t>(before[e.index] | e.bit);
            EXPECT_EQ(snapshot.changes(), (std::map<uint16_t, uint8_t>{{game::SoundRequests + e.index, now}}));
            EXPECT_EQ(cpu.a, now);
            EXPECT_EQ(cpu.x, e.index);
            EXPECT_EQ(cpu.y, 0x5C);
            EXPECT_EQ(cpu.n, now >> 7);
            EXPECT_EQ(cpu.z, 0);
            EXPECT_EQ(cpu.c, 1);
            EXPECT_EQ(cpu.v, 1);
            EXPECT_EQ(cpu.s, 0xFD);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
    EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
}

TEST_F(SoundRequests, AllFixedBitEntriesTogetherNeverTouch0682) {
    set_requests({0, 0, 0, 0, 0, 0});
    for (const FixedBit& e : kFixedBits) ASSERT_FALSE(call(e.fn)) << e.name;
    EXPECT_EQ(requests(), (std::vector<uint8_t>{0x7B, 0xFF, 0x00, 0xEF, 0xC6, 0x42}));
}

TEST_F(SoundRequests, RequestsAccumulateUntilTheDriverClears) {
    set_requests({0x20, 0, 0, 0, 0, 0});
    cpu.y = 0x11;
    ASSERT_FALSE(call(func_CB8E));
    EXPECT_EQ(cpu.ram[0x0680], 0x21);
    EXPECT_EQ(cpu.a, 0x21);
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.y, 0x11);

    ASSERT_FALSE(call(func_CBE2));
    ASSERT_FALSE(call(func_CBA8));
    ASSERT_FALSE(call(func_CBA8));  // a repeated request changes nothing more
    EXPECT_EQ(cpu.ram[0x0683], 0x81);
}

// The entries that OR the caller's A: the selectors, the common tail with the
// caller's X, and the two branch entries that test the caller's Z.
TEST_F(SoundRequests, EntriesTakingTheCallersA) {
    struct Case {
        RoutineFn fn;
        const char* name;
        uint8_t a, x, z;
        int index;
        uint8_t ored;
    };
    const Case cases[] = {
        {func_CBA0, "func_CBA0", 0x81, 0x09, 0, 0, 0x81},
        {func_CBC2, "func_CBC2", 0x81, 0x09, 0, 1, 0x81},
        {func_CC09, "func_CC09", 0x81, 0x09, 0, 5, 0x81},
        {func_CBE8, "func_CBE8 X=4", 0x81, 0x04, 0, 4, 0x81},
        {func_CBE8, "func_CBE8 X=2", 0x10, 0x02, 0, 2, 0x10},
        {func_CBBA, "func_CBBA Z clear", 0x05, 0x09, 0, 1, 0x05},
        {func_CBBA, "func_CBBA Z set", 0x05, 0x09, 1, 1, 0x40},
        {func_CBD0, "func_CBD0 Z clear", 0x05, 0x09, 0, 3, 0x05},
        {func_CBD0, "func_CBD0 Z set", 0x05, 0x09, 1, 3, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t before[6] = {0x02, 0x0C, 0x04, 0x08, 0x22, 0x0A};
        set_requests(before);
        cpu.a = c.a;
        cpu.x = c.x;
        cpu.z = c.z;
        cpu.y = 0x3E;
        testsupport::RamSnapshot snapshot;
        ASSERT_FALSE(call(c.fn));
        const uint8_t now = static_cast<uint8_t>(before[c.index] | c.ored);
        EXPECT_EQ(snapshot.changes(), (std::map<uint16_t, uint8_t>{{game::SoundRequests + c.index, now}}));
        EXPECT_EQ(cpu.a, now);
        EXPECT_EQ(cpu.x, c.index);
        EXPECT_EQ(cpu.y, 0x3E);
    }
}

// The setters that the area banks call: with bank 1-5 mapped the dispatcher
// runs that bank's copy, which pushes its own name; with any other bank the
// fixed-bank routine. The entries after the common tail reach it through the
// dispatcher; a routine swapped in there sees the copy's name on top.
std::vector<std::string> tail_callers;
void tail_probe() {
    tail_callers.push_back(name_stack.current);
    func_CBE8();
}

TEST_F(SoundRequests, AreaBankCopiesRunUnderTheirOwnNames) {
    statestest::use_program_rows({{0xCBE8, DISPATCH_FIXED, tail_probe, "tail_probe"}}, {0xCBE8});
    struct Setter {
        uint16_t addr;
        int index;
        uint8_t bit;
        bool through_tail;
    };
    const Setter setters[] = {{0xCBDA, 3, 0x40, false}, {0xCC03, 5, 0x02, true}, {0xCC07, 5, 0x40, true}};
    for (const Setter& s : setters) {
        for (int bank = 0; bank < 8; ++bank) {
            char expected_name[32];
            if (bank >= 1 && bank <= 5)
                std::snprintf(expected_name, sizeof expected_name, "func_%04X_b%d", s.addr, bank);
            else
                std::snprintf(expected_name, sizeof expected_name, "func_%04X", s.addr);
            SCOPED_TRACE(expected_name);
            mapper_set_current_bank(bank);
            set_requests({0, 0, 0, 0, 0, 0});
            tail_callers.clear();
            cpu.y = 0x21;

            ASSERT_FALSE(call_dispatch(s.addr));

            std::vector<uint8_t> expected(6, 0);
            expected[s.index] = s.bit;
            EXPECT_EQ(requests(), expected);
            EXPECT_EQ(cpu.a, s.bit);
            EXPECT_EQ(cpu.x, s.index);
            EXPECT_EQ(cpu.y, 0x21);
            EXPECT_EQ(name_stack.depth, 0);
            // The slot that the outermost entry pushed its name into.
            EXPECT_STREQ(name_stack.names[0], expected_name);
            if (s.through_tail)
                EXPECT_EQ(tail_callers, std::vector<std::string>{expected_name});
            else
                EXPECT_TRUE(tail_callers.empty());
        }
    }
    EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
}

// The entries that lie after their selector or after the common tail go on
// through the dispatcher: without those rows they miss and leave without
// setting anything, and their caller's stack check unwinds.
TEST_F(SoundRequests, LateEntriesGoOnThroughTheDispatcher) {
    testsupport::TempDir dir;
    statestest::use_program_rows({}, {0xCBA0, 0xCBC2, 0xCBE8});
    testsupport::capture_stdout();
    for (RoutineFn fn : {func_CBC6, func_CBCA, func_CBF3, func_CC07}) {
        set_requests({0, 0, 0, 0, 0, 0});
        cpu.s = 0xFD;
        EXPECT_TRUE(call(fn));
        EXPECT_EQ(requests(), std::vector<uint8_t>(6, 0));
        EXPECT_EQ(name_stack.depth, 0);
    }
    testsupport::captured_stdout();
    EXPECT_EQ(dispatch_miss_info().miss_count, 4u);

    // The entries before the tail run it inline.
    cpu.s = 0xFD;
    set_requests({0, 0, 0, 0, 0, 0});
    ASSERT_FALSE(call(func_CBA8));
    ASSERT_FALSE(call(func_CBDA_b2));
    ASSERT_FALSE(call(func_CB9E));
    EXPECT_EQ(requests(), (std::vector<uint8_t>{0x20, 0, 0, 0x41, 0, 0}));
}

TEST(SoundRequestRows, EveryListedEntryHasExactlyOneRow) {
    testsupport::reset_runtime();
    const std::vector<statestest::ExpectedRow> expected = {
#define ROW(HHHH) {0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}
#define BANK_ROW(HHHH, N) {0x##HHHH, N, func_##HHHH##_b##N, "func_" #HHHH "_b" #N}
        ROW(CB8E),        ROW(CB92),        ROW(CB96),        ROW(CB9A),        ROW(CB9E),
        ROW(CBA0),        ROW(CBA4),        ROW(CBA8),        ROW(CBAC),        ROW(CBB0),
        ROW(CBB4),        ROW(CBB8),        ROW(CBBA),        ROW(CBBC),        ROW(CBC0),
        ROW(CBC2),        ROW(CBC6),        ROW(CBCA),        ROW(CBCE),        ROW(CBD0),
        ROW(CBD2),        ROW(CBD6),        ROW(CBDA),        ROW(CBDE),        ROW(CBE2),
        ROW(CBE8),        ROW(CBEF),        ROW(CBF3),        ROW(CBF9),        ROW(CBFD),
        ROW(CC03),        ROW(CC07),        ROW(CC09),        BANK_ROW(CBDA, 1), BANK_ROW(CBDA, 2),
        BANK_ROW(CBDA, 3), BANK_ROW(CBDA, 4), BANK_ROW(CBDA, 5), BANK_ROW(CC03, 1), BANK_ROW(CC03, 2),
        BANK_ROW(CC03, 3), BANK_ROW(CC03, 4), BANK_ROW(CC03, 5), BANK_ROW(CC07, 1), BANK_ROW(CC07, 2),
        BANK_ROW(CC07, 3), BANK_ROW(CC07, 4), BANK_ROW(CC07, 5),
#undef ROW
#undef BANK_ROW
    };
    EXPECT_EQ(statestest::check_rows(expected), "");
    EXPECT_EQ(game_states_sound_requests_dispatch.count, expected.size());
    // Banks without a copy run the fixed-bank routine.
    for (int bank : {0, 6, 7}) {
        EXPECT_EQ(dispatch_lookup(0xCBDA, bank), static_cast<RoutineFn>(func_CBDA));
        EXPECT_EQ(dispatch_lookup(0xCC07, bank), static_cast<RoutineFn>(func_CC07));
    }
}

}  // namespace
}  // namespace test_sound_requests
