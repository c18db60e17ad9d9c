// The canvas UI demo scene in the built Player: the module loads from Data/Managed with the scene's
// assemblies, an input source takes charge and runs from the next frame, selection and a click
// reach the handler components, callback rows from scene data run only where they name a public
// method, the will-render notification raised by hand runs the queued stages in order, and colour
// transitions in unscaled time finish while the time scale is 0.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIDemoPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("ui-demo");
        BuildBundle(VELTO_UI_TEST_CONTENT_DIR "/UIDemoScene", VELTO_UI_ENGINE_DLL,
                    {VELTO_UI_MODULE_DLL, VELTO_UI_DEMO_DLL});
    }
};
} // namespace

TEST_F(UIDemoPlayerRun, EventsStagesAndTransitionsRunInThePlayer)
{
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "30", "--fixed-dt", "0.02", "--screen", "320x480@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    const std::vector<std::string> lines = LinesWith(run.output, "ui: ");
    auto at = [&lines](const std::string& start) -> int
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, start.size(), start) == 0)
                return int(i);
        return -1;
    };
    // Parent before child after the depth sort, layout stages before the graphic ones.
    EXPECT_NE(-1, at("stages Panel:BeforeLayout Button:BeforeLayout Panel:LayoutPass Button:LayoutPass "
                     "Panel:AfterLayout Button:AfterLayout Button:BeforeRender Button:FinalBeforeRender"))
        << run.output;

    // The source runs from the frame after its activation; then the select and the click arrive.
    const int activated = at("source activated at frame ");
    const int runs = at("source runs from frame ");
    ASSERT_NE(-1, activated) << run.output;
    ASSERT_NE(-1, runs) << run.output;
    const int activatedFrame =
        std::stoi(lines[size_t(activated)].substr(std::string("source activated at frame ").size()));
    const int runFrame = std::stoi(lines[size_t(runs)].substr(std::string("source runs from frame ").size()));
    EXPECT_EQ(activatedFrame + 1, runFrame);
    EXPECT_LT(runs, at("selected Button")) << run.output;
    EXPECT_LT(at("selected Button"), at("row clicked Button")) << run.output;

    // The row naming a private method was refused, by name, and never ran.
    EXPECT_EQ(std::string::npos, run.output.find("hidden method ran")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "Refused to bind method 'Hidden' on UIDemo.DemoHandler"))
        << run.output;

    // At time scale 0 the unscaled transition begun in frame 3 reaches its end in its fifth step (0.1 s at
    // 0.02 s a frame, seen by the next Update); the scaled one stays at its start colour.
    EXPECT_NE(-1, at("unscaled transition done at frame 8 after 5 steps")) << run.output;
    EXPECT_NE(-1, at("scaled transition at frame 20 shows rgba(1.000, 0.000, 0.000, 1.000)")) << run.output;
    // Begun again a frame later, the first stopped after its one step; the second ran to its end (six
    // steps of 0.02 s until the sum reaches 0.1, then the end).
    EXPECT_NE(-1, at("restarted transition: first 1 steps, second 7 steps")) << run.output;

    // A disposed object leaves its parent at once and goes with the deferred destruction.
    EXPECT_NE(-1, at("disposed object detached True, still there True")) << run.output;
    EXPECT_NE(-1, at("disposed object gone True, children left 1")) << run.output;
}

// The device flags that canvas text entry and scaling read: the screen's dots per inch in place of
// the device model's, and a device without its on-screen keyboard.
TEST_F(UIDemoPlayerRun, DpiAndOnScreenKeyboardFlagsReachScripts)
{
    const ChildRun plain = RunPlayer({"-batchmode", "--frames", "2"});
    ASSERT_EQ(0, plain.status) << plain.output;
    EXPECT_NE(std::string::npos, plain.output.find("ui: screen dpi 326, on-screen keyboard True"))
        << plain.output;
    const ChildRun flagged =
        RunPlayer({"-batchmode", "--frames", "2", "--dpi", "200", "--no-onscreen-keyboard"});
    ASSERT_EQ(0, flagged.status) << flagged.output;
    EXPECT_NE(std::string::npos, flagged.output.find("ui: screen dpi 200, on-screen keyboard False"))
        << flagged.output;
}

TEST(UIModuleBundle, TheBuiltDataFolderHoldsTheModule)
{
    const std::string player = VELTO_PLAYER_PATH;
    struct stat info = {};
    EXPECT_EQ(
        0, stat((player.substr(0, player.rfind('/')) + "/Data/Managed/VeltoEngine.UI.dll").c_str(), &info));
}
#endif
