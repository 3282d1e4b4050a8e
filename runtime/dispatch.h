// Dispatcher for computed jumps, keyed by 6502 address and current PRG bank.
#pragma once

#include <cstddef>
#include <cstdint>

using RoutineFn = void (*)();

// One translated entry point as listed by its subsystem. bank is the PRG
// bank of a func_HHHH_bN routine, or DISPATCH_FIXED for func_HHHH (fixed
// bank, or the only translation of an address).
constexpr int DISPATCH_FIXED = -1;

struct DispatchEntry {
    uint16_t addr;
    int8_t bank;
    RoutineFn fn;
    const char* name;
};

struct DispatchList {
    const DispatchEntry* entries;
    size_t count;
};

// Rows of a dispatch list, spelled from the routine's address so that the
// address, the function and its name always agree:
//   DISPATCH_ROW(C0D9)             {0xC0D9, DISPATCH_FIXED, func_C0D9, "func_C0D9"}
//   DISPATCH_ROW_BANK(8000, 3)     {0x8000, 3, func_8000_b3, "func_8000_b3"}
//   DISPATCH_ROW_BANK(C2BF, 1)     a per-bank copy of a fixed-bank routine
//   DISPATCH_ROW_AS(8420, 7, func_C420)
//                                  a routine listed at another address: the
//                                  fixed-bank code seen at $8000-$BFFF while
//                                  bank 7 is mapped there
// A routine that does not exist fails to link.
#define DISPATCH_ROW(HHHH) {0x##HHHH, DISPATCH_FIXED, func_##HHHH, "func_" #HHHH}
#define DISPATCH_ROW_BANK(HHHH, N) {0x##HHHH, N, func_##HHHH##_b##N, "func_" #HHHH "_b" #N}
#define DISPATCH_ROW_AS(HHHH, N, FN) {0x##HHHH, N, FN, #FN}

// Each subsystem lists its translated entry points beside its code, in one
// file of its directory:
//
//   namespace {
//   const DispatchEntry rows[] = {
//       DISPATCH_ROW(C0D9),
//       DISPATCH_ROW_BANK(C2BF, 1),
//   };
//   }  // namespace
//   extern const DispatchList game_core_dispatch = {rows, std::size(rows)};
//
// and game/dispatch_lists.cpp joins them into dispatch_lists (one
// declaration and one line per list). A test program defines dispatch_lists
// itself.

// The lists of every subsystem linked into the program.
extern const DispatchList dispatch_lists[];
extern const size_t dispatch_list_count;

constexpr int MISS_LOG_LIMIT = 12;

struct DispatchMissInfo {
    uint32_t miss_count;
    int32_t logged_count;
    uint16_t logged[MISS_LOG_LIMIT];
};

int dispatch_address(uint16_t addr);
void dispatch_miss(uint16_t addr);
void dispatch_inline_miss(uint16_t call_addr, uint8_t a);
void set_dispatch_miss_policy(int policy);
void dispatch_policy_read_env();
const DispatchMissInfo& dispatch_miss_info();

// Builds the lookup from the given lists; returns the number of problems
// found (duplicate rows for one address and bank, null routines), each
// printed to stderr. Called on first use with dispatch_lists.
int dispatch_build(const DispatchList* lists, size_t count);
RoutineFn dispatch_lookup(uint16_t addr, int bank);

// Test support: forget misses and policy of this run.
void dispatch_reset_for_tests();
