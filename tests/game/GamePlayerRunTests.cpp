// The game as it ships: the built bundle starts its first scene from a fresh sandbox in portrait and
// logs no error; and the menu and play scenes of the build load one after the other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/game/DrawTrace.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
// Every logged fault, and a script the loader cannot attach.
std::vector<std::string> FaultLines(const std::string& output)
{
    // The namespace must stay on this call: without it the function would call itself. Script
    // attach lines are appended after the shared filter's, so the result isn't in log order; the
    // tests only ask that it be empty.
    std::vector<std::string> faults = game_test::FaultLines(output);
    for (const std::string& line : test_support::Lines(output))
        if (line.find("not derived from MonoBehaviour") != std::string::npos)
            faults.push_back(line);
    return faults;
}

// GoogleTest builds a new fixture object for each test, so SetUp gives each one a sandbox of its
// own. Choosing m_Player is left to the tests, which set it before calling RunPlayer.
class GamePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("game-start"); }
};
} // namespace

TEST_F(GamePlayerRun, TheShippedGameStartsFromAFreshSandboxInPortraitWithoutErrors)
{
    const std::string shot = m_Folder + "/start.png";
    m_Player = VELTO_GAME_APP_DIR "/Player";
    // 120 frames of 1/60 s make about two seconds of game time. The later checks all read this one
    // run.
    const ChildRun run = RunPlayer({"--frames", "120", "--fixed-dt", "0.0166667", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    // Comparing with an empty list, rather than asking empty(), makes a failure print the
    // offending lines.
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("VeltoGame.dll")) << "the game's assembly is loaded\n"
                                                                   << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "has no shader")) << "the menu blur ships its shader\n"
                                                                      << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test_support::ReadPng(shot, width, height, pixels));
    // No --screen is passed, so this is the default screen: 375x667 points at two pixels a point.
    EXPECT_EQ(750u, width);
    EXPECT_EQ(1334u, height);
}

// The first scene runs and the build's further levels, loaded in turn by a probe added to the first
// scene, build and load on both API levels with no error logged; the play scene shows the generated
// background.
TEST_F(GamePlayerRun, TheMenuAndPlaySceneLoadInTurnAndThePlaySceneShowsTheGeneratedBackground)
{
    const std::string content = m_Folder + "/content";
    const std::string managed = m_Folder + "/bundle/Data/Managed";
    // The content folder must not exist yet, or cp -r would nest the copy inside it. The edits
    // below then touch only the sandbox's copy.
    ASSERT_EQ(0,
              system(("mkdir -p '" + managed + "' && cp -r '" VELTO_GAME_STAGED_CONTENT "' '" + content + "'")
                         .c_str()));
    const std::string mainData = content + "/mainData.records";
    // The first expression matches VeltoGame.dll only as a list's last entry and adds
    // GameScenes.dll after it; the second puts record 9003 at the head of m_Scripts. sed also
    // exits 0 when nothing matches, so a missed edit would show up only later, in the walk's
    // lines.
    ASSERT_EQ(0, system(("sed -i -e 's/\"VeltoGame.dll\"\\]/\"VeltoGame.dll\", \"GameScenes.dll\"]/' "
                         "-e 's/m_Scripts = \\[/m_Scripts = [@9003, /' '" +
                         mainData + "'")
                            .c_str()));
    // The ids tie the probe together: object 9000 holds 9001 and 9002, and 9002 runs script 9003,
    // the id listed above. The temporary stream closes at the end of this statement, so the
    // records are on disk before the builder reads them.
    std::ofstream(mainData, std::ios::app)
        << "GameObject 9000 {\n    m_Component = [{ first = 4, second = @9001 }, { first = 114, second = "
           "@9002 }]\n"
           "    m_Name = \"Level Walk\"\n    m_IsActive = true\n}\n"
           "Transform 9001 { m_GameObject = @9000 }\n"
           "MonoBehaviour 9002 {\n    m_GameObject = @9000\n    m_Enabled = 1\n    m_Script = @9003\n}\n"
           "MonoScript 9003 {\n    m_Name = \"LevelWalkProbe\"\n    m_ClassName = \"LevelWalkProbe\"\n"
           "    m_Namespace = \"GameScenes\"\n    m_AssemblyName = \"GameScenes.dll\"\n}\n";
    ASSERT_TRUE(test_support::CopyFile(VELTO_ENGINE_DLL, managed + "/VeltoEngine.dll"));
    std::stringstream list(VELTO_GAME_DLLS);
    // The kept part starts at the last slash, so "/a/b/X.dll" lands at managed + "/X.dll". Each
    // entry needs a slash, as substr throws on npos.
    for (std::string dll; std::getline(list, dll, ',');)
        ASSERT_TRUE(test_support::CopyFile(dll, managed + dll.substr(dll.rfind('/'))));
    ASSERT_TRUE(test_support::PlaceExecutable(VELTO_GAME_APP_DIR "/Player", m_Folder + "/bundle/Player"));
    const ChildRun built =
        test_support::RunChild({VELTO_CONTENTBUILDER_PATH, content, m_Folder + "/bundle/Data",
                                VELTO_GAME_APP_DIR "/System/Library/Fonts"});
    ASSERT_EQ(0, built.status) << built.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(built.output)) << built.output;
    // From here RunPlayer starts the bundle built above, not the shipped app.
    m_Player = m_Folder + "/bundle/Player";

    // The play scene draws the generated background pieces, on screen.
    for (const char* level : {"2", "3"})
    {
        SCOPED_TRACE(std::string("OpenGL ES ") + level);
        const ChildRun run =
            RunPlayer({"--frames", "20", "--fixed-dt", "0.0166667", "--gles", level, "--trace", "draws"});
        ASSERT_EQ(0, run.status) << run.output;
        for (const std::string& fault : FaultLines(run.output))
            ADD_FAILURE() << fault;
        const std::vector<std::string> walk = LinesWith(run.output, "level walk: ");
        // This has to be an assertion, as the checks below index walk[0] to walk[3]. It also
        // requires the walk to finish within the 20 frames, a third of a second.
        ASSERT_EQ(4u, walk.size()) << run.output;
        EXPECT_EQ("Start ran, 0 faults", walk[0]);
        // Finding the text at position 0 means the line begins with it; whatever follows is free
        // to vary.
        EXPECT_EQ(0u, walk[1].find("Menu loaded")) << walk[1];
        EXPECT_EQ(0u, walk[2].find("Play loaded")) << walk[2];
        EXPECT_EQ("done", walk[3]);
        // The walk loads the play scene last, so the final frame's draws are that scene's.
        const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output);
        for (const char* cell : {"Background/FarHills", "Background/NearHills"})
            EXPECT_GE(game_test::CellsShown(draws, cell), 1u) << cell;
    }
}
#endif
