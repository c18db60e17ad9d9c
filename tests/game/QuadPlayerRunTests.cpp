// The built Player runs a scene with one quad batch of 100 quads: the engine's late updates step the
// playing quads at the frame clock and commit them to the batch's one mesh.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class QuadPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-quads");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/QuadScene", VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_F(QuadPlayerRun, TheLateUpdatesStepTheAnimationsAndCommitOneMesh)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "10", "--fixed-dt", "0.1"});
    ASSERT_EQ(0, run.status) << run.output;
    // 100 quads in a pool grown by 64: one mesh of 128 quads. The start shows frame 1 of 8; each
    // late update at 0.1 s shows the next, and the seventh ends every playing quad on frame 7.
    EXPECT_EQ(1u, test_support::CountOf(run.output, "quads: pool 128, playing 10")) << run.output;
    const char* expected[] = {
        "quads: frame 1: nothing committed yet",
        "quads: frame 2: vertices 512, triangles 768, quad 0 at 0.5 0.5, playing 10, ended 0",
        "quads: frame 4: vertices 512, triangles 768, quad 0 at 0 0, playing 10, ended 0",
        "quads: frame 7: vertices 512, triangles 768, quad 0 at 0.75 0, playing 10, ended 0",
        "quads: frame 8: vertices 512, triangles 768, quad 0 at 0.75 0, playing 0, ended 10",
        "quads: frame 10: vertices 512, triangles 768, quad 0 at 0.75 0, playing 0, ended 10"};
    for (const char* line : expected)
        EXPECT_EQ(1u, test_support::CountOf(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
}
#endif
