// Screens that meet the player only in passing, in the shipped game, each a Player child on the built
// Data: the share's wait over the results, shown from the frame after the screenshot is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class PlacesPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("places"); }
};

// The share wait's box and bar in one traced frame: the box's alpha (0 when it is not drawn) and the
// width of the bar's fill (0 when it is not drawn).
struct ShareWaitSeen
{
    unsigned boxAlpha = 0;
    float barWidth = 0;
    unsigned dimmerAlpha = 0;
};

ShareWaitSeen ShareWaitIn(const std::vector<game_test::TracedDraw>& draws)
{
    ShareWaitSeen seen;
    for (const game_test::TracedDraw& d : draws)
    {
        if (d.material != "[UIKit] Share Wait" || !d.Visible())
            continue;
        // The box's corner pieces and the bar sit round the screen's middle; the dimmer covers it all.
        if (game_test::IsCell(d, "UIAtlas/PopupBox") && seen.boxAlpha < (d.tint & 0xFF))
            seen.boxAlpha = d.tint & 0xFF;
        if (game_test::IsCell(d, "UIAtlas/BarFull") && d.width < 750 && d.Overlaps(150, 600, 600, 740))
            seen.barWidth = d.width;
        if (game_test::IsCell(d, "UIAtlas/BarFull") && d.width >= 750 && seen.dimmerAlpha < (d.tint & 0xFF))
            seen.dimmerAlpha = d.tint & 0xFF;
    }
    return seen;
}
} // namespace

// The results' share button at frame 620 (tests/game/input/results-share.txt): the frame of the tap
// takes the screenshot with no trace of the wait; from the next frame a box fades in over the dimmed
// results, its bar filling over the 0.2 s the share waits at the least, and once the share sheet has
// the post the box fades out again.
TEST_F(PlacesPlayerRun, TheSharesWaitShowsItsBoxAndFillingBarOnlyAfterTheScreenshot)
{
    // The share sheet gets a screenshot the game takes: every frame is drawn.
    const test_support::DrawEveryFrame drawn;
    const std::string home = m_Folder + "/share";
    std::string error;
    std::vector<std::string> args = game_test::TutorialDoneArgs(home, error);
    ASSERT_FALSE(args.empty()) << error;
    std::string frames;
    for (int f = 600; f <= 700; ++f)
        frames += (frames.empty() ? "" : ",") + std::to_string(f);
    args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", "700", "--fixed-dt", "0.0166667"});
    args.insert(args.end(), {"--input", std::string(VELTO_GAME_PROTO_DIR) + "/input/results-share.txt",
                             "--trace", "draws", "--capture-frames", frames, "--frame-sleep", "10"});
    const ChildRun run = test_support::RunChild(args);
    ASSERT_EQ(0, run.status) << game_test::WithoutDrawTrace(run.output);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
    ASSERT_EQ(1u, test_support::LinesWith(run.output, "Share sheet: Twitter post").size())
        << game_test::WithoutDrawTrace(run.output);

    const std::map<int, std::vector<game_test::TracedDraw>> traced = game_test::DrawsByFrame(run.output);
    int first = 0, fullest = 0;
    float lastWidth = 0;
    unsigned strongest = 0, darkest = 0;
    for (const auto& frame : traced)
    {
        const ShareWaitSeen seen = ShareWaitIn(frame.second);
        if (seen.boxAlpha == 0)
            continue;
        if (first == 0)
            first = frame.first;
        EXPECT_GE(seen.barWidth, lastWidth) << "frame " << frame.first << ": the bar only fills";
        lastWidth = seen.barWidth;
        darkest = std::max(darkest, seen.dimmerAlpha);
        if (seen.boxAlpha > strongest)
        {
            strongest = seen.boxAlpha;
            fullest = frame.first;
        }
    }
    // The tap (down at 620, up at 621) shares on its release; the frame after it is the first with the box.
    EXPECT_EQ(623, first) << "the wait's box first shows the frame after the screenshot's";
    EXPECT_GT(strongest, 0x40u) << "the box fades well in";
    EXPECT_GT(darkest, 0x28u) << "the results are seen dimmed behind the box";
    EXPECT_NEAR(360, lastWidth, 0.5) << "the bar fills the box's width";
    // The post arrives when the screenshot's file is written on its thread, a moment of real time later
    // (each frame sleeps, as a device's frames take their time): in the frame
    // whose trace the share sheet's line follows.
    const size_t post = run.output.find("Share sheet: Twitter post");
    int postFrame = 0;
    for (size_t at = run.output.find("draws frame="); at < post; at = run.output.find("draws frame=", at + 1))
        postFrame = std::atoi(run.output.c_str() + at + strlen("draws frame="));
    EXPECT_LE(fullest, postFrame + 1)
        << "the box fades out once the share sheet has the post (frame " << postFrame << ")";
    ASSERT_TRUE(traced.count(700));
    EXPECT_EQ(0u, ShareWaitIn(traced.at(700)).boxAlpha) << "gone by frame 700";
}
#endif
