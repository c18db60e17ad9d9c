// The built Player on a bundle of its own: a copy of the executable, the input scene's Data
// folder (built by the content builder) and the InputScripts assembly, run headless with an
// input script. The scene's behaviour prints what it reads of Input each frame.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(VELTO_INPUT_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CopyFile;
using test_support::RunChild;

class PlayerInputRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-input-run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + managed + "' '" + content + "' '" + m_Folder + "/home'").c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(CopyFile(VELTO_SHELL_TEST_CONTENT_DIR "/InputScene/mainData.records",
                             content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_ENGINE_DLL, managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_INPUT_SCRIPTS_DLL, managed + "/InputScripts.dll"));
        // The built-in font's face comes from the built bundle's system fonts.
        const std::string player = VELTO_PLAYER_PATH;
        const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
        const ChildRun built = RunChild({VELTO_CONTENTBUILDER_PATH, content, bundle + "/Data", fonts});
        ASSERT_EQ(0, built.status) << built.output;
        m_Player = bundle + "/Player";
    }
    void TearDown() override
    {
        if (!m_Folder.empty())
            system(("rm -rf '" + m_Folder + "'").c_str());
    }

    ChildRun Play(const std::string& script, int frames)
    {
        const std::string path = m_Folder + "/input.txt";
        std::ofstream(path) << script;
        return RunChild(
            {m_Player, "--frames", std::to_string(frames), "--input", path, "--home", m_Folder + "/home"});
    }

    // The behaviour's lines, by its update number.
    static std::vector<std::string> ProbeLines(const std::string& output)
    {
        std::vector<std::string> lines;
        std::istringstream stream(output);
        std::string line;
        while (std::getline(stream, line))
        {
            if (line.compare(0, 7, "input: ") == 0)
                lines.push_back(line.substr(7));
        }
        return lines;
    }

    std::string m_Folder;
    std::string m_Player;
};
} // namespace

TEST_F(PlayerInputRun, ScriptedTapAndKeysReachTheSceneScript)
{
    // A tap in frame 10; "d" held from frame 20, then "left" from frame 50.
    const ChildRun run = Play("10 tap 100 200\n20 key d down\n50 key d up\n50 key left down\n", 60);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Stale touch")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception: ")) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_GE(lines.size(), 55u) << run.output;

    // "<update> touches <n> [phase x y] axis <a> keydown <k> events <e> past <message>"
    int began = -1;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find("touches 1 0 ") != std::string::npos)
        {
            EXPECT_EQ(-1, began) << lines[i];
            began = int(i);
        }
    }
    ASSERT_GE(began, 0) << run.output;
    // The script's first update runs in the start-up pass, before the first input step: input frame
    // 10 is its update 11.
    const std::string& tapFrame = lines[size_t(began)];
    EXPECT_EQ(0u, tapFrame.find("11 ")) << tapFrame;
    // View point (100, 200) of 375 x 667 points on 750 x 1334 pixels, origin bottom left.
    EXPECT_NE(std::string::npos, tapFrame.find("touches 1 0 200 93")) << tapFrame;
    // The mouse-down of the tap is queued in that frame.
    EXPECT_EQ(std::string::npos, tapFrame.find("events 0 ")) << tapFrame;
    EXPECT_NE(std::string::npos, tapFrame.find("past Index out of bounds.")) << tapFrame;
    EXPECT_NE(std::string::npos, lines[size_t(began) + 1].find("touches 1 3 ")) << lines[size_t(began) + 1];
    EXPECT_NE(std::string::npos, lines[size_t(began) + 2].find("touches 0 ")) << lines[size_t(began) + 2];

    // GetKeyDown("d") once, in the frame the key went down; the axis then rises and, on "left",
    // snaps to 0 before falling.
    int keyDowns = 0;
    for (const std::string& line : lines)
        keyDowns += line.find("keydown 1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, keyDowns);
    // Unpaced frames are short, so only the direction is checked: up while "d" is held, 0 in the
    // frame "left" goes down (update 51), then below 0.
    auto axis = [&](size_t update)
    { return std::stof(lines[update - 1].substr(lines[update - 1].find("axis ") + 5)); };
    EXPECT_EQ(0.0f, axis(20));
    EXPECT_GT(axis(21), 0.0f);
    EXPECT_GT(axis(50), axis(21));
    EXPECT_EQ(0.0f, axis(51));
    EXPECT_LT(axis(52), 0.0f);
    EXPECT_EQ(0u, lines[20].find("21 ")) << lines[20];
    EXPECT_NE(std::string::npos, lines[20].find("keydown 1")) << lines[20];
}

TEST_F(PlayerInputRun, ABadInputScriptFailsWithItsLine)
{
    const ChildRun run = Play("10 tapp 1 2\n", 5);
    EXPECT_NE(0, run.status);
    EXPECT_NE(std::string::npos, run.output.find("line 1: unknown command 'tapp'")) << run.output;
}
#endif
