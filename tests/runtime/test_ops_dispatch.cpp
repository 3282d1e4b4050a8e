// The dispatch table as the translated code sees it: rows spelled by the
// list macros, the per-bank rules reached through a fixed-bank JSR, and the
// program's own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace test_ops_dispatch {
namespace {

std::vector<std::string> seen;

// Each target records its name and returns.
void record() { seen.push_back(name_stack.current); }

void func_9000_b2() { ROUTINE(); record(); return rts(); }
void func_C2BF() { ROUTINE(); record(); return rts(); }
void func_C2BF_b1() { ROUTINE(); record(); return rts(); }
void func_C2BF_b3() { ROUTINE(); record(); return rts(); }
void func_8420_b1() { ROUTINE(); record(); return rts(); }
void func_8420_b7() { ROUTINE(); record(); return rts(); }
void func_C420() { ROUTINE(); record(); return rts(); }

const std::vector<DispatchEntry> rows = {
    DISPATCH_ROW_BANK(9000, 2),            // the only translation: any bank
    DISPATCH_ROW(C2BF),                    // catch-all of a fixed-bank address with copies
    DISPATCH_ROW_BANK(C2BF, 1),
    DISPATCH_ROW_BANK(C2BF, 3),
    DISPATCH_ROW_BANK(8420, 1),
    DISPATCH_ROW_AS(8420, 7, func_C420),  // the fixed-bank bytes seen through bank 7
    DISPATCH_ROW(C420),
};

// A fixed-bank routine calling into the switchable window.
uint16_t call_target;
void func_C050() {
    ROUTINE();
    if (jsr_dispatch(0xC050, call_target)) return;
    return rts();
}

class OpsDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        image.prg_banks = 16;
        testsupport::load_image(image);
        testsupport::use_dispatch_entries(rows);
        cpu.s = 0xFD;
        seen.clear();
    }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(OpsDispatch, RowMacrosSpellAddressRoutineAndName) {
    struct Want {
        uint16_t addr;
        int bank;
        RoutineFn fn;
        std::string name;
    };
    const Want want[] = {
        {0x9000, 2, func_9000_b2, "func_9000_b2"}, {0xC2BF, DISPATCH_FIXED, func_C2BF, "func_C2BF"},
        {0xC2BF, 1, func_C2BF_b1, "func_C2BF_b1"}, {0xC2BF, 3, func_C2BF_b3, "func_C2BF_b3"},
        {0x8420, 1, func_8420_b1, "func_8420_b1"}, {0x8420, 7, func_C420, "func_C420"},
        {0xC420, DISPATCH_FIXED, func_C420, "func_C420"},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].addr, want[k].addr) << k;
        EXPECT_EQ(rows[k].bank, want[k].bank) << k;
        EXPECT_EQ(rows[k].fn, want[k].fn) << k;
        EXPECT_EQ(rows[k].name, want[k].name) << k;
    }
}

TEST_F(OpsDispatch, FixedBankCallsPickTheRoutineOfTheMappedBank) {
    testsupport::TempDir dir;
    struct Case {
        uint16_t target;
        int bank;
        const char* want;  // nullptr: a miss
    };
    const Case cases[] = {
        {0x9000, 2, "func_9000_b2"}, {0x9000, 5, "func_9000_b2"}, {0x9000, 12, "func_9000_b2"},
        {0xC2BF, 1, "func_C2BF_b1"}, {0xC2BF, 3, "func_C2BF_b3"}, {0xC2BF, 0, "func_C2BF"},
        {0xC2BF, 6, "func_C2BF"},    {0xC2BF, 7, "func_C2BF"},    {0xC2BF, 12, "func_C2BF"},
        {0x8420, 1, "func_8420_b1"}, {0x8420, 7, "func_C420"},    {0x8420, 2, nullptr},
        {0x8420, 9, nullptr},        {0xC420, 4, "func_C420"},    {0x8421, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.target << " bank " << std::dec << c.bank);
        seen.clear();
        mapper_state.current_bank = c.bank;
        call_target = c.target;
        const uint32_t misses = dispatch_miss_info().miss_count;
        testsupport::capture_stdout();
        func_C050();
        testsupport::captured_stdout();
        if (c.want) {
            EXPECT_EQ(seen, (std::vector<std::string>{c.want}));
        } else {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(dispatch_miss_info().miss_count, misses + 1);
        }
        EXPECT_EQ(cpu.s, 0xFF) << "S as after a returned JSR, then the RTS";
        EXPECT_EQ(name_stack.depth, 0);
        cpu.s = 0xFD;
    }
}

TEST_F(OpsDispatch, TableRejectsTwoRowsForOneAddressAndBank) {
    std::vector<DispatchEntry> bad = rows;
    bad.push_back(DISPATCH_ROW_BANK(8420, 7));  // a second bank-7 row for $8420
    bad.push_back(DISPATCH_ROW(C2BF));          // a second catch-all
    bad.push_back({0x9100, 1, nullptr, "func_9100_b1"});  // a routine that is not there
    DispatchList list{bad.data(), bad.size()};
    testsupport::capture_stderr();
    EXPECT_EQ(dispatch_build(&list, 1), 3);
    const std::string err = testsupport::captured_stderr();
    EXPECT_NE(err.find("duplicate row for $8420 bank 7"), std::string::npos) << err;
    EXPECT_NE(err.find("func_9100_b1 at $9100 has no routine"), std::string::npos) << err;
}

// Every row of a program's table: a routine, a name that matches the row's
// address and bank (or, for a bank-7 view, the fixed-bank address behind
// it), and no two rows for one address and bank.
std::string table_problems(const DispatchList* lists, size_t count) {
    std::string problems;
    for (size_t l = 0; l < count; ++l) {
        for (size_t k = 0; k < lists[l].count; ++k) {
            const DispatchEntry& e = lists[l].entries[k];
            char plain[32], banked[32], view[32];
            std::snprintf(plain, sizeof plain, "func_%04X", e.addr);
            std::snprintf(banked, sizeof banked, "func_%04X_b%d", e.addr, e.bank);
            std::snprintf(view, sizeof view, "func_%04X", e.addr + 0x4000);
            const std::string name = e.name ? e.name : "";
            const bool ok = e.bank == DISPATCH_FIXED ? name == plain
                                                     : name == banked || (e.bank == 7 && e.addr < 0xC000 && name == view);
            if (!ok) problems += "row $" + std::string(plain + 5) + " named '" + name + "'\n";
        }
    }
    testsupport::capture_stderr();
    if (dispatch_build(lists, count) != 0) problems += testsupport::captured_stderr();
    else testsupport::captured_stderr();
    return problems;
}

TEST_F(OpsDispatch, ProgramTableIsConsistent) {
    EXPECT_EQ(table_problems(dispatch_lists, dispatch_list_count), "");
    const std::vector<DispatchEntry> misnamed = {{0xC2BF, 3, func_C2BF_b1, "func_C2BF_b1"}};
    DispatchList list{misnamed.data(), misnamed.size()};
    EXPECT_EQ(table_problems(&list, 1), "row $C2BF named 'func_C2BF_b1'\n");
}

}  // namespace
}  // namespace test_ops_dispatch
