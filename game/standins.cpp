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

STANDIN(D0E1)
STANDIN(D198)
STANDIN(D1EE)
STANDIN(D210)
STANDIN(D275)
STANDIN(D2FA)
STANDIN(D2FD)
STANDIN(D3A8)
STANDIN(D41A)
STANDIN(D41F)
STANDIN(D423)
STANDIN(D4BF)
STANDIN(9B25_b3)
STANDIN(9C6F_b3)
STANDIN(9CE6_b3)
STANDIN(9D21_b3)
STANDIN(9D3D_b3)
STANDIN(9D6C_b3)
STANDIN(A0C6_b3)
STANDIN(A142_b3)
STANDIN(A315_b3)
STANDIN(A320_b3)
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

// Stand-ins that the dispatcher must find (jumps and branches of landed code
// that reach them by address): none at present.
extern const DispatchList game_standins_dispatch = {nullptr, 0};
// Stand-ins that the dispatcher must find: jumps and branches of landed code
// reach them by address.
namespace {
const DispatchEntry standin_rows[] = {
    DISPATCH_ROW(DB16),
    DISPATCH_ROW(EA60),
    DISPATCH_ROW(ED97),
};
}  // namespace

extern const DispatchList game_standins_dispatch = {standin_rows, std::size(standin_rows)};

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}

