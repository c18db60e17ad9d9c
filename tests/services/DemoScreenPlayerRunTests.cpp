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
    void SetUp() override { Prepare("GameCenterDemoScene"); }

    void Prepare(const std::string& scene)
    {
        MakeSandbox("demo-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/" + scene, VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
        std::ofstream(Home() + "/Library/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
               "<key>alias</key><string>Tester</string></dict>"
               "<key>leaderboards</key><array><dict><key>category</key><string>lb1</string>"
               "<key>title</key><string>Board One</string></dict></array></dict></plist>\n";
    }
};

class iCloudDemoScreenPlayerRun : public DemoScreenPlayerRun
{
protected:
    void SetUp() override { Prepare("iCloudDemoScene"); }
};

class TwitterDemoScreenPlayerRun : public DemoScreenPlayerRun
{
protected:
    void SetUp() override { Prepare("TwitterDemoScene"); }
};

class FacebookDemoScreenPlayerRun : public DemoScreenPlayerRun
{
protected:
    void SetUp() override { Prepare("FacebookDemoScene"); }
};

class SharingDemoScreenPlayerRun : public DemoScreenPlayerRun
{
protected:
    void SetUp() override { Prepare("SharingDemoScene"); }
};

// Two quick taps in the middle of the screen.
std::string DoubleTap(int frame)
{
    const std::string at = " 0 160 400\n";
    return std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at +
           std::to_string(frame + 2) + " down" + at + std::to_string(frame + 3) + " up" + at;
}

// A press of the button in column x (80 left, 240 right) and row (from 0) at frame.
std::string Press(int frame, int x, int row)
{
    const std::string at = " 0 " + std::to_string(x) + " " + std::to_string(25 + 30 * row) + "\n";
    return std::to_string(frame) + " down" + at + std::to_string(frame + 2) + " up" + at;
}
} // namespace

// On a 320x480 screen the buttons are 30 high, stacked from y 10 in columns from x 10 and x 165; a
// frame is 0.05 s.
TEST_F(DemoScreenPlayerRun, ButtonsRunOperationsAndADoubleTapShowsTheConsole)
{
    const std::string taps = "10 down 0 80 25\n12 up 0 80 25\n"     // Get Player Alias
                             "20 down 0 240 55\n22 up 0 240 55\n"   // Load Leaderboard Titles
                             "30 down 0 240 115\n32 up 0 240 115\n" // Report Score
                             "40 down 0 160 400\n41 up 0 160 400\n42 down 0 160 400\n43 up 0 160 400\n"
                             "50 down 0 80 25\n52 up 0 80 25\n" // under the console: nothing
                             "60 down 0 160 400\n61 up 0 160 400\n62 down 0 160 400\n63 up 0 160 400\n"
                             "70 down 0 80 25\n72 up 0 80 25\n"; // Get Player Alias again
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "90", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "playerDidAuthenticate\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "categoriesDidLoad\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "<Leaderboard> category: lb1, title: Board One\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Reporting a score to lb1\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "reportScoreDidFinish: lb1\n")) << run.output;
    EXPECT_EQ(2u, CountOf(run.output, "Player alias: Tester\n")) << run.output;
}
TEST_F(iCloudDemoScreenPlayerRun, ButtonsDriveThePreferencesAndTheDocumentStore)
{
    const std::string taps = Press(10, 80, 2) + Press(20, 80, 3) + Press(30, 240, 2) + Press(40, 240, 3) +
                             Press(50, 240, 1) + Press(60, 240, 4) + Press(70, 240, 1) + Press(80, 240, 1) +
                             Press(90, 80, 0);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "100", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    const char* const lines[] = {
        "int: 29, string: a demo string, bool: True, float: 2.5\n",
        "\"level\": 4",
        "document: other demo text\n",
        "in the cloud: True, downloaded: False\n",
        "synchronize: True\n",
        "<iCloudDocument> filename: demo-document.txt, isDownloaded: False",
    };
    for (const char* line : lines)
        EXPECT_EQ(1u, CountOf(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(2u, CountOf(run.output, "wrote demo-document.txt: True\n")) << run.output;
    // Before the eviction and once the download asked for has arrived.
    EXPECT_EQ(2u, CountOf(run.output, "in the cloud: True, downloaded: True\n")) << run.output;
    EXPECT_EQ("other demo text",
              test_support::ReadAll(Home() + "/Library/iCloud/Documents/demo-document.txt"));
}

TEST_F(TwitterDemoScreenPlayerRun, ButtonsRunTheFacadeAndTheLoggerLogsTheAnswers)
{
    const std::string taps = Press(10, 80, 1) + // Login before the initialisation: still answered
                             Press(20, 80, 0) + Press(30, 80, 4) + Press(40, 240, 0) + Press(50, 240, 1) +
                             Press(60, 240, 2) + DoubleTap(70) + Press(76, 80, 4) + DoubleTap(82) +
                             Press(90, 80, 3);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "100", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Successfully logged in to Twitter: emulated_user\n")) << run.output;
    // Once before the console opens; the press under the console does nothing.
    EXPECT_EQ(1u, CountOf(run.output, "Twitter user name: emulated_user\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "\"status\": \"Posted from the demo at ")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "image file does not exist at path: ")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "\"screen_name\": \"example\"")) << run.output;
    // The post with the missing image is only logged by the native side.
    EXPECT_EQ(2u, CountOf(run.output, "requestSucceeded\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Twitter logged in: True\n")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "dummy")) << "the consumer credentials are never logged";
}

TEST_F(SharingDemoScreenPlayerRun, TheShareButtonsOpenTheSheetAtTheTouch)
{
    const std::string taps = Press(10, 80, 0) + Press(20, 80, 2);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "40", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Share sheet (emulated): 2 items (text, link)\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "Share sheet (emulated): 2 items (file, text)\n")) << run.output;
    EXPECT_EQ(2u, CountOf(run.output, "sharing finished with activity type: ")) << run.output;
}

// The posting buttons replace the note once the publish permissions are held, which moves the
// dialog button of the right column to row 4.
TEST_F(FacebookDemoScreenPlayerRun, TheReauthorizationShowsThePostingButtons)
{
    const std::string taps = Press(10, 80, 1) + Press(20, 80, 5) + Press(30, 80, 2) + Press(40, 240, 4);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "50", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    const char* const lines[] = {
        "Successfully logged in to Facebook\n",
        "publish_stream held: False, publish_actions held: False\n",
        "access token: ... (2 characters)\n",
        "reauthorizationSucceeded\n",
        "publish_stream held: True, publish_actions held: True\n",
        "dialogCompletedWithUrl: fbconnect://success?dialog=stream.publish\n",
    };
    for (const char* line : lines)
        EXPECT_EQ(1u, CountOf(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "T1\n")) << "the session token stays off the screen";
}
#endif
