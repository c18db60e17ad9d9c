// The Game Center demo screen in the built Player, driven by injected taps: its buttons call the
// binding, the emulation answers, the event logger logs, and a double tap swaps the columns for
// the log console.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_support::ChildRun;
using test_support::CountOf;

namespace
{
class DemoScreenPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("demo-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/GameCenterDemoScene", VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
        std::ofstream(Home() + "/Library/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
               "<key>alias</key><string>Tester</string></dict>"
               "<key>leaderboards</key><array><dict><key>category</key><string>lb1</string>"
               "<key>title</key><string>Board One</string></dict></array></dict></plist>\n";
    }
};
} // namespace

// On a 320x480 screen the buttons are 30 high, stacked from y 10 in columns from x 10 and x 165; a
// frame is 0.05 s.
TEST_F(DemoScreenPlayerRun, ButtonsRunOperationsAndADoubleTapShowsTheConsole)
{
    const std::string taps = "10 down 0 80 25\n12 up 0 80 25\n"       // Get Player Alias
                             "20 down 0 240 55\n22 up 0 240 55\n"     // Load Leaderboard Titles
                             "30 down 0 240 115\n32 up 0 240 115\n"   // Report Score
                             "40 down 0 160 400\n41 up 0 160 400\n42 down 0 160 400\n43 up 0 160 400\n"
                             "50 down 0 80 25\n52 up 0 80 25\n"       // under the console: nothing
                             "60 down 0 160 400\n61 up 0 160 400\n62 down 0 160 400\n63 up 0 160 400\n"
                             "70 down 0 80 25\n72 up 0 80 25\n";      // Get Player Alias again
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "90", "--fixed-dt", "0.05", "--screen", "320x480@1",
                                    "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "playerDidAuthenticate\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "categoriesDidLoad\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "<Leaderboard> category: lb1, title: Board One\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Reporting a score to lb1\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "reportScoreDidFinish: lb1\n")) << run.output;
    EXPECT_EQ(2u, CountOf(run.output, "Player alias: Tester\n")) << run.output;
}
#endif
