// The 6502 memory map. Work RAM is served inline; every other address goes
// through one out-of-line call.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/ppu.h"

// Test hook: sees every access that leaves the inline work-RAM path.
extern void (*bus_observer)(char kind, uint16_t addr, uint8_t value);

uint8_t bus_read_io(uint16_t addr);            // $2000-$FFFF
void bus_write_io(uint16_t addr, uint8_t value);  // $2000-$FFFF
void bus_widescreen_ram_write(uint16_t addr, uint8_t value);

inline uint8_t bus_read(uint16_t addr) {
    if (addr < 0x2000) [[likely]]
        return cpu.ram[addr & 0x07FF];
    return bus_read_io(addr);
}

inline void bus_write(uint16_t addr, uint8_t value) {
    if (addr < 0x2000) [[likely]] {
        cpu.ram[addr & 0x07FF] = value;
        if (wide_screen.enabled) [[unlikely]]
            bus_widescreen_ram_write(addr, value);
        return;
    }
    bus_write_io(addr, value);
}

// (zp),Y / (zp,X) pointer: read from work RAM directly, wrapping in page 0.
inline uint16_t bus_read_zp_word(uint8_t zp) {
    return static_cast<uint16_t>(cpu.ram[zp] | cpu.ram[static_cast<uint8_t>(zp + 1)] << 8);
}

// JMP (ind) pointer with the 6502 page wrap; low byte read first.
inline uint16_t bus_read_word_wrapped(uint16_t addr) {
    uint8_t lo = bus_read(addr);
    uint8_t hi = bus_read(static_cast<uint16_t>((addr & 0xFF00) | ((addr + 1) & 0xFF)));
    return static_cast<uint16_t>(lo | hi << 8);
}

inline uint16_t bus_read_word(uint16_t addr) {
    uint8_t lo = bus_read(addr);
    uint8_t hi = bus_read(static_cast<uint16_t>(addr + 1));
    return static_cast<uint16_t>(lo | hi << 8);
}

// Side-effect-free fetch of PRG and cartridge RAM; -1 elsewhere.
int bus_peek(uint16_t addr);
