// The program's dispatch table: the entry-point lists of every translated
// part of the game. Each list is defined beside its routines
// (game/<subsystem>/*.cpp) as `extern const DispatchList game_<name>_dispatch`;
// add its declaration and a line here when a new list appears.
#include <iterator>

#include "runtime/dispatch.h"

// --- lists ---
extern const DispatchList game_reset_dispatch;
// The definitions need extern as well: a const object at namespace scope otherwise has internal
// linkage, and the name declared here would fail to link once a row of the table uses it.
extern const DispatchList game_nmi_dispatch;
// The doubled word follows from the naming pattern: the list's own name already ends in dispatch
// and the suffix is still added. The area kind list further down has the same form.
extern const DispatchList game_state_dispatch_dispatch;
extern const DispatchList game_screen_control_dispatch;
extern const DispatchList game_banks_dispatch;
extern const DispatchList game_modes_dispatch;
extern const DispatchList game_screen_setup_dispatch;
extern const DispatchList game_states_handlers_dispatch;
extern const DispatchList game_states_area_start_dispatch;
extern const DispatchList game_states_area_banks_dispatch;
extern const DispatchList game_states_frame_driver_dispatch;
extern const DispatchList game_states_sound_requests_dispatch;
extern const DispatchList game_strings_dispatch;
extern const DispatchList game_pads_dispatch;
extern const DispatchList game_helpers_dispatch;
extern const DispatchList game_area_jump_slots_dispatch;
extern const DispatchList game_sound_frame_dispatch;
extern const DispatchList game_sound_reset_dispatch;
extern const DispatchList game_sound_channels_dispatch;
extern const DispatchList game_sound_noise_dispatch;
extern const DispatchList game_sound_pulse_dispatch;
extern const DispatchList game_sound_triangle_dispatch;
extern const DispatchList game_sound_song_start_dispatch;
extern const DispatchList game_sound_envelopes_dispatch;
extern const DispatchList game_sound_sequencer_dispatch;
extern const DispatchList game_sound_note_output_dispatch;
extern const DispatchList game_title_dispatch;
extern const DispatchList game_rooms_dispatch;
extern const DispatchList game_scroll_dispatch;
extern const DispatchList game_animation_dispatch;
extern const DispatchList game_player_tile_class_dispatch;
extern const DispatchList game_collision_dispatch;
// Gathers entry points from several sources, such as $F673 of the slot accessors and $F7B3 of the
// range test. $F6B8 has its row there too, the RTS that the slot step's early returns reach
// through the dispatcher. Two bank 7 rows reuse fixed-bank bodies $4000 higher: $B3FC runs
// func_F3FC, since $B3FC + $4000 = $F3FC, and $B51E runs func_F51E.
extern const DispatchList game_enemies_dispatch;
extern const DispatchList game_enemies_special_dispatch;
extern const DispatchList game_area_motion_dispatch;
extern const DispatchList game_area_amounts_dispatch;
extern const DispatchList game_area_steps_dispatch;
extern const DispatchList game_area_hooks_dispatch;
extern const DispatchList game_area_kind_dispatch_dispatch;
extern const DispatchList game_area_bank3_dispatch;
extern const DispatchList game_player_dispatch;
extern const DispatchList game_player_actions_dispatch;
extern const DispatchList game_area_doors_dispatch;
extern const DispatchList game_area_common_dispatch;
extern const DispatchList game_objects_dispatch;
extern const DispatchList game_area_kind_routines_dispatch;
extern const DispatchList game_area_direction_dispatch;

// Each row copies a list object defined in another source file, so its value is not a constant
// expression here and the copies are made during start-up initialization. A static initializer
// elsewhere that reads the table may run earlier and find it still zeroed. A list that is declared
// above but left out of the rows compiles without an error, yet is absent from the table.
const DispatchList dispatch_lists[] = {
    // --- rows ---
    game_reset_dispatch,
    game_nmi_dispatch,
    game_state_dispatch_dispatch,
    game_screen_control_dispatch,
    game_banks_dispatch,
    game_modes_dispatch,
    game_screen_setup_dispatch,
    game_states_handlers_dispatch,
    game_states_area_start_dispatch,
    game_states_area_banks_dispatch,
    game_states_frame_driver_dispatch,
    game_states_sound_requests_dispatch,
    game_strings_dispatch,
    game_pads_dispatch,
    game_helpers_dispatch,
    game_area_jump_slots_dispatch,
    game_sound_frame_dispatch,
    game_sound_reset_dispatch,
    game_sound_channels_dispatch,
    game_sound_noise_dispatch,
    game_sound_pulse_dispatch,
    game_sound_triangle_dispatch,
    game_sound_song_start_dispatch,
    game_sound_envelopes_dispatch,
    game_sound_sequencer_dispatch,
    game_sound_note_output_dispatch,
    game_title_dispatch,
    game_rooms_dispatch,
    game_scroll_dispatch,
    game_animation_dispatch,
    game_player_tile_class_dispatch,
    game_collision_dispatch,
    game_enemies_dispatch,
    game_enemies_special_dispatch,
    game_area_motion_dispatch,
    game_area_amounts_dispatch,
    game_area_steps_dispatch,
    game_area_hooks_dispatch,
    game_area_kind_dispatch_dispatch,
    game_area_bank3_dispatch,
    game_player_dispatch,
    game_player_actions_dispatch,
    game_area_doors_dispatch,
    game_area_common_dispatch,
    game_objects_dispatch,
    game_area_kind_routines_dispatch,
    game_area_direction_dispatch,
};
// Taken from the array itself, so it follows the rows without upkeep; the present 47 rows give 47.
// It has to be computed here, where the array's bound is known, because std::size cannot work on
// an array declared elsewhere without its bound.
const size_t dispatch_list_count = std::size(dispatch_lists);
