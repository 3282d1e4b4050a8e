// The update of enemy slots $50-$00 over several frames: the rest-frame bit
// and its parity, the set-up on work frames only, the type routine of the
// mapped area bank ending through the animation-and-motion path, the common
// end or a plain return, the contact fields cleared by the common end, the
// off-screen freeze (one stack-check record per frozen slot), invalid
// statuses freed, the tougher variant's colour, and a missing type routine.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/enemies/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "tests/game/follow.h"
#include "tests/support/support.h"

namespace test_slot_update {
namespace {

constexpr int AREA_BANK = 2;
constexpr uint8_t SPRITE_ATTRIBUTES = 0x6B;
constexpr uint8_t SLOT_STATUS_COPY = 0x81;

uint8_t ram(uint16_t a) { return bus_read(a); }
void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(uint8_t slot, int off) { return static_cast<uint16_t>(game::EnemyTable + slot + off); }
uint16_t ext(uint8_t slot, int off) { return static_cast<uint16_t>(game::EnemyExtTable + slot + off); }

// How each slot's type routine ends: through the animation-and-motion path
// ($8000 slot of the area banks), the common end ($8006), or a return.
enum class End { animate, common, plain };
std::map<uint8_t, End> ending;
std::vector<std::string> events;      // type routines, motion, drawing, in order

void type_routine() {
    ROUTINE();
    const uint8_t slot = cpu.x;
    events.push_back("type " + std::to_string(slot) + " status " + std::to_string(ram(SLOT_STATUS_COPY)));
    switch (ending[slot]) {
        case End::animate: cpu.a = 5; return jmp_to(func_F410);
        case End::common: return jmp_to(func_F416);
        case End::plain: return rts();
    }
}

void motion_8058() {
    ROUTINE();
    events.push_back("motion " + std::to_string(ram(game::ObjectSlot)));
    return rts();
}

// The enemy drawer, seen as it starts with the slot and colour it is handed.
void drawer_entered(const char*) {
    events.push_back("draw " + std::to_string(cpu.ram[game::ObjectSlot]) + " colour " +
                     std::to_string(cpu.ram[SPRITE_ATTRIBUTES]));
}

int bail_records() {
    const std::string text = testsupport::read_file("bail_trace.log");
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines > 0 ? lines - 1 : 0;  // less the header
}

class SlotUpdate : public ::testing::Test {
protected:
    void SetUp() override { start(image()); }
    // The kinds' motion bytes differ by kind; the area bank's own kind
    // routines read them.
    static testsupport::InesBuilder image() {
        testsupport::InesBuilder image;
        image.put(AREA_BANK, game::KindMotionTable, testsupport::distinct_bytes(16, 0x00, 0x04));
        return image;
    }
    void start(const testsupport::InesBuilder& image) {
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        use_rows(true);
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        follow::start({"func_DD8B"}, drawer_entered);
        cpu.s = 0xFD;
        cpu.a = 0xA7;
        cpu.x = 0x6D;
        cpu.y = 0x3B;
        events.clear();
        ending.clear();
    }
    void TearDown() override {
        follow::stop();
        testsupport::reset_runtime();
    }
    static void use_rows(bool with_type_routine) {
        std::vector<DispatchEntry> rows = {{0x8058, AREA_BANK, motion_8058, "motion_8058"}};
        if (with_type_routine) rows.push_back({0x95E5, AREA_BANK, type_routine, "type_routine"});
        testsupport::use_dispatch_entries(testsupport::program_rows_with(rows, {0x95E5}));  // the area's own type routine out
    }
    static void slot(uint8_t x, uint8_t status, uint8_t flags, End end, bool visible = true) {
        poke(ext(x, 0), status);
        poke(rec(x, 5), flags);
        ending[x] = end;
        // The on-screen test: row $80 with a margin of 8 on the shown name
        // table, or on the other one.
        poke(rec(x, 0), 0x80);
        poke(ext(x, 2), 0x08);
        poke(ext(x, 7), visible ? 0 : 1);
        poke(ext(x, 3), 0xF7);  // a frame that draws nothing
        poke(ext(x, 0x0E), static_cast<uint8_t>(1 + (x >> 4)));  // kinds 1-6
    }
    static void frame() {
        for (uint8_t x = 0; x <= 0x50; x += 0x10) {
            poke(rec(x, 4), 0x07);  // touched by the player, not hit
            poke(rec(x, 0x0E), 0x01);
            poke(rec(x, 5), static_cast<uint8_t>(ram(rec(x, 5)) & ~0x18));  // the range flags of the set-up
        }
        EXPECT_FALSE(jsr(0xCB2D, func_F345));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }

    testsupport::TempDir dir;
};

TEST_F(SlotUpdate, FourFrames) {
    slot(0x50, 1, 0x02, End::animate);
    slot(0x40, 2, 0x02, End::common);
    slot(0x30, 1, 0x00, End::plain, false);  // off screen: frozen
    slot(0x20, 3, 0x00, End::plain);         // worked on or off screen
    slot(0x10, 8, 0x00, End::plain);         // invalid: freed
    slot(0x00, 2, 0x00, End::plain, false);  // off screen: frozen, and the last slot
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        events.clear();
        poke(game::FrameCounter, static_cast<uint8_t>(f));
        frame();
        // A slot works when bit 0 of (slot number EOR FrameCounter) is 0; the
        // frozen slots keep their bit.
        std::vector<std::string> want;
        const bool work_50 = ((5 ^ f) & 1) == 0, work_40 = ((4 ^ f) & 1) == 0;
        want.push_back("type 80 status 1");
        want.push_back("motion 80");
        want.push_back("draw 80 colour 0");
        want.push_back("type 64 status 2");
        want.push_back("draw 64 colour 0");
        want.push_back("type 32 status 3");
        EXPECT_EQ(events, want);
        // The set-up (whose range test sets flags bits 3 and 4) runs on work frames only.
        EXPECT_EQ(ram(rec(0x50, 5)) & 0x18, work_50 ? 0x18 : 0);
        EXPECT_EQ(ram(rec(0x40, 5)) & 0x18, work_40 ? 0x18 : 0);
        EXPECT_EQ(ram(rec(0x30, 5)) & 0x18, 0);
        EXPECT_EQ((ram(rec(0x50, 5)) >> 6) & 1, work_50 ? 0 : 1);
        EXPECT_EQ((ram(rec(0x40, 5)) >> 6) & 1, work_40 ? 0 : 1);
        EXPECT_EQ((ram(rec(0x20, 5)) >> 6) & 1, ((2 ^ f) & 1));
        EXPECT_EQ(ram(rec(0x30, 5)) & 0x40, 0);
        EXPECT_EQ(ram(rec(0x00, 5)) & 0x40, 0);
        // The waiting slot's set-up (first on frame 1) takes the motion bits
        // of its kind: bits 3-2 of kind 6's byte $18 into bits 7-6.
        EXPECT_EQ(ram(ext(0x50, 0x0F)), f > 0 ? 0x80 : 0);
        // The common end cleared the contact fields of the drawn slots only.
        for (uint8_t x : {0x50, 0x40}) {
            EXPECT_EQ(ram(rec(x, 4)), 0);
            EXPECT_EQ(ram(rec(x, 0x0E)), 0);
        }
        for (uint8_t x : {0x30, 0x20, 0x00}) EXPECT_EQ(ram(rec(x, 4)), 0x07);
        EXPECT_EQ(ram(ext(0x10, 0)), 0);
        EXPECT_EQ(bail_records(), 2 * (f + 1));  // $30 and $00, each frame
    }
    EXPECT_EQ(ram(ext(0x30, 0)), 1);
    EXPECT_EQ(ram(ext(0x00, 0)), 2);
}

// An invalid status of the last slot stores SlotStatusCopy and frees it; a
// free slot still flips its rest bit and saves X and Y for the dispatch.
TEST_F(SlotUpdate, FreeAndInvalidSlots) {
    slot(0x00, 0x07, 0x00, End::plain);
    poke(game::FrameCounter, 1);
    frame();
    EXPECT_EQ(ram(ext(0x00, 0)), 0);
    EXPECT_EQ(ram(SLOT_STATUS_COPY), 7);
    EXPECT_TRUE(events.empty());
    poke(game::FrameCounter, 0);
    frame();  // all free: each slot flips its bit, status 0 dispatched to nothing
    for (uint8_t x = 0; x <= 0x50; x += 0x10) EXPECT_EQ((ram(rec(x, 5)) >> 6) & 1, ((x >> 4) & 1) ^ 0) << int(x);
    EXPECT_EQ(ram(SLOT_STATUS_COPY), 0);
    EXPECT_EQ(ram(game::JumpSaveX), 0x00);
    EXPECT_EQ(ram(game::JumpSaveY), 0x00);
    EXPECT_TRUE(events.empty());
}

// Status 2 with flags bit 5 on a work frame goes back to waiting with the
// kind's wait time; on a rest frame the bit is not looked at.
TEST_F(SlotUpdate, BackToWaiting) {
    testsupport::InesBuilder wait_times = image();
    wait_times.put(AREA_BANK, 0x96BB, testsupport::distinct_bytes(16, 0x20, 0x03));
    wait_times.put(AREA_BANK, 0x96BB + 3, {0x2A});
    start(wait_times);
    slot(0x40, 2, 0x22, End::plain);
    poke(ext(0x40, 0x0E), 3);
    poke(game::FrameCounter, 1);  // slot 4 rests
    frame();
    EXPECT_EQ(ram(ext(0x40, 0)), 2);
    poke(game::FrameCounter, 2);
    frame();
    EXPECT_EQ(ram(ext(0x40, 0)), 1);
    EXPECT_EQ(ram(rec(0x40, 9)), 0x2A);
}

// A waiting slot with its timer set counts it down on its work frames only
// (not on rest frames) and starts moving when it ends with the player in
// range; a timer of 0 is not counted.
TEST_F(SlotUpdate, WaitingSlotCountsItsTimer) {
    slot(0x40, 1, 0x02, End::plain);
    poke(rec(0x40, 9), 2);
    struct Step {
        uint8_t counter, timer, status;
    };
    for (const Step& k : {Step{0, 1, 1}, Step{1, 1, 1}, Step{2, 0, 2}}) {
        SCOPED_TRACE(int(k.counter));
        poke(game::FrameCounter, k.counter);
        frame();
        EXPECT_EQ(ram(rec(0x40, 9)), k.timer);
        EXPECT_EQ(ram(ext(0x40, 0)), k.status);
    }
    slot(0x40, 1, 0x02, End::plain);
    poke(rec(0x40, 9), 0);
    poke(game::FrameCounter, 0);
    frame();
    EXPECT_EQ(ram(rec(0x40, 9)), 0);
    EXPECT_EQ(ram(ext(0x40, 0)), 1);
}

// One slot by its status: the slot update does what the status's own
// routine does after the rest-frame bit, for every status with a routine
// (1-6), on a work frame and a rest frame, with every byte compared but
// the stack below S, where the two ways leave their own return addresses.
TEST_F(SlotUpdate, EachStatusRunsItsRoutine) {
    const RoutineFn handlers[] = {nullptr, func_F3BE, func_F3E6, func_F40D, func_F43E, func_F483, func_F4EE};
    constexpr uint8_t X = 0x20;
    auto set_up = [&](uint8_t status, uint8_t counter) {
        start(image());
        slot(X, status, 0x02, End::animate);
        poke(rec(X, 4), 0x00);
        poke(rec(X, 9), 2);
        poke(rec(X, 0x0B), 3);
        poke(rec(X, 0x0C), 1);
        poke(rec(X, 0x0D), 2);
        poke(ext(X, 6), 0x10);
        poke(game::FrameCounter, counter);
        poke(game::ObjectSlot, 0x50);
        poke(SLOT_STATUS_COPY, 0x99);
    };
    for (uint8_t status = 1; status <= 6; ++status)
        for (uint8_t counter : {0, 1}) {
            SCOPED_TRACE(int(status) * 16 + counter);
            set_up(status, counter);
            cpu.x = X;
            EXPECT_FALSE(jsr(0xF347, func_F351));
            const std::vector<std::string> via_update = events;
            std::vector<uint8_t> ram_after(cpu.ram, cpu.ram + 0x800);
            std::vector<uint8_t> cart_after(cart_ram.data, cart_ram.data + 0x2000);
            TearDown();

            set_up(status, counter);
            poke(game::ObjectSlot, X);
            cpu.x = X;
            EXPECT_FALSE(jsr(0xF35E, func_F3AA));
            poke(SLOT_STATUS_COPY, status);
            poke(game::JumpSaveX, X);  // the jump table's saves of X and Y (the status)
            poke(game::JumpSaveY, status);
            cpu.x = X;
            EXPECT_FALSE(jsr(0xF36E, handlers[status]));
            EXPECT_EQ(events, via_update);
            std::map<int, std::pair<int, int>> differ;  // address: by the update, by the routine
            for (int a = 0; a < 0x800; ++a)
                if ((a < 0x1C0 || a >= 0x200) && ram_after[static_cast<size_t>(a)] != cpu.ram[a])
                    differ[a] = {ram_after[static_cast<size_t>(a)], cpu.ram[a]};
            for (int a = 0; a < 0x2000; ++a)
                if (cart_after[static_cast<size_t>(a)] != cart_ram.data[a])
                    differ[0x6000 + a] = {cart_after[static_cast<size_t>(a)], cart_ram.data[a]};
            EXPECT_TRUE(differ.empty()) << testing::PrintToString(differ);
            TearDown();
        }
}

// The tougher variant's colour: $A3 when no colour is chosen yet; a chosen
// colour stays; a slot freed before the common end is not drawn and the $A3
// is left for whatever is drawn next.
TEST_F(SlotUpdate, TougherVariantColour) {
    struct Case {
        uint8_t status, attributes;
        std::vector<std::string> events;
        uint8_t attributes_after;
    };
    const Case cases[] = {
        {1, 0x00, {"draw 32 colour 163"}, 0x00},
        {1, 0xA0, {"draw 32 colour 160"}, 0x00},
        {0, 0x00, {}, 0xA3},
    };
    for (const Case& k : cases) {
        events.clear();
        poke(game::ObjectSlot, 0x20);
        poke(ext(0x20, 0), k.status);
        poke(rec(0x20, 0x0F), 0x80);
        poke(ext(0x20, 3), 0xF7);  // a frame that draws nothing
        poke(SPRITE_ATTRIBUTES, k.attributes);
        EXPECT_FALSE(jsr(0xD000, func_F416));
        EXPECT_EQ(events, k.events);
        EXPECT_EQ(ram(SPRITE_ATTRIBUTES), k.attributes_after);
        EXPECT_EQ(cpu.x, 0x20);
        EXPECT_EQ(cpu.a, 0);
    }
}

// Without a type routine in the mapped bank the jump counts as returned:
// the slot's work ends there, the later slots are still updated.
TEST_F(SlotUpdate, MissingTypeRoutine) {
    use_rows(false);
    slot(0x50, 3, 0x02, End::plain);
    slot(0x40, 3, 0x02, End::plain);
    poke(game::FrameCounter, 0);
    testsupport::capture_stdout();
    frame();
    testsupport::captured_stdout();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ram(SLOT_STATUS_COPY), 0);  // slot $00 (free) was reached
    EXPECT_EQ(bail_records(), 0);
}

}  // namespace
}  // namespace test_slot_update
