// The built Player runs the player on a flat ground over real frames: a tap launches it from the
// start, a long press jumps and spins it through a flip, both landings are judged good, the longest
// jump is recorded, and a respawn carries it above a target.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class RidePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { Build("RideScene"); }
    void Build(const char* scene)
    {
        MakeSandbox("game-ride");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(std::string(VELTO_GAME_CONTENT_DIR "/") + scene, VELTO_ENGINE_DLL, assemblies);
    }
};

class RidePitPlayerRun : public RidePlayerRun
{
protected:
    void SetUp() override { Build("RidePitScene"); }
};

// The lines of the run that start with one of the prefixes, in order, without their frame numbers.
std::vector<std::string> Events(const std::vector<std::string>& lines)
{
    std::vector<std::string> events;
    for (const std::string& line : lines)
    {
        if (line.rfind("state ", 0) == 0 || line.rfind("landing ", 0) == 0 || line.rfind("pickup ", 0) == 0)
            events.push_back(line.substr(0, line.find(" at frame")));
    }
    return events;
}
} // namespace

TEST_F(RidePlayerRun, ATapLaunchesALongPressFlipsAndBothLandingsAreGood)
{
    // A tap at frame 60; a press at frame 200 held for 132 frames.
    const std::string input =
        WriteInput("60 down 0 375 667\n62 up 0 375 667\n200 down 0 375 667\n332 up 0 375 667\n");
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "900", "--fixed-dt", "0.0166667", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    // The ride scene's level controller has no chain sounds.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"the chain sound list is empty"}))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Error")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ride: ");
    const std::vector<std::string> events = Events(lines);
    const std::vector<std::string> expected = {"state 0 -> 3", "landing good", "state 3 -> 1",
                                               "state 1 -> 3", "state 3 -> 4", "pickup flip_single",
                                               "state 4 -> 3", "landing good", "state 3 -> 1"};
    ASSERT_GE(events.size(), expected.size()) << run.output;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], events[i]) << i << "\n" << run.output;
    // Both jumps are recorded in whole units; the second, from a ride at speed, is the longer one.
    std::vector<int> jumps;
    for (const std::string& line : lines)
    {
        int n = 0;
        if (std::sscanf(line.c_str(), "Stat23 %d", &n) == 1)
            jumps.push_back(n);
    }
    ASSERT_GE(jumps.size(), 2u) << run.output;
    EXPECT_GT(jumps[0], 0) << run.output;
    EXPECT_GT(jumps[1], jumps[0]) << run.output;
    // The respawn's landing follows no launch: the record stays.
    EXPECT_EQ(jumps.back(), jumps[1]) << run.output;

    // The tap launches along the body's right and up by (20, 5); the jump adds 16 up to the ride.
    std::vector<std::string> launches = LinesWith(run.output, "ride: launched at frame ");
    ASSERT_GE(launches.size(), 2u) << run.output;
    EXPECT_NE(std::string::npos, launches[0].find(" velocity 20.00 5.00")) << launches[0];
    EXPECT_NE(std::string::npos, launches[1].find(" 16.00")) << launches[1];

    // A respawn waits 1 s and moves 2 s along its path, then rests 2 units above the target in
    // state 1 without velocity.
    float seconds = 0.0F;
    float dx = 1.0F, dy = 0.0F, vx = 1.0F, vy = 1.0F;
    int state = -1;
    const std::vector<std::string> respawned = LinesWith(run.output, "ride: respawned after ");
    ASSERT_EQ(1u, respawned.size()) << run.output;
    ASSERT_EQ(6, std::sscanf(respawned[0].c_str(), "%f s at %f %f state %d velocity %f %f", &seconds, &dx,
                             &dy, &state, &vx, &vy))
        << respawned[0];
    EXPECT_GE(seconds, 3.0F);
    EXPECT_LE(seconds, 3.0F + 2.0F / 60.0F);
    EXPECT_FLOAT_EQ(0.0F, dx);
    EXPECT_FLOAT_EQ(2.0F, dy);
    EXPECT_EQ(1, state);
    EXPECT_FLOAT_EQ(0.0F, vx);
    EXPECT_FLOAT_EQ(0.0F, vy);
}
// At half a second a frame (a third of a second of game time each) a press in the frame a landing came
// in jumps on along the ride, as one a short frame later does: the body's velocity, read at the
// landing's physics step, was the landing's, and such a jump went straight up. Every other frame taps.
TEST_F(RidePlayerRun, AtHalfASecondAFrameAJumpRightAfterALandingGoesOnAlongTheRide)
{
    std::string taps;
    for (int frame = 4; frame <= 40; frame += 2)
        taps += std::to_string(frame) + " tap 375 667\n";
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "45", "--fixed-dt", "0.5", "--input", WriteInput(taps)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"the chain sound list is empty"}))
        << run.output;
    // The start's launch, then a jump after each landing.
    const std::vector<std::string> launches = LinesWith(run.output, "ride: launched at frame ");
    ASSERT_GE(launches.size(), 4u) << run.output;
    for (const std::string& launch : launches)
    {
        float vx = 0.0F, vy = 0.0F;
        int frame = 0;
        ASSERT_EQ(3, std::sscanf(launch.c_str(), "%d velocity %f %f", &frame, &vx, &vy)) << launch;
        EXPECT_GT(vx, 10.0F) << launch << "\n" << run.output;
    }
}

TEST_F(RidePitPlayerRun, AShieldSavesTheFirstPitAndTheSecondEndsTheRun)
{
    const std::string input = WriteInput("60 down 0 375 667\n62 up 0 375 667\n");
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "1100", "--fixed-dt", "0.0166667", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    // The ride scene's level controller has no chain sounds.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"the chain sound list is empty"}))
        << run.output;
    // The first pit takes the item's one shield and carries the player 5 units past the pit's end
    // (60), 2 above the ground; leaving the pit's keypoint reports it once.
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ride: shields ")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ride: shields 0 ")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ride: respawned after ")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, " s at 65.00 2.00 state 1 ")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "ride: pickup pit_cleared ")) << run.output;
    // Without a shield the second pit ends the run there.
    const std::vector<std::string> over = LinesWith(run.output, "ride: game state ");
    ASSERT_EQ(1u, over.size()) << run.output;
    float x = 0.0F;
    int frame = 0;
    ASSERT_EQ(2, std::sscanf(over[0].c_str(), "7 at frame %d x %f", &frame, &x)) << over[0];
    EXPECT_GT(x, 140.0F);
    EXPECT_LT(x, 160.0F);
}
#endif
