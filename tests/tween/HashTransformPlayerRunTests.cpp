// The built Player on a bundle of its own, frame-exact at 60 frames a second: transform tweens
// along a path, a scale, a rigid-body move and the camera shake, printed at fixed frames, and a
// tween paused in its delay.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <string>
#include <vector>

#if defined(VELTO_TWEEN_SCENE_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CountOf;
using test_support::LinesWith;

class HashTransformPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("hash-transform-run");
        BuildBundle(VELTO_TWEEN_TEST_CONTENT_DIR "/HashTransformScene", VELTO_ENGINE_DLL,
                    {VELTO_TWEEN_DLL, VELTO_TWEEN_SCENE_DLL});
    }
};

TEST_F(HashTransformPlayerRun, PathScaleBodyAndShakeEndWhereTheyShould)
{
    const std::string shotPath = Home() + "/../transform.png";
    const ChildRun run = RunPlayer({"--frames", "200", "--fixed-dt", "0.016666668", "--screen", "640x480@1",
                                    "--audio", "null", "--screenshot", shotPath});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    // The one-point path is refused once and retired; nothing else is reported.
    EXPECT_EQ(1u, CountOf(run.output, "a path move needs more than one point on: lone")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "HashTweenComponent:")) << run.output;
    EXPECT_EQ(std::vector<std::string>{"6"}, LinesWith(run.output, "launched: "));

    const std::vector<std::string> at = LinesWith(run.output, "at ");
    ASSERT_EQ(6u, at.size()) << run.output;
    // Halfway (frame 30, progress 29/60 of a linear run) the cube is near the path's top point.
    EXPECT_NE(std::string::npos, at[2].find("cube (-0.")) << at[2];
    // The shake is over by frame 45 and leaves the camera exactly unturned.
    EXPECT_NE(std::string::npos, at[3].find("view (0.000, 0.000, 0.000)")) << at[3];
    EXPECT_EQ("90: cube (3.000, 0.000, 0.000) sphere (2.000, 2.000, 2.000) box (4.000, 3.000, 0.000) view "
              "(0.000, 0.000, "
              "0.000) count 1",
              at[4]);
    EXPECT_EQ("200: cube (3.000, 0.000, 0.000) sphere (2.000, 2.000, 2.000) box (4.000, 3.000, 0.000) view "
              "(0.000, 0.000, "
              "0.000) count 0",
              at[5]);
    // Facing its way, the cube turned from the +z default toward +x.
    const std::vector<std::string> yaw = LinesWith(run.output, "cube yaw: ");
    ASSERT_EQ(1u, yaw.size());
    EXPECT_GT(std::stod(yaw[0]), 20.0) << yaw[0];
    EXPECT_LT(std::stod(yaw[0]), 160.0) << yaw[0];

    // Its delay began at frame 1; paused at frame 60 with 61 frames of it left, resumed at 90, it
    // starts at frame 151 and shows its first move two frames later (unpaused: 123; waiting the
    // whole delay again: after the run).
    const std::vector<std::string> waiter = LinesWith(run.output, "waiter moves: ");
    ASSERT_EQ(1u, waiter.size()) << run.output;
    EXPECT_NEAR(153, std::stoi(waiter[0]), 1) << waiter[0];
}
} // namespace
#endif
