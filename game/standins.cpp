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

// X += 4 by four increments (N and Z from the last): the play-state frame
// driver's sprite-hiding loop ends on that Z, so a lone RTS would never let
// it end.
void add_4_to_x() {
    inx();
    inx();
    inx();
    inx();
}

// Page fill: pages X to Y (X not above Y) filled with A from page Y down
// through Pointer0; leaves $00 = 0, $01 = X - 1, X = Y = 0. The clear of a
// RoomRam half finds its attribute page from $01, so a lone RTS would send
// its 64 attribute bytes to a stray page.
void page_fill() {
    sty_zp(0x01);
    ldy_imm(0x00);
    sty_zp(0x00);
    for (;;) {
        do {
            sta_indy(0x00);
            iny();
        } while (bne_back());
        dec_zp(0x01);
        cpx_zp(0x01);
        if (!bcc_back() && !beq_back()) break;
    }
    ldx_imm(0x00);
}

// X -= $10, A = X, N and Z from it: the 16-byte slot loops end on N.
void slot_step() {
    txa();
    sec();
    sbc_imm(0x10);
    tax();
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
STANDIN(CF6B)
STANDIN(D147)
STANDIN(D4BF)
STANDIN(D7B3)
STANDIN(D8BF)
STANDIN(D92C)
STANDIN(D976)
STANDIN(D9D4)
STANDIN(DB17)
STANDIN(DB37)
STANDIN(DC67)
STANDIN(DE47)
STANDIN(E0C1)
STANDIN_WITH(E193, add_4_to_x)
STANDIN(E7A2)
STANDIN(E7AD)
STANDIN(E880)
STANDIN(E88B)
STANDIN(E9B7)
STANDIN(EA60)
STANDIN(ED97)
STANDIN_WITH(F01C, page_fill)
STANDIN(F034)
STANDIN(F0A2)
STANDIN_WITH(F1F4, slot_step)
STANDIN(F345)
STANDIN(F85A)
STANDIN(F93B)
STANDIN(FA9D)
STANDIN(FAF2)
STANDIN(FB7B)
STANDIN(FBDD)
STANDIN(FC65)
STANDIN(FDE3)
STANDIN(FE1B)

void (*standin_action)(const char* name);

const std::vector<std::string>& standin_names() { return registry(); }

// Stand-ins that the dispatcher must find: jumps and branches of landed code
// reach them by address.
namespace {
const DispatchEntry standin_rows[] = {
    DISPATCH_ROW(EA60),
    DISPATCH_ROW(ED97),
};
}  // namespace

extern const DispatchList game_standins_dispatch = {standin_rows, std::size(standin_rows)};

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}
