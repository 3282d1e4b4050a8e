// Tooling that is not part of this build yet: the input recorder, scripts,
// screenshot requests and graphics overrides answer as inactive.
#include <cstdio>

#include "tools/tooling.h"

void recorder_start(const char* path) {
    std::fprintf(stderr, "[Record] Recording is not available in this build (%s)\n", path);
}
void recorder_close() {}
void recorder_frame(uint64_t, uint8_t, int) {}
void recorder_note_load_state(uint64_t, const char*) {}
void recorder_set_frame(uint64_t) {}

int script_load(const char* path) {
    std::fprintf(stderr, "[Script] Scripts are not available in this build (%s)\n", path);
    return 0;
}
void script_step(uint64_t, uint8_t*) {}
int script_held_buttons() { return -1; }
int script_exit_status() { return -1; }

int screenshot_take_request(char*, size_t) { return 0; }

int chr_override_active() { return 0; }
void chr_capture_address(uint16_t) {}
void chr_capture_data(uint16_t, uint8_t) {}
void chr_override_on_chr_load(uint8_t*, int, void*, const ChrSwitchRecord*) {}
