// Debug options: "debug.ini", "--tcp-port" and the verify and emulated
// modes, whose TCP server and outside emulator are not part of this build
// (their operations are empty), the frame hooks and the server-side snapshot
// and status operations.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/debug.h"
#include "tools/files.h"
#include "tools/script.h"

// Gathers debug settings from command-line options and debug.ini into debug_state, which then
// decides what the per-frame calls do. Options have to be parsed before debug_init runs, because
// it picks the screenshot prefix from the mode and lets a port given on the command line win over
// the file's. After that, debug_frame_begin and debug_frame_end go by hooks_enabled alone. The
// snapshot functions stand apart from these settings: they copy the emulated machine's globals to
// and from a struct the caller owns, and the diff compares two such structs without touching live
// state.
DebugState debug_state = [] {
    DebugState d{};
    d.tcp_port = DEBUG_DEFAULT_PORT;
    return d;
}();

namespace {

// A whole decimal number 1-65535, or -1.
int32_t parse_port(const char* text) {
    int32_t value = 0;
    if (!*text) return -1;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value stays below 655360 and cannot overflow however long
        // the text is: "65536" goes from 6553 to 65536 and is refused here.
        if (value > 65535) return -1;
    }
    // Zero passes the loop and is refused here; leading zeros are accepted, so "0080" gives 80.
    return value >= 1 ? value : -1;
}

}  // namespace

// A refused port still counts as taken and leaves the earlier port in place. Only an unknown
// option, or --tcp-port without a value, gives 0.
int debug_parse_option(const char* option, const char* value, HeldLines* held) {
    if (std::strcmp(option, "--tcp-port") == 0) {
        if (!value) return 0;
        const int32_t port = parse_port(value);
        if (port < 0) {
            say_or_hold(held, stderr, "[Debug] Invalid --tcp-port %s: not a port 1-65535\n", printable(value).c_str());
            return 1;
        }
        debug_state.tcp_port = port;
        // Set only once a port was accepted, so after a refused one debug.ini may still choose the
        // port.
        debug_state.port_from_command_line = 1;
        return 1;
    }
    if (std::strcmp(option, "--verify") == 0) {
        debug_state.mode = 1;
        say_or_hold(held, stdout, "[Verify] Dual-execution verify mode asked for (not in this build)\n");
        return 1;
    }
    if (std::strcmp(option, "--emulated") == 0) {
        // Shares one field with --verify, so the later of the two options wins.
        debug_state.mode = 2;
        say_or_hold(held, stdout, "[Verify] Nestopia emulated mode asked for (not in this build)\n");
        return 1;
    }
    return 0;
}

namespace {

// Longest "debug.ini" line read; longer lines are skipped whole.
constexpr size_t INI_LINE_MAX = 1024;

// One line of "debug.ini" without its newline; length counts every character
// of the line, also those past INI_LINE_MAX that were not kept.
void ini_line(const char* line, size_t length, long long number) {
    // Has to come before the search below: line holds at most INI_LINE_MAX characters and no
    // terminator, while length may be larger.
    if (length > INI_LINE_MAX) {
        std::fprintf(stderr, "[Debug] debug.ini line %lld: longer than %zu characters, skipped\n", number,
                     INI_LINE_MAX);
        return;
    }
    const char* eq = static_cast<const char*>(std::memchr(line, '=', length));
    if (!eq) return;
    const size_t key_length = static_cast<size_t>(eq - line);
    // Cannot wrap, as the '=' lies inside the line. For "port=80\r", length 8 and key_length 4
    // give 3, and the trim below makes it 2.
    size_t value_length = length - key_length - 1;
    const char* value = eq + 1;
    while (value_length > 0 && (value[value_length - 1] == '\r' || value[value_length - 1] == ' ')) --value_length;
    // The key must match exactly: "port =80" has a key of five characters and is ignored. Spaces
    // before the value are not trimmed, so "port= 80" gets as far as parse_port and is refused
    // there.
    if (key_length != 4 || std::memcmp(line, "port", 4) != 0) return;
    // Tested before the value is parsed, so a bad port in the file goes unreported when the
    // command line already gave one.
    if (debug_state.port_from_command_line) return;
    // Zero-filled and given at most seven characters, so the text parse_port reads is always
    // terminated; a longer value is refused without being copied.
    char buffer[8] = {};
    const int32_t port =
        value_length < sizeof buffer ? (std::memcpy(buffer, value, value_length), parse_port(buffer)) : -1;
    if (port < 0) {
        std::fprintf(stderr, "[Debug] debug.ini line %lld: port is not a number 1-65535\n", number);
        return;
    }
    debug_state.tcp_port = port;
}

}  // namespace

int debug_ini_parse(const char* text, size_t size) {
    size_t pos = 0;
    long long number = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        ini_line(text + pos, end - pos, ++number);
        // Steps over the newline. Without a final newline this becomes size + 1, which also ends
        // the loop; text ending in a newline adds no empty last line.
        pos = end + 1;
    }
    return 1;
}

int debug_ini_load() {
    // Read line by line, each line bounded; only a regular file has an end.
    FILE* f = fopen_regular("debug.ini");
    if (!f) {
        struct stat st;
        // Only a failed stat means there is no file. Anything else found at that name returns 1
        // below, so debug_init still turns the hooks on.
        if (stat("debug.ini", &st) != 0) return 0;
        std::fprintf(stderr, "[Debug] debug.ini is not a regular file; not read\n");
        return 1;
    }
    char line[INI_LINE_MAX];
    size_t length = 0;  // of the line so far, also past what line holds
    long long number = 0;
    char chunk[4096];  // small, for the stack: the stream reads ahead itself
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        for (size_t pos = 0; pos < n;) {
            const char* newline = static_cast<const char*>(std::memchr(chunk + pos, '\n', n - pos));
            const size_t end = newline ? static_cast<size_t>(newline - chunk) : n;
            // Copying stops when the buffer is full but length goes on counting, which is how
            // ini_line recognises an overlong line. Both carry over between chunks, so a line
            // split across two reads is joined again.
            if (length < sizeof line)
                std::memcpy(line + length, chunk + pos, std::min(end - pos, sizeof line - length));
            length += end - pos;
            pos = end;
            if (newline) {
                ini_line(line, length, ++number);
                length = 0;
                pos += 1;
            }
        }
    }
    // The last line may have no newline to end it.
    if (length > 0) ini_line(line, length, ++number);
    std::fclose(f);
    return 1;
}

void verify_fallback() {
    if (debug_state.mode == 0) return;
    std::fprintf(stderr, "[verify] Nestopia not compiled in, falling back to native\n");
    debug_state.mode = 0;
}

void debug_init() {
    // Reads the mode when it is called, so it prints nothing once verify_fallback has set the mode
    // to 0.
    runtime_hooks.before_reset = [] {
        if (debug_state.mode == 2)
            std::fputs("[Error] Nestopia not compiled in, falling back to native\n", stderr);
    };
    runtime_hooks.debug_event = debug_send_event;
    runtime_hooks.dispatch_miss = debug_dispatch_miss_hook;
    // Chosen before verify_fallback can clear the mode, so a run that falls back keeps the prefix
    // of the mode it asked for.
    screenshot_set_prefix(debug_state.mode == 2 ? "emu_" : debug_state.mode == 1 ? "verify_" : "native_");
    // Must precede debug_server_start, since the file may change tcp_port.
    debug_state.hooks_enabled = debug_ini_load();
    if (debug_state.hooks_enabled) {
        // The file switches on the frame hooks (and may set the port); their
        // server is not in this build, so they do nothing.
        std::printf("[Debug] debug.ini found -- debug hooks on; they do nothing in this build, which has no TCP "
                    "server and no verify mode\n");
        debug_server_start(debug_state.tcp_port);
    } else if (debug_state.mode != 0) {
        debug_state.hooks_enabled = 1;
        debug_server_start(debug_state.tcp_port);
    } else {
        return;
    }
    if (debug_state.mode != 0 && debug_state.rom_path) verify_fallback();
}

void debug_frame_begin(uint64_t frame) {
    // Runs every frame, whether or not the hooks are on.
    watchdog_reset();
    if (!debug_state.hooks_enabled) return;
    debug_hook_pre_nmi();
    debug_hook_poll();
    const int pad = debug_input_override();
    if (pad >= 0) input_state.pad1 = static_cast<uint8_t>(pad);
}

void debug_frame_end(uint64_t frame) {
    if (debug_state.hooks_enabled) debug_hook_post_nmi();
}

// The debug server's side: empty in this build.
void debug_server_start(int32_t) {}
void debug_hook_pre_nmi() {}
void debug_hook_post_nmi() {}
void debug_hook_poll() {}
void debug_hook_frame_rendered(const uint32_t*) {}
// Negative means no override; 0 would make debug_frame_begin clear pad1 on every frame with the
// hooks on.
int debug_input_override() { return -1; }
void debug_send_event(const char*) {}
int debug_dispatch_miss_hook(uint16_t) { return 0; }
void debug_send_reply(const char*, int, const char*) {}

int debug_handle_command(const char* name, int id) {
    if (std::strcmp(name, "echo_cmd") != 0) return 0;
    // The name is known to be "echo_cmd" here, so it needs no escaping inside the JSON text.
    debug_send_reply("{\"id\":%d,\"echo\":\"%s\"}\n", id, name);
    return 1;
}

void debug_status_summary(DebugStatus* out) {
    const uint8_t* ram = cpu.ram;
    // Copied over DebugStatus as raw bytes, so the order here must follow its sixteen one-byte
    // fields: the tenth value, ram[0x1A], lands in nmi_done. The bank keeps only its low eight
    // bits.
    const uint8_t bytes[16] = {ram[0x1D],  ram[0x1E],  ram[0x1F],        ram[0x24],       ram[0x56],
                               ram[0x2C],  ram[0x300], ram[0x680],       ram[0x685],      ram[0x1A],
                               ppu_mem.oam[0], ppu_mem.oam[4], ram[0xC8], ram[0x108],     ram[0x109],
                               static_cast<uint8_t>(mapper_state.current_bank)};
    std::memcpy(out, bytes, sizeof bytes);
}

void debug_snapshot_take(DebugSnapshot* s) {
    s->a = cpu.a;
    s->x = cpu.x;
    s->y = cpu.y;
    s->s = cpu.s;
    s->reserved = cpu.reserved;
    s->n = cpu.n;
    s->v = cpu.v;
    s->d = cpu.d;
    s->i = cpu.i;
    s->z = cpu.z;
    s->c = cpu.c;
    // Lengths come from the snapshot's own arrays, so each source must hold at least that many
    // bytes.
    std::memcpy(s->ram, cpu.ram, sizeof s->ram);
    std::memcpy(s->cartridge_ram, cart_ram.data, sizeof s->cartridge_ram);
    std::memcpy(s->pattern, ppu_mem.pattern, sizeof s->pattern);
    std::memcpy(s->oam, ppu_mem.oam, sizeof s->oam);
    std::memcpy(s->palette, ppu_mem.palette, sizeof s->palette);
    std::memcpy(s->name_tables, ppu_mem.name_tables, sizeof s->name_tables);
    s->ctrl = ppu_regs.ctrl;
    s->mask = ppu_regs.mask;
    s->status = ppu_regs.status;
    s->scroll_x = ppu_regs.scroll_x;
    s->scroll_y = ppu_regs.scroll_y;
    s->bank = mapper_state.current_bank;
    s->frame = frame_timing.frame_counter;
}

// Mirrors debug_snapshot_take field by field; a field added to one must be added to the other, or
// a restore mixes old and new state. The bank number is assigned directly, and input_state is left
// as it was.
void debug_snapshot_restore(const DebugSnapshot* s) {
    cpu.a = s->a;
    cpu.x = s->x;
    cpu.y = s->y;
    cpu.s = s->s;
    cpu.reserved = s->reserved;
    cpu.n = s->n;
    cpu.v = s->v;
    cpu.d = s->d;
    cpu.i = s->i;
    cpu.z = s->z;
    cpu.c = s->c;
    std::memcpy(cpu.ram, s->ram, sizeof s->ram);
    std::memcpy(cart_ram.data, s->cartridge_ram, sizeof s->cartridge_ram);
    std::memcpy(ppu_mem.pattern, s->pattern, sizeof s->pattern);
    std::memcpy(ppu_mem.oam, s->oam, sizeof s->oam);
    std::memcpy(ppu_mem.palette, s->palette, sizeof s->palette);
    std::memcpy(ppu_mem.name_tables, s->name_tables, sizeof s->name_tables);
    ppu_regs.ctrl = s->ctrl;
    ppu_regs.mask = s->mask;
    ppu_regs.status = s->status;
    ppu_regs.scroll_x = s->scroll_x;
    ppu_regs.scroll_y = s->scroll_y;
    mapper_state.current_bank = s->bank;
    frame_timing.frame_counter = s->frame;
}

// Leaves out the CPU and PPU registers, pattern memory, bank and frame, so a result of 0 does not
// prove the snapshots equal.
int debug_snapshot_diff(const DebugSnapshot* first, const DebugSnapshot* second, DebugDiffEntry* entries,
                        int capacity) {
    struct Region {
        const char* name;
        const uint8_t* a;
        const uint8_t* b;
        int size;
        uint16_t base;
    };
    // Each size must match its array in DebugSnapshot. Both "ram" and "oam" start at 0, so an
    // address is only unique together with its region name.
    const Region regions[] = {
        {"ram", first->ram, second->ram, 2048, 0x0000},
        {"sram", first->cartridge_ram, second->cartridge_ram, 8192, 0x6000},
        {"oam", first->oam, second->oam, 256, 0x0000},
        {"pal", first->palette, second->palette, 32, 0x3F00},
        {"nt", first->name_tables, second->name_tables, 4096, 0x2000},
    };
    int count = 0;
    for (const Region& r : regions) {
        for (int i = 0; i < r.size; ++i) {
            if (r.a[i] == r.b[i]) continue;
            // Null entries just counts. A result above capacity tells the caller the list was cut
            // short.
            if (entries && count < capacity)
                entries[count] = DebugDiffEntry{static_cast<uint16_t>(r.base + i), r.a[i], r.b[i], r.name};
            ++count;
        }
    }
    return count;
}

void debug_reset_for_tests() {
    // Zeroes the port too, hence the default set after it. Hooks and the screenshot prefix
    // installed by debug_init stay.
    debug_state = DebugState{};
    debug_state.tcp_port = DEBUG_DEFAULT_PORT;
}
