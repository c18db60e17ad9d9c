// The GUI tween rectangle from script code (TweenScripts.GuiRectChecks): the GUI colour and matrix
// that reading it leaves, its font fitting and its rotation pivot.
#include <gtest/gtest.h>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"

namespace
{
TEST(TweenGuiRectTest, ReadingARectangleSetsTheGuiStateForItAlone)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("TweenScripts", "GuiRectChecks", "GuiRect"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}
} // namespace
