// The stand-on test against enemies in status 4 and the lift: the two counts
// and the player's contact byte.
#include <map>
#include <vector>

#include "tests/game/objects/objects_fixture.h"

namespace {

using namespace objtest;

// Checks func_D976 by laying out memory, calling it once and comparing everything that changed
// with a full list. Each case places bodies, and perhaps the lift, around a fixed player, and run
// builds the expected map from its three result bytes. A stray write therefore fails a case just
// as a wrong count does.
struct Body {
    uint8_t slot, status, row, column;
};

struct Case {
    const char* what;
    std::vector<Body> enemies;
    bool lift;
    uint8_t lift_row;
    // A contact of $A7 is the value seeded before the call and means the byte must stay as it was.
    uint8_t on_enemy, on_lift, contact;
};

// The player at row $80, column $80, half-sizes 8; bodies with half-sizes 8.
void run(const Case& c) {
    boot(testsupport::InesBuilder{});
    mem(0x0301) = 8, mem(0x0302) = 8, mem(0x030C) = 0, mem(0x030D) = 0x80, mem(0x030E) = 0x80;
    mem(0x030A) = 0xA7;
    // No case expects a count of $55, so a stored 0 also shows as a change.
    mem(0x007D) = 0x55, mem(0x0307) = 0x55;
    for (const Body& b : c.enemies) {
        mem(game::EnemyExtTable + b.slot) = b.status;
        mem(game::EnemyExtTable + b.slot + 1) = 8;
        mem(game::EnemyExtTable + b.slot + 2) = 8;
        mem(0x0400 + b.slot) = b.row;
        mem(0x0401 + b.slot) = b.column;
    }
    if (c.lift) {
        mem(0x0320) = 1;
        mem(0x0321) = 8, mem(0x0322) = 8, mem(0x032D) = c.lift_row, mem(0x032E) = 0x80;
    }
    const testsupport::RamSnapshot before;
    ASSERT_FALSE(call(func_D976));
    // Every byte written, less the work bytes $00-$11 of the collision
    // helpers (their own tests read them).
    std::map<uint16_t, uint8_t> changes = before.changes();
    std::erase_if(changes, [](const auto& e) { return e.first <= 0x11; });
    std::map<uint16_t, uint8_t> expected = {{0x007D, c.on_enemy}, {0x0307, c.on_lift}};
    if (c.contact != 0xA7) expected[0x030A] = c.contact;
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

using StandOn = ObjectsTest;

TEST_F(StandOn, Cases) {
    // The half-sizes sum to 16: row $8F is 15 below the player and counts as standing, while $8E,
    // 14 below, is a touch. The results also fix the slot order, high to low: the stand on $40
    // keeps the body in $10 from changing the contact byte, but the touch of $50 does not prevent
    // the stand on $20.
    const Case cases[] = {
        {"nothing to stand on", {}, false, 0, 0, 0, 0xA7},
        {"status 5 is ignored", {{0x30, 5, 0x8F, 0x80}}, false, 0, 0, 0, 0xA7},
        {"standing on slot $00", {{0x00, 4, 0x8F, 0x80}}, false, 0, 1, 0, 0xA7},
        {"one row deeper is a touch", {{0x30, 4, 0x8E, 0x80}}, false, 0, 0, 0, 0x64},
        {"a touch from the left", {{0x30, 4, 0x8E, 0x79}}, false, 0, 0, 0, 0x65},
        {"a body above", {{0x30, 4, 0x72, 0x80}}, false, 0, 0, 0, 0x66},
        {"side touch of $50, stand on $20", {{0x50, 4, 0x80, 0x8F}, {0x20, 4, 0x8F, 0x80}}, false, 0, 1, 0, 0x64},
        {"the first stand ends the loop", {{0x40, 4, 0x8F, 0x80}, {0x10, 4, 0x8E, 0x80}}, false, 0, 1, 0, 0xA7},
        {"on the lift", {}, true, 0x8F, 0, 1, 0xA7},
        {"on an enemy and the lift", {{0x30, 4, 0x8F, 0x80}}, true, 0x8F, 1, 1, 0xA7},
        {"touching the lift", {}, true, 0x72, 0, 0, 0x66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c);
    }
}

}  // namespace
