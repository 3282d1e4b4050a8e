// Tooling that is not part of this build yet: graphics overrides answer as
// inactive.
#include "tools/tooling.h"

int chr_override_active() { return 0; }
void chr_capture_address(uint16_t) {}
void chr_capture_data(uint16_t, uint8_t) {}
void chr_override_on_chr_load(uint8_t*, int, void*, const ChrSwitchRecord*) {}
