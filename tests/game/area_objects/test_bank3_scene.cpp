// Bank 3's rows and shared routines, the frame handler's passes, the
// countdown, the scene and the room clean-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/game/area_objects/bank3_fixture.h"

namespace {

using namespace bank3test;

// What a call wrote, less the block writer's work bytes ($00-$11) and its
// write-buffer entry ($07A0 on): the block writer's own tests read those.
// The buffer's ready flag and every other byte are compared.
std::map<uint16_t, uint8_t> changes_less_block_writer(const testsupport::RamSnapshot& before) {
    // The upper bound of $0800 matters: cartridge RAM bytes such as $6540 and $6605, which the
    // door and block tests expect, lie above it and stay in the comparison.
    auto changes = before.changes();
    std::erase_if(changes, [](const auto& c) { return c.first <= 0x11 || (c.first >= 0x07A0 && c.first < 0x0800); });
    return changes;
}

// The length is asserted separately as 63, so a routine added to or taken from this table needs
// that number changed with it.
const uint16_t kBank3Entries[] = {
    0x9B1B, 0x9B20, 0x9D88, 0x9D64, 0x9EE7, 0x9EF9, 0x9DF1, 0xA15D, 0xA28A, 0x9B37, 0x9B44, 0x9C4D, 0x9B70,
    0x9B84, 0x9BAF, 0x9C2B, 0x9C31, 0x9CE6, 0x9D21, 0xA142, 0x9DD4, 0x9DF2, 0x9E43, 0x9F69, 0x9FED, 0xA001,
    0xA01B, 0xA028, 0xA02E, 0xA041, 0xA072, 0xA1E7, 0xA238, 0x9F54, 0x9D3D, 0xA0C6, 0xA0F1, 0xA28B, 0xA29B,
    0xA29E, 0xA15E, 0xA16B, 0x9D6C, 0x9D75, 0x9CD6, 0x9C6F, 0x988A, 0x9967, 0x99AE, 0x99B1, 0x99B7, 0x99BD,
    0x99C3, 0x99D1, 0x99E4, 0x99F4, 0x9A10, 0x9A06, 0x9A07, 0x9AF9, 0xA320, 0xA315, 0x9B25};

// Faults are gathered into one string and compared at the end, so a single run reports each
// address that is unlisted, listed twice or without a routine, instead of stopping at the first.
TEST(Bank3Rows, EveryEntryIsDefinedAndListedOnce) {
    testsupport::reset_runtime();
    EXPECT_EQ(std::size(kBank3Entries), 63u);
    std::string problems;
    for (uint16_t addr : kBank3Entries) {
        char name[24];
        std::snprintf(name, sizeof name, "func_%04X_b3", addr);
        // Exactly one row is required: a count of 0 means the address is not listed for bank 3,
        // and 2 or more means it was listed again.
        if (testsupport::program_rows_for(addr, 3) != 1) problems += std::string(name) + " rows\n";
        if (!dispatch_lookup(addr, 3)) problems += std::string(name) + " missing\n";
    }
    EXPECT_EQ(problems, "");
}

using Bank3 = AreaTest;

// Each routine is run with set registers and must leave RAM as it was; its result is read from A,
// X and the flags. The last routine called here, $9EE7, is the exception and writes two bytes.
TEST_F(Bank3, SharedRoutines) {
    start3(bank3_image());
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, x, ctrl, dir;
        uint8_t a_out, x_out, z, c;
    };
    // Shifting $A8 right four times gives $0A, and the last bit out, bit 3, leaves carry 1; $1F
    // shifted left four times gives $F0 with bit 4 in carry. The name-table results match bit 0 of
    // ctrl XOR dir: $FF and $03 agree in it and give 0, $FE and $03 differ and give 1. The page
    // results follow the same bit, $65 for 1 and $61 for 0. The record step adds $10, so $F0 wraps
    // to 0 with carry set.
    const Case cases[] = {
        {"high nibble", func_9B1B_b3, 0xA8, 0, 0, 0, 0x0A, 0, 0, 1},
        {"low nibble up", func_9B20_b3, 0x1F, 0, 0, 0, 0xF0, 0, 0, 1},
        {"name table same bits", func_9D88_b3, 0, 0, 0xFF, 0x03, 0x00, 0, 1, 0},
        {"name table other", func_9D88_b3, 0, 0, 0xFE, 0x03, 0x01, 0, 0, 0},
        {"room page 1", func_9D64_b3, 0, 0, 0x01, 0x02, 0x65, 0, 0, 0},
        {"room page 0", func_9D64_b3, 0, 0, 0x01, 0x01, 0x61, 0, 0, 0},
        {"record step wraps", func_9EF9_b3, 0, 0xF0, 0, 0, 0x00, 0x00, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cpu.a = k.a;
        cpu.x = k.x;
        cpu.ram[game::PpuCtrlShadow] = k.ctrl;
        cpu.ram[game::ScrollDirection] = k.dir;
        // Taken after the two inputs are stored, so that the stores themselves do not count as
        // changes made by the routine.
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(k.fn));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
        EXPECT_EQ(cpu.a, k.a_out);
        EXPECT_EQ(cpu.x, k.x_out);
        EXPECT_EQ(cpu.z, k.z);
        // Carry is compared for the two nibble shifts and the record step; for the name-table and
        // page routines the c column is a filler value.
        if (k.fn != func_9D88_b3 && k.fn != func_9D64_b3) {
            EXPECT_EQ(cpu.c, k.c);
        }
    }
    // $9DF1: the RTS before the touch test, alone.
    cpu.a = 0x5A, cpu.x = 0x33, cpu.y = 0x44;
    // Three different register values are used so that a load, a transfer or a swap between A, X
    // and Y would show.
    const testsupport::RamSnapshot at_rts;
    EXPECT_FALSE(call(func_9DF1_b3));
    EXPECT_EQ(at_rts.changes(), (std::map<uint16_t, uint8_t>{}));
    EXPECT_EQ(cpu.a, 0x5A);
    EXPECT_EQ(cpu.x, 0x33);
    EXPECT_EQ(cpu.y, 0x44);
    cpu.x = 0x30;
    cpu.a = 0x3A;
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(call(func_9EE7_b3));
    // A holds a packed position, row in the high nibble and column in the low one. Each nibble
    // becomes sixteen times itself plus 7: $3A gives $37 for the row and $A7 for the column,
    // stored at $0400 and $0401 plus X, here $30.
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x0430, 0x37}, {0x0431, 0xA7}}));
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// --- frame handler -----------------------------------------------------------

// A frame in which every pass has work: an emitter in view blinking under
// the countdown, the scene drawing its figure through the state table, the
// countdown digits; the spawn points wait for the countdown.
testsupport::InesBuilder handler_image(uint16_t state3_word) {
    auto img = bank3_image();
    // The state table holds two-byte words from $9DDB, low byte first, so state 3 has its word at
    // $9DE1. Passing another word swaps the routine that the scene pass reaches, with no other
    // change to the image.
    img.put(3, 0x9DDB + 2 * 3, {static_cast<uint8_t>(state3_word), static_cast<uint8_t>(state3_word >> 8)});
    img.put(3, 0xA06D, {0x31, 0x32, 0x33, 0x34, 0x35});
    return img;
}

// Must follow start3, since each part of the tests starts the machine again and then lays this
// state over it. The countdown is kept low byte first in decimal digits, so $00 and $05 stand for
// 0500.
void handler_state() {
    mem(0x6BF4) = 1;  // emitter 0 in view at (0x47, 0x57) on name table 0
    mem(0x6BF5) = 0x47;
    mem(0x6BF6) = 0x57;
    mem(0x6BF7) = 0;
    cpu.ram[game::SceneState] = 3;
    cpu.ram[game::SceneTimerB] = 0x80;  // main frame only
    cpu.ram[game::Countdown] = 0x00;
    cpu.ram[game::Countdown + 1] = 0x05;
    cpu.ram[game::CountdownShown] = 1;
    cpu.ram[game::FrameCounter] = 0x04;
}

// The order is read from the drawing list: the emitter's $19, then the figure's $31, then the
// digits' $1A. A pass moved to another place would change the list even if each one still did its
// work.
TEST_F(Bank3, FrameHandlerRunsTheSixPassesInOrder) {
    testsupport::TempDir dir;
    start3(handler_image(0xA041));
    handler_state();
    EXPECT_FALSE(call(func_9B25_b3));
    const std::vector<Drawing> want = {
        {0x19, 0x47, 0x57, 0, 0xE0}, {0x31, 0x70, 0x48, 0, 0xE0}, {0x1A, 0x84, 0x64, 0, 0xE0}};
    EXPECT_EQ(drawings, want);
    // The low byte borrows in decimal: 00 less 1 gives 99, and the high byte goes from 05 to 04. A
    // binary subtraction would leave $FF here.
    EXPECT_EQ(cpu.ram[game::Countdown], 0x99);  // one step: 0500 to 0499
    EXPECT_EQ(cpu.ram[game::Countdown + 1], 0x04);
    EXPECT_EQ(bail_records_at(dir, 0x9DD8), 1);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);

    // Without a countdown the spawn-point pass runs last.
    start3(handler_image(0xA041));
    handler_state();
    // $FF in the high byte marks the countdown as off, which is what lets the spawn points act;
    // with the earlier value of 5 they would wait.
    cpu.ram[game::Countdown + 1] = 0xFF;
    cpu.ram[game::SpawnPoints + 3] = 0;
    cpu.ram[game::SpawnPoints + 4] = 1;  // name table 1 acts when FrameCounter mod 8 is 0
    cpu.ram[game::FrameCounter] = 0x08;
    EXPECT_FALSE(call(func_9B25_b3));
    EXPECT_EQ(calls.back(), "func_EB6E");
    EXPECT_EQ(setups, std::vector<uint8_t>{0x20});
}

// The two halves set an early exit against a missing routine. A state handler that drops its
// return address must stop the passes after it, while an unknown state word must cost that one
// call and let the rest go on.
TEST_F(Bank3, APassLeavingSChangedEndsTheFrameHandler) {
    testsupport::TempDir dir;
    // State 3's handler drops its return address (the barrier hook's exit).
    start3(handler_image(0xA0C6));
    handler_state();
    EXPECT_FALSE(call(func_9B25_b3));
    // $9B28 is three bytes, the length of one JSR, past the handler's entry. The emitter has been
    // drawn by then, and the unchanged countdown shows that the later step was not reached.
    EXPECT_EQ(bail_records_at(dir, 0x9B28), 1);
    EXPECT_EQ(cpu.ram[game::Countdown + 1], 0x05);  // the countdown step did not run
    EXPECT_EQ(drawings.size(), 1u);                 // the emitter only
    EXPECT_EQ(name_stack.depth, 0);

    // A state word without a routine is one miss, counted as returned.
    start3(handler_image(0x9000));
    handler_state();
    EXPECT_FALSE(call(func_9B25_b3));
    // The miss counter proves the word $9000 was looked up and not found; the stepped countdown
    // and the second drawing prove that the passes after it still ran with the stack in balance.
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    EXPECT_EQ(cpu.ram[game::Countdown + 1], 0x04);
    EXPECT_EQ(drawings.size(), 2u);  // the emitter and the digits
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// --- countdown -----------------------------------------------------------------

TEST_F(Bank3, CountdownFromNinetyNineToTheEnd) {
    // Follows one countdown through its life: start, first step, display, the long run to zero and
    // the off state. The parts depend on each other, since each takes the countdown bytes as the
    // one before left them.
    start3(bank3_image());
    cpu.ram[game::SceneNameTable] = 1;
    cpu.a = 0x99;
    const testsupport::RamSnapshot at_start;
    EXPECT_FALSE(call(func_9F54_b3));
    // The value in A goes into both bytes, so $99 starts the count at 9999, and the countdown
    // takes over the scene's name table.
    EXPECT_EQ(at_start.changes(), at_start.differing({{game::Countdown, 0x99},
                                                      {game::Countdown + 1, 0x99},
                                                      {game::CountdownShown, 1},
                                                      {game::CountdownNameTable, 1}}));

    // First frame: 9999 - 1, digits 9, 9, 9 in the first three sprites.
    sprite_frames(3, 1);
    // An index of $10 puts the first sprite at $0210. A sprite entry has four bytes with the tile
    // second, hence $0211, $0215 and $0219. The tile is $A0 plus the digit; the count is now 9998,
    // and its last digit, 8, is not shown.
    cpu.ram[game::OamIndex] = 0x10;
    EXPECT_FALSE(call(func_A1E7_b3));
    EXPECT_FALSE(call(func_A238_b3));
    EXPECT_EQ(drawings, (std::vector<Drawing>{{0x1A, 0x84, 0x64, 1, 0xE0}}));
    EXPECT_EQ(cpu.ram[0x211], 0xA9);
    EXPECT_EQ(cpu.ram[0x215], 0xA9);
    EXPECT_EQ(cpu.ram[0x219], 0xA9);

    // A drawer that places nothing: no tiles written.
    sprite_frames(0, 1);
    // Cleared first because the earlier draw left $A9 here; otherwise a wrongly written tile could
    // not be told from the old one.
    cpu.ram[0x211] = 0;
    EXPECT_FALSE(call(func_A238_b3));
    EXPECT_EQ(cpu.ram[0x211], 0);

    // The remaining 9998 steps; the tick sound on every frame with
    // FrameCounter AND $1F = 0, the last one included.
    int steps = 1;
    // Mistakes are counted and checked once after the loop, which keeps a fault that repeats over
    // thousands of frames from flooding the output.
    int ticks = 0, tick_frames_wrong = 0, others_lost = 0;
    uint8_t frame = 0x21;
    testsupport::RamSnapshot last;
    cpu.ram[game::SceneHits] = 0x05;
    cpu.ram[0x0680] = 0x40;
    // The high byte turning to $FF ends the loop. The limit of 10000 is a stop for a countdown
    // that never gets there, and the exact count is asserted afterwards.
    while (cpu.ram[game::Countdown + 1] != 0xFF && steps < 10000) {
        frame = static_cast<uint8_t>(frame + 1);
        // With 9998 steps done the count stands at 1, so the coming step is the final one. Forcing
        // the frame to $40, whose low five bits are 0, makes the tick and the end fall together.
        if (steps == 9998) frame = 0x40;  // the last step in a tick frame
        cpu.ram[game::FrameCounter] = frame;
        cpu.ram[0x0681] = 0x20;  // another part's request, kept
        // Retaken before each step, so that after the loop it still holds the state just ahead of
        // the final one, and the comparison below sees that step alone.
        last.retake();
        EXPECT_FALSE(call(func_A1E7_b3));
        ++steps;
        const bool tick = (cpu.ram[0x0681] & 0x08) != 0;
        ticks += tick;
        others_lost += (cpu.ram[0x0681] & ~0x08) != 0x20;
        tick_frames_wrong += tick != ((frame & 0x1F) == 0);
    }
    EXPECT_EQ(steps, 9999);
    // The last step: the end sound and tick, the scene's end state, the
    // slow timer and the closing string.
    EXPECT_EQ(last.changes(), last.differing({{game::Countdown, 0x00},
                                              {game::Countdown + 1, 0xFF},
                                              {game::SceneHits, 0},
                                              {game::SceneState, 7},
                                              {0x0680, 0x41},
                                              {0x0681, 0x28},
                                              {game::SlowTimer, 0x0C},
                                              {game::PpuStringRequest, 0x0B}}));
    EXPECT_EQ(tick_frames_wrong, 0);
    EXPECT_EQ(others_lost, 0);
    // One frame in 32 ticks, so about 312 are expected over the 9998 steps of the loop.
    EXPECT_GT(ticks, 300);

    // Off: no more steps; the digits show $FF00.
    cpu.ram[game::SceneState] = 0;
    // State 0 is set by hand first, so a countdown that ended a second time would show by putting
    // state 7 back.
    EXPECT_FALSE(call(func_A1E7_b3));
    EXPECT_EQ(cpu.ram[game::SceneState], 0);
    sprite_frames(3, 1);
    cpu.ram[game::OamIndex] = 0;
    EXPECT_FALSE(call(func_A238_b3));
    // The digit tiles are built from nibbles without a range check: $FF00 gives F, F and 0, hence
    // $AF, $AF and $A0.
    EXPECT_EQ(cpu.ram[0x201], 0xAF);
    EXPECT_EQ(cpu.ram[0x205], 0xAF);
    EXPECT_EQ(cpu.ram[0x209], 0xA0);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// --- scene -----------------------------------------------------------------------

TEST_F(Bank3, SceneStart) {
    auto img = bank3_image();
    // This byte is the mask of door bits the scene adds: $41 OR $24 is $65. The second door byte
    // starts with the same $41 and must keep it, which shows that one of the two is changed.
    img.put(3, 0x9D3C, {0x24});
    start3(img);
    cpu.ram[game::PpuCtrlShadow] = 1;  // the room being built is on name table 1
    cpu.ram[game::DoorBits] = 0x41;
    cpu.ram[game::DoorBits + 1] = 0x41;
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(call(func_9D21_b3));
    EXPECT_EQ(before.changes(), before.differing({{game::SceneState, 1},
                                                  {game::SceneNameTable, 1},
                                                  {game::DoorBits, 0x65},
                                                  {game::DoorBits + 1, 0x41},
                                                  {game::SceneTimerA, 0x20},
                                                  {game::SceneTimerB, 0x20}}));
}

TEST_F(Bank3, ShotContactSetsTheHitFlag) {
    struct Case {
        uint8_t test_flag, status, tile, flag;
    };
    // The tile range is $5E to $71 with both ends included, so $5D and $72 just miss. The last two
    // cases hold a tile inside the range and fail for another reason: a status other than $0B, or
    // the test flag at 0.
    const Case cases[] = {{1, 0x0B, 0x5E, 1}, {1, 0x0B, 0x71, 1}, {1, 0x0B, 0x5D, 0}, {1, 0x0B, 0x72, 0},
                          {1, 0x07, 0x60, 0}, {0, 0x0B, 0x60, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tile);
        start3(bank3_image());
        cpu.ram[game::ShotTestFlag] = k.test_flag;
        cpu.ram[game::ObjectSlot] = 0x20;
        // The object's status is read at $0300 plus ObjectSlot, which is $20 here.
        cpu.ram[0x0320] = k.status;
        cpu.a = k.tile;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_A142_b3));
        EXPECT_EQ(before.changes(), before.differing({{game::SceneHitFlag, k.flag}}));
        // The tile must come back in A, and in Y as well, whatever the outcome was.
        EXPECT_EQ(cpu.a, k.tile);
        EXPECT_EQ(cpu.y, k.tile);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Bank3, HitsCountToTheThirtySecond) {
    start3(bank3_image());
    const testsupport::RamSnapshot unhit;
    EXPECT_FALSE(call(func_9FED_b3));  // no hit flag: nothing
    EXPECT_EQ(unhit.changes(), (std::map<uint16_t, uint8_t>{}));
    // Set once for all 33 rounds: the routine counts a hit but leaves the flag alone, as the exact
    // list of changes in each round confirms. Clearing it is therefore not this routine's work.
    cpu.ram[game::SceneHitFlag] = 1;
    for (int k = 0; k < 14; ++k) cpu.ram[0x0500 + 16 * k] = static_cast<uint8_t>(0x30 + k);
    // Runs one hit past the limit, so that the 33rd shows the test is for 32 or more and not for
    // 32 exactly. SceneHits is carried over from round to round.
    for (int hit = 1; hit <= 33; ++hit) {
        SCOPED_TRACE(hit);
        cpu.ram[0x0684] = 0x41;
        // State and delay are put back to 7, a value neither outcome writes, so both stores are
        // visible each time. The sound byte $41 gains bit 1 and becomes $43.
        cpu.ram[game::SceneState] = 0x07;
        cpu.ram[game::SceneDelay] = 0x07;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9FED_b3));
        std::map<uint16_t, uint8_t> want = {{game::SceneHits, hit},
                                            {0x0684, 0x43},
                                            {game::SceneState, hit < 32 ? 2 : 3},
                                            {game::SceneDelay, hit < 32 ? 0x10 : 0x80}};
        // The 32nd hit clears the status bytes of the thirteen records
        // from $0500; the fourteenth keeps its own.
        if (hit >= 32)
            for (int k = 0; k < 13; ++k) want[static_cast<uint16_t>(0x0500 + 16 * k)] = 0;
        // On the 33rd hit the thirteen status bytes are already 0, so they cannot appear as
        // changes; differing drops the listed bytes that already hold the wanted value.
        EXPECT_EQ(before.changes(), before.differing(want));
    }
    EXPECT_EQ(cpu.ram[0x05D0], 0x3D);

    // The pause: state 1 when it runs out.
    cpu.ram[game::SceneDelay] = 3;
    const testsupport::RamSnapshot pausing;
    EXPECT_FALSE(call(func_9E43_b3));
    EXPECT_EQ(cpu.y, 1);  // bit 1 of the delay left
    EXPECT_EQ(pausing.changes(), (std::map<uint16_t, uint8_t>{{game::SceneDelay, 2}}));
    EXPECT_FALSE(call(func_9E43_b3));
    EXPECT_EQ(cpu.y, 0);
    const testsupport::RamSnapshot ending;
    EXPECT_FALSE(call(func_9E43_b3));
    EXPECT_EQ(ending.changes(), (std::map<uint16_t, uint8_t>{{game::SceneDelay, 0}, {game::SceneState, 1}}));
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Bank3, TouchDamageOnlyInsideTheFigure) {
    struct Case {
        uint8_t name_table, row, column;
        bool hurt;
        uint8_t scene_name_table = 0;
    };
    // The figure covers rows $61 to $9F and columns $48 to $76, ends included, and each edge has a
    // case just outside it. The last two cases show that the player's name table is compared with
    // the scene's, not with a fixed 0.
    const Case cases[] = {{0, 0x61, 0x48, true}, {0, 0x9F, 0x76, true}, {0, 0x80, 0x60, true},
                          {0, 0x60, 0x60, false}, {0, 0xA0, 0x60, false}, {0, 0x80, 0x47, false},
                          {0, 0x80, 0x77, false}, {1, 0x80, 0x60, false}, {0, 0x00, 0x60, false},
                          {1, 0x80, 0x60, true, 1}, {0, 0x80, 0x60, false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.row) + " " + std::to_string(k.column) + " name tables " +
                     std::to_string(k.name_table) + "/" + std::to_string(k.scene_name_table));
        start3(bank3_image());
        cpu.ram[game::SceneNameTable] = k.scene_name_table;
        cpu.ram[0x030C] = k.name_table;
        cpu.ram[0x030D] = k.row;
        cpu.ram[0x030E] = k.column;
        cpu.ram[game::PlayerEnergy + 1] = 0x09;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9DF2_b3));
        std::map<uint16_t, uint8_t> want;
        if (k.hurt)  // two taken off the energy; $01/$03 are the subtraction's work bytes
            want = {{game::PlayerEnergy + 1, 0x07}, {0x030A, 0x38}, {0x01, 0x07}, {0x03, 0x09}};
        EXPECT_EQ(before.changes(), want);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Both reloads depend on the hits so far: timer B gets $20 less the hits and timer A half of that.
// With 4 hits these are $1C and $0E; with $22 the subtraction wraps to $FE and the half is $7F, so
// the scene slows down again.
TEST_F(Bank3, SceneTimersReloadByTheHits) {
    struct Case {
        uint8_t hits, seed, timer_a, timer_b;
        uint8_t a_after, frame, b_after;
    };
    const Case cases[] = {
        {0x04, 0x07, 0x01, 0x81, 0x0E, 3, 0x1C},  // both run out
        {0x04, 0x07, 0x05, 0x83, 0x04, 0, 0x82},  // neither
        {0x22, 0x02, 0x01, 0x01, 0x7F, 2, 0xFE},  // past 32 the reloads wrap
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hits);
        start3(bank3_image());
        cpu.ram[game::SceneHits] = k.hits;
        cpu.ram[game::RandomSeed] = k.seed;
        cpu.ram[game::SceneTimerA] = k.timer_a;
        cpu.ram[game::SceneTimerB] = k.timer_b;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_A01B_b3));
        EXPECT_FALSE(call(func_A02E_b3));
        EXPECT_EQ(before.changes(), before.differing({{game::SceneTimerA, k.a_after},
                                                      {game::SceneFrame, k.frame},
                                                      {game::SceneTimerB, k.b_after}}));
    }
}

TEST_F(Bank3, FigureDoorAndBlockList) {
    auto img = bank3_image();
    // The first four bytes are the figure's drawings by SceneFrame, so frame 2 takes $42. The
    // fifth, $4F, is drawn as well when bit 7 of SceneTimerB is clear, as with the value 5 here.
    img.put(3, 0xA06D, {0x40, 0x41, 0x42, 0x43, 0x4F});
    img.put(3, 0x9F65, {0xA0, 0x80, 0xB0, 0x90});
    img.put(3, 0xA0C0, {0x00, 0x01, 0x03});
    img.put(3, 0xA0A3, {0x01, 0x02, 0x03, 0xC1, 0xFF});
    start3(img);
    cpu.ram[game::SceneNameTable] = 1;
    cpu.ram[game::SceneFrame] = 2;
    cpu.ram[game::SceneTimerB] = 0x05;
    EXPECT_FALSE(call(func_A041_b3));
    EXPECT_EQ(drawings, (std::vector<Drawing>{{0x42, 0x70, 0x48, 1, 0xE0}, {0x4F, 0x70, 0x48, 1, 0xE0}}));

    // The door: slot by the parity of MapColumn + MapRow, block $10 at +$540.
    cpu.ram[game::MapColumn] = 2;
    cpu.ram[game::MapRow] = 3;
    // Filled with $EE so that each byte the door sets shows up, even one set to 0, and the bytes
    // of the record it leaves alone are held to account too.
    for (int f = 0; f < 16; ++f) cpu.ram[0x0390 + f] = 0xEE;
    cpu.ram[game::ObjectSlot] = 0x20;
    const testsupport::RamSnapshot at_door;
    EXPECT_FALSE(call(func_9F69_b3));
    // The block's address is passed low byte first in $0508 and $0509, giving $6540. There the
    // block number $10 appears as $C0 plus $10, the tile the test image gives it.
    EXPECT_EQ(changes_less_block_writer(at_door),
              at_door.differing({{0x0390, 3}, {0x0393, 0xF7}, {0x0394, 0x00}, {0x0395, 0x55}, {0x0396, 0x55},
                                 {0x0397, 1}, {0x039C, 1}, {0x039D, 0x68}, {0x039E, 0x10}, {0x039F, 1},
                                 {0x0503, 0x10}, {0x0508, 0x40}, {0x0509, 0x65}, {game::ObjectSlot, 0},
                                 {0x6540, 0xC0 + 0x10}, {game::PpuBufferReady, 1}}));

    // The block list: SceneHits 2 starts at 3; offset $C1 crosses a page.
    cpu.ram[game::SceneHits] = 2;
    cpu.ram[game::SceneTimerA] = 0;
    cpu.ram[game::ObjectSlot] = 0x20;
    const testsupport::RamSnapshot at_block;
    EXPECT_FALSE(call(func_A072_b3));
    EXPECT_EQ(changes_less_block_writer(at_block),
              at_block.differing({{0x0503, 0x00}, {0x0508, 0x05}, {0x0509, 0x66}, {game::ObjectSlot, 0},
                                  {0x6605, 0xC0}, {game::PpuBufferReady, 1}}));
    // The index is now 3 plus 1, which reaches the $FF. No block is written; the timer is lowered
    // so that the index stays on the list's last real entry.
    cpu.ram[game::SceneTimerA] = 1;  // the end mark steps the timer back
    const testsupport::RamSnapshot at_end;
    EXPECT_FALSE(call(func_A072_b3));
    EXPECT_EQ(at_end.changes(), (std::map<uint16_t, uint8_t>{{game::SceneTimerA, 0}}));
    EXPECT_EQ(name_stack.depth, 0);
}

// --- clean-up ---------------------------------------------------------------------

TEST_F(Bank3, CleanUpFreesTheObjectsOfOneNameTable) {
    // States 7 and 10 are to survive the clean-up while 1 and 4 return to 0; state 0 has nothing
    // to clear.
    for (uint8_t state : {0, 1, 4, 7, 10}) {
        SCOPED_TRACE(state);
        start3(bank3_image());
        cpu.ram[game::PpuCtrlShadow] = 1;  // building name table 1
        for (int k = 0; k < 16; ++k) {
            // Sixteen emitter records of eight bytes alternate between the name tables. The sixth
            // is free already, so clearing it again must do no harm.
            mem(static_cast<uint16_t>(0x6BF4 + 8 * k)) = k == 5 ? 0 : static_cast<uint8_t>(0x11 + k);
            mem(static_cast<uint16_t>(0x6BF7 + 8 * k)) = static_cast<uint8_t>(k & 1);
        }
        for (int k = 0; k < 5; ++k) {
            cpu.ram[0x0758 + 8 * k] = static_cast<uint8_t>(0x81 + k);
            // These records carry a page instead of a name-table number: $65 belongs to name table
            // 1 and $61 to name table 0, so the first two are freed and the other three stay.
            cpu.ram[0x075A + 8 * k] = k < 2 ? 0x65 : 0x61;
        }
        cpu.ram[0x02] = 0x77;
        // Two pairs, each a value followed by its name table. The pair at $8B is on name table 1
        // and is freed by writing $FF, not 0; the pair at $8E is on name table 0 and stays.
        cpu.ram[0x8B] = 0;
        cpu.ram[0x8C] = 1;
        cpu.ram[0x8E] = 1;
        cpu.ram[0x8F] = 0;
        cpu.ram[game::SceneState] = state;
        cpu.ram[game::SceneNameTable] = 1;
        cpu.ram[game::CountdownShown] = 2;  // shown (any value but 0), on name table 1
        cpu.ram[game::CountdownNameTable] = 1;
        // The countdown's high byte is not among the expected changes: the digits are taken off
        // the screen, but the count itself goes on.
        cpu.ram[game::Countdown + 1] = 0x12;
        cpu.y = 1;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9C6F_b3));
        std::map<uint16_t, uint8_t> want = {{0x02, 1}, {0x8B, 0xFF}, {game::CountdownShown, 0}};
        for (int k = 1; k < 16; k += 2) want[static_cast<uint16_t>(0x6BF4 + 8 * k)] = 0;
        for (int k = 0; k < 2; ++k) want[static_cast<uint16_t>(0x0758 + 8 * k)] = 0;
        if (state != 7 && state != 10) want[game::SceneState] = 0;
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(name_stack.depth, 0);
    }
    // Rebuilding name table 0 leaves name table 1's scene.
    start3(bank3_image());
    cpu.ram[game::SceneState] = 2;
    cpu.ram[game::SceneNameTable] = 1;
    cpu.ram[game::CountdownShown] = 2;
    cpu.ram[game::CountdownNameTable] = 1;
    cpu.ram[0x02] = 0x77;
    cpu.y = 0;
    const testsupport::RamSnapshot other;
    EXPECT_FALSE(call(func_9C6F_b3));
    // With Y at 0 the one change is the copy of Y in $02; the scene and the digits on name table 1
    // stay as they were.
    EXPECT_EQ(other.changes(), (std::map<uint16_t, uint8_t>{{0x02, 0}}));
}

}  // namespace
