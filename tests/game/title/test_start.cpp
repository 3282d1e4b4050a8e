// The start of a game from password bytes: the list rebuilt from the key
// bits, the progress fields, tanks and missile capacity, the player's
// place, the counters and the bank request; the reaction to an invalid
// password; the restart after the closing screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "tests/game/title/password_model.h"

namespace {

using namespace titlehelp;

class StartFromPassword : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(20);
        start_machine();
        cart(game::SpecialStartFlag) = 0;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    // Enters the routine with A, X and Y holding bytes that show a routine
    // reading one it does not set.
    void run(RoutineFn routine) {
        const uint8_t s = cpu.s;
        const int depth = name_stack.depth;
        cpu.a = 0xA7;
        cpu.x = 0x5B;
        cpu.y = 0x6D;
        ASSERT_FALSE(call(routine));
        ASSERT_EQ(cpu.s, s);
        ASSERT_EQ(name_stack.depth, depth);
    }
    static void set_bits(Bytes& b, const std::vector<int>& bits) {
        for (int i : bits) b[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
    }
    static std::vector<uint8_t> list_bytes() {
        std::vector<uint8_t> v;
        for (int k = 0; k < cart(game::CollectedList); ++k) v.push_back(cart(static_cast<uint16_t>(0x6887 + k)));
        return v;
    }
    static std::vector<uint8_t> keys_of(const std::vector<int>& entries) {
        std::vector<uint8_t> v;
        for (int i : entries) {
            v.push_back(key_first(i));
            v.push_back(key_second(i));
        }
        return v;
    }
};

TEST_F(StartFromPassword, AppliesTheBytesPlacesThePlayerAndRequestsTheBank) {
    Bytes b{};
    set_bits(b, {58, 0, 5, 13, 59, 60, 63});  // 59-63 are never read back
    b[8] = 0x80 | 0x21;
    b[9] = 0xA5;
    b[10] = 0x37;
    b[11] = 1, b[12] = 2, b[13] = 3, b[14] = 4;
    b[15] = 0xF0;
    set_password_bytes(b);
    cart(game::ResumeCount) = 0xFF;
    cart(game::ResumeCount + 1) = 0x01;
    cart(0x6876) = 0x99;
    ram(0x40) = 0x77;    // a title variable
    ram(0x0105) = 0x66;  // page 1 above the stack
    ram(game::OamIndex) = 9, ram(game::ObjectSlot) = 9, ram(game::SpriteAttributes) = 9;

    testsupport::RamSnapshot before;
    run(func_92D4_b0);

    std::map<uint16_t, uint8_t> want = {
        {game::GameState, 1},
        {game::BankRequest, AREA_BANKS[1]},
        {game::AreaNumber, 0x21},
        {0x40, 0x00},  // the zero page cleared
        {game::OamIndex, 0x00},
        {game::ObjectSlot, 0x00},
        {game::SpriteAttributes, 0x00},
        {0x0303, 0x5A},  // the player's frame and place (name table 0 as it was)
        {0x030D, RESUME_ROW[1]},
        {0x030E, RESUME_COLUMN[1]},
        {game::SoundRequests, 0x01},
        {game::EnergyTanks, 2},  // keys 0 and 5 are tanks
        {game::ItemBits, 0xA5},
        {game::MissileCount, 0x37},
        {game::MissileCapacity, 5 + 150},  // key 13 is a container; byte 15 $F0
        {game::PairFlags, 0x81},
        {game::PairFlags + 1, 0x82},
        {game::PlayTime, 1},
        {game::PlayTime + 1, 2},
        {game::PlayTime + 2, 3},
        {game::PlayTime + 3, 4},
        {game::ResumeCount, 0x00},
        {game::ResumeCount + 1, 0x02},
        {game::CollectedList, 8},
        {game::PaletteSetFlag, 1},
        {0x0105, 0},  // page 1 above the stack cleared
    };
    const std::vector<uint8_t> keys = keys_of({0, 5, 13, 58});  // in table order
    for (size_t k = 0; k < keys.size(); ++k) want[static_cast<uint16_t>(game::CollectedList + 1 + k)] = keys[k];
    std::map<uint16_t, uint8_t> changes = before.changes();
    // Left out: the work bytes $00-$0F of the decoding, and what the NMIs of
    // the graphics load write (pad-repeat timers $18/$19, the done flag $1A,
    // the colour-cycle phase $C3 and its picture-processor buffer).
    for (uint16_t a = 0x00; a <= 0x0F; ++a) changes.erase(a);
    for (uint16_t a : {0x18, 0x19, 0x1A, 0xC3}) changes.erase(a);
    for (uint16_t a = game::PpuWriteBuffer; a < game::PpuWriteBuffer + 0x50; ++a) changes.erase(a);
    EXPECT_EQ(changes, want);
}

// The pair flags from the high nibble of byte 15, one bit each; the low
// nibble plays no part.
TEST_F(StartFromPassword, PairFlagsFromByteFifteen) {
    const struct {
        uint8_t byte15, first, second;
    } cases[] = {{0x80, 0x80, 0x00}, {0x40, 0x01, 0x00}, {0x20, 0x00, 0x80}, {0x10, 0x00, 0x02},
                 {0x0F, 0x00, 0x00}, {0xFF, 0x81, 0x82}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte15));
        Bytes b{};
        b[15] = c.byte15;
        set_password_bytes(b);
        cart(game::PairFlags) = 0x5A;
        cart(game::PairFlags + 1) = 0x5A;
        run(func_92D4_b0);
        EXPECT_EQ(cart(game::PairFlags), c.first);
        EXPECT_EQ(cart(game::PairFlags + 1), c.second);
    }
}

// The start row and column come from entry 0 only for areas whose low
// nibble is 0; the bank from the area-to-bank table by the low nibble.
TEST_F(StartFromPassword, StartPlaceByAreaLowNibble) {
    for (uint8_t area : {0x00, 0x10, 0x30, 0x01, 0x24, 0x3F}) {
        SCOPED_TRACE(area);
        Bytes b{};
        b[8] = area;
        set_password_bytes(b);
        run(func_92D4_b0);
        const int i = (area & 0x0F) ? 1 : 0;
        EXPECT_EQ(ram(0x030D), RESUME_ROW[i]);
        EXPECT_EQ(ram(0x030E), RESUME_COLUMN[i]);
        if ((area & 0x0F) < AREA_BANK_TABLE_SIZE) {
            EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[area & 0x0F]);
        }
    }
}

// Tanks are keys 0-9, containers keys 10-19. Capacity: 5 per container,
// 75 per non-zero pair byte with the carry of the step before, 255 at most.
TEST_F(StartFromPassword, TanksAndMissileCapacity) {
    struct Case {
        int tanks, containers;
        uint8_t byte15;
        uint8_t want_tanks, want_capacity;
    };
    const Case cases[] = {
        {0, 0, 0xC0, 0, 75},    {6, 0, 0x40, 6, 76},   {5, 0, 0x80, 5, 75},  {0, 0, 0xF0, 0, 150},
        {7, 0, 0xA0, 6, 151},   {7, 0, 0x00, 6, 0},    {9, 3, 0xF0, 6, 165}, {2, 10, 0x10, 2, 125},
        {0, 10, 0x00, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tanks << " tanks, " << c.containers << " containers, byte 15 $"
                                        << std::hex << int(c.byte15));
        Bytes b{};
        std::vector<int> bits;
        for (int k = 0; k < c.tanks; ++k) bits.push_back(k);
        for (int k = 0; k < c.containers; ++k) bits.push_back(10 + k);
        set_bits(b, bits);
        b[15] = c.byte15;
        set_password_bytes(b);
        run(func_8D12_b0);
        EXPECT_EQ(cart(game::EnergyTanks), c.want_tanks);
        EXPECT_EQ(cart(game::MissileCapacity), c.want_capacity);
    }
}

// Only the records of the rebuilt list count: stale tank and container keys
// past its end change nothing.
TEST_F(StartFromPassword, StaleRecordsPastTheListAreNotCounted) {
    for (int k = 0; k < 0x80; k += 2) {
        cart(static_cast<uint16_t>(0x6887 + k)) = 0x10;
        cart(static_cast<uint16_t>(0x6888 + k)) = k < 0x40 ? 0x21 : 0x26;
    }
    Bytes b{};
    set_bits(b, {4});  // one tank
    set_password_bytes(b);
    run(func_8D12_b0);
    EXPECT_EQ(cart(game::CollectedList), 2);
    EXPECT_EQ(cart(game::EnergyTanks), 1);
    EXPECT_EQ(cart(game::MissileCapacity), 0);
}

TEST_F(StartFromPassword, AllBitsGiveFiftyNineRecords) {
    Bytes b{};
    b.fill(0xFF);
    set_password_bytes(b);
    run(func_8BD4_b0);
    std::vector<int> all;
    for (int i = 0; i < 59; ++i) all.push_back(i);
    EXPECT_EQ(list_bytes(), keys_of(all));
    EXPECT_EQ(cpu.x, 0x5B);  // X is not the routine's
}

// No bit set: an empty list; the routine leaves X as it was.
TEST_F(StartFromPassword, NoBitsGiveAnEmptyList) {
    cart(game::CollectedList) = 6;
    set_password_bytes(Bytes{});
    run(func_8BD4_b0);
    EXPECT_EQ(cart(game::CollectedList), 0);
    EXPECT_EQ(cpu.x, 0x5B);
}

// An invalid password: error sound, the notice timer, back to entry.
TEST_F(StartFromPassword, InvalidPasswordReturnsToEntry) {
    Chars c{};
    for (int k = 0; k < 24; ++k) c[k] = static_cast<uint8_t>(k + 1);
    set_password_chars(c);
    ram(game::TitleState) = 26;
    ram(game::GameState) = 4;
    ram(game::SoundRequests + 4) = 0x40;
    testsupport::RamSnapshot before;
    run(func_8C5E_b0);
    std::map<uint16_t, uint8_t> changes = before.changes();
    // The decoder's work bytes ($00 and the bytes at $6988-$6999) are the
    // codec tests' concern.
    changes.erase(0x0000);
    for (uint16_t a = 0x6988; a <= 0x6999; ++a) changes.erase(a);
    EXPECT_EQ(changes, (std::map<uint16_t, uint8_t>{
                           {game::SoundRequests + 4, 0x41}, {game::SlowTimer, 12}, {game::TitleState, 24}}));
}

// After the special password nothing of the bytes is applied, and the game
// starts in area 0 with the progress in RAM.
TEST_F(StartFromPassword, SpecialPasswordKeepsTheProgress) {
    Chars c{};
    for (int n = 0; n < 16; ++n) c[n] = special_char(n);
    set_password_chars(c);
    cart(game::CollectedList) = 2;
    cart(0x6887) = 0x55, cart(0x6888) = 0x66;
    cart(game::ItemBits) = 0x42;
    ram(game::AreaNumber) = 0x03;
    run(func_8C5E_b0);
    EXPECT_EQ(cart(game::SpecialStartFlag), 1);
    EXPECT_EQ(list_bytes(), (std::vector<uint8_t>{0x55, 0x66}));
    EXPECT_EQ(cart(game::ItemBits), 0x42);
    EXPECT_EQ(ram(game::AreaNumber), 0);
    EXPECT_EQ(ram(game::GameState), 1);
    EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[0]);
}

// The closing screen's last state: without Start held it returns through
// $9A38; with Start the bytes come from ItemBits and the palette flag.
TEST_F(StartFromPassword, RestartFromTheItemsOfTheFinishedGame) {
    ram(game::PadHeld) = 0x00;
    run(func_9A39_b0);
    EXPECT_EQ(ram(game::GameState), 0);
    EXPECT_EQ(ram(game::BankRequest), 0);

    for (int k = 0; k < 256; ++k) cart(static_cast<uint16_t>(0x6887 + k)) = 0x21;  // stale list bytes
    cart(game::CollectedList) = 0x20;
    cart(game::ItemBits) = 0x33;  // bits 0, 1, 4, 5
    cart(game::PaletteSetFlag) = 1;
    cart(game::MissileCount) = 0x40;
    ram(game::PadHeld) = 0x10;
    run(func_9A39_b0);
    // Byte 0 = $41 (keys 0 and 6), byte 1 = $08 (key 11), byte 3 = $05 (keys 24, 26).
    EXPECT_EQ(list_bytes(), keys_of({0, 6, 11, 24, 26}));
    EXPECT_EQ(cart(game::ItemBits), 0x33);
    EXPECT_EQ(cart(game::MissileCount), 0);
    EXPECT_EQ(cart(game::PaletteSetFlag), 1);
    EXPECT_EQ(ram(game::AreaNumber), 0);
    EXPECT_EQ(cart(0x6887 + 10), 0x00) << "the list area is cleared";
    EXPECT_EQ(cart(game::EnergyTanks), 2);
    EXPECT_EQ(cart(game::MissileCapacity), 5);
    EXPECT_EQ(ram(game::GameState), 1);
    EXPECT_EQ(ram(game::BankRequest), AREA_BANKS[0]);
}

// An area whose low nibble selects a byte past the area-to-bank table sends
// the bank service to whatever bank that byte names ($42: bank $41, bounded
// by the mapper); its entry routine is looked up past the bank table and
// missed, which the miss policy reports and the main loop's check unwinds.
// Nothing crashes and nothing waits for ever.
TEST_F(StartFromPassword, GarbageBankNeitherCrashesNorHangs) {
    Bytes b{};
    b[8] = 0x0C;
    set_password_bytes(b);
    run(func_92D4_b0);
    ASSERT_EQ(ram(game::BankRequest), 0x42);  // the byte at $CA3C
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    int passes = 0;
    while (passes < 30 && run_pass()) passes += 1;
    const std::string out = testsupport::captured_stdout();
    testsupport::captured_stderr();
    EXPECT_LT(passes, 30);
    EXPECT_GE(dispatch_miss_info().miss_count, 1u);
    EXPECT_NE(out.find("MISS"), std::string::npos) << out;
    EXPECT_LT(mapper_state.current_bank, 8);
    EXPECT_EQ(ram(game::BankRequest), 0);
}

}  // namespace
