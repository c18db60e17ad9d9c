// The built Player signs the game in to the host's Game Center emulation: the consent question is
// answered, the service's requests go through the real binding, the hub's events come back, the
// profile takes the server's higher values (clamped to what it holds), and the menu's scores page
// lists two friends who share an alias as two plain-text rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class CenterPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("center-run", "Library");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/CenterScene", VELTO_ENGINE_DLL, assemblies);
        std::ofstream(Home() + "/Library/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
               "<key>alias</key><string>Tester</string></dict>"
               "<key>friends</key><array><string>G:8</string><string>G:9</string></array>"
               "<key>players</key><array>"
               "<dict><key>playerID</key><string>G:8</string><key>alias</key><string>[ff0000]Ann</string></"
               "dict>"
               "<dict><key>playerID</key><string>G:9</string><key>alias</key><string>[ff0000]Ann</string></"
               "dict>"
               "</array><key>leaderboards</key><array>"
               "<dict><key>category</key><string>velto.score</string><key>scores</key><array>"
               "<dict><key>playerID</key><string>G:8</string><key>value</key><integer>300</integer></dict>"
               "<dict><key>playerID</key><string>G:9</string><key>value</key><integer>200</integer></dict>"
               "<dict><key>playerID</key><string>G:7</string><key>value</key><integer>40</integer></dict>"
               "</array></dict>"
               "<dict><key>category</key><string>velto.distance</string><key>scores</key><array>"
               "<dict><key>playerID</key><string>G:7</string><key>value</key><integer>5000000000</integer></"
               "dict>"
               "</array></dict></array></dict></plist>\n";
    }
};
} // namespace

TEST_F(CenterPlayerRun, TheConsentedPlayerSignsInAndTheMenuListsTheFriends)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "90"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "center: ");
    const std::vector<std::string> expected = {
        "asked Use Game Center? consent 0",
        "consent 1 finished True",
        "signed in True as Tester",
        // The server's distance beyond 32 bits is clamped; the lower server score gets the local one.
        "best score 50 distance 2147483647",
        "board A G:8:300,G:9:200,G:7:40 board B G:7:5000000000 players 3",
        "row 1. [ff0000]Ann = 300 markup False",
        "row 2. [ff0000]Ann = 200 markup False",
        "row 3. Tester = 40 markup False",
    };
    EXPECT_EQ(expected, lines) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "center log:")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "local score pushed")) << run.output;
    // The scene has no profile store, the one that makes the cloud bridge's receiver.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"object iCloudManager not found"}))
        << run.output;
    // The pushed best reached the service's own record.
    std::ifstream state(Home() + "/Library/GameCenter.plist");
    const std::string saved((std::istreambuf_iterator<char>(state)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, saved.find("<integer>50</integer>")) << saved;
}
#endif
