// The shipped game's view as a run ends over the first pit however it ends there: the rider jumping
// into it, or spun into a crash in the air over it, at 0.1 s and 0.5 s frames (of which the game takes a
// third of a second). A frame and a second after the run over the view holds at the pit's rim, the
// ground's grass line across it, where it stood over the pit's middle with the hole filling it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class PitViewPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("pit-view"); }

    ChildRun Run(const std::string& tag, const std::string& script, const std::string& dt, int frames,
                 std::vector<std::string> more = {})
    {
        const std::string input = m_Folder + "/" + tag + ".txt";
        std::ofstream(input) << script;
        const std::string home = m_Folder + "/home-" + tag;
        EXPECT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(home, error);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", dt, "--input", input, "--screen", "375x667@1"});
        args.insert(args.end(), more.begin(), more.end());
        return test_support::RunChild(args);
    }
};

TEST_F(PitViewPlayerRun, ARunEndedOverAPitHoldsTheViewAtItsRim)
{
    struct Case
    {
        const char* name;
        const char* dt;
        int second; // frames of a second of game time
        std::string ride;
    };
    const std::string start = "3.0s tap 187 483\n";
    const Case cases[] = {
        {"a jump into the pit at 1/60 s", "0.0166667", 60, start + "7.5s tap 187 200\n"},
        {"a jump into the pit at 0.1 s", "0.1", 10, start + "7.5s tap 187 200\n"},
        {"a crash in the air over the pit at 0.1 s", "0.1", 10,
         start + "7.5s down 0 187 200\n9.9s up 0 187 200\n"},
        {"a jump into the pit at 0.5 s", "0.5", 3, start + "7.5s tap 187 200\n"},
        {"a flip into the pit at 0.5 s", "0.5", 3, start + "8.0s down 0 187 200\n9.9s up 0 187 200\n"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = "ride" + std::to_string(n++);
        const ChildRun first = Run(tag, c.ride, c.dt, 30 * c.second, {"--no-screen-pixels"});
        ASSERT_EQ(0, first.status) << first.output;
        const size_t over = first.output.find("Sound run_over clip Hit frame ");
        ASSERT_NE(std::string::npos, over) << first.output;
        const int at = std::atoi(first.output.c_str() + over + 30);
        EXPECT_NE(std::string::npos, first.output.rfind("Sound ride_jump ", over))
            << "the rider left the ground";
        EXPECT_EQ(std::string::npos, first.output.rfind("Sound Hit ", over)) << "the run ended at a crate";
        const std::vector<int> frames = {at + 1, at + c.second};
        const std::string shot = m_Folder + "/" + tag + ".png";
        const ChildRun run =
            Run(tag, c.ride, c.dt, frames.back(),
                {"--capture-frames", std::to_string(frames[0]) + "," + std::to_string(frames[1]),
                 "--screenshot", shot});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        for (int frame : frames)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const std::string file = m_Folder + "/" + tag + "-" + std::to_string(frame) + ".png";
            uint32_t w = 0, h = 0;
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(test_support::ReadPng(file, w, h, pixels)) << file;
            const uint32_t grass = 0x71C452, sky = 0x73B2F2, hillsFoot = 0x3A7A3A;
            EXPECT_GT(test_support::CountPixelsNear(pixels, w, h, grass, 24, 0, 0, w, h), size_t(w) * 8)
                << "the ground's grass line in view";
            EXPECT_EQ(0u, test_support::CountPixelsNear(pixels, w, h, sky, 4, 0, h - 40, w, h))
                << "sky along the bottom of the view";
            EXPECT_LE(test_support::CountPixelsNear(pixels, w, h, hillsFoot, 4, 0, h / 2, w, h),
                      size_t(w) * h / 4)
                << "the hills' foot fills the view";
        }
    }
}
} // namespace
#endif
