// The headless boot: from reset_entry the game reaches its main loop with
// NMIs running, and the product binary meets the first missing routine of
// another subsystem through the miss policy.
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/game/core/boot_harness.h"
#include "tests/support/support.h"

namespace {

using boothelp::BootConfig;
using boothelp::BootObservations;

class Boot : public ::testing::Test {
protected:
    void SetUp() override { testsupport::reset_runtime(); }
    void TearDown() override { testsupport::reset_runtime(); }
};

TEST_F(Boot, ReachesTheMainLoopWithNmisRunning) {
    testsupport::TempDir dir;
    auto obs = std::make_unique<BootObservations>();
    BootConfig config;
    config.frames = 30;
    ASSERT_TRUE(boothelp::boot_and_observe(config, dir, *obs));

    // The set-up reached the title program's step, hook, palette hook,
    // sprite step and world-map copy through the dispatcher.
    ASSERT_GE(obs->passes, 20) << "passes of the main loop in 30 frames";
    EXPECT_EQ(obs->world_map_calls, 1);
    EXPECT_EQ(obs->sprite_step_calls, 1) << "the set-up's own step; the title step is a stand-in";

    for (int k = 0; k < obs->passes && k < boothelp::MAX_PASSES; ++k) {
        const boothelp::PassRecord& p = obs->pass[k];
        SCOPED_TRACE("pass " + std::to_string(k));
        EXPECT_EQ(p.frame_counter, k) << "FrameCounter advances once per pass";
        EXPECT_EQ(p.nmi_done, 1) << "a pass runs after the NMI set the flag";
        EXPECT_EQ(p.title_mode, 1);
        EXPECT_EQ(p.mapped_bank, 0) << "bank 0 mapped in title mode";
        EXPECT_EQ(p.current_bank, 0);
        EXPECT_EQ(p.bank_request, 0);
        EXPECT_EQ(p.game_state, 0);
        EXPECT_EQ(p.s, 0xFD) << "S = $FF in the loop, less the JSR to the dispatch";
        ASSERT_EQ(p.name_depth, 4);
        EXPECT_STREQ(p.names[0], "func_FFB0");
        EXPECT_STREQ(p.names[1], "func_C01A");
        EXPECT_STREQ(p.names[2], "func_C114");
        EXPECT_STREQ(p.names[3], "title_step_b0");
        if (k > 0) {
            EXPECT_EQ(p.frame, obs->pass[k - 1].frame + 1) << "one pass per frame";
            EXPECT_EQ(p.clean_nmis, obs->pass[k - 1].clean_nmis + 1) << "exactly one NMI between passes";
        }
    }

    // Every NMI of the main loop found the flag cleared by the pass, ran the
    // title hook with A = TitleMode and the sound entry of bank 0.
    int main_loop_nmis = 0;
    for (int k = 0; k < obs->nmis && k < boothelp::MAX_NMIS; ++k) {
        const boothelp::NmiRecord& n = obs->nmi[k];
        if (n.passes_before == 0) continue;
        SCOPED_TRACE("NMI " + std::to_string(k));
        main_loop_nmis += 1;
        EXPECT_EQ(n.nmi_done_at_entry, 0);
        EXPECT_EQ(n.title_hook_ran, 1);
        EXPECT_EQ(n.title_hook_a, 1);
        EXPECT_EQ(n.mapped_bank, 0);
    }
    EXPECT_GE(main_loop_nmis, obs->passes - 1);
    // The title hook and the palette hook run in every NMI, the set-up's
    // first one too.
    EXPECT_EQ(obs->title_hook_calls, obs->nmis);
    EXPECT_EQ(obs->palette_hook_calls, obs->nmis);
    EXPECT_EQ(obs->nmi[0].title_hook_ran, 1);

    EXPECT_EQ(obs->miss_count, 0u);
    const std::string report = testsupport::read_file(dir.file("report.json"));
    EXPECT_NE(report.find("\"frames_run\": 30"), std::string::npos) << report;
    EXPECT_NE(report.find("\"dispatch_miss_count\": 0"), std::string::npos) << report;
    EXPECT_FALSE(std::filesystem::exists(dir.file("bail_trace.log")))
        << testsupport::read_file(dir.file("bail_trace.log"));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".dispatch_misses.log")));
}

TEST_F(Boot, TwoRunsGiveIdenticalFrameHashes) {
    std::string reports[2];
    for (std::string& report : reports) {
        testsupport::TempDir dir;
        auto obs = std::make_unique<BootObservations>();
        ASSERT_TRUE(boothelp::boot_and_observe(BootConfig{}, dir, *obs));
        report = testsupport::read_file(dir.file("report.json"));
    }
    const size_t hashes = reports[0].find("\"frame_hashes\"");
    ASSERT_NE(hashes, std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("\"29\": \""), std::string::npos) << "a hash for every frame: " << reports[0];
    EXPECT_EQ(reports[0], reports[1]);
}

// On the synthetic image, whose ROM tables are zero, the first computed jump
// without a routine is the sound driver's jump through its zero-filled
// request table: the miss is reported and logged once, the jump counts as
// returned, and the smoke run completes its frames.
TEST_F(Boot, ProductReportsTheFirstMissingRoutineThroughTheMissPolicy) {
    const std::string program = testsupport::product_path();
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no product binary at " << program;
    testsupport::TempDir dir;
    boothelp::boot_image().write(dir.file("synthetic.nes"));
    const testsupport::ProcessResult r = testsupport::run_process(
        program, {dir.file("synthetic.nes"), "--smoke", "30", "--smoke-output", "report.json"}, dir.path(),
        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[Dispatch] MISS: no func for $0000 bank=0 target=ZERO_FILLED"), std::string::npos) << r.out;
    const std::string log = testsupport::read_file(dir.file(".dispatch_misses.log"));
    EXPECT_EQ(log.rfind("extra_func 0 0x0000", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(r.err.find("[Runner] The game's reset routine returned; stopping"), std::string::npos) << r.err;
}

}  // namespace
