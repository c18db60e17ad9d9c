// The shipped game's coins buy from the shop with nothing seeded: a fresh player's run earns its
// coins and gems, the shop sells the magnet's first level for them, and after a restart the magnet
// is still owned and comes on with the next run. Game Center, asked after the first results, signs
// the player in over the host's emulation and keeps the three leaderboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "economy-device";

bool StartsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// The lines from the first that starts with `from` on (all of them for an empty `from`).
std::vector<std::string> LinesFrom(const std::string& output, const std::string& from)
{
    std::vector<std::string> lines;
    bool on = from.empty();
    for (const std::string& line : Lines(output))
    {
        on = on || StartsWith(line, from);
        if (on)
            lines.push_back(line);
    }
    return lines;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += StartsWith(line, prefix);
    return count;
}

class EconomyPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("economy");
        m_Home = m_Folder + "/home";
        ASSERT_EQ(0, system(("rm -rf '" + m_Home + "' && mkdir -p '" + m_Home + "/Library'").c_str()));
        // Its runs are the ordinary ones: the tutorial is done.
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(m_Home, VELTO_GAME_PROTO_DIR, kModel, kDevice,
                                           game_test::kTutorialDone, error))
            << error;
        // The local player has a low score on the first two boards, so signing in pushes the bests.
        std::ofstream(m_Home + "/Library/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>localPlayer</key><dict><key>playerID</key><string>G:1</string>"
               "<key>alias</key><string>Rider</string></dict>"
               "<key>friends</key><array><string>G:2</string></array>"
               "<key>players</key><array>"
               "<dict><key>playerID</key><string>G:2</string><key>alias</key><string>Ann</string></dict>"
               "</array><key>leaderboards</key><array>"
               "<dict><key>category</key><string>velto.score</string><key>scores</key><array>"
               "<dict><key>playerID</key><string>G:2</string><key>value</key><integer>900</integer></dict>"
               "<dict><key>playerID</key><string>G:1</string><key>value</key><integer>1</integer></dict>"
               "</array></dict>"
               "<dict><key>category</key><string>velto.distance</string><key>scores</key><array>"
               "<dict><key>playerID</key><string>G:1</string><key>value</key><integer>1</integer></dict>"
               "</array></dict>"
               "<dict><key>category</key><string>velto.chain</string><key>scores</key><array>"
               "</array></dict></array></dict></plist>\n";
    }

    ChildRun Play(const std::string& input, int frames)
    {
        return test_support::RunChild(game_test::WithLogScreen(
            {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
             "--input", input, "--home", m_Home, "--device-model", kModel, "--device-id", kDevice}));
    }

    std::map<std::string, std::string> SavedProfile()
    {
        return game_test::DecodeProfile(m_Home + "/Documents/" + game_test::ProfileFileName(kModel, kDevice),
                                        VELTO_GAME_PROTO_DIR);
    }

    // The local player's best on a board of the emulation's state file (it keeps every report); -1
    // when it has none.
    long long BoardValue(const std::string& category)
    {
        std::ifstream in(m_Home + "/Library/GameCenter.plist");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t board = text.find("<string>" + category + "</string>");
        if (board == std::string::npos)
            return -1;
        const size_t end = text.find("</array>", board);
        long long best = -1;
        for (size_t player = text.find("<string>G:1</string>", board); player < end;
             player = text.find("<string>G:1</string>", player + 1))
        {
            const size_t value = text.find("<integer>", player);
            if (value < end)
                best = std::max(best, std::atoll(text.c_str() + value + 9));
        }
        return best;
    }

    std::string m_Home;
};
} // namespace

TEST_F(EconomyPlayerRun, ARunsCoinsBuyTheMagnetWhichStaysOwnedAfterARestart)
{
    const ChildRun earned = Play(VELTO_GAME_PROTO_DIR "/replays/earn-and-buy.txt", 3175);
    ASSERT_EQ(0, earned.status) << earned.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(earned.output)) << earned.output;
    EXPECT_EQ(1u, test_support::CountOf(earned.output, "Profile currency 0 best distance 0 "))
        << earned.output;
    int distance = 0, score = 0, pickups = 0, time = 0;
    bool ran = false;
    for (const std::string& line : Lines(earned.output))
        ran = ran || std::sscanf(line.c_str(), "Run distance %d score %d pickups %d time %d", &distance,
                                 &score, &pickups, &time) == 4;
    ASSERT_TRUE(ran) << earned.output;
    ASSERT_GE(pickups, 15) << "the run earns the magnet's first level";
    // The purchase comes in the menu after the results, once.
    const std::vector<std::string> menu = LinesFrom(earned.output, "GameState Results");
    EXPECT_EQ(1u, CountStarting(menu, "Sound Buy ")) << earned.output;
    std::map<std::string, std::string> saved = SavedProfile();
    EXPECT_EQ(pickups == 15 ? std::string() : std::to_string(pickups - 15), saved["Currency"])
        << "the run's coins less the 15 the magnet costs";
    EXPECT_EQ("1", saved["Stat09"]) << "the magnet at its first level";
    EXPECT_EQ("1", saved["Stat49"]) << "Game Center accepted";

    // Signed in after the answer: the local bests went to the two boards read back.
    EXPECT_EQ(score, BoardValue("velto.score"));
    EXPECT_EQ(distance, BoardValue("velto.distance"));

    // A restart: the saved balance and the magnet come back, and the magnet comes on with the run.
    const ChildRun again = Play(VELTO_GAME_PROTO_DIR "/replays/first-run.txt", 600);
    ASSERT_EQ(0, again.status) << again.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(again.output)) << again.output;
    EXPECT_EQ(1u,
              test_support::CountOf(again.output, "Profile currency " + std::to_string(pickups - 15) + " "))
        << again.output;
    // The first run's input collects more with the magnet than its recorded log without it.
    int plainPickups = 0, magnetPickups = 0;
    std::ifstream log(VELTO_GAME_PROTO_DIR "/replays/first-run.log");
    const std::string recorded((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    for (const std::string& line : Lines(recorded))
        std::sscanf(line.c_str(), "Run distance %*d score %*d pickups %d", &plainPickups);
    for (const std::string& line : Lines(again.output))
        std::sscanf(line.c_str(), "Run distance %*d score %*d pickups %d", &magnetPickups);
    EXPECT_GT(plainPickups, 0);
    EXPECT_GT(magnetPickups, plainPickups) << again.output;
    saved = SavedProfile();
    EXPECT_EQ("1", saved["Stat09"]);
    // Signed in from the start this time, the run's end reports to all three boards.
    EXPECT_GT(BoardValue("velto.chain"), -1) << "the third board holds the run";
    EXPECT_GE(BoardValue("velto.score"), score);
}
#endif
