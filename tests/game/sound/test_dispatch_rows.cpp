// The sound driver's dispatch rows: one per translated entry and bank, the
// shared translations without a bank test, none for the data addresses.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "runtime/dispatch.h"
#include "tests/support/support.h"

// Checks the sound driver's six dispatch lists against a set of rows built from two address
// tables. Every row is compared as address, bank and function name, so an entry bound to the wrong
// translation fails as surely as a missing one. The same addresses are then looked up in the whole
// program's rows, to catch duplicates or strays outside these lists. A new or removed entry
// therefore needs its table and the expected total changed together.
extern const DispatchList game_sound_frame_dispatch;
extern const DispatchList game_sound_reset_dispatch;
extern const DispatchList game_sound_channels_dispatch;
extern const DispatchList game_sound_noise_dispatch;
extern const DispatchList game_sound_pulse_dispatch;
extern const DispatchList game_sound_triangle_dispatch;

namespace {

// Entries translated once per bank 0-5.
constexpr uint16_t kPerBank[] = {
    0xB34B, 0xB359, 0xB367, 0xB36D, 0xB37B, 0xB398, 0xB39C, 0xB3A0, 0xB3A4, 0xB3BF, 0xB3C9, 0xB3E4, 0xB40E, 0xB434,
    0xB43E, 0xB44D, 0xB452, 0xB46E, 0xB482, 0xB493, 0xB4A2, 0xB4BD, 0xB4C3, 0xB4D2, 0xB4D9, 0xB4ED, 0xB503, 0xB51A,
    0xB51E, 0xB568, 0xB587, 0xB5A5, 0xB5B7, 0xB5BF, 0xB5D5, 0xB5FD, 0xB61C, 0xB626, 0xB65C, 0xB680, 0xB6A3, 0xB6C4,
    0xB6C5, 0xB6D1, 0xB6E0, 0xB6FC, 0xB703, 0xB71D, 0xB722, 0xB77F, 0xB7B1, 0xB7D6, 0xB7DC, 0xB7FB, 0xB809, 0xB817,
    0xB81F, 0xB83E, 0xB864, 0xB87F, 0xB899, 0xB8A8, 0xB8AF, 0xB8C6, 0xB8D6, 0xB8D7, 0xB8E1, 0xB8F3, 0xB902, 0xB91C,
    0xB91D, 0xB920, 0xB951, 0xB970, 0xB978, 0xB98C, 0xB9A8, 0xB9BC, 0xB9D0, 0xB9E5, 0xB9F3, 0xBC66, 0xBC83, 0xBC94};

// Entries with one translation, of the given bank, served for every bank.
struct Shared {
    uint16_t addr;
    // Used only to build the function's name; the row itself carries DISPATCH_FIXED.
    int bank;
};
constexpr Shared kShared[] = {
    {0xB352, 0}, {0xB360, 0}, {0xB374, 0}, {0xB38C, 0}, {0xB394, 0}, {0xBC6D, 0}, {0xB53F, 1},
    {0xB546, 1}, {0xB55B, 1}, {0xB569, 1}, {0xB594, 1}, {0xB59E, 1}, {0xB5AB, 1}, {0xB5B3, 1},
    {0xB5BA, 1}, {0xB5C7, 1}, {0xB5C8, 1}, {0xB6FD, 1}, {0xB717, 1}, {0xB733, 1}, {0xB740, 1},
    {0xB746, 1}, {0xB765, 1}, {0xB769, 1}, {0xB76C, 1}, {0xB7AA, 1}};

// Rebuilds the translation's name from address and bank, for example func_B34B_b0; the hex digits
// must be upper case to match the rows.
std::string name_of(uint16_t addr, int bank) {
    char s[32];
    std::snprintf(s, sizeof s, "func_%04X_b%d", addr, bank);
    return s;
}

TEST(SoundDispatch, EveryEntryHasItsRowsOnce) {
    using Row = std::tuple<uint16_t, int, std::string>;
    std::set<Row> want;
    for (uint16_t addr : kPerBank)
        for (int bank = 0; bank <= 5; ++bank) want.insert({addr, bank, name_of(addr, bank)});
    for (const Shared& s : kShared) want.insert({s.addr, DISPATCH_FIXED, name_of(s.addr, s.bank)});
    // $B3E4 is the one address with a translation for bank 6 as well as for banks 0 to 5.
    want.insert({0xB3E4, 6, "func_B3E4_b6"});
    // 84 addresses in six banks make 504, plus 26 shared and this extra one. An address listed
    // twice would collapse in the set and miss the total.
    ASSERT_EQ(want.size(), 531u);

    std::set<Row> got;
    size_t rows = 0;
    for (const DispatchList* list : {&game_sound_frame_dispatch, &game_sound_reset_dispatch,
                                     &game_sound_channels_dispatch, &game_sound_noise_dispatch,
                                     &game_sound_pulse_dispatch, &game_sound_triangle_dispatch}) {
        for (size_t k = 0; k < list->count; ++k) {
            got.insert({list->entries[k].addr, list->entries[k].bank, list->entries[k].name});
            ++rows;
        }
    }
    // A row repeated within or across the lists raises the count but not the set's size.
    EXPECT_EQ(rows, got.size());
    EXPECT_EQ(got, want);

    for (const Row& r : want) EXPECT_EQ(testsupport::program_rows_for(std::get<0>(r), std::get<1>(r)), 1);
    // A shared entry must have no row under a particular bank, 6 and 7 included.
    for (const Shared& s : kShared)
        for (int bank = 0; bank <= 7; ++bank) EXPECT_EQ(testsupport::program_rows_for(s.addr, bank), 0);
    // These addresses hold data, so no row may make them callable.
    for (uint16_t data : {0xB2FC, 0xB3F0, 0xB3FC, 0xB9E4})
        for (int bank = -1; bank <= 5; ++bank) EXPECT_EQ(testsupport::program_rows_for(data, bank), 0);
    EXPECT_EQ(testsupport::program_rows_for(0xB3E4, 7), 0);
}

}  // namespace
