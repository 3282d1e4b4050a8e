// Cartridge mappers: PRG windows, MMC1 serial register, MMC3 banking and
// scanline counter, GxROM, CHR loads into pattern memory, the bank-switch
// trace, the MMC3 logs and the 44-byte snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

// One bus write. The tests describe their input as lists of these, joined with operator+ and
// replayed in order by apply().
struct Write {
    uint16_t addr;
    uint8_t value;
};
using Writes = std::vector<Write>;

// Five serial writes of a 5-bit value to one MMC1 register address.
Writes serial(uint16_t addr, uint8_t value) {
    Writes w;
    // The lowest bit goes first, as the MMC1 shift register expects: 5 (binary 00101) becomes the
    // writes 1, 0, 1, 0, 0. The other bits of each written byte are zero, so bit 7 never triggers
    // a reset here.
    for (int i = 0; i < 5; ++i) w.push_back({addr, static_cast<uint8_t>((value >> i) & 1)});
    return w;
}

// Takes the left list by value and extends that copy, so the operands stay unchanged and a chain
// of + keeps its left-to-right order.
Writes operator+(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void apply(const Writes& writes) {
    for (const Write& w : writes) mapper_write(w.addr, w.value);
}

// PRG image whose every 8 KB bank is filled with its own number, so a byte
// seen through a window names the 8 KB bank behind it (16 KB bank k shows
// 2k at $8000/$C000 and 2k+1 at $A000/$E000).
std::vector<uint8_t> marked_prg(int banks16) {
    // The cast comes before the multiplication so that the size is computed in size_t and not in
    // int.
    std::vector<uint8_t> prg(static_cast<size_t>(banks16) * 16384);
    // Offset 16384 gives 16384 / 8192 = 2, the first 8 KB bank of 16 KB bank 1. The mark is one
    // byte, so it stays unique up to 256 such banks.
    for (size_t i = 0; i < prg.size(); ++i) prg[i] = static_cast<uint8_t>(i / 8192);
    return prg;
}

// CHR image whose every 1 KB bank is filled with its own number.
std::vector<uint8_t> marked_chr(int banks8) {
    std::vector<uint8_t> chr(static_cast<size_t>(banks8) * 8192);
    // Each 8 KB of CHR holds eight marks, so four banks are numbered 0 to 31.
    for (size_t i = 0; i < chr.size(); ++i) chr[i] = static_cast<uint8_t>(i / 1024);
    return chr;
}

// The 1 KB CHR bank seen in each 1 KB slot of pattern memory.
std::vector<int> pattern_slots() {
    std::vector<int> slots;
    // Only the first byte of each slot is read. A test that overwrites pattern[0] therefore sees
    // its own value in slot 0 until CHR is copied again.
    for (int i = 0; i < 8; ++i) slots.push_back(ppu_mem.pattern[i * 1024]);
    return slots;
}

// The 8 KB PRG banks seen at $8000, $A000, $C000, $E000.
std::vector<int> prg_quarters() {
    return {mapper_peek_prg(0x8000), mapper_peek_prg(0xA000), mapper_peek_prg(0xC000),
            mapper_peek_prg(0xE000)};
}

// Sums up what the CHR hook received. with_record counts the calls that carried a non-null record,
// and last_record keeps the latest of those even if a later call has none.
struct HookCalls {
    int count;
    int with_record;
    int last_size;
    const uint8_t* last_pattern;
    void* last_user;
    ChrSwitchRecord last_record;
};
// Global so that a plain function can reach it. Its address is also the user pointer given to the
// mapper, which lets a test check that the pointer comes back unchanged.
HookCalls hook_calls;

void record_hook(uint8_t* pattern, int size, void* user, const ChrSwitchRecord* record) {
    hook_calls.count += 1;
    hook_calls.last_size = size;
    hook_calls.last_pattern = pattern;
    hook_calls.last_user = user;
    // MMC1 and GxROM pass a null record, so it is tested before use. The record is copied by
    // value, so the checks do not rely on the mapper's pointer after the call.
    if (record) {
        hook_calls.with_record += 1;
        hook_calls.last_record = *record;
    }
}

// This is a relative path on a POSIX host, where "C:" is an ordinary directory name, so the file
// lands below the current directory.
const char* TRACE_FILE = "C:/temp/mapper_trace.csv";
const char* TRACE_HEADER = "EVENT,bank,PC,FRAME\n";

// Every test runs in its own temporary directory, so a trace never lands in
// the build tree; with_trace_dir() makes the trace directory before the
// mapper opens its file.
class MapperTest : public ::testing::Test {
protected:
    // As a member it is built before SetUp() and destroyed after TearDown(), so the mapper reset
    // in TearDown() closes the trace while the directory still exists.
    testsupport::TempDir dir;
    // The mapper keeps a pointer into this vector and makes no copy, so the vector has to live as
    // long as the windows are read.
    std::vector<uint8_t> prg;
    std::vector<uint8_t> chr;

    void SetUp() override {
        testsupport::reset_runtime();
        mapper_reset_for_tests();
        hook_calls = HookCalls{};
    }
    void TearDown() override { mapper_reset_for_tests(); }

    // A failed ASSERT leaves only this helper and not the calling test, so the trace checks that
    // follow would then fail as well.
    void with_trace_dir() {
        ASSERT_EQ(0, mkdir("C:", 0755));
        ASSERT_EQ(0, mkdir("C:/temp", 0755));
    }
    // Reads the file while the mapper still has it open, so the row checks rely on each row
    // reaching the file as soon as it is written.
    std::string trace() { return testsupport::read_file(dir.file(TRACE_FILE)); }

    void init(int mapper, int banks16, int chr_banks8 = 0, int vertical = 0) {
        // Replacing the vector frees the old image while the mapper may still point to it.
        // mapper_init() follows at once and installs the new pointer, so no PRG read may be put
        // between the two lines.
        prg = marked_prg(banks16);
        mapper_init(prg.data(), banks16, mapper, vertical);
        // The hook goes in before mapper_init_chr(), otherwise the initial CHR load would not be
        // counted. With chr_banks8 at 0 that call is skipped and the cartridge has no CHR image.
        mapper_set_chr_hook(record_hook, &hook_calls);
        if (chr_banks8 > 0) {
            chr = marked_chr(chr_banks8);
            mapper_init_chr(chr.data(), chr_banks8);
        }
    }
};

// ---- Initialisation and windows ---------------------------------------------

TEST_F(MapperTest, StateBeforeInitHasNoWindows) {
    EXPECT_EQ(0x1C, mapper_state.mmc1_control);
    EXPECT_EQ(0x10, mapper_state.mmc1_shift);
    // Mirroring starts at 3 although the low two bits of control 0x1C are 0: the two agree only
    // once a control write has been applied.
    EXPECT_EQ(3, mapper_mirroring());
    EXPECT_EQ(nullptr, mapper_state.trace_file);
    EXPECT_EQ(nullptr, mapper_prg_8000());
    EXPECT_EQ(nullptr, mapper_prg_c000());
    // With no windows a peek returns 0 and does not follow the null pointer.
    EXPECT_EQ(0, mapper_peek_prg(0x8000));
    EXPECT_EQ(0, mapper_peek_prg(0xFFFC));
}

TEST_F(MapperTest, InitSetsWindowsBankAndMirroringPerMapper) {
    struct Case {
        const char* name;
        int mapper, banks16, vertical;
        int current_bank, mirroring;
        std::vector<int> quarters;  // 8 KB banks at $8000, $A000, $C000, $E000
    };
    // With eight 16 KB banks the last one shows 8 KB banks 14 and 15. MMC3 starts with R6 and R7
    // at 0, hence 0, 0 in the lower half. GxROM takes the last complete 32 KB pair: banks 6 and 7
    // of eight, but banks 0 and 1 of three. A single bank fills both windows. The vertical flag 1
    // gives mirroring 2, and 0 gives 3.
    const Case cases[] = {
        {"NROM 32 KB", 0, 2, 1, 0, 2, {0, 1, 2, 3}},
        {"NROM 16 KB repeats at $C000", 0, 1, 0, 0, 3, {0, 1, 0, 1}},
        {"MMC1 last bank fixed at $C000", 1, 8, 0, 0, 3, {0, 1, 14, 15}},
        {"unknown mapper banks like MMC1", 7, 8, 1, 0, 2, {0, 1, 14, 15}},
        {"MMC3 second-last and last at $C000", 4, 8, 0, 0, 3, {0, 0, 14, 15}},
        {"GxROM last 32 KB bank", 66, 8, 0, 6, 3, {12, 13, 14, 15}},
        {"GxROM four banks", 66, 4, 0, 2, 3, {4, 5, 6, 7}},
        {"GxROM odd bank count", 66, 3, 0, 0, 3, {0, 1, 2, 3}},
        {"GxROM single bank stays inside", 66, 1, 0, 0, 3, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(c.mapper, c.banks16, 0, c.vertical);
        EXPECT_EQ(c.mapper, mapper_number());
        EXPECT_EQ(c.banks16, mapper_state.prg_banks16);
        EXPECT_EQ(2 * c.banks16, mapper_state.prg_banks8);
        EXPECT_EQ(c.current_bank, mapper_current_bank());
        EXPECT_EQ(c.mirroring, mapper_mirroring());
        EXPECT_EQ(c.quarters, prg_quarters());
    }
}

TEST_F(MapperTest, InitAndChrMessages) {
    struct Case {
        int mapper;
        const char* expected;
    };
    // Mapper 0 prints no CHR line even though it is handed the same three CHR banks.
    const Case cases[] = {
        {0, "[Mapper] Init: 2 PRG banks, Mapper 0\n"},
        {1,
         "[Mapper] Init: 2 PRG banks, Mapper 1\n"
         "[Mapper] CHR ROM: 3 x 8KB banks, initial bank switching applied\n"},
        {4,
         "[Mapper] Init: 2 PRG banks, Mapper 4\n"
         "[Mapper] CHR ROM: 3 x 8KB banks (MMC3), initial bank switching applied\n"},
        {66,
         "[Mapper] Init: 2 PRG banks, Mapper 66\n"
         "[Mapper] CHR ROM: 3 x 8KB banks (GxROM), initial bank 0 loaded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapper);
        mapper_reset_for_tests();
        // Capture starts after the reset and before init(), so the compared text is what the two
        // init calls print.
        testsupport::capture_stdout();
        init(c.mapper, 2, 3);
        EXPECT_EQ(c.expected, testsupport::captured_stdout());
    }
}

TEST_F(MapperTest, InitialChrLoadPerMapper) {
    struct Case {
        int mapper;
        std::vector<int> slots;
        int hook_calls, with_record;
    };
    // For MMC3 all registers are 0, so R0 and R1 each show the 2 KB pair 0, 1 and the four 1 KB
    // slots show bank 0. It is the one mapper here whose hook call carries a record.
    const Case cases[] = {
        // Mapper 0 leaves pattern memory to the runner's own copy.
        {0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, 0, 0},
        // MMC1 powers up in 4 KB mode with both registers 0.
        {1, {0, 1, 2, 3, 0, 1, 2, 3}, 1, 0},
        {4, {0, 1, 0, 1, 0, 0, 0, 0}, 1, 1},
        {66, {0, 1, 2, 3, 4, 5, 6, 7}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapper);
        mapper_reset_for_tests();
        hook_calls = HookCalls{};
        // Two CHR banks carry marks 0 to 15, so 0xEE in a slot means that nothing was copied
        // there.
        std::memset(ppu_mem.pattern, 0xEE, sizeof ppu_mem.pattern);
        init(c.mapper, 2, 2);
        EXPECT_EQ(c.slots, pattern_slots());
        EXPECT_EQ(c.hook_calls, hook_calls.count);
        EXPECT_EQ(c.with_record, hook_calls.with_record);
        if (c.hook_calls) {
            EXPECT_EQ(ppu_mem.pattern, hook_calls.last_pattern);
            // The hook runs once for the whole 8 KB, even where MMC1 fills the two halves from
            // separate registers.
            EXPECT_EQ(8192, hook_calls.last_size);
            EXPECT_EQ(&hook_calls, hook_calls.last_user);
        }
    }
}

TEST_F(MapperTest, MissingPrgGivesNoWindowsAndWritesAreHarmless) {
    std::vector<uint8_t> image = marked_prg(2);
    struct Case {
        const char* name;
        const uint8_t* prg;
        int banks16;
    };
    const Case cases[] = {
        {"null image", nullptr, 8},
        {"zero banks", image.data(), 0},
        {"negative banks", image.data(), -3},
    };
    // One list serves the four mappers: the serial writes feed MMC1, the $8000/$8001 pairs set R6
    // and R7 on MMC3, and each write, the last 0x33 included, is a bank value for GxROM.
    const Writes writes = serial(0x8000, 0x0C) + serial(0xE000, 0x05) +
                          Writes{{0x8000, 0x06}, {0x8001, 0x09}, {0x8000, 0x47},
                                 {0x8001, 0x03}, {0xFFFF, 0x33}};
    for (const Case& c : cases) {
        for (int mapper : {0, 1, 4, 66}) {
            SCOPED_TRACE(std::string(c.name) + " mapper " + std::to_string(mapper));
            mapper_reset_for_tests();
            mapper_init(c.prg, c.banks16, mapper, 0);
            apply(writes);
            // Setting a bank, saving and loading all work with bank numbers. Without PRG there is
            // no valid bank count to reduce by, and a remainder by zero is undefined, so these
            // paths must leave before that step.
            mapper_set_current_bank(5);
            MapperSnapshot snap;
            mapper_save(&snap);
            mapper_load(&snap);
            EXPECT_EQ(nullptr, mapper_prg_8000());
            EXPECT_EQ(nullptr, mapper_prg_c000());
            for (uint16_t addr : {0x8000, 0xBFFF, 0xC000, 0xFFFC})
                EXPECT_EQ(0, mapper_peek_prg(addr)) << std::hex << addr;
        }
    }
}

TEST_F(MapperTest, PeekReadsTheWindowOfTheAddressHalf) {
    init(1, 8);
    // The image is changed after init(), and the new bytes still show up: the windows look into
    // the caller's buffer.
    prg[3 * 16384 + 0x1234] = 0xAB;
    prg[7 * 16384 + 0x3FFC] = 0xCD;
    apply(serial(0xE000, 3));
    // $9234 lies 0x1234 into the $8000 window, which shows bank 3. $FFFC lies 0x3FFC into the
    // $C000 window, which shows the last bank, 7.
    EXPECT_EQ(0xAB, mapper_peek_prg(0x9234));
    EXPECT_EQ(0xCD, mapper_peek_prg(0xFFFC));
    EXPECT_EQ(prg.data() + 3 * 16384, mapper_prg_8000());
    EXPECT_EQ(prg.data() + 7 * 16384, mapper_prg_c000());
    // Addresses below $8000 are outside both windows and read as 0.
    for (uint16_t addr : {0x0000, 0x1234, 0x6000, 0x7FFF}) EXPECT_EQ(0, mapper_peek_prg(addr));
}

TEST_F(MapperTest, NromAndUnknownMappersIgnoreWrites) {
    for (int mapper : {0, 7}) {
        SCOPED_TRACE(mapper);
        mapper_reset_for_tests();
        init(mapper, 8);
        // The list holds two complete serial values and a reset write. An MMC1 would change its
        // control and its bank on these; here even the shift register must stay at its idle 0x10.
        apply(serial(0x8000, 0x0F) + serial(0xE000, 0x05) + Writes{{0x8000, 0x80}});
        EXPECT_EQ(0, mapper_current_bank());
        EXPECT_EQ(0x10, mapper_state.mmc1_shift);
        EXPECT_EQ(0, mapper_state.mmc1_writes);
        EXPECT_EQ(3, mapper_mirroring());
        EXPECT_EQ((std::vector<int>{0, 1, 14, 15}), prg_quarters());
    }
}

// ---- MMC1 ----------------------------------------------------------------------

TEST_F(MapperTest, Mmc1SerialRegister) {
    struct Case {
        const char* name;
        int banks16;
        Writes writes;
        uint8_t control, prg_reg, shift;
        int writes_collected, current_bank;
    };
    // The shift register starts at 0x10 and takes each new bit at bit 4 while moving right: writes
    // 1, 1, 0 give 0x18, 0x1C, 0x0E. In 32 KB mode bit 0 is dropped, so 5 selects 4, and 0x0F
    // becomes 14, then 14 mod 8 = 6. The register keeps the value as written; only the current
    // bank is reduced, as in 7 mod 6 = 1. A reset ORs 0x0C into control, turning 0x10 into 0x1C.
    const Case cases[] = {
        {"PRG value in mode 3", 8, serial(0xE000, 5), 0x1C, 5, 0x10, 0, 5},
        {"only the fifth address counts", 8,
         Writes{{0x8000, 1}, {0x8000, 0}, {0x8000, 1}, {0x8000, 0}, {0xE000, 0}}, 0x1C, 5, 0x10,
         0, 5},
        {"writes are collected until the fifth", 8,
         Writes{{0xE000, 1}, {0xE000, 1}, {0xE000, 0}}, 0x1C, 0, 0x0E, 3, 0},
        {"only bit 0 of each write counts", 8, serial(0xE000, 3) + Writes{{0xE000, 0x7E}}, 0x1C,
         3, 0x08, 1, 3},
        {"reset mid-sequence sets mode 3 only and restarts", 8,
         serial(0x8000, 0x10) + Writes{{0xE000, 1}, {0xE000, 1}, {0xE000, 1}, {0xE000, 0},
                                       {0xE000, 0x80}},
         0x1C, 0, 0x10, 0, 0},
        {"after a reset the next five writes start a fresh value", 8,
         serial(0x8000, 0x10) + Writes{{0xE000, 1}, {0xE000, 1}, {0xE000, 1}, {0xE000, 0x80}} +
             serial(0xE000, 2),
         0x1C, 2, 0x10, 0, 2},
        {"32 KB mode selects the even bank", 8, serial(0x8000, 0x10) + serial(0xE000, 5), 0x10,
         5, 0x10, 0, 4},
        {"32 KB mode, top bit reduced", 8, serial(0x8000, 0x00) + serial(0xE000, 0x0F), 0x00,
         0x0F, 0x10, 0, 6},
        {"mode 2 fixes bank 0 at $8000", 8, serial(0x8000, 0x18) + serial(0xE000, 5), 0x18, 5,
         0x10, 0, 0},
        {"reset leaves 32 KB mode for mode 3", 8,
         serial(0x8000, 0x10) + serial(0xE000, 5) + Writes{{0x8000, 0x80}}, 0x1C, 5, 0x10, 0, 5},
        {"bit 3 selects nothing with eight banks", 8, serial(0x8000, 0x0E) + serial(0xE000, 0x0D),
         0x0E, 0x0D, 0x10, 0, 5},
        {"bank reduced modulo six banks", 6, serial(0xE000, 7), 0x1C, 7, 0x10, 0, 1},
        {"bank reduced modulo a single bank", 1, serial(0xE000, 9), 0x1C, 9, 0x10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(1, c.banks16);
        apply(c.writes);
        EXPECT_EQ(c.control, mapper_state.mmc1_control);
        EXPECT_EQ(c.prg_reg, mapper_state.mmc1_prg);
        // No case writes to $A000 or $C000, so a non-zero CHR register would mean that a value
        // went to the wrong place.
        EXPECT_EQ(0, mapper_state.mmc1_chr0);
        EXPECT_EQ(0, mapper_state.mmc1_chr1);
        EXPECT_EQ(c.shift, mapper_state.mmc1_shift);
        EXPECT_EQ(c.writes_collected, mapper_state.mmc1_writes);
        EXPECT_EQ(c.current_bank, mapper_current_bank());
        // $8000 shows the current bank; $C000 is always the last bank.
        EXPECT_EQ(2 * c.current_bank, mapper_peek_prg(0x8000));
        EXPECT_EQ(2 * (c.banks16 - 1), mapper_peek_prg(0xC000));
    }
}

TEST_F(MapperTest, Mmc1ControlWriteChangesMirroringAtOnce) {
    // Starts with vertical set, so the first expected "previous" value is 2.
    init(1, 8, 0, 1);
    EXPECT_EQ(2, mapper_mirroring());
    int previous = 2;
    for (int mode : {0, 1, 2, 3, 1, 0}) {
        SCOPED_TRACE(mode);
        // 0x0C keeps PRG mode 3, and only the two mirroring bits differ between rounds.
        Writes w = serial(0x8000, static_cast<uint8_t>(0x0C | mode));
        // Sends four of the five writes and holds the last one back, so the state can be checked
        // on both sides of the write that completes the value.
        apply(Writes(w.begin(), w.end() - 1));
        EXPECT_EQ(previous, mapper_mirroring());  // nothing before the fifth write
        mapper_write(w.back().addr, w.back().value);
        EXPECT_EQ(mode, mapper_mirroring());
        previous = mode;
    }
}

TEST_F(MapperTest, Mmc1ChrBanking) {
    struct Case {
        const char* name;
        uint8_t control, chr0, chr1;
        std::vector<int> slots;
    };
    // Four 8 KB CHR banks: 32 marked 1 KB banks.
    const Case cases[] = {
        {"8 KB mode, chr0 2", 0x0C, 2, 0, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"8 KB mode, chr0 3 loads the same bank", 0x0C, 3, 0, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"8 KB mode ignores chr1 and wraps", 0x0C, 9, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"4 KB mode", 0x1C, 3, 5, {12, 13, 14, 15, 20, 21, 22, 23}},
        {"4 KB mode wraps each half", 0x1C, 9, 15, {4, 5, 6, 7, 28, 29, 30, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(1, 8, 4);
        // Bit 4 of control chooses the mode. In 8 KB mode bit 0 of chr0 is dropped: 3 acts as 2,
        // and 2 * 4 = 8 is the first 1 KB bank; 9 acts as 8, past the end, and wraps to 0. In 4 KB
        // mode 9 mod 8 = 1 shows banks 4 to 7, and 15 mod 8 = 7 shows 28 to 31.
        apply(serial(0x8000, c.control) + serial(0xA000, c.chr0) + serial(0xC000, c.chr1));
        EXPECT_EQ(c.slots, pattern_slots());
    }
}

TEST_F(MapperTest, Mmc1ChrCopiesOnEveryApplicationAndHooksWithoutRecord) {
    init(1, 8, 2);
    // Drops the initial load from the count, so the total below covers only the writes in this
    // test.
    hook_calls = HookCalls{};
    apply(serial(0xA000, 1));
    // Damages the copied byte. Getting 4 back proves that the repeated value was copied again:
    // chr0 = 1 in 4 KB mode starts at 1 KB bank 4.
    ppu_mem.pattern[0] = 0xEE;
    apply(serial(0xA000, 1));  // same value: copied again
    EXPECT_EQ(4, ppu_mem.pattern[0]);
    apply(serial(0x8000, 0x1C));  // control write applies CHR too
    apply(serial(0xE000, 3));     // PRG write does not
    apply(Writes{{0x8000, 0x80}});  // nor does a reset
    // Two CHR writes and one control write make three; the PRG write and the reset add nothing.
    EXPECT_EQ(3, hook_calls.count);
    EXPECT_EQ(0, hook_calls.with_record);
}

TEST_F(MapperTest, Mmc1WithoutChrLeavesPatternMemory) {
    init(1, 8);
    std::memset(ppu_mem.pattern, 0xEE, sizeof ppu_mem.pattern);
    // The registers take these values as usual, but with no CHR image there is nothing to copy, so
    // neither pattern memory nor the hook sees them.
    apply(serial(0x8000, 0x0C) + serial(0xA000, 2) + serial(0xC000, 3));
    EXPECT_EQ(std::vector<int>(8, 0xEE), pattern_slots());
    EXPECT_EQ(0, hook_calls.count);
}

// ---- MMC3 ----------------------------------------------------------------------

TEST_F(MapperTest, Mmc3PrgBanking) {
    struct Case {
        const char* name;
        int banks16;
        uint8_t select, r6, r7;
        std::vector<int> quarters;
        int current_bank;
    };
    // Registers are reduced by the number of 8 KB banks: with 16 of them 18 becomes 2 and 33
    // becomes 1; with six, 7 becomes 1 and 9 becomes 3. The current bank is the reduced R6 halved,
    // so R6 = 3 gives 1. In mode 1 it still follows R6, although that bank then sits at $C000.
    const Case cases[] = {
        {"mode 0", 8, 0x00, 3, 5, {3, 5, 14, 15}, 1},
        {"mode 1 swaps $8000 and $C000", 8, 0x40, 3, 5, {14, 5, 3, 15}, 1},
        {"registers wrap to the bank count", 8, 0x00, 18, 33, {2, 1, 14, 15}, 1},
        {"single 16 KB bank", 1, 0x00, 1, 0, {1, 0, 0, 1}, 0},
        {"three 16 KB banks, mode 1", 3, 0x40, 7, 9, {4, 3, 1, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(4, c.banks16);
        // Each data write goes to the register named by the select write before it. The mode bits
        // are repeated in both selects, because a select without them would switch the mode back.
        apply({{0x8000, static_cast<uint8_t>(c.select | 6)}, {0x8001, c.r6},
               {0x8000, static_cast<uint8_t>(c.select | 7)}, {0x8001, c.r7}});
        EXPECT_EQ(c.quarters, prg_quarters());
        EXPECT_EQ(c.current_bank, mapper_current_bank());
    }
}

TEST_F(MapperTest, Mmc3ChrBanking) {
    struct Case {
        const char* name;
        uint8_t select;
        uint8_t regs[6];
        std::vector<int> slots;
    };
    // Two 8 KB CHR banks: 16 marked 1 KB banks.
    const Case cases[] = {
        {"2 KB banks low, bit 0 of R0/R1 ignored", 0x00, {5, 6, 1, 2, 3, 17},
         {4, 5, 6, 7, 1, 2, 3, 1}},
        {"inverted: 1 KB banks low", 0x80, {5, 6, 1, 2, 3, 17}, {1, 2, 3, 1, 4, 5, 6, 7}},
        {"2 KB banks wrap", 0x00, {31, 16, 0, 15, 14, 13}, {14, 15, 0, 1, 0, 15, 14, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(4, 8, 2);
        for (int r = 0; r < 6; ++r)
            apply({{0x8000, static_cast<uint8_t>(c.select | r)}, {0x8001, c.regs[r]}});
        // R0 = 5 loses bit 0 and shows banks 4 and 5, R1 = 6 shows 6 and 7, and R5 = 17 wraps to
        // 17 mod 16 = 1. Bit 7 of select swaps the two 4 KB halves. In the last case 31 becomes
        // 30, then 30 mod 16 = 14.
        EXPECT_EQ(c.slots, pattern_slots());
        uint8_t regs[6], select;
        mapper_mmc3_regs(regs, &select);
        // The accessor returns the registers as written, 5 and 17, and not the 4 and 1 used for
        // the copy.
        EXPECT_EQ(0, std::memcmp(regs, c.regs, 6));
        EXPECT_EQ(c.select | 5, select);
        // The last record keeps the registers as written.
        EXPECT_EQ(0, std::memcmp(hook_calls.last_record.chr_regs, c.regs, 6));
    }
}

TEST_F(MapperTest, Mmc3SelectAppliesOnlyChangedModes) {
    with_trace_dir();
    init(4, 8, 2);
    apply({{0x8000, 6}, {0x8001, 3}});
    int32_t count0;
    // Init and the R6 write have already added records, hook calls and rows, so the checks below
    // compare against these starting values.
    mapper_chr_log_info(&count0, nullptr);
    int hooks0 = hook_calls.count;
    std::string trace0 = trace();
    std::vector<int> slots0 = pattern_slots();

    // Low bits only: nothing is applied.
    ppu_mem.pattern[0] = 0xEE;
    mapper_write(0x8000, 0x05);
    // $9FFE is even and below $A000, so it reaches the same select register as $8000.
    mapper_write(0x9FFE, 0x02);
    int32_t count;
    mapper_chr_log_info(&count, nullptr);
    EXPECT_EQ(count0, count);
    EXPECT_EQ(hooks0, hook_calls.count);
    EXPECT_EQ(trace0, trace());
    EXPECT_EQ(0xEE, ppu_mem.pattern[0]);
    EXPECT_EQ((std::vector<int>{3, 0, 14, 15}), prg_quarters());

    // Bit 7: CHR only.
    mapper_write(0x8000, 0x82);
    mapper_chr_log_info(&count, nullptr);
    EXPECT_EQ(count0 + 1, count);
    EXPECT_EQ(trace0, trace());
    // The inverted layout puts the four 1 KB registers first, all 0, then the two 2 KB pairs 0, 1.
    // The first 0 also replaces the 0xEE left above, so a copy did take place.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1, 0, 1}), pattern_slots());

    // Bit 6: PRG only.
    mapper_write(0x8000, 0xC2);
    // 0xC2 still has bit 7 set. Only bit 6 differs from the previous select, so the CHR count does
    // not move.
    mapper_chr_log_info(&count, nullptr);
    EXPECT_EQ(count0 + 1, count);
    EXPECT_EQ((std::vector<int>{14, 0, 3, 15}), prg_quarters());
    EXPECT_NE(trace0, trace());
}

TEST_F(MapperTest, Mmc3ChrLogRingKeepsLast256) {
    init(4, 8, 2);
    frame_timing.frame_counter = 900;
    name_push("func_8123_b2");
    int32_t count, index;
    mapper_chr_log_info(&count, &index);
    ASSERT_EQ(1, count);  // the initial application
    ASSERT_EQ(1, index);
    // Selects R2 with the inverted layout, so the data writes below all land in chr_regs[2].
    mapper_write(0x8000, 0x82);
    for (int i = 0; i < 255; ++i) {
        mapper_write(0x8001, static_cast<uint8_t>(i));
        // The frame changes after the write of 253, so only the last write, 254, carries frame
        // 901.
        if (i == 253) frame_timing.frame_counter = 901;
    }
    // 257 applications: the initial one, the select, 255 data writes.
    mapper_chr_log_info(&count, &index);
    // The count stops at the ring size, while the index goes on wrapping: 257 mod 256 = 1. The
    // initial application took slot 0 and the select slot 1, so value i went to slot i + 2: 253 to
    // slot 255, and 254 back to slot 0.
    EXPECT_EQ(256, count);
    EXPECT_EQ(1, index);
    const ChrSwitchRecord* log = mapper_chr_log();
    EXPECT_EQ(254, log[0].chr_regs[2]);  // newest overwrote the oldest
    EXPECT_EQ(901u, log[0].frame);
    EXPECT_EQ(0x82, log[0].select);
    EXPECT_STREQ("func_8123_b2", log[0].routine);
    EXPECT_EQ(0x82, log[1].select);  // the select write is now the oldest
    EXPECT_EQ(0, log[1].chr_regs[2]);
    EXPECT_EQ(0, log[2].chr_regs[2]);
    EXPECT_EQ(253, log[255].chr_regs[2]);
    // The hook is not bound by the ring and has seen all 257 applications, the overwritten one
    // included.
    EXPECT_EQ(257, hook_calls.with_record);
    EXPECT_EQ(254, hook_calls.last_record.chr_regs[2]);
    EXPECT_STREQ("func_8123_b2", hook_calls.last_record.routine);
}

TEST_F(MapperTest, Mmc3MirroringRegisterAndLog) {
    init(4, 8, 0, 1);
    name_push("func_C200");
    frame_timing.frame_counter = 77;
    // Only bit 0 decides: 1 gives mirroring 3, and 0 gives 2, as 0xFE shows below.
    mapper_write(0xA000, 0x01);
    EXPECT_EQ(3, mapper_mirroring());
    mapper_write(0xA001, 0x00);  // odd: ignored
    EXPECT_EQ(3, mapper_mirroring());
    frame_timing.frame_counter = 78;
    // $BFFE is even and in the $A000 range, so it acts like $A000.
    mapper_write(0xBFFE, 0xFE);
    EXPECT_EQ(2, mapper_mirroring());

    int32_t writes;
    uint8_t value;
    uint64_t frame;
    mapper_mirroring_stats(&writes, &value, &frame);
    // Counts the two even writes and not the one to $A001. The value is the raw byte 0xFE, not the
    // mirroring it led to.
    EXPECT_EQ(2, writes);
    EXPECT_EQ(0xFE, value);
    EXPECT_EQ(78u, frame);
    mapper_mirroring_stats(nullptr, nullptr, nullptr);

    const MirroringWriteRecord* log = mapper_mirroring_log();
    EXPECT_EQ(77u, log[0].frame);
    EXPECT_EQ(0x01, log[0].value);
    EXPECT_STREQ("func_C200", log[0].routine);
    EXPECT_EQ(0xFE, log[1].value);

    // Two records exist already, so these 63 fill slots 2 to 63 and the last one, 0x10 + 62, wraps
    // into slot 0. That makes 65 writes, with the count held at 64 and the next index at 1.
    for (int i = 0; i < 63; ++i) mapper_write(0xA000, static_cast<uint8_t>(0x10 + i));
    int32_t count, index;
    mapper_mirroring_log_info(&count, &index);
    EXPECT_EQ(64, count);
    EXPECT_EQ(1, index);
    EXPECT_EQ(0x10 + 62, log[0].value);
    EXPECT_EQ(0xFE, log[1].value);
    mapper_mirroring_log_info(nullptr, nullptr);
}

TEST_F(MapperTest, Mmc3ScanlineCounter) {
    struct Step {
        char kind;  // 'W' write, 'C' clock
        uint16_t addr;
        uint8_t value;
        int expect;
    };
    // W and C build one table step each, a register write or a scanline clock with the result it
    // should return, so a case reads as a timeline.
    auto W = [](uint16_t addr, uint8_t value) { return Step{'W', addr, value, 0}; };
    auto C = [](int expect) { return Step{'C', 0, 0, expect}; };
    struct Case {
        const char* name;
        int mapper;
        std::vector<Step> steps;
    };
    // A clock that finds the counter at 0, or a pending reload, loads the latch; otherwise it
    // counts down, and it fires when the result is 0 and interrupts are enabled. Latch 2 gives 2,
    // 1, 0, so the third clock fires. After the reload with latch 3 the values are 3, 2, 1, 0, so
    // the fourth fires. Latch 0 reloads to 0 and fires on each clock.
    const Case cases[] = {
        {"latch 0 enabled fires on every clock", 4,
         {W(0xC000, 0), W(0xE001, 0), C(1), C(1), C(1), C(1)}},
        {"latch 2 fires every third clock", 4,
         {W(0xC000, 2), W(0xE001, 0), C(0), C(0), C(1), C(0), C(0), C(1)}},
        {"disabled never fires", 4, {W(0xC000, 0), W(0xE001, 0), W(0xE000, 0), C(0), C(0)}},
        {"reload restarts from the latch", 4,
         {W(0xC000, 2), W(0xFFFF, 0), C(0), C(0), W(0xC000, 3), W(0xC001, 0), C(0), C(0), C(0),
          C(1)}},
        {"other mappers never fire", 1, {W(0xC000, 0), W(0xE001, 0), C(0), C(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(c.mapper, 8);
        int i = 0;
        for (const Step& s : c.steps) {
            // Adds the step number to a failure message, since many steps look alike.
            SCOPED_TRACE(i++);
            if (s.kind == 'W')
                mapper_write(s.addr, s.value);
            else
                EXPECT_EQ(s.expect, mapper_clock_scanline());
        }
    }
}

// ---- GxROM ---------------------------------------------------------------------

TEST_F(MapperTest, GxromBanking) {
    struct Case {
        const char* name;
        int banks16, chr_banks8;
        Writes writes;
        int current_bank;
        std::vector<int> quarters;
        int chr_bank;
        std::vector<int> slots;
    };
    // Bits 4 and 5 choose the 32 KB PRG bank, bits 0 and 1 the 8 KB CHR bank. 0x12 gives PRG 1,
    // which is 16 KB bank 2, and CHR 2, which starts at 1 KB bank 16. With four 16 KB banks PRG 3
    // becomes 3 mod 2 = 1, again bank 2. With three CHR banks number 3 copies bank 0, but the
    // field still says 3.
    const Case cases[] = {
        {"PRG and CHR from one write", 8, 4, {{0x8000, 0x12}}, 2, {4, 5, 6, 7}, 2,
         {16, 17, 18, 19, 20, 21, 22, 23}},
        {"any address", 8, 4, {{0xFFFF, 0x31}}, 6, {12, 13, 14, 15}, 1,
         {8, 9, 10, 11, 12, 13, 14, 15}},
        {"upper bits ignored", 8, 4, {{0xC000, 0xC0}}, 0, {0, 1, 2, 3}, 0,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"CHR bank wraps, unreduced number kept", 8, 3, {{0x8000, 0x33}}, 6, {12, 13, 14, 15}, 3,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"32 KB bank reduced to the image", 4, 4, {{0x8000, 0x30}}, 2, {4, 5, 6, 7}, 0,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"odd bank count keeps the pair inside", 3, 4, {{0x8000, 0x10}}, 0, {0, 1, 2, 3}, 0,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"single bank: both windows on bank 0", 1, 4, {{0x8000, 0x30}}, 0, {0, 1, 0, 1}, 0,
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(66, c.banks16, c.chr_banks8);
        apply(c.writes);
        EXPECT_EQ(c.current_bank, mapper_current_bank());
        EXPECT_EQ(c.quarters, prg_quarters());
        EXPECT_EQ(c.chr_bank, mapper_state.gxrom_chr_bank);
        EXPECT_EQ(c.slots, pattern_slots());
    }
}

TEST_F(MapperTest, GxromRepeatedChrBankCopiesNothing) {
    with_trace_dir();
    init(66, 8, 4);
    mapper_write(0x8000, 0x01);
    std::string trace1 = trace();
    int hooks1 = hook_calls.count;
    // Marks slot 0, so a second copy of the same bank would show by wiping the 0xEE.
    ppu_mem.pattern[0] = 0xEE;
    mapper_write(0x8000, 0x01);
    EXPECT_EQ(0xEE, ppu_mem.pattern[0]);
    EXPECT_EQ(hooks1, hook_calls.count);
    EXPECT_EQ(trace1, trace());
    EXPECT_EQ(0, hook_calls.with_record);
}

TEST_F(MapperTest, GxromWithoutChrKeepsItsBankNumber) {
    init(66, 8);
    std::memset(ppu_mem.pattern, 0xEE, sizeof ppu_mem.pattern);
    mapper_write(0x8000, 0x03);
    EXPECT_EQ(0, mapper_state.gxrom_chr_bank);
    // The PRG half of the write still takes effect: init() left bank 6 here, and 0x03 has PRG bits
    // 0.
    EXPECT_EQ(0, mapper_current_bank());
    EXPECT_EQ(std::vector<int>(8, 0xEE), pattern_slots());
    EXPECT_EQ(0, hook_calls.count);
}

// ---- Trace file ----------------------------------------------------------------

TEST_F(MapperTest, TraceRows) {
    struct Case {
        const char* name;
        int mapper, banks16, chr_banks8;
        Writes writes;
        std::string rows;
    };
    // MMC1 writes a row only when the reduced bank changes, so 0x0D, which is 13 mod 8 = 5, adds
    // none after 5. MMC3 writes one on each PRG application, but a select that leaves the mode
    // alone applies nothing. GxROM starts on its last pair, so 0x31 changes only CHR, and its PRG
    // row comes before its CHR row. The MMC3 rows show reduced registers (20 becomes 4), while the
    // GxROM CHR row keeps the unreduced number.
    const Case cases[] = {
        {"MMC1 bank switch, repeat writes no row", 1, 8, 0,
         serial(0x8000, 0x0E) + serial(0xE000, 5) + serial(0xE000, 5) + serial(0xE000, 0x0D) +
             Writes{{0x8000, 0x80}} + serial(0xE000, 2),
         "BANK_SWITCH,bank=5,PC=?,F=42\nBANK_SWITCH,bank=2,PC=?,F=42\n"},
        {"MMC1 32 KB mode switch and reset", 1, 8, 0,
         serial(0x8000, 0x10) + serial(0xE000, 5) + Writes{{0x8000, 0x80}},
         "BANK_SWITCH,bank=4,PC=?,F=42\nBANK_SWITCH,bank=5,PC=?,F=42\n"},
        {"MMC3 PRG on every application, none from init", 4, 8, 0,
         {{0x8000, 6}, {0x8001, 20}, {0x8000, 7}, {0x8001, 3}, {0x8000, 0x47}, {0x8000, 0x07}},
         "MMC3_PRG,R6=4,R7=0,mode=0,F=42\nMMC3_PRG,R6=4,R7=3,mode=0,F=42\n"
         "MMC3_PRG,R6=4,R7=3,mode=1,F=42\nMMC3_PRG,R6=4,R7=3,mode=0,F=42\n"},
        {"GxROM PRG and CHR rows", 66, 8, 4,
         {{0x8000, 0x31}, {0x8000, 0x31}, {0x8000, 0x02}, {0x8000, 0x03}},
         "GXROM_CHR,bank=1,F=42\nGXROM_PRG,bank32k=0,bank16k=0,F=42\n"
         "GXROM_CHR,bank=2,F=42\nGXROM_CHR,bank=3,F=42\n"},
        {"GxROM reduced bank numbers", 66, 4, 3, {{0x8000, 0x23}},
         "GXROM_PRG,bank32k=0,bank16k=0,F=42\nGXROM_CHR,bank=3,F=42\n"},
    };
    with_trace_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        // Init runs in frame 41 and the writes in frame 42, so a row written by init would stand
        // out by its frame.
        frame_timing.frame_counter = 41;
        init(c.mapper, c.banks16, c.chr_banks8);
        // The cases share one path, so finding only the header here also proves that each init
        // starts the file afresh.
        EXPECT_EQ(TRACE_HEADER, trace());
        frame_timing.frame_counter = 42;
        apply(c.writes);
        EXPECT_EQ(TRACE_HEADER + c.rows, trace());
    }
}

TEST_F(MapperTest, TraceCarriesTheFrameOfEachRow) {
    with_trace_dir();
    init(1, 8);
    // The value needs more than 32 bits: cut to 32 it would print as 591751049 instead of
    // 4886718345.
    frame_timing.frame_counter = 0x123456789ull;
    apply(serial(0xE000, 3));
    frame_timing.frame_counter = 0x12345678Aull;
    apply(serial(0xE000, 4));
    EXPECT_EQ(std::string(TRACE_HEADER) + "BANK_SWITCH,bank=3,PC=?,F=4886718345\n" +
                  "BANK_SWITCH,bank=4,PC=?,F=4886718346\n",
              trace());
}

TEST_F(MapperTest, TraceStopsAfterItsRowLimit) {
    with_trace_dir();
    init(66, 8, 4);
    // The loop below makes three writes more than the limit. Its first write moves PRG from bank 6
    // to 0 and leaves CHR on bank 0; the later ones flip CHR between 1 and 0, so each write asks
    // for one row.
    testsupport::capture_stderr();
    // Each write switches the CHR bank: one row each.
    for (int k = 0; k < MAPPER_TRACE_LIMIT + 3; ++k) mapper_write(0x8000, static_cast<uint8_t>(k & 1));
    const std::string err = testsupport::captured_stderr();
    const std::string text = trace();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), MAPPER_TRACE_LIMIT + 1) << "header and the limit";
    // The last row kept comes from k = 49999, which is odd, hence bank 1. The row is 21 characters
    // long with its newline.
    EXPECT_EQ(text.rfind("GXROM_CHR,bank=1,F=0\n"), text.size() - 21) << "the last row is whole";
    // Three rows are dropped, but the message appears once.
    EXPECT_EQ(err, "[Mapper] C:/temp/mapper_trace.csv holds 50000 rows; no more are written this run\n");
    // The next run starts a fresh file with rows of its own.
    init(66, 8, 4);
    // This write gives a PRG row and a CHR row, and the next one a CHR row. With the header that
    // is 96 bytes, well under the bound of 200 that rules out leftovers from the full file.
    mapper_write(0x8000, 0x01);
    mapper_write(0x8000, 0x00);
    EXPECT_EQ(trace().substr(trace().size() - 21), "GXROM_CHR,bank=0,F=0\n");
    EXPECT_LT(trace().size(), 200u);
}

TEST_F(MapperTest, TraceSilentlyAbsentWithoutDirectory) {
    testsupport::capture_stderr();
    init(1, 8);
    apply(serial(0xE000, 3));
    EXPECT_EQ("", testsupport::captured_stderr());
    EXPECT_EQ(nullptr, mapper_state.trace_file);
    // Banking works the same with no trace file open.
    EXPECT_EQ(3, mapper_current_bank());
    struct stat st;
    // The mapper must not create the missing directory itself.
    EXPECT_NE(0, stat("C:", &st));
}

TEST_F(MapperTest, ResetForTestsClosesTheTrace) {
    with_trace_dir();
    init(1, 8);
    ASSERT_NE(nullptr, mapper_state.trace_file);
    mapper_reset_for_tests();
    EXPECT_EQ(nullptr, mapper_state.trace_file);
    EXPECT_EQ(0x1C, mapper_state.mmc1_control);
    EXPECT_EQ(0x10, mapper_state.mmc1_shift);
    EXPECT_EQ(3, mapper_mirroring());
    // The reset drops the pointers to the test's image and hook, so none of them is used after the
    // fixture has gone.
    EXPECT_EQ(nullptr, mapper_state.prg);
    EXPECT_EQ(nullptr, mapper_state.chr_hook);
    EXPECT_EQ(0, mapper_state.chr_log_count);
}

// ---- Snapshot ------------------------------------------------------------------

TEST_F(MapperTest, SnapshotLayout) {
    init(4, 8);
    MapperState& m = mapper_state;
    m.mmc1_shift = 0x1A;
    m.mmc1_writes = 3;
    m.mmc1_control = 0x0E;
    m.mmc1_chr0 = 0x11;
    m.mmc1_chr1 = 0x12;
    m.mmc1_prg = 0x05;
    // Four different bytes make the stored order visible: the low byte 0x04 comes first. The -2
    // below does the same for a negative value, and 0x01000000 shows that all four bytes of the
    // enabled field are saved.
    m.current_bank = 0x01020304;
    m.mirroring = -2;
    m.mmc3_select = 0xC7;
    for (int i = 0; i < 8; ++i) m.mmc3_regs[i] = static_cast<uint8_t>(0xA0 + i);
    m.irq_latch = 0x33;
    m.irq_counter = 0x44;
    m.irq_reload = 1;
    m.irq_enabled = 0x01000000;
    MapperSnapshot snap;
    // Fills the snapshot with a pattern first, so the spare bytes compare as 0 only if
    // mapper_save() writes them.
    std::memset(&snap, 0x5A, sizeof snap);
    mapper_save(&snap);
    // Later tests patch this layout by offset: mapper number at 0, serial count at 8, current bank
    // at 16, select at 24 and R0 at 25.
    const uint8_t expected[44] = {
        4,    0,    0,    0,     // mapper
        0x1A, 0,    0,    0,     // shift, spare
        3,    0,    0,    0,     // writes
        0x0E, 0x11, 0x12, 0x05,  // control, chr0, chr1, prg
        0x04, 0x03, 0x02, 0x01,  // current bank
        0xFE, 0xFF, 0xFF, 0xFF,  // mirroring
        0xC7, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // select, R0-R7
        0x33, 0x44, 0,           // latch, counter, spare
        1,    0,    0,    0,     // reload
        0,    0,    0,    1,     // enabled
    };
    static_assert(sizeof(MapperSnapshot) == 44);
    EXPECT_EQ(0, std::memcmp(expected, snap.bytes, 44));
}

TEST_F(MapperTest, SnapshotRoundTripMidMmc1Sequence) {
    init(1, 8, 2);
    // 0x0D sets mirroring 1, PRG mode 3 and 8 KB CHR mode, so the fields checked after the load
    // differ from their power-up values.
    apply(serial(0x8000, 0x0D) + serial(0xA000, 3) + serial(0xC000, 1) + serial(0xE000, 2));
    apply({{0xE000, 1}, {0xE000, 0}, {0xE000, 1}});  // three of five bits of 5
    MapperSnapshot saved;
    mapper_save(&saved);

    // A fresh cartridge session, then the load.
    mapper_reset_for_tests();
    init(1, 8, 2);
    mapper_load(&saved);
    EXPECT_EQ(3, mapper_state.mmc1_writes);
    EXPECT_EQ(0x0D, mapper_state.mmc1_control);
    EXPECT_EQ(3, mapper_state.mmc1_chr0);
    EXPECT_EQ(1, mapper_state.mmc1_chr1);
    EXPECT_EQ(2, mapper_current_bank());
    EXPECT_EQ(1, mapper_mirroring());
    MapperSnapshot again;
    mapper_save(&again);
    // Saving again right after a load must give the same 44 bytes, which also covers fields not
    // checked one by one.
    EXPECT_EQ(0, std::memcmp(saved.bytes, again.bytes, 44));

    // The two missing bits complete 1, 0, 1, 0, 0, which is 5. This works only if the load
    // restored both the shift register and the count.
    apply({{0xE000, 0}, {0xE000, 0}});
    EXPECT_EQ(5, mapper_state.mmc1_prg);
    EXPECT_EQ(5, mapper_current_bank());
    EXPECT_EQ(10, mapper_peek_prg(0x8000));
}

TEST_F(MapperTest, SnapshotLoadAppliesNothingOutsideMmc3) {
    init(1, 8, 2);
    apply(serial(0xA000, 3));
    MapperSnapshot snap;
    mapper_save(&snap);
    // The fill shows whether the load copies CHR. For MMC1 it does not, although chr0 is 3 in the
    // snapshot.
    std::memset(ppu_mem.pattern, 0xEE, sizeof ppu_mem.pattern);
    int hooks = hook_calls.count;
    mapper_load(&snap);
    EXPECT_EQ(std::vector<int>(8, 0xEE), pattern_slots());
    EXPECT_EQ(hooks, hook_calls.count);
}

TEST_F(MapperTest, SnapshotLoadAppliesMmc3Banking) {
    init(4, 8, 2);
    // R6 = 5 and R7 = 9 are written in PRG mode 1; the select 0x82 then returns to mode 0 and
    // inverts the CHR layout. The snapshot thus holds a state that differs from power-up in both
    // PRG and CHR.
    apply({{0x8000, 0x46}, {0x8001, 5}, {0x8000, 0x47}, {0x8001, 9}, {0x8000, 0x82},
           {0x8001, 7}, {0xC000, 4}, {0xE001, 0}});
    MapperSnapshot snap;
    mapper_save(&snap);
    std::vector<int> quarters = prg_quarters();
    std::vector<int> slots = pattern_slots();

    mapper_reset_for_tests();
    init(4, 8, 2);
    // Clears the counts after init(), so the single hook call seen below comes from the load.
    hook_calls = HookCalls{};
    int32_t count0;
    mapper_chr_log_info(&count0, nullptr);
    std::memset(ppu_mem.pattern, 0xEE, sizeof ppu_mem.pattern);
    mapper_load(&snap);
    EXPECT_EQ(quarters, prg_quarters());
    EXPECT_EQ(slots, pattern_slots());
    // R6 = 5 halved gives bank 2.
    EXPECT_EQ(2, mapper_current_bank());
    EXPECT_EQ(4, mapper_state.irq_latch);
    EXPECT_EQ(1, mapper_state.irq_enabled);
    int32_t count;
    mapper_chr_log_info(&count, nullptr);
    EXPECT_EQ(count0 + 1, count);
    EXPECT_EQ(1, hook_calls.with_record);
    EXPECT_EQ(0x82, hook_calls.last_record.select);
}

// A damaged or foreign snapshot never moves a window outside the image and
// never changes how the cartridge is banked.
TEST_F(MapperTest, SnapshotLoadIsKeptInsideTheCartridge) {
    struct Case {
        const char* name;
        int mapper, banks16;
        int32_t file_mapper, file_bank, file_writes;
        int current_bank, writes;
        std::vector<int> quarters;
    };
    // Bank numbers wrap to a non-negative remainder: 9 gives 1 and -1 gives 7 with eight banks.
    // GxROM also drops bit 0: 13 mod 8 = 5, then 4. A serial count of 9 or -4 becomes 0, while 2
    // is kept even when the file names another mapper. NROM ignores the saved bank.
    const Case cases[] = {
        {"MMC1 bank past the end wraps", 1, 8, 1, 9, 0, 1, 0, {2, 3, 14, 15}},
        {"MMC1 negative bank wraps", 1, 8, 1, -1, 0, 7, 0, {14, 15, 14, 15}},
        {"MMC1 huge bank wraps", 1, 8, 1, 0x7FFFFFFF, 0, 7, 0, {14, 15, 14, 15}},
        {"MMC1 bank from another mapper", 1, 6, 66, 6, 2, 0, 2, {0, 1, 10, 11}},
        {"MMC1 serial count out of range restarts", 1, 8, 1, 3, 9, 3, 0, {6, 7, 14, 15}},
        {"MMC1 negative serial count restarts", 1, 8, 1, 3, -4, 3, 0, {6, 7, 14, 15}},
        {"NROM keeps its windows", 0, 1, 1, 3, 0, 0, 0, {0, 1, 0, 1}},
        {"GxROM odd bank becomes its pair", 66, 8, 66, 5, 0, 4, 0, {8, 9, 10, 11}},
        {"GxROM bank past the end", 66, 8, 66, 13, 0, 4, 0, {8, 9, 10, 11}},
        {"GxROM on a single bank", 66, 1, 66, 6, 0, 0, 0, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapper_reset_for_tests();
        init(c.mapper, c.banks16);
        MapperSnapshot snap;
        // Starts from a valid snapshot, so the three patched fields are the only difference.
        mapper_save(&snap);
        // Stores a 32-bit value low byte first, as mapper_save() does. The cast to unsigned comes
        // before the shift, so the bits of a negative value are moved as they are.
        auto put = [&](int offset, int32_t v) {
            for (int i = 0; i < 4; ++i)
                snap.bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        };
        put(0, c.file_mapper);
        put(8, c.file_writes);
        put(16, c.file_bank);
        mapper_load(&snap);
        // The mapper number in the file never replaces the one the cartridge was started with.
        EXPECT_EQ(c.mapper, mapper_number());
        EXPECT_EQ(c.current_bank, mapper_current_bank());
        EXPECT_EQ(c.writes, mapper_state.mmc1_writes);
        EXPECT_EQ(c.quarters, prg_quarters());
    }
}

TEST_F(MapperTest, Mmc3SnapshotBankComesFromR6) {
    init(4, 8);
    MapperSnapshot snap;
    mapper_save(&snap);
    snap.bytes[16] = 0x63;         // current bank in the file: ignored
    snap.bytes[25 + 6] = 37;       // R6: 37 mod 16 = 5
    snap.bytes[25 + 7] = 0xFF;     // R7: 255 mod 16 = 15
    mapper_load(&snap);
    // The reduced R6 halved, 5 / 2 = 2, and not the 0x63 stored in the file.
    EXPECT_EQ(2, mapper_current_bank());
    EXPECT_EQ((std::vector<int>{5, 15, 14, 15}), prg_quarters());
}

// ---- Debug accessors -----------------------------------------------------------

TEST_F(MapperTest, DebugSetCurrentBankStaysInsideTheImage) {
    struct Case {
        int mapper, banks16, bank, current_bank;
        std::vector<int> quarters;
    };
    // Wraps as a snapshot load does, with 9 giving 1 and -1 giving 7, but GxROM is not rounded to
    // an even bank here: 7 stays 7 and shows 14, 15 in the lower window.
    const Case cases[] = {
        {1, 8, 3, 3, {6, 7, 14, 15}},
        {1, 8, 9, 1, {2, 3, 14, 15}},
        {1, 8, -1, 7, {14, 15, 14, 15}},
        {66, 8, 7, 7, {14, 15, 14, 15}},
        {66, 1, 4, 0, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mapper) + " bank " + std::to_string(c.bank));
        mapper_reset_for_tests();
        init(c.mapper, c.banks16);
        mapper_set_current_bank(c.bank);
        EXPECT_EQ(c.current_bank, mapper_current_bank());
        EXPECT_EQ(c.quarters, prg_quarters());
    }
}

TEST_F(MapperTest, DebugAccessorsSkipNullOutputs) {
    init(4, 8, 2);
    // The select keeps both mode bits clear, so it applies nothing. The R3 write adds one CHR
    // record, and the $A000 write adds one mirroring record.
    apply({{0x8000, 0x03}, {0x8001, 0x21}, {0xA000, 1}});
    uint8_t regs[6] = {};
    uint8_t select = 0;
    mapper_mmc3_regs(regs, nullptr);
    EXPECT_EQ(0x21, regs[3]);
    mapper_mmc3_regs(nullptr, &select);
    EXPECT_EQ(0x03, select);
    mapper_mmc3_regs(nullptr, nullptr);
    int32_t count = -1;
    mapper_chr_log_info(&count, nullptr);
    // One record from init and one from the R3 write.
    EXPECT_EQ(2, count);
    int32_t index = -1;
    mapper_chr_log_info(nullptr, &index);
    EXPECT_EQ(2, index);
    mapper_chr_log_info(nullptr, nullptr);
    mapper_mirroring_log_info(&count, &index);
    EXPECT_EQ(1, count);
    EXPECT_EQ(1, index);
    // The log accessors return the live arrays and no copy, so their contents change with later
    // writes.
    EXPECT_EQ(mapper_state.chr_log, mapper_chr_log());
    EXPECT_EQ(mapper_state.mirroring_log, mapper_mirroring_log());
}

}  // namespace
