// Routines of other subsystems that the translated routines call directly
// but that are not translated yet. Each stands in as a lone RTS: it reports
// once that it is missing and records the call (tests read the record).
// When a subsystem's routines land, its declarations move to its own header
// and its stand-ins leave game/standins.cpp.
#pragma once

#include <string>
#include <vector>

#include "game/objects/routines.h"


// Names of the stand-ins still linked into the program.
const std::vector<std::string>& standin_names();
// Calls of stand-ins since the last clear, in order (the first 4096).
std::vector<std::string>& standin_calls();
// Test support: when set, every stand-in calls it with its own name after
// recording the call and before its RTS, so that a test can give a stand-in
// the effect its caller relies on (null: a lone RTS).
extern void (*standin_action)(const char* name);

// Tests of other parts may keep the object routines they call (func_D7B3,
// func_D8BF, func_D92C, func_D976, func_D9D4, func_DB16, func_DB37,
// func_DC1E, func_DC54, func_DC67, func_DC8F, func_DCFC, func_DD8B,
// func_DE47, func_DE4A, func_DFDF) as recording stand-ins: while this is
// set, each of them runs as a stand-in (name record, standin_action, RTS)
// instead of its translation. Off in the program.
extern bool standin_object_doubles;
// Runs the stand-in of `name` when the doubles are on; true when it ran.
bool standin_double(const char* name);
