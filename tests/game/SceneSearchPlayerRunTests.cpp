// The shipped game ridden through a replay with "--trace finds": once the ride is under way, the
// game's frames no longer search the scene every frame, for objects it holds or not; what is left
// are the searches of behaviours made as the ride goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
class SceneSearchPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("game-finds"); }
};

// The frame a "Sound NAME ... frame N" line names, or -1.
int SoundFrame(const std::string& output, const std::string& sound)
{
    for (const std::string& line : Lines(output))
    {
        const size_t at = line.rfind(" frame ");
        if (line.rfind("Sound " + sound + " ", 0) == 0 && at != std::string::npos)
            return std::atoi(line.c_str() + at + 7);
    }
    return -1;
}
} // namespace

TEST_F(SceneSearchPlayerRun, SixHundredRidingFramesSearchTheSceneAFewTimesAtMost)
{
    const std::string home = m_Folder + "/home";
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                       game_test::kSeededDevice, "", error))
        << error;
    const ChildRun run =
        test_support::RunChild({VELTO_GAME_APP_DIR "/Player", "--frames", "1045", "--fixed-dt", "0.0166667",
                                "--input", VELTO_GAME_PROTO_DIR "/replays/long-run.txt", "--home", home,
                                "--device-id", "replay-device", "--trace", "finds", "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    // The ride starts at frame 197 and ends in a crate near frame 1004; 100 frames in, every pick-up
    // and piece of ground it meets is made, and so is every search it needs.
    const int start = SoundFrame(run.output, "run_start");
    ASSERT_GT(start, 0) << run.output;
    const int first = start + 100, last = first + 600;
    ASSERT_GT(SoundFrame(run.output, "run_over"), last) << run.output;
    std::map<std::string, int> searches;
    int traced = 0;
    for (const std::string& line : Lines(run.output))
    {
        // "find CLASS frame N", or "find all CLASS frame N" for a search of every object.
        const size_t at = line.rfind(" frame ");
        if (line.rfind("find ", 0) != 0 || at == std::string::npos)
            continue;
        ++traced;
        const int frame = std::atoi(line.c_str() + at + 7);
        if (frame >= first && frame < last)
            ++searches[line.substr(5, at - 5)];
    }
    EXPECT_GT(traced, 0) << "the trace printed no search";
    int total = 0;
    std::string list;
    for (const auto& entry : searches)
    {
        total += entry.second;
        list += " " + entry.first + " x" + std::to_string(entry.second);
    }
    EXPECT_LE(total, 6) << "searches in frames " << first << " to " << last << ":" << list;
}
#endif
