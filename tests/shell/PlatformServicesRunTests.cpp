// The built Player on a bundle of its own with the services scene: the real start-up installs the
// Game Center signal flush, the emulation reads its state from the sandbox, the shell answers the
// device bodies, fires local notifications by its clock and pauses the engine for a movie. The
// scene's behaviour prints what it sees frame by frame; the sandbox file shows what was reported.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(VELTO_SERVICE_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;
using test_support::ReadAll;

class PlatformServicesRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("services-run", "Library");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/ServicesScene", VELTO_ENGINE_DLL,
                    {VELTO_SERVICE_SCRIPTS_DLL});
    }

    std::string StatePath() const { return Home() + "/Library/GameCenter.plist"; }
};

// Probe lines carry their frame; the flush's missing-method errors are placed by the probe lines
// around them.
size_t Find(const std::string& output, const std::string& text)
{
    return output.find(text);
}

TEST_F(PlatformServicesRun, SignsInReportsNotifiesPausesForAMovieAndAnswersTheDevice)
{
    std::ofstream(StatePath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
                                  "<key>alias</key><string>Tester</string></dict></dict></plist>\n";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "30"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;

    // The device, in frame 1.
    EXPECT_NE(Find(out, "svc: 1 vertical True\n"), std::string::npos) << out;
    EXPECT_NE(Find(out, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"), std::string::npos) << out;
    EXPECT_EQ(Find(out, "svc: 1 vertical False"), std::string::npos) << out;
    EXPECT_NE(Find(out, "svc: 1 location 1\nsvc: 1 location 1\n"), std::string::npos) << out;
    EXPECT_NE(Find(out, "svc: 1 banner types True False\n"), std::string::npos) << out;
    EXPECT_NE(Find(out, "ADInterstitialAd is not available.\nsvc: 1 interstitial True\n"), std::string::npos)
        << out;
    EXPECT_NE(Find(out, "svc: 1 authorization True True\n"), std::string::npos) << out;
    EXPECT_NE(Find(out, "svc: 1 keyboard 'typed'\nsvc: 1 keyboard ''\n"), std::string::npos) << out;

    // Sign-in completes at the end of a frame, its signal reaches the platform's stored callback on
    // the main thread, then the reports follow.
    const size_t asked = Find(out, "svc: 1 authenticate asked");
    const size_t signal = Find(out, " signal authenticate True\n");
    const size_t signedIn = Find(out, " authenticated True Tester\n");
    const size_t reported = Find(out, " reported\n");
    const size_t scoreSignal = Find(out, " signal score True\n");
    const size_t progressSignal = Find(out, " signal progress True\n");
    ASSERT_NE(asked, std::string::npos) << out;
    ASSERT_NE(signal, std::string::npos) << out;
    ASSERT_NE(signedIn, std::string::npos) << out;
    ASSERT_NE(scoreSignal, std::string::npos) << out;
    ASSERT_NE(progressSignal, std::string::npos) << out;
    EXPECT_LT(asked, signal);
    EXPECT_LT(signedIn, reported);
    EXPECT_LT(reported, scoreSignal);
    EXPECT_LT(scoreSignal, progressSignal);
    // One signal per frame: a probe line of a later frame lies between the two reports' signals.
    const std::string between = out.substr(scoreSignal, progressSignal - scoreSignal);
    EXPECT_NE(between.find("\nsvc: "), std::string::npos) << between;

    // Loaded back, one log line per item before the script hears of them: the achievement, not
    // complete, and the board's top score, each with the date of its report.
    const size_t achievements = Find(out, " achievements 1\n");
    const size_t scores = Find(out, " scores 1\n");
    ASSERT_NE(achievements, std::string::npos) << out;
    ASSERT_NE(scores, std::string::npos) << out;
    const size_t achievementLine = Find(out, "Nr 0: first - 0 - 20");
    const size_t scoreLine = Find(out, "Nr 0: G:7 - 3000000000 - 20");
    EXPECT_LT(achievementLine, achievements) << out;
    EXPECT_LT(scoreLine, scores) << out;
    EXPECT_EQ(out.find(" +0000\n", achievementLine), achievementLine + std::strlen("Nr 0: first - 0 - ") + 19)
        << out;

    // The bridge natives by platform invoke, their answers as messages to "GameCenterManager".
    EXPECT_NE(Find(out, " bridge True Tester\n"), std::string::npos) << out;
    const size_t bridgeReport = Find(out, " reportScoreDidFinish board\n");
    const size_t bridgeScores = Find(out, " retrieveScoresDidLoad [{\"category\":\"board\"");
    ASSERT_NE(bridgeReport, std::string::npos) << out;
    ASSERT_NE(bridgeScores, std::string::npos) << out;
    EXPECT_LT(reported, bridgeReport);
    // Each player's best: the 3000000000 reported before, ranked first, with its holder's alias.
    EXPECT_NE(out.find("\"alias\":\"Tester\",\"isFriend\":false,\"value\":3000000000,\"context\":\"0\"",
                       bridgeScores),
              std::string::npos)
        << out;

    // The scheduled notification fired by the clock; the movie paused the engine inside the call
    // and resumed it once over.
    EXPECT_NE(Find(out, " notification Ping\n"), std::string::npos) << out;
    const size_t movie = Find(out, "svc: 10 movie True\n");
    const size_t paused = Find(out, " pause True\n");
    const size_t resumed = Find(out, " pause False\n");
    ASSERT_NE(movie, std::string::npos) << out;
    ASSERT_NE(paused, std::string::npos) << out;
    ASSERT_NE(resumed, std::string::npos) << out;
    EXPECT_LT(paused, movie);
    EXPECT_LT(movie, resumed);
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;

    // What the service kept, in the sandbox.
    const std::string state = ReadAll(StatePath());
    EXPECT_NE(state.find("<integer>3000000000</integer>"), std::string::npos) << state;
    EXPECT_NE(state.find("<integer>42</integer>"), std::string::npos) << state;
    EXPECT_NE(state.find("<string>first</string>"), std::string::npos) << state;
    EXPECT_NE(state.find("<real>50"), std::string::npos) << state;
}

// A damaged state file: one error naming it, the file moved aside, and the service signs in and
// reports from a fresh state.
TEST_F(PlatformServicesRun, ADamagedStateFileIsMovedAsideAndTheServiceStartsFresh)
{
    std::ofstream(StatePath()) << "<?xml version=\"1.0\"?><plist><dict><key>localPla";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "30"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string message = "The Game Center state file '" + StatePath() +
                                "' is unreadable; it was moved to '" + StatePath() +
                                ".unreadable' and the service starts from a fresh state";
    EXPECT_EQ(1u, test_support::CountOf(run.output, message)) << run.output;
    EXPECT_NE(Find(run.output, " authenticated True "), std::string::npos) << run.output;
    EXPECT_EQ("<?xml version=\"1.0\"?><plist><dict><key>localPla", ReadAll(StatePath() + ".unreadable"));
    EXPECT_NE(ReadAll(StatePath()).find("<string>first</string>"), std::string::npos);
}
} // namespace
#endif
