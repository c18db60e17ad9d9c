// The built Player runs a scene whose script subscribes to GameCenterManager's events, sees the
// manager object survive a level load, and calls the binding: the real natives of the Player
// answer from the sandbox's Game Center state and the events print the records' text forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Host/app/AtomicFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/RefusedFileRun.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class GameCenterPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { Prepare("GameCenterScene"); }

    void Prepare(const std::string& scene)
    {
        MakeSandbox("services-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/" + scene, VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
        WriteGameCenterState();
    }

    void WriteGameCenterState() const
    {
        std::ofstream(Home() + "/Library/GameCenter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
               "<key>alias</key><string>Tester</string><key>photo</key><true/></dict>"
               "<key>players</key><array><dict><key>playerID</key><string>G:8</string>"
               "<key>alias</key><string>Ann</string></dict></array>"
               "<key>leaderboards</key><array><dict><key>category</key><string>lb1</string>"
               "<key>title</key><string>Board One</string><key>scores</key><array>"
               "<dict><key>playerID</key><string>G:8</string><key>value</key><integer>99</integer>"
               "<key>date</key><integer>86400</integer></dict></array></dict></array>"
               "</dict></plist>\n";
    }
};

// The same calls with the level load after them.
class GameCenterLateLoadRun : public GameCenterPlayerRun
{
protected:
    void SetUp() override { Prepare("GameCenterLateLoadScene"); }
};
} // namespace

TEST_F(GameCenterPlayerRun, TheScriptSideCallsTheNativesAndHearsTheirCallbacks)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "120"});
    ASSERT_EQ(0, run.status) << run.output;
    std::vector<std::string> lines = LinesWith(run.output, "gc: ");
    // The reported score carries the time of the report.
    for (std::string& line : lines)
    {
        const size_t date = line.find("formattedValue: 42, date: ");
        if (date != std::string::npos)
            line.replace(date + 26, line.find(", rank: 2") - date - 26, "<now>");
    }
    const std::vector<std::string> expected = {
        "manager objects 1",
        "loading the level again",
        "after load 1 manager, parent Services, parent name length 8",
        "before sign-in authenticated False alias ''",
        "signed in Tester G:7 True",
        "leaderboards 1 [<Leaderboard> category: lb1, title: Board One]",
        "reported lb1",
        "scores 2 [<Score> category: lb1, formattedValue: 99, date: 1/2/1970 12:00:00 AM, rank: 1, alias: "
        "Ann, "
        "maxRange: 2, value: 99, context: 0 | <Score> category: lb1, formattedValue: 42, date: <now>, rank: "
        "2, "
        "alias: Tester, maxRange: 2, value: 42, context: 0]",
        "photo before none",
        "photo at the player's path",
        "photo path is persistent data + /True",
        "photo texture 4x4",
        "scores 0 []",
    };
    EXPECT_EQ(expected, lines) << run.output;
    // The bridge's post without a receiver is dropped by the shell with its line, raising nothing.
    EXPECT_EQ(1u, test_support::CountOf(run.output,
                                        "SendMessage: object GameCenterManager does not have receiver "
                                        "for function gameCenterDisabled!\n"))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Exception")) << run.output;
}

// A state file cut short after the local player: it is set aside with a line that says so, beside
// the one an earlier start set aside, and the player keeps their identity.
TEST_F(GameCenterLateLoadRun, ADamagedStateFileKeepsTheLocalPlayer)
{
    const std::string path = Home() + "/Library/GameCenter.plist";
    const std::string whole = test_support::ReadAll(path);
    std::ofstream(path, std::ios::trunc) << whole.substr(0, whole.find("<key>leaderboards</key>") + 20);
    // Set aside by an earlier start: kept beside this one.
    std::ofstream(path + ".unreadable") << "an earlier damaged state";
    const ChildRun player = RunPlayer({"-batchmode", "--frames", "120"});
    ASSERT_EQ(0, player.status) << player.output;
    const std::vector<std::string> lines = LinesWith(player.output, "gc: ");
    ASSERT_FALSE(lines.empty()) << player.output;
    EXPECT_EQ("signed in G:7", lines[0]) << player.output;
    EXPECT_EQ(1u, test_support::CountOf(player.output, "GameCenter.plist' is unreadable; it was moved to '" +
                                                           path + ".unreadable.2'"))
        << player.output;
    EXPECT_EQ(1u, test_support::CountOf(player.output, "with the local player G:7 kept")) << player.output;
    EXPECT_EQ(whole.substr(0, whole.find("<key>leaderboards</key>") + 20),
              test_support::ReadAll(path + ".unreadable.2"));
    EXPECT_EQ("an earlier damaged state", test_support::ReadAll(path + ".unreadable"));
}

#if defined(VELTO_REFUSE_IO_SHIM)
// A state file the machine will not let the Player open or read, with each error of the open or a
// read (EACCES is also what a file of another owner gives): the run names the file, plays on from
// a fresh state and saves none of it; the file stays as it was, where it was, and the next start
// signs in as its player and sees its scores.
TEST_F(GameCenterPlayerRun, AStateFileThatCannotBeReadIsKeptForTheNextStart)
{
    const std::string path = Home() + "/Library/GameCenter.plist";
    const std::string whole = test_support::ReadAll(path);
    for (const auto& c : test_support::kRefusedReads)
    {
        SCOPED_TRACE(std::string(c.call) + " " + c.error);
        const ChildRun refused = test_support::RunChild(
            test_support::RefuseIoArgs(path, "VELTO_REFUSE_IO_CALL", c.call, c.error,
                                       {m_Player, "-batchmode", "--frames", "120", "--home", Home()}));
        ASSERT_EQ(0, refused.status) << refused.output;
        char reason[512];
        snprintf(reason, sizeof(reason), c.reason, path.c_str());
        EXPECT_EQ(1u,
                  test_support::CountOf(refused.output, std::string("The Game Center state file could not be "
                                                                    "read (") +
                                                            reason + "); it is kept as it is"))
            << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("gc: signed in Player G:1 True")) << refused.output;
        EXPECT_EQ(1u,
                  test_support::CountOf(refused.output, "The Game Center state is not saved in this run: '" +
                                                            path + "' could not be read"))
            << refused.output;
        EXPECT_EQ(whole, test_support::ReadAll(path));
        EXPECT_FALSE(std::ifstream(path + ".unreadable").good());
    }
    const ChildRun next = RunPlayer({"-batchmode", "--frames", "120"});
    ASSERT_EQ(0, next.status) << next.output;
    const std::vector<std::string> lines = LinesWith(next.output, "gc: ");
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "signed in Tester G:7 True")) << next.output;
    EXPECT_NE(std::string::npos, next.output.find("gc: scores 2 [<Score> category: lb1, formattedValue: 99"))
        << next.output;
}

// Each step of the state's save refused (its temporary file made, written, flushed to the disk,
// renamed over the file): the run says the state could not be saved and the file stays whole.
TEST_F(GameCenterPlayerRun, ARefusedStepOfTheSaveKeepsThePreviousStateWhole)
{
    const std::string path = Home() + "/Library/GameCenter.plist";
    const std::string whole = test_support::ReadAll(path);
    for (const auto& c : test_support::kRefusedSaveSteps)
    {
        SCOPED_TRACE(std::string(c.step) + " " + c.error);
        const ChildRun refused = test_support::RunChild(
            test_support::RefuseIoArgs(path, "VELTO_REFUSE_IO_SAVE", c.step, c.error,
                                       {m_Player, "-batchmode", "--frames", "120", "--home", Home()}));
        ASSERT_EQ(0, refused.status) << refused.output;
        EXPECT_LE(1u, test_support::CountOf(refused.output, "The Game Center state could not be saved: "))
            << refused.output;
        EXPECT_EQ(whole, test_support::ReadAll(path));
        EXPECT_EQ(0, SweepAtomicWriteLeftovers(Home() + "/Library"));
    }
}
#endif

// The level load's unused-asset collection walks the script heap from engine code; a walk that
// takes the runtime's locks in the wrong thread state aborted now and then when one was
// contended, so the run goes a few times.
TEST_F(GameCenterLateLoadRun, LoadingTheLevelAfterTheGameCenterCallsFinishesTheRun)
{
    const std::vector<std::string> expected = {
        "signed in G:7",     "leaderboards 1",          "scores 2",
        "photo texture 4x4", "loading the level again", "after load 1 manager",
    };
    for (int run = 0; run < 5; ++run)
    {
        WriteGameCenterState();
        const ChildRun player = RunPlayer({"-batchmode", "--frames", "120"});
        ASSERT_EQ(0, player.status) << "run " << run << "\n" << player.output;
        ASSERT_EQ(expected, LinesWith(player.output, "gc: ")) << "run " << run << "\n" << player.output;
    }
}
#endif
