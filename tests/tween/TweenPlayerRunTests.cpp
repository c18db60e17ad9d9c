// The built Player on a bundle of its own, frame-exact: the demo scene starts a move with an ease,
// a ping-pong scale of three passes, a delayed call and an option-table move, prints the cube's x
// each frame, and loads the level again at frame 30.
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

class TweenPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("tween-run");
        BuildBundle(VELTO_TWEEN_TEST_CONTENT_DIR "/TweenScene", VELTO_ENGINE_DLL,
                    {VELTO_TWEEN_DLL, VELTO_TWEEN_SCENE_DLL});
    }
};

TEST_F(TweenPlayerRun, TweensRunFrameByFrameAndSurviveALevelLoad)
{
    const ChildRun run = RunPlayer({"--frames", "120", "--fixed-dt", "0.02", "--screen", "64x64@1"});
    ASSERT_EQ(0, run.status) << run.output;

    // Slots 0 to 3 in start order, generation 1.
    EXPECT_EQ(std::vector<std::string>{"65536"}, LinesWith(run.output, "move id: "));
    EXPECT_EQ(std::vector<std::string>{"65537"}, LinesWith(run.output, "scale id: "));
    EXPECT_EQ(std::vector<std::string>{"65538"}, LinesWith(run.output, "call id: "));
    EXPECT_EQ(std::vector<std::string>{"65539"}, LinesWith(run.output, "option id: "));
    EXPECT_EQ(std::vector<std::string>{"~TweenEngine flags 13"}, LinesWith(run.output, "holder: "));

    // x rises to 10 and stays there; "done" comes once, the frame x first reads 10.
    const std::vector<std::string> xs = LinesWith(run.output, "x: ");
    ASSERT_EQ(120u, xs.size()) << run.output;
    double previous = -1.0;
    int firstAtEnd = -1;
    for (const std::string& line : xs)
    {
        const int frame = std::stoi(line.substr(0, line.find(' ')));
        const double x = std::stod(line.substr(line.find(' ') + 1));
        EXPECT_GE(x, previous) << line;
        EXPECT_LE(x, 10.0) << line;
        if (x == 10.0 && firstAtEnd < 0)
            firstAtEnd = frame;
        previous = x;
    }
    EXPECT_EQ(10.0, previous);
    EXPECT_GT(firstAtEnd, 45);
    EXPECT_LT(firstAtEnd, 56);
    EXPECT_EQ(1u, CountOf(run.output, "\ndone\n")) << run.output;

    EXPECT_EQ(1u, LinesWith(run.output, "called after: frame ").size());
    // Forward, backward, forward.
    EXPECT_EQ(std::vector<std::string>{"2"}, LinesWith(run.output, "scale done: "));
    EXPECT_EQ(std::vector<std::string>{"5"}, LinesWith(run.output, "option move done: y "));

    // The load leaves one engine on its hidden holder; the delayed tween of a destroyed object
    // ends without its completion.
    EXPECT_EQ(std::vector<std::string>{"same holder True engines 1 flags 13"},
              LinesWith(run.output, "level loaded: "));
    EXPECT_EQ(0u, CountOf(run.output, "doomed done"));
    EXPECT_EQ(0u, CountOf(run.output, "Exception"));
}
} // namespace
#endif
