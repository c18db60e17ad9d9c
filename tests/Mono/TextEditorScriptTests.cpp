// The text editing model from script code: word boundaries, editing operations, the pasteboard
// stand-in, key bindings and measuring through a style, and the slider's event handling, as tables
// of GUIScripts.GUIChecks. An operation with no implementation logs its value.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/text/TextTestSupport.h"
#include "Runtime/input/InputEvent.h"
#include "tests/Mono/support/InsideGUICall.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"

namespace
{
class TextEditorScriptTest : public ::testing::TestWithParam<const char*>
{
};

// One loaded font for the script's skin, so that styles measure real glyphs. The scripting
// environment runs no class initialisers: FreeType is started here, once.
class LoadedFont
{
public:
    LoadedFont()
    {
        static const bool s_FontsReady = []
        {
            Font::InitializeClass();
            return true;
        }();
        (void)s_FontsReady;
        Font* font = NewDynamicFont(kDejaVuSans, 16, m_Owned);
        NewFontTexture(*font, m_Owned);
        font->OnLoaded(1);
        font->SetRawLineSpacing(18.0F);
    }
    ~LoadedFont()
    {
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
    }

private:
    std::vector<Object*> m_Owned;
};

TEST(TextEditorMeasuringTest, MovesPlacementDragsAndScrollingFollowTheStyle)
{
    mono_test::MonoLogCapture capture;
    mono_test::InsideGUICall inside;
    LoadedFont font;
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GUIScripts", "GUIChecks", "Measuring"));
}

TEST_P(TextEditorScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::InsideGUICall inside;
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GUIScripts", "GUIChecks", GetParam()));
    if (std::string(GetParam()) == "Editing")
    {
        EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "Text edit operation not available: 8"));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, TextEditorScriptTest,
                         ::testing::Values("WordBoundaries", "Editing", "Pasteboard", "Slider", "Keys",
                                           "Drawing", "SliderEvents", "Characters"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
