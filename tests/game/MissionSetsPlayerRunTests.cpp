// The shipped mission board's later sets: the condition missions complete in the runs that meet them
// (beating the best distance, coins and riding time together, a flip landed over a pit, a coin taken
// in a low flip, the boost warning switched on), each with its "Mission completed" line, and the run
// goes on to the mission review. Finishing the third set reveals the ace in the review, and the
// emulated Game Center gets the ace's achievement and the progress of the game's goals. On the
// characters page, the selection panel refreshes the buttons when one is picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "missions-device";
const char kCompleted[] = "Mission completed: ";

class MissionSetsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("mission-sets"); }

    std::string Home(const std::string& tag) const { return m_Folder + "/" + tag; }

    // The shipped game over an input script from a home whose profile `profile` (protoc text) seeds.
    ChildRun Play(const std::string& tag, const std::string& input, int frames, const std::string& profile,
                  const std::string& gameCenter = "", const std::vector<std::string>& extra = {})
    {
        const std::string home = Home(tag);
        EXPECT_EQ(0, system(("rm -rf '" + home + "' && mkdir -p '" + home + "/Library'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, kModel, kDevice, profile, error))
            << error;
        if (!gameCenter.empty())
            std::ofstream(home + "/Library/GameCenter.plist") << gameCenter;
        std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fixed-dt",
                                         "0.0166667",
                                         "--gles",
                                         "3",
                                         "--input",
                                         input,
                                         "--home",
                                         home,
                                         "--device-model",
                                         kModel,
                                         "--device-id",
                                         kDevice,
                                         "--screenshot",
                                         home + "/last.png"};
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(args);
    }

    std::map<std::string, std::string> Saved(const std::string& tag)
    {
        return game_test::DecodeProfile(
            Home(tag) + "/Documents/" + game_test::ProfileFileName(kModel, kDevice), VELTO_GAME_PROTO_DIR);
    }
};

std::vector<std::string> Completed(const std::string& output)
{
    std::vector<std::string> titles;
    for (const std::string& line : Lines(output))
        if (line.rfind(kCompleted, 0) == 0)
            titles.push_back(line.substr(sizeof(kCompleted) - 1));
    return titles;
}

std::vector<std::string> States(const std::string& output)
{
    std::vector<std::string> states;
    for (const std::string& step : game_test::StatesAndSounds(output))
        if (step.rfind("GameState ", 0) == 0)
            states.push_back(step);
    return states;
}

// The percent the emulated service holds for an achievement, or -1.
double AchievementPercent(const std::string& plist, const std::string& identifier)
{
    const std::regex entry("<string>" + identifier +
                           "</string>\\s*<key>percentComplete</key>\\s*<real>([0-9.]+)</real>");
    std::smatch found;
    return std::regex_search(plist, found, entry) ? std::atof(found[1].str().c_str()) : -1.0;
}

size_t PixelsNear(const std::string& png, uint32_t rgb)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!test_support::ReadPng(png, width, height, pixels))
        return 0;
    size_t count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        count += std::abs(int(pixels[i]) - int(rgb >> 16 & 0xFF)) <= 12 &&
                 std::abs(int(pixels[i + 1]) - int(rgb >> 8 & 0xFF)) <= 12 &&
                 std::abs(int(pixels[i + 2]) - int(rgb & 0xFF)) <= 12;
    return count;
}
} // namespace

// Each set reached by the saved cursor: the runs of the recorded replays meet its condition
// missions, which complete during the run and send it to the mission review.
TEST_F(MissionSetsPlayerRun, ConditionMissionsCompleteInTheRunsThatMeetThem)
{
    struct Case
    {
        const char* tag;
        const char* replay;
        int frames;
        const char* profile;
        std::vector<std::string> completed;
    };
    const std::vector<Case> cases = {
        // The second set: a long chased run beats a short best, takes 20 coins in 20 s and lands a
        // flip over the start pit.
        {"second-set",
         "pit-and-pursuit",
         3665,
         "Progress: 1\nStat10: 1\nStat15: 10",
         {"BeatBest", "PitFlip", "CoinsAndTime"}},
        // A best the run does not reach, and a short run: nothing completes.
        {"best-kept", "first-run", 600, "Progress: 1\nStat15: 5000", {}},
        // The third set: the first run's flip takes a coin on its way up.
        {"third-set", "first-run", 600, "Progress: 2", {"LowFlip"}},
        // The last set: the boost warning switched on in the profile completes its mission.
        {"warning-on", "first-run", 600, "Progress: 3\nStat05: 1", {"BoostWarning"}},
        {"warning-off", "first-run", 600, "Progress: 3", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // Only the log is read: the half-size screen of the same points draws a quarter of the pixels.
        const ChildRun run = Play(c.tag, std::string(VELTO_GAME_PROTO_DIR "/replays/") + c.replay + ".txt",
                                  c.frames, c.profile, "", {"--screen", "375x667@1"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        EXPECT_EQ(c.completed, Completed(run.output)) << run.output;
        const std::vector<std::string> states = States(run.output);
        const bool reviewed =
            std::find(states.begin(), states.end(), "GameState MissionReview") != states.end();
        EXPECT_EQ(!c.completed.empty(), reviewed) << run.output;
        // Each completion shows its banner.
        EXPECT_EQ(c.completed.size(), test_support::CountOf(run.output, "Sound mission_banner "))
            << run.output;
    }
}

// The third set's last mission done but not yet seen: the review ticks it, reveals the ace that the
// fourth level opens, waits for the continue button, and goes on to the results at the next tap. The
// signed-in player's Game Center gets the ace's achievement at 100 and the goals' progress: the total
// distance at half its 10 km, the score goal complete, the crates goal left at 0.
TEST_F(MissionSetsPlayerRun, TheThirdSetRevealsTheAceAndGameCenterGetsTheAchievements)
{
    const std::string gameCenter =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
        "<key>alias</key><string>Tester</string></dict><key>achievements</key><array>"
        "<dict><key>identifier</key><string>velto.character.ace</string><key>percentComplete</key><real>0</"
        "real></dict>"
        "<dict><key>identifier</key><string>velto.total.distance</string><key>percentComplete</key><real>0</"
        "real></dict>"
        "<dict><key>identifier</key><string>velto.total.score</string><key>percentComplete</key><real>0</"
        "real></dict>"
        "<dict><key>identifier</key><string>velto.flash.crates</string><key>percentComplete</key><real>0</"
        "real></dict>"
        "</array></dict></plist>\n";
    const std::string profile = "Stat49: 1\nStat16: 5000\nStat26: 60000\nProgress: 2\nProgressSlot1: -2\n"
                                "ProgressSlot2: -2\nProgressSlot3: -1";
    const std::string input = VELTO_GAME_PROTO_DIR "/input/character-reveal.txt";
    const ChildRun run = Play("reveal", input, 1000, profile, gameCenter, {"--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    const std::vector<std::string> expected = {"GameState Intro",         "GameState Menu",
                                               "GameState Playing",       "GameState RunOver",
                                               "GameState MissionReview", "GameState Results"};
    EXPECT_EQ(expected, States(run.output)) << run.output;
    EXPECT_EQ("3", Saved("reveal")["Progress"]) << "the cursor past the third set opens level 4";

    const std::string plist = test_support::ReadAll(Home("reveal") + "/Library/GameCenter.plist");
    EXPECT_EQ(100.0, AchievementPercent(plist, "velto\\.character\\.ace")) << plist;
    EXPECT_EQ(50.0, AchievementPercent(plist, "velto\\.total\\.distance")) << plist;
    EXPECT_EQ(100.0, AchievementPercent(plist, "velto\\.total\\.score")) << plist;
    EXPECT_EQ(0.0, AchievementPercent(plist, "velto\\.flash\\.crates")) << plist;

    // Stopped while the review waits on the reveal: the green headline over the rows' place. The tap
    // at frame 800 closes it, so the results only come with the tap after it.
    const ChildRun shown = Play("reveal-shown", input, 790, profile);
    ASSERT_EQ(0, shown.status) << shown.output;
    EXPECT_EQ("GameState MissionReview", States(shown.output).back()) << shown.output;
    EXPECT_GT(PixelsNear(Home("reveal-shown") + "/last.png", 0x2E9E3D), 500u);
    // Without the opened character, the review of a set that opens none shows no headline.
    const ChildRun none =
        Play("no-reveal", input, 790, "Progress: 1\nProgressSlot1: -2\nProgressSlot2: -2\nProgressSlot3: -1");
    ASSERT_EQ(0, none.status) << none.output;
    EXPECT_LT(PixelsNear(Home("no-reveal") + "/last.png", 0x2E9E3D), 50u);
}
// The characters page's selection panel: picking the scout moves the chosen badge from the rider's
// button (left) to the scout's (right) through the panel's refresh of the buttons the grid built.
TEST_F(MissionSetsPlayerRun, APickOnTheCharactersPageMovesTheChosenBadge)
{
    const std::string input = VELTO_GAME_PROTO_DIR "/input/character-pick.txt";
    std::vector<float> centres;
    for (int frames : {130, 170})
    {
        const std::string home = Home("pick-" + std::to_string(frames));
        const ChildRun run = test_support::RunChild(
            {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
             "--gles", "3", "--input", input, "--home", home, "--trace", "draws"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(game_test::WithoutDrawTrace(run.output)));
        const std::vector<game_test::TracedDraw> page = game_test::LastFrameDraws(run.output);
        ASSERT_EQ(1u, game_test::CellsShown(page, "UIAtlas/BadgeGold", 0, 400, 750, 700))
            << game_test::Describe(page, "UIAtlas/BadgeGold");
        centres.push_back(game_test::FindCell(page, "UIAtlas/BadgeGold")->CentreX());
    }
    EXPECT_LT(centres[0], 375.0F) << "the rider's button";
    EXPECT_GT(centres[1], 375.0F) << "the scout's button";
}
#endif
