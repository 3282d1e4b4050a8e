// The game's dispatch table, joined from the lists of every subsystem: each
// row names a routine that matches its address and bank, and no two rows
// share an address and bank.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace {

TEST(GameDispatchTable, RowsAreNamedByAddressAndBank) {
    std::string problems;
    for (size_t l = 0; l < dispatch_list_count; ++l) {
        for (size_t k = 0; k < dispatch_lists[l].count; ++k) {
            const DispatchEntry& e = dispatch_lists[l].entries[k];
            char plain[32], banked[32], view[32];
            std::snprintf(plain, sizeof plain, "func_%04X", e.addr);
            std::snprintf(banked, sizeof banked, "func_%04X_b%d", e.addr, e.bank);
            std::snprintf(view, sizeof view, "func_%04X", e.addr + 0x4000);  // fixed-bank code seen via bank 7
            const std::string name = e.name ? e.name : "";
            // A bank's translation may serve its address for every bank.
            const bool any_bank = e.addr >= 0x8000 && e.addr < 0xC000 && name.size() == 12 &&
                                  name.compare(0, 11, std::string(plain) + "_b") == 0 && name[11] >= '0' &&
                                  name[11] <= '5';
            const bool ok = e.bank == DISPATCH_FIXED
                                ? name == plain || any_bank
                                : name == banked || (e.bank == 7 && e.addr < 0xC000 && name == view);
            if (!ok || !e.fn) problems += std::string(plain) + " row named '" + name + "'\n";
        }
    }
    EXPECT_EQ(problems, "");
}

TEST(GameDispatchTable, BuildsWithoutDuplicates) {
    testsupport::capture_stderr();
    const int problems = dispatch_build(dispatch_lists, dispatch_list_count);
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(problems, 0) << err;
    testsupport::reset_runtime();
}

}  // namespace
