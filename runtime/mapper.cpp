// Cartridge mappers 0, 1 (MMC1), 4 (MMC3) and 66 (GxROM): PRG windows, CHR
// bank loads into pattern memory, mirroring, the MMC3 scanline counter, the
// bank-switch trace, the MMC3 activity logs and the 44-byte snapshot.
//
// Every bank number that a mapper register, a snapshot or a debug setter
// produces is brought inside the image before it is used, so the PRG windows
// never point outside the PRG image and CHR copies never read past the CHR
// image.
#include "runtime/mapper.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/names.h"
#include "runtime/ppu.h"

namespace {

constexpr int PRG_BANK16 = 16384;
constexpr int PRG_BANK8 = 8192;
constexpr int CHR_BANK8 = 8192;
constexpr int CHR_BANK4 = 4096;
constexpr int CHR_BANK1 = 1024;
// This length and CHR_LOG_SIZE must equal the lengths of mirroring_log and chr_log, which
// MapperState writes as the literals 64 and 256. A larger value here would let a ring index run
// past its array.
constexpr int MIRRORING_LOG_SIZE = 64;
constexpr int CHR_LOG_SIZE = 256;
constexpr const char* TRACE_PATH = "C:/temp/mapper_trace.csv";

// All fields 0 or null except the MMC1 registers' power-on values and
// horizontal mirroring.
MapperState power_on_state() {
    // Value initialisation clears the rest. Control 0x1C has bits 2-3 set (PRG mode 3) and bit 4
    // set (two 4 KB CHR banks).
    MapperState m{};
    m.mmc1_control = 0x1C;
    m.mmc1_shift = 0x10;
    m.mirroring = 3;
    return m;
}

// v modulo n, never negative; 0 when there are no banks.
int wrap(int v, int n) {
    // The guard keeps the modulo from dividing by zero. C++ gives -1 % 8 as -1, so one more n is
    // added and wrap(-1, 8) is 7.
    if (n <= 0) return 0;
    int r = v % n;
    return r < 0 ? r + n : r;
}

bool has_prg() { return mapper_state.prg != nullptr && mapper_state.prg_banks16 > 0; }
bool has_chr() { return mapper_state.chr != nullptr && mapper_state.chr_banks8 > 0; }

unsigned long long frame_now() {
    return static_cast<unsigned long long>(frame_timing.frame_counter);
}

// No range check here: the caller passes a bank already reduced to the image and has tested
// has_prg.
const uint8_t* prg_bank16(int bank) {
    return mapper_state.prg + static_cast<size_t>(bank) * PRG_BANK16;
}

// GxROM: the 16 KB bank number of the first half of a 32 KB bank, kept so
// that both halves lie inside the image. Images with fewer than two 16 KB
// banks map bank 0 (the $C000 window is clamped to the last bank).
int gxrom_first_half(int bank32) {
    // With 8 banks there are 4 pairs, so 32 KB bank 5 wraps to 1 and gives 16 KB bank 2; -1 gives
    // the last pair, bank 6.
    int pairs = mapper_state.prg_banks16 / 2;
    if (pairs < 1) return 0;
    return wrap(bank32, pairs) * 2;
}

// Rows of the trace written since it was opened.
int trace_rows = 0;
int trace_failure_reported = 0;

// Trace rows are flushed at once so the file is complete at any exit. Once
// the file once holds MAPPER_TRACE_LIMIT rows nothing more is written: every
// run with the trace directory present would grow it without end.
__attribute__((format(printf, 1, 2))) void trace_row(const char* fmt, ...) {
    FILE* f = mapper_state.trace_file;
    if (!f) return;
    if (trace_rows >= MAPPER_TRACE_LIMIT) {
        // The count equals the limit on the first refused row only. Moving it one past the limit
        // keeps this notice from printing again.
        if (trace_rows == MAPPER_TRACE_LIMIT)
            std::fprintf(stderr, "[Mapper] %s holds %d rows; no more are written this run\n", TRACE_PATH,
                         MAPPER_TRACE_LIMIT);
        trace_rows = MAPPER_TRACE_LIMIT + 1;
        return;
    }
    trace_rows += 1;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(f, fmt, args);
    va_end(args);
    if (std::fflush(f) != 0) diag_output_failed(TRACE_PATH, &trace_failure_reported, errno);
}

// The hook gets the live pattern memory, so it runs after the copy. The record is null for MMC1
// and GxROM; for MMC3 it points into the chr_log ring, where later switches overwrite it.
void run_chr_hook(const ChrSwitchRecord* record) {
    if (mapper_state.chr_hook)
        mapper_state.chr_hook(ppu_mem.pattern, sizeof ppu_mem.pattern, mapper_state.chr_hook_data,
                              record);
}

// ---- MMC1 ------------------------------------------------------------------

void mmc1_apply_chr() {
    if (!has_chr()) return;
    MapperState& m = mapper_state;
    // Bit 4 picks two 4 KB banks or one 8 KB bank. With 4 banks of 8 KB and chr0 = 19, the 4 KB
    // mode loads 19 % 8 = 3 into the lower half, while the 8 KB mode drops bit 0 and loads 9 % 4 =
    // 1.
    if (m.mmc1_control & 0x10) {
        int banks4 = 2 * m.chr_banks8;
        int lo = wrap(m.mmc1_chr0, banks4);
        int hi = wrap(m.mmc1_chr1, banks4);
        std::memcpy(ppu_mem.pattern, m.chr + static_cast<size_t>(lo) * CHR_BANK4, CHR_BANK4);
        std::memcpy(ppu_mem.pattern + CHR_BANK4, m.chr + static_cast<size_t>(hi) * CHR_BANK4,
                    CHR_BANK4);
    } else {
        int bank = wrap(m.mmc1_chr0 >> 1, m.chr_banks8);
        std::memcpy(ppu_mem.pattern, m.chr + static_cast<size_t>(bank) * CHR_BANK8, CHR_BANK8);
    }
    run_chr_hook(nullptr);
}

void mmc1_update_mapping() {
    MapperState& m = mapper_state;
    int bank;
    switch ((m.mmc1_control >> 2) & 3) {
        case 3: bank = m.mmc1_prg & 0x0F; break;
        case 2: bank = 0; break;
        default: bank = m.mmc1_prg & 0x0E; break;
    }
    // The register value is never negative, so a plain modulo is enough; the test avoids dividing
    // by zero when there is no image.
    if (m.prg_banks16 > 0) bank %= m.prg_banks16;
    if (bank != m.current_bank) {
        m.current_bank = bank;
        trace_row("BANK_SWITCH,bank=%d,PC=?,F=%llu\n", bank, frame_now());
    }
    // The two low control bits use the same numbering as the mirroring field, so they are copied
    // unchanged.
    m.mirroring = m.mmc1_control & 3;
}

// Registers are filled one bit per write, lowest bit first. Starting from 0x10, the bits 1,1,0,0,0
// give 0x18, 0x1C, 0x0E, 0x07 and 0x03, so the fifth write stores 3.
void mmc1_write(uint16_t addr, uint8_t value) {
    MapperState& m = mapper_state;
    if (value & 0x80) {
        // A write with bit 7 set abandons the sequence and forces PRG mode 3. The CHR mode bit is
        // untouched, so pattern memory needs no reload.
        m.mmc1_control |= 0x0C;
        m.mmc1_shift = 0x10;
        m.mmc1_writes = 0;
        mmc1_update_mapping();
        return;
    }
    m.mmc1_shift = static_cast<uint8_t>(((value & 1) << 4) | (m.mmc1_shift >> 1));
    m.mmc1_writes += 1;
    if (m.mmc1_writes < 5) return;

    // Only the address of the fifth write chooses the register; the addresses of the first four do
    // not matter.
    uint8_t v = m.mmc1_shift & 0x1F;
    if (addr < 0xA000) {
        m.mmc1_control = v;
        // A new control value may change the CHR bank size, so the CHR registers are applied again
        // as well.
        mmc1_apply_chr();
        mmc1_update_mapping();
    } else if (addr < 0xC000) {
        m.mmc1_chr0 = v;
        mmc1_apply_chr();
    } else if (addr < 0xE000) {
        m.mmc1_chr1 = v;
        mmc1_apply_chr();
    } else {
        m.mmc1_prg = v;
        mmc1_update_mapping();
    }
    m.mmc1_shift = 0x10;
    m.mmc1_writes = 0;
}

// ---- MMC3 ------------------------------------------------------------------

void mmc3_apply_prg() {
    // Copies four 8 KB banks into the two window buffers. With n = 16, R6 = 37 and mode 0, $8000
    // gets bank 5, $A000 gets R7, $C000 gets 14 and $E000 gets 15; mode 1 swaps the banks at $8000
    // and $C000.
    MapperState& m = mapper_state;
    if (!has_prg() || m.prg_banks8 <= 0) return;
    int n = m.prg_banks8;
    int r6 = m.mmc3_regs[6] % n;
    int r7 = m.mmc3_regs[7] % n;
    int last = n - 1;
    // Taking at least 2 before subtracting keeps this from going negative for a one-bank image.
    int second_last = (n > 2 ? n : 2) - 2;
    int mode = (m.mmc3_select >> 6) & 1;
    int b8000 = mode ? second_last : r6;
    int bc000 = mode ? r6 : second_last;
    auto bank8 = [&](int b) { return m.prg + static_cast<size_t>(b) * PRG_BANK8; };
    std::memcpy(m.window_8000, bank8(b8000), PRG_BANK8);
    std::memcpy(m.window_8000 + PRG_BANK8, bank8(r7), PRG_BANK8);
    std::memcpy(m.window_c000, bank8(bc000), PRG_BANK8);
    std::memcpy(m.window_c000 + PRG_BANK8, bank8(last), PRG_BANK8);
    // The 16 KB bank that holds R6, kept for reporting and the snapshot; the MMC3 windows are read
    // from the buffers, not through this number.
    m.current_bank = r6 >> 1;
    trace_row("MMC3_PRG,R6=%d,R7=%d,mode=%d,F=%llu\n", r6, r7, mode, frame_now());
}

void mmc3_apply_chr() {
    MapperState& m = mapper_state;
    if (!has_chr()) return;
    int banks1 = 8 * m.chr_banks8;
    int r[6];
    for (int i = 0; i < 6; ++i) {
        int v = m.mmc3_regs[i];
        // R0 and R1 name 2 KB pairs. The bank count is a multiple of 8, so an even number stays
        // even after the modulo and the 2 KB copy ends inside the image.
        if (i < 2) v &= 0xFE;
        r[i] = v % banks1;
    }
    auto copy = [&](int dest, int bank1, int size) {
        std::memcpy(ppu_mem.pattern + dest, m.chr + static_cast<size_t>(bank1) * CHR_BANK1, size);
    };
    // Bit 7 decides which half of pattern memory takes the two 2 KB banks; the XOR puts the four 1
    // KB banks in the other half.
    int base2k = (m.mmc3_select & 0x80) ? 0x1000 : 0x0000;
    int base1k = base2k ^ 0x1000;
    copy(base2k, r[0], 2 * CHR_BANK1);
    copy(base2k + 0x0800, r[1], 2 * CHR_BANK1);
    for (int i = 0; i < 4; ++i) copy(base1k + i * 0x0400, r[2 + i], CHR_BANK1);

    // A ring: the index is the next entry to write, and the count stops at 256. Once full, the
    // index also marks the oldest entry.
    ChrSwitchRecord& rec = m.chr_log[m.chr_log_index];
    rec.frame = frame_timing.frame_counter;
    // The raw register values are logged, before masking and wrapping.
    std::memcpy(rec.chr_regs, m.mmc3_regs, 6);
    rec.select = m.mmc3_select;
    // Only the pointer is stored, so the name must outlive the log entry.
    rec.routine = name_stack.current;
    m.chr_log_index = (m.chr_log_index + 1) % CHR_LOG_SIZE;
    if (m.chr_log_count < CHR_LOG_SIZE) m.chr_log_count += 1;
    run_chr_hook(&rec);
}

void mmc3_write(uint16_t addr, uint8_t value) {
    MapperState& m = mapper_state;
    bool odd = addr & 1;
    if (addr < 0xA000) {
        if (!odd) {
            // Copies are made only for a mode bit that changed: going from 0x06 to 0x46 gives 0x40
            // and remaps PRG alone. The new value is stored first because both apply functions
            // read mmc3_select.
            uint8_t changed = m.mmc3_select ^ value;
            m.mmc3_select = value;
            if (changed & 0x40) mmc3_apply_prg();
            if (changed & 0x80) mmc3_apply_chr();
        } else {
            int reg = m.mmc3_select & 7;
            m.mmc3_regs[reg] = value;
            // Registers 0-5 select CHR banks, 6 and 7 PRG banks. The copy is made even when the
            // value is unchanged.
            if (reg < 6)
                mmc3_apply_chr();
            else
                mmc3_apply_prg();
        }
    } else if (addr < 0xC000) {
        if (odd) return;
        // Bit 0 chooses between 2 (vertical) and 3 (horizontal); this mapper never gives a
        // one-screen value.
        m.mirroring = (value & 1) | 2;
        m.last_mirroring_value = value;
        m.mirroring_writes += 1;
        m.last_mirroring_frame = frame_timing.frame_counter;
        MirroringWriteRecord& rec = m.mirroring_log[m.mirroring_log_index];
        rec.frame = frame_timing.frame_counter;
        rec.value = value;
        rec.routine = name_stack.current;
        m.mirroring_log_index = (m.mirroring_log_index + 1) % MIRRORING_LOG_SIZE;
        if (m.mirroring_log_count < MIRRORING_LOG_SIZE) m.mirroring_log_count += 1;
    } else if (addr < 0xE000) {
        if (!odd) {
            m.irq_latch = value;
        } else {
            // The latch is not copied yet: the flag makes the next mapper_clock_scanline load it.
            m.irq_reload = 1;
            m.irq_counter = 0;
        }
    } else {
        // The address alone decides: odd enables, even disables, and the value is ignored.
        m.irq_enabled = odd ? 1 : 0;
    }
}

// ---- GxROM -----------------------------------------------------------------

void gxrom_write(uint8_t value) {
    MapperState& m = mapper_state;
    // Bits 4-5 select the 32 KB PRG bank and bits 0-1 the CHR bank. In an image of 8 PRG banks,
    // 0x21 gives 16 KB bank 4 and CHR bank 1.
    int bank = gxrom_first_half((value >> 4) & 3);
    if (bank != m.current_bank) {
        m.current_bank = bank;
        trace_row("GXROM_PRG,bank32k=%d,bank16k=%d,F=%llu\n", bank / 2, bank, frame_now());
    }
    int chr_bank = value & 3;
    // The number is compared and stored before its modulo, so a repeated write costs no copy. The
    // PRG switch above has already taken effect by this return.
    if (chr_bank == m.gxrom_chr_bank || !has_chr()) return;
    m.gxrom_chr_bank = chr_bank;
    std::memcpy(ppu_mem.pattern,
                m.chr + static_cast<size_t>(chr_bank % m.chr_banks8) * CHR_BANK8, CHR_BANK8);
    trace_row("GXROM_CHR,bank=%d,F=%llu\n", chr_bank, frame_now());
    run_chr_hook(nullptr);
}

// Explicit shifts fix the byte order whatever the host uses. Negative values survive through the
// unsigned cast: -2 is stored as FE FF FF FF.
void put_u32(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t get_u32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting, because a top byte of 0x80 or more would
    // not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

MapperState mapper_state = power_on_state();

// Stores the PRG pointer without copying the image, so the caller must keep it alive. CHR is left
// alone; mapper_init_chr follows and relies on the mapper number set here.
void mapper_init(const uint8_t* prg, int prg_banks16, int mapper, int vertical_mirroring) {
    MapperState& m = mapper_state;
    if (m.trace_file) {
        std::fclose(m.trace_file);
        m.trace_file = nullptr;
    }
    m.prg = prg;
    m.prg_banks16 = prg_banks16 > 0 ? prg_banks16 : 0;
    m.mapper = mapper;
    m.mirroring = vertical_mirroring != 0 ? 2 : 3;

    m.current_bank = 0;
    m.mmc1_shift = 0x10;
    m.mmc1_writes = 0;
    m.mmc1_control = 0x1C;
    m.mmc1_chr0 = m.mmc1_chr1 = m.mmc1_prg = 0;
    m.mmc3_select = 0;
    std::memset(m.mmc3_regs, 0, sizeof m.mmc3_regs);
    m.irq_latch = m.irq_counter = 0;
    m.irq_reload = m.irq_enabled = 0;
    m.prg_banks8 = 2 * m.prg_banks16;

    // The registers and prg_banks8 must be set before this mapping. The trace is still closed, so
    // the first MMC3 mapping writes no row.
    if (mapper == 4) {
        mmc3_apply_prg();
    } else if (mapper == 66) {
        m.gxrom_chr_bank = 0;
        // The first half of the last 32 KB bank.
        m.current_bank = gxrom_first_half(m.prg_banks16 / 2 - 1);
    }

    trace_rows = 0;
    trace_failure_reported = 0;
    m.trace_file = diag_open_output(TRACE_PATH, false, &trace_failure_reported);
    if (m.trace_file) {
        // The header goes straight to the file and does not count towards the row limit.
        std::fputs("EVENT,bank,PC,FRAME\n", m.trace_file);
        if (std::fflush(m.trace_file) != 0) diag_output_failed(TRACE_PATH, &trace_failure_reported, errno);
    }
    std::printf("[Mapper] Init: %d PRG banks, Mapper %d\n", prg_banks16, mapper);
}

void mapper_set_image(const uint8_t* prg, int prg_banks16, int mapper, const uint8_t* chr, int chr_banks8) {
    MapperState& m = mapper_state;
    m.prg = prg;
    m.prg_banks16 = prg_banks16 > 0 ? prg_banks16 : 0;
    m.mapper = mapper;
    m.chr = chr;
    m.chr_banks8 = chr_banks8;
}

// Call after the mapper number is set, since it selects the initial load. Mapper 0 only has its
// pointer and count recorded; nothing is copied for it here.
void mapper_init_chr(const uint8_t* chr, int chr_banks8) {
    MapperState& m = mapper_state;
    m.chr = chr;
    m.chr_banks8 = chr_banks8;
    if (chr_banks8 < 1) return;
    switch (m.mapper) {
        case 1:
            mmc1_apply_chr();
            std::printf("[Mapper] CHR ROM: %d x 8KB banks, initial bank switching applied\n",
                        chr_banks8);
            break;
        case 4:
            mmc3_apply_chr();
            std::printf(
                "[Mapper] CHR ROM: %d x 8KB banks (MMC3), initial bank switching applied\n",
                chr_banks8);
            break;
        case 66:
            // Bank 0 matches the gxrom_chr_bank that mapper_init cleared, which gxrom_write relies
            // on when it skips a bank already loaded.
            if (chr) std::memcpy(ppu_mem.pattern, chr, CHR_BANK8);
            std::printf("[Mapper] CHR ROM: %d x 8KB banks (GxROM), initial bank 0 loaded\n",
                        chr_banks8);
            run_chr_hook(nullptr);
            break;
        default:
            break;
    }
}

void mapper_write(uint16_t addr, uint8_t value) {
    if (addr < 0x8000) return;
    switch (mapper_state.mapper) {
        case 1: mmc1_write(addr, value); break;
        case 4: mmc3_write(addr, value); break;
        case 66: gxrom_write(value); break;
        default: break;
    }
}

// For MMC3 the returned buffer stays the same while its contents change. For MMC1 and GxROM a bank
// switch changes the pointer itself, so a held pointer goes stale. Null means there is no PRG
// image.
const uint8_t* mapper_prg_8000() {
    const MapperState& m = mapper_state;
    if (!has_prg()) return nullptr;
    switch (m.mapper) {
        case 0: return m.prg;
        case 4: return m.window_8000;
        default: return prg_bank16(m.current_bank);
    }
}

const uint8_t* mapper_prg_c000() {
    const MapperState& m = mapper_state;
    if (!has_prg()) return nullptr;
    switch (m.mapper) {
        case 4: return m.window_c000;
        case 66: {
            // The second half of the 32 KB bank. In a one-bank image, bank 1 does not exist and
            // the clamp gives bank 0.
            int bank = m.current_bank + 1;
            return prg_bank16(bank < m.prg_banks16 ? bank : m.prg_banks16 - 1);
        }
        default: return prg_bank16(m.prg_banks16 - 1);
    }
}

uint8_t mapper_peek_prg(uint16_t addr) {
    if (addr < 0x8000) return 0;
    const uint8_t* window = addr < 0xC000 ? mapper_prg_8000() : mapper_prg_c000();
    // Both windows are 16 KB, so the low 14 bits are the offset: $C123 reads byte $0123 of the
    // upper window.
    return window ? window[addr & 0x3FFF] : 0;
}

int mapper_mirroring() { return mapper_state.mirroring; }

// One call is one counter step. With a latch of 3 and a reload pending, the counter goes 3, 2, 1,
// 0 and the fourth call returns 1 if interrupts are enabled. A latch of 0 reloads 0 each time, so
// every call returns 1 while enabled.
int mapper_clock_scanline() {
    MapperState& m = mapper_state;
    if (m.mapper != 4) return 0;
    if (m.irq_reload || m.irq_counter == 0) {
        m.irq_counter = m.irq_latch;
        m.irq_reload = 0;
    } else {
        m.irq_counter -= 1;
    }
    return m.irq_counter == 0 && m.irq_enabled ? 1 : 0;
}

void mapper_save(MapperSnapshot* out) {
    if (!out) return;
    const MapperState& m = mapper_state;
    uint8_t* b = out->bytes;
    // Bytes 5-7 and 35 belong to no field; clearing them makes equal states give equal snapshots.
    // The bank contents are not stored, only the registers that select them.
    std::memset(b, 0, sizeof out->bytes);
    put_u32(b + 0, m.mapper);
    b[4] = m.mmc1_shift;
    put_u32(b + 8, m.mmc1_writes);
    b[12] = m.mmc1_control;
    b[13] = m.mmc1_chr0;
    b[14] = m.mmc1_chr1;
    b[15] = m.mmc1_prg;
    put_u32(b + 16, m.current_bank);
    put_u32(b + 20, m.mirroring);
    b[24] = m.mmc3_select;
    std::memcpy(b + 25, m.mmc3_regs, 8);
    b[33] = m.irq_latch;
    b[34] = m.irq_counter;
    put_u32(b + 36, m.irq_reload);
    put_u32(b + 40, m.irq_enabled);
}

void mapper_load(const MapperSnapshot* in) {
    if (!in) return;
    MapperState& m = mapper_state;
    const uint8_t* b = in->bytes;
    // The mapper number stays the cartridge's: a snapshot from another
    // cartridge must not change how the loaded image is banked.
    m.mmc1_shift = b[4];
    int32_t writes = get_u32(b + 8);
    // A stored count is 0 to 4, as the fifth write commits and clears it. Any other value is
    // replaced by 0.
    m.mmc1_writes = writes >= 0 && writes < 5 ? writes : 0;
    m.mmc1_control = b[12];
    m.mmc1_chr0 = b[13];
    m.mmc1_chr1 = b[14];
    m.mmc1_prg = b[15];
    int32_t bank = get_u32(b + 16);
    m.mirroring = get_u32(b + 20);
    m.mmc3_select = b[24];
    std::memcpy(m.mmc3_regs, b + 25, 8);
    m.irq_latch = b[33];
    m.irq_counter = b[34];
    m.irq_reload = get_u32(b + 36);
    m.irq_enabled = get_u32(b + 40);

    // Halving rounds an odd bank down to the start of its pair: with 8 banks, 7 becomes pair 3 and
    // so bank 6.
    if (m.mapper == 66)
        m.current_bank = gxrom_first_half(wrap(bank, m.prg_banks16) / 2);
    else
        m.current_bank = wrap(bank, m.prg_banks16);
    // The window buffers are rebuilt from the restored registers, so this must come last. It also
    // sets current_bank from R6, adds a CHR log entry and runs the CHR hook when there is a CHR
    // image.
    if (m.mapper == 4) {
        mmc3_apply_prg();
        mmc3_apply_chr();
    }
}

// A null hook turns the callback off; the user pointer is handed back to the hook unchanged.
void mapper_set_chr_hook(ChrHook hook, void* user) {
    mapper_state.chr_hook = hook;
    mapper_state.chr_hook_data = user;
}

int mapper_number() { return mapper_state.mapper; }

// Kept inside the image like every other bank number (the $C000 window of
// GxROM is clamped to the last bank).
void mapper_set_current_bank(int bank) {
    // Has no effect on what MMC3 or mapper 0 shows at $8000, since neither window is chosen by
    // this number.
    mapper_state.current_bank = wrap(bank, mapper_state.prg_banks16);
}

void mapper_mmc3_regs(uint8_t* regs6, uint8_t* select) {
    if (regs6) std::memcpy(regs6, mapper_state.mmc3_regs, 6);
    if (select) *select = mapper_state.mmc3_select;
}

void mapper_mirroring_stats(int32_t* writes, uint8_t* last_value, uint64_t* last_frame) {
    if (writes) *writes = mapper_state.mirroring_writes;
    if (last_value) *last_value = mapper_state.last_mirroring_value;
    if (last_frame) *last_frame = mapper_state.last_mirroring_frame;
}

// The index is the next slot to be written. While the count is below 64 the oldest entry is at 0;
// after that it is at the index.
void mapper_mirroring_log_info(int32_t* count, int32_t* index) {
    if (count) *count = mapper_state.mirroring_log_count;
    if (index) *index = mapper_state.mirroring_log_index;
}

void mapper_chr_log_info(int32_t* count, int32_t* index) {
    if (count) *count = mapper_state.chr_log_count;
    if (index) *index = mapper_state.chr_log_index;
}

const MirroringWriteRecord* mapper_mirroring_log() { return mapper_state.mirroring_log; }

const ChrSwitchRecord* mapper_chr_log() { return mapper_state.chr_log; }

void mapper_reset_for_tests() {
    // The file is closed first because the assignment below overwrites its handle, along with the
    // image pointers, the hook and both logs.
    if (mapper_state.trace_file) std::fclose(mapper_state.trace_file);
    mapper_state = power_on_state();
    trace_rows = 0;
}
