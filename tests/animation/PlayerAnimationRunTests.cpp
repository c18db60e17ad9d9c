// The built Player on a scene whose Animation loops a clip that moves a cube and fires events: the
// real start-up installs the animation manager in the player loop, the component plays its default
// clip when the scene loads, and the events reach the script with their string argument.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/ChildRun.h"

#if defined(VELTO_ANIMATION_SCRIPTS_DLL)
using test_support::ChildRun;
using test_support::CopyFile;
using test_support::RunChild;

namespace
{
int Count(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(PlayerAnimationRun, TheAnimationMovesTheCubeAndItsEventsReachTheScript)
{
    char pattern[] = "/tmp/velto-animation-run-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    const std::string bundle = folder + "/bundle";
    const std::string content = folder + "/content";
    const std::string managed = bundle + "/Data/Managed";
    ASSERT_EQ(0, system(("mkdir -p '" + managed + "' '" + content + "' '" + folder + "/home'").c_str()));
    ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
    ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
    ASSERT_TRUE(CopyFile(VELTO_ANIMATION_TEST_CONTENT_DIR "/AnimatedScene/mainData.records",
                         content + "/mainData.records"));
    ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                         content + "/velto default resources.records"));
    ASSERT_TRUE(CopyFile(VELTO_ENGINE_DLL, managed + "/VeltoEngine.dll"));
    ASSERT_TRUE(CopyFile(VELTO_ANIMATION_SCRIPTS_DLL, managed + "/AnimationScripts.dll"));
    const std::string player = VELTO_PLAYER_PATH;
    const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
    const ChildRun built = RunChild({VELTO_CONTENTBUILDER_PATH, content, bundle + "/Data", fonts});
    ASSERT_EQ(0, built.status) << built.output;

    // 120 frames of 1/60 s: the loop of 1 s runs twice.
    const ChildRun run = RunChild({bundle + "/Player", "--home", folder + "/home", "--frames", "120"});
    system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("anim: frame 30 x 0.9")) << run.output;
    EXPECT_EQ(2, Count(run.output, "anim: event half x 1.0")) << run.output;
    EXPECT_GE(Count(run.output, "anim: event end x 2.0"), 1) << run.output;
    const size_t half = run.output.find("anim: event half");
    const size_t end = run.output.find("anim: event end");
    EXPECT_LT(half, end) << run.output;
}
#endif
