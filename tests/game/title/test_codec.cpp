// The password codec on a synthetic bank 0: encoding from the progress,
// the two rotations, the character layout and its inverse, and the
// validity test with the special password.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/names.h"
#include "tests/game/title/password_model.h"

namespace {

using namespace titlehelp;

class Codec : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cpu_alarm(20);  // processor-time cap: a loop that never ends fails the test
        start_machine();
        bus_write(0x2000, 0x00);  // NMI off: direct calls only
        ram(game::PpuCtrlShadow) = 0x00;
        cart(game::SpecialStartFlag) = 0;
        s_ = cpu.s;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }
    // Calls a routine and checks that S and the name stack came back.
    // Enters the routine with A, X and Y holding bytes that show a routine
    // reading one it does not set.
    void run(RoutineFn routine) {
        const int depth = name_stack.depth;
        cpu.a = 0xA7;
        cpu.x = 0x5B;
        cpu.y = 0x6D;
        ASSERT_FALSE(call(routine));
        ASSERT_EQ(cpu.s, s_);
        ASSERT_EQ(name_stack.depth, depth);
    }
    uint8_t s_ = 0;
};

struct EncoderCase {
    const char* what;
    Progress progress;
    uint8_t seed;
};

TEST_F(Codec, EncoderWritesBytesCharactersAndDrawsTheRotation) {
    const EncoderCase cases[] = {
        {"empty list, every field", {{}, 0x03, 0, 0x5A, 0x17, 0x81, 0x82, {1, 2, 3, 4}}, 0x10},
        {"keys in any order, an unknown key, palette set; first draw 0",
         {{key(13), key(0), {0x99, 0x99}, key(59), key(33)}, 0x45, 1, 0xFF, 0x00, 0x00, 0x00, {9, 8, 7, 6}},
         0x07},
        {"bit 2 of byte 7 clears byte 7 and bits 2-7 of byte 6",
         {{key(48), key(50), key(58), key(59), key(1)}, 0x3F, 0, 0x10, 0x20, 0x01, 0x02, {0, 0, 0, 0xFF}},
         0xE0},
        {"pair bits only", {{key(20)}, 0x00, 0, 0x00, 0x00, 0x7F, 0x7D, {}}, 0x33},
    };
    for (const EncoderCase& c : cases) {
        SCOPED_TRACE(c.what);
        store_progress(c.progress);
        set_password_bytes(Bytes{});
        for (int k = 0; k < 24; ++k) cart(static_cast<uint16_t>(0x699A + k)) = 0xEE;
        ram(game::RandomSeed) = c.seed;
        run(func_8C7A_b0);
        uint8_t seed_after = 0;
        Bytes want = model_plain_bytes(c.progress, c.seed, seed_after);
        rotate_right(want, want[16]);
        EXPECT_EQ(password_bytes(), want);
        EXPECT_EQ(password_chars(), model_chars(want));
        EXPECT_EQ(ram(game::RandomSeed), seed_after);
    }
}

// The two cases whose bytes are easy to state by hand.
TEST_F(Codec, EncoderByteRulesByHand) {
    // Keys 48 and 50 are bits 0 and 2 of byte 6, key 58 bit 2 of byte 7.
    Progress p{{key(48), key(50), key(58)}, 0x45, 1, 0, 0, 0, 0, {}};
    store_progress(p);
    ram(game::RandomSeed) = 0x07;  // the first draw gives $20: drawn again, $39
    run(func_8C7A_b0);
    EXPECT_EQ(ram(game::RandomSeed), 0x39);
    EXPECT_EQ(cart(game::RotationCount), 9);
    run(func_8E4E_b0);  // undo the rotation
    const Bytes b = password_bytes();
    EXPECT_EQ(b[6], 0x01);
    EXPECT_EQ(b[7], 0x00);
    EXPECT_EQ(b[8], 0x85);
}

TEST_F(Codec, RotationsAreInversesForEveryCount) {
    Bytes start{};
    for (int k = 0; k < 16; ++k) start[k] = static_cast<uint8_t>(0x9D * k + 0x31);
    for (int count = 0; count < 256; ++count) {
        start[16] = static_cast<uint8_t>(count);
        set_password_bytes(start);
        run(func_8E2D_b0);
        Bytes want = start;
        rotate_right(want, count);
        ASSERT_EQ(password_bytes(), want) << count;
        run(func_8E4E_b0);
        ASSERT_EQ(password_bytes(), start) << count;
    }
}

TEST_F(Codec, SumAndDecoderInvertTheCharacterLayout) {
    Bytes b{};
    for (int k = 0; k < 18; ++k) b[k] = static_cast<uint8_t>(0x5B * k + 0xC3);
    set_password_bytes(b);
    run(func_8E6C_b0);
    EXPECT_EQ(password_chars(), model_chars(b));
    set_password_bytes(Bytes{});
    run(func_8F60_b0);
    EXPECT_EQ(password_bytes(), b);
    run(func_8E21_b0);
    EXPECT_EQ(cpu.a, sum17(b));
}

// Characters above 63 go through the same 8-bit formulas.
TEST_F(Codec, DecoderPacksCharactersAbove63WithEightBitShifts) {
    Chars c{};
    for (int k = 0; k < 24; ++k) c[k] = static_cast<uint8_t>(0x40 + 9 * k);
    set_password_chars(c);
    run(func_8F60_b0);
    EXPECT_EQ(password_bytes(), model_decode(c));
}

TEST_F(Codec, EncodedPasswordPassesAndAMutatedCharacterFails) {
    Progress p{{key(3), key(17), key(40)}, 0x12, 0, 0x33, 0x44, 0x80, 0x02, {5, 6, 7, 8}};
    store_progress(p);
    ram(game::RandomSeed) = 0x21;
    run(func_8C7A_b0);
    const Chars good = password_chars();
    uint8_t seed_after = 0;
    const Bytes plain = model_plain_bytes(p, 0x21, seed_after);

    run(func_8F60_b0);
    run(func_8DDE_b0);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(password_bytes(), plain) << "the bytes stay rotated back";

    Chars bad = good;
    bad[5] ^= 0x04;
    set_password_chars(bad);
    run(func_8F60_b0);
    run(func_8DDE_b0);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cart(game::SpecialStartFlag), 0);
}

// The special password counts once; afterwards it goes through the sum test.
TEST_F(Codec, SpecialPasswordOnlyWhileTheFlagIsClear) {
    Chars c{};
    for (int n = 0; n < 16; ++n) c[n] = special_char(n);
    for (int n = 16; n < 24; ++n) c[n] = static_cast<uint8_t>(n);
    set_password_chars(c);
    run(func_8F60_b0);
    const Bytes decoded = password_bytes();
    run(func_8DDE_b0);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cart(game::SpecialStartFlag), 1);
    EXPECT_EQ(password_bytes(), decoded) << "not rotated back";

    // Second use: the rotation is undone and the sum (here wrong) decides.
    run(func_8F60_b0);
    run(func_8DDE_b0);
    Bytes back = decoded;
    for (int k = 0; k < 128 - decoded[16] % 128; ++k) rotate_right(back, 1);
    ASSERT_NE(sum17(back), back[17]) << "the test password must fail its sum";
    EXPECT_EQ(password_bytes(), back);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cart(game::SpecialStartFlag), 1);
}

// The key walk looks up whole records only: nothing with an empty list
// (stale bytes at $6887 stay unread), one record with length 2, and a
// length of 255 ends when the offset wraps.
TEST_F(Codec, KeyWalkOverTheListLength) {
    struct Case {
        uint8_t length;
        uint8_t byte0;
    };
    for (const Case& c : {Case{0, 0x00}, Case{2, 0x08}, Case{255, 0x08}}) {
        SCOPED_TRACE(c.length);
        for (int k = 0; k < 256; ++k) cart(static_cast<uint16_t>(0x6887 + k)) = 0x00;
        cart(0x6886) = c.length;
        cart(0x6887) = key_first(3);
        cart(0x6888) = key_second(3);
        set_password_bytes(Bytes{});
        run(func_8B79_b0);
        EXPECT_EQ(password_bytes()[0], c.byte0);
        EXPECT_EQ(password_bytes()[1], 0);
    }
}

}  // namespace
