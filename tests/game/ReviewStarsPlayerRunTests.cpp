// The shipped mission review shows the stars of missions seen in earlier reviews apart from the
// ones still to earn: as the review comes up, each star of a mission already seen is drawn strong
// (black at 0.8) and each other faint (black at 0.2), before the new star pops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class ReviewStarsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("review-stars"); }
};
} // namespace

TEST_F(ReviewStarsPlayerRun, StarsOfMissionsSeenBeforeAreDrawnStrongAndTheOthersFaint)
{
    // seen before -> the stars' tints in order, as the review opens (frame 600)
    struct Case
    {
        const char* slots;
        std::vector<uint32_t> tints;
    };
    const uint32_t strong = 0x000000CC, faint = 0x00000033;
    for (const Case& c :
         {Case{"ProgressSlot1: -2\nProgressSlot2: -2\nProgressSlot3: -1\n", {strong, strong, faint}},
          Case{"ProgressSlot1: -2\nProgressSlot2: -1\n", {strong, faint, faint}}})
    {
        SCOPED_TRACE(c.slots);
        const std::string home = m_Folder + "/home";
        ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "stars-device",
                                           std::string("Stat49: 1\n") + c.slots, error))
            << error;
        // Only the stars' tints and order are read: the default screen's points at scale 1 do.
        const ChildRun run = test_support::RunChild(
            {VELTO_GAME_APP_DIR "/Player", "--frames", "600", "--fixed-dt", "0.0166667", "--input",
             VELTO_GAME_PROTO_DIR "/input/mission-review.txt", "--home", home, "--device-model", "iPhone7,2",
             "--device-id", "stars-device", "--trace", "draws", "--screen", "375x667@1"});
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        ASSERT_NE(std::string::npos, output.find("GameState MissionReview")) << output;
        std::vector<game_test::TracedDraw> stars;
        for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output))
            if (draw.object == "Review Star")
                stars.push_back(draw);
        ASSERT_EQ(3u, stars.size()) << output;
        std::sort(stars.begin(), stars.end(),
                  [](const game_test::TracedDraw& a, const game_test::TracedDraw& b) { return a.x < b.x; });
        std::vector<uint32_t> tints;
        for (const game_test::TracedDraw& star : stars)
            tints.push_back(star.tint);
        EXPECT_EQ(c.tints, tints);
    }
}
#endif
