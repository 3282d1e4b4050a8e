// Properties that scripts, recordings and "debug.ini" texts of any content
// must keep once read. Shared by the fuzz targets and the random-input tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/debug.h"
#include "tools/script.h"

namespace toolstest {

// Loads the bytes as a script; "" when every stored command is one the
// runner can hold, else what is wrong.
inline std::string script_check_input(const uint8_t* data, size_t size) {
    script_reset_for_tests();
    if (size == 0) return "";
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return "";
    const int loaded = script_load_stream(f, "input");
    std::fclose(f);
    if (!loaded) return "";
    for (int k = 0; k < script_state.count; ++k) {
        const ScriptCommand& c = script_state.commands[k];
        if (c.kind < SCRIPT_WAIT || c.kind > SCRIPT_TRIGGER_OFF) return "unknown kind stored";
        if (!std::memchr(c.text, 0, sizeof c.text)) return "text not terminated";
        const bool ram = c.kind == SCRIPT_WAIT_RAM8 || c.kind == SCRIPT_ASSERT_RAM8 ||
                         c.kind == SCRIPT_WRITE_RAM8 || c.kind == SCRIPT_DUMP_RAM;
        if (ram && (c.param < 0 || c.param > 0x7FF)) return "RAM address outside work RAM";
        if (c.kind == SCRIPT_WRITE_SRAM8 && (c.param < 0 || c.param > 0x1FFF)) return "cartridge RAM offset";
        if (c.kind == SCRIPT_EXIT && (c.param < 0 || c.param > 255)) return "exit code outside 0-255";
        const bool file = c.kind == SCRIPT_SAVE_STATE || c.kind == SCRIPT_LOAD_STATE || c.kind == SCRIPT_SCREENSHOT;
        if (file && std::strchr(c.text, '"')) return "quote in a file name";
        if (file && c.kind != SCRIPT_SCREENSHOT && !c.text[0]) return "empty file name";
    }
    return "";
}

inline std::string debug_ini_check_input(const uint8_t* data, size_t size) {
    debug_reset_for_tests();
    debug_ini_parse(reinterpret_cast<const char*>(data), size);
    const int32_t port = debug_state.tcp_port;
    debug_reset_for_tests();
    return port >= 1 && port <= 65535 ? "" : "port outside 1-65535";
}

}  // namespace toolstest
