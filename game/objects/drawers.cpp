// The enemy death step with its drops and the guardian's reward, the missile
// add, and the two object drawers (page-3 objects and enemies) that share
// one body with them.
#include <cstdio>

#include "game/core/routines.h"
#include "game/enemies/routines.h"
#include "game/objects/routines.h"
#include "game/ram.h"
#include "game/states/routines.h"
#include "runtime/ops.h"

namespace {
// Enemy fields.
constexpr uint16_t EnemyRow = game::EnemyTable + 0x00;
constexpr uint16_t EnemyColumn = game::EnemyTable + 0x01;
constexpr uint16_t EnemyFlags = game::EnemyTable + 0x05;
constexpr uint16_t EnemySpecialCount = game::EnemyTable + 0x06;
constexpr uint16_t EnemyReturnStatus = game::EnemyTable + 0x0C;
constexpr uint16_t EnemyCountdown = game::EnemyTable + 0x0D;
constexpr uint16_t ExtStatus = game::EnemyExtTable + 0x00;
constexpr uint16_t ExtHalfHeight = game::EnemyExtTable + 0x01;
constexpr uint16_t ExtHalfWidth = game::EnemyExtTable + 0x02;
constexpr uint16_t ExtFrame = game::EnemyExtTable + 0x03;
constexpr uint16_t ExtNameTable = game::EnemyExtTable + 0x07;
constexpr uint16_t ExtKind = game::EnemyExtTable + 0x0E;
// Page-3 object fields.
constexpr uint16_t ObjStatus = game::ObjectTable + 0x00;
constexpr uint16_t ObjHalfHeight = game::ObjectTable + 0x01;
constexpr uint16_t ObjHalfWidth = game::ObjectTable + 0x02;
constexpr uint16_t ObjFrame = game::ObjectTable + 0x03;
constexpr uint16_t ObjFrameDelay = game::ObjectTable + 0x04;
constexpr uint16_t ObjOnScreen = game::ObjectTable + 0x0B;
constexpr uint16_t ObjNameTable = game::ObjectTable + 0x0C;
constexpr uint16_t ObjRow = game::ObjectTable + 0x0D;
constexpr uint16_t ObjColumn = game::ObjectTable + 0x0E;
// Drop bookkeeping.
constexpr uint16_t MissileDropLimit = 0x0093;
constexpr uint16_t EnergyDropLimit = 0x0094;
constexpr uint16_t MissileDropCount = 0x0095;
constexpr uint16_t EnergyDropCount = 0x0096;
constexpr uint16_t GuardianPauseRequest = 0x0108;
constexpr uint16_t GuardianBytes = 0x687A;  // + (AreaNumber AND $0F) / 2
// Tables: drop frames and flip cycle in the fixed bank, the pointer tables of
// page-3 frames in the area bank; AreaPointers hold the enemy tables.
constexpr uint16_t DropFrames = 0xDE35;
constexpr uint16_t FlipCycleTable = 0xDC8B;
constexpr uint16_t ObjectFramePointers = 0x860B;
constexpr uint16_t ObjectPlacementPointers = 0x86DF;
constexpr uint16_t EnemyFramesLow = 0x0041;   // frames $00-$7F
constexpr uint16_t EnemyFramesHigh = 0x0043;  // frames $80-$FF
constexpr uint16_t EnemyPlacements = 0x0045;
constexpr uint8_t FrameNotDrawn = 0xF7;
constexpr uint8_t SpecialCountEnd = 0x19;
constexpr uint8_t SpecialArea = 0x13;
// Retries of a refused drop choice in the special area before the slot is
// freed.
constexpr int DropRetryLimit = 8;
bool retry_reported = false;
}  // namespace

// Body of the death step and the drawers. The death step (from $DCFC with
// X = the slot; from $DCF5 after dropping the drawing caller's return
// address) frees the slot, leaves a drop (status 5, lifetime $60, a frame of
// DropFrames within the drop limits) or rewards a guardian. The drawers draw
// the enemy ($DD8B) or the page-3 object ($DE4A; $DE47 steps its animation
// first) of ObjectSlot. The entries are numbered in address order from 1.
//
//   DCF5  JSR $DF2D        SpriteAttributes = 0
//   DCF8  PLA              the drawing caller's return address
//   DCF9  PLA
//   DCFA  LDX $4B          ObjectSlot
//   DCFC  LDA $74          AreaNumber
//   DCFE  CMP #$13
//   DD00  BNE $DD0D
//   DD02  LDA $6B02,X      kind
//   DD05  CMP #$04
//   DD07  BEQ $DD72        only freed
//   DD09  CMP #$02
//   DD0B  BEQ $DD72
//   DD0D  LDA $040C,X      return status and list flags
//   DD10  ASL A
//   DD11  BMI $DD75        a guardian
//   DD13  JSR $F74B        the kind's property byte
//   DD16  STA $00
//   DD18  JSR $80B0        the kind's motion byte << 1 (area bank)
//   DD1B  AND #$20         the drop size
//   DD1D  STA $6B02,X
//   DD20  LDA #$05         a drop
//   DD22  STA $6AF4,X
//   DD25  LDA #$60         its lifetime
//   DD27  STA $040D,X
//   DD2A  LDA $2E          RandomSeed
//   DD2C  CMP #$10
//   DD2E  BCC $DD5B        no drop
//   DD30  AND #$07
//   DD32  TAY
//   DD33  LDA $DE35,Y      DropFrames
//   DD36  STA $6AF7,X      frame
//   DD39  CMP #$80
//   DD3B  BNE $DD4B        energy
//   DD3D  LDA $93          MissileDropLimit
//   DD3F  CMP $95          MissileDropCount
//   DD41  BEQ $DD5B
//   DD43  LDA $687A        MissileCapacity
//   DD46  BEQ $DD5B
//   DD48  INC $95
//   DD4A  RTS
//   DD4B  LDY $94          EnergyDropLimit
//   DD4D  CPY $96          EnergyDropCount
//   DD4F  BEQ $DD5B
//   DD51  INC $96
//   DD53  CMP #$89
//   DD55  BNE $DD4A
//   DD57  LSR $00          property bit 0: may leave $89
//   DD59  BCS $DD4A
//   DD5B  LDX $4B          refused
//   DD5D  LDA $74
//   DD5F  CMP #$13
//   DD61  BNE $DD72
//   DD63  LDA $2E
//   DD65  LDY #$00
//   DD67  STY $96
//   DD69  STY $95
//   DD6B  INY
//   DD6C  STY $93
//   DD6E  STY $94
//   DD70  BNE $DD30        the same choice again
//   DD72  JMP $FA18        free the slot
//   DD75  JSR $CBF9        sound request
//   DD78  LDA $74
//   DD7A  AND #$0F
//   DD7C  STA $0108        GuardianPauseRequest
//   DD7F  LSR A
//   DD80  TAY
//   DD81  STA $687A,Y      the area's progress byte
//   DD84  LDA #$4B
//   DD86  JSR $DD97        75 missiles and capacity
//   DD89  BNE $DD5B
//   DD8B  LDX $4B          the enemy drawer
//   DD8D  LDA $6AF7,X      frame
//   DD90  CMP #$F7
//   DD92  BNE $DDB0
//   DD94  JMP $DF2D
//   DD97  PHA              the missile add
//   DD98  CLC
//   DD99  ADC $6879        MissileCount
//   DD9C  BCC $DDA0
//   DD9E  LDA #$FF
//   DDA0  STA $6879
//   DDA3  PLA
//   DDA4  CLC
//   DDA5  ADC $687A        MissileCapacity
//   DDA8  BCC $DDAC
//   DDAA  LDA #$FF
//   DDAC  STA $687A
//   DDAF  RTS
//   DDB0  LDA $0400,X      row
//   DDB3  STA $0A
//   DDB5  LDA $0401,X      column
//   DDB8  STA $0B
//   DDBA  LDA $6AFB,X      name table
//   DDBD  STA $06
//   DDBF  LDA $6AF7,X
//   DDC2  ASL A            carry: frames $80 and up
//   DDC3  TAY
//   DDC4  LDA ($41),Y
//   DDC6  BCC $DDCA
//   DDC8  LDA ($43),Y
//   DDCA  STA $00
//   DDCC  INY
//   DDCD  LDA ($41),Y
//   DDCF  BCC $DDD3
//   DDD1  LDA ($43),Y
//   DDD3  STA $01
//   DDD5  JSR $DCC3        frame header
//   DDD8  TAY
//   DDD9  LDA ($45),Y      placement pointer
//   DDDB  STA $02
//   DDDD  INY
//   DDDE  LDA ($45),Y
//   DDE0  STA $03
//   DDE2  LDY #$00
//   DDE4  CPX #$02         placement index 1
//   DDE6  BNE $DE05
//   DDE8  LDX $4B
//   DDEA  INC $0406,X      special count
//   DDED  LDA $0406,X
//   DDF0  PHA
//   DDF1  AND #$03
//   DDF3  TAX
//   DDF4  LDA $05
//   DDF6  AND #$3F
//   DDF8  ORA $DC8B,X      FlipCycleTable
//   DDFB  STA $05
//   DDFD  PLA
//   DDFE  CMP #$19
//   DE00  BNE $DE05
//   DE02  JMP $DCF5        the death step
//   DE05  LDX $4B
//   DE07  INY
//   DE08  LDA ($00),Y      half-height
//   DE0A  STA $6AF5,X
//   DE0D  JSR $DE3D
//   DE10  INY
//   DE11  LDA ($00),Y      half-width
//   DE13  STA $6AF6,X
//   DE16  STA $09
//   DE18  INY
//   DE19  STY $11
//   DE1B  JSR $DFDF        on-screen test
//   DE1E  TXA
//   DE1F  ASL A
//   DE20  STA $08
//   DE22  LDX $4B
//   DE24  LDA $0405,X      flags
//   DE27  AND #$FD
//   DE29  ORA $08
//   DE2B  STA $0405,X
//   DE2E  LDA $08
//   DE30  BEQ $DE53        off screen
//   DE32  JMP $DEDE
//   DE3D  SEC              $08 = max(A - 16, 0)
//   DE3E  SBC #$10
//   DE40  BCS $DE44
//   DE42  LDA #$00
//   DE44  STA $08
//   DE46  RTS
//   DE47  JSR $DC8F        animation step
//   DE4A  LDX $4B          the page-3 drawer
//   DE4C  LDA $0303,X      frame
//   DE4F  CMP #$F7
//   DE51  BNE $DE56
//   DE53  JMP $DF2D
//   DE56  CMP #$07
//   DE58  BNE $DE60
//   DE5A  LDA $6B          frame 7 is never mirrored
//   DE5C  AND #$EF
//   DE5E  STA $6B
//   DE60  LDA $030D,X      row
//   DE63  STA $0A
//   DE65  LDA $030E,X      column
//   DE68  STA $0B
//   DE6A  LDA $030C,X      name table
//   DE6D  STA $06
//   DE6F  LDA $0303,X
//   DE72  ASL A
//   DE73  TAX
//   DE74  LDA $860B,X      ObjectFramePointers
//   DE77  STA $00
//   DE79  LDA $860C,X
//   DE7C  STA $01
//   DE7E  JSR $DCC3        frame header
//   DE81  LDA $86DF,X      ObjectPlacementPointers
//   DE84  STA $02
//   DE86  LDA $86E0,X
//   DE89  STA $03
//   DE8B  LDA $55          PlayerUpdateFlag
//   DE8D  BEQ $DEBC
//   DE8F  CPX #$0E         placement index 7
//   DE91  BNE $DEBC
//   DE93  LDX $4B
//   DE95  INC $65          special count
//   DE97  LDA $65
//   DE99  PHA
//   DE9A  AND #$03
//   DE9C  TAX
//   DE9D  LDA $05
//   DE9F  AND #$3F
//   DEA1  ORA $DC8B,X      FlipCycleTable
//   DEA4  STA $05
//   DEA6  PLA
//   DEA7  CMP #$19
//   DEA9  BNE $DEBC
//   DEAB  LDX $4B
//   DEAD  LDA #$08         status 8
//   DEAF  STA $0300,X
//   DEB2  LDA #$28
//   DEB4  STA $0304,X      frame delay
//   DEB7  PLA              the caller's return address
//   DEB8  PLA
//   DEB9  JMP $DF2D
//   DEBC  LDX $4B
//   DEBE  INY
//   DEBF  LDA ($00),Y      half-height
//   DEC1  STA $0301,X
//   DEC4  JSR $DE3D
//   DEC7  INY
//   DEC8  LDA ($00),Y      half-width
//   DECA  STA $0302,X
//   DECD  STA $09
//   DECF  INY
//   DED0  STY $11
//   DED2  JSR $DFDF        on-screen test
//   DED5  TXA
//   DED6  LDX $4B
//   DED8  STA $030B,X      on-screen answer
//   DEDB  TAX
//   DEDC  BEQ $DEB9        off screen
//   DEDE  LDX $5B          OamIndex
//   DEE0  JMP $DF19
void func_DCF5(int entry) {
    // Entered as the enemy drawer, the jump into the death step names it.
    const bool enemy_drawer = entry == 9;
    int retries = 0;
    switch (entry) {
        case 1: goto L_DCFC;
        case 2: goto L_DD00;
        case 3: goto L_DD07;
        case 4: goto L_DD10;
        case 5: goto L_DD20;
        case 6: goto L_DD30;
        case 7: goto L_DD4A;
        case 8: goto L_DD4D;
        case 9: goto L_DD8B;
        case 10: goto L_DD97;
        case 11: goto L_DD98;
        case 12: goto L_DD99;
        case 13: goto L_DDB0;
        case 14: goto L_DDD1;
        case 15: goto L_DDD5;
        case 16: goto L_DE00;
        case 17: goto L_DE02;
        case 18: goto L_DE05;
        case 19: goto L_DE07;
        case 20: goto L_DE08;
        case 21: goto L_DE0A;
        case 22: goto L_DE10;
        case 23: goto L_DE13;
        case 24: goto L_DE19;
        case 25: goto L_DE1B;
        case 26: goto L_DE20;
        case 27: goto L_DE29;
        case 28: goto L_DE3D;
        case 29: goto L_DE3E;
        case 30: goto L_DE47;
        case 31: goto L_DE4A;
        case 32: goto L_DE4C;
        case 33: goto L_DE51;
        case 34: goto L_DE60;
        case 35: goto L_DE6A;
        case 36: goto L_DE99;
        case 37: goto L_DE9F;
        case 38: goto L_DEA9;
        case 39: goto L_DED5;
    }
L_DCF5:
    if (jsr(0xDCF5, func_DF2D)) return;
    pla();
    pla();
    ldx_zp(game::ObjectSlot);
L_DCFC:
    lda_zp(game::AreaNumber);
    cmp_imm(SpecialArea);
L_DD00:
    if (bne()) goto L_DD0D;
    lda_absx(ExtKind);
    cmp_imm(0x04);
L_DD07:
    if (beq()) goto L_DD72;
    cmp_imm(0x02);
    if (beq()) goto L_DD72;
L_DD0D:
    lda_absx(EnemyReturnStatus);
L_DD10:
    asl_a();
    if (bmi()) goto L_DD75;
    if (jsr(0xDD13, func_F74B)) return;
    sta_zp(0x00);
    if (jsr_dispatch(0xDD18, 0x80B0)) return;
    and_imm(0x20);
    sta_absx(ExtKind);
L_DD20:
    lda_imm(0x05);
    sta_absx(ExtStatus);
    lda_imm(0x60);
    sta_absx(EnemyCountdown);
    lda_zp(game::RandomSeed);
    cmp_imm(0x10);
    if (bcc()) goto L_DD5B;
L_DD30:
    and_imm(0x07);
    tay();
    lda_absy(DropFrames);
    sta_absx(ExtFrame);
    cmp_imm(0x80);
    if (bne()) goto L_DD4B;
    lda_zp(MissileDropLimit);
    cmp_zp(MissileDropCount);
    if (beq()) goto L_DD5B;
    lda_abs(game::MissileCapacity);
    if (beq()) goto L_DD5B;
    inc_zp(MissileDropCount);
L_DD4A:
    return rts();
L_DD4B:
    ldy_zp(EnergyDropLimit);
L_DD4D:
    cpy_zp(EnergyDropCount);
    if (beq()) goto L_DD5B;
    inc_zp(EnergyDropCount);
    cmp_imm(0x89);
    if (bne_back()) goto L_DD4A;
    lsr_zp(0x00);
    if (bcs_back()) goto L_DD4A;
L_DD5B:
    ldx_zp(game::ObjectSlot);
    lda_zp(game::AreaNumber);
    cmp_imm(SpecialArea);
    if (bne()) goto L_DD72;
    lda_zp(game::RandomSeed);
    ldy_imm(0x00);
    sty_zp(EnergyDropCount);
    sty_zp(MissileDropCount);
    iny();
    sty_zp(MissileDropLimit);
    sty_zp(EnergyDropLimit);
    if (bne_back()) {
        if (++retries <= DropRetryLimit) goto L_DD30;
        if (!retry_reported) {
            retry_reported = true;
            std::fprintf(stderr, "[Objects] drop choice refused %d times; the slot is freed\n",
                         DropRetryLimit);
        }
    }
L_DD72:
    return jmp_to(func_FA18);
L_DD75:
    if (jsr(0xDD75, func_CBF9)) return;
    lda_zp(game::AreaNumber);
    and_imm(0x0F);
    sta_abs(GuardianPauseRequest);
    lsr_a();
    tay();
    sta_absy(GuardianBytes);
    lda_imm(0x4B);
    if (jsr_entry(0xDD86, func_DCF5, 10, "func_DD97")) return;
    if (bne_back()) goto L_DD5B;
L_DD8B:
    ldx_zp(game::ObjectSlot);
    lda_absx(ExtFrame);
    cmp_imm(FrameNotDrawn);
    if (bne()) goto L_DDB0;
    return jmp_to(func_DF2D);
L_DD97:
    pha();
L_DD98:
    clc();
L_DD99:
    adc_abs(game::MissileCount);
    if (bcc()) goto L_DDA0;
    lda_imm(0xFF);
L_DDA0:
    sta_abs(game::MissileCount);
    pla();
    clc();
    adc_abs(game::MissileCapacity);
    if (bcc()) goto L_DDAC;
    lda_imm(0xFF);
L_DDAC:
    sta_abs(game::MissileCapacity);
    return rts();
L_DDB0:
    lda_absx(EnemyRow);
    sta_zp(0x0A);
    lda_absx(EnemyColumn);
    sta_zp(0x0B);
    lda_absx(ExtNameTable);
    sta_zp(0x06);
    lda_absx(ExtFrame);
    asl_a();
    tay();
    lda_indy(EnemyFramesLow);
    if (bcc()) goto L_DDCA;
    lda_indy(EnemyFramesHigh);
L_DDCA:
    sta_zp(0x00);
    iny();
    lda_indy(EnemyFramesLow);
    if (bcc()) goto L_DDD3;
L_DDD1:
    lda_indy(EnemyFramesHigh);
L_DDD3:
    sta_zp(0x01);
L_DDD5:
    if (jsr(0xDDD5, func_DCC3)) return;
    tay();
    lda_indy(EnemyPlacements);
    sta_zp(0x02);
    iny();
    lda_indy(EnemyPlacements);
    sta_zp(0x03);
    ldy_imm(0x00);
    cpx_imm(0x02);
    if (bne()) goto L_DE05;
    ldx_zp(game::ObjectSlot);
    inc_absx(EnemySpecialCount);
    lda_absx(EnemySpecialCount);
    pha();
    and_imm(0x03);
    tax();
    lda_zp(0x05);
    and_imm(0x3F);
    ora_absx(FlipCycleTable);
    sta_zp(0x05);
    pla();
    cmp_imm(SpecialCountEnd);
L_DE00:
    if (bne()) goto L_DE05;
L_DE02:
    if (enemy_drawer) {
        // A tail jump into the death step's entry under its own name.
        cpu_add_cycles(3);
        cpu_add_cycles(2);
        name_push("func_DCF5");
        func_DCF5(0);
        name_pop();
        return;
    }
    jmp();
    goto L_DCF5;
L_DE05:
    ldx_zp(game::ObjectSlot);
L_DE07:
    iny();
L_DE08:
    lda_indy(0x00);
L_DE0A:
    sta_absx(ExtHalfHeight);
    if (jsr_entry(0xDE0D, func_DCF5, 28, "func_DE3D")) return;
L_DE10:
    iny();
    lda_indy(0x00);
L_DE13:
    sta_absx(ExtHalfWidth);
    sta_zp(0x09);
    iny();
L_DE19:
    sty_zp(0x11);
L_DE1B:
    if (jsr(0xDE1B, func_DFDF)) return;
    txa();
    asl_a();
L_DE20:
    sta_zp(0x08);
    ldx_zp(game::ObjectSlot);
    lda_absx(EnemyFlags);
    and_imm(0xFD);
L_DE29:
    ora_zp(0x08);
    sta_absx(EnemyFlags);
    lda_zp(0x08);
    if (beq()) goto L_DE53;
    return jmp_to(func_DEDE);
L_DE3D:
    sec();
L_DE3E:
    sbc_imm(0x10);
    if (bcs()) goto L_DE44;
    lda_imm(0x00);
L_DE44:
    sta_zp(0x08);
    return rts();
L_DE47:
    if (jsr(0xDE47, func_DC8F)) return;
L_DE4A:
    ldx_zp(game::ObjectSlot);
L_DE4C:
    lda_absx(ObjFrame);
    cmp_imm(FrameNotDrawn);
L_DE51:
    if (bne()) goto L_DE56;
L_DE53:
    return jmp_to(func_DF2D);
L_DE56:
    cmp_imm(0x07);
    if (bne()) goto L_DE60;
    lda_zp(game::SpriteAttributes);
    and_imm(0xEF);
    sta_zp(game::SpriteAttributes);
L_DE60:
    lda_absx(ObjRow);
    sta_zp(0x0A);
    lda_absx(ObjColumn);
    sta_zp(0x0B);
L_DE6A:
    lda_absx(ObjNameTable);
    sta_zp(0x06);
    lda_absx(ObjFrame);
    asl_a();
    tax();
    lda_absx(ObjectFramePointers);
    sta_zp(0x00);
    lda_absx(ObjectFramePointers + 1);
    sta_zp(0x01);
    if (jsr(0xDE7E, func_DCC3)) return;
    lda_absx(ObjectPlacementPointers);
    sta_zp(0x02);
    lda_absx(ObjectPlacementPointers + 1);
    sta_zp(0x03);
    lda_zp(game::PlayerUpdateFlag);
    if (beq()) goto L_DEBC;
    cpx_imm(0x0E);
    if (bne()) goto L_DEBC;
    ldx_zp(game::ObjectSlot);
    inc_zp(game::SpecialDrawCounter);
    lda_zp(game::SpecialDrawCounter);
L_DE99:
    pha();
    and_imm(0x03);
    tax();
    lda_zp(0x05);
L_DE9F:
    and_imm(0x3F);
    ora_absx(FlipCycleTable);
    sta_zp(0x05);
    pla();
    cmp_imm(SpecialCountEnd);
L_DEA9:
    if (bne()) goto L_DEBC;
    ldx_zp(game::ObjectSlot);
    lda_imm(0x08);
    sta_absx(ObjStatus);
    lda_imm(0x28);
    sta_absx(ObjFrameDelay);
    pla();
    pla();
L_DEB9:
    return jmp_to(func_DF2D);
L_DEBC:
    ldx_zp(game::ObjectSlot);
    iny();
    lda_indy(0x00);
    sta_absx(ObjHalfHeight);
    if (jsr_entry(0xDEC4, func_DCF5, 28, "func_DE3D")) return;
    iny();
    lda_indy(0x00);
    sta_absx(ObjHalfWidth);
    sta_zp(0x09);
    iny();
    sty_zp(0x11);
    if (jsr(0xDED2, func_DFDF)) return;
L_DED5:
    txa();
    ldx_zp(game::ObjectSlot);
    sta_absx(ObjOnScreen);
    tax();
    if (beq_back()) goto L_DEB9;
L_DEDE:
    ldx_zp(game::OamIndex);
    return jmp_to(func_DF19);
}

void func_DCF5() { ROUTINE_ENTRY(func_DCF5, 0); }
void func_DCFC() {
    ROUTINE_ENTRY(func_DCF5, 1);
}
void func_DD00() { ROUTINE_ENTRY(func_DCF5, 2); }
void func_DD07() { ROUTINE_ENTRY(func_DCF5, 3); }
void func_DD10() { ROUTINE_ENTRY(func_DCF5, 4); }
void func_DD20() { ROUTINE_ENTRY(func_DCF5, 5); }
void func_DD30() { ROUTINE_ENTRY(func_DCF5, 6); }
void func_DD4A() { ROUTINE_ENTRY(func_DCF5, 7); }
void func_DD4D() { ROUTINE_ENTRY(func_DCF5, 8); }
void func_DD8B() {
    ROUTINE_ENTRY(func_DCF5, 9);
}
void func_DD97() { ROUTINE_ENTRY(func_DCF5, 10); }
void func_DD98() { ROUTINE_ENTRY(func_DCF5, 11); }
void func_DD99() { ROUTINE_ENTRY(func_DCF5, 12); }
void func_DDB0() { ROUTINE_ENTRY(func_DCF5, 13); }
void func_DDD1() { ROUTINE_ENTRY(func_DCF5, 14); }
void func_DDD5() { ROUTINE_ENTRY(func_DCF5, 15); }
void func_DE00() { ROUTINE_ENTRY(func_DCF5, 16); }
void func_DE02() { ROUTINE_ENTRY(func_DCF5, 17); }
void func_DE05() { ROUTINE_ENTRY(func_DCF5, 18); }
void func_DE07() { ROUTINE_ENTRY(func_DCF5, 19); }
void func_DE08() { ROUTINE_ENTRY(func_DCF5, 20); }
void func_DE0A() { ROUTINE_ENTRY(func_DCF5, 21); }
void func_DE10() { ROUTINE_ENTRY(func_DCF5, 22); }
void func_DE13() { ROUTINE_ENTRY(func_DCF5, 23); }
void func_DE19() { ROUTINE_ENTRY(func_DCF5, 24); }
void func_DE1B() { ROUTINE_ENTRY(func_DCF5, 25); }
void func_DE20() { ROUTINE_ENTRY(func_DCF5, 26); }
void func_DE29() { ROUTINE_ENTRY(func_DCF5, 27); }
void func_DE3D() { ROUTINE_ENTRY(func_DCF5, 28); }
void func_DE3E() { ROUTINE_ENTRY(func_DCF5, 29); }
void func_DE47() {
    ROUTINE_ENTRY(func_DCF5, 30);
}
void func_DE4A() {
    ROUTINE_ENTRY(func_DCF5, 31);
}
void func_DE4C() { ROUTINE_ENTRY(func_DCF5, 32); }
void func_DE51() { ROUTINE_ENTRY(func_DCF5, 33); }
void func_DE60() { ROUTINE_ENTRY(func_DCF5, 34); }
void func_DE6A() { ROUTINE_ENTRY(func_DCF5, 35); }
void func_DE99() { ROUTINE_ENTRY(func_DCF5, 36); }
void func_DE9F() { ROUTINE_ENTRY(func_DCF5, 37); }
void func_DEA9() { ROUTINE_ENTRY(func_DCF5, 38); }
void func_DED5() { ROUTINE_ENTRY(func_DCF5, 39); }
