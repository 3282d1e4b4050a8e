// Jump slots of the area banks: three-byte JMPs at fixed addresses through
// which area code reaches fixed-bank services and four routines of its own
// bank. A slot passes A, X, Y, the flags and the stack to its target
// unchanged; the target returns straight to whoever called the slot. The
// copies in banks 1-5 share one body each; the four slots with a target in
// their own bank ($802D, $8030, $8036, $8039) reach that bank's routine. The
// positions $8012, $8015 and $8018 hold no slot.
#include <iterator>

#include "game/area_enemies/jump_slots.h"
#include "game/area_enemies/routines.h"
#include "game/core/routines.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/rooms/routines.h"
#include "game/enemies/routines.h"
#include "game/player/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

namespace {
// End of an enemy routine with motion: animation, the motion driver, drawing.
//
//   8000  JMP $F410
template <int B>
void body_8000(int entry) {
    return jmp_to(func_F410);
}

// End of an enemy routine without motion: animation and drawing.
//
//   8003  JMP $F438
template <int B>
void body_8003(int entry) {
    return jmp_to(func_F438);
}

// End of an enemy routine: drawing, hit bytes cleared.
//
//   8006  JMP $F416
template <int B>
void body_8006(int entry) {
    return jmp_to(func_F416);
}

// Frame phase of the slot: carry from the slot and FrameCounter.
//
//   8009  JMP $F852
template <int B>
void body_8009(int entry) {
    return jmp_to(func_F852);
}

// Animation step of the slot in ObjectSlot.
//
//   800C  JMP $E094
template <int B>
void body_800C(int entry) {
    return jmp_to(func_E094);
}

// Start animation A.
//
//   800F  JMP $F68D
template <int B>
void body_800F(int entry) {
    return jmp_to(func_F68D);
}

// Animation by the slot's step count and direction.
//
//   801B  JMP $FB88
template <int B>
void body_801B(int entry) {
    return jmp_to(func_FB88);
}

// Animation by the slot's kind and direction.
//
//   801E  JMP $FBCA
template <int B>
void body_801E(int entry) {
    return jmp_to(func_FBCA);
}

// Child object in a free slot.
//
//   8021  JMP $F870
template <int B>
void body_8021(int entry) {
    return jmp_to(func_F870);
}

// Jump table: the table of targets follows the caller's JSR.
//
//   8024  JMP $C27C
template <int B>
void body_8024(int entry) {
    return jmp_to(func_C27C);
}

// Point step by DeltaRow/DeltaColumn with wrap.
//
//   8027  JMP $FD8F
template <int B>
void body_8027(int entry) {
    return jmp_to(func_FD8F);
}

// Slot set-up from its kind.
//
//   802A  JMP $EB6E
template <int B>
void body_802A(int entry) {
    return jmp_to(func_EB6E);
}

// The frame's vertical amount.
//
//   802D  JMP $8244
template <int B>
void body_802D(int entry) {
    return jmp_to(AREA_FN(8244));
}

// The frame's horizontal amount.
//
//   8030  JMP $8318
template <int B>
void body_8030(int entry) {
    return jmp_to(AREA_FN(8318));
}

// Move the slot by its velocity, or free it off the play field.
//
//   8033  JMP $FA1E
template <int B>
void body_8033(int entry) {
    return jmp_to(func_FA1E);
}

// Vertical velocity step.
//
//   8036  JMP $833F
template <int B>
void body_8036(int entry) {
    return jmp_to(AREA_FN(833F));
}

// Horizontal velocity step.
//
//   8039  JMP $8395
template <int B>
void body_8039(int entry) {
    return jmp_to(AREA_FN(8395));
}

// Draw the slot's current frame.
//
//   803C  JMP $DD8B
template <int B>
void body_803C(int entry) {
    return jmp_to(func_DD8B);
}

// Tile-block write of an AuxObjectTable record.
//
//   803F  JMP $FEDC
template <int B>
void body_803F(int entry) {
    return jmp_to(func_FEDC);
}

// Apply PendingDamage to PlayerEnergy.
//
//   8042  JMP $CE92
template <int B>
void body_8042(int entry) {
    return jmp_to(func_CE92);
}

// Packed-BCD subtraction: A = $03 - A - borrow.
//
//   8045  JMP $C3FB
template <int B>
void body_8045(int entry) {
    return jmp_to(func_C3FB);
}

}  // namespace

AREA_ENTRIES(8000, body_8000, 0)
AREA_ENTRIES(8003, body_8003, 0)
AREA_ENTRIES(8006, body_8006, 0)
AREA_ENTRIES(8009, body_8009, 0)
AREA_ENTRIES(800C, body_800C, 0)
AREA_ENTRIES(800F, body_800F, 0)
AREA_ENTRIES(801B, body_801B, 0)
AREA_ENTRIES(801E, body_801E, 0)
AREA_ENTRIES(8021, body_8021, 0)
AREA_ENTRIES(8024, body_8024, 0)
AREA_ENTRIES(8027, body_8027, 0)
AREA_ENTRIES(802A, body_802A, 0)
AREA_ENTRIES(802D, body_802D, 0)
AREA_ENTRIES(8030, body_8030, 0)
AREA_ENTRIES(8033, body_8033, 0)
AREA_ENTRIES(8036, body_8036, 0)
AREA_ENTRIES(8039, body_8039, 0)
AREA_ENTRIES(803C, body_803C, 0)
AREA_ENTRIES(803F, body_803F, 0)
AREA_ENTRIES(8042, body_8042, 0)
AREA_ENTRIES(8045, body_8045, 0)

namespace {
const DispatchEntry rows[] = {
    AREA_ROWS(8000),
    AREA_ROWS(8003),
    AREA_ROWS(8006),
    AREA_ROWS(8009),
    AREA_ROWS(800C),
    AREA_ROWS(800F),
    AREA_ROWS(801B),
    AREA_ROWS(801E),
    AREA_ROWS(8021),
    AREA_ROWS(8024),
    AREA_ROWS(8027),
    AREA_ROWS(802A),
    AREA_ROWS(802D),
    AREA_ROWS(8030),
    AREA_ROWS(8033),
    AREA_ROWS(8036),
    AREA_ROWS(8039),
    AREA_ROWS(803C),
    AREA_ROWS(803F),
    AREA_ROWS(8042),
    AREA_ROWS(8045),
};
}  // namespace

extern const DispatchList game_area_jump_slots_dispatch = {rows, std::size(rows)};
