// Bank 3's barrier blocks, spawn points, emitters and clinging enemy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/game/area_objects/bank3_fixture.h"

namespace {

using namespace bank3test;

using Bank3Objects = AreaTest;

// --- barrier blocks ------------------------------------------------------------

constexpr uint16_t kRecord = 0x0758;

// The five bytes at $A310 are the block kinds by damage stage. Kind $20 + stage maps to tile $E0 +
// stage through bank3_image(), so a tile read back names its stage: $E1 is stage 1 and $E4 is the
// destroyed block.
testsupport::InesBuilder barrier_image() {
    auto img = bank3_image();
    img.put(3, 0xA310, {0x20, 0x21, 0x22, 0x23, 0x24});
    return img;
}

// The entry byte is read through the pointer in $00-$01 (here $0600) at index Y, and its high
// nibble selects an eight-byte record. The snapshot comparison also catches a write outside bytes
// 0 to 5 of that record.
TEST_F(Bank3Objects, BarrierRecordSetUp) {
    struct Case {
        uint8_t entry, ctrl, x, lo, hi;
    };
    // Entry $30 gives 3 * 8 = $18, and $2F gives $10 because the low nibble does not count. Bit 0
    // of the PPU control shadow moves the block address from $6194 to $6584, so both the low and
    // the high byte change with the name table.
    const Case cases[] = {{0x30, 1, 0x18, 0x84, 0x65}, {0x2F, 0, 0x10, 0x94, 0x61}, {0x00, 0, 0x00, 0x94, 0x61}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entry);
        start3(barrier_image());
        cpu.ram[0x0600] = k.entry;
        cpu.ram[0x00] = 0x00;
        cpu.ram[0x01] = 0x06;
        cpu.y = 0;
        cpu.ram[game::PpuCtrlShadow] = k.ctrl;
        // The $77 filler makes a field that the set-up fails to write stand out, which a record
        // already at zero would hide for bytes 3 to 5.
        for (int f = 0; f < 6; ++f) cpu.ram[kRecord + k.x + f] = 0x77;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9D3D_b3));
        EXPECT_EQ(cpu.x, k.x);
        const uint16_t r = static_cast<uint16_t>(kRecord + k.x);
        EXPECT_EQ(before.changes(), before.differing({{r, 1}, {r + 1, k.lo}, {r + 2, k.hi}, {r + 3, 0}, {r + 4, 0},
                                                      {r + 5, 0}}));
    }
}

// The changed-tile record routine's JSR to the hook.
void changed_tile_record() {
    // The carry is set after the hook returns normally, so a clear carry in the tests means that
    // the hook dropped this routine's return address and went back to its caller. In that case
    // jsr_dispatch() returns true, and an rts() here would pop a second address.
    ROUTINE();
    if (jsr_dispatch(0xE9C3, 0x95BD)) return;
    sec();
    return rts();
}

// Whatever the contact was, the hook leaves through one bail at site $E9C3. A barrier hit differs
// just by the mark in byte 5 of the record, which func_A28B_b3 takes up later as a hit.
TEST_F(Bank3Objects, ShotContactsLeaveTheCallerWithTheCarryClear) {
    struct Case {
        const char* what;
        uint8_t test_flag, status, low, tile;
        int hit_record;  // -1: none
    };
    // The block's address comes from the tile number as well as from the contact address. Tile $91
    // at $6195 steps back one column to $6194, while tile $92 at $61B4 lies in the lower row and
    // goes up $20 to the same $6194. The other three rows fail one condition each: the tile, the
    // shot's status or the shot test flag.
    const Case cases[] = {
        {"odd tile through its even column", 1, 0x0B, 0x95, 0x91, 2},
        {"even tile, lower row of the block", 1, 0x0B, 0xB4, 0x92, 2},
        {"not a barrier tile", 1, 0x0B, 0x94, 0x8E, -1},
        {"other status", 1, 0x07, 0x94, 0x90, -1},
        {"no shot test", 0, 0x0B, 0x94, 0x90, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        testsupport::TempDir dir;
        start3(barrier_image());
        // Record 0 on the other name table, records 2 and 4 at the same place.
        for (int r = 0; r < 5; ++r) {
            // Records 0, 2 and 4 share the low byte $94, but record 0 is at $6594, so a search
            // comparing the low byte alone would stop there. Records 2 and 4 are both at $6194 and
            // the expected hit is record 2, so the lower of two equal records takes it.
            cpu.ram[kRecord + 8 * r] = 1;
            cpu.ram[kRecord + 8 * r + 1] = r & 1 ? 0x84 : 0x94;
            cpu.ram[kRecord + 8 * r + 2] = r == 0 ? 0x65 : 0x61;
        }
        // The even tile of the pair is placed at the even column, while A and Y hold the tile that
        // was touched. For low $95 and tile $91 this puts $90 at $6194.
        mem(static_cast<uint16_t>(0x6100 + (k.low & 0xFE))) = k.tile & 0xFE;
        cpu.ram[game::ShotTestFlag] = k.test_flag;
        cpu.ram[game::ObjectSlot] = 0x20;
        cpu.ram[0x0320] = k.status;
        cpu.ram[0x04] = k.low;
        cpu.ram[0x05] = 0x61;
        cpu.a = cpu.y = k.tile;
        // The carry starts set, so finding it clear shows that the hook cleared it itself.
        cpu.c = 1;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(changed_tile_record));
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(bail_records_at(dir, 0xE9C3), 1);
        std::map<uint16_t, uint8_t> want = {{0x04, k.low & 0xFE}};  // the address at the block's even column
        if (k.hit_record >= 0) want[static_cast<uint16_t>(kRecord + 8 * k.hit_record + 5)] = 1;
        EXPECT_EQ(before.changes(), before.differing(want));
        // The full stack pointer and an empty name stack show that leaving two levels at once
        // unwound both the CPU stack and the recorded call names.
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Tile $98 takes another path from the barrier tiles: no barrier record is marked, and block kind
// 1 is written at $658C although the contact is at $6545. If no changed-tile record is free
// nothing is written, but the caller is still left with the carry clear.
TEST_F(Bank3Objects, ShotOnTile98WritesBlockOne) {
    for (bool free_record : {true, false}) {
        SCOPED_TRACE(free_record);
        start3(barrier_image());
        // Thirteen records sixteen bytes apart are filled, with record 3 the single free one in
        // the first pass. That makes the expected record $0530, and in the second pass the search
        // has to end without a find.
        for (int r = 0; r < 13; ++r) cpu.ram[0x0500 + 16 * r] = free_record && r == 3 ? 0 : 1;
        cpu.ram[game::ShotTestFlag] = 1;
        cpu.ram[game::ObjectSlot] = 0x20;
        cpu.ram[0x0320] = 0x0B;
        cpu.ram[0x04] = 0x45;
        cpu.ram[0x05] = 0x65;
        cpu.a = cpu.y = 0x98;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(changed_tile_record));
        EXPECT_EQ(cpu.c, 0);
        // The tile writer's work bytes $00-$11 are left to its own tests.
        std::map<uint16_t, uint8_t> changes = before.changes();
        std::erase_if(changes, [](const auto& c) { return c.first <= 0x11; });
        std::map<uint16_t, uint8_t> want;
        // Byte 0 of the record, $0530, is missing from this list because it must still be 0
        // afterwards, which leaves the record free again. Block kind 1 is the single tile $C1, and
        // $658C lies at the same offset from $6400 as $2D8C does from $2C00. The buffer length 4
        // covers the two address bytes, the count and the tile.
        if (free_record) {
            want = {{0x0533, 1},    {0x0538, 0x8C}, {0x0539, 0x65},  // the changed-tile record of $658C
                    {0x07A0, 4},    {0x07A1, 0x2D}, {0x07A2, 0x8C}, {0x07A3, 1}, {0x07A4, 0xC1},  // its PPU write
                    {game::PpuBufferReady, 1}, {0x658C, 0xC1}};
        }
        EXPECT_EQ(changes, want);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Damage runs from 0 to 8 and two steps make one tile stage, so tiles are rewritten on reaching an
// even value: damage 2 shows stage 1 and damage 8 shows stage 4. Reaching 8 also raises the status
// from 1 to 2, and bit 7 of the status is kept, as $81 to $82 shows.
TEST_F(Bank3Objects, BarrierUpdates) {
    struct Case {
        const char* what;
        uint8_t status, damage, timer, hit, buffer;
        uint8_t status_after, damage_after, timer_after, hit_after;
        int tile;   // written at $6194, -1: none
        int block;  // the block of the changed-tile record made, -1: none (a busy buffer still makes it)
    };
    // A first hit on timer 0 wraps it to $FF, since an odd step still counts the timer down
    // without reloading it. When the buffer is busy the step is taken back by one and the hit byte
    // is left at 1. A regrow from 3 thus goes to 2 and then 1, and the next update counts that
    // hit, reaches 2 again and writes the tiles, much as in the second row.
    const Case cases[] = {
        {"first hit: half a step", 1, 0, 0, 1, 0, 1, 1, 0xFF, 0, -1, -1},
        {"second hit: stage 1", 1, 1, 9, 1, 0, 1, 2, 0x40, 0, 0xE1, 0x21},
        {"destroyed", 1, 7, 9, 1, 0, 2, 8, 0x40, 0, 0xE4, 0x24},
        {"destroyed again once recorded", 0x81, 7, 9, 1, 0, 0x82, 8, 0x40, 0, 0xE4, 0x24},
        {"busy buffer undoes the destruction", 1, 7, 9, 1, 3, 1, 7, 9, 1, -1, 0x24},
        {"idle, not yet", 1, 2, 2, 0, 0, 1, 2, 1, 0, -1, -1},
        {"regrow to an even step rewrites", 1, 3, 1, 0, 0, 1, 2, 0x40, 0, 0xE1, 0x21},
        {"regrow to an odd step keeps the tiles", 1, 2, 1, 0, 0, 1, 1, 0x40, 0, -1, -1},
        {"busy buffer during a regrow", 1, 3, 1, 0, 5, 1, 1, 0x40, 1, -1, 0x21},
        {"destroyed records stay", 3, 8, 1, 1, 0, 3, 8, 1, 1, -1, -1},
        {"free records stay", 0, 2, 1, 1, 0, 0, 2, 1, 1, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start3(barrier_image());
        const uint16_t r = kRecord + 0x08;
        cpu.ram[r] = k.status;
        cpu.ram[r + 1] = 0x94;
        cpu.ram[r + 2] = 0x61;
        cpu.ram[r + 3] = k.damage;
        cpu.ram[r + 4] = k.timer;
        cpu.ram[r + 5] = k.hit;
        cpu.ram[game::PpuWriteBuffer] = k.buffer;
        // $55 is none of the stage tiles $E0 to $E4, so a write of whichever stage shows up as a
        // change.
        mem(0x6194) = 0x55;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_A28B_b3));
        // The tile writer's work bytes $00-$11 and PPU buffer record are
        // left to its own tests; the tile at $6194, the buffer flagged ready
        // and the changed-tile record show it ran.
        std::map<uint16_t, uint8_t> changes = before.changes();
        std::erase_if(changes, [](const auto& c) {
            return c.first <= 0x11 ||
                   (c.first >= game::PpuWriteBuffer && c.first < 0x0800);
        });
        // ObjectSlot ends at $10 in each case, including those that leave the record alone. The
        // tile writer works through that slot, which is why its changed-tile record is the one at
        // $0510.
        std::map<uint16_t, uint8_t> want = {{game::ObjectSlot, 0x10}, {r, k.status_after},
                                            {r + 3, k.damage_after},  {r + 4, k.timer_after},
                                            {r + 5, k.hit_after}};
        if (k.tile >= 0) {
            want[0x6194] = static_cast<uint8_t>(k.tile);
            want[game::PpuBufferReady] = 1;
        }
        if (k.block >= 0) {  // the changed-tile record at $0510: block and address
            want[0x0513] = static_cast<uint8_t>(k.block);
            want[0x0518] = 0x94;
            want[0x0519] = 0x61;
        }
        EXPECT_EQ(changes, before.differing(want));
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Damage 4 drops by one each time the timer of $40 runs out. Frame 64 reaches 3 and keeps the
// tiles, frame 128 reaches 2 and writes $E1, frame 192 reaches 1, and frame 256 reaches 0 and
// writes $E0.
TEST_F(Bank3Objects, BlocksGrowBackEverySixtyFourFrames) {
    start3(barrier_image());
    const uint16_t r = kRecord + 0x20;
    cpu.ram[r] = 1;
    cpu.ram[r + 1] = 0x94;
    cpu.ram[r + 2] = 0x61;
    cpu.ram[r + 3] = 4;
    cpu.ram[r + 4] = 0x40;
    std::vector<std::pair<int, uint8_t>> writes;  // frame, tile
    for (int frame = 1; frame <= 300; ++frame) {
        // Clearing the tile makes a nonzero value mean a write in this very frame. The PPU buffer
        // has to be emptied as well, since nothing in this loop sends it out and a filled buffer
        // would turn the next regrow step into a retry.
        mem(0x6194) = 0;
        cpu.ram[game::PpuWriteBuffer] = 0;
        EXPECT_FALSE(call(func_A28B_b3));
        if (mem(0x6194)) writes.emplace_back(frame, mem(0x6194));
        if (frame == 64) {
            EXPECT_EQ(cpu.ram[r + 3], 3);
        }
    }
    EXPECT_EQ(writes, (std::vector<std::pair<int, uint8_t>>{{128, 0xE1}, {256, 0xE0}}));
    EXPECT_EQ(cpu.ram[r + 3], 0);
}

// --- spawn points ------------------------------------------------------------------

testsupport::InesBuilder spawn_image() {
    // The table is read at 2 * step + pair, six steps for each of the two pairs. The high nibble
    // gives the row and the low nibble the column, each with 7 added within the sixteen-pixel
    // cell: pair 1 at step 0 reads $11 and gives ($17, $17), at step 1 $21 and ($27, $17).
    auto img = bank3_image();
    img.put(3, 0xA1DB, {0x10, 0x11, 0x20, 0x21, 0x30, 0x31, 0x40, 0x41, 0x50, 0x51, 0x60, 0x61});
    return img;
}

// Both points begin at $FF, which means off. Entry $10 turns on point 3 with pair 1 from its high
// nibble and name table 1 from the control shadow, and entry $00 then goes to point 0 because
// point 3 is in use.
TEST_F(Bank3Objects, SpawnPointSetUpFillsPointThreeFirst) {
    start3(spawn_image());
    cpu.ram[0x0600] = 0x10;
    cpu.ram[0x0601] = 0x00;
    cpu.ram[0x00] = 0x00;
    cpu.ram[0x01] = 0x06;
    cpu.ram[game::SpawnPoints + 5] = 4;  // step kept
    cpu.ram[game::PpuCtrlShadow] = 1;
    // The call's diff: the six point bytes end as `points`, nothing else changes.
    auto set_up = [](uint8_t y, std::vector<uint8_t> points) {
        // Y selects the entry byte at $0600 + Y, so the two entries can be used without moving the
        // pointer.
        cpu.y = y;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9D6C_b3));
        std::map<uint16_t, uint8_t> want;
        for (uint16_t k = 0; k < 6; ++k) want[static_cast<uint16_t>(game::SpawnPoints + k)] = points[k];
        EXPECT_EQ(before.changes(), before.differing(want));
    };
    set_up(0, {0xFF, 0, 0, 1, 1, 4});
    cpu.ram[game::PpuCtrlShadow] = 0;
    set_up(1, {0, 0, 0, 1, 1, 4});
    cpu.ram[0x0600] = 0x00;
    // The expected bytes equal the ones already there, so differing() has to yield an empty map
    // and a single write that changes a value would fail the test.
    set_up(0, {0, 0, 0, 1, 1, 4});  // both on: nothing
    EXPECT_EQ(name_stack.depth, 0);
}

// A spawn leaves status 1 in its slot and nothing in these tests frees it, so the loop over frames
// has to clear slots $00, $10 and $20 before each call.
void free_low_slots() {
    for (int s = 0; s < 3; ++s) mem(static_cast<uint16_t>(0x6AF4 + 16 * s)) = 0;
}

// With point 3 off, point 0 acts when FrameCounter modulo 8 is 1. After step 5 the step goes back
// to 0, so the seventh spawn, at frame 49, is at the first place again.
TEST_F(Bank3Objects, SpawnPointsActOnceInEightFramesAndCycleTheirPositions) {
    start3(spawn_image());
    cpu.ram[0x8B] = 1;  // point 0: pair 1, name table 0, step 0
    cpu.ram[0x8C] = 0;
    cpu.ram[0x8D] = 0;
    std::vector<int> frames;
    std::vector<std::pair<uint8_t, uint8_t>> places;
    for (int frame = 0; frame < 64; ++frame) {
        free_low_slots();
        setups.clear();
        cpu.ram[game::FrameCounter] = static_cast<uint8_t>(frame);
        EXPECT_FALSE(call(func_A15E_b3));
        if (!setups.empty()) {
            frames.push_back(frame);
            // With the three low slots free, the search runs down from $20 and takes it first.
            EXPECT_EQ(setups, std::vector<uint8_t>{0x20});
            EXPECT_EQ(mem(0x6AF4 + 0x20), 1);
            EXPECT_EQ(mem(0x6B02 + 0x20), 4);
            EXPECT_EQ(mem(0x6AF7 + 0x20), 0xF7);
            places.emplace_back(cpu.ram[0x0420], cpu.ram[0x0421]);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 9, 17, 25, 33, 41, 49, 57}));
    const std::vector<std::pair<uint8_t, uint8_t>> want = {{0x17, 0x17}, {0x27, 0x17}, {0x37, 0x17}, {0x47, 0x17},
                                                            {0x57, 0x17}, {0x67, 0x17}, {0x17, 0x17}, {0x27, 0x17}};
    EXPECT_EQ(places, want);
    EXPECT_EQ(name_stack.depth, 0);
}

// A slot can be used if its status is 0, or if it is taken but bit 1 of its byte 5 is clear. The
// second row has just slot $10 in that condition. Spawning also needs the countdown off (high byte
// $FF) and a scene state below the 4 tested here; state 3 still allows it.
TEST_F(Bank3Objects, SpawnPointGates) {
    struct Case {
        const char* what;
        uint8_t countdown_high, scene_state, flags_10;
        bool all_taken;
        int slot;  // -1: none
    };
    const Case cases[] = {
        {"all taken and active", 0xFF, 0, 2, true, -1},
        {"a taken but inactive slot", 0xFF, 0, 0, true, 0x10},
        {"countdown runs", 0x00, 0, 2, false, -1},
        {"scene in state 4", 0xFF, 4, 2, false, -1},
        {"scene in state 3", 0xFF, 3, 2, false, 0x20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start3(spawn_image());
        // Pair 0 at step 2 reads table byte 4, $30, which gives row $37 and column $07.
        // FrameCounter is $10 because point 3 acts when the counter modulo 8 is 0, one frame
        // before point 0.
        cpu.ram[0x8E] = 0;  // point 3 on name table 1
        cpu.ram[0x8F] = 1;
        cpu.ram[0x90] = 2;
        cpu.ram[game::FrameCounter] = 0x10;
        cpu.ram[game::Countdown + 1] = k.countdown_high;
        cpu.ram[game::SceneState] = k.scene_state;
        for (int s = 0; s < 3; ++s) {
            mem(static_cast<uint16_t>(0x6AF4 + 16 * s)) = k.all_taken ? 2 : 0;
            // Only slot number 1 varies between the cases; the other two keep bit 1 set and so
            // stay active.
            cpu.ram[0x0405 + 16 * s] = s == 1 ? k.flags_10 : 2;
            cpu.ram[0x0404 + 16 * s] = 0x66;  // hit bits and byte $F of the last user
            cpu.ram[0x040F + 16 * s] = 0x77;
        }
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_A15E_b3));
        EXPECT_EQ(setups, k.slot < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{static_cast<uint8_t>(k.slot)});
        std::map<uint16_t, uint8_t> want;
        if (k.countdown_high) want[game::ObjectSlot] = 0;  // the slot search ran to its end
        if (k.slot >= 0) {
            const auto s = static_cast<uint16_t>(k.slot);
            want.insert({{0x90, 3},                  // point 3's next step
                         {0x0400 + s, 0x37},         // its position at step 2
                         {0x0401 + s, 0x07},         //
                         {0x0404 + s, 0},            // cleared
                         {0x040F + s, 0},            //
                         {0x6AF4 + s, 1},            // status
                         {0x6AF7 + s, 0xF7},         //
                         {0x6AFB + s, 1},            // the point's name table
                         {0x6B02 + s, 4}});          // kind
        }
        EXPECT_EQ(before.changes(), before.differing(want));
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// --- emitters -------------------------------------------------------------------------

uint8_t& emitter(int record, int field) { return mem(static_cast<uint16_t>(0x6BF4 + 8 * record + field)); }
// The same layout as emitter(), but as an address, for use as a key in the expected-change maps. A
// record is eight bytes long, so record 2 starts at $6C04.
uint16_t emitter_addr(int record, int field) { return static_cast<uint16_t>(0x6BF4 + 8 * record + field); }
// The emitter tests' record: not the first, so that a record byte read or
// written without the record's index shows.
constexpr int kEmitter = 2;

// The first entry byte $35 gives script 3 from its high nibble, and the second, $3A, gives row $37
// and column $A7, the cell corner plus 7. The creation step is 1, not 0.
TEST_F(Bank3Objects, EmitterCreationUpToSixteen) {
    start3(bank3_image());
    for (int r = 0; r < 16; ++r) emitter(r, 0) = 0;
    cpu.ram[0x0600] = 0x35;
    cpu.ram[0x0601] = 0x3A;
    cpu.ram[0x00] = 0x00;
    cpu.ram[0x01] = 0x06;
    cpu.ram[game::PpuCtrlShadow] = 1;
    for (int r = 0; r < 17; ++r) {
        SCOPED_TRACE(r);
        cpu.y = 0;
        EXPECT_FALSE(call(func_9CE6_b3));
        // Y moves on to the second entry byte when a record was found. With sixteen records taken,
        // the seventeenth call leaves Y at 0 and drops the entry.
        EXPECT_EQ(cpu.y, r < 16 ? 1 : 0);
    }
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(emitter(r, 0), 1);
        EXPECT_EQ(emitter(r, 1), 0x37);
        EXPECT_EQ(emitter(r, 2), 0xA7);
        EXPECT_EQ(emitter(r, 3), 1);
        EXPECT_EQ(emitter(r, 4), 3);
        EXPECT_EQ(emitter(r, 7), 1);
    }
    EXPECT_EQ(name_stack.depth, 0);
}

// Y returns 0 for in view and 1 for out of view. Direction 0 compares the row with ScrollY, while
// 2 and 3 compare the column with ScrollX. On the shown name table a position at or past the
// scroll value is in view, and on the other table one before it is.
TEST_F(Bank3Objects, EmitterViewTest) {
    struct Case {
        uint8_t dir, scroll, row, column, name_table, ctrl, y;
    };
    // The unused axis is often set to give the opposite answer. In the second case row $3F is
    // before scroll $40 and out of view, while column $FF would count as in view, so comparing the
    // wrong axis fails.
    const Case cases[] = {
        {0, 0x40, 0x40, 0x00, 0, 0, 0}, {0, 0x40, 0x3F, 0xFF, 0, 0, 1}, {0, 0x40, 0x3F, 0x00, 1, 0, 0},
        {0, 0x40, 0x40, 0x00, 1, 0, 1}, {2, 0x80, 0x00, 0x80, 0, 0, 0}, {2, 0x80, 0xFF, 0x7F, 0, 0, 1},
        {2, 0x80, 0x00, 0x7F, 0, 1, 0}, {3, 0x80, 0x00, 0x90, 1, 1, 0},
    };
    for (const Case& k : cases) {
        start3(bank3_image());
        cpu.ram[game::ScrollDirection] = k.dir;
        cpu.ram[game::ScrollY] = k.scroll;
        cpu.ram[game::ScrollX] = k.scroll;
        cpu.ram[game::PpuCtrlShadow] = k.ctrl;
        emitter(2, 1) = k.row;
        emitter(2, 2) = k.column;
        emitter(2, 3) = k.name_table;
        // X is the record's byte offset, 2 * 8 = $10, not its number.
        cpu.x = 0x10;
        EXPECT_FALSE(call(func_9C4D_b3));
        EXPECT_EQ(cpu.y, k.y) << int(k.dir) << " " << int(k.row) << " " << int(k.column);
    }
}

// Script 0: steps of 3 frames from byte 0: 1, 2, 3, $FF. Script 1: 2 frames
// from byte 8: 9, two release commands, $0A, $FF. Script 2: no frame byte.
testsupport::InesBuilder emitter_image() {
    // By script number, $9D8F holds the frames per step and $9D94 the start within the script
    // bytes at $9D99. A script byte then indexes $9DC6 for the drawn frame, so byte 3 draws $63.
    // $FF restarts the script, and $FE and $FD are the release commands.
    auto img = bank3_image();
    img.put(3, 0x9D8F, {3, 2, 1, 1, 1});
    img.put(3, 0x9D94, {0, 8, 16, 0, 0});
    img.put(3, 0x9D99, {0x01, 0x02, 0x03, 0xFF, 0, 0, 0, 0, 0x09, 0xFE, 0xFD, 0x0A, 0xFF, 0, 0, 0, 0xFE, 0xFF});
    img.put(3, 0x9DC6, {0x60, 0x61, 0x62, 0x63, 0x64, 0x65});
    img.put(3, 0x9C28, {0x30, 0x31});  // animation starts, k = 2, 3
    img.put(3, 0x9DCE, {0x04, 0xFC});  // column offsets
    img.put(3, 0x9DD1, {0x02, 0xFE});  // row offsets
    return img;
}

// The other fifteen records are freed so that exactly one emitter can draw, and slots $60 to $B0
// are freed so that a release is not held back by leftovers.
void one_emitter(int script) {
    for (int r = 0; r < 16; ++r) emitter(r, 0) = 0;
    emitter(kEmitter, 0) = 1;
    emitter(kEmitter, 1) = 0x47;
    emitter(kEmitter, 2) = 0x57;
    emitter(kEmitter, 3) = 0;
    emitter(kEmitter, 4) = static_cast<uint8_t>(script);
    emitter(kEmitter, 5) = 0;
    emitter(kEmitter, 6) = 0;  // as after power-on
    emitter(kEmitter, 7) = 1;  // as created
    for (int s = 0x60; s <= 0xB0; s += 0x10) mem(static_cast<uint16_t>(0x6AF4 + s)) = 0;
}

TEST_F(Bank3Objects, EmitterScriptsAdvanceOnlyInViewAndWithoutCountdown) {
    start3(emitter_image());
    one_emitter(0);
    std::vector<uint8_t> frames;
    for (int f = 0; f < 8; ++f) {
        drawings.clear();
        EXPECT_FALSE(call(func_9B37_b3));
        ASSERT_EQ(drawings.size(), 1u);
        frames.push_back(drawings[0].frame);
    }
    // Created at step 1 with delay 0: step 2 first, then the restart.
    EXPECT_EQ(frames, (std::vector<uint8_t>{0x63, 0x63, 0x63, 0x61, 0x61, 0x61, 0x62, 0x62}));

    // Out of view: nothing changes, nothing drawn.
    const uint8_t step = emitter(kEmitter, 7), delay = emitter(kEmitter, 6);
    // Scroll $50 is past the emitter's row $47 on the shown name table, which puts it out of view.
    cpu.ram[game::ScrollY] = 0x50;
    drawings.clear();
    EXPECT_FALSE(call(func_9B37_b3));
    EXPECT_TRUE(drawings.empty());
    EXPECT_EQ(emitter(kEmitter, 7), step);
    EXPECT_EQ(emitter(kEmitter, 6), delay);

    // Under a countdown: frame $19 when FrameCounter bit 1 is clear, script
    // 5 too; the script stands still.
    cpu.ram[game::ScrollY] = 0;
    cpu.ram[game::Countdown + 1] = 0x01;
    // Script 5 is beyond the five entries of the step and start tables. It is drawn under a
    // countdown just like script 0, but not without one.
    for (uint8_t script : {0, 5}) {
        emitter(kEmitter, 4) = script;
        for (uint8_t fc : {0x00, 0x01, 0x02, 0x03, 0x04}) {
            drawings.clear();
            cpu.ram[game::FrameCounter] = fc;
            EXPECT_FALSE(call(func_9B37_b3));
            EXPECT_EQ(drawings.size(), (fc & 2) ? 0u : 1u);
            if (!drawings.empty()) {
                EXPECT_EQ(drawings[0], (Drawing{0x19, 0x47, 0x57, 0, 0xE0}));
            }
        }
        EXPECT_EQ(emitter(kEmitter, 7), step);
    }
    // Script 5 without a countdown: not drawn.
    cpu.ram[game::Countdown + 1] = 0xFF;
    drawings.clear();
    EXPECT_FALSE(call(func_9B37_b3));
    EXPECT_TRUE(drawings.empty());
    EXPECT_EQ(name_stack.depth, 0);
}

// Both release commands are read in one frame, and the script runs on to $0A at step 3 whether or
// not they found a slot. A release without a free slot, or in scene state 4, is dropped and not
// retried.
TEST_F(Bank3Objects, EmitterReleases) {
    struct Case {
        const char* what;
        uint8_t scene_state;
        int free_slots;
        int released;
    };
    const Case cases[] = {{"two in one frame", 3, 6, 2}, {"one slot left", 0, 1, 1}, {"scene state 4", 4, 6, 0},
                          {"slots $60-$90 taken", 0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start3(emitter_image());
        one_emitter(1);
        emitter(kEmitter, 6) = 1;  // this frame reads step 1: the two commands, then $0A
        emitter(kEmitter, 7) = 1;
        // The first free_slots of the slots $60 to $B0 are free and the others get status 3. Slot
        // $A0 is then freed in each case, so the last case shows that the search ends at $90 and
        // does not use it.
        for (int s = 0; s < 6; ++s) mem(static_cast<uint16_t>(0x6AF4 + 0x60 + 16 * s)) = s < k.free_slots ? 0 : 3;
        mem(0x6AF4 + 0xA0) = 0;
        cpu.ram[game::SceneState] = k.scene_state;
        const testsupport::RamSnapshot before;
        EXPECT_FALSE(call(func_9B37_b3));
        const std::map<uint16_t, uint8_t> changes = changes_past_drawing(before);
        std::map<uint16_t, uint8_t> want = {
            // Drawn through slot $E0: position, flags, size and name table.
            {game::ObjectSlot, 0xE0}, {0x04E0, 0x47}, {0x04E1, 0x57}, {0x04E5, 0x02},
            {0x6BD5, 0}, {0x6BD6, 0}, {0x6BD7, 0}, {0x6BDB, 0},
            {emitter_addr(kEmitter, 5), 0x0A}, {emitter_addr(kEmitter, 6), 0},  // the emitter's frame, delay,
            {emitter_addr(kEmitter, 7), 3},                                    // step
        };
        struct Release {
            uint8_t row, column, k, frame;
        };
        // The command negated gives the index: $100 - $FE = 2 and $100 - $FD = 3. The offsets are
        // added to the emitter's place, so the first release is at $47 + 2 = $49 and $57 + 4 =
        // $5B, and the second at $47 - 2 = $45 and $57 - 4 = $53.
        const Release releases[] = {{0x49, 0x5B, 2, 0x30}, {0x45, 0x53, 3, 0x31}};
        for (int n = 0; n < k.released; ++n) {
            const auto s = static_cast<uint16_t>(0x60 + 16 * n);
            const Release& e = releases[n];
            want.insert({{0x0400 + s, e.row}, {0x0401 + s, e.column}, {0x0405 + s, e.k}, {0x040A + s, e.k},
                         {0x6AF4 + s, 2}, {0x6AF8 + s, 0}, {0x6AF9 + s, e.frame}, {0x6AFA + s, e.frame},
                         {0x6AFB + s, 0}});
        }
        EXPECT_EQ(changes, before.differing(want));
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Script 2 holds a command and a restart but no byte to draw, so reading on until a frame byte
// turns up would not end. The call has to return with the old byte $03 kept, and the emitter is
// still drawn with frame $63.
TEST_F(Bank3Objects, AScriptWithoutAFrameByteEndsTheFrame) {
    start3(emitter_image());
    one_emitter(2);
    emitter(kEmitter, 5) = 0x03;
    emitter(kEmitter, 6) = 1;  // reads from step 0: a command and a restart, for ever
    emitter(kEmitter, 7) = 0;
    cpu.ram[game::SceneState] = 4;  // nothing released
    EXPECT_FALSE(call(func_9B37_b3));
    EXPECT_EQ(emitter(kEmitter, 5), 0x03);
    EXPECT_EQ(drawings, (std::vector<Drawing>{{0x63, 0x47, 0x57, 0, 0xE0}}));
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(name_stack.depth, 0);
}

// --- clinging enemy ----------------------------------------------------------------------

constexpr uint8_t kCling = 0x10;  // slot number 1

// The twelve path values equal their position plus one, so the row offset seen at step n is n
// itself and a wrong table index shows at once.
testsupport::InesBuilder cling_image() {
    auto img = bank3_image();
    img.put(3, 0x99D8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return img;
}

// ClingState has one byte for each of the six slots $00 to $50, so slot $10 uses byte 1. The two
// release speeds have opposite signs, $11 positive and $EE negative, which lets a test tell which
// one was taken.
void cling_start() {
    start3(cling_image());
    cpu.ram[game::ObjectSlot] = kCling;
    cpu.ram[game::SlotStatusCopy] = 3;
    mem(0x6AF4 + kCling) = 2;
    for (int s = 0; s < 6; ++s) mem(static_cast<uint16_t>(game::ClingState + s)) = 0;
    mem(game::ReleaseSpeeds) = 0x11;
    mem(game::ReleaseSpeeds + 1) = 0xEE;
    cpu.ram[0x030C] = 1;  // the player: name table 1, row $80, column $90
    cpu.ram[0x030D] = 0x80;
    cpu.ram[0x030E] = 0x90;
    cpu.ram[game::SpriteAttributes] = 0x80;
}

// In the hit bits, $04 is a touch of the player and $20 a shot. hit_by is the status of what hit
// the enemy, and it matters only along with the shot bit.
bool run_cling(uint8_t hit_bits, uint8_t hit_by = 0) {
    cpu.ram[0x0404 + kCling] = hit_bits;
    cpu.ram[0x040E + kCling] = hit_by;
    cpu.x = kCling;
    cpu.y = 0;
    return call(func_988A_b3);
}

// Bit 7 of the cling byte keeps the side, taken from the sign of the column speed at the touch:
// $FE moves left, so the enemy comes from the right. The low bits hold the next step and stop at
// 12. From the left, step 1 is at row $81 and column $85, and step 12 is at $8C and the player's
// own column $90.
TEST_F(Bank3Objects, ClingingEnemyApproachesInTwelveSteps) {
    for (bool from_the_right : {false, true}) {
        SCOPED_TRACE(from_the_right);
        cling_start();
        cpu.ram[0x0403 + kCling] = from_the_right ? 0xFE : 0x02;
        cpu.ram[0x0402 + kCling] = 0x03;
        // The touching call does the first step as well, so the loop makes no further call for n =
        // 1.
        EXPECT_FALSE(run_cling(0x04));
        EXPECT_EQ(cpu.ram[0x0402 + kCling], 0);  // stopped
        EXPECT_EQ(cpu.ram[0x0403 + kCling], 0);
        for (int n = 1; n <= 13; ++n) {
            SCOPED_TRACE(n);
            if (n > 1) {
                EXPECT_FALSE(run_cling(0));
            }
            const int step = n > 12 ? 12 : n;
            EXPECT_EQ(cpu.ram[0x0400 + kCling], 0x80 + step);
            EXPECT_EQ(cpu.ram[0x0401 + kCling], from_the_right ? 0x90 + (12 - step) : 0x90 - (12 - step));
            EXPECT_EQ(mem(0x6AFB + kCling), 1);  // the player's name table
            EXPECT_EQ(mem(game::ClingState + 1), (from_the_right ? 0x80 : 0) | (n >= 12 ? 12 : n + 1));
        }
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.s, 0xFF);
    }
}

// The six cling bytes are combined with OR before bits 2 and 3 are tested. $84 and $08 therefore
// drain together though neither byte has both bits, while $04 alone does not.
TEST_F(Bank3Objects, DrainWhileTheClingingBytesHoldBitsTwoAndThree) {
    struct Case {
        std::vector<uint8_t> states;
        uint8_t energy_high;
        bool drain;
        uint8_t status = 2;  // status 3 (dying) clears the slot's own byte first
    };
    const Case cases[] = {{{0, 0x84, 0x08}, 1, true}, {{0, 0x0C}, 1, true}, {{0, 0x04}, 1, false},
                          {{0, 0x8C}, 0, false},      {{0, 0x0C}, 1, false, 3}, {{0, 0x84, 0x0C}, 1, true, 3}};
    for (const Case& k : cases) {
        cling_start();
        mem(0x6AF4 + kCling) = k.status;
        for (size_t s = 0; s < k.states.size(); ++s) mem(static_cast<uint16_t>(game::ClingState + s)) = k.states[s];
        // Energy is $0150 or zero. With no energy left the damage flag is cleared and nothing is
        // subtracted, even though an enemy is attached.
        cpu.ram[game::PlayerEnergy] = k.energy_high ? 0x50 : 0x00;
        cpu.ram[game::PlayerEnergy + 1] = k.energy_high;
        cpu.ram[game::ClingDamageFlag] = 1;
        mem(0x6B02 + kCling) = 0x05;
        cpu.ram[game::SpriteAttributes] = 0x00;
        cpu.x = kCling;
        EXPECT_FALSE(call(func_9967_b3));
        EXPECT_EQ(cpu.ram[game::ClingDamageFlag], k.drain ? 1 : 0);
        EXPECT_EQ(cpu.ram[game::PlayerEnergy], k.drain ? 0x46 : k.energy_high ? 0x50 : 0x00);
        EXPECT_EQ(mem(game::ClingState + 1), k.status == 3 ? 0 : k.states[1]);
        ASSERT_EQ(drawing_attributes.size(), 1u);
        EXPECT_EQ(drawing_attributes[0], 0xA7);  // drawn in the drain colour
        EXPECT_EQ(name_stack.depth, 0);
    }
}

// Bits 4 to 6 of the cling byte count the hits, so $8C grows to $9C, $AC, $BC and $CC while the
// side and the step stay as they are. The fifth counted hit clears the byte and sets status 6.
// Statuses $07 and $0A count, and only in frames with FrameCounter bit 1 clear.
TEST_F(Bank3Objects, FiveCountedHitsKnockItOff) {
    cling_start();
    mem(game::ClingState + 1) = 0x8C;
    cpu.ram[0x040F + kCling] = 0x40;
    mem(0x6AFE + kCling) = 0x80;  // accel_row negative
    mem(0x6AFF + kCling) = 0x10;
    // Uncounted: another shot, or a frame with FrameCounter bit 1 set.
    cpu.ram[game::FrameCounter] = 0x02;
    EXPECT_FALSE(run_cling(0x20, 0x07));
    cpu.ram[game::FrameCounter] = 0x00;
    EXPECT_FALSE(run_cling(0x20, 0x03));
    EXPECT_EQ(mem(game::ClingState + 1), 0x8C);
    for (int hit = 1; hit <= 4; ++hit) {
        EXPECT_FALSE(run_cling(0x20, hit & 1 ? 0x07 : 0x0A));
        EXPECT_EQ(mem(game::ClingState + 1), 0x8C + 0x10 * hit);
    }
    EXPECT_EQ(mem(0x6AF4 + kCling), 2);
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(run_cling(0x20, 0x07));
    // The sign of each acceleration byte selects the release speed: the negative $80 gives the row
    // $EE, and the positive $10 gives the column $11. Byte $F, $40 before the call, shows up in
    // byte $C as $42.
    EXPECT_EQ(before.changes(), before.differing({
                                    {game::ClingState + 1, 0}, {0x6AF4 + kCling, 6},
                                    {0x040C + kCling, 0x42}, {0x040D + kCling, 0x01}, {0x040F + kCling, 0x20},
                                    {0x0402 + kCling, 0xEE}, {0x0403 + kCling, 0x11},
                                }));
    EXPECT_EQ(name_stack.depth, 0);
}

// The hit bits report a shot and a touch in the same frame. With the cling byte at 0 there is no
// count to five: the enemy gets its release speeds at once, its speed fractions are cleared, and
// the touch does not attach it.
TEST_F(Bank3Objects, AHitWhileNotAttachedReleasesBeforeTheTouchTest) {
    cling_start();
    mem(0x6AFE + kCling) = 0x00;
    mem(0x6AFF + kCling) = 0xF0;
    cpu.ram[0x0406 + kCling] = 0x55;
    cpu.ram[0x0407 + kCling] = 0x66;
    const testsupport::RamSnapshot before;
    EXPECT_FALSE(run_cling(0x24, 0x07));
    EXPECT_EQ(before.changes(), before.differing({
                                    {0x06, 0xFF}, {0x11, 0x03},  // the touch test's scratch
                                    {game::SpriteAttributes, 0x00},
                                    {0x0402 + kCling, 0x11}, {0x0403 + kCling, 0xEE},  // released
                                    {0x0406 + kCling, 0x00}, {0x0407 + kCling, 0x00},
                                    {0x6AF5 + kCling, 0x00}, {0x6AF6 + kCling, 0x00},  // half height and width
                                }));  // still status 2, not clinging
}

// Entered with Y at $FF and a status copy of 6, the routine sets byte $B to 5 and moves the slot
// from status 2 to 4.
TEST_F(Bank3Objects, ClingingEntryStepsAndHooks) {
    cling_start();
    cpu.ram[game::SlotStatusCopy] = 6;
    mem(0x6AF4 + kCling) = 2;
    cpu.ram[0x040B + kCling] = 0;
    cpu.x = kCling;
    cpu.y = 0xFF;
    cpu.ram[0x0404 + kCling] = 0;
    EXPECT_FALSE(call(func_988A_b3));
    EXPECT_EQ(cpu.ram[0x040B + kCling], 5);
    EXPECT_EQ(mem(0x6AF4 + kCling), 4);

    for (int s = 0; s < 6; ++s) mem(static_cast<uint16_t>(game::ClingState + s)) = 0x8C;
    cpu.ram[game::ClingDamageFlag] = 1;
    cpu.x = 0x20;
    // Hook $95A8 clears the cling byte of the slot in X, here $20 and so byte 2, and leaves the
    // other five. Hook $95AB clears the six together. Both also clear the damage flag, so it has
    // to be set again between them.
    EXPECT_FALSE(jsr_dispatch(SITE, 0x95A8));
    EXPECT_EQ(std::vector<uint8_t>(&mem(game::ClingState), &mem(game::ClingState) + 6),
              (std::vector<uint8_t>{0x8C, 0x8C, 0, 0x8C, 0x8C, 0x8C}));
    EXPECT_EQ(cpu.ram[game::ClingDamageFlag], 0);
    cpu.ram[game::ClingDamageFlag] = 1;
    EXPECT_FALSE(jsr_dispatch(SITE, 0x95AB));
    EXPECT_EQ(std::vector<uint8_t>(&mem(game::ClingState), &mem(game::ClingState) + 6), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(cpu.ram[game::ClingDamageFlag], 0);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(cpu.s, 0xFF);
}

// These helpers are called directly, and later calls rely on registers and slot bytes left by
// earlier ones, so the order of the blocks matters.
TEST_F(Bank3Objects, ClingingHelpers) {
    cling_start();
    for (int k = 0; k < 6; ++k) mem(static_cast<uint16_t>(game::SpeedPairs + k)) = static_cast<uint8_t>(0x40 + k);
    cpu.x = kCling;
    // The high nibble becomes the whole speed and the low nibble the upper half of the fraction:
    // $3A gives $03 and $A0, and $C5 gives $0C and $50.
    cpu.ram[0x00] = 0x3A;  // 3 + $A0/256 pixels a frame
    cpu.ram[0x01] = 0xC5;
    EXPECT_FALSE(call(func_9AF9_b3));
    EXPECT_EQ(std::vector<uint8_t>(cpu.ram + 0x402 + kCling, cpu.ram + 0x404 + kCling), (std::vector<uint8_t>{0x03, 0x0C}));
    EXPECT_EQ(std::vector<uint8_t>(cpu.ram + 0x406 + kCling, cpu.ram + 0x408 + kCling), (std::vector<uint8_t>{0xA0, 0x50}));

    cpu.ram[0x0408 + kCling] = 2;  // pattern 2: pairs 4 and 5
    // The index is 2 * pattern plus one bit: A = $03 reads entry 5, $45, and entering at $9A07
    // with the carry clear reads entry 4, $44.
    cpu.a = 0x03;
    EXPECT_FALSE(call(func_9A06_b3));
    EXPECT_EQ(cpu.a, 0x45);
    cpu.c = 0;
    EXPECT_FALSE(call(func_9A07_b3));
    EXPECT_EQ(cpu.a, 0x44);
    // A negative value selects the second release speed, $EE, and leaves its index 1 in Y.
    cpu.a = 0x80;
    EXPECT_FALSE(call(func_9A10_b3));
    EXPECT_EQ(cpu.a, 0xEE);
    EXPECT_EQ(cpu.y, 1);

    // Nonzero filler in both speeds and both fractions makes each of the four clears visible.
    for (int f : {0x402, 0x403, 0x406, 0x407}) cpu.ram[f + kCling] = 0x77;
    EXPECT_FALSE(call(func_99C3_b3));
    for (int f : {0x402, 0x403, 0x406, 0x407}) EXPECT_EQ(cpu.ram[f + kCling], 0);
    EXPECT_EQ(mem(0x6AFE + kCling), 0);
    cpu.a = 0x21;
    EXPECT_FALSE(call(func_99D1_b3));
    EXPECT_EQ(mem(0x6AFE + kCling), 0x21);
    EXPECT_EQ(mem(0x6AFF + kCling), 0x21);
    EXPECT_EQ(name_stack.depth, 0);
}

}  // namespace
