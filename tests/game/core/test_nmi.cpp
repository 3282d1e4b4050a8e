// The NMI routine and its sound step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/game/core/boot_harness.h"
#include "tests/support/support.h"

extern const DispatchList game_nmi_dispatch;

namespace {

using testsupport::BusAccess;

// Markers written to unmapped $5000-$5FFF so that the bus record shows when
// the stand-ins ran.
constexpr uint16_t TITLE_HOOK_MARK = 0x5001;  // value: A received
constexpr uint16_t SOUND_MARK = 0x5002;       // value: the mapped bank
constexpr uint16_t PALETTE_HOOK_MARK = 0x5003;

void title_hook() {
    ROUTINE();
    bus_write(TITLE_HOOK_MARK, cpu.a);
    return rts();
}

void palette_hook() {
    ROUTINE();
    bus_write(PALETTE_HOOK_MARK, 0);
    return rts();
}

void sound_entry() {
    ROUTINE();
    bus_write(SOUND_MARK, static_cast<uint8_t>(mapper_state.current_bank));
    return rts();
}

std::vector<DispatchEntry> test_rows() {
    std::vector<DispatchEntry> rows = {{0x8AC7, 0, palette_hook, "palette_hook"}};
    for (int8_t bank = 0; bank <= 5; ++bank) {
        rows.push_back({0x9A07, bank, title_hook, "title_hook"});
        rows.push_back({0xB3E4, bank, sound_entry, "sound_entry"});
    }
    return rows;
}

class Nmi : public ::testing::Test {
protected:
    void SetUp() override { fresh_console(); }
    void TearDown() override { testsupport::reset_runtime(); }

    // A blank image with the test rows, the shadows the NMI writes out and
    // a known OAM page: each case of a table starts from it.
    void fresh_console() {
        testsupport::load_image(testsupport::InesBuilder{});
        rows_ = testsupport::program_rows_with(test_rows());
        testsupport::use_dispatch_entries(rows_);
        cpu.ram[game::Mmc1ControlShadow] = 0x0E;
        cpu.ram[game::MirroringShadow] = 0x47;
        cpu.ram[game::PpuCtrlShadow] = 0x90;
        cpu.ram[game::PpuMaskShadow] = 0x1E;
        for (int k = 0; k < 256; ++k) cpu.ram[0x200 + k] = static_cast<uint8_t>(k ^ 0x5A);
        cpu.s = 0xF0;
    }

    static void set_registers(uint8_t a, uint8_t x, uint8_t y, uint8_t p) {
        cpu.a = a;
        cpu.x = x;
        cpu.y = y;
        cpu_split_p(p);
    }

    // Runs the routine as the runtime does (nmi_entry pushes the interrupt
    // frame and names the routine) and returns the bus accesses.
    static std::vector<BusAccess> run() {
        testsupport::bus_record_start();
        nmi_entry();
        return testsupport::bus_record_stop();
    }

    // Maps a PRG bank as the game does: five serial writes to the MMC1 PRG
    // register (the NMI's own control write keeps it).
    static void map_bank(int bank) {
        for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((bank >> k) & 1));
        ASSERT_EQ(mapper_state.current_bank, bank);
    }

    // A, X, Y and P as the interrupted code had them.
    static void expect_registers(uint8_t a, uint8_t x, uint8_t y, uint8_t p) {
        EXPECT_EQ(cpu.a, a);
        EXPECT_EQ(cpu.x, x);
        EXPECT_EQ(cpu.y, y);
        EXPECT_EQ(cpu_compose_p(), p);
    }

    static int first(const std::vector<BusAccess>& r, char kind, uint16_t addr) {
        for (size_t k = 0; k < r.size(); ++k)
            if (r[k].kind == kind && r[k].addr == addr) return static_cast<int>(k);
        return -1;
    }

    testsupport::TempDir dir_;
    std::vector<DispatchEntry> rows_;
};

TEST_F(Nmi, AfterAFinishedPassDoesTheScreenWorkInOrder) {
    cpu.ram[game::TitleMode] = 1;
    set_registers(0x12, 0x34, 0x56, 0xC3);
    const int depth = name_stack.depth;
    const testsupport::RamSnapshot before;
    const std::vector<BusAccess> r = run();

    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0], (BusAccess{'W', 0x2003, 0x00}));
    EXPECT_EQ(r[1], (BusAccess{'W', 0x4014, 0x02}));
    EXPECT_TRUE(std::equal(ppu_mem.oam, ppu_mem.oam + 256, cpu.ram + 0x200)) << "OAM DMA of page 2";

    const int hook = first(r, 'W', TITLE_HOOK_MARK);
    const int ctrl = first(r, 'W', 0x2000);
    const int mask = first(r, 'W', 0x2001);
    const int scroll = first(r, 'W', 0x2005);
    const int pads = first(r, 'W', 0x4016);
    const int sound = first(r, 'W', SOUND_MARK);
    ASSERT_GE(hook, 2) << "the title hook runs after the DMA";
    EXPECT_EQ(r[hook].value, 1) << "the hook gets A = TitleMode";
    ASSERT_GT(ctrl, hook);
    EXPECT_EQ(r[ctrl].value, 0x90);
    ASSERT_EQ(mask, ctrl + 1);
    EXPECT_EQ(r[mask].value, 0x1E);
    // The order of the whole pass: hook, control, mask, scroll, pads, sound.
    EXPECT_GT(scroll, mask);
    EXPECT_GT(pads, scroll);
    EXPECT_GT(sound, pads) << "the sound step follows the screen work";

    // The pad read with both pads idle: the repeat countdowns wrap, $01 is
    // left on pad 2.
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{0x01, 0x01},
                                                             {game::PadRepeatTimer, 0xFF},
                                                             {game::PadRepeatTimer + 1, 0xFF},
                                                             {game::NmiDoneFlag, 1}}));
    EXPECT_EQ(cpu.a, 0x12);
    EXPECT_EQ(cpu.x, 0x34);
    EXPECT_EQ(cpu.y, 0x56);
    EXPECT_EQ(cpu_compose_p(), 0xE3);
    EXPECT_EQ(cpu.s, 0xF0) << "the RTI pulled the interrupt frame";
    EXPECT_EQ(return_target, 0);
    EXPECT_EQ(name_stack.depth, depth);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("bail_trace.log")));
    EXPECT_EQ(dispatch_miss_info().miss_count, 0u);
}

TEST_F(Nmi, WithoutTitleModeTheHookIsNotCalled) {
    const std::vector<BusAccess> r = run();
    EXPECT_EQ(first(r, 'W', TITLE_HOOK_MARK), -1);
    EXPECT_EQ(first(r, 'W', PALETTE_HOOK_MARK), -1);
    EXPECT_GE(first(r, 'W', 0x2001), 0);
    EXPECT_GE(first(r, 'W', SOUND_MARK), 0);
    EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
}

// With the pass still running: only the DMA, the sound step and the play
// time; the write buffer, the string request, the registers and the pads
// are left for a later NMI.
TEST_F(Nmi, WhileThePassRunsOnlyDmaSoundAndPlayTime) {
    cpu.ram[game::NmiDoneFlag] = 1;
    cpu.ram[game::TitleMode] = 1;
    cpu.ram[game::PpuBufferReady] = 1;
    cpu.ram[game::PpuStringRequest] = 3;
    cpu.ram[game::PpuWriteBuffer] = 4;
    const uint8_t record[] = {0x20, 0x40, 0x01, 0x33, 0x00};
    std::copy(std::begin(record), std::end(record), cpu.ram + game::PpuWriteBuffer + 1);
    cpu.ram[game::PadHeld] = 0x80;
    input_state.pad1 = 0x01;
    set_registers(0xA5, 0x00, 0xFF, 0x00);
    const testsupport::RamSnapshot before;
    const std::vector<BusAccess> r = run();

    EXPECT_EQ(r[0], (BusAccess{'W', 0x2003, 0x00}));
    EXPECT_EQ(r[1], (BusAccess{'W', 0x4014, 0x02}));
    EXPECT_GE(first(r, 'W', SOUND_MARK), 0);
    for (const BusAccess& a : r) {
        const bool screen_or_pads = (a.addr >= 0x2000 && a.addr < 0x2008 && !(a.addr == 0x2003 && a.kind == 'W')) ||
                                    a.addr == 0x4016 || a.addr == 0x4017 || a.addr >= 0x8000 ||
                                    a.addr == TITLE_HOOK_MARK || a.addr == PALETTE_HOOK_MARK;
        EXPECT_FALSE(screen_or_pads) << a.kind << " $" << std::hex << a.addr;
    }
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));
    expect_registers(0xA5, 0x00, 0xFF, 0x20);
    EXPECT_EQ(cpu.s, 0xF0);
}

TEST_F(Nmi, RestoresEveryRegisterAndFlag) {
    struct Case {
        uint8_t a, x, y, p, done;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x00, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0xCF, 0}, {0x80, 0x01, 0x7F, 0x82, 1},
        {0x01, 0xFE, 0x02, 0x4D, 1}, {0x5A, 0xA5, 0x3C, 0x08, 0},
    };
    for (const Case& t : cases) {
        fresh_console();
        cpu.ram[game::NmiDoneFlag] = t.done;
        set_registers(t.a, t.x, t.y, t.p);
        nmi_entry();
        EXPECT_EQ(cpu.a, t.a);
        EXPECT_EQ(cpu.x, t.x);
        EXPECT_EQ(cpu.y, t.y);
        EXPECT_EQ(cpu_compose_p(), t.p | 0x20) << std::hex << int(t.p);
        EXPECT_EQ(cpu.s, 0xF0);
        EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
    }
}

TEST_F(Nmi, SoundStepRunsInTheMappedBank) {
    for (int bank = 0; bank <= 5; ++bank) {
        fresh_console();
        map_bank(bank);
        cpu.ram[game::NmiDoneFlag] = bank & 1;
        const std::vector<BusAccess> r = run();
        const int sound = first(r, 'W', SOUND_MARK);
        ASSERT_GE(sound, 0) << bank;
        EXPECT_EQ(r[sound].value, bank);
        EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
    }
}

// A bank without the sound driver's entry (bank 7 holds none): the miss is
// reported once and counts as the driver's return, so the NMI goes on with
// the play time, sets the flag and leaves the interrupted code's registers
// and stack as they were. Trap reports to the debugger and goes on the same
// way; fatal stops the program.
TEST_F(Nmi, MissingSoundEntryGoesOnWithThePlayTime) {
    static int debug_events;
    debug_events = 0;
    const auto saved_hook = runtime_hooks.debug_event;
    for (const int policy : {0, 2}) {
        fresh_console();
        map_bank(7);
        set_dispatch_miss_policy(policy);
        runtime_hooks.debug_event = [](const char*) { debug_events += 1; };
        cpu.ram[game::GameState] = 3;
        cpu.ram[game::FrameCounter] = 0;
        cart_ram.data[game::PlayTime - 0x6000] = 0x41;
        set_registers(0x11, 0x22, 0x33, 0xC3);
        const int depth = name_stack.depth;
        testsupport::capture_stdout();
        nmi_entry();
        const std::string out = testsupport::captured_stdout();
        runtime_hooks.debug_event = saved_hook;
        set_dispatch_miss_policy(0);

        EXPECT_NE(out.find("[Dispatch] MISS: no func for $B3E4 bank=7"), std::string::npos) << out;
        EXPECT_EQ(dispatch_miss_info().miss_count, 1u) << policy;
        EXPECT_EQ(debug_events, policy == 2 ? 1 : 0);
        EXPECT_EQ(cart_ram.data[game::PlayTime - 0x6000], 0x42) << "the play-time step ran";
        EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
        expect_registers(0x11, 0x22, 0x33, 0xE3);
        EXPECT_EQ(cpu.s, 0xF0);
        EXPECT_EQ(name_stack.depth, depth);
        EXPECT_EQ(return_target, 0);
        EXPECT_FALSE(std::filesystem::exists(dir_.file("bail_trace.log"))) << "no stack-check failure";
    }

    fresh_console();
    map_bank(7);
    set_dispatch_miss_policy(1);
    EXPECT_EXIT(nmi_entry(), testing::ExitedWithCode(1),
                "\\[runtime\\] FATAL: dispatch miss at \\$B3E4 \\(bank=7");
    set_dispatch_miss_policy(0);
}

// $C0F1: the routine from its call of the title hook on, with the caller's A
// and the flag not tested; the registers and P are pulled from what is
// stacked.
TEST_F(Nmi, EntryAtTheTitleHookCall) {
    cpu.ram[game::NmiDoneFlag] = 1;
    cpu.ram[game::TitleMode] = 0;
    const uint8_t stacked[] = {0x12, 0x34, 0xC3, 0x01, 0xAA, 0xBB, 0xCC};  // frame, then P, A, X, Y
    for (uint8_t b : stacked) {
        cpu.ram[0x100 + cpu.s] = b;
        cpu.s -= 1;
    }
    cpu.a = 0x77;
    testsupport::bus_record_start();
    func_C0F1();
    const std::vector<BusAccess> r = testsupport::bus_record_stop();
    const int hook = first(r, 'W', TITLE_HOOK_MARK);
    ASSERT_GE(hook, 0);
    EXPECT_EQ(r[hook].value, 0x77);
    EXPECT_GE(first(r, 'W', 0x2001), 0) << "the screen work follows";
    EXPECT_EQ(cpu.y, 0xCC);
    EXPECT_EQ(cpu.x, 0xBB);
    EXPECT_EQ(cpu.a, 0xAA);
    EXPECT_EQ(cpu_compose_p(), 0xE3) << "the RTI's P";
    EXPECT_EQ(return_target, 0x1234);
    EXPECT_EQ(cpu.s, 0xF0);
}

// $C0DA: P is not pushed but still pulled, so the routine leaves one byte
// higher than it came.
TEST_F(Nmi, EntryWithoutThePushOfP) {
    set_registers(0x11, 0x22, 0x33, 0x00);
    for (uint8_t b : {0x00, 0x00, 0x24}) {  // an interrupt frame
        cpu.ram[0x100 + cpu.s] = b;
        cpu.s -= 1;
    }
    func_C0DA();
    EXPECT_EQ(cpu.a, 0x11);
    EXPECT_EQ(cpu.x, 0x22);
    EXPECT_EQ(cpu.y, 0x33);
    EXPECT_EQ(cpu.s, 0xF1);
    EXPECT_EQ(cpu.ram[game::NmiDoneFlag], 1);
}

TEST(NmiDispatch, ListsEveryEntryPointOnce) {
    const std::set<std::tuple<uint16_t, int, std::string>> want = {
        {0xC0D9, -1, "func_C0D9"}, {0xC0DA, -1, "func_C0DA"}, {0xC0F1, -1, "func_C0F1"}, {0xFFD8, -1, "func_FFD8"}};
    std::set<std::tuple<uint16_t, int, std::string>> got;
    for (size_t k = 0; k < game_nmi_dispatch.count; ++k) {
        const DispatchEntry& e = game_nmi_dispatch.entries[k];
        got.insert({e.addr, e.bank, e.name});
    }
    EXPECT_EQ(got.size(), game_nmi_dispatch.count);
    EXPECT_EQ(got, want);
}

}  // namespace
