// RAM watch log: prints a named value when it is first seen and on change.
#include <cstdio>
#include <cstring>

#include "tools/watch.h"

namespace {

// Keeps a table of names with the last value of each, searched from the start on every call, so an
// unchanged value prints nothing.
constexpr int WATCH_LIMIT = 64;
constexpr int WATCH_NAME_CHARS = 31;

struct WatchEntry {
    char name[WATCH_NAME_CHARS + 1];
    uint32_t value;
    int32_t seen;
};

struct WatchLog {
    WatchEntry entries[WATCH_LIMIT];
    int count;
};
WatchLog watch;

}  // namespace

void watch_log(const char* name, uint32_t value) {
    for (int k = 0; k < watch.count; ++k) {
        // Compares only the 31 characters an entry can hold, so a longer name still finds its
        // shortened copy; names alike in those 31 share one entry.
        if (std::strncmp(watch.entries[k].name, name, WATCH_NAME_CHARS) == 0) {
            if (!watch.entries[k].seen || watch.entries[k].value != value) {
                watch.entries[k].value = value;
                watch.entries[k].seen = 1;
                std::printf("[LOG] %s = 0x%X\n", name, value);
            }
            return;
        }
    }
    // Once 64 names are held, a new one is dropped silently, while known names still report
    // changes.
    if (watch.count >= WATCH_LIMIT) return;
    WatchEntry& e = watch.entries[watch.count++];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.value = value;
    e.seen = 1;
    std::printf("[LOG] %s = 0x%X\n", name, value);
}

void watch_log_reset_for_tests() { watch = WatchLog{}; }
