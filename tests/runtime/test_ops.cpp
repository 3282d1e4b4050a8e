// The instruction helpers: result, every flag, cycles charged, calls counted
// and the bus accesses of each helper and addressing mode.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/runtime/ops_checks.h"
#include "tests/support/support.h"

namespace testsupport {
// Readable bus accesses in failure messages.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const BusAccess& a) {
    // The cast to unsigned makes the byte print as a number, since a uint8_t would go out as a
    // character. The closing std::dec puts the stream back to decimal for whatever gtest prints
    // next.
    return os << a.kind << " $" << std::hex << a.addr << "=$" << unsigned(a.value) << std::dec;
}
}  // namespace testsupport

namespace {

using opscheck::charged;
using opscheck::Charge;
using opscheck::flags_text;
using opscheck::set_flags;

using testsupport::BusAccess;

// Writes straight into the backing arrays instead of calling a helper, so preparing a test value
// goes through none of the code under test. Only work RAM ($0000-$07FF) and cartridge RAM
// ($6000-$7FFF) are accepted; $6110 lands in cart_ram.data[0x110].
void poke(uint16_t addr, uint8_t value) {
    if (addr < 0x0800) {
        cpu.ram[addr] = value;
    } else {
        // A failed ASSERT returns from poke only. The calling test goes on, marked as failed, but
        // the out-of-range index below is not used.
        ASSERT_TRUE(addr >= 0x6000 && addr < 0x8000) << std::hex << addr;
        cart_ram.data[addr - 0x6000] = value;
    }
}

// The whole machine that a helper may touch.
struct Machine {
    // Registers, flags and the 2 KB of work RAM all live in CpuState, so one copy captures them
    // together.
    CpuState cpu;
    CartridgeRam cart;
};

// Copies the two globals by value, so the snapshot stays fixed while a helper changes the live
// machine.
Machine machine_now() { return Machine{cpu, cart_ram}; }

// The counterpart of poke for a snapshot: it edits the expected machine and leaves the live one
// alone. There is no range check here, so the address must be below $0800 or within $6000-$7FFF.
void set_byte(Machine& m, uint16_t addr, uint8_t value) {
    if (addr < 0x0800) {
        m.cpu.ram[addr] = value;
    } else {
        m.cart.data[addr - 0x6000] = value;
    }
}

// Describes every difference between the expected and the actual machine.
std::string machine_diff(const Machine& want) {
    std::ostringstream out;
    out << std::hex;
    // Adds text only on a mismatch, so an empty string means the machines agree. That is why the
    // tests compare the result with "", and a failure then prints each difference.
    auto reg = [&](const char* name, unsigned w, unsigned got) {
        if (w != got) out << name << " want " << w << " got " << got << "; ";
    };
    reg("A", want.cpu.a, cpu.a);
    reg("X", want.cpu.x, cpu.x);
    reg("Y", want.cpu.y, cpu.y);
    reg("S", want.cpu.s, cpu.s);
    // Flags are compared in their text form, which makes a mismatch readable in the same notation
    // as the case tables.
    if (flags_text(want.cpu) != flags_text(cpu))
        out << "flags want " << flags_text(want.cpu) << " got " << flags_text(cpu) << "; ";
    // Both memories are compared in full, so a write to a wrong address shows up as well as a
    // missing write to the right one.
    for (int k = 0; k < 0x800; ++k) reg(("ram $" + std::to_string(k)).c_str(), want.cpu.ram[k], cpu.ram[k]);
    for (int k = 0; k < 0x2000; ++k) reg("cart byte", want.cart.data[k], cart_ram.data[k]);
    return out.str();
}

class Ops : public ::testing::Test {
protected:
    // Besides running before each test, this is called again by the table-driven tests at the
    // start of every case, so that no registers or memory carry over from the case before.
    void SetUp() override {
        testsupport::load_image(testsupport::InesBuilder{});
        std::memset(cart_ram.data, 0, sizeof cart_ram.data);
        // Set after the image is loaded, so cases begin with $FD whatever loading does to the
        // stack pointer. The next push then goes to $01FD.
        cpu.s = 0xFD;
    }
    void TearDown() override {
        // Ends any recording that a test left running before the runtime is reset.
        testsupport::bus_record_stop();
        testsupport::reset_runtime();
    }
};

// ---------------------------------------------------------------------------
// Every memory-operand helper, through every addressing mode it has.

enum Mode { IMM, ZP, ZPX, ZPY, ABS, ABSX, ABSY, INDX, INDY };
// Indexed by Mode, so the order must follow the enum exactly.
const char* const MODE_NAMES[] = {"imm", "zp", "zpx", "zpy", "abs", "absx", "absy", "indx", "indy"};

// Index registers and pointers of each mode, chosen so that zero-page
// indexing and the (zp),Y pointer wrap, and absolute indexing crosses a page.
struct ModeSetup {
    // The value passed to the helper, as the instruction would encode it: a zero-page address, an
    // absolute address or a pointer location.
    uint16_t operand;
    uint16_t ea;  // where the operand lives
};

// Changes the live cpu as well as returning addresses, so it must run before the expected snapshot
// is taken. It overwrites X or Y in the indexed modes, so a caller that wants another value there
// has to set it afterwards.
ModeSetup prepare_mode(Mode mode) {
    switch (mode) {
        case IMM: return {0, 0};
        case ZP: return {0x42, 0x0042};
        // $F0 + $12 = $102, which must wrap to $02 within page zero.
        case ZPX: cpu.x = 0x12; return {0xF0, 0x0002};
        case ZPY: cpu.y = 0x12; return {0xF0, 0x0002};
        case ABS: return {0x6010, 0x6010};
        // $60F0 + $20 = $6110, so the carry has to reach the high byte of the address.
        case ABSX: cpu.x = 0x20; return {0x60F0, 0x6110};
        case ABSY: cpu.y = 0x20; return {0x60F0, 0x6110};
        case INDX:
            // $F0 + $14 = $104 wraps to $04, and the bytes there form the pointer $6200.
            cpu.x = 0x14;  // ($F0,X): pointer at $04/$05
            cpu.ram[0x04] = 0x00;
            cpu.ram[0x05] = 0x62;
            return {0xF0, 0x6200};
        case INDY:
            // The wrapped pointer is $61F0, and adding Y = $20 gives $6210, which also crosses a
            // page.
            cpu.y = 0x20;  // ($FF),Y: pointer low at $FF, high at $00
            cpu.ram[0xFF] = 0xF0;
            cpu.ram[0x00] = 0x61;
            // A helper that took the high byte from $0100 would build $7EF0 and access $7F10, so
            // both the memory and the bus checks would catch it.
            cpu.ram[0x100] = 0x7E;  // not the high byte
            return {0xFF, 0x6210};
    }
    return {};
}

// The kind selects the expected cycles and bus accesses. READ and COMPARE share both; a compare
// differs in having no output register, so its result field is ignored.
enum Kind { READ, COMPARE, STORE, MODIFY };

// Base cycles of each instruction class and addressing mode.
int cycles_of(Kind kind, Mode mode) {
    // The three tables are indexed by Mode, and a 0 marks a combination that no table row uses.
    // Reads expect the base count even though prepare_mode crosses a page: LDA $60F0,X with X =
    // $20 expects 4 cycles, while the store in the same mode expects 5.
    static const int read[] = {2, 3, 4, 4, 4, 4, 4, 6, 5};
    static const int store[] = {0, 3, 4, 4, 4, 5, 5, 6, 6};
    static const int modify[] = {0, 5, 6, 0, 6, 7, 0, 0, 0};
    if (kind == STORE) return store[mode];
    if (kind == MODIFY) return modify[mode];
    return read[mode];
}

struct Form {
    Mode mode;
    // A plain function pointer with one common signature, so that helpers of all modes can sit in
    // the same list.
    void (*run)(uint16_t operand);
};
// Wraps the helper in a lambda without captures, which converts to the pointer type in Form. The
// call inside converts the operand, so a helper taking uint8_t fits too; the operands used for
// zero-page and indirect modes are at most $FF.
#define FORM(fn, mode) \
    Form { mode, [](uint16_t v) { fn(v); } }

// reg_in: the value of the instruction's input register (A for ALU ops and
// STA, X for CPX and STX, ...); m: the operand; result: the new output
// register (loads, ALU) or memory byte (stores, read-modify-write).
struct Semantics {
    // Ignored when the instruction has no input register, as in the load and read-modify-write
    // rows, which put 0 here.
    uint8_t reg_in;
    uint8_t m;
    // One position per flag in the order N V D I Z C, with a dot for a clear flag. Flags the
    // instruction must not touch are given the same state in flags_in and flags_out.
    const char* flags_in;
    uint8_t result;
    const char* flags_out;
};

struct Instruction {
    const char* name;
    Kind kind;
    // Pointers to members let one test loop set or expect any register through cpu.*in and
    // want.cpu.*out, without a branch per instruction.
    uint8_t CpuState::*in;   // input register, or nullptr
    uint8_t CpuState::*out;  // output register, or nullptr
    std::vector<Form> forms;
    std::vector<Semantics> cases;
};

const std::vector<Semantics> LOAD_CASES = {
    {0, 0x00, "NVDI.C", 0x00, ".VDIZC"},
    {0, 0x80, ".VDIZC", 0x80, "NVDI.C"},
    {0, 0x41, "NVDIZC", 0x41, ".VDI.C"},
};

// The old memory byte always differs from the stored one, so a store that does nothing cannot
// pass.
const std::vector<Semantics> STORE_CASES = {
    {0x5A, 0x00, "NVDIZC", 0x5A, "NVDIZC"},
    {0x00, 0x77, "......", 0x00, "......"},  // storing zero sets no flag
};

// Each row is run as every form combined with every case. An input register must not also be the
// index register of one of the row's modes, because the test writes reg_in over the index; this
// holds here, as STX uses zp,Y and STY uses zp,X.
std::vector<Instruction> instructions() {
    using S = CpuState;
    // Some cases worked through: ADC $80 + $FF = $17F gives $7F with C and V set; SBC $05 - $05
    // with C clear borrows one more and gives $FF; BIT of $C0 with A = $0F takes N and V from bits
    // 7 and 6 and sets Z because the AND is 0; ROR of $02 with C set gives $01 | $80 = $81.
    return {
        {"LDA", READ, nullptr, &S::a,
         {FORM(lda_imm, IMM), FORM(lda_zp, ZP), FORM(lda_zpx, ZPX), FORM(lda_abs, ABS), FORM(lda_absx, ABSX),
          FORM(lda_absy, ABSY), FORM(lda_indx, INDX), FORM(lda_indy, INDY)},
         LOAD_CASES},
        {"LDX", READ, nullptr, &S::x,
         {FORM(ldx_imm, IMM), FORM(ldx_zp, ZP), FORM(ldx_zpy, ZPY), FORM(ldx_abs, ABS), FORM(ldx_absy, ABSY)},
         LOAD_CASES},
        {"LDY", READ, nullptr, &S::y,
         {FORM(ldy_imm, IMM), FORM(ldy_zp, ZP), FORM(ldy_zpx, ZPX), FORM(ldy_abs, ABS), FORM(ldy_absx, ABSX)},
         LOAD_CASES},
        {"ADC", READ, &S::a, &S::a,
         {FORM(adc_imm, IMM), FORM(adc_zp, ZP), FORM(adc_zpx, ZPX), FORM(adc_abs, ABS), FORM(adc_absx, ABSX),
          FORM(adc_absy, ABSY), FORM(adc_indx, INDX), FORM(adc_indy, INDY)},
         {
             {0x09, 0x01, "..D...", 0x0A, "..D..."},  // binary even with D set
             {0x50, 0x50, "......", 0xA0, "NV...."},
             {0xFF, 0x01, "......", 0x00, "....ZC"},
             {0x80, 0xFF, "......", 0x7F, ".V...C"},
             {0x01, 0x01, ".....C", 0x03, "......"},
             {0xFF, 0x00, "N....C", 0x00, "....ZC"},
             {0x7F, 0x80, ".V.I..", 0xFF, "N..I.."},
         }},
        {"SBC", READ, &S::a, &S::a,
         {FORM(sbc_imm, IMM), FORM(sbc_zp, ZP), FORM(sbc_zpx, ZPX), FORM(sbc_abs, ABS), FORM(sbc_absx, ABSX),
          FORM(sbc_absy, ABSY), FORM(sbc_indx, INDX), FORM(sbc_indy, INDY)},
         {
             {0x05, 0x03, ".....C", 0x02, ".....C"},
             {0x05, 0x06, ".....C", 0xFF, "N....."},
             {0x05, 0x05, "......", 0xFF, "N....."},  // borrow in
             {0x80, 0x01, ".....C", 0x7F, ".V...C"},
             {0x7F, 0xFF, ".....C", 0x80, "NV...."},
             {0x10, 0x10, ".V...C", 0x00, "....ZC"},
             {0x10, 0x01, "..D..C", 0x0F, "..D..C"},  // binary even with D set
         }},
        {"AND", READ, &S::a, &S::a,
         {FORM(and_imm, IMM), FORM(and_zp, ZP), FORM(and_zpx, ZPX), FORM(and_abs, ABS), FORM(and_absx, ABSX),
          FORM(and_absy, ABSY), FORM(and_indx, INDX), FORM(and_indy, INDY)},
         {{0xF0, 0x0F, "NV...C", 0x00, ".V..ZC"}, {0xF0, 0x80, "....Z.", 0x80, "N....."}}},
        {"ORA", READ, &S::a, &S::a,
         {FORM(ora_imm, IMM), FORM(ora_zp, ZP), FORM(ora_zpx, ZPX), FORM(ora_abs, ABS), FORM(ora_absx, ABSX),
          FORM(ora_absy, ABSY), FORM(ora_indx, INDX), FORM(ora_indy, INDY)},
         {{0x00, 0x00, "N.D...", 0x00, "..D.Z."}, {0x01, 0x80, ".V..Z.", 0x81, "NV...."}}},
        {"EOR", READ, &S::a, &S::a,
         {FORM(eor_imm, IMM), FORM(eor_zp, ZP), FORM(eor_zpx, ZPX), FORM(eor_abs, ABS), FORM(eor_absx, ABSX),
          FORM(eor_absy, ABSY), FORM(eor_indx, INDX), FORM(eor_indy, INDY)},
         {{0xFF, 0xFF, "N....C", 0x00, "....ZC"}, {0x0F, 0xF0, "....Z.", 0xFF, "N....."}}},
        {"CMP", COMPARE, &S::a, nullptr,
         {FORM(cmp_imm, IMM), FORM(cmp_zp, ZP), FORM(cmp_zpx, ZPX), FORM(cmp_abs, ABS), FORM(cmp_absx, ABSX),
          FORM(cmp_absy, ABSY), FORM(cmp_indx, INDX), FORM(cmp_indy, INDY)},
         {
             {0x40, 0x40, "NV....", 0, ".V..ZC"},
             {0x40, 0x41, "....ZC", 0, "N....."},
             {0x41, 0x40, "N...Z.", 0, ".....C"},
             {0x00, 0x80, "......", 0, "N....."},
             {0x90, 0x10, "..DI..", 0, "N.DI.C"},
         }},
        {"CPX", COMPARE, &S::x, nullptr,
         {FORM(cpx_imm, IMM), FORM(cpx_zp, ZP), FORM(cpx_abs, ABS)},
         {{0x08, 0x08, "N.....", 0, "....ZC"}, {0x07, 0x08, ".....C", 0, "N....."}, {0xFF, 0x00, "....Z.", 0, "N....C"}}},
        {"CPY", COMPARE, &S::y, nullptr,
         {FORM(cpy_imm, IMM), FORM(cpy_zp, ZP), FORM(cpy_abs, ABS)},
         {{0x08, 0x08, "N.....", 0, "....ZC"}, {0x07, 0x08, ".....C", 0, "N....."}, {0x10, 0x01, "N...Z.", 0, ".....C"}}},
        {"BIT", COMPARE, &S::a, nullptr,
         {FORM(bit_zp, ZP), FORM(bit_abs, ABS)},
         {{0x0F, 0xC0, "..D..C", 0, "NVD.ZC"}, {0xFF, 0x01, "NV..Z.", 0, "......"}, {0x01, 0x41, "......", 0, ".V...."}}},
        {"STA", STORE, &S::a, nullptr,
         {FORM(sta_zp, ZP), FORM(sta_zpx, ZPX), FORM(sta_abs, ABS), FORM(sta_absx, ABSX), FORM(sta_absy, ABSY),
          FORM(sta_indx, INDX), FORM(sta_indy, INDY)},
         STORE_CASES},
        {"STX", STORE, &S::x, nullptr, {FORM(stx_zp, ZP), FORM(stx_zpy, ZPY), FORM(stx_abs, ABS)}, STORE_CASES},
        {"STY", STORE, &S::y, nullptr, {FORM(sty_zp, ZP), FORM(sty_zpx, ZPX), FORM(sty_abs, ABS)}, STORE_CASES},
        {"ASL", MODIFY, nullptr, nullptr,
         {FORM(asl_zp, ZP), FORM(asl_zpx, ZPX), FORM(asl_abs, ABS), FORM(asl_absx, ABSX)},
         {{0, 0x81, "N.....", 0x02, ".....C"}, {0, 0x40, ".....C", 0x80, "N....."}, {0, 0x00, "NV....", 0x00, ".V..Z."}}},
        {"LSR", MODIFY, nullptr, nullptr,
         {FORM(lsr_zp, ZP), FORM(lsr_zpx, ZPX), FORM(lsr_abs, ABS), FORM(lsr_absx, ABSX)},
         {{0, 0x01, "N.....", 0x00, "....ZC"}, {0, 0x82, "N....C", 0x41, "......"}}},
        {"ROL", MODIFY, nullptr, nullptr,
         {FORM(rol_zp, ZP), FORM(rol_zpx, ZPX), FORM(rol_abs, ABS), FORM(rol_absx, ABSX)},
         {{0, 0x80, "......", 0x00, "....ZC"}, {0, 0x40, ".....C", 0x81, "N....."}}},
        {"ROR", MODIFY, nullptr, nullptr,
         {FORM(ror_zp, ZP), FORM(ror_zpx, ZPX), FORM(ror_abs, ABS), FORM(ror_absx, ABSX)},
         {{0, 0x01, "......", 0x00, "....ZC"}, {0, 0x02, ".....C", 0x81, "N....."}}},
        {"INC", MODIFY, nullptr, nullptr,
         {FORM(inc_zp, ZP), FORM(inc_zpx, ZPX), FORM(inc_abs, ABS), FORM(inc_absx, ABSX)},
         {{0, 0xFF, "N....C", 0x00, "....ZC"}, {0, 0x7F, "....Z.", 0x80, "N....."}}},
        {"DEC", MODIFY, nullptr, nullptr,
         {FORM(dec_zp, ZP), FORM(dec_zpx, ZPX), FORM(dec_abs, ABS), FORM(dec_absx, ABSX)},
         {{0, 0x01, "N.....", 0x00, "....Z."}, {0, 0x00, ".V..Z.", 0xFF, "NV...."}}},
    };
}

TEST_F(Ops, EveryMemoryHelperInEveryMode) {
    for (const Instruction& ins : instructions()) {
        for (const Form& form : ins.forms) {
            for (const Semantics& sem : ins.cases) {
                SCOPED_TRACE(testing::Message() << ins.name << " " << MODE_NAMES[form.mode] << " m=$" << std::hex
                                                << unsigned(sem.m) << " in=$" << unsigned(sem.reg_in) << " "
                                                << sem.flags_in);
                // Needed for each combination, since the previous one left its index registers,
                // pointers and result behind.
                SetUp();
                // Distinct filler values, so that a helper changing or using the wrong register
                // gives a visible difference. The mode setup and the input register then replace
                // some of them.
                cpu.a = 0xA1;
                cpu.x = 0xB2;
                cpu.y = 0xC3;
                const ModeSetup ms = prepare_mode(form.mode);
                // Comes after prepare_mode and before the snapshot, so the expected machine
                // already holds the input value.
                if (ins.in) cpu.*ins.in = sem.reg_in;
                set_flags(sem.flags_in);
                // An immediate operand has no address; its value is passed to the helper directly
                // further down.
                if (form.mode != IMM) poke(ms.ea, sem.m);

                Machine want = machine_now();
                // The live cpu serves briefly as a converter from flag text to flag fields, which
                // are then copied into the expected machine.
                set_flags(sem.flags_out);
                want.cpu.n = cpu.n, want.cpu.v = cpu.v, want.cpu.d = cpu.d;
                want.cpu.i = cpu.i, want.cpu.z = cpu.z, want.cpu.c = cpu.c;
                // Puts the starting flags back. Without this the helper would begin with the flags
                // it is supposed to produce, and the carry going into ADC, SBC, ROL and ROR would
                // be wrong.
                set_flags(sem.flags_in);
                // Everything not edited here or in the next line keeps its value from before the
                // call, which makes unwanted side effects fail the test.
                if (ins.out) want.cpu.*ins.out = sem.result;
                if (ins.kind == STORE || ins.kind == MODIFY) set_byte(want, ms.ea, sem.result);

                std::vector<BusAccess> want_accesses;
                // Operands in work RAM are expected to leave no entry in the recording, so the
                // list stays empty for zero-page modes and for immediates.
                if (form.mode != IMM && ms.ea >= 0x2000) {
                    if (ins.kind == STORE) {
                        want_accesses = {{'W', ms.ea, sem.result}};
                    } else if (ins.kind == MODIFY) {
                        // Exactly one read of the old value, then one write of the new one; an
                        // extra write of the unmodified byte would fail.
                        want_accesses = {{'R', ms.ea, sem.m}, {'W', ms.ea, sem.result}};
                    } else {
                        want_accesses = {{'R', ms.ea, sem.m}};
                    }
                }

                // Started only after all preparation, so the recording covers the helper call
                // alone.
                testsupport::bus_record_start();
                const uint16_t operand = form.mode == IMM ? sem.m : ms.operand;
                const Charge charge = charged([&] { form.run(operand); });
                const std::vector<BusAccess> accesses = testsupport::bus_record_stop();

                EXPECT_EQ(machine_diff(want), "");
                // The second member is the number of calls counted: each helper must count itself
                // exactly once. The cast avoids a narrowing conversion inside the braces.
                EXPECT_EQ(charge, (Charge{static_cast<uint32_t>(cycles_of(ins.kind, form.mode)), 1}));
                EXPECT_EQ(accesses, want_accesses);
            }
        }
    }
}

// The undocumented store of A AND X, in its four modes.
TEST_F(Ops, StoreOfAAndX) {
    const Form forms[] = {FORM(sax_zp, ZP), FORM(sax_zpy, ZPY), FORM(sax_abs, ABS), FORM(sax_indx, INDX)};
    for (const Form& form : forms) {
        SCOPED_TRACE(MODE_NAMES[form.mode]);
        SetUp();
        cpu.a = 0x3C;
        cpu.y = 0x00;
        const ModeSetup ms = prepare_mode(form.mode);
        // Set after prepare_mode, which leaves X alone in the other modes. The stored value is
        // then $3C & $F5 = $34, which differs from both registers. For (zp,X), X has to stay $14
        // or the pointer at $04 would be missed, so $3C & $14 = $14 is expected.
        if (form.mode != INDX) cpu.x = 0xF5;  // (zp,X) keeps its X = $14
        const uint8_t value = static_cast<uint8_t>(cpu.a & cpu.x);
        // All flags start set and the snapshot is taken afterwards, so the store must leave every
        // one of them set.
        set_flags("NVDIZC");
        Machine want = machine_now();
        set_byte(want, ms.ea, value);
        testsupport::bus_record_start();
        const Charge charge = charged([&] { form.run(ms.operand); });
        const std::vector<BusAccess> accesses = testsupport::bus_record_stop();
        EXPECT_EQ(machine_diff(want), "");
        EXPECT_EQ(charge.cycles, static_cast<uint32_t>(cycles_of(STORE, form.mode)));
        EXPECT_EQ(charge.calls, 1u);
        // The recording is checked only for the absolute and (zp,X) forms; for the zero-page forms
        // the memory comparison alone decides.
        if (ms.ea >= 0x2000) {
            EXPECT_EQ(accesses, (std::vector<BusAccess>{{'W', ms.ea, value}}));
        }
    }
}

// The eight-cycle indirect read-modify-write forms do nothing but charge.
TEST_F(Ops, UndocumentedIndirectModifyOnlyCharges) {
    void (*const helpers[])(uint8_t) = {slo_indx, slo_indy, rla_indx, rla_indy, sre_indx, sre_indy,
                                        rra_indx, rra_indy, dcp_indx, dcp_indy, isc_indx, isc_indy};
    for (auto* helper : helpers) {
        SetUp();
        // The same pointer as in the (zp,X) mode setup: $F0 + $14 wraps to $04, which points to
        // $6200. A helper that did perform its access in that mode would have a valid target.
        cpu.x = 0x14;
        cpu.y = 0x20;
        cpu.ram[0x04] = 0x00;
        cpu.ram[0x05] = 0x62;
        set_flags(".V.I.C");
        // Taken after all setup and never edited, so registers, flags and memory must be identical
        // after the call.
        const Machine want = machine_now();
        testsupport::bus_record_start();
        const Charge charge = charged([&] { helper(0xF0); });
        EXPECT_TRUE(testsupport::bus_record_stop().empty());
        EXPECT_EQ(machine_diff(want), "");
        EXPECT_EQ(charge, (Charge{8, 1}));
    }
}

// ---------------------------------------------------------------------------
// Accumulator, register, stack and flag instructions.

struct Regs {
    uint8_t a, x, y, s;
    // Same six-position notation as in Semantics.
    const char* flags;
};

struct ImpliedCase {
    const char* name;
    void (*run)();
    Regs before;
    // Full RAM addresses in page 1, not offsets from the stack pointer: $1FD is the byte pulled
    // when S is $FC.
    std::vector<std::pair<uint16_t, uint8_t>> stack_before;
    Regs after;
    std::vector<std::pair<uint16_t, uint8_t>> stack_after;  // bytes changed
    uint32_t cycles;
};

TEST_F(Ops, ImpliedInstructions) {
    // PHP pushes bits 4 and 5 set in addition to the flags, so N and C give $80 | $30 | $01 = $B1.
    // PLP ignores those two bits: $30 clears all six flags, and $4A sets V, D and Z. With S = $00
    // a push writes $0100 and S becomes $FF; a pull from S = $FF reads $0100 and leaves S at $00.
    // TXS, unlike TSX, leaves the flags alone.
    const ImpliedCase cases[] = {
        {"INX", inx, {0, 0xFF, 0, 0xFD, "N....C"}, {}, {0, 0x00, 0, 0xFD, "....ZC"}, {}, 2},
        {"INY", iny, {0, 0, 0x7F, 0xFD, "....Z."}, {}, {0, 0, 0x80, 0xFD, "N....."}, {}, 2},
        {"DEX", dex, {0, 0x01, 0, 0xFD, "N....."}, {}, {0, 0x00, 0, 0xFD, "....Z."}, {}, 2},
        {"DEY", dey, {0, 0, 0x00, 0xFD, ".V..Z."}, {}, {0, 0, 0xFF, 0xFD, "NV...."}, {}, 2},
        {"TAX", tax, {0x80, 0x01, 0, 0xFD, "....Z."}, {}, {0x80, 0x80, 0, 0xFD, "N....."}, {}, 2},
        {"TAY", tay, {0x00, 0, 0x05, 0xFD, "N....C"}, {}, {0x00, 0, 0x00, 0xFD, "....ZC"}, {}, 2},
        {"TXA", txa, {0x00, 0x01, 0, 0xFD, "N...Z."}, {}, {0x01, 0x01, 0, 0xFD, "......"}, {}, 2},
        {"TYA", tya, {0x33, 0, 0x00, 0xFD, "N....."}, {}, {0x00, 0, 0x00, 0xFD, "....Z."}, {}, 2},
        {"TSX", tsx, {0, 0, 0, 0xFD, "....Z."}, {}, {0, 0xFD, 0, 0xFD, "N....."}, {}, 2},
        {"TXS", txs, {0, 0x00, 0, 0xFD, "N....."}, {}, {0, 0x00, 0, 0x00, "N....."}, {}, 2},
        {"ASL A", asl_a, {0x81, 0, 0, 0xFD, "N....."}, {}, {0x02, 0, 0, 0xFD, ".....C"}, {}, 2},
        {"LSR A", lsr_a, {0x01, 0, 0, 0xFD, "N....."}, {}, {0x00, 0, 0, 0xFD, "....ZC"}, {}, 2},
        {"ROL A", rol_a, {0x80, 0, 0, 0xFD, ".....C"}, {}, {0x01, 0, 0, 0xFD, ".....C"}, {}, 2},
        {"ROR A", ror_a, {0x01, 0, 0, 0xFD, ".....C"}, {}, {0x80, 0, 0, 0xFD, "N....C"}, {}, 2},
        {"ROR A no carry", ror_a, {0x02, 0, 0, 0xFD, "N....."}, {}, {0x01, 0, 0, 0xFD, "......"}, {}, 2},
        {"PHA", pha, {0x5A, 0, 0, 0xFD, "....Z."}, {}, {0x5A, 0, 0, 0xFC, "....Z."}, {{0x1FD, 0x5A}}, 3},
        {"PHA wraps", pha, {0x5A, 0, 0, 0x00, "......"}, {}, {0x5A, 0, 0, 0xFF, "......"}, {{0x100, 0x5A}}, 3},
        {"PHP clear", php, {0, 0, 0, 0xFD, "......"}, {}, {0, 0, 0, 0xFC, "......"}, {{0x1FD, 0x30}}, 3},
        {"PHP set", php, {0, 0, 0, 0xFD, "NVDIZC"}, {}, {0, 0, 0, 0xFC, "NVDIZC"}, {{0x1FD, 0xFF}}, 3},
        {"PHP N C", php, {0, 0, 0, 0xFD, "N....C"}, {}, {0, 0, 0, 0xFC, "N....C"}, {{0x1FD, 0xB1}}, 3},
        {"PLA", pla, {0, 0, 0, 0xFC, "....Z."}, {{0x1FD, 0x80}}, {0x80, 0, 0, 0xFD, "N....."}, {}, 4},
        {"PLA zero", pla, {0x44, 0, 0, 0xFF, "N....."}, {{0x100, 0x00}}, {0x00, 0, 0, 0x00, "....Z."}, {}, 4},
        {"PLP $FF", plp, {0, 0, 0, 0xFC, "......"}, {{0x1FD, 0xFF}}, {0, 0, 0, 0xFD, "NVDIZC"}, {}, 4},
        {"PLP $30", plp, {0, 0, 0, 0xFC, "NVDIZC"}, {{0x1FD, 0x30}}, {0, 0, 0, 0xFD, "......"}, {}, 4},
        {"PLP $4A", plp, {0, 0, 0, 0xFC, "......"}, {{0x1FD, 0x4A}}, {0, 0, 0, 0xFD, ".VD.Z."}, {}, 4},
        {"CLC", clc, {1, 2, 3, 0xFD, "NVDIZC"}, {}, {1, 2, 3, 0xFD, "NVDIZ."}, {}, 2},
        {"SEC", sec, {1, 2, 3, 0xFD, "......"}, {}, {1, 2, 3, 0xFD, ".....C"}, {}, 2},
        {"CLI", cli, {1, 2, 3, 0xFD, "NVDIZC"}, {}, {1, 2, 3, 0xFD, "NVD.ZC"}, {}, 2},
        {"SEI", sei, {1, 2, 3, 0xFD, "......"}, {}, {1, 2, 3, 0xFD, "...I.."}, {}, 2},
        {"CLV", clv, {1, 2, 3, 0xFD, "NVDIZC"}, {}, {1, 2, 3, 0xFD, "N.DIZC"}, {}, 2},
        {"CLD", cld, {1, 2, 3, 0xFD, "NVDIZC"}, {}, {1, 2, 3, 0xFD, "NV.IZC"}, {}, 2},
        {"SED", sed, {1, 2, 3, 0xFD, "......"}, {}, {1, 2, 3, 0xFD, "..D..."}, {}, 2},
        {"NOP", nop, {1, 2, 3, 0xFD, "N.D.Z."}, {}, {1, 2, 3, 0xFD, "N.D.Z."}, {}, 2},
    };
    for (const ImpliedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cpu.a = c.before.a, cpu.x = c.before.x, cpu.y = c.before.y, cpu.s = c.before.s;
        set_flags(c.before.flags);
        for (auto [addr, value] : c.stack_before) cpu.ram[addr] = value;
        // Taken after the stack bytes are placed, so bytes that a pull reads are expected to
        // remain in RAM.
        Machine want = machine_now();
        want.cpu.a = c.after.a, want.cpu.x = c.after.x, want.cpu.y = c.after.y, want.cpu.s = c.after.s;
        // Kept because the live flags are about to be overwritten to translate the expected flag
        // text; the whole cpu is restored from it before the helper runs.
        const Machine before = machine_now();
        set_flags(c.after.flags);
        want.cpu.n = cpu.n, want.cpu.v = cpu.v, want.cpu.d = cpu.d;
        want.cpu.i = cpu.i, want.cpu.z = cpu.z, want.cpu.c = cpu.c;
        cpu = before.cpu;
        // Applied to the expected machine only. Putting the pushed byte into live RAM as well
        // would let a push that writes nothing pass.
        for (auto [addr, value] : c.stack_after) want.cpu.ram[addr] = value;
        testsupport::bus_record_start();
        const Charge charge = charged(c.run);
        // Pushes and pulls are expected to reach page 1 without a recorded bus access.
        EXPECT_TRUE(testsupport::bus_record_stop().empty());
        EXPECT_EQ(machine_diff(want), "");
        EXPECT_EQ(charge, (Charge{c.cycles, 1}));
    }
}

// ---------------------------------------------------------------------------
// Addressing edge cases.

TEST_F(Ops, IndexedAddressesWrap) {
    // The two bytes differ so that the result shows which address was used: $FF + $02 is $0101
    // without the page-zero wrap and $0001 with it.
    cpu.ram[0x0001] = 0x11;
    cpu.ram[0x0101] = 0x22;
    cpu.x = 0x02;
    lda_zpx(0xFF);
    EXPECT_EQ(cpu.a, 0x11) << "$FF,X stays in page 0";
    // Cleared so that the value from the first load cannot satisfy the next check.
    cpu.a = 0;
    // $FFFF + $02 = $10001, of which only the low 16 bits are kept.
    lda_absx(0xFFFF);
    EXPECT_EQ(cpu.a, 0x11) << "$FFFF,X wraps to $0001";

    cpu.a = 0x99;
    sta_zpx(0xFF);
    EXPECT_EQ(cpu.ram[0x0001], 0x99);
    // The byte just past page zero must keep its value, which shows that the store wrapped as the
    // load did.
    EXPECT_EQ(cpu.ram[0x0101], 0x22);
}

TEST_F(Ops, PointerOfIndirectYWrapsInPageZero) {
    cpu.ram[0xFF] = 0x00;
    cpu.ram[0x00] = 0x63;  // pointer $6300
    cpu.ram[0x100] = 0x64;
    // Offset $0305 in cartridge RAM is $6305, the pointer $6300 plus Y. Taking the high byte from
    // $0100 instead would lead to $6405.
    cart_ram.data[0x0305] = 0xAB;
    cpu.y = 0x05;
    testsupport::bus_record_start();
    lda_indy(0xFF);
    EXPECT_EQ(testsupport::bus_record_stop(), (std::vector<BusAccess>{{'R', 0x6305, 0xAB}}));
    EXPECT_EQ(cpu.a, 0xAB);
}

TEST_F(Ops, ConstantRegisterAddressGoesThroughTheBus) {
    // Bit 7 is set beforehand so that the read has something to return and something to clear.
    ppu_regs.status = 0x80;
    testsupport::bus_record_start();
    lda_abs(0x2002);
    EXPECT_EQ(testsupport::bus_record_stop(), (std::vector<BusAccess>{{'R', 0x2002, 0x80}}));
    EXPECT_EQ(cpu.a, 0x80);
    // Reading $2002 clears bit 7 of the status. Seeing it clear shows that the load ran the
    // register's read handling and did not merely copy the stored byte.
    EXPECT_EQ(ppu_regs.status & 0x80, 0) << "the read's side effect happened";
}

TEST_F(Ops, WorkRamMirrorsThroughTheBus) {
    cpu.ram[0x001A] = 0x42;
    // Work RAM repeats every $0800 bytes up to $1FFF, so $081A refers to $001A.
    lda_abs(0x081A);
    EXPECT_EQ(cpu.a, 0x42);
    // Stores the $42 left in A by the load above, so the two halves must stay in this order. $181B
    // - $1800 = $001B.
    sta_abs(0x181B);
    EXPECT_EQ(cpu.ram[0x001B], 0x42);
}

}  // namespace
