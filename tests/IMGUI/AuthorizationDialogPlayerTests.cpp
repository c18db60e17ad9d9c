// The permission dialog in the built Player: a scene script asks for the camera, which the user has
// not allowed yet (--granted-capture none). On a screen too small for the dialog it denies at once
// and stops; on a large one it takes the GUI events alone until a tap on one of its buttons answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class AuthorizationDialogPlayerRun : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-authorization-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + managed + "' '" + content + "' '" + m_Folder + "/home'").c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(
            CopyFile(std::string(VELTO_IMGUI_TEST_CONTENT_DIR) + "/AuthorizationDemoScene/mainData.records",
                     content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_IMGUI_ENGINE_DLL, managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_IMGUI_DEMO_DLL, managed + "/GUIDemo.dll"));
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
    ChildRun Play(const std::string& screen, const std::string& input)
    {
        std::vector<std::string> arguments = {m_Player, "-batchmode", "--frames", "30", "--screen", screen};
        const std::vector<std::string> rest = {
            "--home", m_Folder + "/home",         "--granted-capture", "none",
            "--gles", std::to_string(GetParam()), "--screenshot",      m_Folder + "/shot.png"};
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        if (!input.empty())
        {
            const std::string path = m_Folder + "/input.txt";
            std::ofstream(path) << input;
            arguments.push_back("--input");
            arguments.push_back(path);
        }
        return RunChild(arguments);
    }
    std::string m_Folder;
    std::string m_Player;
};

const char kTooSmall[] = "The screen is too small for the permission dialog";
const char kIgnoredReply[] = "no request is pending, the reply is ignored";
const char kDenied[] = "camera request answered: granted False";
const char kGranted[] = "camera request answered: granted True";
const char kBehindRan[] = "demo GUI ran while the request was pending";
} // namespace

// 320x480 is under 385x155 wide: one error, a denial, and the dialog is gone, so a tap where its
// buttons would be answers nothing more.
TEST_P(AuthorizationDialogPlayerRun, TooSmallScreenDeniesOnceAndDrawsNothing)
{
    // The window would be at (-32, 163): these are where its Deny and Allow once buttons would be.
    const ChildRun run =
        Play("320x480@1", "5 down 0 20 254\n7 up 0 20 254\n9 down 0 278 254\n11 up 0 278 254\n");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("camera granted at start: False")) << run.output;
    EXPECT_EQ(1u, Count(run.output, kTooSmall)) << run.output;
    EXPECT_EQ(1u, Count(run.output, kDenied)) << run.output;
    EXPECT_EQ(0u, Count(run.output, kGranted)) << run.output;
    EXPECT_EQ(0u, Count(run.output, kIgnoredReply)) << run.output;
    EXPECT_EQ(0u, Count(run.output, kBehindRan)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
}

// On 600x800 the window is at (108, 323, 385, 155) with its three buttons in a row near its foot.
// Each tap answers once; a second tap at the same place meets no dialog any more.
TEST_P(AuthorizationDialogPlayerRun, EachButtonAnswersThePendingRequestOnce)
{
    const struct
    {
        const char* button;
        int x;
        bool granted;
    } cases[] = {{"Deny", 160, false}, {"Always allow", 278, true}, {"Allow once", 418, true}};
    for (const auto& c : cases)
    {
        const std::string x = std::to_string(c.x);
        const ChildRun run = Play("600x800@1", "5 down 0 " + x + " 414\n7 up 0 " + x + " 414\n12 down 0 " +
                                                   x + " 414\n14 up 0 " + x + " 414\n");
        ASSERT_EQ(0, run.status) << c.button << "\n" << run.output;
        EXPECT_EQ(0u, Count(run.output, kTooSmall)) << c.button;
        EXPECT_EQ(1u, Count(run.output, c.granted ? kGranted : kDenied)) << c.button << "\n" << run.output;
        EXPECT_EQ(0u, Count(run.output, c.granted ? kDenied : kGranted)) << c.button;
        EXPECT_EQ(0u, Count(run.output, kIgnoredReply)) << c.button;
        // While the dialog waited, the scene's own GUI got no event.
        EXPECT_EQ(0u, Count(run.output, kBehindRan)) << c.button << "\n" << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << c.button << "\n" << run.output;
    }
}

// Without a tap the request stays pending to the end and nothing answers it.
TEST_P(AuthorizationDialogPlayerRun, UnansweredDialogKeepsTheRequestPending)
{
    const ChildRun run = Play("600x800@1", "");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, Count(run.output, "camera request answered")) << run.output;
    EXPECT_EQ(0u, Count(run.output, kBehindRan)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthorizationDialogPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "ES" + std::to_string(info.param); });
#endif
