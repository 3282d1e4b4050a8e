// The shared body from $EA60 and its entry routines: the structure
// placement that the room-data loop jumps to, the later starts inside the
// room builder's code, and the enemy routines of the area jump slots.
#include "game/animation/routines.h"
#include "game/collision/routines.h"
#include "game/core/helpers.h"
#include "game/core/routines.h"
#include "game/core/strings.h"
#include "game/enemies/routines.h"
#include "game/enemies/special_routines.h"
#include "game/ram.h"
#include "game/rooms/routines.h"
#include "game/objects/routines.h"
#include "runtime/ops.h"

// ---------------------------------------------------------------------------
// The shared body from $EA60. Its index picks where it starts; from there it
// runs the code at that address until it returns or leaves for another
// routine. It holds the structure placement and the copies of the data loop
// and the object-list walk that follow it, the copies of the pointer add, the
// attribute writer and the end of the clear that table bytes run on into, the
// table bytes run as code, and the five enemy routines that the area banks
// reach through their jump slots. Indices whose code lies inside a routine
// of its own (the room builder's, the collision pass's, the enemy slots')
// run that routine's body from the same address; any index above 256 runs
// index 0.
//
// Entries: 0 $EA60, 1 $F438, 2 $FB88, 3 $FBCA, 4 $F852, 5 $EB6E, 6 $FB87,
// 7 $ED97, 8 $FAB3, 9 $F329, 10 $F281, 11 $F6B8, 12 $F969, 13 $F56C,
// 14 $F870, 15 $F03D, 16 $F86F, 17 $EFD0, 18 $FA20, 19 $F1D1, 20 $F3B0,
// 21 $F3B1, 22 $F01E, 23 $F010, 24 $F004, 25 $F7D1, 26 $F4A9, 27 $F001,
// 28 $F02B, 29 $F711, 30 $F5D1, 31 $F6D1, 32 $F089, 33 $F029, 34 $F8B0,
// 35 $FAA6, 36 $F9D0, 37 $F9D1, 38 $EDD1, 39 $F006, 40 $EAF6, 41 $F024,
// 42 $F025, 43 $EF20, 44 $EF21, 45 $FA10, 46 $F8C4, 47 $F8C5, 48 $F06A,
// 49 $EF4D, 50 $EED1, 51 $F8D1, 52 $F49E, 53 $FA84, 54 $F120, 55 $F00B,
// 56 $F068, 57 $F6F0, 58 $F6F1, 59 $EE06, 60 $F4D1, 61 $EFBE, 62 $F0BD,
// 63 $F0AB, 64 $F221, 65 $F0CF, 66 $F009, 67 $EE20, 68 $F027, 69 $F020,
// 70 $F021, 71 $F064, 72 $F04D, 73 $F092, 74 $EFF1, 75 $ED38, 76 $F6BD,
// 77 $F070, 78 $F0E8, 79 $F7A0, 80 $F7A1, 81 $F321, 82 $F0C9, 83 $F7B1,
// 84 $FB20, 85 $F211, 86 $F5AA, 87 $EBBE, 88 $F1EF, 89 $F720, 90 $EB20,
// 91 $FAA9, 92 $F809, 93 $F550, 94 $F079, 95 $F04F, 96 $EED5, 97 $EFC0,
// 98 $F84C, 99 $EB4C, 100 $F7E9, 101 $F9B0, 102 $EBF1, 103 $F014, 104 $F015,
// 105 $F4BE, 106 $F421, 107 $F1F5, 108 $EE03, 109 $F05B, 110 $F060,
// 111 $F0FD, 112 $F018, 113 $F019, 114 $F0FF, 115 $F095, 116 $EFB0,
// 117 $F7BD, 118 $F7C9, 119 $F7CA, 120 $F54D, 121 $F59D, 122 $EF29,
// 123 $F056, 124 $F0C5, 125 $F080, 126 $F869, 127 $F4BC, 128 $F8BD,
// 129 $F8DF, 130 $F89E, 131 $F9BC, 132 $ECB1, 133 $FBB1, 134 $FBF0,
// 135 $F4B1, 136 $F04B, 137 $F0ED, 138 $ED01, 139 $F059, 140 $ED04,
// 141 $EFCA, 142 $EFE0, 143 $F829, 144 $F82A, 145 $F2C9, 146 $F0F2,
// 147 $EE51, 148 $ECD0, 149 $ECD1, 150 $F5BD, 151 $F5FD, 152 $F6FD,
// 153 $EAC1, 154 $F821, 155 $F0A6, 156 $EF0A, 157 $EB29, 158 $EB4E,
// 159 $EB25, 160 $EB93, 161 $ED52, 162 $FB5E, 163 $EF10, 164 $EE11,
// 165 $ED8D, 166 $EE30, 167 $F051, 168 $F611, 169 $EA8D, 170 $EA8E,
// 171 $EF9A, 172 $EF79, 173 $EFF4, 174 $F3FC, 175 $F0B0, 176 $F4B9,
// 177 $ED20, 178 $ED21, 179 $FBB9, 180 $F1E1, 181 $F1DA, 182 $F1E8,
// 183 $F1CC, 184 $F679, 185 $F67A, 186 $F579, 187 $F22C, 188 $F257,
// 189 $EBD0, 190 $F4DF, 191 $F06C, 192 $ECC9, 193 $F00D, 194 $F082,
// 195 $F4FF, 196 $F99D, 197 $F07F, 198 $FADE, 199 $FBAA, 200 $EFA0,
// 201 $F8F0, 202 $F1F0, 203 $F499, 204 $F49A, 205 $F92B, 206 $F899,
// 207 $F89A, 208 $F0F7, 209 $EABA, 210 $EBBA, 211 $EC21, 212 $FB01,
// 213 $ED10, 214 $F605, 215 $F539, 216 $F08D, 217 $F18E, 218 $F017,
// 219 $ED18, 220 $FB75, 221 $EFAB, 222 $F084, 223 $FA9F, 224 $EA7D,
// 225 $EF4B, 226 $EF2B, 227 $F0B4, 228 $ED32, 229 $F012, 230 $ECE4,
// 231 $ECC5, 232 $F0F4, 233 $F56B, 234 $ECAD, 235 $EE4F, 236 $EDC7,
// 237 $ED15, 238 $F5F9, 239 $F8EB, 240 $EA72, 241 $F4A2, 242 $F06E,
// 243 $F0BF, 244 $FA2D, 245 $EC0E, 246 $ED0E, 247 $F0C7, 248 $EA90,
// 249 $F510, 250 $F02C, 251 $F520, 252 $FAB9, 253 $EEB3, 254 $EEB5,
// 255 $EAD0, 256 $EE22.
//
// Structure placement, A = the position byte, Y = 0: the origin is block row
// (A >> 4) and block column (A AND $0F) from RoomRamBase; then the structure
// number and palette, the structure drawn, and the next record.
//
//   EA60  STA $0E            position byte
//   EA62  LDA $39            RoomRamCursor = RoomRamBase
//   EA64  STA $37
//   EA66  LDA $3A
//   EA68  STA $38
//   EA6A  LDA $0E
//   EA6C  JSR $C2BF          A >> 4: block row
//   EA6F  TAX
//   EA70  BEQ $EA80          row 0: no rows to add
//   EA72  LDA $37            RoomRamCursor += 64 per block row
//   EA74  CLC
//   EA75  ADC #$40
//   EA77  STA $37
//   EA79  BCC $EA7D
//   EA7B  INC $38
//   EA7D  DEX
//   EA7E  BNE $EA72
//   EA80  LDA $0E
//   EA82  AND #$0F           block column
//   EA84  ASL A              two tiles per block (carry clear)
//   EA85  ADC $37
//   EA87  STA $37
//   EA89  BCC $EA8D
//   EA8B  INC $38
//   EA8D  INY
//   EA8E  LDA ($33),Y        structure number
//   EA90  ASL A
//   EA91  PHA
//   EA92  INY
//   EA93  LDA ($33),Y        palette
//   EA95  STA $67            StructurePalette
//   EA97  PLA
//   EA98  TAY
//   EA99  LDA ($3D),Y        structure table
//   EA9B  STA $35            StructurePointer
//   EA9D  INY
//   EA9E  LDA ($3D),Y
//   EAA0  STA $36
//   EAA2  JSR $EF8C          draw the structure
//   EAA5  LDA #$03
//   EAA7  JSR $EAC0          past the record
//   EAAA  LDY #$00           the data loop
//   EAAC  LDA ($33),Y        RoomDataPointer
//   EAAE  CMP #$FF
//   EAB0  BEQ $EAF4          end of the room
//   EAB2  CMP #$FD
//   EAB4  BEQ $EACA          object list
//   EAB6  CMP #$FE
//   EAB8  BNE $EA60          another structure
//   EABA  STA $5A            RoomNumber = $FE: paused
//   EABC  LDA #$01
//   EABE  BNE $EAC0
//   EAC0  CLC
//   EAC1  ADC $33
//   EAC3  STA $33
//   EAC5  BCC $EAC9
//   EAC7  INC $34
//   EAC9  RTS
//   EACA  LDA $33
//   EACC  STA $00
//   EACE  LDA $34
//   EAD0  STA $01
//   EAD2  LDA #$01
//   EAD4  JSR $EF09          the object-list walk: Pointer0 += A
//   EAD7  LDY #$00
//   EAD9  LDA ($00),Y
//   EADB  CMP #$FF
//   EADD  BEQ $EAF4          end of the room
//   EADF  AND #$0F
//   EAE1  JSR <jump-table routine>  type 8: $A2 $F0, the first bytes of $EAF4
//   EAE4  .word $C45C, $EB06, $EB8C, $C45C, $EC04, $C45C, $EC2F, $EC57
//   EF09  CLC                Pointer0 += A
//   EF0A  ADC $00
//   EF0C  STA $00
//   EF0E  BCC $EF12
//   EF10  INC $01
//   EF12  RTS
//   EF9A  AND ($20,X)        tile offsets $21 $20 $01 $00 run as code
//   EF9C  ORA ($00,X)
//   EF9E  LDA $67            the attribute writer: StructurePalette
//   EFA0  CMP $68            RoomPalette
//   EFA2  BEQ $EFF3
//   EFA4  LDA $00
//   EFA6  STA $02
//   EFA8  LDA $01
//   EFAA  LSR A
//   EFAB  ROR $02
//   EFAD  LSR A
//   EFAE  ROR $02
//   EFB0  LDA $02            Pointer0 >> 2
//   EFB2  LSR A
//   EFB3  LSR A
//   EFB4  AND #$38
//   EFB6  STA $03
//   EFB8  LDA $02
//   EFBA  AND #$07
//   EFBC  ORA $03
//   EFBE  ORA #$C0
//   EFC0  STA $02            Pointer2: the attribute byte
//   EFC2  LDA $01
//   EFC4  AND #$04
//   EFC6  ORA #$63
//   EFC8  STA $03
//   EFCA  LDX #$00           quadrant
//   EFCC  LDA $00
//   EFCE  AND #$02
//   EFD0  CMP #$02
//   EFD2  LDA $67
//   EFD4  BCC $EFD9
//   EFD6  INX
//   EFD7  ASL A
//   EFD8  ASL A
//   EFD9  BIT $00
//   EFDB  BVC $EFE3
//   EFDD  INX
//   EFDE  INX
//   EFDF  ASL A
//   EFE0  ASL A
//   EFE1  ASL A
//   EFE2  ASL A
//   EFE3  PHA                the palette in its field
//   EFE4  LDY #$00
//   EFE6  LDA ($02),Y
//   EFE8  AND $EFF4,X        attribute masks
//   EFEB  STA ($02),Y
//   EFED  PLA
//   EFEE  CLC
//   EFEF  ADC ($02),Y
//   EFF1  STA ($02),Y
//   EFF3  RTS
//   EFF4  NOP $CFF3,X        attribute masks $FC $F3 $CF $3F run as code:
//   EFF7  RLA $3AA4,X        a read, then seven cycles without effect
//   EFFA  INY                the clear from its last page (Y = RoomRamBase high)
//   EFFB  INY
//   EFFC  INY
//   EFFD  LDX $3A
//   EFFF  LDA #$FF
//   F001  JSR $F01C          page fill
//   F004  LDX $01
//   F006  JSR $E193          X += 4
//   F009  STX $01
//   F00B  LDX $68            RoomPalette
//   F00D  LDA $F018,X        attribute fills
//   F010  LDY #$C0
//   F012  STA ($00),Y
//   F014  INY
//   F015  BNE $F012
//   F017  RTS
//   F018  BRK                attribute fill $00
//   F019  EOR $AA,X          fills $55 $AA $FF run as code: the last with the
//   F01B  ISC $8A48,X        next two bytes, seven cycles without effect
//   F438  JSR $E094          end of an enemy's turn: one animation step
//   F43B  JMP $F416          and the turn's end
//   F852  TXA                phase value of slot X
//   F853  LSR A
//   F854  LSR A
//   F855  LSR A              carry = bit 2 of X
//   F856  ADC $2D            FrameCounter
//   F858  LSR A
//   F859  RTS
//   F870  LDA $0405,X        spawn a child of slot X: EnemyRecord +5 bit 4
//   F873  AND #$10
//   F875  BEQ $F86F
//   F877  LDA $87            spawn mask against the status
//   F879  AND $6AF4,X
//   F87C  BEQ $F86F
//   F87E  BIT $87
//   F880  BPL $F887
//   F882  LDA $6B01,X        bit 7: only while +D is 0
//   F885  BNE $F86F
//   F887  JSR $F8E8          a free slot Y
//   F88A  BCS $F86F
//   F88C  STA $0404,Y        hit_bits
//   F88F  JSR $F92C          sizes and active bit
//   F892  LDA $0405,X
//   F895  LSR A              carry = facing
//   F896  LDA $85            child type
//   F898  PHA
//   F899  ROL A
//   F89A  TAX
//   F89B  LDA $978B,X        the child's first animation
//   F89E  PHA
//   F89F  TYA
//   F8A0  TAX
//   F8A1  PLA
//   F8A2  JSR $F68D
//   F8A5  LDX $4B            ObjectSlot
//   F8A7  LDA #$01
//   F8A9  STA $6AF4,Y        child status
//   F8AC  AND $0405,X        facing bit
//   F8AF  TAX
//   F8B0  LDA $F92A,X        speed_column by facing
//   F8B3  STA $0403,Y
//   F8B6  LDA #$00
//   F8B8  STA $0402,Y        speed_row
//   F8BB  LDX $4B
//   F8BD  JSR $F8F8          status-2 set-up
//   F8C0  LDA $0405,X
//   F8C3  LSR A              carry = facing
//   F8C4  PLA
//   F8C5  TAX
//   F8C6  LDA $97A3,X        row offset
//   F8C9  STA $04            DeltaRow
//   F8CB  TXA
//   F8CC  ROL A
//   F8CD  TAX
//   F8CE  LDA $979B,X        column offset
//   F8D1  STA $05            DeltaColumn
//   F8D3  JSR $F91D          the child's position
//   F8D6  LDX $4B
//   F8D8  BIT $87
//   F8DA  BVC $F8F7
//   F8DC  LDA $0405,X        bit 6: restart the parent's animation
//   F8DF  AND #$01
//   F8E1  TAY
//   F8E2  LDA $0083,Y
//   F8E5  JMP $F690
//   F8F7  RTS
//   F92B  INC $02A9,X        speed_column bytes $FE ... run as code
//   FB88  LDX $4B            animation by the speed value +D
//   FB8A  JSR $F844          Y = 2 x kind + direction
//   FB8D  LDA $6B01,X        +D
//   FB90  INC $6B03,X        the sign of +F when not 0
//   FB93  DEC $6B03,X
//   FB96  BNE $FB9A
//   FB98  ORA #$00           else that of +D
//   FB9A  BPL $FB9F
//   FB9C  JSR $C3D4          negate
//   FB9F  CMP #$10
//   FBA1  BCS $FB87          16 or more: nothing
//   FBA3  CMP #$08
//   FBA5  BCC $FBBF
//   FBA7  TYA                8-15: the pair at $0085 by direction
//   FBA8  AND #$01
//   FBAA  TAY
//   FBAB  LDA $0085,Y
//   FBAE  CMP $6AF9,X        anim_start
//   FBB1  BEQ $FB87
//   FBB3  STA $6AFA,X        anim_index = T - 1
//   FBB6  DEC $6AFA,X
//   FBB9  STA $6AF9,X
//   FBBC  JMP $F693
//   FBBF  LDA $963B,Y        below 8: the kind's table
//   FBC2  CMP $6AF9,X
//   FBC5  BEQ $FB87
//   FBC7  JMP $F68D
//   FBCA  LDX $4B            animation of the kind and direction
//   FBCC  JSR $F844
//   FBCF  LDA $965B,Y
//   FBD2  CMP $6AF9,X        anim_start
//   FBD5  BEQ $FB87
//   FBD7  STA $6AF9,X
//   FBDA  JMP $F690
void func_EA60(int entry) {
    switch (entry) {
        case 1: goto L_F438;
        case 2: goto L_FB88;
        case 3: goto L_FBCA;
        case 4: goto L_F852;
        case 14: goto L_F870;
        case 17: goto L_EFD0;
        case 23: goto L_F010;
        case 24: goto L_F004;
        case 27: goto L_F001;
        case 34: goto L_F8B0;
        case 39: goto L_F006;
        case 46: goto L_F8C4;
        case 47: goto L_F8C5;
        case 51: goto L_F8D1;
        case 55: goto L_F00B;
        case 61: goto L_EFBE;
        case 66: goto L_F009;
        case 74: goto L_EFF1;
        case 97: goto L_EFC0;
        case 103: goto L_F014;
        case 104: goto L_F015;
        case 112: goto L_F018;
        case 113: goto L_F019;
        case 116: goto L_EFB0;
        case 128: goto L_F8BD;
        case 129: goto L_F8DF;
        case 130: goto L_F89E;
        case 133: goto L_FBB1;
        case 141: goto L_EFCA;
        case 142: goto L_EFE0;
        case 153: goto L_EAC1;
        case 156: goto L_EF0A;
        case 163: goto L_EF10;
        case 169: goto L_EA8D;
        case 170: goto L_EA8E;
        case 171: goto L_EF9A;
        case 173: goto L_EFF4;
        case 179: goto L_FBB9;
        case 193: goto L_F00D;
        case 199: goto L_FBAA;
        case 200: goto L_EFA0;
        case 205: goto L_F92B;
        case 206: goto L_F899;
        case 207: goto L_F89A;
        case 209: goto L_EABA;
        case 218: goto L_F017;
        case 221: goto L_EFAB;
        case 224: goto L_EA7D;
        case 229: goto L_F012;
        case 240: goto L_EA72;
        case 248: goto L_EA90;
        case 255: goto L_EAD0;
        case 5: return func_EB4D(2);  // $EB6E
        case 6: return func_FB7B(1);  // $FB87
        case 7: return func_ED8C(2);  // $ED97
        case 8: return func_FA9D(4);  // $FAB3
        case 9: return func_F311(3);  // $F329
        case 10: return func_F277(3);  // $F281
        case 11: return func_F699(1);  // $F6B8
        case 12: return func_F949(1);  // $F969
        case 13: return func_F536(5);  // $F56C
        case 15: return func_F034(2);  // $F03D
        case 16: return func_F85A(2);  // $F86F
        case 18: return func_FA1E(1);  // $FA20
        case 19: return func_F1CB(2);  // $F1D1
        case 20: return func_F3AA(2);  // $F3B0
        case 21: return func_F3AA(3);  // $F3B1
        case 22: return func_F01C(2);  // $F01E
        case 25: return func_F7BA(4);  // $F7D1
        case 26: return func_F483(5);  // $F4A9
        case 28: return func_F01C(9);  // $F02B
        case 29: return func_F6B9(6);  // $F711
        case 30: return func_F536(10);  // $F5D1
        case 31: return func_F6B9(2);  // $F6D1
        case 32: return func_F034(22);  // $F089
        case 33: return func_F01C(8);  // $F029
        case 35: return func_FA9D(2);  // $FAA6
        case 36: return func_F97C(8);  // $F9D0
        case 37: return func_F97C(9);  // $F9D1
        case 38: return func_ED98(4);  // $EDD1
        case 40: return func_EAF4(1);  // $EAF6
        case 41: return func_F01C(5);  // $F024
        case 42: return func_F01C(6);  // $F025
        case 43: return func_EF11(4);  // $EF20
        case 44: return func_EF11(5);  // $EF21
        case 45: return func_F97C(10);  // $FA10
        case 48: return func_F034(13);  // $F06A
        case 49: return func_EF11(6);  // $EF4D
        case 50: return func_EECA(1);  // $EED1
        case 52: return func_F483(3);  // $F49E
        case 53: return func_FA7D(1);  // $FA84
        case 54: return func_F034(43);  // $F120
        case 56: return func_F034(12);  // $F068
        case 57: return func_F6B9(3);  // $F6F0
        case 58: return func_F6B9(4);  // $F6F1
        case 59: return func_EDFE(2);  // $EE06
        case 60: return func_F483(10);  // $F4D1
        case 62: return func_F034(30);  // $F0BD
        case 63: return func_F034(27);  // $F0AB
        case 64: return func_F1FA(2);  // $F221
        case 65: return func_F034(35);  // $F0CF
        case 67: return func_EDFE(4);  // $EE20
        case 68: return func_F01C(7);  // $F027
        case 69: return func_F01C(3);  // $F020
        case 70: return func_F01C(4);  // $F021
        case 71: return func_F034(11);  // $F064
        case 72: return func_F034(4);  // $F04D
        case 73: return func_F034(24);  // $F092
        case 75: return func_EC9B(17);  // $ED38
        case 76: return func_F6B9(1);  // $F6BD
        case 77: return func_F034(16);  // $F070
        case 78: return func_F034(36);  // $F0E8
        case 79: return func_F75B(1);  // $F7A0
        case 80: return func_F75B(2);  // $F7A1
        case 81: return func_F311(1);  // $F321
        case 82: return func_F034(34);  // $F0C9
        case 83: return func_F75B(3);  // $F7B1
        case 84: return func_FAFF(2);  // $FB20
        case 85: return func_F1FA(1);  // $F211
        case 86: return func_F536(8);  // $F5AA
        case 87: return func_EB92(3);  // $EBBE
        case 88: return func_F1EE(1);  // $F1EF
        case 89: return func_F6B9(7);  // $F720
        case 90: return func_EB0C(1);  // $EB20
        case 91: return func_FA9D(3);  // $FAA9
        case 92: return func_F7BA(6);  // $F809
        case 93: return func_F536(3);  // $F550
        case 94: return func_F034(17);  // $F079
        case 95: return func_F034(5);  // $F04F
        case 96: return func_EECA(2);  // $EED5
        case 98: return func_F844(2);  // $F84C
        case 99: return func_EB28(2);  // $EB4C
        case 100: return func_F7BA(5);  // $F7E9
        case 101: return func_F97C(6);  // $F9B0
        case 102: return func_EB92(5);  // $EBF1
        case 105: return func_F483(9);  // $F4BE
        case 106: return func_F416(1);  // $F421
        case 107: return func_F1F4(1);  // $F1F5
        case 108: return func_EDFE(1);  // $EE03
        case 109: return func_F034(9);  // $F05B
        case 110: return func_F034(10);  // $F060
        case 111: return func_F034(41);  // $F0FD
        case 114: return func_F034(42);  // $F0FF
        case 115: return func_F034(25);  // $F095
        case 117: return func_F7BA(1);  // $F7BD
        case 118: return func_F7BA(2);  // $F7C9
        case 119: return func_F7BA(3);  // $F7CA
        case 120: return func_F536(2);  // $F54D
        case 121: return func_F536(7);  // $F59D
        case 122: return func_EF11(7);  // $EF29
        case 123: return func_F034(7);  // $F056
        case 124: return func_F034(32);  // $F0C5
        case 125: return func_F034(19);  // $F080
        case 126: return func_F85A(1);  // $F869
        case 127: return func_F483(8);  // $F4BC
        case 131: return func_F97C(7);  // $F9BC
        case 132: return func_EC9B(2);  // $ECB1
        case 134: return func_FBEC(1);  // $FBF0
        case 135: return func_F483(6);  // $F4B1
        case 136: return func_F034(3);  // $F04B
        case 137: return func_F034(37);  // $F0ED
        case 138: return func_EC9B(8);  // $ED01
        case 139: return func_F034(8);  // $F059
        case 140: return func_EC9B(9);  // $ED04
        case 143: return func_F7BA(8);  // $F829
        case 144: return func_F7BA(9);  // $F82A
        case 145: return func_F2B4(2);  // $F2C9
        case 146: return func_F034(38);  // $F0F2
        case 147: return func_EE4A(2);  // $EE51
        case 148: return func_EC9B(5);  // $ECD0
        case 149: return func_EC9B(6);  // $ECD1
        case 150: return func_F536(9);  // $F5BD
        case 151: return func_F536(12);  // $F5FD
        case 152: return func_F6B9(5);  // $F6FD
        case 154: return func_F7BA(7);  // $F821
        case 155: return func_F034(26);  // $F0A6
        case 157: return func_EB28(1);  // $EB29
        case 158: return func_EB4D(1);  // $EB4E
        case 159: return func_EB24(1);  // $EB25
        case 160: return func_EB92(1);  // $EB93
        case 161: return func_ED51(1);  // $ED52
        case 162: return func_FAFF(3);  // $FB5E
        case 164: return func_EDFE(3);  // $EE11
        case 165: return func_ED8C(1);  // $ED8D
        case 166: return func_EDFE(6);  // $EE30
        case 167: return func_F034(6);  // $F051
        case 168: return func_F536(14);  // $F611
        case 172: return func_EF11(8);  // $EF79
        case 174: return func_F3E6(1);  // $F3FC
        case 175: return func_F034(28);  // $F0B0
        case 176: return func_F483(7);  // $F4B9
        case 177: return func_EC9B(14);  // $ED20
        case 178: return func_EC9B(15);  // $ED21
        case 180: return func_F1E0(1);  // $F1E1
        case 181: return func_F1D2(2);  // $F1DA
        case 182: return func_F1E7(1);  // $F1E8
        case 183: return func_F1CB(1);  // $F1CC
        case 184: return func_F676(1);  // $F679
        case 185: return func_F676(2);  // $F67A
        case 186: return func_F536(6);  // $F579
        case 187: return func_F1FA(4);  // $F22C
        case 188: return func_F1FA(6);  // $F257
        case 189: return func_EB92(4);  // $EBD0
        case 190: return func_F483(11);  // $F4DF
        case 191: return func_F034(14);  // $F06C
        case 192: return func_EC9B(4);  // $ECC9
        case 194: return func_F034(20);  // $F082
        case 195: return func_F4EE(1);  // $F4FF
        case 196: return func_F97C(5);  // $F99D
        case 197: return func_F034(18);  // $F07F
        case 198: return func_FAB4(2);  // $FADE
        case 201: return func_F8E8(2);  // $F8F0
        case 202: return func_F1EE(2);  // $F1F0
        case 203: return func_F483(1);  // $F499
        case 204: return func_F483(2);  // $F49A
        case 208: return func_F034(40);  // $F0F7
        case 210: return func_EB92(2);  // $EBBA
        case 211: return func_EC09(2);  // $EC21
        case 212: return func_FAFF(1);  // $FB01
        case 213: return func_EC9B(11);  // $ED10
        case 214: return func_F536(13);  // $F605
        case 215: return func_F536(1);  // $F539
        case 216: return func_F034(23);  // $F08D
        case 217: return func_F186(1);  // $F18E
        case 219: return func_EC9B(13);  // $ED18
        case 220: return func_FAFF(4);  // $FB75
        case 222: return func_F034(21);  // $F084
        case 223: return func_FA9D(1);  // $FA9F
        case 225: return func_EF11(9);  // $EF4B
        case 226: return func_EF11(10);  // $EF2B
        case 227: return func_F034(29);  // $F0B4
        case 228: return func_EC9B(16);  // $ED32
        case 230: return func_EC9B(7);  // $ECE4
        case 231: return func_EC9B(3);  // $ECC5
        case 232: return func_F034(39);  // $F0F4
        case 233: return func_F536(4);  // $F56B
        case 234: return func_EC9B(1);  // $ECAD
        case 235: return func_EE4A(1);  // $EE4F
        case 236: return func_ED98(3);  // $EDC7
        case 237: return func_EC9B(12);  // $ED15
        case 238: return func_F536(11);  // $F5F9
        case 239: return func_F8E8(1);  // $F8EB
        case 241: return func_F483(4);  // $F4A2
        case 242: return func_F034(15);  // $F06E
        case 243: return func_F034(31);  // $F0BF
        case 244: return func_FA1E(2);  // $FA2D
        case 245: return func_EC09(1);  // $EC0E
        case 246: return func_EC9B(10);  // $ED0E
        case 247: return func_F034(33);  // $F0C7
        case 249: return func_F4EE(2);  // $F510
        case 250: return func_F01C(10);  // $F02C
        case 251: return func_F51E(1);  // $F520
        case 252: return func_FAB4(1);  // $FAB9
        case 253: return func_EEAE(1);  // $EEB3
        case 254: return func_EEAE(2);  // $EEB5
        case 256: return func_EDFE(5);  // $EE22
    }
L_EA60:
    sta_zp(0x0E);
    lda_zp(game::RoomRamBase);
    sta_zp(game::RoomRamCursor);
    lda_zp(game::RoomRamBase + 1);
    sta_zp(game::RoomRamCursor + 1);
    lda_zp(0x0E);
    if (jsr(0xEA6C, func_C2BF)) return;
    tax();
    if (beq()) goto L_EA80;
L_EA72:
    lda_zp(game::RoomRamCursor);
    clc();
    adc_imm(0x40);
    sta_zp(game::RoomRamCursor);
    if (bcc()) goto L_EA7D;
    inc_zp(game::RoomRamCursor + 1);
L_EA7D:
    dex();
    if (bne_back()) goto L_EA72;
L_EA80:
    lda_zp(0x0E);
    and_imm(0x0F);
    asl_a();
    adc_zp(game::RoomRamCursor);
    sta_zp(game::RoomRamCursor);
    if (bcc()) goto L_EA8D;
    inc_zp(game::RoomRamCursor + 1);
L_EA8D:
    iny();
L_EA8E:
    lda_indy(game::RoomDataPointer);
L_EA90:
    asl_a();
    pha();
    iny();
    lda_indy(game::RoomDataPointer);
    sta_zp(game::StructurePalette);
    pla();
    tay();
    lda_indy(game::AreaPointers + 2);
    sta_zp(game::StructurePointer);
    iny();
    lda_indy(game::AreaPointers + 2);
    sta_zp(game::StructurePointer + 1);
    if (jsr(0xEAA2, func_EF8C)) return;
    lda_imm(0x03);
    if (jsr(0xEAA7, func_EAC0)) return;
    ldy_imm(0x00);
    lda_indy(game::RoomDataPointer);
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xEAF4);
    cmp_imm(0xFD);
    if (beq()) goto L_EACA;
    cmp_imm(0xFE);
    if (bne_back()) goto L_EA60;
L_EABA:
    sta_zp(game::RoomNumber);
    lda_imm(0x01);
    if (bne()) goto L_EAC0;
L_EAC0:
    clc();
L_EAC1:
    adc_zp(game::RoomDataPointer);
    sta_zp(game::RoomDataPointer);
    if (bcc()) goto L_EAC9;
    inc_zp(game::RoomDataPointer + 1);
L_EAC9:
    return rts();
L_EACA:
    lda_zp(game::RoomDataPointer);
    sta_zp(game::Pointer0);
    lda_zp(game::RoomDataPointer + 1);
L_EAD0:
    sta_zp(game::Pointer0 + 1);
    lda_imm(0x01);
    if (jsr(0xEAD4, func_EF09)) return;
    ldy_imm(0x00);
    lda_indy(game::Pointer0);
    cmp_imm(0xFF);
    if (beq()) return transfer_dispatch(0xEAF4);
    and_imm(0x0F);
    switch (jump_table(0xEAE1)) {
        case 0: return transfer(func_C45C);
        case 1: return transfer(func_EB06);
        case 2: return transfer(func_EB8C);
        case 3: return transfer(func_C45C);
        case 4: return transfer(func_EC04);
        case 5: return transfer(func_C45C);
        case 6: return transfer(func_EC2F);
        case 7: return transfer(func_EC57);
        case 8: return transfer(func_F0A2);
        default: return jump_table_miss(0xEAE1);
    }
    clc();
L_EF0A:
    adc_zp(game::Pointer0);
    sta_zp(game::Pointer0);
    if (bcc()) goto L_EF12;
L_EF10:
    inc_zp(game::Pointer0 + 1);
L_EF12:
    return rts();
L_EF9A:
    and_indx(0x20);
    ora_indx(0x00);
    lda_zp(game::StructurePalette);
L_EFA0:
    cmp_zp(game::RoomPalette);
    if (beq()) goto L_EFF3;
    lda_zp(game::Pointer0);
    sta_zp(game::Pointer2);
    lda_zp(game::Pointer0 + 1);
    lsr_a();
L_EFAB:
    ror_zp(game::Pointer2);
    lsr_a();
    ror_zp(game::Pointer2);
L_EFB0:
    lda_zp(game::Pointer2);
    lsr_a();
    lsr_a();
    and_imm(0x38);
    sta_zp(game::Pointer2 + 1);
    lda_zp(game::Pointer2);
    and_imm(0x07);
    ora_zp(game::Pointer2 + 1);
L_EFBE:
    ora_imm(0xC0);
L_EFC0:
    sta_zp(game::Pointer2);
    lda_zp(game::Pointer0 + 1);
    and_imm(0x04);
    ora_imm(0x63);
    sta_zp(game::Pointer2 + 1);
L_EFCA:
    ldx_imm(0x00);
    lda_zp(game::Pointer0);
    and_imm(0x02);
L_EFD0:
    cmp_imm(0x02);
    lda_zp(game::StructurePalette);
    if (bcc()) goto L_EFD9;
    inx();
    asl_a();
    asl_a();
L_EFD9:
    bit_zp(game::Pointer0);
    if (bvc()) goto L_EFE3;
    inx();
    inx();
    asl_a();
L_EFE0:
    asl_a();
    asl_a();
    asl_a();
L_EFE3:
    pha();
    ldy_imm(0x00);
    lda_indy(game::Pointer2);
    and_absx(game::AttributeMasks);
    sta_indy(game::Pointer2);
    pla();
    clc();
    adc_indy(game::Pointer2);
L_EFF1:
    sta_indy(game::Pointer2);
L_EFF3:
    return rts();
L_EFF4:
    nop_absx(0xCFF3);
    rla_absx(0x3AA4);
    iny();
    iny();
    iny();
    ldx_zp(game::RoomRamBase + 1);
    lda_imm(0xFF);
L_F001:
    if (jsr(0xF001, func_F01C)) return;
L_F004:
    ldx_zp(game::Pointer0 + 1);
L_F006:
    if (jsr(0xF006, func_E193)) return;
L_F009:
    stx_zp(game::Pointer0 + 1);
L_F00B:
    ldx_zp(game::RoomPalette);
L_F00D:
    lda_absx(game::AttributeFills);
L_F010:
    ldy_imm(0xC0);
L_F012:
    sta_indy(game::Pointer0);
L_F014:
    iny();
L_F015:
    if (bne_back()) goto L_F012;
L_F017:
    return rts();
L_F018:
    return brk(0xF018);
L_F019:
    eor_zpx(0xAA);
    isc_absx(0x8A48);
    return transfer(func_F01E);
L_F438:
    if (jsr(0xF438, func_E094)) return;
    return jmp_to(func_F416);
L_F852:
    txa();
    lsr_a();
    lsr_a();
    lsr_a();
    adc_zp(game::FrameCounter);
    lsr_a();
    return rts();
L_F870:
    lda_absx(game::EnemyTable + 0x5);
    and_imm(0x10);
    if (beq()) return transfer(func_F86F);
    lda_zp(0x87);
    and_absx(game::EnemyExtTable);
    if (beq()) return transfer(func_F86F);
    bit_zp(0x87);
    if (bpl()) goto L_F887;
    lda_absx(game::EnemyExtTable + 0xD);
    if (bne()) return transfer(func_F86F);
L_F887:
    if (jsr(0xF887, func_F8E8)) return;
    if (bcs()) return transfer(func_F86F);
    sta_absy(game::EnemyTable + 0x4);
    if (jsr(0xF88F, func_F92C)) return;
    lda_absx(game::EnemyTable + 0x5);
    lsr_a();
    lda_zp(0x85);
    pha();
L_F899:
    rol_a();
L_F89A:
    tax();
    lda_absx(0x978B);
L_F89E:
    pha();
    tya();
    tax();
    pla();
    if (jsr(0xF8A2, func_F68D)) return;
    ldx_zp(game::ObjectSlot);
    lda_imm(0x01);
    sta_absy(game::EnemyExtTable);
    and_absx(game::EnemyTable + 0x5);
    tax();
L_F8B0:
    lda_absx(0xF92A);
    sta_absy(game::EnemyTable + 0x3);
    lda_imm(0x00);
    sta_absy(game::EnemyTable + 0x2);
    ldx_zp(game::ObjectSlot);
L_F8BD:
    if (jsr(0xF8BD, func_F8F8)) return;
    lda_absx(game::EnemyTable + 0x5);
    lsr_a();
L_F8C4:
    pla();
L_F8C5:
    tax();
    lda_absx(0x97A3);
    sta_zp(game::DeltaRow);
    txa();
    rol_a();
    tax();
    lda_absx(0x979B);
L_F8D1:
    sta_zp(game::DeltaColumn);
    if (jsr(0xF8D3, func_F91D)) return;
    ldx_zp(game::ObjectSlot);
    bit_zp(0x87);
    if (bvc()) goto L_F8F7;
    lda_absx(game::EnemyTable + 0x5);
L_F8DF:
    and_imm(0x01);
    tay();
    lda_absy(0x0083);
    return jmp_to(func_F690);
L_F8F7:
    return rts();
L_F92B:
    inc_absx(0x02A9);
    return transfer(func_F92E);
L_FB88:
    ldx_zp(game::ObjectSlot);
    if (jsr(0xFB8A, func_F844)) return;
    lda_absx(game::EnemyExtTable + 0xD);
    inc_absx(game::EnemyExtTable + 0xF);
    dec_absx(game::EnemyExtTable + 0xF);
    if (bne()) goto L_FB9A;
    ora_imm(0x00);
L_FB9A:
    if (bpl()) goto L_FB9F;
    if (jsr(0xFB9C, func_C3D4)) return;
L_FB9F:
    cmp_imm(0x10);
    if (bcs()) return transfer(func_FB87);
    cmp_imm(0x08);
    if (bcc()) goto L_FBBF;
    tya();
    and_imm(0x01);
L_FBAA:
    tay();
    lda_absy(0x0085);
    cmp_absx(game::EnemyExtTable + 0x5);
L_FBB1:
    if (beq()) return transfer(func_FB87);
    sta_absx(game::EnemyExtTable + 0x6);
    dec_absx(game::EnemyExtTable + 0x6);
L_FBB9:
    sta_absx(game::EnemyExtTable + 0x5);
    return jmp_to(func_F693);
L_FBBF:
    lda_absy(0x963B);
    cmp_absx(game::EnemyExtTable + 0x5);
    if (beq()) return transfer(func_FB87);
    return jmp_to(func_F68D);
L_FBCA:
    ldx_zp(game::ObjectSlot);
    if (jsr(0xFBCC, func_F844)) return;
    lda_absy(0x965B);
    cmp_absx(game::EnemyExtTable + 0x5);
    if (beq()) return transfer(func_FB87);
    sta_absx(game::EnemyExtTable + 0x5);
    return jmp_to(func_F690);
}

// Entry routines: each pushes its name, runs the body from its address and
// pops the name. The jump slots of the area banks reach F438, FB88, FBCA,
// F852, F870 and EB6E this way.
void func_EA60() { ROUTINE_ENTRY(func_EA60, 0); }
void func_EA72() { ROUTINE_ENTRY(func_EA60, 240); }
void func_EA7D() { ROUTINE_ENTRY(func_EA60, 224); }
void func_EA8D() { ROUTINE_ENTRY(func_EA60, 169); }
void func_EA8E() { ROUTINE_ENTRY(func_EA60, 170); }
void func_EA90() { ROUTINE_ENTRY(func_EA60, 248); }
void func_EABA() { ROUTINE_ENTRY(func_EA60, 209); }
void func_EAC1() { ROUTINE_ENTRY(func_EA60, 153); }
void func_EAD0() { ROUTINE_ENTRY(func_EA60, 255); }
void func_EF0A() { ROUTINE_ENTRY(func_EA60, 156); }
void func_EF10() { ROUTINE_ENTRY(func_EA60, 163); }
void func_EF9A() { ROUTINE_ENTRY(func_EA60, 171); }
void func_EFA0() { ROUTINE_ENTRY(func_EA60, 200); }
void func_EFAB() { ROUTINE_ENTRY(func_EA60, 221); }
void func_EFB0() { ROUTINE_ENTRY(func_EA60, 116); }
void func_EFBE() { ROUTINE_ENTRY(func_EA60, 61); }
void func_EFC0() { ROUTINE_ENTRY(func_EA60, 97); }
void func_EFCA() { ROUTINE_ENTRY(func_EA60, 141); }
void func_EFD0() { ROUTINE_ENTRY(func_EA60, 17); }
void func_EFE0() { ROUTINE_ENTRY(func_EA60, 142); }
void func_EFF1() { ROUTINE_ENTRY(func_EA60, 74); }
void func_EFF4() { ROUTINE_ENTRY(func_EA60, 173); }
void func_F001() { ROUTINE_ENTRY(func_EA60, 27); }
void func_F004() { ROUTINE_ENTRY(func_EA60, 24); }
void func_F006() { ROUTINE_ENTRY(func_EA60, 39); }
void func_F009() { ROUTINE_ENTRY(func_EA60, 66); }
void func_F00B() { ROUTINE_ENTRY(func_EA60, 55); }
void func_F00D() { ROUTINE_ENTRY(func_EA60, 193); }
void func_F010() { ROUTINE_ENTRY(func_EA60, 23); }
void func_F012() { ROUTINE_ENTRY(func_EA60, 229); }
void func_F014() { ROUTINE_ENTRY(func_EA60, 103); }
void func_F015() { ROUTINE_ENTRY(func_EA60, 104); }
void func_F017() { ROUTINE_ENTRY(func_EA60, 218); }
void func_F018() { ROUTINE_ENTRY(func_EA60, 112); }
void func_F019() { ROUTINE_ENTRY(func_EA60, 113); }
void func_F438() { ROUTINE_ENTRY(func_EA60, 1); }
void func_F852() { ROUTINE_ENTRY(func_EA60, 4); }
void func_F870() { ROUTINE_ENTRY(func_EA60, 14); }
void func_F899() { ROUTINE_ENTRY(func_EA60, 206); }
void func_F89A() { ROUTINE_ENTRY(func_EA60, 207); }
void func_F89E() { ROUTINE_ENTRY(func_EA60, 130); }
void func_F8B0() { ROUTINE_ENTRY(func_EA60, 34); }
void func_F8BD() { ROUTINE_ENTRY(func_EA60, 128); }
void func_F8C4() { ROUTINE_ENTRY(func_EA60, 46); }
void func_F8C5() { ROUTINE_ENTRY(func_EA60, 47); }
void func_F8D1() { ROUTINE_ENTRY(func_EA60, 51); }
void func_F8DF() { ROUTINE_ENTRY(func_EA60, 129); }
void func_F92B() { ROUTINE_ENTRY(func_EA60, 205); }
void func_FB88() { ROUTINE_ENTRY(func_EA60, 2); }
void func_FBAA() { ROUTINE_ENTRY(func_EA60, 199); }
void func_FBB1() { ROUTINE_ENTRY(func_EA60, 133); }
void func_FBB9() { ROUTINE_ENTRY(func_EA60, 179); }
void func_FBCA() { ROUTINE_ENTRY(func_EA60, 3); }

void func_EAF6() { ROUTINE_ENTRY(func_EAF4, 1); }
void func_EB20() { ROUTINE_ENTRY(func_EB0C, 1); }
void func_EB25() { ROUTINE_ENTRY(func_EB24, 1); }
void func_EB29() { ROUTINE_ENTRY(func_EB28, 1); }
void func_EB4C() { ROUTINE_ENTRY(func_EB28, 2); }
void func_EB4E() { ROUTINE_ENTRY(func_EB4D, 1); }
void func_EB6E() { ROUTINE_ENTRY(func_EB4D, 2); }
void func_EB93() { ROUTINE_ENTRY(func_EB92, 1); }
void func_EBBA() { ROUTINE_ENTRY(func_EB92, 2); }
void func_EBBE() { ROUTINE_ENTRY(func_EB92, 3); }
void func_EBD0() { ROUTINE_ENTRY(func_EB92, 4); }
void func_EBF1() { ROUTINE_ENTRY(func_EB92, 5); }
void func_EC0E() { ROUTINE_ENTRY(func_EC09, 1); }
void func_EC21() { ROUTINE_ENTRY(func_EC09, 2); }
void func_ECAD() { ROUTINE_ENTRY(func_EC9B, 1); }
void func_ECB1() { ROUTINE_ENTRY(func_EC9B, 2); }
void func_ECC5() { ROUTINE_ENTRY(func_EC9B, 3); }
void func_ECC9() { ROUTINE_ENTRY(func_EC9B, 4); }
void func_ECD0() { ROUTINE_ENTRY(func_EC9B, 5); }
void func_ECD1() { ROUTINE_ENTRY(func_EC9B, 6); }
void func_ECE4() { ROUTINE_ENTRY(func_EC9B, 7); }
void func_ED01() { ROUTINE_ENTRY(func_EC9B, 8); }
void func_ED04() { ROUTINE_ENTRY(func_EC9B, 9); }
void func_ED0E() { ROUTINE_ENTRY(func_EC9B, 10); }
void func_ED10() { ROUTINE_ENTRY(func_EC9B, 11); }
void func_ED15() { ROUTINE_ENTRY(func_EC9B, 12); }
void func_ED18() { ROUTINE_ENTRY(func_EC9B, 13); }
void func_ED20() { ROUTINE_ENTRY(func_EC9B, 14); }
void func_ED21() { ROUTINE_ENTRY(func_EC9B, 15); }
void func_ED32() { ROUTINE_ENTRY(func_EC9B, 16); }
void func_ED38() { ROUTINE_ENTRY(func_EC9B, 17); }
void func_ED52() { ROUTINE_ENTRY(func_ED51, 1); }
void func_ED8D() { ROUTINE_ENTRY(func_ED8C, 1); }
void func_ED97() { ROUTINE_ENTRY(func_ED8C, 2); }
void func_EDC7() { ROUTINE_ENTRY(func_ED98, 3); }
void func_EDD1() { ROUTINE_ENTRY(func_ED98, 4); }
void func_EE03() { ROUTINE_ENTRY(func_EDFE, 1); }
void func_EE06() { ROUTINE_ENTRY(func_EDFE, 2); }
void func_EE11() { ROUTINE_ENTRY(func_EDFE, 3); }
void func_EE20() { ROUTINE_ENTRY(func_EDFE, 4); }
void func_EE22() { ROUTINE_ENTRY(func_EDFE, 5); }
void func_EE30() { ROUTINE_ENTRY(func_EDFE, 6); }
void func_EE4F() { ROUTINE_ENTRY(func_EE4A, 1); }
void func_EE51() { ROUTINE_ENTRY(func_EE4A, 2); }
void func_EEB3() { ROUTINE_ENTRY(func_EEAE, 1); }
void func_EEB5() { ROUTINE_ENTRY(func_EEAE, 2); }
void func_EED1() { ROUTINE_ENTRY(func_EECA, 1); }
void func_EED5() { ROUTINE_ENTRY(func_EECA, 2); }

