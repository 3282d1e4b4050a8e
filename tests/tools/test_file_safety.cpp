// Files the tools write and read: temporary files never follow links or stay
// behind, and large or inflating inputs are read with bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/video.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/tools/png_build.h"
#include "tools/tooling.h"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Every name below the working directory, links included, not followed.
std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        names.insert(entry.path().lexically_relative(".").string());
    return names;
}

struct Writer {
    const char* what;
    std::vector<std::string> targets;
    std::function<int()> write;  // 1 when every target was written
    const char* failure;         // its message when the first target cannot be replaced; "": not checked
};

std::vector<Writer> writers() {
    static const uint8_t tiles[100] = {1, 2, 3};
    return {
        {"save state", {"s.sav"}, [] { return savestate_write("s.sav"); }, "[SaveState] Write failed: "},
        {"screenshot",
         {"shot.png"},
         [] { return host_write_screenshot("shot.png"); },
         "[Shot] Could not write "},
        {"tile cache",
         {"c.chr.bin"},
         [] {
             uint8_t* out = nullptr;
             int size = 0;
             const bool ok = chr_png_cached("c.png", &out, &size) == 0;
             std::free(out);
             return ok && fs::is_regular_file("c.chr.bin") ? 1 : 0;
         },
         "[ChrCodec] Write failed: "},
        {"dump",
         {"tiles/asset_0000_addr0008.bin", "tiles/asset_0000_addr0008.png", "tiles/manifest.json"},
         [] {
             chr_override_reset_for_tests();
             chr_override_set_dump_mode(1);
             chr_override_dump(8, tiles, 100);
             chr_override_reset_for_tests();
             return fs::is_regular_file("tiles/manifest.json") && fs::is_regular_file("tiles/asset_0000_addr0008.bin")
                        ? 1
                        : 0;
         },
         ""},
    };
}

// The picture the tile cache is made from and the dump directory.
void prepare() {
    const uint8_t tile[16] = {0xFF};
    ASSERT_EQ(chr_tiles_to_png("c.png", tile, 16), 0);
    fs::create_directory("tiles");
}

TEST(OutputFiles, TemporaryFilesNeverFollowLinksOrStayBehind) {
    for (const Writer& w : writers()) {
        TempDir dir;
        prepare();
        testsupport::write_file("victim.txt", "victim");
        // Links at the old temporary names and at the targets themselves.
        for (const std::string& t : w.targets)
            for (const std::string& link : {t + ".tmp", t})
                ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), link.c_str()), 0) << link;
        std::set<std::string> before = listing();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(w.write(), 1) << w.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << w.what;
        EXPECT_EQ(testsupport::read_file("victim.txt"), "victim") << w.what;
        for (const std::string& t : w.targets) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t))) << w.what << ": " << t;
            before.insert(t);
        }
        EXPECT_EQ(listing(), before) << w.what << ": nothing else is left";
    }
}

TEST(OutputFiles, FailedWritesNameTheFileAndLeaveNothing) {
    // The target is a directory, so the rename at the end fails.
    for (const Writer& w : writers()) {
        if (!*w.failure) continue;
        TempDir dir;
        prepare();
        fs::create_directory(w.targets[0]);
        const std::set<std::string> before = listing();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(w.write(), 0) << w.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), w.failure + w.targets[0] + "\n") << w.what;
        EXPECT_EQ(listing(), before) << w.what;
    }
}

// A script's save and screenshot in a real run land beside links left at
// their old temporary names, which stay as they were.
TEST(OutputFiles, ScriptSavesBesideLinkedTemporaryNames) {
    TempDir dir;
    testsupport::InesBuilder image;
    image.vectors(0xC0D9, 0xFFB0, 0xFFB0);
    image.write(dir.file("game.nes"));
    fs::create_directories(dir.file("C:/temp"));
    testsupport::write_file(dir.file("victim.txt"), "victim");
    ASSERT_EQ(symlink("victim.txt", dir.file("s.sav.tmp").c_str()), 0);
    ASSERT_EQ(symlink("../../victim.txt", dir.file("C:/temp/shot.png.tmp").c_str()), 0);
    testsupport::write_file(dir.file("run.script"), "TURBO ON\nWAIT 2\nSAVE_STATE s.sav\nSCREENSHOT shot.png\nEXIT 0\n");
    const auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, {"game.nes", "--script", "run.script"}, dir.path(),
                                            {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                             "SDL_AUDIODRIVER=dummy"},
                                            60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::read_file(dir.file("victim.txt")), "victim");
    EXPECT_EQ(fs::file_size(dir.file("s.sav")), SAVESTATE_FILE_BYTES + SAVESTATE_CART_RAM_CHUNK_BYTES);
    EXPECT_EQ(testsupport::read_file(dir.file("C:/temp/shot.png")).substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_symlink(dir.file("s.sav.tmp")));
}

// ---- bounded readers ----------------------------------------------------

TEST(BoundedReaders, PictureDataMustInflateToItsHeadersSize) {
    TempDir dir;
    struct Case {
        int w, h, depth, colour, interlace;
        size_t need;  // filter bytes and packed rows of every pass
    };
    const Case cases[] = {
        {8, 8, 8, 0, 0, 72},   {8, 8, 8, 2, 0, 200}, {16, 8, 2, 3, 0, 40},
        {8, 8, 16, 6, 0, 520}, {8, 8, 8, 0, 1, 79},  {16, 16, 1, 0, 1, 68},
    };
    for (const Case& c : cases) {
        for (const size_t n : {c.need, c.need + 1}) {
            const std::string png = toolstest::make_png(c.w, c.h, c.depth, c.colour, c.interlace, toolstest::zeros_stream(n));
            testsupport::write_file("p.png", png);
            uint8_t* tiles = nullptr;
            int size = 0;
            testing::internal::CaptureStderr();
            const int r = chr_png_to_tiles("p.png", &tiles, &size);
            const std::string err = testing::internal::GetCapturedStderr();
            std::free(tiles);
            const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " depth " +
                                      std::to_string(c.depth) + " colour " + std::to_string(c.colour) +
                                      (c.interlace ? " interlaced" : "") + ", " + std::to_string(n) + " bytes";
            if (n == c.need) {
                EXPECT_EQ(r, 0) << label << ": " << err;
                EXPECT_EQ(size, c.w * c.h / 4) << label;
            } else {
                EXPECT_EQ(r, -1) << label;
                EXPECT_EQ(err, "[ChrCodec] Failed to load PNG: p.png (image data corrupt or larger than the picture)\n")
                    << label;
            }
        }
    }
}

// Each input is far larger than the child's address space: the reader keeps
// only what it needs, or refuses before it grows.
TEST(BoundedReaders, LargeInputsUnderAnAddressSpaceLimit) {
    TempDir dir;
    constexpr off_t BIG = 300L << 20;
    constexpr rlim_t LIMIT = 256UL << 20;
    auto sparse = [&](const std::string& path, const std::string& head, const std::string& tail) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        ASSERT_EQ(lseek(fd, BIG, SEEK_SET), BIG);
        ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
        close(fd);
    };
    // "debug.ini": one line of 300 MB, then the port.
    sparse("debug.ini", "", "\nport=6001\n");
    // A raw asset of 300 MB, of which the first 8,192 bytes are kept.
    fs::create_directory("ov");
    std::string head(8192, '\0');
    for (size_t k = 0; k < head.size(); ++k) head[k] = static_cast<char>(k * 13 + 1);
    sparse("ov/big.bin", head, "end");
    testsupport::write_file("ov/manifest.json", R"({"overrides": [{"ppu_addr": 0, "file": "big.bin"}]})");
    // A picture of 8x8 pixels whose data inflates to 300 MB.
    testsupport::write_file("bomb.png", toolstest::make_png(8, 8, 8, 0, 0, toolstest::zeros_stream(BIG)));

    struct Case {
        const char* what;
        std::function<int()> read;  // 0 when it read what it should
        std::string err;
    };
    const Case cases[] = {
        {"debug.ini",
         [] {
             debug_reset_for_tests();
             return debug_ini_load() == 1 && debug_state.tcp_port == 6001 ? 0 : 1;
         },
         "[Debug] debug.ini line 1: longer than 1024 characters, skipped\n"},
        {"raw asset",
         [&] {
             chr_override_reset_for_tests();
             const bool ok = chr_override_load_dir("ov") == 1 && chr_state.overrides[0].data_size == 8192 &&
                             std::memcmp(chr_state.overrides[0].data, head.data(), 8192) == 0;
             return ok ? 0 : 1;
         },
         ""},
        {"inflating picture",
         [] {
             uint8_t* tiles = nullptr;
             int size = 0;
             return chr_png_to_tiles("bomb.png", &tiles, &size) == -1 ? 0 : 1;
         },
         "[ChrCodec] Failed to load PNG: bomb.png (image data corrupt or larger than the picture)\n"},
    };
    for (const Case& c : cases) {
        const auto child = toolstest::run_with_memory_limit(LIMIT, dir.file("err.txt"), [&] {
            if (!std::freopen("/dev/null", "w", stdout)) return 125;
            return c.read();
        });
        EXPECT_EQ(child.status, 0) << c.what << ": " << child.err;
        EXPECT_EQ(child.err, c.err) << c.what;
    }
}

}  // namespace
