// The shipped game's sky over a day: a run starts in the afternoon, and about fifty seconds later dusk
// has passed. The stars of the sky dome, over the view wherever the camera goes, show only by night,
// the clock's text turns from dark to light with them, and the sun has gone down out of view. The
// time of day goes on over the reload between two runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using game_test::TracedDraw;
using test_support::ChildRun;

namespace
{
class SkyDomePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-sky-dome");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    // Ten frames a second from a fresh profile past the tutorial, played by the taps of `script`.
    ChildRun Play(const std::string& taps, int frames, const std::string& traced)
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "' && mkdir -p '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "", error))
            << error;
        const std::string script = WriteInput(taps);
        ChildRun run = RunPlayer({"--frames", std::to_string(frames), "--fixed-dt", "0.1", "--input", script,
                                  "--device-id", game_test::kSeededDevice, "--trace", "draws",
                                  "--capture-frames", traced});
        EXPECT_EQ(0, run.status) << game_test::WithoutDrawTrace(run.output).substr(0, 4000);
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        return run;
    }

    // The tints of the text glyphs drawn under the clock's face (top right), the text's outline's
    // included.
    static std::set<uint32_t> ClockTextTints(const std::vector<TracedDraw>& draws)
    {
        std::set<uint32_t> tints;
        for (const TracedDraw& draw : draws)
            if (draw.shader == "GUI/Text Shader" && draw.width > 0 && draw.Overlaps(590, 195, 740, 235))
                tints.insert(draw.tint);
        return tints;
    }
};
} // namespace

// By day no star is drawn; by night the stars stand over the menu's view, which the camera has moved
// up into, and over the run's after the tap on play. The clock's text reads dark by day and light at
// night.
TEST_F(SkyDomePlayerRun, TheStarsAndTheClocksTextFollowTheTimeOfDay)
{
    struct Case
    {
        int tap;
        int menu, run; // a frame in the menu and one in the run
        bool night;
        uint32_t clockTint;
    };
    const Case cases[] = {{20, 18, 40, false, 0x000000CC}, {520, 515, 540, true, 0xFFFFFF99}};
    for (const Case& at : cases)
    {
        SCOPED_TRACE(at.night ? "by night" : "by day");
        const ChildRun run = Play(std::to_string(at.tap) + " tap 187 483\n", at.run + 1,
                                  std::to_string(at.menu) + "," + std::to_string(at.run));
        std::map<int, std::vector<TracedDraw>> frames = game_test::DrawsByFrame(run.output);
        for (int frame : {at.menu, at.run})
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const std::vector<TracedDraw>& draws = frames[frame];
            ASSERT_FALSE(draws.empty());
            const size_t stars = game_test::CellsShown(draws, "Stars/");
            if (at.night)
                EXPECT_GE(stars, 4u) << game_test::Describe(draws, "Stars/");
            else
                EXPECT_EQ(0u, stars) << game_test::Describe(draws, "Stars/");
            EXPECT_EQ(0u, game_test::CellsShown(draws, "Stars/Glow")) << "the sun is out of view";
        }
        const std::set<uint32_t> clock = ClockTextTints(frames[at.run]);
        EXPECT_EQ(1u, clock.count(at.clockTint)) << "the clock's text";
        EXPECT_EQ(0u, clock.count(at.night ? 0x000000CC : 0xFFFFFF99)) << "the clock's text";
    }
}

// The first run starts at night and ends in the pit; the results' menu button reloads the scenes
// (the first time after the Game Center question), and the second run is still at night: the sky
// took its time of day back from the first scene's keeper instead of starting in the afternoon.
TEST_F(SkyDomePlayerRun, TheNightGoesOnOverTheReloadBetweenTwoRuns)
{
    const ChildRun run =
        Play("520 tap 187 483\n660 tap 187 583\n670 tap 187 623\n680 tap 187 333\n720 tap 187 483\n", 761,
             "740,760");
    const std::string log = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(2u, test_support::CountOf(log, "GameState Playing\n")) << log;
    EXPECT_EQ(1u, test_support::CountOf(log, "Destroying a duplicate singleton: Sky State\n")) << log;
    std::map<int, std::vector<TracedDraw>> frames = game_test::DrawsByFrame(run.output);
    for (int frame : {740, 760})
        EXPECT_GE(game_test::CellsShown(frames[frame], "Stars/"), 4u)
            << "frame " << frame << ": " << game_test::Describe(frames[frame], "Stars/");
}
#endif
