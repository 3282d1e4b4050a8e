// The hit step against a model over hitter x one-time flag x missile-only
// kind x hit points x status; the two decrements of kind 2; frame scenarios
// of the hold, the stun and the drop's life; the drop payouts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/follow.h"
#include "tests/support/support.h"

namespace test_hit_and_statuses {
namespace {

constexpr int AREA_BANK = 4;
constexpr uint8_t SLOT = 0x30;
constexpr uint8_t KIND = 5;  // properties: hit sound 8; the missile-only kind is KIND + 1
constexpr uint8_t SPRITE_ATTRIBUTES = 0x6B;
constexpr uint16_t DEFEAT_ANIMATIONS = 0x960B;  // by 2 x kind + facing

uint8_t ram(uint16_t a) { return bus_read(a); }
void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(uint8_t slot, int off) { return static_cast<uint16_t>(game::EnemyTable + slot + off); }
uint16_t ext(uint8_t slot, int off) { return static_cast<uint16_t>(game::EnemyExtTable + slot + off); }

std::vector<std::string> calls;  // death step, area hook, drawing colours, energy additions
bool area_hook;

void hook_95A8() {
    ROUTINE();
    area_hook = true;
    return rts();
}

// The death step and the enemy drawer, seen as they start (the drawer with
// the colour it is handed).
void followed(const char* name) {
    if (std::string(name) == "func_DCFC")
        calls.push_back("death");
    else
        calls.push_back("draw " + std::to_string(cpu.ram[SPRITE_ATTRIBUTES]));
}

class HitStep : public ::testing::Test {
protected:
    void SetUp() override { load(0x08); }
    // `properties` is KIND's property byte (its bits 2-3 the hit sound).
    void load(uint8_t properties) {
        // The kinds' tables differ by kind (and the defeat animations by
        // 2 x kind + facing), so that the entry of another kind shows.
        testsupport::InesBuilder image;
        image.put(AREA_BANK, game::KindProperties, testsupport::distinct_bytes(16, 0x01, 0x05));
        image.put(AREA_BANK, game::KindProperties + KIND, {properties, 0x08, 0x08});
        image.put(AREA_BANK, 0x977B, testsupport::distinct_bytes(16, 0x83, 0x11));
        image.put(AREA_BANK, 0x977B + KIND, {0x00, 0x10, 0x00});  // KIND + 1: only missiles hurt it
        image.put(AREA_BANK, 0x977B + 2, {0x00});
        image.put(AREA_BANK, DEFEAT_ANIMATIONS, testsupport::distinct_bytes(32, 0x40, 0x03));
        image.put(AREA_BANK, 0x95DD, {0x62});
        image.put(AREA_BANK, 0x969B, testsupport::distinct_bytes(16, 0x21, 0x03));
        image.put(AREA_BANK, 0x969B + KIND, {0x09});
        image.put(AREA_BANK, 0x9A00 + 0x5E, {0x2C, 0xFF});  // the frame list of defeat animation $5E
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        testsupport::use_dispatch_entries(testsupport::program_rows_with(
            {{0x95A8, AREA_BANK, hook_95A8, "hook_95A8"}}));
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        follow::start({"func_DCFC", "func_DD8B"}, followed);
        cpu.s = 0xFD;
        cpu.a = 0xA7;
        cpu.x = 0x6D;
        cpu.y = 0x3B;
        calls.clear();
        area_hook = false;
        poke(game::ObjectSlot, SLOT);
    }
    void TearDown() override {
        follow::stop();
        testsupport::reset_runtime();
    }
    static void run(RoutineFn routine) {
        cpu.x = SLOT;
        EXPECT_FALSE(jsr(0xD000, routine));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
    static std::vector<uint8_t> sounds() {
        std::vector<uint8_t> s;
        for (int k = 0; k < 6; ++k) s.push_back(ram(static_cast<uint16_t>(game::SoundRequests + k)));
        return s;
    }
    static std::vector<uint8_t> sounds_of(const std::vector<RoutineFn>& setters) {
        for (int k = 0; k < 6; ++k) poke(static_cast<uint16_t>(game::SoundRequests + k), 0);
        for (RoutineFn f : setters) EXPECT_FALSE(jsr(0xD000, f));
        const std::vector<uint8_t> s = sounds();
        for (int k = 0; k < 6; ++k) poke(static_cast<uint16_t>(game::SoundRequests + k), 0);
        return s;
    }
};

struct Expected {
    uint8_t status, hit_points, saved, countdown, flags;
    std::vector<RoutineFn> sounds;
    bool death, spawn, hook, cleared;
};

// The hit step as a table of rules.
Expected model(uint8_t hitter, bool one_time, bool missile_only, uint8_t hp, uint8_t status) {
    const uint8_t flags0 = one_time ? 0x40 : 0x00;
    Expected e{status, hp, 0x11, 0x55, flags0, {}, false, false, false, false};
    if (hitter == 3 && !one_time && status != 4) {
        e.saved = status;
        e.status = 4;
        e.countdown = 0x40;
        if (missile_only) {
            e.hit_points = 5;
            e.hook = true;
        }
        return e;
    }
    if (hp == 0xFF) {
        e.sounds = {missile_only ? func_CBD2 : func_CBB8};
        e.cleared = !missile_only;  // the undamageable ending clears the contact fields
        return e;
    }
    e.sounds = {one_time ? func_CBD6 : func_CBCE};
    if (missile_only && hitter != 0x0B) {
        e.sounds.push_back(func_CBD2);
        return e;
    }
    e.saved = static_cast<uint8_t>((status == 4 ? 0x11 : status) | flags0);
    bool defeat = false;
    int y = KIND + (missile_only ? 1 : 0);
    if (!one_time && !missile_only) {
        y = hitter;
        defeat = hitter == 0x0B || hitter == 0x81;
    }
    if (!defeat) {
        e.status = 6;
        e.flags = one_time ? 3 : 0x0A;
        const int n = y == 2 ? 2 : (one_time && hitter == 0x0B) ? 4 : 1;
        for (int k = 0; k < n && !defeat; ++k) {
            e.hit_points = static_cast<uint8_t>(e.hit_points - 1);
            defeat = e.hit_points == 0;
        }
    }
    if (defeat) {
        e.status = 3;
        e.death = !one_time && hitter < 2;
        e.spawn = true;
        if (e.death) {  // the death step, RandomSeed 0: no drop, the slot freed
            e.status = 0;
            e.countdown = 0x60;
        }
    }
    return e;
}

// Every byte the step writes, against the model: the slot's fields, $0A,
// the sound requests, the defeat animation of the kind and facing, and the
// spawn's 8-byte entry $C0.
TEST_F(HitStep, MatchesTheModel) {
    int mismatches = 0;
    for (uint8_t hitter : {0x01, 0x02, 0x03, 0x0B, 0x81})
        for (bool one_time : {false, true})
            for (bool missile_only : {false, true})
                for (uint8_t hp : {0x00, 0x01, 0x02, 0xFF})
                    for (uint8_t status : {1, 2, 4}) {
                        SetUp();
                        const Expected e = model(hitter, one_time, missile_only, hp, status);
                        const std::vector<uint8_t> want_sounds = sounds_of(e.sounds);
                        const uint8_t kind = static_cast<uint8_t>(KIND + (missile_only ? 1 : 0));
                        poke(ext(SLOT, 0), status);
                        poke(ext(SLOT, 0x0E), kind);
                        poke(rec(SLOT, 0), 0x44);
                        poke(rec(SLOT, 1), 0x66);
                        poke(ext(SLOT, 7), 1);
                        poke(rec(SLOT, 4), 0x38);
                        poke(rec(SLOT, 5), 0x01);  // facing 1
                        poke(rec(SLOT, 6), 0x77);
                        poke(ext(SLOT, 4), 0x05);
                        poke(rec(SLOT, 0x0B), hp);
                        poke(rec(SLOT, 0x0C), 0x11);
                        poke(rec(SLOT, 0x0D), 0x55);
                        poke(rec(SLOT, 0x0E), hitter);
                        poke(rec(SLOT, 0x0F), one_time ? 0x40 : 0x00);
                        poke(0x0A, 0x99);
                        const testsupport::RamSnapshot before;
                        run(func_F536);
                        std::map<uint16_t, uint8_t> want = {
                            {0x0A, one_time ? 0x40 : 0x00},     {ext(SLOT, 0), e.status},
                            {rec(SLOT, 0x0B), e.hit_points},    {rec(SLOT, 0x0C), e.saved},
                            {rec(SLOT, 0x0D), e.countdown},     {rec(SLOT, 0x0F), e.flags},
                            {rec(SLOT, 4), e.cleared ? 0 : 0x38}, {rec(SLOT, 0x0E), e.cleared ? 0 : hitter},
                        };
                        for (int k = 0; k < 6; ++k)
                            want[static_cast<uint16_t>(game::SoundRequests + k)] = want_sounds[static_cast<size_t>(k)];
                        if (e.spawn) {
                            // The death step has set the kind to the drop size (0) by then.
                            const uint8_t defeat_kind = e.death ? 0 : kind;
                            const uint8_t defeat = ram(static_cast<uint16_t>(DEFEAT_ANIMATIONS + 2 * defeat_kind + 1));
                            want[ext(SLOT, 5)] = defeat;
                            want[ext(SLOT, 6)] = defeat;
                            want[ext(SLOT, 4)] = 0;
                            want[rec(SLOT, 6)] = 0;
                            const std::map<uint16_t, uint8_t> entry = {
                                {ext(0xC0, 0), 1},    {ext(0xC0, 4), 0},    {ext(0xC0, 5), 0x62},
                                {ext(0xC0, 6), 0x62}, {ext(0xC0, 7), 1},    {rec(0xC0, 0), 0x44},
                                {rec(0xC0, 1), 0x66}, {rec(0xC0, 6), 0x0A}, {rec(0xC0, 7), one_time ? 3 : 0},
                            };
                            want.insert(entry.begin(), entry.end());
                        }
                        if (e.death) {  // the death step: the kind's property byte in $00, drop size 0, its sound
                            want[0x00] = 0x08;
                            want[ext(SLOT, 0x0E)] = 0;
                            want[game::SoundRequests + 3] |= 0x04;
                        }
                        const bool ok = before.changes() == before.differing(want) &&
                                        (calls == std::vector<std::string>{"death"}) == e.death &&
                                        area_hook == e.hook && cpu.x == SLOT;
                        if (!ok && ++mismatches <= 5)
                            ADD_FAILURE() << "hitter " << int(hitter) << " one-time " << one_time << " missile-only "
                                          << missile_only << " hp " << int(hp) << " status " << int(status)
                                          << ": changes " << testing::PrintToString(before.changes()) << " want "
                                          << testing::PrintToString(before.differing(want)) << " hook " << area_hook
                                          << " calls " << calls.size();
                    }
    EXPECT_EQ(mismatches, 0);
}

// The hit sound by the kind's property bits 2-3: below 8, 8, above 8. The
// step writes the same bytes whatever the sound.
TEST_F(HitStep, HitSoundByTheKindsProperties) {
    struct Case {
        uint8_t properties;
        RoutineFn sound;
    };
    const Case cases[] = {{0x00, func_CBB0}, {0x04, func_CBB0}, {0x08, func_CBCE}, {0x0C, func_CBD2}, {0xF3, func_CBB0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.properties));
        TearDown();
        load(k.properties);
        const std::vector<uint8_t> want_sounds = sounds_of({k.sound});
        poke(ext(SLOT, 0), 1);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 4), 0x38);
        poke(rec(SLOT, 0x0B), 2);
        poke(rec(SLOT, 0x0C), 0x11);
        poke(rec(SLOT, 0x0D), 0x55);
        poke(rec(SLOT, 0x0E), 0x01);
        poke(rec(SLOT, 0x0F), 0x00);
        const testsupport::RamSnapshot before;
        run(func_F536);
        std::map<uint16_t, uint8_t> want = {{0x0A, 0x00},           {ext(SLOT, 0), 6},      {rec(SLOT, 0x0B), 1},
                                            {rec(SLOT, 0x0C), 0x01}, {rec(SLOT, 0x0F), 0x0A}};
        for (int k2 = 0; k2 < 6; ++k2)
            want[static_cast<uint16_t>(game::SoundRequests + k2)] = want_sounds[static_cast<size_t>(k2)];
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(cpu.x, SLOT);
    }
}

// Kind 2 takes two decrements when Y holds the kind (a one-time enemy);
// no hit bit: nothing but $0A written; all 8-byte entries busy: no spawn.
TEST_F(HitStep, KindTwoNoHitAndBusyEntries) {
    poke(ext(SLOT, 0), 1);
    poke(ext(SLOT, 0x0E), 2);
    poke(rec(SLOT, 4), 0x20);
    poke(rec(SLOT, 0x0B), 5);
    poke(rec(SLOT, 0x0E), 1);
    poke(rec(SLOT, 0x0F), 0x40);
    run(func_F536);
    EXPECT_EQ(ram(rec(SLOT, 0x0B)), 3);
    EXPECT_EQ(ram(ext(SLOT, 0)), 6);

    poke(rec(SLOT, 4), 0x1F);
    poke(rec(SLOT, 0x0F), 0x9C);
    poke(rec(SLOT, 0x0B), 7);
    run(func_F536);
    EXPECT_EQ(ram(0x0A), 0x9C);
    EXPECT_EQ(ram(rec(SLOT, 0x0B)), 7);

    for (uint8_t e : {0xC0, 0xC8, 0xD0, 0xD8}) poke(ext(e, 0), 1);
    poke(ext(SLOT, 0), 1);
    poke(ext(SLOT, 0x0E), KIND);
    poke(rec(SLOT, 4), 0x20);
    poke(rec(SLOT, 6), 0x33);
    poke(rec(SLOT, 0x0E), 0x0B);
    poke(rec(SLOT, 0x0F), 0);
    const std::vector<uint8_t> want_sounds = sounds_of({func_CBCE});
    const uint8_t defeat = ram(static_cast<uint16_t>(DEFEAT_ANIMATIONS + 2 * KIND));
    const testsupport::RamSnapshot before;
    run(func_F536);
    std::map<uint16_t, uint8_t> want = {{0x0A, 0},          {ext(SLOT, 0), 3},      {rec(SLOT, 0x0C), 1},
                                        {ext(SLOT, 4), 0},  {ext(SLOT, 5), defeat}, {ext(SLOT, 6), defeat},
                                        {rec(SLOT, 6), 0}};
    for (int k = 0; k < 6; ++k)
        want[static_cast<uint16_t>(game::SoundRequests + k)] = want_sounds[static_cast<size_t>(k)];
    EXPECT_EQ(before.changes(), before.differing(want));  // defeated, no entry taken
}

// A hold of n steps lasts 8n - 7 to 8n frames; its last ten steps blink.
TEST_F(HitStep, HoldLastsByTheFrameCounter) {
    struct Case {
        uint8_t start_counter, steps;
        int frames;
    };
    for (const Case& k : {Case{0, 2, 9}, Case{1, 2, 16}, Case{0, 12, 89}}) {
        SetUp();
        poke(ext(SLOT, 0), 4);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 0x0C), 2);
        poke(rec(SLOT, 0x0D), k.steps);
        int frames = 0;
        uint8_t counter = k.start_counter;
        std::vector<std::string> colours;
        while (ram(ext(SLOT, 0)) == 4 && frames < 200) {
            poke(game::FrameCounter, counter++);
            calls.clear();
            run(func_F43E);
            ++frames;
            ASSERT_EQ(calls.size(), 1u);
            colours.push_back(calls[0]);
        }
        EXPECT_EQ(frames, k.frames);
        EXPECT_EQ(ram(ext(SLOT, 0)), 2);
        EXPECT_EQ(ram(rec(SLOT, 0x0D)), 0x09);  // reloaded from the kind's table
        // Blink: countdown below 11 and FrameCounter bit 1 set draws $42 (no override).
        EXPECT_EQ(colours[0], (k.start_counter & 2) ? "draw 66" : "draw 161");
    }
}

// A colour the frame already set with bit 7 (a flash) is drawn instead of the
// held colour; one without bit 7 is replaced.
TEST_F(HitStep, HoldKeepsAFlashColourSetBeforeIt) {
    for (const auto& [before, drawn] : {std::pair{0x83, "draw 131"}, std::pair{0x03, "draw 161"}}) {
        SetUp();
        poke(ext(SLOT, 0), 4);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 0x0C), 2);
        poke(rec(SLOT, 0x0D), 12);  // no blink, no step this frame
        poke(game::FrameCounter, 1);
        poke(SPRITE_ATTRIBUTES, static_cast<uint8_t>(before));
        poke(static_cast<uint16_t>(SPRITE_ATTRIBUTES + 1), 0x5C);
        run(func_F43E);
        EXPECT_EQ(calls, std::vector<std::string>{drawn}) << before;
        EXPECT_EQ(ram(ext(SLOT, 0)), 4);
        EXPECT_EQ(ram(rec(SLOT, 0x0D)), 12);
    }
}

// The last ten steps of a hold blink: with the countdown below 11, a frame
// whose counter has bit 1 set draws the held colour shifted out ($A1 << 1);
// the other frames, and a countdown of 11, draw it as it is.
TEST_F(HitStep, HoldBlinksInItsLastTenSteps) {
    struct Case {
        uint8_t countdown, counter;
        const char* drawn;
    };
    for (const Case& k : {Case{10, 2, "draw 66"}, Case{10, 6, "draw 66"}, Case{1, 3, "draw 66"},
                          Case{10, 1, "draw 161"}, Case{10, 5, "draw 161"}, Case{11, 2, "draw 161"}}) {
        SCOPED_TRACE(testing::Message() << int(k.countdown) << " " << int(k.counter));
        SetUp();
        poke(ext(SLOT, 0), 4);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 0x0C), 2);
        poke(rec(SLOT, 0x0D), k.countdown);
        poke(game::FrameCounter, k.counter);
        poke(SPRITE_ATTRIBUTES, 0x03);
        run(func_F43E);
        EXPECT_EQ(calls, std::vector<std::string>{k.drawn});
        EXPECT_EQ(ram(rec(SLOT, 0x0D)), k.countdown);
        EXPECT_EQ(ram(ext(SLOT, 0)), 4);
    }
}

// Stuns of 10 and 3 frames: the status returns on the frame the count ends,
// still drawn in the stun colour; a kind held after a stun is held with it.
TEST_F(HitStep, StunLengths) {
    for (bool one_time : {false, true}) {
        SetUp();
        poke(ext(SLOT, 0), 2);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 4), 0x20);
        poke(rec(SLOT, 0x0B), 9);
        poke(rec(SLOT, 0x0E), 1);
        poke(rec(SLOT, 0x0F), one_time ? 0xC0 : 0x80);
        run(func_F536);
        ASSERT_EQ(ram(ext(SLOT, 0)), 6);
        int frames = 0;
        while (ram(ext(SLOT, 0)) == 6 && frames < 50) {
            calls.clear();
            run(func_F4EE);
            ++frames;
            EXPECT_EQ(calls, std::vector<std::string>{"draw 160"});
        }
        EXPECT_EQ(frames, one_time ? 3 : 10);
        EXPECT_EQ(ram(ext(SLOT, 0)), 2);
        EXPECT_EQ(ram(rec(SLOT, 0x0F)), one_time ? 0xC0 : 0x80);
    }
    // A kind whose motion byte has bit 4 ($20 from $80B0) is held as the
    // stun ends, with the restored status saved; the stack is balanced
    // (run checks S and the call's stack check).
    SCOPED_TRACE("held after the stun");
    SetUp();
    poke(ext(SLOT, 0), 6);
    poke(ext(SLOT, 0x0E), KIND + 1);
    poke(rec(SLOT, 0x0C), 0x82);
    poke(rec(SLOT, 0x0F), 1);
    run(func_F4EE);
    EXPECT_EQ(calls, std::vector<std::string>{"draw 160"});
    EXPECT_EQ(ram(ext(SLOT, 0)), 4);
    EXPECT_EQ(ram(rec(SLOT, 0x0C)), 2);
    EXPECT_EQ(ram(rec(SLOT, 0x0F)), 0x80);
}

// A drop made with countdown $60 lives 381 to 384 frames, blinking $A0/$A1.
TEST_F(HitStep, DropLife) {
    for (auto [start, frames_expected] : {std::pair<uint8_t, int>{0, 381}, {1, 384}}) {
        SetUp();
        poke(ext(SLOT, 0), 5);
        poke(rec(SLOT, 0x0D), 0x60);
        int frames = 0;
        uint8_t counter = start;
        while (ram(ext(SLOT, 0)) == 5 && frames < 500) {
            poke(game::FrameCounter, counter);
            calls.clear();
            run(func_F483);
            ++frames;
            if (ram(ext(SLOT, 0)) == 5) {
                EXPECT_EQ(calls, std::vector<std::string>{"draw " + std::to_string(0xA0 | ((counter & 2) >> 1))});
            }
            ++counter;
        }
        EXPECT_EQ(frames, frames_expected);
        EXPECT_TRUE(calls.empty());  // freed: not drawn
    }
}

// A touched drop pays out: missiles 2 or 30 up to the capacity, energy by
// frame and size through the energy addition (energy high/low after it,
// from 0 with room below the cap).
TEST_F(HitStep, DropPayouts) {
    struct Case {
        uint8_t frame, size, count, capacity, count_after;
        const char* energy;
    };
    const Case cases[] = {
        {0x80, 0x00, 10, 50, 12, nullptr},     {0x80, 0x20, 10, 50, 40, nullptr},
        {0x80, 0x20, 30, 50, 50, nullptr},     {0x80, 0x20, 250, 255, 255, nullptr},
        {0x80, 0x00, 60, 50, 50, nullptr},     {0x80, 0x00, 0, 0, 0, nullptr},
        {0x81, 0x00, 10, 50, 10, "energy 0/80"}, {0x82, 0x00, 10, 50, 10, "energy 2/0"},
        {0x81, 0x20, 10, 50, 10, "energy 3/0"},
    };
    for (const Case& k : cases) {
        SetUp();
        poke(ext(SLOT, 0), 5);
        poke(ext(SLOT, 3), k.frame);
        poke(ext(SLOT, 0x0E), k.size);
        poke(rec(SLOT, 4), 0x04);
        poke(game::MissileCount, k.count);
        poke(0x687A, k.capacity);
        poke(game::PlayerEnergy, 0x00);
        poke(game::PlayerEnergy + 1, 0x00);
        poke(game::EnergyTanks, 0x00);
        run(func_F483);
        EXPECT_EQ(ram(ext(SLOT, 0)), 0);
        EXPECT_EQ(ram(game::MissileCount), k.count_after);
        const std::string energy = "energy " + std::to_string(ram(game::PlayerEnergy + 1)) + "/" +
                                   std::to_string(ram(game::PlayerEnergy));
        EXPECT_EQ(energy, k.energy ? k.energy : "energy 0/0");
        EXPECT_TRUE(calls.empty());
    }
}

// A held enemy stunned on the frame its hold ends takes the saved status
// as the hit step just packed it (with the entry flags in bits 7-6); one
// defeated while held (a missile) goes on through the animation-and-motion
// path, not the hold's: drawn without the held colour, the countdown kept.
TEST_F(HitStep, HeldAndHitAsTheHoldEnds) {
    for (bool defeated : {false, true}) {
        SCOPED_TRACE(defeated ? "defeated" : "stunned");
        SetUp();
        poke(ext(SLOT, 0), 4);
        poke(ext(SLOT, 0x0E), KIND);
        poke(rec(SLOT, 4), 0x20);
        poke(rec(SLOT, 0x0B), 5);
        poke(rec(SLOT, 0x0C), 0x02);
        poke(rec(SLOT, 0x0D), 1);
        poke(rec(SLOT, 0x0E), defeated ? 0x0B : 1);
        poke(rec(SLOT, 0x0F), defeated ? 0x00 : 0x80);
        poke(game::FrameCounter, 8);
        run(func_F43E);
        if (defeated) {
            EXPECT_EQ(ram(ext(SLOT, 0)), 3);
            EXPECT_EQ(ram(rec(SLOT, 0x0D)), 1);
            EXPECT_EQ(calls, std::vector<std::string>{"draw 0"});
        } else {
            EXPECT_EQ(ram(rec(SLOT, 0x0C)), 0x82);
            EXPECT_EQ(ram(ext(SLOT, 0)), 0x82);
            EXPECT_EQ(ram(rec(SLOT, 0x0D)), 0x09);
        }
    }
}

// Defeated while held, the step goes on into the animation stepper of the
// animation code ($F410 to $E094) with A = the status it compared, 3: the
// defeat animation the hit step chose (its delay 0) takes its first frame
// at once and gets 3 as its frame delay.
TEST_F(HitStep, DefeatedWhileHeldStepsItsAnimationWithTheStatusAsDelay) {
    poke(ext(SLOT, 0), 4);
    poke(ext(SLOT, 0x0E), KIND);
    poke(rec(SLOT, 4), 0x20);
    poke(rec(SLOT, 0x0B), 5);
    poke(rec(SLOT, 0x0C), 0x02);
    poke(rec(SLOT, 0x0D), 1);
    poke(rec(SLOT, 0x0E), 0x0B);
    poke(game::FrameCounter, 8);
    poke(game::EnemyFrameListPointer, 0x00);
    poke(game::EnemyFrameListPointer + 1, 0x9A);
    poke(ext(SLOT, 3), 0x77);
    poke(ext(SLOT, 4), 0x05);
    run(func_F43E);
    ASSERT_EQ(ram(ext(SLOT, 0)), 3);
    EXPECT_EQ(ram(ext(SLOT, 5)), 0x5E);  // kind 5, facing 0
    EXPECT_EQ(ram(ext(SLOT, 3)), 0x2C);
    EXPECT_EQ(ram(ext(SLOT, 6)), 0x5F);
    EXPECT_EQ(ram(ext(SLOT, 4)), 3);
    EXPECT_EQ(calls, std::vector<std::string>{"draw 0"});
}

// --- the later entries -------------------------------------------------------

// The later entries of the hit step, each entered with what the instructions
// before it leave on one path through it (run here by the same helpers), must
// end as the step entered at its start does: the same RAM outside the stack,
// A/X/Y, S, the death step and the area hook.
struct HitEntry {
    const char* what;
    RoutineFn entry;
    void (*before)();  // the instructions before the entry on this path, X = the slot
    uint8_t properties, hitter;
    bool one_time, missile_only;
    uint8_t hp, status, hit_bits;
    RoutineFn sound;  // the hit sound request made on the path, or none
};
const HitEntry* hit_entry;

constexpr uint16_t HIT_POINTS = 0x040B, SAVED = 0x040C, HIT_BY = 0x040E, FLAGS = 0x040F, STATUS = 0x6AF4;

void call(uint16_t at, RoutineFn f) { EXPECT_FALSE(jsr(at, f)); }
void call_area(uint16_t at) { EXPECT_FALSE(jsr_dispatch(at, 0x80B0)); }
void flags_kept() {
    lda_absx(FLAGS);
    sta_zp(0x0A);
}
void sound_made() {
    flags_kept();
    call(0xF5A2, hit_entry->sound);
}
// Up to $F5C4: the slot reloaded, the missile-only test passed, the status
// (or the one saved at the hold) in A.
void to_F5C4() {
    sound_made();
    ldx_zp(game::ObjectSlot);
    call_area(0xF5AC);
    and_imm(0x20);
    lda_absx(STATUS);
    cmp_imm(0x04);
    if (!bne()) lda_absx(SAVED);
}
// Up to $F5F2: the saved status stored, the defeat tests passed, the stun set.
void to_F5F2() {
    to_F5C4();
    ora_zp(0x0A);
    sta_absx(SAVED);
    asl_a();
    if (!bmi()) {
        call_area(0xF5CC);
        and_imm(0x20);
        ldy_absx(HIT_BY);
        cpy_imm(0x0B);
        cpy_imm(0x81);
    }
    lda_imm(0x06);
    sta_absx(STATUS);
    lda_imm(0x0A);
    bit_zp(0x0A);
    if (!bvc()) lda_imm(0x03);
    sta_absx(FLAGS);
    cpy_imm(0x02);
    bit_zp(0x0A);
}

void before_F539() { lda_absx(FLAGS); }
void before_F54D() {
    flags_kept();
    lda_absx(HIT_BY);
}
void before_F550() {
    flags_kept();
    lda_absx(STATUS);
}
void before_F56B() {
    flags_kept();
    lda_absx(0x0404);
    and_imm(0x20);
}
void before_F56C() {
    flags_kept();
    lda_absx(HIT_POINTS);
    call_area(0xF580);
}
void before_F59D() {
    flags_kept();
    call(0xF590, func_F74B);
    and_imm(0x0C);
    cmp_imm(0x08);
}
void before_F5BD() {
    sound_made();
    ldx_zp(game::ObjectSlot);
    call_area(0xF5AC);
    and_imm(0x20);
    lda_absx(STATUS);
}
void before_F5D1() {
    to_F5C4();
    ora_zp(0x0A);
    sta_absx(SAVED);
    asl_a();
    call_area(0xF5CC);
    and_imm(0x20);
}
void before_F5F9() {
    to_F5F2();
    lda_absx(HIT_BY);
}
void before_F5FD() {
    before_F5F9();
    cmp_imm(0x0B);
}
void before_F605() {
    before_F5FD();
    dec_absx(HIT_POINTS);
    dec_absx(HIT_POINTS);
}
void before_F611_at_once() {
    to_F5C4();
    ora_zp(0x0A);
    sta_absx(SAVED);
    asl_a();
    call_area(0xF5CC);
    and_imm(0x20);
    ldy_absx(HIT_BY);
    cpy_imm(0x0B);
    cpy_imm(0x81);
}
void before_F611_last_point() {
    to_F5F2();
    dec_absx(HIT_POINTS);
}

void enter_hit() {
    ROUTINE();
    hit_entry->before();
    return jmp_to(hit_entry->entry);
}

struct HitEnd {
    std::vector<uint8_t> ram;
    uint8_t a, x, y;
    std::vector<std::string> calls;
    bool hook;
};

// What a run leaves: RAM outside the stack page and the registers of the PPU
// and APU, A/X/Y, the calls followed and the area hook.
HitEnd end_state() {
    HitEnd end{{}, cpu.a, cpu.x, cpu.y, calls, area_hook};
    for (uint32_t a = 0; a < 0x8000; ++a)
        if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000)) end.ram.push_back(ram(static_cast<uint16_t>(a)));
    return end;
}

TEST_F(HitStep, LaterEntriesEndAsTheStep) {
    const HitEntry entries[] = {
        {"$F539", func_F539, before_F539, 0x08, 0x0B, true, false, 2, 1, 0x38, nullptr},
        {"$F54D, the hold", func_F54D, before_F54D, 0x08, 0x03, false, true, 2, 1, 0x38, nullptr},
        {"$F550, already held", func_F550, before_F550, 0x08, 0x03, false, false, 2, 4, 0x38, nullptr},
        {"$F550, the hold", func_F550, before_F550, 0x08, 0x03, false, false, 2, 2, 0x38, nullptr},
        {"$F56B, not hit", func_F56B, before_F56B, 0x08, 0x0B, false, false, 2, 1, 0x18, nullptr},
        {"$F56C, undamageable", func_F56C, before_F56C, 0x08, 0x0B, false, false, 0xFF, 1, 0x38, nullptr},
        {"$F56C, missile-only", func_F56C, before_F56C, 0x08, 0x0B, false, true, 0xFF, 1, 0x38, nullptr},
        {"$F579", func_F579, before_F54D, 0x08, 0x01, false, false, 2, 1, 0x38, nullptr},
        {"$F579, one-time", func_F579, before_F54D, 0x08, 0x01, true, false, 1, 2, 0x38, nullptr},
        {"$F59D", func_F59D, before_F59D, 0x04, 0x01, false, false, 2, 1, 0x38, nullptr},
        {"$F5AA", func_F5AA, sound_made, 0x08, 0x01, false, false, 2, 1, 0x38, func_CBCE},
        {"$F5AA, one-time", func_F5AA, sound_made, 0x08, 0x0B, true, false, 5, 1, 0x38, func_CBD6},
        {"$F5AA, missile-only, not a missile", func_F5AA, sound_made, 0x08, 0x01, false, true, 2, 1, 0x38,
         func_CBCE},
        {"$F5BD, held", func_F5BD, before_F5BD, 0x08, 0x01, false, false, 2, 4, 0x38, func_CBCE},
        {"$F5BD", func_F5BD, before_F5BD, 0x08, 0x02, false, false, 3, 2, 0x38, func_CBCE},
        {"$F5D1, the body", func_F5D1, before_F5D1, 0x08, 0x81, false, false, 2, 1, 0x38, func_CBCE},
        {"$F5D1, missile-only", func_F5D1, before_F5D1, 0x08, 0x0B, false, true, 2, 1, 0x38, func_CBCE},
        {"$F5F9", func_F5F9, before_F5F9, 0x08, 0x0B, true, false, 5, 1, 0x38, func_CBD6},
        {"$F5F9, not a missile", func_F5F9, before_F5F9, 0x08, 0x01, true, false, 5, 1, 0x38, func_CBD6},
        {"$F5FD", func_F5FD, before_F5FD, 0x08, 0x0B, true, false, 5, 1, 0x38, func_CBD6},
        {"$F605, points left", func_F605, before_F605, 0x08, 0x0B, true, false, 5, 1, 0x38, func_CBD6},
        {"$F605, none left", func_F605, before_F605, 0x08, 0x0B, true, false, 2, 1, 0x38, func_CBD6},
        {"$F611, at once", func_F611, before_F611_at_once, 0x08, 0x81, false, false, 2, 1, 0x38, func_CBCE},
        {"$F611, the death step", func_F611, before_F611_last_point, 0x08, 0x01, false, false, 1, 1, 0x38,
         func_CBCE},
    };
    for (const HitEntry& e : entries) {
        SCOPED_TRACE(e.what);
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            load(e.properties);
            const uint8_t kind = static_cast<uint8_t>(KIND + (e.missile_only ? 1 : 0));
            poke(ext(SLOT, 0), e.status);
            poke(ext(SLOT, 0x0E), kind);
            poke(rec(SLOT, 0), 0x44);
            poke(rec(SLOT, 1), 0x66);
            poke(ext(SLOT, 7), 1);
            poke(rec(SLOT, 4), e.hit_bits);
            poke(rec(SLOT, 5), 0x01);
            poke(rec(SLOT, 6), 0x77);
            poke(ext(SLOT, 4), 0x05);
            poke(rec(SLOT, 0x0B), e.hp);
            poke(rec(SLOT, 0x0C), 0x11);
            poke(rec(SLOT, 0x0D), 0x55);
            poke(rec(SLOT, 0x0E), e.hitter);
            poke(rec(SLOT, 0x0F), e.one_time ? 0x40 : 0x00);
            poke(0x0A, 0x99);
            hit_entry = &e;
            run(routine);
            return end_state();
        };
        const HitEnd want = end_from(func_F536);
        const HitEnd got = end_from(enter_hit);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.calls, want.calls);
        EXPECT_EQ(got.hook, want.hook);
    }
}

// The later entries of the drop (status 5) and the stun (status 6), in the
// same way: each with what the instructions before it leave on one path
// (the values pushed among them) ends as its status entered at the start.
struct StatusEntry {
    const char* what;
    RoutineFn entry, start;
    void (*before)();
    uint8_t status, hit_bits, frame, size, count, frame_counter, countdown, flags;
};

void drop_touched() {
    lda_absx(0x0404);
    and_imm(0x24);
    call(0xF48A, func_FA18);
    ldy_absx(0x6AF7);
    cpy_imm(0x80);
}
void before_F499() {
    drop_touched();
    tya();
    pha();
    lda_absx(0x6B02);
}
void before_F49A() {
    before_F499();
    pha();
}
void before_F49E() {
    before_F49A();
    ldy_imm(0x00);
    ldx_imm(0x03);
}
void before_F4A2() {
    before_F49E();
    pla();
    dex();
}
void before_F4A9() {
    before_F4A2();
    pla();
    cmp_imm(0x81);
    ldx_imm(0x00);
}
void before_F4B1() {
    before_F4A9();
    ldy_imm(0x50);
    pha();
    pla();
    sty_zp(0x6E);
    stx_zp(0x6F);
}
void before_F4B9() {
    drop_touched();
    lda_imm(0x02);
}
void before_F4BC() {
    before_F4B9();
    ldy_absx(0x6B02);
}
void before_F4D1() {  // a small drop, room for its missiles
    before_F4BC();
    clc();
    adc_abs(game::MissileCount);
    cmp_abs(game::MissileCapacity);
    sta_abs(game::MissileCount);
}
void before_F4DF() {
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    dec_absx(0x040D);
}
void before_F4FF() {
    dec_absx(FLAGS);
    lda_absx(SAVED);
    pha();
    and_imm(0xC0);
    sta_absx(FLAGS);
    pla();
    and_imm(0x3F);
}
void before_F510() { dec_absx(FLAGS); }

const StatusEntry* status_entry;
void enter_status() {
    ROUTINE();
    status_entry->before();
    return jmp_to(status_entry->entry);
}

TEST_F(HitStep, StatusLaterEntriesEndAsTheirStatus) {
    const StatusEntry entries[] = {
        {"$F499", func_F499, func_F483, before_F499, 5, 0x04, 0x82, 0x00, 10, 8, 0x60, 0x33},
        {"$F49A, large", func_F49A, func_F483, before_F49A, 5, 0x20, 0x81, 0x20, 10, 8, 0x60, 0x33},
        {"$F49E", func_F49E, func_F483, before_F49E, 5, 0x04, 0x82, 0x00, 10, 8, 0x60, 0x33},
        {"$F4A2", func_F4A2, func_F483, before_F4A2, 5, 0x04, 0x81, 0x00, 10, 8, 0x60, 0x33},
        {"$F4A9", func_F4A9, func_F483, before_F4A9, 5, 0x04, 0x81, 0x00, 10, 8, 0x60, 0x33},
        {"$F4B1", func_F4B1, func_F483, before_F4B1, 5, 0x04, 0x81, 0x00, 10, 8, 0x60, 0x33},
        {"$F4B9", func_F4B9, func_F483, before_F4B9, 5, 0x04, 0x80, 0x20, 10, 8, 0x60, 0x33},
        {"$F4BC, small", func_F4BC, func_F483, before_F4BC, 5, 0x04, 0x80, 0x00, 10, 8, 0x60, 0x33},
        {"$F4BE", func_F4BE, func_F483, before_F4BC, 5, 0x20, 0x80, 0x20, 30, 8, 0x60, 0x33},
        {"$F4D1", func_F4D1, func_F483, before_F4D1, 5, 0x04, 0x80, 0x00, 10, 8, 0x60, 0x33},
        {"$F4DF", func_F4DF, func_F483, before_F4DF, 5, 0x00, 0x80, 0x00, 10, 8, 0x01, 0x33},
        {"$F4FF", func_F4FF, func_F4EE, before_F4FF, 6, 0x00, 0x80, KIND, 10, 9, 0x60, 0x01},
        {"$F4FF, held after", func_F4FF, func_F4EE, before_F4FF, 6, 0x00, 0x80, KIND + 1, 10, 9, 0x60, 0x01},
        {"$F510", func_F510, func_F4EE, before_F510, 6, 0x00, 0x80, KIND, 10, 9, 0x60, 0x03},
    };
    for (const StatusEntry& e : entries) {
        SCOPED_TRACE(e.what);
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            SetUp();
            poke(ext(SLOT, 0), e.status);
            poke(ext(SLOT, 3), e.frame);
            poke(ext(SLOT, 0x0E), e.size);
            poke(rec(SLOT, 4), e.hit_bits);
            poke(rec(SLOT, 0x0B), 0x05);
            poke(rec(SLOT, 0x0C), 0x82);
            poke(rec(SLOT, 0x0D), e.countdown);
            poke(rec(SLOT, 0x0F), e.flags);
            poke(game::MissileCount, e.count);
            poke(game::MissileCapacity, 50);
            poke(game::PlayerEnergy, 0x00);
            poke(game::PlayerEnergy + 1, 0x00);
            poke(game::EnergyTanks, 0x00);
            poke(game::FrameCounter, e.frame_counter);
            status_entry = &e;
            run(routine);
            return end_state();
        };
        const HitEnd want = end_from(e.start);
        const HitEnd got = end_from(enter_status);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.calls, want.calls);
        EXPECT_EQ(got.hook, want.hook);
    }
}

}  // namespace
}  // namespace test_hit_and_statuses
