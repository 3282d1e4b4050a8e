// The four projectiles: ten frames of flight by their fixed steps, the order
// 12, 8, 4, 0 of their drawings, the collision gate, the protected player,
// the damage of 50, and a refused step that ends a projectile undrawn.
#include <tuple>

#include "game/collision/routines.h"
#include "tests/game/enemies/special_fixture.h"

namespace {

using namespace special;

constexpr uint16_t PROJ = game::ZpProjectileTable;
constexpr uint16_t DRAW = game::ItemDrawObject;

// Each drawing of the item-draw object: its row, column, name table, frame.
std::vector<std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>> drawings;

class Projectiles : public Fixture {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        // Steps (row, column): entry 0 (0, +1), 4 (+3, -2), 8 (-5, +2), 12 (0, -1).
        image.put(image.fixed_bank(), game::ProjectileSteps, {0x00, 0x01, 0x03, 0xFE, 0xFB, 0x02, 0x00, 0xFF});
        put_object_frame(image, 0x5A, 0x9F00, 0x04, 0x04);  // the projectile's frame
        start(image);
        drawings.clear();
        // The page-3 drawer, seen as it starts.
        follow::start({"func_DE4A"}, [](const char*) {
            drawings.emplace_back(cpu.ram[DRAW + 0x0D], cpu.ram[DRAW + 0x0E], cpu.ram[DRAW + 0x0C], cpu.ram[DRAW + 3]);
        });
        for (int a = 0; a < 16; ++a) poke(static_cast<uint16_t>(PROJ + a), 0);
        poke(game::ScrollDirection, 0x00);
        poke(game::PpuCtrlShadow, 0x00);
        poke(game::CollisionGate, 0x00);
        // The player: may be hurt, far away, energy 399.
        poke(game::PlayerObject + 0x00, 0x01);
        poke(game::PlayerObject + 0x01, 0x08);
        poke(game::PlayerObject + 0x02, 0x08);
        poke(game::PlayerObject + 0x0C, 0x00);
        poke(game::PlayerObject + 0x0D, 0x10);
        poke(game::PlayerObject + 0x0E, 0x10);
        poke(game::AreaCountdown + 1, 0xFF);
        poke(game::PlayerEnergy, 0x99);
        poke(game::PlayerEnergy + 1, 0x03);
        poke(game::HitFlags, 0xFF);
        cart_ram.data[game::ItemBits - 0x6000] = 0;
    }

    static void projectile(int x, uint8_t countdown, uint8_t row, uint8_t column) {
        poke(static_cast<uint16_t>(PROJ + x), countdown);
        poke(static_cast<uint16_t>(PROJ + x + 1), row);
        poke(static_cast<uint16_t>(PROJ + x + 2), column);
        poke(static_cast<uint16_t>(PROJ + x + 3), 0x00);
    }
    static uint8_t proj(int x, int off) { return ram(static_cast<uint16_t>(PROJ + x + off)); }
};

TEST_F(Projectiles, FreeEntriesTouchNothing) {
    poke(DRAW + 0x0D, 0x77);
    poke(game::ObjectSlot, 0x00);
    run(func_FBDD);
    EXPECT_EQ(ram(game::ObjectSlot), 0x40);
    EXPECT_EQ(ram(DRAW + 0x0D), 0x77);
    EXPECT_TRUE(drawings.empty());
    EXPECT_EQ(cpu.x, 0x00);
}

TEST_F(Projectiles, TenFramesInTheOrderTwelveEightFourZero) {
    projectile(0x0, 0x0A, 0x80, 0x40);
    projectile(0x4, 0x0A, 0x80, 0x40);
    projectile(0x8, 0x0A, 0x80, 0x40);
    projectile(0xC, 0x0A, 0x80, 0x40);
    run(func_FBDD);
    using D = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>;
    EXPECT_EQ(drawings, (std::vector<D>{{0x80, 0x3F, 0, 0x5A}, {0x7B, 0x42, 0, 0x5A}, {0x83, 0x3E, 0, 0x5A},
                                        {0x80, 0x41, 0, 0x5A}}));
    for (int f = 2; f <= 11; ++f) run(func_FBDD);
    EXPECT_EQ(drawings.size(), 40u);  // ten frames each, none after
    for (int x = 0; x < 16; x += 4) EXPECT_EQ(proj(x, 0), 0);
    EXPECT_EQ(proj(0x8, 1), 0x80 - 50);
    EXPECT_EQ(proj(0x8, 2), 0x40 + 20);
    EXPECT_EQ(proj(0x4, 1), 0x80 + 30);
    EXPECT_EQ(ram(game::HitFlags), 0xFF);  // the player stood apart
}

TEST_F(Projectiles, RefusedStepEndsWithoutADrawing) {
    // A vertically scrolling area: a column crossing is refused. The point
    // keeps its last good place.
    projectile(0x0, 0x0A, 0x80, 0xFE);
    run(func_FBDD);
    EXPECT_EQ(proj(0, 2), 0xFF);
    run(func_FBDD);
    EXPECT_EQ(drawings.size(), 1u);
    EXPECT_EQ(proj(0, 0), 0);
    EXPECT_EQ(proj(0, 1), 0x80);
    EXPECT_EQ(proj(0, 2), 0xFF);
}

TEST_F(Projectiles, ContactHurtsUnlessGatedOrProtected) {
    struct Case {
        uint8_t gate;
        bool protected_state;
        uint8_t player_row;
        bool hurt;
    };
    const Case cases[] = {
        {0, false, 0x80, true},   // touch: 50 off the energy
        {1, false, 0x80, false},  // the gate is shut
        {0, true, 0x80, false},   // the player is protected
        {0, false, 0x90, false},  // apart: 16 rows, the box is 12
    };
    for (const Case& k : cases) {
        SetUp();
        projectile(0x4, 0x0A, 0x7D, 0x42);  // steps to row $80, column $40
        poke(game::CollisionGate, k.gate);
        poke(game::PlayerObject + 0x0D, k.player_row);
        poke(game::PlayerObject + 0x0E, 0x40);
        if (k.protected_state) {
            cart_ram.data[game::ItemBits - 0x6000] = 0x08;
            poke(game::PlayerObject + 0x05, 0x0E);
            poke(game::PlayerObject + 0x06, 0x0F);
        }
        poke(game::PendingDamage, 0x07);  // left over from earlier: discarded on a hit
        run(func_FBDD);
        EXPECT_EQ(drawings.size(), 1u);
        EXPECT_EQ(ram(game::HitFlags), k.hurt ? 0xE0 : 0xFF);
        EXPECT_EQ(ram(game::PlayerEnergy), k.hurt ? 0x49 : 0x99);
        EXPECT_EQ(ram(game::PendingDamage), k.hurt ? 0x00 : 0x07);
        EXPECT_EQ(proj(0x4, 0), 0x09);  // it flies on
        TearDown();
    }
}

// The projectile step's later entries, as the room builder's computed jumps
// reach them: each entered with what the instructions before it leave for
// entry 8 (or entry 0 refused at a column crossing) ends as the step from
// $FBEC: the same RAM outside the stack page, A/X/Y and the drawings.
struct ProjectileEntry {
    uint16_t label;
    RoutineFn entry;
    uint8_t x, column;
};
const ProjectileEntry* projectile_entry;

void projectile_before() {
    const uint16_t stop = projectile_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    lda_zpx(0xA0);
    UNTIL(0xFBF0)
    dec_zpx(0xA0);
    txa();
    lsr_a();
    tay();
    lda_absy(game::ProjectileSteps);
    sta_zp(0x04);
    lda_absy(game::ProjectileSteps + 1);
    sta_zp(0x05);
    UNTIL(0xFBFF)
    lda_zpx(0xA1);
    sta_zp(0x08);
    lda_zpx(0xA2);
    sta_zp(0x09);
    UNTIL(0xFC05)
    lda_zpx(0xA3);
    sta_zp(0x0B);
    EXPECT_FALSE(jsr(0xFC0B, func_FD8F));
    UNTIL(0xFC0E)
    UNTIL(0xFC10)
    lda_zp(0x08);
    sta_zpx(0xA1);
    sta_abs(DRAW + 0x0D);
    lda_zp(0x09);
    sta_zpx(0xA2);
    sta_abs(DRAW + 0x0E);
    lda_zp(0x0B);
    and_imm(0x01);
    UNTIL(0xFC20)
    sta_absx(0x00A3);
    sta_abs(0x000B);
    nop();
    UNTIL(0xFC29)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_projectile() {
    ROUTINE();
    projectile_before();
    return jmp_to(projectile_entry->entry);
}

TEST_F(Projectiles, LaterEntriesEndAsTheStep) {
    const ProjectileEntry entries[] = {
        {0xFBF0, func_FBF0, 0x8, 0x40}, {0xFBFF, func_FBFF, 0x8, 0x40}, {0xFC05, func_FC05, 0x8, 0x40},
        {0xFC0E, func_FC0E, 0x8, 0x40}, {0xFC0E, func_FC0E, 0x0, 0xFF}, {0xFC10, func_FC10, 0x8, 0x40},
        {0xFC20, func_FC20, 0x8, 0x40}, {0xFC29, func_FC29, 0x8, 0x40},
    };
    for (const ProjectileEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label << " entry " << int(e.x));
        using D = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>;
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
            std::vector<D> drawings;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            SetUp();
            projectile(0x0, 0x0A, 0x80, e.x == 0 ? e.column : 0x40);
            projectile(0x8, 0x0A, 0x80, e.column);
            poke(game::ObjectSlot, 0x40);
            projectile_entry = &e;
            cpu.x = e.x;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y, drawings};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(func_FBEC);
        const End got = end_from(enter_projectile);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.drawings, want.drawings);
        EXPECT_EQ(want.drawings.size(), e.column == 0xFF ? 0u : 1u);
    }
}

}  // namespace
