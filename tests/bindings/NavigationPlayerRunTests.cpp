// An agent walking across a baked plane in a real Player run: the navmesh tool builds the plane's
// data, the content builder puts it into the scene's NavMesh asset, and the walker's script sets
// the destination and prints the path state until it arrives. Without its settings' mesh reference
// the same scene's agent stays out of the crowd and says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SCENE_PROBES_DLL) && defined(VELTO_NAVMESH_PATH)
namespace
{
using test_support::ChildRun;
using test_support::CopyFile;
using test_support::LinesWith;
using test_support::ReadAll;

const std::string kScene = VELTO_BINDINGS_TEST_CONTENT_DIR "/NavigationScene";
const std::string kCarveScene = VELTO_BINDINGS_TEST_CONTENT_DIR "/NavigationCarveScene";

class NavigationPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("navigation-run"); }

    // The scene's records, edited, and a file folder with the built-in font and the plane's data.
    void MakeBundle(const std::string& records)
    {
        const std::string scene = m_Folder + "/scene";
        const std::string files = m_Folder + "/files";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + scene + "' '" + files + "/Extra' '" + files + "/navmesh'").c_str()));
        {
            std::FILE* out = std::fopen((scene + "/mainData.records").c_str(), "wb");
            ASSERT_NE(nullptr, out);
            std::fwrite(records.data(), 1, records.size(), out);
            std::fclose(out);
        }
        const std::string player = VELTO_PLAYER_PATH;
        const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
        ASSERT_TRUE(CopyFile(fonts + "/Extra/LiberationSans-Regular.ttf",
                             files + "/Extra/LiberationSans-Regular.ttf"));
        const ChildRun baked = test_support::RunChild(
            {VELTO_NAVMESH_PATH, "build", kScene + "/plane.txt", files + "/navmesh/plane.mset"});
        ASSERT_EQ(0, baked.status) << baked.output;
        ASSERT_NO_FATAL_FAILURE(BuildBundle(scene, VELTO_ENGINE_DLL, {VELTO_SCENE_PROBES_DLL}, files));
    }
};

TEST_F(NavigationPlayerRun, AnAgentWalksToTheDestinationItsScriptSets)
{
    ASSERT_NO_FATAL_FAILURE(MakeBundle(ReadAll(kScene + "/mainData.records")));
    const ChildRun run = RunPlayer({"-batchmode", "--fixed-dt", "0.02", "--frames", "200"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Failed to create agent")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    ASSERT_GE(lines.size(), 3u) << run.output;

    // The request is queued in Start; the crowd answers it in its step before the next Update.
    EXPECT_EQ(lines[0], "start True True");
    int frame = 0, corners = 0;
    char pendingText[8] = {}, hasPath[8] = {};
    float remaining = 0.0F;
    ASSERT_EQ(5, std::sscanf(lines[1].c_str(), "frame %d %7s %7s %f %d", &frame, pendingText, hasPath,
                             &remaining, &corners))
        << lines[1];
    EXPECT_EQ(frame, 10);
    EXPECT_STREQ(pendingText, "False");
    EXPECT_STREQ(hasPath, "True");
    EXPECT_GT(remaining, 5.0F);
    EXPECT_LT(remaining, 20.0F);
    EXPECT_GE(corners, 2);

    // The distance left shrinks every 10 frames until the agent stands at the destination.
    float last = remaining;
    std::string arrived;
    for (size_t i = 2; i < lines.size(); ++i)
    {
        if (lines[i].compare(0, 8, "arrived ") == 0)
        {
            arrived = lines[i];
            break;
        }
        ASSERT_EQ(5, std::sscanf(lines[i].c_str(), "frame %d %7s %7s %f %d", &frame, pendingText, hasPath,
                                 &remaining, &corners))
            << lines[i];
        EXPECT_LE(remaining, last) << lines[i];
        last = remaining;
    }
    ASSERT_FALSE(arrived.empty()) << run.output;
    int at = 0;
    float x = 0.0F, y = 0.0F, z = 0.0F;
    ASSERT_EQ(4, std::sscanf(arrived.c_str(), "arrived %d %f %f %f", &at, &x, &y, &z)) << arrived;
    EXPECT_LT(at, 200);
    EXPECT_NEAR(x, 17.0F, 0.1F) << arrived;
    EXPECT_NEAR(y, 0.0F, 0.01F) << arrived;
    EXPECT_NEAR(z, 15.0F, 0.1F) << arrived;
}

TEST_F(NavigationPlayerRun, WithoutItsMeshTheSettingsLeaveTheAgentOutOfTheCrowd)
{
    std::string records = ReadAll(kScene + "/mainData.records");
    const std::string reference = "m_NavMesh = @50";
    const size_t at = records.find(reference);
    ASSERT_NE(std::string::npos, at);
    records.replace(at, reference.size(), "m_NavMesh = null");
    ASSERT_NO_FATAL_FAILURE(MakeBundle(records));
    const ChildRun run = RunPlayer({"-batchmode", "--fixed-dt", "0.02", "--frames", "12"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Failed to create agent because there is no valid NavMesh"))
        << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("\"SetDestination\" can only be called on an active agent that has been placed on a "
                        "NavMesh."))
        << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    ASSERT_EQ(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0], "start False False");
    EXPECT_EQ(lines[1], "frame 10 False False Infinity 0");
}
// A carving box moved by its script: the 2 x 2 hole (the unit box grown by the agent radius)
// follows it, and switched off the mesh is whole again.
TEST_F(NavigationPlayerRun, ACarvingObstacleCutsAHoleThatFollowsItAndGoesWithIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeBundle(ReadAll(kCarveScene + "/mainData.records")));
    const ChildRun run = RunPlayer({"-batchmode", "--fixed-dt", "0.02", "--frames", "10"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(LinesWith(run.output, "probe: "),
              (std::vector<std::string>{"carve 3 396.00 False True", "carve 6 396.00 True False",
                                        "carve 9 400.00 True True"}))
        << run.output;
}
} // namespace
#endif
