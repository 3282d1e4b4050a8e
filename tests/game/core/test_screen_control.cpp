// Screen and interrupt control: the shadows, the waits for the next NMI and
// game state 9.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/game/core/boot_harness.h"
#include "tests/support/support.h"

// Calls the screen-control routines directly and checks the RAM shadows, the PPU registers and the
// order of bus writes they leave. A routine that waits runs frames until an NMI has come, and that
// NMI copies the shadows to the registers, so the fixture must have NMIs switched on before such a
// call. As no return address is pushed first, the final return of each routine takes S from $F0 to
// $F2, which the tests use as proof of a balanced stack. The last test compares the module's
// dispatch table with a full list of its entry points.
extern const DispatchList game_screen_control_dispatch;

namespace test_screen_control {
namespace {

using testsupport::BusAccess;

// Does nothing but return, so a call to it leaves the RAM and register checks undisturbed.
void sound_entry() {
    ROUTINE();
    return rts();
}

// $B3E4 lies in the switchable window at $8000-$BFFF, so the address needs a row for each bank
// from 0 to 5 that may be mapped there.
std::vector<DispatchEntry> test_rows() {
    std::vector<DispatchEntry> rows;
    for (int8_t bank = 0; bank <= 5; ++bank) rows.push_back({0xB3E4, bank, sound_entry, "sound_entry"});
    return rows;
}

class ScreenControl : public ::testing::Test {
protected:
    void SetUp() override {
        // A wait whose NMI does not come would loop for good; the cap ends the test run instead.
        testsupport::cpu_alarm(20);  // processor-time cap for the waits
        testsupport::load_image(testsupport::InesBuilder{});
        rows_ = testsupport::program_rows_with(test_rows());
        testsupport::use_dispatch_entries(rows_);
        smoke_state.frames = INT_MAX;  // headless frames
        // These two shadows agree: bit 3 of $47 is 0, and so is bit 0 of $0E. The mirroring step
        // of an NMI therefore leaves the control shadow at $0E.
        cpu.ram[game::Mmc1ControlShadow] = 0x0E;
        cpu.ram[game::MirroringShadow] = 0x47;
        set_ctrl(0x80);
        cpu.s = 0xF0;
    }
    void TearDown() override {
        testsupport::cpu_alarm(0);
        testsupport::reset_runtime();
    }

    // PPUCTRL and its shadow: with bit 7 the frames deliver NMIs.
    static void set_ctrl(uint8_t value) {
        // Both must be set together. The register step of the next NMI writes the shadow to
        // PPUCTRL, so a shadow without bit 7 would turn the NMIs off again.
        cpu.ram[game::PpuCtrlShadow] = value;
        bus_write(0x2000, value);
    }

    // The recording also holds the accesses made by an NMI that comes while the routine waits, not
    // just the routine's own.
    static std::vector<BusAccess> record(void (*routine)()) {
        testsupport::bus_record_start();
        routine();
        return testsupport::bus_record_stop();
    }

    // Keeps the order of the recording, so front and back of the result are the first and last
    // write to the address.
    static std::vector<BusAccess> writes_to(const std::vector<BusAccess>& r, uint16_t addr) {
        std::vector<BusAccess> out;
        for (const BusAccess& a : r)
            if (a.kind == 'W' && a.addr == addr) out.push_back(a);
        return out;
    }

    testsupport::TempDir dir_;
    std::vector<DispatchEntry> rows_;
};

// The mask routines store the shadow and return after the next NMI, whose
// register step writes it to PPUMASK.
TEST_F(ScreenControl, MaskRoutinesStoreTheShadowAndWaitForTheNextNmi) {
    struct Case {
        const char* name;
        void (*fn)();
        uint8_t a, mask, want;
    };
    // Off clears bits 3 and 4, the background and sprite enables: $1E becomes $06 and $FF becomes
    // $E7. On sets bits 1 to 4, so even a shadow of 0 becomes $1E. C43D ignores the old shadow and
    // takes A as it is.
    const Case cases[] = {
        {"C439 off", func_C439, 0x00, 0x1E, 0x06}, {"C439 off keeps bits 0-2", func_C439, 0x00, 0xFF, 0xE7},
        {"C447 on", func_C447, 0x00, 0x06, 0x1E},  {"C447 on from 0", func_C447, 0x00, 0x00, 0x1E},
        {"C43D stores A", func_C43D, 0x18, 0x00, 0x18},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        cpu.ram[game::PpuMaskShadow] = t.mask;
        // A flag left at 1 by an earlier NMI would end the wait at once if the routine did not
        // clear it first; the frame count below shows that one more frame has run.
        cpu.ram[game::NmiDoneFlag] = 1;
        cpu.a = t.a;
        const uint64_t frames = frame_timing.callback_count;
        const int depth = name_stack.depth;
        t.fn();
        EXPECT_EQ(cpu.ram[game::PpuMaskShadow], t.want);
        EXPECT_EQ(ppu_regs.mask, t.want) << "written by the NMI";
        EXPECT_EQ(frame_timing.callback_count, frames + 1) << "returns after the next NMI";
        EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
        EXPECT_EQ(cpu.a, 1);
        EXPECT_EQ(cpu.s, 0xF2);
        EXPECT_EQ(name_stack.depth, depth);
    }
}

TEST_F(ScreenControl, WaitsClearTheFlagAndReturnAfterOneNmi) {
    // Two entries with the same result: neither stores to the mask shadow, unlike the mask
    // routines above.
    for (void (*wait)() : {func_C42C, func_C43F}) {
        SetUp();
        cpu.ram[game::NmiDoneFlag] = 1;  // a flag already set does not end the wait
        cpu.ram[game::PpuMaskShadow] = 0x1E;
        const uint64_t frames = frame_timing.callback_count;
        wait();
        EXPECT_EQ(frame_timing.callback_count, frames + 1);
        EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
        EXPECT_EQ(cpu.a, 1);
        EXPECT_EQ(cpu.ram[game::PpuMaskShadow], 0x1E) << "the mask is not touched";
        EXPECT_EQ(cpu.s, 0xF2);
    }
}

TEST_F(ScreenControl, ClearsTheNmiFlag) {
    cpu.ram[game::NmiDoneFlag] = 1;
    // The flag goes from 1 to 0 and no other byte may change; this entry clears without waiting.
    const testsupport::RamSnapshot before;
    func_C434();
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{game::NmiDoneFlag, 0}}));
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(cpu.z, 1);
    EXPECT_EQ(cpu.s, 0xF2);
}

// The NMI's register step: PPUCTRL, then PPUMASK, then the mirroring write to
// the MMC1 control register.
TEST_F(ScreenControl, RegisterStepWritesControlMaskThenMirroring) {
    // All three shadows differ from the fixture's values, so a write of an old value would show.
    cpu.ram[game::PpuCtrlShadow] = 0x91;
    cpu.ram[game::PpuMaskShadow] = 0x16;  // bit 3 clear, unlike the mirroring shadow
    cpu.ram[game::MirroringShadow] = 0x4F;
    // The routine uses $00 as a work byte; a start value of $55 makes its final 1 visible as a
    // change. That 1 is bit 3 of $4F, which then turns the control shadow from $0E to $0F.
    cpu.ram[0x00] = 0x55;
    const testsupport::RamSnapshot before;
    const std::vector<BusAccess> r = record(func_C44D);
    // The mirroring bit (bit 3 of the shadow) into the control shadow.
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x00, 0x01}, {game::Mmc1ControlShadow, 0x0F}}));
    // One write each to PPUCTRL and PPUMASK, plus five to the MMC1, which takes its control value
    // one bit per write. The check also guards the indexing below.
    ASSERT_GE(r.size(), 7u);
    EXPECT_EQ(r[0], (BusAccess{'W', 0x2000, 0x91}));
    EXPECT_EQ(r[1], (BusAccess{'W', 0x2001, 0x16}));
    EXPECT_EQ(writes_to(r, 0x8000).size(), 5u);
    for (size_t k = 2; k < r.size(); ++k) EXPECT_FALSE(r[k].addr == 0x2000 || r[k].addr == 0x2001);
    EXPECT_EQ(cpu.s, 0xF2);
}

TEST_F(ScreenControl, LoneReturnChangesNothing) {
    cpu.a = 0x12;
    cpu.x = 0x34;
    cpu.y = 0x56;
    // The status byte comes back as $E3 because bit 5 has no flag behind it and reads as 1 when
    // the byte is put together.
    cpu_split_p(0xC3);
    const std::vector<BusAccess> r = record(func_C45C);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(cpu.a, 0x12);
    EXPECT_EQ(cpu.x, 0x34);
    EXPECT_EQ(cpu.y, 0x56);
    EXPECT_EQ(cpu_compose_p(), 0xE3);
    EXPECT_EQ(cpu.s, 0xF2);
}

// Screen off with a wait, then NMI off: the mask reaches PPUMASK in the NMI
// before PPUCTRL loses bit 7; bits 0-6 of the control shadow stay.
TEST_F(ScreenControl, ScreenAndNmiOff) {
    // Bit 7 has to be on at the start, as the wait for the mask ends only with an NMI. Were the
    // NMI switched off before the wait, the routine would not return.
    set_ctrl(0x9C);
    cpu.ram[game::PpuMaskShadow] = 0x1E;
    const uint64_t frames = frame_timing.callback_count;
    const std::vector<BusAccess> r = record(func_C45D);
    EXPECT_EQ(frame_timing.callback_count, frames + 1);
    EXPECT_EQ(cpu.ram[game::PpuMaskShadow], 0x06);
    EXPECT_EQ(cpu.ram[game::PpuCtrlShadow], 0x1C);
    EXPECT_EQ(ppu_regs.ctrl, 0x1C);
    EXPECT_EQ(ppu_regs.mask, 0x06);
    const std::vector<BusAccess> ctrl = writes_to(r, 0x2000);
    // Two writes are expected at least: $9C from the shadow during the NMI, then $1C from the
    // routine itself.
    ASSERT_GE(ctrl.size(), 2u);
    EXPECT_EQ(ctrl.front().value, 0x9C) << "the NMI's register step";
    EXPECT_EQ(ctrl.back().value, 0x1C);
    EXPECT_EQ(r.back(), ctrl.back()) << "NMI off is the last write";
    EXPECT_EQ(cpu.s, 0xF2);
}

TEST_F(ScreenControl, ControlWritesAtOnce) {
    struct Case {
        const char* name;
        void (*fn)();
        uint8_t a, shadow;
        uint8_t want_shadow;
        int want_ctrl;  // -1: PPUCTRL not written
    };
    // C47D clears bits 7 and 2 of the shadow and ignores A: $94 becomes $10 and $FF becomes $7B.
    // C481 stores A in both the shadow and PPUCTRL, while C484 stores the shadow alone.
    const Case cases[] = {
        {"C47D", func_C47D, 0xC3, 0x94, 0x10, 0x10}, {"C47D all", func_C47D, 0xC3, 0xFF, 0x7B, 0x7B},
        {"C47D none", func_C47D, 0xC3, 0x04, 0x00, 0x00}, {"C481", func_C481, 0xA5, 0x00, 0xA5, 0xA5},
        {"C484", func_C484, 0x33, 0x00, 0x33, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        cpu.ram[game::PpuCtrlShadow] = t.shadow;
        cpu.a = t.a;
        cpu.x = 0x37;  // nothing here is indexed: X and Y pass through
        cpu.y = 0x5C;
        const testsupport::RamSnapshot before;
        const std::vector<BusAccess> r = record(t.fn);
        EXPECT_EQ(cpu.x, 0x37);
        EXPECT_EQ(cpu.y, 0x5C);
        EXPECT_EQ(before.changes(), before.differing({{game::PpuCtrlShadow, t.want_shadow}}));
        if (t.want_ctrl < 0) {
            EXPECT_TRUE(r.empty());
        } else {
            // Exactly one access: the control routines write at once and neither wait nor read the
            // status.
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0], (BusAccess{'W', 0x2000, static_cast<uint8_t>(t.want_ctrl)}));
        }
        EXPECT_EQ(cpu.s, 0xF2);
    }
}

// NMI on once the vertical-blank flag reads clear.
TEST_F(ScreenControl, NmiOnAfterTheVerticalBlankFlagReadsClear) {
    for (bool vblank : {false, true}) {
        SCOPED_TRACE(vblank);
        SetUp();
        // NMIs start switched off, with another control bit set, so the result $90 shows bit 7
        // added and bit 4 kept.
        set_ctrl(0x10);
        if (vblank) ppu_regs.status |= 0x80;
        const std::vector<BusAccess> r = record(func_C487);
        int reads = 0;
        for (const BusAccess& a : r) reads += a.kind == 'R' && a.addr == 0x2002;
        // Reading $2002 clears its bit 7. With the flag set, the first read still sees it and the
        // second finds it clear, so two reads are needed; otherwise one is enough. Switching NMIs
        // on while the flag is set would raise an NMI at once.
        EXPECT_EQ(reads, vblank ? 2 : 1);
        EXPECT_EQ(writes_to(r, 0x2000).size(), 1u);
        EXPECT_EQ(ppu_regs.ctrl, 0x90);
        EXPECT_EQ(cpu.ram[game::PpuCtrlShadow], 0x90);
        EXPECT_EQ(cpu.s, 0xF2);
    }
}

// Game state 9: when SlowTimer has run out, the next state, with the area's
// music request first unless that state is 4 or 6.
TEST_F(ScreenControl, DelayedStateChange) {
    struct Case {
        uint8_t timer, next, want_state;
        bool music;
    };
    // A timer of 1 or $FF leaves state 9 in place, so only 0 counts as run out and bit 7 has no
    // special meaning here. With the timer at 0, states 4 and 6 are entered without the music
    // request, and the neighbours 3 and 5 with it.
    const Case cases[] = {
        {0, 4, 4, false}, {0, 6, 6, false}, {0, 3, 3, true}, {0, 0, 0, true}, {0, 5, 5, true},
        {1, 3, 9, false}, {0xFF, 4, 9, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.timer) + " " + std::to_string(t.next));
        SetUp();
        // A special room not yet announced: the music request is $20 and
        // SpecialRoomState turns $81.
        cpu.ram[game::SpecialRoomState] = 0x01;
        cpu.ram[game::SoundRequests + 5] = 0x00;
        cpu.ram[0x0320] = 0x00;  // no lift ride
        cpu.ram[game::GameState] = 9;
        cpu.ram[game::SlowTimer] = t.timer;
        cpu.ram[game::NextGameState] = t.next;
        // Taken after all the inputs are stored, so only the routine's own writes count. In the
        // cases without music or a state change the expected bytes equal the old ones, and
        // differing leaves them out.
        const testsupport::RamSnapshot before;
        func_C494();
        EXPECT_EQ(before.changes(), before.differing({{game::GameState, t.want_state},
                                                      {game::SoundRequests + 5, static_cast<uint8_t>(t.music ? 0x20 : 0x00)},
                                                      {game::SpecialRoomState, static_cast<uint8_t>(t.music ? 0x81 : 0x01)}}));
        EXPECT_EQ(cpu.s, 0xF2);
    }
}

TEST_F(ScreenControl, StateStoreEntries) {
    // C4A5 fetches the new state from NextGameState, while C4A7 stores whatever A holds.
    cpu.ram[game::NextGameState] = 7;
    func_C4A5();
    EXPECT_EQ(cpu.ram[game::GameState], 7);

    cpu.a = 2;
    func_C4A7();
    EXPECT_EQ(cpu.ram[game::GameState], 2);

    // $84A7 with bank 7 at $8000: the same store.
    for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((7 >> k) & 1));
    // The row for $84A7 is listed for bank 7 alone, so the call below depends on this mapping.
    ASSERT_EQ(mapper_state.current_bank, 7);
    cpu.a = 5;
    EXPECT_EQ(dispatch_address(0x84A7), 1);
    EXPECT_EQ(cpu.ram[game::GameState], 5);
}

TEST(ScreenControlDispatch, ListsEveryEntryPointOnce) {
    // Bank -1 marks the rows at $C000 and above, which are not tied to a switchable bank.
    // func_C4A7 stands twice, under two different addresses, so both rows are needed.
    const std::set<std::tuple<uint16_t, int, std::string>> want = {
        {0xC42C, -1, "func_C42C"}, {0xC434, -1, "func_C434"}, {0xC439, -1, "func_C439"},
        {0xC43D, -1, "func_C43D"}, {0xC43F, -1, "func_C43F"}, {0xC447, -1, "func_C447"},
        {0xC44D, -1, "func_C44D"}, {0xC45C, -1, "func_C45C"}, {0xC45D, -1, "func_C45D"},
        {0xC47D, -1, "func_C47D"}, {0xC481, -1, "func_C481"}, {0xC484, -1, "func_C484"},
        {0xC487, -1, "func_C487"}, {0xC494, -1, "func_C494"}, {0xC4A5, -1, "func_C4A5"},
        {0xC4A7, -1, "func_C4A7"}, {0x84A7, 7, "func_C4A7"},
    };
    std::set<std::tuple<uint16_t, int, std::string>> got;
    for (size_t k = 0; k < game_screen_control_dispatch.count; ++k) {
        const DispatchEntry& e = game_screen_control_dispatch.entries[k];
        got.insert({e.addr, e.bank, e.name});
    }
    // A set drops equal rows, so a row listed twice in the table would make the set smaller than
    // the count, which the comparison of the sets alone would miss.
    EXPECT_EQ(got.size(), game_screen_control_dispatch.count);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace test_screen_control
