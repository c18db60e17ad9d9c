// The Game Center bridge's natives over the emulation, their answers taken at the poster: the
// texts and JSON payloads the manager decodes, the failed report sent again after the next
// sign-in, joined identifiers, and photos stored under the player's file name.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/GameCenterBridge.h"
#include "Host/app/Sandbox.h"
#include "Host/services/GameCenterEmulation.h"
#include "tests/support/TempRoot.h"

// The natives have C linkage, so the linker matches them by name alone. A parameter type here that
// differs from the definition would still link and then pass wrong values, so both must be changed
// together.
extern "C"
{
    void _gameCenterAuthenticateLocalPlayer();
    int32_t _gameCenterIsPlayerAuthenticated();
    // The caller owns the returned string and releases it with free, as the sign-in test does.
    char* _gameCenterPlayerAlias();
    void _gameCenterReportScore(int64_t score, uint64_t context, const char* leaderboardId);
    void _gameCenterLoadPlayerData(const char* playerIds, int32_t loadProfileImages, int32_t largeImages);
    void _gameCenterLoadLeaderboardLeaderboardTitles();
    void _gameCenterGetAchievements();
    void _gameCenterRetrieveScoresForPlayerIds(const char* playerIds, const char* leaderboardId);
    void _gameCenterSelectChallengeablePlayerIDsForAchievement(const char* achievementId,
                                                               const char* playerIds);
}

namespace
{
// One entry for each message, in posting order, spelled "object.method text". The tests compare
// the whole list, so an extra or misplaced message fails them too.
std::vector<std::string> s_Posted;
// The game asks for its achievements as soon as the sign-in is posted.
bool s_AskAchievementsOnSignIn = false;

// Stands in for the engine's message sender. It is handed over as a plain function pointer and can
// hold no state of its own, which is why the list and the flag above are file-wide.
void Record(const char* objectName, const char* methodName, const char* message)
{
    // Stored before the nested request below, so the sign-in stays ahead of whatever that request
    // posts.
    s_Posted.push_back(std::string(objectName) + "." + methodName + " " + message);
    // This calls back into the bridge while the bridge is still inside its own post, as a game's
    // handler would.
    if (s_AskAchievementsOnSignIn && std::string(methodName) == "playerDidAuthenticate")
        _gameCenterGetAchievements();
}

// Gives each test an empty sandbox, a bridge that has been reset and a recording poster. A test
// then describes the service with Load, calls natives and lets the answers arrive with Pump.
class GameCenterBridgeTest : public ::testing::Test
{
protected:
    // The sandbox comes first because player photos are written to its Documents folder.
    void SetUp() override
    {
        test_support::TempName pattern("velto-gc-bridge-XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        ASSERT_TRUE(SetupSandbox(m_Folder + "/home"));
        s_Posted.clear();
        ResetGameCenterBridge();
        SetGameCenterBridgePoster(&Record);
    }
    // The bridge and the emulation live as long as the process, so both are reset here. Otherwise
    // a signed-in player or a waiting score would carry over into the next test.
    void TearDown() override
    {
        SetGameCenterBridgePoster(nullptr);
        ResetGameCenterBridge();
        GameCenterEmulation::Shared().Reset();
        system(("rm -rf '" + m_Folder + "'").c_str());
    }
    // Wraps the entries in a property list and feeds it to the emulation. An ASSERT that fails in
    // here leaves only this helper, and the test body goes on.
    void Load(const std::string& entries)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it.
        std::ofstream(m_Folder + "/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
            << "</dict></plist>\n";
        ASSERT_TRUE(GameCenterEmulation::Shared().Load(m_Folder + "/GameCenter.plist"));
    }
    // The emulation's finished requests, as the end-of-frame step runs them.
    void Pump()
    {
        // One pass may not be enough: a completion can post a message whose handler makes a new
        // request, as Record does. Later passes pick that up, and the fixed count keeps the loop
        // finite.
        for (int i = 0; i < 4; ++i)
            GameCenterEmulation::Shared().RunCompletions();
    }
    std::string m_Folder;
};

// The local player's alias contains quotes, so a test can tell raw text from escaped JSON. G:2 is
// a friend with a photo, and G:1 is not in the friends list.
const char kState[] = "<key>localPlayer</key><dict><key>playerID</key><string>G:1</string><key>alias</"
                      "key><string>Me \"Q\"</string>"
                      "<key>photo</key><true/></dict>"
                      "<key>friends</key><array><string>G:2</string></array>"
                      "<key>players</key><array><dict><key>playerID</key><string>G:2</string><key>alias</"
                      "key><string>Ann</string>"
                      "<key>photo</key><true/></dict></array>"
                      "<key>leaderboards</key><array><dict><key>category</key><string>board</"
                      "string><key>title</key><string>High</string>"
                      "</dict></array>";

TEST_F(GameCenterBridgeTest, SignInPostsTheAliasAndQueriesAnswerInJson)
{
    Load(kState);
    _gameCenterAuthenticateLocalPlayer();
    // Signing in posts nothing by itself; the answer comes when the completions run.
    EXPECT_TRUE(s_Posted.empty());
    Pump();
    ASSERT_FALSE(s_Posted.empty());
    // The alias travels as bare text here, so its quotes carry no backslashes, unlike in the JSON
    // answers below.
    EXPECT_EQ(s_Posted[0], "GameCenterManager.playerDidAuthenticate Me \"Q\"");
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 1);
    char* alias = _gameCenterPlayerAlias();
    EXPECT_STREQ(alias, "Me \"Q\"");
    free(alias);

    s_Posted.clear();
    // The empty piece between the two commas is skipped: "G:2,,G:1" yields two players, in the
    // order asked.
    _gameCenterLoadPlayerData("G:2,,G:1", 1, 0);
    _gameCenterLoadLeaderboardLeaderboardTitles();
    _gameCenterGetAchievements();
    _gameCenterSelectChallengeablePlayerIDsForAchievement("a", "G:2,G:3");
    Pump();
    // The challenge selection was requested last but is posted first, ahead of the three answers
    // that come through the service. It repeats the ids it was given, including G:3, which the
    // loaded state does not know.
    EXPECT_EQ(
        s_Posted,
        (std::vector<std::string>{
            "GameCenterManager.selectChallengeablePlayerIDsDidFinish [\"G:2\",\"G:3\"]",
            "GameCenterManager.loadPlayerDataDidLoad [{\"playerId\":\"G:2\",\"alias\":\"Ann\","
            "\"displayName\":\"Ann\",\"isFriend\":true},{\"playerId\":\"G:1\",\"alias\":\"Me \\\"Q\\\"\","
            "\"displayName\":\"Me \\\"Q\\\"\",\"isFriend\":false}]",
            "GameCenterManager.categoriesDidLoad {\"High\":\"board\"}",
            "GameCenterManager.achievementsDidLoad []",
        }));
    // The photos, under the ids without ":".
    struct stat info;
    // The photo exists because the player data was requested with images; stat returns 0 for a
    // file that is there.
    EXPECT_EQ(stat(GameCenterPhotoPath("G:2").c_str(), &info), 0);
    EXPECT_EQ(GameCenterPhotoPath("G:2"), GetSandboxDocumentsFolder() + "/G2.png");
}

TEST_F(GameCenterBridgeTest, AFailedReportIsSentAgainAfterTheNextSignIn)
{
    Load(kState);
    // Before sign-in the report fails and carries the leaderboard id.
    _gameCenterReportScore(5000000000LL, 18446744073709551615ULL, "board");
    // The score 5000000000 is above 4294967295 and the context is the largest 64-bit value, so a
    // narrower type anywhere on the way would show in the final check.
    Pump();
    EXPECT_EQ(s_Posted, (std::vector<std::string>{"GameCenterManager.reportScoreDidFail board"}));
    s_Posted.clear();
    _gameCenterAuthenticateLocalPlayer();
    Pump();
    // No second report call is made: the bridge kept the failed score and sends it after the
    // sign-in has been posted.
    EXPECT_EQ(s_Posted, (std::vector<std::string>{"GameCenterManager.playerDidAuthenticate Me \"Q\"",
                                                  "GameCenterManager.reportScoreDidFinish board"}));
    // The score kept its 64 bits and its context.
    s_Posted.clear();
    // A null leaderboard id is accepted, and the resent score is still found for the local player.
    _gameCenterRetrieveScoresForPlayerIds("G:1", nullptr);
    Pump();
    ASSERT_EQ(s_Posted.size(), 1u);
    // The context is written as a quoted string while the value is a number. A reader that stores
    // numbers as doubles would round 18446744073709551615.
    EXPECT_NE(s_Posted[0].find("\"value\":5000000000,\"context\":\"18446744073709551615\""),
              std::string::npos)
        << s_Posted[0];
    // A find result of 0 means the message starts with this text, so the payload is an array.
    EXPECT_EQ(s_Posted[0].find("GameCenterManager.retrieveScoresForPlayerIdDidLoad ["), 0u);
    // A second sign-in sends nothing again.
    s_Posted.clear();
    // The successful resend emptied the store of failed scores, so this sign-in is followed by no
    // report message.
    _gameCenterAuthenticateLocalPlayer();
    Pump();
    EXPECT_EQ(s_Posted, (std::vector<std::string>{"GameCenterManager.playerDidAuthenticate Me \"Q\""}));
}

// Achievements asked for right after the sign-in, before the list the sign-in loads has come in,
// are the service's own, not an empty list.
TEST_F(GameCenterBridgeTest, AchievementsAskedForAtSignInAreTheServicesList)
{
    Load(std::string(kState) +
         "<key>achievements</key><array><dict><key>identifier</key><string>goal</string>"
         "<key>percentComplete</key><real>40</real></dict></array>");
    // From here Record requests the achievements from within the sign-in message, the earliest
    // moment a game can.
    s_AskAchievementsOnSignIn = true;
    _gameCenterAuthenticateLocalPlayer();
    Pump();
    // SetUp and TearDown do not touch this flag, so the test clears it for the ones that follow.
    s_AskAchievementsOnSignIn = false;
    std::vector<std::string> loaded;
    for (const std::string& posted : s_Posted)
        if (posted.find("GameCenterManager.achievementsDidLoad ") == 0)
            loaded.push_back(posted);
    // One request gives one answer, even though the sign-in loads the same list for itself.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded[0].find("\"goal\""), std::string::npos) << loaded[0];
}

// The refusal is posted during the call, so this test needs no Pump, unlike a sign-in that the
// service accepts.
TEST_F(GameCenterBridgeTest, UnavailableServiceRefusesSignIn)
{
    Load("<key>available</key><false/>");
    _gameCenterAuthenticateLocalPlayer();
    EXPECT_EQ(s_Posted,
              (std::vector<std::string>{"GameCenterManager.playerAuthenticationFailed Game Center is not "
                                        "available."}));
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 0);
}
} // namespace
