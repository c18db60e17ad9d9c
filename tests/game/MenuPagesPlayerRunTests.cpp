// The menu's pages, the language, sharing and the cloud in the shipped game, each a Player child on
// the built Data from a fresh sandbox: the strip's page titles follow the device's language
// (--language), English for a language the game has no texts for; the friends' scores page shows its
// sign-in button until the player consents, and the friends' scores with the leaderboard button once
// signed in; the information page's rows open their links; the results' share button hands the share
// sheet a screenshot with the score the run ended with, after a reload too; another device's copy
// arriving in the cloud folder while the menu is up is taken over, its coins spendable in the shop;
// and the sound switches outlast a kill.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "replay-device";

class MenuPagesPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-menu-pages");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    std::string HomeOf(const std::string& tag) const { return m_Folder + "/" + tag; }

    // The shipped game for `frames` frames at 60 a second in the sandbox home `tag`, with more options.
    // A home not made yet starts from a profile that has finished the tutorial.
    std::vector<std::string> Arguments(const std::string& tag, int frames,
                                       const std::vector<std::string>& extra) const
    {
        struct stat info;
        std::string error;
        if (stat(HomeOf(tag).c_str(), &info) != 0)
        {
            EXPECT_TRUE(game_test::SeedProfile(HomeOf(tag), VELTO_GAME_PROTO_DIR, kModel, kDevice, "", error))
                << error;
        }
        std::vector<std::string> args = {m_Player,     "--frames",    std::to_string(frames),
                                         "--fixed-dt", "0.0166667",   "--home",
                                         HomeOf(tag),  "--device-id", kDevice};
        args.insert(args.end(), extra.begin(), extra.end());
        return game_test::WithLogScreen(args);
    }

    ChildRun Run(const std::string& tag, int frames, const std::vector<std::string>& extra = {}) const
    {
        return test_support::RunChild(Arguments(tag, frames, extra));
    }

    // As Run, calling `seen` with each whole line as the child prints it; the child is killed (SIGKILL)
    // once `seen` answers true.
    ChildRun Watch(const std::string& tag, int frames, const std::vector<std::string>& extra,
                   const std::function<bool(const std::string&)>& seen) const
    {
        return test_support::RunChildUntil(Arguments(tag, frames, extra), seen, SIGKILL);
    }

    static std::string Input(const char* name) { return std::string(VELTO_GAME_PROTO_DIR "/input/") + name; }
};

std::vector<std::string> Faults(const std::string& output)
{
    return game_test::FaultLines(game_test::WithoutDrawTrace(output));
}

std::string LastLineWith(const std::string& output, const std::string& prefix)
{
    const std::vector<std::string> lines = LinesWith(output, prefix);
    return lines.empty() ? std::string() : lines.back();
}

// protoc's text form of a record, encoded into path; false with the reason in error.
bool Encode(const std::string& text, const std::string& path, std::string& error)
{
    const ChildRun encoded = test_support::RunChild(
        {"/bin/sh", "-c",
         "printf '" + text +
             "' | /usr/bin/protoc --encode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto > '" +
             path + "'"});
    error = encoded.output;
    return encoded.status == 0;
}
} // namespace

// The strip of page titles in the device's language, once the menu is up; a language without texts,
// and no language option at all, give English.
TEST_F(MenuPagesPlayerRun, TheMenuShowsItsPageTitlesInTheDevicesLanguage)
{
    const std::string english = "Settings | Menu | Characters | Friends | Info";
    const struct
    {
        const char* language; // null: no option
        std::string titles;
    } cases[] = {{nullptr, english},
                 {"en-GB", english},
                 {"fr", "Réglages | Menu | Personnages | Amis | Infos"},
                 {"de", "Einstellungen | Menü | Figuren | Freunde | Info"},
                 {"it", "Impostazioni | Menu | Personaggi | Amici | Info"},
                 {"es-MX", "Ajustes | Menú | Personajes | Amigos | Información"},
                 {"ja", english}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language != nullptr ? c.language : "no --language");
        std::vector<std::string> extra;
        if (c.language != nullptr)
            extra = {"--language", c.language};
        const ChildRun run = Run("language-" + std::to_string(++n), 110, extra);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), Faults(run.output));
        EXPECT_EQ(c.titles, LastLineWith(run.output, "Menu pages: ")) << run.output;
    }
}
// The friends' scores page from a fresh sandbox: a message and the sign-in button, whose tap is the
// player's consent (kept in the saved profile); the information page's rows open the web link and the
// three app links of the rating, its contact button a mail and its about button a note, which its own
// button closes.
TEST_F(MenuPagesPlayerRun, TheFriendsPageAsksToSignInAndTheInformationRowsOpenTheirLinks)
{
    const std::string button = "UIAtlas/ButtonGreen";
    const std::string input = Input("menu-friends-info.txt");
    // The friends' page at frame 180, the about note at 330, closed at 380.
    const ChildRun friends = Run("friends", 180, {"--input", input, "--trace", "draws"});
    ASSERT_EQ(0, friends.status) << friends.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(friends.output));
    const std::vector<game_test::TracedDraw> page = game_test::LastFrameDraws(friends.output);
    EXPECT_EQ(1u, game_test::CellsShown(page, button, 175, 830, 575, 850)) << "the sign-in button";
    EXPECT_EQ(0u, game_test::CellsShown(page, button, 175, 1000, 575, 1015)) << "no leaderboard button";

    const ChildRun info = Run("info", 330, {"--input", input, "--trace", "draws"});
    ASSERT_EQ(0, info.status) << info.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(info.output));
    const std::vector<std::string> expected = {
        "'https://velto.example/hills' not opened: no window (headless)",
        "'velto://item/velto-hills' not opened: no window (headless)",
        "'https://apps.velto.example/item/velto-hills' not opened: no window (headless)",
        "'https://velto.example/item?id=velto-hills' not opened: no window (headless)",
        "'mailto:hello@velto.example?subject=Velto%20Hills' not opened: no window (headless)"};
    EXPECT_EQ(expected, LinesWith(game_test::WithoutDrawTrace(info.output), "OpenURL: ")) << info.output;
    const std::vector<game_test::TracedDraw> note = game_test::LastFrameDraws(info.output);
    EXPECT_EQ(1u, game_test::CellsShown(note, button, 175, 600, 575, 730)) << "the about note's button";

    // The note's OK lies over the web row: the tap closes the note and opens nothing (the row under it
    // took it, and the note stayed up over every screen).
    const ChildRun closed = Run("info-closed", 380, {"--input", input, "--trace", "draws"});
    ASSERT_EQ(0, closed.status) << closed.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(closed.output));
    EXPECT_EQ(expected, LinesWith(game_test::WithoutDrawTrace(closed.output), "OpenURL: ")) << closed.output;
    const std::vector<game_test::TracedDraw> after = game_test::LastFrameDraws(closed.output);
    EXPECT_EQ(0u, game_test::CellsShown(after, button, 175, 600, 575, 730)) << "the about note is closed";
    EXPECT_EQ(2u, game_test::CellsShown(after, button, 0, 900, 750, 1040)) << "the about and contact buttons";

    const std::string saved = HomeOf("info") + "/Documents/" + game_test::ProfileFileName(kModel, kDevice);
    const ChildRun decoded = test_support::RunChild(
        {"/bin/sh", "-c",
         "/usr/bin/protoc --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + saved +
             "'"});
    ASSERT_EQ(0, decoded.status) << decoded.output;
    EXPECT_NE(std::string::npos, decoded.output.find("Stat49: 1\n")) << "the sign-in's consent\n"
                                                                     << decoded.output;
}

// Signed in with friends' scores (consent kept in the profile, the Game Center account with two
// friends), the friends' page lists them with the leaderboard button and no sign-in button.
TEST_F(MenuPagesPlayerRun, SignedInTheFriendsPageListsTheScoresWithTheLeaderboardButton)
{
    const std::string home = HomeOf("signed-in");
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, kModel, kDevice, "Stat49: 1", error))
        << error;
    ASSERT_EQ(0, system(("mkdir -p '" + home + "/Library'").c_str()));
    std::ofstream(home + "/Library/GameCenter.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>localPlayer</key><dict><key>playerID</key><string>G:7</string>"
           "<key>alias</key><string>Tester</string></dict>"
           "<key>friends</key><array><string>G:8</string><string>G:9</string></array>"
           "<key>players</key><array>"
           "<dict><key>playerID</key><string>G:8</string><key>alias</key><string>Ann</string></dict>"
           "<dict><key>playerID</key><string>G:9</string><key>alias</key><string>Bo</string></dict>"
           "</array><key>leaderboards</key><array>"
           "<dict><key>category</key><string>velto.score</string><key>scores</key><array>"
           "<dict><key>playerID</key><string>G:8</string><key>value</key><integer>300</integer></dict>"
           "<dict><key>playerID</key><string>G:9</string><key>value</key><integer>200</integer></dict>"
           "</array></dict></array></dict></plist>\n";
    const ChildRun run =
        Run("signed-in", 180, {"--input", Input("menu-friends-info.txt"), "--trace", "draws"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(run.output));
    const std::vector<game_test::TracedDraw> page = game_test::LastFrameDraws(run.output);
    EXPECT_EQ(0u, game_test::CellsShown(page, "UIAtlas/ButtonGreen", 175, 830, 575, 850))
        << "no sign-in button";
    EXPECT_EQ(1u, game_test::CellsShown(page, "UIAtlas/ButtonGreen", 175, 1000, 575, 1015))
        << "the leaderboard button";
}
// The results' share button: the share sheet is opened with the sentence and the run's score as the
// results show it, and a screenshot of the whole screen, which the game removes once handed over.
TEST_F(MenuPagesPlayerRun, TheResultsShareButtonHandsTheShareSheetAScreenshotWithTheRunsScore)
{
    // The share sheet gets a screenshot the game takes: every frame is drawn.
    const test_support::DrawEveryFrame drawn;
    // The shared screenshot is the default screen's. Its file is written on a thread while the frames go
    // on: each frame sleeps, so the writer has the time it has on a device.
    const ChildRun run =
        Run("share", 680,
            {"--input", Input("results-share.txt"), "--screen", "750x1334@2", "--frame-sleep", "10"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(run.output));
    int distance = 0, score = -1, pickups = 0, time = 0;
    ASSERT_EQ(4, std::sscanf(LastLineWith(run.output, "Run ").c_str(),
                             "distance %d score %d pickups %d time %d", &distance, &score, &pickups, &time))
        << run.output;
    const std::string documents = HomeOf("share") + "/Documents";
    EXPECT_EQ(std::vector<std::string>{"Twitter post \"My ride on Velto Hills scored " +
                                       std::to_string(score) + "\" with image \"" + documents +
                                       "/share_b.png\" (750x1334) link \"share_a.png\""},
              LinesWith(run.output, "Share sheet: "))
        << run.output;
    EXPECT_NE(0, access((documents + "/share_b.png").c_str(), F_OK)) << "the screenshot is removed";
}
// A share from the results of each of two runs, the level reloaded between them: the share sheet
// posts the score each run ended with (the crashed rider slides on meanwhile), and its answer finds its
// receiver both times.
TEST_F(MenuPagesPlayerRun, EachSharePostsTheScoreItsRunEndedWithAndItsAnswerIsReceived)
{
    // The share sheet gets a screenshot the game takes: every frame is drawn.
    const test_support::DrawEveryFrame drawn;
    const ChildRun run =
        Run("share-twice", 860, {"--input", Input("share-twice.txt"), "--frame-sleep", "10"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(run.output));
    std::vector<std::string> ends, posts;
    for (const std::string& line : test_support::Lines(run.output))
    {
        int distance = 0, score = -1, pickups = 0, time = 0;
        if (std::sscanf(line.c_str(), "Run distance %d score %d pickups %d time %d", &distance, &score,
                        &pickups, &time) == 4)
            ends.push_back(std::to_string(score));
        const size_t scored = line.find(" scored ");
        if (line.rfind("Share sheet: ", 0) == 0 && scored != std::string::npos)
            posts.push_back(line.substr(scored + 8, line.find('"', scored) - scored - 8));
    }
    ASSERT_EQ(2u, ends.size()) << run.output;
    EXPECT_EQ(ends, posts) << run.output;
}
// Another device's record lands in the cloud folder while the menu is up (the test writes it when the
// menu's state line is out; the frames are slowed so the menu is still up when it lands): the game
// copies it into its own folder once (the purchase's save changes the cloud folder again, and the kept
// copy counts as the same version), adds its coins to the balance, and the shop then sells the magnet
// that only those coins pay for.
TEST_F(MenuPagesPlayerRun, AnotherDevicesCopyArrivingInTheCloudIsTakenOverWhileTheGameRuns)
{
    const std::string home = HomeOf("cloud");
    const std::string other = game_test::ProfileFileName("iPad3,1", "other-device");
    ASSERT_FALSE(other.empty());
    std::string error;
    // Written aside before the run, then moved into the folder in one step once the menu is up: the
    // landing takes none of the frames' time, where an encode while the frames went on raced them.
    const std::string aside = m_Folder + "/" + other;
    ASSERT_TRUE(Encode("DeviceId: \"other-device\"\\nDeviceModel: \"iPad3,1\"\\n"
                       "Currency: 500\\nStat15: 40\\n",
                       aside, error))
        << error;
    bool dropped = false;
    const ChildRun run =
        Watch("cloud", 400, {"--input", Input("cloud-arrival.txt"), "--frame-sleep", "10"},
              [&](const std::string& line)
              {
                  if (dropped || line != "GameState Menu")
                      return false;
                  dropped = true;
                  // Dated now, as a copy that lands from another device is.
                  EXPECT_EQ(0, utimensat(AT_FDCWD, aside.c_str(), nullptr, 0));
                  EXPECT_EQ(0, rename(aside.c_str(), (home + "/Library/iCloud/Documents/" + other).c_str()));
                  return false;
              });
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_TRUE(dropped) << run.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(run.output));
    EXPECT_EQ(std::vector<std::string>{"over " + other + "; currency 500 best distance 40"},
              LinesWith(run.output, "Profile took "))
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "Sound Buy ")) << "the magnet is bought\n" << run.output;
    EXPECT_EQ(test_support::ReadAll(home + "/Library/iCloud/Documents/" + other),
              test_support::ReadAll(home + "/Documents/" + other))
        << "the copy is taken into the game's own folder";
    const ChildRun decoded = test_support::RunChild(
        {"/bin/sh", "-c",
         "/usr/bin/protoc --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + home +
             "/Documents/" + game_test::ProfileFileName(kModel, kDevice) + "'"});
    EXPECT_NE(std::string::npos, decoded.output.find("Stat09: 1\n")) << "the magnet is owned\n"
                                                                     << decoded.output;
}
// The settings' sound and music switches turned off, and the game killed as soon as the second is:
// the next start keeps both off, so its fly-in plays no music and no sound.
TEST_F(MenuPagesPlayerRun, TheSoundSwitchesAreKeptWhenTheGameIsKilledAfterwards)
{
    bool killed = false;
    const ChildRun switched = Watch("switches", 300, {"--input", Input("menu-pages.txt")},
                                    [&](const std::string& line)
                                    {
                                        killed = killed || line == "Settings: music off";
                                        return killed;
                                    });
    ASSERT_TRUE(killed) << switched.output;
    ASSERT_EQ(-SIGKILL, switched.status) << switched.output;
    EXPECT_NE(std::string::npos, switched.output.find("Settings: sound off")) << switched.output;

    const ChildRun next = Run("switches", 120);
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(std::vector<std::string>(), Faults(next.output));
    EXPECT_NE(std::string::npos, next.output.find("GameState Intro")) << next.output;
    EXPECT_EQ(std::vector<std::string>(), LinesWith(next.output, "Sound ")) << next.output;
}
#endif
