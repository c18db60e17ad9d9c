// Mouse messages to game objects, through the real Player: the input script presses and releases
// finger 0 (the shell's mouse) over the scene's colliders, and the probes print each message with
// its frame. The camera's probe traces the canvases' pre-render pass against the camera's own
// pre-render and prints rect transform values computed by script code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::RunChild;

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

std::vector<std::string> LinesWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// The lines of one object without its hover repeats ("OnMouseOver" only when it follows enter).
std::vector<std::string> MessagesOf(const std::vector<std::string>& lines, const std::string& object)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string frame, name, message;
        fields >> frame >> name >> message;
        if (name != object)
            continue;
        if (message == "OnMouseOver" && !kept.empty() &&
            kept.back().find("OnMouseEnter") == std::string::npos)
            continue;
        kept.push_back(frame + " " + message);
    }
    return kept;
}

class MouseEventPlayerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-mouse-run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + managed + "' '" + content + "' '" + m_Folder + "/home'").c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(CopyFile(VELTO_MONO_TEST_CONTENT_DIR "/MouseScene/mainData.records",
                             content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_MONO_TEST_MANAGED_DIR "/VeltoEngine.dll", managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_MONO_TEST_MANAGED_DIR "/MouseProbes.dll", managed + "/MouseProbes.dll"));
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

    std::string m_Folder;
    std::string m_Player;
};

// Screen centre (view points 187.5, 333.5) is world (0, 0) on A; x = 321 points is on B at
// world x = 2; x = 54 points is on the cube at world x = -2.
TEST_F(MouseEventPlayerRun, PressAndReleaseOverCollidersDeliverTheMouseMessages)
{
    const std::string input = m_Folder + "/input.txt";
    {
        std::ofstream out(input);
        out << "5 down 0 187.5 333.5\n8 up 0 187.5 333.5\n"
               "12 down 0 187.5 333.5\n14 move 0 321 333.5\n16 up 0 321 333.5\n"
               "20 down 0 54 333.5\n22 up 0 54 333.5\n";
    }
    const ChildRun run =
        RunChild({m_Player, "--frames", "26", "--input", input, "--home", m_Folder + "/home"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    const std::vector<std::string> lines = LinesWith(run.output, "mouse: ");
    // An input-script frame N is played before the scripts' frame N + 1. The first press: down in
    // its frame, drag while held, up-as-button then up in the release frame; the hover starts
    // with the press (the pointer arrives there) and lasts until the pointer leaves for B.
    const std::vector<std::string> a = MessagesOf(lines, "A");
    const std::vector<std::string> expectedA = {
        "6 OnMouseDown",       "6 OnMouseEnter", "6 OnMouseOver",  "7 OnMouseDrag",  "8 OnMouseDrag",
        "9 OnMouseUpAsButton", "9 OnMouseUp",    "13 OnMouseDown", "14 OnMouseDrag", "15 OnMouseDrag",
        "15 OnMouseExit",      "16 OnMouseDrag", "17 OnMouseUp"};
    EXPECT_EQ(expectedA, a) << run.output;
    // Pressed over A, released over B: A hears up but not up-as-button, and B hears hover only.
    const std::vector<std::string> b = MessagesOf(lines, "B");
    const std::vector<std::string> expectedB = {"15 OnMouseEnter", "15 OnMouseOver", "21 OnMouseExit"};
    EXPECT_EQ(expectedB, b) << run.output;
    // The 3D channel: the BoxCollider cube through the physics module's ray cast.
    const std::vector<std::string> cube = MessagesOf(lines, "Cube");
    const std::vector<std::string> expectedCube = {"21 OnMouseDown", "21 OnMouseEnter",      "21 OnMouseOver",
                                                   "22 OnMouseDrag", "23 OnMouseUpAsButton", "23 OnMouseUp"};
    EXPECT_EQ(expectedCube, cube) << run.output;

    // Once a frame, before the camera renders.
    const std::vector<std::string> trace = LinesWith(run.output, "trace: ");
    int canvasPasses = 0;
    for (size_t i = 0; i < trace.size(); ++i)
    {
        if (trace[i].find(" canvases") == std::string::npos)
            continue;
        ++canvasPasses;
        ASSERT_LT(i + 1, trace.size());
        const std::string frame = trace[i].substr(0, trace[i].find(' '));
        EXPECT_EQ(frame + " prerender", trace[i + 1]) << run.output;
        if (i > 0)
        {
            EXPECT_NE(trace[i - 1], trace[i]);
        }
    }
    EXPECT_GE(canvasPasses, 20) << run.output;

    const std::vector<std::string> rect = LinesWith(run.output, "rect: ");
    ASSERT_EQ(2u, rect.size()) << run.output;
    EXPECT_EQ("sizeDelta 110,100 anchoredPosition -5,0", rect[0]);
    EXPECT_EQ("edge 1 40 -30", rect[1]);
}
} // namespace
#endif
