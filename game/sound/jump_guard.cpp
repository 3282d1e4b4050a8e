// The request dispatch's JMP ($E2) with a bound on nesting. A chain of
// default or table words that leads back to a stanza already running would
// nest transfers without end; past the bound the jump acts as an RTS, so the
// chain unwinds and the frame entry goes on.
#include <cstdio>

#include "game/sound/routines.h"
#include "runtime/bus.h"
#include "runtime/ops.h"

namespace {
constexpr int kMaxNestedJumps = 64;
int nested_jumps = 0;
bool reported = false;
}  // namespace

void jmp_ind_guarded(uint16_t pointer) {
    if (nested_jumps >= kMaxNestedJumps) {
        if (!reported) {
            reported = true;
            std::fprintf(stderr,
                         "[Sound] JMP ($%02X) chain nested more than %d deep (target $%04X): returning\n",
                         pointer, kMaxNestedJumps, bus_read_zp_word(static_cast<uint8_t>(pointer)));
        }
        return rts();
    }
    ++nested_jumps;
    jmp_ind(pointer);
    --nested_jumps;
}
