// The kit's text engine and kit font on the OpenGL ES device of each API level, from script code
// (UIKitScripts.TextLayoutChecks), with a generated bitmap font.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
class UIKitTextGLTest : public bindings_test::RenderingBindingGLTest
{
protected:
    static std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", group);
    }
};

TEST_P(UIKitTextGLTest, TextLayoutGivesTheExpectedTables)
{
    for (const char* group : {"TextMarkup", "TextMeasure", "TextPrint", "TextCaret", "TextEngineGlyphs"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

// Replacement chains: a cycle of any length is refused and logged once; every walk ends.
TEST_P(UIKitTextGLTest, KitFontGivesTheExpectedTable)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("KitFont"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "UIKitFont: refused the replacement, it would lead back to font c (font a)"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitTextGLTest, LabelsFieldsAndLocalisedTextGiveTheExpectedTables)
{
    for (const char* group : {"LabelSizes", "LabelEffects", "LabelQueries", "InputEditing", "InputSaving", "LocalizedText", "TextLog"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitTextGLTest, ::testing::Values(2, 3));
} // namespace
