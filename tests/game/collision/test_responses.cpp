// Hit responses: with the carry set none of them writes anything; on an
// overlap each marks the contact and hit bytes of both parties with the
// direction as seen from each, records the hitter, and posts or withholds the
// player's damage by the protection test, the enemy's status and its kind.
#include <functional>

#include "tests/game/collision/collision_fixture.h"

namespace test_responses {
namespace {

using namespace collisiontest;

constexpr uint8_t ENEMY = 0x20;
constexpr uint8_t UPPER_ENEMY = 0x60;
constexpr uint8_t SHOT = 0xD0;
constexpr uint8_t ENTRY = 0x08;

uint16_t contact(uint8_t slot) { return static_cast<uint16_t>(game::ObjectTable + slot + 0x0A); }
uint16_t hit_bits(uint8_t slot) { return static_cast<uint16_t>(game::EnemyTable + slot + 4); }
uint16_t hit_by(uint8_t slot) { return static_cast<uint16_t>(game::EnemyTable + slot + 0x0E); }
uint16_t entry_contact(uint8_t entry) { return static_cast<uint16_t>(game::ZpObjectTable + entry + 6); }

class Responses : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InesBuilder image = area_image();
        image.put(AREA_BANK, static_cast<uint16_t>(game::KindProperties + 0x85), {0x10});  // never read
        fresh(image);
        poke(game::HitFlags, 0xFF);
        poke(game::ContactKind, 0xFF);
        poke(game::PendingDamage, 0x99);
        poke(game::PendingDamage + 1, 0x99);
    }
    void TearDown() override { done(); }

    // An overlap test's result: carry, direction, column distance.
    static void tested(uint8_t carry, uint8_t direction, uint8_t column_distance = 0) {
        cpu.c = carry;
        poke(game::ContactDirection, direction);
        poke(game::ColumnDistance, column_distance);
    }
};

TEST_F(Responses, CarrySetWritesNothing) {
    const RoutineFn responses[] = {func_F277, func_F2B4, func_F32A, func_F2CA, func_F282, func_F2ED, func_F311};
    for (RoutineFn response : responses) {
        SetUp();
        poke(game::EnemyExtTable + ENEMY, 2);
        poke(game::EnemyExtTable + ENEMY + 0x0E, 5);
        poke(game::ObjectTable + SHOT, 3);
        tested(1, 4, 3);
        cpu.x = response == static_cast<RoutineFn>(func_F2ED) ? 0 : ENEMY;
        cpu.y = response == static_cast<RoutineFn>(func_F2ED) ? UPPER_ENEMY : 0;
        run_writing(response, {});
        EXPECT_EQ(cpu.c, 1);
        EXPECT_TRUE(player.calls.empty());
    }
}

// Enemy slot $20 on the player, same position (ContactDirection 4): the enemy
// is touched from every side (7); a hurting contact marks the player's hit
// group (4 << 3) and posts the area's damage; HitFlags takes the kind even
// when the kind is harmless (and Y keeps the kind); status 4 and up and the protected player post
// nothing, the protected player hits the enemy instead.
TEST_F(Responses, EnemyAgainstThePlayer) {
    struct Case {
        const char* what;
        uint8_t status, kind;
        bool hurt;
        uint8_t hit_bits, hit_by, hit_flags, player_bits;
        int pending;
    };
    const Case cases[] = {
        {"hurting kind", 2, 5, true, 0x07, 0x00, 5, 0x20, 0x0125},
        {"harmless kind", 2, 6, true, 0x07, 0x00, 6, 0x00, 0x9999},
        {"kind $80 and up is never looked up", 1, 0x85, true, 0x07, 0x00, 0x85, 0x20, 0x0125},
        {"status 4", 4, 5, true, 0x07, 0x00, 0xFF, 0x00, 0x9999},
        {"status 5", 5, 5, true, 0x07, 0x00, 0xFF, 0x00, 0x9999},
        {"protected player", 2, 5, false, 0x3F, 0x81, 0xFF, 0x00, 0x9999},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        poke(game::EnemyExtTable + ENEMY, k.status);
        poke(game::EnemyExtTable + ENEMY + 0x0E, k.kind);
        player_protected(!k.hurt);
        tested(0, 4);
        cpu.x = ENEMY;
        cpu.y = 0;
        const uint32_t cycles = run_writing(func_F282, {{hit_bits(ENEMY), k.hit_bits},
                                                        {hit_by(ENEMY), k.hit_by},
                                                        {game::HitFlags, k.hit_flags},
                                                        {contact(0), k.player_bits},
                                                        {game::PendingDamage, k.pending & 0xFF},
                                                        {game::PendingDamage + 1, k.pending >> 8}});
        EXPECT_EQ(cpu.x, ENEMY);
        EXPECT_EQ(cpu.y, k.kind == 6 ? 6 : 0);  // the kind filter leaves the kind in Y
        EXPECT_EQ(count_calls("func_CD9C"), 1);
        if (k.kind == 5 && k.status == 2 && k.hurt) {
            EXPECT_EQ(cycles, 172u);  // the protection test included
        }
    }
}

// A shot on an enemy that lies below and right of it: the shot is touched
// (4), the enemy hit from the upper left ((4 EOR 3) << 3), hit_by = the
// shot's status.
TEST_F(Responses, ShotOnAnEnemy) {
    poke(game::ObjectTable + SHOT, 0x0A);
    poke(contact(SHOT), 0x40);
    tested(0, 4);
    cpu.x = ENEMY;
    cpu.y = SHOT;
    run_writing(func_F2CA, {{contact(SHOT), 0x44}, {hit_bits(ENEMY), 0x38}, {hit_by(ENEMY), 0x0A}});
    EXPECT_EQ(cpu.y, SHOT);
}

// A zero-page object: on the player it hurts ($C0, the player's hit group,
// the damage) unless the player is protected, when only the entry's bits 0-2
// change (to the reversed direction, bits 3-7 kept); on a shot both are
// marked.
TEST_F(Responses, ZeroPageObjectOnThePlayerAndOnAShot) {
    tested(0, 6);
    poke(entry_contact(ENTRY), 0xFF);
    cpu.x = ENTRY;
    cpu.y = 0;
    run_writing(func_F2B4, {{game::HitFlags, 0xC0},
                            {contact(0), 0x30},
                            {game::PendingDamage, 0x25},
                            {game::PendingDamage + 1, 0x01},
                            {entry_contact(ENTRY), 0xFF}});
    EXPECT_EQ(cpu.y, 0);

    SetUp();
    player_protected(true);
    tested(0, 6);
    poke(entry_contact(ENTRY), 0xFF);
    cpu.x = ENTRY;
    run_writing(func_F2B4, {{entry_contact(ENTRY), 0xFD}});
    EXPECT_EQ(cpu.y, 0);

    SetUp();
    tested(0, 5);
    poke(entry_contact(ENTRY), 0x80);
    cpu.x = ENTRY;
    cpu.y = 0xE0;
    run_writing(func_F32A, {{contact(0xE0), 0x05}, {entry_contact(ENTRY), 0x86}});
    EXPECT_EQ(cpu.y, 0xE0);
    EXPECT_TRUE(player.calls.empty());
}

// The player on an enemy of slots $60-$B0: the enemy is touched with the
// direction as it is; a hurting contact sets $80, the player's hit group
// from the reversed direction and the damage; Y survives the protection
// test, which changes it.
TEST_F(Responses, PlayerOnAnUpperEnemy) {
    for (bool hurt : {true, false}) {
        SetUp();
        player_protected(!hurt);
        tested(0, 5);
        cpu.x = 0;
        cpu.y = UPPER_ENEMY;
        run_writing(func_F2ED, {{hit_bits(UPPER_ENEMY), 0x05},
                                {game::HitFlags, hurt ? 0x80 : 0xFF},
                                {contact(0), hurt ? 0x30 : 0x00},
                                {game::PendingDamage, hurt ? 0x25 : 0x99},
                                {game::PendingDamage + 1, hurt ? 0x01 : 0x99}});
        EXPECT_EQ(cpu.y, UPPER_ENEMY);
    }
}

// Enemy X with direction 3 (the reversed direction 0) runs on into the
// upper-enemy response with X still the enemy's slot: slot Y is touched with
// the direction as it is, the hurt posts the damage, and the player's hit
// group ORed into slot X's contact byte is 0.
TEST_F(Responses, EnemyWithDirectionThreeRunsOnIntoTheUpperEnemyResponse) {
    for (bool hurt : {true, false}) {
        SetUp();
        player_protected(!hurt);
        tested(0, 3);
        poke(contact(ENEMY), 0x41);
        cpu.x = ENEMY;
        cpu.y = UPPER_ENEMY;
        std::map<uint16_t, uint8_t> writes = {{hit_bits(UPPER_ENEMY), 0x03}};
        if (hurt) {
            writes[game::HitFlags] = 0x80;
            writes[game::PendingDamage] = 0x25;
            writes[game::PendingDamage + 1] = 0x01;
        }
        run_writing(func_F2E8, writes);
        EXPECT_EQ(cpu.x, ENEMY);
        EXPECT_EQ(cpu.y, UPPER_ENEMY);
    }
}

// A shot on the player pushes it without damage; ContactKind tells whether
// the columns differ.
TEST_F(Responses, ShotOnThePlayer) {
    for (uint8_t distance : {0, 3}) {
        SetUp();
        tested(0, 4, distance);
        cpu.x = SHOT;
        cpu.y = 0;
        run_writing(func_F311, {{game::HitFlags, 0xE0},
                                {contact(0), 0x20},
                                {game::ContactKind, distance ? 1 : 0},
                                {game::PendingDamage, 0},
                                {game::PendingDamage + 1, 0}});
    }
}

// Building blocks reached through the dispatcher: $F2D8 ORs A into the hit
// bits of slot X; $F298 is the hurt tail with the kind filter.
TEST_F(Responses, DispatchedTails) {
    poke(hit_bits(ENEMY), 0x40);
    cpu.a = 0x07;
    cpu.x = ENEMY;
    testsupport::RamSnapshot before;
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF2D8));
    EXPECT_EQ(before.changes(), before.differing({{hit_bits(ENEMY), 0x47}}));

    tested(0, 4);
    cpu.a = 6;  // the harmless kind: HitFlags only
    before.retake();
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF298));
    EXPECT_EQ(before.changes(), before.differing({{game::HitFlags, 6}}));
    cpu.a = 0xC0;
    before.retake();
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF298));
    EXPECT_EQ(before.changes(), before.differing({{game::HitFlags, 0xC0},
                                                  {contact(0), 0x20},
                                                  {game::PendingDamage, 0x25},
                                                  {game::PendingDamage + 1, 0x01}}));
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

// The tails the room builder's jumps reach: $F2C9 (the return alone) keeps
// everything, registers and carry included; $F321 stores A as ContactKind
// (whatever the column distance) and clears PendingDamage, A = 0; X and Y
// kept.
TEST_F(Responses, ReturnAndContactKindTails) {
    for (uint8_t carry : {0, 1}) {
        SCOPED_TRACE(int(carry));
        SetUp();
        tested(carry, 4, 3);
        cpu.a = 0x5C;
        cpu.x = ENEMY;
        cpu.y = 0x3B;
        run_writing(func_F2C9, {});
        EXPECT_EQ(cpu.a, 0x5C);
        EXPECT_EQ(cpu.x, ENEMY);
        EXPECT_EQ(cpu.y, 0x3B);
        EXPECT_EQ(cpu.c, carry);

        cpu.a = 0x5C;
        run_writing(func_F321, {{game::ContactKind, 0x5C}, {game::PendingDamage, 0}, {game::PendingDamage + 1, 0}});
        EXPECT_EQ(cpu.a, 0);
        EXPECT_EQ(cpu.z, 1);
        EXPECT_EQ(cpu.x, ENEMY);
        EXPECT_EQ(cpu.y, 0x3B);
        EXPECT_EQ(cpu.c, carry);
        EXPECT_TRUE(player.calls.empty());
    }
}

}  // namespace
}  // namespace test_responses
