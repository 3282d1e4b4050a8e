// Follows translated routines by name: a run of one shows itself at its
// first bus access off the work-RAM path while its name is on the name
// stack, and the hook then sees that run with the machine state of that
// access (e.g. the colour a drawer is about to use). A run once seen has its
// name entry swapped for the follower's copy of the same text, so that the
// next run, which pushes the routine's own name, counts again even when no
// access lies between the two.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runtime/bus.h"
#include "runtime/names.h"

namespace follow {

inline std::vector<std::string> names;
inline void (*entered)(const char* name) = nullptr;

// The follower's copies of the names (kept for the whole run: bail records
// may hold them).
inline const char* mark(const std::string& name) {
    static std::set<std::string> marks;
    return marks.insert(name).first->c_str();
}

inline void observe(char, uint16_t, uint8_t) {
    for (const std::string& name : names) {
        const char* m = mark(name);
        for (int k = 0; k < name_stack.depth && k < NAME_STACK_LIMIT; ++k) {
            if (name_stack.names[k] == m || name != name_stack.names[k]) continue;
            name_stack.names[k] = m;
            if (entered) entered(m);
        }
    }
}

// Follows `routines`, calling `hook` at each run.
inline void start(std::vector<std::string> routines, void (*hook)(const char*)) {
    names = std::move(routines);
    entered = hook;
    bus_observer = observe;
}

inline void stop() {
    bus_observer = nullptr;
    names.clear();
    entered = nullptr;
}

}  // namespace follow
