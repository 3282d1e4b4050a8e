// The memory map outside work RAM, OAM DMA and the controller ports.
#include "runtime/bus.h"

#include "runtime/apu.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"

// Routes each CPU access outside the inline work-RAM path to the picture registers, sound
// registers, controller ports, cartridge RAM or mapper, by testing address ranges from low to
// high. Sprite columns travel a second path: work-RAM writes are captured as signed columns, and a
// later OAM DMA publishes them for the wide picture. The light gun depends on zapper_note_frame
// having stored a picture, which reads of $4017 then sample.
InputState input_state;
LightGun light_gun;
void (*bus_observer)(char kind, uint16_t addr, uint8_t value);

namespace {

// Buttons leave from bit 7 down, with 0x40 set in each result. While the strobe is high the live
// pad is read and nothing shifts. Pad 0x80 gives 0x41 and then 0x40; zeros shift in, so reads past
// the eighth also give 0x40.
uint8_t port_read(uint8_t& shift, uint8_t pad) {
    if (input_state.strobe) return static_cast<uint8_t>((pad >> 7) | 0x40);
    uint8_t r = static_cast<uint8_t>((shift >> 7) | 0x40);
    shift = static_cast<uint8_t>(shift << 1);
    return r;
}

void strobe_write(uint8_t value) {
    if (value & 1) {
        input_state.strobe = 1;
    } else if (input_state.strobe) {
        // The pads are latched on the strobe's change from 1 to 0 alone; a further write of 0 must
        // not reload a half-read shift register.
        input_state.strobe = 0;
        input_state.pad1_shift = input_state.pad1;
        input_state.pad2_shift = input_state.pad2;
    }
}

void oam_dma(uint8_t page) {
    const uint16_t base = static_cast<uint16_t>(page << 8);
    for (int k = 0; k < 256; ++k) ppu_mem.oam[k] = bus_read(static_cast<uint16_t>(base + k));
    if (wide_screen.enabled) {
        // These four pages are the same work RAM through its 2 KB mirrors, the only page whose
        // columns are captured. Other sources fall back to the 8-bit X at byte 3 of each sprite.
        const bool ram_page2 = page == 0x02 || page == 0x0A || page == 0x12 || page == 0x1A;
        for (int n = 0; n < 64; ++n)
            wide_screen.sprite_x[n] =
                ram_page2 ? wide_screen.sprite_x_capture[n] : static_cast<int16_t>(ppu_mem.oam[4 * n + 3]);
    }
}

uint8_t read_io(uint16_t addr) {
    if (addr < 0x4000) return ppu_read_register(static_cast<uint16_t>(0x2000 + (addr & 7)));
    if (addr < 0x4020) {
        switch (addr) {
            case 0x4015:
                return apu_read_status();
            case 0x4016:
                return port_read(input_state.pad1_shift, input_state.pad1);
            case 0x4017:
                if (light_gun.enabled) return zapper_sense();
                return port_read(input_state.pad2_shift, input_state.pad2);
            default:
                return 0;
        }
    }
    if (addr < 0x6000) return 0xFF;
    if (addr < 0x8000) return cart_ram.data[addr - 0x6000];
    if (addr < 0xC000) {
        const uint8_t* w = mapper_prg_8000();
        return w ? w[addr - 0x8000] : 0xFF;
    }
    const uint8_t* w = mapper_prg_c000();
    return w ? w[addr - 0xC000] : 0xFF;
}

void write_io(uint16_t addr, uint8_t value) {
    if (addr < 0x4000) {
        ppu_write_register(static_cast<uint16_t>(0x2000 + (addr & 7)), value);
    } else if (addr < 0x4020) {
        if (addr == 0x4014) {
            oam_dma(value);
        } else if (addr == 0x4016) {
            strobe_write(value);
        } else {
            // A write to $4017 lands here too: only reads of that address belong to the second
            // port.
            apu_write_register(addr, value);
        }
    } else if (addr < 0x6000) {
        // nothing mapped
    } else if (addr < 0x8000) {
        cart_ram.data[addr - 0x6000] = value;
    } else {
        mapper_write(addr, value);
    }
}

}  // namespace

// The observer runs after the read, when the value is known; for writes it runs before the effect.
uint8_t bus_read_io(uint16_t addr) {
    uint8_t value = read_io(addr);
    if (bus_observer) [[unlikely]]
        bus_observer('R', addr, value);
    return value;
}

void bus_write_io(uint16_t addr, uint8_t value) {
    if (bus_observer) [[unlikely]]
        bus_observer('W', addr, value);
    write_io(addr, value);
}

void bus_widescreen_ram_write(uint16_t addr, uint8_t value) {
    // Matches byte 3 of each sprite in page 2 and its mirrors: $0A07 passes and gives index (0x207
    // - 0x200) >> 2 = 1.
    if ((addr & 0x0703) != 0x0203) return;
    int index = ((addr & 0x07FF) - 0x0200) >> 2;
    int16_t column = value;
    if (wide_screen.x_adjust) {
        // The difference wraps as a signed byte. With base 0xF0 and offset 240, value 0x10 gives d
        // = 32 and column 272, beyond what a byte holds. Outside the accepted ranges the raw value
        // stays.
        int d = static_cast<int8_t>(static_cast<uint8_t>(value - wide_screen.x_adjust_base));
        int sum = d + wide_screen.x_adjust_offset;
        if (d >= -24 && d <= 56 && sum >= -256 && sum <= 511) column = static_cast<int16_t>(sum);
    }
    wide_screen.sprite_x_capture[index] = column;
}

// Bypasses the observer and the registers, and returns int so that -1 cannot be confused with a
// data byte.
int bus_peek(uint16_t addr) {
    if (addr >= 0xC000) {
        const uint8_t* w = mapper_prg_c000();
        return w ? w[addr - 0xC000] : -1;
    }
    if (addr >= 0x8000) {
        const uint8_t* w = mapper_prg_8000();
        return w ? w[addr - 0x8000] : -1;
    }
    if (addr >= 0x6000) return cart_ram.data[addr - 0x6000];
    return -1;
}

void input_port_state_get(uint8_t* pad1_shift, uint8_t* pad2_shift, uint8_t* strobe) {
    *pad1_shift = input_state.pad1_shift;
    *pad2_shift = input_state.pad2_shift;
    *strobe = input_state.strobe;
}

void input_port_state_set(uint8_t pad1_shift, uint8_t pad2_shift, uint8_t strobe) {
    input_state.pad1_shift = pad1_shift;
    input_state.pad2_shift = pad2_shift;
    input_state.strobe = strobe ? 1 : 0;
}

void zapper_note_frame(const uint32_t* framebuffer) {
    // Only the pointer is kept, so the pixels must stay valid until the next call replaces it.
    light_gun.framebuffer = framebuffer;
    light_gun.mask_at_render = ppu_regs.mask;
}

uint8_t zapper_sense() {
    if (light_gun.trigger && !light_gun.trigger_prev) {
        ppu_regs.status_polls = 0;
        ppu_regs.split_seen = 0;
    }
    light_gun.trigger_prev = light_gun.trigger ? static_cast<uint8_t>(light_gun.trigger) : 0;
    auto result = [](bool dark) {
        uint8_t r = 0x40;
        if (!light_gun.trigger) r |= 0x10;
        if (dark) r |= 0x08;
        return r;
    };
    if (!light_gun.framebuffer || frame_timing.frame_counter <= 1) return result(false);
    if ((ppu_regs.mask & 0x18) == 0) return result(true);
    // The stored picture is stale once the background or sprite enable bits differ from those it
    // was drawn with, so it is redrawn before sampling.
    if (light_gun.rerender && (ppu_regs.mask & 0x18) != (light_gun.mask_at_render & 0x18))
        light_gun.rerender();
    if (light_gun.aim_x > 255 || light_gun.aim_y > 239 || light_gun.aim_x < 0 || light_gun.aim_y < 0)
        return result(true);
    int sum = 0, samples = 0;
    for (int dy = -4; dy <= 4; dy += 4) {
        for (int dx = -4; dx <= 4; dx += 4) {
            int x = light_gun.aim_x + dx, y = light_gun.aim_y + dy;
            if (x < 0 || x > 255 || y < 0 || y > 239) continue;
            uint32_t p = light_gun.framebuffer[y * 256 + x];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            sum += (3 * r + 6 * g + b) / 10;
            samples += 1;
        }
    }
    // The mean of up to nine points must exceed 160 to count as light. A sum of 1448 over 9
    // divides down to 160 and is dark; 1449 gives 161.
    bool dark = samples == 0 || sum / samples <= 160;
    return result(dark);
}
