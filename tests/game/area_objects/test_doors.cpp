// Doors in the area banks: the walk over the four door slots with its
// dispatch and draw, the screen-change trigger's outcomes, the tile column,
// and a door passage played frame by frame with the real trigger and walk
// (ScrollRequest set by the test as the player and scroll code would).
// The object draw is followed by the name stack: each run notes its slot and
// sprite attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/area_objects/routines.h"
#include "runtime/dispatch.h"
#include "tests/game/area_enemies/area_fixture.h"

namespace test_doors {
namespace {

using namespace areatest;

constexpr uint8_t HIT_COUNTS[] = {2, 4, 3, 1};
constexpr uint8_t COLUMNS[] = {0x10, 0xE8};  // DoorColumnTable: side 0, side 1

uint8_t& obj(uint8_t slot, int field) { return cpu.ram[0x300 + slot + field]; }
enum DoorField { STATUS_ = 0, ANIM_START = 5, ANIM_INDEX = 6, VARIANT = 7, CONTACT = 0xA, EXTRA = 0xB, NT = 0xC,
                 COL = 0xE, PARAM = 0xF };

struct Draw {
    uint8_t slot, attributes;
};
std::vector<Draw> draws;

void door_effects(const char* name) {
    note_call(name);
    const std::string n = name;
    if (n == "func_DE47") draws.push_back({cpu.x, cpu.ram[game::SpriteAttributes]});
}

testsupport::InesBuilder door_image(int bank) {
    auto img = image();
    img.put(bank, game::DoorHitCounts, {HIT_COUNTS[0], HIT_COUNTS[1], HIT_COUNTS[2], HIT_COUNTS[3]});
    img.put(bank, game::DoorColumnTable, {COLUMNS[0], COLUMNS[1]});
    return img;
}

void start_doors(int bank) {
    start(door_image(bank), bank);
    follow_action = door_effects;
    followed = {"func_DE47"};
    draws.clear();
    cpu.ram[game::PpuCtrlShadow] = 0x90;
    cpu.ram[game::CountdownTimer + 1] = 0xFF;
    cpu.ram[game::ScrollRequest] = 0;
    cpu.ram[game::PassageState] = 0;
    cpu.a = 0xA5, cpu.x = 0x0B, cpu.y = 0x0D;  // not a slot: a read through them shows
}

void place(uint8_t slot, uint8_t kind, uint8_t status, uint8_t nt) {
    obj(slot, STATUS_) = status;
    obj(slot, VARIANT) = kind;
    obj(slot, NT) = nt;
    obj(slot, COL) = (slot & 0x10) ? 0xE8 : 0x10;
    obj(slot, 0xD) = 0x68;
}

bool walk(int bank) { return jsr(SITE, dispatch_lookup(0x8B79, bank)); }
bool trigger(int bank) { return jsr(SITE, dispatch_lookup(0x8B13, bank)); }

uint16_t column_address(uint8_t slot, uint8_t nt) {
    return static_cast<uint16_t>(0x6000 + 0x400 * (nt & 1) + 32 * 10 + (COLUMNS[(slot >> 4) & 1] >> 3));
}
uint8_t tile(uint8_t slot, uint8_t nt, int row) { return cart_ram.data[column_address(slot, nt) - 0x6000 + 32 * row]; }

// What a walk wrote, less the draw's sprites (page 2) and OamIndex and the
// work bytes $00-$11 of the draw and the tile writer: their own tests read
// those. Every other byte, game state included, is compared.
std::map<uint16_t, uint8_t> changes_less_draw(const testsupport::RamSnapshot& before) {
    auto changes = before.changes();
    std::erase_if(changes, [](const auto& c) {
        return c.first <= 0x11 || c.first == game::OamIndex || (c.first >= 0x0200 && c.first < 0x0300);
    });
    return changes;
}

using AreaDoors = AreaTest;

TEST(AreaDoorRows, EveryDoorRoutineIsListedOnce) {
    testsupport::reset_runtime();
    const uint16_t six[] = {0x8B13, 0x8B53, 0x8B74, 0x8B79, 0x8B87, 0x8B9D, 0x8BB1};
    const uint16_t five[] = {0x8BD5, 0x8C01, 0x8C61, 0x8C71, 0x8C76, 0x8C7E, 0x8C84,
                             0x8CC6, 0x8CCF, 0x8CED, 0x8CF0, 0x8CF7, 0x8CFB};
    std::string problems;
    int count = 0;
    auto check = [&](uint16_t addr, int bank) {
        ++count;
        if (testsupport::program_rows_for(addr, bank) != 1 || !dispatch_lookup(addr, bank))
            problems += std::to_string(addr) + " bank " + std::to_string(bank) + "\n";
    };
    for (uint16_t a : six)
        for (int b = 1; b <= 6; ++b) check(a, b);
    for (uint16_t a : five)
        for (int b : BANKS) check(a, b);
    EXPECT_EQ(count, 24 + 18 + 55 + 10);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(dispatch_lookup(0x8BD5, 6), nullptr);
}

TEST_F(AreaDoors, WalkVisitsTheFourSlotsAndReadiesNewDoors) {
    for (int bank : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(bank);
        start_doors(bank);
        place(0xB0, 0, 1, 0);  // kind 0, side 1
        place(0xA0, 3, 1, 1);  // kind 3, side 0
        place(0x90, 2, 1, 0);  // kind 2, side 1
        obj(0x80, STATUS_) = 0;
        obj(0x80, CONTACT) = 0x04;
        obj(0xB0, CONTACT) = 0x04;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(walk(bank));
        // The slot walk's jump table keeps X and Y of its last dispatch
        // (slot $80).
        std::map<uint16_t, uint8_t> want = {{game::ObjectSlot, 0x80}, {game::JumpSaveX, 0x80}, {game::JumpSaveY, 0x04}};
        for (uint8_t slot : {0xB0, 0xA0, 0x90}) {
            const uint16_t r = static_cast<uint16_t>(0x300 + slot);
            want[r + STATUS_] = 2;
            want[r + ANIM_START] = 0x30;
            want[r + PARAM] = HIT_COUNTS[obj(slot, VARIANT)];
            // The draw's animation step: its delay, the index past the
            // start, and +B by the side.
            want[r + 4] = 0x06;
            want[r + ANIM_INDEX] = 0x31;
            want[r + EXTRA] = (slot & 0x10) ? 0x01 : 0x00;
        }
        want[0x3B0 + CONTACT] = 0x00;
        if (bank != 6) {
            for (auto [slot, nt] : {std::pair<uint8_t, uint8_t>{0xB0, 0}, {0xA0, 1}, {0x90, 0}}) {
                const uint16_t column = column_address(slot, nt);
                const int k = (slot >> 4) & 3;
                want[static_cast<uint16_t>(game::DoorColumnAddresses + 2 * k)] = static_cast<uint8_t>(column);
                want[static_cast<uint16_t>(game::DoorColumnAddresses + 2 * k + 1)] = column >> 8;
                for (int row = 0; row < 6; ++row) want[static_cast<uint16_t>(column + 32 * row)] = 0x4E;
            }
        }
        EXPECT_EQ(changes_less_draw(before), before.differing(want));
        EXPECT_EQ(cpu.x, 0x70);
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].slot, 0xB0);
        EXPECT_EQ(draws[0].attributes, 0xA0);
        EXPECT_EQ(draws[1].slot, 0xA0);
        EXPECT_EQ(draws[1].attributes, 0xB1);
        EXPECT_EQ(draws[2].slot, 0x90);
        EXPECT_EQ(draws[2].attributes, 0xA2);
        EXPECT_EQ(obj(0x80, CONTACT), 0x04);  // a free slot is not drawn
        EXPECT_EQ(obj(0xB0, CONTACT), 0x00);
        for (uint8_t slot : {0xB0, 0xA0, 0x90}) {
            EXPECT_EQ(obj(slot, STATUS_), 2);
            EXPECT_EQ(obj(slot, ANIM_START), 0x30);
            EXPECT_EQ(obj(slot, PARAM), HIT_COUNTS[obj(slot, VARIANT)]);
        }
        if (bank != 6) {
            for (int row = 0; row < 6; ++row) {
                EXPECT_EQ(tile(0xB0, 0, row), 0x4E);
                EXPECT_EQ(tile(0xA0, 1, row), 0x4E);
            }
            EXPECT_EQ(cpu.ram[game::DoorColumnAddresses + 6] | cpu.ram[game::DoorColumnAddresses + 7] << 8,
                      column_address(0xB0, 0));
            EXPECT_EQ(cpu.ram[game::DoorColumnAddresses + 4] | cpu.ram[game::DoorColumnAddresses + 5] << 8,
                      column_address(0xA0, 1));
        } else {
            EXPECT_EQ(dispatch_miss_info().miss_count, 3u);  // no tile code in bank 6
        }
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);

        // Kind 0 in slot $A0 and kind 2 in slot $80: side 0 sets bit 4.
        start_doors(bank);
        place(0xA0, 0, 2, 0);
        place(0x80, 2, 2, 0);
        obj(0xA0, PARAM) = obj(0x80, PARAM) = 5;
        EXPECT_FALSE(walk(bank));
        if (bank == 6) continue;
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].attributes, 0xB0);
        EXPECT_EQ(draws[1].attributes, 0xB2);
    }
}

TEST_F(AreaDoors, AStatusWithoutCaseEndsTheWalk) {
    for (int bank : BANKS) {
        start_doors(bank);
        place(0xB0, 1, 2, 0);
        place(0xA0, 1, 7, 0);
        place(0x90, 1, 2, 0);
        obj(0xB0, PARAM) = obj(0x90, PARAM) = 5;
        testsupport::capture_stdout();
        // The dispatch returns without an RTS: the walk's JSR check ends the
        // walk, and the caller's check sees the walk's return address left.
        EXPECT_TRUE(walk(bank));
        const std::string out = testsupport::captured_stdout();
        EXPECT_NE(out.find("INLINE MISS @$8B8C A=7"), std::string::npos) << out;
        EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].slot, 0xB0);
        EXPECT_EQ(cpu.s, 0xFB);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// --- trigger ----------------------------------------------------------------

TEST_F(AreaDoors, TriggerOutcomes) {
    struct Case {
        const char* what;
        uint8_t direction, scroll_y, player_column, player_nt;
        uint8_t out_direction, out_request, out_scroll_direction, out_bits_6c, out_bits_6d, out_mirroring;
    };
    // PpuCtrlShadow $90: name table 0 displayed, 1 not; DoorBits both $FF before.
    const Case cases[] = {
        // MirroringShadow 0 before: the turn to a horizontal scroll sets it.
        {"horizontal, left half", 2, 0x00, 0x7F, 0, 2, 0x82, 2, 0xFF, 0x00, 0},
        {"horizontal, right half", 3, 0x30, 0x80, 0, 1, 0x81, 3, 0xFF, 0x00, 0},
        {"vertical, same name table", 0, 0x30, 0x10, 0, 4, 0x84, 0, 0xFF, 0x00, 0},
        {"vertical, other name table", 1, 0x30, 0x10, 1, 3, 0x83, 1, 0xFF, 0x00, 0},
        {"vertical on a boundary, left", 0, 0x00, 0x10, 0, 4, 0x82, 3, 0x00, 0x00, 8},
        {"vertical on a boundary, right", 1, 0x00, 0x90, 0, 4, 0x81, 2, 0x00, 0x00, 8},
    };
    for (const Case& c : cases) {
        for (int bank : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(std::string(c.what) + " bank " + std::to_string(bank));
            start_doors(bank);
            cpu.ram[game::ScrollDirection] = c.direction;
            cpu.ram[game::ScrollY] = c.scroll_y;
            cpu.ram[0x030E] = c.player_column;
            cpu.ram[0x030C] = c.player_nt;
            cpu.ram[0x0300] = 3;
            cpu.ram[game::PassageState] = 2;
            cpu.ram[game::RandomSeed] = 0x37;
            cpu.ram[game::DoorBits] = cpu.ram[game::DoorBits + 1] = 0xFF;
            for (uint16_t a = game::DropCounters; a < game::DropCounters + 4; ++a) cpu.ram[a] = 0xEE;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(trigger(bank));
            EXPECT_EQ(before.changes(),
                      before.differing({{game::PassageDirection, c.out_direction},
                                        {game::ScrollRequest, c.out_request},
                                        {game::ScrollDirection, c.out_scroll_direction},
                                        {game::DoorBits, c.out_bits_6c},
                                        {game::DoorBits + 1, c.out_bits_6d},
                                        {game::MirroringShadow, c.out_mirroring},
                                        {game::PassageTimer, 0x12},
                                        {game::PassageState, 0x23},
                                        {0x0300, 5},
                                        {game::DropCounters, 0x07},
                                        {game::DropCounters + 1, 0x4E},
                                        {game::DropCounters + 2, 0x00},
                                        {game::DropCounters + 3, 0x00}}));
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

TEST_F(AreaDoors, TriggerWaitsForAnArmedPassageAndNoPendingRequest) {
    for (int bank : BANKS) {
        for (auto [request, state] : {std::pair<int, int>{0x81, 1}, {0x00, 0}, {0x05, 2}}) {
            start_doors(bank);
            cpu.ram[game::ScrollRequest] = static_cast<uint8_t>(request);
            cpu.ram[game::PassageState] = static_cast<uint8_t>(state);
            for (uint16_t a = 0x90; a <= 0x96; ++a) cpu.ram[a] = 0xEE;
            cpu.ram[game::DoorBits] = cpu.ram[game::DoorBits + 1] = 0xFF;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(trigger(bank));
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        }
        // PassageState 1 with the player in status 0 gives $10.
        start_doors(bank);
        cpu.ram[game::PassageState] = 1;
        cpu.ram[0x0300] = 0;
        cpu.ram[game::ScrollDirection] = 2;
        EXPECT_FALSE(trigger(bank));
        EXPECT_EQ(cpu.ram[game::PassageState], 0x10);
    }
}

// --- open time and keys --------------------------------------------------------

TEST_F(AreaDoors, OpenDoorsCloseAfterEightyEvenFramesOrAreRecorded) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start_doors(bank);
        place(0xB0, 1, 3, 0);
        obj(0xB0, PARAM) = 0x50;
        obj(0xB0, ANIM_START) = 0x2C;
        obj(0xB0, ANIM_INDEX) = 0x2C;
        int frames = 0;
        testsupport::RamSnapshot last;
        for (uint8_t frame = 0; obj(0xB0, STATUS_) == 3 && frames < 400; ++frame, ++frames) {
            cpu.ram[game::FrameCounter] = frame;
            last.retake();
            EXPECT_FALSE(walk(bank));
        }
        EXPECT_EQ(frames, 159);  // 80 even frames from frame 0
        // The closing frame: status 2 with param 1 kept, the closing
        // animation (drawn on to $2F), its sound and the closed tiles.
        std::map<uint16_t, uint8_t> closing = {{0x3B0 + STATUS_, 2},    {0x3B0 + 4, 0x06},
                                               {0x3B0 + ANIM_START, 0x30}, {0x3B0 + ANIM_INDEX, 0x2F},
                                               {0x3B0 + PARAM, 1},       {game::SoundRequests + 3, 0x40}};
        for (int row = 0; row < 6; ++row) closing[static_cast<uint16_t>(column_address(0xB0, 0) + 32 * row)] = 0x4E;
        EXPECT_EQ(changes_less_draw(last), last.differing(closing));

        // Kinds 0 and 2: the key from MapColumn (less 1 on side 1) goes into
        // the collected list (kind $0A, name table 1), then the slot is free.
        for (auto [slot, kind] : {std::pair<uint8_t, uint8_t>{0x90, 0}, {0xA0, 2}}) {
            start_doors(bank);
            place(slot, kind, 3, 1);
            obj(slot, PARAM) = 0x50;
            obj(slot, ANIM_START) = obj(slot, ANIM_INDEX) = 0x2C;
            cpu.ram[game::MapColumn] = 0x12;
            mem(game::CollectedList) = 0;  // the list empty
            for (int row = 0; row < 6; ++row) mem(static_cast<uint16_t>(column_address(slot, 1) + 32 * row)) = 0x4E;
            const testsupport::RamSnapshot rec_before;
            EXPECT_FALSE(walk(bank));
            const uint8_t key = slot == 0x90 ? 0x11 : 0x12;
            // The list entry (the row of name table 1), the slot freed and
            // still drawn this frame, the column freed.
            std::map<uint16_t, uint8_t> want = {{game::CollectedList, 2},
                                                {game::CollectedList + 1, (key & 7) << 5 | 0x01},
                                                {game::CollectedList + 2, 0x0A << 2 | key >> 3},
                                                {game::ObjectSlot, 0x80},
                                                {game::JumpSaveX, 0x80},
                                                {game::JumpSaveY, 0x68},
                                                {static_cast<uint16_t>(0x300 + slot + STATUS_), 0},
                                                {static_cast<uint16_t>(0x300 + slot + 4), 0x06},
                                                {static_cast<uint16_t>(0x300 + slot + ANIM_INDEX), 0x2D}};
            const uint16_t column = column_address(slot, 1);
            const int k = (slot >> 4) & 3;
            want[static_cast<uint16_t>(game::DoorColumnAddresses + 2 * k)] = static_cast<uint8_t>(column);
            want[static_cast<uint16_t>(game::DoorColumnAddresses + 2 * k + 1)] = column >> 8;
            for (int row = 0; row < 6; ++row) want[static_cast<uint16_t>(column + 32 * row)] = 0xFF;
            EXPECT_EQ(changes_less_draw(rec_before), rec_before.differing(want));
        }
    }
}

// --- a passage ---------------------------------------------------------------

TEST_F(AreaDoors, APassageThroughAKindThreeDoor) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start_doors(bank);
        place(0xA0, 3, 1, 0);  // door A, side 0, on the displayed name table
        place(0xB0, 3, 1, 1);  // its partner B on the next screen
        cpu.ram[0x030C] = 0;
        cpu.ram[0x030E] = 0x20;  // the player in A's half
        cpu.ram[game::AreaStringNumber] = 0x02;
        cpu.ram[game::StringSwitchMark] = 0x03;  // bit 0 differs from A's side
        uint8_t frame = 0;
        // A frame of the trigger and the walk; `at` is taken once the frame
        // counter is set, so that it holds only what the two write.
        auto pass = [&](testsupport::RamSnapshot* at = nullptr) {
            cpu.ram[game::FrameCounter] = frame++;
            if (at) at->retake();
            EXPECT_FALSE(trigger(bank));
            EXPECT_FALSE(walk(bank));
        };
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 2);
        EXPECT_EQ(obj(0xA0, PARAM), HIT_COUNTS[3]);
        obj(0xA0, CONTACT) = 0x04;  // a shot hits A
        draws.clear();
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 3);
        EXPECT_EQ(obj(0xA0, PARAM), 0x50);
        EXPECT_EQ(obj(0xA0, ANIM_INDEX), 0x29);
        EXPECT_EQ(cpu.ram[game::SoundRequests + 3], 0x40);
        for (const Draw& d : draws) EXPECT_NE(d.slot, 0xA0);  // not drawn as it opens
        while (obj(0xA0, ANIM_INDEX) < 0x2C) pass();
        EXPECT_EQ(tile(0xA0, 0, 0), 0x4E);
        pass();  // first open frame: the column is freed
        EXPECT_EQ(tile(0xA0, 0, 0), 0xFF);
        EXPECT_EQ(tile(0xA0, 0, 5), 0xFF);

        cpu.ram[game::ScrollRequest] = 0x81;  // the trigger's held request
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 4);
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 4);
        cpu.ram[game::SoundRequests + 5] = 0;
        cpu.ram[game::ScrollRequest] = 0x01;  // the scroll runs
        testsupport::RamSnapshot at_scroll;
        pass(&at_scroll);
        // A passes into status 5 with the closing animation, its tiles,
        // the string switch and the music bit of side 0; B is drawn on.
        std::map<uint16_t, uint8_t> scrolling = {{game::AreaStringNumber, 0x05}, {game::StringSwitchMark, 0x00},
                                                 {0x3A0 + STATUS_, 5},           {0x3A0 + 4, 0x06},
                                                 {0x3A0 + ANIM_START, 0x30},     {0x3A0 + ANIM_INDEX, 0x2F},
                                                 {0x3B0 + 4, 0x06},              {0x3B0 + ANIM_INDEX, 0x34},
                                                 {game::SoundRequests + 5, 0x40},  {game::PpuStringRequest, 0x05}};
        for (int row = 0; row < 6; ++row) scrolling[static_cast<uint16_t>(column_address(0xA0, 0) + 32 * row)] = 0x4E;
        EXPECT_EQ(changes_less_draw(at_scroll), at_scroll.differing(scrolling));
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 5);
        cpu.ram[game::ScrollRequest] = 0x05;  // the scroll is over
        pass();
        EXPECT_EQ(obj(0xA0, STATUS_), 2);
        EXPECT_EQ(obj(0xB0, STATUS_), 6);
        EXPECT_EQ(obj(0xB0, ANIM_START), 0x2C);
        pass();
        EXPECT_EQ(obj(0xB0, STATUS_), 6);
        cpu.ram[game::ScrollRequest] = 0x00;  // the player has walked out
        // B's column and its address cleared, as if built over, so that the
        // close sequence's writes show.
        for (int row = 0; row < 6; ++row) mem(static_cast<uint16_t>(column_address(0xB0, 1) + 32 * row)) = 0x00;
        cpu.ram[game::DoorColumnAddresses + 6] = cpu.ram[game::DoorColumnAddresses + 7] = 0x00;
        testsupport::RamSnapshot at_out;
        pass(&at_out);
        std::map<uint16_t, uint8_t> closing = {{0x3B0 + STATUS_, 2}, {0x3B0 + ANIM_START, 0x30},
                                               {0x3B0 + ANIM_INDEX, 0x2F}, {0x3B0 + PARAM, 1},
                                               {0x3A0 + 4, 0x02}};  // A's draw delay runs on
        const uint16_t column = column_address(0xB0, 1);
        closing[game::DoorColumnAddresses + 6] = static_cast<uint8_t>(column);
        closing[game::DoorColumnAddresses + 7] = column >> 8;
        for (int row = 0; row < 6; ++row) closing[static_cast<uint16_t>(column + 32 * row)] = 0x4E;
        EXPECT_EQ(changes_less_draw(at_out), at_out.differing(closing));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);

        // Through B's side, a kind-3 passage requests the other music bit.
        start_doors(bank);
        place(0xB0, 3, 4, 0);
        cpu.ram[game::ScrollRequest] = 0x02;
        EXPECT_FALSE(walk(bank));
        EXPECT_EQ(cpu.ram[game::SoundRequests + 5], 0x02);
    }
}

// An open door is entered (status 4) when a screen change is pending and the
// player stands on its name table (bit 0 alone) and on its half.
TEST_F(AreaDoors, AnOpenDoorIsEnteredFromItsNameTableAndHalf) {
    struct Case {
        uint8_t player_nt, door_nt, player_column, status;
    };
    const Case cases[] = {{1, 1, 0x20, 4}, {0, 0, 0x20, 4}, {3, 1, 0x20, 4}, {2, 0, 0x20, 4},
                          {0, 1, 0x20, 3}, {1, 0, 0x20, 3}, {1, 1, 0x90, 3}};
    for (int bank : BANKS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(bank) + ": player " + std::to_string(c.player_nt) + " door " +
                         std::to_string(c.door_nt) + " column " + std::to_string(c.player_column));
            start_doors(bank);
            place(0xA0, 3, 3, c.door_nt);  // left half
            obj(0xA0, ANIM_START) = 0x2C;
            obj(0xA0, ANIM_INDEX) = 0x2A;  // still opening
            cpu.ram[0x030C] = c.player_nt;
            cpu.ram[0x030E] = c.player_column;
            cpu.ram[game::ScrollRequest] = 0x81;
            EXPECT_FALSE(walk(bank));
            EXPECT_EQ(obj(0xA0, STATUS_), c.status);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

// A closed door counts the hits down from its kind's count: a hit that
// leaves the count above 0 only clears the contact; the last one opens it.
TEST_F(AreaDoors, HitsCountDownToTheOpening) {
    for (int bank : BANKS) {
        SCOPED_TRACE(bank);
        start_doors(bank);
        place(0x90, 1, 2, 0);  // kind 1, closed
        obj(0x90, PARAM) = 2;
        obj(0x90, ANIM_START) = obj(0x90, ANIM_INDEX) = 0x30;
        obj(0x90, 4) = 0x03;  // the draw's delay: not stepping this frame
        obj(0x90, CONTACT) = 0x04;
        testsupport::RamSnapshot before;
        EXPECT_FALSE(walk(bank));
        std::map<uint16_t, uint8_t> want = {{game::ObjectSlot, 0x80},      {game::JumpSaveX, 0x80},
                                            {game::JumpSaveY, 0x04},       {0x390 + PARAM, 1},
                                            {0x390 + CONTACT, 0x00},       {0x390 + 4, 0x02},
                                            {0x390 + EXTRA, 0x01}};  // +B by the side, as the draw sets it
        EXPECT_EQ(changes_less_draw(before), before.differing(want));
        EXPECT_EQ(obj(0x90, STATUS_), 2);

        obj(0x90, CONTACT) = 0x04;
        before.retake();
        EXPECT_FALSE(walk(bank));
        EXPECT_EQ(obj(0x90, STATUS_), 3);
        EXPECT_EQ(obj(0x90, PARAM), 0x50);
        EXPECT_EQ(obj(0x90, ANIM_START), 0x2C);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(AreaDoors, KindThreeStaysClosedWhileTheCountdownRuns) {
    for (int bank : BANKS) {
        start_doors(bank);
        place(0x80, 3, 2, 0);
        obj(0x80, PARAM) = 1;
        obj(0x80, CONTACT) = 0x04;
        cpu.ram[game::CountdownTimer + 1] = 0x01;
        EXPECT_FALSE(walk(bank));
        EXPECT_EQ(obj(0x80, STATUS_), 2);
        EXPECT_EQ(obj(0x80, PARAM), 0);
        obj(0x80, CONTACT) = 0x04;
        EXPECT_FALSE(walk(bank));
        EXPECT_EQ(obj(0x80, PARAM), 0xFF);
    }
}

}  // namespace
}  // namespace test_doors
