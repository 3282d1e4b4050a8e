// The host work of one frame, run inside the cycle budget when a vertical
// blank is raised with NMI enabled.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/video.h"
#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/dispatch.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "runtime/printable.h"
#include "tools/debug.h"
#include "tools/files.h"
#include "tools/output_guard.h"
#include "tools/recorder.h"
#include "tools/script.h"
#include "tools/state_wait.h"
#include "tools/watch.h"

namespace {

bool smoke_active() { return smoke_state.frames != 0; }

bool smoke_report_written = false;

// The frame a smoke run ends at: its frame count after the frame it starts
// from, which a "--loadstate" load moves.
uint64_t smoke_end_frame() {
    return smoke_state.start_frame + static_cast<uint64_t>(smoke_state.frames > 0 ? smoke_state.frames : 0);
}

// A quick load read at its F7, among this frame callback's events: the
// recorder hears of it after the callback's pads, for the load comes in a
// later callback.
struct QuickLoadNote {
    bool asking;   // F7's own read is under way
    bool pending;  // read then, not yet told
    uint64_t asked;
    std::string recorded;
};
QuickLoadNote quick_load_note;

void tell_recorder_of_quick_load() {
    QuickLoadNote& n = quick_load_note;
    if (!n.pending) return;
    n.pending = false;
    recorder_note_load_state(n.asked, n.recorded.c_str());
}

}  // namespace

// F7, queued as its key event comes, after the requests of the keys before it
// and before this frame's script lines: read and checked now, or after an
// F6 save that waits, kept beside a recording, loaded at the next main-loop
// wait. Refused (and counted) while another load waits.
void host_quick_load() {
    QuickLoadNote& n = quick_load_note;
    const uint64_t asked = frame_timing.frame_counter;
    n.asking = true;
    state_request_load(QUICKSAVE_PATH, [asked](const std::vector<uint8_t>& bytes) {
        std::string recorded = QUICKSAVE_PATH;
        if (recorder_state.file) {
            recorded = recorder_keep_state(bytes);
            if (recorded.empty()) {
                std::fprintf(stderr, "[Record] The recording loads %s as it will be then\n", QUICKSAVE_PATH);
                recorded = QUICKSAVE_PATH;
            }
        }
        QuickLoadNote& note = quick_load_note;
        note.asked = asked;
        note.recorded = recorded;
        note.pending = true;
        if (!note.asking) tell_recorder_of_quick_load();
    });
    n.asking = false;
}

volatile sig_atomic_t stop_signal = 0;

int host_end_status(int status) {
    // A save or a load still waiting for the main loop is not done: named and
    // counted before the status is taken.
    state_wait_end();
    return run_exit_status(status == 0 && script_state.failed ? 1 : status);
}

namespace {

// The end of the run, as the alarm handler sees it: the output being
// written (its tag and path), whether the run is ending, and the status once
// it is taken.
const char* volatile final_output_tag = nullptr;
const char* volatile final_output_path = nullptr;
volatile sig_atomic_t run_ending = 0;
volatile sig_atomic_t status_taken = 0;
volatile sig_atomic_t taken_status = 0;
// The alarm is set: a second stop signal does not move it.
volatile sig_atomic_t deadline_set = 0;
bool final_outputs_written = false;

// The path last: the handler reads it first.
void note_final_output(const char* tag, const char* path) {
    final_output_path = nullptr;
    final_output_tag = tag;
    final_output_path = path;
}

void on_stop_signal(int) {
    stop_signal = 1;
    // With NMI off or a game that never waits no frame callback comes; an
    // output that blocks as the run ends is cut off too.
    if (!deadline_set) {
        deadline_set = 1;
        alarm(1);
    }
}

// Appends text to a line being built in a signal handler.
size_t append(char* line, size_t at, size_t size, const char* text) {
    while (*text && at < size) line[at++] = *text++;
    return at;
}

// A second after a stop the run has not ended. Once its status is taken it
// ends with it; an output not written whole by then is named, and a run that
// never reached a frame callback did not finish its work: both end with 1.
void on_stop_alarm(int) {
    if (status_taken) _exit(taken_status);
    char line[4608];
    size_t n = 0;
    const char* path = final_output_path;
    if (path) {
        n = append(line, n, sizeof line, "[");
        n = append(line, n, sizeof line, final_output_tag);
        n = append(line, n, sizeof line, "] Not written whole within a second of the stop: ");
        n = append_printable(line, n, sizeof line, path);
        n = append(line, n, sizeof line, "\n");
    } else if (run_ending) {
        n = append(line, n, sizeof line, "[Runner] The run did not end within a second of the stop\n");
    } else {
        n = append(line, n, sizeof line,
                   "[Runner] No frame came within a second of the stop signal: the run did not finish its work\n");
    }
    (void)!write(STDERR_FILENO, line, n);
    _exit(1);
}

void catch_alarm() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_stop_alarm;
    sigaction(SIGALRM, &action, nullptr);
}

[[noreturn]] void end_run(int status, bool stopped) {
    run_ending = 1;
    if (stopped) {
        // A fresh second for what is written now, from this callback or key.
        catch_alarm();
        deadline_set = 1;
        alarm(1);
    }
    host_write_final_outputs();
    // Every output is written: its failures count in the status.
    taken_status = host_end_status(status);
    status_taken = 1;
    std::exit(taken_status);
}

}  // namespace

void host_catch_stop_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_stop_signal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    catch_alarm();
}

void host_write_final_outputs() {
    if (final_outputs_written) return;
    final_outputs_written = true;
    if (smoke_active() && !smoke_report_written) smoke_write_report();
    if (recorder_state.file) {
        note_final_output("Record", recorder_state.path);
        recorder_close();
    }
    note_final_output("Runner", "stdout");
    std::fflush(stdout);
    note_final_output(nullptr, nullptr);
}

void host_end_run(int status) { end_run(status, false); }

void host_stop_run() { end_run(0, true); }

int loadstate_at_main_loop(const char* path) { return state_request_load(path); }

namespace {

// The report, in the order and form the tools that read it expect; false
// when a write failed.
bool put_report(FILE* out) {
    const DispatchMissInfo& misses = dispatch_miss_info();
    bool ok = std::fprintf(out, "{\n") > 0;
    ok &= std::fprintf(out, "  \"frames_run\": %llu,\n",
                       static_cast<unsigned long long>(frame_timing.frame_counter)) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_count\": %u,\n", misses.miss_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_unique\": %d,\n", misses.logged_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_misses\": [") > 0;
    for (int k = 0; k < misses.logged_count; ++k)
        ok &= std::fprintf(out, "%s\"$%04X\"", k ? ", " : "", misses.logged[k]) > 0;
    ok &= std::fprintf(out, "],\n") > 0;
    if (smoke_state.dropped > 0)
        ok &= std::fprintf(out, "  \"frame_hashes_dropped\": %d,\n", smoke_state.dropped) > 0;
    ok &= std::fprintf(out, "  \"frame_hashes\": {\n") > 0;
    for (int k = 0; k < smoke_state.count; ++k)
        ok &= std::fprintf(out, "    \"%llu\": \"%08x\"%s\n", static_cast<unsigned long long>(smoke_state.hash_frames[k]),
                           smoke_state.hashes[k], k + 1 < smoke_state.count ? "," : "") > 0;
    ok &= std::fprintf(out, "  }\n") > 0;
    ok &= std::fprintf(out, "}\n") > 0;
    return ok;
}

}  // namespace

int smoke_write_report() {
    smoke_report_written = true;
    // The named file is written whole through the one writer, which names a
    // failure (and counts it); the report then goes to stdout.
    if (smoke_state.output) {
        note_final_output("Smoke", smoke_state.output);
        const int written = write_file_replacing(smoke_state.output, "Smoke", put_report, GUARD_ALL & ~GUARD_REPORT);
        note_final_output(nullptr, nullptr);
        if (written) return 1;
        // A report that failed on stdout's own descriptor has no second try there.
        const OutputTarget target = output_target(smoke_state.output);
        if (target.kind == OutputKind::Descriptor && target.fd == STDOUT_FILENO) return 0;
    }
    note_final_output("Smoke", "stdout");
    const bool ok = put_report(stdout) && std::fflush(stdout) == 0;
    if (!ok) {
        std::fprintf(stderr, "[Smoke] Write failed: stdout\n");
        run_failures += 1;
    }
    note_final_output(nullptr, nullptr);
    return ok && !smoke_state.output ? 1 : 0;
}

void frame_callback() {
    // A frame came: the run ends here, its last outputs written within a
    // second from now.
    if (stop_signal) host_stop_run();
    // A nested callback (inside the NMI routine) is no place to load or save:
    // what is asked in it waits for the next callback.
    const bool nested = vblank_depth() > 1;
    if (nested) state_frame_nested();
    const int state = nested ? STATE_NOTHING : state_frame_begin();
    if (state != STATE_NOTHING) {
        recorder_set_frame(frame_timing.frame_counter);
        if (state == STATE_LOADED) smoke_state.start_frame = frame_timing.frame_counter;
        // A smoke run has nothing to continue after a state it could not load.
        if (state == STATE_NOT_LOADED && smoke_active()) host_end_run(1);
    }
    // The frames before a load are not the game the run continues: they are
    // neither played, recorded nor hashed.
    const bool waiting = state_load_waiting() != 0;
    frame_timing.callback_count += 1;
    if (runner_options.debug &&
        (frame_timing.callback_count <= 100 || frame_timing.callback_count % 60 == 0))
        std::printf("[VBlank] callback #%llu frame=%llu\n",
                    static_cast<unsigned long long>(frame_timing.callback_count),
                    static_cast<unsigned long long>(frame_timing.frame_counter));

    if (!smoke_active()) {
        host_poll_events();
        if (!waiting) {
            host_update_light_gun();
            host_read_pads();
            script_step(frame_timing.frame_counter, cpu.ram);
        }
        tell_recorder_of_quick_load();
        debug_hook_pre_nmi();
    }

    if (runner_options.debug) {
        watch_log("$46_mode", cpu.ram[0x46]);
        watch_log("$68_palChg", cpu.ram[0x68]);
        watch_log("$5E_state", cpu.ram[0x5E]);
        watch_log("$66_ppuUpd", cpu.ram[0x66]);
    }
    ppu_regs.status = static_cast<uint8_t>((ppu_regs.status & 0x9F) | 0x80);
    watch_log("NMI_enable", (ppu_regs.ctrl >> 7) & 1);
    debug_frame_begin(frame_timing.frame_counter);

    cpu_nmi_step();
    if (vblank_depth() > 1) return;

    debug_frame_end(frame_timing.frame_counter);
    debug_hook_post_nmi();

    if (!smoke_active()) host_queue_audio();

    ppu_frame.sprite0_hit_line = ppu_sprite0_hit_line();
    // A headless frame that is not hashed is looked at by nobody (the light
    // gun would look): the renderer only does what the game can observe.
    const bool due = smoke_active() && !waiting &&
                     frame_timing.frame_counter % static_cast<uint64_t>(smoke_state.interval) == 0;
    if (due && smoke_state.count == SMOKE_MAX_HASHES) smoke_state.dropped += 1;
    const bool hashed = due && smoke_state.count < SMOKE_MAX_HASHES;
    if (smoke_active() && !hashed && !light_gun.enabled) {
        ppu_render_frame_unseen(host_video.framebuffer);
    } else {
        ppu_render_frame(host_video.framebuffer);
    }
    zapper_note_frame(host_video.framebuffer);
    debug_hook_frame_rendered(host_video.framebuffer);

    if (smoke_active()) {
        if (hashed) {
            smoke_state.hash_frames[smoke_state.count] = frame_timing.frame_counter;
            smoke_state.hashes[smoke_state.count] =
                crc32(host_video.framebuffer, static_cast<size_t>(host_video.width) * FRAME_HEIGHT * 4);
            smoke_state.count += 1;
        }
        frame_timing.frame_counter += 1;
        if (waiting || frame_timing.frame_counter < smoke_end_frame()) return;
        host_end_run(0);
    }

    host_debug_oam_window();
    host_screenshot();
    // Saves and loads that wait for the main loop are carried out before the
    // run ends.
    const int status = script_exit_status();
    if (status >= 0 && !state_requests_waiting()) host_end_run(status);
    frame_timing.frame_counter += 1;
    host_draw_crosshair();
    // Turbo shows one frame in 16 and never waits.
    if (input_state.turbo && frame_timing.frame_counter % TURBO_PRESENT_EVERY != 0) return;
    host_present();
    if (input_state.turbo) return;
    host_pace();
}

uint32_t* host_framebuffer() { return host_video.framebuffer; }
