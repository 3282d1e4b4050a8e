// Picture processor registers $2000-$2007: the scroll model, PPUDATA with its
// read buffer and mirroring, OAM, the sprite-0 poll rule, the register-write
// trace and the diagnostic traps.
#include "runtime/ppu.h"

#include <cerrno>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"

// Emulates the picture processor's eight registers and keeps the state that the renderer later
// draws from. Writes enter through ppu_write_register, which traces them and dispatches to
// handlers for scroll, address and data; reads enter through ppu_read_register. Scroll and address
// writes share one write toggle, which a status read clears, so the order of the game's accesses
// decides what each byte means. The scroll handlers keep both plain scroll values and the packed
// address t, and ppu_scroll_from_t and ppu_scroll_from_v turn a packed address back into plain
// values. The remaining functions expose snapshots, a ring of scroll writes and per-frame marks,
// or reset everything for tests.
PpuRegisters ppu_regs;
PpuMemory ppu_mem;
PpuFrameState ppu_frame = [] {
    PpuFrameState f{};
    f.sprite0_hit_line = 240;
    f.sprite0_method = 1;
    f.split_line = 240;
    return f;
}();
PpuTrace ppu_trace;
// Requests of -1 are ignored by the renderer, which then uses the full margins; a zeroed request
// would be valid and ask for no extra columns.
WideScreen wide_screen = [] {
    WideScreen w{};
    w.requested_left = -1;
    w.requested_right = -1;
    return w;
}();

static const char* const PPU_TRACE_PATH = "C:/temp/ppu_trace.csv";

// ---------------------------------------------------------------------------
// Address mapping shared by PPUDATA and the renderer's helpers.

static int palette_index(uint16_t a) {
    // The 32 entries repeat through $3F00-$3FFF, so $3F25 gives index 5. The test below matches
    // only entries whose low two bits are 0 in the upper half: $3F14 becomes 4, while $3F15 stays
    // $15.
    int index = a & 0x1F;
    if ((index & 0x13) == 0x10) index &= 0x0F;  // $10/$14/$18/$1C mirror $00/$04/$08/$0C
    return index;
}

// Offset into name_tables of a PPU address in $2000-$3EFF.
static int name_table_offset(uint16_t a, int mode) {
    // The final mask keeps the offset inside one 1 KB table, and the mode picks which one. For
    // $2805, mode 3 takes address bit 11 and gives $405, while the default takes bit 10 and gives
    // $005. $3000-$3EFF folds onto the same tables because higher bits are dropped.
    const int o = (a - 0x2000) & 0xFFFF;
    int base;
    switch (mode) {
    case 0: base = 0; break;
    case 1: base = 0x400; break;
    case 3: base = (o >> 1) & 0x400; break;
    default: base = ((o >> 10) & 1) * 0x400; break;
    }
    return base + (a & 0x3FF);
}

static void advance_vram_addr() {
    // Control bit 2 selects steps of 32, one name-table row down, instead of 1. The sum is not cut
    // to 14 bits here, so users of vram_addr mask it with 0x3FFF before indexing memory.
    const int step = (ppu_regs.ctrl & 0x04) ? 32 : 1;
    ppu_regs.vram_addr = static_cast<uint16_t>(ppu_regs.vram_addr + step);
}

static const char* stack_name(int index) {
    if (index < 0 || index >= NAME_STACK_LIMIT) return "?";
    const char* name = name_stack.names[index];
    return name != nullptr ? name : "?";
}

// Clamps the depth to the entries that names can hold, so callers may use depth - 1 as an index
// once they know the result is above 0.
static int stack_depth() {
    int depth = name_stack.depth;
    if (depth < 0) depth = 0;
    if (depth > NAME_STACK_LIMIT) depth = NAME_STACK_LIMIT;
    return depth;
}

static unsigned long long frame_number() {
    return static_cast<unsigned long long>(frame_timing.frame_counter);
}

// ---------------------------------------------------------------------------
// Trace file and diagnostic traps.

// Rows reach the file at once; a failed write is reported once.
static void trace_flush() {
    // errno is passed on directly after the failed flush, before another call can change it.
    if (std::fflush(ppu_trace.file) != 0) diag_output_failed(PPU_TRACE_PATH, &ppu_trace.failure_reported, errno);
}

// Calling this again closes the previous file and starts over with an empty one. The failure flag
// is cleared before opening so that a new failure can be reported; the counters of the diagnostic
// traps are left alone.
void ppu_trace_open() {
    if (ppu_trace.file != nullptr) std::fclose(ppu_trace.file);
    ppu_trace.rows = 0;
    ppu_trace.failure_reported = 0;
    ppu_trace.file = diag_open_output(PPU_TRACE_PATH, false, &ppu_trace.failure_reported);
    if (ppu_trace.file == nullptr) return;
    std::fputs("DIR,ADDR,VALUE,PC,FRAME\n", ppu_trace.file);
    trace_flush();
}

static void trace_write(uint16_t reg, uint8_t value) {
    // The row limit bounds the file, since every register write lands here and each row is
    // flushed. Only $2000 rows carry the name on top of the stack; the others, and $2000 with an
    // empty stack, show PC=?.
    if (ppu_trace.file == nullptr || ppu_trace.rows >= PPU_TRACE_LIMIT) return;
    const int depth = stack_depth();
    if (reg == 0x2000 && depth > 0) {
        std::fprintf(ppu_trace.file, "W,$%04X,$%02X,%s,F=%llu\n", reg, value,
                     stack_name(depth - 1), frame_number());
    } else {
        std::fprintf(ppu_trace.file, "W,$%04X,$%02X,PC=?,F=%llu\n", reg, value, frame_number());
    }
    trace_flush();
    ppu_trace.rows += 1;
}

static void trap_port_2006(uint8_t value) {
    const uint64_t frame = frame_timing.frame_counter;
    // Limits the output to frames 192-196 and 30 lines in total. The call comes before the toggle
    // flips, so the printed latch tells which half of the address is being written.
    if (frame < 192 || frame > 196 || ppu_trace.port_2006_lines >= 30) return;
    ppu_trace.port_2006_lines += 1;
    std::fprintf(stderr,
                 "[PPU2006] f=%llu val=$%02X ppuaddr=$%04X latch=%d vblank=%d bank=%d ram1D=$%02X "
                 "ram1C=$%02X ram1B=$%02X\n",
                 frame_number(), value, ppu_regs.vram_addr, ppu_regs.write_toggle,
                 frame_timing.vblank_depth, mapper_state.current_bank, cpu.ram[0x1D], cpu.ram[0x1C],
                 cpu.ram[0x1B]);
    std::fflush(stderr);
}

static void trap_palette_zero(int index, uint8_t value) {
    // Fires only when entry 0 changes to $BA, so repeated writes of the same value stay quiet.
    // This compares with the old entry and therefore has to run before the palette is updated.
    if (index != 0 || value != 0xBA || ppu_mem.palette[0] == 0xBA) return;
    std::fprintf(stderr,
                 "\n!!! PAL[0] = $BA at frame %llu, ppuaddr=$%04X, val=$%02X, S=$%02X, "
                 "ctrl=$%02X !!!\n",
                 frame_number(), ppu_regs.vram_addr, value, cpu.s, ppu_regs.ctrl);
    const int depth = stack_depth();
    for (int i = depth - 1, shown = 0; i >= 0 && shown < 12; --i, ++shown)
        std::fprintf(stderr, "  [%d] %s\n", i, stack_name(i));
    std::fflush(stderr);
}

// A byte of the 6502 address space for the trap's dump: work RAM and
// cartridge RAM are shown, everything else reads as $FF.
static uint8_t dump_byte(uint16_t addr) {
    if (addr < 0x0800) return cpu.ram[addr];
    if (addr >= 0x6000 && addr < 0x8000) return cart_ram.data[addr - 0x6000];
    // Register addresses are not really read, because a status read, for example, would clear the
    // write toggle and disturb the game.
    return 0xFF;
}

static void trap_chr_write(uint16_t a, uint8_t value) {
    const uint64_t frame = frame_timing.frame_counter;
    // One dump per run, for the first pattern write in frames 190-210; the flag is set before
    // printing and only the test reset clears it.
    if (ppu_trace.chr_trap_done || frame < 190 || frame > 210) return;
    ppu_trace.chr_trap_done = 1;
    std::fputs("\n=== CHR WRITE TRAP ===\n", stderr);
    std::fprintf(stderr, "frame=%llu ppuaddr=$%04X mapped_a=$%04X val=$%02X\n", frame_number(),
                 ppu_regs.vram_addr, a, value);
    std::fprintf(stderr, "ctrl=$%02X latch=%d vblank_depth=%d\n", ppu_regs.ctrl,
                 ppu_regs.write_toggle, frame_timing.vblank_depth);
    std::fprintf(stderr, "bank=%d\n", mapper_state.current_bank);
    std::fputs("ZP $00-$0F:", stderr);
    for (int i = 0; i < 16; ++i) std::fprintf(stderr, " %02X", cpu.ram[i]);
    std::fputc('\n', stderr);
    std::fprintf(stderr, "$1A=%02X $1B=%02X $1C=%02X $1D=%02X $1E=%02X $5A=%02X\n", cpu.ram[0x1A],
                 cpu.ram[0x1B], cpu.ram[0x1C], cpu.ram[0x1D], cpu.ram[0x1E], cpu.ram[0x5A]);
    // Low byte first: $34 in $00 and $80 in $01 give $8034. The cast in the loop below lets the
    // sixteen addresses wrap from $FFFF to $0000.
    const uint16_t ptr = static_cast<uint16_t>(cpu.ram[0] | cpu.ram[1] << 8);
    std::fprintf(stderr, "($00/$01) ptr=$%04X, data:", ptr);
    for (int i = 0; i < 16; ++i)
        std::fprintf(stderr, " %02X", dump_byte(static_cast<uint16_t>(ptr + i)));
    std::fputc('\n', stderr);
    const int depth = stack_depth();
    // Prints the raw depth, while the listing uses the clamped one, so a depth outside the name
    // array remains visible.
    std::fprintf(stderr, "Recomp stack (top=%d):\n", name_stack.depth);
    for (int i = depth - 1, shown = 0; i >= 0 && shown < 20; --i, ++shown)
        std::fprintf(stderr, "  [%d] %s\n", i, stack_name(i));
    std::fputs("=== END CHR WRITE TRAP ===\n\n", stderr);
    std::fflush(stderr);
}

// ---------------------------------------------------------------------------
// Register writes.

static void write_scroll(uint8_t value) {
    // The ring stores the toggle before it flips, so 0 marks a horizontal write and 1 a vertical
    // one. The index names the next slot to overwrite, and the count stops at 64.
    ScrollWrite& entry = ppu_frame.scroll_writes[ppu_frame.scroll_write_index];
    entry.frame = frame_timing.frame_counter;
    entry.value = value;
    entry.toggle = ppu_regs.write_toggle;
    ppu_frame.scroll_write_index = (ppu_frame.scroll_write_index + 1) % 64;
    if (ppu_frame.scroll_write_count < 64) ppu_frame.scroll_write_count += 1;

    if (ppu_regs.write_toggle == 0) {
        // The value splits into a tile column and a pixel within the tile: 125 puts 15 in the low
        // five bits of t and 5 in fine_x.
        ppu_regs.scroll_x = value;
        ppu_regs.fine_x = value & 7;
        ppu_regs.t = static_cast<uint16_t>((ppu_regs.t & ~0x001F) | (value >> 3));
    } else {
        ppu_regs.scroll_y = value;
        // Tells the renderer to rebuild the scroll from t at the start of the frame. A completed
        // address write clears it again.
        ppu_regs.second_scroll_write = 1;
        // Keeps the column and table bits and replaces both vertical parts. A value of 94 is tile
        // row 11, pixel row 6, so bits 5-9 become 11 and bits 12-14 become 6.
        ppu_regs.t = static_cast<uint16_t>((ppu_regs.t & 0x0C1F) | ((value & 7) << 12) |
                                           ((value >> 3) << 5));
    }
    ppu_regs.write_toggle ^= 1;
}

static void write_address(uint8_t value) {
    trap_port_2006(value);
    if (ppu_regs.write_toggle == 0) {
        // The high byte takes effect at once with a zero low byte; t receives only its low six
        // bits. Writing $21 then $08 gives $2100 and then $2108.
        ppu_regs.vram_addr = static_cast<uint16_t>(value << 8);
        ppu_regs.t = static_cast<uint16_t>(((value << 8) & 0x3F00) | (ppu_regs.t & 0x00FF));
    } else {
        ppu_regs.second_scroll_write = 0;
        ppu_regs.t = static_cast<uint16_t>((ppu_regs.t & 0xFF00) | value);
        ppu_regs.vram_addr = ppu_regs.t & 0x3FFF;
        // v remembers the last completed address, without the steps made by data accesses, and is
        // what ppu_scroll_from_v decodes.
        ppu_regs.v = ppu_regs.t & 0x3FFF;
        runtime_hooks.chr_address(ppu_regs.vram_addr);
    }
    ppu_regs.read_buffer = 0;
    ppu_regs.write_toggle ^= 1;
}

static void write_data(uint8_t value) {
    const uint16_t a = ppu_regs.vram_addr & 0x3FFF;
    if (a >= 0x3F00) {
        const int index = palette_index(a);
        // Must come before the store, because the trap looks at the old entry.
        trap_palette_zero(index, value);
        ppu_mem.palette[index] = value;
    } else if (a >= 0x2000) {
        // The mirroring mode is asked for on each write, so a change made by the mapper applies to
        // the next byte.
        ppu_mem.name_tables[name_table_offset(a, mapper_mirroring())] = value;
    } else if (!ppu_mem.chr_is_rom) {
        trap_chr_write(a, value);
        // The hook runs before the store, so pattern still holds the old byte during the call.
        // With CHR ROM the whole branch is skipped, yet the address below still advances.
        runtime_hooks.chr_data(a, value);
        ppu_mem.pattern[a] = value;
    }
    advance_vram_addr();
}

void ppu_write_register(uint16_t reg, uint8_t value) {
    // The eight registers repeat every eight bytes, so $3FFE is handled and traced as $2006.
    reg = static_cast<uint16_t>(0x2000 | (reg & 7));
    trace_write(reg, value);
    // Any register write ends a run of status polls (the light gun keeps the
    // count inside the NMI routine).
    if (!(light_gun.enabled && frame_timing.vblank_depth >= 2)) ppu_regs.status_polls = 0;

    switch (reg) {
    case 0x2000:
        ppu_regs.ctrl = value;
        // The two table-select bits also go into bits 10-11 of t: a value ending in binary 10 sets
        // $0800.
        ppu_regs.t = static_cast<uint16_t>((ppu_regs.t & ~0x0C00) | ((value & 3) << 10));
        break;
    case 0x2001: ppu_regs.mask = value; break;
    case 0x2002: break;
    case 0x2003: ppu_regs.oam_addr = value; break;
    case 0x2004:
        // Byte 3 of each four-byte sprite entry is its column, so OAM address 7 also updates the
        // wide column of sprite 1. The address wraps from 255 to 0 after the store.
        if (wide_screen.enabled && (ppu_regs.oam_addr & 3) == 3)
            wide_screen.sprite_x[ppu_regs.oam_addr >> 2] = value;
        ppu_mem.oam[ppu_regs.oam_addr] = value;
        ppu_regs.oam_addr = static_cast<uint8_t>(ppu_regs.oam_addr + 1);
        break;
    case 0x2005: write_scroll(value); break;
    case 0x2006: write_address(value); break;
    case 0x2007: write_data(value); break;
    }
}

// ---------------------------------------------------------------------------
// Register reads.

static void latch_split() {
    ppu_regs.split_scroll_x = ppu_regs.scroll_x;
    ppu_regs.split_scroll_y = ppu_regs.scroll_y;
    // Drops the table-select bits, so the area above the split is drawn from the first name table,
    // while sprite size and pattern tables are kept.
    ppu_regs.split_ctrl = ppu_regs.ctrl & 0x38;
}

// PPUSTATUS. Without scanline timing the sprite-0 hit is reported by rule:
// the third read of an unbroken run of polls returns bit 6 and latches the
// scroll for the split; the read after it sees the bit and marks the split.
static uint8_t read_status() {
    uint8_t result = ppu_regs.status;
    // The poll rule also applies when the hit line is past the picture, even if the method asks
    // for line timing; otherwise a game waiting for the hit would never see it.
    if (ppu_frame.sprite0_method != 0 || ppu_frame.sprite0_hit_line > 239) {
        if (ppu_regs.status & 0x40) {
            ppu_regs.status_polls = 0;
            ppu_regs.split_seen = 1;
            result &= static_cast<uint8_t>(~0x40);
        } else {
            ppu_regs.status_polls += 1;
            if (ppu_regs.status_polls > 2) {
                result |= 0x40;
                ppu_regs.status_polls = 0;
                latch_split();
            }
        }
    } else {
        const int line = static_cast<int>((3u * frame_timing.frame_cycles) / 341u);
        if (ppu_frame.sprite0_hit_line <= line) {
            // Latches only on the first read that sees the hit; later reads would otherwise
            // replace the upper scroll with the one the game has set since.
            if (!(ppu_regs.status & 0x40)) latch_split();
            ppu_regs.split_seen = 1;
            result |= 0x40;
        }
    }
    ppu_regs.write_toggle = 0;
    // The caller still gets bit 7, but it is cleared for the next read. Bit 6 is kept, which is
    // how the poll rule recognises the read after a hit.
    ppu_regs.status = result & 0x7F;
    return result;
}

static uint8_t read_data() {
    // The fetch uses the address from before the step. Below $3F00 the caller gets the byte
    // buffered by the previous read and the new byte waits in the buffer; palette reads return
    // their entry immediately.
    const uint16_t old = ppu_regs.vram_addr;
    advance_vram_addr();
    const uint16_t a = old & 0x3FFF;
    const int mode = mapper_mirroring();
    if (a >= 0x3F00) {
        ppu_regs.read_buffer = ppu_mem.name_tables[(mode != 0 ? 0x400 : 0) + (a & 0x3FF)];
        return ppu_mem.palette[palette_index(a)];
    }
    const uint8_t result = ppu_regs.read_buffer;
    if (old & 0x2000)
        ppu_regs.read_buffer = ppu_mem.name_tables[name_table_offset(a, mode)];
    else
        ppu_regs.read_buffer = ppu_mem.pattern[a];
    return result;
}

uint8_t ppu_read_register(uint16_t reg) {
    switch (0x2000 | (reg & 7)) {
    case 0x2002: return read_status();
    case 0x2004: return ppu_mem.oam[ppu_regs.oam_addr];
    case 0x2007: return read_data();
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Scroll operations and accessors.

void ppu_get_write_toggle(uint8_t* out1, uint8_t* out2) {
    if (out1 != nullptr) *out1 = ppu_regs.write_toggle;
    if (out2 != nullptr) *out2 = ppu_regs.write_toggle;
}

// Pass 0 or 1 only: the write handlers flip just the lowest bit, so with 2 every write would count
// as a second one until a status read.
void ppu_set_write_toggle(uint8_t toggle) { ppu_regs.write_toggle = toggle; }

static uint8_t scroll_x_of(uint16_t addr, uint8_t fine_x) {
    return static_cast<uint8_t>(((addr & 0x1F) << 3) | fine_x);
}

static uint8_t scroll_y_of(uint16_t addr) {
    // Reverses the packing of write_scroll: t = $616F has row 11 and pixel row 6, giving 94, and
    // with fine_x 5 its column 15 gives 125.
    return static_cast<uint8_t>((((addr >> 5) & 0x1F) << 3) | ((addr >> 12) & 7));
}

// The renderer calls this before its start snapshot when a second scroll write is pending. Unlike
// ppu_scroll_from_v it leaves the table bits in ctrl alone.
void ppu_scroll_from_t() {
    ppu_regs.scroll_x = scroll_x_of(ppu_regs.t, ppu_regs.fine_x);
    ppu_regs.scroll_y = scroll_y_of(ppu_regs.t);
    ppu_frame.frame_end.frame = frame_timing.frame_counter;
    ppu_frame.frame_end.t = ppu_regs.t;
    ppu_frame.frame_end.scroll_x = ppu_regs.scroll_x;
    ppu_frame.frame_end.scroll_y = ppu_regs.scroll_y;
}

// Used after a line interrupt that moved vram_addr, so the following lines take their scroll from
// v. Bits 10-11 become the table select: $2800 gives table bits 2 and, through bit 13, scroll_y 2.
void ppu_scroll_from_v() {
    ppu_regs.scroll_x = scroll_x_of(ppu_regs.v, ppu_regs.fine_x);
    ppu_regs.scroll_y = scroll_y_of(ppu_regs.v);
    ppu_regs.ctrl = static_cast<uint8_t>((ppu_regs.ctrl & ~3) | ((ppu_regs.v >> 10) & 3));
}

void ppu_snapshot_render_start() {
    ppu_frame.render_start.frame = frame_timing.frame_counter;
    ppu_frame.render_start.t = ppu_regs.t;
    ppu_frame.render_start.scroll_x = ppu_regs.scroll_x;
    ppu_frame.render_start.scroll_y = ppu_regs.scroll_y;
}

uint8_t ppu_get_read_buffer() { return ppu_regs.read_buffer; }
void ppu_set_read_buffer(uint8_t value) { ppu_regs.read_buffer = value; }
uint16_t ppu_get_vram_addr() { return ppu_regs.vram_addr; }
void ppu_set_vram_addr(uint16_t addr) { ppu_regs.vram_addr = addr; }
uint16_t ppu_get_t() { return ppu_regs.t; }
uint8_t ppu_get_fine_x() { return ppu_regs.fine_x; }
int32_t ppu_get_second_scroll_write() { return ppu_regs.second_scroll_write; }

static void snapshot_get(const ScrollSnapshot& s, uint8_t* scroll_x, uint8_t* scroll_y,
                         uint16_t* t, uint64_t* frame) {
    if (scroll_x != nullptr) *scroll_x = s.scroll_x;
    if (scroll_y != nullptr) *scroll_y = s.scroll_y;
    if (t != nullptr) *t = s.t;
    if (frame != nullptr) *frame = s.frame;
}

void ppu_get_render_start_snapshot(uint8_t* scroll_x, uint8_t* scroll_y, uint16_t* t,
                                   uint64_t* frame) {
    snapshot_get(ppu_frame.render_start, scroll_x, scroll_y, t, frame);
}

void ppu_get_frame_end_snapshot(uint8_t* scroll_x, uint8_t* scroll_y, uint16_t* t,
                                uint64_t* frame) {
    snapshot_get(ppu_frame.frame_end, scroll_x, scroll_y, t, frame);
}

void ppu_get_scroll_state(uint16_t* t, uint8_t* fine_x, int32_t* second_scroll_write,
                          uint16_t* end_t, uint8_t* end_scroll_x, uint8_t* end_scroll_y,
                          uint16_t* start_t, uint8_t* start_scroll_x, uint8_t* start_scroll_y) {
    if (t != nullptr) *t = ppu_regs.t;
    if (fine_x != nullptr) *fine_x = ppu_regs.fine_x;
    if (second_scroll_write != nullptr) *second_scroll_write = ppu_regs.second_scroll_write;
    snapshot_get(ppu_frame.frame_end, end_scroll_x, end_scroll_y, end_t, nullptr);
    snapshot_get(ppu_frame.render_start, start_scroll_x, start_scroll_y, start_t, nullptr);
}

// Restores only these nine values. The snapshots' frame numbers, v and the live scroll_x and
// scroll_y keep what they had.
void ppu_set_scroll_state(uint16_t t, uint8_t fine_x, int32_t second_scroll_write, uint16_t end_t,
                          uint8_t end_scroll_x, uint8_t end_scroll_y, uint16_t start_t,
                          uint8_t start_scroll_x, uint8_t start_scroll_y) {
    ppu_regs.t = t;
    ppu_regs.fine_x = fine_x;
    ppu_regs.second_scroll_write = second_scroll_write;
    ppu_frame.frame_end.t = end_t;
    ppu_frame.frame_end.scroll_x = end_scroll_x;
    ppu_frame.frame_end.scroll_y = end_scroll_y;
    ppu_frame.render_start.t = start_t;
    ppu_frame.render_start.scroll_x = start_scroll_x;
    ppu_frame.render_start.scroll_y = start_scroll_y;
}

// With fewer than 64 entries the ring reads from slot 0; once it is full, the oldest entry is at
// index.
void ppu_scroll_ring_stats(int32_t* count, int32_t* index) {
    if (count != nullptr) *count = ppu_frame.scroll_write_count;
    if (index != nullptr) *index = ppu_frame.scroll_write_index;
}

const ScrollWrite* ppu_scroll_ring() { return ppu_frame.scroll_writes; }

int ppu_frame_mark_add(int32_t value) {
    // The first mark of a new frame discards those of the previous one. Valid slots are 0-7, so a
    // result of 8 means the mark was not stored.
    if (frame_timing.frame_counter != ppu_frame.frame_marks_frame) {
        ppu_frame.frame_marks_frame = frame_timing.frame_counter;
        ppu_frame.frame_marks_count = 0;
    }
    if (ppu_frame.frame_marks_count >= 8) return 8;
    const int index = ppu_frame.frame_marks_count;
    ppu_frame.frame_marks[index] = value;
    ppu_frame.frame_marks_count = index + 1;
    return index;
}

// The marks may belong to an earlier frame, since only adding one clears them; compare the
// returned frame number. out needs room for eight values.
int ppu_frame_marks_get(int32_t* out, uint64_t* frame) {
    int count = ppu_frame.frame_marks_count;
    if (count < 0) count = 0;
    if (count > 8) count = 8;
    if (out != nullptr) std::memcpy(out, ppu_frame.frame_marks, sizeof(int32_t) * count);
    if (frame != nullptr) *frame = ppu_frame.frame_marks_frame;
    return count;
}

void frame_timing_get(uint32_t* cycles, int32_t* depth) {
    if (cycles != nullptr) *cycles = frame_timing.frame_cycles;
    if (depth != nullptr) *depth = frame_timing.vblank_depth;
}

void frame_timing_set(uint32_t cycles, int32_t depth) {
    frame_timing.frame_cycles = cycles;
    frame_timing.vblank_depth = depth;
}

void ppu_reset_for_tests() {
    // A picture kept from an earlier test could otherwise be drawn by a later frame that has
    // rendering switched off.
    ppu_render_forget_deferred();
    // A trace left open by an earlier test would keep its descriptor forever.
    if (ppu_trace.file != nullptr) std::fclose(ppu_trace.file);
    ppu_regs = PpuRegisters{};
    ppu_mem = PpuMemory{};
    PpuFrameState f{};
    // These starting values must match the initialisers at the top, or tests would start from a
    // different state than the program.
    f.sprite0_hit_line = 240;
    f.sprite0_method = 1;
    f.split_line = 240;
    ppu_frame = f;
    ppu_trace = PpuTrace{};
    WideScreen w{};
    w.requested_left = -1;
    w.requested_right = -1;
    wide_screen = w;
}
