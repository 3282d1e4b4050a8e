// Entry points of the title program of PRG bank 0: the per-frame state
// machine, the world-map copy, the password codec, the start menu and
// password entry, the password display and the start of a game from
// password bytes.
#pragma once

void func_8000_b0();
void func_A93E_b0();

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
