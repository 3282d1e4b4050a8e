// The frame entry, the request stanzas and the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/core/routines.h"
#include "runtime/ops.h"
#include "tests/game/sound/sound_harness.h"

namespace {

using namespace soundtest;

// Exercises the driver's frame entry, its request stanzas and its decoder from the outside. A test
// loads a built ROM image with one bank selected, writes request bytes and flags into RAM, calls a
// translated routine and then checks the recorded bus accesses, the RAM, the CPU registers or the
// captured output. Tests that need their own tables edit the image before loading it, and RAM is
// set after the load. CPU, RAM and dispatch rows are global state shared by the tests, so the
// teardown resets the runtime between them.
class FrameEntry : public ::testing::Test {
protected:
    void TearDown() override { testsupport::reset_runtime(); }
    static void set_requests(std::array<uint8_t, 6> r) {
        for (int k = 0; k < 6; ++k) set_ram(static_cast<uint16_t>(game::SoundRequests + k), r[k]);
    }
    static std::array<uint8_t, 6> requests() {
        std::array<uint8_t, 6> r{};
        for (int k = 0; k < 6; ++k) r[k] = ram(static_cast<uint16_t>(game::SoundRequests + k));
        return r;
    }
    testsupport::TempDir dir_;
};

// Indexed by bank number, so the entry called has to match the bank passed to load.
const RoutineFn kFrameEntry[6] = {func_B3E4_b0, func_B3E4_b1, func_B3E4_b2,
                                  func_B3E4_b3, func_B3E4_b4, func_B3E4_b5};

TEST_F(FrameEntry, WritesTheFrameCounterFirstAndClearsEveryRequest) {
    for (int bank = 0; bank <= 5; ++bank) {
        load(driver_image(), bank);
        // All six bytes are nonzero, so a request that the frame fails to clear shows up in the
        // comparison below.
        set_requests({0xFE, 0xFF, 0x80, 0x7F, 0x01, 0x20});
        set_ram(game::PauseSoundStarted, 1);
        const auto r = call(kFrameEntry[bank]);
        ASSERT_FALSE(r.empty());
        // r is the access list before apu_writes filters it, so the check covers whatever is
        // recorded first, not just the first audio write.
        EXPECT_EQ(r[0], (BusAccess{'W', 0x4017, 0xC0})) << bank;
        EXPECT_EQ(requests(), (std::array<uint8_t, 6>{})) << bank;
        EXPECT_EQ(ram(game::PauseSoundStarted), 0);
        EXPECT_EQ(ram(game::SongNumber), 0xFF) << "the restart stanza runs last, with a zero mask";
    }
}

// Songs 8-15 through $0684, 0-7 through the restart mask.
TEST_F(FrameEntry, SongStanzasNumberTheSong) {
    load(driver_image(), 2);
    set_requests({0x00, 0x00, 0x00, 0x00, 0x20, 0x00});  // song 10 through $0684
    call(func_B3E4_b2);
    EXPECT_EQ(ram(game::SongNumber), 0xFF) << "the restart stanza runs last, with a zero mask";
    // The $0684 stanza alone.
    set_ram(0x0684, 0x20);
    call(func_B37B_b2);
    // The number counts from the top bit: $20 is bit 5, which gives 2, and this stanza adds 8 to
    // make 10.
    EXPECT_EQ(ram(game::SongNumber), 10);
    EXPECT_EQ(ram(game::CurrentRequest), 0x20);
    set_ram(0x0684, 0x00);
    call(func_B37B_b2);
    // An empty mask leaves $FF as the number, and the added 8 wraps in the byte: $FF + $08 = $107,
    // stored as $07.
    EXPECT_EQ(ram(game::SongNumber), 7) << "$FF + 8";
    set_ram(game::SongRestartMask, 0x20);
    call(func_BC66_b2);
    EXPECT_EQ(ram(game::SongNumber), 2) << "a restart adds no 8";
}

TEST_F(FrameEntry, ResetRequestIsServedEvenInThePause) {
    load(driver_image(), 1);
    set_ram(game::GameState, 5);
    // $03 in the first byte is the request served here. PauseSoundFigure puts $02 there in the
    // same game state and expects it to wait. The other five are nonzero to show that they are
    // dropped as well.
    set_requests({0x03, 0x11, 0x22, 0x33, 0x44, 0x55});
    for (int k = 0; k < 6; ++k) set_ram(static_cast<uint16_t>(game::SoundCurrent + k), 0x40);
    set_ram(game::PauseSoundStarted, 1);
    const auto w = apu_writes(call(func_B3E4_b1));
    EXPECT_EQ(requests(), (std::array<uint8_t, 6>{}));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ram(static_cast<uint16_t>(game::SoundCurrent + k)), 0);
    EXPECT_EQ(ram(game::PauseSoundStarted), 0);
    const std::vector<BusAccess> want = {{'W', 0x4017, 0xC0}, {'W', 0x4000, 0x10}, {'W', 0x4004, 0x10},
                                         {'W', 0x400C, 0x10}, {'W', 0x4008, 0x00}, {'W', 0x4011, 0x00}};
    // Comparing the whole list fixes the order too: $4017 comes first, then the five silencing
    // writes, with nothing after them.
    EXPECT_EQ(w, want);
}

// Paused frames: silence on frame 0, the figure of $B23D on frames 4, 8,
// 12 and 16, nothing from 18 on; the requests wait for the pause to end.
TEST_F(FrameEntry, PauseSoundFigure) {
    load(driver_image(), 4);
    set_ram(game::GameState, 5);
    set_requests({0x02, 0, 0, 0x04, 0, 0});
    std::vector<int> note_frames;
    for (int frame = 0; frame < 24; ++frame) {
        const auto w = apu_writes(call(func_B3E4_b4));
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0], (BusAccess{'W', 0x4017, 0xC0}));
        if (frame == 0) {
            EXPECT_EQ(w.size(), 6u) << "$4017 and the silence";
        }
        // Five writes mean $4017 plus the four pulse 1 registers, so the size alone marks a note
        // frame. The list of frames is checked after the loop, which catches a note that is
        // missing or comes at the wrong time.
        if (w.size() == 5) {
            note_frames.push_back(frame);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(w[1 + k], (BusAccess{'W', static_cast<uint16_t>(0x4000 + k),
                                               set_byte(4, 0x3D + k)}));
        } else if (frame > 0) {
            EXPECT_EQ(w.size(), 1u) << frame;
        }
        // The timer equals the frame number until it stops at 18: frame 17 leaves 17, and frame 23
        // still leaves 18. Running to 24 frames proves that it holds there and starts no second
        // figure.
        EXPECT_EQ(ram(game::PauseSoundTimer), std::min(frame, 18)) << frame;
    }
    EXPECT_EQ(note_frames, (std::vector<int>{4, 8, 12, 16}));
    EXPECT_EQ(requests(), (std::array<uint8_t, 6>{0x02, 0, 0, 0x04, 0, 0}));
    // Outside game state 5, a single frame must both drop the pause flag and use up the requests
    // held back until now.
    set_ram(game::GameState, 3);
    call(func_B3E4_b4);
    EXPECT_EQ(ram(game::PauseSoundStarted), 0);
    EXPECT_EQ(requests(), (std::array<uint8_t, 6>{}));
}

// The decoder: the word of the highest set bit, or the default.
TEST_F(FrameEntry, DecoderPicksTheHighestSetBit) {
    InesBuilder image = driver_image();
    // Entry n holds $9100 + n, so the address found tells which entry the decoder picked.
    for (int n = 0; n < 8; ++n) put_table_word(image, 3, 0xC3, n, static_cast<uint16_t>(0x9100 + n));
    put_header(image, 3, 0xC3, table_of(0xC3), 0x9A00, 2);
    load(image, 3);
    struct Case {
        uint8_t mask;
        uint16_t target;
        uint8_t y;
    };
    // Bit 7 belongs to entry 0 and bit 0 to entry 7. $81 has both set and takes entry 0. Y ends at
    // 2n + 1, the high byte of the chosen word: 7 for $10, which is entry 3. With no bit set, Y
    // ends at $10, just past the eight words.
    for (const Case& c : {Case{0x81, 0x9100, 1}, Case{0x01, 0x9107, 15}, Case{0x10, 0x9103, 7},
                          Case{0x00, 0x9A00, 0x10}}) {
        cpu.a = c.mask;
        cpu.x = 0xC3;
        call(func_B4ED_b3);
        EXPECT_EQ(bus_read_zp_word(0xE2), c.target) << int(c.mask);
        EXPECT_EQ(bus_read_zp_word(0xE0), table_of(0xC3));
        EXPECT_EQ(bus_read_zp_word(0xE4), 0xB2C3);
        EXPECT_EQ(ram(game::SoundChannelIndex), 2);
        EXPECT_EQ(ram(game::CurrentRequest), c.mask);
        // A and X must come back unchanged, and carry is set even for an empty mask. Only Z tells
        // the empty mask apart.
        EXPECT_EQ(cpu.a, c.mask);
        EXPECT_EQ(cpu.x, 0xC3);
        EXPECT_EQ(cpu.y, c.y);
        EXPECT_EQ(cpu.c, 1);
        EXPECT_EQ(cpu.z, c.mask == 0);
    }
}

// Routines at the words of the request tables, each recording its number:
// header h's entry n is 8 h + n, its default 80 + h.
std::vector<int> served;
// Each number instantiates a separate function, so a plain function pointer in a dispatch row is
// enough to identify the word that was followed.
template <int I>
void table_probe() {
    ROUTINE();
    served.push_back(I);
    return rts();
}
constexpr uint16_t kProbeBase = 0x9200;
// Makes one row per index, two bytes apart to match the words put in the tables: index 80, the
// default of header 0, lies at $9200 + 160 = $92A0.
template <size_t... I>
std::vector<DispatchEntry> probe_rows(std::index_sequence<I...>) {
    return {DispatchEntry{static_cast<uint16_t>(kProbeBase + 2 * I), DISPATCH_FIXED, table_probe<static_cast<int>(I)>,
                          "table_probe"}...};
}

// Each stanza serves its byte through its header: the word of the highest
// set bit, or the header's default for none. The request bytes and the
// playing bytes hold distinct values, so a stanza that reads another shows.
TEST_F(FrameEntry, EachStanzaServesItsByteThroughItsHeader) {
    InesBuilder image = driver_image();
    // The numbering has room for ten headers. An eleventh would give its first entry the number
    // 80, which is already the default of header 0.
    for (size_t h = 0; h < std::size(kHeaders); ++h) {
        const uint16_t table = table_of(kHeaders[h]);
        for (int n = 0; n < 8; ++n)
            put_word(image, 3, static_cast<uint16_t>(table + 2 * n), static_cast<uint16_t>(kProbeBase + 2 * (8 * h + n)));
        // The default word sits two bytes into the header.
        put_word(image, 3, static_cast<uint16_t>(0xB200 + kHeaders[h] + 2),
                 static_cast<uint16_t>(kProbeBase + 2 * (80 + h)));
    }
    struct Stanza {
        RoutineFn fn;
        const char* name;
        uint16_t byte;
        int header;  // index in kHeaders
    };
    // Some of these functions are the bank 0 versions, yet bank 3 is loaded and only its tables
    // hold the probe words, so they have to read the tables of the mapped bank.
    const Stanza stanzas[] = {
        {func_B34B_b3, "B34B", 0x0680, 0}, {func_B352_b0, "B352", 0x0688, 1},
        {func_B359_b3, "B359", 0x0681, 2}, {func_B360_b0, "B360", 0x0689, 3},
        {func_B36D_b3, "B36D", 0x0683, 4}, {func_B374_b0, "B374", 0x068B, 5},
        {func_B37B_b3, "B37B", 0x0684, 6}, {func_BC6D_b0, "BC6D", 0x0685, 8},
        {func_BC66_b3, "BC66", game::SongRestartMask, 9},
    };
    for (const Stanza& st : stanzas) {
        // Bit -1 stands for an empty request byte, which must lead to the default.
        for (int bit = -1; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << st.name << " bit " << bit);
            load(image, 3);
            testsupport::use_dispatch_entries(testsupport::program_rows_with(probe_rows(std::make_index_sequence<90>())));
            const uint16_t bytes[] = {0x0680, 0x0681, 0x0682, 0x0683, 0x0684, 0x0685,
                                      0x0688, 0x0689, 0x068A, 0x068B, game::SongRestartMask};
            // The eleven values run from $13 to $F9 without overflowing. None is zero or a single
            // bit, so CurrentRequest gives away a stanza that read the wrong byte. The tested byte
            // is overwritten afterwards.
            for (size_t k = 0; k < std::size(bytes); ++k) set_ram(bytes[k], static_cast<uint8_t>(0x13 + 0x17 * k));
            set_ram(st.byte, bit < 0 ? 0x00 : static_cast<uint8_t>(1 << bit));
            served.clear();
            call(st.fn);
            // Bit 5 through header 2 expects 16 + 2 = 18, and an empty byte there expects 82. The
            // list must hold that one number, so a second dispatch fails as well.
            EXPECT_EQ(served, std::vector<int>{bit < 0 ? 80 + st.header : 8 * st.header + 7 - bit});
            EXPECT_EQ(ram(game::CurrentRequest), bit < 0 ? 0x00 : 1 << bit);
        }
    }
}

// A table word without a translation: one miss, the frame entry leaves
// through its stack check and the requests stay.
TEST_F(FrameEntry, UntranslatedTableWordLeavesTheRequests) {
    InesBuilder image = driver_image();
    // Entry 0 belongs to bit 7, which the $80 in the first request byte selects.
    put_table_word(image, 0, 0xB9, 0, 0x9000);
    load(image, 0);
    set_requests({0x80, 0x01, 0, 0, 0, 0});
    testsupport::capture_stdout();
    const uint8_t s = cpu.s;
    const bool failed = call_from(0xC103, func_FFD8);
    const std::string out = testsupport::captured_stdout();
    EXPECT_TRUE(failed);
    EXPECT_EQ(cpu.s, static_cast<uint8_t>(s - 4)) << "the two return addresses stay";
    // Equal first and last positions mean the line does not repeat, but they are also equal when
    // it is absent, so the next check is needed as well.
    EXPECT_EQ(out.find("MISS: no func for $9000"), out.rfind("MISS: no func for $9000"));
    EXPECT_NE(out.find("MISS: no func for $9000"), std::string::npos) << out;
    EXPECT_EQ(requests(), (std::array<uint8_t, 6>{0x80, 0x01, 0, 0, 0, 0}));
}

// Banks without the driver: bank 6 has a BRK at $B3E7, which ends the path
// without a return; bank 7 has nothing, and the miss counts as the driver's
// return.
TEST_F(FrameEntry, BanksWithoutTheDriver) {
    for (int bank : {6, 7}) {
        load(driver_image(), bank);
        testsupport::capture_stdout();
        const uint8_t s = cpu.s;
        std::vector<BusAccess> accesses;
        const bool failed = call_from(0xC103, func_FFD8, &accesses);
        const auto w = apu_writes(accesses);
        const std::string out = testsupport::captured_stdout();
        EXPECT_EQ(failed, bank == 6) << bank;
        // The stack is compared only for bank 7, where the miss acts as a return. In bank 6 the
        // path ends before any return.
        if (bank == 7) {
            EXPECT_EQ(cpu.s, s);
        }
        EXPECT_TRUE(w.empty()) << bank;
        const std::string line = bank == 6 ? "[BRK] executed at $B3E7 bank=6" : "MISS: no func for $B3E4 bank=7";
        EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_EQ(out.find(line), out.rfind(line)) << out;
    }
}

// Stanza A's default word leads back to stanza A: the chain is cut after 64
// nested jumps, once reported, and the frame still clears its requests.
TEST_F(FrameEntry, EndlessChainOfDefaultWordsIsCut) {
    InesBuilder image = driver_image();
    put_header(image, 5, 0xB9, table_of(0xB9), 0xB34B, 0);
    load(image, 5);
    // The zero first byte selects the default word and so enters the loop. The $04 after it shows
    // that the clearing still happens.
    set_requests({0x00, 0x04, 0, 0, 0, 0});
    testsupport::capture_stderr();
    call(func_B3E4_b5);
    // A second frame runs into the same loop, but the report may appear only once over both
    // frames.
    call(func_B3E4_b5);
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(requests(), (std::array<uint8_t, 6>{}));
    EXPECT_NE(err.find("[Sound]"), std::string::npos) << err;
    EXPECT_EQ(err.find("[Sound]"), err.rfind("[Sound]")) << err;
}

}  // namespace
