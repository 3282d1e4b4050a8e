// Graphics overrides and the CHR tile codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Graphics overrides: runs of tile bytes written to pattern memory, dumped
// as grey PNG assets with a manifest, or replaced by the manifest's overrides.
constexpr int CHR_RUN_MAX = 8192;
constexpr int CHR_MAX_ASSETS = 2048;
constexpr int CHR_MAX_OVERRIDES = 256;

struct ChrRun {
    uint8_t data[CHR_RUN_MAX];
    int32_t length;
    uint16_t start;
    uint16_t next;
    int32_t active;
    int32_t step;  // 1 or 32
};

struct ChrAsset {
    uint16_t ppu_addr;
    int32_t length;
    uint32_t crc;
    int32_t index;
    int32_t lead_bytes;
    int32_t trail_bytes;
};

struct ChrOverrideEntry {
    uint16_t ppu_addr;
    int32_t length;  // 0 or less: any length
    uint32_t crc;    // 0: any CRC
    int32_t lead_bytes;
    int32_t trail_bytes;
    uint8_t* data;  // owned (malloc)
    int32_t data_size;
    int32_t data_offset;  // where data goes after ppu_addr: lead_bytes when the tiles stand alone
    std::string file;     // as written in the manifest
    std::string path;
    int64_t mtime;
};

struct ChrOverrideState {
    int32_t initialised;
    int32_t dump_mode;
    int32_t dump_dir_made;
    std::string base_dir;
    std::string manifest_path;  // empty until a directory was loaded
    int64_t manifest_mtime;
    int32_t reload_tick;
    ChrOverrideEntry overrides[CHR_MAX_OVERRIDES];
    int32_t override_count;
    ChrAsset assets[CHR_MAX_ASSETS];
    int32_t asset_count;
    int32_t runs_seen;
    ChrRun run;
};
extern ChrOverrideState chr_state;

int chr_override_active();
void chr_override_init();
void chr_override_set_dump_mode(int flag);
void chr_capture_address(uint16_t ppu_addr);
void chr_capture_data(uint16_t ppu_addr, uint8_t value);
struct ChrSwitchRecord;
void chr_override_on_chr_load(uint8_t* pattern, int size, void* user, const ChrSwitchRecord* record);
void chr_override_flush();
void chr_override_dump(uint16_t addr, const uint8_t* data, int length);
void chr_override_apply(uint16_t addr, const uint8_t* data, int length);
// Overrides loaded, 0 without a manifest, -1 when it cannot be read or is
// not a JSON object (the table is then kept).
int chr_override_load_dir(const char* directory);
// Replaces the table with the text's overrides; -1 (table kept) when the
// text is not an object.
int chr_manifest_parse(const char* text, size_t length);
void chr_override_reload();
int chr_override_preconvert(const char* directory);
void chr_override_stats(int* assets, int* runs);
// One JSON string at pos (a double quote) before end; the position after it,
// or null. At most capacity - 1 characters are kept.
const char* json_read_string(const char* pos, const char* end, char* buffer, size_t capacity);
const char* json_read_key(const char* pos, const char* end, char* buffer);  // capacity 32
// A whole file in a new buffer (free()), zero-terminated; -1 when it cannot
// be read, is empty or holds more than READ_WHOLE_FILE_MAX bytes.
constexpr long READ_WHOLE_FILE_MAX = 16L << 20;
long read_whole_file(const char* path, uint8_t** out);
// Test support: everything off and empty.
void chr_override_reset_for_tests();

// CHR tile codec: 0 and a new tile buffer (free()), or -1 after a message.
int chr_png_to_tiles(const char* path, uint8_t** out_tiles, int* out_size);
int chr_png_bytes_to_tiles(const uint8_t* bytes, size_t length, const char* path, uint8_t** out_tiles,
                           int* out_size);
int chr_png_cached(const char* path, uint8_t** out_tiles, int* out_size);
// The ".chr.bin" cache beside a picture.
std::string chr_cache_path(const char* png_path);
// 0 when the PNG was written, else -1.
int chr_tiles_to_png(const char* path, const uint8_t* tiles, int size);
