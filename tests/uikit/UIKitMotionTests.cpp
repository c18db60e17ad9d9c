// Property tweens, springs, value drivers, member references and links from script code
// (UIKitScripts.MotionChecks groups), with the engine's clock stepping 1/60 s per frame so that a
// tween's update moves its factor by a known amount.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitMotionGLTest : public uikit_test::UIKitGLTest
{
protected:
    static std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "MotionChecks", group);
    }
};

// Groups that log nothing.
TEST_P(UIKitMotionGLTest, ScriptCodeGivesTheExpectedTables)
{
    for (const char* group :
         {"TweenFactor", "TweenEasing", "TweenValues", "Springs", "Drivers", "ValueLinks"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        NextFrame();
    }
}

// Groups whose script code logs: the rows pass and the log holds exactly the expected errors.
TEST_P(UIKitMotionGLTest, FailuresAreLoggedAndTheCallerGoesOn)
{
    struct Expected
    {
        const char* group;
        int count;
        const char* part;
    };
    const Expected groups[] = {
        {"TweenCallbacks", 1, "tween callback failed"},
        {"TweenCallbacks", 1, "Unable to add UIKitScripts.ProbeTween: there is no object to tween"},
        {"TweenCallbacks", 2, ""},
        {"TweenStarts", 1, "UIVolumeTween needs an AudioSource to work with: mute"},
        {"TweenStarts", 1, "Unable to add UIWidthTween: there is no object to tween"},
        {"TweenStarts", 2, ""},
        {"MemberRefs", 1, "Unable to convert System.String to System.Int32"},
        {"MemberRefs", 1, "Unable to convert VeltoEngine.Vector3 to System.Int32"},
        {"MemberRefs", 2, ""},
        {"InvokeByName", 1, "Refused to call 'Reset' by name"},
        {"InvokeByName", 1, "Refused to call 'set_count' by name"},
        {"InvokeByName", 2, ""},
    };
    for (const Expected& expected : groups)
    {
        SCOPED_TRACE(std::string(expected.group) + ": " + expected.part);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(expected.group));
        EXPECT_EQ(expected.count, log.CountLog(kLogTypeError, expected.part)) << log.console();
        NextFrame();
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitMotionGLTest, ::testing::Values(2, 3));
} // namespace
