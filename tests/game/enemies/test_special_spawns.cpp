// The defeat spawns $C0-$D8 (life of 10 or 34 frames, moves by the step
// table, a move off the field, the order of their drawings) and the
// respawn records (the state of a bound slot frame by frame, the player in
// the box, a blocked one-time kind, the order of the records).
#include "tests/game/enemies/special_fixture.h"

namespace test_special_spawns {
namespace {

using namespace special;

constexpr uint8_t KIND = 2;

// The slot in ObjectSlot at each animate-and-draw of a spawn.
std::vector<uint8_t> drawn;

class Spawns : public Fixture {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        // Step n: row +n + 1, column +$10 x (n + 1).
        image.put(image.fixed_bank(), game::SpawnSteps, {0x01, 0x10, 0x02, 0x20, 0x03, 0x30, 0x04, 0x40});
        image.put(AREA_BANK, game::KindMotionTable + KIND, {0x80});
        image.put(AREA_BANK, game::KindTimers + KIND, {0x20});
        image.put(AREA_BANK, game::KindCountdowns + KIND, {0x11});
        image.put(AREA_BANK, game::KindHitPoints + KIND, {0x05});
        image.put(AREA_BANK, 0x9A10, {0x21, 0x22, 0xFF});  // a frame list
        start(image);
        drawn.clear();
        // The enemy drawer as it starts: the spawn is drawn through the
        // animate-and-draw tail.
        follow::start({"func_DD8B"}, [](const char*) {
            int k = 1;
            while (k < name_stack.depth && std::string(name_stack.names[k]) != "func_DD8B") ++k;
            if (k < name_stack.depth && std::string(name_stack.names[k - 1]) == "func_F97E") {
                EXPECT_EQ(cpu.ram[game::SpriteAttributes], 0x80);
                drawn.push_back(cpu.ram[game::ObjectSlot]);
            }
        });
        poke(game::ScrollDirection, 0x00);
        poke(game::PpuCtrlShadow, 0x00);
        for (int r = 0; r < 0x20; ++r) poke(static_cast<uint16_t>(game::RespawnTable + r), 0xFF);
        // The player, far from everything.
        poke(game::PlayerObject + 0x01, 0x08);
        poke(game::PlayerObject + 0x02, 0x08);
        poke(game::PlayerObject + 0x0C, 0x00);
        poke(game::PlayerObject + 0x0D, 0xC0);
        poke(game::PlayerObject + 0x0E, 0xF0);
    }

    static void spawn(int x, uint8_t steps, uint8_t row, uint8_t column) {
        poke(ext(x, 0), 1);
        poke(rec(x, 6), 0x0A);
        poke(rec(x, 7), steps);
        poke(rec(x, 0), row);
        poke(rec(x, 1), column);
        poke(ext(x, 7), 0);
    }

    static void bind(int record, uint8_t kind_byte, uint8_t slot, uint8_t row, uint8_t column) {
        const uint16_t r = static_cast<uint16_t>(game::RespawnTable + record);
        poke(r, kind_byte);
        poke(r + 1, slot);
        poke(r + 2, row);
        poke(r + 3, column);
        poke(r + 4, 0);
    }
};

TEST_F(Spawns, LifeOfTenAndThirtyFourFrames) {
    struct Case {
        uint8_t steps;
        int frames;
        std::vector<std::pair<int, int>> moves;  // frame, table entry
    };
    for (const Case& k : {Case{0, 10, {{1, 0}}}, Case{3, 34, {{1, 3}, {13, 2}, {25, 1}}}}) {
        SetUp();
        spawn(0xC8, k.steps, 0x40, 0x08);
        std::vector<std::pair<int, int>> moves;
        int frame = 0;
        for (frame = 1; frame <= 40 && ram(ext(0xC8, 0)) != 0; ++frame) {
            const uint8_t row = ram(rec(0xC8, 0));
            run(func_FA9D);
            if (ram(rec(0xC8, 0)) != row) moves.emplace_back(frame, ram(rec(0xC8, 0)) - row - 1);
        }
        EXPECT_EQ(frame - 1, k.frames);
        EXPECT_EQ(drawn.size(), static_cast<size_t>(k.frames));
        EXPECT_EQ(moves, k.moves);
        run(func_FA9D);
        EXPECT_EQ(drawn.size(), static_cast<size_t>(k.frames));
        EXPECT_EQ(ram(game::ObjectSlot), 0xD8);
        EXPECT_EQ(cpu.x, 0xE0);
        EXPECT_EQ(cpu.a, 0xE0);
        TearDown();
    }
}

TEST_F(Spawns, MoveOffTheFieldFreesButDrawsOnce) {
    spawn(0xD0, 0, 0x40, 0xF8);  // column + $10 crosses screens: refused here
    run(func_FA9D);
    EXPECT_EQ(ram(ext(0xD0, 0)), 0);
    EXPECT_EQ(drawn, std::vector<uint8_t>{0xD0});
    EXPECT_EQ(ram(rec(0xD0, 1)), 0xF8);
}

TEST_F(Spawns, EntriesInTheirOrder) {
    for (int x = 0xC0; x <= 0xD8; x += 8) spawn(x, 3, 0x40, 0x08);
    poke(ext(0xD0, 0), 0);
    run(func_FA9D);
    EXPECT_EQ(drawn, (std::vector<uint8_t>{0xC0, 0xC8, 0xD8}));
}

// A spawn's animation steps every third frame (delay reload 3) through the
// frame list at $9A10, back to its start after the end marker.
TEST_F(Spawns, AnimationStepsEveryThirdFrame) {
    spawn(0xC8, 3, 0x40, 0x08);
    poke(game::EnemyFrameListPointer, 0x00);
    poke(game::EnemyFrameListPointer + 1, 0x9A);
    poke(ext(0xC8, 4), 0);
    poke(ext(0xC8, 5), 0x10);
    poke(ext(0xC8, 6), 0x11);
    std::vector<uint8_t> frames, delays;
    for (int n = 0; n < 8; ++n) {
        run(func_FA9D);
        frames.push_back(ram(ext(0xC8, 3)));
        delays.push_back(ram(ext(0xC8, 4)));
    }
    EXPECT_EQ(frames, (std::vector<uint8_t>{0x22, 0x22, 0x22, 0x21, 0x21, 0x21, 0x22, 0x22}));
    EXPECT_EQ(delays, (std::vector<uint8_t>{3, 2, 1, 3, 2, 1, 3, 2}));
    EXPECT_EQ(ram(ext(0xC8, 6)), 0x12);
}

TEST_F(Spawns, RespawnRecordFrameByFrame) {
    bind(0x08, KIND, 0x20, 0x50, 0x60);
    poke(game::ScrollDirection, 0x01);
    // In use and on screen: untouched, whatever its kind.
    poke(ext(0x20, 0), 0x01);
    poke(rec(0x20, 5), 0x02);
    poke(ext(0x20, 0x0E), 0x07);
    poke(rec(0x20, 4), 0x24);
    run(func_FAF2);
    EXPECT_EQ(ram(rec(0x20, 4)), 0x24);
    EXPECT_EQ(ram(ext(0x20, 0x0E)), 0x07);
    EXPECT_EQ(ram(game::ObjectSlot), 0x00);

    // Off screen: emptied, waiting one frame.
    poke(rec(0x20, 5), 0x00);
    run(func_FAF2);
    EXPECT_EQ(ram(ext(0x20, 0)), 0);
    EXPECT_EQ(ram(ext(0x20, 0x0E)), 0xFF);
    EXPECT_EQ(ram(rec(0x20, 9)), 1);
    EXPECT_EQ(ram(rec(0x20, 4)), 0);

    // The player in the box (half sizes $0C + 8 rows, $18 + 8 columns): the
    // start values stay, the status stays 0; emptied again next frame, tried
    // again the frame after.
    poke(game::PlayerObject + 0x0D, 0x50 + 0x13);
    poke(game::PlayerObject + 0x0E, 0x60 - 0x1F);
    for (int attempt = 0; attempt < 2; ++attempt) {
        run(func_FAF2);
        EXPECT_EQ(ram(ext(0x20, 0)), 0);
        EXPECT_EQ(ram(ext(0x20, 0x0E)), KIND);
        EXPECT_EQ(ram(rec(0x20, 0)), 0x50);
        EXPECT_EQ(ram(rec(0x20, 1)), 0x60);
        EXPECT_EQ(ram(ext(0x20, 1)), 0x0C);
        EXPECT_EQ(ram(ext(0x20, 2)), 0x18);
        run(func_FAF2);
        EXPECT_EQ(ram(ext(0x20, 0x0E)), 0xFF);
    }

    // The player just outside: the enemy is made.
    poke(game::PlayerObject + 0x0D, 0x50 + 0x14);
    run(func_FAF2);
    EXPECT_EQ(ram(ext(0x20, 0)), 1);
    EXPECT_EQ(ram(ext(0x20, 0x0E)), KIND);
    EXPECT_EQ(ram(rec(0x20, 5)), 0x81);  // the kind's vertical bit and the facing
    EXPECT_EQ(ram(rec(0x20, 9)), 0x20);
    EXPECT_EQ(ram(rec(0x20, 0x0D)), 0x11);
    EXPECT_EQ(ram(rec(0x20, 0x0B)), 0x05);
    EXPECT_EQ(ram(rec(0x20, 0x0F)), 0x00);

    // Not drawn on screen by the next frame: emptied again.
    run(func_FAF2);
    EXPECT_EQ(ram(ext(0x20, 0)), 0);
    EXPECT_EQ(ram(ext(0x20, 0x0E)), 0xFF);
}

// The wait of an emptied slot: above 1 it counts down and nothing else
// happens this frame; at 0 it wraps to $FF (255 frames more); at 1 the enemy
// is made (RespawnRecordFrameByFrame), whatever the free slot's flags say
// of its last drawing. Every register the loop does not set
// holds a value of its own.
TEST_F(Spawns, RespawnWaitCountsDown) {
    struct Case {
        uint8_t wait, after;
    };
    for (const Case& k : {Case{2, 1}, Case{3, 2}, Case{0, 0xFF}}) {
        SCOPED_TRACE(int(k.wait));
        SetUp();
        bind(0x08, KIND, 0x20, 0x50, 0x60);
        poke(ext(0x20, 0), 0);
        poke(ext(0x20, 0x0E), 0xFF);
        poke(rec(0x20, 9), k.wait);
        poke(rec(0x20, 4), 0x24);
        poke(rec(0x20, 0), 0x11);
        poke(rec(0x20, 5), 0x02);  // a free slot's last drawing does not count
        poke(game::ObjectSlot, 0x77);
        cpu.a = 0x5A;
        cpu.x = 0x30;
        cpu.y = 0x3C;
        const testsupport::RamSnapshot before;
        run(func_FAF2);
        EXPECT_EQ(before.changes(), before.differing({{rec(0x20, 9), k.after},
                                                      {rec(0x20, 4), 0x00},
                                                      {game::ObjectSlot, 0x00}}));
        EXPECT_EQ(cpu.y, 0);
        TearDown();
    }
    // At 1 the enemy is made at its record's home: row, column and name
    // table (the player, on the other screen, is never in the box).
    SetUp();
    bind(0x08, KIND, 0x20, 0x50, 0x60);
    poke(static_cast<uint16_t>(game::RespawnTable + 0x08 + 4), 1);
    poke(ext(0x20, 0x0E), 0xFF);
    poke(rec(0x20, 9), 1);
    run(func_FAF2);
    EXPECT_EQ(ram(ext(0x20, 0)), 1);
    EXPECT_EQ(ram(rec(0x20, 0)), 0x50);
    EXPECT_EQ(ram(rec(0x20, 1)), 0x60);
    EXPECT_EQ(ram(ext(0x20, 7)), 1);
    EXPECT_EQ(ram(ext(0x20, 1)), 0x0C);
    EXPECT_EQ(ram(ext(0x20, 2)), 0x18);
}

TEST_F(Spawns, BlockedOneTimeKindEndsItsRecordOnly) {
    // Records $18 and $00 hold the same blocked one-time kind; $10 an
    // ordinary one. Each blocked attempt leaves one stack-check record, and
    // the record $00 leaves the records' routine with S as its caller
    // expects.
    cart_ram.data[game::OnceFlags - 0x6000] = 0x01;
    poke(game::AreaNumber, 0x00);
    bind(0x18, 0x40 | KIND, 0x30, 0x50, 0x60);
    bind(0x10, KIND, 0x40, 0x50, 0x60);
    bind(0x00, 0x40 | KIND, 0x50, 0x50, 0x60);
    for (int x : {0x30, 0x40, 0x50}) {
        poke(ext(x, 0x0E), 0xFF);
        poke(rec(x, 9), 1);
    }
    const int before = bail_records();
    run(func_FAF2);
    EXPECT_EQ(bail_records() - before, 2);
    for (int x : {0x30, 0x50}) {
        EXPECT_EQ(ram(ext(x, 0)), 0);
        EXPECT_EQ(ram(rec(x, 0x0F)), 0x40);
        EXPECT_EQ(ram(ext(x, 0x0E)), 0xFF);
        EXPECT_EQ(ram(rec(x, 9)), 0);  // next try in 256 frames
        EXPECT_EQ(ram(rec(x, 0)), 0);
    }
    EXPECT_EQ(ram(ext(0x40, 0)), 1);
    EXPECT_EQ(ram(game::ObjectSlot), 0x00);

    run(func_FAF2);
    EXPECT_EQ(ram(rec(0x30, 9)), 0xFF);
}

TEST_F(Spawns, RecordsInTheirOrderOnOneSlot) {
    // $18 and $08 bind slot $20: $18 empties it, $08 then counts its wait
    // down to 0 and makes its own kind in the same frame.
    bind(0x18, 0x05, 0x20, 0x10, 0x20);
    bind(0x08, KIND, 0x20, 0x50, 0x60);
    poke(ext(0x20, 0), 0x01);
    poke(ext(0x20, 0x0E), 0x07);
    run(func_FAF2);
    EXPECT_EQ(ram(ext(0x20, 0)), 1);
    EXPECT_EQ(ram(ext(0x20, 0x0E)), KIND);
    EXPECT_EQ(ram(rec(0x20, 0)), 0x50);
}

// The defeat spawns' later entries, as the room builder's computed jumps
// reach them: each entered with what the instructions before it leave
// (from $FA9D over spawns $C0, $C8 and $D8, or from the step $FAB4 of spawn
// $C8) ends as its routine from the start: the same RAM outside the stack
// page, A/X/Y and the spawns drawn.
struct SpawnEntry {
    uint16_t label;
    RoutineFn entry, start;
    uint8_t timer;  // spawn $C8's step timer
};
const SpawnEntry* spawn_entry;

void spawn_before() {
    const uint16_t stop = spawn_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    if (spawn_entry->start == static_cast<RoutineFn>(func_FAB4)) {
        dec_absx(game::EnemyTable + 0x06);
        if (!bne()) {
            UNTIL(0xFAB9)
            ADD_FAILURE() << "no label " << stop;
            return;
        }
        lda_absx(game::EnemyTable + 0x06);
        cmp_imm(0x09);
        lda_absx(game::EnemyTable + 0x07);
        asl_a();
        tay();
        lda_absy(game::SpawnSteps);
        sta_zp(0x04);
        lda_absy(game::SpawnSteps + 1);
        sta_zp(0x05);
        UNTIL(0xFADE)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    ldx_imm(0xC0);
    UNTIL(0xFA9F)
    stx_zp(game::ObjectSlot);
    lda_absx(game::EnemyExtTable);
    UNTIL(0xFAA6)
    EXPECT_FALSE(jsr(0xFAA6, func_FAB4));
    UNTIL(0xFAA9)
    for (;;) {
        lda_zp(game::ObjectSlot);
        clc();
        adc_imm(0x08);
        tax();
        cmp_imm(0xE0);
        if (!bne()) break;
        stx_zp(game::ObjectSlot);
        lda_absx(game::EnemyExtTable);
        if (!beq()) {
            EXPECT_FALSE(jsr(0xFAA6, func_FAB4));
        }
    }
    UNTIL(0xFAB3)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_spawn() {
    ROUTINE();
    spawn_before();
    return jmp_to(spawn_entry->entry);
}

TEST_F(Spawns, LaterEntriesEndAsTheirRoutine) {
    const SpawnEntry entries[] = {
        {0xFA9F, func_FA9F, func_FA9D, 0x0A}, {0xFAA6, func_FAA6, func_FA9D, 0x0A},
        {0xFAA9, func_FAA9, func_FA9D, 0x0A}, {0xFAB3, func_FAB3, func_FA9D, 0x0A},
        {0xFAB9, func_FAB9, func_FAB4, 0x01}, {0xFADE, func_FADE, func_FAB4, 0x0A},
    };
    for (const SpawnEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label);
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
            std::vector<uint8_t> drawn;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            SetUp();
            for (int x = 0xC0; x <= 0xD8; x += 8) spawn(x, 3, 0x40, 0x08);
            poke(ext(0xD0, 0), 0);
            poke(rec(0xC8, 6), e.timer);
            poke(game::ObjectSlot, 0xC8);
            spawn_entry = &e;
            cpu.x = 0xC8;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y, drawn};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(e.start);
        const End got = end_from(enter_spawn);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.drawn, want.drawn);
        EXPECT_FALSE(want.drawn.empty());
    }
}

}  // namespace
}  // namespace test_special_spawns
