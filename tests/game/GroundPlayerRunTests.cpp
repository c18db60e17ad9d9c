// The built Player runs a level's running ground on both API levels: the start keypoints with their
// pit are drawn with a hole, the ground keeps growing ahead of a camera moving right while the track
// stays short, a raycast snapper lands once the ground reaches it, and warm frames allocate nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class GroundPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-ground");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/GroundScene", VELTO_ENGINE_DLL, assemblies);
    }

    ChildRun Run(int frames, const std::string& shot = std::string()) const
    {
        std::vector<std::string> arguments = {
            "--frames", std::to_string(frames),     "--fixed-dt", "0.0166667",
            "--gles",   std::to_string(GetParam()), "--screen",   "300x400@1"};
        if (!shot.empty())
        {
            arguments.push_back("--screenshot");
            arguments.push_back(shot);
        }
        return RunPlayer(arguments);
    }
};

// The number after `key` in the first line holding it, or -1.
long NumberAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

double RealAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? -1e9 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

const std::vector<int> kSky = {0, 0, 255, 255};

TEST_P(GroundPlayerRun, TheStartPitIsAHoleInTheDrawnGround)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = Run(30, shot);
    ASSERT_EQ(0, run.status) << run.output;
    if (std::getenv("VELTO_KEEP_GROUND_SHOT") != nullptr)
        system(("cp '" + shot + "' /tmp/ground-shot-" + std::to_string(GetParam()) + ".png").c_str());
    // The ground scene has a pursuit director but no pursuer to send.
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output, {"no pursuer variant is set"}))
        << run.output;
    // The last frame's line.
    const size_t at = run.output.rfind("ground: pit on screen from ");
    ASSERT_NE(std::string::npos, at) << run.output;
    const std::string pit = run.output.substr(at, run.output.find('\n', at) - at);
    const long from = NumberAfter(pit, "from ");
    const long to = NumberAfter(pit, " to ");
    const long row = 399 - NumberAfter(pit, "at row ");
    ASSERT_GT(to - from, 20) << pit;
    // Just below the surface: sky through the hole, the ground's top strip either side of it.
    const int middle = int((from + to) / 2);
    EXPECT_EQ(kSky, test_support::PixelAt(shot, middle, int(row) + 3)) << pit;
    EXPECT_NE(kSky, test_support::PixelAt(shot, int(from) - 30, int(row) + 3)) << pit;
    EXPECT_NE(kSky, test_support::PixelAt(shot, int(to) + 30, int(row) + 3)) << pit;
    // Above the ground there is only sky.
    EXPECT_EQ(kSky, test_support::PixelAt(shot, int(from) - 30, int(row) - 20)) << pit;
}

TEST_P(GroundPlayerRun, TheGroundKeepsGrowingWithAShortTrackAndWarmFramesAllocateNothing)
{
    const ChildRun run = Run(660);
    ASSERT_EQ(0, run.status) << run.output;
    // The ground scene has a pursuit director but no pursuer to send.
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output, {"no pursuer variant is set"}))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "The keypoint track is full")) << run.output;
    // The track every 5 s.
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ground: frame 300 track:")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ground: frame 600 track:")) << run.output;
    // The marker check first runs at 10 s: by then both markers lay behind the camera, and it re-armed
    // them ahead of it (a pattern inserted, the style switched).
    const std::string at5 = run.output.substr(run.output.find("ground: frame 300 markers:"));
    const std::string at10 = run.output.substr(run.output.find("ground: frame 600 markers:"));
    EXPECT_LT(RealAfter(at5, "pattern "), RealAfter(at10, "camera ")) << at5;
    EXPECT_GT(RealAfter(at10, "pattern "), RealAfter(at10, "camera ")) << at10;
    EXPECT_GT(RealAfter(at10, "style "), RealAfter(at10, "camera ")) << at10;

    // At 30 units a second the camera is near x 350 after 11 s; the ground reaches beyond its view
    // (22.5 either side of the camera).
    const size_t lastAt = run.output.rfind(" camera ");
    ASSERT_NE(std::string::npos, lastAt) << run.output;
    const std::string last = run.output.substr(lastAt);
    const double camera = RealAfter(last, "camera ");
    const double built = RealAfter(last, "built to ");
    EXPECT_NEAR(350.0, camera, 2.0) << last;
    EXPECT_GE(built, camera + 20.0) << last;
    EXPECT_LT(NumberAfter(last, "keypoints "), 50) << last;
    EXPECT_GT(NumberAfter(last, "chunks "), 10) << last;

    // The snapper at x 150 waits for the ground, then lands on its collider.
    const size_t snapAt = run.output.find("ground: snapper landed at x 150.00");
    ASSERT_NE(std::string::npos, snapAt) << run.output;
    const std::string snap = run.output.substr(snapAt);
    EXPECT_GE(RealAfter(snap, "built to "), 150.0) << snap;
    EXPECT_NEAR(RealAfter(snap, "keypoint ground "), RealAfter(snap, " y "), 0.5) << snap;
    EXPECT_NE(std::string::npos,
              run.output.find("raycast from 3 above with lift 2: hit True height 3.00 on Ground top"))
        << run.output;

    EXPECT_NE(std::string::npos, run.output.find("allocated 0 bytes over 260 frames, capacities kept yes"))
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(GLES, GroundPlayerRun, ::testing::Values(2, 3));
} // namespace
#endif
