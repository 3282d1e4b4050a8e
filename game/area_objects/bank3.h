// The routines of bank 3's special objects (all bank 3 only), reached
// through its hooks, the frame handler and the dispatcher.
#pragma once

// Shared routines, frame handler, room clean-up.
void func_9B1B_b3();
void func_9B20_b3();
void func_9D88_b3();
void func_9D64_b3();
void func_9EE7_b3();
void func_9EF9_b3();
void func_9DF1_b3();
void func_A15D_b3();
void func_9B25_b3();
void func_9C6F_b3();

// Emitters.
void func_9B37_b3();
void func_9B44_b3();
void func_9C4D_b3();
void func_9B70_b3();
void func_9B84_b3();
void func_9BAF_b3();
void func_9C2B_b3();
void func_9C31_b3();
void func_9CE6_b3();

// Scene and countdown.
void func_9D21_b3();
void func_A142_b3();
void func_9DD4_b3();
void func_9DF2_b3();
void func_9E43_b3();
void func_9F69_b3();
void func_9FED_b3();
void func_A001_b3();
void func_A01B_b3();
void func_A028_b3();
void func_A02E_b3();
void func_A041_b3();
void func_A072_b3();
void func_A1E7_b3();
void func_A238_b3();
void func_A28A_b3();
void func_9F54_b3();

// Barrier blocks and spawn points.
void func_9D3D_b3();
void func_A0C6_b3();
void func_A0F1_b3();
void func_A28B_b3();
void func_A29E_b3();
void func_A29B_b3();
void func_A15E_b3();
void func_A16B_b3();
void func_9D6C_b3();
void func_9D75_b3();
void func_9CD6_b3();

// Clinging enemy and its hooks.
void func_988A_b3();
void func_9967_b3();
void func_99AE_b3();
void func_99B1_b3();
void func_99B7_b3();
void func_99BD_b3();
void func_99C3_b3();
void func_99D1_b3();
void func_99E4_b3();
void func_99F4_b3();
void func_9A06_b3();
void func_9A07_b3();
void func_9A10_b3();
void func_9AF9_b3();
void func_A320_b3();
void func_A315_b3();
