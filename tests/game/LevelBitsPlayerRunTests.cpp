// The built Player runs the level bits scene: offscreen deactivators wait 4 s before their first check,
// and a mirrored camera shows its picture the other way round. The shipped game's level pieces around
// the first wide pit: a critter lying down before it, a pennant on its rope and the rider's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class LevelBitsPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-level-bits");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/LevelBitsScene", VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_P(LevelBitsPlayerRun, DeactivatorsWaitFourSecondsAndTheMirrorFlipsThePicture)
{
    const std::string shot = Home() + "/mirror.png";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "250", "--fixed-dt", "0.0166667", "--gles",
                                    std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(
        1u, test_support::CountOf(run.output, "level bits: frame 235: passed active True, ahead active True"))
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output,
                                        "level bits: frame 245: passed active False, ahead active True"))
        << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;

    // Red was drawn on the left: mirrored, it shows on the right.
    const std::vector<int> left = test_support::PixelAt(shot, 16, 32);
    const std::vector<int> right = test_support::PixelAt(shot, 48, 32);
    ASSERT_EQ(4u, left.size()) << shot;
    ASSERT_EQ(4u, right.size()) << shot;
    EXPECT_TRUE(left[0] < 40 && left[1] > 200) << left[0] << "," << left[1] << "," << left[2];
    EXPECT_TRUE(right[0] > 200 && right[1] < 40) << right[0] << "," << right[1] << "," << right[2];
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, LevelBitsPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Gles" + std::to_string(info.param); });
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace
{
class RopeRidePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("rope-ride"); }
};

// The frame of the first "Sound ID ..." line of `id` at or after frame `from`; -1 when there is none.
int SoundFrame(const std::string& output, const std::string& id, int from = 0)
{
    for (const std::string& line : test_support::LinesWith(output, "Sound " + id + " clip "))
    {
        const int frame = std::atoi(line.substr(line.rfind(' ') + 1).c_str());
        if (frame >= from)
            return frame;
    }
    return -1;
}

// The visible draws of `cell` in one traced frame, of the object named `object` when one is given.
std::vector<game_test::TracedDraw> CellDraws(const std::map<int, std::vector<game_test::TracedDraw>>& frames,
                                             int frame, const std::string& cell,
                                             const std::string& object = "")
{
    std::vector<game_test::TracedDraw> found;
    const auto at = frames.find(frame);
    if (at != frames.end())
        for (const game_test::TracedDraw& d : at->second)
            if (game_test::IsCell(d, cell) && d.Visible() && (object.empty() || d.object == object))
                found.push_back(d);
    return found;
}

// The frame of the last "Sound ID ..." line of `id` before frame `before`; -1 when there is none.
int SoundFrameBefore(const std::string& output, const std::string& id, int before)
{
    int last = -1;
    for (const std::string& line : test_support::LinesWith(output, "Sound " + id + " clip "))
    {
        const int frame = std::atoi(line.substr(line.rfind(' ') + 1).c_str());
        if (frame < before)
            last = frame;
    }
    return last;
}
} // namespace

// tests/game/input/rope-ride.txt plays a fresh profile's tutorial and rides on onto the rope over the
// first wide pit of the ground laid after it. The critters walking on the ground before it lie down
// before the pit while the run goes on, the last as the rider passes it; the rider coming down on the
// rope knocks the pennant hung on it off (its sound, and it leaves its place beside the rope's far
// post); the crash at a crate past the pit throws the rider's pennant off, which comes down on the
// ground with its impact sound.
TEST_F(RopeRidePlayerRun, ACritterLiesDownBeforeTheWidePitAndThePennantsDrop)
{
    std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player",
                                     "--frames",
                                     "4700",
                                     "--fixed-dt",
                                     "0.0166667",
                                     "--input",
                                     VELTO_GAME_PROTO_DIR "/input/rope-ride.txt",
                                     "--home",
                                     Home(),
                                     "--device-id",
                                     "replay-device",
                                     "--trace",
                                     "draws",
                                     "--capture-frames",
                                     "3760,3844,3989,3994,4453"};
    const test_support::ChildRun run = test_support::RunChild(args);
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    const std::map<int, std::vector<game_test::TracedDraw>> frames = game_test::DrawsByFrame(run.output);

    // Counted back from the rider's landing on the rope: the last critter to lie down before it, and
    // before that a critter's steps, its wake and its being seen; the crash comes after the landing.
    const int rope = SoundFrame(output, "rail_landing");
    const int lying = SoundFrameBefore(output, "critter_lie_down", rope);
    const int step = SoundFrameBefore(output, "critter_footstep", lying);
    const int woken = SoundFrameBefore(output, "critter_wake", step);
    const int seen = SoundFrameBefore(output, "critter_notice", woken);
    const int crash = SoundFrame(output, "Hit", rope);
    ASSERT_TRUE(seen > 0 && woken > seen && step > woken && lying > step && rope > lying && crash > rope)
        << output;
    EXPECT_EQ(crash, SoundFrame(output, "run_over", rope)) << "the crash ends the run";
    EXPECT_FALSE(CellDraws(frames, 3760, "Critter/Walk_").empty()) << "walking on at frame 3760";
    EXPECT_FALSE(CellDraws(frames, 3844, "Critter/Lying").empty()) << "lying before the pit at frame 3844";
    EXPECT_EQ(-1, SoundFrame(output, "critter_lie_down", lying + 1)) << "it lies down once, not knocked down";

    // The rope's pennant: knocked at the landing; it leaves its place beside the far post.
    const int knocked = SoundFrame(output, "prop_hit");
    EXPECT_TRUE(knocked >= rope && knocked <= rope + 2) << output;
    EXPECT_EQ(1u, test_support::LinesWith(output, "Sound prop_hit clip ").size()) << output;
    const std::vector<game_test::TracedDraw> hanging = CellDraws(frames, 3989, "Props/Flag");
    const std::vector<game_test::TracedDraw> dropped = CellDraws(frames, 3994, "Props/Flag");
    const std::vector<game_test::TracedDraw> postThen = CellDraws(frames, 3989, "Props/Fence", "Post Sprite");
    const std::vector<game_test::TracedDraw> postNow = CellDraws(frames, 3994, "Props/Fence", "Post Sprite");
    ASSERT_TRUE(hanging.size() == 1 && dropped.size() == 1 && !postThen.empty() && !postNow.empty())
        << run.output;
    const float fallen = (dropped[0].CentreY() - postNow.back().CentreY()) -
                         (hanging[0].CentreY() - postThen.back().CentreY());
    EXPECT_GT(fallen, 5.0f) << "the pennant drops below where it hung";

    // The rider's pennant: not drawn before the crash, thrown off at it, down on the ground later.
    EXPECT_TRUE(CellDraws(frames, 3844, "Props/Flag").empty());
    EXPECT_EQ(1u, CellDraws(frames, 4453, "Props/Flag").size())
        << "thrown off at the crash (frame " << crash << ")";
    const int impact = SoundFrame(output, "object_impact", crash);
    EXPECT_TRUE(impact > crash + 30 && impact < crash + 240) << output;
    EXPECT_EQ(1u, test_support::LinesWith(output, "Sound object_impact clip ").size()) << output;
}
#endif
