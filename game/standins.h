// Routines of other subsystems that the translated routines call directly
// but that are not translated yet. Each stands in as a lone RTS: it reports
// once that it is missing and records the call (tests read the record).
// When a subsystem's routines land, its declarations move to its own header
// and its stand-ins leave game/standins.cpp.
#pragma once

#include <string>
#include <vector>

#include "game/objects/routines.h"

void func_9B25_b3();
void func_9C6F_b3();
void func_9CE6_b3();
void func_9D21_b3();
void func_9D3D_b3();
void func_9D6C_b3();
void func_A0C6_b3();
void func_A142_b3();
void func_A315_b3();
void func_A320_b3();
void func_D0E1();
void func_D198();
void func_D1EE();
void func_D210();
void func_D275();
void func_D2FA();
void func_D2FD();
void func_D3A8();
void func_D41A();
void func_D41F();
void func_D423();
void func_D4BF();
void func_D648();
void func_D79E();
void func_D79F();
void func_DB17();
void func_E269();
void func_EA60();
void func_EB6E();
void func_ED97();
void func_F438();
void func_F43E();
void func_F483();
void func_F4EE();
void func_F536();
void func_F6B9();
void func_F75B();
void func_F7BA();
void func_F844();
void func_F852();
void func_F85A();
void func_F870();
void func_F93B();
void func_FA9D();
void func_FAF2();
void func_FB7B();
void func_FB88();
void func_FBCA();
void func_FBDD();
void func_FC65();
void func_FDE3();
void func_FE1B();

// Names of the stand-ins still linked into the program.
const std::vector<std::string>& standin_names();
// Calls of stand-ins since the last clear, in order (the first 4096).
std::vector<std::string>& standin_calls();
// Test support: when set, every stand-in calls it with its own name after
// recording the call and before its RTS, so that a test can give a stand-in
// the effect its caller relies on (null: a lone RTS).
extern void (*standin_action)(const char* name);

// Tests of other parts may keep the object routines they call (func_DC8F,
// func_DD8B, func_DE47, func_DE4A, func_DFDF, func_DC1E, func_DC67,
// func_D976, func_D92C) as
// recording stand-ins: while this is set, each of them runs as a stand-in
// (name record, standin_action, RTS) instead of its translation.
extern bool standin_object_doubles;
// Runs the stand-in of `name` when the doubles are on; true when it ran.
bool standin_double(const char* name);
