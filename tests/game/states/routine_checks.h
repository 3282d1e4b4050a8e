// Shared pieces of the area-bank, frame-driver and sound-request tests: a
// call made as a JSR from a test call site, the program's dispatch rows with
// test routines added or swapped in, and the count of rows for one address
// and bank across every list of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace statestest {

// The JSR address of every call the tests make.
constexpr uint16_t TEST_CALL_SITE = 0xF000;

// Calls a routine as a JSR at the test call site; true when S came back changed.
inline bool call(RoutineFn routine) { return jsr(TEST_CALL_SITE, routine); }
inline bool call_dispatch(uint16_t addr) { return jsr_dispatch(TEST_CALL_SITE, addr); }

// The return address that the JSR of the running routine's caller pushed.
inline uint16_t pushed_return() {
    return static_cast<uint16_t>(cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 1)] |
                                 cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 2)] << 8);
}

// The program's rows, except those of the given addresses, followed by the
// extra rows; installed as the dispatch table.
inline void use_program_rows(const std::vector<DispatchEntry>& extra, const std::vector<uint16_t>& dropped = {}) {
    testsupport::use_dispatch_entries(testsupport::program_rows_with(extra, dropped));
}

// Rows of the program's lists for this address and bank.
inline int rows_for(uint16_t addr, int bank) { return testsupport::program_rows_for(addr, bank); }

// One row that a Part lists: the address, the bank (DISPATCH_FIXED for a
// routine of every bank) and the routine the dispatcher must run.
struct ExpectedRow {
    uint16_t addr;
    int bank;
    RoutineFn fn;
    const char* name;
};

// Checks each row: listed exactly once, and the dispatcher runs its routine
// for that address (and for a fixed row, with any bank mapped). Returns the
// problems found, one per line.
inline std::string check_rows(const std::vector<ExpectedRow>& expected) {
    std::string problems;
    for (const ExpectedRow& r : expected) {
        const int n = rows_for(r.addr, r.bank);
        if (n != 1) problems += std::string(r.name) + ": " + std::to_string(n) + " rows\n";
        const int bank = r.bank == DISPATCH_FIXED ? 0 : r.bank;
        if (dispatch_lookup(r.addr, bank) != r.fn) problems += std::string(r.name) + ": lookup runs another routine\n";
    }
    return problems;
}

// Each address has exactly one row, for every bank, named after its address,
// and the dispatcher runs it whatever bank is mapped.
inline void expect_single_rows(const std::vector<uint16_t>& addresses) {
    testsupport::reset_runtime();
    for (uint16_t addr : addresses) {
        char name[16];
        std::snprintf(name, sizeof name, "func_%04X", addr);
        SCOPED_TRACE(name);
        std::vector<DispatchEntry> rows;
        for (size_t l = 0; l < dispatch_list_count; ++l)
            for (size_t k = 0; k < dispatch_lists[l].count; ++k)
                if (dispatch_lists[l].entries[k].addr == addr) rows.push_back(dispatch_lists[l].entries[k]);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].bank, DISPATCH_FIXED);
        EXPECT_STREQ(rows[0].name, name);
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(dispatch_lookup(addr, bank), rows[0].fn) << bank;
    }
}

}  // namespace statestest
