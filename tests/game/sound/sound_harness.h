// Synthetic driver banks for the sound driver's tests: request headers,
// routine tables and register sets in page $B2 of banks 0-5, calls made as
// a JSR makes them, and the audio-register writes of a run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/sound/routines.h"
#include "runtime/cpu.h"
#include "runtime/names.h"
#include "tests/support/support.h"

namespace soundtest {

using testsupport::BusAccess;
using testsupport::InesBuilder;

// Header low bytes of the request stanzas and where their tables lie.
constexpr uint8_t kHeaders[] = {0xB9, 0xBE, 0xC3, 0xC8, 0xCD, 0xD2, 0xD7, 0xDC, 0xE1, 0xE6};
constexpr uint16_t kLoneRts = 0xB51E;
inline uint16_t table_of(uint8_t header) { return static_cast<uint16_t>(0xB400 + (header - 0xB9) / 5 * 16); }

// Banks 0-5 with every header's default and table word at the lone RTS
// $B51E, the channel byte of each header as the stanzas expect, and the
// register-set page filled with bank-marked bytes (set_byte: never 0, and
// any 32 bytes in a row differ).
InesBuilder driver_image();
inline uint8_t set_byte(int bank, int offset) { return static_cast<uint8_t>((bank + 1) << 5 | (offset & 0x1F)); }
void put_header(InesBuilder& image, int bank, uint8_t header, uint16_t table, uint16_t fallback, uint8_t channel);
void put_word(InesBuilder& image, int bank, uint16_t addr, uint16_t word);
void put_table_word(InesBuilder& image, int bank, uint8_t header, int n, uint16_t word);

// Loads the image (runtime reset first), S = $F0, bank mapped.
void load(const InesBuilder& image, int bank = 0);
void map_bank(int bank);

// Runs fn as a JSR would and checks that S and the name-stack depth come
// back as they were; gives the bus accesses of the run.
//
// A run is bounded: past kAccessCap bus accesses, which keeps the record
// small, or past the work bound of the tests (testsupport::kWorkBoundCycles,
// which a loop in work RAM reaches too) it is stopped where it is, the test
// fails with the routine named, S and the name stack are put back, and every
// later call until the next load() fails at once without running, so a test
// that steps a routine or a stream ends at its first runaway call. A normal
// call makes a few hundred accesses; the driver's own cut of a stream that
// only loops (65536 loop commands in one step) makes about a sixteenth of
// the cap.
constexpr size_t kAccessCap = 1 << 20;
std::vector<BusAccess> call(RoutineFn fn);
// The same from a given JSR address; true when S came back changed (the
// callee pulled its return address) or the run was stopped.
bool call_from(uint16_t site, RoutineFn fn, std::vector<BusAccess>* accesses = nullptr);

// The writes to $4000-$4017 among the accesses.
std::vector<BusAccess> apu_writes(const std::vector<BusAccess>& accesses);

inline uint8_t ram(uint16_t addr) { return cpu.ram[addr]; }
inline void set_ram(uint16_t addr, uint8_t v) { cpu.ram[addr] = v; }

// Effect set-up: the dispatch state a request leaves for an effect routine.
inline void serve(uint8_t channel, uint8_t mask) {
    set_ram(game::SoundChannelIndex, channel);
    set_ram(game::CurrentRequest, mask);
}

}  // namespace soundtest
