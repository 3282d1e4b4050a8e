// The translation kit: one inline helper per 6502 instruction and addressing
// mode, the control-flow helpers (branches, jumps, calls, returns, BRK, the
// game's jump-table call) and the routine-name scope.
//
// Every helper charges its cycles first (cpu_add_cycles), then reads X, Y,
// the flags and memory, then does its memory accesses in 6502 order through
// the bus (pointer fetch, read, write), then sets the registers and flags.
// Operands are the constants of the listing. docs/translating.md shows how a
// listing becomes a routine.
//
// Names: <mnemonic>_<mode> with the modes
//   imm  #$nn          zp   $nn           zpx  $nn,X        zpy  $nn,Y
//   abs  $nnnn         absx $nnnn,X       absy $nnnn,Y
//   indx ($nn,X)       indy ($nn),Y       a    accumulator
// and plain <mnemonic>() for implied instructions.
//
//   loads and ALU   lda ldx ldy adc sbc and ora eor cmp cpx cpy bit
//   stores          sta stx sty sax (sax: the undocumented store of A AND X)
//   read-modify     asl lsr rol ror (also _a), inc dec
//   implied         inx iny dex dey tax tay txa tya tsx txs pha php pla plp
//                   clc sec cli sei clv cld sed nop
//   undocumented    slo rla sre rra dcp isc, _indx and _indy: 8 cycles, no effect;
//                   slo_zp: 5 cycles, no effect
//   branches        bpl bmi bvc bvs bcc bcs bne beq: `if (bne()) goto L_C123;`
//                   <branch>_back() for a taken branch to an earlier instruction
//   jumps           jmp() + goto (inside the routine), jmp_to, jmp_to_entry,
//                   jmp_dispatch, jmp_dispatch_or_rts, jmp_ind, jmp_ind_or_rts
//   calls           jsr, jsr_entry, jsr_dispatch: `if (jsr(0xC105, func_C200)) return;`
//   leaving         rts, rti, brk, transfer, transfer_entry, transfer_dispatch,
//                   transfer_dispatch_or_rts, rts_dispatch:
//                   `return rts();`
//   jump tables     jump_table, jump_table_miss
//   names           ROUTINE(), ROUTINE_ENTRY(body, index), call_entry,
//                   entry_unserved (an index a body does not serve)
#pragma once

#include <cstdint>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"

#define TOVRIK_OP [[gnu::always_inline]] inline

// A multi-entry body: takes the entry index, pushes no name of its own.
using RoutineBody = void (*)(int);

// Memory variables that the game's jump-table call writes.
constexpr uint16_t JUMP_SAVE_X = 0x0027;
constexpr uint16_t JUMP_SAVE_Y = 0x0028;
// Fixed cost of the jump-table routine's own instructions.
constexpr int JUMP_TABLE_CYCLES = 57;

namespace ops_detail {

TOVRIK_OP uint8_t nz(uint8_t v) {
    cpu.n = static_cast<uint8_t>(v >> 7);
    cpu.z = v == 0;
    return v;
}

// Effective addresses; called after the charge, so X, Y and the pointer are
// read as they are after any NMI that ran inside it.
TOVRIK_OP uint16_t ea_zpx(uint8_t zp) { return static_cast<uint8_t>(zp + cpu.x); }
TOVRIK_OP uint16_t ea_zpy(uint8_t zp) { return static_cast<uint8_t>(zp + cpu.y); }
TOVRIK_OP uint16_t ea_absx(uint16_t base) { return static_cast<uint16_t>(base + cpu.x); }
TOVRIK_OP uint16_t ea_absy(uint16_t base) { return static_cast<uint16_t>(base + cpu.y); }
TOVRIK_OP uint16_t ea_indx(uint8_t zp) { return bus_read_zp_word(static_cast<uint8_t>(zp + cpu.x)); }
TOVRIK_OP uint16_t ea_indy(uint8_t zp) { return static_cast<uint16_t>(bus_read_zp_word(zp) + cpu.y); }

// Instruction effects on an operand value.
TOVRIK_OP void lda(uint8_t m) { cpu.a = nz(m); }
TOVRIK_OP void ldx(uint8_t m) { cpu.x = nz(m); }
TOVRIK_OP void ldy(uint8_t m) { cpu.y = nz(m); }
TOVRIK_OP void and_(uint8_t m) { cpu.a = nz(static_cast<uint8_t>(cpu.a & m)); }
TOVRIK_OP void ora(uint8_t m) { cpu.a = nz(static_cast<uint8_t>(cpu.a | m)); }
TOVRIK_OP void eor(uint8_t m) { cpu.a = nz(static_cast<uint8_t>(cpu.a ^ m)); }

// Binary arithmetic only: the decimal flag is never read.
TOVRIK_OP void adc(uint8_t m) {
    const unsigned a = cpu.a;
    const unsigned sum = a + m + cpu.c;
    const uint8_t r = static_cast<uint8_t>(sum);
    cpu.c = sum > 0xFF;
    cpu.v = static_cast<uint8_t>(((~(a ^ m) & (a ^ r)) >> 7) & 1);
    cpu.a = nz(r);
}

TOVRIK_OP void sbc(uint8_t m) {
    const int a = cpu.a;
    const int diff = a - m - (1 - cpu.c);
    const uint8_t r = static_cast<uint8_t>(diff);
    cpu.c = diff >= 0;
    cpu.v = static_cast<uint8_t>((((a ^ m) & (a ^ r)) >> 7) & 1);
    cpu.a = nz(r);
}

TOVRIK_OP void compare(uint8_t reg, uint8_t m) {
    cpu.c = reg >= m;
    nz(static_cast<uint8_t>(reg - m));
}
TOVRIK_OP void cmp(uint8_t m) { compare(cpu.a, m); }
TOVRIK_OP void cpx(uint8_t m) { compare(cpu.x, m); }
TOVRIK_OP void cpy(uint8_t m) { compare(cpu.y, m); }

TOVRIK_OP void bit(uint8_t m) {
    cpu.z = (cpu.a & m) == 0;
    cpu.n = static_cast<uint8_t>(m >> 7);
    cpu.v = static_cast<uint8_t>((m >> 6) & 1);
}

// Shifts, rotates, increments and decrements: the result from the old value
// (and the old carry), then the flags once the result is stored.
enum class Rmw { asl, lsr, rol, ror, inc, dec };

template <Rmw op>
TOVRIK_OP uint8_t rmw_result(uint8_t m) {
    if constexpr (op == Rmw::asl) return static_cast<uint8_t>(m << 1);
    if constexpr (op == Rmw::lsr) return static_cast<uint8_t>(m >> 1);
    if constexpr (op == Rmw::rol) return static_cast<uint8_t>(m << 1 | cpu.c);
    if constexpr (op == Rmw::ror) return static_cast<uint8_t>(m >> 1 | cpu.c << 7);
    if constexpr (op == Rmw::inc) return static_cast<uint8_t>(m + 1);
    if constexpr (op == Rmw::dec) return static_cast<uint8_t>(m - 1);
}

template <Rmw op>
TOVRIK_OP void rmw_flags(uint8_t m, uint8_t r) {
    if constexpr (op == Rmw::asl || op == Rmw::rol) cpu.c = static_cast<uint8_t>(m >> 7);
    if constexpr (op == Rmw::lsr || op == Rmw::ror) cpu.c = static_cast<uint8_t>(m & 1);
    nz(r);
}

// One read, one write.
template <Rmw op>
TOVRIK_OP void modify(uint16_t ea) {
    const uint8_t m = bus_read(ea);
    const uint8_t r = rmw_result<op>(m);
    bus_write(ea, r);
    rmw_flags<op>(m, r);
}

template <Rmw op>
TOVRIK_OP void modify_a() {
    const uint8_t m = cpu.a;
    const uint8_t r = rmw_result<op>(m);
    cpu.a = r;
    rmw_flags<op>(m, r);
}

// The 6502 stack: push writes at S then decrements, pull increments then reads.
TOVRIK_OP void push(uint8_t v) {
    cpu.ram[0x100 + cpu.s] = v;
    cpu.s = static_cast<uint8_t>(cpu.s - 1);
}

TOVRIK_OP uint8_t pull() {
    cpu.s = static_cast<uint8_t>(cpu.s + 1);
    return cpu.ram[0x100 + cpu.s];
}

// The second half of a taken branch back to an earlier instruction: the
// same as cpu_add_cycles(2) followed by watchdog_tick(), with one test for
// the three rare cases (budget passed, vertical blank waiting, watchdog
// clock due), so that the common case stays a few inline instructions.
TOVRIK_OP bool back_edge() {
    frame_timing.total_cycles += 2;
    frame_timing.cycle_calls += 1;
    frame_timing.frame_cycles += 2;
    if (frame_timing.frame_cycles <= FRAME_BUDGET_CYCLES && (frame_timing.vblank_pending | watchdog_due) == 0)
        [[likely]]
        return true;
    back_edge_slow();
    return true;
}

// JSR bookkeeping: the return address P + 2, high byte first.
TOVRIK_OP uint8_t jsr_push(uint16_t at) {
    const uint8_t expected = cpu.s;
    const uint16_t ret = static_cast<uint16_t>(at + 2);
    push(static_cast<uint8_t>(ret >> 8));
    push(static_cast<uint8_t>(ret));
    return expected;
}

// True when the callee left S changed: the failure is recorded and the
// caller must leave at once.
TOVRIK_OP bool jsr_failed(uint16_t at, uint8_t expected) {
    if (cpu.s == expected) [[likely]]
        return false;
    stack_check_fail(at, expected);
    return true;
}

}  // namespace ops_detail

// ---------------------------------------------------------------------------
// Loads, arithmetic, logic, compares, BIT; stores; read-modify-write on memory.

TOVRIK_OP void lda_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::lda(value); }
TOVRIK_OP void lda_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::lda(bus_read(zp)); }
TOVRIK_OP void lda_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::lda(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void lda_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::lda(bus_read(addr)); }
TOVRIK_OP void lda_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::lda(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void lda_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::lda(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void lda_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::lda(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void lda_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::lda(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void ldx_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::ldx(value); }
TOVRIK_OP void ldx_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::ldx(bus_read(zp)); }
TOVRIK_OP void ldx_zpy(uint8_t zp) { cpu_add_cycles(4); ops_detail::ldx(bus_read(ops_detail::ea_zpy(zp))); }
TOVRIK_OP void ldx_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::ldx(bus_read(addr)); }
TOVRIK_OP void ldx_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::ldx(bus_read(ops_detail::ea_absy(base))); }

TOVRIK_OP void ldy_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::ldy(value); }
TOVRIK_OP void ldy_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::ldy(bus_read(zp)); }
TOVRIK_OP void ldy_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::ldy(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void ldy_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::ldy(bus_read(addr)); }
TOVRIK_OP void ldy_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::ldy(bus_read(ops_detail::ea_absx(base))); }

TOVRIK_OP void adc_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::adc(value); }
TOVRIK_OP void adc_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::adc(bus_read(zp)); }
TOVRIK_OP void adc_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::adc(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void adc_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::adc(bus_read(addr)); }
TOVRIK_OP void adc_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::adc(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void adc_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::adc(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void adc_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::adc(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void adc_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::adc(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void sbc_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::sbc(value); }
TOVRIK_OP void sbc_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::sbc(bus_read(zp)); }
TOVRIK_OP void sbc_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::sbc(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void sbc_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::sbc(bus_read(addr)); }
TOVRIK_OP void sbc_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::sbc(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void sbc_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::sbc(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void sbc_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::sbc(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void sbc_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::sbc(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void and_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::and_(value); }
TOVRIK_OP void and_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::and_(bus_read(zp)); }
TOVRIK_OP void and_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::and_(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void and_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::and_(bus_read(addr)); }
TOVRIK_OP void and_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::and_(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void and_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::and_(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void and_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::and_(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void and_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::and_(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void ora_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::ora(value); }
TOVRIK_OP void ora_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::ora(bus_read(zp)); }
TOVRIK_OP void ora_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::ora(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void ora_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::ora(bus_read(addr)); }
TOVRIK_OP void ora_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::ora(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void ora_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::ora(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void ora_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::ora(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void ora_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::ora(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void eor_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::eor(value); }
TOVRIK_OP void eor_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::eor(bus_read(zp)); }
TOVRIK_OP void eor_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::eor(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void eor_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::eor(bus_read(addr)); }
TOVRIK_OP void eor_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::eor(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void eor_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::eor(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void eor_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::eor(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void eor_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::eor(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void cmp_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::cmp(value); }
TOVRIK_OP void cmp_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::cmp(bus_read(zp)); }
TOVRIK_OP void cmp_zpx(uint8_t zp) { cpu_add_cycles(4); ops_detail::cmp(bus_read(ops_detail::ea_zpx(zp))); }
TOVRIK_OP void cmp_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::cmp(bus_read(addr)); }
TOVRIK_OP void cmp_absx(uint16_t base) { cpu_add_cycles(4); ops_detail::cmp(bus_read(ops_detail::ea_absx(base))); }
TOVRIK_OP void cmp_absy(uint16_t base) { cpu_add_cycles(4); ops_detail::cmp(bus_read(ops_detail::ea_absy(base))); }
TOVRIK_OP void cmp_indx(uint8_t zp) { cpu_add_cycles(6); ops_detail::cmp(bus_read(ops_detail::ea_indx(zp))); }
TOVRIK_OP void cmp_indy(uint8_t zp) { cpu_add_cycles(5); ops_detail::cmp(bus_read(ops_detail::ea_indy(zp))); }

TOVRIK_OP void cpx_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::cpx(value); }
TOVRIK_OP void cpx_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::cpx(bus_read(zp)); }
TOVRIK_OP void cpx_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::cpx(bus_read(addr)); }

TOVRIK_OP void cpy_imm(uint8_t value) { cpu_add_cycles(2); ops_detail::cpy(value); }
TOVRIK_OP void cpy_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::cpy(bus_read(zp)); }
TOVRIK_OP void cpy_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::cpy(bus_read(addr)); }

TOVRIK_OP void bit_zp(uint8_t zp) { cpu_add_cycles(3); ops_detail::bit(bus_read(zp)); }
TOVRIK_OP void bit_abs(uint16_t addr) { cpu_add_cycles(4); ops_detail::bit(bus_read(addr)); }

TOVRIK_OP void sta_zp(uint8_t zp) { cpu_add_cycles(3); bus_write(zp, cpu.a); }
TOVRIK_OP void sta_zpx(uint8_t zp) { cpu_add_cycles(4); bus_write(ops_detail::ea_zpx(zp), cpu.a); }
TOVRIK_OP void sta_abs(uint16_t addr) { cpu_add_cycles(4); bus_write(addr, cpu.a); }
TOVRIK_OP void sta_absx(uint16_t base) { cpu_add_cycles(5); bus_write(ops_detail::ea_absx(base), cpu.a); }
TOVRIK_OP void sta_absy(uint16_t base) { cpu_add_cycles(5); bus_write(ops_detail::ea_absy(base), cpu.a); }
TOVRIK_OP void sta_indx(uint8_t zp) { cpu_add_cycles(6); bus_write(ops_detail::ea_indx(zp), cpu.a); }
TOVRIK_OP void sta_indy(uint8_t zp) { cpu_add_cycles(6); bus_write(ops_detail::ea_indy(zp), cpu.a); }

TOVRIK_OP void stx_zp(uint8_t zp) { cpu_add_cycles(3); bus_write(zp, cpu.x); }
TOVRIK_OP void stx_zpy(uint8_t zp) { cpu_add_cycles(4); bus_write(ops_detail::ea_zpy(zp), cpu.x); }
TOVRIK_OP void stx_abs(uint16_t addr) { cpu_add_cycles(4); bus_write(addr, cpu.x); }

TOVRIK_OP void sty_zp(uint8_t zp) { cpu_add_cycles(3); bus_write(zp, cpu.y); }
TOVRIK_OP void sty_zpx(uint8_t zp) { cpu_add_cycles(4); bus_write(ops_detail::ea_zpx(zp), cpu.y); }
TOVRIK_OP void sty_abs(uint16_t addr) { cpu_add_cycles(4); bus_write(addr, cpu.y); }

TOVRIK_OP void sax_zp(uint8_t zp) { cpu_add_cycles(3); bus_write(zp, static_cast<uint8_t>(cpu.a & cpu.x)); }
TOVRIK_OP void sax_zpy(uint8_t zp) { cpu_add_cycles(4); bus_write(ops_detail::ea_zpy(zp), static_cast<uint8_t>(cpu.a & cpu.x)); }
TOVRIK_OP void sax_abs(uint16_t addr) { cpu_add_cycles(4); bus_write(addr, static_cast<uint8_t>(cpu.a & cpu.x)); }
TOVRIK_OP void sax_indx(uint8_t zp) { cpu_add_cycles(6); bus_write(ops_detail::ea_indx(zp), static_cast<uint8_t>(cpu.a & cpu.x)); }

TOVRIK_OP void asl_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::asl>(zp); }
TOVRIK_OP void asl_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::asl>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void asl_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::asl>(addr); }
TOVRIK_OP void asl_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::asl>(ops_detail::ea_absx(base)); }

TOVRIK_OP void lsr_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::lsr>(zp); }
TOVRIK_OP void lsr_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::lsr>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void lsr_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::lsr>(addr); }
TOVRIK_OP void lsr_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::lsr>(ops_detail::ea_absx(base)); }

TOVRIK_OP void rol_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::rol>(zp); }
TOVRIK_OP void rol_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::rol>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void rol_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::rol>(addr); }
TOVRIK_OP void rol_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::rol>(ops_detail::ea_absx(base)); }

TOVRIK_OP void ror_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::ror>(zp); }
TOVRIK_OP void ror_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::ror>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void ror_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::ror>(addr); }
TOVRIK_OP void ror_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::ror>(ops_detail::ea_absx(base)); }

TOVRIK_OP void inc_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::inc>(zp); }
TOVRIK_OP void inc_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::inc>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void inc_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::inc>(addr); }
TOVRIK_OP void inc_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::inc>(ops_detail::ea_absx(base)); }

TOVRIK_OP void dec_zp(uint8_t zp) { cpu_add_cycles(5); ops_detail::modify<ops_detail::Rmw::dec>(zp); }
TOVRIK_OP void dec_zpx(uint8_t zp) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::dec>(ops_detail::ea_zpx(zp)); }
TOVRIK_OP void dec_abs(uint16_t addr) { cpu_add_cycles(6); ops_detail::modify<ops_detail::Rmw::dec>(addr); }
TOVRIK_OP void dec_absx(uint16_t base) { cpu_add_cycles(7); ops_detail::modify<ops_detail::Rmw::dec>(ops_detail::ea_absx(base)); }

// ---------------------------------------------------------------------------
// Accumulator forms, register instructions, stack, flags, NOP.

TOVRIK_OP void asl_a() { cpu_add_cycles(2); ops_detail::modify_a<ops_detail::Rmw::asl>(); }
TOVRIK_OP void lsr_a() { cpu_add_cycles(2); ops_detail::modify_a<ops_detail::Rmw::lsr>(); }
TOVRIK_OP void rol_a() { cpu_add_cycles(2); ops_detail::modify_a<ops_detail::Rmw::rol>(); }
TOVRIK_OP void ror_a() { cpu_add_cycles(2); ops_detail::modify_a<ops_detail::Rmw::ror>(); }

TOVRIK_OP void inx() { cpu_add_cycles(2); cpu.x = ops_detail::nz(static_cast<uint8_t>(cpu.x + 1)); }
TOVRIK_OP void iny() { cpu_add_cycles(2); cpu.y = ops_detail::nz(static_cast<uint8_t>(cpu.y + 1)); }
TOVRIK_OP void dex() { cpu_add_cycles(2); cpu.x = ops_detail::nz(static_cast<uint8_t>(cpu.x - 1)); }
TOVRIK_OP void dey() { cpu_add_cycles(2); cpu.y = ops_detail::nz(static_cast<uint8_t>(cpu.y - 1)); }

TOVRIK_OP void tax() { cpu_add_cycles(2); cpu.x = ops_detail::nz(cpu.a); }
TOVRIK_OP void tay() { cpu_add_cycles(2); cpu.y = ops_detail::nz(cpu.a); }
TOVRIK_OP void txa() { cpu_add_cycles(2); cpu.a = ops_detail::nz(cpu.x); }
TOVRIK_OP void tya() { cpu_add_cycles(2); cpu.a = ops_detail::nz(cpu.y); }
TOVRIK_OP void tsx() { cpu_add_cycles(2); cpu.x = ops_detail::nz(cpu.s); }
TOVRIK_OP void txs() { cpu_add_cycles(2); cpu.s = cpu.x; }

TOVRIK_OP void pha() { cpu_add_cycles(3); ops_detail::push(cpu.a); }
TOVRIK_OP void php() { cpu_add_cycles(3); ops_detail::push(static_cast<uint8_t>(cpu_compose_p() | 0x30)); }
TOVRIK_OP void pla() { cpu_add_cycles(4); cpu.a = ops_detail::nz(ops_detail::pull()); }
TOVRIK_OP void plp() { cpu_add_cycles(4); cpu_split_p(ops_detail::pull()); }

TOVRIK_OP void clc() { cpu_add_cycles(2); cpu.c = 0; }
TOVRIK_OP void sec() { cpu_add_cycles(2); cpu.c = 1; }
TOVRIK_OP void cli() { cpu_add_cycles(2); cpu.i = 0; }
TOVRIK_OP void sei() { cpu_add_cycles(2); cpu.i = 1; }
TOVRIK_OP void clv() { cpu_add_cycles(2); cpu.v = 0; }
TOVRIK_OP void cld() { cpu_add_cycles(2); cpu.d = 0; }
TOVRIK_OP void sed() { cpu_add_cycles(2); cpu.d = 1; }
TOVRIK_OP void nop() { cpu_add_cycles(2); }

// ---------------------------------------------------------------------------
// Undocumented read-modify-write forms met in bytes that are not code:
// (zp,X) and (zp),Y, 8 cycles, no access and no effect. (The undocumented
// store of A AND X is sax_*, above.)

TOVRIK_OP void slo_indx(uint8_t) { cpu_add_cycles(8); }
// The zero-page form, met once as a five-cycle no-op.
TOVRIK_OP void slo_zp(uint8_t) { cpu_add_cycles(5); }
TOVRIK_OP void slo_indy(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void rla_indx(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void rla_indy(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void sre_indx(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void sre_indy(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void rra_indx(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void rra_indy(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void dcp_indx(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void dcp_indy(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void isc_indx(uint8_t) { cpu_add_cycles(8); }
TOVRIK_OP void isc_indy(uint8_t) { cpu_add_cycles(8); }
// Absolute,X forms met in table bytes: 7 cycles, no access and no effect;
// the undocumented NOP $nnnn,X reads its operand and changes nothing.
TOVRIK_OP void rla_absx(uint16_t) { cpu_add_cycles(7); }
TOVRIK_OP void isc_absx(uint16_t) { cpu_add_cycles(7); }
TOVRIK_OP void nop_absx(uint16_t base) { cpu_add_cycles(4); (void)bus_read(ops_detail::ea_absx(base)); }

// ---------------------------------------------------------------------------
// Conditional branches. Each charges 2 and tells whether the branch is taken:
//   forward, inside the routine:   if (bne()) goto L_C130;
//   back to an earlier instruction: if (bne_back()) goto L_C120;
//     (a taken back-edge charges 2 more and calls watchdog_tick)
//   leaving the routine:           if (bne()) return transfer(func_C200);

TOVRIK_OP bool bpl() { cpu_add_cycles(2); return !cpu.n; }
TOVRIK_OP bool bmi() { cpu_add_cycles(2); return cpu.n; }
TOVRIK_OP bool bvc() { cpu_add_cycles(2); return !cpu.v; }
TOVRIK_OP bool bvs() { cpu_add_cycles(2); return cpu.v; }
TOVRIK_OP bool bcc() { cpu_add_cycles(2); return !cpu.c; }
TOVRIK_OP bool bcs() { cpu_add_cycles(2); return cpu.c; }
TOVRIK_OP bool bne() { cpu_add_cycles(2); return !cpu.z; }
TOVRIK_OP bool beq() { cpu_add_cycles(2); return cpu.z; }

namespace ops_detail {
// A branch back to an earlier instruction, taken when `flag` equals `when`.
// When neither charge can pass the frame budget and nothing waits for a
// back-edge, the branch's 2 cycles and the taken back-edge's 2 are added in
// one step: nothing can run between them, so the result is that of the two
// separate charges. Otherwise the flag is read after the branch's charge,
// as every instruction does.
TOVRIK_OP bool branch_back(const uint8_t& flag, uint8_t when) {
    if (frame_timing.frame_cycles + 4 <= FRAME_BUDGET_CYCLES &&
        (frame_timing.vblank_pending | watchdog_due) == 0) [[likely]] {
        const bool taken = flag == when;
        const uint32_t n = taken ? 4 : 2;
        frame_timing.total_cycles += n;
        frame_timing.frame_cycles += n;
        frame_timing.cycle_calls += taken ? 2 : 1;
        return taken;
    }
    cpu_add_cycles(2);
    return flag == when && back_edge();
}
}  // namespace ops_detail

TOVRIK_OP bool bpl_back() { return ops_detail::branch_back(cpu.n, 0); }
TOVRIK_OP bool bmi_back() { return ops_detail::branch_back(cpu.n, 1); }
TOVRIK_OP bool bvc_back() { return ops_detail::branch_back(cpu.v, 0); }
TOVRIK_OP bool bvs_back() { return ops_detail::branch_back(cpu.v, 1); }
TOVRIK_OP bool bcc_back() { return ops_detail::branch_back(cpu.c, 0); }
TOVRIK_OP bool bcs_back() { return ops_detail::branch_back(cpu.c, 1); }
TOVRIK_OP bool bne_back() { return ops_detail::branch_back(cpu.z, 0); }
TOVRIK_OP bool beq_back() { return ops_detail::branch_back(cpu.z, 1); }

// ---------------------------------------------------------------------------
// Transfers: the routine continues in another routine and leaves when it
// returns, S unchanged, nothing charged. Always written `return transfer(...)`.

// A routine called directly (fixed bank, or the same switchable bank).
TOVRIK_OP void transfer(RoutineFn target) { target(); }

// One entry of a multi-entry body, with that entry's name pushed.
TOVRIK_OP void transfer_entry(RoutineBody body, int entry, const char* name) {
    name_push(name);
    body(entry);
    name_pop();
}

// A target chosen at run time or in $8000-$BFFF from fixed-bank code. After
// a miss the routine simply leaves; its caller's JSR check unwinds.
TOVRIK_OP void transfer_dispatch(uint16_t target) { dispatch_address(target); }

// A jump through the dispatcher whose missing target counts as a lone RTS:
// on a miss S rises by 2, so the JSR that called the jumping routine's
// caller sees the return it expects and unwinds one level.
TOVRIK_OP void transfer_dispatch_or_rts(uint16_t target) {
    if (!dispatch_address(target)) cpu.s = static_cast<uint8_t>(cpu.s + 2);
}

// ---------------------------------------------------------------------------
// JMP.
//   inside the routine, either direction (no watchdog tick):
//                                   jmp(); goto L_C000;
//   to another routine (3 + 2):     return jmp_to(func_C200);
//   to an entry of a body:          return jmp_to_entry(func_EA60, 2, "func_EA70");
//   through the dispatcher:         return jmp_dispatch(0x8000);
//   indirect, JMP ($000C):          return jmp_ind(0x000C);

TOVRIK_OP void jmp() { cpu_add_cycles(3); }

TOVRIK_OP void jmp_to(RoutineFn target) {
    cpu_add_cycles(3);
    cpu_add_cycles(2);
    target();
}

TOVRIK_OP void jmp_to_entry(RoutineBody body, int entry, const char* name) {
    cpu_add_cycles(3);
    cpu_add_cycles(2);
    transfer_entry(body, entry, name);
}

TOVRIK_OP void jmp_dispatch(uint16_t target) {
    cpu_add_cycles(3);
    cpu_add_cycles(2);
    dispatch_address(target);
}

// JMP into the mapped area bank whose missing target counts as a lone RTS
// (see transfer_dispatch_or_rts).
TOVRIK_OP void jmp_dispatch_or_rts(uint16_t target) {
    cpu_add_cycles(3);
    cpu_add_cycles(2);
    transfer_dispatch_or_rts(target);
}

namespace ops_detail {
// The target of JMP (pointer), with its charges: the pointer wraps inside
// page 0 below $0100 and inside its page above.
TOVRIK_OP uint16_t jmp_ind_target(uint16_t pointer) {
    cpu_add_cycles(5);
    const uint16_t target = pointer < 0x100 ? bus_read_zp_word(static_cast<uint8_t>(pointer))
                                            : bus_read_word_wrapped(pointer);
    cpu_add_cycles(2);
    return target;
}
}  // namespace ops_detail

TOVRIK_OP void jmp_ind(uint16_t pointer) { dispatch_address(ops_detail::jmp_ind_target(pointer)); }

// JMP (pointer) whose missing target counts as a lone RTS (see
// transfer_dispatch_or_rts).
TOVRIK_OP void jmp_ind_or_rts(uint16_t pointer) { transfer_dispatch_or_rts(ops_detail::jmp_ind_target(pointer)); }

// ---------------------------------------------------------------------------
// JSR at address `at`: pushes at + 2, calls, and checks S. Returns true when
// the callee left S changed; the caller then leaves at once:
//                                   if (jsr(0xC105, func_C200)) return;

[[nodiscard]] TOVRIK_OP bool jsr(uint16_t at, RoutineFn target) {
    cpu_add_cycles(6);
    const uint8_t expected = ops_detail::jsr_push(at);
    target();
    return ops_detail::jsr_failed(at, expected);
}

// Calls entry `entry` of a multi-entry body with that entry's name pushed
// (the same as jsr with the entry's entry function).
[[nodiscard]] TOVRIK_OP bool jsr_entry(uint16_t at, RoutineBody body, int entry, const char* name) {
    cpu_add_cycles(6);
    const uint8_t expected = ops_detail::jsr_push(at);
    name_push(name);
    body(entry);
    name_pop();
    return ops_detail::jsr_failed(at, expected);
}

// Through the dispatcher (fixed-bank code calling into $8000-$BFFF). A miss
// drops the pushed return address, as if the target had returned at once.
[[nodiscard]] TOVRIK_OP bool jsr_dispatch(uint16_t at, uint16_t target) {
    cpu_add_cycles(6);
    const uint8_t expected = ops_detail::jsr_push(at);
    if (!dispatch_address(target)) cpu.s = static_cast<uint8_t>(cpu.s + 2);
    return ops_detail::jsr_failed(at, expected);
}

// ---------------------------------------------------------------------------
// Leaving: `return rts();`, `return rti();`, `return brk(0xC123);`.

// RTS to an address the routine pushed itself (PHA, PHA, RTS): the pulled
// address + 1 runs through the dispatcher, and its return is the routine's;
// a missing target counts as returned (see transfer_dispatch_or_rts).
TOVRIK_OP void rts_dispatch() {
    cpu_add_cycles(6);
    const uint8_t lo = ops_detail::pull();
    const uint8_t hi = ops_detail::pull();
    transfer_dispatch_or_rts(static_cast<uint16_t>((hi << 8 | lo) + 1));
}

// The stacked address is not read: a routine returns to its native caller.
TOVRIK_OP void rts() {
    cpu_add_cycles(6);
    cpu.s = static_cast<uint8_t>(cpu.s + 2);
}

// Pulls P and leaves the stacked return address in return_target.
TOVRIK_OP void rti() {
    cpu_add_cycles(6);
    const uint8_t s = cpu.s;
    cpu_split_p(cpu.ram[0x100 + static_cast<uint8_t>(s + 1)]);
    return_target = static_cast<uint16_t>(cpu.ram[0x100 + static_cast<uint8_t>(s + 3)] << 8 |
                                          cpu.ram[0x100 + static_cast<uint8_t>(s + 2)]);
    cpu.s = static_cast<uint8_t>(s + 3);
}

// Reported under the BRK policy; the translated path ends here.
TOVRIK_OP void brk(uint16_t at) {
    cpu_add_cycles(7);
    cpu_brk(at);
}

// ---------------------------------------------------------------------------
// The game's jump-table call: a JSR at `at` to the routine that saves X and Y
// in $0027/$0028 and continues at table entry A. Translated in place, with no
// stack bytes written:
//
//   switch (jump_table(0xC13E)) {
//       case 0: return transfer(func_C801);
//       case 1: return transfer(func_C81D);
//       default: return jump_table_miss(0xC13E);
//   }

// Charges the JSR and the routine, stores X and Y, and gives A as it is
// after both charges.
TOVRIK_OP uint8_t jump_table([[maybe_unused]] uint16_t at) {
    cpu_add_cycles(6);
    bus_write(JUMP_SAVE_X, cpu.x);
    bus_write(JUMP_SAVE_Y, cpu.y);
    cpu_add_cycles(JUMP_TABLE_CYCLES);
    return cpu.a;
}

// An index past the table.
TOVRIK_OP void jump_table_miss(uint16_t at) { dispatch_inline_miss(at, cpu.a); }

// ---------------------------------------------------------------------------
// Routine names. A single-entry routine starts with ROUTINE(), which pushes
// the function's own name and pops it once on every way out. A multi-entry
// body pushes nothing; its entry functions (and per-bank copies sharing one
// body) are one line each:
//
//   void func_EA60(int entry) { switch (entry) { case 1: goto L_EA63; } ... }
//   void func_EA60() { ROUTINE_ENTRY(func_EA60, 0); }
//   void func_EA63() { ROUTINE_ENTRY(func_EA60, 1); }
//   void func_C2BF_b3() { ROUTINE_ENTRY(func_C2BF, 0); }

struct RoutineScope {
    explicit RoutineScope(const char* name) { name_push(name); }
    ~RoutineScope() { name_pop(); }
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;
};

TOVRIK_OP void call_entry(const char* name, RoutineBody body, int entry) {
    name_push(name);
    body(entry);
    name_pop();
}

// __func__ is the routine's own name ("func_C0D9", "func_C2BF_b3").
#define ROUTINE() const RoutineScope routine_scope_(__func__)
#define ROUTINE_ENTRY(body, entry) call_entry(__func__, body, entry)
