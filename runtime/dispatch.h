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
