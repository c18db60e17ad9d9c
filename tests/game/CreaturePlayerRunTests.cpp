// The built Player runs a scene of creatures and a pursuit: the director's repeating check starts
// the pursuit during play, the pursuer warns, chases, is outrun and removes itself, critters are
// woken and walk until a wide pit lies ahead, and a perching creature is startled and glides home.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class CreaturePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-creatures");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/CreatureScene", VELTO_ENGINE_DLL, assemblies);
    }
};

// The states one subject went through, in order: "<frame> <subject> <state>" lines.
std::vector<std::string> StatesOf(const std::vector<std::string>& lines, const std::string& subject)
{
    std::vector<std::string> states;
    for (const std::string& line : lines)
    {
        const size_t at = line.find(' ');
        if (at != std::string::npos && line.compare(at + 1, subject.size() + 1, subject + " ") == 0)
            states.push_back(line.substr(at + subject.size() + 2));
    }
    return states;
}

TEST_F(CreaturePlayerRun, APursuitIsOutrunWhileCrittersWalkAndACreatureFliesOffAndHome)
{
    const ChildRun run = RunPlayer({"--frames", "700", "--fixed-dt", "0.0166667", "--screen", "300x400@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    // Nothing is logged through the engine's log.
    EXPECT_EQ(0u, test_support::CountOf(run.output, "(Filename:")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "creatures: ");

    // The director's repeating check starts the pursuit at 2 s; the escape ends it.
    const std::vector<std::string> director = {"False", "True", "False"};
    EXPECT_EQ(director, StatesOf(lines, "director active")) << run.output;
    const std::vector<std::string> modes = {"Inactive", "Warning", "Chasing", "Stopping", "Stopped"};
    EXPECT_EQ(modes, StatesOf(lines, "pursuer")) << run.output;
    // The warning while the pursuer is in view, then whole units of distance, then no indicator.
    const std::vector<std::string> texts = StatesOf(lines, "indicator");
    ASSERT_GE(texts.size(), 5u) << run.output;
    EXPECT_EQ("pursuit_warning", texts[2]) << run.output;
    EXPECT_EQ("17m", texts[3]) << run.output;
    EXPECT_EQ("none", texts.back()) << run.output;

    // Woken at frame 60, walking after their wake routine, lying down before the wide pit. A rests by
    // choice, so it wakes already as it is first seen in play, and the call at frame 60 wakes it again.
    const std::vector<std::string> critter = {"Lying", "Waking", "Walking", "Lying"};
    const std::vector<std::string> seenFirst = {"Lying", "Waking", "Walking", "Waking", "Walking", "Lying"};
    EXPECT_EQ(seenFirst, StatesOf(lines, "critter A")) << run.output;
    EXPECT_EQ(critter, StatesOf(lines, "critter B")) << run.output;
    const std::vector<std::string> percher = {"Perched", "None", "Fleeing", "Returning", "Perched"};
    EXPECT_EQ(percher, StatesOf(lines, "percher")) << run.output;

    const std::vector<std::string> sounds = LinesWith(run.output, "creatures: sound ");
    EXPECT_EQ(1, std::count(sounds.begin(), sounds.end(), "pursuit_start")) << run.output;
    EXPECT_EQ(1, std::count(sounds.begin(), sounds.end(), "pursuit_end")) << run.output;
    EXPECT_EQ(1, std::count(sounds.begin(), sounds.end(), "percher_flee")) << run.output;
    EXPECT_EQ(2, std::count(sounds.begin(), sounds.end(), "critter_notice")) << run.output;
    EXPECT_EQ(3, std::count(sounds.begin(), sounds.end(), "critter_wake")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output,
                                        "creatures: counts started 1 ended 1 escaped 1 flights seen 1 "
                                        "pursuer active False"))
        << run.output;
}
} // namespace
#endif
