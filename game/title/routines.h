// Entry points of the title program of PRG bank 0: the per-frame state
// machine, the world-map copy, the password codec, the start menu and
// password entry, the password display and the start of a game from
// password bytes.
#pragma once

void func_8000_b0();
void func_A93E_b0();

// Attract sequence.
void func_8068_b0(int entry);
void func_8068_b0();
void func_806E_b0();
void func_8071_b0(int entry);
void func_8071_b0();
void func_809E_b0();
void func_80AC_b0();
void func_80D0_b0();
void func_80F9_b0();
void func_8109_b0();
void func_812C_b0();
void func_8141_b0();
void func_8142_b0();
void func_814D_b0();
void func_8163_b0();
void func_8182_b0();
void func_81D1_b0();
void func_822E_b0();
void func_8243_b0();
void func_8263_b0();
void func_8283_b0();
void func_82A3_b0();
void func_82ED_b0();
void func_82F3_b0();
void func_8A8C_b0();
void func_8AA7_b0();
void func_8AC7_b0();
void func_8B5F_b0();

// Title sprites.
void func_87AB_b0();
void func_87CF_b0(int entry);
void func_87CF_b0();
void func_87D6_b0();
void func_87D9_b0();
void func_881A_b0();
void func_8871_b0();
void func_887B_b0();
void func_8897_b0();
void func_88FE_b0();
void func_8963_b0();
void func_8976_b0();
void func_981E_b0();
void func_9871_b0();
void func_988A_b0();
void func_98AE_b0();

// Closing sequence.
void func_9A07_b0();
void func_9A38_b0();
void func_9AA7_b0();
void func_9AD5_b0();
void func_9B1C_b0();
void func_9B34_b0();
void func_9B93_b0();
void func_9BCD_b0();
void func_9BFC_b0();
void func_9C45_b0();
void func_9C7F_b0();
void func_9C9A_b0();
void func_9EAA_b0();
void func_9F54_b0();

// Password codec.
void func_8B79_b0();
void func_8B9C_b0();
void func_8C7A_b0();
void func_8DDE_b0();
void func_8E17_b0();
void func_8E21_b0();
void func_8E2D_b0();
void func_8E4E_b0();
void func_8E6C_b0();
void func_8F2D_b0();
void func_8F33_b0();
void func_8F46_b0();
void func_8F5A_b0();
void func_8F60_b0();
void func_8FF1_b0();
void func_9001_b0();
void func_9011_b0();

// Start menu, password entry and the shared screen routines.
void func_909F_b0();
void func_90BA_b0(int entry);
void func_90BA_b0();
void func_90D1_b0();
void func_90D7_b0();
void func_911A_b0();
void func_9147_b0(int entry);
void func_9147_b0();
void func_9180_b0();
void func_91BF_b0();
void func_91FB_b0();
void func_932B_b0();
void func_940B_b0();
void func_9449_b0();
void func_9450_b0();

// Password display.
void func_9324_b0();
void func_9359_b0();
void func_9394_b0();
void func_939E_b0();
void func_93C6_b0();
void func_93F9_b0();

// Start of a game from password bytes, and the restart of the closing screen.
void func_8BD4_b0(int entry);
void func_8BD4_b0();
void func_8BF5_b0();
void func_8C03_b0();
void func_8C0A_b0();
void func_8C39_b0();
void func_8C5E_b0();
void func_8D12_b0();
void func_8D3D_b0(int entry);
void func_8D3D_b0();
void func_8D95_b0();
void func_8DA9_b0();
void func_92D4_b0();
void func_9A39_b0();
