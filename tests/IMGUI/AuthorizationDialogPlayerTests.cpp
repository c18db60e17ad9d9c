// The permission dialog in the built Player: a scene script asks for the camera, which the user has
// not allowed yet (--granted-capture none). On a screen too small for the dialog it denies at once
// and stops; on a large one it takes the GUI events alone until a tap on one of its buttons answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::CountOf;

class AuthorizationDialogPlayerRun : public ::testing::TestWithParam<int>,
                                     protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("authorization");
        BuildBundle(VELTO_IMGUI_TEST_CONTENT_DIR "/AuthorizationDemoScene", VELTO_IMGUI_ENGINE_DLL,
                    {VELTO_IMGUI_DEMO_DLL});
    }
    ChildRun Play(const std::string& screen, const std::string& input)
    {
        std::vector<std::string> arguments = {"-batchmode", "--frames", "30", "--screen", screen};
        arguments.insert(arguments.end(), {"--granted-capture", "none", "--gles", std::to_string(GetParam()),
                                           "--screenshot", m_Folder + "/shot.png"});
        if (!input.empty())
        {
            arguments.push_back("--input");
            arguments.push_back(WriteInput(input));
        }
        return RunPlayer(arguments);
    }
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
    EXPECT_EQ(1u, CountOf(run.output, kTooSmall)) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, kDenied)) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, kGranted)) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, kIgnoredReply)) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, kBehindRan)) << run.output;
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
        EXPECT_EQ(0u, CountOf(run.output, kTooSmall)) << c.button;
        EXPECT_EQ(1u, CountOf(run.output, c.granted ? kGranted : kDenied)) << c.button << "\n" << run.output;
        EXPECT_EQ(0u, CountOf(run.output, c.granted ? kDenied : kGranted)) << c.button;
        EXPECT_EQ(0u, CountOf(run.output, kIgnoredReply)) << c.button;
        // While the dialog waited, the scene's own GUI got no event.
        EXPECT_EQ(0u, CountOf(run.output, kBehindRan)) << c.button << "\n" << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << c.button << "\n" << run.output;
    }
}

// Without a tap the request stays pending to the end and nothing answers it.
TEST_P(AuthorizationDialogPlayerRun, UnansweredDialogKeepsTheRequestPending)
{
    const ChildRun run = Play("600x800@1", "");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "camera request answered")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, kBehindRan)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthorizationDialogPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "ES" + std::to_string(info.param); });
#endif
