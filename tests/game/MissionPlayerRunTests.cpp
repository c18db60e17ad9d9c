// The built Player runs the mission board on a mission set read from XML: a coin mission's 10 s
// window runs out and its progress falls back, a pickup sequence completes with its banner, and a
// second banner asked for while paused waits for the first on unscaled time.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class MissionPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-missions");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(std::string(VELTO_GAME_CONTENT_DIR "/MissionScene"), VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_F(MissionPlayerRun, AWindowRunsOutASequenceShowsItsBannerAndAPausedBannerWaitsItsTurn)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "200", "--fixed-dt", "0.1"});
    ASSERT_EQ(0, run.status) << run.output;
    // Frame N runs at N / 10 s. The coin window starts with the first 3 coins in frame 2 and ends
    // 10 s later; a manual mission is done as its set becomes active.
    const std::vector<std::string> missions = {
        "read 3 missions", "round trip equal", "1 Coins",   "1 Chain",
        "1 Rate (done)",   "2 Coins 60%",      "101 Coins", "120 Chain (done)",
    };
    EXPECT_EQ(missions, LinesWith(run.output, "mission: ")) << run.output;
    // The game is paused from frame 121: the banners' waits run on unscaled time all the same, and the
    // second banner takes its turn only once the first has moved in, held and moved out.
    const std::vector<std::string> banners = {
        "120 Chain at 12.0 busy True",
        "142 free at 14.2",
        "143 Paused at 14.3 busy True",
        "165 free at 16.5",
        "done, busy False, missions in the run 1",
    };
    EXPECT_EQ(banners, LinesWith(run.output, "banner: ")) << run.output;
    // The scene has neither chain sounds nor a fly-in rig.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"the chain sound list is empty", "no IntroRig to fly in"}))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Mission XML")) << run.output;
}
#endif
