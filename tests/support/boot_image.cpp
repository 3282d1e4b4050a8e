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
}

// Sound driver tables of banks 0-5 (the driver reads the mapped bank's):
// - the ten request headers in page $B2 (routine table, default routine,
//   channel). The songs 8-15 header ($D7) starts song 8 for bit 7 (the
//   play state's start request) and song 11 for bit 4 (the title's) at the
//   song start entry $BCAA (present in every driver bank). The restart
//   header ($E6), served every frame, has the same table, so a song that
//   ends starts again, and defaults to the continue entry $BC7B, which
//   plays the current song on.
//   Every other table word and default is the decoder's lone RTS at $B51E.
// - SongTable at $BC2A (header offset from $BD61 by song number) and one
//   13-byte song header at $BD61: length base, repeat flag, triangle
//   setting, two pulse instruments, four stream pointers (0 = unused).
// - the pulse 1 stream: a loop ($C0 + count ... $FF) of length commands
//   ($B0 + length index) each followed by a note (an offset into the
//   period table), then $00, the end (the song repeats).
// - MusicLengthTable at $BF27 and MusicPeriodTable at $BEA7 (timer high,
//   low per note; low 0 is a rest).
void sound_tables(InesBuilder& b) {
    constexpr uint16_t RTS = 0xB51E, SONG_START = 0xBCAA, CONTINUE = 0xBC7B;
    constexpr uint16_t QUIET = 0xB2F0, SONGS = 0xB300, STREAM = 0xBE70;
    for (int bank = 0; bank <= 5; ++bank) {
        b.put(bank, QUIET, repeat_word(RTS, 8));
        std::vector<uint8_t> songs = repeat_word(RTS, 8);
        for (int word : {0, 3}) {
            songs[2 * word] = SONG_START & 0xFF;
            songs[2 * word + 1] = SONG_START >> 8;
        }
        b.put(bank, SONGS, songs);
        for (uint8_t x : {0xB9, 0xBE, 0xC3, 0xC8, 0xCD, 0xD2, 0xD7, 0xDC, 0xE1, 0xE6}) {
            const bool song = x == 0xD7 || x == 0xE6;
            std::vector<uint8_t> header = words({song ? SONGS : QUIET, x == 0xE6 ? CONTINUE : RTS});
            header.push_back(0);
            b.put(bank, static_cast<uint16_t>(0xB200 + x), header);
        }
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

// The predefined string table at $9560 of a bank: every string number leads
// to the palette list (placed at `at`).
void string_table(InesBuilder& b, int bank, uint16_t at) {
    b.put(bank, 0x9560, repeat_word(at, 32));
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
    // World map at $A53E (32 x 32 room numbers, $FF = no room): the area
    // is one row of five rooms, 0 1 2 3 4, from the start cell.
    std::vector<uint8_t> map(1024, 0xFF);
    const uint8_t rooms[] = {0, 1, 2, 3, 4};
    for (int k = 0; k < 5; ++k) map[boot::START_ROW * 32 + boot::START_COLUMN + k] = rooms[k];
    b.put(TITLE, 0xA53E, map);
}

// Drawing data of the area bank, shared by every object and enemy: the
// animation sequences at $8572 (frame numbers; no $FF, so every start index
// runs on through the 256 bytes) but for two lists: the shot's flight, $1B
// (one frame, then $FF: again), and the shot's hit, $1D (two frames, then
// the end frame $F7, which frees the shot); the frame pointers at $860B and the
// placement pointers at $86DF (two-byte pointers). Frame data: flags
// (flips, palette, placement index), half-height, half-width, tiles, $FF.
// Even frames are a 16 x 32 figure in palette 0, odd ones in palette 1.
constexpr uint16_t SEQUENCES = 0x8572, FRAME_POINTERS = 0x860B, PLACEMENT_POINTERS = 0x86DF;

void object_graphics(InesBuilder& b) {
    constexpr uint16_t EVEN = 0xA400, ODD = 0xA410, PLACEMENT = 0xA420;
    std::vector<uint8_t> sequences(256);
    for (int k = 0; k < 256; ++k) sequences[k] = static_cast<uint8_t>(k >> 3 & 1);
    const uint8_t shot_lists[] = {0x01, 0xFF, 0x00, 0x01, 0xF7, 0xFF};
    std::copy(std::begin(shot_lists), std::end(shot_lists), sequences.begin() + 0x1B);
    b.put(AREA, SEQUENCES, sequences);
    b.put(AREA, FRAME_POINTERS, repeat_word(EVEN, 128));
    for (int f = 1; f < 128; f += 2) b.put(AREA, static_cast<uint16_t>(FRAME_POINTERS + 2 * f), words({ODD}));
    b.put(AREA, PLACEMENT_POINTERS, repeat_word(PLACEMENT, 16));
    b.put(AREA, EVEN, {0x00, 16, 8, 0xA2, 0xA3, 0xA4, 0xA5, 0xFF});
    b.put(AREA, ODD, {0x10, 16, 8, 0xA6, 0xA7, 0xA8, 0xA9, 0xFF});
    // Placement table: row and column offsets of each tile from the origin.
    b.put(AREA, PLACEMENT, {0xF0, 0xF8, 0xF0, 0x00, 0xF8, 0xF8, 0xF8, 0x00, 0x00, 0xF8, 0x00, 0x00});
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

    // KindRoutineTable behind the kind dispatch's JSR at $95E8: every kind
    // runs the bank's animation-only kind routine $9A44.
    b.put(AREA, 0x95EB, repeat_word(0x9A44, 16));
    // Doors: the shot contacts that open one, by kind, at $8BD1, and the
    // pixel columns of their tile columns by side at $8D3A.
    b.put(AREA, 0x8BD1, {1, 1, 1, 1});
    b.put(AREA, 0x8D3A, {0xE0, 0x00});
    // Hit points by kind at $962B: kind 0 takes two shots.
    b.put(AREA, 0x962B, {2});

    // Room table: rooms 0-4.
    b.put(AREA, ROOMS, words({0xA300, 0xA320, 0xA340, 0xA360, 0xA380}));
    // RoomData: palette, placements (position, structure, palette), $FF.
    // Rooms 0 and 1: a floor (block row 13) and a ledge; rooms 2 and 3: the
    // floor only.
    b.put(AREA, 0xA300, {0x00, 0xD0, 0x00, 0x01, 0x85, 0x01, 0x02, 0xFF});
    b.put(AREA, 0xA320, {0x01, 0xD0, 0x00, 0x00, 0x63, 0x01, 0x03, 0xFF});
    b.put(AREA, 0xA340, {0x02, 0xD0, 0x00, 0x02, 0xFF});
    // Room 3 has a doorway (two passage blocks above the floor at block
    // column 14) and ends with an object list ($FD; entries; $FF): an enemy
    // of kind 0 in EnemyTable slot 0 standing on the floor, and a door of
    // kind 1 on side 0 (the right edge). Room 4, behind the door, is floor.
    b.put(AREA, 0xA360, {0x03, 0xD0, 0x00, 0x01, 0xBE, 0x02, 0x00, 0xFD, 0x01, 0x00, 0xC8, 0x02, 0x01, 0xFF});
    b.put(AREA, 0xA380, {0x00, 0xD0, 0x00, 0x02, 0xFF});
    // Structure table and StructureData (row header: column offset and
    // count, 0 = 16; block numbers; $FF ends): 0 a 16-block floor two rows
    // deep, 1 a ledge of four blocks, 2 a doorway of two blocks.
    b.put(AREA, STRUCTURES, words({0xA200, 0xA230, 0xA240}));
    std::vector<uint8_t> floor = {0x00};
    floor.insert(floor.end(), 16, 1);
    floor.push_back(0x00);
    floor.insert(floor.end(), 16, 2);
    floor.push_back(0xFF);
    b.put(AREA, 0xA200, floor);
    b.put(AREA, 0xA230, {0x04, 1, 2, 2, 1, 0xFF});
    b.put(AREA, 0xA240, {0x01, 4, 0x01, 4, 0xFF});
    // Block table: four tile numbers per block (top-left, top-right,
    // bottom-left, bottom-right). Tiles below $70 are walls, $70-$9F
    // changeable (a shot takes them away), $A0 and up free; $A0 is also a
    // passage tile (the player meeting it goes through the door). Block 0
    // is free space, 1 and 2 walls, 3 a changeable block, 4 a passage.
    b.put(AREA, BLOCKS, {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23,
                         0x78, 0x79, 0x7A, 0x7B, 0xA0, 0xA0, 0xA0, 0xA0});
    // MapPositionList: one row record past the map's rows (row 31 is never
    // reached here), and no next row.
    b.put(AREA, MAP_LIST, {0x1F, 0xFF, 0xFF, 0x00});
    object_graphics(b);
}

}  // namespace

InesBuilder boot_image() {
    InesBuilder b;
    b.prg_banks = 8;
    b.chr_banks = 1;
    b.mapper = 1;
    test_pattern(b);
    fixed_bank_tables(b);
    sound_tables(b);
    title_tables(b);
    area_tables(b);
    b.vectors(0xC0D9, 0xFFB0, 0xFFB0);
    return b;
}

}  // namespace testsupport
