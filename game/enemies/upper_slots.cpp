// Enemy slots $B0-$60, once per play frame: small objects the fixed bank
// moves by itself. A slot not on screen at its last drawing is released;
// status 1 flies straight, status 2 follows a movement script of the mapped
// area bank (count, movement byte pairs; $FF restarts it), status 4 plays
// its end animation for a count of frames, status 5 is drawn once more with
// the destruction animation and freed. Each ends by stepping the animation
// and drawing the slot.
#include <cstdio>

#include "game/collision/routines.h"
#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/animation/routines.h"
#include "runtime/ops.h"

namespace {
constexpr uint16_t SpeedRow = game::EnemyTable + 0x02;
constexpr uint16_t SpeedColumn = game::EnemyTable + 0x03;
constexpr uint16_t Flags = game::EnemyTable + 0x05;
constexpr uint16_t Pattern = game::EnemyTable + 0x08;   // offset of the current pair
constexpr uint16_t Timer = game::EnemyTable + 0x09;     // frames the pair has run
constexpr uint16_t Substate = game::EnemyTable + 0x0A;  // script selector, bit 0 mirrors
constexpr uint16_t Status = game::EnemyExtTable + 0x00;
constexpr uint16_t Frame = game::EnemyExtTable + 0x03;
constexpr uint16_t AnimStart = game::EnemyExtTable + 0x05;
constexpr uint16_t ScriptPointers = 0x97A7;     // area bank, by selector AND $FE
constexpr uint16_t DownAnimations = 0x95E0;     // area bank, script 0 moving down
constexpr uint16_t BlockedAnimations = 0x95E2;  // area bank
constexpr uint16_t DestroyedAnimation = 0x95DC; // area bank
constexpr uint8_t Script = 0x0A;                // $0A/$0B: the current script
constexpr uint8_t EmptyFrame = 0xF7;

// A script without a pair of non-zero count before its end marker would be
// stepped for ever within one frame: after this many pair visits the frame's
// speeds are 0 and the move and the drawing go on.
constexpr int SCRIPT_PAIR_VISITS = 128;
}  // namespace

bool upper_slots_script_reported;

// The loop over slots $B0 down to $70 by call, then slot $60 by running on
// into the slot update ($F949).
//
//   F93B  LDX #$B0
//   F93D  JSR $F949        one slot
//   F940  LDX $4B          ObjectSlot
//   F942  JSR $F1F4        X - $10
//   F945  CPX #$60
//   F947  BNE $F93D
void func_F93B() {
    ROUTINE();
    ldx_imm(0xB0);
L_F93D:
    if (jsr(0xF93D, func_F949)) return;
    ldx_zp(game::ObjectSlot);
    if (jsr(0xF942, func_F1F4)) return;
    cpx_imm(0x60);
    if (bne_back()) goto L_F93D;
    return func_F949(0);  // slot $60: runs on into the slot update
}

// One slot X: released when it was off screen at its last drawing; then its
// status's handler. A status of 6 or more has no entry: an inline miss.
// Entries: 0 $F949, 1 $F969 (the RTS).
//
//   F949  STX $4B          ObjectSlot
//   F94B  LDA $0405,X      flags
//   F94E  AND #$02         on screen at the last drawing
//   F950  BNE $F955
//   F952  JSR $FA18        released
//   F955  LDA $6AF4,X      status
//   F958  BEQ $F969
//   F95A  JSR <jump-table routine>
//   F95D  .word $F969, $F96A, $F991, $F969, $FA6B, $FA91
//   F969  RTS
void func_F949(int entry) {
    switch (entry) {
        case 1: goto L_F969;
    }
L_F949:
    stx_zp(game::ObjectSlot);
    lda_absx(Flags);
    and_imm(0x02);
    if (bne()) goto L_F955;
    if (jsr(0xF952, func_FA18)) return;
L_F955:
    lda_absx(Status);
    if (beq()) goto L_F969;
    switch (jump_table(0xF95A)) {
        case 0: goto L_F969;
        case 1: return transfer(func_F96A);
        case 2: return transfer(func_F991);
        case 3: goto L_F969;
        case 4: return transfer(func_FA6B);
        case 5: return transfer(func_FA91);
        default: return jump_table_miss(0xF95A);
    }
L_F969:
    return rts();
}

void func_F949() { ROUTINE_ENTRY(func_F949, 0); }
void func_F969() { ROUTINE_ENTRY(func_F949, 1); }

// Status 1: a hit destroys the object (status 5, the move still runs); a
// solid byte destroys it too; leaving the play field frees it. Runs on into
// the animation step and drawing ($F97C).
//
//   F96A  JSR $FA5B        hit: status 5
//   F96D  JSR $FA1E        move by the speed
//   F970  LDX $4B          ObjectSlot
//   F972  BCS $F97C
//   F974  LDA $6AF4,X      status
//   F977  BEQ $F969        released by the move
//   F979  JSR $FA60        stopped: status 5
void func_F96A() {
    ROUTINE();
    if (jsr(0xF96A, func_FA5B)) return;
    if (jsr(0xF96D, func_FA1E)) return;
    ldx_zp(game::ObjectSlot);
    if (bcs()) return transfer(func_F97C);
    lda_absx(Status);
    if (beq()) return transfer_dispatch(0xF969);
    if (jsr(0xF979, func_FA60)) return;
    return func_F97C(0);  // runs on into the animation step
}

// The animation step (delay reload 1, entry 0 $F97C; reload A, entry 1
// $F97E) and the drawing; the next pair of the script (entry 2 $F984) or
// the pair after an end marker (entry 3 $F987); status 2 (entry 4 $F991):
// a hit destroys the object, the script step sets the speeds (vertical by
// the area's $8296, horizontal by its $832F, mirrored by selector bit 0;
// script 0 moving down changes the animation start), the move runs, and a
// solid byte starts the end animation (status 4 for 10 frames). Further
// entries: 5 $F99D, 6 $F9B0, 7 $F9BC, 8 $F9D0, 9 $F9D1, 10 $FA10. The
// released-slot return branches to the RTS of the routine after it ($FA1D,
// no entry of its own), run here.
//
//   F97C  LDA #$01
//   F97E  JSR $E094        animation step
//   F981  JMP $DD8B        draw
//   F984  INC $0408,X      the next pair
//   F987  INC $0408,X
//   F98A  LDA #$00
//   F98C  STA $0409,X      timer
//   F98F  BEQ $F994
//   F991  JSR $FA5B        hit: status 5
//   F994  LDA $040A,X      substate: the script selector
//   F997  AND #$FE
//   F999  TAY
//   F99A  LDA $97A7,Y      the script (area bank)
//   F99D  STA $0A
//   F99F  LDA $97A8,Y
//   F9A2  STA $0B
//   F9A4  LDY $0408,X      the pair
//   F9A7  LDA ($0A),Y      its count
//   F9A9  CMP #$FF
//   F9AB  BNE $F9B3
//   F9AD  STA $0408,X      end marker: from the first pair
//   F9B0  JMP $F987
//   F9B3  CMP $0409,X      timer
//   F9B6  BEQ $F984        the pair has run its count
//   F9B8  INC $0409,X
//   F9BB  INY
//   F9BC  LDA ($0A),Y      the movement byte
//   F9BE  JSR $8296        the vertical amount (area bank)
//   F9C1  LDX $4B          ObjectSlot
//   F9C3  STA $0402,X      speed_row
//   F9C6  LDA ($0A),Y
//   F9C8  JSR $832F        the horizontal amount (area bank)
//   F9CB  LDX $4B
//   F9CD  STA $0403,X      speed_column
//   F9D0  TAY
//   F9D1  LDA $040A,X      selector bit 0: mirrored
//   F9D4  LSR A
//   F9D5  BCC $F9DE
//   F9D7  TYA
//   F9D8  JSR $C3D4        negate
//   F9DB  STA $0403,X
//   F9DE  LDY $040A,X
//   F9E1  CPY #$02
//   F9E3  BCS $F9F2        not script 0
//   F9E5  LDA $0402,X      speed_row
//   F9E8  BEQ $F9F2
//   F9EA  BMI $F9F2
//   F9EC  LDA $95E0,Y      moving down (area bank)
//   F9EF  STA $6AF9,X      anim_start
//   F9F2  JSR $FA1E        move by the speed
//   F9F5  LDX $4B          ObjectSlot
//   F9F7  BCS $FA15
//   F9F9  LDA $6AF4,X      status
//   F9FC  BEQ $FA1D        released by the move
//   F9FE  LDA $040A,X
//   FA01  CMP #$02
//   FA03  LDA #$00
//   FA05  ROL A
//   FA06  TAY              0 for script 0, else 1
//   FA07  LDA $95E2,Y      the end animation (area bank)
//   FA0A  JSR $F68D
//   FA0D  JSR $F518        status 4
//   FA10  LDA #$0A
//   FA12  STA $0409,X      frames of the end animation
//   FA15  JMP $F97C
//   FA1D  RTS
void func_F97C(int entry) {
    int pair_visits = 0;
    switch (entry) {
        case 1: goto L_F97E;
        case 2: goto L_F984;
        case 3: goto L_F987;
        case 4: goto L_F991;
        case 5: goto L_F99D;
        case 6: goto L_F9B0;
        case 7: goto L_F9BC;
        case 8: goto L_F9D0;
        case 9: goto L_F9D1;
        case 10: goto L_FA10;
    }
L_F97C:
    lda_imm(0x01);
L_F97E:
    if (jsr(0xF97E, func_E094)) return;
    return jmp_to(func_DD8B);
L_F984:
    inc_absx(Pattern);
L_F987:
    inc_absx(Pattern);
    lda_imm(0x00);
    sta_absx(Timer);
    if (beq()) goto L_F994;
L_F991:
    if (jsr(0xF991, func_FA5B)) return;
L_F994:
    if (++pair_visits > SCRIPT_PAIR_VISITS) {
        // Bound of the script step: no pair to apply in this frame.
        if (!upper_slots_script_reported) {
            upper_slots_script_reported = true;
            std::fprintf(stderr, "[Enemies] movement script of slot $%02X has no pair to apply; speeds 0 this frame\n",
                         cpu.x);
        }
        bus_write(static_cast<uint16_t>(SpeedRow + cpu.x), 0);
        bus_write(static_cast<uint16_t>(SpeedColumn + cpu.x), 0);
        goto L_F9F2;
    }
    lda_absx(Substate);
    and_imm(0xFE);
    tay();
    lda_absy(ScriptPointers);
L_F99D:
    sta_zp(Script);
    lda_absy(ScriptPointers + 1);
    sta_zp(Script + 1);
    ldy_absx(Pattern);
    lda_indy(Script);
    cmp_imm(0xFF);
    if (bne()) goto L_F9B3;
    sta_absx(Pattern);
L_F9B0:
    jmp(); goto L_F987;
L_F9B3:
    cmp_absx(Timer);
    if (beq_back()) goto L_F984;
    inc_absx(Timer);
    iny();
L_F9BC:
    lda_indy(Script);
    if (jsr_dispatch(0xF9BE, 0x8296)) return;
    ldx_zp(game::ObjectSlot);
    sta_absx(SpeedRow);
    lda_indy(Script);
    if (jsr_dispatch(0xF9C8, 0x832F)) return;
    ldx_zp(game::ObjectSlot);
    sta_absx(SpeedColumn);
L_F9D0:
    tay();
L_F9D1:
    lda_absx(Substate);
    lsr_a();
    if (bcc()) goto L_F9DE;
    tya();
    if (jsr(0xF9D8, func_C3D4)) return;
    sta_absx(SpeedColumn);
L_F9DE:
    ldy_absx(Substate);
    cpy_imm(0x02);
    if (bcs()) goto L_F9F2;
    lda_absx(SpeedRow);
    if (beq()) goto L_F9F2;
    if (bmi()) goto L_F9F2;
    lda_absy(DownAnimations);
    sta_absx(AnimStart);
L_F9F2:
    if (jsr(0xF9F2, func_FA1E)) return;
    ldx_zp(game::ObjectSlot);
    if (bcs()) goto L_FA15;
    lda_absx(Status);
    if (beq()) goto L_FA1D;
    lda_absx(Substate);
    cmp_imm(0x02);
    lda_imm(0x00);
    rol_a();
    tay();
    lda_absy(BlockedAnimations);
    if (jsr(0xFA0A, func_F68D)) return;
    if (jsr(0xFA0D, func_F518)) return;
L_FA10:
    lda_imm(0x0A);
    sta_absx(Timer);
L_FA15:
    jmp(); goto L_F97C;
L_FA1D:
    return rts();
}

void func_F97C() { ROUTINE_ENTRY(func_F97C, 0); }
void func_F97E() { ROUTINE_ENTRY(func_F97C, 1); }
void func_F984() { ROUTINE_ENTRY(func_F97C, 2); }
void func_F987() { ROUTINE_ENTRY(func_F97C, 3); }
void func_F991() { ROUTINE_ENTRY(func_F97C, 4); }
void func_F99D() { ROUTINE_ENTRY(func_F97C, 5); }
void func_F9B0() { ROUTINE_ENTRY(func_F97C, 6); }
void func_F9BC() { ROUTINE_ENTRY(func_F97C, 7); }
void func_F9D0() { ROUTINE_ENTRY(func_F97C, 8); }
void func_F9D1() { ROUTINE_ENTRY(func_F97C, 9); }
void func_FA10() { ROUTINE_ENTRY(func_F97C, 10); }

// Status 4: the end animation runs down its frames (an empty frame ends it
// at once; a count of 0 lasts 256 frames), then the slot is released; drawn
// in that frame too.
//
//   FA6B  LDA $6AF7,X      frame
//   FA6E  CMP #$F7
//   FA70  BEQ $FA77        nothing drawn: released
//   FA72  DEC $0409,X      timer
//   FA75  BNE $FA7A
//   FA77  JSR $FA18        released
//   FA7A  JMP $F97C
void func_FA6B() {
    ROUTINE();
    lda_absx(Frame);
    cmp_imm(EmptyFrame);
    if (beq()) goto L_FA77;
    dec_absx(Timer);
    if (bne()) goto L_FA7A;
L_FA77:
    if (jsr(0xFA77, func_FA18)) return;
L_FA7A:
    return jmp_to(func_F97C);
}

// Status 5: freed, then drawn once more with the destruction animation.
//
//   FA91  JSR $FA18        released
//   FA94  LDA $95DC        destruction animation (area bank)
//   FA97  JSR $F68D
//   FA9A  JMP $F97C
void func_FA91() {
    ROUTINE();
    if (jsr(0xFA91, func_FA18)) return;
    lda_abs(DestroyedAnimation);
    if (jsr(0xFA97, func_F68D)) return;
    return jmp_to(func_F97C);
}
