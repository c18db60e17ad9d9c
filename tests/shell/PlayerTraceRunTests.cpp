// The built Player's render traces, several at once, on the window scene's bundle: a vertex-lit
// main camera over three discs, one of them in a LOD group, and a wide forward inset camera drawn
// after it.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <string>
#include <vector>

#if defined(VELTO_INPUT_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;

class PlayerTraceRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("trace-run");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/WindowScene", VELTO_ENGINE_DLL, {VELTO_INPUT_SCRIPTS_DLL});
    }
};

size_t Find(const std::string& text, const std::string& part, size_t from = 0)
{
    return text.find(part, from);
}
} // namespace

TEST_F(PlayerTraceRun, PassesLightsCamerasAndCullPrintTogether)
{
    const ChildRun run =
        RunPlayer({"--frames", "2", "--screen", "200x300@1", "--trace", "passes,lights,cameras,cull"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;

    // Cameras in depth order with their viewport and pixel rectangles and their target.
    const size_t main =
        Find(out, "cameras onscreen order=0 camera=\"Main Camera\" depth=0 "
                  "rect=(0.000, 0.000, 1.000, 1.000) pixels=(0, 0, 200, 300) target=screen clear=2\n");
    ASSERT_NE(std::string::npos, main) << out;
    const size_t inset =
        Find(out, "cameras onscreen order=1 camera=\"Inset Camera\" depth=1 "
                  "rect=(0.500, 0.500, 0.500, 0.500) pixels=(100, 150, 100, 150) target=screen clear=2\n");
    ASSERT_NE(std::string::npos, inset) << out;
    EXPECT_LT(main, inset);
    EXPECT_EQ(2u, test_support::CountOf(out, "cameras onscreen order=0 ")) << "one line a frame";

    // Each camera's cull: its visible counts and its LOD group's mask (the wide inset camera shows
    // the sun too small for its one level, so it does not see it), then its lights; the discs
    // became visible once, in the first frame, before its cull line.
    const size_t mainCull = Find(out,
                                 "cull camera=\"Main Camera\" visible=3 static=0 dynamic=3 lodgroups=1\n"
                                 "  lod 1 group=\"Sun\" mask=0x01 fade=1.000\n",
                                 main);
    ASSERT_NE(std::string::npos, mainCull) << out;
    EXPECT_LT(mainCull, Find(out, "lights camera=\"Main Camera\" count=0 main=none\n", mainCull)) << out;
    EXPECT_NE(std::string::npos,
              Find(out,
                   "cull camera=\"Inset Camera\" visible=2 static=0 dynamic=2 lodgroups=1\n"
                   "  lod 1 group=\"Sun\" mask=0x00 fade=0.000\n",
                   inset))
        << out;
    for (const char* disc : {"Sun", "Leaf", "Sea"})
    {
        const std::string event = std::string("cull became-visible renderer=\"") + disc + "\"\n";
        EXPECT_EQ(1u, test_support::CountOf(out, event)) << disc << "\n" << out;
        EXPECT_LT(Find(out, event), mainCull) << disc;
    }
    EXPECT_EQ(0u, test_support::CountOf(out, "became-invisible"));

    // The vertex-lit loop's records in its own layout (no light mode; the first pass marked), the
    // forward loop's with their light mode.
    const size_t vertexLit =
        Find(out, "passes camera=\"Main Camera\" list=transparent count=3 loop=vertexlit\n");
    ASSERT_NE(std::string::npos, vertexLit) << out;
    const std::string vertexLitPass = out.substr(vertexLit, Find(out, "passes ", vertexLit + 1) - vertexLit);
    EXPECT_EQ(3u, test_support::CountOf(vertexLitPass, " pass=0 first=1 many=0\n")) << vertexLitPass;
    EXPECT_EQ(0u, test_support::CountOf(vertexLitPass, "lightmode=")) << vertexLitPass;
    const size_t forward = Find(out, "passes camera=\"Inset Camera\" list=transparent count=");
    ASSERT_NE(std::string::npos, forward) << out;
    const std::string forwardPasses = out.substr(forward, out.find("\ncameras ", forward) - forward);
    EXPECT_NE(std::string::npos, Find(forwardPasses, " loop=forward\n")) << forwardPasses;
    EXPECT_NE(std::string::npos, Find(forwardPasses, " pass=0 lightmode=")) << forwardPasses;
    EXPECT_EQ(0u, test_support::CountOf(forwardPasses, "lightmode= ")) << forwardPasses;
    EXPECT_NE(std::string::npos, Find(forwardPasses, " first=1 many=0\n")) << forwardPasses;
}
#endif
