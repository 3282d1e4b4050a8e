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

}  // namespace
