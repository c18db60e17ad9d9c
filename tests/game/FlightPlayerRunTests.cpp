// The shipped game's flight, played by tests/game/input/flight-pickup.txt: a rider flying through a
// coin collects it, both as the coin and as the flight's own pickup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class FlightPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("flight"); }
};

// The coin flown through sounds and counts as every coin does (10 for the count, 10 for its pickup)
// and adds the flight pickup's 10 on top; nothing is refused on the way.
TEST_F(FlightPlayerRun, FlyingThroughACoinCollectsItAsAFlightPickup)
{
    std::string error;
    std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/home", error);
    ASSERT_FALSE(args.empty()) << error;
    args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", "545", "--fixed-dt", "0.0166667",
                               "--input", VELTO_GAME_PROTO_DIR "/input/flight-pickup.txt"});
    const ChildRun run = test_support::RunChild(game_test::WithLogScreen(args));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));

    const std::vector<std::string> flow = game_test::StatesAndSounds(run.output);
    const auto flying = std::find(flow.begin(), flow.end(), "Sound player_flight_start");
    ASSERT_NE(flow.end(), flying) << run.output;
    const auto landed = std::find(flying, flow.end(), "Sound ride_landing");
    EXPECT_NE(landed, std::find(flying, landed, "Sound Pickup")) << "a coin collected in flight\n"
                                                                 << run.output;

    int distance = 0, score = 0, pickups = 0, time = 0;
    const std::vector<std::string> ends = test_support::LinesWith(run.output, "Run ");
    ASSERT_EQ(1u, ends.size()) << run.output;
    ASSERT_EQ(4, std::sscanf(ends[0].c_str(), "distance %d score %d pickups %d time %d", &distance, &score,
                             &pickups, &time))
        << ends[0];
    EXPECT_EQ(distance + 20 * pickups + 10, score) << ends[0];
}
} // namespace
#endif
