// The game's dispatch table holds every entry point of the game's routines
// listed in dispatch_rows.txt, once, and no other rows than the few allowed
// below.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

namespace {

using Row = std::pair<int, int>;  // address, bank (DISPATCH_FIXED for any bank)

std::string row_text(const Row& r) {
    char buf[16];
    if (r.second == DISPATCH_FIXED)
        std::snprintf(buf, sizeof buf, "%04X any", r.first);
    else
        std::snprintf(buf, sizeof buf, "%04X %d", r.first, r.second);
    return buf;
}

std::set<Row> expected_rows() {
    std::set<Row> rows;
    std::ifstream in(TOVRIK_GAME_TEST_DIR "/dispatch_rows.txt");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string addr, bank;
        words >> addr >> bank;
        const int a = std::stoi(addr, nullptr, 16);
        const int b = bank == "any" ? DISPATCH_FIXED : std::stoi(bank);
        EXPECT_TRUE(rows.insert({a, b}).second) << "listed twice: " << line;
    }
    return rows;
}

// Rows the table may hold that the list does not name, and rows of the list
// that the table may lack: addresses first..last, banks lo..hi, each with why.
struct Allowed {
    int first, last, lo, hi;
    const char* reason;
};
const Allowed allowed_extra[] = {
    // Per-bank copies listed by address only, not by routine name.
    {0xB300, 0xBCFF, 0, 5, "sound driver copies of banks 0-5"},
    {0x95A8, 0x95C3, 1, 5, "area hooks of banks 1-5"},
    {0xA315, 0xA320, 3, 3, "bank 3 hook targets"},
};
const Allowed allowed_missing[] = {
    // Bytes that only the dispatcher enters, taken as code from data or from
    // an operand byte; not built.
    {0x8775, 0x8AE9, 1, 1, "data bytes of bank 1 as body entries"},
    {0xB2FC, 0xB2FC, 0, 0, "sound table bytes as code"},
    {0xB9E4, 0xB9E4, 0, 5, "operand byte of the divider as code"},
    {0xBC53, 0xBC64, 0, 5, "sound table bytes as code"},
    {0xE85A, 0xE85A, DISPATCH_FIXED, DISPATCH_FIXED, "starts on an operand byte"},
    // Named only in passing beside another subsystem's code; their own
    // subsystem has no such routine.
    {0x988A, 0x988A, 2, 4, "named only as a jump-slot caller"},
    {0xA820, 0xA820, 1, 1, "named only as a jump-slot caller"},
    {0xF40C, 0xF40C, DISPATCH_FIXED, DISPATCH_FIXED, "named only as running into func_F410"},
    // $BB4C with bank 7 shows the fixed bank, which has no routine at $FB4C
    // for the table build to derive the row from.
    {0xBB4C, 0xBB4C, 7, 7, "no fixed-bank routine at $FB4C"},
};

template <size_t N>
const Allowed* allowed(const Allowed (&list)[N], const Row& r) {
    for (const Allowed& a : list)
        if (r.first >= a.first && r.first <= a.last && r.second >= a.lo && r.second <= a.hi) return &a;
    return nullptr;
}

// The row of a list entry: a bank's translation that serves its address for
// every bank counts as a row of that bank.
Row row_of(const DispatchEntry& e) {
    const std::string name = e.name ? e.name : "";
    if (e.bank == DISPATCH_FIXED && name.size() == 12 && name.compare(9, 2, "_b") == 0)
        return {e.addr, name[11] - '0'};
    return {e.addr, e.bank};
}

TEST(GameDispatchRows, TableHoldsEveryListedRowOnce) {
    std::map<Row, int> table;
    for (size_t l = 0; l < dispatch_list_count; ++l)
        for (size_t k = 0; k < dispatch_lists[l].count; ++k) ++table[row_of(dispatch_lists[l].entries[k])];
    const std::set<Row> expected = expected_rows();
    ASSERT_EQ(dispatch_build(dispatch_lists, dispatch_list_count), 0);

    std::string missing, extra, twice;
    std::set<const Allowed*> used;
    for (const Row& r : expected) {
        if (table.count(r)) continue;
        // A bank-7 row that the table build derives from the fixed bank.
        if (r.second == 7 && dispatch_lookup(static_cast<uint16_t>(r.first), 7)) continue;
        if (const Allowed* a = allowed(allowed_missing, r)) {
            used.insert(a);
            continue;
        }
        missing += row_text(r) + "\n";
    }
    for (const auto& [r, n] : table) {
        if (n > 1) twice += row_text(r) + "\n";
        if (expected.count(r)) continue;
        if (const Allowed* a = allowed(allowed_extra, r)) {
            used.insert(a);
            continue;
        }
        extra += row_text(r) + "\n";
    }
    EXPECT_EQ(missing, "");
    EXPECT_EQ(extra, "");
    EXPECT_EQ(twice, "");
    // Every allow-list line still stands for a difference.
    for (const Allowed& a : allowed_extra) EXPECT_TRUE(used.count(&a)) << a.reason;
    for (const Allowed& a : allowed_missing) EXPECT_TRUE(used.count(&a)) << a.reason;
    testsupport::reset_runtime();
}

}  // namespace
