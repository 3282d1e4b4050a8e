// A small game for tests, written as translated routines:
//
//   FFB0  SEI
//         LDX #$FF / TXS
//         LDA #$3F / STA $2006 / LDA #$00 / STA $2006     palette from $3F00
//         LDX #$00
//   FFBE  LDA $FFF0,X / STA $2007 / INX / CPX #$08 / BNE $FFBE
//         LDA #$00 / STA $2006 / LDA #$10 / STA $2006     tile 1 of CHR RAM
//         LDA #$FF / LDX #$08
//   FFD4  STA $2007 / DEX / BNE $FFD4
//         LDA #$40 / STA $0200 / LDA #$01 / STA $0201     sprite 0: tile 1
//         LDA #$00 / STA $0202 / LDA #$80 / STA $0203
//         LDA #$1E / STA $2001                            show everything
//         LDA #$80 / STA $2000                            NMI on
//   C000  LDA $1A / BEQ $C000                              wait for the NMI
//         LDA #$00 / STA $1A
//         INC $0200 / INC $0203                            move the sprite
//         INC $10
//         JMP $C000
//
//   C0D9  PHA / TXA / PHA / TYA / PHA
//         LDA #$02 / STA $4014                             OAM DMA
//         LDA #$01 / STA $4016 / LDA #$00 / STA $4016     strobe the pads
//         LDX #$08
//   C0EA  LDA $4016 / LSR A / ROL $12 / DEX / BNE $C0EA    pad 1 into $12
//         LDA #$01 / STA $1A
//         PLA / TAY / PLA / TAX / PLA
//         RTI
//
// The palette bytes come from PRG at $FFF0 (the image decides the colours).
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"

namespace {

void set_nz(uint8_t v) {
    cpu.n = v >> 7;
    cpu.z = v == 0;
}

void lda_imm(uint8_t v) {
    cpu_add_cycles(2);
    cpu.a = v;
    set_nz(cpu.a);
}

void lda_abs(uint16_t a) {
    cpu_add_cycles(4);
    cpu.a = bus_read(a);
    set_nz(cpu.a);
}

void sta_abs(uint16_t a) {
    cpu_add_cycles(4);
    bus_write(a, cpu.a);
}

void inc_abs(uint16_t a) {
    cpu_add_cycles(6);
    uint8_t v = static_cast<uint8_t>(bus_read(a) + 1);
    bus_write(a, v);
    set_nz(v);
}

void push(uint8_t v) {
    cpu.ram[0x100 + cpu.s] = v;
    cpu.s = static_cast<uint8_t>(cpu.s - 1);
}

uint8_t pull() {
    cpu.s = static_cast<uint8_t>(cpu.s + 1);
    return cpu.ram[0x100 + cpu.s];
}

void branch_back() {
    cpu_add_cycles(2);
    watchdog_tick();
}

}  // namespace

void func_FFB0() {
    name_push("func_FFB0");
    cpu_add_cycles(2);
    cpu.i = 1;
    cpu_add_cycles(2);
    cpu.x = 0xFF;
    set_nz(cpu.x);
    cpu_add_cycles(2);
    cpu.s = cpu.x;
    lda_imm(0x3F);
    sta_abs(0x2006);
    lda_imm(0x00);
    sta_abs(0x2006);
    cpu_add_cycles(2);
    cpu.x = 0;
    set_nz(cpu.x);
L_FFBE:
    cpu_add_cycles(4);
    cpu.a = bus_read(static_cast<uint16_t>(0xFFF0 + cpu.x));
    set_nz(cpu.a);
    sta_abs(0x2007);
    cpu_add_cycles(2);
    cpu.x = static_cast<uint8_t>(cpu.x + 1);
    set_nz(cpu.x);
    cpu_add_cycles(2);
    cpu.c = cpu.x >= 8;
    set_nz(static_cast<uint8_t>(cpu.x - 8));
    cpu_add_cycles(2);
    if (!cpu.z) {
        branch_back();
        goto L_FFBE;
    }
    lda_imm(0x00);
    sta_abs(0x2006);
    lda_imm(0x10);
    sta_abs(0x2006);
    lda_imm(0xFF);
    cpu_add_cycles(2);
    cpu.x = 8;
    set_nz(cpu.x);
L_FFD4:
    sta_abs(0x2007);
    cpu_add_cycles(2);
    cpu.x = static_cast<uint8_t>(cpu.x - 1);
    set_nz(cpu.x);
    cpu_add_cycles(2);
    if (!cpu.z) {
        branch_back();
        goto L_FFD4;
    }
    lda_imm(0x40);
    sta_abs(0x0200);
    lda_imm(0x01);
    sta_abs(0x0201);
    lda_imm(0x00);
    sta_abs(0x0202);
    lda_imm(0x80);
    sta_abs(0x0203);
    lda_imm(0x1E);
    sta_abs(0x2001);
    lda_imm(0x80);
    sta_abs(0x2000);
L_C000:
    cpu_add_cycles(3);
    cpu.a = bus_read(0x001A);
    set_nz(cpu.a);
    cpu_add_cycles(2);
    if (cpu.z) {
        branch_back();
        goto L_C000;
    }
    lda_imm(0x00);
    cpu_add_cycles(3);
    bus_write(0x001A, cpu.a);
    inc_abs(0x0200);
    inc_abs(0x0203);
    cpu_add_cycles(5);
    {
        uint8_t v = static_cast<uint8_t>(bus_read(0x0010) + 1);
        bus_write(0x0010, v);
        set_nz(v);
    }
    cpu_add_cycles(3);
    goto L_C000;
}

void func_C0D9(int entry) {
    cpu_add_cycles(3);
    push(cpu.a);
    cpu_add_cycles(2);
    cpu.a = cpu.x;
    set_nz(cpu.a);
    cpu_add_cycles(3);
    push(cpu.a);
    cpu_add_cycles(2);
    cpu.a = cpu.y;
    set_nz(cpu.a);
    cpu_add_cycles(3);
    push(cpu.a);
    lda_imm(0x02);
    sta_abs(0x4014);
    lda_imm(0x01);
    sta_abs(0x4016);
    lda_imm(0x00);
    sta_abs(0x4016);
    cpu_add_cycles(2);
    cpu.x = 8;
    set_nz(cpu.x);
L_C0EA:
    lda_abs(0x4016);
    cpu_add_cycles(2);
    cpu.c = cpu.a & 1;
    cpu.a = cpu.a >> 1;
    set_nz(cpu.a);
    cpu_add_cycles(5);
    {
        uint8_t m = bus_read(0x0012);
        uint8_t r = static_cast<uint8_t>(m << 1 | cpu.c);
        bus_write(0x0012, r);
        cpu.c = m >> 7;
        set_nz(r);
    }
    cpu_add_cycles(2);
    cpu.x = static_cast<uint8_t>(cpu.x - 1);
    set_nz(cpu.x);
    cpu_add_cycles(2);
    if (!cpu.z) {
        branch_back();
        goto L_C0EA;
    }
    lda_imm(0x01);
    cpu_add_cycles(3);
    bus_write(0x001A, cpu.a);
    cpu_add_cycles(4);
    cpu.a = pull();
    set_nz(cpu.a);
    cpu_add_cycles(2);
    cpu.y = cpu.a;
    set_nz(cpu.y);
    cpu_add_cycles(4);
    cpu.a = pull();
    set_nz(cpu.a);
    cpu_add_cycles(2);
    cpu.x = cpu.a;
    set_nz(cpu.x);
    cpu_add_cycles(4);
    cpu.a = pull();
    set_nz(cpu.a);
    // RTI
    cpu_add_cycles(6);
    cpu_split_p(cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 1)]);
    return_target = static_cast<uint16_t>(cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 3)] << 8 |
                                          cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 2)]);
    cpu.s = static_cast<uint8_t>(cpu.s + 3);
}

void func_C0D9() {
    name_push("func_C0D9");
    func_C0D9(0);
    name_pop();
}

namespace {
const DispatchEntry test_game_entries[] = {
    {0xFFB0, DISPATCH_FIXED, func_FFB0, "func_FFB0"},
    {0xC0D9, DISPATCH_FIXED, static_cast<void (*)()>(func_C0D9), "func_C0D9"},
};
}  // namespace

const DispatchList dispatch_lists[] = {{test_game_entries, 2}};
const size_t dispatch_list_count = 1;
