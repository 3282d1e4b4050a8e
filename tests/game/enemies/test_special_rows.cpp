// The dispatch rows of the special objects: every entry point once, none of
// the addresses that the shared room-builder body serves, $BC0E with bank 7,
// and the entry points that a computed jump reaches run from their place.
#include <algorithm>
#include <set>

#include "tests/game/enemies/special_fixture.h"

extern const DispatchList game_enemies_special_dispatch;

namespace test_special_rows {
namespace {

using namespace special;

TEST(SpecialRows, EveryEntryOnceAndNoneOfTheSharedBody) {
    const std::vector<uint16_t> expected = {
        0xF839, 0xF844, 0xF84B, 0xF84C, 0xF85A, 0xF869, 0xF86F, 0xF8E8, 0xF8EB, 0xF8F0, 0xF8F8, 0xF91D,
        0xF92C, 0xFA9D, 0xFA9F, 0xFAA6, 0xFAA9, 0xFAB3, 0xFAB4, 0xFAB9, 0xFADE, 0xFAF2, 0xFAFF, 0xFB01,
        0xFB20, 0xFB5E, 0xFB75, 0xFB7B, 0xFB87, 0xFBDD, 0xFBEC, 0xFBF0, 0xFBFF, 0xFC05, 0xFC0E, 0xFC10,
        0xFC20, 0xFC29, 0xFC65, 0xFC7D, 0xFC81, 0xFC86, 0xFC87, 0xFC8C, 0xFC92, 0xFC98, 0xFCA5, 0xFCB1,
        0xFCBA, 0xFCC1, 0xFCC4, 0xFCCA, 0xFCE0, 0xFCE5, 0xFCF0, 0xFD08, 0xFD0D, 0xFD20, 0xFD25, 0xFD29,
        0xFD5F, 0xFD6C, 0xFD84, 0xFD86, 0xFDE3, 0xFDE6, 0xFDFB, 0xFE00, 0xFE02, 0xFE03, 0xFE05, 0xFE14,
        0xFE1B, 0xFE1D, 0xFE20, 0xFE27, 0xFE29, 0xFE2E, 0xFE3D, 0xFE4A, 0xFE4D, 0xFE54, 0xFE59, 0xFE6D,
        0xFE70, 0xFE83, 0xFE85, 0xFE9A, 0xFE9E, 0xFEA6, 0xFEA8, 0xFEAA, 0xFEAD, 0xFEBD, 0xFEC5, 0xFEC9,
        0xFF54, 0xFF69, 0xFF72, 0xFF85,
    };
    std::vector<uint16_t> fixed;
    int bank_seven = 0;
    const DispatchList& list = game_enemies_special_dispatch;
    for (size_t k = 0; k < list.count; ++k) {
        const DispatchEntry& e = list.entries[k];
        if (e.bank == DISPATCH_FIXED) {
            fixed.push_back(e.addr);
        } else {
            EXPECT_EQ(e.addr, 0xBC0E);
            EXPECT_EQ(e.bank, 7);
            EXPECT_EQ(e.fn, &func_FC0E);
            ++bank_seven;
        }
        EXPECT_EQ(testsupport::program_rows_for(e.addr, e.bank), 1) << std::hex << e.addr;
    }
    std::sort(fixed.begin(), fixed.end());
    EXPECT_EQ(fixed, expected);
    EXPECT_EQ(bank_seven, 1);
    const std::set<uint16_t> shared = {0xF438, 0xF852, 0xF870, 0xF899, 0xF89A, 0xF89E, 0xF8B0, 0xF8BD, 0xF8C4,
                                       0xF8C5, 0xF8D1, 0xF8DF, 0xFB88, 0xFBAA, 0xFBB1, 0xFBB9, 0xFBCA};
    for (uint16_t a : fixed) EXPECT_EQ(shared.count(a), 0u) << std::hex << a;
}

class SpecialEntries : public Fixture {
protected:
    void SetUp() override { start(testsupport::InesBuilder{}); }
};

TEST_F(SpecialEntries, ComputedJumpsRunFromTheirPlace) {
    // $FC0E through bank 7's view with carry clear: the projectile ends.
    mapper_set_current_bank(7);
    testsupport::RamSnapshot before;
    poke(game::ZpProjectileTable + 4, 0x05);
    cpu.x = 0x04;
    cpu.c = 0;
    before.retake();
    EXPECT_FALSE(jsr_dispatch(0xD000, 0xBC0E));
    EXPECT_EQ(before.changes(), before.differing({{game::ZpProjectileTable + 4, 0x00}}));
    EXPECT_EQ(cpu.s, 0xFD);

    // $F92E: A into the child's half sizes, and ORed into its flags.
    poke(rec(0x90, 5), 0x81);
    cpu.y = 0x90;
    cpu.a = 0x06;
    before.retake();
    EXPECT_FALSE(call(func_F92E));
    EXPECT_EQ(before.changes(), before.differing({{rec(0x90, 5), 0x87}, {ext(0x90, 1), 0x06}, {ext(0x90, 2), 0x06}}));

    // $FE14 and $FE00: the key's second byte from A and the carry; the loop
    // from A - 8 - borrow. Each key goes into CollectedList (2 bytes).
    poke(game::CollectedList, 0);
    cpu.a = 0x10;
    cpu.c = 1;
    before.retake();
    EXPECT_FALSE(jsr_dispatch(0xD000, 0xFE14));
    EXPECT_EQ(before.changes(), before.differing({{0x07, 0x4D}, {game::CollectedList, 2}, {game::CollectedList + 1, 0x00}, {game::CollectedList + 2, 0x4D}}));
    poke(static_cast<uint16_t>(game::StateRecords + 0x10), 2);
    poke(static_cast<uint16_t>(game::StateRecords + 0x08), 2);
    cpu.a = 0x19;
    cpu.c = 0;  // $19 - 8 - 1 = $10: records $10, $08, $00
    before.retake();
    EXPECT_FALSE(jsr_dispatch(0xD000, 0xFE00));
    EXPECT_EQ(before.changes(), before.differing({{0x07, 0x40},
                                                  {static_cast<uint16_t>(game::StateRecords + 0x08), 3},
                                                  {static_cast<uint16_t>(game::StateRecords + 0x10), 3},
                                                  {game::CollectedList, 6},
                                                  {game::CollectedList + 3, 0x00},
                                                  {game::CollectedList + 4, 0x44},
                                                  {game::CollectedList + 5, 0x00},
                                                  {game::CollectedList + 6, 0x40}}));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

}  // namespace
}  // namespace test_special_rows
