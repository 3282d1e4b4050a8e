// Dispatcher: finds the translated routine of a run-time address for the
// current PRG bank, and reports the addresses that have none.
#include "runtime/dispatch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/mapper.h"
#include "runtime/names.h"
#include "runtime/printable.h"

namespace {

// Valid bank keys are 0 to 7. The last pass of dispatch_build writes per_bank[7] by number, so
// this cannot shrink without changing that pass.
constexpr int KEYED_BANKS = 8;

// The routines of one address: either one row for every bank, or one row
// per bank with an optional catch-all for fixed-bank addresses.
struct AddressRows {
    // Set when the lists name the address exactly once; it then answers for every bank, even if
    // that one entry carried a bank number.
    RoutineFn unkeyed;
    RoutineFn per_bank[KEYED_BANKS];
    // Used when per_bank has nothing for the current bank; dispatch_build fills it just for $C000
    // and up.
    RoutineFn catch_all;
};

struct DispatchTable {
    bool built;
    std::vector<AddressRows> rows;  // index 0 unused
    // Index into rows for each CPU address, 0 meaning no routine. At most 32768 addresses
    // ($8000-$FFFF) get a row, so 16 bits are enough.
    uint16_t slot[65536];
};
DispatchTable table;

struct MissState {
    // 0 logs and returns to the caller, 1 ends the run, 2 passes a line of text to the debug_event
    // hook.
    int policy;
    // Bank and address of the last miss printed, so a miss repeated back to back prints once; -1
    // matches no key made from a bank of 0 or more.
    int32_t last_miss_key;
    int32_t last_inline_key;
    DispatchMissInfo info;
    int log_failure_reported;
};
MissState misses = {0, -1, -1, {}, 0};

// Part of the file name, not a directory: the log is ".dispatch_misses.log" in the working
// directory.
const char* const MISS_LOG_PREFIX = ".";

void ensure_built() {
    // A table already built from other lists is kept, since dispatch_build sets the flag whatever
    // lists it was given.
    if (!table.built) dispatch_build(dispatch_lists, dispatch_list_count);
}

const char* classify(uint16_t addr) {
    uint8_t bytes[8];
    bool all_zero = true;
    for (int k = 0; k < 8; ++k) {
        // The cast wraps the address, so a target of $FFFC goes on from $FFFF to $0000.
        bytes[k] = mapper_peek_prg(static_cast<uint16_t>(addr + k));
        if (bytes[k]) all_zero = false;
    }
    // Tested before the first byte is looked at; "CODE" means no more than that neither pattern
    // matched.
    if (all_zero) return "ZERO_FILLED";
    if (bytes[0] == 0x60) return "RTS_STUB";
    return "CODE";
}

void apply_policy(const char* kind, uint16_t addr, int bank, const char* cls, uint16_t ctx) {
    // runtime_fatal exits the process, so callers do their counting and logging before they come
    // here.
    if (misses.policy == 1) runtime_fatal(kind, addr, bank, cls, ctx);
    if (misses.policy == 2) {
        char text[128];
        std::snprintf(text, sizeof text, "%s miss at $%04X (bank=%d, class=%s, ctx=$%04X)", kind, addr,
                      bank, cls, ctx);
        runtime_hooks.debug_event(text);
    }
}

}  // namespace

int dispatch_build(const DispatchList* lists, size_t count) {
    int problems = 0;
    // Row 0 is a placeholder, which leaves slot value 0 free to mean "none".
    table.rows.assign(1, AddressRows{});
    std::memset(table.slot, 0, sizeof table.slot);
    table.built = true;

    // Count the translations of each address first: an address with a
    // single translation gets one row for every bank.
    std::vector<uint8_t> translations(65536, 0);
    std::vector<RoutineFn> fixed(0x4000, nullptr);  // the fixed-bank routine of each $C000-$FFFF address
    for (size_t l = 0; l < count; ++l)
        for (size_t k = 0; k < lists[l].count; ++k)
            if (translations[lists[l].entries[k].addr] < 255) translations[lists[l].entries[k].addr] += 1;

    for (size_t l = 0; l < count; ++l) {
        for (size_t k = 0; k < lists[l].count; ++k) {
            const DispatchEntry& e = lists[l].entries[k];
            const char* name = e.name ? e.name : "(unnamed)";
            if (!e.fn) {
                std::fprintf(stderr, "[Dispatch] table: %s at $%04X has no routine\n", name, e.addr);
                problems += 1;
                continue;
            }
            // Checked before any indexing: a bank outside -1 to 7 would run past per_bank, and
            // dispatch_lookup answers null below $8000 anyway.
            if (e.addr < 0x8000 || e.bank < DISPATCH_FIXED || e.bank >= KEYED_BANKS) {
                std::fprintf(stderr, "[Dispatch] table: %s at $%04X bank %d cannot be dispatched\n", name,
                             e.addr, e.bank);
                problems += 1;
                continue;
            }
            uint16_t& slot = table.slot[e.addr];
            if (!slot) {
                table.rows.push_back(AddressRows{});
                slot = static_cast<uint16_t>(table.rows.size() - 1);
            }
            // Taken after the push_back above, which may move the rows; slot points into the fixed
            // array and stays valid.
            AddressRows& rows = table.rows[slot];
            RoutineFn* target;
            if (translations[e.addr] == 1) {
                target = &rows.unkeyed;
            } else if (e.bank >= 0) {
                target = &rows.per_bank[e.bank];
            } else if (e.addr >= 0xC000) {
                target = &rows.catch_all;
            } else {
                // Below $C000 a row without a bank cannot say which of the address's translations
                // it is, so it is counted as a problem and left out.
                std::fprintf(stderr, "[Dispatch] table: %s at $%04X needs a bank among several translations\n",
                             name, e.addr);
                problems += 1;
                continue;
            }
            // The first row listed wins; a later one for the same address and bank is reported and
            // dropped.
            if (*target) {
                std::fprintf(stderr, "[Dispatch] table: duplicate row for $%04X bank %d (%s)\n", e.addr, e.bank,
                             name);
                problems += 1;
                continue;
            }
            *target = e.fn;
            if (e.bank == DISPATCH_FIXED && e.addr >= 0xC000) fixed[e.addr - 0xC000] = e.fn;
        }
    }

    // An address in $8000-$BFFF with per-bank rows shows, while bank 7 is
    // mapped there, the fixed-bank bytes at address + $4000: its bank-7 row
    // is the fixed-bank routine of that address, unless a list gives one.
    for (uint32_t addr = 0x8000; addr < 0xC000; ++addr) {
        const uint16_t slot = table.slot[addr];
        if (!slot) continue;
        AddressRows& rows = table.rows[slot];
        if (rows.unkeyed || rows.per_bank[7]) continue;
        // For example $8420 takes fixed[$0420], the routine listed for $C420. If that is null, the
        // lookup in bank 7 still finds nothing.
        rows.per_bank[7] = fixed[addr - 0x8000];
    }
    return problems;
}

RoutineFn dispatch_lookup(uint16_t addr, int bank) {
    ensure_built();
    if (addr < 0x8000) return nullptr;
    const uint16_t slot = table.slot[addr];
    if (!slot) return nullptr;
    const AddressRows& rows = table.rows[slot];
    // Order matters: the single translation, then the current bank's own row, then the catch-all.
    // A bank outside 0 to 7 skips the middle step.
    if (rows.unkeyed) return rows.unkeyed;
    if (bank >= 0 && bank < KEYED_BANKS && rows.per_bank[bank]) return rows.per_bank[bank];
    return rows.catch_all;
}

int dispatch_address(uint16_t addr) {
    RoutineFn fn = dispatch_lookup(addr, mapper_state.current_bank);
    if (!fn) {
        // Returns 0 even if the debugger hook took the miss over; 1 means a routine ran and came
        // back.
        dispatch_miss(addr);
        return 0;
    }
    fn();
    return 1;
}

void dispatch_miss(uint16_t addr) {
    // A miss the hook takes over is neither counted nor logged, and the policy is not applied.
    if (runtime_hooks.dispatch_miss(addr)) return;
    const char* cls = classify(addr);
    const int bank = mapper_state.current_bank;
    // The two bytes on top of the 6502 stack, low byte at S+1 and high at S+2. The casts keep both
    // in page 1: with S=$FE they come from $01FF and $0100.
    const uint16_t call_site = static_cast<uint16_t>(cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 2)] << 8 |
                                                     cpu.ram[0x100 + static_cast<uint8_t>(cpu.s + 1)]);
    // Bank 3 and $8420 give $38420.
    const int32_t key = bank << 16 | addr;
    if (key != misses.last_miss_key) {
        std::printf("[Dispatch] MISS: no func for $%04X bank=%d target=%s A=%02X X=%02X Y=%02X call_site=$%04X\n",
                    addr, bank, cls, cpu.a, cpu.x, cpu.y, call_site);
        misses.last_miss_key = key;
    }
    misses.info.miss_count += 1;
    bool logged = false;
    for (int k = 0; k < misses.info.logged_count; ++k)
        if (misses.info.logged[k] == addr) logged = true;
    if (!logged && misses.info.logged_count < MISS_LOG_LIMIT) {
        // Noted before the file is opened, so an address whose write fails is not tried again. The
        // address alone is compared, so the line keeps the bank of its first miss.
        misses.info.logged[misses.info.logged_count++] = addr;
        char path[64];
        std::snprintf(path, sizeof path, "%sdispatch_misses.log", MISS_LOG_PREFIX);
        if (FILE* f = diag_open_output(path, true, &misses.log_failure_reported)) {
            const bool ok = std::fprintf(f, "extra_func %d 0x%04X  # target=%s A=%02X X=%02X Y=%02X call_site=$%04X\n",
                                         bank, addr, cls, cpu.a, cpu.x, cpu.y, call_site) > 0;
            // Saved now because fclose may change errno.
            const int error = ok ? 0 : errno;
            // fclose comes first in the test so that it runs even after a failed print; buffered
            // text may fail to reach the file only at this point.
            if (std::fclose(f) != 0 || !ok)
                diag_output_failed(path, &misses.log_failure_reported, ok ? errno : error);
        }
        std::printf("[Dispatch] NEW miss logged: extra_func %d 0x%04X (frame %llu) target=%s\n", bank, addr,
                    static_cast<unsigned long long>(frame_timing.frame_counter), cls);
        std::fflush(stdout);
    }
    apply_policy("dispatch", addr, bank, cls, call_site);
}

void dispatch_inline_miss(uint16_t call_addr, uint8_t a) {
    // $C123 with A=5 gives $C12305; 24 bits at most, so it never equals the initial -1.
    const int32_t key = call_addr << 8 | a;
    if (key != misses.last_inline_key) {
        std::printf("[Dispatch] INLINE MISS @$%04X A=%d (0x%02X)\n", call_addr, a, a);
        misses.last_inline_key = key;
    }
    misses.info.miss_count += 1;
    // A goes in as the context, so A=5 shows as ctx=$0005. These misses share miss_count but add
    // nothing to the log file.
    apply_policy("inline_dispatch", call_addr, mapper_state.current_bank, "INLINE", a);
}

void set_dispatch_miss_policy(int policy) { misses.policy = policy; }

void dispatch_policy_read_env() {
    const char* value = std::getenv("TOVRIK_DISPATCH_MISS");
    // Unset or empty leaves the policy as it is, whereas an unknown value below puts it back to 0.
    if (!value || !*value) return;
    if (std::strcmp(value, "fatal") == 0) {
        misses.policy = 1;
    } else if (std::strcmp(value, "trap") == 0) {
        misses.policy = 2;
    } else if (std::strcmp(value, "log-return") == 0) {
        misses.policy = 0;
    } else {
        misses.policy = 0;
        std::fprintf(stderr,
                     "[runtime] TOVRIK_DISPATCH_MISS='%s' not recognized (expected log-return|fatal|trap); "
                     "using log-return\n",
                     printable(value).c_str());
    }
}

// A reference to the live record: later misses change what the caller sees.
const DispatchMissInfo& dispatch_miss_info() { return misses.info; }

void dispatch_reset_for_tests() {
    misses = MissState{0, -1, -1, {}, 0};
    // Rebuilds from the program's own lists, dropping any table a test built from others.
    dispatch_build(dispatch_lists, dispatch_list_count);
}
