// The tween GUI layers as script code: the element grid and its ids, and buttons of different
// depths under a held mouse button.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/input/InputManager.h"
#include "Runtime/input/KeyCodes.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Loads the script runtime before running the group, so a test that needs nothing else set up can
// call this directly.
std::vector<std::string> RunLayerGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    return mono_test::RunManagedCheckGroup("HashTweenScripts", "HashTweenChecks", group);
}

TEST(TweenGuiLayerTest, GridIdsAndPointerTestsGiveTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunLayerGroup("GuiLayers"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

TEST(TweenGuiLayerTest, APressedDeeperButtonTakesThePressFromTheOneBelow)
{
    mono_test::GetLoadedMonoManager();
    // An input manager that is already registered is kept; a new one stays in the slot for later
    // tests.
    if (GetInputManagerPtr() == nullptr)
        SetGameManagerByIndex(kInputManagerSlot, CreateGameManagerFromCode(kClassIDInputManager));
    // Pointer and button are set before the group starts and not touched while it runs, so its
    // script code sees the button held at (50, 50) throughout.
    GetInputManager().SetMousePosition(50.0F, 50.0F);
    GetInputManager().SetKeyState(kKeyCodeMouse0, 1);
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunLayerGroup("GuiButtons"));
    // The input manager outlives this test, so the button is let go here; otherwise later tests
    // would start with it held.
    GetInputManager().SetKeyState(kKeyCodeMouse0, 0);
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

TEST(TweenGuiLayerTest, AFullLayerAndADepthOutsideTheGridAreReported)
{
    struct Reporting
    {
        const char* group;
        // Both the number of errors containing the text and the number of errors in all:
        // GuiBadDepth must log three, each with its text.
        int count;
        const char* part;
    };
    const Reporting groups[] = {
        {"GuiLayerFull", 1, "no free slot left in layer 4"},
        {"GuiBadDepth", 3, "no layer of depth "},
    };
    for (const Reporting& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        // A new capture for each row keeps the single error of GuiLayerFull out of the three
        // counted for GuiBadDepth.
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(RunLayerGroup(expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(kLogTypeError, expected.part)) << capture.console();
        EXPECT_EQ(expected.count, capture.CountLog(kLogTypeError, "")) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    }
}
} // namespace
