// The shipped game on a disk that fills and is freed again: the saves of the profile whose writes the
// disk refuses (the results', the Game Center answer's, the shop's, the quit's) leave what the run
// gained in memory, and a scene reload, which reads the file back, keeps it: the next save that can
// writes every coin, purchase, best and mission of the run. A quit with the disk still full says once
// what is not kept, and the next start says the last save failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"
#include "tests/support/RefusedFileRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_REFUSE_IO_SHIM)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "full-disk-device";

class FullDiskPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("full-disk");
        m_Name = game_test::ProfileFileName(kModel, kDevice);
        ASSERT_FALSE(m_Name.empty());
    }

    std::string Local() const { return Home() + "/Documents/" + m_Name; }

    void Seed(const std::string& fields)
    {
        ASSERT_EQ(0, system(("rm -rf '" + Home() + "' && mkdir -p '" + Home() + "/Library'").c_str()));
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, kModel, kDevice, fields, error))
            << error;
    }

    // The shipped game over `input`; the writes of the profile's saves numbered `full` ("2-3", the
    // second to the third, counted from 1; empty: none) meet a full disk.
    ChildRun Play(const std::string& input, int frames, const std::string& full,
                  const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> args;
        if (!full.empty())
        {
            args = test_support::RefuseIoEnv(Local() + ".tmp", "VELTO_REFUSE_IO_CALL", "write", "ENOSPC");
            args.push_back("VELTO_REFUSE_IO_NTH=" + full);
        }
        const std::vector<std::string> player = {VELTO_GAME_APP_DIR "/Player",
                                                 "--frames",
                                                 std::to_string(frames),
                                                 "--fixed-dt",
                                                 "0.0166667",
                                                 "--input",
                                                 input,
                                                 "--home",
                                                 Home(),
                                                 "--device-model",
                                                 kModel,
                                                 "--device-id",
                                                 kDevice};
        args.insert(args.end(), player.begin(), player.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(args);
    }

    std::map<std::string, std::string> Saved() const
    {
        return game_test::DecodeProfile(Local(), VELTO_GAME_PROTO_DIR);
    }

    // What the store said of the failed saves: the line that keeps the gains, the one that says they
    // are saved again and the quit's loss.
    static std::vector<std::string> Told(const std::string& output)
    {
        std::vector<std::string> told;
        for (const std::string& line : Lines(output))
            if (line.rfind("ProfileStore: the profile ", 0) == 0)
                told.push_back(line);
        return told;
    }

    std::string Kept() const
    {
        return "ProfileStore: the profile could not be saved to " + Local() +
               " (No space left on device); what was gained since the last save is kept while the game runs "
               "and saved at the next save that can";
    }

    std::string Again() const
    {
        return "ProfileStore: the profile is saved to " + Local() +
               " again, with what was gained while it could not be";
    }

    std::string Lost() const
    {
        return "ProfileStore: the profile could not be saved to " + Local() +
               " before the quit (No space left on device); what was gained since the last save is not kept";
    }

    std::string m_Name;
};

struct RunLine
{
    int distance = 0, score = 0, pickups = 0;
};

// The shop's purchases: the buy sound after the results (the menu's buttons play it too).
size_t Bought(const std::string& output)
{
    size_t count = 0;
    bool after = false;
    for (const std::string& line : Lines(output))
    {
        after = after || line == "GameState Results";
        count += after && line.rfind("Sound Buy ", 0) == 0;
    }
    return count;
}

RunLine RunOf(const std::string& output)
{
    RunLine run;
    for (const std::string& line : Lines(output))
        std::sscanf(line.c_str(), "Run distance %d score %d pickups %d", &run.distance, &run.score,
                    &run.pickups);
    return run;
}
} // namespace

// A fresh player's run earns 17 coins, the results' menu button asks for Game Center (the answer is
// saved before the level reloads into the menu) and the shop sells the magnet for 15. Its saves, in
// order: the results', the answer's, the shop's and the quit's. The disk is full from the results on
// and freed at each later save, or only in the shop; each time the file after the quit holds the
// run's coins less the magnet, the magnet, the best distance and score and the answer.
TEST_F(FullDiskPlayerRun, ARunsCoinsPurchaseAndBestsAreKeptUntilASaveCanWriteThem)
{
    const struct
    {
        const char* what;
        const char* full;
        size_t failed;
    } cases[] = {
        {"the results' save, freed before the answer's", "1", 1},
        {"the results' and the answer's saves, freed before the menu's shop", "1-2", 2},
        {"full from the results through the shop, freed before the quit", "1-3", 3},
        {"only the shop's save", "3", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seed(game_test::kTutorialDone);
        const ChildRun run = Play(VELTO_GAME_PROTO_DIR "/replays/earn-and-buy.txt", 3175, c.full);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(c.failed, test_support::CountOf(run.output, "RefuseIoShim: refused write of " + Local()))
            << run.output;
        const RunLine ride = RunOf(run.output);
        ASSERT_GE(ride.pickups, 15) << run.output;
        EXPECT_EQ(1u, Bought(run.output)) << "the kept coins buy the magnet\n" << run.output;
        EXPECT_EQ((std::vector<std::string>{Kept(), Again()}), Told(run.output)) << run.output;
        std::map<std::string, std::string> saved = Saved();
        EXPECT_EQ(std::to_string(ride.pickups - 15), saved["Currency"]) << run.output;
        EXPECT_EQ("1", saved["Stat09"]) << "the magnet";
        EXPECT_EQ(std::to_string(ride.distance), saved["Stat15"]) << "the best distance";
        EXPECT_EQ(std::to_string(ride.score), saved["BestScore"]);
        EXPECT_EQ("1", saved["Stat49"]) << "the Game Center answer";

        // The next start finds every save made: it says nothing of a failed one.
        const ChildRun next = Play(VELTO_GAME_PROTO_DIR "/replays/first-run.txt", 60, "");
        ASSERT_EQ(0, next.status) << next.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(next.output)) << next.output;
        EXPECT_EQ(1u, test_support::CountOf(next.output,
                                            "Profile currency " + std::to_string(ride.pickups - 15) +
                                                " best distance " + std::to_string(ride.distance) + " "))
            << next.output;
    }
}

// The disk full from the results to the quit: every save fails, the shop still sells the magnet for
// the run's coins, and the quit says once that what was gained since the last save is not kept. The
// file holds the profile as it was before the run, and the next start says the last save failed.
TEST_F(FullDiskPlayerRun, AQuitWithTheDiskStillFullSaysOnceThatTheGainsAreNotKept)
{
    Seed(game_test::kTutorialDone);
    const ChildRun run = Play(VELTO_GAME_PROTO_DIR "/replays/earn-and-buy.txt", 3175, "1-99");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(4u, test_support::CountOf(run.output, "RefuseIoShim: refused write of " + Local()))
        << run.output;
    EXPECT_EQ(1u, Bought(run.output)) << run.output;
    EXPECT_EQ((std::vector<std::string>{Kept(), Lost()}), Told(run.output)) << run.output;
    std::map<std::string, std::string> saved = Saved();
    EXPECT_EQ("", saved["Currency"]);
    EXPECT_EQ("", saved["Stat09"]);

    const ChildRun next = Play(VELTO_GAME_PROTO_DIR "/replays/first-run.txt", 60, "");
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(std::vector<std::string>{"[warning] ProfileStore: the last save of " + Local() +
                                       " failed; what was gained after the save before it is lost"},
              game_test::FaultLines(next.output))
        << next.output;
}

// The same on a file system that is really full: the home's Documents a small tmpfs filled to its last
// block, in a user and mount namespace of the run's own (which a plain user may make where the kernel
// allows it). Every save meets the system's own ENOSPC; the shop sells the magnet for the run's coins and
// the quit says once what is not kept. Skipped, saying why, where no such namespace can be made.
TEST_F(FullDiskPlayerRun, OnAFileSystemThatIsReallyFullTheQuitSaysOnceThatTheGainsAreNotKept)
{
    const ChildRun probe = test_support::RunChild({"/usr/bin/unshare", "-r", "-m", "/bin/sh", "-c",
                                                   "mount -t tmpfs -o size=64k tmpfs \"$0\"", m_Folder});
    if (probe.status != 0)
        GTEST_SKIP() << "no user and mount namespace with a tmpfs can be made here: " << probe.output;
    Seed(game_test::kTutorialDone);
    const std::string before = test_support::ReadAll(Local());
    // The profile and the Documents folder as they were, on a tmpfs of 256 KiB filled by a file of
    // zeros; what the run leaves there is copied out before the namespace ends.
    const std::string script =
        "set -e; h=\"$1\"; shift; cp -a \"$h/Documents\" \"$h/Documents.seed\"; "
        "mount -t tmpfs -o size=256k tmpfs \"$h/Documents\"; cp -a \"$h/Documents.seed/.\" "
        "\"$h/Documents/\"; "
        "dd if=/dev/zero of=\"$h/Documents/fill\" bs=4096 2>/dev/null || true; "
        "set +e; \"$@\"; status=$?; rm -f \"$h/Documents/fill\"; mkdir -p \"$h/Documents.after\"; "
        "cp -a \"$h/Documents/.\" \"$h/Documents.after/\"; exit $status";
    std::vector<std::string> args = {"/usr/bin/unshare", "-r", "-m", "/bin/sh", "-c", script, "sh", Home(),
                                     VELTO_GAME_APP_DIR "/Player", "--frames", "3175", "--fixed-dt",
                                     "0.0166667", "--input", VELTO_GAME_PROTO_DIR "/replays/earn-and-buy.txt",
                                     "--home", Home(), "--device-model", kModel, "--device-id", kDevice,
                                     // Behind unshare the suite's runner adds no such option itself.
                                     "--no-screen-pixels"};
    const ChildRun run = test_support::RunChild(args);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "RefuseIoShim")) << "the system's own refusals";
    EXPECT_EQ(4u, test_support::CountOf(run.output, "ProfileStore: could not write " + Local() +
                                                        ": No space left on device"))
        << run.output;
    EXPECT_EQ(1u, Bought(run.output)) << run.output;
    EXPECT_EQ((std::vector<std::string>{Kept(), Lost()}), Told(run.output)) << run.output;
    EXPECT_EQ(before, test_support::ReadAll(Home() + "/Documents.after/" + m_Name))
        << "the profile as it was";
}

// A run that finishes the third mission set, on a disk full at the results: the results' menu button
// reloads the level into the menu, which keeps the set's end, the run's coins and its best, and the
// quit writes them.
TEST_F(FullDiskPlayerRun, AMissionSetsEndIsKeptOverTheMenusReload)
{
    Seed("Stat49: 1\nStat16: 5000\nStat26: 60000\nProgress: 2\nProgressSlot1: -2\nProgressSlot2: -2\n"
         "ProgressSlot3: -1\n");
    const std::string input = m_Folder + "/reveal-and-menu.txt";
    {
        std::ofstream out(input);
        out << test_support::ReadAll(VELTO_GAME_PROTO_DIR "/input/character-reveal.txt");
        out << "# The results' menu button: the level reloads into the menu.\n1000 tap 187 623\n";
    }
    for (const char* full : {"1", "1-2"})
    {
        SCOPED_TRACE(full);
        Seed("Stat49: 1\nStat16: 5000\nStat26: 60000\nProgress: 2\nProgressSlot1: -2\nProgressSlot2: -2\n"
             "ProgressSlot3: -1\n");
        const ChildRun run = Play(input, 1200, full, {"--screen", "375x667@1"});
        ASSERT_EQ(0, run.status) << run.output;
        const RunLine ride = RunOf(run.output);
        ASSERT_GT(ride.pickups, 0) << run.output;
        EXPECT_EQ(2u, test_support::CountOf(run.output, "GameState Menu")) << "the reload's menu\n"
                                                                           << run.output;
        std::map<std::string, std::string> saved = Saved();
        if (std::string(full) == "1")
        {
            EXPECT_EQ((std::vector<std::string>{Kept(), Again()}), Told(run.output)) << run.output;
            EXPECT_EQ("3", saved["Progress"]) << "the set's end";
            EXPECT_EQ(std::to_string(ride.pickups), saved["Currency"]);
            EXPECT_EQ(std::to_string(ride.distance), saved["Stat15"]);
        }
        else
        {
            // The quit's save fails too.
            EXPECT_EQ((std::vector<std::string>{Kept(), Lost()}), Told(run.output)) << run.output;
            EXPECT_EQ("2", saved["Progress"]);
        }
    }
}
#endif
