// The memory map, the controller ports and OAM DMA.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/input.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

using testsupport::BusAccess;
using testsupport::InesBuilder;

// The first bytes of the banks differ (A0, B3, C7), so a value read back tells which bank is
// mapped. The reset in TearDown keeps the loaded image from reaching tests that expect no ROM.
class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        InesBuilder image;
        image.put(0, 0x8000, {0xA0, 0xA1});
        image.put(3, 0x8000, {0xB3});
        image.put(image.fixed_bank(), 0xC000, {0xC7, 0xC8});
        image.put(image.fixed_bank(), 0xFFFF, {0xFF});
        testsupport::load_image(image);
    }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(Bus, PadSerialProtocol) {
    // Buttons leave from bit 7 down, so 0x81 gives a 1 on the first and eighth reads. Each read
    // adds 0x40 to the data bit, and the ninth finds only a shifted-in 0.
    input_state.pad1 = 0x81;  // A and Right
    bus_write(0x4016, 1);
    bus_write(0x4016, 0);
    std::vector<uint8_t> reads;
    for (int k = 0; k < 9; ++k) reads.push_back(bus_read(0x4016));
    EXPECT_EQ(reads, (std::vector<uint8_t>{0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x41, 0x40}));
}

TEST_F(Bus, StrobeHighAlwaysReportsButtonA) {
    input_state.pad1 = 0x80;
    input_state.pad2 = 0x00;
    bus_write(0x4016, 0x03);  // only bit 0 counts
    EXPECT_EQ(input_state.strobe, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bus_read(0x4016), 0x41);
    EXPECT_EQ(bus_read(0x4017), 0x40);
    EXPECT_EQ(input_state.pad1_shift, 0) << "nothing was latched or shifted";
    // Bit 0 falls from 1 to 0 here, and it is this change that copies the pads into the shift
    // registers.
    bus_write(0x4016, 0x02);  // acts as 0: latch
    EXPECT_EQ(input_state.strobe, 0);
    EXPECT_EQ(input_state.pad1_shift, 0x80);
}

TEST_F(Bus, SecondLowWriteDoesNotReload) {
    input_state.pad1 = 0xC0;
    input_state.pad2 = 0x80;
    bus_write(0x4016, 1);
    bus_write(0x4016, 0);
    EXPECT_EQ(bus_read(0x4016), 0x41);
    bus_write(0x4016, 0);
    EXPECT_EQ(bus_read(0x4016), 0x41) << "B, continuing where it was";
    // This read settles it: a reload would have put A back in front, so the previous read would
    // have been A and this one B, again 0x41.
    EXPECT_EQ(bus_read(0x4016), 0x40);
    EXPECT_EQ(bus_read(0x4017), 0x41) << "port 2 shifts on its own";
}

TEST_F(Bus, OamDmaCopiesAPageWithoutTouchingOamAddr) {
    // The XOR gives each of the 256 positions its own value, so a shifted or partial copy would be
    // noticed.
    for (int k = 0; k < 256; ++k) cpu.ram[0x200 + k] = static_cast<uint8_t>(k ^ 0x5A);
    ppu_regs.oam_addr = 0x20;
    uint32_t cycles = frame_timing.total_cycles;
    bus_write(0x4014, 0x02);
    // Byte k lands at entry k, although oam_addr is 0x20; the copy does not start from that
    // register.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(ppu_mem.oam[k], k ^ 0x5A);
    EXPECT_EQ(ppu_regs.oam_addr, 0x20);
    EXPECT_EQ(frame_timing.total_cycles, cycles);
}

TEST_F(Bus, OamDmaFromThePadPortShiftsIt) {
    input_state.pad1 = 0xFF;
    bus_write(0x4016, 1);
    bus_write(0x4016, 0);
    // Page 0x40 covers $4000 to $40FF, and its bytes are fetched by ordinary bus reads, side
    // effects included.
    bus_write(0x4014, 0x40);
    EXPECT_EQ(ppu_mem.oam[0x16], 0x41) << "first read of $4016";
    EXPECT_EQ(ppu_mem.oam[0x17], 0x40) << "port 2 read at $4017";
    // One shift turns 0xFF into 0xFE; a second read would have left 0xFC.
    EXPECT_EQ(input_state.pad1_shift, 0xFE) << "the one read of $4016 shifted port 1 once";
}

TEST_F(Bus, MemoryMapReads) {
    cpu.ram[0] = 0x99;
    cart_ram.data[0x10] = 0x42;
    struct Case {
        uint16_t addr;
        uint8_t value;
    };
    // RAM repeats every 0x800 bytes, so the first three addresses all reach ram[0]. Of the rest,
    // $4014 and $4018 to $401F read as 0, $4020 and $5FFF as 0xFF, and $6010 is offset 0x10 of
    // cartridge RAM.
    const Case cases[] = {
        {0x0800, 0x99}, {0x1000, 0x99}, {0x1800, 0x99}, {0x4014, 0}, {0x4018, 0},    {0x401F, 0},
        {0x4020, 0xFF}, {0x5FFF, 0xFF}, {0x6010, 0x42}, {0x8000, 0xA0}, {0xC000, 0xC7}, {0xFFFF, 0xFF},
    };
    for (const Case& c : cases) EXPECT_EQ(bus_read(c.addr), c.value) << std::hex << c.addr;
}

TEST_F(Bus, RegisterMirrorsReachThePictureProcessor) {
    ppu_regs.status = 0x80;
    // The registers repeat every 8 bytes: 0x3FFA has low bits 2, the status register, and 0x3FF8
    // has low bits 0.
    EXPECT_EQ(bus_read(0x3FFA), 0x80);
    EXPECT_EQ(ppu_regs.status & 0x80, 0) << "a read of PPUSTATUS with its side effect";
    bus_write(0x3FF8, 0x90);  // $2000
    EXPECT_EQ(ppu_regs.ctrl, 0x90);
}

TEST_F(Bus, IgnoredWritesAndCartridgeRam) {
    bus_write(0x5000, 0x12);
    EXPECT_EQ(bus_read(0x5000), 0xFF);
    bus_write(0x7FFF, 0x34);
    EXPECT_EQ(cart_ram.data[0x1FFF], 0x34);
    bus_write(0x1FFF, 0x56);
    EXPECT_EQ(cpu.ram[0x7FF], 0x56);
}

TEST_F(Bus, WordReaders) {
    cpu.ram[0x12FF & 0x7FF] = 0x34;
    cpu.ram[0x1200 & 0x7FF] = 0x12;
    cpu.ram[0x1300 & 0x7FF] = 0x99;
    // The wrapped reader takes the high byte from $1200, staying in the page; the plain one goes
    // on to $1300 and finds 0x99.
    EXPECT_EQ(bus_read_word_wrapped(0x12FF), 0x1234);
    EXPECT_EQ(bus_read_word(0x12FF), 0x9934);
    cpu.ram[0xFF] = 0x78;
    cpu.ram[0x00] = 0x56;
    // The high byte comes from $00, as the pointer never leaves the zero page.
    EXPECT_EQ(bus_read_zp_word(0xFF), 0x5678);
}

TEST_F(Bus, WordReaderReadsLowByteFirst) {
    // The order matters because reading a pad port shifts it. The recorder logs each access with
    // its address and value.
    testsupport::bus_record_start();
    (void)bus_read_word(0x4016);
    EXPECT_EQ(testsupport::bus_record_stop(),
              (std::vector<BusAccess>{{'R', 0x4016, 0x40}, {'R', 0x4017, 0x40}}));
}

TEST_F(Bus, PeekHasNoSideEffects) {
    ppu_regs.status = 0x80;
    // -1 means that no value can be given without a real bus read; RAM and the picture registers
    // answer so, ROM and cartridge RAM give their byte.
    EXPECT_EQ(bus_peek(0x0200), -1);
    EXPECT_EQ(bus_peek(0x2002), -1);
    EXPECT_EQ(ppu_regs.status, 0x80);
    EXPECT_EQ(bus_peek(0xC000), 0xC7);
    EXPECT_EQ(bus_peek(0x8000), 0xA0);
    cart_ram.data[1] = 5;
    EXPECT_EQ(bus_peek(0x6001), 5);
}

TEST_F(Bus, PrgWindowFollowsTheCurrentBank) {
    // MMC1 serial write of PRG bank 3 (control starts in PRG mode 3).
    for (int bit = 0; bit < 5; ++bit) bus_write(0xE000, static_cast<uint8_t>((3 >> bit) & 1));
    EXPECT_EQ(bus_read(0x8000), 0xB3);
    EXPECT_EQ(bus_read(0xC000), 0xC7) << "the fixed bank stays";
}

TEST(BusWithoutRom, PrgReadsAsFF) {
    testsupport::reset_runtime();
    EXPECT_EQ(bus_read(0x8000), 0xFF);
    EXPECT_EQ(bus_read(0xFFFF), 0xFF);
    // Without a ROM a peek reports -1, whereas a bus read has to yield some byte and gives 0xFF.
    EXPECT_EQ(bus_peek(0xC000), -1);
}

TEST(LightGun, SenseAnswers) {
    testsupport::reset_runtime();
    // Static because 256 x 240 pixels of 4 bytes are 245760 bytes, a lot for the stack.
    static uint32_t frame[256 * 240];
    for (uint32_t& p : frame) p = 0xFFFFFFFF;
    light_gun.enabled = 1;
    // Over the constant 0x40, bit 4 is set while the trigger is released and bit 3 while the gun
    // sees dark, so 0x50 is released and light.
    EXPECT_EQ(bus_read(0x4017), 0x50) << "no frame yet: released, light";
    light_gun.framebuffer = frame;
    frame_timing.frame_counter = 5;
    ppu_regs.mask = 0;
    light_gun.trigger = 1;
    EXPECT_EQ(bus_read(0x4017), 0x48) << "rendering off: held, dark";
    ppu_regs.mask = 0x18;
    light_gun.aim_x = 100;
    light_gun.aim_y = 100;
    EXPECT_EQ(bus_read(0x4017), 0x40) << "white under the aim: held, light";
    // Rows are 256 pixels wide, so this is the pixel exactly under the aim; its neighbours stay
    // white.
    frame[100 * 256 + 100] = 0xFF000000;
    light_gun.trigger = 0;
    EXPECT_EQ(bus_read(0x4017), 0x50) << "one dark sample of nine stays light";
    light_gun.aim_x = 300;
    EXPECT_EQ(bus_read(0x4017), 0x58) << "aim off screen: dark";
    // This test has no fixture to tidy up after it, so it resets the gun settings itself.
    testsupport::reset_runtime();
}

}  // namespace
