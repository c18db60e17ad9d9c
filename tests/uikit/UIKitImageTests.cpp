// The kit tools, the image widgets, the atlas and the animations on the OpenGL ES device of each API
// level, from script code (UIKitScripts.ImageChecks and ToolChecks).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitImageGLTest : public uikit_test::UIKitGLTest
{
protected:
    static std::vector<std::string> Run(const char* klass, const char* group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", klass, group);
    }
};

TEST_P(UIKitImageGLTest, ImageWidgetsAndTheAtlasGiveTheExpectedTables)
{
    for (const char* group : {"SpriteGeometry", "SpriteMeter", "Atlas", "AtlasSprite", "SpriteAsset",
                              "TextureWidget", "Flipbook", "FrameAnimator", "TextSymbol"})
    {
        SCOPED_TRACE(group);
        // Each group in a frame of its own: the panels' shared update runs once per frame.
        GetTimeManager().Update();
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run("ImageChecks", group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

// A redirect that would close a longer loop is refused; one stored by older data is answered by the
// atlas itself. Each is logged once and every chain walk ends.
TEST_P(UIKitImageGLTest, AtlasRedirectLoopsAreRefusedAndLogged)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("ImageChecks", "AtlasCycles"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "refused the redirect, it would lead back to cycle c (cycle a)"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "the stored redirect chain loops; answered by cycle a"))
        << log.console();
    EXPECT_EQ(2, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitImageGLTest, KitToolsGiveTheExpectedTables)
{
    for (const char* group : {"Tools", "Hierarchy"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run("ToolChecks", group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

TEST_P(UIKitImageGLTest, OnlyTheKitsMessagesAreCalledByName)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("ToolChecks", "Invoke"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "Refused to call 'Secret' by name")) << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "")) << log.console();
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitImageGLTest, ::testing::Values(2, 3));
} // namespace
