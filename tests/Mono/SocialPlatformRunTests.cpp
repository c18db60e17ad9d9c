// The social platform, the event library and the device classes from script code. The Game Center
// platform runs in the built Player on the emulated service (a state file in the sandbox with a
// signed-in player, three friends and a board holding a 3,000,000,000 score); its scene script
// prints each callback with its frame. The pure managed parts run as check tables in this binary,
// and the internal calls whose arguments matter are registered here as recorders.
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/host_gl/GLTestContext.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ObjectsMadeDuringTest.h"

namespace
{
// The profiles' sample images are textures: a headless device, as the Player has one.
class SocialScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    // The GL context has to exist before the device is initialised on it, and the factory must be
    // installed before InitializeGfxDevice asks for a device.
    void SetUp() override
    {
        m_Context = CreateTestGLContext(3);
        ASSERT_TRUE(m_Context);
        InstallGLESPlatformDeviceFactory();
        // Lives until SetUp returns, so the log of the device's start goes to this capture.
        LogCapture quiet;
        ASSERT_TRUE(InitializeGfxDevice());
    }
    // Takes things down in the reverse of their dependence: textures while there is still a
    // device, then the device, then the globals that refer to it, and the GL context last.
    void TearDown() override
    {
        // The sample and profile images the scripts made: only the Player's clean-up destroys them.
        m_MadeTextures.Destroy();
        delete GetGfxDeviceUnchecked();
        DetachMainDisplayFromGfxDevice();
        SetGfxDevice(nullptr);
        SetPlatformGfxDeviceFactory(nullptr);
        SetGfxDisplayShell(nullptr);
        // The capabilities are a global filled for the device just deleted; the defaults are put
        // back for whatever test runs next.
        gGraphicsCaps = GraphicsCaps();
        m_Context.reset();
    }

    std::unique_ptr<GLContext> m_Context;
    // Tracks Texture2D objects only; objects of other classes made by the scripts are not
    // destroyed through it.
    ObjectsMadeDuringTest m_MadeTextures{Texture2D::GetClassIDStatic()};
};

TEST_P(SocialScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("SocialScripts", "SocialChecks", GetParam()));
}

// The group name doubles as the test's suffix, so a new group needs a name that is unique and made
// of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Groups, SocialScriptTest,
                         ::testing::Values("ObjectModel", "Offline", "Events", "EventRaise", "Records"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// What the recording bodies saw.
struct Recorded
{
    // The start point fills elements 0 to 2 and the end point 3 to 5.
    float line[6] = {};
    float movieColour[4] = {};
    // The expected control is 0, so a start of -1 tells a recorded 0 from a recorder that was
    // never called.
    int movieControl = -1;
    int movieScaling = -1;
    float accuracy = 0.0F;
    float distance = 0.0F;
};

// The recorders are plain functions handed to Mono and carry no object, so they share this one
// record. It lives as long as the process and is not reset between calls.
Recorded& Seen()
{
    static Recorded s_Seen;
    return s_Seen;
}

// Both points arrive by address, three floats each.
void RecordDrawLine(const float* from, const float* to)
{
    for (int i = 0; i < 3; ++i)
    {
        Seen().line[i] = from[i];
        Seen().line[3 + i] = to[i];
    }
}

// Returns false to the script; the test looks only at the recorded arguments.
MonoBoolean RecordPlayFullScreenMovie(MonoString*, const float* colour, int control, int scaling)
{
    for (int i = 0; i < 4; ++i)
        Seen().movieColour[i] = colour[i];
    Seen().movieControl = control;
    Seen().movieScaling = scaling;
    return 0;
}

void RecordStartLocation(float accuracy, float distance)
{
    Seen().accuracy = accuracy;
    Seen().distance = distance;
}

TEST(SocialScriptRecorders, RaySegmentMovieAndLocationDefaultsReachTheInternalCalls)
{
    // This binary registers no engine bodies: these three stand in for them.
    mono_add_internal_call("VeltoEngine.Gizmos::INTERNAL_CALL_DrawLine",
                           reinterpret_cast<const void*>(&RecordDrawLine));
    mono_add_internal_call("VeltoEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie",
                           reinterpret_cast<const void*>(&RecordPlayFullScreenMovie));
    mono_add_internal_call("VeltoEngine.iPhoneSettings::StartLocationServiceUpdates",
                           reinterpret_cast<const void*>(&RecordStartLocation));
    // The recorders must be registered before this runs, because the managed calls need a body
    // when they are made.
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("SocialScripts", "SocialChecks", "Recorded"));
    // The end is recorded as a point and not as a direction: from (1, 2, 3) to (1, 2, 5), a
    // distance of 2 along the last axis.
    const float line[6] = {1, 2, 3, 1, 2, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(line[i], Seen().line[i]) << i;
    // Opaque black, with alpha as the fourth element.
    const float black[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(black[i], Seen().movieColour[i]) << i;
    EXPECT_EQ(0, Seen().movieControl);
    EXPECT_EQ(1, Seen().movieScaling);
    // Both fields start at 0, so 10 can only have come through the internal call.
    EXPECT_EQ(10.0F, Seen().accuracy);
    EXPECT_EQ(10.0F, Seen().distance);
}

#if defined(VELTO_PLAYER_PATH)
using test_support::ChildRun;
using test_support::LinesWith;

// The frame of the first "social: <frame> <what>..." line, -1 when none.
int FrameOf(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
    {
        // The lines begin with the frame number, so the first space ends it and atoi stops there.
        // For "12 friends True 3" and "friends" the result is 12.
        const size_t space = line.find(' ');
        // Only the beginning is compared: "authenticate" also matches "authenticate-sent", and
        // callers add a trailing space to keep the two apart.
        if (space != std::string::npos && line.compare(space + 1, what.size(), what) == 0)
            return std::atoi(line.c_str());
    }
    return -1;
}

// Finds a line as FrameOf does but returns its text without the frame, so "12 friends True 3"
// gives "friends True 3". No match gives an empty string, which fails the comparisons made with
// it.
std::string LineOf(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
    {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, what.size(), what) == 0)
            return line.substr(space + 1);
    }
    return std::string();
}

// The AVAILABLE element is a marker that WriteServiceState replaces before the file is written.
// The score of 3000000000 is above 2147483647, so it survives only where scores are wider than a
// signed 32-bit integer. The achievement starts at 50, between the 40 and the 75 that are reported
// later.
const char kServiceState[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>available</key><AVAILABLE/>
<key>localPlayer</key><dict><key>playerID</key><string>G:100</string><key>alias</key><string>Velto</string></dict>
<key>friends</key><array><string>G:201</string><string>G:202</string><string>G:203</string></array>
<key>players</key><array>
<dict><key>playerID</key><string>G:201</string><key>alias</key><string>Ada</string></dict>
<dict><key>playerID</key><string>G:202</string><key>alias</key><string>Bo</string></dict>
<dict><key>playerID</key><string>G:203</string><key>alias</key><string>Cy</string></dict>
</array>
<key>achievements</key><array><dict><key>identifier</key><string>velto.halfway</string>
<key>percentComplete</key><real>50</real><key>lastReportedDate</key><integer>1000000000</integer></dict></array>
<key>achievementDescriptions</key><array><dict><key>identifier</key><string>velto.halfway</string>
<key>title</key><string>Halfway</string><key>maximumPoints</key><integer>10</integer></dict></array>
<key>leaderboards</key><array><dict><key>category</key><string>velto.highscores</string>
<key>title</key><string>High Scores</string><key>scores</key><array>
<dict><key>playerID</key><string>G:201</string><key>value</key><integer>3000000000</integer><key>date</key><integer>1000000000</integer></dict>
<dict><key>playerID</key><string>G:100</string><key>value</key><integer>500</integer><key>date</key><integer>1000000000</integer></dict>
</array></dict></array>
</dict></plist>
)";

class SocialPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        // The Library directory is made here because WriteServiceState opens a file in it, and an
        // output stream creates no directories.
        MakeSandbox("social-run", "Library");
        BuildBundle(VELTO_MONO_TEST_CONTENT_DIR "/SocialScene",
                    VELTO_MONO_TEST_MANAGED_DIR "/VeltoEngine.dll",
                    {VELTO_MONO_TEST_MANAGED_DIR "/SocialProbes.dll"});
    }
    // The variable is set in this process for the child to inherit. Clearing it here also covers a
    // test that an ASSERT ended early.
    void TearDown() override { unsetenv("VELTO_SOCIAL_PROBE_MODE"); }

    // Has to be called before RunPlayer, as the player finds the service's state in this file.
    void WriteServiceState(bool available)
    {
        std::string state = kServiceState;
        // 12 is the length of the marker "<AVAILABLE/>".
        state.replace(state.find("<AVAILABLE/>"), 12, available ? "<true/>" : "<false/>");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the player starts.
        std::ofstream(Home() + "/Library/GameCenter.plist") << state;
    }
};

TEST_F(SocialPlayerRun, SignInFriendsScoresAndProgressArriveFrameByFrame)
{
    WriteServiceState(true);
    // A zone with an offset, for the fire-date rows.
    setenv("TZ", "Europe/Berlin", 1);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "30", "--system-version", "3.2"});
    // Comes before the first ASSERT, which could otherwise return with the zone still set for
    // later tests.
    unsetenv("TZ");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("wasn't found")) << run.output;
    const std::vector<std::string> checks = LinesWith(run.output, "check: ");
    // Without a minimum, a run that printed no checks would pass the loop below.
    EXPECT_GE(checks.size(), 20u) << run.output;
    for (const std::string& check : checks)
        EXPECT_EQ(0u, check.find("ok ")) << check;

    const std::vector<std::string> lines = LinesWith(run.output, "social: ");
    // Before sign-in the achievements answer at once, empty, with the notice.
    EXPECT_EQ(LineOf(lines, "achievements-before-sign-in"), "achievements-before-sign-in 0 during-call True")
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("You need to authenticate the local user first"));

    // The sign-in result is queued: it arrives in a later frame, and fills the user created on demand.
    const int sent = FrameOf(lines, "authenticate-sent");
    // The trailing space skips the "authenticate-sent" line.
    const int authenticated = FrameOf(lines, "authenticate ");
    // A missing line gives -1, which would let the comparison below pass for any real frame.
    ASSERT_GE(sent, 0) << run.output;
    EXPECT_GT(authenticated, sent) << run.output;
    EXPECT_EQ(LineOf(lines, "authenticate "), "authenticate True Velto G:100 True") << run.output;

    EXPECT_EQ(LineOf(lines, "friends"), "friends True 3 Ada Bo Cy") << run.output;
    EXPECT_EQ(LineOf(lines, "scores-by-id"), "scores-by-id 1 3000000000") << run.output;
    EXPECT_EQ(LineOf(lines, "board-loading "), "board-loading True") << run.output;
    const std::string board = LineOf(lines, "board ");
    // Only the start of the line is fixed. The friend's 3000000000 ranks first and the local
    // player's 500 second.
    EXPECT_EQ(0u, board.find("board True 'High Scores' max 2 local 500 3000000000@1 500@2")) << run.output;
    EXPECT_GT(FrameOf(lines, "board "), authenticated);
    EXPECT_EQ(LineOf(lines, "achievements "), "achievements 1 velto.halfway=50") << run.output;
    // The stored progress is 50, so a report of 40 is answered with False and the higher 75 with
    // True.
    EXPECT_EQ(LineOf(lines, "progress-40"), "progress-40 False") << run.output;
    EXPECT_EQ(LineOf(lines, "progress-75"), "progress-75 True") << run.output;
    EXPECT_EQ(LineOf(lines, "score "), "score True") << run.output;

    // Queued results come one a frame: no two callbacks of queued signals share a frame.
    std::vector<int> queuedFrames = {authenticated,
                                     FrameOf(lines, "friends"),
                                     FrameOf(lines, "board "),
                                     FrameOf(lines, "progress-40"),
                                     FrameOf(lines, "progress-75"),
                                     FrameOf(lines, "score ")};
    // Compares every pair, 15 for the six frames. Two missing callbacks would both be -1 and fail
    // here too.
    for (size_t i = 0; i < queuedFrames.size(); ++i)
        for (size_t j = i + 1; j < queuedFrames.size(); ++j)
            EXPECT_NE(queuedFrames[i], queuedFrames[j]) << i << " " << j << "\n" << run.output;

    // The report of 75 reached the service's file; the one of 40 did not.
    std::ifstream state(Home() + "/Library/GameCenter.plist");
    std::stringstream text;
    text << state.rdbuf();
    // The file was written with 50 and no 75, so this value was put there by the player.
    EXPECT_NE(std::string::npos, text.str().find("<real>75")) << text.str();
}

TEST_F(SocialPlayerRun, AnUnavailableServiceAnswersFalseDuringTheCall)
{
    WriteServiceState(false);
    setenv("VELTO_SOCIAL_PROBE_MODE", "unavailable", 1);
    // Three frames are enough, since the answer is expected inside the call.
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "3"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "social: ");
    // Without a trailing space this also matches "authenticate-sent", so the result has to be the
    // first line that begins with the word.
    EXPECT_EQ(LineOf(lines, "authenticate"), "authenticate False during-call True") << run.output;
}
#endif
} // namespace
