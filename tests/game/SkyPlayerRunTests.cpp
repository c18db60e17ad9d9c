// The built Player runs the sky scene at cycle speed 200 on both API levels: the frames at 280 and
// 100 degrees and the one in heavy weather match their small golden frames, heavy weather strikes a
// ribbon bolt, a long run counts one day per cycle, and a stopped trail removes itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class SkyPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-sky");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/SkyScene", VELTO_ENGINE_DLL, assemblies);
    }

    ChildRun Run(const char* mode, const std::vector<std::string>& extra)
    {
        setenv("VELTO_SKY_PROBE", mode, 1);
        std::vector<std::string> arguments = {"-batchmode", "--screen", "90x160@1", "--gles",
                                              std::to_string(GetParam())};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ChildRun run = RunPlayer(arguments);
        unsetenv("VELTO_SKY_PROBE");
        return run;
    }

    // Channels may differ by a few steps between drivers and levels; a changed region may not.
    static void ExpectLikeGolden(const std::string& shot, const std::string& name)
    {
        uint32_t width = 0, height = 0, goldenWidth = 0, goldenHeight = 0;
        std::vector<uint8_t> image, golden;
        ASSERT_TRUE(test_support::ReadPng(shot, width, height, image)) << shot;
        const std::string goldenPath = std::string(VELTO_GAME_CONTENT_DIR "/SkyScene/") + name + ".png";
        if (!test_support::ReadPng(goldenPath, goldenWidth, goldenHeight, golden))
        {
            test_support::CopyFile(shot, name + "-got.png");
            FAIL() << "no golden frame " << goldenPath << "; this run's frame is " << name << "-got.png";
        }
        ASSERT_EQ(goldenWidth, width);
        ASSERT_EQ(goldenHeight, height);
        size_t differing = 0;
        for (size_t i = 0; i < image.size(); ++i)
            differing += std::abs(int(image[i]) - int(golden[i])) > 6;
        EXPECT_LE(differing, image.size() / 200) << name << ": " << differing << " channel values differ";
    }
};
} // namespace

TEST_P(SkyPlayerRun, TwoTimesOfDayDifferInSkyAndAmbientAndMatchTheirGoldenFrames)
{
    const std::string day = Home() + "/day.png";
    const ChildRun dayRun = Run("day", {"--frames", "3", "--fixed-dt", "0.02", "--screenshot", day});
    ASSERT_EQ(0, dayRun.status) << dayRun.output;
    EXPECT_EQ(
        1u, test_support::CountOf(dayRun.output, "sky: ambient 1.00 0.90 0.70, sky 0.40 0.70 1.00, flash 0"))
        << dayRun.output;
    const std::string night = Home() + "/night.png";
    const ChildRun nightRun = Run("night", {"--frames", "3", "--fixed-dt", "0.02", "--screenshot", night});
    ASSERT_EQ(0, nightRun.status) << nightRun.output;
    EXPECT_EQ(1u, test_support::CountOf(nightRun.output,
                                        "sky: ambient 0.20 0.20 0.40, sky 0.05 0.05 0.20, flash 0"))
        << nightRun.output;
    EXPECT_NE(test_support::PixelAt(day, 45, 10), test_support::PixelAt(night, 45, 10));
    EXPECT_NE(test_support::PixelAt(day, 45, 130), test_support::PixelAt(night, 45, 130));
    ExpectLikeGolden(day, "sky-day-gles" + std::to_string(GetParam()));
    ExpectLikeGolden(night, "sky-night-gles" + std::to_string(GetParam()));
}

TEST_P(SkyPlayerRun, HeavyWeatherStrikesARibbonBolt)
{
    const std::string storm = Home() + "/storm.png";
    const ChildRun run = Run("storm", {"--frames", "3", "--fixed-dt", "0.02", "--screenshot", storm});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "flash 1, lightning 1")) << run.output;
    ExpectLikeGolden(storm, "sky-storm-gles" + std::to_string(GetParam()));
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, SkyPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Gles" + std::to_string(info.param); });

namespace
{
class SkyPlayerScene : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-sky-scene");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/SkyScene", VELTO_ENGINE_DLL, assemblies);
    }

    ChildRun Run(const char* mode, const char* frames, const char* step)
    {
        setenv("VELTO_SKY_PROBE", mode, 1);
        ChildRun run =
            RunPlayer({"-batchmode", "--screen", "90x160@1", "--frames", frames, "--fixed-dt", step});
        unsetenv("VELTO_SKY_PROBE");
        return run;
    }
};
} // namespace

// 880 s at speed 200 from 280 degrees in 2 s frames (the probe raises the maximum delta time, so the
// game takes them whole): dawn (270) is crossed twice, one 432 s cycle (216 frames) apart.
TEST_F(SkyPlayerScene, TheDayCountRisesOncePerCycle)
{
    const ChildRun run = Run("cycle", "440", "2");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "sky: day 1 at frame 211, angle 271.7")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "sky: day 2 at frame 427, angle 271.7")) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "sky: day 3")) << run.output;
}

// A trail that emits for 0.5 s stops once, draws while its points live (0.3 s), and once the last
// has expired is removed with its object at the end of that frame.
TEST_F(SkyPlayerScene, ATrailThatStopsRemovesItselfOnceItsPointsExpire)
{
    const ChildRun trail = Run("trail", "30", "0.1");
    ASSERT_EQ(0, trail.status) << trail.output;
    EXPECT_EQ(1u, test_support::CountOf(trail.output, "sky: trail stopped at frame ")) << trail.output;
    const size_t stopped = trail.output.find("sky: trail stopped at frame ");
    const size_t gone = trail.output.find("sky: trail gone at frame ");
    ASSERT_NE(std::string::npos, gone) << trail.output;
    EXPECT_LT(stopped, gone);
    const int stopFrame = std::atoi(trail.output.c_str() + stopped + 28);
    const int goneFrame = std::atoi(trail.output.c_str() + gone + 25);
    EXPECT_TRUE(goneFrame > stopFrame && goneFrame <= stopFrame + 5) << trail.output;
    EXPECT_EQ(1u, test_support::CountOf(trail.output, ", trail object gone")) << trail.output;
    EXPECT_EQ(0u, test_support::CountOf(trail.output, "most triangles 0,")) << trail.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(trail.output)) << trail.output;
}
#endif
