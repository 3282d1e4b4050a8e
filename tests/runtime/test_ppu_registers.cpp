// Picture processor registers: scroll model, PPUDATA, mirroring, palette
// mirrors, the status poll rule, OAM, the trace file and the traps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

// Drives the picture processor's register interface and checks the global state it leaves behind.
// Each test starts from a runtime reset, seeds the shared structures it needs (ppu_regs, ppu_mem,
// frame_timing, cpu, the mapper and others) directly or through register writes, then compares
// fields, returned bytes, trace rows or stderr text. Write order matters throughout: $2005 and
// $2006 share one toggle, and a PPUDATA access moves the address on. A derived fixture adds the
// directory and the open file that the trace tests need.
class PpuRegs : public ::testing::Test {
protected:
    void SetUp() override { testsupport::reset_runtime(); }
    // Tests may push routine names without popping them; emptying the stack here keeps those names
    // out of the next test's trace rows and trap reports.
    void TearDown() override { name_stack.depth = 0; }

    static void write(uint16_t reg, uint8_t value) { ppu_write_register(reg, value); }
    static uint8_t read(uint16_t reg) { return ppu_read_register(reg); }
    // Sends the high byte first, so the write toggle must be 0 on entry; after an odd number of
    // $2005/$2006 writes the bytes would land in the wrong halves. The pair leaves the toggle at 0
    // and the read buffer cleared.
    static void set_address(uint16_t addr) {
        write(0x2006, static_cast<uint8_t>(addr >> 8));
        write(0x2006, static_cast<uint8_t>(addr));
    }
};

// ---------------------------------------------------------------------------
// Scroll and address writes.

TEST_F(PpuRegs, ScrollPairFillsScrollValuesAndT) {
    // $7D is 125 = 15 * 8 + 5: coarse X $0F goes to t bits 0-4 and the remainder 5 to fine_x. $5E
    // is 94 = 11 * 8 + 6: coarse Y $0B goes to bits 5-9 and fine Y 6 to bits 12-14.
    write(0x2005, 0x7D);
    write(0x2005, 0x5E);
    EXPECT_EQ(ppu_regs.scroll_x, 0x7D);
    EXPECT_EQ(ppu_regs.fine_x, 5);
    EXPECT_EQ(ppu_regs.scroll_y, 0x5E);
    EXPECT_EQ(ppu_regs.t & 0x1F, 0x0F);
    EXPECT_EQ((ppu_regs.t >> 5) & 0x1F, 0x0B);
    EXPECT_EQ((ppu_regs.t >> 12) & 7, 6);
    EXPECT_EQ(ppu_regs.second_scroll_write, 1);
    EXPECT_EQ(ppu_regs.write_toggle, 0);
}

TEST_F(PpuRegs, ScrollAndAddressSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> writes;
        uint16_t t, vram_addr;
        uint8_t toggle;
        int32_t second_scroll_write;
    };
    // The first $2006 write puts the unmasked byte into the top of vram_addr but a six-bit one
    // into t, hence $FF00 beside $3F00; the second write brings vram_addr down to 14 bits. In the
    // shared-toggle case the $2005 write uses up the first half, so $45 arrives as a low byte and
    // replaces the coarse X just stored. Scroll writes of $FF twice give 7 << 12 | 31 << 5 | 31 =
    // $73FF.
    const Case cases[] = {
        {"address pair", {{0x2006, 0x23}, {0x2006, 0xC0}}, 0x23C0, 0x23C0, 0, 0},
        {"single $FF keeps all 16 bits", {{0x2006, 0xFF}}, 0x3F00, 0xFF00, 1, 0},
        {"address high byte masked into t", {{0x2006, 0x7F}, {0x2006, 0x12}}, 0x3F12, 0x3F12, 0, 0},
        {"ctrl table bits land in t",
         {{0x2000, 0x03}, {0x2005, 0x00}, {0x2005, 0x00}}, 0x0C00, 0, 0, 1},
        {"address pair clears the scroll flag",
         {{0x2005, 0x08}, {0x2005, 0x08}, {0x2006, 0x20}, {0x2006, 0x00}}, 0x2000, 0x2000, 0, 0},
        {"scroll and address share the toggle",
         {{0x2005, 0x10}, {0x2006, 0x45}}, 0x0045, 0x0045, 0, 0},
        {"ctrl write keeps the other t bits",
         {{0x2005, 0xFF}, {0x2005, 0xFF}, {0x2000, 0x00}}, 0x73FF, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some sequences end with the toggle at 1 or with bits left in t, which would shift the
        // meaning of the next case's first write.
        ppu_regs = PpuRegisters{};
        for (auto [reg, value] : c.writes) write(reg, value);
        EXPECT_EQ(ppu_regs.t, c.t);
        EXPECT_EQ(ppu_regs.vram_addr, c.vram_addr);
        EXPECT_EQ(ppu_regs.write_toggle, c.toggle);
        EXPECT_EQ(ppu_regs.second_scroll_write, c.second_scroll_write);
    }
}

TEST_F(PpuRegs, AddressPairSetsVAndClearsReadBuffer) {
    ppu_regs.read_buffer = 0x55;
    write(0x2006, 0x23);
    EXPECT_EQ(ppu_regs.read_buffer, 0);
    // The buffer is refilled between the two writes to show that each half of the pair clears it,
    // not just the one that completes the address.
    ppu_regs.read_buffer = 0x66;
    write(0x2006, 0xC0);
    EXPECT_EQ(ppu_regs.read_buffer, 0);
    EXPECT_EQ(ppu_regs.v, 0x23C0);
}

TEST_F(PpuRegs, SingleFFWriteThenDataLandsInPaletteZero) {
    // The lone write leaves vram_addr at $FF00. The data write decodes its low 14 bits, $3F00,
    // which is palette entry 0, while the increment works on the full 16 bits and gives $FF01.
    write(0x2006, 0xFF);
    write(0x2007, 0x21);
    EXPECT_EQ(ppu_mem.palette[0], 0x21);
    EXPECT_EQ(ppu_regs.vram_addr, 0xFF01);
}

TEST_F(PpuRegs, StatusReadResetsToggle) {
    write(0x2005, 0x40);
    ASSERT_EQ(ppu_regs.write_toggle, 1);
    // Without this read $18 would be the second write of the pair and go to scroll_y; with it, $18
    // counts as a first write and replaces $40 in scroll_x.
    read(0x2002);
    write(0x2005, 0x18);
    EXPECT_EQ(ppu_regs.scroll_x, 0x18);
    EXPECT_EQ(ppu_regs.scroll_y, 0);
}

TEST_F(PpuRegs, ScrollWritesFillTheRing) {
    // Six more writes than the ring has slots. Write i goes to slot i % 64, so write 69 replaces
    // write 5 in slot 5, while slot 6 still holds write 6, now the oldest. The index reported is
    // the next slot to fill, and the count stops at 64.
    for (int i = 0; i < 70; ++i) {
        frame_timing.frame_counter = static_cast<uint64_t>(i);
        write(0x2005, static_cast<uint8_t>(i));
    }
    int32_t count = 0, index = 0;
    ppu_scroll_ring_stats(&count, &index);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(index, 70 % 64);
    const ScrollWrite* ring = ppu_scroll_ring();
    EXPECT_EQ(ring[5].value, 69);
    EXPECT_EQ(ring[5].frame, 69u);
    EXPECT_EQ(ring[5].toggle, 1);  // the 70th write was a second write
    EXPECT_EQ(ring[6].value, 6);
    EXPECT_EQ(ring[6].toggle, 0);
    // Both outputs are optional, so null pointers have to be accepted.
    ppu_scroll_ring_stats(nullptr, nullptr);
}

TEST_F(PpuRegs, ScrollFromTAndV) {
    // Reverse of the scroll pair: X is 15 * 8 + fine_x 5 = $7D and Y is 11 * 8 + 6 = $5E. The name
    // table bit $0800 is set to show that it does not leak into either value.
    ppu_regs.t = static_cast<uint16_t>(6 << 12 | 0x0B << 5 | 0x0F | 0x0800);
    ppu_regs.fine_x = 5;
    frame_timing.frame_counter = 42;
    ppu_scroll_from_t();
    EXPECT_EQ(ppu_regs.scroll_x, 0x7D);
    EXPECT_EQ(ppu_regs.scroll_y, 0x5E);
    uint8_t sx = 0, sy = 0;
    uint16_t t = 0;
    uint64_t frame = 0;
    ppu_get_frame_end_snapshot(&sx, &sy, &t, &frame);
    EXPECT_EQ(sx, 0x7D);
    EXPECT_EQ(sy, 0x5E);
    EXPECT_EQ(t, ppu_regs.t);
    EXPECT_EQ(frame, 42u);

    // X is 1 * 8 + 5 = $0D, with fine_x still 5 from above, and Y is 29 * 8 + 2 = 234 = $EA. Bits
    // 10-11 of v hold 1 and replace the low two bits of ctrl, so $92 becomes $91 with the upper
    // bits kept.
    ppu_regs.v = static_cast<uint16_t>(2 << 12 | 0x1D << 5 | 0x01 | 0x0400);
    ppu_regs.ctrl = 0x92;
    ppu_scroll_from_v();
    EXPECT_EQ(ppu_regs.scroll_x, 0x0D);
    EXPECT_EQ(ppu_regs.scroll_y, 0xEA);
    EXPECT_EQ(ppu_regs.ctrl, 0x91);
    // The v variant records nothing.
    ppu_get_frame_end_snapshot(&sx, nullptr, nullptr, nullptr);
    EXPECT_EQ(sx, 0x7D);
}

// ---------------------------------------------------------------------------
// PPUDATA.

TEST_F(PpuRegs, NameTableMirroring) {
    struct Case {
        int mode;
        uint16_t addr;
        int offset;
    };
    // Modes 0 and 1 send every address to the first or second 1 KB table. Mode 2 picks the table
    // by address bit 10, mode 3 by bit 11: $2405 gives $405 in mode 2 but $005 in mode 3. $3000
    // and up repeats $2000, so $3405 acts as $2405.
    const Case cases[] = {
        {2, 0x2C05, 0x405}, {2, 0x2805, 0x005}, {2, 0x2405, 0x405}, {2, 0x2005, 0x005},
        {3, 0x2405, 0x005}, {3, 0x2805, 0x405}, {3, 0x2C05, 0x405}, {3, 0x2005, 0x005},
        {0, 0x2C05, 0x005}, {1, 0x2005, 0x405}, {2, 0x3405, 0x405}, {3, 0x3805, 0x405},
        {3, 0x3005, 0x005}, {2, 0x6C05, 0x405},  // the address pair keeps 14 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " addr $" << std::hex << c.addr);
        std::fill(std::begin(ppu_mem.name_tables), std::end(ppu_mem.name_tables), 0);
        mapper_state.mirroring = c.mode;
        set_address(c.addr);
        write(0x2007, 0xA7);
        EXPECT_EQ(ppu_mem.name_tables[c.offset], 0xA7);
        int written = 0;
        // Counting the non-zero bytes catches a write that also lands in a second, mirrored place.
        for (uint8_t b : ppu_mem.name_tables) written += b != 0;
        EXPECT_EQ(written, 1);
        // Reading back through the same mapping: stale buffer, then the byte.
        set_address(c.addr);
        EXPECT_EQ(read(0x2007), 0);
        EXPECT_EQ(read(0x2007), 0xA7);
    }
}

TEST_F(PpuRegs, PaletteMirrors) {
    struct Case {
        uint16_t addr;
        int index;
    };
    // The index is the low five bits of the address, so $3F3D gives $1D. Indexes $10, $14, $18 and
    // $1C then fold onto $00, $04, $08 and $0C; $3FF0 gives $10 and so ends at $00, while $11
    // stays separate.
    const Case cases[] = {
        {0x3F10, 0x00}, {0x3F14, 0x04}, {0x3F18, 0x08}, {0x3F1C, 0x0C},
        {0x3F11, 0x11}, {0x3F01, 0x01}, {0x3F3D, 0x1D}, {0x3FF0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "addr $" << std::hex << c.addr);
        std::fill(std::begin(ppu_mem.palette), std::end(ppu_mem.palette), 0);
        set_address(c.addr);
        write(0x2007, 0xC5);  // all 8 bits are kept
        EXPECT_EQ(ppu_mem.palette[c.index], 0xC5);
        // Changing the stored byte behind the register's back proves that the read fetches from
        // palette memory and does not repeat the last value written.
        ppu_mem.palette[c.index] = 0x17;
        set_address(c.addr);
        EXPECT_EQ(read(0x2007), 0x17);  // palette reads are immediate
    }
}

TEST_F(PpuRegs, ReadBufferIsStaleExceptForPalette) {
    mapper_state.mirroring = 2;
    ppu_mem.name_tables[0x000] = 0x11;
    ppu_mem.name_tables[0x001] = 0x22;
    ppu_mem.name_tables[0x301] = 0x33;  // $2F01 in one-screen A
    ppu_mem.name_tables[0x701] = 0x99;  // $2F01 in every other mode
    ppu_mem.palette[1] = 0x2A;

    set_address(0x2000);
    EXPECT_EQ(read(0x2007), 0x00);  // buffer cleared by the address write
    EXPECT_EQ(read(0x2007), 0x11);
    EXPECT_EQ(read(0x2007), 0x22);

    // The palette byte comes back at once, yet the buffer is still loaded, with the name table
    // byte that lies $1000 below: $2F01 for $3F01. The mirroring mode therefore decides between
    // $99 and $33.
    set_address(0x3F01);
    EXPECT_EQ(read(0x2007), 0x2A);
    EXPECT_EQ(ppu_regs.read_buffer, 0x99);

    mapper_state.mirroring = 0;
    set_address(0x3F01);
    read(0x2007);
    EXPECT_EQ(ppu_regs.read_buffer, 0x33);
}

TEST_F(PpuRegs, PatternReadsGoThroughTheBuffer) {
    ppu_mem.pattern[0x1234] = 0x5A;
    set_address(0x1234);
    // The returned byte is the old buffer content, so the test looks at the buffer, where the
    // pattern byte now waits for the next read.
    read(0x2007);
    EXPECT_EQ(ppu_regs.read_buffer, 0x5A);
}

TEST_F(PpuRegs, AddressIncrement) {
    struct Case {
        uint8_t ctrl;
        bool write;
        uint16_t start;
        uint16_t after_two;
    };
    // Bit 2 of ctrl selects a step of 32 instead of 1, for reads and writes alike: two steps from
    // $2000 end at $2040, and two from $3FF0 at $4030.
    const Case cases[] = {
        {0x00, true, 0x2000, 0x2002},  {0x04, true, 0x2000, 0x2040},  {0x04, false, 0x2000, 0x2040},
        {0x00, false, 0x3F00, 0x3F02}, {0x04, true, 0x3FF0, 0x4030},  // 16-bit, no 14-bit wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ctrl " << int(c.ctrl) << " write " << c.write);
        write(0x2000, c.ctrl);
        ppu_regs.vram_addr = c.start;
        // The cast to void is needed because both arms of the conditional must have the same type,
        // and write returns nothing.
        for (int i = 0; i < 2; ++i) c.write ? write(0x2007, 1) : static_cast<void>(read(0x2007));
        EXPECT_EQ(ppu_regs.vram_addr, c.after_two);
    }
}

TEST_F(PpuRegs, ChrRomIsWriteProtected) {
    ppu_mem.chr_is_rom = 1;
    ppu_mem.pattern[0x0010] = 0x3C;
    set_address(0x0010);
    write(0x2007, 0xFF);
    EXPECT_EQ(ppu_mem.pattern[0x0010], 0x3C);
    // A write refused by CHR ROM still advances the address, so a sequence of writes keeps its
    // position.
    EXPECT_EQ(ppu_regs.vram_addr, 0x0011);

    ppu_mem.chr_is_rom = 0;
    set_address(0x1FFF);
    write(0x2007, 0xFF);
    EXPECT_EQ(ppu_mem.pattern[0x1FFF], 0xFF);
}

// ---------------------------------------------------------------------------
// OAM and the other registers.

TEST_F(PpuRegs, OamDataWritesAdvanceReadsDoNot) {
    // Starting at $FE, the three writes fill $FE, $FF and $00, because the OAM address is eight
    // bits wide; it ends at 1.
    write(0x2003, 0xFE);
    write(0x2004, 0x11);
    write(0x2004, 0x22);
    write(0x2004, 0x33);  // wraps to 0
    EXPECT_EQ(ppu_mem.oam[0xFE], 0x11);
    EXPECT_EQ(ppu_mem.oam[0xFF], 0x22);
    EXPECT_EQ(ppu_mem.oam[0x00], 0x33);
    EXPECT_EQ(ppu_regs.oam_addr, 1);
    write(0x2003, 0xFF);
    EXPECT_EQ(read(0x2004), 0x22);
    EXPECT_EQ(read(0x2004), 0x22);
    EXPECT_EQ(ppu_regs.oam_addr, 0xFF);
    // Wide-screen columns stay untouched while the mode is off.
    for (int16_t x : wide_screen.sprite_x) EXPECT_EQ(x, 0);
}

TEST_F(PpuRegs, OamDataColumnFeedsWideScreenWhenOn) {
    wide_screen.enabled = 1;
    // Each sprite takes four OAM bytes and the last is its X column: address 7 is 1 * 4 + 3, so
    // the byte belongs to sprite 1.
    write(0x2003, 0x07);
    write(0x2004, 0xC8);
    EXPECT_EQ(wide_screen.sprite_x[1], 0xC8);
}

TEST_F(PpuRegs, WriteOnlyRegistersReadZero) {
    write(0x2000, 0x90);
    write(0x2001, 0x1E);
    // Reading these registers must also leave the stored ctrl and mask alone, which the checks
    // below confirm.
    for (uint16_t reg : {0x2000, 0x2001, 0x2003, 0x2005, 0x2006}) EXPECT_EQ(read(reg), 0) << reg;
    EXPECT_EQ(ppu_regs.ctrl, 0x90);
    EXPECT_EQ(ppu_regs.mask, 0x1E);
}

// ---------------------------------------------------------------------------
// PPUSTATUS poll rule.

TEST_F(PpuRegs, StatusPollRule) {
    ppu_regs.status = 0x80;  // as left by the vertical blank
    ppu_regs.scroll_x = 0x12;
    ppu_regs.scroll_y = 0x34;
    ppu_regs.ctrl = 0xBF;
    // The vertical blank flag is returned once and cleared. The third poll reports a hit ($40),
    // and the poll after it returns 0 and marks the split. Counting then starts over, so the next
    // hit comes three polls later, on the seventh read.
    const uint8_t expected[] = {0x80, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00};
    const int32_t split_seen_after[] = {0, 0, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read(0x2002), expected[i]);
        EXPECT_EQ(ppu_regs.split_seen, split_seen_after[i]);
        EXPECT_EQ(ppu_regs.status & 0x80, 0);
    }
    EXPECT_EQ(ppu_regs.split_scroll_x, 0x12);
    EXPECT_EQ(ppu_regs.split_scroll_y, 0x34);
    // Only part of ctrl is kept for the split: $BF is stored as $38, so bits 3-5 survive while
    // bits 0-2 and 7 are dropped.
    EXPECT_EQ(ppu_regs.split_ctrl, 0x38);
}

TEST_F(PpuRegs, RegisterWriteRestartsThePollCount) {
    read(0x2002);
    read(0x2002);
    // Without this write the next read would be the third poll and report the hit; the write sets
    // the count back, so three further reads are needed.
    write(0x2001, 0x1E);
    EXPECT_EQ(read(0x2002), 0x00);
    EXPECT_EQ(read(0x2002), 0x00);
    EXPECT_EQ(read(0x2002), 0x40);
}

TEST_F(PpuRegs, LightGunKeepsPollCountInsideTheNmi) {
    // With the light gun on and vblank_depth at 2, the $2005 write does not restart the count, so
    // the read after it is still the third poll and returns $40.
    light_gun.enabled = 1;
    frame_timing.vblank_depth = 2;
    read(0x2002);
    read(0x2002);
    write(0x2005, 0);
    EXPECT_EQ(read(0x2002), 0x40);
}

TEST_F(PpuRegs, RendererHitIsSeenByTheNextPoll) {
    // A hit flag already in status is consumed rather than returned: the poll gives 0, marks the
    // split and clears the flag.
    ppu_regs.status = 0x40;
    EXPECT_EQ(read(0x2002), 0x00);
    EXPECT_EQ(ppu_regs.split_seen, 1);
    EXPECT_EQ(ppu_regs.status, 0x00);
}

TEST_F(PpuRegs, ScanlineMethodWhenSelected) {
    ppu_frame.sprite0_method = 0;
    ppu_frame.sprite0_hit_line = 100;
    ppu_regs.scroll_x = 7;
    frame_timing.frame_cycles = 99 * 341 / 3;  // line 98
    EXPECT_EQ(read(0x2002), 0x00);
    EXPECT_EQ(ppu_regs.split_seen, 0);
    frame_timing.frame_cycles = 100 * 341 / 3 + 1;  // line 100
    EXPECT_EQ(read(0x2002), 0x40);
    EXPECT_EQ(ppu_regs.split_seen, 1);
    EXPECT_EQ(ppu_regs.split_scroll_x, 7);
    // With no hit line the poll rule applies again.
    ppu_frame.sprite0_hit_line = 240;
    // A hit flag still set here would be consumed by the next poll and upset the count of three
    // that follows.
    ppu_regs.status = 0;
    read(0x2002);
    read(0x2002);
    EXPECT_EQ(read(0x2002), 0x40);
}

// ---------------------------------------------------------------------------
// Accessors.

TEST_F(PpuRegs, FrameMarks) {
    frame_timing.frame_counter = 5;
    // Eight marks fit in a frame and each call returns the slot used. A ninth returns 8 and is not
    // stored, so callers must read 8 as full. The first mark under a new frame_counter starts the
    // list again at slot 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ppu_frame_mark_add(100 + i), i);
    EXPECT_EQ(ppu_frame_mark_add(999), 8);
    int32_t marks[8] = {};
    uint64_t frame = 0;
    EXPECT_EQ(ppu_frame_marks_get(marks, &frame), 8);
    EXPECT_EQ(frame, 5u);
    EXPECT_EQ(marks[7], 107);
    frame_timing.frame_counter = 6;
    EXPECT_EQ(ppu_frame_mark_add(7), 0);
    EXPECT_EQ(ppu_frame_marks_get(marks, nullptr), 1);
    EXPECT_EQ(marks[0], 7);
}

TEST_F(PpuRegs, ScrollStateRoundTrip) {
    // Every argument has a different value, so two fields swapped between the setter and the
    // getter would show up.
    ppu_set_scroll_state(0x1234, 5, 1, 0x0456, 0x11, 0x22, 0x0789, 0x33, 0x44);
    uint16_t t, end_t, start_t;
    uint8_t fine_x, end_x, end_y, start_x, start_y;
    int32_t second;
    ppu_get_scroll_state(&t, &fine_x, &second, &end_t, &end_x, &end_y, &start_t, &start_x,
                         &start_y);
    EXPECT_EQ(t, 0x1234);
    EXPECT_EQ(fine_x, 5);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(end_t, 0x0456);
    EXPECT_EQ(end_x, 0x11);
    EXPECT_EQ(end_y, 0x22);
    EXPECT_EQ(start_t, 0x0789);
    EXPECT_EQ(start_x, 0x33);
    EXPECT_EQ(start_y, 0x44);
    ppu_get_scroll_state(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST_F(PpuRegs, WriteTogglePair) {
    ppu_set_write_toggle(1);
    // The start value 9 is no toggle state, so an output left unfilled cannot pass for a correct
    // one.
    uint8_t a = 9, b = 9;
    ppu_get_write_toggle(&a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

// ---------------------------------------------------------------------------
// Trace file.

class PpuTraceFile : public PpuRegs {
protected:
    void SetUp() override {
        PpuRegs::SetUp();
        // The directory must exist before the trace is opened, since ppu_trace_open does not
        // create it. On a POSIX system this path is relative and so lies under the current
        // directory.
        std::filesystem::create_directories("C:/temp");
        ppu_trace_open();
    }
    void TearDown() override {
        ppu_reset_for_tests();  // closes the trace before the directory goes
        PpuRegs::TearDown();
    }
    // Splits at newlines; a final newline adds no empty entry, so "a\nb\n" gives two lines, and an
    // unterminated last line is kept. Tests call this while the trace is still open, so rows must
    // reach the file as they are written.
    static std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string text = testsupport::read_file("C:/temp/ppu_trace.csv");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // As a member it is built before SetUp runs and destroyed after TearDown, so it outlasts the
    // open trace file.
    testsupport::TempDir dir;
};

TEST_F(PpuTraceFile, RowsNameTheRoutineOnlyForCtrl) {
    frame_timing.frame_counter = 17;
    write(0x2000, 0x90);  // empty name stack
    name_push("func_C0D9");
    write(0x2000, 0x88);
    write(0x2005, 0x7D);
    name_pop();
    std::vector<std::string> rows = lines();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "DIR,ADDR,VALUE,PC,FRAME");
    EXPECT_EQ(rows[1], "W,$2000,$90,PC=?,F=17");
    // A $2000 write takes the name on top of the stack. The $2005 row shows PC=? although the same
    // name is still pushed.
    EXPECT_EQ(rows[2], "W,$2000,$88,func_C0D9,F=17");
    EXPECT_EQ(rows[3], "W,$2005,$7D,PC=?,F=17");
}

TEST_F(PpuTraceFile, StopsAfterTheLimit) {
    for (uint32_t i = 0; i < PPU_TRACE_LIMIT; ++i) write(0x2001, 0x1E);
    // One more line than the limit because of the header; ppu_trace.rows counts data rows alone.
    EXPECT_EQ(lines().size(), PPU_TRACE_LIMIT + 1);
    write(0x2001, 0x00);  // the 50001st write
    EXPECT_EQ(lines().size(), PPU_TRACE_LIMIT + 1);
    EXPECT_EQ(ppu_trace.rows, PPU_TRACE_LIMIT);
    EXPECT_EQ(ppu_regs.mask, 0x00);  // the write itself still happens
}

TEST_F(PpuTraceFile, ReopenTruncates) {
    write(0x2001, 0x1E);
    ppu_trace_open();
    // Only the header is left: opening again discards the earlier row and sets the row count back
    // to zero.
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(ppu_trace.rows, 0u);
}

TEST_F(PpuRegs, MissingTraceDirectoryTracesNothing) {
    // This test uses the plain fixture because the derived one would create C:/temp. The open then
    // leaves a null file, and register writes must carry on without tracing.
    testsupport::TempDir dir;
    ppu_trace_open();
    EXPECT_EQ(ppu_trace.file, nullptr);
    write(0x2000, 0x80);
    EXPECT_EQ(ppu_regs.ctrl, 0x80);
    EXPECT_FALSE(std::filesystem::exists("C:/temp/ppu_trace.csv"));
}

// ---------------------------------------------------------------------------
// Diagnostic traps.

TEST_F(PpuRegs, ChrTrapDumpReadsEachByteThroughTheBoundsCheck) {
    struct Case {
        uint16_t ptr;
        const char* data;
    };
    // RAM holds its low address byte, cartridge RAM $C0 + low nibble.
    const Case cases[] = {
        {0x07F8, " F8 F9 FA FB FC FD FE FF FF FF FF FF FF FF FF FF"},
        {0x7FF8, " C8 C9 CA CB CC CD CE CF FF FF FF FF FF FF FF FF"},
        {0x5FFC, " FF FF FF FF C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB"},
        // Wraps round to $0000, where the pointer itself is.
        {0xFFF8, " FF FF FF FF FF FF FF FF F8 FF 02 03 04 05 06 07"},
        {0x2000, " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ptr $" << std::hex << c.ptr);
        for (int i = 0; i < 0x800; ++i) cpu.ram[i] = static_cast<uint8_t>(i);
        for (int i = 0; i < 0x2000; ++i) cart_ram.data[i] = static_cast<uint8_t>(0xC0 | (i & 0x0F));
        // The pointer lives in RAM cells 0 and 1, so it has to be stored after the fill. The $FFF8
        // case reads it back as F8 FF.
        cpu.ram[0] = static_cast<uint8_t>(c.ptr);
        cpu.ram[1] = static_cast<uint8_t>(c.ptr >> 8);
        // The trap fires once and then stays quiet, so it must be armed again for each pointer.
        ppu_trace.chr_trap_done = 0;
        frame_timing.frame_counter = 200;
        // Done before the capture starts, because $2006 writes in these frames can print trap
        // lines of their own.
        set_address(0x0123);
        testsupport::capture_stderr();
        write(0x2007, 0x5A);
        std::string err = testsupport::captured_stderr();
        char expected[96];
        std::snprintf(expected, sizeof expected, "($00/$01) ptr=$%04X, data:%s\n", c.ptr, c.data);
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        // The trap only reports; the byte still reaches pattern memory.
        EXPECT_EQ(ppu_mem.pattern[0x0123], 0x5A);
    }
}

TEST_F(PpuRegs, ChrTrapFiresOncePerRunInsideItsFrames) {
    name_push("func_C01A");
    name_push("func_C5A0");
    cpu.ram[0x1A] = 0x01;
    cpu.ram[0x5A] = 0x3C;
    write(0x2000, 0x04);
    struct Step {
        uint64_t frame;
        bool reported;
    };
    // Frames 189 and 211 lie outside the window and come first, which shows that writes there do
    // not use up the single report. The second write at 190 and the one at 205 are inside it but
    // silent, as the report has been given.
    const Step steps[] = {{189, false}, {211, false}, {190, true}, {190, false}, {205, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        frame_timing.frame_counter = s.frame;
        set_address(0x0040);
        testsupport::capture_stderr();
        write(0x2007, 0x77);
        std::string err = testsupport::captured_stderr();
        EXPECT_EQ(err.find("=== CHR WRITE TRAP ===") != std::string::npos, s.reported) << err;
        if (s.reported) {
            EXPECT_NE(err.find("frame=190 ppuaddr=$0040 mapped_a=$0040 val=$77\n"),
                      std::string::npos);
            EXPECT_NE(err.find("ctrl=$04 latch=0 vblank_depth=0\n"), std::string::npos);
            EXPECT_NE(err.find("$1A=01 $1B=00 $1C=00 $1D=00 $1E=00 $5A=3C\n"), std::string::npos);
            // Names are listed from the top of the stack down, so the routine pushed last comes
            // first.
            EXPECT_NE(err.find("Recomp stack (top=2):\n  [1] func_C5A0\n  [0] func_C01A\n"
                               "=== END CHR WRITE TRAP ===\n\n"),
                      std::string::npos);
        }
    }
    // Not with CHR ROM: such writes are dropped silently.
    ppu_trace.chr_trap_done = 0;
    ppu_mem.chr_is_rom = 1;
    frame_timing.frame_counter = 200;
    testsupport::capture_stderr();
    // No new address is needed: ctrl $04 steps by 32, so the last write left the address at $0060,
    // still in pattern memory.
    write(0x2007, 0x77);
    EXPECT_EQ(testsupport::captured_stderr(), "");
}

TEST_F(PpuRegs, PaletteZeroTrap) {
    name_push("func_C0D9");
    cpu.s = 0xF3;
    frame_timing.frame_counter = 9;
    set_address(0x3F00);
    testsupport::capture_stderr();
    write(0x2007, 0xBA);
    std::string err = testsupport::captured_stderr();
    EXPECT_EQ(err, "\n!!! PAL[0] = $BA at frame 9, ppuaddr=$3F00, val=$BA, S=$F3, ctrl=$00 !!!\n"
                   "  [0] func_C0D9\n");
    EXPECT_EQ(ppu_mem.palette[0], 0xBA);
    // Already $BA, another value, another index: silent.
    for (uint16_t addr : {0x3F00, 0x3F10}) {
        // $3F10 folds onto entry 0, which already holds $BA. The trap reports a change to that
        // value, not each write of it.
        set_address(addr);
        testsupport::capture_stderr();
        write(0x2007, 0xBA);
        EXPECT_EQ(testsupport::captured_stderr(), "");
    }
    set_address(0x3F01);
    testsupport::capture_stderr();
    write(0x2007, 0xBA);
    EXPECT_EQ(testsupport::captured_stderr(), "");
}

TEST_F(PpuRegs, AddressTrapInItsFramesAtMostThirtyLines) {
    cpu.ram[0x1D] = 0xAB;
    frame_timing.frame_counter = 191;
    testsupport::capture_stderr();
    write(0x2006, 0x20);
    EXPECT_EQ(testsupport::captured_stderr(), "");
    // Completes the pair while still outside the trap's frames, so the toggle is back at 0, the
    // address is $2000 and none of the thirty lines is spent.
    write(0x2006, 0x00);

    frame_timing.frame_counter = 192;
    testsupport::capture_stderr();
    write(0x2006, 0x21);
    // The line shows the state before the write takes effect: val is $21 while ppuaddr is still
    // $2000 and latch 0.
    EXPECT_EQ(testsupport::captured_stderr(),
              "[PPU2006] f=192 val=$21 ppuaddr=$2000 latch=0 vblank=0 bank=0 ram1D=$AB ram1C=$00 "
              "ram1B=$00\n");
    testsupport::capture_stderr();
    for (int i = 0; i < 40; ++i) write(0x2006, 0x00);
    std::string err = testsupport::captured_stderr();
    size_t count = 0;
    for (size_t pos = err.find("[PPU2006]"); pos != std::string::npos;
         pos = err.find("[PPU2006]", pos + 1))
        ++count;
    // Thirty lines in all, one of them already printed above, so 40 further writes yield 29.
    EXPECT_EQ(count, 29u);
}


}  // namespace
