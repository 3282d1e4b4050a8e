// Control-flow helpers of the sound driver.
//
// The request dispatch's JMP ($E2) with a bound on nesting: a chain of
// default or table words that leads back to a stanza already running would
// nest transfers without end; past the bound the jump acts as an RTS, so the
// chain unwinds and the frame entry goes on.
//
// The music step hands each note to the note output with a JMP, and the note
// output comes back with JMP $BAE3. Nested as transfers, one step with four
// reading channels would stack more names than the name stack holds, so the
// hand-over is a call and the note output's JMP $BAE3 returns into it; the
// step then goes on at $BAE3 itself. Entered on its own, the note output
// jumps on to the step's next channel.
//
// A stream that never reaches a note (every reachable byte a loop command, or
// a loop that reopens itself at offset 0) would keep the step reading inside
// one NMI. The loop commands are counted per channel and step: past 65,536 in
// one step (a whole stream of 127 256-pass empty loops reads about 33,000)
// the song is ended as a song without repeat ends.
#include <cstdio>

#include "game/sound/routines.h"
#include "runtime/bus.h"
#include "runtime/ops.h"

namespace {
constexpr int kMaxNestedJumps = 64;
constexpr int kMaxLoopCommands = 65536;

int nested_jumps = 0;
bool chain_reported = false;

int note_output_calls = 0;  // hand-overs from a step still open

int loop_commands = 0;
int loop_channel = -1;
bool loop_reported = false;
}  // namespace

void jmp_ind_guarded(uint16_t pointer) {
    if (nested_jumps >= kMaxNestedJumps) {
        if (!chain_reported) {
            chain_reported = true;
            std::fprintf(stderr,
                         "[Sound] JMP ($%02X) chain nested more than %d deep (target $%04X): returning\n",
                         pointer, kMaxNestedJumps, bus_read_zp_word(static_cast<uint8_t>(pointer)));
        }
        return rts();
    }
    ++nested_jumps;
    jmp_ind(pointer);
    --nested_jumps;
}

void jmp_note_output(RoutineFn note_output) {
    cpu_add_cycles(3);
    cpu_add_cycles(2);
    ++note_output_calls;
    note_output();
    --note_output_calls;
}

void jmp_back_to_step(RoutineFn next_channel) {
    if (note_output_calls > 0) {
        cpu_add_cycles(3);
        cpu_add_cycles(2);
        return;
    }
    jmp_to(next_channel);
}

void music_step_entered() {
    loop_commands = 0;
    loop_channel = -1;
}

bool jmp_loop_guarded() {
    cpu_add_cycles(3);
    if (cpu.x != loop_channel) {
        loop_channel = cpu.x;
        loop_commands = 0;
    }
    if (++loop_commands <= kMaxLoopCommands) return false;
    loop_commands = 0;
    if (!loop_reported) {
        loop_reported = true;
        std::fprintf(stderr, "[Sound] music channel %d read more than %d loop commands in one step: song ended\n",
                     cpu.x, kMaxLoopCommands);
    }
    return true;
}
