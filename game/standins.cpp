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

STANDIN(D7B3)
STANDIN(D8BF)
STANDIN(D92C)
STANDIN(D976)
STANDIN(D9D4)
STANDIN(DB16)
STANDIN(DB37)
STANDIN(DC1E)
STANDIN(DC54)
STANDIN(DC67)
STANDIN(DC8F)
STANDIN(DCFC)
STANDIN(DD8B)
STANDIN(DE47)
STANDIN(DE4A)
STANDIN(DFDF)

void (*standin_action)(const char* name);

const std::vector<std::string>& standin_names() { return registry(); }

// Stand-ins that the dispatcher must find: jumps and branches of landed code
// reach them by address.
namespace {
const DispatchEntry standin_rows[] = {
    DISPATCH_ROW(DB16),
};
}  // namespace

extern const DispatchList game_standins_dispatch = {standin_rows, std::size(standin_rows)};

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}

