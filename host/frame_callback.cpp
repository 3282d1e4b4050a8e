// The host work of one frame, run inside the cycle budget when a vertical
// blank is raised with NMI enabled.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/video.h"
#include "runtime/cpu.h"
#include "runtime/crc32.h"
#include "runtime/input.h"
#include "runtime/names.h"
#include "runtime/ppu.h"
#include "tools/debug.h"
#include "tools/files.h"
#include "tools/recorder.h"
#include "tools/script.h"
#include "tools/state_wait.h"
#include "tools/watch.h"

namespace {

// The frame a smoke run ends at: its frame count after the frame it starts
// from, which a "--loadstate" load moves.
uint64_t smoke_end_frame() {
    return smoke_state.start_frame + static_cast<uint64_t>(smoke_state.frames > 0 ? smoke_state.frames : 0);
}

// A quick load whose file was read, for the recorder: it hears of it in the
// frame callback that read it, after that callback's pads when F7 read it
// (the load comes in a later callback), before them when the callback's
// start read it after the F6 save it waited for.
struct QuickLoadNote {
    uint64_t asked;
    std::string recorded;
};
std::optional<QuickLoadNote> quick_load_read;

void tell_recorder_of_quick_load() {
    if (!quick_load_read) return;
    recorder_note_load_state(quick_load_read->asked, quick_load_read->recorded.c_str());
    quick_load_read.reset();
}

}  // namespace

// F7, queued as its key event comes, after the requests of the keys before it
// and before this frame's script lines: read and checked now, or after an
// F6 save that waits, kept beside a recording, loaded at the next main-loop
// wait. Refused (and counted) while another load waits.
void host_quick_load() {
    const uint64_t asked = frame_timing.frame_counter;
    state_request_load(QUICKSAVE_PATH, [asked](const std::vector<uint8_t>& bytes) {
        std::string recorded = QUICKSAVE_PATH;
        if (recorder_state.file) {
            recorded = recorder_keep_state(bytes);
            if (recorded.empty()) {
                std::fprintf(stderr, "[Record] The recording loads %s as it will be then\n", QUICKSAVE_PATH);
                recorded = QUICKSAVE_PATH;
            }
        }
        quick_load_read = QuickLoadNote{asked, recorded};
    });
}

int loadstate_at_main_loop(const char* path) { return state_request_load(path); }

void frame_callback() {
    // A frame came: the run ends here, its last outputs written within a
    // second from now.
    if (host_stop_signalled()) host_stop_run();
    // A nested callback (inside the NMI routine) is no place to load or save:
    // what is asked in it waits for the next callback.
    const bool nested = vblank_depth() > 1;
    if (nested) state_frame_nested();
    const int state = nested ? STATE_NOTHING : state_frame_begin();
    tell_recorder_of_quick_load();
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
