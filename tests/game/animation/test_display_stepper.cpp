// The enemy animation stepper (its timing, the end marker, status 5, the
// bounded restart of a bad list) and the status display (energy digits,
// missile count, countdown, tank row, the page wrap near its end), and the
// bank-7 views that push return addresses $4000 lower.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/animation/routines.h"
#include "tests/game/animation/animation_fixture.h"

namespace {

using animtest::call;
using animtest::mem;

constexpr uint8_t SLOT = 0x40;
constexpr uint16_t STATUS = game::EnemyExtTable + SLOT + 0;
constexpr uint16_t FRAME = game::EnemyExtTable + SLOT + 3;
constexpr uint16_t DELAY = game::EnemyExtTable + SLOT + 4;
constexpr uint16_t START = game::EnemyExtTable + SLOT + 5;
constexpr uint16_t INDEX = game::EnemyExtTable + SLOT + 6;

// The frame lists, in bank 1 at $9000: 0: $10 $11 $12 end; 4: $20 end;
// 6: end end (bad); 255: $33.
constexpr uint16_t LIST = 0x9000;

class Stepper : public animtest::AnimationTest {
protected:
    void SetUp() override {
        auto image = animtest::image();
        image.put(1, LIST, {0x10, 0x11, 0x12, 0xFF, 0x20, 0xFF, 0xFF, 0xFF});
        image.put(1, LIST + 0xFF, {0x33});
        testsupport::load_image(image);
        testsupport::use_dispatch_entries(testsupport::program_rows_with({}));
        mapper_set_current_bank(1);
        cpu.s = 0xFD;
        mem(game::EnemyFrameListPointer) = LIST & 0xFF;
        mem(game::EnemyFrameListPointer + 1) = LIST >> 8;
        mem(game::ObjectSlot) = SLOT;
    }
    static void slot(uint8_t status, uint8_t delay, uint8_t start, uint8_t index) {
        mem(STATUS) = status;
        mem(FRAME) = 0x99;
        mem(DELAY) = delay;
        mem(START) = start;
        mem(INDEX) = index;
    }
};

TEST_F(Stepper, OneCall) {
    struct Case {
        const char* what;
        RoutineFn entry;
        uint8_t status, delay, start, index, reload;
        uint8_t frame_out, delay_out, index_out, a_out, y_out;
    };
    const Case cases[] = {
        {"status 5", func_E094, 5, 0, 0, 1, 3, 0x99, 0, 1, 3, 5},
        {"delay 0: reload and step", func_E094, 1, 0, 0, 1, 3, 0x11, 3, 2, 2, 2},
        {"delay 1: counts to 0 and steps", func_E094, 1, 1, 0, 1, 3, 0x11, 3, 2, 2, 2},
        {"delay 2: counts down", func_E094, 1, 2, 0, 1, 3, 0x99, 1, 1, 3, 2},
        {"end marker: back to the start", func_E094, 1, 0, 0, 3, 3, 0x10, 3, 1, 1, 1},
        {"index $FF wraps to 0", func_E094, 1, 0, 4, 0xFF, 3, 0x33, 3, 0, 0, 0},
        {"step at once keeps the delay", func_E0AA, 1, 2, 0, 1, 3, 0x11, 2, 2, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        slot(k.status, k.delay, k.start, k.index);
        cpu.a = k.reload;
        cpu.x = SLOT;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(k.entry));
        EXPECT_EQ(before.changes(),
                  before.differing({{FRAME, k.frame_out}, {DELAY, k.delay_out}, {INDEX, k.index_out}}));
        EXPECT_EQ((std::vector<int>{cpu.a, cpu.y, cpu.x}), (std::vector<int>{k.a_out, k.y_out, SLOT}));
        EXPECT_EQ(cpu.s, 0xFD);
    }
    // Status 5: Z and C set; a delay still running: Z clear.
    slot(5, 0, 0, 1);
    ASSERT_FALSE(call(func_E094));
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.c, 1);
    slot(1, 2, 0, 1);
    ASSERT_FALSE(call(func_E094));
    EXPECT_EQ(cpu.z, 0);
}

// With a reload n each frame stays shown for n calls (every call for 0);
// a first delay of 0 steps on the first call.
TEST_F(Stepper, Timing) {
    for (const int n : {0, 1, 2, 3}) {
        slot(1, 0, 0, 0);
        std::string shown, want;
        int steps = 0;
        for (int call_no = 0; call_no < 10; ++call_no) {
            cpu.a = static_cast<uint8_t>(n);
            ASSERT_FALSE(call(func_E094));
            shown += std::to_string(mem(FRAME) - 0x10);
            if (call_no % std::max(n, 1) == 0) ++steps;
            want += std::to_string((steps - 1) % 3);
        }
        EXPECT_EQ(shown, want) << "reload " << n;
    }
}

// A list whose restart entry is the end marker too: the call keeps frame and
// index (the delay is already reloaded) and returns; reported once.
TEST_F(Stepper, RestartOnAnEndMarkerIsBounded) {
    testsupport::capture_stderr();
    for (int k = 0; k < 2; ++k) {
        slot(1, 0, 6, 6);
        cpu.a = 4;
        testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_E094));
        EXPECT_EQ(before.changes(), before.differing({{DELAY, 4}}));
        EXPECT_EQ(cpu.s, 0xFD);
    }
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The view at $A0A0 starts at the delay test on the caller's Z.
TEST_F(Stepper, ViewFromTheDelayTest) {
    mapper_set_current_bank(7);
    const uint8_t list[] = {0x41, 0x42, 0xFF};
    for (int k = 0; k < 3; ++k) mem(static_cast<uint16_t>(0x0700 + k)) = list[k];
    mem(game::EnemyFrameListPointer) = 0x00;
    mem(game::EnemyFrameListPointer + 1) = 0x07;
    for (const bool z : {true, false}) {
        slot(1, 2, 0, 1);
        cpu.a = 5;
        cpu.x = SLOT;
        cpu.z = z;
        ASSERT_FALSE(animtest::call_dispatch(0xA0A0));
        EXPECT_EQ(mem(DELAY), z ? 5 : 1);
        EXPECT_EQ(mem(FRAME), z ? 0x42 : 0x99);
        EXPECT_STREQ(name_stack.names[0], "func_A0A0_b7");
    }
}

// --- status display --------------------------------------------------------

struct Sprite {
    int entry, byte;  // entry k lies at B + 4k (mod 256)
    int value;        // -1: the template's byte + 1
};

struct Status {
    uint8_t energy_high = 0x03, energy_low = 0x70;
    uint8_t countdown_high = 0xFF, countdown_low = 0x00;
    uint8_t capacity = 0, missiles = 0, tanks = 0;
};

class Display : public animtest::AnimationTest {
protected:
    static std::array<uint8_t, 256> before() {
        std::array<uint8_t, 256> page;
        for (int k = 0; k < 256; ++k) page[k] = static_cast<uint8_t>(k ^ 0x3C);
        return page;
    }
    // Returns what the call changed outside the sprite page and the work
    // bytes $00-$03 and $0A (the decimal split's digits and divisor, which
    // its own test reads, and the tank row's counters).
    static std::map<uint16_t, uint8_t> run(uint8_t b, const Status& s) {
        const auto page = before();
        std::copy(page.begin(), page.end(), cpu.ram + game::OamBuffer);
        mem(game::OamIndex) = b;
        mem(game::PlayerEnergy) = s.energy_low;
        mem(game::PlayerEnergy + 1) = s.energy_high;
        mem(game::CountdownTimer) = s.countdown_low;
        mem(game::CountdownTimer + 1) = s.countdown_high;
        mem(game::MissileCapacity) = s.capacity;
        mem(game::MissileCount) = s.missiles;
        mem(game::EnergyTanks) = s.tanks;
        testsupport::RamSnapshot snapshot;
        EXPECT_FALSE(call(func_E0C1));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        auto changes = snapshot.changes();
        std::erase_if(changes, [](const auto& c) {
            return c.first <= 0x03 || c.first == 0x0A || (c.first >= game::OamBuffer && c.first < game::OamBuffer + 0x100);
        });
        return changes;
    }
    // The page as the template copy at B leaves it, with the given changes.
    static std::array<uint8_t, 256> expected(uint8_t b, const std::vector<Sprite>& changes) {
        auto page = before();
        for (int k = 0; k < 40; ++k) page[(b + k) & 0xFF] = animtest::template_byte(k);
        for (const Sprite& c : changes) {
            const int at = (b + 4 * c.entry + c.byte) & 0xFF;
            page[at] = static_cast<uint8_t>(c.value < 0 ? animtest::template_byte(4 * c.entry + c.byte) + 1 : c.value);
        }
        return page;
    }
    static std::array<uint8_t, 256> page() {
        std::array<uint8_t, 256> out;
        std::copy(cpu.ram + game::OamBuffer, cpu.ram + game::OamBuffer + 256, out.begin());
        return out;
    }
};

TEST_F(Display, Cases) {
    struct Case {
        const char* what;
        uint8_t b;
        Status status;
        std::vector<Sprite> changes;
        uint8_t oam_index;
    };
    const std::vector<Sprite> energy_37 = {{0, 1, 0xA3}, {1, 1, 0xA7}};
    auto with = [](std::vector<Sprite> a, const std::vector<Sprite>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Sprite> blank = {{5, 1, 0xFF}, {6, 1, 0xFF}};
    const std::vector<Sprite> countdown_marks = {{5, 1, 0x58}, {5, 2, -1}, {6, 1, 0x59}, {6, 2, -1}};
    const Case cases[] = {
        {"B 0, nothing shown", 0x00, {}, with(energy_37, blank), 0x28},
        {"missiles 5", 0x00, {.capacity = 10, .missiles = 5},
         with(energy_37, {{2, 1, 0xA0}, {3, 1, 0xA0}, {4, 1, 0xA5}}), 0x28},
        {"missiles 255", 0x40, {.capacity = 1, .missiles = 255},
         with(energy_37, {{2, 1, 0xA2}, {3, 1, 0xA5}, {4, 1, 0xA5}}), 0x68},
        {"countdown 012", 0x00, {.countdown_high = 0x01, .countdown_low = 0x23, .capacity = 10, .missiles = 5},
         with(with(energy_37, {{2, 1, 0xA0}, {3, 1, 0xA1}, {4, 1, 0xA2}}), countdown_marks), 0x28},
        {"four tanks, two full", 0x20, {.energy_high = 0x25, .energy_low = 0x93, .tanks = 4},
         with({{0, 1, 0xA5}, {1, 1, 0xA9}},
              with(blank, {{10, 0, 0x17}, {10, 1, 0x6F}, {10, 2, 0x01}, {10, 3, 0x40},
                           {11, 0, 0x17}, {11, 1, 0x6F}, {11, 2, 0x01}, {11, 3, 0x36},
                           {12, 0, 0x17}, {12, 1, 0x6E}, {12, 2, 0x01}, {12, 3, 0x2C},
                           {13, 0, 0x17}, {13, 1, 0x6E}, {13, 2, 0x01}, {13, 3, 0x22}})),
         0x20 + 56},
        {"three tanks, none full", 0x00, {.energy_high = 0x05, .tanks = 3},
         with({{0, 1, 0xA5}, {1, 1, 0xA7}},
              with(blank, {{10, 0, 0x17}, {10, 1, 0x6E}, {10, 2, 0x01}, {10, 3, 0x40},
                           {11, 0, 0x17}, {11, 1, 0x6E}, {11, 2, 0x01}, {11, 3, 0x36},
                           {12, 0, 0x17}, {12, 1, 0x6E}, {12, 2, 0x01}, {12, 3, 0x2C}})),
         0x34},
        // Entry 5 at $FC is blanked, entry 6 at $00 keeps its template tile.
        {"B $E8, nothing shown", 0xE8, {.energy_high = 0x13, .tanks = 2},
         with(energy_37, {{5, 1, 0xFF}, {10, 0, 0x17}, {10, 1, 0x6F}, {10, 2, 0x01}, {10, 3, 0x40},
                          {11, 0, 0x17}, {11, 1, 0x6E}, {11, 2, 0x01}, {11, 3, 0x36}}),
         0x18},
        {"B $E8, countdown", 0xE8, {.countdown_high = 0x01, .countdown_low = 0x23},
         with(energy_37, {{2, 1, 0xA0}, {3, 1, 0xA1}, {4, 1, 0xA2}, {5, 1, 0x58}, {5, 2, -1}}), 0x10},
        {"B $EC, missiles", 0xEC, {.energy_high = 0x13, .capacity = 5, .missiles = 123, .tanks = 1},
         with(energy_37, {{2, 1, 0xA1}, {3, 1, 0xA2}, {4, 1, 0xA3},
                          {10, 0, 0x17}, {10, 1, 0x6F}, {10, 2, 0x01}, {10, 3, 0x40}}),
         0x18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto others = run(k.b, k.status);
        const auto want = expected(k.b, k.changes);
        const auto got = page();
        for (int a = 0; a < 256; ++a) EXPECT_EQ(got[a], want[a]) << "byte $" << std::hex << a;
        EXPECT_EQ(others, (std::map<uint16_t, uint8_t>{{game::OamIndex, k.oam_index}}));
    }
}

// 255 tanks wrap around the page; nothing outside it is written, and the
// blanking of entries 5 and 6 stays in the page too.
TEST_F(Display, TankRowWrapsInsideThePage) {
    for (int k = 0; k < 16; ++k) mem(static_cast<uint16_t>(0x0300 + k)) = 0x5A;
    for (const uint8_t b : {uint8_t{0xF0}, uint8_t{0xFC}}) {
        const auto others = run(b, {.energy_high = 0x00, .tanks = 255});
        EXPECT_EQ(others, (std::map<uint16_t, uint8_t>{{game::OamIndex, (b + 40 + 4 * 255) & 0xFF}}));
        for (int k = 0; k < 16; ++k) EXPECT_EQ(mem(static_cast<uint16_t>(0x0300 + k)), 0x5A);
    }
}

// The bank-7 views run the same code; their JSRs push return addresses
// $4000 lower (the pushed bytes stay in the stack page after the call).
TEST_F(Display, ViewsPushTheirOwnReturnAddresses) {
    testsupport::TempDir dir;  // the display entry pulls a byte it did not push
    struct Case {
        uint16_t addr;
        int bank;
        std::function<void()> prepare;
        uint8_t hi_at;  // stack byte of the last pushed return address, high
        uint16_t pushed;
    };
    const Case cases[] = {
        {0xE0C7, 1, [] { mem(game::CountdownTimer + 1) = 0xFF, mem(game::EnergyTanks) = 0, mem(game::MissileCapacity) = 0; }, 0xFC, 0xE0E7},
        {0xA0C7, 7, [] { mem(game::CountdownTimer + 1) = 0xFF, mem(game::EnergyTanks) = 0, mem(game::MissileCapacity) = 0; }, 0xFC, 0xA0E7},
        {0xA90F, 7, [] { mem(game::EdgeRow) = 0x10; }, 0xFB, 0xA924},
        {0xA90F, 7, [] { mem(game::EdgeRow) = 0xF0; }, 0xFB, 0xA915},
        {0xE90F, 1, [] { mem(game::EdgeRow) = 0xF0; }, 0xFB, 0xE915},
        {0xA900, 7, [] { mem(game::EnemyExtTable + SLOT + 1) = 0; }, 0xFB, 0xA908},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.addr);
        animtest::load_machine();
        mapper_set_current_bank(k.bank);
        mem(game::ObjectSlot) = SLOT;
        cpu.x = SLOT;
        cpu.y = 0;
        k.prepare();
        (void)animtest::call_dispatch(k.addr);
        EXPECT_EQ(cpu.ram[0x100 + k.hi_at] << 8 | cpu.ram[0x100 + k.hi_at - 1], k.pushed);
        EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
    }
}

}  // namespace
