// The built Player runs the level bits scene: offscreen deactivators wait 4 s before their first check,
// and a mirrored camera shows its picture the other way round.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class LevelBitsPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-level-bits");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/LevelBitsScene", VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_P(LevelBitsPlayerRun, DeactivatorsWaitFourSecondsAndTheMirrorFlipsThePicture)
{
    const std::string shot = Home() + "/mirror.png";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "250", "--fixed-dt", "0.0166667", "--gles",
                                    std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "level bits: frame 235: passed active True, ahead active True"))
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "level bits: frame 245: passed active False, ahead active True"))
        << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;

    // Red was drawn on the left: mirrored, it shows on the right.
    const std::vector<int> left = test_support::PixelAt(shot, 16, 32);
    const std::vector<int> right = test_support::PixelAt(shot, 48, 32);
    ASSERT_EQ(4u, left.size()) << shot;
    ASSERT_EQ(4u, right.size()) << shot;
    EXPECT_TRUE(left[0] < 40 && left[1] > 200) << left[0] << "," << left[1] << "," << left[2];
    EXPECT_TRUE(right[0] > 200 && right[1] < 40) << right[0] << "," << right[1] << "," << right[2];
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, LevelBitsPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Gles" + std::to_string(info.param); });
#endif
