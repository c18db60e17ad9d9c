// The text editing model from script code: word boundaries, editing operations, the pasteboard
// stand-in, key bindings and measuring through a style, and the slider's event handling, as tables
// of GUIScripts.GUIChecks. An operation with no implementation logs its value.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "tests/text/TextTestSupport.h"
#include "Runtime/input/InputEvent.h"
#include "tests/Mono/support/InsideGUICall.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/support/GraphemeCases.h"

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

// The table of texts whose characters span several code points: every erase and step of the
// editor, by characters and by words, stops on ICU's boundaries, and those by characters on each.
TEST(TextEditorCharactersTest, EveryEraseAndStepStopsOnIcusBoundaries)
{
    mono_test::MonoLogCapture capture;
    mono_test::InsideGUICall inside;
    for (const test_support::GraphemeCase& c : test_support::GraphemeCases())
    {
        SCOPED_TRACE(c.name);
        const std::u16string text = test_support::Utf16(c.utf8);
        const std::vector<size_t> b = test_support::IcuBoundaries(text);
        ASSERT_GE(b.size(), 2u);
        std::string hex;
        char unit[8];
        for (char16_t u : text)
        {
            snprintf(unit, sizeof unit, "%s%04X", hex.empty() ? "" : ".", unsigned(u));
            hex += unit;
        }
        std::vector<size_t> down(b.rbegin() + 1, b.rend()); // from the end: every boundary before it
        const std::vector<size_t> up(b.begin() + 1, b.end());
        const std::vector<std::string> rows =
            mono_test::RunManagedCheckGroup("GUIScripts", "GUIChecks", ("Walk " + hex).c_str());
        ASSERT_EQ(11u, rows.size());
        for (const std::string& row : rows)
        {
            const std::string name = row.substr(0, row.find(':'));
            std::istringstream in(row.substr(row.find(':') + 1));
            std::vector<size_t> stops;
            for (size_t at; in >> at;)
                stops.push_back(at);
            if (name == "backspace" || name == "left")
            {
                EXPECT_EQ(down, stops) << row;
            }
            else if (name == "right" || name == "delete")
            {
                EXPECT_EQ(up, stops) << row;
            }
            for (size_t at : stops)
                EXPECT_TRUE(std::find(b.begin(), b.end(), at) != b.end()) << row << ": " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, TextEditorScriptTest,
                         ::testing::Values("WordBoundaries", "Editing", "Pasteboard", "Slider", "Keys",
                                           "Drawing", "SliderEvents", "Characters"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
