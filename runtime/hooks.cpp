// The runtime's hooks into the tooling, doing nothing until it sets them.
#include "runtime/hooks.h"

RuntimeHooks runtime_hooks = {
    [] {},
    [](const char*) {},
    [](uint16_t) { return 0; },
    [](uint16_t) {},
    [](uint16_t, uint8_t) {},
    [](const char*) -> const char* { return nullptr; },
    [](const char*, uint32_t) {},
};
