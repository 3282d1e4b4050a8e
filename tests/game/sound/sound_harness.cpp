/*
 * Builds synthetic driver banks, maps them and runs sound routines while a bus observer records
 * what they access. load() comes first: it resets the runtime, sets S and the bank, and clears the
 * runaway flag. call_from() installs the observer around one jsr() and turns a runaway into a test
 * failure; call() adds the checks on S and the name stack, and apu_writes() filters its result.
 */
#include "tests/game/sound/sound_harness.h"

#include "runtime/bus.h"
#include "runtime/mapper.h"
#include "runtime/ops.h"

namespace soundtest {

namespace {

// The accesses of the running call, and whether a call of this test ran
// away.
std::vector<BusAccess> recorded;
bool ran_away = false;

// Thrown by the observer from inside a running routine, as the way out of a loop that would not
// return; call_from() catches it.
struct RunawayCall {};

void record_capped(char kind, uint16_t addr, uint8_t value) {
    if (recorded.size() >= kAccessCap) throw RunawayCall{};
    recorded.push_back({kind, addr, value});
}

}  // namespace

void put_word(InesBuilder& image, int bank, uint16_t addr, uint16_t word) {
    image.put(bank, addr, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
}

void put_header(InesBuilder& image, int bank, uint8_t header, uint16_t table, uint16_t fallback, uint8_t channel) {
    image.put(bank, static_cast<uint16_t>(0xB200 + header),
              {static_cast<uint8_t>(table), static_cast<uint8_t>(table >> 8), static_cast<uint8_t>(fallback),
               static_cast<uint8_t>(fallback >> 8), channel});
}

void put_table_word(InesBuilder& image, int bank, uint8_t header, int n, uint16_t word) {
    put_word(image, bank, static_cast<uint16_t>(table_of(header) + 2 * n), word);
}

InesBuilder driver_image() {
    InesBuilder image;
    // One channel byte for each entry of kHeaders, in the same order; a header added there needs
    // one here too.
    const uint8_t channels[] = {0, 0, 1, 1, 3, 3, 0, 4, 0, 0};
    for (int bank = 0; bank <= 5; ++bank) {
        // The page is filled before the headers go in, since they lie in the same page and would
        // be overwritten.
        for (int k = 0; k < 0x100; ++k)
            image.put(bank, static_cast<uint16_t>(0xB200 + k), {set_byte(bank, k)});
        for (size_t h = 0; h < std::size(kHeaders); ++h) {
            const uint16_t table = table_of(kHeaders[h]);
            put_header(image, bank, kHeaders[h], table, kLoneRts, channels[h]);
            // Eight words fill the 16 bytes that table_of() leaves between tables.
            for (int n = 0; n < 8; ++n) put_word(image, bank, static_cast<uint16_t>(table + 2 * n), kLoneRts);
        }
    }
    return image;
}

void map_bank(int bank) {
    // The bank number goes in serially, one bit a write, lowest first: bank 5 is sent as 1, 0, 1,
    // 0, 0.
    for (int k = 0; k < 5; ++k) bus_write(0xE000, static_cast<uint8_t>((bank >> k) & 1));
    ASSERT_EQ(mapper_state.current_bank, bank);
}

void load(const InesBuilder& image, int bank) {
    ran_away = false;
    testsupport::load_image(image);
    cpu.s = 0xF0;
    map_bank(bank);
}

bool call_from(uint16_t site, RoutineFn fn, std::vector<BusAccess>* accesses) {
    recorded.clear();
    if (ran_away) {
        ADD_FAILURE() << "not run: an earlier call ran away";
        if (accesses) accesses->clear();
        return true;
    }
    const uint8_t s = cpu.s;
    const int depth = name_stack.depth;
    // Stays true when an exception skips the assignment, so a stopped run reports failure.
    bool failed = true;
    bus_observer = record_capped;
    try {
        failed = jsr(site, fn);
    } catch (const RunawayCall&) {
        ran_away = true;
        // The name on top is the routine that was running, so it is read before the names are
        // popped below.
        ADD_FAILURE() << "stopped after " << kAccessCap << " bus accesses in "
                      << (name_stack.depth > 0 ? name_stack.names[name_stack.depth - 1] : "(none)");
    } catch (const testsupport::RunawayRoutine& stopped) {
        ran_away = true;
        ADD_FAILURE() << "stopped: " << stopped.what();
    }
    if (ran_away) {
        // The exception skipped the routines' own returns, so S and the names they pushed are put
        // back by hand.
        cpu.s = s;
        while (name_stack.depth > depth) name_pop();
    }
    bus_observer = nullptr;
    if (accesses) *accesses = std::move(recorded);
    return failed;
}

std::vector<BusAccess> call(RoutineFn fn) {
    const uint8_t s = cpu.s;
    const int depth = name_stack.depth;
    std::vector<BusAccess> r;
    const bool failed = call_from(0x8000, fn, &r);
    EXPECT_FALSE(failed);
    EXPECT_EQ(cpu.s, s);
    EXPECT_EQ(name_stack.depth, depth);
    return r;
}

std::vector<BusAccess> apu_writes(const std::vector<BusAccess>& accesses) {
    std::vector<BusAccess> w;
    for (const BusAccess& a : accesses)
        if (a.kind == 'W' && a.addr >= 0x4000 && a.addr <= 0x4017) w.push_back(a);
    return w;
}

}  // namespace soundtest
