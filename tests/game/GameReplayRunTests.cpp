// Single replays and scripted runs of the shipped game read from their logs and saved profiles: the
// run's way through its states, the generated ground, the shield, the shop and the saved profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
// The first run goes from the intro through the menu and the run to its end and the results, and
// nothing goes wrong on the way (EachReplay sees no fault in the replay's runs).
TEST_F(GameReplay, TheFirstRunGoesThroughTheIntroMenuRunAndResultsWithoutFaults)
{
    const ChildRun played = Recorded("first-run");
    ASSERT_EQ(0, played.status) << "no expected log";
    std::vector<std::string> states;
    for (const std::string& line : GameLog(played.output))
        if (StartsWith(line, "GameState "))
            states.push_back(line);
    const std::vector<std::string> expected = {"GameState Intro", "GameState Menu", "GameState Playing",
                                               "GameState RunOver", "GameState Results"};
    EXPECT_EQ(expected, states) << played.output;
}

// The long run clears the start pit and rides on over ground generated past the start ground (162
// units from the origin, the rider starting at 25) until it runs into a crate the spawner placed there:
// the crate's hit sound comes before the run's end, and the distance reaches past the start ground.
TEST_F(GameReplay, TheLongRunRidesOverGeneratedGroundIntoACrate)
{
    const ChildRun played = Recorded("long-run");
    ASSERT_EQ(0, played.status) << "no expected log";
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(played.output, distance, score, pickups, time)) << played.output;
    EXPECT_GT(distance, 162 - 25) << "the run ends beyond the start ground";
    const std::vector<std::string> log = GameLog(played.output);
    const auto hit =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& line) { return StartsWith(line, "Sound Hit clip Hit frame "); });
    const auto over = std::find(log.begin(), log.end(), std::string("GameState RunOver"));
    ASSERT_NE(log.end(), hit) << played.output;
    EXPECT_TRUE(over != log.end() && hit < over) << "the crate is hit while the run goes on";
    EXPECT_EQ(pickups,
              std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return StartsWith(line, "Sound Pickup "); }))
        << "the coins on the generated ground count";
}

namespace
{
// The first sound of the log whose line starts with `prefix` at or after frame `from`: its index in the
// log and its frame; -1 for both when there is none.
std::pair<int, int> SoundAt(const std::vector<std::string>& log, const std::string& prefix, int from = 0)
{
    for (size_t i = 0; i < log.size(); ++i)
    {
        const size_t at = log[i].rfind(" frame ");
        if (!StartsWith(log[i], prefix.c_str()) || at == std::string::npos)
            continue;
        const int frame = std::atoi(log[i].c_str() + at + 7);
        if (frame >= from)
            return {int(i), frame};
    }
    return {-1, -1};
}
} // namespace

// With a seeded shield the rider crosses the generated ground, chased: the pursuer waits on its
// starting ground with the start sound, runs after the rider with its footsteps and bites. Past the
// pursuit's length the director forces a pit ahead; the pursuer stops short of it with the end sound,
// and the rider hits the pit's far wall, whose floor trigger hands it to the shield, which carries it
// on. All of it while the run goes on.
TEST_F(GameReplay, AShieldCarriesTheRiderOverAGeneratedPitAndThePursuerChasesIt)
{
    const ChildRun played = Recorded("pit-and-pursuit");
    ASSERT_EQ(0, played.status) << "no expected log";
    const std::vector<std::string> log = GameLog(played.output);
    const int over = int(std::find(log.begin(), log.end(), std::string("GameState RunOver")) - log.begin());
    ASSERT_LT(over, int(log.size())) << played.output;
    const std::pair<int, int> start = SoundAt(log, "Sound pursuit_start ");
    const std::pair<int, int> step = SoundAt(log, "Sound pursuer_step ", start.second);
    const std::pair<int, int> bite = SoundAt(log, "Sound pursuer_bite ", start.second);
    const std::pair<int, int> end = SoundAt(log, "Sound pursuit_end ", bite.second);
    // The start pit is cleared: the only wall hit is the forced pit's.
    const std::pair<int, int> wall = SoundAt(log, "Sound impact ", end.second);
    const std::pair<int, int> saved = SoundAt(log, "Sound player_respawn clip ", wall.second);
    ASSERT_NE(-1, start.first) << played.output;
    EXPECT_TRUE(start.first < step.first && step.first < bite.first && bite.first < end.first &&
                end.first < over)
        << "the pursuit begins, runs, bites and ends during the run";
    EXPECT_EQ(wall.first, SoundAt(log, "Sound impact ").first) << "no pit met before";
    EXPECT_TRUE(end.first < wall.first && wall.first < saved.first && saved.first < over)
        << "the pit's trigger, the shield's respawn";
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(played.output, distance, score, pickups, time)) << played.output;
    EXPECT_GT(distance, 618 - 25) << "the run goes on past the pit";
}

// A flip landed just before a crate: the boost lights the rider's flash, and the flashing rider runs
// through the crate, which breaks with its sound while the run goes on (the crash comes at the next one).
TEST_F(GameReplay, AFlashingRiderBreaksTheCrateItRunsInto)
{
    const ChildRun played = Recorded("crate-break");
    ASSERT_EQ(0, played.status) << "no expected log";
    const std::vector<std::string> log = GameLog(played.output);
    const int over = int(std::find(log.begin(), log.end(), std::string("GameState RunOver")) - log.begin());
    // The boosts of the start's flips come before frame 700; this one is the flip before the crate.
    const std::pair<int, int> boost = SoundAt(log, "Sound boost_a ", 700);
    const std::pair<int, int> broken = SoundAt(log, "Sound Break clip Break ", boost.second);
    ASSERT_NE(-1, boost.first) << played.output;
    ASSERT_NE(-1, broken.first) << played.output;
    EXPECT_LT(broken.first, over) << "the crate breaks during the run";
    EXPECT_LE(broken.second - boost.second, 48) << "within the shortest flash, 0.8 s";
    const std::pair<int, int> hit = SoundAt(log, "Sound Hit ", boost.second);
    EXPECT_TRUE(hit.first == -1 || hit.first > broken.first) << "no crash into it first";
}

// The run's results are saved: the profile file decodes with protoc and holds the distance, score,
// time and the coins the pickups paid, as the log printed them. A second start in the same sandbox
// goes on from the saved profile: it prints the balance, the bests and the unlock level it loaded,
// and its own save keeps them and adds its coins. Between the two starts the sandbox's profile is given more
// currency and a later unlock level, as a player who had bought and unlocked would have.
TEST_F(GameReplay, TheSavedProfileHoldsTheRunAndASecondStartContinuesFromIt)
{
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed first = Replay("first-run", "3", "profile", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, first.run.status) << first.run.output;
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(first.run.output, distance, score, pickups, time)) << first.run.output;
    EXPECT_GT(distance, 0);
    EXPECT_GT(pickups, 0) << "the run collects pickups";
    const std::vector<std::string> log = GameLog(first.run.output);
    EXPECT_EQ(pickups,
              std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return StartsWith(line, "Sound Pickup "); }))
        << "one pickup sound for each pickup counted";
    ASSERT_EQ(1u, first.home.size()) << "one profile file in Documents";
    const std::string name = first.home.begin()->first;
    const std::string file = m_Folder + "/profile/Documents" + name;
    std::map<std::string, std::string> saved = DecodeProfile(file);
    EXPECT_EQ("\"replay-device\"", saved["DeviceId"]);
    EXPECT_EQ(std::to_string(distance), saved["Stat15"]) << "best distance";
    EXPECT_EQ(std::to_string(distance), saved["Stat16"]) << "total distance";
    EXPECT_EQ(std::to_string(score), saved["BestScore"]);
    EXPECT_EQ(std::to_string(time), saved["Stat35"]) << "run time";
    EXPECT_EQ("1", saved["Stat17"]) << "one good landing with a flip";
    EXPECT_EQ(std::to_string(pickups), saved["Currency"]) << "each coin and gem pays one";
    // A fresh start made its profile at once.
    EXPECT_EQ(1u, test_support::CountOf(first.run.output,
                                        "Profile currency 0 best distance 0 best score 0 unlock level 1"))
        << first.run.output;

    // The saved record again, with a balance and the unlock level raised.
    const int currency = std::atoi(saved["Currency"].c_str()) + 1234;
    std::string fields;
    for (const auto& field : saved)
        if (field.first != "DeviceId" && field.first != "DeviceModel" && field.first != "Currency" &&
            field.first != "Progress" && !field.first.empty() &&
            !std::isdigit(static_cast<unsigned char>(field.first[0])))
            fields += field.first + ": " + field.second + "\n";
    fields += "Currency: " + std::to_string(currency) + "\nProgress: 3\n";
    const std::string model = name.substr(1, name.rfind('_') - 1);
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(m_Folder + "/profile", VELTO_GAME_PROTO_DIR, model, "replay-device",
                                       fields, error))
        << error;
    ASSERT_EQ(currency, std::atoi(DecodeProfile(file)["Currency"].c_str()));

    // The same run again starts from it, adds to the totals and keeps the bests, the balance and the
    // unlock level.
    const Replayed second = Replay("first-run", "3", "profile", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, second.run.status) << second.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(second.run.output)) << second.run.output;
    const std::string loaded = "Profile currency " + std::to_string(currency) + " best distance " +
                               std::to_string(distance) + " best score " + std::to_string(score) +
                               " unlock level 4";
    EXPECT_EQ(1u, test_support::CountOf(second.run.output, loaded)) << second.run.output;
    ASSERT_EQ(1u, second.home.size());
    saved = DecodeProfile(file);
    EXPECT_EQ(std::to_string(currency + pickups), saved["Currency"]) << "the second run's coins added";
    EXPECT_EQ("3", saved["Progress"]);
    EXPECT_EQ(std::to_string(distance), saved["Stat15"]);
    EXPECT_EQ(std::to_string(2 * distance), saved["Stat16"]);
    EXPECT_EQ(std::to_string(score), saved["BestScore"]);
    EXPECT_EQ(std::to_string(2 * time), saved["Stat35"]);
    EXPECT_EQ("2", saved["Stat17"]);
}

namespace
{
// The frame of the first sound of `id` after the line `after` in the run's log; 0 when there is none.
int SoundFrameAfter(const std::string& output, const std::string& after, const std::string& id)
{
    bool seen = false;
    for (const std::string& line : GameLog(output))
    {
        seen = seen || line == after;
        int frame = 0;
        char got[64] = {0};
        if (seen && std::sscanf(line.c_str(), "Sound %63s clip %*s frame %d", got, &frame) == 2 && id == got)
            return frame;
    }
    return 0;
}
} // namespace

namespace
{
// The lines of a run's log before the first line starting with `until`.
std::vector<std::string> LogBefore(const std::string& output, const char* until)
{
    std::vector<std::string> before;
    for (const std::string& line : GameLog(output))
    {
        if (StartsWith(line, until))
            break;
        before.push_back(line);
    }
    return before;
}

// Whether the run was over only after its crash landing, not at the pit's impact.
bool SavedAtThePit(const std::string& output)
{
    const std::vector<std::string> log = GameLog(output);
    auto impact = std::find_if(log.begin(), log.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound impact "); });
    auto over = std::find(log.begin(), log.end(), "GameState RunOver");
    auto landing =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& line) { return StartsWith(line, "Sound crash_landing "); });
    return impact != log.end() && over != log.end() && landing != log.end() && impact < over &&
           over < landing;
}
} // namespace

// The shield bought in the shop is paid and saved at once, and the run's pit does not end the run. A
// second start in the same sandbox finds it owned: its price no longer buys, and the next run is
// saved at the pit again.
TEST_F(GameReplay, AShieldBoughtInTheShopIsSavedAtOnceAndKeptForTheNextStart)
{
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed bought = Replay("shield-respawn", "3", "shield", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, bought.run.status) << bought.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(bought.run.output)) << bought.run.output;
    std::vector<std::string> menu = LogBefore(bought.run.output, "GameState Playing");
    EXPECT_EQ(1, std::count_if(menu.begin(), menu.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound Buy "); }))
        << "one purchase in the shop\n"
        << bought.run.output;
    EXPECT_TRUE(SavedAtThePit(bought.run.output)) << bought.run.output;
    ASSERT_EQ(1u, bought.home.size());
    const std::string file = m_Folder + "/shield/Documents" + bought.home.begin()->first;
    std::map<std::string, std::string> saved = DecodeProfile(file);
    EXPECT_EQ("1", saved["Stat10"]) << "the shield is owned";
    EXPECT_EQ("1", saved["Stat67"]) << "one fall into a pit";
    const std::string currency = saved["Currency"];
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(bought.run.output, distance, score, pickups, time)) << bought.run.output;
    EXPECT_EQ(std::to_string(940 + pickups), currency) << "1000 coins less the shield's 60, and the run's";

    const Replayed again = Replay("shield-respawn", "3", "shield", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, again.run.status) << again.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(again.run.output)) << again.run.output;
    EXPECT_EQ(1u, test_support::CountOf(again.run.output, "Profile currency " + currency + " "))
        << again.run.output;
    menu = LogBefore(again.run.output, "GameState Playing");
    EXPECT_EQ(0, std::count_if(menu.begin(), menu.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound Buy "); }))
        << "an owned shield is not bought again\n"
        << again.run.output;
    EXPECT_TRUE(SavedAtThePit(again.run.output)) << again.run.output;
    saved = DecodeProfile(file);
    EXPECT_EQ("1", saved["Stat10"]);
    ASSERT_TRUE(RunResults(again.run.output, distance, score, pickups, time)) << again.run.output;
    EXPECT_EQ(std::to_string(std::atoi(currency.c_str()) + pickups), saved["Currency"]);
    EXPECT_EQ("2", saved["Stat67"]);
}

// The magnet bought in the shop comes on with the run and pulls the coins in: the first run's
// input, played with the magnet owned, collects more pickups than without it, and sooner.
TEST_F(GameReplay, AnOwnedMagnetDrawsTheCoinsIn)
{
    const auto play = [&](const std::string& fields, const std::string& tag)
    {
        const std::string home = m_Folder + "/" + tag;
        EXPECT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
        std::string error;
        EXPECT_TRUE(
            game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", fields, error))
            << error;
        return test_support::RunChild({m_Player, "--frames", "600", "--fixed-dt", "0.0166667", "--input",
                                       std::string(kReplays) + "/first-run.txt", "--home", home,
                                       "--device-id", "replay-device", "--screen", "375x667@1"});
    };
    const auto firstPickup = [](const std::string& output)
    {
        for (const std::string& line : GameLog(output))
            if (StartsWith(line, "Sound Pickup clip Pickup frame "))
                return std::atoi(line.c_str() + 31);
        return 0;
    };
    const ChildRun plain = play("Stat49: 1", "no-magnet");
    const ChildRun pulled = play("Stat49: 1\nStat09: 1", "magnet");
    ASSERT_EQ(0, plain.status) << plain.output;
    ASSERT_EQ(0, pulled.status) << pulled.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(pulled.output)) << pulled.output;
    int distance = 0, score = 0, without = 0, with = 0, time = 0;
    ASSERT_TRUE(RunResults(plain.output, distance, score, without, time)) << plain.output;
    ASSERT_TRUE(RunResults(pulled.output, distance, score, with, time)) << pulled.output;
    EXPECT_GT(with, without) << pulled.output;
    EXPECT_GT(firstPickup(plain.output), 0) << plain.output;
    EXPECT_LT(firstPickup(pulled.output), firstPickup(plain.output)) << pulled.output;
}

// The shop's prompt in the Player: an offer dearer than the coins does not ask, no buys nothing, yes
// buys the magnet and saves it at once (the run never starts).
TEST_F(GameReplay, TheShopsPromptBuysOnYesOnlyAndNeverBeyondTheCoins)
{
    const std::string home = m_Folder + "/shop-answers";
    ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                       "Currency: 40", error))
        << error;
    const ChildRun run =
        test_support::RunChild({m_Player, "--frames", "260", "--fixed-dt", "0.0166667", "--input",
                                VELTO_GAME_PROTO_DIR "/input/shop-answers.txt", "--home", home, "--device-id",
                                "replay-device", "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    const std::vector<std::string> log = GameLog(run.output);
    std::vector<std::string> buys;
    for (const std::string& line : log)
        if (StartsWith(line, "Sound Buy "))
            buys.push_back(line);
    // The yes at frame 225 pays at once; a question still open at frame 185 would have bought then.
    EXPECT_EQ(std::vector<std::string>{"Sound Buy clip Buy frame 227"}, buys) << run.output;
    std::map<std::string, std::string> files;
    ReadTree(home + "/Documents", "", files);
    ASSERT_EQ(1u, files.size());
    std::map<std::string, std::string> saved = DecodeProfile(home + "/Documents" + files.begin()->first);
    EXPECT_EQ("25", saved["Currency"]);
    EXPECT_EQ("1", saved["Stat09"]) << "the magnet at its first level";
    EXPECT_EQ(0u, saved.count("Stat10")) << "the shield is not";
}

// The results screen's menu button reloads the level back into the menu, not into the fly-in. The
// first time it asks for Game Center, and the accept tap is saved in the profile (Stat49 = 1); a
// sandbox seeded with that answer reloads at the button's tap, without the question.
TEST_F(GameReplay, TheMenuButtonReloadsIntoTheMenuAskingForGameCenterOnlyWithoutAnAnswer)
{
    const std::vector<std::string> states = {"GameState Intro",   "GameState Menu",    "GameState Playing",
                                             "GameState RunOver", "GameState Results", "GameState Menu",
                                             "GameState Playing"};
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed asked = Replay("two-runs", "3", "consent-asked", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, asked.run.status) << asked.run.output;
    std::vector<std::string> entered;
    for (const std::string& line : GameLog(asked.run.output))
        if (StartsWith(line, "GameState "))
            entered.push_back(line);
    EXPECT_EQ(states, entered) << asked.run.output;
    ASSERT_EQ(1u, asked.home.size());
    const std::string name = asked.home.begin()->first;
    EXPECT_EQ("1", DecodeProfile(m_Folder + "/consent-asked/Documents" + name)["Stat49"]);
    const int askedMenu = SoundFrameAfter(asked.run.output, "GameState Results", "MenuMusic");
    // The accept tap comes at frame 640.
    EXPECT_GT(askedMenu, 640) << asked.run.output;

    const std::string home = m_Folder + "/consent-seeded";
    ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, name.substr(1, name.rfind('_') - 1),
                                       "replay-device", "Stat49: 1", error))
        << error;
    const Replayed seeded = Replay("two-runs", "3", "consent-seeded", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, seeded.run.status) << seeded.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(seeded.run.output)) << seeded.run.output;
    const int seededMenu = SoundFrameAfter(seeded.run.output, "GameState Results", "MenuMusic");
    // The menu button's tap at frame 610 reloads at once: the menu comes back as many frames sooner
    // as the accept tap came after it.
    EXPECT_EQ(askedMenu - 30, seededMenu) << seeded.run.output;
    EXPECT_EQ("1", DecodeProfile(home + "/Documents" + name)["Stat49"]);
}

// The run ends at its run over: the same ride with the run over screen's button tapped 11 frames after
// the run's end or a minute later ends with the same distance, score and time and leaves the same saved
// profile (the total time and the missions' progress in it). The run's clock once ran on behind the run
// over screen, the minute's wait reading 58 s and completing "Ride for 60 s", whose review then came
// before the results.
TEST_F(GameReplay, TheWaitBehindTheRunOverScreenCountsForNothing)
{
    std::vector<std::string> states[2], runs[2];
    std::vector<std::string> saved[2];
    const int taps[2] = {585, 4200};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("the run over button at frame " + std::to_string(taps[i]));
        const std::string tag = "wait-" + std::to_string(taps[i]), home = m_Folder + "/" + tag;
        const std::string input = m_Folder + "/" + tag + "-input.txt";
        ASSERT_TRUE(FreshHome("first-run", home));
        ASSERT_EQ(0, system(("sed 's/^585 tap 187 583$/" + std::to_string(taps[i]) + " tap 187 583/' '" +
                             kReplays + "/first-run.txt' > '" + input + "'")
                                .c_str()));
        const ChildRun run = test_support::RunChild(
            {m_Player, "--frames", std::to_string(taps[i] + 60), "--fixed-dt", "0.0166667", "--input", input,
             "--screen", "375x667@1", "--home", home, "--device-id", "replay-device"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        for (const std::string& line : GameLog(run.output))
            (StartsWith(line, "GameState ") ? states[i] : runs[i]).push_back(line);
        runs[i].erase(std::remove_if(runs[i].begin(), runs[i].end(),
                                     [](const std::string& line) { return !StartsWith(line, "Run "); }),
                      runs[i].end());
        std::map<std::string, std::string> files;
        ReadTree(home + "/Documents", "", files);
        ASSERT_EQ(1u, files.size());
        saved[i] = ProfileWithoutVersions(home + "/Documents" + files.begin()->first);
        EXPECT_NE(saved[i].end(),
                  std::find_if(saved[i].begin(), saved[i].end(),
                               [](const std::string& line) { return StartsWith(line, "Stat35: "); }))
            << "the total time";
    }
    const std::vector<std::string> expected = {"GameState Intro", "GameState Menu", "GameState Playing",
                                               "GameState RunOver", "GameState Results"};
    EXPECT_EQ(expected, states[1]) << "no mission completed by the wait";
    EXPECT_EQ(states[0], states[1]);
    ASSERT_EQ(1u, runs[0].size());
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(saved[0], saved[1]);
}
} // namespace game_replay
#endif
