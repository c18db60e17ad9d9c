// The kit's text engine and kit font on the OpenGL ES device of each API level, from script code
// (UIKitScripts.TextLayoutChecks), with a generated bitmap font.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/DelayedCallManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
class UIKitTextGLTest : public bindings_test::RenderingBindingGLTest
{
protected:
    // The text field's caret texture is destroyed through the delayed calls, as in the player.
    void SetUp() override
    {
        RenderingBindingGLTest::SetUp();
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
            SetGameManagerByIndex(kDelayedCallManagerSlot,
                                  CreateGameManagerFromCode(kClassIDDelayedCallManager));
    }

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
    EXPECT_EQ(1, log.CountLog(kLogTypeError,
                              "UIKitFont: refused the replacement, it would lead back to font c (font a)"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitTextGLTest, LabelsFieldsAndLocalisedTextGiveTheExpectedTables)
{
    for (const char* group : {"LabelSizes", "LabelEffects", "LabelQueries", "InputEditing", "InputSurrogates",
                              "InputSaving", "InputDisplay", "LocalizedText", "TextLog"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

// DejaVu Sans as an engine dynamic font with a real texture: the same marked-up text as with the
// bitmap font, broken at 40 units.
TEST_P(UIKitTextGLTest, DynamicFontGivesTheExpectedTable)
{
    // The scripting host starts no font classes: FreeType comes up once, as at the player's start-up.
    static const bool s_FontsReady = []
    {
        Font::InitializeClass();
        return true;
    }();
    (void)s_FontsReady;
    std::vector<Object*> owned;
    Font* font = NewDynamicFont(kDejaVuSans, 16, owned);
    NewFontTexture(*font, owned);
    font->SetFontNames({"DejaVu Sans"});
    font->OnLoaded(1);
    font->SetName("uikit dejavu");
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("TextDynamicFont"));
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    for (Object* object : owned)
        DestroyObjectChecked(object);
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitTextGLTest, ::testing::Values(2, 3));
} // namespace
