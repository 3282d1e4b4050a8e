// The boot image. Everything not listed here is 0. The translated routines
// are native code; the image holds only the data tables they read through the
// bus, so the image is a set of tables, each written in the format the game's
// routines expect (named at each table).
//
// Banks: 0 the title program's data and the world map, 1 the one area (all
// five area numbers lead to it), 2-5 unused area banks (sound headers only),
// 6 the graphics items' bytes, 7 the fixed bank's tables.
#include "tests/support/boot_image.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

constexpr int FIXED = 7;
constexpr int TITLE = 0;
constexpr int AREA = boot::AREA_BANK;
constexpr int GRAPHICS = 6;

std::vector<uint8_t> words(std::initializer_list<uint16_t> list) {
    std::vector<uint8_t> out;
    for (uint16_t w : list) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

std::vector<uint8_t> repeat_word(uint16_t w, int n) {
    std::vector<uint8_t> out;
    for (int k = 0; k < n; ++k) out.insert(out.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    return out;
}

// One CHR ROM bank: tile t has the pattern of its own number (plane 0 rows
// are t and its complement, plane 1 rows are t rotated), so every tile and
// palette shows. Tiles 0 and $FF (free space, the name-table fill) are
// blank, so sprites, which the game puts behind the background, show.
void test_pattern(InesBuilder& b) {
    b.chr.assign(8192, 0);
    for (int t = 0; t < 512; ++t)
        for (int row = 0; row < 8; ++row) {
            const uint8_t n = static_cast<uint8_t>(t);
            if (n == 0 || n == 0xFF) continue;
            b.chr[t * 16 + row] = static_cast<uint8_t>(row & 1 ? n : ~n);
            b.chr[t * 16 + 8 + row] = static_cast<uint8_t>((n << (row & 7)) | (n >> (8 - (row & 7))));
        }
}

// Fixed bank.
void fixed_bank_tables(InesBuilder& b) {
    // Per-bank table at $C51F (bank switching: one mode-switch address per
    // PRG bank). Bank 0 enters the title program; banks 1-5 enter the game.
    b.put(FIXED, 0xC51F, words({0xC531, 0xC552, 0xC583, 0xC590, 0xC5B6, 0xC5C3}));

    // Graphics items at $C6E0, 29 records of 7 bytes (bank, source, PPU
    // target, count). With CHR ROM the copies land nowhere; each copies the
    // 16 bytes of one tile so the loaders run their loops briefly.
    std::vector<uint8_t> items;
    for (int k = 0; k < 29; ++k) {
        const uint16_t target = static_cast<uint16_t>(k * 16);
        items.insert(items.end(), {GRAPHICS, 0x00, 0x80, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8),
                                   16, 0});
    }
    b.put(FIXED, 0xC6E0, items);

    // Start-sequence step table bytes (indexed by the player's status from
    // $C9FF): status 20 steps at slow-timer 30, status 21 at 20.
    b.put(FIXED, 0xCA13, {30, 20});

    // Player tables: the new status by direction index (Right, Left, Down,
    // Up) at $CC87: run, run, reduced height, aim up; the running
    // animation starts at $CCBE; the horizontal drive by facing at $CCC0.
    b.put(FIXED, 0xCC87, {1, 1, 3, 4});
    b.put(FIXED, 0xCCBE, {0x00, 0x08, 0x30, 0xD0});

    // Shot tables: the forward shot's start column offsets at $D26F and
    // its speed by facing at $D273 (right, left); the upward shot's start
    // offsets at $D2E7 (column by facing) and $D2E9 (row).
    b.put(FIXED, 0xD26F, {0x0C, 0xF4, 0x08, 0xF8, 0x04, 0xFC});
    b.put(FIXED, 0xD2E7, {0x04, 0xFC, 0xF0, 0xF0});

    // AreaToBankTable at $CA30: area 0-4 -> bank 1 (bank + 1).
    b.put(FIXED, 0xCA30, {AREA + 1, AREA + 1, AREA + 1, AREA + 1, AREA + 1});

    // Room builder's fixed tables: block tile offsets, attribute masks and
    // attribute fills.
    b.put(FIXED, 0xEF9A, {0x21, 0x20, 0x01, 0x00});
    b.put(FIXED, 0xEFF4, {0xFC, 0xF3, 0xCF, 0x3F});
    b.put(FIXED, 0xF018, {0x00, 0x55, 0xAA, 0xFF});

    // Tile-block sequences of the auxiliary objects at $FF86: each ends at
    // once ($FE); their start delays at $FE79.
    b.put(FIXED, 0xFF86, std::vector<uint8_t>(16, 0xFE));
    b.put(FIXED, 0xFE79, std::vector<uint8_t>(16, 4));

    // Doors of the room objects: the column by side at $EBFC (side 0 at
    // the right edge, side 1 at the left), the door bit each side sets in
    // the other name table at $EBFE (bit 1 stops the view scrolling right,
    // bit 0 left), and the door slot by map-cell parity and side at $EC00.
    b.put(FIXED, 0xEBFC, {0xE8, 0x08, 0x02, 0x01, 0x80, 0x90, 0xA0, 0xB0});

    // Drop frames at $DE35: the three fixed entries, then energy drops.
    b.put(FIXED, 0xDE35, {0x80, 0x81, 0x89, 0x81, 0x81, 0x81, 0x81, 0x81});

    // Name-table high bytes at $C19F, by name table 1-4 ($2000-$2C00).
    b.put(FIXED, 0xC19F, {0x20, 0x24, 0x28, 0x2C});
    // Strip loader: the PPU name-table high byte ($E560) and the room RAM
    // image's high byte ($E562) by name-table index, and the strip record's
    // control byte by ScrollDirection >> 1 at $E5E0 (rows: 32 bytes, step 1;
    // columns: bit 7 step 32, 30 bytes). The column phase bytes are read
    // from $E6FD on, whose first two bytes are the right step's SEC and RTS.
    b.put(FIXED, 0xE560, {0x20, 0x2C, 0x60, 0x64});
    b.put(FIXED, 0xE5E0, {0x20, 0x9E});
    b.put(FIXED, 0xE6FD, {0x38, 0x60});

    // Turn tables of the jump statuses, read with overlapping indices by
    // the new facing: compare at $D096 + Y, new animation start at $D097 + Y
    // (status 2), the same at $D099 / $D09A (status 6).
    b.put(FIXED, 0xD096, {0x0C, 0x0C, 0x0C, 0x35, 0x35, 0x35});
    // The new status from aiming up (status 4) by direction index at $D1EB
    // (Right, Left, Down): run, run, reduced height.
    b.put(FIXED, 0xD1EB, {1, 1, 3});
    // The forward missile's animation by facing at $D33E (right, left).
    b.put(FIXED, 0xD33E, {0x8D, 0x8B});
    // A spawned child's column speed by its spawner's facing bit at $F92A.
    b.put(FIXED, 0xF92A, {0x02, 0xFE});
    // FlipCycleTable at $DC8B: the attribute flips a special-index frame
    // takes in turn (none, horizontal, both, vertical).
    b.put(FIXED, 0xDC8B, {0x00, 0x40, 0xC0, 0x80});

    // StatusSpriteTemplate at $E1B9: ten OAM entries (row, tile, attribute,
    // column) copied as they stand: 0-1 the energy digits, 2-4 the missile
    // digits, 5-6 the missile symbol, 7-9 the energy label.
    b.put(FIXED, 0xE1B9, {0x1C, 0xA0, 0x01, 0x30, 0x1C, 0xA0, 0x01, 0x38,   // energy tens, units
                          0x28, 0xA0, 0x01, 0x30, 0x28, 0xA0, 0x01, 0x38,   // missiles
                          0x28, 0xA0, 0x01, 0x40,                           //
                          0x28, 0x5A, 0x00, 0x18, 0x28, 0x5B, 0x00, 0x20,   // missile symbol
                          0x1C, 0x5C, 0x00, 0x18, 0x1C, 0x5D, 0x00, 0x20,   // energy label
                          0x1C, 0x5E, 0x00, 0x28});
}

// Sound driver tables of banks 0-5 (the driver reads the mapped bank's).
//
// Request headers (SoundRequestHeader, five bytes at $B200 + X: routine
// table, default routine, effect channel). A routine table holds eight
// words, word n for a mask whose highest set bit is bit 7 - n. The frame
// entry runs the stanzas of $0680, $0684, $0683 and the song restart; the
// other stanzas run only as a header's default, so the effect headers chain
// on through their defaults: new noise ($0680) -> current noise ($0688) ->
// new pulse 1 ($0681) -> current pulse 1 ($0689), and new triangle ($0683)
// -> current triangle ($068B). A word for a request bit that the game
// never makes holds the header's default too, so such a bit does not cut
// the chain. The current-effect table has the per-frame routine at the
// same bit as its start in the new-request table.
//
// Effects by request (setter, bit: start / per-frame routine):
// - noise $0680: jump $40: $B53F / $B546 (volume table $B52B); missile $20:
//   $B55B / $B569; shot blast $10: $B59E / $B5AB; step $08: the priority
//   start $B5C8 / $B5BA; pause switch $02: $B5B3 / $B5BA.
// - pulse 1 $0681: drops $80 and $40: $B740 / $B71D; enemy hit at full
//   points $20: $B7AA / $B77F; shots $10: $B740 / $B71D; enemy $08 and
//   enemy hit $04: $B6FD / $B71D; jump $02: $B717 / $B703; shot $01: $B765
//   / $B71D.
// - triangle $0683: damage $80: $B7DC / $B7FB; door $40: $B809 / $B817;
//   enemy hits $20: $B81F / $B83E and $04: $B864 / $B87F; bomb $01: $B8A8 /
//   $B8AF.
// SoundRegisterSets (four bytes for the channel's registers 0-3): the pause
// sound's at $B23D (pulse 1), the noise sets $B241-$B254, the pulse-1 sets
// $B26D-$B28C and the triangle sets $B295-$B2B8 (bytes 2-3 the start
// period of the set-ups that read them).
//
// Songs: the songs 8-15 header ($D7) starts song 8 for bit 7 (the play
// state's start request) and song 11 for bit 4 (the title's) at the song
// start entry $BCAA. The restart header ($E6), served every frame, has the
// same table, so a song that ends starts again, and defaults to the
// continue entry $BC7B, which plays the current song on. SongTable at
// $BC2A (header offset from $BD61 by song number) and one 13-byte song
// header at $BD61: length base, repeat flag, triangle setting, two pulse
// instruments, four stream pointers (0 = unused). The pulse 1 stream: a
// loop ($C0 + count ... $FF) of length commands ($B0 + length index) each
// followed by a note (an offset into the period table), then $00, the end
// (the song repeats). MusicLengthTable at $BF27 and MusicPeriodTable at
// $BEA7 (timer high, low per note; low 0 is a rest).
void sound_tables(InesBuilder& b) {
    constexpr uint16_t RTS = 0xB51E, SONG_START = 0xBCAA, CONTINUE = 0xBC7B;
    constexpr uint16_t NOISE_CURRENT_STANZA = 0xB352, PULSE_STANZA = 0xB359, PULSE_CURRENT_STANZA = 0xB360,
                       TRIANGLE_CURRENT_STANZA = 0xB374;
    constexpr uint16_t NOISE_NEW = 0xB200, NOISE_CURRENT = 0xB210, PULSE_NEW = 0xB220, QUIET = 0xB2EC,
                       SONGS = 0xB300, PULSE_CURRENT = 0xB310, TRIANGLE_NEW = 0xB320, TRIANGLE_CURRENT = 0xB330;
    constexpr uint16_t STREAM = 0xBE70;
    struct Header {
        uint8_t x;
        uint16_t table, fallback;
        uint8_t channel;
    };
    const Header headers[] = {
        {0xB9, NOISE_NEW, NOISE_CURRENT_STANZA, 0}, {0xBE, NOISE_CURRENT, PULSE_STANZA, 0},
        {0xC3, PULSE_NEW, PULSE_CURRENT_STANZA, 1}, {0xC8, PULSE_CURRENT, RTS, 1},
        {0xCD, TRIANGLE_NEW, TRIANGLE_CURRENT_STANZA, 3}, {0xD2, TRIANGLE_CURRENT, RTS, 3},
        {0xD7, SONGS, RTS, 0}, {0xDC, QUIET, RTS, 4},
        {0xE1, QUIET, RTS, 0}, {0xE6, SONGS, CONTINUE, 0},
    };
    // A routine table: the given words by request bit, the default elsewhere.
    auto table = [](uint16_t fallback, std::initializer_list<std::pair<int, uint16_t>> by_bit) {
        std::vector<uint16_t> word(8, fallback);
        for (const auto& [bit, routine] : by_bit) word[7 - bit] = routine;
        std::vector<uint8_t> out;
        for (uint16_t w : word) out.insert(out.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
        return out;
    };
    for (int bank = 0; bank <= 5; ++bank) {
        for (const Header& h : headers) {
            std::vector<uint8_t> header = words({h.table, h.fallback});
            header.push_back(h.channel);
            b.put(bank, static_cast<uint16_t>(0xB200 + h.x), header);
        }
        b.put(bank, NOISE_NEW, table(NOISE_CURRENT_STANZA, {{6, 0xB53F}, {5, 0xB55B}, {4, 0xB59E}, {3, 0xB5C8},
                                                           {1, 0xB5B3}}));
        b.put(bank, NOISE_CURRENT, table(PULSE_STANZA, {{6, 0xB546}, {5, 0xB569}, {4, 0xB5AB}, {3, 0xB5BA},
                                                        {1, 0xB5BA}}));
        b.put(bank, PULSE_NEW, table(PULSE_CURRENT_STANZA, {{7, 0xB740}, {6, 0xB740}, {5, 0xB7AA}, {4, 0xB740},
                                                            {3, 0xB6FD}, {2, 0xB6FD}, {1, 0xB717}, {0, 0xB765}}));
        b.put(bank, PULSE_CURRENT, table(RTS, {{7, 0xB71D}, {6, 0xB71D}, {5, 0xB77F}, {4, 0xB71D},
                                               {3, 0xB71D}, {2, 0xB71D}, {1, 0xB703}, {0, 0xB71D}}));
        b.put(bank, TRIANGLE_NEW, table(TRIANGLE_CURRENT_STANZA, {{7, 0xB7DC}, {6, 0xB809}, {5, 0xB81F},
                                                                  {2, 0xB864}, {0, 0xB8A8}}));
        b.put(bank, TRIANGLE_CURRENT, table(RTS, {{7, 0xB7FB}, {6, 0xB817}, {5, 0xB83E}, {2, 0xB87F},
                                                  {0, 0xB8AF}}));
        b.put(bank, QUIET, repeat_word(RTS, 8));
        b.put(bank, SONGS, table(RTS, {{7, SONG_START}, {4, SONG_START}}));

        // Register sets. Pause note (pulse 1).
        b.put(bank, 0xB23D, {0x84, 0x7F, 0x70, 0x08});
        // Noise ($400C-$400F: volume, unused, mode and period, length).
        b.put(bank, 0xB241, {0x1F, 0x00, 0x04, 0x18, 0x1C, 0x00, 0x0A, 0x18, 0x16, 0x00, 0x0C, 0x28,
                             0x1A, 0x00, 0x03, 0x08, 0x1F, 0x00, 0x08, 0x18});
        // Volume bytes of the noise envelope $B546 (19 frames, fading out).
        b.put(bank, 0xB52B, {0x1F, 0x1E, 0x1D, 0x1C, 0x1B, 0x1A, 0x19, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13,
                             0x13, 0x12, 0x12, 0x11, 0x11, 0x10});
        // Pulse 1 ($4000-$4003: duty and volume, sweep, period low, length
        // and period high) at $B26D, $B271, $B275, $B285 and $B28D.
        b.put(bank, 0xB26D, {0x9F, 0x8B, 0x80, 0x08, 0x5F, 0x7F, 0xA0, 0x09, 0x9C, 0x84, 0x40, 0x08});
        b.put(bank, 0xB285, {0x5A, 0x94, 0xC0, 0x08});
        b.put(bank, 0xB28D, {0x98, 0x7F, 0x50, 0x08});
        // Triangle ($4008-$400B: linear counter, unused, period low, length
        // and period high) at $B295 + 4k.
        for (int k = 0; k < 9; ++k)
            b.put(bank, static_cast<uint16_t>(0xB295 + 4 * k),
                  {0x60, 0x00, static_cast<uint8_t>(0x40 + 0x20 * k), 0x09});

        b.put(bank, 0xBC2A, std::vector<uint8_t>(16, 0));
        b.put(bank, 0xBD61, {0, 1, 0, 0, 0, STREAM & 0xFF, STREAM >> 8, 0, 0, 0, 0, 0, 0});
        b.put(bank, STREAM, {0xC2, 0xB0, 0x02, 0xB1, 0x04, 0xB0, 0x06, 0xB1, 0x00 + 8, 0xFF, 0x00});
        b.put(bank, 0xBF27, {8, 16});
        b.put(bank, 0xBEA7, {0x00, 0x00, 0x01, 0xAB, 0x01, 0x7C, 0x01, 0x52, 0x01, 0x3F});
    }
}

// A palette in PpuStringRecord form (address high, low, control, data; a
// list ends with 0): all 32 entries from $3F00.
std::vector<uint8_t> palette_list() {
    std::vector<uint8_t> list = {0x3F, 0x00, 32};
    const uint8_t colours[4][4] = {{0x0F, 0x16, 0x27, 0x30}, {0x0F, 0x1A, 0x2A, 0x3A},
                                   {0x0F, 0x12, 0x22, 0x32}, {0x0F, 0x14, 0x24, 0x34}};
    for (int half = 0; half < 2; ++half)
        for (const auto& c : colours) list.insert(list.end(), c, c + 4);
    list.push_back(0);
    return list;
}

// The predefined string table at $9560 of a bank (pointers, entry n - 1 for
// string n): strings 1-28 lead to the palette list (placed at `at`). The
// table ends where the area header's MapPositionList pointer ($9598) begins.
void string_table(InesBuilder& b, int bank, uint16_t at) {
    b.put(bank, 0x9560, repeat_word(at, 28));
    b.put(bank, at, palette_list());
}

// Title program data of bank 0.
void title_tables(InesBuilder& b) {
    string_table(b, TITLE, 0x9A00);
    // Title screen string list at $82F4: one row of tiles 1-16 at $2108.
    std::vector<uint8_t> title = {0x21, 0x08, 16};
    for (uint8_t t = 1; t <= 16; ++t) title.push_back(t);
    title.push_back(0);
    b.put(TITLE, 0x82F4, title);
    // Attract sequences 1-3 (string numbers, $FF-terminated).
    b.put(TITLE, 0x8A9A, {1, 2, 1, 2, 1, 0xFF});
    b.put(TITLE, 0x8ABD, {1, 0xFF});
    b.put(TITLE, 0x8B6D, {1, 1, 1, 1, 1, 0xFF, 1, 1, 1, 1, 1, 0xFF});
    // Colour table at $8AFF: eight phases, each two source lists for the
    // list copy (control byte and data, ended by 0).
    b.put(TITLE, 0x8AFF, repeat_word(0x8B40, 8));
    b.put(TITLE, 0x8B40, {0x02, 0x16, 0x27, 0x00, 0x02, 0x2A, 0x3A, 0x00});
    // Start menu screen at $9984 and its cursor rows at $9118.
    b.put(TITLE, 0x9984, {0x21, 0x8C, 0x04, 0x21, 0x22, 0x23, 0x24, 0x21, 0xCC, 0x04, 0x25, 0x26, 0x27, 0x28, 0x00});
    b.put(TITLE, 0x9118, {0x5F, 0x6F});
    // Password display: the PPU string lists of the screen shown first when
    // a game ends ($93B9) and of the password screen ($937F): one row of
    // tiles each.
    b.put(TITLE, 0x93B9, {0x21, 0x4C, 8, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x00});
    b.put(TITLE, 0x937F, {0x21, 0x4C, 8, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x00});
    // SpecialPassword at $8E07: 16 character values (0-63) that the
    // password check compares with characters 0-15. A match gives full
    // items in every play frame, so it must be a string that the password
    // display does not show for a game of this area: a descending run of
    // the largest values. Left 0, it equals the password shown after a game
    // over, and the game played again from it has every item.
    std::vector<uint8_t> special(16);
    for (int k = 0; k < 16; ++k) special[k] = static_cast<uint8_t>(63 - k);
    b.put(TITLE, 0x8E07, special);
    // World map at $A53E (32 x 32 room numbers, $FF = no room): the area
    // is one row of five rooms, 0 1 2 3 4, from the start cell.
    std::vector<uint8_t> map(1024, 0xFF);
    const uint8_t rooms[] = {0, 1, 2, 3, 4};
    for (int k = 0; k < 5; ++k) map[boot::START_ROW * 32 + boot::START_COLUMN + k] = rooms[k];
    b.put(TITLE, 0xA53E, map);
}

// Drawing data of the area bank, shared by every object and enemy.
// AnimationSequences at $8572: runs of frame numbers, each ended by $FF,
// which sends the reader back to the animation's start. Every byte not named
// below is frame 0 or 1 (alternating every eight bytes), so an animation
// started anywhere runs on to the next $FF and then again from its start.
// The named runs: the shot's flight at $1B (one frame, then $FF); the
// shot's hit at $1D (two frames, then $F7, which frees the shot, so
// nothing after it is read); the door at $30 (one frame, then $FF at $31);
// the player's dying at $32 (two frames whose placement index 7 counts the
// dying sequence, then $FF at $34); the bomb's fuse at $7F (two frames,
// then $FF at $81) and the blast that follows it at $82 (two frames, then
// $F7, which ends the bomb).
// ObjectFramePointers at $860B and ObjectPlacementPointers at $86DF:
// two-byte pointers by frame and by placement index. Frame data (FrameData):
// flags (bits 7-6 flips, 5-4 palette, 3-0 placement index), half-height,
// half-width, tiles, $FF. Even frames are a 16 x 16 figure in palette 0,
// odd ones in palette 1; frames $40 and $41 are the dying figure, with
// placement index 7.
constexpr uint16_t SEQUENCES = 0x8572, FRAME_POINTERS = 0x860B, PLACEMENT_POINTERS = 0x86DF;
constexpr uint8_t DYING_ANIMATION = 0x32, DYING_FRAME = 0x40;

void object_graphics(InesBuilder& b) {
    constexpr uint16_t EVEN = 0xA400, ODD = 0xA410, DYING = 0xA430, PLACEMENT = 0xA420;
    std::vector<uint8_t> sequences(256);
    for (int k = 0; k < 256; ++k) sequences[k] = static_cast<uint8_t>(k >> 3 & 1);
    const uint8_t shot_lists[] = {0x01, 0xFF, 0x00, 0x01, 0xF7};
    std::copy(std::begin(shot_lists), std::end(shot_lists), sequences.begin() + 0x1B);
    const uint8_t door[] = {0x00, 0xFF}, dying[] = {DYING_FRAME, DYING_FRAME + 1, 0xFF};
    std::copy(std::begin(door), std::end(door), sequences.begin() + 0x30);
    std::copy(std::begin(dying), std::end(dying), sequences.begin() + DYING_ANIMATION);
    const uint8_t fuse_and_blast[] = {0x01, 0x00, 0xFF, 0x00, 0x01, 0xF7};
    std::copy(std::begin(fuse_and_blast), std::end(fuse_and_blast), sequences.begin() + 0x7F);
    b.put(AREA, SEQUENCES, sequences);
    b.put(AREA, FRAME_POINTERS, repeat_word(EVEN, 128));
    for (int f = 1; f < 128; f += 2) b.put(AREA, static_cast<uint16_t>(FRAME_POINTERS + 2 * f), words({ODD}));
    b.put(AREA, static_cast<uint16_t>(FRAME_POINTERS + 2 * DYING_FRAME), words({DYING, DYING}));
    b.put(AREA, PLACEMENT_POINTERS, repeat_word(PLACEMENT, 16));
    b.put(AREA, EVEN, {0x00, 16, 8, 0xA2, 0xA3, 0xA4, 0xA5, 0xFF});
    b.put(AREA, ODD, {0x10, 16, 8, 0xA6, 0xA7, 0xA8, 0xA9, 0xFF});
    b.put(AREA, DYING, {0x27, 16, 8, 0xAA, 0xAB, 0xAC, 0xAD, 0xFF});
    // PlacementTable: row and column offsets of each tile from the origin.
    b.put(AREA, PLACEMENT, {0xF0, 0xF8, 0xF0, 0x00, 0xF8, 0xF8, 0xF8, 0x00, 0x00, 0xF8, 0x00, 0x00});
}

// Structures of the area (StructureData: rows of a header, bits 7-4 the
// column offset and bits 3-0 the count (0 = 16), then block numbers; $FF
// ends). The rooms share one ground: a floor whose top is block row 8
// (pixel row $80), so the player stands with its feet there, at the height
// of a door's tile column (pixel rows $50-$7F).
enum Structure : uint8_t { FLOOR, WALL, LEDGE, DOORWAY, LEFT_DOORWAY, BAR, SECTION_END, STRUCTURES_COUNT };
enum Block : uint8_t { FREE, WALL_TOP, WALL_FILL, CHANGEABLE, PASSAGE };

std::vector<uint8_t> structure_rows(std::initializer_list<std::vector<uint8_t>> rows) {
    std::vector<uint8_t> out;
    for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
    out.push_back(0xFF);
    return out;
}

// A structure row: its header, then count copies of one block.
std::vector<uint8_t> row_of(uint8_t header, uint8_t block, int count) {
    std::vector<uint8_t> row(static_cast<size_t>(count) + 1, block);
    row[0] = header;
    return row;
}

// The area of bank 1: header, start bytes, rooms, structures and blocks.
void area_tables(InesBuilder& b) {
    string_table(b, AREA, 0x9A00);
    constexpr uint16_t ROOMS = 0xA000, STRUCTURES = 0xA010, BLOCKS = 0xA020, MAP_LIST = 0xA040;
    // MapPositionList pointer at $9598 and the area header at $959A (room,
    // structure and block tables; enemy frame pointers for frames $00-$7F
    // and $80-$FF; enemy placement pointers; enemy frame lists).
    // Enemies share the page-3 objects' frame and placement tables.
    b.put(AREA, 0x9598, words({MAP_LIST, ROOMS, STRUCTURES, BLOCKS, FRAME_POINTERS, FRAME_POINTERS,
                               PLACEMENT_POINTERS, SEQUENCES}));
    // Area start bytes at $95D7: map column, map row, player row, $76.
    b.put(AREA, 0x95D7, {boot::START_COLUMN, boot::START_ROW, boot::PLAYER_START_ROW, 0});
    // The damage pair of a harmful contact at $95CE (low, high; the packed
    // decimal form of PlayerEnergy): 8 of the player's 30.
    b.put(AREA, 0x95CE, {0x80, 0x00});

    // KindRoutineTable behind the kind dispatch's JSR at $95E8: every kind
    // runs the bank's delay entry $99B8 (animation choice, then the status
    // tail: a moving enemy is animated and moved by the area's motion
    // driver).
    b.put(AREA, 0x95EB, repeat_word(0x99B8, 16));
    // Kind 0, the enemy: its motion (KindMotionTable $977B: bit 6, the
    // speeds come from the pattern tables), properties ($968B: bit 7, each
    // re-aim turns it to face the player; the rest clear: a contact hurts),
    // re-aim countdown ($969B: 8 steps, so that it has turned to the player
    // before its waiting timer runs out), player range ($96AB: bit 7 with a
    // range of $60 columns), waiting timer ($96BB: 16 steps) and pattern
    // list offset ($96CB) from $97D1. Pattern list: random mask 0, pattern
    // 0. Pattern 0 in the four pattern tables (accel_row $972B, accel_column
    // $973F, speed_row $9753, speed_column $9767): one column a step,
    // mirrored by its facing, so toward the player; no vertical motion.
    b.put(AREA, 0x977B, {0x40});
    b.put(AREA, 0x968B, {0x80});
    b.put(AREA, 0x969B, {0x08});
    b.put(AREA, 0x96AB, {0xE0});
    b.put(AREA, 0x96BB, {0x10});
    b.put(AREA, 0x96CB, {0x00});
    b.put(AREA, 0x97D1, {0x00, 0x00});
    b.put(AREA, 0x9767, {0x01});
    // Doors: the shot contacts that open one, by kind, at $8BD1
    // (DoorHitCounts), and the pixel columns of their tile columns by side
    // at $8D3A (DoorColumnTable).
    b.put(AREA, 0x8BD1, {1, 1, 1, 1});
    b.put(AREA, 0x8D3A, {0xE0, 0x00});
    // Hit points by kind at $962B: kind 0 takes two shots.
    b.put(AREA, 0x962B, {2});

    // Room table: rooms 0-4 (one map column each, 0-4).
    b.put(AREA, ROOMS, words({0xA300, 0xA320, 0xA340, 0xA360, 0xA380}));
    // RoomData: palette, placements (position: block row, block column;
    // structure; palette), $FF; or $FD and an object list ended by $FF.
    // Room 0, the area's left end: a wall and a ledge. Room 1: two ledges.
    // Room 2: a bar. Room 3: a doorway in the wall of its right edge, with
    // an enemy of kind 0 in EnemyTable slot 0 (entry type 1, position block
    // row 6, column 12) and a door of kind 1 on side 0, the right edge
    // (entry type 2). Room 4, behind the door, a vertical section: the
    // doorway of its left edge with a door of kind 1 on side 1, a wall at
    // its right edge (the area's right end) and a ledge. In a vertical
    // section a step left from tile column 0 wraps to tile column 31 of the
    // same screen, so the passage blocks of the left doorway stand behind
    // the right wall, in block column 15.
    b.put(AREA, 0xA300, {0x00, 0x80, FLOOR, 0x00, 0x00, WALL, 0x01, 0x45, LEDGE, 0x01, 0xFF});
    b.put(AREA, 0xA320, {0x01, 0x80, FLOOR, 0x00, 0x33, LEDGE, 0x01, 0x3A, LEDGE, 0x02, 0xFF});
    b.put(AREA, 0xA340, {0x02, 0x80, FLOOR, 0x02, 0x24, BAR, 0x03, 0xFF});
    b.put(AREA, 0xA360, {0x03, 0x80, FLOOR, 0x01, 0x0E, DOORWAY, 0x01, 0xFD, 0x01, 0x00, 0x6C, 0x02, 0x01, 0xFF});
    b.put(AREA, 0xA380, {0x00, 0x80, FLOOR, 0x02, 0x00, LEFT_DOORWAY, 0x02, 0x0E, SECTION_END, 0x02, 0x56, LEDGE, 0x03,
                         0xFD, 0x02, 0x11, 0xFF});
    // Structure table and StructureData: the floor, seven rows deep from
    // block row 8 to the bottom; a wall column of eight blocks (block rows
    // 0-7 from the origin); a ledge of four blocks; the right doorway, two
    // blocks wide (a wall above, then three rows with a passage block in
    // its right column, whose left column is free for the door's tiles);
    // the left doorway, one block of wall five rows high (the door's tiles
    // and the free rows below it); a bar of six blocks; the right end of a
    // vertical section, two blocks of wall with passage blocks in the right
    // column of the rows that the left door's tiles span.
    const std::vector<uint8_t> structures[STRUCTURES_COUNT] = {
        structure_rows({row_of(0x00, WALL_TOP, 16), row_of(0x00, WALL_FILL, 16), row_of(0x00, WALL_FILL, 16),
                        row_of(0x00, WALL_FILL, 16), row_of(0x00, WALL_FILL, 16), row_of(0x00, WALL_FILL, 16),
                        row_of(0x00, WALL_FILL, 16)}),
        structure_rows({row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1),
                        row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1),
                        row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1)}),
        structure_rows({{0x04, WALL_TOP, WALL_FILL, WALL_FILL, WALL_TOP}}),
        structure_rows({row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2),
                        row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2), row_of(0x11, PASSAGE, 1),
                        row_of(0x11, PASSAGE, 1), row_of(0x11, PASSAGE, 1)}),
        structure_rows({row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1),
                        row_of(0x01, WALL_FILL, 1), row_of(0x01, WALL_FILL, 1)}),
        structure_rows({row_of(0x06, WALL_TOP, 6)}),
        structure_rows({row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2),
                        row_of(0x02, WALL_FILL, 2), row_of(0x02, WALL_FILL, 2), {0x02, WALL_FILL, PASSAGE},
                        {0x02, WALL_FILL, PASSAGE}, {0x02, WALL_FILL, PASSAGE}}),
    };
    std::vector<uint16_t> pointers;
    uint16_t at = 0xA200;
    for (const auto& data : structures) {
        pointers.push_back(at);
        b.put(AREA, at, data);
        at = static_cast<uint16_t>(at + data.size());
    }
    std::vector<uint8_t> table;
    for (uint16_t p : pointers) table.insert(table.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)});
    b.put(AREA, STRUCTURES, table);
    // Block table (BlockDefinition): four tile numbers per block (top-left,
    // top-right, bottom-left, bottom-right). Tiles below $70 are walls,
    // $70-$9F changeable (a shot takes them away), $A0 and up free; $A0 is
    // also a passage tile (the player meeting it goes through the door).
    b.put(AREA, BLOCKS, {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23,
                         0x78, 0x79, 0x7A, 0x7B, 0xA0, 0xA0, 0xA0, 0xA0});
    // MapPositionList: one row record past the map's rows (row 31 is never
    // reached here), and no next row.
    b.put(AREA, MAP_LIST, {0x1F, 0xFF, 0xFF, 0x00});
    object_graphics(b);
}

}  // namespace

InesBuilder boot_image() {
    InesBuilder b = game_image();
    b.chr_banks = 1;
    test_pattern(b);
    fixed_bank_tables(b);
    sound_tables(b);
    title_tables(b);
    area_tables(b);
    return b;
}

}  // namespace testsupport
