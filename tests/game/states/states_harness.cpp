#include "tests/game/states/states_harness.h"

#include <iterator>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/ops.h"

namespace stateshelp {

std::function<void()> title_step;

namespace {

constexpr uint16_t MODE_SWITCH = 0xBFF0;  // every bank's entry of the $C51F table
constexpr int WAIT_SPIN_LIMIT = 50000;   // about ten frames of the wait loop

std::vector<std::string> hooks;

// $8000 of bank 0: the title program's per-frame step.
void title_step_b0() {
    ROUTINE();
    hooks.push_back(__func__);
    if (title_step) title_step();
    return rts();
}

// $BFF0 of bank 0: the title mode switch, reduced to its mode change.
void title_mode_switch_b0() {
    ROUTINE();
    hooks.push_back(__func__);
    lda_imm(0x00);
    sta_zp(game::PauseFlag);
    lda_imm(0x01);
    sta_zp(game::TitleMode);
    return rts();
}

// $BFF0 of banks 1-5: the game mode switch, reduced to its mode change.
void game_mode_switch() {
    ROUTINE();
    hooks.push_back(__func__);
    lda_imm(0x00);
    sta_zp(game::TitleMode);
    return rts();
}

// $95AB of banks 1-5: the area's room-start hook (keeps X).
void room_start_hook() {
    ROUTINE();
    hooks.push_back(__func__);
    return rts();
}

// Per-frame routines of other subsystems reached through the dispatcher: the
// title program's NMI, palette, string and sprite hooks, the sound driver's
// frame entry and the area banks' frame hooks.
void lone_rts() {
    ROUTINE();
    return rts();
}

std::vector<DispatchEntry> test_rows() {
    std::vector<DispatchEntry> rows = {
        {0x8000, 0, title_step_b0, "title_step_b0"},
        {MODE_SWITCH, 0, title_mode_switch_b0, "title_mode_switch_b0"},
        {0x9A07, 0, lone_rts, "lone_rts"},
        {0x988A, 0, lone_rts, "lone_rts"},
        {0x8AC7, 0, lone_rts, "lone_rts"},
        {0x9F54, 0, lone_rts, "lone_rts"},
        {0xB3E4, 0, lone_rts, "lone_rts"},
    };
    for (int8_t b = 1; b <= 5; ++b) {
        rows.push_back({MODE_SWITCH, b, game_mode_switch, "game_mode_switch"});
        rows.push_back({0x95AB, b, room_start_hook, "room_start_hook"});
        rows.push_back({0x95AE, b, lone_rts, "lone_rts"});  // the area's clean-up hook
        for (uint16_t addr : {0x95C3, 0x8B13, 0x8B79, 0xB3E4})
            rows.push_back({addr, b, lone_rts, "lone_rts"});
    }
    return rows;
}

}  // namespace

uint8_t header_byte(int bank, int i) {
    // The room, structure and block tables first, then bytes of the bank's own.
    static const uint8_t tables[] = {0x00, ROOM_TABLE >> 8, 0x00, 0x99, 0x00, 0x9A};
    return i < 6 ? tables[i] : static_cast<uint8_t>(bank * 0x10 + i + 1);
}

uint16_t room_data(int room) { return static_cast<uint16_t>(ROOM_DATA + room * 0x10); }

testsupport::InesBuilder state_image() {
    testsupport::InesBuilder image;
    const int fixed = image.fixed_bank();
    for (int b = 0; b < 8; ++b)
        image.put(fixed, static_cast<uint16_t>(0xC51F + 2 * b),
                  {static_cast<uint8_t>(MODE_SWITCH), static_cast<uint8_t>(MODE_SWITCH >> 8)});
    image.put(fixed, 0xC19F, {0x20, 0x24, 0x28, 0x2C});
    image.put(fixed, 0xCA13, {30, 20});
    image.put(fixed, 0xCA30, {0x02, 0x03, 0x04, 0x05, 0x06});
    for (int bank = 1; bank <= 5; ++bank) {
        for (int n = 0; n < 29; ++n)
            image.put(bank, static_cast<uint16_t>(0x9560 + 2 * n),
                      {static_cast<uint8_t>(EMPTY_LIST), static_cast<uint8_t>(EMPTY_LIST >> 8)});
        for (int i = 0; i < 14; ++i) image.put(bank, static_cast<uint16_t>(0x959A + i), {header_byte(bank, i)});
        image.put(bank, 0x95CD, {AREA_MUSIC});
        image.put(bank, 0x95D7, {START_COLUMN, START_ROW, START_PLAYER_ROW, START_76});
        // An empty map-position list, and rooms 0-7 of palette 0 whose data
        // is n pause markers, then the end.
        image.put(bank, 0x9598, {0x00, 0x9B});
        image.put(bank, 0x9B00, {0xFF});
        for (int room = 0; room < 8; ++room) {
            const uint16_t data = room_data(room);
            image.put(bank, static_cast<uint16_t>(ROOM_TABLE + 2 * room),
                      {static_cast<uint8_t>(data), static_cast<uint8_t>(data >> 8)});
            std::vector<uint8_t> bytes(static_cast<size_t>(room) + 2, 0xFE);
            bytes.front() = 0x00;
            bytes.back() = 0xFF;
            image.put(bank, data, bytes);
        }
    }
    return image;
}

void load_machine() {
    testsupport::load_image(state_image());
    // A test row stands for every bank's row at its address.
    const std::vector<DispatchEntry> extra = test_rows();
    std::vector<uint16_t> replaced;
    for (const DispatchEntry& t : extra) replaced.push_back(t.addr);
    testsupport::use_dispatch_entries(testsupport::program_rows_with(extra, replaced));
    hooks.clear();
    title_step = nullptr;
    cpu.s = 0xFF;
}

void start_machine() {
    load_machine();
    smoke_state.frames = 1 << 30;  // headless frame callback, never the report
    uint8_t* ram = cpu.ram;
    ram[game::Mmc1ControlShadow] = 0x0E;
    ram[game::PpuMaskShadow] = 0x02;
    ram[game::MirroringShadow] = 0x47;
    ram[game::PpuCtrlShadow] = 0x90;
    ram[game::TitleMode] = 0x01;
    (void)call(func_C4B2);  // MMC1 control: switchable bank at $8000
    ram[game::BankRequest] = 0x01;
    (void)call(func_C4DE);  // bank 0 mapped, title mode
    bus_write(0x2000, 0x90);  // NMI on
    hooks.clear();
}

std::vector<std::string>& hook_calls() { return hooks; }

bool call(void (*routine)()) { return jsr(0x0200, routine); }

bool run_pass(const std::function<void()>& before_dispatch) {
    if (jsr(0xC0BC, func_C4DE)) return false;
    if (jsr(0xC0BF, func_C266)) return false;
    if (before_dispatch) before_dispatch();
    if (jsr(0xC0C2, func_C114)) return false;
    inc_zp(game::FrameCounter);
    lda_imm(0x00);
    sta_zp(game::NmiDoneFlag);
    for (int spins = 0;; ++spins) {
        if (spins == WAIT_SPIN_LIMIT) return false;
        lda_zp(game::NmiDoneFlag);
        if (!beq_back()) return true;
    }
}

int coming_handler() {
    const uint8_t* ram = cpu.ram;
    if (ram[game::TitleMode]) return -1;
    const int state = ram[game::GameState];
    if (ram[game::PadPressed] & 0x10) {
        if (state == 3) return 5;
        if (state == 5) return 3;
    }
    return state;
}

int slow_timer_passes(int divider, int ticks) { return divider + 1 + (ticks - 1) * 10; }

}  // namespace stateshelp
