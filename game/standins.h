// Routines of other subsystems that the translated routines call directly
// but that are not translated yet. Each stands in as a lone RTS: it reports
// once that it is missing and records the call (tests read the record).
// When a subsystem's routines land, its declarations move to its own header
// and its stand-ins leave game/standins.cpp.
#pragma once

#include <string>
#include <vector>

void func_D7B3();
void func_D8BF();
void func_D92C();
void func_D976();
void func_D9D4();
void func_DB16();
void func_DB37();
void func_DC1E();
void func_DC54();
void func_DC67();
void func_DC8F();
void func_DCFC();
void func_DD8B();
void func_DE47();
void func_DE4A();
void func_DFDF();

// Names of the stand-ins still linked into the program.
const std::vector<std::string>& standin_names();
// Calls of stand-ins since the last clear, in order (the first 4096).
std::vector<std::string>& standin_calls();
// Test support: when set, every stand-in calls it with its own name after
// recording the call and before its RTS, so that a test can give a stand-in
// the effect its caller relies on (null: a lone RTS).
extern void (*standin_action)(const char* name);
