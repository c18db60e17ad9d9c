// The canvas UI module's script classes, run as script code under the player's JIT options: each
// group of UIScripts.UIChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/input/InputManager.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "bindings/DeviceBindingServices.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/Mono/ScriptMessageTestSupport.h"

namespace
{
// Text fields take key events and draw their own caret on a device without an on-screen keyboard.
class KeyboardlessDevice : public IDeviceBindingServices
{
public:
    bool HasOnScreenKeyboard() override { return false; }
};

// The event center and the probes have Update: adding them needs the behaviour managers.
std::vector<std::string> RunGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    static KeyboardlessDevice s_Device;
    SetDeviceBindingServices(&s_Device);
    // Graphics follow their parents through the transform messages.
    message_test::EnsureEngineClassesInitialized();
    // Controls start coroutines that wait a frame; the frames never come, but the waits are scheduled.
    if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
    {
        SetGameManagerByIndex(kDelayedCallManagerSlot, CreateGameManagerFromCode(kClassIDDelayedCallManager));
        static const DelayedCallClock kClock = {[] { return message_test::ClockTime(); },
                                                [] { return message_test::ClockFrame(); }};
        SetDelayedCallClock(&kClock);
    }
    return mono_test::RunManagedCheckGroup("UIScripts", "UIChecks", group);
}

class UIScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UIScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(
    Groups, UIScriptTest,
    ::testing::Values("Pools", "Assign", "ColorBlock", "CanvasBehaviour", "EventData", "Dispatch",
                      "NestedHierarchySends", "Sources", "HitOrder", "Directions", "Hover", "TouchPhases",
                      "ColliderRaycasts", "Callbacks", "Graphic", "HitFilters", "GraphicRegistry",
                      "VertexEffects", "ControlStates", "CanvasGroupWalk", "Navigation", "ClickButton",
                      "Toggles", "Slider", "HandleBar", "ScrollPane", "TextGraphic", "TextRules",
                      "TextEditing", "TextKeys", "TextSurrogates", "TextClusters"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The vertical axis is pressed, then held at 0.7: the script side logs each frame's time and the
// moves the selection gets; time advances in 1 ms frames so no frame falls on a repeat boundary.
TEST(UINavigationTest, HeldAxisMovesAtOnceThenTenTimesASecond)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("HeldAxisStart"));
    // The script environment has no input or time manager of its own: borrow fresh ones.
    InputManager* input = GetInputManagerPtr();
    const bool ownInput = input == nullptr;
    if (ownInput)
    {
        input = static_cast<InputManager*>(CreateGameManagerFromCode(kClassIDInputManager));
        ASSERT_NE(nullptr, input);
        SetGameManagerByIndex(kInputManagerSlot, input);
    }
    TimeManager* timeManager = GetTimeManagerOrNull();
    const bool ownTime = timeManager == nullptr;
    if (ownTime)
    {
        timeManager = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
        ASSERT_NE(nullptr, timeManager);
        SetGameManagerByIndex(kTimeManagerSlot, timeManager);
    }
    InputAxis* vertical = nullptr;
    for (InputAxis& axis : input->GetAxes())
    {
        if (axis.m_Name == "Vertical" && axis.type == kInputAxisButton)
        {
            vertical = &axis;
            break;
        }
    }
    ASSERT_NE(nullptr, vertical);
    TimeManager& time = *timeManager;
    const double oldStep = time.GetFrameStep();
    time.SetFrameStep(0.001);
    time.Update();
    const int up = KeyCodeFromName("up");
    input->SetKeyState(up, 1);
    // Set by hand and never processed, so it stays at 0.7 while the key's down edge is seen once.
    vertical->rawValue = 0.7f;
    int now = 0;
    for (int at : {0, 50, 99, 101, 150, 200, 202, 250})
    {
        for (; now < at; ++now)
            time.Update();
        mono_test::ExpectAllChecksPass(RunGroup("HeldAxisFrame"));
        input->InputEndFrame();
    }
    mono_test::ExpectAllChecksPass(RunGroup("HeldAxisMoves"));
    input->SetKeyState(up, 0);
    input->InputEndFrame();
    input->ResetInput();
    time.SetFrameStep(oldStep);
    if (ownTime)
    {
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(timeManager);
    }
    if (ownInput)
    {
        SetGameManagerByIndex(kInputManagerSlot, nullptr);
        DeleteObject(input);
    }
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

// Groups whose script code logs: the rows pass and the log holds exactly the expected entries.
struct LoggingGroup
{
    const char* group;
    int logType;
    int count;
    const char* part;
};

TEST(UILoggingTest, FailuresAndRefusalsAreLoggedAndProcessingGoesOn)
{
    const LoggingGroup groups[] = {
        {"PoolGivenBackTwice", kLogTypeError, 2, "given back twice"},
        {"GraphicWithoutRenderer", kLogTypeWarning, 1, "Added the missing CanvasRenderer to 'bare' for its"},
        {"DispatchFailures", kLogTypeException, 1, "probe thrower failed"},
        {"DispatchFailures", kLogTypeException, 2,
         "Invalid event data: received VeltoEngine.EventSystems.BaseEventData"},
        {"Selection", kLogTypeError, 1, "Refused to select 'd'"},
        {"RebuildQueue", kLogTypeException, 1, "element T failed at LayoutPass"},
        {"RebuildRefusals", kLogTypeError, 1, "Refused to queue 'element G' for a graphic rebuild"},
        {"RebuildRefusals", kLogTypeError, 1, "Refused to take 'element Y' out of a rebuild queue"},
        {"Transitions", kLogTypeWarning, 1, "without a host"},
        {"TextRebuildFailure", kLogTypeException, 1, ""},
        {"CallbackRowsRefused", kLogTypeError, 1, "Refused to bind method 'Secret' on UIScripts.RowTarget"},
        {"CallbackRowsRefused", kLogTypeError, 1,
         "Refused to bind method 'SendMessage' on VeltoEngine.Component"},
        {"CallbackRowsRefused", kLogTypeError, 1,
         "Refused to bind method 'BroadcastMessage' on VeltoEngine.Component"},
    };
    for (const LoggingGroup& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(RunGroup(expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, expected.part)) << capture.console();
    }
}

TEST(UIModuleTest, TheModuleLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("VeltoEngine.EventSystems",
                                                                           "UIEventCenter"));
    EXPECT_NE(nullptr,
              mono_test::GetLoadedMonoManager().FindClassInImages("VeltoEngine.UI", "CanvasRebuildQueue"));
}
} // namespace
