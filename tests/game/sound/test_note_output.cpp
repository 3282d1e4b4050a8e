// Note output and pulse envelopes, entered on their own; the runaway-stream
// bound; the name stack and the audio output of whole frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "game/core/routines.h"
#include "runtime/apu.h"
#include "runtime/bus.h"
#include "runtime/ops.h"
#include "tests/game/sound/sound_harness.h"

// Drives the sound driver's routines on synthetic cartridge images and compares the APU writes
// they make, in order, with literal lists. The two fixtures build an image, load it and seed the
// driver's RAM; their helpers then set the CPU registers, run one routine and keep just the APU
// accesses from its bus trace. The later tests build their own images, and the last one checks the
// dispatch lists declared here against a written-out set of rows. State lives in the global CPU,
// RAM and bus, so tests end by resetting the runtime.
extern const DispatchList game_sound_song_start_dispatch;
extern const DispatchList game_sound_envelopes_dispatch;
extern const DispatchList game_sound_sequencer_dispatch;
extern const DispatchList game_sound_note_output_dispatch;

namespace test_note_output {
namespace {

using namespace soundtest;
using Writes = std::vector<BusAccess>;

// Tests here share one small data set: a table of note lengths at $BF27, a table of note periods
// at $BEA7 and a two-byte stream at $A000. A stream byte indexes the period table directly, so
// byte $10 reads the pair at $BEB7.
class NoteOutput : public ::testing::Test {
protected:
    void SetUp() override {
        InesBuilder image = driver_image();
        // Gives length index k the length k + 1, then the next lines replace entries 4 to 7 with
        // 16, 64, 65 and 0, the edge values that the triangle length rule is tried with.
        for (int k = 0; k < 16; ++k) image.put(0, static_cast<uint16_t>(0xBF27 + k), {static_cast<uint8_t>(k + 1)});
        image.put(0, 0xBF27 + 4, {16});
        image.put(0, 0xBF27 + 5, {64});
        image.put(0, 0xBF27 + 6, {65});
        image.put(0, 0xBF27 + 7, {0});
        image.put(0, 0xBEA7 + 0x10, {0x03, 0x55});  // note $10: period $355
        image.put(0, 0xBEA7 + 0x12, {0x02, 0x00});  // note $12: a rest
        // Byte 0 is what a length byte leads to: the note read right after it is $10, which leaves
        // the stream offset at 1.
        image.put(0, 0xA000, {0x10, 0x12});
        load(image, 0);
        // A song without streams: the step ends after the channel served.
        set_ram(game::MusicControlSetting, 0xB6);
        // The two pulses get different control and sweep values, so a write that used the other
        // channel's setting would show up in the comparison.
        set_ram(game::MusicControlSetting + 1, 0xF6);
        set_ram(game::MusicSweepSetting, 0x7F);
        set_ram(game::MusicSweepSetting + 1, 0x7E);
        set_ram(game::MusicSweepSetting + 2, 0x5A);
    }
    void TearDown() override { testsupport::reset_runtime(); }

    // The note output for channel ch and stream byte y; the step runs on to
    // its end (the other channels have no stream).
    static Writes note(int ch, uint8_t y) {
        cpu.x = static_cast<uint8_t>(ch);
        cpu.y = y;
        // Each channel owns four registers, so channel 2 gives offset 8 and its writes land at
        // $4008 to $400B.
        set_ram(game::MusicRegisterOffset, static_cast<uint8_t>(4 * ch));
        set_ram(game::MusicStreamOffset + ch, 0);
        set_ram(game::MusicDataPointer, 0x00);
        set_ram(game::MusicDataPointer + 1, 0xA0);
        // Whatever the step does after the note is in the trace too, so with an instrument set the
        // result can end with an envelope write.
        const Writes w = apu_writes(call(func_BB4C_b0));
        EXPECT_EQ(cpu.x, 1) << "the step ran on to its envelope steps";
        return w;
    }
};

// A setting with a nonzero low nibble gives that nibble ($55 gives $05), and one with just a high
// nibble gives $FF. Setting 0 takes the value from the note length n; the expected values fit 4 *
// (n - 1) in eight bits, held to $3C. Length 16 gives 60 = $3C, length 64 gives $FC and so $3C,
// length 65 gives $100, which wraps to 0, and length 0 wraps to $FC and again gives $3C.
TEST_F(NoteOutput, TriangleLengthRule) {
    struct Case {
        uint8_t setting, length_byte, want;
    };
    const Case cases[] = {{0x05, 0xB0, 0x05}, {0x05, 0xB5, 0x05}, {0x50, 0xB0, 0xFF}, {0x55, 0xB0, 0x05},
                          {0x00, 0xB0, 0x00}, {0x00, 0xB4, 0x3C}, {0x00, 0xB5, 0x3C}, {0x00, 0xB6, 0x00},
                          {0x00, 0xB7, 0x3C}};
    for (const Case& c : cases) {
        set_ram(0x062D, c.setting);
        set_ram(0x0630, 0x03);  // an instrument byte: the triangle writes its control all the same
        const Writes w = note(2, c.length_byte);
        EXPECT_EQ(ram(0x062A), c.want) << std::hex << int(c.setting) << " " << int(c.length_byte);
        // Stops the test on a wrong count, since the checks below index all four entries.
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[0], (BusAccess{'W', 0x4008, c.want}));
        EXPECT_EQ(w[1], (BusAccess{'W', 0x400A, 0x55}));
        // The period's high byte $03 is written with bit 3 set, giving $0B.
        EXPECT_EQ(w[2], (BusAccess{'W', 0x400B, 0x0B}));
        EXPECT_EQ(w[3], (BusAccess{'W', 0x4009, 0x5A})) << "$064A goes to $4009";
        EXPECT_EQ(ram(game::MusicStreamOffset + 2), 1) << "the note after the length byte";
    }
}

TEST_F(NoteOutput, NotesRestsAndHeldChannels) {
    // A pulse-2 note, then a rest: $10, and the shadow written again.
    Writes w = note(1, 0x10);
    EXPECT_EQ(w, (Writes{{'W', 0x4004, 0xF6}, {'W', 0x4006, 0x55}, {'W', 0x4007, 0x0B}, {'W', 0x4005, 0x7E}}));
    w = note(1, 0x12);
    // The rest changes the control value alone: its table entry has a low byte of 0, and the
    // period written is still $355 from the note before.
    EXPECT_EQ(w, (Writes{{'W', 0x4004, 0x10}, {'W', 0x4006, 0x55}, {'W', 0x4007, 0x0B}, {'W', 0x4005, 0x7E}}));
    EXPECT_EQ(ram(game::MusicNoteControl + 1), 0x10);
    // A triangle rest: $00.
    w = note(2, 0x12);
    EXPECT_EQ(w[0], (BusAccess{'W', 0x4008, 0x00}));
    // With an instrument no volume write, but the control byte is kept.
    set_ram(0x062E, 3);
    w = note(0, 0x10);
    ASSERT_EQ(w.size(), 4u);
    // The last entry is compared with itself, so this fixes the first three writes and their
    // order; the next line checks the address of the fourth, and its value is left open.
    EXPECT_EQ(w, (Writes{{'W', 0x4002, 0x55}, {'W', 0x4003, 0x0B}, {'W', 0x4001, 0x7F}, w[3]}));
    EXPECT_EQ(w[3].addr, 0x4000) << "the envelope step at the end of the step";
    EXPECT_EQ(ram(game::MusicNoteControl), 0xB6);
    // Without an instrument again, the note writes its control byte itself and the envelope step
    // adds nothing to the traces below.
    set_ram(0x062E, 0);
    // Held by an effect (EffectBusy = X + 1): shadow and counter only.
    for (uint8_t busy : {1, 2}) {
        // For channel 0 the holding value is 1, so 1 silences the note and 2, which belongs to
        // another channel, must let it through.
        set_ram(game::EffectBusy + 1, busy);
        // $33 and the zeroed shadow are markers: the held note must leave the first alone and
        // still replace the second with $55.
        set_ram(game::MusicNoteControl, 0x33);
        set_ram(game::ChannelPeriodShadow, 0);
        set_ram(game::MusicNoteLength, 7);
        w = note(0, 0x10);
        EXPECT_EQ(w.empty(), busy == 1) << int(busy);
        EXPECT_EQ(ram(game::ChannelPeriodShadow), 0x55);
        EXPECT_EQ(ram(game::MusicLengthCounter), 7);
        EXPECT_EQ(ram(game::MusicNoteControl), busy == 1 ? 0x33 : 0xB6);
        EXPECT_EQ(ram(game::EffectBusy + 1), busy);
    }
}

// A length byte, then the note it leads to: on the pulse channels the same
// writes as the note on its own, the volume only without an instrument.
TEST_F(NoteOutput, NoteAfterALengthByteOnThePulses) {
    for (int ch : {0, 1}) {
        for (uint8_t instrument : {0, 3}) {
            SCOPED_TRACE(ch * 16 + instrument);
            SetUp();
            set_ram(static_cast<uint16_t>(0x062E + ch), instrument);
            const Writes direct = note(ch, 0x10);
            // Runs the set-up again so that the second run starts from the same image and settings
            // as the first, and the two traces can be compared whole.
            SetUp();
            set_ram(static_cast<uint16_t>(0x062E + ch), instrument);
            const Writes after_length = note(ch, 0xB0);
            EXPECT_EQ(after_length, direct);
            ASSERT_FALSE(after_length.empty());
            // The volume register comes first when it is written at all; with an instrument the
            // first write is the period's low byte, two registers further on.
            EXPECT_EQ(after_length[0].addr == 0x4000 + 4 * ch, instrument == 0);
        }
    }
}

// An effect with any of bits 2 to 7 set keeps the noise channel, so $04 and $80 block the
// percussion while $00 and $02 do not. The length counter is reloaded to 9 either way, which keeps
// the channel in time with the song.
TEST_F(NoteOutput, PercussionGivesWayToNoiseEffects) {
    for (uint8_t effect : {0x00, 0x02, 0x04, 0x80}) {
        set_ram(game::SoundCurrent, effect);
        set_ram(game::MusicNoteLength + 3, 9);
        const Writes w = note(3, 0x20);
        if (effect & 0xFC) {
            EXPECT_TRUE(w.empty());
        } else {
            // The percussion's bytes $B250-$B252 of the synthetic bank.
            EXPECT_EQ(w, (Writes{{'W', 0x400C, set_byte(0, 0x50)},
                                 {'W', 0x400E, set_byte(0, 0x51)},
                                 {'W', 0x400F, set_byte(0, 0x52)}}));
        }
        EXPECT_EQ(ram(game::MusicLengthCounter + 3), 9);
    }
}

// Envelope step of one pulse channel.
class Envelopes : public ::testing::Test {
protected:
    void SetUp() override {
        InesBuilder image = driver_image();
        // Little-endian pointers: instrument 1 reads its envelope at $A000 and instrument 2 at
        // $A100.
        image.put(2, 0xBCE0, {0x00, 0xA0, 0x00, 0xA1});  // instruments 1 and 2
        image.put(2, 0xA000, {0x0E, 0x05, 0x0C, 0xF0});
        image.put(2, 0xA100, {0x0E, 0x03, 0xFF});
        load(image, 2);
        set_ram(game::MusicControlSetting, 0xB6);
        set_ram(game::MusicControlSetting + 1, 0x00);
    }
    void TearDown() override { testsupport::reset_runtime(); }
    static Writes step(int x) {
        cpu.x = static_cast<uint8_t>(x);
        return apu_writes(call(func_BA71_b2));
    }
};

// A plain byte is joined to the high nibble of the control value: $B6 with volume 5 gives $B5. $F0
// and $FF leave the step where it is, so they are read again on the next frame, while a rest
// writes $10 and still advances.
TEST_F(Envelopes, ByteKinds) {
    struct Case {
        int x;
        uint8_t instrument, step, note_control;
        Writes want;
        uint8_t step_after;
    };
    const Case cases[] = {
        {0, 1, 1, 0xB6, {{'W', 0x4000, 0xB5}}, 2},    // volume 5 with the song's duty bits
        {0, 1, 3, 0xB6, {{'W', 0x4000, 0x10}}, 3},    // mute: held
        {0, 1, 0, 0xB6, {{'W', 0x4000, 0xBE}}, 1},    // byte 0 after a wrap
        {0, 1, 1, 0x10, {{'W', 0x4000, 0x10}}, 2},    // a rest
        {0, 0, 1, 0xB6, {}, 1},                       // no instrument
        {0, 130, 1, 0xB6, {{'W', 0x4000, 0xB5}}, 2},  // above 128: entry 1
        {1, 2, 2, 0xF6, {{'W', 0x4004, 0x10}}, 2},    // end with control 0: $10
        {0, 2, 2, 0xB6, {{'W', 0x4000, 0xB6}}, 2},    // end: the control byte
    };
    for (const Case& c : cases) {
        // Every case sets instrument, step and note control afresh, so no case depends on the step
        // left by the one before.
        set_ram(static_cast<uint16_t>(0x062E + c.x), c.instrument);
        set_ram(static_cast<uint16_t>(game::MusicEnvelopeStep + c.x), c.step);
        set_ram(static_cast<uint16_t>(game::MusicNoteControl + c.x), c.note_control);
        EXPECT_EQ(step(c.x), c.want) << int(c.instrument) << " " << int(c.step);
        EXPECT_EQ(ram(static_cast<uint16_t>(game::MusicEnvelopeStep + c.x)), c.step_after);
    }
}

// The restore runs inside the first envelope step with an instrument,
// before its volume write; an effect holding the channel gets no volume.
TEST_F(Envelopes, RestoreBeforeTheVolume) {
    // The shadow is spaced like the registers, four bytes to a channel: bytes 0 and 1 are pulse
    // 1's period and bytes 4 and 5 pulse 2's. Distinct values show that bytes 2 and 3 are not
    // written.
    for (int k = 0; k < 6; ++k) set_ram(static_cast<uint16_t>(game::ChannelPeriodShadow + k), static_cast<uint8_t>(0x20 + k));
    set_ram(game::MusicSweepSetting, 0x7F);
    set_ram(game::MusicSweepSetting + 1, 0x7E);
    set_ram(game::MusicRegisterRestore, 2);
    set_ram(0x062E, 1);
    set_ram(game::MusicEnvelopeStep, 1);
    set_ram(game::MusicNoteControl, 0xB6);
    const Writes want = {{'W', 0x4001, 0x7F}, {'W', 0x4002, 0x20}, {'W', 0x4003, 0x21}, {'W', 0x4005, 0x7E},
                         {'W', 0x4006, 0x24}, {'W', 0x4007, 0x25}, {'W', 0x4000, 0xB5}};
    EXPECT_EQ(step(0), want);
    EXPECT_EQ(ram(game::MusicRegisterRestore), 0);
    // The restore is already used up here, so an empty trace shows that the effect blocks the
    // volume write.
    set_ram(game::EffectBusy + 1, 1);
    EXPECT_TRUE(step(0).empty());
    EXPECT_EQ(ram(game::MusicEnvelopeStep), 3) << "the step goes on under the effect";
}

// A stream that never reaches a note ends the song within its step, reported
// once.
TEST(MusicRunaway, LoopOnlyStreamsEndTheSong) {
    // Collected over both kinds and both calls of each, because the report must appear once in all
    // of them together.
    std::string err;
    for (int kind = 0; kind < 2; ++kind) {
        InesBuilder image = driver_image();
        // A whole page of the same loop command, so an eight-bit stream offset meets nothing else
        // even when it wraps.
        std::vector<uint8_t> stream(256, 0xC5);
        if (kind == 1) stream = {0xFF};
        image.put(0, 0xA000, stream);
        load(image, 0);
        set_ram(game::MusicChannelPointers + 1, 0xA0);
        set_ram(game::SoundCurrent + 5, 0x80);
        // A counter of 1 runs out in this step, which makes the driver read the stream at once.
        set_ram(game::MusicLengthCounter, 1);
        if (kind == 1) set_ram(game::MusicLoopCount, 1);  // an open loop from offset 0
        testsupport::capture_stderr();
        const Writes w = apu_writes(call(func_BC7B_b0));
        // A second step after the song has ended; its writes are ignored, but any further report
        // would be caught.
        apu_writes(call(func_BC7B_b0));
        err += testsupport::captured_stderr();
        EXPECT_EQ(ram(game::SoundCurrent + 5), 0) << kind;
        EXPECT_EQ(w.size(), 5u) << "the silence";
        testsupport::reset_runtime();
    }
    EXPECT_NE(err.find("[Sound]"), std::string::npos) << err;
    // The first and last match coincide for a single report, but also when there is none, so the
    // check above is needed as well.
    EXPECT_EQ(err.find("[Sound]"), err.rfind("[Sound]")) << "reported once: " << err;
}

int max_depth = 0;
// Samples the depth at each bus access, so the peak is that of the routines which touch the bus.
void watch_depth(char, uint16_t, uint8_t) { max_depth = std::max(max_depth, name_stack.depth); }

// A song on four channels through the NMI: every channel reads in one
// step, the name stack stays below 16 and comes back, and the audio
// processor sounds.
TEST(MusicFrames, FourChannelsThroughTheNmi) {
    testsupport::TempDir dir;
    InesBuilder image = driver_image();
    // The same song goes into banks 0 to 5, so the driver finds it in whichever of them is mapped.
    for (int bank = 0; bank <= 5; ++bank) {
        put_header(image, bank, 0xE6, table_of(0xE6), 0xBC6D, 0);
        put_header(image, bank, 0xE1, table_of(0xE1), 0xBC7B, 0);
        for (int n = 0; n < 8; ++n) put_table_word(image, bank, 0xE1, n, 0xBCD4);
        image.put(bank, 0xBC2A, {0x00});
        image.put(bank, 0xBD61, {0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xA1, 0x00, 0xA2, 0x00, 0xA3});
        for (int ch = 0; ch < 4; ++ch)
            image.put(bank, static_cast<uint16_t>(0xA000 + 0x100 * ch), {0xB0, 0xC0, 0x10, 0x12, 0xFF, 0x00});
        image.put(bank, 0xBF27, {8});
        // Both notes have a nonzero low byte here, so $12 sounds in this song, unlike in the note
        // output fixture. The noise channel reads the same stream bytes as offsets into the
        // percussion table at $B230.
        image.put(bank, 0xBEA7 + 0x10, {0x01, 0x40});
        image.put(bank, 0xBEA7 + 0x12, {0x00, 0xC0});
        image.put(bank, 0xB230 + 0x10, {0x3F, 0x04, 0x08});
        image.put(bank, 0xB230 + 0x12, {0x3F, 0x06, 0x08});
    }
    load(image, 3);
    cpu.ram[game::PpuCtrlShadow] = 0x90;
    // Enables both pulses, the triangle and the noise; with their bits clear in $4015 the channels
    // would stay silent.
    bus_write(0x4015, 0x0F);
    set_ram(0x0685, 0x80);
    const int depth = name_stack.depth;
    max_depth = 0;
    bus_observer = watch_depth;
    int loud = 0;
    int16_t samples[800];
    for (int f = 0; f < 20; ++f) {
        nmi_entry();
        apu_generate(samples, 800);
        // Counts samples that differ from the first of their frame, so a constant output level
        // does not count as sound. Twenty frames give 16000 samples, of which more than 1000 must
        // differ.
        for (int16_t s : samples) loud += s != samples[0];
    }
    bus_observer = nullptr;
    EXPECT_EQ(name_stack.depth, depth);
    EXPECT_LT(max_depth, 16);
    // Shows that the observer really saw nested routines; without it the upper bound would also
    // pass if nothing had been watched.
    EXPECT_GT(max_depth, depth + 4);
    EXPECT_GT(loud, 1000);
    EXPECT_EQ(ram(game::SoundCurrent + 5), 0x80);
    // Offset 4 is just past $B0, $C0, $10 and $12, so every channel has got as far as its second
    // note.
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(ram(static_cast<uint16_t>(game::MusicStreamOffset + ch)), 4) << ch;
    testsupport::reset_runtime();
}

std::string name_of(uint16_t addr, int bank) {
    char s[32];
    std::snprintf(s, sizeof s, "func_%04X_b%d", addr, bank);
    return s;
}

TEST(MusicDispatch, EveryEntryHasItsRowsOnce) {
    using Row = std::tuple<uint16_t, int, std::string>;
    std::set<Row> want;
    for (uint16_t addr : {0xBCAA, 0xBCBD, 0xBCD4, 0xBF62, 0xBA14, 0xB42C, 0xBA23, 0xBA38, 0xBA67, 0xBA71, 0xBAD5,
                          0xBB0C, 0xBAE3, 0xBAE0, 0xBACD, 0xBAD1, 0xB420, 0xBB4C, 0xBB67, 0xBB46, 0xBB49, 0xBBD8,
                          0xBBE7, 0xBBFD, 0xBC0E, 0xBC1C, 0xBC22})
        for (int bank = 0; bank <= 5; ++bank) want.insert({addr, bank, name_of(addr, bank)});
    for (uint16_t addr : {0xBCB9, 0xBCBB, 0xBCC6, 0xBCCA, 0xBCCE, 0xBCDA})
        for (int bank = 1; bank <= 5; ++bank) want.insert({addr, bank, name_of(addr, bank)});
    // Fixed rows answer for every bank but still carry a bank suffix in their names, _b0 here and
    // _b1 for the next four.
    want.insert({0xBC7B, DISPATCH_FIXED, "func_BC7B_b0"});
    for (uint16_t addr : {0xBCA7, 0xBCAD, 0xBCB0, 0xBCB3}) want.insert({addr, DISPATCH_FIXED, name_of(addr, 1)});
    // 27 addresses in six banks, 6 in five banks and 5 fixed rows: 162 + 30 + 5 = 197. An address
    // typed twice would vanish in the set and show up here.
    ASSERT_EQ(want.size(), 197u);

    std::set<Row> got;
    size_t rows = 0;
    for (const DispatchList* list : {&game_sound_song_start_dispatch, &game_sound_envelopes_dispatch,
                                     &game_sound_sequencer_dispatch, &game_sound_note_output_dispatch}) {
        for (size_t k = 0; k < list->count; ++k) {
            got.insert({list->entries[k].addr, list->entries[k].bank, list->entries[k].name});
            ++rows;
        }
    }
    // The set drops duplicates and the counter does not, so equal totals mean that no row is
    // listed twice.
    EXPECT_EQ(rows, got.size());
    EXPECT_EQ(got, want);
    // Counts over the whole program's lists, so a second row for the same address and bank
    // elsewhere would fail too.
    for (const Row& r : want) EXPECT_EQ(testsupport::program_rows_for(std::get<0>(r), std::get<1>(r)), 1);
    for (uint16_t addr : {0xBCB9, 0xBCBB, 0xBCC6, 0xBCCA, 0xBCCE, 0xBCDA})
        EXPECT_EQ(testsupport::program_rows_for(addr, 0), 0);
    // These addresses must have no row in any bank tried.
    for (uint16_t addr : {0xBA41, 0xBB22, 0xBC53, 0xBC64, 0xBC9E, 0xBCB6})
        for (int bank = -1; bank <= 5; ++bank) EXPECT_EQ(testsupport::program_rows_for(addr, bank), 0);
}

}  // namespace
}  // namespace test_note_output
