#include "game/standins.h"

#include <cstdio>
#include <iterator>
#include <set>

#include "runtime/dispatch.h"
#include "runtime/ops.h"

void func_E96A();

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

// $01:$00 := 0 - $01:$00, A = the new $01 with N and Z: the overlap test
// and the horizontal velocity step turn a negative difference with it.
void negate_00_01() {
    sec();
    lda_imm(0x00);
    sbc_zp(0x00);
    sta_zp(0x00);
    lda_imm(0x00);
    sbc_zp(0x01);
    sta_zp(0x01);
}

// The room-RAM address under the page-3 object of ObjectSlot: $02 = row,
// $03 = column, $0B = name table, then the address into $04/$05; the item
// walk reads the tile there.
void tile_under_object() {
    ldx_zp(0x4B);
    lda_absx(0x030D);
    sta_zp(0x02);
    lda_absx(0x030E);
    sta_zp(0x03);
    lda_absx(0x030C);
    sta_zp(0x0B);
    if (jsr(0xD7AC, func_E96A)) return;
    ldx_zp(0x4B);
}

// The name table of the object in slot X toggles; A = the new value: the
// lift's row moves cross the screen edge with it.
void toggle_name_table() {
    lda_absx(0x030C);
    eor_imm(0x01);
    sta_absx(0x030C);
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
STANDIN_WITH(D648, toggle_name_table)
STANDIN(D79E)
STANDIN_WITH(D79F, tile_under_object)
STANDIN(DB17)
STANDIN(E269)
STANDIN(EA60)
STANDIN(EB6E)
STANDIN(ED97)
STANDIN(F438)
STANDIN(F43E)
STANDIN(F483)
STANDIN(F4EE)
STANDIN(F536)
STANDIN(F6B9)
STANDIN(F75B)
STANDIN(F7BA)
STANDIN(F844)
STANDIN(F852)
STANDIN(F85A)
STANDIN(F870)
STANDIN(F93B)
STANDIN(FA9D)
STANDIN(FAF2)
STANDIN(FB7B)
STANDIN(FB88)
STANDIN(FBCA)
STANDIN(FBDD)
STANDIN(FC65)
STANDIN(FDE3)
STANDIN(FE1B)

void (*standin_action)(const char* name);

bool standin_object_doubles = false;

bool standin_double(const char* name) {
    if (!standin_object_doubles) return false;
    stand_in(name);
    return true;
}

const std::vector<std::string>& standin_names() { return registry(); }

// Stand-ins that the dispatcher must find: jumps and branches of landed code
// reach them by address.
namespace {
const DispatchEntry standin_rows[] = {
    DISPATCH_ROW(D79E),
    DISPATCH_ROW(EA60),
    DISPATCH_ROW(ED97),
};
}  // namespace

extern const DispatchList game_standins_dispatch = {standin_rows, std::size(standin_rows)};

std::vector<std::string>& standin_calls() {
    static std::vector<std::string> calls;
    return calls;
}

