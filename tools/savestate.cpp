// Save states: the "KVTX" version-1 file that freezes the machine between two
// frames, followed by the cartridge RAM chunk and the image chunk. The writer replaces the file
// atomically; the loader checks the whole file before it changes a single
// live byte.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/savestate.h"

namespace {

constexpr uint8_t VERSION = 1;

// Record offsets (the file adds the 5-byte header in front).
constexpr size_t REC_REGS = 0;       // a, x, y, s, reserved
constexpr size_t REC_FLAGS = 5;      // n, v, d, i, z, c
constexpr size_t REC_RAM = 11;
constexpr size_t REC_PATTERN = 2059;
constexpr size_t REC_OAM = 10251;
constexpr size_t REC_PALETTE = 10507;
constexpr size_t REC_NAMES = 10539;
constexpr size_t REC_PPU = 14635;    // ctrl, mask, status, scroll_x, scroll_y, vram_addr
constexpr size_t REC_TOGGLE = 14642; // two copies
constexpr size_t REC_MAPPER = 14644;
constexpr size_t REC_FRAME = 14688;
static_assert(REC_FRAME + 8 == SAVESTATE_RECORD_BYTES);

// Snapshot offsets checked before loading.
constexpr size_t SNAP_MAPPER = 0;
constexpr size_t SNAP_MMC1_WRITES = 8;
constexpr size_t SNAP_BANK = 16;
constexpr size_t SNAP_MIRRORING = 20;

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int32_t get_i32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void fill_record(uint8_t* r) {
    std::memset(r, 0, SAVESTATE_RECORD_BYTES);
    const uint8_t regs[5] = {cpu.a, cpu.x, cpu.y, cpu.s, cpu.reserved};
    std::memcpy(r + REC_REGS, regs, sizeof regs);
    const uint8_t flags[6] = {cpu.n, cpu.v, cpu.d, cpu.i, cpu.z, cpu.c};
    std::memcpy(r + REC_FLAGS, flags, sizeof flags);
    std::memcpy(r + REC_RAM, cpu.ram, sizeof cpu.ram);
    std::memcpy(r + REC_PATTERN, ppu_mem.pattern, sizeof ppu_mem.pattern);
    std::memcpy(r + REC_OAM, ppu_mem.oam, sizeof ppu_mem.oam);
    std::memcpy(r + REC_PALETTE, ppu_mem.palette, sizeof ppu_mem.palette);
    std::memcpy(r + REC_NAMES, ppu_mem.name_tables, sizeof ppu_mem.name_tables);
    r[REC_PPU + 0] = ppu_regs.ctrl;
    r[REC_PPU + 1] = ppu_regs.mask;
    r[REC_PPU + 2] = ppu_regs.status;
    r[REC_PPU + 3] = ppu_regs.scroll_x;
    r[REC_PPU + 4] = ppu_regs.scroll_y;
    put_u16(r + REC_PPU + 5, ppu_regs.vram_addr);
    ppu_get_write_toggle(r + REC_TOGGLE, r + REC_TOGGLE + 1);
    MapperSnapshot snap;
    mapper_save(&snap);
    std::memcpy(r + REC_MAPPER, snap.bytes, sizeof snap.bytes);
    for (int k = 0; k < 8; ++k) r[REC_FRAME + k] = static_cast<uint8_t>(frame_timing.frame_counter >> (8 * k));
}

uint64_t record_frame(const uint8_t* r) {
    uint64_t frame = 0;
    for (int k = 0; k < 8; ++k) frame |= static_cast<uint64_t>(r[REC_FRAME + k]) << (8 * k);
    return frame;
}

// Every field whose value the runtime cannot take.
bool record_is_valid(const uint8_t* r) {
    for (size_t k = 0; k < 6; ++k)
        if (r[REC_FLAGS + k] > 1) return false;
    if (r[REC_TOGGLE] > 1) return false;
    const uint8_t* snap = r + REC_MAPPER;
    if (get_i32(snap + SNAP_MAPPER) != mapper_state.mapper) return false;
    const int32_t bank = get_i32(snap + SNAP_BANK);
    if (bank < 0 || bank >= mapper_state.prg_banks16) return false;
    const int32_t mirroring = get_i32(snap + SNAP_MIRRORING);
    if (mirroring < 0 || mirroring > 3) return false;
    const int32_t writes = get_i32(snap + SNAP_MMC1_WRITES);
    if (writes < 0 || writes > 4) return false;
    // States are taken in the frame callback, which comes only with NMI on:
    // with it off no frame callback would come again.
    if ((r[REC_PPU + 0] & 0x80) == 0) return false;
    return record_frame(r) < SAVESTATE_FRAME_LIMIT;
}

void apply_record(const uint8_t* r) {
    cpu.a = r[REC_REGS + 0];
    cpu.x = r[REC_REGS + 1];
    cpu.y = r[REC_REGS + 2];
    cpu.s = r[REC_REGS + 3];
    cpu.reserved = r[REC_REGS + 4];
    cpu.n = r[REC_FLAGS + 0];
    cpu.v = r[REC_FLAGS + 1];
    cpu.d = r[REC_FLAGS + 2];
    cpu.i = r[REC_FLAGS + 3];
    cpu.z = r[REC_FLAGS + 4];
    cpu.c = r[REC_FLAGS + 5];
    std::memcpy(cpu.ram, r + REC_RAM, sizeof cpu.ram);
    std::memcpy(ppu_mem.pattern, r + REC_PATTERN, sizeof ppu_mem.pattern);
    std::memcpy(ppu_mem.oam, r + REC_OAM, sizeof ppu_mem.oam);
    std::memcpy(ppu_mem.palette, r + REC_PALETTE, sizeof ppu_mem.palette);
    std::memcpy(ppu_mem.name_tables, r + REC_NAMES, sizeof ppu_mem.name_tables);
    ppu_regs.ctrl = r[REC_PPU + 0];
    ppu_regs.mask = r[REC_PPU + 1];
    ppu_regs.status = r[REC_PPU + 2];
    ppu_regs.scroll_x = r[REC_PPU + 3];
    ppu_regs.scroll_y = r[REC_PPU + 4];
    ppu_regs.vram_addr = get_u16(r + REC_PPU + 5);
    ppu_set_write_toggle(r[REC_TOGGLE]);
    MapperSnapshot snap;
    std::memcpy(snap.bytes, r + REC_MAPPER, sizeof snap.bytes);
    mapper_load(&snap);
    frame_timing.frame_counter = record_frame(r);
}

// The chunks a reader knows: tag, then data.
struct ChunkKind {
    const char* tag;
    size_t data_bytes;
};
constexpr ChunkKind CHUNK_KINDS[] = {
    {SAVESTATE_CART_RAM_TAG, SAVESTATE_CART_RAM_CHUNK_BYTES - 4},
    {SAVESTATE_IMAGE_TAG, SAVESTATE_IMAGE_CHUNK_BYTES - 4},
};
enum ChunkIndex { CHUNK_CART_RAM, CHUNK_IMAGE, CHUNK_KIND_COUNT };

struct Chunks {
    const uint8_t* data[CHUNK_KIND_COUNT];  // null for a chunk the file does not hold
    bool cut;       // a known tag, or the start of one, without its whole chunk
    bool repeated;  // a known chunk a second time
};

// The chunks after the record, in any order, each at most once: a whole
// chunk of a kind found before makes the file invalid, and bytes that begin
// a known tag, or are the start of one, without the whole chunk make it cut
// short. The first bytes that begin no known tag end the chunks, unread.
Chunks find_chunks(const uint8_t* file, size_t size) {
    Chunks found{};
    size_t at = SAVESTATE_FILE_BYTES;
    while (at < size) {
        const size_t rest = size - at;
        int kind = -1;
        for (int k = 0; k < CHUNK_KIND_COUNT; ++k)
            if (std::memcmp(file + at, CHUNK_KINDS[k].tag, std::min<size_t>(rest, 4)) == 0) kind = k;
        if (kind < 0) break;
        if (rest < 4 + CHUNK_KINDS[kind].data_bytes) {
            found.cut = true;
            break;
        }
        if (found.data[kind]) {
            found.repeated = true;
            break;
        }
        found.data[kind] = file + at + 4;
        at += 4 + CHUNK_KINDS[kind].data_bytes;
    }
    return found;
}

// The image's PRG and then CHR, as a CRC over the image file after its
// 16-byte header takes them.
uint32_t image_checksum() {
    const MapperState& m = mapper_state;
    uint32_t crc = m.prg ? crc32(m.prg, static_cast<size_t>(m.prg_banks16) * 16384) : 0;
    if (m.chr && m.chr_banks8 > 0) crc = crc32(m.chr, static_cast<size_t>(m.chr_banks8) * 8192, crc);
    return crc;
}

void put_u32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

int savestate_write(const char* path) {
    if (frame_timing.frame_counter >= SAVESTATE_FRAME_LIMIT) {
        std::fprintf(stderr, "[SaveState] Frame %llu is past the last frame a state holds: %s not saved\n",
                     static_cast<unsigned long long>(frame_timing.frame_counter), printable(path).c_str());
        run_failures += 1;
        return 0;
    }
    std::vector<uint8_t> file(SAVESTATE_FILE_BYTES_WITH_CHUNKS);
    std::memcpy(file.data(), SAVESTATE_MAGIC, 4);
    file[4] = VERSION;
    fill_record(file.data() + SAVESTATE_HEADER_BYTES);
    uint8_t* chunk = file.data() + SAVESTATE_FILE_BYTES;
    std::memcpy(chunk, SAVESTATE_CART_RAM_TAG, 4);
    std::memcpy(chunk + 4, cart_ram.data, sizeof cart_ram.data);
    chunk += SAVESTATE_CART_RAM_CHUNK_BYTES;
    std::memcpy(chunk, SAVESTATE_IMAGE_TAG, 4);
    put_u32(chunk + 4, image_checksum());

    // The quick save (F6) and a script's SAVE_STATE may fill the quick-save
    // slot, also when the run continues from it: the loaded state was read
    // whole at start.
    int guard = GUARD_ALL & ~GUARD_QUICKSAVE;
    if (guarded_file(path, GUARD_QUICKSAVE)) guard &= ~GUARD_LOADED_STATE;
    if (!write_file_atomically(path, file.data(), file.size(), "SaveState", guard)) return 0;
    std::printf("[SaveState] Saved to %s (frame %llu)\n", printable(path).c_str(),
                static_cast<unsigned long long>(frame_timing.frame_counter));
    return 1;
}

int savestate_check(const uint8_t* data, size_t size, const char* name) {
    if (size < 4 || std::memcmp(data, SAVESTATE_MAGIC, 4) != 0) {
        std::fprintf(stderr, "[SaveState] Bad magic in %s\n", printable(name).c_str());
        return 0;
    }
    if (size < 5 || data[4] != VERSION) {
        std::fprintf(stderr, "[SaveState] Version mismatch in %s\n", printable(name).c_str());
        return 0;
    }
    // A record followed by a chunk without all its bytes is cut short too.
    const Chunks chunks = find_chunks(data, size);
    if (size < SAVESTATE_FILE_BYTES || chunks.cut) {
        std::fprintf(stderr, "[SaveState] Truncated data in %s\n", printable(name).c_str());
        return 0;
    }
    // A second chunk of a kind would hide what follows it (the image check).
    if (chunks.repeated) {
        std::fprintf(stderr, "[SaveState] Invalid data in %s\n", printable(name).c_str());
        return 0;
    }
    // The routines that run it are those of the image loaded: a state of
    // another one would go on in code that is not its own.
    const uint8_t* image = chunks.data[CHUNK_IMAGE];
    if (image && static_cast<uint32_t>(get_i32(image)) != image_checksum()) {
        std::fprintf(stderr, "[SaveState] %s was saved on another image\n", printable(name).c_str());
        return 0;
    }
    if (!record_is_valid(data + SAVESTATE_HEADER_BYTES)) {
        std::fprintf(stderr, "[SaveState] Invalid data in %s\n", printable(name).c_str());
        return 0;
    }
    return 1;
}

void savestate_apply(const uint8_t* data, size_t size, const char* name) {
    apply_record(data + SAVESTATE_HEADER_BYTES);
    // A state without the chunk (an older file) leaves cartridge RAM as it is.
    if (const uint8_t* ram = find_chunks(data, size).data[CHUNK_CART_RAM])
        std::memcpy(cart_ram.data, ram, sizeof cart_ram.data);
    std::printf("[SaveState] Loaded from %s (frame %llu)\n", printable(name).c_str(),
                static_cast<unsigned long long>(frame_timing.frame_counter));
}

int savestate_load_bytes(const uint8_t* data, size_t size, const char* name) {
    if (!savestate_check(data, size, name)) return 0;
    savestate_apply(data, size, name);
    return 1;
}

int savestate_read(const char* path, std::vector<uint8_t>* data) {
    // Enough for every chunk once and then a whole chunk again (the largest):
    // what a check looks at. Bytes after that are never read.
    constexpr size_t READ_MAX = SAVESTATE_FILE_BYTES_WITH_CHUNKS + SAVESTATE_CART_RAM_CHUNK_BYTES;
    FILE* f = open_input(path, "SaveState");
    if (!f) {
        return 0;
    }
    data->resize(READ_MAX);
    size_t got = 0;
    while (got < READ_MAX) {
        const size_t n = std::fread(data->data() + got, 1, READ_MAX - got, f);
        if (n == 0) break;
        got += n;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    data->resize(got);
    if (failed) {
        std::fprintf(stderr, "[SaveState] Cannot read: %s\n", printable(path).c_str());
        return 0;
    }
    return savestate_check(data->data(), data->size(), path);
}

int savestate_load(const char* path) {
    std::vector<uint8_t> data;
    if (!savestate_read(path, &data)) return 0;
    savestate_apply(data.data(), data.size(), path);
    return 1;
}

void savestate_stack(const uint8_t* data, uint8_t* s, uint8_t* stack_page) {
    const uint8_t* record = data + SAVESTATE_HEADER_BYTES;
    *s = record[REC_REGS + 3];
    std::memcpy(stack_page, record + REC_RAM + 0x100, 0x100);
}
