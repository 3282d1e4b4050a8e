// Enemy slots $60-$B0: a movement script over several frames (plain and
// mirrored, zero counts passed over, the restart), a script with no pair to
// apply (bounded), a blocked scripted object, a hit, the end animation, the
// release of an object off screen at its last drawing.
#include <gtest/gtest.h>

#include <cstring>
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

namespace test_upper_slots {
namespace {

constexpr int AREA_BANK = 1;
constexpr uint8_t SLOT = 0x70;

uint8_t ram(uint16_t a) { return bus_read(a); }
void poke(uint16_t a, uint8_t v) { bus_write(a, v); }
uint16_t rec(int off) { return static_cast<uint16_t>(game::EnemyTable + SLOT + off); }
uint16_t ext(int off) { return static_cast<uint16_t>(game::EnemyExtTable + SLOT + off); }

std::vector<std::string> draws;

// The enemy drawer, seen as it starts with the slot and its animation.
void drawer_entered(const char*) {
    const uint8_t slot = cpu.ram[game::ObjectSlot];
    draws.push_back("draw " + std::to_string(slot) + " anim " +
                    std::to_string(cart_ram.data[game::EnemyExtTable + slot + 5 - 0x6000]));
}

class UpperSlots : public ::testing::Test {
protected:
    // Scripts 0 and 1 at $9800, or script 1 at $9940 when given.
    void start(const std::vector<uint8_t>& script, const std::vector<uint8_t>& script1 = {}) {
        testsupport::InesBuilder image;
        if (script1.empty())
            image.put(AREA_BANK, 0x97A7, {0x00, 0x98, 0x00, 0x98});
        else
            image.put(AREA_BANK, 0x97A7, {0x00, 0x98, 0x40, 0x99});
        image.put(AREA_BANK, 0x9800, script);
        if (!script1.empty()) image.put(AREA_BANK, 0x9940, script1);
        image.put(AREA_BANK, 0x95DC, {0x5C, 0x00, 0x00, 0x00, 0x60, 0x61, 0x62, 0x63});
        image.put(AREA_BANK, 0x9A10, {0x21, 0x22, 0x23, 0xFF});  // frame lists
        image.put(AREA_BANK, 0x9A5C, {0x31, 0x32, 0xFF});
        // Frames $00-$3F: half sizes 8 and no pieces (their pointers at
        // $9B00 by $41, the placement pointer at $9B80 by $45).
        for (int f = 0; f < 0x40; ++f) image.put(AREA_BANK, static_cast<uint16_t>(0x9B00 + 2 * f), {0x90, 0x9B});
        image.put(AREA_BANK, 0x9B80, {0x90, 0x9B});
        image.put(AREA_BANK, 0x9B90, {0x00, 0x08, 0x08, 0xFF});
        testsupport::load_image(image);
        mapper_set_current_bank(AREA_BANK);
        std::memset(cart_ram.data + (game::EnemyExtTable - 0x6000), 0, 256);
        follow::start({"func_DD8B"}, drawer_entered);
        cpu.s = 0xFD;
        cpu.a = 0xA7;
        cpu.x = 0x6D;
        cpu.y = 0x3B;
        draws.clear();
        poke(game::EnemyFrameListPointer, 0x00);
        poke(game::EnemyFrameListPointer + 1, 0x9A);
        poke(0x41, 0x00);
        poke(0x42, 0x9B);
        poke(0x45, 0x80);
        poke(0x46, 0x9B);
        poke(game::ScrollDirection, 0);
        poke(game::AreaNumber, 1);
        poke(ext(0), 2);
        poke(rec(0), 100);
        poke(rec(1), 100);
        poke(rec(5), 0x02);
        poke(rec(8), 0);
        poke(rec(9), 0);
        poke(rec(0x0A), 0);
        poke(ext(5), 0x44);
    }
    void TearDown() override {
        follow::stop();
        testsupport::reset_runtime();
    }
    static void frame() {
        EXPECT_FALSE(jsr(0xCB45, func_F93B));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
};

TEST_F(UpperSlots, ScriptOverSixFrames) {
    struct Step {
        int row, column;
    };
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        start({3, 0x11, 2, 0x07, 0xFF});
        poke(rec(0x0A), mirrored ? 1 : 0);
        const int h = mirrored ? -1 : 1;
        const std::vector<Step> want = {{101, 100 + h},     {102, 100 + 2 * h}, {103, 100 + 3 * h},
                                        {103, 100 + 10 * h}, {103, 100 + 17 * h}, {104, 100 + 18 * h}};
        for (size_t f = 0; f < want.size(); ++f) {
            frame();
            EXPECT_EQ(ram(rec(0)), want[f].row) << f;
            EXPECT_EQ(ram(rec(1)), static_cast<uint8_t>(want[f].column)) << f;
        }
        EXPECT_EQ(ram(ext(0)), 2);
        // Script 0 moving down takes the animation start $95E0 + selector.
        EXPECT_EQ(ram(ext(5)), mirrored ? 0x61 : 0x60);
        EXPECT_EQ(draws.size(), 6u);
    }
}

TEST_F(UpperSlots, ZeroCountsArePassedOver) {
    start({0, 0x22, 1, 0x10, 0xFF});
    frame();
    EXPECT_EQ(ram(rec(0)), 101);
    EXPECT_EQ(ram(rec(1)), 100);
    EXPECT_EQ(ram(rec(8)), 2);
}

// A script with no pair to apply: the step is bounded, the frame's speeds
// are 0, and the move and the drawing still run.
TEST_F(UpperSlots, ScriptWithoutACountIsBounded) {
    start({0, 0x11, 0xFF});
    poke(rec(2), 5);
    poke(rec(3), 5);
    upper_slots_script_reported = false;  // another test of this process may have had it said
    testsupport::capture_stderr();
    frame();
    frame();
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(ram(rec(0)), 100);
    EXPECT_EQ(ram(rec(1)), 100);
    EXPECT_EQ(ram(rec(2)), 0);
    EXPECT_EQ(ram(rec(3)), 0);
    EXPECT_EQ(draws.size(), 2u);
    EXPECT_NE(err.find("movement script"), std::string::npos);
    EXPECT_EQ(err.find("movement script"), err.rfind("movement script"));  // reported once
}

// A solid byte under the object: the end animation for 10 frames (status
// 4), then released; a hit in the same frame still ends in status 4.
TEST_F(UpperSlots, BlockedHitAndEndAnimation) {
    for (bool hit : {false, true}) {
        SCOPED_TRACE(hit);
        start({5, 0x11, 0xFF});
        poke(rec(4), hit ? 0x04 : 0x00);
        poke(static_cast<uint16_t>(0x6000 + (100 >> 3) * 32 + (100 >> 3)), 0x9F);
        frame();
        EXPECT_EQ(ram(ext(0)), 4);
        EXPECT_EQ(ram(rec(9)), 10);
        EXPECT_EQ(ram(ext(5)), 0x62);
        EXPECT_EQ(ram(rec(0)), 100);
        int frames = 0;
        while (ram(ext(0)) == 4 && frames < 20) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 10);
        EXPECT_EQ(draws.size(), 11u);  // drawn in the frame of its release too
    }
}

// A hit destroys the object: status 5 in that frame (the move still runs),
// then one more drawing with the destruction animation, then free.
TEST_F(UpperSlots, HitThenDestroyed) {
    start({5, 0x11, 0xFF});
    poke(rec(4), 0x20);
    frame();
    EXPECT_EQ(ram(ext(0)), 5);
    EXPECT_EQ(ram(rec(0)), 101);
    EXPECT_EQ(ram(rec(4)), 0);
    draws.clear();
    frame();
    EXPECT_EQ(ram(ext(0)), 0);
    EXPECT_EQ(draws, std::vector<std::string>{"draw 112 anim 92"});
    draws.clear();
    frame();
    EXPECT_TRUE(draws.empty());
}

// The animation steps once a frame in every status (delay reload 1): the
// frame list at $9A10 wraps at its end marker; status 5 first starts the
// destruction list at $95DC's index $5C.
TEST_F(UpperSlots, AnimationStepsEveryFrame) {
    struct Case {
        uint8_t status;
        std::vector<uint8_t> frames;
        uint8_t index_after;
    };
    const Case cases[] = {{1, {0x21, 0x22, 0x23, 0x21, 0x22}, 0x12},
                          {2, {0x21, 0x22, 0x23, 0x21, 0x22}, 0x12},
                          {4, {0x21, 0x22, 0x23}, 0x13},
                          {5, {0x31}, 0x5D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        start({5, 0x01, 0xFF});
        poke(game::EnemyFrameListPointer, 0x00);
        poke(game::EnemyFrameListPointer + 1, 0x9A);
        poke(ext(0), c.status);
        poke(ext(5), 0x10);
        poke(ext(6), 0x10);
        poke(rec(9), 10);
        std::vector<uint8_t> frames;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            frame();
            frames.push_back(ram(ext(3)));
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(ram(ext(6)), c.index_after);
        EXPECT_EQ(ram(ext(4)), 1) << "frame_delay";
    }
}

// Status 1 moves by its own speeds: a solid byte under it destroys it
// (status 5, not moved, drawn); a move off the play field releases it
// undrawn. Status 2 released by its move is not drawn either.
TEST_F(UpperSlots, StoppedOrReleasedByTheMove) {
    struct Case {
        const char* what;
        uint8_t status, row, tile, scroll, status_after, row_after;
        size_t draws;
    };
    const Case cases[] = {
        {"status 1 passes", 1, 100, 0xA0, 0, 1, 102, 1},
        {"status 1 on a solid byte", 1, 100, 0x9F, 0, 5, 100, 1},
        {"status 1 off the field", 1, 0xEF, 0xA0, 2, 0, 0xEF, 0},
        {"status 2 off the field", 2, 0xEF, 0xA0, 2, 0, 0xEF, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start({5, 0x11, 0xFF});
        poke(ext(0), k.status);
        poke(rec(0), k.row);
        poke(rec(2), 2);
        poke(rec(3), 0);
        poke(rec(9), 7);
        poke(game::ScrollDirection, k.scroll);
        poke(static_cast<uint16_t>(0x6000 + (k.row >> 3) * 32 + (100 >> 3)), k.tile);
        frame();
        EXPECT_EQ(ram(ext(0)), k.status_after);
        EXPECT_EQ(ram(rec(0)), k.row_after);
        EXPECT_EQ(ram(rec(1)), 100);
        EXPECT_EQ(draws.size(), k.draws);
        TearDown();
    }
}

// Selectors 2 and 3 take script 1 (the table's second word); 3 is mirrored,
// its column amounts negated by the core's $C3D4, 0 as well; neither is
// script 0, so moving down keeps the animation start. Blocked, selector 2
// takes the second end animation ($95E3).
TEST_F(UpperSlots, SecondScriptBySelectorTwoAndThree) {
    struct Step {
        int row, column;
    };
    for (uint8_t selector : {2, 3}) {
        SCOPED_TRACE(int(selector));
        start({3, 0x11, 0xFF}, {2, 0x07, 1, 0x10, 0xFF});
        poke(rec(0x0A), selector);
        const int h = selector == 3 ? -1 : 1;
        const std::vector<Step> want = {{100, 100 + 7 * h}, {100, 100 + 14 * h}, {101, 100 + 14 * h}};
        for (size_t f = 0; f < want.size(); ++f) {
            frame();
            EXPECT_EQ(ram(rec(0)), want[f].row) << f;
            EXPECT_EQ(ram(rec(1)), static_cast<uint8_t>(want[f].column)) << f;
            EXPECT_EQ(ram(rec(3)), static_cast<uint8_t>(f < 2 ? 7 * h : 0)) << f;
        }
        EXPECT_EQ(ram(rec(8)), 2);
        EXPECT_EQ(ram(ext(5)), 0x44);
    }
    start({5, 0x11, 0xFF}, {5, 0x11, 0xFF});
    poke(rec(0x0A), 2);
    poke(static_cast<uint16_t>(0x6000 + (100 >> 3) * 32 + (100 >> 3)), 0x9F);
    frame();
    EXPECT_EQ(ram(ext(0)), 4);
    EXPECT_EQ(ram(rec(9)), 10);
    EXPECT_EQ(ram(ext(5)), 0x63);
}

// Off screen at its last drawing: released before its status is looked at;
// an end animation on the empty frame is released at once.
TEST_F(UpperSlots, Releases) {
    start({5, 0x11, 0xFF});
    poke(ext(0), 1);
    poke(rec(5), 0x00);
    frame();
    EXPECT_EQ(ram(ext(0)), 0);
    EXPECT_TRUE(draws.empty());

    start({5, 0x11, 0xFF});
    poke(ext(0), 4);
    poke(ext(3), 0xF7);
    poke(rec(9), 5);
    frame();
    EXPECT_EQ(ram(ext(0)), 0);
    EXPECT_EQ(draws.size(), 1u);
}

// The script step's later entries, as the room builder's computed jumps
// reach them: each entered with what the instructions from the status-2
// entry $F991 before it leave on one script's path ends as $F991 does: the
// same RAM outside the stack page, A/X/Y and the drawings.
struct ScriptEntry {
    uint16_t label;
    RoutineFn entry;
    std::vector<uint8_t> script;
    uint8_t pair, timer;
    bool solid;
};
const ScriptEntry* script_entry;

void script_before() {
    const uint16_t stop = script_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    EXPECT_FALSE(jsr(0xF991, func_FA5B));
    lda_absx(game::EnemyTable + 0x0A);
    and_imm(0xFE);
    tay();
    lda_absy(0x97A7);
    UNTIL(0xF99D)
    sta_zp(0x0A);
    lda_absy(0x97A8);
    sta_zp(0x0B);
    ldy_absx(game::EnemyTable + 0x08);
    lda_indy(0x0A);
    cmp_imm(0xFF);
    if (!bne()) {
        sta_absx(game::EnemyTable + 0x08);
        UNTIL(0xF9B0)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    cmp_absx(game::EnemyTable + 0x09);
    if (!bne()) {
        UNTIL(0xF984)
        inc_absx(game::EnemyTable + 0x08);
        UNTIL(0xF987)
        ADD_FAILURE() << "no label " << stop;
        return;
    }
    inc_absx(game::EnemyTable + 0x09);
    iny();
    UNTIL(0xF9BC)
    lda_indy(0x0A);
    EXPECT_FALSE(jsr_dispatch(0xF9BE, 0x8296));
    ldx_zp(game::ObjectSlot);
    sta_absx(game::EnemyTable + 0x02);
    lda_indy(0x0A);
    EXPECT_FALSE(jsr_dispatch(0xF9C8, 0x832F));
    ldx_zp(game::ObjectSlot);
    sta_absx(game::EnemyTable + 0x03);
    UNTIL(0xF9D0)
    tay();
    UNTIL(0xF9D1)
    // Script 0, not mirrored, moving down, stopped by a solid byte.
    lda_absx(game::EnemyTable + 0x0A);
    lsr_a();
    ldy_absx(game::EnemyTable + 0x0A);
    cpy_imm(0x02);
    lda_absx(game::EnemyTable + 0x02);
    lda_absy(0x95E0);
    sta_absx(game::EnemyExtTable + 0x05);
    EXPECT_FALSE(jsr(0xF9F2, func_FA1E));
    ldx_zp(game::ObjectSlot);
    lda_absx(game::EnemyExtTable + 0x00);
    lda_absx(game::EnemyTable + 0x0A);
    cmp_imm(0x02);
    lda_imm(0x00);
    rol_a();
    tay();
    lda_absy(0x95E2);
    EXPECT_FALSE(jsr(0xFA0A, func_F68D));
    EXPECT_FALSE(jsr(0xFA0D, func_F518));
    UNTIL(0xFA10)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_script() {
    ROUTINE();
    script_before();
    return jmp_to(script_entry->entry);
}

TEST_F(UpperSlots, ScriptLaterEntriesEndAsTheStatusTwoEntry) {
    const std::vector<uint8_t> script = {3, 0x11, 2, 0x07, 0xFF};
    const ScriptEntry entries[] = {
        {0xF984, func_F984, script, 0, 3, false},
        {0xF987, func_F987, script, 0, 3, false},
        {0xF99D, func_F99D, script, 0, 1, false},
        {0xF9B0, func_F9B0, script, 4, 0, false},
        {0xF9BC, func_F9BC, script, 2, 1, false},
        {0xF9D0, func_F9D0, script, 0, 1, false},
        {0xF9D1, func_F9D1, script, 2, 0, false},
        {0xFA10, func_FA10, {5, 0x11, 0xFF}, 0, 0, true},
    };
    for (const ScriptEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label);
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
            std::vector<std::string> draws;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            start(e.script);
            poke(rec(8), e.pair);
            poke(rec(9), e.timer);
            if (e.solid) poke(static_cast<uint16_t>(0x6000 + (100 >> 3) * 32 + (100 >> 3)), 0x9F);
            poke(game::ObjectSlot, SLOT);
            script_entry = &e;
            cpu.x = SLOT;
            EXPECT_FALSE(jsr(0xF95D, routine));
            EXPECT_EQ(cpu.s, 0xFD);
            EXPECT_EQ(name_stack.depth, 0);
            End end{{}, cpu.a, cpu.x, cpu.y, draws};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(func_F991);
        const End got = end_from(enter_script);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.draws, want.draws);
        EXPECT_EQ(want.draws.size(), 1u);
    }
}

}  // namespace
}  // namespace test_upper_slots
