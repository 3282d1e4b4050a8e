// The collision pass: an empty pass (its cycles and its damage step), which
// response stands when several write the same byte (the damage as the
// player's damage step applies it to the energy), the
// gate and the player's state per phase, the statuses each group skips, and
// the entries into the pass.
#include <map>
#include <string>
#include <vector>

#include "game/player/routines.h"
#include "tests/game/collision/collision_fixture.h"

namespace {

using namespace collisiontest;

constexpr uint8_t ROW = 100, COLUMN = 100;

void object(uint8_t slot, uint8_t status, uint8_t half = 4) {
    const uint16_t r = game::ObjectTable + slot;
    poke(r + 0, status);
    poke(r + 1, half);
    poke(r + 2, half);
    poke(r + 0x0C, 0);
    poke(r + 0x0D, ROW);
    poke(r + 0x0E, COLUMN);
}

void enemy(uint8_t slot, uint8_t status, uint8_t kind = 5) {
    poke(game::EnemyTable + slot + 0, ROW);
    poke(game::EnemyTable + slot + 1, COLUMN);
    const uint16_t e = game::EnemyExtTable + slot;
    poke(e + 0, status);
    poke(e + 1, 4);
    poke(e + 2, 4);
    poke(e + 7, 0);
    poke(e + 0x0E, kind);
}

void entry(uint8_t offset, uint8_t state) {
    const uint16_t z = game::ZpObjectTable + offset;
    poke(z + 0, state);
    poke(z + 1, ROW);
    poke(z + 2, COLUMN);
    poke(z + 3, 0);
}

uint16_t contact_at(uint8_t slot) { return game::ObjectTable + slot + 0x0A; }
uint16_t hit_bits_at(uint8_t slot) { return game::EnemyTable + slot + 4; }
uint16_t hit_by_at(uint8_t slot) { return game::EnemyTable + slot + 0x0E; }
uint16_t entry_contact_at(uint8_t offset) { return game::ZpObjectTable + offset + 6; }
uint8_t contact(uint8_t slot) { return ram(contact_at(slot)); }
uint8_t hit_bits(uint8_t slot) { return ram(hit_bits_at(slot)); }
uint8_t hit_by(uint8_t slot) { return ram(hit_by_at(slot)); }
uint8_t entry_contact(uint8_t offset) { return ram(entry_contact_at(offset)); }

// What a pass writes besides the scratch of its callees: the overlap test's
// half sizes, points and direction of the last pair ($04-$09, $10), which the
// geometry tests read, and the damage step's digit scratch ($01-$03), which
// the player's tests read.
std::map<uint16_t, uint8_t> pass_writes(const testsupport::RamSnapshot& before) {
    auto writes = before.changes();
    for (uint16_t scratch : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10}) writes.erase(scratch);
    return writes;
}

// Damage posted before the pass: 0.01, so that the damage step applies
// damage (and shows itself by its read of ItemBits) whatever the pass posts.
class Pass : public ::testing::Test {
protected:
    void SetUp() override {
        fresh();
        object(0x00, 1, 8);  // the player, touchable
        poke(game::PendingDamage, 0x01);
        poke(game::PendingDamage + 1, 0x00);
        poke(game::HitFlags, 0x12);
        poke(game::ContactKind, 0x34);
    }
    void TearDown() override { done(); }
};

// Nothing meets: the pass posts no damage; its damage step applies what was
// posted before (1.50) and clears it.
TEST_F(Pass, EmptyPass) {
    poke(game::PlayerObject, 0);
    poke(game::HitFlags, 0x12);
    poke(game::ContactKind, 0x34);
    poke(game::SecondRow, 0xEE);
    poke(game::PendingDamage, 0x50);
    poke(game::PendingDamage + 1, 0x01);
    // The untouchable test and the damage step included.
    EXPECT_EQ(run_writing(func_F034, {{game::HitFlags, 0xFF},
                                      {game::ContactKind, 0xFF},
                                      {game::FirstRow, ROW},  // the player's point for phase 4
                                      {game::FirstColumn, COLUMN},
                                      {game::SecondRow, ROW},  // and for phase 5
                                      {game::SecondColumn, COLUMN},
                                      // the damage step's digit subtraction
                                      {0x01, 0x08},
                                      {0x02, 0x10},
                                      {0x03, 0x30},
                                      {game::PendingDamage, 0},
                                      {game::PendingDamage + 1, 0},
                                      {game::PlayerEnergy, 0x50},
                                      {game::PlayerEnergy + 1, 0x28}}),
              1110u);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"func_CE92"}));
    EXPECT_EQ(player.damage_step_names, "func_F034>func_CE92");
}

// Everything on the player: a zero-page entry ($C0), enemy $20 (its kind),
// enemy $60 ($80) and a shot in status 7 ($E0). The last writer in pass order
// stands; the shot's push zeroes the damage.
TEST_F(Pass, LastWriterOfHitFlagsAndTheDamage) {
    // A contact's damage (1.25) replaces the 0.01 posted before: 28.75 left.
    const std::map<uint16_t, uint8_t> hurt = {{game::ContactKind, 0xFF},
                                              {game::PlayerEnergy, 0x75},
                                              {game::PlayerEnergy + 1, 0x28}};
    struct Case {
        bool zp, lower, upper, shot;
        std::map<uint16_t, uint8_t> writes;  // besides PendingDamage cleared
        bool damage;
    };
    const Case cases[] = {
        {true, true, true, true,
         {{game::ContactKind, 0x00},
          {game::HitFlags, 0xE0},
          {contact_at(0x00), 0x38},
          {entry_contact_at(0x08), 0x07},
          {contact_at(0xD0), 0x04},
          {hit_bits_at(0x20), 0x3F},
          {hit_by_at(0x20), 0x07},
          {hit_bits_at(0x60), 0x04}},
         false},
        {true, true, true, false,
         {{game::HitFlags, 0x80}, {contact_at(0x00), 0x38}, {hit_bits_at(0x20), 0x07}, {hit_bits_at(0x60), 0x04}},
         true},
        {true, true, false, false, {{game::HitFlags, 0x05}, {contact_at(0x00), 0x20}, {hit_bits_at(0x20), 0x07}}, true},
        {true, false, false, false, {{game::HitFlags, 0xC0}, {contact_at(0x00), 0x20}}, true},
        {false, false, false, true, {{game::ContactKind, 0x00}, {game::HitFlags, 0xE0}, {contact_at(0x00), 0x20}},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        SetUp();
        if (k.zp) entry(0x08, 1);
        if (k.lower) enemy(0x20, 2);
        if (k.upper) enemy(0x60, 2);
        if (k.shot) object(0xD0, 7);
        const testsupport::RamSnapshot before;
        run(func_F034);
        auto writes = k.writes;
        writes[game::PendingDamage] = 0;
        if (k.damage) writes.insert(hurt.begin(), hurt.end());
        EXPECT_EQ(pass_writes(before), before.differing(writes));
        if (k.damage) {
            EXPECT_EQ(player.damage_step_names, "func_F034>func_CE92");
        }
    }
}

// With the gate closed the area objects still mark the player (phase 2) and
// a shot in status 10 still pushes it (phase 5); the zero-page entry and the
// enemies make no player test.
TEST_F(Pass, GateLeavesPhasesTwoAndFiveAlone) {
    poke(game::CollisionGate, 50);
    entry(0x00, 1);
    enemy(0x30, 2);
    enemy(0x70, 3);
    object(0xB0, 2);
    object(0xF0, 10);
    const testsupport::RamSnapshot before;
    run(func_F034);
    EXPECT_EQ(pass_writes(before),
              before.differing({{game::PendingDamage, 0},
                                {game::ContactKind, 0x00},
                                {game::HitFlags, 0xE0},
                                {contact_at(0x00), 0x04 | 0x20},  // touched by the area object, pushed by the shot
                                {entry_contact_at(0x00), 0x07},   // the shot touched the entry
                                {contact_at(0xF0), 0x04},
                                {hit_bits_at(0x30), 0x38},  // by the shot only: no player contact
                                {hit_by_at(0x30), 10}}));
}

// An untouchable player: phase 2 ends at the first area object in status 2,
// phase 5 is skipped; shots still meet the enemies.
TEST_F(Pass, UntouchablePlayerEndsPhaseTwo) {
    for (uint8_t status : {7, 8, 0xFF}) {
        SetUp();
        poke(game::PlayerObject, status);
        object(0xB0, 1);
        object(0xA0, 2);
        object(0x90, 2);
        object(0xE0, 2);
        enemy(0x10, 2);
        const testsupport::RamSnapshot before;
        run(func_F034);
        EXPECT_EQ(pass_writes(before), before.differing({{game::PendingDamage, 0},
                                                         {game::ContactKind, 0xFF},
                                                         {game::HitFlags, 0xFF},
                                                         {contact_at(0xE0), 0x04},
                                                         {hit_bits_at(0x10), 0x38},
                                                         {hit_by_at(0x10), 2}}));
    }
}

// Which statuses each group tests.
TEST_F(Pass, StatusesTestedPerGroup) {
    // Shots against an enemy and a zero-page entry (the gate keeps the player
    // out of those), and against the player.
    for (int status = 0; status <= 12; ++status) {
        SCOPED_TRACE(status);
        SetUp();
        poke(game::CollisionGate, 1);
        entry(0x18, 1);
        enemy(0x50, 2);
        object(0xD0, static_cast<uint8_t>(status));
        run(func_F034);
        const bool against_others = status == 1 || status == 2 || status == 3 || status == 7 || status == 10 ||
                                    status == 11;
        const bool against_player = status == 7 || status == 10;
        EXPECT_EQ(hit_by(0x50), against_others ? status : 0);
        EXPECT_EQ(entry_contact(0x18), against_others ? 7 : 0);
        EXPECT_EQ(ram(game::HitFlags), against_player ? 0xE0 : 0xFF);
    }
    // Enemy slots: lower 3 never, lower 5 the player only; upper 5 never,
    // upper 3 the player; no shot meets an upper slot.
    struct Enemy {
        uint8_t slot, status, hit_bits, hit_by;
    };
    const Enemy enemies[] = {
        {0x40, 0, 0x00, 0}, {0x40, 3, 0x00, 0}, {0x40, 5, 0x07, 0}, {0x40, 2, 0x3F, 1},
        {0x90, 0, 0x00, 0}, {0x90, 5, 0x00, 0}, {0x90, 3, 0x04, 0}, {0x90, 2, 0x04, 0},
    };
    for (const Enemy& k : enemies) {
        SCOPED_TRACE(k.slot * 256 + k.status);
        SetUp();
        enemy(k.slot, k.status, 6);  // a harmless kind
        object(0xE0, 1);
        run(func_F034);
        EXPECT_EQ(hit_bits(k.slot), k.hit_bits);
        EXPECT_EQ(hit_by(k.slot), k.hit_by);
    }
    // Zero-page entries: 0 and 3 skipped, every other state tested.
    for (uint8_t state : {0, 3, 1, 0x80}) {
        SetUp();
        entry(0x10, state);
        object(0xF0, 1);
        run(func_F034);
        EXPECT_EQ(contact(0xF0), state == 0 || state == 3 ? 0 : 4);
    }
}

// Entered at the enemy loop head with X = $00 only slot $00 is tested, then
// phases 4 and 5 run; HitFlags and ContactKind keep their values.
TEST_F(Pass, EntryAtTheEnemyLoopHead) {
    enemy(0x10, 2);
    enemy(0x00, 2);
    poke(game::HitFlags, 0x12);
    poke(game::ContactKind, 0x34);
    cpu.x = 0x00;
    const testsupport::RamSnapshot before;
    run(func_F09F);
    EXPECT_EQ(pass_writes(before), before.differing({{game::PendingDamage, 0},
                                                     {game::PlayerEnergy, 0x75},  // 30.00 less 1.25
                                                     {game::PlayerEnergy + 1, 0x28},
                                                     {game::HitFlags, 0x05},
                                                     {contact_at(0x00), 0x20},
                                                     {hit_bits_at(0x00), 0x07}}));
    EXPECT_EQ(player.damage_step_names, "func_F09F>func_CE92");
}

// The room builder's entry: Z set skips slot X whatever A holds, A = 3 skips
// it too, any other status tests it; then it goes on with the next slot
// through the loop head, which it jumps to. A closed gate (the player hurt a
// moment ago) keeps the player out of the test of this slot and the next.
TEST_F(Pass, EntryAtTheStatusBranch) {
    struct Case {
        uint8_t a, z, gate;
        bool tested;
    };
    const Case cases[] = {{2, 1, 0, false}, {3, 0, 0, false}, {2, 0, 0, true}, {0x40, 0, 0, true},
                          {2, 0, 0x32, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a * 0x10000 + k.z * 0x100 + k.gate);
        SetUp();
        poke(game::CollisionGate, k.gate);
        enemy(0x10, 2);
        enemy(0x00, 2);
        cpu.x = 0x10;
        cpu.a = k.a;
        cpu.z = k.z;
        run(func_F0A2);
        EXPECT_EQ(hit_bits(0x10), k.tested ? 0x07 : 0);
        EXPECT_EQ(hit_bits(0x00), k.gate ? 0 : 0x07);
        EXPECT_EQ(player.damage_step_names, "func_F0A2>func_F09F>func_CE92");
    }
    // The slot's shot loop: shots in statuses 1-3, 7, 10 and 11 meet it.
    for (int status = 0; status <= 12; ++status) {
        SCOPED_TRACE(status);
        SetUp();
        enemy(0x10, 2);
        object(0xE0, static_cast<uint8_t>(status));
        cpu.x = 0x10;
        cpu.a = 2;
        cpu.z = 0;
        run(func_F0A2);
        const bool met = status == 1 || status == 2 || status == 3 || status == 7 || status == 10 || status == 11;
        EXPECT_EQ(hit_by(0x10), met ? status : 0);
        EXPECT_EQ(hit_bits(0x10), met ? 0x3F : 0x07);
        EXPECT_EQ(contact(0xE0), met ? 4 : 0);
    }
    // Entered for slot $00 it runs on into phases 4 and 5.
    SetUp();
    enemy(0x60, 2);
    cpu.x = 0x00;
    cpu.a = 0;
    cpu.z = 1;
    run(func_F0A2);
    EXPECT_EQ(hit_bits(0x60), 0x04);
    EXPECT_EQ(player.damage_step_names, "func_F0A2>func_F0ED>func_CE92");
}

// Inner entries: the zero-page loop from X = $08 (entries $08 and $00 only),
// and the shot loop from Y = $00 (every page-3 slot as a shot of entry X).
TEST_F(Pass, InnerEntriesRunTheirLoopsFromTheRegisters) {
    entry(0x18, 1);
    entry(0x10, 1);
    entry(0x08, 1);
    entry(0x00, 1);
    player_protected(true);  // the protected player marks the entries it touches
    poke(game::HitFlags, 0x12);
    cpu.x = 0x08;
    // The 0.01 posted before is applied: 29.99 left.
    const std::map<uint16_t, uint8_t> damage_step = {
        {game::PendingDamage, 0}, {game::PlayerEnergy, 0x99}, {game::PlayerEnergy + 1, 0x29}};
    testsupport::RamSnapshot before;
    run(func_F03D);
    auto writes = damage_step;
    writes.insert({{entry_contact_at(0x08), 0x07}, {entry_contact_at(0x00), 0x07}});
    EXPECT_EQ(pass_writes(before), before.differing(writes));

    SetUp();
    entry(0x00, 1);
    object(0x40, 2);  // not a shot slot, but the loop from Y = 0 passes it
    object(0xD0, 2);
    cpu.ram[game::FirstRow] = ROW;  // entry $00's point, loaded by the caller
    cpu.ram[game::FirstColumn] = COLUMN;
    cpu.ram[game::FirstScreen] = 0;
    cpu.x = 0x00;
    cpu.y = 0x00;
    before.retake();
    run(func_F05B);
    writes = damage_step;
    writes.insert({{entry_contact_at(0x00), 0x07},
                   {contact_at(0x40), 0x04},
                   {contact_at(0xD0), 0x04},
                   {contact_at(0x00), 0x04}});  // the player's slot is met as a shot too
    EXPECT_EQ(pass_writes(before), before.differing(writes));
    EXPECT_EQ(count_calls("func_CE92"), 1);
}

// --- the later entries -----------------------------------------------------------

// The pass's later entries, as the room builder's computed jumps reach them:
// each entered with what the instructions before it leave on one path (run
// here, the loops before it included) must end as the pass entered at its
// start: the same RAM outside the stack page, HitFlags, A/X/Y and the
// player's routines called. The scenario: the player touchable, shot $D0 in
// status $0B and $E0 in status 7, area object $B0 in status 2, and as the
// entry needs it, the zero-page entry $18 (state 1), enemy $50 and enemy $60
// (status 1).
struct PassEntry {
    uint16_t label;
    RoutineFn entry;
    bool zp_entry, low_enemy, upper_enemy;
};
const PassEntry* pass_entry;

void call(uint16_t at, RoutineFn f) { EXPECT_FALSE(jsr(at, f)); }

// The pass's instructions on the scenario's path, up to the entry's label.
void pass_before() {
    const uint16_t stop = pass_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    lda_imm(0xFF);
    sta_zp(game::ContactKind);
    sta_abs(game::HitFlags);
    ldx_imm(0x18);
    if (pass_entry->zp_entry) {
        lda_zpx(0xB0);
        cmp_imm(0x03);
        call(0xF045, func_F19A);
        call(0xF048, func_CE84);
        UNTIL(0xF04B)
        UNTIL(0xF04D)
        lda_zp(0x70);
        UNTIL(0xF04F)
        UNTIL(0xF051)
        ldy_imm(0x00);
        call(0xF053, func_F149);
        UNTIL(0xF056)
        call(0xF056, func_F2B4);
        UNTIL(0xF059)
        ldy_imm(0xD0);
        UNTIL(0xF05B)
        lda_absy(0x0300);
        UNTIL(0xF060)
        cmp_imm(0x04);
        UNTIL(0xF064)
        cmp_imm(0x07);
        UNTIL(0xF068)
        cmp_imm(0x0A);
        UNTIL(0xF06A)
        UNTIL(0xF06C)
        cmp_imm(0x0B);
        UNTIL(0xF06E)
        UNTIL(0xF070)
        call(0xF070, func_F149);
        call(0xF073, func_F32A);
        call(0xF076, func_F1EE);
        UNTIL(0xF079)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    for (int k = 0; k < 4; ++k) {
        lda_zpx(0xB0);
        txa();
        sec();
        sbc_imm(0x08);
        UNTIL(0xF07F)
        tax();
        UNTIL(0xF080)
    }
    UNTIL(0xF082)
    ldx_imm(0xB0);
    UNTIL(0xF084)
    lda_absx(0x0300);
    cmp_imm(0x02);
    UNTIL(0xF089)
    ldy_imm(0x00);
    UNTIL(0xF08D)
    call(0xF08D, func_CE84);
    UNTIL(0xF092)
    call(0xF092, func_DC7F);
    UNTIL(0xF095)
    call(0xF095, func_F277);
    call(0xF098, func_F1F4);
    for (int k = 0; k < 3; ++k) {  // $A0, $90, $80: free
        lda_absx(0x0300);
        cmp_imm(0x02);
        call(0xF098, func_F1F4);
    }
    ldx_imm(0x50);
    if (pass_entry->low_enemy) {
        lda_absx(0x6AF4);
        cmp_imm(0x03);
        UNTIL(0xF0A6)
        call(0xF0A8, func_F152);
        UNTIL(0xF0AB)
        lda_absx(0x6AF4);
        cmp_imm(0x05);
        UNTIL(0xF0B0)
        ldy_imm(0xD0);
        UNTIL(0xF0B4)
        lda_absy(0x0300);
        cmp_imm(0x04);
        UNTIL(0xF0BD)
        cmp_imm(0x07);
        UNTIL(0xF0BF)
        cmp_imm(0x0A);
        UNTIL(0xF0C5)
        cmp_imm(0x0B);
        UNTIL(0xF0C7)
        UNTIL(0xF0C9)
        call(0xF0C9, func_F140);
        call(0xF0CC, func_F2CA);
        UNTIL(0xF0CF)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    for (int k = 0; k < 6; ++k) {  // $50 down to $00: free
        lda_absx(0x6AF4);
        call(0xF0E5, func_F1F4);
    }
    UNTIL(0xF0E8)
    UNTIL(0xF0ED)
    ldx_imm(0x00);
    call(0xF0EF, func_F172);
    UNTIL(0xF0F2)
    ldy_imm(0x60);
    UNTIL(0xF0F4)
    if (pass_entry->upper_enemy) {
        lda_absy(0x6AF4);
        UNTIL(0xF0F7)
        cmp_imm(0x05);
        UNTIL(0xF0FD)
        lda_zp(0x70);
        UNTIL(0xF0FF)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    for (int k = 0; k < 6; ++k) {  // $60 up to $B0: free
        lda_absy(0x6AF4);
        call(0xF112, func_F1EE);
        cmp_imm(0xC0);
    }
    ldy_imm(0x00);
    call(0xF11B, func_CE84);
    UNTIL(0xF120)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_pass() {
    ROUTINE();
    pass_before();
    return jmp_to(pass_entry->entry);
}

struct PassEnd {
    std::vector<uint8_t> ram;
    uint8_t a, x, y;
    std::vector<std::string> calls;
};

TEST_F(Pass, LaterEntriesEndAsThePass) {
    const PassEntry entries[] = {
        {0xF04B, func_F04B, true, true, true},    {0xF04D, func_F04D, true, true, true},
        {0xF04F, func_F04F, true, true, true},    {0xF051, func_F051, true, true, true},
        {0xF056, func_F056, true, true, true},    {0xF059, func_F059, true, true, true},
        {0xF05B, func_F05B, true, true, true},    {0xF060, func_F060, true, true, true},
        {0xF064, func_F064, true, true, true},    {0xF068, func_F068, true, true, true},
        {0xF06A, func_F06A, true, true, true},    {0xF06C, func_F06C, true, true, true},
        {0xF06E, func_F06E, true, true, true},    {0xF070, func_F070, true, true, true},
        {0xF079, func_F079, true, true, true},    {0xF07F, func_F07F, false, true, true},
        {0xF080, func_F080, false, true, true},   {0xF082, func_F082, false, true, true},
        {0xF084, func_F084, false, true, true},   {0xF089, func_F089, false, true, true},
        {0xF08D, func_F08D, false, true, true},   {0xF092, func_F092, false, true, true},
        {0xF095, func_F095, false, true, true},   {0xF0A6, func_F0A6, false, true, true},
        {0xF0AB, func_F0AB, false, true, true},   {0xF0B0, func_F0B0, false, true, true},
        {0xF0B4, func_F0B4, false, true, true},   {0xF0BD, func_F0BD, false, true, true},
        {0xF0BF, func_F0BF, false, true, true},   {0xF0C5, func_F0C5, false, true, true},
        {0xF0C7, func_F0C7, false, true, true},   {0xF0C9, func_F0C9, false, true, true},
        {0xF0CF, func_F0CF, false, true, true},   {0xF0E8, func_F0E8, false, false, true},
        {0xF0ED, func_F0ED, false, false, true},  {0xF0F2, func_F0F2, false, false, true},
        {0xF0F4, func_F0F4, false, false, true},  {0xF0F7, func_F0F7, false, false, true},
        {0xF0FD, func_F0FD, false, false, true},  {0xF0FF, func_F0FF, false, false, true},
        {0xF120, func_F120, false, false, false},
    };
    for (const PassEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label);
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            SetUp();
            entry(0x18, e.zp_entry ? 1 : 0);
            for (uint8_t offset : {0x10, 0x08, 0x00}) entry(offset, 0);
            object(0xD0, 0x0B);
            object(0xE0, 0x07);
            object(0xB0, 0x02);
            enemy(0x50, e.low_enemy ? 1 : 0);
            enemy(0x60, e.upper_enemy ? 1 : 0);
            pass_entry = &e;
            run(routine);
            PassEnd end{{}, cpu.a, cpu.x, cpu.y, player.calls};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200 || a == game::HitFlags) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const PassEnd want = end_from(func_F034);
        const PassEnd got = end_from(enter_pass);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.calls, want.calls);
    }
}

}  // namespace
