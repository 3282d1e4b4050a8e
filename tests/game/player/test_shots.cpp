// Shots over frames on a synthetic room: range, off-screen removal, a wall
// hit with its animation to the end frame, the door tile, a block record,
// the missile's hit animation, the special beam on its motion sequence and
// the cap of a broken sequence; bombs from the fuse to the end of the blast
// with their probes, and the probe addresses at the image edges.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/player/actions_fixture.h"

namespace {

using namespace actionstest;

constexpr uint8_t SLOT = 0xD0;

class Shots : public ActionsTest {
protected:
    // A shot in slot $D0 at row $80, column $40 of name table 0.
    void shot(uint8_t status, uint8_t speed_row, uint8_t speed_column, uint8_t range) {
        obj(SLOT, 0) = status;
        obj(SLOT, 3) = 0x1B;
        obj(SLOT, 8) = speed_row;
        obj(SLOT, 9) = speed_column;
        obj(SLOT, 0x0A) = 0;
        obj(SLOT, 0x0B) = 1;
        obj(SLOT, 0x0C) = 0;
        obj(SLOT, 0x0D) = 0x80;
        obj(SLOT, 0x0E) = 0x40;
        obj(SLOT, 0x0F) = range;
    }
    // One frame's shot update; ShotUpdateFlag is 0 after every slot. Gives
    // every byte the update changed (see changes()).
    std::string frame() {
        mem(game::OamIndex) = OAM_START;
        const testsupport::RamSnapshot before;
        const uint32_t start = frame_timing.total_cycles;
        EXPECT_FALSE(call(func_D4BF));
        cycles += frame_timing.total_cycles - start;
        EXPECT_EQ(mem(game::ShotUpdateFlag), 0);
        EXPECT_EQ(mem(game::ObjectSlot), 0xF0);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        std::string diff = changes(before);
        mem(game::FrameCounter) = static_cast<uint8_t>(mem(game::FrameCounter) + 1);
        return diff;
    }
    bool drawn() const { return sprites_drawn() > 0; }
    uint32_t cycles = 0;  // of the updates frame() ran
};

TEST_F(Shots, RangeEndsTheFlight) {
    shot(1, 0x00, 0x04, 3);
    const char* frames[3] = {
        ("0027:F0 0028:04 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:44 03D1:10 03D2:08 03D3:01 03D4:01 03D6:01 "
         "03DE:44 03DF:02"),
        "005B:24 0223:48 03D3:04 03D6:02 03DE:48 03DF:01",
        "005B:24 0223:4C 03D0:00 03D3:07 03D6:03 03DE:4C 03DF:00"
    };
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(frame(), frames[f - 1]);
        EXPECT_EQ(obj(SLOT, 0x0E), 0x40 + 4 * f);
        EXPECT_TRUE(drawn());  // drawn in its last frame too
    }
    EXPECT_EQ(obj(SLOT, 0), 0);
    // With ItemBits bit 2 the range stays.
    load_actions();
    mem(game::ItemBits) = 0x04;
    shot(1, 0x00, 0x04, 1);
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(frame(), "005B:24 0223:54 03D3:0D 03D6:05 03DE:54");
    EXPECT_EQ(obj(SLOT, 0), 1);
    EXPECT_EQ(obj(SLOT, 0x0F), 1);
}

// A flying shot takes the next frame of its list in every update and keeps
// a frame delay of 1; the list starts over after its end.
TEST_F(Shots, FlightTakesANewFrameEveryUpdate) {
    shot(1, 0x00, 0x04, 8);
    obj(SLOT, 4) = 0;
    obj(SLOT, 5) = FLIGHT_ANIMATION;
    obj(SLOT, 6) = FLIGHT_ANIMATION;
    const char* frames[5] = {
        ("0027:F0 0028:04 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:44 03D1:10 03D2:08 03D3:02 03D4:01 03D6:41 "
         "03DE:44 03DF:07"),
        "005B:24 0223:48 03D3:03 03D6:42 03DE:48 03DF:06",
        "005B:24 0223:4C 03D3:04 03D6:43 03DE:4C 03DF:05",
        "005B:24 0223:50 03D3:02 03D6:41 03DE:50 03DF:04",
        "005B:24 0223:54 03D3:03 03D6:42 03DE:54 03DF:03"
    };
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(frame(), frames[f]);
        EXPECT_EQ(obj(SLOT, 3), FLIGHT_FRAMES[f % 3]);
        EXPECT_EQ(obj(SLOT, 4), 1);
    }
    EXPECT_EQ(obj(SLOT, 0), 1);
}

// A flying shot keeps its name table, and takes the other one where it
// crosses the image's edge with the images side by side (ScrollDirection
// bit 1); with the images above each other the edge removes it.
TEST_F(Shots, FlightKeepsOrCrossesItsNameTable) {
    const struct {
        const char* what;
        uint8_t scroll, name_table, column;
        uint8_t status_after, name_table_after, column_after;
    } cases[] = {
        {"name table 0", 0x02, 0, 0x40, 1, 0, 0x44},
        {"name table 1", 0x02, 1, 0x40, 1, 1, 0x44},
        {"across the edge of name table 0", 0x02, 0, 0xFE, 1, 1, 0x02},
        {"across the edge of name table 1", 0x02, 1, 0xFE, 1, 0, 0x02},
        {"at the edge, images above each other: removed", 0x00, 1, 0xFE, 0, 1, 0xFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_actions();
        mem(game::ScrollDirection) = c.scroll;
        shot(1, 0x00, 0x04, 8);
        obj(SLOT, 0x0C) = c.name_table;
        obj(SLOT, 0x0E) = c.column;
        frame();
        EXPECT_EQ(obj(SLOT, 0), c.status_after);
        EXPECT_EQ(obj(SLOT, 0x0C), c.name_table_after);
        EXPECT_EQ(obj(SLOT, 0x0E), c.column_after);
    }
}

TEST_F(Shots, OffScreenShotIsRemoved) {
    shot(1, 0x00, 0x04, 5);
    obj(SLOT, 0x0B) = 0;
    const testsupport::RamSnapshot before;
    frame();
    EXPECT_EQ(obj(SLOT, 0), 0);
    EXPECT_EQ(changes(before),
         "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:44 03D0:00 "
         "03D1:10 03D2:08 03D3:01 03D4:01 03D6:01 03DB:01 03DE:44 03DF:04");
}

// A removed shot that a wall stops in the same update is neither a hit nor
// drawn.
TEST_F(Shots, OffScreenShotStoppedByAWall) {
    for (uint8_t status : {uint8_t{1}, uint8_t{0x0B}}) {
        SCOPED_TRACE(int(status));
        load_actions();
        shot(status, 0x00, 0x04, 5);
        obj(SLOT, 0x0B) = 0;
        tile(0, 0x80, 0x40) = WALL;
        const testsupport::RamSnapshot before;
        frame();
        EXPECT_EQ(obj(SLOT, 0), 0);
        EXPECT_FALSE(drawn());
        EXPECT_EQ(changes(before), "0027:F0 002D:01 004B:F0 03D0:00");
    }
}

// A wall stops the shot: a hit with animation $1D (a missile $91, status 3
// drawn with SpriteAttributes $81: its palette override gives the OAM entry
// attribute $01 instead of the frame record's $20), removed when the
// animation reaches frame $F7.
TEST_F(Shots, WallHitAndRemoval) {
    const struct { uint8_t status, anim, attributes; const char* hit_frame; } cases[] = {
        {1, 0x1D, 0x20,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E"},
        {3, 0x1D, 0x01,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:01 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E"},
        {0x0B, 0x91, 0x20,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:34 03D4:01 03D5:91 03D6:92"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        load_actions();
        shot(c.status, 0x00, 0x04, 5);
        tile(0, 0x80, 0x40) = WALL;
        const testsupport::RamSnapshot before;
        frame();
        EXPECT_EQ(changes(before), c.hit_frame);
        EXPECT_EQ(obj(SLOT, 0), 4);
        EXPECT_EQ(obj(SLOT, 5), c.anim);
        EXPECT_EQ(obj(SLOT, 0x0E), 0x40);
        ASSERT_TRUE(drawn());
        EXPECT_EQ(first_sprite_attributes(), c.attributes);
        frame();  // the hit plays on
        EXPECT_EQ(obj(SLOT, 0), 4);
        EXPECT_EQ(obj(SLOT, 5), c.anim);
        obj(SLOT, 3) = 0xF7;
        frame();
        EXPECT_EQ(obj(SLOT, 0), 0);
    }
    // A touched missile takes $91 as well. A touched shot that the wall
    // stops too is a hit already when the stop is tested: it keeps the
    // animation of its touch ($91 for the missile, not the stop's $1D).
    const struct { uint8_t status; bool wall; const char* diff; } touched[] = {
        {0x0B, false,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:44 03D0:04 "
             "03D1:10 03D2:08 03D3:34 03D4:01 03D5:91 03D6:92 03DA:00 03DE:44 03DF:04"},
        {0x0B, true,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:34 03D4:01 03D5:91 03D6:92 03DA:00"},
        {1, true,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E 03DA:00"},
    };
    for (const auto& c : touched) {
        SCOPED_TRACE(testing::Message() << "touched " << int(c.status) << " wall " << c.wall);
        load_actions();
        shot(c.status, 0x00, 0x04, 5);
        obj(SLOT, 3) = 0x50;  // a frame the hit's start replaces
        obj(SLOT, 4) = 3;
        obj(SLOT, 0x0A) = 0x24;
        if (c.wall) tile(0, 0x80, 0x40) = WALL;
        const testsupport::RamSnapshot before;
        frame();
        EXPECT_EQ(changes(before), c.diff);
        EXPECT_EQ(obj(SLOT, 0), 4);
        EXPECT_EQ(obj(SLOT, 5), c.status == 0x0B ? 0x91 : 0x1D);
        EXPECT_EQ(obj(SLOT, 0x0A), 0);
    }
}

// The door tile and a changeable block stop the shot; the block goes to a
// changed-tile record, the door tile to none.
TEST_F(Shots, DoorTileAndBlock) {
    const struct { uint8_t tile; bool record; const char* changes; } cases[] = {
        {0x4E, false,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 0367:01 "
             "03D0:04 03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E"},
        {0x70, true,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E 05C0:01 05C8:08 05C9:62"},
        {0x9F, false,
             "0027:F0 0028:04 002D:01 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D0:04 "
             "03D1:10 03D2:08 03D3:18 03D4:01 03D5:1D 03D6:1E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tile));
        load_actions();
        shot(1, 0x00, 0x04, 5);
        tile(0, 0x80, 0x40) = c.tile;
        const testsupport::RamSnapshot before;
        frame();
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(obj(SLOT, 0x0E), 0x40);
        EXPECT_EQ(obj(SLOT, 0), 4);
        EXPECT_EQ(mem(0x05C0), c.record ? 1 : 0);
        if (c.record) {
            EXPECT_EQ(mem(0x05C8), 0x08);  // $6208 AND $DE
            EXPECT_EQ(mem(0x05C9), 0x62);
        }
    }
}

// A sequence {3, $21} {$FF}: rows +2 and columns +1 (mirrored for facing 1)
// for three frames, then the list restarts in the fourth frame's update.
TEST_F(Shots, BeamSequence) {
    for (int facing = 0; facing < 2; ++facing) {
        SCOPED_TRACE(facing);
        load_actions({0x03, 0x21, 0xFF});
        cycles = 0;
        mem(game::ItemBits) = 0x04;
        shot(2, 0x00, 0x00, 0x0C);
        mem(0x0500 + SLOT) = 0;
        mem(0x0501 + SLOT) = 0;
        mem(0x0502 + SLOT) = static_cast<uint8_t>(facing);
        const int step = facing ? -1 : 1;
        const int counts[] = {1, 2, 3, 1, 2};
        // The first frame and the restart in full.
        const char* first[2] = {
            "0027:F0 0028:04 004B:F0 005B:24 0220:81 0221:01 0222:20 0223:41 03D1:10 03D2:08 03D3:01 03D4:01 "
            "03D6:01 03D8:02 03D9:01 03DD:82 03DE:41 05D1:01",
            "0027:F0 0028:04 004B:F0 005B:24 0220:81 0221:01 0222:20 0223:3F 03D1:10 03D2:08 03D3:01 03D4:01 "
            "03D6:01 03D8:02 03D9:FF 03DD:82 03DE:3F 05D1:01"
        };
        const char* restart[2] = {
            "005B:24 0220:87 0223:44 03D3:0A 03D6:04 03DD:88 03DE:44 05D1:01",
            "005B:24 0220:87 0223:3C 03D3:0A 03D6:04 03DD:88 03DE:3C 05D1:01"
        };
        for (int f = 1; f <= 5; ++f) {
            SCOPED_TRACE(f);
            const std::string diff = frame();
            if (f == 1) {
                EXPECT_EQ(diff, first[facing]);
            }
            if (f == 4) {
                EXPECT_EQ(diff, restart[facing]);
            }
            EXPECT_EQ(obj(SLOT, 0x0D), 0x80 + 2 * f);
            EXPECT_EQ(obj(SLOT, 0x0E), static_cast<uint8_t>(0x40 + step * f));
            EXPECT_EQ(mem(0x0500 + SLOT), 0);
            EXPECT_EQ(mem(0x0501 + SLOT), counts[f - 1]);
        }
        EXPECT_EQ(obj(SLOT, 0), 2);
        EXPECT_EQ(cycles, facing ? 6905u : 6790u);  // the five updates with the restart
    }
    // The beam moves through a wall.
    load_actions({0x03, 0x01, 0xFF});
    mem(game::ItemBits) = 0x04;
    shot(2, 0x00, 0x00, 0x0C);
    mem(0x0502 + SLOT) = 0;
    tile(0, 0x80, 0x40) = WALL;
    EXPECT_EQ(frame(),
              "0027:F0 0028:04 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:41 03D1:10 03D2:08 03D3:01 03D4:01 "
              "03D6:01 03D9:01 03DE:41 05D1:01");
    EXPECT_EQ(obj(SLOT, 0), 2);
    EXPECT_EQ(obj(SLOT, 0x0E), 0x41);
}

// A sequence of zero counts only: the update ends after its cap with both
// speeds 0, reported once.
TEST_F(Shots, BrokenSequenceIsCapped) {
    load_actions({0x00, 0x11, 0xFF});
    mem(game::ItemBits) = 0x04;
    shot(2, 0x05, 0x05, 0x0C);
    mem(0x0502 + SLOT) = 0;
    testsupport::capture_stderr();
    const std::string first = frame();
    const std::string second = frame();
    const std::string err = testsupport::captured_stderr();
    EXPECT_EQ(obj(SLOT, 8), 0);
    EXPECT_EQ(obj(SLOT, 9), 0);
    EXPECT_EQ(obj(SLOT, 0x0D), 0x80);
    EXPECT_EQ(obj(SLOT, 0x0E), 0x40);
    EXPECT_EQ(obj(SLOT, 0), 2);
    EXPECT_EQ(first,
              "0027:F0 0028:04 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:40 03D1:10 03D2:08 03D3:01 03D4:01 "
              "03D6:01 03D8:00 03D9:00 05D0:02");
    EXPECT_EQ(second, "005B:24 03D3:04 03D6:02 05D0:00");
    EXPECT_LE(err.find("[Beam]"), err.size());
    EXPECT_EQ(err.find("[Beam]"), err.rfind("[Beam]"));
}

TEST_F(Shots, StatusWithoutACase) {
    testsupport::TempDir dir;
    obj(0xD0, 0) = 12;
    obj(0xE0, 0) = 1;
    obj(0xE0, 0x0E) = 0x40;
    obj(0xE0, 0x0B) = 1;
    obj(0xE0, 0x0F) = 5;
    obj(0xE0, 9) = 4;
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    EXPECT_TRUE(call(func_D4BF));
    testsupport::captured_stdout();
    testsupport::captured_stderr();
    EXPECT_EQ(obj(0xE0, 0x0E), 0x40);  // the later slots wait
}

// A bomb from its fuse to the end of its blast: 24 odd frames of fuse, the
// blast animation ($37 from status 5, $82 from 8) with its sound, the five
// probes in order, removal at frame $F7.
TEST_F(Shots, BombFuseAndBlast) {
    for (uint8_t start : {5, 8}) {
        SCOPED_TRACE(int(start));
        load_actions();
        for (int a = 0x6000; a < 0x6800; ++a) mem(static_cast<uint16_t>(a)) = 0x70;
        // Passable tiles beside the probed ones, so that a probe one off
        // finds nothing to record.
        for (uint16_t a : {0x61CF, 0x61D1, 0x61F0, 0x620D, 0x620F, 0x6211, 0x6213, 0x6230, 0x624F, 0x6251})
            mem(a) = PASSABLE;
        cycles = 0;
        obj(SLOT, 0) = start;
        obj(SLOT, 0x0C) = 0;
        obj(SLOT, 0x0D) = 0x80;
        obj(SLOT, 0x0E) = 0x80;
        mem(game::FrameCounter) = 0;
        const bool first = start == 5;
        const std::string armed = frame();
        if (first) {
            EXPECT_EQ(armed,
                      "0027:F0 0028:04 004B:F0 005B:24 0220:7F 0221:01 0222:20 0223:80 03D0:06 03D1:10 03D2:08 "
                      "03D3:3E 03D4:03 03D5:7F 03D6:80 03DB:01 03DF:18");
        }
        EXPECT_EQ(obj(SLOT, 0), start + 1);
        EXPECT_EQ(obj(SLOT, 5), 0x7F);
        EXPECT_EQ(obj(SLOT, 0x0F), 0x18);
        // An odd frame takes one off the fuse, an even one leaves it.
        std::string fuse[2];
        int frames = 0;
        std::string last;
        while (obj(SLOT, 0) == start + 1 && frames < 100) {
            last = frame();
            if (frames < 2) fuse[frames] = last;
            ++frames;
        }
        if (first) {
            EXPECT_EQ(fuse[0], "005B:24 03D4:02 03DF:17");
            EXPECT_EQ(fuse[1], "005B:24 03D4:01");
        }
        // The blast starts, with its sound request.
        EXPECT_EQ(last, first ? "005B:24 03D0:07 03D3:26 03D4:03 03D5:37 03D6:38 03DF:00 0680:10"
                              : "005B:24 03D0:0A 03D3:07 03D4:03 03D5:82 03D6:83 03DF:00 0680:10");
        EXPECT_EQ(frames, 2 * 24 - 1);  // frame counter 1 first: the 24th odd frame
        EXPECT_EQ(obj(SLOT, 0), start + 2);
        EXPECT_EQ(obj(SLOT, 5), start == 5 ? 0x37 : 0x82);
        EXPECT_EQ(obj(SLOT, 0x0F), 0);
        EXPECT_EQ(mem(game::SoundRequests) & 0x10, 0x10);
        EXPECT_EQ(mem(0x05C0), 0);
        const char* blast[7] = {
            "005B:24 03D4:02 03DF:01 05C0:01 05C8:10 05C9:62",
            "005B:24 03D4:01 03DF:02 05B0:01 05B8:D0 05B9:61",
            "005B:24 03D3:29 03D4:03 03D6:39 03DF:03 05A0:01 05A8:50 05A9:62",
            "005B:24 03D4:02 03DF:04 0590:01 0598:0E 0599:62",
            "005B:24 03D4:01 03DF:05 0580:01 0588:12 0589:62",
            "005B:24 03D3:2C 03D4:03 03D6:3A 03DF:06",
            "005B:24 03D4:02 03DF:07"
        };
        for (int f = 0; f < 7; ++f) {
            SCOPED_TRACE(f);
            const std::string diff = frame();
            if (first) {
                EXPECT_EQ(diff, blast[f]);
            }
        }
        // Own tile, two rows up, two rows down, two columns left and right.
        const uint16_t expected[5] = {0x6210, 0x61D0, 0x6250, 0x620E, 0x6212};
        for (int i = 0; i < 5; ++i) {
            const auto rec = static_cast<uint16_t>(0x0500 + 0xC0 - 0x10 * i);
            EXPECT_EQ(mem(rec), 1) << i;
            EXPECT_EQ(mem(rec + 8) | mem(rec + 9) << 8, expected[i] & 0xFFDE) << i;
        }
        EXPECT_EQ(mem(0x0500 + 0x70), 0);  // nothing after the fifth
        EXPECT_EQ(obj(SLOT, 0), start + 2);
        obj(SLOT, 3) = 0xF7;
        EXPECT_EQ(frame(), "0028:02 03D0:00 03D4:01 03DF:08");
        EXPECT_EQ(obj(SLOT, 0), 0);
        // The bomb's updates from its fuse to its removal, in cycles.
        EXPECT_EQ(cycles, start == 5 ? 48602u : 48628u);
    }
}

// Probe addresses at the image edges in both scroll directions, and the
// attribute-area guard.
TEST_F(Shots, ProbesAtTheImageEdges) {
    const struct {
        const char* name;
        uint8_t scroll, name_table, row, column, param;
        int record;  // address recorded, -1 none
        const char* changes;
    } cases[] = {
        {"up from row 0 of the lower image, vertical", 0x00, 1, 0x00, 0x40, 2, 0x6388, "05C0:01 05C8:88 05C9:63"},
        {"up from row 0 of the lower image, horizontal", 0x02, 1, 0x00, 0x40, 2, -1, ""},
        {"down from row 29, vertical", 0x00, 0, 0xE8, 0x40, 3, 0x6428, "05C0:01 05C8:08 05C9:64"},
        {"down from row 29, horizontal", 0x02, 0, 0xE8, 0x40, 3, -1, ""},
        {"left from column 0, horizontal", 0x02, 0, 0x40, 0x00, 4, 0x651E, "05C0:01 05C8:1E 05C9:65"},
        {"left from column 0, vertical (bit 0 set)", 0x01, 0, 0x40, 0x00, 4, -1, ""},
        {"right from column 30, horizontal", 0x02, 0, 0x40, 0xF0, 5, 0x6500, "05C0:01 05C9:65"},
        {"right from column 30, vertical (bit 0 set)", 0x01, 0, 0x40, 0xF0, 5, -1, ""},
        {"own tile on row 240: attribute area", 0x00, 0, 0xF0, 0x40, 1, -1, ""},
        {"param 6: no probe", 0x00, 0, 0x40, 0x40, 6, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_actions();
        for (int a = 0x6000; a < 0x6800; ++a) mem(static_cast<uint16_t>(a)) = 0x70;
        mem(game::ScrollDirection) = c.scroll;
        mem(game::ShotUpdateFlag) = 0;
        mem(game::ObjectSlot) = SLOT;
        obj(SLOT, 0x0C) = c.name_table;
        obj(SLOT, 0x0D) = c.row;
        obj(SLOT, 0x0E) = c.column;
        obj(SLOT, 0x0F) = c.param;
        cpu.x = 0x33;
        const testsupport::RamSnapshot before;
        ASSERT_FALSE(call(func_D6A7));
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(cpu.x, SLOT);  // the slot, kept across the probes
        EXPECT_EQ(changes(before), c.changes);
        EXPECT_EQ(mem(0x05C0), c.record < 0 ? 0 : 1);
        if (c.record >= 0) {
            EXPECT_EQ(mem(0x05C8) | mem(0x05C9) << 8, c.record & 0xFFDE);
        }
        EXPECT_EQ(obj(SLOT, 0x0D), c.row);  // the bomb stays
    }
}

}  // namespace
