// The whole game on the boot image: the product runs from power-on through
// the start menu into play, driven by a script, and each scenario checks the
// game's RAM and the frames it shows (screenshots compared by content).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stb_image.h"
#include "tests/support/boot_image.h"
#include "tests/support/support.h"

namespace {

namespace boot = testsupport::boot;

// RAM addresses the scenarios look at.
constexpr int TITLE_MODE = 0x1D, GAME_STATE = 0x1E, PAUSE_FLAG = 0x31, SCROLL_DIRECTION = 0x49, MAP_COLUMN = 0x50;
constexpr int SCROLL_X = 0xFD, PLAYER_STATUS = 0x300, PLAYER_ROW = 0x30D, PLAYER_COLUMN = 0x30E;
constexpr int ENERGY_LOW = 0x106, ENERGY_HIGH = 0x107, PLAYER_ANIMATION_START = 0x305;
constexpr int PLAY_STATE = 3, PAUSE_STATE = 5;
constexpr int SCROLL_UP = 0, SCROLL_LEFT = 2, SCROLL_RIGHT = 3;
// The sound driver's record of the effect playing on pulse 1 and on the
// triangle: its request mask, frames per step and busy mark.
constexpr int PULSE_CURRENT = 0x689, TRIANGLE_CURRENT = 0x68B, PULSE_STEP = 0x661, TRIANGLE_STEP = 0x663,
              PULSE_BUSY = 0x653, TRIANGLE_BUSY = 0x655;
// The door passage: the scroll request, the passage state, the room RAM
// address of each door slot's tile column, and the door slot the room
// builder fills for side 0 on an odd map cell (its status and counter), and
// the one for side 1 on an even cell (the door behind it).
constexpr int SCROLL_REQUEST = 0x56, PASSAGE_STATE = 0x58, DOOR_COLUMNS = 0x5C, DOOR = 0x3A0, DOOR_COUNTER = DOOR + 0xF,
              BACK_DOOR = 0x390;
// The first enemy slot (its record's row, column, column speed, flags, hit bits and hit points), the first entry
// of the defeat spawns and the first shot slot.
constexpr int ENEMY = 0x400, ENEMY_COLUMN = ENEMY + 1, ENEMY_SPEED_COLUMN = ENEMY + 3, ENEMY_HIT_BITS = ENEMY + 4,
              ENEMY_FLAGS = ENEMY + 5, ENEMY_HIT_POINTS = ENEMY + 0xB, SPAWN = 0x4C0, SHOT = 0x3D0,
              SHOT_STATUS = SHOT, SHOT_COLUMN = SHOT + 0xE;

// One run of the product on the boot image: the input plan into play, then
// the scenario's lines, then the end of the script.
struct PlayRun {
    testsupport::ProcessResult result;
    std::vector<std::map<int, int>> dumps;  // each DUMP_RAM, by address
    std::map<std::string, size_t> shots;  // screenshot name -> hash of the PNG file, 0 when missing
    std::map<std::string, size_t> backgrounds;  // screenshot name -> hash of its background (see below)
    std::map<std::string, int> lit;             // screenshot name -> background pixels that are not black
    std::string bails;                          // bail_trace.log
};

// The part of a 256 x 240 picture that only the background covers: all but
// the rows where the player, the enemy and the shots go (pixel rows
// $50-$7F) and the status display's corner.
bool background_pixel(int x, int y) {
    if (y >= 0x50 && y < 0x80) return false;
    return !(y >= 0x18 && y < 0x38 && x >= 0x10 && x < 0x50);
}

void decode_background(const std::string& png, size_t& hash, int& lit) {
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                               static_cast<int>(png.size()), &w, &h, &n, 3);
    hash = 0;
    lit = 0;
    if (!rgb) return;
    std::string kept;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = rgb + 3 * (y * w + x);
            if (!background_pixel(x, y)) continue;
            kept.append(reinterpret_cast<const char*>(p), 3);
            if (p[0] | p[1] | p[2]) ++lit;
        }
    stbi_image_free(rgb);
    hash = std::hash<std::string>{}(kept);
}

std::vector<std::string> into_play() {
    // WAIT n lets n - 1 frames pass.
    return {"TURBO ON",
            "WAIT " + std::to_string(boot::FIRST_START_FRAME + 1),
            "HOLD START",
            "WAIT 4",
            "RELEASE START",
            "WAIT " + std::to_string(boot::SECOND_START_FRAME - boot::FIRST_START_FRAME - 3),
            "HOLD START",
            "WAIT 4",
            "RELEASE START",
            "WAIT " + std::to_string(boot::PLAY_BY_FRAME - boot::SECOND_START_FRAME)};
}

std::string dump(int from, int to) {
    char line[32];
    std::snprintf(line, sizeof line, "DUMP_RAM %03X %X", from, to - from + 1);
    return line;
}

// The bytes every scenario samples.
std::vector<std::string> sample() {
    return {dump(TITLE_MODE, GAME_STATE), dump(PAUSE_FLAG, PAUSE_FLAG), dump(SCROLL_DIRECTION, SCROLL_DIRECTION),
            dump(MAP_COLUMN, MAP_COLUMN), dump(SCROLL_X, SCROLL_X), dump(PLAYER_STATUS, PLAYER_COLUMN),
            dump(ENEMY, ENEMY + 0xF), dump(SPAWN, SPAWN + 7), dump(SHOT, SHOT + 0xF),
            dump(SCROLL_REQUEST, DOOR_COLUMNS + 7), dump(BACK_DOOR, DOOR + 0xF), dump(ENERGY_LOW, ENERGY_HIGH),
            dump(PULSE_BUSY, TRIANGLE_STEP), dump(PULSE_CURRENT, TRIANGLE_CURRENT)};
}

PlayRun play(const std::vector<std::string>& scenario) {
    const std::string program = testsupport::product_path();
    PlayRun run;
    testsupport::TempDir dir;
    testsupport::boot_image().write(dir.file("boot.nes"));
    std::string script;
    std::vector<std::string> names;
    for (const auto& lines : {into_play(), scenario})
        for (const std::string& line : lines) {
            script += line + "\n";
            if (line.rfind("SCREENSHOT ", 0) == 0) names.push_back(line.substr(11));
        }
    script += "EXIT 0\n";
    testsupport::write_file(dir.file("play.txt"), script);
    std::filesystem::create_directories(dir.file("C:/temp"));  // as F6 makes it before its save
    run.result = testsupport::run_process(
        program, {dir.file("boot.nes"), "--script", dir.file("play.txt")}, dir.path(),
        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_RENDER_VSYNC=0"},
        {.cpu_seconds = 120});
    // "DUMP_RAM $400-40F:" opens a dump; "  $400: 01 02 ..." rows follow it.
    std::map<int, int>* current = nullptr;
    std::istringstream out(run.result.out);
    for (std::string line; std::getline(out, line);) {
        const size_t at = line.find("DUMP_RAM $");
        unsigned first = 0, last = 0;
        char colon = 0;
        unsigned addr = 0;
        int used = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "DUMP_RAM $%3x-%3x%c", &first, &last, &colon) == 3 && colon == ':') {
            run.dumps.emplace_back();
            current = &run.dumps.back();
        } else if (current && line.rfind("  $", 0) == 0 &&
                   std::sscanf(line.c_str(), "  $%3x:%n", &addr, &used) == 1 && used > 0) {
            std::istringstream bytes(line.substr(static_cast<size_t>(used)));
            for (std::string b; bytes >> b;) (*current)[addr++] = std::stoi(b, nullptr, 16);
        } else {
            current = nullptr;
        }
    }
    for (const std::string& name : names) {
        const std::string png = testsupport::read_file(dir.file("C:/temp/" + name));
        run.shots[name] = png.empty() ? 0 : std::hash<std::string>{}(png);
        decode_background(png, run.backgrounds[name], run.lit[name]);
    }
    run.bails = testsupport::read_file(dir.file("bail_trace.log"));
    return run;
}

// The samples of a run, merged per call of sample().
std::vector<std::map<int, int>> samples(const PlayRun& run) {
    const size_t n = sample().size();
    std::vector<std::map<int, int>> merged;
    for (size_t k = 0; k + n <= run.dumps.size(); k += n) {
        merged.emplace_back();
        for (size_t j = k; j < k + n; ++j) merged.back().insert(run.dumps[j].begin(), run.dumps[j].end());
    }
    return merged;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class PlayScenario : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(testsupport::product_path()))
            GTEST_SKIP() << "no product binary at " << testsupport::product_path();
    }
};

void expect_clean(const PlayRun& run) {
    EXPECT_EQ(run.result.status, 0) << run.result.err.substr(0, 2000);
    EXPECT_EQ(run.result.out.find("[Dispatch] MISS"), std::string::npos) << run.result.out;
    EXPECT_EQ(run.result.err, "") << "nothing on stderr";
    for (const auto& [name, hash] : run.shots) EXPECT_NE(hash, 0u) << "no screenshot " << name;
}

TEST_F(PlayScenario, StartMenuLeadsIntoPlayAndWalkingRightScrollsTheView) {
    const PlayRun run = play(concat({sample(), {"SCREENSHOT start.png", "HOLD RIGHT", "WAIT 61"}, sample(),
                                 {"SCREENSHOT walked.png", "WAIT 181"}, sample()}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 3u) << run.result.out;
    for (const auto& at : s) {
        EXPECT_EQ(at.at(TITLE_MODE), 0);
        EXPECT_EQ(at.at(GAME_STATE), PLAY_STATE);
    }
    // Play begins at the area's start cell with the view unscrolled; the
    // player stands on the floor, running right moves the view, not the
    // player, and the next cells of the world map come into view.
    EXPECT_EQ(s[0].at(MAP_COLUMN), boot::START_COLUMN);
    EXPECT_EQ(s[0].at(SCROLL_X), 0);
    EXPECT_EQ(s[0].at(PLAYER_ROW), boot::PLAYER_START_ROW);
    EXPECT_EQ(s[1].at(PLAYER_STATUS), 1) << "running";
    EXPECT_EQ(s[1].at(PLAYER_ROW), 0x70) << "fell to the floor of block row 8";
    EXPECT_EQ(s[1].at(SCROLL_X), 0x3F);
    EXPECT_EQ(s[1].at(PLAYER_COLUMN), (s[0].at(PLAYER_COLUMN) + 0x4E) & 0xFF)
        << "the player runs to the middle of the screen, then the view scrolls";
    EXPECT_EQ(s[2].at(MAP_COLUMN), boot::START_COLUMN + 2);
    EXPECT_NE(run.shots.at("start.png"), run.shots.at("walked.png"));
}

TEST_F(PlayScenario, StartPausesAndResumesPlay) {
    const PlayRun run = play(concat({{"HOLD RIGHT", "WAIT 21", "HOLD START", "WAIT 3", "RELEASE START", "WAIT 11"},
                                 sample(),
                                 {"SCREENSHOT paused-1.png", "WAIT 61"},
                                 sample(),
                                 {"SCREENSHOT paused-2.png", "HOLD START", "WAIT 3", "RELEASE START", "WAIT 31"},
                                 sample(),
                                 {"SCREENSHOT resumed.png"}}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 3u) << run.result.out;
    // Paused with Right still held: nothing moves and the picture stands.
    EXPECT_EQ(s[0].at(GAME_STATE), PAUSE_STATE);
    EXPECT_EQ(s[0].at(PAUSE_FLAG), 1);
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(run.shots.at("paused-1.png"), run.shots.at("paused-2.png"));
    // Start again: play goes on where it stood.
    EXPECT_EQ(s[2].at(GAME_STATE), PLAY_STATE);
    EXPECT_EQ(s[2].at(PAUSE_FLAG), 0);
    EXPECT_GT(s[2].at(SCROLL_X), s[1].at(SCROLL_X));
    EXPECT_NE(run.shots.at("resumed.png"), run.shots.at("paused-2.png"));
}

TEST_F(PlayScenario, QuickLoadResumesTheSameFrames) {
    // The quick-save file of F6/F7; the frames after the load must repeat
    // the frames after the save, with the same input held. A screenshot
    // shows the frame at the end of its step, after every command of the
    // step, so each leg ends one frame after its last screenshot.
    const std::string file = "C:/temp/quicksave.sav";
    auto leg = [](const std::string& tag) {
        return concat({{"HOLD A", "WAIT 3", "RELEASE A", "WAIT 9", "SCREENSHOT " + tag + "-1.png", "WAIT 11"},
                       sample(),
                       {"SCREENSHOT " + tag + "-2.png", "WAIT 2"}});
    };
    const PlayRun run = play(concat({{"SAVE_STATE " + file}, leg("saved"),
                                     {"LOAD_STATE " + file}, leg("loaded")}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 2u) << run.result.out;
    EXPECT_EQ(s[0].at(GAME_STATE), PLAY_STATE);
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(run.shots.at("saved-1.png"), run.shots.at("loaded-1.png"));
    EXPECT_EQ(run.shots.at("saved-2.png"), run.shots.at("loaded-2.png"));
    EXPECT_NE(run.shots.at("saved-1.png"), run.shots.at("saved-2.png")) << "the player moved meanwhile";
}

// Run right until the view stops with the enemy's room in full (the door on
// its right edge holds it).
std::vector<std::string> into_the_enemys_room() {
    return {"HOLD RIGHT", "WAIT_RAM8 050 03", "WAIT_RAM8 0FD 00", "RELEASE RIGHT"};
}

std::vector<std::string> tap(const std::string& button, int frames_after) {
    return {"HOLD " + button, "WAIT 3", "RELEASE " + button, "WAIT " + std::to_string(frames_after + 1)};
}

// Shots at the enemy as it comes near: two take its two hit points.
std::vector<std::string> defeat_the_enemy() {
    return concat({{"WAIT 20"}, tap("B", 12), tap("B", 12), tap("B", 12)});
}

TEST_F(PlayScenario, TheEnemyTurnsToThePlayerAndShotsDefeatIt) {
    // In the enemy's room the enemy, which has turned to the player while
    // it waited, walks from its place toward the player from its first
    // step on; a shot that hits takes one hit point and turns into its hit,
    // and the defeat leaves its spawn where it stood. A further shot flies
    // on through.
    auto hit = [](const std::string& tag) {
        return concat({{"HOLD B", "WAIT 3", "RELEASE B", "WAIT_RAM8 3D0 04"}, sample(),
                       {"SCREENSHOT " + tag + ".png", "WAIT 30"}});
    };
    const PlayRun run = play(concat({into_the_enemys_room(), sample(), {"WAIT 21"}, sample(), {"WAIT 41"}, sample(),
                                     {"SCREENSHOT enemy.png"}, hit("hit"), hit("defeated"),
                                     {"HOLD B", "WAIT 3", "RELEASE B", "WAIT 9"}, sample(),
                                     {"SCREENSHOT past.png"}}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 6u) << run.result.out;
    // As the view stops the enemy sets out from its place facing the
    // player (flags bit 0: the player is to its left); 20 frames on it
    // walks left and has come nearer.
    EXPECT_EQ(s[0].at(ENEMY_FLAGS) & 0x01, 1) << "facing the player";
    EXPECT_LT(s[0].at(PLAYER_COLUMN), s[0].at(ENEMY_COLUMN));
    EXPECT_EQ(s[1].at(ENEMY_SPEED_COLUMN), 0xFF) << "walking left";
    EXPECT_LT(s[1].at(ENEMY_COLUMN), s[0].at(ENEMY_COLUMN)) << "the first steps go toward the player";
    EXPECT_EQ(s[2].at(MAP_COLUMN), 3) << "the enemy's room";
    EXPECT_EQ(s[2].at(ENEMY_HIT_POINTS), 2);
    EXPECT_LT(s[2].at(PLAYER_COLUMN), s[2].at(ENEMY_COLUMN)) << "the enemy stands ahead";
    EXPECT_EQ(s[2].at(SPAWN), 0) << "no defeat spawn yet";
    EXPECT_EQ(s[3].at(ENEMY_HIT_POINTS), 1);
    EXPECT_EQ(s[3].at(SHOT_STATUS), 4);
    EXPECT_LT(s[3].at(ENEMY_COLUMN), s[2].at(ENEMY_COLUMN)) << "the enemy walks on toward the player";
    EXPECT_EQ(s[4].at(ENEMY_HIT_POINTS), 0) << "defeated";
    EXPECT_EQ(s[4].at(SHOT_STATUS), 4);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(s[4].at(SPAWN + k), s[4].at(ENEMY + k)) << "the spawn's row and column";
    // Defeated, the enemy takes no more hits: the third shot is still
    // flying where the second had hit.
    EXPECT_EQ(s[5].at(ENEMY_HIT_POINTS), 0);
    EXPECT_EQ(s[5].at(ENEMY_HIT_BITS) & 0x20, 0);
    EXPECT_EQ(s[5].at(SHOT_STATUS), 1);
    EXPECT_GE(s[5].at(SHOT_COLUMN), s[4].at(SHOT_COLUMN));
    EXPECT_NE(run.shots.at("enemy.png"), run.shots.at("hit.png"));
    EXPECT_NE(run.shots.at("hit.png"), run.shots.at("defeated.png"));
    EXPECT_NE(run.shots.at("defeated.png"), run.shots.at("past.png"));
}

// Through the door on the right edge of the enemy's room: the closed door
// holds the player, a shot opens it, and the passage carries the player
// into the room behind; the door there leads back.
std::vector<std::string> through_the_door() {
    return concat({{"HOLD RIGHT", "WAIT 81", "RELEASE RIGHT"}, tap("B", 30), {"HOLD RIGHT", "WAIT_RAM8 300 05",
                                                                               "WAIT_RAM8 300 01", "RELEASE RIGHT"}});
}

TEST_F(PlayScenario, TheClosedDoorHoldsUntilShotOpenAndThePassageTurnsTheAxis) {
    const PlayRun run = play(concat({into_the_enemys_room(), defeat_the_enemy(),
                                     {"HOLD RIGHT", "WAIT 81"}, sample(), {"SCREENSHOT door.png", "WAIT 31"}, sample(),
                                     {"RELEASE RIGHT", "HOLD B", "WAIT 3", "RELEASE B", "WAIT_RAM8 3A0 03", "WAIT 2"},
                                     sample(),
                                     {"WAIT 20", "HOLD RIGHT", "WAIT_RAM8 300 05"}, sample(), {"WAIT_RAM8 056 01"},
                                     sample(), {"SCREENSHOT passage.png", "WAIT_RAM8 300 01"}, sample(),
                                     {"SCREENSHOT next.png", "RELEASE RIGHT", "HOLD LEFT", "WAIT 181"}, sample(),
                                     {"RELEASE LEFT", "HOLD B", "WAIT 3", "RELEASE B", "WAIT_RAM8 390 03"}, sample(),
                                     {"WAIT 20", "HOLD LEFT", "WAIT_RAM8 300 05"}, sample(), {"WAIT_RAM8 300 01"},
                                     sample(), {"SCREENSHOT back.png"}}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 10u) << run.result.out;
    // Before the door: the view holds at the room's left edge, the door is
    // closed, its tiles in name table 1's image (tile rows 10-15 of tile
    // column 28), and the player, running on, stays where it is.
    EXPECT_EQ(s[0].at(MAP_COLUMN), 3);
    EXPECT_EQ(s[0].at(SCROLL_X), 0) << "the door holds the view";
    EXPECT_EQ(s[0].at(DOOR), 2) << "a closed door";
    EXPECT_EQ(s[0].at(DOOR_COUNTER), 1) << "one shot opens it";
    EXPECT_EQ(s[0].at(DOOR_COLUMNS + 4) | s[0].at(DOOR_COLUMNS + 5) << 8, 0x6400 + 10 * 32 + 28);
    EXPECT_EQ(s[1].at(PLAYER_STATUS), 1) << "running";
    EXPECT_EQ(s[1].at(PLAYER_COLUMN), s[0].at(PLAYER_COLUMN)) << "the closed door holds the player";
    EXPECT_EQ(s[1].at(SCROLL_REQUEST), 0);
    EXPECT_EQ(s[1].at(PASSAGE_STATE), 0);
    // The shot opens it (status 3) with the door's sound on the triangle.
    EXPECT_EQ(s[2].at(DOOR), 3);
    EXPECT_EQ(s[2].at(TRIANGLE_CURRENT), 0x40) << "the door's sound request";
    EXPECT_EQ(s[2].at(TRIANGLE_BUSY), 3);
    // The passage: status 5, held rightward request, passage tile $A0 with
    // the running status saved; the walk in takes $11 one-pixel steps
    // before the scroll begins.
    EXPECT_EQ(s[3].at(PLAYER_STATUS), 5);
    EXPECT_EQ(s[3].at(SCROLL_REQUEST), 0x81);
    EXPECT_EQ(s[3].at(PASSAGE_STATE), 0x11) << "passage tile $A0, running";
    EXPECT_EQ(s[4].at(SCROLL_REQUEST), 1) << "scrolling right";
    EXPECT_EQ(s[4].at(PLAYER_COLUMN), (s[3].at(PLAYER_COLUMN) + 0x11) & 0xFF);
    // Through: the next room, the passage over, running again, the door
    // left behind freed, and the scroll on the vertical axis, as a
    // horizontal passage through tile $A0 ends.
    EXPECT_EQ(s[5].at(MAP_COLUMN), 4);
    EXPECT_EQ(s[5].at(SCROLL_X), 0);
    EXPECT_EQ(s[5].at(SCROLL_REQUEST), 0);
    EXPECT_EQ(s[5].at(PASSAGE_STATE), 0);
    EXPECT_EQ(s[5].at(PLAYER_STATUS), 1);
    EXPECT_EQ(s[5].at(PLAYER_ROW), 0x70);
    EXPECT_EQ(s[5].at(DOOR), 0);
    EXPECT_EQ(s[5].at(SCROLL_DIRECTION), SCROLL_UP);
    // Back: the door of this room's left edge holds the player until a
    // shot opens it; the passage back turns the scroll horizontal again.
    EXPECT_EQ(s[6].at(BACK_DOOR), 2);
    EXPECT_EQ(s[6].at(PLAYER_COLUMN), 0x17);
    EXPECT_EQ(s[7].at(BACK_DOOR), 3);
    EXPECT_EQ(s[8].at(PLAYER_STATUS), 5);
    EXPECT_EQ(s[8].at(SCROLL_REQUEST), 0x82);
    EXPECT_EQ(s[9].at(MAP_COLUMN), 3);
    EXPECT_EQ(s[9].at(SCROLL_DIRECTION), SCROLL_LEFT);
    EXPECT_NE(run.shots.at("door.png"), run.shots.at("passage.png"));
    EXPECT_NE(run.shots.at("passage.png"), run.shots.at("next.png"));
    EXPECT_EQ(run.backgrounds.at("door.png"), run.backgrounds.at("back.png")) << "the same room again";
}

TEST_F(PlayScenario, WalkingRightShowsEveryRoom) {
    // Each room of the row in view in turn: no two rooms look alike, none is
    // empty, and the strip writer never runs out of buffer (a stack-check
    // record at one of its overflow sites). While the view scrolls right,
    // MapColumn is the cell coming in from the right, so room k stands in
    // full (but one column) in the first frame with MapColumn k + 1; the
    // enemy's room holds the view at its left edge, and the room behind the
    // door is reached through it.
    auto room = [](int k, const std::vector<std::string>& reach) {
        return concat({reach, sample(), {"SCREENSHOT room-" + std::to_string(k) + ".png"}});
    };
    const PlayRun run =
        play(concat({room(0, {}), room(1, {"HOLD RIGHT", "WAIT_RAM8 050 02"}), room(2, {"WAIT_RAM8 050 03"}),
                     room(3, {"WAIT_RAM8 0FD 00", "RELEASE RIGHT"}),
                     room(4, concat({defeat_the_enemy(), through_the_door()}))}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 5u) << run.result.out;
    const int map_column[5] = {0, 2, 3, 3, 4}, scroll_x[5] = {0, 1, 1, 0, 0};
    for (int k = 0; k < 5; ++k) {
        const std::string name = "room-" + std::to_string(k) + ".png";
        EXPECT_EQ(s[k].at(MAP_COLUMN), map_column[k]) << name;
        EXPECT_EQ(s[k].at(SCROLL_X), scroll_x[k]) << name;
        EXPECT_GT(run.lit.at(name), 256 * 32) << name << " is not empty";
        for (int j = 0; j < k; ++j)
            EXPECT_NE(run.backgrounds.at(name), run.backgrounds.at("room-" + std::to_string(j) + ".png"))
                << name << " looks like room " << j;
    }
    for (const char* site : {"$E5B5", "$E5BA", "$E5BF", "$E5C4"})
        EXPECT_EQ(run.bails.find(site), std::string::npos) << "the strip writer overflowed at " << site;
}

TEST_F(PlayScenario, EnemyContactsUseUpTheEnergyAndGameOverLeadsBackIntoPlay) {
    // Running into the enemy again and again: each contact takes the area's
    // damage (8 of the player's 30), the fourth leaves nothing, the player
    // dies (status 7, then 8) and the game goes over (game state 9, then
    // 4) to the password display; Start there plays again.
    const PlayRun run = play(concat({{"HOLD RIGHT", "WAIT_RAM8 050 03", "WAIT_RAM8 107 02"}, sample(),
                                     {"WAIT_RAM8 300 07"}, sample(), {"WAIT_RAM8 300 08"}, sample(),
                                     {"RELEASE RIGHT", "WAIT_RAM8 01E 09", "WAIT_RAM8 01E 04", "WAIT_RAM8 01D 01",
                                      "WAIT 301"},
                                     sample(), {"SCREENSHOT password.png", "HOLD START", "WAIT 4", "RELEASE START",
                                                "WAIT_RAM8 01E 03"},
                                     sample(), {"SCREENSHOT again.png", "HOLD DOWN", "WAIT 20", "HOLD B", "WAIT 4",
                                                "RELEASE B", "WAIT 4"},
                                     sample()}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 6u) << run.result.out;
    EXPECT_EQ(s[0].at(ENERGY_HIGH), 0x02);
    EXPECT_EQ(s[0].at(ENERGY_LOW), 0x20) << "30 less 8";
    EXPECT_NE(s[0].at(PLAYER_STATUS), 7);
    EXPECT_EQ(s[1].at(ENERGY_HIGH), 0);
    EXPECT_EQ(s[1].at(ENERGY_LOW), 0);
    EXPECT_EQ(s[2].at(PLAYER_STATUS), 8) << "the dying sequence ran to its end";
    EXPECT_EQ(s[3].at(TITLE_MODE), 1) << "the password display";
    EXPECT_EQ(s[4].at(TITLE_MODE), 0);
    EXPECT_EQ(s[4].at(GAME_STATE), PLAY_STATE);
    EXPECT_EQ(s[4].at(ENERGY_HIGH), 3) << "a new life";
    EXPECT_NE(run.shots.at("password.png"), run.shots.at("again.png"));
    // The password shown after a game over is no special password: the game
    // played again from it has the items of the game that ended (none), so
    // Down gives no reduced height and B fires a shot, not a bomb.
    EXPECT_EQ(s[5].at(PLAYER_STATUS), 0) << "no reduced height";
    EXPECT_EQ(s[5].at(SHOT_STATUS), 1) << "a shot";
}

TEST_F(PlayScenario, ABombBurnsItsFuseAndBlastsAway) {
    // With the reduced height and the bombs among the items (ItemBits bits 4
    // and 0), B in the reduced height lays a bomb in the first shot slot:
    // its fuse burns (status 9), it blasts (status 10) and its blast
    // animation ends it (status 0), so the slot is free for shots again.
    const PlayRun run = play(concat({{"WRITE_SRAM8 878 11", "HOLD DOWN", "WAIT 20", "HOLD B", "WAIT 4", "RELEASE B"},
                                     sample(), {"WAIT_RAM8 3D0 0A"}, sample(), {"WAIT 60"}, sample()}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 3u) << run.result.out;
    EXPECT_EQ(s[0].at(PLAYER_STATUS), 3) << "the reduced height";
    EXPECT_EQ(s[0].at(SHOT_STATUS), 9) << "the fuse burns";
    EXPECT_EQ(s[1].at(SHOT_STATUS), 10) << "the blast";
    EXPECT_EQ(s[2].at(SHOT_STATUS), 0) << "the blast is over";
}

TEST_F(PlayScenario, FiringInTheAirPrintsNothing) {
    // Shots fired in jumps, standing and running: each starts the player's
    // firing animation and leaves a flying shot, and nothing is reported on
    // stderr (expect_clean).
    const std::vector<std::string> fire = {"HOLD B", "WAIT 3", "RELEASE B", "WAIT 4"};
    const PlayRun run = play(concat({{"HOLD A", "WAIT 8"}, fire, sample(),
                                     {"WAIT 10", "RELEASE A", "WAIT 40", "HOLD RIGHT", "HOLD A", "WAIT 10"}, fire,
                                     sample(), {"WAIT 20", "RELEASE A", "RELEASE RIGHT", "WAIT 40"}}));
    expect_clean(run);
    const auto s = samples(run);
    ASSERT_EQ(s.size(), 2u) << run.result.out;
    for (const auto& at : s) {
        EXPECT_LT(at.at(PLAYER_ROW), 0x70) << "in the air";
        EXPECT_EQ(at.at(PLAYER_ANIMATION_START), 0x20) << "the firing animation";
        EXPECT_EQ(at.at(SHOT_STATUS), 1) << "a shot flies";
        EXPECT_EQ(at.at(PULSE_CURRENT), 0x10) << "the shot's sound on pulse 1";
        EXPECT_EQ(at.at(PULSE_BUSY), 1);
        EXPECT_EQ(at.at(PULSE_STEP), 0x08) << "frames per step of the start $B740";
    }
}

// Runs of the product on the boot image that continue a saved state: each
// frame after the load has the work RAM of the same frame of the run that
// saved it. Every state loads only where the game waits in its main loop, so
// a load in the game's first frames or in the set-up of a new game, and a
// state saved on a frame where the game was still at work, continue it.
class ContinuedRun : public PlayScenario {
protected:
    void SetUp() override {
        PlayScenario::SetUp();
        if (IsSkipped()) return;
        testsupport::boot_image().write(dir_.file("boot.nes"));
        std::filesystem::create_directories(dir_.file("C:/temp"));
    }

    struct Run {
        testsupport::ProcessResult result;
        std::vector<std::string> ram;  // work RAM of each dump(), in order
    };

    // DUMP_RAM of all work RAM in one frame, then `frames` frames on.
    static std::vector<std::string> dumps(int count, int frames = 1) {
        std::vector<std::string> lines;
        for (int k = 0; k < count; ++k) {
            for (int page = 0; page < 8; ++page) lines.push_back(dump(page * 256, page * 256 + 255));
            lines.push_back("WAIT " + std::to_string(frames + 1));
        }
        return lines;
    }

    Run run(const std::vector<std::string>& lines, const std::vector<std::string>& options = {}) {
        std::string script;
        for (const std::string& line : lines) script += line + "\n";
        testsupport::write_file(dir_.file("run.txt"), script + "EXIT 0\n");
        std::vector<std::string> args = {"boot.nes", "--script", "run.txt"};
        args.insert(args.end(), options.begin(), options.end());
        Run r;
        r.result = testsupport::run_process(
            testsupport::product_path(), args, dir_.path(),
            {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_RENDER_VSYNC=0"},
            {.cpu_seconds = 300});
        // Rows "  $3F0: 01 02 ..." of the dumps, 2,048 bytes a dump.
        std::string bytes;
        std::istringstream out(r.result.out);
        for (std::string line; std::getline(out, line);) {
            unsigned addr = 0;
            int used = 0;
            if (line.rfind("  $", 0) != 0 || std::sscanf(line.c_str(), "  $%3x:%n", &addr, &used) != 1 || used == 0)
                continue;
            std::istringstream row(line.substr(static_cast<size_t>(used)));
            for (std::string b; row >> b;) bytes += static_cast<char>(std::stoi(b, nullptr, 16));
        }
        for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) r.ram.push_back(bytes.substr(at, 2048));
        return r;
    }

    // The frame a "Saved to"/"Loaded from" line names, -1 without one.
    static long frame_of(const std::string& out, const std::string& prefix) {
        const size_t at = out.find(prefix + " (frame ");
        return at == std::string::npos ? -1 : std::stol(out.substr(at + prefix.size() + 8));
    }

    // The number of dumps of `loaded` from dump `from` on equal to those of
    // `saved` from dump `offset` on, up to the first that differs. With
    // `free_stack` the stack page is left out: the dumps come where the game
    // waits in its main loop with the whole page free.
    static size_t matching(const Run& saved, size_t offset, const Run& loaded, size_t from = 0,
                           bool free_stack = false) {
        auto same = [free_stack](const std::string& a, const std::string& b) {
            if (!free_stack) return a == b;
            return a.compare(0, 0x100, b, 0, 0x100) == 0 && a.compare(0x200, std::string::npos, b, 0x200) == 0;
        };
        size_t n = 0;
        while (offset + n < saved.ram.size() && from + n < loaded.ram.size() &&
               same(saved.ram[offset + n], loaded.ram[from + n]))
            n += 1;
        return n;
    }

    testsupport::TempDir dir_;
};

TEST_F(ContinuedRun, LoadStateEarlyOrInTheSetUpOfANewGameContinuesTheSavedGame) {
    constexpr int FRAMES = 300;
    const Run saved = run(concat({{"TURBO ON", "WAIT 100", "SAVE_STATE a.sav"}, dumps(FRAMES)}));
    ASSERT_EQ(saved.result.status, 0) << saved.result.err;
    ASSERT_EQ(frame_of(saved.result.out, "Saved to a.sav"), 99);
    ASSERT_EQ(saved.ram.size(), static_cast<size_t>(FRAMES));

    // Start at the attract screen, then Start on the new-game choice; the
    // loads come in the frames of the new game's set-up.
    const std::vector<std::string> new_game = {"WAIT " + std::to_string(boot::FIRST_START_FRAME + 1),
                                               "HOLD START", "WAIT 4", "RELEASE START",
                                               "WAIT " + std::to_string(boot::SECOND_START_FRAME - boot::FIRST_START_FRAME - 3),
                                               "HOLD START", "WAIT 4", "RELEASE START"};
    std::vector<std::pair<std::string, std::vector<std::string>>> cases = {{"as the first command", {}},
                                                                           {"in frame 1", {"WAIT 2"}}};
    for (int after = 3; after <= 11; ++after)
        cases.push_back({"in frame " + std::to_string(boot::SECOND_START_FRAME + after),
                         concat({new_game, {"WAIT " + std::to_string(after - 2)}})});
    for (const auto& [what, before] : cases) {
        const Run loaded = run(concat({{"TURBO ON"}, before, {"LOAD_STATE a.sav"}, dumps(FRAMES)}));
        EXPECT_EQ(loaded.result.status, 0) << what << "\n" << loaded.result.err.substr(0, 2000);
        EXPECT_EQ(frame_of(loaded.result.out, "Loaded from a.sav"), 99) << what;
        EXPECT_EQ(matching(saved, 0, loaded), static_cast<size_t>(FRAMES)) << what;
    }
}

TEST_F(ContinuedRun, StatesAskedForOnALagFrameAreCarriedOutAtTheNextWaitInTheOrderAsked) {
    // Play with Right held, asking for a save in every frame: on a frame
    // where the frame callback interrupts the game at work the save waits.
    std::vector<std::string> probe = concat({into_play(), {"HOLD RIGHT"}});
    for (int k = 0; k < 500; ++k) probe.insert(probe.end(), {"SAVE_STATE p.sav", "WAIT 2"});
    const Run p = run(probe);
    ASSERT_EQ(p.result.status, 0) << p.result.err.substr(0, 2000);
    const std::string asked_line = "[Script] SAVE_STATE p.sav at frame ";
    long first = -1, asked = -1, lag = -1;
    std::istringstream out(p.result.out);
    for (std::string line; std::getline(out, line) && lag < 0;) {
        if (line.rfind(asked_line, 0) == 0) {
            asked = std::stol(line.substr(asked_line.size()));
            if (first < 0) first = asked;
        }
        if (frame_of(line, "[SaveState] Saved to p.sav") > asked) lag = asked;
    }
    ASSERT_GT(lag, 0) << "no frame in play where the game was at work";

    // The same play up to that frame; there Right is let go and the save is
    // asked for. It is taken later, and "--loadstate" continues from it.
    constexpr int FRAMES = 200;
    const std::vector<std::string> lines =
        concat({into_play(), {"HOLD RIGHT", "WAIT " + std::to_string(lag - first + 1), "RELEASE RIGHT", "SAVE_STATE s.sav"}});
    const Run saved = run(concat({lines, dumps(FRAMES)}));
    ASSERT_EQ(saved.result.status, 0) << saved.result.err.substr(0, 2000);
    ASSERT_NE(saved.result.out.find("[Script] SAVE_STATE s.sav at frame " + std::to_string(lag) + "\n"),
              std::string::npos);
    const long saved_at = frame_of(saved.result.out, "[SaveState] Saved to s.sav");
    ASSERT_GT(saved_at, lag) << "saved on the lag frame";

    const Run loaded = run(dumps(FRAMES), {"--loadstate", "s.sav"});
    EXPECT_EQ(loaded.result.status, 0) << loaded.result.err.substr(0, 2000);
    EXPECT_EQ(frame_of(loaded.result.out, "Loaded from s.sav"), saved_at);
    const size_t offset = static_cast<size_t>(saved_at - lag);
    EXPECT_EQ(matching(saved, offset, loaded), FRAMES - offset);

    // A load asked after the waiting save, in the same frame, is carried out
    // after it at that wait: its file is read once the save has written it,
    // and the script goes on in the frame of the load.
    const std::string state = testsupport::read_file(dir_.file("s.sav"));
    auto in_order = [](const std::string& out, const std::string& first, const std::string& second) {
        const size_t a = out.find(first), b = out.find(second);
        return a != std::string::npos && b != std::string::npos && a < b;
    };
    const Run other = run(concat({{"TURBO ON", "WAIT 100", "SAVE_STATE b.sav"}, dumps(FRAMES)}));
    ASSERT_EQ(frame_of(other.result.out, "[SaveState] Saved to b.sav"), 99);
    testsupport::write_file(dir_.file("s.sav"), testsupport::read_file(dir_.file("b.sav")));  // an older s.sav
    const Run same = run(concat({lines, {"LOAD_STATE s.sav"}, dumps(FRAMES)}));
    EXPECT_EQ(same.result.status, 0) << same.result.err.substr(0, 2000);
    const std::string at = " (frame " + std::to_string(saved_at) + ")";
    EXPECT_TRUE(in_order(same.result.out, "Saved to s.sav" + at, "Loaded from s.sav" + at)) << same.result.out;
    EXPECT_TRUE(testsupport::read_file(dir_.file("s.sav")) == state) << "the game at the wait was saved";
    EXPECT_EQ(matching(saved, offset, same), FRAMES - offset) << "the loaded game is the one just saved";

    // A save asked before the load of another file holds the game before it.
    std::vector<std::string> save_a = lines;
    save_a.back() = "SAVE_STATE a.sav";
    const Run both = run(concat({save_a, {"LOAD_STATE b.sav"}, dumps(FRAMES)}));
    EXPECT_EQ(both.result.status, 0) << both.result.err.substr(0, 2000);
    EXPECT_TRUE(in_order(both.result.out, "Saved to a.sav" + at, "Loaded from b.sav (frame 99)")) << both.result.out;
    EXPECT_TRUE(testsupport::read_file(dir_.file("a.sav")) == state) << "a.sav holds the game before the load";
    EXPECT_EQ(matching(other, 0, both), static_cast<size_t>(FRAMES)) << "the game of b.sav goes on";
}

TEST_F(ContinuedRun, PlayStateLoadedInANewProcessMatchesForAThousandFrames) {
    // Running right through the rooms of the area; the state holds the
    // cartridge RAM with the rooms built so far and the world map. Work RAM
    // is dumped every third frame (a script holds at most 4,096 commands),
    // the picture every 99th.
    constexpr int FRAMES = 1000, EVERY = 3, SHOT_EVERY = 33 * EVERY;
    auto body = [](const std::string& tag) {
        std::vector<std::string> lines;
        for (int k = 0; k < FRAMES; k += EVERY) {
            for (int page = 0; page < 8; ++page) lines.push_back(dump(page * 256, page * 256 + 255));
            if (k % SHOT_EVERY == 0) lines.push_back("SCREENSHOT " + tag + std::to_string(k) + ".png");
            lines.push_back("WAIT " + std::to_string(EVERY + 1));
        }
        return lines;
    };
    const Run saved = run(concat({into_play(), {"HOLD RIGHT", "WAIT 31", "SAVE_STATE p.sav"}, body("a")}));
    ASSERT_EQ(saved.result.status, 0) << saved.result.err.substr(0, 2000);
    const long asked = std::stol(saved.result.out.substr(saved.result.out.find("SAVE_STATE p.sav at frame ") + 26));
    ASSERT_EQ(frame_of(saved.result.out, "[SaveState] Saved to p.sav"), asked) << "saved at once";
    const size_t samples = (FRAMES + EVERY - 1) / EVERY;
    ASSERT_EQ(saved.ram.size(), samples);

    const Run loaded = run(concat({{"TURBO ON", "HOLD RIGHT", "LOAD_STATE p.sav"}, body("b")}));
    EXPECT_EQ(loaded.result.status, 0) << loaded.result.err.substr(0, 2000);
    ASSERT_EQ(loaded.ram.size(), samples);
    // A dump on a frame where the game was still at work shows it mid-way,
    // at the cycle the frame callback came, which the phase of the wait
    // loop a loaded state resumes in can move; the stack page keeps the
    // pushes of those frames. Every other dump is the same.
    size_t differ = 0;
    for (size_t k = 0; k < samples; ++k) differ += matching(saved, k, loaded, k, true) == 0;
    EXPECT_LE(differ, samples / 25) << "dumps that differ outside the stack page";
    EXPECT_EQ(matching(saved, samples - 1, loaded, samples - 1, true), 1u) << "the last dump";
    std::set<int> rooms;
    for (const std::string& ram : saved.ram) rooms.insert(static_cast<uint8_t>(ram[MAP_COLUMN]));
    EXPECT_GE(rooms.size(), 3u) << "the player runs through rooms";
    for (int k = 0; k < FRAMES; k += SHOT_EVERY) {
        const std::string a = testsupport::read_file(dir_.file("C:/temp/a" + std::to_string(k) + ".png"));
        EXPECT_FALSE(a.empty()) << "frame " << k;
        EXPECT_TRUE(a == testsupport::read_file(dir_.file("C:/temp/b" + std::to_string(k) + ".png"))) << "frame " << k;
    }
}

}  // namespace
