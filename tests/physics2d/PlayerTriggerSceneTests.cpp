// The trigger scene in the built Player: a script makes a static trigger zone with a piece on a
// body of its own and a piece on a holder's body inside it, switches the piece and the holder off
// and on again in one fixed step (10), then the zone (20), and moves both pieces out (30). Every
// listener hears one enter, a stay in each step between, the switching steps among them, and one
// exit. The piece then goes back in (32) and the zone is made solid (40): the zone and the piece
// hear the trigger pair end and a collision begin in that step. Beside it, the random trigger
// oracle played by scripts in the Player.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildRun.h"
#include "tests/support/TriggerOracle.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;

class TriggerScenePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void Build(const char* scene)
    {
        MakeSandbox("trigger-scene");
        BuildBundle(std::string(VELTO_PHYSICS2D_TEST_CONTENT_DIR "/") + scene, VELTO_PHYSICS2D_ENGINE_DLL,
                    {VELTO_PHYSICS2D_TRIGGER_DLL});
    }
};
} // namespace

// The random oracle played by scripts in the Player: boxes made and destroyed at once, static
// colliders destroyed elsewhere, rigidbodies added to triggers and taken away, kinematic switches,
// moves and triggers made solid, in the fixed steps; every listener hears one enter and one exit a
// pair, and stays only between them.
TEST_F(TriggerScenePlayerRun, ScriptsChangingBoxesInTheirFixedStepsGiveOneEnterAndOneExitAPair)
{
    Build("TriggerOracle");
    // A seed plays 24 steps and a step to end; the script reads the seed count from the same
    // variable.
    const unsigned seeds = trigger_oracle::SeedCount();
    const ChildRun run = test_support::RunChild(
        {"env", "VELTO_TRIGGER_ORACLE_SEEDS=" + std::to_string(seeds), m_Player, "-batchmode", "--frames",
         std::to_string(25 * seeds + 100), "--fixed-dt", "0.02", "--screen", "160x284@1", "--home", Home()});
    ASSERT_EQ(0, run.status) << run.output.substr(0, 4000);
    const std::vector<std::string> totals = test_support::LinesWith(run.output, "oracle: ");
    ASSERT_EQ(1u, totals.size()) << run.output.substr(0, 4000);
    std::printf("%s\n", totals[0].c_str());
    EXPECT_NE(std::string::npos, totals[0].find(" 0 faults")) << totals[0];
    for (const std::string& fault : test_support::LinesWith(run.output, "oracle fault "))
        ADD_FAILURE() << fault;
}

TEST_F(TriggerScenePlayerRun, ObjectsSwitchedOffAndOnInOneStepStayInTheirPairs)
{
    Build("TriggerScene");
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "50", "--fixed-dt", "0.02", "--screen", "160x284@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    for (const char* switched : {"switched the piece and the holder off and on at step 10",
                                 "switched the zone off and on at step 20", "moved the pieces out at step 30",
                                 "moved the piece back in at step 32", "made the zone solid at step 40"})
        EXPECT_NE(std::string::npos, run.output.find(switched)) << switched << "\n" << run.output;

    // By listener and the other collider: the steps of its enters, stays and exits.
    std::map<std::pair<std::string, std::string>, std::map<std::string, std::vector<int>>> heard, after;
    for (const std::string& line : test_support::LinesWith(run.output, "trigger "))
    {
        std::istringstream in(line);
        std::string receiver, message, other, word;
        int step = 0;
        in >> receiver >> message >> other >> word >> step;
        (step <= 31 ? heard : after)[std::make_pair(receiver, other)][message].push_back(step);
    }
    for (const std::string& line : test_support::LinesWith(run.output, "collision "))
    {
        std::istringstream in(line);
        std::string receiver, message, other, word;
        int step = 0;
        in >> receiver >> message >> other >> word >> step;
        after[std::make_pair(receiver, other)][message].push_back(step);
    }
    const std::pair<std::string, std::string> listeners[] = {
        {"Zone", "Piece"}, {"Piece", "Zone"}, {"Zone", "Held"}, {"Held", "Zone"}, {"Holder", "Zone"}};
    EXPECT_EQ(sizeof(listeners) / sizeof(listeners[0]), heard.size()) << run.output;
    for (const auto& listener : listeners)
    {
        SCOPED_TRACE(listener.first + " of " + listener.second);
        std::map<std::string, std::vector<int>>& steps = heard[listener];
        ASSERT_EQ(1u, steps["OnTriggerEnter2D"].size()) << run.output;
        ASSERT_EQ(1u, steps["OnTriggerExit2D"].size()) << run.output;
        const int entered = steps["OnTriggerEnter2D"][0];
        EXPECT_LT(entered, 10);
        EXPECT_EQ(30, steps["OnTriggerExit2D"][0]);
        std::vector<int> between;
        for (int step = entered + 1; step < 30; ++step)
            between.push_back(step);
        EXPECT_EQ(between, steps["OnTriggerStay2D"]);
    }
    // Back in and the zone made solid: one trigger pair from step 32 to its exit at 40, then a
    // collision from 40 on, never a stay of one kind after an enter of the other.
    EXPECT_EQ(2u, after.size()) << run.output;
    for (const auto& listener :
         std::vector<std::pair<std::string, std::string>>{{"Zone", "Piece"}, {"Piece", "Zone"}})
    {
        SCOPED_TRACE(listener.first + " of " + listener.second);
        std::map<std::string, std::vector<int>>& steps = after[listener];
        EXPECT_EQ(std::vector<int>{32}, steps["OnTriggerEnter2D"]) << run.output;
        EXPECT_EQ(std::vector<int>{40}, steps["OnTriggerExit2D"]) << run.output;
        EXPECT_EQ((std::vector<int>{33, 34, 35, 36, 37, 38, 39}), steps["OnTriggerStay2D"]) << run.output;
        EXPECT_EQ(std::vector<int>{40}, steps["OnCollisionEnter2D"]) << run.output;
        for (int step : steps["OnCollisionStay2D"])
            EXPECT_GT(step, 40) << run.output;
        EXPECT_LE(steps["OnCollisionExit2D"].size(), 1u) << run.output;
    }
}
#endif
