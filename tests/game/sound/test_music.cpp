// The music: song start, the stream sequencer against an independent model,
// the note output, the pulse envelopes and the runaway-stream bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "game/core/routines.h"
#include "runtime/apu.h"
#include "runtime/bus.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"
#include "tests/game/sound/music_model.h"
#include "tests/game/sound/sound_harness.h"

namespace {

using namespace soundtest;
using Writes = std::vector<BusAccess>;

constexpr uint8_t kSongHeaderOffset = 0x10;
constexpr uint8_t kLengths[16] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6, 2, 3, 1, 2, 4};

struct Song {
    uint8_t base = 0, repeat = 0, triangle = 0, ins1 = 0, ins2 = 0;
    std::array<std::vector<uint8_t>, 4> streams;
};

uint16_t stream_at(int ch) { return static_cast<uint16_t>(0xA000 + 0x100 * ch); }

// Banks 0-5: the song chain (restart header $E6 and songs 0-7 header $E1:
// every table word the start entry $BCD4, defaults $BC6D and $BC7B), song
// n's header at its own offset (only song 0's holds streams), streams at
// $A000 + $100 x channel, a length table, a period table with a rest at
// every tenth entry.
InesBuilder music_image(const Song& song) {
    InesBuilder image = driver_image();
    for (int bank = 0; bank <= 5; ++bank) {
        put_header(image, bank, 0xE6, table_of(0xE6), 0xBC6D, 0);
        put_header(image, bank, 0xE1, table_of(0xE1), 0xBC7B, 0);
        for (int n = 0; n < 8; ++n) {
            put_table_word(image, bank, 0xE6, n, 0xBCD4);
            put_table_word(image, bank, 0xE1, n, 0xBCD4);
        }
        for (int k = 0; k < 16; ++k)
            image.put(bank, static_cast<uint16_t>(0xBC2A + k), {static_cast<uint8_t>(kSongHeaderOffset + 13 * k)});
        std::vector<uint8_t> header = {song.base, song.repeat, song.triangle, song.ins1, song.ins2};
        for (int ch = 0; ch < 4; ++ch) {
            const uint16_t at = song.streams[ch].empty() ? 0 : stream_at(ch);
            header.push_back(static_cast<uint8_t>(at));
            header.push_back(static_cast<uint8_t>(at >> 8));
            if (!song.streams[ch].empty()) image.put(bank, at, song.streams[ch]);
        }
        image.put(bank, 0xBD61 + kSongHeaderOffset, header);
        for (int k = 0; k < 16; ++k) image.put(bank, static_cast<uint16_t>(0xBF27 + k), {kLengths[k]});
        for (int n = 0; n < 0x80; n += 2)
            image.put(bank, static_cast<uint16_t>(0xBEA7 + n),
                      {static_cast<uint8_t>(n & 7), static_cast<uint8_t>(n % 20 == 10 ? 0 : n * 3 + 1)});
    }
    return image;
}

class Music : public ::testing::Test {
protected:
    void TearDown() override { testsupport::reset_runtime(); }

    void boot(const Song& song, int bank = 0) {
        image_ = music_image(song);
        bank_ = bank;
        load(image_, bank);
        model_ = MusicModel{};
        model_.rom = [this](uint16_t a) {
            return image_.prg[static_cast<size_t>(bank_) * 0x4000 + (a - 0x8000)];
        };
    }

    // One frame through the frame entry; the audio writes but $4017.
    static Writes frame() {
        static const RoutineFn entries[6] = {func_B3E4_b0, func_B3E4_b1, func_B3E4_b2,
                                             func_B3E4_b3, func_B3E4_b4, func_B3E4_b5};
        Writes w = apu_writes(call(entries[mapper_bank()]));
        w.erase(std::remove_if(w.begin(), w.end(), [](const BusAccess& a) { return a.addr == 0x4017; }), w.end());
        return w;
    }
    static int mapper_bank();

    // The model's frame with a request of $0685.
    Writes model_frame(uint8_t request) {
        model_.writes.clear();
        auto number = [](uint8_t mask) {
            int n = 0;
            while (!(mask & 0x80)) mask = static_cast<uint8_t>(mask << 1), ++n;
            return static_cast<uint8_t>(n);
        };
        if (model_.restart_mask)
            model_.start(model_.restart_mask, number(model_.restart_mask), 0xB6, 0xF6);
        else if (request)
            model_.start(request, number(request), 0xB6, 0xF6);
        else if (model_.current[5])
            model_.step();
        return model_.writes;
    }

    // Runs the song from a request of mask $80 for the given frames and
    // compares every frame with the model.
    void play_against_model(int frames) {
        for (int f = 0; f < frames; ++f) {
            const uint8_t request = f == 0 ? 0x80 : 0;
            set_ram(0x0685, request);
            const Writes got = frame();
            const Writes want = model_frame(request);
            ASSERT_EQ(got, want) << "frame " << f;
        }
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(ram(static_cast<uint16_t>(game::MusicStreamOffset + ch)), model_.stream_offset[ch]);
            EXPECT_EQ(ram(static_cast<uint16_t>(game::MusicLengthCounter + ch)), model_.length_counter[ch]);
        }
    }

    InesBuilder image_;
    int bank_ = 0;
    MusicModel model_;
    testsupport::TempDir dir_;
};

int Music::mapper_bank() { return mapper_state.current_bank; }

// Pulse-1 notes: the period low byte that each note byte writes.
uint8_t low_of(uint8_t note) { return static_cast<uint8_t>(note * 3 + 1); }

std::vector<uint8_t> pulse1_lows(const Writes& w) {
    std::vector<uint8_t> lows;
    for (const BusAccess& a : w)
        if (a.addr == 0x4002) lows.push_back(a.value);
    return lows;
}

// Loop commands, wraps and lengths on pulse 1, frame by frame against the
// model; notes A, B, C are $02, $04, $06 with length 1 ($B0).
TEST_F(Music, StreamsMatchTheModel) {
    const uint8_t A = 0x02, B = 0x04, C = 0x06;
    std::vector<uint8_t> loop_at_ff = {0xB0, A, 0xFF};
    while (loop_at_ff.size() < 0xFF) loop_at_ff.push_back(B);
    loop_at_ff.push_back(0xC2);
    std::vector<uint8_t> wrap = {0xB0};
    for (int k = 1; k < 256; ++k) wrap.push_back(static_cast<uint8_t>(2 + 2 * (k % 60)));
    // An empty 256-pass loop (257 loop commands) before each of 85 notes,
    // wrapping at 256 bytes: 300 steps read far more loop commands than the
    // bound allows one step, so the count has to start afresh every step.
    std::vector<uint8_t> looped_notes = {0xB0};
    for (int k = 0; k < 85; ++k)
        looped_notes.insert(looped_notes.end(), {0xC0, 0xFF, static_cast<uint8_t>(2 + 2 * (k % 60))});
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        int frames;
        uint8_t repeat = 0;
    };
    const Case cases[] = {
        {"three passes", {0xB0, C, 0xC3, A, B, 0xFF, C, 0x00}, 12},
        {"one pass", {0xB0, C, 0xC1, A, 0xFF, B, 0x00}, 5},
        {"256 passes", {0xB0, C, 0xC0, A, 0xFF, B, 0x00}, 262},
        {"nested start", {0xB0, C, 0xC2, A, 0xC3, B, 0xFF, C, 0x00}, 10},
        {"lone end", {0xB0, C, 0xFF, A, B, 0x00}, 5},
        {"loop start at $FF", loop_at_ff, 700},
        {"offset wrap", wrap, 300},
        {"length 0", {0xB8, A, 0xB0, B, 0x00}, 300},
        // 514 loop commands in one step, then the note in the start frame.
        {"two empty 256-pass loops", {0xC0, 0xFF, 0xC0, 0xFF, 0xB0, 0x10, 0x00}, 3},
        {"empty 256-pass loop before every note", looped_notes, 300},
        // One loop command in every frame, restarted for ever.
        {"repeating lone end", {0xFF, 0x00}, 600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.repeat = c.repeat;
        song.streams[0] = c.stream;
        if (std::string(c.name) == "length 0") {
            boot(song);
            image_.put(0, 0xBF27 + 8, {0});
            load(image_, 0);
        } else {
            boot(song);
        }
        play_against_model(c.frames);
    }
}

TEST_F(Music, ThreePassLoopPlaysItsBodyThreeTimes) {
    Song song;
    song.streams[0] = {0xB0, 0x08, 0xC3, 0x02, 0x04, 0xFF, 0x06, 0x00};
    boot(song);
    std::vector<uint8_t> lows;
    for (int f = 0; f < 9; ++f) {
        set_ram(0x0685, f == 0 ? 0x80 : 0);
        const auto l = pulse1_lows(frame());
        lows.insert(lows.end(), l.begin(), l.end());
    }
    const uint8_t a = low_of(2), b = low_of(4), c = low_of(6);
    EXPECT_EQ(lows, (std::vector<uint8_t>{low_of(8), a, b, a, b, a, b, c}));
    EXPECT_EQ(ram(game::SoundCurrent + 5), 0) << "the end byte stops the song";
}

// Generated songs on all four channels, with and without repeat.
TEST_F(Music, GeneratedSongsMatchTheModel) {
    std::mt19937 rng(1234);
    auto note = [&] { return static_cast<uint8_t>(2 + 2 * (rng() % 0x3F)); };
    for (int round = 0; round < 12; ++round) {
        Song song;
        song.base = static_cast<uint8_t>(rng() % 4);
        song.repeat = static_cast<uint8_t>(round % 2);
        song.triangle = std::array<uint8_t, 4>{0x00, 0x05, 0x50, 0x00}[rng() % 4];
        for (int ch = 0; ch < 4; ++ch) {
            if (rng() % 5 == 0) continue;  // no stream
            std::vector<uint8_t>& s = song.streams[ch];
            s.push_back(static_cast<uint8_t>(0xB0 | rng() % 12));
            s.push_back(note());
            while (s.size() < 60 + rng() % 60) {
                switch (rng() % 5) {
                    case 0:
                        s.push_back(static_cast<uint8_t>(0xB0 | rng() % 12));
                        s.push_back(note());
                        break;
                    case 1: {
                        s.push_back(static_cast<uint8_t>(0xC1 + rng() % 4));
                        const int n = 1 + static_cast<int>(rng() % 3);
                        for (int k = 0; k < n; ++k) s.push_back(note());
                        s.push_back(0xFF);
                        break;
                    }
                    default:
                        s.push_back(note());
                }
            }
            s.push_back(0x00);
        }
        if (song.streams[0].empty()) song.streams[0] = {0xB1, 0x02, 0x00};
        SCOPED_TRACE(round);
        boot(song, round % 6);
        play_against_model(400);
    }
}

// Song start: the same mask restarts and keeps the effects; another mask
// cuts them and silences first. The header copy wraps its index.
TEST_F(Music, StartKeepsEffectsOnlyForTheSameSong) {
    Song song;
    for (int ch = 0; ch < 4; ++ch) song.streams[ch] = {0xB0, static_cast<uint8_t>(2 + 2 * ch), 0x00};
    for (uint8_t playing : {0x80, 0x40}) {
        boot(song);
        set_ram(game::SoundCurrent + 5, playing);
        set_ram(game::SoundCurrent + 1, 0x08);
        set_ram(game::EffectBusy + 1, 1);
        set_ram(game::SongRestartMask, 0);
        set_ram(0x0685, 0x80);
        const Writes w = frame();
        ASSERT_FALSE(w.empty());
        if (playing == 0x80) {
            EXPECT_EQ(ram(game::SoundCurrent + 1), 0x08);
            EXPECT_EQ(ram(game::EffectBusy + 1), 1);
            EXPECT_NE(w[0], (BusAccess{'W', 0x4000, 0x10}));
        } else {
            EXPECT_EQ(ram(game::SoundCurrent + 1), 0);
            EXPECT_EQ(ram(game::EffectBusy + 1), 0);
            const Writes silence = {{'W', 0x4000, 0x10}, {'W', 0x4004, 0x10}, {'W', 0x400C, 0x10},
                                    {'W', 0x4008, 0x00}, {'W', 0x4011, 0x00}};
            EXPECT_TRUE(std::equal(silence.begin(), silence.end(), w.begin()));
        }
        EXPECT_EQ(ram(game::SoundCurrent + 5), 0x80);
        // Every channel read in the start frame, pulse 1 first, noise last.
        auto last = [&](uint16_t addr) {
            int at = -1;
            for (size_t k = 0; k < w.size(); ++k)
                if (w[k].addr == addr) at = static_cast<int>(k);
            return at;
        };
        if (playing == 0x80) {
            EXPECT_EQ(last(0x4002), -1) << "pulse 1 stays with its effect";
            continue;
        }
        EXPECT_LT(5, last(0x4002));
        EXPECT_LT(last(0x4002), last(0x4006));
        EXPECT_LT(last(0x4006), last(0x400A));
        EXPECT_LT(last(0x400A), last(0x400C));
    }
    // Header index $F8 + 13 wraps to the start of the header table.
    boot(song);
    for (int k = 0; k < 16; ++k) image_.put(0, static_cast<uint16_t>(0xBC2A + k), {0xF8});
    for (int k = 0; k < 13; ++k)
        image_.put(0, static_cast<uint16_t>(0xBD61 + static_cast<uint8_t>(0xF8 + k)), {static_cast<uint8_t>(0x40 + k)});
    load(image_, 0);
    set_ram(game::SongNumber, 3);
    set_ram(game::CurrentRequest, 0x10);
    call(func_BF62_b0);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(ram(static_cast<uint16_t>(game::SongHeader + k)), 0x40 + k) << k;
}

// $00 on pulse 2: pulse 1 has played, the triangle is not counted down and
// the envelopes do not run; with the repeat flag the song starts again in
// the next frame.
TEST_F(Music, EndOnPulseTwoStopsTheStep) {
    Song song;
    song.repeat = 1;
    song.ins1 = 1;
    song.streams[0] = {0xB0, 0x02, 0x04, 0x00};
    song.streams[1] = {0x00};
    song.streams[2] = {0xB0, 0x06, 0x00};
    boot(song);
    for (int bank = 0; bank <= 5; ++bank) image_.put(bank, 0xBCE0, {0x00, 0xA8});
    image_.put(0, 0xA801, {0x07, 0x07});
    load(image_, 0);
    set_ram(0x0685, 0x80);
    const Writes w = frame();
    EXPECT_EQ(std::count_if(w.begin() + 5, w.end(), [](const BusAccess& a) { return a.addr == 0x4000; }), 0)
        << "after the silence: instrument 1 gives no note volume, and no envelope step runs";
    EXPECT_EQ(pulse1_lows(w).size(), 1u);
    EXPECT_EQ(ram(game::MusicLengthCounter + 2), 1) << "triangle not counted down";
    EXPECT_EQ(ram(game::SongRestartMask), 0x80);
    EXPECT_EQ(ram(game::MusicRegisterOffset), 4);
    set_ram(game::SoundCurrent + 1, 0x04);  // an effect keeps running over the restart
    const Writes again = frame();
    EXPECT_EQ(pulse1_lows(again), (std::vector<uint8_t>{low_of(2)})) << "restarted from its first note";
    EXPECT_EQ(ram(game::SoundCurrent + 1), 0x04);
    EXPECT_EQ(ram(game::SongRestartMask), 0x80) << "and pulse 2 ends it again";
}

}  // namespace
