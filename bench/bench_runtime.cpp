// Runtime benchmarks: translated instructions against a native loop doing the
// same work, and whole frames of the test game run headless.
#include <benchmark/benchmark.h>
#include <ucontext.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/output.h"
#include "host/host.h"
#include "runtime/bus.h"
#include "runtime/names.h"
#include "runtime/ops.h"
#include "runtime/ppu.h"
#include "tests/support/support.h"

namespace {

// LDX #$00
// B002  LDA $0300,X / STA $0400,X / CMP $10 / INX / BNE $B002
//       RTS
void func_B000() {
    ROUTINE();
    ldx_imm(0x00);
L_B002:
    lda_absx(0x0300);
    sta_absx(0x0400);
    cmp_zp(0x10);
    inx();
    if (bne_back()) goto L_B002;
    return rts();
}
constexpr int B000_INSTRUCTIONS = 1 + 256 * 5 + 1;

// The same loop closed by JMP, which ticks no watchdog:
// LDX #$00
// B102  LDA $0300,X / STA $0400,X / CMP $10 / INX / BEQ $B110 / JMP $B102
// B110  RTS
void func_B100() {
    ROUTINE();
    ldx_imm(0x00);
L_B102:
    lda_absx(0x0300);
    sta_absx(0x0400);
    cmp_zp(0x10);
    inx();
    if (beq()) goto L_B110;
    jmp(); goto L_B102;
L_B110:
    return rts();
}
constexpr int B100_INSTRUCTIONS = 1 + 256 * 6 - 1 + 1;

void prepare_ram() {
    testsupport::load_image(testsupport::InesBuilder{});
    for (int k = 0; k < 256; ++k) cpu.ram[0x300 + k] = static_cast<uint8_t>(k * 7);
    cpu.ram[0x10] = 0x80;
    cpu.s = 0xFD;
    ppu_regs.ctrl = 0x00;  // NMI off: vertical blanks are raised, no frame runs
}

void per_instruction(benchmark::State& state, int instructions) {
    state.counters["ns_per_instruction"] = benchmark::Counter(
        static_cast<double>(instructions), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One translated loop, run as a JSR would run it. Each call is a new one,
// as a test's set-up makes it: the work bound's mark moves.
void BM_TranslatedLoop(benchmark::State& state, void (*routine)(), int instructions) {
    prepare_ram();
    for (auto _ : state) {
        work_bound_mark();
        routine();
        cpu.s = 0xFD;
    }
    per_instruction(state, instructions);
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK_CAPTURE(BM_TranslatedLoop, Bne, func_B000, B000_INSTRUCTIONS);
TOVRIK_BENCHMARK_CAPTURE(BM_TranslatedLoop, Jmp, func_B100, B100_INSTRUCTIONS);

// The loop's loads, stores and compares written natively, counted per
// 6502 instruction of the translated loop.
void BM_NativeLoop(benchmark::State& state) {
    prepare_ram();
    for (auto _ : state) {
        uint8_t* ram = cpu.ram;
        const uint8_t k = ram[0x10];
        unsigned above = 0;
        for (int x = 0; x < 256; ++x) {
            const uint8_t a = ram[0x300 + x];
            ram[0x400 + x] = a;
            above += a >= k;
        }
        benchmark::DoNotOptimize(above);
        benchmark::ClobberMemory();
    }
    per_instruction(state, B000_INSTRUCTIONS);
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_NativeLoop);

// The same without vector instructions: one load, store and compare at a time.
[[gnu::noinline, gnu::optimize("no-tree-vectorize")]] unsigned native_scalar_pass(uint8_t* ram) {
    const uint8_t k = ram[0x10];
    unsigned above = 0;
    for (int x = 0; x < 256; ++x) {
        const uint8_t a = ram[0x300 + x];
        ram[0x400 + x] = a;
        above += a >= k;
    }
    return above;
}

void BM_NativeLoopScalar(benchmark::State& state) {
    prepare_ram();
    for (auto _ : state) {
        benchmark::DoNotOptimize(native_scalar_pass(cpu.ram));
        benchmark::ClobberMemory();
    }
    per_instruction(state, B000_INSTRUCTIONS);
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_NativeLoopScalar);

// One loop back-edge's watchdog tick on its own (nothing pending). Each tick
// reads its two flags afresh, as a back-edge after a routine's writes does:
// without the barrier the compiler reads them once, ahead of the loop, and
// times an empty one.
void BM_WatchdogTick(benchmark::State& state) {
    prepare_ram();
    for (auto _ : state) {
        watchdog_tick();
        benchmark::ClobberMemory();
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_WatchdogTick);

// One failed stack check's record in "bail_trace.log", with the once-a-frame
// flush of six records (the off-screen enemies of a busy frame).
void BM_StackCheckRecord(benchmark::State& state) {
    testsupport::TempDir dir;
    prepare_ram();
    name_push("func_C100");
    name_push("func_C200");
    int records = 0;
    for (auto _ : state) {
        stack_check_fail(0xC123, 0xF1);
        if (++records % 6 == 0) bail_log_flush();
        if (records == BAIL_TRACE_LIMIT - 6) {  // a fresh file before the limit
            state.PauseTiming();
            diag_reset_for_tests();
            name_push("func_C100");
            name_push("func_C200");
            records = 0;
            state.ResumeTiming();
        }
    }
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_StackCheckRecord);

// Whole frames of the test game: the game runs from its reset routine on a
// stack of its own and hands control back at every OAM DMA, which its NMI
// routine does once a frame.
struct GameFiber {
    ucontext_t bench;
    ucontext_t game;
    std::vector<char> stack;
    // What ended the game's call (a routine past the work bound), carried
    // back to the benchmark's stack: an exception cannot leave the game's.
    std::exception_ptr stopped;
};
GameFiber fiber;

void yield_at_frame(char kind, uint16_t addr, uint8_t) {
    if (kind == 'W' && addr == 0x4014) swapcontext(&fiber.game, &fiber.bench);
}

void run_game() {
    try {
        reset_entry();
    } catch (...) {
        fiber.stopped = std::current_exception();
    }
    swapcontext(&fiber.game, &fiber.bench);  // never resumed
}

void BM_TestGameFrames(benchmark::State& state) {
    testsupport::InesBuilder image;
    image.put(image.fixed_bank(), 0xFFF0, {0x00, 0x30, 0x10, 0x20, 0x0F, 0x16, 0x27, 0x30});
    image.vectors(0xC0D9, 0xFFB0, 0xFFB0);
    testsupport::load_image(image);
    smoke_state.frames = INT_MAX;  // headless frames that never end the run

    fiber.stack.assign(1 << 20, 0);
    getcontext(&fiber.game);
    fiber.game.uc_stack.ss_sp = fiber.stack.data();
    fiber.game.uc_stack.ss_size = fiber.stack.size();
    fiber.game.uc_link = nullptr;
    makecontext(&fiber.game, run_game, 0);
    bus_observer = yield_at_frame;

    const uint64_t first = frame_timing.frame_counter;
    for (auto _ : state) {
        swapcontext(&fiber.bench, &fiber.game);
        if (fiber.stopped) {
            bus_observer = nullptr;
            std::rethrow_exception(std::exchange(fiber.stopped, nullptr));
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    state.counters["frames_counted"] = static_cast<double>(frame_timing.frame_counter - first);
    // The game's stack is abandoned where it stands; the runtime starts over.
    bus_observer = nullptr;
    testsupport::reset_runtime();
}
TOVRIK_BENCHMARK(BM_TestGameFrames)->Unit(benchmark::kMicrosecond);

// The console table, then the ratio of the BNE-closed loop's time per
// instruction to the JMP-closed loop's (the mean over repetitions).
class LoopRatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("ns_per_instruction");
            if (run.run_type != Run::RT_Iteration || counter == run.counters.end()) continue;
            const std::string name = run.run_name.str();
            if (name == "BM_TranslatedLoop/Bne") bne_.add(counter->second.value);
            if (name == "BM_TranslatedLoop/Jmp") jmp_.add(counter->second.value);
        }
    }

    void Finalize() override {
        if (bne_.count > 0 && jmp_.count > 0) {
            char line[80];
            std::snprintf(line, sizeof line, "BNE/JMP time per instruction: %.2f\n", bne_.mean() / jmp_.mean());
            GetOutputStream() << line;
        }
        ConsoleReporter::Finalize();
    }

private:
    struct Mean {
        double sum = 0;
        int count = 0;
        void add(double v) { sum += v, ++count; }
        double mean() const { return sum / count; }
    };
    Mean bne_, jmp_;
};

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks(argc, argv, [](bool colour) {
        return std::make_unique<LoopRatioReporter>(colour ? benchmark::ConsoleReporter::OO_Color
                                                          : benchmark::ConsoleReporter::OO_None);
    });
}
