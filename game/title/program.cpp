// The title program's per-frame step and the world-map copy made each time
// the title mode starts.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/objects/routines.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

// Once per main-loop frame while the title mode is on. In the attract states
// (below 21) Start on pad 1 opens the start menu in this same frame;
// otherwise the attract states get their sprite refresh first. Then the
// handler of TitleState runs through the jump table at $802A.
//
//   8000  LDA $1F          TitleState
//   8002  CMP #$15
//   8004  BCS $8027        menus, password screens, closing: no Start test here
//   8006  LDA $12          PadPressed, pad 1
//   8008  AND #$10         Start
//   800A  BEQ $8018
//   800C  LDA $FF          PpuCtrlShadow
//   800E  AND #$FC         name table 0
//   8010  STA $FF
//   8012  LDA #$1B         start-menu set-up
//   8014  STA $1F
//   8016  BNE $8027        always taken
//   8018  JSR $C1BC        hide sprites 0-23, title sprite refresh
//   801B  LDA $1F
//   801D  JMP $8027
//   8027  JSR <jump-table routine>
//   802A  .word $8071, $80D0, $80F9, $812C, $8142, $8109, $814D, $8163
//         .word $8182, $81D1, $806E, $806E, $822E, $8243, $8263, $8283
//         .word $8068, $82A3, $82ED, $82F3, $82F3, $90BA, $90D7, $911A
//         .word $9147, $9359, $9394, $90BA, $939E, $9AA7, $C4AA
void func_8000_b0() {
    ROUTINE();
    lda_zp(game::TitleState);
    cmp_imm(0x15);
    if (bcs()) goto L_8027;
    lda_zp(game::PadPressed);
    and_imm(0x10);
    if (beq()) goto L_8018;
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFC);
    sta_zp(game::PpuCtrlShadow);
    lda_imm(0x1B);
    sta_zp(game::TitleState);
    if (bne()) goto L_8027;
L_8018:
    if (jsr(0x8018, func_C1BC)) return;
    lda_zp(game::TitleState);
    jmp();
    goto L_8027;
L_8027:
    switch (jump_table(0x8027)) {
        case 0: return transfer(func_8071_b0);
        case 1: return transfer(func_80D0_b0);
        case 2: return transfer(func_80F9_b0);
        case 3: return transfer(func_812C_b0);
        case 4: return transfer(func_8142_b0);
        case 5: return transfer(func_8109_b0);
        case 6: return transfer(func_814D_b0);
        case 7: return transfer(func_8163_b0);
        case 8: return transfer(func_8182_b0);
        case 9: return transfer(func_81D1_b0);
        case 10: return transfer(func_806E_b0);
        case 11: return transfer(func_806E_b0);
        case 12: return transfer(func_822E_b0);
        case 13: return transfer(func_8243_b0);
        case 14: return transfer(func_8263_b0);
        case 15: return transfer(func_8283_b0);
        case 16: return transfer(func_8068_b0);
        case 17: return transfer(func_82A3_b0);
        case 18: return transfer(func_82ED_b0);
        case 19: return transfer(func_82F3_b0);
        case 20: return transfer(func_82F3_b0);
        case 21: return transfer(func_90BA_b0);
        case 22: return transfer(func_90D7_b0);
        case 23: return transfer(func_911A_b0);
        case 24: return transfer(func_9147_b0);
        case 25: return transfer(func_9359_b0);
        case 26: return transfer(func_9394_b0);
        case 27: return transfer(func_90BA_b0);
        case 28: return transfer(func_939E_b0);
        case 29: return transfer(func_9AA7_b0);
        case 30: return transfer(func_C4AA);
        default: return jump_table_miss(0x8027);
    }
}

// The world-map copy: the 1024 bytes $A53E-$A93D of bank 0 become WorldMap
// ($7000-$73FF), four pages through Pointer0 and Pointer2.
//
//   A93E  LDA #$3E
//   A940  STA $00
//   A942  LDA #$A5
//   A944  STA $01          Pointer0 = $A53E
//   A946  LDA #$00
//   A948  STA $02
//   A94A  LDA #$70
//   A94C  STA $03          Pointer2 = $7000
//   A94E  LDX #$04         four pages
//   A950  LDY #$00
//   A952  LDA ($00),Y
//   A954  STA ($02),Y
//   A956  INY
//   A957  BNE $A952
//   A959  INC $01
//   A95B  INC $03
//   A95D  DEX
//   A95E  BNE $A952
//   A960  RTS
void func_A93E_b0() {
    ROUTINE();
    lda_imm(0x3E);
    sta_zp(game::Pointer0);
    lda_imm(0xA5);
    sta_zp(game::Pointer0 + 1);
    lda_imm(0x00);
    sta_zp(game::Pointer2);
    lda_imm(0x70);
    sta_zp(game::Pointer2 + 1);
    ldx_imm(0x04);
    ldy_imm(0x00);
L_A952:
    lda_indy(game::Pointer0);
    sta_indy(game::Pointer2);
    iny();
    if (bne_back()) goto L_A952;
    inc_zp(game::Pointer0 + 1);
    inc_zp(game::Pointer2 + 1);
    dex();
    if (bne_back()) goto L_A952;
    return rts();
}
