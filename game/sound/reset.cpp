// Sound reset, silence and the pause sound.
#include <iterator>

#include "game/sound/routines.h"
#include "runtime/dispatch.h"
#include "runtime/ops.h"

// Reset all sound: the effect state, the audio registers, the music state.
// Returns A = 0 with Z set. The music code also enters this body at the
// JSR $B43E (entry 1).
//
//   B434  JSR $B44D
//   B437  JSR $B46E
//   B43A  JSR $B43E
//   B43D  RTS
template <int B>
void body_B434(int entry) {
    if (jsr(0xB434, k_B44D[B])) return;
    if (jsr(0xB437, k_B46E[B])) return;
    if (jsr(0xB43A, k_B43E[B])) return;
    return rts();
}

void func_B434_b0() { ROUTINE_ENTRY(body_B434<0>, 0); }
void func_B434_b1() { ROUTINE_ENTRY(body_B434<1>, 0); }
void func_B434_b2() { ROUTINE_ENTRY(body_B434<2>, 0); }
void func_B434_b3() { ROUTINE_ENTRY(body_B434<3>, 0); }
void func_B434_b4() { ROUTINE_ENTRY(body_B434<4>, 0); }
void func_B434_b5() { ROUTINE_ENTRY(body_B434<5>, 0); }

// Clears the music state.
//
//   B43E  LDA #$00
//   B440  STA $062D         triangle length setting
//   B443  STA $0602         PauseSoundStarted
//   B446  STA $065D         SongRestartMask
//   B449  STA $062C         repeat flag
//   B44C  RTS
template <int B>
void body_B43E(int entry) {
    lda_imm(0x00);
    sta_abs(0x062D);
    sta_abs(0x0602);
    sta_abs(0x065D);
    sta_abs(0x062C);
    return rts();
}

void func_B43E_b0() { ROUTINE_ENTRY(body_B43E<0>, 0); }
void func_B43E_b1() { ROUTINE_ENTRY(body_B43E<1>, 0); }
void func_B43E_b2() { ROUTINE_ENTRY(body_B43E<2>, 0); }
void func_B43E_b3() { ROUTINE_ENTRY(body_B43E<3>, 0); }
void func_B43E_b4() { ROUTINE_ENTRY(body_B43E<4>, 0); }
void func_B43E_b5() { ROUTINE_ENTRY(body_B43E<5>, 0); }

// Clears the effect state: EffectBusy of pulse 1, pulse 2 and triangle,
// MusicRegisterRestore and all six SoundCurrent bytes. $B452 stores the A
// it is given.
//
//   B44D  LDA #$00
//   B44F  STA $0653
//   B452  STA $0654
//   B455  STA $0655
//   B458  STA $0607         MusicRegisterRestore
//   B45B  STA $0688
//   B45E  STA $0689
//   B461  STA $068A
//   B464  STA $068B
//   B467  STA $068C
//   B46A  STA $068D
//   B46D  RTS
template <int B>
void body_B44D(int entry) {
    switch (entry) {
        case 1: goto L_B452;
    }
    lda_imm(0x00);
    sta_abs(0x0653);
L_B452:
    sta_abs(0x0654);
    sta_abs(0x0655);
    sta_abs(0x0607);
    sta_abs(0x0688);
    sta_abs(0x0689);
    sta_abs(0x068A);
    sta_abs(0x068B);
    sta_abs(0x068C);
    sta_abs(0x068D);
    return rts();
}

void func_B44D_b0() { ROUTINE_ENTRY(body_B44D<0>, 0); }
void func_B44D_b1() { ROUTINE_ENTRY(body_B44D<1>, 0); }
void func_B44D_b2() { ROUTINE_ENTRY(body_B44D<2>, 0); }
void func_B44D_b3() { ROUTINE_ENTRY(body_B44D<3>, 0); }
void func_B44D_b4() { ROUTINE_ENTRY(body_B44D<4>, 0); }
void func_B44D_b5() { ROUTINE_ENTRY(body_B44D<5>, 0); }
void func_B452_b0() { ROUTINE_ENTRY(body_B44D<0>, 1); }
void func_B452_b1() { ROUTINE_ENTRY(body_B44D<1>, 1); }
void func_B452_b2() { ROUTINE_ENTRY(body_B44D<2>, 1); }
void func_B452_b3() { ROUTINE_ENTRY(body_B44D<3>, 1); }
void func_B452_b4() { ROUTINE_ENTRY(body_B44D<4>, 1); }
void func_B452_b5() { ROUTINE_ENTRY(body_B44D<5>, 1); }

// Silence: pulse 1, pulse 2 and noise at constant volume 0, triangle and
// delta-modulation output 0.
//
//   B46E  LDA #$10
//   B470  STA $4000
//   B473  STA $4004
//   B476  STA $400C
//   B479  LDA #$00
//   B47B  STA $4008
//   B47E  STA $4011
//   B481  RTS
template <int B>
void body_B46E(int entry) {
    lda_imm(0x10);
    sta_abs(0x4000);
    sta_abs(0x4004);
    sta_abs(0x400C);
    lda_imm(0x00);
    sta_abs(0x4008);
    sta_abs(0x4011);
    return rts();
}

void func_B46E_b0() { ROUTINE_ENTRY(body_B46E<0>, 0); }
void func_B46E_b1() { ROUTINE_ENTRY(body_B46E<1>, 0); }
void func_B46E_b2() { ROUTINE_ENTRY(body_B46E<2>, 0); }
void func_B46E_b3() { ROUTINE_ENTRY(body_B46E<3>, 0); }
void func_B46E_b4() { ROUTINE_ENTRY(body_B46E<4>, 0); }
void func_B46E_b5() { ROUTINE_ENTRY(body_B46E<5>, 0); }

// Starts the pause sound: silence, timer 0.
//
//   B3BF  INC $0602         PauseSoundStarted
//   B3C2  JSR $B46E
//   B3C5  STA $0603         PauseSoundTimer
//   B3C8  RTS
template <int B>
void body_B3BF(int entry) {
    inc_abs(0x0602);
    if (jsr(0xB3C2, k_B46E[B])) return;
    sta_abs(0x0603);
    return rts();
}

void func_B3BF_b0() { ROUTINE_ENTRY(body_B3BF<0>, 0); }
void func_B3BF_b1() { ROUTINE_ENTRY(body_B3BF<1>, 0); }
void func_B3BF_b2() { ROUTINE_ENTRY(body_B3BF<2>, 0); }
void func_B3BF_b3() { ROUTINE_ENTRY(body_B3BF<3>, 0); }
void func_B3BF_b4() { ROUTINE_ENTRY(body_B3BF<4>, 0); }
void func_B3BF_b5() { ROUTINE_ENTRY(body_B3BF<5>, 0); }

// The pause sound of one paused frame: the start on the first, then a note
// of the set at $B23D when the timer's two low bits are set, until the
// timer reads 18.
//
//   B3C9  LDA $0602
//   B3CC  BEQ $B3BF
//   B3CE  LDA $0603
//   B3D1  CMP #$12
//   B3D3  BEQ $B3E3
//   B3D5  AND #$03
//   B3D7  CMP #$03
//   B3D9  BNE $B3E0
//   B3DB  LDY #$3D
//   B3DD  JSR $B398         pulse-1 register set
//   B3E0  INC $0603
//   B3E3  RTS
template <int B>
void body_B3C9(int entry) {
    lda_abs(0x0602);
    if (beq()) return transfer_dispatch(0xB3BF);
    lda_abs(0x0603);
    cmp_imm(0x12);
    if (beq()) goto L_B3E3;
    and_imm(0x03);
    cmp_imm(0x03);
    if (bne()) goto L_B3E0;
    ldy_imm(0x3D);
    if (jsr(0xB3DD, k_B398[B])) return;
L_B3E0:
    inc_abs(0x0603);
L_B3E3:
    return rts();
}

void func_B3C9_b0() { ROUTINE_ENTRY(body_B3C9<0>, 0); }
void func_B3C9_b1() { ROUTINE_ENTRY(body_B3C9<1>, 0); }
void func_B3C9_b2() { ROUTINE_ENTRY(body_B3C9<2>, 0); }
void func_B3C9_b3() { ROUTINE_ENTRY(body_B3C9<3>, 0); }
void func_B3C9_b4() { ROUTINE_ENTRY(body_B3C9<4>, 0); }
void func_B3C9_b5() { ROUTINE_ENTRY(body_B3C9<5>, 0); }

namespace {
const DispatchEntry rows[] = {
    DISPATCH_ROW_BANK(B434, 0),
    DISPATCH_ROW_BANK(B434, 1),
    DISPATCH_ROW_BANK(B434, 2),
    DISPATCH_ROW_BANK(B434, 3),
    DISPATCH_ROW_BANK(B434, 4),
    DISPATCH_ROW_BANK(B434, 5),
    DISPATCH_ROW_BANK(B43E, 0),
    DISPATCH_ROW_BANK(B43E, 1),
    DISPATCH_ROW_BANK(B43E, 2),
    DISPATCH_ROW_BANK(B43E, 3),
    DISPATCH_ROW_BANK(B43E, 4),
    DISPATCH_ROW_BANK(B43E, 5),
    DISPATCH_ROW_BANK(B44D, 0),
    DISPATCH_ROW_BANK(B44D, 1),
    DISPATCH_ROW_BANK(B44D, 2),
    DISPATCH_ROW_BANK(B44D, 3),
    DISPATCH_ROW_BANK(B44D, 4),
    DISPATCH_ROW_BANK(B44D, 5),
    DISPATCH_ROW_BANK(B452, 0),
    DISPATCH_ROW_BANK(B452, 1),
    DISPATCH_ROW_BANK(B452, 2),
    DISPATCH_ROW_BANK(B452, 3),
    DISPATCH_ROW_BANK(B452, 4),
    DISPATCH_ROW_BANK(B452, 5),
    DISPATCH_ROW_BANK(B46E, 0),
    DISPATCH_ROW_BANK(B46E, 1),
    DISPATCH_ROW_BANK(B46E, 2),
    DISPATCH_ROW_BANK(B46E, 3),
    DISPATCH_ROW_BANK(B46E, 4),
    DISPATCH_ROW_BANK(B46E, 5),
    DISPATCH_ROW_BANK(B3BF, 0),
    DISPATCH_ROW_BANK(B3BF, 1),
    DISPATCH_ROW_BANK(B3BF, 2),
    DISPATCH_ROW_BANK(B3BF, 3),
    DISPATCH_ROW_BANK(B3BF, 4),
    DISPATCH_ROW_BANK(B3BF, 5),
    DISPATCH_ROW_BANK(B3C9, 0),
    DISPATCH_ROW_BANK(B3C9, 1),
    DISPATCH_ROW_BANK(B3C9, 2),
    DISPATCH_ROW_BANK(B3C9, 3),
    DISPATCH_ROW_BANK(B3C9, 4),
    DISPATCH_ROW_BANK(B3C9, 5),
};
}  // namespace

extern const DispatchList game_sound_reset_dispatch = {rows, std::size(rows)};
