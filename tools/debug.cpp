// Debug options: "debug.ini", the verify and emulated modes (their outside
// emulator and TCP server are not part of this build) and the frame hooks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/input.h"
#include "runtime/names.h"
#include "tools/tooling.h"

DebugState debug_state;

int debug_parse_option(const char* option, const char* value) {
    if (std::strcmp(option, "--tcp-port") == 0) {
        if (!value) return 0;
        debug_state.tcp_port = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        return 1;
    }
    if (std::strcmp(option, "--verify") == 0) {
        debug_state.mode = 1;
        std::printf("[Verify] Dual-execution verify mode enabled\n");
        return 1;
    }
    if (std::strcmp(option, "--emulated") == 0) {
        debug_state.mode = 2;
        std::printf("[Verify] Nestopia emulated mode enabled\n");
        return 1;
    }
    return 0;
}

void debug_init() {
    debug_state.screenshot_prefix = debug_state.mode == 1 ? "verify_" : debug_state.mode == 2 ? "emu_" : "";
    bool found = false;
    if (FILE* f = std::fopen("debug.ini", "r")) {
        found = true;
        std::fclose(f);
        std::printf("[Debug] debug.ini found -- TCP server and verify mode enabled\n");
    }
    debug_state.hooks_enabled = (found || debug_state.mode != 0) ? 1 : 0;
    if (debug_state.mode != 0 && debug_state.rom_path) {
        std::fprintf(stderr, "[verify] Nestopia not compiled in, falling back to native\n");
        debug_state.mode = 0;
    }
}

void debug_frame_begin(uint64_t frame) {
    watchdog_reset();
    if (!debug_state.hooks_enabled) return;
    int pad = debug_input_override();
    if (pad >= 0) input_state.pad1 = static_cast<uint8_t>(pad);
}

void debug_frame_end(uint64_t frame) {
    if (debug_state.hooks_enabled) debug_hook_post_nmi();
}

void debug_hook_pre_nmi() {}
void debug_hook_post_nmi() {}
void debug_hook_frame_rendered(const uint32_t*) {}
int debug_input_override() { return -1; }
void debug_send_event(const char*) {}
int debug_dispatch_miss_hook(uint16_t) { return 0; }
