// The shipped game's world effects in a played run: the screen tint over the view, the rider's scarf,
// dust and speed trail, the boost's burst, the landing and jump sounds by what the rider is on, and
// the thunderstorm's lightning, seen through the draw trace and heard in the log and the mix.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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
class WorldEffectsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-world-effects");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    // A fresh sandbox whose profile has finished the tutorial; the arguments that play as its device.
    std::vector<std::string> FreshHome()
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "", error))
            << error;
        return {"--device-id", game_test::kSeededDevice};
    }

    // The first run's replay script played for `frames` frames from a fresh sandbox.
    ChildRun Play(int frames, std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments = FreshHome();
        arguments.insert(arguments.end(), {"--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                           "--input", VELTO_GAME_PROTO_DIR "/replays/first-run.txt"});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunPlayer(arguments);
    }

    // The frame of the first "Sound ID" line, or -1.
    static int SoundFrame(const std::string& output, const std::string& id)
    {
        for (const std::string& line : LinesWith(output, "Sound " + id + " "))
        {
            const size_t at = line.find(" frame ");
            if (at != std::string::npos)
                return std::atoi(line.c_str() + at + 7);
        }
        return -1;
    }

    static size_t DrawsOf(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
    {
        size_t count = 0;
        for (const game_test::TracedDraw& draw : draws)
            count += draw.object == object ? 1 : 0;
        return count;
    }
};
} // namespace

// The jumps and landings sound by the ground the rider leaves or lands on, each once by frame 420,
// where the scarf and, in the held flip high above the ground, the speed trail are drawn. The tint quad
// is drawn only while it adds colour: not at frame 420, and over the view once the boost of the landing
// near frame 494 has tinted it (frame 540).
class WorldEffectsApiLevels : public WorldEffectsPlayerRun, public ::testing::WithParamInterface<int>
{
};

TEST_P(WorldEffectsApiLevels, TheRideSoundsItsJumpsAndLandingsAndDrawsTheTintScarfAndTrail)
{
    const ChildRun run =
        Play(540, {"--trace", "draws", "--capture-frames", "420,540", "--gles", std::to_string(GetParam())});
    ASSERT_EQ(0, run.status) << run.output.substr(0, 4000);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
    // The landing after the double jump (near frame 308), then the jump the tap at frame 322 makes.
    const int landing = SoundFrame(run.output, "ride_landing");
    const int jump = SoundFrame(run.output, "ride_jump");
    EXPECT_GT(landing, 290);
    EXPECT_GT(jump, landing);
    const auto byFrame420 = [&](const std::string& prefix)
    {
        size_t count = 0;
        for (const std::string& line : LinesWith(run.output, prefix))
        {
            const size_t at = line.rfind(" frame ");
            count += at != std::string::npos && std::atoi(line.c_str() + at + 7) <= 420;
        }
        return count;
    };
    EXPECT_EQ(1u, byFrame420("Sound ride_landing "));
    EXPECT_EQ(1u, byFrame420("Sound ride_jump "));

    std::map<int, std::vector<game_test::TracedDraw>> frames = game_test::DrawsByFrame(run.output);
    const std::vector<game_test::TracedDraw>& draws = frames[420];
    EXPECT_EQ(0u, DrawsOf(draws, "Screen Tint")) << "no tint to add";
    EXPECT_EQ(1u, DrawsOf(draws, "Scarf"));
    EXPECT_EQ(1u, DrawsOf(draws, "Speed Trail"));
    ASSERT_EQ(1u, DrawsOf(frames[540], "Screen Tint")) << "the boost's tint";
    for (const game_test::TracedDraw& draw : frames[540])
    {
        if (draw.object == "Screen Tint")
        {
            EXPECT_EQ("Game/ScreenTint", draw.shader);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, WorldEffectsApiLevels, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Gles" + std::to_string(info.param); });

// The shipped sky has clear weather only; given a rain layer that brings storms, a wind layer and
// weather lengths of 5 to 12 s, a thunderstorm comes within the first half minute: the thunder sounds
// and, in the same frame, the lightning stroke is drawn.
TEST_F(WorldEffectsPlayerRun, AThunderstormStrikesLightningWithItsThunder)
{
    const std::string content = m_Folder + "/content", bundle = m_Folder + "/bundle";
    ASSERT_EQ(0,
              system(("mkdir -p '" + bundle + "/Data' && cp -r '" VELTO_GAME_STAGED_CONTENT "' '" + content +
                      "' && cp -r '" VELTO_GAME_APP_DIR "/Data/Managed' '" + bundle +
                      "/Data/' && cp '" VELTO_GAME_APP_DIR "/Player' '" VELTO_GAME_APP_DIR "/Info.plist' '" +
                      bundle + "/' && ln -s '" VELTO_GAME_APP_DIR "/System' '" + bundle + "/System'")
                         .c_str()));
    const std::string none = "{ r = 0, g = 0, b = 0, a = 0 }";
    std::string preset =
        "{ reservedReference = null, startAngle = 0, endAngle = 0, greyStep = 0.01, reservedValue = 0";
    for (const char* name : {"ambientColour", "fogColour", "gradientColour1", "gradientColour3",
                             "gradientColour2", "lightColour", "meshColour3", "meshColour2", "cloudColour",
                             "meshColour5", "meshColour4", "extraMeshColour"})
        preset += std::string(", ") + name + " = " + none;
    for (const char* name : {"fogDensity", "dimFactor", "horizonHeight1", "horizonHeight2", "lightingValue1",
                             "lightingValue2", "skyStartOffset", "skyEndOffset"})
        preset += std::string(", ") + name + " = 0";
    preset += " }";
    auto layer = [&](const char* name, const char* field, const char* blender, int storms)
    {
        return std::string("{ name = \"") + name + "\", preset = " + preset + ", particleField = " + field +
               ", audioBlender = " + blender + ", keys = [], intensity = 0, starColourA = " + none +
               ", starColourB = " + none +
               ", starsFromAngle = 0, starsToAngle = 0, triggersLightning = " + std::to_string(storms) +
               ", lightningThreshold = 0.4, dimsSky = 0, followsDaylight = 0 }";
    };
    std::string scene = test_support::ReadAll(content + "/level1.records");
    const std::string clearEnd = "followsDaylight = 1 }]\n";
    const size_t at = scene.find(clearEnd);
    ASSERT_NE(std::string::npos, at) << "the sky's clear weather layer";
    scene.replace(at, clearEnd.size(),
                  "followsDaylight = 1 }, " + layer("Rain", "@53", "@54", 1) + ", " +
                      layer("Wind", "@57", "@58", 0) +
                      "]\n    weatherDurationRange = { randomize = 1, min = 5, range = 7 }\n"
                      "    weatherIntensityRange = { randomize = 1, min = 0.6, range = 0.4 }\n"
                      "    weatherBlendSpeed = 0.5\n"
                      "    flashDurationRange = { randomize = 1, min = 0.1, range = 0.15 }\n"
                      "    flashIntervalRange = { randomize = 1, min = 2, range = 5 }\n");
    std::ofstream(content + "/level1.records") << scene;
    const ChildRun built = test_support::RunChild(
        {VELTO_CONTENTBUILDER_PATH, content, bundle + "/Data", VELTO_GAME_APP_DIR "/System/Library/Fonts"});
    ASSERT_EQ(0, built.status) << built.output;
    m_Player = bundle + "/Player";

    std::vector<std::string> arguments = FreshHome();
    // Only the drawn objects' names are read: the default screen's points at scale 1 do.
    arguments.insert(arguments.end(), {"--frames", "1700", "--fixed-dt", "0.0166667", "--input",
                                       VELTO_GAME_PROTO_DIR "/replays/long-run.txt", "--trace", "draws",
                                       "--screen", "375x667@1"});
    const ChildRun run = RunPlayer(arguments);
    ASSERT_EQ(0, run.status) << run.output.substr(0, 4000);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
    const int thunder = SoundFrame(run.output, "thunder");
    ASSERT_GT(thunder, 0) << "no thunderstorm in 1700 frames";
    bool inFrame = false, drawn = false;
    for (const std::string& line : test_support::Lines(run.output))
    {
        int frame = 0;
        if (std::sscanf(line.c_str(), "draws frame=%d", &frame) == 1)
            inFrame = frame == thunder;
        else if (inFrame && line.find("draw object=\"Lightning\"") != std::string::npos)
            drawn = true;
    }
    EXPECT_TRUE(drawn) << "no lightning drawn in frame " << thunder;
}
#endif
