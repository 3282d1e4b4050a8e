#include "game/standins.h"

#include <cstdio>
#include <iterator>
#include <set>

#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {

constexpr size_t STANDIN_CALL_LIMIT = 4096;

std::vector<std::string>& registry() {
    static std::vector<std::string> names;
    return names;
}

// A lone RTS under the routine's own name, reported the first time. A
// stand-in whose callers rely on its effect runs that effect before the RTS.
void stand_in(const char* name, void (*effect)() = nullptr) {
    name_push(name);
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        std::fprintf(stderr, "[Standin] %s is not translated yet; it returns at once\n", name);
    // Bounded, so a long run of the program does not grow it without end.
    if (standin_calls().size() < STANDIN_CALL_LIMIT) standin_calls().push_back(name);
    if (effect) effect();
    if (standin_action) standin_action(name);
    rts();
    name_pop();
}

struct Register {
    explicit Register(const char* name) { registry().push_back(name); }
};

}  // namespace

#define STANDIN(HHHH)                                      \
    void func_##HHHH() { stand_in("func_" #HHHH); }        \
    static const Register register_##HHHH("func_" #HHHH);
#define STANDIN_WITH(HHHH, EFFECT)                         \
    void func_##HHHH() { stand_in("func_" #HHHH, EFFECT); } \
    static const Register register_##HHHH("func_" #HHHH);

void (*standin_action)(const char* name);

bool standin_object_doubles = false;

bool standin_double(const char* name) {
    if (!standin_object_doubles) return false;
    stand_in(name);
    return true;
}

namespace {
// The object routines that can run as stand-ins (see standin_object_doubles).
const char* const object_double_names[] = {
    "func_D7B3", "func_D8BF", "func_D92C", "func_D976", "func_D9D4", "func_DB16", "func_DB37", "func_DC1E",
    "func_DC54", "func_DC67", "func_DC8F", "func_DCFC", "func_DD8B", "func_DE47", "func_DE4A", "func_DFDF",
};
}  // namespace

const std::vector<std::string>& standin_names() {
    if (!standin_object_doubles) return registry();
    static std::vector<std::string> with_doubles;
    with_doubles = registry();
    with_doubles.insert(with_doubles.end(), std::begin(object_double_names), std::end(object_double_names));
    return with_doubles;
}

// Stand-ins that the dispatcher must find: jumps and branches of landed code
// reach them by address (none at present).
extern const DispatchList game_standins_dispatch = {nullptr, 0};

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}

