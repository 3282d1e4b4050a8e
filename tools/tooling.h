// Tester tooling used by the runtime and the host: save states, recorder,
// scripts, screenshots, RAM watch, debug options, graphics overrides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Files that no other output of a run may replace: every file the run reads
// or may write as its own. An output of the program's own is written with
// the flag of its file left out.
enum GuardedFile : int {
    GUARD_IMAGE = 1,
    GUARD_SCRIPT = 2,
    GUARD_LOADED_STATE = 4,
    GUARD_RECORDING = 8,
    GUARD_REPORT = 16,
    GUARD_ROM_CFG = 32,
    GUARD_KEYBINDS = 64,
    GUARD_QUICKSAVE = 128,
    GUARD_DEBUG_INI = 256,
    GUARD_LOGS = 512,              // bail_trace.log, .dispatch_misses.log and the two traces in C:/temp
    GUARD_RECORDING_COPIES = 1024, // "<recording>.<n>.sav"
    GUARD_ALL = 2047,
};
// The name of the file path names when which includes it ("the ROM image",
// "the script", "the loaded state", "the recording", "the smoke report",
// "rom.cfg", "keybinds.ini", "the quick save", "debug.ini", a log's name or
// "a state the recording loads"): the same path once directories and links
// are resolved (whether or not the files exist yet), or the same device and
// inode. Null when it names none of them.
const char* guarded_file(const char* path, int which);
// The files a run reads or writes as its own, besides the image
// (debug_state.rom_path), "debug.ini" and the logs: set by the runner once
// its options are read; null where there is none.
struct GuardedPaths {
    const char* script;
    const char* loaded_state;
    const char* recording;
    const char* report;
    const char* rom_cfg;
    const char* keybinds;   // filled in when the bindings are located
    const char* quicksave;
};
extern GuardedPaths guarded_paths;

// True when path names a file of guarded_file(path, guard): then "[tag]
// Refusing to write over <file>: <path>" is on stderr (none with a null tag)
// and a failure of the run is counted.
bool output_guarded(const char* path, const char* tag, int guard);
// Output files (save states, pictures, caches, dumps, the smoke report, the
// recording, "rom.cfg", "keybinds.ini"): written in full to a temporary file
// beside the path, with a unique name and created exclusively (never through
// a file or link already there), then renamed over the path. A path that is,
// or leads by links to, a character device, a named pipe or a descriptor of
// the process is written to as a stream instead, with nothing made or
// renamed. A path of output_guarded, or another file that is no regular file
// (a directory, a link to one), is refused at the moment of the write. 1 when
// the file was written. Otherwise 0, a failure of the run counted, after
// "[tag] Refusing to write over <file>: <path>", "[tag] Not a regular file:
// <path>", "[tag] No reader on the pipe: <path>", "[tag] Cannot open for
// write: <path>" or "[tag] Write failed: <path>" on stderr (no message with a
// null tag: the caller names the file); the temporary file is gone and the
// old file, if any, is unchanged.
int write_file_replacing(const char* path, const char* tag, const std::function<bool(FILE*)>& write,
                         int guard = GUARD_ALL);
// The same for a file the program writes for itself ("rom.cfg", the first
// "keybinds.ini"): a failure gets its line but is no failure of the run.
int write_own_file(const char* path, const char* tag, const std::function<bool(FILE*)>& write, int guard);
int write_file_atomically(const std::string& path, const void* data, size_t size, const char* tag,
                          int guard = GUARD_ALL);
// A file written while the run goes on (the recording): made as above and
// renamed over the path at once, then written through the stream returned;
// null after the writer's message.
FILE* open_output_stream(const char* path, const char* tag, int guard);
// A regular file opened for binary reading, without waiting on a named pipe;
// null when it cannot be opened or is something else (a directory, a device
// or a pipe, which may never end).
FILE* fopen_regular(const char* path);
// An input the user named (a script, a state, an image): fopen_regular, and
// when it fails one line on stderr, "[tag] Cannot open: <path>" or "[tag]
// Not a regular file: <path>".
FILE* open_input(const char* path, const char* tag);
// Skips a UTF-8 byte-order mark at the start of a text stream.
void skip_utf8_bom(FILE* f);
// How one line of a text file was read.
enum class TextLine { Ok, TooLong, HasNul, End };
// Reads one line into buffer (room for max_chars + 2 bytes), without its
// line end and a carriage return before it. A line longer than max_chars,
// or one that holds a NUL byte, is read to its end and reported, never
// split; the buffer then holds nothing to use.
TextLine read_text_line(FILE* f, char* buffer, size_t max_chars);

// Save states: a 5-byte header ("KVTX", version 1) and a 14,696-byte record,
// then the cartridge RAM chunk (the tag "CRAM" and its 8,192 bytes) and the
// image chunk (the tag "IMAG" and the CRC-32 of the image's PRG and CHR,
// little-endian). The reader never reads past the chunks it knows. A file
// without the chunks (14,701 bytes) loads and leaves cartridge RAM as it is;
// one whose image chunk names another image is refused.
constexpr char SAVESTATE_MAGIC[5] = "KVTX";
constexpr size_t SAVESTATE_HEADER_BYTES = 5;
constexpr size_t SAVESTATE_RECORD_BYTES = 14696;
constexpr size_t SAVESTATE_FILE_BYTES = SAVESTATE_HEADER_BYTES + SAVESTATE_RECORD_BYTES;
constexpr char SAVESTATE_CART_RAM_TAG[5] = "CRAM";
constexpr size_t SAVESTATE_CART_RAM_CHUNK_BYTES = 4 + 8192;
constexpr char SAVESTATE_IMAGE_TAG[5] = "IMAG";
constexpr size_t SAVESTATE_IMAGE_CHUNK_BYTES = 4 + 4;
constexpr size_t SAVESTATE_FILE_BYTES_WITH_CHUNKS =
    SAVESTATE_FILE_BYTES + SAVESTATE_CART_RAM_CHUNK_BYTES + SAVESTATE_IMAGE_CHUNK_BYTES;
// Frames a state holds: below 2^31 (over a year of play), so a loaded frame
// count and everything run after it stay within what the tools count.
constexpr uint64_t SAVESTATE_FRAME_LIMIT = 0x80000000u;
// 1 when the file was written and has replaced the path, 0 otherwise (also
// for a frame counter at or past the limit).
int savestate_write(const char* path);
// Reads a state file once, whole, into data and checks it (savestate_check);
// 0 after a message when it cannot be opened or read or is no state the
// runtime can take. Every reader of state files goes through here.
int savestate_read(const char* path, std::vector<uint8_t>* data);
// 1 when the bytes are a state the runtime can take; 0 after a message
// ("Bad magic", "Version mismatch", "Truncated data", "... was saved on
// another image", a failure of the run, or "Invalid data").
int savestate_check(const uint8_t* data, size_t size, const char* name);
// Loads checked bytes into the live state; prints "Loaded from".
void savestate_apply(const uint8_t* data, size_t size, const char* name);
// savestate_check, then savestate_apply: 1 when the state was loaded; 0
// with nothing live changed otherwise.
int savestate_load_bytes(const uint8_t* data, size_t size, const char* name);
// savestate_read, then savestate_apply.
int savestate_load(const char* path);
// The S register and the stack page ($0100-$01FF) of checked state bytes.
void savestate_stack(const uint8_t* data, uint8_t* s, uint8_t* stack_page);

// Loads and saves wait for a frame callback in which the game waits in its
// main loop (see state_wait.cpp), at most STATE_WAIT_LIMIT frame callbacks
// each, and are carried out in the order asked.
constexpr int32_t STATE_WAIT_LIMIT = 600;
enum StateFrameResult : int { STATE_NOTHING, STATE_LOADED, STATE_NOT_LOADED };
// Called at the start of every frame callback that delivers the NMI: notes
// where the game stands, then carries out the requests that can be: writes
// waiting saves, reads a load's file once the saves before it are written
// and loads it (STATE_LOADED), or gives a request up after the limit (with
// a message and a failure; STATE_NOT_LOADED for a load, also when its file
// read then fails).
int state_frame_begin();
// Called instead in a frame callback inside the NMI routine: nothing asked
// there is carried out before the next state_frame_begin.
void state_frame_nested();
// Told of a load's bytes once they are read and checked.
using StateReadHook = std::function<void(const std::vector<uint8_t>&)>;
// Asks for a load of a state file. The file is read and checked now when no
// save waits (0 after a message when it is no state to load), else once the
// saves asked before it are written; its bytes are kept until the game
// stands where the state was saved. 0 after a message while another load
// waits.
int state_request_load(const char* path, StateReadHook on_read = {});
int state_load_waiting();
// Saves at once when this frame callback found the game in its main-loop
// wait and nothing asked before waits, else once those are carried out at
// a main-loop wait; a write that fails or a wait that runs out counts as a
// failure of the run.
void state_request_save(const char* path);
// 1 while a save or a load waits.
int state_requests_waiting();
// The run ends: each save or load still waiting is named on stderr, not
// carried out, and counted as a failure of the run.
void state_wait_end();
void state_wait_reset_for_tests();

// Debug options. The TCP server and the outside emulator of the verify and
// emulated modes are not part of this build: their operations are empty.
constexpr int32_t DEBUG_DEFAULT_PORT = 5370;
struct DebugState {
    int32_t mode;  // 0 native, 1 verify, 2 emulated
    int32_t tcp_port;
    int32_t port_from_command_line;
    int32_t hooks_enabled;
    const char* rom_path;
};
extern DebugState debug_state;

int debug_parse_option(const char* option, const char* value);
void debug_init();
// Reads "debug.ini" in the working directory; 1 when it could be opened.
int debug_ini_load();
// The "debug.ini" reader on text already in memory.
int debug_ini_parse(const char* text, size_t size);
void verify_fallback();
void debug_frame_begin(uint64_t frame);
void debug_frame_end(uint64_t frame);
void debug_server_start(int32_t port);
void debug_hook_pre_nmi();
void debug_hook_post_nmi();
void debug_hook_poll();
void debug_hook_frame_rendered(const uint32_t* framebuffer);
int debug_input_override();
void debug_send_event(const char* text);
int debug_dispatch_miss_hook(uint16_t addr);
void debug_send_reply(const char* format, int number, const char* text);
int debug_handle_command(const char* name, int id);

struct DebugStatus {
    uint8_t title_mode, game_state, title_state, bank_request, scroll_request, slow_timer;
    uint8_t first_object, sound_request0, sound_request5, nmi_done, sprite0_y, sprite1_y;
    uint8_t ram_c8, stack_108, stack_109, bank;
};
void debug_status_summary(DebugStatus* out);

struct DebugSnapshot {
    uint8_t a, x, y, s, reserved, n, v, d, i, z, c;
    uint8_t ram[2048];
    uint8_t cartridge_ram[8192];
    uint8_t pattern[8192];
    uint8_t oam[256];
    uint8_t palette[32];
    uint8_t name_tables[4096];
    uint8_t ctrl, mask, status, scroll_x, scroll_y;
    int32_t bank;
    uint64_t frame;
};
struct DebugDiffEntry {
    uint16_t address;
    uint8_t before;
    uint8_t after;
    const char* region;  // "ram", "sram", "oam", "pal" or "nt"
};
void debug_snapshot_take(DebugSnapshot* snapshot);
void debug_snapshot_restore(const DebugSnapshot* snapshot);
// Counts every differing byte; fills at most capacity entries.
int debug_snapshot_diff(const DebugSnapshot* first, const DebugSnapshot* second, DebugDiffEntry* entries,
                        int capacity);
// Test support: back to the start-up values.
void debug_reset_for_tests();

// Input recorder.
struct RecorderState {
    FILE* file;
    const char* path;
    uint64_t last_frame;  // the frame in which a replay runs the next line
    uint8_t last_pad;
    int32_t last_turbo;
    int32_t write_failed;
    uint64_t seen_frame;  // the last frame recorder_frame saw
    int32_t seen;
    int32_t load_pending;  // a quick load asked for and not yet written
    uint64_t load_frame;
    std::string load_path;
    int32_t copies;  // states kept beside the recording
    int32_t stream;  // written to a device, a pipe or a descriptor: no copies
};
extern RecorderState recorder_state;
// Opens the recording through the one writer (refused over any other file
// the run keeps, and before anything is written when a script line could
// not name its copies); 1 when it is open, 0 after one line on stderr.
int recorder_start(const char* path);
// Writes the lines for the frames up to the last one seen, then EXIT 0.
void recorder_close();
void recorder_frame(uint64_t frame, uint8_t pad, int turbo);
// A quick load asked for in this frame callback (after its recorder_frame):
// its LOAD_STATE line is written in the first frame callback after the load
// (with the changes seen there before it), or at the close.
void recorder_note_load_state(uint64_t frame, const char* path);
// The frame a "--loadstate" load left: the replay's next line runs there.
void recorder_set_frame(uint64_t frame);
// Keeps a copy of a quick load's state beside the recording as
// "<recording>.<n>.sav" (n from 1) through the file writer; its path, or ""
// when nothing is recorded, the recording is a stream or the copy could not
// be written.
std::string recorder_keep_state(const std::vector<uint8_t>& bytes);

// Scripts: one command per line, parsed once by script_load.
enum ScriptKind : int32_t {
    SCRIPT_WAIT,
    SCRIPT_HOLD,
    SCRIPT_RELEASE,
    SCRIPT_TURBO_ON,
    SCRIPT_TURBO_OFF,
    SCRIPT_SCREENSHOT,
    SCRIPT_LOG,
    SCRIPT_EXIT,
    SCRIPT_WAIT_RAM8,
    SCRIPT_ASSERT_RAM8,
    SCRIPT_WRITE_RAM8,
    SCRIPT_WRITE_SRAM8,
    SCRIPT_DUMP_RAM,
    SCRIPT_SAVE_STATE,
    SCRIPT_LOAD_STATE,
    SCRIPT_TRIGGER,
    SCRIPT_TRIGGER_OFF,
};

struct ScriptCommand {
    int32_t kind;   // ScriptKind
    int32_t param;  // frame count, exit code, RAM address or aim x
    uint8_t data;   // button mask, byte value, byte count or aim y
    char text[128]; // file name, log text or assert label
    int32_t line;   // line number in the script, for messages
};

// Commands kept from one script; later lines are ignored.
constexpr int32_t SCRIPT_MAX_COMMANDS = 4096;

struct ScriptState {
    ScriptCommand* commands;  // grows as the script is read, up to SCRIPT_MAX_COMMANDS
    int32_t capacity;
    int32_t count;
    int32_t pc;
    int32_t wait_left;
    int32_t active;
    uint8_t held;
    int32_t trigger;
    int32_t wait_ram_active;   // a WAIT_RAM8 is under way
    uint64_t wait_ram_frames;  // frames it has waited so far
    uint64_t wait_ram_frame;   // the frame number it last saw
    int32_t exit_status;  // -1 none
    int32_t screenshot_index;
    std::vector<std::string> pending_screenshots;  // names asked for in this frame, in order
    char prefix[32];
    int32_t failed;  // a rejected line or a failed step: an exit with 0 becomes 1
};
extern ScriptState script_state;

struct ScriptButton {
    const char* name;
    uint8_t mask;
};
// A, B, SELECT, START, UP, DOWN, LEFT, RIGHT: the order recordings use.
extern const ScriptButton SCRIPT_BUTTONS[8];

// The word that names a file in a script line: the name as it stands, or in
// double quotes when it holds a space or '#' or starts with a quote (a word
// in quotes is read without them, and a '#' in it starts no comment). ""
// when no line can name it: longer than 127 characters, a control
// character, or a quote in a name that needs quotes.
std::string script_file_word(const std::string& name);
int script_load(const char* path);
// The loader on an open stream; path is used in messages.
int script_load_stream(FILE* f, const char* path);
void script_step(uint64_t frame, uint8_t* ram);
int script_held_buttons();
// The status the run is to end with, -1 for none yet: the EXIT code, or 0
// when the commands ran out, where 0 becomes 1 after a failure.
int script_exit_status();
// A step that failed outside the runner (a screenshot that was not written).
void script_note_failure();
int script_trigger_active();
void screenshot_set_prefix(const char* name);
// Test support: back to the state before any script was loaded.
void script_reset_for_tests();

// Screenshots: the next path a script asked for in this frame (every one is
// written, in order); 0 when none is left.
int screenshot_take_request(char* buffer, size_t size);

// PNG writer: 8-bit RGB, one IDAT of stored deflate blocks. The writers
// return 1 when the file was written, 0 otherwise (nothing is left behind).
constexpr int PNG_MAX_PIXELS = 512 * 240;
// A newly allocated zlib stream of stored blocks (free() it), or null.
uint8_t* zlib_store(const uint8_t* data, size_t length, size_t* out_length);
int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length);
int png_write_ihdr(FILE* file, const uint8_t* ihdr);
int png_write_iend(FILE* file);
// With a tag the writer names a failure; without one the caller does.
int png_write_rgb(const char* path, int width, int height, const uint8_t* rgb_rows, int stride,
                  const char* tag = nullptr);
int png_write_screen(const char* path, int width, const uint8_t* rgb_rows, int stride, const char* tag = nullptr);
// Pixels are 32-bit alpha, red, green, blue from the top byte down.
int argb_to_png(const char* path, const uint32_t* pixels, int width, int height);
// The picture of the running game: the host hands over its framebuffer,
// FRAME_HEIGHT rows of *width pixels, when it starts; its screenshots are
// written with framebuffer_to_png.
void screenshot_set_framebuffer(const uint32_t* pixels, const int* width);
int framebuffer_to_png(const char* path, const char* tag = nullptr);

// RAM watch log.
void watch_log(const char* name, uint32_t value);
// Test support: forgets every name seen.
void watch_log_reset_for_tests();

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
