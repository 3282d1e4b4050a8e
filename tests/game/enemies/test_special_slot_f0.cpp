// The four-part object of slot $F0: the hover band, the swoop trigger at 15
// columns but not 16, the swoop (four rows down, three up, $50 frames), a
// refused move, destruction with its sound, and the end of the object when
// the mapped area does not hold it.
#include "tests/game/enemies/special_fixture.h"

namespace test_special_slot_f0 {
namespace {

using namespace special;

constexpr uint8_t ANIMATION = 0x30;
constexpr uint16_t ZP = game::ZpObjectTable;

// Each drawing of slot $F0: its row and column.
std::vector<std::pair<uint8_t, uint8_t>> drawings;

uint8_t part(int x, int off) { return ram(static_cast<uint16_t>(ZP + x + off)); }
void set_part(int x, int off, uint8_t v) { poke(static_cast<uint16_t>(ZP + x + off), v); }

class SlotF0 : public Fixture {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        image.put(AREA_BANK, game::GroupSpecialAnimation, {ANIMATION});
        // Hover steps: index 0 (+1, -2), 1 (-2, +1), 2 (+1, -1), 3 (-1, +2).
        image.put(image.fixed_bank(), game::HoverSteps, {0x01, 0xFE, 0x01, 0xFF, 0x02});
        start(image);
        drawings.clear();
        // The enemy drawer, seen as it starts with the object's place.
        follow::start({"func_DD8B"}, [](const char*) {
            drawings.emplace_back(cpu.ram[rec(0xF0, 0)], cpu.ram[rec(0xF0, 1)]);
        });
        for (int a = 0; a < 32; ++a) poke(static_cast<uint16_t>(ZP + a), 0);
        poke(ext(0xF0, 0), 0x01);
        poke(ext(0xF0, 5), ANIMATION);
        poke(ext(0xF0, 6), ANIMATION);
        poke(game::EnemyFrameListPointer, 0x80);  // a frame list of zeros
        poke(game::EnemyFrameListPointer + 1, 0x07);
        poke(game::ScrollDirection, 0x00);
        poke(game::ScrollY, 0x00);
        poke(game::RandomSeed, 0x00);
        poke(game::PlayerObject + 0x0D, 0x60);
        poke(game::PlayerObject + 0x0E, 0x80);
    }

    static void place(int x, uint8_t state, uint8_t row, uint8_t column) {
        set_part(x, 0, state);
        set_part(x, 1, row);
        set_part(x, 2, column);
        set_part(x, 3, 0);
    }
};

TEST_F(SlotF0, AbsentOrForeignObject) {
    place(0x00, 1, 0x40, 0x20);
    poke(game::ObjectSlot, 0x33);
    poke(ext(0xF0, 0), 0x00);
    run(func_FC65);
    EXPECT_EQ(ram(game::ObjectSlot), 0x33);
    EXPECT_TRUE(drawings.empty());

    // Another area's object: freed at once, its parts as they were.
    poke(ext(0xF0, 0), 0x01);
    poke(ext(0xF0, 5), ANIMATION + 1);
    run(func_FC65);
    EXPECT_EQ(ram(ext(0xF0, 0)), 0x00);
    EXPECT_TRUE(drawings.empty());
    EXPECT_EQ(part(0, 0), 1);
    EXPECT_EQ(part(0, 1), 0x40);
}

// The object's animation steps every third frame (delay reload 3), whatever
// its parts do.
TEST_F(SlotF0, AnimationEveryThirdFrame) {
    poke(ext(0xF0, 4), 0);
    std::vector<uint8_t> delays;
    for (int f = 0; f < 5; ++f) {
        run(func_FC65);
        delays.push_back(ram(ext(0xF0, 4)));
    }
    EXPECT_EQ(delays, (std::vector<uint8_t>{3, 2, 1, 3, 2}));
}

TEST_F(SlotF0, HoverBand) {
    // Part $00 alone: the step index is the seed AND 3; screen rows below
    // $20 step down by 2, rows of $80 and more up by 2.
    struct Case {
        uint8_t seed, row, scroll;
        uint8_t out_row, out_column;
    };
    const Case cases[] = {
        {0x00, 0x40, 0x00, 0x41, 0x1E}, {0x01, 0x40, 0x00, 0x3E, 0x21}, {0x06, 0x40, 0x00, 0x41, 0x1F},
        {0x03, 0x40, 0x00, 0x3F, 0x22}, {0x01, 0x1F, 0x00, 0x21, 0x21}, {0x00, 0x80, 0x00, 0x7E, 0x1E},
        {0x01, 0x50, 0x40, 0x52, 0x21},  // screen row $10
        {0x00, 0x10, 0x90, 0x0E, 0x1E},  // screen row $80 (mod 256)
    };
    for (const Case& k : cases) {
        place(0x00, 1, k.row, 0x20);
        poke(game::RandomSeed, k.seed);
        poke(game::ScrollY, k.scroll);
        drawings.clear();
        run(func_FC65);
        EXPECT_EQ(part(0, 1), k.out_row) << int(k.seed) << " " << int(k.row);
        EXPECT_EQ(part(0, 2), k.out_column);
        EXPECT_EQ(part(0, 0), 1);
        EXPECT_EQ(part(0, 5), 0);
        EXPECT_EQ(ram(game::PartSeed), k.seed >> 1);
        ASSERT_EQ(drawings.size(), 1u);
        EXPECT_EQ(drawings[0], std::make_pair(k.out_row, k.out_column));
    }
    // Two hovering parts advance the seed in turn: part $08 first.
    place(0x00, 1, 0x40, 0x20);
    place(0x08, 1, 0x40, 0x60);
    poke(game::RandomSeed, 0x00);
    poke(game::ScrollY, 0x00);
    run(func_FC65);
    EXPECT_EQ(part(8, 1), 0x3E);  // (1 + 0) AND 3 = 1
    EXPECT_EQ(part(0, 1), 0x41);  // (0 + 0) AND 3 = 0, seed 0 after the shift
    EXPECT_EQ(ram(game::PartSeed), 0x00);
    // A part on name table 1 keeps it, in the part and in the slot.
    place(0x08, 0, 0x40, 0x60);
    place(0x00, 1, 0x40, 0x20);
    set_part(0x00, 3, 1);
    poke(game::PointNameTable, 0);
    poke(ext(0xF0, 7), 0);
    run(func_FC65);
    EXPECT_EQ(part(0, 3), 1);
    EXPECT_EQ(ram(ext(0xF0, 7)), 1);
}

TEST_F(SlotF0, SwoopTrigger) {
    struct Case {
        uint8_t player_column, part_column;
        bool swoops;
        uint8_t direction;
    };
    const Case cases[] = {
        {0x80, 0x71, true, 0},  {0x80, 0x70, false, 0}, {0x80, 0x8F, true, 1}, {0x80, 0x90, false, 1},
        {0x05, 0xF8, true, 0},  // difference $0D: to the right
        {0xF8, 0x05, true, 1},  // difference $F3: 13 to the left
        {0x10, 0xA0, false, 0},  // difference $70
    };
    for (const Case& k : cases) {
        place(0x10, 1, 0x40, k.part_column);
        set_part(0x10, 4, 0x02);
        set_part(0x10, 5, 0x33);
        poke(game::PlayerObject + 0x0E, k.player_column);
        run(func_FC65);
        EXPECT_EQ(part(0x10, 0), k.swoops ? 2 : 1) << int(k.player_column) << " " << int(k.part_column);
        EXPECT_EQ(part(0x10, 5), 0);
        if (k.swoops) {
            EXPECT_EQ(part(0x10, 4), k.direction);
        }
    }
}

TEST_F(SlotF0, SwoopDownToThePlayerUpAndBackToHovering) {
    place(0x18, 2, 0x40, 0x20);
    poke(game::PlayerObject + 0x0D, 0x4C);
    std::vector<uint8_t> rows;
    for (int f = 1; f <= 0x50; ++f) {
        EXPECT_EQ(part(0x18, 0), 2);
        run(func_FC65);
        rows.push_back(part(0x18, 1));
    }
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 6),
              (std::vector<uint8_t>{0x44, 0x48, 0x4C, 0x49, 0x46, 0x43}));
    EXPECT_EQ(part(0x18, 0), 1);
    EXPECT_EQ(part(0x18, 5), 0x50);
    EXPECT_EQ(part(0x18, 2), 0x20 + 0x50);
    EXPECT_EQ(drawings.size(), 0x50u);

    // Leftwards, and starting at or below the player's row: up at once.
    place(0x18, 2, 0x50, 0x20);
    set_part(0x18, 4, 0x01);
    set_part(0x18, 5, 0x00);
    run(func_FC65);
    EXPECT_EQ(part(0x18, 1), 0x4D);
    EXPECT_EQ(part(0x18, 2), 0x1F);
    EXPECT_EQ(part(0x18, 4), 0x03);
}

TEST_F(SlotF0, RefusedMoveTurnsUpAndKeepsThePlace) {
    // A horizontally scrolling area: the row may not wrap.
    poke(game::ScrollDirection, 0x02);
    place(0x00, 2, 0xEE, 0x20);
    poke(game::PlayerObject + 0x0D, 0xF8);
    poke(rec(0xF0, 0), 0x77);
    poke(rec(0xF0, 1), 0x66);
    run(func_FC65);
    EXPECT_EQ(part(0, 1), 0xEE);
    EXPECT_EQ(part(0, 2), 0x20);
    EXPECT_EQ(part(0, 4), 0x02);
    EXPECT_EQ(part(0, 5), 1);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0], std::make_pair(uint8_t{0x77}, uint8_t{0x66}));
    // A refused hover step still stores the point as the step left it.
    place(0x00, 1, 0xEF, 0x20);
    poke(game::ScrollY, 0x70);  // screen row $7F: the table's step (+1)
    run(func_FC65);
    EXPECT_EQ(part(0, 1), 0xEF);
    EXPECT_EQ(part(0, 2), 0x20);
}

TEST_F(SlotF0, TouchedPartIsDestroyedWithItsSound) {
    place(0x08, 1, 0x40, 0x20);
    set_part(0x08, 6, 0xFC);  // touched from the right and above; bits 3-7 kept
    poke(game::SoundRequests + 1, 0x00);
    run(func_FC65);
    EXPECT_EQ(part(8, 0), 3);
    EXPECT_EQ(part(8, 6), 0xF8);
    EXPECT_EQ(drawings.size(), 1u);  // drawn once more
    run(func_FC65);
    EXPECT_EQ(part(8, 0), 0);
    EXPECT_EQ(drawings.size(), 1u);
    EXPECT_EQ(ram(game::SoundRequests + 1), 0x04);

    // Touched in the frame the player comes within range: a swoop instead.
    place(0x08, 1, 0x40, 0x78);
    set_part(0x08, 6, 0x04);
    run(func_FC65);
    EXPECT_EQ(part(8, 0), 2);
    EXPECT_EQ(part(8, 6), 0x00);
}

}  // namespace
}  // namespace test_special_slot_f0
