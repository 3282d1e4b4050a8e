// The attract sequence: title states 0-20, the three string sequences and
// the colour cycle that the NMI runs while no string is requested.
#include "game/core/routines.h"
#include "game/ram.h"
#include "game/title/routines.h"
#include "runtime/ops.h"

namespace {
// Title variables of the attract sequence.
constexpr uint8_t Sequence2Running = 0xC0;
constexpr uint8_t Sequence1Index = 0xC1;
constexpr uint8_t Sequence2Index = 0xC2;
constexpr uint8_t ColourPhase = 0xC3;
constexpr uint8_t Sequence3Index = 0xC4;
constexpr uint8_t FirstGroupSeen = 0xBF;
constexpr uint8_t BurstStep = 0xC6;
constexpr uint8_t BurstRunning = 0xC7;
constexpr uint8_t SpeedCountdown = 0xBC;
constexpr uint8_t SoundPasses = 0xD8;
constexpr uint16_t RecordDone = 0x6EAA;  // +$0A of title sprite record 0; +$10 per record
}  // namespace

// State 16, and from $806E states 10 and 11: TitleState += 1.
//
//   8068  JMP $806E
//   806E  INC $1F          TitleState                  entry 1
//   8070  RTS
void func_8068_b0(int entry) {
    switch (entry) {
        case 1: goto L_806E;
    }
L_8068:
    jmp();
    goto L_806E;
L_806E:
    inc_zp(game::TitleState);
    return rts();
}

void func_8068_b0() { ROUTINE_ENTRY(func_8068_b0, 0); }
void func_806E_b0() { ROUTINE_ENTRY(func_8068_b0, 1); }

// State 0: the attract set-up. RoomRam pages $60-$67 are filled from the
// table at $80C8 (bytes 0-$3F of page p AND 3 from entry 2p, the rest from
// entry 2p + 1), then the sprite block is restored. Entry 2 ($809E) fills
// from the page in X, entry 1 ($80AC) from the store at (Pointer0),Y.
//
//   8071  LDA #$02
//   8073  STA $D8
//   8075  LDA #$00
//   8077  STA $C1
//   8079  STA $C2
//   807B  STA $C3
//   807D  STA $C4
//   807F  STA $69B2        SpecialStartFlag
//   8082  STA $00
//   8084  LDX #$60         first page of RoomRam
//   8086  JMP $809E
//   809E  STX $01                                      entry 2
//   80A0  TXA
//   80A1  AND #$03
//   80A3  ASL A
//   80A4  STA $02          2p
//   80A6  TAY
//   80A7  LDA $80C8,Y
//   80AA  LDY #$00
//   80AC  STA ($00),Y                                  entry 1
//   80AE  INY
//   80AF  BEQ $80BE        page done
//   80B1  CPY #$40
//   80B3  BNE $80AC
//   80B5  LDY $02
//   80B7  LDA $80C9,Y      the rest of the page
//   80BA  LDY #$40
//   80BC  BNE $80AC
//   80BE  INX
//   80BF  CPX #$68
//   80C1  BNE $809E
//   80C3  INC $1F          TitleState
//   80C5  JMP $98AE        the sprite block
void func_8071_b0(int entry) {
    switch (entry) {
        case 1: goto L_80AC;
        case 2: goto L_809E;
    }
L_8071:
    lda_imm(0x02);
    sta_zp(SoundPasses);
    lda_imm(0x00);
    sta_zp(Sequence1Index);
    sta_zp(Sequence2Index);
    sta_zp(ColourPhase);
    sta_zp(Sequence3Index);
    sta_abs(game::SpecialStartFlag);
    sta_zp(game::Pointer0);
    ldx_imm(0x60);
    jmp();
    goto L_809E;
L_809E:
    stx_zp(game::Pointer0 + 1);
    txa();
    and_imm(0x03);
    asl_a();
    sta_zp(game::Pointer2);
    tay();
    lda_absy(game::AttractFillTable);
    ldy_imm(0x00);
L_80AC:
    sta_indy(game::Pointer0);
    iny();
    if (beq()) goto L_80BE;
    cpy_imm(0x40);
    if (bne_back()) goto L_80AC;
    ldy_zp(game::Pointer2);
    lda_absy(game::AttractFillTable + 1);
    ldy_imm(0x40);
    if (bne_back()) goto L_80AC;
L_80BE:
    inx();
    cpx_imm(0x68);
    if (bne_back()) goto L_809E;
    inc_zp(game::TitleState);
    return jmp_to(func_98AE_b0);
}

void func_8071_b0() { ROUTINE_ENTRY(func_8071_b0, 0); }
void func_80AC_b0() { ROUTINE_ENTRY(func_8071_b0, 1); }
void func_809E_b0() { ROUTINE_ENTRY(func_8071_b0, 2); }

// State 1: the title screen.
//
//   80D0  LDA #$10
//   80D2  STA $F0
//   80D4  STA $0684        SoundRequests
//   80D7  JSR $C439        screen off
//   80DA  JSR $C158        clear the name tables
//   80DD  LDX #$F4
//   80DF  LDY #$82
//   80E1  JSR $C20E        the title-screen list $82F4 now
//   80E4  LDA #$01
//   80E6  STA $1C          PpuStringRequest
//   80E8  LDA $FF
//   80EA  AND #$FC
//   80EC  STA $FF
//   80EE  INC $1F
//   80F0  JMP $C447        screen on
void func_80D0_b0() {
    ROUTINE();
    lda_imm(0x10);
    sta_zp(0xF0);
    sta_abs(game::SoundRequests + 4);
    if (jsr(0x80D7, func_C439)) return;
    if (jsr(0x80DA, func_C158)) return;
    ldx_imm(0xF4);
    ldy_imm(0x82);
    if (jsr(0x80E1, func_C20E)) return;
    lda_imm(0x01);
    sta_zp(game::PpuStringRequest);
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFC);
    sta_zp(game::PpuCtrlShadow);
    inc_zp(game::TitleState);
    return jmp_to(func_C447);
}

// State 2: the start of a pass.
//
//   80F9  LDA $FF
//   80FB  AND #$FE
//   80FD  STA $FF
//   80FF  LDA #$08
//   8101  STA $2C          SlowTimer
//   8103  LSR A
//   8104  STA $C1          sequence 1 from index 4
//   8106  INC $1F
//   8108  RTS
void func_80F9_b0() {
    ROUTINE();
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFE);
    sta_zp(game::PpuCtrlShadow);
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    lsr_a();
    sta_zp(Sequence1Index);
    inc_zp(game::TitleState);
    return rts();
}

// State 5: entries 0-3 of sequence 1, one every 4 frames; at the end of a
// pass with SlowTimer run out, sprite records 0 and 1 start.
//
//   8109  LDA $2D          FrameCounter
//   810B  AND #$03
//   810D  BNE $812B
//   810F  LDA $C1
//   8111  AND #$03
//   8113  STA $C1
//   8115  JSR $8A8C        sequence 1 step
//   8118  LDA $2C
//   811A  BNE $812B
//   811C  LDA $C1
//   811E  CMP #$04
//   8120  BNE $812B
//   8122  INC $1F
//   8124  JSR $87AB        records 0 and 1
//   8127  LDA #$18
//   8129  STA $2C
//   812B  RTS
void func_8109_b0() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    and_imm(0x03);
    if (bne()) goto L_812B;
    lda_zp(Sequence1Index);
    and_imm(0x03);
    sta_zp(Sequence1Index);
    if (jsr(0x8115, func_8A8C_b0)) return;
    lda_zp(game::SlowTimer);
    if (bne()) goto L_812B;
    lda_zp(Sequence1Index);
    cmp_imm(0x04);
    if (bne()) goto L_812B;
    inc_zp(game::TitleState);
    if (jsr(0x8124, func_87AB_b0)) return;
    lda_imm(0x18);
    sta_zp(game::SlowTimer);
L_812B:
    return rts();
}

// State 3: sequence 1 from index 4, one string per 16 frames.
//
//   812C  LDA $2C
//   812E  BNE $8141
//   8130  LDA $2D
//   8132  AND #$0F
//   8134  BNE $8141
//   8136  JSR $8A8C
//   8139  BNE $8141        a string was requested
//   813B  LDA #$20
//   813D  STA $2C
//   813F  INC $1F
//   8141  RTS
void func_812C_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_8141;
    lda_zp(game::FrameCounter);
    and_imm(0x0F);
    if (bne()) goto L_8141;
    if (jsr(0x8136, func_8A8C_b0)) return;
    if (bne()) goto L_8141;
    lda_imm(0x20);
    sta_zp(game::SlowTimer);
    inc_zp(game::TitleState);
L_8141:
    return rts();
}

// The RTS that ends state 3; state 4 returns through it.
//
//   8141  RTS
void func_8141_b0() {
    ROUTINE();
    return rts();
}

// State 4: a pause.
//
//   8142  LDA $2C
//   8144  BNE $8141
//   8146  LDA #$08
//   8148  STA $2C
//   814A  INC $1F
//   814C  RTS
void func_8142_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) return transfer(func_8141_b0);
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    inc_zp(game::TitleState);
    return rts();
}

// State 6: records 0 and 1 follow their scripts until both are done.
//
//   814D  LDA $2C
//   814F  BNE $815B
//   8151  LDA $6EAA        done, record 0
//   8154  AND $6EBA        record 1
//   8157  BEQ $815C
//   8159  INC $1F
//   815B  RTS
//   815C  JMP $87CF
void func_814D_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_815B;
    lda_abs(RecordDone);
    and_abs(RecordDone + 0x10);
    if (beq()) goto L_815C;
    inc_zp(game::TitleState);
L_815B:
    return rts();
L_815C:
    return jmp_to(func_87CF_b0);
}

// State 7: sequence 3 entries 0-3, one per 8 frames; then all eight
// records are set up and entry 4 plays.
//
//   8163  LDA $2D
//   8165  AND #$07
//   8167  BNE $8181
//   8169  LDA $C4
//   816B  CMP #$04
//   816D  BNE $817E
//   816F  JSR $8897        phase 2 set-up
//   8172  LDA #$08
//   8174  STA $2C
//   8176  STA $BC
//   8178  LDA #$00
//   817A  STA $BF
//   817C  INC $1F
//   817E  JMP $8B5F        sequence 3 step
//   8181  RTS
void func_8163_b0() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    and_imm(0x07);
    if (bne()) goto L_8181;
    lda_zp(Sequence3Index);
    cmp_imm(0x04);
    if (bne()) goto L_817E;
    if (jsr(0x816F, func_8897_b0)) return;
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    sta_zp(SpeedCountdown);
    lda_imm(0x00);
    sta_zp(FirstGroupSeen);
    inc_zp(game::TitleState);
L_817E:
    return jmp_to(func_8B5F_b0);
L_8181:
    return rts();
}

// State 8: the eight records fly in; sequence 2 and the burst start when the
// first four have arrived, and the state ends when all eight have (no
// earlier than the frame after the first group was seen).
//
//   8182  LDA $C0
//   8184  BEQ $8189
//   8186  JSR $8AA7        sequence 2 step
//   8189  LDA $2C
//   818B  BNE $81CE
//   818D  LDA $6EAA        done bytes of records 0-3
//   8190  AND $6EBA
//   8193  AND $6ECA
//   8196  AND $6EDA
//   8199  BEQ $81C8
//   819B  LDY $BF
//   819D  DEY
//   819E  BEQ $81AB        the first group was seen before
//   81A0  INC $BF
//   81A2  LDA #$01
//   81A4  STA $C7          burst running
//   81A6  STA $C0          sequence 2 running
//   81A8  LSR A
//   81A9  STA $C6          burst step 0
//   81AB  AND $6EEA        records 4-7
//   81AE  AND $6EFA
//   81B1  AND $6F0A
//   81B4  AND $6F1A
//   81B7  BEQ $81C8
//   81B9  LDA #$01
//   81BB  STA $C7
//   81BD  STA $C0
//   81BF  JSR $98AE        the sprite block (returns A = 0)
//   81C2  STA $C6
//   81C4  INC $1F
//   81C6  BNE $81CB        always taken
//   81C8  JSR $88FE        move the records
//   81CB  JMP $8976        the burst
//   81CE  RTS
void func_8182_b0() {
    ROUTINE();
    lda_zp(Sequence2Running);
    if (beq()) goto L_8189;
    if (jsr(0x8186, func_8AA7_b0)) return;
L_8189:
    lda_zp(game::SlowTimer);
    if (bne()) goto L_81CE;
    lda_abs(RecordDone);
    and_abs(RecordDone + 0x10);
    and_abs(RecordDone + 0x20);
    and_abs(RecordDone + 0x30);
    if (beq()) goto L_81C8;
    ldy_zp(FirstGroupSeen);
    dey();
    if (beq()) goto L_81AB;
    inc_zp(FirstGroupSeen);
    lda_imm(0x01);
    sta_zp(BurstRunning);
    sta_zp(Sequence2Running);
    lsr_a();
    sta_zp(BurstStep);
L_81AB:
    and_abs(RecordDone + 0x40);
    and_abs(RecordDone + 0x50);
    and_abs(RecordDone + 0x60);
    and_abs(RecordDone + 0x70);
    if (beq()) goto L_81C8;
    lda_imm(0x01);
    sta_zp(BurstRunning);
    sta_zp(Sequence2Running);
    if (jsr(0x81BF, func_98AE_b0)) return;
    sta_zp(BurstStep);
    inc_zp(game::TitleState);
    if (bne()) goto L_81CB;
L_81C8:
    if (jsr(0x81C8, func_88FE_b0)) return;
L_81CB:
    return jmp_to(func_8976_b0);
L_81CE:
    return rts();
}

// State 9: sequence 2 runs out with the burst; then the player object of
// slot 0 is placed for the demo.
//
//   81D1  LDA $C0
//   81D3  BEQ $81DB
//   81D5  JSR $8976
//   81D8  JMP $8AA7
//   81DB  INC $1F
//   81DD  LDA #$60
//   81DF  STA $030D        row
//   81E2  LDA #$7C
//   81E4  STA $030E        column
//   81E7  LDA $0305        anim_start
//   81EA  STA $0306        anim_index
//   81ED  RTS
void func_81D1_b0() {
    ROUTINE();
    lda_zp(Sequence2Running);
    if (beq()) goto L_81DB;
    if (jsr(0x81D5, func_8976_b0)) return;
    return jmp_to(func_8AA7_b0);
L_81DB:
    inc_zp(game::TitleState);
    lda_imm(0x60);
    sta_abs(game::PlayerObject + 0x0D);
    lda_imm(0x7C);
    sta_abs(game::PlayerObject + 0x0E);
    lda_abs(game::PlayerObject + 0x05);
    sta_abs(game::PlayerObject + 0x06);
    return rts();
}

// State 12: name table 1 shown; sequence 3 from index 6.
//
//   822E  LDA $FF
//   8230  ORA #$01
//   8232  STA $FF
//   8234  INC $1F
//   8236  LDA #$08
//   8238  STA $2C
//   823A  LDA #$06
//   823C  STA $C4
//   823E  RTS
void func_822E_b0() {
    ROUTINE();
    lda_zp(game::PpuCtrlShadow);
    ora_imm(0x01);
    sta_zp(game::PpuCtrlShadow);
    inc_zp(game::TitleState);
    lda_imm(0x08);
    sta_zp(game::SlowTimer);
    lda_imm(0x06);
    sta_zp(Sequence3Index);
    return rts();
}

// State 13: sequence 3 entries 6-10, one per 8 frames.
//
//   8243  LDA $2C
//   8245  BNE $825D
//   8247  LDA $2D
//   8249  AND #$07
//   824B  BNE $825D
//   824D  LDA $C4
//   824F  CMP #$0B
//   8251  BNE $825E
//   8253  LDA #$00
//   8255  STA $C4
//   8257  LDA #$30
//   8259  STA $2C
//   825B  INC $1F
//   825D  RTS
//   825E  JMP $8B5F
void func_8243_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_825D;
    lda_zp(game::FrameCounter);
    and_imm(0x07);
    if (bne()) goto L_825D;
    lda_zp(Sequence3Index);
    cmp_imm(0x0B);
    if (bne()) goto L_825E;
    lda_imm(0x00);
    sta_zp(Sequence3Index);
    lda_imm(0x30);
    sta_zp(game::SlowTimer);
    inc_zp(game::TitleState);
L_825D:
    return rts();
L_825E:
    return jmp_to(func_8B5F_b0);
}

// State 14: sequence 3 entries 0-4, one per 8 frames.
//
//   8263  LDA $2C
//   8265  BNE $8279
//   8267  LDA $2D
//   8269  AND #$07
//   826B  BNE $8279
//   826D  LDA $C4
//   826F  CMP #$05
//   8271  BNE $827A
//   8273  LDA #$06
//   8275  STA $C4
//   8277  INC $1F
//   8279  RTS
//   827A  JMP $8B5F
void func_8263_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_8279;
    lda_zp(game::FrameCounter);
    and_imm(0x07);
    if (bne()) goto L_8279;
    lda_zp(Sequence3Index);
    cmp_imm(0x05);
    if (bne()) goto L_827A;
    lda_imm(0x06);
    sta_zp(Sequence3Index);
    inc_zp(game::TitleState);
L_8279:
    return rts();
L_827A:
    return jmp_to(func_8B5F_b0);
}

// State 15.
//
//   8283  INC $1F
//   8285  LDA #$10
//   8287  STA $2C
//   8289  RTS
void func_8283_b0() {
    ROUTINE();
    inc_zp(game::TitleState);
    lda_imm(0x10);
    sta_zp(game::SlowTimer);
    return rts();
}

// State 17: the end of a pass: the demo objects and the pad bytes cleared,
// back to state 2; the sound request in every third pass.
//
//   82A3  LDA $2C
//   82A5  BNE $82DB
//   82A7  LDA #$00
//   82A9  STA $55          PlayerUpdateFlag
//   82AB  LDX #$1F
//   82AD  STA $0300,X      ObjectTable slots 0 and 1
//   82B0  DEX
//   82B1  BPL $82AD
//   82B3  STA $C1
//   82B5  STA $C2
//   82B7  STA $C3
//   82B9  STA $C4
//   82BB  STA $12          PadPressed
//   82BD  STA $14          PadHeld
//   82BF  STA $16          PadRepeat
//   82C1  LDA $FF
//   82C3  AND #$FC
//   82C5  STA $FF
//   82C7  LDA #$02
//   82C9  STA $1F          TitleState 2
//   82CB  LDA $D8
//   82CD  BEQ $82D2
//   82CF  DEC $D8
//   82D1  RTS
//   82D2  LDA #$10
//   82D4  STA $0684        SoundRequests
//   82D7  LDA #$02
//   82D9  STA $D8
//   82DB  RTS
void func_82A3_b0() {
    ROUTINE();
    lda_zp(game::SlowTimer);
    if (bne()) goto L_82DB;
    lda_imm(0x00);
    sta_zp(game::PlayerUpdateFlag);
    ldx_imm(0x1F);
L_82AD:
    sta_absx(game::ObjectTable);
    dex();
    if (bpl_back()) goto L_82AD;
    sta_zp(Sequence1Index);
    sta_zp(Sequence2Index);
    sta_zp(ColourPhase);
    sta_zp(Sequence3Index);
    sta_zp(game::PadPressed);
    sta_zp(game::PadHeld);
    sta_zp(game::PadRepeat);
    lda_zp(game::PpuCtrlShadow);
    and_imm(0xFC);
    sta_zp(game::PpuCtrlShadow);
    lda_imm(0x02);
    sta_zp(game::TitleState);
    lda_zp(SoundPasses);
    if (beq()) goto L_82D2;
    dec_zp(SoundPasses);
    return rts();
L_82D2:
    lda_imm(0x10);
    sta_abs(game::SoundRequests + 4);
    lda_imm(0x02);
    sta_zp(SoundPasses);
L_82DB:
    return rts();
}

// State 18: screen off.
//
//   82ED  JSR $C439
//   82F0  INC $1F
//   82F2  RTS
void func_82ED_b0() {
    ROUTINE();
    if (jsr(0x82ED, func_C439)) return;
    inc_zp(game::TitleState);
    return rts();
}

// States 19 and 20.
//
//   82F3  RTS
void func_82F3_b0() {
    ROUTINE();
    return rts();
}

// Sequence 1 step: Z set when the end marker was met.
//
//   8A8C  LDY $C1
//   8A8E  LDA $8A9A,Y
//   8A91  CMP #$FF
//   8A93  BEQ $8A99
//   8A95  STA $1C          PpuStringRequest
//   8A97  INC $C1
//   8A99  RTS
void func_8A8C_b0() {
    ROUTINE();
    ldy_zp(Sequence1Index);
    lda_absy(game::AttractSequence1);
    cmp_imm(0xFF);
    if (beq()) goto L_8A99;
    sta_zp(game::PpuStringRequest);
    inc_zp(Sequence1Index);
L_8A99:
    return rts();
}

// Sequence 2 step: at the end marker the sequence stops and rewinds.
//
//   8AA7  LDY $C2
//   8AA9  LDA $8ABD,Y
//   8AAC  CMP #$FF
//   8AAE  BNE $8AB7
//   8AB0  LDA #$00
//   8AB2  STA $C2
//   8AB4  STA $C0
//   8AB6  RTS
//   8AB7  STA $1C
//   8AB9  INC $C2
//   8ABB  RTS
void func_8AA7_b0() {
    ROUTINE();
    ldy_zp(Sequence2Index);
    lda_absy(game::AttractSequence2);
    cmp_imm(0xFF);
    if (bne()) goto L_8AB7;
    lda_imm(0x00);
    sta_zp(Sequence2Index);
    sta_zp(Sequence2Running);
    return rts();
L_8AB7:
    sta_zp(game::PpuStringRequest);
    inc_zp(Sequence2Index);
    return rts();
}

// The colour cycle, in the NMI: every 16 frames, with the write buffer
// empty, the next phase's two string lists are queued for sprite palettes
// 2 and 3.
//
//   8AC7  LDA $2D          FrameCounter
//   8AC9  AND #$0F
//   8ACB  BNE $8AFA
//   8ACD  LDA $07A0        write-buffer count
//   8AD0  BNE $8AFA
//   8AD2  LDA #$19
//   8AD4  STA $00
//   8AD6  LDA #$3F
//   8AD8  STA $01          Pointer0 = $3F19
//   8ADA  LDA $C3
//   8ADC  AND #$07
//   8ADE  ASL A
//   8ADF  TAY
//   8AE0  LDA $8AFF,Y      colour table
//   8AE3  STA $02
//   8AE5  LDA $8B00,Y
//   8AE8  STA $03
//   8AEA  INC $C3
//   8AEC  JSR $C37E        queue the first list
//   8AEF  LDA #$1D
//   8AF1  STA $00          Pointer0 = $3F1D
//   8AF3  INY
//   8AF4  JSR $C2B3        Pointer2 += Y: the list after it
//   8AF7  JMP $C37E
//   8AFA  RTS
void func_8AC7_b0() {
    ROUTINE();
    lda_zp(game::FrameCounter);
    and_imm(0x0F);
    if (bne()) goto L_8AFA;
    lda_abs(game::PpuWriteBuffer);
    if (bne()) goto L_8AFA;
    lda_imm(0x19);
    sta_zp(game::Pointer0);
    lda_imm(0x3F);
    sta_zp(game::Pointer0 + 1);
    lda_zp(ColourPhase);
    and_imm(0x07);
    asl_a();
    tay();
    lda_absy(game::AttractColourTable);
    sta_zp(game::Pointer2);
    lda_absy(game::AttractColourTable + 1);
    sta_zp(game::Pointer2 + 1);
    inc_zp(ColourPhase);
    if (jsr(0x8AEC, func_C37E)) return;
    lda_imm(0x1D);
    sta_zp(game::Pointer0);
    iny();
    if (jsr(0x8AF4, func_C2B3)) return;
    return jmp_to(func_C37E);
L_8AFA:
    return rts();
}

// Sequence 3 step.
//
//   8B5F  LDY $C4
//   8B61  LDA $8B6D,Y
//   8B64  CMP #$FF
//   8B66  BEQ $8B6C
//   8B68  STA $1C
//   8B6A  INC $C4
//   8B6C  RTS
void func_8B5F_b0() {
    ROUTINE();
    ldy_zp(Sequence3Index);
    lda_absy(game::AttractSequence3);
    cmp_imm(0xFF);
    if (beq()) goto L_8B6C;
    sta_zp(game::PpuStringRequest);
    inc_zp(Sequence3Index);
L_8B6C:
    return rts();
}
