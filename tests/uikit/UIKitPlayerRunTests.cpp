// The toolkit's demo scene in the built Player on both API levels: a soft-clipped panel of quads
// under a pixel camera and a UI root over a grid of 200 quads in one material. stdout carries what
// the kit made (batches, render queues, vertex counts, the root's height); the screenshot shows the
// quads cut by the clip rectangle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

class UIKitDemoPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("uikit-demo"); }

    void Build(const std::string& scene)
    {
        BuildBundle(scene, VELTO_UIKIT_ENGINE_DLL, {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    }

    // The demo scene with the player started in landscape (orientation 3), written into the sandbox.
    std::string LandscapeScene()
    {
        const std::string folder = m_Folder + "/landscape";
        std::string records =
            test_support::ReadAll(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitDemoScene/mainData.records");
        const std::string settings = "targetGlesGraphics = -1\n";
        const size_t at = records.find(settings);
        EXPECT_NE(std::string::npos, at);
        if (at != std::string::npos)
            records.insert(at + settings.size(), "    defaultScreenOrientation = 3\n");
        EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream(folder + "/mainData.records") << records;
        return folder;
    }
};
} // namespace

TEST_P(UIKitDemoPlayerRun, ClippedQuadsAndAGridInOneDrawCall)
{
    Build(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitDemoScene");
    const std::string shot = m_Folder + "/demo.png";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "4", "--screen", "320x480@1", "--gles",
                                    std::to_string(GetParam()), "--trace", "passes", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;
    EXPECT_EQ(std::string::npos, out.find("UIDrawBatch:")) << out;

    // The clipped panel draws the two quads that reach into its rectangle (the third lies outside
    // it) in its one-level soft-clip variant; the grid's 200 quads are one batch of 800 vertices.
    // Both panels have depth 0, so they are ordered by instance id, the later-made grid first.
    EXPECT_NE(std::string::npos, out.find("uikit batches active=2 pooled=0\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find("uikit panel \"Clipped Panel\" members=3 batches=1 clip=(0, 100, 100, 50)\n"
                       "  batch 0 queue=3001 widgets=2 vertices=8 shader=Hidden/UIKit/Colored 1 mesh=8\n"))
        << out;
    EXPECT_NE(std::string::npos,
              out.find("uikit panel \"Grid Panel\" members=200 batches=1 clip=(0, 0, 160, 240)\n"
                       "  batch 0 queue=3000 widgets=200 vertices=800 shader=UIKit/Colored"))
        << out;
    EXPECT_NE(std::string::npos, out.find("uikit root activeHeight=480 adjustment=1 scale=0.004166667\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("uikit pixel camera size=240\n")) << out;

    // One draw call per camera and frame: the root camera's 200 widgets in one.
    const std::string rootPasses = "passes camera=\"Root Camera\" list=transparent count=";
    EXPECT_EQ(4u, test_support::CountOf(out, rootPasses + "1 ")) << out;
    EXPECT_EQ(4u, test_support::CountOf(out, rootPasses)) << out;
    EXPECT_EQ(4u, test_support::CountOf(out, "passes camera=\"Pixel Camera\" list=transparent count=1 "))
        << out;

    const std::vector<int> grey = PixelAt(shot, 160, 20);
    ASSERT_EQ(grey, (std::vector<int>{128, 128, 128, 255}));
    const std::vector<int> red = {255, 0, 0, 255};
    const std::vector<int> blue = {0, 0, 255, 255};
    EXPECT_EQ(PixelAt(shot, 160, 140), red) << "the wide quad inside the clip rectangle";
    EXPECT_EQ(PixelAt(shot, 40, 140), grey) << "cut on the left";
    EXPECT_EQ(PixelAt(shot, 280, 140), grey) << "cut on the right";
    EXPECT_EQ(PixelAt(shot, 70, 100), blue) << "the corner quad's part inside";
    EXPECT_EQ(PixelAt(shot, 50, 100), grey) << "its part left of the rectangle";
    EXPECT_EQ(PixelAt(shot, 70, 80), grey) << "its part above";
    EXPECT_EQ(PixelAt(shot, 160, 280), grey) << "the quad outside the rectangle";
    EXPECT_EQ(PixelAt(shot, 10, 450), (std::vector<int>{0, 255, 0, 255})) << "the grid's first cell";
    EXPECT_EQ(PixelAt(shot, 17, 450), grey) << "between cells";
}

// The demo drawing with the built-in sprite shader: its clipping variants come with the built-in
// resources, found by their names, so the clipped panel is cut with no error.
TEST_P(UIKitDemoPlayerRun, TheBuiltInResourcesCarryTheClippingVariants)
{
    std::string records =
        test_support::ReadAll(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitDemoScene/mainData.records");
    const std::pair<std::string, std::string> swaps[] = {
        {"{ first = @70, second = \"UIKit/Colored\" },", "{ first = @1:10753, second = \"UIKit/Colored\" },"},
        {"{ first = @71, second = \"Hidden/UIKit/Colored 1\" },",
         "{ first = @1:10900, second = \"Hidden/Sprites/Default 1\" },"},
    };
    for (const auto& swap : swaps)
    {
        const size_t at = records.find(swap.first);
        ASSERT_NE(std::string::npos, at) << swap.first;
        records.replace(at, swap.first.size(), swap.second);
    }
    const std::string folder = m_Folder + "/builtin";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    std::ofstream(folder + "/mainData.records") << "external \"Library/velto default resources\"\n"
                                                << records;
    Build(folder);
    const std::string shot = m_Folder + "/builtin.png";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "4", "--screen", "320x480@1", "--gles",
                                    std::to_string(GetParam()), "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("UIDrawBatch:")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("widgets=2 vertices=8 shader=Hidden/Sprites/Default 1 mesh=8\n"))
        << run.output;
    const std::vector<int> grey = {128, 128, 128, 255};
    EXPECT_EQ(PixelAt(shot, 160, 140), (std::vector<int>{255, 0, 0, 255})) << "the wide quad inside the clip";
    EXPECT_EQ(PixelAt(shot, 40, 140), grey) << "cut on the left";
    EXPECT_EQ(PixelAt(shot, 280, 140), grey) << "cut on the right";
    EXPECT_EQ(PixelAt(shot, 70, 80), grey) << "the corner quad's part above";
}

// The scale root's height and the pixel camera's size follow the player's screen.
TEST_P(UIKitDemoPlayerRun, RootHeightAndPixelCameraFollowTheScreen)
{
    Build(LandscapeScene());
    const std::pair<const char*, const char*> cases[] = {
        {"2048x1536@1",
         "uikit root activeHeight=1536 adjustment=1 scale=0.001302083\nuikit pixel camera size=768\n"},
        {"2732x2048@1", "uikit root activeHeight=1536 adjustment=0.75 scale=0.001302083\n"},
        {"320x240@1", "uikit root activeHeight=320 adjustment=1.333333 scale=0.00625\n"},
        {"1024x768@1",
         "uikit root activeHeight=768 adjustment=1 scale=0.002604167\nuikit pixel camera size=384\n"},
    };
    for (const auto& c : cases)
    {
        const ChildRun run = RunPlayer(
            {"-batchmode", "--frames", "4", "--screen", c.first, "--gles", std::to_string(GetParam())});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.second)) << c.first << "\n" << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitDemoPlayerRun, ::testing::Values(2, 3));
#endif
