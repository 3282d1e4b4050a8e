// Hit responses: with the carry set none of them writes anything; on an
// overlap each marks the contact and hit bytes of both parties with the
// direction as seen from each, records the hitter, and posts or withholds the
// player's damage by the protection test, the enemy's status and its kind.
#include <array>
#include <functional>

#include "tests/game/collision/collision_fixture.h"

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
int pending() { return ram(game::PendingDamage) | ram(game::PendingDamage + 1) << 8; }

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
        std::array<uint8_t, 0x800> work;
        std::copy(cpu.ram, cpu.ram + 0x800, work.begin());
        std::array<uint8_t, 256> ext;
        std::copy(cart_ram.data + 0xAF4, cart_ram.data + 0xBF4, ext.begin());
        run(response);
        EXPECT_EQ(cpu.c, 1);
        for (int a = 0; a < 0x800; ++a)
            if (a < 0x100 || a >= 0x200) {
                EXPECT_EQ(cpu.ram[a], work[a]) << std::hex << a;
            }
        EXPECT_TRUE(std::equal(ext.begin(), ext.end(), cart_ram.data + 0xAF4));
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
        const uint32_t cycles = run(func_F282);
        EXPECT_EQ(ram(hit_bits(ENEMY)), k.hit_bits);
        EXPECT_EQ(ram(hit_by(ENEMY)), k.hit_by);
        EXPECT_EQ(ram(game::HitFlags), k.hit_flags);
        EXPECT_EQ(ram(contact(0)), k.player_bits);
        EXPECT_EQ(pending(), k.pending);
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
    run(func_F2CA);
    EXPECT_EQ(ram(contact(SHOT)), 0x44);
    EXPECT_EQ(ram(hit_bits(ENEMY)), 0x38);
    EXPECT_EQ(ram(hit_by(ENEMY)), 0x0A);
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
    run(func_F2B4);
    EXPECT_EQ(ram(game::HitFlags), 0xC0);
    EXPECT_EQ(ram(contact(0)), 0x30);
    EXPECT_EQ(pending(), 0x0125);
    EXPECT_EQ(ram(entry_contact(ENTRY)), 0xFF);
    EXPECT_EQ(cpu.y, 0);

    SetUp();
    player_protected(true);
    tested(0, 6);
    poke(entry_contact(ENTRY), 0xFF);
    cpu.x = ENTRY;
    run(func_F2B4);
    EXPECT_EQ(ram(entry_contact(ENTRY)), 0xFD);
    EXPECT_EQ(ram(game::HitFlags), 0xFF);
    EXPECT_EQ(pending(), 0x9999);
    EXPECT_EQ(cpu.y, 0);

    SetUp();
    tested(0, 5);
    poke(entry_contact(ENTRY), 0x80);
    cpu.x = ENTRY;
    cpu.y = 0xE0;
    run(func_F32A);
    EXPECT_EQ(ram(contact(0xE0)), 0x05);
    EXPECT_EQ(ram(entry_contact(ENTRY)), 0x86);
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
        run(func_F2ED);
        EXPECT_EQ(ram(hit_bits(UPPER_ENEMY)), 0x05);
        EXPECT_EQ(ram(game::HitFlags), hurt ? 0x80 : 0xFF);
        EXPECT_EQ(ram(contact(0)), hurt ? 0x30 : 0x00);
        EXPECT_EQ(pending(), hurt ? 0x0125 : 0x9999);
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
        run(func_F311);
        EXPECT_EQ(ram(game::HitFlags), 0xE0);
        EXPECT_EQ(ram(contact(0)), 0x20);
        EXPECT_EQ(ram(game::ContactKind), distance ? 1 : 0);
        EXPECT_EQ(pending(), 0);
    }
}

// Building blocks reached through the dispatcher: $F2D8 ORs A into the hit
// bits of slot X; $F298 is the hurt tail with the kind filter.
TEST_F(Responses, DispatchedTails) {
    poke(hit_bits(ENEMY), 0x40);
    cpu.a = 0x07;
    cpu.x = ENEMY;
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF2D8));
    EXPECT_EQ(ram(hit_bits(ENEMY)), 0x47);

    tested(0, 4);
    cpu.a = 6;  // the harmless kind: HitFlags only
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF298));
    EXPECT_EQ(ram(game::HitFlags), 6);
    EXPECT_EQ(pending(), 0x9999);
    cpu.a = 0xC0;
    EXPECT_FALSE(jsr_dispatch(TEST_CALL_SITE, 0xF298));
    EXPECT_EQ(ram(game::HitFlags), 0xC0);
    EXPECT_EQ(ram(contact(0)), 0x20);
    EXPECT_EQ(pending(), 0x0125);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

}  // namespace
