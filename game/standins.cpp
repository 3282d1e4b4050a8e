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

// X -= $10 (TXA; SEC; SBC #$10; TAX): the changed-tile record search steps
// through the records with it and ends only on its Z.
void sub_16_from_x() {
    txa();
    sec();
    sbc_imm(0x10);
    tax();
}

// LDA #$00; STA $6E; STA $6F: PendingDamage cleared, A = 0 (the energy
// routines end in it).
void clear_pending_damage() {
    lda_imm(0x00);
    sta_zp(0x6E);
    sta_zp(0x6F);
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
STANDIN(D3A8)
STANDIN(D41A)
STANDIN(D41F)
STANDIN(D423)
STANDIN(D4BF)
STANDIN(D7B3)
STANDIN(D8BF)
STANDIN(D92C)
STANDIN(D9D4)
STANDIN(DB17)
STANDIN(DB37)
STANDIN(DC8F)
STANDIN(DE47)
STANDIN(DE4A)
STANDIN(E1F1)
STANDIN(E269)
STANDIN(E720)
STANDIN(EA2B)
STANDIN(F034)
STANDIN_WITH(F1F4, sub_16_from_x)
STANDIN_WITH(F323, clear_pending_damage)
STANDIN(F345)
STANDIN(F93B)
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
