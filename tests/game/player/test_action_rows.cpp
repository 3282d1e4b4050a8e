// The player's actions: every entry point is listed exactly once and
// reachable through the dispatcher.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace {

// Holds a hand-written list of address and bank pairs against the program's dispatch rows. Each
// pair must match exactly one row, and a lookup by address and bank must then find a routine. The
// runtime is reset first, since tests can install dispatch rows of their own.
TEST(ActionRows, EveryEntryIsListedOnce) {
    testsupport::reset_runtime();
    constexpr int F = DISPATCH_FIXED;
    // An address alone does not identify a row: $D2FD stands here once for the fixed bank and once
    // for each of banks 1 to 5.
    const std::pair<uint16_t, int> rows[] = {
        {0xD0E1, F}, {0xD0E5, F}, {0xD0E7, F}, {0xD0E9, F}, {0xD0EB, F}, {0xD0ED, F}, {0xD0EF, F}, {0xD0F1, F}, {0xD0F4, F},
        {0xD0F7, F}, {0xD0FA, F}, {0xD0FD, F}, {0xD120, F}, {0xD0FF, F}, {0xD144, F}, {0xD150, F}, {0xD16A, F}, {0x9160, 7},
        {0xD198, F}, {0xD1B3, F}, {0xD1B6, F}, {0xD1B9, F}, {0xD1EE, F}, {0xD1F0, F}, {0xD1F7, F}, {0xD210, F}, {0xD24C, F},
        {0xD26B, F}, {0xD26C, F}, {0xD275, F}, {0xD2B9, F}, {0xD2BA, F}, {0xD2D1, F}, {0xD2EB, F}, {0xD2EC, F}, {0xD2FA, F},
        {0xD2FD, F}, {0xD2FD, 1}, {0xD2FD, 2}, {0xD2FD, 3}, {0xD2FD, 4}, {0xD2FD, 5}, {0xD306, F}, {0xD359, F}, {0xD35B, F},
        {0xD384, F}, {0xD38A, F}, {0xD38E, F}, {0xD315, F}, {0xD318, F}, {0xD323, F}, {0xD340, F}, {0xD34D, F}, {0xD358, F},
        {0xD3A8, F}, {0xD411, F}, {0xD48C, F}, {0xD4A8, F}, {0xD4A9, F}, {0xD4B4, F}, {0xD41A, F}, {0xD41F, F}, {0xD423, F},
        {0xD44C, F}, {0xD44D, F}, {0xD47E, F}, {0xD4BF, F}, {0xD4CB, F}, {0xD4D0, F}, {0xD4EB, F}, {0xD4F8, F}, {0xD517, F},
        {0xD51F, F}, {0xD522, F}, {0xD52C, F}, {0xD5C1, F}, {0xD5C8, F}, {0xD5D0, F}, {0xD5DA, F}, {0xD5E4, F}, {0xD5F8, F},
        {0xD5FB, F}, {0xD5FC, F}, {0xD609, F}, {0xD619, F}, {0xD64D, F}, {0xD620, F}, {0xD621, F}, {0xD646, F}, {0xD624, F},
        {0xD638, F}, {0xD648, F}, {0xD602, F}, {0xD606, F}, {0xD79F, F}, {0xD7AE, F}, {0xD65E, F}, {0xD668, F}, {0xD66B, F},
        {0xD670, F}, {0xD691, F}, {0xD6A7, F}, {0xD6D1, F}, {0xD720, F}, {0xD76A, F}, {0xD76B, F}, {0xD77F, F}, {0xD780, F},
        {0xD784, F}, {0xD78B, F}, {0xD79E, F}, {0xD78D, F}, {0xD798, F}, {0xDB17, F}, {0xDB20, F},
    };
    // A pair dropped from the list by accident fails here, and a new entry point needs this number
    // raised too.
    EXPECT_EQ(std::size(rows), 115u);
    for (auto [addr, bank] : rows) {
        EXPECT_EQ(testsupport::program_rows_for(addr, bank), 1) << std::hex << addr << " " << bank;
        // DISPATCH_FIXED marks a row and is not a bank to look up, so 7 is passed for it; the
        // numbered $D2FD rows stop at 5.
        EXPECT_NE(dispatch_lookup(addr, bank == DISPATCH_FIXED ? 7 : bank), nullptr) << std::hex << addr;
    }
}

}  // namespace
