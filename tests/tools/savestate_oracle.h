// The property every save-state input must keep: it loads a record the
// runtime can hold, or it changes no live byte. Shared by the fuzz target and
// the random-input test.
#pragma once

#include <cstring>
#include <string>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/ppu.h"
#include "tools/savestate.h"

namespace toolstest {

template <typename T>
void append_raw(std::string* bytes, const T& v) {
    bytes->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The live bytes into *bytes, whose storage is kept from call to call: the
// mapper's windows make them tens of kilobytes, taken twice for every input.
inline void savestate_live_bytes(std::string* bytes) {
    bytes->clear();
    append_raw(bytes, cpu);
    append_raw(bytes, ppu_mem);
    append_raw(bytes, ppu_regs);
    append_raw(bytes, mapper_state);
    append_raw(bytes, frame_timing);
    append_raw(bytes, cart_ram);
}

// Feeds one input; returns an empty string when the property holds, else
// what went wrong. After a successful load the baseline file is loaded again.
inline std::string savestate_check_input(const uint8_t* data, size_t size, const std::string& baseline) {
    static std::string before, after;
    savestate_live_bytes(&before);
    if (!savestate_load_bytes(data, size, "input")) {
        savestate_live_bytes(&after);
        return after == before ? "" : "a refused input changed live state";
    }
    const uint8_t* flags[7] = {&cpu.n, &cpu.v, &cpu.d, &cpu.i, &cpu.z, &cpu.c, &ppu_regs.write_toggle};
    for (const uint8_t* f : flags)
        if (*f > 1) return "a flag outside 0-1 was loaded";
    if (mapper_state.current_bank < 0 || mapper_state.current_bank >= mapper_state.prg_banks16)
        return "the $8000 window points outside the image";
    if (mapper_state.mirroring < 0 || mapper_state.mirroring > 3) return "mirroring outside 0-3";
    if (mapper_state.mmc1_writes < 0 || mapper_state.mmc1_writes > 4) return "mmc1 writes outside 0-4";
    if (frame_timing.frame_counter >= 0x80000000u) return "a frame counter of 2^31 or more was loaded";
    if ((ppu_regs.ctrl & 0x80) == 0) return "a state with NMI off was loaded";
    if (std::memcmp(cpu.ram, data + SAVESTATE_HEADER_BYTES + 11, sizeof cpu.ram) != 0) return "RAM not loaded";
    // The chunks after the record, up to the first bytes that begin no known
    // tag: each whole and at most once, the cartridge RAM loaded, the image
    // that of the baseline (whose last 4 bytes are its checksum).
    const char* const tags[2] = {SAVESTATE_CART_RAM_TAG, SAVESTATE_IMAGE_TAG};
    const size_t chunk_bytes[2] = {SAVESTATE_CART_RAM_CHUNK_BYTES, SAVESTATE_IMAGE_CHUNK_BYTES};
    bool seen[2] = {};
    for (size_t at = SAVESTATE_FILE_BYTES; at < size;) {
        const size_t rest = size - at;
        int kind = -1;
        for (int k = 0; k < 2; ++k)
            if (std::memcmp(data + at, tags[k], rest < 4 ? rest : 4) == 0) kind = k;
        if (kind < 0) break;
        if (rest < chunk_bytes[kind]) return "a cut chunk was loaded";
        if (seen[kind]) return "a chunk given twice was loaded";
        seen[kind] = true;
        const uint8_t* body = data + at + 4;
        if (kind == 0 && std::memcmp(cart_ram.data, body, sizeof cart_ram.data) != 0)
            return "cartridge RAM not loaded";
        if (kind == 1 && std::memcmp(body, baseline.data() + baseline.size() - 4, 4) != 0)
            return "a state of another image was loaded";
        at += chunk_bytes[kind];
    }
    savestate_load_bytes(reinterpret_cast<const uint8_t*>(baseline.data()), baseline.size(), "baseline");
    return "";
}

}  // namespace toolstest
