// Save states: the file layout, save-load round trip, refusal of bad files
// with nothing changed, the atomic write, and "--loadstate" in a real run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/apu.h"
#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/tools/savestate_oracle.h"
#include "tools/savestate.h"

namespace {

using testsupport::TempDir;

// Copies the raw memory of an object, padding included, so two copies of the same global compare
// equal when nothing has written to it in between.
template <typename T>
std::string bytes_of(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Goes through mapper_save, so the comparison is on the snapshot form of the mapper state and not
// on the layout of mapper_state itself.
std::string mapper_bytes() {
    MapperSnapshot snap;
    mapper_save(&snap);
    return std::string(reinterpret_cast<const char*>(snap.bytes), sizeof snap.bytes);
}

// Every live byte a load could touch, and those it must never touch.
std::string live_state() {
    // Whole structures are taken, among them input and APU state, which a load must leave alone. A
    // refused load has to leave this string unchanged.
    return bytes_of(cpu) + bytes_of(ppu_mem) + bytes_of(ppu_regs) + bytes_of(mapper_state) +
           bytes_of(frame_timing) + bytes_of(cart_ram) + bytes_of(input_state) + bytes_of(apu);
}

// The fields a save state carries.
std::string saved_fields() {
    // The PPU registers are written as numbers with commas between them, so 1 then 23 cannot pass
    // for 12 then 3. Cartridge RAM is left out because a file without its chunk does not restore
    // it; the load test compares it separately.
    return bytes_of(cpu) + std::string(reinterpret_cast<const char*>(ppu_mem.pattern), 8192) +
           std::string(reinterpret_cast<const char*>(ppu_mem.oam), 256) +
           std::string(reinterpret_cast<const char*>(ppu_mem.palette), 32) +
           std::string(reinterpret_cast<const char*>(ppu_mem.name_tables), 4096) +
           std::to_string(ppu_regs.ctrl) + "," + std::to_string(ppu_regs.mask) + "," +
           std::to_string(ppu_regs.status) + "," + std::to_string(ppu_regs.scroll_x) + "," +
           std::to_string(ppu_regs.scroll_y) + "," + std::to_string(ppu_regs.vram_addr) + "," +
           std::to_string(ppu_regs.write_toggle) + "," + mapper_bytes() +
           std::to_string(frame_timing.frame_counter);
}

// Fills the machine with values that depend on position and seed. Seed 0 gives the bytes the
// layout test spells out; 0x81 gives a second state to load over. Fields the loader checks stay
// within its limits for both seeds, so the states saved from here can be loaded again.
void set_distinct_state(uint8_t seed) {
    cpu.a = 0x11 ^ seed;
    cpu.x = 0x22 ^ seed;
    cpu.y = 0x33 ^ seed;
    cpu.s = 0x44 ^ seed;
    cpu.reserved = 0x55 ^ seed;
    const uint8_t flags[6] = {1, 0, 1, 0, 1, 1};
    uint8_t* f[6] = {&cpu.n, &cpu.v, &cpu.d, &cpu.i, &cpu.z, &cpu.c};
    // Just the low bit of the seed is applied, so a flag stays 0 or 1; the loader refuses other
    // values.
    for (int k = 0; k < 6; ++k) *f[k] = flags[k] ^ (seed & 1);
    // The multipliers differ from block to block, so data copied from the wrong block or shifted
    // by a byte does not match. The sums wrap at 256, and seed 0x81 changes every byte of these
    // arrays.
    for (int k = 0; k < 2048; ++k) cpu.ram[k] = static_cast<uint8_t>(k * 7 + 3 + seed);
    for (int k = 0; k < 8192; ++k) ppu_mem.pattern[k] = static_cast<uint8_t>(k * 5 + 1 + seed);
    for (int k = 0; k < 256; ++k) ppu_mem.oam[k] = static_cast<uint8_t>(k * 3 + 2 + seed);
    for (int k = 0; k < 32; ++k) ppu_mem.palette[k] = static_cast<uint8_t>(0x20 + k + seed);
    for (int k = 0; k < 4096; ++k) ppu_mem.name_tables[k] = static_cast<uint8_t>(k * 11 + 9 + seed);
    // Bit 7, NMI enable, is kept out of the seed's reach: 0x81 turns 0x90 into 0x91. A state with
    // that bit clear is refused as invalid.
    ppu_regs.ctrl = 0x90 ^ (seed & 0x7F);
    ppu_regs.mask = 0x1E ^ seed;
    ppu_regs.status = 0x40 ^ seed;
    ppu_regs.scroll_x = 0x12 ^ seed;
    ppu_regs.scroll_y = 0x34 ^ seed;
    ppu_regs.vram_addr = static_cast<uint16_t>(0x2345 ^ seed);
    ppu_set_write_toggle(1 ^ (seed & 1));
    mapper_state.mmc1_shift = 0x0A ^ seed;
    // Gives 3 or 2, below the 5 that the loader refuses. In the same way the bank is 5 or 4 of 8
    // and the mirroring 2 or 1 for the seeds used here.
    mapper_state.mmc1_writes = 3 - (seed & 1);
    mapper_state.mmc1_control = 0x0F ^ seed;
    mapper_state.mmc1_chr0 = 0x01 ^ seed;
    mapper_state.mmc1_chr1 = 0x02 ^ seed;
    mapper_state.mmc1_prg = 0x05 ^ seed;
    mapper_state.current_bank = 5 - (seed & 3);
    mapper_state.mirroring = 2 - (seed & 1);
    mapper_state.irq_latch = 0x66 ^ seed;
    mapper_state.irq_reload = 0x77 ^ seed;
    // The four low bytes are all different, which makes a wrong byte order visible, and the value
    // plus the seed stays below 2^31, the loader's limit. In decimal it is 2114324232, the number
    // in the messages.
    frame_timing.frame_counter = 0x7E060708ull + seed;
    for (int k = 0; k < 8192; ++k) cart_ram.data[k] = static_cast<uint8_t>(k * 13 + 7 + seed);
}

// Gives each test its own folder and the test game's image, loaded into the global runtime. The
// image has to be in place before a save, because the state file carries its checksum.
class SaveState : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        testsupport::load_image(testsupport::game_image());
    }
    void TearDown() override {
        // The runtime is global, so it is reset here to keep one test's CPU, PPU and mapper values
        // out of the next.
        testsupport::reset_runtime();
        dir_.reset();
    }
    std::string path(const std::string& name) const { return dir_->file(name); }

    // Saves quietly and returns the file.
    std::string save(const std::string& name) {
        testsupport::capture_stdout();
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
        // returning a string does not allow.
        EXPECT_EQ(savestate_write(path(name).c_str()), 1);
        testsupport::captured_stdout();
        return testsupport::read_file(path(name));
    }

    // Held by pointer so that the folder is made in SetUp and dropped in TearDown.
    std::unique_ptr<TempDir> dir_;
};

TEST_F(SaveState, FieldsStandAtTheirOffsetsLittleEndian) {
    set_distinct_state(0);
    testsupport::capture_stdout();
    ASSERT_EQ(savestate_write(path("s.sav").c_str()), 1);
    EXPECT_EQ(testsupport::captured_stdout(),
              "[SaveState] Saved to " + path("s.sav") + " (frame 2114324232)\n");
    const std::string file = testsupport::read_file(path("s.sav"));
    // The record of 14701 bytes, the tag CRAM with 8192 bytes of cartridge RAM, and the tag IMAG
    // with a 4-byte checksum: 22905 bytes in all.
    ASSERT_EQ(file.size(), 14701u + 4 + 8192 + 8);
    struct Case {
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The offsets follow from the sizes: RAM at 16 with 2048 bytes ends at 2064, the pattern
    // tables' 8192 at 10256, OAM's 256 at 10512, the palette's 32 at 10544 and the name tables'
    // 4096 at 14640. Nine bytes of PPU registers follow, with the write toggle stored twice, then
    // 44 bytes of mapper snapshot from 14649 and the 8-byte frame counter at 14693. The expected
    // values are those of set_distinct_state with seed 0, for example RAM 0*7+3, 1*7+3, 2*7+3.
    const Case cases[] = {
        {0, {'K', 'V', 'T', 'X', 1}},
        {5, {0x11, 0x22, 0x33, 0x44, 0x55, 1, 0, 1, 0, 1, 1}},
        {16, {3, 10, 17}},                               // RAM $0000..
        {16 + 0x1FF, {static_cast<uint8_t>(0x1FF * 7 + 3)}},  // stack page
        {2064, {1, 6, 11}},                              // pattern
        {10256, {2, 5}},                                 // OAM
        {10512, {0x20, 0x21}},                           // palette
        {10544, {9, 20}},                                // name tables
        {14640, {0x90, 0x1E, 0x40, 0x12, 0x34, 0x45, 0x23, 1, 1}},
        {14649, {1, 0, 0, 0, 0x0A, 0, 0, 0, 3, 0, 0, 0, 0x0F, 0x01, 0x02, 0x05}},
        {14649 + 16, {5, 0, 0, 0, 2, 0, 0, 0}},          // current_bank, mirroring
        {14649 + 33, {0x66, 0, 0, 0x77, 0, 0, 0}},
        {14693, {8, 7, 6, 0x7E, 0, 0, 0, 0}},
        {14701, {'C', 'R', 'A', 'M', 7, 20, 33}},         // cartridge RAM $6000..
        {14705 + 0x1FFF, {static_cast<uint8_t>(0x1FFF * 13 + 7)}},
        {22897, {'I', 'M', 'A', 'G'}},                   // the image's checksum follows
    };
    for (const Case& c : cases)
        for (size_t k = 0; k < c.bytes.size(); ++k)
            EXPECT_EQ(static_cast<uint8_t>(file[c.offset + k]), c.bytes[k]) << "offset " << c.offset + k;
}

TEST_F(SaveState, LoadRestoresEveryFieldAndLeavesTheRestAlone) {
    set_distinct_state(0);
    // Both reference copies are taken while the seed 0 state is live, before the loop writes over
    // it.
    const std::string saved = saved_fields();
    save("s.sav");
    const std::string saved_cart_ram = bytes_of(cart_ram);
    // Files as older builds wrote them: the record alone, then with the
    // cartridge RAM chunk.
    testsupport::write_file(path("old.sav"), testsupport::read_file(path("s.sav")).substr(0, 14701));
    // Cut just before the IMAG tag. Neither shortened file names an image, and both must still
    // load.
    testsupport::write_file(path("cram.sav"), testsupport::read_file(path("s.sav")).substr(0, 14701 + 4 + 8192));
    for (const char* name : {"s.sav", "old.sav", "cram.sav"}) {
        // The state is changed before each load, so a field the loader forgot cannot pass on the
        // value left by the file before.
        set_distinct_state(0x81);
        // Without a real difference here the comparison after the load would prove nothing.
        ASSERT_NE(saved_fields(), saved);
        input_state.pad1 = 0x42;
        input_state.turbo = 1;
        // The order matters: on the NES a length counter is loaded by $4003 only while $4015 has
        // the channel enabled. This gives the APU a state of its own that the load must not
        // disturb.
        apu_write_register(0x4015, 0x0F);
        apu_write_register(0x4003, 0xF8);
        const std::string kept = bytes_of(input_state) + bytes_of(apu);
        // Taken after the seed 0x81 fill. old.sav has no CRAM chunk, so these are the bytes
        // expected after it, while the other two files bring back the seed 0 contents.
        const std::string cart_ram_before = bytes_of(cart_ram);

        testsupport::capture_stdout();
        ASSERT_EQ(savestate_load(path(name).c_str()), 1);
        EXPECT_EQ(testsupport::captured_stdout(),
                  "[SaveState] Loaded from " + path(name) + " (frame 2114324232)\n");
        EXPECT_EQ(saved_fields(), saved) << name;
        EXPECT_EQ(cpu.reserved, 0x55);
        EXPECT_EQ(bytes_of(input_state) + bytes_of(apu), kept) << name;
        // Cartridge RAM comes back from its chunk; without one it stays.
        EXPECT_TRUE(bytes_of(cart_ram) == (name == std::string("old.sav") ? cart_ram_before : saved_cart_ram)) << name;
    }
}

TEST_F(SaveState, BadFilesChangeNothing) {
    set_distinct_state(0);
    const std::string good = save("good.sav");
    // Returns a copy of the good file with some bytes overwritten in place. The length stays the
    // same, so such a case tests the value and not a short file.
    auto with = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::string f = good;
        for (size_t k = 0; k < bytes.size(); ++k) f[offset + k] = static_cast<char>(bytes[k]);
        return f;
    };
    // Start of the mapper snapshot. Its int fields are little-endian: the mapper number at +0, the
    // MMC1 write count at +8, the bank at +16 and the mirroring at +20.
    constexpr size_t SNAP = 14649;
    const std::string record = good.substr(0, 14701);
    const std::string with_cart_ram = good.substr(0, 14701 + 4 + 8192);
    const std::string cart_ram_chunk = with_cart_ram.substr(14701);
    const std::string image_chunk = good.substr(with_cart_ram.size());
    std::string other_image_chunk = image_chunk;
    // Flips one bit in the last checksum byte, which turns the chunk into that of a different
    // image.
    other_image_chunk.back() ^= 1;
    struct Case {
        const char* what;
        std::string content;  // "" with missing = true: no file
        bool missing;
        const char* message;
    };
    // The messages show the order of the checks: magic, then version, then length, so a file of
    // just KVTX counts as a wrong version and not as cut short. Some values probe one byte of a
    // wider field: 0x40 at SNAP + 11 is the top byte of the write count and makes it 0x40000003,
    // and frame 2^32 has 32 low bits of zero, so it is caught only when the full 64-bit counter is
    // checked.
    const Case cases[] = {
        {"missing", "", true, "Cannot open: "},
        {"empty", "", false, "Bad magic in "},
        {"3 bytes", "KVT", false, "Bad magic in "},
        {"magic only", "KVTX", false, "Version mismatch in "},
        {"wrong magic", with(0, {'K', 'V', 'T', 'Y'}), false, "Bad magic in "},
        {"version 2", with(4, {2}), false, "Version mismatch in "},
        {"truncated", good.substr(0, 14700), false, "Truncated data in "},
        // A chunk begun and not held whole, whatever follows the record.
        {"C", record + "C", false, "Truncated data in "},
        {"CR", record + "CR", false, "Truncated data in "},
        {"CRA", record + "CRA", false, "Truncated data in "},
        {"CRAM", record + "CRAM", false, "Truncated data in "},
        {"CRAM and 1 byte", record + "CRAM\x07", false, "Truncated data in "},
        {"CRAM and 8,191 bytes", good.substr(0, 14701 + 4 + 8191), false, "Truncated data in "},
        {"I after CRAM", with_cart_ram + "I", false, "Truncated data in "},
        {"IMAG after CRAM", with_cart_ram + "IMAG", false, "Truncated data in "},
        {"image checksum cut", good.substr(0, good.size() - 1), false, "Truncated data in "},
        {"IMA after the record", record + "IMA", false, "Truncated data in "},
        // After the last whole chunk, the start of a known tag is a cut file too.
        {"IMA after the chunks", good + "IMA", false, "Truncated data in "},
        {"CR after the chunks", good + "CR", false, "Truncated data in "},
        {"C after the chunks", good + "C", false, "Truncated data in "},
        {"CRAM after the chunks", good + "CRAM", false, "Truncated data in "},
        {"CRAM after CRAM", with_cart_ram + "CRAM", false, "Truncated data in "},
        // A chunk twice: the second would hide the image check after it.
        {"CRAM twice, then another image", with_cart_ram + cart_ram_chunk + other_image_chunk, false,
         "Invalid data in "},
        {"CRAM twice", with_cart_ram + cart_ram_chunk + image_chunk, false, "Invalid data in "},
        {"IMAG twice", good + image_chunk, false, "Invalid data in "},
        {"IMAG twice, before CRAM", record + image_chunk + image_chunk + cart_ram_chunk, false, "Invalid data in "},
        {"NMI off", with(14640, {0x10}), false, "Invalid data in "},
        {"flag N 2", with(10, {2}), false, "Invalid data in "},
        {"flag C 255", with(15, {0xFF}), false, "Invalid data in "},
        {"write toggle 2", with(14647, {2}), false, "Invalid data in "},
        {"other mapper", with(SNAP, {4}), false, "Invalid data in "},
        {"bank 8 of 8", with(SNAP + 16, {8}), false, "Invalid data in "},
        {"bank -1", with(SNAP + 16, {0xFF, 0xFF, 0xFF, 0xFF}), false, "Invalid data in "},
        {"mirroring 4", with(SNAP + 20, {4}), false, "Invalid data in "},
        {"mirroring -1", with(SNAP + 20, {0xFF, 0xFF, 0xFF, 0xFF}), false, "Invalid data in "},
        {"mmc1 writes 5", with(SNAP + 8, {5}), false, "Invalid data in "},
        {"mmc1 writes huge", with(SNAP + 11, {0x40}), false, "Invalid data in "},
        {"frame $80000000", with(14693, {0, 0, 0, 0x80}), false, "Invalid data in "},
        {"frame 2^32", with(14693, {0, 0, 0, 0, 1}), false, "Invalid data in "},
    };
    // The live state differs from the one in the files, so a load that copies some fields before
    // it finds the problem is caught by the comparison.
    set_distinct_state(0x81);
    const std::string before = live_state();
    for (const Case& c : cases) {
        const std::string p = path("bad.sav");
        // Clears the file of the case before, so that the missing case really finds none.
        std::filesystem::remove(p);
        if (!c.missing) testsupport::write_file(p, c.content);
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        EXPECT_EQ(savestate_load(p.c_str()), 0) << c.what;
        EXPECT_EQ(testsupport::captured_stdout(), "") << c.what;
        EXPECT_EQ(testsupport::captured_stderr(), std::string("[SaveState] ") + c.message + p + "\n")
            << c.what;
        // Covers the whole machine, cartridge RAM included: the file has to be checked to its end
        // before the first field is stored.
        EXPECT_TRUE(live_state() == before) << c.what;
    }

    // The second toggle copy, bytes after the chunks and bytes after a record
    // or a chunk that begin no chunk are never looked at; the chunks may come
    // in either order.
    for (const std::string& ok : {with(14648, {9}), good + std::string(100, '\x7F'), good + "CRAX", good + "Q",
                                  good + "IMAX" + image_chunk, record + std::string(9000, '\x7F'), record + "CRAX",
                                  with_cart_ram + "Q", record + image_chunk + cart_ram_chunk,
                                  record + image_chunk + "CRAX"}) {
        testsupport::write_file(path("ok.sav"), ok);
        testsupport::capture_stdout();
        EXPECT_EQ(savestate_load(path("ok.sav").c_str()), 1);
        testsupport::captured_stdout();
        // The toggle comes from the first copy, at 14647. It was 0 under seed 0x81, so the first
        // load, whose second copy holds 9, has to set it to 1.
        EXPECT_EQ(ppu_regs.write_toggle, 1);
    }
    // The highest frame counters below 2^31 still load.
    testsupport::write_file(path("ok.sav"), with(14693, {0xF0, 0xFF, 0xFF, 0x7F}));
    testsupport::capture_stdout();
    EXPECT_EQ(savestate_load(path("ok.sav").c_str()), 1);
    testsupport::captured_stdout();
    EXPECT_EQ(frame_timing.frame_counter, 0x7FFFFFF0u);
}

// A state names the image it was saved on by the CRC of the image file
// after its 16-byte header (PRG, then CHR). An image that differs in one
// byte refuses it with nothing changed, a failure of the run.
TEST_F(SaveState, StateOfAnotherImageIsRefused) {
    testsupport::InesBuilder image = testsupport::game_image();
    // The image gets a CHR bank so that the checksum has CHR bytes to cover as well as PRG.
    image.chr_banks = 1;
    image.put(3, 0x8123, {0x42});
    image.put_chr(100, {0x17});
    testsupport::load_image(image);
    set_distinct_state(0);
    const std::string file = save("s.sav");
    const std::vector<uint8_t> ines = image.bytes();
    // Computed here from the image bytes, apart from the writer, so the test fixes which bytes are
    // covered: everything after the 16-byte header.
    const uint32_t crc = crc32(ines.data() + 16, ines.size() - 16);
    // The checksum is stored low byte first, like the other numbers in the file.
    const char checksum[4] = {static_cast<char>(crc), static_cast<char>(crc >> 8), static_cast<char>(crc >> 16),
                              static_cast<char>(crc >> 24)};
    EXPECT_EQ(file.substr(file.size() - 8), std::string("IMAG") + std::string(checksum, 4));

    struct Case {
        const char* what;
        std::function<void(testsupport::InesBuilder&)> change;
    };
    const Case cases[] = {
        {"one PRG byte", [](testsupport::InesBuilder& i) { i.put(3, 0x8123, {0x43}); }},
        {"one CHR byte", [](testsupport::InesBuilder& i) { i.put_chr(100, {0x16}); }},
        {"a CHR bank more", [](testsupport::InesBuilder& i) { i.chr_banks = 2; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the saved image, so the changes do not add up. Two
        // of them alter one byte, and the third alters the size.
        testsupport::InesBuilder other = image;
        c.change(other);
        testsupport::load_image(other);
        set_distinct_state(0x81);
        // Taken after the other image is loaded and the state is filled, so what is compared is
        // the effect of the refused load alone.
        const std::string before = live_state();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        EXPECT_EQ(savestate_load(path("s.sav").c_str()), 0) << c.what;
        EXPECT_EQ(testsupport::captured_stdout(), "") << c.what;
        EXPECT_EQ(testsupport::captured_stderr(),
                  "[SaveState] " + path("s.sav") + " was saved on another image\n")
            << c.what;
        EXPECT_TRUE(live_state() == before) << c.what;
        // savestate_load reports the refusal by its result and message but leaves run_failures
        // alone; were it to count too, a caller that counts would do so twice.
        EXPECT_EQ(run_failures, 0) << c.what << ": the load that is not done is counted, once";
    }
    // Back on the first image the same file loads, which shows that the refusals came from the
    // image and not from a damaged file.
    testsupport::load_image(image);
    testsupport::capture_stdout();
    EXPECT_EQ(savestate_load(path("s.sav").c_str()), 1);
    testsupport::captured_stdout();
}

TEST_F(SaveState, FailedWriteKeepsTheOldFileAndLeavesNoTemp) {
    set_distinct_state(0);
    const std::string old = save("s.sav");
    // The state now differs from the one in the old file, so a write that reached s.sav, even in
    // part, would change its bytes.
    set_distinct_state(0x81);
    const std::string p = path("s.sav");
    // A full state takes 22905 bytes, so the 4096-byte limit stops the write part-way. The limit
    // applies in the child; the status is the callback's result, 0 for a failed save.
    const auto child = toolstest::run_with_file_limit(4096, path("err.txt"),
                                                      [&] { return savestate_write(p.c_str()); });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err, "[SaveState] Write failed (File too large): " + p + "\n");
    EXPECT_EQ(testsupport::read_file(p), old);
    // The unfinished copy has to be removed as well, not just kept away from the old file.
    EXPECT_FALSE(toolstest::temp_left_beside(p));

    testsupport::capture_stderr();
    EXPECT_EQ(savestate_write(path("no/dir/s.sav").c_str()), 0);
    EXPECT_EQ(testsupport::captured_stderr(),
              "[SaveState] Cannot open for write (No such file or directory): " + path("no/dir/s.sav") + "\n");
}

TEST_F(SaveState, NextFrameCallbackCountsOnFromTheLoadedFrame) {
    // The frame callback may reach SDL's video side; the dummy driver lets it run without a
    // display. The variable is removed at the end so that it does not carry over to later tests.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    frame_timing.frame_counter = 41;
    // NMI has to be enabled in the saved state, or the load below would refuse the file.
    ppu_regs.ctrl = 0x80;
    save("s.sav");
    // A counter other than the saved one, so that 42 can be reached only from the loaded 41.
    frame_timing.frame_counter = 7;
    testsupport::capture_stdout();
    ASSERT_EQ(savestate_load(path("s.sav").c_str()), 1);
    // One cycle past a frame's budget is enough to run the frame callback once, which counts 41 up
    // to 42.
    cpu_add_cycles(static_cast<int>(FRAME_BUDGET_CYCLES) + 1);
    testsupport::captured_stdout();
    EXPECT_EQ(frame_timing.frame_counter, 42u);
    unsetenv("SDL_VIDEODRIVER");
}

// "--loadstate" in smoke runs of the test game, which waits in its main loop
// with S = $FF from its first frame on. The file is read once and checked
// whole before the game starts: a bad one ends a smoke run at once with 1. A
// good one is loaded at the main-loop wait and the run goes on for its frame
// count after the loaded frame; one whose S the game never stands at is not
// loaded, and the run ends with 1.
TEST(SaveStateRun, LoadStateTakesEffectInTheMainLoop) {
    TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    // A state of the test game with marked RAM at the given S, PPUCTRL and frame.
    auto state = [&](uint8_t s, uint8_t ctrl, uint64_t frame) {
        testsupport::load_image(testsupport::game_image());
        cpu.ram[0x46] = 0x5A;
        cpu.ram[0x5E] = 0x07;
        cpu.s = s;
        ppu_regs.ctrl = ctrl;
        frame_timing.frame_counter = frame;
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        savestate_write(dir.file("s.sav").c_str());
        testsupport::captured_stdout();
        testsupport::captured_stderr();
        const std::string bytes = testsupport::read_file(dir.file("s.sav"));
        testsupport::reset_runtime();
        return bytes;
    };
    std::string version_2 = state(0xFF, 0x80, 1000);
    // Byte 4 is the version, after the four letters of the magic.
    version_2[4] = 2;
    std::string nmi_off = state(0xFF, 0x80, 1000);
    // Offset 14640 holds PPUCTRL; clearing it turns NMI off in an otherwise good file.
    nmi_off[14640] = 0x00;
    struct Case {
        const char* what;
        std::string file;  // empty: none
        int status;
        std::string err;
        std::string frames_run;  // empty: no report
    };
    // A loaded run ends 5 frames after the loaded frame: 1000 + 5 = 1005, and 2147483647 + 5 =
    // 2147483652, so the 2^31 limit binds the file and not the running counter. When S is never
    // reached the run gives up within 600 frames and reports 599. A bad file gives no report at
    // all.
    const Case cases[] = {
        {"at the wait", state(0xFF, 0x80, 1000), 0, "", "1005"},
        {"the last frame a state holds", state(0xFF, 0x80, 0x7FFFFFFF), 0, "", "2147483652"},
        {"S never reached", state(0xF0, 0x80, 1000), 1,
         "[SaveState] The game did not stand where s.sav was saved within 600 frames: not loaded\n", "599"},
        {"missing", "", 1, "[SaveState] Cannot open: s.sav\n", ""},
        {"version 2", version_2, 1, "[SaveState] Version mismatch in s.sav\n", ""},
        {"NMI off", nmi_off, 1, "[SaveState] Invalid data in s.sav\n", ""},
    };
    for (const Case& c : cases) {
        // state() leaves its last file behind, so it is removed first; the missing case depends on
        // that.
        std::filesystem::remove(dir.file("s.sav"));
        if (!c.file.empty()) testsupport::write_file(dir.file("s.sav"), c.file);
        // --smoke 5 sets the number of frames, and an interval of 1 hashes each of them, so the
        // report can be searched for single frame numbers. --debug brings out the [LOG] lines
        // checked below.
        const testsupport::ProcessResult r = testsupport::run_process(
            TOVRIK_TESTGAME_PATH,
            {"game.nes", "--loadstate", "s.sav", "--smoke", "5", "--smoke-interval", "1", "--debug"}, dir.path(),
            {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"}, {.cpu_seconds = 30});
        EXPECT_EQ(r.status, c.status) << c.what << r.err;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (c.frames_run.empty()) {
            EXPECT_EQ(r.out.find("[Smoke]"), std::string::npos) << c.what << ": ends before the game starts";
            continue;
        }
        EXPECT_NE(r.out.find("\"frames_run\": " + c.frames_run + ","), std::string::npos) << c.what << r.out;
        // The remaining checks look for traces of a load, so the case that gives up stops here.
        if (c.status != 0) continue;
        // Works back from the end of the run to the frame in the file: 1005 - 5 = 1000.
        const uint64_t loaded = std::stoull(c.frames_run) - 5;
        EXPECT_NE(r.out.find("[SaveState] Loaded from s.sav (frame " + std::to_string(loaded) + ")\n"),
                  std::string::npos)
            << c.what;
        // The values stored by state() turn up in the game's own log, so the loaded RAM is what
        // the game goes on with.
        EXPECT_NE(r.out.find("[LOG] $46_mode = 0x5A\n"), std::string::npos) << c.what;
        EXPECT_NE(r.out.find("[LOG] $5E_state = 0x7\n"), std::string::npos) << c.what;
        EXPECT_NE(r.out.find("\"" + std::to_string(loaded) + "\": \""), std::string::npos) << "the loaded frame is hashed";
        EXPECT_EQ(r.out.find("\"0\": \""), std::string::npos) << "frames before the load are not hashed";
    }

    // Outside a smoke run the game runs on from power-on and the run ends
    // with 1 at its end.
    std::filesystem::remove(dir.file("s.sav"));
    // The line after WAIT 3 runs two frames later, hence EXIT 0 at frame 2. The script asks for
    // status 0, yet the process must end with 1 because the state could not be loaded.
    testsupport::write_file(dir.file("run.script"), "TURBO ON\nWAIT 3\nEXIT 0\n");
    const testsupport::ProcessResult scripted = testsupport::run_process(
        TOVRIK_TESTGAME_PATH, {"game.nes", "--loadstate", "s.sav", "--script", "run.script"}, dir.path(),
        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"},
        {.cpu_seconds = 30});
    EXPECT_EQ(scripted.status, 1) << scripted.err;
    EXPECT_NE(scripted.out.find("[Script] EXIT 0 at frame 2\n"), std::string::npos) << scripted.out;
}

// A smoke run says how many hashes it dropped past the first 10,000.
TEST(SaveStateRun, SmokeReportCountsDroppedHashes) {
    TempDir dir;
    testsupport::game_image().write(dir.file("game.nes"));
    const testsupport::ProcessResult r = testsupport::run_process(
        TOVRIK_TESTGAME_PATH, {"game.nes", "--smoke", "10012", "--smoke-interval", "1"}, dir.path(),
        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With an interval of 1 the run hashes frames 0 to 10011, which makes 10012. The first 10000,
    // up to frame 9999, are kept and 12 are dropped.
    EXPECT_NE(r.out.find("\"frame_hashes_dropped\": 12,\n"), std::string::npos) << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("\"9999\": \""), std::string::npos);
    EXPECT_EQ(r.out.find("\"10000\": \""), std::string::npos);
}

// A state saved at frame 100 and loaded in a new process continues that game:
// the next 100 frames are the pictures of the run that saved it. The game
// spends its first 5 frames in a set-up subroutine, where the state cannot
// be taken up.
TEST(SaveStateRun, LoadStateContinuesTheSavedGame) {
    TempDir dir;
    testsupport::InesBuilder image = testsupport::game_image();
    image.put(image.fixed_bank(), 0xFFEB, {5});
    image.put(image.fixed_bank(), 0xFFF0, {0x00, 0x30, 0x10, 0x20, 0x0F, 0x16, 0x27, 0x30});
    image.write(dir.file("game.nes"));
    // The screenshots are read back from a folder named C:/temp inside the test folder, so it has
    // to exist before the game runs.
    std::filesystem::create_directories(dir.file("C:/temp"));
    auto shots = [](const std::string& prefix) {
        std::string lines;
        // The line after WAIT 2 runs one frame later, so the shots fall on consecutive frames, 100
        // to 199. The prefix keeps the two runs' pictures apart.
        for (int f = 100; f < 200; ++f) lines += "SCREENSHOT " + prefix + std::to_string(f) + ".png\nWAIT 2\n";
        return lines + "EXIT 0\n";
    };
    // WAIT 101 from frame 0 puts the save in frame 100, the frame of the first shot. The second
    // script has no such wait: its first shot is to be taken at the loaded frame.
    testsupport::write_file(dir.file("first.script"), "TURBO ON\nWAIT 101\nSAVE_STATE s.sav\n" + shots("a"));
    testsupport::write_file(dir.file("second.script"), "TURBO ON\n" + shots("b"));
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                          "SDL_AUDIODRIVER=dummy"};
    const auto first = testsupport::run_process(TOVRIK_TESTGAME_PATH, {"game.nes", "--script", "first.script"},
                                                dir.path(), env, {.cpu_seconds = 120});
    // Fatal, because the second run needs the s.sav that this one writes.
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.out.find("[SaveState] Saved to s.sav (frame 100)\n"), std::string::npos) << first.out;
    const auto second = testsupport::run_process(
        TOVRIK_TESTGAME_PATH, {"game.nes", "--loadstate", "s.sav", "--script", "second.script"}, dir.path(), env,
        {.cpu_seconds = 120});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("[SaveState] Loaded from s.sav (frame 100)\n"), std::string::npos) << second.out;
    std::string previous;
    int changes = 0;
    for (int f = 100; f < 200; ++f) {
        const std::string a = testsupport::read_file(dir.file("C:/temp/a" + std::to_string(f) + ".png"));
        const std::string b = testsupport::read_file(dir.file("C:/temp/b" + std::to_string(f) + ".png"));
        // Checked before the comparison, so that two empty or cut files cannot pass as equal
        // pictures. 184638 bytes is the size of a 256 by 240 screenshot.
        ASSERT_EQ(a.size(), 184638u) << "frame " << f;
        ASSERT_TRUE(a == b) << "frame " << f;
        // Counts the pictures that differ from the one before; the first counts too, since
        // previous starts empty. Without this a frozen or blank screen would pass, because its
        // pictures would match in both runs.
        changes += a != previous;
        previous = a;
    }
    EXPECT_GT(changes, 75) << "the sprite moves a pixel a frame until it leaves the screen";
}

// Random damage to a valid file, a bounded number of times, in every tree (the
// fuzz targets of a sanitizer tree built by clang go further).
TEST_F(SaveState, RandomInputsLoadValidRecordsOrChangeNothing) {
    set_distinct_state(0);
    const std::string valid = save("v.sav");
    // The fixed seed makes the run number in a failure message enough to produce the same input
    // again.
    std::mt19937 rng(12345);
    // Captured around the whole loop, since the loads may print a line for each of the 3000
    // inputs; the text is thrown away at the end.
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    for (int run = 0; run < 3000; ++run) {
        std::string input = valid;
        // One to four edits, each at a random place, so much of the file stays as it was and the
        // damage can reach checks that lie behind the magic and the version.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % input.size();
            // About a quarter of the edits write 0, 1 or 2, values at the edge of what the flags
            // and the write toggle accept; the others write a random byte.
            input[at] = static_cast<char>(rng() % 4 == 0 ? rng() % 3 : rng());
        }
        // About one input in eight is also cut to a random length, from empty to its full size.
        if (rng() % 8 == 0) input.resize(rng() % (input.size() + 1));
        // The oracle gets the damaged input and the valid file, and describes what went wrong; an
        // empty string means that the input was either loaded properly or refused with nothing
        // changed.
        const std::string problem = toolstest::savestate_check_input(
            reinterpret_cast<const uint8_t*>(input.data()), input.size(), valid);
        ASSERT_EQ(problem, "") << "run " << run;
    }
    testsupport::captured_stdout();
    testsupport::captured_stderr();
}

}  // namespace
