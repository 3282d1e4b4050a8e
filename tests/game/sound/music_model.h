// An independent model of the music's stream rules, written from their
// description: song start, the four channels' countdown and stream reading
// with loops and the end byte, notes, rests, lengths, the triangle length
// rule and percussion, for songs whose pulse instruments are 0. It produces
// the audio-register writes of each frame (without $4017).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/support.h"

namespace soundtest {

// The caller sets rom first, then calls start() for a song and step() once a frame after that.
// start() runs the first step itself, so a song's first notes belong to the frame of its start.
// step() counts the channels down and hands each due note to note(), which looks it up in rom and
// appends register writes to writes; nothing here empties that list.
struct MusicModel {
    std::function<uint8_t(uint16_t)> rom;  // bytes of the mapped bank
    // RAM the music keeps.
    std::array<uint8_t, 4> length_counter{}, stream_offset{}, loop_count{}, loop_start{}, note_length{};
    std::array<uint16_t, 4> pointer{};
    std::array<uint8_t, 3> control{};  // $0628-$062A
    std::array<uint8_t, 3> sweep{};    // $0648-$064A
    std::array<uint8_t, 12> shadow{};  // $0600-$060B
    // Index 1 + ch belongs to music channel ch; the value ch + 1 there mutes that channel's
    // register writes in note().
    std::array<uint8_t, 4> effect_busy{};
    std::array<uint8_t, 6> current{};  // $0688-$068D
    uint8_t length_base = 0, repeat = 0, triangle = 0, restart_mask = 0;
    std::vector<testsupport::BusAccess> writes;

    void write(uint16_t addr, uint8_t v) { writes.push_back({'W', addr, v}); }

    void silence() {
        write(0x4000, 0x10);
        write(0x4004, 0x10);
        write(0x400C, 0x10);
        write(0x4008, 0x00);
        write(0x4011, 0x00);
    }
    void clear_effects() {
        effect_busy[1] = effect_busy[2] = effect_busy[3] = 0;
        current.fill(0);
    }

    // A song start entry that loads pulse controls c1/c2.
    void start(uint8_t mask, uint8_t song, uint8_t c1, uint8_t c2) {
        sweep[0] = sweep[1] = 0x7F;
        control[0] = c1;
        control[1] = c2;
        // A song already playing restarts without the silencing writes. clear_effects() also
        // zeroes current[5], so the new mask has to be stored after this block.
        if (current[5] != mask) {
            clear_effects();
            silence();
        }
        restart_mask = 0;
        current[5] = mask;
        uint8_t y = rom(static_cast<uint16_t>(0xBC2A + song));
        uint8_t header[13];
        // The header index wraps at 8 bits: with y = $FA, byte 6 comes from $BD61 again, not from
        // $BE61.
        for (int k = 0; k < 13; ++k) header[k] = rom(static_cast<uint16_t>(0xBD61 + static_cast<uint8_t>(y + k)));
        length_base = header[0];
        repeat = header[1];
        triangle = header[2];
        for (int ch = 0; ch < 4; ++ch) pointer[ch] = static_cast<uint16_t>(header[5 + 2 * ch] | header[6 + 2 * ch] << 8);
        // A count of 1 runs out in the step() below, so each channel with a pointer reads its
        // stream at once.
        length_counter.fill(1);
        stream_offset.fill(0);
        step();
    }

    uint8_t next_byte(int ch) { return rom(static_cast<uint16_t>(pointer[ch] + stream_offset[ch]++)); }

    // False when the song ended.
    bool step() {
        for (int ch = 0; ch < 4; ++ch) {
            if ((pointer[ch] >> 8) == 0) continue;
            // The counter is 8 bits wide and drops before the test, so a note length of 0 lasts
            // 256 steps.
            if (--length_counter[ch] != 0) continue;
            for (;;) {
                uint8_t b = next_byte(ch);
                if (b == 0x00) {
                    // A repeating song only leaves its mask for the caller to restart with. Either
                    // way the return skips the channels after this one, while writes of earlier
                    // channels in this step stay.
                    if (repeat) {
                        restart_mask = current[5];
                    } else {
                        clear_effects();
                        silence();
                        restart_mask = 0;
                    }
                    return false;
                }
                if (b == 0xFF) {
                    if (loop_count[ch] == 0) continue;
                    --loop_count[ch];
                    stream_offset[ch] = loop_start[ch];
                    // A jump back to offset 0 does not continue: the $FF goes on to the next test,
                    // passes it as a loop command and sets the count to $3F - 1 = 62.
                    if (stream_offset[ch] != 0) continue;
                }
                if ((b & 0xC0) == 0xC0) {
                    // The count holds the repeats still to come: $C3 stores 2, so the passage
                    // plays three times.
                    loop_count[ch] = static_cast<uint8_t>((b & 0x3F) - 1);
                    loop_start[ch] = stream_offset[ch];
                    continue;
                }
                note(ch, b);
                break;
            }
        }
        return true;
    }

    void note(int ch, uint8_t y) {
        if ((y & 0xB0) == 0xB0) {
            const uint8_t length = rom(static_cast<uint16_t>(0xBF27 + static_cast<uint8_t>(length_base + (y & 0x0F))));
            note_length[ch] = length;
            if (ch == 2) {
                uint8_t v;
                if (triangle & 0x0F) v = triangle & 0x0F;
                else if (triangle & 0xF0) v = 0xFF;
                else {
                    // Length 12 gives 11 * 4 = $2C, and 16 reaches the cap of $3C. The shift is
                    // cut to 8 bits before the cap, so length 65 gives 0.
                    v = static_cast<uint8_t>(static_cast<uint8_t>(length - 1) << 2);
                    if (v >= 0x3C) v = 0x3C;
                }
                control[2] = v;
            }
            y = next_byte(ch);
        }
        if (ch == 3) {
            if ((current[0] & 0xFC) == 0) {
                write(0x400C, rom(static_cast<uint16_t>(0xB230 + y)));
                write(0x400E, rom(static_cast<uint16_t>(0xB231 + y)));
                write(0x400F, rom(static_cast<uint16_t>(0xB232 + y)));
            }
            length_counter[ch] = note_length[ch];
            return;
        }
        const uint8_t low = rom(static_cast<uint16_t>(0xBEA8 + y));
        if (low) {
            shadow[4 * ch] = low;
            shadow[4 * ch + 1] = rom(static_cast<uint16_t>(0xBEA7 + y)) | 0x08;
        }
        // A low byte of 0 is a rest: the shadow keeps the last pitch, and only the control value
        // silences the channel.
        const uint8_t ctrl = low ? control[ch] : ch == 2 ? 0x00 : 0x10;
        if (effect_busy[1 + ch] != ch + 1) {
            const uint16_t base = static_cast<uint16_t>(0x4000 + 4 * ch);
            write(base, ctrl);  // instruments are 0
            write(base + 2, shadow[4 * ch]);
            write(base + 3, shadow[4 * ch + 1]);
            write(base + 1, sweep[ch]);
        }
        length_counter[ch] = note_length[ch];
    }
};

}  // namespace soundtest
