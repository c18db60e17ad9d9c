/*
 * Drives the app controller through activation, resignation, memory-warning and URL events and
 * checks the effects: pause state, frame count, delivered messages, display link interval. The
 * fixture resets the process-wide shell flags, run loop and application delegate around each test,
 * and StartEngine boots the player from a bundle written for the test up to its first scene.
 * Lifecycle events then turn into messages that RecordDelivery logs, so a test can compare their
 * order. Tests that need the game to count as shown set veltoAppReady themselves after the start;
 * the last two call shell functions without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ShellEntryPoints.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/RunLoop.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/TimeManager.h"
#include "tests/player/startup/StartupTestSupport.h"

using namespace startup_test;

namespace
{
// The comma expression runs RegisterPlayerClasses during static initialization, so the classes are
// registered before a test starts the engine. The cast to void in SetUp merely counts as a use of
// the constant.
const bool s_PlayerClassesAttached = (RegisterPlayerClasses(), true);

// Pause and focus messages that reached the first scene's root, in order.
std::vector<std::string>& Delivered()
{
    // Kept outside the fixture because the callback is a plain function with no fixture at hand.
    // SetUp empties it, or entries would carry over between tests.
    static std::vector<std::string> s_Delivered;
    return s_Delivered;
}

// Registered for the Transform class, so other objects in the scene can receive the same event;
// keeping just Main0 leaves one log entry per message. Two messages are registered, so whatever is
// not pause is focus. The flag is logged as a number, as in "pause=1".
void RecordDelivery(Object* receiver, int messageID, MessageData* data)
{
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    if (gameObject == nullptr || std::string(gameObject->GetName()) != "Main0")
        return;
    const char* message = messageID == kOnApplicationPause.messageID ? "pause" : "focus";
    Delivered().push_back(std::string(message) + "=" + std::to_string(int(data->data)));
}

class AppControllerLifecycleTest : public StartupTest
{
protected:
    void SetUp() override
    {
        (void)s_PlayerClassesAttached;
        StartupTest::SetUp();
        ResetShellFlagsForTests();
        RunLoop::Main().Reset();
        Delivered().clear();
        SetPlayerStartupServices(&m_Services);
        Application::Shared().SetDelegate(&m_Controller);
    }
    void TearDown() override
    {
        // The shared application outlives this fixture, so it must let go of m_Controller before
        // that member is destroyed.
        Application::Shared().SetDelegate(nullptr);
        RunLoop::Main().Reset();
        // An observer may capture a test's locals by reference, as the one in the URL test does,
        // so none may stay for the next test.
        NotificationCenter::Default().RemoveAllObservers();
        ResetShellFlagsForTests();
        StartupTest::TearDown();
    }

    // The engine as far as the first scene, with the message recorder registered while the
    // handler table is open.
    bool StartEngine()
    {
        // The order matters: the engine starts only once the bundle has been written. Callers wrap
        // the result in ASSERT_TRUE, since their checks mean nothing without a running engine.
        if (!m_Bundle.Write(m_Layout) ||
            !PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()))
            return false;
        for (const EngineMessageId* message : {&kOnApplicationPause, &kOnApplicationFocus})
            Velto::GameObject::RegisterMessageCallback(kClassIDTransform, *message, &RecordDelivery,
                                                       message->parameterClassID);
        if (!PlayerInitEngineGraphics())
            return false;
        PlayerLoadFirstScene();
        return true;
    }

    int Frames() { return GetTimeManager().GetFrameCount(); }

    IPlayerStartupServices m_Services;
    VeltoAppController m_Controller;
};

TEST_F(AppControllerLifecycleTest,
       ResignThenActivateIsFocusOffPauseOnPauseOffFocusOnAndNoFrameRunsWhileResigned)
{
    ASSERT_TRUE(StartEngine());
    veltoAppReady = true; // as once the game is shown

    // Resigning runs one frame, the three repaints and the direct ShellPlayerLoop run none, and
    // activation plus the next repaint add one more, which gives before + 2 at the end.
    const int before = Frames();
    m_Controller.WillResignActive();
    EXPECT_TRUE(didResignActive);
    EXPECT_EQ(kPlayerPaused, PlayerGetPauseState());
    // The one pass without the pause check; the repaint's loop sees the pause.
    EXPECT_EQ(before + 1, Frames());
    for (int i = 0; i < 3; ++i)
        m_Controller.RepaintDisplayLink();
    EXPECT_EQ(kPlayerPaused, ShellPlayerLoop());
    EXPECT_EQ(before + 1, Frames());

    m_Controller.DidBecomeActive();
    EXPECT_FALSE(didResignActive);
    EXPECT_EQ(kPlayerRunning, PlayerGetPauseState());
    EXPECT_EQ((std::vector<std::string>{"focus=0", "pause=1", "pause=0", "focus=1"}), Delivered());

    m_Controller.RepaintDisplayLink();
    EXPECT_EQ(before + 2, Frames());
}

TEST_F(AppControllerLifecycleTest, AnActivationWithoutAResignationGivesFocusWithoutResuming)
{
    ASSERT_TRUE(StartEngine());
    veltoAppReady = true;
    // No resignation came first, so didResignActive is not set and no "pause=0" is delivered.
    m_Controller.DidBecomeActive();
    EXPECT_EQ((std::vector<std::string>{"focus=1"}), Delivered());
}

TEST_F(AppControllerLifecycleTest, ActivationsBeforeTheGameIsShownScheduleTheStartOnceAndTouchNoState)
{
    ASSERT_TRUE(StartEngine());
    // veltoAppReady is left unset here, so no message goes out. Both activations together leave a
    // single timer on the run loop.
    m_Controller.DidBecomeActive();
    m_Controller.WillResignActive(); // an interruption during launch only sets the flag
    EXPECT_TRUE(didResignActive);
    m_Controller.DidBecomeActive();
    EXPECT_FALSE(didResignActive);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(kPlayerRunning, PlayerGetPauseState());
    EXPECT_EQ(1u, RunLoop::Main().GetTimerCount());
}

TEST_F(AppControllerLifecycleTest, AMemoryWarningOnlyPrintsItsLine)
{
    ASSERT_TRUE(StartEngine());
    veltoAppReady = true;
    const int before = Frames();
    ::testing::internal::CaptureStdout();
    // Capturing begins after the engine is up, so startup output cannot disturb the exact
    // comparison.
    m_Controller.DidReceiveMemoryWarning();
    EXPECT_EQ("WARNING -> applicationDidReceiveMemoryWarning()\n", ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(before, Frames());
    EXPECT_EQ(kPlayerRunning, PlayerGetPauseState());
}

TEST_F(AppControllerLifecycleTest, OpenURLPostsOnlyThePresentValues)
{
    // An argument passed as null leaves no key behind, so the first map holds the url alone.
    // Opening a URL needs no running engine, which is why StartEngine is not called.
    std::vector<std::map<std::string, std::string>> posted;
    NotificationCenter::Default().AddObserver("kVeltoOnOpenURL", &m_Controller,
                                              [&](const Notification& n) { posted.push_back(n.userInfo); });
    EXPECT_TRUE(m_Controller.OpenURL("velto://a", nullptr, nullptr));
    const std::string source = "com.example.mail";
    EXPECT_TRUE(m_Controller.OpenURL("velto://b", &source, nullptr));
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ((std::map<std::string, std::string>{{"url", "velto://a"}}), posted[0]);
    EXPECT_EQ((std::map<std::string, std::string>{{"url", "velto://b"}, {"sourceApplication", source}}),
              posted[1]);
    EXPECT_EQ(30, m_Controller.SupportedInterfaceOrientationsForWindow(nullptr));
}

TEST_F(AppControllerLifecycleTest, TheDisplayLinkIntervalFollowsTheTargetFrameRate)
{
    ASSERT_TRUE(StartEngine());
    PlayerSetTargetFrameRate(0);
    m_Controller.CreateDisplayLink();
    ASSERT_NE(nullptr, m_Controller.displayLink());
    // A target of 0 is read as 30 frames per second, and 60 / 30 gives an interval of 2.
    EXPECT_EQ(2, m_Controller.displayLink()->GetFrameInterval());
    EXPECT_TRUE(m_Controller.displayLink()->IsAttached());

    // A notified rate of 0 or below gives interval 1, unlike the target of 0 above. Positive rates
    // divide 60 and drop the fraction, but never go under 1: 25 gives 2 from 2.4, 7 gives 8 from
    // about 8.57, and 120 gives 1.
    const int changes[][2] = {{0, 1}, {-3, 1}, {120, 1}, {45, 1}, {25, 2}, {7, 8}};
    for (const auto& change : changes)
    {
        ShellNotifyFramerateChange(change[0]);
        EXPECT_EQ(change[1], m_Controller.displayLink()->GetFrameInterval()) << change[0];
    }
}

TEST_F(AppControllerLifecycleTest, SettingsQueriesReadThePlayerSettings)
{
    ASSERT_TRUE(StartEngine());
    PlayerSettings& settings = GetPlayerSettings();
    // The columns are the level, whether version 3 is wanted and whether version 2 is. Version 2
    // is wanted at each level listed, version 3 just at -1 and 2.
    const int levels[][3] = {{1, 0, 1}, {-1, 1, 1}, {2, 1, 1}, {0, 0, 1}};
    for (const auto& level : levels)
    {
        settings.targetGlesGraphics = level[0];
        EXPECT_EQ(level[1] != 0, IsGLESAPIWanted(3)) << level[0];
        EXPECT_EQ(level[2] != 0, IsGLESAPIWanted(2)) << level[0];
        EXPECT_FALSE(IsGLESAPIWanted(1));
        EXPECT_FALSE(IsGLESAPIWanted(4));
    }
    // The two flags get opposite values, so a query that read the other one's field would be
    // caught.
    settings.use32BitDisplayBuffer = true;
    settings.use24BitDepthBuffer = false;
    EXPECT_TRUE(UseColor32Bit());
    EXPECT_FALSE(UseDepth24Bit());

    // Zero and below become 30, rates over 60 become 60, and those from 1 to 60 pass unchanged.
    const int rates[][2] = {{0, 30}, {-1, 30}, {240, 60}, {45, 45}, {60, 60}, {1, 1}};
    for (const auto& rate : rates)
    {
        PlayerSetTargetFrameRate(rate[0]);
        EXPECT_EQ(rate[1], GetTargetFrameRateClamped()) << rate[0];
    }
}

// The interval depends on the rate alone, so no player is started: 60 / 20 gives 3, and 60 / 45,
// about 1.33, gives 1.
TEST(ShellEntryPointTest, FrameIntervalsForTargetRates)
{
    const int cases[][2] = {{60, 1}, {45, 1}, {30, 2}, {25, 2}, {20, 3}, {7, 8}, {1, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], FrameIntervalForTargetRate(c[0])) << c[0];
}

TEST(ShellEntryPointTest, AntiAliasingWithoutQualitySettingsClampsTheDefault)
{
    // The argument is the default to fall back on, held between 0 and 4: 8 drops to 4, -2 rises to
    // 0, and 2 stays.
    EXPECT_EQ(4, GetAntiAliasingSamples(8));
    EXPECT_EQ(0, GetAntiAliasingSamples(-2));
    EXPECT_EQ(2, GetAntiAliasingSamples(2));
}
} // namespace
