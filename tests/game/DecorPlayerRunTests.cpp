// The shipped game fitted to the device: the device set-up picks the profile of the device's
// generation and the texture set of the screen width at start. On a newer phone critters and crates
// cast drop shadows on the ground; the iPhone 5 class goes without shadows, older devices also
// without the rider's dust; a narrow screen draws the characters from the low-resolution sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class DecorPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-decor");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    // A replay from a sandbox whose profile has finished the tutorial (on the device model `extra`
    // names, if any) up to `frames`, tracing the draws of the frames `traced`.
    ChildRun Play(const char* replay, int frames, const std::string& traced,
                  std::vector<std::string> extra = {})
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "' && mkdir -p '" + Home() + "'").c_str()));
        const auto model = std::find(extra.begin(), extra.end(), "--device-model");
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(
            Home(), VELTO_GAME_PROTO_DIR,
            model != extra.end() && model + 1 != extra.end() ? *(model + 1) : game_test::kSeededModel,
            game_test::kSeededDevice, "", error))
            << error;
        std::vector<std::string> arguments = {
            "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",   "--trace",
            "draws",    "--capture-frames",     traced,       "--device-id", game_test::kSeededDevice};
        if (replay != nullptr)
        {
            arguments.push_back("--input");
            arguments.push_back(std::string(VELTO_GAME_PROTO_DIR "/replays/") + replay);
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ChildRun run = RunPlayer(arguments);
        EXPECT_EQ(0, run.status) << run.output.substr(0, 4000);
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        return run;
    }

    static std::vector<game_test::TracedDraw> Frame(const ChildRun& run, int frame)
    {
        return game_test::DrawsByFrame(run.output)[frame];
    }

    static const game_test::TracedDraw* Find(const std::vector<game_test::TracedDraw>& draws,
                                             const std::string& object, const std::string& cell = "")
    {
        for (const game_test::TracedDraw& draw : draws)
            if (draw.object == object && (cell.empty() || draw.cell == cell))
                return &draw;
        return nullptr;
    }

    static std::string Profile(const ChildRun& run)
    {
        const std::vector<std::string> lines = LinesWith(run.output, "Device setup: ");
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " device set-up lines)";
    }
};
} // namespace

// The critter of the creatures' ground, looking round as it wakes, and its shadow quad from the
// critter sheet: the same frame, laid on the ground below it.
TEST_F(DecorPlayerRun, ANewerPhoneLaysACrittersShadowOnTheGroundAndTheIPhone5ClassDoesNot)
{
    // Looking round a little after its notice sound.
    const int looking =
        game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "creatures", "Sound critter_notice ") + 23;
    ASSERT_GT(looking, 23);
    const std::string traced = std::to_string(looking);
    const ChildRun newer =
        Play("creatures.txt", looking + 1, traced, {"--screenshot", m_Folder + "/newer.png"});
    EXPECT_EQ("iPhone7,2 (generation 21) takes the profile Newer devices, texture set 2", Profile(newer));
    const std::vector<game_test::TracedDraw> draws = Frame(newer, looking);
    const game_test::TracedDraw* critter = Find(draws, "Critter Sprites", "Critter/LookAround");
    const game_test::TracedDraw* shadow = Find(draws, "Critter Shadows", "Critter/LookAround");
    ASSERT_NE(nullptr, critter) << game_test::Describe(draws, "Critter/");
    ASSERT_NE(nullptr, shadow) << game_test::Describe(draws, "Critter/");
    EXPECT_EQ("Critter Shadow", shadow->material);
    EXPECT_GT(shadow->CentreY(), critter->CentreY());
    EXPECT_LE(shadow->y, critter->y + critter->height);
    EXPECT_LT(shadow->height, critter->height);

    const ChildRun older = Play("creatures.txt", looking + 1, traced,
                                {"--device-model", "iPhone5,1", "--screenshot", m_Folder + "/older.png"});
    EXPECT_EQ("iPhone5,1 (generation 13) takes the profile iPhone 5 class, texture set 2", Profile(older));
    const std::vector<game_test::TracedDraw> plain = Frame(older, looking);
    EXPECT_NE(nullptr, Find(plain, "Critter Sprites", "Critter/LookAround"))
        << game_test::Describe(plain, "Critter/");
    EXPECT_EQ(nullptr, Find(plain, "Critter Shadows", "Critter/LookAround"))
        << game_test::Describe(plain, "Critter/");

    // The shadow darkens the ground it lies on: it is drawn over the ground, not hidden under it.
    const int x = int(shadow->CentreX()), y = int(shadow->CentreY());
    const std::vector<int> shaded = test_support::PixelAt(m_Folder + "/newer-" + traced + ".png", x, y);
    const std::vector<int> lit = test_support::PixelAt(m_Folder + "/older-" + traced + ".png", x, y);
    ASSERT_EQ(4u, shaded.size());
    ASSERT_EQ(4u, lit.size());
    EXPECT_LT(shaded[0] + shaded[1] + shaded[2] + 30, lit[0] + lit[1] + lit[2]) << x << ", " << y;
}

// A crate that comes into view after the profile was applied casts its shadow on a newer phone only.
TEST_F(DecorPlayerRun, ACrateCastsItsShadowOnANewerPhoneOnly)
{
    // The frame before the flashing rider breaks the crate. Only the traced draws' names are read: the
    // half-size screen of the same points.
    const int whole = game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "crate-break", "Sound Break ") - 1;
    ASSERT_GT(whole, 0);
    const std::string traced = std::to_string(whole);
    const ChildRun newer = Play("crate-break.txt", whole + 1, traced, {"--screen", "375x667@1"});
    const std::vector<game_test::TracedDraw> draws = Frame(newer, whole);
    ASSERT_NE(nullptr, Find(draws, "Sprite", "Props/Crate")) << game_test::Describe(draws, "Props/");
    const game_test::TracedDraw* shadow = Find(draws, "Sprite shadow");
    ASSERT_NE(nullptr, shadow);
    EXPECT_EQ("Drop Shadow", shadow->material);

    const ChildRun older =
        Play("crate-break.txt", whole + 1, traced, {"--device-model", "iPhone5,1", "--screen", "375x667@1"});
    const std::vector<game_test::TracedDraw> plain = Frame(older, whole);
    ASSERT_NE(nullptr, Find(plain, "Sprite", "Props/Crate")) << game_test::Describe(plain, "Props/");
    EXPECT_EQ(nullptr, Find(plain, "Sprite shadow"));
}

// The rider's dust is optional detail: drawn while a newer phone rides the generated ground, never on
// an older device, which also goes without shadows.
TEST_F(DecorPlayerRun, OlderDevicesRideWithoutTheRidersDust)
{
    // The newer phone's run is read by its draws' names only: the half-size screen of the same points.
    // The older one's device set-up names the texture set of the default screen.
    const ChildRun newer = Play("creatures.txt", 1001, "960,1000", {"--screen", "375x667@1"});
    const ChildRun older = Play("creatures.txt", 1001, "960,1000", {"--device-model", "iPhone4,1"});
    EXPECT_EQ("iPhone4,1 (generation 11) takes the profile Older devices, texture set 2", Profile(older));
    for (int frame : {960, 1000})
    {
        EXPECT_NE(nullptr, Find(Frame(newer, frame), "Wheel Dust")) << frame;
        EXPECT_NE(nullptr, Find(Frame(newer, frame), "Crash Dust")) << frame;
        const std::vector<game_test::TracedDraw> plain = Frame(older, frame);
        EXPECT_NE(nullptr, Find(plain, "Scarf")) << frame << ": the rider rides on";
        EXPECT_EQ(nullptr, Find(plain, "Wheel Dust")) << frame;
        EXPECT_EQ(nullptr, Find(plain, "Crash Dust")) << frame;
    }
    EXPECT_EQ(0u, LinesWith(older.output, "GameState RunOver").size());
}

// Below 750 pixels across the characters come from the low-resolution sheet.
TEST_F(DecorPlayerRun, ANarrowScreenDrawsTheCharactersFromTheLowResolutionSheet)
{
    const ChildRun narrow = Play(nullptr, 150, "149", {"--screen", "640x1136@2"});
    EXPECT_EQ("iPhone7,2 (generation 21) takes the profile Newer devices, texture set 1", Profile(narrow));
    const std::vector<game_test::TracedDraw> narrowDraws = Frame(narrow, 149);
    const game_test::TracedDraw* low = Find(narrowDraws, "Character Sprites");
    ASSERT_NE(nullptr, low);
    EXPECT_EQ("CharacterLow", low->texture);

    const ChildRun wide = Play(nullptr, 150, "149");
    const std::vector<game_test::TracedDraw> wideDraws = Frame(wide, 149);
    const game_test::TracedDraw* high = Find(wideDraws, "Character Sprites");
    ASSERT_NE(nullptr, high);
    EXPECT_EQ("CharacterHigh", high->texture);
}
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
// The beacon just past the start pit comes into view as the first run nears the pit: its glow and the
// sparks it switches on at start. Once a run has carried the camera past it, it is gone. The sky's
// look is refreshed once, after the menu and play levels joined the first scene.
TEST_F(DecorPlayerRun, ThePitBeaconGlowsAndSparklesBeyondTheStartPitUntilTheRunPassesIt)
{
    // Only the log and the traced draws' names are read: the half-size screen of the same points.
    const ChildRun first = Play("first-run.txt", 601, "600", {"--screen", "375x667@1"});
    const std::vector<game_test::TracedDraw> draws = Frame(first, 600);
    const game_test::TracedDraw* glow = Find(draws, "Beacon Glow");
    ASSERT_NE(nullptr, glow);
    EXPECT_EQ("Beacon Glow", glow->material);
    const game_test::TracedDraw* sparks = Find(draws, "Beacon Sparks");
    ASSERT_NE(nullptr, sparks);
    EXPECT_EQ("Beacon Glow", sparks->material);
    const std::vector<std::string> refreshed = LinesWith(first.output, "SceneRefresher: ");
    EXPECT_EQ(std::vector<std::string>{"the sky's look is applied again at 2"}, refreshed);

    const ChildRun passed = Play("long-run.txt", 1001, "1000", {"--screen", "375x667@1"});
    EXPECT_NE(nullptr, Find(Frame(passed, 1000), "Character Sprites"));
    EXPECT_EQ(nullptr, Find(Frame(passed, 1000), "Beacon Glow"));
    EXPECT_EQ(nullptr, Find(Frame(passed, 1000), "Beacon Sparks"));
}

// The pursuer of the pit-and-pursuit replay draws its fading trail while it runs up from behind.
TEST_F(DecorPlayerRun, TheRunningPursuerLeavesATrail)
{
    std::string fields;
    std::ifstream in(VELTO_GAME_PROTO_DIR "/replays/pit-and-pursuit.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# Profile: ", 0) == 0)
            fields += line.substr(11) + "\n";
    EXPECT_EQ(0, system(("rm -rf '" + Home() + "' && mkdir -p '" + Home() + "'").c_str()));
    std::string error;
    ASSERT_TRUE(
        game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", fields, error))
        << error;
    // Before its start sound, and running up from behind before its bite. Only the traced draws' names
    // are read: the half-size screen of the same points.
    const int start =
        game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "pit-and-pursuit", "Sound pursuit_start ");
    const int running =
        game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "pit-and-pursuit", "Sound pursuer_bite ", start) - 44;
    ASSERT_GT(start, 10);
    ASSERT_GT(running, start);
    const ChildRun run =
        RunPlayer({"--frames", std::to_string(running + 1), "--fixed-dt", "0.0166667", "--device-id",
                   "replay-device", "--input", VELTO_GAME_PROTO_DIR "/replays/pit-and-pursuit.txt", "--trace",
                   "draws", "--capture-frames", std::to_string(start - 10) + "," + std::to_string(running),
                   "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output.substr(0, 4000);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
    EXPECT_EQ(nullptr, Find(Frame(run, start - 10), "Trail")) << "before the pursuer is placed";
    const std::vector<game_test::TracedDraw> draws = Frame(run, running);
    EXPECT_NE(nullptr, Find(draws, "Pursuer Sprites"));
    const game_test::TracedDraw* trail = Find(draws, "Trail");
    ASSERT_NE(nullptr, trail);
    EXPECT_EQ("Pursuer Trail", trail->material);
}
#endif
