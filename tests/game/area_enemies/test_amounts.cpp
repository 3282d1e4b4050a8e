// Frame amounts in every area bank, lists and tables placed in that bank:
// the movement-pattern pointer, the list interpreter frame by frame (entry
// counts, every control code, the wrap at $FE, the turning stop, the guard
// on lists that loop), both movement-byte decoders over all 256 bytes
// against a sign-and-magnitude model, and the hand-over to the velocity
// steps for velocity kinds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/game/area_enemies/area_fixture.h"

namespace {

using namespace areatest;

// The address the movement list is put at. Every word of the pattern table that amounts_image()
// builds points here, so the list tests reach the same list whatever pattern number and direction
// the slot has.
constexpr uint16_t LIST = 0x9900;
// Indexes into the two 16-byte kind tables of amounts_image(). Kind 0 reads a list, kind 1 has bit
// 6 in its motion byte and moves by velocity, and kind 2 reads a list like kind 0 but has property
// bit 5, so a blocked $FE turns it.
constexpr uint8_t PATTERN_KIND = 0, VELOCITY_KIND = 1, TURNING_KIND = 2;

// Builds a cartridge image whose kind tables, pattern table and list sit in the given bank alone.
// A routine that reads another bank, or the entry of another kind, then gets different bytes and
// the expected amounts no longer match.
testsupport::InesBuilder amounts_image(int bank, const std::vector<uint8_t>& list) {
    auto img = image();
    // Kind bytes differ by kind; the kinds past the three used have the
    // velocity bit set and the turning bit clear. The pattern kind has bit 0
    // set: only bit 5 makes a kind turn.
    std::vector<uint8_t> motions{0x01, 0x42, 0x03}, properties{0x01, 0x02, 0x22};
    // Kind 3 gets motion $43 and property $06, kind 15 gets $4F and $1E. The shift keeps bit 0
    // clear and cannot reach bit 5, so these entries are the opposite of the pattern kind in each
    // bit that matters.
    for (int k = 3; k < 16; ++k) {
        motions.push_back(static_cast<uint8_t>(0x40 | k));
        properties.push_back(static_cast<uint8_t>(k << 1 & 0x1E));
    }
    img.put(bank, game::KindMotionTable, motions);
    img.put(bank, game::KindPropertyTable, properties);
    std::vector<uint8_t> table;
    // Twenty patterns with two direction words each make 80 bytes, low byte first as the 6502
    // reads a pointer. Which word is picked has its own test at the end, where the table bytes all
    // differ.
    for (int p = 0; p < 20; ++p)
        for (int k = 0; k < 2; ++k) {
            table.push_back(LIST & 0xFF);
            table.push_back(LIST >> 8);
        }
    img.put(bank, game::PatternTable, table);
    img.put(bank, LIST, list);
    return img;
}

// Puts the slot at the start of its list: index 0 in FRAC_ROW, no frames counted in TIMER, not
// stopped and watching no side. ACCEL_ROW gets $33 only as a marker, because a stop clears it and
// the tests look for that. Call it after start(), and set a case's own fields after it.
void pattern_slot(uint8_t kind) {
    ext(KIND) = kind;
    ext(STICK_SIDE) = 0;
    ext(STEP_COUNT) = 0;
    ext(ACCEL_ROW) = 0x33;
    rec(FLAGS) = 0;
    rec(FRAC_ROW) = 0;
    rec(TIMER) = 0;
    rec(PATTERN) = 0;
}

// One frame's amounts: $8244 then $8318, each with X = the slot.
struct Amounts {
    int v, h;
    bool operator==(const Amounts&) const = default;
};

// Plays one frame. The vertical call comes first because it is the one that counts the frame and
// steps through the list; the horizontal call then decodes the other half of the same movement
// byte. Swapping them would pair amounts of two different entries at each change of entry.
Amounts amounts(int bank) {
    // X has to be loaded again on every frame, since the horizontal call returns with the movement
    // byte in X instead of the slot.
    cpu.x = SLOT;
    EXPECT_FALSE(call(AREA_BANKED(8244)[bank]));
    // The routines leave a two's-complement byte in $00 and the same byte in A. The cast makes $FF
    // read as -1, so expected frames can be written as signed pairs.
    const int v = static_cast<int8_t>(cpu.ram[0]);
    EXPECT_EQ(cpu.a, cpu.ram[0]);
    cpu.x = SLOT;
    EXPECT_FALSE(call(AREA_BANKED(8318)[bank]));
    const int h = static_cast<int8_t>(cpu.ram[0]);
    EXPECT_EQ(cpu.a, cpu.ram[0]);
    return {v, h};
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it must
// stay in the namespace of Amounts.
void PrintTo(const Amounts& a, std::ostream* os) { *os << "(" << a.v << ", " << a.h << ")"; }

// One list with the slot's state before it, the side-test answers it will use up, the amounts
// expected per frame, and the state afterwards. A verdict of 1 means free and 0 means blocked. The
// number of frames decides how long the list is played.
struct ListCase {
    const char* what;
    std::vector<uint8_t> list;
    uint8_t kind, flags, stick, frac_row, timer;
    std::deque<int> verdicts;
    std::vector<Amounts> frames;
    uint8_t out_frac_row, out_timer, out_flags, out_stick, out_step_count;
};

// A list is pairs of (frame count, movement byte) with single-byte codes in between, and TIMER
// counts the frames given so far. In the first case TIMER reaches 3 on the third frame; the fourth
// call finds the count used up, moves the index from 0 to 2 and starts again at 1, which is why
// the case ends with index 2 and timer 1. Codes are recognised only in the count position: the $FF
// at index 5 of the third case is a movement of (-7, -7), not a restart.
const ListCase kLists[] = {
    {"entry (3, $25) for three frames, then the next",
     {3, 0x25, 1, 0x91, 0xFA}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{2, 5}, {2, 5}, {2, 5}, {-1, 1}}, 2, 1, 0x00, 0, 0},
    {"a count of 0 is passed over in the same call",
     {0, 0x77, 2, 0x13, 0xFA}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{1, 3}}, 2, 1, 0x00, 0, 0},
    {"negative zeros and $FF as movement bytes",
     {1, 0x80, 1, 0x08, 1, 0xFF, 0xFA}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{0, 0}, {0, 0}, {-7, -7}}, 4, 1, 0x00, 0, 0},
    {"restart code $F5 reads the list again in the same call",
     {1, 0x11, 0xF5}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{1, 1}, {1, 1}, {1, 1}}, 0, 1, 0x00, 0, 0},
    {"restart code $FF",
     {2, 0x1A, 0xFF}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{1, -2}, {1, -2}, {1, -2}}, 0, 1, 0x00, 0, 0},
    {"$FD clears step_count and goes on",
     {0xFD, 1, 0x22, 0xFA}, PATTERN_KIND, 0x00, 0, 0, 0, {},
     {{2, 2}}, 1, 1, 0x00, 0, 0},
    {"$FC with stick_side 0 repeats the previous entry",
     {1, 0x11, 0xFC}, PATTERN_KIND, 0x00, 0x00, 0, 0, {},
     {{1, 1}, {1, 1}, {1, 1}}, 0, 1, 0x00, 0x00, 0},
    {"$FC watching the row above, free: the previous entry again",
     {1, 0x11, 0xFC, 1, 0x33, 0xFA}, PATTERN_KIND, 0x00, 0x80, 0, 0, {1, 1},
     {{1, 1}, {1, 1}, {1, 1}}, 0, 1, 0x00, 0x80, 0},
    {"$FC watching the row above, blocked: on after the code",
     {1, 0x11, 0xFC, 1, 0x33, 0xFA}, PATTERN_KIND, 0x00, 0x80, 0, 0, {0},
     {{1, 1}, {3, 3}}, 3, 1, 0x00, 0x00, 0},
    {"$FC watching the bottom, blocked",
     {1, 0x11, 0xFC, 1, 0xC4, 0xFA}, PATTERN_KIND, 0x00, 0x40, 0, 0, {0},
     {{1, 1}, {-4, 4}}, 3, 1, 0x00, 0x00, 0},
    {"$FE with stick_side 0 stops at once",
     {1, 0x11, 0xFE}, PATTERN_KIND, 0x00, 0x00, 0, 0, {},
     {{1, 1}, {0, 0}, {0, 0}}, 0, 0, 0x20, 0x00, 0},
    {"$FE watching, free: the previous entry again",
     {1, 0x11, 0xFE}, PATTERN_KIND, 0x00, 0x40, 0, 0, {1, 1},
     {{1, 1}, {1, 1}, {1, 1}}, 0, 1, 0x00, 0x40, 0},
    {"$FE watching, blocked: a turning stop",
     {1, 0x11, 0xFE}, TURNING_KIND, 0x81, 0x80, 0, 0, {0},
     {{1, 1}, {0, 0}}, 0, 0, 0x26, 0x80, 0},
    {"$FA stops with the index on the code",
     {1, 0x11, 0xFA}, PATTERN_KIND, 0x00, 0x00, 0, 0, {},
     {{1, 1}, {0, 0}, {0, 0}}, 2, 0, 0x20, 0x00, 0},
    {"an entry at $FE wraps to index 0 and reads the byte at 1",
     {5, 0x23}, PATTERN_KIND, 0x00, 0x00, 0xFE, 1, {},
     {{2, 3}}, 0, 1, 0x00, 0x00, 0},
};

using AreaAmounts = AreaTest;

// Plays each case in all five banks and compares the whole memory change, not just the amounts, so
// a stray write to another field of the slot fails as well.
TEST_F(AreaAmounts, PatternListsFrameByFrame) {
    for (const ListCase& c : kLists) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(c.what) + ", bank " + std::to_string(bank));
            std::vector<uint8_t> list = c.list;
            // The list needs all 256 bytes for its last entry to sit at $FE. That entry has count
            // 1 and the case starts with TIMER 1, so it is already used up: the first call adds 2
            // to the index, which wraps from $FE to $00, and plays (5, $23) as (2, 3).
            if (c.frac_row == 0xFE) {  // the wrap case: an entry at $FE/$FF
                list.resize(256, 0);
                list[0xFE] = 1;
                list[0xFF] = 0x11;
            }
            // The order matters: start() empties the verdict queue and loads the image, and
            // pattern_slot() zeroes fields that the case then sets, so each step has to come
            // before the next.
            start(amounts_image(bank, list), bank);
            pattern_slot(c.kind);
            rec(FLAGS) = c.flags;
            ext(STICK_SIDE) = c.stick;
            // Not zero, so that the clearing by code $FD can be told from a step count that nobody
            // touched.
            ext(STEP_COUNT) = 5;
            rec(FRAC_ROW) = c.frac_row;
            rec(TIMER) = c.timer;
            verdicts = c.verdicts;
            const testsupport::RamSnapshot before;
            std::vector<Amounts> got;
            for (size_t f = 0; f < c.frames.size(); ++f) got.push_back(amounts(bank));
            EXPECT_EQ(got, c.frames);
            // $00 is the last amount; the side tests' work bytes are left out.
            EXPECT_EQ(without_scratch(before.changes(), 0x02),
                      before.differing({{0x0000, static_cast<uint8_t>(c.frames.back().h)},
                                        {game::PatternPointer, LIST & 0xFF},
                                        {game::PatternPointer + 1, LIST >> 8},
                                        {rec_addr(FRAC_ROW), c.out_frac_row},
                                        {rec_addr(TIMER), c.out_timer},
                                        {rec_addr(FLAGS), c.out_flags},
                                        {ext_addr(STICK_SIDE), c.out_stick},
                                        {ext_addr(STEP_COUNT), c.list[0] == 0xFD ? 0 : 5},
                                        {ext_addr(ACCEL_ROW), (c.out_flags & 0x20) ? 0x00 : 0x33}}));
            // An empty queue shows that the list asked for a side test at least as often as the
            // case expects. Without this check a code that never asked could pass where the free
            // answer gives the same frames.
            EXPECT_TRUE(verdicts.empty());
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

TEST_F(AreaAmounts, HorizontalAmountLeavesTheMovementByteInX) {
    for (int bank : BANKS) {
        // $9B splits into $9 and $B. Bit 3 of each half is its sign and the lower three bits its
        // size, giving -1 row and -3 columns. A count of 2 keeps the single frame played here
        // inside the entry, so the list needs no closing code.
        start(amounts_image(bank, {2, 0x9B}), bank);
        pattern_slot(PATTERN_KIND);
        EXPECT_EQ(amounts(bank), (Amounts{-1, -3}));
        EXPECT_EQ(cpu.x, 0x9B);
    }
}

// Bit 5 of FLAGS marks the slot as stopped. The list would give (1, 1), and the pointer holds
// $1234 instead of LIST, so either a read list or a rebuilt pointer would show. The only change
// allowed is $00 going from $55 to 0; index and timer keep their place.
TEST_F(AreaAmounts, AStoppedPatternKindReadsNothing) {
    for (int bank : BANKS) {
        start(amounts_image(bank, {1, 0x11}), bank);
        pattern_slot(PATTERN_KIND);
        rec(FLAGS) = 0x20;
        rec(FRAC_ROW) = 0x10;
        rec(TIMER) = 0x03;
        cpu.ram[game::PatternPointer] = 0x34;
        cpu.ram[game::PatternPointer + 1] = 0x12;
        cpu.ram[0] = 0x55;
        const testsupport::RamSnapshot before;
        EXPECT_EQ(amounts(bank), (Amounts{0, 0}));
        EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x0000, 0x00}}));
    }
}

// Velocity kinds get exactly what the velocity steps give, stopped or not.
TEST_F(AreaAmounts, VelocityKindsHandOverToTheVelocitySteps) {
    for (uint8_t flags : {0x00, 0x20}) {
        for (int bank : BANKS) {
            // Both runs must begin from the same state because a step adds to the fraction and sum
            // fields it reads. The first run goes through the amount routines, the second calls
            // the velocity steps directly, and amounts and memory changes have to agree.
            auto set = [&] {
                start(amounts_image(bank, {}), bank);
                pattern_slot(VELOCITY_KIND);
                rec(FLAGS) = flags;
                rec(SPEED_ROW) = 0xFE;
                rec(FRAC_ROW) = 0x80;
                ext(ACCEL_ROW) = 0x10;
                rec(SPEED_COLUMN) = 0x01;
                rec(FRAC_COLUMN) = 0xC0;
                ext(ACCEL_COLUMN) = 0xF0;
                ext(FRAC_SUM_ROW) = 0x90;
                ext(FRAC_SUM_COLUMN) = 0x50;
            };
            set();
            testsupport::RamSnapshot before;
            const Amounts via_amounts = amounts(bank);
            const auto via_amounts_changes = before.changes();
            set();
            // set() has reloaded the machine, so the snapshot is taken again; otherwise the second
            // set of changes would be measured against the first run's copy.
            before.retake();
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(833F)[bank]));
            const int v = static_cast<int8_t>(cpu.ram[0]);
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(8395)[bank]));
            const int h = static_cast<int8_t>(cpu.ram[0]);
            EXPECT_EQ(via_amounts, (Amounts{v, h}));
            EXPECT_EQ(via_amounts_changes, before.changes());
        }
    }
}

// The inner entries of the list interpreter, run from their place with the
// pattern pointer set: $8258 reads the index from frac_row, $825B takes it
// in Y, $82A2 stores A, $82C3 and $82F4 go on from a side test's carry
// (ObjectSlot gives the slot, whatever X holds). List: (1, $25), $FC,
// (1, $33), $FA.
TEST_F(AreaAmounts, InnerEntriesRunFromTheirPlace) {
    // The state an inner entry is entered with and the writes expected from it. The a, x, y and c
    // members go into the CPU registers of those names just before the call, where c is the carry
    // a side test would have left: 1 for free, 0 for blocked.
    struct Entry {
        const char* what;
        Banked fn;
        uint8_t kind, flags, frac_row, x, y, a, c;
        std::map<uint16_t, uint8_t> writes;
    };
    // Index 2 holds the $FC code. From there, free steps back by 2 to the entry at 0 and gives 2
    // rows from $25; blocked steps on by 1 to the entry at 3, clears the watched side and gives 3
    // rows from $33. The $825B case enters with Y = 3 while FRAC_ROW is 0, and FRAC_ROW is not
    // among its writes: the index is taken from Y and not stored. X is $6D in the side-test cases
    // so that using it as the slot would write elsewhere.
    const Entry entries[] = {
        {"$8258: the index from frac_row", AREA_BANKED(8258), PATTERN_KIND, 0x00, 0, SLOT, 0x3B, 0xA7, 0,
         {{rec_addr(TIMER), 1}, {0x0000, 2}}},
        {"$825B: the index in Y", AREA_BANKED(825B), PATTERN_KIND, 0x00, 0, SLOT, 3, 0xA7, 0,
         {{rec_addr(TIMER), 1}, {0x0000, 3}}},
        {"$82A2: A into $00", AREA_BANKED(82A2), PATTERN_KIND, 0x00, 0, SLOT, 0x3B, 0xA7, 0, {{0x0000, 0xA7}}},
        {"$82C3 free: the previous entry", AREA_BANKED(82C3), PATTERN_KIND, 0x00, 2, 0x6D, 0x3B, 0xA7, 1,
         {{rec_addr(FRAC_ROW), 0}, {rec_addr(TIMER), 1}, {0x0000, 2}}},
        {"$82C3 blocked: on after the code", AREA_BANKED(82C3), PATTERN_KIND, 0x00, 2, 0x6D, 0x3B, 0xA7, 0,
         {{rec_addr(FRAC_ROW), 3}, {rec_addr(TIMER), 1}, {ext_addr(STICK_SIDE), 0}, {0x0000, 3}}},
        {"$82F4 free: the entry at frac_row", AREA_BANKED(82F4), PATTERN_KIND, 0x00, 0, 0x6D, 0x3B, 0xA7, 1,
         {{rec_addr(TIMER), 1}, {0x0000, 2}}},
        {"$82F4 blocked: stopped", AREA_BANKED(82F4), PATTERN_KIND, 0x81, 0, 0x6D, 0x3B, 0xA7, 0,
         {{rec_addr(FLAGS), 0xA1}, {ext_addr(ACCEL_ROW), 0}, {0x0000, 0}}},
        {"$82F4 blocked, a turning kind: turned and stopped", AREA_BANKED(82F4), TURNING_KIND, 0x81, 0, 0x6D, 0x3B,
         0xA7, 0, {{rec_addr(FLAGS), 0x26}, {ext_addr(ACCEL_ROW), 0}, {0x0000, 0}}},
    };
    for (const Entry& e : entries) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::string(e.what) + ", bank " + std::to_string(bank));
            start(amounts_image(bank, {1, 0x25, 0xFC, 1, 0x33, 0xFA}), bank);
            pattern_slot(e.kind);
            rec(FLAGS) = e.flags;
            rec(FRAC_ROW) = e.frac_row;
            // A watched side is set in every case, so the table shows that only the blocked $82C3
            // path clears it; the blocked $82F4 path stops the slot and leaves it.
            ext(STICK_SIDE) = 0x80;
            cpu.ram[game::PatternPointer] = LIST & 0xFF;
            cpu.ram[game::PatternPointer + 1] = LIST >> 8;
            cpu.ram[0] = 0x55;
            cpu.x = e.x;
            cpu.y = e.y;
            cpu.a = e.a;
            cpu.c = e.c;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(e.fn[bank]));
            EXPECT_EQ(before.changes(), before.differing(e.writes));
            EXPECT_EQ(cpu.a, cpu.ram[0]);
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
}

// $83AD, the horizontal velocity step from the sign extension on, does what
// $8395 does after its own set-up: the clamp and limit in $00-$03, the
// fraction added into frac_column and $04, its carry.
TEST_F(AreaAmounts, VelocityStepFromTheSignExtension) {
    struct Case {
        uint8_t speed, frac, accel;
    };
    // The cases cover a carry with a negative acceleration, a negative speed without a carry, a
    // sum over the limit and no acceleration. In the third, $F0 + $40 = $130 leaves fraction $30
    // and a carry, so speed $0D becomes $0E and $0E30 lies above the limit $0E00.
    for (const Case& k : {Case{0x01, 0xC0, 0xF0}, Case{0xFE, 0x20, 0x10}, Case{0x0D, 0xF0, 0x40}, Case{0x00, 0x10, 0x00}}) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::to_string(k.speed) + "/" + std::to_string(k.frac) + " bank " + std::to_string(bank));
            auto set = [&] {
                start(amounts_image(bank, {}), bank);
                pattern_slot(VELOCITY_KIND);
                rec(SPEED_COLUMN) = k.speed;
                rec(FRAC_COLUMN) = k.frac;
                ext(ACCEL_COLUMN) = k.accel;
                ext(FRAC_SUM_COLUMN) = 0x50;
                // Distinct marker bytes in $00-$05 make it visible if one of the two routes leaves
                // a work byte that the other one writes.
                for (uint16_t z = 0; z <= 5; ++z) cpu.ram[z] = static_cast<uint8_t>(0x90 + z);
            };
            set();
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(8395)[bank]));
            // Taken after the full step, not before it. The later comparison therefore asks
            // whether the shorter route ends in exactly the same memory, and an empty change map
            // means that it does.
            const testsupport::RamSnapshot whole;
            const uint8_t a = cpu.a;
            set();
            // From here to the carry the test does by hand what $8395 does before it reaches
            // $83AD. The fraction has to be stored in both $04 and FRAC_COLUMN, and the carry has
            // to come from the same sum, because $83AD adds it into the speed.
            const int sum = k.frac + k.accel;
            cpu.ram[0] = 0x00;
            cpu.ram[1] = 0x0E;
            cpu.ram[2] = 0x00;
            cpu.ram[3] = 0x0E;
            cpu.ram[4] = static_cast<uint8_t>(sum);
            rec(FRAC_COLUMN) = static_cast<uint8_t>(sum);
            cpu.x = SLOT;
            cpu.y = 0x3B;
            cpu.a = 0xA7;
            cpu.c = sum > 0xFF;
            EXPECT_FALSE(call(AREA_BANKED(83AD)[bank]));
            EXPECT_EQ(whole.changes(), (std::map<uint16_t, uint8_t>{}));
            EXPECT_EQ(cpu.a, a);
        }
    }
}

// $83AD with a caller's own limit in $02-$03 and held value in $00-$01,
// neither with a zero low byte: a magnitude one below the limit is kept, one
// at the limit takes the held value.
TEST_F(AreaAmounts, VelocityStepWithTheCallersLimit) {
    struct Case {
        uint8_t frac;
        std::map<uint16_t, uint8_t> want;
    };
    // With speed 3, $037F is below the limit $0380 and is kept: $50 + $7F = $CF has no carry, so
    // the amount is 3. $0380 reaches the limit and is replaced by the held $0240: the fraction
    // becomes $40, $50 + $40 = $90, and the amount is 2.
    const Case cases[] = {
        {0x7F, {{ext_addr(FRAC_SUM_COLUMN), 0xCF}, {0x0000, 0x03}}},
        {0x80, {{rec_addr(FRAC_COLUMN), 0x40}, {rec_addr(SPEED_COLUMN), 0x02},
                {ext_addr(FRAC_SUM_COLUMN), 0x90}, {0x0000, 0x02}}},
    };
    for (const Case& k : cases) {
        for (int bank : BANKS) {
            SCOPED_TRACE(std::to_string(k.frac) + " bank " + std::to_string(bank));
            start(amounts_image(bank, {}), bank);
            pattern_slot(VELOCITY_KIND);
            rec(SPEED_COLUMN) = 0x03;
            rec(FRAC_COLUMN) = k.frac;
            ext(ACCEL_COLUMN) = 0x00;
            ext(FRAC_SUM_COLUMN) = 0x50;
            cpu.ram[0] = 0x40;  // held value $0240
            cpu.ram[1] = 0x02;
            cpu.ram[2] = 0x80;  // limit $0380
            cpu.ram[3] = 0x03;
            cpu.ram[4] = k.frac;
            cpu.ram[5] = 0x95;
            cpu.x = SLOT;
            cpu.y = 0x3B;
            cpu.a = 0xA7;
            cpu.c = 0;
            const testsupport::RamSnapshot before;
            EXPECT_FALSE(call(AREA_BANKED(83AD)[bank]));
            EXPECT_EQ(before.changes(), before.differing(k.want));
            EXPECT_EQ(cpu.x, SLOT);
        }
    }
}

// A restart leading to itself, and a $FC over an empty previous entry,
// stop the slot as code $FA does, reported once.
TEST_F(AreaAmounts, ListsThatLoopAreStopped) {
    testsupport::capture_stderr();
    // The first list restarts onto its own restart code. In the second the count of 0 is passed
    // over to $FC at index 2, which with no watched side goes back to the empty entry at 0, and so
    // on. Neither ever reaches an entry with frames, so only the guard ends the call.
    for (const std::vector<uint8_t>& list : {std::vector<uint8_t>{0xFF}, std::vector<uint8_t>{0, 0x11, 0xFC}}) {
        for (int bank : BANKS) {
            start(amounts_image(bank, list), bank);
            pattern_slot(PATTERN_KIND);
            cpu.ram[0] = 0x55;
            const testsupport::RamSnapshot before;
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(8244)[bank]));
            // The index ends where it began: on the restart, or on the
            // empty entry that the $FC code goes back to.
            EXPECT_EQ(before.changes(), before.differing({{0x0000, 0x00},
                                                          {game::PatternPointer, LIST & 0xFF},
                                                          {game::PatternPointer + 1, LIST >> 8},
                                                          {rec_addr(FLAGS), 0x20},
                                                          {ext_addr(ACCEL_ROW), 0x00}}));
            EXPECT_EQ(cpu.s, 0xFF);
            EXPECT_EQ(name_stack.depth, 0);
        }
    }
    const std::string err = testsupport::captured_stderr();
    size_t reports = 0;
    for (size_t at = err.find("movement pattern"); at != std::string::npos; at = err.find("movement pattern", at + 1))
        ++reports;
    // The two lists run in five banks each, and all ten calls together may produce at most one
    // report.
    EXPECT_LE(reports, 1u) << err;
}

// Checks both decoders against arithmetic done on the two halves of the byte. $91 gives $FF for
// the rows and 1 for the columns, while $80 and $08 are negative zeros and must give 0. $832F must
// also keep the whole byte in X, which the horizontal amount passes on to its caller.
TEST_F(AreaAmounts, DecodersOverAllBytes) {
    for (int bank : BANKS) {
        start(image(), bank);
        // Mismatches are collected in one string, so a single failure lists every wrong byte of
        // the bank.
        std::string problems;
        for (int b = 0; b < 256; ++b) {
            const int rows = (b >> 4) & 7, columns = b & 7;
            const uint8_t v = static_cast<uint8_t>((b & 0x80) ? -rows : rows);
            const uint8_t h = static_cast<uint8_t>((b & 0x08) ? -columns : columns);
            cpu.a = static_cast<uint8_t>(b);
            EXPECT_FALSE(call(AREA_BANKED(8296)[bank]));
            if (cpu.ram[0] != v || cpu.a != v) problems += "$8296 " + std::to_string(b) + "\n";
            cpu.a = static_cast<uint8_t>(b);
            EXPECT_FALSE(call(AREA_BANKED(832F)[bank]));
            if (cpu.ram[0] != h || cpu.a != h || cpu.x != b) problems += "$832F " + std::to_string(b) + "\n";
        }
        EXPECT_EQ(problems, "") << bank;
    }
}

TEST_F(AreaAmounts, PatternPointerByPatternAndDirectionBit) {
    struct Case {
        uint8_t flags, pattern, y;
    };
    // Y is the pattern times 4, plus 2 when the direction bit is set. That bit is bit 0 of FLAGS
    // while bit 7 is clear and bit 2 while bit 7 is set: $84 with pattern 3 gives 12 + 2 = $0E,
    // but $81 gives $0C because its bit 0 no longer counts. Pattern 19 with the bit set reads the
    // last two bytes of the table.
    const Case cases[] = {{0x01, 3, 0x0E}, {0x84, 3, 0x0E}, {0x81, 3, 0x0C}, {0x00, 19, 0x4C},
                          {0x01, 19, 0x4E}, {0x7E, 0, 0x00}, {0xFA, 1, 0x04}};
    for (int bank : BANKS) {
        auto img = image();
        std::vector<uint8_t> table(80);
        // Each byte is its own offset plus $A0, at most $EF, so the pointer read back tells
        // exactly which two table bytes were used and in what order.
        for (int k = 0; k < 80; ++k) table[k] = static_cast<uint8_t>(0xA0 + k);
        img.put(bank, game::PatternTable, table);
        start(img, bank);
        for (const Case& c : cases) {
            rec(FLAGS) = c.flags;
            rec(PATTERN) = c.pattern;
            cpu.x = SLOT;
            EXPECT_FALSE(call(AREA_BANKED(822B)[bank]));
            EXPECT_EQ(cpu.y, c.y) << bank;
            EXPECT_EQ(cpu.ram[game::PatternPointer], 0xA0 + c.y);
            EXPECT_EQ(cpu.ram[game::PatternPointer + 1], 0xA1 + c.y);
        }
    }
}

}  // namespace
