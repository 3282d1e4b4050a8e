// Routines of other subsystems that the translated routines call directly
// but that are not translated yet. Each stands in as a lone RTS: it reports
// once that it is missing and records the call (tests read the record).
// When a subsystem's routines land, its declarations move to its own header
// and its stand-ins leave game/standins.cpp.
#pragma once

#include <string>
#include <vector>

void func_CC0D();
void func_CD9C();
void func_CE84();
void func_CE92();
void func_CEF9();
void func_CF6B();
void func_D4BF();
void func_D7B3();
void func_D8BF();
void func_D92C();
void func_D9D4();
void func_DB17();
void func_DB37();
void func_DCFC();
void func_DD8B();
void func_DE47();
void func_DFDF();
void func_E094();
void func_E0C1();
void func_E193();
void func_E1F1();
void func_E449();
void func_E720();
void func_E792();
void func_E96A();
void func_EA2B();
void func_F839();
void func_F844();
void func_FA9D();
void func_FAF2();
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
