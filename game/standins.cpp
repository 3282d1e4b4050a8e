#include "game/standins.h"

#include <cstdio>
#include <set>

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

// X += 4 by four increments (N and Z from the last): the play-state frame
// driver's sprite-hiding loop ends on that Z, so a lone RTS would never let
// it end.
void add_4_to_x() {
    inx();
    inx();
    inx();
    inx();
}

// $00/$01 = 0 - $00/$01 as one 16-bit value, A = the new high byte with N
// and Z, carry set when the high byte did not borrow: the overlap test makes
// a negative difference positive with it.
void negate_pointer0() {
    sec();
    lda_imm(0x00);
    sbc_zp(0x00);
    sta_zp(0x00);
    lda_imm(0x00);
    sbc_zp(0x01);
    sta_zp(0x01);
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

STANDIN(CC0D)
STANDIN(CD9C)
STANDIN(CE84)
STANDIN(CE92)
STANDIN(CEF9)
STANDIN(CF6B)
STANDIN(D4BF)
STANDIN(D7B3)
STANDIN(D8BF)
STANDIN(D92C)
STANDIN(D9D4)
STANDIN(DB17)
STANDIN(DB37)
STANDIN(DCFC)
STANDIN(DD8B)
STANDIN(DE47)
STANDIN(DFDF)
STANDIN(E094)
STANDIN(E0C1)
STANDIN_WITH(E193, add_4_to_x)
STANDIN(E1F1)
STANDIN_WITH(E449, negate_pointer0)
STANDIN(E720)
STANDIN(E792)
STANDIN(E96A)
STANDIN(EA2B)
STANDIN(F839)
STANDIN(F844)
STANDIN(FA9D)
STANDIN(FAF2)
STANDIN(FBDD)
STANDIN(FC65)
STANDIN(FDE3)
STANDIN(FE1B)

void (*standin_action)(const char* name);

const std::vector<std::string>& standin_names() { return registry(); }

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}
