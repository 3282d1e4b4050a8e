// Controller ports and the light gun record that the bus reads.
#pragma once

#include <cstdint>

enum PadButton : uint8_t {
    PAD_A = 0x80,
    PAD_B = 0x40,
    PAD_SELECT = 0x20,
    PAD_START = 0x10,
    PAD_UP = 0x08,
    PAD_DOWN = 0x04,
    PAD_LEFT = 0x02,
    PAD_RIGHT = 0x01,
};

struct InputState {
    uint8_t pad1, pad2;
    uint8_t strobe;
    uint8_t pad1_shift, pad2_shift;
    int32_t turbo;
};

struct LightGun {
    int32_t enabled;  // never set in this build
    int32_t aim_x, aim_y;
    int32_t trigger;
    uint8_t trigger_prev;
    const uint32_t* framebuffer;  // last rendered frame (ARGB, 256 wide)
    uint8_t mask_at_render;
    void (*rerender)();
};

extern InputState input_state;
extern LightGun light_gun;

void input_port_state_get(uint8_t* pad1_shift, uint8_t* pad2_shift, uint8_t* strobe);
void input_port_state_set(uint8_t pad1_shift, uint8_t pad2_shift, uint8_t strobe);

// Remembers the frame just rendered and the mask it was rendered with.
void zapper_note_frame(const uint32_t* framebuffer);

// Light-gun answer of a $4017 read (only while light_gun.enabled).
uint8_t zapper_sense();
