// The host work of one frame, run inside the cycle budget when a vertical
// blank is raised with NMI enabled.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/video.h"
#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/dispatch.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tools/tooling.h"

namespace {

bool smoke_active() { return smoke_state.frames != 0; }

bool smoke_report_written = false;

// "--loadstate" waits for the frame callback in which the game stands where
// states are taken: while it waits in its main loop. Loaded earlier, in the
// middle of the game's set-up, the routines running natively would disagree
// with the loaded S and stack. The game is taken to stand there when the
// interrupted code has the saved S and stack bytes above it and was
// interrupted at the same place (S and routine names) in the previous
// callback too, as a loop that waits frame after frame is.
struct Position {
    uint8_t s;
    int32_t depth;
    const char* names[NAME_STACK_LIMIT];
    bool operator==(const Position&) const = default;
};

struct PendingLoad {
    const char* path;  // null when no load waits
    uint8_t s;
    uint8_t stack[256];
    bool have_last;
    Position last;
    int32_t callbacks;
};
PendingLoad pending_load;

// Far more frames than any set-up takes; then the state is loaded anyway.
constexpr int32_t LOADSTATE_WAIT_LIMIT = 600;

Position interrupted_position() {
    Position p{};
    p.s = cpu.s;
    p.depth = name_stack.depth;
    for (int k = 0; k < name_stack.depth && k < NAME_STACK_LIMIT; ++k) p.names[k] = name_stack.names[k];
    return p;
}

bool load_can_start() {
    PendingLoad& w = pending_load;
    const Position now = interrupted_position();
    const bool steady = w.have_last && now == w.last;
    w.last = now;
    w.have_last = true;
    const size_t above = 0xFFu - cpu.s;
    if (steady && cpu.s == w.s && std::memcmp(cpu.ram + 0x100 + cpu.s + 1, w.stack + cpu.s + 1, above) == 0)
        return true;
    if (++w.callbacks < LOADSTATE_WAIT_LIMIT) return false;
    std::fprintf(stderr, "[SaveState] The game did not stand where %s was saved within %d frames; loading it now\n",
                 w.path, LOADSTATE_WAIT_LIMIT);
    return true;
}

// True while a "--loadstate" waits: the frames before it are not the game
// the run continues, so they are neither played, recorded nor hashed.
bool load_waiting() {
    PendingLoad& w = pending_load;
    if (!w.path || !load_can_start()) return w.path != nullptr;
    const char* path = w.path;
    w.path = nullptr;
    savestate_load(path);
    recorder_set_frame(frame_timing.frame_counter);
    return false;
}

}  // namespace

void loadstate_at_main_loop(const char* path) {
    PendingLoad& w = pending_load;
    w = PendingLoad{};
    // A file that cannot be a state fails now, with its message.
    if (!savestate_read_stack(path, &w.s, w.stack)) {
        savestate_load(path);
        return;
    }
    w.path = path;
}

void smoke_report_at_exit() {
    if (!smoke_report_written) smoke_write_report();
}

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
    ok &= std::fprintf(out, "  \"frame_hashes\": {\n") > 0;
    for (int k = 0; k < smoke_state.count; ++k)
        ok &= std::fprintf(out, "    \"%d\": \"%08x\"%s\n", smoke_state.hash_frames[k], smoke_state.hashes[k],
                           k + 1 < smoke_state.count ? "," : "") > 0;
    ok &= std::fprintf(out, "  }\n") > 0;
    ok &= std::fprintf(out, "}\n") > 0;
    return ok;
}

}  // namespace

int smoke_write_report() {
    smoke_report_written = true;
    // The named file is written whole through the one writer, which names a
    // failure (and counts it); the report then goes to stdout.
    if (smoke_state.output &&
        write_file_replacing(smoke_state.output, "Smoke", put_report, GUARD_ALL & ~GUARD_REPORT))
        return 1;
    const bool ok = put_report(stdout) && std::fflush(stdout) == 0;
    if (!ok) {
        std::fprintf(stderr, "[Smoke] Write failed: stdout\n");
        run_failures += 1;
    }
    return ok && !smoke_state.output ? 1 : 0;
}

void frame_callback() {
    const bool waiting = load_waiting();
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
    const bool hashed = smoke_active() && !waiting &&
                        frame_timing.frame_counter % static_cast<uint64_t>(smoke_state.interval) == 0 &&
                        smoke_state.count < SMOKE_MAX_HASHES;
    if (smoke_active() && !hashed && !light_gun.enabled) {
        ppu_render_frame_unseen(host_video.framebuffer);
    } else {
        ppu_render_frame(host_video.framebuffer);
    }
    zapper_note_frame(host_video.framebuffer);
    debug_hook_frame_rendered(host_video.framebuffer);

    if (smoke_active()) {
        if (hashed) {
            smoke_state.hash_frames[smoke_state.count] = static_cast<int32_t>(frame_timing.frame_counter);
            smoke_state.hashes[smoke_state.count] =
                crc32(host_video.framebuffer, static_cast<size_t>(host_video.width) * FRAME_HEIGHT * 4);
            smoke_state.count += 1;
        }
        frame_timing.frame_counter += 1;
        if (waiting || smoke_state.frames > static_cast<int>(frame_timing.frame_counter)) return;
        smoke_write_report();
        std::exit(run_exit_status(0));
    }

    host_debug_oam_window();
    host_screenshot();
    const int status = script_exit_status();
    if (status >= 0) std::exit(run_exit_status(status));
    frame_timing.frame_counter += 1;
    host_draw_crosshair();
    // Turbo shows one frame in 16 and never waits.
    if (input_state.turbo && frame_timing.frame_counter % TURBO_PRESENT_EVERY != 0) return;
    host_present();
    if (input_state.turbo) return;
    host_pace();
}

uint32_t* host_framebuffer() { return host_video.framebuffer; }
