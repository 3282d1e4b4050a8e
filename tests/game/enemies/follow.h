// Follows translated routines by name: a run of one shows itself at its
// first bus access off the work-RAM path while its name is on the name
// stack; the test's hook then sees the entry with the machine state of that
// access (e.g. the colour a drawer is about to use).
#pragma once

#include <string>
#include <vector>

#include "runtime/bus.h"
#include "runtime/names.h"

namespace follow {

inline std::vector<std::string> names;
inline std::vector<bool> running;
inline void (*entered)(const std::string& name) = nullptr;

inline void observe(char, uint16_t, uint8_t) {
    running.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        bool on = false;
        for (int k = 0; k < name_stack.depth && !on; ++k) on = names[i] == name_stack.names[k];
        const bool entry = on && !running[i];
        running[i] = on;
        if (entry && entered) entered(names[i]);
    }
}

// Follows `routines`, calling `hook` at each run's entry.
inline void start(std::vector<std::string> routines, void (*hook)(const std::string&)) {
    names = std::move(routines);
    running.assign(names.size(), false);
    entered = hook;
    bus_observer = observe;
}

// Forgets the runs in progress (call before each top-level call).
inline void restart() { running.assign(names.size(), false); }

inline void stop() {
    bus_observer = nullptr;
    names.clear();
    running.clear();
    entered = nullptr;
}

}  // namespace follow
