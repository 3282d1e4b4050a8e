// Control flow of translated routines: branches, loops, JMP, JSR, RTS, RTI,
// BRK, transfers, the jump-table call, multi-entry bodies and the name stack;
// and an NMI that runs inside an instruction's cycle charge.
#include <gtest/gtest.h>

#include <array>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/runtime/ops_checks.h"
#include "tests/support/support.h"

namespace test_ops_flow {
namespace {

using opscheck::charged;
using opscheck::Charge;
using opscheck::flags_text;
using opscheck::set_flags;

using testsupport::TempDir;

// Filled by the routines under test, either with their name stack or with a "resumed" marker, so a
// test can check both which code ran and in what order. SetUp empties it.
std::vector<std::string> trail;

// The name stack, outermost first.
std::string names_now() {
    // A call from func_C100 to func_C200 reads "func_C100>func_C200"; an empty stack gives an
    // empty string.
    std::string s;
    for (int k = 0; k < name_stack.depth; ++k) s += (k ? ">" : "") + std::string(name_stack.names[k]);
    return s;
}

// Calls a routine as a JSR at $D000 of the test would; true when S came back changed.
bool call(RoutineFn routine) { return jsr(0xD000, routine); }

// Loop instrumentation: counts the watchdog ticks since the last probe by
// keeping a vertical blank pending, which a tick delivers.
int ticks;
// A pending flag found clear means a tick delivered the blank since the last probe, so it is
// counted and the flag is set again. The test has to set the flag before the loop starts, or the
// first probe would count a tick that never happened.
void tick_probe() {
    if (!frame_timing.vblank_pending) ++ticks;
    frame_timing.vblank_pending = 1;
}

// --- routines under test -----------------------------------------------------

void func_C200() {
    ROUTINE();
    trail.push_back(names_now());
    ldx_imm(0x22);
    return rts();
}

// Shows the calling pattern used throughout: jsr() returns true when the callee left S at another
// level than expected, and the caller must then leave at once, without its own rts(), because its
// frame is no longer the one on top.
void func_C100() {
    ROUTINE();
    lda_imm(0x11);
    if (jsr(0xC102, func_C200)) return;
    ldy_imm(0x33);
    return rts();
}

// PLA, PLA, RTS: returns two levels up.
void func_C320() {
    ROUTINE();
    // The two pulls drop the return address pushed by $C310's JSR, so the rts() below takes the
    // one pushed by $C300's JSR instead.
    pla();
    pla();
    return rts();
}

void func_C310() {
    ROUTINE();
    // S comes back two higher than expected here, so this call reports true and the "resumed"
    // marker is never recorded.
    if (jsr(0xC310, func_C320)) return;
    trail.push_back("C310 resumed");
    return rts();
}

void func_C300() {
    ROUTINE();
    // By the time control is back here, S is at the level this JSR expects, so the unwinding stops
    // and $C300 carries on.
    if (jsr(0xC300, func_C310)) return;
    trail.push_back("C300 resumed");
    return rts();
}

void func_9000() {
    ROUTINE();
    trail.push_back(names_now());
    return rts();
}

void func_C400() {
    ROUTINE();
    // The target is looked up in the dispatch table at run time. A miss leaves S balanced, so this
    // returns false and the routine continues as if the callee had returned.
    if (jsr_dispatch(0xC400, 0x9000)) return;
    trail.push_back("C400 continued");
    return rts();
}

void func_C410() {
    ROUTINE();
    // No row in these tests covers $9100, so the jump misses and the routine leaves without an
    // RTS.
    return jmp_dispatch(0x9100);
}

void func_C408() {
    ROUTINE();
    // Because the missed jump executes no RTS, the pushed return address is still on the stack. S
    // is two lower than expected and the check makes this routine leave too.
    if (jsr(0xC408, func_C410)) return;
    trail.push_back("C408 resumed");
    return rts();
}

void func_C500() {
    ROUTINE();
    ldx_imm(0x01);
    // LDX #1 clears Z, so the branch is taken. The target runs as a tail call, and its RTS serves
    // as this routine's return.
    if (bne()) return transfer(func_C200);
    trail.push_back("C500 fell through");
    return rts();
}

void func_C510() {
    ROUTINE();
    return jmp_to(func_C200);
}

void func_C518() {
    ROUTINE();
    return transfer_dispatch(0x9000);
}

void func_9234() {
    ROUTINE();
    // There is no rts() here, so S stays as it was and the charge measured by the test is that of
    // the indirect jump alone.
    trail.push_back(names_now());
}

void func_9256() {
    ROUTINE();
    trail.push_back(names_now());
}

void func_C520() {
    ROUTINE();
    // The pointer sits on the last byte of a page, which is the case where the high byte comes
    // from the start of the same page.
    return jmp_ind(0x02FF);
}

void func_C528() {
    ROUTINE();
    return jmp_ind(0x00FF);
}

void func_C530() {
    ROUTINE();
    return brk(0xC531);
}

void func_C540() {
    ROUTINE();
    return rti();
}

// LDX #3 / L: DEX / BNE L
void func_C600() {
    ROUTINE();
    ldx_imm(0x03);
L_C602:
    tick_probe();
    dex();
    // The back-edge form of the branch is what ticks the watchdog when taken; the plain bne()
    // would only charge its cycles.
    if (bne_back()) goto L_C602;
    return rts();
}

// LDX #3 / L: DEX / BEQ out / JMP L / out: RTS
void func_C610() {
    ROUTINE();
    ldx_imm(0x03);
L_C612:
    tick_probe();
    dex();
    if (beq()) goto L_C618;
    // jmp() only accounts for the instruction's cycles; the goto does the actual move. Nothing in
    // this loop ticks the watchdog.
    jmp(); goto L_C612;
L_C618:
    return rts();
}

void func_C700() {
    ROUTINE();
    trail.push_back(names_now());
    return rts();
}

void func_C130() {
    ROUTINE();
    // A holds the index. The call also drops its own return address, so the selected target
    // returns to the caller of this routine, and a miss leaves S where it was on entry.
    switch (jump_table(0xC13E)) {
        case 0: return transfer(func_C700);
        case 1: return transfer_dispatch(0x9000);
        default: return jump_table_miss(0xC13E);
    }
}

// A multi-entry body with entries $EA60 (0), $EA63 (1) and $EA70 (2).
void func_EA60(int entry) {
    // Entry 0 matches no case and falls into the first label. The body has no ROUTINE(), so the
    // name on the stack is the one pushed by whoever entered it, and the later entries skip the
    // instructions before their label.
    switch (entry) {
        case 1: goto L_EA63;
        case 2: goto L_EA70;
    }
L_EA60:
    ldx_imm(0x01);
L_EA63:
    iny();
L_EA70:
    trail.push_back(names_now());
    return rts();
}
// The wrappers overload the body's name: the form without parameters fits RoutineFn, pushes its
// own name and passes the entry number to the shared body.
void func_EA60() { ROUTINE_ENTRY(func_EA60, 0); }
void func_EA63() { ROUTINE_ENTRY(func_EA60, 1); }

// A fixed-bank routine and its bank-3 copy, sharing one body.
void func_C2BF(int entry) {
    // The shift makes each run visible in A, so a test can tell that both wrappers reached this
    // body.
    lsr_a();
    trail.push_back(names_now());
    return rts();
}
void func_C2BF() { ROUTINE_ENTRY(func_C2BF, 0); }
void func_C2BF_b3() { ROUTINE_ENTRY(func_C2BF, 0); }

void func_C900() {
    ROUTINE();
    if (jsr(0xC900, func_EA63)) return;
    // Entry 2 has no wrapper of its own, so the call names the body, the entry number and the
    // string to push.
    if (jsr_entry(0xC903, func_EA60, 2, "func_EA70")) return;
    if (jsr(0xC906, func_C2BF_b3)) return;
    if (jsr(0xC909, func_C2BF)) return;
    // The tail jump takes over this routine's return: the RTS in the shared body pops the address
    // that the test's JSR pushed.
    return jmp_to_entry(func_EA60, 0, "func_EA60");
}

void func_C910() {
    ROUTINE();
    return transfer_entry(func_EA60, 2, "func_EA70");
}

// Waits for the NMI flag: LDA $1A / BEQ back.
int passes;
// Leaves only once $1A is nonzero. Nothing in the loop writes $1A, so it depends on the tick of
// the taken back-edge to let the NMI run.
void func_C800() {
    ROUTINE();
L_C800:
    ++passes;
    lda_zp(0x1A);
    if (beq_back()) goto L_C800;
    return rts();
}

// --- fixture -------------------------------------------------------------------

class Flow : public ::testing::Test {
protected:
    // Some tests call this again inside their loops to start each case from fresh state, so
    // whatever a case needs has to be set after the call.
    void SetUp() override {
        testsupport::load_image(testsupport::InesBuilder{});
        cpu.s = 0xFD;
        trail.clear();
        ticks = 0;
    }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(Flow, BranchesTestOneFlagAndChargeBackEdges) {
    struct Case {
        const char* name;
        bool (*forward)();
        bool (*back)();
        int flag;  // index in N V D I Z C
        bool taken_when_set;
    };
    const Case cases[] = {
        {"BPL", bpl, bpl_back, 0, false}, {"BMI", bmi, bmi_back, 0, true}, {"BVC", bvc, bvc_back, 1, false},
        {"BVS", bvs, bvs_back, 1, true},  {"BCC", bcc, bcc_back, 5, false}, {"BCS", bcs, bcs_back, 5, true},
        {"BNE", bne, bne_back, 4, false}, {"BEQ", beq, beq_back, 4, true},
    };
    for (const Case& c : cases) {
        // Running with the other flags all clear and then all set shows that the branch looks at
        // its own flag only.
        for (const char* others : {"......", "NVDIZC"}) {
            for (bool set : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << " others " << others << " flag " << set);
                std::string f = others;
                // BPL with the others set and N clear gives ".VDIZC", and the branch is taken
                // because taken_when_set is false.
                f[c.flag] = set ? "NVDIZC"[c.flag] : '.';
                const bool taken = set == c.taken_when_set;
                SetUp();
                set_flags(f.c_str());
                frame_timing.vblank_pending = 1;
                bool result = true;
                EXPECT_EQ(charged([&] { result = c.forward(); }), (Charge{2, 1}));
                EXPECT_EQ(result, taken);
                EXPECT_EQ(frame_timing.vblank_pending, 1) << "a forward branch never ticks";
                // A taken back-edge costs 4 cycles in two charges of 2; one that is not taken
                // costs the same single charge of 2 as the forward form.
                EXPECT_EQ(charged([&] { result = c.back(); }), taken ? (Charge{4, 2}) : (Charge{2, 1}));
                EXPECT_EQ(result, taken);
                EXPECT_EQ(frame_timing.vblank_pending, taken ? 0 : 1) << "a taken back-edge ticks";
                EXPECT_EQ(flags_text(), f);
            }
        }
    }
}

TEST_F(Flow, BneLoopChargesAndTicksEveryPass) {
    frame_timing.vblank_pending = 1;
    // LDX 2, three DEX 2 each, two taken BNE 2+2, the last BNE 2, RTS 6.
    EXPECT_EQ(charged([] { func_C600(); }), (Charge{2 + 3 * 2 + 2 * 4 + 2 + 6, 1 + 3 + 2 * 2 + 1 + 1}));
    // Three passes but two ticks: the last BNE is not taken. The first probe finds the flag set by
    // the test, and the second and third each find it cleared.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(frame_timing.vblank_pending, 1) << "no tick on the way out";
}

TEST_F(Flow, JmpLoopChargesThreeAndNeverTicks) {
    frame_timing.vblank_pending = 1;
    // LDX 2, three DEX and BEQ 2 + 2, two JMP 3, RTS 6.
    EXPECT_EQ(charged([] { EXPECT_FALSE(call(func_C610)); }), (Charge{6 + 2 + 3 * 4 + 2 * 3 + 6, 1 + 1 + 6 + 2 + 1}));
    // The third pass leaves through the BEQ, so the JMP runs twice, and neither run delivers the
    // pending blank.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(frame_timing.vblank_pending, 1);
}

TEST_F(Flow, JsrPushesCallsAndReturns) {
    Charge c = charged([] { EXPECT_FALSE(call(func_C100)); });
    // In order: the test's JSR, LDA, the inner JSR, LDX, RTS, LDY and RTS, which makes 30 cycles
    // in seven charges.
    EXPECT_EQ(c, (Charge{6 + 2 + 6 + 2 + 6 + 2 + 6, 7}));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C100>func_C200"}));
    EXPECT_EQ(cpu.a, 0x11);
    EXPECT_EQ(cpu.x, 0x22);
    EXPECT_EQ(cpu.y, 0x33);
    EXPECT_EQ(cpu.s, 0xFD);
    // The test's JSR at $D000 pushed $D002, the routine's at $C102 pushed $C104.
    EXPECT_EQ(cpu.ram[0x1FD], 0xD0);
    // RTS moves S but does not erase the bytes, so both pushed addresses can still be read below
    // S, high byte at the higher address.
    EXPECT_EQ(cpu.ram[0x1FC], 0x02);
    EXPECT_EQ(cpu.ram[0x1FB], 0xC1);
    EXPECT_EQ(cpu.ram[0x1FA], 0x04);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Flow, PullingTheReturnAddressReturnsToTheCallersCaller) {
    TempDir dir;
    EXPECT_FALSE(call(func_C300));
    // S goes from $FD to $FB, $F9 and $F7 over the three JSRs. The two PLAs bring it to $F9 and
    // the RTS to $FB, so $C310 bails out, $C300 finds the $FB it expects and its own RTS restores
    // $FD.
    EXPECT_EQ(trail, (std::vector<std::string>{"C300 resumed"}));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(testsupport::read_file("bail_trace.log"),
              "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n"
              "0,$C310,$F9,$FB,2,func_C310,func_C300\n");
}

TEST_F(Flow, MissedJsrThroughTheDispatcherKeepsSAndContinues) {
    TempDir dir;
    testsupport::use_dispatch_entries({});
    testsupport::capture_stdout();
    const Charge c = charged([] { EXPECT_FALSE(call(func_C400)); });
    const std::string out = testsupport::captured_stdout();
    EXPECT_NE(out.find("[Dispatch] MISS: no func for $9000 bank=0 target=ZERO_FILLED A=00 X=00 Y=00 call_site=$C402"),
              std::string::npos)
        << out;
    EXPECT_EQ(trail, (std::vector<std::string>{"C400 continued"}));
    // The test's JSR, the missed JSR and the RTS of $C400 cost 6 each; the miss itself adds no
    // charge.
    EXPECT_EQ(c, (Charge{6 + 6 + 6, 3}));
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_FALSE(std::ifstream("bail_trace.log").good()) << "no stack-check failure";
}

TEST_F(Flow, JsrThroughTheDispatcherRunsTheBanksRoutine) {
    // The row is for bank 2 while bank 0 is mapped. As the only row for $9000 it is used anyway.
    // The trail shows the name pushed by the routine itself, not the row's name.
    testsupport::use_dispatch_entries({{0x9000, 2, func_9000, "func_9000_b2"}});
    EXPECT_EQ(charged([] { EXPECT_FALSE(call(func_C400)); }), (Charge{6 + 6 + 6 + 6, 4}));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C400>func_9000", "C400 continued"}));
    EXPECT_EQ(cpu.s, 0xFD);
}

TEST_F(Flow, MissedTransferLeavesAndTheCallersCheckUnwinds) {
    TempDir dir;
    testsupport::use_dispatch_entries({});
    testsupport::capture_stdout();
    func_C408();
    testsupport::captured_stdout();
    EXPECT_TRUE(trail.empty());
    // $C408 is called directly, so S starts at $FD and its one JSR leaves it at $FB.
    EXPECT_EQ(cpu.s, 0xFB) << "the return address of $C408's JSR stays";
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(testsupport::read_file("bail_trace.log"),
              "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n"
              "0,$C408,$FD,$FB,1,func_C408,(none)\n");
}

TEST_F(Flow, TransfersAndJumpsToOtherRoutines) {
    testsupport::use_dispatch_entries({{0x9000, DISPATCH_FIXED, func_9000, "func_9000"}});
    struct Case {
        const char* name;
        RoutineFn routine;
        Charge charge;  // including the test's JSR and the target's own work
        const char* seen;
    };
    // Leaving by a branch or through transfer_dispatch adds nothing beyond the branch itself,
    // while jmp_to costs 3 plus a separate charge of 2. That makes 6 + 3 + 2 + 2 + 6 = 19 cycles
    // in five charges for the JMP case.
    const Case cases[] = {
        {"branch transfer", func_C500, {6 + 2 + 2 + 2 + 6, 5}, "func_C500>func_C200"},
        {"JMP to a routine", func_C510, {6 + 3 + 2 + 2 + 6, 5}, "func_C510>func_C200"},
        {"transfer through the dispatcher", func_C518, {6 + 6, 2}, "func_C518>func_9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trail.clear();
        EXPECT_EQ(charged([&] { EXPECT_FALSE(call(c.routine)); }), c.charge);
        EXPECT_EQ(trail, (std::vector<std::string>{c.seen}));
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Flow, JmpIndirectWrapsItsPointerInsideThePage) {
    testsupport::use_dispatch_entries(
        {{0x9234, DISPATCH_FIXED, func_9234, "func_9234"}, {0x9256, DISPATCH_FIXED, func_9256, "func_9256"}});
    // The 6502 does not carry into the pointer's high byte, so JMP ($02FF) reads $34 from $02FF
    // and $92 from $0200, giving $9234. The $55 at $0300 would lead to $5534 if the carry were
    // applied.
    cpu.ram[0x2FF] = 0x34;
    cpu.ram[0x200] = 0x92;
    cpu.ram[0x300] = 0x55;  // not the high byte
    EXPECT_EQ(charged(func_C520), (Charge{5 + 2, 2}));
    cpu.ram[0xFF] = 0x56;
    // The same wrap in the zero page: the high byte for a pointer at $00FF comes from $0000, not
    // from $0100.
    cpu.ram[0x00] = 0x92;
    cpu.ram[0x100] = 0x55;
    EXPECT_EQ(charged(func_C528), (Charge{5 + 2, 2}));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C520>func_9234", "func_C528>func_9256"}));
    EXPECT_EQ(cpu.s, 0xFD);
}

TEST_F(Flow, BrkReportsAndLeaves) {
    testsupport::capture_stdout();
    EXPECT_EQ(charged(func_C530), (Charge{7, 1}));
    const std::string out = testsupport::captured_stdout();
    // rfind with position 0 matches only at the start of the text, so this checks the first part
    // of the report and leaves the rest open.
    EXPECT_EQ(out.rfind("[BRK] executed at $C531 bank=0 (frame 0)", 0), 0u) << out;
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(cpu.s, 0xFD);
}

TEST_F(Flow, RtsAndRtiAdjustSAndReadTheFrame) {
    cpu.s = 0xFF;
    EXPECT_EQ(charged(rts), (Charge{6, 1}));
    // S is one byte wide: $FF plus the two bytes pulled is $101, kept as $01.
    EXPECT_EQ(cpu.s, 0x01) << "S wraps";

    struct Case {
        uint8_t s;
        uint16_t p_at, lo_at, hi_at;
        uint8_t s_after;
    };
    // RTI pulls P, then the low and high address bytes. From S = $FE they come from $01FF, $0100
    // and $0101, since the stack wraps inside page 1, and S ends at $FE + 3 = $01.
    for (const Case& c : {Case{0xF0, 0x1F1, 0x1F2, 0x1F3, 0xF3}, Case{0xFE, 0x1FF, 0x100, 0x101, 0x01}}) {
        SCOPED_TRACE(c.s);
        SetUp();
        cpu.s = c.s;
        cpu.ram[c.p_at] = 0xC3;  // N V . . . . Z C (bits 5 and 4 clear)
        cpu.ram[c.lo_at] = 0x34;
        cpu.ram[c.hi_at] = 0x12;
        set_flags("..DI..");
        EXPECT_EQ(charged(func_C540), (Charge{6, 1}));
        EXPECT_EQ(flags_text(), "NV..ZC");
        EXPECT_EQ(return_target, 0x1234);
        EXPECT_EQ(cpu.s, c.s_after);
        EXPECT_EQ(name_stack.depth, 0);
    }
}

TEST_F(Flow, JumpTableCall) {
    testsupport::use_dispatch_entries({{0x9000, DISPATCH_FIXED, func_9000, "func_9000"}});
    cpu.x = 0x12;
    cpu.y = 0x34;
    cpu.a = 0;
    // The JSR, the routine's work, then the target's RTS.
    EXPECT_EQ(charged([] { EXPECT_FALSE(call(func_C130)); }), (Charge{6 + 6 + 57 + 6, 4}));
    // The call leaves X in $27 and Y in $28.
    EXPECT_EQ(cpu.ram[0x27], 0x12);
    EXPECT_EQ(cpu.ram[0x28], 0x34);
    EXPECT_EQ(cpu.s, 0xFD) << "the target's RTS returns to the caller's caller";
    cpu.a = 1;
    EXPECT_FALSE(call(func_C130));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C130>func_C700", "func_C130>func_9000"}));

    // Index 2 is past the two cases and reaches the default. The routine is called directly and no
    // target runs, so neither the test's JSR nor an RTS is charged.
    cpu.a = 2;
    testsupport::capture_stdout();
    EXPECT_EQ(charged(func_C130), (Charge{6 + 57, 2}));
    EXPECT_EQ(testsupport::captured_stdout(), "[Dispatch] INLINE MISS @$C13E A=2 (0x02)\n");
    EXPECT_EQ(dispatch_miss_info().miss_count, 1u);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
}

TEST_F(Flow, EntriesPushTheirOwnNamesAndBodiesNone) {
    cpu.a = 0x80;
    EXPECT_FALSE(call(func_C900));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C900>func_EA63", "func_C900>func_EA70", "func_C900>func_C2BF_b3",
                                               "func_C900>func_C2BF", "func_C900>func_EA60"}));
    EXPECT_EQ(cpu.x, 0x01) << "only entry 0 runs the LDX";
    EXPECT_EQ(cpu.y, 0x02) << "entries 0 and 1 run the INY";
    // The shared body at $C2BF ran twice, once per wrapper: $80 becomes $40, then $20.
    EXPECT_EQ(cpu.a, 0x20);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);

    trail.clear();
    EXPECT_FALSE(call(func_C910));
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C910>func_EA70"}));

    // Through the dispatcher, rows spelled by the macros.
    testsupport::use_dispatch_entries(
        {DISPATCH_ROW(EA60), DISPATCH_ROW(EA63), DISPATCH_ROW(C2BF), DISPATCH_ROW_BANK(C2BF, 3)});
    trail.clear();
    // With bank 3 mapped the lookup picks the bank-3 row; with bank 4, which has no row of its
    // own, it falls back to the catch-all. S is not checked because these calls push no return
    // address for the RTS to pull.
    mapper_state.current_bank = 3;
    dispatch_address(0xC2BF);
    mapper_state.current_bank = 4;
    dispatch_address(0xC2BF);
    dispatch_address(0xEA63);
    dispatch_address(0xEA60);
    EXPECT_EQ(trail, (std::vector<std::string>{"func_C2BF_b3", "func_C2BF", "func_EA63", "func_EA60"}));
    EXPECT_EQ(name_stack.depth, 0);
}

// --- an NMI inside an instruction's charge --------------------------------------

class FlowNmi : public Flow {
protected:
    void SetUp() override {
        Flow::SetUp();
        smoke_state.frames = INT_MAX;  // headless frame callbacks
        // Bit 7 of the PPU control register enables the NMI at vertical blank; without it,
        // reaching the budget would run no NMI routine.
        ppu_regs.ctrl = 0x80;
    }
    // The next charge of n cycles crosses the frame budget.
    static void budget_ends_within(int n) { frame_timing.frame_cycles = FRAME_BUDGET_CYCLES - (n - 1); }

    // Distinct register values and a full set of flags make any register or flag that the
    // interrupt fails to restore show up in the checks below.
    static void set_registers() {
        cpu.a = 0x11;
        cpu.x = 0x22;
        cpu.y = 0x01;
        cpu.s = 0xF0;
        set_flags("NVDIZC");
    }
    // A and the flags are parameters because the interrupted instruction may change them itself;
    // X, Y and S must match what set_registers() stored.
    static void expect_registers_kept(uint8_t a, const char* flags) {
        EXPECT_EQ(cpu.a, a);
        EXPECT_EQ(cpu.x, 0x22);
        EXPECT_EQ(cpu.y, 0x01);
        EXPECT_EQ(cpu.s, 0xF0);
        EXPECT_EQ(flags_text(), flags);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(frame_timing.frame_counter, 1u) << "one NMI ran";
    }
};

TEST_F(FlowNmi, LoadSeesTheValueTheNmiWrote) {
    set_registers();
    cpu.ram[0x1A] = 0;
    // LDA zero page takes 3 cycles. The frame starts 2 short of its budget, so this charge goes
    // one past it and the NMI runs before the load reads memory.
    budget_ends_within(3);
    lda_zp(0x1A);
    // The NMI routine raised $1A from 0 to 1. Loading 1 clears N and Z, while an early read would
    // have loaded 0 and left Z set.
    expect_registers_kept(0x01, ".VDI.C");
}

TEST_F(FlowNmi, IndirectPointerIsFetchedAfterTheNmi) {
    // The NMI routine reads pad 1 into $12, the pointer's low byte.
    input_state.pad1 = 0x5A;
    // The pointer is $6000 before the NMI and $605A after it. With Y = 1 the load reads $6001 or
    // $605B, and the different bytes there tell which pointer was used.
    cpu.ram[0x12] = 0x00;
    cpu.ram[0x13] = 0x60;
    cart_ram.data[0x01] = 0xAA;  // $6000 + Y before the NMI
    cart_ram.data[0x5B] = 0xBB;  // $605A + Y after it
    set_registers();
    budget_ends_within(5);
    testsupport::bus_record_start();
    lda_indy(0x12);
    const auto accesses = testsupport::bus_record_stop();
    ASSERT_FALSE(accesses.empty());
    // The load's own data read must be the last access recorded, after everything the NMI routine
    // did on the bus.
    EXPECT_EQ(accesses.back(), (testsupport::BusAccess{'R', 0x605B, 0xBB}));
    EXPECT_EQ(accesses.front(), (testsupport::BusAccess{'W', 0x4014, 0x02})) << "the NMI's accesses come first";
    expect_registers_kept(0xBB, "NVDI.C");
}

TEST_F(FlowNmi, ReadModifyWriteSeesTheValueTheNmiWrote) {
    set_registers();
    cpu.ram[0x1A] = 0;
    budget_ends_within(5);
    inc_zp(0x1A);
    // The NMI raises the byte from 0 to 1 and the INC then makes it 2. Reading before the charge
    // would have stored 1 and lost the NMI's update.
    EXPECT_EQ(cpu.ram[0x1A], 2);
    expect_registers_kept(0x11, ".VDI.C");
}

// Away from the budget a backward branch charges in one step; the counts
// are those of the branch's charge followed by the back-edge's, up to the
// last cycle before the budget.
TEST_F(Flow, BackEdgeAwayFromTheBudgetCountsLikeTheTwoCharges) {
    // A taken back-edge uses 4 cycles, so a start 5 short leaves one cycle and a start 4 short
    // ends exactly on the budget.
    for (uint32_t before : {1000u, 5u, 4u}) {
        for (bool taken : {false, true}) {
            SCOPED_TRACE(testing::Message() << before << (taken ? " taken" : " not taken"));
            // With kit set, the combined helper runs; otherwise its parts are spelled out. Both
            // runs must give the same counters.
            auto run = [&](bool kit) {
                SetUp();
                set_flags(taken ? "....Z." : "......");
                frame_timing.frame_cycles = FRAME_BUDGET_CYCLES - before;
                // The running total is compared as a difference, while the other counters are
                // compared as they stand and so rely on the SetUp() above.
                const uint32_t total = frame_timing.total_cycles;
                bool result;
                if (kit) {
                    result = beq_back();
                } else {
                    result = beq();
                    if (result) {
                        cpu_add_cycles(2);
                        watchdog_tick();
                    }
                }
                EXPECT_EQ(result, taken);
                return std::array<uint32_t, 4>{frame_timing.frame_cycles, frame_timing.cycle_calls,
                                               frame_timing.total_cycles - total,
                                               static_cast<uint32_t>(frame_timing.frame_counter)};
            };
            const auto spelled_out = run(false);
            EXPECT_EQ(run(true), spelled_out);
        }
    }
}

// A taken back-edge is the branch's charge, a charge of 2 and a watchdog
// tick, whichever of them passes the budget.
TEST_F(FlowNmi, BackEdgeWhoseCyclesPassTheBudgetRunsTheFrameThere) {
    // With 3 cycles left the branch's 2 fit and the extra 2 go over; with 2 left the branch uses
    // up the budget exactly before the extra charge; with 1 left the branch's own charge goes
    // over.
    for (int before : {3, 2, 1}) {
        SCOPED_TRACE(before);
        auto run = [this, before](bool kit) {
            SetUp();
            set_registers();
            frame_timing.frame_cycles = FRAME_BUDGET_CYCLES - before;
            if (kit) {
                EXPECT_TRUE(beq_back());
            } else {
                EXPECT_TRUE(beq());
                cpu_add_cycles(2);
                watchdog_tick();
            }
            expect_registers_kept(0x11, "NVDIZC");
            // watchdog_due is compared as well, so the combined form must leave the watchdog in
            // the same state as the separate steps.
            return std::array<uint32_t, 3>{frame_timing.frame_cycles, frame_timing.cycle_calls,
                                           static_cast<uint32_t>(watchdog_due)};
        };
        const auto spelled_out = run(false);
        EXPECT_EQ(run(true), spelled_out);
    }
}

// The first pass loads 0 and branches back, and the tick there runs the NMI, which raises $1A to
// 1. The second pass loads 1 and leaves the loop.
TEST_F(FlowNmi, BackEdgeDeliversAWaitingVblank) {
    frame_timing.vblank_pending = 1;
    cpu.ram[0x1A] = 0;
    passes = 0;
    func_C800();
    EXPECT_EQ(passes, 2) << "the first back-edge ran the NMI";
    EXPECT_EQ(cpu.a, 1);
    EXPECT_EQ(frame_timing.frame_counter, 1u);
    EXPECT_EQ(name_stack.depth, 0);
}

}  // namespace
}  // namespace test_ops_flow
