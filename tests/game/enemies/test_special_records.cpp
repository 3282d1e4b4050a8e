// The record list: the countdown key at 9998 and the keys of the finished
// state records, in their order, each state record recorded once.
#include <map>
#include <utility>

#include "tests/game/enemies/special_fixture.h"

namespace {

using namespace special;

// The keys the list's append routine put in CollectedList, in order.
std::vector<std::pair<uint8_t, uint8_t>> keys() {
    std::vector<std::pair<uint8_t, uint8_t>> k;
    const int length = ram(game::CollectedList);
    for (int y = 0; y + 1 < length; y += 2)
        k.emplace_back(ram(static_cast<uint16_t>(game::CollectedList + 1 + y)),
                       ram(static_cast<uint16_t>(game::CollectedList + 2 + y)));
    return k;
}
void clear_keys() { poke(game::CollectedList, 0); }

class RecordList : public Fixture {
protected:
    void SetUp() override {
        start(testsupport::InesBuilder{});
        clear_keys();
        poke(game::AreaCountdown + 1, 0xFF);
        for (int x = 0; x <= 0x20; x += 8) poke(static_cast<uint16_t>(game::StateRecords + x), 0);
    }
};

TEST_F(RecordList, CountdownKeyAtNineNineNineEight) {
    struct Case {
        uint8_t low, high;
        bool key;
    };
    for (const Case& k : {Case{0x98, 0x99, true}, Case{0x97, 0x99, false}, Case{0x99, 0x99, false},
                          Case{0x98, 0x98, false}, Case{0x98, 0xFF, false}}) {
        clear_keys();
        poke(game::AreaCountdown, k.low);
        poke(game::AreaCountdown + 1, k.high);
        run(func_FDE3);
        EXPECT_EQ(keys().size(), k.key ? 1u : 0u) << int(k.low) << " " << int(k.high);
        if (k.key) {
            EXPECT_EQ(keys()[0], std::make_pair(uint8_t{0x00}, uint8_t{0x38}));
        }
    }
    // No guard: every frame at 9998 appends again.
    clear_keys();
    poke(game::AreaCountdown, 0x98);
    poke(game::AreaCountdown + 1, 0x99);
    run(func_FDE3);
    run(func_FDE3);
    EXPECT_EQ(keys().size(), 2u);
}

TEST_F(RecordList, FinishedStateRecordsInOrderOnce) {
    // Every record finished (2), the countdown at 9998: the countdown key
    // first, then $20 down to $00; each record goes to 3.
    for (int x = 0; x <= 0x20; x += 8) poke(static_cast<uint16_t>(game::StateRecords + x), 2);
    poke(game::AreaCountdown, 0x98);
    poke(game::AreaCountdown + 1, 0x99);
    poke(0x0006, 0xA5);  // the key's scratch, so that its writes show
    poke(0x0007, 0xA5);
    const testsupport::RamSnapshot before;
    run(func_FDE3);
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {
        {0x00, 0x38}, {0x00, 0x4C}, {0x00, 0x48}, {0x00, 0x44}, {0x00, 0x40}, {0x00, 0x3C}};
    std::map<uint16_t, uint8_t> writes = {{0x0006, 0x00},  // the last key, left in the append's scratch
                                          {0x0007, 0x3C},
                                          {game::CollectedList, 2 * expected.size()}};
    for (size_t k = 0; k < expected.size(); ++k) {
        writes[static_cast<uint16_t>(game::CollectedList + 1 + 2 * k)] = expected[k].first;
        writes[static_cast<uint16_t>(game::CollectedList + 2 + 2 * k)] = expected[k].second;
    }
    for (int x = 0; x <= 0x20; x += 8) writes[static_cast<uint16_t>(game::StateRecords + x)] = 3;
    EXPECT_EQ(before.changes(), before.differing(writes));

    // Other states are left alone and add nothing; a recorded one stays.
    clear_keys();
    poke(game::AreaCountdown + 1, 0xFF);
    const uint8_t states[] = {0x00, 0x01, 0x03, 0x81, 0x02};
    for (int k = 0; k < 5; ++k) poke(static_cast<uint16_t>(game::StateRecords + 8 * k), states[k]);
    run(func_FDE3);
    run(func_FDE3);
    EXPECT_EQ(keys(), (std::vector<std::pair<uint8_t, uint8_t>>{{0x00, 0x4C}}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ram(static_cast<uint16_t>(game::StateRecords + 8 * k)), states[k]);
    EXPECT_EQ(ram(static_cast<uint16_t>(game::StateRecords + 0x20)), 3);
}

// The list's later entries with the registers their callers leave: the
// countdown's high digits in A ($FDE6), the record offset in X ($FDFB), the
// offset to step in A with the carry ($FE00), in A for the transfer ($FE02),
// in X with Z ($FE03). Each changes what the pass from $FDE3 changes when
// only the records from that offset down are finished (and the countdown's
// high digits are A's), and ends with the same registers.
TEST_F(RecordList, LaterEntriesTakeTheRegistersAsFound) {
    struct Case {
        const char* what;
        RoutineFn entry;
        uint8_t a, x, c, z, high, high_start;  // high: $010B for the entry; high_start: for $FDE3
        int from;                              // the records finished: offsets up to this one
    };
    const Case cases[] = {
        {"$FDE6, $99 in A", func_FDE6, 0x99, 0x6D, 0, 0, 0xFF, 0x99, 0x20},
        {"$FDE6, $FF in A", func_FDE6, 0xFF, 0x6D, 0, 0, 0x99, 0xFF, 0x20},
        {"$FDFB from $10", func_FDFB, 0xA7, 0x10, 0, 0, 0xFF, 0xFF, 0x10},
        {"$FE00, $18 less 8", func_FE00, 0x18, 0x6D, 1, 0, 0xFF, 0xFF, 0x10},
        {"$FE02, $10", func_FE02, 0x10, 0x6D, 0, 0, 0xFF, 0xFF, 0x10},
        {"$FE03, $10 with Z clear", func_FE03, 0xA7, 0x10, 0, 0, 0xFF, 0xFF, 0x10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        struct End {
            std::map<uint16_t, uint8_t> changes;
            uint8_t a, x, y;
        };
        auto end_from = [&](bool entry) {
            TearDown();
            SetUp();
            for (int x = 0; x <= 0x20; x += 8)
                poke(static_cast<uint16_t>(game::StateRecords + x), entry || x <= k.from ? 2 : 0);
            poke(game::AreaCountdown, 0x98);
            poke(game::AreaCountdown + 1, entry ? k.high : k.high_start);
            poke(0x0006, 0xA5);
            poke(0x0007, 0xA5);
            cpu.a = entry ? k.a : 0xA7;
            cpu.x = entry ? k.x : 0x6D;
            cpu.c = k.c;
            cpu.z = k.z;
            const testsupport::RamSnapshot before;
            run(entry ? k.entry : static_cast<RoutineFn>(func_FDE3));
            auto changes = before.changes();
            // The records the entry does not reach stay finished (2) in its
            // run and were never finished in the start's: neither changes.
            return End{changes, cpu.a, cpu.x, cpu.y};
        };
        const End want = end_from(false);
        const End got = end_from(true);
        EXPECT_EQ(got.changes, want.changes);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_FALSE(want.changes.empty());
    }
    // $FE03 with Z set: no loop back; it runs on into the record step for
    // X alone, the records below it left finished.
    clear_keys();
    for (int x = 0; x <= 0x20; x += 8) poke(static_cast<uint16_t>(game::StateRecords + x), 2);
    cpu.x = 0x10;
    cpu.z = 1;
    run(func_FE03);
    EXPECT_EQ(keys(), (std::vector<std::pair<uint8_t, uint8_t>>{{0x00, 0x44}}));
    for (int x = 0; x <= 0x20; x += 8)
        EXPECT_EQ(ram(static_cast<uint16_t>(game::StateRecords + x)), x == 0x10 ? 3 : 2) << x;
}

}  // namespace
