// The toolkit's interaction behaviours from script code (UIKitScripts check groups): buttons, press
// reactions, hooks, shortcuts, navigation, the clip player, switches, triggers and the debug overlay.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitBehaviourGLTest : public uikit_test::UIKitGLTest
{
protected:
    static std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", group);
    }
};

TEST_P(UIKitBehaviourGLTest, BehavioursGiveTheExpectedTables)
{
    for (const char* group :
         {"PushButton", "SpriteButtons", "PressReactions", "LegacyNavigation", "EventHooks", "KeyShortcuts",
          "KeyNavigation", "ClipPlayer", "Switches", "TweenTriggers", "DebugOverlay"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        NextFrame();
    }
}

// Message names from scene data: registered names are sent, others refused and logged with the sender.
TEST_P(UIKitBehaviourGLTest, MessageNamesFromDataAreHeldToTheRegisteredOnes)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("DataMessages"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError,
                              "Refused to send the message 'Secret' from target/child: message names "
                              "from scene data must be registered"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "cannot allow the message 'OnDestroy'")) << log.console();
    EXPECT_EQ(2, log.CountLog(kLogTypeError, "")) << log.console();
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitBehaviourGLTest, ::testing::Values(2, 3));
} // namespace
