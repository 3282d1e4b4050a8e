// Object row tests and the tile walk, with the door check that the walk
// hands door tiles to: whether the tile row just below or just above an
// object is free, found by walking the tiles of room RAM along that edge.
// Answer: C set = free, C clear = blocked.
#include <cstdio>

#include "game/animation/routines.h"
#include "game/core/routines.h"
#include "game/player/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
// ObjectRecord fields (slot X).
constexpr uint16_t ObjStatus = game::ObjectTable + 0x0;
constexpr uint16_t ObjHalfHeight = game::ObjectTable + 0x1;
constexpr uint16_t ObjHalfWidth = game::ObjectTable + 0x2;
constexpr uint16_t ObjAnimStart = game::ObjectTable + 0x5;
constexpr uint16_t ObjVariant = game::ObjectTable + 0x7;
constexpr uint16_t ObjContactBits = game::ObjectTable + 0xA;
// The area's tile hook, called for every tile that is not a door.
constexpr uint16_t AreaTileHook = 0x95C0;

// The walk counts its tiles in X, 1-256 of them; an area hook that rewrites
// X could keep it from ever reaching 0. Past this many tiles the walk ends
// as if every tile was free.
constexpr int WALK_TILE_LIMIT = 256;

void report_endless_walk() {
    static bool reported;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "[Walk] tile walk passed %d tiles; the edge is taken as free\n", WALK_TILE_LIMIT);
}
}  // namespace

// The row above the object in ObjectSlot: offset half_height + 8.
// Entry 1 ($E7AA) is the closing jump alone.
//
//   E7A2  LDX $4B          ObjectSlot
//   E7A4  LDA $0301,X      half_height
//   E7A7  CLC
//   E7A8  ADC #$08
//   E7AA  JMP $E7B5
void func_E7A2(int entry) {
    switch (entry) {
        case 1: goto L_E7AA;
    }
L_E7A2:
    ldx_zp(game::ObjectSlot);
    lda_absx(ObjHalfHeight);
    clc();
    adc_imm(0x08);
L_E7AA:
    return jmp_to(func_E7B5);
}

void func_E7A2() { ROUTINE_ENTRY(func_E7A2, 0); }
void func_E7AA() { ROUTINE_ENTRY(func_E7A2, 1); }

// The row below the object in ObjectSlot (offset 0 - half_height), the
// common row-test set-up, the tile walk and the door check.
//
// Set-up: the object's point (func_E8BE), the first column half_width left
// of it, the tile count of the 2 x half_width span (func_E8CE), the start
// point (func_E90F); a half_width of 0 answers free at once.
// Walk (from $E7DE; A = the phase of the edge's fixed coordinate, X and Y
// = the step, EdgeTileCount = the tiles): a phase other than 0 answers free
// at once; else each tile is read from room RAM: the door tile $4E goes to
// the door check, every other tile to the area hook $95C0 and then to the
// tile-class rule (func_D651): a wall blocks, a changeable tile blocks
// through func_E9BE (which records it for a moving shot), a passable tile
// goes on; while the player is updated the passable tiles $A0/$A1 leave
// PassageState 1/2 (0 for the others).
// Door check (from $E81E): for a moving shot (ShotUpdateFlag), the first
// door entry k = 3..0 of DoorTileAddresses in the tile's column and image
// whose object $80 + $10k is present decides: variant bit 0 opens it
// (contact_bits 4), a missile (status $0B, or 4 with anim_start $91) opens
// it with sound request $0683 bit 1, any other shot requests the refusal
// sound (func_CBB8); a tile of no present door counts a hit on a half of
// the pair object. Always C clear.
// Entries: 0 $E7AD, 1 $E800, 2 $E807, 3 $E820, 4 $E875, 5 $E804, 6 $E86D,
// 7 $E86E, 8 $E830, 9 $E84B, 10 $E80B, 11 $E872, 12 $E80F, 13 $E802,
// 14 $E805, 15 $E819, 16 $E85B, 17 $E824, 18 $E7D0, 19 $E7B5, 20 $E7BD,
// 21 $E7DE, 22 $E7E6, 23 $E81E.
//
//   E7AD  LDX $4B          ObjectSlot
//   E7AF  LDA #$00
//   E7B1  SEC
//   E7B2  SBC $0301,X      0 - half_height
//   E7B5  STA $02          EdgeRow: row offset
//   E7B7  JSR $E8BE        the slot's point
//   E7BA  LDA $0302,X      half_width
//   E7BD  BNE $E7C1
//   E7BF  SEC              no width: free
//   E7C0  RTS
//   E7C1  STA $03          EdgeColumn: column offset
//   E7C3  TAY
//   E7C4  LDX #$00
//   E7C6  LDA $09          PointColumn
//   E7C8  SEC
//   E7C9  SBC $03
//   E7CB  AND #$07         phase of the first column
//   E7CD  BEQ $E7D0
//   E7CF  INX              partial first tile
//   E7D0  JSR $E8CE        tile count
//   E7D3  STA $04          EdgeTileCount
//   E7D5  JSR $E90F        start point
//   E7D8  LDX #$00         step along the row
//   E7DA  LDY #$08
//   E7DC  LDA $00          EdgeRowPhase
//   E7DE  BNE $E81C        not on a tile boundary: free
//   E7E0  STX $06          EdgeStepRow
//   E7E2  STY $07          EdgeStepColumn
//   E7E4  LDX $04          tiles to walk
//   E7E6  JSR $E96A        TilePointer
//   E7E9  LDY #$00
//   E7EB  LDA ($04),Y      the tile
//   E7ED  CMP #$4E         door tile
//   E7EF  BEQ $E81E
//   E7F1  JSR $95C0        the area's tile hook
//   E7F4  JSR $D651        tile class
//   E7F7  BCC $E81D        wall: blocked
//   E7F9  CMP #$A0
//   E7FB  BCS $E800
//   E7FD  JMP $E9BE        changeable: blocked, maybe recorded
//   E800  LDY $55          PlayerUpdateFlag
//   E802  BEQ $E813
//   E804  DEY
//   E805  STY $58          PassageState = 0
//   E807  CMP #$A0
//   E809  BEQ $E811
//   E80B  CMP #$A1
//   E80D  BNE $E813
//   E80F  INC $58
//   E811  INC $58
//   E813  DEX
//   E814  BEQ $E81C        every tile passable
//   E816  JSR $E98E        next tile
//   E819  JMP $E7E6
//   E81C  SEC              free
//   E81D  RTS
//   E81E  LDX $71          ShotUpdateFlag
//   E820  BEQ $E87B
//   E822  LDX #$06         door entries 3..0
//   E824  LDA $05
//   E826  EOR $5D,X
//   E828  AND #$04         same room-RAM image?
//   E82A  BNE $E86C
//   E82C  LDA $04
//   E82E  EOR $5C,X
//   E830  AND #$1F         same tile column?
//   E832  BNE $E86C
//   E834  TXA
//   E835  JSR $C2C6
//   E838  ORA #$80
//   E83A  TAY              the door's slot
//   E83B  LDA $0300,Y      status
//   E83E  BEQ $E86C        no door there
//   E840  LDA $0307,Y      variant
//   E843  LSR A
//   E844  BCS $E865        any shot opens it
//   E846  LDX $4B          the shot
//   E848  LDA $0300,X
//   E84B  EOR #$0B         missile in flight
//   E84D  BEQ $E85D
//   E84F  LDA $0300,X
//   E852  EOR #$04
//   E854  BNE $E87D
//   E856  LDA $0305,X      anim_start
//   E859  EOR #$91         missile that has just hit
//   E85B  BNE $E87D
//   E85D  LDA $0683
//   E860  ORA #$02
//   E862  STA $0683        door sound
//   E865  LDA #$04
//   E867  STA $030A,Y      the door's contact_bits
//   E86A  BNE $E87B        always
//   E86C  DEX
//   E86D  DEX
//   E86E  BPL $E824
//   E870  LDA $04          no present door: a hit on the pair object
//   E872  JSR $C2C0
//   E875  AND #$01         bit 3 of the tile column
//   E877  TAX
//   E878  INC $0366,X
//   E87B  CLC              blocked
//   E87C  RTS
//   E87D  JMP $CBB8        refusal sound
void func_E7AD(int entry) {
    int tiles_walked = 0;
    switch (entry) {
        case 1: goto L_E800;
        case 2: goto L_E807;
        case 3: goto L_E820;
        case 4: goto L_E875;
        case 5: goto L_E804;
        case 6: goto L_E86D;
        case 7: goto L_E86E;
        case 8: goto L_E830;
        case 9: goto L_E84B;
        case 10: goto L_E80B;
        case 11: goto L_E872;
        case 12: goto L_E80F;
        case 13: goto L_E802;
        case 14: goto L_E805;
        case 15: goto L_E819;
        case 16: goto L_E85B;
        case 17: goto L_E824;
        case 18: goto L_E7D0;
        case 19: goto L_E7B5;
        case 20: goto L_E7BD;
        case 21: goto L_E7DE;
        case 22: goto L_E7E6;
        case 23: goto L_E81E;
    }
L_E7AD:
    ldx_zp(game::ObjectSlot);
    lda_imm(0x00);
    sec();
    sbc_absx(ObjHalfHeight);
L_E7B5:
    sta_zp(game::EdgeRow);
    if (jsr(0xE7B7, func_E8BE)) return;
    lda_absx(ObjHalfWidth);
L_E7BD:
    if (bne()) goto L_E7C1;
    sec();
    return rts();
L_E7C1:
    sta_zp(game::EdgeColumn);
    tay();
    ldx_imm(0x00);
    lda_zp(game::PointColumn);
    sec();
    sbc_zp(game::EdgeColumn);
    and_imm(0x07);
    if (beq()) goto L_E7D0;
    inx();
L_E7D0:
    if (jsr(0xE7D0, func_E8CE)) return;
    sta_zp(game::EdgeTileCount);
    if (jsr(0xE7D5, func_E90F)) return;
    ldx_imm(0x00);
    ldy_imm(0x08);
    lda_zp(game::EdgeRowPhase);
L_E7DE:
    if (bne()) goto L_E81C;
    stx_zp(game::EdgeStepRow);
    sty_zp(game::EdgeStepColumn);
    ldx_zp(game::EdgeTileCount);
L_E7E6:
    if (jsr(0xE7E6, func_E96A)) return;
    ldy_imm(0x00);
    lda_indy(game::TilePointer);
    cmp_imm(0x4E);
    if (beq()) goto L_E81E;
    if (jsr_dispatch(0xE7F1, AreaTileHook)) return;
    if (jsr(0xE7F4, func_D651)) return;
    if (bcc()) goto L_E81D;
    cmp_imm(0xA0);
    if (bcs()) goto L_E800;
    return jmp_to(func_E9BE);
L_E800:
    ldy_zp(game::PlayerUpdateFlag);
L_E802:
    if (beq()) goto L_E813;
L_E804:
    dey();
L_E805:
    sty_zp(game::PassageState);
L_E807:
    cmp_imm(0xA0);
    if (beq()) goto L_E811;
L_E80B:
    cmp_imm(0xA1);
    if (bne()) goto L_E813;
L_E80F:
    inc_zp(game::PassageState);
L_E811:
    inc_zp(game::PassageState);
L_E813:
    dex();
    if (beq()) goto L_E81C;
    if (jsr(0xE816, func_E98E)) return;
L_E819:
    jmp();
    if (++tiles_walked >= WALK_TILE_LIMIT) [[unlikely]] {
        report_endless_walk();
        goto L_E81C;
    }
    goto L_E7E6;
L_E81C:
    sec();
L_E81D:
    return rts();
L_E81E:
    ldx_zp(game::ShotUpdateFlag);
L_E820:
    if (beq()) goto L_E87B;
    ldx_imm(0x06);
L_E824:
    lda_zp(game::TilePointer + 1);
    eor_zpx(game::DoorTileAddresses + 1);
    and_imm(0x04);
    if (bne()) goto L_E86C;
    lda_zp(game::TilePointer);
    eor_zpx(game::DoorTileAddresses);
L_E830:
    and_imm(0x1F);
    if (bne()) goto L_E86C;
    txa();
    if (jsr(0xE835, func_C2C6)) return;
    ora_imm(0x80);
    tay();
    lda_absy(ObjStatus);
    if (beq()) goto L_E86C;
    lda_absy(ObjVariant);
    lsr_a();
    if (bcs()) goto L_E865;
    ldx_zp(game::ObjectSlot);
    lda_absx(ObjStatus);
L_E84B:
    eor_imm(0x0B);
    if (beq()) goto L_E85D;
    lda_absx(ObjStatus);
    eor_imm(0x04);
    if (bne()) goto L_E87D;
    lda_absx(ObjAnimStart);
    eor_imm(0x91);
L_E85B:
    if (bne()) goto L_E87D;
L_E85D:
    lda_abs(game::SoundRequests + 3);
    ora_imm(0x02);
    sta_abs(game::SoundRequests + 3);
L_E865:
    lda_imm(0x04);
    sta_absy(ObjContactBits);
    if (bne()) goto L_E87B;
L_E86C:
    dex();
L_E86D:
    dex();
L_E86E:
    if (bpl_back()) goto L_E824;
    lda_zp(game::TilePointer);
L_E872:
    if (jsr(0xE872, func_C2C0)) return;
L_E875:
    and_imm(0x01);
    tax();
    inc_absx(game::PairHitCounters);
L_E87B:
    clc();
    return rts();
L_E87D:
    return jmp_to(func_CBB8);
}

void func_E7AD() { ROUTINE_ENTRY(func_E7AD, 0); }
void func_E800() { ROUTINE_ENTRY(func_E7AD, 1); }
void func_E807() { ROUTINE_ENTRY(func_E7AD, 2); }
void func_E820() { ROUTINE_ENTRY(func_E7AD, 3); }
void func_E875() { ROUTINE_ENTRY(func_E7AD, 4); }
void func_E804() { ROUTINE_ENTRY(func_E7AD, 5); }
void func_E86D() { ROUTINE_ENTRY(func_E7AD, 6); }
void func_E86E() { ROUTINE_ENTRY(func_E7AD, 7); }
void func_E830() { ROUTINE_ENTRY(func_E7AD, 8); }
void func_E84B() { ROUTINE_ENTRY(func_E7AD, 9); }
void func_E80B() { ROUTINE_ENTRY(func_E7AD, 10); }
void func_E872() { ROUTINE_ENTRY(func_E7AD, 11); }
void func_E80F() { ROUTINE_ENTRY(func_E7AD, 12); }
void func_E802() { ROUTINE_ENTRY(func_E7AD, 13); }
void func_E805() { ROUTINE_ENTRY(func_E7AD, 14); }
void func_E819() { ROUTINE_ENTRY(func_E7AD, 15); }
void func_E85B() { ROUTINE_ENTRY(func_E7AD, 16); }
void func_E824() { ROUTINE_ENTRY(func_E7AD, 17); }
void func_E7D0() { ROUTINE_ENTRY(func_E7AD, 18); }
void func_E7B5() { ROUTINE_ENTRY(func_E7AD, 19); }
void func_E7BD() { ROUTINE_ENTRY(func_E7AD, 20); }
void func_E7DE() { ROUTINE_ENTRY(func_E7AD, 21); }
void func_E7E6() { ROUTINE_ENTRY(func_E7AD, 22); }
void func_E81E() { ROUTINE_ENTRY(func_E7AD, 23); }
