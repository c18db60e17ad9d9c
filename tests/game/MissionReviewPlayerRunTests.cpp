// The shipped game's mission review and its sound library. A run whose saved profile has the last
// mission of the board's set done (and not yet seen) goes from the run over screen to the mission
// review: the level complete panel ticks the mission, pops its star, celebrates the finished set and
// goes on to the results at the tap of its continue button, and the board's cursor moves past the
// set in the saved profile. Every sound ID the game's scripts and scenes name has an item in the
// audio kit's library, and the shipped game's recorded runs ask for none that it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_CONTENT_DIR)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
const char kModel[] = "iPhone7,2";
const char kDevice[] = "review-device";
const char kMissingSound[] = "no sound item has the ID";

bool StartsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

std::vector<std::string> Matching(const std::string& output, const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(output))
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

std::vector<std::string> FaultLines(const std::string& output)
{
    std::vector<std::string> faults = game_test::FaultLines(output);
    for (const std::string& line : Lines(output))
        if (line.find(kMissingSound) != std::string::npos)
            faults.push_back(line);
    return faults;
}

// Every quoted value the pattern's last group catches in the text.
std::set<std::string> Captured(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> values;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        values.insert((*it)[it->size() - 1].str());
    return values;
}

// Pixels of a screenshot within a few steps of an RGB colour inside [x0, x1) x [y0, y1), rows from the top.
size_t PixelsNear(const std::string& png, uint32_t rgb, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!test_support::ReadPng(png, width, height, pixels))
        return 0;
    return test_support::CountPixelsNear(pixels, width, height, rgb, 12, x0, y0, x1, y1);
}

class MissionReviewPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("mission-review"); }

    // The shipped game over an input script, from a home that `profile` (protoc text) seeds; the
    // tutorial is done either way.
    ChildRun Play(const std::string& tag, const std::string& input, int frames, const std::string& profile,
                  const std::vector<std::string>& extra = {})
    {
        const std::string home = m_Folder + "/" + tag;
        EXPECT_EQ(0, system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, kModel, kDevice, profile, error))
            << error;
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

    std::map<std::string, std::string> SavedProfile(const std::string& tag)
    {
        return game_test::DecodeProfile(m_Folder + "/" + tag + "/Documents/" +
                                            game_test::ProfileFileName(kModel, kDevice),
                                        VELTO_GAME_PROTO_DIR);
    }
};
} // namespace

// Two missions of the last set seen before and the third done but not yet seen: the run over screen's button
// opens the review, which ticks the third mission, pops its star, celebrates the finished set, plays the
// sound of the last set and waits for its continue button before the results.
TEST_F(MissionReviewPlayerRun, AFinishedSetIsCelebratedInTheReviewAndItsContinueButtonLeadsToTheResults)
{
    const ChildRun run =
        Play("review", VELTO_GAME_PROTO_DIR "/input/mission-review.txt", 900,
             "Stat49: 1\nProgress: 3\nProgressSlot1: -2\nProgressSlot2: -2\nProgressSlot3: -1\n");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;

    const std::vector<std::string> flow = game_test::StatesAndSounds(run.output);
    std::vector<std::string> states;
    for (const std::string& step : flow)
        if (StartsWith(step, "GameState "))
            states.push_back(step);
    const std::vector<std::string> expected = {"GameState Intro",         "GameState Menu",
                                               "GameState Playing",       "GameState RunOver",
                                               "GameState MissionReview", "GameState Results"};
    ASSERT_EQ(expected, states) << run.output;

    // Between the review and the results: the mission's tick, its star, the set's celebration and the
    // sound of the last set, in this order and each once.
    const auto review = std::find(flow.begin(), flow.end(), "GameState MissionReview");
    const auto results = std::find(flow.begin(), flow.end(), "GameState Results");
    const std::vector<std::string> celebration(review + 1, results);
    const std::vector<std::string> expectedSounds = {"Sound countdown_tick", "Sound Pickup",
                                                     "Sound countdown_go", "Sound level_list_done"};
    EXPECT_EQ(expectedSounds, celebration) << run.output;

    // A tap on the continue button before the panel lets it go on does nothing: the results come with
    // the tap after the finish sound.
    const std::vector<std::string> finish = Matching(run.output, "Sound level_list_done ");
    ASSERT_EQ(1u, finish.size());
    int finishFrame = 0;
    ASSERT_EQ(1, std::sscanf(finish[0].c_str(), "Sound level_list_done clip %*s frame %d", &finishFrame))
        << finish[0];
    EXPECT_GT(finishFrame, 660) << "the early tap comes at frame 660";
    EXPECT_LT(finishFrame, 800) << "the last tap comes at frame 800";

    // The results that follow no longer show the review's "level complete" badge (its orange text
    // below the stars).
    const uint32_t badge = 0xD94D1A;
    EXPECT_LT(PixelsNear(m_Folder + "/review/last.png", badge, 100, 900, 650, 1030), 50u);

    // The results saved the board past its last set; the slots of a finished board are empty.
    std::map<std::string, std::string> saved = SavedProfile("review");
    EXPECT_EQ("4", saved["Progress"]);
    for (const char* slot : {"ProgressSlot1", "ProgressSlot2", "ProgressSlot3"})
        EXPECT_TRUE(saved[slot].empty() || saved[slot] == "0") << slot << " " << saved[slot];

    // The same run stopped after the celebration shows the review: the badge popped below the stars.
    const ChildRun shown =
        Play("review-shown", VELTO_GAME_PROTO_DIR "/input/mission-review.txt", 760,
             "Stat49: 1\nProgress: 3\nProgressSlot1: -2\nProgressSlot2: -2\nProgressSlot3: -1\n");
    ASSERT_EQ(0, shown.status) << shown.output;
    EXPECT_GT(PixelsNear(m_Folder + "/review-shown/last.png", badge, 100, 900, 650, 1030), 1000u);
}

// Without news the run over screen's button goes straight to the results, as the fresh first run
// does: a seen mission alone opens no review.
TEST_F(MissionReviewPlayerRun, SeenMissionsOpenNoReview)
{
    const ChildRun run = Play("seen", VELTO_GAME_PROTO_DIR "/input/mission-review.txt", 700,
                              "Stat49: 1\nProgressSlot1: -2\nProgressSlot2: 5\n", {"--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    std::vector<std::string> states;
    for (const std::string& step : game_test::StatesAndSounds(run.output))
        if (StartsWith(step, "GameState "))
            states.push_back(step);
    const std::vector<std::string> expected = {"GameState Intro", "GameState Menu", "GameState Playing",
                                               "GameState RunOver", "GameState Results"};
    EXPECT_EQ(expected, states) << run.output;
    const std::string progress = SavedProfile("seen")["Progress"];
    EXPECT_TRUE(progress.empty() || progress == "0") << progress;
}

// The sound IDs the scripts name as constants or field defaults, and those the scenes give their
// behaviours, each have an item in the audio kit's library, and no ID has two.
TEST(SoundLibrary, EverySoundIdTheScriptsAndScenesNameHasOneItem)
{
    const std::string mainData = test_support::ReadAll(VELTO_CONTENT_DIR "/mainData.records");
    const size_t kit = mainData.find("m_Name = \"AudioKit\"");
    ASSERT_NE(std::string::npos, kit);
    const size_t end = mainData.find("musicFadeTime", kit);
    ASSERT_NE(std::string::npos, end);
    const std::string library = mainData.substr(kit, end - kit);
    const std::regex item("\\{ id = \"([^\"]*)\", variants");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(library.begin(), library.end(), item); it != std::sregex_iterator();
         ++it)
        ids.push_back((*it)[1].str());
    ASSERT_GT(ids.size(), 20u);
    std::set<std::string> items(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), items.size()) << "an ID with two items";

    std::map<std::string, std::string> named; // ID -> where
    // A scene field whose name holds "sound" or "Sound": one ID, or a list of them.
    const std::regex sceneOne("\\b\\w*[sS]ound\\w* = \"([A-Za-z0-9_]+)\"");
    const std::regex sceneList("\\b\\w*[sS]ounds = \\[([^\\]]*)\\]");
    const std::regex quoted("\"([^\"]+)\"");
    for (const char* scene : {"mainData.records", "level0.records", "level1.records"})
    {
        const std::string text = test_support::ReadAll(std::string(VELTO_CONTENT_DIR "/") + scene);
        ASSERT_FALSE(text.empty()) << scene;
        for (const std::string& id : Captured(text, sceneOne))
            named[id] = scene;
        for (const std::string& list : Captured(text, sceneList))
            for (const std::string& id : Captured(list, quoted))
                named[id] = scene;
    }
    // A script constant or field default whose name ends in "Sound", "SoundA".. or "MusicId".
    const std::regex scriptId("\\b\\w*(Sound[A-C]?|MusicId)\\s*=\\s*\"([A-Za-z0-9_]+)\"");
    const std::filesystem::path scripts =
        std::filesystem::path(VELTO_CONTENT_DIR) / ".." / "scripts" / "game";
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scripts))
    {
        if (entry.path().extension() != ".cs")
            continue;
        ++files;
        for (const std::string& id : Captured(test_support::ReadAll(entry.path().string()), scriptId))
            named[id] = entry.path().filename().string();
    }
    ASSERT_GT(files, 100u);
    ASSERT_GT(named.size(), 30u);
    for (const auto& id : named)
        EXPECT_EQ(1u, items.count(id.first))
            << "'" << id.first << "' (named in " << id.second << ") has no item";
}

// The recorded runs, the shop visit and the shop's purchases ask the audio kit for no ID its library
// lacks.
TEST_F(MissionReviewPlayerRun, TheShippedGameAsksForNoSoundItsLibraryLacks)
{
    struct Case
    {
        const char* input;
        int frames;
        const char* profile;
    };
    for (const Case& c :
         {Case{"replays/first-run.txt", 600, ""}, Case{"replays/shield-respawn.txt", 1310, "Currency: 1000"},
          Case{"input/shop-visit.txt", 600, ""}, Case{"input/shop-answers.txt", 260, "Currency: 40"}})
    {
        SCOPED_TRACE(c.input);
        const ChildRun run = Play("sounds", std::string(VELTO_GAME_PROTO_DIR "/") + c.input, c.frames,
                                  c.profile, {"--screen", "375x667@1"}); // only the log is read
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), Matching(run.output, kMissingSound)) << run.output;
        EXPECT_FALSE(Matching(run.output, "Sound ").empty()) << "the run plays sounds";
    }
}
#endif
